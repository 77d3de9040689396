#pragma once
// Helpers for the arena bot's tests: a battle with everyone parked and every
// prop and guard gone, heroes brought where a case needs them, and a bot whose
// post and side stay put.
#include <cmath>
#include <memory>
#include <string>

#include "sim/brawl_bot.hpp"
#include "tests/sim/brawl_fixture.hpp"

namespace bot_fx {

using qv::Brawl;
using qv::BrawlBot;
using qv::Vec2;

struct Field {
  std::unique_ptr<Brawl> b;
  explicit Field(const std::string& mode, const std::string& map = "", bool duo = false,
                 int64_t seed = 3) {
    b = std::make_unique<Brawl>(seed, -1, std::vector<std::string>{},
                                brawl_fx::opts(mode, map, duo));
    brawl_fx::park(*b);
    for (auto& h : b->heroes)
      if (!h->is_knight()) h->alive = h->unit->alive = false;
    b->events.clear();
  }
  Brawl& operator*() { return *b; }
  Brawl* operator->() { return b.get(); }
  // A prop or guard of the map brought back at a point.
  Brawl::Hero& npc(const std::string& kind, Vec2 at) {
    for (auto& h : b->heroes)
      if (h->npc == kind && !h->alive) {
        h->alive = h->unit->alive = true;
        h->falling = 0.0;
        h->shield = 0.0;
        h->unit->pos = at;
        h->unit->hp = h->unit->max_hp;
        return *h;
      }
    return *b->heroes.back();  // none left: the caller's check fails
  }
  int count_npc(const std::string& kind) const {
    int n = 0;
    for (auto& h : b->heroes) n += h->npc == kind ? 1 : 0;
    return n;
  }
};

// A bot whose post is fixed and whose side is not reconsidered for a while.
inline BrawlBot steady(Brawl& b, int idx, double skill = 0.7, uint64_t seed = 5) {
  BrawlBot bot(b, idx, seed, skill);
  bot._post_t = 1000.0;
  bot._side_t = 1000.0;
  return bot;
}

// A point with `len` metres of open ground along +x: every line test of the
// battle passes and nothing solid lies within 1.5 m of the row.
inline Vec2 open_row(Brawl& b, double len = 12.0) {
  for (double r = 0.0; r < 60.0; r += 1.5)
    for (int k = 0; k < 24; ++k) {
      const Vec2 p(r * std::cos(k * 0.2618), r * std::sin(k * 0.2618));
      bool ok = b.map.zone_at(p).empty();
      for (double dx = -1.5; dx <= len + 1.5 && ok; dx += 0.5)
        ok = !b._solid(p + Vec2(dx, 0.0), 1.5) && b.map.zone_at(p + Vec2(dx, 0.0)).empty();
      if (ok && b.clear_line(p, p + Vec2(len, 0.0)) && b.wide_line(p, p + Vec2(len, 0.0)))
        return p;
    }
  return Vec2(0.0, 0.0);
}

// A point on the wadi's bed at least 40 m down it.
inline Vec2 bed_point(const Brawl& b) {
  for (double d = 40.0; d < b.map.flow_len; d += 3.0) {
    const Vec2 p = b.map.flow_point(d);
    if (b.map.flow_at(p).z >= 40.0) return p;
  }
  return Vec2(0.0, 0.0);
}

inline bool asked(const Brawl& b, int idx, bool great) {
  for (const auto& a : b._asks)
    if (a.hero == idx && a.great == great) return true;
  return false;
}

}  // namespace bot_fx
