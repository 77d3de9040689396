#pragma once
// qorvane-house: plays the house accounts. One director connection to the
// match server hears the house summonses; each is answered by sending a few
// free house accounts near the searcher (within their hours first) into the
// same search as real game connections, played by the squad bot. Idle
// accounts' trophies drift during their hours, and the accounts talk
// (house_players_chat.cpp): global chat lines, answers, direct messages and
// accepted friend requests. Draws nothing and saves nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "net/net_socket.hpp"
#include "platform/net/http.hpp"
#include "server/bench_options.hpp"

namespace qv {

class NetClient;
class BotBrain;

class HousePlayers {
 public:
  static constexpr double REACH = 60.0;
  // Seconds a house account needs from its start to its seat in the queue
  // (connecting, joining, the account check); a summons carrying a deadline
  // ("within") sends only those that arrive this long before it.
  static constexpr double JOIN_LEAD = 1.0;
  static constexpr double REACH_SHARE = 0.15;
  static constexpr double GIVE_UP = 40.0;
  static constexpr double LEARN_EVERY = 120.0;
  static constexpr double DIRECTOR_RETRY = 5.0;
  static constexpr double NEWS_EVERY = 15.0;
  static constexpr double NEWS_FIRST = 8.0;
  static constexpr int HTTP_MS = 10000;
  static constexpr int MODEL_MS = 25000;

  // The outside world: HTTP posts (the answer's parsed object, {} on any
  // failure), sockets for the director and the game connections, the hour
  // of the day at UTC+3, and where printed lines go.
  using Post = std::function<void(const std::string& url, const net::Headers& headers, const std::string& body,
                                  int timeout_ms, std::function<void(Json)> done)>;
  struct Io {
    Post post;
    SocketMaker sockets;
    std::function<int()> hour;
    std::function<void(const std::string&)> out;
  };
  // The real ones: the platform's HTTP client and WebSocket, the system clock, stdout.
  static Io real_io(net::HttpClient& http);

  struct Account {
    std::string id, device, name;
    int64_t trophies = 0;
    Json persona = Json::object();
    bool busy = false;
  };
  struct Coming {
    int who = 0;
    double at = 0.0;
  };
  struct Playing {
    int who = 0;
    std::unique_ptr<NetClient> client;
    std::unique_ptr<BotBrain> brain;
    double acc = 0.0, t = 0.0, say_at = 0.0;
    std::vector<std::string> words;
    std::optional<double> out_at;
    Playing();
    ~Playing();
  };
  struct Job {
    double at = 0.0;
    std::function<void()> run;
  };

  // The flags: their defaults are what read_tool_flags reads over, and --help prints them.
  static std::span<const ToolFlag> flag_table();
  static Json flag_defaults();
  static Json config_defaults();

  // `flags` as read with the tools' options (whole numbers, known keys);
  // `lines` the lines file; `http_key` and `server_key` the secrets.
  HousePlayers(Json flags, std::vector<Account> pool, Json lines, std::string http_key, std::string server_key, Io io);
  ~HousePlayers();

  // ---- files --------------------------------------------------------------------
  // The pool rows of a JSON list file; empty for a missing file or another form.
  static std::vector<Account> read_pool(const std::string& path);
  // The "key" of the packaged online.json; "" when missing.
  static std::string read_server_key(const std::string& path);
  // The lines file; {} when it is no JSON object.
  static Json read_lines(const std::string& path);

  // ---- persona and hours -------------------------------------------------------
  static std::string lang_of(const Json& persona);
  static double persona_num(const Json& persona, const char* key);  // with the defaults
  // Within the hours of a persona at `hour` (no hour: always).
  static bool in_hours(const Json& persona, std::optional<int> hour);
  // 3 to 5 emote words drawn with the persona's seed from its language's table.
  static std::vector<std::string> words_for(const Json& persona);
  std::optional<int> hour_now() const;
  bool around(const Account& a) const;

  // ---- summonses ----------------------------------------------------------------
  // Indices of up to `want` free accounts near `trophies`.
  std::vector<int> pick(int64_t trophies, int want, std::optional<int> hour) const;
  void answer_summons(const Json& rec);
  void drift_pass();
  void learn();

  // ---- chat (house_players_chat.cpp) ----------------------------------------------
  static bool fit(std::string_view text);
  static bool in_script(std::string_view text, bool arabic);
  // A model answer as sent: its first line, trimmed, one quote off each end;
  // "" when that holds "SKIP" in any case or fails `fit`/`in_script`.
  static std::string clean_reply(std::string_view response, bool arabic);
  // The prompt for an account ("" when the lines file has none for its language).
  std::string prompt(const Account& a, const std::string& heard) const;
  std::string canned(const std::string& kind, const std::string& lang);
  bool has_word(const std::string& heard, const char* list_key) const;
  void model_reply(int who, const std::string& heard, std::function<void(std::string)> done);
  void write(int who, const std::string& text, const std::string& to);
  void global_line();
  void news_poll();
  void handle_news(const Json& result);

  // ---- the loop ----------------------------------------------------------------
  void pass(double dt);
  // Passes on the wall clock with a 4 ms pause each, until `stop` says so.
  void run(const std::function<bool()>& stop);

  Json flags, config, lines;
  std::vector<Account> pool;
  std::vector<Coming> coming;
  std::vector<std::unique_ptr<Playing>> playing;
  std::vector<Job> later;
  std::map<std::string, double> log;  // the answer log
  double clock = 0.0;
  double learn_in = 0.0, news_in = NEWS_FIRST, chat_in = 0.0;
  Rng rng;
  bool director_open = false;

 private:
  bool met_ = false;  // some house player reached the match server
  void _print(const std::string& line);
  void _admin(const Json& body, std::function<void(Json)> done);
  void _post_json(const std::string& url, const net::Headers& extra, const Json& body, int ms,
                  std::function<void(Json)> done);
  void _director(double dt);
  void _enter(int who);
  void _play(double dt);
  void _leave(std::size_t row);
  std::string _rpc_url() const;

  std::string http_key_, server_key_;
  Io io_;
  std::unique_ptr<NetSocket> dir_;
  double dir_wait_ = 0.0;
  bool hello_ = false;
  std::vector<uint8_t> buf_;
  // Closed game connections, polled a second more so the leave goes out.
  std::vector<std::pair<double, std::unique_ptr<NetClient>>> leaving_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv
