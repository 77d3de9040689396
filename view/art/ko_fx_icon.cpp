// The style preview icons: a 1.6 s loop of plain shapes and four-pointed
// stars, drawn in immediate mode; the same arguments draw the same picture.
#include <array>
#include <cmath>

#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "ui/ui.hpp"
#include "view/art/ko_fx.hpp"

namespace qv {

namespace {


// Draws one frame of a style's looping preview, worked out afresh from the style id, the time and
// the size, so nothing is remembered between frames. The entry point turns time into a phase k
// from 0 up to but not including 1, puts the canvas and the id's seed into a Pen, and passes both
// to the knock-out or the trail painter. The painters place shapes in multiples of s, with y
// growing downwards, and draw mostly through the Pen, whose helpers drop shapes that have faded
// out. Later shapes cover earlier ones, so the order of the calls is part of the picture.
struct Pen {
  Canvas& ci;
  float sd;
  // Repeatable noise between 0 and 1: the fractional part of a large sine, made positive by floor
  // even when the sine is negative. It depends only on the seed and i, so a bit keeps its random
  // offset from frame to frame. Callers use separate index ranges, such as i and i + 30, to keep
  // two offsets of one bit unrelated.
  float r(float i) const {
    double v = 43758.5453 * std::sin(12.9898 * sd + 78.233 * double(i));
    return float(v - std::floor(v));
  }
  // The height is 0.34 of the width, so the circle looks as if it lies on the ground. The radius
  // test is in pixels and also skips rings too small to show.
  void ring(Vec2 c, float radius, Color col, float width) const {
    if (col.a <= 0.01f || radius <= 0.5f) return;
    ci.oval_line(c, radius, 0.34f * radius, col, width, 0.0f);
  }
  // A spiral from the centre outwards: 13 points whose radius grows evenly while the angle sweeps
  // 3 pi, one and a half turns. The loop runs to 12 inclusive to match the array size, so change
  // both together.
  void whirl(Vec2 c, float radius, Color col, float turn) const {
    if (col.a <= 0.01f) return;
    std::array<Vec2, 13> p;
    for (int i = 0; i <= 12; ++i) {
      float f = float(i) / 12.0f, a = turn + 3.0f * m::PI_F * f;
      p[size_t(i)] = {c.x + radius * f * std::cos(a), c.y + radius * f * std::sin(a)};
    }
    ci.polyline(p, col, std::max(1.0f, radius / 4.0f));
  }
  void disc(Vec2 p, float radius, Color col) const {
    if (col.a > 0.0f && radius > 0.0f) ci.circle(p, radius, col);
  }
  void star(Vec2 p, float size, Color col, float rot) const {
    if (col.a > 0.0f) Ui::star(ci, p, size, col, rot);
  }
};

Vec2 add(Vec2 a, float x, float y) { return {a.x + x, a.y + y}; }

void ko_icon(const Pen& P, Vec2 c, float s, std::string_view id, float k) {
  Vec2 ground = add(c, 0, 0.62f * s);
  if (id == "k_sand") {
    P.ring(ground, s * (0.2f + 0.95f * k), {1.0f, 0.9f, 0.68f, 0.9f * (1 - k)}, 0.08f * s);
    // The swirls spread sideways by the cosine and climb with k. Their fade, 1 - k * k, stays
    // strong for longer than the ring's straight fade: at k = 0.5 a swirl still has 0.75 of its
    // opacity.
    for (int i = 0; i < 6; ++i) {
      float a = m::TAU_F * float(i) / 6.0f + P.sd;
      P.whirl(add(ground, s * (0.2f + 0.7f * k) * std::cos(a), -s * (0.15f + 1.1f * k) * (0.7f + 0.3f * P.r(float(i)))),
              s * (0.16f + 0.16f * k), {0.9f, 0.68f, 0.4f, 1 - k * k}, 12 * k + float(i));
    }
    for (int i = 0; i < 6; ++i) {
      float a = m::TAU_F * float(i) / 6.0f;
      P.disc(add(ground, s * k * std::cos(a), -0.08f * s - 0.15f * s * std::sin(m::PI_F * k) * P.r(float(i + 9))),
             0.1f * s * (1 - 0.5f * k), {1.0f, 0.95f, 0.85f, 0.85f * (1 - k)});
    }
  } else if (id == "k_gold") {
    Vec2 top = add(c, 0, -0.15f * s);
    if (k < 0.25f) {
      float f = k / 0.25f;
      P.star(top, s * (0.15f + 0.2f * f), {1.0f, 0.97f, 0.8f, 1 - f * f * f}, 0.4f);
    }
    // The ring runs at double speed: at k = 0.5 its radius stops growing and its opacity reaches
    // 0, after which ring() draws nothing.
    P.ring(ground, s * (0.2f + 0.9f * std::min(1.0f, 2 * k)), {1.0f, 0.82f, 0.29f, std::max(0.0f, 1 - 2 * k)}, 0.07f * s);
    const Color pal[3] = {Color::rgb(0xFFD24A), Color::rgb(0xFFF0A0), Color::rgb(0xF0A830)};
    for (int i = 0; i < 14; ++i) {
      // Each star is thrown upwards and pulled back by the 2.2 tau squared term. With vy = -2.2 it
      // peaks 0.55 s above the start at tau = 0.5 (k about 0.38) and passes the start again at tau
      // = 1 (k about 0.77).
      float vx = 3.2f * (P.r(float(i)) - 0.5f), vy = -(1.6f + 0.9f * P.r(float(i + 30))), tau = 1.3f * k;
      P.star(add(top, s * vx * tau, s * (vy * tau + 2.2f * tau * tau)), 0.15f * s * (1 - 0.3f * k),
             pal[i % 3].with_alpha(1 - k * k * k), 8 * k + float(i));
    }
  } else if (id == "k_cv_lantern") {
    P.ring(ground, s * (0.2f + 0.7f * std::min(1.0f, 1.6f * k)), {1.0f, 0.7f, 0.35f, std::max(0.0f, 1 - 1.6f * k)},
           0.05f * s);
    for (int i = 0; i < 5; ++i) {
      // The five lights share one path, a fifth of a loop apart. The jump from top to bottom when
      // q wraps can't be seen, because the opacity sin(pi q) is 0 at both ends.
      float q = std::fmod(k + 0.2f * float(i), 1.0f);
      Vec2 p = add(ground, float(i - 2) * 0.42f * s + 0.1f * s * std::sin(6 * q + float(i)), -1.1f * s * q);
      float a = std::sin(m::PI_F * q);
      // Wide faint disc first, then the body, then the bright core; in another order the larger
      // discs would cover the smaller ones.
      P.disc(p, 0.26f * s, {1.0f, 0.6f, 0.22f, 0.3f * a});
      P.disc(p, 0.14f * s, {1.0f, 0.75f, 0.4f, 0.9f * a});
      P.disc(p, 0.07f * s, {1.0f, 0.95f, 0.8f, a});
    }
  } else if (id == "k_st_whirl") {
    float h = 1.3f * s;
    for (int i = 0; i < 4; ++i) {
      float y = ground.y - h * float(i) / 3.5f;
      float w = s * (0.26f + 0.24f * float(i)) * (0.7f + 0.3f * std::sin(m::PI_F * k));
      Color col = i % 2 == 0 ? Color{0.82f, 0.6f, 0.34f, 0.9f} : Color{0.7f, 0.45f, 0.24f, 0.9f};
      // The sway makes one whole turn per loop and the last argument gains two, so both meet their
      // starting values when k wraps. Keep these multiples whole or the loop will jump.
      P.ci.oval_line({c.x + 0.06f * s * std::sin(m::TAU_F * k + float(i)), y}, w, 0.32f * w, col, 0.05f * s, 4 * m::PI_F * k + float(i));
    }
    for (int i = 0; i < 10; ++i) {
      // Ten steps of 0.63 make about one full turn, which spreads the specks all round the funnel.
      // Their distance from the axis grows with height, from 0.2 s at the ground to 0.8 s at the
      // top.
      float a = 4 * m::PI_F * k + 0.63f * float(i);
      float y = ground.y - h * std::fmod(k + 0.1f * float(i), 1.0f);
      float rho = s * (0.2f + 0.6f * (ground.y - y) / h);
      P.disc({c.x + rho * std::cos(a), y + 0.25f * rho * std::sin(a)}, 0.07f * s, {0.95f, 0.8f, 0.55f, 0.9f});
    }
  } else if (id == "k_nt_stars") {
    for (int i = 0; i < 6; ++i) {
      // Six directions centred on straight up, 0.4 radians apart, so the fan reaches 1 radian to
      // either side.
      float a = -m::PI_F / 2 + 0.4f * (float(i) - 2.5f);
      float tau = std::min(1.0f, k / 0.6f);
      // Fast start, soft stop. At k = 0.3, tau is 0.5 and d is 0.825 s, with the tail at 0.375 s;
      // the tail is held at the ground until the head is 0.45 s out.
      float d = 1.1f * s * (1 - (1 - tau) * (1 - tau));
      Vec2 head = add(ground, d * std::cos(a), d * std::sin(a));
      float dt = std::max(0.0f, d - 0.45f * s);
      Vec2 tail = add(ground, dt * std::cos(a), dt * std::sin(a));
      if (k < 0.6f) {
        P.ci.line(tail, head, {0.61f, 0.78f, 1.0f, 0.85f}, std::max(1.5f, 0.07f * s));
        P.star(head, 0.15f * s, {0.92f, 0.96f, 1.0f, 1.0f}, 6 * k);
      } else {
        // From k = 0.6 the head rests at 1.1 s and the star swells as it fades. It starts at the
        // flight's size of 0.15 s, so the size doesn't jump at the change.
        float f = (k - 0.6f) / 0.4f;
        P.star(head, s * (0.15f + 0.2f * f), {0.81f, 0.89f, 1.0f, 1 - f}, 0.0f);
      }
    }
  } else if (id == "k_fire") {
    Vec2 top = add(c, 0, -0.35f * s);
    if (k < 0.2f) {
      float f = k / 0.2f;
      Vec2 p{ground.x + (top.x - ground.x) * f, ground.y + (top.y - ground.y) * f};
      P.ci.line(add(p, 0, 0.25f * s), p, {1.0f, 0.9f, 0.7f, 0.8f}, 0.05f * s);
      P.disc(p, 0.06f * s, {1.0f, 0.96f, 0.85f, 1.0f});
    } else {
      // Restarts the clock for the burst, so f runs from 0 at k = 0.2 towards 1. The burst opens
      // at the point the rising spark was heading for.
      float f = (k - 0.2f) / 0.8f;
      if (f < 0.3f) P.star(top, 0.5f * s * (1 - f / 0.3f) + 0.1f * s, {1.0f, 0.96f, 0.88f, 1 - f / 0.3f}, 0.3f);
      P.ring(top, s * (0.1f + 0.8f * std::min(1.0f, 2 * f)), {1.0f, 0.48f, 0.63f, std::max(0.0f, 1 - 2 * f)}, 0.05f * s);
      const Color pal[3] = {Color::rgb(0xFFD24A), Color::rgb(0x3DDFC0), Color::rgb(0xFF7AA0)};
      for (int i = 0; i < 14; ++i) {
        float a = m::TAU_F * float(i) / 14.0f, e = 1 - (1 - f) * (1 - f);
        P.disc(add(top, 0.85f * s * e * std::cos(a), 0.85f * s * e * std::sin(a) + 0.35f * s * f * f),
               0.1f * s * (1 - 0.4f * f), pal[i % 3].with_alpha(1 - f * f * f));
      }
    }
  }
}

void trail_icon(const Pen& P, Vec2 c, float s, std::string_view id, float k) {
  float y = c.y + 0.35f * s, x0 = c.x - 0.95f * s, x1 = c.x + 0.95f * s;
  Color tint = KoFx::tint_of(id);
  for (int i = 0; i <= 13; ++i) {
    // Sample i shows where the ball was 0.045 i of a loop ago. Samples from before the start are
    // negative, and so are those after them, hence the break: at k = 0.1 only three are drawn.
    float p = k - 0.045f * float(i);
    if (p < 0) break;
    // g is the sample's age. The oldest, i = 13, gives 0.585 / 0.6 = 0.975, so a stays above 0;
    // more samples or wider spacing would need a larger divisor.
    float x = x0 + (x1 - x0) * p, g = (k - p) / 0.6f, a = 1 - g;
    // The index also moves with the sample's position, so the jitter, from -0.5 to 0.5, changes as
    // the trail advances.
    float w = P.r(float(i) + std::floor(40 * p)) - 0.5f;
    if (id == "r_dust") {
      P.disc({x, y - 0.12f * s - 0.2f * s * g}, s * (0.07f + 0.08f * g), {1.0f, 0.84f, 0.4f, 0.8f * a});
      if (i % 2 == 0) P.star({x + 0.3f * s * w, y - 0.35f * s - 0.3f * s * g}, 0.11f * s, {1.0f, 0.96f, 0.7f, a}, 6 * g);
    } else if (id == "r_cv_ember") {
      Vec2 q{x + 0.3f * s * w, y - 0.3f * s - 0.3f * s * std::sin(m::PI_F * g) + 0.3f * s * g * g};
      // The extra pixel keeps old embers visible at small icon sizes, when the scaled part shrinks
      // to almost nothing.
      P.disc(q, 0.07f * s * a + 1, tint.with_alpha(a));
      P.disc(q, 0.14f * s * a, tint.with_alpha(0.3f * a));
    } else if (id == "r_st_sand") {
      P.disc({x - 0.3f * s * g, y - 0.15f * s - 0.35f * s * g - 0.2f * s * w}, s * (0.1f + 0.2f * g),
             {0.86f, 0.68f, 0.44f, 0.65f * a});
    } else if (id == "r_nt_star") {
      P.star({x + 0.2f * s * w, y - 0.32f * s + 0.35f * s * w}, 0.14f * s * a + 1, {0.81f, 0.89f, 1.0f, a}, 4 * g);
    } else if (id == "r_flame") {
      float fh = 0.4f * s * a;
      Vec2 b{x + 0.08f * s * w, y};
      const Vec2 outer[3] = {add(b, -0.07f * s, 0), add(b, 0, -fh - 0.1f * s * g), add(b, 0.07f * s, 0)};
      const Vec2 inner[3] = {add(b, -0.035f * s, 0), add(b, 0, -0.55f * fh), add(b, 0.035f * s, 0)};
      if (a > 0) {
        P.ci.polygon(outer, tint.with_alpha(0.9f * a));
        P.ci.polygon(inner, {1.0f, 0.85f, 0.5f, a});
      }
    }
  }
  // The ball comes after the trail so that it covers the newest bits, which start at its own x.
  float rho = 0.17f * s, bx = x0 + (x1 - x0) * k;
  Vec2 ball{bx, y - rho};
  P.disc(ball, rho + 2, {0.1f, 0.07f, 0.05f, 0.9f});
  P.disc(ball, rho, Color::rgb(0xE8E0D0));
  // Two turns across a path of 1.9 s, close to the 1.78 turns a ball of radius 0.17 s makes when
  // it rolls without slipping.
  float phi = 4 * m::PI_F * k;
  Vec2 d{0.7f * rho * std::cos(phi), 0.7f * rho * std::sin(phi)};
  P.ci.line({ball.x - d.x, ball.y - d.y}, {ball.x + d.x, ball.y + d.y}, {0.35f, 0.3f, 0.28f, 1.0f},
            std::max(1.5f, 0.03f * s));
  P.ci.line({x0, y}, {x1, y}, {1, 1, 1, 0.15f}, std::max(1.0f, 0.02f * s));
}

}  // namespace

// An id of neither kind draws nothing. Time may be negative: t = -0.4 becomes 1.2 and then k =
// 0.75.
void KoFx::icon(Canvas& ci, Vec2 c, float s, std::string_view id, float t) {
  if (id.empty() || (!is_ko(id) && !is_trail(id))) return;
  float k = std::fmod(t, LOOP);
  if (k < 0) k += LOOP;
  k /= LOOP;
  // Adding LOOP to a tiny negative remainder can round to LOOP itself, which would give k = 1;
  // that is the same moment as 0.
  if (k >= 1.0f) k = 0.0f;
  Pen P{ci, float(seed(id))};
  if (is_ko(id))
    ko_icon(P, c, s, id, k);
  else
    trail_icon(P, c, s, id, k);
}

}  // namespace qv
