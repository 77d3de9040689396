// The root's swaps and the lobby it builds.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "ui/transition.hpp"

namespace qv {
namespace {

TEST(AppSwap, OneScreenAtATimeAndTheOldOneFreedAtTheFrameEnd) {
  AppFixture f;
  f.save({{"tutorial_done", true}, {"intro_seen", true}});
  f.start();
  f.settle();
  ASSERT_NE(f.lobby(), nullptr);
  std::weak_ptr<Node> first = f.app->_screen;
  f.app->_swap(std::make_shared<FakeBattle>());
  EXPECT_NE(f.battle(), nullptr);
  EXPECT_FALSE(first.expired());  // still drawn this frame
  f.frames(1);
  EXPECT_TRUE(first.expired() || first.lock()->is_freed());
  int screens = 0;
  for (Node* n : f.app->children()) screens += dynamic_cast<MatchView*>(n) || dynamic_cast<FakeLobby*>(n);
  EXPECT_EQ(screens, 1);
}

TEST(AppLobby, ReopensTheRememberedFighterBeforeThePanel) {
  AppFixture f;
  f.save({{"tutorial_done", true}, {"intro_seen", true}});
  f.start();
  f.settle();
  f.app->_back_to_fighter = "rami";
  f.app->_back_to_panel = "daily";
  f.app->_show_menu();
  f.settle();
  ASSERT_NE(f.lobby(), nullptr);
  EXPECT_EQ(f.lobby()->ui._fighter_id, "rami");
  EXPECT_EQ(f.lobby()->ui._panel, "fighter");
  EXPECT_EQ(f.app->_back_to_fighter, "");
  EXPECT_EQ(f.app->_back_to_panel, "daily");  // kept for the next lobby
  f.app->_show_menu();
  f.settle();
  EXPECT_EQ(f.lobby()->ui._panel, "daily");
  EXPECT_EQ(f.app->_back_to_panel, "");
}

}  // namespace
}  // namespace qv
