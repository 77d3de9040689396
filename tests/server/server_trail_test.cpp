// The server-run trail driven by scripted messages: the seat's cleaning, the
// start record, trail choices and their refusals, away and back, the end and
// its row, the paid answer, and the trail message's throttling.
#include "server/server_trail.hpp"

#include <gtest/gtest.h>

#include "net/proto.hpp"

namespace qv {
namespace {

// Drives one ServerTrail with scripted messages and checks what it sends, what it stores and how
// its run moves on. TrailSeat seats player 7, whose outgoing messages land in a Box, and begins
// the trail at once; into_fight() plays up to the first fight and offer() goes on from there to a
// boon offer. Time moves only through update(), 30 ticks to the second. Some tests also set the
// run's state by hand to reach an ending quickly.
struct Box {
  std::vector<std::vector<uint8_t>> msgs;
  SendFn fn() {
    // The span is only a view, so the bytes are copied before the call returns.
    return [this](std::span<const uint8_t> m) {
      msgs.emplace_back(m.begin(), m.end());
      return true;
    };
  }
  std::vector<Json> trail() const {
    std::vector<Json> out;
    for (const auto& m : msgs)
      if (m[0] == NetProto::S_TRAIL) out.push_back(NetProto::json_of(m));
    return out;
  }
  int count(uint8_t kind) const {
    int n = 0;
    for (const auto& m : msgs) n += m[0] == kind;
    return n;
  }
};

struct TrailSeat {
  // Declared before the trail and so destroyed after it, because the trail holds a send function
  // that points into this box.
  Box box;
  std::unique_ptr<ServerTrail> t;
  explicit TrailSeat(Json seat = Json{{"chapter", 1}, {"run", "r1"}}, int64_t seed = 4) {
    t = std::make_unique<ServerTrail>(
        2, seed, JoinEntry{7, Json{{"name", "me"}, {"user", "u7"}, {"allowed", Json::array({"sayyaf", "rami"})}}, box.fn()},
        seat, Json{{"delay", 0}});
    t->begin();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) t->update(Defs::TICK);
  }
  void choice(const Json& a) { t->on_message(7, NetProto::json_msg(NetProto::C_TRAIL, a)); }
  void act(const Json& a) { t->on_message(7, NetProto::json_msg(NetProto::C_ACTION, a)); }
  // The first fighter taken, the run into its first fight.
  void into_fight() {
    act(Json{{"a", "choose"}, {"i", 0}});
    // Gives up after 300 ticks, or 10 s. The ASSERT_EQ below returns only from this helper, so a
    // calling test runs on after a failure.
    for (int i = 0; i < 300 && t->run->state != "fight"; ++i) t->update(Defs::TICK);
    ASSERT_EQ(t->run->state, "fight");
  }
  void offer() {
    into_fight();
    t->run->_offer();
  }
};

TEST(ServerTrail, TheSeatIsCleanedAndARaiderDrawnWhenNoneIsGiven) {
  Json rows = Json::array();
  rows.push_back(Json::array({"nobody", true}));
  rows.push_back(Json::array());
  rows.push_back(Json::array({"rami", "yes"}));
  for (int i = 0; i < 9; ++i) rows.push_back(Json::array({"tajir", true}));
  TrailSeat a(Json{{"chapter", 7},
             {"daily", "nonsense"},
             {"captive", "nobody"},
             {"run", "r9"},
             {"raider", Json{{"name", std::string(30, 'x')}, {"units", rows}, {"level", 50}, {"revenge", true}}}});
  const Json& c = a.t->trail_cfg;
  // Bad values are mended, not refused: chapter 7 comes out as 3, level 50 as 20, a 30-letter name
  // is cut to 20, and an unknown daily or captive becomes empty.
  EXPECT_EQ(c["chapter"], 3);
  EXPECT_EQ(c["daily"], "");
  EXPECT_EQ(c["captive"], "");
  EXPECT_EQ(a.t->ticket, "r9");
  // Of the first nine rows: two invalid, "rami" without a flag, six "tajir".
  ASSERT_EQ(c["raider"]["units"].size(), 7u);
  EXPECT_EQ(c["raider"]["units"][0], Json::array({"rami", false}));
  EXPECT_EQ(c["raider"]["name"].get<std::string>().size(), 20u);
  EXPECT_EQ(c["raider"]["level"], 20);
  EXPECT_TRUE(c["raider"]["revenge"].get<bool>());
  // With no valid row left, a lone "sayyaf" stands in, so the raider is not left without units.
  EXPECT_EQ(ServerTrail::_raider_of(Json{{"units", Json::array({Json::array({"x"})})}})["units"],
            Json::array({Json::array({"sayyaf", false})}));

  TrailSeat b(Json{{"chapter", 2}, {"daily", "swarm"}, {"captive", "rami"}});
  EXPECT_EQ(b.t->trail_cfg["daily"], "swarm");
  EXPECT_EQ(b.t->trail_cfg["captive"], "rami");
  const Json r = b.t->trail_cfg["raider"];
  EXPECT_EQ(r["units"].size(), 6u);
  EXPECT_EQ(r["units"][0][1], true);
  EXPECT_EQ(r["level"], 3);
  // The drawn raider follows from the chapter and the seed alone; 4 is TrailSeat's default seed.
  EXPECT_EQ(r, ServerTrail::bot_raider(2, 4));
  EXPECT_EQ(b.t->bots().size(), 0u);
}

TEST(ServerTrail, TheStartRecordAndTheFirstTrailMessage) {
  TrailSeat r;
  const Json s = NetProto::json_of(r.box.msgs.at(0));
  EXPECT_EQ(s["battle"], "trail");
  EXPECT_TRUE(s["ranked"].get<bool>());
  EXPECT_EQ(s["trail"], NetProto::wire(r.t->trail_cfg));
  EXPECT_EQ(s["aoi"], 0);
  r.ticks(2);
  const auto tr = r.box.trail();
  ASSERT_FALSE(tr.empty());
  ASSERT_TRUE(tr[0].contains("run"));
  EXPECT_TRUE(tr[0]["run"].contains("ground"));
  EXPECT_EQ(tr[0]["run"]["camps"], r.t->run->camps_passed + 1);
}

TEST(ServerTrail, PicksWaitForTheOfferAndAreNotRepeatable) {
  TrailSeat r;
  r.offer();
  const std::string key = r.t->run->offer_key();
  // The early pick carries the right key, so only the time refuses it: 9 ticks are too few, the 12
  // reached below are enough.
  r.ticks(9);  // 0.3 s
  r.choice(Json{{"a", "pick"}, {"i", 0}, {"key", key}});
  EXPECT_EQ(r.t->run->offer_key(), key);
  r.ticks(3);  // 0.4 s
  r.choice(Json{{"a", "pick"}, {"i", 0}});  // no offer key
  EXPECT_EQ(r.t->run->offer_key(), key);
  r.choice(Json{{"a", "pick"}, {"i", 0}, {"key", key}});
  const std::string after = r.t->run->offer_key();
  EXPECT_NE(after, key);
  const auto boons = r.t->run->boons;
  // The old key names an offer already answered, so a message sent twice can't also pick from what
  // follows.
  r.choice(Json{{"a", "pick"}, {"i", 0}, {"key", key}});  // resent
  EXPECT_EQ(r.t->run->offer_key(), after);
  // Refused choices count too: early, without a key, accepted and resent make four, three of them
  // refused. The "choose" that began the run is an action and isn't counted.
  EXPECT_EQ(r.t->trail_stats["choices"], 4);
  EXPECT_EQ(r.t->trail_stats["refused"], 3);
}

TEST(ServerTrail, APaidRerollUsesTheFreeOneFirst) {
  TrailSeat r;
  r.offer();
  const int paid = r.t->run->paid_left;
  ASSERT_EQ(r.t->run->rerolls, 1);
  // Asking for a paid reroll while a free one is left spends the free one. Once none is free, an
  // unpaid request spends nothing and a paid one lowers paid_left by one.
  r.choice(Json{{"a", "reroll"}, {"paid", true}, {"key", r.t->run->offer_key()}, {"ad", "anything"}});
  EXPECT_EQ(r.t->run->rerolls, 0);
  EXPECT_EQ(r.t->run->paid_left, paid);
  r.choice(Json{{"a", "reroll"}, {"key", r.t->run->offer_key()}});
  EXPECT_EQ(r.t->run->paid_left, paid);
  r.choice(Json{{"a", "reroll"}, {"paid", true}, {"key", r.t->run->offer_key()}});
  EXPECT_EQ(r.t->run->paid_left, paid - 1);
}

TEST(ServerTrail, EndingDoubleDoneAndThePaidAnswer) {
  TrailSeat r;
  r.into_fight();
  r.choice(Json{{"a", "done"}});  // not at the end
  EXPECT_FALSE(r.t->reported);
  r.t->run->_end("lost");
  r.t->run->payout = 0;
  r.choice(Json{{"a", "double"}, {"ad", "t"}});  // nothing to double
  EXPECT_FALSE(r.t->reported);
  // Set by hand after the end; the refused "double" above left the run unreported, so the same
  // request can now succeed.
  r.t->run->payout = 12;
  r.choice(Json{{"a", "double"}, {"ad", std::string(100, 'a')}});
  ASSERT_TRUE(r.t->reported);
  ASSERT_EQ(r.t->results.size(), 1u);
  const Json row = r.t->results[0];
  EXPECT_EQ(row["user"], "u7");
  EXPECT_EQ(row["mode"], "trail");
  EXPECT_EQ(row["run"], "r1");
  EXPECT_TRUE(row["doubled"].get<bool>());
  EXPECT_EQ(row["ad"].get<std::string>().size(), 80u);
  EXPECT_EQ(row["trail"]["fell_by"], "");
  r.ticks(30);  // waits for the answer
  EXPECT_FALSE(r.t->done());
  const std::size_t before = r.box.msgs.size();
  // The answer closes the trail within this call: first the paid message, with "why" and "state"
  // filled in when absent, then S_OVER.
  r.t->paid_by(Json{{"ok", true}, {"given", Json{{"coins", 5}}}});
  EXPECT_TRUE(r.t->done());
  ASSERT_EQ(r.box.msgs.size(), before + 2);
  const Json paid = NetProto::json_of(r.box.msgs[before]);
  EXPECT_EQ(paid["paid"], (Json{{"ok", true}, {"why", ""}, {"given", {{"coins", 5}}}, {"state", Json::object()}}));
  EXPECT_EQ(NetProto::json_of(r.box.msgs[before + 1]), (Json{{"trail", true}, {"results", Json::array()}}));
  EXPECT_EQ(r.box.msgs[before + 1][0], NetProto::S_OVER);
  EXPECT_EQ(r.box.count(NetProto::S_STATS), 0);
  EXPECT_EQ(r.t->summary()["trail"]["state"], "end");
}

TEST(ServerTrail, AnEndedRunClosesAfterSixtySecondsUndoubled) {
  TrailSeat r;
  r.into_fight();
  r.t->run->_end("lost");
  r.t->run->payout = 3;
  // 59 s after the end, still open; the 40 ticks below bring it to about 60.3 s.
  r.ticks(30 * 59);
  EXPECT_FALSE(r.t->reported);
  r.ticks(40);
  ASSERT_TRUE(r.t->reported);
  EXPECT_FALSE(r.t->results[0]["doubled"].get<bool>());
}

TEST(ServerTrail, ARunStillGoingAfterHalfAnHourFalls) {
  TrailSeat r;
  r.offer();  // the battle stands still; the run's clock goes on
  while (r.t->clock() < 1799.5) r.ticks(1);  // 1800 s after seating, not after the fight began
  EXPECT_EQ(r.t->run->state, "boon");
  EXPECT_EQ(r.t->fell_by, "");
  r.ticks(60);
  EXPECT_EQ(r.t->run->state, "end");
  EXPECT_EQ(r.t->fell_by, "hard_end");
  EXPECT_EQ(r.t->run->outcome, "lost");
}

TEST(ServerTrail, AwayFreezesTheRunAndLeavingFellsIt) {
  TrailSeat r;
  r.into_fight();
  r.ticks(30);
  const auto steps = r.t->trail_stats["steps"];
  const double battle_t = r.t->sim->time;
  const std::string ticket = r.t->players[0]->ticket;
  r.t->leave(7, false);
  const std::size_t told = r.box.msgs.size();
  // 100 s away stays within the drop wait, so the run is only frozen; the 121 s further down go
  // past it.
  r.ticks(30 * 100);
  EXPECT_EQ(r.box.msgs.size(), told);
  EXPECT_EQ(r.t->trail_stats["steps"], steps);
  EXPECT_EQ(r.t->sim->time, battle_t);
  EXPECT_EQ(r.t->run->state, "fight");
  Box back;
  // The player returns under a new id, 8, with a new send function; the later leave has to name 8,
  // not 7.
  ASSERT_TRUE(r.t->take_back(8, ticket, back.fn()).ok);
  r.ticks(2);
  const auto tr = back.trail();
  ASSERT_FALSE(tr.empty());
  ASSERT_TRUE(tr[0].contains("run"));
  EXPECT_TRUE(tr[0]["run"].contains("ground"));
  EXPECT_GT(r.t->trail_stats["steps"], steps);

  // Gone past the drop wait: "dropped", reported at once.
  r.t->leave(8, false);
  r.ticks(30 * 121);
  EXPECT_EQ(r.t->fell_by, "dropped");
  EXPECT_TRUE(r.t->reported);

  // C_LEAVE in a boon offer: lost, "left".
  TrailSeat q;
  q.offer();
  q.t->on_message(7, std::vector<uint8_t>{NetProto::C_LEAVE});
  EXPECT_EQ(q.t->run->state, "end");
  EXPECT_EQ(q.t->fell_by, "left");
  // C_LEAVE ends the run inside on_message; the result row is looked for after one more tick.
  q.ticks(1);
  ASSERT_EQ(q.t->results.size(), 1u);
  EXPECT_EQ(q.t->results[0]["trail"]["fell_by"], "left");
}

TEST(ServerTrail, AnUnchangedGroundGoesOutOnlyEveryFiveSeconds) {
  TrailSeat r;
  r.into_fight();
  r.box.msgs.clear();
  // A boon offer stops the battle: the run state repeats each second.
  r.t->run->_offer();
  std::vector<int> with_ground;
  for (int s = 0; s < 12; ++s) {
    const std::size_t from = r.box.msgs.size();
    r.ticks(30);
    for (std::size_t i = from; i < r.box.msgs.size(); ++i) {
      if (r.box.msgs[i][0] != NetProto::S_TRAIL) continue;
      const Json j = NetProto::json_of(r.box.msgs[i]);
      if (j.contains("run") && j["run"].contains("ground")) with_ground.push_back(s);
    }
  }
  ASSERT_GE(with_ground.size(), 2u);
  // Rounds are whole seconds, so a gap a tick short of 5 s can show as 4: sends at ticks 30 and
  // 179 fall in rounds 1 and 5.
  for (std::size_t i = 1; i < with_ground.size(); ++i) EXPECT_GE(with_ground[i] - with_ground[i - 1], 4);
}

}  // namespace
}  // namespace qv
