// Battle choice (guided, local or online), the search for an online battle and
// the rules that follow its connection, and the party's launches.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "app/app.hpp"
#include "app/app_args.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "net/online.hpp"
#include "net/party.hpp"
#include "sim/brawl.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"
#include "text/text.hpp"
#include "view/battle/hud.hpp"
#include "view/arena/arena_view.hpp"
#include "view/battle/match_view.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

namespace {

constexpr const char* kTag = "APP";

// Developer runs that never go online (the guided match adds --noguide).
constexpr std::array<std::string_view, 7> kLocalOnly = {"--match",  "--autoplay",     "--shots", "--tutorial",
                                                        "--uitest", "--tutorialtest", "--hudshot"};
constexpr std::array<std::string_view, 3> kArenaKinds = {"gems", "last", "duo"};

bool tutorial_done() { return json_bool(Profile::data, "tutorial_done"); }
bool custom_waiting() { return Social::custom.is_object() && !Social::custom.empty(); }

template <size_t N>
bool among(const std::array<std::string_view, N>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// One draw of the global generator.
template <size_t N>
std::string draw(const std::array<std::string_view, N>& list) {
  return std::string(list[size_t(Rng::unseeded().randi_range(0, int64_t(N) - 1))]);
}

// An argument "flag=..." is given, even with nothing after the "=".
bool valued(const std::vector<std::string>& args, std::string_view flag) {
  for (const std::string& a : args)
    if (a.size() > flag.size() && a.compare(0, flag.size(), flag) == 0 && a[flag.size()] == '=') return true;
  return false;
}

bool unlocked(const std::string& id) {
  const std::vector<std::string> open = Profile::unlocked_ids();
  return std::find(open.begin(), open.end(), id) != open.end();
}

// The hero a party's arena launch brings: the saved arena hero when it can
// fight there, else the first unlocked arena fighter.
std::string arena_hero() {
  const std::string saved = json_str(Profile::data, "arena_hero");
  if (!saved.empty() && Brawl::KITS.has(saved) && unlocked(saved)) return saved;
  for (std::string_view id : Brawl::ORDER)
    if (unlocked(std::string(id))) return std::string(id);
  return "sayyaf";
}

// Opens the search's connection (the lobby's wait is over, or there was none).
void open_search(App& app) {
  app._mm_pending = false;
  if (app._mm || !app.seams.connect) return;
  Profile::load_data();
  app._mm = app.seams.connect(Online::url, Online::join_payload());
  if (!app._mm) return;
  app._mm->open();
  app._mm_going = false;
  if (MenuUi* ui = app._lobby_ui()) ui->searching = app._mm.get();
}

// Takes the matchmaking connection away from the root and the lobby; it is
// freed at the start of the next frame.
void drop_search(App& app) {
  if (!app._mm) return;
  if (MenuUi* ui = app._lobby_ui(); ui && ui->searching == app._mm.get()) ui->searching = nullptr;
  app._mm->drop();
  app._old_nets.push_back(std::move(app._mm));
}

}  // namespace

// ---- battle choice ----------------------------------------------------------------

void App::_start_match() {
  if (_online_match()) {
    _matchmake();
    return;
  }
  _transition([this] { _begin_match(); });
}

bool App::_guided_next() const {
  if (_has("--guided")) return true;
  if (_has("--noguide")) return false;
  for (std::string_view f : kLocalOnly)
    if (_has(f)) return false;
  return Profile::enabled && tutorial_done() && !custom_waiting() && !Profile::tip_seen("guided_match");
}

bool App::_online_match() const {
  if (!Online::enabled() || !Profile::enabled || !tutorial_done() || custom_waiting()) return false;
  if (_guided_next()) return false;
  for (std::string_view f : kLocalOnly)
    if (_has(f)) return false;
  return true;
}

void App::_begin_match() {
  if (seams.presence) seams.presence(true);
  if (!seams.battle) return;
  std::shared_ptr<MatchView> mv = seams.battle();
  const bool autoplay = _has("--autoplay") || _has("--shots");
  mv->autoplay = autoplay;
  Profile::load_data();
  const bool tutorial =
      !autoplay && (_force_tutorial || (Profile::enabled && !_has("--match") && !tutorial_done()));
  mv->is_tutorial = tutorial;
  _force_tutorial = false;
  mv->record = Profile::enabled && !autoplay;
  if (const std::string v = _arg_value("--speed"); !v.empty()) {
    double s = 0.0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
    if (ec == std::errc() && end == v.data() + v.size() && std::isfinite(s) && s > 0.0)
      mv->speed = s;
    else
      log::line(kTag, "--speed wants a positive number, not \"" + v + "\"");
  }

  // The draws keep this order: the layout, the twist's chance, the twist.
  if (mv->record && !tutorial) {
    mv->intro = true;
    mv->map_name = draw(MapData::LAYOUTS) + std::string(MapData::WIDE);
    mv->mod = Rng::unseeded().randf() < Defs::MOD_CHANCE ? draw(Defs::MODS) : std::string();
  }
  // The guided match is played on calm ground, even with a match server known.
  if (!tutorial && !autoplay && _guided_next() && (mv->record || _has("--guided"))) {
    mv->guided = true;
    mv->intro = true;
    mv->map_name = "oasis";
    mv->mod.clear();
    mv->squads = 6;
  }
  if (custom_waiting() && !tutorial) {
    const Json game = std::exchange(Social::custom, Json::object());
    mv->intro = true;
    const std::string map = json_str(game, "map");
    const bool layout = among(MapData::LAYOUTS, map);
    mv->map_name = layout || among(MapData::EXTRA, map) ? map : draw(MapData::LAYOUTS);
    if (json_bool(game, "big") && among(MapData::LAYOUTS, mv->map_name)) mv->map_name += MapData::WIDE;
    mv->squads = int(std::clamp<int64_t>(json_int(game, "squads"), 0, Defs::SQUAD_COUNT));
    const std::string twist = json_str(game, "mod");
    if (twist == "none")
      mv->mod.clear();
    else if (among(Defs::MODS, twist))
      mv->mod = twist;
    else  // the room's "random": the chance is drawn before the twist
      mv->mod = Rng::unseeded().randf() < 0.75 ? draw(Defs::MODS) : std::string();
    mv->friends.clear();
    for (const Json& n : json_list(game, "friends"))
      if (n.is_string()) mv->friends.push_back(n.get<std::string>());
    mv->friendly = true;
    mv->record = false;
  }
  // With a backend, local battles never count.
  if (mv->record && !tutorial && Profile::server_owned()) {
    mv->record = false;
    mv->practice = true;
  }
  if (const std::string m = _arg_value("--map"); !m.empty()) {
    // A name the map table doesn't know would build the oasis and still show
    // (and report) the unknown name.
    if (cli::map_ok(m))
      mv->map_name = m;
    else
      log::line(kTag, "unknown map \"" + m + "\", playing \"" + mv->map_name + "\"");
  }
  // "--mod=" alone asks for no twist.
  if (valued(_args, "--mod")) mv->mod = _arg_value("--mod");
  if (_has("--intro")) mv->intro = true;
  if (const std::string s = _arg_value("--introstyle"); !s.empty()) Hud::intro_style_sw = s;

  _log_event("match_start", Json{{"tutorial", tutorial}, {"map", mv->map_name}, {"mod", mv->mod}});
  mv->play_again.connect([this] { _start_match(); });
  mv->back_to_menu.connect([this] { _show_menu(); });
  _swap(mv);
}

// ---- the search ---------------------------------------------------------------------

void App::_matchmake() {
  // A search asked for during the lobby's wait is the same search.
  if (_mm || _mm_pending) return;
  if (!_lobby()) {
    _mm_pending = true;
    _show_menu();
    _after(LOBBY_WAIT, [this] {
      if (_mm_pending) open_search(*this);
    });
    return;
  }
  open_search(*this);
}

void App::_cancel_matchmake() {
  _mm_pending = false;
  if (_mm) {
    if (MenuUi* ui = _lobby_ui(); ui && ui->searching == _mm.get()) ui->searching = nullptr;
    _mm->close();
    _old_nets.push_back(std::move(_mm));
  }
  _mm_going = false;
  _mm_back = false;
  _mm_trail = Json::object();
  Social::joining = Json::object();
  if (MenuUi* ui = _lobby_ui()) ui->searching = nullptr;
}

void App::_tick_matchmaking(double dt) {
  if (!_mm) return;
  _mm->poll(dt);
  const std::string state = _mm->state;
  // A trail run the server would not seat: the trail glue says why.
  if (!_mm_trail.empty() && state == "failed" && !_mm_back) {
    const std::string error = _mm->error;
    drop_search(*this);
    _trail_refused(error);
    return;
  }
  if (state == "playing") {
    // Tried again next frame while a transition runs: a dropped swap would lose the battle.
    if (!_mm_going && !_transition_busy()) {
      _mm_going = true;
      _transition([this] { _begin_net_match(); });
    }
    return;
  }
  if (state != "failed") return;
  const std::string error = _mm->error;
  drop_search(*this);
  MenuUi* ui = _lobby_ui();
  if (_mm_back) {
    _mm_back = false;
    if (error == "match_over" && ui) ui->_say(T::t("net_back_over"));
    return;
  }
  if (ui) ui->searching = nullptr;
  if (error == "elsewhere") {
    if (ui) ui->_say(T::t("net_elsewhere"));
    return;
  }
  if (error == "version") {
    if (ui) ui->_open("update");
    _log_event("update_needed");
    return;
  }
  if (ui) ui->_say(T::t(Profile::server_owned() ? "net_practice" : "net_offline"));
  log::line(kTag, "search failed (" + error + "): a local battle in " + std::to_string(FALLBACK_WAIT) + " s");
  _after(FALLBACK_WAIT, [this] {
    _when_free([this] {
      // The player moved on meanwhile: another search, or a battle of their own.
      if (_mm || _mm_pending || _in_battle()) {
        log::line(kTag, "the local battle after the failed search is given up: the player moved on");
        return;
      }
      _transition([this] { _begin_match(); });
    });
  });
}

void App::_begin_net_match() {
  std::unique_ptr<NetClient> conn = std::move(_mm);
  const bool back = _mm_back;
  _mm_going = false;
  _mm_back = false;
  if (MenuUi* ui = _lobby_ui(); ui && conn && ui->searching == conn.get()) ui->searching = nullptr;
  if (conn && conn->brawl) {
    _mm_trail = Json::object();
    _begin_net_arena(std::move(conn));
    return;
  }
  if (!conn || !conn->sim || !seams.battle) {
    if (conn) _old_nets.push_back(std::move(conn));
    return;
  }
  _mm_trail = Json::object();
  const Json start = conn->start;
  if (json_str(start, "battle") == "trail") {
    _begin_net_trail(std::move(conn), back);
    return;
  }

  std::shared_ptr<MatchView> mv = seams.battle();
  mv->net = conn.get();
  bool record = Profile::enabled;
  if (json_bool(start, "friendly")) {
    mv->friendly = true;
    record = false;
  }
  if (record && Profile::server_owned() && !json_bool(start, "ranked")) {
    record = false;
    mv->practice = true;
  }
  mv->record = record;
  // A return into a battle past its intro goes straight back to the play.
  mv->intro = !(back && json_num(start, "delay") <= 0.0);
  mv->map_name = json_str(start, "map", "oasis");
  mv->mod = json_str(start, "mod");
  _note_match(*conn);
  mv->play_again.connect([this] {
    _forget_match();
    if (!_party_again("squad")) _start_match();
  });
  mv->back_to_menu.connect([this] {
    _forget_match();
    _show_menu();
  });
  const Json& humans = json_list(start, "humans");
  _log_event("match_start", Json{{"online", true},
                                 {"back", back},
                                 {"map", mv->map_name},
                                 {"mod", mv->mod},
                                 {"people", int(humans.size())}});
  if (seams.presence) seams.presence(true);
  _swap(mv);
  _screen_net = std::move(conn);
}

// ---- the party ------------------------------------------------------------------------

void App::_tick_party(double dt) {
  const bool fighting = _in_battle();
  Party::playing = fighting;
  Party::tick(dt);
  const std::string go = Party::take_go();
  if (go.empty()) return;
  // Not queued: a launch that can't be followed now is stale by the time it could.
  if (fighting || !_online_match()) {
    log::line(kTag, "party launch (" + go + ") dropped: " + (fighting ? "a battle is running" : "no online play"));
    return;
  }
  _party_search(go);
}

bool App::_in_battle() const {
  const MatchView* mv = _battle();
  if (mv && mv->sim && !mv->sim->over) return true;
  const ArenaView* av = _arena();
  return av && av->brawl && !av->brawl->over;
}

void App::_party_search(const std::string& battle) {
  _cancel_matchmake();
  if (battle == "squad") {
    _matchmake();
    return;
  }
  if (!among(kArenaKinds, battle)) {
    log::line(kTag, "party launch of an unknown battle kind dropped");
    return;
  }
  const std::string hero = arena_hero();
  _when_free([this, hero, battle] { _open_arena(hero, battle); });
}

bool App::_party_again(const std::string& battle) {
  if (!Party::active() || Party::size() < 2) return false;
  if (Party::lead()) {
    Party::go(battle);
  } else {
    _show_menu();
    _say_later(std::string(T::t("pt_wait_leader")));
  }
  return true;
}

void App::_say_later(const std::string& text) {
  _after(TOAST_WAIT, [this, text] {
    if (MenuUi* ui = _lobby_ui()) ui->_say(text);
  });
}

}  // namespace qv
