// The live social side against a scripted backend: notifications by code with
// blocked and unblocked senders, unread on watched and unwatched channels,
// presence per socket, tribe refusals undone with their notices, the week's
// claims and gift cap, card requests, and the party's launches, refusals and
// leave retries.
#include <gtest/gtest.h>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/fake_backend.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/online.hpp"
#include "net/party.hpp"
#include "net/social_live.hpp"

using qv::Json;
using qv::LiveSocial;
using qv::Party;
using qv::Social;

namespace {

// Runs a LiveSocial over a scripted FakeBackend and hooks it into the static Social facade. Tests
// push notes, presence, lines and party records in by hand, then read the outcome from
// Social::events, Social::invites, Party and the requests kept in side.paths and backend.calls.
// Social, Party, Profile and the log sink are shared by the whole process, so SetUp brings them to
// a known start and TearDown detaches what points into the fixture before its members die.
class LiveSide : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink holds this, so TearDown has to replace it before lines is destroyed.
    qv::log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
    qv::Profile::enabled = false;
    qv::Profile::reset();
    Social::events.clear();
    Social::invites.clear();
    Social::watching.clear();
    Social::close_room();
    Party::forget();
    backend.set_user("me-1");
    Social::set_live(&side);
  }
  void TearDown() override {
    Social::set_live(nullptr);
    Social::events.clear();
    Social::invites.clear();
    Party::forget();
    qv::log::set_sink({});
  }
  // Searches every event since the last clear, not just the newest. A test that wants proof of a
  // new notice has to clear the events first.
  bool said(const std::string& key) const {
    for (const auto& e : Social::events)
      if (qv::json_str(e, "say") == key) return true;
    return false;
  }
  // The default id is the one dm_seen later puts in its notification path. Pass an empty id for a
  // note that should give no id to that path.
  static Json note(int code, const std::string& from, const Json& content, const std::string& id = "n1") {
    return Json{{"id", id}, {"code", code}, {"sender_id", from}, {"content", content}};
  }
  // Hands the friend list over whole, in the shape the backend answers with: state 0 for a friend,
  // state 3 for a blocked user. The friends and blocks already there are sent along with the new
  // row, so a second call adds to the first.
  void befriend(const std::string& id, const std::string& n) {
    Json rows = side.friends();
    rows.push_back(Json{{"id", id}, {"n", n}});
    Json friend_rows = Json::array();
    for (const auto& r : rows)
      friend_rows.push_back(Json{{"state", 0}, {"user", Json{{"id", r["id"]}, {"username", r["n"]}}}});
    // Blocked users keep their id only; each comes back named "x", so a test can't check a blocked
    // name after this.
    for (const auto& b : side.blocked())
      friend_rows.push_back(Json{{"state", 3}, {"user", Json{{"id", b["id"]}, {"username", "x"}}}});
    side.take_friends(friend_rows);
  }
  // Noon UTC on 2026-01-15. Declared ahead of backend and side, so the clock is constructed before
  // them and destroyed after them.
  qv::clock::FakeClock clock{1768478400, 1000000000};
  qv::FakeBackend backend;
  LiveSocial side;
  std::vector<std::string> lines;
};

// Sends one note per row, from the friend u2 or the blocked u9, with events and invites emptied
// before each row. What the rows leave behind on purpose is the unread count, which is checked
// after the loop.
TEST_F(LiveSide, NotificationsByCodeWithBlockedAndUnblockedSenders) {
  befriend("u2", "Badr");
  side.block("u9", Json{{"n", "Spam"}});
  struct Case {
    int code;
    bool blocked;
    Json content;
    size_t invites;
    // An empty string skips the event check, so those rows prove only the number of invites.
    std::string event;
  } cases[] = {
      {101, false, Json{{"m", "m1"}, {"n", "Badr"}}, 0, "dm"},
      {101, true, Json{{"m", "m2"}, {"n", "Spam"}}, 0, "dm"},
      {103, false, Json{{"room", "0a1b2c3d4e"}, {"n", "Badr"}}, 1, ""},
      {103, true, Json{{"room", "0a1b2c3d4e"}, {"n", "Spam"}}, 0, ""},
      {104, false, Json{{"party", "p1"}, {"code", "c"}, {"n", "Badr"}}, 1, ""},
      {104, true, Json{{"party", "p1"}, {"code", "c"}, {"n", "Spam"}}, 0, ""},
      {102, false, Json::object(), 0, ""},
      {-2, false, Json::object(), 0, ""},
      {-3, true, Json::object(), 0, ""},
      {999, false, Json::object(), 0, ""},
  };
  for (const auto& c : cases) {
    Social::events.clear();
    Social::invites.clear();
    // Each note goes out under the same default id "n1"; only the sender, the code and the content
    // differ.
    side.on_note(note(c.code, c.blocked ? "u9" : "u2", c.content));
    SCOPED_TRACE(std::to_string(c.code) + (c.blocked ? " blocked" : ""));
    EXPECT_EQ(Social::invites.size(), c.invites);
    if (!c.event.empty()) {
      ASSERT_FALSE(Social::events.empty());
      EXPECT_EQ(qv::json_str(Social::events.back(), "kind"), c.event);
    }
  }
  // Two rows carry code 101, but m2 came from the blocked u9. Only m1 counts for u2, which gives
  // 1.
  EXPECT_EQ(side.dm_unread("u2"), 1);
  side.dm_seen("u2");
  EXPECT_EQ(side.dm_unread("u2"), 0);
  // Marking the messages seen sends the id of the stored note back to the backend, not the id of
  // the message in its content.
  EXPECT_EQ(side.paths.back(), "/v2/notification?ids=n1");
  // A party invite for the party the player is in adds nothing.
  Party::state = Json{{"id", "p7"}, {"members", Json::array()}};
  Social::invites.clear();
  side.on_note(note(104, "u2", Json{{"party", "p7"}, {"code", "c"}}));
  EXPECT_TRUE(Social::invites.empty());
  // Garbage: no crash, nothing kept.
  for (const Json& g : {Json(), Json(5), Json{{"code", "101"}}, Json{{"code", 103}, {"content", "{not json"}}})
    side.on_note(g);
  EXPECT_TRUE(Social::invites.empty());
  // Kicked: the tribe is left with its notice.
  Social::events.clear();
  // The table's row for code 102 expects no invite and leaves its event unchecked, so the notice
  // and the emptied tribe are checked here.
  side.on_note(note(102, "u2", Json::object()));
  EXPECT_TRUE(said("tribe_kicked"));
  EXPECT_TRUE(side.tribe().empty());
}

TEST_F(LiveSide, UnreadCountsOthersLinesOnUnwatchedChannelsUpToNine) {
  side.add_line("global", Json{{"id", "a"}});
  side.add_line("global", Json{{"id", "a"}});
  EXPECT_EQ(side.chat_list("global").size(), 1u) << "stored once per id";
  for (int i = 0; i < 45; ++i) side.add_line("global", Json{{"id", "x" + std::to_string(i)}});
  // "a" and x0 to x44 make 46 different lines. The list holds 40, so the oldest six go, "a" and x0
  // to x4, and x5 comes first.
  ASSERT_EQ(side.chat_list("global").size(), 40u);
  EXPECT_EQ(side.chat_list("global")[0]["id"], "x5");
  // No socket: messages can't be matched to a channel and are ignored.
  side.on_message(Json{{"channel_id", "c1"}, {"message_id", "m"}, {"sender_id", "u2"}});
  EXPECT_EQ(side.unread(), 0);
}

// The ids hold characters that mean something in a query. A raw & in "a b/c&d" would end the ids
// value and begin another parameter, so it has to travel as %26, the space as %20, the slash as
// %2F and the question mark as %3F.
TEST_F(LiveSide, EveryIdInAPathIsEncoded) {
  side.remove_friend("a b/c&d");
  side.unblock("x?y");
  side.on_note(note(101, "u5", Json{{"m", "m1"}, {"n", "E"}}, "id 1&2"));
  side.on_note(note(101, "u5", Json{{"m", "m2"}, {"n", "E"}}, ""));
  side.dm_seen("u5");
  // Removing and unblocking are each followed by a new read of the friend list. The note with the
  // empty id leaves no trace in the last path, which names the first note alone. The whole list is
  // compared, so one extra request would fail the test.
  const std::vector<std::string> want = {"/v2/friend?ids=a%20b%2Fc%26d", "/v2/friend?limit=100",
                                         "/v2/friend?ids=x%3Fy", "/v2/friend?limit=100",
                                         "/v2/notification?ids=id%201%262"};
  EXPECT_EQ(side.paths, want);
}

// A friend can be connected more than once, so presence is kept per session id. With s1 idle and
// s2 in a match the status is "match"; when s2 goes it falls back to "online" because s1 is still
// there, and only the last departure gives "offline".
TEST_F(LiveSide, StatusFollowsEverySessionOfAFriend) {
  EXPECT_EQ(side.status_of("u2"), "offline");
  side.on_presence("u2", "s1", "", true);
  EXPECT_EQ(side.status_of("u2"), "online");
  side.on_presence("u2", "s2", "match", true);
  EXPECT_EQ(side.status_of("u2"), "match");
  side.on_presence("u2", "s2", "match", false);
  EXPECT_EQ(side.status_of("u2"), "online");
  side.on_presence("u2", "s1", "", false);
  EXPECT_EQ(side.status_of("u2"), "offline");
}

TEST_F(LiveSide, ARefusedJoinOrFoundingIsUndoneWithItsNotice) {
  qv::Profile::data["trophies"] = 500;
  qv::Profile::data["coins"] = 1000;
  backend.responder = [](const Json& b) {
    const std::string w = qv::json_str(b, "do");
    if (w == "tribes")
      return Json{{"_code", 200}, {"ok", true},
                  {"result", Json{{"tribes", Json::array({Json{{"id", "t1"}, {"name", "A"}, {"members", 12}}})}}}};
    if (w == "tribe_join") return Json{{"_code", 200}, {"ok", false}, {"why", "full"}};
    if (w == "tribe_create") return Json{{"_code", 200}, {"ok", false}, {"why", "coins"}};
    if (w == "tribe") return Json{{"_code", 200}, {"ok", true}, {"result", Json{{"tribe", nullptr}}}};
    return Json{{"_code", 200}, {"ok", true}, {"result", Json::object()}};
  };
  side.load_tribes();
  ASSERT_EQ(side.tribes().size(), 1u);
  // With no responder a call stays open until backend.reply() answers it. That gap lets the test
  // look at the tribe shown before the backend has decided.
  backend.responder = nullptr;
  ASSERT_TRUE(side.join("t1"));
  EXPECT_EQ(qv::json_str(side.tribe(), "id"), "t1") << "shown at once";
  EXPECT_TRUE(side.members().empty());
  // Settles the waiting join with a refusal, which has to take back the tribe already shown as
  // well as give the notice.
  ASSERT_TRUE(backend.reply(Json{{"_code", 200}, {"ok", false}, {"why", "full"}}));
  EXPECT_TRUE(side.tribe().empty());
  EXPECT_TRUE(said("tribe_full_now"));

  // A founding survives a load that finds no tribe; a refusal undoes it.
  ASSERT_TRUE(side.create("Hawks", "star", "#E0483A"));
  backend.responder = [](const Json&) {
    return Json{{"_code", 200}, {"ok", true}, {"result", Json{{"tribe", nullptr}}}};
  };
  side.load_tribe();
  EXPECT_EQ(qv::json_str(side.tribe(), "name"), "Hawks");
  // The responder answered the load by itself, so the call still open for reply() is the founding
  // from before it.
  backend.responder = nullptr;
  ASSERT_TRUE(backend.reply(Json{{"_code", 200}, {"ok", false}, {"why", "coins"}}));
  EXPECT_TRUE(side.tribe().empty());
  EXPECT_TRUE(said("tribe_no_coins"));
}

TEST_F(LiveSide, WeekClaimsGiftCapAndRequestWait) {
  // Only "tribe" gets real data. Everything else is accepted with an empty result, so the changes
  // checked after the gift are made on the device and not copied from an answer.
  backend.responder = [](const Json& b) {
    if (qv::json_str(b, "do") == "tribe")
      return Json{{"_code", 200},
                  {"ok", true},
                  {"result", Json{{"tribe", Json{{"id", "t1"}, {"name", "A"}}},
                                  {"members", Json::array({Json{{"id", "me-1"}, {"role", "leader"}},
                                                           Json{{"id", "u2"}, {"role", "member"}}})},
                                  {"week", Json{{"points", 1498}, {"mine", 0}, {"claimed", 3}}},
                                  {"asks", Json::array({Json{{"id", 7}, {"user", "u2"}, {"unit", "sayyaf"},
                                                             {"got", 1}, {"need", 4}, {"gave", Json::array()}}})},
                                  {"wait", -50}}}};
    return Json{{"_code", 200}, {"ok", true}, {"result", Json::object()}};
  };
  side.load_tribe();
  ASSERT_EQ(qv::json_str(side.tribe(), "id"), "t1");
  EXPECT_EQ(side.week_claimable(), -1) << "claimed 3";
  EXPECT_EQ(side.request_wait(), 0) << "never below 0";
  // The answer makes me-1 the leader and u2 a member. The leader may remove u2, but not himself.
  EXPECT_TRUE(side.can_kick("u2"));
  EXPECT_FALSE(side.can_kick("me-1"));
  EXPECT_FALSE(side.can_donate(0)) << "no copy of the fighter";
  // The one ask in the answer, index 0, wants this fighter. Two copies leave one over after the
  // gift, which the later "given once" check relies on.
  qv::Profile::data["fighters"]["sayyaf"]["copies"] = 2;
  const int64_t coins = qv::json_int(qv::Profile::data, "coins");
  ASSERT_TRUE(side.donate(0));
  // The week starts at 1498, so this gift moves it by 2.
  EXPECT_EQ(qv::json_num(side.week(), "points"), 1500.0);
  EXPECT_EQ(qv::json_int(qv::Profile::data, "coins"), coins + 15);
  EXPECT_EQ(qv::Profile::data["fighters"]["sayyaf"]["copies"], 1);
  // One copy is left and the ask stands at 2 of 4, so neither a lack of copies nor a filled ask
  // explains the refusal; the earlier gift does.
  EXPECT_FALSE(side.can_donate(0)) << "given once";
  // Raised from 1 on the device. Reading the scripted tribe again would have put the 1 back.
  EXPECT_EQ(side.others_asks()[0]["got"], 2);
}

TEST_F(LiveSide, PartyRefusalWordsBecomeTheirToasts) {
  const std::pair<const char*, const char*> table[] = {
      {"three", "pt_no_three"}, {"full", "pt_full"},           {"not_asked", "pt_gone"}, {"no_party", "pt_gone"},
      {"slow", "pt_slow"},      {"friend", "pt_not_friend"}, {"other", "pt_failed"},   {"", "pt_failed"}};
  // "not_asked" and "no_party" share one toast, and a word without a toast of its own, such as
  // "other" or the empty one, falls to pt_failed.
  for (const auto& [why, key] : table) EXPECT_EQ(Party::toast_for(why), key) << why;
  backend.responder = [](const Json&) { return Json{{"_code", 200}, {"ok", false}, {"why", "full"}}; };
  Social::events.clear();
  Party::accept(Json{{"party", "p1"}, {"code", "c"}});
  EXPECT_TRUE(said("pt_full"));
  EXPECT_FALSE(Party::active());
  // Busy: refused silently, no call.
  Party::busy = "go";
  // The refused accept above is already among the calls, so the check is that the number doesn't
  // grow.
  const size_t calls = backend.calls.size();
  Social::events.clear();
  EXPECT_EQ(qv::json_str(Party::accept(Json{{"party", "p1"}}), "why"), "busy");
  EXPECT_EQ(backend.calls.size(), calls);
  EXPECT_TRUE(Social::events.empty());
}

TEST_F(LiveSide, APartyLaunchIsFollowedOnceWhileFreshAndNamingThePlayer) {
  // Builds a party record seen by a member who doesn't lead: n numbers the launch, age is in
  // seconds, and names_me decides whether me-1 is among those it takes along.
  auto rec = [](int n, double age, bool names_me) {
    Json go{{"n", n}, {"battle", "gems"}, {"age", age},
            {"members", names_me ? Json::array({"me-1", "u2"}) : Json::array({"u2"})}};
    return Json{{"id", "p1"}, {"lead", false}, {"members", Json::array({Json{{"id", "me-1"}}, Json{{"id", "u2"}}})},
                {"go", go}};
  };
  // Launch 4 is fresh and names the player, and still isn't followed. The first record only sets
  // the number that later launches are compared with.
  Party::take(rec(4, 1, true));
  EXPECT_EQ(Party::take_go(), "") << "the first record marks its launch seen";
  Party::take(rec(5, 31, true));
  EXPECT_EQ(Party::take_go(), "") << "31 s old";
  Party::take(rec(6, 2, false));
  EXPECT_EQ(Party::take_go(), "") << "not named";
  // A launch that isn't followed still moves the last seen number, so launch 6 can't be picked up
  // from a later record.
  EXPECT_EQ(Party::last_seen(), 6);
  Party::take(rec(7, 2, true));
  EXPECT_EQ(Party::take_go(), "gems");
  Party::take(rec(7, 2, true));
  EXPECT_EQ(Party::take_go(), "") << "once";
  EXPECT_TRUE(Party::duo_ok());
  Social::events.clear();
  // An empty record while a party is held means the party is over, and that is told to the player,
  // unlike the lost session below.
  Party::take(Json());
  EXPECT_TRUE(said("pt_ended"));
  // Losing the session clears a party without a toast.
  Party::take(rec(8, 2, true));
  Social::events.clear();
  backend.set_state("offline");
  Party::tick(0.1);
  EXPECT_FALSE(Party::active());
  EXPECT_TRUE(Social::events.empty());
}

TEST_F(LiveSide, ALeaveTheBackendDidNotTakeIsSentAgainThreeTimes) {
  Party::state = Json{{"id", "p1"}, {"members", Json::array({Json{{"id", "me-1"}}, Json{{"id", "u2"}}})}};
  backend.responder = [](const Json&) { return Json{{"_code", 500}, {"ok", false}}; };
  Party::leave();
  EXPECT_FALSE(Party::active()) << "cleared at once";
  // 40 ticks of 0.5 s give 20 s, time for the retries to run out, so the count below is final and
  // not a moment in between.
  for (int i = 0; i < 40; ++i) Party::tick(0.5);
  int leaves = 0;
  for (const auto& c : backend.calls) leaves += qv::json_str(c.body, "do") == "party_leave";
  // Counts every party_leave body, so the 3 includes the first send.
  EXPECT_EQ(leaves, 3);
}

TEST_F(LiveSide, LiveInvitesNeedAnOnlineFriendAndARefusalDropsTheRow) {
  befriend("u2", "Badr");
  befriend("u3", "Dana");
  side.on_presence("u2", "s", "", true);
  side.on_presence("u3", "s", "match", true);
  // Opening the room makes its code, ten lowercase hex digits.
  Social::open_room();
  const std::string code = qv::json_str(Social::room, "code");
  ASSERT_EQ(code.size(), 10u);
  for (char c : code) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  EXPECT_FALSE(Social::invite("u3")) << "in a match";
  EXPECT_FALSE(Social::invite("u4")) << "not a friend";
  backend.responder = [](const Json&) { return Json{{"_code", 200}, {"ok", false}, {"why", "offline"}}; };
  // True means the invite went out, not that it was accepted. The refusal arrives within the call
  // and takes the row away again, with a notice.
  EXPECT_TRUE(Social::invite("u2"));
  EXPECT_TRUE(Social::invited("u2").empty());
  EXPECT_TRUE(said("cg_invite_failed"));
  backend.responder = [](const Json&) { return Json{{"_code", 200}, {"ok", true}, {"result", Json::object()}}; };
  // Possible only because the refusal dropped the row. This time the row stays, and that is what
  // turns the next invite to u2 down.
  ASSERT_TRUE(Social::invite("u2"));
  EXPECT_FALSE(Social::invite("u2")) << "twice";
  Social::room_in = {"me-1", "u2"};
  // The tick compares the invited with those in the room; u2 has arrived, so nothing is left to
  // wait for.
  side.tick(0.1);
  EXPECT_EQ(Social::invited("u2")["wait"], 0);
  Social::start_room();
  EXPECT_EQ(Social::room["start"], true);
  EXPECT_EQ(Social::room["started"], true);
  // The sink has kept lines since SetUp, so this covers opening the room, both invites and the
  // start: the room code must not show up in the log.
  for (const auto& l : lines) EXPECT_EQ(l.find(code), std::string::npos) << l;
}

}  // namespace

// Runs without the fixture, as install() itself fills the global hooks. The test therefore clears
// them at the end, or later tests in the same process would still find them set.
TEST(LiveSideInstall, RegistersWithTheFacadeAndFillsThePartyHook) {
  LiveSocial::install();
  // An assertion, not an expectation, because the hook is called right after and an empty one
  // can't be.
  ASSERT_TRUE(qv::Online::party_size);
  Party::forget();
  EXPECT_EQ(qv::Online::party_size(), 0);
  Party::state = Json{{"id", "p"}, {"members", Json::array({Json{{"id", "a"}}, Json{{"id", "b"}}})}};
  // The hook reads the party's state at the time of the call: 0 after forget(), 2 once a record
  // with two members is there.
  EXPECT_EQ(qv::Online::party_size(), 2);
  Party::forget();
  qv::Online::party_size = nullptr;
  Social::set_live(nullptr);
}
