// The developer modes' table, the start-up switches and the harness's
// routines and waits, with fakes for the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_args.hpp"
#include "app/app.hpp"
#include "game/backend.hpp"
#include "net/online.hpp"
#include "app_fixture.hpp"
#include "app/dev/dev.hpp"
#include "game/mini_games.hpp"
#include "view/screen_kinds.hpp"
#include "platform/input/input.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using Words = std::vector<std::string>;

// Rows count from 1 and the lowest row that matches is taken. In the third case --arenashot has an
// empty value and does not select row 5, so --guidedtest at row 19 is picked; with the value gems,
// row 5 wins over it.
TEST(DevModes, TheFirstRowOfTheTableWinsWhateverTheArgumentOrder) {
  struct Case {
    const char* what;
    Words args;
    int row;
  };
  const Case cases[] = {
      {"lobby shots, the clip only a sub-flag", {"--lobbyshot", "--clip"}, 1},
      {"the same in the other order", {"--clip", "--lobbyshot"}, 1},
      {"an empty value selects nothing", {"--arenashot=", "--guidedtest"}, 19},
      {"a value selects its row", {"--arenashot=gems", "--guidedtest"}, 5},
      {"the film after the match", {"--cutscene", "--match"}, 21},
      {"autoplay shares the match row", {"--autoplay"}, 21},
      {"the second flag of a value row", {"--miniclip=rami"}, 28},
      {"nothing given", {"--en", "--map=souq"}, dev::NORMAL_ROW},
      {"an empty minigame", {"--minishot="}, dev::NORMAL_ROW},
      {"the tour before the performance run", {"--perf", "--shots"}, 2},
      {"the film's self-check before its clip", {"--cutsceneclip", "--cutscenetest"}, 30},
  };
  for (const Case& c : cases) EXPECT_EQ(dev::pick(c.args).row, c.row) << c.what;
}

TEST(DevModes, TheTableHasItsThirtyThreeRowsInOrder) {
  const auto rows = dev::modes();
  ASSERT_EQ(rows.size(), 33u);
  // The row number is the index plus one, which is why --guidedtest stands at index 18 here and is
  // expected as row 19 in the picks above.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].row, int(i) + 1);
  EXPECT_EQ(rows[0].flag, "--lobbyshot");
  EXPECT_EQ(rows[8].flag, "--arena");
  EXPECT_EQ(rows[18].flag, "--guidedtest");
  // The last row has an empty flag, so it cannot be found by comparing a given word with its name.
  EXPECT_TRUE(rows[32].flag.empty());
}

TEST(DevModes, StartUpSwitchesPerFlag) {
  using S = dev::Startup;
  struct Case {
    const char* what;
    Words args;
    // A pointer to the member lets one table check different switches; s.*(c.field) below reads
    // the one that the case names. Each case checks that switch alone and says nothing about the
    // others.
    bool S::*field;
    bool on;
  };
  const Case cases[] = {
      {"the tour swaps at once", {"--shots"}, &S::transitions_off, true},
      {"a battle at once swaps at once", {"--match"}, &S::transitions_off, true},
      {"the clip keeps its swaps", {"--uxclip"}, &S::transitions_off, false},
      {"the walkthrough logs nothing", {"--uxclip"}, &S::analytics_off, true},
      {"the walkthrough keeps saving off", {"--uxclip"}, &S::saving_off, true},
      {"a lobby shot keeps the save on", {"--lobbyshot"}, &S::saving_off, false},
      {"pick shots save nothing", {"--pickshot"}, &S::saving_off, true},
      {"an arena shot with a value", {"--arenashot=gems"}, &S::saving_off, true},
      {"an arena shot without one", {"--arenashot="}, &S::saving_off, false},
      {"a self-check saves nothing", {"--trailtest"}, &S::saving_off, true},
      {"--mute", {"--mute"}, &S::mute, true},
      {"the tour is muted", {"--shots"}, &S::mute, true},
      {"--sound keeps the tour's sound", {"--shots", "--sound"}, &S::mute, false},
      {"a self-check is quiet", {"--tutorialtest"}, &S::self_check_quiet, true},
      {"--sound never keeps a self-check's sound", {"--tutorialtest", "--sound"}, &S::self_check_quiet, true},
      {"--phoneweb", {"--phoneweb"}, &S::phone_web, true},
      {"--chantlog", {"--chantlog"}, &S::chant_log, true},
      {"--adtest forces adverts", {"--adtest"}, &S::ads_forced, true},
      {"--adtest probes", {"--adtest"}, &S::ad_probe, true},
      {"--adprivacy", {"--adprivacy"}, &S::ads_privacy, true},
      {"--notifytest", {"--notifytest"}, &S::notify_test, true},
      {"pictures stay off the servers", {"--shots"}, &S::offline, true},
      {"the film's stills too", {"--cutsceneshot"}, &S::offline, true},
      {"the guided self-check too", {"--guidedtest"}, &S::offline, true},
      {"title shots too", {"--titleshot"}, &S::offline, true},
      {"a battle at once may go online", {"--match"}, &S::offline, false},
      {"the film now may", {"--cutscene"}, &S::offline, false},
      {"the account probe must reach its backend", {"--acctprobe"}, &S::offline, false},
  };
  for (const Case& c : cases) {
    const S s = dev::startup(c.args);
    EXPECT_EQ(s.*(c.field), c.on) << c.what;
  }
  // The text after the equals sign is handed on whole, colon included, and is not split at this
  // stage.
  EXPECT_EQ(dev::startup({"--netlag=120:30"}).netlag, "120:30");
  const S plain = dev::startup({"--en"});
  EXPECT_FALSE(plain.transitions_off || plain.analytics_off || plain.saving_off || plain.mute || plain.offline);
}

// Rounding goes through whole hundredths because a value such as 1.15 is stored slightly below
// itself and could round down. 1.15 becomes 115 hundredths and then 12 tenths, 0.05 becomes 5 and
// then 1, and 0.04 becomes 4 and then 0.
TEST(DevLobbyShots, SeriesAreNamedInTenthsRoundedHalfUpFromHundredths) {
  const struct {
    double seconds;
    int tenths;
  } cases[] = {{1.15, 12}, {1.45, 15}, {0.7, 7}, {3.2, 32}, {0.05, 1}, {0.04, 0}, {2.95, 30}, {0.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(dev::tenths(c.seconds), c.tenths) << c.seconds;
  // Within one show no two moments share a name.
  for (const dev::Series& s : dev::series()) {
    std::vector<int> names;
    for (const double at : s.at) names.push_back(dev::tenths(at));
    // The search looks for a neighbour pair whose left name is greater than or equal to the right.
    // Finding none proves that the names strictly rise, so two moments that round to the same
    // tenth fail here.
    EXPECT_TRUE(std::adjacent_find(names.begin(), names.end(), std::greater_equal<>()) == names.end()) << s.prefix;
  }
}

// A text with n colons gives n + 1 parts, and the empty text gives one empty part. Callers can
// rely on positions: in 2::Huda the name stays at index 2 although the middle is left out.
TEST(DevLobbyShots, ColonPartsKeepEmptyParts) {
  const struct {
    std::string_view in;
    std::vector<std::string> out;
  } cases[] = {{"", {""}},
               {"rami", {"rami"}},
               {"rami:3", {"rami", "3"}},
               {"2::Huda", {"2", "", "Huda"}},
               {"7:risk:", {"7", "risk", ""}}};
  for (const auto& c : cases) EXPECT_EQ(dev::colon_parts(c.in), c.out) << c.in;
}

// A control is looked up by its width and height, not by its position, and the answer is its
// centre. The second rectangle gives 200 + 50 and 100 + 20, so (250, 120). No match gives (-1,
// -1).
TEST(DevHarness, FindHitTakesTheLastOfEqualSizesWithinThree) {
  using R = dev::Harness::Rect4;
  const R two[] = {{0, 0, 100, 40}, {200, 100, 100, 40}};
  EXPECT_EQ(dev::Harness::_find_hit(two, {100, 40}), (Vec2{250, 120})) << "the last registered";
  // The width is 2.9 off, just inside the limit. The centre comes from the control's own size and
  // not from the size asked for, hence 102.9 / 2.
  const R near[] = {{10, 10, 102.9f, 40}};
  EXPECT_EQ(dev::Harness::_find_hit(near, {100, 40}), (Vec2{10.0f + 102.9f / 2, 30.0f}));
  // The first rectangle misses by exactly 3 in width and the second by exactly 3 in height, so the
  // limit itself is outside and both sides have to fit.
  const R off[] = {{10, 10, 103, 40}, {10, 10, 100, 37}};
  EXPECT_EQ(dev::Harness::_find_hit(off, {100, 40}), (Vec2{-1, -1})) << "3 off on either side is no match";
  EXPECT_EQ(dev::Harness::_find_hit(std::span<const R>{}, {100, 40}), (Vec2{-1, -1}));

  MenuUi ui;
  ui._hits.push_back({Rect{0, 0, 130, 56}, [] {}});
  ui._hits.push_back({Rect{300, 200, 130, 56}, [] {}});
  // The menu form follows the same rule over the registered hits: the later of the two equal
  // controls wins, with its centre at 300 + 65 and 200 + 28.
  EXPECT_EQ(dev::Harness::_find_hit(ui, {130, 56}), (Vec2{365, 228}));
}

// A harness whose printed lines are kept for the test. The out callback holds this object's
// address, so a Capture must not be copied or moved: the copy's harness would still write to the
// first one's lines.
struct Capture {
  std::vector<std::string> lines;
  dev::Harness h;
  Capture() {
    h.io.out = [this](const std::string& s) { lines.push_back(s); };
  }
};

TEST(DevHarness, CheckLinesAndTheVerdict) {
  Capture c;
  c.h._check(true, "the lobby opens");
  c.h._check(false, "the chest lands");
  ASSERT_EQ(c.lines.size(), 2u);
  EXPECT_EQ(c.lines[0], "  ok    the lobby opens");
  EXPECT_EQ(c.lines[1], "  FAIL  the chest lands");
  // Each failed check adds one to the count. The verdict prints that count and returns the exit
  // code, 1 here and 0 for the run below without failures.
  EXPECT_EQ(c.h._ui_fail, 1);
  EXPECT_EQ(c.h.verdict("GUIDED"), 1);
  EXPECT_EQ(c.lines.back(), "GUIDED TEST FAILED: 1");

  Capture ok;
  ok.h._check(true, "fine");
  EXPECT_EQ(ok.h.verdict("CUTSCENE"), 0);
  EXPECT_EQ(ok.lines.back(), "CUTSCENE TEST PASSED");
}

// A mode that waits each way once and notes where it is.
dev::Task waits(dev::Harness& h, std::vector<std::string>& at) {
  // Both parameters are references and the body goes on after the call has returned, so the
  // harness and the list must outlive the task.
  at.push_back("start");
  co_await h._frames(3);
  at.push_back("frames");
  co_await h._wait(0.5);
  at.push_back("wait");
  co_await h._save("a.png");
  at.push_back("saved");
  h.quit(0);
}

TEST(DevHarness, WaitsResumeTheModeOnTheFrameLoop) {
  Capture c;
  std::vector<std::string> at;
  std::vector<std::filesystem::path> grabbed;
  // The grab below is a fake that only records the path, so no picture is written. The folder has
  // its own name and is removed at the end, which keeps runs apart.
  c.h.shot_dir = std::filesystem::temp_directory_path() / "qv_dev_test_shots";
  c.h.io.grab = [&](const std::filesystem::path& p) {
    grabbed.push_back(p);
    return true;
  };
  c.h.run(waits(c.h, at));
  EXPECT_EQ(at, (std::vector<std::string>{"start"})) << "a mode runs to its first wait when started";
  c.h.frame(0.1);
  // Two of the three frames have passed and the list still holds only its first entry. The third
  // call resumes the mode inside frame itself, with no drawing needed.
  c.h.frame(0.1);
  EXPECT_EQ(at.size(), 1u);
  c.h.frame(0.1);
  EXPECT_EQ(at.back(), "frames");
  // Time counts from the frame that began the wait, and that frame's own 0.1 s is not included.
  // Four steps make 0.4 s, and the fifth reaches 0.5.
  for (int i = 0; i < 4; ++i) c.h.frame(0.1);
  EXPECT_EQ(at.back(), "frames") << "0.4 s of 0.5";
  c.h.frame(0.1);
  EXPECT_EQ(at.back(), "wait");
  // Three frames, then the next drawn one, then the mode goes on.
  for (int i = 0; i < 3; ++i) {
    c.h.drawn();
    c.h.frame(1.0 / 60);
  }
  EXPECT_TRUE(grabbed.empty());
  // The grab happens in drawn, once a finished picture is there, and the saved line is printed at
  // the same point. The mode itself goes on only at the next frame call, so its own note comes one
  // step later.
  c.h.drawn();
  ASSERT_EQ(grabbed.size(), 1u);
  EXPECT_EQ(grabbed[0], c.h.shot_dir / "a.png");
  EXPECT_EQ(c.lines.back(), "saved " + (c.h.shot_dir / "a.png").string());
  c.h.frame(1.0 / 60);
  EXPECT_EQ(at.back(), "saved");
  EXPECT_TRUE(c.h.over());
  EXPECT_EQ(c.h.exit_code(), 0);
  std::filesystem::remove_all(c.h.shot_dir);
}

// A picture run's frames: waiting, then the frames that lead to a picture.
dev::Task pictured(dev::Harness& h) {
  // This comes before the first wait, so the fixed step and the world switch already hold when run
  // returns.
  dev::picture_run(h);
  co_await h._frames(2);
  co_await h._save("p.png");
  co_await h._frames(2);
  h.quit(0);
}

TEST(DevHarness, APictureRunDrawsTheWorldOnlyInTheFramesOfItsPictures) {
  Capture plain;
  std::vector<std::string> at;
  plain.h.run(waits(plain.h, at));
  EXPECT_TRUE(plain.h.wants_world()) << "any other run draws the world in every frame";

  Capture c;
  c.h.shot_dir = std::filesystem::temp_directory_path() / "qv_dev_test_pictured";
  int grabs = 0;
  // The comma counts the grab first and then returns true, which reports the picture as saved.
  c.h.io.grab = [&](const std::filesystem::path&) { return ++grabs, true; };
  c.h.run(pictured(c.h));
  EXPECT_DOUBLE_EQ(c.h.fixed_step, 1.0 / 30.0) << "one battle step a frame, whatever the machine";
  // Each row: the frame's world, then the pictures grabbed after it.
  std::vector<std::pair<bool, int>> seen;
  // The run ends by itself in the eighth frame, when quit is reached. The limit of nine only stops
  // a mode that hangs, and a ninth row would make the comparison fail.
  for (int i = 0; i < 9 && !c.h.over(); ++i) {
    c.h.frame(1.0 / 30.0);
    // The world is asked for after the frame has moved the mode on and before drawn. Frame 2 ends
    // the first wait and starts the save, so it already wants the world; frame 5 is grabbed, and
    // frame 6 moves on to the last wait and wants it no more.
    seen.push_back({c.h.wants_world(), 0});
    c.h.drawn();
    seen.back().second = grabs;
  }
  const std::vector<std::pair<bool, int>> want = {
      {false, 0}, {true, 0}, {true, 0}, {true, 0}, {true, 1}, {false, 1}, {false, 1}, {false, 1}};
  EXPECT_EQ(seen, want) << "the world from the save's first frame to the one grabbed, and never else";
  EXPECT_TRUE(c.h.over());
  std::filesystem::remove_all(c.h.shot_dir);
}

// A phase that a server's clock ends is pictured on the next frame drawn,
// not four frames on: a loaded machine may draw no more in it.
dev::Task save_next(dev::Harness& h, bool& past) {
  co_await h._save_next("n.png");
  past = true;
  h.quit(0);
}

TEST(DevHarness, ASaveOfTheNextFrameTakesTheNextFrameDrawn) {
  Capture c;
  c.h.shot_dir = std::filesystem::temp_directory_path() / "qv_dev_test_save_next";
  std::vector<std::filesystem::path> grabbed;
  c.h.io.grab = [&](const std::filesystem::path& p) {
    grabbed.push_back(p);
    return true;
  };
  bool past = false;
  c.h.run(save_next(c.h, past));
  // The world is wanted straight after the ask, before any frame call, because the very next
  // drawing is the one that gets grabbed.
  EXPECT_TRUE(c.h.wants_world());
  c.h.drawn();
  ASSERT_EQ(grabbed.size(), 1u) << "the first frame drawn after the ask";
  EXPECT_EQ(grabbed[0], c.h.shot_dir / "n.png");
  // The picture is taken but the mode still stands at its wait, since drawn never resumes it. The
  // following frame call does.
  EXPECT_FALSE(past);
  c.h.frame(1.0 / 60);
  EXPECT_TRUE(past);
  EXPECT_TRUE(c.h.over());
  std::filesystem::remove_all(c.h.shot_dir);
}

dev::Task one_save(dev::Harness& h) {
  co_await h._save("b.png");
  h.quit(0);
}

// The mode asks for quit(0) after its save, so an exit code of 1 shows that the failed grab
// decides the result. The last line names the full path that could not be written.
TEST(DevHarness, AFailedSaveSaysSoAndEndsTheModeWithOne) {
  Capture c;
  c.h.shot_dir = std::filesystem::temp_directory_path() / "qv_dev_test_shots_fail";
  c.h.io.grab = [](const std::filesystem::path&) { return false; };
  c.h.run(one_save(c.h));
  // Three frames pass before the grab, so six are more than enough, and over ends the loop as soon
  // as the failure is known.
  for (int i = 0; i < 6 && !c.h.over(); ++i) {
    c.h.frame(1.0 / 60);
    c.h.drawn();
  }
  EXPECT_TRUE(c.h.over());
  EXPECT_EQ(c.h.exit_code(), 1);
  EXPECT_EQ(c.lines.back(), "could not save " + (c.h.shot_dir / "b.png").string());
  std::filesystem::remove_all(c.h.shot_dir);
}

dev::Task bounded(dev::Harness& h, bool& past) {
  // The condition is never true, so only the harness's own time limit can end this wait.
  co_await h._until([] { return false; });
  past = true;
}

TEST(DevHarness, AnUnboundedWaitEndsAfterThirtySeconds) {
  Capture c;
  bool past = false;
  c.h.run(bounded(c.h, past));
  // 290 frames of 0.1 s make 29 s, still inside the limit. Eleven more make 30.1 s, so the small
  // error of adding 0.1 many times cannot leave the sum short of thirty.
  for (int i = 0; i < 29 * 10; ++i) c.h.frame(0.1);
  EXPECT_FALSE(past);
  for (int i = 0; i < 11; ++i) c.h.frame(0.1);
  EXPECT_TRUE(past);
}

// Presses fed to a menu through an input queue, as the window's would be.
TEST(DevHarness, ATapPressesTheMenuControlUnderItAndNothingElse) {
  MenuUi ui;
  ui.transition_busy = [] { return false; };
  int pressed = 0;
  Input in;
  dev::Harness h;
  // The harness only hands out events. They wait in the queue until begin_frame makes them
  // readable, so each round below taps, begins a frame and then gives the input to the menu.
  h.io.push = [&in](const InputEvent& e) { in.push(e); };
  // Puts up a single control from (100, 100) to (300, 180), so the tap at (200, 140) hits its
  // centre and the one at (900, 600) is well outside.
  const auto hits = [&] {
    ui._hits.clear();
    ui._hits.push_back({Rect{100, 100, 200, 80}, [&] { ++pressed; }});
  };
  hits();
  h._tap({200, 140});
  in.begin_frame();
  ASSERT_EQ(in.events().size(), 2u) << "press and release in the same frame";
  EXPECT_EQ(in.events()[0].kind, InputEvent::Kind::TouchDown);
  EXPECT_EQ(in.events()[1].kind, InputEvent::Kind::TouchUp);
  ui.input(in);
  EXPECT_EQ(pressed, 1);

  // The control is registered again so that the second round fails to press it because of where
  // the taps land, not because the list is empty.
  hits();
  const std::string panel = ui._panel;
  h._tap({900, 600});
  // No control measures 55 by 55, so the lookup's answer for no match is tapped as it is. It has
  // to land on nothing, since a mode may tap without checking the lookup first.
  h._tap(dev::Harness::_find_hit(ui, {55, 55}));  // an absent control: (-1, -1)
  in.begin_frame();
  ui.input(in);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(ui._panel, panel);
}

// The start-up in the root with fakes: the quiet rows drop the addresses
// discovery found, a battle at once keeps them; only a mode's row gets a harness.
TEST(DevStartUp, PicturesStayOffTheConfiguredServers) {
  struct Case {
    const char* what;
    Words args;
    bool offline, harness;
  };
  const Case cases[] = {
      {"the tour", {"--shots"}, true, true},
      {"the film's self-check", {"--cutscenetest"}, true, true},
      {"the UI self-check", {"--uitest"}, true, true},
      {"a battle at once", {"--match"}, false, false},
      {"the normal start", {}, false, false},
  };
  for (const Case& c : cases) {
    AppFixture f;
    // As discovery would have found them before the quiet rows' step.
    Online::url = "ws://127.0.0.1:1";
    Backend::url = "http://127.0.0.1:1";
    Backend::key = "k";
    // The addresses are set after the fixture is built and before the start, so an empty value
    // afterwards can only come from the start-up itself.
    f.start(c.args);
    EXPECT_EQ(Online::url.empty(), c.offline) << c.what;
    EXPECT_EQ(Backend::key.empty(), c.offline) << c.what;
    EXPECT_EQ(f.app->_dev != nullptr, c.harness) << c.what;
    // These are static and outlive the fixture, so they are cleared before the next case and
    // before other tests run.
    Online::url.clear();
    Backend::url.clear();
    Backend::key.clear();
  }
}

TEST(DevStartUp, OpenPutsUpTheLobbyWithThatPanelAndNoTitleCard) {
  // The word film stands for a start with nothing saved, returning for one with the tutorial and
  // the intro done. Both must reach the shop panel.
  for (const char* first : {"film", "returning"}) {
    AppFixture f;
    if (std::string(first) == "returning") f.save({{"tutorial_done", true}, {"intro_seen", true}});
    f.start({"--open=shop"});
    f.settle();
    ASSERT_NE(f.lobby(), nullptr) << first << ": even a first start";
    EXPECT_EQ(f.lobby()->ui._panel, "shop") << first;
    EXPECT_EQ(f.count("title"), 0) << first;
  }
  AppFixture f;
  f.save({{"tutorial_done", true}, {"intro_seen", true}});
  f.start({"--open=nowhere"});
  f.settle();
  ASSERT_NE(f.lobby(), nullptr);
  // An unknown panel name is dropped and not kept as the open panel, and the title card shows as
  // it does without the switch.
  EXPECT_EQ(f.lobby()->ui._panel, "");
  EXPECT_EQ(f.count("title"), 1) << "an unknown panel: the usual start";
}

// A minigame screen that only says what it was asked for.
class FakeMiniScreen : public Node, public KindScreen {
 public:
  // The node's name is the same word as the kind it is registered under in the test below.
  FakeMiniScreen() : Node("minigame") {}
};

TEST(DevStartUp, MinigameOpensThatGameAtOnceNotAsADailyRunWithNoTitleCard) {
  std::vector<Json> asked;
  // The factory keeps a reference to the list, so the list is declared outside both blocks and the
  // kind is removed before the test returns.
  ScreenKinds::add("minigame", [&asked](const Json& a) -> std::shared_ptr<Node> {
    asked.push_back(a);
    return std::make_shared<FakeMiniScreen>();
  });
  // Stands in for the check of which games exist: only rammah is known, so any other id has to
  // lead to the usual start.
  MiniGames::scripted = [](std::string_view id) { return id == "rammah"; };
  {
    AppFixture f;
    f.save({{"tutorial_done", true}, {"intro_seen", true}});
    f.start({"--minigame=rammah"});
    f.settle();
    f.frames(3);  // the game's own transition follows the lobby's
    f.settle();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["id"], "rammah");
    EXPECT_EQ(asked[0]["daily"], false);
    // The request alone does not prove that the game is showing, so the current screen must be the
    // fake as well.
    EXPECT_NE(dynamic_cast<FakeMiniScreen*>(f.app->_screen.get()), nullptr);
    EXPECT_EQ(f.count("title"), 0);
  }
  {
    AppFixture f;  // an id that names no game: the usual start
    f.save({{"tutorial_done", true}, {"intro_seen", true}});
    f.start({"--minigame=nobody"});
    f.settle();
    // The count is still the one from the first block, which shows that the unknown id never
    // reached the factory.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_NE(f.lobby(), nullptr);
    EXPECT_EQ(f.count("title"), 1);
  }
  // The registry and the scripted check are shared by the whole process, so both are put back for
  // the tests that follow.
  ScreenKinds::remove("minigame");
  MiniGames::scripted = nullptr;
}

// Plain words are not reduced to one as repeated names with values are: noshadow stays twice and
// in its place. The unknown word is dropped with a single note, and the mode flags around it still
// count.
TEST(DevArgs, PlainWordsOfTheModesPassTheCheckEveryTimeTheyAreGiven) {
  const cli::Checked got = cli::check({"--perf", "noshadow", "msaa0", "noshadow", "rami", "nonsense", "--shots"});
  EXPECT_EQ(got.args, (Words{"--perf", "noshadow", "msaa0", "noshadow", "rami", "--shots"}));
  ASSERT_EQ(got.notes.size(), 1u);
  EXPECT_NE(got.notes[0].find("unknown argument \"nonsense\""), std::string::npos);
  EXPECT_TRUE(got.mode);
}

}  // namespace
}  // namespace qv
