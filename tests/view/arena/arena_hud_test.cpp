// The arena heads-up layer's fingers over a real screen: the floating stick,
// the aim stick's release, the landing map's taps and drags and "Land!".
#include "view/arena/arena_hud.hpp"

#include <gtest/gtest.h>

#include "view/arena/arena_harness.hpp"

namespace qv {
namespace {

struct Layer {
  ArenaHarness h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  explicit Layer(const char* mode) {
    h.av->ahud = hud;
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.start();
  }
};

TEST(ArenaHudInput, TheFloatingStickFollowsTheFinger) {
  Layer l("gems");
  ASSERT_TRUE(l.h.run_to_phase("play"));
  ArenaHud& hud = *l.hud;
  struct Case {
    Vec2 to;
    Vec2 want;
  };
  const Case cases[] = {{{200, 550}, {0.0f, 0.0f}},  // inside the 0.18 dead share
                        {{238, 550}, {0.5f, 0.0f}},  // half-way: a half wish
                        {{190, 454}, {0.0f, -1.0f}},  // the full radius
                        {{190, 300}, {0.0f, -1.0f}}};  // beyond: the centre is dragged along
  hud._down(7, {190, 550});
  for (const Case& k : cases) {
    hud._move(7, k.to);
    EXPECT_NEAR(hud.move_dir().x, k.want.x, 1e-4) << k.to.x << "," << k.to.y;
    EXPECT_NEAR(hud.move_dir().y, k.want.y, 1e-4) << k.to.x << "," << k.to.y;
  }
  EXPECT_NEAR(hud._joy_origin.y, 300 + ArenaHud::JOY_R, 1e-3);
  hud._up(7);
  EXPECT_EQ(hud.move_dir().length(), 0.0);
}

TEST(ArenaHudInput, AnAimOutAndBackIsCalledOff) {
  Layer l("gems");
  ASSERT_TRUE(l.h.run_to_phase("play"));
  ArenaHud& hud = *l.hud;
  hud._down(3, {1000, 400});
  EXPECT_EQ(hud.aiming(), "attack");
  hud._move(3, {1100, 400});
  EXPECT_GT(hud.aim_vec().length(), 0.28);
  hud._move(3, {1005, 400});
  l.h.fb->clear();
  hud._up(3);
  EXPECT_EQ(hud.aiming(), "");
  ASSERT_NE(l.h.fb->last("tick"), nullptr);
  EXPECT_EQ(l.h.fb->last("tick")->db, -8.0f);
  EXPECT_EQ(l.h.fb->count("whoosh"), 0) << "nothing is fired";
}

TEST(ArenaHudInput, TheLandingMapPicksAndLandGoes) {
  Layer l("last");
  ASSERT_TRUE(l.h.run_to_phase("land"));
  ArenaHud& hud = *l.hud;
  const Rect r = hud._land_map_rect();
  // A legal point near the centre of the map, found by its plane point.
  Vec2 at{};
  bool found = false;
  for (float fx = 0.4f; fx < 0.6f && !found; fx += 0.01f) {
    at = {r.x + r.w * fx, r.y + r.h * 0.5f};
    found = l.h.av->brawl->can_land(hud._land_point(at));
  }
  ASSERT_TRUE(found);
  hud._down(1, at);
  EXPECT_EQ(hud._land_touch, 1);
  const Vec2 p = hud._land_point(at);
  EXPECT_EQ(l.h.av->land_at, p);
  hud._move(1, {r.x - 40, r.y - 40});  // off the ground's edge: refused, the map shakes
  EXPECT_EQ(l.h.av->land_at, p);
  EXPECT_EQ(hud._refused.at("land"), 0.0);
  hud._up(1);
  EXPECT_EQ(hud._land_touch, -1);
  hud._down(2, hud._land_go_rect().center());
  hud._up(2);
  EXPECT_TRUE(l.h.av->_land_ready);
  l.h.run(1);
  EXPECT_EQ(l.h.av->phase, "play");
}

}  // namespace
}  // namespace qv
