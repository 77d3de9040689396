// The style sheet over the player's own card: titles, frames, knock-out
// effects and roll trails, previewed on the player's own look and worn.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "game/profile.hpp"
#include "game/style_rules.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/text/font.hpp"
#include "text/text.hpp"
#include "ui/card_frame.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/art/ko_fx.hpp"
#include "view/menu/menu_stamp.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

namespace {

// Draws a sheet where the player previews and wears titles, frames, knock-out effects and trails.
// A frame first marks the unseen items of the shown kind, then gathers texts and states into a
// cache, and draws the preview and a scrolling grid from it; marking must come first because the
// gathering reads its list of fresh items. A tap on a card changes just ui.nav.style_look, while
// the Wear button changes the profile. That look has three meanings: empty follows the worn item,
// "none" previews wearing nothing, and anything else is an item's id.
constexpr std::array<std::string_view, 4> kStyleKeys = {"sty_tab_title", "sty_tab_frame", "sty_tab_ko", "sty_tab_trail"};
constexpr Color kOwned = pal::CREAM, kLocked = pal::SAND_170, kWornCol = pal::GREEN_620,
                kViolet = pal::INDIGO_770, kStage = pal::INDIGO_850, kPale = pal::BLUE_170,
                kBlue = pal::BLUE_450;
constexpr float kCardH = 140, kCardGap = 12;

// StyleRules has a colour type of its own, so its channels are copied into the drawing one.
Color item_col(std::string_view id) {
  const StyleRules::Color c = StyleRules::color_of(id);
  return Color(c.r, c.g, c.b, c.a);
}

// A cached text's fitted size, fitted again only when the width it was fitted to changes.
int fitted(int& px, float& at_w, std::string_view text, int big, int least, float w) {
  // Only the width is compared, not the text, so whoever changes the text must also reset at_w to
  // -1, as _style_gather does.
  if (at_w != w) px = MenuUi::_fit_px(text, big, least, w), at_w = w;
  return px;
}

// The id of a card's item: index -1 is the None card.
std::string_view card_id(std::string_view kind, int item) {
  const auto items = StyleRules::order(kind);
  // An index outside the kind's order gives the empty id, the same as the None card.
  return item >= 0 && size_t(item) < items.size() ? items[size_t(item)].id : std::string_view{};
}

}  // namespace

// The callback keeps this object's address, so the object has to outlive the sheet's entry and
// stay in place.
MenuStyle::MenuStyle(MenuUi& ui) : ui(ui) {
  ui.sheets["style"] = [this](Canvas& ci) { _draw_style_sheet(ci); };
}

// The first seven characters are the year and month: a day written 2031-04-09 gives 2031-04. A
// profile owned by the server uses the server's day, so the device's clock does not decide its
// season.
std::string MenuStyle::_style_month() {
  const std::string day = Profile::server_owned() ? Profile::server_day() : Profile::today();
  return day.substr(0, 7);
}

// An unknown id gives no text. The theme "any" is answered before months are counted, since it has
// no month to wait for; a count of zero or less means the season is on now.
std::string MenuStyle::_style_season_text(std::string_view id) const {
  const StyleRules::Item* it = StyleRules::find(id);
  if (!it) return "";
  if (it->theme == "any") return std::string(T::t("sty_season_any"));
  const int m = StyleRules::months_until(_style_month(), it->theme);
  if (m <= 0) return T::f("sty_season_now", T::t("ssn_th_" + std::string(it->theme)));
  return T::f("sty_season_back", T::count(m, "n_month"));
}

// Seasonal items are answered first, then league ones, as neither shows an amount. For the others
// the way of earning completes the text key and n fills in the amount.
std::string MenuStyle::_style_how(std::string_view id) const {
  const StyleRules::Item* it = StyleRules::find(id);
  if (!it) return "";
  if (StyleRules::is_season(id)) return _style_season_text(id);
  if (it->earn == "league") return std::string(T::t("sty_how_league"));
  return T::f("sty_how_" + std::string(it->earn), it->n);
}

void MenuStyle::_choose_style_tab(std::string_view kind) {
  // A tap on the open tab changes nothing, so the preview and the scroll position survive it.
  if (kind == ui.nav.style_tab) return;
  ui.nav.style_tab = std::string(kind);
  // The old pick belongs to the other kind; cleared, the preview shows what is worn of the new
  // one.
  ui.nav.style_look.clear();
  ui._scroll = 0;
  menu_feel("tick");
}

// The cards' texts and states, and the preview's, for the shown kind.
void MenuStyle::_style_gather() {
  MenuStyle::Cache& k = cache;
  // The stamp covers the style record, avatar and name, which are read in place each frame.
  // Changes to these show at once, while progress counts kept elsewhere wait for the one-second
  // limit.
  uint64_t h = menu_stamp::START;
  menu_stamp::mix_json(h, json_obj(Profile::data, "style"));
  menu_stamp::mix_text(h, Profile::data, "avatar");
  menu_stamp::mix_text(h, Profile::data, "name");
  if (k.at >= 0 && ui._clock - k.at < 1 && k.arabic == T::arabic() && k.stamp == h && k.tab == ui.nav.style_tab &&
      k.look == ui.nav.style_look)
    return;
  k.at = ui._clock;
  k.arabic = T::arabic();
  k.stamp = h;
  k.tab = ui.nav.style_tab;
  k.look = ui.nav.style_look;
  k.worn = Profile::style_on(k.tab);
  // With "a" worn, an empty look shows "a", "none" shows nothing and "b" shows "b".
  k.shown = ui.nav.style_look.empty() ? k.worn : ui.nav.style_look == "none" ? std::string() : ui.nav.style_look;
  k.face = json_str(Profile::data, "avatar", "sayyaf");
  // The preview combines kinds: on the title tab the worn frame still surrounds the face, and on
  // the frame tab the worn title still shows.
  k.frame = k.tab == "frame" ? k.shown : Profile::style_on("frame");
  k.title = k.tab == "title" ? k.shown : Profile::style_on("title");
  k.player = Profile::display_name();
  k.name = T::t(k.shown.empty() ? std::string("sty_none") : "sty_" + k.shown);
  k.shown_owned = k.shown.empty() || Profile::style_owned(k.shown);
  k.how = k.shown_owned ? std::string() : _style_how(k.shown);
  // The texts may have changed, so the fitted sizes are dropped and worked out again at the next
  // drawing.
  k.player_w = k.name_w = -1;
  const auto items = StyleRules::order(k.tab);
  // One more than the items, for the None card in front; card j therefore stands for item j - 1.
  k.cards.resize(items.size() + 1);
  for (size_t j = 0; j < k.cards.size(); ++j) {
    MenuStyle::Card& c = k.cards[j];
    c.item = int(j) - 1;
    c.id = j == 0 ? std::string_view{} : items[j - 1].id;
    const bool none = c.id.empty();
    c.owned = none || Profile::style_owned(c.id);
    c.fresh = !none && std::find(fresh.begin(), fresh.end(), c.id) != fresh.end();
    c.name.clear();
    // Titles get no separate name, because their card already draws the title itself.
    if (k.tab != "title") c.name = T::t(none ? std::string("sty_none") : "sty_" + std::string(c.id));
    c.how.clear();
    c.count.clear();
    c.frac = 0;
    c.name_w = c.how_w = -1;
    c.foot = 0;
    // An owned card needs no way to earn it, so its foot stays 0 and its texts stay empty.
    if (c.owned) continue;
    c.how = _style_how(c.id);
    const StyleRules::Item* it = StyleRules::find(c.id);
    // These have no count to show, so foot 1 means a lock with a text. Foot 2, below, means a text
    // with a progress bar.
    if (StyleRules::is_season(c.id) || !it || it->earn == "league") {
      c.foot = 1;
      continue;
    }
    c.foot = 2;
    const auto pr = Profile::style_progress(c.id);
    std::snprintf(ui.buf_, sizeof ui.buf_, "%lld/%lld", static_cast<long long>(pr[0]), static_cast<long long>(pr[1]));
    c.count = ui.buf_;
    // With 3 of 10 done the count reads "3/10" and the bar is filled to 0.3; a target of zero
    // leaves the bar empty instead of dividing by it.
    c.frac = pr[1] > 0 ? float(pr[0]) / float(pr[1]) : 0.0f;
  }
}

// The owned but unseen items of a newly shown kind carry a New badge for
// this showing and are marked seen at once.
void MenuStyle::_style_mark() {
  // A kind still on show is not marked again. Its items are no longer unseen by then, so a second
  // pass would empty the list and take the badges away.
  if (marked && *marked == ui.nav.style_tab) return;
  marked = ui.nav.style_tab;
  fresh.clear();
  // The cards copy their badge state from the fresh list, so they have to be gathered again.
  cache.at = -1;
  for (const std::string& id : Profile::style_unseen()) {
    if (StyleRules::kind_of(id) != ui.nav.style_tab) continue;
    fresh.push_back(id);
    Profile::mark_style_seen(id);
  }
}

void MenuStyle::_draw_style_sheet(Canvas& ci) {
  // Corrected before marking and gathering, as both of them go by the tab.
  if (!StyleRules::is_kind(ui.nav.style_tab)) ui.nav.style_tab = "title";
  _style_mark();
  _style_gather();
  const MenuStyle::Cache& sc = cache;
  const bool ar = T::arabic();
  const Rect box = ui._sheet_box(ci, 1000, 620, T::t("sty_btn"));
  // Back: in the title row, clear of the grid and the preview.
  const Rect back = Ui::flip_in(box, {box.x + 22, box.y + 14, 240, 56}, ar);
  ui._btn(ci, back, T::t("back"), ui.GREY, true, [this] { ui._sheet.clear(); }, 22);
  // Takes off the side margins of 60 and three gaps of 10: a box 1000 wide gives tabs of 227.5.
  const float tw = (box.w - 60 - 30) / 4;
  for (size_t i = 0; i < StyleRules::KINDS.size(); ++i) {
    const size_t slot = ar ? 3 - i : i;
    const Rect r{box.x + 30 + float(slot) * (tw + 10), box.y + 76, tw, 54};
    ui._tab(ci, r, T::t(kStyleKeys[i]), ui.nav.style_tab == StyleRules::KINDS[i],
            [this, i] { _choose_style_tab(StyleRules::KINDS[i]); });
  }
  const Rect body{box.x + 30, box.y + 140, box.w - 60, box.h - 164};
  // The preview takes 290 and the grid starts at 308, a gap of 18. Both are flipped within the
  // body for Arabic.
  const Rect prev = Ui::flip_in(body, {body.x, body.y, 290, body.h}, ar);
  const Rect grid = Ui::flip_in(body, {body.x + 308, body.y, body.w - 308, body.h}, ar);
  _style_preview(ci, prev, sc.shown);
  // The grid: the None card, then the kind's items, three to a row.
  const auto items = StyleRules::order(ui.nav.style_tab);
  // Adding 2 before dividing rounds up: ten items and the None card make 11, which needs 4 rows.
  const int count = int(items.size()) + 1, rows = (count + 2) / 3;
  const auto [first, shown] = ui._window(grid, kCardH + kCardGap, rows, false);
  const bool bar = rows > shown;
  // The cards give up 14 for the scroll bar only when some rows are out of view.
  const Rect cards = bar ? Ui::flip_in(grid, {grid.x, grid.y, grid.w - 14, grid.h}, ar) : grid;
  const float cw = (cards.w - 2 * kCardGap) / 3;
  for (int row = first; row < first + shown && row < rows; ++row) {
    for (int col = 0; col < 3; ++col) {
      const int k = row * 3 + col;
      if (k >= count) break;
      const std::string_view id = k == 0 ? std::string_view{} : items[size_t(k - 1)].id;
      const Rect at{cards.x + float(col) * (cw + kCardGap), cards.y + float(row - first) * (kCardH + kCardGap), cw,
                    kCardH};
      const Rect r = Ui::flip_in(cards, at, ar);
      // With nothing worn both ids are empty, so the None card counts as the worn one.
      _style_card(ci, r, id, id == sc.worn, ui.nav.style_look);
    }
  }
  if (bar) {
    const Rect track = Ui::flip_in(grid, {grid.right() - 6, grid.y, 6, grid.h}, ar);
    ci.round_box(track, 3, Color(0, 0, 0, 0.15f));
    // The thumb's length is the share of rows in view and its offset the share scrolled past: with
    // 3 of 5 rows shown from row 1, it covers 60% of the track and starts at 20%.
    const float len = track.h * float(shown) / float(rows), at = track.h * float(first) / float(rows);
    ci.round_box({track.x, track.y + at, 6, len}, 3, Color(0.16f, 0.1f, 0.07f, 0.7f));
  }
}

void MenuStyle::_style_preview(Canvas& ci, const Rect& r, std::string_view look) {
  // Covers a change of tab or look since the last gathering, so the preview does not mix one
  // kind's texts with another's picture.
  if (cache.tab != ui.nav.style_tab || cache.look != ui.nav.style_look) _style_gather();
  MenuStyle::Cache& k = cache;
  ci.round_box(r, 18, kViolet, ui.INK, 3);
  const bool face_tab = ui.nav.style_tab == "title" || ui.nav.style_tab == "frame";
  if (face_tab) {
    const Vec2 c{r.center().x, r.y + 110};
    Ui::halo(ci, c, 90, ui.GOLD.with_alpha(0.35f), ui._clock);
    ci.circle(c, 72, ui.INK);
    ci.circle(c, 68, ui.GOLD);
    ci.circle(c, 60, kBlue);
    const std::string_view frame = ui.nav.style_tab == "frame" ? look : std::string_view(k.frame);
    // Drawn before the portrait, so the face lies over the ring where they overlap.
    if (!frame.empty()) CardFrame::ring(ci, c, 62, frame, ui._clock);
    ui._portrait(ci, k.face, {c.x - 76, c.y - 87, 152, 152});
    const Rect plate{r.x + 16, c.y + 84, r.w - 32, 44};
    ci.round_box(plate, 14, Color(0.1f, 0.08f, 0.2f), ui.GOLD, 3);
    Ui::put(ci, plate, k.player, fitted(k.player_px, k.player_w, k.player, 26, 16, plate.w - 16), ui.CREAM, 3);
    const std::string_view title = ui.nav.style_tab == "title" ? look : std::string_view(k.title);
    if (!title.empty()) CardFrame::title(ci, {r.x + 20, plate.bottom() + 8, r.w - 40, 28}, title, 17);
  } else {
    const Rect st{r.x + 14, r.y + 14, r.w - 28, 210};
    ci.round_box(st, 14, kStage);
    if (look.empty()) {
      Ui::put(ci, st, T::t("sty_none"), 26, Color(1, 1, 1, 0.5f), 3);
    } else {
      const Color col = item_col(look);
      // Four discs of radius 90, 72, 54 and 36, with alpha from 0.06 up to 0.15. They overlap, so
      // the glow builds up towards the centre.
      for (int k = 0; k < 4; ++k) ci.circle(st.center(), 90.0f - 18.0f * float(k), col.with_alpha(0.06f + 0.03f * float(k)));
      KoFx::icon(ci, st.center(), 92, look, ui._clock);
    }
  }
  // The previewed item's name, and how to earn it while it is missing.
  const float ny = r.y + (face_tab ? 318 : 240);
  // The text keeps a height of at least 30 even when the preview is too short for it.
  const Rect line{r.x + 14, ny + 40, r.w - 28, std::max(30.0f, r.bottom() - ny - 46)};
  // The cached name and size belong to k.shown alone; another look takes the slower path below.
  if (look == k.shown) {
    Ui::put(ci, {r.x + 10, ny, r.w - 20, 34}, k.name, fitted(k.name_px, k.name_w, k.name, 26, 20, r.w - 20), ui.GOLD, 3);
    if (!k.shown_owned) ui._para(ci, line, k.how, 17, kPale);
    return;
  }
  // Another item than the sheet's own preview: read at once.
  const std::string_view name = T::t(look.empty() ? std::string("sty_none") : "sty_" + std::string(look));
  Ui::put(ci, {r.x + 10, ny, r.w - 20, 34}, name, ui._fit_px(name, 26, 20, r.w - 20), ui.GOLD, 3);
  if (!look.empty() && !Profile::style_owned(look)) ui._para(ci, line, _style_how(look), 17, kPale);
}

void MenuStyle::_style_card(Canvas& ci, const Rect& r, std::string_view id, bool worn, std::string_view look) {
  const bool ar = T::arabic();
  if (cache.tab != ui.nav.style_tab || cache.look != ui.nav.style_look) _style_gather();
  MenuStyle::Card* card = nullptr;
  // Looked up by id, so the caller need not know the cache's order. The empty id finds the None
  // card.
  for (MenuStyle::Card& c : cache.cards) {
    if (c.id == id) card = &c;
  }
  if (!card) return;  // not an item of the shown kind
  MenuStyle::Card& c = *card;
  const bool none = id.empty();
  const bool owned = c.owned;
  // The None card is previewed only by the explicit "none"; an empty look means no pick, and then
  // no card is ringed in gold.
  const bool previewed = none ? look == "none" : look == id;
  ci.round_box(r, 16, owned ? kOwned : kLocked, worn ? kWornCol : ui.INK, worn ? 5.0f : 3.0f);
  // The ring lies 4 outside the card. The worn card goes without it, since its thick green edge
  // already sets it apart.
  if (previewed && !worn) ci.round_box({r.x - 4, r.y - 4, r.w + 8, r.h + 8}, 19, Color::clear(), ui.GOLD, 3);
  // The actions hold the card's place in the kind's order, which keeps them
  // small enough to stay off the heap.
  const int item = c.item;
  ui._hit(r, [this, item] {
    // The id is looked up when the tap arrives, from the tab open at that moment.
    const std::string_view pick = card_id(ui.nav.style_tab, item);
    ui.nav.style_look = pick.empty() ? "none" : std::string(pick);
    menu_feel("tick");
  });
  // The item itself.
  const Rect top{r.x + 10, r.y + 8, r.w - 20, 60};
  if (ui.nav.style_tab == "title") {
    if (none) Ui::put(ci, top, T::t("sty_none"), 22, ui.INK);
    else CardFrame::title(ci, {top.x, top.y + 14, top.w, 30}, id, 16);
  } else if (ui.nav.style_tab == "frame") {
    const Vec2 c{top.center().x, top.y + 26};
    ci.circle(c, 22, ui.INK);
    ci.circle(c, 20, kBlue);
    if (!none) CardFrame::ring(ci, c, 21, id, ui._clock);
    ui._portrait(ci, cache.face, {c.x - 26, c.y - 30, 52, 52});
  } else {
    const Rect st{top.center().x - 50, top.y, 100, 52};
    ci.round_box(st, 10, kStage);
    if (!none) {
      ci.push_clip(st);
      // Only the previewed card moves; the others are drawn at a fixed time. The clip keeps an
      // effect inside its small stage.
      KoFx::icon(ci, st.center(), 22, id, previewed ? ui._clock : KoFx::still(id));
      ci.pop_clip();
    }
  }
  // The veil pales the card and its picture but comes before the name and foot, which stay fully
  // readable.
  if (!owned) ci.round_box(r, 16, Color(1, 1, 1, 0.35f));
  if (ui.nav.style_tab != "title")
    Ui::put(ci, {r.x + 8, r.y + 66, r.w - 16, 24}, c.name, fitted(c.name_px, c.name_w, c.name, 18, 15, r.w - 16), ui.INK);
  if (c.fresh) {
    // The badge sticks out 8 past the card's outer corner, on the left in Arabic and on the right
    // otherwise.
    const Rect nb{ar ? r.x - 8 : r.right() - 52, r.y - 10, 60, 24};
    ci.round_box(nb, 12, ui.RED, ui.INK, 2);
    Ui::put(ci, nb, T::t("sty_new"), 15, Color::white(), 2);
  }
  // The foot.
  const Rect foot{r.x + 10, r.bottom() - 46, r.w - 20, 38};
  if (worn) {
    Ui::put(ci, foot, T::t("sty_worn"), 20, kWornCol);
  } else if (owned) {
    const Rect b{foot.center().x - 70, foot.y, 140, 38};
    ui._btn(ci, b, T::t("sty_wear"), pal::GREEN_560, true, [this, item] {
      const std::string kind = ui.nav.style_tab;
      // If the profile refuses, the pick and the preview stay as they are.
      if (!Profile::wear_style(kind, card_id(kind, item))) return;
      // With the pick cleared the preview follows the worn item, which is now this one.
      ui.nav.style_look.clear();
      cache.at = -1;
      menu_feel("tap");
    }, 20);
  } else if (c.foot == 1) {
    ui._lock(ci, {ar ? foot.right() - 12 : foot.x + 12, foot.center().y}, 20);
    const Rect tr = Ui::flip_in(foot, {foot.x + 28, foot.y, foot.w - 28, foot.h}, ar);
    Ui::put(ci, tr, c.how, fitted(c.how_px, c.how_w, c.how, 15, 11, tr.w), ui.INK);
  } else {
    Ui::put(ci, {foot.x, foot.y - 6, foot.w, 20}, c.how, fitted(c.how_px, c.how_w, c.how, 15, 12, foot.w), ui.INK);
    // The bar starts 2 below the text's box, which was raised by 6 so that both fit in the foot's
    // 38.
    ui._progress(ci, {foot.x + 4, foot.y + 16, foot.w - 8, 20}, c.frac, c.count);
  }
}

}  // namespace qv
