// What the arena layer paints once a battle is decided: the final blow's
// bars and flash, the last-knight celebration and the results screen, with
// the rank bar, the daily box and the ranked tag the pick screen shares. In
// Arabic only the texts' alignment, the rewards plate's order and the ranked
// tag's icon side flip; the layout stays.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/format.hpp"
#include "game/arena_rank.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "text/text.hpp"
#include "ui/share_card.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/arena/arena_view.hpp"
#include "view/battle/hud.hpp"

namespace qv {

namespace {

// Paints the stages after a decided battle afresh from the view's and the battle's numbers. Time
// comes from final_blow for the blow and from _result_age for the celebration and the results,
// where fixed age marks let the pieces in one after another. _draw_result takes its wording and
// row order from _result_texts, which rebuilds them only when a key of their inputs changes, and
// places its lines with _result_row. _result_table and _toast_at measure with those same two, so
// they agree with what is painted. The button boxes all hang on _can_watch, which decides between
// two and three buttons.
constexpr Color rgb(uint32_t v) { return Color::rgb(v); }
const Color BAR_INK{0.05f, 0.03f, 0.02f, 0.92f};

// Callers pass raw ramps such as 3 * (age - 0.9): below zero before the start and above one after
// the end, so this cut is what holds a fade at nothing or at full.
float clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }

// Takes "#" and six hex digits, so "#FFD88A" gives 0xFFD88A. Text of another length or without the
// "#" falls back to gold before the number is read.
Color rank_col(std::string_view hex) {
  if (hex.size() != 7 || hex[0] != '#') return Ui::GOLD;
  return Color::rgb(uint32_t(std::stoul(std::string(hex.substr(1)), nullptr, 16)));
}

// Text in `r` from its reading side: left in English, right in Arabic.
void side_text(Canvas& ci, const Rect& r, std::string_view s, int px, Color col) {
  const bool rtl = T::arabic();
  // A label is placed by its baseline, so the line is centred by eye: 0.36 of the size below the
  // box's middle. A box at y 100, 24 high, with size 20 gives 100 + 12 + 7.2 = 119.2.
  const float base = r.y + r.h * 0.5f + float(px) * 0.36f;
  Ui::label(ci, {rtl ? r.x + r.w : r.x, base}, s, px, col, r.w, rtl ? Align::Right : Align::Left, false);
}

void top_bottom_bars(Canvas& ci, Vec2 size, float h) {
  if (h <= 0.0f) return;
  ci.fill_rect({0.0f, 0.0f, size.x, h}, BAR_INK);
  ci.fill_rect({0.0f, size.y - h, size.x, h}, BAR_INK);
}

// Scale about a point for the span of `draw`.
template <class F>
void scaled(Canvas& ci, Vec2 about, float k, F draw) {
  // The floor of 0.001 keeps a spring that starts at zero or dips below it from collapsing or
  // mirroring the picture. `draw` runs at once, between the push and the pop, so the lambdas can
  // capture locals by reference, and they use plain screen coordinates.
  ci.push_transform(Ui::mat(about, std::max(0.001f, k)));
  draw();
  ci.pop_transform();
}

// "+12" or "-3"; in Arabic a left-to-right mark keeps the sign in front.
std::string signed_num(int64_t v) {
  // Zero counts as a gain and reads "+0", which is also what a counting-up amount shows in its
  // first moments.
  const std::string n = v >= 0 ? "+" + std::to_string(v) : std::to_string(v);
  return T::arabic() ? "\u200E" + n : n;
}

std::string minutes(double secs) {
  // Whole seconds taken down, with negative times held at 0:00: 125.9 becomes 125 and reads 2:05.
  const int64_t s = std::max<int64_t>(0, int64_t(std::floor(secs)));
  return qv::format("%d:%02d", s / 60, s % 60);
}

}  // namespace

// ---- the final blow and the celebration ---------------------------------------------

void ArenaHud::_draw_blow(Canvas& ci) {
  if (!view) return;
  const double k = view->final_blow();
  // A negative value means no blow is running. Otherwise k is the share of the blow that has
  // passed, from 0 to 1.
  if (k < 0.0) return;
  // The share is turned back into seconds with the same length it was measured by, so the 0.25 s
  // slide of the bars and the 0.22 s flash last equally long for both kinds of blow.
  const double t = k * (view->blow_mine() ? ArenaView::BLOW_MINE : ArenaView::BLOW);
  // Kept for _draw_last_knight, which starts with the bars at their full 64 when this is set.
  // Without it the bars would close here and slide in a second time there.
  _bars_held = view->blow_crowns_me();
  float h = 64.0f * Ui::cubic(clamp01(t / 0.25));
  // Bars that aren't held shrink away over the last fifth of the blow: at k = 0.9 the factor is
  // 0.5, so 64 becomes 32.
  if (!_bars_held) h *= clamp01(5.0 * (1.0 - k));
  top_bottom_bars(ci, size, h);
  if (t < 0.22) {
    // The flash falls in a straight line to nothing at 0.22 s. For the player's own blow it starts
    // at 0.36 and stands at 0.18 after 0.11 s.
    const float a = (view->blow_mine() ? 0.36f : 0.24f) * float(1.0 - t / 0.22);
    ci.fill_rect({0.0f, 0.0f, size.x, size.y}, Color(1.0f, 0.95f, 0.82f, a));
  }
}

void ArenaHud::_draw_last_knight(Canvas& ci) {
  if (!view || !view->brawl) return;
  // The celebration's own clock, derived from the results' clock: it reaches WIN_SHOW just when
  // _result_age is 0.5, the moment the results title starts to grow. A change to that 0.5 has to
  // be made in both places.
  const double age = _result_age - 0.5 + ArenaView::WIN_SHOW;
  // A third of a second to fade in and the same to fade out. The pieces below multiply their own
  // ramps by this, so they all leave together.
  const float fade = clamp01(3.0 * age) * clamp01(3.0 * (ArenaView::WIN_SHOW - age));
  const float W = size.x, H = size.y;
  // 1.
  top_bottom_bars(ci, size, _bars_held ? 64.0f : 64.0f * clamp01(2.5 * age));
  // 2.
  if (age >= 0.25) {
    const bool duo = view->brawl->duo;
    const Vec2 about{W * 0.5f, 150.0f};
    scaled(ci, about, 0.55f + 0.5f * Ui::spring(float((age - 0.25) * 1.2)), [&] {
      Ui::put(ci, {W * 0.5f - 560.0f, 86.0f, 1120.0f, 130.0f}, T::t(duo ? "ar_last_pair" : "ar_last_one"), duo ? 96 : 112,
              Ui::GOLD.with_alpha(fade), 16.0f, true);
    });
    Ui::sparkles(ci, about, {420.0f, 70.0f}, float(_clock), 16, Ui::GOLD.with_alpha(fade));
  }
  // 3.
  const Brawl::Hero* me = view->my_hero();
  // The view may have no hero for the player. The headline still shows then, and only the name and
  // the knock-out line are left out.
  if (age >= 0.9 && me) {
    const float a = fade * clamp01(3.0 * (age - 0.9));
    Ui::label(ci, {W * 0.5f, H - 150.0f}, me->name, 40, Ui::CREAM.with_alpha(a), 800.0f);
  }
  if (age >= 1.2 && me) {
    const float a = fade * clamp01(3.0 * (age - 1.2));
    Ui::label(ci, {W * 0.5f, H - 106.0f}, T::f("ar_last_kos", me->kos), 24, rgb(0xFFD88A).with_alpha(a), 800.0f);
  }
}

// ---- the results screen ---------------------------------------------------------------

std::vector<int> ArenaHud::_result_rows(const Brawl& b) const {
  // Last mode lists at most eight rows, the gems mode both teams in full. The result holds hero
  // indices, not places, and its order is the order on screen.
  std::vector<int> rows;
  if (b.last_mode()) {
    const std::vector<int> order = b.ranking();
    const int me = view->player;
    for (size_t i = 0; i < order.size() && i < 7; ++i) rows.push_back(order[i]);
    // The player gets the eighth row if the first seven don't hold him: ranked 12th, he stands
    // right under the 7th. If he is already among them the 8th in rank takes that row, and if the
    // ranking lacks him altogether the table stays at seven.
    if (std::find(rows.begin(), rows.end(), me) == rows.end()) {
      if (std::find(order.begin(), order.end(), me) != order.end()) rows.push_back(me);
    } else if (order.size() > 7) {
      rows.push_back(order[7]);
    }
    return rows;
  }
  // The player's team comes first, and 1 - my_team relies on the teams being 0 and 1. With three
  // knights a side the second team starts at index 3, where _result_row opens its wider gap.
  for (int side : {view->my_team, 1 - view->my_team})
    for (const auto& h : b.heroes)
      if (h->is_knight() && h->team == side) rows.push_back(h->idx);
  return rows;
}

// Returns the layer's own store, not a copy, so the reference shows new contents after a later
// rebuild. The painting and the measuring of the table both call it, and an unchanged key makes
// the repeat calls cheap.
const ArenaHud::ResultTexts& ArenaHud::_result_texts(const Brawl& b) {
  ResultTexts& t = _res_texts;
  const Brawl::Hero* me = view->my_hero();
  int64_t kos = 0;
  // Folds knock-outs and survivors into one number that moves with either. A knight with 3
  // knock-outs who still stands adds 3 * 64 + 1 = 193, and a fall without a credited striker
  // lowers the sum by one.
  for (const auto& h : b.heroes) kos += h->kos * 64 + (h->alive ? 1 : 0);
  // Runs on with the battle while the player stands and freezes at his fall. Only its whole
  // seconds go into the key, so a running clock alone rebuilds the texts no more than once a
  // second.
  const double lasted = me ? (me->alive ? b.time : me->survived) : 0.0;
  // Must cover whatever the texts and rows below are built from, the language included. An input
  // used there but left out here would keep showing its old value until something else in the key
  // changed.
  const std::array<int64_t, 10> key = {view->place,
                                       _result,
                                       view->backed * 2 + (view->backed_won ? 1 : 0),
                                       int64_t(json_list(view->rank, "done").size()),
                                       T::arabic() ? 1 : 0,
                                       int64_t(std::floor(lasted)),
                                       kos,
                                       b.standing(),
                                       int64_t(b.heroes.size()),
                                       b.over ? 1 : 0};
  // `made` is needed for the first call, when the stored key holds no real inputs and could match
  // by chance.
  if (t.made && key == t.key) return t;
  t.made = true;
  t.key = key;
  const bool solo = b.last_mode();
  // Last mode is won by place and the gems mode by team. A negative _result is a draw, which
  // matters only in the gems branch; in last mode it isn't read for the title.
  if (solo ? view->place == 1 : _result == view->my_team)
    t.title = std::string(T::t("ar_win"));
  else if (solo)
    t.title = T::f("ar_place", view->place, b.duo ? Brawl::LAST / 2 : Brawl::LAST);
  else
    t.title = std::string(T::t(_result < 0 ? "ar_draw" : "ar_lose"));
  t.survival = T::f("ar_survived", minutes(lasted));
  // A backed knight who won comes first. Otherwise the knight still backed is named, and a
  // negative index or a missing hero adds nothing to the line.
  if (view->backed_won)
    t.survival += "   ·   " + T::f("ar_backed_won", ArenaRank::BACK);
  else if (const Brawl::Hero* k = view->backed >= 0 ? b.hero(view->backed) : nullptr)
    t.survival += "   ·   " + T::f("ar_backing", k->name);
  // One entry for each item of "done", with an empty text for an item that isn't a string. Leaving
  // such items out would shift the list, and _draw_result would pair a card's text with another
  // challenge's bonus.
  t.cards.clear();
  for (const auto& d : json_list(view->rank, "done"))
    t.cards.push_back(d.is_string() ? ArenaRank::challenge_text(d.get<std::string>()) : std::string());
  t.rows = _result_rows(b);
  t.order = b.ranking();
  return t;
}

Rect ArenaHud::_result_row(const Brawl& b, int i) const {
  const bool solo = b.last_mode();
  // Solo rows step by 28 + 4 = 32 and gems rows by 50 + 6 = 56. Solo row 7 starts at 162 + 12 +
  // 224 = 398 and ends at 426, above the challenge cards at 496; gems row 3 starts at 222 + 12 +
  // 168 + 10 = 412.
  const float row_h = solo ? 28.0f : 50.0f, step = row_h + (solo ? 4.0f : 6.0f);
  // The two gems teams stand 10 apart. Solo, the column heads stand clear
  // under the rank bar's name (Arabic's marks reach low under the line).
  const float y = (solo ? 162.0f : 222.0f) + 12.0f + step * float(i) + (!solo && i >= 3 ? 10.0f : 0.0f);
  return {(size.x - 940.0f) * 0.5f, y, 940.0f, row_h};
}

Rect ArenaHud::_result_table(const Brawl& b) {
  const ResultTexts& tx = _result_texts(b);
  int n = 0;
  // Counts only rows whose hero is found, just as _draw_result packs them, so the measured table
  // ends where the painted one does.
  for (int idx : tx.rows) n += b.hero(idx) != nullptr;
  // An empty table still measures as one row, because the index is held at 0 or above.
  const Rect last = _result_row(b, std::max(0, n - 1));
  // The 30 is the first row's y less 12 (y0 in _draw_result), less the 4 and 14 its column heads
  // are raised by. Moving the heads there means changing this too.
  const float top = _result_row(b, 0).y - 30.0f;  // the column heads
  return {last.x, top, last.w, last.bottom() - top};
}

Vec2 ArenaHud::_toast_at(const Brawl& b) {
  const Vec2 at = _share_rect().center() - Vec2{0.0f, 128.0f};
  const Rect box = ShareCard::toast_box(size, at);
  // The place near the share button is kept when there is no box to test or when the box misses
  // the table.
  if (box.empty() || box.intersect(_result_table(b)).empty()) return at;
  // Over the table's last rows: the top right corner, right of the title, holds nothing.
  return {size.x - 20.0f - box.w * 0.5f, 20.0f};
}

float ArenaHud::_survival_y() const {
  const size_t done = view ? json_list(view->rank, "done").size() : 0;
  // Cards are 32 high, 36 apart, and start at 496, so n cards end at 492 + 36n and this line
  // begins 6 lower: two cards end at 564 and the line stands at 570. Items without a usable text
  // count as well, since they keep their slot.
  return 498.0f + 36.0f * float(done);
}

// The early returns make this a timeline: title at 0.5 s, rank bar and rewards at 0.9, table at
// 1.1, cards at 1.2, buttons at 1.6. A block placed after a return can't start before that
// return's time, so the order in the code has to follow the order in time.
void ArenaHud::_draw_result(Canvas& ci, const Brawl& b) {
  if (!view) return;
  const double age = _result_age;
  const float W = size.x, H = size.y;
  const bool solo = b.last_mode();
  const Brawl::Hero* me = view->my_hero();
  // 1.
  ci.fill_rect({0.0f, 0.0f, W, H}, Color(0.08f, 0.05f, 0.03f, 0.4f + 0.26f * clamp01(1.6 * (age - 0.5))));
  // 2-3.
  const ResultTexts& tx = _result_texts(b);
  const bool won = solo ? view->place == 1 : _result == view->my_team;
  const std::string& title = tx.title;
  // Cream stays for a draw and for a last-mode place below first. Only a win turns the title gold,
  // and only a lost gems battle turns it red.
  Color tcol = Ui::CREAM;
  if (won)
    tcol = Ui::GOLD;
  else if (!solo && _result >= 0)
    tcol = rgb(0xFF8A7A);
  const float ty = solo ? 18.0f : 40.0f, tc = solo ? 70.0f : 92.0f;
  scaled(ci, {W * 0.5f, tc}, 0.6f + 0.5f * Ui::spring(float(1.3 * (age - 0.5))), [&] {
    Ui::put(ci, {W * 0.5f - 500.0f, ty, 1000.0f, 110.0f}, title, solo ? 60 : 92, tcol, solo ? 10.0f : 14.0f, true);
  });
  if (won) Ui::sparkles(ci, {W * 0.5f, 92.0f}, {330.0f, 60.0f}, float(_clock), 12, Ui::GOLD);
  // 4.
  if (!solo) {
    Ui::gem(ci, {W * 0.5f - 120.0f, 176.0f}, 18.0f);
    // The player's team stands on the left of the score whichever number it has.
    Ui::put(ci, {W * 0.5f - 100.0f, 150.0f, 200.0f, 52.0f},
            qv::format("%d : %d", b.team_gems(view->my_team), b.team_gems(1 - view->my_team)), 44, Ui::CREAM, 6.0f);
  }
  // 5. The rank bar and the rewards plate come at 0.9 s, the table at 1.1 s.
  if (age < 0.9) return;
  // 6-8.
  const float x = (W - 940.0f) * 0.5f;
  const float y0 = _result_row(b, 0).y - 12.0f;
  // The rank bar gets the time since it appeared, so its own waits count from there and not from
  // the start of the results.
  if (solo && !view->rank.empty()) _draw_rank(ci, {W * 0.5f, RANK_Y}, 380.0f, view->rank, age - 0.9);
  if (!view->paid.empty()) {
    // The plate's height is more than a look: _draw_paid tests it against 50 to choose its text
    // size and the streak line's place. The solo plate at 48 gets the line beside it, the gems
    // plate at 52 gets it underneath.
    _draw_paid(ci, solo ? Rect{W * 0.5f - 230.0f, 100.0f, 460.0f, 48.0f} : Rect{W * 0.5f - 580.0f, 148.0f, 420.0f, 52.0f},
               age - 0.9);
    if (const Json& g = _league_note(); !g.empty()) {
      // Remembers when the gain was first seen, with a negative value meaning not yet. A gain that
      // arrives at 3.0 s then plays from its beginning, while one already there at 0.9 s is held
      // back until 1.4 s.
      if (_res_lg_t < 0.0) _res_lg_t = age;
      Hud::league_note(ci, solo ? Rect{W * 0.5f - 280.0f, H - 178.0f, 560.0f, 66.0f} : Rect{W * 0.5f + 160.0f, 140.0f, 420.0f, 66.0f},
                       g, age - std::max(1.4, _res_lg_t), _clock, Hud::league_test);
    }
  }
  if (age < 1.1) return;
  // 9.
  const Color head = rgb(0xD8C8B0);
  // The heads and the row cells share the offsets 650, 740 and 850 from x, so a column has to be
  // moved in both places.
  Ui::put(ci, {x + 650.0f, y0 - 4.0f - 14.0f, 90.0f, 28.0f}, T::t("ar_kos"), 18, head);
  Ui::put(ci, {x + 740.0f, y0 - 4.0f - 14.0f, 110.0f, 28.0f}, T::t("ar_dealt"), 18, head);
  Ui::put(ci, {x + 850.0f, y0 - 4.0f - 14.0f, 80.0f, 28.0f}, T::t(solo ? "ar_marks" : "ar_gems"), 18, head);
  // 10-11.
  const std::vector<int>& rows = tx.rows;
  // With no ranking this is -1, so no row gets the star for being first.
  const int best = tx.order.empty() ? -1 : tx.order.front();
  // In an online battle that isn't over the damage column shows a dash in place of the number.
  const bool dealt_known = !(view->online() && !b.over);
  // Separate from i, so a row without a hero leaves no hole in the table. i still sets the delay,
  // and a row that hasn't begun to slide has already taken its slot.
  int shown = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Brawl::Hero* h = b.hero(rows[i]);
    if (!h) continue;
    // Rows start 0.08 s apart and take 0.2 s: row 5 starts at 1.5 s and is in place at 1.7 s. The
    // same ramp drives the fade and, eased, the slide of 60 from the right.
    const double s = std::clamp(5.0 * (age - 1.1 - 0.08 * double(i)), 0.0, 1.0);
    const float dx = (1.0f - Ui::cubic(float(s))) * 60.0f;
    const Rect r = _result_row(b, shown++).moved({dx, 0.0f});
    if (s <= 0.0) continue;
    const float a = float(s);
    const bool mine = h->idx == view->player;
    const Color fill = view->team_col(h->team).darkened(0.55f);
    ci.round_box(r, RESULT_ROUND, fill.with_alpha(0.92f * a), (mine ? Ui::GOLD : Ui::INK).with_alpha(a),
                 mine ? 4.0f : 3.0f);
    const float cy = r.y + r.h * 0.5f;
    // The fighter's face, as on the cards (a whole figure would be a few pixels tall here).
    // As tall as the row's inside; in the short rows past the rounded end.
    const float ps = std::min(40.0f, r.h - 8.0f), fx = solo ? RESULT_ROUND : 10.0f;
    // The look-up result is stored whatever it is, so it happens once for an id and not in every
    // frame.
    if (splash.find(h->def_id) == splash.end() && portraits.find(h->def_id) == portraits.end())
      // The layer's own table keeps each portrait after the first look-up.
      portraits.emplace(h->def_id, Ui::portrait(h->def_id));
    // Within the row's inside (clear of its rounded end and border), its own corners rounded as the row's.
    // On a darker tile of the same shape, so the picture's cut edges read as the tile's.
    const Rect face{r.x + fx, cy - ps * 0.5f, ps, ps};
    ci.round_box(face, 0.25f * ps, fill.darkened(0.45f).with_alpha(a));
    _art_crop(ci, h->def_id, face, Color(1, 1, 1, a), face, 0.25f * ps);
    if (solo) {
      // A place of 0 or below means none is settled yet, so a dot stands in for the number: green
      // while the knight stands, grey once he has fallen.
      if (h->place <= 0)
        ci.circle({r.x + 72.0f, cy}, 7.0f, (h->alive ? rgb(0x5CE08A) : rgb(0x8A8070)).with_alpha(a));
      else
        Ui::put(ci, {r.x + 58.0f, r.y, 30.0f, r.h}, std::to_string(h->place), 20, Ui::CREAM.with_alpha(a));
    }
    // The solo name starts at 96, past the place number's box that ends at 88, and stops at 296,
    // before the unit's name at 300.
    side_text(ci, solo ? Rect{r.x + 96.0f, r.y, 200.0f, r.h} : Rect{r.x + 64.0f, r.y, 300.0f, r.h}, h->name,
              solo ? 20 : 24, Ui::CREAM.with_alpha(a));
    // Short of the best knight's star at x + 472 in either alignment.
    side_text(ci, {r.x + 300.0f, r.y, 150.0f, r.h}, T::unit_name(h->def_id), 18, head.with_alpha(a));
    // While a last-mode battle still runs, the first in the ranking gets no star: his place must
    // be settled as 1. The gems mode stars the first in the ranking outright.
    if (h->idx == best && (!solo || h->place == 1)) Ui::star5(ci, {r.x + 472.0f, cy}, solo ? 13.0f : 16.0f, Ui::GOLD.with_alpha(a));
    Ui::put(ci, {x + dx + 650.0f, r.y, 90.0f, r.h}, std::to_string(h->kos), solo ? 22 : 28, Ui::CREAM.with_alpha(a));
    Ui::put(ci, {x + dx + 740.0f, r.y, 110.0f, r.h}, dealt_known ? std::to_string(int64_t(std::lround(h->dealt))) : "–",
            24, Ui::CREAM.with_alpha(a));
    Ui::put(ci, {x + dx + 850.0f, r.y, 80.0f, r.h}, std::to_string(solo ? h->boost : h->taken), 24,
            (solo ? rgb(0xE0B8FF) : rgb(0x7FF5DC)).with_alpha(a));
  }
  // 12.
  if (solo && me) {
    // The line's box starts at its y, clear of the last card above it.
    Ui::put(ci, {0.0f, _survival_y(), W, 28.0f}, tx.survival, 20, view->backed_won ? Ui::GOLD : rgb(0xE8DCC8));
  }
  // 13.
  if (solo && !view->online() && view->paid.empty())
    _draw_seals(ci, {std::max(46.0f, x - 84.0f), 150.0f}, me ? std::string_view(me->oath) : std::string_view());
  // 14.
  if (solo && !view->rank.empty() && age >= 1.2) {
    const auto& done = json_list(view->rank, "done");
    // Both lengths are checked because the texts come from the store and the items from the view.
    // Index i must mean the same challenge in the two lists.
    for (size_t i = 0; i < done.size() && i < tx.cards.size(); ++i) {
      if (!done[i].is_string()) continue;
      const ArenaRank::Challenge* ch = ArenaRank::challenge(done[i].get_ref<const std::string&>());
      // The start at 496 and the step of 36 are the ones _survival_y counts with, so these numbers
      // have to change together.
      const Rect r{W * 0.5f - 210.0f, 496.0f + 36.0f * float(i), 420.0f, 32.0f};
      const float k = Ui::spring(float(1.6 * (age - 1.2 - 0.25 * double(i))));
      // Cards appear 0.25 s apart, so the third comes at 1.7 s. Until its time a card is skipped
      // outright, as `scaled` would still paint it tiny.
      if (age < 1.2 + 0.25 * double(i)) continue;
      // The tick, the line and the bonus as three pieces, so the bonus keeps
      // its sign in front in Arabic too; the tick stands at the reading start.
      const bool rtl = T::arabic();
      scaled(ci, r.center(), k, [&] {
        ci.round_box(r, 10.0f, rgb(0x1F6A3A), Ui::GOLD, 3.0f);
        Ui::mark(ci, {rtl ? r.x + r.w - 20.0f : r.x + 20.0f, r.y + r.h * 0.5f}, 7.0f, "✓", Ui::GOLD);
        Ui::put(ci, {r.x + 40.0f, r.y, r.w - 110.0f, r.h}, tx.cards[i], 17, Ui::CREAM);
        Ui::put(ci, rtl ? Rect{r.x + 8.0f, r.y, 60.0f, r.h} : Rect{r.x + r.w - 68.0f, r.y, 60.0f, r.h},
                signed_num(ch ? ch->bonus : 0), 17, Ui::GOLD);
      });
    }
  }
  // 15.
  if (age < 1.6) return;
  Ui::button(ci, BTN_AGAIN, _again_rect(), rgb(0x4CC96A), T::t("again"), 30);
  Ui::button(ci, BTN_LOBBY, _lobby_rect(), rgb(0x2F8CE8), T::t("ar_lobby"), 30);
  if (_share_ok()) {
    const Rect r = _share_rect();
    // The pop-in runs over 0.35 s and is multiplied by a slow breath of 2 percent either way. The
    // floor keeps the size above zero at the first frame.
    const float k = std::max(0.001f, Ui::back(float((age - 1.6) / 0.35))) * (1.0f + 0.02f * float(std::sin(3.5 * _clock)));
    scaled(ci, r.center(), k, [&] { ShareCard::button(ci, BTN_SHARE, r, 28); });
  }
  if (_can_watch()) {
    // A negative `backed` means no knight has been chosen, so the button offers backing;
    // afterwards it turns grey and offers only to watch.
    if (view->backed < 0)
      // Amber reads as gold among the button arts (red would read as a warning).
      Ui::button(ci, BTN_WATCH, _watch_rect(), Ui::GOLD, T::t("ar_watch_back"), 20);
    else
      Ui::button(ci, BTN_WATCH, _watch_rect(), rgb(0x6A6058), T::t("ar_watch"), 30);
  }
}

// ---- shared pieces ------------------------------------------------------------------------

void ArenaHud::_draw_rank(Canvas& ci, Vec2 c, float w, const Json& shown, double age) {
  // Without a result to show, the bar stands still at the stored points, and the gain and the
  // rank-up text are left out.
  const bool anim = shown.is_object() && !shown.empty();
  const int64_t now = json_int(ArenaRank::state(), "points", 0);
  // Missing numbers fall back along a chain, "after" to the stored points and "before" to "after",
  // so an incomplete result gives a still bar and not a jump from zero.
  const int64_t after = anim ? json_int(shown, "after", now) : now;
  const int64_t before = anim ? json_int(shown, "before", after) : after;
  const double k = anim ? Ui::cubic(clamp01((age - 0.3) / 1.2)) : 1.0;
  // Rank, colour, name and fill are all taken from this moving number, so they switch as it
  // crosses a rank's border. From 100 to 140 it shows 120 when k is 0.5.
  const int64_t pts = std::llround(double(before) + double(after - before) * k);
  const int r = std::clamp(ArenaRank::rank_of(pts), 0, int(ArenaRank::RANKS.size()) - 1);
  const Color col = rank_col(ArenaRank::RANKS[size_t(r)].color);
  const Rect bar{c.x - w * 0.5f, c.y - 9.0f, w, 18.0f};
  ci.round_box(bar, 9.0f, rgb(0x2A1A12), Ui::INK, 3.0f);
  // Never narrower than its own height of 12, so the round ends keep their shape even at no
  // progress.
  const float fill = std::max(12.0f, (w - 6.0f) * float(std::clamp(ArenaRank::progress(pts), 0.0, 1.0)));
  ci.round_box({bar.x + 3.0f, bar.y + 3.0f, fill, 12.0f}, 6.0f, col);
  // The name before the bar and the points after it, by reading side.
  const bool rtl = T::arabic();
  const float base = c.y + 8.0f;
  const std::string_view name = T::t(ArenaRank::RANKS[size_t(r)].key);
  if (!rtl) {
    Ui::label(ci, {bar.x - 12.0f, base}, name, 22, col, 260.0f, Align::Right);
    Ui::label(ci, {bar.x + w + 12.0f, base}, std::to_string(pts), 20, Ui::CREAM, 120.0f, Align::Left);
  } else {
    Ui::label(ci, {bar.x + w + 12.0f, base}, name, 22, col, 260.0f, Align::Left);
    Ui::label(ci, {bar.x - 12.0f, base}, std::to_string(pts), 20, Ui::CREAM, 120.0f, Align::Right);
  }
  if (!anim) return;
  if (age > 0.3) {
    const int64_t g = json_int(shown, "gain", 0);
    const float gx = rtl ? bar.x - 74.0f - 40.0f : bar.x + w + 74.0f;
    Ui::label(ci, {gx, base + 1.0f}, signed_num(g), 24,
              g >= 0 ? Ui::GOLD : rgb(0xFF8A7A), 120.0f, rtl ? Align::Right : Align::Left);
  }
  // 1.5 s is the 0.3 s wait plus the 1.2 s run of the bar, so the rank-up text comes when the
  // points have arrived.
  if (json_bool(shown, "up", false) && age > 1.5) {
    // Beside the gain, on the reading side's far end: above the bar it would
    // run into the results' title.
    const Rect box = rtl ? Rect{bar.x - 130.0f - 220.0f, c.y - 17.0f, 220.0f, 34.0f}
                         : Rect{bar.x + w + 130.0f, c.y - 17.0f, 220.0f, 34.0f};
    const Vec2 about = box.center();
    scaled(ci, about, 0.7f + 0.5f * Ui::spring(float(1.4 * (age - 1.5))),
           [&] { Ui::put(ci, box, T::t("ar_rank_up"), 28, Ui::GOLD, 6.0f); });
    Ui::sparkles(ci, about, {110.0f, 22.0f}, float(_clock), 8, Ui::GOLD);
  }
}

void ArenaHud::_draw_paid(Canvas& ci, const Rect& r, double age) {
  if (!view || view->paid.empty() || age < 0.0) return;
  const Json& p = view->paid;
  const float k = Ui::cubic(clamp01(age / 0.8));
  scaled(ci, r.center(), std::max(0.001f, Ui::back(float(age / 0.3))), [&] {
    Ui::plate(ci, r);
    // text() gives a view into the part itself when there is no word, so it holds only as long as
    // the `parts` array does. It is used up within this lambda.
    struct Part {
      int kind;  // 0 trophies, 1 coins, 2 chest
      std::string num;        // the counted amounts (short: kept inline)
      std::string_view word;  // the chest's name (the text table's)
      Color col;
      int px;
      std::string_view text() const { return word.empty() ? std::string_view(num) : word; }
    };
    std::array<Part, 3> parts;
    size_t n = 0;
    const int big = r.h >= 50.0f ? 26 : 24;
    const int64_t tro = json_int(p, "trophies", 0);
    const int64_t shown_tro = std::llround(double(tro) * k);
    // The number counts up with k but the colour follows the final amount, so a loss is red from
    // its first frame: -8 reads "-4" when k is 0.5.
    parts[n++] = {0, signed_num(shown_tro), {}, tro >= 0 ? rgb(0x9CF09C) : rgb(0xFF9A8A), big};
    parts[n++] = {1, signed_num(std::llround(double(json_int(p, "coins", 0)) * k)), {}, Ui::CREAM, big};
    const int cards = int(json_int(p, "cards", 0));
    const std::string_view kind = Profile::chest_type(cards);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> CHESTS = {
        {{"wood", "chest_wood"}, {"silver", "chest_silver"}, {"gold", "chest_gold"}, {"royal", "chest_royal"}}};
    std::string_view chest_key = "chest_wood";
    // A chest type that isn't in the table keeps the wooden chest set above.
    for (const auto& [k2, key] : CHESTS)
      if (k2 == kind) chest_key = key;
    if (cards > 0) parts[n++] = {2, {}, T::t(chest_key), rgb(0xFFE08A), 18};
    std::array<float, 3> widths{};
    float total = 0.0f;
    for (size_t i = 0; i < n; ++i) {
      const Part& q = parts[i];
      const FontPtr f = Ui::font_for(q.px);
      // Without a font the width is guessed at 0.6 of the size per byte, so the row can still be
      // laid out.
      const float tw = f ? Ui::ink(f, q.text(), q.px).w : float(q.px) * 0.6f * float(q.text().size());
      widths[i] = 34.0f + tw;
      total += 34.0f + tw;
    }
    // Trophies and coins are always there, so n is at least 2. Widths of 80, 90 and 120 make 290 +
    // 44 = 334, which leaves 63 on either side of a 460 plate. The row is centred anew as the
    // counting numbers grow wider.
    total += 22.0f * float(n - 1);
    const bool rtl = T::arabic();
    float at = r.x + (r.w - total) * 0.5f;
    const float cy = r.y + r.h * 0.5f;
    for (size_t i = 0; i < n; ++i) {
      // Arabic reads the row from the right: the first part stands rightmost.
      const size_t j = rtl ? n - 1 - i : i;
      const Part& q = parts[j];
      const float pw = widths[j];
      const float icon_x = rtl ? at + pw - 15.0f : at + 15.0f;
      if (q.kind == 0)
        Ui::trophy(ci, {icon_x, cy}, 14.0f);
      else if (q.kind == 1)
        Ui::coin(ci, {icon_x, cy}, 13.0f);
      else
        Ui::icon(ci, chest_key, {icon_x, cy}, 30.0f);
      const Rect tr = rtl ? Rect{at, r.y, pw - 34.0f, r.h} : Rect{at + 34.0f, r.y, pw - 34.0f, r.h};
      Ui::put(ci, tr, q.text(), q.px, q.col, 4.0f);
      at += pw + 22.0f;
    }
  });
  const int64_t streak = json_int(p, "streak", 0);
  if (streak >= 2 && age > 0.6) {
    // Rounded, not cut: a bonus of 0.29 times 100 comes out just under 29 in floating point and
    // would read 28.
    const int pct = int(std::lround(json_num(p, "bonus", 0.0) * 100.0));
    // Under the plate; a plate lower than 50 (the solo results') has the
    // table's column heads right under it, so the line goes beside it instead.
    const bool rtl = T::arabic();
    const Rect at = r.h >= 50.0f ? Rect{r.x - 40.0f, r.y + r.h + 2.0f, r.w + 80.0f, 24.0f}
                    : rtl        ? Rect{r.x - 12.0f - 220.0f, r.y + (r.h - 24.0f) * 0.5f, 220.0f, 24.0f}
                                 : Rect{r.x + r.w + 12.0f, r.y + (r.h - 24.0f) * 0.5f, 220.0f, 24.0f};
    // The streak line has its own key beside the other result texts, so a rebuild in _result_texts
    // doesn't touch it and this one leaves the table's alone.
    const std::array<int64_t, 3> skey = {streak, pct, T::arabic() ? 1 : 0};
    if (skey != _res_texts.streak_key) {
      _res_texts.streak_key = skey;
      _res_texts.streak = T::f("streak", streak, pct);
    }
    Ui::put(ci, at, _res_texts.streak, 17, rgb(0xFFE08A), 0.0f, false, Ui::font(700));
  }
}

void ArenaHud::_draw_ranked_tag(Canvas& ci, Vec2 c) {
  // Made again only when the trophies or the language change: it shows every pick frame online.
  const std::string& text = _made(_ranked_made, T::t("ar_ranked"), json_int(Profile::data, "trophies", 0));
  const FontPtr f = Ui::font_for(20);
  // The tag is sized from the text's ink plus 56 for the trophy and the margins, so it stays
  // centred on c however long the number gets.
  const float tw = f ? Ui::ink(f, text, 20).w : 12.0f * float(text.size());
  const Rect r{c.x - (tw + 56.0f) * 0.5f, c.y - 20.0f, tw + 56.0f, 40.0f};
  ci.round_box(r, 18.0f, Color(0.07f, 0.05f, 0.03f, 0.82f), Ui::INK, 3.0f);
  const bool rtl = T::arabic();
  Ui::trophy(ci, {rtl ? r.x + r.w - 22.0f : r.x + 22.0f, c.y}, 12.0f);
  Ui::put(ci, rtl ? Rect{r.x + 6.0f, r.y, r.w - 40.0f, r.h} : Rect{r.x + 34.0f, r.y, r.w - 40.0f, r.h}, text, 20,
          Ui::GOLD);
}

void ArenaHud::_draw_daily(Canvas& ci, const Rect& r) {
  ci.round_box(r, 18.0f, Color(0.16f, 0.1f, 0.06f, 0.94f), Ui::GOLD, 3.0f);
  Ui::put(ci, {r.x, r.y + 6.0f, r.w, 28.0f}, T::t("ar_daily"), 20, Ui::GOLD);
  const Json& day = ArenaRank::today();
  const auto& ids = json_list(day, "ids");
  // Three lines share the height under the heading: a box 196 high gives the full step of 50, one
  // 166 high gives 40. A line reaches 38 down from its y.
  const float step = std::min(50.0f, (r.h - 46.0f) / 3.0f);
  float y = r.y + 42.0f;
  const bool rtl = T::arabic();
  for (const auto& idv : ids) {
    // An item that isn't a string, or names no known challenge, takes up no space, because y moves
    // only at the end of the loop.
    if (!idv.is_string()) continue;
    const std::string& id = idv.get_ref<const std::string&>();
    const ArenaRank::Challenge* ch = ArenaRank::challenge(id);
    if (!ch) continue;
    const int64_t need = ch->goal;
    const bool done = json_bool(json_obj(day, "done"), id, false);
    // Held at the goal, so progress beyond it can't push the bar out of its frame.
    const int64_t got = std::min(need, json_int(json_obj(day, "got"), id, 0));
    // Made once per challenge and language: the pick screen paints this box every frame.
    std::string_view line;
    // Takes the matching entry, else the first empty one, else overwrites the last. `line` points
    // into the entry, which is fine because it is painted before the next challenge can overwrite
    // that slot.
    for (DailyLine& d : _daily_lines) {
      if (d.id == id && d.ar == T::arabic()) {
        line = d.text;
        break;
      }
      if (d.id.empty() || &d == &_daily_lines.back()) {
        d = {id, T::arabic(), ArenaRank::challenge_text(id)};
        line = d.text;
        break;
      }
    }
    int px = 16;
    const float room = r.w - 70.0f;
    // The size drops from 16 until the line fits, and 11 is used even if it doesn't. A missing
    // font ends the search at once.
    while (px > 11) {
      const FontPtr f = Ui::font_for(px);
      if (!f || Ui::ink(f, line, px).w <= room) break;
      --px;
    }
    const Rect lr = rtl ? Rect{r.x + 58.0f, y + 2.0f, room, 24.0f} : Rect{r.x + 12.0f, y + 2.0f, room, 24.0f};
    side_text(ci, lr, line, px, done ? rgb(0x7CF0A0) : Ui::CREAM);
    const Rect br = rtl ? Rect{r.x + 8.0f, y + 2.0f, 50.0f, 24.0f} : Rect{r.x + r.w - 58.0f, y + 2.0f, 50.0f, 24.0f};
    Ui::put(ci, br, signed_num(ch->bonus), 16, Ui::GOLD);
    const Rect bar{r.x + 12.0f, y + 28.0f, r.w - 24.0f, 10.0f};
    ci.round_box({bar.x - 1.0f, bar.y - 1.0f, bar.w + 2.0f, bar.h + 2.0f}, 6.0f, rgb(0x1E120C));
    const float k = need > 0 ? float(double(got) / double(need)) : 0.0f;
    if (k > 0.0f) {
      const float fw = bar.w * k;
      ci.round_box({rtl ? bar.x + bar.w - fw : bar.x, bar.y, fw, bar.h}, 5.0f, done ? rgb(0x7CF0A0) : rgb(0xE8B84A));
    }
    y += step;
  }
}

void ArenaHud::_draw_seals(Canvas& ci, Vec2 top, std::string_view mine) {
  const Json& seals = json_obj(ArenaRank::state(), "seals");
  const std::string fresh = view ? json_str(view->rank, "seal") : std::string();
  int count = 0;
  // Counts by walking the known oaths, so other keys in the stored seals can't raise the number
  // above the total beside it.
  for (std::string_view id : Brawl::OATHS) count += json_bool(seals, id, false) ? 1 : 0;
  Ui::put(ci, {top.x - 80.0f, top.y, 160.0f, 20.0f}, T::t("ar_seals"), 15, Ui::GOLD);
  Ui::put(ci, {top.x - 80.0f, top.y + 20.0f, 160.0f, 20.0f}, qv::format("%d / %d", count, int(Brawl::OATHS.size())), 15,
          Ui::CREAM);
  const double age = _result_age;
  float y = top.y + 62.0f;
  for (std::string_view id : Brawl::OATHS) {
    const bool sealed = json_bool(seals, id, false);
    const bool is_fresh = !fresh.empty() && id == fresh;
    float k = 1.0f;
    // A new seal stays hidden until 1.6 s on the results' clock and then jumps up in size. Its
    // slot is kept meanwhile, since y moves on below whether or not the seal was painted.
    if (is_fresh) k = age < 1.6 ? 0.0f : 1.0f + 0.5f * Ui::bump(float(0.8 * (age - 1.6)));
    if (k > 0.0f) {
      const Vec2 c{top.x, y};
      scaled(ci, c, k, [&] {
        ci.circle(c, 17.0f, id == mine ? Ui::GOLD : Ui::INK);
        ci.circle(c, 14.0f, sealed ? oath_color(id).darkened(0.2f) : rgb(0x2E2620));
        oath_icon(ci, id, c, 8.5f, Color(1, 1, 1, sealed ? 0.95f : 0.22f));
      });
    }
    y += 36.0f;
  }
  if (!fresh.empty() && age >= 1.6)
    Ui::put(ci, {top.x - 90.0f, y, 180.0f, 22.0f}, T::f("ar_seal_new", ArenaRank::SEAL), 15, Ui::GOLD);
}

// Returns a reference so nothing is copied for each frame. The empty answer is a static object,
// because a temporary would be gone when the caller reads it.
const Json& ArenaHud::_league_note() const {
  static const Json none = Json::object();
  if (!view) return none;
  if (!League::on() && !Hud::league_test) return none;
  const Json& g = League::gain();
  if (!g.is_object() || g.empty() || json_int(g, "pts", 0) <= 0) return none;
  // A gain that still belongs to the match kept in lg_prev is the earlier one, so nothing shows
  // until a gain with another match arrives. The test switch passes over this check.
  if (!Hud::league_test && json_str(g, "match") == view->lg_prev) return none;
  return g;
}

// ---- buttons and sharing ---------------------------------------------------------------------

bool ArenaHud::_can_watch() const {
  // True only in last mode, while the battle goes on without the fallen player. It also switches
  // the button row's layout, so the buttons move when the battle ends.
  if (!view || !view->brawl || view->rules_mode() != "last" || view->brawl->over) return false;
  const Brawl::Hero* me = view->my_hero();
  return me && !me->alive;
}

Rect ArenaHud::_again_rect() const {
  const float W = size.x, H = size.y;
  // Three buttons of 270 stand from -420, -135 and 150 about the middle, with gaps of 15.
  // Otherwise there are two of 300, from -314 and 14, with a gap of 28.
  if (_can_watch()) return {W * 0.5f + 150.0f, H - 96.0f, 270.0f, 70.0f};
  const bool last = view && view->solo();
  return {W * 0.5f + 14.0f, last ? H - 96.0f : H - 110.0f, 300.0f, last ? 70.0f : 78.0f};
}

Rect ArenaHud::_lobby_rect() const {
  const float W = size.x, H = size.y;
  if (_can_watch()) return {W * 0.5f - 420.0f, H - 96.0f, 270.0f, 70.0f};
  // Height and size are taken from the other button, so the pair stays level in both modes.
  const Rect a = _again_rect();
  return {W * 0.5f - 314.0f, a.y, a.w, a.h};
}

Rect ArenaHud::_watch_rect() const { return {size.x * 0.5f - 135.0f, size.y - 96.0f, 270.0f, 70.0f}; }

bool ArenaHud::_share_ok() const {
  if (!view || !view->brawl || !ShareCard::available()) return false;
  // Last mode offers sharing for the first three places, the gems mode only for a win.
  if (view->brawl->last_mode()) return view->place >= 1 && view->place <= 3;
  return _result == view->my_team;
}

Rect ArenaHud::_share_rect() const {
  const bool last = view && view->solo();
  Rect r{size.x - 214.0f, size.y - (last ? 96.0f : 106.0f), 196.0f, 70.0f};
  const Rect a = _again_rect();
  // Moves up when it would come within 16 of the button on its left. With three buttons on a width
  // of 1280 that one ends at 1060, and 1066 is less than 1076, so the share button rises by 86:
  // its own 70 and a gap of 16.
  if (r.x < a.x + a.w + 16.0f) r.y = a.y - 86.0f;
  return r;
}

Json ArenaHud::_share_data() const {
  if (!view || !view->brawl) return Json::object();
  const Brawl& b = *view->brawl;
  const Brawl::Hero* me = view->my_hero();
  const Brawl::Hero* m = b.duo ? b.hero(view->mate()) : nullptr;
  // The number of places the result is out of: pairs in duo, knights in last mode, and the count
  // of heroes in the gems mode.
  const int of = b.duo ? Brawl::LAST / 2 : b.last_mode() ? Brawl::LAST : Brawl::GEMS_HEROES;
  // A fallen player's time stops at his fall. Without a hero the battle's time is used, unlike the
  // survival line in _result_texts, which then shows zero.
  const double lasted = me && !me->alive ? me->survived : b.time;
  return Json{{"hero", me ? me->def_id : view->hero_id},
              {"mode", b.duo ? std::string("duo") : view->rules_mode()},
              {"place", b.last_mode() ? view->place : 1},
              {"of", of},
              {"kos", me ? me->kos : 0},
              {"mate", m ? m->def_id : std::string()},
              {"lasted", int64_t(std::floor(lasted))},
              {"gems", me ? me->taken : 0},
              {"score", Json::array({b.team_gems(view->my_team), b.team_gems(1 - view->my_team)})},
              {"name", Profile::display_name()}};
}

}  // namespace qv
