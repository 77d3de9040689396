// Paying squad and arena battles into the save.
#include "game/fake_backend.hpp"
#include "game/season_rules.hpp"
#include "sim/sim.hpp"
#include "tests/game/profile2_fixture.hpp"

namespace profile2 {
namespace {

using Results = Economy;

// Builds one entry for data["quests"]["list"]. The defaults give a fresh, unclaimed quest; a quest
// tied to a fighter needs one more field and is written out by hand in QuestProgress.
Json quest(const char* id, int64_t progress = 0, bool claimed = false) {
  return Json{{"id", id}, {"progress", progress}, {"claimed", claimed}};
}

// Gains are paid in full at every total tried, while losses depend on the trophies held before the
// match. Below 100 nothing is lost, from 100 to 299 half is lost, and from 300 the whole loss
// applies.
TEST_F(Results, TrophyChangeUnderLossProtection) {
  struct Case {
    int64_t before;
    int rank;
    int64_t change;
  };
  // Both sides of each limit are here: 99 and 100, 299 and 300. Halving rounds towards zero, so
  // place 9 costs 7 at 300 but 3 at 299. Places outside 1 to 10 take the nearest end: 0 pays 10
  // like place 1, and 99 costs 10 like place 10.
  const Case cases[] = {
      {50, 10, 0},    {99, 6, 0},   {100, 10, -5}, {250, 10, -5}, {250, 8, -2}, {299, 9, -3},   {299, 6, 0},
      {300, 10, -10}, {300, 9, -7}, {0, 1, 10},    {0, 5, 1},     {40, 0, 10},  {500, 99, -10},
  };
  for (const auto& c : cases) {
    Profile::data["trophies"] = c.before;
    Profile::record_match(c.rank, 0, Json::object());
    EXPECT_EQ(num("trophies"), c.before + c.change) << c.before << " place " << c.rank;
    EXPECT_EQ(Profile::last["trophies"], c.change);
    EXPECT_EQ(Profile::data["history"][0]["trophies"], c.change);
  }
  // Only the last case is still in the file, so this also shows that record_match saves without
  // being asked.
  EXPECT_EQ(on_disk()["trophies"], 500 - 10);
}

// A squad led by the computer for half the match or more earns nothing, even in first place. The
// match is counted and the lifetime stats grow, but pay, wins, best place, quests and season
// points stay put, and the running streak of 3 drops to 0.
TEST_F(Results, AwayWinnerGetsOnlyTheCount) {
  Profile::data["trophies"] = 400;
  Profile::data["streak"] = 3;
  Profile::data["quests"]["list"] = Json::array({quest("play"), quest("monsters"), quest("top3")});
  const size_t chests = Profile::data["chests"].size();
  const int64_t coins = num("coins");
  const int64_t pts = Profile::season()["pts"].get<int64_t>();
  Profile::record_match(1, 40, Json{{"away", 0.5}, {"monsters", 12}, {"seconds", 180}});
  EXPECT_EQ(num("trophies"), 400);
  EXPECT_EQ(num("coins"), coins);
  EXPECT_EQ(Profile::data["chests"].size(), chests);
  EXPECT_EQ(num("wins"), 0);
  EXPECT_EQ(num("best"), 0);
  EXPECT_EQ(num("streak"), 0);
  EXPECT_EQ(num("matches"), 1);
  for (const auto& e : Profile::data["quests"]["list"]) EXPECT_EQ(e["progress"], 0) << e["id"];
  EXPECT_EQ(Profile::data["stats"]["monsters"], 12);
  EXPECT_EQ(Profile::data["stats"]["seconds"], 180);
  EXPECT_EQ(Profile::data["stats"]["top3"], 1);
  EXPECT_EQ(Profile::season()["pts"].get<int64_t>(), pts);
  EXPECT_EQ(Profile::last["cards"], 0);
  // Just under the share still counts as playing.
  Profile::record_match(1, 0, Json{{"away", 0.49}});
  // The away match left wins at 0, so this single win is the first one counted.
  EXPECT_EQ(num("wins"), 1);
}

TEST_F(Results, StreakBonusAndSquadPay) {
  // Places 3, 2 and 1 each lengthen the streak. The bonus follows the streak held before the
  // match, 0.1 for each step, so the first good place pays none.
  const double bonus[] = {0.0, 0.1, 0.2};
  for (int i = 0; i < 3; ++i) {
    Profile::record_match(3 - i, 0, Json::object());
    EXPECT_EQ(num("streak"), i + 1);
    EXPECT_DOUBLE_EQ(Profile::last["bonus"].get<double>(), bonus[i]);
  }
  EXPECT_EQ(Profile::data["stats"]["best_streak"], 3);
  Profile::record_match(4, 0, Json::object());
  EXPECT_EQ(num("streak"), 0);
  EXPECT_EQ(Profile::data["stats"]["best_streak"], 3);

  // First place pays 20 plus the gems, then the streak bonus. With 62 gems that is 82: a streak of
  // 2 gives 82 x 1.2 = 98.4, paid as 98. Streaks of 5 and 9 both give 123, since the bonus stops
  // at 0.5.
  struct Case {
    int64_t streak_before, gems, coins;
  };
  // Halves round up: 25 x 1.1 = 27.5 pays 28, 25 x 1.3 = 32.5 pays 33.
  for (auto c :
       {Case{0, 62, 82}, Case{2, 62, 98}, Case{5, 62, 123}, Case{9, 62, 123}, Case{1, 5, 28}, Case{3, 5, 33}}) {
    Profile::data["streak"] = c.streak_before;
    Profile::data["coins"] = 0;
    // Emptied so that the new chest is the only one and index 0 is sure to be it.
    Profile::data["chests"] = Json::array();
    Profile::record_match(1, c.gems, Json::object());
    EXPECT_EQ(num("coins"), c.coins) << c.streak_before;
    EXPECT_EQ(Profile::last["coins"], c.coins);
    ASSERT_EQ(Profile::data["chests"].size(), 1u);
    EXPECT_EQ(Profile::data["chests"][0].size(), 5u);
    EXPECT_EQ(Profile::chest_type(5), "gold");
  }
  // Places 9 and 10 pay no chest.
  Profile::data["chests"] = Json::array();
  Profile::record_match(9, 0, Json::object());
  EXPECT_TRUE(Profile::data["chests"].empty());
  // The best place is the lowest number reached, so place 9 leaves the earlier 1 alone.
  EXPECT_EQ(num("best"), 1);
}

TEST_F(Results, ArenaPay) {
  // The sum is time, place, knockouts, then what was taken. Time pays a third of the seconds up to
  // 20: 30 gives 10, 45 gives 15, 200 gives 20. Three knockouts at 4 each make the 12. Negative
  // counts add nothing, and a place beyond the table pays 0.
  EXPECT_EQ(Profile::battle_coins("last", 1, 200, 3, 0), 20 + 48 + 12);
  EXPECT_EQ(Profile::battle_coins("gems", 1, 30, -2, -5), 10 + 30);
  EXPECT_EQ(Profile::battle_coins("duo", 30, 45, 0, 0), 15 + 0);
  EXPECT_EQ(Profile::battle_pay("last", "tribe", 9), 4);
  EXPECT_EQ(Profile::battle_pay("duo", "tribe", 2), 2);
  EXPECT_EQ(Profile::battle_pay("squad", "coins", 1), 0);

  struct Case {
    const char* mode;
    int rank;
    double seconds;
    int kos, taken;
    int64_t trophies, coins, cards, top3;
  };
  // The second gems row adds up all four parts: 20 for 60 seconds, 16 for the place, 4 for one
  // knockout and 9 taken, 49 in all. The top3 column follows the mode, so place 2 in gems does not
  // count while place 3 in last does.
  const Case cases[] = {
      {"last", 1, 200, 3, 0, 10, 80, 5, 1},
      {"gems", 1, 60, 0, 5, 8, 55, 4, 1},
      {"gems", 2, 60, 1, 9, 0, 20 + 16 + 4 + 9, 2, 0},
      {"gems", 3, 60, 0, 0, -8, 20, 1, 0},
      {"duo", 8, 30, 0, 0, -8, 10, 0, 0},
      {"last", 20, 0, 0, 0, -7, 0, 0, 0},
      {"last", 3, 60, 0, 0, 6, 20 + 32, 4, 1},
  };
  for (const auto& c : cases) {
    Profile::data["trophies"] = 500;
    // With no streak there is no bonus, so the coins are the plain sums from the table.
    Profile::data["streak"] = 0;
    Profile::data["coins"] = 0;
    Profile::data["chests"] = Json::array();
    // This stat keeps growing over the cases, so each one compares the difference.
    const int64_t top3 = Profile::data["stats"]["top3"].get<int64_t>();
    Profile::record_battle(c.mode, c.rank,
                           Json{{"seconds", c.seconds}, {"kos", c.kos}, {"taken", c.taken}, {"fighter", "rami"}});
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.rank));
    EXPECT_EQ(num("trophies"), 500 + c.trophies);
    EXPECT_EQ(num("coins"), c.coins);
    // A place worth no cards adds no chest at all, rather than an empty one.
    EXPECT_EQ(Profile::data["chests"].size(), c.cards ? 1u : 0u);
    if (c.cards) {
      EXPECT_EQ(Profile::data["chests"][0].size(), static_cast<size_t>(c.cards));
    }
    EXPECT_EQ(Profile::data["stats"]["top3"].get<int64_t>() - top3, c.top3);
    EXPECT_EQ(Profile::last["mode"], c.mode);
    EXPECT_EQ(Profile::data["history"][0]["mode"], c.mode);
  }
  // Seven cases, all with the same fighter. Only the two first places are wins; place 3 in last
  // counts for top3 but not as a win.
  EXPECT_EQ(Profile::data["picks"]["rami"], 7);
  EXPECT_EQ(num("matches"), 7);
  EXPECT_EQ(num("wins"), 2);

  // An unlisted mode changes nothing at all.
  const std::string before = qv::json_dump(Profile::data);
  Profile::record_battle("squad", 1, Json{{"seconds", 60}});
  Profile::record_battle("", 1, Json::object());
  // Comparing the whole dump catches a change in any field, counters and history included.
  EXPECT_EQ(qv::json_dump(Profile::data), before);
}

TEST_F(Results, ArenaStreakKeepsToTheModesTop) {
  // How low a place may be and still extend the streak depends on the mode: 2 is enough in duo and
  // 3 in last, but not 2 in gems.
  Profile::record_battle("duo", 2, Json::object());
  Profile::record_battle("last", 3, Json::object());
  EXPECT_EQ(num("streak"), 2);
  Profile::record_battle("gems", 2, Json::object());  // a draw ends it
  EXPECT_EQ(num("streak"), 0);
  Profile::record_battle("last", 4, Json::object());
  EXPECT_EQ(num("streak"), 0);
}

TEST_F(Results, QuestProgress) {
  // Assigning to this reference replaces the array in place, so both it and the later l keep
  // pointing at the current list.
  Json& list = Profile::data["quests"]["list"];
  list = Json::array({quest("monsters", 30),
                      Json{{"id", "pick"}, {"progress", 0}, {"claimed", false}, {"fighter", "rami"}},
                      quest("gems_one", 10), quest("busts", 0, true), quest("old_quest", 0), quest("survive"),
                      quest("stay", 100), quest("play", 1)});
  Profile::record_match(2, 25,
                        Json{{"monsters", 18},
                             {"gems", 25},
                             {"busts", 1},
                             {"picks", {{"rami", 2}, {"sayyaf", 1}}},
                             {"seconds", 170},
                             {"survived", 1}});
  const Json& l = Profile::data["quests"]["list"];
  // 30 + 18 = 48 stops at 40, and further down 100 + 170 = 270 stops at 180.
  EXPECT_EQ(l[0]["progress"], 40);  // capped at the goal
  EXPECT_EQ(l[1]["progress"], 2);   // picks of its own fighter only
  EXPECT_EQ(l[2]["progress"], 25);  // best single battle
  EXPECT_EQ(l[3]["progress"], 0);   // claimed: untouched
  EXPECT_EQ(l[4]["progress"], 0);   // not in the table
  EXPECT_EQ(l[5]["progress"], 1);
  EXPECT_EQ(l[6]["progress"], 180);
  EXPECT_EQ(l[7]["progress"], 2);
  Profile::record_match(1, 12, Json{{"gems", 12}, {"picks", {{"rami", 5}}}});
  // A battle with 12 gems does not lower the best of 25, and 2 + 5 picks stop at the goal of 3.
  EXPECT_EQ(l[2]["progress"], 25);
  EXPECT_EQ(l[1]["progress"], 3);

  // Arena battles skip squad quests; "survive" counts the upper half.
  list = Json::array({quest("monsters"), quest("survive"), quest("busts"), quest("top3"), quest("gems")});
  Profile::record_battle("last", 8, Json{{"kos", 2}, {"seconds", 90}, {"taken", 9}});
  // Knockouts feed the busts quest in the arena, and place 8 in last is high enough for survive.
  EXPECT_EQ(l[0]["progress"], 0);
  EXPECT_EQ(l[1]["progress"], 1);
  EXPECT_EQ(l[2]["progress"], 2);
  EXPECT_EQ(l[3]["progress"], 0);
  EXPECT_EQ(l[4]["progress"], 0);  // gems only count in gems battles
  list = Json::array({quest("survive"), quest("gems"), quest("top3")});
  Profile::record_battle("gems", 2, Json{{"taken", 7}});
  EXPECT_EQ(l[0]["progress"], 0);  // place 2 of 3 is not the upper half
  EXPECT_EQ(l[1]["progress"], 7);
  EXPECT_EQ(l[2]["progress"], 0);
}

TEST_F(Results, HistoryStatsSeasonAndLog) {
  for (int i = 1; i <= 10; ++i) Profile::record_match(i, i * 3, Json{{"fusions", 1}, {"chests", 2}, {"powers", 3}});
  const Json& h = Profile::data["history"];
  // The history holds eight rows, newest first, so places 1 and 2 have dropped off and place 3 is
  // the oldest left.
  ASSERT_EQ(h.size(), 8u);
  // A squad row has exactly these three keys; arena rows also carry a mode. The change is 0
  // because the total is still under 100.
  EXPECT_EQ(h[0], (Json{{"rank", 10}, {"gems", 30}, {"trophies", 0}}));
  EXPECT_EQ(h[7]["rank"], 3);
  EXPECT_EQ(Profile::data["stats"]["fusions"], 10);
  EXPECT_EQ(Profile::data["stats"]["chests"], 20);
  EXPECT_EQ(Profile::data["stats"]["powers"], 30);
  EXPECT_EQ(Profile::data["stats"]["top3"], 3);
  // 14+12+10+8+7+6+5+5+5+5 = 77, under the day's cap.
  EXPECT_EQ(Profile::season()["pts"], 77);
  // No match here took trophies away, so the peak is simply the current total.
  EXPECT_EQ(num("peak"), num("trophies"));
  const Json row = event("match_end");
  ASSERT_TRUE(row.is_object());
  EXPECT_EQ(row["rank"], 10);
  EXPECT_EQ(row["match_no"], 10);
  // The log row carries the total after the match, not the change.
  EXPECT_EQ(row["trophies"], num("trophies"));
  EXPECT_EQ(row["fusions"], 1);
  EXPECT_EQ(on_disk()["history"], h);
}

TEST_F(Results, NoMovesForResults) {
  // Results are paid locally even with a backend present, and no move is sent for them.
  qv::FakeBackend backend;
  Profile::record_match(1, 10, Json::object());
  Profile::record_battle("last", 1, Json::object());
  EXPECT_TRUE(backend.moves.empty());
  // With a backend the chest waits for its cards.
  ASSERT_FALSE(Profile::data["chests"].empty());
  EXPECT_EQ(Profile::data["chests"][0][0]["kind"], "wait");
}

TEST_F(Results, MatchStatsOfASquad) {
  qv::Sim::Squad s;
  s.stat_monsters = 9;
  s.stat_gems = 31;
  s.stat_chests = 2;
  s.stat_fusions = 1;
  s.stat_powers = 4;
  s.stat_busts = 3;
  s.stat_picks = {{"rami", 2}, {"faris", 1}};
  s.stat_coins = 55;
  s.stat_spells = 2;
  s.stat_rampages = 1;
  s.stat_bosses = 1;
  s.stat_royal = 1;
  s.stat_most = 6;
  const Json st = Profile::match_stats(s, 180.7, true);
  // Time is cut to whole seconds, 180.7 to 180, and survived becomes 1 or 0 so that quests can add
  // it up. The coins go under coins_got.
  EXPECT_EQ(st, (Json{{"monsters", 9},
                      {"gems", 31},
                      {"chests", 2},
                      {"fusions", 1},
                      {"powers", 4},
                      {"busts", 3},
                      {"picks", {{"faris", 1}, {"rami", 2}}},
                      {"seconds", 180},
                      {"coins_got", 55},
                      {"spells", 2},
                      {"rampages", 1},
                      {"bosses", 1},
                      {"royal", 1},
                      {"most", 6},
                      {"survived", 1}}));
  EXPECT_EQ(Profile::match_stats(qv::SquadStats{}, -3, false)["survived"], 0);
  // The record feeds record_match as it is.
  Profile::data["quests"]["list"] = Json::array({quest("coins"), quest("big_squad"), quest("royal")});
  Profile::record_match(1, 31, st);
  // The coins quest reads coins_got, and big_squad takes the largest squad of 6 but stops at its
  // goal of 5.
  EXPECT_EQ(Profile::data["quests"]["list"][0]["progress"], 55);
  EXPECT_EQ(Profile::data["quests"]["list"][1]["progress"], 5);
  EXPECT_EQ(Profile::data["quests"]["list"][2]["progress"], 1);
}

}  // namespace
}  // namespace profile2
