// The match intro, drawn while the world stands still before the countdown.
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

// A local tap after half a second jumps to the fade-out; online the intro plays out.
void Hud::_tap_intro() {
  if (!mv_->net && MatchView::INTRO_TIME - mv_->intro_left >= 0.5) mv_->intro_left = std::min(mv_->intro_left, 0.25);
}

void Hud::_draw_intro(Canvas& c) {
  const float w = size_.x;
  // The intro's title card: the map's name over a dark band.
  const double t = MatchView::INTRO_TIME - mv_->intro_left;
  const float a = clamp01(std::min(t * 3.0, mv_->intro_left * 4.0));
  c.fill_rect({0, size_.y * 0.5f - 70, w, 140}, Color(0.05f, 0.03f, 0.02f, 0.55f * a));
  text(c, {w / 2.0f, size_.y * 0.5f - 12.0f}, T::t("map_" + mv_->sim->map.name), 60, Color::rgb(0xFFD23F).with_alpha(a),
       Align::Center, w - 80);
  text(c, {w / 2.0f, size_.y * 0.5f + 40.0f}, T::f("hud_squads", int(mv_->sim->squads.size())), 26, CREAM.with_alpha(a),
       Align::Center, w - 80);
}

}  // namespace qv
