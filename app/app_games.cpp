// The minigames the root opens: made by kind through the screen table, and
// back to the lobby's daily page after a daily round; a daily round cut off
// from its screen ends early and counts.
#include "app/app.hpp"
#include "core/log.hpp"
#include "game/mini_games.hpp"
#include "view/games/minigame.hpp"
#include "view/screen_kinds.hpp"

namespace qv {

void App::_open_minigame(const std::string& id, bool daily) {
  if (!ScreenKinds::exists("minigame")) {
    log::line("APP", "minigame " + (id.empty() ? std::string("(today's)") : id) + (daily ? " (daily)" : "") +
                         " asked for: no minigame screen yet");
    return;
  }
  const std::string game = id.empty() ? MiniGames::today() : id;
  // A game that waits for its screen opens nothing (and the lobby took no try for it).
  if (!MiniGames::has_script(game)) {
    log::line("APP", "minigame \"" + game + "\" has no game script yet");
    return;
  }
  _transition([this, game, daily] {
    std::shared_ptr<Node> screen = ScreenKinds::make("minigame", Json{{"id", game}, {"daily", daily}});
    auto* game_screen = dynamic_cast<KindScreen*>(screen.get());
    if (!game_screen) return;
    game_screen->finished.connect([this, daily] {
      if (daily) _back_to_panel = "daily";
      _show_menu();
    });
    _swap(screen);
  });
}

int64_t App::_end_minigame_early() {
  auto* game = dynamic_cast<MiniGame*>(_screen.get());
  if (!game || !game->daily || !game->end_early()) return -1;
  return game->score;
}

}  // namespace qv
