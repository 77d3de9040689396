#pragma once
// The registry's screen half: which game ids have a game script and the
// factory that makes one. The start-up call fills the table, tells the
// registry's rule half (game/mini_games) which ids have a script, and
// registers the "minigame" screen kind; nothing registers itself at link time.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "view/games/minigame.hpp"

namespace qv {

class MiniGameScripts {
 public:
  MiniGameScripts() = delete;

  struct Script {
    std::string path;  // the game's source, as the table names it
    std::function<std::shared_ptr<MiniGame>()> make;
  };
  // Game id to game script; empty until install().
  static std::map<std::string, Script, std::less<>>& SCRIPTS();

  // A new game of the id with `id` set, not yet in the tree (the caller sets
  // `daily` before adding it); null for an id without a script.
  static std::shared_ptr<MiniGame> make(std::string_view id);
  static bool has(std::string_view id);

  // Fills SCRIPTS, sets MiniGames::scripted and registers the "minigame"
  // kind (args: "id", "" for today's game, and "daily").
  static void install();
  // Tests: empties the table and takes the hook and the kind away.
  static void uninstall();
};

}  // namespace qv
