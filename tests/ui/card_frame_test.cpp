// Card frames drawn on the recording canvas: which ids draw, sizes that
// clamp, small rings, the card border's stripes and the title banner's fit.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/style_rules.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/text/font.hpp"
#include "text/text.hpp"
#include "ui/card_frame.hpp"
#include "ui/ui.hpp"
#include "ui_kit_fixture.hpp"

namespace qv {
namespace {

// Kept by hand and compared in size with the style table, so a frame added to the table fails the
// first test until it is listed here too.
constexpr const char* FRAMES[] = {"f_sadu",    "f_gold",   "f_blades", "f_crown", "f_cv_rope",
                                  "f_st_dune", "f_nt_sky", "f_palm",   "f_week"};

class CardFrameTest : public test::KitTest {
 protected:
  size_t count(DrawItem::Kind k) const { return ci.of(k).size(); }
};

TEST_F(CardFrameTest, EveryFrameOfTheTableHasALookAndDraws) {
  size_t frames = 0;
  for (const auto& it : StyleRules::ITEMS) {
    if (it.kind != "frame") continue;
    ++frames;
    EXPECT_NE(CardFrame::look_of(it.id), nullptr) << it.id;
  }
  EXPECT_EQ(frames, std::size(FRAMES));
  for (const char* id : FRAMES)
    for (float r : {20.0f, 60.0f}) {
      ci.clear();
      CardFrame::ring(ci, {200.0f, 200.0f}, r, id, 1.7f);
      // Two items are the base band alone, ink and colour, so more than two means that the frame's
      // own details were drawn as well, even at radius 20.
      EXPECT_GT(ci.items().size(), 2u) << id << " r=" << r;
      ci.clear();
      CardFrame::rect(ci, {100.0f, 100.0f, 200.0f, 280.0f}, id, 1.7f);
      EXPECT_GE(ci.items().size(), 4u) << id;
    }
}

// The ids mix empty, unknown and wrong-kind ones: a title or other style given to ring and rect, a
// frame given to title. The canvas is not cleared between calls, so a single item from any of them
// fails the check at the end.
TEST_F(CardFrameTest, WrongKindsAndUnknownIdsDrawNothing) {
  for (std::string_view id : {"", "t_rain", "k_gold", "r_flame", "f_nope"}) {
    CardFrame::ring(ci, {100.0f, 100.0f}, 40, id, 0);
    CardFrame::rect(ci, {0.0f, 0.0f, 100.0f, 140.0f}, id, 0);
  }
  for (std::string_view id : {"", "f_gold", "k_gold", "t_nope"}) CardFrame::title(ci, {0.0f, 0.0f, 300.0f, 40.0f}, id, 24);
  EXPECT_TRUE(ci.items().empty());
}

TEST_F(CardFrameTest, RingBandWidthAndPointCountClamp) {
  // The band is 0.16 of the radius but at least 3: radius 10 would give 1.6 and gets 3, radius 200
  // gives 32. The point count stays between 24 and 96.
  EXPECT_FLOAT_EQ(CardFrame::ring_width(10), 3);
  EXPECT_EQ(CardFrame::ring_segments(10), 24);
  EXPECT_FLOAT_EQ(CardFrame::ring_width(200), 32);
  EXPECT_EQ(CardFrame::ring_segments(200), 96);
  EXPECT_EQ(CardFrame::ring_segments(50), 60);
  // the base band: ink under the band colour, on the band's middle radius
  CardFrame::ring(ci, {0.0f, 0.0f}, 50, "f_sadu", 0);
  auto arcs = ci.of(DrawItem::Kind::Arc);
  ASSERT_GE(arcs.size(), 2u);
  EXPECT_EQ(arcs[0]->color, CardFrame::INK);
  // At radius 50 the band is 0.16 · 50 = 8 wide, and the ink is 3 wider so that it shows 1.5 on
  // each side. The arc's radius is 50 + 8 / 2 = 54, which puts the band's inner edge on the
  // circle.
  EXPECT_FLOAT_EQ(arcs[0]->width, 8 + 3);
  EXPECT_FLOAT_EQ(arcs[0]->radius, 54);
  EXPECT_EQ(arcs[1]->color, Color::rgb(0xB0302A));
  EXPECT_FLOAT_EQ(arcs[1]->width, 8);
  EXPECT_EQ(count(DrawItem::Kind::Polygon), 25u);  // clamp(0.5·50) diamonds
}

TEST_F(CardFrameTest, SmallRingsLeaveOutTheirDetails) {
  // gold: the glint's star only on big rings (a star is one polygon)
  CardFrame::ring(ci, {0.0f, 0.0f}, 20, "f_gold", 1);
  EXPECT_EQ(count(DrawItem::Kind::Polygon), 0u);
  ci.clear();
  CardFrame::ring(ci, {0.0f, 0.0f}, 60, "f_gold", 1);
  EXPECT_EQ(count(DrawItem::Kind::Polygon), 1u);

  // blades: rivets only on big rings
  ci.clear();
  CardFrame::ring(ci, {0.0f, 0.0f}, 20, "f_blades", 0);
  EXPECT_EQ(count(DrawItem::Kind::Circle), 0u);
  ci.clear();
  CardFrame::ring(ci, {0.0f, 0.0f}, 60, "f_blades", 0);
  EXPECT_EQ(count(DrawItem::Kind::Circle), 8u);

  // crown: 0.9·r wide and no jewels when small; 0.44·r wide and based
  // 0.25·w outside the edge at r = 60
  ci.clear();
  CardFrame::ring(ci, {0.0f, 0.0f}, 20, "f_crown", 0);
  auto polys = ci.of(DrawItem::Kind::Polygon);
  ASSERT_EQ(polys.size(), 1u);
  // The crown spans 0.56 of its width to each side, and at radius 20 the width is 0.9 · 20 = 18,
  // so the bounds are 20.16 wide.
  EXPECT_NEAR(polys[0]->bounds.w, 2 * 0.56f * 18, 0.01f);
  EXPECT_EQ(count(DrawItem::Kind::Circle), 0u);
  ci.clear();
  CardFrame::ring(ci, {0.0f, 0.0f}, 60, "f_crown", 0);
  polys = ci.of(DrawItem::Kind::Polygon);
  ASSERT_EQ(polys.size(), 1u);
  float w = 0.16f * 60, cw = 0.44f * 60;
  EXPECT_NEAR(polys[0]->bounds.w, 2 * 0.56f * cw, 0.01f);
  // y grows downwards, so the crown above the ring has a negative bottom. At radius 60 the band is
  // 9.6 and the base sits at -(60 + 2.4) = -62.4.
  EXPECT_NEAR(polys[0]->bounds.bottom(), -(60 + 0.25f * w), 0.01f);
  EXPECT_EQ(count(DrawItem::Kind::Circle), 3u);
  ci.clear();
  // Radius 59 falls just under the change of layout: the base moves out to 0.7 of the band's
  // width, where radius 60 has 0.25.
  CardFrame::ring(ci, {0.0f, 0.0f}, 59, "f_crown", 0);
  EXPECT_NEAR(ci.of(DrawItem::Kind::Polygon)[0]->bounds.bottom(), -(59 + 0.7f * 0.16f * 59), 0.01f);

  // night sky: five stars of 0.75·w·(0.7 + 0.3·tw) when small, twelve otherwise
  ci.clear();
  CardFrame::ring(ci, {0.0f, 0.0f}, 20, "f_nt_sky", 0);
  polys = ci.of(DrawItem::Kind::Polygon);
  ASSERT_EQ(polys.size(), 5u);
  float tw0 = 0.55f;  // sin(0) at t = 0, k = 0
  // 3.2 is the band width at radius 20, from 0.16 · 20.
  EXPECT_NEAR(polys[0]->bounds.w, 2 * 0.75f * 3.2f * (0.7f + 0.3f * tw0), 0.1f);
  ci.clear();
  CardFrame::ring(ci, {0.0f, 0.0f}, 60, "f_nt_sky", 0);
  EXPECT_EQ(count(DrawItem::Kind::Polygon), 12u);
}

TEST_F(CardFrameTest, CardBorderWidthClampsAndStripesGoInkBandLine) {
  // The first card lies between the limits; the other two hit the upper one, 7, and the lower one,
  // 3.
  EXPECT_FLOAT_EQ(CardFrame::border_width({0, 0, 100, 140}), 3.5f);
  EXPECT_FLOAT_EQ(CardFrame::border_width({0, 0, 400, 600}), 7);
  EXPECT_FLOAT_EQ(CardFrame::border_width({0, 0, 50, 50}), 3);

  Rect card(100, 100, 400, 600);
  CardFrame::rect(ci, card, "f_nt_sky", 0);
  auto boxes = ci.of(DrawItem::Kind::RoundBox);
  ASSERT_EQ(boxes.size(), 3u);
  // The three stripes share one outline, grown by half of the 7 wide border. Since they lie on top
  // of each other, the order checked below matters: ink first, then band, then line.
  for (auto* b : boxes) EXPECT_EQ(b->bounds, card.grown(3.5f));
  EXPECT_EQ(boxes[0]->border, CardFrame::INK);
  EXPECT_EQ(boxes[1]->border, Color::rgb(0x1C2E6A));
  EXPECT_EQ(boxes[2]->border, Color::rgb(0x9CC8FF));
  EXPECT_EQ(count(DrawItem::Kind::Polygon), 6u);  // six stars on the edges
}

TEST_F(CardFrameTest, CupIsTwoHandlesFootBowlAndShine) {
  CardFrame::_cup(ci, {50.0f, 100.0f}, 10);
  EXPECT_EQ(count(DrawItem::Kind::Arc), 4u);
  auto polys = ci.of(DrawItem::Kind::Polygon);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_NEAR(polys[0]->bounds.bottom(), 100, 0.01f);  // stands on its base
  // At size 10 the rim is 26 above the base point, so the cup stands 2.6 times its size high.
  EXPECT_NEAR(polys[1]->bounds.y, 100 - 26, 0.01f);    // the bowl's rim
}

TEST_F(CardFrameTest, TitleBannerFitsAndHugsItsSide) {
  const Rect row(100, 50, 600, 40);
  std::string_view text = T::t("sty_t_champion");
  // Clears the canvas first, so the one polygon found belongs to this call. It uses EXPECT and
  // returns an empty Rect when nothing was drawn, as a lambda with a result cannot use ASSERT.
  auto banner = [&](int side) {
    ci.clear();
    CardFrame::title(ci, row, "t_champion", 26, side);
    auto polys = ci.of(DrawItem::Kind::Polygon);
    EXPECT_EQ(polys.size(), 1u);
    return polys.empty() ? Rect() : polys[0]->bounds;
  };
  Rect mid = banner(0), left = banner(-1), right = banner(1);
  EXPECT_NEAR(mid.center().x, row.center().x, 0.01f);
  EXPECT_FLOAT_EQ(left.x, row.x);
  EXPECT_FLOAT_EQ(right.right(), row.right());
  float ink = Ui::ink(Ui::font(800), text, 26).w;
  // The banner adds 1.6 times the row's height to the text's width, here 64. The row is wide
  // enough, so the text keeps its 26 px.
  EXPECT_NEAR(mid.w, ink + 1.6f * 40, 0.01f);
  ASSERT_EQ(ci.texts(text).size(), 1u);
  EXPECT_EQ(ci.texts(text)[0]->px, 26);
  StyleRules::Color sc = StyleRules::color_of("t_champion");
  EXPECT_EQ(ci.texts(text)[0]->color, Color(sc.r, sc.g, sc.b).lightened(0.35f));

  // too narrow even at 10 px: drawn at 10, centred, the banner as wide as the row
  ci.clear();
  Rect tight(0, 0, 70, 40);
  CardFrame::title(ci, tight, "t_champion", 26, 0);
  ASSERT_EQ(ci.texts(text).size(), 1u);
  EXPECT_EQ(ci.texts(text)[0]->px, 10);
  EXPECT_FLOAT_EQ(ci.of(DrawItem::Kind::Polygon)[0]->bounds.w, 70);

  // a fitting size in between
  ci.clear();
  CardFrame::title(ci, Rect(0, 0, 200, 40), "t_champion", 40, 0);
  // The text may take 200 - 56 = 144, where 56 is 1.4 times the height of 40. Checking px and px +
  // 1 together proves that the size chosen is the largest that fits, not just one that does.
  int px = ci.texts(text)[0]->px;
  EXPECT_LT(px, 40);
  EXPECT_LE(Ui::ink(Ui::font(800), text, px).w, 200 - 56);
  EXPECT_GT(Ui::ink(Ui::font(800), text, px + 1).w, 200 - 56);
}

}  // namespace
}  // namespace qv
