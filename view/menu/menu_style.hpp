#pragma once
// The style sheet (menu_style.cpp): its drawing and actions, which tab's new
// items were last marked seen, the items that were new then, and what the
// sheet writes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Canvas;
class MenuUi;

struct MenuStyle {
  MenuUi& ui;
  explicit MenuStyle(MenuUi& ui);  // hangs the sheet

  void _style_gather();
  void _draw_style_sheet(Canvas& ci);
  void _choose_style_tab(std::string_view kind);
  void _style_preview(Canvas& ci, const Rect& r, std::string_view look);
  void _style_card(Canvas& ci, const Rect& r, std::string_view id, bool worn, std::string_view look);
  std::string _style_how(std::string_view id) const;
  std::string _style_season_text(std::string_view id) const;
  static std::string _style_month();
  void _style_mark();


  std::optional<std::string> marked;  // the tab whose new items were marked seen
  std::vector<std::string> fresh;     // the items new when it was marked
  // What the style sheet writes, gathered at most once a second and at once
  // on a tab, preview, language or save change.
  struct Card {
    int item = -1;  // index in the kind's order; -1 the None card
    std::string_view id;
    std::string name, how, count;  // count: the progress label
    float frac = 0;
    int foot = 0;  // 0 a wear button, 1 a lock and how, 2 how over progress
    int name_px = 18, how_px = 15;
    float name_w = -1, how_w = -1;  // the widths those sizes were fitted to
    bool owned = true, fresh = false;
  };
  struct Cache {
    float at = -1;
    bool arabic = false;
    uint64_t stamp = 0;
    std::string tab, look, worn, shown, face, frame, title, player, name, how;
    int player_px = 26, name_px = 26;
    float player_w = -1, name_w = -1;
    bool shown_owned = true;
    std::vector<Card> cards;
  };
  Cache cache;
};

}  // namespace qv
