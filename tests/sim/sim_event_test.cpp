#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sim/sim_event.hpp"

using qv::BattleEvent;
using qv::Json;
using qv::Vec2;

namespace {

// Keys of every length around the inline limit, the ones that differ only in
// their last byte, and more of them than the record holds inline.
std::vector<std::string> awkward_keys() {
  std::vector<std::string> out;
  for (std::size_t n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 40})
    out.push_back(std::string(n, 'k'));
  out.push_back(std::string(16, 'k').replace(15, 1, "x"));
  out.push_back(std::string(17, 'k').replace(16, 1, "x"));
  out.push_back(std::string(8, 'k').replace(0, 1, "x"));
  return out;
}

void expect_same(const BattleEvent& a, const BattleEvent& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a.at(i).key, b.at(i).key) << i;
    EXPECT_TRUE(a.at(i).val == b.at(i).val) << i;
  }
}

}  // namespace

TEST(BattleEvent, KeysOfEveryLengthKeepTheirPlaceAndValue) {
  const auto keys = awkward_keys();
  BattleEvent e("test");
  for (std::size_t i = 0; i < keys.size(); ++i) e.set(keys[i], int64_t(i));
  ASSERT_EQ(e.size(), keys.size() + 1);
  EXPECT_GT(e.size(), BattleEvent::INLINE);
  EXPECT_EQ(e.kind(), "test");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    EXPECT_EQ(e.at(i + 1).key, keys[i]);
    EXPECT_EQ(e.num_i(keys[i], -1), int64_t(i));
  }
  // Setting again replaces in place, whatever the value's kind, inline or spilled.
  for (std::size_t i = 0; i < keys.size(); ++i) e.set(keys[i], keys[i] + "!");
  ASSERT_EQ(e.size(), keys.size() + 1);
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(e.str(keys[i]), keys[i] + "!");
  EXPECT_FALSE(e.has("kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"));  // 41
  EXPECT_FALSE(e.has("kkkkkx"));
  EXPECT_FALSE(e.has(""));
  EXPECT_EQ(e.keys().size(), e.size());
}

TEST(BattleEvent, CopiesMovesAndReuseAfterClear) {
  BattleEvent a("hit");
  a.set("hero", 3).set("amount", 12.5).set("pos", Vec2(1.0, -2.0)).set("crit", true);
  a.set("list", BattleEvent::Value(Json::array({1, 2, 3})));
  a.set(std::string(30, 'z'), "far");
  for (int i = 0; i < 8; ++i) a.set("more" + std::to_string(i), i);

  BattleEvent copy(a);
  expect_same(copy, a);
  BattleEvent assigned("old");
  assigned.set("gone", 1);
  assigned = a;
  expect_same(assigned, a);
  EXPECT_FALSE(assigned.has("gone"));

  BattleEvent moved(std::move(copy));
  expect_same(moved, a);
  BattleEvent moved_into("old");
  moved_into = std::move(assigned);
  expect_same(moved_into, a);

  // A cleared record forgets every key, then takes new ones in its old slots.
  moved.clear();
  EXPECT_EQ(moved.size(), 0u);
  EXPECT_FALSE(moved.has("hero"));
  EXPECT_EQ(moved.kind(), "");
  moved.set("t", "swing").set("hero", 7).set("by", "x");
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_EQ(moved.at(1).key, "hero");
  EXPECT_EQ(moved.num_i("hero"), 7);
  EXPECT_EQ(moved.str("by"), "x");
  EXPECT_FALSE(moved.has("amount"));

  // The wire form reads back the same record.
  expect_same(BattleEvent::from_json(a.to_json()), a);

  std::vector<BattleEvent> list;
  for (int i = 0; i < 40; ++i) list.emplace_back("e").set("i", i);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(list[size_t(i)].num_i("i"), i);
}
