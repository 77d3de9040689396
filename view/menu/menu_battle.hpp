#pragma once
// The battle chip over PLAY, the battle picker, the search overlay and the
// invite banner (menu_battle.cpp): their drawing, what PLAY starts, the
// picker's pictures, the overlay's cancel button and what they write.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "platform/geom/types.hpp"
#include "platform/gfx/texture.hpp"

namespace qv {

class Canvas;
class MenuUi;
class NetClient;

struct MenuBattle {
  MenuUi& ui;
  explicit MenuBattle(MenuUi& ui);  // hangs the picker

  // The picker's pictures, by lobby::BATTLES, asked for once.
  std::array<TexturePtr, 3> tex;
  bool tex_tried = false;
  Rect cancel;  // the search overlay's cancel button; empty: no overlay
  // What the chip, the picker and the overlay write, gathered at most once a
  // second and when the language, the choice, the party or the connection's
  // figures change.
  struct Card {
    std::string name, desc;
    std::vector<std::pair<std::string, Color>> facts;  // those that fit
    int name_px = 30, desc_px = 17;
  };
  struct Cache {
    float at = -1;
    bool arabic = false, waiting = false, member = false, duo = false, duo_ok = true, invite_ar = false,
         trail_open = false, social_open = false;
    std::string kind, chip_name, chip_sub, trail_row, party_row, pays, invite, invite_face;
    int chip_name_px = 26, chip_sub_px = 16, party_size = 0, row_px = 22;
    std::array<Card, 3> cards;
    std::vector<std::string> faces;
    Json invite_of;  // the invite the banner text was written for
  };
  Cache cache;
  // The overlay's heading and lines for the connection handed over.
  struct SearchText {
    std::string head, first, second;
  };
  struct Search {
    const NetClient* of = nullptr;
    bool arabic = false;
    std::string state, host;
    int a = -1, b = -1, c = -1;
    SearchText text;
    int head_px = 44, first_px = 32, second_px = 22;
  };
  Search search;

  void _play();  // PLAY: the chosen battle, alone or for the party
  Rect _chip_rect() const;
  void _draw_battle_chip(Canvas& ci);  // drawn by the home screen, over PLAY
  static constexpr std::array<Color, 3> BATTLE_COL = {pal::BLUE_550, pal::TEAL_670,
                                                      pal::RED_560};  // a missing picture's fill
  static int _battle_index(std::string_view kind);  // -1 outside BATTLES
  std::string _battle() const;                      // what PLAY starts now
  bool _battle_open(std::string_view kind) const;
  bool _battle_duo() const;
  std::string _party_choice() const;  // "duo" or "last" for Last Knight
  bool _party_member() const;         // in a party of two or more, not its leader
  void _choose_battle(std::string_view kind);
  void _pick_battle(std::string_view kind);
  void _set_duo(bool duo);  // the Solo/Duo switch
  Rect _battle_area() const;
  Rect _battle_card_rect(int i) const;  // the card of BATTLES[i], where it rests
  Rect _battle_row_rect(int i) const;   // 0 the trail, 1 the party
  Rect _battle_duo_rect(int i) const;   // 0 Solo, 1 Duo
  void _battle_pic(Canvas& ci, std::string_view kind, const Rect& r);
  static std::vector<std::string> _battle_facts(std::string_view kind, bool duo);
  static std::string _battle_pays(std::string_view kind);
  bool _trail_waiting() const;
  void _draw_battle(Canvas& ci);
  void _draw_invite(Canvas& ci);
  void _draw_search(Canvas& ci);
  SearchText _search_text() const;  // the overlay's heading and lines
  void _battle_cache();
};

}  // namespace qv
