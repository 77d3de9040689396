// Lines whose direction or glyphs went wrong, drawn under Mesa into
// build/text/: a trail blessing's signed percent beside an unsigned one, the
// display face's ellipsis in both languages, and sentences with a name of
// the other script isolated inside (as the text lookup fills them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gfx/canvas.hpp"
#include "platform/image/image.hpp"
#include "platform/text/font.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"

namespace qv {
namespace {

TEST(TextRender, PercentsEllipsesAndNamesInBothLanguages) {
  ASSERT_TRUE(ensure_gl_context()) << "no GL context; SDL_VIDEODRIVER="
                                   << (std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "");
  Fonts::set_dir(std::string(QV_ASSET_DIR) + "/fonts");
  const FontPtr disp = Fonts::display(), body = Fonts::body(800);
  ASSERT_TRUE(disp && body);
  struct Line {
    const Font* f;
    int px;
    std::string text;
    bool rtl;
  };
  const Line lines[] = {
      {disp.get(), 44, "ضرر الفريق \u2066+25\u2069٪", true},
      {disp.get(), 44, "يرتدّ 35٪ من ضرر الوحوش", true},
      {disp.get(), 44, "لحظة… صندوقك في الطريق", true},
      {disp.get(), 44, "One moment… your chest is on its way", false},
      {body.get(), 36, "\u2068صقر الرمال\u2069 joined the tribe", false},
      {body.get(), 36, "انضمّ \u2068Falcon 7\u2069 إلى القبيلة", true},
  };
  const float W = 1000, row = 80;
  Image img = render_canvas(int(W), int(row * std::size(lines) + 20), [&](Canvas& c) {
    for (size_t i = 0; i < std::size(lines); ++i) {
      const Line& l = lines[i];
      TextStyle st;
      st.color = Color::rgb(0xFFF4DC);
      st.outline = 5;
      st.outline_color = Color::rgb(0x2A1A12);
      st.align = l.rtl ? Align::Right : Align::Left;
      st.width = W - 60;
      c.text(*l.f, l.px, l.text, Vec2(30.0f, 70.0f + row * float(i)), st);
    }
  }, {Color::rgb(0x7A4A32), false});
  ASSERT_FALSE(img.empty());
  const std::filesystem::path dir = std::filesystem::path(QV_BINARY_DIR) / "text";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(write_png(dir / "mixed_lines.png", img));
  // Each line shaped as drawn: its direction is the sentence's.
  for (const Line& l : lines) EXPECT_EQ(TextShaper::shape_uncached(*l.f, l.text, l.px).rtl, l.rtl) << l.text;
}

}  // namespace
}  // namespace qv
