// Pictures of the arena's world drawn under Mesa into build/arena_world/: a
// gems fight with its shots, loot beams and relic icons under each kind of
// aim guide, the royal chest's beam, the fall camera early and late, the
// crown, and the victory show at 1 s and 6 s, at 1280x720 and 2400x1080.
// The checks are that each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <string>

#include "core/files.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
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

// Drives real battles through ArenaHarness to a chosen moment, bends the battle's state by hand
// where a picture needs it, and saves what the screen would show. Each picture goes from the
// ArenaView, as the 3D viewport's world, into a texture, and from there onto a canvas with the
// view's own 2D layer over it. A Pic has to be started before it is saved, because start() hands
// the world to the viewport. The assertions cover reaching the phase, rendering, getting pixels
// and writing the PNG; how the picture looks is left to a person.
class ArenaWorldRender : public render_test::RenderTest {};

struct Pic {
  ArenaHarness h{Json{{"quality", 2}}};
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  std::shared_ptr<Viewport3D> view;
  int w, hgt;
  Vec2 content;
  std::string tag;

  Pic(const render_test::Screen& s, const char* mode, const std::string& ground)
      : w(s.w), hgt(s.h), content(s.content), tag(s.tag) {
    // The real hud takes the place of the harness's recording one, so its drawing is in the
    // picture.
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
    // The viewport renders w by hgt pixels, but the camera gets the content size, the same units
    // the canvas below draws in.
    h.av->cam->viewport_size = {content.x, content.y};
  }
  bool save(const std::string& name) {
    // The shared renderer takes its time from the view's clock, so time-driven drawing follows the
    // battle's steps and not the wall clock.
    Renderer::shared().time = h.av->_clock;
    if (!view->render()) return false;
    auto tex = view->texture();
    // The world's texture goes down first, stretched over the content area, and the layer is drawn
    // on top; the other way round the world would cover it.
    const Image img = render_canvas(
        w, hgt,
        [&](Canvas& c) {
          c.image(tex, {0, 0, content.x, content.y});
          h.av->layer->draw(c);
        },
        {Color::black(), false, content});
    // An empty image fails before anything is encoded, so no file is written for it.
    return !img.pixels.empty() &&
           files::atomic_write(render_test::out("arena_world", name + "_" + tag + ".png"), encode_png(img));
  }
};

// The age of 2.0 is past the half-second drop-in, so the loot is drawn at its resting height.
Brawl::PickupRef loot(int64_t id, Vec2 at, const char* kind, const char* spell = "") {
  auto p = std::make_shared<Brawl::Pickup>();
  p->id = id;
  p->kind = kind;
  p->spell = spell;
  p->pos = at;
  p->age = 2.0;
  return p;
}

TEST_F(ArenaWorldRender, AGemsFightUnderEachGuide) {
  struct Guide {
    const char* name;
    const char* kind;
    const char* aim;
  };
  // The last row is the first one's shape again, but its name makes the test leave 0.2 ammo, less
  // than one shot, which turns the guide red.
  const Guide guides[] = {{"shot3", "shot", "attack"}, {"swing", "swing", "attack"}, {"lob", "lob", "super"},
                          {"empty", "shot", "attack"}};
  for (const auto& s : render_test::SCREENS)
    for (const Guide& g : guides) {
      SCOPED_TRACE(std::string(g.name) + " " + s.tag);
      Pic pic(s, "gems", "arena");
      // The guide is the world's: the recording layer holds the aim.
      pic.h.av->ahud = pic.h.hud;
      pic.start();
      ASSERT_TRUE(pic.h.run_to_phase("play", 4000));
      pic.h.run(60 * 6);
      ArenaView& av = *pic.h.av;
      Brawl::Hero& me = *av.my_hero();
      const Vec2 at = me.unit->pos;
      // Nodes are kept by id, so each piece needs its own: these five take 900000 to 900004.
      int64_t id = 900000;
      av.brawl->pickups.push_back(loot(id++, at + Vec2(3.0, 2.0), "relic", "might"));
      av.brawl->pickups.push_back(loot(id++, at + Vec2(-3.0, 2.5), "relic", "armor"));
      av.brawl->pickups.push_back(loot(id++, at + Vec2(1.0, 4.5), "tool", "flask"));
      av.brawl->pickups.push_back(loot(id++, at + Vec2(-1.5, -2.0), "heart"));
      av.brawl->pickups.push_back(loot(id++, at + Vec2(2.5, -1.5), "gem"));
      auto shot = std::make_shared<Brawl::Shot>();
      shot->id = 800000;
      shot->kind = "bolt";
      // A gems battle has sides 0 and 1, so 1 - my_team is the other side.
      shot->team = 1 - av.my_team;
      shot->pos = at + Vec2(-4.0, 1.0);
      shot->dir = {1.0f, 0.0f};
      av.brawl->shots.push_back(shot);
      // One move carries the numbers for each shape: n and spread for the shots, arc for the
      // swing, radius for the lob's ring.
      Brawl::Move m;
      m.kind = g.kind;
      m.range = 7.0;
      m.n = 3.0;
      m.spread = 12.0;
      m.width = 0.3;
      m.arc = 100.0;
      m.radius = 2.2;
      (std::string_view(g.aim) == "super" ? me.kit.super : me.kit.attack) = m;
      me.ammo = std::string_view(g.name) == "empty" ? 0.2 : 3.0;
      pic.h.hud->aim_kind = g.aim;
      pic.h.hud->aim = {0.5f, 0.8f};
      // The mirror, the guide and the camera are called directly, so the battle does not step and
      // the pieces stay where they were put.
      av._sync_all(1.0 / 60.0);
      av._aim_show();
      av.cam_target = MapView::v3(at, 0.6f);
      av._place_camera();
      EXPECT_TRUE(pic.save(std::string("gems_") + g.name));
    }
}

TEST_F(ArenaWorldRender, TheFallTheChestsBeamAndTheCrown) {
  for (const auto& s : render_test::SCREENS) {
    // The language is global and the victory pictures leave it at "ar", so it is set here and not
    // left to the order of the tests.
    T::set_lang("en");
    Pic pic(s, "last", "oasis+big");
    pic.start();
    ASSERT_TRUE(pic.h.run_to_phase("play", 4000));
    ArenaView& av = *pic.h.av;
    const Brawl::Hero& me = *av.my_hero();
    // k is the share of the fall already behind, 1 - falling / LAND_FALL. A knight with more than
    // LAND_FALL left has a negative share and keeps falling; one already down ends the wait.
    for (double k : {0.2, 0.8}) {
      while (me.falling > 0.0 && 1.0 - me.falling / Brawl::LAND_FALL < k) pic.h.run(1);
      EXPECT_TRUE(pic.save("fall_k" + std::to_string(int(k * 10))));
    }
    while (av.go_age < 0.0) pic.h.run(1);
    pic.h.run(30);
    av._drop_beam(me.unit->pos + Vec2(4.0, -3.0));
    av._put_crown(me.idx);
    pic.h.run(2);
    EXPECT_TRUE(pic.save("beam_and_crown"));
  }
}

// Each show half-way down and at its landing, seen from beside it.
TEST_F(ArenaWorldRender, EveryShowHalfwayAndAtTheLanding) {
  T::set_lang("en");
  for (const auto& s : render_test::SCREENS) {
    for (const char* kind : {"sayyaf", "rami", "faris", "saqqar", "hakeem", "kashshaf", "rammah", "tabbal", "haddad", "bahhar",
                             "naffat", "tajir", "comet"}) {
      SCOPED_TRACE(std::string(kind) + " " + s.tag);
      Pic pic(s, "last", "oasis+big");
      pic.start();
      ASSERT_TRUE(pic.h.run_to_phase("play", 4000));
      ArenaView& av = *pic.h.av;
      // Slot 3, or 4 when the player holds 3, so the show belongs to another knight.
      const int idx = av.player == 3 ? 4 : 3;
      Brawl::Hero& k = *av.brawl->hero(idx);
      k.def_id = kind;
      // This knight's show only, stepped by hand.
      for (auto& other : av.brawl->knights)
        if (other->idx != idx) other->falling = 0.0;
      k.falling = 0.0;
      av._entrances.clear();
      Entrance e = Entrance::make(av, k, av._views.at(idx));
      const double dt = 1.0 / 60;
      // kk is the share of the fall done. The height follows a 1.35 power, so at kk 0.5 about 39%
      // of FALL_FROM is left. The view is synced before the show steps, so the show has the last
      // word on the pose.
      auto frame_at = [&](double kk) {
        const double hgt = ArenaView::FALL_FROM * std::pow(1.0 - kk, 1.35);
        av._clock += dt;
        av._views.at(idx)->sync(ActorUnit::of(*k.unit), float(dt), true);  // as the mirror does first
        e.step(kk, hgt, dt);
        av.fx->step(float(dt));
        av.sparks->process(dt);
        av.cine_pitch = 14.0;
        av.cine_dist = 16.0;
        av.cine_yaw = std::atan2(e.side.x, e.side.z) + 1.2;
        av.cam_target = e.eye + glm::vec3(0.0f, 0.6f, 0.0f);
        av._place_camera();
      };
      double t = 0.0;
      for (; t < 1.1; t += dt) frame_at(t / 2.2);
      EXPECT_TRUE(pic.save(std::string("show_") + kind + "_half"));
      // t carries on from the half-way picture. The 1e-9 keeps the rounding of the summed dt from
      // adding a frame beyond the 132 that make 2.2 s.
      for (; t < 2.2 - 1e-9; t += dt) frame_at(t / 2.2);
      e.land();
      // Six frames, a tenth of a second, let the landing's effects open before the picture.
      for (int i = 0; i < 6; ++i) {
        e.after(dt);
        av.fx->step(float(dt));
      }
      av.cine_pitch = 24.0;
      av.cam_target = e.at + glm::vec3(0.0f, 1.0f, 0.0f);
      av._place_camera();
      EXPECT_TRUE(pic.save(std::string("show_") + kind + "_landing"));
    }
  }
}

TEST_F(ArenaWorldRender, ACrumbleInFlight) {
  for (const auto& s : render_test::SCREENS) {
    T::set_lang("en");
    Pic pic(s, "last", "oasis+big");
    pic.start();
    ASSERT_TRUE(pic.h.run_to_phase("play", 4000));
    ArenaView& av = *pic.h.av;
    while (av.go_age < 0.0) pic.h.run(1);
    pic.h.run(30);
    const int idx = av.player == 3 ? 4 : 3;
    Brawl::Hero& k = *av.brawl->hero(idx);
    const Vec2 at = av.my_hero()->unit->pos + Vec2(3.0, 1.0);
    k.unit->pos = at;
    // The knight has just been moved by hand; these frames bring its view along before it is cut
    // loose.
    pic.h.run(20);
    // This pointer keeps the view alive once it leaves _views, which has to happen before the
    // crumble so the mirror stops moving it.
    std::shared_ptr<UnitView> v = av._views.at(idx);
    av._views.erase(idx);
    k.alive = false;
    av._to_sand(v, av.my_hero()->unit->pos, av.team_col(k.team));
    // Twelve frames are 0.2 s, still inside the 0.45 s flight.
    for (int i = 0; i < 12; ++i) pic.h.run(1);
    EXPECT_TRUE(pic.save("crumble_in_flight"));
  }
}

TEST_F(ArenaWorldRender, TheVictoryShow) {
  for (const auto& s : render_test::SCREENS) {
    for (const char* lang : {"en", "ar"}) {
      T::set_lang(lang);
      Pic pic(s, "last", "oasis+big");
      pic.start();
      ASSERT_TRUE(pic.h.run_to_phase("play", 4000));
      ArenaView& av = *pic.h.av;
      while (av.go_age < 0.0) pic.h.run(1);
      pic.h.run(30);
      // Leaves the player as the last one standing, to match the winner set by hand below.
      for (auto& k : av.brawl->knights)
        if (k->idx != av.player) k->alive = false;
      av.brawl->over = true;
      av.brawl->winner = av.player;
      av._crown(av.player);
      av._finish(av.player);
      // The times rise, so one battle gives both pictures: it runs on from 1 s to 6 s.
      for (double t : {1.0, 6.0}) {
        while (av._win_t < t) pic.h.run(1);
        EXPECT_TRUE(pic.save("victory_" + std::to_string(int(t)) + "s_" + lang));
      }
    }
  }
}

}  // namespace
}  // namespace qv
