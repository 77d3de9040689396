// The arena match session driven by scripted messages: the seat plan, picks,
// bot skills, the start record, junk, the landing pick, leaving and the
// results.
#include "server/server_brawl.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "net/brawl_proto.hpp"
#include "net/proto.hpp"
#include "sim/defs.hpp"

namespace qv {
namespace {

// Drives a match session through its public message calls with no network: an arena builds the
// join list, starts the session and advances it in fixed ticks, while one inbox per seat keeps the
// bytes the session sends there. Tests act as a client by passing messages in, then read the
// outcome from the inboxes or straight from the session and its simulation. Many skip the fighting
// by writing the simulation's end state and running one more tick. Joining order and knight index
// are separate numberings, linked by each player's hero.
struct Inbox {
  std::vector<std::vector<uint8_t>> msgs;
  SendFn fn() {
    // The callback holds this inbox's address, so the inbox must stay where it is for as long as a
    // session may send to it. Returning true reports the send as done.
    return [this](std::span<const uint8_t> m) {
      msgs.emplace_back(m.begin(), m.end());
      return true;
    };
  }
  int count(uint8_t kind) const {
    int n = 0;
    // The first byte of a message is its kind; reading it without a size check relies on no
    // message being empty. The comparison adds 0 or 1.
    for (const auto& m : msgs) n += m[0] == kind;
    return n;
  }
  Json last_json(uint8_t kind) const {
    // Searches from the newest message back, so a later record of the same kind hides an earlier
    // one. With no match the result is a null Json, not an error.
    for (auto it = msgs.rbegin(); it != msgs.rend(); ++it)
      if ((*it)[0] == kind) return NetProto::json_of(*it);
    return Json();
  }
};

struct Arena {
  // Sized once in the constructor and never grown, because the session's callbacks point into its
  // elements. Declared before the session, so it is also destroyed after it.
  std::vector<Inbox> in;
  std::unique_ptr<ServerBrawl> m;
  // Seats beyond the given joins get a made-up name and user, so a test names just the joins it
  // cares about. The fixed default seed makes two arenas with equal arguments comparable. The
  // start has already been sent when the constructor returns.
  Arena(std::string battle, int n, Json cfg = Json::object(), std::vector<Json> joins = {}, int64_t seed = 11)
      : in(std::size_t(n)) {
    cfg["battle"] = battle;
    std::vector<JoinEntry> js;
    for (int i = 0; i < n; ++i) {
      Json j = i < int(joins.size()) ? joins[std::size_t(i)]
                                     : Json{{"name", "p" + std::to_string(i)}, {"user", "u" + std::to_string(i)}};
      // Client ids are 100 plus the joining order, which is how the helpers below address a seat:
      // seat 1 speaks as client 101.
      js.push_back({100 + i, j, in[std::size_t(i)].fn()});
    }
    m = std::make_unique<ServerBrawl>(1, seed, std::move(js), cfg);
    m->begin();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) m->update(Defs::TICK);
  }
  void say(int seat, std::vector<uint8_t> msg) { m->on_message(100 + seat, msg); }
  void act(int seat, const Json& a) { say(seat, NetProto::json_msg(NetProto::C_ACTION, a)); }
  // Takes the joining order, not the knight index; use the player's hero to reach its knight. In
  // gems, the second of two lone players is p(1) but plays knight 3.
  ServerBrawl::Player& p(int i) { return *m->players[std::size_t(i)]; }
};

Json party(std::string id) { return Json{{"name", "x"}, {"party", id}}; }
Json lone() { return Json{{"name", "x"}}; }

TEST(ServerBrawlSetup, SeatPlansByBattleAndParty) {
  struct Case {
    const char* battle;
    std::vector<Json> joins;
    std::vector<int> seats;
  };
  // Gems seats 0 to 2 form one side and 3 to 5 the other. Lone players alternate between them,
  // giving 0, 3, 1, while a party is seated together first: a lone player ahead of a pair still
  // gets 3 and the pair 0 and 1. Duo also seats the pair first, then the lone players at 2 and 3.
  // In last, parties change nothing and seats follow the joining order.
  const std::vector<Case> cases = {
      {"gems", {lone(), lone(), lone()}, {0, 3, 1}},
      {"gems", {party("a"), party("a"), party("a"), lone()}, {0, 1, 2, 3}},
      {"gems", {lone(), party("b"), party("b")}, {3, 0, 1}},
      {"duo", {lone(), party("d"), party("d"), lone()}, {2, 0, 1, 3}},
      {"last", {lone(), party("e"), lone()}, {0, 1, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerBrawl::seat_plan(c.battle, c.joins), c.seats) << c.battle;

  // Two lone duo players sit side by side as partners.
  Arena a("duo", 4, Json::object(), {lone(), party("d"), party("d"), lone()});
  // The first and fourth to join become knights 2 and 3, so the plan really reaches the simulation
  // and its pairing.
  EXPECT_EQ(a.p(0).hero, 2);
  EXPECT_EQ(a.p(3).hero, 3);
  EXPECT_EQ(a.m->sim->mate_of(2), a.m->sim->knights[3].get());
}

TEST(ServerBrawlSetup, PicksAndLevels) {
  struct Case {
    Json join;
    std::string pick;
  };
  // A wish counts when it is in the allowed list, or among the starters when no list is given.
  // Otherwise the first allowed name is taken, here tajir, and a list with no known name falls
  // back to sayyaf even though rami was wished for.
  const std::vector<Case> cases = {
      {Json{{"hero", "rami"}}, "rami"},
      {Json{{"hero", "faris"}}, "sayyaf"},  // not among the starters
      {Json{{"hero", "faris"}, {"allowed", {"tajir", "faris"}}}, "faris"},
      {Json{{"hero", "nobody"}, {"allowed", {"tajir", "haddad"}}}, "tajir"},
      {Json{{"hero", "rami"}, {"allowed", {"nobody"}}}, "sayyaf"},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerBrawl::_pick_of(c.join), c.pick) << c.join.dump();
  // Levels are whole numbers from 1 to 20: 25 is cut to 20, 7.4 becomes 7, and text or a missing
  // entry counts as 1.
  const Json j{{"levels", {{"rami", 25}, {"tajir", 7.4}, {"faris", "x"}}}};
  EXPECT_EQ(ServerBrawl::level_of(j, "rami"), 20);
  EXPECT_EQ(ServerBrawl::level_of(j, "tajir"), 7);
  EXPECT_EQ(ServerBrawl::level_of(j, "faris"), 1);
  EXPECT_EQ(ServerBrawl::level_of(Json::object(), "rami"), 1);

  // A level set for the whole match overrides the player's own 5 and is held to the same limit, so
  // 30 becomes 20 for the bots as well.
  Arena a("gems", 1, Json{{"knight_level", 30}}, {Json{{"hero", "rami"}, {"levels", {{"rami", 5}}}}});
  for (const auto& l : a.m->opts["levels"]) EXPECT_EQ(l, 20);
  EXPECT_EQ(a.m->picks[0], "rami");
  EXPECT_EQ(a.m->sim->knights[0]->def_id, "rami");
}

TEST(ServerBrawlSetup, BotSkillsByBattleLevelAndSide) {
  struct Case {
    const char* battle;
    int level;
    double ease;
    double skill;
  };
  // Level 1 and level 20 pin the ends of each battle's skill range. Full ease multiplies the skill
  // by 0.65, so 0.9 becomes 0.585; an ease of 3 gives the same result as 1, which shows that ease
  // is capped.
  const std::vector<Case> cases = {
      {"gems", 1, 0.0, 0.5},   {"gems", 20, 0.0, 0.92},         {"last", 1, 0.0, 0.25},
      {"last", 20, 0.0, 0.9},  {"last", 20, 1.0, 0.9 * 0.65},    {"duo", 20, 3.0, 0.9 * 0.65},
  };
  for (const auto& c : cases) {
    Arena a(c.battle, 1, Json{{"bot_level", c.level}, {"bot_ease", c.ease}});
    EXPECT_NEAR(a.m->bot_skill, c.skill, 1e-9) << c.battle << " " << c.level;
    // In gems the player's side plays with allies of a fixed skill.
    for (const auto& [idx, bot] : a.m->bot_of) {
      // The single human sits at knight 0, so bots 1 and 2 are the allies, and their skill must
      // not move with the level under test.
      const bool ally = std::string(c.battle) == "gems" && idx < 3;
      EXPECT_NEAR(bot->skill, ally ? ServerBrawl::ALLY_SKILL : c.skill, 1e-9) << idx;
    }
  }
}

TEST(ServerBrawlSetup, StartRecordAndDefaults) {
  Arena g("gems", 1, Json{{"tick", 30}, {"snap", 2}});
  const Json s = g.in[0].last_json(NetProto::S_START);
  std::vector<std::string> keys;
  for (auto it = s.begin(); it != s.end(); ++it) keys.push_back(it.key());
  // Compares the order of the keys as well as their names, so adding or moving a field in the
  // start record fails here.
  EXPECT_EQ(keys, (std::vector<std::string>{"lands", "battle", "bv", "match", "seed", "you", "picks", "opts", "names",
                                            "skins", "humans", "tick", "snap", "delay", "tick0", "aoi", "ranked",
                                            "friendly", "ticket"}));
  EXPECT_NEAR(s["delay"].get<double>(), 6.6, 1e-9);
  EXPECT_EQ(s["aoi"], 0.0);
  EXPECT_EQ(s["opts"]["mode"], "gems");
  EXPECT_EQ(s["ranked"], true);
  EXPECT_EQ(s["ticket"].get<std::string>().size(), 16u);
  EXPECT_TRUE(s["lands"].empty());
  const auto& arenas = MapData::ARENAS;
  EXPECT_NE(std::find(arenas.begin(), arenas.end(), s["opts"]["map"].get<std::string>()), arenas.end());

  Arena l("last", 2);
  const Json t = l.in[1].last_json(NetProto::S_START);
  EXPECT_NEAR(t["delay"].get<double>(), 12.0, 1e-9);
  EXPECT_EQ(t["aoi"], 40.0);
  EXPECT_EQ(t["you"], 1);
  // Lists knight indices; with two players in last these equal the joining order. The other 14 of
  // the 16 knights are bots, hence 14 landing points.
  EXPECT_EQ(t["humans"], Json::array({0, 1}));
  EXPECT_EQ(t["lands"].size(), 14u);  // one per bot
  EXPECT_EQ(t["names"][1], "p1");

  // One seed draws one battle: the map and twist repeat.
  Arena l2("last", 2);
  // Both arenas use the default seed and the same joins, so any draw not taken from the seed would
  // show up as a difference.
  EXPECT_EQ(l2.m->opts, l.m->opts);
  EXPECT_EQ(l2.m->signature(), l.m->signature());
}

TEST(ServerBrawlMessages, JunkIsCountedAndNeverAnswered) {
  Arena g("gems", 1, Json{{"delay", 0.0}});
  Arena l("last", 1);
  const std::size_t before = g.in[0].msgs.size();
  // Filling with the kind byte makes these look like inputs, so they fail on length alone: 9 and
  // 12 lie on either side of the accepted 11.
  g.say(0, std::vector<uint8_t>(9, NetProto::C_INPUT));
  g.say(0, std::vector<uint8_t>(12, NetProto::C_INPUT));
  g.say(0, {99, 1, 2});
  g.act(0, Json{{"a", 5}});
  g.act(0, Json{{"a", "land"}, {"x", 0}, {"y", 0}});  // no landing in gems
  g.act(0, Json{{"a", "watch"}, {"i", 1}});
  g.act(0, Json{{"a", "dance"}});
  // Seven bad messages in a row, counted both for the player and for the match. The unchanged
  // inbox size shows that none drew a reply.
  EXPECT_EQ(g.p(0).junk, 7);
  EXPECT_EQ(g.m->stats["junk"], 7);
  EXPECT_EQ(g.in[0].msgs.size(), before);

  // Knights are numbered 0 to 15, so 16 is just out of range while 3 is accepted. With the landing
  // point whose x is text, that makes two junk messages.
  l.act(0, Json{{"a", "watch"}, {"i", 16}});
  l.act(0, Json{{"a", "watch"}, {"i", 3}});
  l.act(0, Json{{"a", "land"}, {"x", "a"}, {"y", 0}});
  EXPECT_EQ(l.p(0).junk, 2);
  EXPECT_EQ(l.p(0).watch, 3);
  // Runs two ticks past the 12 s landing wait, because the next message is junk for coming after
  // the landing, not for its contents.
  l.ticks(int(12.0 / Defs::TICK) + 2);
  ASSERT_TRUE(l.m->landed);
  l.act(0, Json{{"a", "land"}, {"x", 0}, {"y", 0}, {"ready", true}});
  EXPECT_EQ(l.p(0).junk, 3);

  // An exact 11-byte input queues; its sequence is echoed once applied.
  const auto in = BrawlProto::input_msg(Vec2{1, 0}, 0, 42, 0, Vec2{});
  g.say(0, std::vector<uint8_t>(in.begin(), in.end()));
  g.ticks(2);
  EXPECT_EQ(g.p(0).in_seq, 42);
  EXPECT_EQ(g.p(0).junk, 7);
}

TEST(ServerBrawlMessages, EmotesAreLimited) {
  Arena g("gems", 1, Json{{"delay", 0.0}});
  auto emote = [&](const char* w) { g.act(0, Json{{"a", "emote"}, {"w", w}}); };
  // Counts what is in the event list now, so the test clears the list before each new try.
  auto emotes = [&] {
    int n = 0;
    for (const auto& e : g.m->events) n += e.is("emote");
    return n;
  };
  emote("hi");
  EXPECT_EQ(emotes(), 1);
  EXPECT_EQ(g.m->events.back().num_i("hero"), 0);
  g.m->sim->over = false;
  for (int i = 0; i < 30; ++i) g.m->update(Defs::TICK);  // 1 s: still too soon
  g.m->events.clear();
  emote("hi");
  EXPECT_EQ(emotes(), 0);
  int sent = 1;
  // Tries come 40 ticks apart, about 1.33 s, which is past the shortest gap, and all of them fall
  // within 20 s of the first emote. Five more get through, making six, and the last three are
  // refused.
  for (int k = 0; k < 8; ++k) {
    for (int i = 0; i < 40; ++i) g.m->update(Defs::TICK);
    g.m->events.clear();
    emote("hi");
    sent += emotes();
  }
  EXPECT_EQ(sent, 6);  // six in 20 s
  // An emote sent too soon is dropped without being counted as junk, since the message itself is
  // well formed.
  EXPECT_EQ(g.p(0).junk, 0);
}

TEST(ServerBrawlLanding, ReadyPlayersCutTheWaitAndEveryKnightLands) {
  Arena l("duo", 2, Json::object(), {lone(), lone()});
  ASSERT_EQ(l.p(1).hero, 1);
  Brawl& b = *l.m->sim;
  // A refused point keeps the earlier choice.
  Vec2 good;
  // Walks a 20 by 20 grid, 3 units apart from -30 to 27 on both axes, until a point allows
  // landing. The loop can end before testing its last point, so the check after it is needed.
  for (int i = 0; i < 400 && !b.can_land(good); ++i) good = Vec2{float((i % 20) * 3 - 30), float((i / 20) * 3 - 30)};
  ASSERT_TRUE(b.can_land(good));
  l.act(0, Json{{"a", "land"}, {"x", good.x}, {"y", good.y}, {"ready", true}});
  // A point far off the map counts as refused, not as junk, and leaves the earlier choice in
  // place.
  l.act(0, Json{{"a", "land"}, {"x", 1e9}, {"y", 0}, {"ready", true}});
  EXPECT_EQ(l.m->stats["refused"], 1);
  EXPECT_EQ(l.p(0).land, good);
  EXPECT_GT(l.m->wait, 11.0);  // seat 1 is not ready yet
  l.act(1, Json{{"a", "land"}, {"x", good.x}, {"y", good.y}, {"ready", 1}});  // "ready" must be exactly true
  EXPECT_GT(l.m->wait, 11.0);
  l.ticks(3);
  l.act(1, Json{{"a", "watch"}, {"i", 0}});
  // Set directly, so the session is not told and the wait stays long. The next landing message
  // from seat 0 makes it look at both players again and cut the wait to 0.5 s.
  l.p(1).ready = true;
  l.act(0, Json{{"a", "land"}, {"x", good.x}, {"y", good.y}, {"ready", true}});
  EXPECT_NEAR(l.m->wait, 0.5, 1e-9);
  // At 30 ticks a second, 14 ticks are 0.47 s and 16 are 0.53 s, so the two checks sit on either
  // side of the 0.5 s wait without depending on rounding at exactly 15.
  l.ticks(14);
  EXPECT_FALSE(l.m->landed);
  l.ticks(2);
  ASSERT_TRUE(l.m->landed);
  for (const auto& k : b.knights) {
    // Still falling shortly after the landing, and bots may start later than players by at most
    // the bot delay, which the upper limit adds.
    EXPECT_GT(k->falling, 0.0);
    EXPECT_LE(k->falling, Brawl::LAND_FALL + ServerBrawl::BOT_LATE + 1e-6);
  }
  // Players fall without delay, at the point they chose.
  EXPECT_NEAR(b.knights[0]->falling + 2 * Defs::TICK, Brawl::LAND_FALL, 0.1);
  EXPECT_LT(b.knights[0]->unit->pos.distance_to(good), 0.01);
  // The bot pairs land together.
  for (int i = 2; i < 16; i += 2)
    EXPECT_LT(b.knights[std::size_t(i)]->unit->pos.distance_to(b.knights[std::size_t(i + 1)]->unit->pos), 12.0) << i;
  // The start record sent afterwards has no bot landing points.
  EXPECT_TRUE(l.m->start_record(l.p(0))["lands"].empty());
}

TEST(ServerBrawlLeaving, ByBattleMode) {
  // Last: a living knight's player quits, falls out at once with the row queued.
  {
    Arena l("last", 2, Json{{"delay", 0.5}});
    // 20 ticks are about 0.67 s, past the 0.5 s delay, so the knight has landed when its player
    // quits.
    l.ticks(20);
    l.say(0, {NetProto::C_LEAVE});
    const Brawl::Hero& h = *l.m->sim->knights[0];
    EXPECT_FALSE(h.alive);
    // With 16 knights and 15 still standing, the one that falls out takes place 16.
    EXPECT_EQ(h.place, 16);
    ASSERT_EQ(l.m->results.size(), 1u);
    EXPECT_EQ(l.m->results[0]["rank"], 16);
    EXPECT_EQ(l.m->results[0]["stats"]["away"], 1.0);
    EXPECT_EQ(l.m->results[0]["mode"], "last");
    // The row is queued for storage, but the player who left is sent no end stats.
    EXPECT_EQ(l.in[0].count(NetProto::S_STATS), 0);
    EXPECT_TRUE(l.m->bot_of.count(0));
  }
  // Gems: the knight plays on under a bot and the row waits for the end.
  {
    Arena g("gems", 2, Json{{"delay", 0.0}});
    g.ticks(30);
    g.say(0, {NetProto::C_LEAVE});
    EXPECT_TRUE(g.p(0).quit);
    EXPECT_TRUE(g.m->results.empty());
    EXPECT_TRUE(g.m->bot_of.count(g.p(0).hero));
    g.ticks(30);
    // Writing the result into the simulation stands for a played match; the session notices it in
    // its next update and makes the rows.
    g.m->sim->over = true;
    g.m->sim->winner = g.m->sim->knights[std::size_t(g.p(0).hero)]->team;
    g.ticks(1);
    ASSERT_EQ(g.m->results.size(), 2u);
    EXPECT_EQ(g.m->results[0]["stats"]["outcome"], "win");
    // Left after 30 of about 60 ticks, so the away share is near 0.5; the limits leave room for
    // the odd tick. A player who quit still wins with the team.
    const double away = g.m->results[0]["stats"]["away"].get<double>();
    EXPECT_GT(away, 0.3);
    EXPECT_LT(away, 0.7);
  }
  // Everyone gone for good: abandoned, stats made, no over record.
  {
    Arena g("gems", 2, Json{{"delay", 0.0}});
    g.ticks(10);
    g.say(0, {NetProto::C_LEAVE});
    g.say(1, {NetProto::C_LEAVE});
    EXPECT_TRUE(g.m->abandoned());
    EXPECT_TRUE(g.m->done());
    ASSERT_EQ(g.m->results.size(), 2u);
    EXPECT_EQ(g.m->results[0]["stats"]["outcome"], "loss");
    // Unlike the match that was played to its end, an abandoned one counts as wholly away, despite
    // the 10 ticks played before leaving.
    EXPECT_EQ(g.m->results[0]["stats"]["away"], 1.0);
    EXPECT_EQ(g.in[1].count(NetProto::S_OVER), 0);
  }
  // Disconnected for more than a minute: abandoned too.
  {
    Arena g("gems", 1, Json{{"delay", 0.0}});
    // The false marks a lost connection rather than a quit, so the seat is held for a time and the
    // match is not abandoned at once.
    g.m->leave(100, false);
    g.ticks(int(61.0 / Defs::TICK));
    EXPECT_TRUE(g.m->abandoned());
  }
}

TEST(ServerBrawlLeaving, ComingBackGetsTheStartAndAWholeSnapshot) {
  Arena g("gems", 1, Json{{"delay", 0.0}});
  g.ticks(4);
  Inbox again;
  const std::string ticket = g.p(0).ticket;
  // The ticket alone gives the seat back: a wrong one is refused, and the right one moves the seat
  // to client 200 and reports the replaced id 100.
  EXPECT_FALSE(g.m->take_back(200, "nope", again.fn()).ok);
  const TakeBack tb = g.m->take_back(200, ticket, again.fn());
  EXPECT_TRUE(tb.ok);
  ASSERT_TRUE(tb.old.has_value());
  EXPECT_EQ(*tb.old, 100);
  EXPECT_EQ(again.count(NetProto::S_START), 1);
  EXPECT_EQ(again.last_json(NetProto::S_START)["tick0"], 4);
  g.ticks(2);
  ASSERT_EQ(again.count(NetProto::S_BSNAP), 1);
  const auto& snap = again.msgs.back();
  // Byte 9 carries the snapshot's flags. The new connection has no earlier snapshot to build on,
  // so its first must be whole.
  EXPECT_EQ(snap[9] & BrawlProto::G_WHOLE, BrawlProto::G_WHOLE);
}

TEST(ServerBrawlResults, OutcomesRanksAndRows) {
  // Gems won by team 1.
  {
    Arena g("gems", 2, Json{{"delay", 0.0}}, {Json{{"user", "u0"}, {"party", "a"}}, Json{{"user", "u1"}}});
    ASSERT_EQ(g.p(0).hero, 0);
    ASSERT_EQ(g.p(1).hero, 3);
    g.ticks(2);
    g.m->sim->over = true;
    g.m->sim->winner = 1;
    g.m->sim->knights[3]->taken = 5;  // pickups of every kind
    g.m->sim->knights[3]->gems = 2;   // gems carried at the end
    g.ticks(1);
    ASSERT_EQ(g.m->results.size(), 2u);
    // The two gem figures differ on purpose: the row takes the 5 pickups, its stats the 2 gems
    // still carried.
    EXPECT_EQ(g.m->results[1]["gems"], 5);
    EXPECT_EQ(g.m->results[1]["stats"]["gems"], 2);
    // In gems the rank stands for the outcome: 1 for a win, 2 for a draw, 3 for a loss.
    EXPECT_EQ(g.m->results[0]["rank"], 3);
    EXPECT_EQ(g.m->results[0]["stats"]["outcome"], "loss");
    EXPECT_EQ(g.m->results[1]["rank"], 1);
    const Json st = g.in[1].last_json(NetProto::S_STATS);
    std::vector<std::string> keys;
    for (auto it = st.begin(); it != st.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"battle", "outcome", "rank", "kos", "deaths", "dealt", "healed", "taken",
                                              "gems", "best", "seconds", "fighter", "twist", "ground", "side_gems",
                                              "foe_gems"}));
    // The over record comes after the end stats, to every seat.
    ASSERT_GE(g.in[0].msgs.size(), 3u);
    const auto& last3 = g.in[0].msgs;
    EXPECT_EQ(last3[last3.size() - 3][0], NetProto::S_BSNAP);
    EXPECT_EQ(last3[last3.size() - 2][0], NetProto::S_STATS);
    EXPECT_EQ(last3[last3.size() - 1][0], NetProto::S_OVER);
    const Json over = g.in[0].last_json(NetProto::S_OVER);
    EXPECT_EQ(over["winner"], 1);
    EXPECT_EQ(over["board"].size(), 6u);
    EXPECT_EQ(over["board"][0].size(), 11u);
  }
  // A draw gives rank 2 to both.
  {
    Arena g("gems", 2, Json{{"delay", 0.0}});
    g.ticks(2);
    g.m->sim->over = true;
    g.m->sim->winner = -1;
    g.ticks(1);
    EXPECT_EQ(g.m->results[0]["rank"], 2);
    EXPECT_EQ(g.m->results[1]["rank"], 2);
  }
  // A last battle stopped at 900 s with three standing: rank 3 each, winner -1.
  {
    Arena l("last", 3, Json{{"delay", 0.5}});
    l.ticks(20);
    Brawl& b = *l.m->sim;
    // Knights 3 to 15 are marked fallen with places 4 to 16, leaving the three players standing.
    for (std::size_t i = 3; i < b.knights.size(); ++i) {
      b.knights[i]->alive = false;
      b.knights[i]->place = int(i) + 1;
    }
    // Just under the limit, so a single tick crosses it and ends the battle with no sole survivor.
    b.time = ServerBrawl::HARD_END - 0.01;
    l.ticks(1);
    EXPECT_TRUE(l.m->done());
    ASSERT_EQ(l.m->results.size(), 3u);
    for (const auto& r : l.m->results) {
      EXPECT_EQ(r["rank"], 3);
      EXPECT_EQ(r["stats"]["outcome"], "out");
    }
    EXPECT_EQ(l.in[0].last_json(NetProto::S_OVER)["winner"], -1);
    EXPECT_NE(l.m->signature().find("|-1|"), std::string::npos);
  }
  // Duo: both knights of the winning pair take place 1 and win.
  {
    Arena d("duo", 2, Json{{"delay", 0.5}}, {Json{{"user", "a"}, {"party", "p"}}, Json{{"user", "b"}, {"party", "p"}}});
    d.ticks(20);
    Brawl& b = *d.m->sim;
    for (std::size_t i = 2; i < b.knights.size(); ++i) b.give_up(int(i));
    // The end may take some ticks to come, so this waits up to 30 and stops as soon as the match
    // is done.
    for (int i = 0; i < 30 && !d.m->done(); ++i) d.ticks(1);
    ASSERT_TRUE(d.m->done());
    ASSERT_EQ(d.m->results.size(), 2u);
    for (const auto& r : d.m->results) {
      EXPECT_EQ(r["rank"], 1);
      EXPECT_EQ(r["stats"]["outcome"], "win");
    }
  }
  // A seat without a user gets its end stats and queues no row.
  {
    Arena g("gems", 1, Json{{"delay", 0.0}}, {lone()});
    g.ticks(2);
    g.m->sim->over = true;
    g.ticks(1);
    EXPECT_TRUE(g.m->results.empty());
    EXPECT_EQ(g.in[0].count(NetProto::S_STATS), 1);
  }
}

TEST(ServerBrawlResults, SummaryKeysInOrder) {
  Arena g("gems", 1, Json{{"delay", 0.0}});
  g.ticks(40);
  const Json s = g.m->summary();
  std::vector<std::string> keys;
  for (auto it = s.begin(); it != s.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"match", "battle", "humans", "bots", "map", "twist", "game_s", "ticks",
                                            "cpu_ms_per_game_s", "sim_ms_per_s", "bots_ms_per_s", "net_ms_per_s",
                                            "max_tick_ms", "events", "junk", "refused", "sig", "down_B_per_s_per_player",
                                            "up_B_per_s_per_player", "avg_snapshot_B", "max_snapshot_B"}));
  // Gems has six knights, and one is the player.
  EXPECT_EQ(s["bots"], 5);
  EXPECT_GT(s["max_snapshot_B"].get<int>(), 16);
}

}  // namespace
}  // namespace qv
