// The root's swaps and the lobby it builds.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "ui/transition.hpp"
#include "view/screen_kinds.hpp"

namespace qv {
namespace {

// Runs the app frame by frame and checks which screen hangs under its root, what the menu reopens
// with, and how a registered kind of screen is entered and left. Each test saves a profile with
// the tutorial and intro done, starts the app and settles it, so that a lobby is up before
// anything is asked of it. The kinds registry is static and outlives the fixture, so the last test
// takes out what it put in.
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
  // Both are set at once to show the order: the fighter is used up by the first lobby, the panel
  // only by the second.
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

namespace qv {
namespace {

// A minigame screen as a later one would register itself.
class FakeMinigame : public Node, public KindScreen {
 public:
  explicit FakeMinigame(Json a) : Node("minigame"), args(std::move(a)) {}
  Json args;
};

TEST(AppKinds, AbsentKindsAnswerNoAndARegisteredMinigameRunsAndReturnsToItsPanel) {
  for (std::string_view k : ScreenKinds::KINDS) EXPECT_FALSE(ScreenKinds::exists(k)) << k;
  // An unknown name and an empty maker are both refused, and the refusal must leave the kind
  // absent.
  EXPECT_FALSE(ScreenKinds::add("chess", [](const Json&) { return std::make_shared<Node>(); }));
  EXPECT_FALSE(ScreenKinds::add("minigame", nullptr));
  EXPECT_FALSE(ScreenKinds::exists("minigame"));

  ASSERT_TRUE(ScreenKinds::add("minigame", [](const Json& a) { return std::make_shared<FakeMinigame>(a); }));
  AppFixture f;
  f.save({{"tutorial_done", true}, {"intro_seen", true}});
  f.start();
  f.settle();
  // With no such game the lobby stays, yet the daily flag is remembered: the later emit carries
  // only an id, and its args still say daily.
  f.app->_open_minigame("no_such_game", true);
  f.settle();
  EXPECT_NE(f.lobby(), nullptr);
  f.lobby()->minigame.emit("sayyaf");
  f.settle();
  auto* game = dynamic_cast<FakeMinigame*>(f.app->_screen.get());
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->args, (Json{{"id", "sayyaf"}, {"daily", true}}));
  game->finished.emit();
  f.settle();
  ASSERT_NE(f.lobby(), nullptr);
  EXPECT_EQ(f.lobby()->ui._panel, "daily");
  ScreenKinds::remove("minigame");
  EXPECT_FALSE(ScreenKinds::exists("minigame"));
}

}  // namespace
}  // namespace qv
