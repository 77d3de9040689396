// The user arguments, the start-up routine and the choice of the film.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/app.hpp"
#include "core/args.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/transition.hpp"
#include "view/battle/hud.hpp"
#include "view/film/cutscene_film.hpp"

namespace qv {

namespace {

std::vector<std::string> split_blanks(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  std::string piece;
  while (in >> piece) out.push_back(piece);
  return out;
}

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
  _args = _read_args();
  Args::set_user(Args(_args));
  const Args& args = Args::user();
  if (_resume_file.empty()) _resume_file = files::user_dir() / RESUME_FILE;
  // Language and the settings' own flags, before any service reads them.
  Settings::from_args(args);
  if (seams.install_services) seams.install_services();
  if (seams.discover) seams.discover(_args);
  if (seams.backend) {
    _backend = seams.backend();
    if (_backend.node) {
      _backend.node->name = "Backend";
      add_child(_backend.node);
    }
    if (_backend.adopted) _backend.adopted->connect([this] { _on_progress_adopted(); });
  }
  // Battles started from the command line swap at once; one that plays
  // itself is neither logged nor recorded.
  if (_has("--match") || _has("--autoplay")) Transition::enabled = false;
  if (_has("--autoplay")) _analytics = false;
  // The network line over online battles is a developer's tool only.
  Hud::net_overlay = _has("--netstats");
  _log_event("app_start", Json{{"os", seams.os}, {"model", seams.model}, {"lang", std::string(T::lang())}});
  if (seams.start_ads) seams.start_ads();
  if (seams.start_audio) seams.start_audio();
  if (_has("--autoplay")) Profile::enabled = false;
  // The first branch whose flag is given; none: the normal start.
  if (_has("--tutorial")) {
    _force_tutorial = true;
    _start_match();
  } else if (_has("--arena")) {
    Transition::enabled = false;
    _open_arena(_arg_value("--hero"), "");
  } else if (_has("--match") || _has("--autoplay")) {
    _start_match();
  } else {
    _normal_start();
  }
}

void App::_normal_start() {
  Profile::load_data();
  const Json& d = Profile::data;
  const bool tutorial_done = json_bool(d, "tutorial_done");
  const bool intro_seen = json_bool(d, "intro_seen");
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
