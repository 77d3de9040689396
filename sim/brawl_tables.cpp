// The arena's constant tables: fighters with their attack and super rows, the
// mode tunings, the signature relics and the camp guards.
#include "sim/brawl.hpp"

namespace qv {

using M = Brawl::Move;
using K = Brawl::Kit;

// Fields are named in the order Move and Kit declare them, which C++ requires, and those left out
// keep their defaults. Some columns work together: rami's attack is a burst of 3 at 340, so 1020
// if all hit, with the later bolts let go by _loose every 0.1. A shot's width is added to HERO_R
// for its reach, so tabbal's wave at 1.15 catches far more than a bolt at 0.32. Armour is a factor
// on damage taken, so 0.85 for faris protects better than 0.9 for haddad.
constexpr DefTable<K, 12> Brawl::KITS = {{{
    K{.id = "sayyaf", .hp = 4200.0, .speed = 6.7, .reload = 1.25, .charge = 3600.0,
      .attack = M{.kind = "swing", .range = 2.7, .arc = 115.0, .dmg = 880.0},
      .super = M{.kind = "dash", .range = 7.5, .dmg = 1150.0, .width = 1.7}},
    K{.id = "rami", .hp = 3000.0, .speed = 6.3, .reload = 1.7, .charge = 4200.0,
      .attack = M{.kind = "shot", .range = 9.5, .dmg = 340.0, .burst = 3, .gap = 0.1,
                  .speed = 23.0, .width = 0.32, .proj = "bolt"},
      .super = M{.kind = "volley", .range = 9.5, .dmg = 1500.0, .radius = 3.0, .delay = 0.7,
                 .fx = "arrows"}},
    K{.id = "faris", .hp = 5800.0, .speed = 6.0, .reload = 1.5, .charge = 3400.0, .armor = 0.85,
      .attack = M{.kind = "swing", .range = 2.5, .arc = 135.0, .dmg = 760.0},
      .super = M{.kind = "slam", .range = 5.0, .dmg = 820.0, .radius = 3.0, .stun = 1.3}},
    K{.id = "saqqar", .hp = 3100.0, .speed = 6.3, .reload = 1.9, .charge = 4000.0,
      .attack = M{.kind = "shot", .range = 10.5, .dmg = 780.0, .speed = 16.0, .width = 0.5,
                  .proj = "falcon", .pierce = true},
      .super = M{.kind = "dive", .range = 12.0, .dmg = 1350.0, .width = 1.6}},
    K{.id = "hakeem", .hp = 3400.0, .speed = 6.2, .reload = 1.5, .charge = 3600.0,
      .attack = M{.kind = "shot", .range = 8.5, .dmg = 700.0, .speed = 16.0, .width = 0.45,
                  .mend = 420.0, .proj = "orb"},
      .super = M{.kind = "mend", .radius = 5.5, .heal = 0.45}},
    K{.id = "kashshaf", .hp = 3700.0, .speed = 7.4, .reload = 0.9, .charge = 3300.0,
      .attack = M{.kind = "swing", .range = 2.4, .arc = 100.0, .dmg = 780.0, .lock = 0.2},
      .super = M{.kind = "sprint", .time = 4.0}},
    K{.id = "rammah", .hp = 3900.0, .speed = 6.4, .reload = 1.5, .charge = 3700.0,
      .attack = M{.kind = "thrust", .range = 4.5, .dmg = 800.0, .width = 0.75},
      .super = M{.kind = "guard", .radius = 3.2, .time = 4.5, .cut = 0.45, .push = 11.0}},
    K{.id = "tajir", .hp = 3600.0, .speed = 6.4, .reload = 1.4, .charge = 3800.0,
      .attack = M{.kind = "shot", .range = 6.8, .dmg = 390.0, .speed = 17.0, .width = 0.36,
                  .n = 3, .spread = 13.0, .proj = "coin"},
      .super = M{.kind = "bargain", .range = 8.5, .dmg = 430.0, .speed = 19.0, .width = 0.4,
                 .n = 7, .spread = 10.0, .proj = "coin"}},
    K{.id = "tabbal", .hp = 4100.0, .speed = 6.2, .reload = 1.6, .charge = 3700.0,
      .attack = M{.kind = "shot", .range = 5.6, .dmg = 660.0, .speed = 12.5, .width = 1.15,
                  .proj = "wave", .pierce = true},
      .super = M{.kind = "rally", .radius = 6.0, .heal = 700.0, .time = 5.0}},
    K{.id = "haddad", .hp = 5600.0, .speed = 5.8, .reload = 2.1, .charge = 3800.0, .armor = 0.9,
      .attack = M{.kind = "swing", .range = 2.8, .arc = 105.0, .dmg = 1250.0, .lock = 0.45,
                  .stun_every = 3, .stun = 0.5},
      .super = M{.kind = "slam", .range = 0.0, .dmg = 1150.0, .radius = 4.2, .stun = 1.0,
                 .fx = "quake"}},
    K{.id = "bahhar", .hp = 4000.0, .speed = 6.3, .reload = 1.4, .charge = 3600.0,
      .attack = M{.kind = "thrust", .range = 3.6, .dmg = 820.0, .width = 0.85},
      .super = M{.kind = "net", .range = 8.5, .dmg = 320.0, .radius = 3.0, .stun = 1.8}},
    K{.id = "naffat", .hp = 3000.0, .speed = 6.2, .reload = 1.9, .charge = 4200.0,
      .attack = M{.kind = "lob", .range = 8.2, .dmg = 760.0, .radius = 1.9, .delay = 0.75,
                  .proj = "pot"},
      .super = M{.kind = "volley", .range = 8.5, .dmg = 1500.0, .radius = 3.6, .delay = 0.8,
                 .fx = "firepot"}},
}}};

// The flood never knocks a hero out because no kit takes more than the blow.
constexpr bool kits_soft() {
  // Only KITS is checked, the guard rows are not. armor_or is asked instead of the plain field, so
  // rows without an armour are judged by the value the storm's bite also uses.
  for (const K& k : Brawl::KITS)
    if (k.armor_or() > 1.0) return false;
  return true;
}
// An armour of exactly 1 still passes; at 1.1 a blow of 100 would land as 110. The check has to
// follow the KITS definition: the table is defined outside the class, so its values are constants
// for the compiler only below that point in this file.
static_assert(kits_soft(), "a kit armour above 1 would let the flood knock heroes out");

// Rows repeat the fighters of KITS in the same order and carry their ids, but nothing here
// compares the tables, so a renamed or added fighter needs a change in each one. The two numbers
// are set by position: swapping the fields of Tune would swap their meaning without an error.
constexpr std::array<Brawl::Tune, 12> Brawl::GEMS_TUNE = {{{"sayyaf", 1.08, 1.06},
                                                            {"rami", 1.06, 1.04},
                                                            {"faris", 0.92, 0.95},
                                                            {"saqqar", 1.02, 1.01},
                                                            {"hakeem", 1.02, 1.02},
                                                            {"kashshaf", 1.42, 1.27},
                                                            {"rammah", 0.89, 0.91},
                                                            {"tajir", 0.95, 0.96},
                                                            {"tabbal", 1.06, 1.05},
                                                            {"haddad", 0.67, 0.75},
                                                            {"bahhar", 0.94, 0.95},
                                                            {"naffat", 1.22, 1.14}}};

// Separate from the gems numbers, since the two modes can pull a fighter opposite ways: tajir has
// 0.95 and 0.96 there but 1.1 and 1.06 here. KITS has no column for the mode, so a change meant
// for one mode belongs in its tune table.
constexpr std::array<Brawl::Tune, 12> Brawl::LAST_TUNE = {{{"sayyaf", 1.19, 1.14},
                                                            {"rami", 1.22, 1.14},
                                                            {"faris", 0.86, 0.92},
                                                            {"saqqar", 1.18, 1.1},
                                                            {"hakeem", 0.98, 1.0},
                                                            {"kashshaf", 1.4, 1.34},
                                                            {"rammah", 0.9, 0.9},
                                                            {"tajir", 1.1, 1.06},
                                                            {"tabbal", 1.09, 1.1},
                                                            {"haddad", 0.78, 0.82},
                                                            {"bahhar", 1.14, 1.1},
                                                            {"naffat", 1.5, 1.36}}};

// Six relics serve twelve fighters, two each, so a fighter leads to one relic but a relic does not
// lead back to one fighter: might belongs to both sayyaf and rammah. The two with armour in KITS,
// faris and haddad, share the armor relic.
constexpr std::array<Brawl::IdWord, 12> Brawl::SIGNATURE = {{{"sayyaf", "might"},
                                                              {"rami", "haste"},
                                                              {"faris", "armor"},
                                                              {"saqqar", "swift"},
                                                              {"hakeem", "vigor"},
                                                              {"kashshaf", "swift"},
                                                              {"rammah", "might"},
                                                              {"tajir", "leech"},
                                                              {"tabbal", "haste"},
                                                              {"haddad", "armor"},
                                                              {"bahhar", "vigor"},
                                                              {"naffat", "leech"}}};

// No guard has a super, and the huge charge, against 3300 to 4200 in KITS, keeps one from coming
// due; lowering it would call for a super row. aggro stays above the attack range in each row and
// below the distances landing_spot uses, 12 for the giant and 8.5 for the others, with the
// warlock's 7.5 the closest. Raise aggro beyond those and landing_spot no longer marks down every
// point within it.
constexpr DefTable<K, 4> Brawl::GUARDS = {{{
    K{.id = "ghoul", .hp = 750.0, .speed = 4.2, .reload = 1.0, .charge = 1000000000.0,
      .attack = M{.kind = "swing", .range = 1.9, .arc = 110.0, .dmg = 170.0, .lock = 1.0},
      .aggro = 6.0, .loot = 0.4},
    K{.id = "brute", .hp = 3200.0, .speed = 3.6, .reload = 1.3, .charge = 1000000000.0,
      .attack = M{.kind = "swing", .range = 2.3, .arc = 120.0, .dmg = 420.0, .lock = 1.3},
      .aggro = 6.5, .loot = 1.0},
    K{.id = "warlock", .hp = 2300.0, .speed = 3.4, .reload = 1.6, .charge = 1000000000.0,
      .attack = M{.kind = "shot", .range = 6.4, .dmg = 380.0, .lock = 1.6, .speed = 11.0,
                  .width = 0.4, .proj = "hex"},
      .aggro = 7.5, .loot = 1.0},
    K{.id = "giant", .hp = 7000.0, .speed = 3.2, .reload = 1.6, .charge = 1000000000.0,
      .attack = M{.kind = "swing", .range = 2.9, .arc = 130.0, .dmg = 620.0, .lock = 1.6},
      .aggro = 7.0, .loot = 3.0},
}}};

}  // namespace qv
