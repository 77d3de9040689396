/*
 * Checks the fixed tables of Brawl and how a battle turns a table row into the kit its knights
 * carry. Battles from mirror_of show the tuned values, while kit_of gives the untuned row to
 * compare them with. Values a row leaves out stay empty optionals, and the readers ending in _or
 * supply a default at the moment of use. No case steps a battle, since kits are settled at
 * creation.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/rng.hpp"
#include "sim/brawl.hpp"

using qv::Brawl;

namespace {

Brawl::Options opts(std::string mode, std::string twist = "", std::string map = "") {
  Brawl::Options o;
  o.mode = std::move(mode);
  o.twist = std::move(twist);
  o.map = std::move(map);
  return o;
}

// Every hero of a battle where all pick the same fighter.
Brawl mirror_of(const std::string& fighter, const std::string& mode, const std::string& twist) {
  // Sixteen names fill a last battle; gems has six knights and needs only the first six.
  return Brawl(7, -1, std::vector<std::string>(16, fighter), opts(mode, twist));
}

}  // namespace

TEST(BrawlTables, TunedKitsByModeAndTwist) {
  struct Row {
    const char* fighter;
    const char* mode;
    const char* twist;
    double hp, attack, super;  // super -1: the row has no damage
  };
  // Expected values are the tabled number times the mode's tuning, then the twist's. For naffat in
  // last with glass, the attack is 760 × 1.36 × 1.3 = 1343.68; glass multiplies damage by 1.3 and
  // hp by 0.62.
  const Row rows[] = {
      {"haddad", "gems", "", 3752.0, 937.5, 862.5},
      {"haddad", "last", "", 5460.0, 1250.0 * 0.82, 1150.0 * 0.82},
      {"naffat", "last", "glass", 3487.5, 1343.68, 1500.0 * 1.36 * 1.3},
      {"hakeem", "gems", "", 3400.0 * 1.02, 700.0 * 1.02, -1},
      {"hakeem", "last", "", 3400.0 * 1.25 * 0.98, 700.0, -1},
      {"rammah", "last", "glass", 3900.0 * 1.25 * 0.9 * 0.62, 800.0 * 0.9 * 1.3, -1},
      {"faris", "gems", "glass", 5800.0 * 0.92 * 0.62, 760.0 * 0.95 * 1.3, 820.0 * 0.95 * 1.3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.fighter) + " " + r.mode + " " + r.twist);
    Brawl b = mirror_of(r.fighter, r.mode, r.twist);
    const auto& k = b.knights[0]->kit;
    EXPECT_NEAR(k.hp, r.hp, 1e-9);
    // The unit must start from the tuned hp too. No levels are given, so no signature relic raises
    // it here.
    EXPECT_NEAR(b.knights[0]->unit->max_hp, r.hp, 1e-9);
    EXPECT_NEAR(*k.attack.dmg, r.attack, 1e-9);
    // A missing damage must stay missing rather than become 0 when tuned, and reading an empty
    // optional would be undefined.
    if (r.super < 0)
      EXPECT_FALSE(k.super.dmg.has_value());
    else
      EXPECT_NEAR(*k.super.dmg, r.super, 1e-9);
  }
}

TEST(BrawlTables, UntunedKeysStayAsTabled) {
  for (const char* mode : {"gems", "last"})
    for (const char* twist : {"", "glass"}) {
      SCOPED_TRACE(std::string(mode) + " " + twist);
      // The orb's heal and the guard super's fixed push are never tuned.
      Brawl h = mirror_of("hakeem", mode, twist);
      // Compared exactly, because these numbers must not pass through any multiplication.
      EXPECT_EQ(*h.knights[0]->kit.attack.mend, 420.0);
      EXPECT_EQ(*h.knights[0]->kit.super.heal, 0.45);
      Brawl r = mirror_of("rammah", mode, twist);
      const auto& sup = r.knights[0]->kit.super;
      EXPECT_EQ(sup.kind, "guard");
      EXPECT_FALSE(sup.dmg.has_value());
      EXPECT_EQ(*sup.push, 11.0);
      EXPECT_EQ(*sup.cut, 0.45);
    }
}

TEST(BrawlTables, AbsentKeysKeepTheirUseDefaults) {
  // Checks both halves: the optional is still empty, so tuning can tell that nothing was given,
  // and the reader answers with the default.
  const auto& sayyaf = Brawl::kit_of("sayyaf");
  EXPECT_FALSE(sayyaf.attack.lock.has_value());
  EXPECT_EQ(sayyaf.attack.lock_or(), 0.3);
  EXPECT_FALSE(sayyaf.armor.has_value());
  EXPECT_EQ(sayyaf.armor_or(), 1.0);
  const auto& saqqar = Brawl::kit_of("saqqar");
  EXPECT_EQ(saqqar.attack.proj_or(), "falcon");
  const auto& rammah = Brawl::kit_of("rammah");
  EXPECT_FALSE(rammah.attack.proj.has_value());
  EXPECT_EQ(rammah.attack.proj_or(), "bolt");
  EXPECT_EQ(rammah.attack.speed_or(), 14.0);
  EXPECT_EQ(rammah.attack.width_or(), 0.75);
  EXPECT_EQ(Brawl::kit_of("sayyaf").super.width_or(), 1.7);
  EXPECT_EQ(Brawl::kit_of("kashshaf").super.width_or(), 0.3);
  // Volley looks: the archer's arrows, the fire pots; a slam without fx shows none.
  EXPECT_EQ(Brawl::kit_of("rami").super.fx_or(), "arrows");
  EXPECT_EQ(Brawl::kit_of("naffat").super.fx_or(), "firepot");
  EXPECT_EQ(Brawl::kit_of("faris").super.fx_or(), "");
  EXPECT_EQ(Brawl::kit_of("haddad").super.fx_or(), "quake");
  // Any other id reads the swordsman's row, untuned.
  EXPECT_EQ(&Brawl::kit_of("nobody"), &Brawl::kit_of("sayyaf"));
  // An unknown id gets a usable kit instead of an error, so callers need no check of their own.
  EXPECT_EQ(Brawl::kit_of("nobody").hp, 4200.0);
}

TEST(BrawlTables, OrderKitsTuningsAndSignaturesCoverTheSameFighters) {
  std::set<std::string_view> order(Brawl::ORDER.begin(), Brawl::ORDER.end());
  // A set drops duplicates, so a size of 12 also shows that no fighter is listed twice in the
  // order.
  EXPECT_EQ(order.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_TRUE(order.count(Brawl::KITS.at(i).id));
    EXPECT_TRUE(order.count(Brawl::GEMS_TUNE[i].id));
    EXPECT_TRUE(order.count(Brawl::LAST_TUNE[i].id));
    EXPECT_TRUE(order.count(Brawl::SIGNATURE[i].id));
    EXPECT_LE(Brawl::KITS.at(i).armor_or(), 1.0);
    EXPECT_TRUE(qv::Defs::UNITS.has(Brawl::ORDER[i]));
  }
  int total = 0;
  for (const auto& o : Brawl::RELIC_ODDS) total += o.w;
  EXPECT_EQ(total, 116);
  EXPECT_EQ(Brawl::RELIC_ODDS.back().id, "tool");
  // The tool row's weight of 16 is taken out and put back multiplied: 116 − 16 + 48 = 148, so the
  // factor is 3.
  EXPECT_EQ(total - 16 + 16 * Brawl::TWIST_TOOL_ODDS, 148);
  for (const auto& g : Brawl::GUARDS) {
    EXPECT_EQ(g.charge, 1000000000.0);
  }
  EXPECT_EQ(Brawl::GUARDS.find("warlock")->attack.proj_or(), "hex");
}

TEST(BrawlTables, SignsByLevel) {
  // Pairs on both sides of each threshold, 9 and 10, then 19 and 20; level 99 shows that the count
  // stops at 2.
  const std::pair<int, int> rows[] = {{1, 0}, {9, 0}, {10, 1}, {19, 1}, {20, 2}, {99, 2}};
  for (auto [level, n] : rows) {
    EXPECT_EQ(Brawl::signs(level), n) << level;
  }
}

TEST(BrawlTables, KitsAreCopiesThatNeverCompound) {
  // Read before any battle exists, to be compared with the shared row after a thousand battles
  // have tuned their copies.
  const double base = Brawl::kit_of("naffat").hp;
  double first = 0.0;
  for (int i = 0; i < 1000; ++i) {
    Brawl b = mirror_of("naffat", i % 2 ? "last" : "gems", "glass");
    if (i == 0) first = b.knights[0]->kit.hp;
    // Even rounds are gems, like round 0 that set the reference. Last battles tune hp differently
    // and are not compared with it.
    if (i % 2 == 0) {
      EXPECT_EQ(b.knights[0]->kit.hp, first) << i;
    }
    // Tuning the shared row in place would give each later knight a further multiplied hp, so a
    // difference would already show within one battle.
    for (const auto& k : b.knights) {
      EXPECT_EQ(k->kit.hp, b.knights[0]->kit.hp);
    }
  }
  EXPECT_EQ(Brawl::kit_of("naffat").hp, base);
  EXPECT_EQ(*Brawl::kit_of("naffat").attack.dmg, 760.0);
}

TEST(BrawlTables, TwistDrawKeepsToTheMode) {
  std::set<std::string_view> gems, last;
  for (uint64_t s = 0; s < 2000; ++s) {
    // Two generators from one seed, so the draws of one mode cannot shift those of the other.
    qv::Rng a(s), b(s);
    gems.insert(Brawl::twist_draw("gems", a));
    last.insert(Brawl::twist_draw("last", b));
  }
  // Equality works both ways: each listed twist turned up within 2000 seeds and nothing else did.
  // The mirror twist is absent, so it comes only when asked for.
  EXPECT_EQ(gems, (std::set<std::string_view>{"", "glass", "light_feet", "gem_rush"}));
  EXPECT_EQ(last, (std::set<std::string_view>{"", "night", "bounty", "swift_storm", "winds",
                                              "glass", "tools", "light_feet"}));
}
