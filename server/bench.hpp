#pragma once
// qorvane-bench: squad matches played whole inside one process. Each match is
// a real ServerMatch with simulated players, each a NetSim replica steered by
// the squad bot; messages pass through an in-memory mailbox byte for byte as
// they would over the wire. Reports the server's cost per game second, the
// bandwidth per player, snapshot sizes, the worst tick, the players' decoding
// cost and, on request, whether every replica ended where the server did.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "server/bench_options.hpp"

namespace qv {

class ServerMatch;
class NetSim;
class BotBrain;

class MatchBench {
 public:
  static constexpr int STEP_CAP = 100000;

  struct Options {
    int matches = 6;
    int humans = 3;
    int tick = 30;
    int snap = 2;
    double aoi = 36.0;
    bool full = false;
    bool compress = false;
    bool prof = false;
    bool check = false;
    int64_t seed = 100;
    std::string label;
    int workers = 1;  // threads playing whole matches at once (--prof plays on one)
  };
  // The flags: their defaults are what read_tool_flags reads over, and --help prints them.
  static std::span<const ToolFlag> flag_table();
  static Json defaults();
  static Options options_of(const Json& read);

  // What the run found and printed.
  struct Result {
    std::vector<std::string> lines;
    std::vector<Json> rows;
    std::vector<std::string> mismatches;
    int decode_errors = 0;
    bool capped = false;
    int exit_code = 0;
  };

  // Sees (and may change) every message before its slot opens it. With more
  // than one worker the hooks run on the workers' threads.
  using MailFilter = std::function<void(int slot, std::vector<uint8_t>& msg)>;
  // Called at the end of every match, before the check.
  using EndHook = std::function<void(int match, ServerMatch& m, std::vector<std::unique_ptr<NetSim>>& reps)>;

  explicit MatchBench(Options o);
  ~MatchBench();

  MailFilter filter;
  EndHook at_end;
  // Steps after which a match that never ends is stopped (and the run fails).
  int step_cap = STEP_CAP;

  Result run();

  // The report lines of a finished run (public so planted findings can be shown).
  static std::vector<std::string> report(const Options& o, const std::vector<Json>& rows, double client_us,
                                         int decode_errors, const std::vector<std::string>& mismatches,
                                         double wall_s, int workers = 1);
  // The findings of one slot at the end of match i.
  static void check_slot(int i, int slot, const ServerMatch& m, const NetSim* rep, std::vector<std::string>& out);

 private:
  // One match being played: the server's session, its players' replicas and
  // bots and the mailbox between them; each worker plays its own.
  struct Game {
    std::unique_ptr<ServerMatch> m;
    std::vector<std::unique_ptr<NetSim>> reps;
    std::vector<std::unique_ptr<BotBrain>> bots;
    std::vector<std::pair<int, std::vector<uint8_t>>> mail, open;
    double client_us = 0.0;
  };
  // What one match left for the report.
  struct Played {
    Json row;
    std::vector<std::string> mismatches;
    int decode_errors = 0;
    bool capped = false;
  };
  void _play(int i, Game& g, Played& out);
  void _deliver(Game& g);

  Options o_;
  double client_us_ = 0.0;
};

}  // namespace qv
