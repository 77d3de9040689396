#pragma once
// The start-up card: key art and the game's logo over the first screen for a
// moment (or, on the web, until a tap), then a fade. A 2D layer above the
// wipe; it takes every press while shown and frees itself when done.
#include "ui/transition.hpp"

namespace qv {

class TitleCard : public Overlay {
 public:
  static constexpr double HOLD = 1.5;   // s fully shown
  static constexpr double FADE = 0.55;  // s fading out
  static constexpr int ORDER = 110;

  TitleCard() : Overlay(ORDER, "title_card") {}

  // Stay at the end of the hold until a tap or a key.
  bool wait_tap = false;

  void process(double dt) override;
  void draw(Canvas& ci) override;
  void press(Vec2 p) override;
  bool key(bool repeat) override;

  double age() const { return age_; }
  bool tapped() const { return tapped_; }
  // Overall opacity at the current age.
  float opacity() const;
  // Opacity of the tap hint (0 when not waiting for a tap).
  float hint() const;

 private:
  void tap();
  double age_ = 0;
  double clock_ = 0;  // seconds since the card was made (the beat without a tree)
  bool tapped_ = false;
  bool done_ = false;
};

}  // namespace qv
