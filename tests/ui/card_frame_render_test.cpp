// A sheet of the nine frames as rings (small and large) and card borders,
// and a few title banners, written to share_cards/frames_sheet.png.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/font.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/card_frame.hpp"
#include "ui/ui.hpp"
#include "ui_kit_fixture.hpp"

namespace qv {
namespace {

// The picture is meant to be looked at. The test itself checks only that the canvas drew an image
// and that the file was written.
TEST(CardFrameRender, SheetOfFramesAndTitles) {
  ASSERT_TRUE(ensure_gl_context());
  test::kit_setup(QV_ASSET_DIR);
  const char* ids[] = {"f_sadu", "f_gold", "f_blades", "f_crown", "f_cv_rope", "f_st_dune", "f_nt_sky", "f_palm", "f_week"};
  Image img = render_canvas(1400, 760, [&](Canvas& ci) {
    ci.fill_rect({0, 0, 1400, 760}, Color::rgb(0x3B2A22));
    for (int i = 0; i < 9; ++i) {
      // Nine columns 150 apart put the last centre at 80 + 8 · 150 = 1280, which leaves room for a
      // ring of radius 60 within the 1400 width.
      float x = 80 + float(i) * 150;
      ci.circle({x, 90.0f}, 60, Color::rgb(0x6A5A4A));
      CardFrame::ring(ci, {x, 90.0f}, 60, ids[i], 1.3f);
      ci.circle({x, 230.0f}, 20, Color::rgb(0x6A5A4A));
      // Radius 20 brings out the reduced look that small rings have. The time is fixed at 1.3, so
      // moving details stand at the same point in every run.
      CardFrame::ring(ci, {x, 230.0f}, 20, ids[i], 1.3f);
      Rect card(x - 55, 300, 110, 150);
      ci.fill_round_rect(card, 18, Color::rgb(0xF4E6C8));
      CardFrame::rect(ci, card, ids[i], 1.3f);
    }
    const char* titles[] = {"t_rain", "t_champion", "t_cv_lantern", "t_nt_falcon", "t_gems", "t_st_eye"};
    for (int i = 0; i < 6; ++i) {
      Rect row(40 + float(i % 3) * 450, 520 + float(i / 3) * 90, 400, 44);
      // i % 3 - 1 gives -1, 0 and 1, so each row shows a banner hugging the left, centred and
      // hugging the right.
      CardFrame::title(ci, row, titles[i], 24, i % 3 - 1);
    }
  });
  ASSERT_FALSE(img.empty());
  std::filesystem::create_directories(std::filesystem::path(QV_BINARY_DIR) / "share_cards");
  EXPECT_TRUE(write_png(std::filesystem::path(QV_BINARY_DIR) / "share_cards" / "frames_sheet.png", img));
  test::kit_teardown();
}

}  // namespace
}  // namespace qv
