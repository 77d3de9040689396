// The chest panel: queued chests open one after another, each tap turns one
// card over. The save already holds what a chest gave when it comes on screen;
// the panel only reveals it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qmath.hpp"
#include "game/backend.hpp"
#include "game/profile.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

constexpr float kSlotH = 250, kSlotGap = 16;

bool big_kind(std::string_view kind) { return kind == "gold" || kind == "royal"; }

std::string account_state() { return Backend::me ? Backend::me->state() : "off"; }
bool reachable(const std::string& s) { return s == "ready" || s == "signing_in"; }

Vec2 chest_centre(Vec2 size) { return {size.x / 2, 0.34f * size.y}; }

// A glow as bright as a flat disc of radius r and colour col, spread wider and
// fading to clear at its rim instead of ending on a hard edge.
void soft_halo(Canvas& ci, Vec2 c, float r, Color col) {
  Ui::glow(ci, c, 1.3f * r, col.with_alpha(std::min(0.85f, 4 * col.a)));
}

}  // namespace

MenuChest::MenuChest(MenuUi& ui) : ui(ui) {
  ui.panels["chest"] = [this](Canvas& ci) { _draw_chest(ci); };
}

void MenuChest::_next_chest() {
  ui._chest_waiting = Profile::chest_pending();
  if (ui._chest_waiting) {
    cards = json_list(Profile::data, "chests").front();
  } else {
    cards = Profile::open_chest();
  }
  if (!cards.is_array()) cards = Json::array();
  shown = 0;
  card_t = t = 0;
  landed = false;
  shake = 9;
  if (cards.empty()) {
    if (ui._panel == "chest") ui._close();
    return;
  }
  // Straight in: no opening step, no whoosh.
  ui._sheet.clear();
  ui._panel = "chest";
  ui._panel_t = 0;
  menu_feel("chest");
}

void MenuChest::_fill_waiting_chest() {
  ui._chest_waiting = false;
  cards = Profile::open_chest();
  if (!cards.is_array()) cards = Json::array();
  shown = std::min<int>(shown, int(cards.size()));
  if (cards.empty()) ui._close();
}

Rect MenuChest::_card_slot(int i, int n) const {
  n = std::max(1, n);
  const float w = std::min(170.0f, (ui.size().x - 60 - float(n - 1) * kSlotGap) / float(n));
  const float row = float(n) * w + float(n - 1) * kSlotGap;
  const float x0 = (ui.size().x - row) / 2;
  // The row's foot stays well above the "Tap to continue" pill (47 up).
  return {x0 + float(i) * (w + kSlotGap), ui.size().y - kSlotH - 80, w, kSlotH};
}

void MenuChest::_chest_tap() {
  const int n = int(cards.size());
  const bool big = big_kind(Profile::chest_type(n));
  if (t < (big ? 0.85f : 0.5f) || card_t < 0.3f) return;
  if (ui._chest_waiting) {
    if (reachable(account_state())) return;
    // Given up for now: the chest stays first in the queue.
    ui._chest_waiting = false;
    cards = Json::array();
    ui._say(T::t("chest_later"));
    ui._close();
    return;
  }
  if (shown < n) {
    const Json& card = cards[size_t(shown)];
    ++shown;
    card_t = 0;
    shake = 0;
    ui._fx.burst(chest_centre(ui.size()), 18, {ui.GOLD, Color::white(), pal::YELLOW_250}, 520, 13);
    if (json_str(card, "kind") == "unlock") ui.shows._reveal_fighter(json_str(card, "id"));
    else menu_feel("card");
    return;
  }
  _next_chest();
}

void MenuChest::_tick_chest() {
  // A golden or royal chest lands once, on the first frame from 0.55 s.
  if (ui._panel != "chest" || landed || cards.empty()) return;
  const std::string_view kind = Profile::chest_type(int(cards.size()));
  if (!big_kind(kind) || t < 0.55f) return;
  landed = true;
  const bool royal = kind == "royal";
  const Vec2 c0 = chest_centre(ui.size());
  ui._flash = royal ? 0.9f : 0.55f;
  Sfx::play("blast", -5);
  ui._fx.burst({c0.x, c0.y + 40}, royal ? 70 : 40, {ui.chest_glow(kind), Color::white(), ui.GOLD}, 900, 18);
  if (royal) ui._fx.confetti(ui.size().x, 60);
}

void MenuChest::_draw_chest(Canvas& ci) {
  const int n = int(cards.size());
  const std::string kind(Profile::chest_type(n));
  const bool big = big_kind(kind);
  const Color glow = ui.chest_glow(kind);
  const float t = this->t;
  const Vec2 c0 = chest_centre(ui.size());
  ui._tf(ci, Affine::identity());
  // The dimmer, whose tap drives the show.
  ci.fill_rect({0, 0, ui.size().x, ui.size().y}, Color(0.08f, 0.05f, 0.03f, 0.86f * Ui::cubic(ui._panel_t / 0.25f)));
  ui._hit({0, 0, ui.size().x, ui.size().y}, [this] { _chest_tap(); });
  // The chest's name, dropping in.
  if (FontPtr f = Ui::display()) {
    const float dy = -(1 - Ui::back(t / 0.4f)) * 140;
    ci.text(*f, 54, T::t("chest_" + kind), {0.0f, 96 + dy},
            menu_style(glow.blend(Color::white(), 0.25f), Align::Center, ui.size().x, 6));
  }
  // Entrance and landing
  Vec2 c = c0;
  float sx = 1, sy = 1, grow = 1;
  const float land = t - 0.55f;
  if (big) {
    if (t < 0.55f) {
      const float p = t / 0.55f;
      c.y -= (1 - p * p) * 640;
      const Color beam = glow.lightened(0.4f);
      const Vec2 shaft[4] = {{c0.x - 50, 0.0f}, {c0.x + 50, 0.0f}, {c0.x + 150, c0.y + 70}, {c0.x - 150, c0.y + 70}};
      const Color cols[4] = {beam.with_alpha(0.5f), beam.with_alpha(0.5f), beam.with_alpha(0), beam.with_alpha(0)};
      ci.polygon(shaft, cols);
    }
    if (land >= 0 && land < 0.35f) c.y -= 14 * (1 - land / 0.35f) * std::abs(std::sin(land * 40));
    if (land >= 0 && land < 0.6f) {
      sy = Ui::spring(land);
      sx = 2 - sy;
    }
    grow = t < 0.55f ? 0 : 1;
  } else {
    c.y -= (1 - Ui::cubic(t / 0.45f)) * 260;
    grow = Ui::back(t / 0.45f);
  }
  // Halo and sparkles
  soft_halo(ci, c0, big ? 240.0f : 190.0f, glow.with_alpha(kind == "wood" ? 0.16f : 0.24f));
  if (big) Ui::sparkles(ci, c0, {230, 130}, ui._clock, kind == "gold" ? 18 : 30, glow.lightened(0.3f));
  // Shock rings after the landing
  if (big && land >= 0) {
    const int rings = kind == "royal" ? 3 : 2;
    for (int j = 0; j < rings; ++j) {
      const float age = land - 0.1f * float(j);
      if (age < 0 || age >= 0.65f) continue;
      const float k = 1 - age / 0.65f;
      ci.circle_line({c0.x, c0.y + 30}, 50 + 820 * age, glow.lightened(0.3f).with_alpha(0.85f * k), 2 + 9 * k);
    }
  }
  // Wobble
  float rot = 0, wob = 1;
  if (shake < 0.3f) {
    rot = std::sin(60 * shake) * 0.12f * (1 - shake / 0.3f);
    wob = Ui::spring(shake);
  } else if (shown < n) {
    rot = std::sin(9 * ui._clock) * 0.03f;
  }
  // The chest, squashed about its foot
  const Vec2 foot{c.x, c.y + 60};
  const float s = big ? 1.0f : grow;
  Affine m = Affine::translate(foot) * Affine::scale(sx * s * wob, sy * s * wob) * Affine::rotate(rot) *
             Affine::translate({-foot.x, -foot.y});
  ui._tf(ci, m);
  ui._chest_icon(ci, c, 66, shown > 0, kind);
  // Cards-left badge
  const int left = n - shown;
  if (left > 0 && (!big || t >= 0.55f)) {
    const float k = 1 + (ui.chest_size(kind) - 1);
    const Vec2 b{c.x + 80 * k, c.y - 70 * k};
    ui._tf(ci, Ui::mat(b, std::max(0.001f, (big ? 1.0f : grow) * Ui::bump(shake))));
    ci.circle(b, 30, ui.INK);
    ci.circle(b, 26, pal::RED_420);
    std::snprintf(ui.buf_, sizeof ui.buf_, "%d", left);
    Ui::put(ci, {b.x - 26, b.y - 26, 52, 52}, ui.buf_, 28, Color::white(), 3);
  }
  ui._tf(ci, Affine::identity());
  // Card row, in two passes: the unlock glows first, so no glow lies over
  // a card drawn before it.
  const auto place = [&](int i, float& scale, float& turn) {
    const Rect slot = _card_slot(i, n);
    Vec2 at = slot.center();
    scale = 1;
    turn = 0;
    if (i == shown - 1 && card_t < 0.45f) {
      const float f = card_t / 0.45f, e = Ui::cubic(f);
      at = c0 + (slot.center() - c0) * e;
      at.y -= std::sin(m::PI_F * f) * 90;
      scale = 0.15f + 0.85f * Ui::back(f);
      turn = 0.7f * (1 - e);
    } else {
      at.y += std::sin(2 * ui._clock + float(i)) * 3;
    }
    return at;
  };
  for (int i = 0; i < shown && i < n; ++i) {
    if (json_str(cards[size_t(i)], "kind") != "unlock") continue;
    float scale, turn;
    const Vec2 at = place(i, scale, turn);
    const float r = 210 * std::min(1.0f, _card_slot(i, n).w / 170) * (1 + 0.05f * std::sin(3 * ui._clock));
    // Wider than the halo: the card hides its bright middle.
    Ui::glow(ci, at, 1.7f * scale * r, Color(1, 0.82f, 0.25f, 0.95f));
  }
  for (int i = 0; i < shown && i < n; ++i) {
    const Rect slot = _card_slot(i, n);
    float scale, turn;
    const Vec2 at = place(i, scale, turn);
    ui._tf(ci, Ui::mat(at, std::max(0.001f, scale), turn));
    _draw_card(ci, cards[size_t(i)], {at.x - slot.w / 2, at.y - slot.h / 2, slot.w, slot.h});
    ui._tf(ci, Affine::identity());
  }
  // Footer
  std::string_view foot_key;
  if (ui._chest_waiting) {
    if (t > 1) foot_key = reachable(account_state()) ? "chest_wait" : "chest_later";
  } else if (t > 0.6f) {
    foot_key = "tap";
  }
  if (!foot_key.empty()) {
    const float a = 0.6f + 0.3f * std::sin(4 * ui._clock);
    // On a dim pill of its own: with no cards yet the home tiles' labels lie under it.
    const std::string_view foot = T::t(foot_key);
    const float fw = Ui::ink(Ui::font_for(26), foot, 26).w + 48;
    ci.fill_round_rect({ui.size().x / 2 - fw / 2, ui.size().y - 47, fw, 38}, 19, Color(0.08f, 0.05f, 0.03f, 0.72f));
    Ui::put(ci, {0, ui.size().y - 46, ui.size().x, 36}, foot, 26, Color(1, 0.96f, 0.86f, a), 4);
  }
}

void MenuChest::_draw_card(Canvas& ci, const Json& card, const Rect& r) {
  const std::string kind = json_str(card, "kind"), id = json_str(card, "id");
  const int64_t n = json_int(card, "n", 0);
  const UnitDef* u = Defs::UNITS.find(id);
  // The edge: gold for a new fighter, else the fighter's rarity.
  const Color edge = kind == "unlock" ? ui.GOLD : Ui::RARITY[size_t(std::clamp(u ? u->rarity : 0, 0, 2))];
  // The card and its picture box.
  Ui::shadow(ci, {r.x, r.y + 8, r.w, r.h}, 18, 0, 0.4f);
  Ui::card(ci, r, edge);
  const Rect art{r.x + 12, r.y + 12, r.w - 24, r.h - 96};
  ci.fill_round_rect(art, 10, edge.blend(Color::white(), 0.55f));
  if (kind == "coins") {
    // Coins: the pile and the amount.
    Ui::icon(ci, "coins", art.center(), 0.78f * art.h);
    std::snprintf(ui.buf_, sizeof ui.buf_, "+%lld", static_cast<long long>(n));
    Ui::put(ci, {r.x, art.bottom() + 8, r.w, r.bottom() - art.bottom() - 20}, ui.buf_, 36, pal::ORANGE_560, 3);
  } else if (kind == "copies" || kind == "unlock") {
    // Copies or a new fighter: the portrait, the name and what it gives.
    ci.push_clip(art);
    if (!ui._big_art(ci, id, {art.x - 6, art.y - 14, art.w + 12, art.h + 14}))
      ui._portrait(ci, id, {art.center().x - art.w / 2, art.y, art.w, art.w});
    ci.pop_clip();
    const std::string name(T::unit_name(id));
    Ui::put(ci, {r.x + 6, art.bottom() + 4, r.w - 12, 30}, name, ui._fit_px(name, 22, 12, r.w - 12), ui.INK);
    const Rect low{r.x + 6, art.bottom() + 36, r.w - 12, r.bottom() - art.bottom() - 46};
    if (kind == "copies") {
      std::snprintf(ui.buf_, sizeof ui.buf_, "+%lld", static_cast<long long>(n));
      FontPtr f = Ui::font(800);
      const float tw = f ? text_width(*f, ui.buf_, 30) : 40, ih = 30, total = ih * 0.75f + 6 + tw;
      const float x0 = low.center().x - total / 2;
      Ui::card_icon(ci, {x0 + ih * 0.375f, low.center().y}, ih);
      Ui::put(ci, {x0 + ih * 0.75f + 6, low.y, tw, low.h}, ui.buf_, 30, pal::GREEN_590, 3);
    } else {
      const std::string_view nf = T::t("new_fighter");
      Ui::put(ci, low, nf, ui._fit_px(nf, 22, 11, low.w - 24), pal::ORANGE_560, 3);
    }
  } else {
    // A placeholder the backend has not dealt yet.
    Ui::put(ci, art, "?", 72, Color::white(), 5);
  }
  // A big reward's star in the corner.
  if (json_bool(card, "big", false)) {
    const Vec2 b{r.right() - 10, r.y + 10};
    Ui::star(ci, b, 30, ui.INK);
    Ui::star(ci, b, 25, ui.GOLD);
    Ui::put(ci, {b.x - 22, b.y - 14, 44, 28}, "x2", 20, ui.INK);
  }
}

}  // namespace qv
