/*
 * Splits text into lines that fit a width and draws them, remembering each result. wrap_text looks
 * in the cache first; on a miss it cuts the text at line breaks, has wrap_para fill the lines and
 * stores them. draw_wrapped goes through the same cache, then places the baselines.
 */
#include "ui/wrap_text.hpp"

#include <map>
#include <tuple>

namespace qv {
namespace {

constexpr size_t kCacheMax = 600;

// The font is known by its address, not by its contents.
struct Key {
  const Font* font;
  std::string text;
  int px;
  float width;
  WrapMode mode;
};
struct KeyView {
  const Font* font;
  std::string_view text;
  int px;
  float width;
  WrapMode mode;
};
// Looks up by a view, so a hit copies nothing.
struct Less {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    // The cheap fields are compared first, and the text only when they are all equal.
    return std::tie(a.font, a.px, a.width, a.mode) < std::tie(b.font, b.px, b.width, b.mode) ||
           (std::tie(a.font, a.px, a.width, a.mode) == std::tie(b.font, b.px, b.width, b.mode) &&
            std::string_view(a.text) < std::string_view(b.text));
  }
};

std::map<Key, WrappedText, Less>& cache() {
  static std::map<Key, WrappedText, Less> c;
  return c;
}

size_t utf8_len(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // The lead byte tells the length: 0xD9 gives 2. A stray byte counts as 1 and a sequence cut
  // short is trimmed to what is left, so the caller always advances.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return i + n > s.size() ? s.size() - i : n;
}

// Breaks one paragraph (no line breaks) into lines.
void wrap_para(const Font& f, std::string_view para, int px, float width, WrapMode mode,
               std::vector<std::string>& out) {
  std::string line;
  const size_t before = out.size();
  size_t i = 0;
  while (i < para.size()) {
    while (i < para.size() && para[i] == ' ') ++i;
    size_t j = i;
    while (j < para.size() && para[j] != ' ') ++j;
    if (i >= para.size()) break;
    std::string_view word = para.substr(i, j - i);
    std::string tried = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (text_width(f, tried, px) <= width) {
      line = std::move(tried);
    } else {
      if (!line.empty()) out.push_back(std::move(line));
      // A moved-from string has no specified content, so it is cleared before reuse.
      line.clear();
      // A word too long for a line of its own goes letter by letter.
      if (mode == WrapMode::BreakLongWords && text_width(f, word, px) > width) {
        std::string piece;
        for (size_t k = 0; k < word.size();) {
          const size_t n = utf8_len(word, k);
          std::string next = piece + std::string(word.substr(k, n));
          // A piece keeps at least one character even if that alone is too wide; otherwise empty
          // lines would be pushed.
          if (!piece.empty() && text_width(f, next, px) > width) {
            out.push_back(std::move(piece));
            piece = std::string(word.substr(k, n));
          } else {
            piece = std::move(next);
          }
          k += n;
        }
        // The rest of the broken word stays open, so following words can join its line.
        line = std::move(piece);
      } else {
        line = std::string(word);
      }
    }
    i = j;
  }
  // A blank paragraph still takes its line.
  if (!line.empty() || out.size() == before) out.push_back(std::move(line));
}

}  // namespace

// The reference points into the cache and lasts until it is emptied, which a later miss can cause.
const WrappedText& wrap_text(const Font& font, std::string_view text, int px, float width, WrapMode mode) {
  auto& c = cache();
  auto it = c.find(KeyView{&font, text, px, width, mode});
  if (it != c.end()) return it->second;
  Key k{&font, std::string(text), px, width, mode};
  // Emptied before the new entry goes in, so the result returned below survives.
  if (c.size() >= kCacheMax) c.clear();
  WrappedText w;
  w.line_h = (font.ascent(px) + font.descent(px)) * 1.18f;
  size_t a = 0;
  // Text ending in "\n" gets a final blank line, and empty text gives one empty line.
  while (true) {
    const size_t b = text.find('\n', a);
    wrap_para(font, text.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a), px, width, mode, w.lines);
    if (b == std::string_view::npos) break;
    a = b + 1;
  }
  return c.emplace(std::move(k), std::move(w)).first->second;
}

float draw_wrapped(Canvas& ci, const Font& font, std::string_view text, int px, const Rect& r, const TextStyle& style,
                   bool middle) {
  const WrappedText& w = wrap_text(font, text, px, r.w);
  const float total = w.height();
  // Text taller than r sticks out equally at both ends: 120 in a height of 100 starts 10 above
  // r.y.
  float y = middle ? r.y + (r.h - total) / 2 : r.y;
  TextStyle st = style;
  st.width = r.w;
  for (const auto& line : w.lines) {
    // Half the extra spacing goes above the line. Ascent 20 and descent 5 give line_h 29.5 and a
    // baseline 22.25 below y.
    ci.text(font, px, line, {r.x, y + font.ascent(px) + (w.line_h - font.ascent(px) - font.descent(px)) / 2}, st);
    y += w.line_h;
  }
  return total;
}

void wrap_cache_clear() { cache().clear(); }
size_t wrap_cache_size() { return cache().size(); }

}  // namespace qv
