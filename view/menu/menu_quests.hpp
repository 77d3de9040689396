#pragma once
// The quests panel (menu_quests.cpp): what its rows and the bonus row write,
// in the roads' content area.
#include <array>
#include <cstdint>
#include <string>

#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuQuests {
  MenuUi& ui;
  explicit MenuQuests(MenuUi& ui);  // hangs the quests panel

  struct QuestLine {
    bool claimed = false, ready = false;
    int coins = 0, px = 28;
    float frac = 0;
    std::string text, nums, coins_text;
  };
  struct QuestsCache {
    float at = -1;
    uint64_t stamp = 0;
    int rows = 0;
    bool bonus = false, all = false;
    std::array<QuestLine, 3> lines;
    std::string label, chest_line, pearls, bonus_pearls;
    int label_px = 26;
  };
  QuestsCache cache;

  void _draw_quests(Canvas& ci);
  void _quest_claim(int i);
  void _quest_bonus();
  // Where the pieces rest (the panel at rest): a quest row and its button,
  // the bonus row and its button.
  Rect _quest_row(int i) const;
  Rect _quest_btn(int i) const;
  Rect _quest_bonus_row() const;
  Rect _quest_bonus_btn() const;
  void _quests_cache();
};

}  // namespace qv
