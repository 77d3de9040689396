// Paying trail runs, rescue pieces, chapters, daily tries and the trail pass.
#include "game/fake_backend.hpp"
#include "tests/game/profile2_fixture.hpp"

namespace profile2 {
namespace {

using Trail = Economy;

// Builds the run record that trail_finish reads. The payout is what the run claims to have earned,
// not what it is paid; tests that need a daily or doubled run overwrite those fields afterwards.
Json run(int chapter, int cleared, bool won = false, bool rescued = false, int64_t payout = 0) {
  return Json{{"chapter", chapter}, {"cleared", cleared}, {"outcome", won ? "won" : "lost"},
              {"payout", payout},   {"doubled", false},   {"rescued", rescued},
              {"daily", ""},        {"score", 0}};
}

// Reading the record through trail() puts wrong types right field by field: a usable number is
// kept, and anything else falls back to its default.
TEST_F(Trail, RecordIsRepaired) {
  Profile::data["trail"] = Json{{"cleared", 1.0}, {"best", "x"}, {"pieces", Json::array()}, {"runs", "three"}};
  const Json& t = Profile::trail();
  EXPECT_EQ(t["cleared"], 1);
  // JSON numbers compare by value, so 1.0 would pass the line above; the stored type needs its own
  // check.
  EXPECT_TRUE(t["cleared"].is_number_integer());
  EXPECT_EQ(t["best"], Json::array({0, 0, 0}));
  EXPECT_TRUE(t["pieces"].is_object());
  EXPECT_EQ(t["runs"], 0);
  EXPECT_TRUE(t["raids"].is_array());
  for (const char* k : {"pass", "pass_claimed", "day", "day_tries", "day_best"}) EXPECT_EQ(t[k], 0) << k;
  // One cleared chapter opens the next, so cleared 1 gives 2.
  EXPECT_EQ(Profile::trail_open(), 2);
}

TEST_F(Trail, TablesAndReadiness) {
  // The arguments are chapter, stages cleared, doubled and daily. In chapter 1 a stage is worth
  // 15, so 7 stages give 105; a daily run pays one and a half times that, so one stage gives 22.5.
  // Doubling turns 1050 into 2100, and a negative stage count gives 0.
  EXPECT_EQ(Profile::trail_cap(3, 20, false, true), 1050);
  EXPECT_EQ(Profile::trail_cap(3, 20, true, true), 2100);
  EXPECT_EQ(Profile::trail_cap(1, 7, false, false), 105);
  EXPECT_EQ(Profile::trail_cap(2, 40, false, false), 500);
  EXPECT_EQ(Profile::trail_cap(9, -3, true, true), 0);
  EXPECT_EQ(Profile::trail_cap(1, 1, false, true), 22);  // 22.5 cut
  EXPECT_EQ(Profile::trail_curse(0), "swarm");
  EXPECT_EQ(Profile::trail_curse(7), "frail");
  EXPECT_EQ(Profile::trail_curse(-1), "glass");
  EXPECT_EQ(Profile::trail_need("naffat"), 12);
  EXPECT_EQ(Profile::trail_need("sayyaf"), 5);
  EXPECT_EQ(Profile::trail_map_of("tabbal"), 2);
  EXPECT_EQ(Profile::trail_map_of("rami"), 0);
  EXPECT_EQ(Profile::trail_order().size(), 8u);
  // The captive is the first fighter of the chapter's row who is still locked: once rammah is
  // unlocked, chapter 1 moves on to faris.
  EXPECT_EQ(Profile::trail_captive(1), "rammah");
  Profile::data["fighters"]["rammah"]["unlocked"] = true;
  EXPECT_EQ(Profile::trail_captive(1), "faris");
  EXPECT_EQ(Profile::trail_captive(0), "faris");
  EXPECT_EQ(Profile::trail_captive(3), "haddad");
  // Five unlocked at level 1: four are ready for chapter 1, none for 2.
  EXPECT_EQ(Profile::trail_ready(1), 4);
  EXPECT_EQ(Profile::trail_risk(1), 0);
  EXPECT_EQ(Profile::trail_risk(2), 2);
  // Raising two fighters makes two ready for chapter 2, which lowers its risk from 2 to 1.
  fighter("rami")["level"] = 4;
  fighter("tajir")["level"] = 5;
  EXPECT_EQ(Profile::trail_ready(2), 2);
  EXPECT_EQ(Profile::trail_risk(2), 1);
  // The server day runs three hours ahead of UTC, so three hours are added before dividing by the
  // length of a day.
  EXPECT_EQ(Profile::trail_day(), (kNoon + 3 * 3600) / kDay);
}

TEST_F(Trail, CoinsAreCapped) {
  Json daily = run(1, 20, false, false, 5000);
  daily["daily"] = "frail";
  daily["score"] = 321;
  // Chapter 3 is open only once two chapters are cleared; without this the runs below would be
  // refused and pay 0.
  Profile::data["trail"]["cleared"] = 2;
  daily["chapter"] = 3;
  // The run claims 5000, and the cap for 20 daily stages in chapter 3 cuts it to 1050.
  EXPECT_EQ(Profile::trail_finish(daily, "")["coins"], 1050);
  daily["doubled"] = true;
  EXPECT_EQ(Profile::trail_finish(daily, "")["coins"], 2100);
  EXPECT_EQ(Profile::trail_finish(run(1, 7, false, false, 500), "")["coins"], 105);
  // A claim under the cap of 105 is paid as it stands; the negative one below pays 0 and takes
  // nothing from the player.
  EXPECT_EQ(Profile::trail_finish(run(1, 7, false, false, 60), "")["coins"], 60);
  EXPECT_EQ(Profile::trail_finish(run(1, 7, false, false, -60), "")["coins"], 0);
  EXPECT_EQ(num("coins"), 1050 + 2100 + 105 + 60);
  EXPECT_EQ(Profile::trail()["day_best"], 321);
  EXPECT_EQ(Profile::trail()["runs"], 5);
  // Pass points are one for each stage cleared. Doubling a run's coins doesn't double them: both
  // daily runs add 20.
  EXPECT_EQ(Profile::trail()["pass"], 20 + 20 + 7 + 7 + 7);
  EXPECT_EQ(on_disk()["coins"], num("coins"));
}

TEST_F(Trail, ClosedChapterPaysNothing) {
  Profile::trail();  // the read fills the record's fields
  // The whole profile is compared as text, so a refused run can't even raise the run count or a
  // best result unnoticed.
  const std::string before = qv::json_dump(Profile::data);
  const Json paid = Profile::trail_finish(run(2, 20, true, true, 300), "saqqar");
  EXPECT_EQ(paid, (Json{{"coins", 0}, {"chest", 0}, {"piece", 0}, {"unlocked", ""}, {"opened", 0}}));
  EXPECT_EQ(qv::json_dump(Profile::data), before);
}

TEST_F(Trail, PiecesChestsAndUnlocks) {
  struct Case {
    int cleared;
    bool won, rescued;
    int64_t chest, piece;
  };
  // The chest depends on the stages alone: none below 5, then 3 from 5, 4 from 10, 5 from 15 and 8
  // at 20. A piece needs the rescue and at least 10 stages, and winning adds a second one. So 14
  // stages without the rescue still give chest 4 but no piece.
  const Case cases[] = {
      {4, false, true, 0, 0},   {5, false, true, 3, 0},  {9, false, true, 3, 0},  {10, false, true, 4, 1},
      {14, false, false, 4, 0}, {15, false, true, 5, 1}, {20, false, true, 8, 1}, {20, true, true, 8, 2},
  };
  for (const auto& c : cases) {
    // Pieces, chests and the lock are put back for each case, or the amounts would add up from one
    // case to the next and free faris.
    Profile::data["trail"] = Json::object();
    Profile::data["chests"] = Json::array();
    Profile::data["fighters"]["faris"]["unlocked"] = false;
    const Json paid = Profile::trail_finish(run(1, c.cleared, c.won, c.rescued), "faris");
    SCOPED_TRACE(c.cleared);
    EXPECT_EQ(paid["chest"], c.chest);
    EXPECT_EQ(Profile::data["chests"].size(), c.chest ? 1u : 0u);
    EXPECT_EQ(paid["piece"], c.piece);
    EXPECT_EQ(Profile::trail()["pieces"].value("faris", 0), c.piece);
    EXPECT_EQ(paid["unlocked"], "");
  }
  // "rammah" needs two: one won run with the rescue frees it.
  const Json paid = Profile::trail_finish(run(1, 20, true, true), "rammah");
  EXPECT_EQ(paid["piece"], 2);
  EXPECT_EQ(paid["unlocked"], "rammah");
  EXPECT_TRUE(fighter("rammah")["unlocked"].get<bool>());
  // Freeing a fighter removes the piece count, so no leftover stays in the record.
  EXPECT_FALSE(Profile::trail()["pieces"].contains("rammah"));
  EXPECT_EQ(on_disk()["fighters"]["rammah"]["unlocked"], true);
  // A captive already free earns nothing more.
  EXPECT_EQ(Profile::trail_finish(run(1, 20, true, true), "rammah")["piece"], 0);
  // Pieces that reach their need on their own free the fighter too.
  Profile::trail()["pieces"]["hakeem"] = 6;
  // This run has faris as its captive and earns no piece, yet hakeem is freed: trail_finish looks
  // at the saved pieces of other fighters too.
  EXPECT_EQ(Profile::trail_finish(run(1, 3), "faris")["unlocked"], "hakeem");
}

TEST_F(Trail, PearlUnlockDropsPieces) {
  Profile::trail()["pieces"]["faris"] = 3;
  Profile::data["pearls"] = 900;
  // An empty string means the unlock went through; the fighter is now free by another way than the
  // trail.
  ASSERT_EQ(Profile::unlock_fighter("faris"), "");
  const Json paid = Profile::trail_finish(run(1, 20, true, true), "faris");
  EXPECT_EQ(paid["piece"], 0);
  EXPECT_EQ(paid["unlocked"], "");
  EXPECT_FALSE(Profile::trail()["pieces"].contains("faris"));
}

TEST_F(Trail, ChaptersOpenInOrder) {
  EXPECT_EQ(Profile::trail_finish(run(1, 20, true), "")["opened"], 2);
  // The opened field names a newly opened chapter only, so winning the same chapter again gives 0.
  EXPECT_EQ(Profile::trail_finish(run(1, 20, true), "")["opened"], 0);
  EXPECT_EQ(Profile::trail_open(), 2);
  EXPECT_EQ(Profile::trail_finish(run(1, 19, true), "")["opened"], 0);            // not all stages
  EXPECT_EQ(Profile::trail_finish(run(3, 20, true, false, 10), "")["coins"], 0);  // not open
  EXPECT_EQ(Profile::trail_finish(run(2, 20, true), "")["opened"], 3);
  // There is no fourth chapter: cleared still rises to 3, but nothing opens and trail_open stays
  // at 3.
  EXPECT_EQ(Profile::trail_finish(run(3, 20, true), "")["opened"], 0);
  EXPECT_EQ(Profile::trail()["cleared"], 3);
  EXPECT_EQ(Profile::trail_open(), 3);
  // The best result keeps the highest count, so the 19-stage run above did not lower chapter 1
  // from 20.
  EXPECT_EQ(Profile::trail()["best"], Json::array({20, 20, 20}));
}

TEST_F(Trail, DailyTriesPerServerDay) {
  const int64_t day = Profile::trail_day();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Profile::trail_take_try(day)) << i;
  // A score is planted here so that the reset on the next server day can be seen.
  Profile::trail()["day_best"] = 500;
  // The fourth try is refused and not counted, so the saved number stays at 3.
  EXPECT_FALSE(Profile::trail_take_try(day));
  EXPECT_EQ(Profile::trail()["day_tries"], 3);
  EXPECT_EQ(on_disk()["trail"]["day_tries"], 3);
  // 20:59:59 UTC is still the same server day; 21:00 UTC starts the next.
  clock.set_unix((day + 1) * kDay - 3 * 3600 - 1);
  EXPECT_EQ(Profile::trail_day(), day);
  clock.set_unix((day + 1) * kDay - 3 * 3600);
  EXPECT_EQ(Profile::trail_day(), day + 1);
  EXPECT_TRUE(Profile::trail_take_try(Profile::trail_day()));
  // The first try of a new day starts the count again at 1 and clears the day's best score.
  EXPECT_EQ(Profile::trail()["day_tries"], 1);
  EXPECT_EQ(Profile::trail()["day_best"], 0);
}

TEST_F(Trail, PassStepByStep) {
  qv::FakeBackend backend;
  EXPECT_TRUE(Profile::trail_pass_claim().empty());
  Profile::trail()["pass"] = 260;
  int64_t coins = 0;
  size_t chests = 0;
  // Each claim hands out one step, in table order, and 260 points reach every step. The loop adds
  // up what the table promises, to compare with what the profile received.
  for (size_t i = 0; i < Profile::TRAIL_PASS.size(); ++i) {
    const Json step = Profile::trail_pass_claim();
    ASSERT_FALSE(step.empty()) << i;
    EXPECT_EQ(step["at"], Profile::TRAIL_PASS[i].at);
    if (Profile::TRAIL_PASS[i].kind == "coins")
      coins += Profile::TRAIL_PASS[i].n;
    else
      ++chests;
  }
  EXPECT_TRUE(Profile::trail_pass_claim().empty());
  EXPECT_EQ(num("coins"), coins);
  EXPECT_EQ(Profile::data["chests"].size(), chests);
  EXPECT_EQ(Profile::trail()["pass_claimed"], 8);
  // Ten claims were made, but the first and last found nothing to take and sent no move.
  EXPECT_EQ(backend.moves.size(), 8u);
  EXPECT_EQ(backend.moves[0], (Json{{"do", "trail_pass_claim"}}));
  // A run tells nothing.
  Profile::trail_finish(run(1, 20, true), "");
  EXPECT_EQ(backend.moves.size(), 8u);
}

TEST_F(Trail, RewardsOfAnyOriginMayUnlock) {
  Profile::grant(Json{{"kind", "unlock"}, {"id", "naffat"}});
  EXPECT_TRUE(fighter("naffat")["unlocked"].get<bool>());
  // An unknown id is ignored. Looking it up with the index operator would have created an entry,
  // hence the check with contains.
  Profile::grant(Json{{"kind", "unlock"}, {"id", "nobody"}});
  EXPECT_FALSE(Profile::data["fighters"].contains("nobody"));
}

}  // namespace
}  // namespace profile2
