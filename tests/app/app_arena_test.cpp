// The root's arena glue over the app fixture: the lobby's arena kinds, a
// party's arena launch, --arena, playing again, the version refusal and an
// arena battle that comes back through the search's connection.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "core/log.hpp"
#include "game/social.hpp"
#include "net/net_client.hpp"
#include "net/online.hpp"
#include "net/party.hpp"
#include "net/proto.hpp"
#include "text/text.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/arena/arena_view.hpp"
#include "view/screen_kinds.hpp"
#include "view/games/minigames.hpp"
#include "app/app_run.hpp"
#include "ui/settings.hpp"
#include "net/net_socket_fake.hpp"

namespace qv {
namespace {

// Drives the app through its fixture and checks which screen each way into an arena battle opens,
// and with which fields. ArenaRig swaps the app's arena maker for one that returns a FakeArena and
// counts its calls; tests that start the fixture directly with --arena get their screen before
// that swap. RoomRig builds on it for private rooms, where a test writes Social's records, runs
// frames and reads back what the fake socket was sent. The tests share static state such as the
// kinds table, the server address and the rooms, which the rigs clear when they go.
constexpr const char* URL = "ws://match.test/";

// An arena screen that keeps its fields and never sets up.
class FakeArena : public ArenaView {
 public:
  // With the frame step empty as well, a test can settle the app and still read the fields just as
  // they were set on the screen.
  void process(double) override {}

 protected:
  void entered_tree() override {}
  void exiting_tree() override {}
};

struct ArenaRig {
  AppFixture f;
  int arenas = 0;
  // The lobby's entries open once the kinds table holds the arena.
  explicit ArenaRig(bool server = true, bool kinds = true) {
    if (kinds) ScreenKinds::add("arena", ArenaView::make);
    Online::url = server ? URL : "";
    f.save(Json{{"tutorial_done", true}, {"intro_seen", true}, {"tips", {{"guided_match", true}}}});
  }
  // The body runs before f is destroyed, so the statics are reset while the app still exists. The
  // kind is removed even if this rig did not add it, which covers a test that registered the
  // start-up's kinds itself.
  ~ArenaRig() {
    ScreenKinds::remove("arena");
    Online::url.clear();
    Party::forget();
    Party::playing = false;
  }
  void start(std::vector<std::string> args = {}) {
    f.start(std::move(args));
    // Set after f.start, so a screen opened by the arguments themselves does not come from this
    // maker and is not counted.
    f.app->seams.arena = [this] {
      ++arenas;
      return std::make_shared<FakeArena>();
    };
    f.settle();
  }
  // Null when some other screen is up, so a null check on the result also proves which screen is
  // showing.
  FakeArena* arena() const { return dynamic_cast<FakeArena*>(f.app->_screen.get()); }
  MenuUi* ui() { return f.lobby() ? &f.lobby()->ui : nullptr; }
};

TEST(AppArena, TheLobbysKindOpensThePickWithNoSwitch) {
  for (const char* mode : {"gems", "last", "duo"}) {
    ArenaRig r;
    r.start();
    ASSERT_NE(r.f.lobby(), nullptr);
    // Cleared by hand so that the true checked below can only come from the emit; no frame runs in
    // between.
    r.f.in_match = false;
    r.f.lobby()->arena.emit(mode);
    EXPECT_TRUE(r.f.in_match) << "the presence turns at once";
    r.f.settle();
    FakeArena* a = r.arena();
    ASSERT_NE(a, nullptr) << mode;
    EXPECT_EQ(a->hero_id, "") << "the screen begins with its hero pick";
    EXPECT_EQ(a->mode, mode);
    EXPECT_TRUE(a->chosen);
    EXPECT_EQ(a->net_url, URL);
    EXPECT_FALSE(a->demo);
  }
}

TEST(AppArena, WithoutAServerTheArenaPlaysOnTheDevice) {
  ArenaRig r(false);
  r.start();
  r.f.lobby()->arena.emit("gems");
  r.f.settle();
  ASSERT_NE(r.arena(), nullptr);
  EXPECT_EQ(r.arena()->net_url, "");
}

TEST(AppArena, TheLobbysEntriesWaitForTheKindsTable) {
  ArenaRig r(true, false);
  r.start();
  Node* before = r.f.app->_screen.get();
  r.f.lobby()->arena.emit("last");
  r.f.settle();
  EXPECT_EQ(r.f.app->_screen.get(), before);
  // The count also catches an arena that was made and then dropped, which comparing the screens
  // would miss.
  EXPECT_EQ(r.arenas, 0);
}

TEST(AppArena, TheDevelopersArenaRow) {
  ArenaRig r(true, false);
  // Goes to the fixture's start and not the rig's, so the screen is no FakeArena and has to be
  // cast to ArenaView. The kinds table is left without the arena, as this way in does not need it.
  r.f.start({"--arena", "--hero=rami", "--mode=last", "--autoplay", "--ground=wadi", "--twist=none"});
  // The screen was made by the game's own maker: the one this fixture swapped in.
  ArenaView* a = dynamic_cast<ArenaView*>(r.f.app->_screen.get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->hero_id, "rami");
  EXPECT_EQ(a->mode, "last");
  EXPECT_FALSE(a->chosen);
  EXPECT_TRUE(a->demo);
  EXPECT_EQ(a->arena, "wadi");
  EXPECT_EQ(a->twist_ask, "none");
  // The rig did set a server address, so the empty one here is the run's own choice.
  EXPECT_EQ(a->net_url, "") << "--autoplay never goes online";
}

// The developer's row played out: a duo battle at eight times its pace,
// every seat a bot's, reaches its result and stays there.
TEST(AppArena, ADuoAutoplayedAtEightTimesReachesItsResult) {
  ArenaRig r(true, false);
  r.f.start({"--arena", "--hero=rami", "--mode=duo", "--autoplay", "--speed=8", "--twist=none"});
  ArenaView* a = dynamic_cast<ArenaView*>(r.f.app->_screen.get());
  ASSERT_NE(a, nullptr);
  EXPECT_DOUBLE_EQ(a->speed, 8.0);
  // A battle lasts a few minutes of its own time: at eight times, well under
  // a minute of frames.
  for (int i = 0; i < 30 * 90 && a->phase != "over"; ++i) r.f.frames(1);
  // The loop also gives up after 30 * 90 = 2700 frames, so a battle that does not end fails here
  // and does not hang the test.
  EXPECT_EQ(a->phase, "over");
  ASSERT_NE(a->brawl, nullptr);
  EXPECT_GT(a->brawl->time, 20.0) << "the pair played before it fell or won";
  const auto* hud = dynamic_cast<const ArenaHud*>(a->ahud.get());
  ASSERT_NE(hud, nullptr);
  EXPECT_NE(hud->_result, -2) << "the result shows";
  r.f.frames(60);
  EXPECT_EQ(r.f.app->_screen.get(), a) << "the result stays until the player leaves it";
}

TEST(AppArena, AnArenaLaunchOfThePartySearchesAtOnce) {
  ArenaRig r;
  r.f.know_backend();
  r.start();
  auto rec = [](int n) {
    return Json{{"id", "p1"},
                {"lead", false},
                {"members", Json::array({Json{{"id", "user-1"}}, Json{{"id", "u2"}}})},
                {"go", Json{{"n", n}, {"battle", "last"}, {"age", 1}, {"members", {"user-1", "u2"}}}}};
  };
  Party::take(rec(1));
  // The same launch again with n raised from 1 to 2; the rest of the record is unchanged.
  Party::take(rec(2));
  r.f.frames(2);
  r.f.settle();
  ASSERT_NE(r.arena(), nullptr);
  EXPECT_FALSE(r.arena()->hero_id.empty()) << "a hero given: the screen starts its search at once";
  EXPECT_EQ(r.arena()->mode, "last");
}

// The kinds the start-up registers: the battle picker's arena cards open,
// and the lobby's PLAY on Gem Mine and a party's arena launch reach the arena.
TEST(AppArena, WithTheStartUpsKindsEveryArenaEntryReachesTheScreen) {
  struct Case {
    const char* name;
    const char* want_mode;
  };
  const Case cases[] = {{"PLAY on Gem Mine", "gems"}, {"a party's arena launch", "last"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArenaRig r(true, false);
    // On the second pass this also proves that the first rig's destructor took the kind out again.
    ASSERT_FALSE(ScreenKinds::exists("arena"));
    Shell::register_kinds();
    ASSERT_TRUE(ScreenKinds::exists("arena"));
    r.f.know_backend();
    r.start();
    ASSERT_NE(r.ui(), nullptr);
    r.ui()->played_test = 10;  // past the guided player's feature gates
    for (const char* kind : {"gems", "last"}) EXPECT_TRUE(r.ui()->battle._battle_open(kind)) << kind << " card";
    // Wrapped in a string_view because == on two plain char pointers would compare addresses, not
    // text.
    if (std::string_view(c.want_mode) == "gems") {
      Settings::all()["battle"] = "gems";
      Settings::all()["battle_duo"] = false;
      r.ui()->battle._play();
    } else {
      auto rec = [](int n) {
        return Json{{"id", "p1"},
                    {"lead", false},
                    {"members", Json::array({Json{{"id", "user-1"}}, Json{{"id", "u2"}}})},
                    {"go", Json{{"n", n}, {"battle", "last"}, {"age", 1}, {"members", {"user-1", "u2"}}}}};
      };
      Party::take(rec(1));
      Party::take(rec(2));
      r.f.frames(2);
    }
    r.f.settle();
    ASSERT_NE(r.arena(), nullptr) << "the arena screen, not a log line";
    EXPECT_EQ(r.arena()->mode, c.want_mode);
    EXPECT_EQ(r.arenas, 1);
    // The rig's destructor does not cover the minigame scripts, so they are taken out here before
    // the next pass registers the kinds again.
    MiniGameScripts::uninstall();
  }
}

TEST(AppArena, PlayAgainAloneOpensTheSameBattleAgain) {
  ArenaRig r;
  r.start();
  r.f.lobby()->arena.emit("duo");
  r.f.settle();
  ASSERT_NE(r.arena(), nullptr);
  // Set by hand, since the fake screen never runs the hero pick that would fill it.
  r.arena()->hero_id = "faris";
  r.arena()->play_again.emit();
  r.f.settle();
  FakeArena* again = r.arena();
  ASSERT_NE(again, nullptr);
  // Two calls of the maker show that a second screen was opened; the fields alone would also match
  // the first one left in place.
  EXPECT_EQ(r.arenas, 2);
  EXPECT_EQ(again->hero_id, "faris");
  EXPECT_EQ(again->mode, "duo");
  EXPECT_TRUE(again->chosen);
}

TEST(AppArena, AVersionRefusalBringsTheUpdateNotice) {
  ArenaRig r;
  r.start();
  r.f.lobby()->arena.emit("gems");
  r.f.settle();
  ASSERT_NE(r.arena(), nullptr);
  r.arena()->need_update.emit();
  r.f.settle();
  ASSERT_NE(r.ui(), nullptr);
  // The notice does not come with the signal itself: it is still absent after settling and is
  // there once about a second of frames has run.
  EXPECT_NE(r.ui()->_panel, "update");
  r.f.frames(int(1.0 / AppFixture::DT));
  EXPECT_EQ(r.ui()->_panel, "update");
}

TEST(AppArena, AReturnedArenaMatchOpensTheScreenWithItsConnection) {
  ArenaRig r;
  r.start();
  ASSERT_NE(r.f.lobby(), nullptr);
  r.f.lobby()->start.emit();
  ASSERT_NE(r.f.app->_mm, nullptr);
  r.f.net.open_last();
  r.f.frames(1);
  // A full start message for 16 seats with one human, in seat 0. The picks and names have an entry
  // for each seat, so a change in the number of seats has to reach both.
  const Json start{{"match", 5},
                   {"ticket", "0123456789abcdef"},
                   {"battle", "last"},
                   {"seed", 3},
                   {"you", 0},
                   {"picks", std::vector<std::string>(16, "")},
                   {"opts", {{"mode", "last"}, {"map", "oasis+big"}, {"duo", false}, {"twist", ""}}},
                   {"names", std::vector<std::string>(16, "n")},
                   {"humans", {0}},
                   {"tick", 30},
                   {"snap", 2},
                   {"delay", 12.0},
                   {"tick0", 0}};
  r.f.net.push(NetProto::json_msg(NetProto::S_START, start));
  r.f.frames(1);
  r.f.settle();
  FakeArena* a = r.arena();
  ASSERT_NE(a, nullptr) << "the arena battle is no longer dropped";
  ASSERT_NE(a->net, nullptr);
  EXPECT_NE(a->net->brawl, nullptr);
  EXPECT_EQ(a->mode, "last");
  // The very object the screen uses, so the search's connection was handed on and not opened anew.
  EXPECT_EQ(r.f.app->_screen_net.get(), a->net) << "the root keeps the connection alive";
}


// ---- private rooms ----------------------------------------------------------------------

struct RoomRig : ArenaRig {
  // Starts the app at once, so a test begins in the lobby and needs no start of its own. The arena
  // kind is left out, as rooms do not go through it.
  RoomRig() : ArenaRig(true, false) {
    f.know_backend();
    start();
  }
  ~RoomRig() {
    Social::room = Json::object();
    Social::joining = Json::object();
    Social::room_in.clear();
  }
  FakeSocketState& sock() { return f.net.last(); }
  // The first byte of a message is its kind and selects what gets decoded. The whole history of
  // the latest socket is read on each call, so the sizes are totals and not what is new since the
  // last call.
  std::vector<Json> sent(uint8_t kind) {
    std::vector<Json> out;
    for (const auto& m : sock().sent)
      if (!m.empty() && m[0] == kind) out.push_back(NetProto::json_of(m));
    return out;
  }
};

TEST(AppRoom, TheHostsRoomJoinsOnceQueuedAndSendsOneStartOrder) {
  RoomRig r;
  Social::room = Json{{"code", "c0de"}, {"map", "souq"}, {"mod", "none"}, {"squads", 8}, {"big", true}, {"start", true}};
  r.f.frames(1);
  ASSERT_NE(r.f.app->_room, nullptr);
  // The socket is still unopened during these frames, so the order has to wait and its flag must
  // survive.
  r.f.frames(2);
  EXPECT_TRUE(r.sent(NetProto::C_START).empty()) << "a start asked for before the queue waits";
  EXPECT_TRUE(json_bool(Social::room, "start"));
  r.f.net.open_last();
  r.f.frames(1);
  const auto joins = r.sent(NetProto::C_JOIN);
  ASSERT_EQ(joins.size(), 1u);
  // The whole object is compared, so an extra key in the join fails too. A guest's join, tested
  // below, has the code and no host key.
  EXPECT_EQ(json_obj(joins[0], "room"), (Json{{"code", "c0de"}, {"host", true}}));
  r.f.net.push(NetProto::json_msg(NetProto::S_QUEUE, Json{{"humans", 2}, {"left", 10}, {"max", 10}}));
  const Json players = Json::array({Json{{"name", "a"}, {"user", "user-1"}}, Json{{"name", "b"}, {"user", "u2"}}});
  r.f.net.push(NetProto::json_msg(NetProto::S_ROOM, Json{{"code", "c0de"}, {"players", players}}));
  r.f.frames(4);
  // Four frames pass after the room's list arrives, enough for an order repeated on each frame to
  // show up as more than one.
  ASSERT_EQ(r.sent(NetProto::C_START).size(), 1u);
  const Json order = r.sent(NetProto::C_START)[0];
  EXPECT_EQ(json_str(order, "map"), "souq");
  EXPECT_EQ(json_str(order, "mod"), "none");
  EXPECT_EQ(json_int(order, "squads"), 8);
  EXPECT_TRUE(json_bool(order, "big"));
  EXPECT_FALSE(Social::room.contains("start"));
  EXPECT_EQ(Social::room_in, (std::vector<std::string>{"user-1", "u2"}));
}

TEST(AppRoom, AGuestsRoomShowsInTheLobbyAndItsCancelLeaves) {
  RoomRig r;
  Social::joining = Json{{"code", "c0de"}, {"n", "Amal"}};
  r.f.frames(1);
  ASSERT_NE(r.f.app->_room, nullptr);
  ASSERT_NE(r.ui(), nullptr);
  EXPECT_EQ(r.ui()->searching, r.f.app->_room.get()) << "the search overlay in its room form";
  r.f.net.open_last();
  r.f.frames(1);
  ASSERT_EQ(r.sent(NetProto::C_JOIN).size(), 1u);
  EXPECT_EQ(json_obj(r.sent(NetProto::C_JOIN)[0], "room"), (Json{{"code", "c0de"}}));
  Social::joining = Json::object();  // the guest cancelled
  r.f.frames(1);
  EXPECT_EQ(r.f.app->_room, nullptr);
  int leaves = 0;
  // Counted on the kind byte alone, without decoding. The room is already gone here, but the fake
  // keeps its socket's messages, so the goodbye can still be read.
  for (const auto& m : r.sock().sent) leaves += !m.empty() && m[0] == NetProto::C_LEAVE;
  EXPECT_EQ(leaves, 1) << "the room's connection says goodbye";
}

TEST(AppRoom, EachFailureClearsTheRoomAndSaysWhy) {
  struct Case {
    const char* error;
    const char* toast;
  };
  const Case cases[] = {{"room_closed", "cg_room_closed"},
                        {"no_room", "cg_no_room"},
                        {"full", "cg_room_full"},
                        {"busy", "net_offline"},
                        {"version", ""}};
  for (const Case& k : cases) {
    RoomRig r;
    Social::room = Json{{"code", "c0de"}};
    r.f.frames(1);
    ASSERT_NE(r.f.app->_room, nullptr);
    // The failure is written straight into the room's fields, with no server message, and the app
    // has to notice it on its next frame.
    r.f.app->_room->state = "failed";
    r.f.app->_room->error = k.error;
    r.f.frames(1);
    EXPECT_EQ(r.f.app->_room, nullptr) << k.error;
    EXPECT_TRUE(Social::room.empty()) << k.error;
    ASSERT_NE(r.ui(), nullptr);
    // An empty toast marks the version case, which opens the update panel in place of a message.
    if (*k.toast) {
      ASSERT_TRUE(r.ui()->_toast) << k.error;
      EXPECT_EQ(r.ui()->_toast->text, std::string(T::t(k.toast)));
    } else {
      EXPECT_EQ(r.ui()->_panel, "update");
    }
  }
}

}  // namespace
}  // namespace qv
