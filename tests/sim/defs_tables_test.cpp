// Table shapes and orders that card offers and the match protocol rely on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/defs.hpp"

namespace qv {
namespace {

template <class Table>
std::vector<std::string_view> ids_of(const Table& t) {
  std::vector<std::string_view> out;
  for (const auto& row : t) out.push_back(row.id);
  return out;
}

TEST(DefsTables, FighterOrder) {
  const std::vector<std::string_view> want = {"sayyaf", "faris",    "rami",   "saqqar",
                                              "bahhar", "tajir",    "hakeem", "kashshaf",
                                              "rammah", "tabbal",   "haddad", "naffat"};
  EXPECT_EQ(ids_of(Defs::UNITS), want);
  EXPECT_EQ(Defs::UNITS.at(11).id, "naffat");
  EXPECT_EQ(ids_of(Defs::PERKS), want);
}

TEST(DefsTables, MonsterAndSpellOrder) {
  const std::vector<std::string_view> monsters = {
      "ghoul",    "brute",     "warlock",    "giant",     "boss", "runner", "slinger", "bomber",
      "charger",  "splitter",  "boss_sand",  "boss_horde", "boss_fire", "cage", "crate"};
  EXPECT_EQ(ids_of(Defs::MONSTERS), monsters);
  const std::vector<std::string_view> spells = {"fire", "heal", "freeze", "rage"};
  EXPECT_EQ(ids_of(Defs::SPELLS), spells);
}

}  // namespace
}  // namespace qv
