#pragma once
// Developer modes of the root: the table of modes in the order the start-up
// tests their flags, the start-up switches the developer flags make, and the
// harness that runs one mode as a routine suspended at every wait and
// resumed by the frame loop (no thread, no nested loop).
//
// They live in app/dev/, apart from the game's root in app/, which reaches
// them through this header only:
//   dev.cpp     the table, the switches, the harness routines
//   live.cpp    the window behind the harness (events, pictures, film)
//   modes.cpp   the modes built so far
//   lobby.cpp   the lobby shots and their sample states
//   shots.cpp   the share card and heads-up layer shots
//   games.cpp   the minigame shots
// The web toolchain's library (Debian's emscripten) has coroutines only as
// <experimental/coroutine>: one name for either.
#if __has_include(<coroutine>)
#include <coroutine>
namespace qv::dev::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace qv::dev::co
#else
#include <experimental/coroutine>
namespace qv::dev::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace qv::dev::co
#endif
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/vec2.hpp"

namespace qv {

class App;
class Shell;
class MenuUi;
struct RenderSettings;
struct InputEvent;

namespace dev {

// ---- the table of modes ------------------------------------------------------------

struct Mode {
  int row = 0;                 // 1-based place in the table
  std::string_view flag;       // "--shots", or "--arenashot" for a value flag
  std::string_view also;       // a second flag of the same row ("--autoplay", "--miniclip")
  bool value = false;          // matches only with a non-empty value after "="
  std::string_view name;       // what it is, for lines
  // What ends it, for the line of a run nobody watches ("until <until>");
  // "" when only the player's taps can (it needs --frames= there).
  std::string_view until;
  // Pictures, films and self-checks: the run stays off any configured server.
  bool offline = false;
};

std::span<const Mode> modes();
// Whether one flag of `m` is among the words (value flags only with a value).
bool given(const Mode& m, const std::vector<std::string>& args);
// The first row whose flag is given, table order not argument order; the
// normal start (the last row) when none is.
const Mode& pick(const std::vector<std::string>& args);
constexpr int NORMAL_ROW = 33;
// Whether `m` is the normal start (the row without a flag).
bool normal(const Mode& m);
// The minigame shots' game: whether the minigame --miniclip= or --minishot= names exists.
bool minigame_known(const std::vector<std::string>& args);

// ---- start-up switches ---------------------------------------------------------------

// What the developer flags switch at start-up, in the order the start-up
// applies them; a pure reading of the words.
struct Startup {
  bool phone_web = false;         // step 1: and "run_flags.txt" goes
  bool chant_log = false;         // step 3
  bool transitions_off = false;   // steps 6, 9, 10
  bool analytics_off = false;     // steps 7, 10
  bool ads_forced = false;        // step 8
  bool ads_privacy = false;
  bool ad_probe = false;
  bool ad_daily = false;
  bool self_check_quiet = false;  // step 9: sound off whatever --sound says
  bool notify_test = false;       // step 11
  bool mute = false;              // step 12 (not with --sound)
  bool saving_off = false;        // steps 9, 10, 13
  // The live shots: the backend keeps no device id, code or queue on the
  // device and signs in as a throw-away device, set before it first starts.
  bool keep_nothing = false;
  // The shot, film and self-check rows: addresses found in step 4 are
  // cleared, so a tour never posts to a configured server.
  bool offline = false;
  std::string netlag;             // step 5: the value of --netlag= ("" none)
};
Startup startup(const std::vector<std::string>& args);

// A mode's sample player in a fresh record, on this device's settings: the
// save's language and quality (a flag's language first).
void sample_save();

// ---- lobby shots' words ----------------------------------------------------------------

// A moment of a picture series named in tenths of a second, rounded half up
// from its hundredths (1.15 s gives 12).
int tenths(double seconds);
// A value's parts between colons: "a::b" gives {"a", "", "b"}, "" gives {""}.
std::vector<std::string> colon_parts(std::string_view v);
// The reward shows the lobby shots save as a series: the flag, the pictures'
// prefix and the moments, in seconds into the show.
struct Series {
  std::string_view flag, prefix;
  std::span<const double> at;
};
std::span<const Series> series();

// ---- the routine ---------------------------------------------------------------------

// A mode or a routine of one: starts suspended, runs when resumed, hands
// control back to whoever awaits it when it ends.
class Task {
 public:
  // Control passes back by plain resumes, not by handing a handle over (the
  // web build's WebAssembly has no tail calls, which that would need).
  struct promise_type {
    co::coroutine_handle<> next;
    bool inline_ = false;  // still inside the awaiting caller's await_suspend
    Task get_return_object() { return Task(co::coroutine_handle<promise_type>::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    struct Last {
      bool await_ready() noexcept { return false; }
      void await_suspend(co::coroutine_handle<promise_type> h) noexcept {
        promise_type& p = h.promise();
        // Ended later, on a resume of its own: the caller waits to go on.
        if (!p.inline_ && p.next) p.next.resume();
      }
      void await_resume() noexcept {}
    };
    Last final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  Task() = default;
  explicit Task(co::coroutine_handle<promise_type> h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Task() {
    if (h_) h_.destroy();
  }
  bool done() const { return !h_ || h_.done(); }
  void start() {
    if (h_ && !h_.done()) h_.resume();
  }
  // co_await a routine: it runs at once and resumes the caller when it ends
  // (at once, without suspending it, when it ends before its first wait).
  bool await_ready() const noexcept { return done(); }
  bool await_suspend(co::coroutine_handle<> caller) noexcept {
    promise_type& p = h_.promise();
    p.next = caller;
    p.inline_ = true;
    h_.resume();
    if (h_.done()) return false;
    p.inline_ = false;
    return true;
  }
  void await_resume() noexcept {}

 private:
  co::coroutine_handle<promise_type> h_;
};

// What the harness reaches outside itself: the window and the output.
struct Io {
  // Queues a platform event built from this one (positions in window pixels).
  std::function<void(const InputEvent& e)> push;
  // Layout point to window pixels by the viewport's final transform.
  std::function<Vec2(Vec2 layout)> to_window;
  // Writes the frame just drawn as a PNG; false when it could not.
  std::function<bool(const std::filesystem::path& path)> grab;
  // The window's 3D settings (scale, MSAA); null when there are none yet.
  std::function<RenderSettings*()> render;
  // Milliseconds the last frame spent in the per-frame update.
  std::function<double()> process_ms;
  // The window's size in pixels.
  std::function<Vec2()> size;
  // One line of output; stdout, flushed, when empty.
  std::function<void(const std::string& line)> out;
};

class Harness {
 public:
  static constexpr double BOUND_S = 30.0;  // a wait on a condition its mode leaves unbounded

  Harness() = default;
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;
  ~Harness();

  Io io;
  std::filesystem::path shot_dir;  // where _save writes
  // Above 0: every frame steps the game by this much, whatever the wall
  // clock says (a self-check that must come out the same on any machine).
  double fixed_step = 0;
  // Only the frames that lead to a saved picture draw the 3D world; the
  // others still step the game and draw the 2D layers, whose hit areas the
  // taps use. For runs that judge pictures alone (see picture_run).
  bool world_for_pictures = false;
  // Whether the frame now being drawn shows the 3D world.
  bool wants_world() const;
  // Run when the harness goes, whether or not its mode ended (a throwaway
  // user folder is removed so).
  std::vector<std::function<void()>> at_end;
  int _ui_fail = 0;

  // Starts a mode: it runs up to its first wait at once.
  void run(Task mode);
  // One frame of the loop: counts frames and frame time, resumes the mode
  // when its wait is over. Allocates nothing while it waits.
  void frame(double dt);
  // After a frame was drawn and before it is shown: a save due takes it.
  void drawn();
  bool running() const { return !mode_.done() && !quit_; }
  bool over() const { return quit_ || (started_ && mode_.done()); }
  int exit_code() const { return exit_; }
  void quit(int code);

  // ---- routines
  void line(const std::string& s) const;
  // "  ok    <what>" or "  FAIL  <what>"; a failed one counts into _ui_fail.
  void _check(bool ok, std::string_view what);
  void _touch(int index, Vec2 layout, bool pressed);
  void _drag(int index, Vec2 layout);
  void _tap(Vec2 layout);
  void _key(int scancode, bool down = true);
  // Centre of the last hit whose width and height both differ from `wanted`
  // by less than 3; (-1, -1) when none does.
  static Vec2 _find_hit(const MenuUi& ui, Vec2 wanted);
  struct Rect4 {
    float x, y, w, h;
  };
  static Vec2 _find_hit(std::span<const Rect4> hits, Vec2 wanted);

  // A self-check's closing line, "<NAME> TEST PASSED" or "<NAME> TEST
  // FAILED: <n>", and its exit code: 1 when a check failed, else 0.
  int verdict(std::string_view name);

  // ---- waits (co_await them)
  struct Wait {
    Harness& h;
    bool await_ready() const noexcept { return false; }
    void await_suspend(co::coroutine_handle<> c) noexcept { h.waiting_ = c; }
    void await_resume() const noexcept {}
  };
  Wait _frames(int n);
  Wait _wait(double seconds);
  // Waits until `done()` holds, checked once a frame, or `bound` seconds.
  Wait _until(std::function<bool()> done, double bound = BOUND_S);
  // Three frames, then the end of the next drawn one; writes shot_dir/name.
  Wait _save(std::string name);
  // The end of the next drawn frame: a picture of a phase that another
  // clock ends (a server's), taken as soon as the phase is seen, so that no
  // picture depends on how many frames a machine draws in it.
  Wait _save_next(std::string name);

  // Seconds of frame time since the mode started.
  double clock() const { return clock_; }
  // Frames since the mode started.
  int64_t frames() const { return frames_; }

 private:
  enum class Kind { None, Frames, Seconds, Until, SaveFrames, SaveDraw };
  Kind kind_ = Kind::None;
  int frames_left_ = 0;
  double seconds_left_ = 0;
  std::function<bool()> until_;
  std::string save_name_;
  co::coroutine_handle<> waiting_;
  Task mode_;
  bool started_ = false, quit_ = false;
  int exit_ = 0;
  double clock_ = 0;
  int64_t frames_ = 0;
  bool resume_now_ = false;
  void resume();
};

// A cut link's delay before its next attempt, set by the online probes that
// picture it rejoining: the attempt counts down on the wall clock, which a
// loaded machine's frames lag, so the link stays cut until the picture is
// taken (then the probe sets the delay to 0). Below the client's own limit
// on rejoining, so a link left so still comes back.
inline constexpr double HOLD_BACK_S = 60.0;

// ---- the root's side -------------------------------------------------------------------

// Applies the start-up switches of the words to the services (the steps the
// root's start-up makes before the table is read). `clear_addresses` is the
// discovery's undo for the offline rows.
void apply_startup(App& app, const Startup& s);
// Step 4's undo for the quiet rows: no match server, no backend.
void clear_addresses();
// Sounds and music off and locked, the sound settings applied.
void sound_off();
// The lowest graphics quality for a self-check that judges no pixels.
void lowest_quality();
// A run for its pictures: every frame steps one battle step (Defs::TICK) of
// game, and the 3D world is drawn only in the frames before each picture.
// With the step fixed, a loaded machine shows the moments a fast one does,
// and a frame without the world is cheap without bringing more frames.
void picture_run(Harness& h);
// --adtest's probe: once a second for 60 s, the "extra_try" advert.
void ad_probe(App& app, bool daily);
// --notifytest: without a service saving, analytics and the backend go; the
// reminder test 4 s in, then the run ends when there is no service.
void notify_test(App& app);
// Starts the mode of the row (not the normal start).
bool start_mode(App& app, Harness& h, const Mode& m);
// Where shots go: --shotdir= when given, else "shots" beside "assets".
std::filesystem::path shot_dir(const std::vector<std::string>& args, const std::filesystem::path& assets);

// The harness's window: events into SDL's queue, pictures of the frame drawn.
Io window_io(Shell& shell);

// ---- the live backend shots (app/dev/liveshot.cpp) -----------------------------------------
// The secrets file's entries: "key=value" lines (a key of one character at
// least), both trimmed; other lines are passed over.
std::map<std::string, std::string> read_env_text(std::string_view text);
// HOME's ".config/talvek/nakama.env"; nothing when it is missing.
std::map<std::string, std::string> read_live_env();
// The run's tag: six hex digits of secure random bytes, made once.
std::string& live_tag();
// The backend stores nothing on the device and signs in as "d-shot-a-" + tag.
void live_keeps_nothing();
Task run_liveshot(App& app, Harness& h);

// The routines of the modes built here (app/dev/modes.cpp).
Task run_titleshot(App& app, Harness& h);
Task run_cutsceneshot(App& app, Harness& h);
Task run_cutscenetest(App& app, Harness& h);
Task run_cutsceneclip(App& app, Harness& h);
Task run_lobbyshot(App& app, Harness& h);
Task run_guidedtest(App& app, Harness& h);
Task run_shots(App& app, Harness& h);
Task run_perf(App& app, Harness& h);
Task run_pickshot(App& app, Harness& h);
Task run_introshot(App& app, Harness& h);
Task run_clip(App& app, Harness& h);
Task run_showcase(App& app, Harness& h);
Task run_uxclip(App& app, Harness& h);
// The minigame modes (app/dev/games.cpp).
Task run_minishot(App& app, Harness& h);
// The share card and heads-up layer shots (app/dev/shots.cpp).
Task run_sharecard(App& app, Harness& h);
Task run_hudshot(App& app, Harness& h);
// The online squad battle's probes and shots (app/dev/net.cpp).
Task run_returnprobe(App& app, Harness& h);
Task run_netprobe(App& app, Harness& h);
Task run_netshot(App& app, Harness& h);
Task run_acctprobe(App& app, Harness& h);
// The online arena and trail probes (app/dev/netprobes.cpp).
Task run_arenanet(App& app, Harness& h);
Task run_trailnet(App& app, Harness& h);
// ---- the guided-mode self-checks (app/dev/guided.cpp) ----
Task run_trailtest(App& app, Harness& h);
Task run_trainingtest(App& app, Harness& h);
Task run_tutorialtest(App& app, Harness& h);
// The coins a finished local run of chapter 1 gives: its payout, held to the
// cap of the stages it cleared, never below 0.
int64_t trail_given(int64_t payout, int cleared);
// One frame of a trail run as the moment shots read it.
struct TrailMoment {
  std::string state;
  int stage = 0;
  double t = 0;        // seconds in the state
  bool raider = false; // a live raider squad
  std::string mode;    // the stage's mode word ("dark", "survive", ...), "" none
  bool fury = false;
};
// The first moment key that holds and is not in `seen`; "" when none.
std::string trail_moment(const TrailMoment& m, const std::set<std::string, std::less<>>& seen);
// The self-check a verdict line names for these words ("TRAIL FLOW",
// "TUTORIAL IDLE", ...); "" for none.
std::string_view guided_name(const std::vector<std::string>& args);
// The UI self-check (app/dev/uitest.cpp).
Task run_uitest(App& app, Harness& h);
// ---- the arena shot mode (app/dev/arenashot.cpp)
Task run_arenashot(App& app, Harness& h);
// Waits 1 s, then taps the chest open while the lobby shows one.
Task _open_chest_in_clip(App& app, Harness& h);

// ---- the arena touch check (app/dev/touch.cpp) ----------------------------------------
}  // namespace dev
class ArenaView;
class Layer2D;
namespace dev {
// The check on an arena screen that opened on its pick screen: touches at the
// heads-up layer's own rectangles, mapped to the window like the harness's
// taps, a verdict line after each action and "ARENA TOUCH TEST DONE"; then
// quits, 1 when a check failed. `asked` is --mode='s value ("" when absent).
// "arena_oath" is back as it was however the check ends.
Task arena_touch_check(Harness& h, std::shared_ptr<ArenaView> v, std::string asked);
// --arenashot=<file> --touchtest: the screen made from the set-up flags the
// check reads (--pick, --hero, --mode; no bot plays the shown hero), added at once, then the check.
Task run_touchtest(App& app, Harness& h);
// --sharetoast's layer over the screen `v` (which owns it once added): the
// share toast wherever the screen draws none itself, that is while no result
// is up; in play under the top plate, before play low between the corner
// buttons (app/dev/arenashot.cpp).
std::shared_ptr<Layer2D> arena_toast_layer(ArenaView& v);

}  // namespace dev
}  // namespace qv
