#pragma once
// The shop and the odds sheet (menu_shop.cpp): their drawing and purchases,
// the sliding shelf of offers, deals and skins, where its sections start and
// what its cards write.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/vec2.hpp"
#include "platform/geom/types.hpp"
#include "platform/gfx/texture.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuShop {
  using Action = std::function<void()>;
  MenuUi& ui;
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

  void _draw_store(Canvas& ci);
  void _draw_odds_sheet(Canvas& ci);
  static constexpr float STORE_TOP = 96, STORE_FOOT = 78, STORE_GAP = 14;
  void _store_goto(std::string_view key);
  static int64_t _deals_left();  // seconds until the deals renew
  Rect _st_rect(float x, float w) const;
  bool _st_seen(const Rect& r) const;
  void _st_hit(const Rect& r, Action a);
  void _st_head(Canvas& ci, int i, std::string_view sub = {}, Color sub_col = pal::AMBER_220);
  Rect _st_card(Canvas& ci, const Rect& r, Color colour, Color edge, float art_h);
  void _st_tag(Canvas& ci, const Rect& r, std::string_view text, float w);
  static int _st_fit(std::string_view text, int px, float width);
  void _st_skin(Canvas& ci, const Rect& r, int i, bool special);
  void _st_chest(Canvas& ci, const Rect& r);
  void _st_deal(Canvas& ci, const Rect& r, int i);
  void _st_refresh(Canvas& ci, const Rect& r);
  void _st_info(Canvas& ci, const Rect& r);
  void _shop_button(Canvas& ci, const Rect& r, int price, bool bought, Action buy);
  void _odds_plate(Canvas& ci, const Rect& r);
  uint64_t _shop_stamp() const;
  void _shop_gather();
};

}  // namespace qv
