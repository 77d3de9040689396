// The live social side in a signed-in session against the stand-in over
// loopback, with a fake clock; the other players are driven through the
// stand-in's raw calls.
#include <set>

#include "game/social.hpp"
#include "net/online.hpp"
#include "net/party.hpp"
#include "net/realtime.hpp"
#include "net/social_live.hpp"
#include "tests/online/backend_session_fixture.hpp"

using backendtest::Stand;
using qv::Json;
using qv::LiveSocial;
using qv::Party;
using qv::Social;

namespace {

using Player = std::pair<std::string, std::string>;  // token, user id

// Runs the live side on top of a session. What the player does goes through side, Social and
// Party, what others do goes through stand, and wait turns both until the effect is visible. Codes
// put into codes are searched for in the whole log at the end.
class SocialLiveNet : public sessiontest::Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    // Social and Party keep static state that outlives a test, so it is emptied before the live
    // side is attached.
    Social::events.clear();
    Social::invites.clear();
    Social::watching.clear();
    Social::close_room();
    Social::joining = Json::object();
    Party::forget();
    side = std::make_unique<LiveSocial>();
    Social::set_live(side.get());
  }
  void TearDown() override {
    // Every path went out encoded.
    for (const auto& p : side->paths)
      for (char c : p)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || std::string("-._~%/?=&").find(c) != std::string::npos)
            << p;
    // Empty codes are skipped, because find("") matches every line at position 0.
    for (const auto& l : lines)
      for (const auto& s : codes)
        if (!s.empty()) {
          EXPECT_EQ(l.find(s), std::string::npos) << "a code in the log: " << l;
        }
    // Social holds a plain pointer to side, so it is detached before side is destroyed, and both
    // go before the session beneath them.
    Social::set_live(nullptr);
    Social::invites.clear();
    Party::forget();
    side.reset();
    Session::TearDown();
  }
  // True means more than a session: the socket is open and the friends call is no longer under
  // way, so a test starts from a settled state.
  bool sign_in() {
    serve();
    name("Sara");
    return ready() && wait([this] { return node().rt->state() == "open" && !side->going("friends"); });
  }
  std::string me() const { return qv::LiveBackend::user; }
  // Frames until pred holds, the live side ticking with them.
  bool wait(const std::function<bool()>& pred) {
    return until([&] {
      side->tick(0);
      Party::tick(0);
      return pred();
    });
  }
  // Used before checking that something did not happen: only when no call is in flight can an
  // answer no longer change the result.
  bool quiet() {
    return wait([this] { return node().calls_in_flight() == 0; });
  }
  // A notice may carry its name under kind or under say, so both are tried. It tells that one came
  // during the test, not when.
  bool has_event(const std::string& kind) const {
    for (const auto& e : Social::events)
      if (qv::json_str(e, "kind") == kind || qv::json_str(e, "say") == kind) return true;
    return false;
  }
  bool is_friend(const std::string& id) const { return !side->friend_row(id).empty(); }
  // Acts as another player with that player's own token, past the client under test. The caller
  // checks "ok" in the body.
  Json social(const Player& p, const Json& body) { return stand->rpc(p.first, "social", body).body; }

  std::unique_ptr<LiveSocial> side;
  std::vector<std::string> codes;
};

}  // namespace

TEST_F(SocialLiveNet, ARequestAndAnAcceptAreSeenOnBothSides) {
  ASSERT_TRUE(sign_in());
  const Player bob = stand->player("Bob"), dana = stand->player("Dana");
  ASSERT_TRUE(side->add_friend(bob.second));
  // Read before any answer can have come, so the mark is set by add_friend itself.
  EXPECT_EQ(side->friend_state(bob.second), "sent");
  ASSERT_TRUE(quiet());
  Json theirs = stand->call("GET", "/v2/friend?limit=100", "", Stand::bearer(bob.first)).body;
  ASSERT_EQ(theirs["friends"].size(), 1u);
  EXPECT_EQ(theirs["friends"][0]["state"], 2) << "Bob sees a request";
  // Sara has already asked, so the same call from Bob's side completes the friendship instead of
  // starting a new request.
  stand->call("POST", "/v2/friend?ids=" + me(), "", Stand::bearer(bob.first));
  ASSERT_TRUE(wait([&] { return has_event("accepted") && is_friend(bob.second); }));

  // Someone who asked first: adding is an acceptance, "sent" isn't marked.
  stand->call("POST", "/v2/friend?ids=" + me(), "", Stand::bearer(dana.first));
  ASSERT_TRUE(wait([&] { return has_event("request") && side->friend_state(dana.second) == "asked"; }));
  ASSERT_TRUE(side->add_friend(dana.second));
  EXPECT_EQ(side->friend_state(dana.second), "asked");
  ASSERT_TRUE(wait([&] { return is_friend(dana.second); }));
  EXPECT_TRUE(side->requests().empty());
  // The friend notifications were deleted on the backend.
  ASSERT_TRUE(quiet());
  Json notes = stand->call("GET", "/v2/notification?limit=100", "", Stand::bearer(qv::LiveBackend::session())).body;
  // Codes of zero and below are taken for friend notices here. Others, such as 101 for a direct
  // message, are above zero and may stay.
  for (const auto& n : notes["notifications"]) EXPECT_GT(qv::json_int(n, "code"), 0) << n.dump();

  // Presence: a friend's socket shows as online.
  backendtest::Socket sock(*stand);
  ASSERT_TRUE(sock.open(bob.first));
  ASSERT_TRUE(wait([&] { return side->status_of(bob.second) == "online"; }));
  // Block drops the friend at once, before the answer.
  ASSERT_TRUE(side->block(bob.second, side->friend_row(bob.second)));
  EXPECT_FALSE(is_friend(bob.second));
  EXPECT_TRUE(side->is_blocked(bob.second));
}

TEST_F(SocialLiveNet, ADirectMessageCountsUntilOpenedAndASecondOpenDoublesNothing) {
  ASSERT_TRUE(sign_in());
  const Player bob = stand->player("Bob");
  const Player sara{qv::LiveBackend::session(), me()};
  stand->befriend(sara, bob);
  // The friendship was made directly on the backend, so the client's list is fetched again.
  side->refresh("friends");
  ASSERT_TRUE(wait([&] { return is_friend(bob.second); }));

  ASSERT_TRUE(qv::json_bool(social(bob, Json{{"do", "chat"}, {"to", me()}, {"text", "hi"}}), "ok"));
  ASSERT_TRUE(wait([&] { return side->dm_unread(bob.second) == 1; }));
  ASSERT_TRUE(has_event("dm"));
  EXPECT_EQ(qv::json_str(Social::events.back(), "n"), "Bob");
  // The count falls to 0 at once, while deleting the stored notices takes a call. That is why
  // quiet comes before the list is read for code 101.
  side->dm_seen(bob.second);
  EXPECT_EQ(side->dm_unread(bob.second), 0);
  ASSERT_TRUE(quiet());
  Json notes = stand->call("GET", "/v2/notification?limit=100", "", Stand::bearer(sara.first)).body;
  for (const auto& n : notes["notifications"]) EXPECT_NE(qv::json_int(n, "code"), 101);

  // Watched: the direct channel opens and the next line is stored, not counted.
  Social::watching = "dm:" + bob.second;
  // The tick inside wait notices the new watching value and opens the channel. quiet is a second
  // wait nested in the first, reached only once the channel is in dms_open.
  ASSERT_TRUE(wait([&] { return side->dms_open().count(Social::watching) && quiet(); }));
  stand->clock_.advance_sec(2);  // the chat's one line a second
  ASSERT_TRUE(qv::json_bool(social(bob, Json{{"do", "chat"}, {"to", me()}, {"text", "again"}}), "ok"));
  // The two lines are "hi" and "again". Watching decides what is counted, not what is kept.
  ASSERT_TRUE(wait([&] { return side->chat_list(Social::watching).size() == 2; }));
  EXPECT_EQ(side->dm_unread(bob.second), 0);

  // Global: lines from others count while unwatched; a second open rejoins
  // with history and doubles no line.
  Social::watching.clear();
  stand->clock_.advance_sec(2);
  ASSERT_TRUE(qv::json_bool(social(bob, Json{{"do", "chat"}, {"to", "global"}, {"text", "one"}}), "ok"));
  stand->clock_.advance_sec(2);
  ASSERT_TRUE(qv::json_bool(social(bob, Json{{"do", "chat"}, {"to", "global"}, {"text", "two"}}), "ok"));
  ASSERT_TRUE(wait([&] { return side->chat_list("global").size() == 2; }));
  EXPECT_EQ(side->unread(), 2);
  stand->clock_.advance_sec(2);
  // The count stays at 2 although the list grows to 3, as only lines from others count.
  ASSERT_TRUE(side->send("global", "  mine  "));
  ASSERT_TRUE(wait([&] { return side->chat_list("global").size() == 3 && quiet(); }));
  EXPECT_EQ(side->unread(), 2) << "the player's own line";
  // Called by hand to act out a second open without losing the socket.
  side->on_open();
  ASSERT_TRUE(quiet());
  EXPECT_EQ(side->chat_list("global").size(), 3u);
  // The size alone could hide one line lost and another doubled, so the ids are counted too: three
  // lines must give three different ids.
  std::set<std::string> ids;
  for (const auto& l : side->chat_list("global")) ids.insert(qv::json_str(l, "id"));
  EXPECT_EQ(ids.size(), 3u);
  // A refused line: the notice, nothing kept.
  ASSERT_TRUE(side->send("global", "fast"));
  ASSERT_TRUE(wait([&] { return has_event("chat_slow") || has_event("chat_failed"); }));
}

TEST_F(SocialLiveNet, APartyInviteAndALaunchFollowedOnceWithinThirtySeconds) {
  ASSERT_TRUE(sign_in());
  const Player bob = stand->player("Bob");
  const Player sara{qv::LiveBackend::session(), me()};
  stand->befriend(sara, bob);
  ASSERT_TRUE(qv::json_bool(social(bob, Json{{"do", "party_invite"}, {"to", me()}}), "ok"));
  ASSERT_TRUE(wait([&] { return !Social::invites.empty(); }));
  // Kept so that TearDown can check that the code never reached the log.
  codes.push_back(qv::json_str(Social::invites[0], "code"));
  Social::accept_invite(0);
  ASSERT_TRUE(wait([&] { return Party::active() && has_event("pt_joined"); }));
  EXPECT_EQ(Party::size(), 2);
  EXPECT_FALSE(Party::lead());
  EXPECT_EQ(qv::Online::party_size ? 1 : 0, 0) << "only install() fills the hook";

  ASSERT_TRUE(qv::json_bool(social(bob, Json{{"do", "party_go"}, {"battle", "gems"}}), "ok"));
  // A full interval makes the poll due at once, which the zero ticks inside wait would never do.
  Party::tick(Party::ASK_EVERY);
  ASSERT_TRUE(wait([&] { return Party::last_seen() == 1; }));
  // take_go hands the launch over and forgets it, so a second call gives "".
  EXPECT_EQ(Party::take_go(), "gems");
  EXPECT_EQ(Party::take_go(), "");
  // This poll finds the same launch again. last_seen is already 1, so it must not be offered a
  // second time.
  Party::tick(Party::ASK_EVERY);
  ASSERT_TRUE(quiet());
  EXPECT_EQ(Party::take_go(), "") << "followed once";

  // A launch that is 31 s old when polled is counted as seen, not followed.
  ASSERT_TRUE(qv::json_bool(social(bob, Json{{"do", "party_go"}, {"battle", "squad"}}), "ok"));
  // One second past the thirty allowed. last_seen must still move to 2, or the old launch would
  // count as new at each later poll.
  stand->clock_.advance_sec(31);
  Party::tick(Party::ASK_EVERY);
  ASSERT_TRUE(wait([&] { return Party::last_seen() == 2; }));
  EXPECT_EQ(Party::take_go(), "");
  Party::leave();
  // The party is gone for the player before the backend has answered. The tries are checked only
  // after quiet, when the answer is in.
  EXPECT_FALSE(Party::active());
  ASSERT_TRUE(quiet());
  EXPECT_EQ(Party::leave_tries_left(), 0) << "answered 200 at once";
}

TEST_F(SocialLiveNet, ARoomInviteIsReplacedByTheSameHostAndDroppedAfterAMinute) {
  ASSERT_TRUE(sign_in());
  const Player bob = stand->player("Bob");
  const Player sara{qv::LiveBackend::session(), me()};
  stand->befriend(sara, bob);
  // Listed before they are sent, so the log check covers them even if the test stops early.
  codes = {"0a1b2c3d4e", "5f6a7b8c9d"};
  ASSERT_TRUE(qv::json_bool(social(bob, Json{{"do", "invite"}, {"to", me()}, {"room", codes[0]}}), "ok"));
  ASSERT_TRUE(wait([&] { return Social::invites.size() == 1; }));
  stand->clock_.advance_sec(30);
  ASSERT_TRUE(qv::json_bool(social(bob, Json{{"do", "invite"}, {"to", me()}, {"room", codes[1]}}), "ok"));
  // Compares the code as well as the number, because the replaced invite also leaves a list of
  // one.
  ASSERT_TRUE(wait([&] { return !Social::invites.empty() && Social::invites[0]["room"] == codes[1]; }));
  EXPECT_EQ(Social::invites.size(), 1u);
  // Age runs from the second invite: at 59 s it is kept, at 60 s dropped. The first one, 30 s
  // older, would have been gone already. tick(0) is enough, as the age comes from the clock and
  // not from the step.
  stand->clock_.advance_sec(59);
  side->tick(0);
  EXPECT_EQ(Social::invites.size(), 1u);
  stand->clock_.advance_sec(1);
  side->tick(0);
  EXPECT_TRUE(Social::invites.empty());

  // Hosting: the drawn code never reaches the log.
  Social::open_room();
  codes.push_back(qv::json_str(Social::room, "code"));
  ASSERT_EQ(codes.back().size(), 10u);
  backendtest::Socket sock(*stand);
  ASSERT_TRUE(sock.open(bob.first));
  side->refresh("friends");
  ASSERT_TRUE(wait([&] { return side->status_of(bob.second) == "online"; }));
  ASSERT_TRUE(Social::invite(bob.second));
  ASSERT_TRUE(quiet());
  // Checked after quiet, so the mark has outlived the backend's answer. A refusal would show as
  // cg_invite_failed.
  EXPECT_FALSE(Social::invited(bob.second).empty()) << "taken by the backend";
  EXPECT_FALSE(has_event("cg_invite_failed"));
  // Accepting a room invite while hosting closes the player's room.
  Social::add_invite(Json{{"room", "abcdefabcd"}, {"n", "Bob"}, {"from", bob.second},
                          {"t", static_cast<double>(qv::clock::mono_usec()) / 1e6}});
  Social::accept_invite(0);
  EXPECT_TRUE(Social::room.empty());
  EXPECT_EQ(qv::json_str(Social::joining, "code"), "abcdefabcd");
}

TEST_F(SocialLiveNet, APlayerCardWithoutATribeShowsNoneAfterTheAnswer) {
  ASSERT_TRUE(sign_in());
  const Player bob = stand->player("Bob");
  Json filled;
  // Two cards come from one call. The returned one is built at once from the arguments and marked
  // loading, with -5 trophies raised to 0. The callback later gets the backend's card, where "Bob"
  // has taken the place of "?".
  const Json card = side->profile_of(bob.second, "?", "sayyaf", -5, "", [&](const Json& c) { filled = c; });
  EXPECT_TRUE(qv::json_bool(card, "loading"));
  EXPECT_EQ(card["d"]["trophies"], 0);
  ASSERT_TRUE(wait([&] { return !filled.is_null(); }));
  EXPECT_FALSE(filled.contains("loading"));
  EXPECT_EQ(filled["name"], "Bob");
  EXPECT_TRUE(filled["tribe"].empty());
}

TEST_F(SocialLiveNet, ElevenUnwatchedLinesGiveNineAndHostileFramesChangeNothing) {
  ASSERT_TRUE(sign_in());
  // The channel has to be joined and quiet before the first line, so that the eleven arrive live.
  ASSERT_TRUE(wait([&] { return node().rt->channel_ids().count("global") && quiet(); }));
  const Player bob = stand->player("Bob"), dana = stand->player("Dana");
  for (int i = 0; i < 11; ++i) {
    // Two seconds a line keep each sender within the chat's limit.
    stand->clock_.advance_sec(2);
    ASSERT_TRUE(qv::json_bool(social(i % 2 ? dana : bob, Json{{"do", "chat"}, {"to", "global"},
                                                              {"text", "line " + std::to_string(i)}}),
                              "ok"))
        << i;
  }
  ASSERT_TRUE(wait([&] { return side->chat_list("global").size() == 11; }));
  // The counter stops at 9 while the list keeps all eleven lines.
  EXPECT_EQ(side->unread(), 9);
  side->seen();
  // Watched: nothing counts.
  Social::watching = "global";
  stand->clock_.advance_sec(2);
  ASSERT_TRUE(qv::json_bool(social(bob, Json{{"do", "chat"}, {"to", "global"}, {"text", "seen"}}), "ok"));
  ASSERT_TRUE(wait([&] { return side->chat_list("global").size() == 12; }));
  EXPECT_EQ(side->unread(), 0);

  // The real channel id is needed: with an unknown one the first two frames could be dropped
  // before their bad fields are looked at.
  const std::string gid = node().rt->channel_ids().at("global");
  // Each frame breaks one expectation: a number as message id with an array as content, no message
  // id at all, text in place of an object, a code given as text beside entries that aren't
  // objects, a number as room, a null message, and bytes that aren't UTF-8.
  for (const std::string& f : {
           std::string(R"({"channel_message":{"channel_id":")") + gid + R"(","message_id":7,"content":[1]}})",
           std::string(R"({"channel_message":{"channel_id":")") + gid + R"(","content":"{\"n\":\"x\"}"}})",
           std::string(R"({"channel_message":"nope"})"),
           std::string(R"({"notifications":{"notifications":[{"code":"104","content":"[]"},5,null]}})"),
           std::string(R"({"notifications":{"notifications":[{"code":103,"sender_id":"zz","content":"{\"room\":7}"}]}})"),
           std::string(R"({"notifications":{"notifications":[{"code":101,"content":{"m":null}}]}})"),
           std::string("\xff\xfe not json")}) {
    node().rt->handle_frame(f);
  }
  // Twelve is the eleven counted lines plus the watched one, so none of the frames added a line.
  EXPECT_EQ(side->chat_list("global").size(), 12u);
  EXPECT_TRUE(Social::invites.empty());
}
