// The match intros headless: each style names the map and the twist and
// shows every squad, the player's own first and ringed in gold; the faces'
// order in both languages; the map card's grid; taps and the fade-out.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/profile.hpp"
#include "net/net_client.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "text/text.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"

namespace qv {
namespace {

struct Style {
  const char* word;
  float r;  // face radius of the squads other than the player's (the lineup's own is 58)
};
const Style STYLES[] = {{"flyover", 27}, {"lineup", 38}, {"banner", 25}, {"mapcard", 28}};

struct Intro {
  MatchHarness h;
  std::shared_ptr<Hud> hud = std::make_shared<Hud>();
  explicit Intro(const char* style, const std::string& mod = "", int squads = 0) {
    Hud::intro_style_sw = style;
    h.mv->hud = hud;
    h.mv->intro = true;
    h.mv->mod = mod;
    if (squads > 0) h.mv->squads = squads;
    h.start();
  }
  ~Intro() { Hud::intro_style_sw = "flyover"; }
  // Seconds since the intro began.
  void at(double t) { h.mv->intro_left = MatchView::INTRO_TIME - t; }
  std::unique_ptr<RecordingCanvas> draw() {
    auto c = std::make_unique<RecordingCanvas>();
    hud->draw(*c, {1280, 720});
    return c;
  }
};

// Circles of radius r and colour col, in drawing order.
std::vector<Vec2> discs(const RecordingCanvas& c, float r, Color col) {
  std::vector<Vec2> out;
  for (const DrawItem* d : c.of(DrawItem::Kind::Circle))
    if (std::fabs(d->bounds.w / 2 - r) < 0.6f && d->color.with_alpha(1) == col) out.push_back(d->bounds.center());
  return out;
}

TEST(HudIntro, EveryStyleNamesMapTwistAndEverySquad) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    for (const Style& st : STYLES) {
      for (const std::string mod : {"", "gem_rush"}) {
        SCOPED_TRACE(std::string(lang) + " " + st.word + " " + mod);
        Intro b(st.word, mod);
        b.at(1.6);
        const auto cp = b.draw();
        const RecordingCanvas& c = *cp;
        EXPECT_FALSE(c.texts(T::t("map_oasis")).empty());
        if (mod.empty()) EXPECT_FALSE(c.texts(T::t("mod_none")).empty());
        else EXPECT_FALSE(c.texts(T::t("mod_gem_rush")).empty());
        const int n = int(b.h.mv->sim->squads.size());
        // Every face sits on an ink disc 4 px wider than its own.
        const float mine = std::string_view(st.word) == "lineup" ? 58.0f : st.r;
        const auto gold = discs(c, mine + 9, Hud::GOLD);
        ASSERT_EQ(gold.size(), 1u) << "only the player's face is ringed in gold";
        const auto inks = discs(c, st.r + 4, Hud::INK);
        EXPECT_EQ(int(inks.size()) + (mine != st.r ? 1 : 0), n);
        // The player's name and every other squad's name.
        EXPECT_FALSE(c.texts(Profile::display_name()).empty());
        for (const auto& s : b.h.mv->sim->squads) {
          if (s->idx != b.h.mv->player) {
            EXPECT_FALSE(c.texts(s->name).empty()) << s->name;
          }
        }
        // The player's face comes first.
        if (mine == st.r) {
          EXPECT_EQ(inks.front(), gold.front());
        }
      }
    }
  }
  T::set_lang("en");
}

// A twist the squad battles do not know (an arena twist id, a newer server's
// word) is no twist: the intro says "Standard match", never a raw key.
TEST(HudIntro, AnUnknownTwistIsShownAsNone) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    for (const char* mod : {"swift_storm", "tailwind"}) {
      SCOPED_TRACE(std::string(lang) + " " + mod);
      Intro b("banner", mod);
      EXPECT_EQ(b.h.mv->sim->mod, "");
      b.at(1.6);
      const auto cp = b.draw();
      EXPECT_FALSE(cp->texts(T::t("mod_none")).empty());
      for (const DrawItem* d : cp->of(DrawItem::Kind::Text)) EXPECT_EQ(d->text.find(mod), std::string::npos) << d->text;
    }
  }
  T::set_lang("en");
}

TEST(HudIntro, FaceOrderRunsFromTheRightInArabicExceptTheLineup) {
  struct Case {
    const char* style;
    float r;
    bool mirrored;
  };
  for (const Case& k : {Case{"mapcard", 28, true}, Case{"banner", 25, true}, Case{"lineup", 38, false},
                        Case{"flyover", 27, false}}) {
    for (const char* lang : {"en", "ar"}) {
      SCOPED_TRACE(std::string(k.style) + " " + lang);
      T::set_lang(lang);
      Intro b(k.style);
      b.at(2.0);
      const auto cp = b.draw();
        const RecordingCanvas& c = *cp;
      const auto inks = discs(c, k.r + 4, Hud::INK);
      ASSERT_GE(inks.size(), 3u);
      const bool rtl = k.mirrored && std::string_view(lang) == "ar";
      // The first row (the map card has five per row).
      for (size_t i = 1; i < std::min<size_t>(inks.size(), 5); ++i) {
        if (rtl) EXPECT_LT(inks[i].x, inks[i - 1].x) << i;
        else EXPECT_GT(inks[i].x, inks[i - 1].x) << i;
      }
    }
  }
  T::set_lang("en");
}

TEST(HudIntro, MapCardGridHoldsFivePerRow) {
  Intro b("anything", "", 6);
  ASSERT_EQ(b.h.mv->sim->squads.size(), 6u);
  b.at(2.0);
  const auto cp = b.draw();
        const RecordingCanvas& c = *cp;
  const auto inks = discs(c, 32, Hud::INK);
  ASSERT_EQ(inks.size(), 6u);
  for (size_t i = 1; i < 5; ++i) EXPECT_FLOAT_EQ(inks[i].y, inks[0].y);
  EXPECT_FLOAT_EQ(inks[5].y - inks[0].y, 98.0f);
  EXPECT_FLOAT_EQ(inks[5].x, inks[0].x);
}

TEST(HudIntro, FacesPopInOneAfterAnother) {
  // Map card: face k from 0.45 + 0.07 k; banner: from 0.4 + 0.05 k.
  struct Case {
    const char* style;
    float r;
    double t;
    size_t shown;
  };
  for (const Case& k : {Case{"mapcard", 28, 0.3, 0}, Case{"mapcard", 28, 0.5, 1}, Case{"mapcard", 28, 0.6, 3},
                        Case{"banner", 25, 0.38, 0}, Case{"banner", 25, 0.47, 2}}) {
    SCOPED_TRACE(std::string(k.style) + " " + std::to_string(k.t));
    Intro b(k.style);
    b.at(k.t);
    // Popping faces are scaled: count every ink disc up to the overshoot.
    size_t n = 0;
    const auto cp = b.draw();  // the drawing outlives the loop over its items
    for (const DrawItem* d : cp->of(DrawItem::Kind::Circle))
      n += d->color.with_alpha(1) == Hud::INK && d->bounds.w > 0.5f && d->bounds.w / 2 <= (k.r + 4) * 1.2f;
    EXPECT_EQ(n, k.shown);
  }
}

TEST(HudIntro, TapsAndTheFadeOut) {
  struct Case {
    double after;
    bool online, skips;
  };
  for (const Style& st : STYLES) {
    for (const Case& k : {Case{0.3, false, false}, Case{1.0, false, true}, Case{1.0, true, false}}) {
      SCOPED_TRACE(std::string(st.word) + " " + std::to_string(k.after) + (k.online ? " online" : ""));
      Intro b(st.word);
      b.at(k.after);
      NetClient link("ws://127.0.0.1:1/", Json::object());
      if (k.online) b.h.mv->net = &link;
      const auto fullp = b.draw();
      const RecordingCanvas& full = *fullp;
      b.hud->_touch_down(3, {640, 360});
      b.hud->_touch_up(3, {640, 360});
      b.h.mv->net = nullptr;
      const double left = b.h.mv->intro_left;
      if (!k.skips) {
        EXPECT_DOUBLE_EQ(left, MatchView::INTRO_TIME - k.after);
        continue;
      }
      EXPECT_LE(left, 0.25);
      // Halfway through the fade everything is on its way out.
      b.h.mv->intro_left = std::string_view(st.word) == "flyover" ? 0.15 : 0.125;
      const auto halfp = b.draw();
      const RecordingCanvas& half = *halfp;
      const auto a = full.texts(T::t("map_oasis")), z = half.texts(T::t("map_oasis"));
      ASSERT_FALSE(a.empty());
      ASSERT_FALSE(z.empty());
      const bool moved = z.front()->bounds.y != a.front()->bounds.y || z.front()->bounds.h != a.front()->bounds.h;
      EXPECT_TRUE(moved) << "the name moves or shrinks as the intro fades";
    }
  }
}

TEST(HudIntro, ShowcaseDrawsItsTwoLinesAndNothingElseOfTheBar) {
  Hud::intro_style_sw = "flyover";
  MatchHarness h;
  auto hud = std::make_shared<Hud>();
  h.mv->hud = hud;
  h.mv->showcase = true;
  h.start();
  h.run_to_go();
  RecordingCanvas empty;
  hud->draw(empty, {1280, 720});
  hud->showcase_text = "Sayyaf";
  hud->showcase_sub = "The sword of the oasis";
  RecordingCanvas c;
  hud->draw(c, {1280, 720});
  const auto big = c.texts("Sayyaf"), sub = c.texts("The sword of the oasis");
  ASSERT_EQ(big.size(), 1u);
  ASSERT_EQ(sub.size(), 1u);
  EXPECT_EQ(big.front()->px, 58);
  EXPECT_EQ(big.front()->color, Color::rgb(0xFFD23F));
  EXPECT_EQ(sub.front()->px, 30);
  EXPECT_LT(big.front()->pen.y, sub.front()->pen.y);
  EXPECT_EQ(c.of(DrawItem::Kind::Text).size(), empty.of(DrawItem::Kind::Text).size() + 2)
      << "no lines until the film maker sets them";
  EXPECT_TRUE(c.texts(T::t("you")).empty()) << "no ranking in showcase mode";
}

}  // namespace
}  // namespace qv
