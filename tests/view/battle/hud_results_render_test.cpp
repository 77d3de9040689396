// Pictures of the results, first place and knocked out, in English and
// Arabic, at 1280×720 and 2400×1080, into build/hud/results_<kind>_<lang>_
// <width>.png, with a trophy road, a chest and a league note on the win.
#include <gtest/gtest.h>

#include "game/league.hpp"
#include "game/profile.hpp"
#include "tests/view/battle/hud_shows_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

using shows_test::Shot;

class HudResultsRender : public render_test::RenderTest {
 protected:
  void TearDown() override {
    RenderTest::TearDown();
    Hud::league_test = false;
  }
};

TEST_F(HudResultsRender, FirstPlaceAndKnockedOut) {
  for (const auto& sc : shows_test::SCREENS) {
    for (const char* lang : {"en", "ar"}) {
      for (bool busted : {false, true}) {
        SCOPED_TRACE(std::string(lang) + sc.tag + (busted ? " busted" : " first"));
        T::set_lang(lang);
        Shot b(sc.w, sc.h, sc.content);
        b.start();
        b.h.run_to_go();
        Sim::Squad& me = *b.h.mv->me();
        if (me.pending) b.hud->_choose(0);
        b.h.run(60);
        me.stat_busts = 2;
        me.gems = busted ? 4 : 99;
        for (auto& s : b.h.mv->sim->squads)
          if (s->idx != b.h.mv->player) s->gems = busted ? 20 + s->idx : s->idx;
        if (!busted) Hud::league_test = true;
        b.hud->show_results(busted);
        b.h.run(busted ? 2.0 * 60 : 3.0 * 60);
        EXPECT_TRUE(b.save(std::string("results_") + (busted ? "busted_" : "first_") + lang + "_" + sc.tag + ".png"));
        Hud::league_test = false;
      }
    }
  }
}

}  // namespace
}  // namespace qv
