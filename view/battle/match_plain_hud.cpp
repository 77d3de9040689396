/*
 * Collects the battle's news as text with an age and paints it over the field until each piece
 * times out. The intake calls store a banner, a feed line or a pop at age zero, update adds the
 * frame time and drops what has expired, and draw reads those stores plus the live battle for the
 * clock, gems and standings. draw also keeps the size it was given, and press tests the result
 * buttons against it, so a press is judged by the layout last drawn. Without a battle nothing is
 * painted, and pops also need the battle's camera.
 */
#include "view/battle/match_plain_hud.hpp"

#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/battle/match_view.hpp"

namespace qv {

void MatchPlainHud::banner(const std::string& text, Color col, std::string_view) {
  // A new banner replaces the one showing and starts again at age zero, so banners never queue.
  // The art name is not used here.
  banner_now = {text, col, 0.0};
  banner_on = true;
}

void MatchPlainHud::feed(const std::string& text) {
  // Lines join at the back, so the front is the oldest; with four showing, a fifth pushes the
  // first out at once.
  feeds.push_back({text, Ui::CREAM, 0.0});
  while (feeds.size() > FEED_MAX) feeds.pop_front();
}

void MatchPlainHud::emote(int squad, const std::string& word) {
  if (!mv_ || !mv_->sim) return;
  const auto* s = mv_->sim->squad(squad);
  if (!s) return;
  // The battle's flat y becomes the world's z. The word starts 3.2 above the squad's present spot
  // and does not follow the squad afterwards.
  pops.push_back({glm::vec3(s->pos.x, 3.2f, s->pos.y), word, Color::rgb(0xFFF4DC), 0.0, 26.0f});
}

void MatchPlainHud::damage_number(glm::vec3 at, int dmg, bool on_me) {
  pops.push_back({at, std::to_string(dmg), on_me ? Color::rgb(0xFF6A5A) : Color::rgb(0xFFF4DC), 0.0, 24.0f});
}

void MatchPlainHud::fused(std::string_view def_id) {
  banner(qv::format("%s: %s", T::t("fused_tag"), T::unit_name(def_id)), Color::rgb(0xFFD23F), {});
}

void MatchPlainHud::knocked(const std::string& name) { banner(T::f("you_busted_squad", name), Color::rgb(0x9CF09C), {}); }

void MatchPlainHud::show_results(bool b) {
  // Just the flags are kept; the place is worked out from the live ranking whenever the plate is
  // drawn.
  results_open = true;
  busted = b;
}

void MatchPlainHud::kill_pop(glm::vec3 at, int streak, Color col) {
  pops.push_back({at, streak > 1 ? qv::format("x%d", streak) : std::string("KO"), col, 0.0, 40.0f});
}

void MatchPlainHud::update(double dt) {
  if (banner_on) {
    banner_now.age += dt;
    banner_on = banner_now.age < BANNER_TIME;
  }
  // All lines age by the same dt, so the oldest stays in front and popping there is enough.
  for (auto& f : feeds) f.age += dt;
  while (!feeds.empty() && feeds.front().age > FEED_TIME) feeds.pop_front();
  for (auto& p : pops) p.age += dt;
  pops.erase(std::remove_if(pops.begin(), pops.end(), [](const Pop& p) { return p.age > 0.9; }), pops.end());
}

bool MatchPlainHud::press(Vec2 at) {
  if (!results_open || !mv_) return false;
  auto inside = [&](const Rect& r) { return at.x >= r.x && at.x <= r.x + r.w && at.y >= r.y && at.y <= r.y + r.h; };
  // In Arabic the two buttons trade places.
  const bool ar = T::arabic();
  // Must match the swap in draw, or a press would set off the other button. At 1280 wide the
  // rectangles span x 410 to 630 and 650 to 870, so one press cannot hit both.
  const Rect again = ar ? menu_rect(size_) : again_rect(size_), menu = ar ? again_rect(size_) : menu_rect(size_);
  if (inside(again)) {
    mv_->play_again.emit();
    return true;
  }
  if (inside(menu)) {
    mv_->back_to_menu.emit();
    return true;
  }
  return false;
}

void MatchPlainHud::draw(Canvas& c, Vec2 size) {
  size_ = size;
  if (!mv_ || !mv_->sim) return;
  const Sim& sim = *mv_->sim;
  const bool ar = T::arabic();
  // The clock, top centre.
  const int left = int(std::ceil(sim.remaining()));
  // The seconds were rounded up, so 89.2 left reads 1:30 and 0:00 shows once the time has run out.
  const std::string clock = qv::format("%d:%02d", left / 60, left % 60);
  Ui::plate(c, Rect(size.x * 0.5f - 70, 14, 140, 50), 0.85f);
  Ui::label(c, Vec2(size.x * 0.5f, 50.0f), clock, 34, sim.final_stretch() ? Color::rgb(0xFF6A5A) : Ui::CREAM, 140.0f);
  // The player's gems and place, at the top corner of the reading side.
  if (const Sim::Squad* me = sim.squad(mv_->player)) {
    const auto rank = sim.ranking();
    // Places count from 1; 0 remains if the ranking does not hold the squad.
    int place = 0;
    for (size_t i = 0; i < rank.size(); ++i)
      if (rank[i] == me->idx) place = int(i) + 1;
    const std::string gems = T::count(me->gems, "n_gem");
    const std::string where = T::f("place", place);
    const float w = 250.0f, x = ar ? size.x - w - 20 : 20.0f;
    Ui::plate(c, Rect(x, 14, w, 78), 0.85f);
    Ui::label(c, Vec2(x + w * 0.5f, 46.0f), gems, 28, Ui::GEM, w - 20);
    Ui::label(c, Vec2(x + w * 0.5f, 80.0f), where, 22, Ui::CREAM, w - 20);
  }
  // The banner.
  if (banner_on) {
    // The smaller of two ramps: in over 0.2 seconds, out over the last 0.4. At age 0.1 alpha is
    // 0.5 and y is 140, so the banner drops from 130 to 150 as it appears and rises again as it
    // goes.
    const float a = float(std::min(1.0, std::min(banner_now.age / 0.2, (BANNER_TIME - banner_now.age) / 0.4)));
    const float y = 150.0f - 20.0f * (1.0f - a);
    Ui::plate(c, Rect(size.x * 0.5f - 380, y - 40, 760, 62), 0.8f * a);
    Ui::label(c, {size.x * 0.5f, y + 4}, banner_now.text, 32, banner_now.col.with_alpha(a), 740.0f);
  }
  // The feed, at the reading side's edge.
  float fy = size.y - 40.0f - 34.0f * float(feeds.size());
  // The block grows upward: at 720 high, four lines start at 544 and the newest sits at 646, where
  // a single line would also sit.
  for (const auto& f : feeds) {
    const float a = float(std::min(1.0, (FEED_TIME - f.age) / 0.5));
    const float w = 560.0f;
    Ui::label(c, {ar ? size.x - 20 - w * 0.5f : 20 + w * 0.5f, fy}, f.text, 22, f.col.with_alpha(a), w,
              ar ? Align::Right : Align::Left);
    fy += 34.0f;
  }
  // Numbers and words over the field.
  if (mv_->cam) {
    for (const auto& p : pops) {
      bool behind = false;
      const Vec2 s = mv_->cam->project(p.at + glm::vec3(0, float(p.age) * 1.2f, 0), &behind);
      if (behind) continue;
      // Full alpha until age 0.6, then down to nothing at 0.9, the age past which update removes
      // the pop.
      const float a = float(std::clamp((0.9 - p.age) / 0.3, 0.0, 1.0));
      Ui::label(c, s, p.text, int(p.px), p.col.with_alpha(a), 300.0f);
    }
  }
  // The results plate.
  if (results_open) {
    const auto rank = sim.ranking();
    std::string title;
    // Being busted outranks the standing, so even a first place does not turn the title into a
    // win.
    if (busted) {
      title = std::string(T::t("busted"));
    } else if (!rank.empty() && rank.front() == mv_->player) {
      title = std::string(T::t("win"));
    } else {
      int place = 0;
      for (size_t i = 0; i < rank.size(); ++i)
        if (rank[i] == mv_->player) place = int(i) + 1;
      title = T::f("place", place);
    }
    const Rect r(size.x * 0.5f - 260, size.y * 0.5f - 120, 520, 240);
    Ui::plate(c, r, 0.92f);
    Ui::label(c, {size.x * 0.5f, r.y + 90}, title, 56, Ui::GOLD, 500.0f);
    const bool ar2 = T::arabic();
    const Rect again = ar2 ? menu_rect(size) : again_rect(size), menu = ar2 ? again_rect(size) : menu_rect(size);
    Ui::box(c, again, Ui::GREEN, 16.0f);
    Ui::box(c, menu, Ui::BLUE, 16.0f);
    Ui::label(c, Vec2(again.x + again.w * 0.5f, again.y + 46), T::t("again"), 28, Ui::CREAM, again.w - 16);
    Ui::label(c, Vec2(menu.x + menu.w * 0.5f, menu.y + 46), T::t("menu"), 28, Ui::CREAM, menu.w - 16);
  }
}

}  // namespace qv
