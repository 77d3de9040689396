/*
 * Loads font files, shapes UTF-8 text into positioned glyphs and renders glyphs into one shared
 * 8-bit atlas. A line passes through code points, bidi runs and HarfBuzz into the shape cache; the
 * glyph indices it yields are the keys for the atlas, which renders with FreeType on a miss. Font
 * ids tie both caches to a font, and Fonts::reset() empties fonts, shaped lines and atlas
 * together. The state sits in function statics without locks, so calls must not overlap across
 * threads. References handed out by either cache last only until that cache is emptied.
 */
#include "platform/text/font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include <fribidi.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "core/files.hpp"
#include "core/log.hpp"

namespace qv {

namespace {

FT_Library ft_lib() {
  // Runs once; a failed init leaves null for the life of the process, and Font::load() checks for
  // it.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) log::line("FONT", "FreeType init failed");
    return l;
  }();
  return lib;
}

uint32_t next_font_id() {
  static uint32_t n = 0;
  // Ids start at 1 and are not handed out again after a font goes, so a new font can't match cache
  // entries left by an old one, as it could with a reused address.
  return ++n;
}

}  // namespace

struct Font::Impl {
  // Neither library copies these bytes, so they must not change once the face and blob exist. The
  // destructor body runs before members are destroyed, so the bytes outlive both.
  std::string bytes;  // the file, kept alive for FreeType and HarfBuzz
  FT_Face face = nullptr;
  hb_blob_t* blob = nullptr;
  hb_face_t* hface = nullptr;
  hb_font_t* hfont = nullptr;
  // The pixel size last set on the face; set_px() skips the FreeType call when it hasn't changed.
  int ft_px = 0;
  FT_Stroker stroker = nullptr;
  int upem = 1000;
  // The font maps U+2026 to a glyph no wider than one full stop (the display
  // face draws a single dot there): the shaper sets three full stops instead.
  bool dots_for_ellipsis = false;
  uint32_t stop_glyph = 0;

  void set_px(int px) {
    if (px != ft_px) {
      FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
      ft_px = px;
    }
  }
  ~Impl() {
    if (stroker) FT_Stroker_Done(stroker);
    if (hfont) hb_font_destroy(hfont);
    if (hface) hb_face_destroy(hface);
    if (blob) hb_blob_destroy(blob);
    if (face) FT_Done_Face(face);
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, since unique_ptr needs the full type to delete it.
Font::~Font() = default;

// Returns null when the file is missing, empty or unreadable; the early returns rely on ~Impl() to
// release whatever was made by then. The weight only has an effect on a font with a "wght" axis,
// otherwise it is just recorded.
std::shared_ptr<Font> Font::load(const std::filesystem::path& path, int weight) {
  auto bytes = files::read_text(path);
  if (!bytes || bytes->empty()) {
    log::f("FONT", "missing font %s", path.string());
    return nullptr;
  }
  std::shared_ptr<Font> f(new Font());
  Impl& im = *f->impl_;
  im.bytes = std::move(*bytes);
  if (!ft_lib() || FT_New_Memory_Face(ft_lib(), reinterpret_cast<const FT_Byte*>(im.bytes.data()),
                                      FT_Long(im.bytes.size()), 0, &im.face) != 0) {
    log::f("FONT", "cannot read font %s", path.string());
    return nullptr;
  }
  im.blob = hb_blob_create(im.bytes.data(), unsigned(im.bytes.size()), HB_MEMORY_MODE_READONLY,
                           nullptr, nullptr);
  im.hface = hb_face_create(im.blob, 0);
  im.hfont = hb_font_create(im.hface);
  hb_ot_font_set_funcs(im.hfont);
  // Some faces report 0 units per em; the fallback keeps ascent() and descent() from dividing by
  // zero.
  im.upem = int(im.face->units_per_EM ? im.face->units_per_EM : 1000);
  f->id_ = next_font_id();
  f->weight_ = weight;
  f->path_ = path.string();

  // A variable font: set the weight on its "wght" axis in both libraries.
  if (FT_HAS_MULTIPLE_MASTERS(im.face)) {
    FT_MM_Var* mm = nullptr;
    if (FT_Get_MM_Var(im.face, &mm) == 0) {
      std::vector<FT_Fixed> coords(mm->num_axis);
      bool found = false;
      for (FT_UInt i = 0; i < mm->num_axis; ++i) {
        // Every axis needs a coordinate, so the ones other than weight get their default.
        coords[i] = mm->axis[i].def;
        if (mm->axis[i].tag == FT_MAKE_TAG('w', 'g', 'h', 't')) {
          // Design coordinates are 16.16 fixed point: 700 becomes 700 * 65536 = 45875200, then is
          // held to the axis range.
          FT_Fixed v = FT_Fixed(weight) << 16;
          coords[i] = std::clamp(v, mm->axis[i].minimum, mm->axis[i].maximum);
          found = true;
        }
      }
      if (found) {
        FT_Set_Var_Design_Coordinates(im.face, mm->num_axis, coords.data());
        // HarfBuzz keeps its own variation state; without this it would measure advances at the
        // default weight while FreeType drew the chosen one.
        hb_variation_t var{HB_TAG('w', 'g', 'h', 't'), float(weight)};
        hb_font_set_variations(im.hfont, &var, 1);
        f->has_wght_ = true;
      }
      FT_Done_MM_Var(ft_lib(), mm);
    }
  }
  hb_codepoint_t dots = 0, stop = 0;
  if (hb_font_get_nominal_glyph(im.hfont, 0x2026, &dots) && hb_font_get_nominal_glyph(im.hfont, '.', &stop)) {
    const hb_position_t wd = hb_font_get_glyph_h_advance(im.hfont, dots), ws = hb_font_get_glyph_h_advance(im.hfont, stop);
    // Both advances are in the same font scale, so only their ratio counts: a stop of 250 with an
    // ellipsis of 260 turns the replacement on (260 < 500), an ellipsis of 750 leaves it off.
    if (ws > 0 && wd < 2 * ws) {
      im.dots_for_ellipsis = true;
      im.stop_glyph = stop;
    }
  }
  FT_Stroker_New(ft_lib(), &im.stroker);
  return f;
}

float Font::ascent(int px) const {
  // Font units to pixels: an ascender of 900 at 1000 units per em and 20 px gives 18.
  return float(impl_->face->ascender) * px / float(impl_->upem);
}
float Font::descent(int px) const {
  // FreeType's descender is normally negative, below the baseline, so the sign is turned to give a
  // positive depth.
  return -float(impl_->face->descender) * px / float(impl_->upem);
}
bool Font::has_glyph(uint32_t cp) const { return FT_Get_Char_Index(impl_->face, cp) != 0; }

// ---- Fonts -----------------------------------------------------------------

namespace {
struct FontState {
  std::filesystem::path dir = "assets/fonts";
  FontPtr display;
  // Set before the load, so a missing file is tried and logged once and not on each call; reset()
  // allows another try.
  bool display_tried = false;
  std::map<int, FontPtr> body;
  bool (*narrow_zero)() = nullptr;
};
FontState& fonts() {
  static FontState s;
  return s;
}
}  // namespace

void Fonts::set_dir(const std::filesystem::path& dir) {
  fonts().dir = dir;
  // Drops what came from the old folder; fonts load again on their next request.
  reset();
}
const std::filesystem::path& Fonts::dir() { return fonts().dir; }

void Fonts::reset() {
  fonts().display.reset();
  fonts().display_tried = false;
  fonts().body.clear();
  // Shaped glyphs hold plain pointers to their Font, so cached lines must go when the fonts are
  // released.
  TextShaper::clear();
  GlyphAtlas::reset();
}

FontPtr Fonts::display() {
  auto& s = fonts();
  if (!s.display_tried) {
    s.display_tried = true;
    s.display = Font::load(s.dir / "Lalezar-Regular.ttf", 400);
  }
  return s.display;
}

void Fonts::narrow_zero_when(bool (*rule)()) { fonts().narrow_zero = rule; }
// With no rule set the answer is false. The rule is asked on each shape() call, so its answer may
// change at any time.
bool Fonts::narrow_zero() { return fonts().narrow_zero && fonts().narrow_zero(); }

std::string Fonts::body_file(int weight) {
  // For example 600 gives the SemiBold file, 700 the Bold one and 800 this one.
  if (weight >= 750) return "BalooBhaijaan2.ttf";  // 800
  if (weight >= 650) return "BalooBhaijaan2-Bold.ttf";
  return "BalooBhaijaan2-SemiBold.ttf";
}

FontPtr Fonts::body(int weight) {
  auto& s = fonts();
  // Keyed by the exact weight: 600 and 620 read the same file but become two fonts with their own
  // ids and cache entries.
  auto it = s.body.find(weight);
  if (it != s.body.end()) return it->second;
  FontPtr f = Font::load(s.dir / body_file(weight), weight);
  s.body.emplace(weight, f);  // a miss is remembered too
  return f;
}

// ---- UTF-8 -----------------------------------------------------------------

std::u32string utf8_to_u32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    int len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 || (c >> 4) == 14 || (c >> 3) == 30) {
      len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
      if (i + len <= s.size()) {
        // Keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4. C3 A9 gives 3,
        // then (3 << 6) | 0x29 = 0xE9.
        uint32_t v = c & (0x3F >> (len - 1));
        bool ok = true;
        for (int k = 1; k < len; ++k) {
          unsigned char d = static_cast<unsigned char>(s[i + k]);
          if ((d >> 6) != 2) { ok = false; break; }
          v = (v << 6) | (d & 0x3F);
        }
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Overlong forms, surrogates and values above U+10FFFF have sound continuation bytes, so
        // the whole sequence becomes one U+FFFD: C0 80 decodes to 0, below the minimum of 0x80.
        // After a bad continuation byte only the lead is consumed and decoding resumes at the next
        // byte.
        if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) cp = v;
        else if (!ok) len = 1;
      } else {
        len = 1;
      }
    }
    out.push_back(cp);
    i += size_t(len);
  }
  return out;
}

// ---- Shaping ---------------------------------------------------------------

namespace {

// The first strong letter outside isolates decides, as the bidi algorithm's
// own rule does; a line whose letters all sit inside isolates (a lone
// isolated name, "%s: %s" filled) takes the first letter inside them instead
// of falling back to left to right.
FriBidiParType paragraph_base(const std::vector<FriBidiCharType>& types) {
  int depth = 0;
  FriBidiCharType inner = FRIBIDI_TYPE_ON;
  for (FriBidiCharType t : types) {
    if (t == FRIBIDI_TYPE_LRI || t == FRIBIDI_TYPE_RLI || t == FRIBIDI_TYPE_FSI) {
      ++depth;
      continue;
    }
    if (t == FRIBIDI_TYPE_PDI) {
      // A closing mark with no opener must not push the depth below zero, or later letters outside
      // isolates would no longer be seen at depth 0.
      depth = std::max(0, depth - 1);
      continue;
    }
    const bool strong = t == FRIBIDI_TYPE_LTR || t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL;
    if (!strong) continue;
    if (depth == 0) return t == FRIBIDI_TYPE_LTR ? FRIBIDI_PAR_LTR : FRIBIDI_PAR_RTL;
    // Only remembered, since a strong letter outside isolates further on still wins.
    if (inner == FRIBIDI_TYPE_ON) inner = t;
  }
  // No strong letter at all, such as digits and punctuation alone, reads left to right.
  if (inner == FRIBIDI_TYPE_ON) return FRIBIDI_PAR_LTR;
  return inner == FRIBIDI_TYPE_LTR ? FRIBIDI_PAR_LTR : FRIBIDI_PAR_RTL;
}

}  // namespace

// Lays out one line without touching the shape cache. Glyphs come out left to right with x in
// pixels from the line's start and y growing downwards. A px of 0 or less gives an empty line, and
// empty text one with only its size, ascent and descent.
ShapedLine TextShaper::shape_uncached(const Font& font, std::string_view utf8, int px) {
  ShapedLine line;
  line.px = px;
  if (px <= 0) return line;
  Font::Impl& im = *font.impl();
  line.ascent = font.ascent(px);
  line.descent = font.descent(px);
  std::u32string text = utf8_to_u32(utf8);
  const int n = int(text.size());
  if (n == 0) return line;

  // Embedding levels per code point, under the paragraph direction of
  // paragraph_base().
  std::vector<FriBidiCharType> types(static_cast<size_t>(n));
  std::vector<FriBidiBracketType> brackets(static_cast<size_t>(n));
  std::vector<FriBidiLevel> levels(static_cast<size_t>(n));
  const FriBidiChar* fs = reinterpret_cast<const FriBidiChar*>(text.data());
  fribidi_get_bidi_types(fs, n, types.data());
  fribidi_get_bracket_types(fs, n, types.data(), brackets.data());
  FriBidiParType base = paragraph_base(types);
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
    std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
  line.rtl = FRIBIDI_IS_RTL(base);

  // Runs of one level in logical order, then the visual order (rule L2:
  // from the highest level down to the lowest odd one, reverse every
  // sequence of runs at that level or above).
  struct Run { int start, len; int level; };
  std::vector<Run> runs;
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && levels[size_t(j)] == levels[size_t(i)]) ++j;
    runs.push_back({i, j - i, int(levels[size_t(i)])});
    i = j;
  }
  // minodd stays at 1000 when no run is right to left, so the reversing loop below never starts.
  int maxl = 0, minodd = 1000;
  for (auto& r : runs) {
    maxl = std::max(maxl, r.level);
    if (r.level & 1) minodd = std::min(minodd, r.level);
  }
  // Runs A B C D E at levels 0 1 2 1 0: level 2 reverses C alone, level 1 reverses B C D, and the
  // order becomes A D C B E.
  for (int lv = maxl; lv >= minodd && lv > 0; --lv) {
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < lv) { ++i; continue; }
      size_t j = i;
      while (j < runs.size() && runs[j].level >= lv) ++j;
      std::reverse(runs.begin() + long(i), runs.begin() + long(j));
      i = j;
    }
  }

  line.runs.reserve(runs.size());
  for (const Run& r : runs) line.runs.push_back({r.start, r.len, r.level});

  // The HarfBuzz font is shared by all sizes, so the scale is set on each call. 64 units a pixel
  // is why positions are divided by 64 below: at 16 px an em is 1024 units.
  hb_font_set_scale(im.hfont, px * 64, px * 64);
  hb_codepoint_t zero = 0;
  // Zero doubles as "don't narrow": the rule is off or the font has no digit zero.
  if (!Fonts::narrow_zero() || !hb_font_get_nominal_glyph(im.hfont, '0', &zero)) zero = 0;
  // What the squeeze takes off the zero's ink, taken off its advance too, so
  // it keeps its side bearings rather than standing in a gap ("1 0", "0 :17").
  float zero_cut = 0;
  hb_glyph_extents_t zero_ink{};
  if (zero != 0 && hb_font_get_glyph_extents(im.hfont, zero, &zero_ink))
    zero_cut = (1.0f - Fonts::NARROW_ZERO) * float(std::abs(zero_ink.width)) / 64.0f;
  hb_buffer_t* buf = hb_buffer_create();
  float pen = 0;
  for (const Run& r : runs) {
    // Clearing also forgets the last run's direction and script, so both are set anew for each
    // run.
    hb_buffer_clear_contents(buf);
    // The whole line goes in as context so joining sees across run edges.
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), n, unsigned(r.start), r.len);
    // Must come before the guess, which fills in only what is unset; a guessed direction could
    // contradict the bidi level.
    hb_buffer_set_direction(buf, (r.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(im.hfont, buf, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    // HarfBuzz returns right-to-left runs already in visual order, so the pen moves rightwards in
    // every run.
    for (unsigned k = 0; k < count; ++k) {
      ShapedGlyph g;
      g.font = &font;
      g.index = info[k].codepoint;
      // An index into the whole line's code points, not into the run, which is why text[g.cluster]
      // works below.
      g.cluster = info[k].cluster;
      g.x = pen + pos[k].x_offset / 64.0f;
      // HarfBuzz has y pointing up, the line has it pointing down.
      g.y = -pos[k].y_offset / 64.0f;
      g.advance = pos[k].x_advance / 64.0f;
      if (im.dots_for_ellipsis && g.cluster < unsigned(n) && text[g.cluster] == 0x2026) {
        const float stop = hb_font_get_glyph_h_advance(im.hfont, im.stop_glyph) / 64.0f;
        // The three stops move the pen themselves, so the normal advance is skipped: a 4 px stop
        // moves it 12 px. All three keep the ellipsis's cluster.
        for (int d = 0; d < 3; ++d) {
          ShapedGlyph s = g;
          s.index = im.stop_glyph;
          s.x = pen;
          s.advance = stop;
          pen += stop;
          line.glyphs.push_back(s);
        }
        continue;
      }
      // Only the zero's own glyph: a ligature or another letter keeps its shape.
      if (zero != 0 && g.index == zero && g.cluster < unsigned(n) && text[g.cluster] == '0') {
        // The flag travels inside the index, so the atlas keeps the narrow zero apart from the
        // plain one and GlyphAtlas::get() knows to squeeze it.
        g.index |= ShapedGlyph::NARROW;
        // The atlas squeezes about the ink's middle, which moves the left edge right by half the
        // cut; this puts it back. Taking the full cut off the advance then keeps the right bearing
        // too.
        g.x -= 0.5f * zero_cut;
        g.advance -= zero_cut;
      }
      pen += g.advance;
      line.glyphs.push_back(g);
    }
  }
  hb_buffer_destroy(buf);
  // The sum of the advances; the ink may be narrower or stick out, see ink_box().
  line.width = pen;
  return line;
}

namespace {
struct ShapeKey {
  uint32_t font;
  int px;
  // Part of the key because the same text yields other glyphs and widths when the rule changes.
  // The hash leaves it out, which costs at most a collision.
  bool narrow_zero;
  std::string text;
  bool operator==(const ShapeKey&) const = default;
};
struct ShapeKeyHash {
  size_t operator()(const ShapeKey& k) const {
    return std::hash<std::string>()(k.text) ^ (size_t(k.font) * 0x9E3779B97F4A7C15ULL) ^ (size_t(k.px) << 20);
  }
};
struct ShapeCache {
  std::unordered_map<ShapeKey, ShapedLine, ShapeKeyHash> map;
  size_t limit = 4096;
  // Reused for each lookup so a hit needn't allocate a new string; a miss copies it into the map.
  ShapeKey probe;
};
ShapeCache& shape_cache() {
  static ShapeCache c;
  return c;
}
}  // namespace

// The returned reference survives later inserts, as unordered_map nodes don't move, but not the
// clear below. Don't hold it across another shape() call, which may be the one that empties the
// cache.
const ShapedLine& TextShaper::shape(const Font& font, std::string_view utf8, int px) {
  ShapeCache& c = shape_cache();
  c.probe.font = font.id();
  c.probe.px = px;
  c.probe.narrow_zero = Fonts::narrow_zero();
  c.probe.text.assign(utf8.data(), utf8.size());
  auto it = c.map.find(c.probe);
  if (it != c.map.end()) return it->second;
  // Drops everything instead of tracking age: at a limit of 4096, the next new line empties the
  // map and becomes its only entry.
  if (c.map.size() >= c.limit) c.map.clear();
  return c.map.emplace(c.probe, shape_uncached(font, utf8, px)).first->second;
}

// Lowering the limit evicts nothing by itself; the next miss does.
void TextShaper::set_limit(size_t entries) { shape_cache().limit = std::max<size_t>(1, entries); }
size_t TextShaper::size() { return shape_cache().map.size(); }
void TextShaper::clear() { shape_cache().map.clear(); }

// ---- Glyph atlas -----------------------------------------------------------

namespace {
struct GlyphKey {
  uint32_t font, glyph;
  // The outline is counted in quarter pixels, so 1.5 is stored as 6, and widths that round to the
  // same quarter share one image.
  int px, outline_q;
  bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    uint64_t h = (uint64_t(k.font) << 40) ^ (uint64_t(k.glyph) << 16) ^ (uint64_t(k.px) << 8) ^ uint64_t(k.outline_q);
    return std::hash<uint64_t>()(h * 0x9E3779B97F4A7C15ULL);
  }
};
struct Atlas {
  std::vector<uint8_t> px = std::vector<uint8_t>(size_t(GlyphAtlas::SIZE) * GlyphAtlas::SIZE, 0);
  std::unordered_map<GlyphKey, GlyphImage, GlyphKeyHash> glyphs;
  // The next free spot on the current shelf and that shelf's tallest glyph; starting at 1 leaves
  // an empty border pixel.
  int shelf_x = 1, shelf_y = 1, shelf_h = 0;
  // Rows y0 up to but not including y1 changed; the default, y0 above y1, means nothing did.
  struct Dirty { int y0 = GlyphAtlas::SIZE, y1 = 0; };
  std::vector<Dirty> dirty;  // one per consumer
  uint32_t gen = 1;
  bool full = false;
  bool full_logged = false;
};
Atlas& atlas() {
  static Atlas a;
  return a;
}

// Places a w×h block with one pixel of padding; false when the atlas is full.
bool pack(Atlas& a, int w, int h, int& x, int& y) {
  const int S = GlyphAtlas::SIZE;
  if (w + 2 > S || h + 2 > S) return false;
  // The row is used up, so a new shelf opens below the tallest glyph: after a 12-pixel shelf at y
  // 1 the next starts at 1 + 12 + 1 = 14.
  if (a.shelf_x + w + 1 > S) {
    a.shelf_y += a.shelf_h + 1;
    a.shelf_x = 1;
    a.shelf_h = 0;
  }
  if (a.shelf_y + h + 1 > S) return false;
  x = a.shelf_x;
  y = a.shelf_y;
  a.shelf_x += w + 1;
  a.shelf_h = std::max(a.shelf_h, h);
  return true;
}
}  // namespace

// A glyph that fails to load, or has no ink such as a space, is stored too, so it isn't rendered
// again. The reference to a stored image stays good until reset().
const GlyphImage& GlyphAtlas::get(const Font& font, uint32_t glyph, int px, float outline) {
  Atlas& a = atlas();
  GlyphKey key{font.id(), glyph, px, int(std::lround(outline * 4))};
  auto it = a.glyphs.find(key);
  if (it != a.glyphs.end()) return it->second;
  GlyphImage gi;
  Font::Impl& im = *font.impl();
  im.set_px(px);
  const bool narrow = (glyph & ShapedGlyph::NARROW) != 0;
  // The narrow flag is not part of the font's index and must be masked off. Embedded bitmaps are
  // refused because the squeeze and the stroke need an outline.
  if (px > 0 && FT_Load_Glyph(im.face, glyph & ~ShapedGlyph::NARROW, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0) {
    FT_GlyphSlot slot = im.face->glyph;
    if (narrow && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // Squeezed across about its middle; the shaper has drawn its neighbours in by what it loses.
      FT_BBox box;
      // Measured before the transform, as the shift below needs the middle of the original ink.
      FT_Outline_Get_CBox(&slot->outline, &box);
      const FT_Matrix m{FT_Fixed(Fonts::NARROW_ZERO * 65536.0f), 0, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &m);
      const double mid = 0.5 * double(box.xMin + box.xMax);
      // Scaling works about x = 0 and so drags the middle along; this brings it back. With a
      // factor of 0.75, a middle at 320 would land on 240 and be moved by 80.
      FT_Outline_Translate(&slot->outline, FT_Pos(std::lround(mid * (1.0 - Fonts::NARROW_ZERO))), 0);
    }
    FT_Glyph g = nullptr;
    if (FT_Get_Glyph(im.face->glyph, &g) == 0) {
      if (key.outline_q > 0 && g->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The stroke grows the glyph by half the width on each side.
        FT_Stroker_Set(im.stroker, FT_Fixed(outline * 0.5f * 64), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        // Takes the outer border, which fills solid rather than leaving a ring, and frees the
        // glyph it replaces. An outline of 2 has a radius of 1 px, 64 units.
        FT_Glyph_StrokeBorder(&g, im.stroker, 0, 1);
      }
      if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
        const FT_Bitmap& bm = bg->bitmap;
        gi.w = int(bm.width);
        gi.h = int(bm.rows);
        gi.left = bg->left;
        // FreeType counts up from the baseline to the top row; negated, it is an offset in y-down
        // space.
        gi.top = -bg->top;
        if (gi.w > 0 && gi.h > 0) {
          int x = 0, y = 0;
          if (pack(a, gi.w, gi.h, x, y)) {
            // Copied row by row because the bitmap's pitch may differ from its width.
            for (int r = 0; r < gi.h; ++r)
              std::memcpy(&a.px[size_t(y + r) * SIZE + size_t(x)], bm.buffer + ptrdiff_t(r) * bm.pitch,
                          size_t(gi.w));
            gi.ax = x;
            gi.ay = y;
            gi.placed = true;
            // Each consumer has its own span, so one taking its rows doesn't hide them from
            // another.
            for (auto& d : a.dirty) {
              d.y0 = std::min(d.y0, y);
              d.y1 = std::max(d.y1, y + gi.h);
            }
          } else {
            a.full = true;
            if (!a.full_logged) log::line("FONT", "glyph atlas full; emptied at the end of the frame");
            a.full_logged = true;
            // Not stored: it is tried again once the atlas has been emptied.
            FT_Done_Glyph(g);
            // Carries the size and offsets, so measuring still works, but no place in the atlas.
            // The next glyph that doesn't fit overwrites it, so read it before calling get()
            // again.
            static GlyphImage scratch;
            scratch = gi;
            return scratch;
          }
        }
      }
      FT_Done_Glyph(g);
    }
  }
  return a.glyphs.emplace(key, gi).first->second;
}

const uint8_t* GlyphAtlas::pixels() { return atlas().px.data(); }
int GlyphAtlas::add_consumer() {
  Atlas& a = atlas();
  a.dirty.push_back({0, SIZE});  // a new texture needs everything
  return int(a.dirty.size() - 1);
}
void GlyphAtlas::take_dirty(int consumer, int& y0, int& y1) {
  Atlas& a = atlas();
  if (consumer < 0 || size_t(consumer) >= a.dirty.size()) {
    y0 = 0;
    y1 = SIZE;
    return;
  }
  y0 = a.dirty[size_t(consumer)].y0;
  y1 = a.dirty[size_t(consumer)].y1;
  // Taking the span empties it, so the caller must upload those rows now; y0 above y1 means there
  // is nothing to upload.
  a.dirty[size_t(consumer)] = {SIZE, 0};
}
uint32_t GlyphAtlas::generation() { return atlas().gen; }
bool GlyphAtlas::full() { return atlas().full; }
size_t GlyphAtlas::glyph_count() { return atlas().glyphs.size(); }
void GlyphAtlas::reset() {
  Atlas& a = atlas();
  a.glyphs.clear();
  std::fill(a.px.begin(), a.px.end(), uint8_t(0));
  a.shelf_x = a.shelf_y = 1;
  a.shelf_h = 0;
  // Consumers keep their ids and are told to take the whole cleared picture.
  for (auto& d : a.dirty) d = {0, SIZE};
  a.full = false;
  // Tells holders of atlas positions that those no longer point at their glyphs.
  ++a.gen;
}

// ---- Measuring -------------------------------------------------------------

Rect ink_box(const Font& font, std::string_view s, int px) {
  // Holding this reference through the loop works because GlyphAtlas::get() never touches the
  // shape cache.
  const ShapedLine& line = TextShaper::shape(font, s, px);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const ShapedGlyph& g : line.glyphs) {
    // Index 0 is the font's missing-glyph shape, which doesn't count as ink.
    if (g.index == 0) continue;
    const GlyphImage& gi = GlyphAtlas::get(font, g.index, px, 0);
    if (gi.w <= 0 || gi.h <= 0) continue;
    float gx = g.x + float(gi.left), gy = g.y + float(gi.top);
    x0 = std::min(x0, gx);
    x1 = std::max(x1, gx + float(gi.w));
    y0 = std::min(y0, gy);
    y1 = std::max(y1, gy + float(gi.h));
  }
  if (x1 > x0 && y1 > y0) return {x0, y0, x1 - x0, y1 - y0};
  return {0, -0.7f * float(px), line.width, 0.7f * float(px)};
}

float text_width(const Font& font, std::string_view s, int px) {
  return TextShaper::shape(font, s, px).width;
}

}  // namespace qv
