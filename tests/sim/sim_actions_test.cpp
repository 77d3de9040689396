// Squad battle: card choice, rerolls, spell slots, the four spells, hero
// spells, and read-only questions that must leave the generator alone.
#include <gtest/gtest.h>

#include "core/qmath.hpp"
#include "sim/sim.hpp"
#include "tests/sim/sim2_scene.hpp"

namespace qv {
namespace {

using namespace scene;

// An offer has three options, so choice 5 is clamped to index 2 ("hakeem") and -1 to index 0
// ("sayyaf"). Choosing also starts the squad, uses up the offer and counts one pick for that
// fighter.
TEST(Sim2Actions, ChooseClampsTheOption) {
  struct Case {
    int n;
    int want;
  };
  for (Case c : {Case{5, 2}, Case{-1, 0}, Case{1, 1}}) {
    // clear() would reset the pending offer that the next lines write through, so each case uses
    // the battle as it was built.
    Sim b(4, 0, opts(2));
    Sim::Squad& s = sq(b, 0);
    s.pending->options = {"sayyaf", "rami", "hakeem"};
    b.choose(0, c.n);
    ASSERT_EQ(s.units.size(), 1u);
    EXPECT_EQ(s.units[0]->def_id, std::vector<std::string>({"sayyaf", "rami", "hakeem"})[c.want]);
    EXPECT_TRUE(s.started);
    EXPECT_FALSE(s.pending);
    EXPECT_EQ(s.stat_picks[s.units[0]->def_id], 1);
  }
}

// A reroll spends one of the squad's rerolls and restarts the choice clock, but the fused flag
// survives it, so the fighter chosen afterwards still arrives fused.
TEST(Sim2Actions, RerollsRunOutAndKeepTheRoyalFlag) {
  Sim b(4, 0, opts(2));
  Sim::Squad& s = sq(b, 0);
  s.pending->fused = true;
  s.pending->tier = 2;
  s.pending->timer = 1.0;
  b.reroll(0);
  EXPECT_EQ(s.rerolls, Defs::REROLLS - 1);
  EXPECT_TRUE(s.pending->fused);
  EXPECT_DOUBLE_EQ(s.pending->timer, Defs::CHOICE_TIME);
  b.choose(0, 0);
  ASSERT_EQ(s.units.size(), 1u);
  EXPECT_TRUE(s.units[0]->fused);

  s.rerolls = 0;
  // The earlier choice used up the first offer, so a new one is needed to show that a reroll with
  // none left is refused.
  s.pending = Sim::Offer{{"rami"}, 3.0, std::nullopt, false};
  // Comparing the generator's state catches a stray draw even if the options happened to come out
  // the same.
  const uint64_t before = b.rng.state();
  b.reroll(0);
  EXPECT_EQ(b.rng.state(), before);
  EXPECT_EQ(s.pending->options, std::vector<std::string>{"rami"});
}

// Casting from the second slot only empties it. Casting from the first pulls the second spell up
// into its place, so "heal" ends in the first slot and the second is empty again.
TEST(Sim2Actions, SlotsMoveUpOnlyFromTheFirst) {
  Sim b(5, 0, opts(2));
  clear(b);
  add(b, 0, "sayyaf");
  Sim::Squad& s = sq(b, 0);
  s.spell = "rage";
  s.spell2 = "heal";
  b.cast(0, 1);
  EXPECT_EQ(s.spell, "rage");
  EXPECT_EQ(s.spell2, "");
  s.spell2 = "heal";
  b.cast(0, 0);
  EXPECT_EQ(s.spell, "heal");
  EXPECT_EQ(s.spell2, "");
  EXPECT_EQ(s.stat_spells, 2);
  EXPECT_GT(s.rage, 0.0);
  // The second slot is free here, so "fire" goes in; with both slots full, "rage" is then refused
  // and must not overwrite it.
  EXPECT_FALSE(Sim::give_spell(s, "fire") && Sim::give_spell(s, "rage"));
  EXPECT_EQ(s.spell2, "fire");
}

// A cast with nobody in reach must cost nothing: the spell stays in its slot, no cast is counted
// and no event is sent.
TEST(Sim2Actions, FireNeedsAnEnemyInReachAndUsesTheBotLevel) {
  Sim::Options o = opts(2);
  o.bot_level = 5;
  o.team_levels = std::map<int, int>{{0, 12}};
  Sim b(6, 0, o);
  clear(b);
  add(b, 0, "sayyaf");
  place(b, 0, Vec2(0.0, 0.0));
  Sim::Squad& s = sq(b, 0);
  s.spell = "fire";
  Sim::Unit& far = monster(b, "ghoul", Vec2(0.0, 9.8));
  b.cast(0, 0);
  EXPECT_EQ(s.spell, "fire");
  EXPECT_EQ(s.stat_spells, 0);
  EXPECT_EQ(count(b, "spell"), 0);

  far.pos = Vec2(0.0, 8.0);
  Sim::Unit& near = monster(b, "ghoul", Vec2(2.0, 8.0));
  Sim::Unit& crate = monster(b, "crate", Vec2(-2.5, 8.0));
  b.cast(0, 0);
  EXPECT_EQ(s.spell, "");
  EXPECT_EQ(s.stat_spells, 1);
  // Four steps of 4% are one fewer than the bot level of 5, giving 850 * 1.04^4, about 994.4. The
  // team level of 12 must not enter into it.
  const double want = 850.0 * m::pow(1.04, 4.0);
  int hits = 0;
  for (const auto* e : all(b, "hit")) {
    EXPECT_NEAR(e->num("dmg"), want, 1e-6);
    EXPECT_EQ(e->num_i("by"), 0);
    EXPECT_EQ(e->str("src"), "");
    ++hits;
  }
  EXPECT_EQ(hits, 3);
  // The burst deals damage without knock-back.
  EXPECT_EQ(far.push, Vec2());
  EXPECT_LT(near.hp, near.max_hp);
  EXPECT_LT(crate.hp, crate.max_hp);
  const auto* sp = last(b, "spell");
  ASSERT_TRUE(sp);
  EXPECT_EQ(sp->keys(), (std::vector<std::string>{"t", "spell", "pos", "radius", "squad"}));
}

// "boss" takes half of the 3 s freeze while "boss_sand" takes all of it. The crate stands as close
// as they do, so its zero comes from what it is; the ghoul's comes from being 7 m away.
TEST(Sim2Actions, FreezeHalvesOnlyOnTheBattleBoss) {
  Sim b(7, 0, opts(2));
  clear(b);
  add(b, 0, "sayyaf");
  place(b, 0, Vec2(0.0, 0.0));
  Sim::Unit& boss = monster(b, "boss", Vec2(3.0, 0.0));
  Sim::Unit& sand = monster(b, "boss_sand", Vec2(-3.0, 0.0));
  Sim::Unit& crate = monster(b, "crate", Vec2(0.0, 3.0));
  Sim::Unit& far = monster(b, "ghoul", Vec2(0.0, -7.0));
  sand.frozen = 9.0;  // a longer freeze is replaced
  sq(b, 0).spell = "freeze";
  b.cast(0, 0);
  EXPECT_DOUBLE_EQ(boss.frozen, 1.5);
  EXPECT_DOUBLE_EQ(sand.frozen, 3.0);
  EXPECT_DOUBLE_EQ(crate.frozen, 0.0);
  EXPECT_DOUBLE_EQ(far.frozen, 0.0);
}

TEST(Sim2Actions, HeroSpellsFireAPowerAndLeaveWithTheirFighter) {
  Sim b(8, 0, opts(2));
  clear(b);
  add(b, 0, "sayyaf");
  Sim::Unit& drummer = add(b, 0, "tabbal");
  add(b, 0, "kashshaf");
  Sim::Squad& s = sq(b, 0);
  // Captains must be elected first, because the mystery hero is looked for among the fighters who
  // lead no slot.
  b._elect_captains(s);
  ASSERT_EQ(s.captain->def_id, "sayyaf");
  ASSERT_EQ(s.captain2->def_id, "tabbal");
  // Only the scout leads no slot.
  EXPECT_EQ(b._mystery_hero(s), "kashshaf");
  s.spell = "hero:kashshaf";
  s.spell2 = "hero:tabbal";
  const double cd = s.power_cd;
  b.cast(0, 0);
  EXPECT_GT(s.sprint, 0.0);
  // A hero spell fires the power without touching the squad's own cooldown.
  EXPECT_DOUBLE_EQ(s.power_cd, cd);
  ASSERT_TRUE(last(b, "power"));
  EXPECT_EQ(last(b, "power")->keys().back(), "id");
  EXPECT_EQ(s.spell, "hero:tabbal");

  // The cast fails and leaves the spell in place; it is the next step that clears a hero spell
  // whose fighter is gone.
  drummer.hp = 0.0;
  drummer.alive = false;
  b.cast(0, 0);  // nobody to fire it
  EXPECT_EQ(s.spell, "hero:tabbal");
  b.step(Defs::TICK);
  EXPECT_EQ(s.spell, "");
}

TEST(Sim2Actions, BustedSquadsAndBadSlotsChangeNothing) {
  Sim b(9, 0, opts(3));
  clear(b);
  add(b, 0, "sayyaf");
  Sim::Squad& s = sq(b, 0);
  s.spell = "rage";
  s.power_cd = 0.0;
  b._elect_captains(s);
  s.alive = false;
  // The offer, the held spell and the zero cooldown give every call below something to act on, so
  // a refusal can only come from the squad being out.
  s.pending = Sim::Offer{{"rami"}, 3.0, std::nullopt, false};
  b.events.clear();
  // Taken after all the setup, so a difference can only come from the five calls that follow.
  const uint64_t sig = b.signature();
  b.set_move(0, Vec2(1.0, 0.0), true);
  b.choose(0, 0);
  b.reroll(0);
  b.cast(0, 0);
  b.use_power(0, Vec2(1.0, 0.0), 0);
  EXPECT_EQ(b.signature(), sig);
  EXPECT_EQ(s.spell, "rage");
  EXPECT_TRUE(b.events.empty());
  s.alive = true;
  b.cast(0, 7);
  b.use_power(0, Vec2(), 3);
  EXPECT_EQ(s.spell, "rage");
  EXPECT_EQ(s.stat_powers, 0);
}

// Any draw here would shift every later roll of the same seed, so merely asking would change the
// battle. Most return values are ignored because only the generator's state matters.
TEST(Sim2Actions, ScreenQuestionsNeverDraw) {
  Sim b(10, 0, opts(3, "wadi"));
  clear(b);
  add(b, 0, "sayyaf");
  add(b, 0, "tabbal");
  add(b, 0, "kashshaf");
  Sim::Squad& s = sq(b, 0);
  b._elect_captains(s);
  Sim::Pickup hero;
  hero.kind = "spell";
  hero.spell = "hero";
  Sim::Pickup heart;
  heart.kind = "heart";
  const uint64_t before = b.rng.state();
  EXPECT_TRUE(b.wants_now(s, hero));
  EXPECT_FALSE(b.wants_now(s, heart));
  b.storm_plan(70.0);
  b.power_ready(s);
  b.power_def(s, 1);
  b.power_slot_for(s, "rami");
  b.can_open(s);
  b.price_for(s);
  b.dam_ready();
  b.has_mystery_hero(s);
  Sim::hero_here(s, "hero:sayyaf");
  b.squad_health(s);
  b.ranking();
  EXPECT_EQ(b.rng.state(), before);
  // The rules' own question draws once for the hero pick.
  EXPECT_TRUE(b._wants(s, hero));
  EXPECT_NE(b.rng.state(), before);
}

}  // namespace
}  // namespace qv
