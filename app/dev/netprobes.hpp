#pragma once
// The online arena and trail probes' bookkeeping, apart from the window so
// that it can be checked and measured on a fake screen: what one frame of a
// server-run trail shows the probe, what the probe keeps of it (the last
// record, the gap and download samples, the moment keys seen) and the report
// lines both probes print.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace qv::dev {

// One frame of an online trail run as the probe reads it.
struct TrailFrame {
  int stage = 0;
  std::string_view state;  // the run's state word
  double state_t = 0.0;    // seconds in it, by this game's frames
  std::string_view outcome;
  double rtt_ms = -1.0;             // the connection's ping
  std::span<const double> choices;  // the controller's choice round trips, s
  const Json* paid = nullptr;       // the server's payout record ({} until it came)
  double seconds = 0.0;             // the run's seconds
  // Prediction sample: the replica's snapshot count and whether a gap counts.
  int64_t snaps = 0;
  bool predicts = false, steering = false, alive = false;
  double last_err = 0.0;  // metres
  double kb_in_s = 0.0;   // the connection's download rate
  double t = 0.0;         // the probe's accumulated frame time
  // What the moment keys look at.
  bool raider_alive = false;
  std::string_view mode_word;  // the stage's mode, "" for none
  bool card_up = false;        // the last stage's title card is showing
};

class TrailBook {
 public:
  static constexpr int STAGE_FIGHT = 2;  // the "fight" shot's stage
  static constexpr int CAGE_STAGE = 7;
  static constexpr int LAST_STAGE = 20;

  struct Record {
    bool any = false;
    int stage = 0;
    std::string state, outcome;
    double rtt_ms = -1.0;
    std::vector<double> choices;
    Json paid = Json::object();
    double seconds = 0.0;
  };

  TrailBook();
  // One frame: the record, the samples, and the moment key first seen on it
  // ("" for none; at most one a frame). Allocates only as its lists grow.
  std::string_view frame(const TrailFrame& f);
  // The key of the moment rules that hold for this frame and are not seen
  // yet, "" for none; pure.
  std::string_view moment(const TrailFrame& f) const;
  bool seen(std::string_view key) const;

  const Record& last() const { return last_; }
  const std::vector<double>& gaps() const { return gaps_; }
  const std::vector<double>& downs() const { return downs_; }
  // The seen keys joined by spaces in the order first seen.
  std::string seen_words() const;

 private:
  Record last_;
  std::vector<double> gaps_, downs_;
  std::array<std::string, 10> seen_{};
  int seen_n_ = 0;
  int64_t snaps_ = -1;
};

// The trail report's four lines, in order.
struct TrailReport {
  double lag_ms = 0.0, jitter_ms = 0.0;
  const TrailBook* book = nullptr;
  Json given;  // what the lobby was told the run gave
};
std::vector<std::string> trail_lines(const TrailReport& r);

// The arena report's four lines, in order.
struct ArenaReport {
  std::string ground, twist;
  double lag_ms = 0.0, jitter_ms = 0.0, rtt_ms = -1.0;
  int64_t snaps = 0, decode_errors = 0;
  double down_kb_s = 0.0;
  int rejoins = 0;
  bool over = false;
  int winner = -1;
  std::vector<double> gaps, strike_lags;  // any order
  double corrected = 0.0, clock = 0.0;
  int64_t jumps = 0;
  std::string hero;
  int level = 1;
  std::string relics;  // the relic map as text
  double armour = 0.0;
  int carrying = 0;  // knights with a power-up count above 0
};
std::vector<std::string> arena_lines(ArenaReport r);
// Plates of armour: whole plates of 700, a part plate counting as one.
int plates(double armour);

// The trail probe's throw-away tag: 4 secure random bytes as 8 lower-case hex
// digits; "" when the system gives none.
std::string secure_tag();

}  // namespace qv::dev
