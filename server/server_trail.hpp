#pragma once
// One player's trail run on the match server: the squad match's seat, input
// timing, rejoin and snapshots over a one-squad trail battle, with the run's
// own state machine on top. It takes trail choices (C_TRAIL), sends the run's
// state, cues and trail-only events (S_TRAIL), freezes while the player is
// away, and at the end hands one "trail" row to the process; the backend's
// answer comes back through `paid_by`.
#include <memory>
#include <string>

#include "server/server_match.hpp"
#include "sim/trail_run.hpp"

namespace qv {

class ServerTrail : public ServerMatch {
 public:
  static constexpr double DROP_WAIT = TrailRun::DROP_WAIT;
  static constexpr double HARD_END = 1800.0;
  static constexpr double END_WAIT = 60.0;
  static constexpr double STATE_EVERY = 1.0;
  static constexpr double GROUND_EVERY = 5.0;
  static constexpr int STEPS_MAX = 4;
  static constexpr std::array<std::string_view, 2> TRAIL_EVENTS = {"warn", "join"};
  static constexpr std::size_t AD_MAX = 80;

  // `seat` is the "seat" record of the backend's "trail_seat" answer.
  ServerTrail(int64_t match_id, int64_t seed, JoinEntry entry, const Json& seat, const Json& settings);
  ~ServerTrail() override;

  void begin() override;
  void on_message(ConnKey key, std::span<const uint8_t> msg, std::optional<double> at = {}) override;
  void update(double dt) override;
  void leave(ConnKey key, bool for_good) override;
  Json summary() const override;

  // Ends a run that has not ended ("left", "dropped", "hard_end", "replaced").
  void _fall(const std::string& why);
  // The backend's answer to the trail row: tells the player, then done.
  void paid_by(const Json& answer);

  static Json bot_raider(int chapter, int64_t seed);
  static Json _raider_of(const Json& record);

  std::unique_ptr<TrailRun> run;
  Json trail_cfg;
  std::string ticket;  // the backend's run id
  bool doubled = false;
  std::string ad;
  bool reported = false;
  Json paid = Json::object();
  std::string fell_by;
  double drop_wait = DROP_WAIT;
  // "choices", "refused", "state_msgs", "state_bytes", "steps".
  std::map<std::string, int64_t> trail_stats;

 protected:
  void _stats_for(Player& p) override { p.told_stats = true; }
  Json start_record(const Player& p) const override;

 private:
  struct Prep;
  ServerTrail(Prep&& prep, int64_t match_id, int64_t seed, JoinEntry entry);
  void _choice(const Json& a);
  void _close_run();
  void _trail_msg();
  std::string _change_key() const;

  double acc_ = 0.0;
  Json cues_ = Json::array();
  Json trail_ev_ = Json::array();
  std::string last_key_;
  double state_t_ = -100.0;
  std::string last_ground_;
  double ground_t_ = -100.0;
  double end_at_ = -1.0;
  double seated_at_ = 0.0;
  // Making the start record forgets what was sent (const there).
  mutable bool forget_ = false;
};

}  // namespace qv
