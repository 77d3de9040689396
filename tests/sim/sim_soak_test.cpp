// Squad battle soak: many seeds on every squad layout, with scripted random
// actions through the player operations, checked for non-numbers, broken
// links and battles that never end. QV_SOAK_SEEDS raises the number of seeds
// for a long run (the default keeps the normal test run quick).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "sim/sim.hpp"

namespace qv {
namespace {

int soak_seeds() {
  const char* env = std::getenv("QV_SOAK_SEEDS");
  if (env && *env) {
    const int n = std::atoi(env);
    if (n > 0) return n;
  }
  return 2;
}

bool finite(Vec2 p) { return m::is_finite(p.x) && m::is_finite(p.y); }

// Everything a screen reads must be a number.
::testing::AssertionResult sane(const Sim& b) {
  auto bad = [](const char* what, int64_t id) {
    return ::testing::AssertionFailure() << what << " " << id << " is not a number";
  };
  for (const auto& s : b.squads) {
    if (!finite(s->pos) || !m::is_finite(s->speed) || !m::is_finite(s->turbo_fuel))
      return bad("squad", s->idx);
    if (s->coins < 0 || s->gems < 0 || s->keys < 0 || s->boots < 0)
      return ::testing::AssertionFailure() << "squad " << s->idx << " holds a negative count";
    for (const auto& u : s->units) {
      if (!finite(u->pos) || !m::is_finite(u->hp) || !finite(u->push) || !m::is_finite(u->cd))
        return bad("fighter", u->id);
      if (!u->alive && s->alive)
        return ::testing::AssertionFailure() << "fighter " << u->id << " out but still listed";
      if (u->team != s->idx) return ::testing::AssertionFailure() << "fighter in wrong squad";
    }
    if (!s->alive && !s->units.empty())
      return ::testing::AssertionFailure() << "busted squad " << s->idx << " keeps fighters";
  }
  for (const auto& mo : b.monsters) {
    if (!finite(mo->pos) || !m::is_finite(mo->hp) || !finite(mo->push)) return bad("monster", mo->id);
    if (!mo->alive) return ::testing::AssertionFailure() << "dead monster " << mo->id << " kept";
  }
  for (const auto& p : b.pickups)
    if (!finite(p->pos) || !finite(p->vel)) return bad("pickup", p->id);
  for (const auto& p : b.projs)
    if (!finite(p->pos) || !finite(p->aim) || !m::is_finite(p->dmg)) return bad("attack", p->id);
  for (const auto& d : b.delayed)
    if (!finite(d.pos) || !m::is_finite(d.dmg)) return bad("blast", 0);
  if (!m::is_finite(b.storm_radius)) return bad("storm", 0);
  return ::testing::AssertionSuccess();
}

// One random action for one squad, drawn from the script's own generator.
void act(Sim& b, int idx, Rng& r) {
  switch (r.randi() % 9) {
    case 0: {
      const double a = r.randf_range(0.0, m::TAU);
      const double len = r.randf_range(0.0, 1.4);
      b.set_move(idx, Vec2(m::cos(a), m::sin(a)) * len, r.randf() < 0.2);
      break;
    }
    case 1:
    case 2: {
      // Toward a chest or the middle, so that squads live into the late game.
      const Sim::Squad& s = *b.squads[std::size_t(idx)];
      Vec2 goal;
      if (!b.chests.empty() && r.randf() < 0.6)
        goal = b.chests[r.randi() % uint32_t(b.chests.size())].pos;
      const Vec2 to = goal - s.pos;
      b.set_move(idx, to.length() > 1.0 ? to.normalized() : Vec2(), r.randf() < 0.1);
      break;
    }
    case 3:
      b.set_move(idx, Vec2(), false);
      break;
    case 4:
      b.choose(idx, int(r.randi_range(-1, 4)));
      break;
    case 5:
      if (r.randf() < 0.3) b.reroll(idx);
      break;
    case 6:
      b.cast(idx, int(r.randi_range(0, 1)));
      break;
    case 7:
    case 8: {
      const double a = r.randf_range(0.0, m::TAU);
      const double len = r.randf() < 0.3 ? 0.0 : r.randf_range(0.0, 1.2);
      b.use_power(idx, Vec2(m::cos(a), m::sin(a)) * len, int(r.randi_range(0, 1)));
      break;
    }
  }
}

struct Tally {
  std::map<std::string, int> kinds;
  int steps = 0;
};

// Runs one battle to its end; false when it did not end in time. `sig` gets
// the battle's final signature.
bool soak(const std::string& key, int64_t seed, Tally& tally, uint64_t* sig = nullptr) {
  Sim::Options o;
  o.map = key;
  o.mod = std::array<const char*, 4>{"", "gem_rush", "bargain", "chest_rush"}[std::size_t(seed % 4)];
  o.bot_level = int(1 + seed % 7);
  Sim b(seed, 0, o);
  Rng script(uint64_t(seed) * 7919u + 17u);
  const int limit = int(b.match_time / Defs::TICK) + 10;
  for (int n = 0; n < limit && !b.over; ++n) {
    for (const auto& s : b.squads)
      if (s->alive && script.randf() < 0.25) act(b, s->idx, script);
    b.step(Defs::TICK);
    for (const auto& e : b.events) ++tally.kinds[std::string(e.kind())];
    b.events.clear();
    ++tally.steps;
    if (n % 15 == 0) {
      auto ok = sane(b);
      if (!ok) {
        ADD_FAILURE() << key << " seed " << seed << " step " << n << ": " << ok.message();
        return true;
      }
    }
  }
  EXPECT_TRUE(sane(b)) << key << " seed " << seed;
  if (sig) *sig = b.signature();
  if (!b.over) return false;
  EXPECT_EQ(b.results.size(), b.squads.size()) << key << " seed " << seed;
  return true;
}

TEST(Sim2Soak, EveryLayoutRunsToItsEnd) {
  const int seeds = soak_seeds();
  Tally tally;
  for (const char* key : {"oasis", "ruins", "souq", "deera", "wadi", "oasis+big", "ruins+big",
                          "souq+big"}) {
    for (int64_t seed = 1; seed <= seeds; ++seed)
      EXPECT_TRUE(soak(key, seed, tally)) << key << " seed " << seed << " never ended";
  }
  // The rules actually ran: fighting, loot, chests and the clock's events.
  for (const char* k : {"hit", "die", "drop", "collect", "chest_open", "boss", "event", "mine_open",
                        "power", "over"})
    EXPECT_GT(tally.kinds[k], 0) << k;
  if (std::getenv("QV_SOAK_SEEDS")) {
    for (const auto& [k, n] : tally.kinds) std::printf("%-12s %d\n", k.c_str(), n);
    std::printf("steps %d\n", tally.steps);
  }
}

TEST(Sim2Soak, OneSeedAndOneScriptGiveOneBattle) {
  for (const char* key : {"wadi", "souq"}) {
    Tally t;
    uint64_t a = 0, b = 0;
    soak(key, 5, t, &a);
    soak(key, 5, t, &b);
    EXPECT_EQ(a, b) << key;
  }
}

}  // namespace
}  // namespace qv
