#pragma once
// Whether a model has an animation clip, telling the log once per game and
// clip when it has not (the game plays on without it).
#include <algorithm>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "platform/anim/animation.hpp"

namespace qv {

class MiniClips {
 public:
  bool has(const AnimationPlayer* anim, const std::string& who, const std::string& clip) {
    if (anim && anim->has(clip)) return true;
    const std::string key = who + "/" + clip;
    if (std::find(told_.begin(), told_.end(), key) == told_.end()) {
      told_.push_back(key);
      log::line("MODEL", "no clip \"" + clip + "\" on " + who + ": it plays without it");
    }
    return false;
  }

 private:
  std::vector<std::string> told_;
};

}  // namespace qv
