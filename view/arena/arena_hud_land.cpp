// The landing map of the last-knight modes: where the player taps a landing
// point, sees where the others are going and confirms with "Land!". The same
// place for every control in both languages; in Arabic only the texts align
// to the other side.
#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "core/qmath.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/arena/arena_view.hpp"

namespace qv {

namespace {
constexpr Color DARK_BROWN = Color::rgb(0x3A2616);
constexpr Color CRATE_BLUE = Color::rgb(0x6FB4FF);
constexpr Color GUARD_RED = pal::RED_490;
constexpr Color CARAVAN_GOLD = Color::rgb(0xE8B64C);
}  // namespace

// A square centred across the screen, with its bottom at least 12 above the screen's. At 1280 by
// 720 the side is min(616, 600) = 600 and x is 340; at 640 tall the side is 536 and the bottom is
// 628.
Rect ArenaHud::_land_map_rect() const {
  const float side = std::min(size.y - 104.0f, 600.0f);
  return {size.x * 0.5f - side * 0.5f, 92.0f, side, side};
}

Rect ArenaHud::_land_go_rect() const { return {size.x - 278.0f, size.y - 112.0f, 250.0f, 84.0f}; }

// Turns a map key into its picture's name with each '+' replaced: "a+b" becomes "minimap/a_b". The
// landing map and the minimap both load through it, so they share one naming rule.
std::string ArenaHud::minimap_name(std::string_view key) {
  std::string k(key);
  std::replace(k.begin(), k.end(), '+', '_');
  return "minimap/" + k;
}

// Screen to ground, the inverse of the `at` lambda in _draw_land; change both together or taps
// land beside their pins. With half 45 and a map 600 wide at x 340, a tap at x 640 gives 300 / 600
// * 90 - 45 = 0, the middle.
Vec2 ArenaHud::_land_point(Vec2 pos) const {
  const Rect r = _land_map_rect();
  const float half = view && view->brawl ? float(view->brawl->map.half) : 45.0f;
  return {(pos.x - r.x) / r.w * (2.0f * half) - half, (pos.y - r.y) / r.h * (2.0f * half) - half};
}

void ArenaHud::_land_tap(Vec2 pos) {
  if (!view) return;
  // A refused point plays no tick; it restarts the "land" age, from which _draw_land shakes the
  // map.
  if (view->choose_land(_land_point(pos)))
    view->feedback->play("tick", -10.0f, 0.05);
  else
    _refused["land"] = 0.0;
}

// `at` is the tip, on the chosen ground; the head floats 1.5 * s above it, 25.5 for the player's
// size of 17. The ink goes down first and shows as a rim. A pin whose spring has not opened yet
// has s at 0 or below and is skipped.
void ArenaHud::_land_pin(Canvas& c, Vec2 at, Color col, std::string_view def_id, float s) {
  if (s <= 0.0f) return;
  const Vec2 head = at + Vec2{0.0f, -1.5f * s};
  const Vec2 tri[3] = {at, head + Vec2{-0.7f * s, 0.5f * s}, head + Vec2{0.7f * s, 0.5f * s}};
  c.polygon(tri, Ui::INK);
  c.circle(head, s + 2.5f, Ui::INK);
  c.circle(head, s, col);
  if (auto it = portraits.find(def_id); it != portraits.end() && it->second) {
    const float side = 1.7f * s;
    c.image(it->second, {head.x - side * 0.5f, head.y - side * 0.5f, side, side});
  }
}

void ArenaHud::_draw_land(Canvas& c, const Brawl& b) {
  const bool ar = T::arabic();
  const Align start = ar ? Align::Right : Align::Left;
  // 1. Veil, title and hint.
  c.fill_rect({0, 0, size.x, size.y}, Color(0.07f, 0.05f, 0.03f, 0.62f));
  Ui::put(c, {0, 8, size.x, 50}, T::t("ar_land_title"), 40, Ui::GOLD, 3.0f);
  Ui::put(c, {0, 56, size.x, 28}, T::t("ar_land_hint"), 18, Ui::CREAM, 2.0f);
  // 2. The map square, shaking after a refused tap.
  Rect r = _land_map_rect();
  if (auto it = _refused.find("land"); it != _refused.end()) {
    const float a = float(it->second);
    // The shake fades out in a quarter second: at age 0.125 its reach is 6 * 0.5 = 3. What is
    // drawn from r moves with it, while _land_point keeps using the resting square.
    r.x += std::sin(60.0f * a) * 6.0f * std::max(0.0f, 1.0f - 4.0f * a);
  }
  // 3. Frame and picture.
  c.round_box({r.x - 6, r.y - 6, r.w + 12, r.h + 12}, 14.0f, DARK_BROWN, Ui::GOLD, 4.0f);
  if (TexturePtr pic = Ui::tex(minimap_name(b.map.key))) c.image(pic, r);
  // 4. Ground to screen.
  const float half = float(b.map.half);
  const float px = r.w / (2.0f * half);
  auto at = [&](Vec2 p) { return Vec2{r.x + (p.x + half) * px, r.y + (p.y + half) * px}; };
  // 5. Hazards.
  if (b.flood) _draw_bed(c, b, r, true);
  if (b.aflaj) _draw_channels(c, b, r, 1.7f);
  if (b.caravan && !b.van_gone) caravan_icon(c, at(b.van_pos()), 1.7f);
  // 6. The ground's idea line.
  const std::string idea_key = "ar_idea_" + b.map.name;
  if (T::has(idea_key)) {
    const Rect band{r.x, r.bottom() - 30.0f, r.w, 30.0f};
    c.fill_rect(band, Color(0.05f, 0.03f, 0.02f, 0.72f));
    const std::string line = qv::format("%s · %s", T::t("ar_map_" + b.map.name), T::t(idea_key));
    // The line shrinks a point at a time until it fits with 8 free on both sides, but stops at 11.
    int fs = 16;
    while (fs > 11 && Ui::ink(Ui::font_for(fs), line, fs).w > band.w - 16.0f) --fs;
    Ui::put(c, band, line, fs, pal::AMBER_180);
  }
  // 7. The safe square.
  Rect zr;
  if (!b.zones.empty()) {
    const Brawl::Zone& z = b.zones[0];
    const Vec2 zc = at(z.c);
    const float zh = float(z.half) * px;
    zr = {zc.x - zh, zc.y - zh, 2 * zh, 2 * zh};
    // A zone may reach beyond the map. Clipping it first, with sizes held at 0 or more, keeps the
    // red bands and the frame inside the picture.
    const float x0 = std::max(zr.x, r.x), y0 = std::max(zr.y, r.y);
    const float x1 = std::min(zr.right(), r.right()), y1 = std::min(zr.bottom(), r.bottom());
    zr = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    const Color red(0.3f, 0.06f, 0.04f, 0.5f);
    c.fill_rect({r.x, r.y, r.w, zr.y - r.y}, red);
    c.fill_rect({r.x, zr.bottom(), r.w, r.bottom() - zr.bottom()}, red);
    // The side bands are as tall as the safe square, not the map, because red laid twice over the
    // corners would come out darker.
    c.fill_rect({r.x, zr.y, zr.x - r.x, zr.h}, red);
    c.fill_rect({zr.right(), zr.y, r.right() - zr.right(), zr.h}, red);
    c.stroke_rect(zr, Color(1, 1, 1, 0.9f), 3.0f);
  }
  // 8. Crates and guards.
  for (size_t i = 0; i < b.heroes.size(); ++i) {
    const Brawl::Hero& h = *b.heroes[i];
    if (!h.alive || h.is_knight() || !h.unit) continue;
    const Vec2 p = at(h.unit->pos);
    if (h.npc == "crate" && h.def_id != "load") {
      c.fill_rect({p.x - 6, p.y - 6, 12, 12}, Ui::INK);
      c.fill_rect({p.x - 4.5f, p.y - 4.5f, 9, 9}, CRATE_BLUE);
    } else if (h.npc == "guard") {
      const float s = h.def_id == "giant" ? 9.0f : 6.0f;
      const Vec2 ink[4] = {{p.x, p.y - s - 2}, {p.x + s + 2, p.y}, {p.x, p.y + s + 2}, {p.x - s - 2, p.y}};
      const Vec2 dia[4] = {{p.x, p.y - s}, {p.x + s, p.y}, {p.x, p.y + s}, {p.x - s, p.y}};
      c.polygon(ink, Ui::INK);
      c.polygon(dia, GUARD_RED);
    }
  }
  // 9. The others' pins, popping in on their time.
  for (const auto& pick : view->land_picks) {
    // A pick with a later time is not shown yet. The player's own is left to step 10, so it lies
    // above the others.
    if (pick.t > view->phase_t || pick.idx == view->player) continue;
    const Brawl::Hero* h = b.hero(pick.idx);
    // The spring's input passes 1 half a second after the pick's time.
    const float s = 11.0f * Ui::spring(float((view->phase_t - pick.t) * 2.0));
    _land_pin(c, at(pick.at), ArenaView::RED, h ? h->def_id : "", s);
  }
  // 10. The player's pin.
  if (view->has_land_at()) {
    const Vec2 p = at(view->land_at);
    c.circle_line(p, 14.0f + 4.0f * std::sin(6.0f * float(_clock)), Ui::GOLD, 3.0f);
    const Brawl::Hero* me = view->my_hero();
    _land_pin(c, p, Ui::GOLD, me ? me->def_id : "", 17.0f);
  }
  if (!b.zones.empty()) {
    // 11. The safe square's label, on top of the square or just inside it.
    const std::string_view safe = T::t("ar_land_safe");
    const float w = Ui::ink(Ui::font_for(18), safe, 18).w + 26.0f;
    float ly = zr.y - 27.0f;
    // Near the map's top the label moves inside the square: with r.y 92 and zr.y 100, ly would be
    // 73, under 94, so it becomes 101.5.
    if (ly < r.y + 2.0f) ly = zr.y + 1.5f;
    const Rect plate{zr.x - 1.5f, ly, w, 28.0f};
    c.round_box(plate, 8.0f, Color::white(), Ui::INK, 3.0f);
    Ui::put(c, plate, safe, 18, Ui::INK);
  }
  // 12. The legend at the left edge.
  struct Row {
    const char* id;
    Color col;
  };
  std::vector<Row> rows = {{"you", Ui::GOLD}, {"others", ArenaView::RED}, {"crates", CRATE_BLUE}, {"guards", GUARD_RED}};
  if (b.caravan) rows.push_back({"caravan", CARAVAN_GOLD});
  // Labels start at 60 and may reach 16 short of the map: with r.x at 340 that is 264, under the
  // cap of 270.
  const float lw = std::min(r.x - 76.0f, 270.0f);
  for (size_t i = 0; i < rows.size(); ++i) {
    const float y = r.y + 24.0f + 46.0f * float(i);
    if (std::string_view(rows[i].id) == "caravan") {
      caravan_icon(c, {26.0f + 12.0f, y}, 1.5f);
      c.circle({38.0f, y}, 12.0f, Ui::INK);
      c.circle({38.0f, y}, 9.0f, rows[i].col);
    } else {
      c.circle({38.0f, y}, 12.0f, Ui::INK);
      c.circle({38.0f, y}, 9.0f, rows[i].col);
    }
    const std::string key = std::string("ar_lg_") + rows[i].id;
    const std::string_view label = T::t(key);
    int fs = 21;
    while (fs > 13 && Ui::ink(Ui::font_for(fs), label, fs).w > lw) --fs;
    // Right-aligned labels take their column's right end as their anchor.
    Ui::label(c, {ar ? 60.0f + lw : 60.0f, y + 8.0f}, label, fs, Ui::CREAM, lw, start, true);
  }
  // 13. The clock above the button.
  const Rect go = _land_go_rect();
  const Vec2 cc{go.center().x, r.y + 150.0f};
  const double left = view->land_left();
  c.circle(cc, 62.0f, Color(0.07f, 0.05f, 0.03f, 0.85f));
  // The arc shows the share of LAND_PICK still left, starting from the top because of the quarter
  // turn taken off. The clamp keeps it within one full turn.
  const float sweep = float(std::clamp(left / ArenaView::LAND_PICK, 0.0, 1.0)) * m::TAU_F;
  if (sweep > 0.001f) c.arc(cc, 58.0f, -m::TAU_F / 4.0f, -m::TAU_F / 4.0f + sweep, Ui::GOLD, 8.0f);
  // Rounding up shows 1 while 0.2 seconds remain and 0 once the time is out.
  Ui::put(c, {cc.x - 60, cc.y - 40, 120, 80}, std::to_string(int(std::ceil(std::max(0.0, left)))), 60, Ui::CREAM,
          3.0f);
  // 14. "Land!".
  Ui::button(c, 7301, go, Ui::GREEN, T::t("ar_land_go"), 34);
}

}  // namespace qv
