#pragma once
// The arena snapshot (S_BSNAP) read in one pass into a plain record, in the
// units the replica uses (metres, seconds, shares). Every block and every
// world section is read inside its own bytes: a read past the end yields
// zeros, a list stops at the first entry that would start past the end, and a
// short world section reads zeros, never the next block.
//
// The record is meant to be kept and reused: `read` clears it first, and its
// lists keep their storage between snapshots.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/vec2.hpp"
#include "net/brawl_proto.hpp"
#include "net/proto_buf.hpp"
#include "net/proto_table.hpp"
#include "sim/sim_event.hpp"

namespace qv {

struct BrawlSnap {
  static constexpr std::size_t HEAD_SIZE = 16;

  // --- Head
  uint32_t tick = 0;
  double time = 0.0;
  uint8_t flags = 0;  // G_ bits
  bool over = false, overtime = false, whole = false, closing = false;
  int hold_team = -1;
  double hold_left = 0.0;  // s
  int winner = -1;
  std::array<int, 2> side_gems{};

  // --- Hero records: only the parts named are meaningful
  struct Hero {
    int index = 0;
    uint8_t parts = 0;  // R_ bits
    // R_NEW
    int unit_id = 0;
    int team = 0;
    std::string def_id, npc;
    int tier = 0;
    // R_STATE
    uint8_t state = 0, state2 = 0;  // S_ and S2_ bits
    Vec2 pos;          // R_POS
    double face = 0.0;  // R_FACE, radians
    double hp = 0.0;    // R_HP, share of the maximum
    int seq = 0;        // R_SEQ
    int max_hp = 0;     // R_MAX
    int gems = 0, kos = 0;  // R_SCORE
    double power = 0.0;     // R_SCORE, share
    bool has(uint8_t part) const { return (parts & part) != 0; }
  };
  std::vector<Hero> heroes;
  std::vector<int> hidden;

  // --- The own hero's private state
  struct Relic {
    std::string id;
    int stacks = 0;
  };
  struct Own {
    int index = 0;
    int hp = 0, max_hp = 0;
    double ammo = 0.0;   // charges
    double power = 0.0;  // share
    double lock = 0.0, roll_cd = 0.0, rolling = 0.0;  // s
    Vec2 roll_dir;       // unit vector from +x toward +y
    int kits = 0, boots = 0;
    std::string tool, oath;
    int armor = 0;
    double shield = 0.0, haste = 0.0, slow = 0.0;  // s
    double speed = 0.0;  // m/s
    Vec2 walk, push;     // m/s
    double respawn = 0.0;  // s
    int ack_seq = 0;
    double ack_age = 0.0;  // s
    std::vector<Relic> relics;
  };
  Own own;

  // --- Pickups and shots
  struct Pickup {
    int id = 0;
    bool fresh = false;
    std::string kind, spell;  // fresh only
    int value = 0;            // fresh only
    Vec2 pos;
  };
  std::vector<Pickup> pickups;
  std::vector<int> pickups_gone;

  struct Shot {
    int id = 0;
    std::string kind;
    int src = 0;
    uint8_t flags = 0;  // SHOT_ bits
    Vec2 pos;
    int dir16 = 0;
    Vec2 dir;
    double speed = 0.0;  // m/s
    double left = 0.0;   // m
    // lobbed only
    Vec2 from, to;
    double progress = 0.0, dur = 0.0, t = 0.0;
    bool lobbed() const { return (flags & BrawlProto::SHOT_LOBBED) != 0; }
    bool piercing() const { return (flags & BrawlProto::SHOT_PIERCING) != 0; }
  };
  std::vector<Shot> shots;
  std::vector<int> shots_gone;

  // --- World sections (last-knight battles); each `has_` tells it came
  struct Last {
    uint8_t flags = 0;  // L_ bits
    int zone = 0;
    double dark = 0.0;  // share
    bool sight_unlimited = false;
    double sight = 0.0;   // m
    double mood_t = 0.0;  // s
    bool has_drop = false;
    Vec2 drop;
    uint16_t out_mask = 0, down_mask = 0;  // bit k: knight k
    int place = 0;
    double vendetta = 0.0;  // s
    int vendetta_target = -1;
    double back_t = 0.0;  // s
    double wait = 0.0;    // s
  };
  struct Zone {
    Vec2 c;
    double half = 0.0, from = 0.0, to = 0.0;
    Vec2 c0;
    double half0 = 0.0;
  };
  struct KnightRow {
    int index = 0, boost = 0;
    double lift = 0.0, bleed = 0.0;  // s
  };
  struct Sluice {
    double progress = 0.0, cooldown = 0.0;
  };
  struct Flood {
    double at = 0.0;
    int by = -1;
    std::vector<double> plan;
    std::vector<Sluice> sluices;
  };
  struct Camel {
    double at = 0.0;  // route distance
    int load = -1;    // hero index, -1 none
  };
  struct Van {
    uint8_t flags = 0;  // V_ bits
    int dir = 1;
    double rest = 0.0;  // s
    int stop = -1;
    bool has_end = false;
    double end = 0.0;
    std::vector<Camel> camels;
  };
  bool has_last = false, has_zones = false, has_knights = false, has_springs = false,
       has_flood = false, has_van = false;
  Last last;
  std::vector<Zone> zones;
  std::vector<KnightRow> knights;
  std::vector<double> springs;  // water share
  Flood flood;
  Van van;
  std::vector<uint8_t> section_tags;  // every section's tag in arrival order
  int unknown_sections = 0;

  // --- Events
  std::vector<BattleEvent> events;

  // --- How the reading went
  bool complete = false;      // every block fitted and nothing broke a rule
  std::size_t left_over = 0;  // bytes after the events

  void clear();
  // Reads one arena snapshot against the word table. False when the message
  // is no S_BSNAP; otherwise whatever its bytes hold is read and `complete`
  // and `left_over` tell how it went.
  bool read(std::span<const uint8_t> msg, const WireTable& words);
  // Reads one world section from its own bytes; unknown tags are counted.
  void read_section(uint8_t tag, ByteReader data);

 private:
  void reset();  // all but the events, whose records read() reuses
};

}  // namespace qv
