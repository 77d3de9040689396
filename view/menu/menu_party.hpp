#pragma once
// The party strip and the party panel (menu_party.cpp): their drawing, the
// invites and what they write about the seats, the battle and the friends.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geom/types.hpp"
#include "platform/gfx/texture.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuParty {
  MenuUi& ui;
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

  void _draw_party_strip(Canvas& ci);  // drawn by the home screen, over the chip
  void _open_room();                   // the social panel's room view, making the room
  void _open_party();                  // asks for the live friends again, opens "party"
  Rect _party_strip_rect() const;      // above the battle chip: a pill alone, the chip's width in a party
  void _draw_party(Canvas& ci);
  void _party_invite(int i);  // row i of the friends column
  void _party_cache();
};

}  // namespace qv
