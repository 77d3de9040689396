// The seed file's content on the backend stand-in: news with gifts and
// pictures, threads with the team, and the house procedures.
#include "game/skin_rules.hpp"
#include "tests/server/backend_fixture.hpp"

using backendtest::Answer;
using backendtest::Stand;
using qv::Json;
using qv::json_int;
using qv::json_list;
using qv::json_obj;
using qv::json_str;

namespace {

// Loads two posts, one plain and one with a picture and a gift, and two house accounts. Pictures
// are keyed by the post's id as a string. A failed ASSERT here leaves only this function, so the
// test calling it would run on.
void seed(Stand& st) {
  const Json s{{"news", Json::array({Json{{"id", 1}, {"at", 1798900000}, {"title_ar", "أهلًا"}, {"title_en", "Hello"}},
                                     Json{{"id", 2}, {"img", true}, {"gift", Json{{"coins", 250}, {"chest", 3}}}}})},
               {"pictures", Json{{"2", "iVBORw0KGgo="}}},
               {"house", Json::array({Json{{"device", "house-device-one"}, {"name", "Saif"}, {"persona", Json{{"seed", 7}}}},
                                      Json{{"device", "house-device-two"}, {"name", "Noor"}}})},
               {"house_config", Json{{"on", true}, {"join", 2}}}};
  ASSERT_TRUE(st.seed(s));
}

// Gives back the body alone, without its status, so the tests read a refusal from "ok" and "why".
Json social(Stand& st, const std::string& token, Json body) { return st.rpc(token, "social", body).body; }

// Goes through the server's own call, not a player's token. The status is expected to be 200 even
// for a refusal, which shows as a false "ok" in the body.
Json admin(Stand& st, Json body) {
  Answer a = st.server_rpc("admin", body);
  EXPECT_EQ(a.status, 200);
  return a.body;
}

}  // namespace

TEST(BackendContent, NewsGiftsOnceAndPictures) {
  Stand st;
  ASSERT_TRUE(st.start());
  seed(st);
  auto [token, uid] = st.player("Malik");
  Json n = social(st, token, Json{{"do", "news"}});
  EXPECT_EQ(json_list(json_obj(n, "result"), "posts").size(), 2u);
  EXPECT_EQ(json_str(json_obj(social(st, token, Json{{"do", "news_image"}, {"id", 2}}), "result"), "b64"), "iVBORw0KGgo=");
  Json took = social(st, token, Json{{"do", "news_take"}, {"id", 2}});
  ASSERT_TRUE(qv::json_bool(took, "ok"));
  // The balance equals the gift exactly, so this also holds a new player to starting without
  // coins.
  EXPECT_EQ(json_int(json_obj(took, "progress"), "coins"), 250);
  EXPECT_EQ(json_list(json_obj(took, "progress"), "chests").size(), 1u);
  EXPECT_EQ(json_list(json_obj(took, "result"), "taken"), Json::array({2}));
  // A second take names its reason, so a client can tell a gift already taken from one that never
  // was.
  EXPECT_EQ(json_str(social(st, token, Json{{"do", "news_take"}, {"id", 2}}), "why"), "taken");
  EXPECT_FALSE(qv::json_bool(social(st, token, Json{{"do", "news_take"}, {"id", 1}}), "ok"));  // no gift
}

TEST(BackendContent, SkinGiftsAreOwnedOnceAndNotWorn) {
  Stand st;
  ASSERT_TRUE(st.start());
  // The id comes from the game's own rules, so the test follows them when skins change; the check
  // after it stops an empty id from turning the gift into "faris/" with nothing behind it.
  const std::string skin(qv::SkinRules::skin_at("faris", 1));
  ASSERT_FALSE(skin.empty());
  // Post 5 gives a skin and coins, post 6 the same skin again, and post 7 a skin of a fighter that
  // does not exist, with pearls beside it.
  const Json s{{"news", Json::array({Json{{"id", 5}, {"gift", Json{{"skin", "faris/" + skin}, {"coins", 40}}}},
                                     Json{{"id", 6}, {"gift", Json{{"skin", "faris/" + skin}}}},
                                     Json{{"id", 7}, {"gift", Json{{"skin", "nobody/nothing"}, {"pearls", 9}}}}})}};
  ASSERT_TRUE(st.seed(s));
  auto [token, uid] = st.player("Zuhair");
  Json took = social(st, token, Json{{"do", "news_take"}, {"id", 5}});
  ASSERT_TRUE(qv::json_bool(took, "ok"));
  const Json entry = json_obj(json_obj(json_obj(took, "progress"), "skins"), "faris");
  // The skin lands in "own" while "on" stays empty: a gift adds to the wardrobe without changing
  // what the fighter wears.
  EXPECT_EQ(json_list(entry, "own"), Json::array({skin}));
  EXPECT_EQ(json_str(entry, "on"), "");
  EXPECT_EQ(json_int(json_obj(took, "progress"), "coins"), 40);
  EXPECT_EQ(json_str(social(st, token, Json{{"do", "news_take"}, {"id", 5}}), "why"), "taken");
  // The same skin from another post is not owned twice; an unknown one gives nothing but the rest.
  took = social(st, token, Json{{"do", "news_take"}, {"id", 6}});
  EXPECT_EQ(json_list(json_obj(json_obj(json_obj(took, "progress"), "skins"), "faris"), "own"), Json::array({skin}));
  took = social(st, token, Json{{"do", "news_take"}, {"id", 7}});
  ASSERT_TRUE(qv::json_bool(took, "ok"));
  EXPECT_FALSE(json_obj(json_obj(took, "progress"), "skins").contains("nobody"));
  // All three posts count as taken, also the one whose skin was already owned and the one whose
  // skin is unknown, so neither can be claimed again.
  EXPECT_EQ(json_list(json_obj(took, "result"), "taken"), Json::array({5, 6, 7}));
}

TEST(BackendContent, FiveTeamMessagesADay) {
  Stand st;
  // The clock jumps a whole day below and the same token is used after it, so it has to live
  // longer than that.
  st.cfg.token_life = 3 * 86400;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("Hamza");
  // Length is judged after trimming, so " a " is one character. A refused message does not count
  // toward the day's five, as the loop below still gets all of its five through.
  EXPECT_EQ(json_str(social(st, token, Json{{"do", "contact_send"}, {"kind", "idea"}, {"text", " a "}}), "why"), "short");
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(qv::json_bool(social(st, token, Json{{"do", "contact_send"}, {"kind", "idea"}, {"text", "more maps"}}), "ok"));
  }
  EXPECT_EQ(json_str(social(st, token, Json{{"do", "contact_send"}, {"kind", "idea"}, {"text", "more maps"}}), "why"),
            "too_many");
  // The sixth message left no thread behind: the list holds the five that were accepted.
  EXPECT_EQ(json_list(json_obj(social(st, token, Json{{"do", "contact_list"}}), "result"), "messages").size(), 5u);
  // One day on, the same player may write again, though the five older threads are still there.
  st.clock_.advance_sec(86400);
  EXPECT_TRUE(qv::json_bool(social(st, token, Json{{"do", "contact_send"}, {"kind", "bug"}, {"text", "next day"}}), "ok"));
}

TEST(BackendContent, RepliesSeenAnswersAndReports) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("Adnan");
  auto [other, other_uid] = st.player("Badi");
  ASSERT_TRUE(qv::json_bool(social(st, token, Json{{"do", "contact_send"}, {"kind", "problem"}, {"text", "lost coins"}}), "ok"));
  // The team answers (written by the operator straight into the record).
  Json rec = st.record(uid);
  // "fresh" is the mark that counts a thread as unread, so it is set along with the team's
  // message; the message is added to the one the player's own text already made.
  rec["contact"][0]["fresh"] = true;
  rec["contact"][0]["msgs"].push_back(Json{{"who", "team"}, {"text", "looking"}, {"at", 1}});
  st.set_record(uid, rec);
  EXPECT_EQ(json_int(json_obj(social(st, token, Json{{"do", "contact_list"}}), "result"), "unread"), 1);
  // Asking with "seen" clears the mark, and its own answer already shows the new count. The plain
  // list after it shows that the change was stored.
  EXPECT_EQ(json_int(json_obj(social(st, token, Json{{"do", "contact_list"}, {"seen", true}}), "result"), "unread"), 0);
  EXPECT_EQ(json_int(json_obj(social(st, token, Json{{"do", "contact_list"}}), "result"), "unread"), 0);

  Json r = social(st, token, Json{{"do", "contact_reply"}, {"id", 1}, {"text", "thank you"}});
  ASSERT_TRUE(qv::json_bool(r, "ok"));
  const Json t = json_list(json_obj(r, "result"), "messages")[0];
  // The player's question, the team's answer and this reply, oldest first, so the new text is at
  // index 2.
  ASSERT_EQ(json_list(t, "msgs").size(), 3u);
  EXPECT_EQ(json_str(json_list(t, "msgs")[2], "text"), "thank you");
  EXPECT_GT(json_int(t, "last"), 0);
  // Thread 9 does not exist, which is "none"; "ok" to a thread that does exist is refused for its
  // length of two characters.
  EXPECT_EQ(json_str(social(st, token, Json{{"do", "contact_reply"}, {"id", 9}, {"text", "thank you"}}), "why"), "none");
  EXPECT_EQ(json_str(social(st, token, Json{{"do", "contact_reply"}, {"id", 1}, {"text", "ok"}}), "why"), "short");

  // A thread of the older form (one question, one answer, no "msgs"): a reply
  // keeps both, and the list reads it as messages.
  rec = st.record(uid);
  // The question sits in "text" and "at", the answer in "reply" and "reply_at", with no list of
  // messages at all.
  rec["contact"].push_back(Json{{"id", 2}, {"kind", "idea"}, {"at", 5}, {"last", 6}, {"text", "more maps"},
                                {"reply", "soon"}, {"reply_at", 6}});
  st.set_record(uid, rec);
  // Copies out the thread at index 1, the one just added behind the first.
  auto second = [](const Json& answer) { return json_list(json_obj(answer, "result"), "messages")[1]; };
  const Json listed = second(social(st, token, Json{{"do", "contact_list"}}));
  ASSERT_EQ(json_list(listed, "msgs").size(), 2u);
  EXPECT_EQ(json_str(json_list(listed, "msgs")[1], "who"), "team");
  r = social(st, token, Json{{"do", "contact_reply"}, {"id", 2}, {"text", "and modes"}});
  ASSERT_TRUE(qv::json_bool(r, "ok"));
  // Kept in a variable of its own because msgs below may refer into it; taken straight from the
  // call's result, the reference could outlive the thread.
  const Json replied = second(r);
  const Json& msgs = json_list(replied, "msgs");
  ASSERT_EQ(msgs.size(), 3u);
  // The old fields became messages with their own times, 5 for the question and 6 for the answer,
  // and the reply went in after them.
  EXPECT_EQ(msgs[0], (Json{{"who", "player"}, {"text", "more maps"}, {"at", 5}}));
  EXPECT_EQ(msgs[1], (Json{{"who", "team"}, {"text", "soon"}, {"at", 6}}));
  EXPECT_EQ(json_str(msgs[2], "text"), "and modes");
  EXPECT_FALSE(st.record(uid)["contact"][1].contains("reply")) << "stored in the one form";

  // An empty why stands for a report that is accepted. Reporting oneself and reporting a player
  // who does not exist both give "gone", and a reason outside the known ones gives "reason".
  struct Case {
    std::string user, reason, why;
  } cases[] = {{other_uid, "chat", ""},          {other_uid, "cheat", ""},  // a second one the same day replaces it
               {other_uid, "rude", "reason"},    {uid, "name", "gone"},
               {"no-such-player", "name", "gone"}};
  for (const auto& c : cases) {
    Json a = social(st, token, Json{{"do", "report"}, {"user", c.user}, {"reason", c.reason}});
    EXPECT_EQ(qv::json_bool(a, "ok"), c.why.empty()) << c.reason;
    EXPECT_EQ(json_str(a, "why"), c.why) << c.reason;
  }
  // Reads the table itself, since the answers do not show what was stored. uid is the reporter
  // here: two reports were accepted, but there is one row, holding the later reason, and the
  // second step finds no other.
  qv::backend::Stmt* q = st.server->service().db().q("SELECT reason FROM reports WHERE uid=?");
  ASSERT_TRUE(q && q->bind(uid).step());
  EXPECT_EQ(q->col_text(0), "cheat");
  EXPECT_FALSE(q->step());
}

TEST(BackendContent, HouseProceduresServeTheSeedsAccounts) {
  Stand st;
  ASSERT_TRUE(st.start());
  seed(st);
  seed(st);  // loading again makes no second set of accounts
  // The two accounts come back in the order of the seed, which the uses of index 0 below depend
  // on.
  const Json rows = json_list(json_obj(admin(st, Json{{"do", "house_list"}}), "result"), "house");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(json_str(rows[0], "name"), "Saif");
  EXPECT_EQ(json_int(json_obj(rows[0], "persona"), "seed"), 7);
  const std::string house = json_str(rows[0], "id");
  // The house runner signs its accounts in by device, never creating one.
  Answer in = st.call("POST", "/v2/account/authenticate/device?create=false", qv::json_dump(Json{{"id", "house-device-one"}}),
                      Stand::basic());
  // Signing in by the seed's device reaches the very account house_list named, as the id read back
  // with its token shows; a device the seed does not know gets a 4xx with create=false.
  ASSERT_EQ(in.status, 200);
  const std::string house_token = json_str(in.body, "token");
  EXPECT_EQ(json_str(json_obj(st.call("GET", "/v2/account", "", Stand::bearer(house_token)).body, "user"), "id"), house);
  EXPECT_EQ(st.call("POST", "/v2/account/authenticate/device?create=false", qv::json_dump(Json{{"id", "house-device-nine"}}),
                    Stand::basic()).status / 100, 4);
  EXPECT_EQ(json_obj(json_obj(admin(st, Json{{"do", "house_config"}}), "result"), "config"),
            (Json{{"on", true}, {"join", 2}}));
  // The drift shows in the next house_list as 12 trophies. An id that is no house account is
  // refused, so this call cannot change a player's record.
  admin(st, Json{{"do", "house_drift"}, {"id", house}, {"matches", 1}, {"wins", 1}, {"trophies", 12}});
  EXPECT_EQ(json_int(json_list(json_obj(admin(st, Json{{"do", "house_list"}}), "result"), "house")[0], "trophies"), 12);
  EXPECT_FALSE(qv::json_bool(admin(st, Json{{"do", "house_drift"}, {"id", "not-a-house"}, {"trophies", 5}}), "ok"));

  auto [token, uid] = st.player("Omar");
  // Asks for friendship with the house account; it shows up below as an ask, and stays one until
  // the house accepts.
  st.call("POST", "/v2/friend?ids=" + house, "", Stand::bearer(token));
  ASSERT_TRUE(qv::json_bool(social(st, token, Json{{"do", "chat"}, {"to", "global"}, {"text", "anyone here?"}}), "ok"));
  // Collects what happened in the last 20 seconds: friend requests as asks, global chat as lines,
  // and direct messages as dms, which are still empty at this point.
  Json news = json_obj(admin(st, Json{{"do", "house_news"}, {"seconds", 20}}), "result");
  ASSERT_EQ(json_list(news, "asks").size(), 1u);
  EXPECT_EQ(json_list(news, "asks")[0], (Json{{"house", house}, {"from", uid}}));
  ASSERT_EQ(json_list(news, "lines").size(), 1u);
  EXPECT_EQ(json_str(json_list(news, "lines")[0], "t"), "anyone here?");
  EXPECT_TRUE(json_list(news, "dms").empty());

  admin(st, Json{{"do", "house_accept"}, {"id", house}, {"from", uid}});
  Answer friends = st.call("GET", "/v2/friend?limit=100", "", Stand::bearer(token));
  ASSERT_EQ(json_list(friends.body, "friends").size(), 1u);
  // State 0 is a friendship both sides agreed to.
  EXPECT_EQ(json_int(json_list(friends.body, "friends")[0], "state"), 0);
  // The clock moves two seconds here and again below, 4 in all, so everything said so far is still
  // inside the 20 seconds asked for at the end.
  st.clock_.advance_sec(2);
  ASSERT_TRUE(qv::json_bool(social(st, token, Json{{"do", "chat"}, {"to", house}, {"text", "hi"}}), "ok"));
  news = json_obj(admin(st, Json{{"do", "house_news"}, {"seconds", 20}}), "result");
  // A direct message is reported by the house account it went to and the player who sent it,
  // without its text.
  EXPECT_EQ(json_list(news, "dms")[0], (Json{{"house", house}, {"u", uid}}));
  // The house answers in the global chat and directly.
  EXPECT_TRUE(qv::json_bool(admin(st, Json{{"do", "house_say"}, {"id", house}, {"text", "salam"}, {"to", "global"}}), "ok"));
  st.clock_.advance_sec(2);
  EXPECT_TRUE(qv::json_bool(admin(st, Json{{"do", "house_say"}, {"id", house}, {"text", "ahlan"}, {"to", uid}}), "ok"));
  Answer h = st.call("GET", "/v2/channel/2.global?limit=40&forward=false", "", Stand::bearer(token));
  // With forward=false the newest message comes first, so index 0 is the house's "salam" and not
  // the player's earlier question.
  EXPECT_EQ(json_str(json_list(h.body, "messages")[0], "sender_id"), house);
  // House lines are not news for the house.
  news = json_obj(admin(st, Json{{"do", "house_news"}, {"seconds", 20}}), "result");
  // The global chat now holds two lines, but only the player's is listed; otherwise a house
  // account could end up answering itself.
  EXPECT_EQ(json_list(news, "lines").size(), 1u);
}
