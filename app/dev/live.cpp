// What the developer flags touch outside the harness: the services the
// start-up switches, the advert and reminder probes, the choice of a mode's
// routine, and the window behind the harness's touches and pictures.
#include <SDL.h>

#include <memory>
#include <string_view>
#include <utility>

#include "app/app.hpp"
#include "app/dev/dev.hpp"
#include "app/app_run.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "game/backend.hpp"
#include "game/notify.hpp"
#include "game/profile.hpp"
#include "net/backend.hpp"
#include "net/online.hpp"
#include "platform/input/input.hpp"
#include "platform/net/crypto.hpp"
#include "sim/defs.hpp"
#include "ui/ads.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv::dev {

void clear_addresses() {
  Online::url.clear();
  Backend::url.clear();
  Backend::key.clear();
}

void sound_off() {
  Sfx::enabled = false;
  Sfx::music_enabled = false;
  Profile::audio_locked = true;
  Sfx::apply_settings();
}

void sample_save() {
  const Json device = App::saved_device_settings();
  Profile::reset();
  App::lay_device_settings(device);
}

void lowest_quality() {
  // No multisampling or shadows and a smaller 3D picture leave a check that
  // judges no pixels as it is, and give a software renderer's cores back to
  // the tests running beside it.
  Settings::forced["quality"] = 0;
  Settings::fit_render();
}

void picture_run(Harness& h) {
  h.fixed_step = Defs::TICK;
  h.world_for_pictures = true;
}

void ad_probe(App& app, bool daily) {
  struct Probe {
    int tries = 0;
    bool done = false;
  };
  auto probe = std::make_shared<Probe>();
  auto step = std::make_shared<std::function<void()>>();
  std::weak_ptr<int> alive = app._glue_alive;
  *step = [&app, probe, step, daily, alive] {
    if (alive.expired() || probe->done) return;
    if (Ads::ready("extra_try")) {
      probe->done = true;
      MenuUi* ui = app._lobby_ui();
      if (daily && ui) {
        std::printf("ADS test: the lobby's own button for one more try\n");
        std::fflush(stdout);
        ui->daily._daily_ad();
      } else if (!daily) {
        std::printf("ADS test: showing\n");
        std::fflush(stdout);
        Ads::show("extra_try", [](bool earned) {
          std::printf("ADS test: closed, earned=%s\n", earned ? "true" : "false");
          std::fflush(stdout);
        });
      }
      return;
    }
    if (++probe->tries >= 60) {
      probe->done = true;
      std::printf("ADS test: none came in a minute\n");
      std::fflush(stdout);
      return;
    }
    app._after(1.0, *step);
  };
  app._after(1.0, *step);
}

std::string& live_tag() {
  static std::string tag;
  return tag;
}

void live_keeps_nothing() {
  LiveBackend::store = false;
  LiveBackend::moves_path.clear();
  if (live_tag().empty()) {
    const auto bytes = net::random_bytes(3);
    std::string hex;
    const std::string raw = bytes ? *bytes : std::string(3, '\0');
    for (unsigned char ch : raw) hex += qv::format("%02x", int(ch));
    live_tag() = hex;
  }
  // Set before the backend first signs in, so no run ever signs in as the device's own account.
  LiveBackend::device_override = "d-shot-a-" + live_tag();
}

void notify_test(App& app) {
  const bool missing = !Notify::available();
  if (missing) {
    Profile::enabled = false;
    app._analytics_off();
    Profile::reset();
    Backend::url.clear();
    Backend::key.clear();
  }
  std::weak_ptr<int> alive = app._glue_alive;
  app._after(4.0, [&app, missing, alive] {
    if (alive.expired()) return;
    Notify::test();
    if (missing && app._dev) app._dev->quit(0);
  });
}

#ifdef __EMSCRIPTEN__
// The web page runs no developer modes (its own checks live in web/); the
// routines need tail calls its WebAssembly lacks.
bool start_mode(App&, Harness& h, const Mode& m) {
  h.line(std::string(m.flag) + ": developer modes run in the desktop build");
  h.quit(2);
  return false;
}
#else
bool start_mode(App& app, Harness& h, const Mode& m) {
  // Each routine by its mode's flag, so a row added to the table moves none.
  using Routine = Task (*)(App&, Harness&);
  static constexpr std::pair<std::string_view, Routine> ROUTINES[] = {
      {"--lobbyshot", run_lobbyshot},
      {"--shots", run_shots},
      {"--perf", run_perf},
      {"--uitest", run_uitest},
      {"--arenashot", run_arenashot},
      {"--sharecard", run_sharecard},
      {"--arenanet", run_arenanet},
      {"--trailnet", run_trailnet},
      {"--hudshot", run_hudshot},
      {"--introshot", run_introshot},
      {"--pickshot", run_pickshot},
      {"--showcase", run_showcase},
      {"--clip", run_clip},
      {"--uxclip", run_uxclip},
      {"--tutorialtest", run_tutorialtest},
      {"--trainingtest", run_trainingtest},
      {"--trailtest", run_trailtest},
      {"--guidedtest", run_guidedtest},
      {"--titleshot", run_titleshot},
      {"--netshot", run_netshot},
      {"--returnprobe", run_returnprobe},
      {"--netprobe", run_netprobe},
      {"--acctprobe", run_acctprobe},
      {"--liveshot", run_liveshot},
      {"--minishot", run_minishot},
      {"--cutsceneshot", run_cutsceneshot},
      {"--cutscenetest", run_cutscenetest},
      {"--cutsceneclip", run_cutsceneclip},
  };
  for (const auto& [flag, routine] : ROUTINES) {
    if (m.flag != flag) continue;
    h.run(routine(app, h));
    return true;
  }
  if (m.flag == "--cutscene") {
    // The film now, even for a player who has seen it; the tutorial follows
    // and the game goes on as usual, without a harness.
    app._dev.reset();
    app._force_tutorial = true;
    app._show_cutscene(false);
    return true;
  }
  // The modes the start-up runs itself (the shortcuts into a battle and the
  // normal start) have no routine.
  h.line(std::string(m.flag) + ": no routine for this mode");
  h.quit(2);
  return false;
}
#endif

// ---- the window behind the harness ----------------------------------------------------

Io window_io(Shell& shell) {
  Io io;
  Window* win = &shell.win;
  io.to_window = [win](Vec2 p) {
    const Rect vp = win->viewport();
    const Vec2 c = win->content_size();
    return Vec2{vp.x + p.x * vp.w / std::max(c.x, 1.0f), vp.y + p.y * vp.h / std::max(c.y, 1.0f)};
  };
  io.push = [win](const InputEvent& e) {
    SDL_Event ev{};
    using K = InputEvent::Kind;
    const float dw = float(std::max(1, win->drawable_width())), dh = float(std::max(1, win->drawable_height()));
    switch (e.kind) {
      case K::TouchDown:
      case K::TouchUp:
      case K::TouchMove:
        // Fractions of the window, as a device's touch screen reports them.
        ev.type = e.kind == K::TouchDown ? SDL_FINGERDOWN : e.kind == K::TouchUp ? SDL_FINGERUP : SDL_FINGERMOTION;
        ev.tfinger.touchId = 1;
        ev.tfinger.fingerId = e.id;
        ev.tfinger.x = e.pos.x / dw;
        ev.tfinger.y = e.pos.y / dh;
        ev.tfinger.dx = e.delta.x / dw;
        ev.tfinger.dy = e.delta.y / dh;
        ev.tfinger.pressure = e.kind == K::TouchUp ? 0.0f : 1.0f;
        break;
      case K::KeyDown:
      case K::KeyUp:
        ev.type = e.kind == K::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.state = e.kind == K::KeyDown ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.scancode = SDL_Scancode(e.scan);
        ev.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(e.scan));
        break;
      case K::Text:
        // Typed text as the keyboard sends it (a character an event fits).
        if (e.text.empty() || e.text.size() >= sizeof ev.text.text) return;
        ev.type = SDL_TEXTINPUT;
        std::copy(e.text.begin(), e.text.end(), ev.text.text);
        break;
      default: return;
    }
    SDL_PushEvent(&ev);
  };
  io.grab = [win](const std::filesystem::path& path) { return win->save_screenshot(path); };
  io.render = [&shell] { return shell.view_settings(); };
  io.process_ms = [&shell] { return shell.process_ms; };
  io.size = [win] { return Vec2{float(win->drawable_width()), float(win->drawable_height())}; };
  return io;
}

}  // namespace qv::dev
