/*
 * Checks skin tiers and prices, the worn skins read from a save, and the random showcase. The
 * price cases are plain tables, while the showcase test runs a second generator from the same seed
 * beside the real one, to learn which draws the rule saw and how many it used. The list test ties
 * the skins to the unit table, so adding or moving a unit means changing both.
 */
#include <gtest/gtest.h>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "game/skin_rules.hpp"
#include "sim/defs.hpp"

using qv::Json;
using qv::SkinRules;

TEST(RulesSkin, TiersAndPrices) {
  EXPECT_EQ(SkinRules::tier("tajir", "sky"), 2);
  EXPECT_EQ(SkinRules::tier("saqqar", "sky"), 0);
  // A skin of another fighter, an unknown fighter and an empty skin all give -1, which keeps them
  // apart from tier 0.
  EXPECT_EQ(SkinRules::tier("rami", "falcon"), -1);
  EXPECT_EQ(SkinRules::tier("nobody", "falcon"), -1);
  EXPECT_EQ(SkinRules::tier("rami", ""), -1);

  struct Case {
    int tier;
    bool offered, featured;
    int price;
  };
  // An offer takes a quarter off and a featured skin a fifth. They don't add up: with both, tier 2
  // costs 1875, the offer's price.
  const Case cases[] = {{0, false, false, 300}, {1, false, false, 900}, {2, false, false, 2500},
                        {0, true, false, 225},  {1, true, false, 675},  {2, true, false, 1875},
                        {0, false, true, 240},  {1, false, true, 720},  {2, false, true, 2000},
                        {2, true, true, 1875},  {0, true, true, 225}};
  for (const auto& c : cases) {
    EXPECT_EQ(SkinRules::price(c.tier, c.offered, c.featured), c.price) << c.tier << c.offered << c.featured;
  }
  EXPECT_EQ(SkinRules::earn_login(7), 15);
  // Days outside the week are held to its ends: day 9 earns the same 15 as day 7.
  EXPECT_EQ(SkinRules::earn_login(0), 3);
  EXPECT_EQ(SkinRules::earn_login(9), 15);
}

TEST(RulesSkin, ListFollowsTheUnitTable) {
  ASSERT_EQ(SkinRules::LIST.size(), qv::Defs::UNITS.size());
  size_t i = 0;
  for (const auto& u : qv::Defs::UNITS) EXPECT_EQ(SkinRules::LIST[i++].fighter, u.id);
  EXPECT_LE(SkinRules::LEVEL.back(), qv::Defs::MAX_LEVEL);
}

TEST(RulesSkin, WornOf) {
  Json skins = Json::parse(R"({
    "hakeem": {"own": ["herb"], "on": "moon"},
    "faris": {"own": ["lion"], "on": "lion"},
    "rami": {"own": ["lion"], "on": "lion"},
    "tajir": "junk",
    "sayyaf": {"own": [], "on": ""}
  })");
  // Only faris is left. The skin hakeem wears isn't owned, and rami has the same entry as faris
  // but no such skin, so owning it isn't enough.
  auto w = SkinRules::worn_of(skins);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w["faris"], "lion");
  EXPECT_TRUE(SkinRules::worn_of(Json::array()).empty());
  EXPECT_TRUE(SkinRules::worn_of(Json("x")).empty());
}

TEST(RulesSkin, ShowcaseDraws) {
  // Find seeds whose first draws land on the edges the rule names.
  int dressed = 0, undressed = 0;
  for (uint64_t seed = 1; seed < 400; ++seed) {
    qv::Rng probe(seed);
    const double a = probe.randf();
    const double b = probe.randf();
    const double after_one = probe.randf();
    qv::Rng r(seed);
    auto set = SkinRules::showcase(r);
    if (a >= SkinRules::SHOW_CHANCE) {
      EXPECT_TRUE(set.empty());
      // Exactly one draw was used: the next draw is the probe's second.
      EXPECT_EQ(r.randf(), b);
      ++undressed;
    } else {
      ASSERT_EQ(set.size(), 12u);
      // The second draw picks one tier for the whole set: 68 in 100 for tier 0, 24 for tier 1 and
      // 8 for tier 2.
      const int want = b < 0.68 ? 0 : (b < 0.92 ? 1 : 2);
      for (auto& [f, s] : set) EXPECT_EQ(SkinRules::tier(f, s), want);
      EXPECT_EQ(r.randf(), after_one);
      ++dressed;
    }
  }
  // Both outcomes must have come up often, or the checks inside the branches would prove little.
  EXPECT_GT(dressed, 50);
  EXPECT_GT(undressed, 50);
}
