#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sim/brawl.hpp"
#include "tests/sim/brawl_fixture.hpp"

using namespace brawl_fx;
using qv::Brawl;
using qv::MapData;
using qv::Vec2;

namespace {

int step_of(double t) { return int(std::ceil(t * 30.0 - 1e-6)); }

struct Seen {
  std::string kind;
  int step;
  int64_t by;
};

// Steps a wadi battle with every knight out of the way (in the air) but for
// `keep`, recording the flood's events.
std::vector<Seen> run(Brawl& b, int from, int to, const std::function<void(int)>& each = {}) {
  std::vector<Seen> out;
  for (int s = from; s <= to; ++s) {
    if (each) each(s);
    b.step(TICK);
    for (auto& e : b.events)
      if (e.kind().starts_with("flood") || e.is("gem") || e.is("swept"))
        out.push_back({std::string(e.kind()), s, e.num_i("by", -9)});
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

}  // namespace

TEST(BrawlFlood, PlannedFloodsWithNobodyWinching) {
  struct Case {
    const char* twist;
    std::vector<double> plan, horns, opens;
  };
  // Under the swift storm the storm's steps, and so the floods tied to them, come
  // 0.72 times as late. Its third release (94.64 s) would follow the second
  // (68.72 s) before that one has passed the bed and the dam rested 10 s, so
  // the second's horn drops it from the plan.
  const Case cases[] = {{"", {44, 90, 126}, {36, 82, 118}, {44, 90, 126}},
                        {"swift_storm", {35.6, 68.72, 94.64}, {27.6, 60.72}, {35.6, 68.72}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twist);
    Brawl b(61, -1, {}, opts("last", "wadi", false, c.twist));
    ASSERT_TRUE(b.flood);
    ASSERT_EQ(b.flood_plan.size(), c.plan.size());
    for (size_t i = 0; i < c.plan.size(); ++i) EXPECT_NEAR(b.flood_plan[i], c.plan[i], 1e-9);
    park(b);
    // Two knights kept whole on a bridge-free spot off the bed, so it never ends.
    int emptied = -1;  // the step after which the plan held nothing
    const auto seen = run(b, 1, 160 * 30, [&](int s) {
      if (emptied < 0 && b.flood_plan.empty()) emptied = s - 1;
      for (int k = 0; k < 2; ++k) {
        Brawl::Hero& h = *b.knights[size_t(k)];
        h.falling = 0.0;
        h.unit->pos = b.storm_c + Vec2(0.0, 0.0);
        h.unit->hp = h.unit->max_hp;
      }
    });
    std::vector<int> horns, opens;
    for (size_t i = 0; i < c.opens.size(); ++i) {
      horns.push_back(step_of(c.horns[i]));
      opens.push_back(step_of(c.opens[i]));
    }
    EXPECT_EQ(steps_of(seen, "flood_warn"), horns);
    EXPECT_EQ(steps_of(seen, "flood_open"), opens);
    // The last horn heard empties the plan: under the swift storm the second
    // horn's rest filter takes the third entry with it, since 94.64 s comes
    // before 68.72 s + the bed's span + the dam's 10 s rest.
    EXPECT_EQ(emptied, horns.back());
    if (c.plan.size() > c.opens.size()) {
      EXPECT_LE(c.plan.back(), c.opens.back() + b.map.flood_span() + Brawl::FLOOD_REST);
    }
    const auto left = steps_of(seen, "flood_left");
    ASSERT_EQ(left.size(), c.opens.size());
    const double span = b.map.flood_span();
    EXPECT_NEAR(span, 22.0, 0.1);
    for (size_t i = 0; i < left.size(); ++i) {
      EXPECT_EQ(left[i], step_of(c.opens[i] + span));
      // Eight loot drops, then "flood_left".
      int gems = 0;
      for (const auto& s : seen) gems += s.kind == "gem" && s.step == left[i];
      EXPECT_EQ(gems, 8);
    }
    for (const auto& s : seen)
      if (s.kind == "flood_warn" || s.kind == "flood_open") {
        EXPECT_EQ(s.by, -1);
      }
    EXPECT_TRUE(b.flood_plan.empty());
    EXPECT_TRUE(std::isinf(b.flood_in()));
  }
}

TEST(BrawlFlood, AWinchDropsThePlanAndCarriesTheWinder) {
  Brawl b(62, -1, {}, opts("last", "wadi"));
  park(b);
  Brawl::Hero& w = *b.knights[3];
  std::vector<Seen> seen = run(b, 1, step_of(20.0) - 1);
  EXPECT_FALSE(b.dam_ready());
  EXPECT_EQ(b.sluices[0].progress, 0.0);
  seen = run(b, step_of(20.0), step_of(40.0), [&](int) {
    w.falling = 0.0;
    w.unit->pos = b.sluices[1].pos + Vec2(0.0, 1.0);
    w.unit->hp = w.unit->max_hp;
  });
  ASSERT_EQ(steps_of(seen, "flood_warn").size(), 1u);
  EXPECT_EQ(w.winched, 1);
  const int warned = steps_of(seen, "flood_warn")[0];
  EXPECT_EQ(warned, step_of(20.0) + 89);  // 3 s of winding
  EXPECT_EQ(steps_of(seen, "flood_open"), std::vector<int>{warned + 240});
  for (const auto& s : seen)
    if (s.kind == "flood_warn" || s.kind == "flood_open") {
      EXPECT_EQ(s.by, 3);
    }
  EXPECT_EQ(b.flood_by, 3);
  // The 44 s plan is dropped; the 90 s one stays.
  ASSERT_FALSE(b.flood_plan.empty());
  EXPECT_NEAR(b.flood_plan.front(), 90.0, 1e-9);
  // The other sluice was reset while the dam was not ready.
  EXPECT_EQ(b.sluices[0].progress, 0.0);
}

TEST(BrawlFlood, WaterBitesDownToAFloorAndBridgesStayDry) {
  Brawl::Options o = opts("last", "wadi");
  o.flood_at = 5.0;
  Brawl b(63, -1, {}, o);
  park(b);
  // A bed point just below the dam: wet from 5 s on.
  const Vec2 bed = b.map.flow_point(8.0, 1.0);
  ASSERT_GE(b.map.flow_at(bed).z, 0.0);
  struct Case {
    double share;   // hp before, of max
    double bitten;  // hp lost on the first bite, of max
  };
  const Case cases[] = {{1.0, 0.035}, {0.13, 0.01}, {0.12, 0.0}};
  Brawl::Hero& k = *b.knights[0];
  k.falling = 0.0;
  int c = 0;
  double before = 0.0;
  bool dry_on_bridge = true;
  for (int s = 1; s <= 8 * 30; ++s) {
    if (s == step_of(5.0)) {
      k.unit->pos = bed;
      k.unit->hp = k.unit->max_hp * cases[0].share;
      before = k.unit->hp;
    }
    b.step(TICK);
    if (!b.map.bridges.empty() && s > step_of(5.0)) {
      const Vec2 mid = (b.map.bridges[0].a + b.map.bridges[0].b) * 0.5;
      dry_on_bridge = dry_on_bridge && b.map.flow_at(mid).z < 0.0;
    }
    for (auto& e : b.events)
      if (e.is("hit") && e.num_i("hero") == 0 && c < 3) {
        EXPECT_NEAR((before - k.unit->hp) / k.unit->max_hp, cases[c].bitten * k.kit.armor_or(), 1e-6)
            << c;
        ++c;
        if (c < 3) {
          k.unit->hp = k.unit->max_hp * cases[c].share;
          before = k.unit->hp;
        }
      }
    b.events.clear();
    k.unit->pos = bed;
  }
  EXPECT_EQ(c, 2);  // the third, at 12 %, is never bitten
  EXPECT_TRUE(k.soaked);
  EXPECT_EQ(k.swept, 1);
  EXPECT_TRUE(dry_on_bridge);
}

TEST(BrawlFlood, SluiceTurnsHandedOnAndWoundTogether) {
  // Who winds which sluice over which steps, counted from the dam being full at 20 s.
  struct Stint {
    int knight, sluice, from, to;
  };
  struct Case {
    const char* name;
    std::vector<Stint> stints;
    int warned;  // the step of the release's horn, from 20 s
    int by;
    int unwound;  // the knight credited with nothing
  };
  const Case cases[] = {
      // Half wound, 15 steps left to run back, then finished by another.
      {"handed on", {{3, 0, 0, 44}, {5, 0, 60, 999}}, 119, 5, 3},
      // Both reach the top in one step: the first sluice releases, the second is reset.
      {"wound together", {{3, 1, 0, 999}, {5, 0, 0, 999}}, 89, 5, 3},
      // Two at one sluice wind it no faster; the first knight is credited.
      {"two at one sluice", {{5, 0, 0, 999}, {3, 0, 0, 999}}, 89, 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Brawl b(62, -1, {}, opts("last", "wadi"));
    park(b);
    const int s0 = step_of(20.0);
    run(b, 1, s0 - 1);
    const auto seen = run(b, s0, s0 + c.warned, [&](int s) {
      for (int k : {3, 5}) b.knights[size_t(k)]->falling = 1e9;
      for (const Stint& t : c.stints) {
        if (s - s0 < t.from || s - s0 > t.to) continue;
        Brawl::Hero& w = *b.knights[size_t(t.knight)];
        w.falling = 0.0;
        w.unit->pos = b.sluices[size_t(t.sluice)].pos + Vec2(0.0, 1.0);
        w.unit->hp = w.unit->max_hp;
      }
    });
    ASSERT_EQ(steps_of(seen, "flood_warn"), std::vector<int>{s0 + c.warned});
    for (const auto& s : seen)
      if (s.kind == "flood_warn") {
        EXPECT_EQ(s.by, c.by);
      }
    EXPECT_EQ(b.flood_by, c.by);
    EXPECT_EQ(b.knights[size_t(c.by)]->winched, 1);
    EXPECT_EQ(b.knights[size_t(c.unwound)]->winched, 0);
    EXPECT_EQ(b.sluices[0].progress, 0.0);
    EXPECT_EQ(b.sluices[1].progress, 0.0);
  }
}
