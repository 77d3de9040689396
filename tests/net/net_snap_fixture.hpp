/*
 * Turns plain fields into the bytes of one snapshot message. A test fills in what it cares about
 * and calls bytes(), which writes the fields in a fixed order with no names or offsets, so each
 * write must match the reader's position and width or all that follows is misread. List counts
 * come from the vectors, and optional parts depend on a flag, a mask or a count. Left at its
 * defaults, it describes a running battle of ten living, started squads with no units.
 */
#pragma once
// Hand-built squad snapshots, written field by field in the server's byte
// layout, for the replica's and the client's tests and the fuzz seeds.
#include <cstdint>
#include <string>
#include <vector>

#include "core/vec2.hpp"
#include "net/proto.hpp"

namespace qv::testing {

struct SquadSnap {
  struct Squad {
    uint8_t flags = NetProto::Q_ALIVE | NetProto::Q_STARTED;
    int gems = 0;
    Vec2 pos;
  };
  struct Chest {
    // Bit 4 announces a position and tier; without it the flag byte is all that is sent.
    uint8_t flags = 1;
    Vec2 pos;
    int tier = 0;
  };
  struct Unit {
    int id = 1;
    // All six low bits, so a new unit is sent with all its parts. Clear some to imitate a delta.
    uint8_t mask = 63;
    int team = 0;
    std::string def = "sayyaf";
    int level = 1;
    uint8_t flags = 0;
    Vec2 pos;
    int face = 0, hp = 255, seq = 0;
  };
  struct Pick {
    int id = 1;
    // A fresh pickup carries its kind and age; otherwise just the id and position go out.
    bool fresh = true;
    std::string kind = "coin";
    Vec2 pos;
    int age = 0;
  };
  struct Shot {
    int id = 1;
    std::string kind = "arrow";
    Vec2 pos, aim;
  };

  uint32_t tick = 0;
  double time = 0.0;
  uint8_t flags = 0;  // 1 over, 2 mine open, 4 mine done, 8 whole
  double storm = 100.0;
  bool has_event = false;
  std::string ev_kind = "runner";
  Vec2 ev_pos;
  double ev_left = 0.0;
  int ev_chest = -1;
  std::vector<int> ranking;
  std::vector<Squad> squads = std::vector<Squad>(10);
  std::vector<Chest> chests;
  std::vector<std::pair<int, int>> caches;
  // No byte announces flood_at, so set this only for a reader that expects it. Otherwise what
  // follows is read four bytes late.
  bool flood = false;
  double flood_at = 0.0;
  // The own squad block.
  int coins = 0, keys = 0, boots = 0, fuel = 255;
  std::string spell, spell2, zone;
  int rerolls = 0;
  double power_cd = 0.0, power_cd2 = 0.0;
  int cap = 0, cap2 = 0;
  double rage = 0.0, sprint = 0.0, guard = 0.0;
  int guard_cut = 100, haste = 0, own_bits = 0;
  double idle = 0.0, speed = 5.0;
  int ack = 0, ack_ms = 0;
  std::vector<std::string> options;
  double offer_timer = 0.0;
  int offer_tier = 0;

  std::vector<Unit> units;
  std::vector<int> gone;
  std::vector<Pick> picks;
  std::vector<int> gone_picks;
  std::vector<Shot> shots;
  std::vector<BattleEvent> events;
  std::vector<uint8_t> tail;  // bytes after the events

  std::vector<uint8_t> bytes() const {
    ByteWriter w;
    w.u8(NetProto::S_SNAP);
    w.u32(tick);
    w.f32(time);
    w.u8(flags);
    // Sent in hundredths, so 40.0 becomes 4000. Scales differ between fields: ev_left goes out in
    // tenths, 8.5 as 85.
    w.u16r(storm * 100.0);
    w.u8(has_event ? 1 : 0);
    if (has_event) {
      NetProto::put_word(w, ev_kind);
      NetProto::put_v2(w, ev_pos);
      w.u16r(ev_left * 10.0);
      // A signed byte, so the default of -1 can be sent.
      w.i8(ev_chest);
    }
    w.u8(uint32_t(ranking.size()));
    for (int r : ranking) w.u8(uint32_t(r));
    w.u8(uint32_t(squads.size()));
    for (const Squad& s : squads) {
      w.u8(s.flags);
      w.u16(uint32_t(s.gems));
      NetProto::put_v2(w, s.pos);
    }
    w.u8(uint32_t(chests.size()));
    for (const Chest& c : chests) {
      w.u8(c.flags);
      if (c.flags & 4) {
        NetProto::put_v2(w, c.pos);
        w.u8(uint32_t(c.tier));
      }
    }
    w.u8(uint32_t(caches.size()));
    for (auto [cd, pr] : caches) {
      w.u8(uint32_t(cd));
      w.u8(uint32_t(pr));
    }
    if (flood) w.f32(flood_at);
    w.u16(uint32_t(coins));
    w.u8(uint32_t(keys));
    w.u8(uint32_t(boots));
    w.u8(uint32_t(fuel));
    NetProto::put_word(w, spell);
    NetProto::put_word(w, spell2);
    w.u8(uint32_t(rerolls));
    w.u16r(power_cd * 100.0);
    w.u16r(power_cd2 * 100.0);
    w.u16(uint32_t(cap));
    w.u16(uint32_t(cap2));
    w.u16r(rage * 100.0);
    w.u16r(sprint * 100.0);
    w.u16r(guard * 100.0);
    w.u8(uint32_t(guard_cut));
    w.u8(uint32_t(haste));
    NetProto::put_word(w, zone);
    w.u8(uint32_t(own_bits));
    w.f32(idle);
    w.u16r(speed * 100.0);
    w.u8(uint32_t(ack));
    w.u16(uint32_t(ack_ms));
    w.u8(uint32_t(options.size()));
    // With no options the zero count stands alone, and the timer and tier are left out with the
    // words.
    if (!options.empty()) {
      for (const auto& o : options) NetProto::put_word(w, o);
      w.u16r(offer_timer * 100.0);
      w.u8(uint32_t(offer_tier));
    }
    w.u16(uint32_t(units.size()));
    for (const Unit& u : units) {
      w.u16(uint32_t(u.id));
      w.u8(u.mask);
      // The id and mask come first and the parts follow in this order, each only if its bit is
      // set, so the reader can tell where the next unit begins.
      if (u.mask & NetProto::U_ID) {
        w.i8(u.team);
        const int di = NetProto::str_index(u.def);
        // A name missing from the table has a negative index and goes out as 0, which keeps the
        // field one byte wide.
        w.u8(uint32_t(di < 0 ? 0 : di));
        w.u8(uint32_t(u.level));
      }
      if (u.mask & NetProto::U_FLAGS) w.u8(u.flags);
      if (u.mask & NetProto::U_POS) NetProto::put_v2(w, u.pos);
      if (u.mask & NetProto::U_FACE) w.u8(uint32_t(u.face));
      if (u.mask & NetProto::U_HP) w.u8(uint32_t(u.hp));
      if (u.mask & NetProto::U_SEQ) w.u8(uint32_t(u.seq));
    }
    w.u16(uint32_t(gone.size()));
    // Only ids are written here. A whole snapshot can leave this list empty, since being unlisted
    // already removes a unit.
    for (int g : gone) w.u16(uint32_t(g));
    w.u16(uint32_t(picks.size()));
    for (const Pick& p : picks) {
      w.u16(uint32_t(p.id));
      w.u8(p.fresh ? 1 : 0);
      if (p.fresh) NetProto::put_word(w, p.kind);
      NetProto::put_v2(w, p.pos);
      if (p.fresh) w.u8(uint32_t(p.age));
    }
    w.u16(uint32_t(gone_picks.size()));
    for (int g : gone_picks) w.u16(uint32_t(g));
    w.u8(uint32_t(shots.size()));
    for (const Shot& s : shots) {
      w.u16(uint32_t(s.id));
      NetProto::put_word(w, s.kind);
      NetProto::put_v2(w, s.pos);
      NetProto::put_v2(w, s.aim);
    }
    w.u16(uint32_t(events.size()));
    for (const auto& e : events) NetProto::put_event(w, e);
    // Appended without a count, so a reader that stops after the events finds these bytes left
    // over.
    w.raw(std::span<const uint8_t>(tail.data(), tail.size()));
    return w.take();
  }
};

}  // namespace qv::testing
