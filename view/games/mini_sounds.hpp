#pragma once
// A ring of sound players of a minigame's own on the "SFX" bus, for sounds
// made at run time: each play takes the next player in turn and cuts off
// what it still plays, so a dense passage never makes or waits for one. The
// players go with the ring (when the game node is freed).
#include <memory>
#include <vector>

#include "platform/audio/mixer.hpp"

namespace qv {

class MiniSounds {
 public:
  explicit MiniSounds(int n = 8);
  ~MiniSounds();
  MiniSounds(const MiniSounds&) = delete;
  MiniSounds& operator=(const MiniSounds&) = delete;

  // The player that took it, -1 without a clip.
  int play(const ClipPtr& clip, float db, float pitch = 1.0f);
  int size() const { return int(players_.size()); }
  int next() const { return next_; }
  Mixer::PlayerId player(int i) const { return players_[size_t(i)]; }

 private:
  std::vector<Mixer::PlayerId> players_;
  int next_ = 0;
};

}  // namespace qv
