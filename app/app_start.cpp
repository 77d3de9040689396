// The user arguments, the start-up routine and the choice of the film.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/app.hpp"
#include "game/mini_games.hpp"
#include "app/app_args.hpp"
#include "app/dev/dev.hpp"
#include "game/analytics.hpp"
#include "net/net_client.hpp"
#include "ui/ads.hpp"
#include "ui/ui.hpp"
#include "view/art/chant.hpp"
#include "core/args.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/transition.hpp"
#include "view/battle/hud.hpp"
#include "view/film/cutscene_film.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

namespace {

std::vector<std::string> split_blanks(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  std::string piece;
  while (in >> piece) out.push_back(piece);
  return out;
}

// The save's settings that belong to the device rather than to the progress:
// the language and how the world is drawn.
constexpr std::string_view DEVICE_KEYS[] = {"lang", "quality"};

}  // namespace

// Those settings of the save file, read and never written; {} when there is
// no readable save. A broken file is left for the save's own load to judge.
Json App::saved_device_settings() {
  Json out = Json::object();
  const auto text = files::read_text(files::user_path(Profile::FILE_NAME));
  if (!text) return out;
  bool ok = false;
  const Json file = json_parse(*text, &ok);
  if (!ok || !file.is_object()) return out;
  const auto s = file.find(std::string(Settings::KEY));
  if (s == file.end() || !s->is_object()) return out;
  for (std::string_view k : DEVICE_KEYS)
    if (const auto v = s->find(std::string(k)); v != s->end()) out[std::string(k)] = *v;
  return out;
}

namespace {

// The save's device settings over the record's.
void put_device_settings(const Json& saved) {
  Json& s = Settings::all();
  for (auto it = saved.begin(); it != saved.end(); ++it) s[it.key()] = it.value();
}

}  // namespace

void App::lay_device_settings(const Json& saved) {
  put_device_settings(saved);
  // A flag's language stays; the quality is fitted once a record is there.
  Settings::apply();
}

namespace {

bool page_flag(std::string_view a) {
  return std::find(std::begin(App::PAGE_FLAGS), std::end(App::PAGE_FLAGS), a) != std::end(App::PAGE_FLAGS);
}

}  // namespace

// ---- arguments ---------------------------------------------------------------------

std::vector<std::string> App::_read_args() const {
  std::vector<std::string> args = command_line;
  if (seams.debug) {
    if (auto text = files::read_text(files::user_dir() / RUN_FLAGS)) args = split_blanks(*text);
  }
  if (seams.web && seams.page_args) {
    std::vector<std::string> page = split_blanks(seams.page_args());
    if (!seams.debug) {
      // A link may set the language or the title card, never an address, a key or a mode.
      const size_t before = page.size();
      std::erase_if(page, [](const std::string& a) { return !page_flag(a); });
      if (page.size() != before) log::line("APP", "the page's args may only set the language and the title card");
    }
    if (!page.empty()) args = std::move(page);
  }
  return args;
}

bool App::_has(std::string_view flag) const { return std::find(_args.begin(), _args.end(), flag) != _args.end(); }

std::string App::_arg_value(std::string_view flag) const {
  for (const std::string& a : _args) {
    if (a.size() > flag.size() && a.compare(0, flag.size(), flag) == 0 && a[flag.size()] == '=')
      return a.substr(flag.size() + 1);
  }
  return "";
}

// ---- start-up -----------------------------------------------------------------------

void App::_ready() {
  if (seams.clock_seed) Rng::unseeded().seed(seams.clock_seed());
  if (seams.window) {
    seams.window->size_changed.connect([this] { _fit_window(); });
    _fit_window();
  }
  // 1. The words; "--phoneweb" lasts one start.
  _args = _read_args();
  const dev::Startup st = dev::startup(_args);
  if (st.phone_web) {
    Settings::phone_test = true;
    std::error_code ec;
    std::filesystem::remove(files::user_dir() / RUN_FLAGS, ec);
  }
  Args::set_user(Args(_args));
  const Args& args = Args::user();
  if (_resume_file.empty()) _resume_file = files::user_dir() / RESUME_FILE;
  // 2-3. Language and the settings' own flags, before any service reads them.
  Settings::from_args(args);
  if (st.chant_log) Chant::log_levels = true;
  if (seams.install_services) seams.install_services();
  // 4. Addresses; pictures, films and self-checks keep off any configured server.
  if (seams.discover) seams.discover(_args);
  if (st.offline) dev::clear_addresses();
  if (st.keep_nothing) dev::live_keeps_nothing();
  // 5.
  if (!st.netlag.empty() && !NetClient::set_netlag(st.netlag))
    log::line("APP", "--netlag wants <ms>[:<ms>], not \"" + st.netlag.substr(0, 40) + "\"; no lag added");
  if (seams.backend) {
    _backend = seams.backend();
    if (_backend.node) {
      _backend.node->name = "Backend";
      add_child(_backend.node);
    }
    if (_backend.adopted) _backend.adopted->connect([this] { _on_progress_adopted(); });
  }
  // 6-7. Swaps at once; nothing logged.
  if (st.transitions_off) Transition::enabled = false;
  if (st.analytics_off) {
    _analytics = false;
    Analytics::enabled = false;
  }
  // The network line over online battles is a developer's tool only.
  Hud::net_overlay = _has("--netstats");
  _log_event("app_start", Json{{"os", seams.os}, {"model", seams.model}, {"lang", std::string(T::lang())}});
  // 8.
  if (st.ads_forced) Ads::forced = true;
  if (seams.start_ads) seams.start_ads();
  if (st.ads_privacy) Ads::privacy_test = true;
  if (seams.start_audio) seams.start_audio();
  // 9-13.
  if (st.saving_off) Profile::enabled = false;
  if (st.self_check_quiet || st.mute) dev::sound_off();
  if (st.ad_probe) dev::ad_probe(*this, st.ad_daily);
  if (st.notify_test) dev::notify_test(*this);
  _device_settings();

  // The first row of the table whose flag is given; none: the normal start.
  const dev::Mode& mode = dev::pick(_args);
  // A harness for a mode's routine (the shortcuts into a battle and the
  // normal start have none, but the reminder test ends the run through one).
  const bool tutorial = mode.flag == "--tutorial", arena = mode.flag == "--arena", match = mode.flag == "--match";
  const bool routine = !tutorial && !arena && !match && !dev::normal(mode);
  if (routine || st.notify_test) {
    _dev = std::make_shared<dev::Harness>();
    _dev->shot_dir = dev::shot_dir(_args, Ui::asset_dir());
  }
  if (tutorial) {
    _force_tutorial = true;
    _start_match();
  } else if (arena) {
    Transition::enabled = false;
    _open_arena(_arg_value("--hero"), "");
  } else if (match) {
    _start_match();
  } else if (dev::normal(mode)) {
    _normal_start();
  } else {
    dev::start_mode(*this, *_dev, mode);
  }
}

void App::_device_settings() {
  const Json saved = saved_device_settings();
  // A record made from the defaults (progress kept by no mode, or reset by
  // one) takes them before the settings are applied to it.
  Profile::add_load_step("device_settings", 0, [saved] {
    if (!Profile::data.is_object() || Profile::data.contains(std::string(Settings::KEY))) return;
    put_device_settings(saved);
  });
  // The language now, before any screen: a mode that never loads the save
  // speaks as one that does. Nothing loaded yet, the record read here is the
  // defaults' (the locale's language) with the save's laid over it; the load
  // then replaces it.
  const bool loaded = Profile::data.is_object() && Profile::data.contains("v");
  if (!loaded) put_device_settings(saved);
  T::apply_setting(json_str(Settings::all(), "lang") == "en" ? "en" : "ar");
}

void App::_normal_start() {
  Profile::load_data();
  const Json& d = Profile::data;
  const bool tutorial_done = json_bool(d, "tutorial_done");
  const bool intro_seen = json_bool(d, "intro_seen");
  // --open=<panel>, the last given: the lobby with that panel, no title card.
  std::string open;
  for (const std::string& a : _args)
    if (a.rfind("--open=", 0) == 0) open = a.substr(7);
  if (!open.empty() && !MenuUi::is_panel(open)) {
    log::line("APP", "--open wants a panel key, not \"" + open.substr(0, 40) + "\"; the lobby as usual");
    open.clear();
  }
  if (!open.empty()) {
    _back_to_panel = open;
    _show_menu();
    return;
  }
  // --minigame=<id>: that game at once, not as a daily run, no title card.
  if (const std::string game = _arg_value("--minigame"); !game.empty()) {
    if (MiniGames::has_script(game)) {
      // The lobby under it, for when the player leaves the game.
      _show_menu();
      _when_free([this, game] { _open_minigame(game, false); });
      return;
    }
    log::line("APP", "--minigame wants a minigame id (" + cli::minigame_list() + "), not \"" + game.substr(0, 40) +
                         "\"; the lobby as usual");
  }
  if (Profile::enabled && !tutorial_done && !intro_seen) {
    _show_cutscene(false);
  } else {
    _show_menu();
    _try_return();
  }
  if (!_has("--notitle") && seams.title) {
    std::shared_ptr<Node> card = seams.title(seams.web || _has("--tapstart"));
    if (card) add_child(card);
  }
}

// ---- the film ---------------------------------------------------------------------------

void App::_show_cutscene(bool under_transition) {
  const bool video = seams.video_available && seams.video_available() && !_has("--cutscenetest") && !_has("--oldfilm");
  auto put_up = [this, video] {
    if (!seams.film) return;
    std::shared_ptr<Node> node = seams.film(video);
    Film* film = dynamic_cast<Film*>(node.get());
    if (!film) {
      log::line("APP", "the film maker made no film");
      return;
    }
    film->finished.connect([this, film] {
      if (Profile::data.is_object()) {
        Profile::data["intro_seen"] = true;
        Profile::save();
      }
      _log_event("intro_done", Json{{"watched", std::round(film->t * 10.0) / 10.0}});
      _start_match();
    });
    _swap(node);
  };
  if (under_transition)
    _transition(put_up);
  else
    put_up();
}

}  // namespace qv
