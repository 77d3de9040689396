// Streak rules and the client's streak view: milestones, guards, missed
// days, the claim and the developer streak.
#include "tests/game/profile2_fixture.hpp"

#include "game/fake_backend.hpp"
#include "game/streak.hpp"
#include "game/streak_rules.hpp"

namespace profile2 {
namespace {

using qv::FakeBackend;
using qv::Streak;
using qv::StreakRules;

// Puts the streak fields straight into Profile::data, so a test can stand at a chosen point in a
// streak without playing the days before it.
class StreakView : public Economy {
 protected:
  void TearDown() override {
    // The flag is static and would outlive the test that set it, so a faked streak would leak into
    // whichever test runs next.
    Streak::faked = false;
    Economy::TearDown();
  }
  void set(int n, int64_t days_ago, int guards) {
    Profile::data["days"]["n"] = n;
    // A negative days_ago stores day 0, the mark of a streak never kept. Otherwise it counts back
    // from today: 0 is kept today, 1 is kept yesterday, and 2 leaves one whole day missed.
    Profile::data["days"]["day"] = days_ago < 0 ? 0 : Streak::today() - days_ago;
    Profile::data["days"]["guards"] = guards;
  }
};

TEST_F(StreakView, Milestones) {
  // The next milestone is strictly above n, so standing on 3 gives 7 and not 3 again. A negative
  // count behaves like 0 and gives 3.
  struct Case {
    int n, next;
  } next[] = {{0, 3}, {3, 7}, {6, 7}, {7, 14}, {99, 100}, {100, 150}, {149, 150}, {150, 200}, {-5, 3}};
  for (const auto& c : next) EXPECT_EQ(StreakRules::next_milestone(c.n), c.next) << c.n;
  // The whole object is compared, so a milestone without a chest must still carry "chest" as 0, as
  // the one for 3 does.
  EXPECT_EQ(StreakRules::milestone(7), (Json{{"n", 7}, {"coins", 200}, {"chest", 3}}));
  EXPECT_EQ(StreakRules::milestone(3), (Json{{"n", 3}, {"coins", 100}, {"chest", 0}}));
  EXPECT_EQ(StreakRules::milestone(150)["coins"], 1000);
  EXPECT_EQ(StreakRules::milestone(200)["chest"], 8);
  EXPECT_TRUE(StreakRules::milestone(125).empty());
  EXPECT_TRUE(StreakRules::milestone(0).empty());
  EXPECT_TRUE(StreakRules::milestone(8).empty());
  EXPECT_TRUE(StreakRules::guard_day(14));
  // Zero divides evenly by any step, so a bare remainder test would wrongly make it a guard day.
  EXPECT_FALSE(StreakRules::guard_day(0));
  EXPECT_FALSE(StreakRules::guard_day(6));
}

TEST_F(StreakView, MissedDaysAndGuards) {
  // Missed days are ago - 1, never below 0, and the streak lives while guards cover them all. With
  // ago 2 and one guard, one day is missed and the count stays 6. With ago 3, two missed days
  // exceed the one guard, so the count reads 0 and the guard is not spent.
  struct Case {
    int n;
    int64_t ago;
    int guards;
    int64_t missed;
    bool alive;
    int64_t count;
    bool kept;
    int64_t guards_left, spend;
  } cases[] = {
      {6, 2, 1, 1, true, 6, false, 0, 1},   // one missed day, covered
      {6, 3, 1, 2, false, 0, false, 1, 0},  // two missed, one guard
      {6, 0, 0, 0, true, 6, true, 0, 0},    // kept today
      {6, 1, 2, 0, true, 6, false, 2, 0},   // kept yesterday: at risk
      {4, -1, 0, 0, true, 4, false, 0, 0},  // never kept ("day" 0)
      {0, 0, 2, 0, false, 0, false, 2, 0},  // no streak
  };
  for (const auto& c : cases) {
    set(c.n, c.ago, c.guards);
    EXPECT_EQ(Streak::missed(), c.missed) << c.n << "/" << c.ago;
    EXPECT_EQ(Streak::alive(), c.alive) << c.n << "/" << c.ago;
    EXPECT_EQ(Streak::count(), c.count) << c.n << "/" << c.ago;
    EXPECT_EQ(Streak::kept_today(), c.kept) << c.n << "/" << c.ago;
    // This is the number left after the pending spend, not the stored one: the first case stores 1
    // and reads 0, with 1 to spend.
    EXPECT_EQ(Streak::guards(), c.guards_left) << c.n << "/" << c.ago;
    EXPECT_EQ(Streak::guards_to_spend(), c.spend) << c.n << "/" << c.ago;
  }
}

TEST_F(StreakView, DayTurnsAtTwentyOneUtc) {
  const int64_t turn = 1768510800;  // 2026-01-15 21:00 UTC
  clock.set_unix(turn + 1);
  // One second of the new day has gone, so 86400 - 1 seconds remain.
  EXPECT_EQ(Streak::day_left(), 86399);
  EXPECT_EQ(Streak::today(), Streak::day_of(turn));
  EXPECT_EQ(Streak::day_of(turn - 1) + 1, Streak::day_of(turn));
  // The streak and the profile must number days alike, or a day kept by one would count as missed
  // by the other.
  EXPECT_EQ(Streak::today(), Profile::server_day_number());
}

TEST_F(StreakView, ClaimPaysEveryRewardDueOnce) {
  FakeBackend backend;
  Profile::data["coins"] = 5;
  Profile::data["days"]["due"] = Json::array({StreakRules::milestone(3), StreakRules::milestone(7)});
  const size_t chests = Profile::data["chests"].size();
  ASSERT_TRUE(Streak::claimable());
  const Json r = Streak::claim();
  // Coins add up over both milestones, 100 + 200 = 300, but only the one for 7 brings a chest,
  // hence one chest of kind 3. The opening 5 coins then make 305.
  EXPECT_EQ(r, (Json{{"coins", 300}, {"chest", 3}, {"chests", 1}, {"ns", Json::array({3, 7})}}));
  EXPECT_EQ(num("coins"), 305);
  EXPECT_EQ(Profile::data["chests"].size(), chests + 1);
  // Checked on disk and not just in memory: a due list that survived there could be paid again
  // after a restart.
  EXPECT_EQ(on_disk()["days"]["due"], Json::array());
  EXPECT_EQ(backend.moves, std::vector<Json>({Json{{"do", "claim_streak"}}}));
  EXPECT_TRUE(Streak::claim().empty());
  // A due value that is not an array counts as nothing to claim.
  Profile::data["days"]["due"] = "junk";
  EXPECT_FALSE(Streak::claimable());
}

TEST_F(StreakView, KeptDayOnlyDescribesToday) {
  // The record stays in the profile once its day is over, so the reader has to compare the day
  // itself.
  Profile::data["days"]["kept"] = Json{{"day", Streak::today() - 1}, {"match", "m1"}};
  EXPECT_TRUE(Streak::kept().empty());
  Profile::data["days"]["kept"]["day"] = Streak::today();
  EXPECT_EQ(Streak::kept()["match"], "m1");
}

TEST_F(StreakView, ResultLineForTheBattleThatKeptTheDay) {
  // The expected lines are English text, so the language is fixed first.
  qv::T::set_lang("en");
  const int64_t today = Streak::today();
  // The rows also fix which line wins when several fields are set. The first has both "m" and
  // "saved", and the milestone speaks; the third has both "lost" and "guard", and the lost streak
  // speaks. A plain kept day gives an empty line.
  struct Case {
    Json kept;
    const char* match;
    bool league;
    std::string line;
  } cases[] = {
      {{{"day", today}, {"match", "m1"}, {"m", 7}, {"saved", 1}, {"before", 6}}, "m1", false,
       "7 days: your reward is in the lobby"},
      {{{"day", today}, {"match", "m1"}, {"saved", 1}, {"before", 6}}, "m1", false, "A guard saved your streak"},
      {{{"day", today}, {"match", "m1"}, {"lost", 4}, {"before", 6}, {"guard", true}}, "m1", false,
       "A new streak begins"},
      {{{"day", today}, {"match", "m1"}, {"before", 0}}, "m1", false, "A new streak begins"},
      {{{"day", today}, {"match", "m1"}, {"before", 6}, {"guard", true}}, "m1", false, "You earned a streak guard"},
      {{{"day", today}, {"match", "m1"}, {"before", 6}}, "m1", false, ""},
      {{{"day", today}, {"match", "m1"}, {"m", 7}}, "m2", false, ""},          // another battle
      {{{"day", today - 1}, {"match", "m1"}, {"m", 7}}, "m1", false, ""},      // yesterday
      {{{"day", today}, {"match", "m1"}, {"m", 7}}, "m1", true, ""},           // the league note speaks
  };
  for (const auto& c : cases) {
    Profile::data["days"]["kept"] = c.kept;
    EXPECT_EQ(Streak::note(c.match, c.league), c.line) << c.kept.dump();
  }
}

TEST_F(StreakView, DeveloperStreak) {
  EXPECT_FALSE(Streak::live());
  Streak::fake(7, false, 5);
  EXPECT_TRUE(Streak::live());
  EXPECT_TRUE(Streak::alive());
  EXPECT_FALSE(Streak::kept_today());
  EXPECT_EQ(Streak::count(), 7);
  EXPECT_EQ(Streak::record()["guards"], 2);
  // 7 is a milestone, so the faked streak has its reward due even though today is not yet kept.
  EXPECT_EQ(Streak::due(), Json::array({StreakRules::milestone(7)}));
  EXPECT_EQ(Streak::record()["kept"]["guard"], true);
  EXPECT_EQ(Streak::record()["kept"]["m"], 7);
  EXPECT_EQ(Streak::next_milestone(), 14);
  // Claiming a faked reward must stay local: no move may reach the backend.
  FakeBackend backend;
  Streak::claim();
  EXPECT_TRUE(backend.moves.empty());
  // A second call replaces the first faked state. 5 is no milestone, so nothing is due, and with
  // the other arguments left out the day counts as kept.
  Streak::fake(5);
  EXPECT_TRUE(Streak::kept_today());
  EXPECT_TRUE(Streak::due().empty());
}

}  // namespace
}  // namespace profile2
