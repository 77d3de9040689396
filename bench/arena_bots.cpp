// Whole arena battles of bots, many seeds a yard, with what the bots did:
//   arena_bots --mode gems|last|duo [--map K] --seeds N --skill a,b
// Gems: team 0 plays at skill a, team 1 at b. Last: even knights a, odd b.
// Duo: even pairs a, odd pairs b. Prints one block a yard; the same arguments
// print the same text. A bench-side tool, not shipped.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sim/brawl_bot.hpp"

using qv::Brawl;
using qv::BrawlBotBattle;

namespace {

struct Tally {
  int battles = 0, by_rule = 0;
  double length = 0.0, longest = 0.0;
  int64_t longest_seed = -1;
  long kos = 0, crates = 0, loot = 0, kits = 0, tools = 0, rolls = 0, lifts = 0, winds = 0,
       tunnels = 0, sluices = 0, escorts = 0, goods = 0;
  int with_crates = 0;  // battles whose yard had any crate at all
  double stuck = 0.0;
  int a_wins = 0, b_wins = 0;     // gems
  double a_place = 0.0, b_place = 0.0;  // last and duo: mean place
  long a_n = 0, b_n = 0;
};

int usage() {
  std::fprintf(stderr, "usage: arena_bots --mode gems|last|duo [--map K] --seeds N --skill a,b\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = "gems", only;
  int seeds = 1;
  double sa = 0.7, sb = 0.7;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--mode" && more) {
      mode = argv[++i];
    } else if (a == "--map" && more) {
      only = argv[++i];
    } else if (a == "--seeds" && more) {
      seeds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--skill" && more) {
      if (std::sscanf(argv[++i], "%lf,%lf", &sa, &sb) != 2) return usage();
    } else if (a.rfind("--benchmark", 0) == 0) {
      // the bench smoke run: the defaults, one seed
    } else {
      return usage();
    }
  }
  if (mode != "gems" && mode != "last" && mode != "duo") return usage();
  const bool duo = mode == "duo";
  std::vector<std::string> maps;
  if (mode == "gems")
    for (auto m : qv::MapData::ARENAS) maps.emplace_back(m);
  else
    for (auto m : Brawl::LAST_MAPS) maps.emplace_back(m);
  if (!only.empty()) {
    if (std::find(maps.begin(), maps.end(), only) == maps.end()) return usage();
    maps = {only};
  }
  std::printf("arena_bots %s, %d seeds a yard, skills %.2f and %.2f\n", mode.c_str(), seeds, sa, sb);
  for (const std::string& map : maps) {
    Tally t;
    for (int s = 0; s < seeds; ++s) {
      Brawl::Options o;
      o.mode = duo ? "last" : mode;
      o.duo = duo;
      o.map = map;
      const int64_t seed = 1000 + s;
      const int knights = mode == "gems" ? Brawl::GEMS_HEROES : Brawl::LAST;
      std::vector<double> skills(static_cast<size_t>(knights));
      std::vector<char> is_a(static_cast<size_t>(knights));
      for (int k = 0; k < knights; ++k) {
        const bool a = mode == "gems" ? k < 3 : duo ? (k / 2) % 2 == 0 : k % 2 == 0;
        skills[size_t(k)] = a ? sa : sb;
        is_a[size_t(k)] = a;
      }
      BrawlBotBattle bb(seed, o, skills);
      Brawl& b = bb.battle;
      bb.drive.on_event([&](const Brawl::Event& e) {
        if (e.is("kit")) ++t.kits;
        if (e.is("flood_warn") && e.num_i("by", -1) >= 0) ++t.sluices;
        // The market's goods give no credit to the breaker, so they are counted here.
        const int64_t by = e.num_i("by", -1);
        if (b.idea == "souq" && e.is("die") && by >= 0 && by < int64_t(b.knights.size()) &&
            (e.str("npc") == "crate" || e.str("npc") == "jar"))
          ++t.goods;
      });
      // The stuck measure: each second a living bot moved under 1 m while its goal lay over 2.5 m away.
      std::vector<qv::Vec2> was(static_cast<size_t>(knights));
      const int cap = 300 * 30;
      int steps = 0;
      while (steps < cap && !b.over) {
        if (steps % 30 == 0) {
          for (auto& bot : bb.bots.bots()) {
            const Brawl::Hero& h = bot.me();
            const size_t k = size_t(bot.idx);
            if (steps > 0 && h.alive && h.unit && !h.down && !Brawl::airborne(h) &&
                qv::BrawlBot::is_set(bot.goal) && h.unit->pos.distance_to(was[k]) < 1.0 &&
                h.unit->pos.distance_to(bot.goal) > 2.5)
              t.stuck += 1.0;
            if (h.unit) was[k] = h.unit->pos;
          }
        }
        bb.drive.step();
        ++steps;
      }
      ++t.battles;
      const bool rule = b.over;
      t.by_rule += rule ? 1 : 0;
      t.length += b.time;
      if (b.time > t.longest) {
        t.longest = b.time;
        t.longest_seed = seed;
      }
      for (auto& bot : bb.bots.bots()) t.escorts += bot.escorts;
      bool crates_here = false;
      for (const auto& h : b.heroes) crates_here = crates_here || (h->npc == "crate" && b.idea != "souq");
      t.with_crates += crates_here ? 1 : 0;
      for (size_t k = 0; k < b.knights.size(); ++k) {
        const Brawl::Hero& h = *b.knights[k];
        t.kos += h.kos;
        t.crates += h.opened;
        t.loot += h.taken;
        t.tools += h.tools_used;
        t.rolls += h.rolls;
        t.lifts += h.lifts;
        t.winds += h.flights;
        t.tunnels += h.tunnels;
        if (mode != "gems") {
          const bool a = is_a[size_t(h.idx)] != 0;
          (a ? t.a_place : t.b_place) += h.place;
          (a ? t.a_n : t.b_n) += 1;
        }
      }
      if (mode == "gems" && b.winner == 0) ++t.a_wins;
      if (mode == "gems" && b.winner == 1) ++t.b_wins;
    }
    const double n = std::max(1, t.battles);
    std::printf("%s%s\n", map.c_str(), duo ? " duo" : "");
    std::printf("  battles %d, ended by rule %.1f%%, mean length %.1f s, longest %.1f s (seed %" PRId64 ")\n",
                t.battles, 100.0 * t.by_rule / n, t.length / n, t.longest, t.longest_seed);
    // Gems yards have no crates (the market's goods are no crates of the rules).
    char crates[48];
    if (t.with_crates > 0)
      std::snprintf(crates, sizeof crates, "%.2f", t.crates / n);
    else
      std::snprintf(crates, sizeof crates, "none on this yard");
    std::printf("  per battle: knock-outs %.2f, crates %s, loot %.2f, kits %.2f, tools %.2f, rolls %.2f\n",
                t.kos / n, crates, t.loot / n, t.kits / n, t.tools / n, t.rolls / n);
    if (t.goods > 0 || map == "arena_souq")
      std::printf("  per battle: market goods broken %.2f\n", t.goods / n);
    std::printf("  per battle: lifts %.2f, wind rides %.2f, tunnel trips %.2f, sluice turns %.2f, escort posts %.2f\n",
                t.lifts / n, t.winds / n, t.tunnels / n, t.sluices / n, t.escorts / n);
    std::printf("  stuck %.2f bot-seconds a battle\n", t.stuck / n);
    if (mode == "gems")
      std::printf("  skill %.2f team won %d, skill %.2f team won %d, drawn %d\n", sa, t.a_wins, sb,
                  t.b_wins, t.battles - t.a_wins - t.b_wins);
    else
      std::printf("  mean place: skill %.2f %.2f, skill %.2f %.2f\n", sa,
                  t.a_n ? t.a_place / double(t.a_n) : 0.0, sb, t.b_n ? t.b_place / double(t.b_n) : 0.0);
  }
  return 0;
}
