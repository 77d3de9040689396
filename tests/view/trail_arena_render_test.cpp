// Pictures of the trail ground drawn under Mesa into build/trail/: each
// chapter's props and hazards over a running battle (quicksand and a gust,
// plates springing and a falling rock, burning pools with the fire ring
// under the dark veil) and the trail's models side by side. The checks are
// that each picture is drawn, not blank, and that the veil darkens the edges
// while the light stays open; the pictures are for eyes.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/files.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "sim/trail_ground.hpp"
#include "sim/trail_run.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/map_view.hpp"
#include "view/match_harness.hpp"
#include "view/match_plain_hud.hpp"
#include "view/art.hpp"
#include "view/trail_arena.hpp"

namespace qv {
namespace {

std::filesystem::path out(const std::string& name) {
  auto d = std::filesystem::path(QV_BINARY_DIR) / "trail";
  std::filesystem::create_directories(d);
  return d / name;
}

class TrailArenaRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    Ui::set_asset_dir(QV_ASSET_DIR);
    T::set_lang("en");
  }
  void TearDown() override { T::set_lang("en"); }
};

// A battle whose ground is a trail stage of `chapter`, dressed by the arena.
struct Stage {
  MatchHarness h{Json{{"quality", 2}}};
  std::shared_ptr<Viewport3D> view;
  std::unique_ptr<TrailRun> run;
  std::unique_ptr<TrailArena> arena;
  int w, hgt;
  Vec2 content;

  Stage(int chapter, int stage, const std::string& kind, int width = 1280, int height = 720,
        Vec2 content_size = {1280, 720})
      : w(width), hgt(height), content(content_size) {
    view = std::make_shared<Viewport3D>(w, hgt);
    h.mv->hud = std::make_shared<MatchPlainHud>();
    h.mv->content = content;
    h.mv->map_name = "oasis";
    h.start();
    view->world = h.mv;
    h.mv->cam->viewport_size = {content.x, content.y};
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
  }
  void pass(double secs) {
    for (double t = 0.0; t < secs; t += 1.0 / 30) {
      h.tree.frame(1.0 / 30);
      arena->update(1.0 / 30);
    }
  }
  Image shot() {
    Renderer::shared().time = h.mv->_clock;
    if (!view->render()) return {};
    auto tex = view->texture();
    return render_canvas(
        w, hgt,
        [&](Canvas& c) {
          c.image(tex, {0, 0, content.x, content.y});
          arena->draw(c);
        },
        {Color::black(), false, content});
  }
  bool save(const std::string& name, const Image& img) {
    return !img.pixels.empty() && files::atomic_write(out(name), encode_png(img));
  }
};

float luma(const Image& img, int x, int y) {
  const size_t i = (size_t(y) * size_t(img.width) + size_t(x)) * 4;
  return 0.3f * img.pixels[i] + 0.59f * img.pixels[i + 1] + 0.11f * img.pixels[i + 2];
}

TEST_F(TrailArenaRender, QuicksandAndAGustInChapterOne) {
  Stage s(1, 8, "");
  s.pass(0.8);
  s.run->ground->gust_left = 1.5;
  s.run->ground->gust_dir = {0.8f, 0.6f};
  EXPECT_TRUE(s.save("ch1_sand_gust.png", s.shot()));
  s.run->ground->gust_left = 0.0;
  s.run->ground->gust_warn = 0.6;
  EXPECT_TRUE(s.save("ch1_gust_warning.png", s.shot()));
}

TEST_F(TrailArenaRender, PlatesFiringAndAFallingRockInChapterTwo) {
  for (auto [w, h, cw] : {std::tuple{1280, 720, 1280.0f}, std::tuple{2400, 1080, 1600.0f}}) {
    Stage s(2, 9, "", w, h, Vec2{cw, 720.0f});
    s.pass(0.8);
    for (const auto& p : s.run->ground->plates) s.arena->cue(Json{{"c", "spikes"}, {"id", p.id}});
    const Vec2 me = s.run->me().pos;
    s.arena->cue(Json{{"c", "drop"}, {"pos", {me.x + 3.0, me.y + 1.0}}, {"delay", 1.2}, {"fire", false}, {"r", 1.9}});
    s.pass(1.0);
    EXPECT_TRUE(s.save("ch2_plates_rock_" + std::to_string(w) + ".png", s.shot()));
  }
}

TEST_F(TrailArenaRender, PoolsTheRingAndTheDarkVeilInChapterThree) {
  Stage s(3, 16, "dark");
  s.run->ground->_add_pool({-4.0f, 3.0f}, 2.2, 0.0);
  s.arena->sync();
  s.pass(1.0);
  EXPECT_NEAR(s.arena->veil(), 1.0, 1e-9);
  Image img = s.shot();
  ASSERT_FALSE(img.pixels.empty());
  EXPECT_TRUE(s.save("ch3_pools_dark.png", img));
  // The corners lie under the veil; the squad (the camera's target) in the light.
  const float corner = luma(img, 20, 20), middle = luma(img, img.width / 2, img.height / 2);
  EXPECT_LT(corner, 0.5f * middle);
  // Leaving the dark stage lifts the veil.
  s.run->state = "boon";
  s.pass(0.7);
  EXPECT_EQ(s.arena->veil(), 0.0);
  EXPECT_TRUE(s.save("ch3_pools_lit.png", s.shot()));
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
  EXPECT_TRUE(s.save("models.png", s.shot()));
}

}  // namespace
}  // namespace qv
