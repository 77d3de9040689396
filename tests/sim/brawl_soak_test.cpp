// Whole arena battles of scripted players on every mode and yard, the twists
// and moods rotated so each appears: every event must fit the vocabulary, and
// no position, hp or timer may turn non-finite or leave the bounds.
// QV_SOAK_SEEDS raises the rounds for a long (sanitizer) run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "sim/brawl.hpp"
#include "sim/brawl_driver.hpp"
#include "tests/sim/brawl_fixture.hpp"

using namespace brawl_fx;
using qv::Brawl;
using qv::BrawlDriver;
using qv::BrawlScript;

namespace {

// Tells whether a hero's numbers are still sound. The listed timers and stocks must not be
// negative; the 1e-9 slack lets a countdown end a rounding error below zero.
bool finite_hero(const Brawl& b, const Brawl::Hero& h) {
  for (double v : {h.shield, h.lock, h.haste, h.guard, h.reveal, h.rolling, h.roll_cd, h.falling,
                   h.flying, h.wind_cd, h.ammo, h.power, h.mending, h.armor, h.storm_t,
                   h.vendetta, h.back_t, h.quiet, h.plate_t})
    if (!std::isfinite(v) || v < -1e-9) return false;
  if (!std::isfinite(h.push.x) || !std::isfinite(h.walk.x) || !std::isfinite(h.vel.y)) return false;
  // A hero without a unit has no hp or position to check, so it passes on the fields above.
  if (!h.unit) return true;
  const auto& u = *h.unit;
  if (!std::isfinite(u.hp) || u.hp < 0.0 || u.hp > u.max_hp + 1e-6 || !std::isfinite(u.facing))
    return false;
  if (!std::isfinite(u.pos.x) || !std::isfinite(u.pos.y)) return false;
  // Last mode is held to the map's bound plus 0.5. Other modes take the longer side of the yard
  // plus 6 for both axes, so the limit is a square even on an oblong yard.
  const double lim = b.mode == "last" ? b.map.bound + 0.5 : std::max(b.map.yard.x, b.map.yard.y) + 6.0;
  return std::abs(u.pos.x) <= lim && std::abs(u.pos.y) <= lim;
}

}  // namespace

TEST(BrawlSoak, EveryModeYardTwistAndMood) {
  const std::vector<brawl_fx::Yard> yards = brawl_fx::every_yard();
  const char* env = std::getenv("QV_SOAK_SEEDS");
  // atoi gives 0 for text that holds no number, and max lifts that to one round.
  const int rounds = env ? std::max(1, std::atoi(env)) : 1;
  const std::vector<std::string_view> gems_twists = qv::BrawlRules::twists_of("gems");
  const std::vector<std::string_view> last_twists = qv::BrawlRules::twists_of("last");
  std::set<std::string> twists_seen, moods_seen;
  int battles = 0, misfits = 0, bad = 0;
  long steps = 0;
  for (int round = 0; round < rounds * 3; ++round)
    for (size_t y = 0; y < std::size(yards); ++y) {
      const brawl_fx::Yard& yard = yards[y];
      const bool last = std::string(yard.mode) == "last";
      const auto& list = last ? last_twists : gems_twists;
      // k numbers the battles through all passes and alone sets twist, mood and seed, so a failing
      // battle can be rebuilt from it. With a list of 4 twists, k = 4 and k = 9 play without one.
      const size_t k = size_t(round) * std::size(yards) + y;
      // One battle in each list's length plays without a twist.
      const std::string twist = k % (list.size() + 1) == list.size()
                                    ? std::string()
                                    : std::string(list[k % (list.size() + 1)]);
      Brawl::Options o = opts(yard.mode, yard.map, yard.duo, twist);
      o.mood = std::string(Brawl::MOODS[k % 3]);
      const int64_t seed = 500 + int64_t(k);
      Brawl b(seed, -1, {}, o);
      SCOPED_TRACE(std::string(yard.map) + (yard.duo ? " duo " : " ") + b.twist + " " + b.mood);
      // Records the twist the battle took, not the one asked for, so a name that fell back to none
      // is missed by the checks at the end.
      twists_seen.insert(std::string(yard.mode) + ":" + b.twist);
      if (last) moods_seen.insert(b.mood);
      BrawlScript script(seed * 3 + 1);
      script.land(b);
      BrawlDriver drive(b, [&](Brawl& x) { script.act(x); });
      drive.on_event([&](const Brawl::Event& e) {
        // Only the first four misfits are printed, to keep one repeated event from flooding the
        // log; the count goes on and fails the test below.
        if (Brawl::event_fits(e)) return;
        if (++misfits < 5) ADD_FAILURE() << "misfit " << e.to_json().dump();
      });
      // The cap of 12000 steps stops a battle that never ends, which the check on b.over then
      // reports.
      for (int s = 0; s < 400 * 30 && !b.over; ++s) {
        drive.step();
        for (size_t i = 0; i < b.heroes.size(); ++i)
          if (!finite_hero(b, *b.heroes[i]) && ++bad < 5)
            ADD_FAILURE() << "hero " << i << " at " << b.time;
        for (const auto& p : b.pickups)
          if ((!std::isfinite(p->pos.x) || !std::isfinite(p->pos.y)) && ++bad < 5)
            ADD_FAILURE() << "pickup at " << b.time;
      }
      EXPECT_TRUE(b.over);
      steps += drive.steps();
      ++battles;
    }
  EXPECT_EQ(misfits, 0);
  EXPECT_EQ(bad, 0);
  for (auto t : gems_twists) {
    EXPECT_TRUE(twists_seen.count("gems:" + std::string(t))) << t;
  }
  for (auto t : last_twists) {
    EXPECT_TRUE(twists_seen.count("last:" + std::string(t))) << t;
  }
  EXPECT_EQ(moods_seen.size(), 3u);
  std::printf("arena soak: %d battles, %ld steps\n", battles, steps);
}
