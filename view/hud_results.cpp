// The results: opening them once, recording the battle, the buttons and the
// painting.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/format.hpp"
#include "core/json.hpp"
#include "game/profile.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/league_col.hpp"
#include "view/hud.hpp"
#include "view/hud_shows_kit.hpp"
#include "view/match_view.hpp"

namespace qv {

using shows::clamp01;
using shows::scaled;
using shows::text;

// ---- results --------------------------------------------------------------

int Hud::_place() const {
  // Places count from 1. Zero means there was no match to rank, and a player absent from the
  // ranking gets the last place.
  if (!mv_ || !mv_->sim) return 0;
  const auto rank = mv_->sim->ranking();
  for (size_t i = 0; i < rank.size(); ++i)
    if (rank[i] == mv_->player) return int(i) + 1;
  return int(rank.size());
}

bool Hud::_share_ok() const { return results && !results_busted && results_place >= 1 && results_place <= 3; }

// Saves a local battle to the profile once. `results_place` must already be set, which is why
// `show_results` works it out first.
void Hud::_record() {
  if (recorded || !mv_ || !mv_->sim || !mv_->record || mv_->practice || mv_->autoplay) return;
  // Because `recorded` stays false here, the painter also leaves out the trophy line for these
  // battles.
  if (mv_->net) return;  // the match server records online battles
  const Sim::Squad* me = mv_->sim->squad(mv_->player);
  if (!me) return;
  // Set only after every early return, so it means that the profile was really updated.
  recorded = true;
  ++records;
  trophies_before = json_int(Profile::data, "trophies");
  // Recording reports no prize itself, so the chests are counted before and after; a longer list
  // means one was won. A missing list counts as empty.
  const int64_t chests_before = Profile::data.value("chests", Json::array()).size();
  Profile::record_match(results_place, me->gems, Profile::match_stats(*me, mv_->sim->time, me->alive));
  trophies_after = json_int(Profile::data, "trophies");
  chest_won = int64_t(Profile::data.value("chests", Json::array()).size()) > chests_before;
}

// The first call decides the place and the knock-out flag; later calls change nothing.
void Hud::show_results(bool busted) {
  // A knock-out opens the results; the battle's end later must not record again.
  if (results_once_) return;
  results_once_ = true;
  results = true;
  results_busted = busted;
  results_age = 0.0;
  results_place = _place();
  _record();
  // Lets go of all held controls, so a finger still down cannot keep steering or aiming behind the
  // panel. -1 stands for no touch.
  aiming_ = false;
  move_dir_ = {};
  _joy_touch = _turbo_touch = _aim_touch = -1;
}

// Returns true on every path, so taps beside the buttons are used up as well.
bool Hud::_tap_results(Vec2 p) {
  // Guards against a tap left over from the battle. The painter shows the buttons from the same
  // 0.6 s and the share button from 0.9 s, so the limits must change together.
  if (results_age < 0.6) return true;
  if (_share_ok() && results_age >= 0.9 && _share_rect().contains(p)) {
    if (mv_->feedback) mv_->feedback->play("tap", 0.0f, 0.05);
    return true;
  }
  // Button 0 sends the same signal whether it is captioned as the menu or as opening a chest.
  if (_result_button(0).contains(p)) mv_->back_to_menu.emit();
  else if (_result_button(1).contains(p)) mv_->play_again.emit();
  return true;
}

// ---- results --------------------------------------------------------------

void Hud::_draw_results(Canvas& c) {
  const float w = size_.x, h = size_.y;
  const float a = clamp01(results_age / 0.4);
  c.fill_rect({0, 0, w, h}, Color(0.05f, 0.03f, 0.02f, 0.55f * a));
  // The panel's centre lies at 27 percent of the width, which is x = 345.6 on a 1280 px screen.
  const Rect panel(0.27f * w - 290, h / 2 - 250, 580, 390);
  const float k = 0.8f + 0.2f * Ui::back(clamp01(results_age / 0.35));
  // Opens a transform for the panel; the pop further down ends it, so the buttons are not scaled.
  scaled(c, panel.center(), k);
  Ui::shadow(c, panel, 30);
  Ui::plate(c, panel, 0.95f * a);
  if (!Ui::has_tex("plate")) Ui::box(c, panel, Color::rgb(0x3B2A22).with_alpha(a), 30, INK, 5);
  const Sim::Squad* me = mv_->sim->squad(mv_->player);
  std::string title;
  Color tc = GOLD;
  if (results_busted) {
    title = std::string(T::t("busted"));
    tc = RED;
  } else if (results_place == 1) {
    title = std::string(T::t("win"));
  } else {
    title = T::f("place", results_place);
    tc = CREAM;
  }
  text(c, {panel.center().x, panel.y + 70.0f}, title, 64, tc.with_alpha(a), Align::Center, panel.w - 40);
  // Keeps the medal's number at 1 or more, since the place can be 0.
  Ui::medal(c, {panel.center().x, panel.y + 150.0f}, std::max(1, results_place), 34);
  // The squad can be missing, and then the gem line is left out.
  if (me) {
    Ui::gem(c, {panel.center().x - 70.0f, panel.y + 222.0f}, 16);
    text(c, {panel.center().x + 10.0f, panel.y + 222.0f}, qv::format("%d", me->gems), 40, CREAM.with_alpha(a),
         Align::Center, 140);
  }
  // The trophy line: only for a counted battle.
  if (recorded && !mv_->practice) {
    const int64_t d = trophies_after - trophies_before;
    const Color dc = d < 0 ? RED : Color::rgb(0x5CE08A);
    Ui::trophy(c, {panel.center().x - 70.0f, panel.y + 282.0f}, 14);
    // A loss brings its own minus sign, while the plus is added by hand; no change reads +0 in
    // green.
    text(c, {panel.center().x + 10.0f, panel.y + 282.0f}, d < 0 ? qv::format("%d", int(d))
                                                          : qv::format("+%d", int(d)),
         36, dc.with_alpha(a), Align::Center, 140);
  }
  c.pop_transform();
  if (results_age >= 0.6) {
    const Rect b0 = _result_button(0), b1 = _result_button(1);
    Ui::box(c, b0, chest_won ? GOLD : Color::rgb(0x2F8CE8), 20, INK, 4);
    text(c, b0.center(), chest_won ? T::t("open_chest") : T::t("menu"), 30, chest_won ? INK : Color::white(),
         Align::Center, b0.w - 16);
    Ui::box(c, b1, Color::rgb(0x4CC96A), 20, INK, 4);
    text(c, b1.center(), T::t("again"), 30, Color::white(), Align::Center, b1.w - 16);
  }
  if (_share_ok() && results_age >= 0.9) {
    const Rect s = _share_rect();
    Ui::box(c, s, Color::rgb(0x6A6058), 18, INK, 3);
    text(c, s.center(), T::t("share"), 26, Color::white(), Align::Center, s.w - 10);
  }
}

}  // namespace qv
