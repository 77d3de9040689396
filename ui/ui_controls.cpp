// Buttons, easing curves and the coach marks of guided play.
#include <algorithm>
#include <cmath>

#include <vector>

#include "core/qmath.hpp"
#include "platform/input/input.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {

namespace {
// Runs the press-and-answer cycle of buttons, the easing curves, and the hand, spotlight and
// speech bubble of guided play. A button draws itself, registers its rectangle and answers from
// input matched against the frame before, so take_input has to run between frames. The curves are
// pure functions of time and the coach marks animate from the caller's clock or age, so no
// animation state is kept here. The bubble uses back() for its pop-in and the kit's box and text
// calls for its body.
Vec2 unit(Vec2 v) {
  float l = std::sqrt(v.x * v.x + v.y * v.y);
  return l > 1e-9f ? Vec2(v.x / l, v.y / l) : Vec2();
}
}  // namespace

std::string_view Ui::button_art(Color col) {
  std::string_view best = "btn_grey";
  // Channels within 0..1 differ by at most 3 in total, so 9 lets the first button win at once and
  // the search starts from a real candidate. Alpha is ignored, and a tie keeps the earlier entry.
  float best_d = 9.0f;
  for (auto& [name, c] : BUTTONS) {
    float d = std::fabs(c.r - col.r) + std::fabs(c.g - col.g) + std::fabs(c.b - col.b);
    if (d < best_d) {
      best_d = d;
      best = name;
    }
  }
  return best;
}

bool Ui::button(Canvas& ci, int id, const Rect& r, Color col, std::string_view text, int px, Color text_col,
                bool down) {
  const bool pressed = down || ci.held(id);
  std::string_view art = button_art(col);
  shadow(ci, r, std::min(0.3f * r.h, 30.0f), pressed ? 3.0f : 8.0f);
  nine(ci, art, pressed ? r.moved({0, 4}) : r);
  if (!text.empty()) put(ci, face(r, pressed), text, px, text_col, float(std::max(3, px / 6)), true);
  // The registered rectangle is r itself, not the art shifted down by 4, so the hit area stays put
  // while the button sinks.
  ci.hit(r, id);
  return ci.pressed(id);
}

void Ui::take_input(HitRects& hits, const Input& in) {
  static std::vector<Vec2> held;  // kept: a held frame allocates nothing
  held.clear();
  for (const auto& [finger, at] : in.touches()) held.push_back(at);
  // The held mouse button joins the touches as one more point, so controls need no separate mouse
  // path.
  if (in.mouse_down(1)) held.push_back(in.mouse());
  hits.next_frame(in.taps(), held);
}

Rect Ui::flip(const Rect& r, float width) {
  if (!T::arabic()) return r;
  // In Arabic, a box at x = 100 and 200 wide in a row of 1000 moves to 700, keeping its gap of 100
  // from the other side.
  return {width - r.x - r.w, r.y, r.w, r.h};
}

Rect Ui::flip_in(const Rect& in, const Rect& r, bool rtl) {
  // The gap to the right edge becomes the gap to the left. Inside 50 to 450, a box from 60 to 160
  // has 290 to its right and moves to 340, ending 10 short of the edge.
  return rtl ? Rect{in.x + (in.right() - r.right()), r.y, r.w, r.h} : r;
}

Rect Ui::face(const Rect& r, bool pressed) {
  // The steps at 88 and 44 are where the button art changes size when width is ample, so the lip
  // shrinks with the art.
  float lip = r.h >= 88 ? 12.0f : r.h >= 44 ? 6.0f : 3.0f;
  return {r.x, r.y + (pressed ? 4.0f : 0.0f), r.w, r.h - lip};
}

float Ui::back(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float u = t - 1;
  // Runs from 0 to 1 but overshoots to about 1.1 near t = 0.58 before settling.
  return 1 + 2.70158f * u * u * u + 1.70158f * u * u;
}

float Ui::cubic(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float u = 1 - t;
  return 1 - u * u * u;
}

float Ui::spring(float age) {
  if (age < 0 || age > 0.6f) return 1.0f;
  // A scale that starts at 1, dips to about 0.87 and rings back. By 0.6 s the swing is under
  // 0.002, so switching to exactly 1 doesn't show.
  return 1 - 0.2f * std::exp(-8 * age) * std::sin(24 * age);
}

float Ui::bump(float age) {
  if (age < 0 || age > 0.7f) return 1.0f;
  // Jumps to 1.32 at age 0, then rings down around 1.
  return 1 + 0.32f * std::exp(-9 * age) * std::cos(20 * age);
}

Affine Ui::mat(Vec2 centre, float scale, float rot, Vec2 offset) {
  if (scale == 1 && rot == 0 && offset.x == 0 && offset.y == 0) return Affine::identity();
  return Affine::about(centre, scale, rot, offset);
}

// ---- coach marks -----------------------------------------------------------

void Ui::_cap(Canvas& ci, Vec2 a, Vec2 b, float r, Color col) {
  if (r <= 0) return;
  // When both ends coincide there is no direction to draw along, and the discs alone make a dot.
  if (a.x != b.x || a.y != b.y) ci.line(a, b, col, 2 * r);
  ci.circle(a, r, col);
  ci.circle(b, r, col);
}

void Ui::hand(Canvas& ci, Vec2 tip, float clock, float scale, bool still) {
  float beat = std::fmod(clock, 1.1f);
  // fmod keeps the sign of the clock, so a negative one is brought back into 0..1.1.
  if (beat < 0) beat += 1.1f;
  bool down = !still && beat > 0.55f;
  Vec2 d = unit({0.42f, 0.91f});
  Vec2 side(d.y, -d.x);
  Vec2 anchor = down ? tip : tip + d * (12 * scale);
  if (down) {
    // k runs 0 to 1 over the pressed half of the beat. At 0.825 s it is 0.5: the ring's radius is
    // 38 times scale and its white has faded to 0.45.
    float k = (beat - 0.55f) / 0.55f;
    float rr = (16 + 44 * k) * scale;
    ci.circle_line(tip, rr, Color(1, 1, 1, 0.9f * (1 - k)), 5 * scale, 32);
    ci.circle_line(tip, rr, INK.with_alpha(0.35f * (1 - k)), 2 * scale, 32);
  }
  // Hand coordinates: lx runs across the hand and ly from the fingertip towards the wrist, so the
  // whole drawing tilts and scales from one anchor.
  auto P = [&](float lx, float ly) { return anchor + (side * lx + d * ly) * scale; };
  struct Cap { float ax, ay, bx, by, r; };
  static constexpr Cap caps[6] = {
      {0.0f, 11.0f, 0.0f, 60.0f, 11.5f},   {-22.0f, 78.0f, -38.0f, 54.0f, 10.5f}, {22, 58, 22, 66, 12},
      {37, 66, 37, 74, 12},    {47, 80, 47, 86, 11},      {8, 84, 20, 92, 30},
  };
  const Vec2 ca = P(-16, 122), cb = P(44, 124);
  const Vec2 drop(0.0f, 7 * scale);
  // The capsules are drawn in whole layers, shadow, ink, then white, so the white merges them into
  // one hand with no ink lines at the joints.
  for (auto& c : caps) _cap(ci, P(c.ax, c.ay) + drop, P(c.bx, c.by) + drop, (c.r + 4) * scale, Color(0, 0, 0, 0.22f));
  for (auto& c : caps) _cap(ci, P(c.ax, c.ay), P(c.bx, c.by), (c.r + 4.5f) * scale, INK);
  _cap(ci, ca, cb, 13.5f * scale, INK);
  for (auto& c : caps) _cap(ci, P(c.ax, c.ay), P(c.bx, c.by), c.r * scale, Color::white());
  _cap(ci, ca, cb, 9 * scale, Color::rgb(0x1FA8A0));
  ci.line(P(29, 52), P(30, 74), INK.with_alpha(0.35f), 2.5f * scale);
  ci.line(P(42, 62), P(43, 82), INK.with_alpha(0.35f), 2.5f * scale);
}

void Ui::spot(Canvas& ci, Vec2 centre, float radius, float a, float clock, float far) {
  if (a <= 0.01f) return;
  const Color dark(0.06f, 0.04f, 0.1f, 0.66f * a);
  const Color clear = dark.with_alpha(0);
  const int n = 48;
  float soft = radius + 70;
  for (int i = 0; i < n; ++i) {
    // One sector's end angle is computed just as the next one's start, so their edges meet
    // exactly.
    float a0 = 2 * m::PI_F * float(i) / float(n), a1 = 2 * m::PI_F * float(i + 1) / float(n);
    Vec2 u0(std::cos(a0), std::sin(a0)), u1(std::cos(a1), std::sin(a1));
    const Vec2 inner[4] = {centre + u0 * radius, centre + u1 * radius, centre + u1 * soft, centre + u0 * soft};
    const Color ic[4] = {clear, clear, dark, dark};
    ci.polygon(inner, ic);
    const Vec2 outer[4] = {centre + u0 * soft, centre + u1 * soft, centre + u1 * far, centre + u0 * far};
    ci.polygon(outer, dark, false);  // sectors tile: no fringe, no seams
  }
  float k = 0.5f + 0.5f * std::sin(5 * clock);
  Color gold(1, 0.86f, 0.3f, a * (0.55f + 0.45f * k));
  float r0 = radius + 6 + 8 * k;
  ci.circle_line(centre, r0, gold, 5, 64);
  float m = std::fmod(clock, 1.0f);
  if (m < 0) m += 1;
  // The second ring travels 16 outward each second and reaches zero alpha as it wraps, which hides
  // the jump back.
  ci.circle_line(centre, r0 + 16 * m, gold.with_alpha(0.5f * a * (1 - m)), 3, 64);
}

Rect Ui::coach(Canvas& ci, Vec2 c, std::string_view text, int px, float clock, std::optional<Vec2> toward,
               float max_w, float age) {
  FontPtr df = display();
  auto width_at = [&](int n) {
    // n is a font size here, not a letter count.
    if (!df) return 0.5f * float(n) * float(utf8_to_u32(text).size());
    return std::max(ink(df, text, n).w, text_width(*df, text, n));
  };
  float tw = width_at(px);
  // Shrinks the text until the bubble fits max_w, but not below 15, so a long text can still come
  // out wider.
  while (px > 15 && tw > max_w - 100) {
    --px;
    tw = width_at(px);
  }
  float w = tw + 100, h = 1.2f * float(px) + 26;
  Vec2 mid = c + Vec2(0.0f, 4 * std::sin(3 * clock));
  Rect b{mid.x - w * 0.5f, mid.y - h * 0.5f, w, h};
  // back(0) is 0, and the floor of 0.001 keeps the transform from collapsing to nothing on the
  // first frame.
  ci.set_transform(mat(b.center(), std::max(0.001f, back(age / 0.3f))));
  shadow(ci, b, h * 0.5f, 7, 0.4f);
  const Color teal = Color::rgb(0x12958E);
  if (toward) {
    bool up = toward->y < b.center().y;
    // Keeps the tail off the round ends. The bubble is at least 100 wide, so the limits can't
    // cross.
    float x = std::clamp(toward->x, b.x + 34, b.right() - 34);
    float edge = up ? b.y : b.bottom();
    float out = up ? -1.0f : 1.0f;  // away from the bubble
    float base = edge - out * 3;
    float tip = edge + out * 20;
    const Vec2 rim[3] = {{x - 20, base}, {x + 20, base}, {x, tip + out * 5}};
    // Order matters: the dark tail goes under the bubble, and the teal one over it wipes out the
    // border at the tail's mouth. For a top edge at 100 pointing up, the dark tail runs from 103
    // to 75 and the teal from 105 to 80.
    ci.polygon(rim, INK);
    box(ci, b, teal, h * 0.5f, INK, 4);
    const Vec2 fill[3] = {{x - 13, base - out * 2}, {x + 13, base - out * 2}, {x, tip}};
    ci.polygon(fill, teal);
  } else {
    box(ci, b, teal, h * 0.5f, INK, 4);
  }
  box(ci, {b.x + 10.0f, b.y + 6.0f, w - 20.0f, 0.42f * h}, Color(1, 1, 1, 0.13f), 0.2f * h, INK, 0);
  bool ar = T::arabic();
  Vec2 badge(ar ? b.right() - 30 : b.x + 30, b.center().y);
  ci.circle(badge, 14, INK);
  ci.circle(badge, 11, Color::rgb(0xFFD23F));
  put(ci, {badge.x - 11, badge.y - 13, 22, 24}, "!", 19, INK, 0, false, font(800));
  // Leaves 54 on the badge's side and 18 on the other, swapped for Arabic along with the badge.
  Rect area{ar ? b.x + 18 : b.x + 54, b.y, w - 72, h};
  put(ci, area, text, px, Color::white(), 4, false, df);
  ci.set_transform(Affine::identity());
  return b;
}

}  // namespace qv
