// The fighter page's perk road (seven steps, the level's place between them,
// a bubble per step) and its upgrade strip (upgrade button, level pair, card
// bar; for a locked fighter the unlock and trail buttons and the pieces).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/profile.hpp"
#include "net/trail_net.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Draws two pieces of the fighter page: a road of seven perk steps, and a strip below it that
// offers an upgrade, or ways to get a fighter that is not yet owned. The drawing methods first
// refresh the fighter page's cache and take their ready texts and prices from it, then draw and
// register tap areas in the same pass. Which bubble is open lives in the fighter page's info
// string, as "perk0" to "perk6": a step's tap writes it, and the next drawing reads it back.
// Positions are worked out for left to right and mirrored for Arabic.
constexpr float kTrackLead = 0.42f;  // steps of track before the first step
constexpr Color kPowerCol = pal::RED_470, kTraitCol = pal::TEAL_610, kSquadCol = pal::BLUE_510,
                kMasterCol = pal::AMBER_490, kShut = pal::SAND_490, kFlag = pal::BLUE_550,
                kBubble = pal::BROWN_890, kOpenGreen = pal::GREEN_610, kBarDark = pal::BROWN_680;

// Steps 1, 3 and 5 change the power, 2 and 4 are the fighter's own, 6 the
// squad's, 7 the master row.
Color step_colour(int n) {
  // n counts from zero, so steps 1 to 7 arrive as 0 to 6. The test for 6 has to come before the
  // parity test, because 6 is even and would otherwise get the power colour. The pictures in
  // _hero_perks are chosen in the same order, so change both together.
  if (n == 6) return kMasterCol;
  if (n == 5) return kSquadCol;
  return n % 2 == 0 ? kPowerCol : kTraitCol;
}

// Three small figures: the squad step's picture.
void people(Canvas& ci, Vec2 c, float s, Color col) {
  // The middle figure is full size and raised by 0.18 s; the outer two are drawn at 0.85.
  for (int k = -1; k <= 1; ++k) {
    const float x = c.x + k * s * 0.62f, lift = k == 0 ? s * 0.18f : 0;
    const float h = k == 0 ? 1.0f : 0.85f;
    ci.circle({x, c.y - s * 0.32f * h - lift}, s * 0.24f * h, col);
    ci.fill_round_rect({x - s * 0.28f * h, c.y - s * 0.05f - lift, s * 0.56f * h, s * 0.5f * h}, s * 0.2f * h, col);
  }
}

void check(Canvas& ci, Vec2 c, float r) {
  ci.circle(c, r + 2, MenuUi::INK);
  ci.circle(c, r, kOpenGreen);
  Ui::mark(ci, c, r * 0.5f, "✓", Color::white());
}

}  // namespace

MenuPerks::MenuPerks(MenuUi& ui) : ui(ui) {}

// The trail page opens on the chapter that holds the captive, as far as the
// trail is open.
void MenuPerks::_trail_to_captive() {
  // The open chapter is read from this state, so it has to exist before the next line.
  if (!TrailNet::state.is_object() || TrailNet::state.empty()) (void)TrailNet::trail();  // builds the state
  // A missing "open" counts as 1. The lower bound of 1 also keeps the clamp of trail_ch valid,
  // since that one uses open as its upper limit.
  const int open = int(std::clamp<int64_t>(json_int(TrailNet::state, "open", 1), 1, TrailRules::CHAPTERS));
  ui.trail._open_trail_page();
  // Set after the page is opened, so this choice stands over whatever chapter the opening left. A
  // captive in chapter 5 with three chapters open shows chapter 3.
  ui.nav.trail_ch = std::clamp(Profile::trail_map_of(ui._fighter_id), 1, open);
}

// Walks the road, moving at to each step already reached, then adds the share of the way to the
// first one not reached. Level 10 has passed 9 (step index 2) and the next is 12, so it gives 2 +
// 1/3. Level 2 lies halfway from 1 to 3 and gives -0.21; level 1 stays at -0.42, and 20 or more
// gives 6. PERK_ROAD must rise strictly from above 1, or the division could meet a zero span.
float MenuPerks::_perk_here(int lv) {
  float at = -kTrackLead;
  int from = 1;
  for (int n = 0; n < int(PERK_ROAD.size()); ++n) {
    const int to = PERK_ROAD[size_t(n)];
    if (lv >= to) {
      at = float(n);
      from = to;
      continue;
    }
    if (lv > from) at += (float(n) - at) * float(lv - from) / float(to - from);
    break;
  }
  return at;
}

std::string MenuPerks::_perk_num(std::string_view num, bool arabic) {
  // The signed number is isolated left to right inside the right-to-left
  // line, so its sign stays on its left and the seconds letter follows it.
  const bool secs = arabic && num.find('s') != std::string_view::npos;
  // Opens a left-to-right isolate, which the loop closes where it meets the "s". Text without an
  // "s", or not in Arabic, comes back unchanged.
  std::string out = secs ? "\u2066" : "";
  for (char ch : num) {
    if (secs && ch == 's') out += "\u2069 ث";
    else out += ch;
  }
  return out;
}

// Takes the difference of the two multipliers first and rounds once at the end, so a gain can
// differ by one from the difference of two rounded totals. An unknown id gives zeros.
std::array<int, 2> MenuPerks::_level_gains(std::string_view id, int lv) {
  const UnitDef* d = Defs::UNITS.find(id);
  if (!d) return {0, 0};
  const double hp = d->hp * (Defs::hp_mult(id, lv + 1) - Defs::hp_mult(id, lv));
  const double dmg = d->dmg * (Defs::dmg_mult(id, lv + 1) - Defs::dmg_mult(id, lv));
  return {int(std::lround(hp)), int(std::lround(dmg))};
}

void MenuPerks::_hero_perks(Canvas& ci, const Rect& r, std::string_view id) {
  // Must run before the cache is read below, so the texts belong to this id.
  ui.fighter_page._fighter_page_cache(id);
  const MenuFighterPage::Cache& pc = ui.fighter_page.cache;
  ui.fighter_page._hero_card(ci, r, 4);
  const bool ar = T::arabic(), owned = MenuFighters::_owned(id);
  const int lv = MenuFighters::_level_of(id), n_open = Defs::perks_open(lv);
  const auto rows = Defs::perks_of(id);
  // Seven equal columns inside 12 px margins. A card 724 wide gives columns of 100 and the full
  // radius of 25; one 444 wide gives columns of 60 and a radius of 18.
  const float tw = (r.w - 24) / 7, rad = std::min(25.0f, 0.3f * tw);
  const float top = r.y + (r.h - 152) / 2, line_y = top + 70;
  // Turns a step index, whole or fractional, into the x of its column's centre, counted from the
  // right in Arabic. Index -0.42 lands 0.08 of a column inside the margin, so the track's start
  // stays on the card.
  auto step_x = [&](float n) { return ar ? r.right() - 12 - tw * (n + 0.5f) : r.x + 12 + tw * (n + 0.5f); };
  ui._tf(ci, ui._pm);
  const Vec2 a{step_x(-kTrackLead), line_y}, b{step_x(6), line_y};
  ci.line(a, b, MenuUi::INK, 16);
  ci.line(a, b, pal::SAND_350, 10);
  const float here = _perk_here(lv);
  if (owned) {
    // The gold line grows from the track's start while _panel_t runs from 0.2 to 0.8.
    const float grow = Ui::cubic((ui._panel_t - 0.2f) / 0.6f);
    const Vec2 end{a.x + (step_x(here) - a.x) * grow, line_y};
    // The absolute value matters in Arabic, where the end lies left of the start. A line of a
    // pixel or less is skipped.
    if (std::abs(end.x - a.x) > 1) ci.line(a, end, MenuUi::GOLD, 10);
    // The level flag over the line's moving end.
    const std::string& lt = pc.level;
    FontPtr f = Ui::font(800);
    const float fw = (f ? text_width(*f, lt, 14) : 50) + 44;
    // The flag is held inside the card while its tip stays at end.x, so near the edges the tip
    // sits off the flag's middle but still marks the level.
    const float fx = std::clamp(end.x - fw / 2, r.x + 6, r.right() - 6 - fw);
    const Rect flag{fx, line_y - rad - 44, fw, 26};
    const Vec2 tip_ink[] = {{end.x - 9, flag.bottom() - 2}, {end.x + 9, flag.bottom() - 2}, {end.x, flag.bottom() + 11}};
    const Vec2 tip[] = {{end.x - 6, flag.bottom() - 3}, {end.x + 6, flag.bottom() - 3}, {end.x, flag.bottom() + 7}};
    ci.polygon(tip_ink, MenuUi::INK);
    ci.round_box(flag, 13, kFlag, MenuUi::INK, 3);
    // Drawn after the box, with its base 3 px inside it, to cover the border there and make flag
    // and tip one shape.
    ci.polygon(tip, kFlag);
    // This pc hides the cache reference until the block ends; lt was bound before it for that
    // reason.
    const Vec2 pc{ar ? flag.right() - 13 : flag.x + 13, flag.center().y};
    ci.circle(pc, 15, MenuUi::INK);
    ci.circle(pc, 13, Color::white());
    ui._portrait(ci, id, {pc.x - 15, pc.y - 17, 30, 30});
    Ui::put(ci, {ar ? flag.x + 4 : flag.x + 30, flag.y, flag.w - 34, flag.h}, lt, 14, Color::white(), 2);
  }
  const FighterPower& pw = Defs::power_of(id, lv);
  // Room for any int, so no build's format check can see a cut.
  char key[16];
  for (int n = 0; n < 7; ++n) {
    const float x = step_x(float(n));
    const Vec2 c{x, line_y};
    // The same key names the step for the stagger, the bump and the info string. The index must
    // stay a single digit, because the bubble code below expects exactly five characters.
    std::snprintf(key, sizeof key, "perk%d", n);
    ui._stagger(ci, 4 + n, c, key);
    const bool open = n < n_open;
    // n_open is also the index of the first closed step. The level test drops the highlight if
    // that step's level has already been reached.
    const bool next = owned && n == n_open && lv < PERK_ROAD[size_t(n)];
    const bool shown = ui.fighter_page.info == key;
    // The pulsing ring marks the chosen step, or the next one to earn while none is chosen.
    if (shown || (ui.fighter_page.info.empty() && next)) {
      const float p = 0.5f + 0.5f * std::sin(5 * ui._clock);
      ci.circle(c, rad + 9 + 3 * p, MenuUi::GOLD.with_alpha(0.35f + 0.3f * p));
    }
    const Color col = open ? step_colour(n) : kShut;
    ci.circle(c, rad + 3, MenuUi::INK);
    ci.circle(c, rad, col.darkened(0.2f));
    ci.circle(c, rad - 3, col);
    const Color pict = open ? Color::white() : Color(1, 1, 1, 0.45f);
    if (n == 6) Ui::star(ci, c, rad * 0.62f, pict);
    else if (n == 5) people(ci, c, rad * 0.8f, pict);
    else if (n % 2 == 0) Ui::power_icon(ci, Ui::power_key(pw), c, rad * 0.3f, pict, col);
    else Ui::trait_icon(ci, id, c, rad * 0.3f, pict);
    // An offset of 0.72 of the radius both ways is about 1.02 radii along the diagonal, which puts
    // the badge on the disc's rim.
    const Vec2 bc{c.x + rad * 0.72f, c.y - rad * 0.72f};
    if (open) {
      check(ci, bc, 9);
    } else {
      ci.circle(bc, 11, MenuUi::INK);
      ci.circle(bc, 9, pal::TAUPE_680);
      ui._lock(ci, {bc.x, bc.y + 1}, 11);
    }
    const std::string& lt = pc.step_level[size_t(n)];
    const Color lc = open ? pal::GREEN_650 : next ? pal::BROWN_670 : pal::TAUPE_580;
    Ui::put(ci, {x - tw / 2, line_y + rad + 6, tw, 20}, lt, ui._fit_px(lt, 14, 10, tw), lc);
    const std::string& num = pc.step_num[size_t(n)];
    Ui::put(ci, {x - tw / 2, line_y + rad + 28, tw, 26}, num, ui._fit_px(num, 21, 13, tw - 6),
            open ? pal::GREEN_610 : pal::SAND_460, 0, false, Ui::display());
    // The whole column takes the tap, over the card's full height. The closure builds its own key
    // from n, since the outer buffer is rewritten for each step and gone when the tap comes.
    ui._hit({x - tw / 2, r.y, tw, r.h}, [this, n] {
      char k[8];
      std::snprintf(k, sizeof k, "perk%d", n);
      // A second tap on the same step closes its bubble.
      ui.fighter_page.info = ui.fighter_page.info == k ? std::string() : std::string(k);
      ui._bumps[k] = 0;
      // Once this tip is marked, the pointing hand below is no longer drawn.
      Profile::mark_tip("perk_tap");
      Settings::feel("tap");
      Sfx::play("tap", -4);
    });
  }
  // Back to the panel's transform after the steps' staggers, before the bubble or the hand.
  ui._tf(ci, ui._pm);
  // The open step's bubble, over everything on the road.
  int shown = -1;
  // "perk3" gives 3. Other text leaves -1, and a last character outside 0 to 6 fails the range
  // test that follows.
  if (ui.fighter_page.info.size() == 5 && ui.fighter_page.info.starts_with("perk")) shown = ui.fighter_page.info[4] - '0';
  if (shown >= 0 && shown < 7) {
    const bool open = shown < n_open;
    // A step without a perk row still gets a bubble, with just the level as title and the
    // "perk_soon" text.
    const PerkRow* row = size_t(shown) < rows.size() ? &rows[size_t(shown)] : nullptr;
    std::string title = T::f("level", PERK_ROAD[size_t(shown)]);
    if (row) title += " · " + std::string(ar ? row->tag_ar : row->tag_en);
    const std::string body = row ? std::string(ar ? row->ar : row->en) : std::string(T::t("perk_soon"));
    FontPtr disp = Ui::display(), body_f = Ui::font(800);
    const float widest = std::max(disp ? text_width(*disp, title, 20) : 100, body_f ? text_width(*body_f, body, 18) : 100);
    // The wider of the two texts plus 22 px on each side, so 300 px of text makes a bubble of 344.
    // The inner max keeps the upper bound from dropping below 200, as std::clamp requires.
    const float bw = std::clamp(widest + 44, 200.0f, std::max(200.0f, r.w - 20));
    const float sx = step_x(float(shown));
    // The bubble may shift sideways to stay on the card, but its pointer keeps to sx, the step's
    // own x.
    const Rect bub{std::clamp(sx - bw / 2, r.x + 10, r.right() - 10 - bw), std::max(r.y + 2, line_y - rad - 18 - 74), bw,
                   74};
    std::snprintf(key, sizeof key, "perk%d", shown);
    ui._stagger(ci, 0, bub.center(), key);
    const Color rim = open ? MenuUi::GOLD : pal::SAND_460;
    const Vec2 ptr_ink[] = {{sx - 13, bub.bottom() - 2}, {sx + 13, bub.bottom() - 2}, {sx, bub.bottom() + 14}};
    const Vec2 ptr[] = {{sx - 9, bub.bottom() - 3}, {sx + 9, bub.bottom() - 3}, {sx, bub.bottom() + 9}};
    ci.polygon(ptr_ink, rim);
    ci.round_box(bub, 16, kBubble, rim, 3);
    ci.polygon(ptr, kBubble);
    Ui::put(ci, {bub.x + 10, bub.y + 6, bub.w - 20, 30}, title, ui._fit_px(title, 20, 14, bub.w - 20),
            open ? MenuUi::GOLD : pal::AMBER_270, 0, false, disp);
    Ui::put(ci, {bub.x + 10, bub.y + 38, bub.w - 20, 28}, body, ui._fit_px(body, 18, 12, bub.w - 20), MenuUi::CREAM);
    ui._hit(bub, [this, shown] {
      char k[8];
      std::snprintf(k, sizeof k, "perk%d", shown);
      // Clears the choice only if it is still the step this closure was made for.
      if (ui.fighter_page.info == k) ui.fighter_page.info.clear();
    });
  } else if (owned && !Profile::tip_seen("perk_tap")) {
    // With all seven steps open n_open is 7, so the hand is held at the last index, 6.
    const float hx = step_x(float(std::min(n_open, 6)));
    // The hand is drawn without the panel's transform and only its anchor is mapped through it, so
    // it lands on the step without taking on the panel's scale.
    ui._tf(ci, Affine::identity());
    Ui::hand(ci, ui._pm.apply({hx, line_y + 6}), ui._clock, 0.55f);
    ui._tf(ci, ui._pm);
  }
}

void MenuPerks::_hero_upgrade(Canvas& ci, const Rect& r, std::string_view id, int i) {
  ui.fighter_page._fighter_page_cache(id);
  const MenuFighterPage::Cache& pc = ui.fighter_page.cache;
  ui._stagger(ci, i, r.center());
  Ui::plate(ci, r);
  if (!MenuFighters::_owned(id)) {
    _hero_locked(ci, r, id);
    return;
  }
  const int lv = MenuFighters::_level_of(id);
  // At the top level there is no next level to price or show, so the strip ends here with one bar.
  if (lv >= Defs::MAX_LEVEL) {
    const Rect bar{r.x + 60, r.center().y - 18, r.w - 120, 36};
    ci.round_box(bar, 18, pal::RARITY_EPIC, MenuUi::INK, 3);
    Ui::put(ci, bar, T::t("max"), 22, Color::white(), 3);
    return;
  }
  const bool ar = T::arabic();
  const int need = pc.need, coins = pc.coins, have = pc.have;
  const int64_t purse = pc.purse;
  const bool can = pc.can;
  // Upgrade button at the trailing end.
  const Rect bl = Ui::flip({r.w - 15 - 214, 15, 214, r.h - 30}, r.w);
  const Rect btn{r.x + bl.x, r.y + bl.y, bl.w, bl.h};
  {
    // Keeps the transform the stagger left, so the pulse is applied on top of it and can be undone
    // before the tap area and the rest of the strip.
    const Affine keep = ui._cur_tf;
    if (can) ui._tf(ci, keep * Ui::mat(btn.center(), 1 + 0.02f * std::sin(4 * ui._clock)));
    Ui::nine(ci, can ? "btn_green" : "btn_grey", btn);
    const std::string_view up = T::t("upgrade");
    char both[64];
    // Joined just to measure label and price together. The length is passed because a string_view
    // need not end in a null.
    std::snprintf(both, sizeof both, "%.*s  %d", int(up.size()), up.data(), coins);
    const Rect face = Ui::face(btn);
    ui._priced(ci, face, up, coins, ui._fit_px(both, 27, 16, face.w - 40));
    ui._tf(ci, keep);
    // No tap area is registered when the upgrade is not possible, so the grey button does nothing.
    if (can) ui._hit(btn, [this] { ui.fighters._upgrade_fighter(ui._fighter_id); });  // the strip shows the page's fighter
  }
  // Level pair at the leading end.
  const Rect sl = Ui::flip({18, 0, 226, r.h}, r.w);
  const Rect seg{r.x + sl.x, r.y, sl.w, r.h};
  // dir swaps the two pills and turns the arrow in Arabic. Centres 124 px apart with pills 92 wide
  // leave a gap of 32 for the arrow.
  const float cx = seg.center().x, dir = ar ? -1.0f : 1.0f;
  const Rect from{cx - dir * 62 - 46, r.y + 14, 92, 32}, to{cx + dir * 62 - 46, r.y + 14, 92, 32};
  const std::string &l0 = pc.level, &l1 = pc.next_level;
  ci.round_box(from, 16, kFlag, MenuUi::INK, 3);
  Ui::put(ci, from, l0, ui._fit_px(l0, 17, 11, from.w - 10), Color::white(), 2);
  ci.round_box(to, 16, kOpenGreen, MenuUi::INK, 3);
  Ui::put(ci, to, l1, ui._fit_px(l1, 17, 11, to.w - 10), Color::white(), 2);
  const Vec2 ac{cx, from.center().y};
  const Vec2 arrow[] = {{ac.x + dir * 9, ac.y}, {ac.x - dir * 5, ac.y - 9}, {ac.x - dir * 5, ac.y + 9}};
  ci.polygon(arrow, MenuUi::GOLD);
  ui._chips(ci, {cx, r.y + 68}, pc.gain_chips, 15);
  // Card bar between the pair and the button.
  const float bx0 = ar ? btn.right() + 18 : seg.right() + 18, bx1 = ar ? seg.x - 18 : btn.x - 18;
  // True when the cards suffice and just the coins are lacking. The bar then moves up to make room
  // for the note under it; if cards are missing too, no note is shown.
  const bool coins_short = have >= need && purse < coins;
  const Rect bar{bx0, coins_short ? r.y + 15 : r.center().y - 16, std::max(40.0f, bx1 - bx0), 32};
  ci.round_box(bar, 16, kBarDark, MenuUi::INK, 3);
  // Holding more cards than needed still fills the bar just once: 30 of 20 gives 1. A need of zero
  // gives an empty bar instead of a division by zero.
  const float frac = need > 0 ? std::clamp(float(have) / float(need), 0.0f, 1.0f) : 0.0f;
  if (frac > 0) {
    // 26 is the fill's height, so even a tiny share keeps fully round ends. With no cards at all
    // nothing is drawn.
    const float w = std::max(26.0f, (bar.w - 6) * frac * Ui::cubic((ui._panel_t - 0.15f) / 0.5f));
    const Rect fill{ar ? bar.right() - 3 - w : bar.x + 3, bar.y + 3, w, bar.h - 6};
    ci.fill_round_rect(fill, fill.h / 2, Ui::GREEN);
  }
  const std::string& g = pc.cards;
  FontPtr f = Ui::font(800);
  // Icon (24), gap (6) and text are centred as one group; in Arabic the icon goes to the right of
  // the text.
  const float tw = f ? text_width(*f, g, 17) : 80, total = 24 + 6 + tw, x0 = bar.center().x - total / 2;
  Ui::card_icon(ci, {ar ? x0 + total - 12 : x0 + 12, bar.center().y}, 24);
  Ui::put(ci, {ar ? x0 : x0 + 30, bar.y, tw, bar.h}, g, 17, Color::white(), 3);
  if (coins_short) {
    const std::string& note = pc.note;
    const Rect nr{bar.x, bar.bottom() + 4, bar.w, 30};
    Ui::put(ci, nr, note, ui._fit_px(note, 17, 12, nr.w), MenuUi::CREAM, 3);
  }
}

void MenuPerks::_hero_locked(Canvas& ci, const Rect& r, std::string_view id) {
  ui.fighter_page._fighter_page_cache(id);
  const MenuFighterPage::Cache& pc = ui.fighter_page.cache;
  const bool ar = T::arabic();
  const int price = pc.price;
  // Laid out from the left as in English, then mirrored in Arabic.
  const float unlock_x = r.w - 15 - 250, trail_x = unlock_x - 12 - 190;
  const Rect ul = Ui::flip({unlock_x, 15, 250, r.h - 30}, r.w);
  const Rect unlock{r.x + ul.x, r.y + ul.y, ul.w, ul.h};
  Ui::nine(ci, "btn_blue", unlock);
  {
    const Rect face = Ui::face(unlock);
    const std::string_view t = T::t("unlock_now");
    char both[64];
    std::snprintf(both, sizeof both, "%.*s  %d", int(t.size()), t.data(), price);
    const int px = ui._fit_px(both, 24, 14, face.w - 50);
    FontPtr f = Ui::font_for(px);
    // Text, a gap of 8 and 1.1 px-sizes for the pearl, centred together on the button's face. Here
    // the joined string is also what gets drawn, not just measured.
    const float w = (f ? text_width(*f, both, px) : 120) + 8 + px * 1.1f;
    const float x0 = face.center().x - w / 2;
    const float icon_x = ar ? x0 + px * 0.55f : x0 + w - px * 0.55f;
    Ui::put(ci, {ar ? x0 + px * 1.1f + 8 : x0, face.y, w - px * 1.1f - 8, face.h}, both, px, Color::white(), 3);
    Ui::icon(ci, "pearl", {icon_x, face.center().y}, px * 1.3f);
    // The tap opens the "unlock" sheet; nothing is bought at this point.
    ui._hit(unlock, [this] {
      Settings::feel("tap");
      ui._sheet_open("unlock");
    });
  }
  const Rect tl = Ui::flip({trail_x, 15, 190, r.h - 30}, r.w);
  const Rect to_trail{r.x + tl.x, r.y + tl.y, tl.w, tl.h};
  ui._btn(ci, to_trail, T::t("unl_to_trail"), Ui::GREEN, ui.home._unlocked("trail"), [this] { _trail_to_captive(); }, 22);
  // The rest: where the captive is held and how many pieces are gathered.
  const Rect rl = Ui::flip({18, 0, trail_x - 18 - 18, r.h}, r.w);
  const Rect rest{r.x + rl.x, r.y, rl.w, r.h};
  const std::string& where = pc.where;
  Ui::put(ci, {rest.x, r.y + 10, rest.w, 36}, where, ui._fit_px(where, 24, 14, rest.w), MenuUi::CREAM, 3);
  ui._progress(ci, {rest.x + 6, r.y + 52, rest.w - 12, 32}, pc.piece_frac, pc.pieces, pal::AMBER_430);
}

}  // namespace qv
