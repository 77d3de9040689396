// The root's start-up: the user arguments, the order in which the services
// start, the first screen and the title card, the film's aftermath and the
// handlers of the lobby's account signals.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_fixture.hpp"
#include "core/files.hpp"
#include "game/profile.hpp"
#include "net/mini_daily.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/transition.hpp"
#include "view/games/minigame.hpp"

namespace qv {
namespace {

const Json RETURNING = {{"tutorial_done", true}, {"intro_seen", true}};

// Returns j.size() for an entry that is absent. A missing entry would therefore sort after those
// present, so callers check for presence before comparing order.
size_t at(const std::vector<std::string>& j, std::string_view entry) {
  return size_t(std::find(j.begin(), j.end(), entry) - j.begin());
}

TEST(AppArgs, ValueIsEverythingAfterTheFirstEquals) {
  App app({}, {});
  // Set directly, without a start, so the lookup is tested apart from where arguments come from.
  app._args = {"--mapx=no", "--map=souq", "--map=oasis", "--backend-key=abc==", "--server=ws://h:1/a=b", "--speed="};
  struct Case {
    std::string_view flag, want;
  };
  const Case cases[] = {
      {"--map", "souq"},            // the first match wins; "--mapx" is another flag
      {"--backend-key", "abc=="},   // a key ending in "=" keeps it
      {"--server", "ws://h:1/a=b"},
      {"--speed", ""},
      {"--mod", ""},
      {"--ma", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(app._arg_value(c.flag), c.want) << c.flag;
  // _has compares the whole argument: "--speed=" is there as written, while "--map" alone is not,
  // although "--map=souq" is.
  EXPECT_TRUE(app._has("--speed="));
  EXPECT_FALSE(app._has("--map"));
}

// The sources replace one another instead of adding up: page arguments win over the file, and the
// file over the command line. Outside debug the file is ignored and the page is cut down to
// harmless flags, so a link cannot choose the server or start a battle.
TEST(AppArgs, RunFlagsFileOnlyInDebugAndThePageOnlySetsLanguageAndTitleOutsideIt) {
  struct Case {
    bool debug, web;
    std::string file, page;
    std::vector<std::string> want;
  };
  const std::vector<std::string> cl = {"--match"};
  const Case cases[] = {
      {false, false, "--autoplay  --en\n", "", {"--match"}},
      {true, false, "  --autoplay \t --en\n", "", {"--autoplay", "--en"}},
      {true, false, "", "", {}},  // an empty file empties the arguments
      {false, true, "", "--en --tapstart", {"--en", "--tapstart"}},
      {false, true, "", "--server=ws://evil --en --backend-key=x --match", {"--en"}},
      {false, true, "", "--server=ws://evil", {"--match"}},  // nothing allowed left: the command line stays
      {true, true, "--autoplay", "--server=ws://test --notitle", {"--server=ws://test", "--notitle"}},
      {true, true, "--autoplay", "", {"--autoplay"}},
  };
  for (const Case& c : cases) {
    AppFixture f;
    // The file is written when it has text, or when the case is about an empty file. Elsewhere it
    // must be absent, because an existing empty file clears the arguments while a missing one
    // leaves the command line in force.
    if (!c.file.empty() || (c.debug && c.want.empty())) {
      ASSERT_TRUE(files::atomic_write(files::user_dir() / App::RUN_FLAGS, c.file));
    }
    f.debug = c.debug;
    f.web = c.web;
    f.page_args = c.page;
    App app(f.seams(), cl);
    EXPECT_EQ(app._read_args(), c.want) << c.file << " | " << c.page;
  }
}

TEST(AppStart, ServicesStartInOrderAndAFirstStartShowsTheFilmAtOnceUnderTheTitle) {
  AppFixture f;
  f.start({"--en"});  // the language at "app_start" is the flag's, before the save is read
  const auto& j = f.journal;
  // Presence comes first: at() gives the journal's size for a missing entry, which would let the
  // order checks below pass wrongly.
  for (std::string_view e : {"install", "discover", "backend", "event:app_start", "ads", "film:3d", "title"})
    ASSERT_LT(at(j, e), j.size()) << e;
  EXPECT_LT(at(j, "install"), at(j, "discover"));
  EXPECT_LT(at(j, "discover"), at(j, "backend"));
  EXPECT_LT(at(j, "backend"), at(j, "event:app_start"));
  EXPECT_LT(at(j, "event:app_start"), at(j, "ads"));
  EXPECT_LT(at(j, "ads"), at(j, "film:3d"));
  EXPECT_LT(at(j, "film:3d"), at(j, "title"));
  // The film is up before any frame ran, with no transition; the title card lies over it.
  ASSERT_NE(f.film(), nullptr);
  EXPECT_FALSE(Transition::busy);
  EXPECT_NE(f.app->find("Backend", false), nullptr);
  Node* card = f.app->find("title_card", false);
  ASSERT_NE(card, nullptr);
  // A later sibling lies on top, so the card must come after the screen among the root's children.
  EXPECT_GT(card->index_in_parent(), f.app->_screen->index_in_parent());
  const Json* start = f.event("app_start");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(*start, (Json{{"os", "Linux"}, {"model", "Test Device"}, {"lang", "en"}}));
  T::lang_locked = false;
  T::set_lang("ar");
}

// An unseen film comes first, as a video where there is one unless a flag asks for the 3D film.
// Having seen the film or done the tutorial is each enough for the lobby, and so is a switched-off
// save, which could not remember that the film was shown.
TEST(AppStart, FirstScreenByTheSave) {
  struct Case {
    const char* what;
    Json save;
    bool enabled;
    std::vector<std::string> args;
    bool video;
    std::string want;  // journal entry of the first screen
  };
  const Case cases[] = {
      {"first start", Json::object(), true, {}, false, "film:3d"},
      {"first start with the video", Json::object(), true, {}, true, "film:video"},
      {"the 3D film asked for", Json::object(), true, {"--cutscenetest"}, true, "film:3d"},
      {"the old film asked for", Json::object(), true, {"--oldfilm"}, true, "film:3d"},
      {"film seen, tutorial left", {{"intro_seen", true}}, true, {}, false, "lobby"},
      {"tutorial done", {{"tutorial_done", true}}, true, {}, false, "lobby"},
      {"returning", RETURNING, true, {}, false, "lobby"},
      {"save switched off", Json::object(), false, {}, false, "lobby"},
  };
  for (const Case& c : cases) {
    AppFixture f;
    f.save(c.save);
    // Comes after the save is written and before the start, which reads the switch to choose the
    // first screen.
    Profile::enabled = c.enabled;
    f.video = c.video;
    f.start(c.args);
    f.settle();
    // Exactly one, so a screen built twice during the start fails as well.
    EXPECT_EQ(f.count(c.want), 1) << c.what;
    if (c.want == "lobby")
      EXPECT_NE(f.lobby(), nullptr) << c.what;
    else
      ASSERT_NE(f.film(), nullptr) << c.what;
  }
}

TEST(AppStart, CommandLineBattlesTakeThePlaceOfTheNormalStart) {
  struct Case {
    std::vector<std::string> args;
    bool tutorial, autoplay;
  };
  const Case cases[] = {
      {{"--match"}, false, false},
      {{"--autoplay"}, false, true},
      {{"--tutorial"}, true, false},
  };
  for (const Case& c : cases) {
    AppFixture f;
    f.save(RETURNING);
    f.start(c.args);
    f.settle();
    ASSERT_NE(f.battle(), nullptr) << c.args[0];
    EXPECT_EQ(f.battle()->is_tutorial, c.tutorial) << c.args[0];
    EXPECT_EQ(f.battle()->autoplay, c.autoplay) << c.args[0];
    // The three counts are added so that one check covers them: any lobby, 3D film or title card
    // makes the sum non-zero.
    EXPECT_EQ(f.count("lobby") + f.count("film:3d") + f.count("title"), 0) << c.args[0];
    // A battle that plays itself is neither logged nor recorded.
    EXPECT_EQ(f.logged("app_start"), !c.autoplay) << c.args[0];
    EXPECT_EQ(Profile::enabled, !c.autoplay) << c.args[0];
    // Transitions stay on for the tutorial alone; the other two battles come up without them.
    EXPECT_EQ(Transition::enabled, c.tutorial) << c.args[0];
  }
}

TEST(AppStart, TheLobbyComesUpUnderTheIris) {
  AppFixture f;
  f.save(RETURNING);
  f.start();
  EXPECT_TRUE(Transition::busy);
  EXPECT_EQ(f.app->_screen, nullptr);  // the swap waits for the shut iris
  f.settle();
  EXPECT_NE(f.lobby(), nullptr);
}

TEST(AppStart, TitleCardWaitsForATapOnTheWebOrWhenAsked) {
  struct Case {
    bool web;
    std::vector<std::string> args;
    const char* want;  // "" none
  };
  const Case cases[] = {
      {false, {}, "title"},
      {false, {"--tapstart"}, "title:tap"},
      {true, {}, "title:tap"},
      {false, {"--notitle"}, ""},
      {true, {"--notitle"}, ""},
  };
  for (const Case& c : cases) {
    AppFixture f;
    f.save(RETURNING);
    f.web = c.web;
    // Empty page arguments leave the command line in force, so "--notitle" still counts in the web
    // case.
    f.page_args = "";
    f.start(c.args);
    // The count is compared with a truth value, so 1 is wanted for the expected card and 0 for the
    // other kind; a card shown twice fails too.
    EXPECT_EQ(f.count("title"), std::string_view(c.want) == "title");
    EXPECT_EQ(f.count("title:tap"), std::string_view(c.want) == "title:tap");
    // Tests the first character: an empty string begins with its terminator and means no card is
    // expected.
    EXPECT_EQ(f.app->find("title_card", false) != nullptr, *c.want != 0);
  }
}

TEST(AppStart, EnglishFlagHoldsAgainstTheSettings) {
  AppFixture f;
  f.save(RETURNING);
  f.start({"--en"});
  f.settle();
  EXPECT_EQ(T::lang(), "en");
  // Goes through the settings as a player's choice would; the lock set by the flag has to keep the
  // language at English.
  Settings::change("lang", "ar");
  EXPECT_EQ(T::lang(), "en");
  // The lock has to be lifted first, as it holds off language changes.
  T::lang_locked = false;
  T::set_lang("ar");
}

TEST(AppFilm, FinishingMarksItSeenAndLogsTheSecondsWatched) {
  AppFixture f;
  f.start({"--notitle"});
  ASSERT_NE(f.film(), nullptr);
  // 204 frames at 60 a second make 3.4 s, the figure expected in the event below.
  f.frames(204);  // 3.4 s
  f.film()->skip();
  // One more frame lets the root act on the skip before the event is looked for.
  f.frames(1);
  const Json* done = f.event("intro_done");
  ASSERT_NE(done, nullptr);
  EXPECT_DOUBLE_EQ((*done)["watched"].get<double>(), 3.4);
  EXPECT_TRUE(Profile::data.value("intro_seen", false));
  // Stored: the next start goes to the lobby.
  Profile::data = Json();
  Profile::load_data();
  EXPECT_TRUE(Profile::data.value("intro_seen", false));
}

// Everything that could lead back into the old account's play has to go: the resume record on
// disk, and the fighter and panel the lobby would reopen.
TEST(AppAccount, DeletedAccountForgetsTheReturnAndPlaysTheFilmAgain) {
  AppFixture f;
  f.save(RETURNING);
  f.start();
  f.settle();
  ASSERT_NE(f.lobby(), nullptr);
  ASSERT_TRUE(files::atomic_write(f.app->_resume_file, R"({"url":"ws://x","ticket":"t","at":1})"));
  // Filled by hand, since both are empty after a plain start and the checks below would prove
  // nothing.
  f.app->_back_to_fighter = "rami";
  f.app->_back_to_panel = "daily";
  f.lobby()->account_deleted.emit();
  EXPECT_FALSE(std::filesystem::exists(f.app->_resume_file));
  EXPECT_EQ(f.app->_back_to_fighter, "");
  EXPECT_EQ(f.app->_back_to_panel, "");
  EXPECT_TRUE(Transition::busy);  // under the iris this time
  f.settle();
  EXPECT_NE(f.film(), nullptr);
}

TEST(AppAccount, AdoptedProgressRebuildsOnlyTheLobby) {
  AppFixture f;
  f.save(RETURNING);
  f.start();
  f.settle();
  ASSERT_NE(f.lobby(), nullptr);
  f.adopted.emit();
  f.settle();
  // One lobby from the start and one rebuilt to show the adopted save.
  EXPECT_EQ(f.count("lobby"), 2);
  // With a battle up, adopted progress must not pull the player out of it, so the lobby count
  // stays at 2.
  f.app->_swap(std::make_shared<FakeBattle>());
  f.adopted.emit();
  f.settle();
  EXPECT_EQ(f.count("lobby"), 2);
  EXPECT_NE(f.battle(), nullptr);
}

TEST(AppNotices, RemindersReplannedOnlyOnceTheSaveIsLoaded) {
  AppFixture f;
  App early(f.seams(), {});
  // This app was never started, so no save has been read and there is nothing to plan reminders
  // from.
  early._notification(App::Notice::Paused);
  EXPECT_EQ(f.reminders, 0);
  f.save(RETURNING);
  f.start();
  for (App::Notice n : {App::Notice::Paused, App::Notice::Resumed, App::Notice::CloseRequested, App::Notice::Back})
    f.app->_notification(n);
  // One replanning for each of the four notices sent above.
  EXPECT_EQ(f.reminders, 4);
  // The backend's moves are put away on a pause and, waiting, on closing.
  EXPECT_EQ(f.count("put_away"), 1);
  EXPECT_EQ(f.count("put_away:closing"), 1);
}

TEST(AppTraining, OnlyAnUnlockedFighterAndTheLobbyReturnsToItsPage) {
  AppFixture f;
  f.save(RETURNING);
  f.start();
  f.settle();
  // Neither request may build a battle: the first id is unknown, the second fighter is locked.
  // Both are made before the valid one, so the count of 0 covers them together.
  f.app->_open_training("nobody");
  f.app->_open_training("faris");  // not a starter: locked
  f.settle();
  EXPECT_EQ(f.count("battle"), 0);
  f.lobby()->training.emit("rami");
  f.settle();
  ASSERT_NE(f.battle(), nullptr);
  EXPECT_EQ(f.battle()->training_id, "rami");
  // Training is practice, so its battle is not recorded.
  EXPECT_FALSE(f.battle()->record);
  const Json* ev = f.event("training");
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(*ev, (Json{{"fighter", "rami"}}));
  f.battle()->back_to_menu.emit();
  f.settle();
  ASSERT_NE(f.lobby(), nullptr);
  // Leaving training brings back the page it was started from, not the bare lobby.
  EXPECT_EQ(f.lobby()->ui._panel, "fighter");
  EXPECT_EQ(f.lobby()->ui._fighter_id, "rami");
}

TEST(AppMinigame, WithoutMinigameScreensARequestChangesNothing) {
  AppFixture f;
  f.save(RETURNING);
  f.start();
  f.settle();
  // Compared by address afterwards, so even a rebuilt lobby would count as a change.
  Node* before = f.app->_screen.get();
  f.lobby()->minigame.emit("sayyaf");
  f.lobby()->arena.emit("gems");
  f.frames(60);
  EXPECT_EQ(f.app->_screen.get(), before);
  EXPECT_FALSE(Transition::busy);
}

// The page lost its graphics: a daily round under way ends where it stands
// and counts; a practice round, a round already over and any other screen
// are left as they are.
TEST(AppMinigame, OnlyADailyRoundUnderWayEndsEarly) {
  AppFixture f;
  f.save(RETURNING);
  f.start();
  f.settle();
  EXPECT_EQ(f.app->_end_minigame_early(), -1) << "the lobby";
  // The daily state is static; it is cleared here and again at the end so that neither an earlier
  // nor a later test sees this round.
  MiniDaily::reset();
  for (const bool daily : {false, true}) {
    SCOPED_TRACE(daily ? "daily" : "practice");
    auto g = std::make_shared<MiniGame>();
    g->id = "tabbal";
    g->daily = daily;
    f.app->_swap(g);
    // READY is in seconds: at 60 frames a second this passes the countdown with 10 frames to
    // spare, so the round is running.
    f.frames(int(MiniGame::READY * 60) + 10);
    ASSERT_TRUE(g->running());
    g->score = 25;
    // The call returns the score it ended with, 25, for the daily round. For practice it returns
    // -1, and the round plays on.
    EXPECT_EQ(f.app->_end_minigame_early(), daily ? 25 : -1);
    EXPECT_EQ(g->over, daily);
  }
  // Shows that the early end was counted: the daily best kept in the profile is the 25 points
  // reached.
  EXPECT_EQ(json_int(json_obj(Profile::data, MiniDaily::LOCAL_KEY), "best"), 25);
  EXPECT_EQ(f.app->_end_minigame_early(), -1) << "already over";
  MiniDaily::reset();
}

}  // namespace
}  // namespace qv
