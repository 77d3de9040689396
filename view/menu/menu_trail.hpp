#pragma once
// The menu's trail page (menu_trail.cpp): its drawing and actions, a start
// under way, the side column's list, the risk card and what the page writes.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuTrail {
  using Action = std::function<void()>;
  MenuUi& ui;
  explicit MenuTrail(MenuUi& ui);  // hangs the page

  // Risk grade (0 fair, 1 hard, 2 dangerous) → its colour.
  static constexpr std::array<Color, 3> RISK_COL = {pal::GREEN_640, pal::ORANGE_490, pal::RED_560};
  bool starting = false;  // a start request is running
  bool raids = false;     // the side column lists the raids instead of the daily card
  int warn = 0;           // the chapter whose risk card is open; 0 none
  float warn_t = 0;       // menu clock when it opened
  // What the page writes, gathered at most once a second and whenever the
  // language, the selection, the trail state or the save's trail changes.
  struct Chapter {
    bool locked = false, done = false;
    int risk = 0;
    float frac = 0;
    std::string name, num, note, risk_text;
  };
  struct RaidRow {
    int index = 0;  // in the record's list (what a revenge run names)
    std::string text;
  };
  struct Cache {
    float at = -1;
    uint64_t stamp = 0;
    int open = 1, chapter = 1, need = 0, have = 0, tries = 0, raids = 0, pass_kind = 0, pass_n = 0;
    bool given = false, given_purple = false, given_failed = false, counts_off = false, pass_done = false, pass_ready = false,
         held = false, no_tries = false;
    float pass_frac = 0;
    int64_t ends_in = 0;
    float ends_seen = 0;  // menu clock when ends_in was read
    std::string given_text, captive, headline, pass_text, pass_reward, pass_chest, strip, day_title, ends,
        curse, rank, lead, play;
    std::array<Chapter, 3> chapters;
    std::vector<RaidRow> rows;
    int title_px = 24, curse_px = 17, strip_px = 18, given_px = 20, head_px = 26;
    int warn_ch = 0, warn_ready = 0;
    std::string warn_goal, warn_have;
  };
  Cache cache;

  void _open_trail_page();
  void _start_trail(bool daily, int revenge = -1);
  void _draw_trail(Canvas& ci);
  void _draw_trail_day(Canvas& ci, const Rect& r, const Json& state);
  void _draw_trail_warn(Canvas& ci);
  bool _trail_pass_ready() const;
  void _map_sign(Canvas& ci, Vec2 c, float s);
  void _trail_chapters(Canvas& ci, const Rect& col);
  void _trail_captive(Canvas& ci, const Rect& r);
  void _trail_side(Canvas& ci, const Rect& col);
  void _trail_pass_card(Canvas& ci, const Rect& r);
  void _trail_raid_list(Canvas& ci, const Rect& r);
  void _trail_strip(Canvas& ci, const Rect& r);
  void _trail_info_btn(Canvas& ci, Vec2 c, const char* key);  // key: a literal
  void _trail_flat_btn(Canvas& ci, const Rect& r, std::string_view text, Color colour, bool enabled, Action a,
                       int px = 24);
  void _trail_pick(int ch);
  void _trail_claim_pass();
  void _trail_claim_held();
  static uint64_t _trail_stamp();
  void _trail_cache();
};

}  // namespace qv
