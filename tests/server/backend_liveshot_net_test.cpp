// The live backend shots' whole scene against the stand-in, call by call as
// the developer mode makes them: every call is answered, and the ones the
// screens show are taken.
#include "tests/server/backend_fixture.hpp"

using backendtest::Answer;
using backendtest::Socket;
using backendtest::Stand;
using qv::Json;
using qv::json_list;
using qv::json_obj;
using qv::json_str;

// Accounts, friendships, chat, tribe and sockets build on one another, so the calls must keep
// their order. Time moves only through the fake clock, and both sockets are declared after the
// stand so that they are destroyed before the loop they hold.
TEST(BackendLiveShots, TheSceneIsAnsweredCallByCall) {
  Stand st;
  ASSERT_TRUE(st.start());
  const std::string tag = "0a1b2c";
  struct P {
    std::string token, id;
  };
  // Checks with EXPECT because a lambda that returns a value cannot use ASSERT. The device string
  // also names the match, so the three accounts report under different match ids.
  auto make = [&](const std::string& device, const std::string& name, const std::string& face, int rank, int gems) {
    P p;
    Answer a = st.call("POST", "/v2/account/authenticate/device?create=true", qv::json_dump(Json{{"id", device}}),
                       Stand::basic());
    EXPECT_EQ(a.status, 200) << device;
    p.token = json_str(a.body, "token");
    // The id is read back with the new token, because match results and friend calls name a player
    // by id.
    p.id = json_str(json_obj(st.call("GET", "/v2/account", "", Stand::bearer(p.token)).body, "user"), "id");
    EXPECT_EQ(st.rpc(p.token, "act", Json{{"do", "begin"}, {"name", name}, {"avatar", face}, {"tutorial", true}}).status,
              200);
    // Reported with the HTTP key, as a server procedure, not with the player's token.
    Answer r = st.server_rpc("match_result", Json{{"match", "shot-" + device},
                                                  {"results", Json::array({Json{{"user", p.id}, {"rank", rank},
                                                                                {"gems", gems}, {"stats", Json::object()}}})}});
    EXPECT_TRUE(qv::json_bool(r.body, "ok")) << device;
    return p;
  };
  const P a = make("d-shot-a-" + tag, "فارس42", "sayyaf", 1, 120);
  const P b = make("d-shot-b-" + tag, "سالم0a", "tajir", 2, 180);
  const P c = make("d-shot-c-" + tag, "نادر0a", "hakeem", 4, 90);
  // Runs for i = 1 and 2, giving matches shot-0a1b2c-a1 and shot-0a1b2c-a2. With the one from
  // make, a holds three first places.
  for (int i = 1; i < 3; ++i) {
    Answer r = st.server_rpc("match_result", Json{{"match", "shot-" + tag + "-a" + std::to_string(i)},
                                                  {"results", Json::array({Json{{"user", a.id}, {"rank", 1}, {"gems", 120},
                                                                                {"stats", Json{{"monsters", 30}, {"gems", 120}}}}})}});
    EXPECT_TRUE(qv::json_bool(r.body, "ok"));
  }
  EXPECT_EQ(st.rpc(a.token, "progress", Json::object()).status, 200);

  // Status and the ok flag are checked apart, so an answer of 200 that carries a refusal still
  // fails, with request and answer printed.
  auto ok = [&](const std::string& token, const Json& body) {
    Answer r = st.rpc(token, "social", body);
    EXPECT_EQ(r.status, 200) << qv::json_dump(body);
    EXPECT_TRUE(qv::json_bool(r.body, "ok")) << qv::json_dump(body) << " -> " << qv::json_dump(r.body);
    return r.body;
  };
  EXPECT_EQ(st.call("POST", "/v2/friend?ids=" + a.id, "", Stand::bearer(b.token)).status, 200);
  EXPECT_EQ(st.call("POST", "/v2/friend?ids=" + b.id, "", Stand::bearer(a.token)).status, 200);
  // Nothing from a answers this one, so it stays a one-sided request, unlike the pair above.
  EXPECT_EQ(st.call("POST", "/v2/friend?ids=" + a.id, "", Stand::bearer(c.token)).status, 200);
  ok(b.token, Json{{"do", "chat"}, {"to", "global"}, {"text", "السلام عليكم"}});
  ok(c.token, Json{{"do", "chat"}, {"to", "global"}, {"text", "وعليكم السلام، من يلعب؟"}});
  // Moves the fake clock between rounds, so no sender chats twice at the same time: b writes at 0,
  // 1.6 and 3.2 seconds.
  st.clock_.advance_sec(1.6);
  ok(b.token, Json{{"do", "chat"}, {"to", a.id}, {"text", "نلعب مباراة؟"}});
  ok(a.token, Json{{"do", "chat"}, {"to", "global"}, {"text", "جاهز!"}});
  st.clock_.advance_sec(1.6);
  ok(b.token, Json{{"do", "chat"}, {"to", "global"}, {"text", "يلا نلعب 💪"}});
  const Json made = ok(a.token, Json{{"do", "tribe_create"}, {"name", "صقور0a1"}, {"badge", "flame"}, {"color", "#E0483A"}});
  // The tribe's id comes from a's progress; the answer to the creation serves only as the failure
  // message.
  const std::string tribe =
      json_str(json_obj(st.rpc(a.token, "progress", Json::object()).body, "progress"), "tribe");
  ASSERT_FALSE(tribe.empty()) << qv::json_dump(made);
  ok(c.token, Json{{"do", "tribe_join"}, {"id", tribe}});
  st.clock_.advance_sec(1.6);
  ok(c.token, Json{{"do", "chat"}, {"to", "tribe"}, {"text", "أنا جديد هنا"}});
  ok(c.token, Json{{"do", "tribe_ask"}, {"unit", "sayyaf"}});

  // Rooms: B online on a second socket; B hosts and invites A, who is online too.
  Socket sa(st), sb(st);
  // Must be open before b invites a, since the notice is read from this socket below.
  ASSERT_TRUE(sa.open(a.token));
  ASSERT_TRUE(sb.open(b.token));
  ok(a.token, Json{{"do", "invite"}, {"to", b.id}, {"room", "9f8e7d6c5b"}});
  ok(b.token, Json{{"do", "invite"}, {"to", a.id}, {"room", "shot" + tag}});
  // Takes the first notifications envelope to reach a and drops others on the way, so b's invite
  // has to be the first one.
  const Json note = json_list(json_obj(sa.next("notifications"), "notifications"), "notifications")[0];
  // The content is JSON text inside a string and needs a second parse. The room shot0a1b2c tells
  // b's invite from the one a sent.
  EXPECT_EQ(json_str(qv::json_parse(json_str(note, "content")), "room"), "shot" + tag);

  // The founder a goes last, after c has left the tribe. b never joined one, yet its leave must
  // also answer ok. Leaving comes before the delete because it needs the account's token.
  for (const P* p : {&c, &b, &a}) {
    ok(p->token, Json{{"do", "tribe_leave"}});
    EXPECT_EQ(st.call("DELETE", "/v2/account", "", Stand::bearer(p->token)).status, 200);
  }
}
