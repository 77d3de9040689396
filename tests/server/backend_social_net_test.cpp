// The backend stand-in's friends, notifications, chat and realtime socket
// over loopback.
#include "tests/server/backend_fixture.hpp"

using backendtest::Answer;
using backendtest::Socket;
using backendtest::Stand;
using qv::Json;
using qv::json_int;
using qv::json_list;
using qv::json_obj;
using qv::json_str;

namespace {

// Maps each listed user's id to the state seen from the token's side. Use count() to check that
// someone is gone: operator[] would give 0 for a missing id, and 0 is also the state of two
// friends.
std::map<std::string, int> states(Stand& st, const std::string& token) {
  std::map<std::string, int> out;
  Answer a = st.call("GET", "/v2/friend?limit=100", "", Stand::bearer(token));
  EXPECT_EQ(a.status, 200);
  for (const auto& f : json_list(a.body, "friends")) {
    out[json_str(json_obj(f, "user"), "id")] = static_cast<int>(json_int(f, "state"));
  }
  return out;
}

Json notes(Stand& st, const std::string& token) {
  return json_list(st.call("GET", "/v2/notification?limit=100", "", Stand::bearer(token)).body, "notifications");
}

// The target is "global" or a player's id. The whole answer is returned because a refusal is told
// by "ok" and "why" in the body.
Answer chat(Stand& st, const std::string& token, const std::string& to, const std::string& text) {
  return st.rpc(token, "social", Json{{"do", "chat"}, {"to", to}, {"text", text}});
}

}  // namespace

TEST(BackendSocial, FriendRequestsAcceptsBlocksAndTheirNotifications) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [a, a_id] = st.player("Amir");
  auto [b, b_id] = st.player("Basel");
  ASSERT_EQ(st.call("POST", "/v2/friend?ids=" + b_id, "", Stand::bearer(a)).status, 200);
  // One request is seen from two sides: 1 for the player who asked and 2 for the one who was
  // asked.
  EXPECT_EQ(states(st, a)[b_id], 1);
  EXPECT_EQ(states(st, b)[a_id], 2);
  Json nb = notes(st, b);
  ASSERT_EQ(nb.size(), 1u);
  EXPECT_EQ(json_int(nb[0], "code"), -2);
  EXPECT_EQ(json_str(nb[0], "sender_id"), a_id);

  // Accepting is the same call made the other way round; there is no route of its own for it. Both
  // sides then turn to 0.
  ASSERT_EQ(st.call("POST", "/v2/friend?ids=" + a_id, "", Stand::bearer(b)).status, 200);
  EXPECT_EQ(states(st, a)[b_id], 0);
  EXPECT_EQ(states(st, b)[a_id], 0);
  Json na = notes(st, a);
  ASSERT_EQ(na.size(), 1u);
  // The player who asked is told of the acceptance by -3.
  EXPECT_EQ(json_int(na[0], "code"), -3);
  // The friend list's user record carries the name and the metadata.
  Answer list = st.call("GET", "/v2/friend?limit=100", "", Stand::bearer(a));
  const Json user = json_obj(json_list(list.body, "friends")[0], "user");
  EXPECT_EQ(json_str(user, "display_name"), "Basel");
  // The metadata is JSON inside a string and needs a parse of its own.
  EXPECT_EQ(json_str(qv::json_parse(json_str(user, "metadata")), "f"), "sayyaf");

  // Deleted by repeated ids.
  auto [c, c_id] = st.player("Camil");
  // A third player's request gives b a second stored notification beside a's, so that two ids can
  // be deleted in one call.
  st.call("POST", "/v2/friend?ids=" + b_id, "", Stand::bearer(c));
  nb = notes(st, b);
  ASSERT_EQ(nb.size(), 2u);
  ASSERT_EQ(st.call("DELETE", "/v2/notification?ids=" + json_str(nb[0], "id") + "&ids=" + json_str(nb[1], "id"), "",
                    Stand::bearer(b)).status, 200);
  EXPECT_TRUE(notes(st, b).empty());

  // A block ends the friendship, and a blocked player's requests go nowhere.
  ASSERT_EQ(st.call("POST", "/v2/friend/block?ids=" + a_id, "", Stand::bearer(b)).status, 200);
  // Only the one who blocks keeps an entry, with state 3. The blocked side's entry is gone
  // altogether.
  EXPECT_EQ(states(st, b)[a_id], 3);
  EXPECT_EQ(states(st, a).count(b_id), 0u);
  // The status is left unchecked on purpose of the next two lines: what matters is that the
  // request leaves no state with a and no notification with b.
  st.call("POST", "/v2/friend?ids=" + b_id, "", Stand::bearer(a));
  EXPECT_EQ(states(st, a).count(b_id), 0u);
  EXPECT_TRUE(notes(st, b).empty());
  // The call that removes a friend also lifts a block.
  ASSERT_EQ(st.call("DELETE", "/v2/friend?ids=" + a_id, "", Stand::bearer(b)).status, 200);
  EXPECT_EQ(states(st, b).count(a_id), 0u);
}

TEST(BackendSocial, ChatLinesAreCutMaskedPacedAndDirectOnlyBetweenFriends) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [a, a_id] = st.player("Hadi");
  auto [b, b_id] = st.player("Nour");
  const std::string longer = "  " + std::string(70, 'x') + "  ";
  Answer first = chat(st, a, "global", longer);
  ASSERT_TRUE(qv::json_bool(first.body, "ok"));
  const Json line = json_obj(first.body, "result");
  // The blanks are trimmed before the cut to 60. The other way round, the two leading blanks would
  // take up room and only 58 letters would be left.
  EXPECT_EQ(json_str(line, "t"), std::string(60, 'x'));
  EXPECT_EQ(json_str(line, "n"), "Hadi");
  EXPECT_EQ(json_str(line, "f"), "sayyaf");
  EXPECT_EQ(json_str(chat(st, a, "global", "again").body, "why"), "slow");  // within a second
  st.clock_.advance_sec(1.1);
  // The word becomes three asterisks whatever its length, and the sender's own answer is masked as
  // well.
  EXPECT_EQ(json_str(json_obj(chat(st, a, "global", "fuck this").body, "result"), "t"), "*** this");
  st.clock_.advance_sec(1.1);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(qv::json_bool(chat(st, a, "global", "line " + std::to_string(i)).body, "ok")) << i;
    st.clock_.advance_sec(1.1);
  }
  // Eight lines were accepted within the minute: the long one, the masked one and these six. The
  // refused "again" is not counted, or the sixth would have failed already. The clock moved 1.1
  // seconds after the last line, so the pace of a second is not the cause here.
  EXPECT_EQ(json_str(chat(st, a, "global", "ninth").body, "why"), "slow");  // eight a minute
  st.clock_.advance_sec(60);
  EXPECT_TRUE(qv::json_bool(chat(st, a, "global", "later").body, "ok"));

  Answer h = st.call("GET", "/v2/channel/2.global?limit=3&forward=false", "", Stand::bearer(b));
  ASSERT_EQ(h.status, 200);
  const Json& msgs = json_list(h.body, "messages");
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(json_str(qv::json_parse(json_str(msgs[0], "content")), "t"), "later");  // newest first
  EXPECT_EQ(json_str(msgs[0], "sender_id"), a_id);
  bool masked = false;
  // The limit of 40 is more than the lines sent so far, so the masking is checked on the whole
  // stored history and not just on the sender's answer.
  Answer all = st.call("GET", "/v2/channel/2.global?limit=40&forward=false", "", Stand::bearer(b));
  for (const auto& m : json_list(all.body, "messages")) {
    const std::string t = json_str(qv::json_parse(json_str(m, "content")), "t");
    EXPECT_EQ(t.find("fuck"), std::string::npos);
    masked = masked || t.find("***") != std::string::npos;
  }
  EXPECT_TRUE(masked);

  // Keeps the pace limit out of the way, so the refusal below can only be about friendship.
  st.clock_.advance_sec(2);
  EXPECT_EQ(json_str(chat(st, a, b_id, "hello").body, "why"), "friend");
  st.call("POST", "/v2/friend?ids=" + b_id, "", Stand::bearer(a));
  st.call("POST", "/v2/friend?ids=" + a_id, "", Stand::bearer(b));
  Answer dm = chat(st, a, b_id, "hello");
  ASSERT_TRUE(qv::json_bool(dm.body, "ok"));
  Json note;
  // The friend request above left a notification as well, so the one for the message is picked out
  // by its code.
  for (const auto& n : notes(st, b)) {
    if (json_int(n, "code") == 101) note = n;
  }
  ASSERT_FALSE(note.is_null());
  // The notification points to the message by its id, so the client can match the two.
  EXPECT_EQ(json_str(qv::json_parse(json_str(note, "content")), "m"), json_str(json_obj(dm.body, "result"), "id"));
  // A direct channel is read only by its two players.
  const std::string channel = a_id < b_id ? "4." + a_id + "." + b_id : "4." + b_id + "." + a_id;
  // Both players share one channel id, built with the smaller user id first, so it comes out the
  // same from either side.
  EXPECT_EQ(json_list(st.call("GET", "/v2/channel/" + channel + "?limit=40", "", Stand::bearer(b)).body, "messages")
                .size(), 1u);
  auto [c, c_id] = st.player("Rami");
  // An outsider gets 404, the answer for something that is not there, and not an empty list.
  EXPECT_EQ(st.call("GET", "/v2/channel/" + channel + "?limit=40", "", Stand::bearer(c)).status, 404);
}

TEST(BackendSocial, RealtimeChecksTheTokenBeforeTheUpgrade) {
  Stand st;
  ASSERT_TRUE(st.start());
  // No token at all, and one with three parts that is not a real token; neither gets as far as an
  // open socket.
  for (const std::string token : {"", "a.b.c"}) {
    Socket s(st);
    EXPECT_FALSE(s.open(token));
  }
  auto [a, a_id] = st.player("Salim");
  Socket s(st);
  EXPECT_TRUE(s.open(a));
}

TEST(BackendSocial, RealtimePresenceChannelsAndErrors) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [a, a_id] = st.player("Yusuf");
  auto [b, b_id] = st.player("Zaid");
  Socket sb(st);
  ASSERT_TRUE(sb.open(b));
  // The cid comes back in the answer, which is how a reply is matched to its request among the
  // events that arrive on the same socket.
  sb.ws.send_text(qv::json_dump(Json{{"status_follow", Json{{"user_ids", Json::array({a_id})}}}, {"cid", "1"}}));
  Json ans = sb.next("status");
  EXPECT_EQ(json_str(ans, "cid"), "1");
  // The one followed is not connected yet, so the list is empty, but the follow stands: the join
  // below is sent because of it.
  EXPECT_TRUE(json_list(json_obj(ans, "status"), "presences").empty());

  // This socket must open after the follow above. Opened earlier, it would be in the first answer
  // and there would be no join event to wait for.
  Socket sa(st);
  ASSERT_TRUE(sa.open(a));
  Json ev = sb.next("status_presence_event");
  ASSERT_EQ(json_list(json_obj(ev, "status_presence_event"), "joins").size(), 1u);
  EXPECT_EQ(json_str(json_list(json_obj(ev, "status_presence_event"), "joins")[0], "user_id"), a_id);

  // A status change: the old presence leaves and the new one joins.
  sa.ws.send_text(R"({"status_update":{"status":"match"}})");
  ev = json_obj(sb.next("status_presence_event"), "status_presence_event");
  ASSERT_EQ(json_list(ev, "leaves").size(), 1u);
  ASSERT_EQ(json_list(ev, "joins").size(), 1u);
  EXPECT_EQ(json_str(json_list(ev, "joins")[0], "status"), "match");

  // Joins: the global room; a direct channel only between friends.
  sb.ws.send_text(R"({"channel_join":{"target":"global","type":1,"persistence":true,"hidden":false},"cid":"2"})");
  Json joined = sb.next("channel");
  EXPECT_EQ(json_str(json_obj(joined, "channel"), "id"), "2.global");
  // These two never became friends, so the direct channel is refused with an error that carries
  // the request's cid.
  sb.ws.send_text(qv::json_dump(Json{{"channel_join", Json{{"target", a_id}, {"type", 2}}}, {"cid", "3"}}));
  Json refused = sb.next("error");
  EXPECT_EQ(json_str(refused, "cid"), "3");
  // The line is sent over HTTP and reaches the socket because that socket joined the global
  // channel before.
  Answer line = chat(st, a, "global", "salam");
  ASSERT_TRUE(qv::json_bool(line.body, "ok"));
  Json msg = json_obj(sb.next("channel_message"), "channel_message");
  EXPECT_EQ(json_str(msg, "channel_id"), "2.global");
  EXPECT_EQ(json_str(qv::json_parse(json_str(msg, "content")), "t"), "salam");

  // Lines are not sent on the socket; unknown envelopes get an error.
  sb.ws.send_text(R"({"channel_message_send":{"channel_id":"2.global","content":"{}"},"cid":"4"})");
  EXPECT_EQ(json_str(sb.next("error"), "cid"), "4");
  sb.ws.send_text(R"({"mystery":{},"cid":"5"})");
  EXPECT_EQ(json_str(sb.next("error"), "cid"), "5");

  // The other one leaves.
  sa.ws.close();
  // Closing the socket is enough; the server tells the followers without any farewell message.
  ev = json_obj(sb.next("status_presence_event"), "status_presence_event");
  EXPECT_EQ(json_list(ev, "leaves").size(), 1u);
}

TEST(BackendSocial, RealtimeClosesOnBadFramesAndDeletion) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [a, a_id] = st.player("Tariq");
  struct Case {
    const char* what;
    std::string frame;
  } cases[] = {{"not JSON", "hello"},
               {"JSON but not an object", "[1,2]"},
               {"over 16 KiB", R"({"status_update":{"status":")" + std::string(16 * 1024, 's') + "\"}}"}};
  // Each frame ends its connection, so each case opens a new one. The last frame is valid JSON of
  // a known kind: 16384 letters plus the wrapping put it over 16 KiB, so its size alone closes the
  // socket.
  for (const auto& c : cases) {
    Socket s(st);
    ASSERT_TRUE(s.open(a)) << c.what;
    s.ws.send_text(c.frame);
    EXPECT_TRUE(s.closed()) << c.what;
  }
  Socket s(st);
  ASSERT_TRUE(s.open(a));
  // The account goes over HTTP while its socket is open, and the server has to close that socket
  // itself.
  ASSERT_EQ(st.call("DELETE", "/v2/account", "", Stand::bearer(a)).status, 200);
  EXPECT_TRUE(s.closed());
}

namespace {

// The presence events a socket holds after a round trip of its own: the
// server answers in order, so anything sent to it before is in by then.
std::vector<Json> presence_events(Socket& s, const std::string& cid) {
  // Forgets what earlier steps left behind, so only the events that arrive from here on, up to the
  // answer, are returned.
  s.seen.clear();
  // Following nobody changes nothing and still gets an answer, which makes it a plain marker in
  // the stream.
  s.ask(Json{{"status_follow", Json{{"user_ids", Json::array()}}}}, cid);
  std::vector<Json> out;
  for (const auto& e : s.seen) {
    if (e.contains("status_presence_event")) out.push_back(e["status_presence_event"]);
  }
  return out;
}

}  // namespace

TEST(BackendSocial, UnfollowingSendsLeavesAndStopsPresence) {
  struct Case {
    const char* what;
    int how;  // 0 "status_unfollow", 1 the friendship removed, 2 the friend blocked
  } cases[] = {{"unfollowed", 0}, {"friendship removed", 1}, {"blocked", 2}};
  // The three ways to stop following must look the same to the follower: one leave and then
  // silence.
  for (const auto& c : cases) {
    Stand st;
    ASSERT_TRUE(st.start());
    auto a = st.player("Omar");
    auto b = st.player("Bilal");
    st.befriend(a, b);
    Socket sa(st), sb(st);
    ASSERT_TRUE(sa.open(a.first));
    ASSERT_TRUE(sb.open(b.first));
    // The friend is already online, so the presence comes in the answer itself and not as a later
    // event.
    Json followed = sb.ask(Json{{"status_follow", Json{{"user_ids", Json::array({a.second})}}}}, "1");
    const Json& here = json_list(json_obj(followed, "status"), "presences");
    ASSERT_EQ(here.size(), 1u) << c.what;
    // Kept to check that the leave names this very session and not just the same user.
    const std::string session = json_str(here[0], "session_id");

    std::vector<Json> evs;
    if (c.how == 0) {
      // Cleared first, so that the events gathered while waiting for the answer belong to this
      // unfollow.
      sb.seen.clear();
      Json done = sb.ask(Json{{"status_unfollow", Json{{"user_ids", Json::array({a.second})}}}}, "2");
      EXPECT_FALSE(done.is_null()) << c.what;
      for (const auto& e : sb.seen) {
        if (e.contains("status_presence_event")) evs.push_back(e["status_presence_event"]);
      }
    } else {
      const std::string path = c.how == 1 ? "/v2/friend?ids=" : "/v2/friend/block?ids=";
      // Removing and blocking go over HTTP, so nothing on the socket marks when the events are in.
      // The round trip on the next line serves for that.
      ASSERT_EQ(st.call(c.how == 1 ? "DELETE" : "POST", path + a.second, "", Stand::bearer(b.first)).status, 200);
      evs = presence_events(sb, "3");
    }
    // b is told, once, that a's session left...
    ASSERT_EQ(evs.size(), 1u) << c.what;
    EXPECT_TRUE(json_list(evs[0], "joins").empty()) << c.what;
    ASSERT_EQ(json_list(evs[0], "leaves").size(), 1u) << c.what;
    EXPECT_EQ(json_str(json_list(evs[0], "leaves")[0], "session_id"), session) << c.what;
    EXPECT_EQ(json_str(json_list(evs[0], "leaves")[0], "user_id"), a.second) << c.what;
    // ...and hears no more of it.
    ASSERT_FALSE(sa.ask(Json{{"status_update", Json{{"status", "match"}}}}, "9").is_null()) << c.what;
    // The status change was answered before this round trip starts, so an event for it would
    // already be on its way to b ahead of the marker's answer.
    const std::vector<Json> after = presence_events(sb, "4");
    EXPECT_TRUE(after.empty()) << c.what;
  }
}
