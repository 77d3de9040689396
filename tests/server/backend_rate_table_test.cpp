// The bounded counters behind the backend's sign-in, chat and invite limits:
// a new key in a full table takes the place of a spent key first, then of
// the least counted, and never of a blocked one while another is there.
#include <gtest/gtest.h>

#include <string>

#include "server/backend/rate_table.hpp"

using qv::backend::RateTable;

TEST(BackendRateTable, ANewKeyInAFullTableTakesTheLeastWorthKeepingsPlace) {
  struct Case {
    const char* name;
    int64_t now;       // when the newcomer comes
    const char* gone;  // the key let go
  };
  const Case cases[] = {
      {"the least counted, the older of two", 30, "one"},
      {"one with nothing left in the window before any", 61, "spent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RateTable t(5, 60);
    for (int i = 0; i < 9; ++i) t.add("near", 5);  // nine of ten
    for (int i = 0; i < 3; ++i) t.add("spent", 0);
    t.add("one", 20);
    t.add("two", 25);
    t.block("blocked", 3, 3 + 60);
    ASSERT_EQ(t.size(), 5u);
    t.add("new", c.now);
    EXPECT_EQ(t.size(), 5u);
    EXPECT_TRUE(t.recent(c.gone, c.now).empty());
    for (const char* kept : {"near", "one", "two"}) {
      if (std::string(kept) != c.gone) {
        EXPECT_FALSE(t.recent(kept, c.now).empty()) << kept;
      }
    }
    EXPECT_TRUE(t.blocked("blocked", c.now));
    EXPECT_EQ(t.recent("new", c.now).size(), 1u);
  }
}

TEST(BackendRateTable, AFloodOfNewcomersNeverFreesAKeyNearItsLimitOrBlocked) {
  RateTable t(100, 60);
  for (int i = 0; i < 9; ++i) t.add("near", 0);
  t.block("blocked", 0, 60);
  for (int i = 0; i < 10000; ++i) t.add("flood" + std::to_string(i), 1 + i / 1000);
  EXPECT_EQ(t.size(), 100u);
  EXPECT_EQ(t.recent("near", 20).size(), 9u);
  EXPECT_TRUE(t.blocked("blocked", 20));
  // Once their window is over, they are the first to go.
  t.add("late", 80);
  EXPECT_FALSE(t.blocked("blocked", 80));
  EXPECT_TRUE(t.recent("near", 80).empty());
}
