#pragma once
// Cosmetic style items as drawn: avatar rings and card borders for the nine
// frame items, notched banners for titles. Which ids exist and what kind they
// are comes from StyleRules; the look of each frame lives here.
#include <string_view>

#include "platform/geom/types.hpp"
#include "platform/gfx/canvas.hpp"
#include "ui/palette.hpp"

namespace qv {

class CardFrame {
 public:
  CardFrame() = delete;

  static constexpr Color INK = pal::INK;
  static constexpr Color GOLD = pal::GOLD;
  static constexpr Color GOLD_DARK = pal::GOLD_DARK;

  struct Look {
    std::string_view id;
    Color band;  // ring band and card border band
    Color line;  // card border's outer stripe
  };
  // The nine frame items' colours; nullptr for any other id.
  static const Look* look_of(std::string_view id);

  // The frame `id` as a ring just outside the avatar circle (c, r).
  static void ring(Canvas& ci, Vec2 c, float r, std::string_view id, float t);
  // The frame `id` as a border straddling the edge of the card `r`.
  static void rect(Canvas& ci, const Rect& r, std::string_view id, float t, float corner = 18.0f);
  // The title `id` as a banner in the row `r`, text at `px` or smaller;
  // side 0 centres it, < 0 hugs r's left end, > 0 its right end.
  static void title(Canvas& ci, const Rect& r, std::string_view id, int px, int side = 0);
  // A small gold cup standing on `base` (the middle of its foot), in units of u.
  static void _cup(Canvas& ci, Vec2 base, float u);

  // Ring geometry (shared with tests): band width and full-circle points.
  static float ring_width(float r);
  static int ring_segments(float r);
  static float border_width(const Rect& r);
};

}  // namespace qv
