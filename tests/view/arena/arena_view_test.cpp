// The arena screen run headless: the offline start, the frame loop and its
// waits, the landing, the player's actions, the online start and the search.
#include "view/arena/arena_harness.hpp"

#include <gtest/gtest.h>

#include "game/arena_rank.hpp"
#include "sim/brawl_bot.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {
namespace {

TEST(ArenaLoop, OfflineLastPlaysThroughIntroLandingAndPlay) {
  ArenaHarness h;
  h.av->mode = "last";
  h.av->hero_id = "rami";
  h.av->demo = true;
  h.start();
  EXPECT_EQ(h.av->phase, "intro");
  ASSERT_TRUE(h.run_to_phase("land"));
  ASSERT_TRUE(h.run_to_phase("play"));
  const auto t0 = std::chrono::steady_clock::now();
  h.run(600);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("600 frames: %.1f ms\n", ms);
  EXPECT_GT(h.av->brawl->time, 5.0);
}

}  // namespace
}  // namespace qv
