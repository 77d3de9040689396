// The fighter page: its tabs, the stage with the picture, voice, arrows,
// arena signature and training button, the power and trait cards, the
// stats strip and the info bubble. The perk road and the upgrade strip are
// in menu_perks.cpp, the skins tab in its own file.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/brawl.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "ui/wrap_text.hpp"
#include "view/art/relic_disc.hpp"
#include "view/art/skin_data.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

constexpr Color kTeal = pal::TEAL_610, kPowerRed = pal::RED_470, kTrainOrange = pal::ORANGE_470,
                kBubble = pal::BROWN_890, kRoleInk = pal::TAUPE_640, kTraitBlue = pal::BLUE_510;

// Rounds to the nearest integer instead of truncating. Percentages need this because a product
// such as 0.29 * 100 comes out just under 29 in floating point and a plain cast would show 28.
long whole(double v) { return std::lround(v); }

// "%.1f" with a trailing ".0" dropped.
std::string short_num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  std::string s = b;
  // 2.0 prints as "2.0" and becomes "2", while 2.5 stays "2.5".
  if (s.size() > 2 && s.ends_with(".0")) s.resize(s.size() - 2);
  return s;
}

// An id that is not in the list and a fighter with an empty skin list both give false. The page
// then draws no tab row.
bool has_skins(std::string_view id) {
  for (const auto& f : SkinData::SKINS())
    if (f.id == id) return !f.skins.empty();
  return false;
}

// Gives an empty view for a fighter without an entry, which _hero_sign takes as the sign to draw
// no box.
std::string_view signature_of(std::string_view id) {
  for (const auto& s : Brawl::SIGNATURE)
    if (s.id == id) return s.word;
  return {};
}

// Fills an ellipse as a 28-point polygon, one point about every 12.9 degrees. The stage uses it
// for the shadow under the picture.
void ellipse(Canvas& ci, Vec2 c, float rx, float ry, Color col) {
  std::array<Vec2, 28> pts;
  for (size_t k = 0; k < pts.size(); ++k) {
    const float a = 2 * m::PI_F * float(k) / float(pts.size());
    pts[k] = {c.x + rx * std::cos(a), c.y + ry * std::sin(a)};
  }
  ci.polygon(pts, col);
}

}  // namespace

// The panel entry keeps a raw `this`, so this object must stay alive and at the same address for
// as long as the entry can be called.
MenuFighterPage::MenuFighterPage(MenuUi& ui) : ui(ui) {
  ui.panels["fighter"] = [this](Canvas& ci) { _draw_fighter(ci); };
}

// ---- what the page writes

std::vector<std::pair<std::string, Color>> MenuFighterPage::_power_chips(std::string_view id, int lv) {
  // Builds the chips in a fixed order, cooldown first. The tests ask whether a field is present,
  // not whether it is nonzero, so a present zero still gets its chip.
  std::vector<std::pair<std::string, Color>> out;
  const FighterPower& p = Defs::power_of(id, lv);
  if (p.empty()) return out;
  out.emplace_back(T::f("pw_cd", whole(p.cd)), pal::SLATE_580);
  if (p.dmg) out.emplace_back(T::f("pw_dmg", whole(*p.dmg)), kPowerRed);
  if (p.stun) out.emplace_back(T::f("pw_stun", *p.stun), pal::INDIGO_410);
  if (p.heal) out.emplace_back(T::f("pw_heal", whole(*p.heal * 100)), pal::GREEN_610);
  if (auto coins = p.get("coins")) out.emplace_back(T::f("pw_coins", whole(*coins)), pal::AMBER_570);
  if (p.time) out.emplace_back(T::f("pw_time", short_num(*p.time)), kTraitBlue);
  if (p.kind == "discount") {
    // `cut` is the share of the price that remains, and a missing one counts as 0.5. A cut of 0.7
    // therefore shows 30, from (1 - 0.7) * 100, while 0.5 has a wording of its own and is matched
    // with a small tolerance.
    const double cut = p.cut.value_or(0.5);
    if (std::abs(cut - 0.5) < 1e-9) out.emplace_back(std::string(T::t("pw_half")), pal::AMBER_570);
    else out.emplace_back(T::f("pw_cut", whole((1 - cut) * 100)), pal::AMBER_570);
  }
  return out;
}

// Tests the trait fields in order and the first one present decides the chip, so the order matters
// for a unit that has several. A unit without any gives an empty string and the caller adds no
// chip.
std::string MenuFighterPage::_trait_chip(std::string_view id, int lv) {
  const UnitDef* d = Defs::UNITS.find(id);
  if (!d) return {};
  // The last argument is the value to use without the perk: 1 where the result is a factor, 0
  // where it is added, and the unit's own number where the perk replaces it.
  auto perk = [&](std::string_view k, double none) { return Defs::perk(id, lv, k, none); };
  // Armor is the share of damage still taken, so the chip shows the part removed. Armor 0.8 with a
  // bulwark of 0.9 leaves 0.72 and shows 28.
  if (d->armor) return T::f("tr_armor", whole((1 - *d->armor * perk("bulwark", 1)) * 100));
  if (d->monster_mult) return T::f("tr_monster", perk("hunter", *d->monster_mult));
  if (d->power_shot) return T::f("tr_shot", long(perk("quick_shot", *d->power_shot)));
  if (d->gem_luck) return T::f("tr_gems", whole(perk("gem_luck", *d->gem_luck) * 100));
  if (d->join_coins) return T::f("tr_coins", whole(*d->join_coins + perk("join_coins", 0)));
  if (d->heal) return T::f("tr_heal", whole(*d->heal * perk("pulse", 1)));
  if (d->squad_speed) return T::f("tr_speed", whole((*d->squad_speed + perk("pace", 0)) * 100));
  if (d->pierce) return std::string(T::t("tr_pierce"));
  if (d->squad_haste) return T::f("tr_haste", whole((*d->squad_haste + perk("aura", 0)) * 100));
  if (d->stun_every) return T::f("tr_stun", d->stun.value_or(0) + perk("stun_plus", 0));
  if (d->aoe) return std::string(T::t("tr_aoe"));
  return {};
}

// The four strings come in the order health, damage, attack rate, range, which the LABEL and COL
// tables in _hero_rows match by index. An unknown id gives four empty strings.
std::array<std::string, 4> MenuFighterPage::_hero_stats(std::string_view id, int lv) {
  const UnitDef* d = Defs::UNITS.find(id);
  if (!d) return {};
  char range[16];
  std::snprintf(range, sizeof range, "%.1f", d->range);
  // Attacks per second is the inverse of the interval, so a "quick" perk below 1 raises it. An
  // interval of zero or less shows 0 instead of dividing by zero.
  const double rate = d->interval > 0 ? ATTACK_HASTE / d->interval / Defs::perk(id, lv, "quick", 1) : 0;
  return {std::to_string(whole(d->hp * Defs::hp_mult(id, lv))), std::to_string(whole(d->dmg * Defs::dmg_mult(id, lv))),
          T::f("per_sec", rate), d->melee() ? std::string(T::t("melee")) : std::string(range)};
}

// Text for the bubble, chosen by which card is open. A name other than "power" or "trait" gives an
// empty string, and _hero_bubble then draws nothing.
std::string MenuFighterPage::_hero_words(std::string_view id, std::string_view info) {
  if (info == "power") {
    const FighterPower& p = Defs::power_of(id, 1);
    return p.empty() ? std::string() : std::string(T::t("pw_" + std::string(p.icon())));
  }
  if (info != "trait") return {};
  // The trait text says whether the effect covers the squad or the fighter alone. Squad speed and
  // squad haste also get their cap as a percentage, with speed taking precedence if a unit has
  // both.
  std::string w(T::t(Defs::trait_scope(id) == "squad" ? "stack_squad" : "stack_self"));
  const UnitDef* d = Defs::UNITS.find(id);
  if (d && d->squad_speed) w += "  •  " + T::f("stack_cap", whole(Defs::SPEED_CAP * 100));
  else if (d && d->squad_haste) w += "  •  " + T::f("stack_cap", whole(Defs::HASTE_CAP * 100));
  return w;
}

// Gathers the page's texts and numbers so that the drawing methods don't rebuild them each frame.
// Several of those methods call it before reading the cache, and repeated calls within a frame end
// at the early return.
void MenuFighterPage::_fighter_page_cache(std::string_view id) {
  MenuFighterPage::Cache& c = cache;
  const uint64_t stamp = MenuFighters::_fighters_stamp(id);
  // The cache holds for less than one second, and just for the same id and stamp. A negative `at`
  // forces a gather, and so does a clock that has gone back behind `at`, which would otherwise
  // keep old values until it caught up.
  if (c.at >= 0 && ui._clock - c.at < 1.0f && ui._clock >= c.at && stamp == c.stamp && c.id == id) return;
  c.at = ui._clock;
  c.stamp = stamp;
  c.id.assign(id);
  const bool ar = T::arabic();
  const int lv = MenuFighters::_level_of(id);
  c.bump = "f_" + c.id;
  c.say = T::t("say_" + c.id);
  c.level = T::f("level", lv);
  c.next_level = T::f("level", lv + 1);
  c.role_chips.clear();
  if (const UnitDef* d = Defs::UNITS.find(id)) {
    // Clamped because the rarity indexes the three colours used here and also forms the key of its
    // text.
    const int rarity = std::clamp(d->rarity, 0, 2);
    c.role_chips.emplace_back(std::string(T::t("role_" + std::string(d->role))), kRoleInk);
    c.role_chips.emplace_back(std::string(T::t("rarity" + std::to_string(rarity))), Ui::RARITY[size_t(rarity)]);
  }
  c.power_chips = _power_chips(id, lv);
  c.trait_chips.clear();
  if (std::string t = _trait_chip(id, lv); !t.empty()) c.trait_chips.emplace_back(std::move(t), kTraitBlue);
  c.stats = _hero_stats(id, lv);
  c.sign = {T::f("level", Brawl::SIGN_ONE), T::f("level", Brawl::SIGN_TWO)};
  const auto rows = Defs::perks_of(id);
  for (size_t n = 0; n < c.step_level.size(); ++n) {
    c.step_level[n] = T::f("level", MenuPerks::PERK_ROAD[n]);
    // A road step without a perk row shows "?", so the road keeps its full length for a fighter
    // with fewer perks.
    c.step_num[n] = n < rows.size() ? MenuPerks::_perk_num(rows[n].num, ar) : std::string("?");
  }
  // The upgrade strip, or the captive's strip while the fighter is locked.
  const Json cost = Profile::upgrade_cost(id);
  // Anything but a two-element array means there is no price to show; both the cards needed and
  // the coins then stay 0.
  const bool pair = cost.is_array() && cost.size() == 2;
  c.need = pair && cost[0].is_number() ? cost[0].get<int>() : 0;
  c.coins = pair && cost[1].is_number() ? cost[1].get<int>() : 0;
  c.have = MenuFighters::_copies(id);
  c.purse = json_int(Profile::data, "coins");
  c.can = Profile::can_upgrade(id);
  const auto gains = MenuPerks::_level_gains(id, lv);
  c.gain_chips.clear();
  c.gain_chips.emplace_back("+" + std::to_string(gains[0]) + " " + std::string(T::t("ft_hp")), pal::GREEN_670);
  c.gain_chips.emplace_back("+" + std::to_string(gains[1]) + " " + std::string(T::t("ft_dmg")), pal::RED_570);
  const std::string_view cards = T::t("cards_name");
  c.cards = std::string(cards) + "  " + std::to_string(c.have) + "/" + std::to_string(c.need);
  // The shortfall is worked out in 64 bits: a price of 500 with 320 in the purse gives 180.
  c.note = T::f("up_need_coins", int64_t(c.coins) - c.purse);
  const int map = std::max(1, Profile::trail_map_of(id));
  // At least 1, because `need` divides `have` in piece_frac below.
  const int have = MenuFighters::_pieces(id), need = std::max(1, Profile::trail_need(id));
  c.price = Profile::unlock_price(id);
  c.where = T::f("unlock_trail", T::t("map_trail" + std::to_string(std::clamp(map, 1, 3))));
  // Surplus pieces are not shown: 7 held of 5 needed reads as 5 of 5.
  c.pieces = T::f("unlock_pieces", std::min(have, need), need);
  c.piece_frac = std::clamp(float(have) / float(need), 0.0f, 1.0f);
}

// ---- drawing

void MenuFighterPage::_hero_card(Canvas& ci, const Rect& r, int i) {
  ui._stagger(ci, i, r.center());
  Ui::shadow(ci, r, 18, 6, 0.35f);
  Ui::nine(ci, "card", r);
}

// Draws the page from the outside in: tab row, then either the skins tab or the fighter tab with
// its stage, cards, stats, perk road and upgrade strip. The bubble comes last so that it lies over
// the rows beneath its card. Taps registered along the way change state that a later frame picks
// up.
void MenuFighterPage::_draw_fighter(Canvas& ci) {
  // An id that is not in the unit table falls back to a known fighter, since the code below looks
  // the unit up many times.
  if (!Defs::UNITS.has(ui._fighter_id)) ui._fighter_id = "sayyaf";
  const std::string& id = ui._fighter_id;  // no action runs while drawing
  Rect c = ui._frame(ci, T::unit_name(id));
  const bool ar = T::arabic();
  if (has_skins(id)) {
    const float w = 210, gap = 12, x0 = c.center().x - w - gap / 2;
    for (int k = 0; k < 2; ++k) {
      // `k` is the place on screen and `tab` the page it opens. Arabic swaps them, so the fighter
      // tab comes first in reading order.
      const int tab = ar ? 1 - k : k;
      const Rect tr{x0 + k * (w + gap), c.y - 6, w, 44};
      ui._tf(ci, ui._pm);
      ui._tab(ci, tr, T::t(tab == 0 ? "tab_fighter" : "tab_skins"), ui.nav.fighter_tab == tab, [this, tab] {
        // A tap on the tab that is already open does nothing, not even a sound.
        if (ui.nav.fighter_tab == tab) return;
        ui.nav.fighter_tab = tab;
        Settings::feel("tap");
        Sfx::play("tap");
      });
    }
    c.y += 46;
    c.h -= 46;
  } else {
    // Without this, stepping from an open skins tab to a fighter who has no skins would leave the
    // page on a tab that can't be reached or left.
    ui.nav.fighter_tab = 0;
  }
  if (ui.nav.fighter_tab == 1) {
    const Rect p = ui._panel_rect();
    const Rect chip{p.right() - 74 - 14 - 150, p.y + 20, 150, 44};
    ui._tf(ci, ui._pm);
    ci.round_box(chip, 22, Color(0.12f, 0.08f, 0.06f, 0.92f), MenuUi::GOLD, 3);
    Ui::icon(ci, "pearl", {chip.x + 26, chip.center().y}, 34);
    char n[24];
    std::snprintf(n, sizeof n, "%lld", static_cast<long long>(json_int(Profile::data, "pearls")));
    Ui::put(ci, {chip.x + 46, chip.y, chip.w - 56, chip.h}, n, 24, Color::white(), 3);
    ui.skins._draw_skins_tab(ci, c);
    return;
  }
  // The skin stage renders only while its tab is drawn.
  ui.nav.skin_up = false;
  const Rect strip{c.x, c.bottom() - 96, c.w, 96};
  // The 12 is the gap above the strip: with c.h at 600 the body gets 600 - 96 - 12 = 492.
  const float body_h = strip.y - 12 - c.y;
  // Ui::flip works with x counted from the left edge of an area c.w wide, so c.x is added
  // afterwards. Adding it before would mirror around the wrong axis.
  const Rect stage = Ui::flip({0, c.y, 400, body_h}, c.w);
  const Rect st{c.x + stage.x, stage.y, stage.w, stage.h};
  const Rect info = Ui::flip({418, c.y, c.w - 418, body_h}, c.w);
  const Rect inf{c.x + info.x, info.y, info.w, info.h};
  _fighter_page_cache(id);
  _hero_stage(ci, st, id, false);
  _hero_sign(ci, st, id);
  const int lv = MenuFighters::_level_of(id);
  // Power and trait cards, power first in reading order.
  const float half = inf.w / 2 - 6;
  const Rect first{inf.x, inf.y + 16, half, 116}, second{inf.right() - half, inf.y + 16, half, 116};
  const Rect power_r = ar ? second : first, trait_r = ar ? first : second;
  const FighterPower& pw = Defs::power_of(id, lv);
  const std::string_view pw_name = ar ? pw.ar : pw.en;
  _hero_small(ci, power_r, 1, "power", T::t("power"), kPowerRed, pw_name, cache.power_chips,
              [&](Vec2 at, float s) { Ui::power_icon(ci, pw.icon(), at, s); });
  _hero_small(ci, trait_r, 2, "trait", T::t("trait"), kTeal, T::unit_trait(id), cache.trait_chips,
              [&](Vec2 at, float s) { Ui::trait_icon(ci, id, at, s); });
  const Rect rows{inf.x, power_r.bottom() + 12, inf.w, 66};
  _hero_rows(ci, rows, id);
  // Fills what is left down to the stage's bottom edge, but keeps 60 in height on a low panel.
  const Rect perks{inf.x, rows.bottom() + 12, inf.w, std::max(60.0f, st.bottom() - rows.bottom() - 12)};
  ui.perks._hero_perks(ci, perks, id);
  ui.perks._hero_upgrade(ci, strip, id, 8);
  // `this->` is needed: the local Rect `info` above hides the member string that names the open
  // card.
  if (this->info == "power" || this->info == "trait") {
    const Rect& card = this->info == "power" ? power_r : trait_r;
    _hero_bubble(ci, card, _hero_words(id, this->info));
  }
}

void MenuFighterPage::_hero_stage(Canvas& ci, const Rect& r, std::string_view id, bool boxed) {
  const UnitDef* d = Defs::UNITS.find(id);
  if (!d) return;
  const bool ar = T::arabic();
  const bool owned = MenuFighters::_owned(id);
  const Color rare = Ui::RARITY[size_t(std::clamp(d->rarity, 0, 2))];
  // Must come before the next line, which reads cache.bump.
  _fighter_page_cache(id);
  ui._stagger(ci, 0, r.center(), cache.bump);
  if (boxed) Ui::nine(ci, "card", r);
  // Chips: the role first in reading order, beside the signature box.
  const float chips_x = r.center().x + (ar ? -56.0f : 56.0f);
  ui._chips(ci, {chips_x, r.y + 18}, cache.role_chips, 16);
  const float foot = r.bottom();
  // Leaves 58 at the top for the chips and 84 at the bottom for the speak button and arrows.
  const Rect pic{r.x, r.y + 58, r.w, std::max(40.0f, r.h - 58 - 84)};
  const Vec2 mid = pic.center();
  const float disc = std::min(pic.w, pic.h) * 0.42f;
  ci.circle(mid, disc * 1.25f, rare.with_alpha(0.34f));
  ci.circle(mid, disc, rare.with_alpha(0.4f));
  ellipse(ci, {mid.x, pic.bottom() - 6}, pic.w * 0.26f, 14, Color(0, 0, 0, 0.28f));
  // The picture grows by 8 on each side at _voice_t 0, by 4 at 0.175, and not at all from 0.35 on.
  const float swell = std::max(0.0f, 8 * (1 - ui._voice_t / 0.35f));
  const float bob = std::sin(2 * ui._clock) * 3;
  const Rect art{pic.x - swell, pic.y + bob - swell, pic.w + 2 * swell, pic.h + 2 * swell};
  // A fighter not yet owned is drawn with a dark tint, close to a silhouette.
  ui._big_art(ci, id, art, owned ? Color::white() : Color(0.3f, 0.3f, 0.36f, 0.95f));
  // The tap area is inset by 50 on each side, and the size test keeps it from turning empty or
  // negative.
  if (pic.w > 100 && pic.h > 100) ui._hit({pic.x + 50, pic.y + 50, pic.w - 100, pic.h - 100}, [this] { ui.fighters._speak(); });
  // Speak button and the arrows either side of it.
  const float sw = std::min(r.w - 112, 250.0f);
  const Rect speak{r.center().x - sw / 2, foot - 68, sw, 52};
  {
    float s = 1;
    if (auto it = ui._bumps.find("speak"); it != ui._bumps.end()) s = Ui::bump(it->second);
    // The bump scale is multiplied onto the current transform and `keep` is put back after the
    // text. Without that, the arrows and the training button would scale along with the plate.
    const Affine keep = ui._cur_tf;
    ui._tf(ci, keep * Ui::mat(speak.center(), s));
    // Teal has no button art of its own: a drawn box with a darker lip.
    ci.round_box(speak, 16, kTeal.darkened(0.3f), MenuUi::INK, 3);
    ci.round_box({speak.x + 3, speak.y + 3, speak.w - 6, speak.h - 10}, 13, kTeal);
    const Rect face = Ui::face(speak);
    const Vec2 ic{ar ? face.right() - 26 : face.x + 26, face.center().y};
    const Vec2 box[] = {{ic.x - 9, ic.y - 5}, {ic.x - 3, ic.y - 5}, {ic.x + 4, ic.y - 11},
                        {ic.x + 4, ic.y + 11}, {ic.x - 3, ic.y + 5}, {ic.x - 9, ic.y + 5}};
    ci.polygon(box, Color::white());
    // The outer sound wave flickers between clear and solid while _voice_t is below 1.2, then
    // stays solid.
    const float pulse = ui._voice_t < 1.2f ? 0.5f + 0.5f * std::sin(ui._voice_t * 14) : 1.0f;
    for (int k = 0; k < 2; ++k)
      ci.arc({ic.x + 4, ic.y}, 8.0f + 6 * k, -0.9f, 0.9f, Color(1, 1, 1, k == 0 ? 1.0f : pulse), 3);
    const std::string& say = cache.say;
    const Rect tr{ar ? face.x + 8 : face.x + 48, face.y, face.w - 56, face.h};
    Ui::put(ci, tr, say, ui._fit_px(say, 24, 14, tr.w), Color::white(), 3);
    ui._tf(ci, keep);
    // The speaker is the plate's 58x60 end under the icon (the developer
    // modes find it by that size); the portrait speaks too.
    const Rect button{ar ? speak.right() - 58 + 4 : speak.x - 4, speak.center().y - 30, 58, 60};
    ui._hit(button, [this] {
      ui._bumps["speak"] = 0;
      ui.fighters._speak();
    });
  }
  for (int side = 0; side < 2; ++side) {
    const Rect a = side == 0 ? Rect{speak.x - 10 - 44, speak.y + 1, 44, 50} : Rect{speak.right() + 10, speak.y + 1, 44, 50};
    Ui::nine(ci, "btn_gold", a);
    const Rect face = Ui::face(a);
    const float dx = side == 0 ? -1.0f : 1.0f;
    const Vec2 tip{face.center().x + 8 * dx, face.center().y};
    const Vec2 tri[] = {tip, {tip.x - 14 * dx, tip.y - 11}, {tip.x - 14 * dx, tip.y + 11}};
    ci.polygon(tri, Color::white());
    // Left steps back and right forward in both languages.
    ui._hit(a, [this, side] { ui.fighters._step_fighter(side == 0 ? -1 : 1); });
  }
  if (owned) {
    // Offered just for an owned fighter. The button ends at foot - 88, which leaves 20 above the
    // speak plate that starts at foot - 68.
    const Rect tb = Ui::flip({0, foot - 142, 122, 54}, r.w);
    const Rect train{r.x + tb.x, tb.y, tb.w, tb.h};
    float s = 1;
    if (auto it = ui._bumps.find("train"); it != ui._bumps.end()) s = Ui::bump(it->second);
    const Affine keep = ui._cur_tf;
    ui._tf(ci, keep * Ui::mat(train.center(), s));
    Ui::nine(ci, Ui::button_art(kTrainOrange), train);
    ci.round_box(train, 14, kTrainOrange.with_alpha(0.85f));
    const Rect face = Ui::face(train);
    Ui::swords(ci, {ar ? face.right() - 22 : face.x + 22, face.center().y}, 15);
    const std::string_view t = T::t("train");
    const Rect tr{ar ? face.x + 4 : face.x + 40, face.y, face.w - 44, face.h};
    Ui::put(ci, tr, t, ui._fit_px(t, 20, 12, tr.w), Color::white(), 3);
    ui._tf(ci, keep);
    // The stage shows the page's fighter; the action reads it when tapped.
    ui._hit(train, [this] {
      ui._bumps["train"] = 0;
      Settings::feel("card");
      Sfx::play("card", -4);
      if (ui.menu) ui.menu->training.emit(ui._fighter_id);
    });
  }
}

// Shows the two levels at which the arena signature counts, each with its relic disc, number badge
// and level text. A row is lit once the fighter's level reaches its threshold and dimmed before
// that.
void MenuFighterPage::_hero_sign(Canvas& ci, const Rect& stage, std::string_view id) {
  const std::string_view relic = signature_of(id);
  if (relic.empty()) return;
  const Rect b = Ui::flip({0, stage.y, 106, 98}, stage.w);
  const Rect box{stage.x + b.x, b.y, b.w, b.h};
  ci.round_box(box, 12, Color(0.14f, 0.09f, 0.07f, 0.92f), MenuUi::GOLD, 3);
  const std::string_view title = T::t("ar_title");
  Ui::put(ci, {box.x + 4, box.y + 4, box.w - 8, 20}, title, ui._fit_px(title, 14, 10, box.w - 8), MenuUi::GOLD);
  _fighter_page_cache(id);
  const int lv = MenuFighters::_level_of(id);
  const bool ar = T::arabic();
  for (int k = 0; k < 2; ++k) {
    const int at = k == 0 ? Brawl::SIGN_ONE : Brawl::SIGN_TWO;
    const bool lit = lv >= at;
    // Row centres lie at 44 and 76 inside the 98 high box, below the title.
    const float y = box.y + 44 + 32 * k;
    const Vec2 dc{ar ? box.right() - 24 : box.x + 24, y};
    relic_disc(ci, relic, dc, 13, lit ? 1.0f : 0.42f);
    const Vec2 badge{dc.x + 11, dc.y + 10};
    ci.circle(badge, 8, MenuUi::INK);
    Ui::put(ci, {badge.x - 8, badge.y - 8, 16, 16}, k == 0 ? "1" : "2", 12, MenuUi::CREAM);
    const std::string& lt = cache.sign[size_t(k)];
    const Rect tr{ar ? box.x + 6 : box.x + 42, y - 12, box.w - 48, 24};
    Ui::put(ci, tr, lt, ui._fit_px(lt, 14, 10, tr.w), lit ? MenuUi::GOLD : pal::SAND_370);
  }
}

// Shared body of the power and trait cards. `key` names the card in `info`, `draw_icon` may be
// empty, and the chips are left out when there are none.
void MenuFighterPage::_hero_small(Canvas& ci, const Rect& r, int i, const char* key, std::string_view head, Color col,
                         std::string_view title, const std::vector<std::pair<std::string, Color>>& chips,
                         const std::function<void(Vec2, float)>& draw_icon) {
  _hero_card(ci, r, i);
  const bool open = info == key;
  if (open) ci.round_box(r.grown(-3), 16, MenuUi::GOLD.with_alpha(0.18f), MenuUi::GOLD, 4);
  ui._head(ci, r, head, col);
  const bool ar = T::arabic();
  const Vec2 ic{ar ? r.right() - 40 : r.x + 40, r.y + 50};
  ci.circle(ic, 29, MenuUi::INK);
  ci.circle(ic, 26, col);
  if (draw_icon) draw_icon(ic, 12);
  const Rect text{ar ? r.x + 10 : r.x + 76, r.y + 14, r.w - 86, 60};
  if (FontPtr f = Ui::display()) {
    // Shrinks the title from 25 until its wrapped height fits 52. At 13 the loop ends without a
    // test, so a very long title is drawn at 13 even if it is taller.
    int px = 25;
    for (; px > 13; --px)
      if (wrap_text(*f, title, px, text.w).height() <= 52) break;
    draw_wrapped(ci, *f, title, px, text, menu_style(MenuUi::INK, Align::Center, text.w));
  }
  if (!chips.empty()) ui._chips(ci, {text.center().x, r.bottom() - 22}, chips, 14);
  // `key` is a literal: the action holds the pointer, not a copy.
  ui._hit(r, [this, key] {
    // Tapping the open card closes it, and tapping the other one replaces the name, so at most one
    // bubble is open.
    info = info == key ? std::string() : std::string(key);
    Settings::feel("tap");
    Sfx::play("tap", -4);
  });
}

void MenuFighterPage::_hero_rows(Canvas& ci, const Rect& r, std::string_view id) {
  _hero_card(ci, r, 3);
  static constexpr std::array<Color, 4> COL = {pal::GREEN, pal::RED, pal::AMBER_490,
                                               pal::BLUE_450};
  static constexpr std::array<std::string_view, 4> LABEL = {"ft_hp", "ft_dmg", "ft_speed", "ft_range"};
  _fighter_page_cache(id);
  const auto& values = cache.stats;
  const float w = r.w / 4;
  const bool ar = T::arabic();
  FontPtr disp = Ui::display();
  for (int k = 0; k < 4; ++k) {
    // Arabic counts the columns from the right edge, so health is still read first.
    const float x = ar ? r.right() - (k + 1) * w : r.x + k * w;
    if (k > 0) {
      // The divider sits on the edge shared with the previous column, which is the right side of
      // this one in Arabic. The first column has none.
      const float lx = ar ? x + w : x;
      ci.line({lx, r.y + 10}, {lx, r.bottom() - 10}, pal::AMBER_270, 2);
    }
    const std::string& v = values[size_t(k)];
    Ui::put(ci, {x + 4, r.y + 6, w - 8, 32}, v, ui._fit_px(v, 25, 14, w - 8), COL[size_t(k)].darkened(0.25f), 0, false,
            disp);
    const std::string_view l = T::t(LABEL[size_t(k)]);
    Ui::put(ci, {x + 4, r.y + 40, w - 8, 20}, l, ui._fit_px(l, 14, 10, w - 8), pal::BROWN_700);
  }
}

void MenuFighterPage::_hero_bubble(Canvas& ci, const Rect& card, std::string_view words) {
  if (words.empty()) return;
  // Starts 14 below the card, so the arrow's tip, 13 above the box, just about meets it.
  const Rect b{card.x, card.bottom() + 14, card.w, 84};
  ui._stagger(ci, 5, b.center());
  const Vec2 up[] = {{b.center().x - 12, b.y + 2}, {b.center().x + 12, b.y + 2}, {b.center().x, b.y - 13}};
  const Vec2 rim[] = {{b.center().x - 16, b.y + 1}, {b.center().x + 16, b.y + 1}, {b.center().x, b.y - 17}};
  // The order makes the arrow look joined to the box: gold rim first, then the bordered box, then
  // the fill, which runs 2 into the box and covers the border at the arrow's base.
  ci.polygon(rim, MenuUi::GOLD);
  ci.round_box(b, 16, kBubble, MenuUi::GOLD, 3);
  ci.polygon(up, kBubble);
  if (FontPtr f = Ui::font(800)) {
    const Rect tr = b.grown(-10);
    int px = 18;
    for (; px > 13; --px)
      if (wrap_text(*f, words, px, tr.w).height() <= 64) break;
    draw_wrapped(ci, *f, words, px, tr, menu_style(MenuUi::CREAM, Align::Center, tr.w));
  }
  // A tap on the bubble closes it, just as a second tap on its card does.
  ui._hit(b, [this] { info.clear(); });
}

}  // namespace qv
