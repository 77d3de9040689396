// The root's frame work, its swaps and the screens it makes itself: the
// lobby, the training ground and the minigames.
#include "app/app.hpp"

#include <algorithm>
#include <utility>

#include "core/log.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/net_client.hpp"
#include "sim/defs.hpp"
#include "ui/transition.hpp"
#include "view/film/cutscene_film.hpp"
#include "game/mini_games.hpp"
#include "view/battle/match_view.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/menu/menu_yard_api.hpp"
#include "view/screen_kinds.hpp"

namespace qv {

App::App(AppSeams s, std::vector<std::string> cl) : Node("main"), seams(std::move(s)), command_line(std::move(cl)) {
  // The swap under way must finish and the services tick while the game pauses.
  process_mode = ProcessMode::Always;
}

// The save's settings it read belong to this start: a later one reads its own.
App::~App() {
  if (_started) Profile::remove_load_step("device_settings");
}

void App::entered_tree() {
  if (_started) return;
  _started = true;
  _ready();
}

// ---- swaps ------------------------------------------------------------------------

void App::_swap(std::shared_ptr<Node> screen) {
  if (_screen) {
    _screen->queue_free();
    // The old battle's connection lives until the old screen is gone.
    if (_screen_net) _old_nets.push_back(std::move(_screen_net));
  }
  _screen = std::move(screen);
  if (_screen) add_child(_screen);
}

bool App::_transition(std::function<void()> mid) { return Transition::run(*this, std::move(mid)); }

bool App::_transition_busy() const { return Transition::busy; }

void App::_when_free(std::function<void()> fn) {
  if (!_transition_busy()) {
    fn();
    return;
  }
  _waits.push_back({-1.0, std::move(fn)});
}

void App::_after(double seconds, std::function<void()> fn) { _waits.push_back({std::max(seconds, 1e-9), std::move(fn)}); }

MenuYardApi* App::_lobby() const { return dynamic_cast<MenuYardApi*>(_screen.get()); }

MenuUi* App::_lobby_ui() const {
  if (!_lobby() || !seams.lobby_ui) return nullptr;
  return seams.lobby_ui(*_screen);
}

MatchView* App::_battle() const { return dynamic_cast<MatchView*>(_screen.get()); }

Film* App::_film() const { return dynamic_cast<Film*>(_screen.get()); }

void App::_log_event(std::string_view name, const Json& props) const {
  if (_analytics && seams.analytics) seams.analytics(name, props);
}

// ---- the lobby ------------------------------------------------------------------------

void App::_show_menu() {
  if (seams.presence) seams.presence(false);
  _transition([this] {
    if (!seams.lobby) return;
    std::shared_ptr<Node> node = seams.lobby();
    auto* yard = dynamic_cast<MenuYardApi*>(node.get());
    if (!yard) {
      log::line("APP", "the lobby maker made no lobby");
      return;
    }
    yard->start.connect([this] { _start_match(); });
    yard->cancel_search.connect([this] { _cancel_matchmake(); });
    yard->minigame.connect([this](std::string id) { _open_minigame(id, true); });
    yard->training.connect([this](std::string id) { _open_training(id); });
    yard->tutorial.connect([this] {
      _force_tutorial = true;
      _transition([this] { _begin_match(); });
    });
    yard->trail.connect([this](Json cfg) { _open_trail(cfg); });
    yard->arena.connect([this](std::string mode) { _open_arena("", mode); });
    yard->account_deleted.connect([this] { _on_account_deleted(); });
    _swap(node);
    MenuUi* ui = _lobby_ui();
    if (!ui) return;
    // A search that outlives the old lobby keeps its overlay on the new one.
    if (_mm) ui->searching = _mm.get();
    if (!_back_to_fighter.empty()) {
      ui->_fighter_id = _back_to_fighter;
      ui->_open("fighter");
      _back_to_fighter.clear();
    } else if (!_back_to_panel.empty()) {
      ui->_open(_back_to_panel);
      _back_to_panel.clear();
    }
  });
}

void App::_on_account_deleted() {
  std::error_code ec;
  std::filesystem::remove(_resume_file, ec);
  _back_to_fighter.clear();
  _back_to_panel.clear();
  _show_cutscene(true);
}

void App::_on_progress_adopted() {
  Social::setup();
  if (_lobby()) _show_menu();
}

void App::_notification(Notice what) {
  if (what == Notice::Resumed && seams.app_resumed) seams.app_resumed();
  const bool lost = what == Notice::GraphicsLost;
  const bool away = what == Notice::Paused || what == Notice::CloseRequested || lost;
  if (away && _backend.node && seams.put_away) seams.put_away(*_backend.node, what == Notice::CloseRequested);
  if (lost) {
    // The reload that follows starts from the folder: the save as it is now,
    // and an online battle's record fresh from this moment, so the return
    // takes the player back to it.
    if (Profile::data.is_object() && Profile::data.contains("v")) Profile::save();
    if (MatchView* mv = _battle(); mv && mv->net) _note_match(*mv->net);
    return;
  }
  // A battle left because the app closes keeps its online match for a return.
  if (what == Notice::CloseRequested)
    if (MatchView* mv = _battle()) mv->quit_request();
  // Reminders are planned from the save; before it is loaded there is nothing to plan.
  if (!Profile::data.is_object() || !Profile::data.contains("v")) return;
  if (seams.refresh_reminders) seams.refresh_reminders();
}

// ---- training and minigames --------------------------------------------------------

void App::_open_training(const std::string& id) {
  if (!Defs::UNITS.has(id)) return;
  const std::vector<std::string> open = Profile::unlocked_ids();
  if (std::find(open.begin(), open.end(), id) == open.end()) return;
  _transition([this, id] {
    if (!seams.battle) return;
    std::shared_ptr<MatchView> mv = seams.battle();
    mv->training_id = id;
    mv->record = false;
    _back_to_fighter = id;
    _log_event("training", Json{{"fighter", id}});
    mv->back_to_menu.connect([this] { _show_menu(); });
    _swap(mv);
  });
}

// ---- the frame -------------------------------------------------------------------------

void App::process(double dt) {
  _old_nets.clear();
  if (seams.audio_frame) seams.audio_frame(dt);
  if (seams.poll_network) seams.poll_network();
  // Waits due this frame; ones they add start next frame.
  if (!_waits.empty()) {
    std::vector<Wait> now;
    now.swap(_waits);
    std::vector<Wait> keep;
    for (Wait& w : now) {
      bool due = false;
      if (w.left < 0) {
        due = !_transition_busy();
      } else {
        w.left -= dt;
        due = w.left <= 0;
      }
      if (due)
        w.fn();
      else
        keep.push_back(std::move(w));
    }
    for (Wait& w : _waits) keep.push_back(std::move(w));
    _waits = std::move(keep);
  }
  _tick_room(dt);
  _tick_party(dt);
  _tick_trail_note(dt);
  _tick_matchmaking(dt);
}

}  // namespace qv
