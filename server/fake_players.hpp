#pragma once
// qorvane-loadtest: simulated players against a running match server. Each
// is a real NetClient searching for a squad battle; once in a match the squad
// bot steers its replica. One line when a player enters a match, one when it
// finishes or fails; with `repeat` every finished player is replaced at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "server/bench_options.hpp"
#include "server/fake_players_cap.hpp"
#include "net/net_socket.hpp"

namespace qv {

class NetClient;
class BotBrain;
namespace net {
class Loop;
}

class FakePlayers {
 public:
  struct Options {
    std::string url = "ws://localhost:8070";
    int n = 3;
    double stagger = 0.2;
    bool repeat = false;
    bool quiet = false;
    int64_t seed = 7;
    std::string secrets;
    std::string status;  // the server's --status file, read for its figures
    double after = 30.0;  // seconds the status is still read once the last player is done
    // Threads the players are shared over, each with a network loop of its
    // own (0: one per 250 players, at most the cores the process may use).
    int threads = 0;
    // This instance plays the slots first, first + step, ... below n.
    int first = 0, step = 1;
    // The server's cap of connections from one address (0: none).
    int per_address = 32;
  };
  // The flags: their defaults are what read_tool_flags reads over, and --help prints them.
  static std::span<const ToolFlag> flag_table();
  static Json defaults();
  static Options options_of(const Json& read);

  struct Player {
    std::unique_ptr<NetClient> client;
    std::unique_ptr<BotBrain> bot;
    double acc = 0.0;
    std::string name;
    int slot = 0;
    int64_t start_ms = 0;
    int64_t launched_ms = 0;
    bool opened = false;  // reached the server
    bool printed = false;
    bool closed = false;
  };

  // The server's figures over a run, from its status file: the "now" row
  // before the first player, every row during the run, and the rows after
  // the last one finished.
  struct ServerWatch {
    enum Phase { Before, During, After };
    double idle_mb = -1.0, peak_mb = -1.0, after_mb = -1.0;
    double worst_ms = 0.0, worst_p99_ms = 0.0;
    std::vector<double> p50s;  // one per report window with live matches
    // The ticks' CPU along their path (servers that report it).
    double cpu_worst_ms = 0.0, cpu_worst_p99_ms = 0.0;
    std::vector<double> cpu_p50s;
    int rows = 0;
    int64_t last_t = -1;  // the server rewrites the file every 5 s: one window is read once
    void read(const Json& status, Phase phase);
    // "server: ..." (empty when no row was read).
    std::string line(double after_s) const;
  };

  // A bot name not in `taken`, or any bot name when all are taken.
  static std::string pick_name(Rng& rng, const std::set<std::string>& taken);
  // The filler word of a secrets file ("FILLER=…", the last such line wins);
  // "" when the file can't be read.
  static std::string filler_of(const std::string& path);

  // `out` gets every printed line (standard output when empty); `maker`
  // replaces the platform's WebSocket.
  explicit FakePlayers(Options o, std::function<void(const std::string&)> out = {}, SocketMaker maker = {});
  ~FakePlayers();

  // One frame of `dt` seconds.
  void frame(double dt);
  bool done() const { return !o_.repeat && finished >= int(players.size()); }
  // 1 when any player failed: a run with lost players is no clean run.
  int exit_code() const { return failed > 0 ? 1 : 0; }
  // Frames on the wall clock with a 4 ms pause each until done (the players
  // shared over threads when the options ask), then the summary; the exit code.
  int run();
  // How many threads run() uses.
  int threads() const;
  // Plays on `loop`, polled once a frame for every socket.
  void own_loop(net::Loop& loop);

  std::vector<std::unique_ptr<Player>> players;  // in launch order; replaced in place
  double clock = 0.0;
  int launched = 0, finished = 0, failed = 0;
  int refused = 0;  // of the failed, turned away by the server's cap
  std::vector<double> launch_times;  // clock at each launch
  std::string filler;

 private:
  std::unique_ptr<Player> _launch(int slot);
  // The frames until done, calling `each_second` about once a second.
  void _play(const std::function<void()>& each_second);
  void _summary(ServerWatch& watch, const std::function<void(ServerWatch::Phase)>& read_status, int failed_all,
                int refused_all);
  int _run_threads(int k);
  void _print(const std::string& line);
  void _result(Player& p);
  void _poll_loop();

  Options o_;
  std::function<void(const std::string&)> out_;
  SocketMaker maker_;
  // The loop of this share's sockets, polled once a frame for all of them
  // (null: a test's maker polls its own).
  net::Loop* loop_ = nullptr;
  Rng names_;
  std::shared_ptr<load_cap::Reach> reach_ = std::make_shared<load_cap::Reach>();
  // Replaced players, polled a second more so their leave goes out.
  std::vector<std::pair<double, std::unique_ptr<Player>>> leaving_;
};

}  // namespace qv
