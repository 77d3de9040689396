#pragma once
// The game's root: the one node under the scene tree's root. When it enters
// the tree it fits the window, reads the user arguments, starts the online and
// device services, loads the save and puts the first screen up (the film on a
// first start, else the lobby) with the title card over it. From then on it
// owns the single current screen: it makes every screen, wires its signals
// before the screen enters the tree and swaps screens under the iris. Screens
// never replace themselves.
//
// One class over several files:
//   app.cpp          frame work, swaps, the lobby, account handlers, training, minigames
//   app_start.cpp    user arguments and the start-up routine, the film's choice
//   app_fit.cpp      the window fit
//   app_attract.cpp  the unattended run without a display
//   app_kinds.cpp    the table of screen kinds
//   app_match.cpp    battle choice, matchmaking and the party glue
//   app_resume.cpp   the record that brings a player back into an online battle
//   app_trail.cpp    trail entry and result glue
//   app_arena.cpp    arena battles and private rooms
//   app_seams.cpp    operations whose bodies are still to come
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "core/signal.hpp"
#include "core/vec2.hpp"
#include "platform/scene/node.hpp"

namespace qv {

class ArenaView;
class Film;
class MatchView;
class MenuUi;
class MenuYardApi;
class NetClient;
namespace dev {
class Harness;
}

// ---- seams ---------------------------------------------------------------------

// The window as the root fits it: the game's SDL window or a test's stand-in.
class AppWindow {
 public:
  virtual ~AppWindow() = default;
  // The window's size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual Vec2 content() const = 0;
  // true: the content grows to fill the window; false: letterboxed.
  virtual bool expand() const = 0;
  virtual void set_content(Vec2 size) = 0;
  virtual void set_expand(bool on) = 0;
  // Emitted when the window's size changed.
  Signal<> size_changed;
};

// The Backend node as the root holds it: the node (named "Backend", a child of
// the root) and its signal that a restore adopted another account's progress.
struct AppBackend {
  std::shared_ptr<Node> node;
  Signal<>* adopted = nullptr;
};

// Everything the root reaches outside itself that a test replaces. live()
// gives the game's own; tests/app/app_fixture makes fakes.
struct AppSeams {
  // ---- online
  // A match-server connection (not opened yet).
  std::function<std::unique_ptr<NetClient>(const std::string& url, const Json& join)> connect;
  // The Backend node; an empty node means none is made.
  std::function<AppBackend()> backend;
  // The presence shown to friends: in a match or not.
  std::function<void(bool playing)> presence;
  // The backend's sign-in token, "" when there is no valid one.
  std::function<std::string()> session;
  // Finds the match server's and the backend's addresses from the arguments.
  std::function<void(const std::vector<std::string>& args)> discover;
  // The network's one poll a frame (HTTP, realtime socket).
  std::function<void()> poll_network;

  // ---- clock
  std::function<int64_t()> now;           // Unix seconds
  std::function<uint64_t()> clock_seed;   // the global generator's seed at start-up

  // ---- device
  std::string os = "linux";
  std::string model;
  bool web = false;
  bool debug = false;                       // a debug build: "run_flags.txt" is read
  std::function<std::string()> page_args;  // the web page's "args" query ("" none)
  // Wires the services that wait for the shell (the save's steps, the
  // settings' tree, reminders, the master mute) before the first load.
  std::function<void()> install_services;
  std::function<void()> start_audio;       // the audio device
  std::function<void(double dt)> audio_frame;
  std::function<void()> start_ads;
  std::function<void()> refresh_reminders;  // Notify::refresh
  std::function<void()> app_resumed;        // the advert service's resume
  // The backend node's moves and notes put away on a pause; on closing it
  // waits a moment for them to be taken.
  std::function<void(Node& backend, bool closing)> put_away;
  std::function<void(std::string_view name, const Json& props)> analytics;

  // ---- screens (light fakes in tests)
  std::function<std::shared_ptr<Node>()> lobby;        // a node that is a MenuYardApi
  std::function<MenuUi*(Node& lobby)> lobby_ui;        // its menu, once it entered
  std::function<std::shared_ptr<MatchView>()> battle;  // a squad battle screen
  std::function<std::shared_ptr<ArenaView>()> arena;   // an arena battle screen (none: the game's own)
  std::function<bool()> video_available;               // the packaged film video exists
  std::function<std::shared_ptr<Node>(bool video)> film;  // a node that is a Film
  std::function<std::shared_ptr<Node>(bool wait_tap)> title;  // the title card

  AppWindow* window = nullptr;  // none: nothing to fit

  static AppSeams live();
  // The live services without the network or reports: no addresses looked
  // up, no backend, no analytics (the attract run, pictures, benchmarks).
  static AppSeams offline();
};

// ---- the root ------------------------------------------------------------------

class App : public Node {
 public:
  // Window content sizes: whole pixels and whether the content expands.
  struct Fit {
    int w = 0, h = 0;
    bool expand = false;
    bool operator==(const Fit&) const = default;
  };
  static constexpr Fit FIT_BASE{1280, 720, true};    // ratios 4:3 to 2.4:1, bounds included
  static constexpr Fit FIT_TALL{1280, 960, false};   // narrower than 4:3
  static constexpr Fit FIT_WIDE{1728, 720, false};   // wider than 2.4:1
  // The fit for a window of w × h pixels; none when a side is below 1.
  static std::optional<Fit> fit_for(int w, int h);

  // Flags a web page's "args" may give outside debug builds.
  static constexpr std::string_view PAGE_FLAGS[] = {"--en", "--ar", "--tapstart", "--notitle"};
  static constexpr const char* RUN_FLAGS = "run_flags.txt";

  // Resume record.
  static constexpr const char* RESUME_FILE = "resume.json";
  static constexpr int64_t RESUME_SQUAD_S = 200;  // fresh while now − "at" is at most this
  static constexpr int64_t RESUME_TRAIL_S = 130;
  static constexpr int64_t RESUME_SLACK_S = 10;
  static constexpr double TRAIL_NOTE_EVERY = 5.0;

  // Waits of the matchmaking and trail glue.
  static constexpr double LOBBY_WAIT = 0.9;     // s between putting the lobby up and a search
  static constexpr double FALLBACK_WAIT = 1.2;  // s from a failed search to the local battle
  static constexpr double TOAST_WAIT = 0.9;     // s before a later toast
  static constexpr int TRAIL_LOBBY_FRAMES = 120;

  explicit App(AppSeams seams = AppSeams::live(), std::vector<std::string> command_line = {});
  ~App() override;

  AppSeams seams;
  std::vector<std::string> command_line;  // the user arguments as the program got them

  // ---- fields of the start-up and the swaps
  std::shared_ptr<Node> _screen;  // the current screen; none until the first swap
  std::vector<std::string> _args;
  bool _force_tutorial = false;
  std::string _back_to_fighter;
  std::string _back_to_panel;
  AppBackend _backend;
  // The connection of the battle on screen (the screen holds a plain pointer).
  std::unique_ptr<NetClient> _screen_net;
  // Connections of screens swapped out, dropped a frame later.
  std::vector<std::unique_ptr<NetClient>> _old_nets;

  // ---- matchmaking
  std::unique_ptr<NetClient> _mm;
  bool _mm_going = false;
  bool _mm_back = false;
  Json _mm_trail = Json::object();  // {} when no trail run is being entered
  bool _mm_pending = false;         // a search asked for, its connection still to come

  // ---- resume and trail
  double _trail_note_t = 0.0;
  Json _trail_maker = Json::object();
  std::filesystem::path _resume_file;  // the user folder's RESUME_FILE unless a mode says else

  // ---- start-up (app_start.cpp)
  // The start-up routine; entering the tree runs it once.
  void _ready();
  void _normal_start();
  // The device's settings every mode starts from, by one rule: the language
  // of --en or --ar, else the save's, else the locale's; the drawing quality
  // the save's. A mode that keeps no progress reads them too (never writes
  // them): it starts from default progress, not from default settings.
  void _device_settings();
  // The save's device settings (language, quality), read and never written:
  // {} without a readable save. Laid over the record in memory (a sample
  // player a mode made, a throwaway folder's), a flag's language still wins.
  static Json saved_device_settings();
  static void lay_device_settings(const Json& saved);
  void _fit_window();
  // The user arguments: the command line, "run_flags.txt" in a debug build,
  // the page's "args" (only PAGE_FLAGS outside debug builds).
  std::vector<std::string> _read_args() const;
  // A flag given as an element of _args.
  bool _has(std::string_view flag) const;
  // Everything after the first "=" of the first argument that begins with
  // flag followed by "="; "" when none does.
  std::string _arg_value(std::string_view flag) const;
  // The film: the video when it is packaged, else the 3D film; swapped in at
  // once, or under a transition when asked.
  void _show_cutscene(bool under_transition = false);

  // ---- swaps and screens (app.cpp)
  void _swap(std::shared_ptr<Node> screen);
  // Runs mid under the iris; false when dropped (a transition already runs).
  bool _transition(std::function<void()> mid);
  bool _transition_busy() const;
  // Runs fn on the first frame without a running transition (this one if none).
  void _when_free(std::function<void()> fn);
  // Runs fn after seconds of frame time.
  void _after(double seconds, std::function<void()> fn);
  void _show_menu();
  void _on_account_deleted();
  void _on_progress_adopted();
  // GraphicsLost: the page's drawing context is gone and the page comes back
  // by a reload: what the player has is written down now.
  enum class Notice { Paused, Resumed, CloseRequested, Back, GraphicsLost };
  void _notification(Notice what);
  void _open_minigame(const std::string& id = "", bool daily = false);
  // A daily minigame round that can no longer be shown ends where it stands
  // and its score counts (its try is spent either way); the score, or -1 when
  // no daily round was under way.
  int64_t _end_minigame_early();
  void _open_training(const std::string& id);
  // The current screen as a lobby, its menu, as a battle screen or as a film; null otherwise.
  MenuYardApi* _lobby() const;
  MenuUi* _lobby_ui() const;
  MatchView* _battle() const;
  Film* _film() const;
  // One frame of the root's own work, in a fixed order.
  void process(double dt) override;

  // ---- battle choice, matchmaking, party (app_match.cpp)
  void _start_match();
  bool _guided_next() const;
  bool _online_match() const;
  void _begin_match();
  void _matchmake();
  void _cancel_matchmake();
  // Polls the matchmaking connection and takes the first state rule that applies.
  void _tick_matchmaking(double dt);
  void _begin_net_match();
  void _tick_party(double dt);
  bool _in_battle() const;
  void _party_search(const std::string& battle);
  bool _party_again(const std::string& battle);
  void _say_later(const std::string& text);
  // ---- arena battles and private rooms (app_arena.cpp)
  void _open_arena(const std::string& hero, const std::string& mode);
  void _open_arena_again(const std::string& hero, const std::string& mode);
  void _arena_wire(ArenaView& screen);
  std::string _arena_url(const std::string& mode) const;
  // A returning arena battle: its screen with the connection set.
  void _begin_net_arena(std::unique_ptr<NetClient> connection);
  ArenaView* _arena() const;
  void _tick_room(double dt);
  std::unique_ptr<NetClient> _room;  // the private room's connection

  // ---- resume record (app_resume.cpp)
  void _note_match(const NetClient& connection);
  void _forget_match();
  void _try_return();
  // The 5-second refresh of an online trail run's record.
  void _tick_trail_note(double dt);

  // ---- trail (app_trail.cpp)
  void _open_trail(const Json& cfg);
  bool _trail_online(const Json& cfg) const;
  void _trail_enter(const Json& cfg, const Json& join);
  void _trail_refused(const std::string& error);
  void _play_trail(const Json& cfg);
  // The online run of a seated connection (from _begin_net_match).
  void _begin_net_trail(std::unique_ptr<NetClient> connection, bool back);
  void _on_trail_done(const Json& result);
  // Waits that outlive a frame (a backend's payment) hold this weakly: they
  // find the root gone instead of calling into it.
  std::shared_ptr<int> _glue_alive = std::make_shared<int>(0);

  // ---- developer modes (app/dev/): the running mode's harness; none in a normal start
  std::shared_ptr<dev::Harness> _dev;
  bool _analytics_on() const { return _analytics; }
  void _analytics_off() { _analytics = false; }

  // ---- analytics (every event goes through the seam)
  void _log_event(std::string_view name, const Json& props = Json::object()) const;

 protected:
  void entered_tree() override;

 private:
  struct Wait {
    double left = 0;          // s of frame time; < 0: until no transition runs
    std::function<void()> fn;
  };
  std::vector<Wait> _waits;
  bool _started = false;
  bool _analytics = true;
};

// ---- the program ------------------------------------------------------------------

// main(): the game in a window or, where there is no display, on the offscreen
// driver (the attract run when no run is asked for).
int run_game(int argc, char** argv);

}  // namespace qv
