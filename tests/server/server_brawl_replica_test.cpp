// The arena session and its replicas together: every map and twist builds the
// same arena on both sides, and whole battles played through a mailbox keep
// every replica on the server's word.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>

#include "net/net_brawl.hpp"
#include "net/proto.hpp"
#include "server/server_brawl.hpp"
#include "sim/brawl_bot.hpp"
#include "sim/defs.hpp"

namespace qv {
namespace {

// Compares NetBrawl with ServerBrawl in two ways. The first test turns a server's start record
// into a replica and compares the two arenas before any tick. The second plays battles through
// Mailbox, whose queues stand in for the connection: ServerBrawl's send callbacks fill one queue
// per seat, the replicas' callbacks the other, run() steps both sides and deliver() hands the
// server's messages on. Heroes are compared right after a snapshot is applied, before the server
// ticks again.
TEST(ServerBrawlReplica, EveryMapAndTwistBuildsTheSameArena) {
  int checked = 0;
  for (const char* battle : {"gems", "last", "duo"}) {
    const bool gems = std::string(battle) == "gems";
    std::vector<std::string_view> maps;
    if (gems) {
      maps.assign(MapData::ARENAS.begin(), MapData::ARENAS.end());
    } else {
      maps.assign(Brawl::LAST_MAPS.begin(), Brawl::LAST_MAPS.end());
    }
    std::vector<std::string> twists{""};
    // Duo is asked about as "last" here, just as it takes its maps from LAST_MAPS.
    for (const auto& t : Brawl::TWISTS)
      if (t.fits(gems ? "gems" : "last")) twists.emplace_back(t.id);
    for (auto map : maps)
      for (const auto& twist : twists) {
        // The send callback drops what it gets: the start record is taken straight from the server
        // below.
        std::vector<JoinEntry> joins{{1, Json{{"name", "a"}, {"hero", "rami"}}, [](std::span<const uint8_t>) { return true; }}};
        ServerBrawl s(1, 29, std::move(joins), Json{{"battle", battle}, {"map", map}, {"twist", twist}});
        const Json start = s.start_record(*s.players[0]);
        const auto r = NetBrawl::from_start(start, {});
        const Brawl& a = *s.sim;
        const Brawl& b = *r;
        SCOPED_TRACE(std::string(battle) + " " + std::string(map) + " " + twist);
        ASSERT_EQ(a.heroes.size(), b.heroes.size());
        for (std::size_t i = 0; i < a.heroes.size(); ++i) {
          EXPECT_EQ(a.heroes[i]->unit->id, b.heroes[i]->unit->id);
          EXPECT_EQ(a.heroes[i]->def_id, b.heroes[i]->def_id);
          EXPECT_EQ(a.heroes[i]->team, b.heroes[i]->team);
          EXPECT_EQ(a.heroes[i]->unit->pos, b.heroes[i]->unit->pos);
        }
        ASSERT_EQ(a.springs.size(), b.springs.size());
        for (std::size_t i = 0; i < a.springs.size(); ++i) EXPECT_EQ(a.springs[i].c, b.springs[i].c);
        ASSERT_EQ(a.sluices.size(), b.sluices.size());
        for (std::size_t i = 0; i < a.sluices.size(); ++i) EXPECT_EQ(a.sluices[i].pos, b.sluices[i].pos);
        EXPECT_EQ(a.channels, b.channels);
        ASSERT_EQ(a.camels.size(), b.camels.size());
        for (std::size_t i = 0; i < a.camels.size(); ++i) {
          EXPECT_EQ(a.camels[i].at, b.camels[i].at);
          EXPECT_EQ(a.camels[i].load, b.camels[i].load);
        }
        EXPECT_EQ(a.twist, b.twist);
        EXPECT_EQ(b.human, 0);
        EXPECT_FALSE(b.knights[0]->is_bot);
        for (std::size_t i = 1; i < b.knights.size(); ++i) EXPECT_EQ(b.knights[i]->armor, 0.0);
        EXPECT_TRUE(b.pickups.empty() && b.shots.empty() && b.events.empty());
        ++checked;
      }
  }
  // Guards against empty map or twist lists, with which the loops would pass without checking
  // anything.
  EXPECT_GT(checked, 20);
}

// One battle played through a mailbox: the server's messages reach the
// replicas at once, the replicas' own bots send their inputs back.
struct Mailbox {
  // `down` carries server messages to the replica, `up` the replica's messages to the server. `r`
  // is null until S_START arrives. `bot` is built on *r and declared after it, so it is destroyed
  // first.
  struct Seat {
    std::deque<std::vector<uint8_t>> down, up;
    std::unique_ptr<NetBrawl> r;
    std::unique_ptr<BrawlBot> bot;
  };
  // Never resized after construction, because the replicas' callbacks keep references to single
  // seats. Declared before `m`, so the seats outlive the server whose callbacks write to them.
  std::vector<Seat> seats;
  std::unique_ptr<ServerBrawl> m;
  // The largest distance seen between a hero's two positions, printed with the count of
  // comparisons.
  double worst = 0.0;
  int compared = 0;

  Mailbox(const char* battle, int n, int64_t seed, Json cfg) : seats(std::size_t(n)) {
    std::vector<JoinEntry> joins;
    for (int i = 0; i < n; ++i)
      joins.push_back({100 + i, Json{{"name", "p" + std::to_string(i)}, {"user", "u" + std::to_string(i)}},
                       [this, i](std::span<const uint8_t> b) {
                         seats[std::size_t(i)].down.emplace_back(b.begin(), b.end());
                         return true;
                       }});
    cfg["battle"] = battle;
    m = std::make_unique<ServerBrawl>(1, seed, std::move(joins), cfg);
    m->begin();
  }

  // Empties each seat's queue in arrival order and picks the handler by the first byte. S_START
  // has to come first, since the other branches use s.r unchecked.
  void deliver() {
    for (std::size_t i = 0; i < seats.size(); ++i) {
      Seat& s = seats[i];
      while (!s.down.empty()) {
        const std::vector<uint8_t> msg = std::move(s.down.front());
        s.down.pop_front();
        if (msg[0] == NetProto::S_START) {
          s.r = NetBrawl::from_start(NetProto::json_of(msg), [&s](std::span<const uint8_t> b) { s.up.emplace_back(b.begin(), b.end()); });
          // Keeps compare() on the positions the snapshot set, not on blended ones.
          s.r->interpolate_on = false;
          s.bot = std::make_unique<BrawlBot>(*s.r, s.r->you, 5 + i, 0.8);
        } else if (msg[0] == NetProto::S_BSNAP) {
          s.r->apply(msg);
          compare(*s.r, *m->players[i]);
        } else if (msg[0] == NetProto::S_STATS) {
          s.r->apply_stats(NetProto::json_of(msg));
        } else if (msg[0] == NetProto::S_OVER) {
          s.r->apply_over(NetProto::json_of(msg));
        }
      }
    }
  }

  // Only heroes this viewer has been told about are checked: its own or one marked in _seen, and
  // in both cases one the server has noted in known_has. For the rest the replica may rightly hold
  // old values.
  void compare(const NetBrawl& r, const ServerBrawl::Player& p) {
    const Brawl& b = *m->sim;
    for (std::size_t i = 0; i < b.heroes.size(); ++i) {
      const bool shown = int(i) == r.you || (i < r._seen.size() && r._seen[i]);
      if (!shown || i >= p.known_has.size() || !p.known_has[i]) continue;
      const Brawl::Hero& a = *b.heroes[i];
      const Brawl::Hero& c = *r.heroes[i];
      if (!a.unit || !c.unit) continue;
      const double d = a.unit->pos.distance_to(c.unit->pos);
      worst = std::max(worst, d);
      // Small drift is not sent at once: at 0.01 a snapshot, a position goes out only with the
      // fourth. Positions therefore get some slack, while alive and gems must match exactly.
      EXPECT_LT(d, 0.06) << "hero " << i;
      EXPECT_EQ(a.alive, c.alive) << "hero " << i;
      EXPECT_EQ(a.gems, c.gems) << "hero " << i;
      ++compared;
    }
  }

  // The first deliver() hands over what begin() queued, so the replicas exist before the first
  // tick. Within a tick, bots act, replicas update, their messages reach the server, the server
  // steps, and its answers are delivered before the next tick.
  void run(int max_ticks) {
    deliver();
    for (int t = 0; t < max_ticks && !m->done(); ++t) {
      for (std::size_t i = 0; i < seats.size(); ++i) {
        Seat& s = seats[i];
        if (!s.r) continue;
        // The bot holds still during the opening wait and after the end; the replica is updated
        // either way.
        if (s.r->wait_left() <= 0.0 && !s.r->over) s.bot->update(Defs::TICK);
        s.r->update(Defs::TICK);
        while (!s.up.empty()) {
          // The id must equal the 100 + i given in the join entry, or the input would not belong
          // to this seat's player.
          m->on_message(100 + int(i), s.up.front());
          s.up.pop_front();
        }
      }
      m->update(Defs::TICK);
      deliver();
    }
  }
};

TEST(ServerBrawlReplica, WholeBattlesThroughAMailboxStayOnTheServersWord) {
  struct Case {
    const char* battle;
    int seats;
    int64_t seed;
    Json cfg;
  };
  const std::vector<Case> cases = {
      {"gems", 3, 3, Json{{"time_left", 60.0}}},
      {"last", 4, 5, Json::object()},
      {"duo", 4, 8, Json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.battle);
    Mailbox mb(c.battle, c.seats, c.seed, c.cfg);
    // HARD_END divided by the tick length gives the battle's limit in ticks; 400 more are spare,
    // so a battle that runs to the limit can still finish.
    mb.run(int(ServerBrawl::HARD_END / Defs::TICK) + 400);
    ASSERT_TRUE(mb.m->done());
    std::printf("%s: %.1f s, %d compared, worst %.3f m, %s\n", c.battle, mb.m->sim->time, mb.compared, mb.worst,
                mb.m->signature().c_str());
    // Shows that compare() did not skip nearly everything.
    EXPECT_GT(mb.compared, 1000);
    const std::vector<int> order = mb.m->sim->ranking();
    for (auto& s : mb.seats) {
      ASSERT_TRUE(s.r);
      EXPECT_EQ(s.r->decode_errors, 0);
      EXPECT_GT(s.r->snaps, 100);
      EXPECT_TRUE(s.r->over);
      EXPECT_EQ(s.r->winner, mb.m->sim->winner);
      EXPECT_EQ(s.r->ranking(), order);
      EXPECT_FALSE(s.r->stats_end.empty());
      if (std::string(c.battle) == "gems") {
        EXPECT_TRUE(s.r->w_sections.empty());
      } else {
        // The first snapshot of a "last" battle can already bring four: W_LAST, W_ZONES, W_KNIGHTS
        // and W_SPRINGS.
        EXPECT_GE(s.r->w_sections.size(), 4u);
      }
    }
    // The replicas' bots did press: the server saw presses, some refused.
    EXPECT_GT(mb.m->stats["msgs_in"], 100);
    EXPECT_EQ(mb.m->stats["junk"], 0);
  }
}

}  // namespace
}  // namespace qv
