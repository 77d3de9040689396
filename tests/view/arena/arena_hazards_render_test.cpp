// Pictures of the arena's hazards and sky drawn under Mesa into
// build/arena_world/, at 1280x720 and 2400x1080: a strike on the storm's
// wall, springs full, dry and widened, funnels by day and at dusk, the sand
// wall mid-sweep, tunnel mouths open and shut, the winch rings, soaked and
// wading knights, the night veil on the own and on a watched knight, a
// haboob and a falling star's warning. The checks are that each is drawn;
// the pictures are for eyes.
#include <gtest/gtest.h>

#include <string>

#include "core/files.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "sim/brawl_bot.hpp"
#include "tests/view/battle/match_render_fixture.hpp"
#include "text/text.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/art/fx.hpp"
#include "view/art/sparks.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

// Adds nothing to the base fixture; it gives these tests their own suite name.
class ArenaHazardsRender : public render_test::RenderTest {};

// One frame at 60 a second, so looks(30, eye) moves the effects on by half a second.
constexpr double DT = 1.0 / 60.0;

// One match at one screen size, brought into play and then posed by hand. A test changes the
// battle's fields, lets looks() carry them into the scene and writes the picture with save().
struct Pic {
  ArenaHarness h{Json{{"quality", 2}}};
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  std::shared_ptr<Viewport3D> view;
  // The picture's size in pixels, while content is the size of the layer that the HUD and camera
  // lay themselves out in. save() maps one onto the other.
  int w, hgt;
  Vec2 content;
  std::string tag;

  Pic(const render_test::Screen& s, const char* mode, const std::string& ground, const char* twist = "none")
      : w(s.w), hgt(s.h), content(s.content), tag(s.tag) {
    h.av->ahud = hud;
    h.av->content = content;
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.av->arena = ground;
    h.av->twist_ask = twist;
    view = std::make_shared<Viewport3D>(w, hgt);
    // Mode, ground and twist are read from the view as the match is set up, so they come before
    // this.
    h.start();
    view->world = h.av;
    h.av->cam->viewport_size = {content.x, content.y};
    if (std::string(mode) != "gems") {
      EXPECT_TRUE(h.run_to_phase("land", 4000));
      h.av->land_ready();
    }
    EXPECT_TRUE(h.run_to_phase("play", 4000));
    // Reaching "play" is not yet the start of the battle: go_age stays negative until the player's
    // landing sets it to 0.
    if (std::string(mode) != "gems")
      while (h.av->go_age < 0.0) h.run(1);
    h.av->_abots.reset();
    h.run(150);  // past the start's call
  }
  ArenaView& av() { return *h.av; }
  Brawl& b() { return *h.av->brawl; }
  Brawl::Hero& me() { return *h.av->my_hero(); }
  // The looks alone, the battle held still.
  void looks(int frames, Vec2 eye) {
    for (int i = 0; i < frames; ++i) {
      av()._clock += DT;
      // The target is set again each frame, so the camera stays on the chosen spot and not on the
      // player.
      av().cam_target = MapView::v3(eye, 0.6f);
      av()._place_camera();
      av()._sync_all(DT);
      if (b().last_mode()) av()._storm_life(DT);
      av()._advance_fx(DT);
      av().fx->step(float(DT));
      av().sparks->process(DT);
    }
  }
  bool save(const std::string& name) {
    // The renderer keeps its own time, shared by all views, and it must match this view's clock
    // for the effects to be drawn at the moment looks() reached.
    Renderer::shared().time = h.av->_clock;
    if (!view->render()) return false;
    auto tex = view->texture();
    // Painted from back to front: the 3D world, then the night veil if it is showing, then the
    // HUD, which the veil must not cover.
    const Image img = render_canvas(
        w, hgt,
        [&](Canvas& c) {
          c.image(tex, {0, 0, content.x, content.y});
          if (h.av->_veil_layer->visible) h.av->_veil_layer->draw(c);
          h.av->layer->draw(c);
        },
        {Color::black(), false, content});
    // An empty picture fails here before anything is written, and a failed write fails the test as
    // well.
    return !img.pixels.empty() &&
           files::atomic_write(render_test::out("arena_world", name + "_" + tag + ".png"), encode_png(img));
  }
};

TEST_F(ArenaHazardsRender, AStrikeOnTheStormWall) {
  for (const auto& s : render_test::SCREENS) {
    Pic pic(s, "last", "oasis+big");
    const Vec2 me = pic.me().unit->pos;
    // The square's far side 4 m ahead of the knight; the strike just outside it.
    pic.b().storm_c = me + Vec2(0.0f, -8.0f);
    // The square's centre is 8 m behind the knight and reaches 12 m, so its far side lies at -8 +
    // 12 = 4 m. The strike at 4 + 1.5 = 5.5 m falls 1.5 m outside.
    pic.b().storm_half = 12.0;
    const Vec2 eye = me + Vec2(0.0f, 3.0f);
    // Two frames first, to bring the scene to the moved square; the picture is then taken three
    // frames, 0.05 s, after the strike.
    pic.looks(2, eye);
    pic.av()._storm_bolt(me + Vec2(2.0f, 4.0f + 1.5f));
    pic.looks(3, eye);
    EXPECT_TRUE(pic.save("storm_strike"));
  }
}

TEST_F(ArenaHazardsRender, SpringsFullDryAndWidened) {
  struct Look {
    const char* name;
    double water, flood;
  };
  for (const auto& s : render_test::SCREENS)
    for (const Look& l : {Look{"full", 1.0, 1.0}, Look{"dry", 0.0, 1.0}, Look{"widened", 1.0, 1.6}}) {
      Pic pic(s, "last", "oasis+big");
      ASSERT_FALSE(pic.b().springs.empty());
      const Vec2 c = pic.b().springs[0].c;
      // The water is set on all the springs, though the camera looks only at the first.
      for (auto& sp : pic.b().springs) sp.water = l.water;
      pic.av()._flood = l.flood;
      // The widened look gets the flood mood as well as the larger factor, so battle and view
      // agree.
      if (l.flood > 1.0) {
        pic.b().mood = "flood";
        pic.b().mood_on = true;
      }
      pic.looks(45, c + Vec2(0.0f, 1.5f));
      EXPECT_TRUE(pic.save(std::string("springs_") + l.name));
    }
}

TEST_F(ArenaHazardsRender, FunnelsByDayAndAtDusk) {
  for (const auto& s : render_test::SCREENS)
    for (double dark : {0.0, 0.75}) {
      Pic pic(s, "last", "arena_town", "winds");
      // The funnels come from the "winds" twist asked for above; without them there would be no
      // place to look at.
      ASSERT_FALSE(pic.b().winds.empty());
      pic.b().dark = dark;
      pic.looks(30, pic.b().winds[0] + Vec2(0.0f, 2.0f));
      EXPECT_TRUE(pic.save(dark > 0.0 ? "funnels_dusk" : "funnels_day"));
    }
}

TEST_F(ArenaHazardsRender, TheSandWallMidSweep) {
  for (const auto& s : render_test::SCREENS) {
    Pic pic(s, "gems", "arena_dunes");
    ASSERT_TRUE(pic.b().sand);
    const double span = (double(pic.b().map.yard.y) + Brawl::SAND_HALF) * 2.0;
    // The sweep covers the yard and the wall's own depth on both sides. With a yard half of 20 and
    // a SAND_HALF of 5 the span is 50, and this is the moment the wall has moved 0.4 of it, 20 m.
    pic.b().time = Brawl::SAND_FIRST + 0.4 * span / Brawl::SAND_SPEED;
    pic.av()._sand_k = 1.0;
    // The wall's place is read back from the battle, so the camera follows if the sweep's
    // constants change. It looks 8 m further along y.
    const double y = pic.b().sand_at(pic.b().time).y;
    pic.looks(30, Vec2(0.0f, float(y + 8.0)));
    EXPECT_TRUE(pic.save("sand_wall"));
  }
}

TEST_F(ArenaHazardsRender, TunnelMouthsOpenAndShut) {
  for (const auto& s : render_test::SCREENS)
    for (bool open : {true, false}) {
      Pic pic(s, "last", "arena_town");
      ASSERT_FALSE(pic.av()._mouths_shown.empty());
      // All channels get the same state, so it doesn't matter which of them the first mouth
      // belongs to.
      for (size_t i = 0; i < pic.b().channels.size(); ++i) pic.b().channels[i] = open;
      pic.looks(20, pic.av()._mouths_shown[0].at + Vec2(0.0f, 1.0f));
      EXPECT_TRUE(pic.save(open ? "mouths_open" : "mouths_shut"));
    }
}

TEST_F(ArenaHazardsRender, WinchRingsAndSoakedKnights) {
  for (const auto& s : render_test::SCREENS) {
    Pic pic(s, "last", "wadi");
    ASSERT_FALSE(pic.b().sluices.empty());
    // Taking the later of the two keeps the battle's time from running backwards if the dam is
    // already full.
    pic.b().time = std::max(pic.b().time, pic.b()._dam_full_at());  // the dam full: winches ready
    // A part-turned winch, so that the ring is drawn partly filled.
    pic.b().sluices[0].progress = 0.6;
    EXPECT_TRUE(pic.b().dam_ready());
    pic.looks(40, pic.b().sluices[0].pos);
    EXPECT_TRUE(pic.save("winch_rings"));
    pic.me().soaked = true;
    pic.looks(40, pic.me().unit->pos);
    EXPECT_TRUE(pic.save("soaked"));
  }
}

TEST_F(ArenaHazardsRender, WadingAtTheFord) {
  for (const auto& s : render_test::SCREENS) {
    Pic pic(s, "gems", "arena_ford");
    pic.me().unit->pos = {1.5f, 10.0f};
    // Set by hand, as are the place and the walk, because the battle isn't stepped here to work it
    // out from the ground.
    pic.me().wading = true;
    pic.me().walk = {0.0f, 1.0f};
    pic.looks(40, pic.me().unit->pos);
    EXPECT_TRUE(pic.save("wading"));
  }
}

TEST_F(ArenaHazardsRender, TheNightVeilOnTheOwnAndAWatchedKnight) {
  for (const auto& s : render_test::SCREENS)
    for (const char* lang : {"en", "ar"}) {
      // The language is set before the match is built, so that texts made at the start are in it
      // too.
      T::set_lang(lang);
      Pic pic(s, "last", "oasis+big", "night");
      pic.b().dark = 1.0;
      pic.looks(90, pic.me().unit->pos);
      EXPECT_TRUE(pic.av()._veil_layer->visible);
      EXPECT_TRUE(pic.save(std::string("veil_night_own_") + lang));
      int other = -1;
      // Needs a living knight with a unit, as its position is read below.
      for (const auto& k : pic.b().knights)
        if (k->idx != pic.av().player && k->alive && k->unit) other = k->idx;
      ASSERT_GE(other, 0);
      // With the player fallen and _watch on another knight, the veil has to move to the one being
      // watched.
      pic.me().alive = false;
      pic.av()._watch = other;
      pic.looks(30, pic.b().hero(other)->unit->pos);
      EXPECT_TRUE(pic.save(std::string("veil_night_watched_") + lang));
      pic.me().alive = true;
    }
}

TEST_F(ArenaHazardsRender, AHaboobAndAStarWarning) {
  for (const auto& s : render_test::SCREENS) {
    Pic pic(s, "last", "oasis+big");
    pic.b().mood = "haboob";
    pic.b().mood_on = true;
    // Halfway through the haboob, away from its beginning and end. The shorter sight is set by
    // hand too, as no battle step will apply it.
    pic.b().mood_t = Brawl::HABOOB_TIME / 2;
    pic.b().sight = Brawl::HABOOB_SIGHT;
    pic.looks(90, pic.me().unit->pos);
    EXPECT_TRUE(pic.save("haboob"));
  }
  for (const auto& s : render_test::SCREENS) {
    Pic pic(s, "last", "oasis+big");
    const Vec2 at = pic.me().unit->pos + Vec2(3.0f, 1.0f);
    // Calls the effect directly, with no event queued, so the battle never drops a star.
    pic.av()._star_fx(Brawl::Event("star_warn").set("pos", at).set("radius", 2.6).set("time", 3.0));
    // 165 frames are 2.75 s of the 3 s warning, so the picture shows it a quarter of a second
    // before it ends.
    pic.looks(int(60 * 2.75), pic.me().unit->pos);
    EXPECT_TRUE(pic.save("star_warning"));
  }
}

}  // namespace
}  // namespace qv
