// mine_options' files: four pictures, the sheet 1920×620 whose middle third,
// read back from its file, equals the geode picture's file byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/image/image.hpp"
#include "platform/window/window.hpp"
#include "tools/pictures/mines.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(MineOptions, TheSheetsMiddleThirdIsTheGeodePicture) {
  ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
  Ui::set_asset_dir(QV_ASSET_DIR);
  const fs::path dir = fs::temp_directory_path() / "qv_mine_options_test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_TRUE(pics::sheets::write_mines(dir));
  const Image sheet = load_png(dir / "mine_options.png");
  const Image geode = load_png(dir / "mine_geode.png");
  ASSERT_EQ(sheet.width, 1920);
  ASSERT_EQ(sheet.height, 620);
  ASSERT_EQ(geode.width, 640);
  ASSERT_EQ(geode.channels, sheet.channels);
  const size_t row = size_t(geode.width) * size_t(geode.channels);
  for (int y = 0; y < geode.height; ++y)
    ASSERT_EQ(std::memcmp(sheet.at(640, y), geode.at(0, y), row), 0) << "row " << y;
  // The three styles differ.
  const Image mine = load_png(dir / "mine_mine.png");
  EXPECT_NE(std::memcmp(mine.pixels.data(), geode.pixels.data(), std::min(mine.pixels.size(), geode.pixels.size())), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv
