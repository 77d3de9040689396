// Prints the state signature of a bot-only squad battle, the figure the web
// page must reproduce for the same seed and map.
//   qorvane_signature [--seed=<n>] [--map=<layout>]
#include <algorithm>
#include <cstdio>

#include "core/args.hpp"
#include "web/battle_check.hpp"

int main(int argc, char** argv) {
  const qv::Args args = qv::Args::parse(argc, argv);
  qv::BattleCheck battle(args.get_int("seed", 7), args.get("map", "oasis"));
  while (!battle.advance(1000)) {
  }
  std::printf("%s\n", battle.line().c_str());
  if (args.has("time"))
    std::printf("%.3f ms a step\n", battle.step_ms() / std::max(1, battle.steps()));
  return 0;
}
