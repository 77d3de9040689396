// Unit tests of the platform layer that need no GL: recording canvas, text
// shaping and ink boxes, mixer, fixed step, input, device services, images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/files.hpp"
#include "core/qmath.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/image/image.hpp"
#include "platform/input/input.hpp"
#include "platform/loop/fixed_step.hpp"
#include "platform/os/device.hpp"
#include "platform/text/font.hpp"
#include "platform/window/window.hpp"

namespace qv {
namespace {

using Kind = DrawItem::Kind;

// A fatal assertion in SetUp keeps the test body from running, so the tests below may dereference
// Fonts::body(800) and Fonts::display() without a check of their own.
class PlatformText : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, because SetUp already asks for fonts from this
  // directory.
  static void SetUpTestSuite() { Fonts::set_dir(std::string(QV_ASSET_DIR) + "/fonts"); }
  void SetUp() override {
    ASSERT_TRUE(Fonts::body(800) && Fonts::display()) << "fonts missing: run scripts/setup";
  }
};

// ---- recording canvas ------------------------------------------------------

TEST(PlatformCanvas, RecordsKindPlaceColourLayerAndClip) {
  RecordingCanvas c;
  c.fill_rect({10, 20, 30, 40}, Color::rgb(0xFF0000));
  // Layer and clip are canvas state that each later item copies, so both are put back before the
  // circle is drawn.
  c.set_layer(2);
  c.push_clip({0, 0, 100, 100});
  c.round_box({50, 50, 20, 10}, 4, Color::rgb(0x00FF00), Color::rgb(0x000000), 2);
  c.pop_clip();
  c.set_layer(0);
  // The right-hand factor applies first: (10, 10) scales to (20, 20) and then moves to (120, 20).
  // In the other order the move would be doubled too and the centre would land at (220, 20).
  c.push_transform(Affine::translate({100, 0}) * Affine::scale(2, 2));
  c.circle({10, 10}, 5, Color::rgb(0x0000FF));
  c.pop_transform();
  const Vec2 line[3] = {{0, 0}, {10, 0}, {10, 10}};
  c.polyline(line, Color::white(), 3);

  ASSERT_EQ(c.items().size(), 4u);
  const DrawItem& r = c.items()[0];
  EXPECT_EQ(r.kind, Kind::Rect);
  EXPECT_EQ(r.bounds, Rect(10, 20, 30, 40));
  EXPECT_EQ(r.color, Color::rgb(0xFF0000));
  // Items stay in call order whatever their layer, so the box on layer 2 is still item 1. The
  // layer matters to top_at.
  const DrawItem& b = c.items()[1];
  EXPECT_EQ(b.kind, Kind::RoundBox);
  EXPECT_EQ(b.layer, 2);
  EXPECT_EQ(b.clip, Rect(0, 0, 100, 100));
  EXPECT_FLOAT_EQ(b.width, 2);
  EXPECT_FLOAT_EQ(b.radius, 4);
  const DrawItem& ci = c.items()[2];
  EXPECT_EQ(ci.kind, Kind::Circle);
  EXPECT_EQ(ci.bounds, Rect(110, 10, 20, 20));  // centre (120, 20), radius 10 after the scale
  EXPECT_EQ(ci.points[0], Vec2(120, 20));
  EXPECT_EQ(c.items()[3].points.size(), 3u);
  // The box sits on layer 2, above the rectangle drawn under it.
  EXPECT_EQ(c.top_at({55, 55})->kind, Kind::RoundBox);
  // of() filters by exact kind; the rounded box does not count as a rectangle.
  EXPECT_EQ(c.of(Kind::Rect).size(), 1u);
}

TEST(PlatformCanvas, TransformStackNestsAndPopsBack) {
  RecordingCanvas c;
  c.push_transform(Affine::translate({10, 0}));
  // A pushed transform works inside the one already there: the unit rectangle grows to 2 x 2 and
  // then moves to x = 10. Each pop must bring back exactly the transform before the push, which
  // the next two rectangles show.
  c.push_transform(Affine::about({0, 0}, 2.0f));
  c.fill_rect({0, 0, 1, 1}, Color::white());
  c.pop_transform();
  c.fill_rect({0, 0, 1, 1}, Color::white());
  c.pop_transform();
  c.fill_rect({0, 0, 1, 1}, Color::white());
  c.pop_transform();  // one too many: back to identity, no crash
  EXPECT_EQ(c.items()[0].bounds, Rect(10, 0, 2, 2));
  EXPECT_EQ(c.items()[1].bounds, Rect(10, 0, 1, 1));
  EXPECT_EQ(c.items()[2].bounds, Rect(0, 0, 1, 1));
  EXPECT_TRUE(c.transform().is_identity());
  // A turn of a quarter maps +x to +y (clockwise on screen).
  Vec2 p = Affine::rotate(m::PI_F / 2).apply({1, 0});
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, 1, 1e-6);
  // about(c, s) keeps c fixed and scales around it.
  Affine m = Affine::about({100, 50}, 2.0f);
  // The fixed point alone would also pass for an identity, so the point one unit to the right is
  // checked as well: it ends two units away, at 102.
  EXPECT_EQ(m.apply({100, 50}), Vec2(100, 50));
  EXPECT_EQ(m.apply({101, 50}), Vec2(102, 50));
}

TEST(PlatformCanvas, ClipsIntersectAndHitRectsFollowTheTransform) {
  RecordingCanvas c;
  HitRects hits;
  // The canvas writes its hit rectangles into this list, which the test owns and reads directly.
  c.set_hits(&hits);
  c.push_clip({0, 0, 100, 100});
  c.push_clip({50, 50, 100, 100});
  // A nested clip can shrink the area but not widen it: 0..100 and 50..150 leave 50..100 on both
  // axes, which is a 50 x 50 rectangle.
  EXPECT_EQ(c.clip_rect(), Rect(50, 50, 50, 50));
  c.pop_clip();
  c.pop_clip();
  EXPECT_FALSE(c.clipping());

  c.hit({0, 0, 100, 100}, 1, "back");
  c.push_transform(Affine::translate({20, 20}));
  // Registered in local coordinates but stored where it appears, at 20..30 on both axes. The press
  // at (25, 25) therefore lies in both rectangles and the one at (5, 5) in "back" alone.
  c.hit({0, 0, 10, 10}, 2, "ok");
  c.pop_transform();
  // Fatal on purpose, since the next line dereferences the result; at() gives null where no
  // rectangle holds the point.
  ASSERT_NE(hits.at({25, 25}), nullptr);
  EXPECT_EQ(hits.at({25, 25})->id, 2);  // the last registered that holds the press
  EXPECT_EQ(hits.at({5, 5})->name, "back");
  EXPECT_EQ(hits.at({500, 5}), nullptr);
}

TEST(PlatformCanvas, NothingDrawnForEmptyOrNullInput) {
  RecordingCanvas c;
  // Zero width is enough to drop the rectangle, although its height is 10.
  c.fill_rect({0, 0, 0, 10}, Color::white());
  c.image(nullptr, {0, 0, 10, 10});
  c.nine_patch(nullptr, {0, 0, 10, 10}, {});
  c.polyline({}, Color::white(), 2);
  // Two points enclose no area, so a polygon needs at least three before it is recorded.
  const Vec2 two[2] = {{0, 0}, {1, 1}};
  c.polygon(two, Color::white());
  c.circle({0, 0}, 0, Color::white());
  EXPECT_TRUE(c.items().empty());
}

TEST(PlatformCanvas, RecordsPicturesWithRegionAndMargins) {
  RecordingCanvas c;
  c.image(nullptr, {0, 0, 10, 10});
  EXPECT_TRUE(c.items().empty());  // a missing picture draws nothing
  // Without GL a texture is a stand-in that keeps its size.
  TexturePtr t = Texture::from_image(Image(64, 32));
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->on_gpu());
  EXPECT_EQ(t->width(), 64);
  // With no region given the item records the whole texture, 64 x 32, and not the size it is drawn
  // at. The colour tints the picture.
  c.image(t, {10, 10, 32, 16}, Color::rgb(0xFFC531));
  c.image(t, {50, 10, 16, 16}, Color::white(), {8, 0, 16, 16});
  // In the margins the second value is the top and the fourth the bottom, so 10 and 14 differ here
  // to catch a swap.
  c.nine_patch(t, {0, 100, 200, 60}, {12, 10, 12, 14});
  auto imgs = c.of(Kind::Image);
  ASSERT_EQ(imgs.size(), 2u);
  EXPECT_EQ(imgs[0]->region, Rect(0, 0, 64, 32));  // the whole picture
  EXPECT_EQ(imgs[0]->color, Color::rgb(0xFFC531));
  EXPECT_EQ(imgs[1]->region, Rect(8, 0, 16, 16));
  auto nine = c.of(Kind::NinePatch);
  ASSERT_EQ(nine.size(), 1u);
  EXPECT_EQ(nine[0]->texture, t.get());
  EXPECT_EQ(nine[0]->bounds, Rect(0, 100, 200, 60));
  EXPECT_FLOAT_EQ(nine[0]->margins.top, 10);
  EXPECT_FLOAT_EQ(nine[0]->margins.bottom, 14);
}

// Keeps the triangles an implementation would get, to check the tessellation
// without GL.
class MeshCanvas : public Canvas {
 public:
  // Vertices and indices of every submission, joined into one mesh; idx refers to positions in the
  // joined v.
  std::vector<CanvasVertex> v;
  std::vector<uint32_t> idx;
  // Counts indices that point past the vertices of their own submission. Any value but zero means
  // the tessellation is broken.
  size_t bad_index = 0;
  // Sums the triangles one by one, so a spot covered by two opaque triangles counts twice. The box
  // with a border below relies on that.
  float area() const {  // covered area of fully opaque triangles
    float a = 0;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      const CanvasVertex &p = v[idx[t]], &q = v[idx[t + 1]], &r = v[idx[t + 2]];
      // Alpha is the top byte of rgba. One corner below 255 marks a triangle of the antialiasing
      // fringe, which is left out so that the sum measures the solid core.
      if ((p.rgba >> 24) < 255 || (q.rgba >> 24) < 255 || (r.rgba >> 24) < 255) continue;
      // Half the cross product of two edges is the triangle's area; fabs makes the winding
      // irrelevant.
      a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
  }

 protected:
  void submit(std::span<const CanvasVertex> vs, std::span<const uint32_t> is, const Texture*,
              const TexturePtr*) override {
    // Taken before the new vertices are appended, as the indices of a submission start at zero.
    // After a first batch of 4 vertices, index 0 of the second becomes 4.
    uint32_t base = uint32_t(v.size());
    for (uint32_t i : is) {
      // Compared with this batch and not with the joined list, where a stray index could land on a
      // vertex of another batch and pass unnoticed.
      if (i >= vs.size()) ++bad_index;
      idx.push_back(base + i);
    }
    v.insert(v.end(), vs.begin(), vs.end());
  }
};

TEST(PlatformCanvas, TessellationCoversShapesAndSurvivesBadInput) {
  struct Case { const char* name; std::vector<Vec2> pts; float area; };
  // The expected areas follow from the outlines: the L is 100 x 40 plus 40 x 60, or 6400, and the
  // comb is 90 x 90 less a notch of 30 x 60, or 6300. Both are concave, so a plain fan from one
  // corner is not a general answer.
  const Case cases[] = {
      {"square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 10000},
      {"square, other winding", {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 10000},
      {"L shape", {{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}}, 6400},
      {"comb", {{0, 0}, {90, 0}, {90, 90}, {60, 90}, {60, 30}, {30, 30}, {30, 90}, {0, 90}}, 6300},
  };
  for (const Case& k : cases) {
    MeshCanvas c;
    c.set_aa(0);  // no fringe: the triangles are exactly the shape
    c.polygon(k.pts, Color::white());
    EXPECT_NEAR(c.area(), k.area, 0.5) << k.name;
    EXPECT_EQ(c.bad_index, 0u) << k.name;
    // The antialiasing setting is left at its default here, and area() skips the fringe. The core
    // must be smaller than the shape but keep more than 95 percent of it.
    MeshCanvas aa;  // with a fringe the opaque core is a little smaller
    aa.polygon(k.pts, Color::white());
    EXPECT_LT(aa.area(), k.area) << k.name;
    EXPECT_GT(aa.area(), k.area * 0.95f) << k.name;
  }
  // A box with a border.
  MeshCanvas box;
  box.set_aa(0);
  // Radius 0 keeps the corners square so that the sum is exact: 17100 for the fill plus 5600 for
  // the border band, 22700 in all. The inner half of the band lies over the fill and is counted in
  // both.
  box.round_box({0, 0, 200, 100}, 0, Color::white(), Color::black(), 10);
  // The fill reaches to the middle of an opaque border; the border band is
  // exactly the box less its inside.
  EXPECT_NEAR(box.area(), 190 * 90 + (200 * 100 - 180 * 80), 1.0);
  // The outermost vertices must sit on the box edges, which shows that the border grows inwards
  // and is not centred on the outline.
  float x0 = 1e9f, x1 = -1e9f;
  for (auto& q : box.v) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
  }
  EXPECT_FLOAT_EQ(x0, 0);
  EXPECT_FLOAT_EQ(x1, 200);
  // Bad input: crossing outlines, repeated points, NaN and huge values.
  MeshCanvas bad;
  const float nan = std::nanf("");
  std::vector<std::vector<Vec2>> polys = {
      {{0, 0}, {100, 100}, {100, 0}, {0, 100}},
      {{5, 5}, {5, 5}, {5, 5}, {5, 5}},
      {{0.0f, 0.0f}, {nan, 1.0f}, {3.0f, 4.0f}},
      {{0.0f, 0.0f}, {1e30f, 0.0f}, {0.0f, 1e30f}},
  };
  // No particular picture is expected from these outlines. What they must not do is crash or hand
  // out an index past their vertices, which bad_index checks at the end.
  for (auto& p : polys) {
    bad.polygon(p, Color::white());
    bad.polyline(p, Color::white(), 3, true);
  }
  // Taken after the loop, because some of the bad outlines may well have produced vertices; the
  // next three calls must add none.
  size_t before = bad.v.size();
  bad.circle({0, 0}, nan, Color::white());
  bad.arc({0, 0}, 10, 0, nan, Color::white(), 2);
  // The outline with NaN in its second point: one non-finite coordinate drops the whole polygon,
  // not just that point.
  bad.polygon(polys[2], Color::white());
  EXPECT_EQ(bad.v.size(), before);  // non-finite input draws nothing
  bad.arc({0, 0}, 10, 0, 1e7f, Color::white(), 2);
  // Asks for two billion segments. Together with the very long arc above it may add fewer than
  // 40000 vertices, so the counts are limited inside the canvas and not by the caller.
  bad.circle_line({0, 0}, 10, Color::white(), 2, 2000000000);
  EXPECT_LT(bad.v.size(), before + 40000u);  // point counts stay bounded
  EXPECT_EQ(bad.bad_index, 0u);
}

// ---- text ------------------------------------------------------------------

TEST_F(PlatformText, BodyFontFilePickedByWeight) {
  EXPECT_EQ(Fonts::body_file(800), "BalooBhaijaan2.ttf");
  EXPECT_EQ(Fonts::body_file(700), "BalooBhaijaan2-Bold.ttf");
  EXPECT_EQ(Fonts::body_file(600), "BalooBhaijaan2-SemiBold.ttf");
  EXPECT_NE(Fonts::body(700)->path().find("BalooBhaijaan2-Bold.ttf"), std::string::npos);
  EXPECT_EQ(Fonts::body(800)->weight(), 800);
  // Compares pointers: a second request must give the same Font object, not an equal copy.
  EXPECT_EQ(Fonts::body(800), Fonts::body(800));  // loaded once
  // Heavier weights ink more.
  Rect w6 = ink_box(*Fonts::body(600), "Weight", 40), w8 = ink_box(*Fonts::body(800), "Weight", 40);
  EXPECT_GT(w8.w, w6.w);
  // A font that cannot be read is reported as null, so callers have to check the result of load().
  EXPECT_EQ(Font::load("/nonexistent/font.ttf"), nullptr);
}

TEST_F(PlatformText, ArabicLettersJoin) {
  const Font& f = *Fonts::body(800);
  // The same letter shapes differently alone and inside a word.
  const ShapedLine alone = TextShaper::shape_uncached(f, "ب", 32);
  const ShapedLine word = TextShaper::shape_uncached(f, "ببب", 32);
  // Fatal, because glyphs[0] is read further down.
  ASSERT_EQ(alone.glyphs.size(), 1u);
  ASSERT_EQ(word.glyphs.size(), 3u);
  // A set, so that two letters sharing a glyph would show up as a smaller count.
  std::set<uint32_t> forms;
  for (auto& g : word.glyphs) forms.insert(g.index);
  EXPECT_EQ(forms.size(), 3u);  // initial, medial and final forms
  // The lone letter has a fourth form, which must not appear in the word: every letter there joins
  // at least one neighbour.
  EXPECT_EQ(forms.count(alone.glyphs[0].index), 0u);
  EXPECT_TRUE(word.rtl);
}

TEST_F(PlatformText, RightToLeftWithDigitsAndLatinInside) {
  const Font& f = *Fonts::body(800);
  // Logical: ARABIC " 12 " LATIN; display: Latin at the left, then the digits
  // in their own order, the Arabic word at the right end.
  std::u32string u = utf8_to_u32("فاز 12 Qv");
  const ShapedLine line = TextShaper::shape_uncached(f, "فاز 12 Qv", 32);
  ASSERT_TRUE(line.rtl);
  std::vector<uint32_t> clusters;
  for (auto& g : line.glyphs) clusters.push_back(g.cluster);
  // Finds the place of a character by its cluster, which is an index into the code points and not
  // into the UTF-8 bytes. In this text the Arabic letters are 0 to 2, the digits 4 and 5, and the
  // Latin letters 7 and 8. The result is -1 if no glyph has that cluster.
  auto x_of = [&](uint32_t cluster) {
    for (auto& g : line.glyphs)
      if (g.cluster == cluster) return g.x;
    return -1.0f;
  };
  float x_q = x_of(7), x_v = x_of(8), x_1 = x_of(4), x_2 = x_of(5), x_f = x_of(0);
  EXPECT_LT(x_q, x_v);   // Latin keeps its order
  EXPECT_LT(x_v, x_1);   // ... and stands left of the digits
  EXPECT_LT(x_1, x_2);   // digits keep their order
  EXPECT_LT(x_2, x_f);   // the first Arabic letter is at the right end
  EXPECT_GT(line.width, 0);
  // An English line stays left to right.
  EXPECT_FALSE(TextShaper::shape_uncached(f, "Hello فاز", 32).rtl);
}

TEST_F(PlatformText, AnIsolatedNameLeavesTheLineItsOwnDirection) {
  const Font& f = *Fonts::body(800);
  const ShapedLine bare = TextShaper::shape_uncached(f, "ليلى Busted!", 32);
  // Serves as the contrast to the isolated line below and supplies the width it is compared with.
  EXPECT_TRUE(bare.rtl);  // the first strong letter decides
  // Logical: FSI, four letters, PDI, a blank, "Busted", "!".
  const ShapedLine line = TextShaper::shape_uncached(f, "\u2068ليلى\u2069 Busted!", 32);
  // Text between FSI and PDI is passed over when the line's direction is sought, so the "B"
  // becomes the first strong letter and the line runs left to right.
  EXPECT_FALSE(line.rtl);
  // Clusters count the invisible marks too: FSI is 0, the name 1 to 4, PDI 5, the blank 6, "B" 7
  // and "!" 13.
  auto x_of = [&](uint32_t cluster) {
    for (auto& g : line.glyphs)
      if (g.cluster == cluster) return g.x;
    return -1.0f;
  };
  // Cluster 1 is the name's first letter and thus its rightmost one, so if it stands left of "B"
  // the whole name does.
  EXPECT_LT(x_of(1), x_of(7));   // the name at the left
  EXPECT_LT(x_of(7), x_of(13));  // "!" at the right end
  EXPECT_NEAR(line.width, bare.width, 0.5f);  // the marks take no room
}

TEST_F(PlatformText, InkBoxIsTightAndCached) {
  const Font& f = *Fonts::display();
  Rect r = ink_box(f, "Play", 40);
  EXPECT_GT(r.w, 0);
  // Ink boxes are relative to the pen on the baseline with y pointing down, so a negative y is
  // above it.
  EXPECT_LT(r.y, 0);                    // above the baseline
  // Ink can hang a little over the advance width, hence the slack of 4 pixels.
  EXPECT_LE(r.w, text_width(f, "Play", 40) + 4);
  // A lower-case descender reaches below the baseline.
  EXPECT_GT(ink_box(f, "gy", 40).bottom(), 0);
  // No ink: the advance box.
  for (const char* s : {"", "   "}) {
    // Without ink the box spans the advance in width and 0.7 of the font size in height, standing
    // on the baseline: 21 at size 30.
    Rect e = ink_box(f, s, 30);
    EXPECT_FLOAT_EQ(e.x, 0);
    EXPECT_FLOAT_EQ(e.y, -21);
    EXPECT_FLOAT_EQ(e.h, 21);
    EXPECT_FLOAT_EQ(e.w, text_width(f, s, 30));
  }
  // The second call with the same arguments has to return an identical box, not merely a close
  // one.
  EXPECT_EQ(ink_box(f, "Play", 40), r);
}

TEST_F(PlatformText, CentredTextIsCentredByItsInk) {
  RecordingCanvas c;
  const Rect box{100, 200, 300, 80};
  // Arabic, Latin, a mix of both, and a lone letter with a descender. Centring by the advance or
  // by the baseline would put the last one visibly off.
  for (const char* s : {"ابدأ", "Play", "جواهر 25", "g"}) {
    c.clear();
    TextStyle st;
    st.outline = 6;
    c.text_centered(*Fonts::display(), 44, s, box, st);
    // The outline does not add an item of its own: one call gives one text item.
    ASSERT_EQ(c.items().size(), 1u);
    const DrawItem& t = c.items()[0];
    EXPECT_EQ(t.kind, Kind::Text);
    EXPECT_EQ(t.text, s);
    // The tolerance of 0.51 leaves room for a pen rounded to a whole pixel, which shifts the ink
    // by at most half of one.
    EXPECT_NEAR(t.bounds.center().x, box.center().x, 0.51) << s;
    EXPECT_NEAR(t.bounds.center().y, box.center().y, 0.51) << s;
  }
}

TEST_F(PlatformText, TextRecordsItsStyleAndTransformedPlace) {
  RecordingCanvas c;
  TextStyle st;
  st.color = Color::rgb(0xFFC531);
  st.outline = 8;
  st.outline_color = Color::rgb(0x2A1A12);
  st.shadow = true;
  c.push_transform(Affine::translate({100, 50}));
  c.text(*Fonts::display(), 40, "فوز", {10, 60}, st);
  c.pop_transform();
  ASSERT_EQ(c.texts("فوز").size(), 1u);
  const DrawItem& t = *c.texts("فوز")[0];
  // The pen is recorded after the transform: (10, 60) moved by (100, 50).
  EXPECT_EQ(t.pen, Vec2(110, 110));
  EXPECT_EQ(t.px, 40);
  EXPECT_EQ(t.color, st.color);
  EXPECT_EQ(t.border, st.outline_color);
  EXPECT_FLOAT_EQ(t.width, 8);
  EXPECT_TRUE(t.shadow);
  Rect ink = ink_box(*Fonts::display(), "فوز", 40);
  // The recorded bounds are the plain ink box at the transformed pen; neither the outline of 8 nor
  // the shadow widens them.
  EXPECT_EQ(t.bounds, ink.moved({110, 110}));
}

TEST_F(PlatformText, AlignmentInAWidth) {
  RecordingCanvas c;
  const Font& f = *Fonts::body(800);
  float w = text_width(f, "مرحبا", 30);
  TextStyle st;
  // The width runs from the given x, so this line may use 300 to 500, with its middle at 400.
  st.width = 200;
  st.align = Align::Right;
  c.text(f, 30, "مرحبا", {300, 100}, st);
  st.align = Align::Center;
  c.text(f, 30, "مرحبا", {300, 100}, st);
  // The pen is the left end of the line even for Arabic text, so adding the measured width gives
  // the right end.
  EXPECT_NEAR(c.items()[0].pen.x + w, 500, 1e-3);  // ends at the right end
  EXPECT_NEAR(c.items()[1].pen.x + w / 2, 400, 1e-3);
}

TEST_F(PlatformText, ShapingCacheStaysWithinItsBound) {
  // The cache is shared by the whole process, so it is emptied first; otherwise lines shaped by
  // other tests could sit in it.
  TextShaper::clear();
  TextShaper::set_limit(8);
  const Font& f = *Fonts::body(800);
  // Fifty different strings against a limit of 8, so at least 42 of the results cannot be held any
  // more.
  for (int i = 0; i < 50; ++i) TextShaper::shape(f, "نص " + std::to_string(i), 20);
  EXPECT_LE(TextShaper::size(), 8u);
  // Results are the same whether cached or not.
  const ShapedLine& a = TextShaper::shape(f, "نص 7", 20);
  ShapedLine b = TextShaper::shape_uncached(f, "نص 7", 20);
  EXPECT_FLOAT_EQ(a.width, b.width);
  // The limit is shared too and would otherwise stay at 8 for whatever runs later.
  TextShaper::set_limit(4096);
}

TEST_F(PlatformText, FullGlyphAtlasRefusesNewGlyphsUntilEmptied) {
  const Font& f = *Fonts::display();
  // Starts from an empty atlas, since glyphs placed by earlier tests would change the point at
  // which it fills up.
  GlyphAtlas::reset();
  // Huge glyphs fill the atlas quickly; the first that finds no room comes
  // back unplaced but with its size (ink boxes keep working).
  uint32_t refused = 0;
  // Glyph 0 is the font's "missing character" glyph and is passed over, which also leaves 0 free
  // to mean that nothing was refused yet.
  for (uint32_t g = 1; g < 400 && !refused; ++g) {
    const GlyphImage& gi = GlyphAtlas::get(f, g, 400, 0);
    // The width is checked as well, because a glyph without ink has nothing to place and would not
    // prove that the atlas is full.
    if (!gi.placed && gi.w > 0) refused = g;
  }
  ASSERT_NE(refused, 0u);
  EXPECT_TRUE(GlyphAtlas::full());
  EXPECT_FALSE(GlyphAtlas::get(f, refused, 400, 0).placed);  // not remembered as placed
  GlyphAtlas::reset();
  EXPECT_FALSE(GlyphAtlas::full());
  // The same glyph fits after the reset, so the refusal came from lack of room and was not stored
  // as a lasting result.
  EXPECT_TRUE(GlyphAtlas::get(f, refused, 400, 0).placed);
  // Leaves the shared atlas empty for the tests that follow.
  GlyphAtlas::reset();
}

TEST(PlatformUtf8, BadBytesBecomeReplacementCharacters) {
  // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
  EXPECT_EQ(utf8_to_u32("a\xFF" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
  // 0xD8 opens a sequence of two bytes; with the second one absent a single replacement character
  // stands for it.
  EXPECT_EQ(utf8_to_u32("\xD8"), (std::u32string{0xFFFD}));  // cut short
  EXPECT_EQ(utf8_to_u32("ب"), (std::u32string{0x0628}));
}

// ---- mixer -----------------------------------------------------------------

ClipPtr constant_clip(float v, int frames, int rate = 48000) {
  // Scales by 32768, the divisor the mixer tests expect on the way back, so 0.5 becomes 16384 and
  // plays as exactly 0.5. Keep v below 1, as 1.0 would give 32768, one more than int16_t holds.
  std::vector<int16_t> s(size_t(frames), int16_t(std::lround(v * 32768.0f)));
  return AudioClip::from_pcm16_mono(s, rate);
}

// Rendering moves the mixer on by this many frames, so the tests also call it just to let time
// pass and drop the result.
float peak_of(Mixer& m, int frames) {
  // The output is interleaved stereo, two floats a frame.
  std::vector<float> out(size_t(frames) * 2);
  m.render(out.data(), frames);
  float p = 0;
  for (float v : out) p = std::max(p, std::fabs(v));
  return p;
}

TEST(PlatformMixer, StreamPlaysTheSamplesItWasGiven) {
  Mixer m(48000);
  std::vector<int16_t> s(480);
  // The peak of 20000 is about 0.61 of full scale and the player is at its default volume, so the
  // samples should come out unchanged.
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(std::lround(20000 * std::sin(i * 0.05)));
  auto p = m.create_player("SFX");
  // A mono clip must reach both sides at full level, which is why left and right are compared with
  // the same sample.
  m.play(p, AudioClip::from_pcm16_mono(s, 48000));
  std::vector<float> out(600 * 2);
  m.render(out.data(), 600);
  for (size_t i = 0; i < s.size(); ++i) {
    ASSERT_FLOAT_EQ(out[2 * i], float(s[i]) / 32768.0f) << i;
    ASSERT_FLOAT_EQ(out[2 * i + 1], float(s[i]) / 32768.0f) << i;
  }
  // 600 frames are asked for and the clip has 480: the last 120 are silent and the player has
  // stopped by itself.
  for (size_t i = s.size(); i < 600; ++i) EXPECT_EQ(out[2 * i], 0.0f);
  EXPECT_FALSE(m.is_playing(p));
}

TEST(PlatformMixer, BusLevelsInDecibelsAndMute) {
  struct Case { const char* bus; float bus_db; float master_db; float player_db; float want; };
  // Player, bus and master gains multiply. A change of -6.0206 dB halves the level, so the Voice
  // row gives 0.5 x 0.5 x 0.5 = 0.125; -9 dB is a factor of 0.354813.
  const Case cases[] = {
      {"SFX", 0, 0, 0, 0.5f},
      {"SFX", -6.0206f, 0, 0, 0.25f},
      {"Music", -9, 0, 0, 0.5f * 0.354813f},
      {"Voice", 0, -6.0206f, -6.0206f, 0.125f},
  };
  for (const Case& k : cases) {
    Mixer m;
    // With the limiter off, nothing but the three gains can change the level.
    m.set_limiter(false);
    m.set_bus_db(k.bus, k.bus_db);
    m.set_bus_db("Master", k.master_db);
    auto p = m.create_player(k.bus);
    m.set_volume_db(p, k.player_db);
    // The clip has 1000 frames and the three renders below take 1536, so without the loop it would
    // end before the last check.
    m.set_loop(p, true);
    m.play(p, constant_clip(0.5f, 1000));
    EXPECT_NEAR(peak_of(m, 512), k.want, 1e-3) << k.bus << " " << k.bus_db;
    m.set_bus_mute(k.bus, true);
    EXPECT_TRUE(m.bus_mute(k.bus));
    EXPECT_EQ(peak_of(m, 512), 0.0f) << k.bus;
    // The bus is opened again first, so that the silence that follows can come from the master
    // alone.
    m.set_bus_mute(k.bus, false);
    m.set_bus_mute("Master", true);
    EXPECT_EQ(peak_of(m, 512), 0.0f);
    EXPECT_TRUE(m.is_playing(p));  // muted players keep their place
  }
  Mixer m;
  EXPECT_TRUE(m.has_bus("Master") && m.has_bus("Music") && m.has_bus("SFX") && m.has_bus("Voice"));
  EXPECT_FALSE(m.has_bus("Nope"));
}

TEST(PlatformMixer, LimiterHoldsTheMasterUnderItsCeiling) {
  Mixer m;
  m.set_limiter(true, -1.5f, 0.0f);
  // About 0.841. Four players at 0.9 add up to 3.6, more than four times that.
  const float ceiling = db_to_linear(-1.5f);
  // Four loud players at once, far over full scale.
  for (int i = 0; i < 4; ++i) {
    auto p = m.create_player("SFX");
    m.set_loop(p, true);
    m.play(p, constant_clip(0.9f, 4800));
  }
  // The first block is checked like the others, so the limiter has to act at once and may not let
  // an initial peak through.
  for (int block = 0; block < 20; ++block) EXPECT_LE(peak_of(m, 480), ceiling + 1e-6f);
  // The other half of the rule: the sum is held close to the ceiling and not pushed far below it.
  EXPECT_NEAR(m.last_peak(), ceiling, 1e-3);
  // Quiet sound passes untouched once the limiter has let go.
  Mixer q;
  auto p = q.create_player("SFX");
  q.set_loop(p, true);
  q.play(p, constant_clip(0.25f, 4800));
  EXPECT_NEAR(peak_of(q, 480), 0.25f, 1e-4);
}

TEST(PlatformMixer, PitchLoopOffsetAndPosition) {
  Mixer m(48000);
  auto p = m.create_player("Music");
  m.play(p, constant_clip(0.1f, 4800));  // 0.1 s
  // Set after play(), so a new pitch takes effect on a clip that is already running. The 4800
  // frames then last 2400 output frames: still playing after 2399, done after 2401.
  m.set_pitch(p, 2.0f);
  peak_of(m, 2399);
  EXPECT_TRUE(m.is_playing(p));
  peak_of(m, 2);
  EXPECT_FALSE(m.is_playing(p));  // twice as fast: done in half the time

  // The pitch belongs to the player and not to the clip, so it is put back before the next play().
  m.set_pitch(p, 1.0f);
  // The offset is in seconds: 0.05 s is frame 2400, which leaves exactly the 2400 frames rendered
  // below.
  m.play(p, constant_clip(0.1f, 4800), 0.05);
  EXPECT_NEAR(m.position(p), 0.05, 1e-9);
  peak_of(m, 2400);
  EXPECT_FALSE(m.is_playing(p));

  m.set_loop(p, true);
  m.play(p, constant_clip(0.1f, 4800));
  // Three full rounds and 100 frames more. The position wraps with the loop, so it reads 100
  // frames and not 14500.
  peak_of(m, 4800 * 3 + 100);
  EXPECT_TRUE(m.is_playing(p));
  EXPECT_NEAR(m.position(p), 100.0 / 48000, 1e-6);
  m.stop(p);
  EXPECT_FALSE(m.is_playing(p));

  // A clip at another rate is resampled: 24 kHz, 0.1 s lasts 0.1 s.
  m.set_loop(p, false);
  // 2400 frames at half the mixer's rate fill 4800 output frames, so the clip is still on after
  // 4790 and over after 4810.
  m.play(p, constant_clip(0.1f, 2400, 24000));
  peak_of(m, 4790);
  EXPECT_TRUE(m.is_playing(p));
  peak_of(m, 20);
  EXPECT_FALSE(m.is_playing(p));
  // Unknown players are ignored.
  m.play(999, constant_clip(0.1f, 10));
  EXPECT_FALSE(m.is_playing(999));
}

// Builds a 16-bit PCM WAV file in memory. The samples are interleaved, so s.size() counts those of
// all channels together.
std::string wav_bytes(const std::vector<int16_t>& s, int rate, int ch) {
  std::string w = "RIFF";
  // Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += char((v >> (8 * i)) & 255); };
  auto u16 = [&](uint16_t v) { w += char(v & 255); w += char(v >> 8); };
  // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of remaining header plus the
  // sample data.
  u32(uint32_t(36 + s.size() * 2));
  w += "WAVEfmt ";
  // The 16-byte format block: PCM, channels, rate, bytes a second, bytes a frame, bits a sample.
  // Stereo at 22050 gives 88200 bytes a second and 4 bytes a frame.
  u32(16); u16(1); u16(uint16_t(ch)); u32(uint32_t(rate)); u32(uint32_t(rate * ch * 2)); u16(uint16_t(ch * 2)); u16(16);
  w += "data";
  u32(uint32_t(s.size() * 2));
  for (int16_t v : s) u16(uint16_t(v));
  return w;
}

TEST(PlatformMixer, DecodesWavAndRefusesGarbage) {
  // Four samples in two channels make two frames. 16384 must decode to exactly 0.5, the scale that
  // constant_clip relies on.
  auto clip = AudioClip::decode(wav_bytes({0, 16384, -16384, 32767}, 22050, 2));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->rate, 22050);
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->frames(), 2u);
  EXPECT_FLOAT_EQ(clip->samples[1], 0.5f);
  EXPECT_FLOAT_EQ(clip->samples[2], -0.5f);
  // The first four bytes are those of a real Ogg file, so the decoder has to fail on the content
  // and return null.
  EXPECT_EQ(AudioClip::decode("OggS not really a vorbis file"), nullptr);
  EXPECT_EQ(AudioClip::decode("RIFF\x10\0\0\0WAVEjunk"), nullptr);
  EXPECT_EQ(AudioClip::decode(""), nullptr);
  EXPECT_EQ(AudioClip::load("/nonexistent/sound.ogg"), nullptr);
}

TEST(PlatformMixer, DecodesOggVorbis) {
  // sox (a project package) makes the file; the decoder must give back the tone.
  auto dir = std::filesystem::temp_directory_path() / "qv_platform_ogg";
  std::filesystem::create_directories(dir);
  auto path = dir / "tone.ogg";
  std::string cmd = "sox -q -n -r 48000 -c 1 '" + path.string() + "' synth 0.25 sine 440 vol 0.5 2>/dev/null";
  // The tool may be absent or unable to write Vorbis; then the test is skipped instead of failing.
  if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(path)) GTEST_SKIP() << "sox not installed";
  auto clip = AudioClip::load(path);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->rate, 48000);
  EXPECT_EQ(clip->channels, 1);
  EXPECT_NEAR(clip->duration(), 0.25, 0.01);
  int crossings = 0;
  float peak = 0;
  for (size_t i = 1; i < clip->samples.size(); ++i) {
    // Adds one for each change of sign, with an exact zero counted as positive. 440 Hz for 0.25 s
    // is 110 periods of two crossings each, so 220.
    crossings += (clip->samples[i - 1] < 0) != (clip->samples[i] < 0);
    peak = std::max(peak, std::fabs(clip->samples[i]));
  }
  EXPECT_NEAR(crossings, 220, 6);  // 440 Hz for a quarter second
  EXPECT_NEAR(peak, 0.5f, 0.05f);

  // Streamed, the same file plays the same samples, from an offset and in a loop.
  auto streamed = AudioClip::load_streamed(path);
  ASSERT_NE(streamed, nullptr);
  EXPECT_TRUE(streamed->streamed());
  EXPECT_EQ(streamed->frames(), clip->frames());
  // Uses a fresh mixer for each run so that no position or gain carries over, and returns the
  // sound together with whether the player was still on at the end.
  auto render = [](ClipPtr c, double offset, bool loop, int frames) {
    Mixer m(48000);
    m.set_limiter(false);
    auto p = m.create_player("Music");
    m.set_loop(p, loop);
    m.play(p, c, offset);
    std::vector<float> out(size_t(frames) * 2);
    m.render(out.data(), frames);
    return std::make_pair(out, m.is_playing(p));
  };
  // The clip has about 12000 frames, so 13000 run past its end from either offset and both players
  // must have stopped.
  for (double offset : {0.0, 0.1}) {
    auto [a, a_on] = render(clip, offset, false, 13000);
    auto [b, b_on] = render(streamed, offset, false, 13000);
    EXPECT_FALSE(a_on);
    EXPECT_FALSE(b_on);
    float worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
    // The two ways of decoding may differ by rounding, but an offset that is wrong by even a few
    // samples would exceed this for a 440 Hz tone.
    EXPECT_LT(worst, 1e-3f) << "offset " << offset;
  }
  auto [looped, on] = render(streamed, 0.0, true, 30000);
  EXPECT_TRUE(on);
  float late = 0;
  // The index is doubled for stereo. Frame 25000 lies past the second wrap, near frame 24000, and
  // the render of 30000 ends within the third round.
  for (size_t i = 2 * 25000; i < looped.size(); ++i) late = std::max(late, std::fabs(looped[i]));
  EXPECT_GT(late, 0.3f);  // still sounding on its third time round
  std::filesystem::remove_all(dir);
}

TEST(PlatformMixer, DeviceOpensOnTheDummyDriverAndIsFed) {
  // The last argument 0 keeps a driver that the environment already names. It has to be set before
  // the device opens.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Mixer m;
  auto p = m.create_player("SFX");
  m.play(p, constant_clip(0.2f, 48000));
  // Declared after the mixer, so it is destroyed before it even when a failed assertion leaves the
  // test early.
  AudioDevice dev;
  ASSERT_TRUE(dev.open(m, 50));
  EXPECT_FALSE(dev.driver().empty());
  dev.pump();
  EXPECT_TRUE(m.is_playing(p));
  EXPECT_GT(m.position(p), 0.0);  // the queue was filled from the mixer
  dev.close();
  EXPECT_FALSE(dev.is_open());
}

// ---- fixed step, input, content size ---------------------------------------

TEST(PlatformLoop, FixedStepTakesWholeStepsAndCarriesTheRest) {
  struct Case { double step; int max; std::vector<double> frames; std::vector<int> steps; };
  // In the third row 0.25 gives two steps and carries 0.05, which the next 0.05 completes to a
  // third. In the fourth, 1.0 s is ten steps: three run, and of the other seven three are kept for
  // the next frame. Negative and NaN frame times count as no time.
  const Case cases[] = {
      {1.0 / 30, 8, {1.0 / 30, 1.0 / 30, 1.0 / 30}, {1, 1, 1}},
      {1.0 / 30, 8, {1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60}, {0, 1, 0, 1}},
      {0.1, 8, {0.25, 0.05}, {2, 1}},
      {0.1, 3, {1.0, 0.0001, 0.0001}, {3, 3, 0}},  // backlog capped at one more frame
      {0.1, 8, {-1.0, std::nan(""), 0.0}, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    FixedStep fs(k.step, k.max);
    for (size_t i = 0; i < k.frames.size(); ++i) EXPECT_EQ(fs.advance(k.frames[i]), k.steps[i]) << i;
  }
  FixedStep fs(0.1, 8);
  fs.advance(0.25);
  EXPECT_NEAR(fs.carried(), 0.05, 1e-12);
  // alpha is the carried time as a share of one step: 0.05 of 0.1.
  EXPECT_NEAR(fs.alpha(), 0.5, 1e-9);
}

TEST(PlatformLoop, ContentSpaceByWindowShape) {
  // The width stays 1280 and the height 720 unless the window is unusual. A square one gets the
  // taller 1280 x 960, while 2.5:1 is widened just to 1728 x 720, which is 2.4:1. A window of size
  // zero falls back to the standard space.
  EXPECT_EQ(content_size_for(1920, 1080), Vec2(1280, 720));
  EXPECT_EQ(content_size_for(1000, 1000), Vec2(1280, 960));
  EXPECT_EQ(content_size_for(1200, 900), Vec2(1280, 720));  // exactly 4:3
  EXPECT_EQ(content_size_for(2500, 1000), Vec2(1728, 720));
  EXPECT_EQ(content_size_for(0, 0), Vec2(1280, 720));
}

TEST(PlatformInput, InjectedTouchesKeysAndTextGoThroughTheQueue) {
  Input in;
  in.inject_touch(InputEvent::Kind::TouchDown, 1, {100, 200});
  in.inject_touch(InputEvent::Kind::TouchDown, 2, {300, 400});
  in.inject_key('a');
  EXPECT_TRUE(in.touches().empty());  // nothing until the frame begins
  in.begin_frame();
  EXPECT_EQ(in.touches().size(), 2u);
  EXPECT_EQ(in.touches().at(2), Vec2(300, 400));
  // Taps are the touches that went down in this frame; touches() holds the fingers still on the
  // glass.
  EXPECT_EQ(in.taps().size(), 2u);
  EXPECT_TRUE(in.key_down('a'));
  EXPECT_TRUE(in.pressed('a'));
  in.inject_touch(InputEvent::Kind::TouchMove, 1, {110, 210});
  in.inject_touch(InputEvent::Kind::TouchUp, 2, {300, 400});
  in.inject_key('a', false);
  in.begin_frame();
  EXPECT_EQ(in.touches().size(), 1u);
  EXPECT_EQ(in.touches().at(1), Vec2(110, 210));
  // Finger 1 is still down, but its tap belonged to the frame before.
  EXPECT_TRUE(in.taps().empty());
  EXPECT_FALSE(in.key_down('a'));

  in.inject_text("ignored");
  in.begin_frame();
  EXPECT_EQ(in.text(), "");  // no field active
  // The field starts with this word and keeps the order of the queue: the mark is added, one
  // backspace removes it, the next removes the last letter, and "!" follows.
  in.start_text("سلام");
  in.inject_text("ٌ");
  in.inject_key(key::Backspace);
  in.inject_key(key::Backspace);
  in.inject_text("!");
  in.begin_frame();
  EXPECT_EQ(in.text(), "سلا!");  // backspace removes whole characters
  EXPECT_EQ(in.keyboard_height(), 0.0f);
  // Press and release arrive in the same frame: the tap is still reported although the button is
  // already up when the frame is read.
  in.inject_click({5, 6});
  in.begin_frame();
  EXPECT_EQ(in.taps().size(), 1u);
  EXPECT_FALSE(in.mouse_down());
}

// ---- device services and images -------------------------------------------

TEST(PlatformDevice, LocaleUrlsAndTheFake) {
  EXPECT_EQ(language_of_locale("ar_SA.UTF-8"), "ar");
  EXPECT_EQ(language_of_locale("en-US"), "en");
  // "C" is the locale without a language, so the result is empty and the caller has to choose one.
  EXPECT_EQ(language_of_locale("C"), "");
  EXPECT_EQ(language_of_locale(""), "");
  // The scheme alone does not decide: an https address without a host or with a line break in it
  // is refused as well.
  EXPECT_TRUE(is_safe_url("https://example.org/privacy"));
  EXPECT_TRUE(is_safe_url("mailto:help@example.org"));
  EXPECT_FALSE(is_safe_url("file:///etc/passwd"));
  EXPECT_FALSE(is_safe_url("javascript:alert(1)"));
  EXPECT_FALSE(is_safe_url("https://"));
  EXPECT_FALSE(is_safe_url("https://a\nb"));

  DesktopDevice d;
  std::string id = d.device_id();
  EXPECT_EQ(id.size(), 32u);
  // Asked of a second object, so the id cannot be a value that lives in one instance.
  EXPECT_EQ(id, DesktopDevice().device_id());  // stable
  EXPECT_FALSE(d.locale_language().empty());
  EXPECT_FALSE(d.is_phone());
  EXPECT_FALSE(d.open_url("file:///etc/passwd"));
  d.vibrate(40);  // nothing on desktop
  d.set_clipboard("نص");
  EXPECT_EQ(d.clipboard(), "نص");

  auto fake = std::make_unique<FakeDevice>();
  // Kept because ownership moves to Device below; it is used to look into the fake while that is
  // still installed.
  FakeDevice* f = fake.get();
  f->lang = "ar";
  Device::set(std::move(fake));
  EXPECT_EQ(Device::get().locale_language(), "ar");
  Device::get().vibrate(14);
  // The fake accepts the address and notes it down, so no browser opens during the test.
  EXPECT_TRUE(Device::get().open_url("https://example.org"));
  EXPECT_EQ(f->pulses, std::vector<int>{14});
  EXPECT_EQ(f->opened.size(), 1u);
  // Null brings the desktop device back, so the fake does not leak into other tests.
  Device::set(nullptr);
  EXPECT_NE(dynamic_cast<DesktopDevice*>(&Device::get()), nullptr);
}

TEST(PlatformImage, PngRoundTripAndMissingFile) {
  Image img(3, 2, 4);
  // 24 bytes from 0 to 253, each different, so swapped channels or rows would show. Alpha varies
  // too, which means the colours must survive partly transparent pixels unchanged.
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = uint8_t(i * 11);
  auto dir = std::filesystem::temp_directory_path() / "qv_platform_img";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(write_png(dir / "a.png", img));
  Image back = load_png(dir / "a.png");
  // Fatal checks of the size come before the pixels are compared.
  ASSERT_EQ(back.width, 3);
  ASSERT_EQ(back.height, 2);
  EXPECT_EQ(back.pixels, img.pixels);
  EXPECT_TRUE(load_png(dir / "missing.png").empty());
  EXPECT_TRUE(decode_image("not a png").empty());
  Image rgb = img.to_rgb();
  EXPECT_EQ(rgb.channels, 3);
  // The last pixel starts at byte 20 with four channels and at byte 15 with three, so this catches
  // a conversion that keeps the old stride.
  EXPECT_EQ(rgb.at(2, 1)[0], img.at(2, 1)[0]);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv
