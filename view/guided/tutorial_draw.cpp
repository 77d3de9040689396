// The tutorial's guidance painted over the heads-up layer: target arrows and
// marching chevrons, the spotlight and the pointing hand, picture cards,
// notes on the card parts, praise, the instruction plate and the done screen.
#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/defs.hpp"
#include "sim/sim.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_view.hpp"
#include "view/guided/tutorial.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

constexpr Color HINT(1.0f, 0.86f, 0.3f, 1.0f);
constexpr Color PRAISE_COL = Color::rgb(0xFFD23F);
constexpr Color LATER_DOT = Color::rgb(0x6A5A4E);
constexpr Color FACE_BG = Color::rgb(0x2B5FB8);
constexpr Color CARD_IN = Color::rgb(0x3A2416);
// The move card's stick, raised over the card's centre, and its hand's scale.
constexpr float MOVE_LIFT = 28, MOVE_HAND = 0.8f;

// Turns elapsed seconds into a fade or progress value. For example, `clamp01(t / 0.25)` is 0 at
// the start, 0.5 after 0.125 s and stays at 1 from 0.25 s on.
float clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }

// `p` is the middle of the line. The baseline handed to `Ui::label` lies 0.36 of the size lower,
// so 50 px text is placed 18 px below `p.y`.
void text(Canvas& c, Vec2 p, std::string_view s, int px, Color col, float width = 600.0f) {
  Ui::label(c, {p.x, p.y + 0.36f * float(px)}, s, px, col, width, Align::Center, false);
}

// The largest size from `px` down to `floor` (by `step`) at which `s` fits.
int fit(std::string_view s, int px, int floor, float width, int step = 1) {
  // Without a font nothing can be measured, so the smallest size is returned at once.
  const FontPtr f = Ui::font_for(px);
  if (!f) return floor;
  // `floor` itself is not measured. A call with 34 and 22 tries 34 down to 23, then settles for 22
  // even if the text is still too wide; callers therefore also hand the width limit to the label.
  for (int p = px; p > floor; p -= step)
    if (Ui::ink(Ui::font_for(p), s, p).w <= width) return p;
  return floor;
}

// A gold arrow with an ink rim, its tip at `tip`, pointing along `dir`.
void arrow(Canvas& c, Vec2 tip, Vec2 dir) {
  // `dir` must have length 1, because the offsets below are pixels along it and along its
  // perpendicular `n`.
  const Vec2 n(-dir.y, dir.x);
  // The ink triangle reaches 8 px past the tip and 6 px behind the gold base, and is 10 px wider
  // on each side. It has to be painted first, so that only this rim stays visible around the gold.
  const Vec2 tip_ink = tip + dir * 8.0, base_ink = tip - dir * 46.0;
  const Vec2 ink[3] = {tip_ink, base_ink + n * 34.0, base_ink - n * 34.0};
  c.polygon(ink, Ui::INK);
  const Vec2 base = tip - dir * 40.0;
  const Vec2 gold[3] = {tip, base + n * 24.0, base - n * 24.0};
  c.polygon(gold, HINT);
}

// A ">" across `dir`, dark under gold.
void chevron(Canvas& c, Vec2 p, Vec2 dir, float fade) {
  // `dir` must be a unit vector here too: the point lies 6 px ahead of `p` and the arms end 9 px
  // behind it, 13 px to either side.
  const Vec2 n(-dir.y, dir.x);
  const Vec2 pts[3] = {p - dir * 9.0 + n * 13.0, p + dir * 6.0, p - dir * 9.0 - n * 13.0};
  // The dark stroke is 9 px wide and the gold one 5 px, which leaves a 2 px edge on both sides.
  c.polyline(pts, Color(0.1f, 0.07f, 0.05f, 0.6f * fade), 9);
  c.polyline(pts, HINT.with_alpha(fade), 5);
}

// A portrait in a circular frame, or the fighter's trait mark when its
// picture is missing.
void face(Canvas& c, std::string_view id, Vec2 p, float d, float a = 1.0f, Color ring = Ui::INK) {
  // The second disc is 5 px smaller in radius, so the first one remains as a 5 px ring.
  c.circle(p, d / 2, ring.with_alpha(a));
  c.circle(p, d / 2 - 5, FACE_BG.with_alpha(a));
  if (TexturePtr t = Ui::portrait(id)) {
    // The picture is not cut to the disc. With `d` = 100 it is a 110 px square raised by 8 px, so
    // its top stands 13 px above the ring while its bottom edge stays 3 px inside the disc's
    // lowest point.
    const float s = 1.1f * d;
    c.image(t, {p.x - s / 2, p.y - s / 2 - 0.08f * d, s, s}, Color(1, 1, 1, a));
  } else {
    Ui::trait_icon(c, id, p, d * 0.22f, Color(1, 1, 1, a));
  }
}

// Three ">" marks 30 px apart pointing left, one lit with the beat.
void card_chevrons(Canvas& c, Vec2 centre, float beat) {
  // `beat` runs from 0 to 1, so the light makes two passes per beat: 0.2 lights mark 1, and 0.5
  // starts again at mark 0.
  const int lit = int(beat * 6) % 3;
  for (int i = 0; i < 3; ++i) {
    // Mark 0 is the rightmost, at +30, and mark 2 the leftmost, at -30. The light therefore
    // travels the way the marks point.
    const Vec2 p = centre + Vec2(30.0f * float(1 - i), 0.0f);
    const float a = i == lit ? 1.0f : 0.45f;
    const Vec2 pts[3] = {p + Vec2(8, -14), p + Vec2(-6, 0), p + Vec2(8, 14)};
    c.polyline(pts, Color(0.1f, 0.07f, 0.05f, 0.7f * a), 10);
    c.polyline(pts, HINT.with_alpha(a), 6);
  }
}

void ghoul(Canvas& c, Vec2 p, float h, float shake) {
  const Vec2 at = p + Vec2(shake, 0.0f);
  if (TexturePtr t = Ui::tex("monsters/ghoul")) {
    // The width follows the picture's proportions; the lower bound of 1 keeps a zero height from
    // dividing.
    const float w = h * float(t->width()) / float(std::max(1, t->height()));
    c.image(t, {at.x - w / 2, at.y - h / 2, w, h});
    return;
  }
  // Drawn by hand while the picture is missing: a hunched green body.
  const Color skin = Color::rgb(0x6FA35A), dark = Color::rgb(0x3E6B34);
  // All sizes are fractions of `h`. The body's lower edge is 0.48 h below the centre and the
  // head's top 0.4 h above it, so the drawing fits the height the picture would have had.
  c.circle(at + Vec2(0.0f, 0.16f * h), 0.32f * h, Ui::INK);
  c.circle(at + Vec2(0.0f, 0.16f * h), 0.29f * h, skin);
  c.circle(at - Vec2(0.0f, 0.2f * h), 0.2f * h, Ui::INK);
  c.circle(at - Vec2(0.0f, 0.2f * h), 0.18f * h, skin);
  c.circle(at + Vec2(-0.07f * h, -0.22f * h), 0.035f * h, Color::rgb(0xFFE45C));
  c.circle(at + Vec2(0.07f * h, -0.22f * h), 0.035f * h, Color::rgb(0xFFE45C));
  c.line(at + Vec2(-0.08f * h, -0.12f * h), at + Vec2(0.08f * h, -0.12f * h), dark, 0.03f * h);
  c.line(at + Vec2(-0.26f * h, 0.05f * h), at + Vec2(-0.4f * h, 0.3f * h), skin, 0.09f * h);
  c.line(at + Vec2(0.26f * h, 0.05f * h), at + Vec2(0.4f * h, 0.3f * h), skin, 0.09f * h);
}

void chest(Canvas& c, Vec2 p, float s) {
  // `p` is a point inside the chest, not its exact middle: the body spans from 0.2 s above to 0.3
  // s below, and the lid from 0.45 s to 0.15 s above. Lid and body overlap by 0.05 s, so no gap
  // shows between them.
  const Rect body(p.x - s / 2, p.y - s * 0.2f, s, s * 0.5f);
  Ui::box(c, body, Color::rgb(0xA8642A), 8, Ui::INK, 4);
  Ui::box(c, {p.x - s / 2, p.y - s * 0.45f, s, s * 0.3f}, Color::rgb(0xC47A34), 12, Ui::INK, 4);
  c.fill_rect({p.x - s * 0.06f, p.y - s * 0.45f, s * 0.12f, s * 0.75f}, Ui::GOLD);
  c.circle({p.x, p.y - s * 0.13f}, s * 0.07f, Ui::INK);
}

}  // namespace

// Repeats the card's inner layout in numbers, so it must change together with the card face. For a
// card at y = 0 the window spans 11 to 151, the ribbon 133 to 169, and the trait strip 171 to 237.
Rect Tutorial::part_rect(const Rect& r, std::string_view part) {
  const Rect win(r.x + 11, r.y + 11, r.w - 22, 140);
  const Rect rib(r.x + 5, win.y + win.h - 18, r.w - 10, 36);
  if (part == "trait") return {r.x + 6, rib.y + rib.h + 2, r.w - 12, 66};
  // The card face puts its power badge at the ribbon's far end in Arabic.
  if (part == "power") return {T::arabic() ? rib.x + rib.w - 48 : rib.x - 8, rib.y - 10, 56, 56};
  if (part == "stars") return {r.center().x - 74, r.y + r.h - 52, 148, 46};
  // Any other part name gives the upper card, from its top edge to the ribbon's bottom.
  return {r.x, r.y, r.w, rib.y + rib.h - r.y};
}

// Later calls paint over earlier ones. The picture, the note and the done screen each return, so
// the plate appears only when none of them is up, and a picture wins over a note.
void Tutorial::draw(Canvas& c) {
  Hud* h = hud();
  // The painters below dereference `hud()`, and some also `mv.sim`, without checking, so they rely
  // on this guard. It also keeps the guidance off the results.
  if (!h || !mv.sim || !mv.cam || h->results) return;
  // 1. Target.
  if (!quiet())
    if (auto g = goal()) _draw_target(c, *g);
  // 2-3. Spotlight and hand.
  if (!quiet()) _draw_spot_and_hand(c);
  // 4. A picture or a note, alone.
  if (show > 0.0) {
    _draw_picture(c);
    return;
  }
  if (note) {
    _draw_note(c);
    return;
  }
  // 5. The done screen.
  if (step == DONE) {
    _draw_done(c);
    return;
  }
  // 6. The instruction plate.
  _draw_plate(c);
}

// `g` is a position in the world; everything painted here goes through the HUD's projection to the
// screen first.
void Tutorial::_draw_target(Canvas& c, Vec2 g) {
  Hud& h = *hud();
  const Vec2 s = size();
  const Sim::Squad* me = mv.sim->squad(mv.player);
  // Chevrons marching from the squad towards the target.
  if (me) {
    // The distance is measured in world units, and dividing by it below needs the lower limit of
    // 3.
    const double d = me->pos.distance_to(g);
    if (d >= 3.0) {
      // The count keeps the row short of the target. At a distance of 8 there are 4 chevrons, and
      // the last one moves between 6.3 and 7.8.
      const int count = std::min(int((d - 2.0) / 1.5), 12);
      const Vec2 way = (g - me->pos) / d;
      for (int i = 0; i < count; ++i) {
        // The shift grows by 2.2 units a second and wraps at 1.5, the spacing of the row. At the
        // wrap each chevron jumps back to where the one behind it has just arrived, so the march
        // looks unbroken.
        const double along = 1.8 + 1.5 * i + std::fmod(2.2 * clock, 1.5);
        if (along > d) break;
        const Vec2 at = me->pos + way * along;
        bool behind = false;
        const Vec2 p = h._screen(MapView::v3(at, 0.1f), &behind);
        // A point behind the camera has no usable place on the screen.
        if (behind) continue;
        // The direction is taken on the screen, from a second point half a unit further along,
        // because perspective bends the world direction.
        const Vec2 q = h._screen(MapView::v3(at + way * 0.5, 0.1f));
        Vec2 dir = q - p;
        // Two points that fall on the same pixel give no direction, and normalizing would divide
        // by zero.
        if (dir.length() < 1e-3) continue;
        dir = dir.normalized();
        // Chevrons fade towards the target: with 4 of them the strengths are 1, 0.75, 0.5 and
        // 0.25.
        chevron(c, p, dir, std::clamp(1.0f - float(i) / float(count), 0.25f, 1.0f));
      }
    }
  }
  // The arrow: over the target when it is well inside, else at the edge.
  bool behind = false;
  const Vec2 p = h._screen(MapView::v3(g, 1.6f), &behind);
  // Runs between 0 and 16 px and touches zero about every 0.63 s.
  const float bounce = std::abs(std::sin(5.0f * float(clock))) * 16.0f;
  if (!behind && h._on_screen(p, -70.0f)) {
    arrow(c, p - Vec2(0.0f, 34.0f + bounce), {0.0f, 1.0f});
  } else {
    const Vec2 ctr(s.x / 2, s.y / 2);
    Vec2 dir = p - ctr;
    // The projection of a point behind the camera comes out mirrored, so the direction is turned
    // round.
    if (behind) dir = dir * -1.0;
    // A target exactly at the centre has no direction; the arrow then points up.
    if (dir.length() < 1e-3) dir = {0.0f, -1.0f};
    dir = dir.normalized();
    // The arrow's tip rides on a circle round the centre. On a 1280 by 720 screen the radius is
    // the smaller of 512 and 244.8, plus the bounce.
    const float reach = std::min(0.4f * s.x, 0.34f * s.y) + bounce;
    arrow(c, ctr + dir * reach, dir);
  }
}

// The spotlight and the hand are chosen separately: the hand can be absent while the light is on,
// as when a finger already holds the stick.
void Tutorial::_draw_spot_and_hand(Canvas& c) {
  Hud& h = *hud();
  const bool choosing_step = step == PICK || step == PICK2 || step == FUSE;
  const bool cards = choosing_step && choice_shown();
  // Spotlight: strong for the step's first 2.4 s, back when the player dawdles.
  if (step != DONE) {
    // Stays empty for steps without a place to show, and for the choosing steps until the cards
    // are up.
    std::optional<Rect> r;
    if (cards) {
      // One rectangle from card 0's left edge to card 2's right edge, so the light covers the
      // whole row.
      const Rect a = h._card_rect(0), b = h._card_rect(2);
      r = Rect(a.x, a.y, b.x + b.w - a.x, b.y + b.h - a.y).grown(18);
    } else if (step == MOVE) {
      const Vec2 j = h._joy_home();
      r = Rect(j.x - 170, j.y - 170, 340, 340);
    }
    if (r) {
      // The first product fades in over 0.3 s and out between 1.9 s and 2.4 s; at an age of 2.15 s
      // it is 0.5. The second term rises once `idle` passes `NUDGE`. Taking the larger lets either
      // reason light the spot without a jump.
      const float k = std::max(clamp01((2.4 - age) / 0.5) * clamp01(age / 0.3), clamp01((idle - NUDGE) / 0.5));
      const float diag = std::sqrt(r->w * r->w + r->h * r->h);
      Ui::spot(c, r->center(), 0.46f * diag, k, float(clock));
    }
  }
  // The hand.
  const float scale = nudged() ? 1.35f : 1.0f;
  if (cards) {
    const Vec2 mid = h._card_rect(WANT).center();
    Ui::hand(c, mid + Vec2(0.0f, 40.0f + std::abs(std::sin(4.0f * float(clock))) * 22.0f), float(clock), scale);
  } else if (step == MOVE && h._joy_touch == -1) {
    // One sweep takes 1.6 s. The hand is 70 px to the right after a quarter, back in the middle
    // and 30 px up at the half, 70 px to the left at three quarters, and ends where it began.
    const float k = float(std::fmod(clock, 1.6) / 1.6);
    const Vec2 off = Vec2(std::sin(2 * m::PI_F * k) * 70.0f, -std::abs(std::sin(m::PI_F * k)) * 30.0f) * double(scale);
    Ui::hand(c, h._joy_home() + off, float(clock), scale, true);
  }
}

void Tutorial::_draw_picture(Canvas& c) {
  const Vec2 s = size();
  // `show` counts down, so `t` is the time since the picture opened. Both are needed: `t` drives
  // the entrance and `show` the exit.
  const double t = SHOW - show;
  const float a = clamp01(t / 0.25) * clamp01(show / 0.2);
  c.fill_rect({0, 0, s.x, s.y}, Color(0.08f, 0.05f, 0.03f, 0.62f * a));
  const Rect r = picture_rect(s);
  const float pop = Ui::back(clamp01(t / 0.3)) * (show < 0.15 ? clamp01(show / 0.15) : 1.0f);
  // The scale never reaches zero, which would make the transform collapse. Everything up to the
  // matching pop shrinks and grows with the card.
  c.push_transform(Ui::mat(r.center(), std::max(0.01f, pop)));
  Ui::box(c, r, PRAISE_COL, 30, Ui::INK, 5);
  Ui::box(c, {r.x + 8, r.y + 8, r.w - 16, r.h - 16}, CARD_IN, 22, CARD_IN, 0);
  const Vec2 ctr(s.x / 2, r.y + 150);
  const float beat = float(std::fmod(t, 1.3) / 1.3);
  const Sim::Squad* me = mv.sim->squad(mv.player);
  // The pictures use the player's own captain; without a squad or a captain they fall back to a
  // fixed fighter.
  const std::string you = me && me->captain ? me->captain->def_id : std::string("sayyaf");
  const float bob = std::sin(2 * m::PI_F * beat);
  if (card == "goal") {
    Ui::halo(c, ctr, 150, HINT.with_alpha(0.5f), float(clock));
    Ui::trophy(c, ctr + Vec2(0.0f, 6.0f * bob), 200 / 2.7f);
    for (int i = 0; i < 6; ++i) {
      // The ring turns a third of a circle per beat, which is exactly two gem places, so the
      // restart of the beat is not visible.
      const float ang = 2 * m::PI_F * (float(i) / 6 + beat / 3);
      Ui::gem(c, ctr + Vec2(115 * std::cos(ang), 32 * std::sin(ang)), 60 / 2.9f);
    }
  } else if (card == "squad") {
    const char* ids[3] = {"sayyaf", "rami", "hakeem"};
    for (int i = 0; i < 3; ++i) {
      // The three faces pop in one after another, starting at 0.25 s, 0.55 s and 0.85 s.
      const float k = Ui::back(clamp01((t - 0.25 - 0.3 * i) / 0.25));
      if (k <= 0.01f) continue;
      const Vec2 p = ctr + Vec2(170.0f * float(i - 1), 0.0f);
      c.push_transform(Ui::mat(p, k));
      face(c, ids[i], p, 136);
      c.pop_transform();
      if (i < 2) Ui::mark(c, p + Vec2(85.0f, 0.0f), 14, "+", HINT);
    }
  } else if (card == "move") {
    // Raised, with a smaller hand, so the hand's cuff stays above the caption.
    const Vec2 stick = ctr - Vec2(0.0f, MOVE_LIFT);
    c.circle_line(stick, 80, Color(1, 1, 1, 0.55f), 8);
    // The knob circles on a flattened path, 44 px sideways and 30.8 px up and down.
    const Vec2 knob = stick + Vec2(44 * std::cos(2 * m::PI_F * beat), 44 * 0.7f * std::sin(2 * m::PI_F * beat));
    c.circle(knob, 36, Ui::INK);
    c.circle(knob, 32, HINT);
    Ui::hand(c, knob + Vec2(5.0f, 8.0f), float(clock), MOVE_HAND, true);
  } else if (card == "fight") {
    // The blow lands in the second half of each beat: the ghoul shakes by up to 5 px and the coins
    // fly out and upwards.
    const bool hit = beat > 0.5f;
    ghoul(c, ctr - Vec2(180.0f, 0.0f), 176, hit ? std::sin(60 * float(t)) * 5 : 0.0f);
    if (hit)
      for (int i = 0; i < 3; ++i) {
        const float k = (beat - 0.5f) * 2;
        Ui::coin(c, ctr + Vec2(-180.0f + 40.0f * float(i - 1) * k, -60.0f - 70.0f * k + 20.0f * float(i % 2)), 14);
      }
    card_chevrons(c, ctr, beat);
    face(c, you, ctr + Vec2(180.0f, 0.0f), 130);
  } else if (card == "chest") {
    chest(c, ctr - Vec2(180.0f, 0.0f), 170);
    card_chevrons(c, ctr, beat);
    // A pile in rows of three. Coins 0 to 2 lie at the bottom, 3 to 5 are 22 px higher and shifted
    // by 13 px like bricks, and coin 6 starts the third row.
    for (int i = 0; i < 7; ++i)
      Ui::coin(c, ctr + Vec2(180.0f + 26.0f * float(i % 3 - 1) + (i > 2 ? 13.0f : 0.0f), 30.0f - 22.0f * float(i / 3)), 22);
  } else if (card == "fuse") {
    for (int i = 0; i < 3; ++i) face(c, you, ctr + Vec2(180.0f, -100.0f + 100.0f * float(i)), 92);
    card_chevrons(c, ctr, beat);
    const Vec2 big = ctr - Vec2(170.0f, 0.0f);
    Ui::halo(c, big, 110, HINT.with_alpha(0.6f), float(clock));
    face(c, you, big, 150 + 8 * bob);
    Ui::star5(c, big + Vec2(0.0f, -88.0f), 22, HINT);
  } else if (card == "gems") {
    for (int i = 0; i < 3; ++i)
      Ui::gem(c, ctr + Vec2(-210.0f + 50.0f * float(i), 10.0f * std::sin(2 * m::PI_F * beat + float(i))), 84 / 2.9f);
    card_chevrons(c, ctr, beat);
    // The face glides 60 px towards the gems during a beat and then starts again.
    face(c, you, ctr + Vec2(190.0f - 60.0f * beat, 0.0f), 140);
  } else if (card == "rivals") {
    const char* ids[4] = {"rami", "hakeem", "kashshaf", "tajir"};
    for (int i = 0; i < 4; ++i) {
      const float side = i < 2 ? -1.0f : 1.0f;
      const float sway = 8.0f * std::sin(2 * m::PI_F * beat + float(i));
      // Even fighters stand nearer and higher, odd ones further out and lower: 0 and 1 on the
      // left, 2 and 3 on the right.
      const Vec2 p = ctr + Vec2(side * (i % 2 == 0 ? 170.0f : 260.0f) + sway, i % 2 == 0 ? -30.0f : 40.0f);
      face(c, ids[i], p, 100, 1.0f, Color::rgb(0xE0483A));
    }
    Ui::halo(c, ctr, 110, HINT.with_alpha(0.6f), float(clock));
    face(c, you, ctr, 150);
    Ui::gem(c, ctr - Vec2(0.0f, 100.0f + 6.0f * bob), 40 / 2.9f);
  }
  // The caption.
  const Caption cap = caption(T::t("tut_" + card + "_s"), r.w - 60);
  const float gap = 1.15f * float(cap.px);
  // One line sits 50 px above the card's bottom. Two lines at 40 px have a gap of 46, so they sit
  // 91 px and 45 px above it.
  const float first = r.y + r.h - 50 - 18.0f * float(cap.lines.size() - 1) - 0.5f * gap * float(cap.lines.size() - 1);
  for (size_t i = 0; i < cap.lines.size(); ++i)
    text(c, {s.x / 2, first + gap * float(i)}, cap.lines[i], cap.px, PRAISE_COL, r.w - 60);
  c.pop_transform();
  if (t > 1.0) {
    // On its own dark pill: the dimmed sand around the card is too busy for bare text.
    const Rect pill = tap_rect(s);
    const float pulse = 0.85f + 0.15f * std::sin(4.0f * float(clock));
    c.fill_round_rect(pill, pill.h / 2, Ui::INK.with_alpha(0.82f * a));
    Ui::put(c, pill, T::t("tut_tap"), TAP_PX, Color(1, 1, 1, pulse * a), 2);
  }
}

// Returns the lines together with one size for all of them. Sizes are tried from 50 downwards in
// steps of 2, and only a sentence too wide at the smallest of them is broken.
Tutorial::Caption Tutorial::caption(std::string_view s, float width) {
  Caption out;
  // One line while it stays large; else two at one size, broken at the
  // sentence's colon or the space nearest its middle.
  for (int p = 50; p >= CAPTION_MIN; p -= 2)
    if (Ui::ink(Ui::font_for(p), s, p).w <= width) {
      out.px = p;
      out.lines.emplace_back(s);
      return out;
    }
  size_t cut = std::string_view::npos;
  // The list order decides, not the place in the sentence: a colon wins over an earlier comma. The
  // cut is a byte offset just past the whole mark, so it never splits a character, and the mark
  // stays on the first line.
  for (std::string_view mark : {"؛ ", ": ", "، ", ", "})
    if (size_t at = s.find(mark); at != std::string_view::npos && cut == std::string_view::npos) cut = at + mark.size();
  // In "ab cd ef" the middle is byte 4 and the spaces are at 2 and 5, so the cut falls after the
  // second one. On a tie the earlier space stays.
  if (cut == std::string_view::npos)
    for (size_t i = 0; i < s.size(); ++i)
      if (s[i] == ' ' && (cut == std::string_view::npos || std::abs(int(i) - int(s.size() / 2)) <
                                                               std::abs(int(cut) - 1 - int(s.size() / 2))))
        cut = i + 1;
  // A single long word cannot be broken, so it shrinks further, down to 24.
  if (cut == std::string_view::npos) {
    out.px = fit(s, CAPTION_MIN, 24, width, 2);
    out.lines.emplace_back(s);
    return out;
  }
  std::string_view a = s.substr(0, cut), b = s.substr(cut);
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  out.lines = {std::string(a), std::string(b)};
  // Both lines take the smaller of their two sizes, so they look like one caption.
  out.px = std::min(fit(out.lines[0], CAPTION_MIN, 28, width, 2), fit(out.lines[1], CAPTION_MIN, 28, width, 2));
  return out;
}

// `note` must be set, as `draw` checks. Its first half names the card part to light up, its second
// half the text to show.
void Tutorial::_draw_note(Canvas& c) {
  Hud& h = *hud();
  const float a = clamp01(note_t / 0.25);
  const Rect mid = h._card_rect(WANT);
  const Rect part = part_rect(mid, note->first);
  const float rad = 0.62f * std::max(part.w, part.h);
  Ui::spot(c, part.center(), rad, 0.85f * a, float(clock));
  c.circle_line(part.center(), rad, HINT.with_alpha(a), 5);
  // 124 above the card, but never so low that the pointer (25 below the
  // bubble, bobbing 4) touches the header plate over the cards.
  const float bubble_h = 1.2f * 26 + 26;
  // Smaller y is higher up, so the minimum below picks the higher of the two places. The bubble is
  // 57.2 px high, which puts its centre at least 63.6 px above the header plate.
  const float lowest = h._pick_plate("").y - 6 - 25 - 4 - bubble_h / 2;
  const Vec2 at(mid.center().x, std::min(mid.y - 124, lowest));
  const Rect b = Ui::coach(c, at, T::t(note->second), 26, float(clock), part.center(), 760, float(note_t));
  if (note_t > 1.0) text(c, {at.x, b.y - 74 + b.h / 2}, T::t("tut_tap"), 19, Color(1, 1, 1, 0.8f), 600);
}

void Tutorial::_draw_done(Canvas& c) {
  const Vec2 s = size();
  const float ease = clamp01(age / 0.3);
  c.fill_rect({0, 0, s.x, s.y}, Color(0.1f, 0.06f, 0.03f, 0.7f * ease));
  const Vec2 ctr(s.x / 2, s.y / 2 - 40);
  Ui::halo(c, ctr, 330, HINT.with_alpha(0.45f * ease), float(clock));
  const float pop = Ui::back(clamp01(age / 0.4));
  c.push_transform(Ui::mat(ctr, std::max(0.01f, pop)));
  text(c, {s.x / 2, s.y / 2 - 110}, T::t("tut_ready"), 96, PRAISE_COL, s.x - 80);
  const bool ar = T::arabic();
  // Mirrors the prize row: the coins come first on the left, or first on the right in Arabic, and
  // each label grows away from its icon.
  const float side = ar ? -1.0f : 1.0f;
  const Vec2 coin_at(s.x / 2 - side * 150, s.y / 2 - 10);
  Ui::coin(c, coin_at, 31);
  Ui::label(c, coin_at + Vec2(side * 44, 14.0f), qv::format("+%d", REWARD_COINS), 40, Color::white(), 140,
            ar ? Align::Right : Align::Left);
  const Vec2 chest_at(s.x / 2 + side * 40, s.y / 2 - 10);
  chest(c, chest_at, 70);
  Ui::label(c, chest_at + Vec2(side * 50, 12.0f), T::count(REWARD_CARDS, "n_prize"), 34, Color::white(), 220,
            ar ? Align::Right : Align::Left);
  c.pop_transform();
  // The button has an entrance of its own, outside the title's transform, and is missing until the
  // screen has been up for `DONE_MIN`.
  if (age > DONE_MIN) {
    const Rect r = done_rect(s);
    const double t = age - DONE_MIN;
    // After the 0.35 s pop the button keeps breathing by 2 percent.
    const float k = Ui::back(clamp01(t / 0.35)) * (t > 0.35 ? 1.0f + 0.02f * std::sin(3.0f * float(t)) : 1.0f);
    c.push_transform(Ui::mat(r.center(), std::max(0.01f, k)));
    Ui::button(c, 0x7470, r, Ui::GOLD, T::t("tut_go"), 44);
    c.pop_transform();
  }
}

void Tutorial::_draw_plate(Canvas& c) {
  Hud& h = *hud();
  const Vec2 s = size();
  const Rect r = plate_rect(s);
  // The factors multiply, so a bump, the entrance and the nudge can overlap without cancelling
  // each other.
  float k = 1.0f;
  if (auto it = h._bumps.find("tutorial"); it != h._bumps.end()) k *= Ui::bump(float(it->second));
  k *= Ui::back(clamp01(clock / 0.4));
  if (nudged()) k *= 1.0f + 0.035f * std::abs(std::sin(5.0f * float(clock)));
  c.push_transform(Ui::mat(r.center(), std::max(0.01f, k)));
  Ui::plate(c, r);
  // Progress dots: seven, one per step before "done".
  const float kp = praise > 0.0 ? float(1.0 - praise / PRAISE) : 0.0f;
  auto dots = [&] {
    const float y = r.y + r.h - 18;
    for (int i = 0; i < DONE; ++i) {
      // Subtracting 3 centres seven dots, from -66 to +66 px, so the number must follow if the
      // count of steps changes.
      const Vec2 p(s.x / 2 + 22.0f * (float(i) - 3.0f), y);
      float rad = 7;
      // `step` has already moved on while the praise runs, so the dot just finished is `step - 1`.
      // It swells by 3 px and shrinks back.
      if (praise > 0.0 && i == step - 1) rad += 3.0f * std::sin(kp * m::PI_F);
      const Color col = i < step ? HINT : i == step ? Color::white() : LATER_DOT;
      c.circle(p, rad, Ui::INK);
      c.circle(p, rad - 2, col);
    }
  };
  if (praise > 0.0) {
    // The praise takes the instruction's place and rotates through three texts.
    text(c, {s.x / 2, r.y + 29}, T::t(qv::format("tut_praise_%d", _praised % 3)), 40, PRAISE_COL, r.w - 40);
    dots();
    // This branch returns early and needs its own pop. The stars after it are painted at full
    // scale, free of the plate's movement.
    c.pop_transform();
    const Vec2 ctr = r.center();
    for (int i = 0; i < 10; ++i) {
      // Ten stars spread from an oval of 300 by 30 to one of 460 by 90, turning slightly while
      // they shrink and fade.
      const float ang = 2 * m::PI_F * float(i) / 10 + kp;
      const Vec2 p = ctr + Vec2((300 + 160 * kp) * std::cos(ang), (30 + 60 * kp) * std::sin(ang));
      Ui::star5(c, p, std::max(0.5f, 12 * (1 - kp)), HINT.with_alpha(1 - kp));
    }
    return;
  }
  std::string line;
  const std::string key = "tut_" + name();
  // This step's text has a slot for the fighter's name, the others are used as they are.
  if (step == FUSE) {
    const Sim::Squad* me = mv.sim->squad(mv.player);
    const std::string who = me && me->captain ? me->captain->def_id : std::string("sayyaf");
    line = T::f(key, T::unit_name(who));
  } else {
    line = std::string(T::t(key));
  }
  const int px = fit(line, 34, 22, r.w - 60);
  Ui::label(c, {s.x / 2, r.y + 46 + 0.36f * float(px) - 8}, line, px, Ui::CREAM, r.w - 60, Align::Center, true);
  dots();
  c.pop_transform();
  if (helping)
    Ui::coach(c, {s.x / 2, r.y + r.h + 44}, T::t("tut_watch"), 22, float(clock), std::nullopt, 520,
              float(idle - HELP));
  // The skip button stays top left in both languages.
  if (step >= MOVE) {
    const Rect sk = skip_rect();
    c.round_box(sk, 16, Color(0.1f, 0.07f, 0.05f, 0.55f), Color(1, 1, 1, 0.25f), 2);
    Ui::put(c, sk, T::t("tut_skip"), 17, Color(1, 1, 1, 0.75f), 0, false, Ui::font(800));
  }
}

}  // namespace qv
