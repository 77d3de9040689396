#pragma once
// The live session with the game backend: the node named "Backend". It signs
// the player in (saved restore code first, else the device), keeps the
// session token alive, is the one transport of every backend call, keeps the
// queue of progress moves on disk, sends it in batches, adopts the backend's
// progress and uploads the analytics rows. Its child `rt` is the realtime
// socket. Nothing here blocks a frame: calls run on the network loop and
// answer through callbacks; timers count the frame time.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/signal.hpp"
#include "game/backend.hpp"
#include "net/realtime.hpp"
#include "platform/net/http.hpp"
#include "platform/net/loop.hpp"
#include "platform/scene/node.hpp"

namespace qv {

// The hosting web page, for the web build: whether it is hidden, its origin,
// and the keep-alive POST it defines. The desktop one is a no-op.
class PageHooks {
 public:
  virtual ~PageHooks() = default;
  virtual bool web() const { return false; }
  virtual bool hidden() const { return false; }
  virtual std::string origin() const { return {}; }
  // POST body to url with "Bearer " + token; answers and errors are ignored.
  virtual void send(const std::string& url, const std::string& token, const std::string& body) {
    (void)url, (void)token, (void)body;
  }
};

// Records what the page was asked; tests script hidden and origin.
class FakePageHooks : public PageHooks {
 public:
  struct Sent {
    std::string url, token, body;
  };
  bool web() const override { return is_web; }
  bool hidden() const override { return is_hidden; }
  std::string origin() const override { return page_origin; }
  void send(const std::string& url, const std::string& token, const std::string& body) override {
    sent.push_back(Sent{url, token, body});
  }
  bool is_web = true, is_hidden = false;
  std::string page_origin;
  std::vector<Sent> sent;
};

class LiveBackend : public Node, public Backend {
 public:
  static constexpr std::string_view CODE_CHARS = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
  static constexpr std::array<double, 4> RETRY = {3, 6, 12, 20};
  static constexpr int64_t RENEW_BEFORE = 600;
  static constexpr int CALL_TIMEOUT_MS = 12000;
  static constexpr int64_t SESSION_MARGIN = 60;
  static constexpr size_t MOVES_MAX = 40;
  static constexpr size_t PAGE_SEND_MAX = 60000;
  static constexpr double POLL_EVERY = 1.5;
  static constexpr double EXPECT_MAX = 25.0;
  static constexpr double DAY_CHECK = 60.0;
  static constexpr double NOTE_EVERY = 20.0;
  static constexpr size_t NOTE_ROWS = 40;
  static constexpr size_t NOTE_BATCH = 80;
  static constexpr double PING_EVERY = 60.0;
  static constexpr double TRANSIENT_MAX_WAIT = 60.0;
  static constexpr const char* CODE_STORE_NAME = "account_code";

  using Word = std::function<void(const std::string&)>;

  // Process-wide state, readable without the node.
  static std::string account_state;  // "off", "waiting", "signing_in", "ready", "offline"
  static std::string user;
  static std::string code;  // the account's restore code; "" when none
  static bool store;        // false in tool runs: no device id file, no saved code
  static std::string device_override;
  static std::string name_taken;
  static std::vector<Json> moves;
  static std::string moves_path;  // "" keeps the queue in memory only
  static std::string build_version;  // "0.1" unless the build names one

  explicit LiveBackend(net::Loop& loop = net::Loop::main(), PageHooks* page = nullptr);
  ~LiveBackend() override;

  // Emitted after a restore adopted another account's progress.
  Signal<> adopted;

  std::shared_ptr<Realtime> rt;

  // ---- the game's interface ----
  std::string state() const override { return account_state; }
  std::string user_id() const override { return user; }
  void social(const Json& body, bool ordered, Done done) override;
  using Backend::social;
  void act(const Json& move) override;

  // ---- session ----
  void start();
  // The token when ready and not within the last minute of its life.
  static std::string session();
  void restore(const std::string& entered, Word done);
  void delete_account(Word done);
  static std::string clean_code(std::string_view s);
  static std::string device_id();
  static void playing(bool yes);
  void api(const std::string& method, const std::string& path, const Json& body, Done done);
  void rpc(const std::string& name, const Json& body, Done done);
  // The transport under every call; status 0 on any failure to get an answer.
  void call(const std::string& method, const std::string& path, const Json& body, bool basic, bool again,
            Done done);

  // ---- moves ----
  static void expect_match(int n);
  void expect_matches(int n) override { expect_match(n); }
  // Pause, close, focus loss, back request, page hidden.
  void put_away();
  // Closing: puts away and waits up to max_ms for the calls it made to be
  // answered, so a quit keeps the last matches' moves. False when some were
  // still out (they stay in the queue file for the next start).
  bool put_away_before_closing(int max_ms);
  bool focused = true;

  void process(double dt) override;

  // ---- pure helpers (also fuzzed) ----
  // exp - iat of a token's payload; 0 when it cannot be read.
  static int64_t token_life(std::string_view token);
  // The queue file's moves; nothing when the text is not a JSON array.
  static std::optional<std::vector<Json>> parse_moves(std::string_view text);
  // A fresh code from the source, drawn evenly over CODE_CHARS; "" when the
  // source fails.
  static std::string draw_code(const std::function<bool(uint8_t*, size_t)>& source = {});

  // ---- read by tests and probes ----
  bool busy() const { return busy_; }
  bool started() const { return started_; }
  int retries() const { return retries_; }
  int expected() const { return expected_; }
  const Json& held() const { return held_; }
  int64_t token_expiry() const { return expiry_; }
  int64_t token_life() const { return life_; }
  bool has_token() const { return !token_.empty(); }
  size_t calls_in_flight() const { return http_.in_flight(); }

 protected:
  void entered_tree() override;
  void exiting_tree() override;

 private:
  struct Ordered {
    Json body;
    Done done;
  };
  static void set_state(const std::string& s);
  static bool may_start();
  static bool named();
  static std::string saved_code();
  static void save_code(const std::string& c);
  static void write_moves();
  void load_moves();

  void sign_in(Word done);
  void sign_in_device(Word done);
  void read_account(Word done);
  void link_code(int attempt, Word done);
  void take_token(const std::string& t);
  void renew();
  void sync(std::function<void(bool)> done);
  void send_batch();
  void batch_failed(int status, const Json& a, const std::vector<std::string>& mids);
  void drop_batch(const std::vector<std::string>& mids, bool log_dropped);
  void take(const Json& p);
  void fetch();
  void send_notes();
  bool notes_due() const;
  void forget_account();
  void run_ordered();
  void finish_delete(Word& done, bool again);

  net::Loop& loop_;
  net::HttpClient http_;
  std::unique_ptr<PageHooks> own_page_;
  PageHooks* page_;
  std::string token_;
  int64_t expiry_ = 0, life_ = 0;
  bool busy_ = false, started_ = false;
  double retry_timer_ = 0;
  int retries_ = 0;
  int expected_ = 0;
  double expect_timer_ = 0, poll_timer_ = 0, day_timer_ = 0;
  Json held_ = Json::object();
  int failures_ = 0, transient_ = 0;
  double batch_wait_ = -1;
  double note_timer_ = 0, ping_timer_ = 0;
  bool noting_ = false;
  std::vector<Ordered> ordered_;
  // Bumped when the account changes under a running call (restore,
  // deletion): answers of the old account are not taken.
  uint64_t epoch_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv
