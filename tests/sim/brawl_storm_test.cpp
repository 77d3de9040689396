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

constexpr double TICK = 1.0 / 30.0;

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
    for (auto& e : b.events) out.push_back({std::string(e.kind()), s, e});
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
      if (s.kind == "hit" && s.e.str("src").empty())
        EXPECT_EQ((s.step - 1) % 16, 0) << "step " << s.step;
  }
}
