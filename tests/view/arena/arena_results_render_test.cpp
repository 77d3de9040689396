// Pictures of the arena's ends drawn under Mesa into build/arena/2/, in
// English and Arabic, at 1280x720 and on a wide phone: a gems defeat 7:10;
// a last battle lost 12th with the watch offer; a win after the celebration
// (new rank, two cards, a fresh seal); the rewards plate of a paid battle; a
// duo's 2nd of 8; the final blow at 0.1 s (the player's own) and at 0.5 s
// (another's) over the blow's camera; the celebration at 1.5 s, solo and duo
// with the player out. Each overlay is drawn alone, as the layer's frame
// painter puts it on top. The checks are that each is drawn; the pictures
// are for eyes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/files.hpp"
#include "game/arena_rank.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/scene/node.hpp"
#include "sim/brawl_bot.hpp"
#include "tests/view/battle/match_render_fixture.hpp"
#include "text/text.hpp"
#include "ui/share_card.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {
namespace {

class ArenaResultsRender : public render_test::RenderTest {};

struct End {
  ArenaHarness h{Json{{"quality", 2}}};
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  std::shared_ptr<Viewport3D> view;
  int w, hgt;
  Vec2 content;

  End(const render_test::Screen& s, const char* mode) : w(s.w), hgt(s.h), content(s.content) {
    h.av->ahud = hud;
    h.av->content = content;
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.av->arena = std::string(mode) == "gems" ? "arena" : "oasis+big";
    h.av->twist_ask = "none";
    view = std::make_shared<Viewport3D>(w, hgt);
    h.start();
    view->world = h.av;
    h.av->cam->viewport_size = {content.x, content.y};
    if (std::string(mode) != "gems") {
      EXPECT_TRUE(h.run_to_phase("land"));
      h.av->land_ready();
    }
    EXPECT_TRUE(h.run_to_phase("play"));
    h.run(200);  // the knights are down from the sky
    h.av->_abots.reset();
    hud->size = content;
  }
  ~End() { SceneTree::set_time_scale(1.0); }
  ArenaView& av() { return *h.av; }
  Brawl& b() { return *h.av->brawl; }
  bool save(const std::string& name, const std::function<void(Canvas&)>& overlay) {
    Renderer::shared().time = h.av->_clock;
    if (!view->render()) return false;
    auto tex = view->texture();
    const Image img = render_canvas(
        w, hgt,
        [&](Canvas& c) {
          c.image(tex, {0, 0, content.x, content.y});
          overlay(c);
        },
        {Color::black(), false, content});
    return !img.pixels.empty() && files::atomic_write(render_test::out("arena/2", name), encode_png(img));
  }
  void out(int place) {
    Brawl::Hero& me = *av().my_hero();
    me.alive = false;
    me.place = place;
    me.survived = 74.0;
    av().place = place;
    av().phase = "over";
  }
  void result(int winner, double age) {
    hud->_result = winner;
    hud->_result_age = age;
  }
  // A blow of the player's own (the last rival felled by the player) or another's.
  void blow(bool own, double t) {
    int rival = -1;
    for (const auto& k : b().heroes)
      if (k->is_knight() && k->alive && k->unit && k->idx != av().player) rival = k->idx;
    ASSERT_GE(rival, 0);
    const Brawl::Hero& r = *b().hero(rival);
    av()._last_fall = {r.unit->pos, own ? av().player : -1};
    av()._fell_seen = true;
    ASSERT_TRUE(av()._blow_start(Brawl::Event("over").set("winner", own ? av().player : rival)));
    while (av()._blow_t >= 0.0 && av()._blow_t < t) h.run(1);
  }
};

std::string tag(const render_test::Screen& s, const char* lang) { return std::string("_") + s.tag + "_" + lang + ".png"; }

template <class F>
void each(F f) {
  for (const auto& s : render_test::SCREENS)
    for (const char* lang : {"en", "ar"}) {
      SCOPED_TRACE(std::string(s.tag) + " " + lang);
      T::set_lang(lang);
      f(s, lang);
    }
}

TEST_F(ArenaResultsRender, GemsDefeatSevenToTen) {
  each([](const render_test::Screen& s, const char* lang) {
    End e(s, "gems");
    int mine = 7, theirs = 10;
    for (const auto& k : e.b().heroes) {
      if (!k->is_knight()) continue;
      int& pool = k->team == e.av().my_team ? mine : theirs;
      k->gems = std::min(pool, 4);
      pool -= k->gems;
      k->kos = k->idx % 3;
      k->taken = k->gems + 1;
      k->dealt = 900.0 + 130.0 * k->idx;
    }
    e.av().phase = "over";
    e.result(1 - e.av().my_team, 2.2);
    EXPECT_TRUE(e.save("gems_defeat" + tag(s, lang), [&](Canvas& c) { e.hud->_draw_result(c, e.b()); }));
  });
}

TEST_F(ArenaResultsRender, LastTwelfthWithTheWatchOffer) {
  each([](const render_test::Screen& s, const char* lang) {
    End e(s, "last");
    e.out(12);
    e.av().rank = ArenaRank::record(12, Json{{"hero", "rami"}, {"kos", 1}});
    e.result(-1, 2.4);
    EXPECT_TRUE(e.save("last_12th_watch" + tag(s, lang), [&](Canvas& c) { e.hud->_draw_result(c, e.b()); }));
  });
}

TEST_F(ArenaResultsRender, AWinAfterTheCelebration) {
  each([](const render_test::Screen& s, const char* lang) {
    End e(s, "last");
    e.av().place = 1;
    e.av().my_hero()->place = 1;
    e.av().my_hero()->kos = 6;
    e.av().phase = "over";
    e.b().over = true;
    e.av().rank = Json{{"before", 190}, {"after", 262}, {"gain", 72}, {"up", true},
                       {"done", Json::array({"top3", "win"})}, {"bonus", 65}, {"seal", "stand"}, {"kos", 6}};
    ArenaRank::state()["seals"] = Json{{"stand", true}, {"iron", true}};
    e.result(e.av().player, 3.2);
    EXPECT_TRUE(e.save("last_win" + tag(s, lang), [&](Canvas& c) { e.hud->_draw_result(c, e.b()); }));
  });
}

TEST_F(ArenaResultsRender, APaidBattlesRewards) {
  each([](const render_test::Screen& s, const char* lang) {
    End e(s, "last");
    e.out(3);
    e.b().over = true;
    e.av().paid = Json{{"trophies", 14}, {"coins", 46}, {"cards", 6}, {"streak", 3}, {"bonus", 0.2}};
    e.result(-1, 2.4);
    EXPECT_TRUE(e.save("last_rewards" + tag(s, lang), [&](Canvas& c) { e.hud->_draw_result(c, e.b()); }));
  });
}

TEST_F(ArenaResultsRender, ADuoSecondOfEight) {
  each([](const render_test::Screen& s, const char* lang) {
    End e(s, "duo");
    e.out(2);
    e.b().over = true;
    e.av().rank = ArenaRank::record(2, Json{{"hero", "rami"}, {"kos", 3}, {"duo", true}});
    e.result(-1, 2.4);
    EXPECT_TRUE(e.save("duo_2nd" + tag(s, lang), [&](Canvas& c) { e.hud->_draw_result(c, e.b()); }));
  });
}

TEST_F(ArenaResultsRender, TheFinalBlow) {
  each([](const render_test::Screen& s, const char* lang) {
    for (bool own : {true, false}) {
      End e(s, "last");
      e.blow(own, own ? 0.1 : 0.5);
      ASSERT_GE(e.av()._blow_t, 0.0);
      e.av()._camera_on(0.0);
      EXPECT_TRUE(e.save(std::string(own ? "blow_own_0.1s" : "blow_other_0.5s") + tag(s, lang),
                         [&](Canvas& c) { e.hud->_draw_blow(c); }));
    }
  });
}

TEST_F(ArenaResultsRender, TheCelebration) {
  each([](const render_test::Screen& s, const char* lang) {
    for (const char* mode : {"last", "duo"}) {
      End e(s, mode);
      if (e.b().duo) e.av().my_hero()->alive = false;  // the partner won it
      e.av().my_hero()->kos = 4;
      e.hud->_bars_held = true;
      e.av().phase = "over";
      e.result(e.av().player, 1.5 + 0.5 - ArenaView::WIN_SHOW);
      EXPECT_TRUE(e.save(std::string("celebration_") + mode + tag(s, lang),
                         [&](Canvas& c) { e.hud->_draw_last_knight(c); }));
    }
  });
}

// The same ends through the layer's own frame painter: the play layer under
// its veil at 0.3 s, a lost last battle's results with the watch offer, and a
// gems win's results with the share toast over them.
TEST_F(ArenaResultsRender, TheLayersFrameInTurn) {
  each([](const render_test::Screen& s, const char* lang) {
    {
      End e(s, "gems");
      e.av().phase = "over";
      e.result(e.av().my_team, 0.3);
      EXPECT_TRUE(e.save("frame_veil_0.3s" + tag(s, lang), [&](Canvas& c) { e.hud->draw(c, e.content); }));
    }
    {
      End e(s, "last");
      e.out(12);
      e.av().rank = ArenaRank::record(12, Json{{"hero", "rami"}, {"kos", 1}});
      e.result(-1, 2.4);
      EXPECT_TRUE(e.save("frame_last_12th" + tag(s, lang), [&](Canvas& c) { e.hud->draw(c, e.content); }));
    }
    {
      End e(s, "gems");
      e.av().phase = "over";
      e.result(e.av().my_team, 2.4);
      ShareCard::say(T::t("share_saved"), "/home/player/Pictures/talvek_2027-01-01_22-40-00.png");
      ShareCard::tick(0.5);
      EXPECT_TRUE(e.save("frame_gems_win_toast" + tag(s, lang), [&](Canvas& c) { e.hud->draw(c, e.content); }));
      ShareCard::hush();
    }
  });
}

}  // namespace
}  // namespace qv
