// The league shows (a new league, the week's result) and the streak page.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/qmath.hpp"
#include "game/league.hpp"
#include "game/league_rules.hpp"
#include "game/profile.hpp"
#include "game/streak.hpp"
#include "game/streak_rules.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/card_frame.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_stamp.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

constexpr Color kShowGold = pal::SAFFRON, kLeafGold = pal::AMBER_520;
constexpr Color kSafe = pal::GREEN_220, kRisk = pal::AMBER_250, kTeal = pal::TEAL_240;
constexpr Color kNextBrown = pal::BROWN_660, kDarkDisc = pal::BROWN_860;

// Clamps in 64 bits before narrowing, so a huge stored number cannot wrap into a valid index. With
// six leagues, 9 becomes 5 and -1 becomes 0.
int clamp_league(int64_t i) { return int(std::clamp<int64_t>(i, 0, int64_t(Profile::LEAGUES.size()) - 1)); }
std::string_view league_id(int i) { return Profile::LEAGUES[size_t(clamp_league(i))].id; }
// An unknown id gives -1, which _crest relies on: -1 fails its "3 or higher" test, so no crown is
// drawn.
int league_of(std::string_view id) {
  for (size_t i = 0; i < Profile::LEAGUES.size(); ++i)
    if (Profile::LEAGUES[i].id == id) return int(i);
  return -1;
}

// The seven-cornered shield outline of scale s around c (closed by an eighth point).
std::array<Vec2, 8> shield_pts(Vec2 c, float s) {
  return {Vec2{c.x - s, c.y - s * 0.9f}, {c.x, c.y - s * 1.1f},         {c.x + s, c.y - s * 0.9f},
          {c.x + s, c.y + s * 0.1f},     {c.x + s * 0.55f, c.y + s * 0.75f}, {c.x, c.y + s * 1.1f},
          {c.x - s * 0.55f, c.y + s * 0.75f}, {c.x - s, c.y + s * 0.1f}};
}

// Draws an ellipse as a ten-point polygon. len and wid are half-axes: len runs along ang and wid
// across it, so a len of 20 makes a leaf 40 long.
void leaf(Canvas& ci, Vec2 c, float len, float wid, float ang, Color col) {
  std::array<Vec2, 10> p{};
  const Vec2 d{std::cos(ang), std::sin(ang)}, n{-d.y, d.x};
  for (int k = 0; k < 10; ++k) {
    const float a = float(k) * 2 * m::PI_F / 10;
    p[size_t(k)] = c + d * (std::cos(a) * len) + n * (std::sin(a) * wid);
  }
  ci.polygon(p, col);
}

}  // namespace

// Registers the three pages under their panel keys. The callbacks hold this object's address, so
// it must stay in place for as long as ui.panels can call them.
MenuLeague::MenuLeague(MenuUi& ui) : ui(ui) {
  ui.panels["league"] = [this](Canvas& ci) { _draw_league(ci); };
  ui.panels["week"] = [this](Canvas& ci) { _draw_week(ci); };
  ui.panels["streak"] = [this](Canvas& ci) { _draw_streak(ci); };
}

// ---- the week record

int MenuLeague::_week_from(const Json& w) { return clamp_league(json_int(w, "from", 0)); }
// A record without "to" counts as no move, because the fallback is its own clamped "from".
int MenuLeague::_week_to(const Json& w) { return clamp_league(json_int(w, "to", _week_from(w))); }

// A change of league decides first, whatever "played" says: from 2 to 3 is "up" even with no
// games. Only an unchanged league looks at "played", which may be a flag or a positive number. The
// result also ends up in text keys such as "lgw_up_t", so renaming a kind means renaming its
// texts.
std::string_view MenuLeague::_week_kind(const Json& w) {
  const int from = _week_from(w), to = _week_to(w);
  if (to > from) return "up";
  if (to < from) return "down";
  return json_bool(w, "played") || json_int(w, "played") > 0 ? "stay" : "away";
}

// Only a promotion gets the league's full colour; "stay", "down" and "away" share the darkened
// one.
Color MenuLeague::_week_colour(const Json& w) {
  const Color c = league_col(league_id(_week_to(w)));
  return _week_kind(w) == "up" ? c : c.darkened(0.35f);
}

// Turns a prize record into measured chips, in the order coins, chest, item. Parts that are zero,
// negative or blank are left out, and a prize that is not an object or is empty gives no chips.
std::vector<MenuLeague::PrizeChip> MenuLeague::_prize_chip_list(const Json& prize) {
  std::vector<MenuLeague::PrizeChip> out;
  if (!prize.is_object() || prize.empty()) return out;
  FontPtr f = Ui::font(800);
  auto add = [&](std::string kind, std::string text, std::string chest = {}, std::string item = {}) {
    MenuLeague::PrizeChip c{std::move(kind), std::move(text), std::move(chest), std::move(item), 0};
    // Measures c.text because text has already been moved from. The 76 covers the 70 that
    // _prize_chips keeps for the icon and margins, plus 6 to spare. Without a font each byte
    // counts as 12, so "+50" gives 36 + 76 = 112.
    c.w = (f ? text_width(*f, c.text, 22) : 12.0f * float(c.text.size())) + 76;
    out.push_back(std::move(c));
  };
  const int64_t coins = json_int(prize, "coins");
  if (coins > 0) add("coins", "+" + std::to_string(coins));
  // The bound keeps the later cast to int in range.
  const int64_t cards = std::clamp<int64_t>(json_int(prize, "chest"), 0, 1000);
  if (cards > 0) {
    const std::string kind(Profile::chest_type(int(cards)));
    add("chest", std::string(T::t("chest_" + kind)), kind);
  }
  const std::string item = json_str(prize, "item");
  if (!item.empty()) add("item", T::f("lgw_frame_item", T::t("sty_" + item)), {}, item);
  return out;
}

// Lays the chips out as one centred row, using the widths _prize_chip_list measured. In Arabic the
// row runs from right to left, with each icon on its chip's right.
void MenuLeague::_prize_chips(Canvas& ci, Vec2 centre, const std::vector<MenuLeague::PrizeChip>& chips) {
  if (chips.empty()) return;
  // Starting at -12 cancels the gap counted after the last chip: widths 100 and 120 give -12 + 112
  // + 132 = 232, which is 100 + 12 + 120.
  float total = -12;
  for (const auto& c : chips) total += c.w + 12;
  const bool ar = T::arabic();
  // x is the leading edge of the next chip: its right edge in Arabic, its left edge otherwise.
  // That is why r subtracts c.w in Arabic only.
  float x = ar ? centre.x + total / 2 : centre.x - total / 2;
  for (const auto& c : chips) {
    const Rect r{ar ? x - c.w : x, centre.y - 26, c.w, 52};
    x += ar ? -(c.w + 12) : c.w + 12;
    ci.round_box(r, 16, Color(0.16f, 0.1f, 0.07f, 0.92f), ui.INK, 3);
    const Vec2 ic{ar ? r.right() - 30 : r.x + 30, r.center().y};
    if (c.kind == "coins") {
      Ui::coin(ci, ic, 15);
    } else if (c.kind == "chest") {
      ui._chest_icon(ci, ic, 20, false, c.chest);
    } else {
      ci.circle(ic, 17, pal::BLUE_500);
      CardFrame::ring(ci, ic, 17, c.item, ui._clock);
    }
    // Keeps 58 on the icon's side and 12 on the other, hence the width of r.w - 70.
    const Rect tr{ar ? r.x + 12 : r.x + 58, r.y, r.w - 70, r.h};
    Ui::put(ci, tr, c.text, 22, c.kind == "coins" ? ui.GOLD : ui.CREAM, 3);
  }
}

// ---- the crest and the guard

void MenuLeague::_crest(Canvas& ci, Vec2 c, float r, std::string_view league) {
  // Everything below scales with r and is painted back to front, so the order of the calls decides
  // what covers what.
  const Color col = league_col(league);
  // Laurels: nine leaves a side from under the shield up its flanks.
  for (int side : {-1, 1}) {
    for (int k = 0; k < 9; ++k) {
      const float t = float(k) / 8;
      // y grows downwards, so PI/2 points to the bottom. The leaves run from 0.35 to 2.1 radians
      // away from it; side 1 climbs the left flank and side -1 the right.
      const float a = m::PI_F / 2 + side * (0.35f + 1.75f * t);  // from the bottom round to the top
      const Vec2 at = c + Vec2(std::cos(a), std::sin(a)) * (r * 1.18f);
      // A quarter turn from the radius lays the leaf along the ring, and the extra 0.35 tilts it
      // off that line, mirrored on the two sides.
      const float tangent = a + side * m::PI_F / 2 + side * 0.35f;
      // Leaves shrink towards the top: at r = 100 the half-length goes from 20 to 14 and the
      // half-width from 8.5 to 6.5.
      const float len = r * (0.2f - 0.06f * t), wid = r * (0.085f - 0.02f * t);
      // The ink leaf is 3 larger in both half-axes and must come first; what the gold one leaves
      // uncovered is the outline.
      leaf(ci, at, len + 3, wid + 3, tangent, ui.INK);
      leaf(ci, at, len, wid, tangent, k % 2 == 0 ? kShowGold : kLeafGold);
    }
  }
  const auto outer = shield_pts(c, r + 6), rim = shield_pts(c, r), mid = shield_pts(c, r * 0.86f),
             inner = shield_pts(c, r * 0.72f);
  // Nested shields, largest first, so each leaves a band of the one beneath. At r = 100 the scales
  // are 106, 100, 86 and 72: ink edge, gold rim, dark band, field.
  ci.polygon(outer, ui.INK);
  ci.polygon(rim, kShowGold);
  ci.polygon(mid, col.darkened(0.35f));
  ci.polygon(inner, col);
  // A light highlight over the upper left of the field.
  const std::array<Vec2, 4> hl = {Vec2{c.x - r * 0.62f, c.y - r * 0.6f}, {c.x - r * 0.05f, c.y - r * 0.74f},
                                  {c.x - r * 0.2f, c.y - r * 0.5f}, {c.x - r * 0.62f, c.y - r * 0.38f}};
  ci.polygon(hl, Color(1, 1, 1, 0.32f));
  Ui::star5(ci, {c.x, c.y + r * 0.05f}, r * 0.46f, ui.INK);
  Ui::star5(ci, {c.x, c.y + r * 0.05f}, r * 0.38f, kShowGold);
  Ui::star5(ci, {c.x, c.y + r * 0.02f}, r * 0.2f, pal::YELLOW_110);
  const Vec2 knob{c.x, c.y - r * 1.16f};
  ci.circle(knob, r * 0.11f + 3, ui.INK);
  ci.circle(knob, r * 0.11f, col.lightened(0.4f));
  // The crown starts at the fourth league, index 3. Its base line b sits above the shield's top
  // point, so it also covers part of the knob.
  if (league_of(league) >= 3) {
    const float b = c.y - r * 1.2f, w = r * 0.62f, h = r * 0.42f;
    const std::array<Vec2, 7> crown = {Vec2{c.x - w, b},        {c.x - w, b - h},        {c.x - w * 0.5f, b - h * 0.55f},
                                       {c.x, b - h * 1.15f},     {c.x + w * 0.5f, b - h * 0.55f}, {c.x + w, b - h},
                                       {c.x + w, b}};
    ci.polygon(crown, kShowGold);
    ci.polyline(crown, ui.INK, 4, true);
    ci.fill_rect({c.x - w, b - h * 0.22f, 2 * w, h * 0.22f}, kLeafGold);
    for (int k = -1; k <= 1; ++k) {
      const Vec2 j{c.x + k * w * 0.55f, b - h * 0.11f};
      ci.circle(j, r * 0.06f + 2, ui.INK);
      ci.circle(j, r * 0.06f, CROWN_JEWEL);
    }
  }
  // Only the positive half of the sine shows, so the sparkle is gone for about half of each 2.7
  // second cycle. The small threshold skips stars too tiny to see.
  const float glint = std::max(0.0f, std::sin(2.3f * ui._clock));
  if (glint > 0.02f) Ui::star(ci, {c.x - r * 0.55f, c.y - r * 0.62f}, r * 0.2f * glint, Color::white(), 0.5f * ui._clock);
}

// Draws one guard slot: a dark disc with a faint ring when empty, a teal disc with a turning star
// when held.
void MenuLeague::_guard(Canvas& ci, Vec2 c, float r, bool held) {
  ci.circle(c, r + 4, ui.INK);
  if (!held) {
    ci.circle(c, r, kDarkDisc);
    ci.circle_line(c, r * 0.72f, Color(1, 1, 1, 0.12f), 3);
    return;
  }
  ci.circle(c, r, GUARD_TEAL);
  ci.circle_line(c, r * 0.8f, Color(1, 1, 1, 0.55f), 3);
  Ui::star(ci, c, r * 0.5f, Color::white(), 0.6f * ui._clock);
}

// ---- the new-league show

Rect MenuLeague::_league_ok_rect() const { return {ui.size().x / 2 - 180, ui.size().y - 98, 360, 74}; }

// Draws the new-league show from a small text cache, then the title, crest, ribbon, ladder and
// button. The entrance follows the panel's open time, while sways and pulses follow the running
// clock.
void MenuLeague::_draw_league(Canvas& ci) {
  MenuLeague::ShowCache& k = show;
  // Rebuilt when never filled, when a second has passed or when the language changes, so the texts
  // are not formatted every frame.
  if (k.at < 0 || ui._clock - k.at >= 1 || k.arabic != T::arabic()) {
    k.at = ui._clock;
    k.arabic = T::arabic();
    k.idx = clamp_league(Profile::league_reached());
    k.name = T::t("lg_" + std::string(league_id(k.idx)));
    k.reached = T::f("lg_reached", Profile::LEAGUES[size_t(k.idx)].at);
    // starts needs one entry per league: this loop indexes LEAGUES by the size of starts, and the
    // ladder below indexes starts by the number of leagues.
    for (size_t i = 0; i < k.starts.size(); ++i) k.starts[i] = std::to_string(Profile::LEAGUES[i].at);
  }
  const std::string_view id = league_id(k.idx);
  const Color col = league_col(id);
  const Vec2 c = ui._stage(ci, col);
  const bool ar = T::arabic();
  // With no panel open, 9 seconds stands in for the open time, well past the entrance, which takes
  // 0.35 s for the title and 0.6 s for the crest.
  const float t = ui._panel.empty() ? 9.0f : ui._panel_t;
  // Title: pops in and sways.
  ui._tf(ci, ui._pm * Ui::mat(Vec2{c.x, 66.0f}, std::max(0.001f, Ui::back(t / 0.35f)), 0.035f * std::sin(2.2f * ui._clock)));
  Ui::put(ci, {c.x - 400, 30, 800, 72}, T::t("lg_title"), ui._fit_px(T::t("lg_title"), 64, 40, 800), kShowGold, 6,
          true);
  // The crest drops in from above, with a double ring when it lands.
  const float drop = Ui::back((t - 0.15f) / 0.45f);
  // Goes back to the panel's own transform, so the title's pop and sway do not carry over to the
  // rings.
  ui._tf(ci, ui._pm);
  ui._shockwave(ci, c, 100, col.lightened(0.3f), 0.5f);
  // At drop 0 the crest is 260 above its place at 0.4 scale; at 0.5 it is 130 above at 0.9; at 1
  // it rests at full size. The 0.001 floor keeps the scale above zero.
  ui._tf(ci, ui._pm * Ui::mat(c, std::max(0.001f, std::min(1.0f, 0.4f + drop)), 0, {0.0f, -260 * (1 - drop)}));
  _crest(ci, c, 100, id);
  ui._tf(ci, ui._pm);
  const Rect rib{c.x - 290, c.y + 118, 580, 70};
  ui._ribbon(ci, rib, col.darkened(0.35f));
  Ui::put(ci, {rib.x + 20, rib.y, rib.w - 40, rib.h - 6}, k.name, ui._fit_px(k.name, 46, 24, rib.w - 40),
          Color::white(), 5);
  // "You reached …" with the trophy at its start.
  if (FontPtr f = Ui::font(800)) {
    // The 40 in total is room for the trophy, so icon and text are centred as one piece. The cap
    // of 700 keeps a long text from pushing the trophy outwards.
    const float tw = std::min(700.0f, text_width(*f, k.reached, 24));
    const float y = rib.bottom() + 34, total = tw + 40;
    const float x0 = c.x - total / 2;
    Ui::trophy(ci, {ar ? x0 + total - 14 : x0 + 14, y}, 26);
    Ui::put(ci, {ar ? x0 : x0 + 40, y - 16, tw, 32}, k.reached, 24, ui.CREAM, 3);
  }
  // The ladder of the six leagues.
  const int n = int(Profile::LEAGUES.size());
  // Centres the row: six leagues span 5 * 112 = 560, so the first slot lies 280 from the middle.
  const float y = ui.size().y - 160, gap = 112, first = c.x - gap * (n - 1) / 2.0f;
  // In Arabic the ladder is mirrored, with league 0 at the far right. Lines and shields both go
  // through this, so they stay aligned.
  auto slot_x = [&](int i) { return ar ? first + gap * float(n - 1 - i) : first + gap * float(i); };
  ci.line({slot_x(0), y}, {slot_x(n - 1), y}, Color(1, 1, 1, 0.18f), 6);
  // Painted over the pale line, up to the league reached. At league 0 there is no stretch to
  // paint.
  if (k.idx > 0) ci.line({slot_x(0), y}, {slot_x(k.idx), y}, ui.GOLD, 6);
  for (int i = 0; i < n; ++i) {
    const Vec2 sc{slot_x(i), y};
    const bool shown = i == k.idx, lit = i <= k.idx;
    if (shown) ci.circle(sc, 44 + 3 * std::sin(4 * ui._clock), col.with_alpha(0.35f));
    ui._shield(ci, sc, shown ? 32 : 24, league_id(i), lit);
    Ui::put(ci, {sc.x - 50, y + 30, 100, 24}, k.starts[size_t(i)], 18, lit ? ui.CREAM : ui.CREAM.with_alpha(0.4f), 3);
  }
  const Rect b = _league_ok_rect();
  ui._tf(ci, ui._pm * Ui::mat(b.center(), 1 + 0.035f * std::sin(5 * ui._clock)));
  ui._btn(ci, b, T::t("lg_ok"), Ui::GREEN, true, [this] { ui._close(); }, 30);
  // Leaves the canvas without the button's pulse, so later drawing does not inherit it.
  ui._tf(ci, Affine::identity());
}

// ---- the week result

Rect MenuLeague::_week_btn_rect() const { return {ui.size().x / 2 - 170, ui.size().y - 96, 340, 72}; }

// Fills the texts and chips _draw_week shows. Calls w.find below, so ended must be an object;
// _draw_week checks that before calling.
void MenuLeague::_week_cache() {
  MenuLeague::WeekCache& k = week;
  uint64_t h = menu_stamp::START;
  menu_stamp::mix_json(h, ended);
  const bool claimable = League::claimable();
  // The claimable state comes from League, not from the record, so it is mixed in separately;
  // otherwise a change in it alone would wait for the one-second refresh.
  menu_stamp::mix(h, claimable);
  if (k.at >= 0 && ui._clock - k.at < 1 && k.arabic == T::arabic() && k.stamp == h) return;
  k.at = ui._clock;
  k.arabic = T::arabic();
  k.stamp = h;
  k.claimable = claimable;
  const Json& w = ended;
  k.kind = std::string(_week_kind(w));
  k.to = _week_to(w);
  k.title = T::t("lgw_" + k.kind + "_t");
  k.name = T::t("lg_" + std::string(league_id(k.to)));
  // The kind alone is not enough here: a record that moves from 2 to 3 without "played" is "up",
  // yet shows the away line instead of a place and points.
  if (k.kind != "away" && (json_bool(w, "played") || json_int(w, "played") > 0)) {
    k.result = T::f("lgw_result", json_int(w, "place"), LeagueRules::SIZE, T::count(json_int(w, "pts"), "n_point"));
  } else {
    k.result = T::t("lgw_away");
  }
  auto p = w.find("prize");
  k.chips = p != w.end() ? _prize_chip_list(*p) : std::vector<MenuLeague::PrizeChip>{};
  // A filled "got" inside "paid" means the prize has been handed over, which brings up the paid
  // line above the button.
  const Json& got = json_obj(json_obj(w, "paid"), "got");
  k.paid = !got.empty();
  k.paid_line = k.paid ? T::f("lgw_paid", T::count(json_int(got, "coins"), "n_coin")) : std::string();
  // A claim takes priority over the kind; without one, a promotion uses the same button text as
  // the new-league show.
  k.button = T::t(claimable ? "lgw_claim" : k.kind == "up" ? "lg_ok" : "lgw_ok");
}

// Draws the week's result from the record in ended, with the same entrance timing as _draw_league
// on a smaller crest. The sway and the shockwave are kept for a promotion.
void MenuLeague::_draw_week(Canvas& ci) {
  if (!ended.is_object() || ended.empty()) {
    // Closes only its own panel, so a draw without a record leaves a different open panel alone.
    if (ui._panel == "week") ui._close();
    return;
  }
  _week_cache();
  const MenuLeague::WeekCache& k = week;
  const bool up = k.kind == "up";
  const std::string_view id = league_id(k.to);
  const Color col = league_col(id);
  ui._stage(ci, _week_colour(ended));
  const Vec2 c{ui.size().x / 2, 0.33f * ui.size().y};
  const float t = ui._panel.empty() ? 9.0f : ui._panel_t;
  ui._tf(ci, ui._pm * Ui::mat(Vec2{c.x, 56.0f}, std::max(0.001f, Ui::back(t / 0.35f)), up ? 0.03f * std::sin(2.2f * ui._clock) : 0));
  Ui::put(ci, {c.x - 400, 22, 800, 68}, k.title, ui._fit_px(k.title, 60, 36, 800), kShowGold, 6, true);
  const float drop = Ui::back((t - 0.15f) / 0.45f);
  ui._tf(ci, ui._pm);
  if (up) ui._shockwave(ci, c, 78, col.lightened(0.3f), 0.5f);
  ui._tf(ci, ui._pm * Ui::mat(c, std::max(0.001f, std::min(1.0f, 0.4f + drop)), 0, {0.0f, -260 * (1 - drop)}));
  _crest(ci, c, 78, id);
  ui._tf(ci, ui._pm);
  const Rect rib{c.x - 260, c.y + 100, 520, 62};
  ui._ribbon(ci, rib, up ? col.darkened(0.35f) : col.darkened(0.5f));
  Ui::put(ci, {rib.x + 20, rib.y, rib.w - 40, rib.h - 6}, k.name, ui._fit_px(k.name, 40, 22, rib.w - 40),
          Color::white(), 5);
  Ui::put(ci, {c.x - 500, rib.bottom() + 20, 1000, 40}, k.result, ui._fit_px(k.result, 28, 18, 1000), ui.CREAM, 4);
  _prize_chips(ci, {c.x, rib.bottom() + 100}, k.chips);
  const Rect b = _week_btn_rect();
  if (k.paid) ui._para(ci, {c.x - 480, b.y - 46, 960, 36}, k.paid_line, 20, kTeal);
  ui._tf(ci, ui._pm * Ui::mat(b.center(), 1 + 0.035f * std::sin(5 * ui._clock)));
  // The same button either collects the prize or just closes, following the cached claimable state
  // that also chose its text.
  if (k.claimable) ui._btn(ci, b, k.button, Ui::GREEN, true, [this] { _week_claim(); }, 30);
  else ui._btn(ci, b, k.button, Ui::GREEN, true, [this] { ui._close(); }, 30);
  ui._tf(ci, Affine::identity());
}

// Collects the week's prize, then hands over to the coin, item and chest shows in that order.
void MenuLeague::_week_claim() {
  const Json got = League::claim();
  // Marks the record held here as claimed, and the reset of week.at makes the next draw rebuild
  // its texts and button at once.
  if (ended.is_object()) ended["claimed"] = true;
  week.at = -1;
  // Nothing was granted, so the page closes without sound, coins or a chest.
  if (!got.is_object() || got.empty()) {
    ui._close();
    return;
  }
  menu_feel("reward");
  const int64_t coins = json_int(got, "coins");
  // The cap of 1 << 20, or 1048576, is applied in 64 bits so that the cast to int cannot overflow.
  if (coins > 0) ui.home._coins_fly({ui.size().x / 2, ui.size().y - 120}, int(std::min<int64_t>(coins, 1 << 20)));
  // Closes the week page before the item and chest shows are started, so this close comes ahead of
  // anything they open.
  ui._close();
  const std::string item = json_str(got, "item");
  if (!item.empty()) ui.shows._show_prize(item);
  ui.chest._next_chest();
}

// ---- the streak page

std::array<int, 6> MenuLeague::_streak_days(int next) {
  std::array<int, 6> out{};
  const auto& m = StreakRules::MILESTONES;
  // Up to the last listed milestone the row is the first six of the table, so MILESTONES needs at
  // least six entries.
  if (next <= m.back().n) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = m[i].n;
    return out;
  }
  // Past the table the row moves along with next but never starts before the last milestone. If
  // the table ended at 100 and AFTER were 50, a next of 250 would start at 150 and show 150, 200,
  // 250, 300, 350, 400.
  const int start = std::max(m.back().n, next - 100);
  for (size_t i = 0; i < out.size(); ++i) out[i] = start + StreakRules::AFTER * int(i);
  return out;
}

// Works the card out from the panel alone, so _streak_claim can ask for it outside a draw. The
// insets must agree with the body ui._frame returns, which places the other cards. 396 is the 380
// wide left card plus a gap of 16, and 186 is the 170 high guards card plus 16.
Rect MenuLeague::_streak_card_rect() const {
  const Rect p = ui._panel_rect();
  const Rect body{p.x + 24, p.y + 86, p.w - 48, p.h - 108};
  const float x = T::arabic() ? body.x : body.x + 396;
  return {x, body.y + 186, body.w - 396, body.h - 186};
}

// Shared by the drawn button and by _streak_claim, which starts the coins at its centre. The
// button ends 18 above the card's bottom edge, 84 - 66.
Rect MenuLeague::_streak_claim_rect() const {
  const Rect r = _streak_card_rect();
  return {r.center().x - 160, r.bottom() - 84, 320, 66};
}

// Keeps the page's numbers and texts. A changed record, day or language rebuilds everything at
// once; otherwise only the countdown is renewed, once a second.
void MenuLeague::_streak_cache() {
  MenuLeague::StreakCache& k = streak;
  uint64_t h = menu_stamp::START;
  menu_stamp::mix_json(h, json_obj(Profile::data, Streak::KEY));
  menu_stamp::mix(h, Streak::today());  // a new day keeps, risks or ends the streak
  if (k.at >= 0 && k.arabic == T::arabic() && k.stamp == h) {
    // The same record on the same day: only the time left runs on.
    if (ui._clock - k.at < 1) return;
    k.at = ui._clock;
    // The countdown appears only for a running streak not yet kept today; the other two state
    // texts hold no time.
    if (!k.kept && k.n > 0) k.state = T::f("sk_risk", ui._span(Streak::day_left()));
    return;
  }
  k.at = ui._clock;
  k.arabic = T::arabic();
  k.stamp = h;
  k.n = Streak::count();
  k.kept = Streak::kept_today();
  k.guards = Streak::guards();
  k.spend = Streak::guards_to_spend();
  k.next = Streak::next_milestone();
  k.claimable = Streak::claimable();
  k.count = std::to_string(k.n);
  // Three cases: kept today, running but not kept, and no streak. The order matters, because a
  // kept streak also has a count above zero.
  if (k.kept) {
    k.state = T::t("sk_kept");
    k.state_col = kSafe;
  } else if (k.n > 0) {
    k.state = T::f("sk_risk", ui._span(Streak::day_left()));
    k.state_col = kRisk;
  } else {
    k.state = T::t("sk_none");
    k.state_col = ui.CREAM;
  }
  k.spend_line = k.spend > 0 ? std::string(T::t("sk_spend")) : std::string();
  // The days to go are held at zero or more: a count of 5 with the next milestone at 7 gives 2.
  k.next_line = T::f("sk_next", T::count(k.next, "n_day"), T::count(std::max<int64_t>(0, k.next - k.n), "n_day"));
  k.days = _streak_days(k.next);
  const Json due = Streak::due();
  for (size_t i = 0; i < k.days.size(); ++i) {
    const int d = k.days[i];
    bool is_due = false;
    // Finds out whether a reward for this day is still waiting; the list is searched in full for
    // each of the six slots.
    for (const auto& r : due) is_due = is_due || json_int(r, "n") == d;
    k.due[i] = is_due;
    // A waiting reward counts as reached even if the count is now lower: with a count of 0 and day
    // 7 still due, day 7 stays gold.
    k.reached[i] = k.n >= d || is_due;
    k.day_text[i] = std::to_string(d);
    const Json m = StreakRules::milestone(d);
    k.coins_text[i] = std::to_string(json_int(m, "coins"));
    const int64_t cards = json_int(m, "chest");
    // An empty string stands for "no chest", and _draw_streak tests for it before drawing the
    // icon.
    k.chest[i] = cards > 0 ? std::string(Profile::chest_type(int(cards))) : std::string();
  }
}

// Draws three cards, staggered by the indices 0 to 2: the fire and count, the guards, and the
// milestones with the claim button. Arabic mirrors the cards and the rows inside them.
void MenuLeague::_draw_streak(Canvas& ci) {
  _streak_cache();
  const MenuLeague::StreakCache& k = streak;
  const bool ar = T::arabic();
  const Rect body = ui._frame(ci, T::t("sk_title"));
  // Left card (on the right in Arabic): the fire and the count.
  const Rect left{ar ? body.right() - 380 : body.x, body.y, 380, body.h};
  ui._stagger(ci, 0, left.center());
  ui._side_card(ci, left, "");
  Ui::campfire(ci, {left.center().x, left.y + 92}, 52, k.kept, ui._clock);
  Ui::put(ci, {left.x, left.y + 150, left.w, 96}, k.count, 84, k.kept ? ui.GOLD : ui.CREAM, 6);
  Ui::put(ci, {left.x, left.y + 248, left.w, 30}, T::t("sk_what"), 22, ui.CREAM.with_alpha(0.85f), 3);
  ui._para(ci, {left.x + 20, left.y + 300, left.w - 40, 90}, k.state, 21, k.state_col);
  if (!k.spend_line.empty()) ui._para(ci, {left.x + 20, left.y + 400, left.w - 40, 70}, k.spend_line, 19, kTeal);
  // Guards.
  const Rect guards{ar ? body.x : body.x + 396, body.y, body.w - 396, 170};
  ui._stagger(ci, 1, guards.center());
  ui._side_card(ci, guards, T::t("sk_guards"));
  const float gy = guards.y + 100;
  for (int g = 0; g < StreakRules::GUARDS_MAX; ++g) {
    // Slots are 76 apart, starting 60 in from the leading edge: the second sits at 136.
    const float gx = ar ? guards.right() - 60 - 76.0f * g : guards.x + 60 + 76.0f * g;
    _guard(ci, {gx, gy}, 28, g < k.guards);
  }
  // The note takes what the slots leave: the 80 is the 60 before the first slot plus a margin of
  // 20 at the far edge.
  const float note_w = guards.w - 76.0f * StreakRules::GUARDS_MAX - 80;
  const Rect note{ar ? guards.x + 20 : guards.right() - 20 - note_w, gy - 36, note_w, 72};
  ui._para(ci, note, T::t("sk_guards_note"), 19, ui.CREAM.with_alpha(0.85f));
  // Milestones.
  const Rect card = _streak_card_rect();
  ui._stagger(ci, 2, card.center());
  ui._side_card(ci, card, k.next_line);
  const int n = int(k.days.size());
  // The first and last discs sit 40 in from the card's sides, so six days share five steps: a card
  // 580 wide gives steps of 100.
  const float step = (card.w - 80) / float(n - 1), ly = card.y + 120;
  auto slot_x = [&](int i) { return ar ? card.right() - 40 - step * i : card.x + 40 + step * i; };
  ci.line({slot_x(0), ly}, {slot_x(n - 1), ly}, Color(1, 1, 1, 0.16f), 6);
  for (int i = 0; i < n; ++i) {
    const Vec2 dc{slot_x(i), ly};
    // The pulsing ring marks the coming milestone only while it is unreached; a reached one is
    // already gold.
    const bool next = k.days[size_t(i)] == k.next && !k.reached[size_t(i)];
    if (next) ci.circle(dc, 32 + 3 * std::sin(4 * ui._clock), ui.GOLD.with_alpha(0.3f));
    ci.circle(dc, 28, ui.INK);
    ci.circle(dc, 24, k.reached[size_t(i)] ? ui.GOLD : next ? kNextBrown : kDarkDisc);
    // Three-digit days get a smaller size to fit the disc of radius 24.
    const int px = k.days[size_t(i)] >= 100 ? 17 : 20;
    Ui::put(ci, {dc.x - 24, dc.y - 14, 48, 28}, k.day_text[size_t(i)], px, k.reached[size_t(i)] ? ui.INK : ui.CREAM);
    if (k.due[size_t(i)]) ui._dot(ci, {dc.x + 22, dc.y - 22});
    // The reward under the day.
    Ui::coin(ci, {dc.x - 22, ly + 52}, 10);
    Ui::put(ci, {dc.x - 10, ly + 40, 46, 24}, k.coins_text[size_t(i)], 17, ui.GOLD, 3);
    if (!k.chest[size_t(i)].empty()) ui._chest_icon(ci, {dc.x, ly + 100}, 26, false, k.chest[size_t(i)]);
  }
  if (k.claimable) {
    const Rect b = _streak_claim_rect();
    ui._tf(ci, ui._pm * Ui::mat(b.center(), 1 + 0.035f * std::sin(5 * ui._clock)));
    ui._btn(ci, b, T::t("claim"), Ui::GREEN, true, [this] { _streak_claim(); }, 28);
  }
  ui._tf(ci, Affine::identity());
}

// Collects the waiting streak rewards. An empty answer changes nothing and leaves the page as it
// is.
void MenuLeague::_streak_claim() {
  const Json got = Streak::claim();
  if (!got.is_object() || got.empty()) return;
  // Both caches are marked stale, so this page and the home screen rebuild on their next use
  // instead of showing the old state.
  streak.at = -1;
  ui.home.cache.at = -1;
  menu_feel("reward");
  const int64_t coins = json_int(got, "coins");
  if (coins > 0) ui.home._coins_fly(_streak_claim_rect().center(), int(std::min<int64_t>(coins, 1 << 20)));
  // The page closes only when the claim brought chests, to make way for opening them; with coins
  // alone it stays open.
  if (json_int(got, "chests") > 0) {
    ui._close();
    ui.chest._next_chest();
  }
}

}  // namespace qv
