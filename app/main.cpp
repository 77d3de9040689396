// Qorvane's entry point. The game's screens are not built yet, so the program
// plays one squad battle headless: the player's squad and the nine others are
// steered by the squad bot, the result is recorded in the save like a played
// match, and the outcome is printed.
//
//   qorvane [--map=<layout>] [--seed=<n>] [--en|--ar] [--user-dir=<folder>]
//   qorvane --tutorial | --guided   plays that battle in a window
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/args.hpp"
#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "sim/battle_driver.hpp"
#include "sim/defs.hpp"
#include "sim/sim.hpp"
#include "text/text.hpp"
#include "view/tutorial_play.hpp"

namespace {

std::map<std::string, int> profile_levels() {
  std::map<std::string, int> out;
  const qv::Json levels = qv::Profile::levels();
  if (!levels.is_object()) return out;
  for (auto it = levels.begin(); it != levels.end(); ++it)
    if (it.value().is_number()) out[it.key()] = it.value().get<int>();
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  Args::set_user(Args::parse(argc, argv));
  const Args& args = Args::user();
  if (args.has("user-dir")) files::set_user_dir(args.get("user-dir"));
  T::lock_from_args(args);
  log::line("APP", "qorvane starting; user data in " + files::user_dir().string());

  Profile::install_daily_step();
  Profile::load_data();
  // The tutorial, the guided match or a squad battle in a window
  if (args.has("tutorial") || args.has("guided") || args.has("window")) {
    const WindowPlay mode = args.has("tutorial") ? WindowPlay::Tutorial
                            : args.has("guided") ? WindowPlay::Guided
                                                 : WindowPlay::Battle;
    return play_guided(mode, std::filesystem::path(argv[0]).parent_path() / "assets", int(args.get_int("frames", 0)),
                       args.get("shot"), args.get("map", "oasis"));
  }
  const int64_t trophies_before = json_int(Profile::data, "trophies");

  Sim::Options opts;
  opts.map = args.get("map", "oasis");
  opts.bot_level = Profile::bot_level();
  Sim::Human me;
  me.levels = profile_levels();
  me.allowed = Profile::unlocked_ids();
  me.name = Profile::display_name();
  opts.humans[0] = me;
  const int64_t seed = args.get_int("seed", clock::unix_now());
  Sim sim(seed, 0, opts);

  // The headless game lets a bot play the player's squad too.
  BattleDriver driver(sim, seed);
  std::map<std::string, int> seen;
  driver.on_event([&seen](const Sim::Event& e) { ++seen[std::string(e.kind())]; });
  const int64_t start_us = clock::mono_usec();
  while (!sim.over) driver.step();
  const double cpu_ms = (clock::mono_usec() - start_us) / 1000.0;

  std::printf("%s  (%s, seed %lld, %.0f s of battle in %.0f ms)\n", std::string(T::t("map_" + opts.map)).c_str(),
              opts.map.c_str(), static_cast<long long>(seed), sim.time, cpu_ms);
  const std::vector<int> order = sim.ranking();
  int my_rank = static_cast<int>(order.size());
  for (size_t r = 0; r < order.size(); ++r) {
    const Sim::Squad* s = sim.squad(order[r]);
    if (!s) continue;
    if (order[r] == 0) my_rank = static_cast<int>(r) + 1;
    const std::string shown = order[r] == 0 ? s->name : Defs::shown_name(s->name, !T::arabic());
    std::printf("%s\n", format("%2d. %-18s %3d gems%s", static_cast<int>(r) + 1, shown, s->gems,
                               order[r] == 0 ? "   <- you" : "")
                             .c_str());
  }
  std::printf("events:");
  for (const auto& [kind, n] : seen) std::printf(" %s %d", kind.c_str(), n);
  std::printf("\n");

  if (const Sim::Squad* mine = sim.squad(0)) {
    Profile::record_match(my_rank, mine->gems, Profile::match_stats(*mine, sim.time, mine->alive));
  }
  const int64_t trophies_after = json_int(Profile::data, "trophies");
  std::printf("place %d: trophies %lld -> %lld\n", my_rank, static_cast<long long>(trophies_before),
              static_cast<long long>(trophies_after));
  return 0;
}
