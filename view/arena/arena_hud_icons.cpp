// The arena's icon set, drawn as vector shapes each frame: crown, wind vent,
// tools, oaths, twists, tunnel signs and the twist chip, with the colour
// tables of oaths and twists. Shapes are in units of the icon's size, x to
// the right and y downward from its centre.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "ui/wrap_text.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/arena/arena_view.hpp"

namespace qv {

namespace {


// Paints small emblems back to front, usually an ink silhouette first and the coloured shape over
// it, so the order of the draw calls decides what shows. The file-local shape helpers take a
// centre and a size, and the public icon methods share them; twist_icon goes further and reuses
// the crown, wind, flask and oath drawings at a smaller scale inside its disc. Ids are matched by
// text, and an unmatched id adds no drawing of its own. The chip code measures first and draws
// second, because measuring also fills the text key that drawing reads.
Color faded(Color c, float a) { return c.with_alpha(c.a * a); }

// The kit's gem picture with its ink (not its picture) of radius r, over an
// ink copy a fifth larger so it reads on the teal disc; greyed when dim.
void gem_glyph(Canvas& c, Vec2 at, float r, bool dim) {
  // r is the radius wanted for the visible ink, so its diameter is divided by the ink's share of
  // the picture to get the side to ask for.
  const float side = 2.0f * r / ArenaHud::GEM_INK;
  Ui::icon(c, "gem", at, 1.2f * side, Ui::INK.with_alpha(dim ? 0.55f : 1.0f));
  Ui::icon(c, "gem", at, side, dim ? Color(1, 1, 1, 0.55f) : Color::white());
}

// Points of a shape given in icon units, placed at c and scaled by s.
template <size_t N>
std::array<Vec2, N> placed(const std::array<Vec2, N>& unit, Vec2 c, float s, float k = 1.0f, float dy = 0.0f) {
  // k stretches x only, and dy is in icon units because it is added before the scaling by s.
  std::array<Vec2, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = c + Vec2{unit[i].x * s * k, (unit[i].y + dy) * s};
  return out;
}

// Unlike placed, k grows both axes here, and dy is added after that growth, so the shift is not
// multiplied by k. It makes the larger ink copies that sit behind a shape.
template <size_t N>
std::array<Vec2, N> scaled_about(const std::array<Vec2, N>& unit, Vec2 c, float s, float k, float dy) {
  std::array<Vec2, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = c + Vec2{unit[i].x * s * k, (unit[i].y * k + dy) * s};
  return out;
}

// The origin is the middle of the crown's base, not its centre: y runs from 0 up to -1.25. The
// points go from the left base corner over the three peaks to the right one, and the closing edge
// is the base.
constexpr std::array<Vec2, 7> CROWN = {{{-1.0f, 0.0f},
                                        {-1.15f, -0.95f},
                                        {-0.52f, -0.42f},
                                        {0.0f, -1.25f},
                                        {0.52f, -0.42f},
                                        {1.15f, -0.95f},
                                        {1.0f, 0.0f}}};

void crown_shape(Canvas& c, Vec2 at, float s, float alpha) {
  // Growth about the base alone would leave no ink below it, hence the 0.1 shift down. The base
  // edge lands at 0.1 s and the middle peak at -1.25 * 1.25 + 0.1 = -1.46 s, so ink shows on both
  // sides.
  c.polygon(scaled_about(CROWN, at, s, 1.25f, 0.1f), faded(Ui::INK, alpha));
  c.polygon(placed(CROWN, at, s), faded(Ui::GOLD, alpha));
  c.circle(at + Vec2{0.0f, -0.45f * s}, 0.22f * s, faded(pal::RED, alpha));
}

void wind_shape(Canvas& c, Vec2 at, float s, float clock, float alpha) {
  c.circle(at, s + 2.0f, faded(Ui::INK, alpha));
  c.circle(at, s, faded(ArenaView::SAND, alpha));
  // The angle grows by 4 radians per unit of clock, and both arcs start from it half a turn apart,
  // so they spin together as one figure.
  const float a0 = 4.0f * clock;
  // The width has a floor so the stroke stays visible on small icons: at s = 6, 0.18 * s is 1.08
  // and 1.5 is used.
  c.arc(at, 0.62f * s, a0, a0 + 1.35f * m::PI_F, faded(Ui::INK, alpha), std::max(1.5f, 0.18f * s));
  c.arc(at, 0.3f * s, a0 + m::PI_F, a0 + m::PI_F + 1.3f * m::PI_F, faded(Ui::INK, alpha), std::max(1.5f, 0.16f * s));
}

void flask_shape(Canvas& c, Vec2 at, float s) {
  const Vec2 body = at + Vec2{0.0f, 0.28f * s};
  // Both ink parts go down before either green part; otherwise the neck's ink would cut across the
  // green body where the two overlap.
  c.circle(body, 0.58f * s + 3.0f, Ui::INK);
  c.fill_rect({at.x - 0.2f * s, at.y - 0.58f * s - 1.5f, 0.4f * s, 0.44f * s + 1.5f}, Ui::INK);
  c.circle(body, 0.58f * s, Color::rgb(0x7AAE7A));
  c.fill_rect({at.x - 0.13f * s, at.y - 0.58f * s, 0.26f * s, 0.44f * s}, Color::rgb(0x7AAE7A));
  c.circle(body + Vec2{-0.24f * s, -0.2f * s}, 0.14f * s, Color(1, 1, 1, 0.6f));
  const Vec2 flame[3] = {at + Vec2{-0.24f * s, -0.6f * s}, at + Vec2{0.0f, -1.15f * s},
                         at + Vec2{0.24f * s, -0.6f * s}};
  c.polygon(flame, pal::ORANGE_420);
}

// The glass blade: along the rising diagonal, a cross-guard near its foot.
void glass_shape(Canvas& c, Vec2 at, float k, Color white) {
  // d points up and to the right, since y grows downward, and n is at right angles to it. Both
  // have unit length, so the factors of k below are true distances along and across the blade.
  const Vec2 d = Vec2{0.7071f, -0.7071f};
  const Vec2 n{0.7071f, 0.7071f};
  const Vec2 foot = at - d * (0.9f * k), tip = at + d * (1.0f * k);
  const Vec2 guard = at - d * (0.55f * k);
  const Vec2 blade[4] = {guard + n * (0.2f * k), tip, guard - n * (0.2f * k), guard};
  // An alpha below one marks the dimmed state and is kept as passed; a full-strength white is
  // replaced by the pale glass tint.
  const Color glass = white.a < 1.0f ? white : Color::rgb(0xE8F6FF);
  c.polygon(blade, glass);
  c.line(guard + n * (0.12f * k) + d * (0.1f * k), tip - n * (0.02f * k), Color::rgb(0xA8D8FF).with_alpha(glass.a),
         std::max(1.0f, 0.08f * k));
  c.line(guard + n * (0.42f * k), guard - n * (0.42f * k), Ui::INK, std::max(2.0f, 0.2f * k));
  c.line(guard, foot, Ui::INK, std::max(2.0f, 0.2f * k));
}

}  // namespace

// ---- colour tables ------------------------------------------------------------------

Color ArenaHud::oath_color(std::string_view id) {
  // The first row with a matching id wins, and an id without a row falls through to gold, so the
  // caller gets a usable colour either way.
  for (const Look& l : OATH_LOOK)
    if (l.id == id) return l.color;
  return Ui::GOLD;
}

// Same lookup over the twist table; the result colours both the icon's disc and the chip's fill.
Color ArenaHud::twist_color(std::string_view id) {
  for (const Look& l : TWIST_LOOK)
    if (l.id == id) return l.color;
  return Ui::GOLD;
}

// ---- icons ------------------------------------------------------------------------

void ArenaHud::crown_icon(Canvas& c, Vec2 at, float s) { crown_shape(c, at, s, 1.0f); }

// The rotation comes entirely from _clock, so the vent stands still whenever that value does not
// change.
void ArenaHud::wind_icon(Canvas& c, Vec2 at, float s) { wind_shape(c, at, s, float(_clock), 1.0f); }

void ArenaHud::tool_icon(Canvas& c, std::string_view id, Vec2 at, float s) {
  if (id == "smoke") {
    // Each row is x, y and radius in icon units.
    constexpr std::array<std::array<float, 3>, 3> puffs = {{{-0.55f, 0.18f, 0.48f}, {0.55f, 0.18f, 0.48f},
                                                            {0.0f, -0.18f, 0.6f}}};
    // All the ink discs are drawn before any fill. In a single loop, the ink of a later puff would
    // cover part of an earlier one, and the cloud would not read as one shape.
    for (const auto& p : puffs) c.circle(at + Vec2{p[0] * s, p[1] * s}, p[2] * s + 3.0f, Ui::INK);
    for (const auto& p : puffs) c.circle(at + Vec2{p[0] * s, p[1] * s}, p[2] * s, Color::rgb(0xE6E2DA));
  } else if (id == "flask") {
    flask_shape(c, at, s);
  } else if (id == "snare") {
    c.circle_line(at, 0.62f * s, Ui::INK, 8.0f);
    c.circle_line(at, 0.62f * s, Color::rgb(0xC9CED6), 4.0f);
    // Eight teeth at 45 degree steps point inward from the ring. For i = 2, u is (0, 1), so the
    // tooth has its base 0.62 s below the centre and its point 0.22 s below, just clear of the hub
    // of 0.16 s.
    for (int i = 0; i < 8; ++i) {
      const float a = float(i) * m::PI_F / 4.0f;
      const Vec2 u{std::cos(a), std::sin(a)}, n{-u.y, u.x};
      const Vec2 tooth[3] = {at + u * (0.62f * s) + n * (0.11f * s), at + u * (0.22f * s),
                             at + u * (0.62f * s) - n * (0.11f * s)};
      c.polygon(tooth, Color::rgb(0xE8ECF2));
    }
    c.circle(at, 0.16f * s, Ui::INK);
  } else if (id == "horn") {
    constexpr std::array<Vec2, 8> horn = {{{-0.95f, -0.12f},
                                           {0.2f, -0.22f},
                                           {0.72f, -0.58f},
                                           {0.95f, -0.52f},
                                           {0.95f, 0.52f},
                                           {0.72f, 0.58f},
                                           {0.2f, 0.22f},
                                           {-0.95f, 0.12f}}};
    // The outline is symmetric about y = 0, so growing it about the origin needs no vertical
    // shift, unlike the crown.
    c.polygon(scaled_about(horn, at, s, 1.12f, 0.0f), Ui::INK);
    c.polygon(placed(horn, at, s), Color::rgb(0xE8B84A));
    c.fill_rect({at.x - 0.61f * s, at.y - 0.17f * s, 0.12f * s, 0.34f * s}, Color::rgb(0x8A5A2A));
  }
}

// Everything here takes its colour and alpha from col, with no ink outline, so the caller must
// supply a background that contrasts. twist_icon relies on this to draw the same signs in white.
void ArenaHud::oath_icon(Canvas& c, std::string_view id, Vec2 at, float s, Color col) {
  auto P = [&](float x, float y) { return at + Vec2{x * s, y * s}; };
  if (id == "wind") {
    const float lw = std::max(2.0f, 0.2f * s);
    constexpr std::array<std::array<float, 2>, 3> rows = {{{-0.6f, 1.0f}, {0.0f, 0.78f}, {0.6f, 0.56f}}};
    for (const auto& [y, w] : rows) {
      // For the first row, y = -0.6 and w = 1, the stroke runs from x = -1 to 0.6. The curl's
      // centre is at (0.6, -0.82) with radius 0.22, so its lower end falls exactly on the stroke's
      // end.
      c.line(P(-w, y), P(0.6f * w, y), col, lw);
      // The curl rises from the stroke's end round its right side.
      c.arc(P(0.6f * w, y - 0.22f), 0.22f * s, -m::PI_F / 2.0f, m::PI_F / 2.0f, col, lw);
    }
  } else if (id == "storm") {
    const Vec2 bolt[6] = {P(0.25f, -1.0f), P(-0.6f, 0.15f), P(-0.05f, 0.15f),
                          P(-0.3f, 1.0f),  P(0.6f, -0.2f),  P(0.05f, -0.2f)};
    c.polygon(bolt, col);
  } else if (id == "ambush") {
    // Each row is the foot's x, then the tip's x and y. The feet share y = 0.9, and the outer tips
    // lie further out than their feet, so the blades fan apart.
    constexpr std::array<std::array<float, 3>, 3> blades = {{{-0.62f, -0.87f, -0.6f}, {0.0f, 0.0f, -1.0f},
                                                             {0.62f, 0.87f, -0.6f}}};
    for (const auto& [x, tx, ty] : blades) {
      const Vec2 blade[3] = {P(x - 0.28f, 0.9f), P(tx, ty), P(x + 0.28f, 0.9f)};
      c.polygon(blade, col);
    }
  } else if (id == "hunter") {
    const float lw = std::max(2.0f, 0.18f * s);
    c.circle_line(at, 0.72f * s, col, lw);
    c.line(P(0.0f, -0.45f), P(0.0f, -1.05f), col, lw);
    c.line(P(0.0f, 0.45f), P(0.0f, 1.05f), col, lw);
    c.line(P(-0.45f, 0.0f), P(-1.05f, 0.0f), col, lw);
    c.line(P(0.45f, 0.0f), P(1.05f, 0.0f), col, lw);
    c.circle(at, 0.16f * s, col);
  } else if (id == "iron") {
    const Vec2 shield[5] = {P(-0.8f, -0.85f), P(0.8f, -0.85f), P(0.8f, 0.1f), P(0.0f, 1.0f), P(-0.8f, 0.1f)};
    c.polygon(shield, col);
  } else if (id == "stand") {
    c.circle(P(-0.42f, -0.3f), 0.5f * s, col);
    c.circle(P(0.42f, -0.3f), 0.5f * s, col);
    const Vec2 tip[3] = {P(-0.9f, -0.08f), P(0.9f, -0.08f), P(0.0f, 1.0f)};
    c.polygon(tip, col);
  } else if (id == "plunder") {
    c.fill_rect({at.x - 0.9f * s, at.y - 0.1f * s, 1.8f * s, 0.95f * s}, col);
    c.fill_rect({at.x - 0.9f * s, at.y - 0.75f * s, 1.8f * s, 0.5f * s}, col);
    // The clasp spans the gap between lid and body, and its alpha is scaled by col.a so it fades
    // with the rest.
    c.fill_rect({at.x - 0.16f * s, at.y - 0.3f * s, 0.32f * s, 0.5f * s}, Color(0, 0, 0, 0.55f * col.a));
  } else if (id == "falcon") {
    std::array<Vec2, 24> eye{};
    // Dividing by 11 makes the twelfth sample reach exactly pi. The upper lid runs from (-1, 0) to
    // (1, 0) and the lower one back again, so the 24 points form one closed loop with each corner
    // listed twice.
    for (int i = 0; i < 12; ++i) {
      const float a = m::PI_F * float(i) / 11.0f;
      eye[size_t(i)] = P(-std::cos(a), -0.62f * std::sin(a));       // upper lid, left to right
      eye[size_t(12 + i)] = P(std::cos(a), 0.62f * std::sin(a));    // lower lid, right to left
    }
    c.polygon(eye, col);
    c.circle(at, 0.34f * s, Color(0, 0, 0, 0.6f * col.a));
  } else if (id == "water") {
    c.circle(P(0.0f, 0.3f), 0.62f * s, col);
    // At y = 0.05 the circle is about 0.57 wide on each side, so the triangle's base of 0.55 tucks
    // just inside it and leaves no step.
    const Vec2 top[3] = {P(-0.55f, 0.05f), P(0.0f, -1.0f), P(0.55f, 0.05f)};
    c.polygon(top, col);
  } else if (id == "wrath") {
    const Vec2 flame[8] = {P(0.0f, -1.0f), P(0.35f, -0.3f), P(0.7f, -0.55f), P(0.75f, 0.35f),
                           P(0.3f, 1.0f),  P(-0.3f, 1.0f),  P(-0.75f, 0.35f), P(-0.45f, -0.35f)};
    c.polygon(flame, col);
  }
}

void ArenaHud::twist_icon(Canvas& c, std::string_view id, Vec2 at, float s, bool dim) {
  const Color col = dim ? pal::TAUPE_680 : twist_color(id);
  c.circle(at, s + 3.0f, Ui::INK);
  c.circle(at, s, col.darkened(0.25f));
  // The face is 3 smaller and raised by 1.5, so the darker rim shows 1.5 at the top and 4.5 at the
  // bottom, like a raised button. The max keeps the radius from going negative when s is under 3.
  c.circle(at + Vec2{0.0f, -1.5f}, std::max(0.0f, s - 3.0f), col);
  const Color white = dim ? Color(1, 1, 1, 0.55f) : Color::white();
  // Emblem coordinates are in units of k, not s, which keeps them inside the face: s = 20 gives k
  // = 11.
  const float k = 0.55f * s;
  auto P = [&](float x, float y) { return at + Vec2{x * k, y * k}; };
  if (id == "night") {
    Ui::star(c, P(-0.35f, -0.3f), 0.62f * k, dim ? white : Color::rgb(0xFFF2C0));
    Ui::star(c, P(0.6f, 0.15f), 0.36f * k, dim ? white : Color::rgb(0xBFD0FF));
    Ui::star(c, P(-0.1f, 0.75f), 0.26f * k, dim ? white : Color::rgb(0xBFD0FF));
  } else if (id == "bounty") {
    // The crown is placed by its base, so it is moved down to look centred: at size 0.8 k it spans
    // from 0.45 k below the centre to 0.55 k above.
    crown_shape(c, P(0.0f, 0.45f), 0.8f * k, dim ? 0.55f : 1.0f);
  } else if (id == "swift_storm") {
    oath_icon(c, "storm", at, k, white);
  } else if (id == "winds") {
    wind_shape(c, at, 0.85f * k, float(_clock), dim ? 0.55f : 1.0f);
  } else if (id == "mirror") {
    oath_icon(c, "iron", P(-0.45f, 0.0f), 0.6f * k, white);
    // The second shield is the reflection, at 60 percent of the first one's alpha; when dimmed
    // that is 0.55 * 0.6 = 0.33.
    oath_icon(c, "iron", P(0.45f, 0.0f), 0.6f * k, white.with_alpha(white.a * 0.6f));
  } else if (id == "glass") {
    glass_shape(c, at, k, white);
  } else if (id == "tools") {
    flask_shape(c, P(0.0f, 0.1f), 0.8f * k);
  } else if (id == "light_feet") {
    oath_icon(c, "wind", at, 0.8f * k, white);
  } else if (id == "gem_rush") {
    gem_glyph(c, P(-0.35f, 0.1f), 0.5f * k, dim);
    gem_glyph(c, P(0.4f, -0.2f), 0.42f * k, dim);
  }
}

void ArenaHud::channel_sign(Canvas& c, Vec2 at, int pair, float r, Color col) {
  auto P = [&](float x, float y) { return at + Vec2{x * r, y * r}; };
  // The remainder of a negative number is negative in C++, so 6 is added and the remainder taken
  // again: -1 gives 5 and 8 gives 2. Pairs six apart share a shape and need col to tell them
  // apart.
  const int shape = ((pair % 6) + 6) % 6;
  const Color ink = Ui::INK.with_alpha(col.a);
  auto shape_of = [&](std::span<const Vec2> pts) {
    c.polygon(pts, col);
    c.polyline(pts, ink, 1.5f, true);
  };
  switch (shape) {
    case 0:
      c.circle(at, r + 1.5f, ink);
      c.circle(at, r, col);
      break;
    case 1: {
      const Vec2 sq[4] = {P(-1, -1), P(1, -1), P(1, 1), P(-1, 1)};
      shape_of(sq);
      break;
    }
    case 2: {
      const Vec2 up[3] = {P(0.0f, -1.2f), P(1.1f, 0.8f), P(-1.1f, 0.8f)};
      shape_of(up);
      break;
    }
    case 3: {
      const Vec2 dia[4] = {P(0.0f, -1.3f), P(1.1f, 0.0f), P(0.0f, 1.3f), P(-1.1f, 0.0f)};
      shape_of(dia);
      break;
    }
    case 4: {
      const Vec2 wide[4] = {P(-1.1f, -0.7f), P(1.1f, -0.7f), P(1.1f, 0.7f), P(-1.1f, 0.7f)};
      shape_of(wide);
      break;
    }
    // After the wrap above only 5 can arrive here.
    default: {
      const Vec2 down[3] = {P(-1.1f, -0.8f), P(1.1f, -0.8f), P(0.0f, 1.2f)};
      shape_of(down);
      break;
    }
  }
}

// ---- the twist chip -----------------------------------------------------------------

Rect ArenaHud::_chip_rect(std::string_view twist, Vec2 at, float px) {
  // The key stays in the member after return, and _twist_chip looks up the name with it. An empty
  // rectangle is the signal that there is no chip to draw.
  _chip_key.assign("ar_tw_").append(twist);
  // A twist the table cannot name shows no chip rather than a raw key.
  if (!T::has(_chip_key)) return {};
  const int ipx = int(std::lround(px));
  const float tw = Ui::ink(Ui::font_for(ipx), T::t(_chip_key), ipx).w;
  // The 52 leaves room for the icon and margins. With px = 20 and a name 100 wide, the pill is 152
  // by 38 and starts 19 above at, so it is centred on that point.
  const float w = tw + 52.0f, h = px * 1.7f + 4.0f;
  return {at.x - w * 0.5f, at.y - (px * 0.85f + 2.0f), w, h};
}

void ArenaHud::_twist_chip(Canvas& c, std::string_view twist, Vec2 at, float px, float alpha) {
  if (alpha <= 0.0f) return;
  // This must come before the name is read below, since it sets _chip_key for this twist.
  const Rect pill = _chip_rect(twist, at, px);
  if (pill.empty()) return;
  const std::string_view name = T::t(_chip_key);
  const int ipx = int(std::lround(px));
  const FontPtr f = Ui::font_for(ipx);
  const float h = pill.h;
  c.round_box(pill, h * 0.5f, twist_color(twist).darkened(0.6f).with_alpha(0.9f * alpha), Ui::GOLD.with_alpha(alpha),
              2.0f);
  // In Arabic the chip is mirrored: the icon sits at the right end and the text takes the space to
  // its left.
  const bool ar = T::arabic();
  const float half = h * 0.5f;
  const Vec2 icon_at{ar ? pill.right() - half : pill.x + half, pill.y + half};
  // twist_icon has no alpha parameter, so it cannot fade with the pill; it appears only once the
  // chip is more than half visible. The 4 taken off the radius leaves room for the icon's own ink
  // rim of 3.
  if (alpha > 0.5f) twist_icon(c, twist, icon_at, half - 4.0f);
  // A square as wide as the pill is high is reserved for the icon, and the name gets the
  // remainder: 152 - 38 = 114 in the example above.
  const Rect rest = ar ? Rect{pill.x, pill.y, pill.w - h, pill.h} : Rect{pill.x + h, pill.y, pill.w - h, pill.h};
  Ui::put(c, rest, name, ipx, Ui::CREAM.with_alpha(alpha), 3.0f, false, f);
}

// ---- word wrap ----------------------------------------------------------------------

const std::vector<std::string>& ArenaHud::_wrap(std::string_view text, int px, float width) const {
  // The method returns a reference, so the empty result must outlive the call; one shared static
  // list serves both a missing font and empty text.
  static const std::vector<std::string> none;
  const FontPtr f = Ui::font_for(px);
  if (!f || text.empty()) return none;
  return wrap_text(*f, text, px, width, WrapMode::WholeWords).lines;
}

}  // namespace qv
