// Trail runs between the lobby's trail page and the battle screen: where a run
// is played, what a refused entry becomes, and how a finished run is settled.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_glue_fixture.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "net/net_client.hpp"
#include "net/online.hpp"
#include "net/proto.hpp"
#include "net/trail_net.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/transition.hpp"

namespace qv {
namespace {

// Drives the app's trail code from a running lobby with fake sockets, a fake backend and a fake
// battle screen. A run is asked for or entered, then goes online, is played on the device or falls
// back to practice; when it ends, its result is settled into TrailNet::given and shown on the
// lobby's trail page. Addresses, the party size, the save switch and TrailNet are static state, so
// tests set what they need before lobby(), which restarts the app, and the fixture clears most of
// it afterwards.
constexpr const char* URL = "ws://127.0.0.1:7350/match";

// Online and TrailNet are static and outlast a test, so TearDown puts them back; otherwise one
// test's server address would send the next test's run online.
struct TrailGlue : ::testing::Test {
  AppFixture f;
  LogLines log;

  void SetUp() override { TrailNet::reset(); }
  void TearDown() override {
    Online::url.clear();
    Online::party_size = nullptr;
    TrailNet::reset();
  }

  // A returning player in the lobby, with the wipe over.
  // --trailtest and --shots are modes of their own at start-up (which clear
  // the backend's address); here they are the flags the trail glue reads, so
  // they join the words once the lobby is up.
  void lobby(std::vector<std::string> args = {}) {
    std::vector<std::string> later;
    for (const char* mode : {"--trailtest", "--shots"})
      if (std::erase(args, std::string(mode)) > 0) later.emplace_back(mode);
    restart(f, std::move(args));
    for (std::string& a : later) f.app->_args.push_back(std::move(a));
    f.settle();
    ASSERT_NE(f.lobby(), nullptr);
  }
  MenuUi& ui() { return f.lobby()->ui; }
  // Gives an empty text both when there is no lobby and when no toast is up, so a caller can
  // compare with "" for "nothing shown".
  std::string toast() { return f.lobby() && ui()._toast ? ui()._toast->text : std::string(); }
  // The config used throughout: chapter 2 with a run id. Practice is expected to keep the chapter
  // and drop the id, which is how tests tell the two apart.
  static Json cfg(std::string run = "run-7") {
    return Json{{"chapter", 2}, {"daily", ""}, {"captive", ""}, {"run", std::move(run)}};
  }
  bool logged(std::string_view what) const { return log.has("TRAIL", what); }
};

// The first row has everything an online run needs; the next four each take one thing away and end
// in practice. Test mode counts on the device even with a server at hand, and so does a run with
// no backend, where there is nobody else to keep the score.
TEST_F(TrailGlue, ARunGoesOnlineCountsOnTheDeviceOrIsPractice) {
  enum Where { Online_, Counts, Practice };
  struct Case {
    const char* name;
    std::string run;
    bool server, backend, save_on;
    std::string session;
    std::vector<std::string> args;
    Where where;
  };
  const Case cases[] = {
      {"seated by the server", "run-7", true, true, true, "tok", {}, Online_},
      {"no match server", "run-7", false, true, true, "tok", {}, Practice},
      {"no sign-in", "run-7", true, true, true, "", {}, Practice},
      {"no run id", "", true, true, true, "tok", {}, Practice},
      {"save switched off", "run-7", true, true, false, "tok", {}, Practice},
      {"test mode with a backend", "run-7", true, true, true, "tok", {"--trailtest"}, Counts},
      {"pictures", "run-7", true, true, true, "tok", {"--shots"}, Practice},
      {"no backend", "", true, false, true, "", {}, Counts},
  };
  // lobby() restarts the app on the same fixture, so each row sets its whole state first. The rows
  // after the first expect no "connect" at all, which means the counts must start afresh with
  // every restart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Online::url = c.server ? URL : "";
    if (c.backend)
      f.know_backend();
    else
      f.backend.reset();
    f.session = c.session;
    Profile::enabled = c.save_on;
    lobby(c.args);
    f.app->_open_trail(cfg(c.run));
    f.settle();
    if (c.where == Online_) {
      EXPECT_EQ(f.count("connect"), 1);
      ASSERT_NE(f.app->_mm, nullptr);
      EXPECT_EQ(f.app->_mm->url, URL);
      // The config waits whole in _mm_trail while the connection is being made, because a refusal
      // needs it to build the practice run. The lobby stays up meanwhile and shows the search.
      EXPECT_EQ(f.app->_mm_trail, cfg(c.run));
      ASSERT_NE(f.lobby(), nullptr);
      EXPECT_EQ(ui().searching, f.app->_mm.get());
    } else {
      EXPECT_EQ(f.count("connect"), 0);
      ASSERT_NE(f.battle(), nullptr);
      EXPECT_EQ(f.battle()->practice, c.where == Practice);
      EXPECT_EQ(json_bool(f.battle()->trail, "practice"), c.where == Practice);
      EXPECT_EQ(json_int(f.battle()->trail, "chapter"), 2);
      EXPECT_FALSE(f.battle()->record);
      EXPECT_FALSE(f.battle()->intro);
      EXPECT_EQ(f.battle()->net, nullptr);
      const Json* e = f.event("trail_start");
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(*e, (Json{{"chapter", 2}, {"daily", ""}}));
      EXPECT_FALSE(f.in_match);  // a run on the device leaves the presence alone
    }
    Profile::enabled = true;
  }
}

TEST_F(TrailGlue, TheEntryJoinsAsATrailRunOnceAndNeverAsAParty) {
  Online::url = URL;
  // Both the party of three and the "party" key in the join record try to make this a party entry;
  // neither may reach what is sent.
  Online::party_size = [] { return 3; };
  lobby();
  const Json join{{"name", "Layla"}, {"token", "tok"}, {"party", true}};
  f.app->_trail_enter(cfg(), join);
  ASSERT_NE(f.app->_mm, nullptr);
  const Json& sent = f.app->_mm->join;
  EXPECT_EQ(sent["name"], "Layla");
  EXPECT_EQ(sent["token"], "tok");
  EXPECT_EQ(sent["battle"], "trail");
  EXPECT_EQ(sent["trail"], "run-7");
  EXPECT_FALSE(sent.contains("party"));
  EXPECT_FALSE(f.app->_mm_going);
  EXPECT_EQ(ui().searching, f.app->_mm.get());
  // Only the address is kept, to see that the second entry neither replaces the client nor
  // overwrites the config: run-8 is dropped while run-7 is still entering.
  NetClient* first = f.app->_mm.get();
  f.app->_trail_enter(cfg("run-8"), join);
  EXPECT_EQ(f.app->_mm.get(), first);
  EXPECT_EQ(f.count("connect"), 1);
  EXPECT_EQ(json_str(f.app->_mm_trail, "run"), "run-7");
}

// A refusal the player has to know about ends in a toast or the update panel and goes no further.
// The other errors, the empty one included, show the practice toast and start a practice run about
// 1.2 s later.
TEST_F(TrailGlue, ARefusalIsAToastThePanelOrPracticeLater) {
  struct Case {
    const char* error;
    const char* toast;  // "" none
    const char* panel;  // "" none
    bool practice;
  };
  const Case cases[] = {{"elsewhere", "net_elsewhere", "", false},
                        {"version", "", "update", false},
                        {"trail_run", "tr_net_refused", "", false},
                        {"trail_old", "tr_net_refused", "", false},
                        {"no_backend", "tr_net_practice", "", true},
                        {"", "tr_net_practice", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    lobby();
    // Lives only for this pass of the loop, so the refusal has to clear the lobby's pointer to it;
    // left set, it would dangle once the pass ends.
    NetClient entering(URL, Json::object(), f.net.maker());
    f.app->_mm_trail = cfg();
    ui().searching = &entering;
    f.app->_trail_refused(c.error);
    EXPECT_TRUE(f.app->_mm_trail.empty());
    EXPECT_EQ(ui().searching, nullptr);
    EXPECT_EQ(toast(), *c.toast ? std::string(T::t(c.toast)) : "");
    EXPECT_EQ(ui()._panel, c.panel);
    // At 60 frames a second, 70 frames are still short of the 1.2 s delay and the lobby must be
    // there; the 4 after them make 74, or 1.23 s, and the practice run's wipe may begin.
    f.frames(70);  // 1.17 s
    EXPECT_NE(f.lobby(), nullptr);
    f.frames(4);
    f.settle();
    if (!c.practice) {
      EXPECT_NE(f.lobby(), nullptr);
      // The lobby being up is not enough, since a battle could have come and gone; the count shows
      // that none was made.
      EXPECT_EQ(f.count("battle"), 0);
      continue;
    }
    ASSERT_NE(f.battle(), nullptr);
    const Json& t = f.battle()->trail;
    EXPECT_TRUE(json_bool(t, "practice"));
    EXPECT_TRUE(f.battle()->practice);
    // Without a run id nothing ties the practice run to the one the server refused. The chapter is
    // still the one asked for.
    EXPECT_FALSE(t.contains("run"));
    EXPECT_EQ(json_int(t, "chapter"), 2);
  }
}

// A screen change already under way must delay the practice run, neither cutting the wipe short
// nor losing the run.
TEST_F(TrailGlue, ThePracticeRunWaitsForAWipeUnderWay) {
  lobby();
  f.app->_mm_trail = cfg();
  f.app->_trail_refused("no_server");
  f.frames(70);
  ASSERT_TRUE(f.app->_transition([] {}));  // a wipe that runs across the 1.2 s mark
  // 75 frames are 1.25 s, past the mark, yet the busy wipe is still the one started above. The run
  // has to go on waiting until it is over.
  f.frames(5);
  EXPECT_TRUE(Transition::busy);
  f.settle();
  f.frames(1);  // the practice run's own wipe starts
  f.settle();
  ASSERT_NE(f.battle(), nullptr);
  EXPECT_TRUE(f.battle()->practice);
}

TEST_F(TrailGlue, ThePracticeRunDoesNotStartOverWhatThePlayerChoseMeanwhile) {
  lobby();
  f.app->_mm_trail = cfg();
  f.app->_trail_refused("no_server");
  // Set within the delay, so the pending practice run finds a client in place when its time comes
  // and gives up, leaving a line in the log.
  f.app->_mm = std::make_unique<NetClient>(URL, Json::object(), f.net.maker());  // a search begun meanwhile
  // 80 frames are 1.33 s, past the 1.2 s at which the run would have started.
  f.frames(80);
  f.settle();
  EXPECT_NE(f.lobby(), nullptr);
  EXPECT_EQ(f.count("battle"), 0);
  EXPECT_TRUE(logged("moved on"));
}

// The battle's config is the server's, with the keys of _trail_maker laid over it: chapter 3 and
// "fog" come from the start record, "auto" from the maker.
TEST_F(TrailGlue, AnOnlineRunIsSetUpFromItsStartRecord) {
  lobby();
  auto c = std::make_unique<NetClient>(URL, Json::object(), f.net.maker());
  c->ticket = "0123456789abcdef";
  c->match_id = 9;
  c->state = "playing";
  // The config inside the start record is in wire form, so it has to be decoded before it can
  // equal the plain record expected below.
  c->start = Json{{"battle", "trail"}, {"match", 9}, {"trail", NetProto::wire(Json{{"chapter", 3}, {"daily", "fog"}})}};
  // Taken before the move. Afterwards the app owns the client through _screen_net and the battle
  // only points at it, so both must give this same address.
  NetClient* conn = c.get();
  f.app->_trail_maker = Json{{"auto", true}};
  // Any value but 0 would do: entering the run has to clear it.
  f.app->_trail_note_t = 4.0;
  f.app->_begin_net_trail(std::move(c), true);
  ASSERT_NE(f.battle(), nullptr);
  EXPECT_EQ(f.battle()->net, conn);
  EXPECT_EQ(f.battle()->trail, (Json{{"chapter", 3}, {"daily", "fog"}, {"auto", true}}));
  EXPECT_FALSE(f.battle()->record);
  EXPECT_FALSE(f.battle()->intro);
  EXPECT_EQ(f.app->_screen_net.get(), conn);
  EXPECT_EQ(f.app->_trail_note_t, 0.0);
  EXPECT_TRUE(f.in_match);
  const Json* e = f.event("trail_start");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(*e, (Json{{"chapter", 3}, {"daily", "fog"}, {"online", true}, {"back", true}}));
  // Entering the run also writes the record from which a later start can return to it; "trail"
  // marks the match there as a trail run.
  const Json rec = json_read_file(files::user_path(App::RESUME_FILE));
  EXPECT_EQ(rec["match"], 9);
  EXPECT_EQ(rec["trail"], true);
  // A start record without a usable config still makes a trail screen.
  f.app->_trail_maker = Json::object();
  auto bare = std::make_unique<NetClient>(URL, Json::object(), f.net.maker());
  // An array is valid JSON but no config, so the run falls back to chapter 1. The maker was
  // emptied first, or its "auto" would be merged in here too.
  bare->start = Json{{"battle", "trail"}, {"trail", Json::array({1, 2})}};
  f.app->_begin_net_trail(std::move(bare), false);
  ASSERT_NE(f.battle(), nullptr);
  EXPECT_EQ(f.battle()->trail, (Json{{"chapter", 1}}));
  EXPECT_TRUE(logged("no trail config"));
}

// The three ways a finished run is settled, each shown back on the trail page.
TEST_F(TrailGlue, AFinishedRunIsSettledThenShownOnTheTrailPage) {
  struct Case {
    const char* name;
    Json result;
    std::function<void(const std::vector<FakeBackend::Call>&)> check;
  };
  // Lays a row's own keys over one lost run of chapter 3, so the rows differ only in how the run
  // was played and paid.
  auto base = [](Json extra) {
    Json r{{"chapter", 3}, {"stage", 6}, {"outcome", "lost"}, {"payout", 40}, {"cleared", 5}};
    for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
    return r;
  };
  // Tells whether the backend was asked for the trail's state, which is expected only while a
  // payment is still to come.
  auto asked_state = [](const std::vector<FakeBackend::Call>& calls) {
    return std::any_of(calls.begin(), calls.end(),
                       [](const FakeBackend::Call& c) { return json_str(c.body, "do") == "trail_state"; });
  };
  // An answer naming no fighter of ours celebrates nobody.
  const Json recorded{{"coins", 80}, {"unlocked", "no_such_fighter"}};
  const Json unpaid = base({{"online", true}, {"paid", false}});
  const Json paid = base({{"online", true}, {"paid", true}});
  const Json practice = base({{"practice", true}});
  const Case cases[] = {
      {"online, payment still to come", unpaid,
       [&](const std::vector<FakeBackend::Call>& calls) {
         EXPECT_EQ(TrailNet::given, (Json{{"later", true}, {"result", unpaid}}));
         EXPECT_TRUE(asked_state(calls));
       }},
      {"online, paid already", paid,
       [&](const std::vector<FakeBackend::Call>& calls) {
         // For a paid run, given must come through both the entry and the end untouched;
         // overwriting it would lose the answer already recorded.
         EXPECT_EQ(TrailNet::given, recorded);  // what the controller recorded
         EXPECT_FALSE(asked_state(calls));
       }},
      {"practice", practice,
       [&](const std::vector<FakeBackend::Call>&) {
         EXPECT_EQ(TrailNet::given, (Json{{"practice", true}, {"result", practice}}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.know_backend();
    f.backend->calls.clear();
    lobby();
    TrailNet::reset();
    // Has to follow the reset. It stands for the answer of an earlier payment, and the unpaid and
    // practice rows must replace it.
    TrailNet::given = recorded;
    f.app->_play_trail(cfg());
    f.settle();
    ASSERT_NE(f.battle(), nullptr);
    // As the trail controller ends: the result, then back to the lobby.
    f.battle()->trail_done.emit(c.result);
    f.battle()->back_to_menu.emit();
    // Checked before any frame is run: the settling happens inside the two emits, not on a later
    // frame.
    c.check(f.backend->calls);
    const Json* e = f.event("trail_end");
    ASSERT_NE(e, nullptr);
    // The event carries these four fields only; "cleared", "online", "paid" and "practice" stay
    // out of it.
    EXPECT_EQ(*e, (Json{{"chapter", 3}, {"stage", 6}, {"outcome", "lost"}, {"payout", 40}}));
    f.frames(2);
    f.settle();
    ASSERT_NE(f.lobby(), nullptr);
    // The trail page is opened after the lobby is up, not together with it, so it gets a few more
    // frames.
    f.frames(2);
    EXPECT_EQ(ui()._panel, "trail");
    EXPECT_EQ(ui().nav.trail_ch, 3);
    EXPECT_FALSE(ui()._cheer.has_value());
  }
}

TEST_F(TrailGlue, ARunOnTheDeviceIsPaidAndItsFreedFighterCelebrated) {
  lobby();
  std::string captive;
  const std::vector<std::string> open = Profile::unlocked_ids();
  // Takes the first unit the profile has not unlocked, so the test depends on no particular name
  // and fails at the check below if nobody is left to free.
  for (const auto& u : Defs::UNITS)
    if (std::find(open.begin(), open.end(), std::string(u.id)) == open.end()) {
      captive = std::string(u.id);
      break;
    }
  ASSERT_FALSE(captive.empty());
  // Pieces enough from earlier runs: this run frees the fighter.
  Profile::trail()["pieces"][captive] = 999;
  // Read before the run so that only its own gain is measured. The rise is compared with the
  // amount in TrailNet::given, not with the payout of 25, so the profile and the answer must
  // agree.
  const int64_t coins = json_int(Profile::data, "coins");
  f.app->_play_trail(Json{{"chapter", 1}, {"run", ""}});
  f.settle();
  ASSERT_NE(f.battle(), nullptr);
  const Json result{{"chapter", 1}, {"stage", 4}, {"cleared", 3}, {"outcome", "lost"}, {"payout", 25}};
  f.battle()->trail_done.emit(result);
  // The payment is booked as soon as the result arrives, before the battle screen is left; the
  // lobby that follows only shows it.
  EXPECT_EQ(TrailNet::given["unlocked"], captive);
  EXPECT_EQ(TrailNet::given["result"], result);
  EXPECT_EQ(json_int(Profile::data, "coins"), coins + json_int(TrailNet::given, "coins"));
  f.battle()->back_to_menu.emit();
  f.frames(2);
  f.settle();
  f.frames(2);
  ASSERT_NE(f.lobby(), nullptr);
  ASSERT_TRUE(ui()._cheer.has_value());
  EXPECT_EQ(ui()._cheer->text, format(T::t("tr_given_unlocked"), T::unit_name(captive)));
  EXPECT_EQ(ui()._cheer->face, captive);
  EXPECT_EQ(ui()._panel, "trail");
  EXPECT_EQ(ui().nav.trail_ch, 1);
}

// The result arrives but back_to_menu is never emitted, so the lobby does not return by itself.
TEST_F(TrailGlue, WithoutTheLobbyWithin120FramesThePageIsSkipped) {
  lobby();
  f.app->_play_trail(Json{{"chapter", 1}, {"run", ""}, {"practice", true}});
  f.settle();
  ASSERT_NE(f.battle(), nullptr);
  f.battle()->trail_done.emit(Json{{"chapter", 1}, {"outcome", "lost"}, {"practice", true}});
  EXPECT_TRUE(json_bool(TrailNet::given, "practice"));  // settled all the same
  // Five frames past the limit of 120, so the wait has been given up. The lobby opened afterwards
  // must start with no panel, not with a late trail page.
  f.frames(125);
  EXPECT_TRUE(logged("did not come back"));
  f.app->_show_menu();
  f.settle();
  f.frames(2);
  ASSERT_NE(f.lobby(), nullptr);
  EXPECT_EQ(ui()._panel, "");
}

// With --trailtest alone the end is reported and nothing is settled: given stays empty after the
// reset and "practice" reads as false. Adding --flow lets the same result be settled as usual.
TEST_F(TrailGlue, TestModeRunsStopAtTheReportUnlessTheyFlow) {
  for (const bool flow : {false, true}) {
    SCOPED_TRACE(flow);
    lobby(flow ? std::vector<std::string>{"--trailtest", "--flow"} : std::vector<std::string>{"--trailtest"});
    TrailNet::reset();
    // Called directly, with no battle screen, since only the handling of the result matters here.
    f.app->_on_trail_done(Json{{"chapter", 1}, {"outcome", "won"}, {"practice", true}});
    EXPECT_TRUE(f.logged("trail_end"));
    EXPECT_EQ(json_bool(TrailNet::given, "practice"), flow);
  }
}

// The whole way from the trail page's request to a practice run when the
// match server can't be reached.
TEST_F(TrailGlue, AnUnreachableServerTurnsTheRunIntoPractice) {
  Online::url = URL;
  f.know_backend();
  f.session = "tok";
  f.net.start = NetSocket::Status::closed;  // a dead server
  lobby();
  f.app->_open_trail(cfg());
  // The client exists at once even though its socket is already closed; the failure is noticed
  // only when frames run, which is why the search shows first and is gone two frames later.
  ASSERT_NE(f.app->_mm, nullptr);
  EXPECT_EQ(ui().searching, f.app->_mm.get());
  f.frames(2);
  EXPECT_EQ(f.app->_mm, nullptr);
  EXPECT_TRUE(f.app->_mm_trail.empty());
  EXPECT_EQ(ui().searching, nullptr);
  EXPECT_EQ(toast(), T::t("tr_net_practice"));
  // Waits out the 1.2 s between the toast and the practice run.
  f.frames(80);
  f.settle();
  ASSERT_NE(f.battle(), nullptr);
  EXPECT_TRUE(f.battle()->practice);
  EXPECT_FALSE(f.battle()->trail.contains("run"));
  EXPECT_EQ(f.battle()->net, nullptr);
}

// A run killed mid-way comes back at the next start: the record, the return
// connection, the server's start record and the trail screen on it.
TEST_F(TrailGlue, AKilledOnlineRunComesBackOnTheNextStart) {
  Online::url = URL;
  // Two minutes old, which must still be recent enough to return to. It has to be on disk before
  // lobby(), because the start is what reads it.
  const Json rec{{"url", URL}, {"match", 12}, {"ticket", "0123456789abcdef"}, {"at", f.now - 120}, {"trail", true}};
  ASSERT_TRUE(files::atomic_write(files::user_path(App::RESUME_FILE), json_dump(rec)));
  lobby();
  ASSERT_NE(f.app->_mm, nullptr);
  EXPECT_TRUE(f.app->_mm_back);
  // The socket has to be open before the server's message can be pushed through it.
  f.net.open_last();
  f.net.push(NetProto::json_msg(NetProto::S_START, Json{{"battle", "trail"},
                                                        {"match", 12},
                                                        {"ticket", "0123456789abcdef"},
                                                        {"trail", NetProto::wire(Json{{"chapter", 2}})}}));
  f.frames(2);
  f.settle();
  ASSERT_NE(f.battle(), nullptr);
  // The saved record has no chapter, only the mark that this is a trail run, so the 2 can come
  // only from the server's start record.
  EXPECT_EQ(json_int(f.battle()->trail, "chapter"), 2);
  ASSERT_NE(f.battle()->net, nullptr);
  EXPECT_EQ(f.battle()->net->match_id, 12);
  const Json* e = f.event("trail_start");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(*e, (Json{{"chapter", 2}, {"daily", ""}, {"online", true}, {"back", true}}));
  // Written again as the run is entered, "at" now.
  EXPECT_EQ(json_read_file(files::user_path(App::RESUME_FILE))["at"], f.now);
}

}  // namespace
}  // namespace qv
