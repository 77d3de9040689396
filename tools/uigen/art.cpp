/*
 * Builds pictures by painting signed distance shapes, negative inside, onto a Layer from back to
 * front. The small helpers return closures that combine or shift other shapes, and a Paint gives
 * the colour at each point that a shape covers. The nine-patch painters work in full-size design
 * units and leave the scale k to the Layer, so one drawing serves several sizes. Lookups by name
 * pick the painter and return an empty Image for an unknown name. The wordmark works on pixel
 * masks of the text instead of shapes, but stacks them in the same back-to-front order.
 */
#include "tools/uigen/art.hpp"

#include <cmath>
#include <map>

#include "core/qmath.hpp"
#include "tools/uigen/raster.hpp"

namespace qv::uigen {

namespace {

const Col INK = Col::hex(0x2A1A12);

// Eased step from 0 at a to 1 at b, flat at both ends. a and b must differ, since their difference
// is the divisor. smooth(0, 14, 7) has t = 0.5 and gives 0.5.
float smooth(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Vertical gradient through stops (y, colour), y in design units.
Paint vgrad(std::vector<std::pair<float, Col>> stops) {
  // The stops are captured by value because the Paint outlives this call. There must be at least
  // one stop, and they must run in ascending y.
  return [stops](V2 p) {
    if (p.y <= stops.front().first) return stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i)
      if (p.y <= stops[i].first) {
        // Earlier tests have shown that p.y lies beyond the previous stop, so the divisor is above
        // zero. With stops at 6 and 46, y = 26 gives t = 0.5.
        float t = (p.y - stops[i - 1].first) / (stops[i].first - stops[i - 1].first);
        return stops[i - 1].second.mix(stops[i].second, t);
      }
    return stops.back().second;
  };
}

Sdf rrect(float x, float y, float w, float h, float r) {
  return [=](V2 p) { return sd_round_rect(p, x, y, w, h, r); };
}
Sdf circ(V2 c, float r) {
  return [=](V2 p) { return sd_circle(p, c, r); };
}
Sdf poly(std::vector<V2> pts) {
  return [pts](V2 p) { return sd_poly(p, pts); };
}
// Taking d off the distance moves the edge outward by d; a negative d shrinks the shape.
Sdf grow(Sdf s, float d) {
  return [s, d](V2 p) { return s(p) - d; };
}
// Sampling at p - off shifts the shape by +off.
Sdf moved(Sdf s, V2 off) {
  return [s, off](V2 p) { return s(p - off); };
}
Sdf unite(Sdf a, Sdf b) {
  return [a, b](V2 p) { return std::min(a(p), b(p)); };
}
// Negating b swaps its inside and outside, so the larger distance is negative only inside a and
// outside b.
Sdf minus(Sdf a, Sdf b) {
  return [a, b](V2 p) { return std::max(a(p), -b(p)); };
}
Sdf inter(Sdf a, Sdf b) {
  return [a, b](V2 p) { return std::max(a(p), b(p)); };
}
// Inside `s` but not inside it moved by `off`: a rim along one side.
Sdf rim(Sdf s, V2 off) { return minus(s, moved(s, off)); }

// Tips and notches alternate: even k lies at r, odd k at inner * r. Five points make ten vertices
// 36 degrees apart. As y grows downward, a rot of -pi/2 puts the first tip at the top.
std::vector<V2> star_pts(V2 c, float r, float inner, int points, float rot) {
  std::vector<V2> v;
  for (int k = 0; k < 2 * points; ++k) {
    float a = rot + float(k) * m::PI_F / float(points);
    float rr = k % 2 == 0 ? r : inner * r;
    v.push_back({c.x + std::cos(a) * rr, c.y + std::sin(a) * rr});
  }
  return v;
}

// Design length to whole pixels, at least 1 so that a tiny scale still gives a picture: 160 at
// 0.25 is 40.
int px_of(float v, float k) { return std::max(1, int(std::lround(v * k))); }

// ---- buttons ---------------------------------------------------------------

Image button(Col base, float k) {
  const float W = 160, H = 128;
  Layer l(px_of(W, k), px_of(H, k), k);
  Sdf outer = rrect(1, 1, W - 2, H - 2, 30);
  Sdf body = rrect(5, 5, W - 10, H - 10, 26);
  Sdf face = rrect(5, 5, W - 10, H - 17, 26);  // the lip below is 12 high with the outline
  l.fill(outer, INK);
  // The face is painted over this and ends at y = 116, while the body runs to 123. Only that strip
  // stays visible as the lip, which is why the stops sit near the bottom.
  l.fill(body, vgrad({{H - 20, base.dark(0.42f)}, {H - 6, base.dark(0.55f)}}));
  l.fill(face, vgrad({{6, base.light(0.32f)}, {46, base.light(0.06f)}, {H - 30, base}, {H - 14, base.dark(0.1f)}}));
  // Light catches the top edge; the bottom of the face falls into shade.
  l.fill(rim(face, {0, 4}), Col(1, 1, 1, 0.38f));
  // A negative offset leaves the rim along the bottom, here 5 units high.
  l.fill(rim(face, {0, -5}), base.dark(0.25f).alpha(0.6f));
  l.fill(rrect(15, 10, W - 30, 30, 15), vgrad({{10, Col(1, 1, 1, 0.42f)}, {40, Col(1, 1, 1, 0.04f)}}));
  l.fill(circ({26, 20}, 4), Col(1, 1, 1, 0.75f));
  l.fill(circ({36, 16}, 2.2f), Col(1, 1, 1, 0.6f));
  return l.image();
}

// ---- plate, card, frame ----------------------------------------------------

Image plate(float k) {
  const float W = 128, H = 64;
  Layer l(px_of(W, k), px_of(H, k), k);
  l.fill(rrect(1, 1, W - 2, H - 2, 28), INK.alpha(0.92f));
  Sdf in = rrect(4, 4, W - 8, H - 8, 25);
  // Translucent fills add up: over the 0.92 ink, 0.86 gives 0.86 + 0.92 * 0.14, about 0.99, so the
  // middle is denser than the outline.
  l.fill(in, vgrad({{4, Col::hex(0x4A3328, 0.86f)}, {H - 4, Col::hex(0x24160F, 0.86f)}}));
  l.fill(rim(in, {0, 3}), Col(1, 1, 1, 0.16f));
  l.fill(rim(in, {0, -2}), Col(0, 0, 0, 0.25f));
  return l.image();
}

Image card(float k) {
  const float W = 128, H = 160;
  Layer l(px_of(W, k), px_of(H, k), k);
  Sdf body = rrect(2, 2, W - 4, H - 4, 18);
  l.fill(body, vgrad({{2, Col::hex(0xFFFAEC)}, {H * 0.5f, Col::hex(0xFFF1D6)}, {H - 2, Col::hex(0xF1DDB4)}}));
  // A warm shade toward the edge.
  l.fill(body, [body](V2 p) {
    // Distances are negative inside, so d is the depth below the edge. The shade has alpha 0.28 at
    // the edge and is gone 14 units in.
    float d = -body(p);
    return Col::hex(0xC89B5E, 0.28f * (1 - smooth(0, 14, d)));
  });
  return l.image();
}

Image card_frame(float k) {
  const float W = 128, H = 160;
  Layer l(px_of(W, k), px_of(H, k), k);
  Sdf o = rrect(1, 1, W - 2, H - 2, 19);
  Sdf band = rrect(4, 4, W - 8, H - 8, 16);
  Sdf inner = rrect(13, 13, W - 26, H - 26, 8);
  Sdf inner_ink = rrect(15.5f, 15.5f, W - 31, H - 31, 6);
  // The ink ring reaches from 1 to 15.5 units in, and the lighter band then covers 4 to 13. That
  // leaves an ink line on both sides of the band, and the centre stays transparent because nothing
  // is painted there.
  l.fill(minus(o, inner_ink), INK);
  l.fill(minus(band, inner), vgrad({{4, Col(1, 1, 1)}, {H * 0.5f, Col(0.9f, 0.9f, 0.9f)}, {H - 4, Col(0.7f, 0.7f, 0.7f)}}));
  l.fill(minus(rim(band, {0, 2.5f}), inner), Col(1, 1, 1, 0.9f));
  // Small studs in the corners.
  for (V2 c : {V2(8.5f, 8.5f), V2(W - 8.5f, 8.5f), V2(8.5f, H - 8.5f), V2(W - 8.5f, H - 8.5f)}) {
    // 8.5 is halfway between the band's edges at 4 and 13, which centres the studs on it.
    l.fill(circ(c, 4.2f), INK);
    l.fill(circ(c, 2.6f), Col(1, 1, 1));
  }
  return l.image();
}

// ---- wood and indigo -------------------------------------------------------

// Wood grain; seams (y of each, design units) mark plank edges. Seams sit in
// the margins only, so stretching the centre never fattens one.
Paint wood(Col light, Col dark, std::vector<float> seams = {}) {
  return [=](V2 p) {
    int band = 0;
    // Counts the seams at or above this point, which numbers the plank. The number shifts the
    // noise below, so the grain does not run on from one plank to the next.
    for (float y : seams) band += p.y >= y ? 1 : 0;
    // The low x and higher y frequencies stretch the grain sideways. The weights add up to 1, so g
    // stays within 0 to 1 and the mix toward light within 0.35 to 0.85.
    float g = noise(p.x * 0.035f + float(band) * 7.3f, p.y * 0.25f) * 0.65f + noise(p.x * 0.11f, p.y * 0.8f) * 0.35f;
    Col c = dark.mix(light, 0.35f + 0.5f * g);
    if (band % 2) c = c.dark(0.06f);
    for (float y : seams) {
      float d = p.y - y;
      if (d >= 0 && d < 2.0f) return dark.dark(0.3f);  // the seam
      if (d >= 2.0f && d < 4.0f) c = c.light(0.12f);   // the plank's lit edge
    }
    return c;
  };
}

Image panel_wood(float k) {
  const float S = 192;
  Layer l(px_of(S, k), px_of(S, k), k);
  l.fill(rrect(1, 1, S - 2, S - 2, 26), INK);
  Sdf frame = rrect(5, 5, S - 10, S - 10, 22);
  l.fill(frame, wood(Col::hex(0x9C6334), Col::hex(0x5E3519)));
  l.fill(rim(frame, {0, 3}), Col(1, 0.9f, 0.7f, 0.3f));
  Sdf inner = rrect(19, 19, S - 38, S - 38, 12);
  // Painted before the inner panel, so only a groove 2.5 units wide remains around it.
  l.fill(grow(inner, 2.5f), INK.alpha(0.85f));
  l.fill(inner, wood(Col::hex(0xC0814A), Col::hex(0x86502A), {44, 150}));
  l.fill(inner, [inner](V2 p) {
    float d = -inner(p);
    return Col(0.1f, 0.04f, 0, 0.45f * (1 - smooth(0, 12, d)));
  });
  for (V2 c : {V2(12, 12), V2(S - 12, 12), V2(12, S - 12), V2(S - 12, S - 12)}) {
    l.fill(circ(c, 4.5f), INK);
    l.fill(circ(c, 3), vgrad({{c.y - 3, Col::hex(0xF2D58A)}, {c.y + 3, Col::hex(0xA87A2C)}}));
  }
  return l.image();
}

Image tile(float k, Col rim_c, Col face_hi, Col face_lo, bool grain) {
  const float S = 128;
  Layer l(px_of(S, k), px_of(S, k), k);
  l.fill(rrect(1, 1, S - 2, S - 2, 22), INK);
  Sdf body = rrect(4, 4, S - 8, S - 8, 19);
  l.fill(body, vgrad({{4, rim_c.light(0.1f)}, {S - 4, rim_c.dark(0.2f)}}));
  // The face spans y 7 to 116 inside a body that spans 4 to 124, so the rim shows 3 units above
  // and 8 below, like a thick edge.
  Sdf face = rrect(8, 7, S - 16, S - 19, 15);
  if (grain) {
    Paint w = wood(face_hi, face_lo);
    l.fill(face, [w, face_hi, face_lo](V2 p) {
      Col c = w(p);
      // Half grain, half a plain top-to-bottom gradient; 128 is the tile's full height, so y = 64
      // sits midway between the two colours.
      return c.mix(face_hi.mix(face_lo, std::clamp(p.y / 128.0f, 0.0f, 1.0f)), 0.5f);
    });
  } else {
    l.fill(face, vgrad({{7, face_hi}, {S - 12, face_lo}}));
    // A faint woven stipple.
    l.fill(face, [](V2 p) {
      // The product passes 0.85 only where both sines are near a peak or both near a trough, which
      // leaves small separate dots.
      float v = std::sin(p.x * 0.7f) * std::sin(p.y * 0.7f);
      return Col(1, 1, 1, v > 0.85f ? 0.07f : 0.0f);
    });
  }
  l.fill(rim(face, {0, 3}), Col(1, 1, 1, 0.3f));
  l.fill(rim(face, {0, -3}), Col(0, 0, 0, 0.18f));
  return l.image();
}

}  // namespace

// Each name needs a branch in nine_art and an entry in Ui::MARGINS. The sizes must equal the W and
// H used by its painter, because the check mode compares the saved files with them.
const std::vector<NineArt>& nine_arts() {
  static const std::vector<NineArt> v = {
      {"panel_wood", 192, 192}, {"tile_wood", 128, 128}, {"tile_indigo", 128, 128}, {"plate", 128, 64},
      {"card", 128, 160},       {"card_frame", 128, 160}, {"btn_gold", 160, 128},  {"btn_green", 160, 128},
      {"btn_blue", 160, 128},   {"btn_red", 160, 128},    {"btn_grey", 160, 128},
  };
  return v;
}

Image nine_art(const std::string& name, float k) {
  static const std::map<std::string, Col> buttons = {
      {"btn_gold", Col::hex(0xFFC531)}, {"btn_green", Col::hex(0x4CC96A)}, {"btn_blue", Col::hex(0x2F8CE8)},
      {"btn_red", Col::hex(0xE0483A)},  {"btn_grey", Col::hex(0x6A6058)},
  };
  if (auto it = buttons.find(name); it != buttons.end()) return button(it->second, k);
  if (name == "plate") return plate(k);
  if (name == "card") return card(k);
  if (name == "card_frame") return card_frame(k);
  if (name == "panel_wood") return panel_wood(k);
  if (name == "tile_wood") return tile(k, Col::hex(0x6E4122), Col::hex(0xD39A5E), Col::hex(0xA96F3D), true);
  if (name == "tile_indigo") return tile(k, Col::hex(0x1B2150), Col::hex(0x4657B0), Col::hex(0x2B3680), false);
  return {};
}

// ---- icons -----------------------------------------------------------------

namespace {

// A card rotated by `a` about its centre `c`, w × h.
Sdf card_shape(V2 c, float w, float h, float a, float r) {
  // Turns the sample point back by the angle instead of turning the card, then measures against an
  // upright box centred on the origin. Rotation keeps lengths, so outlines grown from this stay
  // even.
  return [=](V2 p) {
    V2 d = p - c;
    V2 q(d.x * std::cos(-a) - d.y * std::sin(-a), d.x * std::sin(-a) + d.y * std::cos(-a));
    return sd_round_rect(q, -w / 2, -h / 2, w, h, r);
  };
}

Image cards_icon() {
  Layer l(128, 128, 1);
  Sdf back = card_shape({50, 62}, 58, 80, -0.26f, 9);
  Sdf front = card_shape({76, 66}, 58, 80, 0.16f, 9);
  // One shadow for both cards together, so it does not darken twice where they overlap.
  l.shadow(unite(back, front), {0, 4}, 3, Col(0, 0, 0, 0.25f));
  l.fill(grow(back, 4), INK);
  l.fill(back, vgrad({{20, Col::hex(0x5AA8F0)}, {104, Col::hex(0x1F6CC0)}}));
  // The sum of absolute values draws a diamond reaching 18 units to either side at y = 62, clipped
  // to the back card shrunk by 7.
  l.fill(inter(grow(back, -7), [](V2 p) { return std::fabs(p.x - 50 + (p.y - 62) * 0.26f) + std::fabs(p.y - 62) * 0.7f - 18; }),
         Col(1, 1, 1, 0.35f));
  l.fill(grow(front, 4), INK);
  l.fill(front, vgrad({{24, Col::hex(0xFFFAEC)}, {108, Col::hex(0xF1DDB4)}}));
  // A stripe 5 units wide, running from 3 to 8 units inside the card's edge.
  l.fill(minus(grow(front, -3), grow(front, -8)), Col::hex(0xF39A2D));
  // The extra 0.16 is the front card's angle, so the star leans with it.
  auto star = star_pts({76, 66}, 17, 0.45f, 5, -m::PI_F / 2 + 0.16f);
  l.fill(moved(poly(star), {0, 2}), Col::hex(0xB45C10, 0.6f));
  l.fill(poly(star), vgrad({{50, Col::hex(0xFFE066)}, {82, Col::hex(0xF5A11C)}}));
  return l.image();
}

}  // namespace

// A name added here also needs a branch in icon_art, or the generator gets an empty image and
// reports a failure.
const std::vector<std::string>& icon_names() {
  // The coin, gem, trophy and boot come from the 3D icon renderer (tools/icons).
  static const std::vector<std::string> v = {"cards"};
  return v;
}

Image icon_art(const std::string& name) {
  if (name == "cards") return cards_icon();
  return {};
}

// ---- sadu, glow, wordmarks ---------------------------------------------------

Image sadu_art() {
  // One repeat of the woven band: 128 × 32, seamless left to right.
  Layer l(128, 32, 1);
  const Col red = Col::hex(0xB0302A), dark = Col::hex(0x1E1410), cream = Col::hex(0xF4E6C8);
  l.fill(rrect(0, 0, 128, 32, 0), dark);
  l.fill(rrect(0, 3, 128, 26, 0), cream);
  l.fill(rrect(0, 5, 128, 22, 0), red);
  for (float cx : {32.0f, 96.0f}) {
    l.fill(poly({{cx, 6}, {cx + 14, 16}, {cx, 26}, {cx - 14, 16}}), cream);
    l.fill(poly({{cx, 10}, {cx + 8, 16}, {cx, 22}, {cx - 8, 16}}), dark);
    l.fill(poly({{cx, 13.5f}, {cx + 3.5f, 16}, {cx, 18.5f}, {cx - 3.5f, 16}}), red.light(0.2f));
  }
  // The motifs at 0 and 128 are each cut in half by the picture's edge and complete each other
  // when the band repeats.
  for (float cx : {0.0f, 64.0f, 128.0f}) {
    for (float dy : {-1.0f, 1.0f}) {
      // For dy = -1 the base lies at y = 5.5 and the tip at 12.5; dy = 1 mirrors this to 26.5 and
      // 19.5.
      float y0 = 16 + dy * 10.5f;
      l.fill(poly({{cx - 7, y0}, {cx + 7, y0}, {cx, 16 + dy * 3.5f}}), dark);
    }
    l.fill(circ({cx, 16}, 2.6f), cream);
  }
  // Woven texture: fine diagonal threads.
  l.fill(rrect(0, 5, 128, 22, 0), [](V2 p) {
    // The pattern repeats every 4 units, which divides 128, so the threads meet across the repeat.
    // One pixel diagonal in four is darkened.
    float v = std::fmod(p.x + p.y + 256.0f, 4.0f);
    return Col(0, 0, 0, v < 1.0f ? 0.1f : 0.0f);
  });
  return l.image();
}

Image glow_art() {
  Layer l(256, 256, 1);
  // A constant distance of -1 covers every pixel fully, leaving the shape to the paint's alpha.
  l.fill([](V2) { return -1.0f; }, [](V2 p) {
    float r = len(p - V2(128, 128)) / 128.0f;
    // Corners lie beyond r = 1, where pow would get a negative base and return NaN. Halfway out
    // the alpha is about 0.22.
    float a = r >= 1 ? 0.0f : std::pow(1 - r, 2.2f);
    return Col(1, 1, 1, a);
  });
  // White all the way out, so filtering at the rim never darkens it.
  Image img = l.image();
  // Layer::image() writes no colour where alpha is zero, so the corners must be set here. The
  // alpha byte at i + 3 is kept.
  for (size_t i = 0; i < img.pixels.size(); i += 4) img.pixels[i] = img.pixels[i + 1] = img.pixels[i + 2] = 255;
  return img;
}

Image wordmark(const Font* f, const std::string& text) {
  if (!f) return {};
  const int px = 200;
  Rect ink = ink_box(*f, text, px);
  const float pad = 40;
  // The padding makes room for the outlines on all sides, and the 14 extra rows for the shadow,
  // which drops by 12.
  int w = int(std::ceil(ink.w + 2 * pad)), h = int(std::ceil(ink.h + 2 * pad + 14));
  Layer l(w, h, 1);
  // Offsets the pen by the ink's own origin, so the ink starts at pad, whatever the bearing of the
  // first letter. The gradient's top and bot rely on this.
  float pen_x = pad - ink.x, pen_y = pad - ink.y;
  auto fill_m = text_mask(l, *f, text, px, 0, pen_x, pen_y);
  auto line_m = text_mask(l, *f, text, px, 22, pen_x, pen_y);
  auto outer_m = text_mask(l, *f, text, px, 34, pen_x, pen_y);
  float top = pad, bot = pad + ink.h;
  l.fill_mask(l.blur_mask(outer_m, 8, 0, 12), [](V2) { return Col(0, 0, 0, 0.35f); });
  l.fill_mask(outer_m, [](V2) { return Col::hex(0xFFF4DC); });
  // Goes from the deepest copy to the nearest, so each lighter one covers the darker one below it
  // except for its lowest row. The shade runs from 0.24 at d = 12 to 0.02 at d = 1.
  for (int d = 12; d >= 1; --d) {
    auto m = l.shift_mask(line_m, 0, d);
    l.fill_mask(m, [d](V2) { return Col::hex(0x5A2A10).dark(0.02f * float(d)); });
  }
  l.fill_mask(line_m, [](V2) { return INK; });
  l.fill_mask(fill_m, vgrad({{top, Col::hex(0xFFF6B0)}, {top + (bot - top) * 0.45f, Col::hex(0xFFC531)},
                             {bot, Col::hex(0xF07A1A)}}));
  // A glossy band over the top of the letters, and a soft shade under them.
  std::vector<float> gloss(fill_m.size());
  auto lower = l.shift_mask(fill_m, 0, -6);
  for (size_t i = 0; i < gloss.size(); ++i) gloss[i] = std::max(0.0f, fill_m[i] - lower[i]);
  l.fill_mask(gloss, [](V2) { return Col(1, 1, 1, 0.65f); });
  auto upper = l.shift_mask(fill_m, 0, 7);
  for (size_t i = 0; i < gloss.size(); ++i) gloss[i] = std::max(0.0f, fill_m[i] - upper[i]);
  l.fill_mask(gloss, [](V2) { return Col::hex(0xB8500A, 0.55f); });
  return l.image();
}

}  // namespace qv::uigen
