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
#include "view/ko_fx.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

namespace {

constexpr std::array<std::string_view, 4> kStyleKeys = {"sty_tab_title", "sty_tab_frame", "sty_tab_ko", "sty_tab_trail"};
constexpr Color kOwned = Color::rgb(0xFFF4DC), kLocked = Color::rgb(0xE6D8C0), kWornCol = Color::rgb(0x2E9A4A),
                kViolet = Color::rgb(0x2B2350), kStage = Color::rgb(0x1C1638), kPale = Color::rgb(0xA8D0FF),
                kBlue = Color::rgb(0x3F7FE0);
constexpr float kCardH = 140, kCardGap = 12;

Color item_col(std::string_view id) {
  const StyleRules::Color c = StyleRules::color_of(id);
  return Color(c.r, c.g, c.b, c.a);
}

Rect mirror(const Rect& in, const Rect& r, bool ar) { return ar ? Rect{in.x + in.right() - r.right(), r.y, r.w, r.h} : r; }

}  // namespace

std::string MenuUi::_style_month() {
  const std::string day = Profile::server_owned() ? Profile::server_day() : Profile::today();
  return day.substr(0, 7);
}

std::string MenuUi::_style_season_text(std::string_view id) const {
  const StyleRules::Item* it = StyleRules::find(id);
  if (!it) return "";
  if (it->theme == "any") return std::string(T::t("sty_season_any"));
  const int m = StyleRules::months_until(_style_month(), it->theme);
  if (m <= 0) return T::f("sty_season_now", T::t("ssn_th_" + std::string(it->theme)));
  return T::f("sty_season_back", T::count(m, "n_month"));
}

std::string MenuUi::_style_how(std::string_view id) const {
  const StyleRules::Item* it = StyleRules::find(id);
  if (!it) return "";
  if (StyleRules::is_season(id)) return _style_season_text(id);
  if (it->earn == "league") return std::string(T::t("sty_how_league"));
  return T::f("sty_how_" + std::string(it->earn), it->n);
}

void MenuUi::_choose_style_tab(std::string_view kind) {
  if (kind == _style_tab) return;
  _style_tab = std::string(kind);
  _style_look.clear();
  _scroll = 0;
  menu_feel("tick");
}

// The owned but unseen items of a newly shown kind carry a New badge for
// this showing and are marked seen at once.
void MenuUi::_style_mark() {
  if (_style_marked && *_style_marked == _style_tab) return;
  _style_marked = _style_tab;
  _style_fresh.clear();
  for (const std::string& id : Profile::style_unseen()) {
    if (StyleRules::kind_of(id) != _style_tab) continue;
    _style_fresh.push_back(id);
    Profile::mark_style_seen(id);
  }
}

void MenuUi::_draw_style_sheet(Canvas& ci) {
  if (!StyleRules::is_kind(_style_tab)) _style_tab = "title";
  _style_mark();
  const bool ar = T::arabic();
  const Rect box = _sheet_box(ci, 1000, 620, T::t("sty_btn"));
  // Back: in the title row, clear of the grid and the preview.
  const Rect back = mirror(box, {box.x + 22, box.y + 14, 240, 56}, ar);
  _btn(ci, back, T::t("back"), GREY, true, [this] { _sheet.clear(); }, 22);
  const float tw = (box.w - 60 - 30) / 4;
  for (size_t i = 0; i < StyleRules::KINDS.size(); ++i) {
    const size_t slot = ar ? 3 - i : i;
    const Rect r{box.x + 30 + float(slot) * (tw + 10), box.y + 76, tw, 54};
    _tab(ci, r, T::t(kStyleKeys[i]), _style_tab == StyleRules::KINDS[i],
         [this, i] { _choose_style_tab(StyleRules::KINDS[i]); });
  }
  const Rect body{box.x + 30, box.y + 140, box.w - 60, box.h - 164};
  const Rect prev = mirror(body, {body.x, body.y, 290, body.h}, ar);
  const Rect grid = mirror(body, {body.x + 308, body.y, body.w - 308, body.h}, ar);
  const std::string worn = Profile::style_on(_style_tab);
  const std::string look = _style_look.empty() ? worn : _style_look == "none" ? std::string() : _style_look;
  _style_preview(ci, prev, look);
  // The grid: the None card, then the kind's items, three to a row.
  const auto items = StyleRules::order(_style_tab);
  const int count = int(items.size()) + 1, rows = (count + 2) / 3;
  const auto [first, shown] = _window(grid, kCardH + kCardGap, rows, false);
  const bool bar = rows > shown;
  const Rect cards = bar ? mirror(grid, {grid.x, grid.y, grid.w - 14, grid.h}, ar) : grid;
  const float cw = (cards.w - 2 * kCardGap) / 3;
  for (int row = first; row < first + shown && row < rows; ++row) {
    for (int col = 0; col < 3; ++col) {
      const int k = row * 3 + col;
      if (k >= count) break;
      const std::string_view id = k == 0 ? std::string_view{} : items[size_t(k - 1)].id;
      const Rect r = mirror(cards, {cards.x + float(col) * (cw + kCardGap), cards.y + float(row - first) * (kCardH + kCardGap), cw, kCardH}, ar);
      _style_card(ci, r, id, id == worn, _style_look);
    }
  }
  if (bar) {
    const Rect track = mirror(grid, {grid.right() - 6, grid.y, 6, grid.h}, ar);
    ci.round_box(track, 3, Color(0, 0, 0, 0.15f));
    const float len = track.h * float(shown) / float(rows), at = track.h * float(first) / float(rows);
    ci.round_box({track.x, track.y + at, 6, len}, 3, Color(0.16f, 0.1f, 0.07f, 0.7f));
  }
}

void MenuUi::_style_preview(Canvas& ci, const Rect& r, std::string_view look) {
  ci.round_box(r, 18, kViolet, INK, 3);
  const bool face_tab = _style_tab == "title" || _style_tab == "frame";
  if (face_tab) {
    const Vec2 c{r.center().x, r.y + 110};
    Ui::halo(ci, c, 90, GOLD.with_alpha(0.35f), _clock);
    ci.circle(c, 72, INK);
    ci.circle(c, 68, GOLD);
    ci.circle(c, 60, kBlue);
    const std::string frame = _style_tab == "frame" ? std::string(look) : Profile::style_on("frame");
    if (!frame.empty()) CardFrame::ring(ci, c, 62, frame, _clock);
    _portrait(ci, json_str(Profile::data, "avatar", "sayyaf"), {c.x - 76, c.y - 87, 152, 152});
    const Rect plate{r.x + 16, c.y + 84, r.w - 32, 44};
    ci.round_box(plate, 14, Color(0.1f, 0.08f, 0.2f), GOLD, 3);
    const std::string name = Profile::display_name();
    Ui::put(ci, plate, name, _fit_px(name, 26, 16, plate.w - 16), CREAM, 3);
    const std::string title = _style_tab == "title" ? std::string(look) : Profile::style_on("title");
    if (!title.empty()) CardFrame::title(ci, {r.x + 20, plate.bottom() + 8, r.w - 40, 28}, title, 17);
  } else {
    const Rect st{r.x + 14, r.y + 14, r.w - 28, 210};
    ci.round_box(st, 14, kStage);
    if (look.empty()) {
      Ui::put(ci, st, T::t("sty_none"), 26, Color(1, 1, 1, 0.5f), 3);
    } else {
      const Color col = item_col(look);
      for (int k = 0; k < 4; ++k) ci.circle(st.center(), 90.0f - 18.0f * float(k), col.with_alpha(0.06f + 0.03f * float(k)));
      KoFx::icon(ci, st.center(), 92, look, _clock);
    }
  }
  // The previewed item's name, and how to earn it while it is missing.
  const float ny = r.y + (face_tab ? 318 : 240);
  std::string key = look.empty() ? std::string("sty_none") : "sty_" + std::string(look);
  const std::string_view name = T::t(key);
  Ui::put(ci, {r.x + 10, ny, r.w - 20, 34}, name, _fit_px(name, 26, 20, r.w - 20), GOLD, 3);
  if (!look.empty() && !Profile::style_owned(look))
    _para(ci, {r.x + 14, ny + 40, r.w - 28, std::max(30.0f, r.bottom() - ny - 46)}, _style_how(look), 17, kPale);
}

void MenuUi::_style_card(Canvas& ci, const Rect& r, std::string_view id, bool worn, std::string_view look) {
  const bool ar = T::arabic();
  const bool none = id.empty();
  const bool owned = none || Profile::style_owned(id);
  const bool previewed = none ? look == "none" : look == id;
  ci.round_box(r, 16, owned ? kOwned : kLocked, worn ? kWornCol : INK, worn ? 5.0f : 3.0f);
  if (previewed && !worn) ci.round_box({r.x - 4, r.y - 4, r.w + 8, r.h + 8}, 19, Color::clear(), GOLD, 3);
  const std::string ids(id);
  _hit(r, [this, ids] {
    _style_look = ids.empty() ? "none" : ids;
    menu_feel("tick");
  });
  // The item itself.
  const Rect top{r.x + 10, r.y + 8, r.w - 20, 60};
  if (_style_tab == "title") {
    if (none) Ui::put(ci, top, T::t("sty_none"), 22, INK);
    else CardFrame::title(ci, {top.x, top.y + 14, top.w, 30}, id, 16);
  } else if (_style_tab == "frame") {
    const Vec2 c{top.center().x, top.y + 26};
    ci.circle(c, 22, INK);
    ci.circle(c, 20, kBlue);
    if (!none) CardFrame::ring(ci, c, 21, id, _clock);
    _portrait(ci, json_str(Profile::data, "avatar", "sayyaf"), {c.x - 26, c.y - 30, 52, 52});
  } else {
    const Rect st{top.center().x - 50, top.y, 100, 52};
    ci.round_box(st, 10, kStage);
    if (!none) {
      ci.push_clip(st);
      KoFx::icon(ci, st.center(), 22, id, previewed ? _clock : KoFx::still(id));
      ci.pop_clip();
    }
  }
  if (!owned) ci.round_box(r, 16, Color(1, 1, 1, 0.35f));
  if (_style_tab != "title") {
    const std::string key = none ? std::string("sty_none") : "sty_" + ids;
    const std::string_view name = T::t(key);
    Ui::put(ci, {r.x + 8, r.y + 66, r.w - 16, 24}, name, _fit_px(name, 18, 15, r.w - 16), INK);
  }
  if (!none && std::find(_style_fresh.begin(), _style_fresh.end(), id) != _style_fresh.end()) {
    const Rect nb{ar ? r.x - 8 : r.right() - 52, r.y - 10, 60, 24};
    ci.round_box(nb, 12, RED, INK, 2);
    Ui::put(ci, nb, T::t("sty_new"), 15, Color::white(), 2);
  }
  // The foot.
  const Rect foot{r.x + 10, r.bottom() - 46, r.w - 20, 38};
  if (worn) {
    Ui::put(ci, foot, T::t("sty_worn"), 20, kWornCol);
  } else if (owned) {
    const Rect b{foot.center().x - 70, foot.y, 140, 38};
    const std::string kind = _style_tab;
    _btn(ci, b, T::t("sty_wear"), Color::rgb(0x3FA34D), true, [this, kind, ids] {
      if (!Profile::wear_style(kind, ids)) return;
      _style_look.clear();
      menu_feel("tap");
    }, 20);
  } else if (StyleRules::is_season(id) || !StyleRules::find(id) || StyleRules::find(id)->earn == "league") {
    const std::string how = _style_how(id);
    _lock(ci, {ar ? foot.right() - 12 : foot.x + 12, foot.center().y}, 20);
    const Rect tr = mirror(foot, {foot.x + 28, foot.y, foot.w - 28, foot.h}, ar);
    Ui::put(ci, tr, how, _fit_px(how, 15, 11, tr.w), INK);
  } else {
    const std::string how = _style_how(id);
    Ui::put(ci, {foot.x, foot.y - 6, foot.w, 20}, how, _fit_px(how, 15, 12, foot.w), INK);
    const auto pr = Profile::style_progress(id);
    std::snprintf(buf_, sizeof buf_, "%lld/%lld", static_cast<long long>(pr[0]), static_cast<long long>(pr[1]));
    _progress(ci, {foot.x + 4, foot.y + 16, foot.w - 8, 20}, pr[1] > 0 ? float(pr[0]) / float(pr[1]) : 0.0f, buf_);
  }
}

}  // namespace qv
