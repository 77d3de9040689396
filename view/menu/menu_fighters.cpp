// The fighters list: twelve cards in table order with their level, card
// progress and upgrade button; the page's opening, the voice and the
// upgrade action the list shares with the page's strip.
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
#include "ui/voice.hpp"
#include "view/menu/menu_stamp.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using menu_stamp::mix;
using menu_stamp::mix_json;
using menu_stamp::mix_str;
using menu_stamp::mix_text;

// Fills and draws the grid of fighter cards and carries out what a tap on them starts. Drawing
// goes from _draw_fighters to _fighters_cache, which refills the cards when _fighters_stamp
// changes or a second has passed; the drawing then adds the text sizes that depend on the card
// width. The taps registered there carry a list index and later lead to _show_fighter or
// _upgrade_fighter. Opening and stepping share ui._fighter_id, which must be set before _speak
// picks a line from it.
constexpr Color kLevelBlue = pal::BLUE_550;
constexpr Color kMaxPurple = pal::RARITY_EPIC;

const Json& fighter_json(std::string_view id) { return json_obj(json_obj(Profile::data, "fighters"), id); }

// The trail record as TrailNet::trail() gives it, without copying it.
const Json& trail_now() {
  // Called for its effect on TrailNet::state; the result is dropped and the record is read from
  // the state below.
  if (!TrailNet::state.is_object() || TrailNet::state.empty()) (void)TrailNet::trail();  // builds the state
  const Json& t = json_obj(TrailNet::state, "trail");
  return t.empty() ? Profile::trail() : t;
}

}  // namespace

// The lambda keeps this, so the object must stay at its address while ui.panels holds the entry.
MenuFighters::MenuFighters(MenuUi& ui) : ui(ui) {
  ui.panels["fighters"] = [this](Canvas& ci) { _draw_fighters(ci); };
}

bool MenuFighters::_owned(std::string_view id) { return json_bool(fighter_json(id), "unlocked"); }
int MenuFighters::_level_of(std::string_view id) {
  // A missing or zero level reads as 1 and anything above MAX_LEVEL as MAX_LEVEL. The clamp runs
  // on 64 bits, before the narrowing to int.
  return int(std::clamp<int64_t>(json_int(fighter_json(id), "level", 1), 1, Defs::MAX_LEVEL));
}
int MenuFighters::_copies(std::string_view id) { return int(std::max<int64_t>(0, json_int(fighter_json(id), "copies"))); }
int MenuFighters::_pieces(std::string_view id) {
  return int(std::max<int64_t>(0, json_int(json_obj(trail_now(), "pieces"), id)));
}

// Folds what the cards depend on into one number. With an id in only, that fighter alone is mixed
// in, still with language and coins. A new save field shown on a card belongs here too, or the
// card may lag by up to a second.
uint64_t MenuFighters::_fighters_stamp(std::string_view only) {
  uint64_t h = menu_stamp::START;
  mix(h, T::arabic());
  mix(h, json_int(Profile::data, "coins"));
  const Json& pieces = json_obj(trail_now(), "pieces");
  for (const auto& id : Profile::unit_ids()) {
    if (!only.empty() && id != only) continue;
    const Json& f = fighter_json(id);
    mix(h, json_bool(f, "unlocked"));
    mix(h, json_int(f, "level", 1));
    mix(h, json_int(f, "copies"));
    mix(h, json_int(pieces, id));
  }
  return h;
}

void MenuFighters::_fighters_cache() {
  MenuFighters::Cache& c = cache;
  const uint64_t stamp = _fighters_stamp();
  // The initial at of -1 forces the first fill, and a clock that went back forces one too. Filled
  // at 10.0, the cache holds at 10.9 and refills at 11.0.
  if (c.at >= 0 && ui._clock - c.at < 1.0f && ui._clock >= c.at && stamp == c.stamp) return;
  c.at = ui._clock;
  c.stamp = stamp;
  const Json& pieces = json_obj(trail_now(), "pieces");
  const auto& ids = Profile::unit_ids();
  FontPtr f = Ui::font_for(20);
  for (size_t i = 0; i < ids.size() && i < c.cards.size(); ++i) {
    const std::string& id = ids[i];
    MenuFighters::Card& k = c.cards[i];
    k.owned = _owned(id);
    k.lv = _level_of(id);
    k.level = T::f("level", k.lv);
    // No card has this width, so the next draw measures the new texts again.
    k.fit_w = -1;
    k.foot.clear();
    if (!k.owned) {
      const int need = Profile::trail_need(id);
      const int have = int(std::max<int64_t>(0, json_int(pieces, id)));
      // Surplus pieces are not shown: 7 held of 5 needed gives 5 and 5.
      k.foot = T::f("card_trail", std::min(have, need), need);
      continue;
    }
    // At the top level the cost fields keep their old values, so the drawing must branch off
    // before it reads them.
    if (k.lv >= Defs::MAX_LEVEL) continue;
    const Json cost = Profile::upgrade_cost(id);
    // The cost is a pair, copies first and coins second; any other shape counts as 0 and 0.
    k.need = cost.is_array() && cost.size() == 2 ? cost[0].get<int>() : 0;
    k.coins = cost.is_array() && cost.size() == 2 ? cost[1].get<int>() : 0;
    k.have = _copies(id);
    k.green = Profile::can_upgrade(id);
    std::snprintf(ui.buf_, sizeof ui.buf_, "%d", k.coins);
    k.coin_w = f ? text_width(*f, ui.buf_, 20) : 30;
  }
}

void MenuFighters::_show_fighter(std::string_view id) {
  ui._fighter_id = std::string(id);
  ui.nav.fighter_tab = 0;
  ui.nav.skin_pick.clear();
  ui.fighter_page.info.clear();
  ui._open("fighter");
  _speak();
}

// Unlike _show_fighter this is silent and leaves skin_pick alone. A tab other than 1 becomes 0.
void MenuFighters::_open_fighter(std::string_view id, int tab) {
  ui._fighter_id = std::string(id);
  ui.nav.fighter_tab = tab == 1 ? 1 : 0;
  ui.fighter_page.info.clear();
  ui._open("fighter");
}

void MenuFighters::_speak() {
  if (ui._fighter_id.empty()) return;
  Sfx::say(Voice::pick("unit_" + ui._fighter_id), 0.25);
  ui._voice_t = 0;
}

void MenuFighters::_upgrade_fighter(std::string_view id_v) {
  const std::string id(id_v);
  // Read before the upgrade changes the save, because _level_up is given the level the fighter
  // rose from.
  const int old = _level_of(id);
  // The save may have changed since the button was drawn: a refusal shows nothing.
  if (!Profile::upgrade(id)) return;
  ui._bumps["f_" + id] = 0;
  ui.shows._level_up(id, old);
}

void MenuFighters::_step_fighter(int by) {
  const auto& ids = Profile::unit_ids();
  if (ids.empty()) return;
  const auto at = std::find(ids.begin(), ids.end(), ui._fighter_id);
  const int n = int(ids.size());
  // A current id that is not in the list counts as index 0, so a step of 1 then lands on index 1.
  const int i = at == ids.end() ? 0 : int(at - ids.begin());
  // The second modulo keeps a step back in range: with 12 ids, index 0 and by -1 give (-1 + 12) %
  // 12 = 11.
  ui._fighter_id = ids[size_t(((i + by) % n + n) % n)];
  ui.fighter_page.info.clear();
  ui._panel_t = 0.16f;
  ui._bumps["f_" + ui._fighter_id] = 0;
  Settings::feel("card");
  Sfx::play("card", -4);
  _speak();
}

void MenuFighters::_draw_fighters(Canvas& ci) {
  const Rect c = ui._frame(ci, T::t("fighters"));
  // Must run before the loop, which reads the cards without checking their age.
  _fighters_cache();
  const auto& ids = Profile::unit_ids();
  constexpr int kCols = 6;
  const float gap = 12, cw = (c.w - gap * (kCols - 1)) / kCols, ch = (c.h - gap) / 2;
  const bool ar = T::arabic();
  char num[48];
  for (size_t i = 0; i < ids.size() && i < cache.cards.size(); ++i) {
    const std::string& id = ids[i];
    const UnitDef* d = Defs::UNITS.find(id);
    // An id without a unit definition leaves its cell empty, since the place comes from i.
    if (!d) continue;
    MenuFighters::Card& k = cache.cards[i];
    // Index 7 falls in column 1 of row 1; in Arabic column 0 is the rightmost.
    const int col = int(i) % kCols, row = int(i) / kCols;
    const float x = ar ? c.right() - cw - col * (cw + gap) : c.x + col * (cw + gap);
    const Rect r{x, c.y + row * (ch + gap), cw, ch};
    std::snprintf(num, sizeof num, "f_%s", id.c_str());
    ui._stagger(ci, int(i), r.center(), num);
    const Color rare = Ui::RARITY[size_t(std::clamp(d->rarity, 0, 2))];
    const bool owned = k.owned;
    const int lv = k.lv;
    const std::string_view name = T::unit_name(id);
    const Rect foot{r.x + 12, r.bottom() - 84, r.w - 24, 72};
    // Text fitting runs only after a refill or a change of width. An upgradable card gets foot_px
    // 0, as its foot holds a bar and a button with sizes of their own.
    if (k.fit_w != r.w) {
      k.fit_w = r.w;
      k.name_px = ui._fit_px(name, 26, 15, r.w - 16);
      k.foot_px = !owned                   ? ui._fit_px(k.foot, 20, 12, foot.w - 12)
                  : lv >= Defs::MAX_LEVEL ? ui._fit_px(T::t("max"), 20, 12, foot.w - 12)
                                          : 0;
    }
    Ui::shadow(ci, r, 18, 7, 0.4f);
    Ui::card(ci, r, rare);
    // A tap anywhere on the card opens the page; the green button, registered
    // later, wins over it. The actions hold the list's index, small enough
    // to stay inside the std::function.
    ui._hit(r, [this, i] {
      if (i < Profile::unit_ids().size()) _show_fighter(Profile::unit_ids()[i]);
    });
    // The 148 px left over hold the name, the level and the foot; the art keeps at least 20.
    const Rect art{r.x + 11, r.y + 11, r.w - 22, std::max(20.0f, r.h - 148)};
    ci.fill_round_rect(art, 12, rare.lightened(0.55f));
    ui._big_art(ci, id, art, owned ? Color::white() : Color(0.25f, 0.22f, 0.2f, 0.85f));
    if (!owned) ui._lock(ci, art.center(), 34);
    Ui::put(ci, {r.x + 8, art.bottom() + 4, r.w - 16, 30}, name, k.name_px, MenuUi::INK);
    if (owned) Ui::put(ci, {r.x + 8, art.bottom() + 34, r.w - 16, 20}, k.level, 15, kLevelBlue);
    if (!owned) {
      const Rect pill{foot.x, foot.y + 20, foot.w, 36};
      ci.round_box(pill, 18, MenuUi::GREY, MenuUi::INK, 3);
      Ui::put(ci, pill, k.foot, k.foot_px, Color::white(), 3);
      continue;
    }
    if (lv >= Defs::MAX_LEVEL) {
      const Rect bar{foot.x, foot.y + 20, foot.w, 36};
      ci.round_box(bar, 18, kMaxPurple, MenuUi::INK, 3);
      Ui::put(ci, bar, T::t("max"), k.foot_px, Color::white(), 3);
      continue;
    }
    const int need = k.need, coins = k.coins, have = k.have;
    std::snprintf(num, sizeof num, "%d/%d", have, need);
    // A need of 0 gives an empty bar instead of a division by zero.
    ui._card_bar(ci, {foot.x, foot.y, foot.w, 28}, need > 0 ? float(have) / float(need) : 0.0f, num);
    // 102x42 under the bar's middle (the developer modes find it by that size).
    const Rect btn{foot.center().x - 51, foot.y + 33, 102, 42};
    const bool green = k.green;
    Ui::nine(ci, green ? "btn_green" : "btn_grey", btn);
    std::snprintf(num, sizeof num, "%d", coins);
    // Coin, gap and number are centred as one block: a 30 px number makes 58, starting 29 left of
    // the middle.
    const float tw = k.coin_w, icon = 22, total = icon + 6 + tw;
    const Rect face = Ui::face(btn);
    const float x0 = face.center().x - total / 2;
    const Color ink = green ? Color::white() : Color(1, 1, 1, 0.6f);
    Ui::coin(ci, {ar ? x0 + total - icon / 2 : x0 + icon / 2, face.center().y}, icon / 2);
    Ui::put(ci, {ar ? x0 : x0 + icon + 6, face.y, tw, face.h}, num, 20, ink, 3);
    // A grey button registers no tap, so a touch there falls to the card and opens the page.
    if (green)
      ui._hit(btn, [this, i] {
        if (i < Profile::unit_ids().size()) _upgrade_fighter(Profile::unit_ids()[i]);
      });
  }
}

}  // namespace qv
