// The minigame modes of the developer table: stills of one game playing
// itself (--minishot=<id>) or the same run for a film (--miniclip=<id>,
// with --movie=), each ending on a "MINIGAME" line.
#include <memory>
#include <string>

#include "app/app.hpp"
#include "app/app_args.hpp"
#include "app/dev/dev.hpp"
#include "core/format.hpp"
#include "game/analytics.hpp"
#include "game/mini_games.hpp"
#include "game/profile.hpp"
#include "net/mini_daily.hpp"
#include "ui/transition.hpp"
#include "view/games/minigame.hpp"

namespace qv::dev {

namespace {

MiniGame* mini_on_show(App& app) { return dynamic_cast<MiniGame*>(app._screen.get()); }

}  // namespace

Task run_minishot(App& app, Harness& h) {
  const bool film = !app._arg_value("--miniclip").empty();
  const std::string id = film ? app._arg_value("--miniclip") : app._arg_value("--minishot");
  Transition::enabled = false;
  Profile::enabled = false;
  app._analytics_off();
  Analytics::enabled = false;
  sample_save();
  if (!MiniGames::has_script(id)) {
    h.line("MINIGAME " + id.substr(0, 40) + ": no such minigame; the minigames: " + cli::minigame_list());
    h.quit(1);
    co_return;
  }
  const bool daily = app._has("--daily");
  if (daily) {
    // A faked board of the day, one of its tries taken for this run.
    MiniDaily::fake_board = true;
    MiniDaily::state = MiniDaily::local();
    MiniDaily::start([](bool) {});
  }
  app._show_menu();
  app._open_minigame(id, daily);
  co_await h._until([&app] { return mini_on_show(app) != nullptr; }, 5.0);
  if (!mini_on_show(app)) {
    h.line("MINIGAME " + id + ": the game did not open");
    h.quit(1);
    co_return;
  }
  co_await h._wait(0.4);
  if (MiniGame* g = mini_on_show(app)) g->autoplaying = true;
  co_await h._wait(0.6);
  if (!film) co_await h._save(qv::format("mini_%s_ready.png", id));
  // Stills as the played time passes 9, 21 and 33 s; at most 90 s of play.
  constexpr double AT[] = {9.0, 21.0, 33.0};
  int shot = 0;
  const double began = h.clock();
  while (h.clock() - began < 90.0) {
    MiniGame* g = mini_on_show(app);
    if (!g || g->over) break;
    const double played = g->running() ? g->round_time - g->t_left : 0.0;
    if (!film && shot < 3 && played >= AT[shot]) {
      co_await h._save(qv::format("mini_%s_play_%d.png", id, shot + 1));
      ++shot;
      continue;
    }
    co_await h._frames(1);
  }
  co_await h._wait(film ? 3.0 : 1.4);
  MiniGame* g = mini_on_show(app);
  if (!film) co_await h._save(qv::format("mini_%s_over.png", id));
  g = mini_on_show(app);
  h.line(qv::format("MINIGAME %s score %d, count %d", id, g ? int(g->score) : -1, g ? int(g->count) : -1));
  h.quit(g && g->over ? 0 : 1);
}

}  // namespace qv::dev
