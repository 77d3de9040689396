// The heads-up layer's marks over the world: chest price tags, health bars,
// squad name tags with their chat words, damage numbers, kill pops, the streak
// plate and the pointers to the event and the nearest chest. Where each mark
// stands is the mark placer's answer, given the frame's fixed boxes.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "sim/sim.hpp"
#include "text/text.hpp"
#include "ui/mark_placer.hpp"
#include "ui/ui.hpp"
#include "view/art/unit_view.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/hud_shows_kit.hpp"
#include "view/battle/match_view.hpp"

namespace qv {

namespace {

using shows::clamp01;
using Kind = MarkPlacer::Kind;

void text(Canvas& c, Vec2 p, std::string_view s, int px, Color col, Align a = Align::Center, float width = 400.0f) {
  Ui::label(c, {p.x, p.y + 0.36f * float(px)}, s, px, col, width, a, false);
}

void cross(Canvas& c, Vec2 p, float reach, float w, Color col) {
  c.line(p - Vec2(reach, reach), p + Vec2(reach, reach), col, w);
  c.line(p - Vec2(reach, -reach), p + Vec2(reach, -reach), col, w);
}

// A triangle pointing along `dir` with its tip at `tip`.
void arrow(Canvas& c, Vec2 tip, Vec2 dir, float len, float wid, Color col) {
  const Vec2 n(-dir.y, dir.x), b = tip - dir * double(len);
  const Vec2 pts[3] = {tip, b + n * double(wid / 2), b - n * double(wid / 2)};
  c.polygon(pts, col);
  c.polyline(pts, Hud::INK, 3, true);
}

bool overlaps(const Rect& a, const Rect& b) { return !a.intersect(b).empty(); }

// The box around an edge pointer along `d`: its triangle and the icon behind it.
Rect pointer_box(Vec2 mid, Vec2 d, float reach, float len, float wid, float icon_r) {
  const Vec2 tip = mid + d * double(reach), n(-d.y, d.x), b = tip - d * double(len);
  const Vec2 ic = tip - d * double(len + 24);
  const Vec2 pts[4] = {tip, b + n * double(wid / 2), b - n * double(wid / 2), ic};
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (int i = 0; i < 4; ++i) {
    const float r = i == 3 ? icon_r : 2.0f;  // the ink edge
    x0 = std::min(x0, pts[i].x - r), x1 = std::max(x1, pts[i].x + r);
    y0 = std::min(y0, pts[i].y - r), y1 = std::max(y1, pts[i].y + r);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// The direction nearest `d` whose pointer keeps off `keep` (turned a little
// at a time both ways round the ring); `d` itself when nothing is in the way.
Vec2 pointer_clear(Vec2 mid, Vec2 d, float reach, float len, float wid, float icon_r, const Rect& keep) {
  if (keep.empty() || !overlaps(pointer_box(mid, d, reach, len, wid, icon_r), keep)) return d;
  for (int k = 1; k <= 50; ++k)
    for (const float s : {1.0f, -1.0f}) {
      const float a = s * 0.05f * float(k);
      const Vec2 t(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
      if (!overlaps(pointer_box(mid, t, reach, len, wid, icon_r), keep)) return t;
    }
  return d;
}

// A caption's box under a round button: the text's ink centred on `at`, with its outline.
Rect caption_box(Vec2 at, std::string_view s, int px) {
  const FontPtr f = Ui::font_for(px);
  const float w = f ? Ui::ink(f, s, px).w : 0.6f * float(px) * float(s.size());
  return {at.x - w / 2 - 6, at.y - 0.5f * float(px) - 6, w + 12, float(px) + 12};
}

// Last frame's move of mark `i`, as a hint, in a list grown on demand.
MarkPlacer::Mark hinted(Kind k, const Rect& want, const std::vector<Vec2>& moves, std::size_t i) {
  MarkPlacer::Mark m{k, want};
  if (i < moves.size() && moves[i] != Vec2{}) m.hint = moves[i], m.has_hint = true;
  return m;
}
void keep_move(std::vector<Vec2>& moves, std::size_t i, Vec2 v) {
  if (i >= moves.size()) moves.resize(i + 1);
  moves[i] = v;
}

}  // namespace

void Hud::_bar(Canvas& c, Vec2 ctr, float width, float frac, Color col, int unit, float height) {
  frac = std::clamp(frac, 0.0f, 1.0f);
  const Rect r(ctr.x - width / 2, ctr.y - height / 2, width, height);
  c.fill_round_rect({r.x - 3, r.y - 3, r.w + 6, r.h + 7}, 5, INK);
  c.fill_rect(r, Color::rgb(0x3A2A22));
  if (unit >= 0) {
    float& g = ghosts[unit];
    const float ghost = std::max(frac, g);
    if (ghost > frac + 0.005f) c.fill_rect({r.x, r.y, r.w * ghost, r.h}, Color::white());
    g = std::max(frac, ghost - float(0.55 * dt_last));
  }
  c.fill_rect({r.x, r.y, r.w * frac, r.h}, col);
  c.fill_rect({r.x, r.y, r.w * frac, r.h * 0.38f}, Color(1, 1, 1, 0.32f));
  c.fill_rect({r.x, r.y + r.h * 0.78f, r.w * frac, r.h * 0.22f}, Color(0, 0, 0, 0.16f));
}

// ---- what the world's marks keep off -------------------------------------------

std::vector<Rect> Hud::_top_plates() const {
  std::vector<Rect> out;
  _top_plates(out);
  return out;
}

void Hud::_top_plates(std::vector<Rect>& out) const {
  out.clear();
  if (!mv_ || !mv_->sim) return;
  const float w = size_.x;
  const Sim::Squad* me = mv_->sim->squad(mv_->player);
  const bool trail = mv_->trail.is_object() && !mv_->trail.empty();
  if (!mv_->tutorial) out.push_back({w / 2 - 96, 36, 192, 68});
  if (me && !trail) {
    out.push_back({30, 42, 184, 56});
    out.push_back({w - 214, 42, 184, 56});
  }
  if (trail) out.push_back(trail_bag(size_));
  if (price_plate_shown()) out.push_back({w - 214, 104, 184, 44});
  if (_right_end > 0) out.push_back({w - 144, 104, 114, _right_end - 104});
  if (twist_rect.w > 0) out.push_back(twist_rect);
  if (!mv_->tutorial && !results && _left_end > 196.0f) out.push_back({24, 110, 258, _left_end - 110});
  if (_map_shown()) out.push_back(_minimap_rect());
}

int Hud::_banner_px() const {
  if (!banner_now) return 36;
  // Centred under the clock, between the ranking and the minimap.
  float half = size_.x / 2 - 20;
  if (_map_shown()) half = std::min(half, _minimap_rect().x - 14 - size_.x / 2);
  if (!mv_->tutorial && !results) half = std::min(half, size_.x / 2 - 282 - 14);
  int px = 36;
  while (px > 22 && Ui::ink(Ui::display(), banner_now->text, px).w + 60 > 2 * half) --px;
  return px;
}

Rect Hud::_banner_plate() const {
  if (!banner_now || !_has("banner")) return {};
  const int px = _banner_px();
  const float tw = Ui::ink(Ui::display(), banner_now->text, px).w + 60, th = std::max(52.0f, 1.45f * float(px));
  return {size_.x / 2 - tw / 2, 146 - th / 2, tw, th};
}

void Hud::_frame_marks(MarkPlacer& p) const {
  p.begin(Rect{0, 0, size_.x, size_.y}.grown(-4));  // a mark by the edge keeps a little air
  if (!mv_ || !mv_->sim) return;
  const Sim& sim = *mv_->sim;
  const Sim::Squad* me = sim.squad(mv_->player);
  const float w = size_.x, h = size_.y;
  // The top bar's plates, the event line and the other plates while they show.
  _top_plates(plates_);
  for (const Rect& r : plates_) p.fixed(r);
  if (const Rect line = _banner_plate(); !line.empty()) p.fixed(line.grown(6));
  if (const Rect art = _banner_art(); !art.empty()) p.fixed(art.grown(4));
  if (streak >= 2 && streak_age < STREAK_LIFE) p.fixed({w / 2 - 96, 206 - 44, 192, 88});
  if (knock) {
    const float tw = Ui::ink(Ui::display(), T::f("you_busted_squad", knock->text), 34).w + 130;
    p.fixed({w / 2 - tw / 2, 174, tw, 80});
  }
  if (coach && coach->age >= 0.0 && !results) {
    const float tw = std::min(Ui::ink(Ui::display(), coach->text, 28).w + 100, w - 520);
    p.fixed({w / 2 - tw / 2, 214 - 34, tw, 68});
  }
  if (fuse) {
    const FusedLook l = fused_look(*fuse, size_, _left_end);
    if (l.card_on) p.fixed(l.card);
  }
  // The feed's lines.
  if (!feeds.empty()) {
    const float n = float(feeds.size());
    if (mv_->tutorial) p.fixed({w / 2 - 320, (knock ? 286.0f : 200.0f) - 22, 640, 32 * n});
    else {
      float top = _left_end;
      if (fuse)
        if (const FusedLook l = fused_look(*fuse, size_, _left_end); l.card_on) top = l.card.bottom();
      p.fixed({30, top + 30 - 20, 348, 26 * n});
    }
  }
  if (net_overlay && !results && link().online) p.fixed({w / 2 - 260, h - 28, 520, 28});
  // The card choice, and the round buttons painted over the world with their captions.
  if (const Rect cards = _choice_area(); !cards.empty()) p.fixed(cards);
  if (emote_shown()) {
    p.fixed_round(_emote_centre(), 36);
    if (emote_open > 0.0)
      for (int i = 0; i < 3; ++i) p.fixed(_emote_rect(i).grown(6));
  }
  if (!me || !me->alive || results || mv_->autoplay || mv_->before_go()) return;
  if (_has("joy")) p.fixed_round(_joy_touch != -1 ? joy_origin : _joy_home(), JOY_R + 7);
  if (_has("turbo")) {
    p.fixed_round(_turbo_centre(), 78);
    if (me->boots > 0) p.fixed_round(_turbo_centre() + Vec2(56.0f, -56.0f), 25);
  }
  if (_has("power"))
    for (int slot = 0; slot < 2; ++slot) {
      const FighterPower& pw = sim.power_def(*me, slot);
      if (pw.empty()) continue;
      const float k = slot == 0 ? 1.0f : 0.74f;
      const Vec2 c = slot == 0 ? _power_centre() : _power2_centre();
      p.fixed_round(c, 70 * k * 1.04f + 4);
      p.fixed_round(c + Vec2(-52.0f, -50.0f) * double(k), 25 * k + 3);  // the holder's face
      if (captions()) {
        const std::string_view pn = T::arabic() ? pw.ar : pw.en;
        p.fixed(caption_box(c + Vec2(0.0f, 64.0f * k + 4.0f), pn, _fit_px(pn, slot == 0 ? 24 : 20, 150 * k)));
      }
    }
  if (_has("spell")) {
    const auto spell = [&](Vec2 c, const std::string& key, float k) {
      p.fixed_round(c, 58 * k + 4);
      if (key.empty() || !captions()) return;
      const bool hero = key.starts_with(Sim::HERO_PREFIX);
      if (hero) p.fixed_round(c + Vec2(40.0f, -40.0f) * double(k), 18 * k + 4);
      const UnitDef* hd = hero ? Defs::UNITS.find(std::string_view(key).substr(Sim::HERO_PREFIX.size())) : nullptr;
      const std::string_view n = !hero         ? T::spell_name(key)
                                 : !hd         ? std::string_view()
                                 : T::arabic() ? hd->power.ar
                                               : hd->power.en;
      const float m = std::max(k, 0.86f);
      p.fixed(caption_box(c + Vec2(0.0f, 54.0f * k), n, _fit_px(n, int(21 * m), 124 * m)));
    };
    spell(_spell_centre(), me->spell, 1.0f);
    if (!me->spell2.empty()) spell(_spell2_centre(), me->spell2, 0.76f);
  }
}

// ---- the marks ------------------------------------------------------------------

Rect Hud::tag_box(Vec2 a, float count_w, float name_w, bool stronger, bool trail) {
  const float x0 = trail ? a.x + (stronger ? -7.0f : 16.0f) : a.x - 64 - count_w - 6;
  // 8 px of air at each end, so two tags side by side don't read as one line.
  return {x0 - 8, a.y - 28, a.x + 22 + name_w + 6 + 8 - (x0 - 8), 52};
}

// At its highest lift and lowest, with its border's edge.
Rect Hud::price_box(Vec2 p) { return {p.x - 62, p.y - 36, 124, 62}; }

// 58 px over the anchor, 44 high, and room for its tail under it.
Rect Hud::chat_box(Vec2 a, float word_w) {
  const float bw = word_w + 34;
  return {a.x - bw / 2, a.y - 58 - 22, bw, 44 + 10};
}

void Hud::_draw_world(Canvas& c) {
  Sim& sim = *mv_->sim;
  const Sim::Squad* me = sim.squad(mv_->player);
  MarkPlacer& place = marks_;
  _frame_marks(place);
  const Vec2 mid = size_ * 0.5;

  // 1. The pointers to the event and the nearest chest stand on a ring round
  // the middle: they are worked out first and the marks keep off them.
  struct Pointer {
    bool on = false;
    Vec2 tip, d;
    float len = 0, wid = 0;
    Color col;
    int icon = 0;  // 0 coin, 1 gem, 2 cards
  };
  std::array<Pointer, 2> pointers{};
  std::optional<Vec2> spot_arrow;  // the event's arrow over its spot, when that shows
  if (me && me->alive && !mv_->autoplay) {
    // The event line's plate: a pointer never crosses it.
    Rect line = _banner_plate();
    if (!line.empty()) line = line.grown(8);
    auto edge = [&](Pointer& out, glm::vec3 at, float inside, float reach, Color col, float len, float wid,
                    float icon_r, int icon) {
      bool behind = false;
      const Vec2 p = _screen(at, &behind);
      if (!behind && _on_screen(p, -inside)) return false;
      Vec2 d = p - mid;
      if (behind) d = -d;
      if (d.length() < 1e-3) d = {0.0f, -1.0f};
      d = d / d.length();
      d = pointer_clear(mid, d, reach, len, wid, icon_r, line);
      out = {true, mid + d * double(reach), d, len, wid, col, icon};
      place.fixed(pointer_box(mid, d, reach, len, wid, icon_r));
      return true;
    };
    if (!sim.event.empty()) {
      const std::string& k = sim.event.kind;
      const glm::vec3 at(sim.event.pos.x, 1.2f, sim.event.pos.y);
      const float reach = std::min(0.4f * size_.x, 0.36f * size_.y) + std::abs(std::sin(5 * float(clock))) * 10;
      const int icon = k == "runner" ? 0 : k == "gem_rain" ? 1 : 2;
      if (!edge(pointers[0], at, 70, reach, Color::rgb(0xC77DFF), 40, 56, 28, icon)) {
        const Vec2 spot = _screen(at);
        Vec2 p = spot - Vec2(0.0f, 70.0f + std::abs(std::sin(5.0f * float(clock))) * 14.0f);
        // Under the event line when it would cross it, while still above the spot.
        if (!line.empty() && overlaps({p.x - 28, p.y - 40, 56, 40}, line)) p.y = line.bottom() + 40;
        if (!(!line.empty() && overlaps({p.x - 28, p.y - 40, 56, 40}, line)) && p.y < spot.y - 8) {
          spot_arrow = p;
          place.fixed({p.x - 30, p.y - 42, 60, 44});
        }
      }
    }
    if (!me->pending && sim.can_open(*me)) {
      const Sim::Chest* best = nullptr;
      double bd = 1e18;
      for (const auto& ch : sim.chests)
        if (ch.ready && (ch.pos - me->pos).length_squared() < bd) {
          bd = (ch.pos - me->pos).length_squared();
          best = &ch;
        }
      if (best)
        edge(pointers[1], {best->pos.x, 1.0f, best->pos.y}, 40, std::min(0.42f * size_.x, 0.3f * size_.y), GOLD, 34, 48,
             18, 0);
    }
  }

  auto head = [&](const Sim::UnitRef& u, Vec2& out) {
    auto it = mv_->_units.find(u->id);
    if (it == mv_->_units.end() || !it->second->visible) return false;
    bool behind = false;
    out = _screen({u->pos.x, it->second->head_height, u->pos.y}, &behind);
    return !behind && _on_screen(out);
  };
  bars_.clear();
  // 2. Monster bars: a monster's health is no need of the player's, so a bar
  // that would run under a button, its caption or a plate is not drawn.
  for (const auto& m : sim.monsters) {
    if (!m || !m->alive || m->hp >= m->max_hp) continue;
    Vec2 p;
    if (!head(m, p)) continue;
    const float bw = 44 + 46 * float(m->radius);
    const Rect box{p.x - bw / 2 - 3, p.y - 9, bw + 6, 19};
    if (place.meets_fixed(box)) continue;
    _bar(c, p, bw, float(m->hp / m->max_hp), Color::rgb(0xFF9A3A), int(m->id));
    bars_.push_back(box);
  }
  // 3. Squads' bars; their tags are gathered to be placed in order of need.
  tag_jobs_.clear();
  const bool in_trail = mv_->trail.is_object() && !mv_->trail.empty();
  for (const auto& sp : sim.squads) {
    const Sim::Squad& s = *sp;
    if (!s.alive || s.units.empty()) continue;
    const bool mine = s.idx == mv_->player;
    float top = 1e9f, sx = 0;
    int n = 0;
    for (const auto& u : s.units) {
      if (!u || !u->alive) continue;
      Vec2 p;
      if (!head(u, p)) continue;
      const bool big = u->fused;
      const float bw = big ? 68 : 48, bh = big ? 14 : 12;
      _bar(c, p, bw, float(u->hp / u->max_hp), mine ? BLUE : RED, int(u->id), bh);
      bars_.push_back({p.x - bw / 2 - 3, p.y - bh / 2 - 3, bw + 6, bh + 7});
      if (mine && s.captain && s.captain->id == u->id) {
        const Vec2 k = p - Vec2(0.0f, 15.0f + 10.0f);
        const Vec2 crown[5] = {k + Vec2(-9.0f, 6.0f), k + Vec2(-9.0f, -5.0f), k + Vec2(0.0f, 1.0f),
                               k + Vec2(9.0f, -5.0f), k + Vec2(9.0f, 6.0f)};
        c.polygon(crown, GOLD);
      }
      top = std::min(top, p.y);
      sx += p.x;
      ++n;
    }
    if (n == 0 || mv_->showcase) continue;
    TagJob t;
    t.squad = s.idx;
    t.mine = mine;
    t.a = {sx / float(n), top - 22.0f};
    t.col = mine ? Color::rgb(0x9AD8FF) : Color::rgb(0xFFC2B8);
    if (!mine && me && me->alive) {
      const double ratio = sim.squad_power(s) / std::max(0.001, sim.squad_power(*me));
      t.col = rival_col(ratio, &t.stronger);
    }
    if (auto it = hits.find(s.idx); it != hits.end()) {
      t.hit = float(it->second);
      const float jolt = std::max(0.0f, 1 - t.hit / 0.35f);
      t.a.x += std::sin(70 * t.hit) * 9 * jolt;
      t.col = t.col.blend(Color::white(), jolt);
    }
    t.label = mine && !mv_->autoplay ? T::t("you") : std::string_view(s.name);
    t.gems = s.gems;
    t.near = me ? float((s.pos - me->pos).length_squared()) : 0.0f;
    tag_jobs_.push_back(t);
  }
  // The player's own tag first, then the rivals nearest first.
  std::sort(tag_jobs_.begin(), tag_jobs_.end(),
            [](const TagJob& a, const TagJob& b) { return a.mine != b.mine ? a.mine : a.near < b.near; });

  // A squad's tag: the gem count and gem, the skull, the name; `mv` moves it off its anchor.
  auto draw_tag = [&](const TagJob& t, Vec2 mv, int lpx) {
    const Vec2 a = t.a + mv;
    if (t.hit >= 0)
      text(c, a + Vec2(22.0f, -26.0f - 50.0f * t.hit), "-1", 30, Color(1, 0.36f, 0.3f, clamp01((0.7 - t.hit) / 0.25)),
           Align::Left, 60);
    text(c, a + Vec2(22.0f, 0.0f), t.label, lpx, t.col, Align::Left, 170);
    if (t.stronger) skull(c, a + Vec2(5.0f, -11.0f), 10);
    // A trail counts no gems (its bag is coins): the tag is the name alone.
    if (!in_trail) {
      Ui::gem(c, a + Vec2(-34.0f, -10.0f), 34 / 2.9f);
      text(c, {a.x - 64.0f, a.y}, _fmt("%d", t.gems), 26, CREAM, Align::Right, 80);
    }
  };
  // A chat word over its squad's tag, white on a bubble whose tail points at the tag.
  auto draw_chat = [&](const TagJob& t, Vec2 mv) {
    const auto e = emotes.find(t.squad);
    if (e == emotes.end()) return;
    const std::string& word = e->second.text;
    const FontPtr f = Ui::font_for(26);
    const Rect want = chat_box(t.a + mv, f ? Ui::ink(f, word, 26).w : 60.0f);
    const float bw = want.w;
    const MarkPlacer::Place at = place.place(hinted(Kind::Chat, want, chat_moves_, std::size_t(t.squad)));
    keep_move(chat_moves_, std::size_t(t.squad), at.moved);
    // The bubble and its tail's room: below the bubble over a tag, above it under one.
    const bool below = at.box.center().y > t.a.y + mv.y;
    const Rect box{at.box.x, at.box.y + (below ? 10.0f : 0.0f), bw, 44};
    const Color fill = t.mine ? Color::rgb(0xD9F0FF) : Color::white();
    // The tail toward the tag, as near its middle as the bubble's corners
    // allow: down from a bubble over the tag, up from one pushed below it.
    const float tx = std::clamp(t.a.x + mv.x, box.x + 22, box.right() - 22);
    const float edge = below ? box.y : box.bottom(), out = below ? -1.0f : 1.0f;
    const Vec2 tail_ink[3] = {{tx - 12, edge - 3 * out}, {tx + 12, edge - 3 * out}, {tx, edge + 12 * out}};
    c.polygon(tail_ink, INK);
    Ui::box(c, box, fill, 18, INK, 3);
    const Vec2 tail[3] = {{tx - 8, edge - 4 * out}, {tx + 8, edge - 4 * out}, {tx, edge + 7 * out}};
    c.polygon(tail, fill);
    // Ink letters with no ink outline: an outline would fill them in.
    Ui::put(c, box, word, 26, INK, 0, false, f);
  };
  auto do_tag = [&](const TagJob& t) {
    const int lpx = _fit_px(t.label, 28, 170);
    const float lw = std::min(170.0f, Ui::ink(Ui::font_for(lpx), t.label, lpx).w);
    const float cw = in_trail ? 0.0f : Ui::ink(Ui::font_for(26), _fmt("%d", t.gems), 26).w;
    const MarkPlacer::Place at = place.place(
        hinted(Kind::Name, tag_box(t.a, cw, lw, t.stronger, in_trail), tag_moves_, std::size_t(t.squad)));
    keep_move(tag_moves_, std::size_t(t.squad), at.moved);
    draw_tag(t, at.moved, lpx);
    return at.moved;
  };
  // 4. The player's own tag and word, the chests' prices, the rivals' tags, their words.
  std::size_t first_rival = 0;
  if (!tag_jobs_.empty() && tag_jobs_.front().mine) {
    const Vec2 mv = do_tag(tag_jobs_.front());
    draw_chat(tag_jobs_.front(), mv);
    first_rival = 1;
  }
  if (me && me->alive && price_tag) {
    const bool can = sim.can_open(*me);
    for (std::size_t i = 0; i < sim.chests.size(); ++i) {
      const auto& ch = sim.chests[i];
      if (!ch.ready) continue;
      bool behind = false;
      const Vec2 p = _screen({ch.pos.x, 2.1f, ch.pos.y}, &behind);
      if (behind || !_on_screen(p, 0)) continue;
      const float lift = can ? std::abs(std::sin(4 * float(clock))) * 6 : 0.0f;
      const MarkPlacer::Place at = place.place(hinted(Kind::Price, price_box(p), price_moves_, i));
      keep_move(price_moves_, i, at.moved);
      const Rect r(std::round(at.box.x) + 2, std::round(at.box.y + 8 - lift), 120, 54);  // whole pixels: crisp edges
      Ui::box(c, r, can ? Color::rgb(0x4CC96A) : Color::rgb(0x6A6058), 16, INK, 4);
      if (me->keys > 0) {
        key_icon(c, {r.x + 32.0f, r.center().y}, 36);
        text(c, {r.x + 80.0f, r.center().y}, "0", 30, Color::white(), Align::Center, 70);
      } else {
        Ui::coin(c, {r.x + 30.0f, r.center().y}, 13);
        text(c, {r.x + 80.0f, r.center().y}, _fmt("%d", sim.price_for(*me)), 30, Color::white(), Align::Center, 70);
      }
    }
  }
  for (std::size_t i = first_rival; i < tag_jobs_.size(); ++i) tag_jobs_[i].moved = do_tag(tag_jobs_[i]);
  for (std::size_t i = first_rival; i < tag_jobs_.size(); ++i) draw_chat(tag_jobs_[i], tag_jobs_[i].moved);

  // 5. Damage numbers, off the marks, the plates, the buttons and the bars. A
  // number keeps the spot it took while that stays clear, so numbers don't hop about.
  for (const Rect& b : bars_) place.fixed(b);
  for (auto& d : numbers) {
    bool behind = false;
    const Vec2 p = _screen(d.at, &behind) - Vec2(0.0f, float(70.0f * d.age));
    if (behind) continue;
    const std::string_view amount = _fmt("%d", d.amount);
    const Rect ink = Ui::ink(Ui::font_for(34), amount, 34);
    // At its largest (the pop in), with its outline.
    const float bw = (ink.w + 12) * 1.3f, bh = (ink.h + 12) * 1.3f;
    MarkPlacer::Mark m{Kind::Number, {p.x - bw / 2, p.y - bh / 2, bw, bh}};
    m.hint = d.shift;
    m.has_hint = d.shift != Vec2{};
    const MarkPlacer::Place at = place.place(m);
    if (!at.shown) continue;
    d.shift = at.moved;
    const Vec2 q = at.box.center();
    const float k = Ui::back(clamp01(d.age / 0.16)) * float(1.25 - 0.4 * d.age);
    const float a = clamp01(1 - 4 * std::max(0.0, d.age - 0.45));
    c.push_transform(Ui::mat(q, std::max(0.01f, k)));
    text(c, q, amount, 34, Color::rgb(0xFFE45C).with_alpha(a), Align::Center, 120);
    c.pop_transform();
  }
  // 6. Kill pops, where they fell unless crowded out.
  for (const auto& k : pops) {
    bool behind = false;
    Vec2 p = _screen(k.at, &behind);
    if (behind) continue;
    p.y -= 30 + float(70 * std::max(0.0, k.age - 0.35));
    const MarkPlacer::Place at = place.place({Kind::Pop, {p.x - 47, p.y - 47, 94, 94}});
    if (!at.shown) continue;
    p = at.box.center();
    const float a = clamp01((1.3 - k.age) / 0.3);
    const float s = 1 + 1.8f * std::max(0.0f, 1 - float(k.age) / 0.14f);
    c.push_transform(Ui::mat(p, s));
    c.circle(p, 47, INK.with_alpha(a));
    c.circle(p, 40, k.col.with_alpha(a));
    cross(c, p, 21, 19, INK.with_alpha(a));
    cross(c, p, 18, 10, Color(1, 1, 1, a));
    c.pop_transform();
  }
  // 7. The streak plate.
  if (streak >= 2 && streak_age < STREAK_LIFE) {
    const Color col = streak == 2 ? Color::rgb(0xFFD23F) : streak <= 4 ? Color::rgb(0xFF9A2A) : Color::rgb(0xFF4A3A);
    const float a = clamp01((3 - streak_age) / 0.4);
    const Vec2 p(size_.x / 2.0f, 206.0f);
    c.push_transform(Ui::mat(p, 0.8f + 0.45f * std::max(0.0f, 1 - float(streak_age) / 0.16f)));
    Ui::box(c, {p.x - 92, p.y - 40, 184, 80}, INK.with_alpha(PLATE_A * a), 26, col.with_alpha(a), 5);
    c.circle(p - Vec2(48.0f, 0.0f), 25, Color(0.94f, 0.31f, 0.24f, a));
    cross(c, p - Vec2(48.0f, 0.0f), 11, 7, Color(1, 1, 1, a));
    text(c, p + Vec2(34.0f, 0.0f), _fmt("x%d", streak), 58, col.with_alpha(a), Align::Center, 110);
    c.pop_transform();
  }
  // 8. The pointers, over the marks.
  for (const Pointer& pt : pointers) {
    if (!pt.on) continue;
    arrow(c, pt.tip, pt.d, pt.len, pt.wid, pt.col);
    const Vec2 q = pt.tip - pt.d * double(pt.len + 24);
    if (pt.icon == 1) Ui::gem(c, q, 56 / 2.9f);
    else if (pt.icon == 2) Ui::icon(c, "cards", q, 56);
    else Ui::coin(c, q, (&pt == &pointers[1] ? 36 : 56) / 2.5f);
  }
  if (spot_arrow) arrow(c, *spot_arrow, {0.0f, 1.0f}, 40, 56, Color::rgb(0xC77DFF));
}

}  // namespace qv
