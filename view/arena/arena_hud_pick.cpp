// The hero pick screen, the oath slot and picker, the vendetta panel, the
// emote menu and the search and connection panels: they paint nothing yet.
#include <algorithm>

#include "view/arena/arena_hud.hpp"

namespace qv {

Rect ArenaHud::_card_rect(int i) const {
  constexpr float x0 = 14.0f + ART_W + 14.0f, gap = 10.0f;
  const float w = (size.x - 14.0f - x0 - 5.0f * gap) / 6.0f;
  return {x0 + float(i % 6) * (w + gap), 108.0f + float(i / 6) * 148.0f, w, 138.0f};
}

Rect ArenaHud::_under_rect(int i) const {
  constexpr float x0 = 14.0f + ART_W + 14.0f, oath_w = 250.0f;
  const float top = _card_rect(11).y + _card_rect(11).h + 12.0f;
  const float h = _fight_rect().y - 12.0f - top;
  const float all = size.x - 14.0f - x0;
  const float daily = std::clamp(0.32f * all, 270.0f, 340.0f);
  const float stats = all - oath_w - daily - 24.0f;
  if (i == 1) return {x0 + stats + 12.0f, top, oath_w, h};
  if (i == 2) return {x0 + stats + oath_w + 24.0f, top, daily, h};
  return {x0, top, stats, h};
}

Rect ArenaHud::_oath_tile(int i) const {
  constexpr float w = 236.0f, gap = 12.0f;
  const float x0 = (size.x - (5.0f * w + 4.0f * gap)) * 0.5f;
  return {x0 + float(i % 5) * (w + gap), 128.0f + float(i / 5) * 232.0f, w, 220.0f};
}

// The mode plate's place comes with the pick screen's painting.
Rect ArenaHud::_mode_rect(int) const { return {}; }

void ArenaHud::_draw_pick(Canvas&) {}
void ArenaHud::_pick_tap(Vec2) {}
void ArenaHud::_draw_search(Canvas&) {}
void ArenaHud::_draw_net_state(Canvas&) {}
void ArenaHud::_draw_emote(Canvas&) {}
void ArenaHud::_draw_vendetta(Canvas&, const Brawl&, const Brawl::Hero&) {}

}  // namespace qv
