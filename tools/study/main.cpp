// study: a six-part report on the squad battle's balance, from the real rules
// and the real bots, without a screen.
//   study [matches]   matches for the whole-match section (default 60; 0 or
//                     less skips it)
// Fixed seeds: two runs with the same argument print the same numbers.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/args.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "core/qmath.hpp"
#include "sim/battle_driver.hpp"
#include "sim/defs.hpp"
#include "sim/sim.hpp"

namespace {

using qv::Defs;
using qv::Sim;
using qv::Vec2;
using Ids = std::vector<std::string>;

// Prints six tables by playing small staged fights and then whole bot matches in the simulation. A
// staged fight follows one order: a new Sim, arena() to empty it and place two squads, field() to
// fill them, then a loop that steps until one side is gone or a tick cap is reached. Each section
// builds its own Sim objects with fixed arguments, so no section affects another's numbers. The
// first section only does arithmetic on the unit, spell and monster tables, and the last one
// listens to battle events and adds up totals over many matches.
const Ids TRIO = {"sayyaf", "rami", "faris"};
const Ids FIVE = {"sayyaf", "rami", "faris", "hakeem", "rammah"};

template <class... A>
void say(std::string_view fmt, const A&... args) {
  std::fputs(qv::format(fmt, args...).c_str(), stdout);
  std::fputc('\n', stdout);
}

std::string join(const Ids& ids, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) out += sep;
    out += ids[i];
  }
  return out;
}

// The fight loops call this before every step, so whatever a step does to the cooldowns is
// overwritten and the staged sections measure plain attacks.
void power_lock(Sim::Squad& s) {
  s.power_cd = 999.0;
  s.power_cd2 = 999.0;
}

// ---- set-up operations --------------------------------------------------------

void arena(Sim& sim) {
  // Marked dead before the list is emptied, so a reference still held elsewhere does not see a
  // living monster.
  for (auto& m : sim.monsters) m->alive = false;
  sim.monsters.clear();
  sim._rebuild_grid();
  for (auto& s : sim.squads) s->pending.reset();
  // The squads start 3 units apart. This must happen before field(), which places fused units at
  // the squad's position.
  sim.squads[0]->pos = Vec2(0.0, 30.0);
  sim.squads[1]->pos = Vec2(3.0, 30.0);
}

// Adds fighters and then scales the whole squad to the level. The scaling covers every unit in the
// squad, not just the new ones, so a second call for the same squad would multiply the first group
// twice.
void field(Sim& sim, int idx, const Ids& ids, bool fused = false, int level = 1) {
  Sim::Squad& s = *sim.squads[static_cast<size_t>(idx)];
  for (const auto& id : ids) {
    if (fused) {
      // A fused fighter is made directly and put into the list by hand; loose ones go through the
      // simulation's own way of adding.
      Sim::UnitRef u = sim._make_unit(id, idx, true);
      if (!u) continue;
      u->pos = s.pos;
      s.units.push_back(u);
    } else {
      sim._add_unit(s, id);
    }
  }
  const double mult = Defs::level_mult(level);
  for (auto& u : s.units) {
    u->max_hp *= mult;
    // Set after max_hp has been scaled, so everyone starts at full health for the level.
    u->hp = u->max_hp;
    u->dmg *= mult;
    u->level = level;
  }
  sim._layout(s);
  s.started = true;
}

// Has to be taken before the first step: it is the base for share_of(), and fighters who have left
// the list by the end could no longer be counted.
double full_health(const Sim::Squad& s) {
  double full = 0.0;
  for (const auto& u : s.units) full += u->max_hp;
  return full;
}

// The health left as a part of the starting total, so a lost fighter counts as lost health. With
// three fighters of 1000, one dead and one at 500, it gives 1500 / 3000 = 0.5. A squad that is out
// gives 0, and so does an empty total, which also avoids a division by zero.
double share_of(const Sim::Squad& s, double full) {
  if (!s.alive || full <= 0.0) return 0.0;
  double hp = 0.0;
  for (const auto& u : s.units) {
    if (u->alive) hp += u->hp;
  }
  return hp / full;
}

struct FightResult {
  double seconds = 0.0;
  double keeps = 0.0;  // the winner's health share
  int winner = 0;      // 0 side A, 1 side B
};

// Steps both squads until one is out or 2700 ticks have passed, which is 90 s at 30 ticks a
// second. Expects arena() and field() to have run.
FightResult fight(Sim& sim) {
  Sim::Squad& a = *sim.squads[0];
  Sim::Squad& b = *sim.squads[1];
  const double full_a = full_health(a), full_b = full_health(b);
  int ticks = 0;
  while (ticks < 2700 && !a.units.empty() && !b.units.empty() && a.alive && b.alive) {
    power_lock(a);
    power_lock(b);
    sim.step(Defs::TICK);
    // Nothing in a staged fight reads the events, so they are dropped each tick and do not pile
    // up.
    sim.events.clear();
    ++ticks;
  }
  const double sa = share_of(a, full_a), sb = share_of(b, full_b);
  // The larger remaining share decides, also when the cap ended the fight. On an exact tie side A
  // is named the winner.
  return {ticks / 30.0, std::max(sa, sb), sa >= sb ? 0 : 1};
}

// Replaces side B with exactly three separate fighters of its first unit's kind, whatever adding
// three alike has made of them. Side B must therefore be of one kind and at level 1, since the new
// units are not scaled.
FightResult fight_nofuse(Sim& sim) {
  Sim::Squad& b = *sim.squads[1];
  if (b.units.empty()) return fight(sim);
  // A copy, because the clear below may release the unit that owns the name.
  const std::string id = b.units[0]->def_id;
  b.units.clear();
  for (int k = 0; k < 3; ++k) {
    Sim::UnitRef u = sim._make_unit(id, 1, false);
    if (!u) continue;
    // Small offsets, (0.4, 0.3) and (0.8, 0.6) for the second and third, keep the three from being
    // made on one spot.
    u->pos = b.pos + Vec2(0.4 * k, 0.3 * k);
    b.units.push_back(u);
  }
  sim._layout(b);
  return fight(sim);
}

// The usual staged fight at level 1. Only side A can be fused.
FightResult duel(const Ids& a, const Ids& b, bool a_fused = false) {
  Sim sim(3, -1);
  arena(sim);
  field(sim, 0, a, a_fused);
  field(sim, 1, b);
  return fight(sim);
}

// ---- 1. numbers ---------------------------------------------------------------

double dps_of(const qv::UnitDef& d) {
  // Haste shortens the interval: damage 100 every 1.0 s with a haste of 1.25 means a hit every 0.8
  // s, or 125 a second.
  double dps = d.dmg / (d.interval / Defs::ATTACK_HASTE);
  // Counts one extra hit's worth of damage in every power_shot attacks, so a value of 4 multiplies
  // the rate by 1.25. The test for more than 0 guards the division.
  if (d.power_shot && *d.power_shot > 0) dps *= 1.0 + 1.0 / *d.power_shot;
  return dps;
}

void numbers() {
  say("");
  say("== 1. THE NUMBERS ON PAPER (level 1)");
  say("  fighter    health  dmg/s   seconds to kill his own kind   health x dmg/s (strength)");
  double sum_hp = 0.0, sum_dps = 0.0;
  for (const qv::UnitDef& d : Defs::UNITS) {
    const double dps = dps_of(d);
    // Armor is the part of the damage that gets through. Health 1000 with armor 0.8 lasts like
    // 1250, and without a value the health counts as it is.
    const double eff = d.hp / d.armor.value_or(1.0);
    say("  %-9s %6d  %5.0f   %5.1f s                         %5.0f k", d.id,
        static_cast<int64_t>(d.hp), dps, eff / dps, eff * dps / 1000.0);
    // The average uses plain health without armor, and the percentages of a fighter further down
    // rest on it.
    sum_hp += d.hp;
    sum_dps += dps;
  }
  const double count = static_cast<double>(Defs::UNITS.size());
  const double mean_hp = sum_hp / count, mean_dps = sum_dps / count;
  say("  average    %6d  %5.0f   %5.1f s", static_cast<int64_t>(mean_hp), mean_dps,
      mean_hp / mean_dps);
  say("  powers and spells against the average fighter's health (%d):",
      static_cast<int64_t>(mean_hp));
  for (const qv::UnitDef& d : Defs::UNITS) {
    // Powers that do no damage have no place in this comparison.
    if (!d.power.dmg) continue;
    const double dmg = *d.power.dmg;
    // The archer column divides by a fixed 1500 and not by a value from the table; damage of 300
    // shows as 20%.
    say("    %-9s %-8s %4d = %3.0f%% of a fighter, %3.0f%% of an archer; every %d s = %3.0f "
        "dmg/s per enemy hit",
        d.id, d.power.kind, static_cast<int64_t>(dmg), 100.0 * dmg / mean_hp,
        100.0 * dmg / 1500.0, static_cast<int64_t>(d.power.cd),
        d.power.cd > 0.0 ? dmg / d.power.cd : 0.0);
  }
  const qv::SpellDef* fire = Defs::SPELLS.find("fire");
  const qv::SpellDef* heal = Defs::SPELLS.find("heal");
  // A spell that is not in the table, or has no such value, shows as 0.
  const double fire_dmg = fire ? fire->dmg.value_or(0.0) : 0.0;
  const double heal_amount = heal ? heal->amount.value_or(0.0) : 0.0;
  say("    fireball           %4d = %3.0f%% of a fighter, %3.0f%% of an archer",
      static_cast<int64_t>(fire_dmg), 100.0 * fire_dmg / mean_hp, 100.0 * fire_dmg / 1500.0);
  say("    heal spell         %4d a fighter = %3.0f%% of one; a heart = %2.0f%% of each",
      static_cast<int64_t>(heal_amount), 100.0 * heal_amount / mean_hp,
      100.0 * Defs::HEART_HEAL);
  say("  monsters: health, dmg/s, and seconds for ONE average fighter to kill it / for it to "
      "kill him");
  for (std::string_view id : {"ghoul", "brute", "warlock", "giant", "boss"}) {
    const qv::MonsterDef* md = Defs::MONSTERS.find(id);
    if (!md) continue;
    // A monster without an attack interval gets 0 damage per second, and its last column then
    // prints 0.0 s instead of dividing by zero.
    const double dps = md->interval > 0.0 ? md->dmg / md->interval : 0.0;
    say("    %-8s %6d  %4.0f   %5.1f s / %5.1f s", md->id, static_cast<int64_t>(md->hp), dps,
        md->hp / mean_dps, dps > 0.0 ? mean_hp / dps : 0.0);
  }
}

// ---- 2. fight lengths ---------------------------------------------------------

void duel_times() {
  say("");
  say("== 2. HOW LONG A FIGHT LASTS (standing and fighting, no powers, level 1)");
  for (const qv::UnitDef& d : Defs::UNITS) {
    const Ids one = {std::string(d.id)};
    // The same fighter stands on both sides, so the time is the result of interest and the share
    // shows how narrowly such a fight ends.
    const FightResult r = duel(one, one);
    say("  1 v 1 %-9s  %5.1f s   winner keeps %2.0f%%", d.id, r.seconds, 100.0 * r.keeps);
  }
  for (const Ids* g : {&TRIO, &FIVE}) {
    const FightResult r = duel(*g, *g);
    say("  %d v %d (%s)  %5.1f s   winner keeps %2.0f%%", static_cast<int64_t>(g->size()),
        static_cast<int64_t>(g->size()), join(*g, ", "), r.seconds, 100.0 * r.keeps);
  }
  // The larger squad must come first in each pair, because the output calls winner 0 "larger".
  const std::vector<std::pair<Ids, Ids>> uneven = {
      {TRIO, {"sayyaf", "rami"}},
      {FIVE, TRIO},
      {FIVE, {"sayyaf", "rami", "faris", "hakeem"}},
  };
  for (const auto& [a, b] : uneven) {
    const FightResult r = duel(a, b);
    say("  %d v %d  %5.1f s   the %s keep %2.0f%%", static_cast<int64_t>(a.size()),
        static_cast<int64_t>(b.size()), r.seconds, r.winner == 0 ? "larger" : "SMALLER",
        100.0 * r.keeps);
  }
}

// ---- 3. monster camps ---------------------------------------------------------

void monster_costs() {
  say("");
  say("== 3. WHAT MONSTERS COST (squad walks in and fights; no powers)");
  say("  squad                 monster(s)        seconds   health lost");
  const std::vector<Ids> squads = {{"sayyaf"}, {"rami"}, {"sayyaf", "rami"}, TRIO, FIVE};
  const std::vector<Ids> camps = {
      {"ghoul", "ghoul", "ghoul"}, {"brute"}, {"brute", "ghoul", "ghoul"}, {"giant"}, {"boss"}};
  for (const Ids& ids : squads) {
    for (const Ids& camp : camps) {
      // A lone fighter is not sent against the boss.
      if (camp.front() == "boss" && ids.size() == 1) continue;
      Sim sim(3, -1);
      arena(sim);
      Sim::Squad& s = *sim.squads[0];
      // With the second squad out, the monsters are the only opponents.
      sim.squads[1]->alive = false;
      field(sim, 0, ids);
      const double full = full_health(s);
      std::vector<Sim::UnitRef> made;
      for (size_t k = 0; k < camp.size(); ++k) {
        // The camp is set out in a slanted row beside the squad: offsets (2.0, 0), (2.6, 0.5) and
        // (3.2, 1.0) for three.
        Sim::UnitRef m = sim._new_monster(camp[k], s.pos + Vec2(2.0 + 0.6 * k, 0.5 * k));
        if (m) made.push_back(m);
      }
      // Asks only the monsters made here, through references held in made, so the answer does not
      // depend on what the simulation keeps in its own list.
      auto any_alive = [&] {
        for (const auto& m : made) {
          if (m->alive) return true;
        }
        return false;
      };
      int ticks = 0;
      // The cap is 3600 ticks, or 120 s. If a monster still stands when the loop ends, the row
      // reads SQUAD LOST.
      while (ticks < 3600 && s.alive && !s.units.empty() && any_alive()) {
        power_lock(s);
        sim.step(Defs::TICK);
        sim.events.clear();
        // Dropped items are removed before the next step, so healing from them does not lower the
        // health lost.
        sim.pickups.clear();
        ++ticks;
      }
      const std::string who = ids.size() >= 4
                                  ? qv::format("%d fighters", static_cast<int64_t>(ids.size()))
                                  : join(ids, "+");
      // Comparing the first two entries is enough for these camps: three ghouls become "3 ghouls",
      // while brute, ghoul, ghoul is written out.
      const std::string what = (camp.size() == 3 && camp[0] == camp[1])
                                   ? qv::format("3 %ss", camp[0])
                                   : join(camp, "+");
      const std::string lost = any_alive()
                                   ? std::string("SQUAD LOST")
                                   : qv::format("%2.0f%%", 100.0 * (1.0 - share_of(s, full)));
      say("  %-21s %-17s %5.1f s   %s", who, what, ticks / 30.0, lost);
    }
  }
}

// ---- 4. fusion ----------------------------------------------------------------

void fusion() {
  say("");
  say("== 4. WHAT A FUSION IS WORTH (three loose against one fused, no powers)");
  for (std::string_view id : {"sayyaf", "rami", "faris", "rammah", "haddad"}) {
    const std::string name(id);
    Sim sim(3, -1);
    arena(sim);
    field(sim, 0, {name}, true);
    field(sim, 1, {name, name, name});
    // The loose side is rebuilt as three single fighters before the first step, and its starting
    // health is measured after that.
    const FightResult r = fight_nofuse(sim);
    say("  %-9s fused v three loose: %5.1f s, %s wins keeping %2.0f%%", name, r.seconds,
        r.winner == 0 ? "the FUSED one" : "the three", 100.0 * r.keeps);
  }
  for (std::string_view id : {"sayyaf", "rami"}) {
    const std::string name(id);
    const FightResult r = duel({name}, {name, name}, true);
    say("  %-9s fused v two loose:   %5.1f s, %s wins keeping %2.0f%%", name, r.seconds,
        r.winner == 0 ? "the FUSED one" : "the two", 100.0 * r.keeps);
  }
}

// ---- 5. levels ----------------------------------------------------------------

void levels() {
  say("");
  say("== 5. WHAT A LEVEL IS WORTH (three v the same three, no powers)");
  // The higher level comes first in each pair, so it is side A and winner 1 means that the lower
  // level won.
  const std::vector<std::pair<int, int>> pairs = {{2, 1}, {3, 1}, {5, 4}, {5, 3}, {9, 7}, {9, 5}};
  for (const auto& [hi, lo] : pairs) {
    Sim sim(3, -1);
    arena(sim);
    field(sim, 0, TRIO, false, hi);
    field(sim, 1, TRIO, false, lo);
    const FightResult r = fight(sim);
    say("  level %d v level %d: %5.1f s, the higher keeps %2.0f%% of its health%s",
        static_cast<int64_t>(hi), static_cast<int64_t>(lo), r.seconds, 100.0 * r.keeps,
        r.winner == 1 ? "  (LOWER WON)" : "");
  }
  say("  the top level is x%.2f health and damage over level 1; against monsters of its own "
      "level that changes nothing",
      Defs::level_mult(Defs::MAX_LEVEL));
}

// ---- 6. whole matches ---------------------------------------------------------

void matches(int n) {
  say("");
  say("== 6. WHOLE MATCHES (%d, every squad a bot)", static_cast<int64_t>(n));
  // Six bins of 30 s each, matching the labels in the output.
  double bins[6] = {0, 0, 0, 0, 0, 0};
  double by_squad = 0, by_monsters = 0, by_other = 0;
  double size_sum[3] = {0, 0, 0}, size_count[3] = {0, 0, 0};
  double monsters = 0, chests = 0, bosses = 0;
  double standing = 0, fused = 0, hp_share = 0, units_counted = 0, winner_gems = 0;
  // Ticks for 60 s, 120 s and 179 s; the last lies one second before the end of the final bin. A
  // match that is over sooner adds nothing to the later samples, which is why each has its own
  // count.
  const int sample_ticks[3] = {1800, 3600, 5370};
  for (int mi = 0; mi < n; ++mi) {
    Sim sim(4000 + mi, -1);
    // Every bot gets its own seed from match and index: match 2, index 3 gives 700 + 26 + 3 = 729.
    // The step of 13 keeps the ten squads of one match from sharing seeds with the next.
    qv::BattleDriver driver(sim, [mi](int i) { return 700 + 13 * mi + i; });
    driver.on_event([&](const Sim::Event& e) {
      if (!e.is("bust")) return;
      // A bust at 95 s goes to bin 3, the 90-120 column. The clamp puts anything from 180 s on
      // into the last bin.
      const int bin = static_cast<int>(qv::m::clamp(qv::m::floor(sim.time / 30.0), 0.0, 5.0));
      bins[bin] += 1;
      const int64_t by = e.num_i("by", Sim::NOBODY);
      // The bust names only a squad that still stands; a fighter's last
      // knock-out tells monsters from the storm.
      const Sim::Squad* out = sim.squad(static_cast<int>(e.num_i("squad", -1)));
      if (by >= 0) {
        by_squad += 1;
      } else if (out && out->last_killer == Sim::TEAM_MONSTER) {
        by_monsters += 1;
      } else {
        by_other += 1;
      }
    });
    // Stops at 9000 steps, 300 s, if the battle has not ended by itself.
    while (driver.steps() < 9000 && !sim.over) {
      driver.step();
      for (int k = 0; k < 3; ++k) {
        // Tested after each step for equality, so a sample is taken once per match, and only from
        // squads still standing.
        if (driver.steps() != sample_ticks[k]) continue;
        for (const auto& s : sim.squads) {
          if (!s->alive) continue;
          size_sum[k] += static_cast<double>(s->units.size());
          size_count[k] += 1;
        }
      }
    }
    for (const auto& s : sim.squads) {
      // These totals include squads already knocked out; the health and fusion figures after the
      // alive test cover survivors only.
      monsters += s->stat_monsters;
      chests += s->stat_chests;
      bosses += s->stat_bosses;
      if (!s->alive) continue;
      standing += 1;
      for (const auto& u : s->units) {
        if (u->fused) fused += 1;
        hp_share += u->max_hp > 0.0 ? u->hp / u->max_hp : 0.0;
        units_counted += 1;
      }
    }
    if (!sim.results.empty()) {
      // The first entry of the results is the winner; a match without results adds no gems but
      // still counts in the average.
      if (const Sim::Squad* w = sim.squad(sim.results.front())) winner_gems += w->gems;
    }
  }
  const double per = n;
  const double squads = 10.0 * per;
  // Keeps the averages defined when nothing was counted: with no survivors, 0 / 1 prints 0.
  auto at_least_1 = [](double v) { return v < 1.0 ? 1.0 : v; };
  say("  squads knocked out per match: %.1f of 10   (still standing at the end: %.1f)",
      (squads - standing) / per, standing / per);
  say("  when: 0-30 s %.1f | 30-60 %.1f | 60-90 %.1f | 90-120 %.1f | 120-150 %.1f | 150-180 %.1f",
      bins[0] / per, bins[1] / per, bins[2] / per, bins[3] / per, bins[4] / per, bins[5] / per);
  say("  knocked out by: another squad %.1f | monsters %.1f | the storm or other %.1f",
      by_squad / per, by_monsters / per, by_other / per);
  say("  squad size (of those alive): at 1:00 %.1f | at 2:00 %.1f | at the end %.1f   fused "
      "heroes per surviving squad %.2f",
      size_sum[0] / at_least_1(size_count[0]), size_sum[1] / at_least_1(size_count[1]),
      size_sum[2] / at_least_1(size_count[2]), fused / at_least_1(standing));
  say("  per squad: monsters killed %.1f | chests opened %.1f | bosses killed per match %.2f of 2",
      monsters / squads, chests / squads, bosses / per);
  say("  survivors' health at the end %.0f%%   winner's gems %.0f",
      100.0 * hp_share / at_least_1(units_counted), winner_gems / per);
}

}  // namespace

int main(int argc, char** argv) {
  // The report owns stdout; the battle's own log lines go to stderr.
  qv::log::to_stderr();
  const qv::Args args = qv::Args::parse(argc, argv);
  int64_t n = 60;
  if (!args.positional().empty() && !qv::parse_int(args.positional()[0], n)) {
    qv::log::f("STUDY", "matches \"%s\" is not a whole number; playing 60",
               args.positional()[0]);
    // Set again so that a failed parse cannot leave another value in n.
    n = 60;
  }
  numbers();
  duel_times();
  monster_costs();
  fusion();
  levels();
  // Zero and negative counts skip the section, whose averages divide by n. The limit is applied
  // before narrowing to int, so 5000000000 becomes 100000 and does not wrap.
  if (n > 0) matches(static_cast<int>(std::min<int64_t>(n, 100000)));
  std::fflush(stdout);
  return 0;
}
