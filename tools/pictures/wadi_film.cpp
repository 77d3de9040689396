/*
 * Steps the film one frame at a time: the clock moves, the camera is placed from it, then the
 * flood is updated around the camera's target and a change of phase may play a sound.
 */
#include "tools/pictures/wadi_film.hpp"

#include <array>

namespace qv::pics::wadi {

namespace {
// Gives the empty cache list passed to update_wadi() an element type.
struct NoCache {
  std::string kind;
  Vec2 pos;
  double progress = 0.0;
};
}  // namespace

bool Film::step(double dt) {
  t_ += dt;
  static const MapData empty;
  cam_ = film_camera(world_.map ? *world_.map : empty, t_);
  // The first tenth of a second moves only the clock and camera.
  if (t_ >= 0.1) {
    const std::array<NoCache, 0> none{};
    const std::string_view phase =
        world_.update_wadi(FILM_START + t_, dt, none, Vec2(double(cam_.target.x), double(cam_.target.z)));
    const std::string_view sound = film_sound(phase);
    if (!sound.empty() && play) play(sound, FILM_DB);
  }
  return t_ < FILM_LENGTH;
}

}  // namespace qv::pics::wadi
