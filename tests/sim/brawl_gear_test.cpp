/*
 * Sets hero and match state by hand, calls one gear rule and reads back the fields, lists and
 * events it changed. Matches and knights come from the shared fixture, and no full match step
 * runs, so timers stay where the test put them unless a phase such as _gems or _fly is called. A
 * refusal can have several causes, so state left by one check matters to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/brawl.hpp"
#include "tests/sim/brawl_fixture.hpp"

using namespace brawl_fx;
using qv::Brawl;
using qv::Vec2;

// The hero belongs to no match list, so can_take must judge from the hero and pickup it is given.
// Might and haste stop at 3, leech at 2 and kits at 3. Plates are still taken at 2098 armor and
// refused at 2099, although armor can reach 2100.
TEST(BrawlGear, CanTakeTable) {
  struct Row {
    const char* name;
    std::function<void(Brawl::Hero&)> set;
    const char* kind;
    const char* spell;
    bool take;
  };
  const std::vector<Row> rows = {
      {"might below cap", [](Brawl::Hero& h) { h.relics[0] = 2; }, "relic", "might", true},
      {"might at cap", [](Brawl::Hero& h) { h.relics[0] = 3; }, "relic", "might", false},
      {"haste at cap", [](Brawl::Hero& h) { h.relics[1] = 3; }, "relic", "haste", false},
      {"leech at cap", [](Brawl::Hero& h) { h.relics[4] = 2; }, "relic", "leech", false},
      {"plates 1400", [](Brawl::Hero& h) { h.armor = 1400; }, "relic", "armor", true},
      {"plates 2098", [](Brawl::Hero& h) { h.armor = 2098; }, "relic", "armor", true},
      {"plates 2099", [](Brawl::Hero& h) { h.armor = 2099; }, "relic", "armor", false},
      {"unknown relic", [](Brawl::Hero&) {}, "relic", "wings", false},
      {"kits 2", [](Brawl::Hero& h) { h.kits = 2; }, "heart", "", true},
      {"kits 3", [](Brawl::Hero& h) { h.kits = 3; }, "heart", "", false},
      {"tool held", [](Brawl::Hero& h) { h.tool = "horn"; }, "tool", "smoke", false},
      {"no tool", [](Brawl::Hero&) {}, "tool", "smoke", true},
      {"gem", [](Brawl::Hero& h) { h.gems = 99; }, "gem", "", true},
  };
  Brawl b(1, -1, {}, opts("last"));
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Brawl::Hero h;
    r.set(h);
    qv::Sim::Pickup p;
    p.kind = r.kind;
    p.spell = r.spell;
    EXPECT_EQ(b.can_take(h, p), r.take);
  }
}

// From 1400 the plates must add at least 700 to reach 2100. The same gain from 2098 would give
// 2798, so the equal result shows the cap cutting it short.
TEST(BrawlGear, TakingPlatesEndsAtThree) {
  for (double before : {1400.0, 2098.0}) {
    Brawl b(1, -1, {}, opts("last"));
    park(b);
    const Vec2 at = open_ground(b);
    Brawl::Hero& h = bring(b, 0, at);
    h.armor = before;
    auto p = b._gem(at, 0.0, 1, "relic", "armor");
    // A fresh pickup cannot be taken yet, so its age is set past that wait.
    p->age = 1.0;
    b._gems(1.0 / 30.0);
    EXPECT_EQ(h.armor, 2100.0);
    EXPECT_TRUE(b.pickups.empty());
  }
}

TEST(BrawlGear, RollWaitsAndDirections) {
  struct Row {
    const char* twist;
    const char* oath;
    double wait;
  };
  // The cuts multiply: the oath gives 5.0 * 0.68 = 3.4, the twist 5.0 * 0.4 = 2.0, and both
  // together 5.0 * 0.4 * 0.68 = 1.36.
  for (const Row& r : std::vector<Row>{{"", "", 5.0},
                                       {"", "wind", 3.4},
                                       {"light_feet", "", 2.0},
                                       {"light_feet", "wind", 1.36}}) {
    SCOPED_TRACE(std::string(r.twist) + "/" + r.oath);
    Brawl b(1, -1, {}, opts("last", "", false, r.twist));
    b.heroes[0]->oath = r.oath;
    EXPECT_NEAR(b.roll_wait(*b.heroes[0]), r.wait, 1e-12);
  }
  Brawl b(1, -1, {}, opts("last"));
  park(b);
  Brawl::Hero& h = bring(b, 0, open_ground(b));
  h.unit->facing = qv::facing_of(Vec2(0.0, -1.0));
  b.events.clear();
  ASSERT_TRUE(b.roll(0, {}));
  EXPECT_NEAR(h.roll_dir.y, -1.0, 1e-6);
  EXPECT_EQ(h.rolling, Brawl::ROLL_TIME);
  EXPECT_EQ(h.roll_cd, 5.0);
  EXPECT_EQ(h.rolls, 1);
  EXPECT_FALSE(b.roll(0, Vec2(1, 0)));  // rolling, then cooling down
  // Ending the roll by hand leaves roll_cd at 5.0, so the next refusal comes from the cooldown
  // alone.
  h.rolling = 0.0;
  EXPECT_FALSE(b.can_roll(0));
  h.roll_cd = 0.0;
  h.move = Vec2(1.0, 0.0);
  EXPECT_TRUE(b.roll(0, Vec2(0.05, 0.0)));  // a short stick gives way to the move
  EXPECT_NEAR(h.roll_dir.x, 1.0, 1e-6);
  for (const auto& e : b.events) {
    EXPECT_TRUE(Brawl::event_fits(e));
  }
  // NPCs and waders never roll.
  h.rolling = h.roll_cd = 0.0;
  h.wading = true;
  EXPECT_FALSE(b.can_roll(0));
  EXPECT_FALSE(b.can_roll(20));
}

TEST(BrawlGear, KitRules) {
  Brawl b(1, -1, {}, opts("last"));
  park(b);
  Brawl::Hero& h = bring(b, 0, open_ground(b));
  h.kits = 2;
  EXPECT_FALSE(b.use_kit(0));  // full hp
  h.unit->hp = h.unit->max_hp * 0.9;
  h.unit->frozen = 1.0;  // a stun does not stop a kit
  EXPECT_TRUE(b.use_kit(0));
  EXPECT_EQ(h.mending, Brawl::KIT_TIME);
  EXPECT_EQ(h.kits, 1);
  EXPECT_FALSE(b.use_kit(0));
  h.mending = 0.0;
  h.down = true;
  EXPECT_FALSE(b.can_kit(0));
}

TEST(BrawlGear, ToolsActAtOnce) {
  // A flask with no aim and no one near flies 8.5 m along the facing; "lob"
  // comes before "tool".
  {
    Brawl b(1, -1, {}, opts("last"));
    park(b);
    const Vec2 at = open_ground(b);
    Brawl::Hero& h = bring(b, 0, at);
    h.tool = "flask";
    h.ambush_t = 0.4;
    b.events.clear();
    ASSERT_TRUE(b.use_tool(0, {}));
    EXPECT_EQ(kinds(b), (std::vector<std::string>{"lob", "tool"}));
    ASSERT_EQ(b.shots.size(), 1u);
    EXPECT_NEAR(b.shots[0]->to.x, at.x + 8.5, 1e-4);
    EXPECT_FALSE(b.shots[0]->amb);
    EXPECT_EQ(h.tool, "");
    EXPECT_EQ(h.tools_used, 1);
    // 21 steps of 1/30 s make 0.7 s, enough for the flask to land. The flame keeps its whole 3.0 s
    // because flames burn down in _tools, which is not called here.
    for (int i = 0; i < 21; ++i) b._fly(1.0 / 30.0);
    EXPECT_TRUE(b.shots.empty());
    ASSERT_EQ(b.flames.size(), 1u);
    EXPECT_NEAR(b.flames[0].r, 2.04, 1e-12);
    EXPECT_EQ(b.flames[0].t, 3.0);
    for (const auto& e : b.events) {
      EXPECT_TRUE(Brawl::event_fits(e)) << e.kind();
    }
  }
  // The horn hears foes only: not the duo partner, never NPCs.
  {
    Brawl b(1, -1, {}, opts("last", "", true));
    park(b);
    const Vec2 at = open_ground(b);
    Brawl::Hero& h = bring(b, 0, at);
    // In a duo match knights 0 and 1 are partners. Only knight 2, at 4 m, is heard: knight 1 is
    // the mate and knight 3 stands 23 m off.
    Brawl::Hero& mate = bring(b, 1, at + Vec2(2, 0));
    Brawl::Hero& foe = bring(b, 2, at + Vec2(4, 0));
    bring(b, 3, at + Vec2(23, 0));  // too far
    h.tool = "horn";
    b.events.clear();
    ASSERT_TRUE(b.use_tool(0, {}));
    EXPECT_EQ(b.events.back().num_i("heard"), 1);
    EXPECT_EQ(foe.reveal, Brawl::HORN_TIME);
    EXPECT_EQ(mate.reveal, 0.0);
    EXPECT_EQ(h.haste, Brawl::HORN_HASTE);
  }
  // Smoke and snares go down where the knight stands; the snare's id is shared.
  {
    Brawl b(1, -1, {}, opts("last"));
    park(b);
    const Vec2 at = open_ground(b);
    Brawl::Hero& h = bring(b, 0, at);
    h.tool = "smoke";
    ASSERT_TRUE(b.use_tool(0, {}));
    EXPECT_TRUE(b.in_smoke(at + Vec2(4.1, 0.0)));
    EXPECT_FALSE(b.in_smoke(at + Vec2(4.3, 0.0)));
    h.tool = "snare";
    // Read before the call, because laying the snare uses this id up; the snare and its event must
    // both carry it.
    const auto id = b._next_id;
    ASSERT_TRUE(b.use_tool(0, {}));
    ASSERT_EQ(b.snares.size(), 1u);
    EXPECT_EQ(b.snares[0].id, id);
    EXPECT_EQ(b.events.back().num_i("snare"), id);
    EXPECT_FALSE(b.use_tool(0, {}));
    h.tool = "smoke";
    // Being frozen stops a tool, while KitRules shows that it does not stop a kit.
    h.unit->frozen = 0.5;
    EXPECT_FALSE(b.use_tool(0, {}));
  }
  Brawl g(1, -1, {}, opts("gems"));
  EXPECT_EQ(g.wind_reach(), 18.0);
}

TEST(BrawlGear, LootOddsFollowTheWeights) {
  for (const char* twist : {"", "tools"}) {
    SCOPED_TRACE(twist);
    Brawl b(77, -1, {}, opts("last", "", false, twist));
    const int draws = 100000;
    std::vector<int> got(8, 0);
    for (int i = 0; i < draws; ++i) {
      b.pickups.clear();
      b.events.clear();
      b._loot(Vec2{});
      const auto& p = *b.pickups.back();
      // Hearts and tools are counted under the odds ids kit and tool, and a relic under its spell,
      // so that every drop can be matched to its weight.
      const std::string id = p.kind == "heart" ? "kit" : p.kind == "tool" ? "tool" : p.spell;
      for (size_t k = 0; k < 8; ++k)
        if (Brawl::RELIC_ODDS[k].id == id) ++got[k];
    }
    // The tools twist triples the last weight, which adds twice that weight to the total: 148 -
    // 116 = 32, so the weight is 16 and its share goes from 16/116 to 48/148.
    const double total = std::string(twist).empty() ? 116.0 : 148.0;
    for (size_t k = 0; k < 8; ++k) {
      double w = Brawl::RELIC_ODDS[k].w * (k == 7 && total == 148.0 ? 3 : 1);
      // Over 100000 draws the standard error of a share is below 0.0016, so 0.01 leaves ample room
      // for chance.
      EXPECT_NEAR(double(got[k]) / draws, w / total, 0.01) << Brawl::RELIC_ODDS[k].id;
    }
  }
}
