// Pictures of each intro style 1.0 s in, in English and Arabic, at 1280×720
// and 2400×1080, into build/hud/intro_<style>_<lang>_<width>.png; one with a
// twist. The checks are that each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include "tests/view/hud_shows_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

using shows_test::Shot;

class HudIntroRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    Ui::set_asset_dir(QV_ASSET_DIR);
  }
  void TearDown() override {
    T::set_lang("en");
    Hud::intro_style_sw = "flyover";
  }
};

TEST_F(HudIntroRender, EachStyleAtOneSecond) {
  for (const auto& sc : shows_test::SCREENS) {
    for (const char* lang : {"en", "ar"}) {
      for (const char* style : {"flyover", "lineup", "banner", "card"}) {
        for (const char* mod : {"", "chest_rush"}) {
          if (*mod && std::string_view(sc.tag) != "1280") continue;
          SCOPED_TRACE(std::string(style) + lang + sc.tag + mod);
          T::set_lang(lang);
          Hud::intro_style_sw = style;
          Shot b(sc.w, sc.h, sc.content);
          b.h.mv->intro = true;
          b.h.mv->mod = mod;
          b.start();
          b.h.run(60);  // 1.0 s
          const std::string name = std::string("intro_") + style + (*mod ? "_twist_" : "_") + lang + "_" + sc.tag + ".png";
          EXPECT_TRUE(b.save(name));
        }
      }
    }
  }
}

}  // namespace
}  // namespace qv
