// Pictures of the arena heads-up layer over the drawn battle, into
// build/arena_hud/<scene>_<ar|en>_<screen>.png, English beside Arabic at the
// usual window and a wide phone. The checks are that each is drawn; the
// pictures are for eyes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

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
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

// Adds nothing to the shared render fixture except a suite name of its own.
class ArenaHudRender : public render_test::RenderTest {};

using arena_shot::Shot;

// One picture to take: the battle's mode and ground, and the function that bends a running battle
// into the wanted state just before it is drawn.
struct Scene {
  const char* name;
  const char* mode;
  const char* ground;
  std::function<void(Shot&)> set;
  // False leaves the battle where it started, for a scene that has to be caught before play. Rows
  // that omit it are run to play first.
  bool play = true;
};

// The first living knight who is neither the player nor his partner, or null when none is left, so
// callers have to test it.
const Brawl::Hero* other_knight(Shot& s) {
  for (const auto& x : s.b().knights)
    if (x->idx != s.h.av->player && x->alive && x->idx != s.h.av->mate()) return x.get();
  return nullptr;
}

TEST_F(ArenaHudRender, Scenes) {
  const Scene scenes[] = {
      {"gems_hold", "gems", "arena",
       [](Shot& s) {
         s.b().hold_team = s.h.av->my_team;
         // 7.3 s left is shown rounded up, as 8.
         s.b().hold_left = 7.3;
         s.me().ammo = 1.5;
         s.me().power = 1.0;
         s.hud->took(s.h.av->my_team);
       }},
      {"gems_respawn", "gems", "arena",
       [](Shot& s) {
         s.me().alive = false;
         s.me().respawn_t = 2.1;
       }},
      {"gems_overtime", "gems", "arena",
       [](Shot& s) {
         s.b().overtime = true;
         // Leaves 12.3 s of the overtime. The clock is set directly and not run there, so the
         // overtime flag is set by hand as well.
         s.b().time = s.b().match_time + Brawl::OVERTIME - 12.3;
       }},
      {"last_busy", "last", "oasis+big",
       [](Shot& s) {
         s.me().armor = 1400;
         // A knight beside the player, and the storm's square shut just past him.
         Brawl::Hero* k = const_cast<Brawl::Hero*>(other_knight(s));
         if (k) k->unit->pos = s.me().unit->pos + Vec2{4.0f, -1.0f};
         // These steps come before the storm is placed, because its size below is worked out from
         // where the player stands after them.
         s.h.run(12);
         const Vec2 d = s.me().unit->pos - s.b().storm_c;
         // The storm's square is measured by the larger of the two offsets. A player at (10, -4)
         // from its centre gives a half side of 9, which puts him 1 outside the edge.
         s.b().storm_half = std::max(std::abs(d.x), std::abs(d.y)) - 1.0;
         if (k) {
           s.b().crown = k->idx;
           s.hud->say(k->idx, T::arabic() ? "كفو" : "Nice!");
           for (int i = 0; i < 3; ++i)
             s.hud->blow(MapView::v3(k->unit->pos, 3.0f), k->unit->id, 450, Color::rgb(0xFFE45C));
           // The other colour stays a number of its own beside the three yellow hits, which merge
           // into 1350.
           s.hud->blow(MapView::v3(k->unit->pos, 3.0f), k->unit->id, 200, Color::rgb(0x9CD0FF));
         }
         s.hud->say(s.h.av->player, T::arabic() ? "هلا" : "Hi!");
         s.hud->hit_from({1, 0});
         s.hud->hit_from({-0.5f, 1.0f});
         // With the return below these make four feed entries, as many as the feed holds, so none
         // is pushed out of the picture.
         s.hud->fell(s.h.av->player, 5, false);
         s.hud->fell(-1, 6, false);
         s.hud->fell(7, 8, false);
         s.hud->came_back(9);
         s.hud->update(0.25);
       }},
      {"duo_partner_down", "duo", "oasis+big",
       [](Shot& s) {
         Brawl::Hero& m = *s.b().hero(s.h.av->mate());
         m.down = true;
         m.unit->hp = m.unit->max_hp * 0.2;
         m.unit->pos = s.me().unit->pos + Vec2{2.0f, 0.0f};
         s.hud->fell(3, m.idx, true);
         s.h.run(6);
         s.hud->update(0.3);
       }},
      // The longest names in the knock-out feed, a downed one among them.
      {"feed_long_names", "duo", "oasis+big",
       [](Shot& s) {
         std::vector<Brawl::Hero*> ks;
         for (const auto& x : s.b().heroes)
           if (x->npc.empty() && x->idx != s.h.av->player && x->idx != s.h.av->mate()) ks.push_back(x.get());
         // With fewer than four other knights the scene is still drawn, just without its feed.
         if (ks.size() < 4) return;
         ks[0]->name = "Abu_Nasser_777";
         ks[1]->name = "عبدالرحمن الصقر";
         ks[2]->name = "WWWWWWWWWWWWWW";
         ks[3]->name = "ذئب الصحراء";
         // Downed, knocked out, downed by no hero and back again: each kind of line appears once
         // with a long name, and the four together fill the feed.
         s.hud->fell(ks[0]->idx, ks[1]->idx, true);
         s.hud->fell(ks[2]->idx, ks[3]->idx, false);
         s.hud->fell(-1, ks[2]->idx, true);
         s.hud->came_back(ks[1]->idx);
         s.hud->update(0.5);
       }},
      {"watch_backing", "last", "oasis+big",
       [](Shot& s) {
         s.me().alive = false;
         // The result has to be in before watching is switched on, since watch mode is entered
         // from the results.
         s.hud->finished(-1);
         s.hud->set_watching(true);
         if (const Brawl::Hero* k = other_knight(s)) {
           s.h.av->_watch = k->idx;
           s.h.av->backed = k->idx;
         }
       }},
      {"count_coaching", "gems", "arena",
       [](Shot& s) {
         // Steps one frame at a time from the start of the count until 2.6 s or less are left; a
         // longer run could overshoot into play.
         s.h.run_to_phase("count");
         while (s.h.av->count_left > 2.6) s.h.run(1);
       },
       false},
      {"aim_cancel", "gems", "arena",
       [](Shot& s) {
         // content is the size of the screen, so this point lies 300 in from the right edge and
         // 250 up from the bottom, on the attack's half.
         const Vec2 p{s.scr.content.x - 300.0f, s.scr.content.y - 250.0f};
         s.hud->_down(9, p);
         s.hud->_move(9, p + Vec2{90.0f, -40.0f});
         // The finger went about 98 out and is now about 9 from the press, inside the dead zone.
         // It is not lifted, so the picture shows an aim that would be called off on release.
         s.hud->_move(9, p + Vec2{8.0f, 4.0f});
       }},
      // A first battle: the coaching beside the open emote menu and a held tool with its caption.
      {"coaching_last", "last", "oasis+big",
       [](Shot& s) {
         s.me().tool = "flask";
         s.hud->_emote_open = 3.0;
         s.h.av->go_age = 2.0;
       }},
      {"coaching_roll", "last", "oasis+big",
       [](Shot& s) {
         s.me().tool = "flask";
         s.hud->_emote_open = 3.0;
         // The same state as the scene before but later after the start, since the coaching goes
         // by this age.
         s.h.av->go_age = 10.0;
       }},
      {"coaching_duo", "duo", "oasis+big", [](Shot& s) { s.h.av->go_age = 2.0; }},
      {"coaching_gems_roll", "gems", "arena",
       [](Shot& s) {
         s.hud->_emote_open = 3.0;
         s.h.av->go_age = 10.0;
       }},
      // A knight off the right edge at the roll's height: its pointer slides clear of the button.
      {"pointer_by_roll", "last", "oasis+big",
       [](Shot& s) {
         Brawl::Hero* k = s.foe();
         if (!k) return;
         // The other knights are taken out so that a single pointer remains; guards and crates are
         // left alone.
         for (auto& x : s.b().heroes)
           if (x->is_knight() && x.get() != k && x->idx != s.h.av->player) x->alive = false;
         s.b().sight = MapData::INF;
         k->reveal = 5.0;
         k->gems = 2;
         // Set by hand because the button's place and the projections below are worked out from it
         // before the picture is drawn.
         s.hud->size = s.scr.content;
         // The first place round the player whose projection leaves the right edge nearest the roll's height.
         const Vec2 roll = s.hud->_roll_at(), mid = s.scr.content * 0.5f;
         float best = 1e9f;
         Vec2 at = k->unit->pos;
         // Tries 121 places on a ring of 24 round the player, one per degree. If none leaves the
         // right edge the knight stays where he was.
         for (int deg = -60; deg <= 60; ++deg) {
           const float a = float(deg) * m::PI_F / 180.0f;
           const Vec2 p = s.me().unit->pos + Vec2{std::cos(a), std::sin(a)} * 24.0f;
           const auto q = s.hud->_screen_any(p, 1.2f);
           if (!q || q->x < s.scr.content.x) continue;
           const Vec2 d = (*q - mid).normalized();
           // Follows the line from the screen's middle to the knight up to 60 inside the right
           // edge. On a 1280 by 720 screen with direction (0.96, 0.28) that is 360 + 0.28 × 580 /
           // 0.96, about 529. The floor of 0.01 keeps a nearly upright line from dividing by zero.
           const float y = mid.y + d.y * (s.scr.content.x * 0.5f - 60.0f) / std::max(0.01f, d.x);
           if (std::abs(y - roll.y) < best) {
             best = std::abs(y - roll.y);
             at = p;
           }
         }
         k->unit->pos = at;
       }},
      {"tunnel_veil", "last", "arena_town",
       [](Shot& s) {
         s.b().aflaj = true;
         // Halfway through the tunnel's time, away from both its ends.
         s.me().under = Brawl::TUNNEL_TIME * 0.5;
       }},
  };
  for (const Scene& sc : scenes) {
    for (const auto& scr : render_test::SCREENS) {
      for (const char* lang : {"en", "ar"}) {
        SCOPED_TRACE(std::string(sc.name) + " " + scr.tag + " " + lang);
        // The language is set before the scene runs, because some scenes choose their words by it
        // while setting up.
        T::set_lang(lang);
        Shot shot(scr, sc.mode, sc.ground);
        // A player with no battles behind him gets the coaching. It is chosen by the scene's name,
        // so a new coaching scene must have "coaching" in it, as "count_coaching" has; the others
        // count as a sixth battle.
        Profile::data["arena_played"] = std::string(sc.name).find("coaching") != std::string::npos ? 0 : 5;
        if (sc.play) {
          ASSERT_TRUE(shot.to_play());
        }
        sc.set(shot);
        EXPECT_TRUE(shot.save(sc.name));
      }
    }
  }
  // The language is shared by the whole program, so it is put back for the tests that follow.
  T::set_lang("en");
}

}  // namespace
}  // namespace qv
