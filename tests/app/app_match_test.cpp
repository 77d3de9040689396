// Battle choice, the search for an online battle and the rules that follow its
// connection, and the party's launches, over the app fixture's fakes and the
// scriptable match-server socket.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/net_brawl.hpp"
#include "net/net_client.hpp"
#include "net/online.hpp"
#include "view/arena/arena_view.hpp"
#include "net/party.hpp"
#include "net/proto.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"
#include "sim/sim.hpp"
#include "text/text.hpp"
#include "ui/transition.hpp"

namespace qv {
namespace {

constexpr const char* URL = "ws://match.test/";
constexpr const char* TICKET = "0123456789abcdef";

// Builds the answer that seats the player. Fields a case leaves out are filled in with match 5,
// the shared ticket and the squad battle; a field already there stays, so the arena test can ask
// for match 9 and battle "gems". The record comes in by value, so the case table is not changed.
std::vector<uint8_t> start_msg(Json rec) {
  if (!rec.contains("match")) rec["match"] = 5;
  if (!rec.contains("ticket")) rec["ticket"] = TICKET;
  if (!rec.contains("battle")) rec["battle"] = "squad";
  return NetProto::json_msg(NetProto::S_START, rec);
}

// One message kind carries refusals of different sorts, not just a full match. The reason text,
// such as "elsewhere" or "version", decides what the app does next.
std::vector<uint8_t> refusal(const std::string& why) {
  return NetProto::json_msg(NetProto::S_FULL, Json{{"reason", why}});
}

// A returning player (tutorial, film and guided match behind them) in the
// lobby, with or without a match server known.
struct Rig {
  AppFixture f;
  std::vector<std::string> logs;

  explicit Rig(bool server = true, Json save = Json::object()) {
    Online::url = server ? URL : "";
    Json keys{{"tutorial_done", true}, {"intro_seen", true}, {"tips", {{"guided_match", true}}}};
    // Top-level keys are replaced whole, not merged: a case that passes an empty "tips" object
    // loses guided_match with it, and so gets the guided match as its next battle.
    for (auto it = save.begin(); it != save.end(); ++it) keys[it.key()] = it.value();
    f.save(keys);
    log::set_sink([this](std::string_view l) { logs.emplace_back(l); });
  }
  ~Rig() {
    // Members are destroyed in reverse order, logs before f, and the sink captures this. Dropping
    // the sink first keeps a line written while the fixture is torn down from reaching a vector
    // that is gone.
    log::set_sink({});
    // These are globals that would carry over into the next Rig. Clearing them in the destructor
    // also covers a test that an ASSERT ends early.
    Online::url.clear();
    Social::custom = Json::object();
    Social::joining = Json::object();
    Party::forget();
    Party::playing = false;
  }
  void start(std::vector<std::string> args = {}) {
    f.start(std::move(args));
    f.settle();
  }
  App& app() { return *f.app; }
  MenuUi* ui() { return f.lobby() ? &f.lobby()->ui : nullptr; }
  // Empty both when there is no lobby and when the lobby shows no toast, so an empty result alone
  // doesn't prove that a lobby is up.
  std::string toast() {
    MenuUi* u = ui();
    return u && u->_toast ? u->_toast->text : std::string();
  }
  // Time passes only by stepping frames, rounded to the nearest one. With a DT of 1/60, 1.1 s
  // would be 66 frames; plain truncation could lose a frame when the division lands just under a
  // whole number.
  void seconds(double s) { f.frames(int(s / AppFixture::DT + 0.5)); }
  // The search's socket connects and the join goes out.
  void connect() {
    f.net.open_last();
    f.frames(1);
  }
  bool logged(std::string_view part) const {
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // PLAY in the lobby, the socket connected, the server's answer, a frame.
  void search_answered(const std::vector<uint8_t>& answer) {
    ASSERT_NE(f.lobby(), nullptr);
    f.lobby()->start.emit();
    ASSERT_NE(app()._mm, nullptr);
    connect();
    f.net.push(answer);
    f.frames(1);
  }
};

// ---- battle choice ----------------------------------------------------------------

// What a local battle of each kind gets, from the global generator at a fixed
// seed; `expect` replays the draws in the order the kind takes them.
TEST(AppBattleKinds, LocalBattlesFromAFixedSeed) {
  // The defaults describe a plain recorded battle on the oasis with an intro, so each expect
  // function writes only what its kind changes.
  struct Want {
    bool tutorial = false, guided = false, friendly = false, record = true, practice = false, intro = true,
         autoplay = false;
    std::string map = "oasis", mod;
    int squads = 0;
    double speed = 1.0;
    std::vector<std::string> friends;
  };
  // The ordinary battle's draws: a layout and "+big", the twist's chance, the twist.
  auto ordinary = [](Rng& r, Want& w) {
    // The order of the calls is part of what is tested. The twist itself is drawn only when its
    // chance comes up: a randf of 0.3 leads to three calls in all, a randf of 0.7 to two and an
    // empty twist.
    w.map = std::string(MapData::LAYOUTS[size_t(r.randi_range(0, 2))]) + "+big";
    w.mod = r.randf() < 0.5 ? std::string(Defs::MODS[size_t(r.randi_range(0, 2))]) : "";
  };
  // The guided match overrides them: the oasis, six squads, no twist.
  auto guided = [&](Rng& r, Want& w) {
    // The ordinary draws are taken and their results then overwritten. Without them the fields
    // would still be right, but the generator's state would no longer match the app's.
    ordinary(r, w);
    w.guided = true;
    w.map = "oasis";
    w.mod = "";
    w.squads = 6;
  };
  struct Case {
    const char* name;
    bool server = false, backend = false;
    Json save = Json::object();
    std::vector<std::string> args;
    Json custom = Json::object();
    bool force_tutorial = false;
    std::function<void(Rng&, Want&)> expect;
  };
  const Case cases[] = {
      {"ordinary: a layout made big and the twist at even odds", false, false, {}, {}, {}, false,
       [&](Rng& r, Want& w) { ordinary(r, w); }},
      {"a backend owns progress: a practice battle that doesn't count", false, true, {}, {}, {}, false,
       [&](Rng& r, Want& w) {
         ordinary(r, w);
         w.record = false;
         w.practice = true;
       }},
      {"custom game, random map and twist: the twist's chance drawn before the twist", true, false, {}, {},
       Json{{"map", "random"}, {"mod", "random"}, {"squads", 8}, {"big", true}, {"friends", {"Lulwa", "Rakan"}}},
       false,
       [&](Rng& r, Want& w) {
         // A random custom game draws twice over: the ordinary map and twist first, then its own,
         // which replace them. That makes four to six calls, depending on whether each twist's
         // chance comes up.
         ordinary(r, w);
         w.map = std::string(MapData::LAYOUTS[size_t(r.randi_range(0, 2))]) + "+big";
         w.mod = r.randf() < 0.75 ? std::string(Defs::MODS[size_t(r.randi_range(0, 2))]) : "";
         w.squads = 8;
         w.friendly = true;
         w.record = false;
         w.friends = {"Lulwa", "Rakan"};
       }},
      {"custom game on an extra map: never made big, no twist", false, false, {}, {},
       Json{{"map", "wadi"}, {"mod", "none"}, {"big", true}}, false,
       [&](Rng& r, Want& w) {
         // A named map and a named or absent twist draw nothing of their own, so only the two or
         // three ordinary calls show in the generator's state.
         ordinary(r, w);
         w.map = "wadi";
         w.mod = "";
         w.friendly = true;
         w.record = false;
       }},
      {"custom game with a named twist, small", false, true, {}, {},
       Json{{"map", "souq"}, {"mod", "bargain"}, {"big", false}, {"squads", 4}}, false,
       [&](Rng& r, Want& w) {
         ordinary(r, w);
         w.map = "souq";
         w.mod = "bargain";
         w.squads = 4;
         w.friendly = true;
         w.record = false;
       }},
      {"guided match: the oasis, six squads, no twist, on the device with a server known", true, false,
       Json{{"tips", Json::object()}}, {}, {}, false,
       [&](Rng& r, Want& w) { guided(r, w); }},
      {"guided match with a backend follows the practice rule", true, true, Json{{"tips", Json::object()}}, {}, {},
       false,
       [&](Rng& r, Want& w) {
         guided(r, w);
         w.record = false;
         w.practice = true;
       }},
      {"tutorial not done: the tutorial, nothing drawn", true, false, Json{{"tutorial_done", false}}, {}, {}, false,
       [](Rng&, Want& w) {
         // With no call on the generator, replay stays at its seeded state, and the comparison
         // below proves that the tutorial left the global one untouched.
         w.tutorial = true;
         w.intro = false;
       }},
      {"the lobby's tutorial button", true, false, {}, {}, {}, true,
       [](Rng&, Want& w) {
         w.tutorial = true;
         w.intro = false;
       }},
      {"autoplay is never the tutorial and never counts", false, false, Json{{"tutorial_done", false}},
       {"--autoplay"}, {}, false,
       [](Rng&, Want& w) {
         w.autoplay = true;
         w.record = false;
         w.intro = false;
       }},
      {"--match skips the tutorial", false, false, Json{{"tutorial_done", false}}, {"--match"}, {}, false,
       [&](Rng& r, Want& w) { ordinary(r, w); }},
      {"developer map and twist over the draws", false, false, {}, {"--map=deera", "--mod=", "--speed=2.5"}, {},
       false,
       [&](Rng& r, Want& w) {
         // The draws come first and the developer's values replace them afterwards. An empty
         // "--mod=" counts as given and means no twist, even when the draw had picked one.
         ordinary(r, w);
         w.map = "deera";
         w.mod = "";
         w.speed = 2.5;
       }},
      // The name shown and reported is the map played, never the unknown one.
      {"an unknown developer map leaves the drawn one", false, false, {}, {"--map=nosuchmap"}, {}, false,
       [&](Rng& r, Want& w) { ordinary(r, w); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
      SCOPED_TRACE(seed);
      Rig r(c.server, c.save);
      if (c.backend) r.f.know_backend();
      r.start(c.args);
      Social::custom = c.custom;
      // Seeded after the start, since a developer run has begun a battle by then and may have used
      // up draws. The battle asked for next begins at exactly this seed, as replay does.
      Rng::unseeded().seed(seed);
      if (c.force_tutorial) {
        ASSERT_NE(r.f.lobby(), nullptr);
        r.f.lobby()->tutorial.emit();
      } else if (r.f.lobby()) {
        r.f.lobby()->start.emit();
      } else {
        // A developer run starts its battle at once; this is the next one.
        r.app()._transition([&] { r.app()._begin_match(); });
      }
      r.f.settle();
      FakeBattle* b = r.f.battle();
      ASSERT_NE(b, nullptr);
      Want w;
      Rng replay(seed);
      c.expect(replay, w);
      // Comparing the states catches a draw too many or too few even when the map and the twist
      // happen to agree.
      EXPECT_EQ(Rng::unseeded().state(), replay.state()) << "the draws taken";
      EXPECT_EQ(b->is_tutorial, w.tutorial);
      EXPECT_EQ(b->guided, w.guided);
      EXPECT_EQ(b->friendly, w.friendly);
      EXPECT_EQ(b->record, w.record);
      EXPECT_EQ(b->practice, w.practice);
      EXPECT_EQ(b->intro, w.intro);
      EXPECT_EQ(b->autoplay, w.autoplay);
      EXPECT_EQ(b->map_name, w.map);
      EXPECT_EQ(b->mod, w.mod);
      EXPECT_EQ(b->squads, w.squads);
      EXPECT_EQ(b->friends, w.friends);
      EXPECT_EQ(b->net, nullptr);
      EXPECT_EQ(r.f.count("connect"), 0) << "played on the device";
      EXPECT_FALSE(r.app()._force_tutorial);
      EXPECT_TRUE(Social::custom.empty()) << "a custom game is played once";
      EXPECT_TRUE(r.f.in_match);
      const Json* ev = r.f.event("match_start");
      // Leaving here keeps the missing event from being read through a null pointer; the speed
      // check at the end of the loop is passed over as well.
      if (w.autoplay) continue;  // a battle that plays itself is not logged
      ASSERT_NE(ev, nullptr);
      EXPECT_EQ((*ev)["tutorial"], w.tutorial);
      EXPECT_EQ((*ev)["map"], w.map);
      EXPECT_EQ((*ev)["mod"], w.mod);
      EXPECT_DOUBLE_EQ(b->speed, w.speed);
    }
  }
}

TEST(AppBattleKinds, TheOrdinaryDrawsReachEveryLayoutAndBothSidesOfTheTwist) {
  // Over a run of seeds the battles are not all alike: the draws are used.
  std::set<std::string> maps;
  int twisted = 0, plain = 0;
  // The seeds are fixed, so the outcome is the same on each run. For even, independent draws, the
  // chance that 24 battles miss a given layout is (2/3)^24, about 0.00006, so a missing one points
  // to draws that are not used.
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    Rig r(false);
    r.start();
    Rng::unseeded().seed(seed);
    r.app()._transition([&] { r.app()._begin_match(); });
    r.f.settle();
    ASSERT_NE(r.f.battle(), nullptr);
    maps.insert(r.f.battle()->map_name);
    (r.f.battle()->mod.empty() ? plain : twisted)++;
  }
  EXPECT_EQ(maps, (std::set<std::string>{"oasis+big", "ruins+big", "souq+big"}));
  EXPECT_GT(twisted, 0);
  EXPECT_GT(plain, 0);
}

TEST(AppBattleKinds, OnlineOnlyWithAServerAndAReturningPlayer) {
  struct Case {
    const char* name;
    bool server;
    std::vector<std::string> args;
    std::function<void()> before;
    bool online;
  };
  // The first row is the case that plays online; each later row changes one thing about it, so a
  // failure names the condition that broke.
  const Case cases[] = {
      {"a returning player with a match server", true, {}, {}, true},
      {"no match-server address", false, {}, {}, false},
      {"the save switched off", true, {}, [] { Profile::enabled = false; }, false},
      {"tutorial not done", true, {}, [] { Profile::data["tutorial_done"] = false; }, false},
      {"a custom game waiting", true, {}, [] { Social::custom = Json{{"map", "oasis"}}; }, false},
      {"the guided match comes next", true, {}, [] { Profile::data["tips"] = Json::object(); }, false},
      {"--guided", true, {"--guided"}, {}, false},
      {"--noguide keeps online play", true, {"--noguide"}, {}, true},
      {"--match", true, {"--match"}, {}, false},
      {"--autoplay", true, {"--autoplay"}, {}, false},
      {"--shots", true, {"--shots"}, {}, false},
      {"--tutorial", true, {"--tutorial"}, {}, false},
      {"--uitest", true, {"--uitest"}, {}, false},
      {"--tutorialtest", true, {"--tutorialtest"}, {}, false},
      {"--hudshot", true, {"--hudshot"}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(c.server);
    r.start(c.args);
    // Changes the live state after the start, so the row checks what the rule reads when it is
    // called and not what held at start-up.
    if (c.before) c.before();
    EXPECT_EQ(r.app()._online_match(), c.online);
    // Put back before the loop can move on: the flag is global, and Rig's destructor doesn't reset
    // it.
    Profile::enabled = true;
    if (!c.online || !r.f.lobby()) continue;
    // PLAY searches: one connection to the server, shown by the lobby.
    r.f.lobby()->start.emit();
    r.f.frames(1);
    EXPECT_EQ(r.f.count("connect"), 1);
    ASSERT_NE(r.app()._mm, nullptr);
    EXPECT_EQ(r.app()._mm->url, URL);
    // Nothing has opened the fake socket yet, so the search stays in its first state; the lobby
    // must show it already, with no battle on the screen.
    EXPECT_EQ(r.app()._mm->state, "connecting");
    EXPECT_EQ(r.ui()->searching, r.app()._mm.get());
    EXPECT_EQ(r.f.battle(), nullptr);
  }
}

// ---- the search's state rules -----------------------------------------------------------

// Every way a search can fail, and what the lobby then shows.
TEST(AppSearchRules, FailuresAndWhatFollows) {
  struct Case {
    const char* name;
    bool backend = false;
    bool back = false;  // a return to an interrupted match
    std::function<void(Rig&)> fail;
    const char* toast = "";  // text key, "" none
    const char* panel = "";
    bool fallback = false;
    bool update_needed = false;
  };
  // Makes a failure where the server is reached and says no. The reason is captured by value
  // because the returned lambda runs long after this call has ended.
  auto answered = [](std::string why) {
    return [why](Rig& r) {
      r.connect();
      r.f.net.push(refusal(why));
      r.f.frames(1);
    };
  };
  // The socket dies without having opened. The "lost while queued" case differs in connecting
  // first, so the app has to handle the loss in both states.
  auto unreachable = [](Rig& r) {
    r.f.net.kill_last();
    r.f.frames(1);
  };
  // A local battle follows when the server can't be reached, is lost in the queue or answers
  // "full". The refusals "elsewhere" and "version" and both kinds of failed return leave the
  // player in the lobby, with a toast, a panel or nothing at all.
  const Case cases[] = {
      {"no server, offline world", false, false, unreachable, "net_offline", "", true},
      {"no server, a backend owns progress", true, false, unreachable, "net_practice", "", true},
      {"lost while queued", false, false,
       [](Rig& r) {
         r.connect();
         r.f.net.kill_last();
         r.f.frames(1);
       },
       "net_offline", "", true},
      {"match full", false, false, answered("full"), "net_offline", "", true},
      {"playing on another device", false, false, answered("elsewhere"), "net_elsewhere", "", false},
      {"a server of another version", true, false, answered("version"), "", "update", false, true},
      {"a return to a match that ended", false, true, answered("match_over"), "net_back_over", "", false},
      {"a return the server can't take ends silently", false, true, unreachable, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    if (c.backend) r.f.know_backend();
    r.start();
    ASSERT_NE(r.f.lobby(), nullptr);
    if (c.back) {
      // PLAY opens a new search, not a return, so the test sets up the return by hand: a
      // connection opened for match 5 with its ticket, and the flag that tells the app to treat a
      // failure as a failed return.
      App& a = r.app();
      a._mm = a.seams.connect(URL, Json::object());
      a._mm->open_back(5, TICKET);
      a._mm_back = true;
    } else {
      r.f.lobby()->start.emit();
      ASSERT_EQ(r.ui()->searching, r.app()._mm.get());
    }
    ASSERT_NE(r.app()._mm, nullptr);
    c.fail(r);
    EXPECT_EQ(r.app()._mm, nullptr) << "the connection is dropped";
    EXPECT_FALSE(r.app()._mm_back);
    ASSERT_NE(r.f.lobby(), nullptr);
    EXPECT_EQ(r.ui()->searching, nullptr);
    // The first character of an empty key is zero, so no text is looked up for it and the lobby
    // must show no toast.
    EXPECT_EQ(r.toast(), *c.toast ? std::string(T::t(c.toast)) : std::string());
    EXPECT_EQ(r.ui()->_panel, c.panel);
    EXPECT_EQ(r.f.logged("update_needed"), c.update_needed);
    // The two steps stand on either side of the 1.2 s mark: at about 1.1 s no battle may be there,
    // at about 1.3 s the fallback is due, and settling lets its wipe finish.
    r.seconds(1.1);
    EXPECT_EQ(r.f.battle(), nullptr) << "nothing before 1.2 s";
    r.seconds(0.2);
    r.f.settle();
    if (!c.fallback) {
      EXPECT_EQ(r.f.battle(), nullptr);
      EXPECT_NE(r.f.lobby(), nullptr);
      continue;
    }
    FakeBattle* b = r.f.battle();
    ASSERT_NE(b, nullptr) << "a local battle takes the online one's place";
    EXPECT_EQ(b->net, nullptr);
    EXPECT_FALSE(b->is_tutorial);
    // The two flags are opposites here: once a backend is known, the battle that stands in is
    // practice and isn't recorded; without one it counts as usual.
    EXPECT_EQ(b->practice, c.backend);
    EXPECT_EQ(b->record, !c.backend);
  }
}

TEST(AppSearchRules, ATrailEntryRefusedGoesToTheTrailGlueAndNeverToABattle) {
  Rig r;
  r.start();
  App& a = r.app();
  // The entry is set up by hand: a connection for the battle "trail", and the run's record in
  // _mm_trail. The helper below then only supplies the opened socket and the refusal.
  a._mm = a.seams.connect(URL, Json{{"battle", "trail"}});
  a._mm->open();
  a._mm_trail = Json{{"run", "r-1"}, {"chapter", 2}};
  r.search_answered(refusal("trail_old"));
  EXPECT_EQ(a._mm, nullptr);
  // Well past the 1.2 s after which a failed squad search falls back, so a battle wrongly
  // scheduled would be on the screen by now.
  r.seconds(2.0);
  r.f.settle();
  EXPECT_EQ(r.f.battle(), nullptr) << "a squad battle never stands in for a trail run";
  EXPECT_FALSE(r.f.logged("update_needed"));
}

// The seated battle on the connection's replica, for each kind of start record.
TEST(AppSearchRules, SeatedBattleTakesItsFieldsFromTheStartRecord) {
  struct Case {
    const char* name;
    bool backend;
    bool back;
    Json start;
    bool record, practice, friendly, intro;
    const char* map;
    const char* mod;
    int people;
  };
  // The empty record shows the defaults: the oasis, no twist, nobody counted, recorded, with an
  // intro. People is the length of "humans", so {1, 2, 3} gives 3. A friendly game isn't recorded,
  // nor is an unranked one with a backend known. For a return, a delay of 0 means the intro is
  // over, while 2.5 still shows it.
  const Case cases[] = {
      {"offline world", false, false, Json{{"map", "ruins+big"}, {"mod", "gem_rush"}, {"humans", {1, 2, 3}}}, true,
       false, false, true, "ruins+big", "gem_rush", 3},
      {"defaults", false, false, Json::object(), true, false, false, true, "oasis", "", 0},
      {"friendly custom game", false, false, Json{{"friendly", true}}, false, false, true, true, "oasis", "", 0},
      {"backend, not ranked: practice", true, false, Json{{"ranked", false}}, false, true, false, true, "oasis", "",
       0},
      {"backend, ranked", true, false, Json{{"ranked", true}}, true, false, false, true, "oasis", "", 0},
      {"a return past the intro", false, true, Json{{"delay", 0}}, true, false, false, false, "oasis", "", 0},
      {"a return before the intro ends", false, true, Json{{"delay", 2.5}}, true, false, false, true, "oasis", "",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    if (c.backend) r.f.know_backend();
    r.start();
    App& a = r.app();
    if (c.back) {
      a._mm = a.seams.connect(URL, Json::object());
      a._mm->open_back(5, TICKET);
      a._mm_back = true;
      r.connect();
      r.f.net.push(start_msg(c.start));
      r.f.frames(1);
    } else {
      r.search_answered(start_msg(c.start));
    }
    // Kept as a plain pointer because _mm is empty once the battle is up. The checks after
    // settling compare against it to prove that the connection was handed on and not opened anew.
    NetClient* conn = a._mm.get();
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->state, "playing");
    // Set from the moment the wipe to the battle is asked for until the battle has the screen;
    // settling below brings it back to false.
    EXPECT_TRUE(a._mm_going);
    r.f.settle();
    FakeBattle* b = r.f.battle();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->net, conn) << "the battle plays on the search's connection";
    EXPECT_EQ(a._screen_net.get(), conn) << "the root keeps it alive";
    EXPECT_EQ(a._mm, nullptr);
    EXPECT_FALSE(a._mm_going);
    EXPECT_FALSE(a._mm_back);
    EXPECT_EQ(b->record, c.record);
    EXPECT_EQ(b->practice, c.practice);
    EXPECT_EQ(b->friendly, c.friendly);
    EXPECT_EQ(b->intro, c.intro);
    EXPECT_EQ(b->map_name, c.map);
    EXPECT_EQ(b->mod, c.mod);
    EXPECT_TRUE(r.f.in_match);
    const Json* ev = r.f.event("match_start");
    ASSERT_NE(ev, nullptr);
    // Compared as a whole object, so a field added to the event fails the test just as a missing
    // or wrong one does.
    EXPECT_EQ(*ev, (Json{{"online", true}, {"back", c.back}, {"map", c.map}, {"mod", c.mod}, {"people", c.people}}));
  }
}

TEST(AppSearchRules, ASeatedBattleWaitsForARunningWipe) {
  Rig r;
  r.start();
  App& a = r.app();
  r.f.lobby()->start.emit();
  r.connect();
  ASSERT_TRUE(a._transition([] {}));  // some other wipe under way
  r.f.net.push(start_msg(Json::object()));
  r.f.frames(1);
  EXPECT_EQ(a._mm->state, "playing");
  EXPECT_FALSE(a._mm_going) << "not asked while a wipe runs: it would be dropped";
  r.f.settle();
  // The other wipe is over by now. One more frame lets the app find the seat still waiting and ask
  // for its own wipe, which the next settle carries through to the battle.
  r.f.frames(1);
  EXPECT_TRUE(a._mm_going);
  r.f.settle();
  ASSERT_NE(r.f.battle(), nullptr);
  EXPECT_NE(r.f.battle()->net, nullptr);
}

TEST(AppSearchRules, ACancelledSeatLeavesTheLobbyAsItWas) {
  Rig r;
  r.start();
  App& a = r.app();
  r.search_answered(start_msg(Json::object()));
  ASSERT_TRUE(a._mm_going);
  r.f.lobby()->cancel_search.emit();  // pressed while the iris closes
  // The wipe already asked for still runs to its end. Settling here proves that it puts up no
  // battle once the search has been cancelled.
  r.f.settle();
  EXPECT_NE(r.f.lobby(), nullptr);
  EXPECT_EQ(r.f.battle(), nullptr);
  EXPECT_EQ(a._mm, nullptr);
  EXPECT_EQ(r.ui()->searching, nullptr);
}

TEST(AppSearchRules, AnArenaBattleThatComesBackOpensTheArenaScreen) {
  // A replica that does nothing. The test only needs one to exist behind the connection, so the
  // start record can do without any arena data.
  struct NoArena : ArenaReplica {
    void apply(std::span<const uint8_t>) override {}
    void apply_stats(const Json&) override {}
    void apply_over(const Json&) override {}
    void rejoined() override {}
    void update(double) override {}
    bool over() const override { return false; }
    double rtt() const override { return 0; }
    bool rtt_measured() const override { return false; }
    void set_rtt(double) override {}
  };
  NetClient::set_arena_maker([](const Json&, NetClient::SendFn) { return std::make_unique<NoArena>(); });
  {
    // The inner block ends the rig, with its app and connection, before the maker is set again
    // below.
    Rig r;
    r.start();
    App& a = r.app();
    a._mm = a.seams.connect(URL, Json::object());
    a._mm->open_back(9, TICKET);
    a._mm_back = true;
    r.connect();
    r.f.net.push(start_msg(Json{{"match", 9}, {"battle", "gems"}}));
    r.f.frames(1);
    r.f.settle();
    EXPECT_EQ(a._mm, nullptr);
    EXPECT_EQ(r.f.battle(), nullptr) << "not a squad battle";
    auto* arena = dynamic_cast<ArenaView*>(a._screen.get());
    ASSERT_NE(arena, nullptr);
    EXPECT_NE(arena->net, nullptr);
    EXPECT_EQ(a._screen_net.get(), arena->net);
    EXPECT_TRUE(r.f.in_match);
  }
  // The maker is a global setting that outlives the test. Without this, later tests in the same
  // process would get the empty replica in place of one built from the start record.
  NetClient::set_arena_maker([](const Json& start, NetClient::SendFn send) -> std::unique_ptr<ArenaReplica> {
    return std::make_unique<NetBrawlReplica>(NetBrawl::from_start(start, std::move(send)));
  });
}

// Two searches asked for within the lobby's 0.9 s wait open one connection.
TEST(AppSearch, PlayingAgainPutsTheLobbyUpThenSearchesOnce) {
  Rig r;
  r.start();
  App& a = r.app();
  r.search_answered(start_msg(Json::object()));
  r.f.settle();
  FakeBattle* b = r.f.battle();
  ASSERT_NE(b, nullptr);
  // The battle just played has already connected once, so the checks below count from here and not
  // from zero.
  const int connects = r.f.count("connect");
  b->play_again.emit();
  r.seconds(0.5);
  ASSERT_NE(r.f.lobby(), nullptr) << "the lobby comes first";
  EXPECT_EQ(r.f.count("connect"), connects) << "the search waits 0.9 s";
  a._matchmake();  // a second request inside the wait
  r.f.lobby()->start.emit();
  EXPECT_EQ(r.f.count("connect"), connects) << "the same search, still waiting";
  r.seconds(0.5);
  EXPECT_EQ(r.f.count("connect"), connects + 1);
  ASSERT_NE(a._mm, nullptr);
  EXPECT_EQ(r.ui()->searching, a._mm.get());
  // The search opened between 0.5 s and 1.0 s, once the 0.9 s wait ran out. This extra second
  // gives a second timer, had either repeated request started one, the time to open another
  // connection.
  r.seconds(1.0);
  EXPECT_EQ(r.f.count("connect"), connects + 1);
}

TEST(AppSearch, ALobbyRebuiltDuringTheSearchStillShowsIt) {
  Rig r;
  r.start();
  ASSERT_NE(r.f.lobby(), nullptr);
  r.f.lobby()->start.emit();
  r.f.frames(1);
  ASSERT_NE(r.app()._mm, nullptr);
  r.app()._show_menu();
  r.f.settle();
  // The lobby's interface is asked for again, as the one from before the rebuild may be gone. The
  // new one has to pick up the search that _mm still holds.
  ASSERT_NE(r.ui(), nullptr);
  EXPECT_EQ(r.ui()->searching, r.app()._mm.get());
}

TEST(AppSearch, CancelDuringTheLobbysWaitOpensNothing) {
  Rig r;
  r.start();
  App& a = r.app();
  // With a battle on the screen the search can't open at once: the lobby has to come up first, and
  // that brings the wait the cancel falls into.
  a._swap(std::make_shared<FakeBattle>());
  a._matchmake();
  r.seconds(0.3);
  a._cancel_matchmake();
  // Together with the 0.3 s before the cancel this makes 1.8 s, twice the 0.9 s wait, so a timer
  // left running would have connected.
  r.seconds(1.5);
  EXPECT_EQ(r.f.count("connect"), 0);
  EXPECT_EQ(a._mm, nullptr);
}

// The 1.2 s fallback after a failed search waits for a wipe running at that
// moment instead of being dropped with it, and gives way to a search the
// player started meanwhile.
TEST(AppSearch, TheFallbackWaitsForAWipeAndGivesWayToANewSearch) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> meanwhile;
    bool battle;
  };
  const Case cases[] = {
      {"a wipe runs through the 1.2 s mark",
       [](Rig& r) {
         // The wipe starts at 1.0 s and is still running at 1.3 s, so the fallback comes due at
         // 1.2 s in the middle of it. The check on busy makes sure the case really covers that.
         r.seconds(1.0);
         ASSERT_TRUE(r.app()._transition([] {}));
         r.seconds(0.3);
         ASSERT_TRUE(Transition::busy);
         EXPECT_EQ(r.f.battle(), nullptr);
       },
       true},
      {"PLAY again before it",
       [](Rig& r) {
         // PLAY comes at 0.5 s and the clock then runs to 1.5 s. The fallback is due at 1.2 s,
         // while the new search is open, and must not put a battle in its place.
         r.seconds(0.5);
         r.f.lobby()->start.emit();
         ASSERT_NE(r.app()._mm, nullptr);
         r.seconds(1.0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.start();
    r.f.lobby()->start.emit();
    r.f.net.kill_last();
    r.f.frames(1);
    ASSERT_EQ(r.app()._mm, nullptr);
    c.meanwhile(r);
    // The first settle ends the wipe that was in the way, the frame lets the fallback that was
    // held back ask for its own, and the second settle finishes that one.
    r.f.settle();
    r.f.frames(1);
    r.f.settle();
    EXPECT_EQ(r.f.count("battle"), c.battle ? 1 : 0);
    EXPECT_EQ(r.app()._mm != nullptr, !c.battle);
  }
}

// ---- the party ------------------------------------------------------------------------

// Party records as the backend sends them; the player is "user-1".
Json party_rec(int n, bool lead = false) {
  return Json{{"id", "p1"},
              {"lead", lead},
              {"members", Json::array({Json{{"id", "user-1"}}, Json{{"id", "u2"}}})},
              {"go", Json{{"n", n}, {"battle", "squad"}, {"age", 1}, {"members", {"user-1", "u2"}}}}};
}

struct PartyRig : Rig {
  std::unique_ptr<Sim> sim;
  explicit PartyRig(bool server = true) : Rig(server) {
    f.know_backend();
    start();
    Party::take(party_rec(1));  // joined: its old launch is seen
  }
  void launch(int n) { Party::take(party_rec(n)); }
  // A squad battle running on the screen.
  FakeBattle* fight() {
    auto b = std::make_shared<FakeBattle>();
    sim = std::make_unique<Sim>(1, 0, Sim::Options{});
    // The battle only borrows the Sim; the rig owns it, so a test can end the battle by setting
    // over on it.
    b->sim = sim.get();
    app()._swap(b);
    return b.get();
  }
};

TEST(AppParty, ALaunchStartsTheSameSearchOnce) {
  PartyRig r;
  r.launch(2);
  r.f.frames(1);
  EXPECT_EQ(r.f.count("connect"), 1);
  ASSERT_NE(r.app()._mm, nullptr);
  EXPECT_EQ(r.ui()->searching, r.app()._mm.get());
  r.seconds(1.0);
  EXPECT_EQ(r.f.count("connect"), 1) << "followed once";
}

TEST(AppParty, LaunchesThatCantBeFollowedNowAreDroppedNotQueued) {
  struct Case {
    const char* name;
    bool server;
    bool fighting;
  };
  for (const Case c : {Case{"during a running battle", true, true}, Case{"with online play off", false, false}}) {
    SCOPED_TRACE(c.name);
    PartyRig r(c.server);
    FakeBattle* b = c.fighting ? r.fight() : nullptr;
    // Party::playing follows the screen from frame to frame, so one frame has to pass before the
    // launch arrives for the app to have noted the battle.
    r.f.frames(1);
    EXPECT_EQ(Party::playing, c.fighting) << "the party polls slower during a battle";
    r.launch(2);
    r.f.frames(1);
    EXPECT_EQ(r.f.count("connect"), 0);
    EXPECT_TRUE(r.logged("dropped"));
    // With the battle over nothing stands in the way of a search any more, so a launch that had
    // been queued would connect within the next frames.
    if (b) r.sim->over = true;  // the battle ends: the launch stays gone
    r.f.frames(3);
    EXPECT_FALSE(Party::playing);
    EXPECT_EQ(r.f.count("connect"), 0);
    EXPECT_EQ(r.app()._mm, nullptr);
  }
}

TEST(AppParty, AMemberPlayingAgainWaitsForTheLeader) {
  PartyRig r;
  r.search_answered(start_msg(Json::object()));
  r.f.settle();
  FakeBattle* b = r.f.battle();
  ASSERT_NE(b, nullptr);
  b->play_again.emit();
  r.f.settle();
  ASSERT_NE(r.f.lobby(), nullptr);
  EXPECT_EQ(r.toast(), "");
  // Just past the lobby's 0.9 s wait. At the point where a player without a party would start
  // searching, a member who doesn't lead gets the message instead.
  r.seconds(0.95);
  EXPECT_EQ(r.toast(), std::string(T::t("pt_wait_leader")));
  EXPECT_EQ(r.f.count("connect"), 1) << "no search of its own";
}

TEST(AppParty, TheLeaderPlayingAgainOrdersTheLaunch) {
  PartyRig r;
  Party::take(party_rec(1, true));
  r.search_answered(start_msg(Json::object()));
  r.f.settle();
  ASSERT_NE(r.f.battle(), nullptr);
  // Only calls made after this point are looked at, so an order sent earlier can't make the test
  // pass.
  const size_t before = r.f.backend->calls.size();
  r.f.battle()->play_again.emit();
  r.f.frames(1);
  bool ordered = false;
  for (size_t i = before; i < r.f.backend->calls.size(); ++i) {
    const Json& body = r.f.backend->calls[i].body;
    ordered = ordered || (json_str(body, "do") == "party_go" && json_str(body, "battle") == "squad");
  }
  EXPECT_TRUE(ordered);
  EXPECT_NE(r.f.battle(), nullptr) << "the leader's own launch brings the search";
  // The one connection is that of the battle just played. Playing again as leader sends the order
  // to the backend and opens nothing by itself.
  EXPECT_EQ(r.f.count("connect"), 1);
}

}  // namespace
}  // namespace qv
