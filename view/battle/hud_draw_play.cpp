// The heads-up layer's play overlays: the top bar with its plates and
// ranking, the short shows (banner, feed, knock-out plate, fused show) and the
// minimap with its big map. The marks over the world are in hud_draw_world.cpp.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/format.hpp"
#include "core/qmath.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/art/unit_view.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_view.hpp"

namespace qv {

namespace {


// Takes a double so ages and times can be passed straight in; a fade that has run past its end
// stays at 0 or 1.
float clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }

// Takes p.y as the middle of the line and moves the label down by 0.36 of the text size to match,
// so a 42 px clock text is placed 15.12 px below the plate's centre. Callers can therefore pass a
// box centre directly.
void text(Canvas& c, Vec2 p, std::string_view s, int px, Color col, Align a = Align::Center, float width = 400.0f) {
  Ui::label(c, {p.x, p.y + 0.36f * float(px)}, s, px, col, width, a, false);
}

void cross(Canvas& c, Vec2 p, float reach, float w, Color col) {
  c.line(p - Vec2(reach, reach), p + Vec2(reach, reach), col, w);
  c.line(p - Vec2(reach, -reach), p + Vec2(reach, -reach), col, w);
}

bool overlaps(const Rect& a, const Rect& b) { return !a.intersect(b).empty(); }

}  // namespace

// Draws in painter's order, from the screen-edge warnings up to the short shows. Besides drawing
// it advances state: rolling, chip_last, rows_y and last_sec_ change here, and the easing uses
// dt_last, so it expects one call per frame. It also leaves _left_end and _right_end at the bottom
// of the two side columns for other drawing to place itself under.
void Hud::_draw_top(Canvas& c) {
  Sim& sim = *mv_->sim;
  const Sim::Squad* me = sim.squad(mv_->player);
  const float w = size_.x, h = size_.y;
  const bool ar = T::arabic();
  // The null test on me comes first, so the blocks guarded by live can dereference me without
  // testing it again.
  const bool live = me && me->alive && me->started && !results;
  // 1. Low health.
  if (live && sim.squad_health(*me) < 0.3) {
    // The alpha swings between 0.12 and 0.32, a little more than once a second.
    const float a = 0.22f + 0.1f * std::sin(7 * float(clock));
    // Six strokes share one rectangle while their width grows from 12 to 72 and their alpha falls
    // to a sixth. They overlap most at the border, which makes a soft edge out of flat strokes.
    for (int i = 0; i < 6; ++i)
      c.stroke_rect({0, 0, w, h}, Color(0.9f, 0.1f, 0.1f, a * (1 - float(i) / 6) * 0.6f), 12.0f * float(i + 1));
  }
  // 2. Outside the storm.
  if (live && sim.storm_on() && !sim.in_storm_square(me->pos)) {
    // The longer the squad stays outside, the stronger and faster the warning: storm_t of 3 gives
    // a base alpha of 0.38 and a rate of 5.5, and the base stops at 0.55 once storm_t is near 5.8.
    const float s = float(me->storm_t);
    const float a = std::clamp(0.2f + 0.06f * s, 0.2f, 0.55f) * (0.6f + 0.4f * std::abs(std::sin(float(clock) * (4 + 0.5f * s))));
    // The far end of the gradient keeps the same colour with zero alpha, so the band fades out
    // without shifting its hue.
    const Color o(1, 0.45f, 0.1f, a), z(1, 0.45f, 0.1f, 0);
    c.fill_rect_vertical({0, 0, w, 130}, o, z);
    c.fill_rect_vertical({0, h - 130, w, 130}, z, o);
  }
  const double left = sim.remaining();
  // 3. The last ten seconds.
  if (!results && left > 0 && left <= 10) {
    // Rounding up keeps a number on screen for the whole second it stands for: 9.2 s left shows
    // 10, and 0.3 s left still shows 1.
    const int sec = int(std::ceil(left));
    // last_sec_ remembers the second already announced; without it the tick would be triggered on
    // every frame of that second.
    if (sec != last_sec_ && mv_->feedback) {
      mv_->feedback->feel("tick");
      mv_->feedback->play("tick", 0.0f, 0.05);
    }
    last_sec_ = sec;
    // b climbs from 0 to 1 within a second. With 9.2 s left it is 0.8, so the number is scaled to
    // 118/150 and its alpha is 0.44; the next number starts again at full size and strength.
    const float b = float(1 - (left - std::floor(left)));
    const Vec2 p(w / 2.0f, 0.42f * h);
    c.push_transform(Ui::mat(p, (150 - 40 * b) / 150));
    text(c, p, _fmt("%d", sec), 150, Color(1, 0.9f, 0.36f, 1 - 0.7f * b), Align::Center, 400);
    c.pop_transform();
  }
  // 4. The red edge of the final stretch.
  if (!results && sim.final_stretch()) {
    // The sine gives one beat a second, zero on whole seconds and 1 halfway between them. The cube
    // narrows the beat, so the edge flashes rather than sways.
    const float b = std::pow(std::abs(std::sin(m::PI_F * float(left))), 3.0f);
    const bool last = left <= 10;
    const float depth = last ? 150 : 110, a = last ? 0.26f + 0.34f * b : 0.16f + 0.2f * b;
    const Color r(1, 0.12f, 0.1f, a), z(1, 0.12f, 0.1f, 0);
    c.fill_rect_vertical({0, 0, w, depth}, r, z);
    c.fill_rect_vertical({0, h - depth, w, depth}, z, r);
  }
  // A guided match leaves out the clock, the twist tag and the ranking, while the plates, keys and
  // chips below follow their own conditions.
  const bool guided = mv_->tutorial != nullptr;
  // 5. The clock.
  if (!guided) {
    const Rect r(w / 2 - 96, 36, 192, 68);
    const bool fin = sim.final_stretch();
    // In the final stretch the plate swells through each second and snaps back, by up to 7
    // percent, or 20 percent in the last ten seconds.
    const float pulse = fin ? 1 + float(1 - (left - std::floor(left))) * (left <= 10 ? 0.2f : 0.07f) : 1.0f;
    c.push_transform(Ui::mat({w / 2.0f, 70.0f}, pulse));
    Ui::shadow(c, r, 20);
    Ui::nine(c, "plate", r, fin ? Color(1, 0.5f, 0.45f) : Color::white());
    if (!Ui::has_tex("plate")) Ui::box(c, r, Color::rgb(0x3B2A22), 20, INK, 4);
    // The floor at zero keeps a finished match from showing a negative time. 61.2 s is rounded up
    // to 62 and reads 1:02.
    const int s = std::max(0, int(std::ceil(left)));
    text(c, r.center(), _fmt("%d:%02d", s / 60, s % 60), 42, fin ? Color::rgb(0xFFE2DC) : CREAM, Align::Center, 180);
    c.pop_transform();
  }
  // 6. The twist tag.
  twist_rect = {};
  // twist_rect is emptied just above, so it has an area only in frames that really draw the tag.
  if (!sim.mod.empty() && !guided && !results) {
    const std::string_view name = T::t("mod_" + sim.mod), eff = T::t("mods_" + sim.mod);
    const FontPtr f = Ui::font_for(18);
    const float nw = Ui::ink(f, name, 18).w, ew = Ui::ink(f, eff, 18).w;
    // The width is 44 for the icon, the name, a 22 gap that holds the dot at its middle, the
    // effect text and an 18 end margin. A name of 80 and an effect of 120 make 284.
    const float tw = 44 + nw + 22 + ew + 18;
    twist_rect = {w / 2 - tw / 2, 102 - 17, tw, 34};
    Ui::box(c, twist_rect, Color::rgb(0x5B2E8C), 17, INK, 3);
    // x0 is the edge where reading starts and dir points into the tag, so the same offsets serve
    // both writing directions. For Arabic the whole row is mirrored, not just the words.
    const float dir = ar ? -1.0f : 1.0f, x0 = ar ? twist_rect.x + tw : twist_rect.x;
    const Vec2 ic(x0 + dir * 22.0f, 102.0f);
    if (sim.mod == "gem_rush") Ui::gem(c, ic, 30 / 2.9f);
    else Ui::icon(c, sim.mod == "bargain" ? "power_discount" : "coin", ic, 30);
    const float nx = x0 + dir * (44 + nw / 2);
    text(c, {nx, 102.0f}, name, 18, Color::white(), Align::Center, nw + 4);
    c.circle({x0 + dir * (44.0f + nw + 11.0f), 102.0f}, 3, Color(1, 1, 1, 0.6f));
    text(c, {x0 + dir * (44.0f + nw + 22.0f + ew / 2.0f), 102.0f}, eff, 18, Color::rgb(0xFFD84A), Align::Center, ew + 4);
  }
  const bool trail = mv_->trail.is_object() && !mv_->trail.empty();
  // Eases a shown number toward its true value. A key seen for the first time starts at the truth,
  // so nothing counts up from zero. The exponential step depends on elapsed time and not on the
  // frame count: going from 100 to 150 with a 1/60 s frame gives about 109. Within 0.6 it snaps,
  // which ends the otherwise endless approach.
  auto roll = [&](std::string_view key, double truth) {
    auto it = rolling.find(key);
    if (it == rolling.end()) it = rolling.emplace(std::string(key), truth).first;
    double& v = it->second;
    v += (truth - v) * (1 - std::exp(-12 * dt_last));
    if (std::abs(truth - v) < 0.6) v = truth;
    return int(std::lround(v));
  };
  // A name without a stored bump gives scale 1, so callers can wrap their plate in the transform
  // without checking first.
  auto bump = [&](std::string_view n) {
    auto it = _bumps.find(n);
    return it == _bumps.end() ? 1.0f : Ui::bump(float(it->second));
  };
  // 7. Gem and coin plates.
  if (me && !trail) {
    c.push_transform(Ui::mat({120.0f, 70.0f}, bump("gem")));
    Ui::box(c, {30, 42, 184, 56}, Color(0.16f, 0.1f, 0.07f, PLATE_A), 26, INK, 4);
    Ui::gem(c, {58.0f, 70.0f}, 56 / 2.9f);
    text(c, {146.0f, 70.0f}, _fmt("%d", roll("gems", me->gems)), 36, CREAM, Align::Center, 112);
    c.pop_transform();
    c.push_transform(Ui::mat({w - 120.0f, 70.0f}, bump("coin")));
    Ui::box(c, {w - 214, 42, 184, 56}, Color(0.16f, 0.1f, 0.07f, PLATE_A), 26, INK, 4);
    Ui::coin(c, {w - 186.0f, 70.0f}, 52 / 2.5f);
    text(c, {w - 100.0f, 70.0f}, _fmt("%d", roll("coins", me->coins)), 36, CREAM, Align::Center, 112);
    c.pop_transform();
  }
  // 8. Keys under the coin plate, lower while the price plate takes its place.
  float y0 = price_plate_shown() ? 156 : 108;
  // Zero means the right column is empty. The key plate and the chips each overwrite it with their
  // own bottom edge, so the last one drawn decides.
  _right_end = 0;
  if (me && me->keys > 0) {
    Ui::box(c, {w - 144, y0, 114, 46}, Color(0.16f, 0.1f, 0.07f, PLATE_A), 22, INK, 3);
    key_icon(c, {w - 116.0f, y0 + 23.0f}, 46);
    text(c, {w - 70.0f, y0 + 23.0f}, _fmt("%d", me->keys), 30, CREAM, Align::Center, 60);
    _right_end = y0 + 46;
    // The 46 high plate plus a gap of 6 moves the chips down.
    y0 += 52;
  }
  // 9. Bonus chips.
  if (live) {
    const SquadBonuses& b = sim.bonuses(*me);
    struct Chip {
      std::string_view key;
      double v;
      bool pct;
    };
    // Speed, haste and gems are fractions shown as percentages, so 0.15 becomes 15; heal is passed
    // on as it is and printed without the percent sign. The key also names the icon branch, the
    // stored value and the bump.
    const Chip chips[4] = {{"speed", b.speed * 100, true}, {"haste", b.haste * 100, true}, {"heal", b.heal, false},
                           {"gems", b.gems * 100, true}};
    float y = y0 + 4;
    for (const Chip& ch : chips) {
      // A bonus that comes to zero takes no row, so the chips below close up. Its chip_last entry
      // is left alone, and it will not bump if it returns with the same value.
      const int v = chip_value(ch.v);
      if (v <= 0) continue;
      auto it = chip_last.find(ch.key);
      // A first appearance counts as a change, so a new chip bumps too. The value is stored at
      // once, which keeps the bump from restarting every frame.
      if (it == chip_last.end() || it->second != v) {
        _bump(_fmt("b_%.*s", int(ch.key.size()), ch.key.data()));
        if (it == chip_last.end()) chip_last.emplace(std::string(ch.key), v);
        else it->second = v;
      }
      const Rect r(w - 134, y, 104, 32);
      // The b_ prefix keeps chip bumps apart from those of the gem and coin plates, which share
      // the same table.
      c.push_transform(Ui::mat(r.center(), bump(_fmt("b_%.*s", int(ch.key.size()), ch.key.data()))));
      Ui::box(c, r, Color(0.16f, 0.1f, 0.07f, PLATE_A), 16, INK, 3);
      const Vec2 ic(r.x + 20.0f, r.center().y);
      if (ch.key == "speed") Ui::icon(c, "boot", ic, 30);
      else if (ch.key == "haste") cross(c, ic, 8, 4, Color::rgb(0xE9EEF5));
      else if (ch.key == "heal") {
        c.line(ic - Vec2(9.0f, 0.0f), ic + Vec2(9.0f, 0.0f), Color::rgb(0x5CE08A), 5);
        c.line(ic - Vec2(0.0f, 9.0f), ic + Vec2(0.0f, 9.0f), Color::rgb(0x5CE08A), 5);
      } else Ui::gem(c, ic, 28 / 2.9f);
      text(c, {r.x + 34.0f, r.center().y}, _fmt(ch.pct ? "+%d%%" : "+%d", v), 18, CREAM,
           Align::Left, 70);
      c.pop_transform();
      _right_end = r.bottom();
      y += 38;
    }
  }
  // 10. The ranking: the top three and the player.
  _left_end = 196;
  if (!guided && !results) {
    // rank holds squad indexes with the best first, so a position in it is a place and the value
    // there is what sim.squad takes. my_place counts from 1 and stays 0 if the player is not
    // ranked.
    const auto& rank = _rank();
    int rows[4], n = 0, my_place = 0;
    for (int i = 0; i < int(rank.size()); ++i)
      if (rank[size_t(i)] == mv_->player) my_place = i + 1;
    for (int i = 0; i < std::min<int>(3, int(rank.size())); ++i) rows[n++] = i;
    // rows has room for four: the top three and one extra for a player further down. In seventh
    // place the extra entry is 6; in the top three the player already has a row.
    if (my_place >= 4) rows[n++] = my_place - 1;
    // A rejoin's first snapshot may reorder the whole box: its rows take
    // their places at once rather than slide across each other.
    const int fresh = mv_->net && mv_->net->sim ? mv_->net->sim->fresh : 0;
    if (fresh != rows_fresh) {
      rows_y.clear();
      rows_fresh = fresh;
    }
    if (n > 0) {
      Ui::nine(c, "plate", {24, 110, 258, 20 + 34.0f * float(n)}, Color(1, 1, 1, PLATE_A));
      if (!Ui::has_tex("plate"))
        Ui::box(c, {24, 110, 258, 20 + 34.0f * float(n)}, Color(0.23f, 0.16f, 0.13f, PLATE_A), 16, INK, 3);
      // This equals the bottom of the plate: with four rows it is 110 + 156 = 266. The fused card
      // and the feed are placed from it.
      _left_end = 130 + 34.0f * float(n);
      for (int r = 0; r < n; ++r) {
        const int place = rows[r], idx = rank[size_t(place)];
        const Sim::Squad* s = sim.squad(idx);
        if (!s) continue;
        const float slot_y = 137 + 34.0f * float(r);
        // The y is stored by squad and not by row, so when two squads swap places their rows glide
        // past each other. A squad new to the box starts in its slot instead of sliding in.
        auto it = rows_y.find(idx);
        if (it == rows_y.end()) it = rows_y.emplace(idx, slot_y).first;
        it->second += (slot_y - it->second) * float(1 - std::exp(-10 * dt_last));
        const float y = it->second;
        const bool mine = idx == mv_->player;
        // The highlight uses the eased y, so it travels with the player's row.
        if (mine) c.fill_round_rect({32, y - 15, 242, 30}, 8, Color::rgb(0x2F6FB8));
        const float a = s->alive ? 1.0f : 0.5f;
        Ui::medal(c, {50.0f, y}, place + 1, 11);
        // With autoplay on, the player's own row shows the squad name instead of the word for
        // "you".
        const std::string_view nm = mine && !mv_->autoplay ? T::t("you") : std::string_view(s->name);
        text(c, {70.0f, y}, nm, _fit_px(nm, 22, 128), CREAM.with_alpha(a), Align::Left, 128);
        Ui::gem(c, {220.0f, y}, 26 / 2.9f);
        text(c, {268.0f, y}, _fmt("%d", s->gems), 22, CREAM.with_alpha(a), Align::Right, 40);
      }
    }
  }
  // This has to come after the ranking, because the fused card and the feed start from the
  // _left_end worked out above.
  _draw_shows(c);
}

// Finds a free place for the banner's picture. An empty rectangle means there is nothing to draw:
// no banner, no picture named, the texture missing, or no room.
Rect Hud::_banner_art() const {
  if (!banner_now || banner_now->art.empty() || !_has("banner")) return {};
  const TexturePtr pic = Ui::tex(banner_now->art);
  if (!pic) return {};
  const float w = size_.x, aspect = float(pic->width()) / float(std::max(1, pic->height()));
  const float tw = _banner_plate().w;
  const bool ar = T::arabic();
  // Beside the plate on its reading side, else the other, smaller where
  // it must; never on the ranking, the minimap or a plate of the top bar
  // (with no room anywhere it is left out).
  _top_plates(plates_);
  // The side is the outer loop, so all three heights are tried on the reading side before the
  // other side gets a turn. A smaller picture on the preferred side wins over a larger one
  // opposite.
  for (const float side : {ar ? 1.0f : -1.0f, ar ? -1.0f : 1.0f})
    for (const float ph : {190.0f, 150.0f, 120.0f}) {
      // The picture sits 28 clear of the plate. With a plate 400 wide and a square picture of 190,
      // its centre is 200 + 28 + 95 = 323 from the middle of the screen.
      const float pw = ph * aspect, cx = w / 2 + side * (tw / 2 + 28 + pw / 2);
      const Rect at{cx - pw / 2, std::max(150 - ph / 2, 110.0f), pw, ph};
      if (at.x < 0 || at.right() > w ||
          std::any_of(plates_.begin(), plates_.end(), [&](const Rect& r) { return overlaps(at.grown(6), r); }))
        continue;
      return at;
    }
  return {};
}

// Draws the shows from fused show to feed. The order matters for the feed, which must know whether
// the small fused card is up and where it ends.
void Hud::_draw_shows(Canvas& c) {
  const float w = size_.x;
  const bool ar = T::arabic();
  // The fused show: big in the middle, then small under the ranking.
  float fused_bottom = -1;
  if (fuse) {
    // The timing and placing come from fused_look alone; the two drawing functions just paint what
    // it returns. During the shrink both parts are on together.
    const FusedLook l = fused_look(*fuse, size_, _left_end);
    if (l.big_on) _draw_fused_big(c, l);
    if (l.card_on) {
      _draw_fused_card(c, l);
      fused_bottom = l.card.bottom();
    }
  }
  // The knock-out plate.
  if (knock) {
    const double t = knock->age;
    // out stays at 1 until the last 0.3 s and then falls to 0, fading and shrinking the plate
    // together.
    const float out = clamp01((KNOCK_LIFE - t) / 0.3);
    const std::string s = T::f("you_busted_squad", knock->text);
    const float tw = Ui::ink(Ui::display(), s, 34).w + 130;
    const Vec2 p(w / 2.0f, 214.0f);
    // The plate slams in from 1.9 times its size during the first 0.2 s, and shrinks toward 0.7 as
    // out runs down.
    c.push_transform(Ui::mat(p, (1 + 0.9f * (1 - Ui::cubic(clamp01(t / 0.2)))) * (0.7f + 0.3f * out)));
    Ui::box(c, {p.x - tw / 2, p.y - 40, tw, 80}, Color(0.16f, 0.08f, 0.07f, PLATE_A * out), 40, INK.with_alpha(out), 4);
    const Vec2 f(ar ? p.x + tw / 2.0f - 44.0f : p.x - tw / 2.0f + 44.0f, p.y);
    c.circle(f, 31, INK.with_alpha(out));
    c.circle(f, 27, Color(0.55f, 0.5f, 0.48f, out));
    const std::string_view fid = face_id(knock->text);
    Ui::trait_icon(c, fid, f, 9, Color(0.6f, 0.6f, 0.6f, out));
    // The two strokes that cross out the face start at 0.16 s and 0.25 s and take 0.1 s each, so
    // the second begins just before the first is done.
    for (int i = 0; i < 2; ++i) {
      const double t0 = i == 0 ? 0.16 : 0.25;
      const float g = clamp01((t - t0) / 0.1);
      if (g <= 0) continue;
      const Vec2 d = i == 0 ? Vec2(1.0f, 1.0f) : Vec2(1.0f, -1.0f);
      // The stroke grows from one corner: at g = 0.5 it has reached the centre of the face, and at
      // 1 it ends 18 past it on both axes.
      const Vec2 a0 = f - d * 18.0, a1 = a0 + d * double(36 * g);
      c.line(a0, a1, INK.with_alpha(out), 13);
      c.line(a0, a1, Color(1, 0.25f, 0.2f, out), 8);
    }
    text(c, {p.x + (ar ? -30.0f : 30.0f), p.y}, s, 34, Color(0.75f, 1, 0.75f, out), Align::Center, tw - 80);
    c.pop_transform();
  }
  // The banner, or the play hint.
  if (banner_now && _has("banner")) {
    const double t = banner_now->age;
    // The smaller ramp wins: the banner fades in over the first 0.25 s and out over the last 0.5 s
    // of its life.
    const float a = clamp01(std::min(4 * t, 2 * (BANNER_LIFE - t)));
    const float lift = t > 2.8 ? float(120 * (t - 2.8)) : 0.0f;
    // The lower limit keeps the scale above zero on the first frame, where the transform would
    // otherwise collapse to nothing.
    c.push_transform(Ui::mat({w / 2.0f, 146.0f}, std::max(0.01f, Ui::back(clamp01(t / 0.3))), 0, {0.0f, -lift}));
    // On a plate of its own, as the other event plates: the world shows through bare text.
    const Rect plate = _banner_plate();
    const int px = _banner_px();
    Ui::box(c, plate, Color(0.16f, 0.1f, 0.07f, PLATE_A * a), plate.h / 2, INK.with_alpha(a), 4);
    Ui::put(c, plate, banner_now->text, px, banner_now->col.with_alpha(a), float(std::max(4, px / 5)), false,
            Ui::display());
    // Drawn inside the banner's transform, so the picture pops, lifts and fades along with the
    // plate.
    if (const Rect at = _banner_art(); !at.empty()) {
      // The hop is up to 6 px high at first, weakens from 0.6 s on and is gone at 1.6 s.
      const float hop = std::abs(std::sin(6 * float(t))) * 6 * clamp01(1.6 - t);
      c.image(Ui::tex(banner_now->art), at.moved({0.0f, -hop}), Color(1, 1, 1, a));
    }
    c.pop_transform();
  } else if (const Sim::Squad* me = mv_->sim->squad(mv_->player);
             me && me->started && hint_age < 9 && !mv_->autoplay && !mv_->tutorial && mv_->go_age >= 0) {
    // Full strength until about 8.3 s, then a fade that reaches zero at 9 s, where the condition
    // above drops the hint.
    text(c, {w / 2.0f, 158.0f}, T::t("stop_to_attack"), 30, CREAM.with_alpha(clamp01((9 - hint_age) * 1.5)), Align::Center,
         w - 40);
  }
  // The feed.
  float y;
  if (mv_->tutorial) {
    // The knock-out plate reaches down to 254 at full size, so the centred lines move from 200 to
    // 286 while it is up.
    y = knock ? 286 : 200;
    for (const auto& f : feeds) {
      text(c, {w / 2.0f, y}, f.text, 26, Color(1, 0.82f, 0.78f, clamp01((FEED_LIFE - f.age) * 2)), Align::Center, w - 80);
      y += 32;
    }
  } else {
    // fused_bottom keeps its -1 when no card was drawn, and then the feed hangs under the ranking
    // instead of under the card.
    y = 30 + (fused_bottom > 0 ? fused_bottom : _left_end);
    for (const auto& f : feeds) {
      const Color col(1, 0.82f, 0.78f, clamp01((FEED_LIFE - f.age) * 2));
      text(c, {ar ? 374.0f : 34.0f, y}, f.text, 20, col, ar ? Align::Right : Align::Left, 340);
      y += 26;
    }
  }
}

// ---- fused show -----------------------------------------------------------

Hud::FusedLook Hud::fused_look(const Fused& f, Vec2 size, float left_end) {
  // A function of the show, the screen size and the ranking's bottom edge, with no drawing. Here a
  // is the time since the shrink began and is negative before it.
  FusedLook l;
  const double t = f.age, a = t - f.shrink;
  l.card = {30, left_end + 12, FUSED_CARD_W, FUSED_CARD_H};
  // The big show lasts through the shrink itself. A show without the big flag skips this and goes
  // straight to the card.
  if (f.big && t < f.shrink + FUSED_SHRINK) {
    l.big_on = true;
    l.s = a > 0 ? Ui::cubic(float(a / FUSED_SHRINK)) : 0.0f;
    // The scale goes from 1 down to 0.22 as s goes from 0 to 1; at s = 0.5 it is 0.61.
    l.k = 1 + (0.22f - 1) * l.s;
    const Vec2 mid(size.x / 2, size.y / 2);
    // Uses the same s as the scale, so the picture arrives at the card's centre just as it reaches
    // its smallest size.
    l.centre = mid + (l.card.center() - mid) * double(l.s);
  }
  // The card starts as the shrink starts, so it fades in while the big picture is still flying
  // toward it.
  if (t > f.shrink) {
    const float out = clamp01((FUSED_LIFE - t) / 0.3);
    l.card_on = true;
    l.card_scale = Ui::back(float(a / 0.25)) * (0.85f + 0.15f * out);
    l.card_alpha = out * clamp01(a / 0.12);
    // Without a big show to announce it, the card gets a ring that grows from radius 40 to 220
    // within half a second.
    if (!f.big && a < 0.5) l.ring = float(40 + 360 * a);
  }
  return l;
}

namespace {

// "3" for a whole factor, "3.3" otherwise.
std::string factor_text(double v) {
  // Rounding to one decimal comes before the whole-number test, so 2.96 becomes 3 and prints
  // without a decimal, while 3.26 prints as 3.3.
  const double r = std::round(v * 10) / 10;
  char b[24];
  if (r == std::floor(r)) std::snprintf(b, sizeof b, "×%d", int(r));
  else std::snprintf(b, sizeof b, "×%.1f", r);
  return b;
}

// Two circles make the lobes and a triangle the point; they overlap, so with a translucent colour
// the shared areas come out denser.
void heart(Canvas& c, Vec2 p, float r, Color col) {
  c.circle(p + Vec2(-0.5f * r, -0.25f * r), 0.55f * r, col);
  c.circle(p + Vec2(0.5f * r, -0.25f * r), 0.55f * r, col);
  const Vec2 pts[3] = {p + Vec2(-1.02f * r, -0.05f * r), p + Vec2(1.02f * r, -0.05f * r), p + Vec2(0.0f, r)};
  c.polygon(pts, col);
}

}  // namespace

// Reads fuse without a test, so it may be called only while a fused show exists. Everything is
// drawn at full size around the centre, and the one transform shrinks and the one alpha fades the
// lot.
void Hud::_draw_fused_big(Canvas& c, const FusedLook& l) {
  const float t = float(fuse->age), al = 1 - l.s;
  const Vec2 o = l.centre;
  c.push_transform(Ui::mat(o, l.k));
  // The glow, breathing.
  const float gr = 330 * Ui::cubic(t / 0.2f) * (1 + 0.05f * std::sin(9 * t));
  if (TexturePtr g = Ui::tex("glow"); g && gr > 0)
    c.image(g, {o.x - gr, o.y - gr, 2 * gr, 2 * gr}, GOLD.with_alpha(0.75f * al));
  else if (gr > 0)
    c.circle(o, 0.6f * gr, GOLD.with_alpha(0.3f * al));
  // Rays, each widening to its tip and fading outward.
  const float reach = Ui::cubic(t / 0.25f);
  for (int i = 0; i < 14; ++i) {
    const float ang = 2 * m::PI_F * float(i) / 14 + 0.2f;
    // The fractional part of 0.37 i scatters the ray lengths without random numbers, so a ray
    // keeps its length from frame to frame. Ray 3 gives 0.11 and a full length of about 220.
    const float frac = 0.37f * float(i) - std::floor(0.37f * float(i));
    const float len = (210 + 90 * frac) * reach;
    // Rays start 50 from the centre; a shorter one would have its tip behind its base.
    if (len <= 50) continue;
    const Vec2 d(std::cos(ang), std::sin(ang)), n(-d.y, d.x);
    const float ra = 0.5f * (0.4f + 0.6f * std::abs(std::sin(5 * t + 2.3f * float(i)))) * al;
    // The ray is 4 wide at the base and 26 at the tip. The colours below follow this same corner
    // order, so the two tip corners are the transparent ones.
    const Vec2 pts[4] = {o + d * 50.0 + n * 2.0, o + d * double(len) + n * 13.0, o + d * double(len) - n * 13.0,
                         o + d * 50.0 - n * 2.0};
    const Color in = Color(1, 0.93f, 0.62f, ra), tip = in.with_alpha(0);
    const Color cols[4] = {in, tip, tip, in};
    c.polygon(pts, cols);
  }
  // Two rings, the second 0.1 s later.
  for (int j = 0; j < 2; ++j) {
    const float rt = t - 0.1f * float(j);
    if (rt < 0 || rt > 0.55f) continue;
    const float f = 1 - rt / 0.55f;
    // Over its 0.55 s a ring grows from radius 40 to about 380, while its line thins from 14 to 2
    // and fades out.
    c.circle_line(o, 40 + 620 * rt, Color(1, 0.9f, 0.5f, 0.8f * f * al), 2 + 12 * f);
  }
  // The fighter, slammed in.
  const float slam = 1.7f - 0.7f * Ui::cubic(t / 0.22f);
  if (TexturePtr a = _art(fuse->id); a && a->width() > 0 && a->height() > 0) {
    // Fits the art into 270 by 250 without distortion, then applies the slam, which comes down
    // from 1.7 to 1. Art of 540 by 400 gets the factor 0.5 and ends at 270 by 200.
    const float fk = std::min(270.0f / float(a->width()), 250.0f / float(a->height())) * slam;
    const float aw = float(a->width()) * fk, ah = float(a->height()) * fk;
    c.image(a, {o.x - aw / 2, o.y - ah / 2, aw, ah}, Color(1, 1, 1, al));
  } else if (TexturePtr p = _portrait(fuse->id)) {
    const float side = 240 * slam;
    c.image(p, {o.x - side / 2, o.y - side / 2, side, side}, Color(1, 1, 1, al));
  } else {
    // The last resort when the unit has neither usable art nor a portrait.
    Ui::trait_icon(c, fuse->id, o, 30 * slam, Color(1, 1, 1, al));
  }
  // The words, each popping in on its own beat.
  const auto pop = [&](float from, Vec2 at, std::string_view s, int px, Color col) {
    const float p = Ui::back((t - from) / 0.25f);
    if (t < from || p <= 0.01f) return;
    c.push_transform(Ui::mat(at, p));
    text(c, at, s, px, col.with_alpha(al), Align::Center, size_.x - 40);
    c.pop_transform();
  };
  // The title lands at 0.08 s and the name at 0.2 s; both sit inside the outer transform and
  // shrink with the picture.
  pop(0.08f, o - Vec2(0.0f, 130.0f), T::t("fused"), 62, GOLD);
  pop(0.2f, o + Vec2(0.0f, 166.0f), qv::format("%s %s", T::t("hero"), T::unit_name(fuse->id)), 38, Color::white());
  Ui::sparkles(c, o, {230.0f, 200.0f}, t, 18, GOLD.with_alpha(al));
  c.pop_transform();
}

// Like the big show, this needs fuse to be set. The ring is drawn first and outside the card's
// transform, so the pop of the card does not distort its radius.
void Hud::_draw_fused_card(Canvas& c, const FusedLook& l) {
  const bool ar = T::arabic();
  const Rect& r = l.card;
  const float al = l.card_alpha;
  if (l.ring >= 0)
    c.circle_line(r.center(), l.ring, Color(1, 0.9f, 0.6f, 0.7f * clamp01(1 - (l.ring - 40) / 180)), 5);
  // Leaving before the push keeps push and pop balanced, and avoids a transform with a zero or
  // negative scale.
  if (al <= 0 || l.card_scale <= 0) return;
  c.push_transform(Ui::mat(r.center(), l.card_scale));
  Ui::box(c, r, Color(0.16f, 0.08f, 0.05f, 0.92f * al), 22, Color(1, 0.82f, 0.25f, al), 4);
  // Everything runs from the start side: the face, the name, the chips.
  const auto from_start = [&](float in) { return ar ? r.right() - in : r.x + in; };
  const Vec2 face(from_start(36), r.center().y);
  c.circle(face, 27, INK.with_alpha(al));
  c.circle(face, 24, CREAM.with_alpha(al));
  if (TexturePtr p = _portrait(fuse->id)) c.image(p, {face.x - 24, face.y - 24, 48, 48}, Color(1, 1, 1, al), {107, 78, 160, 160});
  else Ui::trait_icon(c, fuse->id, face, 8, Color(1, 1, 1, al));
  // The room for the name is the card's width less 72 for the face and 12 at the far end; _fit_px
  // then picks a text size for that room.
  const float tx = from_start(72), tw = r.w - 72 - 12;
  const std::string name(qv::format("%s %s", T::t("hero"), T::unit_name(fuse->id)));
  text(c, {tx, r.y + 20}, name, _fit_px(name, 22, tw), Color(1, 0.86f, 0.3f, al), ar ? Align::Right : Align::Left, tw);
  const float cy = r.y + 47;
  const std::string hp = factor_text(Defs::FUSE_HP), dmg = factor_text(Defs::FUSE_DMG);
  const float sgn = ar ? -1.0f : 1.0f;
  // The two chips stand 84 apart from the start side. Their values follow 16 further on in the
  // reading direction, which sgn flips for Arabic.
  const Vec2 h(from_start(84), cy), d(from_start(84 + 84), cy);
  heart(c, h, 10, Color(0.92f, 0.2f, 0.2f, al));
  text(c, h + Vec2(sgn * 16, 0.0f), hp, 22, Color::white().with_alpha(al), ar ? Align::Right : Align::Left, 60);
  Ui::power_icon(c, "dash", d, 9, Color::white().with_alpha(al));
  text(c, d + Vec2(sgn * 16, 0.0f), dmg, 22, Color::white().with_alpha(al), ar ? Align::Right : Align::Left, 60);
  c.pop_transform();
}

// ---- minimap --------------------------------------------------------------

namespace {

// A plane point onto the map square: (p + half) / (2 half), plane y downward.
Vec2 on_map(Vec2 p, double half, const Rect& r) {
  // The plane's origin falls on the middle of the map. With half = 50 and a map 200 wide, x = 25
  // lands 150 from the left edge. Points outside the plane land outside the square, so callers
  // that need a limit must clamp.
  return {r.x + float((p.x + half) / (2 * half)) * r.w, r.y + float((p.y + half) / (2 * half)) * r.h};
}

float lerpf(float a, float b, float t) { return a + (b - a) * t; }

// A square with soft corners: each corner 7 points at 15° steps.
void soft_square(const Rect& r, float rad, Vec2 (&out)[28]) {
  // The corners run bottom right, bottom left, top left, top right. With y downward this matches
  // angles growing by 90° per corner, so the 28 points go round in one direction and form a single
  // closed outline.
  const Vec2 ctr[4] = {{r.x + r.w - rad, r.y + r.h - rad}, {r.x + rad, r.y + r.h - rad}, {r.x + rad, r.y + rad},
                       {r.x + r.w - rad, r.y + rad}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 7; ++i) {
      const float a = m::PI_F * 0.5f * float(k) + m::PI_F / 12.0f * float(i);
      out[k * 7 + i] = ctr[k] + Vec2(std::cos(a), std::sin(a)) * double(rad);
    }
}

// A ring that grows from 5 to 14 times dot and fades, 1.4 times a second. phase is in parts of a
// cycle, so 0.5 puts a mark half a beat behind the others.
void pulse(Canvas& c, Vec2 p, Color col, float dot, float a, float clock, float phase = 0.0f) {
  const float x = 1.4f * clock + phase, t = x - std::floor(x);
  c.circle_line(p, (5 + 9 * t) * dot, col.with_alpha((1 - t) * a), 2.4f * dot);
}


// A map icon, or a flat stand-in of its colour while the picture is missing.
void map_icon(Canvas& c, std::string_view name, Vec2 p, float size, float a) {
  // Any name other than the three listed is handled as the silver chest, both for this texture
  // test and for the fallback colour.
  std::string_view tex = name == "gem" ? "icons/gem" : name == "chest_royal" ? "icons/chest_royal"
                        : name == "chest_gold" ? "icons/chest_gold" : "icons/chest_silver";
  if (Ui::has_tex(tex)) {
    Ui::icon(c, name, p, size, Color(1, 1, 1, a));
    return;
  }
  if (name == "gem") {
    Ui::gem(c, p, size / 2.9f);
    return;
  }
  const Color col = name == "chest_royal" ? Color::rgb(0xB45CF0) : name == "chest_gold" ? Hud::GOLD
                                                                                        : Color::rgb(0xC9D2DA);
  c.round_box({p.x - size / 2, p.y - size * 0.35f, size, size * 0.7f}, size * 0.15f, col.with_alpha(a),
              Hud::INK.with_alpha(a), std::max(1.0f, size * 0.1f));
}

}  // namespace

bool Hud::_map_shown() const {
  // Both map entry points ask this first. That is what lets _draw_map use mv_ and its sim without
  // null tests of its own.
  return mv_ && mv_->sim && !mv_->tutorial && !mv_->autoplay && !mv_->showcase && !results && mv_->intro_left <= 0.0;
}

Rect Hud::_big_map_rect() const {
  // Leaves 150 of height free and takes at most 56 percent of the width. On a 1280 by 720 screen
  // the side is 570 and the square starts at 355, 59, which leaves room below for the closing
  // hint.
  const float side = std::min(size_.y - 150, 0.56f * size_.x);
  return {size_.x / 2 - side / 2, (size_.y - side) / 2 - 16, side, side};
}

// The leader's crown; s is about half its width.
void Hud::crown(Canvas& c, Vec2 ctr, float s, float a) {
  static constexpr float SHAPE[7][2] = {{-1.0f, 0.55f}, {-1.05f, -0.55f}, {-0.5f, -0.05f}, {0.0f, -0.8f},
                                        {0.5f, -0.05f}, {1.05f, -0.55f}, {1.0f, 0.55f}};
  Vec2 edge[7], fill[7];
  for (int i = 0; i < 7; ++i) {
    const Vec2 q(SHAPE[i][0], SHAPE[i][1]);
    // The dark copy is 13 percent larger about the same centre, and what sticks out past the gold
    // one becomes the outline.
    edge[i] = ctr + q * double(1.13f * s);
    fill[i] = ctr + q * double(s);
  }
  c.polygon(edge, Hud::INK.with_alpha(a));
  c.polygon(fill, Hud::GOLD.with_alpha(a));
  c.fill_rect({ctr.x - s, ctr.y + 0.3f * s, 2 * s, 0.25f * s}, Color::rgb(0xE09A10).with_alpha(a));
  const Color pink = Color::rgb(0xFF4FA8).with_alpha(a), teal = Color::rgb(0x3DDFC0).with_alpha(a);
  const Vec2 jewels[3] = {ctr + Vec2(-0.5f * s, 0.1f * s), ctr + Vec2(0.0f, -0.05f * s), ctr + Vec2(0.5f * s, 0.1f * s)};
  for (int i = 0; i < 3; ++i) {
    c.circle(jewels[i], 0.2f * s, Hud::INK.with_alpha(a), 8);
    c.circle(jewels[i], 0.14f * s, i == 1 ? teal : pink, 8);
  }
  c.circle(ctr + Vec2(-0.55f * s, -0.3f * s), 0.1f * s, Color(1, 1, 1, 0.8f * a), 6);
}

// Paints the map into any square, so the corner map, the big map and the growth between them share
// this code. Later steps cover earlier ones, which keeps the player's arrow above the squads and
// the frame on top. Not purely drawing: it refreshes map_cache and map_heading and reuses
// scratch_pts_.
void Hud::_draw_map(Canvas& c, const Rect& r, float a, bool big) {
  const Sim& sim = *mv_->sim;
  const MapData& map = sim.map;
  // 1. What belongs to the layout key.
  if (map_cache.key != map.key || map_cache.builds == 0) {
    // Runs when the layout changes, and once at the start even if the key happens to equal the
    // cache's initial value, which is what the builds count is for. The texture lookup and the
    // bank sampling are thus not repeated every frame.
    map_cache.key = map.key;
    ++map_cache.builds;
    std::string name = "minimap/" + map.key;
    std::replace(name.begin(), name.end(), '+', '_');
    map_cache.pic = Ui::tex(name);
    // Cleared first so a layout without a mine does not keep the last one's position. The first
    // circle of that kind is used.
    map_cache.mine = {};
    for (const auto& ci : map.circles)
      if (ci.kind == "mine") {
        map_cache.mine = ci.c;
        break;
      }
    for (int k = 0; k < 2; ++k) {
      // Both banks are sampled every 2 units from the start of the flow, so a point's index is its
      // distance divided by 2. The flood step below depends on that spacing.
      map_cache.bed[k].clear();
      if (map.flow.empty()) continue;
      for (double d = 0.0; d <= map.flow_len; d += 2.0) map_cache.bed[k].push_back(map.flow_point(d, k == 0 ? 1.0 : -1.0));
    }
  }
  const double half = map.half;
  const float t = float(clock);
  // 3. Mark scale, corners and the outline.
  const float dot = lerpf(1.0f, r.w / MAP_SIDE, 0.55f);
  // The corner radius goes from 14 at MAP_SIDE to 22 on a map 300 or more wider. Marks grow more
  // slowly than the map: at twice MAP_SIDE, dot is 1.55 and not 2.
  const float rad = lerpf(14.0f, 22.0f, std::clamp((r.w - MAP_SIDE) / 300.0f, 0.0f, 1.0f));
  Vec2 outline[28];
  soft_square(r, rad, outline);
  // 4. Shadow, then the picture or sand.
  c.fill_round_rect(r.moved({0.0f, 5.0f}), rad, Color(0, 0, 0, 0.3f * a));
  if (map_cache.pic) {
    c.polygon(outline, Color(0.79f, 0.58f, 0.36f, a));
    // The inset makes the square picture fit the soft corners: a corner arc cuts in by about 0.293
    // of the radius on both axes, so 0.3 puts the picture's corner just inside it. The sand below
    // fills the rim.
    c.image(map_cache.pic, r.grown(-rad * 0.3f), Color(0.88f, 0.88f, 0.88f, a));
  } else {
    c.polygon(outline, Color(0.79f, 0.58f, 0.36f, a));
  }
  // 5. The storm band and square, 6. the next square.
  if (sim.storm_on()) {
    const double R = sim.storm_radius;
    const Rect in = r.grown(-2.5f);
    const Vec2 lo = on_map({float(-R), float(-R)}, half, r), hi = on_map({float(R), float(R)}, half, r);
    // Early on the storm square can be larger than the map. Clamping to the inset rectangle then
    // gives the bands zero size instead of a negative one or paint outside the frame.
    const float x0 = std::clamp(lo.x, in.x, in.right()), x1 = std::clamp(hi.x, in.x, in.right());
    const float y0 = std::clamp(lo.y, in.y, in.bottom()), y1 = std::clamp(hi.y, in.y, in.bottom());
    const Color band(0.92f, 0.26f, 0.14f, 0.34f * a);
    // The top and bottom bands span the full width and the side bands fill just the height between
    // them. Nothing overlaps, which would show as darker corners in a translucent colour.
    c.fill_rect({in.x, in.y, in.w, y0 - in.y}, band);
    c.fill_rect({in.x, y1, in.w, in.bottom() - y1}, band);
    c.fill_rect({in.x, y0, x0 - in.x, y1 - y0}, band);
    c.fill_rect({x1, y0, in.right() - x1, y1 - y0}, band);
    c.stroke_rect({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, Color(1, 0.42f, 0.24f, 0.95f * a), 2.4f * dot);
    const double next = sim.storm_plan(sim.time)[1];
    // The small margin hides the white square when the next radius is the same as the present one,
    // where it would lie on top of the storm's own line.
    if (next < R - 0.01) {
      const Vec2 nl = on_map({float(-next), float(-next)}, half, r), nh = on_map({float(next), float(next)}, half, r);
      c.stroke_rect({nl.x, nl.y, nh.x - nl.x, nh.y - nl.y}, Color(1, 1, 1, (0.6f + 0.35f * std::sin(6 * t)) * a),
                    2.0f * dot);
    }
  }
  // 7. The flood runs on both banks from its head back to a tail 6 s behind.
  if (!map.flow.empty()) {
    // A negative clock means no flood is running, and the water is not drawn.
    const double k = map.flood_clock(sim.time);
    if (k >= 0.0) {
      const double head = std::min(MapData::FLOOD_SPEED * k, map.flow_len);
      const double tail = std::max(MapData::FLOOD_SPEED * (k - MapData::FLOOD_HOLD), 0.0);
      // The wadi's width in plane units is scaled to the map, but kept at 3 or more so the water
      // stays visible on the small one.
      const float lw = std::max(3.0f, float(2 * MapData::WADI_W / (2 * half)) * r.w);
      for (const auto& bed : map_cache.bed) {
        // Turns distances into sample indexes. A tail at 10 and a head at 31 give 5 and 16, so
        // points 5 to 15 are drawn.
        const size_t i0 = size_t(std::floor(tail / 2.0));
        const size_t i1 = std::min(size_t(std::ceil(head / 2.0)), bed.size());
        // A line needs two points. This also skips the moment when the flood has just begun and
        // the end, when the tail has caught up with the head.
        if (i1 < i0 + 2) continue;
        scratch_pts_.clear();
        for (size_t i = i0; i < i1; ++i) scratch_pts_.push_back(on_map(bed[i], half, r));
        c.polyline(scratch_pts_, Color(0.42f, 0.84f, 1.0f, 0.9f * a), lw);
      }
    }
    if (sim.dam_ready())
      for (const Vec2 w : MapData::WINCHES) pulse(c, on_map(w, half, r), Color::rgb(0x8FE6FF), dot, a, t);
  }
  // 8. The map event, 9. the gem mine.
  if (!sim.event.empty()) {
    const Vec2 p = on_map(sim.event.pos, half, r);
    pulse(c, p, GOLD, dot, a, t);
    if (sim.event.kind == "gem_rain") map_icon(c, "gem", p, 17 * dot, a);
    else if (sim.event.kind == "royal_chest") map_icon(c, "chest_royal", p, 17 * dot, a);
    else c.circle(p, 4.5f * dot, GOLD.with_alpha(a));
  }
  // The half-cycle phase below makes the mine's ring beat in turn with the one around a map event.
  if (sim.mine_open && !sim.mine_done) {
    const Vec2 p = on_map(map_cache.mine, half, r);
    pulse(c, p, GEM, dot, a, t, 0.5f);
    map_icon(c, "gem", p, 16 * dot, a);
  }
  // 10. Chests: royal and gold; silver only on the big map; never wood.
  for (const auto& ch : sim.chests) {
    if (!ch.ready) continue;
    // Royal is tested before the tier, so a royal chest keeps its own icon whatever its tier. The
    // empty name marks chests that stay off this map.
    const std::string_view icon = ch.royal ? "chest_royal" : ch.tier >= 2 ? "chest_gold"
                                 : ch.tier == 1 && big ? "chest_silver" : "";
    if (!icon.empty()) map_icon(c, icon, on_map(ch.pos, half, r), (big ? 13.0f : 15.0f) * dot, a);
  }
  // 11. Other squads: the leader with gems wears a crown at any distance;
  // rivals within reach are red dots; the rest stay hidden.
  const Sim::Squad* me = sim.squad(mv_->player);
  const auto& rank = _rank();
  const Sim::Squad* lead = rank.empty() ? nullptr : sim.squad(rank.front());
  // A leader without gems gets no crown and is treated like any other squad, so at the start of a
  // match the map gives nobody away.
  const bool lead_gems = lead && lead->gems > 0;
  for (const auto& sp : sim.squads) {
    const Sim::Squad& s = *sp;
    // The player is left out here and drawn afterwards as an arrow on top of the other marks.
    if (&s == me || !s.alive || !s.started) continue;
    const Vec2 p = on_map(s.pos, half, r);
    if (lead_gems && &s == lead) {
      crown(c, p, 6 * dot, a);
    } else if (me && (s.pos - me->pos).length() <= MAP_NEAR) {
      // Marks a few pixels wide need few sides.
      c.circle(p, 4.8f * dot, INK.with_alpha(a), 10);
      c.circle(p, 3.5f * dot, RED.with_alpha(a), 10);
    }
  }
  // 12. The player's arrow keeps its last heading while the squad stands.
  if (me) {
    // The 0.1 limit guards the division against a vector of almost no length. The squad's own
    // movement comes first, then move_dir(); if neither is long enough the old heading stays.
    if (me->move.length() > 0.1) map_heading = me->move / me->move.length();
    else if (move_dir().length() > 0.1) map_heading = move_dir() / move_dir().length();
  }
  if (me && me->alive) {
    const Vec2 p = on_map(me->pos, half, r);
    const float s = 7 * dot;
    c.circle(p, 1.9f * s, Color(0.3f, 0.62f, 1.0f, (0.18f + 0.1f * std::sin(4 * t)) * a));
    const Vec2 f = map_heading * double(s), n = Vec2(-map_heading.y, map_heading.x) * double(0.8f * s);
    // Tip, left tail, notch, right tail: the notch lies at 0.3 behind the centre and the tails at
    // 0.75, which gives the arrow its swallow tail.
    const Vec2 arrow_pts[4] = {p + f * 1.3, p - f * 0.75 + n, p - f * 0.3, p - f * 0.75 - n};
    Vec2 edge[4];
    // Scales the arrow by 1.45 about the squad's position, so the white copy shows as a rim around
    // the blue one.
    for (int i = 0; i < 4; ++i) edge[i] = p + (arrow_pts[i] - p) * 1.45;
    c.polygon(edge, Color(1, 1, 1, a));
    c.polygon(arrow_pts, Color(0.18f, 0.47f, 0.9f, a));
    if (lead_gems && lead == me) crown(c, p - Vec2(0.0f, 2.4f * s), 4.8f * dot, a);
  }
  // 13. The frame.
  c.polyline(outline, INK.with_alpha(a), 4, true);
  // The gold line runs 3.5 inside the ink frame with its radius cut by the same amount, so the two
  // curves stay parallel at the corners.
  Vec2 inner[28];
  soft_square(r.grown(-3.5f), std::max(2.0f, rad - 3.5f), inner);
  c.polyline(inner, GOLD.with_alpha(0.45f * a), 1.5f, true);
}

void Hud::_draw_minimap(Canvas& c) {
  if (!_map_shown()) return;
  _draw_map(c, _minimap_rect(), 1.0f, false);
}

void Hud::_draw_big_map(Canvas& c) {
  if (!_map_shown()) return;
  // The clamp keeps the easing within its range; the dimming, the growth and the hint all run on
  // this one value.
  const float k = Ui::cubic(std::clamp(big_open, 0.0f, 1.0f));
  c.fill_rect({0, 0, size_.x, size_.y}, Color(0.05f, 0.03f, 0.02f, 0.45f * k));
  const Rect a = _minimap_rect(), b = _big_map_rect();
  // At k = 0 this is exactly the corner map's rectangle, so the big map appears to grow out of it
  // and to fall back into it on closing.
  const Rect r(lerpf(a.x, b.x, k), lerpf(a.y, b.y, k), lerpf(a.w, b.w, k), lerpf(a.h, b.h, k));
  // The map is opaque once big_open reaches 0.625, before it has its full size. The big flag is
  // set from the first frame, so silver chests show during the growth too.
  _draw_map(c, r, std::min(1.6f * big_open, 1.0f), true);
  // Placed from the final rectangle and not the growing one, so the hint fades in where it will
  // stay.
  text(c, {b.center().x, b.bottom() + 8.0f + 10.0f}, T::t("map_close"), 20, CREAM.with_alpha(k), Align::Center, b.w);
}

}  // namespace qv
