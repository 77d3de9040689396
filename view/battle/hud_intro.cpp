// The match intro, drawn while the world stands still before the countdown:
// a map card, a line-up, a flyover strip or a banner, each naming the map and
// the twist and showing every squad's face, the player's own first.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/format.hpp"
#include "core/json.hpp"
#include "game/profile.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/hud_shows_kit.hpp"
#include "view/battle/match_view.hpp"

namespace qv {

using shows::clamp01;
using shows::hex;
using shows::popped;
using shows::scaled;
using shows::text;

namespace {

const Color PURPLE = Color::rgb(0x7A3FB8);
const Color DARK = Color(0.16f, 0.1f, 0.07f, 1.0f);

// The inked width as drawn: the display face from 24 px, the body face below.
float ink_w(std::string_view s, int px, FontPtr f = nullptr) {
  // Callers that leave f null are measured in the face font_for picks for this size, so the px
  // passed here has to be the px the text is later drawn at.
  if (!f) f = Ui::font_for(px);
  // With no font the width is a guess of half the size per byte: ten bytes at 20 px give 100.
  return f ? Ui::ink(f, s, px).w : 0.5f * float(px) * float(s.size());
}

// The twist's icon, as the top bar draws it.
void twist_icon(Canvas& c, std::string_view mod, Vec2 p, float s) {
  if (mod == "gem_rush") {
    if (Ui::has_tex("icons/gem")) Ui::icon(c, "gem", p, s);
    else Ui::gem(c, p, s / 2.9f);
    // The count sits towards the lower right at half the icon's size: at s = 48 it is 24 px, 14.4
    // px off the centre on both axes.
    text(c, p + Vec2(0.3f * s, 0.3f * s), "x2", int(s / 2), Color::rgb(0xFFD84A), Align::Center, s);
  } else if (mod == "bargain") {
    Ui::icon(c, "power_discount", p, s);
  } else {
    shows::chest_icon(c, p, s);
  }
}

}  // namespace

// A local tap after half a second jumps to the fade-out; online the intro plays out.
void Hud::_tap_intro() {
  // The min keeps a second tap from prolonging the intro: with 0.1 s left it stays at 0.1. The
  // elapsed time is INTRO_TIME minus intro_left, the same clock _draw_intro uses.
  if (!mv_->net && MatchView::INTRO_TIME - mv_->intro_left >= 0.5) mv_->intro_left = std::min(mv_->intro_left, 0.25);
}

// Squad indices with the player's first and the rest ascending: player 2 of four gives 2, 0, 1, 3.
// A player index outside the range gives plain order, and no sim gives an empty list, which
// callers check before reading order[0] or dividing by the size.
std::vector<int> Hud::_intro_order() const {
  std::vector<int> out;
  if (!mv_ || !mv_->sim) return out;
  const int n = int(mv_->sim->squads.size());
  if (mv_->player >= 0 && mv_->player < n) out.push_back(mv_->player);
  for (int i = 0; i < n; ++i)
    if (i != mv_->player) out.push_back(i);
  return out;
}

// Draws one squad's disc and portrait around p, with the name below when px is above 0. A squad
// the sim doesn't find, or an alpha of 0, draws nothing.
void Hud::_intro_face(Canvas& c, int squad, Vec2 p, float r, int px, float alpha) {
  const Sim::Squad* s = mv_->sim->squad(squad);
  if (!s || alpha <= 0.0f) return;
  const bool me = squad == mv_->player;
  // The discs are painted largest first, so each one leaves only a rim of the one beneath: 5 px of
  // gold for the player, then 4 px of ink around the squad's colour.
  if (me) c.circle(p, r + 9, GOLD.with_alpha(alpha));
  c.circle(p, r + 4, INK.with_alpha(alpha));
  c.circle(p, r, hex(s->color, CREAM).with_alpha(alpha));
  std::string id = me ? json_str(Profile::data, "avatar") : std::string(face_id(s->name));
  // A profile without an avatar falls back to the face that belongs to the squad's name.
  if (id.empty()) id = std::string(face_id(s->name));
  if (TexturePtr t = _portrait(id)) {
    // The picture is wider than the disc and sits high, so it rises over the rim: at r = 50 it
    // spans 64 px to each side, 75 px up and 53 px down.
    c.image(t, {p.x - 1.28f * r, p.y - 1.5f * r, 2.56f * r, 2.56f * r}, Color(1, 1, 1, alpha));
  } else {
    Ui::trait_icon(c, id, p, 0.22f * r, Color(1, 1, 1, alpha));
  }
  if (px > 0) {
    const std::string name = me ? Profile::display_name() : s->name;
    // The fitted size, not px, sets the drop below the disc, so a name that had to shrink moves up
    // with it. At r = 25 and a fit of 15 the text lies 41.5 px below p.
    const int fit = _fit_px(name, px, 136);
    text(c, {p.x, p.y + r + 6 + float(fit) * 0.7f}, name,
         fit, (me ? Color::rgb(0x9AD8FF) : CREAM).with_alpha(alpha), Align::Center, 140);
  }
}

// A one-line pill centred on p and sized to its text. Without a twist it shows the mod_none text
// and returns, so no key is built from an empty mod.
void Hud::_intro_twist(Canvas& c, Vec2 p, int px, float alpha) {
  const std::string& mod = mv_->sim->mod;
  const bool ar = T::arabic();
  if (mod.empty()) {
    const std::string_view none = T::t("mod_none");
    const float w = ink_w(none, px) + 44, h = 1.8f * float(px);
    Ui::box(c, {p.x - w / 2, p.y - h / 2, w, h}, DARK.with_alpha(0.8f * alpha), h / 2, INK.with_alpha(alpha), 3);
    text(c, p, none, px, CREAM.with_alpha(alpha), Align::Center, w);
    return;
  }
  const std::string_view name = T::t("mod_" + mod), desc = T::t("modd_" + mod);
  // The name is measured at px + 4 because it is drawn that much larger than the description.
  const float nw = ink_w(name, px + 4), dw = ink_w(desc, px);
  // 36 pads the name's tag and 30 the description, 15 on each side. A name of 100 and a
  // description of 200 make 366, with the tag taking 136 and the description centred 251 px from
  // the left edge; Arabic mirrors this.
  const float w = nw + 36 + dw + 30, h = 1.9f * float(px);
  const Rect box(p.x - w / 2, p.y - h / 2, w, h);
  Ui::box(c, box, DARK.with_alpha(0.85f * alpha), h / 2, INK.with_alpha(alpha), 3);
  // The name's tag on the start side, the description after it.
  const float tx = ar ? box.x + w - (nw + 36) : box.x;
  Ui::box(c, {tx, box.y, nw + 36, h}, PURPLE.with_alpha(alpha), h / 2, INK.with_alpha(alpha), 3);
  text(c, {tx + (nw + 36) / 2, p.y}, name, px + 4, Color::white().with_alpha(alpha), Align::Center, nw + 30);
  const float dx = ar ? box.x + 15 + dw / 2 : box.x + nw + 36 + 15 + dw / 2;
  text(c, {dx, p.y}, desc, px, CREAM.with_alpha(alpha), Align::Center, dw + 8);
}

// The large form of the twist, for a non-empty mod only: it has no mod_none branch, and
// _intro_flyover checks before calling.
void Hud::_intro_twist_card(Canvas& c, Vec2 p, float alpha) {
  const std::string& mod = mv_->sim->mod;
  const bool ar = T::arabic();
  const std::string_view name = T::t("mod_" + mod), desc = T::t("modd_" + mod);
  // The wider of the two texts plus 150 for the icon column and margins, held to 420 to 760: a
  // widest text of 300 gives 450, one of 200 is raised to 420.
  const float w = std::clamp(std::max(ink_w(name, 34), ink_w(desc, 22, Ui::font(700))) + 150, 420.0f, 760.0f);
  const Rect r(p.x - w / 2, p.y - 56, w, 112);
  Ui::shadow(c, r, 28, 8, 0.4f * alpha);
  Ui::box(c, r, Color::rgb(0x4A2473).with_alpha(alpha), 28, INK.with_alpha(alpha), 4);
  const Rect head(r.x + 5, r.y + 5, r.w - 10, 30);
  Ui::box(c, head, PURPLE.with_alpha(alpha), 15, PURPLE.with_alpha(alpha), 0);
  text(c, head.center(), T::t("mod_head"), 17, Color::rgb(0xF0DEFF).with_alpha(alpha), Align::Center, head.w);
  // Start edge and inward direction, so one expression places the disc 58 px in from the left
  // edge, or from the right in Arabic.
  const float dir = ar ? -1.0f : 1.0f, x0 = ar ? r.x + r.w : r.x;
  const Vec2 disc(x0 + dir * 58, r.y + 72);
  c.circle(disc, 34, INK.with_alpha(alpha));
  c.circle(disc, 30, PURPLE.with_alpha(alpha));
  twist_icon(c, mod, disc, 48);
  // The text column starts 104 px in, 12 past the disc's outer edge at 58 + 34, and the remaining
  // 18 of the 122 are the margin at the far end.
  const float col_w = r.w - 122;
  const float cx = ar ? r.x + r.w - 104 : r.x + 104;
  const Align a = ar ? Align::Right : Align::Left;
  text(c, {cx, r.y + 62}, name, 34, GOLD.with_alpha(alpha), a, col_w);
  // The description never goes below 12 px, even when fitting it to the column would ask for less.
  const int dp = std::max(12, std::min(22, _fit_px(desc, 22, col_w)));
  Ui::label(c, {cx, r.y + 96}, desc, dp, CREAM.with_alpha(alpha), col_w, a, false);
}

void Hud::_intro_thumb(Canvas& c, const Rect& r, float alpha) {
  // The frame reaches 6 px outside r, so callers must leave that much room around the rectangle
  // they pass.
  Ui::box(c, {r.x - 6, r.y - 6, r.w + 12, r.h + 12}, GOLD.with_alpha(alpha), 14, INK.with_alpha(alpha), 4);
  if (TexturePtr t = Ui::tex("maps/" + mv_->sim->map.name)) {
    c.image(t, r, Color(1, 1, 1, alpha));
  } else {
    // Without its thumbnail: a painted stand-in of sky, sun and dunes.
    c.fill_round_rect(r, 8, Color::rgb(0xF3C98A).with_alpha(alpha));
    c.circle({r.x + 0.7f * r.w, r.y + 0.3f * r.h}, 0.12f * r.w, Color::rgb(0xFFE7A8).with_alpha(alpha));
    std::vector<Vec2> dune;
    // Seventeen points trace the crest, between 0.56 and 0.68 of the height. The two corners added
    // after the loop, right then left, close the polygon without crossing it.
    for (int i = 0; i <= 16; ++i) {
      const float x = r.x + r.w * float(i) / 16;
      dune.push_back({x, r.y + r.h * (0.62f + 0.06f * std::sin(float(i) * 0.7f))});
    }
    dune.push_back({r.x + r.w, r.y + r.h - 8});
    dune.push_back({r.x, r.y + r.h - 8});
    c.polygon(dune, Color::rgb(0xD99A55).with_alpha(alpha));
    Ui::sadu(c, {r.x + 8, r.y + r.h - 22, r.w - 16, 12});
  }
}

void Hud::_draw_intro(Canvas& c) {
  // Time counts up in t while intro_left counts down. Every style takes both t for its entrances
  // and out for its exit.
  const double t = MatchView::INTRO_TIME - mv_->intro_left;
  const std::string style = intro_style();
  // out stays at 1 until the last quarter second (0.3 s for the flyover), then falls to 0: 0.1 s
  // left gives 0.4, or a third in the flyover.
  const float out = clamp01(mv_->intro_left / (style == "flyover" ? 0.3 : 0.25));
  if (style == "flyover") _intro_flyover(c, t, out);
  else if (style == "lineup") _intro_lineup(c, t, out);
  else if (style == "banner") _intro_banner(c, t, out);
  else _intro_map_card(c, t, out);
}

void Hud::_intro_map_card(Canvas& c, double t, float out) {
  const float w = size_.x, h = size_.y;
  const bool ar = T::arabic();
  c.fill_rect({0, 0, w, h}, Color(0.1f, 0.06f, 0.03f, 0.72f * out * clamp01(t / 0.2)));
  const Rect card(w / 2 - 490, h / 2 - 244, 980, 488);
  const float k = 0.75f + 0.25f * Ui::back(clamp01(t / 0.35));
  // Everything up to the last pop_transform moves with the card, so the parts need no exit of
  // their own. As out falls the card slides up: at 0.5 it is 310 px higher.
  c.push_transform(Ui::mat(card.center(), std::max(0.01f, k), 0, {0.0f, -(1 - out) * 620.0f}));
  Ui::shadow(c, card, 30);
  Ui::plate(c, card);
  // Without the plate texture this box is painted over what Ui::plate drew, so it has to come
  // after that call.
  if (!Ui::has_tex("plate")) Ui::box(c, card, Color::rgb(0x6B4428), 30, INK, 5);
  text(c, {w / 2, card.y + 60}, T::t("map_" + mv_->sim->map.name), 46, Color::rgb(0xFFD23F), Align::Center, card.w - 300);
  Ui::sadu(c, {card.x + 150, card.y + 92, card.w - 300, 12});
  const Rect thumb(ar ? card.x + card.w - 34 - 300 : card.x + 34, card.y + 100, 300, 300);
  _intro_thumb(c, thumb, 1.0f);
  // The twist box and the faces share the rest of the width.
  const float rx = ar ? card.x + 24 : thumb.x + thumb.w + 24, rw = 588;
  const float tk = popped(t - 0.3, 0.3);
  // The test skips a zero scale and also keeps scaled and pop_transform paired.
  if (tk > 0) {
    const Rect tb(rx, card.y + 118, rw, 84);
    scaled(c, tb.center(), tk);
    Ui::box(c, tb, DARK.with_alpha(0.8f), 20, INK, 3);
    const std::string& mod = mv_->sim->mod;
    if (mod.empty()) {
      text(c, tb.center(), T::t("mod_none"), 24, CREAM, Align::Center, rw - 20);
    } else {
      const std::string_view name = T::t("mod_" + mod);
      const float nw = ink_w(name, 26) + 40;
      const float nx = ar ? tb.x + tb.w - 14 - nw : tb.x + 14;
      Ui::box(c, {nx, tb.y + 8, nw, 36}, PURPLE, 18, INK, 3);
      text(c, {nx + nw / 2, tb.y + 26}, name, 26, Color::white(), Align::Center, nw);
      text(c, {ar ? tb.x + tb.w - 16 : tb.x + 16, tb.y + 62}, T::t("modd_" + mod), 20, CREAM,
           ar ? Align::Right : Align::Left, rw - 32);
    }
    c.pop_transform();
  }
  const std::vector<int> order = _intro_order();
  // Five faces to a row, 117.6 px each: the eighth, k2 = 7, lands in row 1, column 2. Arabic
  // counts the columns from the right.
  const float cell = rw / 5;
  for (size_t k2 = 0; k2 < order.size(); ++k2) {
    const int col = int(k2 % 5), row = int(k2 / 5);
    const float x = ar ? rx + rw - cell * (float(col) + 0.5f) : rx + cell * (float(col) + 0.5f);
    const Vec2 p(x, card.y + 232 + 98.0f * float(row) + 28);
    // Each face starts 0.07 s after the one before, so the fourth begins at 0.66 s.
    const float pk = popped(t - 0.45 - 0.07 * double(k2), 0.28);
    // Leaving before scaled keeps the transform stack balanced, since the matching pop is at the
    // end of the loop body.
    if (pk <= 0) continue;
    scaled(c, p, pk);
    // A px of 0 leaves out the name, which is drawn below instead, fitted to this cell rather than
    // to the 136 px _intro_face allows.
    _intro_face(c, order[k2], p, 28, 0);
    const Sim::Squad* s = mv_->sim->squad(order[k2]);
    const bool me = order[k2] == mv_->player;
    const std::string name = me ? Profile::display_name() : (s ? s->name : "");
    text(c, {p.x, p.y + 28 + 20}, name, _fit_px(name, 19, cell - 6), me ? Color::rgb(0x9AD8FF) : CREAM, Align::Center,
         cell);
    c.pop_transform();
  }
  const float left = float(mv_->intro_left / MatchView::INTRO_TIME);
  const Rect bar(card.x + 60, card.y + card.h - 46 - 12, card.w - 120, 12);
  c.fill_round_rect(bar, 6, Color(0, 0, 0, 0.35f));
  // The fill is 860 px at full length; under 2 percent, about 17 px, it is left out.
  if (left > 0.02f) c.fill_round_rect({bar.x, bar.y, bar.w * left, bar.h}, 6, GOLD);
  c.pop_transform();
}

void Hud::_intro_lineup(Canvas& c, double t, float out) {
  const float w = size_.x, h = size_.y;
  c.fill_rect({0, 0, w, h}, Color(0.0f, 0.0f, 0.0f, 0.55f * out * clamp01(t / 0.2)));
  // The letterbox bars grow to 84 px and draw back as out falls. The strips on their edges wait
  // until a bar is taller than they are.
  const float bh = 84.0f * Ui::cubic(clamp01(t / 0.3)) * out;
  const Color bar(0.07f, 0.04f, 0.03f, 1.0f);
  c.fill_rect({0, 0, w, bh}, bar);
  c.fill_rect({0, h - bh, w, bh}, bar);
  if (bh > 10) {
    Ui::sadu(c, {0, bh - 10, w, 10});
    Ui::sadu(c, {0, h - bh, w, 10});
  }
  // The map's name slams down from large.
  const float nk = (2.4f - 1.4f * Ui::cubic(clamp01(t / 0.22))) * out;
  // The scale settles at 1 and shrinks to nothing with out; the floor of 0.01 keeps it above zero.
  scaled(c, {w / 2, 172.0f}, std::max(0.01f, nk));
  text(c, {w / 2, 172.0f}, T::t("map_" + mv_->sim->map.name), 72, Color(1, 0.82f, 0.25f, clamp01(t / 0.2)), Align::Center,
       w - 80);
  c.pop_transform();
  const float tk = popped(t - 0.3, 0.3) * out;
  if (tk > 0) {
    scaled(c, {w / 2, 222.0f}, tk);
    _intro_twist(c, {w / 2, 222.0f}, 20);
    c.pop_transform();
  }
  const std::vector<int> order = _intro_order();
  // order[0] is read below, so an empty list has to stop here.
  if (order.empty()) return;
  const float fk = popped(t - 0.45, 0.3) * out;
  if (fk > 0) {
    scaled(c, {w / 2, 344.0f}, fk);
    Ui::halo(c, {w / 2, 344.0f}, 120, GOLD.with_alpha(0.55f), float(clock) * 0.6f);
    _intro_face(c, order[0], {w / 2, 344.0f}, 58, 24);
    c.pop_transform();
  }
  const int n = int(order.size()) - 1;
  if (n <= 0) return;
  // The others stand 124 px apart, closer when they would not fit: on a width of 1280, nine keep
  // 124 and eleven get about 105.
  const float step = std::min(124.0f, (w - 120) / float(n));
  const float x0 = w / 2 - step * float(n - 1) / 2;
  for (int k = 0; k < n; ++k) {
    const float mid = float(n - 1) / 2;
    // The delay grows with the distance from the middle: of five, the centre one starts at 0.6 s
    // and the outer two at 0.72.
    const float e = Ui::cubic(clamp01((t - 0.6 - 0.06 * std::fabs(k - mid)) / 0.35));
    if (e <= 0) continue;
    // Faces left of the middle come in from the left; the middle one of an odd row and those after
    // it come from the right.
    const float side = float(k) < mid ? -1.0f : 1.0f;
    const Vec2 p(x0 + step * float(k) + side * (1 - e) * 700, 520 + (1 - out) * 300);
    // The shift by one skips the player, already drawn large above.
    _intro_face(c, order[size_t(k) + 1], p, 38, 18);
  }
}

void Hud::_intro_flyover(Canvas& c, double t, float out) {
  const float w = size_.x, h = size_.y;
  const double art = MatchView::INTRO_ART;
  // The width test comes before the division below. The art stays opaque until INTRO_ART, then
  // fades over 0.45 s.
  if (TexturePtr a = Ui::tex("mapart/" + mv_->sim->map.name); a && a->width() > 0 && t < art + 0.45) {
    const float alpha = t < art ? 1.0f : clamp01(1.0 - (t - art) / 0.45);
    const float grow = float(1 + 0.04 * std::min(t, art) / art);
    // The larger ratio makes the art cover the screen and crops the rest: a 1000 px square on 1920
    // by 1080 is drawn 1920 square, before a slow growth of up to 4 percent.
    const float k = std::max(w / float(a->width()), h / float(a->height())) * grow;
    const float aw = float(a->width()) * k, ah = float(a->height()) * k;
    c.image(a, {w / 2 - aw / 2, h / 2 - ah / 2, aw, ah}, Color(1, 1, 1, alpha));
  }
  const std::string_view name = T::t("map_" + mv_->sim->map.name);
  const float pw = ink_w(name, 44) + 90;
  // The plate rests at 30. Once out reaches 0 it is at -90, and being 74 tall it is fully above
  // the screen.
  const float y = 30 - 120 * (1 - Ui::cubic(clamp01(t / 0.3))) - (1 - out) * 120;
  const Rect plate(w / 2 - pw / 2, y, pw, 74);
  Ui::shadow(c, plate, 24);
  Ui::plate(c, plate);
  if (!Ui::has_tex("plate")) Ui::box(c, plate, Color::rgb(0x6B4428), 24, INK, 4);
  text(c, plate.center(), name, 44, GOLD, Align::Center, pw - 30);
  const float tk = popped(t - 0.35, 0.3) * out;
  if (tk > 0) {
    const bool twist = !mv_->sim->mod.empty();
    // The card is 112 tall, so its centre at 172 puts its top at 116, clear of the plate's lower
    // edge at 104. The slimmer pill can sit higher.
    const Vec2 p(w / 2, twist ? 172.0f : 138.0f);
    scaled(c, p, tk);
    if (twist) _intro_twist_card(c, p);
    else _intro_twist(c, p, 19);
    c.pop_transform();
  }
  const std::vector<int> order = _intro_order();
  if (order.empty()) return;
  const float a = clamp01(t / 0.3) * out;
  const float span = 86.0f * float(order.size());
  // The strip's top rests 118 px above the bottom edge, so a drop of 160 hides it entirely, both
  // before it enters and after it leaves.
  const float drop = 160 * (1 - Ui::cubic(clamp01((t - 0.2) / 0.3))) + (1 - out) * 160;
  Ui::box(c, {w / 2 - span / 2 - 16, h - 118 + drop, span + 32, 104}, DARK.with_alpha(0.72f * a), 30, INK.with_alpha(a), 0);
  // Each face is centred in its own 86 px slot: four of them stand 129 and 43 px to either side of
  // the middle.
  for (size_t k = 0; k < order.size(); ++k)
    _intro_face(c, order[k], {w / 2 - span / 2 + 43 + 86.0f * float(k), h - 78 + drop}, 27, 15);
}

void Hud::_intro_banner(Canvas& c, double t, float out) {
  const float w = size_.x, h = size_.y;
  const bool ar = T::arabic();
  c.fill_rect({0, 0, w, h}, Color(0.0f, 0.0f, 0.0f, 0.3f * out * clamp01(t / 0.2)));
  // The banner's lower edge rests at 254, so a shift of 340 takes it wholly off the top. The
  // thumbnail, texts and faces are placed from b and travel with it.
  const float drop = -340 * (1 - Ui::back(clamp01(t / 0.4))) - (1 - out) * 340;
  const Rect b(w / 2 - 520, 22 + drop, 1040, 232);
  Ui::shadow(c, b, 30);
  Ui::plate(c, b);
  if (!Ui::has_tex("plate")) Ui::box(c, b, Color::rgb(0x6B4428), 30, INK, 5);
  const Rect thumb(ar ? b.x + b.w - 30 - 172 : b.x + 30, b.y + 30, 172, 172);
  _intro_thumb(c, thumb, 1.0f);
  const float rx = ar ? b.x + 22 : thumb.x + thumb.w + 30, rw = 786;
  text(c, {rx + rw / 2, b.y + 22 + 26}, T::t("map_" + mv_->sim->map.name), 44, Color::rgb(0xFFD23F), Align::Center, rw);
  _intro_twist(c, {rx + rw / 2, b.y + 96}, 18);
  const std::vector<int> order = _intro_order();
  // The faces split the width evenly, 131 px each for six. The empty case avoids a division by
  // zero.
  const float share = order.empty() ? rw : rw / float(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const float pk = popped(t - 0.4 - 0.05 * double(k), 0.25);
    if (pk <= 0) continue;
    const float x = ar ? rx + rw - share * (float(k) + 0.5f) : rx + share * (float(k) + 0.5f);
    const Vec2 p(x, b.y + 156);
    scaled(c, p, pk);
    _intro_face(c, order[k], p, 25, 15);
    c.pop_transform();
  }
}

// ---- showcase ---------------------------------------------------------------

void Hud::_draw_showcase(Canvas& c) {
  // Both captions are placed from the bottom edge independently, so either may be empty without
  // moving the other.
  const float w = size_.x, h = size_.y;
  if (!showcase_text.empty())
    text(c, {w / 2, h - 150 + 35}, showcase_text, _fit_px(showcase_text, 58, w - 60), Color::rgb(0xFFD23F),
         Align::Center, w - 40);
  if (!showcase_sub.empty())
    text(c, {w / 2, h - 84 + 20}, showcase_sub, _fit_px(showcase_sub, 30, w - 60), CREAM, Align::Center, w - 40);
}

}  // namespace qv
