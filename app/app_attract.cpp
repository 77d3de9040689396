// The attract run: what `qorvane` does where there is no display and no run
// is asked for (or with --attract). Unattended, on the offscreen driver and
// in a throwaway user folder: the 3D film, a returning player's lobby, PLAY
// into a local battle that plays itself at speed 8, its results, then the
// lobby again with the homecoming flight; a picture of each step.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/app_run.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "sim/sim.hpp"
#include "ui/transition.hpp"
#include "view/battle/match_view.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/menu/menu_yard_api.hpp"

namespace qv {

namespace {

constexpr double DT = 1.0 / 30.0;

struct Attract {
  Attract(Shell& s, std::filesystem::path f) : shell(s), folder(std::move(f)) {}
  Shell& shell;
  std::filesystem::path folder;
  Input in;
  int saved = 0;

  App& app() { return *shell.app; }
  // Steps `n` frames without drawing them.
  void run(int n) {
    shell.drawing = false;
    for (int i = 0; i < n; ++i) step();
  }
  void step() {
    shell.frame(in);
    shell.end();
    shell.dt = DT;
  }
  template <class Done>
  bool run_until(Done done, int limit) {
    shell.drawing = false;
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      step();
    }
    return done();
  }
  bool picture(const char* name) {
    shell.drawing = true;
    step();  // the view's first draw after undrawn frames warms it up
    shell.frame(in);
    const std::filesystem::path p = folder / name;
    const bool ok = shell.win.save_screenshot(p);
    shell.end();
    shell.dt = DT;
    if (!ok) {
      std::printf("could not save %s\n", p.c_str());
      return false;
    }
    std::printf("saved %s\n", p.c_str());
    std::fflush(stdout);
    ++saved;
    return true;
  }
};


}  // namespace

// A player some battles in: the film seen, the tutorial done, trophies and coins.
void returning_player() {
  Json& d = Profile::data;
  d["tutorial_done"] = true;
  d["intro_seen"] = true;
  d["trophies"] = 164;
  d["peak"] = 164;
  d["coins"] = 1240;
  d["matches"] = 23;
  d["wins"] = 6;
  d["name"] = "ليلى";
  Profile::mark_tip("guided_match");
  // The league those trophies reach was shown when it was reached: the lobby
  // opens on itself, not on the "New league!" sheet.
  d["league_seen"] = Profile::league_reached();
  // Today's login reward already taken: its panel would cover both lobbies
  // and hold back the homecoming, which waits for no panel open.
  Profile::ensure_daily();
  d["login"]["claimed"] = true;
  Profile::save();
}

int attract_run(const std::filesystem::path& assets, std::string_view why, const std::vector<std::string>& args) {
  (void)assets;
  std::error_code ec;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qorvane-attract-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "user", ec);
  if (!why.empty())
    std::printf("%.*s: the attract run plays on the offscreen driver; pictures go to %s\n", int(why.size()), why.data(),
                folder.c_str());
  else
    std::printf("attract run; pictures go to %s\n", folder.c_str());
  std::fflush(stdout);
  // The player's own language and quality, read from their save before the
  // throwaway folder takes its place; their save is never written.
  const Json device = App::saved_device_settings();
  if (!has_display() || !why.empty()) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  files::set_user_dir(folder / "user");
  Profile::enabled = true;
  Profile::data = Json();

  Shell shell;
  if (!shell.open(hidden_window())) {
    std::printf("no offscreen window either: %s\n", shell.win.error().c_str());
    return 1;
  }
  // An offline demo: no addresses looked up, no backend, nothing reported.
  AppSeams seams = AppSeams::offline();
  seams.video_available = [] { return false; };
  std::vector<std::string> start = {"--notitle"};
  start.insert(start.end(), args.begin(), args.end());
  shell.start(std::move(seams), std::move(start));
  App::lay_device_settings(device);
  log_language();
  // However the run ends, its last log line says what it drew with.
  struct Ended {
    const Shell& shell;
    bool done = false;
    ~Ended() {
      if (!done) log_ended(shell);
    }
  } ended{shell};
  Attract a{shell, folder};
  a.shell.dt = DT;

  // 1. The film, three seconds in.
  a.run(89);
  if (!a.picture("1_film.png")) return 1;

  // 2. A returning player's lobby.
  returning_player();
  App::lay_device_settings(device);
  a.app()._show_menu();
  if (!a.run_until([&] { return !Transition::busy && a.app()._lobby(); }, 120)) {
    std::printf("attract: the lobby did not come up\n");
    return 1;
  }
  a.run(45);
  // Anything else that opens over a lobby by itself is tapped shut, as a
  // player would, before the lobby's picture.
  if (MenuUi* ui = a.app()._lobby_ui(); ui && !ui->_panel.empty()) {
    std::printf("attract: the %s panel opened over the lobby; closed\n", ui->_panel.c_str());
    ui->_close();
    a.run(30);
  }
  if (!a.picture("2_lobby.png")) return 1;

  // 3. PLAY: a local battle whose squad plays itself at speed 8.
  a.app()._args.push_back("--autoplay");
  a.app()._args.push_back("--speed=8");
  a.app()._lobby()->start.emit();
  auto battle = [&]() -> MatchView* {
    MatchView* mv = a.app()._battle();
    return mv && mv->sim && !Transition::busy ? mv : nullptr;
  };
  if (!a.run_until([&] { return battle() != nullptr; }, 240)) {
    std::printf("attract: PLAY brought up no battle\n");
    return 1;
  }
  a.run_until([&] { return battle()->sim->time >= 45.0; }, 600);
  if (!a.picture("3_battle.png")) return 1;

  // 4. Its results.
  if (!a.run_until([&] { return battle() && battle()->sim->over; }, 3000)) {
    std::printf("attract: the battle did not end\n");
    return 1;
  }
  MatchView& mv = *battle();
  const int64_t trophies_before = json_int(Profile::data, "trophies");
  const int place = battle_place(mv);
  // The demo's own save records it, so the lobby flies the trophies home.
  if (const Sim::Squad* mine = mv.sim->squad(mv.own_squad()))
    Profile::record_match(place, mine->gems, Profile::match_stats(*mine, mv.sim->time, mine->alive));
  std::printf("place %d: trophies %lld -> %lld\n", place, static_cast<long long>(trophies_before),
              static_cast<long long>(json_int(Profile::data, "trophies")));
  a.run(75);
  if (!a.picture("4_results.png")) return 1;

  // 5. The lobby again, with the homecoming flight.
  mv.back_to_menu.emit();
  if (!a.run_until([&] { return !Transition::busy && a.app()._lobby(); }, 120)) {
    std::printf("attract: the lobby did not come back\n");
    return 1;
  }
  // The battle's chest opens as the lobby comes up; the flight home waits for
  // it to close, so the demo taps it shut as a player would.
  if (MenuUi* ui = a.app()._lobby_ui(); ui && ui->_panel == "chest") ui->_close();
  a.run(19);  // the trophies and coins in flight (they leave at 0.9 s of lobby)
  if (!a.picture("5_homecoming.png")) return 1;
  a.run(75);
  if (!a.picture("6_lobby.png")) return 1;

  log_ended(shell);
  ended.done = true;
  shell.close();
  std::printf("attract run done: %d pictures in %s\n", a.saved, folder.c_str());
  return 0;
}

}  // namespace qv
