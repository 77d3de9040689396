#pragma once
// Today's minigame panel (menu_daily.cpp): its drawing and actions, the test
// advert card and what the card, the board and the rewards write.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuDaily {
  MenuUi& ui;
  explicit MenuDaily(MenuUi& ui);  // hangs the panel

  float ad_t = 0;  // the test advert card's seconds left; 0: no card
  // What the panel shows, gathered at most once a second and when the
  // language, the service's busy flag or the paid list changes.
  struct Cache {
    float at = -1;
    bool arabic = false, busy = false, ready = false, offered = false, live = false, full = true;
    size_t paid = 0;
    int left = 0, total = 0, ads = 0, nrows = 0, nprizes = 0, paid_rank = 0, paid_coins = 0, hint_px = 16;
    Color rare;
    std::string game, name, hint, ends, board_note, foot, crowd, paid_line, paid_coin_text, paid_card_text;
    struct Row {
      int place = 0;
      bool own = false;
      std::string face, name, score;
    };
    std::array<Row, 10> rows;
    struct Prize {
      int first = 0, last = 0;
      std::string places, coins, cards;
    };
    std::array<Prize, 8> prizes;
  };
  Cache cache;

  void _draw_daily(Canvas& ci);
  void _daily_play();
  void _daily_ad();
  void _daily_ad_done(const std::string& ticket = "");
  // Today's game has a screen to open (no try is taken without one).
  static bool _daily_can_play(std::string_view game);
  // One more try can be asked for: an advert service, else the test card
  // only where an untested try cannot reach a backend that owns progress.
  static bool _daily_ad_offered();
  static constexpr Color DAILY_TRY = pal::GREEN, DAILY_SPENT = pal::TAUPE_550;
  void _daily_gather();
  void _daily_card(Canvas& ci, const Rect& r);
  void _daily_board(Canvas& ci, const Rect& r);
  void _daily_rewards(Canvas& ci, const Rect& r);
  void _daily_overlay(Canvas& ci);
};

}  // namespace qv
