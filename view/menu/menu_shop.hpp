#pragma once
// The shop's state (menu_shop.cpp): the sliding shelf of offers, deals and
// skins, where its sections start and what its cards write.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/vec2.hpp"
#include "platform/geom/types.hpp"
#include "platform/gfx/texture.hpp"

namespace qv {

class MenuUi;

struct MenuShop {
  explicit MenuShop(MenuUi& ui);  // hangs the shop and the odds sheet

  // The shelf's scroll: where it stands, its fling speed, how far it goes and
  // the position it glides to (-1 none); a press becomes a drag once it moves.
  float x = 0, v = 0, len = 0, to = -1;
  std::optional<Vec2> press;
  bool dragged = false;
  std::vector<std::pair<std::string_view, float>> marks;  // section key, shelf position

  // What the shelf writes, gathered at most once a second and at once when
  // the purse, the shop record, the language or the width changes; the cards'
  // shelf positions are laid out with it.
  struct Skin {
    std::string fighter, skin, name, sub, was, note, price;
    std::string_view tag;  // text key; empty: no tag
    int tier = 1, name_px = 24, sub_px = 16;
    float x = 0, w = 0, tag_w = 96;
    bool cut = false;
    TexturePtr pic;
  };
  struct Deal {
    std::string id, name, bar;
    int price = 0, name_px = 26;
    float x = 0, frac = 0;
    bool bought = false, top = false;
    Color rarity;
  };
  struct Head {
    std::string_view key;
    float x = 0, w = 0, title_w = 0, sub_w = 0;
    int tab_px = 24;
  };
  struct Cache {
    float at = -1;
    uint64_t stamp = 0;
    std::vector<Skin> special, skins;
    std::vector<Deal> deals;
    std::array<Head, 3> heads;
    int nheads = 0, refresh_cost = 0, refresh_px = 20, chest_px = 24, info_px = 20;
    float chest_x = 0, refresh_x = 0, info_x = -1, end = 0, chest_tag_w = 96;
    bool waiting = false, chest_sold = false;
    std::string deals_sub, chest_name, prizes, refresh_line, info_line, odds, fighters;
    std::array<std::string, 3> tiers;
    int64_t coins_shown = -1, pearls_shown = -1;
    std::string coins_text, pearls_text;
  };
  Cache cache;
};

}  // namespace qv
