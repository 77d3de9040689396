// Squad battle: the spatial grid, squad movement, turbo, speed factors,
// formation, targets and attacks.
#include <gtest/gtest.h>

#include "core/qmath.hpp"
#include "sim/sim.hpp"

namespace qv {
namespace {

// A two-squad battle with no monsters; squad 0 can be started with fighters.
struct Field {
  Sim b;
  explicit Field(std::string_view map = "oasis") : b(1, 0, make_opts(map)) {
    // Start with no monsters and no events, so the tests work with what they place themselves and
    // can read the event list from its end.
    b.monsters.clear();
    b.events.clear();
  }
  // Static because the constructor calls it before `b` exists, and because tests that need levels
  // or the tutorial flag extend these options and build their own Sim.
  static Sim::Options make_opts(std::string_view map) {
    Sim::Options o;
    o.squads = 2;
    o.map = std::string(map);
    return o;
  }
  // Adds the fighters in the given order, so `units[i]` matches the i-th id. The returned
  // reference points into `b` and is good as long as the Field lives.
  Sim::Squad& start(std::initializer_list<const char*> ids, int idx = 0) {
    Sim::Squad& s = *b.squads[std::size_t(idx)];
    for (const char* id : ids) b._add_unit(s, id);
    s.pending.reset();
    s.started = true;
    return s;
  }
  // Time moves in fixed ticks of 1/30 s, so `steps(30)` is one second of battle.
  void steps(int n) {
    for (int i = 0; i < n; ++i) b.step(Defs::TICK);
  }
};

TEST(SimGrid, CellsInXThenYOrderAndFilingOrder) {
  Field f;
  // Cells are 5 m wide and the map starts at -320, so the origin falls in cell 320 / 5 = 64 on
  // both axes. The key is the x cell times 256 plus the y cell.
  EXPECT_EQ(Sim::_grid_key(Vec2(-320.0f, -320.0f)), 0);
  EXPECT_EQ(Sim::_grid_key(Vec2(0.0f, 0.0f)), 64 * 256 + 64);
  // Just left of the origin the x cell must be 63: (-0.1 + 320) / 5 = 63.98, rounded down.
  // Rounding before the offset is added would put it in 64.
  EXPECT_EQ(Sim::_grid_key(Vec2(-0.1f, 4.9f)), 63 * 256 + 64);
  // The monsters are created in an order that differs from the expected one, so the result proves
  // sorting by cell (x first, then y) and filing order just within a cell.
  auto a = f.b._new_monster("ghoul", {12.0f, 1.0f});  // cell (2, 0)
  auto bm = f.b._new_monster("ghoul", {1.0f, 7.0f});  // cell (0, 1)
  auto c = f.b._new_monster("ghoul", {2.0f, 2.0f});   // cell (0, 0)
  auto d = f.b._new_monster("ghoul", {3.0f, 3.0f});   // cell (0, 0), filed after c
  auto far = f.b._new_monster("ghoul", {40.0f, 40.0f});
  f.b._rebuild_grid();
  auto late = f.b._new_monster("ghoul", {2.5f, 2.5f});  // not filed until the next rebuild
  std::vector<Sim::Unit*> out;
  // Monster `a` is sqrt(49 + 16) = 8.06 m from the query point and is still listed. The result is
  // thus not cut at 8 m between centres, and a caller that needs an exact radius has to measure
  // for itself.
  f.b._units_near({5.0f, 5.0f}, 8.0, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], c.get());
  EXPECT_EQ(out[1], d.get());
  EXPECT_EQ(out[2], bm.get());
  EXPECT_EQ(out[3], a.get());
  // Dead bodies are not filed.
  c->alive = false;
  f.b._rebuild_grid();
  // `out` still holds four pointers from the first query. Getting four again shows that the call
  // replaces the contents instead of appending.
  f.b._units_near({5.0f, 5.0f}, 8.0, out);
  EXPECT_EQ(out.size(), 4u);  // d, late, bm, a
  EXPECT_EQ(out[1], late.get());
}

TEST(SimMove, AMovingSquadNeverFights) {
  Field f;
  Sim::Squad& s = f.start({"sayyaf"});
  f.b.set_move(0, {1.0f, 0.0f});
  for (int i = 0; i < 6; ++i) {
    // The squad walks on between ticks, so a fresh ghoul is put 1.2 m ahead each time. A missing
    // target then comes from the movement and not from an empty surrounding.
    f.b._new_monster("ghoul", s.pos + Vec2(1.2f, 0.0f));
    f.steps(1);
    EXPECT_FALSE(s.units[0]->target) << i;
  }
  f.b.set_move(0, {});
  f.steps(1);  // still for one tick: not yet fighting
  EXPECT_FALSE(s.units[0]->target);
  f.steps(1);
  ASSERT_TRUE(s.units[0]->target);
  EXPECT_TRUE(s.units[0]->target->is_monster());
}

TEST(SimMove, TurboFuelAndBoots) {
  struct Case {
    double fuel;
    int boots;
    bool held;
    bool moving;
    bool on;
    int boots_after;
    double fuel_after;
  };
  const double t = Defs::TICK;
  // Fuel is counted in seconds of turbo. A tank emptied to zero fills over TURBO_RECHARGE seconds,
  // which gives this gain for one tick.
  const double refill = Defs::TURBO_SECONDS / Defs::TURBO_RECHARGE * t;
  // An empty tank with turbo held uses up one boot, fills to 2.0 and burns a tick in the same
  // step, hence 2.0 - t. Without boots, holding the button while moving neither starts turbo nor
  // refills. Letting go is what refills, even on the move.
  for (Case c :
       {Case{0.0, 2, true, true, true, 1, 2.0 - t}, Case{0.0, 0, true, true, false, 0, 0.0},
        Case{1.0, 0, true, true, true, 0, 1.0 - t},
        Case{1.0, 0, true, false, false, 0, 1.0},  // held while standing
        Case{1.0, 0, false, true, false, 0, 1.0 + refill}}) {
    Field f;
    Sim::Squad& s = f.start({"sayyaf"});
    s.turbo_fuel = c.fuel;
    s.boots = c.boots;
    f.b.set_move(0, c.moving ? Vec2(1.0f, 0.0f) : Vec2(), c.held);
    f.steps(1);
    EXPECT_EQ(s.turbo_on, c.on);
    EXPECT_EQ(s.boots, c.boots_after);
    EXPECT_NEAR(s.turbo_fuel, c.fuel_after, 1e-9);
    if (c.on) {
      EXPECT_NEAR(s.speed, Defs::SQUAD_SPEED * Defs::TURBO_MULT, 1e-9);
    }
  }
}

TEST(SimMove, TurboRefillsInSixSecondsFasterWithBootsPerk) {
  Field f;
  Sim::Squad& s = f.start({"sayyaf"});
  s.turbo_fuel = 0.0;
  // Each tick adds 1/180 of a tank, so 179 ticks must fall just short and the next one must fill
  // it.
  f.steps(179);
  EXPECT_LT(s.turbo_fuel, Defs::TURBO_SECONDS);
  f.steps(1);
  EXPECT_NEAR(s.turbo_fuel, Defs::TURBO_SECONDS, 1e-9);
  // A scout with the "boots" perk open refills faster.
  int lv = 1;
  while (lv <= Defs::MAX_LEVEL && Defs::perk("kashshaf", lv, "boots") == 0.0) ++lv;
  // If no level opens the perk, the loop ends at MAX_LEVEL + 1. Stopping here keeps that level out
  // of the options below.
  ASSERT_LE(lv, Defs::MAX_LEVEL);
  Sim::Options o = Field::make_opts("oasis");
  o.levels = {{"kashshaf", lv}};
  Sim b(1, 0, o);
  Sim::Squad& q = *b.squads[0];
  b._add_unit(q, "kashshaf");
  q.pending.reset();
  q.started = true;
  q.turbo_fuel = 0.0;
  b.step(Defs::TICK);
  // The plain rate is 2.0 s of fuel in six seconds, or 1/3 per second. The perk's value multiplies
  // that rate.
  EXPECT_NEAR(q.turbo_fuel, Defs::perk("kashshaf", lv, "boots") / 3.0 * Defs::TICK, 1e-9);
}

TEST(SimMove, SpeedFactors) {
  Field f;
  ASSERT_FALSE(f.b.map.reeds.empty());
  ASSERT_FALSE(f.b.map.quicksand.empty());
  const Vec2 reeds = f.b.map.reeds[0].c, sand = f.b.map.quicksand[0].c;
  // Zones can be looked up by more than one rule, so the centre of each listed area is first
  // checked to really count as that zone.
  ASSERT_EQ(f.b.map.zone_at(reeds), "reeds");
  ASSERT_EQ(f.b.map.zone_at(sand), "quicksand");
  struct Case {
    const char* name;
    const char* fighter;
    Vec2 at;
    double sprint, rage, slowed;
    int swift;
    double factor;
  };
  // Taken from `f` but used in each `g`: both are built from the same seed and map, so the
  // starting point is the same open ground.
  const Vec2 open = f.b.squads[0]->pos;
  // Sprint replaces the ground and slow factors instead of multiplying them: in quicksand it gives
  // 1.8, not 1.8 x 0.65 = 1.17. Scouts are spared by reeds but not by quicksand. Swift adds 0.12 a
  // stack, so two give 1.24.
  for (Case c : {Case{"open", "sayyaf", open, 0, 0, 0, 0, 1.0},
                 Case{"reeds", "sayyaf", reeds, 0, 0, 0, 0, 0.8},
                 Case{"reeds scout", "kashshaf", reeds, 0, 0, 0, 0, 1.0},
                 Case{"quicksand scout", "kashshaf", sand, 0, 0, 0, 0, 0.65},
                 Case{"sprint in sand", "sayyaf", sand, 1, 0, 0, 0, 1.8},
                 Case{"slowed", "sayyaf", open, 0, 0, 1, 0, 0.75},
                 Case{"slowed sprint", "sayyaf", open, 1, 0, 1, 0, 1.8},
                 Case{"rage", "sayyaf", open, 0, 1, 0, 0, 1.2},
                 Case{"swift x2", "sayyaf", open, 0, 0, 0, 2, 1.24}}) {
    Field g;
    Sim::Squad& s = g.start({c.fighter});
    s.pos = c.at;
    s.sprint = c.sprint;
    s.rage = c.rage;
    s.slowed = c.slowed;
    if (c.swift) s.bless["swift"] = c.swift;
    g.steps(1);
    // The squad's own speed bonus goes into the base, so the table holds just the factors for
    // ground, timers and blessing.
    const double base = Defs::SQUAD_SPEED * (1.0 + g.b.bonuses(s).speed);
    EXPECT_NEAR(s.speed, base * c.factor, 1e-9) << c.name;
  }
}

TEST(SimMove, RiverBedDryAndWet) {
  Field f("wadi");
  if (f.b.map.flow.empty()) GTEST_SKIP() << "this map build has no river yet";
  const FlowSeg& seg = f.b.map.flow[f.b.map.flow.size() / 2];
  const Vec2 bed = seg.a.lerp(seg.b, 0.5);
  ASSERT_EQ(f.b.map.zone_at(bed), "bed");
  for (int wet = 0; wet < 2; ++wet) {
    for (int sprint = 0; sprint < 2; ++sprint) {
      Field g("wadi");
      Sim::Squad& s = g.start({"sayyaf"});
      s.pos = bed;
      s.sprint = sprint;
      if (wet) {
        const double z = g.b.map.flow_at(bed).z;
        // The flood front reaches a point z metres down the river at `flood_at + z / FLOOD_SPEED`.
        // Solving for a front that passed one second before the coming tick gives this start. If
        // the water needs 5 s to get there, it set out 6 s before that tick. A later start could
        // leave the bed dry.
        g.b.map.flood_at = g.b.time + Defs::TICK - z / MapData::FLOOD_SPEED - 1.0;
        ASSERT_GE(g.b.map.wet(bed, g.b.time + Defs::TICK).z, 0.0);
      }
      g.steps(1);
      EXPECT_EQ(s.wet, wet == 1);
      // Sprint wins over the river bed as well, whether dry or flooded.
      const double f_zone = sprint ? 1.8 : (wet ? MapData::FLOOD_WADE : MapData::BED_SPEED);
      EXPECT_NEAR(s.speed, Defs::SQUAD_SPEED * f_zone, 1e-9) << wet << sprint;
    }
  }
}

TEST(SimMove, FormationSpiralMeleeInside) {
  Field f;
  Sim::Squad& one = f.start({"rami"});
  // A lone fighter stands exactly on the squad centre. The spiral formula would put it 1.05 x
  // sqrt(0.35) = 0.62 m away, so one fighter is a case of its own.
  EXPECT_EQ(one.units[0]->slot, Vec2());
  Field g;
  Sim::Squad& s = g.start({"rami", "sayyaf", "saqqar", "faris"});
  // Order: melee by id (sayyaf, faris), then ranged by id (rami, saqqar).
  const std::vector<Sim::Unit*> order = {s.units[1].get(), s.units[3].get(), s.units[0].get(),
                                         s.units[2].get()};
  for (std::size_t i = 0; i < order.size(); ++i) {
    // The radius grows with the root of the index: 0.62, 1.22, 1.61 and 1.92 m for the four slots.
    // Lower indexes, the melee fighters, therefore stand inside.
    const double r = 1.05 * m::sqrt(double(i) + 0.35);
    EXPECT_NEAR(order[i]->slot.length(), r, 1e-5) << i;
    const Vec2 want = Vec2(m::cos(i * 2.39996), m::sin(i * 2.39996)) * r;
    EXPECT_NEAR(order[i]->slot.x, want.x, 1e-5);
    EXPECT_NEAR(order[i]->slot.y, want.y, 1e-5);
  }
  Field h;
  // Two fighters of the same kind tie on melee or ranged, so the one that joined first takes the
  // inner slot.
  Sim::Squad& two = h.start({"rami", "rami"});
  EXPECT_NEAR(two.units[0]->slot.length(), 1.05 * m::sqrt(0.35), 1e-5);
  EXPECT_NEAR(two.units[1]->slot.length(), 1.05 * m::sqrt(1.35), 1e-5);
}

TEST(SimMove, FarFighterIsPutAtItsSlot) {
  Field f;
  Sim::Squad& s = f.start({"sayyaf", "rami"});
  f.steps(40);
  Sim::Unit& u = *s.units[1];
  // The slot is at most about 1.2 m from the centre, so this leaves the fighter over 13 m from it.
  // One step of walking could not close that gap to under 0.5 m.
  u.pos = s.pos + Vec2(14.5f, 0.0f);
  f.steps(1);
  EXPECT_LT(u.pos.distance_to(s.pos + u.slot), 0.5);
  u.pos = s.pos + u.slot + Vec2(6.0f, 0.0f);  // near enough: walks at 1.5 x squad speed
  f.steps(1);
  EXPECT_NEAR(u.pos.distance_to(s.pos + u.slot), 6.0 - s.speed * 1.5 * Defs::TICK, 0.05);
}

TEST(SimTarget, MeleeTetherAndCratePenalty) {
  Field f;
  Sim::Squad& s = f.start({"sayyaf"});
  Sim::Unit& u = *s.units[0];
  struct Case {
    float from_centre;  // monster distance from the squad centre along x
    bool taken;
  };
  // The tether is measured from the squad centre, not from the fighter. At 6.0 m the ghoul is 1.2
  // m from the fighter and is still refused; at 5.2 m it is taken.
  for (Case c : {Case{6.0f, false}, Case{5.2f, true}}) {
    f.b.monsters.clear();
    u.pos = s.pos + Vec2(4.8f, 0.0f);  // the monster is in the fighter's reach either way
    auto m = f.b._new_monster("ghoul", s.pos + Vec2(c.from_centre, 0.0f));
    // `_new_monster` does not file into the grid, so it has to be rebuilt after each placement and
    // before picking a target.
    f.b._rebuild_grid();
    EXPECT_EQ(f.b._pick_target(s, u) == m, c.taken) << c.from_centre;
  }
  // A crate counts 2.5 m farther than it is.
  f.b.monsters.clear();
  u.pos = s.pos;
  auto crate = f.b._new_monster("crate", s.pos + Vec2(1.0f, 0.0f));
  crate->team = Sim::TEAM_CRATE;
  // The crate at 1.0 m counts as 3.5 m, so the ghoul at 2.6 m wins although it is farther away.
  auto ghoul = f.b._new_monster("ghoul", s.pos + Vec2(0.0f, 2.6f));
  f.b._rebuild_grid();
  EXPECT_EQ(f.b._pick_target(s, u), ghoul);
  // A ranged fighter has no tether.
  Field g;
  Sim::Squad& r = g.start({"rami"});
  // At 6.5 m this ghoul is beyond the distance at which the melee fighter above refused its
  // target.
  auto far = g.b._new_monster("ghoul", r.pos + Vec2(6.5f, 0.0f));
  g.b._rebuild_grid();
  EXPECT_EQ(g.b._pick_target(r, *r.units[0]), far);
}

TEST(SimAttack, ArcherDoubleShotEveryFourthOrThird) {
  int lv = 1;
  while (lv <= Defs::MAX_LEVEL && Defs::perk("rami", lv, "quick_shot") == 0.0) ++lv;
  ASSERT_LE(lv, Defs::MAX_LEVEL);
  struct Case {
    int level;
    int every;
  };
  for (Case c : {Case{1, 4}, Case{lv, 3}}) {
    Sim::Options o = Field::make_opts("oasis");
    o.levels = {{"rami", c.level}};
    Sim b(1, 0, o);
    Sim::Squad& s = *b.squads[0];
    auto u = b._add_unit(s, "rami");
    auto t = b._new_monster("ghoul", s.pos + Vec2(3.0f, 0.0f));
    b.projs.clear();
    // `_attack` is called directly, so the cooldown does not hold the shots back. No step runs
    // either, so all twelve stay in `projs` to be compared.
    for (int i = 1; i <= 12; ++i) b._attack(*u, t, &s);
    ASSERT_EQ(b.projs.size(), 12u);
    // The first shot is a plain one in both cases. With every = 4 the doubles are shots 4, 8 and
    // 12; with every = 3 they are 3, 6, 9 and 12.
    const double base = b.projs[0]->dmg;
    for (int i = 1; i <= 12; ++i) {
      const bool dbl = i % c.every == 0;
      EXPECT_NEAR(b.projs[std::size_t(i - 1)]->dmg, dbl ? base * 2 : base, 1e-6) << i;
    }
    EXPECT_EQ(b.projs[0]->kind, "bolt");
    EXPECT_NEAR(b.projs[0]->speed, u->d->proj_speed * Defs::PROJ_HASTE, 1e-9);
    EXPECT_EQ(u->attack_seq, 12);
  }
}

TEST(SimAttack, DamageFactorsOfOneAttack) {
  // Level-1 fighters: no perks, so every factor below is the rule's default.
  struct Case {
    const char* name;
    const char* fighter;
    int target;  // 0 monster, 1 crate, 2 a fighter of squad 1
    bool veteran, primed;
    int might, haste;
    double dmg_factor, cd_factor, aoe, pierce;
  };
  const double falcon = *Defs::UNITS.find("saqqar")->monster_mult;
  const double pots = Defs::UNITS.find("naffat")->aoe.value_or(0.0);
  const double spear = Defs::UNITS.find("rammah")->pierce.value_or(0.0);
  // Two might stacks add 0.25 each, giving 1.5, and one haste stack divides the cooldown by 1.2.
  // The hunter's multiplier holds for crates as well as monsters, but not for fighters.
  for (Case c : {Case{"plain", "sayyaf", 0, false, false, 0, 0, 1.0, 1.0, 0.0, 0.0},
                 Case{"veteran", "sayyaf", 0, true, false, 0, 0, 1.5, 1.0, 0.0, 0.0},
                 Case{"primed", "sayyaf", 0, false, true, 0, 0, 1.0, 1.0, 0.0, 0.0},
                 Case{"blessed", "sayyaf", 2, false, false, 2, 1, 1.5, 1.0 / 1.2, 0.0, 0.0},
                 Case{"hunter on monster", "saqqar", 0, false, false, 0, 0, falcon, 1.0, 0.0, 0.0},
                 Case{"hunter on crate", "saqqar", 1, false, false, 0, 0, falcon, 1.0, 0.0, 0.0},
                 Case{"hunter on fighter", "saqqar", 2, false, false, 0, 0, 1.0, 1.0, 0.0, 0.0},
                 Case{"pots", "naffat", 0, false, false, 0, 0, 1.0, 1.0, pots, 0.0},
                 Case{"spear", "rammah", 0, false, false, 0, 0, 1.0, 1.0, 0.0, spear}}) {
    Field f;
    Sim::Squad& s = f.start({c.fighter});
    Sim::Squad& foe = f.start({"faris"}, 1);
    auto crate = f.b._new_monster("crate", s.pos + Vec2(2.0f, 0.0f));
    crate->team = Sim::TEAM_CRATE;
    // The order must match the numbers of `Case::target`: monster, crate, enemy fighter.
    const Sim::UnitRef targets[] = {f.b._new_monster("ghoul", s.pos + Vec2(2.0f, 0.0f)), crate,
                                    foe.units[0]};
    auto& u = s.units[0];
    u->veteran = c.veteran;
    u->primed = c.primed;
    if (c.might) s.bless["might"] = c.might;
    if (c.haste) s.bless["haste"] = c.haste;
    f.b.projs.clear();
    f.b._attack(*u, targets[c.target], &s);
    ASSERT_EQ(f.b.projs.size(), 1u) << c.name;
    const Sim::Proj& p = *f.b.projs[0];
    EXPECT_NEAR(p.dmg, u->dmg * c.dmg_factor, 1e-9) << c.name;
    EXPECT_NEAR(u->cd, u->d->interval / Defs::ATTACK_HASTE * c.cd_factor, 1e-12) << c.name;
    EXPECT_NEAR(p.aoe, c.aoe, 1e-12) << c.name;
    EXPECT_NEAR(p.pierce, c.pierce, 1e-12) << c.name;
    EXPECT_DOUBLE_EQ(p.splash, 1.0);
    // The attack clears the primed flag, although the damage of this blow is unchanged.
    EXPECT_FALSE(u->primed) << c.name;
    EXPECT_EQ(p.aim, targets[c.target]->pos);
  }
}

TEST(SimAttack, MeleeBlowStunAndCooldown) {
  Field f;
  Sim::Squad& s = f.start({"haddad"});
  auto& u = s.units[0];
  auto t = f.b._new_monster("ghoul", s.pos + Vec2(1.0f, 0.0f));
  for (int i = 1; i <= 6; ++i) f.b._attack(*u, t, &s);
  ASSERT_EQ(f.b.projs.size(), 6u);
  const auto& p = *f.b.projs[0];
  EXPECT_EQ(p.kind, "");
  // A melee blow is kept in the same list as shots, but it does not fly: with speed 0 it lands
  // when its timer runs out.
  EXPECT_EQ(p.speed, 0.0);
  EXPECT_NEAR(p.timer, Defs::MELEE_DELAY, 1e-12);
  EXPECT_EQ(p.src, u);
  EXPECT_EQ(p.target, t);
  EXPECT_EQ(p.src_team, 0);
  // The cooldown is set, not added up: after six attacks in a row it is still one interval.
  EXPECT_NEAR(u->cd, u->d->interval / Defs::ATTACK_HASTE, 1e-12);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(f.b.projs[std::size_t(i)]->stun > 0.0, (i + 1) % 3 == 0) << i;
  EXPECT_NE(f.b.projs[0]->id, f.b.projs[1]->id);
}

TEST(SimFighter, HealingPulseKnockBackAndTutorialRescue) {
  Field f;
  Sim::Squad& s = f.start({"hakeem", "sayyaf"});
  Sim::Unit& hurt = *s.units[1];
  hurt.hp = 100.0;
  f.steps(29);
  EXPECT_DOUBLE_EQ(hurt.hp, 100.0);
  f.steps(2);  // the first pulse after one second (30 ticks, give or take rounding)
  EXPECT_NEAR(hurt.hp, 100.0 + *s.units[0]->d->heal, 1e-9);
  ASSERT_FALSE(f.b.events.empty());
  EXPECT_EQ(f.b.events.back().kind(), "heal_pulse");
  EXPECT_EQ(f.b.events.back().num_i("id"), s.units[0]->id);
  // Knock-back fades by 26 m/s every second.
  hurt.push = Vec2(2.0f, 0.0f);
  f.steps(1);
  EXPECT_NEAR(hurt.push.x, 2.0 - Defs::PUSH_FADE * Defs::TICK, 1e-5);
  // One tick takes off 26 / 30 = 0.87 m/s, so 2.0 goes to 1.13, then 0.27, then stops at zero.
  // Without that stop the third tick would turn the push around.
  f.steps(2);
  EXPECT_EQ(hurt.push, Vec2());

  Sim::Options o = Field::make_opts("oasis");
  o.tutorial = true;
  Sim b(1, 0, o);
  Sim::Squad& me = *b.squads[0];
  b._add_unit(me, "sayyaf");
  me.pending.reset();
  me.started = true;
  me.units[0]->hp = me.units[0]->max_hp * 0.3;
  // Cleared just before the step so that `events[0]` is the rescue and nothing from the set-up.
  b.events.clear();
  b.step(Defs::TICK);
  EXPECT_DOUBLE_EQ(me.units[0]->hp, me.units[0]->max_hp);
  ASSERT_FALSE(b.events.empty());
  EXPECT_EQ(b.events[0].to_json().dump(), Sim::Event("spell")
                                              .set("spell", "heal")
                                              .set("pos", me.pos)
                                              .set("radius", 3.0)
                                              .set("squad", 0)
                                              .to_json()
                                              .dump());
}

}  // namespace
}  // namespace qv
