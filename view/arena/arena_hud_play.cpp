// The arena heads-up layer's painting: the frame's dispatch by phase, the
// play layer, the banner and the countdown.
#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/arena/arena_view.hpp"

namespace qv {

// ---- painting ---------------------------------------------------------------------------

void ArenaHud::draw(Canvas& c, Vec2 s) {
  size = s;
  if (!view) return;
  const std::string& ph = view->phase;
  if (ph == "land" && view->brawl) {
    _draw_land(c, *view->brawl);
  } else if (ph == "count") {
    _draw_count(c);
  } else if (ph == "play" || ph == "over") {
    _draw_play(c);
  }
  if (ph != "pick" && _result == -2) {
    const Rect x = _exit_rect();
    c.round_box(x, 12.0f, Color(0.07f, 0.05f, 0.03f, 0.55f), Ui::CREAM.with_alpha(0.8f), 2.0f);
    Ui::mark(c, x.center(), 13.0f, "x", Ui::CREAM);
  }
  _draw_banner(c);
}

void ArenaHud::_draw_banner(Canvas& c) {
  if (_banner.empty() || _banner_age > BANNER_LIFE) return;
  const float a = float(std::clamp((BANNER_LIFE - _banner_age) / 0.3, 0.0, 1.0));
  const Rect r{size.x * 0.5f - 380.0f, size.y * 0.22f, 760.0f, 64.0f};
  c.round_box(r, 16.0f, Color(0.07f, 0.05f, 0.03f, 0.7f * a));
  Ui::put(c, r, _banner, 30, _banner_col.with_alpha(a), 3.0f);
}

void ArenaHud::_draw_count(Canvas& c) {
  const int n = int(std::ceil(std::max(0.0, view->count_left)));
  if (n <= 0) return;
  const Rect r{size.x * 0.5f - 80.0f, size.y * 0.5f - 90.0f, 160.0f, 160.0f};
  Ui::put(c, r, std::to_string(n), 120, Ui::CREAM, 6.0f, true);
}

void ArenaHud::_draw_play(Canvas& c) {
  const Brawl* b = view->brawl;
  if (!b) return;
  // The play frame comes with its own layer; meanwhile one line of the battle's state.
  std::string line;
  if (b->last_mode()) {
    line = qv::format(T::t("ar_left"), b->standing());
  } else {
    line = std::to_string(b->team_gems(view->my_team)) + " : " + std::to_string(b->team_gems(view->my_team ^ 1));
  }
  const Rect top{size.x * 0.5f - 200.0f, 14.0f, 400.0f, 52.0f};
  c.round_box(top, 14.0f, Color(0.07f, 0.05f, 0.03f, 0.62f));
  Ui::put(c, top, line, 28, Ui::CREAM, 3.0f);
  // The player's health under the line, filling from the left in both languages.
  if (const Brawl::Hero* me = view->my_hero(); me && me->alive && me->unit && !view->demo) {
    const float k = float(std::clamp(me->unit->hp / std::max(1.0, me->unit->max_hp), 0.0, 1.0));
    const Rect bar{size.x * 0.5f - 150.0f, 74.0f, 300.0f, 16.0f};
    c.round_box(bar, 8.0f, Color(0.07f, 0.05f, 0.03f, 0.7f), Ui::INK, 2.0f);
    if (k > 0.0f)
      c.round_box({bar.x + 2, bar.y + 2, (bar.w - 4) * k, bar.h - 4}, 6.0f,
                  k < 0.3f ? Color::rgb(0xE0483A) : Color::rgb(0x4CC96A));
  }
  if (view->phase == "over") {
    const bool won = view->celebrating() || (_result >= 0 && _result == view->my_team && !b->last_mode());
    const Rect r{size.x * 0.5f - 300.0f, size.y * 0.4f, 600.0f, 96.0f};
    const char* key = won ? (b->duo ? "ar_last_pair" : "ar_win") : (_result == -1 && !b->last_mode() ? "ar_draw" : "ar_lose");
    Ui::put(c, r, T::t(key), 64, won ? Ui::GOLD : Ui::CREAM, 5.0f, true);
  }
}

}  // namespace qv
