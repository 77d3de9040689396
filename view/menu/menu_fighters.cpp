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
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

constexpr Color kLevelBlue = Color::rgb(0x2B5FB8);
constexpr Color kMaxPurple = Color::rgb(0xB45CF0);

const Json& fighter_json(std::string_view id) { return json_obj(json_obj(Profile::data, "fighters"), id); }

}  // namespace

MenuUi::FightersHook::FightersHook(MenuUi& ui) {
  ui.panels["fighters"] = [&ui](Canvas& ci) { ui._draw_fighters(ci); };
  ui.panels["fighter"] = [&ui](Canvas& ci) { ui._draw_fighter(ci); };
}

bool MenuUi::_owned(std::string_view id) { return json_bool(fighter_json(id), "unlocked"); }
int MenuUi::_level_of(std::string_view id) {
  return int(std::clamp<int64_t>(json_int(fighter_json(id), "level", 1), 1, Defs::MAX_LEVEL));
}
int MenuUi::_copies(std::string_view id) { return int(std::max<int64_t>(0, json_int(fighter_json(id), "copies"))); }
int MenuUi::_pieces(std::string_view id) {
  return int(std::max<int64_t>(0, json_int(json_obj(TrailNet::trail(), "pieces"), id)));
}

void MenuUi::_show_fighter(std::string_view id) {
  _fighter_id = std::string(id);
  _fighter_tab = 0;
  _skin_pick.clear();
  _hero_info.clear();
  _open("fighter");
  _speak();
}

void MenuUi::_open_fighter(std::string_view id, int tab) {
  _fighter_id = std::string(id);
  _fighter_tab = tab == 1 ? 1 : 0;
  _hero_info.clear();
  _open("fighter");
}

void MenuUi::_speak() {
  if (_fighter_id.empty()) return;
  Sfx::say(Voice::pick("unit_" + _fighter_id), 0.25);
  _voice_t = 0;
}

void MenuUi::_upgrade_fighter(std::string_view id_v) {
  const std::string id(id_v);
  const int old = _level_of(id);
  // The save may have changed since the button was drawn: a refusal shows nothing.
  if (!Profile::upgrade(id)) return;
  _bumps["f_" + id] = 0;
  _level_up(id, old);
}

void MenuUi::_step_fighter(int by) {
  const auto& ids = Profile::unit_ids();
  if (ids.empty()) return;
  const auto at = std::find(ids.begin(), ids.end(), _fighter_id);
  const int n = int(ids.size());
  const int i = at == ids.end() ? 0 : int(at - ids.begin());
  _fighter_id = ids[size_t(((i + by) % n + n) % n)];
  _hero_info.clear();
  _panel_t = 0.16f;
  _bumps["f_" + _fighter_id] = 0;
  Settings::feel("card");
  Sfx::play("card", -4);
  _speak();
}

void MenuUi::_draw_fighters(Canvas& ci) {
  const Rect c = _frame(ci, T::t("fighters"));
  const Json trail = TrailNet::trail();
  const Json& pieces = json_obj(trail, "pieces");
  const auto& ids = Profile::unit_ids();
  constexpr int kCols = 6;
  const float gap = 12, cw = (c.w - gap * (kCols - 1)) / kCols, ch = (c.h - gap) / 2;
  const bool ar = T::arabic();
  char num[48];
  for (size_t i = 0; i < ids.size() && i < 12; ++i) {
    const std::string& id = ids[i];
    const UnitDef* d = Defs::UNITS.find(id);
    if (!d) continue;
    const int col = int(i) % kCols, row = int(i) / kCols;
    const float x = ar ? c.right() - cw - col * (cw + gap) : c.x + col * (cw + gap);
    const Rect r{x, c.y + row * (ch + gap), cw, ch};
    std::snprintf(num, sizeof num, "f_%s", id.c_str());
    _stagger(ci, int(i), r.center(), num);
    const Color rare = Ui::RARITY[size_t(std::clamp(d->rarity, 0, 2))];
    const bool owned = _owned(id);
    const int lv = _level_of(id);
    Ui::shadow(ci, r, 18, 7, 0.4f);
    Ui::card(ci, r, rare);
    // A tap anywhere on the card opens the page; the green button, registered
    // later, wins over it.
    _hit(r, [this, id] { _show_fighter(id); });
    const Rect art{r.x + 11, r.y + 11, r.w - 22, std::max(20.0f, r.h - 148)};
    ci.fill_round_rect(art, 12, rare.lightened(0.55f));
    _big_art(ci, id, art, owned ? Color::white() : Color(0.25f, 0.22f, 0.2f, 0.85f));
    if (!owned) _lock(ci, art.center(), 34);
    const std::string_view name = T::unit_name(id);
    Ui::put(ci, {r.x + 8, art.bottom() + 4, r.w - 16, 30}, name, _fit_px(name, 26, 15, r.w - 16), INK);
    if (owned) {
      const std::string lvt = T::f("level", lv);
      Ui::put(ci, {r.x + 8, art.bottom() + 34, r.w - 16, 20}, lvt, 15, kLevelBlue);
    }
    const Rect foot{r.x + 12, r.bottom() - 84, r.w - 24, 72};
    if (!owned) {
      const int need = Profile::trail_need(id);
      const int have = int(std::max<int64_t>(0, json_int(pieces, id)));
      const std::string t = T::f("card_trail", std::min(have, need), need);
      const Rect pill{foot.x, foot.y + 20, foot.w, 36};
      ci.round_box(pill, 18, GREY, INK, 3);
      Ui::put(ci, pill, t, _fit_px(t, 20, 12, pill.w - 12), Color::white(), 3);
      continue;
    }
    if (lv >= Defs::MAX_LEVEL) {
      const Rect bar{foot.x, foot.y + 20, foot.w, 36};
      ci.round_box(bar, 18, kMaxPurple, INK, 3);
      const std::string_view mx = T::t("max");
      Ui::put(ci, bar, mx, _fit_px(mx, 20, 12, bar.w - 12), Color::white(), 3);
      continue;
    }
    const Json cost = Profile::upgrade_cost(id);
    const int need = cost.is_array() && cost.size() == 2 ? cost[0].get<int>() : 0;
    const int coins = cost.is_array() && cost.size() == 2 ? cost[1].get<int>() : 0;
    const int have = _copies(id);
    std::snprintf(num, sizeof num, "%d/%d", have, need);
    _card_bar(ci, {foot.x, foot.y, foot.w, 28}, need > 0 ? float(have) / float(need) : 0.0f, num);
    const Rect btn{foot.x, foot.y + 34, foot.w, 40};
    const bool green = Profile::can_upgrade(id);
    Ui::nine(ci, green ? "btn_green" : "btn_grey", btn);
    std::snprintf(num, sizeof num, "%d", coins);
    FontPtr f = Ui::font_for(20);
    const float tw = f ? text_width(*f, num, 20) : 30, icon = 22, total = icon + 6 + tw;
    const Rect face = Ui::face(btn);
    const float x0 = face.center().x - total / 2;
    const Color ink = green ? Color::white() : Color(1, 1, 1, 0.6f);
    Ui::coin(ci, {ar ? x0 + total - icon / 2 : x0 + icon / 2, face.center().y}, icon / 2);
    Ui::put(ci, {ar ? x0 : x0 + icon + 6, face.y, tw, face.h}, num, 20, ink, 3);
    if (green) _hit(btn, [this, id] { _upgrade_fighter(id); });
  }
}

}  // namespace qv
