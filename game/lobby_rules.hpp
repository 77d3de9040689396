#pragma once
// The lobby's rules that are not drawing: which features a guided new player
// gets after how many matches, and the battles PLAY can start. The menu draws
// from them; the root reads them when it starts a battle.
#include <array>
#include <string_view>

namespace qv::lobby {

struct Unlock {
  std::string_view key;
  int matches;  // matches played before the feature opens
};
inline constexpr std::array<Unlock, 11> UNLOCK = {{{"road", 1},
                                                   {"fighters", 1},
                                                   {"quests", 2},
                                                   {"shop", 2},
                                                   {"arena", 2},
                                                   {"battle", 2},
                                                   {"daily", 3},
                                                   {"social", 3},
                                                   {"season", 3},
                                                   {"league", 4},
                                                   {"trail", 4}}};

// Matches a guided player needs before `key` opens; 0 for a key not in the table.
constexpr int unlock_need(std::string_view key) {
  for (const Unlock& u : UNLOCK)
    if (u.key == key) return u.matches;
  return 0;
}

// The battles of the picker, in its order; whether each is played online and
// whether it pays trophies, quests and the season as a squad battle does.
inline constexpr std::array<std::string_view, 3> BATTLES = {"squad", "gems", "last"};
inline constexpr std::array<bool, 3> BATTLE_ONLINE = {true, true, true};
inline constexpr std::array<bool, 3> BATTLE_PAYS = {true, true, true};

}  // namespace qv::lobby
