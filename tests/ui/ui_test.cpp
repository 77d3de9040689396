// The drawing kit's boxes, caches and text, drawn on the recording canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/gfx/recording_canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "ui_kit_fixture.hpp"

namespace qv {
namespace {

using Kind = DrawItem::Kind;

// Draws the kit's boxes, icons, text and marks on the fixture's recording canvas `ci`, then reads
// back what was recorded or asks the Ui caches what they hold. Drawing goes through static Ui
// functions, so the box, flat and ink caches are shared state behind the canvas. Tests that expect
// an exact box or flat count need that cache empty when they begin, while the ink test counts from
// whatever size it finds. Where several drawings share a test, the canvas is cleared between them
// so that indexes such as `n[0]` point at the newest items.
class UiKit : public test::KitTest {};

// The largest variant whose margins fit the rectangle is chosen: twice the side margin across, top
// plus bottom down. Full `btn_gold` needs 104 x 88 (2 * 52, 40 + 48), so 104 x 88 takes it and 103
// x 88 drops to `_s`, which needs 52 x 44. Either direction can force the drop: 200 x 43 is wide
// enough but 1 too low for `_s`, so it becomes `_xs`. Smaller margins are halves and quarters cut
// to whole numbers, as in plate's 38, 19, 9.
TEST_F(UiKit, NineVariantFollowsTheRectangleSize) {
  struct Case {
    const char* name;
    Vec2 size;
    const char* suffix;
    Ui::Margins m;
  } cases[] = {
      {"btn_gold", {100, 50}, "_s", {26, 20, 24}},   {"btn_gold", {200, 88}, "", {52, 40, 48}},
      {"btn_gold", {200, 43}, "_xs", {13, 10, 12}},  {"btn_gold", {104, 88}, "", {52, 40, 48}},
      {"btn_gold", {103, 88}, "_s", {26, 20, 24}},   {"btn_gold", {51, 88}, "_xs", {13, 10, 12}},
      {"btn_gold", {52, 44}, "_s", {26, 20, 24}},    {"plate", {76, 60}, "", {38, 30, 30}},
      {"plate", {75, 60}, "_s", {19, 15, 15}},       {"plate", {38, 30}, "_s", {19, 15, 15}},
      {"plate", {37, 30}, "_xs", {9, 7, 7}},         {"panel_wood", {128, 128}, "", {64, 64, 64}},
      {"panel_wood", {127, 200}, "_s", {32, 32, 32}}, {"card_frame", {30, 200}, "_xs", {10, 10, 10}},
  };
  for (const Case& c : cases) {
    Ui::NineVariant v = Ui::nine_variant(c.name, c.size);
    EXPECT_EQ(v.suffix, c.suffix) << c.name << " " << c.size.x << "x" << c.size.y;
    EXPECT_EQ(v.margins, c.m) << c.name << " " << c.size.x << "x" << c.size.y;
  }
}

TEST_F(UiKit, NineBoxesAreKeptPerVariantAndTint) {
  Ui::nine(ci, "btn_gold", {0, 0, 100, 50});
  Ui::nine(ci, "btn_gold", {10, 10, 120, 60});  // same variant, same tint: shared
  EXPECT_EQ(Ui::boxes_size(), 1u);
  // The key is the picture's name, the variant's suffix and the tint as eight hex digits in red,
  // green, blue, alpha order. The rectangle is not part of it, which is why both sizes above share
  // one entry.
  const Ui::NineBox* b = Ui::box_of("btn_gold_sffffffff");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->texture, "btn_gold_s");
  EXPECT_EQ(b->margins.left, 26);
  EXPECT_EQ(b->margins.right, 26);
  EXPECT_EQ(b->margins.top, 20);
  EXPECT_EQ(b->margins.bottom, 24);
  // Alpha 0.5 becomes hex 80 in the key, so this is a second entry beside the opaque one; the 200
  // x 88 call adds a third under the empty suffix.
  Ui::nine(ci, "btn_gold", {0, 0, 100, 50}, Color(1, 1, 1, 0.5f));
  Ui::nine(ci, "btn_gold", {0, 0, 200, 88});
  EXPECT_EQ(Ui::boxes_size(), 3u);
  EXPECT_NE(Ui::box_of("btn_gold_s80ffffff" /* wrong alpha byte order */), Ui::box_of("btn_gold_sffffff80"));
  EXPECT_NE(Ui::box_of("btn_gold_sffffff80"), nullptr);
  EXPECT_NE(Ui::box_of("btn_goldffffffff"), nullptr);
}

// With the generated art (read as size-only stand-ins: no GL here), the
// chosen variant shows in the picture drawn and its margins.
TEST_F(UiKit, NineDrawsTheChosenVariantArt) {
  // Must come before the drawing, since the art is looked up by name under this folder.
  Ui::set_asset_dir(QV_ASSET_DIR);
  struct Case {
    Rect r;
    int tex_w;
    float side, top, bottom;
  } cases[] = {{{0, 0, 200, 88}, 160, 52, 40, 48}, {{0, 0, 100, 50}, 80, 26, 20, 24}, {{0, 0, 200, 43}, 40, 13, 10, 12}};
  for (const Case& c : cases) {
    ci.clear();
    // The half-clear tint has to reach the canvas as the item's colour, unchanged by the variant
    // picked. The texture widths 160, 80 and 40 halve along with the margins.
    Ui::nine(ci, "btn_gold", c.r, Color(1, 1, 1, 0.5f));
    auto n = ci.of(Kind::NinePatch);
    ASSERT_EQ(n.size(), 1u) << "generated art missing in " << QV_ASSET_DIR;
    ASSERT_NE(n[0]->texture, nullptr);
    EXPECT_EQ(n[0]->texture->width(), c.tex_w);
    EXPECT_EQ(n[0]->margins.left, c.side);
    EXPECT_EQ(n[0]->margins.right, c.side);
    EXPECT_EQ(n[0]->margins.top, c.top);
    EXPECT_EQ(n[0]->margins.bottom, c.bottom);
    EXPECT_EQ(n[0]->color, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(n[0]->bounds, c.r);
  }
}

TEST_F(UiKit, NineBoxCacheStaysBoundedUnderFadingTints) {
  // Keys hold alpha as two hex digits, so these 3000 tints make at most 256 different keys, and
  // neighbouring steps often share one.
  for (int i = 0; i < 3000; ++i) Ui::nine(ci, "plate", {0, 0, 120, 40}, Color(1, 1, 1, float(i) / 3000.0f));
  EXPECT_LE(Ui::boxes_size(), Ui::BOXES_LIMIT + 1);
  // Whatever the cache dropped during the fade, a box just drawn must be found again. At 120 x 40
  // the plate is too low for the full margins (60) but fits `_s` (30), hence the key below.
  Ui::nine(ci, "plate", {0, 0, 120, 40}, Color(1, 1, 1, 0.5f));
  EXPECT_NE(Ui::box_of("plate_sffffff80"), nullptr);
}

TEST_F(UiKit, MissingArtDrawsNothingButItsShadow) {
  Ui::nine(ci, "btn_green", {10, 20, 200, 88});
  Ui::card(ci, {0, 0, 100, 140}, Ui::GOLD);
  Ui::icon(ci, "nothing_here", {50, 50}, 40);
  Ui::coin(ci, {50, 50}, 10);
  Ui::gem(ci, {50, 50}, 10);
  Ui::trophy(ci, {50, 50}, 10);
  Ui::card_icon(ci, {50, 50}, 10);
  Ui::sadu(ci, {0, 0, 300, 20});
  EXPECT_TRUE(ci.items().empty());
  // a button and a plate keep their shadow
  Ui::button(ci, 1, {0, 0, 200, 88}, Ui::GOLD, "Go");
  Ui::plate(ci, {0, 0, 120, 40});
  // Picked by kind, so a label recorded for the button does not disturb the count. Items keep
  // drawing order: the button's shadow at 0.4 first, then the plate's at 0.3.
  auto boxes = ci.of(Kind::RoundBox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0]->color, Color(0, 0, 0, 0.4f));
  EXPECT_EQ(boxes[1]->color, Color(0, 0, 0, 0.3f));
  EXPECT_EQ(ci.of(Kind::NinePatch).size(), 0u);
}

// Radius and border width are cut to whole numbers, not rounded: 17.9 gives 17 and 3.7 gives 3.
// The cut values form the key together with the two colours, so the second box, given 17 and 3
// outright and another rectangle, finds the entry already there.
TEST_F(UiKit, FlatBoxCutsRadiusAndWidthAndSharesItsEntry) {
  Ui::box(ci, {0, 0, 100, 40}, Ui::GOLD, 17.9f, Ui::INK, 3.7f);
  ASSERT_EQ(ci.of(Kind::RoundBox).size(), 1u);
  EXPECT_EQ(ci.of(Kind::RoundBox)[0]->radius, 17.0f);
  EXPECT_EQ(ci.of(Kind::RoundBox)[0]->width, 3.0f);
  EXPECT_EQ(Ui::flat_size(), 1u);
  Ui::box(ci, {5, 5, 50, 50}, Ui::GOLD, 17.0f, Ui::INK, 3.0f);
  EXPECT_EQ(Ui::flat_size(), 1u);
  EXPECT_TRUE(Ui::flat_has(Ui::GOLD, 17, Ui::INK, 3));
}

TEST_F(UiKit, FlatBoxCacheEmptiesPastItsBound) {
  // Makes 501 different keys. Alpha moves by only 0.001 a step, but the radius cycles through 40
  // values, so two boxes of equal radius are at least 0.04 apart in alpha.
  for (int i = 0; i < 501; ++i) Ui::box(ci, {0, 0, 10, 10}, Color(0, 0, 0, float(i) / 1000.0f), float(i % 40), Ui::INK, 2);
  EXPECT_EQ(Ui::flat_size(), 501u);
  // Alpha 0.9 lies outside the 0 to 0.5 used above, so this key is new. The size is checked before
  // the insert: 501 entries are past the bound, all are dropped, and the new one is left alone.
  Ui::box(ci, {0, 0, 10, 10}, Color(0, 0, 0, 0.9f), 3, Ui::INK, 2);
  EXPECT_EQ(Ui::flat_size(), 1u);
  // A key already held does not clear it.
  Ui::box(ci, {0, 0, 10, 10}, Color(0, 0, 0, 0.9f), 3, Ui::INK, 2);
  EXPECT_EQ(Ui::flat_size(), 1u);
}

TEST_F(UiKit, ShadowIsABlackBoxDroppedWithoutBorder) {
  Ui::shadow(ci, {10, 10, 80, 30}, 12);
  auto b = ci.of(Kind::RoundBox);
  ASSERT_EQ(b.size(), 1u);
  // Moved down by 8 with the size kept; y grows downward.
  EXPECT_EQ(b[0]->bounds, Rect(10, 18, 80, 30));
  EXPECT_EQ(b[0]->color, Color(0, 0, 0, 0.4f));
  EXPECT_EQ(b[0]->width, 0.0f);
  ci.clear();
  Ui::plate(ci, {0, 0, 120, 40}, 0.2f);
  b = ci.of(Kind::RoundBox);
  ASSERT_FALSE(b.empty());
  // The plate's shadow is recorded first, so index 0 is the shadow. It drops 5, less than the 8 of
  // a plain shadow, and its radius 20 is half the plate's height of 40.
  EXPECT_EQ(b[0]->bounds.y, 5.0f);
  EXPECT_FLOAT_EQ(b[0]->color.a, 0.3f);  // whatever the plate's alpha
  EXPECT_EQ(b[0]->radius, 20.0f);
}

TEST_F(UiKit, InkOfBlankTextAndRepeatedMeasures) {
  FontPtr f = Ui::display();
  ASSERT_TRUE(f) << "fonts missing: run scripts/setup";
  // Blank text has no ink to measure, so the box is made up from the size: it rises 0.7 of it
  // above the baseline (0.7 * 30 = 21) and is as wide as the text's advance. Callers therefore
  // still get a usable height.
  for (const char* s : {"", "   "}) {
    Rect r = Ui::ink(f, s, 30);
    EXPECT_EQ(r.x, 0);
    EXPECT_FLOAT_EQ(r.y, -21.0f);
    EXPECT_FLOAT_EQ(r.h, 21.0f);
    EXPECT_FLOAT_EQ(r.w, text_width(*f, s, 30));
  }
  // Counted from here because the blank strings, or earlier tests, may have left entries. The
  // first "Play" adds one and the repeat adds none.
  size_t n = Ui::ink_size();
  Rect a = Ui::ink(f, "Play", 30);
  EXPECT_EQ(Ui::ink_size(), n + 1);
  EXPECT_EQ(Ui::ink(f, "Play", 30), a);
  EXPECT_EQ(Ui::ink_size(), n + 1);
  EXPECT_LT(a.y, 0);
  EXPECT_GT(a.w, 0);
  // Another size or font is another entry.
  Ui::ink(f, "Play", 31);
  Ui::ink(Ui::font(700), "Play", 30);
  EXPECT_EQ(Ui::ink_size(), n + 3);
}

TEST_F(UiKit, InkCacheStaysBoundedWithSameResults) {
  FontPtr f = Ui::font(800);
  ASSERT_TRUE(f);
  Rect first = Ui::ink(f, "w0", 20);
  // With "w0" this measures INK_LIMIT + 10 different strings, enough to pass the limit. "w0" may
  // have been dropped by then, and measuring it afresh must give the same box.
  for (size_t i = 1; i < Ui::INK_LIMIT + 10; ++i) Ui::ink(f, "w" + std::to_string(i), 20);
  EXPECT_LE(Ui::ink_size(), Ui::INK_LIMIT);
  EXPECT_EQ(Ui::ink(f, "w0", 20), first);
}

// The display font starts at size 24; 23 already takes the 800 weight. `put` must follow the same
// rule, which is checked by comparing font pointers, so both calls have to hand out the same font
// object.
TEST_F(UiKit, FontChoiceRule) {
  EXPECT_EQ(Ui::font_for(24), Ui::display());
  EXPECT_EQ(Ui::font_for(23), Ui::font(800));
  Ui::put(ci, {0, 0, 200, 60}, "Go", 24, Color::white());
  Ui::put(ci, {0, 0, 200, 60}, "Go", 23, Color::white());
  auto t = ci.of(Kind::Text);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->font, Ui::display().get());
  EXPECT_EQ(t[1]->font, Ui::font(800).get());
}

TEST_F(UiKit, PutCentresTheInkBox) {
  // The strings differ in descenders, script and mixed direction, each of which would shift text
  // centred by its advance or baseline instead of by its ink.
  Rect r{100, 200, 300, 80};
  for (const char* s : {"Agy", "قورفان", "فاز 12 مرة", "VS"}) {
    ci.clear();
    Ui::put(ci, r, s, 40, Color::white(), 4, true);
    auto t = ci.of(Kind::Text);
    ASSERT_EQ(t.size(), 1u);
    Vec2 c = t[0]->bounds.center();
    EXPECT_NEAR(c.x, r.center().x, 0.01) << s;
    EXPECT_NEAR(c.y, r.center().y, 0.01) << s;
    EXPECT_TRUE(t[0]->shadow);
    EXPECT_EQ(t[0]->width, 4.0f);
    EXPECT_EQ(t[0]->border, Ui::INK);
  }
}

TEST_F(UiKit, PutWithoutOutlineDrawsNoShadow) {
  // Asks for a shadow but gives an outline of 0; without an outline the shadow request is ignored.
  Ui::put(ci, {0, 0, 100, 40}, "Hi", 20, Color(1, 1, 1, 0.5f), 0, true);
  auto t = ci.of(Kind::Text);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_FALSE(t[0]->shadow);
  EXPECT_EQ(t[0]->width, 0.0f);
}

TEST_F(UiKit, MarksReplaceTickAndCrossText) {
  Ui::put(ci, {0, 0, 100, 60}, "✓", 40, Ui::GREEN);
  EXPECT_TRUE(ci.of(Kind::Text).empty());
  auto lines = ci.of(Kind::Polyline);
  ASSERT_EQ(lines.size(), 4u);  // two strokes, ink then colour
  // The mark's radius is 0.42 of the text size, here 16.8. The tick begins 0.85 of that left of
  // the centre, at 50 - 14.28 = 35.72, and the ink strokes are max(3, 7.056) + 4 = 11.056 wide.
  // Ink comes first so that the narrower colour strokes lie on top of it.
  float r = 0.42f * 40;
  EXPECT_NEAR(lines[0]->points[0].x, 50 - 0.85f * r, 1e-3);
  EXPECT_NEAR(lines[0]->points[0].y, 30, 1e-3);
  EXPECT_EQ(lines[0]->width, std::max(3.0f, 0.42f * r) + 4);
  EXPECT_EQ(lines[2]->color, Ui::GREEN);

  // A right-aligned tick sits half a size left of pos, 0.35 of it above.
  ci.clear();
  Ui::label(ci, {500, 300}, "✓", 40, Ui::GREEN, 200, Align::Right);
  lines = ci.of(Kind::Polyline);
  ASSERT_EQ(lines.size(), 4u);
  Vec2 c(500 - 20, 300 - 14);
  EXPECT_NEAR(lines[0]->points[0].x, c.x - 0.85f * r, 1e-3);
  EXPECT_NEAR(lines[0]->points[0].y, c.y, 1e-3);

  // The cross for "✕" and for any other word.
  for (const char* w : {"✕", "no"}) {
    ci.clear();
    // Here 10 is the radius itself, not a text size, so the cross begins at -0.7 * 10 on both
    // axes.
    Ui::mark(ci, {0, 0}, 10, w, Color::white());
    lines = ci.of(Kind::Polyline);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NEAR(lines[0]->points[0].x, -7, 1e-4);
    EXPECT_NEAR(lines[0]->points[0].y, -7, 1e-4);
  }
}

TEST_F(UiKit, LabelAlignsInItsSpace) {
  FontPtr f = Ui::font_for(30);
  ASSERT_TRUE(f);
  struct Case {
    Align a;
    float left_of_text;  // where the text's advance starts
  };
  float w = text_width(*f, "Ready", 30);
  // `pos.x` is the anchor itself: the text's right end, left end or middle, with the 200 of space
  // adding no shift. `pos.y` is the baseline.
  Case cases[] = {{Align::Right, 500 - w}, {Align::Left, 500}, {Align::Center, 500 - w * 0.5f}};
  for (const Case& c : cases) {
    ci.clear();
    Ui::label(ci, {500, 300}, "Ready", 30, Color::white(), 200, c.a);
    auto t = ci.of(Kind::Text);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0]->pen.x, c.left_of_text, 1e-3);
    EXPECT_EQ(t[0]->pen.y, 300);
    EXPECT_EQ(t[0]->width, 6.0f);  // max(4, 30 / 5)
    EXPECT_TRUE(t[0]->shadow);
  }
  ci.clear();
  // A fifth of 12 is 2.4, so the outline's floor of 4 applies. The last argument turns the shadow
  // off while the outline stays.
  Ui::label(ci, {0, 0}, "x", 12, Color::white(), 100, Align::Left, false);
  ASSERT_EQ(ci.of(Kind::Text).size(), 1u);
  EXPECT_EQ(ci.of(Kind::Text)[0]->width, 4.0f);
  EXPECT_FALSE(ci.of(Kind::Text)[0]->shadow);
}

TEST_F(UiKit, ArabicRunsRightToLeftWithDigitsInOrder) {
  FontPtr f = Ui::display();
  ASSERT_TRUE(f);
  // "Won 12 times": the number stays 1 then 2, left of the Arabic word
  // that follows it in reading order.
  std::string s = "فاز 12 مرة";
  const ShapedLine& line = TextShaper::shape(*f, s, 30);
  EXPECT_TRUE(line.rtl);
  std::u32string cps = utf8_to_u32(s);
  int one = -1, two = -1, faa = -1;
  for (size_t i = 0; i < line.glyphs.size(); ++i) {
    // A cluster is an index into the code points, not into the UTF-8 bytes, so the string is first
    // turned into `cps`. Glyphs are stored left to right as drawn, so comparing their positions
    // compares places on the line.
    uint32_t cl = line.glyphs[i].cluster;
    if (cps[cl] == U'1') one = int(i);
    if (cps[cl] == U'2') two = int(i);
    if (cl == 0) faa = int(i);
  }
  ASSERT_GE(one, 0);
  ASSERT_GE(two, 0);
  EXPECT_LT(one, two);   // digits read left to right
  EXPECT_GT(faa, two);   // the first word stands at the right end
  // Joined letters take other glyphs than the same letters apart.
  const ShapedLine& joined = TextShaper::shape(*f, "بب", 30);
  // `joined` is read after this call, so shaping a second string must leave the first result in
  // place. The glyph at index 0 is the leftmost, thus the last letter read: joined to its
  // neighbour in one string, standing alone in the other.
  const ShapedLine& apart = TextShaper::shape(*f, "ب ب", 30);
  ASSERT_EQ(joined.glyphs.size(), 2u);
  EXPECT_NE(joined.glyphs[0].index, apart.glyphs[0].index);
}

}  // namespace
}  // namespace qv
