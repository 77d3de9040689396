#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim/brawl.hpp"
#include "tests/sim/brawl_fixture.hpp"

using namespace brawl_fx;
using qv::Brawl;
using qv::Vec2;

namespace {

Brawl::Hero* guard_of(Brawl& b, std::string_view def) {
  for (auto& h : b.heroes)
    if (h->npc == "guard" && h->def_id == def) return h.get();
  return nullptr;
}

}  // namespace

TEST(BrawlWatch, ReturnPlacesGearAndSpot) {
  Brawl b(31, -1, {}, opts("last"));
  park(b);
  for (int i = 2; i < 16; ++i) b.knights[size_t(i)]->falling = 0.0;
  Brawl::Hero& a = *b.knights[0];
  Brawl::Hero& bb = *b.knights[1];
  b._fall(a);
  b._fall(bb);
  ASSERT_EQ(a.place, 16);
  ASSERT_EQ(bb.place, 15);
  a.def_id = "faris";  // signature "armor"
  a.kit = Brawl::kit_of("faris");
  a.level = 20;
  a.oath = "iron";
  a.relics[0] = 2;
  a.kits = 3;
  a.tool = "smoke";
  a.back_t = TICK / 2;
  b.events.clear();
  b._returns(TICK);
  EXPECT_EQ(a.place, 0);
  EXPECT_EQ(bb.place, 16);
  EXPECT_TRUE(a.alive);
  EXPECT_TRUE(a.returned);
  EXPECT_EQ(a.relics[0], 0);
  EXPECT_EQ(a.kits, 1);
  EXPECT_TRUE(a.tool.empty());
  EXPECT_EQ(a.power, 0.5);
  EXPECT_EQ(a.armor, 2100.0);  // two signature plates and the iron one
  EXPECT_NEAR(a.unit->hp, a.unit->max_hp * 0.5, 1e-9);
  EXPECT_EQ(a.falling, Brawl::LAND_FALL);
  EXPECT_EQ(a.shield, 1.5);
  const auto* back = first(b, "back");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->flag("sky"));
  // The spot is legal and 2 m inside the storm square.
  const Vec2 p = a.unit->pos;
  EXPECT_TRUE(b.safe(p, 2.0));
  EXPECT_TRUE(b.can_land(p));
  // The shield waits out the fall: it lands with 1.5 s.
  for (int i = 0; i < 66; ++i) b._hero(a, TICK);
  EXPECT_EQ(a.falling, 0.0);
  EXPECT_EQ(a.shield, 1.5);
  // A return due for a knight who stands is dropped.
  a.back_t = TICK / 2;
  b.events.clear();
  b._returns(TICK);
  EXPECT_EQ(count(b, "back"), 0);
  EXPECT_EQ(a.back_t, 0.0);
}

TEST(BrawlWatch, VendettaEndsWhenFewStandOrTheTargetFalls) {
  struct Case {
    const char* name;
    int keep;           // knights left standing
    bool target_falls;  // the knight it runs on is already out
    double left;        // seconds of vendetta left
    bool ends;
  };
  const std::vector<Case> cases = {
      {"running", 10, false, 5.0, false},
      {"runs out", 10, false, TICK / 2, true},
      {"two stand", 2, false, 5.0, true},
      {"the target is out", 10, true, 5.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Brawl b(32, -1, {}, opts("last"));
    park(b);
    Brawl::Hero& h = *b.knights[0];
    h.alive = false;
    for (int i = 1; i < 16; ++i) b.knights[size_t(i)]->alive = i <= c.keep;
    if (c.target_falls) b.knights[1]->alive = false;
    h.vendetta = c.left;
    h.vendetta_on = 1;
    b.events.clear();
    b._hero(h, TICK);
    EXPECT_EQ(count(b, "vendetta_end"), c.ends ? 1 : 0);
    EXPECT_EQ(h.vendetta == 0.0, c.ends);
  }
}

TEST(BrawlWatch, GuardsPickChaseAndLetGo) {
  Brawl b(33, -1, {}, opts("last"));
  park(b);
  Brawl::Hero* g = guard_of(b, "ghoul");
  ASSERT_NE(g, nullptr);
  g->falling = 0.0;
  const Vec2 post = g->home;
  Brawl::Hero& k = bring(b, 0, post + Vec2(3.0, 0.0));
  // Hidden in reeds 3 m away: ignored until revealed or within 2.8 m.
  k.in_bush = true;
  b._watch(*g, TICK);
  EXPECT_EQ(g->prey, -1);
  k.unit->pos = post + Vec2(2.7, 0.0);
  b._watch(*g, TICK);
  EXPECT_EQ(g->prey, 0);
  // Once chosen, stepping back into the reeds does not shake it off.
  k.unit->pos = post + Vec2(5.0, 0.0);
  b._watch(*g, TICK);
  EXPECT_EQ(g->prey, 0);
  EXPECT_GT(g->move.x, 0.9f);
  // Lured 13.5 m from its post: it lets go and rests 3.5 s.
  g->unit->pos = post + Vec2(13.5, 0.0);
  k.unit->pos = post + Vec2(14.0, 0.0);
  k.in_bush = false;
  b._watch(*g, TICK);
  EXPECT_EQ(g->prey, -1);
  EXPECT_NEAR(g->rest, b.time + 3.5, 1e-9);
  g->unit->pos = post;
  k.unit->pos = post + Vec2(2.0, 0.0);
  b._watch(*g, TICK);
  EXPECT_EQ(g->prey, -1);
  EXPECT_EQ(g->move.x, 0.0f);
  b.time += 3.5;
  b._watch(*g, TICK);
  EXPECT_EQ(g->prey, 0);
  // A prey knocked out lets it pick the next in the same step.
  Brawl::Hero& k2 = bring(b, 2, post + Vec2(-3.0, 0.0));
  k.alive = false;
  b._watch(*g, TICK);
  EXPECT_EQ(g->prey, k2.idx);
  // Mending only when quiet over 1 s and with no prey.
  k2.alive = false;
  g->unit->hp = 100.0;
  g->quiet = 0.5;
  b._watch(*g, TICK);
  EXPECT_EQ(g->unit->hp, 100.0);
  g->quiet = 1.5;
  b._watch(*g, TICK);
  EXPECT_NEAR(g->unit->hp, 100.0 + g->unit->max_hp * 0.15 * TICK, 1e-9);
}

TEST(BrawlWatch, WarlockClosesInAndShootsWithAClearLine) {
  Brawl b(34, -1, {}, opts("last"));
  park(b);
  Brawl::Hero* g = guard_of(b, "warlock");
  ASSERT_NE(g, nullptr);
  g->falling = 0.0;
  const Vec2 post = g->home;
  struct Case {
    double dist;
    bool walks, shoots;
  };
  for (const Case& c : {Case{4.4, false, true}, Case{4.6, true, true}, Case{6.1, true, true},
                        Case{6.3, true, false}}) {
    SCOPED_TRACE(c.dist);
    g->unit->pos = post;
    g->lock = 0.0;
    g->ammo = 3.0;
    g->prey = -1;
    g->rest = 0.0;
    Brawl::Hero& k = bring(b, 0, post + Vec2(c.dist, 0.0));
    if (!b.clear_line(post, k.unit->pos)) continue;  // a wall by this post
    b._watch(*g, TICK);
    EXPECT_EQ(g->prey, 0);
    EXPECT_EQ(g->move.length() > 0.5, c.walks);
    EXPECT_EQ(g->ammo < 3.0, c.shoots);
    b.shots.clear();
  }
}

TEST(BrawlWatch, SwingingGuardsCloseInAndStrikeAtTheirOwnDistances) {
  struct Case {
    const char* guard;
    double dist;
    bool walks, swings;
  };
  // Each swinging guard walks in while farther than 0.8 of its reach and
  // swings within its reach + 0.3 m.
  const Case cases[] = {
      {"ghoul", 1.45, false, true}, {"ghoul", 1.60, true, true},   {"ghoul", 2.15, true, true},
      {"ghoul", 2.25, true, false}, {"brute", 1.78, false, true},  {"brute", 1.90, true, true},
      {"brute", 2.55, true, true},  {"brute", 2.65, true, false},  {"giant", 2.26, false, true},
      {"giant", 2.38, true, true},  {"giant", 3.15, true, true},   {"giant", 3.25, true, false},
  };
  Brawl b(34, -1, {}, opts("last"));
  park(b);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.guard) + " at " + std::to_string(c.dist));
    Brawl::Hero* g = guard_of(b, c.guard);
    ASSERT_NE(g, nullptr);
    g->falling = 0.0;
    g->unit->pos = g->home;
    g->lock = 0.0;
    g->ammo = 3.0;
    g->prey = -1;
    g->rest = 0.0;
    bring(b, 0, g->home + Vec2(c.dist, 0.0));
    b._watch(*g, TICK);
    EXPECT_EQ(g->prey, 0);
    EXPECT_EQ(g->move.length() > 0.5, c.walks);
    EXPECT_EQ(g->ammo < 3.0, c.swings);
    g->falling = 1e9;
  }
}

TEST(BrawlWatch, ReturnsGiveSignaturePlatesAndVigorByLevel) {
  struct Case {
    const char* kit;
    const char* oath;
    int level;
    double armor;
    double hp_of_kit;  // max hp as a share of the kit's
  };
  const Case cases[] = {
      {"faris", "iron", 1, 700.0, 1.0},    {"faris", "iron", 10, 1400.0, 1.0},
      {"faris", "iron", 20, 2100.0, 1.0},  {"faris", "", 10, 700.0, 1.0},
      {"hakeem", "", 1, 0.0, 1.0},         {"hakeem", "", 10, 0.0, 1.12},
      {"hakeem", "iron", 10, 700.0, 1.12}, {"bahhar", "", 20, 0.0, 1.24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kit) + " " + c.oath + " " + std::to_string(c.level));
    Brawl b(35, -1, {}, opts("last"));
    park(b);
    for (int i = 1; i < 16; ++i) b.knights[size_t(i)]->falling = 0.0;
    Brawl::Hero& a = *b.knights[0];
    a.def_id = c.kit;
    a.kit = Brawl::kit_of(c.kit);
    a.level = c.level;
    a.oath = c.oath;
    b._fall(a);
    a.back_t = TICK / 2;
    b._returns(TICK);
    ASSERT_TRUE(a.alive);
    EXPECT_EQ(a.armor, c.armor);
    EXPECT_NEAR(a.unit->max_hp, a.kit.hp * c.hp_of_kit, 1e-6);
    EXPECT_NEAR(a.unit->hp, a.unit->max_hp * 0.5, 1e-6);
  }
}
