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

  static constexpr int POS_EPS = 3;
  static constexpr double INPUT_MARGIN_MAX = 0.1;
  static constexpr double INPUT_WINDOW = 20.0;
  static constexpr double CLOCK_SLIP = 0.15;
  static constexpr double ABANDON = 60.0;
  static constexpr double SILENT_STOP = 0.6;
  static constexpr double SILENT_BOT = 2.5;
  static constexpr std::size_t INPUTS_MAX = 16;
  static constexpr double EVENT_MARGIN = 4.0;
  static constexpr double EMOTE_GAP = 1.2;
  static constexpr double EMOTE_WINDOW = 20.0;
  static constexpr std::size_t EMOTE_MAX_N = 6;
  static constexpr double DEFAULT_DELAY = Defs::INTRO_TIME + Defs::COUNTDOWN + Defs::START_MARGIN;

  // Process-wide: silence handling (the server turns it on), compression
  // and encoding totals.
  static inline bool hear_check = false;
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
  void begin() override;
  void on_message(ConnKey key, std::span<const uint8_t> msg, std::optional<double> at = {}) override;
  void update(double dt) override;
  TakeBack take_back(ConnKey key, const std::string& ticket, SendFn send) override;
  void leave(ConnKey key, bool for_good) override;
  std::string map_key() const override { return sim->map.key; }
  std::string twist_name() const override { return sim->mod; }
  double left_s() const override { return sim->remaining(); }
  Json summary() const override;
  std::string signature() const override;

  // The session time at which an input sent at client time `sent` (seconds)
  // and arrived at `arrived` takes effect; the arena shares it.
  static double input_when(Player& p, double clock, double sent, double arrived);
  // The first n code points of a UTF-8 text.
  static std::string first_chars(std::string_view s, std::size_t n);

  // ---- snapshots (server_match_snap.cpp) --------------------------------------
  // One snapshot round: frame and head once, then every connected seat's own.
  void _snapshots();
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
  std::vector<BattleEvent> events;  // gathered since the last snapshot round
  int chests0 = 0;                  // chests the battle began with
  // `stats`, cost and traffic: "bot_us", "sim_us", "net_us", "ticks",
  // "snaps", "events", "events_sent", "bytes_out", "bytes_in", "msgs_out",
  // "msgs_in", "started_ms", "max_tick_us", "refused" (sends refused).

 protected:
  void _stats_for_base(Player& p, bool send_it);
  virtual void _stats_for(Player& p);
  void _send(Player& p, std::span<const uint8_t> msg);
  Json _start_record(const Player& p) const;
  virtual Json start_record(const Player& p) const { return _start_record(p); }
  void _apply_input(Player& p, const Player::Input& in);
  void _apply_due(Player& p, double until);
  void _input(Player& p, std::span<const uint8_t> msg, std::optional<double> at);
  void _action(Player& p, const Json& a);
  void _silence();
  void _heard_again(Player& p);
  void _bot_for(int idx);
  void _drop_bot(int idx);
  void _abandon();
  static double _us_since(std::chrono::steady_clock::time_point t0);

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
