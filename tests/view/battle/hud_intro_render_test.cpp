// Pictures of each intro style 1.0 s in, in English and Arabic, at 1280×720
// and 2400×1080, into build/hud/intro_<style>_<lang>_<width>.png; one with a
// twist. The checks are that each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include "tests/view/battle/hud_shows_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/art/unit_view.hpp"

namespace qv {
namespace {

using shows_test::Shot;

class HudIntroRender : public render_test::RenderTest {
 protected:
  void TearDown() override {
    RenderTest::TearDown();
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

// The pictures come by their packaged names: a worn skin's painted splash,
// else its plain skin splash, else the fighter's own; portraits from
// "portraits/" with the older "ui/portraits/" as the fallback. Each file is
// told apart by its width.
TEST_F(HudIntroRender, PicturesByTheirPackagedNames) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(QV_BINARY_DIR) / "hud_pics_test";
  fs::remove_all(dir);
  auto put = [&](const fs::path& rel, int w) {
    fs::create_directories((dir / rel).parent_path());
    Image img(w, 4);
    ASSERT_TRUE(files::atomic_write(dir / rel, encode_png(img)));
  };
  put("splash/sayyaf.png", 10);
  put("splash/painted/sayyaf_dune.png", 11);
  put("splash/skins/sayyaf_dune.png", 12);
  put("splash/skins/sayyaf_ember.png", 13);
  put("portraits/rami.png", 14);
  put("ui/portraits/faris.png", 15);
  Ui::set_asset_dir(dir);
  Shot b(1280, 720, {1280, 720});
  b.start();
  struct Case {
    const char* skin;  // "" for none worn
    int width;
  };
  for (const Case& k : {Case{"dune", 11}, Case{"ember", 13}, Case{"night", 10}, Case{"", 10}}) {
    SCOPED_TRACE(k.skin);
    UnitView::skins[b.h.mv->player].erase("sayyaf");
    if (*k.skin) UnitView::skins[b.h.mv->player]["sayyaf"] = k.skin;
    const TexturePtr t = b.hud->_art("sayyaf");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), k.width);
  }
  EXPECT_FALSE(b.hud->_art("hakeem")) << "no splash at all";
  EXPECT_FALSE(b.hud->_art("../sayyaf")) << "only plain ids reach the file system";
  ASSERT_TRUE(b.hud->_portrait("rami"));
  EXPECT_EQ(b.hud->_portrait("rami")->width(), 14);
  ASSERT_TRUE(b.hud->_portrait("faris"));
  EXPECT_EQ(b.hud->_portrait("faris")->width(), 15);
  UnitView::skins.clear();
  Ui::set_asset_dir(QV_ASSET_DIR);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv
