/*
 * Checks the matchmaker's static rules on hand-built queues, then the queue messages of a running
 * server. The rule tests pass the time in as a number, so they need neither a clock nor a server.
 * Start times come from replaying a fixed queue in small steps, asking first for the wait and then
 * for the groups, until a group appears. The last test compares group building with a plain
 * pairwise scan over a large random queue.
 */
#include "server/matchmaker.hpp"

#include <gtest/gtest.h>

#include "tests/server/match_server_fixture.hpp"

using qv::EntryPtr;
using qv::Entries;
using qv::Json;
using qv::Matchmaker;

namespace {

// The keys of `extra` are written last, so they add to the default join fields or replace them.
EntryPtr entry(qv::ConnKey key, double t, int trophies = 0, Json extra = Json::object()) {
  auto e = std::make_shared<qv::QueueEntry>();
  e->key = key;
  e->t = t;
  e->join = Json{{"trophies", trophies}, {"battle", "squad"}};
  for (auto it = extra.begin(); it != extra.end(); ++it) e->join[it.key()] = it.value();
  return e;
}

// The first time (0.1 s steps) at which pick starts a group, and its size.
// Every entry is in the queue throughout; `t` is its join time.
std::pair<double, int> first_start(const Entries& q, double wait, int seats = 10, bool hold = false,
                                   double wait_max = 22.0) {
  // Time is derived from a whole step count, so it doesn't drift and a start at 17.0 can be
  // compared exactly. The 400 steps reach 40 s, well past the default `wait_max` of 22; a queue
  // that hasn't started by then reports -1.
  for (int step = 0; step <= 400; ++step) {
    const double now = step / 10.0;
    const Entries& in = q;
    // An entry whose `t` is still ahead already counts here: with a second one due at 13 s, the
    // first doesn't start at 5 s as a lone searcher would.
    const double w = Matchmaker::wait_for(in, wait, hold);
    auto groups = Matchmaker::pick(in, now, w, seats, hold, wait_max);
    if (!groups.empty()) return {now, int(groups[0].size())};
  }
  return {-1.0, 0};
}

TEST(Matchmaker, ReachesAndFit) {
  auto a = entry(1, 0.0, 0), b = entry(2, 0.0, 100);
  EXPECT_DOUBLE_EQ(Matchmaker::reach(*a, 0.0), 60.0);
  EXPECT_DOUBLE_EQ(Matchmaker::reach(*b, 0.0), 75.0);
  // The gap of 100 trophies is beyond both reaches, 60 and 75. One second later the second entry's
  // 101.25 covers it.
  EXPECT_FALSE(Matchmaker::fits(*a, *b, 0.0));
  EXPECT_DOUBLE_EQ(Matchmaker::reach(*b, 1.0), 101.25);
  EXPECT_TRUE(Matchmaker::fits(*a, *b, 1.0));
  EXPECT_DOUBLE_EQ(Matchmaker::reach(*a, 100.0), 180.0);  // capped at 3
  EXPECT_DOUBLE_EQ(Matchmaker::wide(*a, 100.0), 420.0);   // capped at 7
}

TEST(Matchmaker, StartTimes) {
  struct Case {
    const char* name;
    Entries queue;
    double wait;
    int seats;
    bool hold;
    double at;
    int size;
  };
  // With all three members queued the start is 4 s after the newest, 5 + 4 = 9; with only two of
  // the three it takes the full 15 s.
  const Json party3{{"party", "p1"}, {"party_size", 3}};
  std::vector<Case> cases = {
      {"lone searcher", {entry(1, 0.0)}, 15.0, 10, false, 5.0, 1},
      {"0 and 100 trophies", {entry(1, 0.0, 0), entry(2, 0.0, 100)}, 15.0, 10, false, 15.0, 2},
      {"newest at 13 s", {entry(1, 0.0), entry(2, 13.0)}, 15.0, 10, false, 17.0, 2},
      {"newest at 20 s hits the cap", {entry(1, 0.0), entry(2, 20.0)}, 15.0, 10, false, 22.0, 2},
      {"party at 0, 2, 5 s", {entry(1, 0.0, 0, party3), entry(2, 2.0, 0, party3), entry(3, 5.0, 0, party3)}, 15.0, 10,
       false, 9.0, 3},
      {"short party", {entry(1, 0.0, 0, party3), entry(2, 0.0, 0, party3)}, 15.0, 10, false, 15.0, 2},
      {"six gems at once", {entry(1, 0), entry(2, 0), entry(3, 0), entry(4, 0), entry(5, 0), entry(6, 0)}, 15.0, 6,
       false, 0.0, 6},
      {"five gems wait", {entry(1, 0), entry(2, 0), entry(3, 0), entry(4, 0), entry(5, 0)}, 15.0, 6, false, 15.0, 5},
      {"lone house entry never starts", {entry(1, 0.0, 0, Json{{"house", true}})}, 15.0, 10, false, -1.0, 0},
  };
  Entries held{entry(1, 0.0)};
  // The fillers stand 500 trophies away, more than even the capped wide reach of 420, yet all nine
  // are taken and fill the ten seats at once.
  for (int i = 0; i < 9; ++i) held.push_back(entry(10 + i, 0.0, 500, Json{{"filler", true}}));
  cases.push_back({"hold: nine fillers fill at once", held, 15.0, 10, true, 0.0, 10});
  Entries eased{entry(1, 0.0, 0, Json{{"ease", 0.5}})};
  for (int i = 0; i < 9; ++i) eased.push_back(entry(10 + i, 0.0, 0, Json{{"filler", true}}));
  cases.push_back({"hold: an eased searcher takes no filler", eased, 15.0, 10, true, 5.0, 1});
  for (const auto& c : cases) {
    const auto [at, size] = first_start(c.queue, c.wait, c.seats, c.hold);
    EXPECT_DOUBLE_EQ(at, c.at) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
  }
}

TEST(Matchmaker, HouseEntriesJoinButNeverMoveAStart) {
  Entries q{entry(1, 0.0), entry(2, 3.0, 0, Json{{"house", true}})};
  // The house entry isn't counted as a second searcher, so the wait stays at the lone 5 s. The
  // start doesn't move to 3 + 4 = 7 s either.
  EXPECT_DOUBLE_EQ(Matchmaker::wait_for(q, 15.0, false), 5.0);
  const auto [at, size] = first_start(q, 15.0);
  EXPECT_DOUBLE_EQ(at, 5.0);
  EXPECT_EQ(size, 2);
}

TEST(Matchmaker, OutlookOfCheckedAndUncheckedEntries) {
  mstest::Rig r;
  ASSERT_TRUE(r.server->start());
  r.open(1);
  r.open(2);
  r.join(1, mstest::guest(0));
  r.pass();
  // Only connection 1 has joined so far, so the front of the queue is its entry.
  r.server->queue[0]->ready = false;  // as if its token were being checked
  r.server->passes = 29;
  r.pass();
  EXPECT_TRUE(r.got(1, qv::NetProto::S_QUEUE).empty());  // nobody ready: no outlook
  r.join(2, mstest::guest(0));
  // The pass counter is set by hand so that the next pass sends the outlook, without running the
  // passes between.
  r.server->passes = 44;
  r.pass();
  const auto unchecked = r.got(1, qv::NetProto::S_QUEUE);
  ASSERT_EQ(unchecked.size(), 1u);
  // The unready player is told the outlook too, but isn't counted in it: two are queued and
  // `humans` is 1.
  EXPECT_EQ(unchecked[0], (Json{{"humans", 1}, {"left", 15.0}, {"max", 10}}));
  const auto checked = r.got(2, qv::NetProto::S_QUEUE);
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_EQ(checked[0]["humans"], 1);  // counted over ready entries only
  EXPECT_EQ(checked[0]["left"], 15.0);
  EXPECT_EQ(checked[0]["max"], 10);
}

}  // namespace

namespace {

// The trophy window never leaves out an entry that fits.
TEST(Matchmaker, WindowedGroupTakesEveryFit) {
  qv::Rng rng(7);
  Entries q;
  for (int i = 0; i < 300; ++i) q.push_back(entry(i + 1, rng.randf() * 12.0, int(rng.randi() % 6000)));
  for (double now : {0.0, 3.0, 12.0}) {
    for (const auto& a : q) {
      // The seat limit is far above the 300 entries, so a group can only be smaller than the
      // scan's count if a fitting entry was missed.
      const Entries g = Matchmaker::group(a, q, now, 100000, false);
      std::size_t fits = 0;
      for (const auto& b : q) fits += (b == a || Matchmaker::fits(*a, *b, now)) ? 1 : 0;
      ASSERT_EQ(g.size(), fits) << "anchor " << a->key << " at " << now;
    }
  }
}

}  // namespace
