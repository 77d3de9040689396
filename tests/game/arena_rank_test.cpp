// Arena rank: points, the floor rule, pairs, seals, form, daily challenges,
// backing, moved places, twist cycles and grounds.
#include <set>

#include "tests/game/profile2_fixture.hpp"

#include "game/arena_rank.hpp"
#include "game/season_rules.hpp"
#include "sim/brawl_rules.hpp"

namespace profile2 {
namespace {

using qv::ArenaRank;

// Adds shortcuts that write straight into the stored rank record, so a test can start from chosen
// points and challenges without playing up to them.
class Rank : public Economy {
 protected:
  void TearDown() override {
    // fake_day is static and would otherwise carry a pinned day into the next test.
    ArenaRank::fake_day.clear();
    Economy::TearDown();
  }
  // Today's challenges set by hand, untouched.
  void challenges(std::initializer_list<const char*> ids) {
    Json list = Json::array();
    for (auto id : ids) list.push_back(id);
    // The day stored must be the current one, because today() replaces a list that belongs to
    // another day.
    ArenaRank::state()["daily"] =
        Json{{"day", ArenaRank::day()}, {"ids", list}, {"got", Json::object()}, {"done", Json::object()}};
  }
  void points(int64_t p) { ArenaRank::state()["points"] = p; }
  int64_t points() { return ArenaRank::state()["points"].get<int64_t>(); }
};

// First place gives 34, three knockouts give 4 each and the finished top3 challenge gives 20: 34 +
// 12 + 20 = 66, and 100 becomes 166. The gain already includes the bonus. The kos challenge stays
// open at 3 of its 5, and up is false because 100 and 166 lie in the same rank.
TEST_F(Rank, WorkedExampleFromHundredPoints) {
  points(100);
  challenges({"top3", "kos", "play"});
  const Json r = ArenaRank::record(1, Json{{"kos", 3}});
  EXPECT_EQ(r["before"], 100);
  EXPECT_EQ(r["after"], 166);
  EXPECT_EQ(r["gain"], 66);
  EXPECT_EQ(r["bonus"], 20);
  EXPECT_EQ(r["up"], false);
  EXPECT_EQ(r["done"], Json::array({"top3"}));
  EXPECT_EQ(r["seal"], "");
  const Json& d = ArenaRank::today();
  EXPECT_EQ(d["got"]["kos"], 3);
  EXPECT_EQ(d["got"]["play"], 1);
  EXPECT_FALSE(d["done"].contains("kos"));
  EXPECT_EQ(on_disk()["arena_rank"]["points"], 166);  // saved at once
}

// Below 80 points, where the first rank starts, a result cannot take points away: 50 stays 50 in
// 16th place. What counts is the total before the match, so 85 loses the full 9 and lands on 76,
// under the line. A knockout softens the loss but does not turn it into a gain: -9 + 4 is still
// negative, so 5 stays 5.
TEST_F(Rank, FloorRuleBelowTheFirstRank) {
  struct Case {
    int64_t before;
    int place;
    int kos;
    int64_t after;
  } cases[] = {{50, 16, 0, 50}, {85, 16, 0, 76}, {0, 16, 0, 0}, {79, 12, 0, 79}, {80, 12, 0, 77}, {5, 16, 1, 5},
               {90, 16, 0, 81}};
  for (const auto& c : cases) {
    points(c.before);
    // These three cannot be met by a place or by knockouts, so no bonus blurs the sums.
    challenges({"crates", "relics", "jars"});
    const Json r = ArenaRank::record(c.place, Json{{"kos", c.kos}});
    EXPECT_EQ(r["after"], c.after) << c.before << " place " << c.place;
    EXPECT_EQ(points(), c.after);
  }
  EXPECT_EQ(ArenaRank::gain(16, 0), -9);  // the table itself is not floored
  EXPECT_EQ(ArenaRank::gain(40, 0), -9);  // clamped into the table
  // Place 0 is clamped to first. With the flag for pairs a win gives 30, not the solo 34, and two
  // knockouts add 8.
  EXPECT_EQ(ArenaRank::gain(0, 2, true), 30 + 8);
}

TEST_F(Rank, PairsCountAsSoloEquivalentAndKeepTheirOwnBest) {
  challenges({"top3", "crates", "relics"});
  const Json r = ArenaRank::record(2, Json{{"kos", 1}, {"duo", true}, {"hero", "rami"}});
  EXPECT_EQ(r["gain"], 18 + 4 + 20);  // plus the top-three challenge
  const Json& st = ArenaRank::state();
  EXPECT_EQ(st["top3"], 1);
  EXPECT_EQ(st["duo_best"], 2);
  // A pair's place goes to duo_best alone; best and wins stay as they were, although top3 does
  // count it.
  EXPECT_EQ(st["best"], 0);
  EXPECT_EQ(st["wins"], 0);
  EXPECT_NEAR(ArenaRank::form(), 0.18, 1e-9);
  EXPECT_EQ(ArenaRank::state()["heroes"]["rami"], (Json{{"played", 1}, {"wins", 0}, {"best", 0}, {"duo_best", 2}}));
  // Eighth among pairs weighs as much as fifteenth alone.
  EXPECT_EQ(ArenaRank::as_solo(8, true), 15);
  EXPECT_EQ(ArenaRank::as_solo(8, false), 8);
}

TEST_F(Rank, OathSealsOnceAtTheTopThree) {
  challenges({"crates", "relics", "jars"});
  Json r = ArenaRank::record(5, Json{{"oath", "iron"}});
  EXPECT_EQ(r["seal"], "");
  r = ArenaRank::record(3, Json{{"oath", "iron"}});
  EXPECT_EQ(r["seal"], "iron");
  EXPECT_EQ(r["bonus"], ArenaRank::SEAL);
  EXPECT_EQ(r["gain"], 20 + 10);
  // A better place with the same oath pays nothing more, since the seal is already held.
  r = ArenaRank::record(1, Json{{"oath", "iron"}});
  EXPECT_EQ(r["seal"], "");
  EXPECT_EQ(r["bonus"], 0);
  EXPECT_EQ(ArenaRank::state()["seals"], (Json{{"iron", true}}));
}

// Form begins at 0.12 and a win lifts it to 0.24. The long runs of wins and last places push it
// against both ends, 1 and 0, where it must stop.
TEST_F(Rank, FormStartsLowAndStaysInRange) {
  EXPECT_DOUBLE_EQ(ArenaRank::form(), 0.12);
  challenges({"crates", "relics", "jars"});
  ArenaRank::record(1, Json::object());
  EXPECT_NEAR(ArenaRank::form(), 0.24, 1e-9);
  for (int i = 0; i < 20; ++i) ArenaRank::record(1, Json::object());
  EXPECT_DOUBLE_EQ(ArenaRank::form(), 1.0);
  for (int i = 0; i < 30; ++i) ArenaRank::record(16, Json::object());
  EXPECT_DOUBLE_EQ(ArenaRank::form(), 0.0);
  // The bound has to hold on reading too, not only when a match is recorded.
  ArenaRank::state()["form"] = 7.5;  // a damaged save
  EXPECT_DOUBLE_EQ(ArenaRank::form(), 1.0);
}

TEST_F(Rank, DailyChallengesAreTheSameEverywhereAndNeverWinWithTopThree) {
  ArenaRank::fake_day = "2026-03-07";
  const Json first = ArenaRank::today()["ids"];
  // Pinned: every device and the server draw this set for that day.
  EXPECT_EQ(first, Json::array({"tools", "top3", "relics"}));
  EXPECT_EQ(ArenaRank::twist_of("last"), "mirror");
  EXPECT_EQ(ArenaRank::twist_of("gems"), "light_feet");
  // With the whole record gone the same three ids return, so the draw depends on the day and on
  // nothing saved.
  Profile::data.erase("arena_rank");
  EXPECT_EQ(ArenaRank::today()["ids"], first);
  // Tries 400 days in a row, as a single day could miss a clash by luck. A set of 3 proves that no
  // id was drawn twice.
  for (int64_t d = 20000; d < 20400; ++d) {
    ArenaRank::fake_day = qv::SeasonRules::date_text(d * kDay);
    const Json ids = ArenaRank::today()["ids"];
    std::set<std::string> seen;
    for (const auto& id : ids) {
      seen.insert(id.get<std::string>());
      EXPECT_NE(ArenaRank::challenge(id.get<std::string>()), nullptr);
    }
    EXPECT_EQ(seen.size(), 3u) << ArenaRank::fake_day;
    EXPECT_FALSE(seen.count("win") && seen.count("top3")) << ArenaRank::fake_day;
  }
}

TEST_F(Rank, ChallengeProgressTurnsOverWithTheUtcDay) {
  challenges({"kos", "crates", "relics"});
  ArenaRank::record(4, Json{{"kos", 3}});
  EXPECT_EQ(ArenaRank::today()["got"]["kos"], 3);
  // Moves the clock rather than fake_day, which is empty here, so the real path from time to day
  // is tested.
  clock.set_unix(kNoon + kDay);  // the next UTC day
  EXPECT_EQ(ArenaRank::today()["day"], "2026-01-16");
  EXPECT_TRUE(ArenaRank::today()["got"].empty());
}

TEST_F(Rank, BackingTheWinner) {
  points(100);
  challenges({"back", "crates", "relics"});
  const Json base{{"before", 90}, {"after", 100}, {"gain", 10}, {"up", false}, {"done", Json::array()}};
  Json r = ArenaRank::backed(base);
  // The right pick gives 8 and the finished challenge 15, so 100 becomes 123 and the gain grows
  // from 10 to 33.
  EXPECT_EQ(r["after"], 123);
  EXPECT_EQ(r["gain"], 33);
  EXPECT_EQ(r["done"], Json::array({"back"}));
  EXPECT_EQ(r["before"], 90);
  r = ArenaRank::backed(base);  // "back" already done today
  // Only the 8 is added this time, and to the stored 123, not to the 100 in the record passed in.
  EXPECT_EQ(r["after"], 131);
  EXPECT_EQ(r["done"], Json::array());
  points(75);
  r = ArenaRank::backed(Json{{"done", Json::array()}});
  // The record holds no "before", so the current points stand in for it.
  EXPECT_EQ(r["before"], 75);
  EXPECT_EQ(r["after"], 83);
  EXPECT_EQ(r["up"], true);  // the extra crossed into rank 1
}

TEST_F(Rank, MovedPlacesCorrectThePoints) {
  points(150);
  // Going from third to second is worth 6 more; both the record and the stored points must move.
  Json r = ArenaRank::moved(Json{{"before", 120}, {"after", 150}, {"gain", 30}, {"kos", 2}}, 3, 2);
  EXPECT_EQ(r["after"], 156);
  EXPECT_EQ(r["gain"], 36);
  EXPECT_EQ(points(), 156);
  points(60);
  // The floor rule applies to the correction as well: at 60 points neither 12th nor 14th place
  // costs anything, so there is nothing to take back.
  r = ArenaRank::moved(Json{{"before", 60}, {"after", 60}, {"gain", 0}}, 12, 14);
  EXPECT_EQ(r["after"], 60);
  EXPECT_EQ(r["gain"], 0);
}

// Rank 1 runs from 80 to 200, so 140 is halfway: 60 / 120. Rank 6 is the last and has no next
// goal, so its progress stays at 1.
TEST_F(Rank, RanksAndProgress) {
  struct Case {
    int64_t points;
    int rank;
    double progress;
  } cases[] = {{0, 0, 0.0}, {79, 0, 79.0 / 80}, {80, 1, 0.0}, {140, 1, 0.5}, {1099, 5, 299.0 / 300},
               {1100, 6, 1.0}, {5000, 6, 1.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ArenaRank::rank_of(c.points), c.rank) << c.points;
    EXPECT_DOUBLE_EQ(ArenaRank::progress(c.points), c.progress) << c.points;
  }
}

TEST_F(Rank, TwistCyclesGiveEachTwistOnceAndNeverRepeatAcrossTheSeam) {
  for (const char* mode : {"last", "gems"}) {
    const auto all = qv::BrawlRules::twists_of(mode);
    const int64_t n = static_cast<int64_t>(all.size());
    ASSERT_EQ(n, std::string(mode) == "last" ? 8 : 4);
    std::string before;
    for (int64_t c = 2500; c < 2560; ++c) {
      std::set<std::string> seen;
      // A cycle is n days long and starts on a day number divisible by n. For "last", cycle 2500
      // covers days 20000 to 20007.
      for (int64_t d = c * n; d < (c + 1) * n; ++d) {
        const std::string tw = ArenaRank::twist_of(mode, qv::SeasonRules::date_text(d * kDay + 3600));
        EXPECT_TRUE(qv::BrawlRules::twist_fits(tw, mode)) << tw;
        // Compares the first day of a cycle with the last day of the one before. The first cycle
        // tried has no predecessor, so it is skipped.
        if (d == c * n && !before.empty()) {
          EXPECT_NE(tw, before) << mode << " cycle " << c;
        }
        seen.insert(tw);
        before = tw;
      }
      EXPECT_EQ(static_cast<int64_t>(seen.size()), n) << mode << " cycle " << c;
    }
  }
  // A mode without twists and a day that cannot be read both give an empty name.
  EXPECT_EQ(ArenaRank::twist_of("duo"), "");
  EXPECT_EQ(ArenaRank::twist_of("last", "not a day"), "");
  ArenaRank::fake_day = "2026-03-07";
  EXPECT_EQ(ArenaRank::twist_of("last"), ArenaRank::twist_of("last", "2026-03-07"));
}

TEST_F(Rank, TwistMarksAndGrounds) {
  EXPECT_FALSE(ArenaRank::twist_played("last"));
  ArenaRank::twist_mark("last");
  EXPECT_TRUE(ArenaRank::twist_played("last"));
  EXPECT_FALSE(ArenaRank::twist_played("gems"));
  clock.set_unix(kNoon + kDay);
  // The mark belongs to one mode and one day, so it lapses by itself the next day.
  EXPECT_FALSE(ArenaRank::twist_played("last"));

  EXPECT_EQ(ArenaRank::next_ground("last", {"arena"}), "arena");
  ArenaRank::ground_played("last", "arena");
  // With a single ground a repeat is allowed, as there is no other to offer.
  EXPECT_EQ(ArenaRank::next_ground("last", {"arena"}), "arena");
  const std::vector<std::string> two = {"arena", "arena2"};
  for (int i = 0; i < 20; ++i) {
    const std::string g = ArenaRank::next_ground("last", two);
    // Reads the last ground from disk, so this also fails if ground_played puts off saving. In the
    // first round that ground is the "arena" played above.
    EXPECT_NE(g, on_disk()["arena_rank"]["grounds"]["last"].get<std::string>());
    ArenaRank::ground_played("last", g);
  }
  EXPECT_EQ(ArenaRank::next_ground("last", {}), "");
}

TEST_F(Rank, ChallengeLinesFillTheGoal) {
  qv::T::set_lang("en");
  EXPECT_EQ(ArenaRank::challenge_text("kos"), "Knock out 5 knights");
  EXPECT_EQ(ArenaRank::challenge_text("win"), "Win a match");
  qv::T::set_lang("ar");
  EXPECT_EQ(ArenaRank::challenge_text("kos"), "أقصِ 5 فرسان");
}

TEST_F(Rank, DamagedRecordIsRepaired) {
  // Each field has the wrong type: text for a number, a number and a list for objects. state()
  // must put defaults in their place, or the reads that follow would throw.
  Profile::data["arena_rank"] = Json{{"points", "lots"}, {"heroes", 3}, {"seals", Json::array()}};
  const Json& st = ArenaRank::state();
  EXPECT_EQ(st["points"], 0);
  EXPECT_TRUE(st["heroes"].is_object());
  EXPECT_TRUE(st["seals"].is_object());
  challenges({"crates", "relics", "jars"});
  // A match record that is not an object counts as one without knockouts, which leaves the 34 for
  // first place.
  EXPECT_EQ(ArenaRank::record(1, Json("not a record"))["after"], 34);
}

}  // namespace
}  // namespace profile2
