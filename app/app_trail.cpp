// Trail runs between the lobby's trail page and the squad battle screen: where
// a run is played (on the match server, on the device as a run that counts,
// or as practice), what a refused entry turns into, and how a finished run is
// settled and shown back on the trail page.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/app.hpp"
#include "core/format.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "net/net_client.hpp"
#include "net/online.hpp"
#include "net/proto.hpp"
#include "net/trail_net.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "view/battle/match_view.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

namespace {

// Modes that never seat a run on the match server.
constexpr std::string_view OFFLINE_FLAGS[] = {"--trailtest", "--uitest", "--shots", "--lobbyshot"};

bool has_keys(const Json& j) { return j.is_object() && !j.empty(); }

void toast(App& app, std::string_view key) {
  if (MenuUi* ui = app._lobby_ui()) ui->_say(T::t(key));
}

// The finished run shown back in the lobby: the freed fighter's celebration,
// then the trail page on the run's chapter. The trail screen puts the lobby up
// right after it reports, so this waits a frame at a time for it.
void show_settled(App& app, const std::weak_ptr<int>& alive, int chapter, int frames_left) {
  if (alive.expired()) return;
  MenuUi* ui = app._lobby_ui();
  if (!ui || app._transition_busy()) {
    if (frames_left <= 0) {
      log::line("TRAIL", "the lobby did not come back in time: the run is settled, its page not shown");
      return;
    }
    app._after(0.0, [&app, alive, chapter, frames_left] { show_settled(app, alive, chapter, frames_left - 1); });
    return;
  }
  const std::string freed = json_str(TrailNet::given, "unlocked");
  if (!freed.empty() && Defs::UNITS.has(freed))
    ui->_celebrate(format(T::t("tr_given_unlocked"), T::unit_name(freed)), freed);
  if (ui->_panel.empty()) {
    ui->_trail_ch = chapter;
    ui->_open("trail");
  }
}

}  // namespace

void App::_open_trail(const Json& cfg) {
  if (!cfg.is_object()) {
    log::line("TRAIL", "a trail run without a config: nothing starts");
    return;
  }
  if (_trail_online(cfg)) {
    _trail_enter(cfg, Online::join_payload());
    return;
  }
  // With a backend owning progress, a run it didn't seat can't count.
  if (Profile::server_owned() && !_has("--trailtest")) {
    Json practice = cfg;
    practice["practice"] = true;
    _play_trail(practice);
    return;
  }
  _play_trail(cfg);
}

bool App::_trail_online(const Json& cfg) const {
  if (json_str(cfg, "run").empty() || !Online::enabled() || !Profile::enabled || !Profile::server_owned())
    return false;
  if (!seams.session || seams.session().empty()) return false;
  for (std::string_view f : OFFLINE_FLAGS)
    if (_has(f)) return false;
  return true;
}

void App::_trail_enter(const Json& cfg, const Json& join) {
  if (_mm || _mm_pending || !seams.connect) return;
  Json payload = join.is_object() ? join : Json::object();
  payload.erase("party");
  payload["battle"] = "trail";
  payload["trail"] = json_str(cfg, "run");
  _mm = seams.connect(Online::url, payload);
  if (!_mm) return;
  _mm->open();
  _mm_going = false;
  _mm_trail = cfg;
  if (MenuUi* ui = _lobby_ui()) ui->searching = _mm.get();
}

void App::_trail_refused(const std::string& error) {
  Json run = std::move(_mm_trail);
  _mm_trail = Json::object();
  if (MenuUi* ui = _lobby_ui()) ui->searching = nullptr;
  if (error == "elsewhere") {
    toast(*this, "net_elsewhere");
    return;
  }
  if (error == "version") {
    if (MenuUi* ui = _lobby_ui()) ui->_open("update");
    return;
  }
  if (error == "trail_run" || error == "trail_old") {
    toast(*this, "tr_net_refused");
    return;
  }
  // The server couldn't be reached or couldn't reach the backend: the same
  // chapter as practice, with no run id left that could be paid twice.
  toast(*this, "tr_net_practice");
  if (!has_keys(run)) return;
  run["practice"] = true;
  run.erase("run");
  _after(FALLBACK_WAIT, [this, run] {
    // A wipe under way would drop the swap: wait for it like the search's fallback.
    _when_free([this, run] {
      if (_mm || _mm_pending || _battle()) {
        log::line("TRAIL", "the player moved on before the practice run: it does not start");
        return;
      }
      _play_trail(run);
    });
  });
}

void App::_play_trail(const Json& cfg) {
  _transition([this, cfg] {
    if (!seams.battle) return;
    std::shared_ptr<MatchView> mv = seams.battle();
    if (!mv) return;
    mv->trail = cfg;
    mv->record = false;
    mv->intro = false;
    mv->practice = json_bool(cfg, "practice");
    _log_event("trail_start", Json{{"chapter", json_int(cfg, "chapter", 1)}, {"daily", json_str(cfg, "daily")}});
    mv->trail_done.connect([this](Json result) { _on_trail_done(result); });
    mv->back_to_menu.connect([this] { _show_menu(); });
    _swap(mv);
  });
}

void App::_begin_net_trail(std::unique_ptr<NetClient> connection, bool back) {
  if (!connection || !seams.battle) return;
  Json cfg = Json::object();
  const Json& start = connection->start;
  if (start.is_object() && start.contains("trail")) {
    const NetProto::Value v = NetProto::unwire(start["trail"]);
    if (const Json* j = std::get_if<Json>(&v); j && j->is_object()) cfg = *j;
  }
  if (cfg.empty()) {
    // The screen needs some config to be a trail run at all; the server runs the rules.
    log::f("TRAIL", "match %d: the start record carries no trail config; chapter 1 is shown", connection->match_id);
    cfg = Json{{"chapter", 1}};
  }
  if (_trail_maker.is_object())
    for (auto it = _trail_maker.begin(); it != _trail_maker.end(); ++it) cfg[it.key()] = it.value();

  std::shared_ptr<MatchView> mv = seams.battle();
  if (!mv) return;
  mv->net = connection.get();
  mv->trail = cfg;
  mv->record = false;
  mv->intro = false;
  _note_match(*connection);
  _trail_note_t = 0.0;
  mv->trail_done.connect([this](Json result) { _on_trail_done(result); });
  mv->back_to_menu.connect([this] {
    _forget_match();
    _show_menu();
  });
  _log_event("trail_start", Json{{"chapter", json_int(cfg, "chapter", 1)},
                                 {"daily", json_str(cfg, "daily")},
                                 {"online", true},
                                 {"back", back}});
  if (seams.presence) seams.presence(true);
  _swap(mv);
  // After the swap: it hands the previous screen's connection to the old ones.
  _screen_net = std::move(connection);
}

void App::_on_trail_done(const Json& result) {
  _log_event("trail_end", Json{{"chapter", json_int(result, "chapter", 1)},
                               {"stage", json_int(result, "stage")},
                               {"outcome", json_str(result, "outcome")},
                               {"payout", json_int(result, "payout")}});
  if (_has("--trailtest") && !_has("--flow")) return;
  const int chapter = static_cast<int>(std::clamp<int64_t>(json_int(result, "chapter", 1), 1, 3));
  std::weak_ptr<int> alive = _glue_alive;
  auto show = [this, alive, chapter] { show_settled(*this, alive, chapter, TRAIL_LOBBY_FRAMES); };
  if (json_bool(result, "online")) {
    // Paid already: the controller recorded the server's payment.
    if (!json_bool(result, "paid")) {
      TrailNet::given = Json{{"later", true}, {"result", result}};
      TrailNet::refresh(true);
    }
    show();
  } else if (json_bool(result, "practice")) {
    TrailNet::given = Json{{"practice", true}, {"result", result}};
    show();
  } else {
    TrailNet::finish(result, show);
  }
}

}  // namespace qv
