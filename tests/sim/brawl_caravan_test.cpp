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

int step_of(double t) { return int(std::ceil(t * 30.0 - 1e-6)); }

// Squares 0..upto each lie inside the one before, starting from its centre.
bool nests(const Brawl& b, size_t upto = 99) {
  for (size_t i = 1; i < b.zones.size() && i <= upto; ++i) {
    const auto& z = b.zones[i];
    const auto& p = b.zones[i - 1];
    const double d = std::max(std::abs(double(z.c.x) - p.c.x), std::abs(double(z.c.y) - p.c.y));
    if (d > p.half - z.half + 1e-3) return false;
    if (z.c0.x != p.c.x || z.c0.y != p.c.y) return false;
  }
  return true;
}

}  // namespace

TEST(BrawlCaravan, JourneyOnTwentySeeds) {
  for (const char* twist : {"", "swift_storm"}) {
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
