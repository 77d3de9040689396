// Drum beat: the fixed chart, judging strikes by their timing, the section
// banners, the made sounds, and a round that plays itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/mini_games.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/drum_beat.hpp"

namespace qv {
namespace {

// Plays DrumBeat on the stage's frames and checks its fixed chart, its judging and its sounds.
// Each test opens a fresh game and, where strikes matter, first lets the countdown run out. From
// there it either sets the song time by hand and strikes, for exact offsets from a beat, or lets
// frames move the song, for what happens by itself: missed notes, banners, ticks and the end of
// the round.
class Drum : public mini_test::Stage {
 protected:
  // The id is set before the game is opened, and it is the same one that round_of takes for the
  // score bound.
  std::shared_ptr<DrumBeat> game() {
    auto g = std::make_shared<DrumBeat>();
    g->id = "tabbal";
    return open(g);
  }
  void to_play(DrumBeat& g) {
    while (g.ready_t > 0) frame();
  }
};

TEST_F(Drum, TheChartIsFixedAndStartsOverAfterAgain) {
  auto g = game();
  const auto& n = g->notes;
  // The chart's exact size is asserted first, since front() and back() below need notes to be
  // there.
  ASSERT_EQ(n.size(), 114u);
  EXPECT_EQ(std::count_if(n.begin(), n.end(), [](const DrumBeat::Note& x) { return x.lane == 0; }), 59);
  EXPECT_EQ(g->ticks.size(), 85u);
  EXPECT_DOUBLE_EQ(n.front().t, DrumBeat::LEAD);
  EXPECT_NEAR(n.back().t, 44.446, 0.001);
  ASSERT_EQ(g->sections.size(), 3u);
  EXPECT_NEAR(g->sections[1].at, 13.6, 1e-9);
  EXPECT_NEAR(g->sections[2].at, 28.083, 0.001);
  EXPECT_DOUBLE_EQ(g->round_time, 45);
  EXPECT_EQ(g->count_key, "mg_count_beats");
  // Nothing of the chart comes from the layout generator.
  const uint64_t rng_state = g->rng.state();
  to_play(*g);
  run(14.0);
  // Two sections have been announced after 14 s, the second one starting at 13.6; the third, at
  // 28.083, is still to come.
  EXPECT_EQ(g->rng.state(), rng_state);
  EXPECT_EQ(g->_sec_i, 2u);
  g->finish();
  // A finished round has moved the song and both indices and marked notes as done; again must undo
  // all of it without changing the chart.
  g->again();
  EXPECT_EQ(g->song, 0);
  EXPECT_EQ(g->_tick_i, 0u);
  EXPECT_EQ(g->_sec_i, 0u);
  ASSERT_EQ(g->notes.size(), 114u);
  EXPECT_TRUE(std::none_of(g->notes.begin(), g->notes.end(), [](const DrumBeat::Note& x) { return x.done; }));
}

TEST_F(Drum, EveryNoteStruckOnItsBeatScoresFiftySixHundred) {
  auto g = game();
  to_play(*g);
  for (size_t i = 0; i < g->notes.size(); ++i) {
    // The song jumps from beat to beat with no frame between, so each strike is exactly on time
    // and no note can pass unstruck. At 10 points each, 114 notes would make 1140; the rest of the
    // 5600 comes from hits being worth more as the run goes on.
    g->song = g->notes[i].t;
    g->strike(g->notes[i].lane);
  }
  EXPECT_EQ(g->score, 5600);
  EXPECT_EQ(g->count, 114);
}

// A round played flawlessly, or flawlessly for its first notes and then not
// at all, scores what the backend's bound allows with its count: the bound is
// no looser than play.
TEST_F(Drum, AFlawlessRoundOrAFlawlessStartOfOneScoresItsCountsBound) {
  const MiniGames::Round* r = MiniGames::round_of("tabbal");
  ASSERT_NE(r, nullptr);
  // The whole chart, then only its first 10 or 3 notes. The notes left alone are missed, which
  // must not lower the score already made.
  for (const size_t struck : {size_t(114), size_t(10), size_t(3)}) {
    SCOPED_TRACE(struck);
    auto g = game();
    to_play(*g);
    while (!g->over) {
      frame();
      for (size_t i = 0; i < struck && i < g->notes.size(); ++i) {
        const DrumBeat::Note& n = g->notes[i];
        // Strikes on the frame nearest to the beat: half of a 1/60 s frame early at most, about
        // 0.008 s, well inside the 0.05 s that still earns full points.
        if (!n.done && g->song >= n.t - 0.5 / 60) g->strike(n.lane);
      }
    }
    EXPECT_EQ(g->count, int64_t(struck));
    EXPECT_EQ(g->score, r->most(0, g->count));
    if (struck == g->notes.size()) {
      // A count of -1 asks for the bound of the whole round, which a flawless round must reach
      // exactly. The seed can be 0 because the chart does not depend on it.
      EXPECT_EQ(g->score, r->most(0, -1));
      EXPECT_LT(r->most(0, g->count + 1), 0) << "no count beyond the chart's notes";
    }
    g->free();
  }
}

TEST_F(Drum, StrikesAreJudgedByTheirDistanceFromTheBeat) {
  struct Case {
    double off;  // strike time minus the note's
    int64_t score, count;
    bool missed;
  };
  // Full points at 0.05 s off and half at 0.1 s. A strike 0.17 s early is too far off to score but
  // near enough to use up the note, which then counts as missed.
  const Case cases[] = {{0.05, 10, 1, false}, {0.1, 5, 1, false}, {-0.17, 0, 0, true}, {0.0, 10, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off);
    auto g = game();
    to_play(*g);
    // A copy, so that the beat and lane stay as they were whatever the strike does to the chart.
    const DrumBeat::Note first = g->notes.front();
    g->song = first.t + c.off;
    g->strike(first.lane);
    EXPECT_EQ(g->score, c.score);
    EXPECT_EQ(g->count, c.count);
    EXPECT_TRUE(g->notes.front().done);
    const bool popped_miss = std::any_of(g->hud->_pops.begin(), g->hud->_pops.end(),
                                         [](const auto& p) { return p.text == T::t("mg_late"); });
    EXPECT_EQ(popped_miss, c.missed);
    g->free();
  }
}

TEST_F(Drum, AStrikeFarFromAnyNoteOfItsLaneOnlySounds) {
  auto g = game();
  to_play(*g);
  // Two hits bring the combo to 2, so that a reset would show; with a combo of 0 the checks below
  // could not tell.
  g->good(1, {0, 0});
  g->good(1, {0, 0});
  const int64_t score = g->score;
  // Lane 1 (tak) has no note near the first beat, which is a doum.
  g->song = g->notes.front().t;
  g->strike(1);
  EXPECT_EQ(g->score, score);
  EXPECT_EQ(g->combo, 2);
  EXPECT_FALSE(g->notes.front().done);
  // The wrong lane never takes the note; it is missed once it passes.
  g->song = g->notes.front().t + DrumBeat::GOOD + 0.001;
  // The strike was not what missed the note: a frame has to run for the game to see that the beat
  // has passed its window.
  frame();
  EXPECT_TRUE(g->notes.front().done);
  EXPECT_EQ(g->combo, 0);
}

TEST_F(Drum, TheSectionsAreAnnouncedAheadAndTheFasterOnesSoundPower) {
  auto g = game();
  to_play(*g);
  // The first banner must appear between 0.75 and 0.85 s of song. The second section starts at
  // 13.6 and its banner is already up at 12.85, 0.75 s ahead.
  run(0.75);
  EXPECT_TRUE(g->_banner.empty());
  run(0.1);
  EXPECT_EQ(g->_banner, T::t("mg_rhythm_maqsum"));
  EXPECT_EQ(count("play", "power"), 0);
  while (g->song < 12.85) frame();
  EXPECT_EQ(g->_banner, std::string(T::t("mg_rhythm_baladi")) + "   •   " + std::string(T::t("mg_faster")));
  EXPECT_EQ(count("play", "power"), 1);
}

TEST_F(Drum, TheMadeSoundsHaveTheirLengthsAndStayUnderTheSoftClip) {
  struct Case {
    DrumBeat::Kind kind;
    size_t samples;
  };
  for (const Case& c : {Case{DrumBeat::SOUND_DOUM, 12127}, Case{DrumBeat::SOUND_TAK, 4410},
                        Case{DrumBeat::SOUND_RIQ, 4851}}) {
    const std::vector<int16_t> s = DrumBeat::_drum(c.kind);
    EXPECT_EQ(s.size(), c.samples);
    int peak = 0;
    // Widened to int before abs, as the lowest 16-bit value has no positive partner in 16 bits.
    for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
    EXPECT_LE(peak, 29490);
    EXPECT_GT(peak, 3000) << "a sound, not silence";
    EXPECT_EQ(s, DrumBeat::_drum(c.kind)) << "the same on every start";
  }
}

TEST_F(Drum, AnAutoplayedRoundScoresAndCounts) {
  auto g = game();
  g->autoplaying = true;
  const uint64_t rng_state = g->rng.state();
  while (!g->over) frame();
  // The limits are wide because autoplay need not hit every beat; 5600 is the score of a flawless
  // round.
  EXPECT_GT(g->count, 90);
  EXPECT_GT(g->score, 3000);
  EXPECT_LE(g->score, 5600);
  EXPECT_EQ(g->rng.state(), rng_state);
  std::printf("drum beat autoplayed: score %lld, beats %lld\n", (long long)g->score, (long long)g->count);
}

TEST_F(Drum, TheRiqTicksOnlyWhileTheRoundRuns) {
  auto g = game();
  ASSERT_NE(g->_players, nullptr);
  EXPECT_EQ(g->_players->size(), 8);
  // The pool's next player serves as a sign of sound: while it stays the same, no tick has been
  // played.
  const int start = g->_players->next();
  run(2.0);  // the countdown
  EXPECT_EQ(g->_players->next(), start);
  to_play(*g);
  run(3.5);  // beats at 1.6, 2.2, 2.8 and 3.4 s of song: four ticks
  EXPECT_EQ(g->_tick_i, 4u);
  g->finish();
  const int after = g->_players->next();
  // The song had many ticks left, so two more seconds would have moved both the pool and the index
  // if the round were still running.
  run(2.0);
  EXPECT_EQ(g->_players->next(), after);
  EXPECT_EQ(g->_tick_i, 4u);
}

}  // namespace
}  // namespace qv
