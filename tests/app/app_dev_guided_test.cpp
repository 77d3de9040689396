// The guided-mode self-checks' own rules: the coins a run gives, which moment
// a trail frame is photographed as, and the verdict lines of the five checks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/dev/dev.hpp"

namespace qv {
namespace {

// The stage count is held to 20 before it is multiplied, and the payout is then held between zero
// and that cap. With 25 stages cleared and a payout of 1000 the cap is 20 * 15 = 300, not 375, and
// a payout of -5 gives 0, so a run cannot take coins away.
TEST(GuidedChecks, TheGivenCoinsAreThePayoutHeldToTheStagesCap) {
  struct Case {
    const char* what;
    int64_t payout;
    int cleared;
    int64_t given;
  };
  // Chapter 1 caps a run at 15 coins a stage cleared.
  const Case cases[] = {
      {"under the cap: the whole payout", 40, 4, 40},
      {"over the cap: the cap", 200, 4, 60},
      {"exactly the cap", 60, 4, 60},
      {"nothing cleared gives nothing", 50, 0, 0},
      {"a negative payout gives nothing", -5, 3, 0},
      {"stages past the last count as the last", 1000, 25, 300},
  };
  for (const Case& c : cases) EXPECT_EQ(dev::trail_given(c.payout, c.cleared), c.given) << c.what;
}

// A rule whose key is already seen is passed over, and the search goes on to the next one. A frame
// with the fury flag set at stage 5 is "danger" first, and "fury" only once "danger" is in the
// set.
TEST(GuidedChecks, AFrameIsPhotographedAsTheFirstMomentThatHoldsAndIsNew) {
  using Seen = std::set<std::string, std::less<>>;
  struct Case {
    const char* what;
    // Filled by position: state, stage, seconds in that state, raider flag, mode word, fury flag.
    // The two flags have the same type, so swapping them in the struct would still compile and
    // quietly change what the rows mean.
    dev::TrailMoment m;
    // Const in these rows, so the call cannot add the key it returns; recording it is the caller's
    // part.
    Seen seen;
    std::string key;
  };
  // The timed rows bracket a wait without fixing its exact length: stage 3 gives nothing at 2.0 s
  // and "fight" at 2.6 s, a raider nothing at 1.5 s and "raid" at 2.1 s.
  const Case cases[] = {
      {"an offer", {"boon", 1, 0.1, false, "", false}, {}, "boon"},
      {"an offer seen before", {"boon", 4, 0.1, false, "", false}, {"boon"}, ""},
      {"a camp", {"camp", 10, 0.0, false, "", false}, {}, "camp"},
      {"the squad down", {"down", 2, 0.0, false, "", false}, {}, "down"},
      {"stage 3 too early", {"fight", 3, 2.0, false, "", false}, {}, ""},
      {"stage 3 in time", {"fight", 3, 2.6, false, "", false}, {}, "fight"},
      {"the cage stage", {"fight", 7, 0.6, false, "", false}, {}, "cage"},
      {"a raider not yet long enough", {"fight", 12, 1.5, true, "", false}, {}, ""},
      {"a raider", {"fight", 12, 2.1, true, "", false}, {}, "raid"},
      {"the boss", {"fight", 20, 4.5, false, "", false}, {}, "boss"},
      {"danger before the fury", {"fight", 5, 2.3, false, "", true}, {}, "danger"},
      {"the fury once danger is seen", {"fight", 5, 2.3, false, "", true}, {"danger"}, "fury"},
      {"a stage's mode word", {"fight", 6, 1.7, false, "dark", false}, {}, "dark"},
      {"a mode word seen, nothing else", {"fight", 6, 1.7, false, "dark", false}, {"dark"}, ""},
      {"the elites", {"fight", 8, 1.3, false, "", false}, {}, "elite"},
      {"the boss's card", {"intro", 20, 1.1, false, "", false}, {}, "card"},
      {"an intro of another stage", {"intro", 19, 1.1, false, "", false}, {}, ""},
      {"late in the run", {"fight", 17, 3.1, false, "", false}, {}, "late"},
      {"the fury outside a fight", {"loot", 20, 0.2, false, "", true}, {}, "fury"},
  };
  for (const Case& c : cases) EXPECT_EQ(dev::trail_moment(c.m, c.seen), c.key) << c.what;
}

TEST(GuidedChecks, EachCheckEndsOnItsOwnVerdictPairAndExitCode) {
  struct Case {
    std::vector<std::string> args;
    std::string name;
  };
  // The place of a flag in the list does not matter, and "--idle" only alters the name of the
  // tutorial check: alone it names no check.
  const Case cases[] = {
      {{"--trailtest", "--stages=2"}, "TRAIL"},
      {{"--flow", "--trailtest"}, "TRAIL FLOW"},
      {{"--trainingtest", "--fighter=tajir"}, "TRAINING"},
      {{"--tutorialtest"}, "TUTORIAL"},
      {{"--idle", "--tutorialtest"}, "TUTORIAL IDLE"},
      {{"--idle"}, ""},
  };
  for (const Case& c : cases) {
    const std::string_view name = dev::guided_name(c.args);
    ASSERT_EQ(name, c.name) << c.args[0];
    if (name.empty()) continue;
    // Two failures rather than one tell the count in the line apart from the exit code, which
    // stays 1.
    for (int failed : {0, 2}) {
      dev::Harness h;
      std::vector<std::string> out;
      h.io.out = [&](const std::string& l) { out.push_back(l); };
      for (int i = 0; i < failed; ++i) h._check(false, "a failed check");
      const int code = h.verdict(name);
      ASSERT_FALSE(out.empty());
      // Only the last line is judged, since the failed checks may print lines of their own before
      // it.
      EXPECT_EQ(out.back(), failed ? std::string(name) + " TEST FAILED: 2" : std::string(name) + " TEST PASSED");
      EXPECT_EQ(code, failed ? 1 : 0) << name;
    }
  }
}

}  // namespace
}  // namespace qv
