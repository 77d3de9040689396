// Pictures of the arena pick screen and its neighbours into
// build/arena_hud/<scene>_<ar|en>_<screen>.png, English beside Arabic at the
// usual window and a wide phone: the pick in gems, offline last (a level-20
// fighter's x2 badge, the day's box) and online last (the ranked tag); the
// oath picker (also with the keys' ring); the search connecting and queued; an online battle rejoining
// and lost; the vendetta and the return; the emote menu. The checks are that
// each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/files.hpp"
#include "game/arena_rank.hpp"
#include "game/profile.hpp"
#include "net/net_brawl.hpp"
#include "net/net_client.hpp"
#include "net/net_socket_fake.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "text/text.hpp"
#include "tests/view/arena/arena_shot_fixture.hpp"
#include "tests/view/battle/match_render_fixture.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {
namespace {

class ArenaPickRender : public render_test::RenderTest {};

// A save with a few fighters freed, one at level 20 with wins and a best place.
void a_players_save() {
  Json& f = Profile::data["fighters"];
  for (const char* id : {"sayyaf", "rami", "faris", "hakeem", "tajir", "bahhar"}) f[id]["unlocked"] = true;
  f["rami"]["level"] = 20;
  f["faris"]["level"] = 12;
  Profile::data["arena_hero"] = "rami";
  Profile::data["arena_oath"] = "falcon";
  Profile::data["trophies"] = 1240;
  ArenaRank::hero("rami")["wins"] = 3;
  ArenaRank::hero("rami")["best"] = 2;
  ArenaRank::hero("faris")["wins"] = 1;
  ArenaRank::state()["points"] = 260;
}

Json start_of(const std::string& mode) {
  const int n = mode == "gems" ? 6 : 16;
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("Knight " + std::to_string(i + 1));
  return Json{{"seed", 3},
              {"you", 0},
              {"picks", std::vector<std::string>(std::size_t(n), "rami")},
              {"opts", {{"mode", mode}, {"map", mode == "gems" ? "arena" : "oasis+big"}, {"duo", false}, {"twist", ""}}},
              {"names", names},
              {"humans", {0}},
              {"tick", 30},
              {"snap", 2},
              {"delay", 0.0},
              {"tick0", 0},
              {"battle", mode}};
}

struct Shot {
  // Before the screen: it still reads its connection while it leaves.
  FakeNet fake;
  std::unique_ptr<NetClient> online;
  ArenaHarness h{Json{{"quality", 2}}};
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  std::shared_ptr<Viewport3D> view;
  const render_test::Screen& scr;

  // hero "" waits at the pick; `net` makes an online battle already started.
  Shot(const render_test::Screen& s, const char* mode, const char* hero, const char* url = "", bool net = false)
      : scr(s) {
    a_players_save();
    h.av->ahud = hud;
    h.av->content = s.content;
    h.av->mode = mode;
    h.av->chosen = true;
    h.av->hero_id = hero;
    h.av->net_url = url;
    h.av->twist_ask = "none";
    h.av->arena = std::string(mode) == "gems" ? "arena" : "oasis+big";
    h.av->connect = [this](const std::string& u, const Json& j) {
      return std::make_unique<NetClient>(u, j, fake.maker());
    };
    if (net) {
      online = std::make_unique<NetClient>("ws://arena.test", Json::object(), fake.maker());
      online->start = start_of(mode);
      online->state = "playing";
      online->brawl =
          std::make_unique<NetBrawlReplica>(NetBrawl::from_start(online->start, [](std::span<const uint8_t>) {}));
      h.av->net = online.get();
    }
    view = std::make_shared<Viewport3D>(s.w, s.h);
    h.start();
    view->world = h.av;
    h.av->cam->viewport_size = {s.content.x, s.content.y};
    hud->size = s.content;
  }
  bool to_play() { return h.run_into_play(70); }
  Brawl& b() { return *h.av->brawl; }
  Brawl::Hero& me() { return *h.av->my_hero(); }
  bool save(const std::string& scene) { return arena_shot::save_frame(h, *hud, *view, scr, scene); }
};

struct Scene {
  const char* name;
  const char* mode;
  const char* hero;
  const char* url;
  bool net;
  std::function<bool(Shot&)> set;  // false when the scene could not be reached
};

TEST_F(ArenaPickRender, Scenes) {
  const Scene scenes[] = {
      {"pick_gems", "gems", "", "", false, [](Shot&) { return true; }},
      {"pick_last", "last", "", "", false,
       [](Shot& s) {
         s.hud->_press["card"] = 0.3;
         return true;
       }},
      {"pick_last_online", "last", "", "ws://arena.test", false, [](Shot&) { return true; }},
      {"oath_picker", "last", "", "", false,
       [](Shot& s) {
         s.hud->_oath_open = true;
         s.hud->_press["oaths"] = 2.0;
         return true;
       }},
      {"oath_picker_keys", "last", "", "", false,
       [](Shot& s) {
         s.hud->_oath_open = true;
         s.hud->_press["oaths"] = 2.0;
         s.hud->_oath_focus = 2;
         return true;
       }},
      {"search_connecting", "last", "", "ws://arena.test", false,
       [](Shot& s) {
         s.hud->_pick_tap(s.hud->_fight_rect().center());
         return s.h.av->phase == "search";
       }},
      {"search_queued", "duo", "", "ws://arena.test", false,
       [](Shot& s) {
         s.hud->_pick_tap(s.hud->_fight_rect().center());
         if (s.h.av->phase != "search" || !s.h.av->net) return false;
         s.h.av->net->state = "queued";
         s.h.av->net->queue = Json{{"humans", 5}, {"left", 11.4}, {"max", 16}};
         return true;
       }},
      {"net_rejoining", "gems", "rami", "", true,
       [](Shot& s) {
         s.h.run(30);
         s.h.av->phase = "play";
         s.online->state = "rejoining";
         return s.h.av->online();
       }},
      {"net_lost", "gems", "rami", "", true,
       [](Shot& s) {
         s.h.run(30);
         s.h.av->phase = "play";
         s.h.av->net_lost = true;
         s.hud->banner(std::string(T::t("net_lost")), Color::rgb(0xFFB36A));
         s.hud->_banner_age = 1.0;
         return s.h.av->online();
       }},
      {"vendetta", "last", "rami", "", false,
       [](Shot& s) {
         if (!s.to_play()) return false;
         int foe = -1;
         for (const auto& k : s.b().heroes)
           if (k->is_knight() && k->idx != s.me().idx && k->alive) foe = k->idx;
         if (foe < 0) return false;
         s.b().hero(foe)->name = T::arabic() ? "صقر الصحراء" : "Desert Falcon";
         s.b().hero(foe)->unit->hp = 0.55 * s.b().hero(foe)->unit->max_hp;
         s.me().alive = false;
         s.me().vendetta = 9.2;
         s.me().vendetta_on = foe;
         return true;
       }},
      {"coming_back", "last", "rami", "", false,
       [](Shot& s) {
         if (!s.to_play()) return false;
         s.me().alive = false;
         s.me().back_t = 1.4;
         return true;
       }},
      {"emote_menu", "last", "rami", "", false,
       [](Shot& s) {
         // A seasoned player: the first battles' coaching lines sit where the menu's last row is.
         Profile::data["arena_played"] = 5;
         if (!s.to_play()) return false;
         s.hud->_emote_open = 3.0;
         return true;
       }},
  };
  for (const auto& scr : render_test::SCREENS)
    for (const char* lang : {"en", "ar"})
      for (const Scene& sc : scenes) {
        SCOPED_TRACE(std::string(sc.name) + " " + lang + " " + scr.tag);
        T::set_lang(lang);
        Shot s(scr, sc.mode, sc.hero, sc.url, sc.net);
        ASSERT_TRUE(sc.set(s));
        EXPECT_TRUE(s.save(sc.name));
      }
  T::set_lang("en");
}

}  // namespace
}  // namespace qv
