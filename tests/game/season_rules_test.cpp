/*
 * Checks the season rules against fixed numbers: the road of reward steps, the theme of each
 * month, the points a battle gives and the calendar arithmetic. The tests call static functions
 * and tables of SeasonRules directly and share no fixture, so they can run in any order. The road
 * test also compares the step function with the tables behind it, so a changed row has to agree
 * with both the totals and the rule that no step is listed twice.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/season_rules.hpp"

using qv::SeasonRules;

TEST(RulesSeason, RoadSteps) {
  auto s0 = SeasonRules::step(0);
  EXPECT_EQ(s0.kind, "coins");
  EXPECT_EQ(s0.n, 50);
  EXPECT_EQ(s0.at, 40);
  auto s29 = SeasonRules::step(29);
  EXPECT_EQ(s29.kind, "item");
  EXPECT_EQ(s29.slot, 9);
  // Within the table the sampled steps cost 40 points each, as 30 times 40 is 1200. Past it each
  // further step costs 100: 1300, then 1400.
  EXPECT_EQ(s29.at, 1200);
  auto s30 = SeasonRules::step(30);
  EXPECT_EQ(s30.kind, "chest");
  EXPECT_EQ(s30.n, 3);
  EXPECT_EQ(s30.at, 1300);
  EXPECT_EQ(SeasonRules::step(31).at, 1400);
  EXPECT_TRUE(SeasonRules::step(-1).empty());
  EXPECT_EQ(SeasonRules::step(2000000).kind, "chest");

  int coins = 0, chests = 0, items = 0, prev = 0;
  std::set<int> slots;
  // Going on to 40 crosses from the table into the endless chests, where the points needed must
  // still rise. Only the table's own steps are counted: 16 coins, 4 chests and 10 items make 30.
  for (int i = 0; i < 40; ++i) {
    auto s = SeasonRules::step(i);
    EXPECT_GT(s.at, prev) << i;
    prev = s.at;
    if (i >= SeasonRules::STEPS) continue;
    coins += s.kind == "coins";
    chests += s.kind == "chest";
    if (s.kind == "item") {
      ++items;
      slots.insert(s.slot);
    }
  }
  EXPECT_EQ(coins, 16);
  EXPECT_EQ(chests, 4);
  EXPECT_EQ(items, 10);
  // Ten items in ten different slots: no slot of the month's theme is given twice.
  EXPECT_EQ(slots.size(), 10u);
  // No step number stands in two tables.
  std::set<int> seen;
  for (const auto& p : SeasonRules::COINS) EXPECT_TRUE(seen.insert(p.step).second);
  for (const auto& p : SeasonRules::CHESTS) EXPECT_TRUE(seen.insert(p.step).second);
  for (const auto& p : SeasonRules::SLOTS) EXPECT_TRUE(seen.insert(p.step).second);
  EXPECT_EQ(seen.size(), 30u);
  // A few rows of the table.
  EXPECT_EQ(SeasonRules::step(12).kind, "chest");
  EXPECT_EQ(SeasonRules::step(12).n, 4);
  EXPECT_EQ(SeasonRules::step(28).n, 230);
  EXPECT_EQ(SeasonRules::step(27).n, 5);
}

TEST(RulesSeason, MonthThemes) {
  struct Case {
    const char* month;
    const char* theme;  // "" for none
  };
  // Themes repeat every three months whatever the year: January, April and October are caravan. A
  // day after the month is ignored, while month 00, year 0000, letters or a missing month give no
  // theme.
  const Case cases[] = {
      {"2026-01", "caravan"}, {"2026-02", "storm"}, {"2025-12", "nights"}, {"2026-03", "nights"},
      {"2026-04", "caravan"}, {"2026-10", "caravan"}, {"2026-11", "storm"}, {"2026-03-15", "nights"},
      {"", ""},               {"2026-00", ""},      {"0000-05", ""},       {"abc-def", ""},
      {"2026", ""},
  };
  for (const auto& c : cases) {
    const auto* t = SeasonRules::theme_of(c.month);
    // No theme comes back as a null pointer, so it is turned into an empty string before
    // comparing.
    EXPECT_EQ(t ? std::string(t->id) : std::string(), c.theme) << c.month;
  }
  EXPECT_EQ(SeasonRules::item_at("2026-03", 0), "t_nt_watch");
  EXPECT_EQ(SeasonRules::item_at("2026-03", 10), "");
  EXPECT_EQ(SeasonRules::item_at("2026-01", -1), "");
  EXPECT_EQ(SeasonRules::item_at("", 3), "");
  for (const auto& th : SeasonRules::THEMES) {
    EXPECT_EQ(th.items[3], "r_flame");
    EXPECT_EQ(th.items[6], "k_fire");
    EXPECT_EQ(th.items[9], "f_palm");
  }
}

TEST(RulesSeason, BattlePoints) {
  EXPECT_EQ(SeasonRules::by_battle("last", 20), 3);
  EXPECT_EQ(SeasonRules::by_battle("last", 1), 14);
  EXPECT_EQ(SeasonRules::by_battle("duo", 0), 14);
  EXPECT_EQ(SeasonRules::by_battle("duo", 8), 4);
  EXPECT_EQ(SeasonRules::by_battle("gems", 2), 8);
  EXPECT_EQ(SeasonRules::by_battle("squad", 1), 0);
  EXPECT_EQ(SeasonRules::by_rank(1), 14);
  // Rank 0 counts as first place, and a mode without season points, such as squad above, gives 0.
  EXPECT_EQ(SeasonRules::by_rank(0), 14);
  EXPECT_EQ(SeasonRules::by_rank(11), 5);
}

TEST(RulesSeason, Calendar) {
  EXPECT_EQ(SeasonRules::date_text(0), "1970-01-01");
  EXPECT_EQ(SeasonRules::date_text(1767225600), "2026-01-01");
  EXPECT_EQ(SeasonRules::date_text(1767225599), "2025-12-31");
  // A time before 1970 must round down to the earlier day; plain division towards zero would give
  // 1970-01-01.
  EXPECT_EQ(SeasonRules::date_text(-1), "1969-12-31");
  EXPECT_EQ(SeasonRules::date_text(951782400), "2000-02-29");
  // 2026-02-10 -> 2026-03-01; December rolls into the next year.
  EXPECT_EQ(SeasonRules::next_month_start(1770681600), 1772323200);
  EXPECT_EQ(SeasonRules::next_month_start(1767225599), 1767225600);
}
