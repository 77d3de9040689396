// The trail's own layer over the heads-up layer, immediate mode: the top
// (stage bar, bag, blessings, boss bar), the stage clock, the boss card and
// the overlays of the offer, the camp, the fall, the end and the advert
// pause. Every control drawn registers its rectangle for the next frame's
// taps, so one that is not drawn can't be pressed.
#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "sim/defs.hpp"
#include "game/profile.hpp"
#include "net/trail_net.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_view.hpp"
#include "view/trail/trail.hpp"

namespace qv {

namespace {

constexpr Color GOLD = Color::rgb(0xFFD23F);
constexpr Color RED = Color::rgb(0xE0483A);
constexpr Color GREY = Color::rgb(0x6A6058);
constexpr Color BLUE = Color::rgb(0x2F8CE8);
constexpr Color GREEN = Color::rgb(0x4CC96A);
constexpr Color WARM = Color::rgb(0xFF8A6A);
constexpr Color NOTES = Color::rgb(0x7CF0A0);

Color darker(Color c, float k) { return Color(c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a); }
Color faded(Color c, float a) { return Color(c.r, c.g, c.b, c.a * a); }
float clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }
// A rectangle scaled about its centre.
Rect grown(const Rect& r, float s) {
  // Half of what the scaling takes off goes to each side, so the centre stays put: a box 100 wide
  // at x = 0 with s = 0.5 becomes 50 wide at x = 25.
  return {r.x + r.w * (1 - s) / 2, r.y + r.h * (1 - s) / 2, r.w * s, r.h * s};
}
// The largest size from `px` down to `floor` at which `s` fits `w`.
int fit(std::string_view s, int px, float w, int floor = 14) {
  while (px > floor && Ui::ink(Ui::font_for(px), s, px).w > w) --px;
  // At `floor` the size is returned even if the text is still wider than `w`. A `px` already below
  // `floor` comes back unmeasured and unchanged, as happens while an offer card is still small and
  // asks for int(18 * u).
  return px;
}
// Centred in `r`, shrunk until the ink and its outline fit the width.
void text_in(Canvas& c, const Rect& r, std::string_view s, int px, Color col, int floor = 14) {
  // The outline follows the size asked for, not the shrunk one, so the room left for the ink is
  // known before `fit` runs. At 56 px it is 7, and the ink gets 14 less than the box.
  const float outline = float(std::max(2, px / 8));
  Ui::put(c, r, s, fit(s, px, r.w - 2 * outline, floor), col, outline, true);
}

// Centred text in a box of width `w` around the baseline `y`: one line when
// it fits at no less than px - 3, else two lines split at the space nearest
// the middle, shrunk together until both fit. The fit leaves room for the
// label's outline on both sides, so the inked edge stays within `w`.
void lines_in(Canvas& c, float cx, float y, float w, std::string_view s, int px, Color col) {
  const float inner = w - 2.0f * float(std::max(4, px / 5));
  const int one = fit(s, px, inner, 12);
  size_t cut = std::string_view::npos;
  // Shrinking by up to 3 px is accepted before a split is tried: asked for 18, a fit at 15 stays
  // on one line, while 14 goes looking for a space.
  if (one < px - 3)
    for (size_t i = s.find(' '); i != std::string_view::npos; i = s.find(' ', i + 1))
      if (cut == std::string_view::npos || std::abs(double(i) - double(s.size()) / 2) < std::abs(double(cut) - double(s.size()) / 2))
        cut = i;
  // `cut` is the byte offset of a space, so neither half starts inside a multi-byte Arabic letter;
  // of two spaces equally far from the middle the earlier wins. `npos` means that no split was
  // wanted or the text has no space, and it then stays on one line at the size `one`, which can
  // bottom out at 12.
  if (cut == std::string_view::npos) {
    Ui::label(c, {cx, y}, s, one, col, w, Align::Center, true);
    return;
  }
  const std::string_view a = s.substr(0, cut), b = s.substr(cut + 1);
  const int k = std::min(fit(a, px, inner, 12), fit(b, px, inner, 12));
  // The two baselines end up 1.2 times the size apart, placed unevenly around `y`: at 16 px they
  // sit at y - 7.2 and y + 12.
  Ui::label(c, {cx, y - float(k) * 0.45f}, a, k, col, w, Align::Center, true);
  Ui::label(c, {cx, y + float(k) * 0.75f}, b, k, col, w, Align::Center, true);
}

}  // namespace

// The result says that the press effect is still running, not that a tap has just landed:
// `_pressed` holds a time per key, and the button counts as down while that time is below
// PRESS_BUMP. A key missing from the map is drawn up.
bool Trail::_btn(Canvas& c, std::string_view key, const Rect& r, Color col, std::string_view text, int px) {
  auto it = _pressed.find(key);
  const bool down = it != _pressed.end() && it->second < PRESS_BUMP;
  // The label passed here is empty because the text is put on `Ui::face` afterwards, for the same
  // `down` state, and shrunk to keep 26 px of the width free.
  Ui::button(c, 0, r, col, {}, px, Color::white(), down);
  if (!text.empty()) {
    const int size = fit(text, px, r.w - 26, 14);
    Ui::put(c, Ui::face(r, down), text, size, Color::white(), float(std::max(3, size / 6)), true);
  }
  _rects[std::string(key)] = r;
  return down;
}

void Trail::_dim(Canvas& c, double a) {
  const Vec2 s = size();
  // The sheet fades in over the first quarter second of the state: with a = 0.62 its alpha is 0.31
  // at 0.125 s and stays at 0.62 from 0.25 s on.
  c.fill_rect({0, 0, s.x, s.y}, Color(0.07f, 0.04f, 0.1f, float(a) * clamp01(run->state_t / 0.25)));
}

void Trail::draw(Canvas& c) {
  // Clearing has to come before the drawing below, which fills the map again. The calls then run
  // from back to front: gusts, top, clock, boss card, the overlay of the current state, and the
  // advert sheet over everything. A negative `_card` or `ad_t` means that the card or the pause is
  // not running.
  _rects.clear();
  const std::string& st = run->state;
  if (arena && st == "fight") arena->draw(c);
  _draw_top(c);
  if (st == "fight" && (run->mode == "survive" || run->mode == "treasure")) _draw_clock(c);
  if (_card >= 0.0) _draw_card(c);
  if (st == "boon") _draw_boons(c);
  else if (st == "camp") _draw_camp(c);
  else if (st == "down") _draw_down(c);
  else if (st == "end") _draw_end(c);
  if (ad_t >= 0.0) _draw_ad(c);
}

// The two languages use different sources: Arabic takes the name from the monster's definition and
// falls back to the raw id if there is none, while the other case looks up a text keyed by the
// chapter's number, not by the boss.
std::string Trail::_boss_name() const {
  const std::string_view id = chapter->boss;
  if (T::arabic()) {
    const auto* def = Defs::MONSTERS.find(id);
    return def ? std::string(def->ar) : std::string(id);
  }
  return std::string(T::t("tr_boss_en_" + std::to_string(chapter->id)));
}

// ---- the top -----------------------------------------------------------------------

void Trail::_draw_top(Canvas& c) {
  const Vec2 s = size();
  const bool ar = T::arabic();
  const TrailRun& r = *run;
  // Stage bar.
  const Rect bar{s.x / 2 - 250, 16, 500, 54};
  Ui::plate(c, bar, 0.9f);
  Ui::put(c, {bar.x, bar.y + 2, bar.w, 24}, T::f("tr_stage_short", std::max(1, r.stage), STAGES), 18, Color::white(), 2);
  // The current stage counts as done once its fight is over, unless the run was lost. At stage 4 a
  // fight shows three stages done and the fourth in white; in "loot" the fourth turns gold too.
  const bool held = (r.state == "loot" || r.state == "boon" || r.state == "camp" || r.state == "end") && r.outcome != "lost";
  for (int i = 1; i <= STAGES; ++i) {
    const float step = 460.0f / float(STAGES - 1);
    float x = bar.x + 20 + step * float(i - 1);
    // Mirrors the mark about the middle of the bar, so stage 1 moves from 20 px inside the left
    // edge to 20 px inside the right one.
    if (ar) x = 2 * bar.x + bar.w - x;
    const Vec2 p{x, bar.y + 40};
    const bool done = i < r.stage || (i == r.stage && held);
    const bool now = i == r.stage;
    const Color col = done ? GOLD : now ? Color::white() : faded(Color::white(), 0.28f);
    if (i == STAGES) {
      Ui::star(c, p, 9, done ? GOLD : Color::rgb(0xFF6A4A));
    } else if (i == CAMPS[0] || i == CAMPS[1]) {
      const float h = now ? 7.0f : 5.5f;
      c.fill_rect({p.x - h, p.y - h, 2 * h, 2 * h}, col);
    } else {
      c.circle(p, now ? 6.0f : 4.0f, col);
    }
  }
  // Bag: the plate keeps its place in both languages.
  Hud* h = hud();
  float bump = 1.0f;
  if (h) {
    auto it = h->_bumps.find("coin");  // the heads-up coin counter's bump, though its plate is hidden
    // Half a sine wave over 0.3 s: the plate swells by 8% at 0.15 s and is back to its own size at
    // the end.
    if (it != h->_bumps.end() && it->second < 0.3) bump = 1.0f + 0.08f * float(std::sin(it->second / 0.3 * 3.14159));
  }
  const Rect bag = grown(Hud::trail_bag(s), bump);
  Ui::plate(c, bag, 0.9f);
  // The offset is measured on the unscaled plate and added to the scaled one's centre. Both
  // centres are the same, so the coin stays put during a bump, while the number and the tag follow
  // the plate's moving corner.
  Ui::coin(c, bag.center() + (Hud::trail_bag_coin(s) - Hud::trail_bag(s).center()), 17);
  Ui::label(c, {bag.x + 120, bag.y + 40}, std::to_string(r.bag()), 30, GOLD, 110, Align::Center, true);
  const Rect tag{bag.x + bag.w - 70, bag.y + 14, 60, 30};
  c.round_box(tag, 10, r.camps_passed > 0 ? RED : GREY);
  Ui::put(c, tag, TrailRun::mult_text(r.mult()), 18, Color::white(), 2);
  // Blessings from the left.
  int k = 0;
  for (const auto& [id, n] : r.me().bless) {
    const TrailRun::Blessing* b = TrailRun::blessing(id);
    if (!b || n <= 0) continue;
    // `k` advances only for a blessing that is drawn, so unknown ids and zero counts leave no gap:
    // the discs stand at x = 40, 88, 136 and so on.
    const Vec2 p{40.0f + 48.0f * float(k++), 44.0f};
    c.circle(p, 21, darker(Trail::hex_colour(b->colour), 0.25f));
    c.circle_line(p, 21, Ui::INK, 3);
    const std::string_view art = b->art;
    if (art.substr(0, 6) == "power_") Ui::power_icon(c, art.substr(6), p, 12);  // 30 across, inside the disc
    else Ui::icon(c, art, p, 28);
    if (n > 1) Ui::label(c, p + Vec2(14, 20), std::to_string(n), 16, Color::white(), 30, Align::Center, true);
  }
  // Practice pill under the quit button.
  if (practice) {
    const Rect pill = Ui::flip({30, 156, 130, 34}, s.x);
    c.round_box(pill, 17, Color::rgb(0x6A5A8C), Ui::INK, 3);
    text_in(c, pill, T::t("tr_practice_tag"), 18, Color::white());
  }
  // The daily curse.
  if (!r.daily.empty()) {
    const Rect strip{bar.x, bar.y + bar.h + 4, bar.w, 28};
    c.round_box(strip, 8, Color::rgb(0x4A1E6A));
    text_in(c, strip, T::t("tr_curse_" + r.daily), 17, Color::white());
  }
  // The boss's health.
  if (r.boss_id() >= 0) {
    const Sim::UnitRef boss = r._unit(r.boss_id());
    if (boss && boss->alive) {
      const Rect hb{s.x / 2 - 300, 112 - 13, 600, 26};
      c.round_box(hb, 8, Color(0, 0, 0, 0.6f), Ui::INK, 3);
      // A maximum of zero or less gives an empty bar instead of a division by zero, and the clamp
      // keeps health above the maximum inside the frame.
      const double share = boss->max_hp > 0 ? std::clamp(boss->hp / boss->max_hp, 0.0, 1.0) : 0.0;
      float w = float(share) * (hb.w - 6);
      // A living boss with little health left keeps a visible stub: at 2% the fill would be about
      // 12 px of 594 and is raised to 26.
      if (share > 0.0) w = std::max(w, 26.0f);
      c.fill_round_rect({hb.x + 3, hb.y + 3, w, hb.h - 6}, 6, RED);
      c.line({hb.x + hb.w / 2, hb.y + 2}, {hb.x + hb.w / 2, hb.y + hb.h - 2}, Color::white(), 3);
      std::string label = _boss_name();
      if (r.furious()) label += "  •  " + std::string(T::t("tr_fury_tag"));
      text_in(c, {hb.x, hb.y - 30, hb.w, 28}, label, 22, Color::white());
    }
  }
  if (r.state == "fight" || r.state == "intro" || r.state == "loot")
    _btn(c, "quit", {30, 96, 56, 50}, Color::rgb(0x8A2E26), "✕", 26);
}

void Trail::_draw_clock(Canvas& c) {
  const Vec2 s = size();
  const bool survive = run->mode == "survive";
  // Rounding up keeps 1 on the clock until the time has fully run out: 4.2 shows 5 and 0.1 shows
  // 1. The lower bound hides a `mode_t` that has passed below zero.
  const double left = std::max(0.0, std::ceil(run->mode_t));
  // Compares the raw time, which agrees with the rounded number: the warning starts as the clock
  // changes to 5, since 5.3 still shows 6.
  const bool hurry = run->mode_t <= 5.0;
  const float k = hurry ? 1.0f + 0.06f * float(std::abs(std::sin(8.0 * clock))) : 1.0f;
  const Rect box = grown({s.x / 2 - 150, 112 - 25, 300, 50}, k);
  c.round_box(box, 12, survive ? Color::rgb(0x6A1E1A) : Color::rgb(0x6A4A12), Ui::INK, 3);
  const std::string text = T::f(survive ? "tr_clock_survive" : "tr_clock_treasure", int(left));
  text_in(c, box, text, int(26 * k), hurry ? WARM : GOLD);
}

void Trail::_draw_card(Canvas& c) {
  const Vec2 s = size();
  const double t = _card;
  const float open = clamp01(t / 0.25), close = clamp01((CARD_TIME - t) / 0.3);
  // The smaller of the two ramps drives the height, so one value opens the band over 0.25 s and
  // closes it over the last 0.3 s of CARD_TIME.
  const float k = std::min(open, close);
  const float h = 180.0f * k;
  const Rect band{0, s.y / 2 - h / 2, s.x, h};
  c.fill_rect(band, Color(0.05f, 0.02f, 0.03f, 0.88f));
  c.fill_rect({0, band.y - 3, s.x, 6}, Color::rgb(0xFF4A3A));
  c.fill_rect({0, band.y + band.h - 3, s.x, 6}, Color::rgb(0xFF4A3A));
  // The words and the picture do not scale with the band, so they appear only while it is at least
  // 162 of its 180 px high.
  if (k < 0.9f) return;
  const bool ar = T::arabic();
  // `slide` is the part of the 500 px still to go. The name comes in from the right, or from the
  // left in Arabic, and rests in the centre from 0.55 s on.
  const float slide = t < 0.2 ? 1.0f : t > 0.55 ? 0.0f : 1.0f - Ui::back(float((t - 0.2) / 0.35));
  const float dir = ar ? -1.0f : 1.0f;
  Ui::put(c, {0, band.y + 10, s.x, 30}, T::t("tr_boss_stage"), 22, Color::white(), 2);
  Ui::put(c, {500.0f * slide * dir, band.y + 44, s.x, 70}, _boss_name(), 56, GOLD, 5, true);
  text_in(c, {s.x * 0.2f, band.y + 122, s.x * 0.6f, 34}, T::t("tr_boss_sub_" + std::to_string(chapter->id)), 22,
          Color::rgb(0xFFE9C8));
  if (auto tex = Ui::tex("monsters/" + std::string(chapter->boss))) {
    const float ph = 250.0f;
    // The width follows the picture's own proportions. At 250 px it is taller than the band and
    // stands out 35 px above and below; it sits on the side opposite to the one the name comes
    // from.
    const float pw = ph * float(tex->width()) / float(std::max(1, tex->height()));
    const float cx = s.x / 2 + (ar ? 1.0f : -1.0f) * 0.36f * s.x;
    c.image(tex, {cx - pw / 2, s.y / 2 - ph / 2, pw, ph});
  }
}

// ---- the offer -----------------------------------------------------------------------

void Trail::_draw_boons(Canvas& c) {
  const Vec2 s = size();
  const TrailRun& r = *run;
  _dim(c, 0.62);
  Ui::label(c, {s.x / 2, 120.0f}, T::t(r.picks_left > 1 ? "tr_choose2" : "tr_choose"), 40, GOLD, s.x - 80, Align::Center, true);
  const int n = int(r.boons.size());
  const float cw = 250, ch = 340, gap = 26;
  // The gaps number one less than the cards: three cards take 3 * 250 + 2 * 26 = 802. The `max`
  // keeps an empty offer from getting a negative gap.
  const float total = float(n) * cw + float(std::max(0, n - 1)) * gap;
  const float top = s.y / 2 - ch / 2 + 10;
  Hud* h = hud();
  for (int i = 0; i < n; ++i) {
    const TrailRun::Boon& b = r.boons[size_t(i)];
    // Only the place on screen is reversed in Arabic. The key keeps the index in `boons`, so a tap
    // on "boon0" means the same card in both languages.
    const int slot = T::arabic() ? n - 1 - i : i;
    const std::string key = "boon" + std::to_string(i);
    Rect full{s.x / 2 - total / 2 + float(slot) * (cw + gap), top, cw, ch};
    // Registered at full size, before the early `continue` and apart from the animated `rc`. The
    // tap area therefore exists from the first frame and does not move as the card pops in, bobs
    // or shrinks.
    _rects[key] = full;
    // Each card starts 0.08 s after the one before and takes 0.3 s, so the third runs from 0.16 s
    // to 0.46 s.
    const double a = r.state_t - 0.08 * i;
    if (a <= 0.0) continue;
    float k = Ui::back(clamp01(a / 0.3));
    auto pr = _pressed.find(key);
    if (pr != _pressed.end()) k *= 1.0f + 0.06f * Ui::bump(float(pr->second));
    // True for the cards other than the one asked for, which are then shrunk and shaded. The
    // `rfind` at position 0 is a prefix test: when `_asked` is "reroll", no card is shaded.
    const bool waiting = !_asked.empty() && _asked != key && _asked.rfind("boon", 0) == 0;
    if (waiting) k *= 0.92f;
    Rect rc = grown(full, k);
    rc.y += 4.0f * float(std::sin(2.0 * clock + i));
    const bool fighter = b.type == "fighter";
    const TrailRun::Blessing* bl = fighter ? nullptr : TrailRun::blessing(b.id);
    const Color tint = fighter ? Color::rgb(0x3FAE5A) : bl ? Trail::hex_colour(bl->colour) : GREY;
    Ui::card(c, rc, tint);
    // The card's current scale. Sizes and offsets inside the card are multiplied by it, so a new
    // element needs the same factor to stay in place while the card grows.
    const float u = rc.w / cw;
    const Rect tagr{rc.x + 20 * u, rc.y + 14 * u, rc.w - 40 * u, 28 * u};
    c.round_box(tagr, 10 * u, darker(tint, 0.3f));
    text_in(c, tagr, T::t(fighter ? "tr_kind_fighter" : "tr_kind_bless"), int(18 * u), Color::white());
    const Rect art{rc.x + 20 * u, rc.y + 52 * u, rc.w - 40 * u, 150 * u};
    c.round_box(art, 14 * u, darker(tint, 0.45f));
    const Vec2 ac{art.x + art.w / 2, art.y + art.h / 2};
    std::string title, sub;
    if (fighter) {
      title = std::string(T::unit_name(b.id));
      if (h) h->portrait_disc(c, b.id, ac, 62 * u, tint);
      // The count is taken before the pick: with two held this one completes the three and the
      // fusing text shows, with one held the text gets 2 and 3, and with none the fighter simply
      // joins.
      const int held = r.count(b.id);
      sub = held >= 2 ? std::string(T::t("tr_fuses")) : held == 1 ? T::f("tr_have", held + 1, 3) : std::string(T::t("tr_joins"));
    } else {
      title = std::string(T::t("tr_b_" + b.id));
      sub = std::string(T::t("tr_bd_" + b.id));
      if (bl) {
        if (bl->art.substr(0, 6) == "power_") Ui::power_icon(c, bl->art.substr(6), ac, 40 * u);  // 100 across
        else Ui::icon(c, bl->art, ac, 96 * u);
        auto it = r.me().bless.find(b.id);
        if (it != r.me().bless.end() && it->second > 0)
          Ui::label(c, {art.x + art.w - 30 * u, art.y + 30 * u}, qv::format("%d/%d", it->second, bl->max), int(18 * u),
                    Color::white(), 60 * u, Align::Center, true);
      }
    }
    // The words keep to the art panel's width: past it they run onto the frame.
    text_in(c, {art.x, rc.y + 212 * u, art.w, 40 * u}, title, int(30 * u), Color::white());
    lines_in(c, rc.x + rc.w / 2, rc.y + 284 * u, art.w, sub, int(18 * u), Color::rgb(0xFFF4DC));
    if (waiting) c.fill_round_rect(rc, 18 * u, Color(0, 0, 0, 0.35f));
  }
  const bool paid = r.paid_left > 0 && ads_offered();
  if (r.rerolls > 0 || paid) {
    // Free rerolls are used up first in the wording; the advert text shows once none are left.
    // Both share the key "reroll", so the tap alone does not tell which kind it was.
    const std::string text = r.rerolls > 0 ? T::f("tr_reroll", r.rerolls) : std::string(T::t("tr_reroll_ad"));
    _btn(c, "reroll", {s.x / 2 - 150, top + ch + 28, 300, 58}, BLUE, text, 24);
  }
}

// ---- camp and fall -----------------------------------------------------------------------

void Trail::_draw_camp(Canvas& c) {
  const Vec2 s = size();
  const TrailRun& r = *run;
  _dim(c, 0.66);
  const Rect panel = grown({s.x / 2 - 420, s.y / 2 - 220, 840, 440}, Ui::back(clamp01(r.state_t / 0.3)));
  Ui::plate(c, panel);
  // Until the panel has finished growing nothing more is drawn, so neither choice can be tapped in
  // the first 0.3 s.
  if (r.state_t < 0.3) return;
  Ui::label(c, {s.x / 2, panel.y + 56}, T::t("tr_camp"), 38, GOLD, panel.w - 60, Align::Center, true);
  Ui::label(c, {s.x / 2, panel.y + 92}, T::t("tr_camp_note"), 20, Color::white(), panel.w - 60, Align::Center, false);
  // The multiplier after this camp: at the first one `camps_passed` is 0 and entry 1 is read. The
  // clamp keeps the index within 0 to 2.
  const double next = MULT[size_t(std::clamp(r.camps_passed + 1, 0, 2))];
  struct Half {
    const char* key;
    const char* title;
    Color col;
    double mult;
    std::string note;
    const char* button;
  };
  const Half halves[2] = {
      {"home", "tr_home", BLUE, r.mult(), std::string(T::t("tr_home_note")), "tr_home"},
      {"on", "tr_go_on", RED, next, T::f("tr_go_on_note", int(std::lround(KEEP_IF_LOST * 100))), "tr_go_on"},
  };
  for (int i = 0; i < 2; ++i) {
    const Half& hf = halves[i];
    const int side = T::arabic() ? 1 - i : i;
    const Rect box{panel.x + 30 + float(side) * 400, panel.y + 120, 380, 290};
    c.round_box(box, 18, darker(hf.col, 0.55f), hf.col, 4);
    text_in(c, {box.x + 10, box.y + 8, box.w - 20, 40}, T::t(hf.title), 28, Color::white());
    // Both halves price the same bag, one at today's multiplier and one at the next. `lround`
    // rounds halves up here: 45 coins at 1.5 make 67.5 and show as 68.
    const int coins = int(std::lround(double(r.bag()) * hf.mult));
    Ui::coin(c, {box.x + box.w / 2 - 70, box.y + 80}, 20);
    Ui::label(c, {box.x + box.w / 2 + 10, box.y + 94}, std::to_string(coins), 40, GOLD, 160, Align::Center, true);
    // The half's colour doubles as the test for which half this is, so giving "on" another colour
    // than RED also changes the tint of its multiplier.
    Ui::put(c, {box.x, box.y + 118, box.w, 30}, TrailRun::mult_text(hf.mult), 24, hf.col == RED ? WARM : Color::rgb(0x9CCBFF), 2);
    Ui::label(c, {box.x + box.w / 2, box.y + 172}, hf.note, 17, Color::white(), box.w - 30, Align::Center, false);
    _btn(c, hf.key, {box.x + 50, box.y + 206, box.w - 100, 64}, i == 0 ? BLUE : GREEN, T::t(hf.button), 26);
  }
}

void Trail::_draw_down(Canvas& c) {
  const Vec2 s = size();
  const TrailRun& r = *run;
  _dim(c, 0.72);
  const Rect panel{s.x / 2 - 330, s.y / 2 - 190, 660, 380};
  Ui::plate(c, panel);
  Ui::label(c, {s.x / 2, panel.y + 58}, T::t("tr_down"), 38, WARM, panel.w - 60, Align::Center, true);
  Ui::label(c, {s.x / 2, panel.y + 98}, T::f("tr_down_note", r.bag(), int(std::lround(r.bag() * KEEP_IF_LOST))), 20,
            Color::white(), panel.w - 60, Align::Center, false);
  const Vec2 heal{s.x / 2, panel.y + 160};
  c.circle(heal, 44, Color(0.3f, 0.9f, 0.45f, 0.22f + 0.08f * float(std::sin(3.0 * clock))));
  Ui::icon(c, "spell_heal", heal, 62);
  // Three outcomes: the button if no revival was used and adverts are offered, a note if it was
  // used, and nothing if adverts are not offered. Giving up is possible in all three.
  if (!r.revived) {
    if (ads_offered()) {
      const float k = 1.0f + 0.03f * float(std::sin(4.0 * clock));
      // The pulsing rectangle is also the one registered, so the tap area breathes with the button
      // by up to 3%.
      _btn(c, "revive", grown({s.x / 2 - 210, panel.y + 214, 420, 66}, k), GREEN, T::t("tr_revive"), 26);
    }
  } else {
    Ui::label(c, {s.x / 2, panel.y + 256}, T::t("tr_revive_used"), 20, Color::rgb(0xC8B8A8), panel.w - 60, Align::Center, false);
  }
  _btn(c, "giveup", {s.x / 2 - 150, panel.y + 300, 300, 54}, GREY, T::t("tr_giveup"), 22);
}

// ---- the end -------------------------------------------------------------------------------

std::string Trail::_freed_note() const {
  const std::string name(T::unit_name(run->captive));
  // A captive freed before TRAIL_PIECE_AT stages were cleared gets the text that names that
  // threshold; exactly that many is enough for the other.
  if (run->cleared < Profile::TRAIL_PIECE_AT) return T::f("tr_note_no_piece", name, Profile::TRAIL_PIECE_AT);
  return T::f("tr_note_rescued", name);
}

void Trail::_draw_end(Canvas& c) {
  const Vec2 s = size();
  const TrailRun& r = *run;
  const bool lost = r.outcome == "lost";
  const bool ar = T::arabic();
  _dim(c, 0.74);
  const Rect panel = grown({s.x / 2 - 400, s.y / 2 - 250, 800, 500}, Ui::back(clamp01(r.state_t / 0.35)));
  c.round_box(panel, 26, lost ? Color::rgb(0x4A1A18) : Color::rgb(0x2E1A40), Ui::INK, 5);
  if (r.state_t < 0.35) return;
  const char* title = r.outcome == "won" ? "tr_end_won" : r.outcome == "banked" ? "tr_end_banked" : "tr_end_lost";
  Ui::label(c, {s.x / 2, panel.y + 62}, T::t(title), 44, lost ? WARM : GOLD, panel.w - 60, Align::Center, true);
  Ui::label(c, {s.x / 2, panel.y + 100}, T::f("tr_reached", r.cleared, STAGES), 20, Color::white(), panel.w - 60, Align::Center, false);
  const float bx = s.x / 2;
  // Practice ends here with a single button: no sums, no reward notes and no offer to double.
  if (practice) {
    Ui::label(c, {bx, panel.y + 200}, T::t("tr_practice_none"), 30, Color::white(), panel.w - 60, Align::Center, true);
    Ui::label(c, {bx, panel.y + 250}, T::t("tr_practice_why"), 19, Color::rgb(0xD8C8E8), panel.w - 80, Align::Center, false);
    _btn(c, "done", {bx - 150, panel.y + panel.h - 100, 300, 66}, GREEN, T::t("tr_done"), 28);
    return;
  }
  // Rows: label and value, mirrored in Arabic.
  struct Row {
    std::string label, value;
  };
  std::vector<Row> rows = {{std::string(T::t("tr_sum_bag")), std::to_string(r.bag())},
                           {std::string(T::t("tr_sum_mult")), lost ? std::string("30%") : TrailRun::mult_text(r.mult())}};
  if (doubled) rows.push_back({std::string(T::t("tr_sum_double")), "×2"});
  float y = panel.y + 150;
  for (const Row& row : rows) {
    const Rect left{panel.x + 90, y - 26, 360, 34}, right{panel.x + panel.w - 290, y - 26, 200, 34};
    Ui::label(c, {ar ? right.x + right.w : left.x, y}, row.label, 22, Color::white(), 360, ar ? Align::Right : Align::Left, false);
    Ui::label(c, {ar ? left.x : right.x + right.w, y}, row.value, 24, GOLD, 200, ar ? Align::Left : Align::Right, true);
    y += 40;
  }
  const Json& given = TrailNet::given;
  // The server's answer counts only when it has content and carries neither "failed" nor "later";
  // otherwise the local figures and notes are shown.
  const bool has_given = online && given.is_object() && !given.empty() && !given.contains("failed") && !given.contains("later");
  int total = doubled ? r.payout * 2 : r.payout;
  // The server's coins replace the local sum, doubling included: with a payout of 120 doubled to
  // 240, an answer of 200 shows 200. The local sum stays if "coins" is missing.
  if (has_given) total = int(json_int(given, "coins", total));
  // Counts the coins up from 0.4 s to 1.2 s after the state began, with half of them shown at 0.8
  // s. The buttons do not wait for it.
  const float count = clamp01((r.state_t - 0.4) / 0.8);
  Ui::coin(c, {bx - 80, y + 34}, 26);
  Ui::label(c, {bx + 20, y + 52}, std::to_string(int(std::lround(total * count))), 52, GOLD, 220, Align::Center, true);
  // Notes.
  std::vector<std::string> notes;
  if (has_given) {
    const int cards = int(json_int(given, "chest", 0));
    if (cards > 0) notes.emplace_back(T::t("chest_" + std::string(Profile::chest_type(cards))));
    if (json_int(given, "piece", 0) > 0) notes.push_back(T::f("tr_given_piece", std::to_string(json_int(given, "piece", 0))));
    // An unlocked fighter takes the place of the note about the freed captive, so the two never
    // appear together.
    const std::string unlocked = json_str(given, "unlocked", "");
    if (!unlocked.empty()) notes.push_back(T::f("tr_given_unlocked", std::string(T::unit_name(unlocked))));
    else if (r.rescued) notes.push_back(_freed_note());
    if (json_int(given, "opened", 0) > 0)
      notes.push_back(T::f("tr_given_opened", std::string(T::t("map_trail" + std::to_string(json_int(given, "opened", 0))))));
    if (json_bool(given, "day_max")) notes.emplace_back(T::t("tr_net_day_max"));
  } else {
    if (r.rescued) notes.push_back(_freed_note());
    if (r.raid_won) notes.emplace_back(T::t("tr_note_raid"));
  }
  std::string line;
  for (const auto& n : notes) line += (line.empty() ? "" : "  •  ") + n;
  if (!line.empty()) text_in(c, {panel.x + 30, y + 74, panel.w - 60, 30}, line, 20, NOTES, 12);
  // Buttons, first matching case.
  const float by = panel.y + panel.h - 96;
  // While the result has been sent, no reply has come and the link still stands, there is no
  // button at all. Once `paid` has content or the link has ended, "done" appears, with the unpaid
  // note unless the reply says "ok".
  if (online && _done_sent && paid.empty() && !_link_ended()) {
    // One to three dots, changing three times a second; at clock = 0.5 there are two. Spaces fill
    // the rest, so the string keeps its length.
    const int dots = int(clock * 3) % 3;
    std::string s3 = std::string(T::t("tr_net_counting"));
    for (int i = 0; i < 3; ++i) s3 += i <= dots ? "." : " ";
    Ui::label(c, {bx, by + 40}, s3, 24, Color::white(), panel.w - 60, Align::Center, false);
  } else if (online && _done_sent) {
    if (!json_bool(paid, "ok"))
      Ui::label(c, {bx, by - 6}, T::t("tr_net_unpaid"), 19, WARM, panel.w - 60, Align::Center, false);
    _btn(c, "done", {bx - 150, by + 6, 300, 66}, GREEN, T::t("tr_done"), 28);
  } else if (!doubled && total > 0 && ads_offered()) {
    const Rect a{bx - 310, by, 300, 66}, b{bx + 10, by, 300, 66};
    _btn(c, "double", ar ? b : a, BLUE, T::t("tr_double"), 26);
    _btn(c, "done", ar ? a : b, GREEN, T::t("tr_done"), 28);
  } else {
    _btn(c, "done", {bx - 150, by, 300, 66}, GREEN, T::t("tr_done"), 28);
  }
}

void Trail::_draw_ad(Canvas& c) {
  const Vec2 s = size();
  c.fill_rect({0, 0, s.x, s.y}, Color(0.02f, 0.02f, 0.04f, 0.94f));
  // With a real advert the dark sheet is all that is drawn; the panel and its progress bar belong
  // to the simulated pause.
  if (ad_real) return;
  const Rect panel{s.x / 2 - 300, s.y / 2 - 120, 600, 240};
  Ui::plate(c, panel);
  Ui::label(c, {s.x / 2, panel.y + 70}, T::t("dg_ad_title"), 34, GOLD, panel.w - 40, Align::Center, true);
  Ui::label(c, {s.x / 2, panel.y + 118}, T::t("dg_ad_note"), 20, Color::white(), panel.w - 40, Align::Center, false);
  const Rect bar{panel.x + 60, panel.y + 160, panel.w - 120, 24};
  c.round_box(bar, 12, Color(0, 0, 0, 0.5f), Ui::INK, 3);
  const float k = clamp01(ad_t / AD_TIME);
  // Nothing is filled at zero, and from then on at least 18 px of the 474, twice the corner
  // radius, so that the rounded ends have room.
  if (k > 0.0f) c.fill_round_rect({bar.x + 3, bar.y + 3, std::max(18.0f, (bar.w - 6) * k), bar.h - 6}, 9, GREEN);
}

}  // namespace qv
