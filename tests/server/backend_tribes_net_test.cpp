// Tribes on the backend stand-in: founding, joining, leaving, kicking, the
// leader's role passing on, and the tribe chat.
#include "tests/server/backend_fixture.hpp"

using backendtest::Stand;
using qv::Json;
using qv::json_int;
using qv::json_list;
using qv::json_obj;
using qv::json_str;

namespace {

// Only the reply's body comes back, not its status, so the tests tell success by "ok" and a
// refusal by its "why".
Json social(Stand& st, const std::string& token, Json body) { return st.rpc(token, "social", body).body; }

// Sets the balance rather than adding to it. The whole record is read and written back, so its
// other fields stay as they were.
void give_coins(Stand& st, const std::string& uid, int64_t coins) {
  Json r = st.record(uid);
  r["coins"] = coins;
  st.set_record(uid, r);
}

}  // namespace

TEST(BackendTribes, FoundingRefusals) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [t, uid] = st.player("Founder");
  // One coin short of the price: the bad names below still answer "name", so the name is judged
  // before the purse, and only the good name gets as far as "coins".
  give_coins(st, uid, 299);
  struct Case {
    std::string name;
    const char* why;
  } cases[] = {{"   ", "name"}, {std::string(17, 'a'), "name"}, {"fuck squad", "name"}, {"Desert Hawks", "coins"}};
  for (const auto& c : cases) {
    EXPECT_EQ(json_str(social(st, t, Json{{"do", "tribe_create"}, {"name", c.name}, {"badge", "b1"}, {"color", "c1"}}), "why"),
              c.why)
        << c.name;
  }
  give_coins(st, uid, 300);
  // The blanks around the name are not part of it: the plain "Desert Hawks" below already counts
  // as taken. Exactly 300 coins are enough and leave 0.
  Json made = social(st, t, Json{{"do", "tribe_create"}, {"name", " Desert Hawks "}, {"badge", "b1"}, {"color", "c1"}});
  ASSERT_TRUE(qv::json_bool(made, "ok"));
  EXPECT_EQ(json_int(json_obj(made, "progress"), "coins"), 0);
  EXPECT_EQ(json_str(json_obj(made, "progress"), "tribe"), json_str(json_obj(made, "result"), "id"));
  auto [t2, uid2] = st.player("Second");
  // Plenty of coins, so the refusal can only come from the name.
  give_coins(st, uid2, 1000);
  EXPECT_EQ(json_str(social(st, t2, Json{{"do", "tribe_create"}, {"name", "Desert Hawks"}}), "why"), "taken");
}

TEST(BackendTribes, MembersChatLeaderPassesAndKicks) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [a, a_id] = st.player("Leader");
  auto [b, b_id] = st.player("Elder");
  auto [c, c_id] = st.player("Third");
  give_coins(st, a_id, 500);
  const std::string tid =
      json_str(json_obj(social(st, a, Json{{"do", "tribe_create"}, {"name", "Oasis Guard"}}), "result"), "id");
  EXPECT_EQ(json_str(social(st, b, Json{{"do", "tribe_join"}, {"id", "nope"}}), "why"), "gone");
  ASSERT_TRUE(qv::json_bool(social(st, b, Json{{"do", "tribe_join"}, {"id", tid}}), "ok"));
  // Sets the two joins at least a second apart on the stand's clock.
  st.clock_.advance_sec(1);
  ASSERT_TRUE(qv::json_bool(social(st, c, Json{{"do", "tribe_join"}, {"id", tid}}), "ok"));
  Json view = json_obj(social(st, c, Json{{"do", "tribe"}}), "result");
  EXPECT_EQ(json_int(json_obj(view, "tribe"), "members"), 3);
  EXPECT_EQ(json_str(json_list(view, "members")[0], "role"), "leader");

  // The tribe chat reaches members only; joins are told by system lines.
  ASSERT_TRUE(qv::json_bool(social(st, b, Json{{"do", "chat"}, {"to", "tribe"}, {"text", "hello tribe"}}), "ok"));
  // A tribe's channel is "3." and the tribe's id. Messages come newest first, so the chat line
  // stands at 0 and the latest join at 1; each content is itself JSON text and is parsed a second
  // time.
  Json h = st.call("GET", "/v2/channel/3." + tid + "?limit=40", "", Stand::bearer(c)).body;
  const Json& msgs = json_list(h, "messages");
  ASSERT_GE(msgs.size(), 3u);
  EXPECT_EQ(json_str(qv::json_parse(json_str(msgs[0], "content")), "t"), "hello tribe");
  EXPECT_EQ(json_str(qv::json_parse(json_str(msgs[1], "content")), "sys"), "joined");
  auto [d, d_id] = st.player("Outsider");
  // To an outsider the channel answers 404, and a chat line to "tribe" is refused because the
  // sender has none.
  EXPECT_EQ(st.call("GET", "/v2/channel/3." + tid + "?limit=40", "", Stand::bearer(d)).status, 404);
  EXPECT_EQ(json_str(social(st, d, Json{{"do", "chat"}, {"to", "tribe"}, {"text", "hi"}}), "why"), "tribe");

  // Only the leader kicks; the kicked one gets notification 102.
  EXPECT_FALSE(qv::json_bool(social(st, b, Json{{"do", "tribe_kick"}, {"id", c_id}}), "ok"));
  ASSERT_TRUE(qv::json_bool(social(st, a, Json{{"do", "tribe_kick"}, {"id", c_id}}), "ok"));
  bool kicked = false;
  const Json notes = st.call("GET", "/v2/notification?limit=100", "", Stand::bearer(c)).body;
  // Other notifications may be in the list too, so one with the code anywhere in it is enough.
  for (const auto& n : json_list(notes, "notifications")) kicked = kicked || json_int(n, "code") == 102;
  EXPECT_TRUE(kicked);
  EXPECT_TRUE(json_obj(social(st, c, Json{{"do", "tribe"}}), "result")["tribe"].is_null());

  // The founder leaves: the longest member leads.
  social(st, a, Json{{"do", "tribe_leave"}});
  // The third player was kicked above, so b is the only one left to take the lead, and must be the
  // one who asks.
  view = json_obj(social(st, b, Json{{"do", "tribe"}}), "result");
  ASSERT_EQ(json_list(view, "members").size(), 1u);
  EXPECT_EQ(json_str(json_list(view, "members")[0], "role"), "leader");
  // The last one out ends the tribe.
  social(st, b, Json{{"do", "tribe_leave"}});
  // The stand held no other tribe, so an empty list means this one is gone; a player without a
  // tribe may still ask for the list.
  EXPECT_TRUE(json_list(json_obj(social(st, b, Json{{"do", "tribes"}}), "result"), "tribes").empty());
}
