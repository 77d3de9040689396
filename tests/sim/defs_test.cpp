// Rule operations of the battle definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/defs.hpp"

namespace qv {
namespace {

// Rows unlock in steps as the level rises, and a level between two steps keeps the lower count: 17
// still has 5 rows, 18 and 19 have 6. The first row needs level 3 and the seventh needs level 20.
// INT_MIN and INT_MAX pin both ends, so no level gives a count outside 0 to 7.
TEST(DefsRules, PerksOpen) {
  const std::pair<int, int> cases[] = {{INT_MIN, 0}, {-1, 0}, {0, 0}, {2, 0}, {3, 1},  {5, 1},
                                       {6, 2},       {17, 5}, {18, 6}, {19, 6}, {20, 7}, {INT_MAX, 7}};
  for (auto [level, open] : cases) EXPECT_EQ(Defs::perks_open(level), open) << level;
}

TEST(DefsRules, PerkLookup) {
  struct Case {
    std::string_view id;
    int level;
    std::string_view key;
    // The caller's fallback, returned as given when no open row of that fighter holds the key. The
    // rows using 7.0 and 4.0 tell it apart from a built-in 0 or 1.
    double none, want;
  };
  const Case cases[] = {
      {"faris", 20, "bulwark", 1.0, 0.9375},
      {"faris", 19, "bulwark", 1.0, 1.0},
      {"faris", 20, "reach", 1.0, 1.0},  // another fighter's key
      {"rami", 12, "reach", 1.0, 1.06},
      {"rami", 11, "reach", 1.0, 1.0},
      {"rammah", 6, "reach", 1.0, 1.12},
      {"naffat", 12, "reach", 1.0, 1.06},
      {"sayyaf", 3, "dash_strike", 1.0, 1.0},  // row 2 opens at 6
      {"sayyaf", 6, "dash_strike", 1.0, 1.3},
      {"bahhar", 20, "gem_luck", 0.5, 0.6},
      {"bahhar", 19, "gem_luck", 0.5, 0.5},
      {"tajir", 20, "join_coins", 0.0, 3.0},
      {"sayyaf", 2, "dash_strike", 7.0, 7.0},  // below level 3
      {"nobody", 20, "reach", 1.0, 1.0},
      {"sayyaf", 20, "range", 1.0, 1.0},  // power changes are not effect keys
      {"sayyaf", 20, "", 4.0, 4.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(Defs::perk(c.id, c.level, c.key, c.none), c.want) << c.id << " " << c.level << " " << c.key;
  EXPECT_DOUBLE_EQ(Defs::perk("sayyaf", 1, "dash_strike"), 0.0);  // default none
}

// The second argument is a row index counted from 0, not a level: index 5 is the row that opens at
// 18 and index 6 the one that opens at 20. Indexes outside 0 to 6 answer an empty string.
TEST(DefsRules, PerkKind) {
  for (const UnitDef& d : Defs::UNITS) EXPECT_EQ(Defs::perk_kind(d.id, 6), "master") << d.id;
  EXPECT_EQ(Defs::perk_kind("tabbal", 5), "squad");
  EXPECT_EQ(Defs::perk_kind("rami", 4), "power");
  EXPECT_EQ(Defs::perk_kind("rami", 3), "self");
  EXPECT_EQ(Defs::perk_kind("rami", 0), "power");
  EXPECT_EQ(Defs::perk_kind("rami", -1), "");
  EXPECT_EQ(Defs::perk_kind("rami", 7), "");
  // An id without perk rows gives an empty kind even for a valid index, and its row list has size
  // 0.
  EXPECT_EQ(Defs::perk_kind("ghoul", 6), "");
  EXPECT_EQ(Defs::perks_of("ghoul").size(), 0u);
  EXPECT_EQ(Defs::perks_of("naffat").size(), 7u);
}

// Checks both the numbers and the identity of the returned records. The starred fields are
// dereferenced, so each must be set for the fighter it is read from.
TEST(DefsRules, PowerOf) {
  const FighterPower& s20 = Defs::power_of("sayyaf", 20);
  EXPECT_EQ(s20.kind, "dash");
  EXPECT_NEAR(s20.cd, 7.0, 1e-12);
  EXPECT_NEAR(*s20.range, 7.475, 1e-12);
  EXPECT_NEAR(*s20.width, 1.7, 1e-12);
  EXPECT_NEAR(*s20.dmg, 552.0, 1e-9);
  EXPECT_EQ(s20.ar, Defs::UNITS.find("sayyaf")->power.ar);

  const FighterPower& k15 = Defs::power_of("kashshaf", 15);
  EXPECT_NEAR(*k15.time, 3.0, 1e-12);
  EXPECT_NEAR(k15.cd, 12.0, 1e-12);

  const FighterPower& r15 = Defs::power_of("rammah", 15);
  EXPECT_NEAR(*r15.cut, 0.45, 1e-12);
  EXPECT_NEAR(*r15.time, 4.5, 1e-12);
  EXPECT_NEAR(r15.cd, 11.0, 1e-12);

  // Factors multiply and addends add up, each on what the rows before left.
  EXPECT_NEAR(*Defs::power_of("tajir", 15).cut, 0.35, 1e-12);
  // One level below the row at 15 the cut is still 0.4; opening that row brings it to 0.35.
  EXPECT_NEAR(*Defs::power_of("tajir", 14).cut, 0.4, 1e-12);
  EXPECT_NEAR(*Defs::power_of("hakeem", 15).heal, 0.40, 1e-12);
  // Same heal as at 15: the rows opening at 18 and 20 leave this field alone.
  EXPECT_NEAR(*Defs::power_of("hakeem", 20).heal, 0.40, 1e-12);
  EXPECT_NEAR(*Defs::power_of("rami", 15).delay, 0.45, 1e-12);
  EXPECT_NEAR(*Defs::power_of("faris", 3).stun, 1.9, 1e-12);

  // No open row: the table's own record.
  EXPECT_EQ(&Defs::power_of("haddad", 2), &Defs::UNITS.find("haddad")->power);
  EXPECT_EQ(&Defs::power_of("haddad", -50), &Defs::UNITS.find("haddad")->power);
  // Shared per (fighter, open rows).
  EXPECT_EQ(&Defs::power_of("sayyaf", 20), &Defs::power_of("sayyaf", 99));
  // Addresses are compared, not values. Levels 15 and 17 both have five open rows and must share
  // one record, while 18 opens a sixth and needs its own.
  EXPECT_EQ(&Defs::power_of("sayyaf", 15), &Defs::power_of("sayyaf", 17));
  EXPECT_NE(&Defs::power_of("sayyaf", 15), &Defs::power_of("sayyaf", 18));
  // The table itself is untouched by the cache.
  EXPECT_DOUBLE_EQ(Defs::UNITS.find("sayyaf")->power.cd, 8.0);
  EXPECT_TRUE(Defs::power_of("nobody", 10).empty());
}

// The growth is 1.04 to the power of level - 1, so level 5 gives 1.04^4, and every level tested
// below 1 counts as 1.
TEST(DefsRules, LevelMultipliers) {
  EXPECT_DOUBLE_EQ(Defs::level_mult(0), 1.0);
  EXPECT_DOUBLE_EQ(Defs::level_mult(1), 1.0);
  EXPECT_DOUBLE_EQ(Defs::level_mult(-7), 1.0);
  EXPECT_NEAR(Defs::level_mult(10), 1.4233, 1e-4);
  EXPECT_NEAR(Defs::level_mult(20), 2.1068, 1e-4);
  EXPECT_NEAR(Defs::level_mult(5), std::pow(1.04, 4), 1e-12);
  // Without a bound on the level, 1.04^99999 would exceed the range of a double, and subtracting 1
  // from INT_MIN would overflow an int.
  for (int lv : {INT_MIN, -1000000, 21, 1000, 100000, INT_MAX}) {
    EXPECT_TRUE(std::isfinite(Defs::level_mult(lv))) << lv;
    EXPECT_TRUE(std::isfinite(Defs::hp_mult("bahhar", lv))) << lv;
    EXPECT_TRUE(std::isfinite(Defs::dmg_mult("haddad", lv))) << lv;
  }
  EXPECT_LE(Defs::level_mult(INT_MAX), Defs::level_mult(Defs::MAX_LEVEL));

  // A fighter's own factor multiplies the level growth once its row is open: 1.04^11 x 1.08 at
  // level 12, but plain 1.04^10 at 11.
  EXPECT_NEAR(Defs::hp_mult("bahhar", 12), std::pow(1.04, 11) * 1.08, 1e-12);
  EXPECT_NEAR(Defs::hp_mult("bahhar", 11), std::pow(1.04, 10), 1e-12);
  EXPECT_NEAR(Defs::hp_mult("tabbal", 12), std::pow(1.04, 11) * 1.08, 1e-12);
  EXPECT_NEAR(Defs::dmg_mult("hakeem", 12), std::pow(1.04, 11) * 1.15, 1e-12);
  EXPECT_NEAR(Defs::dmg_mult("haddad", 20), std::pow(1.04, 19) * 1.08, 1e-12);
  // At 20 this fighter's squad_dmg row is open, yet the result is the bare level growth. Squad
  // perks are reported by bonuses_of and are not folded in here.
  EXPECT_NEAR(Defs::dmg_mult("sayyaf", 20), Defs::level_mult(20), 1e-12);
  EXPECT_NEAR(Defs::hp_mult("nobody", 3), Defs::level_mult(3), 1e-12);
}

TEST(DefsRules, ChestPrice) {
  const std::pair<int, int> cases[] = {{INT_MIN, 3}, {-4, 3}, {0, 3},  {1, 3},  {2, 3},
                                       {3, 5},       {4, 10}, {5, 20}, {6, 35}, {7, 50},
                                       {9, 50},      {12, 50}, {INT_MAX, 50}};
  for (auto [size, price] : cases) EXPECT_EQ(Defs::chest_price(size), price) << size;
}

TEST(DefsRules, RarityWeights) {
  struct Case {
    double elapsed;
    int tier;
    std::array<double, 3> want;
  };
  const Case cases[] = {
      {0.0, 0, {70, 26, 4}},       {75.0, 0, {70, 26, 4}},          {75.01, 0, {50, 38, 12}},
      {125.0, 0, {50, 38, 12}},    {125.01, 0, {35, 40, 25}},       {130.0, 2, {35, 72, 65}},
      {0.0, 1, {70, 36.4, 6.4}},   {100.0, 2, {50, 68.4, 31.2}},    {130.0, 1, {35, 56, 40}},
      {-5.0, 0, {70, 26, 4}},      {130.0, -1, {35, 40, 25}},       {130.0, 9, {35, 72, 65}},
  };
  for (const Case& c : cases) {
    const auto w = Defs::rarity_weights(c.elapsed, c.tier);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(w[i], c.want[i], 1e-9) << c.elapsed << " tier " << c.tier << " rarity " << i;
  }
}

TEST(DefsRules, TraitScope) {
  const std::set<std::string_view> squad = {"bahhar", "tajir", "hakeem", "kashshaf", "tabbal"};
  // Walks the whole unit table, so a new unit with a squad trait must also be added to the set
  // above.
  for (const UnitDef& d : Defs::UNITS)
    EXPECT_EQ(Defs::trait_scope(d.id), squad.count(d.id) ? "squad" : "self") << d.id;
  EXPECT_EQ(Defs::trait_scope("nobody"), "self");
}

TEST(DefsRules, BonusesSpeedAndHaste) {
  struct Case {
    std::vector<SquadMember> units;
    double speed, haste;
  };
  const std::vector<Case> cases = {
      {{}, 0.0, 0.0},
      {{{"kashshaf", false, {}}, {"kashshaf", false, {}}}, 0.14, 0.0},
      {{{"kashshaf", true, {}}, {"kashshaf", false, {}}}, 0.245, 0.0},
      {std::vector<SquadMember>(5, SquadMember{"kashshaf", true, {}}), 0.3, 0.0},
      {{{"kashshaf", false, 12}}, 0.08, 0.0},               // "pace"
      {{{"kashshaf", true, 12}}, 0.2, 0.0},                 // (0.07 + 0.01) x 2.5
      {{{"tabbal", false, 6}}, 0.0, 0.21},                  // "aura"
      {{{"tabbal", false, 5}}, 0.0, 0.18},
      {{{"tabbal", true, 6}, {"tabbal", true, 6}}, 0.0, 0.45},  // 1.05, capped
      {{{"sayyaf", false, 20}, {"nobody", true, 20}}, 0.0, 0.0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const SquadBonuses b = Defs::bonuses_of(cases[i].units);
    EXPECT_NEAR(b.speed, cases[i].speed, 1e-12) << "case " << i;
    EXPECT_NEAR(b.haste, cases[i].haste, 1e-12) << "case " << i;
  }
}

TEST(DefsRules, BonusesHealGemsAndPerks) {
  EXPECT_NEAR(Defs::bonuses_of({{"bahhar", false, 19}}).gems, 0.5, 1e-12);
  EXPECT_NEAR(Defs::bonuses_of({{"bahhar", true, 19}}).gems, 1.0, 1e-12);
  // The row at 20 lifts a plain member from 0.5 to 0.6 but leaves a flagged one at 1.0.
  EXPECT_NEAR(Defs::bonuses_of({{"bahhar", true, 20}}).gems, 1.0, 1e-12);
  EXPECT_NEAR(Defs::bonuses_of({{"bahhar", false, 20}}).gems, 0.6, 1e-12);
  // The sum passes 1.0, so that figure is not a cap on the squad's total.
  EXPECT_NEAR(Defs::bonuses_of({{"bahhar", false, {}}, {"bahhar", true, {}}}).gems, 1.5, 1e-12);
  EXPECT_NEAR(Defs::bonuses_of({{"hakeem", false, {}}, {"hakeem", true, {}}}).heal, 210.0, 1e-12);

  // Two members with the same perk yield one entry of 0.03: it neither stacks to 0.06 nor grows
  // with the flag.
  const SquadBonuses two = Defs::bonuses_of({{"sayyaf", false, 18}, {"sayyaf", true, 18}});
  EXPECT_EQ(two.perks.size(), 1u);
  EXPECT_DOUBLE_EQ(two.perks.get("squad_dmg"), 0.03);
  EXPECT_TRUE(Defs::bonuses_of({{"sayyaf", false, 17}}).perks.empty());
  EXPECT_TRUE(Defs::bonuses_of({{"sayyaf", false, {}}}).perks.empty());

  const SquadBonuses mixed =
      Defs::bonuses_of({{"tabbal", false, 18}, {"haddad", false, 20}, {"rami", true, 18}});
  EXPECT_DOUBLE_EQ(mixed.perks.get("squad_rampage"), 4.0);
  EXPECT_DOUBLE_EQ(mixed.perks.get("squad_grit"), 1.1765);
  EXPECT_DOUBLE_EQ(mixed.perks.get("squad_range"), 1.05);
  EXPECT_FALSE(mixed.perks.has("squad_dmg"));
  EXPECT_DOUBLE_EQ(mixed.perks.get("squad_dmg", 0.0), 0.0);
  // Must stop the test on failure, since the next line dereferences begin().
  ASSERT_EQ(mixed.perks.size(), 3u);
  EXPECT_EQ(mixed.perks.begin()->first, "squad_rampage");  // in the order first met
}

TEST(DefsRules, MatchNames) {
  const auto a = Defs::match_names(12345, 20);
  EXPECT_EQ(a.size(), 20u);
  EXPECT_EQ(Defs::match_names(12345, 20), a);
  EXPECT_NE(Defs::match_names(12346, 20), a);
  EXPECT_EQ(std::set<std::string>(a.begin(), a.end()).size(), 20u);
  // A shorter draw is the start of a longer one.
  const auto three = Defs::match_names(12345, 3);
  EXPECT_TRUE(std::equal(three.begin(), three.end(), a.begin()));

  // Asking for more names than exist returns the whole pool of 86, each once. A negative seed is
  // valid too.
  const auto all = Defs::match_names(-9, 500);
  EXPECT_EQ(all.size(), 86u);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 86u);

  for (const std::string_view avoid : {std::string_view("Nova"), std::string_view("  Nova \t"),
                                       std::string_view(Defs::BOT_NAMES[0])}) {
    const auto some = Defs::match_names(777, 86, avoid);
    EXPECT_EQ(some.size(), 85u) << avoid;
    // Trims the avoided name the way the draw is expected to: for "  Nova \t" the first kept index
    // is 2 and the last is 5, giving 4 characters. The npos branch matters for a blank name, where
    // substr would throw.
    const std::string own(avoid.find_first_not_of(" \t") == std::string_view::npos
                              ? avoid
                              : avoid.substr(avoid.find_first_not_of(" \t"),
                                             avoid.find_last_not_of(" \t") - avoid.find_first_not_of(" \t") + 1));
    EXPECT_EQ(std::count(some.begin(), some.end(), own), 0) << avoid;
    // Every seed keeps the avoided name out, wherever the shuffle put it.
    for (int64_t seed = 0; seed < 50; ++seed) {
      const auto twenty = Defs::match_names(seed, 20, avoid);
      // The avoided name is left out before the count is met, so the draw still has its full 20.
      EXPECT_EQ(twenty.size(), 20u);
      EXPECT_EQ(std::count(twenty.begin(), twenty.end(), own), 0) << seed;
    }
  }
  EXPECT_EQ(Defs::match_names(777, 86, "not a pool name").size(), 86u);
  EXPECT_TRUE(Defs::match_names(1, 0).empty());
  EXPECT_TRUE(Defs::match_names(1, -3).empty());
}

TEST(DefsRules, MatchNamesGolden) {
  // Pins the draw so that the game, the match server and the tools keep agreeing.
  const std::vector<std::string> want = {"فهد", "الكابتن", "أبو سعود", "IceWolf", "الداهية"};
  // Both order and exact bytes count, so a change to the shuffle shows up here even if the same
  // names are drawn.
  EXPECT_EQ(Defs::match_names(1, 5), want);
}

// The flag asks for the Latin form. A name without one comes back unchanged under either setting,
// including an empty name.
TEST(DefsRules, ShownName) {
  EXPECT_EQ(Defs::shown_name("فهد", true), "Fahad");
  EXPECT_EQ(Defs::shown_name("فهد", false), "فهد");
  EXPECT_EQ(Defs::shown_name("صقر الصحراء", true), "SaqrSahra");
  EXPECT_EQ(Defs::shown_name("عبير", true), "Abeer");  // offline board only
  for (bool en : {true, false}) {
    EXPECT_EQ(Defs::shown_name("Ghost.", en), "Ghost.");
    EXPECT_EQ(Defs::shown_name("Sniper_22", en), "Sniper_22");
    EXPECT_EQ(Defs::shown_name("somebody", en), "somebody");
    EXPECT_EQ(Defs::shown_name("", en), "");
  }
  // Looking up by name must reach each entry's own form, so two entries cannot share a name with
  // different Latin forms.
  for (const LatinForm& f : Defs::BOT_LATIN) EXPECT_EQ(Defs::shown_name(f.name, true), f.latin);
}

}  // namespace
}  // namespace qv
