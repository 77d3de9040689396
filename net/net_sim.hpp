#pragma once
// The client's replica of an online squad battle or trail run. It is a Sim, so
// screens, heads-up layers and bots read and drive it like a local battle, but
// it never steps the rules: squad snapshots from the match server overwrite
// its state, the other units glide between snapshots, the own squad is
// predicted and pulled back to the server's word, and the player's actions go
// out as protocol messages through `send`.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/vec2.hpp"
#include "net/net_replica.hpp"
#include "sim/sim.hpp"

namespace qv {

class NetSim : public Sim, public ReplicaLink {
 public:
  struct NetUnit : Sim::Unit {
    Vec2 from, to;
    double face_from = 0.0, face_to = 0.0;
    bool srv_moving = false;   // the server's walking flag
    uint32_t listed = 0;       // snapshot number that last listed it
  };
  using NetUnitRef = std::shared_ptr<NetUnit>;

  static constexpr double PRED_MAX = 8.0;
  static constexpr std::size_t HIST_MAX = 300;

  NetSim(const Json& start, SendFn send);
  ~NetSim() override;

  // ---- Sim overrides --------------------------------------------------------
  void step(double) override {}
  const std::vector<int>& ranking() const override;
  uint64_t ranking_stamp() const override { return uint64_t(snaps); }
  void set_move(int idx, Vec2 dir, bool turbo = false) override;
  void choose(int idx, int n) override;
  void reroll(int idx) override;
  void cast(int idx, int slot = 0) override;
  void use_power(int idx, Vec2 aim, int slot = 0) override;

  // ---- replica --------------------------------------------------------------
  void emote(std::string_view word);
  void update(double dt);
  void apply(std::span<const uint8_t> msg);
  void apply_stats(const Json& st);
  void rejoined();

  std::map<int, Json> skins;
  std::map<int64_t, NetUnitRef> units_by_id;
  int snaps = 0;
  int decode_errors = 0;
  int jumps = 0;
  // Snapshots that set the state afresh rather than glide to it: the first
  // after making and after each rejoin.
  int fresh = 0;
  Vec2 last_err;

  // Read by probes and tests.
  Vec2 _centre;
  double _server_speed = 0.0;
  int _ack_seq = -1;
  double _ack_age = 0.0;
  bool predicting() const { return _have_pred; }
  Vec2 predicted() const { return _pred; }
  Vec2 glided() const { return _glided; }
  std::size_t history_size() const { return _hist_n; }
  // Log lines written and held back by the limiter.
  int log_lines = 0, log_held = 0;

 private:
  struct Start;
  struct FromStart {};
  NetSim(FromStart, Start&& s, SendFn send);

  struct Glide {
    Vec2 from, to;
  };
  struct Shot {
    ProjRef p;
    Vec2 from, to;
    uint32_t listed = 0;
  };
  struct Hist {
    double t = 0.0;
    Vec2 p;
  };

  void _offer_input();
  void _send_input();
  void _send_action(const Json& a);
  void _predict(double s);
  void _reconcile(Vec2 server);
  Vec2 _hist_at(double t) const;
  const Hist& _h(std::size_t i) const { return _hist[(_hist_at0 + i) % HIST_MAX]; }
  Hist& _h(std::size_t i) { return _hist[(_hist_at0 + i) % HIST_MAX]; }
  void _forget_prediction();
  double _ground(const Squad& s, std::string_view zone, Vec2 p) const;
  void _stats_of(NetUnit& u, bool keep_share);
  void _log(std::string_view what);
  float _f32(class ByteReader& r, std::string_view what);
  Squad& _add_squad();

  std::vector<int> _ranking;
  std::vector<Glide> _squad_glide;
  struct Pick {
    PickupRef p;
    uint32_t listed = 0;
  };
  std::map<int64_t, Pick> _picks;
  std::map<int64_t, Shot> _shots;
  bool _first = true;
  // The end statistics came: the own squad's counts are the server's totals,
  // which already hold the events still on their way.
  bool _stats_in = false;
  std::array<int, 3> _want{0, 0, 0}, _sent{9, 9, 9};
  int64_t _cap1 = 0, _cap2 = 0;
  Vec2 _pred, _glided, _offset, _pmove;
  bool _have_pred = false, _pturbo = false, _going = false;
  double _stop_at = -100.0;
  std::array<Hist, HIST_MAX> _hist{};
  std::size_t _hist_at0 = 0, _hist_n = 0;
  std::string _srv_zone;
  uint32_t _snap_no = 0;
  // Units in id order; rebuilt with the squads' lists when a unit comes,
  // goes or changes team.
  std::vector<NetUnit*> _order;
  bool _members_dirty = true;
  double _log_tokens = 10.0;
  std::vector<uint8_t> _msg;
};

}  // namespace qv
