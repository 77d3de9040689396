// Pictures of the arena's tools, blows, caravan and air drawn under Mesa
// into build/arena_world/ at 1280x720 and 2400x1080: smoke, a fire patch and
// snares; horn rings, a swing fan, a thrust, a shield and a guard dome; the
// caravan walking and drinking; the flock; sand streaks in a sand storm.
// The checks are that each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <string>

#include "core/files.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/scene/visual.hpp"
#include "tests/view/battle/match_render_fixture.hpp"
#include "text/text.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/art/fx.hpp"
#include "view/art/sparks.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

class ArenaToolsRender : public render_test::RenderTest {};

struct Pic {
  ArenaHarness h{Json{{"quality", 2}}};
  std::shared_ptr<Viewport3D> view;
  int w, hgt;
  Vec2 content;
  std::string tag;

  explicit Pic(const render_test::Screen& s) : w(s.w), hgt(s.h), content(s.content), tag(s.tag) {
    h.av->content = content;
    h.av->mode = "last";
    h.av->hero_id = "rami";
    h.av->arena = "arena_caravan";
    h.av->twist_ask = "none";
    view = std::make_shared<Viewport3D>(w, hgt);
    h.start();
    view->world = h.av;
    h.av->cam->viewport_size = {content.x, content.y};
    if (h.run_to_phase("land")) h.av->land_ready();
    EXPECT_TRUE(h.run_to_phase("play", 20000));
    for (int i = 0; i < 900 && h.av->diving(); ++i) h.run(1);
    h.run(30);
  }
  ArenaView& av() { return *h.av; }
  // Frames with the battle held still: only the screen's looks move.
  void hold(int frames) {
    for (int i = 0; i < frames; ++i) {
      const double dt = ArenaHarness::DT;
      av()._clock += dt;
      av()._sync_all(dt);
      av()._advance_fx(dt);
      av().fx->step(float(dt));
      av().sparks->process(dt);
    }
  }
  void look(Vec2 at) {
    av().cam_target = MapView::v3(at, 0.6f);
    av()._place_camera();
  }
  bool save(const std::string& name) {
    Renderer::shared().time = av()._clock;
    if (!view->render()) return false;
    auto tex = view->texture();
    const Image img = render_canvas(
        w, hgt, [&](Canvas& c) { c.image(tex, {0, 0, content.x, content.y}); }, {Color::black(), false, content});
    return !img.pixels.empty() &&
           files::atomic_write(render_test::out("arena_world", name + "_" + tag + ".png"), encode_png(img));
  }
  int foe() {
    for (const auto& x : av().brawl->heroes)
      if (x->idx != av().player && x->npc.empty() && x->alive && x->unit && x->falling <= 0.0) return x->idx;
    return -1;
  }
};

Brawl::Event tool(const char* what, int hero, Vec2 pos) {
  Brawl::Event e("tool");
  e.set("what", std::string(what)).set("hero", int64_t(hero)).set("id", int64_t(-1)).set("pos", pos);
  return e;
}

TEST_F(ArenaToolsRender, SmokeFireAndSnares) {
  T::set_lang("en");
  for (const auto& s : render_test::SCREENS) {
    Pic pic(s);
    ArenaView& av = pic.av();
    const Vec2 me = av.my_hero()->unit->pos;
    pic.look(me);
    Brawl::Event smoke = tool("smoke", av.player, me + Vec2(-5.0f, -1.0f));
    smoke.set("radius", Brawl::SMOKE_R).set("time", 30.0);
    av._tool_fx(smoke);
    av._fire_ground(me + Vec2(5.0f, 1.0f), 0.85 * Brawl::FLASK_R, 30.0);
    av._snare_node(990001, me + Vec2(1.5f, -2.5f), av.player);
    av._snare_node(990002, me + Vec2(-1.2f, 2.0f), pic.foe());  // an enemy's, close enough to see
    pic.hold(40);
    pic.look(me);
    EXPECT_TRUE(pic.save("tools_smoke_fire_snares"));
  }
}

TEST_F(ArenaToolsRender, HornSwingThrustShieldAndDome) {
  T::set_lang("en");
  for (const auto& s : render_test::SCREENS) {
    Pic pic(s);
    ArenaView& av = pic.av();
    const Vec2 me = av.my_hero()->unit->pos;
    pic.look(me);
    const int foe = pic.foe();
    ASSERT_GE(foe, 0);
    Brawl::Hero& f = *av.brawl->hero(foe);
    f.unit->pos = me + Vec2(4.0f, 1.5f);
    Brawl::Event horn = tool("horn", av.player, me);
    horn.set("radius", 9.0).set("heard", int64_t(2));
    av._tool_fx(horn);
    pic.hold(16);
    Brawl::Event swing("swing");
    swing.set("hero", int64_t(av.player)).set("pos", me).set("dir", Vec2(-0.8f, 0.6f)).set("range", 2.4).set("arc", 120.0);
    av._arc_flash(swing);
    av._lance(MapView::v3(me + Vec2(-1.0f, -1.5f), 1.0f), MapView::v3(me + Vec2(-6.0f, -4.0f), 1.0f),
              Color::rgb(0xF4F8FF));
    av.my_hero()->shield = 5.0;
    f.guard = 5.0;
    av._bubble(av._domes, foe, Color(0.92f, 0.95f, 1.0f, 0.26f), 1.5f);
    pic.hold(4);
    pic.look(me);
    EXPECT_TRUE(pic.save("tools_horn_swing_thrust_bubbles"));
  }
}

TEST_F(ArenaToolsRender, TheCaravanWalkingAndDrinking) {
  for (const auto& s : render_test::SCREENS) {
    Pic pic(s);
    ArenaView& av = pic.av();
    Brawl& b = *av.brawl;
    ASSERT_TRUE(b.caravan);
    // Walking: the battle runs until the caravan is on the road.
    for (int i = 0; i < 60 * 40 && (b.van_rest > 0.0 || b.van_done); ++i) pic.h.run(1);
    pic.h.run(20);
    av.cine_pitch = 30.0;
    av.cine_dist = 16.0;
    av.cine_yaw = b.camels[0].face + 1.9;
    pic.look(b.van_pos());
    EXPECT_TRUE(pic.save("caravan_walking"));
    // Drinking: a rest of four seconds left, held long enough for the heads to go down.
    b.van_rest = 4.0;
    b.van_done = b.van_halt = false;
    for (int i = 0; i < 90; ++i) av._caravan_look(ArenaHarness::DT);
    pic.look(b.van_pos());
    EXPECT_TRUE(pic.save("caravan_drinking"));
    av.cine_pitch = -1.0;
    av.cine_dist = -1.0;
  }
}

TEST_F(ArenaToolsRender, TheFlockAndTheStreaks) {
  for (const auto& s : render_test::SCREENS) {
    Pic pic(s);
    ArenaView& av = pic.av();
    const Vec2 me = av.my_hero()->unit->pos;
    pic.look(me);
    av._birds_life(0.0);
    av._birds_in = 0.0;
    av.brawl->dark = 0.0;
    av.brawl->mood_on = false;
    av._birds_life(ArenaHarness::DT);
    ASSERT_TRUE(av._flock->visible);
    // Flown to just short of the middle of its way.
    for (int i = 0; i < 280; ++i) av._birds_life(ArenaHarness::DT);
    av._clock += 0.3;
    pic.look(me);
    EXPECT_TRUE(pic.save("air_flock"));
    av._flock->visible = false;
    av.brawl->mood = "haboob";
    av.brawl->mood_on = true;
    for (int i = 0; i < 60; ++i) {
      av._wisps(ArenaHarness::DT);
      av.fx->step(float(ArenaHarness::DT));
    }
    pic.look(me);
    EXPECT_TRUE(pic.save("air_streaks"));
  }
}

}  // namespace
}  // namespace qv
