#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/brawl.hpp"
#include "tests/sim/brawl_fixture.hpp"

using namespace brawl_fx;
using qv::Brawl;
using qv::MapData;
using qv::Vec2;

TEST(BrawlTunnels, DownRumbleUpAndTheWait) {
  Brawl b(51, -1, {}, opts("last", "arena_town"));
  ASSERT_TRUE(b.aflaj);
  ASSERT_FALSE(b.map.aflaj.empty());
  park(b);
  const Vec2 a = b.map.mouth_at(0), far = b.map.mouth_at(1);
  Brawl::Hero& h = bring(b, 0, a + Vec2(0.5, 0.0));
  std::vector<std::pair<std::string, int>> seen;
  for (int s = 1; s <= 70; ++s) {
    b._hero(h, TICK);
    for (auto& e : b.events) seen.emplace_back(std::string(e.kind()), s);
    b.events.clear();
  }
  // Taken on the first upkeep, the exit rumbles 0.7 s before, up after 2 s.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], (std::pair<std::string, int>{"tunnel_down", 1}));
  EXPECT_EQ(seen[1], (std::pair<std::string, int>{"tunnel_rumble", 1 + 39}));
  EXPECT_EQ(seen[2], (std::pair<std::string, int>{"tunnel_up", 1 + 60}));
  EXPECT_LT(h.unit->pos.distance_to(far), 2.5);
  EXPECT_FALSE(h.mouth_armed);
  EXPECT_NEAR(h.tunnel_cd, 7.0 - 9 * TICK, 1e-9);
  // Standing on the exit through the wait: never taken, still disarmed.
  h.unit->pos = far;
  for (int s = 0; s < 300; ++s) b._hero(h, TICK);
  EXPECT_EQ(h.under, 0.0);
  EXPECT_FALSE(h.mouth_armed);
  // Out of the 1.8 m ring it is armed again, and the mouth takes him.
  h.unit->pos = far + Vec2(0.0, 1.9);
  if (b.map.mouth_near(h.unit->pos, 1.8) < 0) {
    b._hero(h, TICK);
    EXPECT_TRUE(h.mouth_armed);
    h.unit->pos = far;
    b._hero(h, TICK);
    EXPECT_GT(h.under, 0.0);
  }
}

TEST(BrawlTunnels, ShutPairsStunsDownedAndTheEnd) {
  Brawl b(52, -1, {}, opts("last", "arena_town"));
  park(b);
  EXPECT_TRUE(b.channel_open(0));
  EXPECT_FALSE(b.channel_open(-1));
  EXPECT_FALSE(b.channel_open(int(b.map.aflaj.size())));
  Brawl other(52, -1, {}, opts("last"));
  EXPECT_FALSE(other.channel_open(0));
  const Vec2 a = b.map.mouth_at(0);
  // A stunned knight is disarmed; a downed one neither enters nor waits.
  Brawl::Hero& h = bring(b, 0, a);
  h.unit->frozen = 1.0;
  b._mouths(h, TICK);
  EXPECT_FALSE(h.mouth_armed);
  EXPECT_EQ(h.under, 0.0);
  h.unit->frozen = 0.0;
  h.mouth_armed = true;
  h.down = true;
  h.bleed_max = 20.0;
  h.tunnel_cd = 1.0;
  b._hero(h, TICK);
  EXPECT_EQ(h.under, 0.0);
  EXPECT_EQ(h.tunnel_cd, 1.0);
  h.down = false;
  h.tunnel_cd = 0.0;
  // Under ground when the pair shuts: he still comes up at the far mouth.
  b._hero(h, TICK);
  ASSERT_GT(h.under, 0.0);
  b.storm_c = Vec2(1000.0, 1000.0);
  b.storm_half = 1.0;
  b.events.clear();
  b._channels();
  b._channels();
  EXPECT_EQ(count(b, "channel_shut"), int(b.map.aflaj.size()));
  EXPECT_FALSE(b.channel_open(0));
  // A knight on a shut mouth stays.
  Brawl::Hero& k = bring(b, 2, b.map.mouth_at(2));
  b._mouths(k, TICK);
  EXPECT_EQ(k.under, 0.0);
  EXPECT_FALSE(k.mouth_armed);
  // The end of the match brings him up in its final step.
  b.events.clear();
  b._surface();
  EXPECT_EQ(h.under, 0.0);
  EXPECT_EQ(count(b, "tunnel_up"), 1);
}

TEST(BrawlTunnels, AWindLandingOnAMouthDisarms) {
  Brawl b(53, -1, {}, opts("last", "arena_town"));
  park(b);
  const Vec2 a = b.map.mouth_at(0);
  Brawl::Hero& h = bring(b, 0, a + Vec2(10.0, 0.0));
  h.fly_from = h.unit->pos;
  h.fly_to = a;
  h.fly_dur = 1.15;
  h.flying = TICK / 2;
  b._hero(h, TICK);
  EXPECT_EQ(count(b, "wind_land"), 1);
  EXPECT_FALSE(h.mouth_armed);
  for (int i = 0; i < 30; ++i) b._hero(h, TICK);
  EXPECT_EQ(h.under, 0.0);
  EXPECT_EQ(count(b, "tunnel_down"), 0);
}
