// Pictures of a squad battle with the heads-up layer, drawn under Mesa into
// build/hud/, in English and Arabic: a fight with cards (one fusing) and the
// shows, the intro card, the results won and busted, the lost link, the big
// map and the left-handed layout, at 1280×720 and 2400×1080 (1600×720 of
// content). The checks are that each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/files.hpp"
#include "game/profile.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "sim/bot.hpp"
#include "tests/view/battle/match_render_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"

namespace qv {
namespace {

// The layer with a bot's thumb on the stick, as a player would steer.
class ThumbHud : public Hud {
 public:
  Vec2 thumb;
  bool thumb_turbo = false;
  Vec2 move_dir() const override { return thumb; }
  bool turbo() const override { return thumb_turbo; }
};

class HudRender : public render_test::RenderTest {};

struct Battle : render_test::Shot<ThumbHud> {
  std::unique_ptr<BotBrain> bot;

  using Shot::Shot;
  void start() {
    Shot::start();
    if (h.mv->player >= 0) bot = std::make_unique<BotBrain>(*h.mv->sim, h.mv->player, 99);
  }
  // The bot steers; cards are left to the screen unless `pick` is on.
  void play(double seconds, bool pick = true) {
    const int n = int(seconds * 30.0);
    for (int i = 0; i < n; ++i) {
      if (bot && pick && !h.mv->before_go()) {  // the bot would take the cards too
        auto pending = h.mv->me() ? h.mv->me()->pending : std::nullopt;
        bot->update(Defs::TICK);
        if (const auto* s = h.mv->me()) {
          hud->thumb = s->move;
          hud->thumb_turbo = s->turbo_held;
        }
        (void)pending;
      }
      if (pick && h.mv->me() && h.mv->me()->pending && hud->_cards_t > 1.0) hud->_choose(0);
      h.tree.frame(Defs::TICK);
    }
  }
  bool save(const std::string& name) { return save_to("hud", name); }
};

// The event line's picture (the treasure thief beside his line) stands beside
// the plate, and never on the ranking, the minimap or another plate of the top
// bar: with no room on either side it is left out.
TEST_F(HudRender, TheEventLinesPictureKeepsOffTheTopBar) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    Battle b(1280, 720, {1280, 720});
    b.start();
    b.play(3.0);
    const Vec2 size{1280, 720};
    struct Case {
      std::string text;
      bool shown;
    };
    const Case cases[] = {{std::string(T::t("ev_runner")), false}, {"!", true}};
    for (const Case& k : cases) {
      SCOPED_TRACE(k.text);
      b.hud->banner(k.text, Color::rgb(0xC77DFF), "monsters/runner");
      b.hud->banner_now->age = 1.0;
      RecordingCanvas c(size);
      b.hud->draw(c, size);
      int pics = 0;
      for (const DrawItem& it : c.items()) {
        if (it.kind != DrawItem::Kind::Image || it.texture != Ui::tex("monsters/runner").get()) continue;
        ++pics;
        for (const Rect& r : b.hud->_top_plates())
          EXPECT_TRUE(it.bounds.intersect(r).empty()) << "the picture on a plate";
      }
      if (k.shown) {
        EXPECT_EQ(pics, 1);
      }
      EXPECT_TRUE(b.save(std::string("event_picture_") + (k.shown ? "short_" : "long_") + lang + ".png"));
    }
  }
  T::set_lang("en");
}

TEST_F(HudRender, FightWithCardsAndShowsInBothLanguages) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    Battle b(1280, 720, {1280, 720});
    b.start();
    b.play(35.0);
    auto& mv = *b.h.mv;
    Sim::Squad* me = mv.me();
    ASSERT_NE(me, nullptr);
    // An open choice with a card that would fuse: two copies held.
    if (!me->units.empty() && me->units.front()) {
      const std::string id = me->units.front()->def_id;
      Sim::Offer o;
      o.options = {id, std::string(Defs::UNITS.at(3).id), std::string(Defs::UNITS.at(7).id)};
      me->pending = o;
      b.play(0.9, false);  // the cards fly in
    }
    b.hud->kill_pop({me->pos.x + 2, 1.5f, me->pos.y}, 3, Hud::RED);
    b.hud->banner(T::f("you_busted_squad", "Saqr"), Color::rgb(0xFFD23F), "monsters/runner");
    b.hud->feed(std::string(T::t("storm_square")));
    for (int i = 0; i < 6; ++i) b.hud->damage_number({me->pos.x + 1, 1.6f, me->pos.y - 1}, 12 + i, false);
    b.h.tree.frame(0.12);
    EXPECT_TRUE(b.save(std::string("fight_") + lang + ".png"));
  }
}

TEST_F(HudRender, WideScreenAndLefty) {
  Battle b(2400, 1080, {1600, 720}, Json{{"quality", 2}, {"lefty", true}});
  b.start();
  b.play(25.0);
  EXPECT_TRUE(b.save("lefty_2400.png"));
}

// A chat word over a squad reads as ink letters on a pale bubble, in both
// languages: within the word's own box the light bubble shows between the
// strokes (an ink outline round ink letters fills that box in).
TEST_F(HudRender, ChatWordsReadAsInkLettersOnAPaleBubble) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    Battle b(1280, 720, {1280, 720});
    b.start();
    b.play(6.0);
    Sim::Squad* me = b.h.mv->me();
    ASSERT_NE(me, nullptr);
    const std::string word(T::arabic() ? Profile::EMOTES_DEFAULT[1] : Profile::EMOTES_DEFAULT_EN[1]);
    b.hud->emote(me->idx, word);
    b.hud->emotes[me->idx].age = 1.0;
    RecordingCanvas rec({1280, 720});
    b.hud->draw(rec, {1280, 720});
    const auto drawn = rec.texts(word);
    ASSERT_EQ(drawn.size(), 1u);
    const Rect r = drawn[0]->bounds;
    const Image img = b.picture();
    ASSERT_FALSE(img.empty());
    int dark = 0, all = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(img.height, int(r.bottom())); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(img.width, int(r.right())); ++x) {
        const uint8_t* p = img.at(x, y);
        dark += 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2] < 90;
        ++all;
      }
    ASSERT_GT(all, 100);
    std::printf("CHAT %s: %.0f %% of the word's box is dark\n", lang, 100.0 * dark / all);
    EXPECT_LT(double(dark) / all, 0.7) << "the word is a dark blob";
    EXPECT_TRUE(Battle::save_image("hud", std::string("chat_word_") + lang + ".png", img));
  }
}

TEST_F(HudRender, IntroAndCountdown) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    Battle b(1280, 720, {1280, 720});
    b.h.mv->intro = true;
    b.start();
    b.h.run(60);
    EXPECT_TRUE(b.save(std::string("intro_") + lang + ".png"));
  }
}

TEST_F(HudRender, ResultsLostLinkAndBigMap) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    {
      Battle b(1280, 720, {1280, 720});
      b.h.mv->map_name = "wadi";
      b.start();
      b.play(20.0);
      b.hud->big_map = true;
      b.h.run(30);
      EXPECT_TRUE(b.save(std::string("big_map_wadi_") + lang + ".png"));
    }
    {
      Battle b(1280, 720, {1280, 720});
      b.start();
      b.play(20.0);
      b.hud->link_test = Hud::Link{true, "failed", 0.0, "match_over", true, false};
      b.h.run(2);
      EXPECT_TRUE(b.save(std::string("lost_link_") + lang + ".png"));
    }
    {
      // The developer's network line (--netstats) in a battle going well.
      Battle b(1280, 720, {1280, 720});
      b.start();
      b.play(20.0);
      b.hud->link_test = Hud::Link{true, "playing", 0.0, "", true, false, 64.0, 3.2, 0.41};
      Hud::net_overlay = true;
      b.h.run(2);
      EXPECT_TRUE(b.save(std::string("net_line_") + lang + ".png"));
      Hud::net_overlay = false;
    }
    for (bool busted : {false, true}) {
      Battle b(1280, 720, {1280, 720});
      b.start();
      b.play(20.0);
      b.hud->show_results(busted);
      b.h.run(80);
      EXPECT_TRUE(b.save(std::string(busted ? "results_busted_" : "results_") + lang + ".png"));
    }
  }
}

}  // namespace
}  // namespace qv
