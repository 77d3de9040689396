// The heads-up layer's painting: the draw order, the touch controls, the
// cards, the results and the lost-link panel. Everything is drawn from the
// battle state and the layer's records; nothing here changes them except the
// smoothed values that only exist to be drawn (ghost bars, rolling numbers).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/format.hpp"
#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/league_col.hpp"
#include "ui/ui.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_view.hpp"

namespace qv {

namespace {


// Takes a double so that ages, timers and fuel ratios can go straight in; a ratio past either end
// saturates, which keeps alphas and arc sweeps in range.
float clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }

// One line of outlined text centred (or aligned) on `p`, its middle on p.y.
// Dark text (on gold plates) goes without the ink outline, which would swallow it.
void text(Canvas& c, Vec2 p, std::string_view s, int px, Color col, Align a = Align::Center, float width = 400.0f) {
  // INK's channels (42, 26 and 18 of 255) sum to about 0.34, so it takes this branch. Only centred
  // text is tested: dark text with another alignment still goes through the label below.
  if (a == Align::Center && col.r + col.g + col.b < 0.6f) {
    Ui::put(c, {p.x - width / 2, p.y - float(px), width, 2.0f * float(px)}, s, px, col);
    return;
  }
  Ui::label(c, {p.x, p.y + 0.36f * float(px)}, s, px, col, width, a, false);
}

// Pushes a transform and leaves it on the stack, so each call needs its own pop_transform on every
// path that follows it.
void scaled(Canvas& c, Vec2 about, float k) { c.push_transform(Ui::mat(about, k)); }

// A key that matches none of the four names gets the hero colour, so a new spell still draws
// before it has a colour here.
Color spell_col(std::string_view key) {
  if (key == "fire") return Color::rgb(0xFF7A2A);
  if (key == "heal") return Color::rgb(0x5CE08A);
  if (key == "freeze") return Color::rgb(0x7CCBFF);
  if (key == "rage") return Color::rgb(0xFF4A5A);
  return Hud::HERO_COL;
}

}  // namespace

// With CAPTION_MATCHES at 3, captions show while the stored count is 0, 1 or 2 and stop once it
// reaches 3.
bool Hud::captions() { return json_int(Profile::data, "matches") < CAPTION_MATCHES; }

// The key, drawn where its picture is missing.
void Hud::key_icon(Canvas& c, Vec2 p, float s) {
  if (Ui::has_tex("icons/key")) {
    Ui::icon(c, "key", p, s);
    return;
  }
  // Every offset and stroke is a fraction of s, so the shape holds at any size: at s = 100 the
  // ring is centred 18 px left of p with radius 16, the stem runs from 2 px left to 34 px right,
  // and the tooth drops 14 px.
  const Color g = Color::rgb(0xFFC531);
  c.circle_line(p + Vec2(-0.18f * s, 0.0f), 0.16f * s, g, 0.08f * s);
  c.line(p + Vec2(-0.02f * s, 0.0f), p + Vec2(0.34f * s, 0.0f), g, 0.09f * s);
  c.line(p + Vec2(0.26f * s, 0.0f), p + Vec2(0.26f * s, 0.14f * s), g, 0.08f * s);
}

// Steps down from px one pixel at a time and returns the first size whose ink fits the width. 12
// is the floor and comes back even when the text is still too wide, when px is already smaller, or
// when there is no font. `light` must match the font the caller paints with, or the measured width
// means nothing.
int Hud::_fit_px(std::string_view s, int px, float width, bool light) {
  const FontPtr f = light ? Ui::font(600) : Ui::display();
  if (!f) return std::max(12, std::min(px, 12));
  for (int p = px; p > 12; --p)
    if (Ui::ink(f, s, p).w <= width) return p;
  return 12;
}

// Paints back to front, so the order of calls is the stacking order. The intro and the showcase
// return early and replace the rest; otherwise the results take the place of the controls and
// cards, while the big map, the flying coins and the lost-link panel go over either.
void Hud::draw(Canvas& c, Vec2 size) {
  size_ = size;
  // The painters below dereference mv_ and its sim without checking again, so this guard must stay
  // ahead of them. The size is stored first because the layout rectangles are computed from it.
  if (!mv_ || !mv_->sim || !mv_->cam) return;
  // 1. The intro alone.
  if (mv_->intro_left > 0.0) {
    _draw_intro(c);
    return;
  }
  // 2. Showcase.
  _draw_world(c);
  if (mv_->showcase) {
    _draw_flies(c);
    _draw_showcase(c);
    return;
  }
  // 3. Top bar and minimap.
  _draw_top(c);
  _draw_teach_top(c);  // coach bubble, price plate, lesson
  _draw_minimap(c);
  // 4. Controls, countdown, cards; or the results.
  const Sim::Squad* me = mv_->sim->squad(mv_->player);
  if (!results) {
    // The stick and buttons stay hidden in autoplay and until the start, though the emotes and the
    // countdown are still drawn then.
    if (!mv_->autoplay && !mv_->before_go()) _draw_controls(c);
    _draw_emotes(c);
    _draw_countdown(c);
    // While the tutorial shows a picture the cards are only left unpainted; the pending choice
    // itself is untouched and they return when the picture ends.
    const bool picture = mv_->tutorial && mv_->tutorial->show > 0.0;
    if (_choosing() && me && me->alive && !picture) _draw_cards(c);
    _draw_learn(c);  // 5: with no guided controller
    _draw_picked(c);  // 6
  } else {
    _draw_results(c);
  }
  // 7. Big map, 8. effects, 9. lost link.
  if (big_open > 0.01f) _draw_big_map(c);
  _draw_flies(c);
  // Drawn last so that its dimming sheet covers everything else, the big map included.
  _draw_lost(c);
}

// ---- start countdown ------------------------------------------------------

void Hud::_draw_countdown(Canvas& c) {
  const bool ar = T::arabic();
  const float w = size_.x;
  if (mv_->count_left > 0.0) {
    // count_left runs down, so the age since the countdown began is its distance from COUNTDOWN;
    // the plate springs in over the first 0.3 s of it.
    const double age = Defs::COUNTDOWN - mv_->count_left;
    const float k = age < 0.3 ? Ui::back(float(age / 0.3)) : 1.0f;
    const Vec2 ctr(w / 2.0f, 214.0f);
    // The floor keeps the scale above zero, since a zero scale would collapse the transform.
    scaled(c, ctr, std::max(0.01f, k));
    const Rect r(ctr.x - 150, ctr.y - 44, 300, 88);
    Ui::shadow(c, r, 44);
    Ui::box(c, r, Color(0.16f, 0.1f, 0.07f, 0.85f), 44, INK, 4);
    // Mirrors the plate for Arabic: the number disc stands 100 px right of centre in left-to-right
    // text and 100 px left in Arabic, with the words 50 px to the other side.
    const float side = ar ? -1.0f : 1.0f;
    text(c, {ctr.x - side * 50.0f, ctr.y}, T::t("get_ready"), 30, CREAM, Align::Center, 180);
    const Vec2 disc(ctr.x + side * (150.0f - 50.0f), ctr.y);
    c.circle(disc, 38, INK);
    c.circle(disc, 34, Color::rgb(0xF2C14E));
    // The digit beats in the first quarter second after it changes. With 2.9 s left the fraction
    // is 0.9, so the disc's text is at 1 + 0.4 × 0.6 = 1.24 and shows 3; by 2.75 it is back to 1.
    const double frac = mv_->count_left - std::floor(mv_->count_left);
    const float beat = frac > 0.75 ? 1.0f + 0.4f * float((frac - 0.75) / 0.25) : 1.0f;
    // Nested inside the plate's own scale, hence the two pops that follow.
    scaled(c, disc, beat);
    text(c, disc, _fmt("%d", int(std::ceil(mv_->count_left))), 52, Color::white(), Align::Center, 80);
    c.pop_transform();
    c.pop_transform();
  } else if (mv_->go_age >= 0.0 && mv_->go_age < 0.9) {
    const float k = float(mv_->go_age / 0.9);
    // The easing finishes at a quarter of the 0.9 s show, about 0.23 s in, and the word then rests
    // at 1.15. Its alpha stays full until k = 0.6 (0.54 s) and fades from there.
    const float s = 0.7f + 0.45f * Ui::back(std::min(1.0f, 4 * k));
    const Vec2 p(w / 2.0f, 254.0f);
    scaled(c, p, s);
    text(c, p, T::t("go_now"), 120, Color(1, 0.86f, 0.3f, clamp01((1 - k) * 2.5)), Align::Center, w);
    c.pop_transform();
  }
}

// ---- touch controls -------------------------------------------------------

void Hud::_draw_controls(Canvas& c) {
  const Sim& sim = *mv_->sim;
  const Sim::Squad* me = sim.squad(mv_->player);
  // A fallen squad has nothing to steer, so no control is painted even if the battle goes on.
  if (!me || !me->alive) return;
  // `presses` holds the time since a named control was pressed; a control without a record rests
  // at scale 1. `bump` below reads `_bumps` the same way.
  auto spring = [&](std::string_view n) {
    auto it = presses.find(n);
    return it == presses.end() ? 1.0f : Ui::spring(float(it->second));
  };
  auto bump = [&](std::string_view n) {
    auto it = _bumps.find(n);
    return it == _bumps.end() ? 1.0f : Ui::bump(float(it->second));
  };
  // 1. The stick.
  if (_has("joy")) {
    const bool held = _joy_touch != -1;
    // The stick floats: while a finger holds it the base stands at joy_origin, otherwise at its
    // home. -1 in _joy_touch means no finger, because 0 is a real one (the mouse).
    const Vec2 base = held ? joy_origin : _joy_home();
    c.circle(base, JOY_R + 7, Color(0, 0, 0, 0.16f));
    c.circle(base, JOY_R, Color(1, 1, 1, 0.10f));
    c.circle_line(base, JOY_R, Color(1, 1, 1, held ? 0.6f : 0.45f), 5);
    c.circle_line(base, JOY_R - 13, Color(1, 1, 1, 0.12f), 2);
    for (int i = 0; i < 4; ++i) {
      const float a = m::PI_F * 0.5f * float(i);
      // n is d turned a quarter, so each arrowhead gets a base 16 px wide at radius 66 and a tip
      // at 78, inside the inner ring at JOY_R - 13 = 83.
      const Vec2 d(std::cos(a), std::sin(a)), n(-d.y, d.x);
      const Vec2 tip = base + d * 78.0, b = base + d * 66.0;
      const Vec2 tri[3] = {tip, b + n * 8.0, b - n * 8.0};
      c.polygon(tri, Color(1, 1, 1, 0.32f));
    }
    // `knob` is an offset from the base, not a screen point.
    const Vec2 k = base + knob;
    c.circle(k + Vec2(0.0f, 5.0f), 46, Color(0, 0, 0, 0.25f));
    c.circle(k, 44, Color(1, 1, 1, held ? 0.9f : 0.5f));
    c.circle(k - Vec2(0.0f, 9.0f), 28, Color(1, 1, 1, held ? 0.45f : 0.25f));
    c.circle_line(k, 44, INK.with_alpha(0.5f), 2);
  }
  // 2. Turbo.
  if (_has("turbo")) {
    const Vec2 p = _turbo_centre();
    // A stored boot counts as charge even with an empty tank, so the button stays lit when the
    // fuel arc is gone.
    const bool charged = me->turbo_fuel > 0.05 || me->boots > 0;
    scaled(c, p, spring("turbo"));
    Ui::orb(c, p, 74, charged ? Color::rgb(0x2F8CE8) : Color::rgb(0x5A6470), turbo_ && charged);
    if (turbo_ && charged) c.circle(p, 74, Color(1, 1, 1, 0.22f));
    const float share = clamp01(me->turbo_fuel / Defs::TURBO_SECONDS);
    // The arc starts at the top and sweeps clockwise, as y grows downwards: half a tank ends at
    // the bottom.
    if (share > 0.0f) c.arc(p, 63, -m::PI_F / 2, -m::PI_F / 2 + 2 * m::PI_F * share, Color::rgb(0xD6EEFF), 7);
    Ui::icon(c, "boot", p, 88, Color(1, 1, 1, charged ? 1.0f : 0.5f));
    if (me->boots > 0) {
      const Vec2 q = p + Vec2(56.0f, -56.0f);
      Ui::orb(c, q, 21, GOLD);
      text(c, q, _fmt("%d", me->boots), 24, Color::white(), Align::Center, 40);
    }
    c.pop_transform();
  }
  // 3. Powers.
  if (_has("power"))
    for (int slot = 0; slot < 2; ++slot) {
      const FighterPower& pw = sim.power_def(*me, slot);
      // Skipped before the transform is pushed; a skip after that point would leave the stack
      // unbalanced.
      if (pw.empty()) continue;
      const float k = slot == 0 ? 1.0f : 0.74f;
      const Vec2 p = slot == 0 ? _power_centre() : _power2_centre();
      const bool ready = sim.power_ready(*me, slot);
      const std::string_view name = slot == 0 ? "power0" : "power1";
      // The press spring and the bump multiply, and everything of this slot down to the pop moves
      // with them, face and caption included.
      scaled(c, p, spring(name) * bump(name));
      // Seconds since the slot became ready, driving a half-second burst. At s = 0.25 and k = 1
      // the fade is 0.5, the rings are at 74 + 30 = 104 and 74 + 65 = 139 px, and the stars at
      // 112.5.
      const double s = ready_age_[slot];
      if (ready && s < 0.5) {
        const float fade = float(1 - 2 * s);
        c.circle_line(p, 74 * k + float(120 * s) * k, Color(1, 0.75f, 0.3f, fade), 6);
        c.circle_line(p, 74 * k + float(260 * s) * k, Color(1, 0.95f, 0.7f, fade), 4);
        for (int i = 0; i < 10; ++i) {
          const float a = 2 * m::PI_F * float(i) / 10 + 0.3f;
          Ui::star(c, p + Vec2(std::cos(a), std::sin(a)) * double((70 + 170 * s) * k), 7 * k, GOLD.with_alpha(fade));
        }
      }
      // A ready button breathes by 4 percent; adding the slot number to the phase keeps the two
      // from moving in step.
      const float swell = ready ? 1.0f + 0.04f * std::sin(6 * float(clock) + float(slot)) : 1.0f;
      const Color col = ready ? (slot == 0 ? Color::rgb(0xFF8A2A) : Color::rgb(0xB45CF0)) : Color::rgb(0x5A5048);
      Ui::orb(c, p, 70 * k * swell, col, aiming_ && aim_slot_ == slot);
      const std::string_view key = Ui::power_key(pw);
      Ui::power_icon(c, key, p + Vec2(0.0f, 4.0f * k), 24 * k, INK.with_alpha(0.6f));
      Ui::power_icon(c, key, p, 24 * k, Color(1, 1, 1, ready ? 1.0f : 0.4f));
      if (!ready) {
        const double cd = slot == 0 ? me->power_cd : me->power_cd2;
        c.circle(p, 66 * k, Color(0.1f, 0.07f, 0.05f, 0.42f));
        // The 0.01 floor avoids dividing by a zero cooldown. With 3 s left of 12, done is 0.75, so
        // the arc covers three quarters of the ring and the number reads 3.
        const float done = clamp01(1.0 - cd / std::max(0.01, pw.cd));
        if (done > 0) c.arc(p, 60 * k, -m::PI_F / 2, -m::PI_F / 2 + 2 * m::PI_F * done, Color::rgb(0xFFC98A), 8 * k);
        text(c, p, _fmt("%d", int(std::ceil(cd))), int(44 * k), Color::white(), Align::Center, 120);
      }
      // The holder's face.
      const Vec2 f = p + Vec2(-52.0f, -50.0f) * double(k);
      c.circle(f, 25 * k, INK);
      c.circle(f, 21.5f * k, Color::rgb(0xF3E3C2));
      const auto cap = slot == 0 ? me->captain : me->captain2;
      // Without a holder the empty disc remains. With one, the portrait's cropped square is used,
      // and the trait icon when there is no portrait.
      if (cap) {
        if (TexturePtr t = _portrait(cap->def_id))
          c.image(t, {f.x - 21 * k, f.y - 21 * k, 42 * k, 42 * k}, Color::white(), {107, 78, 160, 160});
        else
          Ui::trait_icon(c, cap->def_id, f, 5 * k);
      }
      if (captions()) {
        const std::string_view pn = T::arabic() ? pw.ar : pw.en;
        const int px = _fit_px(pn, slot == 0 ? 24 : 20, 150 * k);
        text(c, p + Vec2(0.0f, 64.0f * k + 4.0f), pn, px, CREAM.with_alpha(ready ? 1.0f : 0.6f), Align::Center, 150 * k);
      }
      if (ready && s < 0.22) c.circle(p, 68 * k, Color(1, 1, 1, float(0.75 * (1 - s / 0.22))));
      // aim_vec_ is scaled by the orb's radius, so a vector of length 1 puts the thumb disc on the
      // rim.
      if (aiming_ && aim_slot_ == slot) {
        const Vec2 a = p + aim_vec_ * double(70 * k);
        c.circle(a + Vec2(0.0f, 4.0f), 30 * k, Color(0, 0, 0, 0.3f));
        c.circle(a, 30 * k, Color(1, 1, 1, 0.9f));
      }
      c.pop_transform();
    }
  // 5. Spells.
  if (_has("spell")) {
    auto orb = [&](Vec2 p, std::string_view key, float k) {
      const float pulse = 1.0f + 0.04f * std::sin(6 * float(clock));
      // A hero spell's key is a prefix followed by a fighter id: it borrows that fighter's power
      // icon, portrait and power name. An id missing from the unit table loses the icon and the
      // caption but still goes to portrait_disc.
      const bool hero = key.starts_with(Sim::HERO_PREFIX);
      const std::string_view hero_id = hero ? key.substr(Sim::HERO_PREFIX.size()) : std::string_view();
      Ui::orb(c, p, 56 * k * pulse, spell_col(hero ? "" : key));
      if (hero) {
        if (const UnitDef* d = Defs::UNITS.find(hero_id)) {
          const std::string_view pk = Ui::power_key(d->power);
          Ui::power_icon(c, pk, p + Vec2(0.0f, 4.0f * k), 24 * k, INK.with_alpha(0.6f));
          Ui::power_icon(c, pk, p - Vec2(0.0f, 9.0f * k), 24 * k);
        }
        portrait_disc(c, hero_id, p + Vec2(40.0f, -40.0f) * double(k), 18 * k, Color::rgb(0xFFD23F));
      } else {
        // The view points into one of _fmt's four reused buffers, so it has to be used up before
        // four more _fmt calls; the two icon draws follow at once.
        const std::string_view icon = _fmt("spell_%.*s", int(key.size()), key.data());
        Ui::icon(c, icon, p + Vec2(0.0f, 4.0f * k), 64 * k, INK.with_alpha(0.6f));
        Ui::icon(c, icon, p - Vec2(0.0f, 5.0f * k), 64 * k);
      }
      if (captions()) {
        const UnitDef* hd = hero ? Defs::UNITS.find(hero_id) : nullptr;
        const std::string_view n = !hero ? T::spell_name(key) : !hd ? std::string_view() : T::arabic() ? hd->power.ar
                                                                                                      : hd->power.en;
        // Keeps the small orb's caption legible: at k = 0.76 the text would start from 15 px in 94
        // px, but with the floor it starts from 18 px in about 107.
        const float m = std::max(k, 0.86f);
        text(c, p + Vec2(0.0f, 54.0f * k), n, _fit_px(n, int(21 * m), 124 * m), CREAM, Align::Center, 124 * m);
      }
    };
    const Vec2 p = _spell_centre();
    auto b = [&](std::string_view n) {
      auto it = _bumps.find(n);
      return it == _bumps.end() ? 1.0f : Ui::bump(float(it->second));
    };
    scaled(c, p, spring("spell") * b("spell"));
    // An empty first slot keeps a faint ring as a placeholder, while the second slot is drawn only
    // when it holds a spell.
    if (me->spell.empty()) {
      c.circle(p, 58, Color(0, 0, 0, 0.22f));
      c.circle_line(p, 56, Color(1, 1, 1, 0.25f), 3);
      c.circle_line(p, 20, Color(1, 1, 1, 0.18f), 4);
    } else {
      orb(p, me->spell, 1.0f);
    }
    c.pop_transform();
    if (!me->spell2.empty()) {
      const Vec2 q = _spell2_centre();
      scaled(c, q, spring("spell2") * b("spell2"));
      orb(q, me->spell2, 0.76f);
      c.pop_transform();
    }
  }
}

// ---- cards ----------------------------------------------------------------

void Hud::_draw_card_face(Canvas& c, std::string_view id, const Rect& r, int have, bool live) {
  const UnitDef* d = Defs::UNITS.find(id);
  // An unknown id leaves the card blank instead of reading a missing definition.
  if (!d) return;
  const bool ar = T::arabic();
  // The squad is one copy short, so taking this card completes the set. That turns on the glow
  // (live cards only), lifts the stars by 5 px and adds the plate on the bottom edge.
  const bool fusing = have == Defs::FUSE_COUNT - 1;
  const Color tint = Ui::RARITY[size_t(std::clamp(d->rarity, 0, 2))];
  c.fill_round_rect({r.x, r.y + 8, r.w, r.h}, 18, Color(0, 0, 0, 0.3f));
  if (fusing && live) {
    const float b = 0.5f + 0.5f * std::sin(4 * float(clock));
    c.round_box({r.x - 9, r.y - 9, r.w + 18, r.h + 18}, 26, Color::clear(), GOLD.with_alpha(0.22f + 0.2f * b), 8);
    c.round_box({r.x - 4, r.y - 4, r.w + 8, r.h + 8}, 22, Color::clear(), GOLD.with_alpha(0.75f + 0.25f * b), 5);
  }
  Ui::card(c, r, tint);
  if (!Ui::has_tex("card")) Ui::box(c, r, CREAM, 18, tint, 6);
  const Rect win(r.x + 11, r.y + 11, r.w - 22, 140);
  c.fill_round_rect(win, 10, tint.blend(Color::rgb(0xFFF6E4), 0.62f));
  // The size checks guard the divisions in the fit below. Without a usable splash the portrait is
  // tried, then the trait icon.
  if (TexturePtr a = _art(id); a && a->width() > 0 && a->height() > 0) {
    // The splash fitted into (width + 14) × 166, its bottom 12 px above the window's.
    const float k = std::min((r.w + 14) / float(a->width()), 166.0f / float(a->height()));
    const float aw = float(a->width()) * k, ah = float(a->height()) * k;
    c.image(a, {r.center().x - aw / 2, win.y + win.h - 12 - ah, aw, ah});
  } else if (TexturePtr t = _portrait(id)) {
    c.image(t, {r.center().x - 80, r.y + 2, 160, 160});
  } else {
    Ui::trait_icon(c, id, win.center(), 22, tint.darkened(0.35f));
  }
  // The name ribbon.
  const Rect rib(r.x + 5, win.y + win.h - 18, r.w - 10, 36);
  Ui::box(c, rib, Color::rgb(0x3A2A22), 10, INK, 3);
  float name_x0 = rib.x + 8;
  if (live && mv_ && mv_->sim) {
    if (const Sim::Squad* s = mv_->sim->squad(mv_->player)) {
      // Slots count from 1 here, 0 or less meaning none, whereas the power buttons count from 0.
      // The two disc colours match those buttons.
      const int slot = mv_->sim->power_slot_for(*s, id);
      if (slot > 0) {
        const Vec2 dc(ar ? rib.x + rib.w : rib.x, rib.center().y);
        c.circle(dc, 23, INK);
        c.circle(dc, 20, slot == 1 ? Color::rgb(0xFF8A2A) : Color::rgb(0xB45CF0));
        Ui::power_icon(c, Ui::power_key(d->power), dc, 12);
        name_x0 = rib.x + 40;
      }
    }
  }
  const std::string_view name = T::unit_name(id);
  const float nw = rib.w - (name_x0 - rib.x) - 8;
  // Mirrors the name's span for Arabic. On a ribbon from 0 to 200 with a badge, name_x0 is 40 and
  // nw 152, so the centre is 116 left to right and 200 - 40 - 76 = 84 in Arabic.
  const float ncx = ar ? rib.x + rib.w - (name_x0 - rib.x) - nw / 2 : name_x0 + nw / 2;
  text(c, {ncx, rib.center().y}, name, _fit_px(name, 26, nw), CREAM, Align::Center, nw);
  // Facts: the trait badge, the effect pill and the trait sentence.
  const float star_y = r.y + r.h - (fusing ? 33.0f : 28.0f);
  const float top = rib.y + rib.h + 6, bottom = star_y - 22;
  bool max = false;
  // _pill also sets `max`, which picks the red plate. A card in flight has no pill, as its count
  // is no longer meaningful.
  const std::string_view pill = live ? _pill(id, have, &max) : std::string_view();
  const float bx = ar ? r.x + 33 : r.x + r.w - 33;
  // Without a pill the badge stands in the middle of the facts area; with one it moves up to make
  // room for the pill beneath.
  const float by = pill.empty() ? (top + bottom) / 2 : top + 21;
  const bool squad_wide = d->squad_speed || d->squad_haste || d->heal || d->gem_luck;
  c.circle({bx, by}, 21, INK);
  c.circle({bx, by}, 18, squad_wide ? Color::rgb(0x3F8F8A) : Color::rgb(0x6E6259));
  Ui::trait_icon(c, id, {bx, by}, 8);
  if (!pill.empty()) {
    const Rect pr(bx - 25, by + 22, 50, 21);
    Ui::box(c, pr, max ? Color::rgb(0x9A4A3E) : Color::rgb(0x3F7D55), 10, INK, 2);
    text(c, pr.center(), pill, _fit_px(pill, 16, 44), Color::white(), Align::Center, 44);
  }
  const std::string_view trait = T::unit_trait(id);
  // The column keeps clear of the frame's inner edge (13 px in) and of the badge.
  const float col_w = r.w - 80, col_x = ar ? r.x + r.w - 17 - col_w : r.x + 17;
  if (FontPtr f = Ui::font(600); f && !trait.empty()) {
    const Wrapped& wr = _wrapped(id, trait, col_w, bottom - top);
    TextStyle st;
    st.color = Color::rgb(0x5A4032);
    const int px = wr.px;
    const float lh = float(px) * 1.2f;
    // Centres the block of lines, then drops to the first baseline. Two lines at 16 px are 19.2 px
    // apart, so the baselines fall 4 px above and 15.2 px below the middle.
    float y = (top + bottom) / 2 - float(wr.lines.size()) * lh / 2 + float(px) * 0.95f;
    for (const auto& ln : wr.lines) {
      // Centred by its ink, which the wrap measured: an Arabic line's ink
      // reaches past its advance and would touch the frame.
      const Rect ink = Ui::ink(f, ln, px);
      c.text(*f, px, ln, {col_x + (col_w - ink.w) / 2 - ink.x, y}, st);
      y += lh;
    }
  }
  // Stars: the filled ones start from the reading side.
  for (int i = 0; i < 3; ++i) {
    // Arabic fills from the right: star 0 takes slot 2, so with two copies the gold stars are the
    // middle and right ones.
    const int slot = ar ? 2 - i : i;
    const Vec2 p(r.center().x + 42.0f * float(slot - 1.0f), star_y);
    Ui::star5(c, p, 13, i < have ? GOLD : Color(0.3f, 0.25f, 0.2f, 0.45f));
  }
  if (fusing) {
    const std::string_view fz = T::t("fuse_now");
    const float bw = Ui::ink(Ui::display(), fz, 19).w + 28;
    // Straddles the card's lower edge, 14 px on either side, which is why star_y is higher on a
    // fusing card.
    const Rect fr(r.center().x - bw / 2, r.y + r.h - 14, bw, 28);
    Ui::box(c, fr, GOLD, 14, INK, 3);
    text(c, fr.center(), fz, 19, INK, Align::Center, bw);
  }
}

// Paints the open offer from the pending choice and _cards_t, the time since it opened, which
// staggers the header, cards, tip and reroll button. The card rectangles stay at their settled
// places; the entrance is all in the pushed transforms.
void Hud::_draw_cards(Canvas& c) {
  const Sim::Squad* me = mv_->sim->squad(mv_->player);
  if (!me || !me->pending) return;
  const Sim::Offer& o = *me->pending;
  const float w = size_.x;
  const float pop = Ui::back(clamp01(_cards_t / 0.3));
  // The first pick outranks the fused header, so a squad that has not started sees the first-pick
  // text whatever the offer.
  const std::string_view head = !me->started ? T::t("pick_first") : o.fused ? T::t("pick_fused") : T::t("pick");
  // On its own plate: kill pops, damage numbers and the world show through otherwise.
  const Rect plate = _pick_plate(head);
  scaled(c, plate.center(), std::max(0.01f, pop));
  Ui::box(c, plate, Color(0.16f, 0.1f, 0.07f, 0.88f), plate.h / 2, INK, 3);
  text(c, plate.center(), head, 34, o.fused ? GOLD : CREAM, Align::Center, w - 40);
  c.pop_transform();
  if (_has("timer") && o.timer > 0.04) {
    const Rect bar = _timer_rect();
    Ui::box(c, bar, Color::rgb(0x3A2A22), 7, INK, 2);
    const float f = clamp01(o.timer / Defs::CHOICE_TIME);
    c.fill_round_rect({bar.x + 2, bar.y + 2, (bar.w - 4) * f, bar.h - 4}, 5, o.timer > 0.3 ? GOLD : RED);
  }
  for (int i = 0; i < int(std::min<size_t>(3, o.options.size())); ++i) {
    const Rect r = _card_rect(i);
    // Each card starts 0.07 s after the one before and takes 0.4 s: the third begins at 0.19 s and
    // settles at 0.59 s, rising from 460 px below.
    const float e = Ui::back(clamp01((_cards_t - 0.05 - 0.07 * i) / 0.4));
    const float k = 0.6f + 0.4f * e;
    const float wig = std::sin(2.2f * float(clock) + 1.7f * float(i)) * 3.0f;
    const Vec2 ctr = r.center() + Vec2(0.0f, (1.0f - e) * 460.0f + wig);
    // The tilt is proportional to i - 1, so the outer cards lean opposite ways and the middle one
    // comes in straight.
    c.push_transform(Ui::mat(ctr, k, (1 - e) * 0.3f * float(i - 1), ctr - r.center()));
    int have = 0;
    // Only living, unfused copies count towards a fusion. For a fused offer the count stays 0,
    // leaving its stars empty.
    if (!o.fused)
      for (const auto& u : me->units)
        if (u && u->alive && !u->fused && u->def_id == o.options[size_t(i)]) ++have;
    _draw_card_face(c, o.options[size_t(i)], r, have, true);
    if (o.fused) {
      const std::string_view ft = T::t("fused_tag");
      // The words come as a string_view with no promised terminator, so the length is passed
      // through %.*s.
      const std::string_view tag = _fmt("%.*s  ×%d", int(ft.size()), ft.data(), Defs::FUSE_COUNT);
      const float tw = Ui::ink(Ui::display(), tag, 21).w + 30;
      const Rect tr(r.center().x - tw / 2, r.y - 16 - 30, tw, 30);
      Ui::box(c, tr, GOLD, 14, INK, 3);
      text(c, tr.center(), tag, 21, INK, Align::Center, tw);
    }
    c.pop_transform();
  }
  if (!pick_tip.empty() && _cards_t > 0.5) {
    const std::string_view tip = T::t("tip_" + pick_tip);
    const float tw = Ui::ink(Ui::font_for(19), tip, 19).w + 64;
    const Rect tr(w / 2 - tw / 2, 140 - 21, tw, 42);
    Ui::box(c, tr, Color::rgb(0x1FA8A0), 21, INK, 3);
    text(c, tr.center(), tip, 19, Color::white(), Align::Center, tw);
  }
  if (_has("reroll") && _cards_t > 0.25) {
    const Rect rr = _reroll_rect();
    Ui::box(c, rr, me->rerolls > 0 ? Color::rgb(0x2F8CE8) : Color::rgb(0x5A6470), 18, INK, 4);
    const std::string_view rw = T::t("reroll");
    text(c, rr.center(), _fmt("%.*s  %d", int(rw.size()), rw.data(), me->rerolls), 26, Color::white(), Align::Center, rr.w);
  }
}

// Shrinks and turns the chosen card towards the player's squad over 0.38 s. The squared time makes
// it speed up: halfway through it has covered a quarter of the way. If the squad is gone it
// shrinks where it was. It is drawn as not live, so it has no glow, pill or power badge.
void Hud::_draw_picked(Canvas& c) {
  if (!picked) return;
  const Sim::Squad* me = mv_->sim->squad(mv_->player);
  const float t = float(std::min(picked->age / 0.38, 1.0));
  const Vec2 ctr = picked->from.center();
  Vec2 to = ctr;
  if (me) to = _screen({me->pos.x, 1.2f, me->pos.y});
  const Vec2 off = (to - ctr) * double(t * t);
  c.push_transform(Ui::mat(ctr, 1 - 0.85f * Ui::cubic(t), 0.8f * t, off));
  _draw_card_face(c, picked->id, picked->from, 0, false);
  c.pop_transform();
}

// ---- lost link ------------------------------------------------------------

void Hud::_draw_lost(Canvas& c) {
  const Link l = link();
  // Painted ahead of the link check so that the panel's dimming falls over it when the link drops.
  if (net_overlay && l.online && !results) _draw_net_line(c, l);
  if (!link_down()) return;
  const float w = size_.x, h = size_.y;
  c.fill_rect({0, 0, w, h}, Color(0.05f, 0.03f, 0.02f, 0.5f));
  const Rect p(w / 2 - 340, h / 2 - 125, 680, 250);
  Ui::shadow(c, p, 28);
  Ui::plate(c, p);
  if (!Ui::has_tex("plate")) Ui::box(c, p, Color::rgb(0x3B2A22), 28, INK, 5);
  const Color y = Color::rgb(0xFFD23F);
  // Any state but "failed" gets the waiting panel, which has no menu button; the return below
  // keeps the final message from being drawn over it.
  if (l.state != "failed") {
    text(c, {w / 2.0f, p.y + 62.0f}, T::t("net_rejoining"), 36, y, Align::Center, p.w - 40);
    const int lit = int(3 * clock) % 3;
    for (int i = 0; i < 3; ++i)
      c.circle({w / 2.0f + 30.0f * float(i - 1.0f), p.y + 120.0f}, i == lit ? 8.0f : 6.0f,
               Color(1, 1, 1, i == lit ? 1.0f : 0.4f));
    // Nothing plays on (or waits) for a server that refuses us outright.
    if (!l.no_server)
      text(c, {w / 2.0f, p.y + 180.0f}, T::t(l.trail ? "tr_net_waits" : "net_bot_plays"), 24, CREAM, Align::Center,
           p.w - 40);
    return;
  }
  std::string_view msg = T::t("net_lost");
  if (l.trail) msg = T::t("tr_net_lost");
  else if (l.error == "match_over") msg = T::t(l.ranked ? "net_match_over" : "net_match_ended");
  // One line when it fits at 26 px or more, else two lines broken between words.
  const float tw = p.w - 80;
  const int one = _fit_px(msg, 30, tw);
  // A message without a space cannot be split, so it stays on one line however small it has to be.
  if (one >= 26 || msg.find(' ') == std::string_view::npos) {
    text(c, {w / 2.0f, p.y + 66.0f}, msg, one, y, Align::Center, tw);
  } else {
    const FontPtr f = Ui::display();
    size_t cut = msg.size() / 2;
    for (size_t i = 0, best = msg.size(); f && i < msg.size(); ++i)
      if (msg[i] == ' ') {
        // Tries every space and keeps the break whose wider half is narrowest: halves of 310 and
        // 290 px beat 400 and 200. A space byte cannot occur inside a longer UTF-8 character, so
        // the break found here does not cut a letter.
        const float a = Ui::ink(f, msg.substr(0, i), 28).w, b = Ui::ink(f, msg.substr(i + 1), 28).w;
        const size_t worse = size_t(std::max(a, b));
        if (worse < best) best = worse, cut = i;
      }
    // The space itself is dropped by starting at cut + 1, and the min keeps substr from starting
    // past the end, which would throw.
    const std::string_view first = msg.substr(0, cut), second = msg.substr(std::min(msg.size(), cut + 1));
    // Both halves take the smaller of the two fitted sizes so they read as one message.
    const int px = std::min(_fit_px(first, 28, tw), _fit_px(second, 28, tw));
    text(c, {w / 2.0f, p.y + 48.0f}, first, px, y, Align::Center, tw);
    text(c, {w / 2.0f, p.y + 48.0f + 1.25f * float(px)}, second, px, y, Align::Center, tw);
  }
  const Rect b = _lost_rect();
  Ui::box(c, b, GOLD, 20, INK, 4);
  text(c, b.center(), T::t("menu"), 30, INK, Align::Center, b.w - 16);
}

// The developer's network line, along the bottom edge where no plate lives.
// The ping and the rates are drawn apart: one bidi paragraph would reorder
// the arrows, numbers and units around the Arabic words.
void Hud::_draw_net_line(Canvas& c, const Link& l) {
  const std::string ping = l.ping_ms >= 0 ? T::f("hud_ping", int(l.ping_ms)) : std::string(T::t("hud_ping_none"));
  const std::string rates = qv::format("↓ %.1f KB/s   ↑ %.2f KB/s", l.kb_in, l.kb_out);
  // An unknown ping is negative and so takes the calm colour; only a measured 120 ms or more turns
  // the line reddish.
  const Color col = l.ping_ms < 120.0 ? Color(1, 1, 1, 0.75f) : Color(1, 0.6f, 0.5f, 0.9f);
  constexpr int px = 15;
  const FontPtr f = Ui::font_for(px);
  const float pw = f ? Ui::ink(f, ping, px).w : 90.0f, rw = f ? Ui::ink(f, rates, px).w : 150.0f;
  const float gap = 24, total = pw + gap + rw, y = size_.y - 14.0f;
  const float x0 = size_.x / 2 - total / 2;
  // The ping leads on the reading side.
  const float ping_x = T::arabic() ? x0 + rw + gap : x0, rates_x = T::arabic() ? x0 : x0 + pw + gap;
  c.fill_round_rect({x0 - 12, y - 13, total + 24, 26}, 13, Color(0, 0, 0, 0.45f));
  text(c, {ping_x, y}, ping, px, col, Align::Left, pw + 4);
  text(c, {rates_x, y}, rates, px, col, Align::Left, rw + 4);
  // The dot sits in the middle of the gap, after whichever text is on the left: the rates in
  // Arabic, the ping otherwise.
  text(c, {x0 + (T::arabic() ? rw : pw) + gap / 2, y}, "·", px, col, Align::Center, gap);
}

// Moves each gem or coin along an eased line with a sine arc on top, 60 px high at half time and
// zero at both ends. A record older than 0.55 s is held at its target.
void Hud::_draw_flies(Canvas& c) {
  for (const Fly& f : flies) {
    const float t = float(std::min(1.0, f.age / 0.55));
    const float e = Ui::cubic(t);
    const Vec2 p = f.from + (f.to - f.from) * double(e) - Vec2(0.0f, std::sin(m::PI_F * t) * 60.0f);
    if (f.gem) Ui::gem(c, p, 13 * 0.5f);
    else Ui::coin(c, p, 13 * 0.5f);
  }
}

}  // namespace qv
