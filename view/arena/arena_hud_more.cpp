// Painters of the play layer's signs and pieces: the sand-wall warning, the
// edge pointers, the tool button, the oath badge, the relic tray, the versus
// plate, the minimap and the yard map, and the river, tunnel and caravan
// overlays that the minimap and the landing map share. Each paints from the
// battle, the screen and the layer's ages; none keeps state of its own
// beyond texts remade only when their number changes.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/card_frame.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/arena/arena_hud_paint.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/relic_disc.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

constexpr Color CARAVAN_GOLD = Color::rgb(0xE8B64C);
constexpr Color CRATE_BLUE = Color::rgb(0x6FB4FF);
constexpr Color TEAL = Color::rgb(0x7FF5DC);
constexpr Color DOWNED = Color::rgb(0xFF6A4A);

using arena_paint::clamp01;

using arena_paint::Scaled;

// A string field read in place (a style's frame or title), empty when absent or mistyped.
std::string_view str_of(const Json& j, const char* key) {
  // The result is a view into j's own string, so it must not be kept longer than the Json it came
  // from.
  if (!j.is_object()) return {};
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>()) : std::string_view();
}

// An effect that has not happened yet gets the age 9, old enough for the fades here to be over:
// the shake in _draw_tool takes max(0, 1 - 4 * 9) = 0. Returning 0 instead would play it as if it
// had just begun.
double age_of(const std::map<std::string, double, std::less<>>& ages, std::string_view what) {
  auto it = ages.find(what);
  return it == ages.end() ? 9.0 : it->second;
}

// A map square's plane-to-picture mapping: p goes to r's corner + (p + e) × u.
struct MapProj {
  // o is the picture's corner, e the ground's half size and u the pixels for one ground unit. On a
  // picture 180 wide with e at 45, u is 2: ground (-45, -45) falls on the corner and (0, 0) lies
  // 90 in from both sides.
  Vec2 o;
  Vec2 e;
  float u;
  Vec2 operator()(Vec2 p) const { return o + (p + e) * u; }
};

// The four bands of r outside the square s (already clipped to r).
void bands_outside(Canvas& c, const Rect& r, const Rect& s, Color col) {
  // Once the square has shrunk to nothing or lies off the picture, the whole picture is outside
  // it.
  if (s.w <= 0.0f || s.h <= 0.0f) {
    c.fill_rect(r, col);
    return;
  }
  if (s.y > r.y) c.fill_rect({r.x, r.y, r.w, s.y - r.y}, col);
  if (s.bottom() < r.bottom()) c.fill_rect({r.x, s.bottom(), r.w, r.bottom() - s.bottom()}, col);
  // The side bands take s's height, not r's, so the translucent colour is not laid twice at the
  // corners.
  if (s.x > r.x) c.fill_rect({r.x, s.y, s.x - r.x, s.h}, col);
  if (s.right() < r.right()) c.fill_rect({s.right(), s.y, r.right() - s.right(), s.h}, col);
}

// Rectangles that do not meet give a width or height of 0, not a negative one, which is the case
// bands_outside tests for.
Rect clipped(const Rect& a, const Rect& r) {
  const float x0 = std::max(a.x, r.x), y0 = std::max(a.y, r.y);
  const float x1 = std::min(a.right(), r.right()), y1 = std::min(a.bottom(), r.bottom());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// A pointer: an ink triangle under a coloured one, tips out along dir.
void pointer(Canvas& c, Vec2 at, Vec2 dir, float ink_tip, float ink_base, float tip, float base, float out,
             Color col) {
  // n is dir turned by a quarter, the line of the base. dir must have unit length, as the tip and
  // base sizes are pixels multiplied by it.
  const Vec2 n{-dir.y, dir.x};
  const Vec2 ink[3] = {at + dir * ink_tip, at + n * ink_base, at - n * ink_base};
  c.polygon(ink, Ui::INK);
  const Vec2 b = at + dir * out;
  const Vec2 top[3] = {b + dir * tip, b + n * base, b - n * base};
  c.polygon(top, col);
}

}  // namespace

// ---- numbers in text, remade only when they change ----------------------------------------

const std::string& ArenaHud::_sign_text(int slot, std::string_view key, int64_t n) {
  // A slot keeps its last key and number, so a countdown is formatted when its number changes and
  // not on every frame. A missing text gives an empty string. The returned reference shows the
  // slot's new text after its next use, so two texts drawn together need two slots.
  SignText& s = _sign_texts[size_t(slot)];
  if (s.key != key || s.n != n) {
    s.key = key;
    s.n = n;
    s.text = T::has(key) ? T::f(key, n) : std::string();
  }
  return s.text;
}

const std::string& ArenaHud::_count_text(int slot, int64_t n) {
  SignText& s = _sign_texts[size_t(slot)];
  // The slots are shared with _sign_text. A key left in the slot means it holds a sentence, which
  // must be replaced even if its number is the same.
  if (!s.key.empty() || s.n != n) {
    s.key = {};
    s.n = n;
    s.text = std::to_string(n);
  }
  return s.text;
}

// ---- sand wall ------------------------------------------------------------------------

void ArenaHud::_draw_sand(Canvas& c, const Brawl& b, const Brawl::Hero* me) {
  if (!view) return;
  const Brawl::SandAt s = b.sand_at(b.time);
  const float beat = 0.5f + 0.5f * std::sin(8.0f * float(_clock));
  // A wall position that is not finite means no wall is on the field. The warning needs that and a
  // wait within SAND_WARN; the line for a hero standing in the sand needs the opposite, so the two
  // do not show together.
  const bool off = !std::isfinite(s.y);
  if (off && s.wait > 0.0 && s.wait <= Brawl::SAND_WARN) {
    const bool north = s.way > 0.0;
    const Color band = Color(0.42f, 0.25f, 0.1f, 0.35f + 0.3f * beat);
    c.fill_rect({0.0f, north ? 0.0f : size.y - 34.0f, size.x, 34.0f}, band);
    const std::string& line = _sign_text(ST_SAND, north ? "ar_sand_n" : "ar_sand_s", whole_up(s.wait));
    const float y = 0.24f * size.y;
    const Rect row{0.0f, y - 22.0f, size.x, 44.0f};
    Ui::put(c, row, line, 30, Color::rgb(0xF2CF8E), 4.0f, true);
    const float half = Ui::ink(Ui::font_for(30), line, 30).w * 0.5f;
    // beat runs from 0 to 1, so this brings it back to a swing of 3 up and down, in step with the
    // band's glow.
    const float bob = 3.0f * (2.0f * beat - 1.0f);
    for (float side : {-1.0f, 1.0f}) {
      const float x = size.x * 0.5f + side * (half + 34.0f);
      // y grows downward: from the north the tip is 11 below the row and the base 11 above, so the
      // triangle points down, away from the glowing band at the top.
      const float dy = north ? 11.0f : -11.0f;  // the tip's side
      const Vec2 tri[3] = {{x - 14.0f, y - dy + bob}, {x + 14.0f, y - dy + bob}, {x, y + dy + bob}};
      c.polygon(tri, Color::rgb(0xFFF4D8));
      c.polyline(tri, Color(0.3f, 0.17f, 0.06f), 3.0f, true);
    }
    if (view->sand_tip) Ui::put(c, {0.0f, y + 42.0f - 16.0f, size.x, 32.0f}, T::t("ar_sand_tip"), 24, Ui::CREAM, 3.0f);
    return;
  }
  if (!off && me && me->alive && me->unit && b.in_sand(me->unit->pos)) {
    const bool seen = me->reveal > 0.0;
    Ui::put(c, {0.0f, 0.24f * size.y - 18.0f, size.x, 36.0f}, T::t(seen ? "ar_sand_seen" : "ar_sand_hid"), 24,
            seen ? Color::rgb(0xFF9A7A) : Color::rgb(0xF2CF8E), 3.0f);
  }
}

// ---- edge pointers --------------------------------------------------------------------

std::optional<Vec2> ArenaHud::_screen_any(Vec2 plane, float height) const {
  // Turns a ground point and a height into this layer's coordinates, also for points outside the
  // screen, which is what the edge pointers need. No camera or no usable number gives nullopt, and
  // callers then draw no pointer.
  if (!view || !view->cam) return std::nullopt;
  bool behind = false;
  Vec2 q = view->cam->project(MapView::v3(plane, height), &behind);
  const glm::vec2 vs = view->cam->viewport_size;
  // The camera answers in its viewport's pixels: with a viewport 2560 wide and a layer 1280 wide,
  // x 2000 becomes 1000. The size test before it avoids dividing by zero.
  if (vs.x >= 1.0f && vs.y >= 1.0f) q = Vec2{q.x * size.x / vs.x, q.y * size.y / vs.y};
  if (!std::isfinite(q.x) || !std::isfinite(q.y)) return std::nullopt;
  // Behind the camera the projection lands on the wrong side of the centre.
  if (behind) q = size - q;
  return q;
}

// Fills the front of `out` with the circles that pointers must keep away from and returns how
// many; entries past that count are not meant to be read. At most seven are written, so BUTTONS
// must be no smaller. A dead hero in a last-knight mode adds none.
std::size_t ArenaHud::_button_discs(const Brawl& b, const Brawl::Hero* me, std::array<Disc, BUTTONS>& out) const {
  std::size_t n = 0;
  if (!view || !me || _result != -2) return n;
  if (me->alive || !b.last_mode()) {
    // A held stick stands where the thumb went down or dragged it, so the live origin counts and
    // not the resting place.
    out[n++] = {_joy_touch != -1 ? _joy_origin : _joy_rest(), JOY_RING};
    out[n++] = {_attack_at(), 106.0f};  // the ammo arcs
    out[n++] = {_super_at(), 64.0f * 1.37f};
    out[n++] = {_roll_at(), 50.0f};
    if (b.last_mode()) {
      out[n++] = {_kit_at(), 46.0f};
      // 42 * 1.45 is the button's size in _draw_tool when its swelling is at a bump of 1; an empty
      // button does not swell.
      out[n++] = {_tool_at(), me->tool.empty() ? 42.0f : 42.0f * 1.45f};
    }
  }
  if (view->phase == "play" && !view->demo && me->alive) out[n++] = {_emote_at(), 32.0f};
  return n;
}

// Finds a place for a pointer along the frame's edges where none of its parts touches a button or
// a box. A clear start is returned unchanged; otherwise the nearest clear candidate by way along
// the frame wins. If no candidate is clear, the start comes back, so a pointer may overlap but
// does not vanish.
Vec2 ArenaHud::_slide_clear(Vec2 at, const Rect& frame, std::span<const Disc> parts, std::span<const Disc> buttons,
                            std::span<const Rect> boxes) {
  auto used = [](const Rect& r) { return r.w > 0.0f && r.h > 0.0f; };
  auto clear = [&](Vec2 p) {
    for (const Disc& q : parts) {
      const Vec2 o = p + q.c;
      for (const Disc& k : buttons)
        if ((o - k.c).length() < k.r + q.r + POINTER_GAP) return false;
      for (const Rect& box : boxes) {
        if (!used(box)) continue;
        // The clamp gives the box's point nearest to the part's centre. For a box from 0 to 100
        // both ways and a centre at (130, 140), that is (100, 100), 50 away. A centre inside the
        // box gives distance 0.
        const Vec2 n{std::clamp(o.x, box.x, box.right()), std::clamp(o.y, box.y, box.bottom())};
        if ((o - n).length() < q.r + POINTER_GAP) return false;
      }
    }
    return true;
  };
  if (clear(at)) return at;
  Vec2 best = at;
  float best_d = 1e9f;
  // Along one edge the parts meet a button over one span; its ends are the
  // candidates. `from` is where the slide starts on that edge, `base` how far
  // the pointer has already come round the frame to get there.
  auto along = [&](Vec2 from, bool vertical, float base) {
    const float lo = vertical ? frame.y : frame.x, hi = vertical ? frame.bottom() : frame.right();
    const float s0 = vertical ? from.y : from.x;
    auto try_at = [&](float s) {
      // Places off the edge, or no nearer than the best so far, are dropped before the dearer
      // clear test.
      if (s < lo || s > hi || base + std::abs(s - s0) >= best_d) return;
      const Vec2 p = vertical ? Vec2{from.x, s} : Vec2{s, from.y};
      if (!clear(p)) return;
      best = p;
      best_d = base + std::abs(s - s0);
    };
    try_at(s0);
    for (const Disc& k : buttons)
      for (const Disc& q : parts) {
        const float perp = vertical ? from.x + q.c.x - k.c.x : from.y + q.c.y - k.c.y;
        // The extra 0.01 puts a candidate just beyond touching; without it rounding could make
        // clear() reject the very place computed to be free.
        const float r = k.r + q.r + POINTER_GAP + 0.01f;
        if (std::abs(perp) >= r) continue;
        // The part's centre runs along a line that passes the button at distance perp, and half is
        // how far from mid the two just touch. With r 50 and perp 30 it is 40, so for mid 400 the
        // candidates are 360 and 440.
        const float half = std::sqrt(r * r - perp * perp);
        const float mid = vertical ? k.c.y - q.c.y : k.c.x - q.c.x;
        for (const float s : {mid - half, mid + half}) try_at(s);
      }
    // A box grown by a part's reach: its two ends along the edge.
    for (const Rect& box : boxes) {
      if (!used(box)) continue;
      for (const Disc& q : parts) {
        const float r = q.r + POINTER_GAP + 0.01f;
        const float perp = vertical ? from.x + q.c.x : from.y + q.c.y;
        const float p_lo = vertical ? box.x : box.y, p_hi = vertical ? box.right() : box.bottom();
        // The edge passes too far from this box for the part to touch it, so the box offers no
        // candidates.
        if (perp <= p_lo - r || perp >= p_hi + r) continue;
        const float a_lo = vertical ? box.y - q.c.y : box.x - q.c.x;
        const float a_hi = vertical ? box.bottom() - q.c.y : box.right() - q.c.x;
        // Stepping back by the full reach treats the box's corners as square. That can move a
        // pointer slightly further than needed, but not too little.
        try_at(a_lo - r);
        try_at(a_hi + r);
      }
    }
  };
  // Half a pixel of tolerance absorbs rounding in the computed start. A start in a corner lies on
  // both edges and searches both.
  const bool side = std::abs(at.x - frame.x) < 0.5f || std::abs(at.x - frame.right()) < 0.5f;
  const bool end = std::abs(at.y - frame.y) < 0.5f || std::abs(at.y - frame.bottom()) < 0.5f;
  if (side) along(at, true, 0.0f);
  if (end) along(at, false, 0.0f);
  // An edge full by the buttons (the side lane between the feed and the
  // stick, the bottom by the power button): round a corner onto the next edge.
  if (best_d >= 1e9f) {
    // The third argument charges the way to the corner. A start 200 from the top corner that then
    // needs 50 along the top costs 250, and it loses to a route by the bottom that costs 180.
    if (side)
      for (const float y : {frame.y, frame.bottom()}) along({at.x, y}, false, std::abs(at.y - y));
    if (end)
      for (const float x : {frame.x, frame.right()}) along({x, at.y}, true, std::abs(at.x - x));
  }
  return best;
}

// Unused places stay empty rectangles, which _slide_clear skips, so the caller need not count
// them. The feed is one box from its first row's top to its last row's bottom.
std::array<Rect, 3> ArenaHud::_pointer_boxes(const Brawl& b, const Rect& lines) const {
  std::array<Rect, 3> out{};
  out[0] = lines;
  out[1] = _map_frame(b);  // the minimap, or the yard map of a gems battle
  if (!_feed.empty()) {
    const Rect first = _feed_row(0), last = _feed_row(int(_feed.size()) - 1);
    out[2] = {first.x, first.y, first.w, last.bottom() - first.y};
  }
  return out;
}

// Pointers are placed one after another, and those set on the frame join _avoid for the ones that
// follow. So the order is a priority: the storm and the drop choose first, and knights make room
// for them. `lines` is one more area to keep clear.
void ArenaHud::_draw_arrows(Canvas& c, const Brawl& b, const Brawl::Hero* me, const Rect& lines) {
  if (!view || view->phase != "play" || _result > -2) return;
  const Rect frame{60.0f, 104.0f, size.x - 120.0f, size.y - 164.0f};
  std::array<Disc, BUTTONS> btn_store{};
  // Starts the list again with this frame's buttons; places left from the last frame would push
  // pointers away from nothing.
  _avoid.assign(btn_store.begin(), btn_store.begin() + std::ptrdiff_t(_button_discs(b, me, btn_store)));
  const std::array<Rect, 3> boxes = _pointer_boxes(b, lines);
  const Vec2 fc = frame.center(), mid = size * 0.5f;
  const float fw = frame.w * 0.5f, fh = frame.h * 0.5f;
  // How far one can go along d before meeting a side. On 1280 by 720, fw is 580 and fh 278; for d
  // = (0.8, 0.6) the two reaches are 725 and 463, and the smaller one lands on the bottom edge. A
  // direction almost parallel to a side gets 1e9, so the other axis decides.
  auto reach = [](float half, float d) { return std::abs(d) > 0.001f ? half / std::abs(d) : 1e9f; };
  auto inside = [&](Vec2 q, float m) { return q.x >= m && q.y >= m && q.x <= size.x - m && q.y <= size.y - m; };
  const bool live = me && me->alive && me->unit;
  // 1. Places: the storm's next centre and the sky drop.
  if (b.last_mode() && live) {
    const float pulse = 1.0f + 0.15f * std::sin(7.0f * float(_clock));
    auto mark = [&](Vec2 p, Color col) {
      const auto q = _screen_any(p, 0.5f);
      if (!q || inside(*q, 30.0f)) return;
      const Vec2 d = (*q - mid).normalized();
      // A direction that could not be normalised is too short to aim a pointer, so the mark is
      // left out.
      if (d.length() < 0.5f) return;
      // The marks' tips stand 30 out from their centres, so they use a frame 30 smaller on each
      // side than the knights do.
      const float t = std::min(reach(fw - 30.0f, d.x), reach(fh - 30.0f, d.y));
      const Disc parts[2] = {{{0.0f, 0.0f}, 16.0f}, {d * (30.0f * pulse), 1.0f}};
      const Rect inner{frame.x + 30.0f, frame.y + 30.0f, frame.w - 60.0f, frame.h - 60.0f};
      const Vec2 at = _slide_clear(fc + d * t, inner, parts, _avoid, boxes);
      pointer(c, at, d, 30.0f * pulse, 16.0f, 24.0f * pulse, 11.0f, 3.0f, col);
      _avoid.push_back({at, 16.0f});
    };
    if (!b.zones.empty()) {
      const Brawl::Zone& z = b.zones[size_t(std::min<int>(b.zone_i, int(b.zones.size()) - 1))];
      // The white mark appears while the player's place will not be safe in the next square, and
      // ends when the last zone's time begins.
      if (!b.safe_next(me->unit->pos) && b.time < b.zones.back().from) mark(z.c, Color::white());
    }
    // The gold mark outlasts the drop's countdown for as long as its crate of tier 3 or more
    // stands.
    if (_drop && (_drop->left > 0.02 || _royal_stands(b))) mark(_drop->pos, Ui::GOLD);
  }
  // 2. The gem mine, from the player's hero.
  if (b.large && live) {
    const auto q = _screen_any(b.map.centre, 0.5f);
    const auto from = _screen_any(me->unit->pos, 0.6f);
    if (q && from && !inside(*q, 40.0f)) {
      const Vec2 d = (*q - *from).normalized();
      if (d.length() > 0.5f) {
        const float beat = 1.0f + 0.12f * std::sin(5.0f * float(_clock));
        // This pointer circles the hero at 150 pixels instead of sitting on the frame, so it
        // neither slides clear nor joins _avoid.
        const Vec2 at = *from + d * 150.0f;
        pointer(c, at, d, 30.0f * beat, 17.0f, 24.0f * beat, 12.0f, 2.5f, Ui::GOLD);
        const Vec2 disc = at - d * 20.0f;
        c.circle(disc, 17.0f, Ui::INK);
        c.circle(disc, 14.5f, Color::rgb(0x2C2A40));
        Ui::gem(c, disc, 9.0f);
        // Whole metres, cut down: 12.9 gives 12. The text slot is remade when this whole number
        // changes, not with each small step.
        const int metres = int((b.map.centre - me->unit->pos).length());
        Ui::put(c, {disc.x - 40.0f, disc.y + 18.0f, 80.0f, 22.0f}, _sign_text(ST_METRES, "ar_metres", metres), 18,
                Ui::GOLD, 3.0f);
      }
    }
  }
  // 3. Knights off screen.
  const int eye = view->eye_team();
  const int mate = view->mate();
  for (size_t i = 0; i < b.heroes.size(); ++i) {
    const Brawl::Hero& h = *b.heroes[i];
    if (!h.alive || !h.is_knight() || !h.unit || h.idx == view->player) continue;
    // A pointer to a knight the watching team cannot see would give away where he hides.
    if (!b.sees(eye, h.idx)) continue;
    const bool partner = h.idx == mate;
    // In the last-knight modes a foe gets a pointer within 30 units of the living player; the
    // partner gets one at any distance.
    if (b.last_mode() && !partner && (!live || (h.unit->pos - me->unit->pos).length() > 30.0f)) continue;
    const auto q = _screen_any(h.unit->pos, 1.2f);
    if (!q || inside(*q, 10.0f)) continue;
    const Vec2 d = (*q - mid).normalized();
    if (d.length() < 0.5f) continue;
    const bool rich = b.large && h.gems >= RICH;
    // A rich foe's gold ring swings out to 23 + 2.5 = 25.5 and has a stroke of 3, so 27 holds it.
    const float body = rich && h.team != view->my_team ? 27.0f : 19.0f;
    // The disc (with a rich ring), the tip, and the gem count under the disc.
    const Disc parts[3] = {{{0.0f, 0.0f}, body}, {d * 34.0f, 1.0f}, {{0.0f, 30.0f}, h.gems > 0 ? 20.0f : 0.0f}};
    // Clear of the buttons, the panels and the pointers placed before it.
    const Vec2 at = _slide_clear(fc + d * std::min(reach(fw, d.x), reach(fh, d.y)), frame,
                                 std::span<const Disc>(parts, h.gems > 0 ? 3 : 2), _avoid, boxes);
    _avoid.push_back({at, body});
    if (h.gems > 0) _avoid.push_back({at + Vec2{0.0f, 30.0f}, 20.0f});
    Color col = view->team_col(h.team);
    // The integer changes three times a second, so a fallen partner's pointer flips between the
    // two colours at that pace.
    if (partner && h.down && int(_clock * 3.0) % 2 == 0) col = DOWNED;
    const Vec2 n{-d.y, d.x};
    const Vec2 tri[3] = {at + d * 34.0f, at + d * 16.0f + n * 12.0f, at + d * 16.0f - n * 12.0f};
    c.polygon(tri, col);
    c.circle(at, 19.0f, Ui::INK);
    c.circle(at, 16.0f, col);
    _face(c, h, at, 28.0f, false, 1.0f);
    if (h.gems > 0) {
      if (rich && h.team != view->my_team)
        c.circle_line(at, 23.0f + 2.5f * std::sin(8.0f * float(_clock)), Ui::GOLD, 3.0f);
      // The slot comes from the hero's index, as in _draw_yard_map, so both painters show the same
      // number from one slot and do not remake each other's text.
      Ui::put(c, {at.x - 20.0f, at.y + 20.0f, 40.0f, 20.0f}, _count_text(ST_KNIGHT + int(i % ST_KNIGHTS), h.gems),
              18, rich ? Ui::GOLD : TEAL, 3.0f);
    }
  }
}

bool ArenaHud::_royal_stands(const Brawl& b) {
  for (const auto& h : b.heroes)
    if (h->alive && h->npc == "crate" && h->tier >= 3) return true;
  return false;
}

// ---- tool button and oath badge -----------------------------------------------------------

void ArenaHud::_draw_tool(Canvas& c, const Brawl::Hero& me) {
  const bool has = !me.tool.empty();
  const float grow = has ? 1.0f + 0.45f * Ui::bump(float(2.0 * _tool_age)) : 1.0f;
  // At press age 0 the button is at 0.9 of its size, and it is back to full after a sixth of a
  // second.
  const float squash = 1.0f - 0.1f * (1.0f - clamp01(6.0 * age_of(_press, "tool")));
  const double nt = age_of(_refused, "tool");
  const Vec2 base = _tool_at();
  // The shake ends after a quarter second. The caption further down is placed from `base`, so it
  // stays still while the disc moves.
  const Vec2 at = base + Vec2{float(std::sin(60.0 * nt) * 6.0 * std::max(0.0, 1.0 - 4.0 * nt)), 0.0f};
  {
    const Scaled s(c, at, grow * squash);
    c.circle(at, 42.0f, Color(0, 0, 0, 0.3f));
    c.circle(at, 37.0f, has ? ArenaView::tool_col(me.tool).darkened(0.5f) : Color(0.2f, 0.17f, 0.14f, 0.5f));
    if (has) {
      c.circle_line(at, 39.0f, Ui::INK, 4.0f);
      tool_icon(c, me.tool, at, 21.0f);
    } else {
      c.circle_line(at, 39.0f, Color(1, 1, 1, 0.22f), 2.0f);
    }
  }
  // The caption teaches the tool's name to new players; a profile without the field counts as 0
  // battles and shows it.
  if (has && json_int(Profile::data, "arena_played", 0) < CAPTION_BATTLES) {
    _tool_key.assign("ar_t_").append(me.tool);
    if (T::has(_tool_key))
      Ui::put(c, {base.x - 90.0f, base.y - 66.0f, 180.0f, 24.0f}, T::t(_tool_key), 16, Ui::CREAM, 3.0f);
  }
}

void ArenaHud::_draw_oath_badge(Canvas& c, const Brawl::Hero& me) {
  if (me.oath.empty()) return;
  const Vec2 at = OATH_BADGE;
  const Color col = oath_color(me.oath);
  const bool spent = me.oath == "stand" && me.stand_used;
  bool hot = false;
  // The pulsing ring says that the oath is working now: for "wrath" when health is below its share
  // of the maximum, for "ambush" while in a bush and not revealed.
  if (me.oath == "wrath" && me.unit) hot = me.unit->hp < Brawl::OATH_WRATH_AT * me.unit->max_hp;
  if (me.oath == "ambush") hot = me.in_bush && me.reveal <= 0.0;
  if (hot) c.circle_line(at, 27.0f + 2.0f * std::sin(8.0f * float(_clock)), col.lightened(0.3f).with_alpha(0.9f), 4.0f);
  c.circle(at, 23.0f, Ui::INK);
  c.circle(at, 20.0f, spent ? Color::rgb(0x4A4038) : col.darkened(0.35f));
  oath_icon(c, me.oath, at, 13.0f, Color(1, 1, 1, spent ? 0.4f : 0.95f));
  const double go = view ? view->go_age : -1.0;
  // Before the start, or without a view, the name is fully shown. After it the name fades in the
  // last 0.4 seconds before OATH_NAMED: 0.2 seconds short of it gives 0.5.
  const float n = go < 0.0 ? 1.0f : clamp01((OATH_NAMED - go) / 0.4);
  if (n <= 0.0f) return;
  _oath_key.assign("ar_o_").append(me.oath);
  if (!T::has(_oath_key)) return;
  const Color name = spent ? Color::rgb(0x9A8E80) : col.lightened(0.35f);
  Ui::label(c, {76.0f, 335.0f}, T::t(_oath_key), 17, name.with_alpha(n), 240.0f, Align::Left, false);
}

// ---- relic tray -----------------------------------------------------------------------

int ArenaHud::relic_count(const Brawl::Hero& me, std::string_view id) {
  // Armour is an amount, shown as plates and rounded up, so 1.3 plates' worth counts as 2. Taking
  // off 1e-9 keeps a sum of 2.0000000001 from showing 3. Other relics are counted by Brawl::has.
  return id == "armor" ? int(std::ceil(std::max(0.0, me.armor) / Brawl::ARMOR - 1e-9)) : Brawl::has(me, id);
}

Rect ArenaHud::_relic_tray_rect(const Brawl::Hero& me, float y) {
  // Must follow _draw_relic_tray's layout: first disc at x 44, then a step of 46. The right side
  // needs 25, the count disc's offset 15 plus its radius 10. Three relics give 92 + 18 + 25 = 135.
  int shown = 0;
  for (const RelicLook& l : RELIC_LOOK) shown += relic_count(me, l.id) > 0;
  // The discs (radius 18) and each one's count disc at its lower right.
  return shown == 0 ? Rect{} : Rect{44.0f - 18.0f, y - 18.0f, 46.0f * float(shown - 1) + 18.0f + 25.0f, 18.0f + 24.0f};
}

void ArenaHud::_draw_relic_tray(Canvas& c, const Brawl::Hero& me, float y) {
  float x = 44.0f;
  for (const RelicLook& l : RELIC_LOOK) {
    const int n = relic_count(me, l.id);
    // Skipping before x moves on closes the gap, so the relics held stand side by side.
    if (n <= 0) continue;
    const float g = float(age_of(_got, l.id));
    // A fresh relic starts 0.5 larger on top of its bump, and that extra is gone after a third of
    // a second; at age 0.1 it is 0.35.
    const float k = Ui::bump(0.6f * g) + 0.5f * std::max(0.0f, 1.0f - 3.0f * g);
    const Vec2 at{x, y};
    {
      const Scaled s(c, at, k);
      relic_disc(c, l.id, at, 18.0f);
      c.circle(at + Vec2{15.0f, 14.0f}, 10.0f, Ui::INK);
      // The slot is the relic's place in RELIC_LOOK, found from l's address, so l has to stay a
      // reference. A copy would give an address outside the table.
      Ui::put(c, {at.x + 5.0f, at.y + 4.0f, 20.0f, 20.0f}, _count_text(ST_RELIC + int(&l - RELIC_LOOK.data()), n), 15,
              Ui::CREAM, 0.0f, false, Ui::font());
    }
    x += 46.0f;
  }
}

// ---- overlays of the maps -----------------------------------------------------------------

void ArenaHud::caravan_icon(Canvas& c, Vec2 at, float k) {
  // Without a battle the icon is still drawn, but with no resting pulse and no loads.
  const Brawl* b = view ? view->brawl : nullptr;
  float r = 7.5f * k;
  if (b && b->van_rest > 0.0) r *= 1.0f + 0.12f * std::sin(6.0f * float(_clock));
  c.circle(at, r + 1.8f * k, Ui::INK);
  c.circle(at, r, CARAVAN_GOLD);
  const Color camel = Color::rgb(0x7A4A22);
  const Vec2 body = at + Vec2{-0.6f * k, 0.4f * k};
  c.fill_round_rect({body.x - 4.0f * k, body.y - 1.5f * k, 8.0f * k, 3.0f * k}, 1.4f * k, camel);
  c.circle(body + Vec2{-0.6f * k, -1.6f * k}, 2.6f * k, camel);
  c.line(body + Vec2{3.4f * k, -0.6f * k}, body + Vec2{5.2f * k, -3.6f * k}, camel, 1.5f * k);
  c.circle(body + Vec2{5.6f * k, -3.9f * k}, 1.1f * k, camel);
  for (float lx : {-3.3f, -1.8f, 1.8f, 3.3f})
    c.line(body + Vec2{lx * k, 1.0f * k}, body + Vec2{lx * k, 3.6f * k}, camel, 1.0f * k);
  const int loads = b ? std::max(0, b->van_loads()) : 0;
  // Centres the row of loads over the icon: three at k = 1 stand at -3.4, 0 and 3.4 from at.x.
  const float x0 = at.x - 3.4f * k * float(loads - 1) * 0.5f;
  for (int i = 0; i < loads; ++i)
    c.circle({x0 + 3.4f * k * float(i), at.y - r - 3.2f * k}, 1.9f * k, CRATE_BLUE);
}

void ArenaHud::_draw_channels(Canvas& c, const Brawl& b, const Rect& r, float k) {
  // Holding the half size at 1 or more avoids a division by zero on a map without a size.
  const float half = float(std::max(1.0, b.map.half));
  const MapProj at{{r.x, r.y}, {half, half}, r.w / (2.0f * half)};
  for (size_t i = 0; i < b.map.aflaj.size(); ++i) {
    const bool open = b.channel_open(int(i));
    const Color base = open ? ArenaView::CHANNEL_LOOK[i % 6] : Color(0.55f, 0.52f, 0.48f);
    const Color col = base.with_alpha(open ? 0.75f : 0.3f);
    const Vec2 a = at(b.map.aflaj[i].a), e = at(b.map.aflaj[i].b);
    const float len = (e - a).length();
    // Dashes by drawing every second piece: 70 pixels at k = 1 make 10 pieces, of which 5 are
    // drawn. A channel shorter than one piece gets 0, so the loop does not run and nothing is
    // divided by zero; its two end signs remain.
    const int pieces = int(len / (7.0f * k));
    for (int p = 0; p < pieces; p += 2)
      c.line(a + (e - a) * (float(p) / float(pieces)), a + (e - a) * (float(p + 1) / float(pieces)), col, 1.6f * k);
    channel_sign(c, a, int(i), 5.0f * k, col);
    channel_sign(c, e, int(i), 5.0f * k, col);
  }
}

void ArenaHud::_draw_bed(Canvas& c, const Brawl& b, const Rect& r, bool always) {
  const float half = float(std::max(1.0, b.map.half));
  const float u = r.w / (2.0f * half);
  const MapProj at{{r.x, r.y}, {half, half}, u};
  // Counts down to the flood: above 0 it is still to come, at or below 0 it has been running for
  // -fl seconds, until flood_span has passed.
  const double fl = b.flood_in();
  const bool warn = fl > 0.0 && fl <= Brawl::FLOOD_HORN + 0.05;
  const bool runs = fl <= 0.0 && fl > -b.map.flood_span();
  // With `always`, as on the landing map, the whole bed is painted and the moving water further
  // down is not reached.
  if (warn || always) {
    const Color col = warn ? Color(1.0f, 0.32f, 0.22f, 0.45f + 0.35f * std::sin(8.0f * float(_clock)))
                           : Color(0.55f, 0.85f, 0.95f, 0.35f);
    for (const FlowSeg& s : b.map.flow) c.line(at(s.a), at(s.b), col, std::max(2.0f, float(s.w) * 2.0f * u));
  } else if (runs) {
    const double k = -fl;
    // The water is a stretch between tail and head, measured along the river's course. It advances
    // at FLOOD_SPEED, and the tail sets out FLOOD_HOLD seconds after the head.
    const double head = k * MapData::FLOOD_SPEED, tail = (k - MapData::FLOOD_HOLD) * MapData::FLOOD_SPEED;
    const Color col(0.35f, 0.8f, 0.95f, 0.9f);
    for (const FlowSeg& s : b.map.flow) {
      // Takes the part of the segment that is under water. With the tail at 10 and the head at 30,
      // a segment from 20 to 35 is wet from 20 to 30, its first 10 units.
      const double from = std::max(tail, s.d), to = std::min(head, s.d + s.len);
      // Dry segments are skipped, and so are those without length, since the next step divides by
      // it.
      if (to <= from || s.len <= 0.0) continue;
      const Vec2 d = (s.b - s.a) * float(1.0 / s.len);
      c.line(at(s.a + d * float(from - s.d)), at(s.a + d * float(to - s.d)), col,
             std::max(2.0f, float(s.w) * 2.0f * u));
    }
  }
  if (b.dam_ready())
    for (const Brawl::Sluice& s : b.sluices) {
      c.circle(at(s.pos), 4.5f, Ui::INK);
      c.circle(at(s.pos), 3.2f, Color::rgb(0x7FD8E6));
    }
}

// ---- minimap ---------------------------------------------------------------------------

void ArenaHud::_draw_minimap(Canvas& c, const Brawl& b, const Brawl::Hero* me) {
  if (!view || !b.last_mode()) return;
  const Rect r = MINIMAP;
  const float half = float(std::max(1.0, b.map.half));
  const MapProj at{{r.x, r.y}, {half, half}, r.w / (2.0f * half)};
  // 1-2. Frame and picture.
  c.round_box({r.x - 4.0f, r.y - 4.0f, r.w + 8.0f, r.h + 8.0f}, 10.0f, Color(0.12f, 0.08f, 0.05f, 0.85f), Ui::INK,
              3.0f);
  // The picture is looked up when the map changes, not on each frame. The key is stored even if no
  // picture is found, so a missing one is not asked for again.
  if (_minimap_for != b.map.key) {
    _minimap_for = b.map.key;
    _minimap_tex = Ui::tex(minimap_name(b.map.key));
  }
  if (_minimap_tex) c.image(_minimap_tex, r, Color(1, 1, 1, 0.92f));
  // 3. The storm's burnt bands and its safe square.
  const float k = std::clamp(float(b.storm_half) / half, 0.0f, 1.0f);
  const Vec2 sc = at(b.storm_c);
  // 78 is half of the picture's 156. With the storm at half the map, k is 0.5 and the square is 78
  // wide. At k = 0 it is empty and bands_outside tints the whole map.
  const Rect safe = clipped({sc.x - 78.0f * k, sc.y - 78.0f * k, 156.0f * k, 156.0f * k}, r);
  bands_outside(c, r, safe, Color(0.85f, 0.3f, 0.1f, 0.42f));
  if (safe.w > 0.0f && safe.h > 0.0f) c.stroke_rect(safe, Color::rgb(0xFFB36A), 2.0f);
  // 4. The next zone, once it is smaller than the present square.
  if (!b.zones.empty()) {
    const Brawl::Zone& z = b.zones[size_t(std::clamp<int>(b.zone_i, 0, int(b.zones.size()) - 1))];
    const float k2 = std::clamp(float(z.half) / half, 0.0f, 1.0f);
    // The white square needs to be clearly smaller than the present one, or the two outlines would
    // lie on each other, and large enough to be seen.
    if (k2 < k - 0.01f && k2 > 0.01f) {
      const Vec2 zc = at(z.c);
      const Rect nz = clipped({zc.x - 78.0f * k2, zc.y - 78.0f * k2, 156.0f * k2, 156.0f * k2}, r);
      if (nz.w > 0.0f && nz.h > 0.0f) c.stroke_rect(nz, Color(1, 1, 1, 0.85f), 1.5f);
    }
  }
  // 5. The sky drop.
  if (_drop && (_drop->left > 0.02 || _royal_stands(b))) {
    // A point off the arena square (bad input) would sit outside the frame.
    const Vec2 p = at(_drop->pos);
    if (r.contains(p)) {
      c.circle_line(p, 8.0f, Ui::INK, 1.5f);
      c.circle(p, 5.0f + 1.5f * std::sin(6.0f * float(_clock)), Ui::GOLD);
    }
  }
  // 6. River and tunnels.
  if (b.flood) _draw_bed(c, b, r, false);
  if (b.aflaj) _draw_channels(c, b, r, 1.0f);
  // 7-8. Whirlwinds and springs.
  for (const Vec2& w : b.winds) wind_icon(c, at(w), 4.5f);
  for (const Brawl::Spring& s : b.springs) {
    c.circle(at(s.c), 5.0f, Color(0.1f, 0.3f, 0.3f, 0.8f));
    // A dry spring keeps a dot of radius 1.6, and a full one reaches 4, inside its dark disc of 5.
    c.circle(at(s.c), 4.0f * (0.4f + 0.6f * clamp01(s.water)), Color::rgb(0x3FD8C8));
  }
  // 9. The crown, seen or not.
  if (const Brawl::Hero* cb = b.hero(b.crown); cb && cb->alive && cb->idx != view->player && cb->unit)
    crown_icon(c, at(cb->unit->pos) + Vec2{0.0f, 5.0f}, 6.0f + 0.8f * std::sin(5.0f * float(_clock)));
  // 10. The others.
  const int eye = view->eye_team(), mate = view->mate();
  const bool live = me && me->alive && me->unit;
  for (const auto& hp : b.heroes) {
    const Brawl::Hero& h = *hp;
    if (!h.alive || !h.unit || h.idx == view->player) continue;
    const Vec2 p = at(h.unit->pos);
    if (h.npc == "crate") {
      // Crates of tier 3 and up are left to the gold drop mark above.
      if (h.tier < 3 && h.def_id != "load") c.fill_rect({p.x - 2.0f, p.y - 2.0f, 4.0f, 4.0f}, CRATE_BLUE);
    } else if (!h.is_knight()) {
      continue;
    } else if (h.idx == mate) {
      c.circle(p, 6.0f, Ui::INK);
      // The partner is drawn whether seen or not, and turns to the downed colour when fallen; a
      // foe needs to be seen and within 26 units of the player.
      c.circle(p, 4.5f, h.down ? DOWNED : ArenaView::MATE);
    } else if (live && b.sees(eye, h.idx) && (h.unit->pos - me->unit->pos).length() < 26.0f) {
      c.circle(p, 4.0f, ArenaView::RED);
    }
  }
  // 11. The caravan.
  if (b.caravan && !b.van_gone) caravan_icon(c, at(b.van_pos()), 1.0f);
  // 12. The player.
  if (live) {
    // Drawn last, so that no other mark covers the player's dot.
    const Vec2 p = at(me->unit->pos);
    c.circle(p, 6.0f, Ui::INK);
    c.circle(p, 4.5f, Color::white());
  }
}

// ---- yard map -------------------------------------------------------------------------

Rect ArenaHud::yard_map_rect(const Brawl& b) const {
  // The width stays 184 and the height follows the yard's shape: a yard of 40 by 20 gives 92. A
  // yard without a width counts as 40, which avoids a division by zero.
  const float yx = float(b.map.yard.x) > 0.0f ? float(b.map.yard.x) : 40.0f;
  return {18.0f, 92.0f, 184.0f, 184.0f * float(b.map.yard.y) / yx};
}

Rect ArenaHud::_map_frame(const Brawl& b) const {
  // The map's outer frame, 4 wider on each side as both map painters draw it. A battle with
  // neither map gives an empty rectangle, which the pointers ignore.
  const Rect r = b.last_mode() ? MINIMAP : b.large ? yard_map_rect(b) : Rect{};
  return r.empty() ? Rect{} : Rect{r.x - 4.0f, r.y - 4.0f, r.w + 8.0f, r.h + 8.0f};
}

void ArenaHud::_draw_yard_map(Canvas& c, const Brawl& b, const Brawl::Hero* me) {
  if (!view) return;
  const Rect r = yard_map_rect(b);
  const Vec2 e = b.map.yard;
  const float u = r.w / (2.0f * std::max(1.0f, e.x));
  const MapProj at{{r.x, r.y}, e, u};
  const bool night = json_bool(b.map.theme, "night", false);
  // 1. Frame and ground.
  c.round_box({r.x - 4.0f, r.y - 4.0f, r.w + 8.0f, r.h + 8.0f}, 10.0f, Color(0.12f, 0.08f, 0.05f, 0.85f), Ui::INK,
              3.0f);
  c.fill_rect(r, night ? Color::rgb(0x3A4A72) : Color::rgb(0xCFA86C));
  // 2. The ends, in the true layout: team 0's on the left.
  const bool mine_left = view->my_team == 0;
  // The player's own end is blue whichever side it lies on; for team 1 that is the right. Both
  // strips are 5 ground units deep.
  c.fill_rect({r.x, r.y, 5.0f * u, r.h}, (mine_left ? ArenaView::BLUE : ArenaView::RED).with_alpha(0.35f));
  c.fill_rect({r.right() - 5.0f * u, r.y, 5.0f * u, r.h},
              (mine_left ? ArenaView::RED : ArenaView::BLUE).with_alpha(0.35f));
  // 3-5. Reeds, water and stone.
  const Color reed = night ? Color::rgb(0x3E6E3A) : Color::rgb(0x4F8A34);
  for (const MapZone& z : b.map.reeds) {
    const Vec2 p = at(z.c);
    const float rx = float(z.rx) * u, ry = float(z.ry) * u;
    std::array<Vec2, 16> pts{};
    for (size_t i = 0; i < pts.size(); ++i) {
      // The reeds are ellipses, drawn as polygons of 16 points spaced evenly around the turn.
      const float a = m::TAU_F * float(i) / float(pts.size());
      pts[i] = p + Vec2{rx * std::cos(a), ry * std::sin(a)};
    }
    c.polygon(pts, reed);
  }
  auto box = [&](Vec2 cc, Vec2 h, float grow, Color col) {
    // h is a half size and grow is added on each side: h = (2, 1) with grow 0.5 covers 5 by 3
    // units. Stones use it so that thin ones stay visible.
    const Vec2 p = at(cc - h - Vec2{grow, grow});
    c.fill_rect({p.x, p.y, (2.0f * h.x + 2.0f * grow) * u, (2.0f * h.y + 2.0f * grow) * u}, col);
  };
  for (const WaterBox& w : b.map.deep) box(w.c, w.h, 0.0f, Color::rgb(0x2F6E9A));
  // Painted after the deep water, so a shallow place that crosses it shows on top.
  for (const WaterBox& w : b.map.shallows) box(w.c, w.h, 0.0f, Color::rgb(0x5FA6C0));
  const Color stone = night ? Color::rgb(0xA9B3D6) : Color::rgb(0x8E8478);
  for (const MapRect& m : b.map.rects)
    if (!m.tall) box(m.c, m.h, 0.5f, stone);
  for (const MapCircle& m : b.map.circles)
    if (m.kind != "mine" && std::abs(m.c.x) <= e.x && std::abs(m.c.y) <= e.y)
      c.circle(at(m.c), std::max(1.4f, float(m.r) * u), stone);
  // 6. Guards, crates and jars.
  for (const auto& hp : b.heroes)
    if (hp->alive && !hp->is_knight() && hp->unit) {
      const Vec2 p = at(hp->unit->pos);
      c.fill_rect({p.x - 1.5f, p.y - 1.5f, 3.0f, 3.0f}, Color::rgb(0xC58A4A));
    }
  // 7. The mine.
  Ui::gem(c, at(b.map.centre), 6.0f + 0.6f * std::sin(4.0f * float(_clock)));
  // 8. The player's way back.
  if (me && !me->alive && view->phase == "play") {
    // A dead player has no dot; the ring marks where the hero will return and the number above it
    // the time left.
    const Vec2 p = at(me->spawn);
    c.circle_line(p, 7.0f + 2.0f * std::sin(7.0f * float(_clock)), Color::white(), 2.0f);
    Ui::put(c, {p.x - 20.0f, p.y - 26.0f, 40.0f, 20.0f}, _count_text(ST_BACK, whole_up(me->respawn_t)), 16, Ui::CREAM,
            4.0f);
  }
  // 9. The others: mates always, foes while seen.
  const int eye = view->eye_team();
  for (size_t i = 0; i < b.heroes.size(); ++i) {
    const Brawl::Hero& h = *b.heroes[i];
    if (!h.alive || !h.is_knight() || !h.unit || h.idx == view->player) continue;
    const bool mate = h.team == view->my_team;
    // Foes out of sight are left off, so the map tells no more than the team can see.
    if (!mate && !b.sees(eye, h.idx)) continue;
    const Vec2 p = at(h.unit->pos);
    c.circle(p, 5.0f, Ui::INK);
    c.circle(p, 3.8f, mate ? ArenaView::BLUE : ArenaView::RED);
    if (h.gems > 0) {
      const bool rich = h.gems >= RICH;
      Ui::put(c, {p.x - 16.0f, p.y - 21.0f, 32.0f, 16.0f}, _count_text(ST_KNIGHT + int(i % ST_KNIGHTS), h.gems),
              rich ? 15 : 13, rich ? Ui::GOLD : TEAL, 3.0f);
    }
  }
  // 10. The player.
  if (me && me->alive && me->unit) {
    const Vec2 p = at(me->unit->pos);
    c.circle(p, 6.0f, Ui::INK);
    c.circle(p, 4.5f, Color::white());
  }
}

// ---- versus plate ---------------------------------------------------------------------

namespace {

// How much the versus grid grows on a screen wider than 1280: two rows of
// cards with their words fill a 720-tall layer at 1.15.
float versus_grow(Vec2 size) { return std::clamp(std::min(size.x / 1280.0f, size.y / 626.0f), 1.0f, 1.15f); }

// Where the versus grid puts card `i` (of knight `idx`) at rest, before
// Arabic's mirror: its middle, its width and its column's pitch.
struct Versus {
  float x = 0.0f, y = 0.0f, side = 0.0f, pitch = 0.0f;
};

Versus versus_at(Vec2 size, const Brawl& b, int i, int idx, bool mine_left, float gems_drop) {
  // At 1280 by 720 the growth is min(1, 1.15) = 1, and at 1600 by 720 it is min(1.25, 1.15) =
  // 1.15. Positions, card widths and pitches take the same factor, so the gaps grow with the
  // cards.
  const float g = versus_grow(size);
  if (b.last_mode()) {
    // Eight cards to a row; subtracting 3.5 centres them. With a pitch of 134, column 0 stands 469
    // left of the middle and column 7 as far right.
    const int col = i % 8;
    // The first row stands lower as the grid grows, clear of the lines above it.
    const float y = size.y * 0.5f - 22.0f + 62.5f * (g - 1.0f) + float(i / 8) * 196.0f * g;
    // Pairs get 34 more between them: columns 0 and 1 stand at -464 and -346, 118 apart, and
    // column 2 at -194, 152 further on.
    if (b.duo)
      return {size.x * 0.5f + ((float(col) - 3.5f) * 118.0f + (float(col / 2) - 1.5f) * 34.0f) * g, y, 96.0f * g,
              118.0f * g};
    return {size.x * 0.5f + (float(col) - 3.5f) * 134.0f * g, y, 100.0f * g, 134.0f * g};
  }
  const int k = i % 3;
  // Knights 0 to 2 go left when mine_left is set; otherwise the others do.
  const bool left = (idx < 3) == mine_left;
  // The left side counts k backwards, so its first card is the outermost at 494 and its third is
  // 150 from the middle. On the right the first is the nearest.
  const float x = left ? size.x * 0.5f - (150.0f + float(2 - k) * 172.0f) * g
                       : size.x * 0.5f + (150.0f + float(k) * 172.0f) * g;
  return {x, size.y * 0.5f + 30.0f + gems_drop, 150.0f * g, 172.0f * g};
}

}  // namespace

void ArenaHud::_draw_versus(Canvas& c, const Brawl& b) {
  if (!view) return;
  const bool last = b.last_mode();
  const float t = float(view->phase_t);
  const float L = float(last ? ArenaView::INTRO_LAST : ArenaView::INTRO);
  // The plate fades over a quarter second and is gone 0.35 before the intro ends: f is 1 until L -
  // 0.6 and 0.5 at L - 0.475.
  const float f = std::clamp((L - 0.35f - t) * 4.0f, 0.0f, 1.0f);
  if (f <= 0.0f) return;
  c.fill_rect({0.0f, 0.0f, size.x, size.y}, Color(0.07f, 0.04f, 0.03f, (last ? 0.5f : 0.72f) * f));
  // Scales the colour's own alpha by the fade, so a colour that is already translucent keeps its
  // proportion.
  auto A = [&](Color col) { return col.with_alpha(col.a * f); };
  const Color idea_col = pal::AMBER_180;
  _map_key.assign("ar_map_").append(b.map.name);
  _idea_key.assign("ar_idea_").append(b.map.name);
  const std::string_view map_name = T::has(_map_key) ? T::t(_map_key) : std::string_view();
  float chip_y = 0.0f, rule_y = 0.0f;
  // The gems intro paints over the play layer's top bar: its lines and cards start under it.
  const float dy = last ? 0.0f : GEMS_VS_DROP;
  if (last) {
    Ui::put(c, {0.0f, 62.0f, size.x, 56.0f}, map_name, 48, A(Ui::GOLD), 9.0f, true);
    const bool idea = T::has(_idea_key);
    if (idea) Ui::put(c, {0.0f, 120.0f, size.x, 30.0f}, T::t(_idea_key), 22, A(idea_col), 5.0f, true);
    // With an idea line the rows under it move down by 32, which puts the twist's chip at 214
    // instead of 182.
    const float d = idea ? 32.0f : 0.0f;
    Ui::put(c, {0.0f, 124.0f + d, size.x, 34.0f}, T::t(b.duo ? "ar_duo_goal" : "ar_last_goal"), 26, A(Ui::CREAM), 5.0f,
            true);
    chip_y = 182.0f + d;
    rule_y = 204.0f + d;
  } else {
    Ui::put(c, {0.0f, 54.0f + dy, size.x, 44.0f}, map_name, 38, A(Ui::GOLD), 7.0f, true);
    Ui::put(c, {0.0f, 100.0f + dy, size.x, 28.0f}, T::t("ar_mode_gems"), 20, A(Ui::CREAM), 4.0f);
    // The goal sentence is built again only when the hold time differs from the one it was made
    // for.
    if (_goal_hold != b.hold) {
      _goal_hold = b.hold;
      _goal_text = T::f("ar_gems_goal", T::count(Brawl::GOAL, "n_gem"), T::count(int64_t(std::lround(b.hold)), "n_second"));
    }
    Ui::put(c, {0.0f, 128.0f + dy, size.x, 32.0f}, _goal_text, 24, A(Ui::CREAM), 5.0f, true);
    const bool idea = !b.idea.empty() && T::has(_idea_key);
    if (idea) Ui::put(c, {0.0f, 164.0f + dy, size.x, 30.0f}, T::t(_idea_key), 22, A(idea_col), 5.0f, true);
    const float d = (idea ? 68.0f : 34.0f) + dy;
    chip_y = 150.0f + d;
    rule_y = 172.0f + d;
  }
  if (!b.twist.empty()) {
    _twist_chip(c, b.twist, {size.x * 0.5f, chip_y}, 20.0f, f);
    _rule_key.assign("ar_twd_").append(b.twist);
    if (T::has(_rule_key))
      Ui::put(c, {0.0f, rule_y, size.x, 26.0f}, T::t(_rule_key), 19, A(Color::rgb(0xE9D2FF)), 4.0f, false,
              Ui::font(700));
  }
  // The cards, in battle order (crates and guards never get a card). The
  // grid grows with a wide screen, up to what the rows' height allows.
  const int n = int(std::min<size_t>(b.knights.size(), last ? 16 : 6));
  const float g = versus_grow(size);
  // Arabic reads the knights' grid from the right; the gems teams keep the
  // sides the top bar gives them.
  const bool rtl = last && T::arabic();
  // Arabic mirrors positions about the middle: on a 1280 layer, 171 becomes 1109. The cards
  // themselves are not mirrored.
  auto flip = [&](float x) { return rtl ? size.x - x : x; };
  for (int i = 0; i < n; ++i) {
    // A missing knight leaves a hole, because the places come from i and the others do not close
    // up.
    if (!b.knights[size_t(i)]) continue;
    const Brawl::Hero& h = *b.knights[size_t(i)];
    const float w = last ? 0.045f * float(i) : 0.1f * float(i % 3);
    // Cards come in one after another. Each waits 0.15 plus its own w and then moves for a third
    // of a second; the sixteenth card's w is 0.675. s scales the distance still to go.
    const float s = 1.0f - Ui::cubic(std::clamp((t - 0.15f - w) * 3.0f, 0.0f, 1.0f));
    const Versus at = versus_at(size, b, i, h.idx, view->my_team == 0, GEMS_VS_DROP);
    const float slide = last ? 0.0f : (at.x < size.x * 0.5f ? -900.0f : 900.0f) * s;
    const float x = flip(at.x + slide);
    const float y = at.y + (last ? 600.0f * s : 0.0f);
    const float side = at.side;
    const Rect card{x - side * 0.5f, y - side * 0.625f, side, side * 1.25f};
    const Color col = view->team_col(h.team);
    // Even cards paint the plate for both partners. It has to come before either card, since the
    // odd one is drawn in the next turn and lies on top of it. The partner's place is asked for
    // with dummy idx and side, which the last-knight layout does not read.
    if (last && b.duo && i % 2 == 0 && f > 0.3f) {
      // The pair's plate runs over both cards, whichever side the partner is.
      const float px = flip(versus_at(size, b, i + 1, 0, true, 0.0f).x);
      const float l = std::min(x, px) - side * 0.5f - 6.0f * g, r = std::max(x, px) + side * 0.5f + 6.0f * g;
      c.round_box({l, card.y - 6.0f * g, r - l, card.h + 12.0f * g}, 20.0f * g, col.darkened(0.7f).with_alpha(0.6f * f),
                  col.lightened(0.2f).with_alpha(0.7f * f), 2.0f);
    }
    const bool mine = h.idx == view->player;
    const float round = 18.0f * g, pad = 5.0f * g;
    c.round_box(card, round, A(col.darkened(0.45f)), mine ? A(Ui::GOLD) : A(Ui::INK), mine ? 5.0f : 4.0f);
    _art_crop(c, h.def_id, {card.x + pad, card.y + pad, card.w - 2.0f * pad, card.h - 45.0f * g}, Color(1, 1, 1, f));
    // A knight without an entry in styles gets a null pointer and a plain card.
    const Json* st = h.idx >= 0 && size_t(h.idx) < view->styles.size() ? &view->styles[size_t(h.idx)] : nullptr;
    // Frames and titles are drawn without the fade's alpha, so they are dropped halfway through it
    // instead of standing out over fading cards.
    if (st && f > 0.5f) {
      const std::string_view frame = str_of(*st, "frame");
      if (!frame.empty() && CardFrame::look_of(frame)) {
        CardFrame::rect(c, card, frame, t, round);
        // The style's frame is painted over the card's border, so the player's gold line is drawn
        // again just inside it.
        if (mine) c.round_box({card.x + 1.0f, card.y + 1.0f, card.w - 2.0f, card.h - 2.0f}, round - 1.0f, Color::clear(),
                              Ui::GOLD, 3.0f);
      }
    }
    // Font sizes grow with the grid and are rounded to whole points: 16 at 1.15 is 18.4, so 18.
    auto px = [&](int base) { return int(std::lround(float(base) * g)); };
    Ui::put(c, {card.x, card.bottom() - 38.0f * g, card.w, 30.0f * g}, h.name, px(last ? 16 : 19), A(Ui::CREAM), 4.0f,
            false, Ui::font());
    // The words under a card may take its whole column, not only the card's width.
    const float under = std::max(card.w + 12.0f * g, at.pitch - 8.0f * g);
    // A duo card at g = 1 has max(96 + 12, 118 - 8) = 110 for its words, which leaves 8 to its
    // neighbour's.
    Ui::put(c, {x - under * 0.5f, card.bottom() + 4.0f * g, under, 24.0f * g}, T::unit_name(h.def_id), px(16),
            A(col.lightened(0.45f)), 3.0f, false, Ui::font());
    if (st && f > 0.5f) {
      const std::string_view title = str_of(*st, "title");
      if (!title.empty())
        CardFrame::title(c, {x - under * 0.5f, card.bottom() + 33.0f * g, under, 19.0f * g}, title, px(13));
    }
  }
  if (!last) {
    // The sign waits 0.75 seconds; with k at 0 it is not drawn.
    const float k = t < 0.75f ? 0.0f : Ui::spring(1.5f * (t - 0.75f));
    if (k > 0.0f) {
      // The scaling centre is the middle of the text's box, 20 above the screen's middle plus half
      // of 100, so the sign grows in place.
      const Scaled sc(c, {size.x * 0.5f, size.y * 0.5f + 30.0f + dy}, k * g);
      Ui::put(c, {size.x * 0.5f - 100.0f, size.y * 0.5f - 20.0f + dy, 200.0f, 100.0f}, T::t("ar_vs"), 84, A(Ui::GOLD), 13.0f,
              true);
    }
  }
}

}  // namespace qv
