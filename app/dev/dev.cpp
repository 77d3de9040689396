// The table of developer modes, the start-up switches and the harness's
// routines and waits.
#include "app/dev/dev.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/log.hpp"
#include "game/mini_games.hpp"
#include "platform/input/input.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv::dev {

namespace {

// Turns the program's words into one mode and a set of switches, then drives that mode as a
// coroutine from the frame loop. pick() walks MODES from the top, so a row's place is its
// precedence; startup() reads the same words on its own and fills a plain struct. A Harness holds
// the mode's Task and a single pending wait: a wait method records what to wait for, co_await
// stores the routine's handle, and frame() resumes it once the wait is over. A picture needs both
// halves of a frame: frame() counts down to it, drawn() takes it, and the next frame() lets the
// routine go on.
constexpr Mode MODES[] = {
    {1, "--lobbyshot", "", false, "lobby shots", "its pictures are saved", true},
    {2, "--shots", "", false, "screenshot tour", "its 35 pictures are saved", true},
    {3, "--perf", "", false, "performance run", "its three measurements are printed", true},
    {4, "--uitest", "", false, "UI self-check", "its verdict", true},
    {5, "--arenashot", "", true, "arena shot mode", "its picture is saved", true},
    {6, "--sharecard", "", true, "share card shots", "its card is saved", true},
    {7, "--arenanet", "", false, "online arena probe", "its ARENANET lines", false},
    {8, "--trailnet", "", false, "online trail probe", "its TRAILNET lines", false},
    {9, "--arena", "", false, "arena shortcut", "its battle ends", false},
    {10, "--hudshot", "", false, "HUD shots", "its pictures are saved", true},
    {11, "--introshot", "", false, "intro and results shots", "its pictures are saved", true},
    {12, "--pickshot", "", false, "pick shots", "its three pictures are saved", true},
    {13, "--showcase", "", false, "fighter showcase", "every fighter has used its power", true},
    {14, "--clip", "", false, "battle clip", "its four stretches have played", true},
    {15, "--uxclip", "", false, "lobby walkthrough", "its walk is done", true},
    {16, "--tutorialtest", "", false, "tutorial self-check", "its verdict", true},
    {17, "--trainingtest", "", false, "training self-check", "its verdict", true},
    {18, "--trailtest", "", false, "trail self-check", "its verdict", true},
    {19, "--guidedtest", "", false, "guided match self-check", "its verdict", true},
    {20, "--tutorial", "", false, "tutorial now", "", false},
    {21, "--match", "--autoplay", false, "match now", "its battle ends", false},
    {22, "--titleshot", "", false, "title shots", "its two pictures are saved", true},
    {23, "--netshot", "", false, "online match shots", "its pictures and its NET line", false},
    {24, "--returnprobe", "", true, "return probe", "its RETURN lines", false},
    {25, "--netprobe", "", false, "network probe", "it is stopped (it never ends by itself)", false},
    {26, "--acctprobe", "", false, "account probe", "it is stopped (it never ends by itself)", false},
    {27, "--liveshot", "", false, "live backend shots", "its pictures are saved", false},
    {28, "--minishot", "--miniclip", true, "minigame shots or clip", "the minigame's round is over", true},
    {29, "--cutsceneshot", "", false, "film stills", "its six stills are saved", true},
    {30, "--cutscenetest", "", false, "film self-check", "its verdict", true},
    {31, "--cutsceneclip", "", false, "film clip", "the film ends", true},
    {32, "--cutscene", "", false, "film now", "", false},
    {33, "", "", false, "normal start", "it is stopped", false},
};
// The normal start closes the table; the rest is picked by its flag.
static_assert(std::size(MODES) == NORMAL_ROW && MODES[NORMAL_ROW - 1].flag.empty());

// Whole words only: "--shots=1" is not "--shots".
bool word(const std::vector<std::string>& args, std::string_view w) {
  return std::find(args.begin(), args.end(), w) != args.end();
}

// A value flag counts with something after its "=".
bool valued(const std::vector<std::string>& args, std::string_view flag) {
  // The length test asks for one character past the "=", so "--arenashot=" is passed over and
  // "--arenashot=a" counts. The test for "=" right after the flag keeps out longer words with the
  // same beginning.
  for (const std::string& a : args)
    if (a.size() > flag.size() + 1 && a.compare(0, flag.size(), flag) == 0 && a[flag.size()] == '=') return true;
  return false;
}

bool any(const std::vector<std::string>& args, std::initializer_list<std::string_view> ws) {
  return std::any_of(ws.begin(), ws.end(), [&](std::string_view w) { return word(args, w); });
}

// The first word of the form flag= decides, even with nothing after the "=". A caller cannot tell
// an absent flag from an empty value, as both give "".
std::string value_of(const std::vector<std::string>& args, std::string_view flag) {
  for (const std::string& a : args)
    if (a.size() > flag.size() && a.compare(0, flag.size(), flag) == 0 && a[flag.size()] == '=')
      return a.substr(flag.size() + 1);
  return "";
}

}  // namespace

int tenths(double seconds) {
  // Rounds to whole hundredths first, because 1.15 * 100 falls just below 115 in binary. llround
  // brings it back to 115, and (115 + 5) / 10 gives 12.
  const long long hundredths = std::llround(seconds * 100.0);
  return int((hundredths + 5) / 10);
}

std::vector<std::string> colon_parts(std::string_view v) {
  std::vector<std::string> out;
  for (size_t at = 0;;) {
    const size_t colon = v.find(':', at);
    // There is one more part than there are colons, so a trailing colon gives a last empty part:
    // "a:" gives {"a", ""}. Starting at the very end of the text is valid for find and substr.
    out.emplace_back(v.substr(at, colon == std::string_view::npos ? std::string_view::npos : colon - at));
    if (colon == std::string_view::npos) return out;
    at = colon + 1;
  }
}

namespace {
// Rounded by tenths() the moments of a list must stay distinct to be told apart; these give 7, 12,
// 15, 18 and 32.
constexpr double PERK_AT[] = {0.7, 1.15, 1.45, 1.8, 3.2};
constexpr double LEVELUP_AT[] = {0.3, 0.5, 0.9, 1.8};
constexpr double UNLOCK_AT[] = {0.6, 1.1, 1.3, 1.7, 2.6, 3.6};
// The spans point into the arrays above, which live as long as the program, so what series()
// returns stays valid.
constexpr Series SERIES[] = {{"--perk", "perk", PERK_AT}, {"--levelup", "levelup", LEVELUP_AT},
                             {"--unlock", "unlock", UNLOCK_AT}};
}  // namespace

std::span<const Series> series() { return SERIES; }

std::span<const Mode> modes() { return MODES; }

bool given(const Mode& m, const std::vector<std::string>& args) {
  for (std::string_view f : {m.flag, m.also}) {
    // An empty flag means the row has none. Without this skip an empty argument would match it.
    if (f.empty()) continue;
    if (m.value ? valued(args, f) : word(args, f)) return true;
  }
  return false;
}

const Mode& pick(const std::vector<std::string>& args) {
  for (const Mode& m : MODES)
    if (!normal(m) && given(m, args)) return m;
  return MODES[NORMAL_ROW - 1];
}

bool normal(const Mode& m) { return m.flag.empty(); }

bool minigame_known(const std::vector<std::string>& args) {
  // --miniclip= wins when both are given; an empty one falls back to --minishot=.
  const std::string clip = value_of(args, "--miniclip");
  return MiniGames::has_script(clip.empty() ? value_of(args, "--minishot") : clip);
}

Startup startup(const std::vector<std::string>& a) {
  Startup s;
  s.phone_web = word(a, "--phoneweb");
  s.chant_log = word(a, "--chantlog");
  s.netlag = value_of(a, "--netlag");
  const bool self_check = any(a, {"--tutorialtest", "--trainingtest", "--trailtest"});
  // The two value flags count only with a value, as in the table, so a bare "--arenashot" switches
  // nothing here.
  const bool staged = any(a, {"--hudshot", "--clip", "--introshot", "--pickshot"}) || valued(a, "--arenashot") ||
                      valued(a, "--sharecard");
  const bool live_shots = word(a, "--liveshot");
  s.transitions_off =
      any(a, {"--shots", "--uitest", "--perf", "--lobbyshot", "--match", "--autoplay"}) || self_check || staged ||
      live_shots;
  s.analytics_off = any(a, {"--shots", "--uitest", "--perf", "--clip", "--autoplay", "--uxclip", "--lobbyshot",
                            "--tutorialtest", "--trainingtest", "--trailtest"}) ||
                    staged || live_shots;
  s.ads_forced = word(a, "--adtest");
  s.ad_probe = s.ads_forced;
  s.ad_daily = word(a, "--adtest-daily");
  s.ads_privacy = word(a, "--adprivacy");
  s.self_check_quiet = self_check;
  s.notify_test = word(a, "--notifytest");
  s.mute = any(a, {"--mute", "--hudshot", "--shots", "--uitest", "--perf", "--clip", "--lobbyshot"}) &&
           !word(a, "--sound");
  s.saving_off =
      any(a, {"--shots", "--uitest", "--perf", "--clip", "--autoplay", "--uxclip"}) || self_check || staged || live_shots;
  s.keep_nothing = live_shots;
  // Looks at every row given, not just the one pick() returns: "--arena --trailtest" runs the
  // arena row, yet the trail row still makes the run offline.
  for (const Mode& m : MODES)
    if (m.offline && given(m, a)) s.offline = true;
  return s;
}

std::filesystem::path shot_dir(const std::vector<std::string>& args, const std::filesystem::path& assets) {
  const std::string given_dir = value_of(args, "--shotdir");
  // Expects assets without a trailing slash: "x/assets" gives "x/shots", while "x/assets/" would
  // give "x/assets/shots".
  std::filesystem::path p = given_dir.empty() ? assets.parent_path() / "shots" : std::filesystem::path(given_dir);
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(p, ec);
  return ec ? p : abs.lexically_normal();
}

// ---- the harness ----------------------------------------------------------------------

Harness::~Harness() {
  // Destroys the routine's frame first, so its locals go while the harness's members still exist
  // and before the at_end functions clean up after them.
  mode_ = Task();
  for (auto& fn : at_end)
    if (fn) fn();
}

void Harness::line(const std::string& s) const {
  if (io.out) {
    io.out(s);
    return;
  }
  std::fputs(s.c_str(), stdout);
  std::fputc('\n', stdout);
  // Output to a pipe or file is buffered, and an exception leaving a routine terminates the
  // program; unflushed lines would be lost then.
  std::fflush(stdout);
}

void Harness::run(Task mode) {
  // The state is reset before start(), since the routine may already set its first wait, or quit,
  // before start() returns.
  mode_ = std::move(mode);
  quit_ = false;
  kind_ = Kind::None;
  // Started, never waited for: it runs up to its first wait now.
  started_ = true;
  mode_.start();
}

// Only marks the run as over. The calling routine goes on to its next wait and is not resumed from
// there, so code after a quit still runs unless the routine returns.
void Harness::quit(int code) {
  exit_ = code;
  quit_ = true;
}

void Harness::resume() {
  // Everything is cleared before the resume, because the routine sets up its next wait inside
  // c.resume(). Clearing afterwards would wipe that wait and the mode would hang.
  co::coroutine_handle<> c = waiting_;
  waiting_ = {};
  kind_ = Kind::None;
  resume_now_ = false;
  if (c) c.resume();
}

void Harness::frame(double dt) {
  if (quit_ || mode_.done()) return;
  clock_ += dt;
  ++frames_;
  // A picture was taken after the last frame was drawn; its routine continues here, in the update
  // half of the loop.
  if (resume_now_) {
    resume();
    return;
  }
  switch (kind_) {
    case Kind::None: break;
    case Kind::Frames:
      if (--frames_left_ <= 0) resume();
      break;
    case Kind::Seconds:
      seconds_left_ -= dt;
      // The margin absorbs rounding: 1 s less ten steps of 0.1 leaves about 1e-16, and without it
      // the wait would last an eleventh frame.
      if (seconds_left_ <= 1e-9) resume();
      break;
    case Kind::Until:
      seconds_left_ -= dt;
      // Once the bound is used up the condition is not asked again, and the routine is resumed the
      // same way in both cases. A mode that cares which one it was must test the condition itself.
      if (seconds_left_ <= 0 || (until_ && until_())) {
        // Dropped before the resume, as the routine may store its next condition there.
        until_ = nullptr;
        resume();
      }
      break;
    case Kind::SaveFrames:
      // Only arms the save; drawn() takes it at the end of this same frame if that is drawn, or of
      // a later one.
      if (--frames_left_ <= 0) kind_ = Kind::SaveDraw;
      break;
    case Kind::SaveDraw: break;
  }
}

void Harness::drawn() {
  if (kind_ != Kind::SaveDraw || quit_) return;
  kind_ = Kind::None;
  std::error_code ec;
  std::filesystem::create_directories(shot_dir, ec);
  const std::filesystem::path path = shot_dir / save_name_;
  if (io.grab && io.grab(path)) {
    line("saved " + path.string());
    resume_now_ = true;
  } else {
    line("could not save " + path.string());
    // The routine is left suspended, so a failed picture ends the run with exit code 1.
    quit(1);
  }
}

bool Harness::wants_world() const {
  return !world_for_pictures || kind_ == Kind::SaveFrames || kind_ == Kind::SaveDraw;
}

// The waits share one set of fields, so each must be awaited at once: a second call before the
// co_await would overwrite the first. Zero or less still waits one frame.
Harness::Wait Harness::_frames(int n) {
  kind_ = Kind::Frames;
  frames_left_ = std::max(1, n);
  return Wait{*this};
}

Harness::Wait Harness::_wait(double seconds) {
  kind_ = Kind::Seconds;
  // Zero or less still needs frame time to pass; a frame with dt 0 does not end it.
  seconds_left_ = std::max(seconds, 1e-6);
  return Wait{*this};
}

Harness::Wait Harness::_until(std::function<bool()> done, double bound) {
  kind_ = Kind::Until;
  until_ = std::move(done);
  seconds_left_ = bound;
  return Wait{*this};
}

Harness::Wait Harness::_save(std::string name) {
  kind_ = Kind::SaveFrames;
  // Counts 3, 2, 1 and arms on the third frame() from here. With world_for_pictures the world is
  // drawn during the countdown too, not just in the saved frame.
  frames_left_ = 3;
  save_name_ = std::move(name);
  return Wait{*this};
}

Harness::Wait Harness::_save_next(std::string name) {
  // No countdown: called from within frame(), it saves that very frame when it is drawn.
  kind_ = Kind::SaveDraw;
  save_name_ = std::move(name);
  return Wait{*this};
}

void Harness::_check(bool ok, std::string_view what) {
  line(std::string("  ") + (ok ? "ok  " : "FAIL") + "  " + std::string(what));
  if (!ok) ++_ui_fail;
}

// Does not end the run; the caller hands the result to quit(). _ui_fail is not reset, so a later
// verdict also counts earlier failures.
int Harness::verdict(std::string_view name) {
  if (_ui_fail == 0)
    line(std::string(name) + " TEST PASSED");
  else
    line(std::string(name) + " TEST FAILED: " + std::to_string(_ui_fail));
  return _ui_fail > 0 ? 1 : 0;
}

void Harness::_touch(int index, Vec2 layout, bool pressed) {
  if (!io.push) return;
  InputEvent e;
  e.kind = pressed ? InputEvent::Kind::TouchDown : InputEvent::Kind::TouchUp;
  e.id = index;
  e.pos = io.to_window ? io.to_window(layout) : layout;
  io.push(e);
}

void Harness::_drag(int index, Vec2 layout) {
  if (!io.push) return;
  InputEvent e;
  e.kind = InputEvent::Kind::TouchMove;
  e.id = index;
  e.pos = io.to_window ? io.to_window(layout) : layout;
  e.delta = {0, 0};
  io.push(e);
}

// Press and release are queued together, with no frame between them, as touch index 0.
void Harness::_tap(Vec2 layout) {
  _touch(0, layout, true);
  _touch(0, layout, false);
}

void Harness::_key(int scancode, bool down) {
  if (!io.push) return;
  InputEvent e;
  e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
  e.scan = scancode;
  io.push(e);
}

Vec2 Harness::_find_hit(std::span<const Rect4> hits, Vec2 wanted) {
  // Runs backwards so that the last of several equal sizes wins. An empty list falls through to
  // (-1, -1), which callers must test for before tapping.
  for (size_t i = hits.size(); i-- > 0;) {
    const Rect4& r = hits[i];
    if (std::fabs(r.w - wanted.x) < 3.0f && std::fabs(r.h - wanted.y) < 3.0f) return {r.x + r.w / 2, r.y + r.h / 2};
  }
  return {-1, -1};
}

Vec2 Harness::_find_hit(const MenuUi& ui, Vec2 wanted) {
  for (size_t i = ui._hits.size(); i-- > 0;) {
    const Rect& r = ui._hits[i].rect;
    // A hit is known by its size alone, with a strict margin: for a width of 200, 202 matches and
    // 203 does not.
    if (std::fabs(r.w - wanted.x) < 3.0f && std::fabs(r.h - wanted.y) < 3.0f) return {r.x + r.w / 2, r.y + r.h / 2};
  }
  return {-1, -1};
}

}  // namespace qv::dev
