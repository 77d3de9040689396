#pragma once
// The client's copy of an arena battle run by the match server. It is a
// Brawl built from the start record (so screens, heads-up layers and bots
// read it unchanged) that never steps the rules: arena snapshots overwrite its
// state, other heroes glide between reports, the own hero is predicted with
// the battle's own walking rule and pulled back toward the server's word, and
// strikes show at once and settle when the server echoes them.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json.hpp"
#include "net/brawl_proto.hpp"
#include "net/brawl_proto_snap.hpp"
#include "net/net_client.hpp"
#include "net/net_replica.hpp"
#include "sim/brawl.hpp"

namespace qv {

class NetBrawl : public Brawl, public ReplicaLink {
 public:
  static constexpr double PRED_MAX = 8.0;
  static constexpr double SMOOTH = 0.1;
  static constexpr double SMOOTH_MAX = 1.0;
  static constexpr double HOLD_QUIET = 0.5;
  static constexpr double STRIKE_SLACK = 0.8;
  static constexpr std::size_t HIST_MAX = 240;
  static constexpr std::size_t ERRS_MAX = 4000;

  static std::unique_ptr<NetBrawl> from_start(const Json& start, SendFn send);
  // The human index is ignored: the local battle has no human hero.
  NetBrawl(int64_t seed, int human, std::vector<std::string> picks, const Json& opts, const Json& start, SendFn send);

  // ---- the replaced operations ----------------------------------------------
  void step(double dt) override;
  bool set_move(int idx, Vec2 dir) override;
  bool fire(int idx, Vec2 aim) override;
  bool use_super(int idx, Vec2 aim) override;
  bool roll(int idx, Vec2 dir) override;
  bool use_kit(int idx) override;
  bool use_tool(int idx, Vec2 aim) override;
  int team_gems(int team) const override;
  bool sees(int team, int h) const override;

  void update(double dt);
  void rejoined();
  void send_land(Vec2 at, bool ready = false);
  void watch(int idx);
  void emote(std::string_view word);
  void apply(std::span<const uint8_t> msg);
  void world_section(uint8_t tag, std::span<const uint8_t> data);
  void apply_stats(const Json& st);
  void apply_over(const Json& o);

  // ---- settings from the start record ----------------------------------------
  std::vector<int> humans;
  std::map<int, Json> skins;
  std::map<int, Vec2> bot_lands;

  // ---- kept current ----------------------------------------------------------
  std::array<int, 2> side_gems{};
  bool landed = false;
  int watching = -1;
  int ack_seq = -1;
  double ack_age = 0.0;
  double server_speed = 0.0;
  Json stats_end = Json::object();
  Json board = Json::array();

  // ---- quality counters ---------------------------------------------------------
  int64_t snaps = 0;
  int64_t decode_errors = 0;
  std::deque<double> errs;
  int64_t jumps = 0;
  std::vector<double> fire_lag;
  std::map<int, int64_t> w_sections;

  // ---- private tables (open to the tests) ------------------------------------
  struct Glide {
    bool has_from = false, has_to = false;
    Vec2 from, to;
    double face0 = 0.0, face1 = 0.0;
  };
  std::vector<Glide> _glide;
  std::vector<uint8_t> _seen;
  std::unordered_map<int64_t, PickupRef> _picks;
  std::unordered_map<int64_t, ShotRef> _shots;
  std::vector<uint8_t> _late;
  std::array<int, 2> _want{0, 0}, _sent{9, 9};
  bool _quiet = false;
  bool _have_pred = false;
  Vec2 _pred, _vis_off, _pwalk, _proll_dir, _ppush;
  double _proll = 0.0;
  std::deque<std::pair<double, Vec2>> _hist;
  std::deque<double> _unechoed;
  int _srv_seq = -1;
  double _srv_ammo = 0.0;
  double _my_lock = 0.0, _my_roll_cd = 0.0;
  uint16_t _out_mask = 0;
  bool _goods_moved = false;

 private:
  bool _press(int idx, int bit, Vec2 aim);
  void _offer(int presses, Vec2 aim);
  void _predict(double h);
  void _reconcile();
  void _settle_strikes();
  void _local_clocks(double dt);
  void _hero_record(const BrawlSnap::Hero& r);
  void _own(const BrawlSnap::Own& o);
  void _event(const BattleEvent& e);
  void _last(const BrawlSnap::Last& l);
  void _sections_of(const BrawlSnap& s);
  bool _can_predict() const;
  void _drop_prediction();
  void _place(Hero& h, Vec2 p);

  BrawlSnap snap_;
};

// The connection's handle on an arena replica.
class NetBrawlReplica : public ArenaReplica {
 public:
  explicit NetBrawlReplica(std::unique_ptr<NetBrawl> b) : b_(std::move(b)) {}
  NetBrawl& battle() { return *b_; }
  void apply(std::span<const uint8_t> msg) override { b_->apply(msg); }
  void apply_stats(const Json& st) override { b_->apply_stats(st); }
  void apply_over(const Json& o) override { b_->apply_over(o); }
  void rejoined() override { b_->rejoined(); }
  void update(double dt) override { b_->update(dt); }
  bool over() const override { return b_->over; }
  double rtt() const override { return b_->rtt; }
  bool rtt_measured() const override { return b_->rtt_measured; }
  void set_rtt(double seconds) override {
    b_->rtt = seconds;
    b_->rtt_measured = true;
  }

 private:
  std::unique_ptr<NetBrawl> b_;
};

}  // namespace qv
