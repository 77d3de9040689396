// The progress line of a run nobody watches: due every interval of wall
// time on an injected clock, with the frames a second since the last line,
// and what the run is at: a battle's clock, place and squads left, the mode
// that runs it, or the screen it is on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "app/dev/dev.hpp"
#include "app/app_run.hpp"
#include "app_fixture.hpp"
#include "sim/sim.hpp"

namespace qv {
namespace {

using ::testing::HasSubstr;

TEST(ProgressLine, OneLineEachIntervalOfWallTimeWithTheFramesASecondSinceTheLast) {
  ProgressLine p(10'000'000);
  constexpr int64_t S = 1'000'000;
  struct Step {
    int64_t at_us;
    uint64_t frames;
    std::string want;  // "" for no line
  };
  const Step steps[] = {
      {5 * S, 0, ""},  // the first call starts the clock
      {14 * S, 130, ""},
      {15 * S, 150, "offscreen 0:10: battle 0:42; 15.0 frames a second"},
      {24 * S, 240, ""},
      {25 * S, 250, "offscreen 0:20: battle 0:42; 10.0 frames a second"},
      // A frame that took a minute: one line, not six, and the rate it had.
      {85 * S, 251, "offscreen 1:20: battle 0:42; 0.0 frames a second"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at_us);
    EXPECT_EQ(p.due(s.at_us), !s.want.empty() || s.at_us == 5 * S);
    EXPECT_EQ(p.tick(s.at_us, s.frames, "battle 0:42"), s.want);
  }
}

TEST(ProgressWhat, TheBattlesClockPlaceAndSquadsLeftElseTheScreenAndTheModeFirst) {
  AppFixture f;
  f.save({{"tutorial_done", true}, {"intro_seen", true}});
  f.start({"--en", "--notitle"});
  f.settle();
  EXPECT_EQ(progress_what(*f.app, "", 0.0), "the lobby");
  EXPECT_EQ(progress_what(*f.app, "screenshot tour", 75.0), "screenshot tour 1:15 in; the lobby");

  auto b = std::make_shared<FakeBattle>();
  auto sim = std::make_unique<Sim>(1, 0, Sim::Options{});
  b->sim = sim.get();
  sim->time = 83.5;
  ASSERT_GE(sim->squads.size(), 3u);
  sim->squads[1]->alive = false;
  sim->squads[2]->alive = false;
  f.app->_swap(b);
  const int n = int(sim->squads.size());
  const std::string line = progress_what(*f.app, "", 0.0);
  EXPECT_THAT(line, HasSubstr("battle 1:23, place "));
  EXPECT_THAT(line, HasSubstr(" of " + std::to_string(n) + ", " + std::to_string(n - 2) + " squads left"));
  EXPECT_EQ(line.find("place 0"), std::string::npos) << line;
  f.app->_swap(nullptr);
  EXPECT_EQ(progress_what(*f.app, "", 0.0), "no screen yet");
}

TEST(ModeUntil, EveryModeSaysWhatEndsItAndOnlyTheTapRunsSayNothing) {
  for (const dev::Mode& m : dev::modes()) {
    SCOPED_TRACE(std::string(m.name));
    const bool taps = m.flag == "--tutorial" || m.flag == "--cutscene";  // the tutorial and the film that leads into it
    EXPECT_EQ(m.until.empty(), taps);
  }
}

}  // namespace
}  // namespace qv
