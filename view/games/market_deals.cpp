/*
 * Plays a game of matching pairs on a grid of cards, with larger or later boards following each
 * cleared one. deal shuffles the goods into tiles; a tap goes through press to turn, which opens a
 * card and judges the pair once two are open. Two countdowns run in _play: settle_t turns a failed
 * pair back, and deal_t leaves a pause before the next carpet. Both open and memory hold indexes
 * into tiles, so they are valid for one carpet only and are emptied at each deal. The autoplay
 * calls turn directly, after applying the same conditions as press.
 */
#include "view/games/market_deals.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

constexpr Color kCream = pal::AMBER_140, kGold = pal::AMBER_370, kSpark = pal::SAFFRON;

void sfx(std::string_view name, float db, double gap) {
  if (MiniSeams::now().play) MiniSeams::now().play(name, db, gap);
}

}  // namespace

void MarketDeals::_setup() {
  count_key = "mg_count_deals";
  combo_gap = 6.0;
  _scene();
  deal();
}

void MarketDeals::_scene() {
  desert({-30, 140, 0}, true);
  const Color wood = Art::color("#8A5A32"), dark = Art::color("#5E3A1E");
  const glm::vec3 at{-1.0f, 0, -1.7f};
  // The counter with its top, four posts and a roof board.
  Art::box(*this, {3.0f, 0.95f, 0.9f}, at + glm::vec3(0, 0.475f, 0), wood);
  Art::box(*this, {3.2f, 0.08f, 1.05f}, at + glm::vec3(0, 0.99f, 0.02f), dark);
  for (float x : {-1.45f, 1.45f})
    for (float z : {-0.4f, 0.4f}) Art::box(*this, {0.12f, 2.6f, 0.12f}, at + glm::vec3(x, 1.3f, z), dark);
  Art::box(*this, {3.3f, 0.08f, 1.1f}, at + glm::vec3(0, 2.62f, 0), wood);
  // The awning: eight boards across, the red ones raised a little.
  for (int i = 0; i < 8; ++i) {
    const bool red = i % 2 == 0;
    // Boards 0.42 wide stand 0.4 apart and so overlap by 0.02. The different heights keep the
    // overlapping faces out of one plane.
    const float x = -1.4f + 0.4f * float(i);
    Art::box(*this, {0.42f, 0.05f, 1.0f}, at + glm::vec3(x, red ? 2.74f : 2.7f, 0.75f),
             Art::color(red ? "#D9483A" : "#F3EAD6"), glm::vec3(18, 0, 0));
  }
  auto pot = [&](const char* name, glm::vec3 pos, float scale, float turn) {
    auto n = Art::prop(std::string(Art::NATURE) + name + ".glb", MapView::POT);
    n->position = pos;
    n->scale = glm::vec3(scale);
    n->rotation = glm::angleAxis(glm::radians(turn), glm::vec3(0, 1, 0));
    add_child(n);
  };
  pot("pot_large", at + glm::vec3(-0.9f, 1.03f, 0.05f), 1.6f, 20);
  pot("pot_small", at + glm::vec3(-0.3f, 1.03f, 0.15f), 1.8f, -15);
  auto chest = Art::prop(std::string(Art::PROPS) + "chest_gold.glb");
  chest->position = at + glm::vec3(0.65f, 1.03f, 0.1f);
  chest->scale = glm::vec3(0.6f);
  chest->rotation = glm::angleAxis(glm::radians(-12.0f), glm::vec3(0, 1, 0));
  add_child(chest);
  auto barrel = Art::prop(std::string(Art::PROPS) + "barrel_small.glb");
  barrel->position = at + glm::vec3(1.95f, 0, 0.2f);
  add_child(barrel);
  put_fighter({-2.3f, 0, -0.3f}, {1, 0, 6}, 1.0f, "Idle");
  put_camera({1.6f, 2.0f, 5.6f}, {1.6f, 1.6f, 0}, 50);
}

void MarketDeals::_reset() {
  // The board index must be back at 0 before deal reads it. Clearing both countdowns keeps one
  // left from the last round from acting on the new carpet.
  board = 0;
  settle_t = 0;
  deal_t = 0;
  think = 0.4;
  deal();
}

// ---- dealing

float MarketDeals::card_size() const {
  const float cols = float(size.cols), rows = float(size.rows);
  // The largest square that fits both ways, up to CARD_MAX. Four columns by three rows would allow
  // 184.5 across and 177.3 down, so the cap of 124 decides; six by five would give 118.3 and
  // 100.8, so the height decides.
  return std::min({CARD_MAX, (AREA_W - CARD_GAP * (cols - 1)) / cols, (AREA_H - CARD_GAP * (rows - 1)) / rows});
}

Vec2 MarketDeals::block_corner() const {
  const Vec2 s = screen();
  // The area moves by half of the extra screen size: at 1600 x 900 it shifts by 160 and 90.
  const Vec2 area(AREA_X + (s.x - 1280) * 0.5f, AREA_Y + (s.y - 720) * 0.5f);
  const float c = card_size();
  const float bw = c * float(size.cols) + CARD_GAP * float(size.cols - 1);
  const float bh = c * float(size.rows) + CARD_GAP * float(size.rows - 1);
  // Centres the block in the area. Four by three cards of 124 measure 538 x 400, which puts the
  // corner at (591, 208) on a 1280 x 720 screen.
  return {area.x + (AREA_W - bw) * 0.5f, area.y + (AREA_H - bh) * 0.5f};
}

void MarketDeals::place() {
  const Vec2 o = block_corner();
  const float c = card_size();
  for (size_t i = 0; i < tiles.size(); ++i) {
    // Cards run row by row: with four columns, index 5 is column 1, row 1.
    const float col = float(int(i) % size.cols), row = float(int(i) / size.cols);
    tiles[i].rect = {o.x + col * (c + CARD_GAP), o.y + row * (c + CARD_GAP), c, c};
  }
}

void MarketDeals::deal() {
  // These lists index the old cards, so they go before the new ones are made.
  open.clear();
  memory.clear();
  tiles.clear();
  // Boards past the third repeat the last size.
  size = BOARDS[size_t(std::min(board, 2))];
  const int n = size.cols * size.rows;
  std::vector<int> deck;
  deck.reserve(size_t(n));
  // Goods 0 to n / 2 - 1 go in twice; twelve cards use goods 0 to 5. A board therefore needs an
  // even number of cards, and at most 20, as there are ten goods.
  for (int k = 0; k < 2; ++k)
    for (int g = 0; g < n / 2; ++g) deck.push_back(g);
  // Each position swaps with itself or a later one, so a position already passed stays fixed.
  for (int i = 0; i < n; ++i) std::swap(deck[size_t(i)], deck[size_t(rng.randi_range(i, n - 1))]);
  tiles.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    tiles[size_t(i)].good = deck[size_t(i)];
    // Later cards wait longer, so the carpet fills one card after the other. press ignores a card
    // until this has run down to 0.
    tiles[size_t(i)].in = Rules::DEAL_IN + Rules::DEAL_IN_EACH * float(i);
  }
  place();
}

// ---- play

void MarketDeals::_animate(double dt) {
  // A whole flip takes FLIP seconds: with 0.16 s, a frame of 0.04 s moves it by a quarter. The pop
  // below fades in 0.4 s.
  const float step = float(dt / FLIP), f = float(dt);
  for (Card& c : tiles) {
    c.flip = c.up ? std::min(1.0f, c.flip + step) : std::max(0.0f, c.flip - step);
    c.pop = std::max(0.0f, c.pop - 2.5f * f);
    c.in = std::max(0.0f, c.in - f);
  }
}

void MarketDeals::_play(double dt) {
  _animate(dt);
  if (settle_t > 0) {
    settle_t -= dt;
    if (settle_t <= 0) turn_back();
  }
  if (deal_t > 0) {
    // The next carpet is dealt here and not in turn, so the last pair has time to show its pop.
    deal_t -= dt;
    if (deal_t <= 0) {
      deal_t = 0;
      deal();
    }
  }
}

void MarketDeals::press(Vec2 at) {
  if (deal_t > 0) return;
  // The hit test uses the stored squares, so they are laid out again first in case the screen size
  // has changed.
  place();
  for (size_t i = 0; i < tiles.size(); ++i) {
    const Card& c = tiles[i];
    // A running settle_t does not block taps: turn puts the failed pair back first. The two cards
    // of that pair are still up, so tapping them does nothing.
    if (c.rect.contains(at) && !c.up && !c.matched && c.in <= 0) {
      turn(int(i));
      return;
    }
  }
}

void MarketDeals::turn_back() {
  // turn also calls this before the time is up. Were the countdown left running, it would turn
  // back the card opened next.
  settle_t = 0;
  for (int i : open)
    if (!tiles[size_t(i)].matched) tiles[size_t(i)].up = false;
  open.clear();
}

void MarketDeals::turn(int i) {
  if (open.size() >= 2) turn_back();
  Card& c = tiles[size_t(i)];
  c.up = true;
  // The old value must be saved before seen is set, because the judgement below asks whether the
  // card was known before this turn.
  c.was_seen = c.seen;
  c.seen = true;
  open.push_back(i);
  // Cards turned by the player are noted too, so the autoplay can take over in the middle of a
  // carpet.
  memory[i] = c.good;
  sfx("card", -8.0f, 0.04);
  if (open.size() < 2) return;
  Card& a = tiles[size_t(open[0])];
  Card& b = tiles[size_t(open[1])];
  const Vec2 mid = (a.rect.center() + b.rect.center()) * 0.5f - Vec2(0.0f, 30.0f);
  if (a.good != b.good) {
    settle_t = SETTLE;
    // Two cards seen for the first time cost nothing when they differ. It counts as a miss only if
    // at least one had been turned before.
    if (a.was_seen || b.was_seen) missed(mid, "mg_slip");
    return;
  }
  a.matched = b.matched = true;
  a.pop = b.pop = 1.0f;
  // Both erases read open, so they must come before it is cleared.
  memory.erase(open[0]);
  memory.erase(open[1]);
  open.clear();
  ++count;
  good(Rules::DEAL, mid, T::t("mg_deal"));
  if (hud) {
    hud->burst(a.rect.center(), {kSpark, Color::white()}, 10, 240, 7);
    hud->burst(b.rect.center(), {kSpark, Color::white()}, 10, 240, 7);
  }
  sfx("coin", -3.0f, 0.05);
  if (!std::all_of(tiles.begin(), tiles.end(), [](const Card& t) { return t.matched; })) return;
  t_left += CLEAR_TIME;
  if (hud) {
    char tail[48];
    // In Arabic a left-to-right mark goes before the plus sign, to keep the sign and the number in
    // order.
    std::snprintf(tail, sizeof tail, "  %s+%d %s", T::arabic() ? "\u200E" : "", int(CLEAR_TIME),
                  std::string(T::t("mg_seconds")).c_str());
    const Vec2 s = screen();
    hud->pop({s.x * 0.5f + 160, s.y * 0.5f}, std::string(T::t("mg_cleared")) + tail, true, pal::GREEN_220);
  }
  sfx("reward", -2.0f, 0.05);
  // turn only moves on to the next board and starts the pause; while it lasts, press and autoplay
  // do nothing.
  ++board;
  deal_t = NEXT_DEAL;
}

void MarketDeals::autoplay(double dt) {
  think -= dt;
  if (think > 0 || deal_t > 0 || settle_t > 0) return;
  think = fx_rng.randf_range(0.6, 1.0);
  std::vector<int> cand;
  for (size_t i = 0; i < tiles.size(); ++i)
    if (!tiles[i].up && !tiles[i].matched && tiles[i].in <= 0) cand.push_back(int(i));
  if (cand.empty()) return;
  // Picks at random among cards never seen, or among all candidates if there are none. It needs a
  // non-empty cand, which the check above ensures, or the modulo would divide by zero.
  auto fallback = [&] {
    std::vector<int> fresh;
    for (int i : cand)
      if (!tiles[size_t(i)].seen) fresh.push_back(i);
    const std::vector<int>& from = fresh.empty() ? cand : fresh;
    return from[size_t(fx_rng.randi() % from.size())];
  };
  if (open.size() == 1) {
    const int want = tiles[size_t(open[0])].good;
    for (int i : cand) {
      auto it = memory.find(i);
      // Only one other card carries the wanted good, so the 85 % chance is rolled at most once.
      // When it fails, the autoplay falls back to a random pick.
      if (it != memory.end() && it->second == want && fx_rng.randf() < 0.85) {
        turn(i);
        return;
      }
    }
    turn(fallback());
    return;
  }
  // With no card open, look for two remembered cards of the same good. Only the first is turned
  // here; a later call finds its partner through the branch above.
  for (size_t a = 0; a < cand.size(); ++a) {
    auto ia = memory.find(cand[a]);
    if (ia == memory.end()) continue;
    for (size_t b = a + 1; b < cand.size(); ++b) {
      auto ib = memory.find(cand[b]);
      if (ib == memory.end() || ib->second != ia->second) continue;
      if (fx_rng.randf() < 0.85) {
        turn(cand[a]);
        return;
      }
    }
  }
  turn(fallback());
}

// ---- drawing

Rect MarketDeals::carpet_rect() const {
  // Reads the first card, so tiles must not be empty; draw_play checks that beforehand.
  float x0 = tiles.front().rect.x, y0 = tiles.front().rect.y, x1 = x0, y1 = y0;
  for (const Card& c : tiles) {
    x0 = std::min(x0, c.rect.x);
    y0 = std::min(y0, c.rect.y);
    x1 = std::max(x1, c.rect.right());
    y1 = std::max(y1, c.rect.bottom());
  }
  return Rect{x0, y0, x1 - x0, y1 - y0}.grown(22);
}

void MarketDeals::draw_play(Canvas& ci) {
  if (tiles.empty()) return;
  place();
  const Rect carpet = carpet_rect();
  Ui::shadow(ci, carpet, 18, 10, 0.4f);
  Ui::box(ci, carpet, Color::rgb(0x7A2620), 18, Ui::INK, 4);
  ci.round_box(carpet.grown(-8), 12, Color::clear(), kGold, 3);
  for (const Card& c : tiles) {
    // A card grows to full size over the last 0.25 s of its delay: with 0.1 s left it is at 0.6.
    const float dealt = 1 - std::clamp(c.in / 0.25f, 0.0f, 1.0f);
    if (dealt <= 0) continue;
    const float grow = c.pop > 0 ? 1 + 0.12f * Ui::bump(1 - c.pop) : 1.0f;
    // The cosine makes the card look as if it turns: full width at flip 0, 0.71 at 0.25, a sliver
    // at 0.5 and full again at 1. The face replaces the back past 0.5, when the card is at its
    // thinnest.
    const float sx = std::max(0.04f, std::fabs(std::cos(m::PI_F * c.flip))) * grow * dealt;
    const float sy = grow * dealt;
    const Vec2 mid = c.rect.center();
    const Rect r{mid.x - c.rect.w * sx * 0.5f, mid.y - c.rect.h * sy * 0.5f, c.rect.w * sx, c.rect.h * sy};
    const float s = 0.34f * c.rect.w;
    auto face = [&](float alpha) {
      // Scales about the card's middle, so the picture narrows along with the card.
      ci.push_transform(Affine::translate(mid) * Affine::scale(sx, sy) * Affine::translate(-mid));
      draw_good(ci, c.good, mid, s, alpha);
      ci.pop_transform();
    };
    if (c.matched && c.pop <= 0) {
      Ui::box(ci, r, kCream.darkened(0.25f), 14, Color(0, 0, 0, 0.35f), 3);
      face(0.45f);
    } else if (c.flip > 0.5f) {
      Ui::box(ci, r, kCream, 14, Ui::INK, 4);
      face(1.0f);
    } else {
      Ui::box(ci, r, Color::rgb(0x2E5FA8), 14, Ui::INK, 4);
      // The inner frame lies 9 px in on each side, so a card 20 px wide would leave only 2 px for
      // it.
      if (r.w > 20) ci.round_box(r.grown(-9), 9, Color::rgb(0x244C88), kGold, 2);
      ci.push_transform(Affine::translate(mid) * Affine::scale(sx, sy) * Affine::translate(-mid));
      Ui::star(ci, mid, 0.18f * c.rect.w, kGold);
      ci.pop_transform();
    }
  }
}

void MarketDeals::draw_good(Canvas& ci, int good, Vec2 c, float s, float alpha) {
  const std::string_view name = GOODS[size_t(good)];
  auto col = [alpha](uint32_t rgb) { return Color::rgb(rgb).with_alpha(alpha); };
  // The first five names in GOODS are drawn as icons by name and the others by the branches below,
  // so the order of that list matters.
  if (good < 5) {
    Ui::icon(ci, name, c, 2.2f * s, Color(1, 1, 1, alpha));
  } else if (name == "dates") {
    const Vec2 at[3] = {{-0.55f, 0.15f}, {0.0f, -0.12f}, {0.55f, 0.15f}};
    const float tilt[3] = {-0.5f, 0.05f, 0.55f};
    for (int i = 0; i < 3; ++i) {
      const Vec2 p = c + at[i] * s;
      ci.oval(p + Vec2(0.0f, 0.06f * s), 0.33f * s, 0.52f * s, col(0x2A1408), tilt[i]);
      ci.oval(p, 0.31f * s, 0.5f * s, col(0x6B3218), tilt[i]);
      ci.oval(p + Vec2(-0.1f * s, -0.2f * s), 0.07f * s, 0.2f * s, Color(1, 0.85f, 0.7f, 0.35f * alpha), tilt[i]);
    }
  } else if (name == "dallah") {
    s *= 0.74f;  // spout to handle, it would spill over the card at full size
    c.y += 0.2f * s;
    const Color gold = col(0xE8B23A), deep = col(0xA8741E), ink = col(0x3A2410);
    // Spout, long and rising to the left.
    const Vec2 spout[4] = {c + Vec2(-0.35f, 0.25f) * s, c + Vec2(-1.15f, -0.55f) * s, c + Vec2(-1.0f, -0.62f) * s,
                           c + Vec2(-0.3f, 0.0f) * s};
    ci.polygon(spout, deep);
    // Handle to the right.
    ci.arc(c + Vec2(0.55f, -0.05f) * s, 0.42f * s, -1.3f, 1.5f, ink, 0.14f * s);
    // Neck tapering up from the body.
    const Vec2 neck[4] = {c + Vec2(-0.42f, 0.1f) * s, c + Vec2(0.42f, 0.1f) * s, c + Vec2(0.22f, -0.6f) * s,
                          c + Vec2(-0.22f, -0.6f) * s};
    ci.polygon(neck, gold);
    ci.circle(c + Vec2(0.0f, 0.45f) * s, 0.55f * s, gold);
    ci.circle(c + Vec2(-0.18f, 0.3f) * s, 0.16f * s, Color(1, 1, 0.85f, 0.45f * alpha));
    ci.line(c + Vec2(-0.5f, 0.45f) * s, c + Vec2(0.5f, 0.45f) * s, deep, 0.08f * s);
    // The pointed lid and its knob.
    const Vec2 lid[3] = {c + Vec2(-0.3f, -0.58f) * s, c + Vec2(0.3f, -0.58f) * s, c + Vec2(0.0f, -1.0f) * s};
    ci.polygon(lid, ink);
    ci.circle(c + Vec2(0.0f, -1.04f) * s, 0.1f * s, ink);
  } else if (name == "pearl") {
    ci.circle(c + Vec2(0.08f, 0.12f) * s, 0.58f * s, col(0x1E2F5A));
    ci.circle(c, 0.5f * s, col(0xF7F4EE));
    ci.circle(c + Vec2(0.06f, 0.08f) * s, 0.36f * s, col(0xE4E0DA));
    ci.circle(c + Vec2(-0.17f, -0.18f) * s, 0.12f * s, col(0xFFC6DA));
  } else if (name == "spice") {
    const uint32_t heap[3] = {0xE0532A, 0xF2B233, 0x8E1E1E};
    for (int i = 0; i < 3; ++i) {
      const Vec2 p = c + Vec2(0.84f * float(i - 1), 0.12f) * s;
      // The angles from pi to 2 pi give the upper half of the disc, a heap that rises over its
      // bowl.
      ci.sector(p, 0.4f * s, m::PI_F, 2 * m::PI_F, col(heap[i]));
      ci.circle(p + Vec2(-0.1f, -0.2f) * s, 0.06f * s, Color(1, 1, 1, 0.3f * alpha));
      ci.fill_round_rect({p.x - 0.4f * s, p.y, 0.8f * s, 0.32f * s}, 0.08f * s, col(0x7A4A26));
      ci.line({p.x - 0.34f * s, p.y + 0.07f * s}, {p.x + 0.34f * s, p.y + 0.07f * s}, col(0xA8703E), 0.05f * s);
    }
  } else {
    const uint32_t bolt[3] = {0x7B3FA8, 0x1E9C96, 0xC8323A};
    for (int i = 0; i < 3; ++i) {
      // The bolts stack from the bottom up, each narrower than the one below: 1.5, 1.36 and 1.22
      // times s.
      const float y = c.y + (0.45f - 0.42f * float(i)) * s;
      const float w = (1.5f - 0.14f * float(i)) * s;
      ci.fill_round_rect({c.x - w * 0.5f, y - 0.2f * s, w, 0.4f * s}, 0.16f * s, col(bolt[i]));
      ci.circle({c.x + w * 0.5f - 0.16f * s, y}, 0.13f * s, col(bolt[i]).darkened(0.3f));
      ci.line({c.x - w * 0.42f, y - 0.05f * s}, {c.x + w * 0.3f, y - 0.05f * s}, Color(1, 1, 1, 0.35f * alpha),
              0.05f * s);
    }
  }
}

}  // namespace qv
