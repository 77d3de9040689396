// The fused show: its timing and rectangles by age, the big show drawn about
// the centre, the small card under the ranking with its parts running from
// the start side, and the burst ring when a rival kept the big show away.
// Also the signed numbers of the layer's lines, which read "+24" in Arabic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/text/font.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"

namespace qv {
namespace {

Hud::Fused record(bool big, double shrink, double age) { return Hud::Fused{"sayyaf", age, big, shrink}; }

TEST(HudFused, LookFollowsTheAgeAndTheShrinkTime) {
  struct Case {
    const char* name;
    bool big;
    double shrink, age;
    bool big_on;
    float s;
    bool card_on;
    float card_scale, card_alpha, ring;
  };
  const float half = Ui::cubic(0.5f);
  const Case cases[] = {
      {"big, before its shrink", true, 0.8, 0.4, true, 0, false, 0, 0, -1},
      {"big, half shrunk", true, 0.8, 0.95, true, half, true, Ui::back(0.6f), 1, -1},
      {"big, card fading in", true, 0.8, 0.84, true, Ui::cubic(0.04f / 0.3f), true, Ui::back(0.16f), 1.0f / 3, -1},
      {"big, gone into the card", true, 0.8, 1.2, false, 0, true, 1, 1, -1},
      {"big, card leaving", true, 0.8, 3.05, false, 0, true, 0.925f, 0.5f, -1},
      {"rival at 0.5 s", true, 0.5, 0.65, true, half, true, Ui::back(0.6f), 1, -1},
      {"no big show, at the call", false, 0.0, 0.0, false, 0, false, 0, 0, -1},
      {"no big show, bursting", false, 0.0, 0.25, false, 0, true, 1, 1, 130},
      {"no big show, burst over", false, 0.0, 0.6, false, 0, true, 1, 1, -1},
  };
  const Vec2 size(1280, 720);
  const float left_end = 232;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Hud::FusedLook l = Hud::fused_look(record(k.big, k.shrink, k.age), size, left_end);
    EXPECT_EQ(l.big_on, k.big_on);
    EXPECT_EQ(l.card_on, k.card_on);
    // The card stands under the ranking whatever the language or the age.
    EXPECT_EQ(l.card.x, 30);
    EXPECT_EQ(l.card.y, left_end + 12);
    EXPECT_EQ(l.card.w, 252);
    EXPECT_EQ(l.card.h, 66);
    if (k.big_on) {
      EXPECT_NEAR(l.s, k.s, 1e-4);
      EXPECT_NEAR(l.k, 1 - 0.78f * k.s, 1e-4);
      const Vec2 mid(640, 360), want = mid + (l.card.center() - mid) * double(k.s);
      EXPECT_NEAR(l.centre.x, want.x, 0.01);
      EXPECT_NEAR(l.centre.y, want.y, 0.01);
    }
    if (k.card_on) {
      EXPECT_NEAR(l.card_scale, k.card_scale, 1e-4);
      EXPECT_NEAR(l.card_alpha, k.card_alpha, 1e-4);
    }
    EXPECT_NEAR(l.ring, k.ring, 1e-3);
  }
}

struct Show {
  MatchHarness h;
  std::shared_ptr<Hud> hud = std::make_shared<Hud>();
  RecordingCanvas c;
  // With the intro, so the countdown runs and the bots pick their first fighters.
  Show() {
    h.mv->hud = hud;
    h.mv->intro = true;
  }
  Sim::Squad& me() { return *h.mv->me(); }
  void to_play() {
    h.start();
    h.run_to_go();
    if (me().pending) hud->_choose(0);
    h.run(2);
    for (auto& s : h.mv->sim->squads)
      if (s->idx != me().idx) s->pos = me().pos + Vec2(0.0f, 400.0f);
  }
  void run_to(double age) {
    while (hud->fuse && hud->fuse->age + 1e-9 < age) hud->update(1.0 / 60);
  }
  const std::vector<DrawItem>& draw() {
    c.clear();
    hud->draw(c, {1280, 720});
    return c.items();
  }
  const DrawItem* card_box() {
    for (const DrawItem& d : draw())
      if (d.kind == DrawItem::Kind::RoundBox && d.border == Color(1, 0.82f, 0.25f, 1)) return &d;
    return nullptr;
  }
};

struct Lang {
  explicit Lang(const char* l) { T::set_lang(l); }
  ~Lang() { T::set_lang("ar"); }
};

TEST(HudFused, BigShowRaysRingsAndWordsAboutTheCentre) {
  Lang en("en");
  Show b;
  b.to_play();
  const std::string id = b.me().units.front()->def_id;
  b.hud->fused(id);
  ASSERT_TRUE(b.hud->fuse->big);
  b.run_to(0.4);
  const auto& items = b.draw();
  const Vec2 mid(640, 360);
  int rays = 0, rings = 0;
  for (const DrawItem& d : items) {
    if (d.kind == DrawItem::Kind::Polygon && d.colors.size() == 4 && d.points.size() == 4) {
      // Narrow at 50 px from the centre, 26 px wide at the tip.
      const float inner = (d.points[0] - mid).length(), tip = (d.points[1] - d.points[2]).length();
      if (std::abs(inner - 50) < 1 && std::abs(tip - 26) < 0.5f) ++rays;
    }
    if (d.kind == DrawItem::Kind::Arc && (d.bounds.center() - mid).length() < 1) {
      const float r = d.bounds.w / 2;
      if (std::abs(r - (40 + 620 * 0.4f)) < 8 || std::abs(r - (40 + 620 * 0.3f)) < 8) ++rings;
    }
  }
  EXPECT_EQ(rays, 14);
  EXPECT_EQ(rings, 2) << "the second ring starts 0.1 s after the first";
  const auto title = b.c.texts(T::t("fused"));
  ASSERT_EQ(title.size(), 1u);
  EXPECT_EQ(title[0]->px, 62);
  EXPECT_NEAR(title[0]->bounds.center().y, mid.y - 130, 40);
  const std::string hero = std::string(T::t("hero")) + " " + std::string(T::unit_name(id));
  ASSERT_EQ(b.c.texts(hero).size(), 1u);
  EXPECT_EQ(b.c.texts(hero)[0]->px, 38);
  EXPECT_GT(b.c.texts(hero)[0]->bounds.center().y, mid.y + 120);
  EXPECT_EQ(b.card_box(), nullptr) << "no small card before the shrink";

  // Past the shrink only the card is left, and the feed starts under it.
  b.run_to(1.3);
  b.draw();
  EXPECT_TRUE(b.c.texts(T::t("fused")).empty());
  ASSERT_NE(b.card_box(), nullptr);
}

TEST(HudFused, SmallCardRunsFromTheStartSideInEachLanguage) {
  struct Case {
    const char* lang;
    float face_x, heart_x, dash_x;
  };
  // Card (30, y) 252 wide: the face 36 px in, the chips at 84 and 168 px in.
  for (const Case& k : {Case{"en", 66, 114, 198}, Case{"ar", 246, 198, 114}}) {
    SCOPED_TRACE(k.lang);
    Lang lang(k.lang);
    Show b;
    b.to_play();
    b.hud->fused(b.me().units.front()->def_id);
    b.run_to(1.5);
    const DrawItem* box = b.card_box();
    ASSERT_NE(box, nullptr);
    const float y = b.hud->_left_end + 12;
    EXPECT_NEAR(box->bounds.x, 30, 0.01);
    EXPECT_NEAR(box->bounds.y, y, 0.01);
    EXPECT_NEAR(box->bounds.w, 252, 0.01);
    EXPECT_NEAR(box->bounds.h, 66, 0.01);
    EXPECT_EQ(box->radius, 22);
    const auto& items = b.c.items();
    const auto face = std::find_if(items.begin(), items.end(), [&](const DrawItem& d) {
      return d.kind == DrawItem::Kind::Circle && std::abs(d.bounds.w - 54) < 0.1f && d.color == Hud::INK &&
             box->bounds.contains(d.bounds.center());
    });
    ASSERT_NE(face, items.end());
    EXPECT_NEAR(face->bounds.center().x, k.face_x, 0.5);
    EXPECT_NEAR(face->bounds.center().y, y + 33, 0.5);
    // The factors: health 3.3, damage 2.9, one decimal each.
    const auto hp = b.c.texts("×3.3"), dmg = b.c.texts("×2.9");
    ASSERT_EQ(hp.size(), 1u);
    ASSERT_EQ(dmg.size(), 1u);
    EXPECT_EQ(hp[0]->px, 22);
    EXPECT_LT(std::abs(hp[0]->bounds.center().x - k.heart_x), 60.0f);
    EXPECT_LT(std::abs(dmg[0]->bounds.center().x - k.dash_x), 60.0f);
    EXPECT_EQ(hp[0]->bounds.center().x < dmg[0]->bounds.center().x, std::string(k.lang) == "en");
  }
}

TEST(HudFused, ARivalCloseByGivesTheCardAtOnceWithABurstRing) {
  Lang en("en");
  Show b;
  b.to_play();
  for (auto& s : b.h.mv->sim->squads)
    if (s->idx != b.me().idx && s->alive && !s->units.empty()) {
      s->pos = b.me().pos + Vec2(6.0f, 0.0f);
      break;
    }
  b.hud->fused(b.me().units.front()->def_id);
  ASSERT_FALSE(b.hud->fuse->big);
  b.run_to(0.2);
  b.draw();
  EXPECT_TRUE(b.c.texts(T::t("fused")).empty());
  const DrawItem* box = b.card_box();
  ASSERT_NE(box, nullptr);
  const Vec2 cc = box->bounds.center();
  bool ring = false;
  for (const DrawItem& d : b.c.items())
    if (d.kind == DrawItem::Kind::Arc && (d.bounds.center() - cc).length() < 1 &&
        std::abs(d.bounds.w / 2 - (40 + 360 * float(b.hud->fuse->age))) < 1)
      ring = true;
  EXPECT_TRUE(ring);
  b.run_to(0.6);
  b.draw();
  for (const DrawItem& d : b.c.items())
    EXPECT_FALSE(d.kind == DrawItem::Kind::Arc && (d.bounds.center() - cc).length() < 1 && d.bounds.w > 100)
        << "the ring lasts 0.5 s";
}

// In Arabic lines the sign stays on the number's left ("+24", not "24+"),
// and the line keeps its right-to-left direction; a bare number is left to right.
TEST(HudSigns, SignedNumbersKeepTheSignOnTheLeftInArabic) {
  Lang ar("ar");
  const FontPtr font = Ui::font(800);
  ASSERT_TRUE(font) << "the body font is in assets/fonts";
  struct Case {
    std::string text;
    const char* number;  // the signed number as written
    bool rtl;
  };
  const Case cases[] = {
      {T::f("lgr_pts", 24, 3), "+24", true},   // the league note
      {T::f("trn_coins", 7), "+7", true},      // a sign at the line's start
      {T::f("streak", 3, 10), "+10", true},    // inside brackets, before a percent
      {qv::format("+%d", 0), "+0", false},     // the trophy change
      {qv::format("%d", -4), "-4", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const std::u32string cps = utf8_to_u32(k.text), num = utf8_to_u32(k.number);
    const size_t at = cps.find(num);
    ASSERT_NE(at, std::u32string::npos);
    const ShapedLine& line = TextShaper::shape(*font, k.text, 22);
    EXPECT_EQ(line.rtl, k.rtl);
    // Each code point of the number drawn left of the next one.
    float last = -1e9f;
    for (size_t i = at; i < at + num.size(); ++i) {
      const auto g = std::find_if(line.glyphs.begin(), line.glyphs.end(),
                                  [&](const ShapedGlyph& x) { return x.cluster == i; });
      ASSERT_NE(g, line.glyphs.end()) << "code point " << i;
      EXPECT_GT(g->x, last) << "code point " << i << " of " << k.number;
      last = g->x;
    }
  }
}

}  // namespace
}  // namespace qv
