#pragma once
// The arena match on the match server: one authoritative arena battle (gems,
// last or duo), a seat per joined player and an arena bot on every other
// knight, the landing pick of the last-knight battles, per-viewer fog-of-war
// snapshots with world sections (server_brawl_snap.cpp), end stats, result
// rows and the match summary. It runs the shell both battles share
// (server_session.hpp): the same tick, input timing, silence and abandon.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/json.hpp"
#include "net/brawl_proto.hpp"
#include "net/proto_buf.hpp"
#include "server/server_session.hpp"
#include "sim/brawl.hpp"
#include "sim/brawl_bot.hpp"

namespace qv {

// The arena's seat: the shared record plus the arena's own memories.
struct BrawlSeat : SeatRecord {
  struct In {
    double when = 0.0;
    Vec2 move;
    int presses = 0;
    int seq = 0;
    Vec2 aim;
  };
  int hero = 0;
  // Indexed by hero; `has` tells which entries hold a record.
  std::vector<std::array<int, 13>> known_h;
  std::vector<uint8_t> known_has;
  std::unordered_map<int64_t, std::pair<int, int>> known_l;
  std::unordered_set<int64_t> known_s;
  std::map<int, std::vector<uint8_t>> known_w;
  std::vector<double> seen_t;
  int junk = 0;
  int watch = -1;
  Vec2 land{MapData::INF, MapData::INF};
  bool ready = false;
  std::deque<In> queue;  // arena inputs waiting for their due time
  double left_seconds = -1.0;  // battle time when a fallen knight's player left
};

class ServerBrawl : public SeatedSession<BrawlSeat> {
 public:
  static constexpr double ALLY_SKILL = 0.72;
  static constexpr double HARD_END = 900.0;
  static constexpr double SHOW_LINGER = 1.6;
  static constexpr double SHOW_LINGER_GRASS = 0.7;
  static constexpr double READY_WAIT = 0.5;
  static constexpr double BOT_LATE = 0.6;

  // The kinds every viewer receives, whoever they are about.
  static constexpr std::array<std::string_view, 34> GLOBAL = {
      "over",         "hold",         "overtime",     "mine",         "storm_warn",   "storm_close",
      "drop_warn",    "drop_land",    "mood",         "mood_warn",    "mood_end",     "night",
      "dusk",         "duel",         "crown",        "crown_fall",   "sand_warn",    "sand_in",
      "sand_out",     "flood_warn",   "flood_open",   "flood_left",   "caravan_go",   "caravan_stop",
      "caravan_turn", "caravan_fill", "caravan_last", "caravan_end",  "caravan_gone", "channel_shut",
      "emote",        "vendetta",     "vendetta_end", "avenged"};

  // The thirteen numbers a viewer was last sent of a hero.
  using Frame = std::array<int, 13>;

  using Player = BrawlSeat;

  // ---- setup -----------------------------------------------------------------
  ServerBrawl(int64_t match_id, int64_t seed, std::vector<JoinEntry> joins, const Json& cfg);
  ~ServerBrawl() override;
  ServerBrawl(const ServerBrawl&) = delete;
  ServerBrawl& operator=(const ServerBrawl&) = delete;

  // One seat per join (-1 where none is given).
  static std::vector<int> seat_plan(std::string_view battle, const std::vector<Json>& joins);
  static int level_of(const Json& join, std::string_view fighter);
  static std::string _pick_of(const Json& join);

  // ---- the session interface --------------------------------------------------
  void on_message(ConnKey key, std::span<const uint8_t> msg, std::optional<double> at = {}) override;
  void leave(ConnKey key, bool for_good) override;
  std::string map_key() const override { return sim->map.key; }
  std::string twist_name() const override { return sim->twist; }
  double left_s() const override { return sim->remaining(); }
  Json summary() const override;
  std::string signature() const override;

  Json start_record(const Player& p) const override;

  // ---- snapshots (server_brawl_snap.cpp) ----------------------------------------
  void _snapshots() override;
  // The S_BSNAP of one seat; updates its memories. Valid until the next call.
  std::span<const uint8_t> encode_for(Player& p);
  // The knight whose eyes the seat's snapshot follows.
  int _eye_of(Player& p);
  // [tag, data, coarse key] of each section the seat is offered; the
  // writers keep their storage from round to round.
  struct Section {
    uint8_t tag = 0;
    ByteWriter data, key;
  };
  // Valid until the next call: the seat's own sections and the round's shared ones.
  void world_sections(Player& p, const std::vector<uint8_t>& listed, std::vector<const Section*>& out);
  bool _event_for(const Player& p, const BattleEvent& e, int eye, Vec2 centre, double limit) const;
  Frame frame_of(const Brawl::Hero& h) const;

  // ---- results ------------------------------------------------------------------
  void _result_for(Player& p);
  void _finish() override;

  // ---- state --------------------------------------------------------------------
  std::unique_ptr<Brawl> sim;
  std::map<int, std::unique_ptr<BrawlBot>> bot_of;  // knight index -> its bot now
  std::map<int, Vec2> bot_lands;
  bool landed = false;
  Json opts = Json::object();
  std::vector<std::string> picks;
  std::vector<Json> skins;
  std::vector<std::string> raw_names;
  bool forced = false;
  double bot_skill = 0.5;
  double bot_ease = 0.0;
  int64_t bot_ticks = 0;
  // The bots' order copied for one tick's loop (a bot may leave meanwhile); kept so a tick allocates nothing.
  std::vector<int> bot_turn_;

 private:
  // A send refused at once stays out of the arena's "refused" figure, which
  // counts refused presses and landings.
  void _send(Player& p, std::span<const uint8_t> msg) override { _deliver(p, msg); }
  void _input(Player& p, std::span<const uint8_t> msg, std::optional<double> at);
  void _apply_input(Player& p, const Player::In& in);
  void _action(Player& p, const Json& a);
  void _commit_landing();
  void _bot_for(int idx, uint64_t seed, double skill);
  void _drop_bot(int idx);
  void _take_events();
  // The shell's hooks.
  bool _takes(double dt) const override { return std::isfinite(dt) && dt > 0.0; }
  bool _over() const override { return sim->over; }
  void _apply_due(Player& p, double until) override;
  void _waiting() override;
  double _play(double dt, std::chrono::steady_clock::time_point t0) override;
  Json _over_record() const override;
  bool _in_play(const Player& p) const override { return p.left_t < 0.0; }
  bool _stood_in(const Player& p) const override { return bot_of.count(p.hero) > 0; }
  void _hush(Player& p) override;
  void _stand_in(Player& p) override;
  void _play_again(Player& p) override;
  void _rejoined(Player& p) override;
  bool _all_ready() const;
  bool _seat_of_knight(int idx) const;

  std::vector<uint8_t> seat_knight_;  // knight index -> 1 when a seat plays it

  // Snapshot round caches.
  std::vector<Frame> frames_;
  std::vector<std::vector<uint8_t>> vis_;  // by team: 0 unknown, 1 hidden, 2 seen
  std::vector<uint8_t> vis_done_;
  std::array<Section, 4> shared_;  // zones, springs, flood, van
  int shared_n_ = 0;
  bool shared_done_ = false;
  std::array<Section, 2> own_secs_;  // last, knights
  std::vector<int64_t> shot_ids_;    // sorted
  std::vector<int64_t> in_range_;    // sorted pickup ids
  std::vector<int> rows_;
  ByteWriter out_;
  std::vector<uint8_t> listed_;
  std::vector<const Section*> sections_;
  std::vector<const BattleEvent*> chosen_;
  const std::vector<uint8_t>& _visible(int team);
};

}  // namespace qv
