/*
 * Ends a film exactly once, and sends its sounds, music, voice lines and device feedback either to
 * a hook that has been set or to the game's own services.
 */
#include "view/film/cutscene_film.hpp"

#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/voice.hpp"

namespace qv {

void Film::skip() {
  if (done) return;
  // Set before on_skip() and the signal, so a listener that calls skip() again returns at once.
  done = true;
  on_skip();
  finished.emit();
}

FilmSound& FilmSound::hooks() {
  static FilmSound h;
  return h;
}

void FilmSound::do_play(std::string_view name, float db) {
  if (hooks().play) return hooks().play(name, db);
  Sfx::play(name, db);
}

void FilmSound::do_music(std::string_view track) {
  if (hooks().music) return hooks().music(track);
  Sfx::music(track);
  if (!track.empty()) Sfx::music_pitch(1.0f);
}

void FilmSound::do_say(std::string_view line) {
  if (hooks().say) return hooks().say(line);
  Sfx::say(Voice::pick(line), 0.1);
}

void FilmSound::do_feel(std::string_view what) {
  if (hooks().feel) return hooks().feel(what);
  Settings::feel(what);
}

}  // namespace qv
