#pragma once
// The squad match on the match server: one authoritative squad battle, a seat
// per joined player and a bot in every other squad, stepped once per tick,
// with per-viewer snapshots (server_match_snap.cpp), end stats, result rows
// and the match summary. The server-run trail derives from it.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "net/proto.hpp"
#include "server/server_session.hpp"
#include "sim/battle_driver.hpp"
#include "sim/sim.hpp"

namespace qv {

class ServerMatch : public SeatedSession<SeatRecord> {
 public:
  using Player = SeatRecord;

  static constexpr double EVENT_MARGIN = 4.0;
  static constexpr double DEFAULT_DELAY = Defs::INTRO_TIME + Defs::COUNTDOWN + Defs::START_MARGIN;

  // Process-wide compression figures; matches on several workers add to them at once.
  static inline std::atomic<int64_t> zip_raw{0}, zip_out{0};
  static inline std::atomic<double> zip_us{0.0};
  static std::map<std::string, double>& enc_prof();
  // Bytes written by the same five parts (what the benchmark reports).
  static std::map<std::string, double>& enc_bytes();

  ServerMatch(int64_t match_id, int64_t seed, std::vector<JoinEntry> joins, const Json& settings);
  ~ServerMatch() override;
  ServerMatch(const ServerMatch&) = delete;
  ServerMatch& operator=(const ServerMatch&) = delete;

  // ---- the session interface ------------------------------------------------
  void on_message(ConnKey key, std::span<const uint8_t> msg, std::optional<double> at = {}) override;
  void leave(ConnKey key, bool for_good) override;
  std::string map_key() const override { return sim->map.key; }
  std::string twist_name() const override { return sim->mod; }
  double left_s() const override { return sim->remaining(); }
  Json summary() const override;
  std::string signature() const override;

  // ---- snapshots (server_match_snap.cpp) --------------------------------------
  // One snapshot round: frame and head once, then every connected seat's own.
  void _snapshots() override;
  // The S_SNAP message of one seat; updates its memories. The view is valid
  // until the next call.
  std::span<const uint8_t> encode_for(Player& p);
  void _pack_frame();
  void _pack_shared();
  bool _event_for(const Player& p, const BattleEvent& e, Vec2 centre, double limit) const;
  struct FrameRow;
  // This round's units as the snapshots compare them (valid until the next round).
  std::span<const FrameRow> frame_rows() const { return frame_; }

  // ---- state ------------------------------------------------------------------
  std::unique_ptr<Sim> sim;
  std::vector<Json> skins;  // one worn-skin record per squad
  double bot_ease = 0.0;
  bool full = false;      // every snapshot whole (the benchmark)
  bool compress = false;  // snapshots as S_SNAPZ (the benchmark)
  int chests0 = 0;                  // chests the battle began with
  // `stats`, cost and traffic: "bot_us", "sim_us", "net_us", "ticks",
  // "snaps", "events", "events_sent", "bytes_out", "bytes_in", "msgs_out",
  // "msgs_in", "started_ms", "max_tick_us", "refused" (sends refused).

 protected:
  void _stats_for_base(Player& p, bool send_it);
  virtual void _stats_for(Player& p);
  void _send(Player& p, std::span<const uint8_t> msg) override;
  Json _start_record(const Player& p) const;
  Json start_record(const Player& p) const override { return _start_record(p); }
  void _finish() override;
  void _apply_input(Player& p, const Player::Input& in);
  void _apply_due(Player& p, double until) override;
  void _input(Player& p, std::span<const uint8_t> msg, std::optional<double> at);
  void _action(Player& p, const Json& a);
  void _bot_for(int idx);
  void _drop_bot(int idx);
  // The shell's hooks.
  bool _over() const override { return sim->over; }
  void _waiting() override;
  double _play(double dt, std::chrono::steady_clock::time_point t0) override;
  Json _over_record() const override { return Json{{"results", sim->results}}; }
  bool _alive(const Player& p) const;
  bool _in_play(const Player& p) const override { return _alive(p); }
  bool _stood_in(const Player& p) const override;
  void _hush(Player& p) override;
  void _stand_in(Player& p) override;
  void _play_again(Player& p) override;
  void _rejoined(Player& p) override;

  std::unique_ptr<BattleDriver> driver_;

  // Snapshot round caches.
 public:
  struct FrameRow {
    const Sim::Unit* u = nullptr;
    SeatRecord::Known rec;
    int owner = 0;
    uint32_t slot = 0;  // the unit's place in every viewer's memory
  };
  static constexpr uint16_t NO_SLOT = 0xFFFF;
  // The slot of a unit id in the frame, or NO_SLOT.
  uint16_t slot_of(int64_t id) const {
    return id >= 0 && std::size_t(id) < slot_of_id_.size() ? slot_of_id_[std::size_t(id)] : NO_SLOT;
  }

 protected:
  uint16_t _slot_for(int64_t id);
  void _rehome(Player& p);

  std::vector<FrameRow> frame_;
  // Units hold a slot while they are in the frame; a freed slot goes to a
  // later unit. Viewers' memories are flat tables by slot.
  std::vector<uint16_t> slot_of_id_;   // by unit id
  std::vector<int64_t> slot_id_;       // by slot: its unit, -1 free
  std::vector<uint32_t> slot_frame_;   // by slot: the frame round that last had it
  std::vector<uint16_t> free_slots_;
  uint32_t frame_round_ = 0;
  std::vector<int64_t> gone_;                       // one snapshot's gone units
  std::vector<SeatRecord::KnownPick> fresh_picks_;  // one snapshot's new pickups
  std::vector<SeatRecord::KnownSlot> rehomed_;      // scratch of _rehome
  std::vector<uint8_t> head_;
  std::vector<uint8_t> ev_kind_;  // per gathered event: 0 not sent, 1 view, 2 global
  ByteWriter out_;
  std::vector<uint8_t> zipped_;
  std::string word_;
  uint32_t round_ = 0;
  bool advanced_ = false;  // the battle has stepped once
  bool trimmed_ = false;   // the start's burst of events has given its room back
};

}  // namespace qv
