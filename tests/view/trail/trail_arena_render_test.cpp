// Pictures of the trail ground's dressing alone, drawn under Mesa into
// build/trail/ (the chapter scenes through the controller are in
// trail_render_test.cpp): burning pools with the fire ring under the dark
// veil and after it lifts, and the trail's models side by side. The checks
// are that each picture is drawn and that the veil darkens the edges while
// the light around the squad stays open; the pictures are for eyes.
#include <gtest/gtest.h>

#include "sim/trail_ground.hpp"
#include "sim/trail_run.hpp"
#include "tests/view/battle/match_render_fixture.hpp"
#include "view/art/art.hpp"
#include "view/battle/match_plain_hud.hpp"
#include "view/trail/trail_arena.hpp"

namespace qv {
namespace {

class TrailArenaRender : public render_test::RenderTest {};

// A battle whose ground is a trail stage of `chapter`, dressed by the arena,
// its gust overlay drawn over the layer.
struct Stage : render_test::Shot<MatchPlainHud> {
  std::unique_ptr<TrailRun> run;
  std::unique_ptr<TrailArena> arena;

  Stage(int chapter, int stage, const std::string& kind) : Shot(1280, 720, {1280, 720}) {
    h.mv->map_name = "oasis";
    start();
    // The trail ground lies around the origin: bring the squad there.
    if (Sim::Squad* me = h.mv->me()) {
      const Vec2 to{0.0f, -3.0f}, by = to - me->pos;
      me->pos = to;
      for (auto& u : me->units)
        if (u) u->pos = u->pos + by;
    }
    run = std::make_unique<TrailRun>(*h.mv->sim, h.mv->player, Json{{"chapter", chapter}});
    run->ground = std::make_unique<TrailGround>(*run);
    run->stage = stage;
    run->state = "fight";
    run->ground->begin_stage(stage, kind);
    arena = std::make_unique<TrailArena>(*h.mv, [this] { return run.get(); });
    arena->sync();
    auto under = h.mv->layer->on_draw;
    h.mv->layer->on_draw = [this, under](Canvas& c) {
      if (under) under(c);
      arena->draw(c);
    };
  }
  void pass(double secs) {
    for (double t = 0.0; t < secs; t += 1.0 / 30) {
      h.tree.frame(1.0 / 30);
      arena->update(1.0 / 30);
    }
  }
  bool save(const std::string& name, const Image& img) { return save_image("trail", name, img); }
};

float luma(const Image& img, int x, int y) {
  const size_t i = (size_t(y) * size_t(img.width) + size_t(x)) * 4;
  return 0.3f * img.pixels[i] + 0.59f * img.pixels[i + 1] + 0.11f * img.pixels[i + 2];
}

TEST_F(TrailArenaRender, PoolsTheRingAndTheDarkVeilInChapterThree) {
  Stage s(3, 16, "dark");
  s.run->ground->_add_pool({-4.0f, 3.0f}, 2.2, 0.0);
  s.arena->sync();
  s.pass(1.0);
  EXPECT_NEAR(s.arena->veil(), 1.0, 1e-9);
  Image img = s.picture();
  ASSERT_FALSE(img.pixels.empty());
  EXPECT_TRUE(s.save("ch3_pools_dark.png", img));
  // The corners lie under the veil; the squad (the camera's target) in the light.
  const float corner = luma(img, 20, 20), middle = luma(img, img.width / 2, img.height / 2);
  EXPECT_LT(corner, 0.5f * middle);
  // Leaving the dark stage lifts the veil.
  s.run->state = "boon";
  s.pass(0.7);
  EXPECT_EQ(s.arena->veil(), 0.0);
  EXPECT_TRUE(s.save("ch3_pools_lit.png", s.picture()));
}

TEST_F(TrailArenaRender, TheTrailModelsSideBySide) {
  Stage s(1, 1, "");
  const char* names[] = {"oasis_strata_a", "oasis_strata_b", "oasis_marker", "ruin_column_a", "ruin_column_b",
                         "ruin_obelisk", "ember_basalt_a", "ember_basalt_b", "ember_boulder_a", "ember_boulder_b",
                         "ember_shards_a", "trap_plate", "trap_spikes", "ember_rim", "fall_fire", "fall_rock"};
  const Vec2 me = s.run->me().pos;
  for (int i = 0; i < 16; ++i) {
    auto n = Art::instance(std::string(Art::TRAIL) + names[i] + ".glb");
    ASSERT_GT(n->child_count(), 0u) << names[i];
    n->position = {me.x - 10.5f + 3.0f * float(i % 8), i == 14 ? 0.6f : 0.0f, me.y - 3.0f + 5.0f * float(i / 8)};
    s.arena->root->add_child(n);
  }
  s.pass(0.2);
  EXPECT_TRUE(s.save("models.png", s.picture()));
}

}  // namespace
}  // namespace qv
