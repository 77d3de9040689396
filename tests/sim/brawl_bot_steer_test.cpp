// The arena bot's aim, supers and steering.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/sim/brawl_bot_fixture.hpp"

using namespace bot_fx;
using brawl_fx::bring;
using brawl_fx::clear_spot;
using brawl_fx::TICK;

// The spread: σ 0.1475 at skill 0.5 in gems; none at skill 1 in last mode,
// the normal draw made all the same.
TEST(BrawlBotAim, Spread) {
  struct Row {
    const char* mode;
    double skill, sigma;
  };
  for (const Row& r : {Row{"gems", 0.5, 0.1475}, Row{"last", 1.0, 0.0}, Row{"last", 0.3, 0.152}}) {
    SCOPED_TRACE(std::string(r.mode) + " " + std::to_string(r.skill));
    Field f(r.mode);
    const Vec2 p = open_row(*f);
    bring(*f, 0, p, "rami");
    Brawl::Hero& foe = bring(*f, 3, p + Vec2(6.0, 0.0));
    BrawlBot bot(*f, 0, 5, r.skill);
    qv::Rng copy = bot.rng;
    const Vec2 aim = bot._aim_at(foe, f->heroes[0]->kit.attack);
    const double turn = copy.randfn(0.0, r.sigma);
    EXPECT_EQ(bot.rng.state(), copy.state());
    EXPECT_NEAR(std::atan2(aim.y, aim.x), turn, 1e-5);
  }
}

// Range limits: a lob at 9.2 m (reach 8.2, radius 1.9) is thrown at full
// reach; a shot with reach 9.5 at 9.4 m is not, and draws nothing.
TEST(BrawlBotAim, RangeLimits) {
  struct Row {
    const char* kit;
    double d;
    bool thrown;
  };
  for (const Row& r : {Row{"naffat", 9.2, true}, Row{"naffat", 9.4, false},
                       Row{"rami", 9.1, true}, Row{"rami", 9.4, false}}) {
    SCOPED_TRACE(std::string(r.kit) + " " + std::to_string(r.d));
    Field f("last");
    const Vec2 p = open_row(*f);
    bring(*f, 0, p, r.kit);
    Brawl::Hero& foe = bring(*f, 1, p + Vec2(r.d, 0.0));
    BrawlBot bot(*f, 0, 5, 0.7);
    const uint64_t before = bot.rng.state();
    const Vec2 aim = bot._aim_at(foe, f->heroes[0]->kit.attack);
    EXPECT_EQ(BrawlBot::is_set(aim), r.thrown);
    if (r.thrown)
      EXPECT_NEAR(aim.length(), 1.0, 1e-5);
    else
      EXPECT_EQ(bot.rng.state(), before);
  }
}

// A foe behind a wall, well within reach, is not shot at.
TEST(BrawlBotAim, NoShotThroughAWall) {
  Field f("last");
  const int w = brawl_fx::wall_with_room(*f);
  ASSERT_GE(w, 0);
  const auto& r = f->map.rects[size_t(w)];
  const Vec2 p(double(r.c.x) - r.h.x - 0.8, double(r.c.y));
  bring(*f, 0, p, "saqqar");
  Brawl::Hero& foe = bring(*f, 1, Vec2(double(r.c.x), double(r.c.y)) + Vec2(0.0, 0.0));
  foe.unit->pos = Vec2(double(r.c.x) + r.h.x + 0.8, double(r.c.y));
  ASSERT_LT(p.distance_to(foe.unit->pos), 10.0);
  BrawlBot bot(*f, 0, 5, 0.7);
  EXPECT_FALSE(BrawlBot::is_set(bot._aim_at(foe, f->heroes[0]->kit.attack)));
}

TEST(BrawlBotSuper, Cases) {
  // "mend" for itself below 0.55 health.
  {
    Field f("last");
    Brawl::Hero& h = bring(*f, 0, clear_spot(*f), "hakeem");
    h.power = 1.0;
    BrawlBot bot(*f, 0, 5, 0.7);
    h.unit->hp = h.unit->max_hp * 0.6;
    bot._super(nullptr, qv::MapData::INF, 0.6, false);
    EXPECT_FALSE(asked(*f, 0, true));
    h.unit->hp = h.unit->max_hp * 0.5;
    bot._super(nullptr, qv::MapData::INF, 0.5, false);
    EXPECT_TRUE(asked(*f, 0, true));
  }
  // Gems: a hurt teammate in reach is mended too.
  {
    Field f("gems");
    const Vec2 p = clear_spot(*f);
    Brawl::Hero& h = bring(*f, 0, p, "hakeem");
    Brawl::Hero& mate = bring(*f, 1, p + Vec2(3.0, 0.0));
    Brawl::Hero& foe = bring(*f, 3, p + Vec2(0.0, 3.0));
    h.power = 1.0;
    foe.unit->hp = foe.unit->max_hp * 0.3;
    BrawlBot bot(*f, 0, 5, 0.7);
    bot._super(nullptr, qv::MapData::INF, 1.0, false);
    EXPECT_FALSE(asked(*f, 0, true));
    mate.unit->hp = mate.unit->max_hp * 0.5;
    bot._super(nullptr, qv::MapData::INF, 1.0, false);
    EXPECT_TRUE(asked(*f, 0, true));
  }
  // A fleeing "dash" with no foe stays put in last mode; with one it dashes away.
  {
    Field f("last");
    const Vec2 p = clear_spot(*f);
    Brawl::Hero& h = bring(*f, 0, p, "sayyaf");
    Brawl::Hero& foe = bring(*f, 1, p + Vec2(3.0, 0.0));
    h.power = 1.0;
    BrawlBot bot(*f, 0, 5, 0.7);
    bot._super(nullptr, qv::MapData::INF, 0.3, true);
    EXPECT_FALSE(asked(*f, 0, true));
    bot._super(&foe, 3.0, 0.3, true);
    ASSERT_TRUE(asked(*f, 0, true));
    EXPECT_LT(f->_asks.back().aim.x, -0.99);
  }
}

// Steering: the stick rests within 0.5 m without touching the stuck timer; a
// bot that cannot move sidesteps about 50° after 0.5 s, swaps sides after
// 1.4 s, and on the town steps back after 1 s.
TEST(BrawlBotSteer, StuckAndArrived) {
  for (const char* map : {"oasis+big", "arena_town"}) {
    SCOPED_TRACE(map);
    Field f("last", map);
    const Vec2 p = open_row(*f);
    Brawl::Hero& h = bring(*f, 0, p);
    BrawlBot bot = steady(*f, 0);
    bot._stuck = 0.3;
    bot._go(p + Vec2(0.4, 0.0), 2 * TICK);
    EXPECT_EQ(h.move, Vec2());
    EXPECT_DOUBLE_EQ(bot._stuck, 0.3);
    bot._stuck = 0.0;
    const int side = bot._side;
    const Vec2 goal = p + Vec2(8.0, 0.0);
    const bool town = std::string(map) == "arena_town";
    for (int k = 1; k <= 22; ++k) {
      h.vel = Vec2();
      bot._go(goal, 2 * TICK);
      SCOPED_TRACE(k);
      if (k == 7) {
        EXPECT_NEAR(h.move.x, 1.0, 1e-5);
      }
      if (k == 10 || (k == 18 && !town)) {
        EXPECT_NEAR(std::atan2(h.move.y, h.move.x), std::atan(1.2) * side, 1e-4);
      }
      if (k == 18 && town) {
        EXPECT_LT(h.move.x, -0.5);
      }
      if (k < 22) {
        EXPECT_EQ(bot._side, side);
      }
    }
    EXPECT_EQ(bot._side, -side);
    EXPECT_LT(bot._stuck, 0.2);
  }
}

// Touching a camel while stuck: up to 3 s toward the caravan's free corner on
// the shorter way to the goal.
TEST(BrawlBotSteer, CamelCorner) {
  Field f("last", "arena_caravan");
  ASSERT_EQ(f->camels.size(), size_t(Brawl::CAMELS));
  const Vec2 a = f->camels.front().pos, z = f->camels.back().pos;
  const Vec2 out = (a - z).normalized();
  const Vec2 side = out.orthogonal();
  const Vec2 at = f->camels[1].pos + side * 1.2;
  Brawl::Hero& h = bring(*f, 0, at);
  BrawlBot bot = steady(*f, 0);
  int tried = 0;
  for (double ahead : {30.0, -30.0}) {
    SCOPED_TRACE(ahead);
    const Vec2 goal = at + out * ahead;
    const Vec2 corner = ahead > 0 ? a + out * 2.6 + side * 1.6 : z - out * 2.6 + side * 1.6;
    if (f->_solid(corner, 0.7)) continue;
    ++tried;
    EXPECT_LT(bot._round_van(at, goal).distance_to(corner), 1e-4);
    bot._detour_t = 0.0;
    bot._stuck = 0.0;
    for (int k = 0; k < 9 && bot._detour_t <= 0.0; ++k) {
      h.vel = Vec2();
      bot._go(goal, 2 * TICK);
    }
    EXPECT_NEAR(bot._detour_t, 3.0, 1e-9);
    EXPECT_LT(bot._detour.distance_to(corner), 1e-4);
  }
  EXPECT_GT(tried, 0);
  f->van_gone = true;
  EXPECT_FALSE(BrawlBot::is_set(bot._round_van(at, at + out * 30.0)));
}
