#pragma once
// The merchant's minigame: a carpet of face-down cards beside a market
// stall, every good on two of them. Two equal goods turned one after the
// other make a deal; a cleared carpet adds seconds and a larger one is dealt.
#include <array>
#include <map>
#include <string_view>
#include <vector>

#include "game/mini/tajir.hpp"
#include "view/games/minigame.hpp"

namespace qv {

class MarketDeals : public MiniGame {
 public:
  using Rules = mini::tajir::Rules;
  using Size = Rules::Size;
  static constexpr std::array<Size, 3> BOARDS = Rules::BOARDS;
  static constexpr std::array<std::string_view, 10> GOODS = {"coin",  "gem",    "key",   "scroll", "chest",
                                                             "dates", "dallah", "pearl", "spice",  "silk"};
  static constexpr double CLEAR_TIME = Rules::CLEAR_TIME, FLIP = 0.16, SETTLE = 0.75, NEXT_DEAL = Rules::NEXT_DEAL;
  // The carpet's area at 1280 x 720; on other sizes it keeps its offset
  // from the content's centre.
  static constexpr float AREA_X = 470, AREA_Y = 128, AREA_W = 780, AREA_H = 560, CARD_MAX = 124, CARD_GAP = 14;

  struct Card {
    int good = 0;  // index into GOODS
    Rect rect;
    bool up = false;
    bool matched = false;
    bool seen = false;
    bool was_seen = false;
    float flip = 0;
    float pop = 0;
    float in = 0;
  };

  std::vector<Card> tiles;
  int board = 0;
  std::vector<int> open;
  double settle_t = 0;
  double deal_t = 0;
  // Autoplay: card index to good, and its thinking delay.
  std::map<int, int> memory;
  double think = 0.4;
  // The cards of the current carpet (columns, rows).
  Size size{4, 3};

  void _setup() override;
  void _play(double dt) override;
  void _waiting(double dt) override { _animate(dt); }
  void _after(double dt) override { _animate(dt); }
  void _reset() override;
  void press(Vec2 at) override;
  void draw_play(Canvas& ci) override;
  void autoplay(double dt) override;

  void deal();
  void turn(int i);
  void turn_back();
  // Lays the cards' squares out for the current content size.
  void place();
  // Top left of the block of cards and the card size for this carpet.
  Vec2 block_corner() const;
  float card_size() const;
  Rect carpet_rect() const;

  void _animate(double dt);
  void _scene();
  static void draw_good(Canvas& ci, int good, Vec2 c, float s, float alpha);
};

}  // namespace qv
