#pragma once
// The custom game room (menu_room.cpp): its drawing and actions, where its
// pieces rest and what it writes about the choices and the players.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "platform/geom/types.hpp"
#include "platform/gfx/texture.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuRoom {
  MenuUi& ui;
  explicit MenuRoom(MenuUi& ui);

  // Where the room's pieces rest, from the menu's size and language.
  struct Geom {
    Rect body, set, players, desc, back, start;
    std::array<Rect, 6> maps{};
    std::array<Rect, 5> mods{};
    std::array<Rect, 4> squads{};
    std::array<Rect, 2> sizes{};  // normal, wide
    Rect head_map, head_mod, head_squads, head_size;
    bool rtl = false;
    Rect row(int i) const;         // player row i
    Rect row_x(int i) const;       // an invited friend's ✕
    Rect row_invite(int i) const;  // an online friend's Invite
    bool row_fits(int i) const;    // above the buttons
  };
  struct Row {
    enum class Kind { Me, Invited, Offer } kind = Kind::Me;
    std::string id, name, face;
    int name_px = 21;
    bool ready = false;
  };
  // What the room writes, gathered at most once a second and whenever the
  // room record, a friend's readiness, the language or the size changes.
  struct Cache {
    float at = -1;
    uint64_t stamp = 0;
    uint32_t gen = 0;  // bumped by each gathering; a tap on an older row is dropped
    bool arabic = false, started = false, big = false, full = false, no_friends = false, can_start = true,
         pics_tried = false;
    int map = -1, mod = -1, squads = 10, people = 1;
    std::array<std::string, 6> map_names;
    std::array<std::string, 6> map_names2;  // a long name's second line, else empty
    std::array<int, 6> map_px{};
    std::array<TexturePtr, 6> map_pic;
    std::array<Rect, 6> map_region{};  // of the picture shown
    std::array<std::string, 5> mod_names;
    std::array<int, 5> mod_px{};
    std::string heading, desc;
    int start_px = 24;
    std::vector<Row> rows;
  };
  Cache cache;

  void _draw_room(Canvas& ci, const Rect& body);
  // The choices offered: maps ("random", the layouts, the extra maps), match
  // events ("random", "none", the events) and squad counts.
  static const std::array<std::string_view, 6> ROOM_MAPS;
  static const std::array<std::string_view, 5> ROOM_MODS;
  static constexpr std::array<int, 4> ROOM_SQUADS = {5, 6, 8, 10};
  static constexpr int ROOM_ROWS_OFFERED = 6;  // rows, the player's own included, before invites stop
  // Where the room's pieces rest, from the menu's size and language.
  MenuRoom::Geom _room_geom() const;                  // the room view of the social panel at rest
  MenuRoom::Geom _room_geom(const Rect& body) const;  // in the friends tab's body
  uint64_t _room_stamp() const;
  void _room_cache(const MenuRoom::Geom& g);
  void _room_set(std::string_view field, Json value);  // a choice, written to the room record
  void _room_invite(int row);
  void _room_uninvite(int row);
  void _room_start();
  void _room_back();
};

}  // namespace qv
