// The arena heads-up layer's top bar (last-knight and gems forms), the
// knock-out feed and the action buttons. Places hold in both languages; in
// the feed the striker stays left and the fallen right.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/format.hpp"
#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/arena/arena_hud_paint.hpp"
#include "view/arena/arena_view.hpp"

namespace qv {

namespace {

// Paints the layer seen during play from the battle's state and a few timers kept by the layer.
// _draw_top picks the last-knight or the gems form; the former lets _top_stack lay out its lines
// under the bar, and _top_lines runs the same layout to report the space they take. The feed fits
// its names through _fit_feed, which keeps the result for each half row until the input changes.
// _draw_hand turns the touch state, the ammunition and the cooldowns into buttons, but only shows
// them and changes nothing in the battle.
constexpr Color OUT = Color::rgb(0x4A4038), BACKING = Color::rgb(0x1E120C);
using arena_paint::clamp01;

using arena_paint::fit_cut;
using arena_paint::inked_w;
using arena_paint::Scaled;

// The sideways shake of a refused button, dying out within a quarter second.
float shake_of(const std::map<std::string, double, std::less<>>& refused, std::string_view what, float amp) {
  auto it = refused.find(what);
  if (it == refused.end()) return 0.0f;
  // The map holds the seconds since the refusal. With a reach of 7, at 0.025 s this is sin(1.5) *
  // 7 * 0.9, about 6.3 to the side; from 0.25 s on the last factor is zero and the button rests.
  const double age = it->second;
  return float(std::sin(60.0 * age) * amp * std::max(0.0, 1.0 - 4.0 * age));
}

// A pressed button's size: shrunk by `by` at the press, back after a sixth of a second.
float pressed(const std::map<std::string, double, std::less<>>& press, std::string_view what, float by) {
  auto it = press.find(what);
  // A button that hasn't been pressed counts as pressed 9 seconds ago, which is long past the
  // effect and gives full size.
  const double age = it == press.end() ? 9.0 : it->second;
  return 1.0f - by * (1.0f - clamp01(6.0 * age));
}

}  // namespace

void ArenaHud::_face(Canvas& c, const Brawl::Hero& h, Vec2 at, float side, bool out, float dim) {
  auto p = portraits.find(h.def_id);
  // Paints nothing when the portrait is absent or empty. The callers have already drawn a coloured
  // disc, which then stands alone.
  if (p == portraits.end() || !p->second) return;
  // `dim` picks the see-through level as well as the grey: the top bar's 0.35 gives 0.7, while the
  // larger faces' 0.4 gives 0.8. It has no effect on a knight who isn't out.
  c.image(p->second, {at.x - side * 0.5f, at.y - side * 0.5f, side, side},
          out ? Color(dim, dim, dim, dim > 0.36f ? 0.8f : 0.7f) : Color::white());
}

int ArenaHud::count_px(std::string_view text) {
  // Goes from 34 down in steps of 2 until the ink is at most 150 wide, and stops at 22 even if the
  // text is still wider.
  int px = 34;
  while (px > 22 && Ui::ink(Ui::display(), text, px).w > 150.0f) px -= 2;
  return px;
}

// ---- top bar -----------------------------------------------------------------------

void ArenaHud::_draw_top(Canvas& c, const Brawl& b) {
  if (b.last_mode())
    _draw_top_last(c, b);
  else
    _draw_top_gems(c, b);
}

void ArenaHud::_draw_top_last(Canvas& c, const Brawl& b) {
  const Vec2 mid{size.x * 0.5f, 46.0f};
  Ui::plate(c, {mid.x - 190, 12, 380, 70});
  Ui::swords(c, mid + Vec2{-140.0f, 0.0f}, 20);
  // Duo counts the sides still in the fight, solo the knights.
  const std::string& left = b.duo ? _said(S_LEFT, T::t("ar_pairs_left"), b.sides_left())
                                  : _said(S_LEFT, T::t("ar_left"), b.standing());
  Ui::put(c, {mid.x - 118, mid.y - 26, 150, 52}, left, count_px(left), Ui::CREAM, 7, true);
  c.line({mid.x + 44, 24.0f}, {mid.x + 44, 70.0f}, Color::white().with_alpha(0.16f), 2);
  // May be null. The count then reads 0, and the armour icon is left out.
  const Brawl::Hero* me = b.hero(view->player);
  {
    const Scaled s(c, mid + Vec2{112.0f, 0.0f}, Ui::bump(float(0.6 * _ko_age)));
    Ui::put(c, {mid.x + 52, mid.y - 30, 70, 22}, T::t("ar_kos"), 15, Color::rgb(0xC9B89C), 3, false, Ui::font());
    Ui::put(c, {mid.x + 52, mid.y - 14, 70, 44}, std::to_string(me ? me->kos : 0), 34, Ui::GOLD, 7, true);
  }
  if (me && me->armor > 0.0) Ui::icon(c, "power_guard", mid + Vec2{152.0f, 0.0f}, 34);
  // Every knight's disc, whatever the eye team sees, stepping out from the middle.
  const int n = std::min<int>(Brawl::LAST, int(b.knights.size()));
  // The first eight stand on the left and the rest on the right, both in list order from left to
  // right: index 7 and index 8 are next to the middle, and 0 and 15 are at the ends.
  for (int i = 0; i < n; ++i) {
    const Brawl::Hero& k = *b.knights[std::size_t(i)];
    const float side = i < 8 ? -1.0f : 1.0f;
    const int step = i < 8 ? 7 - i : i - 8;
    // In duo 7 more is added after every second disc, so they group in twos. Index 0 has step 7
    // and stands 216 + 238 + 21 = 475 left of the middle.
    const float extra = b.duo ? 7.0f * float(step / 2) : 0.0f;
    const Vec2 at = mid + Vec2{side * (216.0f + 34.0f * float(step) + extra), 2.0f};
    c.circle(at, 16, Ui::INK);
    // A fallen knight is grey whoever he is. The player's own disc is blue before the team colour
    // is asked for.
    const Color col = !k.alive ? OUT : k.idx == view->player ? ArenaView::BLUE : view->team_col(k.team);
    c.circle(at, 13, col);
    if (k.alive && k.down) c.circle_line(at, 17, Color::rgb(0xFF6A4A), 3);
    _face(c, k, at, 22, !k.alive, 0.35f);
    // The cross wins over the crown, so a fallen knight is not shown wearing one.
    if (!k.alive)
      Ui::mark(c, at, 7, "x", pal::CORAL_260);
    else if (b.crown == k.idx)
      crown_icon(c, at + Vec2{0.0f, -13.0f}, 7);
  }
  _draw_minimap(c, b, me);
  if (b.duo) _draw_mate_plate(c, b);
  std::array<StackLine, STACK_LINES> lines;
  const std::size_t stacked = _top_stack(b, lines);
  for (std::size_t i = 0; i < stacked; ++i) {
    const StackLine& l = lines[i];
    Ui::put(c, l.box, l.text, l.px, l.col, l.outline, l.shadow);
  }
}

// Only lays the lines out and paints nothing, so _draw_top_last and _top_lines get the same boxes.
// At most four are written (storm, flood, drop, mood), which is the least `out` must hold; the
// return value says how many are filled.
std::size_t ArenaHud::_top_stack(const Brawl& b, std::array<StackLine, STACK_LINES>& out) {
  if (!b.last_mode()) return 0;
  const float cx = size.x * 0.5f;
  std::size_t n = 0;
  // Each line keeps its box unless the ink of the line above (Arabic letters
  // reach higher and lower) would meet it; then it moves down just clear of it.
  float below = 0.0f;
  auto stacked = [&](float y, float h, std::string_view text, int px, Color col, float outline, bool shadow) {
    const Rect ink = Ui::ink(Ui::font_for(px), text, px);
    const float top = y + (h - ink.h) * 0.5f - outline;  // the ink's top with its outline, as Ui::put centres it
    if (top < below + STACK_GAP) y += below + STACK_GAP - top;
    // The lower edge of what is really painted: the ink, its outline and the shadow. The shadow
    // counts for at least 2, which is also what size 22 gets, as 0.09 * 22 is 1.98.
    below = y + (h + ink.h) * 0.5f + outline + (shadow ? std::max(2.0f, 0.09f * float(px)) : 0.0f);
    out[n++] = {text, px, col, outline, shadow, {cx - 200.0f, y, 400.0f, h}, below, ink.w + 2.0f * outline};
    return y + h;
  };
  // After the last zone has ended there is nothing to announce, so the line goes away.
  if (!b.zones.empty() && b.time < b.zones.back().to) {
    const Brawl::StormAt st = b.storm_at(b.time);
    // No time left until the next closing means the storm is moving now, and the text changes from
    // a countdown to a plain notice.
    const bool closing = st.next <= 0.0;
    const std::string_view line = closing ? T::t("ar_storm_now")
                                          : std::string_view(_said(S_STORM, T::t("ar_storm_wait"), clock_text(st.next)));
    const Color col = closing ? Color::rgb(0xFF8A4A)
                              : st.next <= Brawl::STORM_WARN ? Color::rgb(0xFFB36A) : Ui::CREAM;
    // The returned y isn't used: 84 + 28 is the 112 the next line starts from anyway, and `below`
    // still pushes that line down if the ink would meet.
    stacked(84.0f, 28.0f, line, 22, col, 5, true);
  }
  float y = 112.0f;
  if (b.flood) {
    // Positive while the flood is still to come, and zero or negative once it runs, when it is
    // compared with the flood's length to know when to stop. Before the horn's time no line is
    // shown.
    const double f = b.flood_in();
    constexpr Color WATER = Color::rgb(0x7FD8E6);
    if (f > 0.0 && f <= Brawl::FLOOD_HORN + 0.05) {
      const float beat = 0.5f + 0.5f * float(std::sin(9.0 * _clock));
      y = stacked(y, 28.0f, _said(S_FLOOD, T::t("ar_flood_in"), whole_up(f)), 22, WATER.blend(Color::white(), beat), 5,
                  true);
    } else if (f <= 0.0 && f > -b.map.flood_span()) {
      y = stacked(y, 28.0f, T::t("ar_flood_runs"), 22, WATER, 5, true);
    }
  }
  if (_drop && _drop->left > 0.02)
    y = stacked(y, 26.0f, _said(S_DROP, T::t("ar_drop_in"), whole_up(_drop->left)), 20, Ui::GOLD, 4, false);
  if (!_mood.empty() && _mood_left > 0.0) {
    // A mood that is neither "stars" nor "haboob" is shown under the flood's name, so a new one
    // needs its own case here.
    const std::string_view name = _mood == "stars" ? T::t("ar_m_stars") : _mood == "haboob" ? T::t("ar_m_haboob")
                                                                                             : T::t("ar_m_flood");
    stacked(y, 26.0f, _joined(S_MOOD, name, "  ", std::to_string(whole_up(_mood_left))), 20, pal::AMBER_260, 4,
            false);
  }
  return n;
}

Rect ArenaHud::_top_lines(const Brawl& b) {
  if (b.last_mode()) {
    std::array<StackLine, STACK_LINES> lines;
    const std::size_t n = _top_stack(b, lines);
    if (n == 0) return {};
    float w = 0.0f;
    for (std::size_t i = 0; i < n; ++i) w = std::max(w, lines[i].wide);
    // Starts at 84, where the first possible line has its box, and reaches down to the painted
    // edge of the last line, including lines that were pushed down.
    return {size.x * 0.5f - w * 0.5f, 84.0f, w, lines[n - 1].bottom - 84.0f};
  }
  if (b.hold_team >= 0 && !b.over) return {size.x * 0.5f - 300.0f, 92.0f, 600.0f, 106.0f};
  return {};
}

void ArenaHud::_draw_top_gems(Canvas& c, const Brawl& b) {
  const Vec2 mid{size.x * 0.5f, 46.0f};
  Ui::plate(c, {mid.x - 250, 12, 500, 70});
  for (int s = 0; s < 2; ++s) {
    // The player's team is drawn on the left and in blue whichever number it has. The ^ 1 relies
    // on the teams being 0 and 1.
    const int team = s == 0 ? view->my_team : view->my_team ^ 1;
    const float d = s == 0 ? -1.0f : 1.0f;
    const Color col = s == 0 ? ArenaView::BLUE : ArenaView::RED;
    const Vec2 a = mid + Vec2{128.0f * d, 0.0f};
    const int gems = b.team_gems(team);
    {
      const Scaled sc(c, a, 1.0f + 0.35f * Ui::bump(float(2.2 * _took[std::size_t(team & 1)])));
      Ui::put(c, {a.x - 40, a.y - 32, 80, 52}, std::to_string(gems), 44, col.lightened(0.25f), 8, true);
      Ui::gem(c, a + Vec2{44.0f * d, -2.0f}, 13);
    }
    const Rect goal{a.x - 52, mid.y + 22, 104, 7};
    c.fill_rect(goal, Color(0, 0, 0, 0.5f));
    // Gems beyond the goal keep the bar full instead of running out of its frame.
    const float f = std::min(1.0f, float(gems) / float(Brawl::GOAL));
    const float fw = goal.w * f;
    // Both bars fill from their outer end towards the middle, so the right one is placed from its
    // right edge.
    c.fill_rect({d < 0 ? goal.x : goal.x + goal.w - fw, goal.y, fw, goal.h}, col.lightened(0.15f));
    int k = 0;
    for (const auto& hr : b.heroes) {
      const Brawl::Hero& h = *hr;
      // Guards and other heroes with an npc name share the list but get no disc, and k isn't
      // raised for them, so no gap appears.
      if (h.team != team || !h.npc.empty()) continue;
      const Vec2 at = mid + Vec2{d * (300.0f + 58.0f * float(k++)), 2.0f};
      const bool out = !h.alive;
      c.circle(at, 26, Ui::INK);
      c.circle(at, 23, out ? OUT : col);
      _face(c, h, at, 42, out, 0.4f);
      // A fallen knight's disc shows the seconds until he returns. The gold ring for a full power
      // is tested only for those standing.
      if (out)
        Ui::put(c, {at.x - 26, at.y - 20, 52, 40}, std::to_string(whole_up(h.respawn_t)), 26, Ui::CREAM, 5);
      else if (h.power >= 1.0)
        c.circle_line(at, 26, Ui::GOLD, 3);
    }
  }
  // The clock: whole seconds taken up, so it never reads 0:00 before the end.
  std::string& clock = said_[S_CLOCK].text;
  Color cc = Ui::CREAM;
  const double rem = b.remaining();
  if (b.overtime) {
    // In overtime the clock still counts down, now to the end of the extra time, and the plus sign
    // sets it apart from the normal clock.
    clock = "+" + std::to_string(whole_up(b.match_time + Brawl::OVERTIME - b.time));
    cc = Ui::GOLD;
  } else {
    clock = clock_text(rem);
    // In the last 30 seconds the colour changes every half second: the clock times two, taken
    // down, is even in one half and odd in the next.
    if (rem <= 30.0 && int(std::floor(_clock * 2.0)) % 2 == 0) cc = Color::rgb(0xFF8A6A);
  }
  Ui::put(c, {mid.x - 70, mid.y - 28, 140, 48}, clock, 38, cc, 7, true);
  if (b.large) _draw_yard_map(c, b, b.hero(view->player));
  if (b.hold_team >= 0 && !b.over) {
    const bool ours = b.hold_team == view->my_team;
    const Color col = ours ? ArenaView::BLUE.lightened(0.25f) : Color::rgb(0xFF6A4A);
    {
      const Scaled sc(c, {mid.x, 128.0f}, 1.0f + 0.35f * Ui::bump(float(2.4 * _hold_age)));
      Ui::put(c, {mid.x - 100, 92, 200, 76}, std::to_string(whole_up(b.hold_left)), 72, col, 11, true);
    }
    Ui::put(c, {mid.x - 300, 168, 600, 30}, T::t(ours ? "ar_hold_us" : "ar_hold_them"), 24, col, 5);
  }
}

void ArenaHud::_draw_mate_plate(Canvas& c, const Brawl& b) {
  const Brawl::Hero* m = b.hero(view->mate());
  // No plate when there is no partner to show.
  if (!m) return;
  const bool alive = m->alive;
  const Rect box = _mate_plate_rect();
  c.round_box(box, 14, Color(0.1f, 0.2f, 0.15f, 0.82f), alive ? ArenaView::MATE : Ui::INK, 3);
  const Color col = alive ? view->team_col(m->team) : OUT;
  const Vec2 face{box.x + 32, box.y + box.h * 0.5f};
  c.circle(face, 24, Ui::INK);
  c.circle(face, 21, col);
  _face(c, *m, face, 36, !alive, 0.4f);
  const float x = box.x + 64;
  // A right-aligned label is placed by its right end.
  const bool rtl = T::arabic();
  Ui::label(c, {rtl ? x + 176 : x, box.y + 22}, _joined(S_PARTNER, T::t("ar_partner"), " · ", m->name), 16,
            view->team_col(m->team).lightened(0.4f), 176, rtl ? Align::Right : Align::Left, false);
  const Rect bar{x, box.y + 34, 176, 14};
  c.fill_rect({bar.x - 2, bar.y - 2, bar.w + 4, bar.h + 4}, BACKING);
  if (!alive) {
    // Three states in this order: fallen shows a text, downed shows the bleeding bar, standing
    // shows health. The downed test has to come before the plain one, which would hold for him
    // too.
    Ui::put(c, bar, T::t("ar_mate_out"), 15, pal::CORAL_260, 3);
  } else if (m->down && m->unit) {
    // A downed knight's health is measured against his reduced pool, not his full health, so the
    // bar can start full. The floor of 1 guards the division.
    const float f = clamp01(m->unit->hp / std::max(1.0, m->unit->max_hp * Brawl::DOWN_POOL));
    const bool lit = int(std::floor(_clock * 3.0)) % 2 == 0;
    c.fill_rect({bar.x, bar.y, bar.w * f, bar.h}, lit ? pal::RED : Color::rgb(0xFF7A5A));
    Ui::put(c, bar, _said(S_BLEED_MATE, T::t("ar_bleed"), whole_up(b.bleed_left(m->idx))), 14, Color::white(), 3);
  } else if (m->unit) {
    c.fill_rect({bar.x, bar.y, bar.w * clamp01(m->unit->hp / std::max(1.0, m->unit->max_hp)), bar.h}, col);
  }
}

// ---- feed ------------------------------------------------------------------------------

std::array<Rect, 3> ArenaHud::_feed_parts(int i) const {
  const Rect row = _feed_row(i);
  // The swords sit on the row's middle and both names get equal room beside them, so long names
  // don't move the icon from row to row.
  const float mid = row.center().x, half = FEED_SWORDS + FEED_GAP;
  const Rect swords{mid - FEED_SWORDS, row.y, 2.0f * FEED_SWORDS, row.h};
  return {Rect{row.x + FEED_PAD, row.y, mid - half - row.x - FEED_PAD, row.h}, swords,
          Rect{mid + half, row.y, row.right() - FEED_PAD - mid - half, row.h}};
}

const ArenaHud::FeedFit& ArenaHud::_fit_feed(std::size_t slot, std::string_view s, int px, int least, float room) {
  FeedFit& f = _feed_fit[slot];
  // `least` isn't part of the comparison. That holds because the callers always pair it with the
  // size, 18 with 14 and 15 with 12; a new pairing with the same size would get the old fit.
  if (f.src != s || f.px0 != px || f.room != room) {
    f.src.assign(s);
    f.px0 = px;
    f.room = room;
    fit_cut(s, px, least, room, FEED_OUTLINE, Ui::font(), f.text, f.px);
  }
  return f;
}

void ArenaHud::_draw_feed(Canvas& c, const Brawl& b) {
  int row_i = 0;
  for (const FeedEntry& f : _feed) {
    // Taken before the check for a missing hero, so the rows below keep their places when one
    // entry can't be drawn.
    const int slot = row_i++;
    // In over a sixth of a second and out between 3.5 and 4.5 s: at age 4 the row is at half
    // strength.
    const float a = clamp01(4.5 - f.age) * clamp01(6.0 * f.age);
    const Rect row = _feed_row(slot);
    const Brawl::Hero* who = b.hero(f.who);
    if (!who) continue;
    if (f.back) {
      c.round_box(row, 12, Color(0.2f, 0.14f, 0.04f, 0.78f * a), Ui::GOLD.with_alpha(a), 2);
      const FeedFit& line = _fit_feed(std::size_t(slot), _said(S_FEED + slot, T::t("ar_came_back"), who->name), 18, 14,
                                      row.w - 2.0f * FEED_PAD);
      Ui::put(c, row, line.text, line.px, Ui::GOLD.with_alpha(a), FEED_OUTLINE, false, Ui::font());
      continue;
    }
    c.round_box(row, 12, Color(0.14f, 0.09f, 0.06f, 0.72f * a), Ui::INK.with_alpha(a), 2);
    // A negative striker, or one that isn't found, is put down to the storm below. Heroes with an
    // npc name are all shown as the guard, and both keep the enemy's red.
    const Brawl::Hero* by = f.by >= 0 ? b.hero(f.by) : nullptr;
    std::string_view striker;
    Color sc = ArenaView::RED.lightened(0.3f);
    if (!by) {
      striker = T::t("ar_storm_name");
    } else if (!by->npc.empty()) {
      striker = T::t("ar_guard");
    } else {
      striker = by->name;
      sc = view->team_col(by->team).lightened(0.3f);
    }
    const std::array<Rect, 3> part = _feed_parts(slot);
    // The striker uses entry `slot` and the fallen uses FEED + slot, so the two halves of a row
    // don't throw out each other's fit in every frame.
    const FeedFit& s = _fit_feed(std::size_t(slot), striker, 18, 14, part[0].w);
    Ui::put(c, part[0], s.text, s.px, sc.with_alpha(a), FEED_OUTLINE, false, Ui::font());
    Ui::swords(c, part[1].center(), FEED_SWORDS, f.down ? a * 0.5f : a);
    // A downed knight's tag stays whole: only his name gives way.
    const Color fc = view->team_col(who->team).lightened(0.3f).with_alpha(a);
    if (f.down) {
      const int px = 15;
      const std::string_view tag = T::t("ar_down_tag");
      // The tag's ink from its pen, so the blanks before the dot count too.
      const std::string& tail = _joined(S_FEED_DOWN + slot, "  ·  ", tag);
      const float tag_w = Ui::font() ? Ui::ink(Ui::font(), tail, px).right() + 2.0f : inked_w(nullptr, tail, px, 0.0f);
      const FeedFit& n = _fit_feed(FEED + std::size_t(slot), who->name, px, 12, part[2].w - tag_w);
      // The name isolated, so a cut name of the other script keeps its dots at its own end.
      std::string& line = _joined_buf;
      line.assign("\u2068").append(n.text).append("\u2069  ·  ").append(tag);
      // Name and tag are painted as one text, so they share the smaller size. The tag's room was
      // measured at 15, so it still fits when the name has shrunk.
      Ui::put(c, part[2], line, std::min(px, n.px), fc, FEED_OUTLINE, false, Ui::font());
    } else {
      const FeedFit& n = _fit_feed(FEED + std::size_t(slot), who->name, 18, 14, part[2].w);
      Ui::put(c, part[2], n.text, n.px, fc, FEED_OUTLINE, false, Ui::font());
    }
  }
}

// ---- action buttons ----------------------------------------------------------------------

void ArenaHud::_draw_hand(Canvas& c, const Brawl::Hero& me) {
  const std::string& ph = view->phase;
  // Other phases show no buttons. The view and its battle must be there, as both are used without
  // a test.
  if (ph != "play" && ph != "count") return;
  const Brawl& b = *view->brawl;
  const bool alive = me.alive && !me.down;
  // Move stick.
  const Vec2 jc = _joy_touch != -1 ? _joy_origin : _joy_rest();
  // The ring stands where the thumb came down, or at its resting place while no touch holds it
  // (-1).
  c.circle(jc, JOY_RING, Color(0, 0, 0, 0.18f));
  c.circle_line(jc, JOY_RING, Color::white().with_alpha(0.35f), 4);
  c.circle(jc + _knob, 44, Color::white().with_alpha(_joy_touch != -1 ? 0.5f : 0.28f));
  // Attack.
  {
    // Attacking needs one whole charge, and a downed knight counts as unable even though he is
    // still alive.
    const bool can = alive && me.ammo >= 1.0;
    const Vec2 at = _attack_at() + Vec2{shake_of(_refused, "attack", 7), 0.0f};
    const Scaled s(c, at, pressed(_press, "attack", 0.08f));
    c.circle(at, 86, Color(0, 0, 0, 0.3f));
    c.circle(at, 78, can ? pal::RED : Color::rgb(0x6A4038));
    c.circle(at + Vec2{0.0f, -6.0f}, 70, can ? Color::rgb(0xF0604A) : Color::rgb(0x7A4A40));
    c.circle_line(at, 82, Ui::INK, 5);
    Ui::swords(c, at, 40, can ? 1.0f : 0.5f);
    for (int i = 0; i < int(Brawl::AMMO); ++i) {
      // The arcs start 0.62 left of the top and are 0.36 long with gaps of 0.08, so three of them
      // reach to 0.62 on the right and sit evenly about the top.
      const float a0 = -m::PI_F * 0.5f - 0.62f + 0.44f * float(i);
      c.arc(at, 100, a0, a0 + 0.36f, Color(0, 0, 0, 0.5f), 12);
      // Charge i takes its own share of the total: with 1.4 the first arc is full and bright, the
      // second is filled to 0.4 in the duller colour, and a third stays empty.
      const float f = clamp01(me.ammo - i);
      if (f > 0.0f)
        c.arc(at, 100, a0, a0 + 0.36f * f, me.ammo >= i + 1 ? Color::rgb(0xFFB03A) : Color::rgb(0xB07A3A), 8);
    }
  }
  // The aim's cancel zone and ring.
  auto aim_ring = [&](Color disc, Color ring, Color knob) {
    c.circle(_aim_origin, AIM_R, disc);
    c.circle_line(_aim_origin, AIM_R, ring, 3);
    Vec2 off = _aim_pos - _aim_origin;
    // The knob follows the finger but stays on the ring when it goes further. The division only
    // happens beyond AIM_R, so the length isn't zero there.
    if (off.length() > AIM_R) off = off / off.length() * AIM_R;
    c.circle(_aim_origin + off, 34, knob);
  };
  if (!aiming_.empty() && _aim_far) {
    // The cancel zone shows only after the aim has once been far out. A zero aim then means the
    // finger is back inside, so the zone brightens and the text appears.
    const bool back_in = aim_vec_.length() == 0.0f;
    c.circle(_aim_origin, AIM_R * AIM_DEAD, Color(0.9f, 0.2f, 0.15f, back_in ? 0.6f : 0.3f));
    if (back_in)
      Ui::put(c, {_aim_origin.x - 200, _aim_origin.y - AIM_R - 40, 400, 28}, T::t("ar_cancel"), 20,
              Color::rgb(0xFFB0A0), 4);
  }
  if (aiming_ == "attack")
    aim_ring(Color::white().with_alpha(0.08f), Color::white().with_alpha(0.4f), Color::white().with_alpha(0.55f));
  // Super.
  {
    // A full charge on a fallen or downed knight doesn't light the button. It stays dull and, by
    // the test further down, shows a complete ring instead.
    const bool full = alive && me.power >= 1.0;
    const Vec2 at = _super_at() + Vec2{shake_of(_refused, "super", 7), 0.0f};
    const float sz = 1.0f + (full ? 0.07f * float(std::sin(7.0 * _clock)) : 0.0f) + 0.3f * Ui::bump(float(2.0 * _full_age));
    if (full) Ui::halo(c, at, 86, Ui::GOLD, float(_clock));
    const Scaled s(c, at, sz);
    c.circle(at, 64, Color(0, 0, 0, 0.3f));
    c.circle(at, 58, full ? pal::GOLD : Color::rgb(0x4A3A2E));
    c.circle(at + Vec2{0.0f, -4.0f}, 52, full ? Color::rgb(0xFFD85A) : Color::rgb(0x5A483A));
    c.circle_line(at, 61, Ui::INK, 5);
    if (!full && me.power > 0.0) c.arc(at, 61, -m::PI_F * 0.5f, -m::PI_F * 0.5f + 2 * m::PI_F * clamp01(me.power), Ui::GOLD, 7);
    if (const UnitDef* d = Defs::UNITS.find(me.def_id))
      Ui::power_icon(c, Ui::power_key(d->power), at, 30,
                     full ? Color::rgb(0x3A2A12) : Color::white().with_alpha(0.45f),
                     full ? Color::rgb(0xFFD85A) : Color::rgb(0x5A483A));
  }
  // Roll.
  {
    const bool ready = b.can_roll(view->player);
    const Vec2 at = _roll_at() + Vec2{shake_of(_refused, "roll", 6), 0.0f};
    const Scaled s(c, at, pressed(_press, "roll", 0.1f));
    c.circle(at, 50, Color(0, 0, 0, 0.3f));
    c.circle(at, 45, ready ? pal::BLUE : Color::rgb(0x34465A));
    c.circle(at + Vec2{0.0f, -3.0f}, 40, ready ? Color::rgb(0x4BA2F2) : Color::rgb(0x3E5268));
    c.circle_line(at, 47, Ui::INK, 4);
    if (!ready && me.alive) {
      const double wait = b.roll_wait(me);
      // The ring fills as the wait runs down: 0.5 left of 2 gives 0.75. With no wait to measure
      // against it is drawn full, which also avoids dividing by zero.
      const float f = wait > 0.0 ? 1.0f - clamp01(me.roll_cd / wait) : 1.0f;
      if (f > 0.0f) c.arc(at, 47, -m::PI_F * 0.5f, -m::PI_F * 0.5f + 2 * m::PI_F * f, Color::rgb(0x9CD0FF), 6);
    }
    for (int k = 0; k < 2; ++k) {
      const float x = at.x - 16.0f + 20.0f * float(k), y = at.y;
      const Vec2 pts[] = {{x - 8, y - 16}, {x + 12, y}, {x - 8, y + 16}, {x - 1, y}};
      c.polygon(pts, Color::white().with_alpha(ready ? 0.95f : 0.4f));
    }
  }
  if (b.last_mode()) {
    const bool usable = b.can_kit(view->player);
    const Vec2 at = _kit_at() + Vec2{shake_of(_refused, "kit", 6), 0.0f};
    {
      const Scaled s(c, at, pressed(_press, "kit", 0.1f));
      c.circle(at, 46, Color(0, 0, 0, 0.3f));
      c.circle(at, 41, usable ? Color::rgb(0x3FA24E) : Color::rgb(0x3A4A3A));
      c.circle_line(at, 43, Ui::INK, 4);
      // The disc's green says whether a kit can be used now, the cross's strength only whether one
      // is carried, so a knight holding kits he can't use yet sees a bright cross on a dull
      // button.
      const Color cross = Color::white().with_alpha(me.kits > 0 ? 1.0f : 0.35f);
      c.fill_rect({at.x - 7, at.y - 21, 14, 42}, cross);
      c.fill_rect({at.x - 21, at.y - 7, 42, 14}, cross);
      c.circle(at + Vec2{30.0f, -30.0f}, 15, Ui::INK);
      Ui::put(c, {at.x + 15, at.y - 45, 30, 30}, std::to_string(me.kits), 20, Ui::CREAM, 0, false, Ui::font());
    }
    _draw_tool(c, me);
    _draw_relic_tray(c, me, _relic_tray_y(b));
    _draw_oath_badge(c, me);
  } else {
    _draw_relic_tray(c, me, _relic_tray_y(b));
  }
  // Painted last so the super's aim ring lies over the buttons, while the attack's ring is drawn
  // before them and stays underneath.
  if (aiming_ == "super")
    aim_ring(Color(1.0f, 0.8f, 0.2f, 0.1f), Color(1.0f, 0.85f, 0.3f, 0.6f), Color(1.0f, 0.85f, 0.3f, 0.7f));
}

}  // namespace qv
