// How the shaper resolves a line: its paragraph direction and its runs for
// sentences in both languages with a name of the other script inside, as
// the text lookup fills them (each name in a first-strong isolate), and the
// display face's ellipsis.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/font.hpp"

namespace qv {
namespace {

class TextShaping : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Fonts::set_dir(std::string(QV_ASSET_DIR) + "/fonts"); }
  void SetUp() override { ASSERT_TRUE(Fonts::body(800) && Fonts::display()) << "fonts missing: run scripts/setup"; }
};

const std::string FSI = "\u2068", PDI = "\u2069";
std::string iso(const std::string& s) { return FSI + s + PDI; }

// The left edge of the glyphs that came from code points [from, to).
float left_of(const ShapedLine& l, uint32_t from, uint32_t to) {
  float x = 1e9f;
  for (const ShapedGlyph& g : l.glyphs)
    if (g.cluster >= from && g.cluster < to) x = std::min(x, g.x);
  return x;
}

// The code point index of a UTF-8 substring's first character.
uint32_t at(const std::string& line, const std::string& part) {
  return uint32_t(utf8_to_u32(line.substr(0, line.find(part))).size());
}

// A sentence's direction is its own words', whatever script the name in it
// is written in and wherever it stands; the name keeps its own order inside.
TEST_F(TextShaping, TheSentenceGivesTheDirectionAndTheIsolatedNameKeepsItsOwn) {
  struct Case {
    const char* what;
    std::string line;
    bool rtl;
    std::string first, second;  // two parts, in reading order of the sentence
  };
  const std::string sand = "صقر الرمال", falcon = "Falcon 7";
  const Case cases[] = {
      // English, an Arabic name first: the name stands at the left end.
      {"en, ar name first", iso(sand) + " joined the tribe", false, sand, "joined"},
      {"en, ar name inside", "Welcome " + iso(sand) + "!", false, "Welcome", sand},
      // Arabic, a Latin name first or inside: the sentence reads from the right.
      {"ar, en name first", iso(falcon) + " يطلب بطاقات " + iso("الرامي"), true, falcon, "يطلب"},
      {"ar, en name inside", "انضمّ " + iso(falcon) + " إلى القبيلة", true, "انضمّ", falcon},
      // Nothing of the sentence's own: the name's first letter decides.
      {"only a name", iso(sand), true, "صقر", "الرمال"},
      {"names and a colon", iso(falcon) + ": " + iso("hello"), false, falcon, "hello"},
  };
  const Font& f = *Fonts::body(800);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const ShapedLine l = TextShaper::shape_uncached(f, k.line, 28);
    EXPECT_EQ(l.rtl, k.rtl);
    ASSERT_FALSE(l.runs.empty());
    const uint32_t a = at(k.line, k.first), b = at(k.line, k.second);
    const float xa = left_of(l, a, a + 1), xb = left_of(l, b, b + 1);
    // In reading order: the first part right of the second in Arabic, left of it in English.
    if (k.rtl) {
      EXPECT_GT(xa, xb);
    } else {
      EXPECT_LT(xa, xb);
    }
  }
  // The Latin name inside the Arabic sentence is one left-to-right run: "Falcon" before "7".
  const std::string line = "انضمّ " + iso(falcon) + " إلى القبيلة";
  const ShapedLine l = TextShaper::shape_uncached(f, line, 28);
  const uint32_t name = at(line, "Falcon"), seven = at(line, "7");
  EXPECT_LT(left_of(l, name, name + 1), left_of(l, seven, seven + 1));
  bool even_run = false;
  for (const ShapedLine::Run& r : l.runs)
    if (r.start <= int(name) && int(name) < r.start + r.len) even_run = (r.level % 2) == 0;
  EXPECT_TRUE(even_run) << "the Latin name runs left to right";
  // Without the isolate the first letter decides: the old fault, kept as it is for bare text.
  EXPECT_TRUE(TextShaper::shape_uncached(f, sand + " joined the tribe", 28).rtl);
}

// A signed number with the Arabic percent sign: "+25" in its own order, the
// sign at its left, and the percent sign on the reading side (left of the
// digits) as after every unsigned number.
TEST_F(TextShaping, ASignedPercentKeepsItsSignAndThePercentOnTheReadingSide) {
  const Font& f = *Fonts::body(800);
  for (const std::string& line : {std::string("ضرر الفريق \u2066+25\u2069٪"), std::string("يرتدّ 35٪ من ضرر")}) {
    SCOPED_TRACE(line);
    const ShapedLine l = TextShaper::shape_uncached(f, line, 28);
    ASSERT_TRUE(l.rtl);
    const uint32_t pct = at(line, "٪"), two = at(line, line.find("25") != std::string::npos ? "25" : "35");
    EXPECT_LT(left_of(l, pct, pct + 1), left_of(l, two, two + 1)) << "the percent sign left of the digits";
    EXPECT_LT(left_of(l, two, two + 1), left_of(l, two + 1, two + 2)) << "the digits in their own order";
    const size_t plus = line.find('+');
    if (plus != std::string::npos) {
      const uint32_t p = at(line, "+");
      EXPECT_LT(left_of(l, p, p + 1), left_of(l, two, two + 1)) << "the sign left of the digits";
    }
  }
}

// The display face maps U+2026 to a single dot: the shaper sets three full
// stops there, as wide as three; the body face's own ellipsis is kept.
TEST_F(TextShaping, TheDisplayFacesEllipsisShowsThreeDots) {
  for (const char* s : {"لحظة…", "One moment…"}) {
    SCOPED_TRACE(s);
    const Font& d = *Fonts::display();
    const ShapedLine l = TextShaper::shape_uncached(d, s, 40);
    const ShapedLine stops = TextShaper::shape_uncached(d, ".", 40);
    ASSERT_EQ(stops.glyphs.size(), 1u);
    const uint32_t dots = uint32_t(utf8_to_u32(s).size() - 1);
    int n = 0;
    for (const ShapedGlyph& g : l.glyphs)
      if (g.cluster == dots) {
        ++n;
        EXPECT_EQ(g.index, stops.glyphs[0].index);
      }
    EXPECT_EQ(n, 3);
    const Rect ink = ink_box(d, s, 40), word = ink_box(d, std::string(s).substr(0, std::string(s).size() - 3), 40);
    EXPECT_GT(ink.w - word.w, 2.2f * stops.width) << "three dots' room";
    // The body face draws its own three-dot glyph.
    const ShapedLine b = TextShaper::shape_uncached(*Fonts::body(800), s, 40);
    int m = 0;
    for (const ShapedGlyph& g : b.glyphs) m += g.cluster == dots;
    EXPECT_EQ(m, 1);
  }
}

}  // namespace
}  // namespace qv
