// Squad battle: attacks landing, the damage factors and side effects,
// knock-outs with loot, credit and rampages, clean-up and busts.
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "sim/sim.hpp"
#include "tests/sim/sim2_scene.hpp"

namespace qv {
namespace {

using namespace scene;

// Puts a 100-damage projectile right on its target, so tests reach the landing without simulating
// the flight. Source and target are held through shared pointers, which needs both units to be
// owned by one already. The returned handle lets a test change fields, such as the chain, before
// the first update.
Sim::ProjRef shot(Sim& b, Sim::Unit& src, Sim::Unit& target, std::string kind, double aoe,
                  double pierce = 0.0) {
  auto p = std::make_shared<Sim::Proj>();
  p->id = b._next_id++;
  p->kind = std::move(kind);
  p->src = src.shared_from_this();
  p->src_team = src.team;
  p->target = target.shared_from_this();
  p->pos = target.pos;
  p->aim = target.pos;
  // An empty kind stands still with speed 0, and tests give it five or six updates to land; a
  // "pot" or "bolt" placed on its target lands in the first.
  p->speed = p->kind.empty() ? 0.0 : 10.0;
  p->dmg = 100.0;
  p->aoe = aoe;
  p->pierce = pierce;
  b.projs.push_back(p);
  return p;
}

// The victims are chosen by the side of the thrower, not by the target. A squad's pot hurts the
// other squad, the crate and the brute but spares the squad mate standing among them, and it still
// bursts when its target is already knocked out.
TEST(Sim2Combat, BurstsHurtWhoeverIsHostileWhereTheyLand) {
  Sim b(31, 0, opts(3));
  clear(b);
  Sim::Unit& pot = add(b, 0, "naffat");
  Sim::Unit& mate = add(b, 0, "sayyaf");
  Sim::Unit& other = add(b, 1, "sayyaf");
  place(b, 0, Vec2(0.0, 0.0));
  place(b, 1, Vec2(10.0, 0.5));
  mate.pos = Vec2(10.0, -0.5);
  Sim::Unit& dead = monster(b, "ghoul", Vec2(10.0, 0.0));
  Sim::Unit& crate = monster(b, "crate", Vec2(9.2, 0.0));
  Sim::Unit& ghoul = monster(b, "brute", Vec2(10.8, 0.0));
  dead.alive = false;  // knocked out while the pot flew
  shot(b, pot, dead, "pot", 1.9);
  b._update_projs(Defs::TICK);
  EXPECT_TRUE(b.projs.empty());
  EXPECT_EQ(count(b, "slam"), 1);
  EXPECT_LT(other.hp, other.max_hp);
  EXPECT_LT(crate.hp, crate.max_hp);
  EXPECT_LT(ghoul.hp, ghoul.max_hp);
  EXPECT_DOUBLE_EQ(mate.hp, mate.max_hp);

  // A monster's burst spares crates and monsters.
  b.events.clear();
  Sim::Unit& boss = monster(b, "boss", Vec2(8.0, 3.0));
  // The pot has already hurt these three, so the second burst is measured against their present
  // health. The mate is still at full health and can be compared with the maximum.
  const double crate_hp = crate.hp, ghoul_hp = ghoul.hp, other_hp = other.hp;
  shot(b, boss, other, "", 2.8);
  b._update_projs(Defs::TICK);
  b._update_projs(Defs::TICK);
  b._update_projs(Defs::TICK);
  b._update_projs(Defs::TICK);
  b._update_projs(Defs::TICK);
  EXPECT_TRUE(b.projs.empty());
  EXPECT_DOUBLE_EQ(crate.hp, crate_hp);
  EXPECT_DOUBLE_EQ(ghoul.hp, ghoul_hp);
  EXPECT_LT(other.hp, other_hp);
  EXPECT_LT(mate.hp, mate.max_hp);
}

// The brute behind stands 1.8 m past the front one, within the pierce of 2.2. The front brute is
// hit either way, but the thrust onward happens only if the lancer is alive when the blow lands.
TEST(Sim2Combat, ThrustNeedsALivingLancer) {
  for (bool lancer_lives : {true, false}) {
    Sim b(32, 0, opts(2));
    clear(b);
    Sim::Unit& lancer = add(b, 0, "rammah");
    place(b, 0, Vec2(0.0, 0.0));
    lancer.pos = Vec2(0.0, 0.0);
    Sim::Unit& front = monster(b, "brute", Vec2(2.0, 0.0));
    Sim::Unit& behind = monster(b, "brute", Vec2(3.8, 0.0));
    shot(b, lancer, front, "", 0.0, 2.2);
    // Changed after the shot is made, so the blow is already on its way when the lancer falls.
    lancer.alive = lancer_lives;
    for (int i = 0; i < 6; ++i) b._update_projs(Defs::TICK);
    EXPECT_TRUE(b.projs.empty());
    EXPECT_LT(front.hp, front.max_hp);
    EXPECT_EQ(count(b, "thrust"), lancer_lives ? 1 : 0);
    EXPECT_EQ(behind.hp < behind.max_hp, lancer_lives);
  }
}

// The jump takes the nearest enemy to the body just hit: the crate is about 1.41 m from it, the
// second giant 2.5 m. The new shot carries 100 * 0.5 = 50 damage and a chain of 0, so it cannot
// jump again.
TEST(Sim2Combat, DoubleShotsJumpOnToASecondEnemy) {
  Sim b(44, 0, opts(2));
  clear(b);
  Sim::Unit& archer = add(b, 0, "rami");
  place(b, 0, Vec2(0.0, 0.0));
  Sim::Unit& a = monster(b, "giant", Vec2(5.0, 0.0));
  Sim::Unit& near = monster(b, "giant", Vec2(7.5, 0.0));
  monster(b, "giant", Vec2(5.0, 5.0));  // farther than 3.5 m
  monster(b, "crate", Vec2(4.0, 1.0));  // crates count as enemies of a squad
  Sim::ProjRef p = shot(b, archer, a, "bolt", 0.0);
  p->chain = 0.5;
  b._update_projs(Defs::TICK);
  ASSERT_EQ(b.projs.size(), 1u);
  const Sim::Proj& c = *b.projs[0];
  EXPECT_EQ(c.target->team, Sim::TEAM_CRATE);  // the nearest body within reach
  EXPECT_DOUBLE_EQ(c.dmg, 50.0);
  EXPECT_DOUBLE_EQ(c.chain, 0.0);
  // The new shot is moved in the same update that created it, so it is already one tick of flight
  // away from the first giant.
  EXPECT_NEAR(c.pos.distance_to(a.pos), c.speed * Defs::TICK, 1e-4);  // already flying, same pass
  EXPECT_LT(a.hp, a.max_hp);
  EXPECT_DOUBLE_EQ(near.hp, near.max_hp);
}

// The threshold is inclusive: one point short leaves the fighter as it was, and the last point
// promotes. A fused fighter needs FUSE_DMG times as much.
TEST(Sim2Combat, VeteranThresholdScalesWithDamage) {
  for (bool fused : {false, true}) {
    Sim b(33, 0, opts(2));
    clear(b);
    Sim::Unit& sword = add(b, 0, "sayyaf", fused);
    Sim::Unit& wall = monster(b, "giant", Vec2(0.0, 0.0));
    // Enough health that the target outlasts the whole amount.
    wall.max_hp = wall.hp = 1e9;
    const double need = 1500.0 * (fused ? Defs::FUSE_DMG : 1.0);
    b._damage(wall, need - 1.0, 0, sword.shared_from_this(), 0.0);
    EXPECT_FALSE(sword.veteran);
    b._damage(wall, 1.0, 0, sword.shared_from_this(), 0.0);
    EXPECT_TRUE(sword.veteran) << fused;
    EXPECT_EQ(count(b, "veteran"), 1);
  }
}

// Each case sends 100 damage at one fighter and reads the result from the hit event, so the wanted
// values are also percentages. The perks row gives 100 * 0.57618 = 57.618.
TEST(Sim2Combat, DamageFactorsApplyInOrder) {
  struct Case {
    const char* name;
    const char* body;
    int level;
    double idle;
    bool guard, beat, marked, from_monster;
    double want;
  };
  // faris: armour 0.8; at 20 braced 0.9, monster_ward 0.88, bulwark 0.9375 and
  // the squad-wide squad_guard 0.97 of its own row.
  const double lvl20 = 0.8 * 0.9 * 0.88 * 0.9375 * 0.97;
  // The last two rows each divide out the one factor that must drop away: the braced 0.9 when the
  // squad has not stood still (64.02), and monster_ward's 0.88 when the storm does the harm
  // (65.475).
  for (Case c : {Case{"armour", "faris", 1, 0.0, false, false, false, true, 80.0},
                 Case{"wall", "faris", 1, 0.0, true, false, false, true, 80.0 * 0.5},
                 Case{"beat", "sayyaf", 1, 0.0, false, true, false, true, 90.0},
                 Case{"mark", "sayyaf", 1, 0.0, false, false, true, true, 108.0},
                 Case{"perks", "faris", 20, 1.0, false, false, false, true, 100.0 * lvl20},
                 Case{"moving", "faris", 20, 0.0, false, false, false, true,
                      100.0 * lvl20 / 0.9},
                 Case{"storm", "faris", 20, 1.0, false, false, false, false,
                      100.0 * lvl20 / 0.88}}) {
    Sim::Options o = opts(2);
    o.team_levels = std::map<int, int>{{0, c.level}};
    Sim b(34, 0, o);
    clear(b);
    Sim::Unit& u = add(b, 0, c.body);
    Sim::Squad& s = sq(b, 0);
    // No step runs in this test, so the perks are filled in by hand, once the fighter they depend
    // on has joined.
    s.perks = b.bonuses(s).perks;
    s.idle_time = c.idle;
    if (c.guard) s.guard = 1.0, s.guard_cut = 0.5;
    if (c.beat) s.beat = 1.0, s.beat_cut = 0.9;
    // The mark is stored as the battle time at which it ends, not as time left.
    if (c.marked) u.marked = b.time + 1.0;
    Sim::Unit& g = monster(b, "ghoul", Vec2(5.0, 5.0));
    b._damage(u, 100.0, c.from_monster ? Sim::TEAM_MONSTER : Sim::TEAM_STORM,
              c.from_monster ? g.shared_from_this() : nullptr, 0.0);
    ASSERT_TRUE(last(b, "hit")) << c.name;
    EXPECT_NEAR(last(b, "hit")->num("dmg"), c.want, 1e-9) << c.name;
  }
  // A source squad's squad_dmg and squad_hunt, the hunt against monsters only.
  Sim::Options o = opts(2);
  o.team_levels = std::map<int, int>{{0, 18}};
  Sim b(35, 0, o);
  clear(b);
  Sim::Unit& sword = add(b, 0, "sayyaf");
  add(b, 0, "saqqar");
  sq(b, 0).perks = b.bonuses(sq(b, 0)).perks;
  Sim::Unit& g = monster(b, "giant", Vec2(3.0, 3.0));
  Sim::Unit& crate = monster(b, "crate", Vec2(-3.0, 3.0));
  b._damage(g, 100.0, 0, sword.shared_from_this(), 0.0);
  // The two bonuses add up before they are applied: 1 + 0.03 + 0.06 = 1.09. Multiplying them would
  // give 109.18 and fail. The crate is no monster for this purpose and gets only the 3%.
  EXPECT_NEAR(last(b, "hit")->num("dmg"), 100.0 * 1.09, 1e-9);
  b._damage(crate, 100.0, 0, sword.shared_from_this(), 0.0);
  EXPECT_NEAR(last(b, "hit")->num("dmg"), 100.0 * 1.03, 1e-9);
}

// Spikes and thorns are reckoned from the damage left after the guard, not from the blow as it was
// struck: 100 is cut to 50, of which 10% and 35% go back to the attacker.
TEST(Sim2Combat, SpikesThornsLeechAndKnockBack) {
  Sim b(36, 0, opts(2));
  clear(b);
  Sim::Unit& u = add(b, 0, "sayyaf");
  Sim::Unit& fused = add(b, 0, "rami", true);
  Sim::Squad& s = sq(b, 0);
  place(b, 0, Vec2(0.0, 0.0));
  Sim::Unit& g = monster(b, "brute", u.pos + Vec2(1.0, 0.0));
  s.guard = 1.0;
  s.guard_cut = 0.5;
  s.guard_spikes = 0.1;
  s.bless["thorns"] = 1;
  b._damage(u, 100.0, Sim::TEAM_MONSTER, g.shared_from_this());
  // 50 after the wall: 5 back from the spikes, 17.5 from the thorns.
  EXPECT_NEAR(g.max_hp - g.hp, 5.0 + 17.5, 1e-9);
  EXPECT_NEAR(u.push.length(), Defs::HIT_PUSH, 1e-4);
  // The attacker stands on the +x side, so the fighter is pushed towards -x, away from it.
  EXPECT_LT(u.push.x, 0.0);
  // Knock-back halves on a fused fighter and a large monster, spares the boss.
  b._damage(fused, 10.0, Sim::TEAM_MONSTER, g.shared_from_this());
  EXPECT_NEAR(fused.push.length(), Defs::HIT_PUSH * 0.5, 1e-4);
  Sim::Unit& giant = monster(b, "giant", Vec2(0.0, 3.0));
  Sim::Unit& boss = monster(b, "boss", Vec2(0.0, -3.0));
  b._damage(giant, 10.0, 0, u.shared_from_this());
  b._damage(boss, 10.0, 0, u.shared_from_this());
  EXPECT_NEAR(giant.push.length(), Defs::HIT_PUSH * 0.5, 1e-4);
  EXPECT_EQ(boss.push, Vec2());
  // Leech: 5% a stack.
  s.bless["leech"] = 2;
  // Lowered to leave room for healing: two stacks return 10% of 200, which takes 100 up to 120.
  u.hp = 100.0;
  b._damage(giant, 200.0, 0, u.shared_from_this(), 0.0);
  EXPECT_NEAR(u.hp, 120.0, 1e-9);
}

// Storm damage still sends a hit event with the full set of keys, only with an empty "src". The
// same hit from a fighter then shows the contrast: the brute turns on its attacker, and "src"
// names the fighter's kind.
TEST(Sim2Combat, StormNeitherPushesNorProvokes) {
  Sim b(37, 0, opts(2));
  clear(b);
  Sim::Unit& u = add(b, 0, "sayyaf");
  Sim::Unit& g = monster(b, "brute", Vec2(2.0, 0.0));
  b._damage(g, 10.0, Sim::TEAM_STORM, nullptr);
  EXPECT_EQ(g.push, Vec2());
  EXPECT_FALSE(g.target);
  const auto* hit = last(b, "hit");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->keys(), (std::vector<std::string>{"t", "id", "dmg", "pos", "by", "team", "src"}));
  EXPECT_EQ(hit->str("src"), "");
  b._damage(g, 10.0, 0, u.shared_from_this());
  EXPECT_EQ(g.target.get(), &u);
  EXPECT_EQ(last(b, "hit")->str("src"), "sayyaf");
}

TEST(Sim2Combat, ThiefDropsACoinForEvery190) {
  Sim b(38, 0, opts(2));
  clear(b);
  Sim::Unit& thief = monster(b, "runner", Vec2(0.0, 0.0));
  // 150 is short of 190, so no coin falls, but the damage is carried over. With the next 230 it
  // makes 380, exactly two coins and nothing left.
  b._damage(thief, 150.0, Sim::TEAM_STORM, nullptr);
  EXPECT_EQ(b.pickups.size(), 0u);
  b._damage(thief, 230.0, Sim::TEAM_STORM, nullptr);
  EXPECT_EQ(b.pickups.size(), 2u);
  // For this monster heal_cd holds the damage carried towards the next coin.
  EXPECT_NEAR(thief.heal_cd, 0.0, 1e-9);
}

// A NaN stored in health would make every later comparison with it false, so such a hit has to be
// dropped before it changes anything or sends an event.
TEST(Sim2Combat, HitsThatAreNotNumbersAreIgnored) {
  Sim b(41, 0, opts(2));
  clear(b);
  Sim::Unit& thief = monster(b, "runner", Vec2(0.0, 0.0));
  for (double bad : {std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
    b._damage(thief, bad, 0, nullptr);
    EXPECT_TRUE(thief.alive);
    EXPECT_DOUBLE_EQ(thief.hp, thief.max_hp);
    EXPECT_TRUE(b.pickups.empty());
    EXPECT_EQ(count(b, "hit"), 0);
  }
}

// At one coin for every 190 damage, 1e12 would mean over five billion coins, more than a 32-bit
// int can count. The cap keeps both the count and the pick-up list bounded.
TEST(Sim2Combat, AnAbsurdHitOnTheThiefSpillsABoundedPurse) {
  Sim b(41, 0, opts(2));
  clear(b);
  Sim::Unit& thief = monster(b, "runner", Vec2(0.0, 0.0));
  thief.hp = thief.max_hp = 1e13;  // survives the hit, so only the spilled coins lie there
  b._damage(thief, 1e12, 0, nullptr);
  EXPECT_TRUE(thief.alive);
  EXPECT_EQ(static_cast<int>(b.pickups.size()), Sim::MAX_THIEF_COINS);
}

TEST(Sim2Combat, KnockOutsGiveLootCreditAndRampages) {
  Sim b(39, 0, opts(2));
  clear(b);
  add(b, 0, "sayyaf");
  Sim::Squad& s = sq(b, 0);
  // The battle's boss: every loot row, rolled in order.
  Sim::Unit& boss = monster(b, "boss", Vec2(0.0, 0.0));
  // _kill is called directly, with no damage before it, so the squad to be credited is set by
  // hand.
  boss.last_hit_team = 0;
  b._kill(boss);
  std::map<std::string, int> got;
  for (const auto& p : b.pickups) ++got[p->kind];
  EXPECT_GE(got["coin"], 20);
  EXPECT_LE(got["coin"], 24);
  EXPECT_GE(got["gem"], 15);
  EXPECT_LE(got["gem"], 18);
  EXPECT_EQ(got["key"], 1);
  EXPECT_EQ(got["spell"], 1);
  EXPECT_GE(got["heart"], 2);
  EXPECT_LE(got["heart"], 3);
  EXPECT_EQ(s.stat_monsters, 1);
  EXPECT_EQ(s.stat_bosses, 1);

  // Five in 5 s: a rampage; the sixth starts a new count.
  s.kill_times.clear();
  b.events.clear();
  for (int i = 0; i < 6; ++i) {
    // The fifth knock-out comes at 13.6, 3.6 s after the first. The sixth, at 14.5, is also within
    // 5 s of the first, yet it causes no second rampage because the first one emptied the list.
    b.time = 10.0 + 0.9 * i;
    Sim::Unit& g = monster(b, "ghoul", Vec2(5.0, 5.0));
    g.last_hit_team = 0;
    b._kill(g);
    if (i == 4) {
      EXPECT_EQ(count(b, "rampage"), 1);
      EXPECT_DOUBLE_EQ(s.rage, Defs::RAMPAGE_TIME);
    }
  }
  EXPECT_EQ(count(b, "rampage"), 1);
  EXPECT_EQ(s.kill_times.size(), 1u);
  EXPECT_EQ(s.stat_rampages, 1);
  // Spread out over more than 5 s, no rampage.
  s.kill_times.clear();
  // By 35.5 the knock-out at 30.0 is 5.5 s old and drops out of the window, which leaves four
  // times and no rampage.
  for (double t : {30.0, 31.0, 32.0, 33.0, 35.5}) {
    b.time = t;
    Sim::Unit& g = monster(b, "ghoul", Vec2(5.0, 5.0));
    g.last_hit_team = 0;
    b._kill(g);
  }
  EXPECT_EQ(s.stat_rampages, 1);
  EXPECT_EQ(s.kill_times.size(), 4u);
}

// The pieces inherit the splitter's state. Boost scales both health and damage, while soft scales
// damage alone: 240 * 2 = 480 health, and 40 * 2 * 0.5 = 40 damage.
TEST(Sim2Combat, SplittersBreakIntoTheirKinds) {
  Sim b(40, 0, opts(2));
  clear(b);
  Sim::Unit& sp = monster(b, "splitter", Vec2(0.0, 0.0));
  sp.hunts = true;
  sp.boost = 2.0;
  sp.soft = 0.5;
  b._kill(sp);
  int kids = 0;
  for (const auto& m : b.monsters) {
    if (m->def_id != "ghoul") continue;
    ++kids;
    EXPECT_TRUE(m->hunts);
    EXPECT_DOUBLE_EQ(m->max_hp, 240.0 * 2.0);
    EXPECT_DOUBLE_EQ(m->hp, m->max_hp);
    EXPECT_DOUBLE_EQ(m->dmg, 40.0 * 2.0 * 0.5);
    EXPECT_NEAR(m->push.length(), 5.0, 1e-4);
  }
  EXPECT_EQ(kids, 3);
}

// The first 24 gems fall singly and the rest in fives, with any remainder as singles: 60 leaves
// 36, which is seven fives and one more single, 25 in all. Half the coins drop, rounded down and
// at most 8, so 9 gives 4 and 20 gives 8.
TEST(Sim2Combat, BustDropsTheHoard) {
  struct Case {
    int gems, ones, fives, coins, coin_drops;
  };
  for (Case c : {Case{30, 25, 1, 20, 8}, Case{24, 24, 0, 3, 1}, Case{29, 24, 1, 40, 8},
                 Case{0, 0, 0, 0, 0}, Case{60, 25, 7, 9, 4}}) {
    Sim b(41, 0, opts(2));
    clear(b);
    Sim::Squad& s = sq(b, 0);
    s.gems = c.gems;
    s.coins = c.coins;
    b._bust(s);
    int ones = 0, fives = 0, coins = 0, keys = 0;
    for (const auto& p : b.pickups) {
      if (p->kind == "gem") (p->value == 5 ? fives : ones) += 1;
      if (p->kind == "coin") ++coins;
      if (p->kind == "key") ++keys;
    }
    EXPECT_EQ(ones, c.ones) << c.gems;
    EXPECT_EQ(fives, c.fives) << c.gems;
    // However the hoard is split, the total value of the gems must be kept.
    EXPECT_EQ(ones + 5 * fives, c.gems);
    EXPECT_EQ(coins, c.coin_drops) << c.coins;
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(s.gems, 0);
    // Unlike the gems, the squad's coin count is left as it was; the dropped coins are not taken
    // from it.
    EXPECT_EQ(s.coins, c.coins);
    EXPECT_FALSE(s.alive);
    EXPECT_EQ(b._bust_order, std::vector<int>{0});
  }
}

// Squads bust in index order within one clean-up. Squad 0 goes first and its bust is credited to
// squad 2; by the time squad 1 goes, its last killer is already out, so the bust counts for
// NOBODY.
TEST(Sim2Combat, ABusterBustedFirstGetsNoCredit) {
  Sim b(42, 0, opts(3));
  clear(b);
  Sim::Unit& a = add(b, 0, "sayyaf");
  Sim::Unit& c = add(b, 1, "sayyaf");
  add(b, 2, "sayyaf");
  a.alive = false;
  c.alive = false;
  sq(b, 0).last_killer = 2;
  sq(b, 1).last_killer = 0;
  b._cleanup(Defs::TICK);
  const auto busts = all(b, "bust");
  ASSERT_EQ(busts.size(), 2u);
  EXPECT_EQ(busts[0]->num_i("by"), 2);
  EXPECT_EQ(busts[1]->num_i("by"), Sim::NOBODY);
  EXPECT_EQ(sq(b, 2).stat_busts, 1);
  EXPECT_EQ(sq(b, 0).stat_busts, 0);
  EXPECT_EQ(busts[0]->keys(), (std::vector<std::string>{"t", "squad", "pos", "by"}));
}

// clear() is not used here, so the camps' own monsters are present and the counts are taken
// relative to them.
TEST(Sim2Combat, CampsRespawnOnlyInsideTheStorm) {
  Sim b(43, 0, opts(2, "oasis"));
  std::size_t inner = 0;
  // Keeps the last camp that lies within the storm square by the given margin of 20, since a camp
  // has to be inside for its respawn to go through.
  for (std::size_t c = 0; c < b.map.camps.size(); ++c)
    if (b.in_storm_square(b.map.camps[c].pos, 20.0)) inner = c;
  const std::size_t before = b.monsters.size();
  // The 0.05 s outlasts one tick but not two, so the first clean-up must add nothing and the
  // second must bring the ghoul back.
  b.respawns.push_back(Sim::Respawn{int(inner), "ghoul", 0.05});
  b._cleanup(Defs::TICK);
  EXPECT_EQ(b.monsters.size(), before);
  b._cleanup(Defs::TICK);
  ASSERT_EQ(b.monsters.size(), before + 1);
  // The new monster is appended at the end and carries its camp's index, which is what lets its
  // own knock-out queue the next respawn.
  EXPECT_EQ(b.monsters.back()->camp, int(inner));
  EXPECT_TRUE(b.respawns.empty());
  // A knocked-out camp monster queues its own respawn.
  Sim::Unit& m = *b.monsters.back();
  b._kill(m);
  ASSERT_EQ(b.respawns.size(), 1u);
  EXPECT_DOUBLE_EQ(b.respawns[0].timer, 9.0);
}

}  // namespace
}  // namespace qv
