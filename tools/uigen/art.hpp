#pragma once
// The UI pictures: each design is drawn in its full-size units and rendered at
// a scale (1 full, 0.5 "_s", 0.25 "_xs").
#include <string>
#include <vector>

#include "platform/image/image.hpp"
#include "platform/text/font.hpp"

namespace qv::uigen {

struct NineArt {
  std::string name;
  int w, h;  // full size in pixels
};

// Every nine-patch art and its full size.
const std::vector<NineArt>& nine_arts();
Image nine_art(const std::string& name, float k);

// Icons under icons/, 128 × 128.
const std::vector<std::string>& icon_names();
Image icon_art(const std::string& name);

Image sadu_art();
Image glow_art();
// The game's name as a wordmark; empty when the font is missing.
Image wordmark(const Font* display, const std::string& text);

}  // namespace qv::uigen
