// The squad battle's ranking is asked for every snapshot round of a match:
// once its list has grown it allocates nothing, whatever the order becomes,
// and the order is still gems first, ties in squad order, then the knocked
// out, the last one out first. The counter replaces this test program's
// operator new.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bench/alloc_counter.hpp"
#include "sim/sim.hpp"

namespace qv {
namespace {

std::vector<int> expected(const Sim& b) {
  std::vector<int> out;
  for (const auto& s : b.squads)
    if (s->alive) out.push_back(s->idx);
  std::stable_sort(out.begin(), out.end(), [&](int x, int y) { return b.squads[x]->gems > b.squads[y]->gems; });
  out.insert(out.end(), b._bust_order.rbegin(), b._bust_order.rend());
  return out;
}

TEST(SimRanking, RoundsOfRankingAllocateNothingAndKeepTheOrder) {
  Sim::Options o;
  o.squads = 10;
  Sim b(3, 0, o);
  for (int i : {4, 7, 1}) {
    b.squads[std::size_t(i)]->alive = false;
    b._bust_order.push_back(i);
  }
  (void)b.ranking();  // its list grows once
  // Rounds in which the gems change hands (ties included) and one more
  // squad is knocked out.
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    for (std::size_t i = 0; i < b.squads.size(); ++i) b.squads[i]->gems = int((i * 7 + std::size_t(round) * 3) % 5);
    if (round == 20) {
      b.squads[2]->alive = false;
      b._bust_order.push_back(2);
    }
    const std::vector<int> want = expected(b);
    const long a0 = g_allocs.load();
    const std::vector<int>& got = b.ranking();
    const long made = g_allocs.load() - a0;
    EXPECT_EQ(made, 0);
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace qv
