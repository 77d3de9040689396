// The quests panel: the day's three quests with their progress and claim
// buttons, and the bonus chest for claiming all three.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/format.hpp"
#include "game/profile.hpp"
#include "game/skin_rules.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_stamp.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using menu_stamp::mix;
using menu_stamp::mix_json;
using menu_stamp::mix_str;
using menu_stamp::mix_text;

// Rows start every 104 + 12 = 116. The quest text, the fit of its size and the place of the
// rewards all subtract kEnd, so widening a reward or button means changing it here.
constexpr float kRowH = 104, kRowGap = 12, kEnd = 320;  // kEnd: the reward and button at the row's end
constexpr Color kRow = pal::CREAM, kRowDone = pal::AMBER_150, kBonus = pal::BLUE_520,
                kBrown = pal::BROWN_700, kDoneGreen = pal::GREEN_610;
// Animation names of the rows and their claimed stamps. Drawing and _quest_claim must use the same
// ones, or a claim would set off nothing on screen.
constexpr std::array<std::string_view, 3> kRowKey = {"q0", "q1", "q2"};
constexpr std::array<std::string_view, 3> kDoneKey = {"q0_done", "q1_done", "q2_done"};

// Refers to the live profile data and not to a copy, so it is fetched anew for each use and not
// kept.
const Json& quest_list() { return json_list(json_obj(Profile::data, "quests"), "list"); }

// Condenses what the panel's texts are made from into one number, so that a change in progress, a
// claim, a new set of quests or a switch of language leads to a rebuild. Anything new that the
// cached lines come to depend on must be mixed in here too. The size goes in ahead of the entries.
uint64_t quests_stamp() {
  uint64_t h = menu_stamp::START;
  mix(h, T::arabic());
  const Json& q = json_obj(Profile::data, "quests");
  mix(h, json_bool(q, "bonus"));
  const Json& list = json_list(q, "list");
  mix(h, int64_t(list.size()));
  for (const Json& e : list) {
    mix_text(h, e, "id");
    mix_text(h, e, "fighter");
    mix(h, json_int(e, "progress"));
    mix(h, json_bool(e, "claimed"));
  }
  return h;
}

// A coin or pearl and its amount, the icon first in reading order.
void amount(Canvas& ci, Vec2 c, bool coin, std::string_view text, Color col) {
  const bool ar = T::arabic();
  const Vec2 ic{ar ? c.x + 44 : c.x - 44, c.y};
  if (coin) Ui::coin(ci, ic, 15);
  else Ui::gem(ci, ic, 14);
  Ui::put(ci, {ar ? c.x - 56 : c.x - 24, c.y - 16, 80, 32}, text, 24, col, col == MenuUi::INK ? 0.0f : 3.0f);
}

}  // namespace

MenuQuests::MenuQuests(MenuUi& ui) : ui(ui) {
  ui.panels["quests"] = [this](Canvas& ci) { _draw_quests(ci); };
}

Rect MenuQuests::_quest_row(int i) const {
  const Rect c = ui.roads._road_area();
  return {c.x, c.y + float(i) * (kRowH + kRowGap), c.w, kRowH};
}

// The button keeps to the right end in Arabic as well. Drawing, the coach mark and the flying
// coins share this one rectangle.
Rect MenuQuests::_quest_btn(int i) const {
  const Rect r = _quest_row(i);
  return {r.right() - 18 - 130, r.center().y - 28, 130, 56};
}

// Takes the height left under three rows, 3 * 116 = 348, but not less than a normal row: an area
// 500 high gives it 152, one 400 high gives it 104 and not 52.
Rect MenuQuests::_quest_bonus_row() const {
  const Rect c = ui.roads._road_area();
  const float top = c.y + 3 * (kRowH + kRowGap);
  return {c.x, top, c.w, std::max(kRowH, c.bottom() - top)};
}

Rect MenuQuests::_quest_bonus_btn() const {
  const Rect r = _quest_bonus_row();
  return {r.right() - 18 - 130, r.center().y - 28, 130, 56};
}

void MenuQuests::_quests_cache() {
  MenuQuests::QuestsCache& qc = cache;
  const uint64_t stamp = quests_stamp();
  // Age does not matter here, unlike on the player card: the lines stand until the stamp differs
  // or a claim sets at to -1.
  if (qc.at >= 0 && stamp == qc.stamp) return;
  qc.at = ui._clock;
  qc.stamp = stamp;
  const Json& list = quest_list();
  // Never more rows than there are places in the cache, however long the stored list is.
  qc.rows = int(std::min<size_t>(list.size(), qc.lines.size()));
  const float text_w = _quest_row(0).w - kEnd - 24;
  for (int i = 0; i < qc.rows; ++i) {
    const Json& e = list[size_t(i)];
    MenuQuests::QuestLine& l = qc.lines[size_t(i)];
    const Profile::QuestRow* row = Profile::quest_row(json_str(e, "id"));
    // An id that no longer matches a known quest gets a goal of 1 and no coins, and further down
    // it can never be ready, so its row is drawn but cannot be claimed.
    const int64_t goal = row ? row->goal : 1, progress = json_int(e, "progress");
    l.claimed = json_bool(e, "claimed");
    l.ready = row && !l.claimed && progress >= goal;
    l.coins = row ? row->coins : 0;
    // The goal is held to at least 1 against a division by zero, and the result to the bar's
    // range: 3 of 5 fills 0.6, and 7 of 5 fills it just once.
    l.frac = float(std::clamp<double>(double(progress) / double(std::max<int64_t>(1, goal)), 0.0, 1.0));
    l.text = Profile::quest_text(e);
    l.px = ui._fit_px(l.text, 28, 18, text_w);
    const Json nums = Profile::quest_numbers(e);
    l.nums = qv::format("%d/%d", nums.at(0).get<int64_t>(), nums.at(1).get<int64_t>());
    l.coins_text = std::to_string(l.coins);
  }
  qc.bonus = json_bool(json_obj(Profile::data, "quests"), "bonus");
  qc.all = Profile::quests_all_claimed();
  qc.label = std::string(T::t("bonus_chest"));
  // Leaves 240 for the chest at the start of the row and kEnd for the reward and button.
  qc.label_px = ui._fit_px(qc.label, 34, 18, _quest_bonus_row().w - 240 - kEnd);
  qc.chest_line = std::string(T::t("chest_" + std::string(Profile::chest_type(Profile::QUEST_BONUS_CARDS)))) +
                  "  •  " + T::count(Profile::QUEST_BONUS_CARDS, "n_prize");
  qc.pearls = qv::format("+%d", SkinRules::EARN_QUEST);
  qc.bonus_pearls = qv::format("+%d", SkinRules::EARN_QUEST_BONUS);
}

void MenuQuests::_draw_quests(Canvas& ci) {
  const Rect area = ui._frame(ci, T::t("quests"));
  (void)area;
  _quests_cache();
  const MenuQuests::QuestsCache& qc = cache;
  const bool ar = T::arabic();
  // Marks the first quest not yet claimed as the coach's place, whether or not it can be claimed
  // now. Once set, later rows leave it alone.
  bool coach = false;
  for (int i = 0; i < qc.rows; ++i) {
    const MenuQuests::QuestLine& l = qc.lines[size_t(i)];
    const Rect r = _quest_row(i);
    ui._stagger(ci, i, r.center(), kRowKey[size_t(i)]);
    Ui::shadow(ci, r, 18, 5, 0.3f);
    ci.round_box(r, 18, l.claimed ? kRowDone : kRow, ui.INK, 3);
    // The quest's line, and its progress under it.
    const Rect text{r.x + 20, r.y + 8, r.w - kEnd - 24, 44};
    // The fitted size picks the face: the display font from 24 up, the plainer one below that. The
    // bonus label follows the same rule. Without a font the line is left out and the rest of the
    // row is still drawn.
    if (FontPtr f = l.px >= 24 ? Ui::display() : Ui::font(800)) {
      const TextStyle st = menu_style(l.claimed ? kBrown : ui.INK, ar ? Align::Right : Align::Left, text.w);
      ci.text(*f, l.px, l.text, {text.x, text.center().y + f->ascent(l.px) * 0.36f}, st);
    }
    ui._progress(ci, {text.x, r.y + 60, text.w, 30}, l.frac, l.nums, Ui::GREEN);
    // At the row's end in both languages: the reward, then the button.
    const float rx = r.right() - kEnd + 20;
    amount(ci, {rx + 70, r.y + 32}, true, l.coins_text, ui.INK);
    amount(ci, {rx + 70, r.y + 72}, false, qc.pearls, ui.INK);
    const Rect b = _quest_btn(i);
    if (l.claimed) {
      ui._stamp(ci, kDoneKey[size_t(i)], {b.center().x, b.center().y + 8}, T::t("claimed"), 26, kDoneGreen, b.w);
    } else {
      ui._btn(ci, b, T::t("claim"), Ui::GREEN, l.ready, [this, i] { _quest_claim(i); }, 24);
      if (!coach) {
        coach = true;
        ui._coach_at = Vec2{b.center().x + 40, b.center().y + 14};
      }
    }
  }
  // The bonus row: a silver chest of four prizes for all three.
  const Rect r = _quest_bonus_row();
  ui._stagger(ci, 3, r.center());
  Ui::shadow(ci, r, 18, 5, 0.3f);
  ci.round_box(r, 20, kBonus, ui.INK, 3);
  ci.fill_round_rect({r.x + 10, r.y + 6, r.w - 20, 14}, 7, Color(1, 1, 1, 0.16f));
  const std::string_view kind = Profile::chest_type(Profile::QUEST_BONUS_CARDS);
  const float big = std::clamp(r.h * 0.26f, 30.0f, 60.0f);
  const Vec2 chest{r.x + 30 + 1.4f * big, r.center().y + 0.2f * big};
  // The glow and the lively chest appear only between the third claim and the taking of the bonus.
  if (qc.all && !qc.bonus) Ui::halo(ci, chest, 2.2f * big, ui.GOLD.with_alpha(0.45f), ui._clock);
  ui._chest_icon(ci, chest, big, qc.all && !qc.bonus, kind);
  const float lx = r.x + 60 + 2.8f * big;
  const Rect label{lx, r.center().y - 44, r.right() - kEnd - lx, 48};
  if (FontPtr f = qc.label_px >= 24 ? Ui::display() : Ui::font(800)) {
    const TextStyle st = menu_style(Color::white(), ar ? Align::Right : Align::Left, label.w, 4);
    ci.text(*f, qc.label_px, qc.label, {label.x, label.center().y + f->ascent(qc.label_px) * 0.36f}, st);
  }
  // What the chest is, and one pip for each quest claimed.
  if (FontPtr f = Ui::font(800)) {
    const TextStyle st = menu_style(pal::BLUE_70, ar ? Align::Right : Align::Left, label.w, 2);
    ci.text(*f, 20, qc.chest_line, {label.x, label.bottom() + 20}, st);
  }
  for (int k = 0; k < 3; ++k) {
    // The row count is tested first, so a day with fewer than three quests leaves its last pips
    // empty and no unused cache line is read.
    const bool got = k < qc.rows && qc.lines[size_t(k)].claimed;
    const float x = ar ? label.right() - 16 - 44.0f * float(k) : label.x + 16 + 44.0f * float(k);
    const Vec2 pc{x, label.bottom() + 54};
    ci.circle(pc, 16, ui.INK);
    ci.circle(pc, 13, got ? kDoneGreen : Color(1, 1, 1, 0.25f));
    if (got) Ui::mark(ci, pc, 6, "✓", Color::white());
  }
  amount(ci, {r.right() - kEnd + 90, r.center().y}, false, qc.bonus_pearls, Color::white());
  const Rect b = _quest_bonus_btn();
  if (qc.bonus) ui._stamp(ci, "qb_done", {b.center().x, b.center().y + 8}, T::t("claimed"), 26, Color::white(), b.w);
  else ui._btn(ci, b, T::t("claim"), Ui::GREEN, qc.all, [this] { _quest_bonus(); }, 24);
}

// Pays out one quest and starts the show for it. The coins are looked up before the claim, while
// the entry is known to be as it was drawn. If the profile refuses the claim, nothing moves and
// nothing is said.
void MenuQuests::_quest_claim(int i) {
  const Json& list = quest_list();
  if (i < 0 || size_t(i) >= list.size()) return;
  const Profile::QuestRow* row = Profile::quest_row(json_str(list[size_t(i)], "id"));
  const int coins = row ? row->coins : 0;
  if (!Profile::claim_quest(i)) return;
  // Setting these to 0 starts the row's pop and the stamp's landing from the beginning.
  ui._bumps[std::string(kRowKey[size_t(i) % 3])] = 0;
  ui._bumps[std::string(kDoneKey[size_t(i) % 3])] = 0;
  menu_feel("tick");
  ui.home._coins_fly(_quest_btn(i).center(), coins);
  ui._bumps["pearls"] = 0;
  ui._say(qv::format("+%d   +%d %s", coins, SkinRules::EARN_QUEST, T::t("pearls")));
  // The home panel is marked stale as well, so that it gathers its figures again after the payout.
  cache.at = -1;
  ui.home.cache.at = -1;
}

// Marks both caches stale and then hands over to the chest view, but only when the profile grants
// the bonus; a second tap after it was taken ends at the first line.
void MenuQuests::_quest_bonus() {
  if (!Profile::claim_quest_bonus()) return;
  cache.at = -1;
  ui.home.cache.at = -1;
  ui.chest._next_chest();
}

}  // namespace qv
