// The tribe week, card requests and gifts, the player board, friend
// suggestions and player cards on the backend stand-in.
#include "server/backend/tribes.hpp"
#include "tests/server/backend_fixture.hpp"

using backendtest::kSunday;
using backendtest::Stand;
using qv::Json;
using qv::json_bool;
using qv::json_int;
using qv::json_list;
using qv::json_obj;
using qv::json_str;

namespace {

// Twelve hours after kSunday, so kSunday is noon on the last day of the week before.
constexpr int64_t kMonday = kSunday + 12 * 3600;  // 2027-01-04 00:00 UTC

Json social(Stand& st, const std::string& token, Json body) { return st.rpc(token, "social", body).body; }

// Changes some keys of the stored record.
void patch(Stand& st, const std::string& uid, const std::function<void(Json&)>& fn) {
  Json r = st.record(uid);
  fn(r);
  st.set_record(uid, r);
}

// A fighter the record holds unlocked (or locked).
std::string fighter(Stand& st, const std::string& uid, bool unlocked) {
  const Json record = st.record(uid);
  for (const auto& [id, f] : json_obj(record, "fighters").items()) {
    if (json_bool(f, "unlocked") == unlocked) return id;
  }
  return "";
}

// Reads the stored record instead of an answer sent to the player, so it shows what a gift really
// moved.
int64_t copies(Stand& st, const std::string& uid, const std::string& unit) {
  return json_int(json_obj(json_obj(st.record(uid), "fighters"), unit), "copies");
}

// A fresh token for a player made by Stand::player (tokens outlive no long clock jumps).
std::string relog(Stand& st, const std::string& name) { return st.device("device-" + name + "-0123456789").first; }

Json tribe_view(Stand& st, const std::string& token) { return json_obj(social(st, token, Json{{"do", "tribe"}}), "result"); }

// Sets the coins to exactly 300 before creating the tribe, whatever the player held. A test that
// follows a balance has to set it after this call.
std::string found(Stand& st, const std::string& token, const std::string& uid, const std::string& name) {
  patch(st, uid, [](Json& r) { r["coins"] = 300; });
  return json_str(json_obj(social(st, token, Json{{"do", "tribe_create"}, {"name", name}}), "result"), "id");
}

// The system lines of a tribe chat, newest first.
std::vector<Json> notes_of(Stand& st, const std::string& token, const std::string& tid) {
  std::vector<Json> out;
  const Json h = st.call("GET", "/v2/channel/3." + tid + "?limit=40", "", Stand::bearer(token)).body;
  for (const auto& m : json_list(h, "messages")) {
    // The content field is JSON text inside the JSON message, so it needs a parse of its own
    // before "sys" can be looked for.
    const Json c = qv::json_parse(json_str(m, "content"));
    if (c.contains("sys")) out.push_back(c);
  }
  return out;
}

}  // namespace

// Checks both sides of the week's turn. The days left include the current one, so they run from 7
// on Monday down to 1 on Sunday and never reach 0: one second before kMonday gives 1, kMonday
// itself gives 7.
TEST(BackendTribeWeek, WeeksBeginOnMondayUtc) {
  struct Case {
    int64_t at;
    int left;
    int64_t week_from_monday;  // the week number less that of kMonday
  } cases[] = {
      {kMonday, 7, 0},          {kMonday - 1, 1, -1},          {kSunday, 1, -1},
      {kMonday + 86400, 6, 0},  {kMonday + 7 * 86400 - 1, 1, 0}, {kMonday + 7 * 86400, 7, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::backend::tribes::days_left(c.at), c.left) << c.at;
    // Compares against the week of kMonday, so the test doesn't depend on where the week numbers
    // start.
    EXPECT_EQ(qv::backend::tribes::week_of(c.at) - qv::backend::tribes::week_of(kMonday), c.week_from_monday) << c.at;
  }
}

// Follows one tribe from its first match points through a claimed chest and into the next week,
// with a player outside the tribe to show that the points and the chest belong to members.
TEST(BackendTribeWeek, SquadResultsFillTheChestsAndAWeekStartsAnew) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [a, a_id] = st.player("Chief");
  auto [b, b_id] = st.player("Rider");
  auto [loner, loner_id] = st.player("Loner");
  const std::string tid = found(st, a, a_id, "Sand Wolves");
  ASSERT_TRUE(json_bool(social(st, b, Json{{"do", "tribe_join"}, {"id", tid}}), "ok"));

  // First place 12, second or third 6, any other 2; arena battles and results without a tribe count nothing.
  st.result("m1", a_id, 1);
  st.result("m2", b_id, 3);
  st.result("m3", b_id, 7);
  // Reporting m3 twice must count once; otherwise Rider would stand at 10 and the tribe at 22.
  st.result("m3", b_id, 7);  // the same match again
  st.result("m4", b_id, 1, "arena");
  st.result("m5", loner_id, 1);
  Json week = json_obj(tribe_view(st, b), "week");
  // Chief's 12 and Rider's 6 and 2 make 20; Rider's own share is 8.
  EXPECT_EQ(json_int(week, "points"), 20);
  EXPECT_EQ(json_int(week, "mine"), 8);
  EXPECT_EQ(json_int(week, "claimed"), 0);
  EXPECT_EQ(json_int(week, "left"), 1);
  EXPECT_TRUE(json_obj(tribe_view(st, loner), "week").empty());
  // 20 points don't reach the first tier yet, while a player without a tribe is turned away for
  // that reason instead.
  EXPECT_EQ(json_str(social(st, a, Json{{"do", "tribe_claim"}}), "why"), "points");
  EXPECT_EQ(json_str(social(st, loner, Json{{"do", "tribe_claim"}}), "why"), "tribe");

  for (int i = 0; i < 24; ++i) st.result("w" + std::to_string(i), a_id, 1);  // 20 + 288 = 308
  // Counted after the results and just before the claim, so the one extra chest can only come from
  // the claim.
  const size_t chests = json_list(st.record(a_id), "chests").size();
  Json got = social(st, a, Json{{"do", "tribe_claim"}});
  ASSERT_TRUE(json_bool(got, "ok"));
  EXPECT_EQ(json_int(json_obj(got, "result"), "cards"), 3);
  const Json queue = json_list(st.record(a_id), "chests");
  ASSERT_EQ(queue.size(), chests + 1);
  // Each waiting chest is an array, and the new one joins at the back of the queue.
  EXPECT_TRUE(queue.back().is_array() && !queue.back().empty());
  EXPECT_EQ(json_list(json_obj(got, "progress"), "chests").size(), chests + 1);
  // Each member claims once per tier; the next tier needs 700.
  EXPECT_EQ(json_str(social(st, a, Json{{"do", "tribe_claim"}}), "why"), "points");
  // Rider can still claim the tier Chief has taken, since claims are kept for each member and not
  // for the tribe.
  EXPECT_TRUE(json_bool(social(st, b, Json{{"do", "tribe_claim"}}), "ok"));
  EXPECT_EQ(json_int(json_obj(tribe_view(st, a), "week"), "claimed"), 1);

  // Monday 00:00 UTC: a fresh week, kept across a restart.
  st.clock_.advance_sec(kMonday - kSunday);
  st.restart();
  // The old tokens don't last through the jump, so both players sign in again; their accounts and
  // their tribe stay the same.
  a = relog(st, "Chief");
  b = relog(st, "Rider");
  week = json_obj(tribe_view(st, a), "week");
  EXPECT_EQ(json_int(week, "points"), 0);
  EXPECT_EQ(json_int(week, "mine"), 0);
  EXPECT_EQ(json_int(week, "claimed"), 0);
  EXPECT_EQ(json_int(week, "left"), 7);
  // A second place brings 6 points, seen here through the other member: the tribe survived the
  // restart and counts afresh from 0.
  st.result("n1", a_id, 2);
  EXPECT_EQ(json_int(json_obj(tribe_view(st, b), "week"), "points"), 6);
}

// One request goes through its whole life: asked, refused to the wrong givers, filled by four
// gifts, closed, and asked again after the wait. Copies are checked in the stored records along
// the way.
TEST(BackendTribeWeek, CardRequestsAndGifts) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [a, a_id] = st.player("Asker");
  auto [b, b_id] = st.player("Giver");
  auto [c, c_id] = st.player("Empty");
  auto [out, out_id] = st.player("Outside");
  const std::string tid = found(st, a, a_id, "Palm Guard");
  for (const auto& t : {b, c}) ASSERT_TRUE(json_bool(social(st, t, Json{{"do", "tribe_join"}, {"id", tid}}), "ok"));
  // Both ids come from the asker's record: one fighter that may be asked for and one that may not.
  const std::string unit = fighter(st, a_id, true), locked = fighter(st, a_id, false);
  ASSERT_FALSE(unit.empty());
  ASSERT_FALSE(locked.empty());

  struct Refusal {
    // Points at the test's token variables, so the table must not outlive them.
    const std::string* token;
    Json body;
    const char* why;
  } asks[] = {
      {&out, Json{{"do", "tribe_ask"}, {"unit", unit}}, "tribe"},
      {&a, Json{{"do", "tribe_ask"}, {"unit", locked}}, "locked"},
      {&a, Json{{"do", "tribe_ask"}, {"unit", "no-such-fighter"}}, "locked"},
  };
  // An unknown fighter gets the same answer as a locked one, and a player outside a tribe is
  // refused even for a good fighter.
  for (const auto& r : asks) EXPECT_EQ(json_str(social(st, *r.token, r.body), "why"), r.why) << r.body.dump();
  ASSERT_TRUE(json_bool(social(st, a, Json{{"do", "tribe_ask"}, {"unit", unit}}), "ok"));
  // While a request is open a second one is refused as "open"; once it is filled but the four
  // hours aren't over, the reason becomes "wait".
  EXPECT_EQ(json_str(social(st, a, Json{{"do", "tribe_ask"}, {"unit", unit}}), "why"), "open");

  Json view = tribe_view(st, b);
  ASSERT_EQ(json_list(view, "asks").size(), 1u);
  const Json ask = json_list(view, "asks")[0];
  EXPECT_EQ(json_str(ask, "user"), a_id);
  EXPECT_EQ(json_str(ask, "n"), "Asker");
  EXPECT_EQ(json_str(ask, "unit"), unit);
  EXPECT_EQ(json_int(ask, "need"), 4);
  EXPECT_EQ(json_int(tribe_view(st, a), "wait"), 4 * 3600);
  const int64_t id = json_int(ask, "id");

  // Known starting figures for the gift: 2 copies go down to 1, and 10 coins go up to 25, so a
  // gift earns its giver 15.
  patch(st, b_id, [&](Json& r) {
    r["fighters"][unit]["copies"] = 2;
    r["coins"] = 10;
  });
  // This member has nothing to give, for the "copies" refusal below.
  patch(st, c_id, [&](Json& r) { r["fighters"][unit]["copies"] = 0; });
  const int64_t asker_had = copies(st, a_id, unit);
  Json gift = social(st, b, Json{{"do", "tribe_give"}, {"ask", id}});
  ASSERT_TRUE(json_bool(gift, "ok"));
  EXPECT_EQ(json_int(json_obj(gift, "progress"), "coins"), 25);
  EXPECT_EQ(copies(st, b_id, unit), 1);
  EXPECT_EQ(copies(st, a_id, unit), asker_had + 1);

  struct Gift {
    const std::string* token;
    // Kept as Json so that a case can send text where the request's number belongs.
    Json ask;
    const char* why;
  } gifts[] = {
      {&b, id, "given"}, {&a, id, "own"}, {&c, id, "copies"}, {&c, id + 100, "gone"}, {&c, "junk", "gone"},
      {&out, id, "tribe"},
  };
  // Giver still has a copy left, so its refusal as "given" shows the limit is one gift from each
  // member to a request, not a lack of cards.
  for (const auto& g : gifts) {
    EXPECT_EQ(json_str(social(st, *g.token, Json{{"do", "tribe_give"}, {"ask", g.ask}}), "why"), g.why) << g.ask.dump();
  }
  EXPECT_EQ(copies(st, b_id, unit), 1);  // refusals change nothing
  EXPECT_EQ(copies(st, c_id, unit), 0);

  view = tribe_view(st, b);
  EXPECT_EQ(json_int(json_list(view, "asks")[0], "got"), 1);
  // Givers are listed by uid, and the refused attempts have left no trace in the list.
  EXPECT_EQ(json_list(view, "asks")[0]["gave"], Json::array({b_id}));
  // No match was played in this test, so all 5 points come from the single gift and count for the
  // tribe and for Giver alike.
  EXPECT_EQ(json_int(json_obj(view, "week"), "points"), 5);
  EXPECT_EQ(json_int(json_obj(view, "week"), "mine"), 5);

  // The tribe chat tells the request and the gift, with the fighter.
  const auto notes = notes_of(st, a, tid);
  // Only the two newest lines are checked; the chat may hold older system lines besides them.
  ASSERT_GE(notes.size(), 2u);
  EXPECT_EQ(json_str(notes[0], "sys"), "gave");
  EXPECT_EQ(json_str(notes[0], "n"), "Giver");
  EXPECT_EQ(json_str(notes[0], "u"), unit);
  EXPECT_EQ(json_str(notes[1], "sys"), "asked");
  EXPECT_EQ(json_str(notes[1], "u"), unit);

  // A filled request closes; the next one waits four hours from the first.
  for (int i = 0; i < 3; ++i) {
    auto [t, u] = st.player("Helper" + std::to_string(i));
    ASSERT_TRUE(json_bool(social(st, t, Json{{"do", "tribe_join"}, {"id", tid}}), "ok"));
    // A single copy is enough to give, so a helper may hand over the last one.
    patch(st, u, [&](Json& r) { r["fighters"][unit]["copies"] = 1; });
    ASSERT_TRUE(json_bool(social(st, t, Json{{"do", "tribe_give"}, {"ask", id}}), "ok"));
  }
  EXPECT_TRUE(json_list(tribe_view(st, a), "asks").empty());
  EXPECT_EQ(copies(st, a_id, unit), asker_had + 4);
  EXPECT_EQ(json_str(social(st, a, Json{{"do", "tribe_ask"}, {"unit", unit}}), "why"), "wait");
  // Exactly the four hours: the wait is over on that second, not one later.
  st.clock_.advance_sec(4 * 3600);
  a = relog(st, "Asker");
  b = relog(st, "Giver");
  EXPECT_EQ(json_int(tribe_view(st, a), "wait"), 0);
  EXPECT_TRUE(json_bool(social(st, a, Json{{"do", "tribe_ask"}, {"unit", unit}}), "ok"));
  // A member who leaves takes the open request out of the list.
  social(st, a, Json{{"do", "tribe_leave"}});
  // Looked up by Giver, who is still in the tribe and would see the request if it had stayed.
  EXPECT_TRUE(json_list(tribe_view(st, b), "asks").empty());
}

// Puts 51 players with 100 to 150 trophies on a board of 50, so there is always someone just below
// it, then moves the viewer from below the board into ties on it.
TEST(BackendBoard, TopFiftyAndThePlaceOfThoseBelow) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [viewer, viewer_id] = st.player("Viewer");
  // Without this second the accounts could share a creation time, and the ties checked at the end
  // would have no sure order.
  st.clock_.advance_sec(1);  // the viewer is the older account
  std::string top_id, top_token;
  for (int i = 0; i < 51; ++i) {
    auto [t, u] = st.player("Board" + std::to_string(i));
    patch(st, u, [&](Json& r) { r["trophies"] = 100 + i; });
    if (i == 50) top_id = u, top_token = t;
  }
  const std::string tid = found(st, top_token, top_id, "Top Tribe");
  // 50 trophies put the viewer under all 51 others, in place 52. The board doesn't list that
  // place, so it has to come in "me".
  patch(st, viewer_id, [](Json& r) { r["trophies"] = 50; });

  Json b = json_obj(social(st, viewer, Json{{"do", "board"}}), "result");
  const Json& players = json_list(b, "players");
  ASSERT_EQ(players.size(), 50u);
  EXPECT_EQ(json_str(players[0], "id"), top_id);
  EXPECT_EQ(json_str(players[0], "name"), "Board50");
  EXPECT_EQ(json_int(players[0], "trophies"), 150);
  EXPECT_EQ(json_str(players[0], "tribe"), tid);
  EXPECT_EQ(json_str(players[0], "face"), "sayyaf");
  EXPECT_EQ(json_int(players[49], "rank"), 50);
  // The rows go down from 150 one trophy at a time, so the 50th has 150 - 49 = 101, and Board0
  // with 100 is left out.
  EXPECT_EQ(json_int(players[49], "trophies"), 101);
  EXPECT_EQ(json_str(players[1], "tribe"), "");
  EXPECT_EQ(json_int(b, "me"), 52);
  // A row holds just the tribe's id; the name is looked up in the "tribes" object under that id.
  EXPECT_EQ(json_str(json_obj(json_obj(b, "tribes"), tid), "name"), "Top Tribe");
  EXPECT_EQ(json_obj(b, "tribes").size(), 1u);

  // The tribe list is the tribe board: most trophies together first.
  const std::string small = found(st, viewer, viewer_id, "Small Tribe");
  const Json tribes = json_list(json_obj(social(st, viewer, Json{{"do", "tribes"}}), "result"), "tribes");
  ASSERT_EQ(tribes.size(), 2u);
  EXPECT_EQ(json_str(tribes[0], "id"), tid);
  EXPECT_EQ(json_int(tribes[0], "rank"), 1);
  // The tribe's total is that of its sole member, Board50.
  EXPECT_EQ(json_int(tribes[0], "trophies"), 150);
  EXPECT_EQ(json_str(tribes[1], "id"), small);
  EXPECT_EQ(json_int(tribes[1], "rank"), 2);

  // Equal trophies: the older account first, on the board and off it alike.
  patch(st, viewer_id, [](Json& r) { r["trophies"] = 120; });
  b = json_obj(social(st, viewer, Json{{"do", "board"}}), "result");
  // Thirty players have 121 to 150, so the viewer takes place 31, ahead of Board20, which also has
  // 120 but is the newer account. Place 31 is row 30.
  EXPECT_EQ(json_int(b, "me"), 31);
  EXPECT_EQ(json_str(json_list(b, "players")[30], "id"), viewer_id);
  patch(st, viewer_id, [](Json& r) { r["trophies"] = 101; });
  // Here 49 players have 102 to 150 and Board1 ties at 101, so the viewer takes the board's last
  // place.
  EXPECT_EQ(json_int(json_obj(social(st, viewer, Json{{"do", "board"}}), "result"), "me"), 50);
}

// Suggestions are ordered by how near their trophies are to the seeker's 400, and a player's card
// is compared with the stored record it is made from.
TEST(BackendSocialLists, SuggestionsAndPlayerCards) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [me, me_id] = st.player("Seeker");
  patch(st, me_id, [](Json& r) { r["trophies"] = 400; });
  struct Other {
    const char* name;
    int trophies;
  } others[] = {{"Near", 410}, {"Friend", 400}, {"Blocked", 395}, {"Far", 900}, {"Low", 10}, {"Below", 380}};
  std::map<std::string, std::pair<std::string, std::string>> ids;  // name -> {token, uid}
  for (const auto& o : others) {
    ids[o.name] = st.player(o.name);
    patch(st, ids[o.name].second, [&](Json& r) { r["trophies"] = o.trophies; });
  }
  // One side's request is enough to leave this player out; Friend never answers it.
  st.call("POST", "/v2/friend?ids=" + ids["Friend"].second, "", Stand::bearer(me));
  // Sent with the other player's token: the seeker is the one blocked, and still must not be
  // offered the player who did it.
  st.call("POST", "/v2/friend/block?ids=" + me_id, "", Stand::bearer(ids["Blocked"].first));

  Json list = json_list(json_obj(social(st, me, Json{{"do", "suggest"}}), "result"), "players");
  std::vector<std::string> names;
  for (const auto& p : list) names.push_back(json_str(p, "name"));
  // The distances from 400 are 10, 20, 390 and 500. Friend at 0 and Blocked at 5 would come first
  // if they weren't left out.
  EXPECT_EQ(names, (std::vector<std::string>{"Near", "Below", "Low", "Far"}));
  EXPECT_EQ(json_int(list[0], "trophies"), 410);
  EXPECT_EQ(json_str(list[0], "id"), ids["Near"].second);
  EXPECT_EQ(json_str(list[0], "face"), "sayyaf");

  // A card: the figures under the save's own keys, the style and the tribe.
  const std::string near_id = ids["Near"].second;
  // One match gives the card a history row and a match count to compare.
  st.result("c1", near_id, 1);
  patch(st, near_id, [](Json& r) { r["style"]["on"] = Json{{"title", "t_gold"}, {"frame", "f_palm"}}; });
  Json card = social(st, me, Json{{"do", "card"}, {"id", near_id}});
  ASSERT_TRUE(json_bool(card, "ok"));
  const Json& r = json_obj(card, "result");
  // Read after the result and the style change, so it holds the same state the card was made from.
  const Json stored = st.record(near_id);
  EXPECT_EQ(json_str(r, "name"), "Near");
  EXPECT_EQ(json_list(r, "emotes"), json_list(stored, "emotes"));
  EXPECT_EQ(json_list(r, "emotes").size(), 3u);
  EXPECT_EQ(json_int(r, "owned"), 4);
  EXPECT_EQ(json_obj(r, "style"), (Json{{"title", "t_gold"}, {"frame", "f_palm"}}));
  // A player without a tribe has a null here; the tribe founded below turns it into an object with
  // an id.
  EXPECT_TRUE(r["tribe"].is_null());
  const Json& d = json_obj(r, "d");
  for (const char* k : {"trophies", "peak", "matches", "wins", "best"}) EXPECT_EQ(json_int(d, k), json_int(stored, k)) << k;
  EXPECT_EQ(json_int(d, "matches"), 1);
  EXPECT_EQ(json_obj(d, "stats").size(), 9u);
  ASSERT_EQ(json_list(d, "history").size(), 1u);
  EXPECT_EQ(json_int(json_list(d, "history")[0], "rank"), json_int(json_list(stored, "history")[0], "rank"));
  EXPECT_EQ(json_str(d, "avatar"), "sayyaf");

  const std::string tid = found(st, ids["Near"].first, near_id, "Card Tribe");
  card = social(st, me, Json{{"do", "card"}, {"id", near_id}});
  EXPECT_EQ(json_str(json_obj(json_obj(card, "result"), "tribe"), "id"), tid);
  // A card request with no id at all is refused just like one for an unknown player.
  for (const Json& bad : {Json{{"do", "card"}, {"id", "no-such-user"}}, Json{{"do", "card"}}}) {
    Json refused = social(st, me, bad);
    EXPECT_FALSE(json_bool(refused, "ok"));
    EXPECT_EQ(json_str(refused, "why"), "gone");
  }
}
