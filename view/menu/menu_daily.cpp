// Today's minigame: its card and tries, the daily board, rewards and paid cards.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/log.hpp"
#include "game/backend.hpp"
#include "game/mini_games.hpp"
#include "net/mini_daily.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/os/device.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/ads.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/screen_kinds.hpp"

namespace qv {
namespace {

constexpr Color kBoard = Color(0.17f, 0.11f, 0.08f, 0.92f), kBrown = pal::BROWN_700;
constexpr Color kOwnRow = pal::BLUE_500, kOwnFace = pal::BLUE_200, kFace = pal::BROWN_590;
constexpr Color kArt = pal::BLUE_680, kNote = pal::AMBER_250, kAdCard = pal::GREY_930;

}  // namespace

MenuDaily::MenuDaily(MenuUi& ui) : ui(ui) {
  // The entry calls back into this object, so it has to stay at the same address for as long as
  // the panel can be drawn.
  ui.panels["daily"] = [this](Canvas& ci) { _draw_daily(ci); };
}

// Needs both a registered minigame screen and a script for this game. The panel greys its play
// button on the answer, and _daily_play asks again before a try is spent.
bool MenuDaily::_daily_can_play(std::string_view game) {
  // The menu may not see the games' room: the registry answers for it.
  return ScreenKinds::exists("minigame") && MiniGames::has_script(game);
}

// Any one of the three is enough to show the button. _daily_ad comes back to this test when no
// real ad is available, to decide whether its own countdown card may run instead.
bool MenuDaily::_daily_ad_offered() {
  // The test card asks without a ticket: only where that cannot cheat a backend.
  return Ads::available() || !MiniDaily::live() || Device::get().is_debug();
}

// ---- what the panel shows

void MenuDaily::_daily_gather() {
  // Collects all the texts and numbers the three columns and the overlay show, so that drawing
  // builds no strings from the state on most frames. Other methods set k.at to -1 to have it run
  // on the next frame.
  MenuDaily::Cache& k = cache;
  const Json& paid = MiniDaily::paid;
  const size_t npaid = paid.is_array() ? paid.size() : 0;
  // Kept until ui._clock has moved on by 1, which keeps the time left and the board fresh enough.
  // A change of language, of the busy flag or of the number of paid records shows at once.
  if (k.at >= 0 && ui._clock - k.at < 1 && k.arabic == T::arabic() && k.busy == MiniDaily::busy && k.paid == npaid)
    return;
  k.at = ui._clock;
  k.arabic = T::arabic();
  k.busy = MiniDaily::busy;
  k.paid = npaid;
  k.live = MiniDaily::live();
  k.game = MiniDaily::game();
  k.ready = _daily_can_play(k.game);
  k.offered = _daily_ad_offered();
  k.name = T::t("mg_" + k.game);
  k.hint = T::t("mg_hint_" + k.game);
  // A long hint takes a smaller size to stay within three lines.
  FontPtr hf = Ui::font(700);
  // The hint's box on the card is 246 wide: 300 less 18 for the frame and 36 for the margins. Past
  // 2.4 such widths, or about 590, the size drops to 14; the limit is below three full lines
  // because wrapping at words wastes some of each.
  k.hint_px = hf && text_width(*hf, k.hint, 16) > 2.4f * 246 ? 14 : 16;
  const UnitDef* u = Defs::UNITS.find(k.game);
  // A game with no unit of that name gets the lowest rarity's colour, and the clamp keeps the
  // index inside the three used.
  k.rare = Ui::RARITY[size_t(std::clamp(u ? u->rarity : 0, 0, 2))];
  // Clamped while still 64 bits wide, so an outsized or negative number from the state cannot turn
  // into something else in the cast to int.
  k.left = int(std::clamp<int64_t>(MiniDaily::tries_left(), 0, 99));
  k.ads = int(std::clamp<int64_t>(MiniDaily::ads_left(), 0, MiniGames::AD_TRIES));
  // One dot for each try had so far today, spent or not. If TRIES were 3, AD_TRIES 2 and one ad
  // still open, that would make 3 + (2 - 1) = 4 dots. The max keeps a dot for every try left even
  // if the state reports more than that.
  k.total = std::max(k.left, MiniGames::TRIES + (MiniGames::AD_TRIES - k.ads));
  const int64_t ends = MiniDaily::ends_in();
  // Whole hours and the minutes over: 7500 seconds give 2 and 5.
  k.ends = T::f("dg_ends", T::f("time_hm", ends / 3600, (ends % 3600) / 60));

  // The board.
  const Json& st = MiniDaily::state;
  // The state's own id for the player comes first; the signed-in user's id only fills in when the
  // state has none.
  std::string mine = json_str(st, "mine");
  if (mine.empty() && Backend::me) mine = Backend::me->user_id();
  const Json& top = json_list(st, "top");
  k.nrows = 0;
  for (const Json& row : top) {
    // k.rows has a fixed size, so longer lists are cut here. Entries that are no objects are
    // passed over without using up a slot.
    if (k.nrows >= int(k.rows.size())) break;
    if (!row.is_object()) continue;
    MenuDaily::Cache::Row& r = k.rows[size_t(k.nrows)];
    r.place = int(std::clamp<int64_t>(json_int(row, "rank", k.nrows + 1), 0, 999999));
    // An unknown player must match nobody; without the first test a row with an empty id would be
    // marked as the player's own.
    r.own = !mine.empty() && json_str(row, "id") == mine;
    r.face = json_str(row, "face", "sayyaf");
    // Covers a face that is present but empty, which the default in the line above does not.
    if (r.face.empty()) r.face = "sayyaf";
    r.name = json_str(row, "name");
    r.score = ui._thousands(json_int(row, "score"));
    ++k.nrows;
  }
  const int64_t me = json_int(st, "me"), best = json_int(st, "best");
  k.board_note = T::t(k.live ? "dg_empty" : "dg_offline");
  // The foot speaks only when the board itself does not show the player: placed below tenth, or
  // with a best score while no rows are there. Otherwise it is cleared, since the cache still
  // holds the previous text.
  if (me > 10) k.foot = T::f("dg_you_out", best);
  else if (best > 0 && k.nrows == 0) k.foot = T::f("dg_best", best);
  else k.foot.clear();

  // The reward table, and the row for everyone who played.
  const Json table = MiniDaily::rewards();
  k.nprizes = 0;
  // Stays true only if the table has as many rows as MiniGames::REWARDS and every row taken equals
  // its counterpart in order. When it ends up false, the note about the number of players is shown
  // under the table.
  k.full = table.is_array() && table.size() == MiniGames::REWARDS.size();
  int prev = 0;
  if (table.is_array()) {
    for (const Json& row : table) {
      // Holds back the last slot for the row of everyone who played, which is added after the loop
      // without a check of its own.
      if (k.nprizes >= int(k.prizes.size()) - 1) break;
      if (!row.is_array() || row.size() < 3 || !row[0].is_number() || !row[1].is_number() || !row[2].is_number())
        continue;
      const int last = row[0].get<int>(), coins = row[1].get<int>(), cards = row[2].get<int>();
      // A row gives only the last place it covers and starts after the one before, so the places
      // must rise. Rows that do not are dropped; as prev starts at 0, this also rejects 0 and
      // below, which leaves first == 0 free to mark the row for everyone.
      if (last <= prev) continue;
      const size_t at = size_t(k.nprizes);
      if (at < MiniGames::REWARDS.size()) {
        const auto& want = MiniGames::REWARDS[at];
        k.full = k.full && want.last == last && want.coins == coins && want.cards == cards;
      }
      MenuDaily::Cache::Prize& p = k.prizes[at];
      p.first = prev + 1;
      p.last = last;
      // Ends of 1, 2, 3 and 10 become three single places and "4-10". Single places up to the
      // third get an empty text, which _daily_rewards takes as the sign to draw a medal; a later
      // single place is written as its number.
      p.places = p.first == last ? (last > 3 ? std::to_string(last) : std::string())
                                 : std::to_string(p.first) + "-" + std::to_string(last);
      p.coins = ui._thousands(coins);
      p.cards = cards > 0 ? "+" + std::to_string(cards) : std::string();
      prev = last;
      ++k.nprizes;
    }
  }
  // first == 0 marks this row for the drawing, which then wraps its longer text in place of a
  // medal or a range.
  MenuDaily::Cache::Prize& all = k.prizes[size_t(k.nprizes++)];
  all.first = all.last = 0;
  all.places = T::t("dg_others");
  all.coins = ui._thousands(MiniGames::PLAYED_COINS);
  all.cards.clear();
  k.crowd = k.full ? std::string() : T::f("dg_crowd", T::count(MiniGames::CROWD, "n_player"));

  // The first paid record.
  if (npaid > 0 && paid[0].is_object()) {
    // Only the first record is prepared. Claiming removes it from the list, and the next one then
    // takes its place on the overlay.
    const Json& rec = paid[0];
    k.paid_rank = int(std::clamp<int64_t>(json_int(rec, "rank"), 0, 999999));
    const std::string game = json_str(rec, "game");
    // A record that names no game is shown under today's.
    const std::string name(game.empty() ? std::string_view(k.name) : T::t("mg_" + game));
    k.paid_line = k.paid_rank >= 1 && k.paid_rank <= 10 ? T::f("dg_paid_rank", k.paid_rank, name)
                                                        : T::f("dg_paid_played", name);
    k.paid_coins = int(std::clamp<int64_t>(json_int(rec, "coins"), 0, 100000000));
    k.paid_coin_text = "+" + ui._thousands(k.paid_coins);
    const int64_t cards = json_int(rec, "cards");
    k.paid_card_text = cards > 0 ? "+" + std::to_string(cards) : std::string();
  } else {
    // A first entry that is no object still counts in k.paid, so the overlay appears with "+0" and
    // the entry can be claimed away instead of blocking those behind it.
    k.paid_rank = k.paid_coins = 0;
    k.paid_line.clear();
    k.paid_coin_text = "+0";
    k.paid_card_text.clear();
  }
}

// ---- drawing

void MenuDaily::_draw_daily(Canvas& ci) {
  // Gathers first, as everything below reads the cache. The columns come next, each with its own
  // entrance, and the overlay last so that it lies on top of them.
  _daily_gather();
  const Rect c = ui._frame(ci, T::t("mg_today"));
  const MenuDaily::Cache& k = cache;
  if (k.game.empty()) return;
  const bool ar = T::arabic();
  // The columns are 300, 504 and the remainder, with gaps of 16: 300 + 16 = 316 and 316 + 504 + 16
  // = 836. They are laid out from the left and mirrored within the frame for Arabic.
  const Rect card = Ui::flip_in(c, {c.x, c.y, 300, c.h}, ar);
  const Rect board = Ui::flip_in(c, {c.x + 316, c.y, 504, c.h}, ar);
  const Rect prizes = Ui::flip_in(c, {c.x + 836, c.y, c.w - 836, c.h}, ar);
  ui._stagger(ci, 0, card.center());
  _daily_card(ci, card);
  ui._stagger(ci, 1, board.center());
  _daily_board(ci, board);
  ui._stagger(ci, 2, prizes.center());
  _daily_rewards(ci, prizes);
  // Ends the last column's entrance transform; the overlay would otherwise be moved along with the
  // reward table.
  ui._tf(ci, ui._pm);
  _daily_overlay(ci);
}

void MenuDaily::_daily_card(Canvas& ci, const Rect& r) {
  const MenuDaily::Cache& k = cache;
  const bool ar = T::arabic();
  Ui::shadow(ci, r, 22, 8, 0.4f);
  Ui::box(ci, r, k.rare, 22, ui.INK, 4);
  const Rect in{r.x + 9, r.y + 9, r.w - 18, r.h - 18};
  Ui::box(ci, in, ui.CREAM, 16, ui.INK, 2);
  // The fighter in a lit box.
  const Rect art{in.x + 10, in.y + 10, in.w - 20, 232};
  ci.round_box(art, 14, kArt, ui.INK, 3);
  ci.push_clip(art);
  ci.image(Ui::tex("glow"), {art.center().x - 170, art.center().y - 160, 340, 340}, Color(1, 1, 1, 0.35f));
  ui._rays(ci, {art.center().x, art.y + 110}, 240, Color(1, 1, 1, 0.07f), 0.15f * ui._clock, 12);
  const Rect stand{art.x + 8, art.y + 6, art.w - 16, art.h - 6};
  // The portrait is the fallback for a game whose large picture could not be drawn.
  if (!ui._big_art(ci, k.game, stand)) ui._portrait(ci, k.game, {art.center().x - 100, art.y + 16, 200, 200});
  ci.pop_clip();
  // Draws the outline again with a clear fill, since the glow, the rays and the fighter may have
  // covered the inner half of the first one.
  ci.round_box(art, 14, Color::clear(), ui.INK, 3);
  // Name and hint.
  const Rect name{in.x + 10, art.bottom() + 6, in.w - 20, 36};
  Ui::put(ci, name, k.name, ui._fit_px(k.name, 30, 18, name.w), ui.INK);
  ui._para(ci, {in.x + 18, name.bottom() + 2, in.w - 36, 96}, k.hint, k.hint_px, kBrown);
  // Tries: one dot each, the ones left lit first from the reading side.
  const float label_y = in.y + 390;
  Ui::put(ci, {in.x, label_y, in.w, 22}, T::t("dg_tries"), 18, kBrown);
  const float dy = label_y + 44, step = 34;
  // Centres the row of dots: four of them at a step of 34 start 1.5 steps, or 51, before the
  // middle. In Arabic each x is mirrored about that middle, so the lit ones start from the right.
  const float x0 = in.center().x - step * float(k.total - 1) / 2;
  for (int i = 0; i < k.total; ++i) {
    const float x = ar ? 2 * in.center().x - (x0 + step * float(i)) : x0 + step * float(i);
    const bool lit = i < k.left;
    ci.circle({x, dy}, 14, ui.INK);
    ci.circle({x, dy}, 11, lit ? DAILY_TRY : DAILY_SPENT);
    if (lit) ci.circle({x - 3, dy - 4}, 3.5f, Color(1, 1, 1, 0.55f));
  }
  // The card's button.
  const Rect btn{r.x + 18, r.bottom() - 18 - 66, r.w - 36, 66};
  // One place, three cases in this order: tries left show play, none left but an ad on offer shows
  // the ad button, and otherwise a grey plate without any action points to tomorrow.
  if (k.left > 0) {
    float sc = 1 + 0.025f * std::sin(4 * ui._clock);
    if (auto it = ui._bumps.find("dg_play"); it != ui._bumps.end()) sc *= Ui::bump(it->second);
    // The pulse is put on top of the current transform, which already holds the card's entrance,
    // so that one is saved and set again afterwards.
    const Affine keep = ui._cur_tf;
    ui._tf(ci, keep * Ui::mat(btn.center(), sc));
    ui._btn(ci, btn, T::t("play"), Ui::GREEN, !k.busy && k.ready, [this] {
      ui._bumps["dg_play"] = 0;
      _daily_play();
    }, 36);
    ui._tf(ci, keep);
    ui._coach_at = Vec2{ar ? btn.x - 30 : btn.right() + 30, btn.center().y};
  } else if (k.ads > 0 && k.offered) {
    // Put together by hand because this button carries two lines of text.
    Ui::nine(ci, Ui::button_art(Ui::BLUE), btn);
    const Rect f = Ui::face(btn);
    const std::string_view top = T::t("dg_ad"), sub = T::t("dg_ad_sub");
    Ui::put(ci, {f.x + 8, f.y + 2, f.w - 16, f.h * 0.58f}, top, ui._fit_px(top, 26, 14, f.w - 16), Color::white(), 4);
    Ui::put(ci, {f.x + 8, f.y + f.h * 0.56f, f.w - 16, f.h * 0.4f}, sub, ui._fit_px(sub, 16, 11, f.w - 16),
            Color(1, 1, 1, 0.9f), 3);
    ui._hit(btn, [this] {
      menu_feel("tap");
      _daily_ad();
    });
  } else {
    ci.round_box(btn, btn.h / 2, ui.GREY, ui.INK, 3);
    const std::string_view later = T::t("dg_tomorrow");
    FontPtr f = Ui::font(800);
    const int px = ui._fit_px(later, 18, 14, btn.w - 32);
    // Even the smallest size may be too wide for one line; the text is then wrapped inside the
    // plate at size 15.
    if (!f || text_width(*f, later, px) <= btn.w - 32) Ui::put(ci, btn, later, px, Color::white(), 3);
    else ui._para(ci, {btn.x + 16, btn.y + 2, btn.w - 32, btn.h - 4}, later, 15, Color::white());
  }
}

void MenuDaily::_daily_board(Canvas& ci, const Rect& r) {
  const MenuDaily::Cache& k = cache;
  const bool ar = T::arabic();
  ci.round_box(r, 18, kBoard, ui.INK, 3);
  ui._line(ci, Ui::flip_in(r, {r.x + 20, r.y + 10, 260, 42}, ar), T::t("dg_board"), 26, ui.GOLD, 800, 3);
  FontPtr f = Ui::font(800);
  const int px = ui._fit_px(k.ends, 16, 12, 190);
  // The pill grows with its text up to 210. Without a font the text is taken as 120, which makes
  // it 148.
  const float pw = std::min(210.0f, (f ? text_width(*f, k.ends, px) : 120) + 28);
  const Rect pill = Ui::flip_in(r, {r.right() - 16 - pw, r.y + 16, pw, 32}, ar);
  ci.round_box(pill, 16, kBrown, ui.INK, 2);
  Ui::put(ci, pill, k.ends, px, Color::white(), 2);
  // The note fills the empty board, while the loop below does nothing and the foot can still show
  // the player's best.
  if (k.nrows == 0) {
    Ui::trophy(ci, {r.center().x, r.y + 200}, 46);
    ui._para(ci, {r.x + 40, r.y + 270, r.w - 80, 90}, k.board_note, 22, ui.CREAM);
  }
  for (int i = 0; i < k.nrows; ++i) {
    const MenuDaily::Cache::Row& row = k.rows[size_t(i)];
    // Rows are 40 high at a step of 42. Everything in a row is placed from its left end and
    // mirrored inside rr, so the columns keep their order from the reading side.
    const Rect rr{r.x + 12, r.y + 62 + 42.0f * float(i), r.w - 24, 40};
    if (row.own) Ui::box(ci, rr, kOwnRow, 12, ui.GOLD, 3);
    else ci.fill_round_rect(rr, 12, Color(1, 1, 1, i % 2 == 0 ? 0.08f : 0.04f));
    const float cy = rr.center().y;
    const Rect place = Ui::flip_in(rr, {rr.x + 4, rr.y, 44, rr.h}, ar);
    if (row.place >= 1 && row.place <= 3) {
      Ui::medal(ci, place.center(), row.place, 15);
    } else {
      std::snprintf(ui.buf_, sizeof ui.buf_, "%d", row.place);
      // Places of four digits and more take the smaller size to stay inside the 44 given to them.
      // The shared buffer is drawn right after it is written, before another use can overwrite it.
      Ui::put(ci, place, ui.buf_, row.place > 999 ? 13 : 18, ui.CREAM, 2);
    }
    const Rect face = Ui::flip_in(rr, {rr.x + 52, rr.y, 36, rr.h}, ar);
    ui._face_disc(ci, {face.center().x, cy}, 14, row.face, row.own ? kOwnFace : kFace);
    ui._line(ci, Ui::flip_in(rr, {rr.x + 96, rr.y, 250, rr.h}, ar), row.name, 19, Color::white(), 800, 2);
    ui._line(ci, Ui::flip_in(rr, {rr.right() - 112, rr.y, 100, rr.h}, ar), row.score, 20, ui.GOLD, 800, 2, true);
  }
  if (!k.foot.empty()) {
    const Rect foot{r.x + 24, r.bottom() - 56, r.w - 48, 40};
    ci.round_box(foot, 14, Color(0, 0, 0, 0.3f));
    Ui::put(ci, foot, k.foot, ui._fit_px(k.foot, 20, 13, foot.w - 20), ui.GOLD, 3);
  }
}

void MenuDaily::_daily_rewards(Canvas& ci, const Rect& r) {
  const MenuDaily::Cache& k = cache;
  const bool ar = T::arabic();
  ci.round_box(r, 18, kBoard, ui.INK, 3);
  ui._line(ci, Ui::flip_in(r, {r.x + 18, r.y + 10, r.w - 36, 42}, ar), T::t("dg_rewards"), 26, ui.GOLD, 800, 3);
  float y = r.y + 58;
  // y is moved on with the loop and used once more after it, so the note about the players sits
  // directly under the last row however many prizes there are.
  for (int i = 0; i < k.nprizes; ++i, y += 80) {
    const MenuDaily::Cache::Prize& p = k.prizes[size_t(i)];
    const Rect row{r.x + 10, y, r.w - 20, 74};
    ci.round_box(row, 14, Color(1, 1, 1, p.first == 0 ? 0.05f : 0.09f), Color(0, 0, 0, 0.3f), 2);
    const Rect place = Ui::flip_in(row, {row.x + 4, row.y, 90, row.h}, ar);
    if (p.first == 0) {
      ui._para(ci, {place.x + 2, place.y + 6, place.w - 4, place.h - 12}, p.places, 15, ui.CREAM);
    } else if (p.places.empty()) {
      Ui::medal(ci, place.center(), p.first, 21);
    } else {
      Ui::put(ci, place, p.places, ui._fit_px(p.places, 22, 14, place.w - 8), ui.CREAM, 3);
    }
    const bool cards = !p.cards.empty();
    // With cards the row has two lines and the coins go on the upper one; without them the coins
    // are centred.
    const float coin_y = cards ? row.y + 22 : row.center().y;
    const Rect ci_r = Ui::flip_in(row, {row.x + 100, coin_y - 14, 28, 28}, ar);
    Ui::coin(ci, ci_r.center(), 11);
    ui._line(ci, Ui::flip_in(row, {row.x + 132, coin_y - 14, row.w - 136, 28}, ar), p.coins, 20, ui.GOLD, 800, 2);
    if (cards) {
      const Rect cr = Ui::flip_in(row, {row.x + 100, row.y + 40, 28, 28}, ar);
      Ui::card_icon(ci, cr.center(), 24);
      ui._line(ci, Ui::flip_in(row, {row.x + 132, row.y + 40, row.w - 136, 28}, ar), p.cards, 19, ui.CREAM, 800, 2);
    }
  }
  if (!k.crowd.empty()) ui._para(ci, {r.x + 12, y + 2, r.w - 24, 54}, k.crowd, 16, kNote);
}

void MenuDaily::_daily_overlay(Canvas& ci) {
  const MenuDaily::Cache& k = cache;
  const Rect p = ui._panel_rect();
  // The countdown runs here, in the drawing, so it moves on only while this panel is drawn. At
  // zero it asks for the extra try once: _daily_ad_done clears ad_t, and later frames skip this
  // branch.
  if (ad_t > 0) {
    ad_t = std::max(0.0f, ad_t - ui._dt);
    if (ad_t <= 0) {
      _daily_ad_done();
      return;
    }
    ci.fill_round_rect(p, 24, Color(0, 0, 0, 0.6f));
    // An empty action over the whole panel, so that taps during the countdown do not reach the
    // buttons underneath.
    ui._hit(p, [] {});
    const Rect card{p.center().x - 290, p.center().y - 180, 580, 360};
    Ui::shadow(ci, card, 24, 10, 0.5f);
    Ui::box(ci, card, kAdCard, 22, ui.INK, 4);
    ci.round_box({card.x + 8, card.y + 8, card.w - 16, card.h - 16}, 16, Color::clear(), ui.GOLD.with_alpha(0.5f), 2);
    Ui::put(ci, {card.x + 20, card.y + 28, card.w - 40, 60}, T::t("dg_ad_title"), 44, ui.GOLD, 4);
    ui._para(ci, {card.x + 40, card.y + 100, card.w - 80, 60}, T::t("dg_ad_note"), 20, ui.CREAM);
    const Vec2 dial{card.center().x, card.y + 258};
    ci.circle(dial, 58, Color(1, 1, 1, 0.08f));
    ci.circle_line(dial, 58, ui.GOLD, 5);
    // Rounded up, so 2.4 reads as 3 and the dial does not show 0 while time is left. The small
    // amount taken off keeps a value a hair above a whole number, such as 2.00005, from reading as
    // 3.
    std::snprintf(ui.buf_, sizeof ui.buf_, "%d", int(std::ceil(ad_t - 1e-4f)));
    Ui::put(ci, {dial.x - 50, dial.y - 44, 100, 88}, ui.buf_, 64, Color::white(), 4);
    return;
  }
  // Reached only when no countdown is running, so a prize waits until the ad card is done.
  if (k.paid == 0) return;
  ci.fill_round_rect(p, 24, Color(0, 0, 0, 0.55f));
  // Registered before the claim button, which must stay the one thing on the panel that answers a
  // tap.
  ui._hit(p, [] {});
  const Rect card{p.center().x - 280, p.center().y - 160, 560, 320};
  Ui::shadow(ci, card, 24, 10, 0.5f);
  Ui::box(ci, card, ui.CREAM, 22, ui.GOLD, 6);
  ci.round_box({card.x - 3, card.y - 3, card.w + 6, card.h + 6}, 24, Color::clear(), ui.INK, 3);
  const Rect rib{card.center().x - 220, card.y - 30, 440, 64};
  ui._ribbon(ci, rib, ui.RED);
  const std::string_view title = T::t("dg_paid_title");
  Ui::put(ci, {rib.x + 50, rib.y + 4, rib.w - 100, rib.h - 14}, title, ui._fit_px(title, 30, 18, rib.w - 100),
          Color::white(), 4);
  const bool medal = k.paid_rank >= 1 && k.paid_rank <= 3;
  float y = card.y + 52;
  if (medal) {
    Ui::medal(ci, {card.center().x, y + 34}, k.paid_rank, 30);
    // Only ranks 1 to 3 have a medal, and the texts below move down to make room for it.
    y += 74;
  }
  ui._para(ci, {card.x + 30, y, card.w - 60, 44}, k.paid_line, 22, kBrown);
  y += 52;
  // The prizes, as chips from the reading side.
  FontPtr f = Ui::font(800);
  const bool ar = T::arabic();
  const bool cards = !k.paid_card_text.empty();
  const float cw = (f ? text_width(*f, k.paid_coin_text, 24) : 60) + 60;
  const float kw = cards ? (f ? text_width(*f, k.paid_card_text, 24) : 40) + 60 : 0;
  // Both chips are centred as one band: widths of 120 and 100 with the gap make 234, starting 117
  // before the middle. Without cards the gap is left out too, so the coin chip alone is centred.
  const float all = cw + (cards ? kw + 14 : 0);
  const Rect band{card.center().x - all / 2, y, all, 46};
  const Rect coin = Ui::flip_in(band, {band.x, y, cw, 46}, ar);
  ci.round_box(coin, 16, Color(0.16f, 0.1f, 0.07f, 0.92f), ui.INK, 3);
  Ui::coin(ci, {coin.x + 26, coin.center().y}, 13);
  Ui::put(ci, {coin.x + 44, coin.y, coin.w - 52, coin.h}, k.paid_coin_text, 24, ui.GOLD, 3);
  if (cards) {
    const Rect cr = Ui::flip_in(band, {band.x + cw + 14, y, kw, 46}, ar);
    ci.round_box(cr, 16, Color(0.16f, 0.1f, 0.07f, 0.92f), ui.INK, 3);
    Ui::card_icon(ci, {cr.x + 26, cr.center().y}, 28);
    Ui::put(ci, {cr.x + 44, cr.y, cr.w - 52, cr.h}, k.paid_card_text, 24, ui.CREAM, 3);
  }
  const Rect btn{card.center().x - 120, card.bottom() - 78, 240, 64};
  const Vec2 from = card.center();
  // Looks at the list itself and not at the cache, as it may have changed since the frame was
  // drawn. from is copied because it is a local of the drawing method.
  ui._btn(ci, btn, T::t("claim"), Ui::GREEN, true, [this, from] {
    Json& paid = MiniDaily::paid;
    if (!paid.is_array() || paid.empty()) return;
    // Read before the record is erased, since it is gone afterwards. The number goes to the flying
    // coins capped, so it fits an int.
    const int64_t coins = paid[0].is_object() ? json_int(paid[0], "coins") : 0;
    paid.erase(paid.begin());
    menu_feel("reward");
    if (coins > 0) ui.home._coins_fly(from, int(std::min<int64_t>(coins, 100000000)));
    cache.at = -1;
  }, 30);
}

// ---- playing and the extra try

void MenuDaily::_daily_play() {
  if (MiniDaily::busy) return;
  // Kept by value and handed on to the screen when the start succeeds, so the game opened is the
  // one the try was taken for, even if the day's game changes while the answer is on its way.
  const std::string game = MiniDaily::game();
  if (!_daily_can_play(game)) {
    log::f("MENU", "daily %s: no minigame screen yet, no try taken", game);
    return;
  }
  menu_feel("tap");
  std::weak_ptr<int> life = ui._life;
  MiniDaily::start([this, life, game](bool ok) {
    if (life.expired()) return;
    // Set for a refusal too, as the tries left may differ from what the panel shows.
    cache.at = -1;
    if (ok) {
      if (ui.menu) ui.menu->minigame.emit(game);
      return;
    }
    // Tells the two failures apart by the count as it stands after the answer: none left, or else
    // a missing connection.
    ui._say(T::t(MiniDaily::tries_left() <= 0 ? "dg_no_tries" : "dg_need_net"));
  });
}

void MenuDaily::_daily_ad() {
  // One ad at a time, and none while a request is under way. These are asked here again because
  // the button itself is drawn without looking at them.
  if (ad_t > 0 || MiniDaily::busy || Ads::showing) return;
  if (!Ads::available()) {
    // Starts the countdown card, which _daily_overlay draws for 3 seconds and then ends through
    // _daily_ad_done with no ticket passed.
    if (_daily_ad_offered()) ad_t = 3;
    return;
  }
  std::weak_ptr<int> life = ui._life;
  // Only an ad that reports earned leads to a try; one closed early changes nothing. The ticket is
  // read inside the callback, when the ad that earned it has just ended.
  const bool shown = Ads::show("extra_try", [this, life](bool earned) {
    if (earned && !life.expired()) _daily_ad_done(Ads::last_ticket);
  });
  if (!shown) ui._say(T::t("ad_none"));
}

// Both ways to an extra try meet here, the real ad with its ticket and the countdown card without.
// Whether the try is given is up to MiniDaily::ad, and the player hears of it only then.
void MenuDaily::_daily_ad_done(const std::string& ticket) {
  ad_t = 0;
  std::weak_ptr<int> life = ui._life;
  MiniDaily::ad(ticket, [this, life](bool given) {
    // Logged before the check below, so the outcome is on record even if the menu has gone in the
    // meantime.
    log::f("ADS", "daily: watched to the end; one more try %s",
           given ? "given" : "not given (tries remain, or the day's ads are used)");
    if (life.expired()) return;
    cache.at = -1;
    if (!given) return;
    menu_feel("reward");
    ui._say(T::t("dg_ad_got"));
  });
}

}  // namespace qv
