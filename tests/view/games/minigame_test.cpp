// The minigame frame and its heads-up layer over a game that records what
// reaches it: scoring and the combo, the clock, the best score, the daily
// tries and seeds, and input routing with the again, back and quit buttons.
#include <gtest/gtest.h>

#include "game/mini_games.hpp"
#include "platform/text/font.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/minigames.hpp"
#include "view/screen_kinds.hpp"

namespace qv {
namespace {

using mini_test::Stage;

// Stands in for a real game: every hook just notes that it was reached. Hooks that mark a single
// moment go into calls, where their order can be checked; those that run frame by frame are
// counters, so they don't flood that list.
class Recorder : public MiniGame {
 public:
  Recorder() { id = "tabbal"; }
  std::vector<std::string> calls;
  // Starts true so that a _setup() that never ran fails the test as well as one that ran after the
  // layer was made.
  bool hud_in_setup = true;
  double own_round = 0;     // a round length of the game's own
  double take_off = 0;      // seconds taken off the clock in the next _play
  int plays = 0, waits = 0, afters = 0, autos = 0;
  uint32_t first_draw = 0;  // the layout generator's first draw after each seeding

  void _setup() override {
    hud_in_setup = hud != nullptr;
    if (own_round > 0) round_time = own_round;
    // Draws from a copy. Taking the number from rng itself would move the layout generator and
    // spoil the later comparisons of its state and seed.
    Rng twin = rng;
    first_draw = twin.randi();
  }
  void _play(double) override {
    ++plays;
    // The cost comes off inside the game's own step and is cleared at once, so one setting
    // shortens the clock in a single frame.
    if (take_off > 0) {
      t_left -= take_off;
      take_off = 0;
    }
  }
  void _waiting(double) override { ++waits; }
  void _after(double) override { ++afters; }
  void _finished() override { calls.push_back("finished"); }
  void _reset() override {
    calls.push_back("reset");
    Rng twin = rng;
    first_draw = twin.randi();
  }
  void press(Vec2) override { calls.push_back("press"); }
  void drag(Vec2) override { calls.push_back("drag"); }
  void release(Vec2) override { calls.push_back("release"); }
  // Draws from fx_rng on purpose: the seed test then compares rng.state() across frames in which
  // random numbers really were drawn.
  void autoplay(double) override {
    ++autos;
    fx_rng.randf();
  }
};

class Frame : public Stage {
 protected:
  std::shared_ptr<Recorder> fresh(bool is_daily = false, double own_round = 0) {
    auto g = std::make_shared<Recorder>();
    // Both fields must be set before open(), which runs _setup(): the round length and the first
    // draw are already settled when it returns.
    g->daily = is_daily;
    g->own_round = own_round;
    return open(g);
  }
  // Through the countdown into the running round.
  void to_play(Recorder& g) {
    while (g.ready_t > 0) frame();
    // The frame that brings the countdown to zero plays nothing, so one more is needed for the
    // first _play(). A test therefore goes on with a little of the round already spent.
    frame();
    // A fatal assertion in a helper leaves the helper, not the test that called it; the test
    // carries on with the failure recorded.
    ASSERT_TRUE(g.running());
  }
  void to_over(Recorder& g) {
    while (!g.over) frame(0.1);
  }
};

TEST_F(Frame, EnteringTheTreeSetsUpBeforeTheLayerAndTheCountdownEndsWithoutPlay) {
  auto g = fresh(false, 50);
  EXPECT_FALSE(g->hud_in_setup);
  ASSERT_NE(g->hud, nullptr);
  // The clock is filled from round_time after _setup(), otherwise the 50 set there would come too
  // late for the first round.
  EXPECT_DOUBLE_EQ(g->t_left, 50);
  EXPECT_EQ(count("music", "calm"), 1);
  EXPECT_EQ(count("say"), 1);
  // 2.4 s of countdown in 0.6 s frames: the fourth frame reaches zero and still does no play.
  for (int i = 0; i < 4; ++i) frame(0.6);
  // All four frames count as waiting, the one that reaches zero included, although running()
  // already answers true after it.
  EXPECT_EQ(g->waits, 4);
  EXPECT_EQ(g->plays, 0);
  EXPECT_TRUE(g->running());
  frame(0.6);
  EXPECT_EQ(g->plays, 1);
  // One frame of play: 50 - 0.6 = 49.4. The 2.4 s of countdown took nothing off the round.
  EXPECT_DOUBLE_EQ(g->t_left, 49.4);
  // A game's own round length holds after again too.
  to_over(*g);
  g->again();
  EXPECT_DOUBLE_EQ(g->t_left, 50);
  EXPECT_DOUBLE_EQ(g->ready_t, MiniGame::READY);
}

TEST_F(Frame, ComboClimbsToFiveHoldsThenDropsAtOnceAndAMissBreaksIt) {
  auto g = fresh();
  to_play(*g);
  std::vector<int64_t> got;
  for (int i = 0; i < 6; ++i) got.push_back(g->good(10, {640, 360}));
  // Each success pays its points times the combo it has just reached: 10 x 1, x 2, up to x 5, and
  // the sixth stays at x 5. Together 10 + 20 + 30 + 40 + 50 + 50 = 200.
  EXPECT_EQ(got, (std::vector<int64_t>{10, 20, 30, 40, 50, 50}));
  EXPECT_EQ(g->score, 200);
  EXPECT_EQ(g->combo, MiniGame::COMBO_MAX);
  // Past the gap the combo is gone at once, and the next counts once.
  run(g->combo_gap + 0.05);
  EXPECT_EQ(g->combo, 0);
  EXPECT_EQ(g->good(10, {640, 360}), 10);
  // The call above left the combo at 1, so four more bring it to 5 and the miss has a full combo
  // to break.
  for (int i = 0; i < 4; ++i) g->good(10, {640, 360});
  ASSERT_EQ(g->combo, 5);
  const int64_t score = g->score, cnt = g->count;
  // A miss costs the combo and nothing else; score and count are compared with the values kept
  // just before it.
  g->missed({640, 360});
  EXPECT_EQ(g->combo, 0);
  EXPECT_EQ(g->score, score);
  EXPECT_EQ(g->count, cnt);
  // Quiet scoring pops nothing; a big or x3 pop is gold.
  const size_t pops = g->hud->_pops.size();
  // The quiet call still climbs the combo. After the miss it makes 1, so "Nice" pays 1 x 2 and
  // shows +2, and the next pays 1 x 3, where the pop turns big without being asked to.
  g->good(1, {0, 0}, "", false, true);
  EXPECT_EQ(g->hud->_pops.size(), pops);
  g->good(1, {0, 0}, "Nice");
  EXPECT_EQ(g->hud->_pops.back().text, "Nice  +2");
  g->good(1, {0, 0});
  EXPECT_EQ(g->hud->_pops.back().text, "+3");
  EXPECT_TRUE(g->hud->_pops.back().big);
}

// An Arabic pop reads its signed number as a number: the sign stands left of
// the digits as shaped, with the words to either side ("+25" after a word, a
// time cost "-2" before the seconds' letter).
TEST_F(Frame, ArabicPopsKeepTheSignBeforeItsNumber) {
  T::set_lang("ar");
  auto g = fresh();
  to_play(*g);
  g->good(25, {0, 0}, "\u062C\u064A\u062F");  // "good"
  const std::string good = g->hud->_pops.back().text;
  // Time costs and gains go straight to the layer's pop() here, since good() would score them and
  // multiply them by the combo.
  g->hud->pop({0, 0}, "-2 " + std::string(T::t("mg_seconds")));
  const std::string cost = g->hud->_pops.back().text;
  g->hud->pop({0, 0}, "+3 " + std::string(T::t("mg_seconds")));
  const std::string plus = g->hud->_pops.back().text;
  const FontPtr font = Fonts::body(800);
  ASSERT_TRUE(font);
  for (const std::string& text : {good, cost, plus}) {
    SCOPED_TRACE(text);
    // The code point index of the sign and of the digit after it.
    int cp = 0, sign = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char ch = static_cast<unsigned char>(text[i]);
      // Skips UTF-8 continuation bytes (10xxxxxx), so cp counts code points and not bytes: the
      // three Arabic letters of the first pop take six bytes but count as three. The glyph
      // clusters below are compared with this index.
      if ((ch & 0xC0) == 0x80) continue;
      // The sign counts only with a digit right after it, and the first such sign is kept. A
      // hyphen inside a word is passed over.
      if (sign < 0 && (ch == '+' || ch == '-') && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')
        sign = cp;
      ++cp;
    }
    ASSERT_GE(sign, 0);
    const ShapedLine line = TextShaper::shape_uncached(*font, text, 28);
    // A position no glyph in the line would have. If the sign or its digit got no glyph, the value
    // stays and the two assertions below tell that apart from a wrong order.
    float sign_x = -1e9f, digit_x = -1e9f;
    for (const ShapedGlyph& gl : line.glyphs) {
      if (int(gl.cluster) == sign) sign_x = gl.x;
      if (int(gl.cluster) == sign + 1) digit_x = gl.x;
    }
    ASSERT_GT(sign_x, -1e9f);
    ASSERT_GT(digit_x, -1e9f);
    EXPECT_LT(sign_x, digit_x) << "the sign is drawn after its number";
    // Keeps the order from being won by laying the whole line out left to right, which would put
    // the sign right and the Arabic words wrong.
    EXPECT_TRUE(line.rtl) << "the line keeps the sentence's direction";
  }
  T::set_lang("en");
}

TEST_F(Frame, TimeTakenOffInPlayEndsTheRoundThatFrameAndTheEndIsToldOnce) {
  auto g = fresh(true);
  ASSERT_TRUE(MiniDaily::state.is_object());
  to_play(*g);
  // Set by hand because good() adds points but leaves count alone, as the 7 in the event below
  // shows.
  g->count = 7;
  g->good(30, {0, 0});
  // More than the whole 45 s round, so the clock goes far below zero within _play(). The same
  // frame must notice it, end the round and bring the clock back to exactly 0.
  g->take_off = 100;
  frame();
  EXPECT_TRUE(g->over);
  EXPECT_DOUBLE_EQ(g->t_left, 0);
  EXPECT_EQ(g->calls, (std::vector<std::string>{"finished"}));
  EXPECT_EQ(count("submit"), 1);
  ASSERT_EQ(count("event", "minigame_end"), 1);
  for (const auto& h : heard) {
    if (h.name == "minigame_end") {
      EXPECT_EQ(h.props, (Json{{"game", "tabbal"}, {"score", 30}, {"count", 7}}));
    }
  }
  EXPECT_EQ(count("feel", "win"), 1);
  EXPECT_EQ(count("play", "win"), 1);  // 30 beats a best of 0
  EXPECT_EQ(MiniGames::best("tabbal"), 30);
  // Frames after the end go to _after(); the second count of submit shows that none of them ends
  // the round again.
  run(1.0);
  EXPECT_GT(g->afters, 0);
  EXPECT_EQ(count("submit"), 1);
}

// The cases stand on both sides of the limit: an equal score (0 on 0, 120 on 120) is no new best,
// 121 on 120 is, and 40 leaves the 120 in place. The chime follows the same choice.
TEST_F(Frame, ANewBestOnlyWhenStrictlyGreater) {
  struct Case {
    int64_t kept, scored;
    bool new_best;
    int64_t after;
  };
  const Case cases[] = {{0, 0, false, 0}, {120, 120, false, 120}, {120, 121, true, 121}, {120, 40, false, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kept) + " then " + std::to_string(c.scored));
    // The kept best has to be in the profile before the game opens, because the game reads it into
    // its own best on the way in.
    Profile::data["minigames"] = Json{{"tabbal", c.kept}};
    heard.clear();
    auto g = fresh();
    EXPECT_EQ(g->best, c.kept);
    to_play(*g);
    g->score = c.scored;
    g->finish();
    EXPECT_EQ(g->new_best, c.new_best);
    EXPECT_EQ(g->best, c.after);
    EXPECT_EQ(MiniGames::best("tabbal"), c.after);
    EXPECT_EQ(count("play", c.new_best ? "win" : "reward"), 1);
    g->free();
  }
}

TEST_F(Frame, BestScoresSurviveARestartAndAnUnreadableEntryReadsZero) {
  MiniGames::keep_best("tabbal", 2400);
  // Wipes the profile in memory, so the 2400 can come back only from what keep_best() had already
  // stored.
  Profile::data = Json();
  Profile::load_data();
  EXPECT_EQ(MiniGames::best("tabbal"), 2400);
  // A string, a bool and an array in place of a number, while "bahhar" has no entry at all; each
  // must read as 0.
  Profile::data["minigames"] = Json{{"faris", "lots"}, {"rami", true}, {"rammah", Json::array()}};
  for (const char* id : {"faris", "rami", "rammah", "bahhar"}) EXPECT_EQ(MiniGames::best(id), 0) << id;
}

TEST_F(Frame, PressesReachTheGameOnlyWhileTheRoundRunsAndOnlyByTheLeftButtonOrAFinger) {
  auto g = fresh();
  using K = InputEvent::Kind;
  click(*g, {400, 400});
  // The last argument is the finger for touches and the button for the mouse, so 3 here is a
  // finger and the 3 further down is the right button.
  send(*g, K::TouchDown, {400, 400}, 3);
  send(*g, K::TouchUp, {400, 400}, 3);
  EXPECT_TRUE(g->calls.empty()) << "countdown";
  to_play(*g);
  click(*g, {400, 400}, 3);
  EXPECT_TRUE(g->calls.empty()) << "right button";
  send(*g, K::MouseMove, {410, 400}, 0);
  EXPECT_TRUE(g->calls.empty()) << "a mouse moving without a press";
  send(*g, K::MouseDown, {400, 400}, 1);
  EXPECT_FALSE(g->by_touch);
  // A move carries no button. It counts as a drag because the press above is still held, while the
  // same kind of move before it was dropped.
  send(*g, K::MouseMove, {420, 400}, 0);
  send(*g, K::MouseUp, {420, 400}, 1);
  send(*g, K::TouchDown, {500, 400}, 7);
  EXPECT_TRUE(g->by_touch);
  send(*g, K::TouchMove, {510, 400}, 7);
  send(*g, K::TouchUp, {510, 400}, 7);
  EXPECT_EQ(g->calls, (std::vector<std::string>{"press", "drag", "release", "press", "drag", "release"}));
  g->calls.clear();
  to_over(*g);
  // Drops the "finished" that the end of the round has just added, so the list is empty before the
  // late presses.
  g->calls.clear();
  click(*g, {400, 400});
  send(*g, K::TouchDown, {400, 400}, 2);
  EXPECT_TRUE(g->calls.empty()) << "after the round";
}

TEST_F(Frame, AgainAndBackWaitForTheirMomentAndAgainStartsTheNextRound) {
  for (const bool back : {false, true}) {
    SCOPED_TRACE(back ? "back" : "again");
    auto g = fresh();
    int left = 0;
    g->finished.connect([&] { ++left; });
    to_play(*g);
    to_over(*g);
    while (g->hud->_over_t < 0.7) frame(0.05);
    // The button rectangles are filled in while drawing, so they can't be read or clicked before a
    // draw.
    draw(*g);
    const Rect r = back ? g->hud->_back : g->hud->_again;
    ASSERT_FALSE(r.empty());
    // At about 0.7 s the button is already on screen but doesn't answer yet. The same point is
    // clicked again once _over_t has passed 0.85, which keeps a last tap of the round from
    // choosing for the player.
    click(*g, r.center());
    EXPECT_TRUE(g->over);
    EXPECT_EQ(left, 0);
    while (g->hud->_over_t <= 0.85) frame(0.05);
    click(*g, r.center());
    if (back) {
      EXPECT_EQ(left, 1);
      EXPECT_TRUE(g->over);
    } else {
      EXPECT_EQ(left, 0);
      EXPECT_FALSE(g->over);
      EXPECT_EQ(g->calls.back(), "reset");
      EXPECT_DOUBLE_EQ(g->ready_t, MiniGame::READY);
      EXPECT_EQ(g->score, 0);
    }
    g->free();
  }
}

TEST_F(Frame, DailyAgainTakesATryFirstOneAtATimeAndARefusalKeepsThePanel) {
  auto g = fresh(true);
  to_play(*g);
  to_over(*g);
  run(1.0);
  draw(*g);
  // Makes the stage keep the answer in pending instead of giving it at once, so the test can look
  // at the time between asking and being answered.
  hold_start = true;
  // Taken before the first click: the rectangle is empty while the call is out, and the second
  // click must still land where the button was.
  const Vec2 again = g->hud->_again.center();
  click(*g, again);
  click(*g, again);
  EXPECT_EQ(starts, 1) << "one call at a time";
  draw(*g);
  EXPECT_TRUE(g->hud->_again.empty()) << "greyed while the board answers";
  ASSERT_TRUE(pending);
  // Moved out before it is called, which leaves pending free for the callback of the next start.
  auto answer = std::move(pending);
  answer(false);
  EXPECT_TRUE(g->over);
  draw(*g);
  // After the refusal the button is back and a new call goes out, so the guard against a second
  // call is lifted by a no as well.
  click(*g, g->hud->_again.center());
  EXPECT_EQ(starts, 2);
  // The screen leaves before the board answers: the answer touches nothing.
  answer = std::move(pending);
  auto kept = g;
  g->free();
  // Even a yes must not start a round on a game that has been freed; a "reset" as the last call
  // would show that it did.
  answer(true);
  EXPECT_TRUE(kept->over);
  EXPECT_TRUE(kept->calls.empty() || kept->calls.back() != "reset");
}

TEST_F(Frame, QuitLeavesOnlyWhileRunningAndEndsNothing) {
  auto g = fresh(true);
  int left = 0;
  g->finished.connect([&] { ++left; });
  draw(*g);
  EXPECT_TRUE(g->hud->_quit.empty()) << "no quit in the countdown";
  to_play(*g);
  g->good(50, {0, 0});
  draw(*g);
  const Rect q = g->hud->_quit;
  // The left edge is 1280 - 96 = 1184 and the width 72, so the button ends at 1256, 24 from the
  // right edge.
  EXPECT_EQ(q, (Rect{1280 - 96, 24, 72, 64}));
  click(*g, q.center());
  // The finished signal only says that the screen is to be left. The _finished() hook, the submit
  // and the best score belong to a round's end, and quitting reaches none of them: the 50 points
  // are gone.
  EXPECT_EQ(left, 1);
  EXPECT_TRUE(g->calls.empty());
  EXPECT_FALSE(g->over);
  EXPECT_EQ(count("submit"), 0);
  EXPECT_EQ(count("event", "minigame_end"), 0);
  EXPECT_EQ(MiniGames::best("tabbal"), 0);
}

// A daily round cut off from its screen (the page lost its graphics): it ends
// where it stands, in the countdown or in play, and counts as a round's end
// does, without the chime; the try it took stays taken.
TEST_F(Frame, AnEarlyEndCountsTheRoundAsItStandsAndGivesNoTryBack) {
  struct Case {
    const char* name;
    bool play;  // past the countdown
    int64_t points, tally;
  };
  for (const Case& c : {Case{"in the countdown", false, 0, 0}, Case{"in play", true, 40, 3}}) {
    SCOPED_TRACE(c.name);
    // Both cases share the profile, so the daily state, the day's record and the best scores are
    // cleared; otherwise the second case would start with a try already spent.
    MiniDaily::reset();
    Profile::data.erase(std::string(MiniDaily::LOCAL_KEY));
    Profile::data.erase(std::string(MiniGames::KEY));
    bool took = false;
    MiniDaily::start([&](bool ok) { took = ok; });  // the lobby's PLAY
    ASSERT_TRUE(took);
    heard.clear();
    auto g = fresh(true);
    if (c.play) {
      to_play(*g);
      g->good(c.points, {0, 0});
      g->count = c.tally;
    } else {
      frame();
      ASSERT_GT(g->ready_t, 0);
    }
    // True means that this call ended the round. On a round that is already over it answers false
    // and does nothing.
    ASSERT_TRUE(g->end_early());
    EXPECT_TRUE(g->over);
    EXPECT_FALSE(g->running());
    EXPECT_LE(g->ready_t, 0) << "the countdown does not go on under the result";
    EXPECT_EQ(g->calls, (std::vector<std::string>{"finished"}));
    ASSERT_EQ(count("submit"), 1);
    for (const auto& h : heard) {
      if (h.kind == "submit") {
        EXPECT_EQ(h.props, (Json{{"score", c.points}, {"count", c.tally}}));
      }
      if (h.name == "minigame_end") {
        EXPECT_EQ(json_int(h.props, "score"), c.points);
      }
    }
    EXPECT_EQ(count("event", "minigame_end"), 1);
    EXPECT_EQ(count("feel") + count("play"), 0) << "no chime for a round nobody sees end";
    EXPECT_EQ(MiniGames::best("tabbal"), c.points);
    // Counted on the day's board, and the try spent on it stays spent.
    const Json day = json_obj(Profile::data, MiniDaily::LOCAL_KEY);
    EXPECT_EQ(json_int(day, "best"), c.points);
    EXPECT_EQ(json_int(day, "tries"), 1);
    EXPECT_EQ(MiniDaily::tries_left(), MiniGames::TRIES - 1);
    // Only once: a later end of any kind sends nothing more.
    EXPECT_FALSE(g->end_early());
    const int plays = g->plays;
    run(1.0);
    EXPECT_EQ(count("submit"), 1);
    EXPECT_EQ(g->plays, plays) << "nothing plays on after the end";
    g->free();
  }
}

// Seconds are rounded up, so 0.5 left still reads 0:01, 61.2 reads 1:02 like 62 does, and 0:00 is
// kept for the end.
TEST_F(Frame, TheClockReadsMinutesAndSecondsAndBlinksInTheLastTen) {
  auto g = fresh();
  draw(*g);
  EXPECT_TRUE(drawn("0:45"));
  to_play(*g);
  struct Case {
    double left;
    const char* text;
  };
  for (const Case& c : {Case{45, "0:45"}, Case{10, "0:10"}, Case{0.5, "0:01"}, Case{61.2, "1:02"}, Case{62, "1:02"}}) {
    g->t_left = c.left;
    EXPECT_EQ(g->hud->clock_text(), c.text) << c.left;
  }
  g->t_left = 0.5;
  bool warm = false, cream = false;
  for (int i = 0; i < 8; ++i) {
    // Steps the layer's clock by hand through 0 to 0.4375 s. Both colours must turn up within
    // these eight samples.
    g->hud->_clock = 0.0625 * i;
    (g->hud->clock_blinks() ? warm : cream) = true;
  }
  EXPECT_TRUE(warm && cream);
  g->t_left = 30;
  g->hud->_clock = 0.1;
  EXPECT_FALSE(g->hud->clock_blinks());
  g->finish();
  // The round ended with 30 s on the clock, yet it reads 0:00 and must not fall under the blinking
  // of the last ten seconds.
  EXPECT_EQ(g->hud->clock_text(), "0:00");
  for (int i = 0; i < 8; ++i) {
    g->hud->_clock = 0.0625 * i;
    EXPECT_FALSE(g->hud->clock_blinks());
  }
}

TEST_F(Frame, TheStarShowsFromTwoAndTheHintForTheFirstThreeSeconds) {
  auto g = fresh();
  to_play(*g);
  draw(*g);
  EXPECT_TRUE(drawn(T::t("mg_hint_tabbal")));
  g->good(1, {0, 0});
  draw(*g);
  EXPECT_FALSE(drawn("x1"));
  g->good(1, {0, 0});
  draw(*g);
  EXPECT_TRUE(drawn("x2"));
  run(3.0);
  g->good(1, {0, 0});
  draw(*g);
  EXPECT_FALSE(drawn(T::t("mg_hint_tabbal")));
  g->finish();
  draw(*g);
  EXPECT_FALSE(drawn("x3"));
}

TEST_F(Frame, ArabicMirrorsThePlateTheQuitAndTheButtons) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    const bool ar = std::string(lang) == "ar";
    auto g = open(std::make_shared<Recorder>(), {1600, 720});
    to_play(*g);
    EXPECT_EQ(g->hud->plate_rect().x, ar ? 1600 - 300 : 24);
    draw(*g);
    // Mirrored, the quit button keeps its 24 of margin: from 24 in Arabic, and from 1504 to 1576
    // of 1600 in English.
    EXPECT_EQ(g->hud->_quit.x, ar ? 24 : 1600 - 96);
    to_over(*g);
    run(1.0);
    draw(*g);
    const float cx = 800;
    EXPECT_EQ(g->hud->_again.center().x < cx, ar) << "again on the left in Arabic";
    EXPECT_EQ(g->hud->_back.center().x < cx, !ar);
    g->free();
  }
}

TEST_F(Frame, DailySeedsFollowTheDayAndTryAndAutoplayDrawsOnlyCosmetics) {
  // The lobby took the first try before each node.
  ASSERT_TRUE([&] {
    bool ok = false;
    MiniDaily::start([&](bool r) { ok = r; });
    return ok;
  }());
  // Opening a daily game takes no try of its own, so two games opened after one start share try 1
  // and the same layout.
  auto a = fresh(true);
  auto b = fresh(true);
  EXPECT_EQ(a->first_draw, b->first_draw);
  // Works the seed out apart from the game, so the layout is tied to the day and the try and not
  // just equal between two games.
  Rng expect(uint64_t(MiniGames::try_seed(MiniDaily::day(), 1)));
  EXPECT_EQ(a->first_draw, expect.randi());
  // Practice rounds are seeded at random.
  auto p = fresh(false);
  auto q = fresh(false);
  EXPECT_NE(p->first_draw, q->first_draw);
  // Again takes the next try, and its layout differs.
  to_play(*a);
  a->autoplaying = true;
  const uint64_t before = a->rng.state();
  run(1.0);
  EXPECT_GT(a->autos, 0);
  EXPECT_EQ(a->rng.state(), before) << "autoplay never moves the layout generator";
  to_over(*a);
  run(1.0);
  draw(*a);
  const uint32_t first = a->first_draw;
  click(*a, a->hud->_again.center());
  ASSERT_FALSE(a->over);
  EXPECT_EQ(MiniDaily::try_no(), 2);
  // first_draw was taken again in _reset(), so the generator must have its new seed before that
  // hook runs.
  EXPECT_NE(a->first_draw, first);
  EXPECT_EQ(a->first_draw, Rng(uint64_t(MiniGames::try_seed(MiniDaily::day(), 2))).randi());
}

TEST_F(Frame, TheDailyBoxTellsThePlaceOrTheBestAndTheTriesLeft) {
  auto g = fresh(true);
  to_play(*g);
  g->score = 70;
  g->finish();
  run(1.0);
  // The place is not a number here, so the box falls back to the best. The day's 40 is below the
  // 70 just scored, and the greater one is shown.
  MiniDaily::state = Json{{"me", "first"}, {"best", 40}, {"tries_left", 2}};
  draw(*g);
  EXPECT_TRUE(drawn(T::f("dg_best", 70)));
  EXPECT_TRUE(drawn(T::f("dg_tries_left", 2)));
  MiniDaily::state = Json{{"me", 3}, {"best", 900}, {"tries_left", 0}};
  draw(*g);
  EXPECT_TRUE(drawn(T::f("dg_best", 900))) << "no live board: the best, not the place";
  EXPECT_TRUE(g->hud->_again.empty()) << "no tries left";
}

TEST_F(Frame, TheRegistryMakesScriptedGamesAndTodaySkipsTheRest) {
  MiniGameScripts::install();
  EXPECT_TRUE(ScreenKinds::exists("minigame"));
  EXPECT_TRUE(MiniGames::has_script("tabbal"));
  for (const char* id : {"saqqar", "naffat", "sayyaf", "haddad"}) {
    auto g = MiniGameScripts::make(id);
    ASSERT_NE(g, nullptr) << id;
    EXPECT_EQ(g->id, id);
  }
  EXPECT_FALSE(MiniGames::has_script("chess"));
  // A game of the rotation without a script (as one whose script is taken out).
  MiniGameScripts::SCRIPTS().erase("sayyaf");
  EXPECT_FALSE(MiniGames::has_script("sayyaf"));
  EXPECT_EQ(MiniGameScripts::make("sayyaf"), nullptr);
  EXPECT_EQ(ScreenKinds::make("minigame", Json{{"id", "sayyaf"}}), nullptr);
  auto made = ScreenKinds::make("minigame", Json{{"id", "faris"}, {"daily", true}});
  auto* g = dynamic_cast<MiniGame*>(made.get());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->id, "faris");
  EXPECT_TRUE(g->daily);
  // The kind only builds the screen and passes on id and daily; entering the tree, and the setup
  // that comes with it, is left to the caller.
  EXPECT_FALSE(g->in_tree());
  EXPECT_NE(dynamic_cast<KindScreen*>(made.get()), nullptr);
  EXPECT_TRUE(MiniGames::has_script(MiniGames::today()));
  MiniGameScripts::uninstall();
  EXPECT_FALSE(ScreenKinds::exists("minigame"));
  EXPECT_TRUE(MiniGames::has_script("sayyaf")) << "without the screens every game of the rotation counts";
}

TEST_F(Frame, ScreenPointsAreTheLayersContentPixelsAtEveryWidth) {
  for (const Vec2 size : {Vec2{1280, 720}, Vec2{1600, 720}}) {
    SCOPED_TRACE(size.x);
    auto g = open(std::make_shared<Recorder>(), size);
    g->put_camera({0, 2, 8}, {0, 1, 0});
    // Differs from the content size on purpose. Measured against it, the middle would come out at
    // 1200, 540, and at 1280 wide even the aspect would be wrong (2.22 against 1.78).
    g->cam->viewport_size = {2400, 1080};  // what the renderer leaves after drawing
    const Vec2 mid = g->to_screen({0, 1, 0});
    EXPECT_NEAR(mid.x, size.x / 2, 0.01);
    EXPECT_NEAR(mid.y, size.y / 2, 0.01);
    const glm::vec3 p{2.5f, 1.7f, -3.0f};
    // A screen point alone gives a ray, so the depth of the plane is passed along. With the
    // point's own z the way back must end where it began.
    const glm::vec3 back = g->screen_to_plane(g->to_screen(p), p.z);
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
    EXPECT_EQ(g->cam->viewport_size, glm::vec2(2400, 1080)) << "the camera is left as the renderer set it";
    g->free();
  }
}

}  // namespace
}  // namespace qv
