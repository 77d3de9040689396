#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"
#include "tests/sim/brawl_fixture.hpp"

using namespace brawl_fx;
using qv::Brawl;
using qv::Vec2;

namespace {

// The step on which a rule due at t fires: the first at or after it.
int step_of(double t) { return int(std::ceil(t * 30.0 - 1e-6)); }

struct Seen {
  std::string kind;
  int step;
  qv::BattleEvent e;
};

// Runs a last battle for `secs` while knights 0 and 1 stand whole at the
// storm centre, so it never ends; every event with the step it came in.
std::vector<Seen> timeline(Brawl& b, double secs) {
  std::vector<Seen> out;
  const int n = int(std::lround(secs * 30.0));
  for (int s = 1; s <= n; ++s) {
    for (int k = 0; k < 2; ++k) {
      Brawl::Hero& h = *b.knights[size_t(k)];
      h.unit->pos = b.storm_c;
      h.unit->hp = h.unit->max_hp;
      h.storm_t = 0.0;
    }
    b.step(TICK);
    for (auto& e : b.events)
      // The caravan's own royal crate is not a sky drop.
      out.push_back({std::string(e.is("drop_land") && e.has("caravan") ? "van_crate" : e.kind()), s, e});
    b.events.clear();
  }
  return out;
}

std::vector<int> steps_of(const std::vector<Seen>& seen, std::string_view kind) {
  std::vector<int> out;
  for (const auto& s : seen)
    if (s.kind == kind) out.push_back(s.step);
  return out;
}

struct Plan {
  const char* name;
  const char* map;
  const char* twist;
  std::vector<double> warn, close, drops, lands;
  double mood_warn, mood;
  double dusk, night;
};

}  // namespace

TEST(BrawlStorm, TimelinesOfEveryPlan) {
  const std::vector<Plan> plans = {
      {"default", "oasis+big", "", {18, 60, 96, 126, 150}, {28, 70, 106, 136, 159},
       {40, 88, 128}, {48, 96, 136}, 53, 58, 70, 90},
      {"wadi", "wadi", "", {20, 66, 102, 132, 156}, {30, 76, 112, 142, 165}, {40, 88, 128},
       {48, 96, 136}, 53, 58, 76, 96},
      {"swift storm", "oasis+big", "swift_storm", {10.16, 40.4, 66.32, 88.56, 108},
       {20.16, 50.4, 76.32, 97.92, 114.48}, {26.56, 61.12, 89.92}, {34.56, 69.12, 97.92}, 36.76,
       41.76, 50.4, 64.8},
      {"bounty", "oasis+big", "bounty", {18, 60, 96, 126, 150}, {28, 70, 106, 136, 159},
       {18, 38, 58, 80, 100, 120}, {26, 46, 66, 88, 108, 128}, 53, 58, 70, 90},
      {"caravan", "arena_caravan", "", {18, 60, 96, 126, 150}, {28, 70, 106, 136, 159},
       {40, 128}, {48, 136}, 53, 58, 70, 90},
  };
  for (const Plan& p : plans) {
    SCOPED_TRACE(p.name);
    Brawl::Options o = opts("last", p.map, false, p.twist);
    o.mood = "haboob";
    Brawl b(7, -1, {}, o);
    const auto seen = timeline(b, 200.0);
    std::vector<int> warn, close, drops, lands;
    for (double t : p.warn) warn.push_back(step_of(t));
    for (double t : p.close) close.push_back(step_of(t));
    for (double t : p.drops) drops.push_back(step_of(t));
    for (double t : p.lands) lands.push_back(step_of(t));
    EXPECT_EQ(steps_of(seen, "storm_warn"), warn);
    EXPECT_EQ(steps_of(seen, "storm_close"), close);
    EXPECT_EQ(steps_of(seen, "drop_warn"), drops);
    EXPECT_EQ(steps_of(seen, "drop_land"), lands);
    EXPECT_EQ(steps_of(seen, "mood_warn"), std::vector<int>{step_of(p.mood_warn)});
    EXPECT_EQ(steps_of(seen, "mood"), std::vector<int>{step_of(p.mood)});
    EXPECT_EQ(steps_of(seen, "mood_end"), std::vector<int>{step_of(p.mood + 22.0)});
    // Dusk at the first dark step (the one after zone 1 starts), night once
    // it is full.
    const auto dusk = steps_of(seen, "dusk"), night = steps_of(seen, "night");
    ASSERT_EQ(dusk.size(), 1u);
    ASSERT_EQ(night.size(), 1u);
    EXPECT_EQ(dusk[0], step_of(p.dusk) + 1);
    EXPECT_EQ(night[0], step_of(p.night));
    // A warning's lead is the wait left, 10 s or less.
    for (const auto& s : seen)
      if (s.kind == "storm_warn") {
        const double in = s.e.num("in");
        EXPECT_GT(in, 0.0);
        EXPECT_LE(in, Brawl::STORM_WARN + 1e-6);
      }
    // Bites fall on step 1 and every 16th after: the hit events of knights
    // left out in the storm come only on those steps.
    for (const auto& s : seen)
      if (s.kind == "hit" && s.e.str("src").empty()) {
        EXPECT_EQ((s.step - 1) % 16, 0) << "step " << s.step;
      }
  }
}

TEST(BrawlStorm, SightUnderNightHaboobAndDusk) {
  // The night twist: 13 m from the first step, no dusk or night told.
  {
    Brawl b(41, -1, {}, opts("last", "", false, "night"));
    const auto seen = timeline(b, 100.0);
    EXPECT_EQ(b.sight, Brawl::NIGHT_SIGHT);
    EXPECT_TRUE(steps_of(seen, "dusk").empty());
    EXPECT_TRUE(steps_of(seen, "night").empty());
  }
  // A haboob at 20 s (before dusk): 34 m at once, 8.5 m after 2 s, back over
  // its last 2 s; overlapping dusk the smaller radius wins.
  Brawl::Options o = opts("last");
  o.mood = "haboob";
  o.mood_at = 20.0;
  Brawl b(42, -1, {}, o);
  timeline(b, 20.0);
  EXPECT_TRUE(b.mood_on);
  EXPECT_EQ(b.sight, Brawl::DUSK_SIGHT);
  timeline(b, 1.0);
  EXPECT_NEAR(b.sight, qv::m::lerp(34.0, 8.5, 0.5), 1e-6);
  timeline(b, 1.0);
  EXPECT_NEAR(b.sight, 8.5, 1e-6);
  timeline(b, 19.0);
  EXPECT_NEAR(b.sight, qv::m::lerp(34.0, 8.5, 0.5), 1e-6);
  b.dark_ask = 0.0;
  timeline(b, 2.0);
  EXPECT_TRUE(std::isinf(b.sight));
  b.dark_ask = 0.5;
  timeline(b, TICK);
  EXPECT_NEAR(b.sight, 23.5, 1e-9);
}

TEST(BrawlStorm, StarsMarkStrikeAndDropLoot) {
  Brawl::Options o = opts("last");
  o.mood = "stars";
  o.mood_at = 10.0;
  Brawl b(43, -1, {}, o);
  const auto seen = timeline(b, 30.0);
  const auto marks = steps_of(seen, "star_warn"), strikes = steps_of(seen, "star");
  // First mark 0.4 s after the start, the rest 0.4-1.12 s apart, none after the end.
  ASSERT_FALSE(marks.empty());
  EXPECT_LE(int(marks.size()), Brawl::STARS);
  EXPECT_GE(int(marks.size()), 14);
  EXPECT_EQ(marks[0], step_of(10.0) + 12);
  for (size_t i = 1; i < marks.size(); ++i) {
    EXPECT_GE(marks[i] - marks[i - 1], 12);
    EXPECT_LE(marks[i] - marks[i - 1], 34);
  }
  const int end = steps_of(seen, "mood_end").at(0);
  EXPECT_EQ(end, step_of(26.0));
  EXPECT_LT(marks.back(), end);
  // Every mark strikes 1.8 s on, counted from the step that made it (so 53
  // steps later), also after the end.
  ASSERT_EQ(strikes.size(), marks.size());
  for (size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(strikes[i] - marks[i], 53);
  }

  // A strike on an empty spot still drops one loot item marked 5; a knight
  // 1 m off is hit for 1150 × (1 − 0.4 / 2.3) and pushed away.
  Brawl c(44, -1, {}, opts("last"));
  park(c);
  Brawl::Hero& k = bring(c, 0, c.map.clear(Vec2(0.0, 0.0), 3.0));
  const Vec2 at = k.unit->pos + Vec2(-1.0, 0.0);
  c.stars.push_back(Brawl::Star{at, Brawl::STAR_R, TICK / 2});
  const size_t loot = c.pickups.size();
  const double hp = k.unit->hp;
  c._sky(TICK);
  EXPECT_EQ(c.pickups.size(), loot + 1);
  EXPECT_NEAR(hp - k.unit->hp, 1150.0 * (1.0 - 0.4 / 2.3) * k.kit.armor_or(), 1e-3);
  EXPECT_NEAR(k.push.x, 6.0, 1e-4);
  c.stars.push_back(Brawl::Star{Vec2(-50.0, -50.0), Brawl::STAR_R, TICK / 2});
  c._sky(TICK);
  EXPECT_EQ(c.pickups.size(), loot + 2);
}

TEST(BrawlStorm, LandingChoicesAndLegalPoints) {
  Brawl b(45, -1, {}, opts("last"));
  ASSERT_FALSE(b.winds.empty());
  // Refused: a wind vent's ring, the bound's margin; `land` still sets down.
  EXPECT_FALSE(b.can_land(b.winds[0] + Vec2(2.2, 0.0)));
  EXPECT_FALSE(b.can_land(Vec2(b.map.bound - 2.4, 0.0)));
  std::vector<Vec2> taken;
  for (int i = 0; i < 16; ++i) {
    const Vec2 p = b.landing_spot(taken);
    EXPECT_TRUE(b.can_land(p));
    taken.push_back(p);
  }
  // Spread out: few pairs nearer than 7 m.
  int close = 0;
  for (size_t i = 0; i < taken.size(); ++i)
    for (size_t j = i + 1; j < taken.size(); ++j) close += taken[i].distance_to(taken[j]) < 7.0;
  EXPECT_LE(close, 2);
  const Vec2 near = b.landing_near(taken[0]);
  EXPECT_TRUE(b.can_land(near));
  EXPECT_GE(near.distance_to(taken[0]), 2.6 - 1e-4);
  EXPECT_LE(near.distance_to(taken[0]), 4.6 + 1e-4);
  b.land(0, b.winds[0], 0.4);
  EXPECT_NEAR(b.knights[0]->falling, Brawl::LAND_FALL + 0.4, 1e-12);
  // The draws of a try: with no crate standing the first real is still drawn,
  // and an illegal point ends the try.
  Brawl c(46, -1, {}, opts("last"));
  for (auto& h : c.heroes)
    if (h->npc == "crate") h->alive = false;
  for (auto& w : c.winds) w = Vec2(1000.0, 1000.0);
  qv::Rng r = c.rng;
  c.landing_spot({});
  int draws = 0;
  for (int t = 0; t < Brawl::LANDING_TRIES; ++t) {
    r.randf();
    const double reach = c.map.bound - 4.0;
    const double x = r.randf_range(-reach, reach), y = r.randf_range(-reach, reach);
    draws += 3;
    if (c.can_land(Vec2(x, y))) {
      r.randf();
      ++draws;
    }
  }
  EXPECT_EQ(r.state(), c.rng.state()) << draws << " draws";
}
