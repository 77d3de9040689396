#pragma once
// The root in a real window: the SDL window behind the root's fit, the scene
// tree, the frame's input handed on and the frame drawn. main() runs it; the
// attract run, the bench and the render tests drive it frame by frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/input/input.hpp"
#include "platform/window/window.hpp"

namespace qv {

class SdlAppWindow : public AppWindow {
 public:
  explicit SdlAppWindow(Window& w) : win(w) {}
  int width() const override;
  int height() const override;
  Vec2 content() const override;
  bool expand() const override;
  void set_content(Vec2 size) override;
  void set_expand(bool on) override;
  Window& win;
};

// A hidden window stepped as fast as it draws, its content fixed at
// 1280×720 until the root fits it (the attract run, pictures, benchmarks).
WindowConfig hidden_window(int width = 1280, int height = 720);

class Shell {
 public:
  Shell();
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Opens the window; false (with the window's log line) when it can't.
  bool open(const WindowConfig& cfg);
  // Makes the root and lets it enter the tree: the start-up runs.
  void start(AppSeams seams, std::vector<std::string> args);
  // The screen kinds the game opens by name (the minigames, the arena);
  // the start-up registers them.
  static void register_kinds();
  void close();
  // One frame: events, the tree, the drawing (not shown yet). False once
  // the window was asked to close.
  bool frame(Input& in);
  // Shows the frame; returns the frame time that the next frame steps by.
  double end();

  Window win;
  SdlAppWindow fit{win};
  SceneTree tree;
  std::shared_ptr<App> app;
  uint64_t frames = 0;
  double dt = 1.0 / 60.0;
  // Above 0, every frame advances the game by this much whatever the wall
  // clock says, so a run of n frames shows the same moment on any machine.
  double fixed_dt = 0.0;
  // Milliseconds the last frame spent in the tree's per-frame update.
  double process_ms = 0.0;
  // mono_usec of the first frame drawn with the title card, and with the
  // lobby on screen (the iris opening on it); -1 until then.
  int64_t title_us = -1, lobby_us = -1;

  // The 3D view's settings (made with the first frame that draws a world);
  // null before it.
  RenderSettings* view_settings() { return view ? &view->settings : nullptr; }

 private:
  // false: frames step without being drawn (the attract run between pictures).
 public:
  bool drawing = true;
  // Asked each drawn frame when set: false leaves the 3D world out of that
  // frame, its 2D layers drawn as ever (a developer run between pictures).
  std::function<bool()> world_wanted;
  // The root's 3D view: what it draws with follows the quality setting.
  const Viewport3D* app_view() const { return view.get(); }

 private:
  bool route(Input& in);
  void lay_out();
  void draw();
  std::shared_ptr<Viewport3D> view;
};

// Whether a windowed video driver can be asked for: an X11 or Wayland
// display, or a driver named in SDL_VIDEODRIVER.
bool has_display();

// The unattended run: the film, a returning player's lobby, a battle that
// plays itself, its results and the lobby again, six pictures saved into a
// throwaway folder (the player's own save is never touched). `why` is the
// line's reason ("" when asked for); `args` are the user arguments it takes
// (the language, the battle's map and twist). Returns the exit code.
// The run's language once it started, and what it drew with as it ends
// (every run's last log line).
void log_language();
void log_ended(const Shell& shell);

int attract_run(const std::filesystem::path& assets, std::string_view why, const std::vector<std::string>& args = {});
// Offscreen nobody sees the run: a short line every `every_us` of wall time
// tells a slow run from a hung one.
class ProgressLine {
 public:
  static constexpr int64_t EVERY_US = 10'000'000;
  explicit ProgressLine(int64_t every_us = EVERY_US) : every_(every_us) {}
  // The line due at `now_us` with `frames` drawn so far and the run at
  // `what`; "" while none is. The first call starts the clock.
  std::string tick(int64_t now_us, uint64_t frames, std::string_view what);
  // Whether tick would give a line at `now_us` (so `what` is made only then).
  bool due(int64_t now_us) const { return start_ < 0 || now_us - last_ >= every_; }

 private:
  int64_t every_;
  int64_t start_ = -1, last_ = 0;
  uint64_t last_frames_ = 0;
};
// Where a run is, for its progress line: the battle's clock with the place
// and the squads (or knights) left, else what the screen is; a mode's own
// name and seconds come first.
std::string progress_what(const App& app, std::string_view mode, double mode_seconds);

// The place (1-based) of the squad a battle screen plays for in its ranking.
int battle_place(const MatchView& mv);
// A returning player's save (film seen, tutorial done, some battles in,
// today's login reward taken), written: the attract run and the web page's
// checks open the lobby on it.
void returning_player();

}  // namespace qv
