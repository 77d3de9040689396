// Custom-game room invites on the backend stand-in: live notifications to
// online friends only, and stored invites that lapse.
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

// A refusal still answers 200 and says so in the body's "ok" and "why", so the status check here
// holds for good and bad invites alike and the caller judges the body.
Json invite(Stand& st, const std::string& token, const std::string& to, const std::string& room) {
  Answer a = st.rpc(token, "social", Json{{"do", "invite"}, {"to", to}, {"room", room}});
  EXPECT_EQ(a.status, 200);
  return a.body;
}

// Gives the stored notifications' codes in the order the listing returns them. The tests compare
// the whole array, so an extra, missing or reordered entry fails.
Json codes(Stand& st, const std::string& token) {
  Json out = Json::array();
  const Answer a = st.call("GET", "/v2/notification?limit=100", "", Stand::bearer(token));
  EXPECT_EQ(a.status, 200);
  for (const auto& n : json_list(a.body, "notifications")) {
    out.push_back(json_int(n, "code"));
  }
  return out;
}

}  // namespace

TEST(BackendRooms, InvitesReachOnlineFriendsLiveAndNobodyElse) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto host = st.player("Hakim");
  auto guest = st.player("Ward");
  auto stranger = st.player("Sami");
  auto away = st.player("Nabil");
  auto hidden = st.player("Jamil");
  st.befriend(host, guest);
  st.befriend(host, away);
  st.befriend(host, hidden);
  Socket sg(st), sh(st);
  ASSERT_TRUE(sg.open(guest.first));
  ASSERT_TRUE(sh.open(hidden.first, false));  // connected, but not present

  Json ok = invite(st, host.first, guest.second, "shot0a1b2c");
  ASSERT_TRUE(qv::json_bool(ok, "ok")) << qv::json_dump(ok);
  const Json env = sg.next("notifications");
  const Json& list = json_list(json_obj(env, "notifications"), "notifications");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(json_int(list[0], "code"), 103);
  EXPECT_EQ(json_str(list[0], "sender_id"), host.second);
  // The fallback is true, so a notification that lacks the field fails here too; the server has to
  // send an explicit false.
  EXPECT_FALSE(qv::json_bool(list[0], "persistent", true));
  EXPECT_FALSE(json_str(list[0], "id").empty());
  // The content is JSON packed in a string, so it is parsed once more before the compare.
  EXPECT_EQ(qv::json_parse(json_str(list[0], "content")), (Json{{"room", "shot0a1b2c"}, {"n", "Hakim"}, {"f", "sayyaf"}}));
  // Live only: nothing waits in the stored list.
  EXPECT_EQ(codes(st, guest.first), Json::array({-2}));  // only the friend request

  struct Case {
    const char* what;
    std::string to, room, why;
  } cases[] = {
      {"a stranger", stranger.second, "abcd1234", "friend"},
      {"oneself", host.second, "abcd1234", "friend"},
      {"no such player", "not-a-player", "abcd1234", "friend"},
      {"a friend with no socket", away.second, "abcd1234", "offline"},
      {"a friend whose socket is not present", hidden.second, "abcd1234", "offline"},
      {"a code of 3", guest.second, "abc", "room"},
      {"a code of 17", guest.second, std::string(17, 'a'), "room"},
      {"a code with blanks and signs", guest.second, "ab c;d", "room"},
      {"no code", guest.second, "", "room"},
  };
  // These refusals come between the first accepted invite and the count of twenty below. Were any
  // of them counted, the loop after them would hit the limit early.
  for (const auto& c : cases) {
    Json a = invite(st, host.first, c.to, c.room);
    EXPECT_FALSE(qv::json_bool(a, "ok", true)) << c.what;
    EXPECT_EQ(json_str(a, "why"), c.why) << c.what;
  }

  // Twenty a minute; refusals above did not count.
  for (int i = 1; i < 20; ++i) EXPECT_TRUE(qv::json_bool(invite(st, host.first, guest.second, "room" + std::to_string(i)), "ok")) << i;
  // The first invite and the nineteen of the loop (i from 1 to 19) make twenty, so this is the
  // twenty-first inside the same minute.
  EXPECT_EQ(json_str(invite(st, host.first, guest.second, "roomlast"), "why"), "slow");
  // Past sixty seconds the earlier invites no longer count, and the same code that was just
  // refused goes through.
  st.clock_.advance_sec(61);
  EXPECT_TRUE(qv::json_bool(invite(st, host.first, guest.second, "roomlast"), "ok"));
}

TEST(BackendRooms, StoredPartyInvitesLapseAfterAMinute) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto lead = st.player("Fares");
  auto friend_ = st.player("Ghaith");
  st.befriend(lead, friend_);
  ASSERT_TRUE(qv::json_bool(st.rpc(lead.first, "social", Json{{"do", "party_invite"}, {"to", friend_.second}}).body, "ok"));
  ASSERT_TRUE(qv::json_bool(st.rpc(lead.first, "social", Json{{"do", "chat"}, {"to", friend_.second}, {"text", "yalla"}}).body,
                            "ok"));
  // In order: the friend request (-2), the party invite (104) and the direct message (101).
  EXPECT_EQ(codes(st, friend_.first), Json::array({-2, 104, 101}));
  st.clock_.advance_sec(59);
  EXPECT_EQ(codes(st, friend_.first), Json::array({-2, 104, 101}));
  // 59 + 2 makes 61 seconds since the invite; the check at 59 shows that it does not lapse early.
  st.clock_.advance_sec(2);
  // The stale invite goes; the direct message and the friend request stay.
  EXPECT_EQ(codes(st, friend_.first), Json::array({-2, 101}));
}
