#pragma once
// The quests', the trophy road's and the season road's state (menu_roads.cpp,
// menu_quests.cpp): the pages on show, the tab, and what the roads, the
// quests and the home tile's season ribbon write.
#include <array>
#include <cstdint>
#include <string>

#include "platform/geom/types.hpp"

namespace qv {

class MenuUi;

struct MenuRoads {
  explicit MenuRoads(MenuUi& ui);  // hangs the quests and the road panels

  static constexpr float CARD_TOP = 64;  // content top to the step cards' top
  static constexpr int PAGE = 6;         // steps a page
  int page = -1, season_page = -1;       // the page on show of each road; -1: the next claim's
  std::string tab = "trophy";            // "trophy" or "season"
  // The progress line's fill in slots: marks of (slot position, count).
  struct Mark {
    float pos;
    int64_t at;
  };
  enum class State { Locked, Reached, Next, Done };
  // One card of the page on show, with what it writes, gathered with the page.
  struct Card {
    int i = -1, n = 0, title_px = 21, sub_px = 15, foot_px = 17;
    int64_t at = 0;
    State state = State::Locked;
    bool swapped = false;
    std::string kind, id, chest, item_kind, title, sub, at_text, foot, pill, key, key_done;
    float at_w = 0, foot_w = 0, pill_w = 0;
  };
  // A road's page, gathered whenever the page, the language or the save's
  // road records change (the season's time left when what it shows changes),
  // so a steady frame allocates nothing.
  struct Cache {
    float at = -1;
    uint64_t stamp = 0;
    int page = -1, pages = 1, shown = 0, n = 0;
    float u = 0;
    bool waiting = false;  // a claim waits on this road
    std::string count, name, left, face, frame;
    int name_px = 22, left_px = 16;
    int64_t left_key = -1;  // what `left` shows
    float count_w = 0;
    Color col, col2;
    std::array<Card, PAGE> cards;
  };
  Cache trophy, season;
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
  QuestsCache quests;
  struct RibbonCache {
    float at = -1;
    bool arabic = false, on = false;
    std::string text;
    int px = 15;
    float w = 0;
    Color fill;
    int64_t left_key = -1;
    const void* theme = nullptr;
  };
  RibbonCache ribbon;
};

}  // namespace qv
