// The arena bot's choosers: gems lanes and searches, crates and guards,
// sluices, the wadi's water, winds and tunnels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/sim/brawl_bot_fixture.hpp"

using namespace bot_fx;
using brawl_fx::bring;
using brawl_fx::clear_spot;

// A middle-lane bot never goes ahead: no "ahead" chance is drawn and the post
// lies in its own half; side lanes on the ford post by the fords.
TEST(BrawlBotChoose, LanePosts) {
  Field f("gems");
  bring(*f, 0, Vec2(-10.0, 0.0));
  int plain = 0;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    BrawlBot bot(*f, 0, seed, 0.7);
    bot._lane = 0;
    qv::Rng copy = bot.rng;
    const Vec2 post = bot._lane_post(-1, 1.0);
    if (copy.randf() < 0.2) continue;  // changed lane
    const double x = -copy.randf_range(3.0, 16.0);
    const double y = copy.randf_range(-3.0, 3.0);
    if (copy.randf() >= 0.5) {  // no reeds
      EXPECT_EQ(post, Vec2(x, y)) << seed;
      EXPECT_EQ(bot.rng.state(), copy.state());
      ++plain;
    }
  }
  EXPECT_GT(plain, 50);
  Field ford("gems", "arena_ford");
  bring(*ford, 3, Vec2(10.0, 0.0));
  for (uint64_t seed = 1; seed <= 100; ++seed) {
    BrawlBot bot(*ford, 3, seed, 0.7);
    bot._lane = 1;
    const Vec2 post = bot._lane_post(1, 0.6);  // too hurt to go ahead
    if (bot._lane == 0) continue;
    EXPECT_GE(post.x, 13.6);
    EXPECT_LE(post.x, 15.4);
    EXPECT_GE(post.y * bot._lane, 17.2);
    EXPECT_LE(post.y * bot._lane, 18.8);
  }
}

TEST(BrawlBotChoose, ReedSearch) {
  Field f("gems");
  bring(*f, 0, Vec2(-10.0, 0.0));
  f->time = 50.0;
  BrawlBot bot(*f, 0, 9, 0.7);
  int enemy_half = 0;
  for (const auto& r : f->map.reeds) enemy_half += r.c.x >= 4.0 ? 1 : 0;
  ASSERT_GT(enemy_half, 1);
  // Every enemy-half patch searched just now: one is still picked.
  bot._searched.assign(f->map.reeds.size(), 49.0);
  const Vec2 p = bot._next_patch(-1);
  EXPECT_NE(p, bot._hunt);
  int now = 0;
  for (double t : bot._searched) now += t == 50.0 ? 1 : 0;
  EXPECT_EQ(now, 1);
  // A fresh memory avoids what was searched within 12 s.
  bot._searched.assign(f->map.reeds.size(), -99.0);
  bot._next_patch(-1);
  size_t first = 0;
  for (size_t i = 0; i < bot._searched.size(); ++i)
    if (bot._searched[i] == 50.0) first = i;
  f->time = 55.0;
  bot._next_patch(-1);
  EXPECT_NE(bot._searched[first], 55.0);
  // No patch in the enemy half: the hunting point, nothing recorded.
  std::erase_if(f->map.reeds, [](const qv::MapZone& r) { return r.c.x > -4.0; });
  bot._searched.clear();
  bot._hunt = Vec2(7.0, 3.0);
  EXPECT_EQ(bot._next_patch(-1), Vec2(7.0, 3.0));
  for (double t : bot._searched) EXPECT_EQ(t, -99.0);
  // Nothing behind the hero: the cover is its spawn.
  Brawl::Hero& h = *f->heroes[0];
  h.unit->pos = Vec2(-30.0, 0.0);
  f->map.reeds.clear();
  EXPECT_EQ(bot._cover_back(nullptr, -1), h.spawn);
}

// A crate guarded by a giant is left while the boost is under 4.
TEST(BrawlBotChoose, GuardedCrates) {
  Field f("last");
  const Vec2 p = clear_spot(*f);
  Brawl::Hero& h = bring(*f, 0, p);
  f->zones[0].c = p;
  f->zones[0].half = 500.0;
  Brawl::Hero& near = f.npc("crate", p + Vec2(10.0, 0.0));
  Brawl::Hero& far = f.npc("crate", p + Vec2(-50.0, 0.0));
  Brawl::Hero& giant = f.npc("guard", p + Vec2(14.0, 0.0));
  ASSERT_EQ(giant.npc, "guard");
  giant.def_id = "giant";
  BrawlBot bot(*f, 0, 5, 0.7);
  struct Row {
    int boost;
    double hp;
    const Brawl::Hero* crate;
  };
  for (const Row& r : {Row{3, 1.0, &far}, Row{4, 1.0, &near}, Row{9, 0.7, &far}}) {
    SCOPED_TRACE(r.boost);
    h.boost = r.boost;
    h.unit->hp = h.unit->max_hp * r.hp;
    EXPECT_EQ(bot._crate_for(), r.crate);
  }
  // Below 0.75 health no guard is dared.
  h.boost = 9;
  for (const char* kind : {"ghoul", "brute", "warlock", "giant"}) {
    giant.def_id = kind;
    h.unit->hp = h.unit->max_hp * 0.74;
    EXPECT_FALSE(bot._ready_for(giant)) << kind;
    h.unit->hp = h.unit->max_hp;
    EXPECT_TRUE(bot._ready_for(giant)) << kind;
  }
}

// Sluices are turned only from skill 0.3, with an enemy on the bed.
TEST(BrawlBotChoose, Sluices) {
  Field f("last", "wadi");
  ASSERT_FALSE(f->sluices.empty());
  f->flood_plan.clear();
  f->map.flood_at = -1000.0;
  f->time = f->_dam_full_at() + 1.0;
  ASSERT_TRUE(f->dam_ready());
  bring(*f, 0, f->sluices[0].pos + Vec2(0.0, 8.0));
  Brawl::Hero& foe = bring(*f, 1, Vec2(0.0, 0.0));
  for (double skill : {0.25, 0.3, 0.7}) {
    BrawlBot bot(*f, 0, 5, skill);
    for (bool on_bed : {false, true}) {
      foe.on_bed = on_bed;
      const bool want = skill >= 0.3 && on_bed;
      EXPECT_EQ(BrawlBot::is_set(bot._sluice_for(1.0)), want) << skill << " " << on_bed;
    }
  }
}

// The wadi: the bank is sought once the flood is heard (6.94 s ahead at 0.7);
// water due within 4 s, or still running, holds the bot.
TEST(BrawlBotChoose, WadiWater) {
  Field f("last", "wadi");
  f->time = 60.0;
  const Vec2 bed = bed_point(*f);
  ASSERT_GE(f->map.flow_at(bed).z, 0.0);
  Brawl::Hero& h = bring(*f, 0, bed);
  h.on_bed = true;
  struct Row {
    double skill, in;
    bool bank;
  };
  for (const Row& r : {Row{0.7, 6.93, true}, Row{0.7, 6.95, false}, Row{1.0, 8.4, true},
                       Row{0.7, -1.0, true}}) {
    SCOPED_TRACE(std::to_string(r.skill) + " " + std::to_string(r.in));
    f->map.flood_at = f->time + r.in;
    BrawlBot bot(*f, 0, 5, r.skill);
    const Vec2 bank = bot._bank_for();
    ASSERT_EQ(BrawlBot::is_set(bank), r.bank);
    if (r.bank) {
      EXPECT_LT(f->map.flow_at(bank).z, 0.0);
    }
  }
  BrawlBot bot(*f, 0, 5, 0.7);
  const double z = f->map.flow_at(bed).z;
  // k: seconds since the water front passed the point.
  int tried = 0;
  for (double k : {-5.0, -3.0, 0.0, 5.5, 6.5}) {
    f->map.flood_at = f->time - k - z / qv::MapData::FLOOD_SPEED;
    if (f->flood_in() > Brawl::FLOOD_HORN) continue;
    ++tried;
    EXPECT_EQ(bot._water_due(bed), k > -4.0 && k < 6.0) << k;
  }
  EXPECT_GE(tried, 4);
  EXPECT_FALSE(bot._water_due(bed + Vec2(30.0, 0.0)));
}

// Winds: a hero caught by the storm takes any wind on the way.
TEST(BrawlBotChoose, WindOnTheWay) {
  Field f("last");
  ASSERT_FALSE(f->winds.empty());
  const Vec2 c = f->winds[0];
  const Vec2 p = c - Vec2(5.0, 0.0);
  bring(*f, 0, p);
  BrawlBot bot(*f, 0, 5, 0.7);
  // The landing 18 m on lies outside the storm's square.
  const Vec2 far = c + Vec2(20.0, 0.0);
  f->storm_c = p;
  f->storm_half = 10.0;
  EXPECT_FALSE(BrawlBot::is_set(bot._wind_for(far)));
  f->storm_c = p + Vec2(0.0, 400.0);
  f->storm_half = 10.0;
  EXPECT_EQ(bot._wind_for(far), c);
  // Behind the hero it is not on the way.
  EXPECT_FALSE(BrawlBot::is_set(bot._wind_for(p - Vec2(30.0, 0.0))));
}

// Tunnels while escaping: the nearest mouth within 11 m that the foe is not nearer to.
TEST(BrawlBotChoose, TunnelEscape) {
  Field f("last", "arena_town");
  ASSERT_TRUE(f->aflaj);
  f->zones[0].c = Vec2(0.0, 0.0);
  f->zones[0].half = 500.0;
  const Vec2 m0 = f->map.mouth_at(0);
  Brawl::Hero& h = bring(*f, 0, m0 + Vec2(4.0, 0.0));
  Brawl::Hero& foe = bring(*f, 1, m0 + Vec2(12.0, 0.0));
  BrawlBot bot(*f, 0, 5, 0.7);
  const Vec2 far = h.unit->pos + Vec2(1.0, 0.0);  // no gain by distance at all
  EXPECT_FALSE(BrawlBot::is_set(bot._channel_for(far, false, &foe)));
  EXPECT_EQ(bot._channel_for(far, true, &foe), m0);
  foe.unit->pos = m0 + Vec2(1.0, 0.0);
  EXPECT_FALSE(BrawlBot::is_set(bot._channel_for(far, true, &foe)));
  h.tunnel_cd = 1.0;
  EXPECT_FALSE(BrawlBot::is_set(bot._channel_for(far, true, &foe)));
}
