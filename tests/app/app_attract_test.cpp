// The attract run's battle plays itself: the place it prints and saves and the
// place its results screen shows are both those of the squad it follows.
#include <gtest/gtest.h>

#include "app/app_run.hpp"
#include "game/profile.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"

namespace qv {
namespace {

TEST(AttractBattle, TheResultsShowThePlaceOfTheSquadTheRunFollows) {
  for (int place : {1, 3, 10}) {
    SCOPED_TRACE(place);
    MatchHarness h;
    auto hud = std::make_shared<Hud>();
    h.mv->hud = hud;
    h.mv->autoplay = true;
    h.start();
    h.run_to_go();
    ASSERT_NE(h.mv->sim, nullptr);
    ASSERT_EQ(h.mv->own_squad(), 0) << "a battle that plays itself follows squad 0";
    // Gems that put squad 0 at `place` of the ranking.
    int ahead = place - 1;
    for (auto& s : h.mv->sim->squads) s->gems = s->idx == 0 ? 50 : (ahead-- > 0 ? 100 + ahead : 0);
    EXPECT_EQ(battle_place(*h.mv), place);
    hud->show_results(false);
    EXPECT_EQ(hud->results_place, place);
    EXPECT_EQ(hud->results_gems, 50);
    EXPECT_EQ(hud->records, 0) << "a battle that plays itself never counts";
  }
}

// The lobby the attract run shows is a returning player's: nothing reached
// long ago waits to be announced over it (the "New league!" sheet).
TEST(AttractPlayer, HasSeenTheLeagueItsTrophiesReach) {
  Profile::enabled = false;  // the record in memory only
  Profile::reset();
  returning_player();
  EXPECT_GT(Profile::league_reached(), 0) << "the sample's trophies reach a league";
  EXPECT_GE(json_int(Profile::data, "league_seen"), Profile::league_reached());
  Profile::enabled = true;
  Profile::reset();
}

}  // namespace
}  // namespace qv
