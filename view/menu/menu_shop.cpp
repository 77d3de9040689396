// The shop: a sliding shelf of offers, deals and skins; and the chest odds sheet.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/clock.hpp"
#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "game/skin_rules.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/art/art.hpp"
#include "view/art/skin_data.hpp"
#include "view/art/skin_stage.hpp"
#include "view/menu/menu_stamp.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Draws a horizontally scrolling shop shelf and a sheet of chest odds, and handles their taps.
// _draw_store refreshes a cache of ready-made strings, font sizes and shelf positions when it is
// stale, moves the scroll, then paints the cards, their titles, the top bar and the footer tabs.
// Painters take content from the cache but read balances live from the profile. Taps call the
// profile or open another panel, and a successful purchase sets cache.at to -1 so the next draw
// gathers again. Shelf positions run from the reading start, and only _st_rect turns them into
// screen positions, mirrored for Arabic.
constexpr float kShelfStart = 44, kSectionEnd = 40;
// Card widths are used twice, once to advance the shelf position while gathering and once to build
// the rectangle while drawing. Both sides must use the same constant, or cards overlap and the tap
// areas drift from the layout.
constexpr float kSkinSpecialW = 250, kSkinW = 236, kChestW = 250, kDealW = 214, kRefreshW = 150, kInfoW = 420;
constexpr Color kVioletTop = pal::VIOLET_820, kVioletLow = pal::VIOLET_910;
constexpr Color kViolet = pal::INDIGO_500, kBar = pal::VIOLET_890, kPale = pal::AMBER_220;
constexpr Color kShort = pal::CORAL_190, kGreen = pal::GREEN, kBlue = pal::BLUE;
constexpr std::array<int, 3> kTierLevels = SkinRules::LEVEL;

// The clamp keeps a tier outside 0 to 3 from reading past the colour table.
Color tier_col(int t) { return Art::color(SkinStage::RARITY[size_t(std::clamp(t, 0, 3))]); }

// The shop record's deals, or an empty list.
const Json& deals_list() {
  // A static empty array gives the function something lasting to return by reference when the
  // record is absent or is not an array, so callers can loop without a check.
  static const Json none = Json::array();
  const Json& shop = json_obj(Profile::data, "shop");
  auto it = shop.find("deals");
  return it != shop.end() && it->is_array() ? *it : none;
}

// Without a font the width is estimated at 0.6 of the pixel size per byte, so 10 bytes at 20 px
// count as 120. Bytes are counted, not letters, so Arabic text comes out wider than a letter count
// would give.
float text_w(std::string_view s, int px) {
  FontPtr f = Ui::font_for(px);
  return f ? text_width(*f, s, px) : 0.6f * px * float(s.size());
}

// A price on a button's face: the coin (or pearl) and the number, centred together.
void price_face(Canvas& ci, const Rect& face, bool pearl, std::string_view text, int px, Color colour) {
  const float tw = text_w(text, px), r = px / 2.0f;
  // The group is the icon (px wide), a gap of 6 and a text box of tw + 4, which makes tw + px +
  // 10. Half of that left of the centre is where the icon starts.
  const float x0 = face.center().x - (tw + px + 10) / 2;
  if (pearl) Ui::gem(ci, {x0 + r, face.center().y}, r);
  else Ui::coin(ci, {x0 + r, face.center().y}, r);
  Ui::put(ci, {x0 + px + 6, face.y, tw + 4, face.h}, text, px, colour, 3);
}

// Three pips, the larger one moving on three times a second.
void wait_dots(Canvas& ci, Vec2 c, float clock) {
  // At clock 1.4 the product is 4.2, cut to 4, and 4 % 3 lights pip 1, the middle one.
  const int lit = int(clock * 3) % 3;
  for (int k = 0; k < 3; ++k) ci.circle({c.x + (k - 1) * 18.0f, c.y}, k == lit ? 7.0f : 4.5f, Color(1, 1, 1, 0.85f));
}

}  // namespace

// Both callbacks capture this object, so it must stay at the same address for as long as the menu
// can call them.
MenuShop::MenuShop(MenuUi& ui) : ui(ui) {
  ui.panels["shop"] = [this](Canvas& ci) { _draw_store(ci); };
  ui.sheets["odds"] = [this](Canvas& ci) { _draw_odds_sheet(ci); };
}

// ---- timing and geometry

int64_t MenuShop::_deals_left() {
  // Gives the seconds to the next day change, from 1 to 86400; exactly at the change it gives a
  // full 86400. A server-owned profile counts days from a fixed hour offset, while a local one
  // uses the device's own midnight. The second modulo keeps the remainder positive if the shifted
  // time is negative.
  const int64_t now = clock::unix_now();
  const int64_t at = Profile::server_owned() ? now + int64_t(Profile::DAY_OFFSET_HOURS) * 3600 : now + clock::local_offset();
  return 86400 - ((at % 86400) + 86400) % 86400;
}

// The parameter x is a place on the shelf and this->x is the scroll. With a screen 1280 wide and a
// scroll of 100, a card at 344 that is 250 wide lies 244 from the start: x is 244 left to right,
// and 1280 - 244 - 250 = 786 in Arabic. Height follows the screen, between the section titles and
// the footer.
Rect MenuShop::_st_rect(float x, float w) const {
  const float top = STORE_TOP + 46, h = ui.size().y - STORE_FOOT - 14 - top;
  const float from_start = x - this->x;
  return {T::arabic() ? ui.size().x - from_start - w : from_start, top, w, h};
}

// The margin of 40 keeps a card drawn until it is well past the edge. It works on mirrored
// rectangles too, because it tests screen positions.
bool MenuShop::_st_seen(const Rect& r) const { return r.right() > -40 && r.x < ui.size().x + 40; }

// Cuts the touch area to the band between the top bar and the footer, so a card cannot take
// touches meant for those. What is left must be more than 8 in both directions, which drops
// slivers at the screen edge.
void MenuShop::_st_hit(const Rect& r, Action a) {
  const Rect in = r.intersect({0, STORE_TOP, ui.size().x, ui.size().y - STORE_FOOT - STORE_TOP});
  if (in.w > 8 && in.h > 8) ui._hit(in, std::move(a));
}

// Sets a target for the glide in _draw_store instead of jumping. The clamp to 0..len stops it
// aiming past either end, and since a target is thus never negative, a negative `to` can mean that
// no glide is running. Clearing v drops leftover coasting speed. An unknown key changes nothing.
void MenuShop::_store_goto(std::string_view key) {
  for (const auto& [k, pos] : marks) {
    if (k != key) continue;
    to = std::clamp(pos - kShelfStart, 0.0f, len);
    v = 0;
    return;
  }
}

int MenuShop::_st_fit(std::string_view text, int px, float width) { return MenuUi::_fit_px(text, px, 12, width); }

// ---- what the shelf shows

uint64_t MenuShop::_shop_stamp() const {
  // Digests the values whose change must show at once, such as balances, flags, language and
  // width, so _draw_store can compare one number per frame. Values that only drift with time, like
  // the countdown and the offers' remaining time, are left to the once-a-second gather. A value
  // newly cached in _shop_gather belongs here too if it cannot wait a second.
  const Json& shop = json_obj(Profile::data, "shop");
  using menu_stamp::mix;
  uint64_t h = menu_stamp::START;
  mix(h, json_int(Profile::data, "coins"));
  mix(h, json_int(Profile::data, "pearls"));
  mix(h, json_int(shop, "refreshes"));
  mix(h, json_bool(shop, "waiting") ? 3 : 5);
  mix(h, json_bool(shop, "chest_bought") ? 7 : 11);
  for (const Json& d : deals_list()) mix(h, d.is_object() && json_bool(d, "bought") ? 13 : 17);
  mix(h, int64_t(deals_list().size()));
  mix(h, T::arabic() ? 19 : 23);
  // Width matters because the footer tabs' font sizes are fitted to it.
  mix(h, int64_t(ui.size().x));
  return h;
}

// Rebuilds the cached shelf from the profile in one pass, with a running x that places the
// sections in order: special offers, deals, skins. The lists are cleared and refilled, so an index
// or reference kept from an earlier frame may no longer fit; tap actions therefore capture an
// index and check it again.
void MenuShop::_shop_gather() {
  MenuShop::Cache& c = cache;
  c.at = ui._clock;
  c.stamp = _shop_stamp();
  const Json& shop = json_obj(Profile::data, "shop");
  c.waiting = json_bool(shop, "waiting");
  c.chest_sold = json_bool(shop, "chest_bought");
  c.refresh_cost = Profile::refresh_cost();
  c.nheads = 0;
  c.special.clear();
  c.skins.clear();
  c.deals.clear();
  for (int t = 1; t <= 3; ++t) c.tiers[size_t(t - 1)] = std::string(T::t("skin_tier" + std::to_string(t)));
  const int64_t now = clock::unix_now();

  // Builds a skin card except for its x, which the caller sets once the card's place is known. A
  // skin without a record shows its raw id as the name and counts as tier 1.
  auto skin_entry = [&](const std::string& f, const std::string& s, std::string_view tag, float w) {
    MenuShop::Skin k;
    k.fighter = f;
    k.skin = s;
    k.tag = tag;
    k.w = w;
    const SkinData::Skin* rec = SkinData::find(f, s);
    k.tier = rec && rec->rarity >= 1 ? std::clamp(rec->rarity, 1, 3) : 1;
    k.name = rec ? (T::arabic() ? rec->ar : rec->en) : s;
    k.name_px = _st_fit(k.name, 24, w - 30);
    k.sub = std::string(T::unit_name(f)) + "  •  " + c.tiers[size_t(k.tier - 1)];
    k.sub_px = _st_fit(k.sub, 16, w - 30);
    const int full = SkinRules::PEARLS[size_t(k.tier - 1)];
    const int price = Profile::skin_price(f, s, now);
    k.price = ui._thousands(price);
    k.cut = price < full;
    // Only a price below the tier's full price shows the struck-out old price and the note. A full
    // price of 200 and a price of 150 give (1 - 0.75) * 100 = 25, written as -25%, followed by the
    // time left if the offer has any.
    if (k.cut) {
      k.was = ui._thousands(full);
      char b[16];
      std::snprintf(b, sizeof b, "-%d%%", int(std::lround((1.0 - double(price) / full) * 100)));
      k.note = b;
      const int64_t left = Profile::skin_offer_left(f, s, now);
      if (left > 0) k.note += "  •  " + ui._time_left(left);
    }
    if (!tag.empty()) k.tag_w = std::max(96.0f, text_w(T::t(tag), 14) + 28);
    k.pic = ui._skin_tex(f, s);
    return k;
  };

  float x = kShelfStart;
  // Opens a section at the given position. Its width is not known yet, so each section writes it
  // into the newest head after placing its cards. The order of these calls is the order in which
  // _draw_store must draw the titles.
  auto mark = [&](std::string_view key, float at) {
    MenuShop::Head& h = c.heads[size_t(c.nheads++)];
    h.key = key;
    h.x = at;
    h.title_w = text_w(T::t(key), 30);
  };

  // Special: the skins that just opened, then the skin of the day.
  const Json& offers = json_obj(Profile::data, "skin_offers");
  // Each offer is keyed by a skin and holds the time it ends. Entries that are not numbers, have
  // ended or carry an unreadable key are skipped, as are skins that are not open or are already
  // owned.
  for (auto it = offers.begin(); it != offers.end(); ++it) {
    std::string f, s;
    if (!it->is_number() || it->get<int64_t>() <= now || !Profile::skin_key_parts(it.key(), f, s)) continue;
    if (!Profile::skin_open(f, s) || Profile::skin_owned(f, s)) continue;
    c.special.push_back(skin_entry(f, s, "st_unlocked", kSkinSpecialW));
  }
  // The skin of the day joins the section unless an offer has already put the same fighter and
  // skin there, so it is not shown twice.
  if (std::string f, s; Profile::skin_key_parts(Profile::skin_featured(), f, s)) {
    const bool shown = std::any_of(c.special.begin(), c.special.end(),
                                   [&](const MenuShop::Skin& k) { return k.fighter == f && k.skin == s; });
    if (!shown) c.special.push_back(skin_entry(f, s, "skin_day", kSkinSpecialW));
  }
  if (!c.special.empty()) {
    mark("st_special", x);
    for (MenuShop::Skin& k : c.special) {
      k.x = x;
      x += k.w + STORE_GAP;
    }
    // Each card has added a gap after itself, so the last one is taken off: two cards of 250 make
    // a section of 500 plus one gap. The end spacing is added afterwards and stays outside the
    // width.
    c.heads[size_t(c.nheads - 1)].w = x - STORE_GAP - c.heads[size_t(c.nheads - 1)].x;
    x += kSectionEnd;
  }

  // Today's deals: the chest, the fighter cards, the refresh card.
  mark("daily_deals", x);
  // Hours and leftover minutes are cut, not rounded: 7265 seconds read as 2 hours and 1 minute.
  // The pill's width is measured from the finished text, so it is set after it.
  const int64_t left = _deals_left();
  c.deals_sub = T::f("shop_refresh", T::f("time_hm", left / 3600, (left % 3600) / 60));
  c.heads[size_t(c.nheads - 1)].sub_w = text_w(c.deals_sub, 15) + 24;
  c.chest_x = x;
  x += kChestW + STORE_GAP;
  const std::string chest_kind(Profile::chest_type(Profile::SHOP_CHEST_CARDS));
  c.chest_name = std::string(T::t("chest_" + chest_kind));
  c.chest_px = _st_fit(c.chest_name, 24, kChestW - 30);
  c.prizes = T::count(Profile::SHOP_CHEST_CARDS, "n_prize");
  c.chest_tag_w = std::max(96.0f, text_w(T::t("shop_chest"), 14) + 28);
  c.odds = std::string(T::t("odds_btn"));
  // Every entry gets a card, even a malformed one, which keeps the card's index equal to the index
  // in the shop record. The buy action passes that index to Profile::buy_deal, so skipping an
  // entry here would make later cards buy the wrong deal.
  for (const Json& d : deals_list()) {
    MenuShop::Deal k;
    k.id = d.is_object() ? json_str(d, "id") : "";
    k.bought = d.is_object() && json_bool(d, "bought");
    const UnitDef* def = Defs::UNITS.find(k.id);
    // A unit id that is not found counts as rarity 0, and the clamp keeps the rarity within the
    // colour and price tables.
    const int r = def ? std::clamp(def->rarity, 0, 2) : 0;
    k.rarity = Ui::RARITY[size_t(r)];
    k.price = Profile::DEAL_PRICE[size_t(r)];
    k.name = std::string(T::unit_name(k.id));
    k.name_px = ui._fit_px(k.name, 26, 14, kDealW - 26);
    const Json need = Profile::upgrade_cost(k.id);
    // No upgrade cost means there is nothing left to collect for, and the card then shows a full
    // bar marked with the max text.
    k.top = !need.is_array() || need.empty();
    if (!k.top) {
      const int64_t have = json_int(json_obj(json_obj(Profile::data, "fighters"), k.id), "copies");
      // At least 1 is wanted, so the division below never meets zero. With 3 copies of 20 the bar
      // is 0.15 full and reads 3/20; with 25 it stays full but still reads 25/20.
      const int64_t want = std::max<int64_t>(1, need[0].is_number() ? need[0].get<int64_t>() : 1);
      k.frac = float(std::clamp(double(have) / double(want), 0.0, 1.0));
      k.bar = std::to_string(have) + "/" + std::to_string(want);
    }
    k.x = x;
    x += kDealW + STORE_GAP;
    c.deals.push_back(std::move(k));
  }
  c.refresh_x = x;
  c.refresh_line = std::string(T::t("st_new"));
  c.refresh_px = _st_fit(c.refresh_line, 20, kRefreshW - 24);
  x += kRefreshW;
  // The refresh card adds no gap after itself, so here nothing has to be taken off.
  c.heads[size_t(c.nheads - 1)].w = x - c.heads[size_t(c.nheads - 1)].x;
  x += kSectionEnd;

  // Skins: every open one not already on offer above, or the card that says how they open.
  mark("tab_skins", x);
  const Json open = Profile::skins_open();
  // Entries are pairs of fighter and skin id, and anything of another shape is passed over.
  for (const Json& e : open) {
    if (!e.is_array() || e.size() < 2 || !e[0].is_string() || !e[1].is_string()) continue;
    const std::string f = e[0].get<std::string>(), s = e[1].get<std::string>();
    const bool shown = std::any_of(c.special.begin(), c.special.end(),
                                   [&](const MenuShop::Skin& k) { return k.fighter == f && k.skin == s; });
    if (shown) continue;
    MenuShop::Skin k = skin_entry(f, s, {}, kSkinW);
    k.x = x;
    x += kSkinW + STORE_GAP;
    c.skins.push_back(std::move(k));
  }
  // With no skins to list, one wide card takes their place and info_x holds its position.
  // Otherwise info_x is -1, which tells _draw_store not to draw it, and the last skin's trailing
  // gap is removed.
  if (c.skins.empty()) {
    c.info_x = x;
    x += kInfoW;
    c.info_line = std::string(T::t("st_skins_how"));
    c.info_px = _st_fit(c.info_line, 22, kInfoW - 40);
    c.fighters = std::string(T::t("fighters"));
  } else {
    c.info_x = -1;
    x -= STORE_GAP;
  }
  c.heads[size_t(c.nheads - 1)].w = x - c.heads[size_t(c.nheads - 1)].x;
  // The shelf's full length including the space after the last section; _draw_store subtracts the
  // screen width from it to get the furthest scroll.
  c.end = x + kSectionEnd;

  // The footer's tabs share the width.
  const float n = float(c.nheads);
  // This must match the tab width worked out in the footer, or the font sizes fitted here would
  // not suit the tabs drawn. Three tabs on a width of 600 get (600 - 80 - 20) / 3, about 167 each;
  // on 1280 the cap of 190 applies. The deals and skins sections are marked on every gather, so n
  // is at least 2.
  const float tab_w = std::min(190.0f, (ui.size().x - 80 - 10 * (n - 1)) / n);
  for (int h = 0; h < c.nheads; ++h) c.heads[size_t(h)].tab_px = _st_fit(T::t(c.heads[size_t(h)].key), 22, tab_w - 20);
}

// ---- painters

void MenuShop::_st_head(Canvas& ci, int i, std::string_view sub, Color sub_col) {
  const MenuShop::Head& h = cache.heads[size_t(i)];
  // A title with its pill can be wider than its section, so the wider of the two decides whether
  // it is still on screen.
  if (!_st_seen(_st_rect(h.x, std::max(h.w, h.title_w + h.sub_w + 20)))) return;
  const bool ar = T::arabic();
  const Rect title = _st_rect(h.x, h.title_w + 8);
  FontPtr f = Ui::display();
  if (!f) return;
  const float base = STORE_TOP + 2 + f->ascent(30);
  ci.text(*f, 30, T::t(h.key), {title.x, base}, menu_style(ui.CREAM, ar ? Align::Right : Align::Left, title.w, 4));
  if (sub.empty()) return;
  const float pw = h.sub_w;
  const float px = ar ? title.x - 12 - pw : title.right() + 12;
  const Rect pill{px, STORE_TOP + 6, pw, 30};
  ci.round_box(pill, 15, Color(0.05f, 0.02f, 0.1f, 0.75f), Color(1, 1, 1, 0.12f), 2);
  Ui::put(ci, pill, sub, 15, sub_col, 0);
}

// Paints the shadow, body and picture area shared by the cards and returns that area for the
// caller to fill. An edge other than ink gets a thicker border, which sets off highlighted cards.
// Callers that pass r.h - 168 keep 159 units under the picture for text and a button.
Rect MenuShop::_st_card(Canvas& ci, const Rect& r, Color colour, Color edge, float art_h) {
  ci.fill_round_rect(r.moved({0, 7}), 24, Color(0, 0, 0, 0.35f));
  ci.round_box(r, 24, colour.darkened(0.35f), edge, edge == ui.INK ? 4.0f : 5.0f);
  const Rect art{r.x + 9, r.y + 9, r.w - 18, art_h};
  ci.fill_round_rect(art, 17, colour.lightened(0.22f));
  return art;
}

void MenuShop::_st_tag(Canvas& ci, const Rect& r, std::string_view text, float w) {
  const Rect pill{r.center().x - w / 2, r.y - 10, w, 28};  // clear of the section title above
  ci.round_box(pill, 14, ui.RED, ui.INK, 3);
  Ui::put(ci, pill, text, 14, Color::white(), 2);
}

// Takes a touch only in the last case, when the price can be paid. Waiting comes first, so while
// the shop waits every such button shows dots and none can be pressed, even a sold one. The coins
// are read live, so the face turns grey as soon as the balance falls short.
void MenuShop::_shop_button(Canvas& ci, const Rect& r, int price, bool bought, Action buy) {
  if (cache.waiting) {
    ci.round_box(r, r.h / 2, ui.GREY, ui.INK, 3);
    wait_dots(ci, r.center(), ui._clock);
    return;
  }
  if (bought) {
    ci.round_box(r, r.h / 2, kGreen.darkened(0.15f), ui.INK, 3);
    const float tw = text_w(T::t("sold"), 20);
    const float x0 = r.center().x - (tw + 30) / 2;
    Ui::mark(ci, {x0 + 10, r.center().y}, 9, "✓", Color::white());
    Ui::put(ci, {x0 + 28, r.y, tw, r.h}, T::t("sold"), 20, Color::white(), 3);
    return;
  }
  const bool can = json_int(Profile::data, "coins") >= price;
  Ui::nine(ci, can ? "btn_green" : "btn_grey", r);
  const Rect face = Ui::face(r);
  char b[24];
  std::snprintf(b, sizeof b, "%d", price);
  price_face(ci, face, false, b, 24, can ? Color::white() : kShort);
  if (can) ui._hit(r, std::move(buy));
}

void MenuShop::_odds_plate(Canvas& ci, const Rect& r) {
  ci.round_box(r, r.h / 2, Color(0.08f, 0.04f, 0.12f, 0.85f), kPale, 2);
  Ui::put(ci, r, cache.odds, _st_fit(cache.odds, 15, r.w - 12), kPale, 0);
  // The touch area reaches 8 beyond the plate on each side, as the plate itself is only a thin
  // strip.
  ui._hit(r.grown(8), [this] { ui._sheet_open("odds"); });
}

void MenuShop::_st_skin(Canvas& ci, const Rect& r, int i, bool special) {
  const auto& list = special ? cache.special : cache.skins;
  const MenuShop::Skin& k = list[size_t(i)];
  const Color col = tier_col(k.tier);
  const Rect art = _st_card(ci, r, col, k.tag.empty() ? ui.INK : ui.GOLD, r.h - 168);
  const Vec2 ac = art.center();
  // Adding the card's screen position to the angle keeps neighbouring halos from turning in step;
  // the picture's bobbing below uses the same trick.
  Ui::halo(ci, ac, art.w * 0.42f, col.lightened(0.4f).with_alpha(0.55f), 0.4f * ui._clock + r.x * 0.01f);
  if (k.pic && k.pic->width() > 0 && k.pic->height() > 0) {
    // The smaller ratio wins, so the picture keeps its proportions while it may exceed the area by
    // 22% in width or 4% in height. A 400 by 600 picture in an area of 232 by 300 gets min(0.71,
    // 0.52) = 0.52 and is drawn 208 by 312. It is placed from the bottom, so skins of different
    // heights stand on the same line.
    const float s = std::min(art.w * 1.22f / float(k.pic->width()), art.h * 1.04f / float(k.pic->height()));
    const float w = k.pic->width() * s, h = k.pic->height() * s;
    const float bob = 2 * std::sin(2.2f * ui._clock + r.x * 0.013f);
    ci.image(k.pic, {ac.x - w / 2, art.bottom() + 6 - h + bob, w, h});
  }
  if (!k.tag.empty()) _st_tag(ci, r, T::t(k.tag), k.tag_w);
  float y = art.bottom() + 12;
  Ui::put(ci, {r.x + 15, y, r.w - 30, 30}, k.name, k.name_px, Color::white(), 3);
  y += 32;
  Ui::put(ci, {r.x + 15, y, r.w - 30, 20}, k.sub, k.sub_px, ui.CREAM.with_alpha(0.8f), 0);
  y += 24;
  // This row fits exactly: it starts 91 above the card's bottom and is 20 high, while the button
  // starts at 70. Taller text here would run into the button. In Arabic the old price stands to
  // the right of the note.
  if (k.cut) {
    const float ww = text_w(k.was, 16), nw = text_w(k.note, 15);
    const float total = ww + 10 + nw;
    float x0 = r.center().x - total / 2;
    const bool ar = T::arabic();
    const Rect was{ar ? x0 + nw + 10 : x0, y, ww, 20}, note{ar ? x0 : x0 + ww + 10, y, nw, 20};
    Ui::put(ci, was, k.was, 16, pal::CORAL_320, 0);
    ci.line({was.x - 2, was.center().y}, {was.right() + 2, was.center().y}, pal::CORAL_320, 2.5f);
    Ui::put(ci, note, k.note, 15, kPale, 0);
  }
  const Rect btn{r.x + 18, r.bottom() - 70, r.w - 36, 58};
  Ui::nine(ci, "btn_green", btn);
  price_face(ci, Ui::face(btn), true, k.price, 24, Color::white());
  // The whole card is one touch area, and it leads to the fighter's panel instead of buying. The
  // skin id is copied before _open, so it holds whatever that call does to the cache, and the tab
  // and pick are set after it so that they are the last values written.
  _st_hit(r, [this, i, special] {
    const auto& l = special ? cache.special : cache.skins;
    if (size_t(i) >= l.size()) return;
    ui._fighter_id = l[size_t(i)].fighter;
    const std::string skin = l[size_t(i)].skin;
    ui._open("fighter");
    ui.nav.fighter_tab = 1;
    ui.nav.skin_pick = skin;
  });
}

void MenuShop::_st_chest(Canvas& ci, const Rect& r) {
  const MenuShop::Cache& c = cache;
  const Rect art = _st_card(ci, r, kViolet, ui.GOLD, r.h - 168);
  const std::string_view kind = Profile::chest_type(Profile::SHOP_CHEST_CARDS);
  const Vec2 ac{art.center().x, art.center().y - 14};
  if (!c.chest_sold) {
    Ui::halo(ci, ac, art.w * 0.4f, ui.chest_glow(kind).with_alpha(0.6f), 0.5f * ui._clock);
    Ui::sparkles(ci, ac, {art.w * 0.4f, art.h * 0.32f}, ui._clock, 8, Color(1, 1, 1, 0.9f));
  }
  // A sold chest stands still and has no halo or sparkles, so it reads as spent even before the
  // button is seen.
  const float bob = c.chest_sold ? 0 : 4 * std::sin(2.4f * ui._clock);
  ui._chest_icon(ci, {ac.x, ac.y + bob}, std::min(56.0f, art.h * 0.2f), false, kind);
  _st_tag(ci, r, T::t("shop_chest"), c.chest_tag_w);
  _odds_plate(ci, {art.center().x - 80, art.bottom() - 44, 160, 34});
  float y = art.bottom() + 12;
  Ui::put(ci, {r.x + 15, y, r.w - 30, 30}, c.chest_name, c.chest_px, Color::white(), 3);
  y += 34;
  Ui::put(ci, {r.x + 15, y, r.w - 30, 20}, c.prizes, 17, ui.CREAM.with_alpha(0.85f), 0);
  // The cache is marked stale only after a successful purchase, then the chest opening is started.
  // A refused purchase leaves the card as it was.
  _shop_button(ci, {r.x + 18, r.bottom() - 70, r.w - 36, 58}, Profile::SHOP_CHEST_PRICE, c.chest_sold, [this] {
    if (Profile::buy_chest()) {
      cache.at = -1;
      ui.chest._next_chest();
    }
  });
}

void MenuShop::_st_deal(Canvas& ci, const Rect& r, int i) {
  const MenuShop::Deal& k = cache.deals[size_t(i)];
  const Rect art = _st_card(ci, r, k.rarity.darkened(0.2f), ui.INK, r.h - 168);
  Ui::card(ci, art.grown(-4), k.rarity);
  ui._big_art(ci, k.id, art.grown(-12), Color(1, 1, 1, k.bought ? 0.55f : 1.0f));
  // The copies it brings.
  const Rect pill{art.x + 10, art.y + 10, 78, 32};
  const Rect pl = T::arabic() ? Rect{art.right() - 10 - pill.w, pill.y, pill.w, pill.h} : pill;
  ci.round_box(pl, 16, kBlue, ui.INK, 3);
  Ui::card_icon(ci, {pl.x + 20, pl.center().y}, 22);
  char b[16];
  std::snprintf(b, sizeof b, "+%d", Profile::DEAL_COPIES);
  Ui::put(ci, {pl.x + 32, pl.y, pl.w - 38, pl.h}, b, 20, Color::white(), 3);
  float y = art.bottom() + 10;
  Ui::put(ci, {r.x + 13, y, r.w - 26, 32}, k.name, k.name_px, Color::white(), 3);
  y += 40;
  const Rect bar{r.x + 20, y, r.w - 40, 26};
  if (k.top) ui._progress(ci, bar, 1, T::t("max"), kViolet);
  else ui._card_bar(ci, bar, k.frac, k.bar);
  const Rect btn{r.x + 18, r.bottom() - 70, r.w - 36, 58};
  _shop_button(ci, btn, k.price, k.bought, [this, i] {
    // The bounds check comes before the purchase, so a stale index spends nothing. Buying does not
    // refill the cached list here, so the card's name and place can still be used for the message
    // and the burst. The place is worked out at the tap, which puts the burst where the card is at
    // the current scroll.
    if (size_t(i) >= cache.deals.size() || !Profile::buy_deal(i)) return;
    const MenuShop::Deal& d = cache.deals[size_t(i)];
    Sfx::play("coin");
    const Rect where = _st_rect(d.x, kDealW);
    ui._fx.burst(where.center(), 22, {ui.GOLD, Color::white(), kGreen}, 480, 13);
    char t[96];
    std::snprintf(t, sizeof t, "+%d %s", Profile::DEAL_COPIES, d.name.c_str());
    ui._say(t);
    cache.at = -1;
  });
}

void MenuShop::_st_refresh(Canvas& ci, const Rect& r) {
  const MenuShop::Cache& c = cache;
  const bool can = json_int(Profile::data, "coins") >= c.refresh_cost && !c.waiting;
  ci.fill_round_rect(r.moved({0, 7}), 24, Color(0, 0, 0, 0.2f));
  ci.round_box(r, 24, Color(1, 1, 1, 0.08f), Color(1, 1, 1, 0.28f), 3);
  // A circular arrow, turning.
  const Vec2 ac{r.center().x, r.y + r.h * 0.32f};
  const float a0 = 0.6f * ui._clock;
  // The arc spans 1.6 pi, or 288 degrees, leaving a gap of 72 for the arrowhead. The head sits at
  // the arc's end: one corner 16 ahead along the direction of turning and two corners 14 to either
  // side of the line.
  ci.arc(ac, 34, a0, a0 + 1.6f * m::PI_F, Color(1, 1, 1, 0.85f), 9);
  const float ae = a0 + 1.6f * m::PI_F;
  const Vec2 tip = ac + Vec2(std::cos(ae), std::sin(ae)) * 34;
  const Vec2 along{-std::sin(ae), std::cos(ae)}, out{std::cos(ae), std::sin(ae)};
  const std::array<Vec2, 3> head = {tip + along * 16, tip + out * 14, tip - out * 14};
  ci.polygon(head, Color(1, 1, 1, 0.85f));
  Ui::put(ci, {r.x + 10, r.y + r.h * 0.52f, r.w - 20, 40}, c.refresh_line, c.refresh_px, ui.CREAM, 3);
  const Rect btn{r.x + 12, r.bottom() - 70, r.w - 24, 58};
  Ui::nine(ci, can ? "btn_blue" : "btn_grey", btn);
  const Rect face = Ui::face(btn);
  if (c.waiting) {
    wait_dots(ci, face.center(), ui._clock);
  } else {
    char b[16];
    std::snprintf(b, sizeof b, "%d", c.refresh_cost);
    price_face(ci, face, false, b, 22, can ? Color::white() : kShort);
  }
  if (c.waiting) return;
  // Unlike the buy buttons, this card still takes a tap when the coins fall short, so the player
  // is told the cost. The cost is read before the attempt, so the message names the price that was
  // asked.
  _st_hit(r, [this] {
    const int cost = Profile::refresh_cost();
    if (Profile::refresh_shop()) {
      Sfx::play("coin");
      cache.at = -1;
    } else {
      ui._say(T::f("need_coins", cost));
    }
  });
}

void MenuShop::_st_info(Canvas& ci, const Rect& r) {
  const MenuShop::Cache& c = cache;
  const Rect art = _st_card(ci, r, pal::INDIGO_750, ui.INK, r.h * 0.46f);
  const bool ar = T::arabic();
  for (int t = 1; t <= 3; ++t) {
    // Tiers run from the reading start: tier 1 takes slot 0 left to right and slot 2 in Arabic.
    // Slots 0, 1 and 2 sit at 0.2, 0.5 and 0.8 of the picture's width.
    const int slot = ar ? 3 - t : t - 1;
    const Vec2 cc{art.x + art.w * (0.2f + 0.3f * slot), art.center().y - 12};
    const Color col = tier_col(t);
    ci.circle(cc, 42, ui.INK);
    ci.circle(cc, 38, col);
    ci.circle(cc, 30, col.darkened(0.3f));
    char b[16];
    std::snprintf(b, sizeof b, "%d", kTierLevels[size_t(t - 1)]);
    Ui::put(ci, {cc.x - 30, cc.y - 30, 60, 60}, b, 30, Color::white(), 4);
    const std::string& name = c.tiers[size_t(t - 1)];
    Ui::put(ci, {cc.x - 62, cc.y + 46, 124, 24}, name, _st_fit(name, 18, 124), Color::white(), 3);
  }
  ui._para(ci, {r.x + 20, art.bottom() + 14, r.w - 40, 64}, c.info_line, c.info_px, ui.CREAM, 800);
  const Rect btn{r.center().x - 110, r.bottom() - 76, 220, 62};
  Ui::nine(ci, "btn_blue", btn);
  Ui::put(ci, Ui::face(btn), c.fighters, 24, Color::white(), 4);
  _st_hit(r, [this] { ui._open("fighters"); });
}

// ---- the shop

void MenuShop::_draw_store(Canvas& ci) {
  const bool open = ui._panel == "shop";
  // While open, the fade follows the time since opening, so 0.11 seconds gives 0.5; once another
  // panel is current, it runs back down over the closing time.
  const float fade =
      open ? std::clamp(ui._panel_t / 0.22f, 0.0f, 1.0f) : 1 - std::clamp(ui._close_t / ui.CLOSE_FADE, 0.0f, 1.0f);
  const float W = ui.size().x, H = ui.size().y;
  const bool ar = T::arabic();
  ui._tf(ci, Affine::identity());
  // The violet backdrop, which takes every touch.
  ci.fill_rect_vertical({0, 0, W, H}, kVioletTop.with_alpha(fade), kVioletLow.with_alpha(fade));
  ui._hit({0, 0, W, H}, [] {});

  MenuShop::Cache& c = cache;
  // Gathers when marked stale, after a second, when the clock has gone backwards or when the stamp
  // differs. This must come before the scroll range and the marks, which are taken from the
  // result.
  if (c.at < 0 || ui._clock - c.at >= 1.0f || ui._clock < c.at || c.stamp != _shop_stamp()) _shop_gather();
  len = std::max(0.0f, c.end - W);
  marks.clear();
  for (int h = 0; h < c.nheads; ++h) marks.emplace_back(c.heads[size_t(h)].key, c.heads[size_t(h)].x);

  // The shelf moves while no finger holds it.
  if (open && !press) {
    const float dt = ui._dt;
    if (to >= 0) {
      // Each frame covers a share of the remaining distance, 0.15 of it at 60 frames a second. The
      // cap of 1 makes a very long frame land on the target instead of passing it. Within 2 units
      // the scroll snaps to the target and the glide ends, since the steps alone would never quite
      // arrive.
      x += (to - x) * std::min(1.0f, 9 * dt);
      if (std::abs(x - to) < 2) {
        x = to;
        to = -1;
      }
    } else {
      x += v * dt;
      // Speed decays by a share each frame. The floor at 0 matters on slow frames: at 0.3 seconds
      // the factor would be -0.2 and the shelf would turn round.
      v *= std::max(0.0f, 1 - 4 * dt);
      // Past either end the speed is dropped and the shelf is drawn back by a fifth of the excess
      // per frame at 60 frames a second, until it is within half a unit and set exactly on the
      // end.
      if (x < 0 || x > len) {
        const float end = x < 0 ? 0.0f : len;
        x += (end - x) * std::min(1.0f, 12 * dt);
        v = 0;
        if (std::abs(x - end) < 0.5f) x = end;
      }
    }
  }

  // The cards
  int head = 0;
  for (size_t i = 0; i < c.special.size(); ++i) {
    const Rect r = _st_rect(c.special[i].x, c.special[i].w);
    if (_st_seen(r)) _st_skin(ci, r, int(i), true);
  }
  // Titles take the heads by number, in the order _shop_gather marked them. The special section
  // has a head only if it has cards, so the counter moves on under the same condition; otherwise
  // all later titles would be one off.
  if (!c.special.empty()) _st_head(ci, head++);
  {
    const Rect r = _st_rect(c.chest_x, kChestW);
    if (_st_seen(r)) _st_chest(ci, r);
  }
  for (size_t i = 0; i < c.deals.size(); ++i) {
    const Rect r = _st_rect(c.deals[i].x, kDealW);
    if (_st_seen(r)) _st_deal(ci, r, int(i));
  }
  {
    const Rect r = _st_rect(c.refresh_x, kRefreshW);
    if (_st_seen(r)) _st_refresh(ci, r);
  }
  _st_head(ci, head++, c.deals_sub);
  for (size_t i = 0; i < c.skins.size(); ++i) {
    const Rect r = _st_rect(c.skins[i].x, kSkinW);
    if (_st_seen(r)) _st_skin(ci, r, int(i), false);
  }
  if (c.info_x >= 0) {
    const Rect r = _st_rect(c.info_x, kInfoW);
    if (_st_seen(r)) _st_info(ci, r);
  }
  _st_head(ci, head++);

  // Edge shades where more lies
  const float band_y = STORE_TOP, band_h = H - STORE_FOOT - STORE_TOP;
  auto shade = [&](bool left) {
    const float x0 = left ? 0 : W - 70;
    const Color solid = kVioletLow.lightened(0.05f).with_alpha(fade), clear = solid.with_alpha(0);
    const std::array<Vec2, 4> q = {Vec2{x0, band_y}, {x0 + 70, band_y}, {x0 + 70, band_y + band_h}, {x0, band_y + band_h}};
    // The colours go with the corners in q, clockwise from the top left, so the solid pair lies on
    // the screen edge and the clear pair faces inwards.
    const std::array<Color, 4> cols = left ? std::array<Color, 4>{solid, clear, clear, solid}
                                           : std::array<Color, 4>{clear, solid, solid, clear};
    ci.polygon(q, cols);
  };
  // Scrolling past 4 means there are cards behind the reading start, which is the left edge or, in
  // Arabic, the right. The second test covers the far end in the same way, and the slack of 4
  // keeps the shades off when the shelf practically rests at an end.
  if (x > 4) shade(!ar);
  if (x < len - 4) shade(ar);

  // The top bar
  ci.fill_rect({0, 0, W, STORE_TOP - 8}, kBar.with_alpha(0.96f * fade));
  Ui::sadu(ci, {0, STORE_TOP - 20, W, 12});
  {
    const Rect back{ar ? W - 20 - 64 : 20, 14, 64, 58};
    Ui::box(ci, back, ui.RED, 16, ui.INK, 4);
    const Vec2 bc = back.center();
    // Flips the arrow so that it points back against the reading direction.
    const float d = ar ? -1.0f : 1.0f;
    const std::array<Vec2, 3> chev = {Vec2{bc.x + 7 * d, bc.y - 14}, {bc.x - 8 * d, bc.y}, {bc.x + 7 * d, bc.y + 14}};
    ci.polyline(chev, ui.INK, 10);
    ci.polyline(chev, Color::white(), 6);
    ui._hit(back, [this] { ui._close(); });
    if (FontPtr f = Ui::display()) {
      const float tx = ar ? 0.0f : 104.0f, tw = W - 104 - 420;
      ci.text(*f, 44, T::t("shop"), Vec2{ar ? W - 104 - tw : tx, 62.0f},
              menu_style(ui.GOLD, ar ? Align::Right : Align::Left, tw, 5));
    }
    // Balances: the coins plate outermost.
    const int64_t coins = json_int(Profile::data, "coins"), pearls = json_int(Profile::data, "pearls");
    auto rolled = [&](std::string_view key, int64_t target) -> int64_t {
      // The home screen under the shop rolls the same counters this frame.
      if (auto it = ui._numbers.find(key); it != ui._numbers.end()) return std::lround(it->second);
      return ui._roll(key, double(target));
    };
    const int64_t cs = rolled("coins", coins), ps = rolled("pearls", pearls);
    // The text is formatted again only when the shown number moves. A negative shown value means
    // nothing has been shown yet, so the first fill does not set off the plate's bump.
    if (cs != c.coins_shown) {
      if (c.coins_shown >= 0) ui._bumps["shop_coins"] = 0;
      c.coins_shown = cs;
      c.coins_text = ui._thousands(cs);
    }
    if (ps != c.pearls_shown) {
      if (c.pearls_shown >= 0) ui._bumps["shop_pearls"] = 0;
      c.pearls_shown = ps;
      c.pearls_text = ui._thousands(ps);
    }
    // Plates are 184 wide with 12 between them, hence the step of 196. On a width of 1280 the
    // coins plate starts at 1076 and the pearls at 880; in Arabic they start at 20 and 216.
    const float outer = ar ? 20.0f : W - 20 - 184;
    const float inner = ar ? outer + 196 : outer - 196;
    auto plate = [&](const Rect& r, bool coin, const std::string& text, std::string_view bump) {
      float s = 1;
      if (auto it = ui._bumps.find(bump); it != ui._bumps.end()) s = Ui::bump(it->second);
      // Scales the plate about its centre while it bumps. The identity set at the end of this
      // lambda is needed, or everything drawn afterwards would keep the scale.
      ui._tf(ci, Ui::mat(r.center(), s));
      Ui::plate(ci, r);
      const Vec2 ic{r.x + 28, r.center().y};
      if (coin) Ui::coin(ci, ic, 19);
      else Ui::gem(ci, ic, 19);
      Ui::put(ci, {r.x + 52, r.y, r.w - 62, r.h}, text, 26, Color::white(), 4);
      ui._tf(ci, Affine::identity());
    };
    plate({outer, 17, 184, 52}, true, c.coins_text, "shop_coins");
    plate({inner, 17, 184, 52}, false, c.pearls_text, "shop_pearls");
  }

  // The footer
  ci.fill_rect({0, H - STORE_FOOT, W, STORE_FOOT}, kBar.with_alpha(0.96f * fade));
  ci.fill_rect({0, H - STORE_FOOT, W, 3}, ui.GOLD.with_alpha(0.35f * fade));
  const int n = c.nheads;
  if (n > 0) {
    int cur = 0;
    for (int h = 0; h < n; ++h)
      if (c.heads[size_t(h)].x - 200 <= x) cur = h;
    // The lit tab is the last section that starts no more than 200 past the scroll. A short last
    // section may never get that close: one starting at 1800 with a furthest scroll of 1500 misses
    // the limit, so reaching the end selects it directly.
    if (x >= len - 4) cur = n - 1;
    const float tw = std::min(190.0f, (W - 80 - 10 * float(n - 1)) / float(n));
    const float total = tw * float(n) + 10 * float(n - 1);
    for (int h = 0; h < n; ++h) {
      const int slot = ar ? n - 1 - h : h;
      const Rect r{(W - total) / 2 + float(slot) * (tw + 10), H - STORE_FOOT + 14, tw, 50};
      const MenuShop::Head& hd = c.heads[size_t(h)];
      const bool on = h == cur;
      if (on) {
        Ui::nine(ci, "btn_gold", r);
        Ui::put(ci, Ui::face(r, true), T::t(hd.key), hd.tab_px, Color::white(), 4);
      } else {
        ci.round_box(r, 16, kViolet.darkened(0.2f), ui.INK, 3);
        Ui::put(ci, r, T::t(hd.key), hd.tab_px, Color(1, 1, 1, 0.8f), 3);
      }
      // The action keeps the tab's number and looks the key up when tapped, checking the count
      // because the sections may have changed since the tab was drawn.
      ui._hit(r, [this, h] {
        if (h < cache.nheads) _store_goto(cache.heads[size_t(h)].key);
      });
    }
  }
}

// ---- the odds sheet

void MenuShop::_draw_odds_sheet(Canvas& ci) {
  const Rect box = ui._sheet_box(ci, 780, 548, T::t("odds_title"), ui.CREAM.darkened(0.7f));
  const bool ar = T::arabic();
  FontPtr f = Ui::font(800);
  if (!f) return;
  ui._para(ci, {box.x + 40, box.y + 70, box.w - 80, 34}, T::t("odds_lead"), 19, ui.INK, 700);
  // Room for a heading row and four chest rows of 46 each, the same row height that cell uses.
  const Rect table{box.x + 36, box.y + 112, box.w - 72, 46 * 5};
  constexpr std::array<float, 4> cols = {0.34f, 0.20f, 0.23f, 0.23f};
  // Finds a cell by adding up the shares of the columns before it, then mirrors it for Arabic. In
  // a table 700 wide, column 1 starts at 238 and is 140 wide; mirrored, it starts at 700 - 238 -
  // 140 = 322. The shares add up to 1, so the columns fill the table.
  auto cell = [&](int row, int col) {
    float from = 0;
    for (int k = 0; k < col; ++k) from += cols[size_t(k)];
    Rect r{table.x + from * table.w, table.y + 46.0f * row, cols[size_t(col)] * table.w, 46};
    if (ar) r.x = table.right() - (r.x - table.x) - r.w;
    return r;
  };
  const std::array<std::string_view, 3> head = {T::t("odds_col_prizes"), T::t("odds_col_cards"), T::t("odds_col_coins")};
  for (int k = 0; k < 3; ++k) {
    const Rect r = cell(0, k + 1);
    Ui::put(ci, r.grown(-4), head[size_t(k)], _st_fit(head[size_t(k)], 19, r.w - 8), pal::BROWN_700, 0);
  }
  ci.fill_rect({table.x, table.y + 44, table.w, 2}, ui.INK.with_alpha(0.25f));
  // The chest roll's own chance, shown as whole percents.
  char cards_pct[8], coins_pct[8];
  std::snprintf(coins_pct, sizeof coins_pct, "%d%%", int(std::lround(Profile::PRIZE_COINS * 100)));
  // The cards' share is what the rounded coins' share leaves of 100, so the two always add up.
  // Rounding each on its own could break that: 12.5 and 87.5 would become 13 and 88.
  std::snprintf(cards_pct, sizeof cards_pct, "%d%%", 100 - int(std::lround(Profile::PRIZE_COINS * 100)));
  for (int i = 0; i < int(Profile::CHESTS.size()); ++i) {
    const auto& kind = Profile::CHESTS[size_t(i)];
    const int row = i + 1;
    if (i % 2 == 0) ci.fill_round_rect({table.x, table.y + 46.0f * row + 2, table.w, 42}, 10, ui.INK.with_alpha(0.08f));
    const Rect name = cell(row, 0);
    const Vec2 ic{ar ? name.right() - 26 : name.x + 26, name.center().y};
    ui._chest_icon(ci, ic, 14, false, kind.kind);
    char key[24];
    // The kind is a view that need not end in a zero byte, so its length is passed along. The
    // buffer holds up to 17 characters after the prefix; a longer kind would be cut and its text
    // key not found.
    std::snprintf(key, sizeof key, "chest_%.*s", int(kind.kind.size()), kind.kind.data());
    const std::string_view label = T::t(key);
    const Rect lr{ar ? name.x + 4 : name.x + 52, name.y, name.w - 56, name.h};
    TextStyle st = menu_style(ui.INK, ar ? Align::Right : Align::Left, lr.w);
    ci.text(*f, _st_fit(label, 20, lr.w), label, {lr.x, lr.center().y + f->ascent(20) * 0.36f}, st);
    // The shop's wooden chest holds three even though the kind starts at none.
    char b[16];
    std::snprintf(b, sizeof b, "%d", std::max(kind.least, Profile::SHOP_CHEST_CARDS));
    Ui::put(ci, cell(row, 1), b, 22, ui.INK, 0);
    Ui::put(ci, cell(row, 2), cards_pct, 22, pal::BLUE_500, 0);
    Ui::put(ci, cell(row, 3), coins_pct, 22, pal::BROWN_600, 0);
  }
  ui._para(ci, {box.x + 40, table.bottom() + 4, box.w - 80, 70}, T::t("odds_what"), 17, pal::BROWN_700, 700);
  ui._para(ci, {box.x + 40, table.bottom() + 78, box.w - 80, 24}, T::t("odds_note"), 15, pal::BROWN_570, 700);
  const Rect back{box.center().x - 110, box.bottom() - 84, 220, 62};
  // An empty sheet name means no sheet is shown, so clearing it returns to the shop beneath.
  ui._btn(ci, back, T::t("back"), ui.GREY, true, [this] { ui._sheet.clear(); });
}

}  // namespace qv
