#pragma once
// The trophy road and the season road (menu_roads.cpp): the pages on show,
// the tab, what the roads and the home tile's season ribbon write, and the
// content area the quests panel shares.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuRoads {
  MenuUi& ui;
  explicit MenuRoads(MenuUi& ui);  // hangs the road panel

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

  void _season_ribbon(Canvas& ci, const Rect& tile);  // over the home road tile
  void _draw_road(Canvas& ci);
  void _road_tabs(Canvas& ci);
  void _draw_trophy_road(Canvas& ci, const Rect& area);
  void _road_body(Canvas& ci, const Rect& area, bool season);  // what both roads share
  void _draw_season(Canvas& ci, const Rect& area);
  static std::string _season_what(const Json& grant);
  void _season_art(Canvas& ci, const Rect& art, std::string_view id, bool moving);
  static std::string _season_left_text();
  void _season_got(const Json& grant, const Rect& card, int i);
  void _road_step_claimed(const Rect& card, const std::string& key, Color first, Color last);
  void _road_claim(int k);    // the trophy road's Claim on card k of the page
  void _season_claim(int k);  // the season road's
  // Page arithmetic: pages of n steps, the page of the next claim, the season
  // road's length with c steps claimed.
  static int _road_pages(int n) { return std::max(1, (n + PAGE - 1) / PAGE); }
  static int _road_first_page(int claimed, int n) { return std::clamp(claimed / PAGE, 0, _road_pages(n) - 1); }
  static int _season_length(int claimed);
  // The progress line's fill in slots.
  static float _road_fill(int64_t have, const Mark* marks, int n);
  // Where the pieces rest (the panel at rest): content area, card k of a page,
  // its foot button, the page arrows (+1 next, -1 previous), the tabs.
  Rect _road_area() const;
  float _road_slot_x(float pos) const;  // a slot position on the line to x
  Rect _road_card(int k) const;
  Rect _road_foot(int k) const;
  Rect _road_arrow(int dir) const;
  Rect _road_tab_rect(bool season) const;
  void _trophy_road_cache();
  void _season_road_cache();
};

}  // namespace qv
