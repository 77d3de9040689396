#pragma once
// Multi-line text: words broken into lines by measured width (a word wider
// than the line is broken between letters), each line laid out in the
// text's own direction. Results are cached by text, size and width, so a
// paragraph drawn every frame is measured once.
#include <string>
#include <string_view>
#include <vector>

#include "platform/geom/types.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/text/font.hpp"

namespace qv {

struct WrappedText {
  std::vector<std::string> lines;
  float line_h = 0;  // baseline to baseline
  float height() const { return line_h * float(lines.size()); }
};

// How a word wider than the line is placed: broken between letters, or kept
// whole on a line of its own (it then runs past the width).
enum class WrapMode { BreakLongWords, WholeWords };

// The lines of `text` at `px` within `width`; "\n" always breaks.
const WrappedText& wrap_text(const Font& font, std::string_view text, int px, float width,
                             WrapMode mode = WrapMode::BreakLongWords);

// Draws the wrapped text in r: centred (Align::Center, also vertically) or
// from the top aligned to one side. Returns the height the lines take.
float draw_wrapped(Canvas& ci, const Font& font, std::string_view text, int px, const Rect& r, const TextStyle& style,
                   bool middle = true);

// Empties the cache (tests; the cache also empties itself when it grows).
void wrap_cache_clear();
size_t wrap_cache_size();

}  // namespace qv
