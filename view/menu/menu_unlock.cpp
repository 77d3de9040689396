// The unlock sheet: a locked fighter unlocked at once for pearls instead of
// being freed on the trail.
#include <algorithm>
#include <string>

#include "game/profile.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

MenuUnlock::MenuUnlock(MenuUi& ui) : ui(ui) {}

void MenuUnlock::_draw_unlock_sheet(Canvas& ci) {
  const std::string& id = ui._fighter_id;
  const UnitDef* u = Defs::UNITS.find(id);
  // Nothing to unlock
  if (!u || json_bool(json_obj(json_obj(Profile::data, "fighters"), id), "unlocked")) {
    ui._sheet.clear();
    return;
  }
  const std::string_view name = T::unit_name(id);
  const Rect box = ui._sheet_box(ci, 720, 470, T::f("unl_title", std::string(name)));
  const bool rtl = T::arabic();
  // The rarity is clamped before it indexes the colours, so a value of 5 takes entry 2.
  const Color rare = Ui::RARITY[size_t(std::clamp(u->rarity, 0, 2))];

  // The picture at the reading start and how to free him on the trail
  const Rect pic = rtl ? Rect{box.right() - 36 - 170, box.y + 78, 170, 200} : Rect{box.x + 36, box.y + 78, 170, 200};
  ci.round_box(pic, 18, rare.blend(Color::white(), 0.5f), MenuUi::INK, 4);
  ci.push_clip(pic.grown(-4));
  // When _big_art returns false a 160 by 160 portrait stands in, centred across the picture with
  // its foot 8 above the bottom edge.
  if (!ui._big_art(ci, id, pic.grown(-8))) ui._portrait(ci, id, {pic.center().x - 80, pic.bottom() - 168, 160, 160});
  ci.pop_clip();
  // Chapters start at 1 here, so a fighter whose map comes back as 0 still gets the text of
  // map_trail1.
  const int chapter = std::max(1, Profile::trail_map_of(id));
  const std::string map = std::string(T::t("map_trail" + std::to_string(chapter)));
  const std::string text = T::f("unl_text", map, T::count(Profile::trail_need(id), "n_piece"));
  const Rect tr = rtl ? Rect{box.x + 36, pic.y, pic.x - 24 - box.x - 36, pic.h}
                      : Rect{pic.right() + 24, pic.y, box.right() - 36 - pic.right() - 24, pic.h};
  ui._para(ci, tr, text, 22, MenuUi::INK, 700);

  // The pearls against the price
  const int price = Profile::unlock_price(id);
  const int64_t have = json_int(Profile::data, "pearls");
  const std::string line = T::f("unl_have", have);
  // A balance equal to the price counts as enough. Only the colour depends on it: the button stays
  // live, and a short balance is dealt with after the press.
  Ui::put(ci, {box.x + 30, pic.bottom() + 14, box.w - 60, 34}, line, 22,
          have >= price ? pal::BROWN_700 : pal::RED_540);

  // Keep on the left and unlock on the right, mirrored in Arabic
  const float bw = (box.w - 72) / 2 - 8, by = box.bottom() - 30 - 66;
  const Rect left{box.x + 36, by, bw, 66}, right{box.right() - 36 - bw, by, bw, 66};
  keep = rtl ? right : left;
  go = rtl ? left : right;
  ui._btn(ci, keep, T::t("unl_keep"), MenuUi::GREY, true, [this] { ui._sheet.clear(); }, 22);
  Ui::nine(ci, Ui::button_art(Ui::BLUE), go);
  {
    // This local string hides the member rectangle of the same name, hence this->go below. The 56
    // held back from the face leaves room for the gap of 8 and the gem, about 27 at size 26.
    const std::string go = T::f("unl_go", price);
    const Rect face = Ui::face(this->go);
    const int px = ui._fit_px(go, 26, 14, face.w - 56);
    FontPtr f = Ui::font_for(px);
    const float tw = f ? text_width(*f, go, px) : 120, icon = px * 1.05f, total = tw + 8 + icon;
    const float x = face.center().x - total / 2;
    Ui::put(ci, {rtl ? x + icon + 8 : x, face.y, tw, face.h}, go, px, Color::white(), 4);
    Ui::gem(ci, {rtl ? x + icon / 2 : x + total - icon / 2, face.center().y}, icon / 2);
  }
  // The action outlives this call, so it reads the fighter's id at the press and captures no
  // local. An empty answer means the unlock went through; "pearls" leads to the shop, opened after
  // this sheet is cleared.
  ui._hit(go, [this] {
    const std::string who = ui._fighter_id;
    const std::string answer = Profile::unlock_fighter(who);
    ui._sheet.clear();
    if (answer.empty()) {
      const UnitDef* d = Defs::UNITS.find(who);
      menu_feel("unlock");
      ui._flash = 0.5f;
      ui._fx.burst({ui.size().x / 2, ui.size().y / 2}, 40,
                {MenuUi::GOLD, Color::white(), Ui::RARITY[size_t(std::clamp(d ? d->rarity : 0, 0, 2))]}, 760, 15);
      ui._bumps["f_" + who] = 0;
      ui._say(T::f("tr_given_unlocked", std::string(T::unit_name(who))));
      ui.skins._rewalk(who);
    } else if (answer == "pearls") {
      Sfx::play("tick");
      ui._open("shop");
      ui._say(T::t("unl_no_pearls"));
    }
  });
}

}  // namespace qv
