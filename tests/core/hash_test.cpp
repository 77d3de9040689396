/*
 * Pins hash_record to fixed 64-bit values and checks that type, boundaries and order of the fields
 * all count.
 */
#include "core/hash.hpp"

#include <gtest/gtest.h>

using qv::hash_record;
using qv::Hasher;

TEST(Hash, GoldenValues) {
  EXPECT_EQ(hash_record({}), 14695981039346656037ULL);
  EXPECT_EQ(hash_record({int64_t(1), std::string_view("names")}), 8171121439151354389ULL);
  EXPECT_EQ(hash_record({int64_t(-1)}), 14809110411258379548ULL);
  // An empty text still counts as a field: its hash differs from the empty record's.
  EXPECT_EQ(hash_record({std::string_view("")}), 2116367621778129762ULL);
  EXPECT_EQ(hash_record({std::string_view("قرن"), int64_t(42)}), 11004318599056527228ULL);
}

TEST(Hash, TypedAndOrdered) {
  // A text and a number never collide by encoding, and order matters.
  EXPECT_NE(hash_record({std::string_view("1")}), hash_record({int64_t(1)}));
  // Both sides join to "abc"; only the boundary differs.
  EXPECT_NE(hash_record({std::string_view("ab"), std::string_view("c")}),
            hash_record({std::string_view("a"), std::string_view("bc")}));
  EXPECT_NE(hash_record({int64_t(1), int64_t(2)}), hash_record({int64_t(2), int64_t(1)}));
  EXPECT_EQ(Hasher().add(7).add("x").value(), hash_record({int64_t(7), std::string_view("x")}));
}
