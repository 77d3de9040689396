// The game in a window: the SDL window that the root fits, the scene tree,
// the frame's input handed to whatever takes it, and the current screen's
// world drawn under the tree's 2D layers.
#include "app/app_run.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/app_args.hpp"
#include "app/dev/dev.hpp"
#include "core/args.hpp"
#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "game/mini_games.hpp"
#include "platform/gfx/gl_canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/text/font.hpp"
#include "platform/video/video.hpp"
#include "sim/sim.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/title.hpp"
#include "ui/transition.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/art_caches.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_view.hpp"
#include "view/film/cutscene.hpp"
#include "view/games/minigames.hpp"
#include "view/menu/menu_layer.hpp"
#include "view/menu/yard.hpp"
#include "view/screen_kinds.hpp"

namespace qv {

// ---- the window the root fits -----------------------------------------------------

int SdlAppWindow::width() const { return win.drawable_width(); }
int SdlAppWindow::height() const { return win.drawable_height(); }
Vec2 SdlAppWindow::content() const { return win.base_content(); }
bool SdlAppWindow::expand() const { return win.aspect() == Window::Aspect::Expand; }
void SdlAppWindow::set_content(Vec2 s) { win.set_content_size(s); }
void SdlAppWindow::set_expand(bool on) { win.set_aspect(on ? Window::Aspect::Expand : Window::Aspect::Keep); }

// ---- the shell ---------------------------------------------------------------------------

Shell::Shell() = default;
Shell::~Shell() { close(); }

bool Shell::open(const WindowConfig& cfg) {
  if (!win.open(cfg)) return false;
  // The root's 3D view exists before the start-up's first fitting, which
  // takes its configured scale and multisampling as the base.
  const Rect vp = win.viewport();
  view = std::make_shared<Viewport3D>(std::max(1, int(vp.w)), std::max(1, int(vp.h)), "app_view");
  Settings::view = &view->settings;
  Settings::tree = &tree;
  Settings::window_height = win.drawable_height();
  return true;
}

void Shell::register_kinds() {
  MiniGameScripts::install();
  if (!ScreenKinds::exists("arena")) ScreenKinds::add("arena", ArenaView::make);
}

void Shell::start(AppSeams seams, std::vector<std::string> args) {
  // The screens register here, for the desktop and the web entry alike: the
  // link keeps no self-registering initialisers.
  register_kinds();
  seams.window = &fit;
  app = std::make_shared<App>(std::move(seams), std::move(args));
  tree.root().add_child(app);
}

WindowConfig hidden_window(int width, int height) {
  WindowConfig cfg;
  cfg.width = width;
  cfg.height = height;
  cfg.hidden = true;
  cfg.vsync = false;
  cfg.fps_cap = 0;
  cfg.auto_content = false;
  return cfg;
}

void Shell::close() {
  if (app && app->parent()) app->parent()->remove_child(app.get());
  app.reset();
  if (Settings::tree == &tree) Settings::tree = nullptr;
  if (view && Settings::view == &view->settings) Settings::view = nullptr;
  view.reset();
  // The pictures and models cached for the whole process belong to this
  // window's GL context: let them go while it is still current, or a later
  // window would draw its own objects under their stale names.
  Ui::clear_caches();
  art_caches() = ArtCaches{};
  Renderer::shared().release_gl();
}

bool Shell::route(Input& in) {
  bool alive = true;
  for (const InputEvent& e : in.events()) {
    using K = InputEvent::Kind;
    switch (e.kind) {
      case K::Resized:
        Settings::window_height = win.drawable_height();
        fit.size_changed.emit();
        break;
      case K::FocusLost: app->_notification(App::Notice::Paused); break;
      case K::FocusGained: app->_notification(App::Notice::Resumed); break;
      case K::Quit:
        app->_notification(App::Notice::CloseRequested);
        alive = false;
        break;
      default: break;
    }
  }
  // A press goes to the topmost layer that takes it; the transition and the
  // title card take every press while they show.
  if (auto* mv = dynamic_cast<MatchView*>(app->_screen.get()))
    if (auto* hud = dynamic_cast<Hud*>(mv->hud.get())) hud->raw_ahead();
  bool covered = false;
  for (const InputEvent& e : in.events()) {
    const bool press = e.kind == InputEvent::Kind::TouchDown ||
                       (e.kind == InputEvent::Kind::MouseDown && e.id == 1);
    if (press) {
      if (Layer2D* took = tree.press(e.pos)) covered = covered || dynamic_cast<Overlay*>(took) != nullptr;
    } else if (e.kind == InputEvent::Kind::KeyDown) {
      if (Overlay::route_key(tree, e.repeat)) covered = true;
    }
  }
  if (covered || Transition::busy) return alive;
  Node* s = app->_screen.get();
  if (auto* av = dynamic_cast<ArenaView*>(s)) {
    if (av->ahud) av->ahud->input(in);
  } else if (auto* mv = dynamic_cast<MatchView*>(s)) {
    if (auto* hud = dynamic_cast<Hud*>(mv->hud.get())) hud->input(in);
  } else if (auto* menu = dynamic_cast<Menu*>(s)) {
    if (auto* layer = dynamic_cast<MenuLayer*>(menu->_ui.get())) layer->ui.input(in);
  } else if (auto* film = dynamic_cast<Cutscene*>(s)) {
    film->input(in);
  } else if (auto* kind = dynamic_cast<KindScreen*>(s)) {
    kind->input(in);
  }
  return alive;
}

void Shell::lay_out() {
  const Vec2 content = win.content_size();
  Node* s = app ? app->_screen.get() : nullptr;
  if (auto* mv = dynamic_cast<MatchView*>(s)) {
    mv->content = content;
    if (mv->cam) mv->cam->viewport_size = {content.x, content.y};
    if (auto* hud = dynamic_cast<Hud*>(mv->hud.get())) hud->set_size(content);
  } else if (auto* menu = dynamic_cast<Menu*>(s)) {
    menu->screen = content;
    if (auto* layer = dynamic_cast<MenuLayer*>(menu->_ui.get())) layer->ui.set_size(content);
  } else if (auto* film = dynamic_cast<Cutscene*>(s)) {
    film->screen = content;
  } else if (auto* kind = dynamic_cast<KindScreen*>(s)) {
    kind->set_size(content);
  }
}

void Shell::draw() {
  const Rect vp = win.viewport();
  const int vw = std::max(1, int(vp.w)), vh = std::max(1, int(vp.h));
  auto world = std::dynamic_pointer_cast<Node3D>(app ? app->_screen : nullptr);
  if (world && view && (!world_wanted || world_wanted())) {
    if (view->width != vw || view->height != vh) view->set_size(vw, vh);
    view->world = world;
    if (auto* mv = dynamic_cast<MatchView*>(world.get())) Renderer::shared().time = mv->_clock;
    // Straight into the window's content area, under the 2D layers the
    // canvas draws at the frame's end.
    RenderOutput out;
    out.x = int(vp.x);
    out.w = vw;
    out.h = vh;
    out.y = win.drawable_height() - int(vp.y) - vh;
    view->render_into(out);
    view->world.reset();
  }
  win.bind_viewport();
  tree.draw_layers(win.canvas());
}

bool Shell::frame(Input& in) {
  if (!win.poll(in)) {
    if (app) app->_notification(App::Notice::CloseRequested);
    return false;
  }
  const bool alive = route(in);
  lay_out();
  const int64_t t0 = clock::mono_usec();
  tree.frame(std::min(dt, MiniGames::LONGEST_FRAME));
  process_ms = double(clock::mono_usec() - t0) / 1000.0;
  lay_out();
  ++frames;
  if (drawing) {
    win.begin_frame(Color::black());
    draw();
  }
  const int64_t now = clock::mono_usec();
  if (title_us < 0 && drawing && app && app->find("title_card", false)) title_us = now;
  if (lobby_us < 0 && drawing && app && dynamic_cast<Menu*>(app->_screen.get())) lobby_us = now;
  return alive;
}

double Shell::end() {
  dt = drawing ? win.end_frame() : dt;
  if (fixed_dt > 0) dt = fixed_dt;
  return dt;
}

// ---- the program ----------------------------------------------------------------------

bool has_display() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    if (const char* e = std::getenv(v); e && *e) return true;
  return false;
}

int battle_place(const MatchView& mv) {
  if (!mv.sim) return 0;
  const std::vector<int> order = mv.sim->ranking();
  for (size_t r = 0; r < order.size(); ++r)
    if (order[r] == mv.own_squad()) return int(r) + 1;
  return int(order.size());
}

std::string ProgressLine::tick(int64_t now_us, uint64_t frames, std::string_view what) {
  if (start_ < 0) {
    start_ = last_ = now_us;
    last_frames_ = frames;
    return "";
  }
  if (now_us - last_ < every_) return "";
  const double span = double(now_us - last_) / 1e6;
  const double fps = span > 0 ? double(frames - last_frames_) / span : 0.0;
  const int wall = int((now_us - start_) / 1000000);
  last_ = now_us;
  last_frames_ = frames;
  return qv::format("offscreen %d:%02d: %s; %.1f frames a second", wall / 60, wall % 60, what, fps);
}

namespace {

std::string clock_text(double seconds) {
  const int s = std::max(0, int(seconds));
  return qv::format("%d:%02d", s / 60, s % 60);
}

}  // namespace

std::string progress_what(const App& app, std::string_view mode, double mode_seconds) {
  std::string out;
  if (!mode.empty()) out = qv::format("%s %s in; ", mode, clock_text(mode_seconds));
  const Node* screen = app._screen.get();
  if (const auto* av = dynamic_cast<const ArenaView*>(screen); av && av->brawl) {
    int standing = 0, knights = 0;
    for (const auto& k : av->brawl->knights)
      if (k) {
        ++knights;
        standing += k->alive ? 1 : 0;
      }
    return out + qv::format("arena battle %s, %d of %d knights standing", clock_text(av->brawl->time), standing, knights);
  }
  if (const auto* av = dynamic_cast<const ArenaView*>(screen)) return out + "the arena, " + av->phase;
  if (const auto* mv = dynamic_cast<const MatchView*>(screen); mv && mv->sim) {
    int left = 0;
    for (const auto& sq : mv->sim->squads) left += sq && sq->alive ? 1 : 0;
    return out + qv::format("battle %s, place %d of %d, %d squads left", clock_text(mv->sim->time), battle_place(*mv),
                            int(mv->sim->squads.size()), left);
  }
  if (app._lobby()) return out + "the lobby";
  if (app._film()) return out + "the opening film";
  return out + (screen ? "a screen of its own" : "no screen yet");
}

namespace {

// The film writer takes even sizes only.
Image crop_even(const Image& img) {
  Image out;
  out.width = img.width & ~1;
  out.height = img.height & ~1;
  out.channels = img.channels;
  out.pixels.resize(size_t(out.width) * size_t(out.height) * size_t(out.channels));
  for (int y = 0; y < out.height; ++y)
    std::copy_n(img.pixels.begin() + long(y) * img.width * img.channels, size_t(out.width * out.channels),
                out.pixels.begin() + long(y) * out.width * out.channels);
  return out;
}

constexpr const char* kNoDisplay = "no display (no X11 or Wayland, no SDL_VIDEODRIVER)";

// Where nobody can see a window, SDL draws into memory; sound goes nowhere
// unless a driver is named.
void go_offscreen() {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace

void log_language() { log::line("APP", "language " + std::string(T::lang())); }

void log_ended(const Shell& shell) {
  if (const Viewport3D* v = shell.app_view())
    log::f("APP", "ended: language %s, 3d scale %.2f, msaa %d", std::string(T::lang()),
           double(v->settings.render_scale), v->settings.msaa);
}

int run_game(int argc, char** argv) {
  const int64_t t0 = clock::mono_usec();
  std::vector<std::string> typed;
  for (int i = 1; i < argc; ++i) typed.emplace_back(argv[i]);
  const cli::Checked checked = cli::check(typed);
  // Before anything is set up: the list needs no window, no folder, no fonts.
  if (checked.help) {
    std::fputs(cli::help().c_str(), stdout);
    return 0;
  }
  for (const std::string& note : checked.notes) log::line("APP", note);
  const std::vector<std::string>& args = checked.args;
  const Args given(args);
  if (given.has("user-dir")) files::set_user_dir(given.get("user-dir"));
  const std::filesystem::path exe = argc > 0 ? std::filesystem::path(argv[0]) : std::filesystem::path();
  const std::filesystem::path assets = exe.parent_path() / "assets";
  Ui::set_asset_dir(assets);
  Fonts::set_dir(assets / "fonts");

  const std::vector<std::string> demo = cli::for_demo(args);
  if (given.has("attract")) return attract_run(assets, "", demo);
  const bool display = has_display();
  if (!display && !checked.mode) return attract_run(assets, kNoDisplay, demo);

  // Offscreen the run is what it would be in a window, in a hidden one of the
  // attract run's fixed size.
  auto shell = std::make_unique<Shell>();
  WindowConfig cfg;
  cfg.auto_content = false;
  // --window=<w>x<h>: the window's size in pixels (developer runs).
  int win_w = 1280, win_h = 720;
  if (const std::string w = given.get("window"); !w.empty()) {
    int a = 0, b = 0;
    if (std::sscanf(w.c_str(), "%dx%d", &a, &b) == 2 && a >= 64 && b >= 64 && a <= 8192 && b <= 8192) {
      win_w = a;
      win_h = b;
      cfg.width = a;
      cfg.height = b;
    } else {
      log::line("APP", "--window wants <width>x<height>, not \"" + w.substr(0, 40) + "\"; 1280x720");
    }
  }
  const int frames = int(given.get_int("frames", 0));
  const dev::Mode& mode = dev::pick(args);
  // A round is promised only of a minigame there is (the mode names a wrong one).
  const bool promise = mode.flag != "--minishot" || dev::minigame_known(args);
  const std::string until = frames > 0 ? " for " + std::to_string(frames) + " frames"
                            : promise  ? " until " + std::string(mode.until)
                                       : "";
  // Only the player's taps end it: where nobody can tap, say so at once.
  const std::string hero = given.get("hero");
  // With --autoplay the player's knight is a bot that picks for itself.
  const bool arena_pick = mode.flag == "--arena" && (hero == "none" || (hero.empty() && !given.has("autoplay")));
  if (!display && frames == 0 && (mode.until.empty() || arena_pick)) {
    std::printf("%s: %s waits for the player's taps, which nobody gives offscreen; --frames=<n> plays n frames of it%s\n",
                kNoDisplay, arena_pick ? "the arena's hero pick" : std::string(mode.flag).c_str(),
                arena_pick ? ", --hero=<fighter> skips the pick" : "");
    return 1;
  }
  // The hidden window of the off-screen driver, and one line saying why.
  const auto offscreen_window = [&](const std::string& why) {
    go_offscreen();
    cfg = hidden_window(win_w, win_h);
    std::printf("%s: playing offscreen at %dx%d%s\n", why.c_str(), cfg.width, cfg.height, until.c_str());
    std::fflush(stdout);
  };
  if (!display) offscreen_window(kNoDisplay);
  if (!shell->open(cfg)) {
    const std::string why = "the window would not open (" + shell->win.error() + ")";
    if (!checked.mode) return attract_run(assets, why, demo);
    if (!display) {
      std::printf("%s\n", why.c_str());
      return 1;
    }
    // A run asked for plays offscreen rather than not at all.
    offscreen_window(why);
    shell = std::make_unique<Shell>();
    if (!shell->open(cfg)) {
      std::printf("no offscreen window either: %s\n", shell->win.error().c_str());
      return 1;
    }
  }
  const bool offscreen = cfg.hidden;
  const int64_t t_window = clock::mono_usec();
  log::line("APP", "qorvane starting; user data in " + files::user_dir().string());
  shell->start(AppSeams::live(), args);
  log_language();
  const int64_t t_started = clock::mono_usec();
  const std::string shot = given.get("shot");
  // A counted run is a picture of one moment: a loaded machine draws it later,
  // not at a later point of the game.
  if (frames > 0) shell->fixed_dt = 1.0 / 60.0;
  // A developer mode: its routine is resumed by this loop between frames.
  dev::Harness* harness = shell->app->_dev.get();
  if (harness) harness->io = dev::window_io(*shell);
  if (harness && harness->fixed_step > 0) shell->fixed_dt = harness->fixed_step;
  if (harness && harness->world_for_pictures) shell->world_wanted = [harness] { return harness->wants_world(); };
  // --movie=<file>: every drawn frame into an Ogg Theora film, a frame 1/30 s of game.
  std::unique_ptr<TheoraWriter> movie;
  if (const std::string path = given.get("movie"); !path.empty()) {
    movie = std::make_unique<TheoraWriter>();
    const Rect vp = shell->win.viewport();
    if (movie->open(path, int(vp.w) & ~1, int(vp.h) & ~1, 30)) {
      shell->fixed_dt = 1.0 / 30.0;
      shell->world_wanted = nullptr;  // a film shows every frame whole
    } else {
      std::printf("could not record %s\n", path.c_str());
      std::fflush(stdout);
      movie.reset();
    }
  }
  int code = 0;
  Input in;
  bool told = false;
  ProgressLine progress;
  // The mode's own name leads its line; the runs asked for say only their battle.
  const std::string_view mode_name = harness ? mode.name : std::string_view();
  while (true) {
    const bool alive = shell->frame(in);
    bool last = frames > 0 && int(shell->frames) >= frames;
    if (harness) harness->drawn();
    if (movie && shell->drawing) {
      Image img = shell->win.screenshot();
      if (img.width & 1 || img.height & 1) img = crop_even(img);
      movie->add(img);
    }
    // Offscreen nobody can close the window: without --frames, the run ends
    // with the battle it asked for (a developer mode ends itself).
    if (offscreen && frames == 0 && !harness) {
      if (const auto* av = dynamic_cast<const ArenaView*>(shell->app->_screen.get())) {
        if (av->brawl && av->phase == "over") {
          if (av->brawl->last_mode())
            std::printf("arena battle over: place %d\n", std::max(1, av->place));
          else
            std::printf("arena battle over: %s\n", av->brawl->winner < 0              ? "no winner"
                                                    : av->brawl->winner == av->my_team ? "won"
                                                                                       : "lost");
          std::fflush(stdout);
          last = true;
        }
      } else if (const MatchView* mv = shell->app->_battle(); mv && mv->sim && mv->sim->over) {
        std::printf("place %d of %d\n", battle_place(*mv), int(mv->sim->squads.size()));
        std::fflush(stdout);
        last = true;
      }
    }
    if (const int64_t now = clock::mono_usec(); offscreen && progress.due(now)) {
      const std::string line =
          progress.tick(now, shell->frames, progress_what(*shell->app, mode_name, harness ? harness->clock() : 0.0));
      if (!line.empty()) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
      }
    }
    if (last && !shot.empty()) {
      // Like --shotdir, a folder named in the path is made rather than refused.
      std::error_code ec;
      if (const auto dir = std::filesystem::path(shot).parent_path(); !dir.empty())
        std::filesystem::create_directories(dir, ec);
      if (shell->win.save_screenshot(shot))
        std::printf("saved %s\n", shot.c_str());
      else
        std::printf("could not save %s\n", shot.c_str());
      std::fflush(stdout);
    }
    shell->end();
    if (!told && shell->lobby_us >= 0) {
      told = true;
      // From the program's start: the first frame with the title card, the
      // first with the lobby open; then where the time went.
      log::f("APP", "cold start: title card %.3f s, lobby %.3f s (window %.3f s, start-up %.3f s, first screens %.3f s)",
             shell->title_us >= 0 ? double(shell->title_us - t0) / 1e6 : -1.0, double(shell->lobby_us - t0) / 1e6,
             double(t_window - t0) / 1e6, double(t_started - t_window) / 1e6, double(shell->lobby_us - t_started) / 1e6);
    }
    if (harness) {
      // The frame time the tree stepped by, so a mode's seconds are the game's.
      harness->frame(std::min(shell->dt, MiniGames::LONGEST_FRAME));
      if (harness->over()) {
        code = harness->exit_code();
        last = true;
      }
    }
    if (!alive || last) break;
  }
  // What the run drew with, whatever it was: the language and the quality
  // its settings gave.
  log_ended(*shell);
  const int filmed = movie ? movie->frames() : 0;
  if (movie && movie->finish()) {
    std::printf("recorded %d frames into %s\n", filmed, given.get("movie").c_str());
    std::fflush(stdout);
  }
  shell->close();
  return code;
}

}  // namespace qv
