// The kit's base: pictures, boxes, fonts and text.
#include "ui/ui.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "core/log.hpp"
#include "platform/gfx/gl.hpp"
#include "text/text.hpp"

namespace qv {

namespace {

// Draws pictures, boxes and text straight to a canvas and keeps the costly parts, such as loaded
// textures and measured text, in one process-wide set of maps. A cached call builds a text key in
// a scratch string, looks it up and, on a miss, makes and stores the value before drawing. Boxes
// build on one another: plate and card go through nine, which picks an art size and loads it
// through tex, while shadows go through box. Text is placed by its measured ink. The maps have no
// lock, so calls must not overlap on different threads.
struct Caches {
  std::filesystem::path dir = "assets";
  std::unordered_map<std::string, TexturePtr> tex;  // null: a remembered miss
  // Pictures read before any GL context exists: size-only stand-ins (the
  // recording canvas draws them), replaced by real textures once GL is up.
  std::unordered_map<std::string, TexturePtr> stand_ins;
  std::unordered_map<std::string, Ui::NineBox> boxes;
  std::unordered_map<std::string, Ui::FlatBox> flat;
  std::unordered_map<std::string, Rect> ink;
  std::unordered_map<std::string, TexturePtr> pics;  // by path and options; null: missing or broken
  // Two strings are needed because nine builds box_key, then calls tex, which overwrites key, and
  // still stores the box under box_key afterwards. One shared string would file the box under the
  // wrong name.
  std::string key, box_key;  // scratch, so lookups don't allocate each frame
};
Caches& caches() {
  static Caches c;
  return c;
}

// Zero padding keeps the tint at eight digits, the form box_of expects at the end of its key.
void append_hex8(std::string& out, Color c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", unsigned(c.to_rgba32()));
  out.append(buf);
}

// The bars keep neighbouring numbers apart: without them radius 1 before border 23 would read the
// same as radius 12 before border 3. Both box and flat_has build their keys here, so a lookup
// finds what a draw stored.
void flat_key(std::string& out, Color fill, int rad, Color border, int w) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%x|%d|%x|%d", unsigned(fill.to_rgba32()), rad, unsigned(border.to_rgba32()), w);
  out.assign(buf);
}

bool gl_ready() { return gl::has_context(); }

}  // namespace

// The order is side, top, bottom. The sums set the smallest rectangle that takes full-size art: a
// button at 52, 40, 48 needs a width of 104 and a height of 88.
const std::map<std::string, Ui::Margins, std::less<>> Ui::MARGINS = {
    {"panel_wood", {64, 64, 64}}, {"tile_wood", {48, 48, 48}}, {"tile_indigo", {48, 48, 48}},
    {"plate", {38, 30, 30}},      {"card", {40, 40, 40}},      {"card_frame", {40, 40, 40}},
    {"btn_gold", {52, 40, 48}},   {"btn_green", {52, 40, 48}}, {"btn_blue", {52, 40, 48}},
    {"btn_red", {52, 40, 48}},    {"btn_grey", {52, 40, 48}},
};

// The cleared maps are keyed by bare picture name, so their entries, remembered misses included,
// would go on showing the old directory's art. The picture() cache is keyed by path, and flat
// boxes and ink sizes don't depend on the directory, so those stay.
void Ui::set_asset_dir(const std::filesystem::path& dir) {
  caches().dir = dir;
  caches().tex.clear();
  caches().stand_ins.clear();
  caches().boxes.clear();
}
const std::filesystem::path& Ui::asset_dir() { return caches().dir; }

std::filesystem::path Ui::tex_path(std::string_view name) { return caches().dir / "ui" / (std::string(name) + ".png"); }

TexturePtr Ui::tex(std::string_view name) {
  Caches& c = caches();
  c.key.assign(name);
  auto it = c.tex.find(c.key);
  // A hit may be null: that is a file already found missing, which is neither looked up on disk
  // nor logged again until the cache is cleared.
  if (it != c.tex.end()) return it->second;
  const bool gl = gl_ready();
  if (!gl) {
    auto st = c.stand_ins.find(c.key);
    if (st != c.stand_ins.end()) return st->second;
  }
  const std::filesystem::path path = tex_path(name);
  std::error_code ec;
  // The error_code form doesn't throw, so a path that can't be examined counts as missing.
  if (!std::filesystem::exists(path, ec)) {
    log::f("UI", "missing picture %s; drawing without it", path.string());
    c.tex.emplace(std::string(name), nullptr);
    return nullptr;
  }
  TextureOptions opt;
  // Mipmaps keep a picture smooth when it is drawn well below its own size. The nine-patch names
  // in MARGINS don't match this test and load without them.
  opt.mipmaps = name.starts_with("icons/") || name == "glow" || name.starts_with("logo");
  if (!gl) {
    TexturePtr t = Texture::load(path, opt);
    c.stand_ins.emplace(std::string(name), t);
    return t;
  }
  TexturePtr t = Texture::load(path, opt);  // logs a broken file
  c.tex.emplace(std::string(name), t);
  return t;
}

TexturePtr Ui::picture(const std::filesystem::path& path, TextureOptions opt) {
  std::error_code ec;
  // Without GL the stand-ins are cheap and must not outlive a later context.
  if (!gl_ready()) return std::filesystem::exists(path, ec) ? Texture::load(path, opt) : nullptr;
  Caches& c = caches();
  // The options are part of the key because one file loaded two ways gives two textures. A path
  // a.png with linear and mipmaps but no repeat becomes "a.png|lm-".
  c.key.assign(path.native());
  c.key += opt.linear ? "|l" : "|n";
  c.key += opt.mipmaps ? 'm' : '-';
  c.key += opt.repeat ? 'r' : '-';
  auto it = c.pics.find(c.key);
  if (it != c.pics.end()) return it->second;
  TexturePtr t = std::filesystem::exists(path, ec) ? Texture::load(path, opt) : nullptr;
  // A null result is stored too, so a missing or broken file costs one attempt, not one per frame.
  c.pics.emplace(c.key, t);
  return t;
}

TexturePtr Ui::portrait(std::string_view id) {
  // With 1 to 40 lower-case letters, digits or underscores there can be no slash or dot, so the id
  // can't lead out of the portraits directory. An id such as "Hero" gives null because of its
  // capital.
  const bool plain = !id.empty() && id.size() <= 40 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!plain) return nullptr;
  return picture(asset_dir() / "portraits" / (std::string(id) + ".png"));
}

// Picks the largest art whose fixed edges fit. For btn_gold (52, 40, 48) at ample width, a height
// of 88 takes the full art, 80 takes "_s" with margins 26, 20, 24, and 40, being under 44, takes
// "_xs" with 13, 10, 12. A width under 104 or 52 steps down in the same way. The divisions round
// down, so plate's 38 becomes 9 at a quarter.
Ui::NineVariant Ui::nine_variant(std::string_view name, Vec2 size) {
  auto it = MARGINS.find(name);
  if (it == MARGINS.end()) return {"", {}};
  Margins m = it->second;
  if (size.y < float(m.top + m.bottom) || size.x < float(2 * m.side)) {
    if (size.y < float(m.top + m.bottom) / 2.0f || size.x < float(m.side))
      return {"_xs", {m.side / 4, m.top / 4, m.bottom / 4}};
    return {"_s", {m.side / 2, m.top / 2, m.bottom / 2}};
  }
  return {"", m};
}

void Ui::nine(Canvas& ci, std::string_view name, const Rect& rect, Color mod) {
  if (rect.empty()) return;
  NineVariant v = nine_variant(name, rect.size());
  Caches& c = caches();
  c.box_key.assign(name);
  c.box_key.append(v.suffix);
  append_hex8(c.box_key, mod);
  auto it = c.boxes.find(c.box_key);
  if (it == c.boxes.end()) {
    NineBox b;
    b.texture = std::string(name) + std::string(v.suffix);
    b.tex = tex(b.texture);
    b.margins = {float(v.margins.side), float(v.margins.top), float(v.margins.side), float(v.margins.bottom)};
    b.tint = mod;
    // A box over a stand-in (no GL yet) is not kept: the real texture
    // replaces it once GL is up.
    if (!c.tex.contains(b.texture)) {
      if (b.tex) ci.nine_patch(b.tex, rect, b.margins, b.tint);
      return;
    }
    // Fading tints make new keys every frame: keep the cache bounded.
    if (c.boxes.size() > BOXES_LIMIT) c.boxes.clear();
    // Emptying comes before this insertion: done after it, the clear would leave `it` pointing at
    // a destroyed entry, and the draw below reads through it.
    it = c.boxes.emplace(c.box_key, std::move(b)).first;
  }
  // A missing picture draws nothing (the art is generated with the build).
  if (it->second.tex) ci.nine_patch(it->second.tex, rect, it->second.margins, it->second.tint);
}

void Ui::icon(Canvas& ci, std::string_view name, Vec2 c, float size, Color mod) {
  static thread_local std::string n;  // reused: icons are asked for every frame
  n.assign("icons/");
  n.append(name);
  TexturePtr t = tex(n);
  if (!t) return;
  // The point c is the centre: size 40 at (100, 100) covers 80 to 120 on both axes.
  ci.image(t, {c.x - size * 0.5f, c.y - size * 0.5f, size, size}, mod);
}

void Ui::box(Canvas& ci, const Rect& rect, Color fill, float radius, Color border, float bw) {
  // Fractions are dropped before the key is made, and the box is drawn from these whole numbers,
  // so radius 8.9 and radius 8 share one entry and look the same.
  int rad = int(radius), w = int(bw);
  Caches& c = caches();
  flat_key(c.key, fill, rad, border, w);
  auto it = c.flat.find(c.key);
  if (it == c.flat.end()) {
    if (c.flat.size() > FLAT_LIMIT) c.flat.clear();
    it = c.flat.emplace(c.key, FlatBox{fill, border, rad, w}).first;
  }
  const FlatBox& b = it->second;
  ci.round_box(rect, float(b.radius), b.fill, b.border, float(b.bw));
}

void Ui::shadow(Canvas& ci, const Rect& rect, float radius, float drop, float alpha) {
  // The border width is 0, so INK adds no edge. Call this before drawing the shape that casts the
  // shadow, or it will lie on top.
  box(ci, rect.moved({0.0f, drop}), Color(0, 0, 0, alpha), radius, INK, 0);
}

void Ui::plate(Canvas& ci, const Rect& r, float alpha) {
  // A radius of half the height gives fully round ends. The shadow keeps its 0.3 strength whatever
  // alpha the plate's art is given.
  shadow(ci, r, r.h * 0.5f, 5, 0.3f);
  nine(ci, "plate", r, Color(1, 1, 1, alpha));
}

void Ui::card(Canvas& ci, const Rect& rect, Color frame) {
  nine(ci, "card", rect);
  // The frame is a separate picture laid over the card so that its colour can change without
  // tinting the card's face.
  nine(ci, "card_frame", rect, frame);
}

void Ui::sadu(Canvas& ci, const Rect& rect) {
  if (rect.empty()) return;
  TexturePtr t = tex("sadu");
  if (!t) return;
  float tw = float(t->width()), th = float(t->height());
  // The pattern is scaled to the strip's height and repeated along it. A 200 by 100 picture in a
  // strip 250 by 50 gives tiles 100 wide; the third has 50 left and takes the first 100 source
  // pixels, so it is cut, not squeezed.
  float w = tw * rect.h / th;
  // The loop below advances by w, so a width near zero would mean a huge number of tiles, and zero
  // would never end.
  if (w <= 0.5f) return;
  for (float x = rect.x; x < rect.right(); x += w) {
    float part = std::min(w, rect.right() - x);
    ci.image(t, {x, rect.y, part, rect.h}, Color::white(), {0, 0, tw * part / w, th});
  }
}

// ---- fonts and text --------------------------------------------------------

namespace {
// The game's text follows the language's way of writing digits.
void digits_follow_language() {
  // A static's initialiser runs once, so the comma expression hands T::arabic to the fonts on the
  // first call and later calls cost nothing. display() and font() both come through here before
  // returning a font.
  static const bool set = (Fonts::narrow_zero_when(&T::arabic), true);
  (void)set;
}
}  // namespace

FontPtr Ui::display() {
  digits_follow_language();
  return Fonts::display();
}
FontPtr Ui::font(int weight) {
  digits_follow_language();
  return Fonts::body(weight);
}
FontPtr Ui::font_for(int px) { return px >= 24 ? display() : font(800); }

void Ui::image_rounded(Canvas& ci, const TexturePtr& t, const Rect& into, const Rect& from, const Rect& shape,
                       float radius, Color tint) {
  if (!t || into.w <= 0.0f || into.h <= 0.0f) return;
  const Rect region = from.w > 0.0f && from.h > 0.0f ? from : Rect{0.0f, 0.0f, float(t->width()), float(t->height())};
  // Limiting the radius to half the shorter side keeps opposite corners from overlapping.
  const float r = std::min({radius, 0.5f * shape.w, 0.5f * shape.h});
  // How far the box's edge stands in from its side at height y.
  auto inset = [&](float y) {
    float dy = 0.0f;
    if (y < shape.y + r) dy = shape.y + r - y;
    else if (y > shape.bottom() - r) dy = y - (shape.bottom() - r);
    else return 0.0f;
    dy = std::min(dy, r);
    // This is the circle's equation. With r = 10, a row 4 below the top has dy = 6 and stands in
    // 10 - 8 = 2; at the very top dy = 10 and it stands in the full 10.
    return r - std::sqrt(r * r - dy * dy);
  };
  // The band y0..y1 of the picture, between the insets at its two edges.
  auto band = [&](float y0, float y1) {
    const float in = std::max(inset(y0), inset(y1));
    const float x0 = std::max(into.x, shape.x + in), x1 = std::min(into.right(), shape.right() - in);
    if (x1 <= x0 || y1 <= y0) return;
    // Cutting the band must not shift the picture, so the same fractions of `into` are taken from
    // the source region.
    const float u = (x0 - into.x) / into.w, v = (y0 - into.y) / into.h;
    ci.image(t, {x0, y0, x1 - x0, y1 - y0}, tint,
             {region.x + u * region.w, region.y + v * region.h, (x1 - x0) / into.w * region.w,
              (y1 - y0) / into.h * region.h});
  };
  const float top = std::max(into.y, shape.y), bottom = std::min(into.bottom(), shape.bottom());
  // The nested clamps keep top, mid0, mid1 and bottom in order even when the picture covers part
  // of the shape. For a shape from 0 to 100 with r = 20, fully covered, the rows run 0 to 20 and
  // 80 to 100, with one piece between.
  const float mid0 = std::clamp(shape.y + r, top, bottom), mid1 = std::clamp(shape.bottom() - r, mid0, bottom);
  // Wholly clear of the corners: one piece.
  if (into.y >= shape.y && into.bottom() <= shape.bottom() &&
      into.x >= shape.x + std::max(inset(into.y), inset(into.bottom())) &&
      into.right() <= shape.right() - std::max(inset(into.y), inset(into.bottom()))) {
    ci.image(t, into, tint, region);
    return;
  }
  for (float y = top; y < mid0; y += 1.0f) band(y, std::min(y + 1.0f, mid0));
  band(mid0, mid1);
  for (float y = mid1; y < bottom; y += 1.0f) band(y, std::min(y + 1.0f, bottom));
}

std::string Ui::cut_to(std::string_view s, float width, const std::function<float(std::string_view)>& width_of) {
  if (width_of(s) <= width) return std::string(s);
  std::vector<size_t> starts;  // where each letter's UTF-8 bytes begin
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a cut can't split a
  // letter: "é" is two bytes but gives one start.
  for (size_t i = 0; i < s.size(); ++i)
    if ((uint8_t(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  // The most letters that fit beside the dots.
  const auto cut = [&](size_t k) {
    std::string out(s.substr(0, k < starts.size() ? starts[k] : s.size()));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + "…";
  };
  size_t lo = 0, hi = starts.size();
  while (lo < hi) {
    // Rounding up matters: with lo = 0 and hi = 1, rounding down would try 0 again and loop
    // forever. The search relies on longer cuts not being narrower.
    const size_t mid = (lo + hi + 1) / 2;
    if (width_of(cut(mid)) <= width) lo = mid;
    else hi = mid - 1;
  }
  return cut(lo);
}

Rect Ui::ink(const FontPtr& f, std::string_view s, int px) {
  if (!f) {
    // With no font the size is guessed at half of px per letter and 0.7 of px high, so layouts
    // still get usable numbers: four letters at 20 give 40 by 14, standing on the baseline.
    float w = 0.5f * float(px) * float(utf8_to_u32(s).size());
    return {0.0f, -0.7f * float(px), w, 0.7f * float(px)};
  }
  Caches& c = caches();
  c.key.assign(s);
  char buf[32];
  // Size, font and digit style all change the measured box, so leaving one out would return
  // another text's bounds.
  std::snprintf(buf, sizeof buf, "|%d|%u|%d", px, unsigned(f->id()), int(Fonts::narrow_zero()));
  c.key.append(buf);
  auto it = c.ink.find(c.key);
  if (it != c.ink.end()) return it->second;
  if (c.ink.size() >= INK_LIMIT) c.ink.clear();
  Rect r = ink_box(*f, s, px);
  c.ink.emplace(c.key, r);
  return r;
}

void Ui::put(Canvas& ci, const Rect& r, std::string_view s, int px, Color col, float outline, bool shadow,
             const FontPtr& f) {
  if (s == "✓" || s == "✕") {
    mark(ci, r.center(), 0.42f * float(px), s, col);
    return;
  }
  FontPtr font = f ? f : font_for(px);
  if (!font || s.empty() || px <= 0) return;
  Rect box = ink(font, s, px);
  // The ink box is measured from the pen, so its centre is subtracted. Ink of 40 by 14 on the
  // baseline has its centre at (20, -7); to centre it on (100, 50) the pen goes to (80, 57).
  Vec2 pen = r.center() - box.center();
  // The outline takes the text's alpha, so both fade together.
  Color dark = INK.with_alpha(col.a);
  TextStyle st;
  st.color = col;
  if (outline > 0) {
    st.outline = outline;
    st.outline_color = dark;
    // The shadow flag has no effect unless an outline is also asked for.
    if (shadow) {
      st.shadow = true;
      st.shadow_offset = {0.0f, std::max(2.0f, 0.09f * float(px))};
      st.shadow_color = dark;
    }
  }
  ci.text(*font, px, s, pen, st);
}

void Ui::label(Canvas& ci, Vec2 pos, std::string_view s, int px, Color col, float width, Align align,
               bool shadow) {
  if (s == "✓" || s == "✕") {
    // A mark is drawn around its centre, while pos is a text edge on the baseline, so it moves
    // half of px inward from that edge and 0.35 of px up.
    float dx = align == Align::Left ? 0.5f * float(px) : align == Align::Right ? -0.5f * float(px) : 0.0f;
    mark(ci, pos + Vec2(dx, -0.35f * float(px)), 0.42f * float(px), s, col);
    return;
  }
  FontPtr font = font_for(px);
  if (!font || s.empty() || px <= 0) return;
  // The text area's left edge. With pos.x = 300 and width 200 it is 200 for centred, 300 for left
  // and 100 for right alignment.
  float start = align == Align::Center ? pos.x - width * 0.5f : align == Align::Left ? pos.x : pos.x - width;
  Color dark = INK.with_alpha(col.a);
  TextStyle st;
  st.color = col;
  st.outline = float(std::max(4, px / 5));
  st.outline_color = dark;
  st.align = align;
  st.width = width;
  if (shadow) {
    st.shadow = true;
    st.shadow_offset = {0.0f, std::max(2.0f, 0.09f * float(px))};
    st.shadow_color = dark;
  }
  ci.text(*font, px, s, {start, pos.y}, st);
}

void Ui::mark(Canvas& ci, Vec2 c, float r, std::string_view which, Color col) {
  // Two strokes in units of r around the centre, with y down.
  Vec2 seg[2][2];
  if (which == "✓") {
    seg[0][0] = {-0.85f, 0.0f}; seg[0][1] = {-0.25f, 0.6f};
    seg[1][0] = {-0.25f, 0.6f}; seg[1][1] = {0.9f, -0.7f};
  } else if (which == "+") {
    seg[0][0] = {-0.8f, 0.0f}; seg[0][1] = {0.8f, 0.0f};
    seg[1][0] = {0.0f, -0.8f}; seg[1][1] = {0.0f, 0.8f};
  } else {
    seg[0][0] = {-0.7f, -0.7f}; seg[0][1] = {0.7f, 0.7f};
    seg[1][0] = {-0.7f, 0.7f}; seg[1][1] = {0.7f, -0.7f};
  }
  float w = std::max(3.0f, 0.42f * r);
  Color dark = INK.with_alpha(col.a);
  // Both strokes are laid down dark and 4 wider before either is coloured, which leaves a rim of 2
  // per side. Finishing one stroke at a time would put the second one's rim across the first where
  // they meet.
  for (int pass = 0; pass < 2; ++pass) {
    Color k = pass == 0 ? dark : col;
    float ww = pass == 0 ? w + 4 : w;
    for (auto& s : seg) ci.line(c + s[0] * r, c + s[1] * r, k, ww);
    // Discs at the stroke ends round them off and fill the joint of the tick.
    for (auto& s : seg) {
      ci.circle(c + s[0] * r, ww * 0.5f, k);
      ci.circle(c + s[1] * r, ww * 0.5f, k);
    }
  }
}

// ---- cache figures ---------------------------------------------------------

size_t Ui::boxes_size() { return caches().boxes.size(); }
size_t Ui::flat_size() { return caches().flat.size(); }
size_t Ui::ink_size() { return caches().ink.size(); }

// The pointer is into the cache and dies when the boxes are cleared, which a later nine call can
// do.
const Ui::NineBox* Ui::box_of(std::string_view key) {
  auto it = caches().boxes.find(std::string(key));
  return it == caches().boxes.end() ? nullptr : &it->second;
}

bool Ui::flat_has(Color fill, float radius, Color border, float bw) {
  std::string k;
  flat_key(k, fill, int(radius), border, int(bw));
  return caches().flat.contains(k);
}

void Ui::clear_caches() {
  Caches& c = caches();
  c.tex.clear();
  c.stand_ins.clear();
  c.boxes.clear();
  c.flat.clear();
  c.ink.clear();
  c.pics.clear();
}

}  // namespace qv
