// balance: every fighter against every other in small duels, then whole bot
// matches scored by the fighter each squad starts with (its captain).
//   balance [matches]   captain matches (default 120; 0 or less skips them)
// Fixed seeds: two runs with the same argument print the same numbers, but
// for the elapsed time of the captain section.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/args.hpp"
#include "core/clock.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "sim/battle_driver.hpp"
#include "sim/defs.hpp"
#include "sim/sim.hpp"

namespace {

using qv::Defs;
using qv::Sim;
using qv::Vec2;

template <class... A>
void say(std::string_view fmt, const A&... args) {
  std::fputs(qv::format(fmt, args...).c_str(), stdout);
  std::fputc('\n', stdout);
}

// Puts both power cooldowns at 999, so that neither power is ready when a duel begins.
void power_lock(Sim::Squad& s) {
  s.power_cd = 999.0;
  s.power_cd2 = 999.0;
}

// Sum of hp / max_hp over the squad's remaining units; 0 once it is out.
double health_share(const Sim::Squad& s) {
  // A squad that is out counts 0 even if units are still listed. Otherwise the sum runs up to the
  // number of units: two at full health give 2.0, and one full beats two at 40%, 1.0 against 0.8.
  // A unit with no maximum health adds 0 instead of dividing by zero.
  if (!s.alive) return 0.0;
  double share = 0.0;
  for (const auto& u : s.units) share += u->max_hp > 0.0 ? u->hp / u->max_hp : 0.0;
  return share;
}

// Two of fighter a against two of fighter b: 1 when a's side wins, 0 when it
// loses, 0.5 on equal health.
double duel(std::string_view a, std::string_view b, int64_t seed) {
  // Both squads are borrowed by reference from this Sim, which lives for one duel only, so nothing
  // carries over between pairings.
  Sim sim(seed, -1);
  Sim::Squad& sa = *sim.squads[0];
  Sim::Squad& sb = *sim.squads[1];
  sb.pos = sa.pos + Vec2(3.0, 0.0);
  // Waiting offers are dropped before the units are added by hand, so the line-ups are just the
  // two named fighters.
  for (auto& s : sim.squads) s->pending.reset();
  sim._add_unit(sa, a);
  sim._add_unit(sb, b);
  sim._add_unit(sa, a);
  sim._add_unit(sb, b);
  sa.started = sb.started = true;
  power_lock(sa);
  power_lock(sb);
  for (auto& m : sim.monsters) m->alive = false;
  int ticks = 0;
  // Ends when either side is out or has no units, or after 1350 steps; a duel cut off there is
  // still decided by the health left on each side.
  while (ticks < 1350 && !sa.units.empty() && !sb.units.empty() && sa.alive && sb.alive) {
    sa.power_cd = 999.0;
    sb.power_cd = 999.0;
    sim.step(Defs::TICK);
    // Nothing here reads the events, so they are emptied after each step and don't pile up.
    sim.events.clear();
    ++ticks;
  }
  const double ha = health_share(sa), hb = health_share(sb);
  return ha > hb ? 1.0 : (hb > ha ? 0.0 : 0.5);
}

void duels() {
  say("DUELS  (share of duels won against each other fighter, 2 v 2, no powers)");
  struct Row {
    std::string_view id, role;
    double share = 0.0;
    std::string marks;
  };
  std::vector<Row> rows;
  for (const qv::UnitDef& a : Defs::UNITS) {
    Row row{a.id, a.role, 0.0, ""};
    int count = 0;
    for (const qv::UnitDef& b : Defs::UNITS) {
      if (b.id == a.id) continue;
      // The pair meets twice with sides and seeds swapped, and the second result is turned round
      // to a's view. Two wins give (1 + 1 - 0) / 2 = 1, one each gives 0.5, a win and a draw 0.75.
      const double r = (duel(a.id, b.id, 5) + 1.0 - duel(b.id, a.id, 6)) / 2.0;
      row.share += r;
      ++count;
      // Both bounds are strict, so W needs two wins and L two losses. Marks follow the order of
      // the unit table with the fighter itself left out, not the sorted order of the printed rows.
      row.marks += r > 0.75 ? "W " : (r < 0.25 ? "L " : "- ");
    }
    if (count > 0) row.share /= count;
    rows.push_back(row);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& x, const Row& y) { return x.share > y.share; });
  for (const Row& r : rows) say("  %-9s %-10s %3.0f%%   %s", r.id, r.role, 100.0 * r.share, r.marks);
}

void captains(int matches) {
  struct Tally {
    double finish = 0.0, gems = 0.0;
    int squads = 0, wins = 0, top3 = 0;
  };
  const int n = static_cast<int>(Defs::UNITS.size());
  std::vector<Tally> tally(static_cast<size_t>(n));
  const int64_t t0 = qv::clock::mono_usec();
  for (int mi = 0; mi < matches; ++mi) {
    Sim sim(500 + mi, -1);
    qv::BattleDriver driver(sim, [mi](int i) { return 9000 + 31 * mi + i; });
    std::vector<int> captain(sim.squads.size(), 0);
    for (int i = 0; i < static_cast<int>(sim.squads.size()); ++i) {
      // Spreads the captains over squads and matches: in match 0 squads 0, 1 and 2 get table
      // entries 0, 5 and 10 (mod n). The mi / n term shifts the pattern by one after each n
      // matches.
      const int c = (7 * mi + 5 * i + mi / n) % n;
      captain[static_cast<size_t>(i)] = c;
      // The squad's offer is replaced by one holding only the wanted captain, then option 0 is
      // taken at once, before the driver runs the match.
      Sim::Offer offer;
      offer.options = {std::string(Defs::UNITS.at(static_cast<size_t>(c)).id)};
      offer.timer = 5.0;
      sim.squads[static_cast<size_t>(i)]->pending = offer;
      sim.choose(i, 0);
    }
    driver.run(9000);
    for (size_t r = 0; r < sim.results.size(); ++r) {
      const int i = sim.results[r];
      const Sim::Squad* s = sim.squad(i);
      if (!s) continue;
      Tally& t = tally[static_cast<size_t>(captain[static_cast<size_t>(i)])];
      // Place r counts from 0 for the winner, so ten places score from 1.0 down to 0.0 and average
      // 0.5, the "finish 50" of the heading.
      t.finish += 1.0 - static_cast<double>(r) / 9.0;
      t.gems += s->gems;
      t.squads += 1;
      if (r == 0) t.wins += 1;
      if (r < 3) t.top3 += 1;
    }
  }
  const double seconds = (qv::clock::mono_usec() - t0) / 1e6;
  say("CAPTAINS  (%d matches, %.0f s)  an even field is: finish 50, win 10%%, top three 30%%",
      static_cast<int64_t>(matches), seconds);
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  // At least 1, so a fighter that captained no squad shows zeros instead of dividing by zero.
  auto per = [&](int i) { return static_cast<double>(std::max(1, tally[size_t(i)].squads)); };
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    return tally[size_t(x)].finish / per(x) > tally[size_t(y)].finish / per(y);
  });
  for (int i : order) {
    const Tally& t = tally[static_cast<size_t>(i)];
    const qv::UnitDef& d = Defs::UNITS.at(static_cast<size_t>(i));
    const double k = per(i);
    say("  %-9s %-10s finish %4.1f   gems %5.1f   win %4.1f%%   top3 %4.1f%%   (%d squads)", d.id,
        d.role, 100.0 * t.finish / k, t.gems / k, 100.0 * t.wins / k, 100.0 * t.top3 / k,
        static_cast<int64_t>(t.squads));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The report owns stdout; the battle's own log lines go to stderr.
  qv::log::to_stderr();
  const qv::Args args = qv::Args::parse(argc, argv);
  int64_t matches = 120;
  // A failed parse puts the default back, as matches was handed over to be written to.
  if (!args.positional().empty() && !qv::parse_int(args.positional()[0], matches)) {
    qv::log::f("BALANCE", "matches \"%s\" is not a whole number; playing 120",
               args.positional()[0]);
    matches = 120;
  }
  duels();
  // Shows the duel table before the long captain section starts.
  std::fflush(stdout);
  // Capped while still 64 bits wide, so the narrowing to int and the seeds made from the match
  // number can't overflow.
  if (matches > 0) captains(static_cast<int>(std::min<int64_t>(matches, 100000)));
  std::fflush(stdout);
  return 0;
}
