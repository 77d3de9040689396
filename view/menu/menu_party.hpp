#pragma once
// The party strip's and the party panel's state (menu_party.cpp): what they
// write about the seats, the battle and the friends to invite.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/texture.hpp"

namespace qv {

class MenuUi;

struct MenuParty {
  explicit MenuParty(MenuUi& ui);  // hangs the panel

  // What the strip and the panel show, gathered at most once a second and
  // whenever the party, the sign-in, the language or the size changes.
  struct Seat {
    bool filled = false, me = false, lead = false, here = true, asked = false;
    std::string name, face, hero, trophies;
    int name_px = 22;
  };
  struct Friend {
    std::string id, name, face;
    int name_px = 20;
    bool can = false;  // the service allows inviting them (a running call is checked per frame)
  };
  struct Cache {
    float at = -1;
    uint64_t stamp = 0;
    bool reach = false, active = false, lead = false, duo = false, change = false, arena = false;
    std::array<Seat, 3> seats;
    std::string label, kind, battle_name, battle_sub;
    int label_px = 20, battle_px = 24, sub_px = 17;
    TexturePtr pic;
    std::vector<Friend> friends;
  };
  Cache cache;
};

}  // namespace qv
