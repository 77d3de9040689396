// Wrapped text: lines broken by measured width at word boundaries, a word
// wider than the line broken between whole letters, explicit line breaks,
// each line drawn in its own direction, and the cache.
#include <gtest/gtest.h>

#include "platform/gfx/recording_canvas.hpp"
#include "platform/text/font.hpp"
#include "ui/ui.hpp"
#include "ui/wrap_text.hpp"
#include "ui_kit_fixture.hpp"

namespace qv {
namespace {

class WrapText : public test::KitTest {};

TEST_F(WrapText, BreaksByMeasuredWidth) {
  FontPtr f = Ui::font(700);
  ASSERT_TRUE(f);
  struct Case {
    const char* text;
    float width;
  };
  const Case cases[] = {
      {"The quick brown fox jumps over the lazy dog", 160},
      {"سافر الفرسان عبر الصحراء حتى بلغوا الواحة عند المساء", 150},
      {"short", 400},
  };
  for (const Case& c : cases) {
    const WrappedText& w = wrap_text(*f, c.text, 20, c.width);
    ASSERT_FALSE(w.lines.empty());
    std::string joined;
    for (const auto& line : w.lines) {
      EXPECT_LE(text_width(*f, line, 20), c.width) << line;
      EXPECT_FALSE(line.empty());
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, c.text);  // nothing lost, words whole
    // No line could have taken the next line's first word.
    for (size_t i = 0; i + 1 < w.lines.size(); ++i) {
      const std::string next = w.lines[i + 1].substr(0, w.lines[i + 1].find(' '));
      EXPECT_GT(text_width(*f, w.lines[i] + " " + next, 20), c.width);
    }
  }
  EXPECT_EQ(wrap_text(*f, "short", 20, 400).lines.size(), 1u);
}

TEST_F(WrapText, LongWordsSplitBetweenLettersAndBreaksAreKept) {
  FontPtr f = Ui::font(700);
  ASSERT_TRUE(f);
  const std::string word = "ممممممممممممممممممممممممممممممممممم";  // no blanks at all
  const WrappedText& w = wrap_text(*f, word, 20, 60);
  ASSERT_GT(w.lines.size(), 1u);
  std::string joined;
  for (const auto& line : w.lines) {
    EXPECT_LE(text_width(*f, line, 20), 60.0f);
    EXPECT_EQ(line.size() % 2, 0u);  // whole two-byte letters only
    joined += line;
  }
  EXPECT_EQ(joined, word);
  const WrappedText& b = wrap_text(*f, "one\ntwo\n\nthree", 20, 500);
  EXPECT_EQ(b.lines, (std::vector<std::string>{"one", "two", "", "three"}));
}

TEST_F(WrapText, DrawsEachLineAlignedAndCaches) {
  FontPtr f = Ui::font(700);
  ASSERT_TRUE(f);
  wrap_cache_clear();
  TextStyle st;
  st.align = Align::Right;
  const float h = draw_wrapped(ci, *f, "alpha beta gamma delta epsilon", 20, {100, 100, 120, 200}, st, false);
  size_t texts = 0;
  for (const auto& it : ci.items())
    if (it.kind == DrawItem::Kind::Text) {
      ++texts;
      EXPECT_NEAR(it.bounds.right(), 220, 3);  // right-aligned in the box
    }
  EXPECT_GT(texts, 1u);
  EXPECT_NEAR(h, texts * wrap_text(*f, "alpha beta gamma delta epsilon", 20, 120).line_h, 0.01);
  EXPECT_EQ(wrap_cache_size(), 1u);
  draw_wrapped(ci, *f, "alpha beta gamma delta epsilon", 20, {100, 100, 120, 200}, st, false);
  EXPECT_EQ(wrap_cache_size(), 1u);
}

}  // namespace
}  // namespace qv
