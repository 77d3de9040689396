#pragma once
// What a squad did in one battle, counted by the battle for the player's
// records (match statistics, season tasks). Its own header so the records
// need not see the whole battle.
#include <map>
#include <string>

namespace qv {

struct SquadStats {
  int stat_fusions = 0;
  int stat_chests = 0;
  int stat_busts = 0;
  int stat_monsters = 0;
  int stat_gems = 0;
  int stat_powers = 0;
  std::map<std::string, int> stat_picks;  // cards taken, by fighter
  int stat_rampages = 0;
  int stat_bosses = 0;
  int stat_most = 0;  // most fighters at once
  int stat_spells = 0;
  int stat_coins = 0;
  int stat_thieves = 0;
  int stat_royal = 0;
};

}  // namespace qv
