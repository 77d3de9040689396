// The squad match session driven by scripted messages: seating, start
// records, inputs and their timing, actions, silence, leaving, rejoining,
// the end of a match and its result rows.
#include "server/server_match.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "core/clock.hpp"
#include "net/proto.hpp"

namespace qv {
namespace {

struct Inbox {
  std::vector<std::vector<uint8_t>> msgs;
  // Makes the send report failure. The message is still kept, so a test can look at what was
  // refused.
  bool refuse = false;
  SendFn fn() {
    // Holds a pointer to this Inbox, which therefore must not move while the match can send to it.
    return [this](std::span<const uint8_t> m) {
      msgs.emplace_back(m.begin(), m.end());
      return !refuse;
    };
  }
  std::vector<uint8_t> kinds() const {
    std::vector<uint8_t> k;
    for (const auto& m : msgs) k.push_back(m[0]);
    return k;
  }
  // Searches from the newest back. Without a message of that kind the result is a null Json, so a
  // test that indexes it fails on the value.
  Json last_json(uint8_t kind) const {
    for (auto it = msgs.rbegin(); it != msgs.rend(); ++it)
      if ((*it)[0] == kind) return NetProto::json_of(*it);
    return Json();
  }
  // Points into `msgs`, so it holds until the next message arrives. Fetch it again after more
  // ticks.
  const std::vector<uint8_t>* last(uint8_t kind) const {
    for (auto it = msgs.rbegin(); it != msgs.rend(); ++it)
      if ((*it)[0] == kind) return &*it;
    return nullptr;
  }
};

// A running match with one Inbox per seat. Seat i has connection key 100 + i, which say() and
// act() work out, so a test that rejoins under another key has to go to the match itself.
struct Table {
  std::vector<Inbox> in;
  std::unique_ptr<ServerMatch> m;
  // The inboxes are made in one go and the vector does not grow afterwards, which keeps the
  // pointers in their send functions good.
  Table(int n, Json settings, std::vector<Json> joins = {}, int64_t seed = 7) : in(std::size_t(n)) {
    std::vector<JoinEntry> js;
    for (int i = 0; i < n; ++i) {
      // Seats beyond the given joins get a made-up name and user, p0 and u0 for the first.
      Json j = i < int(joins.size()) ? joins[std::size_t(i)]
                                     : Json{{"name", "p" + std::to_string(i)}, {"user", "u" + std::to_string(i)}};
      js.push_back({100 + i, j, in[std::size_t(i)].fn()});
    }
    m = std::make_unique<ServerMatch>(1, seed, std::move(js), settings);
    // Sends the start records, so each inbox holds one message before the first tick.
    m->begin();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) m->update(Defs::TICK);
  }
  void say(int seat, std::vector<uint8_t> msg, std::optional<double> at = {}) { m->on_message(100 + seat, msg, at); }
  void act(int seat, const Json& a) { say(seat, NetProto::json_msg(NetProto::C_ACTION, a)); }
};

// Builds an input as a client sends it: two signed direction bytes, a zero, the sequence number
// cut to 8 bits and, if timed, the client's clock in milliseconds, low byte first. 100000 goes as
// A0 86 01 00.
std::vector<uint8_t> input(int x, int y, int seq, uint32_t ms, bool timed = true) {
  std::vector<uint8_t> m = {NetProto::C_INPUT, uint8_t(int8_t(x)), uint8_t(int8_t(y)), 0, uint8_t(seq)};
  if (timed)
    for (int i = 0; i < 4; ++i) m.push_back(uint8_t(ms >> (8 * i)));
  return m;
}

// Turns the silence check on for one test. The flag is shared by all matches, and the destructor
// puts it back even if an ASSERT leaves the test early.
struct HearCheck {
  HearCheck() { ServerMatch::hear_check = true; }
  ~HearCheck() { ServerMatch::hear_check = false; }
};

TEST(ServerMatch, ThreeJoinsTakeTheFirstSquadsAndGetTheirStartRecords) {
  Table t(3, Json::object());
  ASSERT_EQ(t.m->sim->squads.size(), 10u);
  // Seats take the squads from 0 up, and bots fill the rest of the ten.
  EXPECT_EQ(t.m->bots(), (std::vector<int>{3, 4, 5, 6, 7, 8, 9}));
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(t.in[i].msgs.size(), 1u);
    const Json s = t.in[i].last_json(NetProto::S_START);
    // The comparison is by position, so the order of the keys in the start record is fixed as well
    // as their names.
    const std::vector<std::string> keys = {"match", "seed", "you",   "map", "mod",    "names",    "skins", "humans",
                                           "tick",  "snap", "delay", "tick0", "aoi", "ranked", "friendly", "ticket"};
    std::vector<std::string> got;
    for (auto it = s.begin(); it != s.end(); ++it) got.push_back(it.key());
    EXPECT_EQ(got, keys);
    EXPECT_EQ(s["you"], i);
    // The wait before the battle when the settings name none.
    EXPECT_DOUBLE_EQ(s["delay"].get<double>(), 10.8);
    EXPECT_EQ(s["tick0"], 0);
    EXPECT_EQ(s["humans"], Json::array({0, 1, 2}));
    EXPECT_EQ(s["names"][i], "p" + std::to_string(i));
    EXPECT_EQ(s["skins"].size(), 10u);
    EXPECT_TRUE(s["ranked"].get<bool>());
    EXPECT_TRUE(std::regex_match(s["ticket"].get<std::string>(), std::regex("[0-9a-f]{16}")));
    EXPECT_EQ(s["ticket"], t.m->players[std::size_t(i)]->ticket);
  }
  // The ticket is what gives a seat back to a player, so two seats must not share one.
  EXPECT_NE(t.m->players[0]->ticket, t.m->players[1]->ticket);
}

TEST(ServerMatch, MapModAndBotLevelFollowTheSeedAndTheJoins) {
  // The mod draw does not depend on whether a map is named.
  for (int64_t seed = 1; seed < 12; ++seed) {
    // Both matches have the same seed and differ in the named map alone. If naming a map left out
    // a random draw, the mod would come from another draw and differ for some seeds.
    Table a(1, Json::object(), {}, seed), b(1, Json{{"map", "souq"}}, {}, seed);
    EXPECT_EQ(a.m->sim->mod, b.m->sim->mod) << seed;
    EXPECT_EQ(b.m->sim->map.key, "souq");
  }
  struct Row {
    std::vector<Json> joins;
    Json settings;
    int level;
  };
  const std::vector<Row> rows = {
      {{Json{{"bot_level", 2}}, Json{{"bot_level", 3}}}, Json::object(), 3},  // 2.5 rounds up
      {{Json{{"bot_level", 4}}, Json::object()}, Json::object(), 3},          // absent counts 1: 2.5
      {{Json{{"bot_level", 40}}}, Json::object(), 20},
      {{}, Json::object(), 3},
      {{Json{{"bot_level", 9}}}, Json{{"bot_level", 0}}, 1},
  };
  // The level is the rounded mean of the joins, held between 1 and 20: 40 gives 20. No joins at
  // all give 3. A level in the settings wins over the joins, and there 0 is raised to 1.
  for (const Row& r : rows) {
    std::vector<JoinEntry> js;
    for (std::size_t i = 0; i < r.joins.size(); ++i) js.push_back({ConnKey(i), r.joins[i], nullptr});
    // begin() is not called, which is why these joins can do without a send function.
    ServerMatch m(1, 3, std::move(js), r.settings);
    EXPECT_EQ(m.sim->opts.bot_level, r.level);
  }
  // An old client is not told of a mod it does not know.
  Table old(2, Json{{"mod", "chest_rush"}},
            {Json{{"name", "a"}}, Json{{"name", "b"}, {"mods", Json::array({"chest_rush"})}}});
  // Both seats are in the same chest_rush battle. What differs is the name each is told, by
  // whether its join listed the mod.
  EXPECT_EQ(old.in[0].last_json(NetProto::S_START)["mod"], "");
  EXPECT_EQ(old.in[1].last_json(NetProto::S_START)["mod"], "chest_rush");
}

TEST(ServerMatch, InputsApplyInTimeAndKeepTheirSequence) {
  Table t(1, Json{{"delay", 0}});
  t.ticks(2);
  // 4 bytes: applied on the next tick with the old sequence number.
  t.say(0, {NetProto::C_INPUT, 127, 0, 1});
  t.ticks(1);
  // An input without a clock moves the squad but does not touch the sequence number.
  EXPECT_EQ(t.m->players[0]->in_seq, 0);
  EXPECT_GT(t.m->sim->squads[0]->move.x, 0.9f);
  // Timed: a constant offset and no jitter gives that offset as the delay,
  // and inputs 33 ms apart are 33 ms apart on the session clock.
  ServerMatch::Player p;
  double prev = -1.0;
  for (int i = 0; i < 20; ++i) {
    const double sent = 5.0 + 0.033 * i;
    // The third argument is the client's send time and the fourth the arrival on the session
    // clock. They are 0.25 s apart throughout, so there is no jitter to allow for.
    const double w = ServerMatch::input_when(p, 1.0 + 0.033 * i, sent, sent + 0.25);
    if (prev >= 0.0) {
      EXPECT_NEAR(w - prev, 0.033, 1e-9);
    }
    prev = w;
  }
  EXPECT_NEAR(p.delay, 0.25, 1e-9);
  // An input sent earlier than the last one (reordered) takes its time.
  EXPECT_DOUBLE_EQ(ServerMatch::input_when(p, 1.7, 5.0 + 0.033 * 18, 5.0 + 0.033 * 18 + 0.25), prev);
  // A client clock that jumps back lowers the wanted delay by more than the
  // slip: the delay follows at once and waiting inputs are pulled earlier.
  p.inputs.push_back({prev + 0.1, Vec2(), false, 1});
  // The gap between sending and arrival falls from 0.25 to 0.05 s. The input waiting at about 5.98
  // belongs to the old clock. Left there, it would be applied some 0.9 s after this newer one at
  // 5.05 and turn the squad back.
  const double w = ServerMatch::input_when(p, 2.0, 5.0, 5.0 + 0.05);
  EXPECT_NEAR(p.delay, 0.05, 1e-9);
  EXPECT_NEAR(w, 5.05, 1e-9);
  EXPECT_NEAR(p.inputs.front().when, 5.05, 1e-9);
  // A flood never has more than 16 waiting.
  for (int i = 0; i < 40; ++i) t.say(0, input(0, 127, i + 1, 100000 + i));
  // Of 40 inputs, 25 to 40 are still waiting. The 24 oldest were pushed out of the queue, and
  // in_seq names the last of them.
  EXPECT_EQ(t.m->players[0]->inputs.size(), 16u);
  EXPECT_EQ(t.m->players[0]->in_seq, 24);
}

TEST(ServerMatch, ActionsEmotesAndBadNumbers) {
  Table t(1, Json{{"delay", 5}});
  auto emotes = [&] {
    int n = 0;
    for (const auto& e : t.m->events) n += e.is("emote");
    return n;
  };
  t.act(0, Json{{"a", "emote"}, {"w", "مرحبا يا أصدقاء الصحراء"}});
  ASSERT_EQ(emotes(), 1);
  // Cut after ten characters, spaces included, not after ten bytes: these letters take two bytes
  // each, and a cut by bytes could split one.
  EXPECT_EQ(t.m->events[0].str("word"), "مرحبا يا أ");
  t.act(0, Json{{"a", "emote"}, {"w", "again"}});  // under 1.2 s
  EXPECT_EQ(emotes(), 1);
  for (int i = 0; i < 8; ++i) {
    // 40 ticks are 1.33 s, just over the pause asked for between two emotes.
    t.ticks(40);
    t.act(0, Json{{"a", "emote"}, {"w", "hi"}});
  }
  // Snapshot rounds empty the list; count what reached the seat instead.
  int seen = 0;
  for (const auto& m : t.in[0].msgs) seen += m[0] == NetProto::S_SNAP;
  EXPECT_GT(seen, 0);
  // Nine emotes were spaced far enough apart, but no more than six are on the seat's list.
  EXPECT_EQ(t.m->players[0]->emotes.size(), 6u);
  // "power" and "cast" wait for the start; bad numbers void an action.
  t.m->sim->squads[0]->power_cd = 0.0;
  // The cooldown is cleared first, so it cannot be the reason why the power does nothing: the
  // squad has not chosen its start yet.
  t.act(0, Json{{"a", "power"}, {"x", 1}, {"y", 0}});
  EXPECT_EQ(t.m->sim->squads[0]->stat_powers, 0);
  // Text where a number belongs voids the action, so the offer still stands and the correct choice
  // after it works.
  t.act(0, Json{{"a", "choose"}, {"i", "one"}});
  EXPECT_TRUE(t.m->sim->squads[0]->pending.has_value());
  t.act(0, Json{{"a", "choose"}, {"i", 0}});
  EXPECT_TRUE(t.m->sim->squads[0]->started);
  t.say(0, {NetProto::C_ACTION, '{', 'x'});  // no JSON: nothing
}

TEST(ServerMatch, HostileMessagesChangeNothing) {
  Table t(1, Json{{"delay", 0}});
  t.ticks(30);
  auto& me = *t.m->sim->squads[0];
  // With the cooldown out of the way, a power that slipped through would show in stat_powers.
  me.power_cd = 0.0;
  // Empty, short, unreadable and unknown messages, then well-formed JSON with the wrong types or
  // an action that does not exist.
  const std::vector<std::vector<uint8_t>> msgs = {
      {},
      {NetProto::C_INPUT, 127, 127},
      {NetProto::C_ACTION},
      {NetProto::C_ACTION, 0xFF, 0xFE},
      {99, 1, 2, 3},
      NetProto::json_msg(NetProto::C_ACTION, Json{{"a", "power"}, {"x", "1"}, {"y", 0}}),
      NetProto::json_msg(NetProto::C_ACTION, Json{{"a", "power"}, {"x", 1}, {"y", Json::array({0})}}),
      NetProto::json_msg(NetProto::C_ACTION, Json{{"a", "cast"}, {"s", Json::object()}}),
      NetProto::json_msg(NetProto::C_ACTION, Json{{"a", "emote"}, {"w", 5}}),
      NetProto::json_msg(NetProto::C_ACTION, Json{{"a", "self_destruct"}}),
  };
  for (const auto& m : msgs) t.say(0, m);
  t.m->on_message(555, std::vector<uint8_t>{NetProto::C_LEAVE});  // no such seat
  EXPECT_EQ(me.stat_powers, 0);
  EXPECT_FLOAT_EQ(me.move.x, 0.0f);
  EXPECT_TRUE(t.m->players[0]->connected);
  EXPECT_TRUE(t.m->players[0]->emotes.empty());
  // Ten messages go in and nine are counted: the empty one does not have so much as a kind byte.
  // The one from key 555 belongs to no seat and adds nothing here.
  EXPECT_EQ(t.m->players[0]->msgs_in, int64_t(msgs.size() - 1));
}

TEST(ServerMatch, SilenceStopsTheSquadThenABotPlaysItUntilHeard) {
  HearCheck on;
  Table t(1, Json{{"delay", 1}});
  t.ticks(29);  // the wait: nobody falls silent
  EXPECT_FALSE(t.m->players[0]->silent);
  t.say(0, {NetProto::C_INPUT, 127, 0, 0});
  // Crosses the end of the wait at tick 30. The input just before it counts as heard, so silence
  // is measured from there.
  t.ticks(2);
  EXPECT_FALSE(t.m->players[0]->silent);
  t.ticks(20);  // 0.7 s without a word
  EXPECT_TRUE(t.m->players[0]->silent);
  EXPECT_FLOAT_EQ(t.m->sim->squads[0]->move.x, 0.0f);
  // Silent, but not yet handed over: the squad stands still and the bot list is still the other
  // nine.
  EXPECT_TRUE(t.m->bots().size() == 9u);
  // 2 + 20 + 57 = 79 ticks since the last word, 2.63 s.
  t.ticks(57);  // 2.6 s
  EXPECT_EQ(t.m->bots().size(), 10u);
  EXPECT_TRUE(t.m->sim->squads[0]->is_bot);
  t.ticks(30);
  // Time under a bot is added up as away, here about the last second.
  EXPECT_GT(t.m->players[0]->away, 0.9);
  // Any word will do, even a ping: the bot hands the squad back at once and not on the next tick.
  t.say(0, {NetProto::C_PING});
  EXPECT_FALSE(t.m->players[0]->silent);
  EXPECT_EQ(t.m->bots().size(), 9u);
  EXPECT_FALSE(t.m->sim->squads[0]->is_bot);
  EXPECT_LT(t.m->players[0]->delay, -0.5);
}

TEST(ServerMatch, QuittersAbandonTheMatchWithAwayOne) {
  Table t(2, Json{{"delay", 0}});
  t.ticks(30);
  // Leaving by message is quitting: the ticket is emptied so the seat cannot be taken back, and a
  // bot takes over. The match goes on for the other seat.
  t.say(0, {NetProto::C_LEAVE});
  EXPECT_TRUE(t.m->players[0]->ticket.empty());
  EXPECT_TRUE(t.m->players[0]->quit);
  EXPECT_TRUE(t.m->sim->squads[0]->is_bot);
  EXPECT_FALSE(t.m->done());
  // With the last human gone there is nobody to play for, so the match ends here, without a
  // further tick.
  t.m->leave(101, true);
  EXPECT_TRUE(t.m->done());
  EXPECT_TRUE(t.m->abandoned());
  ASSERT_EQ(t.m->results.size(), 2u);
  // Both were present for the first second, but quitting counts as away for the whole battle.
  for (const Json& r : t.m->results) EXPECT_DOUBLE_EQ(r["stats"]["away"].get<double>(), 1.0);
  EXPECT_EQ(t.in[1].last(NetProto::S_OVER), nullptr);
  // A finished match gives no seat back.
  EXPECT_FALSE(t.m->take_back(300, t.m->players[1]->ticket, nullptr).ok);
  t.ticks(5);
  // Updates after the end do not run the battle on. They add up how long the match has been over.
  EXPECT_NEAR(t.m->linger(), 5 * Defs::TICK, 1e-9);

  // Everyone gone for over 60 s without quitting also abandons.
  Table g(1, Json{{"delay", 0}});
  // A dropped connection, not a quit, so the match waits for the player to come back.
  g.m->leave(100, false);
  // 1795 ticks are 59.8 s, just under the limit. The ten ticks after that take it to 60.2 s.
  g.ticks(30 * 60 - 5);
  EXPECT_FALSE(g.m->done());
  g.ticks(10);
  EXPECT_TRUE(g.m->abandoned());
  // Gone the whole battle: away all of it, though it never quit.
  EXPECT_FALSE(g.m->players[0]->quit);
  EXPECT_DOUBLE_EQ(g.m->results[0]["stats"]["away"].get<double>(), 1.0);
}

TEST(ServerMatch, RejoinByTicketGivesAWholeSnapshotAndNamesTheOldConnection) {
  Table t(1, Json{{"delay", 0}});
  t.ticks(10);
  const std::string ticket = t.m->players[0]->ticket;
  // An empty ticket must match no seat, since a seat that quit holds an empty one.
  EXPECT_FALSE(t.m->take_back(200, "", nullptr).ok);
  EXPECT_FALSE(t.m->take_back(200, "0000000000000000", nullptr).ok);
  Inbox fresh;
  TakeBack tb = t.m->take_back(200, ticket, fresh.fn());
  EXPECT_TRUE(tb.ok);
  ASSERT_TRUE(tb.old.has_value());
  // The old connection was still there, so its key is handed back to the caller, and by then it no
  // longer leads to the seat.
  EXPECT_EQ(*tb.old, 100);
  EXPECT_EQ(t.m->seat_of(100), nullptr);
  ASSERT_EQ(fresh.msgs.size(), 1u);
  // The start record comes at once and carries the current tick, not 0, so the client can join the
  // battle in the middle.
  EXPECT_EQ(fresh.last_json(NetProto::S_START)["tick0"], 10);
  t.ticks(2);
  const auto* snap = fresh.last(NetProto::S_SNAP);
  ASSERT_NE(snap, nullptr);
  // The new connection has none of the earlier snapshots, so a delta would make no sense to it.
  // The one after this is a delta again.
  EXPECT_TRUE((*snap)[9] & 8);
  t.ticks(2);
  EXPECT_FALSE((*fresh.last(NetProto::S_SNAP))[9] & 8);
  // A dropped connection: no old key, and the bot leaves again.
  t.m->leave(200, false);
  EXPECT_TRUE(t.m->sim->squads[0]->is_bot);
  tb = t.m->take_back(201, ticket, fresh.fn());
  EXPECT_TRUE(tb.ok);
  EXPECT_FALSE(tb.old.has_value());
  EXPECT_FALSE(t.m->sim->squads[0]->is_bot);
}

TEST(ServerMatch, ARefusedSendMakesTheNextSnapshotWhole) {
  Table t(1, Json{{"delay", 0}});
  t.ticks(4);
  t.in[0].refuse = true;
  t.ticks(2);
  // Snapshots come every second tick, so two ticks try one send.
  EXPECT_EQ(t.m->players[0]->refused, 1);
  t.in[0].refuse = false;
  t.ticks(2);
  // The seat's memory already counts the refused snapshot as received. A delta on top of it would
  // leave the client short of those changes, so the next one starts afresh.
  EXPECT_TRUE((*t.in[0].last(NetProto::S_SNAP))[9] & 8);
}

TEST(ServerMatch, FriendlyMatchesRankNobody) {
  Table t(2, Json{{"friendly", true}, {"delay", 0}, {"time_left", 1.0}});
  EXPECT_FALSE(t.in[0].last_json(NetProto::S_START)["ranked"].get<bool>());
  t.ticks(40);
  EXPECT_TRUE(t.m->done());
  // No rows for the ranking, though the player still gets the stats of the battle.
  EXPECT_TRUE(t.m->results.empty());
  EXPECT_NE(t.in[0].last(NetProto::S_STATS), nullptr);
}

TEST(ServerMatch, ABustedSquadGetsItsStatsAndRowInTheNextRound) {
  Table t(2, Json{{"delay", 0}});
  t.ticks(31);
  // Busts the squad directly between two ticks, so the next tick is the first that can report it.
  t.m->sim->_bust(*t.m->sim->squads[1]);
  t.ticks(1);
  ASSERT_NE(t.in[1].last(NetProto::S_STATS), nullptr);
  const Json st = t.in[1].last_json(NetProto::S_STATS);
  EXPECT_EQ(st.size(), 18u);
  // The first squad out of ten takes the last place.
  EXPECT_EQ(st["rank"], 10);
  // A row is made as soon as a squad is out, without waiting for the end. The squad still playing
  // has neither row nor stats yet.
  ASSERT_EQ(t.m->results.size(), 1u);
  EXPECT_EQ(t.m->results[0]["user"], "u1");
  EXPECT_EQ(t.m->results[0]["rank"], 10);
  EXPECT_EQ(t.m->results[0]["stats"]["survived"], 0);
  EXPECT_EQ(t.in[0].last(NetProto::S_STATS), nullptr);
}

TEST(ServerMatch, TheLastTickSendsStatsSnapshotAndOverInOrder) {
  // 1.1 s left, snapshots every 4th tick: the end falls off-cycle.
  Table t(1, Json{{"delay", 0}, {"time_left", 1.1}, {"snap", 4}});
  int n = 0;
  while (!t.m->done() && n < 200) {
    t.m->update(Defs::TICK);
    ++n;
  }
  ASSERT_TRUE(t.m->done());
  // Makes sure the case is the intended one: were the end to fall on a snapshot tick, the last
  // snapshot would go out anyway and prove nothing.
  EXPECT_NE(t.m->tick % 4, 0);
  const auto k = t.in[0].kinds();
  ASSERT_GE(k.size(), 3u);
  // The client gets its stats and the final state before it is told that the match is over.
  EXPECT_EQ(std::vector<uint8_t>(k.end() - 3, k.end()),
            (std::vector<uint8_t>{NetProto::S_STATS, NetProto::S_SNAP, NetProto::S_OVER}));
  // Bit 1 of the flags marks the battle as over.
  EXPECT_TRUE((*t.in[0].last(NetProto::S_SNAP))[9] & 1);
  EXPECT_EQ(t.in[0].last_json(NetProto::S_OVER)["results"].get<std::vector<int>>(), t.m->sim->results);
  ASSERT_EQ(t.m->results.size(), 1u);
  const Json sum = t.m->summary();
  for (const char* key : {"match", "humans", "bots", "map", "mod", "game_s", "ticks", "cpu_ms_per_game_s",
                          "sim_ms_per_s", "bots_ms_per_s", "net_ms_per_s", "max_tick_ms", "events", "next_id", "sig",
                          "down_B_per_s_per_player", "up_B_per_s_per_player", "avg_snapshot_B", "max_snapshot_B"})
    EXPECT_TRUE(sum.contains(key)) << key;
  EXPECT_EQ(sum["sig"], t.m->signature());
  // Two lists, of which the first may be empty, then a whole number and a time with two decimals,
  // as in "[3]|[0, 1]|12|180.00".
  EXPECT_TRUE(std::regex_match(t.m->signature(),
                               std::regex(R"(\[(\d+(, \d+)*)?\]\|\[\d+(, \d+)*\]\|\d+\|\d+\.\d\d)")));
}

TEST(ServerMatch, SameSeedAndInputsGiveTheSameSignature) {
  auto play = [] {
    Table t(2, Json{{"delay", 0}, {"time_left", 20.0}});
    // 700 ticks are 23.3 s, more than the 20 s left, so the battle reaches its end within the
    // loop.
    for (int i = 0; i < 700 && !t.m->done(); ++i) {
      // An input every third tick with x sweeping from -127 to 127: -127 at tick 0, -106 at tick
      // 3. The client clock is worked out from the tick and not read from the machine, as the two
      // runs have to be the same.
      if (i % 3 == 0) t.say(0, input((i * 7) % 255 - 127, 60, i % 256, uint32_t(i * 33)));
      t.m->update(Defs::TICK);
    }
    return t.m->signature();
  };
  const std::string a = play();
  EXPECT_EQ(a, play());
  // `time_left` puts the clock near the end and does not shorten the match, so it still stops at
  // 180 s after just 20 s of play.
  EXPECT_TRUE(a.ends_with("|180.00")) << a;
}

}  // namespace
}  // namespace qv
