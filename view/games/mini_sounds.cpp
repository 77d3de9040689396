/*
 * Creates the mixer players once and reuses them in rotation, so playing a sound only points an
 * existing player at a new clip.
 */
#include "view/games/mini_sounds.hpp"

#include "ui/sfx.hpp"

namespace qv {

MiniSounds::MiniSounds(int n) {
  Mixer& mx = Sfx::mixer();
  for (int i = 0; i < n; ++i) players_.push_back(mx.create_player("SFX"));
}

MiniSounds::~MiniSounds() {
  Mixer& mx = Sfx::mixer();
  for (Mixer::PlayerId p : players_) mx.destroy_player(p);
}

int MiniSounds::play(const ClipPtr& clip, float db, float pitch) {
  // Returning before next_ moves keeps the turn, and the emptiness test guards the modulo below
  // against zero.
  if (!clip || players_.empty()) return -1;
  Mixer& mx = Sfx::mixer();
  const int i = next_;
  next_ = (next_ + 1) % int(players_.size());
  const Mixer::PlayerId p = players_[size_t(i)];
  mx.stop(p);
  mx.set_volume_db(p, db);
  mx.set_pitch(p, pitch);
  mx.play(p, clip);
  return i;
}

}  // namespace qv
