// --sharetoast's layer on a headless arena screen with the game's own
// heads-up layer: the share toast is drawn exactly once in every state of the
// screen (by the layer before a result, by the results once one is up) and
// where that state leaves room for it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/dev/dev.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "text/text.hpp"
#include "ui/share_card.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {
namespace {

TEST(ArenaShotToast, TheToastShowsOnceOverThePickPlayAndTheResults) {
  enum class State { Pick, Play, Results };
  struct Case {
    const char* what;
    State state;
    float top_min, top_max;  // where the toast's title sits
    bool centred;
  };
  const Case cases[] = {
      {"the pick: low, clear of the cards", State::Pick, 600.0f, 720.0f, true},
      {"play: under the top plate", State::Play, 110.0f, 200.0f, true},
      {"the results: the screen's own, above its share button", State::Results, 0.0f, 720.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArenaHarness a;
    auto hud = std::make_shared<ArenaHud>();
    a.av->ahud = hud;
    a.av->hero_id = c.state == State::Pick ? "" : "rami";
    a.av->twist_ask = "none";
    a.start();
    if (c.state != State::Pick) {
      ASSERT_TRUE(a.run_into_play());
    }
    auto layer = dev::arena_toast_layer(*a.av);
    a.av->add_child(layer);
    ShareCard::say(T::t("share_saved"), "/home/p/Pictures/talvek_2026-11-22_18-30-00.png");
    a.run(30);  // half a second: the toast has risen into place
    if (c.state == State::Results) {
      hud->_result = a.av->my_team;
      hud->_result_age = 2.0;
    }
    RecordingCanvas canvas{a.av->content};
    hud->draw(canvas, a.av->content);
    layer->draw(canvas);
    const auto titles = canvas.texts(T::t("share_saved"));
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_GE(titles[0]->bounds.y, c.top_min);
    EXPECT_LE(titles[0]->bounds.y, c.top_max);
    if (c.centred) {
      EXPECT_NEAR(titles[0]->bounds.center().x, 640.0f, 1.0f);
    }
  }
  ShareCard::hush();
}

}  // namespace
}  // namespace qv
