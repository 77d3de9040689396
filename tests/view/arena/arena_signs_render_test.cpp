// Pictures of the heads-up layer's signs, maps and versus plate over the
// drawn battle, and a sheet of every icon, into
// build/arena_hud/<scene>_<ar|en>_<screen>.png, English beside Arabic at
// the usual window and a wide phone. The checks are that each is drawn;
// the pictures are for eyes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/files.hpp"
#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "text/text.hpp"
#include "tests/view/arena/arena_shot_fixture.hpp"
#include "tests/view/battle/match_render_fixture.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/art/relic_disc.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

// Stages arena battles in chosen states and saves a picture of each, for every render-test screen
// in English and Arabic. A Scene pairs a battle mode and ground with a function that bends the
// live battle into the state to be drawn. The Scenes test builds a fresh Shot per combination,
// plays it past the landing when asked, applies that function and saves the frame. The icon sheet
// needs no battle and calls the layer's icon functions straight on a canvas. The language is
// global state, so it is set before anything is built or drawn.
class ArenaSignsRender : public render_test::RenderTest {};

using arena_shot::Shot;

// The name starts the picture's file name, mode and ground go to the Shot, and set runs last
// before the save. With play false the battle stays where the Shot's start left it, and set has to
// bring it to its phase itself, as intro does.
struct Scene {
  const char* name;
  const char* mode;
  const char* ground;
  std::function<void(Shot&)> set;
  bool play = true;
};

// Pins the phase clock after the run, since running moves it, so the plate is drawn at exactly t.
// A null twist keeps the battle's own.
void intro(Shot& s, double t, const char* twist) {
  s.h.run_to_phase("intro", 2000);
  if (twist) s.b().twist = twist;
  s.h.av->phase_t = t;
}

TEST_F(ArenaSignsRender, Scenes) {
  const Scene scenes[] = {
      {"versus_last", "last", "oasis+big", [](Shot& s) { intro(s, 1.6, nullptr); }, false},
      {"versus_duo", "duo", "arena_town", [](Shot& s) { intro(s, 1.6, "swift_storm"); }, false},
      {"versus_gems_ford", "gems", "arena_ford", [](Shot& s) { intro(s, 1.6, "night"); }, false},
      {"minimap_oasis", "last", "oasis+big",
       [](Shot& s) {
         // Storm bands, the next zone inside and a falling drop.
         s.b().storm_half = s.b().map.half * 0.7;
         if (s.b().zones.size() > 1) s.b().zone_i = 1;
         // The second argument is the fall time left: above zero the drop is still in the air.
         s.hud->drop(s.b().storm_c + Vec2{8.0f, -6.0f}, 4.0);
       }},
      {"minimap_wadi", "last", "wadi",
       [](Shot& s) { s.b().map.flood_at = s.b().time - std::min(9.0, 0.6 * s.b().map.flood_span()); }},
      {"minimap_town", "last", "arena_town",
       [](Shot& s) {
         if (!s.b().channels.empty()) s.b().channels[0] = false;  // a shut pair
       }},
      {"minimap_caravan", "last", "arena_caravan", [](Shot&) {}},
      {"yard_day", "gems", "arena", [](Shot& s) {
         if (Brawl::Hero* k = s.foe()) k->gems = 6;
       }},
      {"yard_night", "gems", "arena2", [](Shot&) {}},
      {"sand_warning", "gems", "arena_dunes",
       [](Shot& s) {
         // Inside the warning, which shows at 3.2 s and not yet at 4.5 s; the count rounds up to
         // 4.
         s.b().time = Brawl::SAND_FIRST - 3.2;
         s.h.av->sand_tip = true;
       }},
      {"edge_pointers", "last", "oasis+big",
       [](Shot& s) {
         if (Brawl::Hero* k = s.foe()) {
           k->unit->pos = s.me().unit->pos + Vec2{-22.0f, 4.0f};
           k->reveal = 5.0;
         }
         // Without a sight limit, distance alone cannot hide the foe placed above.
         s.b().sight = MapData::INF;
         s.hud->drop(s.me().unit->pos + Vec2{30.0f, 30.0f}, 5.0);
         const Vec2 d = s.me().unit->pos - s.b().storm_c;
         // Puts the player 2 inside the storm's edge: for d = (10, -4) the half side is max(10, 4)
         // + 2 = 12.
         s.b().storm_half = std::max(std::abs(d.x), std::abs(d.y)) + 2.0;
         if (s.b().zones.size() > 1) {
           s.b().zone_i = 1;
           // The zone's near edge lies 40 - 5 = 35 from the player, who is therefore outside it.
           s.b().zones[1].c = s.me().unit->pos + Vec2{0.0f, -40.0f};
           s.b().zones[1].half = 5.0;
         }
       }},
      {"edge_pointers_crowd", "last", "oasis+big",
       [](Shot& s) {
         // Three knights off the lower right, side by side: the right edge
         // between the feed and the buttons has no room for all three.
         std::vector<Brawl::Hero*> foes;
         for (const auto& x : s.b().knights)
           if (x->idx != s.h.av->player && x->alive && foes.size() < 3) foes.push_back(x.get());
         // With fewer than three the battle stays as it was played, and the picture is saved all
         // the same.
         if (foes.size() < 3) return;
         s.b().sight = MapData::INF;
         // Set before the projections below, so the layer works in the same content size their
         // points are compared with.
         s.hud->size = s.scr.content;
         s.hud->fell(foes[0]->idx, foes[1]->idx, true);
         s.hud->fell(foes[1]->idx, foes[2]->idx, true);
         const Vec2 sz = s.scr.content;
         std::vector<Vec2> low_right;
         // Tries a circle of radius 24 around the player degree by degree and keeps the spots that
         // land beyond the right edge in the lowest 30% of the height: at 1280 by 720, x over 1290
         // and y between 504 and 720.
         for (int deg = 0; deg < 360; ++deg) {
           const float a = float(deg) * m::PI_F / 180.0f;
           const Vec2 p = s.me().unit->pos + Vec2{std::cos(a), std::sin(a)} * 24.0f;
           const auto q = s.hud->_screen_any(p, 1.2f);
           if (q && q->x > sz.x + 10.0f && q->y > 0.7f * sz.y && q->y < sz.y) low_right.push_back(p);
         }
         for (std::size_t i = 0; i < foes.size() && i < low_right.size(); ++i) {
           // Takes consecutive spots from the middle of the list: with 11 found, (11 - 3) / 2 = 4
           // gives 4, 5 and 6. Under three, min makes the start 0, so the unsigned subtraction
           // cannot wrap.
           foes[i]->unit->pos = low_right[(low_right.size() - std::min<std::size_t>(low_right.size(), 3)) / 2 + i];
           foes[i]->reveal = 5.0;
           foes[i]->gems = 2;
         }
       }},
  };
  for (const Scene& sc : scenes) {
    for (const auto& scr : render_test::SCREENS) {
      for (const char* lang : {"en", "ar"}) {
        SCOPED_TRACE(std::string(sc.name) + " " + scr.tag + " " + lang);
        T::set_lang(lang);
        Shot shot(scr, sc.mode, sc.ground);
        // Fewer than three battles played keeps the tool's caption on show.
        Profile::data["arena_played"] = 1;
        if (sc.play) {
          ASSERT_TRUE(shot.to_play());
          shot.me().tool = "flask";
          shot.me().relics = {};
          shot.me().relics[0] = 1;
          shot.me().relics[1] = 2;
          // Two plates of 700 in the relic tray.
          shot.me().armor = 1400.0;
          shot.me().oath = "storm";
        }
        // Runs after the kit is handed out, so a scene can override it.
        sc.set(shot);
        EXPECT_TRUE(shot.save(sc.name));
      }
    }
  }
}

// Every icon of the layer on one sheet, with its name where the table has one.
TEST_F(ArenaSignsRender, IconSheet) {
  for (const auto& scr : render_test::SCREENS) {
    for (const char* lang : {"en", "ar"}) {
      T::set_lang(lang);
      ArenaHud hud;
      hud.size = scr.content;
      const Image img = render_canvas(
          scr.w, scr.h,
          [&](Canvas& c) {
            c.fill_rect({0, 0, scr.content.x, scr.content.y}, Color::rgb(0x3B2A22));
            // Ten columns between margins of 40: at 1280 wide the gap is 120 and the centres run
            // from 100 to 1180.
            const float gap = (scr.content.x - 80.0f) / 10.0f;
            auto x_of = [&](int i) { return 40.0f + gap * (float(i) + 0.5f); };
            auto caption = [&](std::string_view key, Vec2 at) {
              if (T::has(key)) Ui::put(c, {at.x - gap * 0.5f, at.y + 30.0f, gap, 20.0f}, T::t(key), 13, Ui::CREAM, 2.0f);
            };
            for (int i = 0; i < 10; ++i) {
              const auto& l = ArenaHud::OATH_LOOK[size_t(i)];
              const Vec2 at{x_of(i), 60.0f};
              c.circle(at, 26.0f, Ui::INK);
              c.circle(at, 23.0f, l.color.darkened(0.35f));
              hud.oath_icon(c, l.id, at, 14.0f);
              caption(l.key, at);
            }
            for (int i = 0; i < 9; ++i) {
              const auto& l = ArenaHud::TWIST_LOOK[size_t(i)];
              hud.twist_icon(c, l.id, {x_of(i), 160.0f}, 22.0f);
              hud.twist_icon(c, l.id, {x_of(i), 222.0f}, 22.0f, true);
              caption(l.key, {x_of(i), 222.0f});
            }
            for (int i = 0; i < 4; ++i) {
              const Vec2 at{x_of(i), 330.0f};
              c.circle(at, 37.0f, ArenaView::TOOL_LOOK[size_t(i)].col.darkened(0.5f));
              c.circle_line(at, 39.0f, Ui::INK, 4.0f);
              hud.tool_icon(c, ArenaView::TOOL_LOOK[size_t(i)].id, at, 21.0f);
            }
            hud.crown_icon(c, {x_of(5), 340.0f}, 22.0f);
            hud.wind_icon(c, {x_of(7), 330.0f}, 22.0f);
            hud.caravan_icon(c, {x_of(9), 330.0f}, 3.0f);
            for (int i = 0; i < 6; ++i) {
              const Vec2 at{x_of(i), 450.0f};
              hud.channel_sign(c, at, i, 16.0f, ArenaView::CHANNEL_LOOK[size_t(i)]);
              // The same sign smaller, in the grey of a shut tunnel.
              hud.channel_sign(c, at + Vec2{0.0f, 50.0f}, i, 12.0f, Color(0.55f, 0.52f, 0.48f, 0.3f));
            }
            for (int i = 0; i < int(RELIC_LOOK.size()); ++i)
              relic_disc(c, RELIC_LOOK[size_t(i)].id, {x_of(i), 600.0f}, 24.0f);
            hud._twist_chip(c, "gem_rush", {scr.content.x - 230.0f, 450.0f}, 20.0f);
            hud._twist_chip(c, "winds", {scr.content.x - 230.0f, 520.0f}, 16.0f);
          },
          {Color::black(), false, scr.content});
      const std::string name =
          "icon_sheet_" + std::string(lang) + "_" + std::to_string(scr.w) + "x" + std::to_string(scr.h) + ".png";
      // An empty image fails here before any file is written.
      EXPECT_TRUE(!img.pixels.empty() &&
                  files::atomic_write(render_test::out("arena_hud", name), encode_png(img)));
    }
  }
}

}  // namespace
}  // namespace qv
