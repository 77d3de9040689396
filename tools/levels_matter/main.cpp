// levels_matter: whole bot matches in which half of the squads are stronger
// by one level or more, to show what a level of advantage is worth.
//   levels_matter [matches] [pairs] [first seed]
//     matches     per level pair (default 60)
//     pairs       stronger-weaker pairs joined by "," (default "5-4,5-3")
//     first seed  of the battles (default 900)
// Fixed seeds: two runs with the same arguments print the same numbers.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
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

template <class... A>
void say(std::string_view fmt, const A&... args) {
  std::fputs(qv::format(fmt, args...).c_str(), stdout);
  std::fputc('\n', stdout);
}

// "5-4,5-3" into {(5, 4), (5, 3)}; a piece that is not two whole numbers is
// left out with a log line.
std::vector<std::pair<int, int>> parse_pairs(std::string_view text) {
  std::vector<std::pair<int, int>> out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view piece = text.substr(at, comma - at);
    const size_t dash = piece.find('-');
    int64_t a = 0, b = 0;
    if (dash != std::string_view::npos && qv::parse_int(piece.substr(0, dash), a) &&
        qv::parse_int(piece.substr(dash + 1), b) && a >= 1 && b >= 1 && a <= 1000 && b <= 1000) {
      out.emplace_back(static_cast<int>(a), static_cast<int>(b));
    } else {
      qv::log::f("LEVELS", "level pair \"%s\" is not two levels like 5-4; left out",
                 std::string(piece));
    }
    at = comma + 1;
  }
  return out;
}

void pair_line(int a, int b, int n, int64_t first) {
  double place_sum = 0.0;
  int wins = 0;
  for (int mi = 0; mi < n; ++mi) {
    Sim::Options opts;
    std::map<int, int> levels;
    for (int i = 0; i < Defs::SQUAD_COUNT; ++i) levels[i] = (i + mi) % 2 == 0 ? a : b;
    opts.team_levels = levels;
    opts.bot_level = b;
    Sim sim(first + mi, -1, opts);
    qv::BattleDriver(sim, [mi](int i) { return 7000 + 31 * mi + i; }).run(9000);
    for (size_t r = 0; r < sim.results.size(); ++r) {
      if ((sim.results[r] + mi) % 2 == 0) place_sum += static_cast<double>(r + 1);
    }
    if (!sim.results.empty() && (sim.results.front() + mi) % 2 == 0) ++wins;
  }
  const double mean = place_sum / (5.0 * n);
  say("  level %d against level %d:  average place %.2f (even is 5.50)   gain %.2f here, about "
      "%.2f for one squad among weaker ones   wins %2.0f%%   n %d",
      static_cast<int64_t>(a), static_cast<int64_t>(b), mean, 5.5 - mean,
      (5.5 - mean) * 9.0 / 5.0, 100.0 * wins / n, static_cast<int64_t>(n));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // The report owns stdout; the battle's own log lines go to stderr.
  qv::log::to_stderr();
  const qv::Args args = qv::Args::parse(argc, argv);
  const auto& pos = args.positional();
  int64_t n = 60;
  if (pos.size() > 0 && (!qv::parse_int(pos[0], n) || n < 1)) {
    qv::log::f("LEVELS", "matches \"%s\" is not a whole number above 0; playing 60", pos[0]);
    n = 60;
  }
  n = std::min<int64_t>(n, 100000);
  const std::vector<std::pair<int, int>> pairs = parse_pairs(pos.size() > 1 ? pos[1] : "5-4,5-3");
  int64_t first = 900;
  if (pos.size() > 2 && !qv::parse_int(pos[2], first)) {
    qv::log::f("LEVELS", "first seed \"%s\" is not a whole number; starting at 900", pos[2]);
    first = 900;
  }
  say("LEVELS  (%d%% a level, %d matches each, seeds from %d)",
      static_cast<int64_t>(qv::m::round(Defs::LEVEL_BONUS * 100.0)), n, first);
  for (const auto& [a, b] : pairs) pair_line(a, b, static_cast<int>(n), first);
  std::fflush(stdout);
  return 0;
}
