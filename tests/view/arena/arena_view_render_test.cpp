// Pictures of the arena screen drawn under Mesa into build/arena/1/: the
// landing map on each last-knight ground (English and Arabic, the usual
// window and a wide phone), a duo's landing, a refused tap's shake, the gems
// intro's flight and a royal crate. The checks are that each is drawn; the
// pictures are for eyes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "tests/view/battle/match_render_fixture.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

class ArenaViewRender : public render_test::RenderTest {};

struct Shot {
  ArenaHarness h{Json{{"quality", 2}}};
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  std::shared_ptr<Viewport3D> view;
  int w, hgt;
  Vec2 content;

  Shot(const render_test::Screen& s, const char* mode, const std::string& ground)
      : w(s.w), hgt(s.h), content(s.content) {
    h.av->ahud = hud;
    h.av->content = content;
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.av->arena = ground;
    h.av->twist_ask = "none";
    view = std::make_shared<Viewport3D>(w, hgt);
  }
  void start() {
    h.start();
    view->world = h.av;
    h.av->cam->viewport_size = {content.x, content.y};
  }
  bool save(const std::string& name) {
    Renderer::shared().time = h.av->_clock;
    if (!view->render()) return false;
    auto tex = view->texture();
    const Image img = render_canvas(
        w, hgt,
        [&](Canvas& c) {
          c.image(tex, {0, 0, content.x, content.y});
          h.av->layer->draw(c);
        },
        {Color::black(), false, content});
    return !img.pixels.empty() && files::atomic_write(render_test::out("arena/1", name), encode_png(img));
  }
  void to_land_at(double t) {
    ASSERT_TRUE(h.run_to_phase("land"));
    while (h.av->phase_t < t) h.run(1);
  }
};

TEST_F(ArenaViewRender, LandingOnEachGround) {
  for (const char* ground : {"oasis+big", "wadi", "arena_town", "arena_caravan"}) {
    for (const auto& s : render_test::SCREENS) {
      for (const char* lang : {"en", "ar"}) {
        SCOPED_TRACE(std::string(ground) + " " + s.tag + " " + lang);
        T::set_lang(lang);
        Shot shot(s, "last", ground);
        shot.start();
        shot.to_land_at(3.0);
        ASSERT_EQ(shot.h.av->phase, "land");
        std::string g = ground;
        std::replace(g.begin(), g.end(), '+', '_');
        EXPECT_TRUE(shot.save("land_" + g + "_" + s.tag + "_" + lang + ".png"));
      }
    }
  }
}

TEST_F(ArenaViewRender, ADuosLandingAndARefusedTapsShake) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    Shot duo(render_test::SCREENS[0], "duo", "oasis+big");
    duo.start();
    duo.to_land_at(7.0);  // every pin is in, the partner's beside the player's
    EXPECT_TRUE(duo.save(std::string("land_duo_") + lang + ".png"));
    Shot shake(render_test::SCREENS[0], "last", "oasis+big");
    shake.start();
    shake.to_land_at(3.0);
    shake.hud->_refused["land"] = 0.03;
    EXPECT_TRUE(shake.save(std::string("land_shake_") + lang + ".png"));
  }
}

TEST_F(ArenaViewRender, GemsIntroFlight) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    for (double t : {1.0, 3.0}) {
      Shot shot(render_test::SCREENS[0], "gems", "arena");
      shot.start();
      while (shot.h.av->phase == "intro" && shot.h.av->phase_t < t) shot.h.run(1);
      ASSERT_EQ(shot.h.av->phase, "intro");
      EXPECT_TRUE(shot.save("gems_intro_" + std::to_string(int(t)) + "s_" + lang + ".png"));
    }
  }
}

TEST_F(ArenaViewRender, ARoyalCrate) {
  Shot shot(render_test::SCREENS[0], "last", "oasis+big");
  shot.h.av->demo = true;
  shot.start();
  ASSERT_TRUE(shot.h.run_to_phase("play"));
  // The first sky drop brings a royal crate.
  const Brawl::Hero* crate = nullptr;
  for (int i = 0; i < 20000 && !crate && !shot.h.av->brawl->over; ++i) {
    shot.h.run(1);
    for (const auto& hero : shot.h.av->brawl->heroes)
      if (hero->npc == "crate" && hero->tier >= 3 && hero->alive && hero->falling <= 0.0) crate = hero.get();
  }
  ASSERT_NE(crate, nullptr);
  shot.h.run(2);
  EXPECT_GT(shot.h.av->made["royal_crate"], 0);
  // The camera looks at the crate for the picture.
  shot.h.av->_win = -1;
  shot.h.av->cam_target = MapView::v3(crate->unit->pos, 0.6f);
  shot.h.av->_place_camera();
  EXPECT_TRUE(shot.save("royal_crate.png"));
}

}  // namespace
}  // namespace qv
