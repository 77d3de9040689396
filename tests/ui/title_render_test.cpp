// The title card over the built assets, written into the build folder
// (title/) in both languages at 1280x720 and 2400x1080: the key art the build
// renders covers the screen under the logo, never the flat sand fallback.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/image/image.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "ui/title.hpp"
#include "ui_kit_fixture.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(TitleRender, TheBuiltKeyArtCoversTheScreenUnderTheLogo) {
  ASSERT_TRUE(ensure_gl_context()) << "render tests need a GL context (Mesa, SDL offscreen driver)";
  const fs::path out = fs::path(QV_BINARY_DIR) / "title";
  fs::create_directories(out);
  for (const char* lang : {"ar", "en"})
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
      SCOPED_TRACE(std::string(lang) + " " + std::to_string(w));
      test::kit_setup(QV_ASSET_DIR, lang);
      Image img = render_canvas(w, h, [&](Canvas& c) {
        auto card = std::make_shared<TitleCard>();
        FrameLoop loop;
        SceneTree tree(&loop);
        tree.root().add_child(card);
        tree.frame(1.0);
        tree.draw_layers(c);
      });
      test::kit_teardown();
      ASSERT_FALSE(img.empty());
      EXPECT_TRUE(write_png(out / ("title_card_" + std::string(lang) + "_" + std::to_string(w) + "x" +
                                   std::to_string(h) + ".png"),
                            img));
      // The fallback is one flat colour; the key art varies across the top half.
      int lo = 255, hi = 0;
      for (int y = 0; y < h / 2; y += 7)
        for (int x = 0; x < w; x += 7) {
          const uint8_t* p = img.at(x, y);
          const int v = (p[0] + p[1] + p[2]) / 3;
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      EXPECT_GT(hi - lo, 80);
    }
}

}  // namespace
}  // namespace qv
