/*
 * Checks how a battle resolves blows, healing, attacks, supers, shots and lines of sight. A case
 * builds a seeded Brawl, usually lifts the whole cast into the air with park, then uses bring to
 * set the few heroes it needs on open ground. It then either drives one internal stage directly
 * (_damage, _volley, _fly, _blasts) or queues an ask with fire or use_super and lets step carry it
 * out. Results are read from hero fields and from b.events, which is cleared just before the
 * action so that setup leaves nothing in the list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "sim/brawl.hpp"
#include "sim/defs.hpp"
#include "tests/sim/brawl_fixture.hpp"

using namespace brawl_fx;
using qv::Brawl;
using qv::Vec2;

namespace {

// Tells the three origins of a blow apart: attacker passes the hero to _damage, sky passes null
// with _from_sky raised, and none passes null alone, as the storm does.
enum class Src { attacker, sky, none };

// One case of the damage table. The setup runs after both heroes stand in place and before the
// starting hp and plates are read, so what it changes is not counted as damage.
struct DamageRow {
  const char* name;
  // The target comes as a reference to a pointer so that a setup can swap in another hero, as the
  // crate case does. A null setup means the two knights fight as they are.
  std::function<void(Brawl&, Brawl::Hero& by, Brawl::Hero*& o)> setup;
  Src src;
  double amount;
  double loss;   // hp lost
  double plate;  // plate spent
  std::vector<std::string> events;
  // The return value expected of _damage. It can be false although plates were spent, as in "stand
  // with plates".
  bool landed;
};

}  // namespace

// Every blow passes through one rule; a row a case.
TEST(BrawlFight, DamageRuleTable) {
  // Makes a setup that only gives the target an oath. The pointer is captured by value, and the
  // literal behind it outlives the returned lambda.
  auto oath = [](const char* o) {
    return [o](Brawl&, Brawl::Hero&, Brawl::Hero*& t) { t->oath = o; };
  };
  // Losses are worked from the amount: three of relic 0 turn 1000 into 1360, which is 12 % of the
  // blow for each. That bonus needs an attacker, so the same relics add nothing to a blow from
  // none.
  const std::vector<DamageRow> rows = {
      {"plain", nullptr, Src::attacker, 1000, 1000, 0, {"hit"}, true},
      {"kit armor 0.85", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) { t->kit.armor = 0.85; },
       Src::attacker, 1000, 850, 0, {"hit"}, true},
      {"might x3", [](Brawl&, Brawl::Hero& a, Brawl::Hero*&) { a.relics[0] = 3; }, Src::attacker,
       1000, 1360, 0, {"hit"}, true},
      {"might only with an attacker", [](Brawl&, Brawl::Hero& a, Brawl::Hero*&) { a.relics[0] = 3; },
       Src::none, 1000, 1000, 0, {"hit"}, true},
      {"wrath below half", [](Brawl&, Brawl::Hero& a, Brawl::Hero*&) {
         a.oath = "wrath";
         // The attacker's own hp decides, and the bound is strict: at 0.49 of max the blow grows
         // from 1000 to 1300, while at exactly 0.5 in the next row it stays 1000.
         a.unit->hp = a.unit->max_hp * 0.49;
       }, Src::attacker, 1000, 1300, 0, {"hit"}, true},
      {"wrath at half", [](Brawl&, Brawl::Hero& a, Brawl::Hero*&) {
         a.oath = "wrath";
         a.unit->hp = a.unit->max_hp * 0.5;
       }, Src::attacker, 1000, 1000, 0, {"hit"}, true},
      {"plunder on a crate", [](Brawl& b, Brawl::Hero& a, Brawl::Hero*& t) {
         a.oath = "plunder";
         // Looks for an ordinary crate without a shield, since a sealed one would block the blow.
         // If none were found, t would stay the knight and the row would fail, because plunder
         // gives a knight 300 and not 900.
         for (auto& h : b.heroes)
           if (h->npc == "crate" && h->def_id == "crate" && h->shield <= 0.0) {
             t = h.get();
             break;
           }
         // park lifted the crates too, and an airborne target takes nothing.
         t->falling = 0.0;
         // The hp must exceed the tripled blow of 900, because the loss is cut off at the hp the
         // target has left.
         t->unit->hp = t->unit->max_hp = 5000.0;
       }, Src::attacker, 300, 900, 0, {"hit"}, true},
      {"plunder on a knight", [](Brawl&, Brawl::Hero& a, Brawl::Hero*&) { a.oath = "plunder"; },
       Src::attacker, 300, 300, 0, {"hit"}, true},
      {"ambush", [](Brawl& b, Brawl::Hero&, Brawl::Hero*&) { b._amb_now = true; }, Src::attacker,
       1000, 1750, 0, {"ambush", "hit"}, true},
      {"ease: a bot hits the human", [](Brawl& b, Brawl::Hero&, Brawl::Hero*& t) {
         // Ease works in both directions: at 1.0 a bot's blow on the human falls to 720 of 1000,
         // and the human's blow on a bot rises to 1200.
         b.ease = 1.0;
         b.human = t->idx;
         t->is_bot = false;
       }, Src::attacker, 1000, 720, 0, {"hit"}, true},
      {"ease: the human hits a bot", [](Brawl& b, Brawl::Hero& a, Brawl::Hero*&) {
         b.ease = 1.0;
         b.human = a.idx;
         a.is_bot = false;
       }, Src::attacker, 1000, 1200, 0, {"hit"}, true},
      {"ease at half", [](Brawl& b, Brawl::Hero& a, Brawl::Hero*&) {
         // The bonus scales with ease: half of the full 200 gives 1100.
         b.ease = 0.5;
         b.human = a.idx;
         a.is_bot = false;
       }, Src::attacker, 1000, 1100, 0, {"hit"}, true},
      {"guard cut", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) {
         t->guard = 1.0;
         // The cut is the share that gets through, not the share taken off: 1000 * 0.45 = 450
         // lost.
         t->guard_cut = 0.45;
       }, Src::attacker, 1000, 450, 0, {"hit"}, true},
      {"plates first", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) { t->armor = 1400; },
       Src::attacker, 1000, 0, 1000, {"hit"}, true},
      {"plates then hp", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) { t->armor = 700; },
       Src::attacker, 1000, 300, 700, {"hit"}, true},
      {"plates take the sky", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) { t->armor = 700; },
       Src::sky, 1000, 300, 700, {"hit"}, true},
      {"plates skip the storm", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) { t->armor = 700; },
       Src::none, 1000, 1000, 0, {"hit"}, true},
      {"shield", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) { t->shield = 0.5; }, Src::attacker,
       1000, 0, 0, {"blocked"}, false},
      {"shield holds the storm too", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) { t->shield = 0.5; },
       Src::none, 1000, 0, 0, {"blocked"}, false},
      {"roll dodges an attack", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) { t->rolling = 0.26; },
       Src::attacker, 1000, 0, 0, {"dodged"}, false},
      {"roll dodges a star", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) { t->rolling = 0.1; },
       Src::sky, 1000, 0, 0, {"dodged"}, false},
      {"roll takes a storm bite", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) { t->rolling = 0.26; },
       Src::none, 1000, 1000, 0, {"hit"}, true},
      {"late in a roll", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) { t->rolling = 0.03; },
       Src::attacker, 1000, 1000, 0, {"hit"}, true},
      {"airborne", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) { t->flying = 1.0; }, Src::attacker,
       1000, 0, 0, {}, false},
      {"stand with plates", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) {
         // The plates take 700 of the 5000, and the 4300 left would kill at 100 hp, so the oath
         // answers. The plates stay spent although the blow does not land.
         t->oath = "stand";
         t->armor = 700;
         t->unit->hp = 100;
       }, Src::attacker, 5000, 0, 700, {"stand"}, false},
      {"stand not from the storm", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) {
         // With no attacker the oath stays silent and the knight dies. The loss is the 100 hp he
         // had, not 5000, and no "vendetta" follows, unlike the next row, where an attacker is
         // known.
         t->oath = "stand";
         t->unit->hp = 100;
       }, Src::none, 5000, 100, 0, {"hit", "die"}, true},
      {"stand once", [](Brawl&, Brawl::Hero&, Brawl::Hero*& t) {
         t->oath = "stand";
         t->stand_used = true;
         t->unit->hp = 100;
       }, Src::attacker, 5000, 100, 0, {"hit", "die", "vendetta"}, true},
      {"stand not below a lethal blow", oath("stand"), Src::attacker, 1000, 1000, 0, {"hit"},
       true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row gets a fresh battle, so relics, flags and oaths cannot leak into the next. In
    // "last" mode heroes 0 and 1 are foes; the gems tests below take 3 and up as foes and 1 as an
    // ally.
    Brawl b(3, -1, {"rami", "rami"}, opts("last"));
    park(b);
    const Vec2 at = open_ground(b);
    Brawl::Hero& a = bring(b, 0, at, "rami");
    Brawl::Hero* o = &bring(b, 1, at + Vec2(2.0, 0.0), "rami");
    if (r.setup) r.setup(b, a, o);
    // Read from o after the setup, because the setup may have changed the hp or replaced the
    // target.
    const double hp0 = o->unit->hp, armor0 = o->armor;
    b.events.clear();
    // Sky and storm blows both arrive without an attacker, so this flag is the sole thing that
    // separates them here: plates and rolls answer the first but not the second.
    b._from_sky = r.src == Src::sky;
    const bool landed = b._damage(*o, r.amount, r.src == Src::attacker ? &a : nullptr);
    b._from_sky = b._amb_now = false;
    EXPECT_EQ(landed, r.landed);
    // The oath lifts the hp from 100 to a fifth of max, which would make the difference negative,
    // so a blow it stopped counts as no loss.
    const double lost = o->oath == "stand" && !landed ? 0.0 : hp0 - o->unit->hp;
    EXPECT_NEAR(lost, r.loss, 1e-6);
    EXPECT_NEAR(armor0 - o->armor, r.plate, 1e-6);
    // The filter keeps the order in which events were emitted, so this checks sequence as well as
    // presence. Kinds outside the list are ignored.
    EXPECT_EQ(kinds_of(b, {"hit", "blocked", "dodged", "ambush", "stand", "die", "vendetta"}),
              r.events);
    if (const auto* hit = first(b, "hit")) {
      // The event reports what was really taken, hp and plates together: "plates then hp" gives
      // 300 + 700 = 1000, while the killing blow of 5000 on 100 hp gives 100.
      EXPECT_NEAR(hit->num("dmg"), r.loss + r.plate, 1e-6);
      EXPECT_NEAR(hit->num("plate"), r.plate, 1e-6);
      EXPECT_EQ(hit->num_i("by"), r.src == Src::attacker ? 0 : -1);
      EXPECT_EQ(hit->str("src"), r.src == Src::attacker ? "rami" : "");
    }
    // Runs over the whole list, including the kinds that the filter above left out.
    for (const auto& e : b.events) {
      EXPECT_TRUE(Brawl::event_fits(e)) << e.kind();
    }
  }
}

TEST(BrawlFight, StandOathLeavesAFifthAndAShield) {
  Brawl b(3, -1, {"rami", "rami"}, opts("last"));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& a = bring(b, 0, at, "rami");
  Brawl::Hero& o = bring(b, 1, at + Vec2(2.0, 0.0), "rami");
  o.oath = "stand";
  o.armor = 1400;
  o.unit->hp = 50;
  // Of the 9000, the plates take 1400 and the remaining 7600 would kill at 50 hp. The last two
  // arguments are the charge factor and the shove; neither is paid out, because the blow did not
  // land.
  EXPECT_FALSE(b._damage(o, 9000, &a, 1.0, 5.0));
  EXPECT_EQ(o.armor, 0.0);
  EXPECT_NEAR(o.unit->hp, o.unit->max_hp * 0.2, 1e-9);
  // An exact comparison works because no step has run, so the shield has not begun to count down.
  EXPECT_EQ(o.shield, 1.3);
  EXPECT_TRUE(o.stand_used);
  EXPECT_EQ(o.push, Vec2{});  // no shove after a blow that did not land
  EXPECT_EQ(a.power, 0.0);
  EXPECT_EQ(a.dealt, 1400.0);  // the plates count as dealt
}

TEST(BrawlFight, ChargeDealtAndShoveFollowTheBlow) {
  Brawl b(3, -1, {"rami", "rami"}, opts("last"));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& a = bring(b, 0, at, "rami");
  Brawl::Hero& o = bring(b, 1, at + Vec2(2.0, 0.0), "rami");
  a.relics[4] = 2;  // leech
  // Well below full, so that the leech has room to heal.
  a.unit->hp = 100;
  EXPECT_TRUE(b._damage(o, 1000, &a, 0.5, 5.0));
  // Charge is damage times the factor over 4200: 1000 * 0.5 / 4200 is about 0.119.
  EXPECT_NEAR(a.power, 1000 * 0.5 / 4200.0, 1e-12);
  EXPECT_NEAR(a.dealt, 1000, 1e-9);
  // Leech returns 8 % of the damage for each relic: two of them give 160, so the hp goes from 100
  // to 260.
  EXPECT_NEAR(a.unit->hp, 100 + 1000 * 0.08 * 2, 1e-9);
  // The shove points from attacker to target, here along +x. The tolerance is wider than for the
  // double fields because vectors hold floats.
  EXPECT_NEAR(o.push.x, 5.0, 1e-5);
  EXPECT_EQ(o.last_by, 0);
  EXPECT_EQ(o.unit->last_hit_team, 0);
  a.oath = "falcon";
  // Cleared so that the next check sees the second blow alone: 1000 / 4200 * 1.35 is about 0.321.
  a.power = 0.0;
  EXPECT_TRUE(b._damage(o, 1000, &a, 1.0, 0.0));
  EXPECT_NEAR(a.power, 1000 / 4200.0 * 1.35, 1e-12);

  // A blow of no finite size is logged and ignored.
  b.events.clear();
  const double hp = o.unit->hp;
  EXPECT_FALSE(b._damage(o, std::numeric_limits<double>::quiet_NaN(), &a));
  EXPECT_FALSE(b._damage(o, std::numeric_limits<double>::infinity(), &a));
  // Would also fail if the hp had become NaN, since NaN equals nothing, itself included.
  EXPECT_EQ(o.unit->hp, hp);
  EXPECT_TRUE(b.events.empty());
}

TEST(BrawlFight, ThemedGoodsEarnNothing) {
  Brawl b(3, -1, {"rami"}, opts("gems", "arena_souq"));
  park(b);
  Brawl::Hero* goods = nullptr;
  // There is no break, so the last matching crate on this map is the one used.
  for (auto& h : b.heroes)
    if (h->npc == "crate") goods = h.get();
  ASSERT_NE(goods, nullptr);
  goods->falling = 0.0;
  Brawl::Hero& a = bring(b, 0, goods->unit->pos + Vec2(2.0, 0.0), "rami");
  // The blow lands and costs hp, yet the charge factor and the shove passed here have no effect,
  // and nothing is added to dealt.
  EXPECT_TRUE(b._damage(*goods, 500, &a, 1.0, 5.0));
  EXPECT_EQ(a.dealt, 0.0);
  EXPECT_EQ(a.power, 0.0);
  EXPECT_EQ(goods->push, Vec2{});
  EXPECT_NEAR(goods->unit->hp, Brawl::GOODS_HP - 500, 1e-9);
}

TEST(BrawlFight, HealingFullHpGivesNothing) {
  Brawl b(3, -1, {"hakeem", "rami"}, opts("last"));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& a = bring(b, 0, at, "hakeem");
  Brawl::Hero& o = bring(b, 1, at + Vec2(1, 0), "rami");
  b.events.clear();
  // bring left the target at full hp, so there is nothing to restore: no event and no charge.
  b._heal(o, 500, &a);
  EXPECT_TRUE(b.events.empty());
  EXPECT_EQ(a.power, 0.0);
  o.unit->hp -= 200;
  // What counts is the hp restored, not the amount asked for: 200 are missing, so the 500 heal
  // reports 200 and charges 200 / 3600.
  b._heal(o, 500, &a);
  EXPECT_EQ(count(b, "heal"), 1);
  EXPECT_NEAR(first(b, "heal")->num("amount"), 200, 1e-9);
  EXPECT_NEAR(a.power, 200 / 3600.0, 1e-12);
  // Healing oneself counts as healed but gives no charge.
  a.unit->hp -= 100;
  a.power = 0.0;
  b._heal(a, 500, &a);
  EXPECT_EQ(a.power, 0.0);
  // The sum of 200 given to the ally and 100 to oneself; the first heal, on full hp, added
  // nothing.
  EXPECT_NEAR(a.healed, 300, 1e-9);
}

// A gems swing that fells a carrier of two gems.
TEST(BrawlFight, SwingFellingACarrierOrdersItsEvents) {
  Brawl b(5, -1, {"sayyaf"}, opts("gems"));
  park(b);
  const Vec2 at = open_ground(b);
  bring(b, 0, at, "sayyaf");
  // No kit is named, so this hero keeps the one the battle gave it. It stands on the other side,
  // and its hp is set low enough for one swing to kill.
  Brawl::Hero& o = bring(b, 3, at + Vec2(1.5, 0.0));
  o.gems = 2;
  o.unit->hp = 10;
  b.events.clear();
  // fire only queues the ask; the checks after step show when it takes effect.
  ASSERT_TRUE(b.fire(0, Vec2(1, 0)));
  EXPECT_TRUE(b.events.empty());  // nothing before the next step
  b.step(TICK);
  // This is the unfiltered list, so an extra event would fail too. The consequences of the hit
  // come first, with one "gem" for each gem dropped, and "swing" closes the attack.
  EXPECT_EQ(kinds(b), (std::vector<std::string>{"fire", "hit", "die", "gem", "gem", "swing"}));
  EXPECT_FALSE(o.alive);
  EXPECT_EQ(o.gems, 0);
  EXPECT_EQ(b.pickups.size(), 2u);
  for (const auto& e : b.events) {
    EXPECT_TRUE(Brawl::event_fits(e)) << e.kind();
  }
}

TEST(BrawlFight, AsksQueueOneOfEachAndTrade) {
  // Collects who fired first under each seed. Both heroes must turn up, which shows that neither
  // index nor order of asking settles who goes first.
  std::set<int> firsts;
  for (int seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    Brawl b(seed, -1, {"sayyaf"}, opts("gems"));
    park(b);
    const Vec2 at = open_ground(b);
    Brawl::Hero& x = bring(b, 0, at, "sayyaf");
    Brawl::Hero& y = bring(b, 3, at + Vec2(1.5, 0.0), "sayyaf");
    // One hit kills either knight, yet both must die: an ask already queued is carried out even if
    // its owner falls earlier in the same step.
    x.unit->hp = y.unit->hp = 10;
    ASSERT_TRUE(b.fire(0, Vec2(1, 0)));
    // A second ask of the same kind is refused while the first still waits.
    EXPECT_FALSE(b.fire(0, Vec2(1, 0)));
    ASSERT_TRUE(b.fire(3, Vec2(-1, 0)));
    b.events.clear();
    b.step(TICK);
    EXPECT_FALSE(x.alive);
    EXPECT_FALSE(y.alive);
    firsts.insert(int(first(b, "fire")->num_i("hero")));
  }
  EXPECT_EQ(firsts, (std::set<int>{0, 3}));

  // An attack and a super of one hero in the same step are both carried out.
  Brawl b(2, -1, {"kashshaf"}, opts("gems"));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& k = bring(b, 0, at, "kashshaf");
  k.power = 1.0;
  EXPECT_TRUE(b.fire(0, {}));
  // A super queues beside the waiting attack, since the limit is one ask of each kind. The repeat
  // on the next line is refused.
  EXPECT_TRUE(b.use_super(0, {}));
  EXPECT_FALSE(b.use_super(0, {}));
  b.events.clear();
  b.step(TICK);
  EXPECT_EQ(count(b, "fire"), 1);
  EXPECT_EQ(count(b, "power"), 1);
  EXPECT_EQ(k.power, 0.0);

  // An ask refused when it comes due is dropped without a trace.
  k.ammo = 3.0;
  k.lock = 0.0;
  EXPECT_TRUE(b.fire(0, {}));
  k.unit->frozen = 1.0;
  b.events.clear();
  b.step(TICK);
  EXPECT_TRUE(b.events.empty());
  // The refused ask must leave the queue, or it would go off once the hero thaws.
  EXPECT_TRUE(b._asks.empty());
}

TEST(BrawlFight, CanFireAndCanSuperTable) {
  struct Row {
    const char* name;
    std::function<void(Brawl::Hero&)> set;
    bool fire, super;
  };
  // Ammo, lock and roll stop the attack alone, and charge stops the super alone; frozen, airborne,
  // down or out stops both. The 0.99 rows show that ammo and charge must reach a full 1.
  const std::vector<Row> rows = {
      {"ready", [](Brawl::Hero&) {}, true, true},
      {"no ammo", [](Brawl::Hero& h) { h.ammo = 0.99; }, false, true},
      {"locked", [](Brawl::Hero& h) { h.lock = 0.1; }, false, true},
      {"rolling", [](Brawl::Hero& h) { h.rolling = 0.1; }, false, true},
      {"frozen", [](Brawl::Hero& h) { h.unit->frozen = 0.1; }, false, false},
      {"airborne", [](Brawl::Hero& h) { h.flying = 0.1; }, false, false},
      {"down", [](Brawl::Hero& h) { h.down = true; }, false, false},
      {"not charged", [](Brawl::Hero& h) { h.power = 0.99; }, true, false},
      {"out", [](Brawl::Hero& h) { h.alive = false; }, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Brawl b(2, -1, {}, opts("gems"));
    Brawl::Hero& h = *b.heroes[0];
    // Charged before the row's setter runs, so that "not charged" can lower it again.
    h.power = 1.0;
    r.set(h);
    EXPECT_EQ(b.can_fire(0), r.fire);
    EXPECT_EQ(b.can_super(0), r.super);
    // The ask must agree with the query made before it. Queuing the attack first does not disturb
    // the super check on the next line.
    EXPECT_EQ(b.fire(0, {}), r.fire);
    EXPECT_EQ(b.use_super(0, {}), r.super);
  }
  Brawl b(2, -1, {}, opts("gems"));
  b.over = true;
  EXPECT_FALSE(b.can_fire(0));
  EXPECT_FALSE(b.can_super(0));
}

TEST(BrawlFight, HeavySwingStunsOnlyTheStruckThatStand) {
  Brawl b(5, -1, {"haddad"}, opts("gems"));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& h = bring(b, 0, at, "haddad");
  Brawl::Hero& shielded = bring(b, 3, at + Vec2(1.5, 0.6));
  Brawl::Hero& weak = bring(b, 4, at + Vec2(1.5, -0.6));
  // All three foes are within the swing. The shielded one blocks it and the weak one dies, which
  // leaves this one to be stunned.
  Brawl::Hero& tough = bring(b, 5, at + Vec2(2.0, 0.0));
  shielded.shield = 1.0;
  weak.unit->hp = 10;
  h.swings = 2;  // the next is the third
  b.events.clear();
  // Carries out the attack at once, without the queue or a step, so the stun time can be compared
  // exactly with 0.5 below.
  b._do_fire(0, Vec2(1, 0));
  EXPECT_EQ(count(b, "blocked"), 1);
  EXPECT_EQ(count(b, "stun"), 1);
  EXPECT_EQ(first(b, "stun")->num_i("hero"), 5);
  EXPECT_TRUE(first(b, "swing")->flag("heavy"));
  EXPECT_EQ(shielded.unit->frozen, 0.0);
  EXPECT_FALSE(weak.alive);
  EXPECT_EQ(tough.unit->frozen, 0.5);
}

TEST(BrawlFight, AimAndTargetChoice) {
  Brawl b(4, -1, {"rami"}, opts("last"));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& h = bring(b, 0, at, "rami");
  // No one near: the facing at full strength.
  auto a = b._aimed(h, {}, 8.5);
  EXPECT_NEAR(a.dir.x, 1.0, 1e-5);
  EXPECT_EQ(a.strength, 1.0);
  // The direction is normalised, while an aim as short as 0.1 is raised to the least strength,
  // 0.25.
  a = b._aimed(h, Vec2(0.0, 0.1), 8.5);
  EXPECT_NEAR(a.dir.y, 1.0, 1e-6);
  EXPECT_EQ(a.strength, 0.25);

  // Scores: the crate is 8 m farther, the downed knight 5 m.
  Brawl::Hero& near_down = bring(b, 1, at + Vec2(3.0, 0.0));
  near_down.down = true;
  Brawl::Hero& far = bring(b, 2, at + Vec2(6.0, 0.0));
  // The downed knight scores 3 + 5 = 8 against 6 for the farther one, so the farther one is
  // chosen.
  EXPECT_EQ(b.nearest_enemy(h, 10.0), &far);
  b.crown = 1;
  EXPECT_EQ(b.nearest_enemy(h, 10.0), &near_down);  // the crown counts first
  b.crown = -1;
  far.falling = 1.0;  // airborne
  EXPECT_EQ(b.nearest_enemy(h, 10.0), &near_down);
  near_down.falling = 1.0;
  EXPECT_EQ(b.nearest_enemy(h, 10.0), nullptr);
  // A lone crate within reach is taken although its score is beyond it.
  Brawl::Hero* crate = nullptr;
  for (auto& x : b.heroes)
    if (x->npc == "crate" && x->shield <= 0.0 && x->def_id == "crate") crate = x.get();
  ASSERT_NE(crate, nullptr);
  crate->falling = 0.0;
  crate->unit->pos = at + Vec2(2.0, 0.0);
  // Reach is tested on the plain distance: the crate is 2 m away, within 3, although its score is
  // 2 + 8 = 10. With the last argument true it is left out.
  EXPECT_EQ(b.nearest_enemy(h, 3.0), crate);
  EXPECT_EQ(b.nearest_enemy(h, 3.0, true), nullptr);
  crate->shield = 5.0;  // sealed
  EXPECT_EQ(b.nearest_enemy(h, 3.0), nullptr);
  // Aim toward a target scales the strength by its distance.
  crate->shield = 0.0;
  // The crate is 2 m off and the range is 4, so the strength is 2 / 4 = 0.5.
  a = b._aimed(h, {}, 4.0);
  EXPECT_NEAR(a.strength, 0.5, 1e-5);
}

TEST(BrawlFight, SuperWithNoAimGoesAlongTheFacing) {
  Brawl b(4, -1, {"naffat"}, opts("last"));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& h = bring(b, 0, at, "naffat");
  h.power = 1.0;
  b.events.clear();
  b._do_super(0, {});
  ASSERT_EQ(b.delayed.size(), 1u);
  // With everyone else in the air there is no target to aim at, so the pot goes the full 8.5 m
  // along +x, the way bring turns a hero.
  EXPECT_NEAR(b.delayed[0].pos.x, at.x + 8.5, 1e-4);
  EXPECT_EQ(b.delayed[0].fx, "firepot");
  const auto* p = first(b, "power");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(Brawl::event_fits(*p));
  EXPECT_EQ(h.power, 0.0);
}

// Each super kind emits its keys and reaches what it should.
TEST(BrawlFight, SuperKindsTable) {
  for (std::string_view kit : Brawl::ORDER) {
    SCOPED_TRACE(std::string(kit));
    Brawl b(6, -1, {std::string(kit)}, opts("gems"));
    park(b);
    const Vec2 at = open_ground(b);
    Brawl::Hero& h = bring(b, 0, at, kit);
    Brawl::Hero& foe = bring(b, 3, at + Vec2(2.0, 0.0));
    Brawl::Hero& ally = bring(b, 1, at + Vec2(0.0, 1.0));
    // Wounded so that a healing super has something to restore.
    ally.unit->hp -= 1000;
    const double foe_hp = foe.unit->hp;
    h.power = 1.0;
    b.events.clear();
    b._do_super(0, Vec2(0.25, 0.0));  // short: the blast centres land near the foe
    // Two seconds of flight and blasts, enough for delayed effects to arrive. step is not called,
    // so timers such as haste do not run down and can be compared exactly.
    for (int i = 0; i < 60; ++i) {
      b._fly(TICK);
      b._blasts(TICK);
    }
    const auto* p = first(b, "power");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->str("kind"), h.kit.super.kind);
    for (const auto& e : b.events) {
      EXPECT_TRUE(Brawl::event_fits(e)) << e.kind();
    }
    const std::string_view k = h.kit.super.kind;
    if (k == "mend" || k == "rally") {
      EXPECT_GT(ally.unit->hp, ally.unit->max_hp - 1000);
    } else if (k == "sprint") {
      EXPECT_EQ(h.haste, 4.0);
    } else {
      EXPECT_LT(foe.unit->hp, foe_hp);
    }
    // A super advances the attack counter once, however many shots or blasts it makes.
    EXPECT_EQ(h.unit->attack_seq, 1);
  }
}

// ---- shots -----------------------------------------------------------------------

TEST(BrawlFight, FastBoltHitsAtEveryOffset) {
  // Moves the foe out in 5 cm steps, with 0.45 m of sideways offset, to catch distances at which a
  // fast bolt could jump past him between two ticks.
  for (double d = 1.0; d <= 8.8; d += 0.05) {
    SCOPED_TRACE(d);
    Brawl b(7, -1, {"rami"}, opts("gems"));
    park(b);
    const Vec2 at = open_ground(b);
    Brawl::Hero& h = bring(b, 0, at, "rami");
    Brawl::Hero& o = bring(b, 3, at + Vec2(d, 0.45));
    Brawl::Move row = h.kit.attack;
    // Works on a copy of the move without its burst, so that a single bolt has to make the hit.
    row.burst.reset();
    b._volley(h, row, Vec2(1, 0), 1.0);
    for (int i = 0; i < 30 && !b.shots.empty(); ++i) b._fly(TICK);
    EXPECT_LT(o.unit->hp, o.unit->max_hp);
  }
}

TEST(BrawlFight, FalconPiercesEachFoeOnce) {
  Brawl b(7, -1, {"saqqar"}, opts("gems"));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& h = bring(b, 0, at, "saqqar");
  // Foes stand at 2, 4.5 and 7 m in one line, all inside the 10.5 m the shot flies.
  for (int i = 0; i < 3; ++i) bring(b, 3 + i, at + Vec2(2.0 + 2.5 * i, 0.0));
  b.events.clear();
  b._volley(h, h.kit.attack, Vec2(1, 0), 1.0);
  while (!b.shots.empty()) b._fly(TICK);
  std::vector<int> hit;
  for (const auto& e : b.events)
    if (e.is("hit")) hit.push_back(int(e.num_i("hero")));
  EXPECT_EQ(hit, (std::vector<int>{3, 4, 5}));
  const auto* end = first(b, "shot_end");
  ASSERT_NE(end, nullptr);
  // The shot ended because its range ran out, so the event carries neither a hit nor a wall.
  EXPECT_FALSE(end->has("hit"));
  EXPECT_FALSE(end->flag("wall"));
  EXPECT_NEAR(end->vec("pos").distance_to(at), 10.5, 1e-3);
}

TEST(BrawlFight, BoltStopsAtAWallAMetreAway) {
  Brawl b(7, -1, {"rami"}, opts("gems"));
  park(b);
  // A wall a metre ahead of the bolt's start.
  const int w = wall_with_room(b);
  ASSERT_GE(w, 0);
  const auto& r = b.map.rects[size_t(w)];
  // The hero stands 1.6 m from the wall's face, which puts the start of the bolt 0.6 m in front of
  // him.
  const Vec2 from(r.c.x - r.h.x - 1.6f, r.c.y);
  Brawl::Hero& h = bring(b, 0, from, "rami");
  b.events.clear();
  Brawl::Move row = h.kit.attack;
  row.burst.reset();
  b._volley(h, row, Vec2(1, 0), 1.0);
  b._fly(TICK);
  b._fly(TICK);
  const auto* end = first(b, "shot_end");
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->flag("wall"));
  const Vec2 p = end->vec("pos");
  EXPECT_TRUE(b.map.blocked(p, 0.12, true));
  // The sub-step before was clear: steps never exceed 0.35 m.
  EXPECT_FALSE(b.map.blocked(p - Vec2(0.35, 0.0), 0.12, true));
}

TEST(BrawlFight, ShotTouchCases) {
  // A coin on a shielded knight: "blocked", then the shot ends on him.
  {
    Brawl b(7, -1, {"tajir"}, opts("gems"));
    park(b);
    const Vec2 at = open_ground(b);
    Brawl::Hero& h = bring(b, 0, at, "tajir");
    bring(b, 3, at + Vec2(3.0, 0.0)).shield = 1.0;
    b.events.clear();
    b._shot(h, h.kit.attack, Vec2(1, 0), 1.0);
    while (!b.shots.empty()) b._fly(TICK);
    EXPECT_EQ(kinds(b), (std::vector<std::string>{"blocked", "shot_end"}));
    // The shot still counts as having hit someone, although the shield let no damage through.
    EXPECT_TRUE(b.events[1].flag("hit"));
  }
  // A healer's orb marks a full-hp friend, gives nothing and flies on to a foe.
  {
    Brawl b(7, -1, {"hakeem"}, opts("gems"));
    park(b);
    const Vec2 at = open_ground(b);
    Brawl::Hero& h = bring(b, 0, at, "hakeem");
    Brawl::Hero& f = bring(b, 1, at + Vec2(2.0, 0.0));
    bring(b, 3, at + Vec2(5.0, 0.0));
    b.events.clear();
    // The returned handle is kept because b.shots is already empty when the shot's hit list is
    // read.
    auto s = b._shot(h, h.kit.attack, Vec2(1, 0), 1.0);
    while (!b.shots.empty()) b._fly(TICK);
    EXPECT_EQ(kinds(b), (std::vector<std::string>{"hit", "shot_end"}));
    // The friend is entered in the list before the foe although he produced no event, so the orb
    // deals with him once and flies on.
    EXPECT_EQ(s->hit.size(), 2u);
    EXPECT_EQ(s->hit[0], f.unit->id);
  }
  // Shots pass over knights in the air.
  {
    Brawl b(7, -1, {"rami"}, opts("gems"));
    park(b);
    const Vec2 at = open_ground(b);
    Brawl::Hero& h = bring(b, 0, at, "rami");
    bring(b, 3, at + Vec2(3.0, 0.0)).flying = 2.0;
    b.events.clear();
    b._shot(h, h.kit.attack, Vec2(1, 0), 1.0);
    while (!b.shots.empty()) b._fly(TICK);
    EXPECT_EQ(kinds(b), (std::vector<std::string>{"shot_end"}));
  }
}

TEST(BrawlFight, LobsAndBlasts) {
  // A fire pot of 1.9 m reaches a foe 2.4 m from where it lands.
  Brawl b(8, -1, {"naffat"}, opts("gems"));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& h = bring(b, 0, at, "naffat");
  Brawl::Hero& o = bring(b, 3, at + Vec2(8.2, 2.4));
  b.events.clear();
  b._do_fire(0, Vec2(1, 0));
  ASSERT_EQ(b.shots.size(), 1u);
  EXPECT_NEAR(b.shots[0]->dur, 0.75, 1e-12);
  int steps = 0;
  while (!b.shots.empty()) b._fly(TICK), ++steps;
  // 0.75 * 30 = 22.5 ticks, so the landing falls on the 23rd.
  EXPECT_EQ(steps, 23);  // 0.75 s rounds up to whole steps
  EXPECT_LT(o.unit->hp, o.unit->max_hp);
  EXPECT_EQ(kinds_of(b, {"fire", "lob", "hit", "blast"}),
            (std::vector<std::string>{"fire", "lob", "hit", "blast"}));
  EXPECT_TRUE(b.flames.empty());

  // A volley blast lands 0.8 s after the super although its maker has fallen.
  h.power = 1.0;
  o.unit->hp = o.unit->max_hp;
  b._do_super(0, o.unit->pos - at);
  // The maker falls after the super is set off; the blast must still come and credit hero 0
  // through last_by.
  b._fall(h);
  b.events.clear();
  // 24 ticks of 1/30 s make 0.8 s. The check precedes each call, so the blast has to come from the
  // 24th and no earlier.
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(count(b, "blast"), 0) << i;
    b._blasts(TICK);
  }
  EXPECT_EQ(kinds_of(b, {"hit", "blast"}), (std::vector<std::string>{"hit", "blast"}));
  EXPECT_EQ(o.last_by, 0);
}

TEST(BrawlFight, BurstFiresOneShotAStep) {
  Brawl b(9, -1, {"rami"}, opts("gems"));
  park(b);
  const Vec2 at = open_ground(b);
  bring(b, 0, at, "rami");
  ASSERT_TRUE(b.fire(0, Vec2(1, 0)));
  std::vector<int> made;
  for (int i = 0; i < 12; ++i) {
    // A new shot takes an id, so growth of the counter marks the steps in which one was made: 0, 3
    // and 6, a tenth of a second apart.
    const auto before = b._next_id;
    b.step(TICK);
    if (b._next_id > before) made.push_back(i);
  }
  EXPECT_EQ(made, (std::vector<int>{0, 3, 6}));
  EXPECT_TRUE(b._bursts.empty());
  // A burst dies with a down or a new unit.
  b.heroes[0]->lock = 0.0;
  ASSERT_TRUE(b.fire(0, Vec2(1, 0)));
  b.step(TICK);
  ASSERT_EQ(b._bursts.size(), 1u);
  // Gives the hero a new unit while shots of the burst are still due, so the next step must drop
  // the rest.
  b._stand(*b.heroes[0]);
  b.step(TICK);
  EXPECT_TRUE(b._bursts.empty());
}

// ---- line tests ------------------------------------------------------------------

TEST(BrawlFight, LineTestsAndReach) {
  Brawl b(7, -1, {}, opts("gems"));
  const int w = wall_with_room(b);
  ASSERT_GE(w, 0);
  const auto& r = b.map.rects[size_t(w)];
  const Vec2 inside = r.c;
  const Vec2 out = r.c - Vec2(r.h.x + 3.0, 0.0);
  ASSERT_FALSE(b.map.blocked(out, 0.7, true));
  // The far end is not tested by the sight lines, but is by the walk line.
  const Vec2 edge = r.c - Vec2(r.h.x + 0.05, 0.0);
  EXPECT_TRUE(b.clear_line(out, edge));
  EXPECT_FALSE(b.walk_line(out, edge));
  // The target is the wall's far face, so the line has to cross the whole box.
  EXPECT_FALSE(b.clear_line(out, inside + Vec2(double(r.h.x), 0.0)));
  EXPECT_FALSE(b.wide_line(out, r.c - Vec2(r.h.x - 0.1, 0.0)));
  const Vec2 end = b._reach_end(out, Vec2(1, 0), 10.0);
  EXPECT_LE(end.x, r.c.x - r.h.x - 0.12 + 1e-4);
  // The end may fall short of the face by the 0.12 m radius plus one step of about 0.4 m. The next
  // check fits that step: 1 m of reach yields two whole steps, 0.8 m.
  EXPECT_GT(end.x, r.c.x - r.h.x - 0.12 - 0.41);
  EXPECT_EQ(b._reach_end(out, Vec2(-1, 0), 1.0).x, float(out.x - 0.8));
}

TEST(BrawlFight, SealedCrateTakesNoDamageUntilItsTime) {
  Brawl b(3, -1, {}, opts("last"));
  ASSERT_FALSE(b.sealed.empty());
  Brawl::Hero& c = *b.sealed[0].crate;
  const double at = b.sealed[0].at;
  Brawl::Hero& k = *b.heroes[0];
  b.events.clear();
  EXPECT_FALSE(b._damage(c, 100, &k));
  EXPECT_EQ(kinds(b), (std::vector<std::string>{"blocked"}));
  // Even with a reach that spans the whole map, a sealed crate is not offered as a target.
  EXPECT_EQ(b.nearest_enemy(k, 1e4, false) == &c, false);
  // Half a step before the opening time, so that a single step carries the clock past it.
  b.time = at - 0.5 / 30.0;
  b.step(1.0 / 30.0);  // the step that reaches its time unseals it
  EXPECT_EQ(c.shield, 0.0);
  EXPECT_TRUE(b._damage(c, 100, &k));
}
