// Ten bots play whole battles: counted from the events, they take cards, fuse,
// open chests, knock out monsters and bosses, bust each other and keep out of
// the storm; on the wadi they turn the sluice and get out of the bed before
// the water comes. And a battle with the same seeds plays out the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/battle_driver.hpp"

namespace qv {
namespace {

struct Tally {
  int joins = 0, fusions = 0, chests = 0, monster_kos = 0, boss_kos = 0, busts_by_squads = 0;
  int sluices = 0;          // floods released by a squad
  int warned_in_bed = 0;    // squads in the bed when a flood's warning ran
  int caught_in_bed = 0;    // of those, still in the bed when the water reached them
  int longest_outside = 0;  // ticks a living squad spent outside the storm square in a row
  double time = 0.0;
  bool over = false;
  uint64_t signature = 0;
};

Tally play(std::string_view map, int64_t seed) {
  Sim::Options o;
  o.map = std::string(map);
  Sim sim(seed, -1, o);
  BattleDriver driver(sim, seed);
  Tally t;
  const size_t n = sim.squads.size();
  std::vector<int> outside(n, 0);
  std::vector<int> flood_state(n, 0);  // 0 none, 1 warned in the bed, 2 settled
  driver.on_event([&t](const Sim::Event& e) {
    if (e.is("join")) ++t.joins;
    if (e.is("fuse")) ++t.fusions;
    if (e.is("chest_open") && e.num_i("squad", -1) >= 0) ++t.chests;
    if (e.is("die") && !e.has("silent") && e.num_i("team") == Sim::TEAM_MONSTER &&
        e.num_i("by", -9) >= 0) {
      ++t.monster_kos;
      if (e.str("def") == "boss") ++t.boss_kos;
    }
    if (e.is("bust") && e.num_i("by", -9) >= 0) ++t.busts_by_squads;
    if (e.is("flood") && e.num_i("squad", -1) >= 0) ++t.sluices;
  });
  while (driver.steps() < 9000 && !sim.over) {
    driver.step();
    const MapData& m = sim.map;
    const double k = m.flood_clock(sim.time);
    for (size_t i = 0; i < n; ++i) {
      const Sim::Squad& s = *sim.squads[i];
      if (!s.alive || !s.started) {
        outside[i] = 0;
        flood_state[i] = 0;
        continue;
      }
      outside[i] = sim.in_storm_square(s.pos, sim.storm_radius) ? 0 : outside[i] + 1;
      t.longest_outside = std::max(t.longest_outside, outside[i]);
      if (m.flow.empty()) continue;
      const double d = m.flow_at(s.pos).z;
      if (k < -MapData::FLOOD_WARN || k > m.flood_span()) {
        flood_state[i] = 0;
      } else if (flood_state[i] == 0 && k > -MapData::FLOOD_WARN && d >= 0.0) {
        // A squad that walks in later is on its own; count those the warning found.
        flood_state[i] = k < -MapData::FLOOD_WARN + 0.2 ? 1 : 2;
        if (flood_state[i] == 1) ++t.warned_in_bed;
      } else if (flood_state[i] == 1 && d >= 0.0 && k >= d / MapData::FLOOD_SPEED &&
                 k < d / MapData::FLOOD_SPEED + MapData::FLOOD_HOLD) {
        ++t.caught_in_bed;
        flood_state[i] = 2;
      }
    }
  }
  t.time = sim.time;
  t.over = sim.over;
  t.signature = sim.signature();
  return t;
}

TEST(BotMatch, BotsPlayWholeOasisBattles) {
  Tally sum;
  for (int64_t seed : {101, 202, 303}) {
    const Tally t = play("oasis", seed);
    EXPECT_TRUE(t.over) << "seed " << seed;
    EXPECT_LT(t.time, 180.0 + Defs::TICK + 1e-6);
    EXPECT_GE(t.joins, 10) << "seed " << seed;  // every squad took its first card at least
    // The storm never holds a squad: it starts back in as soon as it is announced.
    EXPECT_LE(t.longest_outside, 5 * 30) << "seed " << seed;
    sum.fusions += t.fusions;
    sum.chests += t.chests;
    sum.monster_kos += t.monster_kos;
    sum.boss_kos += t.boss_kos;
    sum.busts_by_squads += t.busts_by_squads;
    sum.joins += t.joins;
  }
  EXPECT_GT(sum.joins, 60);
  EXPECT_GT(sum.fusions, 6);
  EXPECT_GT(sum.chests, 60);
  EXPECT_GT(sum.monster_kos, 150);
  EXPECT_GE(sum.boss_kos, 1);
  EXPECT_GT(sum.busts_by_squads, 6);
}

TEST(BotMatch, OnTheWadiBotsTurnTheSluiceAndLeaveTheBed) {
  Tally sum;
  for (int64_t seed : {7, 8}) {
    const Tally t = play("wadi", seed);
    EXPECT_TRUE(t.over) << "seed " << seed;
    sum.sluices += t.sluices;
    sum.warned_in_bed += t.warned_in_bed;
    sum.caught_in_bed += t.caught_in_bed;
    sum.monster_kos += t.monster_kos;
  }
  EXPECT_GE(sum.sluices, 1);
  EXPECT_GE(sum.warned_in_bed, 4);
  // Nearly every squad the warning finds in the bed is out before the water.
  EXPECT_LE(sum.caught_in_bed * 4, sum.warned_in_bed);
  EXPECT_GT(sum.monster_kos, 50);
}

TEST(BotMatch, SameSeedsPlayTheSameBattle) {
  const Tally a = play("oasis", 55);
  const Tally b = play("oasis", 55);
  EXPECT_EQ(a.signature, b.signature);
  EXPECT_EQ(a.time, b.time);
  EXPECT_EQ(a.chests, b.chests);
  EXPECT_NE(play("oasis", 56).signature, a.signature);
}

}  // namespace
}  // namespace qv
