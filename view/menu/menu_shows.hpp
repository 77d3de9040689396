#pragma once
// The reward shows' own state (menu_shows.cpp): their timings and what each
// show keeps beside the frame's records of it (MenuUi::Show).
#include <string>

namespace qv {

struct MenuShows {
  // When each show's boom comes, in seconds of its age, and when the level-up leaves.
  static constexpr float REVEAL_AT = 1.2f, PERK_AT = 1.2f, LEVELUP_AT = 0.42f, PRIZE_AT = 0.9f;
  static constexpr float LEVELUP_LEAVE = 3.4f;
  struct State {
    bool boom = false, spoke = false;
    float out = 0;
    int idx = 0, was = 0, now = 0;
    std::string skin;
  };
  State reveal, perk, levelup, prize;
};

}  // namespace qv
