#pragma once
// Fonts, shaping and glyph images. Shaping goes through FriBidi (paragraph
// direction, right-to-left runs with Latin and digits inside) and HarfBuzz
// (Arabic joining, kerning); glyphs are rasterised by FreeType into one
// shared alpha atlas. No GL here: the GL canvas uploads the atlas.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geom/types.hpp"

namespace qv {

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // A font file; null with one "FONT" log line when it is missing or broken.
  // `weight` is set on the "wght" axis when the font has one.
  static std::shared_ptr<Font> load(const std::filesystem::path& path, int weight = 400);

  uint32_t id() const { return id_; }
  int weight() const { return weight_; }
  bool has_weight_axis() const { return has_wght_; }
  const std::string& path() const { return path_; }
  // Vertical metrics at a pixel size (ascent positive up, descent positive down).
  float ascent(int px) const;
  float descent(int px) const;
  bool has_glyph(uint32_t codepoint) const;

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  Font();
  std::unique_ptr<Impl> impl_;
  uint32_t id_ = 0;
  int weight_ = 400;
  bool has_wght_ = false;
  std::string path_;
};

using FontPtr = std::shared_ptr<Font>;

// The game's two faces: the display font and the body font by weight. The
// body font ships as static files per weight; the nearest file is taken and
// its "wght" axis set when it has one.
class Fonts {
 public:
  static void set_dir(const std::filesystem::path& dir);  // default: assets/fonts
  static const std::filesystem::path& dir();
  static FontPtr display();
  static FontPtr body(int weight = 800);
  // File name of the body font for a weight (600, 700 or 800 nearest).
  static std::string body_file(int weight);
  static void reset();  // drops loaded fonts (tests)
  // While `rule` answers true (the game in Arabic), the zero of every line is
  // drawn as a narrow oval: the fonts' near-round zero reads as the Eastern
  // five to a reader of Eastern digits. Asked at each shaping; none: never.
  static void narrow_zero_when(bool (*rule)());
  static bool narrow_zero();
  // The share of its width a narrowed zero keeps, about its own middle.
  static constexpr float NARROW_ZERO = 0.56f;
};

struct ShapedGlyph {
  // Set on `index` of a zero drawn narrow (Fonts::narrow_zero): the atlas
  // rasterises the font's glyph squeezed across.
  static constexpr uint32_t NARROW = 1u << 31;
  const Font* font = nullptr;
  uint32_t index = 0;    // glyph index in the font; 0 is "no glyph"
  float x = 0, y = 0;    // position from the line's pen origin, y down
  float advance = 0;
  uint32_t cluster = 0;  // index of the first code point it came from
};

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;  // in display order, left to right
  float width = 0;                  // total advance
  float ascent = 0, descent = 0;
  // Paragraph direction: the line's first strong letter outside isolates
  // (U+2066..U+2069), so a name isolated in a sentence leaves the direction
  // to the sentence's own words; a line with no letter of its own takes the
  // first letter inside them.
  bool rtl = false;
  int px = 0;
  // Runs of one embedding level, in display order: code point start and
  // length, and the level (odd: right to left).
  struct Run {
    int start = 0, len = 0, level = 0;
  };
  std::vector<Run> runs;
};

// Shapes one line. Results are cached by (font, size, text); the cache is
// emptied when it grows past its bound, so a reference stays valid only
// until the next shape() call.
class TextShaper {
 public:
  static const ShapedLine& shape(const Font& font, std::string_view utf8, int px);
  // Shapes without touching the cache.
  static ShapedLine shape_uncached(const Font& font, std::string_view utf8, int px);
  static void set_limit(size_t entries);
  static size_t size();
  static void clear();
};

// The tight bounds of the inked pixels of `s` drawn as one line, relative to
// the pen origin (x from the line start, y from the baseline, negative above).
// For a line with no ink: (0, -0.7 px, advance width, 0.7 px).
Rect ink_box(const Font& font, std::string_view s, int px);
float text_width(const Font& font, std::string_view s, int px);

// One rasterised glyph in the shared atlas.
struct GlyphImage {
  int w = 0, h = 0;       // bitmap size in pixels
  int left = 0, top = 0;  // bitmap offset from the glyph origin (top: y down, negative above)
  int ax = 0, ay = 0;     // position in the atlas
  bool placed = false;    // false when the glyph is empty or did not fit
};

class GlyphAtlas {
 public:
  static constexpr int SIZE = 2048;
  // The glyph's image at a size and outline width (0: plain), rasterised and
  // packed on first use.
  static const GlyphImage& get(const Font& font, uint32_t glyph, int px, float outline);
  static const uint8_t* pixels();
  // Each GL texture that mirrors the atlas is a consumer with its own record
  // of rows changed since it last took them (y0 >= y1: nothing new).
  static int add_consumer();
  static void take_dirty(int consumer, int& y0, int& y1);
  // Bumped whenever the atlas is emptied (it is when full).
  static uint32_t generation();
  static bool full();
  static void reset();
  static size_t glyph_count();
};

// UTF-8 to code points; bad bytes become U+FFFD.
std::u32string utf8_to_u32(std::string_view s);

}  // namespace qv
