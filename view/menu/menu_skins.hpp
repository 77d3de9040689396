#pragma once
// The fighter page's skins tab (menu_skins.cpp): the turning preview, the drag
// that turns it, where the tab's controls rested, and its drawing and actions.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geom/types.hpp"
#include "platform/gfx/texture.hpp"

namespace qv {

class Canvas;
class MenuUi;
class SkinStage;

struct MenuSkins {
  MenuUi& ui;
  explicit MenuSkins(MenuUi& ui);

  // The turning preview (one per lobby, made on first use), where it rests,
  // whether a drag turns it and its idle clock (a press zeroes it).
  std::shared_ptr<SkinStage> stage;
  Rect rect;
  bool drag = false;
  float idle = 0;
  std::function<void(float)> turn;  // turns the stage by a drag
  // Where the grid's cards and the action bar's buttons rested in the last frame.
  struct Card {
    std::string key;
    Rect rect;
  };
  std::vector<Card> cards;
  Rect btn, try_btn;
  // Rebuilds a courtyard walker in its worn look; null: the lobby's rewalk.
  std::function<void(const std::string&)> rewalk_test;

  void _draw_skins_tab(Canvas& ci, const Rect& area);
  // One look of the grid: sk "" is the fighter's own look (rarity 0).
  void _skin_card(Canvas& ci, const Rect& r, std::string_view id, std::string_view sk, int rarity,
                  std::string_view name, bool open, bool mine, bool on, bool worn, const TexturePtr& pic, bool rtl,
                  int i);
  void _skin_bar(Canvas& ci, const Rect& bar, std::string_view id, std::string_view pick);
  void _skin_preview(Canvas& ci, const Rect& box, std::string_view id, std::string_view pick, int rarity, bool hidden);
  void _skin_buy(const std::string& id, const std::string& skin);
  void _skin_try(const std::string& id, const std::string& skin);
  void _rewalk(const std::string& id);
  // Before the frame's 3D pass: the preview stops unless its tab is on.
  void _skin_rest_unless_shown();
};

}  // namespace qv
