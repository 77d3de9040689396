// What the developer probes share: the percentile rule of their reports, the
// trail probe's guard on its addresses, and the arena shot modes' safety net
// on a headless arena battle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/dev/probe.hpp"
#include "view/arena/arena_harness.hpp"

namespace qv {
namespace {

TEST(DevProbe, PercentileTakesTheIndexOfNTimesQ) {
  std::vector<double> v999(999), v1000(1000);
  for (size_t i = 0; i < v999.size(); ++i) v999[i] = double(i);
  for (size_t i = 0; i < v1000.size(); ++i) v1000[i] = double(i);
  const std::vector<double> one = {4.5}, none;
  struct Case {
    const std::vector<double>* v;
    double q, want;
  };
  const Case cases[] = {
      {&none, 0.5, -1.0},     {&one, 0.0, 4.5},       {&one, 0.999, 4.5},     {&v999, 0.5, 499.0},
      {&v999, 0.9, 899.0},    {&v999, 0.999, 998.0},  {&v1000, 0.5, 500.0},   {&v1000, 0.9, 900.0},
      {&v1000, 0.999, 999.0}, {&v1000, 1.0, 999.0},   {&v1000, -0.2, 0.0},
      {&v1000, std::numeric_limits<double>::quiet_NaN(), 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v->size() << " values at q " << c.q);
    EXPECT_DOUBLE_EQ(dev::percentile(*c.v, c.q), c.want);
  }
}

TEST(DevProbe, TrailGuardWantsBothTestServersOnThisMachine) {
  struct Case {
    const char *backend, *match;
    bool taken;
  };
  const Case cases[] = {
      {"http://127.0.0.1:7351", "ws://127.0.0.1:8071/ws", true},
      {"http://localhost:9000", "ws://[::1]:8075", true},
      {"http://127.0.0.1:7350", "ws://127.0.0.1:8071", false},   // the real account server's port
      {"http://127.0.0.1:7351", "ws://127.0.0.1:8070", false},   // the real match server's port
      {"http://10.0.0.5:7351", "ws://127.0.0.1:8071", false},    // another machine
      {"http://127.0.0.1:7351", "ws://game.example.com:8071", false},
      {"https://127.0.0.1:7351", "ws://127.0.0.1:8071", false},  // not plain HTTP
      {"http://127.0.0.1:7351", "http://127.0.0.1:8071", false}, // not a WebSocket address
      {"", "ws://127.0.0.1:8071", false},
      {"http://127.0.0.1:7351", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.backend) + " " + c.match);
    EXPECT_EQ(dev::trail_guard(c.backend, c.match).empty(), c.taken);
  }
}

TEST(DevProbe, KeepSafeMakesTheStruckHeroWholeAndLeavesTheRest) {
  ArenaHarness h;
  h.av->mode = "last";
  h.av->hero_id = "rami";
  h.start();
  ASSERT_TRUE(h.run_to_phase("play"));
  Brawl::Hero* me = h.av->my_hero();
  ASSERT_TRUE(me && me->unit);
  const double full = me->unit->max_hp;
  me->unit->hp = full * 0.25;
  dev::keep_safe(*h.av);
  EXPECT_DOUBLE_EQ(me->unit->hp, full);

  me->unit->hp = full * 0.25;
  me->down = true;  // a down hero bleeds as the rules say
  dev::keep_safe(*h.av);
  EXPECT_DOUBLE_EQ(me->unit->hp, full * 0.25);
  me->down = false;

  h.av->brawl->over = true;  // an ended battle is left as it ended
  dev::keep_safe(*h.av);
  EXPECT_DOUBLE_EQ(me->unit->hp, full * 0.25);
}

}  // namespace
}  // namespace qv
