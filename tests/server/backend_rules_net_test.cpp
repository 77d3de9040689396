// The backend stand-in's progress under the game's own rules: the begin
// move, move words once per mid, results once per match, the same sections
// as the device's rules, quests on the server day, the league week and the
// streak.
#include "game/backend.hpp"
#include "game/backend_rules.hpp"
#include "game/league_rules.hpp"
#include "game/profile.hpp"
#include "tests/server/backend_fixture.hpp"

using backendtest::Answer;
using backendtest::Stand;
using qv::Json;
using qv::json_int;
using qv::json_list;
using qv::json_obj;
using qv::json_str;

namespace {

// Sends the moves as one batch. The body holds "answers", one for each move in the same order, and
// the "progress" after the batch.
Json act(Stand& st, const std::string& token, std::vector<Json> moves) {
  Json list = Json::array();
  for (auto& m : moves) list.push_back(m);
  Answer a = st.rpc(token, "act", Json{{"moves", list}});
  EXPECT_EQ(a.status, 200);
  return a.body;
}

// A read is enough to bring the account up to date: the tests of the quest day and the league week
// move the clock and then only call this, with no move or result in between.
Json progress(Stand& st, const std::string& token) {
  Answer a = st.rpc(token, "progress", Json{{"quests", 2}});
  EXPECT_EQ(a.status, 200);
  return json_obj(a.body, "progress");
}

}  // namespace

TEST(BackendRules, BeginSeedsTheAccountAndSendsOnlyServerSections) {
  struct Case {
    bool tutorial;
    int64_t coins;
    size_t chests;
  } cases[] = {{true, qv::backend_rules::TUTORIAL_COINS, 1}, {false, 0, 0}};
  // Each case starts its own server, because both sign in with the same device id and need an
  // account that has not begun.
  for (const auto& c : cases) {
    Stand st;
    ASSERT_TRUE(st.start());
    auto [token, uid] = st.device("d-begin-device-01");
    Json p = progress(st, token);
    EXPECT_FALSE(qv::json_bool(p, "begun"));
    // Begin is sent at the top level of the request, not inside a "moves" list, and it carries no
    // mid. That it works only once is checked at the end of the case.
    Answer b = st.rpc(token, "act", Json{{"do", "begin"}, {"name", "Rider"}, {"avatar", "rami"},
                                         {"emotes", Json::array({"one", "two", "three"})}, {"tutorial", c.tutorial}});
    ASSERT_EQ(b.status, 200);
    p = json_obj(b.body, "progress");
    EXPECT_TRUE(qv::json_bool(p, "begun"));
    EXPECT_EQ(json_str(p, "name"), "Rider");
    EXPECT_EQ(json_str(p, "avatar"), "rami");
    EXPECT_EQ(p["emotes"], Json::array({"one", "two", "three"}));
    EXPECT_EQ(qv::json_bool(p, "tutorial_done"), c.tutorial);
    EXPECT_EQ(json_int(p, "coins"), c.coins);
    // This has to stop the test on a mismatch, as the first chest is indexed below.
    ASSERT_EQ(json_list(p, "chests").size(), c.chests);
    if (c.chests) {
      // The chest's cards are rolled here, not left waiting.
      const Json& chest = json_list(p, "chests")[0];
      // A chest is a list of its cards, so its size is the number of cards.
      EXPECT_EQ(chest.size(), static_cast<size_t>(qv::backend_rules::TUTORIAL_CARDS));
      for (const auto& card : chest) EXPECT_NE(json_str(card, "kind"), "wait");
    }
    // These sections belong to the device and must not come back from the server, while the ones
    // in the next loop must.
    for (const char* k : {"v", "audio", "intro_seen", "tips", "settings", "social"}) EXPECT_FALSE(p.contains(k)) << k;
    for (const char* k : {"quests", "shop", "login", "league", "days", "fighters"}) EXPECT_TRUE(p.contains(k)) << k;
    // A second begin changes nothing.
    Answer again = st.rpc(token, "act", Json{{"do", "begin"}, {"name", "Other"}, {"tutorial", true}});
    EXPECT_EQ(json_str(json_obj(again.body, "progress"), "name"), "Rider");
    EXPECT_EQ(json_int(json_obj(again.body, "progress"), "coins"), c.coins);
  }
}

TEST(BackendRules, MovesAnswerOncePerMidAndNamesAreTaken) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [other, other_uid] = st.player("Comet");
  // Begun without a name: the first naming has no wait.
  auto [token, uid] = st.device("d-unnamed-device-1");
  st.rpc(token, "act", Json{{"do", "begin"}, {"tutorial", false}});
  // One batch mixes moves that succeed and moves that fail. A refused move does not stop the ones
  // after it: each gets its own answer, even the unknown "fly".
  Json first = act(st, token, {Json{{"do", "claim_login"}, {"mid", "00000000000000a1"}},
                               Json{{"do", "upgrade"}, {"id", "sayyaf"}, {"mid", "00000000000000a2"}},
                               Json{{"do", "rename"}, {"name", "Comet"}, {"mid", "00000000000000a3"}},
                               Json{{"do", "fly"}, {"mid", "00000000000000a4"}}});
  const Json& ans = json_list(first, "answers");
  ASSERT_EQ(ans.size(), 4u);
  EXPECT_EQ(ans[0], (Json{{"ok", true}, {"why", ""}}));
  EXPECT_EQ(ans[1], (Json{{"ok", false}, {"why", "refused"}}));  // no cards yet
  EXPECT_EQ(ans[2], (Json{{"ok", false}, {"why", "taken"}}));
  EXPECT_EQ(ans[3], (Json{{"ok", false}, {"why", "refused"}}));
  // Without the tutorial the account begins with no coins and the other three moves fail, so these
  // coins come from the login claim alone.
  const int64_t coins = json_int(json_obj(first, "progress"), "coins");
  EXPECT_GT(coins, 0);

  // A page-hide resend and the next batch carry the same mids again.
  Json second = act(st, token, {Json{{"do", "claim_login"}, {"mid", "00000000000000a1"}},
                                Json{{"do", "rename"}, {"name", "Comet"}, {"mid", "00000000000000a3"}},
                                Json{{"do", "rename"}, {"name", "Blade"}, {"mid", "00000000000000a5"}}});
  // The repeated mid gets the first answer back, ok included, though the login was already
  // claimed. The coins checked below show that it did not pay twice.
  EXPECT_EQ(json_list(second, "answers")[0], ans[0]);
  EXPECT_EQ(json_list(second, "answers")[1], ans[2]);
  // This mid is new, so the move is judged afresh; the failed try at "Comet" did not use up the
  // free first naming.
  EXPECT_EQ(json_list(second, "answers")[2], (Json{{"ok", true}, {"why", ""}}));
  EXPECT_EQ(json_int(json_obj(second, "progress"), "coins"), coins);
  EXPECT_EQ(json_str(json_obj(second, "progress"), "name"), "Blade");
  // Now named, a rename waits as on the device.
  Json third = act(st, token, {Json{{"do", "rename"}, {"name", "Cloud"}, {"mid", "00000000000000a6"}}});
  // The answer is "refused" and not "taken": the wait is what stops it, not the name.
  EXPECT_EQ(json_list(third, "answers")[0], (Json{{"ok", false}, {"why", "refused"}}));
}

TEST(BackendRules, AMatchCountsOncePerUser) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("Tiger");
  ASSERT_EQ(st.result("run1-1", uid, 1).status, 200);
  const Json once = progress(st, token);
  EXPECT_EQ(json_int(once, "matches"), 1);
  EXPECT_EQ(json_int(once, "trophies"), qv::Profile::TROPHIES_BY_RANK[0]);
  // A repeated match id is answered with 200 like the first, and so is a result for an unknown
  // user. Only the progress read afterwards shows that neither one counted.
  EXPECT_EQ(st.result("run1-1", uid, 1).status, 200);
  EXPECT_EQ(st.result("run1-2", "no-such-user", 1).status, 200);
  EXPECT_EQ(progress(st, token)["matches"], once["matches"]);
  EXPECT_EQ(progress(st, token)["trophies"], once["trophies"]);
  // An arena battle runs the arena's own pay.
  ASSERT_EQ(st.result("run1-3", uid, 1, "gems").status, 200);
  const Json arena = progress(st, token);
  EXPECT_EQ(json_int(arena, "matches"), 2);
  // The arena's trophies come on top of the normal match's, so the expected total is the earlier
  // reading plus the arena pay for place 1.
  EXPECT_EQ(json_int(arena, "trophies"), json_int(once, "trophies") + qv::Profile::battle_pay("gems", "trophies", 1));
  // The newest match stands first in the history.
  EXPECT_EQ(json_str(json_list(arena, "history")[0], "mode"), "gems");
}

// The same player's actions, once on the device's own rules and once through
// the stand-in, from one generator state, end in equal sections.
TEST(BackendRules, AScriptedPlayerMatchesTheDeviceRules) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.device("d-scripted-device-1");
  const uint64_t seed = 0x5eed5eedull;
  // The generator is set before the first read of progress, so that all the draws start from the
  // known seed. Both sides must then draw in the same order: one extra draw on either side shifts
  // all the later ones and the sections part.
  st.set_rng(uid, seed);
  progress(st, token);
  st.rpc(token, "act", Json{{"do", "begin"}, {"name", "Storm"}, {"avatar", "sayyaf"},
                            {"emotes", Json::array({"x", "y", "z"})}, {"tutorial", true}});
  // Places 1, 2 and 3. The device run below repeats the same ids and places.
  for (int i = 0; i < 3; ++i) st.result("scripted-" + std::to_string(i), uid, i + 1);
  // The list serves both sides, so its order is the same for both. Whether a given move succeeds
  // is not checked; what counts is that both sides end with the same sections. The last open_chest
  // follows buy_chest so that a bought chest can be opened as well.
  const std::vector<Json> moves = {Json{{"do", "open_chest"}},          Json{{"do", "claim_login"}},
                                   Json{{"do", "claim_road"}},          Json{{"do", "upgrade"}, {"id", "sayyaf"}},
                                   Json{{"do", "upgrade"}, {"id", "rami"}}, Json{{"do", "buy_deal"}, {"i", 0}},
                                   Json{{"do", "shop_refresh"}},        Json{{"do", "buy_chest"}},
                                   Json{{"do", "open_chest"}}};
  Json list = Json::array();
  for (size_t i = 0; i < moves.size(); ++i) {
    Json m = moves[i];
    // Fifteen characters and one digit give the sixteen of the other mids here. With more than ten
    // moves the index would take two digits and the mid would grow to seventeen.
    m["mid"] = "00000000000000b" + std::to_string(i);
    list.push_back(m);
  }
  Answer a = st.rpc(token, "act", Json{{"moves", list}});
  ASSERT_EQ(a.status, 200);
  const Json server = json_obj(a.body, "progress");

  // The device, on its own: no session, the same day, the same generator.
  Json device = Json::object();
  uint64_t rng = seed;
  // The calls inside work on the process-wide profile, which stands for this record while run
  // lasts. The record and the generator state are handed in and come back changed.
  qv::backend_rules::run(device, rng, [&] {
    qv::backend_rules::deal();
    qv::Profile::rename("Storm");
    qv::Profile::set_avatar("sayyaf");
    // Picks one letter for each slot, "x", "y" and "z", the same emotes that begin sent to the
    // server.
    for (int i = 0; i < 3; ++i) qv::Profile::set_emote(i, std::string(1, "xyz"[i]));
    qv::Profile::finish_tutorial(qv::backend_rules::TUTORIAL_COINS, qv::backend_rules::TUTORIAL_CARDS);
    for (int i = 0; i < 3; ++i) {
      qv::Profile::record_match(i + 1, 3, Json::object());
      // The streak is kept by a call of its own after the match is recorded. Leaving it out would
      // leave "days" different from the server's.
      qv::backend_rules::keep_streak("scripted-" + std::to_string(i));
    }
    for (const auto& m : moves) qv::backend_rules::apply_move(m);
  });
  // The device's record is cut down to the server sections, the same shape that the answer above
  // has.
  const Json mine = qv::backend_rules::progress_of(device);
  // Compared one by one, so that a failure names the section that differs.
  for (const char* k : {"coins", "pearls", "trophies", "matches", "fighters", "chests", "quests", "shop", "login",
                        "road_claimed", "stats", "history", "season", "days"}) {
    EXPECT_EQ(server[k], mine[k]) << k;
  }
  // Two empty results would be equal as well; this shows that the script really earned something.
  EXPECT_GT(json_int(server, "coins"), 0);
}

TEST(BackendRules, QuestsTurnAtTheServerDay) {
  // The server day runs on UTC+3 and turns at 21:00 UTC. The test starts one second before that,
  // so a single second moves the date from the 3rd to the 4th.
  Stand st(backendtest::kSunday + 9 * 3600 - 1);  // 20:59:59 UTC
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("Wolf");
  const Json before = json_obj(progress(st, token), "quests");
  EXPECT_EQ(json_str(before, "date"), "2027-01-03");
  EXPECT_EQ(json_list(before, "list").size(), 3u);
  st.clock_.advance_sec(1);
  const Json after = json_obj(progress(st, token), "quests");
  EXPECT_EQ(json_str(after, "date"), "2027-01-04");
  // The login section turns on the same boundary as the quests.
  EXPECT_EQ(json_str(json_obj(progress(st, token), "login"), "date"), "2027-01-04");
}

TEST(BackendRules, ALeagueWeekOfThirtyCloses) {
  Stand st;
  st.cfg.token_life = 30 * 86400;  // the clock jumps a week
  ASSERT_TRUE(st.start());
  std::vector<std::pair<std::string, std::string>> players;
  for (int i = 0; i < 30; ++i) {
    players.push_back(st.player("P" + std::to_string(100 + i)));
    // The whole record is read, changed and written back, so the tier is the only thing that
    // differs. It is set before any result comes in, so the week is played in that tier.
    Json r = st.record(players.back().second);
    r["league"]["tier"] = 1;  // silver: 7 up, 5 down
    st.set_record(players.back().second, r);
  }
  // Player i plays i+1 squad battles at place 1, so places run backwards;
  // the last two tie on points and the earlier gain stands higher.
  for (int i = 0; i < 30; ++i) {
    // Player 0 plays 1 battle and player 27 plays 28. Players 28 and 29 both play 30 and tie on
    // points.
    const int battles = i == 28 ? 30 : i + 1;
    for (int b = 0; b < battles; ++b) {
      ASSERT_EQ(st.result("w-" + std::to_string(i) + "-" + std::to_string(b), players[i].second, 1).status, 200);
    }
    // Sets the players' gains apart in time. Without this second the tie between players 28 and 29
    // would have no earlier gain to settle it.
    st.clock_.advance_sec(1);
  }
  Answer v = st.rpc(players[0].first, "social", Json{{"do", "league"}});
  const Json view = json_obj(v.body, "result");
  ASSERT_EQ(json_list(view, "rows").size(), 30u);
  // Player 0 has a single battle and so stands last of the thirty.
  EXPECT_EQ(json_int(view, "me"), 30);
  EXPECT_EQ(json_str(json_list(view, "rows")[0], "id"), players[28].second);  // tied, earlier gain
  EXPECT_EQ(json_str(json_list(view, "rows")[1], "id"), players[29].second);
  const Json gain = json_obj(json_obj(progress(st, players[29].first), "league"), "gain");
  EXPECT_EQ(json_int(gain, "pts"), 20);
  EXPECT_TRUE(qv::json_bool(gain, "done"));

  // Still the old week at 20:59:59 UTC on Saturday; closed at 21:00.
  st.clock_.set_unix(backendtest::kWeekEnd - 1);
  // One second before the end the group is still open, so there is no last week to show.
  EXPECT_TRUE(json_obj(json_obj(progress(st, players[0].first), "league"), "last").empty());
  st.clock_.set_unix(backendtest::kWeekEnd);
  for (int i = 0; i < 30; ++i) {
    const Json lg = json_obj(progress(st, players[i].first), "league");
    const Json last = json_obj(lg, "last");
    const int place = static_cast<int>(json_int(last, "place"));
    // The tied pair takes places 1 and 2, the earlier gain first. For the others the place is 30 -
    // i: player 27 is third and player 0 is thirtieth.
    const int want = i == 28 ? 1 : i == 29 ? 2 : 30 - i;
    EXPECT_EQ(place, want) << i;
    // From tier 1, places 1 to 7 go up to 2, places 26 to 30 go down to 0, and places 8 to 25
    // stay.
    const int to = place <= 7 ? 2 : place > 25 ? 0 : 1;
    EXPECT_EQ(json_int(last, "to"), to) << i;
    EXPECT_EQ(json_int(lg, "tier"), to) << i;
    EXPECT_EQ(last.contains("prize"), place <= 3) << i;
    // A place without a prize is marked claimed from the start, so nothing is left to collect. For
    // the first three the flag must be there and false, since a missing one reads as true.
    EXPECT_EQ(qv::json_bool(last, "claimed", true), !(place <= 3)) << i;
  }
  // The winner claims once: coins, the chest and the week's frame.
  const auto& [win_token, win_uid] = players[28];
  // Read after the week has closed and before the claim, so that the difference below is the prize
  // alone.
  const int64_t coins = json_int(progress(st, win_token), "coins");
  // The two claims carry different mids. With the same mid the second would only repeat the first
  // answer and would not show that the prize is gone.
  Json claimed = act(st, win_token, {Json{{"do", "claim_league"}, {"mid", "00000000000000c1"}},
                                     Json{{"do", "claim_league"}, {"mid", "00000000000000c2"}}});
  EXPECT_EQ(json_list(claimed, "answers")[0], (Json{{"ok", true}, {"why", ""}}));
  EXPECT_EQ(json_list(claimed, "answers")[1], (Json{{"ok", false}, {"why", "refused"}}));
  // The prize is that of tier 1, in which the week was played, although the winner already stands
  // in tier 2 by now.
  EXPECT_EQ(json_int(json_obj(claimed, "progress"), "coins"), coins + qv::LeagueRules::PRIZES[1][0].coins);
  // A group closes once: another read changes nothing.
  EXPECT_EQ(json_obj(progress(st, win_token), "league")["last"], json_obj(json_obj(claimed, "progress"), "league")["last"]);
}

TEST(BackendRules, AStreakWithAGuardedDayAndMilestones) {
  Stand st;
  st.cfg.token_life = 30 * 86400;  // the clock jumps days
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("Star");
  for (int day = 0; day < 7; ++day) {
    st.result("s-" + std::to_string(day) + "-a", uid, 2);
    st.result("s-" + std::to_string(day) + "-b", uid, 2);  // a second battle keeps no second day
    // Day 2 is the third day of the loop, and its two battles count as one. So the streak is 3,
    // and the first milestone is due and still unclaimed.
    if (day == 2) {
      const Json d = json_obj(progress(st, token), "days");
      EXPECT_EQ(json_int(d, "n"), 3);
      EXPECT_EQ(json_list(d, "due").size(), 1u);
      EXPECT_EQ(json_int(json_obj(d, "kept"), "m"), 3);
    }
    st.clock_.advance_sec(86400);
  }
  // The loop also steps the clock after its last battle, so this read falls on the eighth day with
  // nothing played yet. The streak still shows 7, and the seventh day has brought a guard.
  Json d = json_obj(progress(st, token), "days");
  EXPECT_EQ(json_int(d, "n"), 7);
  EXPECT_EQ(json_int(d, "guards"), 1);
  EXPECT_TRUE(qv::json_bool(json_obj(d, "kept"), "guard"));
  st.clock_.advance_sec(86400);  // a day missed
  st.result("s-8", uid, 1);
  d = json_obj(progress(st, token), "days");
  // The guard covers the missed day but does not count it: 7 days before and today make 8. It is
  // spent by this, so none is left.
  EXPECT_EQ(json_int(d, "n"), 8);
  EXPECT_EQ(json_int(d, "guards"), 0);
  EXPECT_EQ(json_int(json_obj(d, "kept"), "saved"), 1);
  // Taken just before the claim, so that only the streak's pay is in the difference.
  const int64_t coins = json_int(progress(st, token), "coins");
  Json claimed = act(st, token, {Json{{"do", "claim_streak"}, {"mid", "00000000000000d1"}}});
  // One claim collects all that is due: nothing was claimed on the third day, so both milestones,
  // 100 and 200, are paid together.
  EXPECT_EQ(json_int(json_obj(claimed, "progress"), "coins"), coins + 100 + 200);
  EXPECT_TRUE(json_list(json_obj(json_obj(claimed, "progress"), "days"), "due").empty());
  // Two days missed without a guard: a new streak.
  st.clock_.advance_sec(3 * 86400);
  // Three days on from the last battle leaves two days empty, and the only guard is gone. The
  // number in the id has no bearing on the day; it only has to be a new match id.
  st.result("s-12", uid, 1);
  d = json_obj(progress(st, token), "days");
  EXPECT_EQ(json_int(d, "n"), 1);
  // The old length is reported once the streak breaks, while today's battle already counts as day
  // 1 of the new one.
  EXPECT_EQ(json_int(json_obj(d, "kept"), "lost"), 8);
}
