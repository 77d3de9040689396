// Pictures of the fused show in English and Arabic at 1280×720 and 2400×1080,
// into build/hud/: the big show at 0.45 s (fused_<lang>_<width>.png) and the
// small card under the ranking at 1.6 s (fused_card_<lang>_<width>.png).
#include <gtest/gtest.h>

#include "tests/view/battle/hud_shows_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

using shows_test::Shot;

class HudFusedRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    Ui::set_asset_dir(QV_ASSET_DIR);
  }
  void TearDown() override { T::set_lang("en"); }
};

TEST_F(HudFusedRender, BigShowAndSmallCard) {
  for (const auto& sc : shows_test::SCREENS) {
    for (const char* lang : {"en", "ar"}) {
      SCOPED_TRACE(std::string(lang) + sc.tag);
      T::set_lang(lang);
      Shot b(sc.w, sc.h, sc.content);
      b.start();
      b.h.run_to_go();
      Sim::Squad& me = *b.h.mv->me();
      if (me.pending) b.hud->_choose(0);
      b.h.run(60);
      for (auto& s : b.h.mv->sim->squads)
        if (s->idx != me.idx) s->pos = me.pos + Vec2(0.0f, 300.0f);
      ASSERT_FALSE(me.units.empty());
      b.hud->fused(me.units.front()->def_id);
      ASSERT_TRUE(b.hud->fuse && b.hud->fuse->big);
      // Only the layer moves on: the battle under it stays still for the picture.
      while (b.hud->fuse->age < 0.45) b.hud->update(1.0 / 60);
      EXPECT_TRUE(b.save(std::string("fused_") + lang + "_" + sc.tag + ".png"));
      while (b.hud->fuse->age < 1.6) b.hud->update(1.0 / 60);
      EXPECT_TRUE(b.save(std::string("fused_card_") + lang + "_" + sc.tag + ".png"));
    }
  }
}

}  // namespace
}  // namespace qv
