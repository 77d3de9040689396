#pragma once
// What the two opening films share: `finished` once, the seconds watched,
// whether it is over, and skip(). Also the one seam through which a film
// plays sounds, music, voice lines and device feedback, so tests can listen.
#include <functional>
#include <string>
#include <string_view>

#include "core/signal.hpp"

namespace qv {

class Film {
 public:
  virtual ~Film() = default;

  Signal<> finished;
  double t = 0.0;     // seconds of film watched
  bool done = false;  // finished or skipped

  // Ends the film now and emits `finished`; nothing when already done.
  virtual void skip();

 protected:
  // What a subclass stops when the film ends (the video player).
  virtual void on_skip() {}
};

// Where the films' sound goes. Each empty function falls back to the game's
// own service (Sfx, Voice, Settings::feel).
struct FilmSound {
  std::function<void(std::string_view name, float db)> play;
  std::function<void(std::string_view track)> music;
  std::function<void(std::string_view line)> say;  // a voice line by its name ("unit_sayyaf")
  std::function<void(std::string_view what)> feel;

  static FilmSound& hooks();
  static void do_play(std::string_view name, float db = 0.0f);
  static void do_music(std::string_view track);
  static void do_say(std::string_view line);
  static void do_feel(std::string_view what);
};

}  // namespace qv
