/*
 * Drives the caravan through whole journeys and through single calls of its inner steps. The
 * journey test reads the event stream step by step, notes when each stage happens and checks the
 * times, the storm squares and the loads against each other. The other tests set the camels, the
 * clock and the storm by hand and then call one underscore method, so that only the rule in
 * question can decide the result. Knights are parked first, and events are cleared before a count
 * that must cover one action only.
 */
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

// The first step, counted from 1, at which t seconds have passed: 64.8 s gives 1944. Without the
// 1e-6, a product that rounds to a hair above 1944 would be lifted to 1945.
int step_of(double t) { return int(std::ceil(t * 30.0 - 1e-6)); }

// Squares 0..upto each lie inside the one before, starting from its centre.
bool nests(const Brawl& b, size_t upto = 99) {
  // Starting at 1 compares each square with the one before it, so an empty or single-square list
  // passes.
  for (size_t i = 1; i < b.zones.size() && i <= upto; ++i) {
    const auto& z = b.zones[i];
    const auto& p = b.zones[i - 1];
    // For squares along the axes the larger of the two offsets decides. A half of 6 fits in a half
    // of 10 as long as the centre moves by at most 4.
    const double d = std::max(std::abs(double(z.c.x) - p.c.x), std::abs(double(z.c.y) - p.c.y));
    if (d > p.half - z.half + 1e-3) return false;
    // The start centre must equal the previous centre exactly; no slack is given here.
    if (z.c0.x != p.c.x || z.c0.y != p.c.y) return false;
  }
  return true;
}

}  // namespace

TEST(BrawlCaravan, JourneyOnTwentySeeds) {
  for (const char* twist : {"", "swift_storm"}) {
    // The twist brings the aiming and the last stage forward by the same factor, 36 / 50 = 64.8 /
    // 90 = 0.72, while the start stays at 13 s.
    const bool swift = std::string(twist) == "swift_storm";
    for (int seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(std::string(twist) + " seed " + std::to_string(seed));
      Brawl b(seed, -1, {}, opts("last", "arena_caravan", false, twist));
      ASSERT_EQ(b.camels.size(), 4u);
      park(b);  // nobody breaks a load; the storm closes on an empty arena
      EXPECT_TRUE(nests(b));
      int go = -1, last = -1, end = -1, crate = -1, gone = -1, aimed = -1;
      int loads_at_end = -1, dies_before_gone = 0, dies = 0;
      for (int s = 1; s <= 200 * 30 && gone < 0; ++s) {
        const bool was_aimed = b._van_aimed > 0;
        b.step(TICK);
        // Catches the one step in which _van_aimed turns positive. Only squares 0 and 1 are
        // compared at that moment; the whole chain is checked before the journey and again after
        // it.
        if (!was_aimed && b._van_aimed > 0) {
          aimed = s;
          EXPECT_TRUE(nests(b, 1));
        }
        for (auto& e : b.events) {
          if (e.is("caravan_go") && go < 0) go = s;
          if (e.is("caravan_last")) last = s;
          if (e.is("caravan_end")) {
            end = s;
            loads_at_end = b.van_loads();
          }
          if (e.is("drop_land") && e.has("caravan")) crate = s;
          if (e.is("die") && e.str("def") == "load") ++dies;
          if (e.is("caravan_gone")) {
            gone = s;
            dies_before_gone = dies;
            // The loads listed in the event must match the load deaths counted so far, so the die
            // events have to come before caravan_gone in the stream.
            EXPECT_EQ(int(e.find("loads") ? std::get<qv::Json>(*e.find("loads")).size() : 0), dies);
          }
        }
        b.events.clear();
      }
      EXPECT_EQ(go, step_of(13.0));
      EXPECT_EQ(aimed, step_of(swift ? 36.0 : 50.0));
      EXPECT_EQ(last, step_of(swift ? 64.8 : 90.0));
      EXPECT_TRUE(nests(b));
      ASSERT_GT(end, 0);
      EXPECT_LE(end - last, 40 * 30 + 1);
      EXPECT_EQ(loads_at_end, 4);
      // The crate lands exactly 60 steps, two seconds, after the end is announced.
      EXPECT_EQ(crate, end + 60);
      ASSERT_GT(gone, crate);
      EXPECT_EQ(dies_before_gone, 4);
      EXPECT_TRUE(b.van_gone);
      EXPECT_EQ(b.van_loads(), 0);
    }
  }
}

TEST(BrawlCaravan, PushRefillAndQueries) {
  Brawl b(3, -1, {}, opts("last", "arena_caravan"));
  park(b);
  const Brawl::Camel& c = b.camels[1];
  const Vec2 f = Vec2(std::sin(c.face), std::cos(c.face)) * 0.55;
  // A knight on a circle's centre goes sideways across the camel's facing.
  Brawl::Hero& k = bring(b, 0, c.pos + f);
  k.falling = 0.0;
  b._van_push();
  EXPECT_GE(k.unit->pos.distance_to(c.pos + f), 1.17);
  // A broken load is the only one refilled; with all four standing the event
  // comes with an empty list.
  Brawl::Hero& load = *b.heroes[size_t(b.camels[2].load)];
  b._fall(load);
  EXPECT_EQ(b.van_loads(), 3);
  b.events.clear();
  b._van_fill();
  EXPECT_EQ(b.van_loads(), 4);
  b._van_fill();
  ASSERT_EQ(count(b, "caravan_fill"), 2);
  EXPECT_EQ(std::get<qv::Json>(*b.events.back().find("heroes")).size(), 0u);
  EXPECT_NE(b.van_head(), b.van_tail());
  Brawl plain(3, -1, {}, opts("last"));
  EXPECT_TRUE(std::isinf(plain.van_pos().x));
  EXPECT_EQ(plain.van_head(), nullptr);
}

TEST(BrawlCaravan, AStopRestedAtIsPassedForThirtySeconds) {
  struct Case {
    const char* name;
    bool same;     // the stop of the last rest, else the next one
    double since;  // seconds since the last rest began
    bool stops;
  };
  const Case cases[] = {
      {"same stop after 20 s", true, 20.0, false},
      {"same stop just inside 30 s", true, 29.9, false},
      {"same stop after 30 s", true, 30.1, true},
      {"another stop at once", false, 5.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Brawl b(3, -1, {}, opts("last", "arena_caravan"));
    park(b);
    ASSERT_GE(b.map.stops.size(), 2u);
    ASSERT_GE(b.van_stop, 0);
    const int k = c.same ? b.van_stop : (b.van_stop + 1) % int(b.map.stops.size());
    // Walking, the head 0.3 m short of stop k; the storm far away.
    b.van_rest = 0.0;
    b.van_rested = 1.0;
    // The last rest began at 1.0, so time minus van_rested equals the case's seconds; 29.9 and
    // 30.1 stand on either side of the limit.
    b.time = 1.0 + c.since;
    b.storm_c = b.van_pos();
    b.storm_half = 1e4;
    // The squares are widened along with the storm, so no storm turn can mix with the stop rule;
    // the zero count of caravan_turn confirms it.
    for (auto& z : b.zones) {
      z.c = b.storm_c;
      z.half = 1e4;
    }
    // One shift for all camels keeps their spacing. With the stop at 40, the head at 25 and
    // direction 1 it is 14.7, which puts the head at 39.7; walking back, the head would end at
    // 40.3.
    const double delta = b.map.stops[size_t(k)] - b.van_dir * 0.3 - b.van_head()->at;
    for (auto& camel : b.camels) camel.at += delta;
    b.events.clear();
    b._caravan_walk(TICK);
    EXPECT_EQ(count(b, "caravan_turn"), 0);
    ASSERT_EQ(count(b, "caravan_stop"), c.stops ? 1 : 0);
    if (c.stops) {
      EXPECT_EQ(first(b, "caravan_stop")->num_i("stop"), k);
      EXPECT_EQ(b.van_stop, k);
      EXPECT_EQ(b.van_rested, b.time);
    } else {
      EXPECT_EQ(b.van_rested, 1.0);
    }
  }
}

TEST(BrawlCaravan, WayOutOfTheStormKeepsItsDirectionOnATie) {
  struct Case {
    const char* name;
    double dir;    // the caravan's direction
    double ahead;  // refuge square's centre along the road from the head (+) or tail (-); 0: everywhere
    int way;
  };
  const Case cases[] = {
      {"tie, walking forward", 1.0, 0.0, 1},
      {"tie, walking back", -1.0, 0.0, -1},
      {"refuge ahead", 1.0, 20.0, 1},
      {"refuge behind", 1.0, -20.0, -1},
      {"refuge behind, walking back", -1.0, -20.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Brawl b(3, -1, {}, opts("last", "arena_caravan"));
    park(b);
    b.van_dir = c.dir;
    b.storm_c = b.van_pos();
    b.storm_half = 1e4;
    Vec2 centre = b.van_pos();
    double half = 1e4;
    if (c.ahead != 0.0) {
      const double from = c.ahead > 0.0 ? b.van_head()->at : b.van_tail()->at;
      // Ahead is measured from the head along the walking direction, behind from the tail against
      // it. Walking back with the refuge behind, the offset is +20 along the road, so the expected
      // way is 1: the answer is a road direction, not one relative to the walk.
      centre = b.map.road_at(from + std::abs(c.ahead) * (c.ahead > 0.0 ? c.dir : -c.dir));
      half = 6.0;
    }
    // All squares get the same refuge, so the answer does not depend on which of them is
    // consulted.
    for (auto& z : b.zones) {
      z.c = centre;
      z.half = half;
    }
    EXPECT_EQ(b._van_way(), c.way);
  }
}
