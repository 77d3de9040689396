// Parties on the backend stand-in and the match server's party seat.
#include "tests/server/backend_fixture.hpp"

using backendtest::Stand;
using qv::Json;
using qv::json_int;
using qv::json_list;
using qv::json_obj;
using qv::json_str;

namespace {

// Returns only the body: a refused action is told by "ok" and "why" in it, so the HTTP status is
// not looked at here.
Json social(Stand& st, const std::string& token, Json body) { return st.rpc(token, "social", body).body; }

}  // namespace

// Walks one party from invitation to its end. Each player is a pair of token (first) and user id
// (second): the token makes the call, the id names a player in it.
TEST(BackendParty, InvitesJoinsLaunchesAndSeats) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto lead = st.player("Anas");
  auto two = st.player("Badr");
  auto three = st.player("Fadi");
  auto four = st.player("Ghazi");
  auto stranger = st.player("Hilal");
  // The stranger is left out on purpose, so the first invitation fails for want of friendship.
  for (const auto* f : {&two, &three, &four}) st.befriend(lead, *f);

  EXPECT_EQ(json_str(social(st, lead.first, Json{{"do", "party_invite"}, {"to", stranger.second}}), "why"), "friend");
  Json p = social(st, lead.first, Json{{"do", "party_invite"}, {"to", two.second}});
  ASSERT_TRUE(qv::json_bool(p, "ok"));
  const Json party = json_obj(json_obj(p, "result"), "party");
  EXPECT_EQ(json_str(party, "leader"), lead.second);
  // The same friend asked again with no time passed.
  EXPECT_EQ(json_str(social(st, lead.first, Json{{"do", "party_invite"}, {"to", two.second}}), "why"), "slow");
  social(st, lead.first, Json{{"do", "party_invite"}, {"to", three.second}});
  // Nobody has joined yet, so open invitations take up places: the leader and two invited players
  // already fill the party.
  EXPECT_EQ(json_str(social(st, lead.first, Json{{"do", "party_invite"}, {"to", four.second}}), "why"), "full");

  // The invitation arrives as notification 104 with the party and its code.
  Json note;
  const Json notes = st.call("GET", "/v2/notification?limit=100", "", Stand::bearer(two.first)).body;
  for (const auto& n : json_list(notes, "notifications")) {
    // The content is JSON held in a string, so it needs a parse of its own.
    if (json_int(n, "code") == 104) note = qv::json_parse(json_str(n, "content"));
  }
  ASSERT_FALSE(note.is_null());
  // The right code does not help a player who was not invited, and below an invited player fails
  // with a wrong code. Both get the same reason.
  EXPECT_EQ(json_str(social(st, four.first, Json{{"do", "party_join"}, {"party", json_str(note, "party")},
                                                  {"code", json_str(note, "code")}}),
                     "why"),
            "not_asked");
  EXPECT_EQ(json_str(social(st, two.first, Json{{"do", "party_join"}, {"party", json_str(note, "party")}, {"code", "nope"}}),
                     "why"),
            "not_asked");
  Json joined = social(st, two.first, Json{{"do", "party_join"}, {"party", json_str(note, "party")},
                                           {"code", json_str(note, "code")}});
  ASSERT_TRUE(qv::json_bool(joined, "ok"));
  // Two members: the leader and this player. The third is invited but has not joined.
  EXPECT_EQ(json_list(json_obj(json_obj(joined, "result"), "party"), "members").size(), 2u);

  // Only the leader launches; a launch seats its members for 30 s.
  EXPECT_FALSE(qv::json_bool(social(st, two.first, Json{{"do", "party_go"}, {"battle", "squad"}}), "ok"));
  Json go = social(st, lead.first, Json{{"do", "party_go"}, {"battle", "gems"}});
  ASSERT_TRUE(qv::json_bool(go, "ok"));
  EXPECT_EQ(json_int(json_obj(json_obj(json_obj(go, "result"), "party"), "go"), "n"), 1);
  Json seat = st.server_rpc("party_seat", Json{{"user", two.second}, {"battle", "gems"}}).body;
  EXPECT_EQ(json_str(seat, "party"), json_str(note, "party"));
  // The size counts those who joined, not the open invitation.
  EXPECT_EQ(json_int(seat, "size"), 2);
  // A seat holds only for the battle launched; another battle, or a player outside the party, gets
  // an empty party.
  EXPECT_EQ(json_str(st.server_rpc("party_seat", Json{{"user", two.second}, {"battle", "squad"}}).body, "party"), "");
  EXPECT_EQ(json_str(st.server_rpc("party_seat", Json{{"user", four.second}, {"battle", "gems"}}).body, "party"), "");
  // "here": polled within 15 s.
  st.clock_.advance_sec(16);
  Json view = json_obj(json_obj(social(st, lead.first, Json{{"do", "party"}, {"hero", "rami"}}), "result"), "party");
  for (const auto& m : json_list(view, "members")) {
    // The leader's own poll just now marks them here. The other member last called 16 s ago, one
    // second too long.
    EXPECT_EQ(qv::json_bool(m, "here"), json_str(m, "id") == lead.second);
  }
  // 16 + 15 = 31 s since the launch, so the 30 s seat has lapsed.
  st.clock_.advance_sec(15);
  EXPECT_EQ(json_str(st.server_rpc("party_seat", Json{{"user", two.second}, {"battle", "gems"}}).body, "party"), "");

  // The leader leaves: the party of two ends.
  social(st, lead.first, Json{{"do", "party_leave"}});
  EXPECT_TRUE(json_obj(social(st, two.first, Json{{"do", "party"}}), "result")["party"].is_null());
}
