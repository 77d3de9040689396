// Card frames: rings, card borders and title banners.
#include "ui/card_frame.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/qmath.hpp"
#include "game/style_rules.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {


// look_of() hands out pointers into this table, and ring() and rect() draw nothing for an id it
// lacks. They then pick the decoration by comparing the same id strings, so a new frame needs an
// entry here, a larger array size and a branch in both methods; without the branch it gets just
// the plain bands.
constexpr std::array<CardFrame::Look, 9> LOOKS = {{
    {"f_sadu", Color::rgb(0xB0302A), Color::rgb(0xF4E6C8)},
    {"f_gold", CardFrame::GOLD_DARK, CardFrame::GOLD},
    {"f_blades", Color::rgb(0x7C8A98), Color::rgb(0xDDE6EE)},
    {"f_crown", Color::rgb(0x6A3AB8), CardFrame::GOLD},
    {"f_cv_rope", Color::rgb(0xB88A50), Color::rgb(0x6E4A24)},
    {"f_st_dune", Color::rgb(0xA8642E), Color::rgb(0xF0C878)},
    {"f_nt_sky", Color::rgb(0x1C2E6A), Color::rgb(0x9CC8FF)},
    {"f_palm", CardFrame::GOLD_DARK, Color::rgb(0xE8C050)},
    {"f_week", Color::rgb(0x1E6A66), Color::rgb(0xF2C64E)},
}};

constexpr Color SADU_LIGHT = Color::rgb(0xF4E6C8);
constexpr Color SADU_DARK = Color::rgb(0x1E1410);
constexpr Color GLINT = Color::rgb(0xFFE27A);
constexpr Color ROPE = Color::rgb(0x6E4A24);
constexpr Color KNOT = Color::rgb(0xD8A840);
constexpr Color KNOT_LIGHT = Color::rgb(0xFFE8A0);
constexpr Color SAND = Color::rgb(0xF0C878);
constexpr Color LEAF = Color::rgb(0xE8C050);
constexpr Color WEEK = Color::rgb(0xF2C64E);

// Screen y grows downwards, so angles run clockwise from the right: PI/2 points down and -PI/2
// points at the top of a ring.
Vec2 polar(float a) { return {std::cos(a), std::sin(a)}; }
Vec2 unit(Vec2 v) { return v.normalized(); }

bool is_frame(std::string_view id) { return !id.empty() && StyleRules::kind_of(id) == "frame"; }

// The outline goes down first so that the fill covers whatever part of the stroke falls inside the
// shape, leaving a rim around it.
void outline_fill(Canvas& ci, std::span<const Vec2> pts, Color fill, float ow) {
  ci.polyline(pts, CardFrame::INK, ow, true);
  ci.polygon(pts, fill);
}

void diamond(Canvas& ci, Vec2 c, float half, Color col) {
  Vec2 p[4] = {c + Vec2(0.0f, -half), c + Vec2(half, 0.0f), c + Vec2(0.0f, half), c + Vec2(-half, 0.0f)};
  ci.polygon(p, col);
}

// The seven points of a crown based at b.
std::array<Vec2, 7> crown(Vec2 b, float cw, float ch) {
  // The order matters to ring(): points 0 and 6 are the base corners, 1, 3 and 5 the spikes that
  // get jewels, 2 and 4 the dips. The middle spike is the tallest, at 1.15 * ch.
  return {b + Vec2(-0.5f * cw, 0.0f),       b + Vec2(-0.56f * cw, -ch), b + Vec2(-0.25f * cw, -0.5f * ch),
          b + Vec2(0.0f, -1.15f * ch),      b + Vec2(0.25f * cw, -0.5f * ch), b + Vec2(0.56f * cw, -ch),
          b + Vec2(0.5f * cw, 0.0f)};
}

// Two crossed swords below the ring, each centred on x and tilted 0.5 rad from the horizontal.
// With r = 50 and w = 8, x lies 57.2 below c and each tip ends about 27 to the side of x and 15
// above it.
void blades(Canvas& ci, Vec2 c, float r, float w) {
  Vec2 x = c + Vec2(0.0f, r + 0.9f * w);
  float bl = 1.25f * r;
  float bw = std::max(1.6f, 0.4f * w);
  for (int side : {-1, 1}) {
    Vec2 along(-float(side) * std::cos(0.5f), -std::sin(0.5f));
    Vec2 hilt = x - along * (bl / 2), tip = x + along * (bl / 2);
    Vec2 across(-along.y, along.x);
    // The blade keeps its full width until 2 * bw before the tip, then tapers to a point.
    Vec2 poly[5] = {hilt + across * bw, tip - along * (2 * bw) + across * bw, tip,
                    tip - along * (2 * bw) - across * bw, hilt - across * bw};
    outline_fill(ci, poly, Color::rgb(0xE8EEF4), std::max(2.0f, 0.3f * w));
    // The guard is a wide dark line under a shorter, thinner gold one, so the dark shows as its
    // outline.
    ci.line(hilt + across * (2.6f * bw), hilt - across * (2.6f * bw), CardFrame::INK, std::max(2.5f, 0.5f * w));
    ci.line(hilt + across * (2.2f * bw), hilt - across * (2.2f * bw), CardFrame::GOLD, std::max(1.5f, 0.28f * w));
    ci.line(hilt, hilt - along * (3 * bw), Color::rgb(0x6A3A1E), std::max(2.0f, 0.42f * w));
  }
}

// `wide` is the offset from the leaf's middle to one side, so the leaf is twice that wide. With
// outline_first the fill hides the inner part of the stroke; without it the whole stroke stays
// visible on top.
void leaf(Canvas& ci, Vec2 base, Vec2 tip, Vec2 wide, Color fill, float ow, bool outline_first) {
  Vec2 mid = (base + tip) * 0.5;
  Vec2 p[4] = {base, mid + wide, tip, mid - wide};
  if (outline_first) {
    outline_fill(ci, p, fill, ow);
  } else {
    ci.polygon(p, fill);
    ci.polyline(p, CardFrame::INK, ow, true);
  }
}

}  // namespace

// The pointer refers to static storage and stays valid for the whole run; callers must check for
// nullptr.
const CardFrame::Look* CardFrame::look_of(std::string_view id) {
  for (const auto& l : LOOKS)
    if (l.id == id) return &l;
  return nullptr;
}

// A radius of 50 gives a band of 8; below 18.75 the floor of 3 takes over.
float CardFrame::ring_width(float r) { return std::max(3.0f, 0.16f * r); }
// More points for larger circles: radius 50 gives 60, and from radius 80 on the count stays at 96.
int CardFrame::ring_segments(float r) { return std::clamp(int(1.2f * r), 24, 96); }
// The shorter side decides, so a long thin card keeps a thin border: 160 gives 5.6, and from 200
// upwards it stays at 7.
float CardFrame::border_width(const Rect& r) { return std::clamp(0.035f * std::min(r.w, r.h), 3.0f, 7.0f); }

// The shared bands go down first and the frame's own decoration over them. Nothing is kept between
// calls: animation comes from t alone, so the caller must pass a running time in seconds.
void CardFrame::ring(Canvas& ci, Vec2 c, float r, std::string_view id, float t) {
  if (!is_frame(id)) return;
  const Look* look = look_of(id);
  if (!look) return;
  // m is the middle of the band, which runs from r to r + w: for r = 50, w is 8, m is 54 and the
  // band covers 50 to 58.
  const float w = ring_width(r), m = r + 0.5f * w;
  // Small avatars skip the fine details, or get fewer and relatively larger ones.
  const bool small = r < 30;
  const int seg = ring_segments(r);

  // Drawn before the bands so that the ring covers the blades where they overlap.
  if (id == "f_blades") blades(ci, c, r, w);
  // The palm wreath draws its own thinner band further down, so it skips the full one.
  if (id != "f_palm") {
    // Three units wider than the band painted over it, which leaves 1.5 of ink on each side.
    ci.circle_line(c, m, INK, w + 3, seg);
    ci.circle_line(c, m, look->band, w, seg);
  }

  if (id == "f_sadu") {
    int n = std::clamp(int(0.5f * r), 8, 36);
    // Half a diamond's length along the ring. Each diamond fills 64% of its step, so gaps remain:
    // r = 50 gives 25 diamonds, a step of about 13.6 and a half length of about 4.3.
    float along = 0.32f * (m::TAU_F * m / float(n));
    for (int i = 0; i < n; ++i) {
      float a = m::TAU_F * (float(i) + 0.5f) / float(n);
      Vec2 d = polar(a), tan(-d.y, d.x);
      Vec2 p[4] = {c + d * (m + 0.42f * w), c + d * m + tan * along, c + d * (m - 0.42f * w),
                   c + d * m - tan * along};
      ci.polygon(p, i % 2 == 0 ? SADU_LIGHT : SADU_DARK);
    }
  } else if (id == "f_gold") {
    float lw = std::max(1.5f, 0.34f * w);
    ci.circle_line(c, r + 0.18f * w, GOLD, lw, seg);
    ci.circle_line(c, r + 0.82f * w, GLINT, lw, seg);
    // The glint starts at the top and goes round once in about 4.8 s; the star rides on its
    // leading end.
    float g = std::fmod(1.3f * t, m::TAU_F) - m::PI_F / 2;
    ci.arc(c, m, g, g + 0.5f, Color(1, 1, 0.92f, 0.85f), std::max(1.5f, 0.5f * w), 10);
    if (!small) Ui::star(ci, c + polar(g + 0.5f) * m, 0.9f * w, Color(1, 1, 0.9f, 0.9f), t);
  } else if (id == "f_blades") {
    // These angles lie in the upper half of the circle, so the highlight reads as light from
    // above.
    ci.arc(c, m - 0.18f * w, 1.05f * m::PI_F, 1.9f * m::PI_F, Color::rgb(0xDDE6EE), std::max(1.2f, 0.3f * w), 24);
    if (!small)
      for (int k = 0; k < 8; ++k) ci.circle(c + polar(float(k) * m::TAU_F / 8) * m, 0.18f * w, Color::rgb(0x3A4652));
  } else if (id == "f_crown") {
    float lw = std::max(1.2f, 0.24f * w);
    ci.circle_line(c, r + 0.12f * w, GOLD, lw, seg);
    ci.circle_line(c, r + 0.88f * w, GOLD, lw, seg);
    // The crown takes a smaller share of the radius as the ring grows: 18 wide at r = 20, 31 at r
    // = 50, 35.2 at r = 80.
    float cw = small ? 0.9f * r : (r < 60 ? 0.62f * r : 0.44f * r);
    float ch = 0.62f * cw;
    Vec2 b = c + Vec2(0.0f, -(r + w * (r < 60 ? 0.7f : 0.25f)));
    auto pts = crown(b, cw, ch);
    outline_fill(ci, pts, GOLD, std::max(2.0f, 0.5f * w));
    if (!small) {
      ci.line(b + Vec2(-0.5f * cw, -0.12f * ch), b + Vec2(0.5f * cw, -0.12f * ch), GOLD_DARK, 0.25f * w);
      for (int k : {1, 3, 5}) ci.circle(pts[k], 0.22f * w, Color::rgb(0xE04A8A));
    }
  } else if (id == "f_cv_rope") {
    int n = std::clamp(int(0.9f * r), 10, 64);
    for (int k = 0; k < n; ++k) {
      Vec2 d = polar(float(k) * m::TAU_F / float(n)), along(-d.y, d.x);
      // The inner end is shifted back and the outer end forward along the ring, which slants each
      // stroke like a twisted strand.
      ci.line(c + d * (m - 0.45f * w) - along * (0.25f * w), c + d * (m + 0.45f * w) + along * (0.25f * w), ROPE,
              std::max(1.0f, 0.18f * w));
    }
    Vec2 knots[4];
    for (int k = 0; k < 4; ++k) {
      knots[k] = c + polar(m::PI_F / 4 + float(k) * m::PI_F / 2) * m;
      ci.circle(knots[k], 0.72f * w, INK);
      ci.circle(knots[k], 0.58f * w, KNOT);
      ci.circle(knots[k] + Vec2(-0.15f * w, -0.18f * w), 0.2f * w, KNOT_LIGHT);
    }
    if (!small) {
      // knots[0] hangs at the lower right, knots[1] at the lower left
      for (int side : {-1, 1}) {
        // Side -1 is the right-hand knot, so adding side * 0.6 * w below moves both lanterns
        // inwards.
        Vec2 knot = side < 0 ? knots[0] : knots[1];
        Vec2 lc = knot + Vec2(float(side) * 0.6f * w, 2.1f * w);
        ci.line(knot, lc - Vec2(0.0f, 0.7f * w), INK, std::max(1.0f, 0.15f * w));
        // The glow swings between 0.5 and 1, and adding `side` keeps the two lanterns out of step.
        // The blend below uses g - 0.5, which stays within 0 to 0.5.
        float g = 0.75f + 0.25f * std::sin(3 * t + float(side));
        ci.circle(lc, 1.2f * w, Color(1, 0.7f, 0.3f, 0.25f * g));
        Rect body(lc.x - 0.45f * w, lc.y - 0.7f * w, 0.9f * w, 1.4f * w);
        Ui::box(ci, body, Color(1, 0.72f, 0.3f).blend(KNOT_LIGHT, g - 0.5f), 0.3f * w, INK, std::max(1.0f, 0.16f * w));
      }
    }
  } else if (id == "f_st_dune") {
    for (int k = 0; k < 3; ++k) {
      float rad = r + w * (0.22f + 0.28f * float(k));
      // The three tracks turn at 0.5, -0.544 and 0.86 rad/s: the middle one runs against the
      // others.
      float start = t * (0.5f + 0.18f * float(k)) * (k == 1 ? -0.8f : 1.0f) + 2.1f * float(k);
      Color col = SAND.blend(Color::rgb(0xFFF0C8), 0.4f * float(k));
      for (int j = 0; j < 3; ++j) {
        float a0 = start + float(j) * m::TAU_F / 3;
        ci.arc(c, rad, a0, a0 + 1.1f, col, std::max(1.0f, 0.22f * w), 16);
      }
    }
    if (!small)
      for (int j = 0; j < 5; ++j) ci.circle(c + polar(-0.9f * t + float(j) * m::TAU_F / 5) * (r + 1.35f * w), 0.14f * w, SAND);
  } else if (id == "f_nt_sky") {
    ci.circle_line(c, r + 0.85f * w, Color::rgb(0x5A7AD0), std::max(1.0f, 0.2f * w), seg);
    int n = small ? 5 : 12;
    for (int k = 0; k < n; ++k) {
      float tw = 0.55f + 0.45f * std::sin(2.4f * t + 1.7f * float(k));
      // (7 * k) % 3 cycles through 0, 1, 2, so neighbouring stars on a large ring have base sizes
      // of 0.55, 0.725 and 0.9 times w before twinkling.
      float size = w * (small ? 0.75f : 0.55f + 0.35f * float((7 * k) % 3) / 2) * (0.7f + 0.3f * tw);
      Ui::star(ci, c + polar(float(k) * m::TAU_F / float(n) + 0.3f) * m, size, Color(0.92f, 0.96f, 1, 0.55f + 0.45f * tw));
    }
  } else if (id == "f_week") {
    int zn = std::clamp(int(0.45f * r), 8, 32);
    // Sized for the upper limit of zn, 32; raising that clamp without growing this array would
    // write past its end.
    std::array<Vec2, 2 * 32 + 1> zig{};  // on the stack: the ring is drawn every frame
    for (int i = 0; i <= 2 * zn; ++i)
      zig[size_t(i)] = c + polar(float(i) * m::TAU_F / float(2 * zn)) * (i % 2 == 0 ? m + 0.28f * w : m - 0.28f * w);
    // The last point, at index 2 * zn, repeats the first, which closes the zigzag.
    ci.polyline(std::span<const Vec2>(zig.data(), size_t(2 * zn + 1)), WEEK, std::max(1.2f, 0.22f * w));
    ci.circle_line(c, r + 0.06f * w, GOLD_DARK, std::max(1.0f, 0.14f * w), seg);
    _cup(ci, c + Vec2(0.0f, -(m + 0.1f * w)), small ? 1.5f * w : 1.25f * w);
  } else if (id == "f_palm") {
    float bw = std::max(2.0f, 0.5f * w);
    ci.circle_line(c, m - 0.3f * w, INK, bw + 2, seg);
    ci.circle_line(c, m - 0.3f * w, GOLD_DARK, bw, seg);
    int n = small ? 6 : 11;
    for (int side : {-1, 1}) {
      for (int i = 0; i < n; ++i) {
        // n is 6 or 11, so the division is never by zero; f runs from 0 for the lowest leaf to 1
        // for the highest.
        float f = float(i) / float(n - 1);
        // Each branch starts 0.3 rad from the bottom and stops 2.6 rad from it, leaving the wreath
        // open at the top.
        float a = m::PI_F / 2 + float(side) * (0.3f + 2.3f * f);
        Vec2 d = polar(a);
        Vec2 along = Vec2(-d.y, d.x) * double(-side);
        Vec2 base = c + d * (m - 0.2f * w);
        float ln = w * (2.6f - f);
        Vec2 tip = base + unit(along * 0.85 + d * 0.5) * ln;
        Vec2 dv = unit(tip - base);
        Vec2 wide = Vec2(-dv.y, dv.x) * (0.3f * ln);
        leaf(ci, base, tip, wide, LEAF.blend(Color::rgb(0xFFE89A), 0.6f * f), std::max(1.0f, 0.2f * w), true);
        if (!small) ci.line(base, tip, GOLD_DARK, std::max(1.0f, 0.1f * w));
      }
    }
  }
}

// Same order as ring(): the kind check, the colour lookup, the shared strokes, then the frame's
// own ornaments.
void CardFrame::rect(Canvas& ci, const Rect& r, std::string_view id, float t, float corner) {
  if (!is_frame(id)) return;
  const Look* look = look_of(id);
  if (!look) return;
  const float w = border_width(r);
  const Rect outer = r.grown(0.5f * w);
  // The radius grows by as much as the edges move out, so the corner arcs keep the card's centre
  // points.
  const float rad = corner + 0.5f * w;
  Ui::box(ci, outer, Color::clear(), rad, INK, w + 3);
  Ui::box(ci, outer, Color::clear(), rad, look->band, w);
  Ui::box(ci, outer, Color::clear(), rad, look->line, std::max(1.0f, 0.3f * w));

  const float cx = r.x + 0.5f * r.w;
  const Vec2 top(cx, r.y - 0.5f * w), bottom(cx, r.bottom() + 0.5f * w);
  // A rounded corner's arc passes about 0.29 * corner in from the square corner on both axes, so
  // these points sit close to the visible edge.
  const float in = 0.3f * corner;
  const Vec2 tl(r.x + in, r.y + in), tr(r.right() - in, r.y + in);
  const Vec2 bl(r.x + in, r.bottom() - in), br(r.right() - in, r.bottom() - in);

  if (id == "f_sadu") {
    // Diamonds are 2 * w wide and 2.2 * w apart. A card 200 wide with w = 7 and corner 18 gets 10
    // per edge; very narrow cards still get 3.
    int n = std::max(3, int((r.w - 2 * corner) / (2.2f * w)));
    for (int i = 0; i < n; ++i) {
      float x = cx + (float(i) - float(n - 1) / 2) * 2.2f * w;
      Color col = i % 2 == 0 ? SADU_LIGHT : SADU_DARK;
      diamond(ci, {x, top.y}, w, col);
      diamond(ci, {x, bottom.y}, w, col);
    }
  } else if (id == "f_gold") {
    float g = std::fmod(0.35f * t, 1.0f);
    // fmod keeps the sign of t, so a negative time would otherwise put the glint left of the card.
    if (g < 0) g += 1;
    float gx = r.x + corner + g * (r.w - 2 * corner);
    ci.line({gx - 3 * w, r.y - 0.5f * w}, {gx + 3 * w, r.y - 0.5f * w}, Color(1, 1, 0.92f, 0.9f), 0.6f * w);
    for (Vec2 p : {tl, tr, bl, br}) Ui::star(ci, p, 1.2f * w, GLINT);
  } else if (id == "f_blades") {
    // Reuses the ring as a small emblem on the bottom edge; its radius is at most 11.2, so the
    // studs are left out.
    ring(ci, bottom - Vec2(0.0f, w), 1.6f * w, "f_blades", t);
  } else if (id == "f_crown") {
    float cw = 6 * w;
    auto pts = crown(top, cw, 0.6f * cw);
    outline_fill(ci, pts, GOLD, 3);
  } else if (id == "f_cv_rope") {
    for (Vec2 p : {tl, tr, bl, br}) {
      ci.circle(p, w, INK);
      ci.circle(p, 0.8f * w, KNOT);
    }
  } else if (id == "f_st_dune") {
    for (int k = 0; k < 2; ++k) {
      float a = 0.6f * t + float(k) * m::PI_F;
      ci.arc(tl, 2.2f * w, a, a + 1.6f, SAND, 0.4f * w, 10);
      // Negated angles make this corner's arcs turn the opposite way to those at the top left.
      ci.arc(br, 2.2f * w, -a, -a + 1.6f, SAND, 0.4f * w, 10);
    }
  } else if (id == "f_nt_sky") {
    for (int i = 0; i < 6; ++i) {
      // Six stars have five gaps, so the first and last stand exactly one corner radius in from
      // the sides.
      float x = r.x + corner + float(i) * (r.w - 2 * corner) / 5;
      float y = i % 2 == 0 ? r.y - 0.5f * w : r.bottom() + 0.5f * w;
      float tw = 0.55f + 0.45f * std::sin(2.4f * t + 1.7f * float(i));
      Ui::star(ci, {x, y}, w * (0.9f + 0.4f * tw), Color(0.92f, 0.96f, 1, 0.6f + 0.4f * tw));
    }
  } else if (id == "f_week") {
    _cup(ci, top - Vec2(0.0f, 0.4f * w), 1.3f * w);
    diamond(ci, bl, w, WEEK);
    diamond(ci, br, w, WEEK);
  } else if (id == "f_palm") {
    for (int side : {-1, 1}) {
      Vec2 p = side < 0 ? bl : br;
      for (int i = 0; i < 3; ++i) {
        // The fan leans outwards at both corners: at the right one x runs -0.3, 0.15, 0.6 before
        // normalising, and the left mirrors it.
        Vec2 d = unit(Vec2(-0.3f * float(side) + 0.45f * float(side) * float(i), -1.0f));
        Vec2 tip = p + d * (3.2f * w);
        Vec2 wide = Vec2(-d.y, d.x) * (0.8f * w);
        leaf(ci, p, tip, wide, LEAF, 1.5f, false);
      }
    }
  }
}

void CardFrame::title(Canvas& ci, const Rect& r, std::string_view id, int px, int side) {
  if (id.empty() || StyleRules::kind_of(id) != "title") return;
  std::string key = "sty_" + std::string(id);
  std::string_view text = T::t(key);
  FontPtr font = Ui::font(800);
  // Keeps 1.4 * h free for the notched ends and some air beside the text.
  const float limit = r.w - 1.4f * r.h;
  float ink_w = Ui::ink(font, text, px).w;
  // Steps down one size at a time and stops at 10, even if the text is still too wide; a px of 10
  // or less is used as it is.
  while (ink_w > limit && px > 10) {
    --px;
    ink_w = Ui::ink(font, text, px).w;
  }
  StyleRules::Color sc = StyleRules::color_of(id);
  Color col(sc.r, sc.g, sc.b, sc.a);
  const float h = r.h;
  // In a row 200 by 30, text 100 wide gives a banner of 148; the banner never grows past the row.
  const float bw = std::min(r.w, ink_w + 1.6f * h);
  const float left = side == 0 ? r.x + 0.5f * (r.w - bw) : (side < 0 ? r.x : r.right() - bw);
  const float right = left + bw, top = r.y, bottom = r.y + h, mid = r.y + 0.5f * h;
  const float notch = 0.32f * h;
  // Both ends are cut inwards at mid height by `notch`, which gives the ribbon shape.
  Vec2 poly[6] = {{left, top}, {right, top}, {right - notch, mid}, {right, bottom}, {left, bottom}, {left + notch, mid}};
  ci.polygon(poly, col.darkened(0.62f));
  ci.polyline(poly, INK, 2, true);
  ci.line({left + notch, top + 2.5f}, {right - notch, top + 2.5f}, col.with_alpha(0.7f), 1.5f);
  Ui::put(ci, Rect(left, top, bw, h), text, px, col.lightened(0.35f), 0, false, font);
}

// Coordinates are multiples of u with y = 0 at the foot and negative values upwards, so the cup
// stands 2.6 * u tall. The handles come first because the bowl has to cover their inner ends.
void CardFrame::_cup(Canvas& ci, Vec2 base, float u) {
  auto at = [&](float x, float y) { return base + Vec2(x * u, y * u); };
  for (int side : {-1, 1}) {
    Vec2 hc = at(1.25f * float(side), -2.05f);
    float a0 = side > 0 ? -m::PI_F / 2 : m::PI_F / 2;
    float a1 = side > 0 ? m::PI_F / 2 : 3 * m::PI_F / 2;
    ci.arc(hc, 0.5f * u, a0, a1, INK, std::max(2.0f, 0.45f * u), 10);
    ci.arc(hc, 0.5f * u, a0, a1, GOLD, std::max(1.0f, 0.22f * u), 10);
  }
  const float ow = std::max(1.5f, 0.35f * u);
  Vec2 foot[8] = {at(-0.25f, -1.1f), at(0.25f, -1.1f), at(0.3f, -0.35f), at(0.9f, -0.3f),
                  at(0.9f, 0),       at(-0.9f, 0),     at(-0.9f, -0.3f), at(-0.3f, -0.35f)};
  outline_fill(ci, foot, GOLD, ow);
  Vec2 bowl[6] = {at(-1.3f, -2.6f), at(1.3f, -2.6f), at(1, -1.5f), at(0.35f, -1.05f), at(-0.35f, -1.05f), at(-1, -1.5f)};
  outline_fill(ci, bowl, GOLD, ow);
  ci.line(at(-0.7f, -2.3f), at(-0.45f, -1.6f), Color(1, 1, 0.9f, 0.8f), std::max(1.0f, 0.2f * u));
}

}  // namespace qv
