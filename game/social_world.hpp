// The offline facade's shared state, private to game/social*.cpp.
#pragma once

#include "core/json.hpp"

namespace qv {

class SocialLive;

namespace social_world {
extern SocialLive* live_side;
extern SocialLive unreachable;  // answers of a known backend that can't be reached
extern Json tribes;
extern bool set_up;

// Seconds until the offline world next does each thing. A reset starts them
// all again, so one session's leftovers never fire in the next.
struct Clocks {
  double global = 4.0;     // a line in the public chat
  double tribe = 9.0;      // a line or a recruit in the player's tribe
  double request = 6.0;    // a join request to the player's own tribe
  double asks = 5.0;       // a tribe mate asking for a card
  double incoming = 50.0;  // a friend request
  double message = 35.0;   // a friend's direct message
};
extern Clocks clocks;
}  // namespace social_world

}  // namespace qv
