/*
 * Checks what follows when a hero is felled: places, downing and lifting in duo, credit, loot, the
 * crown, vendettas and goods that come back. Most tests park the knights, bring the few they need
 * to chosen spots, set last_by to name who gets the credit, and call _damage, _down or _fall
 * directly instead of stepping the battle. The end of the battle is then asked for with
 * _end_check, and lifts and returning goods are advanced by _lifts and _restack, one TICK a call.
 * Counts of events rely on the list being cleared just before the action.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/brawl.hpp"
#include "tests/sim/brawl_fixture.hpp"

using namespace brawl_fx;
using qv::Brawl;
using qv::Vec2;

namespace {

// The first unshielded match in hero order, or null if there is none, so callers must test the
// result. An empty def accepts any def_id. The battle keeps ownership of the hero.
Brawl::Hero* npc_of(Brawl& b, std::string_view kind, std::string_view def = "") {
  for (auto& h : b.heroes)
    if (h->npc == kind && (def.empty() || h->def_id == def) && h->shield <= 0.0) return h.get();
  return nullptr;
}

}  // namespace

TEST(BrawlFall, SoloPlacesRunFromSixteenToOne) {
  Brawl b(11, -1, {}, opts("last"));
  park(b);
  for (int i = 0; i < 14; ++i) {
    b._fall(*b.heroes[size_t(i)]);
    // A place is the number of knights still in when this one falls, itself included: 16 for the
    // first, 3 for the fourteenth.
    EXPECT_EQ(b.heroes[size_t(i)]->place, 16 - i);
  }
  EXPECT_FALSE(b.over);
  // The last two fall in one step: the first of them gets 2.
  b._fall(*b.heroes[14]);
  b._fall(*b.heroes[15]);
  EXPECT_EQ(b.heroes[14]->place, 2);
  EXPECT_EQ(b.heroes[15]->place, 1);
  // The falls above are direct calls, so the end check is run by hand before over and winner are
  // read.
  b._end_check(TICK);
  EXPECT_TRUE(b.over);
  EXPECT_EQ(b.winner, 15);
  EXPECT_EQ(b.ranking().front(), 15);
}

TEST(BrawlFall, DuoDownThenChain) {
  Brawl b(12, -1, {}, opts("last", "", true));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& a = bring(b, 0, at);
  Brawl::Hero& m = bring(b, 1, at + Vec2(1.0, 0.0));
  Brawl::Hero& foe = bring(b, 2, at + Vec2(3.0, 0.0));
  b.events.clear();
  // The blow far exceeds any health, yet with a standing partner it only downs the knight: still
  // alive, with a short shield and a bleeding pool.
  EXPECT_TRUE(b._damage(a, 1e9, &foe));
  EXPECT_TRUE(a.down);
  EXPECT_TRUE(a.alive);
  EXPECT_EQ(a.down_by, 2);
  EXPECT_EQ(a.shield, Brawl::DOWN_SAFE);
  EXPECT_NEAR(b.bleed_left(0), 20.0, 1e-9);
  // A downed knight's plates do not absorb and its stand oath does not trigger.
  a.shield = 0.0;
  a.armor = 700.0;
  a.oath = "stand";
  const double pool = a.unit->hp;
  EXPECT_TRUE(b._damage(a, 100, &foe));
  EXPECT_EQ(a.armor, 700.0);
  EXPECT_NEAR(a.unit->hp, pool - 100, 1e-9);
  // The partner's fall takes the downed mate along, both with one place.
  EXPECT_TRUE(b._damage(m, 1e9, &foe));
  EXPECT_FALSE(m.alive);
  EXPECT_FALSE(a.alive);
  // Eight pairs were in, so the pair that goes out takes place 8 and seven sides remain. The foe
  // is credited with both members.
  EXPECT_EQ(m.place, 8);
  EXPECT_EQ(a.place, 8);
  EXPECT_EQ(foe.kos, 2);
  EXPECT_EQ(b.sides_left(), 7);
  EXPECT_EQ(count(b, "die"), 2);
}

TEST(BrawlFall, DuoKnightWithoutAStandingMateFallsAtOnce) {
  Brawl b(12, -1, {}, opts("last", "", true));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& a = bring(b, 0, at);
  Brawl::Hero& m = bring(b, 1, at + Vec2(1.0, 0.0));
  // Only the flag is set, which is enough to leave the other knight without a standing mate; the
  // same huge blow now fells instead of downing.
  m.down = true;
  EXPECT_TRUE(b._damage(a, 1e9, nullptr));
  EXPECT_FALSE(a.alive);
  EXPECT_FALSE(m.alive);  // the downed mate goes too
  EXPECT_EQ(a.place, m.place);
}

TEST(BrawlFall, BleedPoolsShortenAndLiftsKeepTheCount) {
  Brawl b(12, -1, {}, opts("last", "", true));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& a = bring(b, 0, at);
  Brawl::Hero& m = bring(b, 1, at + Vec2(1.0, 0.0));
  // Seconds of bleeding for each successive downing. The repeated 6.0 shows that the pool stops
  // shrinking there.
  const std::vector<double> pools = {20.0, 14.0, 9.0, 6.0, 6.0};
  for (double want : pools) {
    SCOPED_TRACE(want);
    // Given a value so that the reset to -1 after the lift can be seen.
    a.last_by = 5;
    b._down(a);
    EXPECT_NEAR(b.bleed_left(0), want, 1e-9);
    // A lift needs both knights to have been quiet for a while; 99 keeps that condition out of the
    // way.
    a.quiet = m.quiet = 99.0;
    int steps = 0;
    while (a.down && steps < 200) {
      b._lifts(TICK);
      ++steps;
    }
    EXPECT_EQ(steps, 90);  // three seconds
    // A lifted knight gets up with 34 % of full health.
    EXPECT_NEAR(a.unit->hp, a.unit->max_hp * 0.34, 1e-9);
    EXPECT_EQ(a.down_by, -1);
    EXPECT_EQ(a.last_by, -1);
  }
  EXPECT_EQ(m.lifts, 5);
  EXPECT_EQ(b.bleed_left(1), 0.0);
}

TEST(BrawlFall, LiftBreaksOnActionAndDrainsAway) {
  Brawl b(12, -1, {}, opts("last", "", true));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& a = bring(b, 0, at);
  Brawl::Hero& m = bring(b, 1, at + Vec2(1.0, 0.0));
  b._down(a);
  a.quiet = m.quiet = 99.0;
  for (int i = 0; i < 6; ++i) b._lifts(TICK);  // 0.2 s
  // Zero quiet means the lifter has just acted, which throws the progress away. After only 0.2 s
  // no event tells of it; after 0.5 s, further down, one does.
  m.quiet = 0.0;
  b.events.clear();
  b._lifts(TICK);
  EXPECT_EQ(a.lift, 0.0);
  EXPECT_EQ(count(b, "lift_break"), 0);  // too little to tell
  m.quiet = 99.0;
  for (int i = 0; i < 15; ++i) b._lifts(TICK);  // 0.5 s
  m.quiet = 0.1;
  b._lifts(TICK);
  EXPECT_EQ(count(b, "lift_break"), 1);
  // Walking away drains it at the rate it grew.
  m.quiet = 99.0;
  for (int i = 0; i < 30; ++i) b._lifts(TICK);
  m.unit->pos = at + Vec2(5.0, 0.0);
  // Thirty steps in reach gave 1.0 s of progress, and fifteen out of reach take 0.5 s back,
  // leaving 0.5.
  for (int i = 0; i < 15; ++i) b._lifts(TICK);
  EXPECT_NEAR(a.lift, 0.5, 1e-9);
}

TEST(BrawlFall, GiveUpAndBleedingOutCredit) {
  Brawl b(13, -1, {}, opts("last", "", true));
  park(b);
  Brawl::Hero& a = *b.heroes[0];
  a.last_by = 4;
  b._down(a);
  a.last_by = 6;  // a later blow
  // Giving up while downed credits nobody, neither the knight who downed nor the one who struck
  // later.
  b.give_up(0);
  EXPECT_FALSE(a.alive);
  EXPECT_TRUE(a.returned);
  EXPECT_EQ(b.heroes[4]->kos, 0);
  EXPECT_EQ(b.heroes[6]->kos, 0);
  // Bleeding out credits whoever downed.
  Brawl::Hero& c = *b.heroes[2];
  c.last_by = 4;
  b._down(c);
  c.last_by = 6;
  b._fall(c);
  EXPECT_EQ(b.heroes[4]->kos, 1);
  EXPECT_EQ(b.heroes[6]->kos, 0);

  // Solo: giving up after the knock-out only ends the vendetta.
  Brawl s(13, -1, {}, opts("last"));
  park(s);
  Brawl::Hero& k = *s.heroes[3];
  k.last_by = 5;
  s._fall(k);
  EXPECT_EQ(k.vendetta, Brawl::VENDETTA);
  // Remembered to show that giving up after the fall does not count a second death.
  const auto deaths = k.deaths;
  s.give_up(3);
  EXPECT_EQ(k.vendetta, 0.0);
  EXPECT_EQ(k.vendetta_on, -1);
  EXPECT_EQ(k.deaths, deaths);
  // Nothing outside last mode or for an NPC.
  Brawl g(13, -1, {}, opts("gems"));
  g.give_up(0);
  EXPECT_TRUE(g.heroes[0]->alive);
  s.give_up(20);
  EXPECT_TRUE(s.heroes[20]->alive);
}

TEST(BrawlFall, NpcLootCounts) {
  // A guard of 0.4 loot drops one item in about 40 % of knock-outs, by one draw.
  int drops = 0, runs = 0;
  for (int seed = 1; seed <= 300; ++seed) {
    Brawl b(seed, -1, {}, opts("last"));
    Brawl::Hero* g = npc_of(b, "guard", "ghoul");
    if (!g) continue;
    ++runs;
    // A copy of the generator from before the fall. If nothing drops, one randf on the copy must
    // reach the same state, so a failed roll costs exactly one draw.
    qv::Rng before = b.rng;
    b.events.clear();
    b._fall(*g);
    const int n = count(b, "gem");
    EXPECT_LE(n, 1);
    if (n == 0) {
      before.randf();
      EXPECT_EQ(before.state(), b.rng.state());
    }
    drops += n;
  }
  // Seeds without an unshielded ghoul guard are skipped, so this makes sure enough are left for
  // the share to mean something.
  ASSERT_GT(runs, 100);
  // With 300 runs the standard error is sqrt(0.4 * 0.6 / 300) = 0.028, so 0.09 allows a little
  // over three of them. The seeds are fixed, so the result repeats from run to run.
  EXPECT_NEAR(double(drops) / runs, 0.4, 0.09);

  // A royal crate drops five, the first a plate; six under the plunder oath.
  for (const char* oath : {"", "plunder"}) {
    SCOPED_TRACE(oath);
    Brawl b(14, -1, {}, opts("last"));
    Brawl::Hero* c = npc_of(b, "crate", "crate");
    ASSERT_NE(c, nullptr);
    c->tier = 3;
    Brawl::Hero& k = *b.heroes[0];
    k.oath = oath;
    k.is_bot = true;
    c->last_by = 0;
    b.events.clear();
    b._fall(*c);
    EXPECT_EQ(count(b, "gem"), std::string(oath).empty() ? 5 : 6);
    EXPECT_EQ(b.pickups.front()->spell, "armor");
    EXPECT_EQ(count(b, "emote"), 1);
    EXPECT_EQ(k.opened, 1);
    // In last mode an opened crate never comes back, unlike the goods of the gems map, which wait
    // GOODS_BACK.
    EXPECT_EQ(c->respawn_t, qv::MapData::INF);
  }
}

TEST(BrawlFall, CrownPassesAndDropsThree) {
  Brawl b(15, -1, {}, opts("last"));
  park(b);
  Brawl::Hero& a = *b.heroes[0];
  Brawl::Hero& c = *b.heroes[1];
  // Two falls credited to knight 0 earn it the crown.
  for (int v : {5, 6}) {
    b.heroes[size_t(v)]->last_by = 0;
    b._fall(*b.heroes[size_t(v)]);
  }
  EXPECT_EQ(b.crown, 0);
  EXPECT_TRUE(a.crowned);
  // One more knock-out, that of the crown's holder, brings this knight to 3 and the crown to it.
  c.kos = 2;
  a.last_by = 1;
  b.events.clear();
  b._fall(a);
  // The order is part of the check: the death is told first, then the loss of the crown, then its
  // new holder.
  EXPECT_EQ(kinds_of(b, {"die", "crown_fall", "crown"}),
            (std::vector<std::string>{"die", "crown_fall", "crown"}));
  EXPECT_EQ(b.crown, 1);
  EXPECT_EQ(count(b, "gem"), 3);
  EXPECT_EQ(c.kos, 3);
  EXPECT_NEAR(c.power, 0.25, 1e-12);
}

TEST(BrawlFall, KnightDropsHalfItsRelicsAndEveryKit) {
  Brawl b(16, -1, {}, opts("last"));
  park(b);
  Brawl::Hero& k = *b.heroes[2];
  k.relics = {1, 2, 0, 0, 0, 0};  // three stacks: two drop
  k.kits = 2;
  k.armor = 1400;
  k.tool = "smoke";
  b.events.clear();
  b._fall(k);
  int relics = 0, hearts = 0;
  for (auto& p : b.pickups) {
    // The comparison adds 1 or 0, so this counts matching pickups. Each kit must come out as a
    // heart, and the worn plates must leave no armor pickup.
    relics += p->kind == "relic";
    hearts += p->kind == "heart";
    EXPECT_NE(p->spell, "armor");
  }
  EXPECT_EQ(relics, 2);
  EXPECT_EQ(hearts, 2);
  EXPECT_EQ(k.kits, 0);
}

TEST(BrawlFall, JarsSpareTheirBreakerSide) {
  struct Row {
    const char* name;
    bool duo;
    std::string map;
    int breaker, near;  // hero indices
    bool hurt;
  };
  const std::vector<Row> rows = {
      {"breaker", false, "", 0, 0, false},
      {"anyone else", false, "", 0, 1, true},
      {"duo partner", true, "", 0, 1, false},
      {"duo foe", true, "", 0, 2, true},
      {"no breaker", true, "", -1, 1, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Brawl b(17, -1, {}, opts("last", r.map, r.duo));
    park(b);
    Brawl::Hero* jar = npc_of(b, "jar");
    ASSERT_NE(jar, nullptr);
    jar->falling = 0.0;
    Brawl::Hero& o = bring(b, r.near, jar->unit->pos + Vec2(3.8, 0.0));
    // The breaker is placed 20 m off, clear of the burst, unless it is the very knight being
    // tested.
    if (r.breaker >= 0 && r.breaker != r.near) bring(b, r.breaker, jar->unit->pos + Vec2(0, 20));
    jar->last_by = r.breaker;
    b.events.clear();
    b._fall(*jar);
    EXPECT_EQ(count(b, "jar"), 1);
    EXPECT_EQ(o.unit->hp < o.unit->max_hp, r.hurt);
    if (r.hurt) {
      // At 3.8 m the factor is 1 - 0.35 * 3.8 / 3.3 = 0.597, so about 746 of the 1250 are dealt.
      // The distance is larger than the divisor, and the loss simply runs on past 35 %.
      EXPECT_NEAR(o.unit->max_hp - o.unit->hp, 1250.0 * (1 - 0.35 * 3.8 / 3.3), 0.5);
    }
    // Beyond 3.85 m nobody is touched.
    EXPECT_EQ(o.push.x > 0.0f, r.hurt);
  }
  // Gems: the breaker's team is spared on the market map.
  Brawl g(17, -1, {}, opts("gems", "arena_souq"));
  park(g);
  Brawl::Hero* jar = npc_of(g, "jar");
  ASSERT_NE(jar, nullptr);
  jar->falling = 0.0;
  Brawl::Hero& mate = bring(g, 1, jar->unit->pos + Vec2(1.0, 0.0));
  Brawl::Hero& foe = bring(g, 3, jar->unit->pos + Vec2(-1.0, 0.0));
  jar->last_by = 0;
  g._fall(*jar);
  EXPECT_EQ(mate.unit->hp, mate.unit->max_hp);
  EXPECT_LT(foe.unit->hp, foe.unit->max_hp);
  EXPECT_EQ(g.heroes[0]->jars, 1);
  EXPECT_EQ(jar->respawn_t, Brawl::GOODS_BACK);
}

TEST(BrawlFall, GoodsWaitForAClearSpot) {
  Brawl b(18, -1, {}, opts("gems", "arena_souq"));
  park(b);
  Brawl::Hero* c = npc_of(b, "crate");
  ASSERT_NE(c, nullptr);
  c->falling = 0.0;
  c->last_by = -1;
  b._fall(*c);
  EXPECT_EQ(c->respawn_t, Brawl::GOODS_BACK);
  Brawl::Hero& k = bring(b, 0, c->home + Vec2(2.5, 0.0));
  int steps = 0;
  // Runs for at least 1200 steps, 40 s, and gives up after 1300. The knight 2.5 m from the spot
  // holds the countdown at 0.5 s instead of letting it finish.
  while (c->respawn_t > 0.5 - 1e-9 || steps < 1200) {
    b._restack(*c, TICK);
    if (++steps > 1300) break;
  }
  EXPECT_FALSE(c->alive);
  // The tolerance is a little more than one step of 0.033 s.
  EXPECT_NEAR(c->respawn_t, 0.5, 0.04);
  k.unit->pos = c->home + Vec2(2.7, 0.0);
  b.events.clear();
  // With the knight at 2.7 m the spot is clear, and fifteen steps cover the remaining half second.
  for (int i = 0; i < 15 && !c->alive; ++i) b._restack(*c, TICK);
  EXPECT_TRUE(c->alive);
  EXPECT_EQ(c->unit->hp, Brawl::GOODS_HP);
  EXPECT_EQ(count(b, "restack"), 1);
}

TEST(BrawlFall, VendettaAvengedAndTheDuel) {
  Brawl b(19, -1, {}, opts("last"));
  park(b);
  Brawl::Hero& v = *b.heroes[0];
  Brawl::Hero& killer = *b.heroes[1];
  v.last_by = 1;
  b._fall(v);
  EXPECT_EQ(v.vendetta_on, 1);
  // The killer falls to a third knight, and the victim still counts as avenged and is set to
  // return.
  killer.last_by = 2;
  b.events.clear();
  b._fall(killer);
  EXPECT_EQ(count(b, "avenged"), 1);
  EXPECT_EQ(v.back_t, Brawl::RETURN_WAIT);
  EXPECT_EQ(b.returning(), 1);
  for (int i = 3; i < 14; ++i) b._fall(*b.heroes[size_t(i)]);
  // Cancels the pending return of knight 0, so that after the next fall only 2 and 15 remain and
  // the duel is announced.
  v.back_t = 0.0;
  b.events.clear();
  b._fall(*b.heroes[14]);  // two left: 2 and 15
  EXPECT_EQ(count(b, "duel"), 1);
}
