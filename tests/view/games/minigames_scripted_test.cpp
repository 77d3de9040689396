// The dune run, pearl dive, healer recipe and market deals are made by their
// fighters' ids through the registry's start-up call and its screen kind,
// and each plays a round from the kind's screen on its own.
#include <gtest/gtest.h>

#include <functional>

#include "game/mini_games.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/dune_run.hpp"
#include "view/games/healer_recipe.hpp"
#include "view/games/market_deals.hpp"
#include "view/games/minigames.hpp"
#include "view/games/pearl_dive.hpp"

namespace qv {
namespace {

class Scripted : public mini_test::Stage {};

TEST_F(Scripted, EachFightersGameIsMadeByItsIdAndPlaysARound) {
  struct Case {
    const char* id;
    const char* path;
    std::function<bool(MiniGame*)> is;
  };
  const Case cases[] = {
      {"kashshaf", "view/games/dune_run", [](MiniGame* g) { return dynamic_cast<DuneRun*>(g) != nullptr; }},
      {"bahhar", "view/games/pearl_dive", [](MiniGame* g) { return dynamic_cast<PearlDive*>(g) != nullptr; }},
      {"hakeem", "view/games/healer_recipe",
       [](MiniGame* g) { return dynamic_cast<HealerRecipe*>(g) != nullptr; }},
      {"tajir", "view/games/market_deals", [](MiniGame* g) { return dynamic_cast<MarketDeals*>(g) != nullptr; }},
  };
  MiniGameScripts::install();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(MiniGames::has_script(c.id));
    EXPECT_EQ(MiniGameScripts::SCRIPTS().at(c.id).path, c.path);
    auto made = ScreenKinds::make("minigame", Json{{"id", c.id}});
    auto g = std::dynamic_pointer_cast<MiniGame>(made);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(c.is(g.get()));
    EXPECT_EQ(g->id, c.id);
    g->autoplaying = true;
    open(g);
    while (!g->over) frame(1.0 / 30);
    EXPECT_GT(g->score, 0);
    EXPECT_EQ(count("event", "minigame_end"), 1);
    heard.clear();
    g->free();
    frame();
  }
  MiniGameScripts::uninstall();
}

}  // namespace
}  // namespace qv
