// The arena heads-up layer's frame: the dispatch by phase and the play
// layer (hero bars, numbers, marks, danger edge, hint band, watch controls,
// countdown, banner, coaching). The top bar, feed and buttons are in
// arena_hud_top.cpp. Nothing here moves in Arabic; only texts change.
#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "core/json.hpp"
#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/share_card.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/arena/arena_hud_paint.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/unit_view.hpp"

namespace qv {

namespace {

constexpr Color BACKING = Color::rgb(0x1E120C);
// Every plate of the play layer as opaque as the squad battle's: the kit's one opacity.
constexpr float PLATE_A = Ui::PLATE_A;
using arena_paint::clamp01;

using arena_paint::inked_w;
using arena_paint::Scaled;

}  // namespace

int ArenaHud::whole_up(double secs) { return int(std::ceil(std::max(0.0, secs) - 1e-9)); }

std::string ArenaHud::clock_text(double secs) {
  const int s = whole_up(secs);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
  return buf;
}

const std::string& ArenaHud::_said(int slot, std::string_view fmt, int64_t n) {
  Said& m = said_[std::size_t(slot)];
  if (m.fmt.data() != fmt.data() || m.n != n || m.text.empty()) {
    m.fmt = fmt;
    m.n = n;
    m.text = qv::format(fmt, n);
  }
  return m.text;
}

const std::string& ArenaHud::_said(int slot, std::string_view fmt, std::string_view s) {
  Said& m = said_[std::size_t(slot)];
  if (m.fmt.data() != fmt.data() || m.s != s || m.text.empty()) {
    m.fmt = fmt;
    m.s.assign(s);
    m.text = qv::format(fmt, s);
  }
  return m.text;
}

const std::string& ArenaHud::_joined(int slot, std::string_view a, std::string_view b, std::string_view c) {
  std::string& t = said_[std::size_t(slot)].text;
  t.assign(a).append(b).append(c);
  return t;
}

void ArenaHud::draw(Canvas& c, Vec2 s) {
  size = s;
  _draw(c);
}

void ArenaHud::_draw(Canvas& c) {
  if (!view) return;
  const std::string& ph = view->phase;
  if (ph == "pick") {
    _draw_pick(c);
    _draw_banner(c);
    return;
  }
  if (ph == "search") {
    _draw_pick(c);
    _draw_search(c);
    _draw_banner(c);
    return;
  }
  const Brawl* b = view->brawl;
  if (!b) return;
  if ((ph == "intro" && b->last_mode()) || view->diving()) {
    if (ph == "intro") _draw_versus(c, *b);
    _draw_exit(c);
    _draw_banner(c);
    return;
  }
  if (ph == "land") {
    _draw_land(c, *b);
    _draw_banner(c);
    return;
  }
  if (view->final_blow() >= 0.0) {
    _draw_blow(c);
    return;
  }
  if (_result != -2 && _result_age > 0.5 && !watching_) {
    _draw_result(c, *b);
    ShareCard::draw_toast(c, size, _toast_at(*b));
    return;
  }
  if (_result != -2 && view->celebrating()) {
    _draw_last_knight(c);
    return;
  }
  // Before 0.5 s a result darkens the play layer (its closing overlay).
  _draw_play(c, *b);
}

void ArenaHud::_draw_play(Canvas& c, const Brawl& b) {
  const std::string& ph = view->phase;
  const Brawl::Hero* me = view->my_hero();
  const bool alive = me && me->alive;
  const bool play = ph == "play";
  const Rect lines = _top_lines(b);
  // The frame's fixed boxes first, pointers among them; then the marks, in
  // order of need: the knights' tags, the damage numbers.
  _fix_boxes(c, b, me, lines);
  _draw_arrows(c, b, me, lines);
  for (const Disc& d : _avoid) _placer.fixed_round(d.c, d.r);
  _draw_bars(c, b, me);
  _draw_dirs(c);
  // Danger pulse: low health or the storm throbs the edge.
  if (play && alive && me->unit) {
    const bool burnt = !b.safe(me->unit->pos);
    if (burnt || me->unit->hp < 0.3 * me->unit->max_hp)
      _hurt = std::max(_hurt, 0.45 + 0.35 * std::sin(_clock * (burnt ? 9.0 : 6.0)));
  }
  _draw_hints(c, b, me, lines);
  _draw_numbers(c);
  if (_hurt > 0.0) {
    // A glow from each edge fading to nothing inside: four bands meeting at
    // the corners' diagonals, so no straight inner edge shows.
    const Color e(0.9f, 0.12f, 0.08f, float(0.34 * _hurt)), in = e.with_alpha(0.0f);
    const float d = EDGE_GLOW;
    const Vec2 o[4] = {{0.0f, 0.0f}, {size.x, 0.0f}, {size.x, size.y}, {0.0f, size.y}};
    const Vec2 n[4] = {{d, d}, {size.x - d, d}, {size.x - d, size.y - d}, {d, size.y - d}};
    for (int k = 0; k < 4; ++k) {
      const int j = (k + 1) % 4;
      const Vec2 pts[4] = {o[k], o[j], n[j], n[k]};
      const Color cols[4] = {e, e, in, in};
      c.polygon(pts, cols);
    }
  }
  _draw_top(c, b);
  if (!b.twist.empty()) _twist_chip(c, b.twist, _chip_at(b), 16.0f);
  _draw_feed(c, b);
  if (watching_) _draw_watch(c, b);
  if (_result == -2) {
    if (me && (alive || !b.last_mode())) _draw_hand(c, *me);
    if (play && !view->demo && alive) _draw_emote(c);
    if (b.duo) {
      _draw_down_hint(c, b, me);
      const Brawl::Hero* m = b.hero(view->mate());
      if (play && !alive && m && m->alive)
        Ui::put(c, {0, 200, size.x, 40}, T::t("ar_mate_fights"), 28, Color::rgb(0x9CF5C0), 6, true);
    }
    if (play && me && !alive) {
      if (b.last_mode()) {
        _draw_vendetta(c, b, *me);
      } else {
        c.fill_rect({0, 0, size.x, size.y}, Color(0.08f, 0.04f, 0.04f, 0.3f));
        Ui::put(c, {0, size.y * 0.3f, size.x, 70}, _said(S_BACK_IN, T::t("ar_back_in"), whole_up(me->respawn_t)), 54,
                Ui::CREAM, 8, true);
      }
    }
    _draw_exit(c);
  }
  if (ph == "intro") _draw_versus(c, b);
  _draw_count(c);
  _draw_net_state(c);
  _draw_banner(c);
  // Closing overlay.
  if (_result != -2 && !watching_) {
    c.fill_rect({0, 0, size.x, size.y}, Color(0.08f, 0.05f, 0.03f, 0.4f * clamp01(2.0 * _result_age)));
  } else if (alive && !view->demo && json_int(Profile::data, "arena_played") < 3) {
    _draw_coaching(c);
  }
}

// ---- over the heroes ---------------------------------------------------------------

Rect ArenaHud::_top_band(const Brawl& b) const {
  // The plate (down to 82) and the row of knight or hero discs beside it.
  const float half = b.last_mode() ? 500.0f : 460.0f;
  return {size.x * 0.5f - half, 0.0f, 2.0f * half, 86.0f};
}

void ArenaHud::_fix_boxes(Canvas& c, const Brawl& b, const Brawl::Hero* me, const Rect& lines) {
  _placer.begin({4.0f, 4.0f, size.x - 8.0f, size.y - 8.0f});
  // Every plate that shows this frame: the painters of the hint lines, the
  // partner's and one's own downed lines and the coaching only gather them.
  _plate_boxes.clear();
  _plates_only = true;
  _draw_hints(c, b, me, lines);
  if (b.duo && _result == -2) _draw_down_hint(c, b, me);
  if (_result == -2 && me && me->alive && !view->demo && json_int(Profile::data, "arena_played") < 3) _draw_coaching(c);
  _plates_only = false;
  for (const Rect& p : _plate_boxes) _placer.fixed(p);
  _placer.fixed(_banner_plate());
  _placer.fixed(_top_band(b));
  _placer.fixed(lines);
  _placer.fixed(_map_frame(b));
  _placer.fixed(_pointer_boxes(b, {})[2]);  // the feed
  _placer.fixed(_exit_rect());
  if (!b.twist.empty()) _placer.fixed(_chip_rect(b.twist, _chip_at(b), 16.0f));
  if (b.duo) _placer.fixed(_mate_plate_rect());
  if (_emote_open > 0.0)
    for (int i = 0; i < int(EMOTES.size()); ++i) _placer.fixed(_emote_rect(i));
  if (watching_) {
    _placer.fixed(_champ_rect());
    for (const Rect& r : _watch_rects()) _placer.fixed(r);
  }
  std::array<Disc, BUTTONS> btn{};
  const std::size_t nb = _button_discs(b, me, btn);
  for (std::size_t i = 0; i < nb; ++i) _placer.fixed_round(btn[i].c, btn[i].r);
  if (b.last_mode() && me && !me->oath.empty()) _placer.fixed_round(OATH_BADGE, 27.0f);  // its pulse ring
  if (me) _placer.fixed(_relic_tray_rect(*me, _relic_tray_y(b)));
}

float ArenaHud::_relic_tray_y(const Brawl& b) const {
  // Under the minimap, or under the yard map of a gems battle.
  if (b.last_mode()) return 276.0f;
  const Rect ym = yard_map_rect(b);
  return ym.y + ym.h + 34.0f;
}

Vec2 ArenaHud::_chip_at(const Brawl& b) const { return {size.x * 0.5f - (b.last_mode() ? 330.0f : 360.0f), 100.0f}; }

void ArenaHud::_draw_bars(Canvas& c, const Brawl& b, const Brawl::Hero* me) {
  const int eye = view->eye_team();
  if (_tag_moved.size() < b.heroes.size()) _tag_moved.resize(b.heroes.size());
  // The player's own tag first: the marks placed first keep their places.
  const std::size_t n = b.heroes.size();
  const std::size_t first = me ? std::size_t(std::find_if(b.heroes.begin(), b.heroes.end(),
                                                          [&](const auto& x) { return x.get() == me; }) -
                                             b.heroes.begin())
                               : 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = (first + k) % n;
    const Brawl::Hero& h = *b.heroes[i];
    TagMove& moved = _tag_moved[i];
    if (!h.alive || !h.unit || !b.sees(eye, h.idx)) {
      moved.has = false;
      continue;
    }
    auto vit = view->_views.find(h.idx);
    if (vit == view->_views.end() || !vit->second || !vit->second->visible) continue;
    const UnitView& fig = *vit->second;
    const double hp = clamp01(h.unit->hp / std::max(1.0, h.unit->max_hp));
    if (!h.npc.empty()) {
      const bool crate = h.npc == "crate";
      if (h.npc != "guard" && hp >= 1.0) continue;  // crates and jars only once hurt
      const auto at = _screen(fig.position + glm::vec3(0.0f, fig.head_height + 0.3f, 0.0f));
      if (!at) continue;
      const Rect bar{at->x - 34, at->y - 4, 68, 8};
      c.fill_rect({bar.x - 2, bar.y - 2, bar.w + 4, bar.h + 4}, BACKING);
      c.fill_rect({bar.x, bar.y, bar.w * float(hp), bar.h}, crate ? Color::rgb(0xE8B84A) : pal::RED_490);
      continue;
    }
    const bool mine = me && h.idx == me->idx;
    if (h.down) {
      const auto at = _screen(fig.position + glm::vec3(0.0f, 0.62f * fig.head_height, 0.0f));
      if (at) _down_ring(c, b, h, *at, view->ours(h.idx));
      continue;
    }
    const auto at = _screen(fig.position + glm::vec3(0.0f, fig.head_height + 0.55f, 0.0f));
    // A head off screen (past a little margin, where the knight may still
    // show under it) gets no tag brought in: its edge pointer stands for it.
    if (!at || at->x < -30.0f || at->y < -30.0f || at->x > size.x + 30.0f || at->y > size.y + 30.0f) {
      moved.has = false;
      continue;
    }
    // The tag (bubble, crown, name, bar, gem count) stands where the placer
    // answers: the nearest free place round the knight, never left out.
    const bool speaks = _says.find(h.idx) != _says.end();
    const float w = mine ? 112.0f : 92.0f, hh = mine ? 16.0f : 12.0f;
    // As wide as its name or its bar with the gem count beside it.
    const float half = std::max(0.5f * inked_w(Ui::font(), h.name, mine ? 20 : 18, 4.0f), 0.5f * w + 32.0f);
    const float above = speaks ? 92.0f : 52.0f;
    MarkPlacer::Mark mark{MarkPlacer::Kind::Name, tag_want(*at, half, above), TAG_REACH};
    mark.hint = moved.by;
    mark.has_hint = moved.has;
    const MarkPlacer::Place place = _placer.place(mark);
    moved = {place.moved, true};
    const Vec2 a = *at + place.moved;
    const Color col = mine ? Color::rgb(0x5CE08A) : view->team_col(h.team);
    const Rect bar{a.x - w * 0.5f, a.y - hh * 0.5f, w, hh};
    const Rect back{bar.x - 3, bar.y - 3, bar.w + 6, bar.h + 6};
    c.round_box(back, 8, BACKING);
    if (hp > 0.0) {
      c.fill_rect({bar.x, bar.y, bar.w * float(hp), bar.h}, col);
      c.fill_rect({bar.x, bar.y, bar.w * float(hp), bar.h * 0.42f}, col.lightened(0.3f));
    }
    if (h.shield > 0.0) c.round_box(back, 8, Color::clear(), Color::rgb(0xCFEAFF), 3);
    if (h.armor > 0.0) {
      const float pw = bar.w * clamp01(h.armor / (3.0 * Brawl::ARMOR));
      const Rect p{bar.x, bar.y - 9, pw, 6};
      c.fill_rect({p.x - 2, p.y - 2, p.w + 4, p.h + 4}, BACKING);
      c.fill_rect(p, pal::LEAGUE_DIAMOND);
    }
    if (auto s = _says.find(h.idx); s != _says.end()) {
      const double age = s->second.age;
      const float al = clamp01(2.4 - age) * clamp01(8.0 * age);
      const Rect ink = Ui::ink(Ui::font(), s->second.word, 20);
      const float bw = ink.w + 30.0f;
      const Rect box{a.x - bw * 0.5f, a.y - 78.0f - 6.0f * Ui::spring(float(2.0 * age)), bw, 34};
      c.round_box(box, 14, Color::white().with_alpha(0.95f * al), Ui::INK.with_alpha(al), 3);
      Ui::put(c, box, s->second.word, 20, Ui::INK.with_alpha(al), 0, false, Ui::font());
    }
    if (mine) {
      const float pw = bar.w / 3.0f;
      for (int i = 0; i < int(Brawl::AMMO); ++i) {
        const Rect pip{bar.x + float(i) * pw + 1, bar.y + bar.h + 6, pw - 2, 8};
        c.fill_rect({pip.x - 2, pip.y - 2, pip.w + 4, pip.h + 4}, BACKING);
        const float f = clamp01(h.ammo - i);
        if (f > 0.0f)
          c.fill_rect({pip.x, pip.y, pip.w * f, pip.h},
                      h.ammo >= i + 1 ? Color::rgb(0xFF9A3A) : Color::rgb(0x8A5A2A));
      }
    }
    auto g = _great_age.find(h.idx);
    const bool gold = g != _great_age.end() && g->second <= 1.2;
    Ui::put(c, {a.x - 110, bar.y - 30, 220, 24}, h.name, mine ? 20 : 18, gold ? Ui::GOLD : Ui::CREAM, 4, false,
            Ui::font());
    if (b.crown == h.idx) crown_icon(c, {a.x, bar.y - 36}, 9);
    const bool relic_power = b.last_mode() && h.boost > 0;
    if (h.gems > 0 || relic_power) {
      const Vec2 gi{bar.x - 20, a.y};
      Ui::gem(c, gi, 10);
      Ui::put(c, {gi.x - 20, a.y - 4, 40, 26}, std::to_string(h.gems > 0 ? h.gems : h.boost), 20,
              h.gems > 0 ? Color::white() : Color::rgb(0xE0B8FF), 5);
    }
    if (h.mending > 0.0) Ui::put(c, {bar.x + bar.w + 4, a.y - 12, 26, 24}, "+", 26, Color::rgb(0x7CF0A0), 5);
    if (mine && h.in_bush && h.reveal <= 0.0)
      Ui::put(c, {a.x - 80, bar.y + bar.h + 18, 160, 22}, T::t("ar_hidden"), 16, Color::rgb(0xB8F0A0), 4, false,
              Ui::font());
  }
}

void ArenaHud::_down_ring(Canvas& c, const Brawl& b, const Brawl::Hero& h, Vec2 at, bool big) {
  const float r = big ? 26.0f : 20.0f;
  const float left = clamp01(b.bleed_left(h.idx) / std::max(h.bleed_max, 0.1));
  c.circle(at, r + 5, Color(0.08f, 0.03f, 0.03f, 0.85f));
  if (left > 0.0f) c.arc(at, r, -m::PI_F * 0.5f, -m::PI_F * 0.5f + 2 * m::PI_F * left, Color::rgb(0xFF6A4A), 5);
  const bool lifting = h.lift > 0.0;
  if (lifting)
    c.arc(at, r - 7, -m::PI_F * 0.5f, -m::PI_F * 0.5f + 2 * m::PI_F * clamp01(h.lift / Brawl::LIFT_TIME), Color::rgb(0x7CF0A0), 7);
  const float k = 0.42f * r, t = 0.64f * k;
  const Color pc = lifting ? Color::rgb(0x7CF0A0) : Ui::CREAM;
  c.fill_rect({at.x - k, at.y - t * 0.5f, 2 * k, t}, pc);
  c.fill_rect({at.x - t * 0.5f, at.y - k, t, 2 * k}, pc);
}

Rect ArenaHud::number_box(const Number& n, Vec2 p, float scale) {
  const float outline = std::max(5.0f, float(n.px) / 5.0f);
  const FontPtr f = Ui::display();
  const Rect ink = f ? Ui::ink(f, n.text, n.px)
                     : Rect{0.0f, -0.7f * float(n.px), 0.6f * float(n.px), 0.7f * float(n.px)};
  const float w = (ink.w + 2.0f * outline) * scale, h = (ink.h + 2.0f * outline) * scale;
  return {p.x - 0.5f * w, p.y - 0.5f * h, w, h};
}

void ArenaHud::_draw_numbers(Canvas& c) {
  // The oldest first: a fresh number finds its room round those already
  // risen; one with no free place near its hit is left out this frame.
  for (int pass = 0; pass < 2; ++pass)
    for (Number& n : _numbers) {
      if (!n.on || (pass == 0) != (n.age >= 0.3)) continue;
      const auto at = _screen(n.pos);
      if (!at) continue;
      const Vec2 p0{at->x, at->y - 46.0f * Ui::cubic(float(n.age / 0.9))};
      const float kick = 1.0f + 0.45f * float(std::max(0.0, 1.0 - n.bump / 0.14));
      const float scale = (0.8f + 0.5f * Ui::spring(float(2.0 * n.age))) * kick;
      MarkPlacer::Mark mark{MarkPlacer::Kind::Number, number_box(n, p0, scale)};
      mark.hint = n.nudge;
      mark.has_hint = true;
      const MarkPlacer::Place place = _placer.place(mark);
      if (!place.shown) continue;
      n.nudge = place.moved;
      const Vec2 p = p0 + n.nudge;
      const Scaled s(c, p, scale);
      Ui::put(c, {p.x - 80, p.y - 20, 160, 40}, n.text, n.px, n.color.with_alpha(clamp01(1.6 - 1.8 * n.age)),
              std::max(5.0f, float(n.px) / 5.0f), false, Ui::display());
    }
}

void ArenaHud::_draw_dirs(Canvas& c) {
  const Vec2 mid{size.x * 0.5f, size.y * 0.5f - 20.0f};
  for (const Dir& d : _dirs)
    c.arc(mid, 150.0f + 14.0f * float(d.age), d.a - 0.3f, d.a + 0.3f,
          Color(1.0f, 0.25f, 0.2f, 0.75f * clamp01(1.1 - d.age)), 12);
}

Rect ArenaHud::_warn_plate(float mid, std::string_view text, int px, float outline) const {
  const float w = Ui::ink(Ui::font_for(px), text, px).w + 2.0f * outline + 36.0f;
  const float h = float(px) + 2.0f * outline + 8.0f;
  return {size.x * 0.5f - w * 0.5f, mid - h * 0.5f, w, h};
}

void ArenaHud::_hint_line(Canvas& c, float top, float h, std::string_view text, int px, Color col, float outline) {
  // The feed holds the right side at this height: the line keeps clear of it,
  // shrinking by 2 px (to 22 at least) until it fits.
  const float room = std::max(200.0f, 2.0f * (size.x * 0.5f - 384.0f));
  while (px > 22 && Ui::ink(Ui::font_for(px), text, px).w > room) px -= 2;
  // On the warnings' plate, over the world; the marks keep off it.
  const Rect plate = _warn_plate(top + h * 0.5f, text, px, outline);
  if (_plates_only) {
    _plate_boxes.push_back(plate);
    return;
  }
  Ui::plate(c, plate, PLATE_A);
  Ui::put(c, {size.x * 0.5f - room * 0.5f, top, room, h}, text, px, col, outline, true);
}

void ArenaHud::_draw_hints(Canvas& c, const Brawl& b, const Brawl::Hero* me, const Rect& lines) {
  // A quarter down, or under the top bar's lines when they stack lower (a
  // flood due, a sky drop and a mood at once on the wadi).
  float top = std::max(size.y * 0.24f, lines.h > 0.0f ? lines.bottom() + 6.0f : 0.0f);
  // Under a banner's plate while it shows (a partner down, a lift broken).
  if (const Rect banner = _banner_plate(); !banner.empty()) top = std::max(top, banner.bottom() + 6.0f);
  const bool on = view->phase == "play" && me && me->alive && me->unit;
  // The first three exclude each other; the rest paint over one another.
  const double f = b.flood ? b.flood_in() : 0.0;
  if (on && !b.safe(me->unit->pos)) {
    _hint_line(c, top, 44, T::t("ar_storm_out"), 34, Color::rgb(0xFF8A6A), 7);
  } else if (on && b.flood && (me->on_bed || me->soaked) && f <= Brawl::FLOOD_HORN && f > -b.map.flood_span()) {
    _hint_line(c, top, 44, T::t(me->soaked ? "ar_swept_now" : "ar_bed_out"), 34, Color::rgb(0x9FE6F2), 7);
  } else if (on && b.flood && b.dam_ready()) {
    for (const Brawl::Sluice& sl : b.sluices) {
      if ((sl.pos - me->unit->pos).length() >= 14.0f) continue;
      _hint_line(c, top, 36, T::t("ar_winch_hint"), 26, Color::rgb(0x9FE6F2), 5);
      if (sl.progress > 0.0 && !_plates_only) {
        const Rect bar{size.x * 0.5f - 90, top + 40, 180, 10};
        c.fill_rect(bar, Color(0, 0, 0, 0.55f));
        c.fill_rect({bar.x, bar.y, bar.w * clamp01(sl.progress), bar.h}, Color::rgb(0x7FD8E6));
      }
      break;
    }
  }
  if (on && b.caravan && b.time < 75.0 && b.van_loads() > 0 && (b.van_pos() - me->unit->pos).length() < 11.0f)
    _hint_line(c, top, 36, T::t("ar_van_hint"), 26, Color::rgb(0xFFD9A0), 5);
  if (b.sand && !b.over && !_plates_only) _draw_sand(c, b, me);
  if (on && b.aflaj && me->under > 0.0) {
    const double u = std::clamp(me->under / Brawl::TUNNEL_TIME, 0.0, 1.0);
    const float dim = float(0.55 * std::min(1.0, 4.0 * u) * std::min(1.0, 6.0 * (1.0 - u) + 0.4));
    if (!_plates_only) {
      c.fill_rect({0, 0, size.x, size.y}, Color(0.04f, 0.05f, 0.06f, 0.7f * dim));
      for (float t : {40.0f, 66.0f, 92.0f, 118.0f, 144.0f, 170.0f})
        c.stroke_rect({0, 0, size.x, size.y}, Color(0.02f, 0.03f, 0.04f, 0.12f * dim), t);
    }
    _hint_line(c, top, 40, T::t("ar_town_under"), 30, Color::rgb(0xA9DCEB), 6);
  } else if (on && b.aflaj) {
    const int mouth = b.map.mouth_near(me->unit->pos, 4.5);
    if (mouth >= 0) {
      const int ch = mouth / 2;
      const Color col = ArenaView::CHANNEL_LOOK[std::size_t(ch % 6)].lightened(0.35f);
      if (!b.channel_open(ch))
        _hint_line(c, top, 36, T::t("ar_town_closed"), 26, col, 5);
      else if (me->tunnel_cd > 0.0)
        _hint_line(c, top, 36, _said(S_TOWN, T::t("ar_town_wait"), whole_up(me->tunnel_cd)), 26, col, 5);
      else
        _hint_line(c, top, 36, T::t("ar_town_hint"), 26, col, 5);
    }
  }
}

void ArenaHud::_draw_watch(Canvas& c, const Brawl& b) {
  const Brawl::Hero* w = view->watched();
  if (w) Ui::put(c, {0, size.y - 212, size.x, 34}, _said(S_WATCHING, T::t("ar_watching"), w->name), 26, Ui::CREAM, 6, true);
  if (view->backed >= 0) {
    const Brawl::Hero* k = b.hero(view->backed);
    if (k)
      Ui::put(c, _champ_rect(), _said(S_BACKING, T::t("ar_backing"), k->name), 28,
              k->alive ? Ui::GOLD : Color::rgb(0xB9A58C), 6, true);
  } else if (!b.over && w && w->alive) {
    Ui::button(c, 9001, _champ_rect(), Color::rgb(0xC98A1E), _joined(S_BACK_HIM, T::t("ar_back_him"), "  +8"), 26);
  }
  const auto r = _watch_rects();
  Ui::button(c, 9002, r[0], Ui::BLUE, T::t("ar_next"), 26);
  Ui::button(c, 9003, r[1], Ui::GREEN, T::t("ar_results"), 26);
}

void ArenaHud::_draw_down_hint(Canvas& c, const Brawl& b, const Brawl::Hero* me) {
  if (view->phase != "play" || b.over || !me || !me->alive || !me->unit) return;
  if (me->down) {
    const std::string_view crawl = T::t(me->lift > 0.0 ? "ar_being_lifted" : "ar_crawl");
    if (_plates_only) {
      _plate_boxes.push_back(_warn_plate(size.y * 0.62f + 20.0f, crawl, 28, 7.0f));
      return;
    }
    c.fill_rect({0, 0, size.x, size.y}, Color(0.35f, 0.02f, 0.02f, float(0.14 + 0.08 * std::sin(5.0 * _clock))));
    Ui::plate(c, _warn_plate(size.y * 0.62f + 20.0f, crawl, 28, 7.0f), PLATE_A);
    Ui::put(c, {0, size.y * 0.62f, size.x, 40}, crawl, 28, Color::rgb(0xFFB0A0), 7, true);
    Ui::put(c, {0, size.y * 0.62f + 40, size.x, 30}, _said(S_BLEED_ME, T::t("ar_bleed"), whole_up(b.bleed_left(me->idx))),
            22, Ui::CREAM, 5, false, Ui::font());
    return;
  }
  const Brawl::Hero* m = b.hero(view->mate());
  if (m && m->alive && m->down && m->unit && (m->unit->pos - me->unit->pos).length() < Brawl::LIFT_R + 2.5) {
    const std::string_view lift = T::t(m->lift > 0.0 ? "ar_lifting" : "ar_lift_hint");
    if (_plates_only) {
      _plate_boxes.push_back(_warn_plate(size.y * 0.66f + 20.0f, lift, 26, 6.0f));
      return;
    }
    Ui::plate(c, _warn_plate(size.y * 0.66f + 20.0f, lift, 26, 6.0f), PLATE_A);
    Ui::put(c, {0, size.y * 0.66f, size.x, 40}, lift, 26, Color::rgb(0x9CF5C0), 6, true);
  }
}

float ArenaHud::_coach_right() const {
  // Left of the tool slot in last-knight battles, else left of the roll's ring.
  const bool last = view && view->brawl && view->brawl->last_mode();
  return last ? _tool_at().x - COACH_TOOL_GAP : _roll_at().x - COACH_ROLL_GAP;
}

void ArenaHud::_draw_coaching(Canvas& c) {
  const std::string& ph = view->phase;
  const double go = view->go_age;
  // A line whose ink ends at `right`: the right-hand lines lean on the buttons.
  // Each line on a plate: it stands over the world, a team-mate's name among it.
  auto plated = [&](const Rect& r, float ink_w, float alpha) {
    const Rect plate{r.center().x - ink_w * 0.5f - 12.0f, r.y - 1.0f, ink_w + 24.0f, r.h + 2.0f};
    if (_plates_only) _plate_boxes.push_back(plate);
    else Ui::plate(c, plate, PLATE_A * alpha);
  };
  auto put = [&](const Rect& r, std::string_view text, int px, Color col, float outline) {
    if (!_plates_only) Ui::put(c, r, text, px, col, outline);
  };
  auto lean = [&](float y, float h, std::string_view text, int px, Color col, float outline) {
    const float w = Ui::ink(Ui::font_for(px), text, px).w + 2.0f * outline + 2.0f;
    const float right = _coach_right();
    plated({right - w, y, w, h}, w, col.a);
    put({right - w, y, w, h}, text, px, col, outline);
  };
  if (ph == "play" && go >= 7.5 && go < 13.5) {
    const float k = clamp01(go - 7.5) * clamp01(13.5 - go);
    const Vec2 r = _roll_at();
    if (!_plates_only)
      c.circle_line(r, 58.0f + 5.0f * float(std::sin(6.0 * _clock)), Color::white().with_alpha(0.8f * k), 4);
    lean(r.y - 15.0f, 30.0f, T::t("ar_hint_roll"), 24, Ui::CREAM.with_alpha(k), 5);
  } else if (ph == "count" || (ph == "play" && go < 7.0)) {
    const float k = ph == "count" ? 1.0f : clamp01(7.0 - go);
    const std::string_view move = T::t("ar_hint_move");
    const Rect above{30, size.y - 320, 320, 30};
    const Rect ink = Ui::ink(Ui::font_for(24), move, 24);
    const Rect plate = _mate_plate_rect();
    const bool duo = view->brawl && view->brawl->duo;
    if (duo && above.center().y - ink.h * 0.5f - 5.0f < plate.bottom()) {
      // The partner plate stands over the stick: the line goes beside the stick instead.
      const Vec2 joy = _joy_rest();
      // Its plate (11 wider than the line each side) stands 12 clear of the stick's ring.
      const Rect beside{joy.x + JOY_RING + 2.0f + 12.0f + 11.0f, joy.y - 15.0f, ink.w + 12.0f, 30};
      plated(beside, ink.w + 10.0f, k);
      put(beside, move, 24, Ui::CREAM.with_alpha(k), 5);
    } else {
      plated(above, ink.w + 10.0f, k);
      put(above, move, 24, Ui::CREAM.with_alpha(k), 5);
    }
    lean(size.y - COACH_AIM_UP, 30.0f, T::t("ar_hint_aim"), 24, Ui::CREAM.with_alpha(k), 5);
    lean(size.y - COACH_AIM_UP + COACH_TAP_DOWN, 26.0f, T::t("ar_hint_tap"), 19, Ui::CREAM.with_alpha(0.9f * k), 4);
  }
}

// ---- marks of the whole screen -------------------------------------------------------

void ArenaHud::_draw_exit(Canvas& c) {
  const Rect x = _exit_rect();
  c.round_box(x, 16, Color(0.16f, 0.1f, 0.07f, 0.7f), Ui::INK, 3);
  Ui::mark(c, x.center(), 13.0f, "x", Ui::CREAM);
}

int ArenaHud::_banner_px() const {
  // Beside the knock-out feed the banner keeps clear of its rows, shrinking
  // by 2 px (to 24 at least) until it fits.
  const float room = _feed.empty() ? 1000.0f : std::max(200.0f, 2.0f * (size.x * 0.5f - 384.0f - 20.0f));
  int px = 40;
  while (px > 24 && Ui::ink(Ui::font_for(px), _banner, px).w + 16.0f > room) px -= 2;
  return px;
}

float ArenaHud::_banner_y() const {
  const bool held = view && view->brawl && view->brawl->hold_team >= 0;
  return held ? 236.0f : 150.0f;
}

Rect ArenaHud::_banner_plate() const {
  if (_banner.empty() || _banner_age > BANNER_LIFE) return {};
  return _warn_plate(_banner_y(), _banner, _banner_px(), 8.0f);
}

ArenaHud::BannerFade ArenaHud::banner_fade(double age) {
  // The plate is whole before the words come in; at the end both fade out
  // together, so no empty plate is left behind the words.
  const float out = clamp01(BANNER_TEXT_IN * (BANNER_LIFE - age));
  return {clamp01(BANNER_PLATE_IN * age) * out, clamp01(BANNER_TEXT_IN * age - 1.0) * out};
}

void ArenaHud::_draw_banner(Canvas& c) {
  if (_banner.empty() || _banner_age > BANNER_LIFE) return;
  const BannerFade a = banner_fade(_banner_age);
  const float y = _banner_y();
  const int px = _banner_px();
  const Scaled s(c, {size.x * 0.5f, y}, 0.85f + 0.2f * Ui::spring(float(1.6 * _banner_age)));
  // The warnings' plate under it: a pale or brick colour reads on it over any
  // ground. Its shadow fades with it.
  const Rect plate = _banner_plate();
  Ui::shadow(c, plate, plate.h * 0.5f, 5.0f, 0.3f * a.plate);
  Ui::nine(c, "plate", plate, Color::white().with_alpha(PLATE_A * a.plate));
  if (a.text > 0.0f)
    Ui::put(c, {size.x * 0.5f - 500, y - 26, 1000, 56}, _banner, px, _banner_col.with_alpha(a.text), 8, true);
}

void ArenaHud::_draw_count(Canvas& c) {
  const std::string& ph = view->phase;
  const Vec2 mid{size.x * 0.5f, size.y * 0.5f - 40.0f};
  if (ph == "count") {
    const int n = whole_up(view->count_left);
    if (n <= 0) return;
    const double age = n - view->count_left;
    const Scaled s(c, mid, 0.7f + 0.6f * Ui::spring(float(1.6 * age)));
    Ui::put(c, {size.x * 0.5f - 150, size.y * 0.5f - 130, 300, 180}, std::to_string(n), 150, Ui::GOLD, 16, true);
  } else if (ph == "play" && view->go_age >= 0.0 && view->go_age < 0.9) {
    const double g = view->go_age;
    const Scaled s(c, mid, 0.7f + 0.7f * Ui::spring(float(1.5 * g)));
    Ui::put(c, {size.x * 0.5f - 300, size.y * 0.5f - 110, 600, 140}, T::t("ar_go"), 110,
            Ui::GREEN.with_alpha(clamp01(2.0 - 2.4 * g)), 14, true);
  }
}

}  // namespace qv
