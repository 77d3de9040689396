// The home screen: top bar, tiles with guided unlocking and padlocks, PLAY,
// the league widget, speech bubbles, the new-feature spotlight, the coaches,
// the info overlay and the homecoming of the last battle's rewards.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "game/analytics.hpp"
#include "game/league.hpp"
#include "game/league_rules.hpp"
#include "game/lobby_rules.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "game/streak.hpp"
#include "net/contact.hpp"
#include "net/mini_daily.hpp"
#include "net/news.hpp"
#include "sim/defs.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/card_frame.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "ui/wrap_text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Draws the home screen from back to front and registers its taps on the way. _home_cache gathers
// names, dots and league rows about once a second, while coins, pearls and trophies are read from
// Profile::data on every draw. _gate registers a tile's action or, if it is locked, queues a
// padlock that _draw_gates later paints over the tiles. The widgets share ui's current transform,
// so one that changes it has to put it back before the next draws. The spotlight and the coaches
// wait on the panel state, ui._age and the tips marked in Profile.
constexpr std::array<std::string_view, 5> kTileKeys = {"road", "fighters", "quests", "shop", "social"};

int64_t trophies() { return json_int(Profile::data, "trophies"); }

}  // namespace

// Room for a frame's padlocks is taken once; clear() in _draw_gates keeps the capacity, so
// queueing up to 16 allocates no vector storage.
MenuHome::MenuHome(MenuUi& ui) : ui(ui) { gates.reserve(16); }

Rect MenuHome::_play_rect() const { return {ui.size().x - 330, ui.size().y - 150, 306, 126}; }
Rect MenuHome::_road_rect() const { return {24, ui.size().y - 136, 330, 112}; }
// The four small tiles stand 8 apart: 366 + 134 + 8 = 508 is where the next one starts.
// _spot_target uses the same rects, so the spotlight follows a tile that is moved here.
Rect MenuHome::_fighters_rect() const { return {366, ui.size().y - 136, 134, 112}; }
Rect MenuHome::_quests_rect() const { return {508, ui.size().y - 136, 134, 112}; }
Rect MenuHome::_shop_rect() const { return {650, ui.size().y - 136, 134, 112}; }
Rect MenuHome::_social_rect() const { return {792, ui.size().y - 136, 134, 112}; }
// Holds the settings tile.
Rect MenuHome::_sound_rect() const { return {ui.size().x - 186, 22, 76, 62}; }
// Holds the news tile.
Rect MenuHome::_lang_rect() const { return {ui.size().x - 100, 22, 76, 62}; }
Rect MenuHome::_league_rect() const { return {18, 130, 286, 170}; }
Rect MenuHome::_streak_rect() const { return {330, 40, 92, 50}; }
// Where flying coins land: the left part of the coin plate, at its middle height 34 + 56 / 2 = 62.
// It has to move together with the plate in _draw_home.
Vec2 MenuHome::_coin_counter() const { return {ui.size().x - 384, 62.0f}; }

// Without guidance _unlocked answers true for every key, and neither the spotlight nor the panel
// coaches appear.
bool MenuHome::_guided() const { return (Profile::enabled && Analytics::enabled) || ui.coach_test; }

int MenuHome::_played() const {
  // A test value of 0 or more replaces the count in the save; a negative one means no test.
  int n = ui.played_test >= 0 ? ui.played_test : int(json_int(Profile::data, "matches"));
  // The seen tip counts as one battle even while the count is still 0, which also ends the first
  // coach.
  if (n < 1 && Profile::tip_seen("guided_match")) n = 1;
  return n;
}

// With a need of 3, two battles played keep the feature locked and the third opens it.
bool MenuHome::_unlocked(std::string_view key) const { return !_guided() || _played() >= lobby::unlock_need(key); }

// An unlocked key gets its action at once. A locked one gets a padlock in the queue and a tap that
// says how many battles are left.
void MenuHome::_gate(Canvas& ci, std::string_view key, const Rect& r, Action a, float corner, bool flip,
                   const Rect& room) {
  if (_unlocked(key)) {
    ui._hit(r, std::move(a));
    return;
  }
  // The transform is stored with the gate, because the padlock is painted after the other tiles
  // have changed it and must still slide with its own tile.
  gates.push_back({std::string(key), r, corner, ci.transform(), flip, room});
  const int need = lobby::unlock_need(key);
  ui._hit(r, [this, need] {
    // Counted when the tap comes, not when the tile was drawn, so the words match the battles
    // played by then.
    const int left = need - _played();
    if (left <= 1) ui._say(T::t("opens_1"));
    else if (left == 2) ui._say(T::t("opens_2"));
    else ui._say(T::f("opens_n", left));
  });
}

void MenuHome::_draw_gates(Canvas& ci) {
  for (const MenuHome::Gate& g : gates) {
    // Set on the canvas directly, so ui._cur_tf keeps its value and can be restored after the
    // loop.
    ci.set_transform(g.tf);
    ci.fill_round_rect(g.rect, g.corner, Color(0.07f, 0.04f, 0.1f, 0.6f));
    const int left = lobby::unlock_need(g.key) - _played();
    std::string cap = left <= 1 ? std::string(T::t("lock_1")) : left == 2 ? std::string(T::t("lock_2")) : T::f("lock_n", left);
    // Without a room the padlock sits 24 above the centre, which leaves space for the caption
    // under it.
    Vec2 c = g.rect.center() - Vec2(0, 24);
    float tw = g.rect.w - 8, k = 1;
    if (!g.room.empty()) {
      // The padlock (48 high at full size), 2 px, the caption (22): as large
      // as the room lets, centred in it.
      k = std::clamp((g.room.h - 24) / 48, 0.6f, 1.0f);
      // In a room 68 high k is 44 / 48, so padlock, gap and caption fill 44 + 24 = 68. The
      // padlock's centre then lies 12 above the room's centre.
      c = {g.room.center().x, g.room.center().y - (48 * k + 24) / 2 + 24 * k};
      tw = g.room.w - 8;
    } else if (g.rect.w > 220) {
      // A wide rect without a room takes its padlock at one end, 62 px in. With flip false that is
      // the end of the reading direction: right in English, left in Arabic.
      const bool from_start = g.flip;
      const bool right_end = T::arabic() ? from_start : !from_start;
      c = {right_end ? g.rect.right() - 62 : g.rect.x + 62, g.rect.center().y - 14};
      tw = 124;
    }
    ui._lock(ci, c, 38 * k);
    const int px = ui._fit_px(cap, 15, 11, tw);
    if (FontPtr f = Ui::font(800)) {
      // The pill follows the caption with 14 px to spare but never grows past the width the text
      // was fitted to.
      const float cw = std::min(tw, text_width(*f, cap, px) + 14), cy = c.y + 24 * k + 2;
      ci.round_box({c.x - cw / 2, cy, cw, 22}, 11, Color(0.07f, 0.04f, 0.1f, 0.85f));
      ci.text_centered(*f, px, cap, {c.x - tw / 2, cy, tw, 22}, menu_style(pal::AMBER_190, Align::Center, 0, 3));
    }
  }
  // The queue belongs to one frame; kept, the padlocks would pile up and outlive an unlock.
  gates.clear();
  ci.set_transform(ui._cur_tf);
}

// Both are needed: leagues can be off although enough battles were played, and the other way
// round.
bool MenuHome::_league_shown() const { return League::on() && _unlocked("league"); }

// Asks for league data when none was asked for yet, when a newly finished match appears in the
// save, or when the last request is old enough. A request still running blocks another.
void MenuHome::_league_refresh() {
  if (!Profile::enabled || League::faked || League::busy || !League::on()) return;
  // Read in place: this runs every frame.
  const Json& gain = json_obj(json_obj(Profile::data, "league"), "gain");
  // A view into the save, copied into ui._lg_gain before the refresh is started. It stays empty
  // while the gain is not marked done.
  std::string_view g;
  if (json_bool(gain, "done", false))
    if (auto it = gain.find("match"); it != gain.end() && it->is_string()) g = it->get_ref<const std::string&>();
  // Asked at 100 s, the home screen asks again at 220. Opening the rank panel at 135 asks at once,
  // since 35 is already past its 30.
  const float every = ui._panel == "rank" ? 30.0f : 120.0f;
  if (ui._lg_at < 0 || g != ui._lg_gain || ui._clock - ui._lg_at >= every) {
    ui._lg_at = ui._clock;
    ui._lg_gain = std::string(g);
    League::refresh(ui._panel == "rank" && ui.nav.rank_tab == "friends");
  }
}

void MenuHome::_info(Canvas& ci, Vec2 c, std::string_view key) {
  ci.circle(c, 20, ui.INK);
  ci.circle(c, 16, pal::BLUE);
  Ui::put(ci, {c.x - 16, c.y - 16, 32, 32}, "i", 24, Color::white());
  // The tap outlives this call, so it keeps a pointer into ui.INFO_PANELS rather than the caller's
  // key, whose text may be gone by then. A key that is not in the table draws the button without a
  // tap.
  const char* k = nullptr;
  for (const auto& [panel, info] : ui.INFO_PANELS)
    if (info == key) k = info.data();
  if (!k) return;
  ui._hit({c.x - 22, c.y - 22, 44, 44}, [this, k] {
    ui._trail_info = k;
    ui._trail_info_t = ui._clock;
  });
}

// Runs over the text twice: once to add up the wrapped heights for the box, once to draw. Both
// passes must wrap at size 20 and width 608, or the lines no longer fit the box.
void MenuHome::_draw_trail_info(Canvas& ci) {
  if (ui._trail_info.empty()) return;
  ci.fill_rect({0, 0, ui.size().x, ui.size().y}, Color(0.05f, 0.03f, 0.08f, 0.72f));
  FontPtr body = Ui::font(700), disp = Ui::display();
  if (!body || !disp) return;
  const std::string_view all = T::t("tr_info_" + ui._trail_info);
  float total = 0;
  size_t a = 0;
  // The <= lets the last line through, which has no newline after it. For "ab\ncd" a goes 0, 3, 6
  // and the loop ends past size 5; an empty text still counts as one line.
  while (a <= all.size()) {
    const size_t b = std::min(all.find('\n', a), all.size());
    total += wrap_text(*body, all.substr(a, b - a), 20, 608).height() + 12;
    a = b + 1;
  }
  // The extra 150 are 84 above the first line and 66 below the last gap, where the closing hint
  // stands.
  const Rect box{ui.size().x / 2 - 350, ui.size().y / 2 - total / 2 - 70, 700, total + 150};
  ui._tf(ci, Ui::mat(box.center(), Ui::back((ui._clock - ui._trail_info_t) / 0.25f)));
  ci.round_box(box, 28, pal::SAFFRON, ui.INK, 4);
  ci.round_box({box.x + 8, box.y + 8, box.w - 16, box.h - 16}, 22, pal::INDIGO_800);
  ci.text_centered(*disp, 34, T::t("tr_info_" + ui._trail_info + "_t"), {box.x, box.y + 14, box.w, 56},
                   menu_style(ui.GOLD, Align::Center, 0, 4));
  const bool ar = T::arabic();
  float y = box.y + 84;
  a = 0;
  while (a <= all.size()) {
    const size_t b = std::min(all.find('\n', a), all.size());
    const std::string_view line = all.substr(a, b - a);
    const WrappedText& w = wrap_text(*body, line, 20, 608);
    // The bullet stands on the side where reading starts, and the text block leaves its margin on
    // that side.
    ci.circle({ar ? box.right() - 44 : box.x + 44, y + 14}, 6, ui.GOLD);
    draw_wrapped(ci, *body, line, 20, {ar ? box.x + 36 : box.x + 56, y, 608, w.height()},
                 menu_style(ui.CREAM, ar ? Align::Right : Align::Left), false);
    y += w.height() + 12;
    a = b + 1;
  }
  ci.text_centered(*body, 15, T::t("tr_info_close"), {box.x, box.bottom() - 40, box.w, 24},
                   menu_style(Color(1, 1, 1, 0.55f)));
  ui._tf(ci, Affine::identity());
  // The opening time is captured by value, so the wait below is measured from the opening this tap
  // was registered for.
  const float opened = ui._trail_info_t;
  ui._hit({0, 0, ui.size().x, ui.size().y}, [this, opened] {
    // Taps in the first half second are ignored, so a quick second tap on the info button does not
    // close the card again.
    if (ui._clock - opened >= 0.5f) ui._trail_info.clear();
  });
}

void MenuHome::_coins_fly(Vec2 from, int amount) {
  // One coin for each 20, within 5 to 14: an amount of 40 sends 5, 200 sends 10 and 1000 sends 14.
  const int n = std::clamp(amount / 20, 5, 14);
  ui._fx.fly(from, _coin_counter(), "coin", n, [this] {
    // Restarts the bump that _number_plate looks up under the same key.
    ui._bumps["coins"] = 0;
    Sfx::play("coin", -8, 0.06);
  });
}

// Plays the rewards of the last battle once. It waits until the screen is 0.9 s old and no panel
// is open, and tries again on later calls until then.
void MenuHome::_homecoming() {
  Json& last = Profile::last;
  if (!last.is_object() || last.empty() || json_bool(last, "shown") || ui._age < 0.9f || !ui._panel.empty()) return;
  // last is a reference, so the mark lands in Profile::last itself and the next call returns
  // early.
  last["shown"] = true;
  const int64_t gained = json_int(last, "trophies"), coins = json_int(last, "coins");
  const Vec2 from{ui.size().x / 2, 0.46f * ui.size().y};
  if (gained > 0) {
    // The save already holds the new total, so the shown number is set back first: 130 after a
    // gain of 12 starts at 118. The hold entry stays until the flight's callback removes it.
    ui._numbers["trophies"] = float(trophies() - gained);
    ui._numbers["trophies_hold"] = 1;
    // Between 3 and 10 trophies fly, whatever the gain; a loss or zero skips the block.
    const int n = int(std::clamp<int64_t>(gained, 3, 10));
    ui._fx.fly(from, {150, 86}, "trophy", n, [this] {
      ui._numbers.erase("trophies_hold");
      ui._bumps["trophies"] = 0;
      Settings::feel("tick");
      Sfx::play("tick", -6, 0.05);
    }, 17);
    ui._fx.burst(from, 20, {ui.GOLD, Color::white()}, 420, 12);
    Settings::feel("reward");
    Sfx::play("reward", -4);
  }
  if (coins > 0) {
    ui._numbers["coins"] = float(json_int(Profile::data, "coins") - coins);
    ui._numbers["coins_hold"] = 1;
    // One coin for each 12, within 4 to 12: 30 coins send 4 and 96 send 8.
    const int n = int(std::clamp<int64_t>(coins / 12, 4, 12));
    // Starts 60 right and 20 below the trophies, so two flights at once don't leave from one
    // point.
    ui._fx.fly(from + Vec2(60, 20), _coin_counter(), "coin", n, [this] {
      ui._numbers.erase("coins_hold");
      ui._bumps["coins"] = 0;
      Sfx::play("coin", -8, 0.06);
    });
  }
  // Independent of the gains above: a waiting road reward is announced even when the battle
  // brought nothing.
  if (Profile::road_claimable()) {
    ui._press["road"] = 0;
    ui._say(T::t("road_waiting"));
  }
}

// Gives the one feature the spotlight should point at, or an empty key. A panel, the info card, a
// count of 0 battles or the first 1.4 s hold it back.
std::string_view MenuHome::_spot_key() const {
  if (!_guided() || !ui._panel.empty() || !ui._trail_info.empty() || _played() == 0 || ui._age < 1.4f) return {};
  // The spotlight waits out a closing panel's fade, then comes back.
  if (!ui._closing.empty() && ui._close_t < ui.CLOSE_FADE) return {};
  // The order of the table is the priority: the first open feature whose tip is not yet marked
  // wins, and the others wait for a later turn.
  for (std::string_view k : ui.NEW_ORDER) {
    if (!_unlocked(k)) continue;
    std::string tip = "open_" + std::string(k);
    if (Profile::tip_seen(tip)) continue;
    // Enough battles may have been played while leagues are off; there would be no widget to point
    // at.
    if (k == "league" && !_league_shown()) continue;
    // From the eleventh battle on, only "battle" is still pointed out.
    if (_played() > 10 && k != "battle") continue;
    // The trail can be settled by either of two tips, its own open tip or this one.
    if (k == "trail" && Profile::tip_seen("trail_pointed")) continue;
    return k;
  }
  return {};
}

Rect MenuHome::_spot_target(std::string_view k) const {
  if (k == "fighters") return _fighters_rect();
  if (k == "road") return _road_rect();
  if (k == "quests") return _quests_rect();
  if (k == "shop") return _shop_rect();
  if (k == "social") return _social_rect();
  if (k == "league") return _league_rect();
  // The same area as the minigame's gate once its slide has ended; both have to change together.
  if (k == "daily") return {8, ui.size().y - 304, 152, 130};
  return ui.battle._chip_rect();  // "battle" and "trail"
}

void MenuHome::_draw_new_tile(Canvas& ci) {
  const std::string_view k = _spot_key();
  if (k.empty()) return;
  const Rect t = _spot_target(k);
  const Vec2 c = t.center();
  ui._tf(ci, Affine::identity());
  // The light reaches 34 past half the longer side. The shade takes 0.4 s to come in, counted from
  // the same 1.4 s that _spot_key waits for.
  Ui::spot(ci, c, std::max(t.w, t.h) / 2 + 34, 0.62f * std::clamp((ui._age - 1.4f) / 0.4f, 0.0f, 1.0f), ui._clock);
  // Turns and pulses about the middle of the 76 by 34 badge drawn next, so its offsets are half of
  // that size.
  ui._tf(ci, Ui::mat({t.x - 6 + 38, t.y - 16 + 17}, 1 + std::sin(5 * ui._clock) * 0.06f, -0.12f));
  const Rect b{t.x - 6, t.y - 16, 76, 34};
  ci.round_box(b, 12, ui.RED, ui.INK, 3);
  Ui::put(ci, b, T::t("new_badge"), 18, Color::white(), 3);
  ui._tf(ci, Affine::identity());
  const std::string key = k == "trail" ? "new_trail_in" : "new_" + std::string(k);
  const std::string_view text = T::t(key);
  FontPtr f = Ui::font(800);
  // Half the bubble's estimated width, needed before drawing to keep it on the screen; without a
  // font 300 stands for the text.
  const float half = (f ? text_width(*f, text, 24) : 300) / 2 + 40;
  float x = c.x + (k == "road" ? 150 : 0);
  x = std::clamp(x, half + 16, ui.size().x - half - 16);
  // The league widget sits near the top, so its words go below it; the other targets have theirs
  // above.
  const float y = k == "league" ? t.bottom() + 70 : t.y - 74;
  Ui::coach(ci, {x, y}, text, 24, ui._clock, c, 900, ui._age - 1.4f);
  ui._tf(ci, Affine::identity());
  // The hand's point is held at least 100 above the lower edge.
  Ui::hand(ci, {c.x + 18, std::min(c.y - 6, ui.size().y - 100)}, ui._clock, 0.72f);
}

// The pointer to PLAY before the first battle. It needs a count of 0, at which _spot_key gives
// nothing, so the two never show in the same frame.
void MenuHome::_draw_coach_first(Canvas& ci) {
  if (!ui._panel.empty() || (!ui._closing.empty() && ui._close_t < ui.CLOSE_FADE)) return;
  if (!json_bool(Profile::data, "tutorial_done") || _played() != 0 || ui._age <= 1.2f || !ui._trail_info.empty()) return;
  // A name that is empty after trimming counts as not chosen yet, and the coach waits for it.
  if (Profile::trim_cut(json_str(Profile::data, "name"), 64).empty()) return;
  const Rect p = _play_rect();
  const std::string_view text = T::t("tut_lobby");
  FontPtr f = Ui::font(800);
  const float half = (f ? text_width(*f, text, 26) : 300) / 2 + 110;
  const float x = std::min(p.center().x, ui.size().x - half - 16);
  Ui::coach(ci, {x, p.y - 96}, text, 26, ui._clock, p.center(), 900, ui._age - 1.2f);
  ui._tf(ci, Affine::identity());
  Ui::hand(ci, {p.center().x + 70, std::min(p.center().y, ui.size().y - 112)}, ui._clock);
}

void MenuHome::_panel_guidance(Canvas& ci, const std::string& name) {
  std::string_view info;
  for (const auto& [k, v] : ui.INFO_PANELS)
    if (k == name) info = v;
  // A panel without an entry in ui.INFO_PANELS gets neither the info button nor a coach.
  if (info.empty()) return;
  const Rect p = ui._panel_rect();
  ui._tf(ci, Affine::identity());
  _info(ci, {p.x + 48, p.y + 44}, info);
  const std::string tip = "coach_" + std::string(info);
  // Starts the coach once, after the panel has been open for 0.45 s. The tip is marked right away,
  // so ui._coach alone keeps the words up from here on.
  if (ui._coach.empty() && ui._panel_t > 0.45f && _guided() && !Profile::tip_seen(tip)) {
    Profile::mark_tip(tip);
    ui._coach = std::string(info);
  }
  // Steps aside while the info card covers the screen and comes back after it closes.
  if (ui._coach == info && ui._trail_info.empty()) {
    Ui::coach(ci, {p.center().x, p.bottom() - 12 - 30}, T::t(tip), 23, ui._clock, std::nullopt, p.w - 80,
              ui._panel_t - 0.45f);
    ui._tf(ci, Affine::identity());
    if (ui._coach_at) ui._hand(ci, *ui._coach_at);
  }
}

void MenuHome::_number_plate(Canvas& ci, const Rect& r, std::string_view icon, int64_t value, int px,
                           std::string_view bump) {
  float s = 1;
  if (auto it = ui._bumps.find(bump); it != ui._bumps.end()) s = Ui::bump(it->second);
  const Affine keep = ui._cur_tf;
  // The bump is multiplied onto the caller's transform, not set in its place, so a plate inside
  // the sliding top bar keeps sliding.
  ui._tf(ci, keep * Ui::mat(r.center(), s));
  Ui::plate(ci, r);
  // The icon scales with the plate: a height of 56 gives a radius of about 21, and the number
  // starts 12 past the icon's width.
  const float ir = r.h * 0.38f;
  const Vec2 ic{r.x + ir + 8, r.center().y};
  if (icon == "coin") Ui::coin(ci, ic, ir);
  else Ui::gem(ci, ic, ir);
  std::snprintf(ui.buf_, sizeof ui.buf_, "%s", ui._thousands(value).c_str());
  Ui::put(ci, {r.x + 2 * ir + 12, r.y, r.w - 2 * ir - 20, r.h}, ui.buf_, px, Color::white(), 4);
  ui._tf(ci, keep);
}

// Draws speech bubbles over the talking walkers of the yard. Without a yard, or under a panel,
// nothing is drawn.
void MenuHome::_draw_talk(Canvas& ci) {
  if (!ui.menu || !ui._panel.empty() || (!ui._closing.empty() && ui._close_t < ui.CLOSE_FADE)) return;
  FontPtr f = Ui::font(700), nf = Ui::font(800);
  if (!f || !nf) return;
  for (size_t i = 0; i < ui.menu->walker_count(); ++i) {
    const YardWalker w = ui.menu->walker(i);
    if (!w.talking) continue;
    bool behind = false;
    // The anchor is 2.7 above the walker's position. A point behind the camera would still give
    // screen coordinates, hence the flag tested next.
    const Vec2 p = ui.menu->to_screen(w.pos + glm::vec3(0, 2.7f, 0), &behind);
    if (behind) continue;
    // Outside text is only ever drawn as text.
    const float tw = text_width(*f, w.text, 20), nw = text_width(*nf, w.name, 15);
    // A text 150 wide gets a bubble of 194; one 400 wide stops at 310 and is set at 17 instead of
    // 20.
    const float bw = std::clamp(std::max(tw, nw) + 44, 100.0f, 310.0f);
    const int px = tw > bw - 40 ? 17 : 20;
    // The bubble stays 12 px inside both screen edges while its tail still belongs to the walker
    // at p.x.
    const float x = std::clamp(p.x, 12 + bw / 2, ui.size().x - 12 - bw / 2);
    // A long line takes two lines at the smaller size; the bubble grows up.
    const WrappedText& lines = wrap_text(*f, w.text, px, bw - 24);
    // The bubble grows by one line height at most, however many lines the wrapping gave.
    const float extra = lines.lines.size() > 1 ? lines.line_h : 0.0f;
    const float bh = 74 + extra;
    const Vec2 c{x, p.y - 6 - bh / 2};
    float s = Ui::back(w.age / 0.22f);
    // Shrinks over the last quarter second; past SAY_TIME the factor stays at 0 instead of turning
    // negative.
    if (w.age > MenuYardApi::SAY_TIME - 0.25f) s *= std::max(0.0f, (MenuYardApi::SAY_TIME - w.age) / 0.25f);
    // Scaled about the walker's point, so the bubble grows out of it. The floor of 0.001 keeps the
    // matrix from collapsing to zero size.
    ui._tf(ci, Ui::mat({p.x, p.y}, std::max(0.001f, s)));
    ui._bubble(ci, c, {bw, bh}, w.me ? pal::SKY_70 : Color::white(), p.x < x ? -1.0f : 1.0f);
    const float top = c.y - bh / 2;
    ci.text_centered(*nf, 15, w.name, {c.x - bw / 2, top + 4, bw, 24}, menu_style(pal::TEAL_660));
    draw_wrapped(ci, *f, w.text, px, {c.x - bw / 2 + 12, top + 26, bw - 24, bh - 32}, menu_style(ui.INK));
  }
  ui._tf(ci, Affine::identity());
}

void MenuHome::_draw_home_streak(Canvas& ci) {
  // A player with neither a battle nor a running streak sees no plate. With leagues off,
  // _draw_home shows a chip on the name plate instead.
  if (!League::on() || (_played() < 1 && cache.streak <= 0)) return;
  const Rect r = _streak_rect();
  // The same slide as the top bar, so the two come in as one.
  const float top = -190 * ui._enter(0, 0);
  auto it = ui._press.find("streak");
  ui._tf(ci, Ui::mat(r.center(), it == ui._press.end() ? 1 : Ui::spring(it->second), 0, {0.0f, top}));
  Ui::plate(ci, r);
  const bool lit = cache.streak_lit;
  Ui::campfire(ci, {r.x + 26, r.center().y + 4}, 22, lit, ui._clock);
  std::snprintf(ui.buf_, sizeof ui.buf_, "%d", int(cache.streak));
  Ui::put(ci, {r.x + 48, r.y, r.w - 54, r.h}, ui.buf_, 26, lit ? ui.GOLD : ui.CREAM.with_alpha(0.6f), 4);
  if (cache.streak_claim) ui._dot(ci, {r.right(), r.y});
  ui._tf(ci, Affine::identity());
  ui._hit(r.grown(6), [this] {
    ui._press["streak"] = 0;
    ui._open("streak");
  });
}

void MenuHome::_draw_home_league(Canvas& ci) {
  if (!_league_shown()) return;
  const Rect r = _league_rect();
  const float slide = -360 * ui._enter(5);
  auto it = ui._press.find("league");
  ui._tf(ci, Ui::mat(r.center(), it == ui._press.end() ? 1 : Ui::spring(it->second), 0, {slide, 0.0f}));
  const bool ar = T::arabic();
  const MenuHome::Cache& hc = cache;
  const Color col = league_col(hc.league_id);
  ci.round_box(r, 18, Color(0.19f, 0.12f, 0.08f, 0.94f), ui.INK, 4);
  ci.round_box(r.grown(-6), 13, Color(0, 0, 0, 0), ui.GOLD.with_alpha(0.5f), 2);
  const Vec2 sc{ar ? r.right() - 30 : r.x + 30, r.y + 30};
  ui._shield(ci, sc, 15, hc.league_id);
  const Rect title{ar ? r.x + 14 : r.x + 54, r.y + 6, r.w - 68, 24};
  ui._line(ci, title, hc.lg_title, 20, col.lightened(0.35f));
  // Clear of the name's descenders (Arabic dots sit below the line).
  ui._line(ci, {title.x, r.y + 32, title.w, 16}, hc.lg_ends, 14, ui.CREAM.with_alpha(0.8f), 700);
  const bool prize = hc.prize;
  // Rows are missing while the player has no place or the list is empty. The invitation to join
  // gives way to a waiting prize, which has its own line below.
  if (hc.nrows == 0) {
    if (!prize) ui._para(ci, {r.x + 12, r.y + 58, r.w - 24, 56}, T::t("lgw_join_short"), 17, ui.CREAM);
  } else if (FontPtr f = Ui::font(800)) {
    for (int i = 0; i < hc.nrows; ++i) {
      const MenuHome::Cache::Row& row = hc.rows[size_t(i)];
      const bool own = row.own;
      // Below the subtitle's Arabic tails.
      const Rect rr{r.x + 10, r.y + 55 + 27.0f * i, r.w - 20, 25};
      ci.round_box(rr, 8, own ? pal::BLUE_130 : Color(1, 1, 1, 0.08f), own ? ui.GOLD : Color(0, 0, 0, 0), own ? 2 : 0);
      const Color ink = own ? ui.INK : ui.CREAM;
      std::snprintf(ui.buf_, sizeof ui.buf_, "%d", row.place);
      // The row runs from the right in Arabic: place at the right edge, points at the left.
      ui._line(ci, {ar ? rr.right() - 36 : rr.x + 6, rr.y, 30, rr.h}, ui.buf_, 16,
            row.place_col.a > 0 ? row.place_col : ink);
      ui._line(ci, {rr.x + 6, rr.y, rr.w - 12, rr.h}, row.pts, 16, ink, 800, 0, true);
      // Keeps 34 for the place and 60 for the points clear of the name, mirrored in Arabic.
      const Rect nr{ar ? rr.x + 60 : rr.x + 34, rr.y, rr.w - 94, rr.h};
      ui._line(ci, nr, row.name, 15, ink, 700);
      // Only a climb is marked; a drop makes moved negative and shows nothing.
      if (own && hc.moved > 0) {
        // The name's width is capped 30 short of its box, so the triangle and number still fit
        // after a long name.
        const float nw = std::min(nr.w - 30, text_width(*f, row.name, 15));
        // Name, mark, number in reading order: the mark past the name's end.
        const float mx = ar ? nr.right() - nw - 20 : nr.x + nw + 8;
        const Vec2 tri[] = {{mx + 6, rr.y + 6}, {mx + 12, rr.y + 16}, {mx, rr.y + 16}};
        ci.polygon(tri, pal::GREEN_600);
        std::snprintf(ui.buf_, sizeof ui.buf_, "%d", hc.moved);
        ui._line(ci, {ar ? mx - 21 : mx + 13, rr.y, 20, rr.h}, ui.buf_, 14, pal::GREEN_600, 800);
      }
    }
  }
  // Under the third row, its Arabic dots clear of the gold line 6 px in.
  if (!hc.goal.empty()) ui._line(ci, {r.x + 14, r.bottom() - 34, r.w - 28, 20}, hc.goal, 14, hc.goal_col);
  if (prize) ui._dot(ci, {ar ? r.x + 6 : r.right() - 6, r.y + 4});
  ui._tf(ci, Affine::identity());
  ui._hit(r, [this] {
    ui._press["league"] = 0;
    // Touching the widget counts as having found the league, which ends its spotlight.
    if (_guided()) Profile::mark_tip("open_league");
    // Asked anew at the tap, not read from the cache, which can be up to a second old.
    if (League::claimable()) ui._open("week");
    else {
      ui.nav.rank_tab = "league";
      ui.nav.rank_back = false;
      ui._open("rank");
    }
  });
}

// Refills on age or a change of language alone, so a claimed reward can keep its dot for up to a
// second. The drawing code reads the result without asking the services again.
void MenuHome::_home_cache() {
  MenuHome::Cache& c = cache;
  if (c.at >= 0 && ui._clock - c.at < 1.0f && c.arabic == T::arabic()) return;
  c.at = ui._clock;
  c.arabic = T::arabic();
  c.name = Profile::display_name();
  c.avatar = json_str(Profile::data, "avatar", "sayyaf");
  c.frame = Profile::style_on("frame");
  c.game = MiniDaily::game();
  c.game_name = c.game.empty() ? std::string() : std::string(T::t("mg_" + c.game));
  c.league_id = League::id();
  c.dot_style = !Profile::style_unseen().empty();
  c.dot_fighters = false;
  // A locked feature never gets a dot, even if something in it is ready.
  if (_unlocked("fighters"))
    for (const auto& id : Profile::unit_ids()) c.dot_fighters = c.dot_fighters || Profile::can_upgrade(id);
  // The road's dot also stands for the season, but only once the season itself is unlocked.
  c.dot_road = _unlocked("road") && (Profile::road_claimable() || (_unlocked("season") && Profile::season_claimable()));
  c.dot_quests = _unlocked("quests") && Profile::quest_claimable();
  c.dot_social = _unlocked("social") && (Social::unread_count() > 0);
  c.dot_news = News::waiting() > 0;
  c.dot_contact = Contact::unread > 0;
  c.streak = Streak::count();
  c.streak_lit = Streak::kept_today();
  c.streak_claim = Streak::claimable();
  c.league = _league_shown();
  c.nrows = 0;
  c.goal.clear();
  // The rows and the goal are emptied before this return, so none are left over from an earlier
  // league.
  if (!c.league) return;
  c.lg_title = std::string(T::t(League::name_key()));
  c.lg_ends = T::f("lgw_ends", ui._span(League::left()));
  c.prize = League::claimable();
  c.place = League::place();
  const Json& rows = json_list(League::view, "rows");
  const int place = c.place;
  if (rows.is_array() && !rows.empty() && place >= 1) {
    const int n = int(rows.size());
    // Picks three neighbouring rows with the player last where possible: place 5 of 20 starts at
    // index 2 and shows 3, 4 and 5, while place 1 shows 1, 2 and 3. Short lists start at 0.
    const int start = std::clamp(place - 3, 0, std::max(0, n - 3));
    for (int i = start; i < std::min(n, start + 3); ++i) {
      const Json& row = rows[size_t(i)];
      // The loop runs at most three times, and nrows tells the drawing how many entries were
      // written.
      MenuHome::Cache::Row& out = c.rows[size_t(c.nrows++)];
      out.place = i + 1;
      out.own = i + 1 == place;
      out.pts = std::to_string(json_int(row, "pts"));
      // Names from outside are shown as text only.
      out.name = out.own ? c.name : Defs::shown_name(json_str(row, "name"), !c.arabic);
      const std::string zone = League::zone(i + 1);
      // The own row has a light background and takes the darker shade of each zone colour.
      out.place_col = zone == "up"     ? (out.own ? pal::GREEN_700 : pal::GREEN_280)
                      : zone == "down" ? (out.own ? pal::RED_570 : pal::CORAL_260)
                                       : Color(0, 0, 0, 0);
    }
  }
  const Json gain = League::gain();
  // Places count down as you climb: from 8 to 5 gives 3.
  c.moved = gain.is_object() ? int(json_int(gain, "before") - json_int(gain, "after")) : 0;
  c.goal_col = ui.GOLD;
  // One goal is chosen, the most pressing first: a prize to claim, then the way out of the lower
  // zone, then the way up. Without a prize or a place it stays empty and the line is not drawn.
  if (c.prize) {
    c.goal = T::t("lgw_claim_home");
  } else if (place >= 1) {
    const int up = League::up_places(), down = League::down_places(), SIZE = LeagueRules::SIZE;
    // With a SIZE of 20 and 5 places going down, places 16 to 20 count as in danger and the target
    // is place 15.
    if (down > 0 && place > SIZE - down) {
      c.goal = T::f("lgw_to_safe", T::count(League::to_place(SIZE - down), "n_point"));
      c.goal_col = pal::CORAL_230;
    } else if (up > 0 && place > up) {
      c.goal = T::f("lgw_to_up", T::count(League::to_place(up), "n_point"));
      c.goal_col = pal::GREEN_220;
    } else if (place <= 3) {
      // Reached only outside the lower zone and, where there is a way up, inside it. The top three
      // therefore read about the prize rather than the promotion.
      c.goal = T::t("lgw_in_prize");
    } else if (up > 0) {
      c.goal = T::t("lgw_in_up");
      c.goal_col = pal::GREEN_220;
    } else {
      // Left for leagues without a way up: the distance to third place.
      c.goal = T::f("lgw_to_prize", T::count(League::to_place(3), "n_point"));
      c.goal_col = pal::AMBER_250;
    }
  }
}

void MenuHome::_draw_home(Canvas& ci) {
  // Comes first, since everything below reads names, dots and league texts from the cache.
  _home_cache();
  const float W = ui.size().x, H = ui.size().y;
  const bool ar = T::arabic();
  // The courtyard's talk bubbles.
  _draw_talk(ci);
  // The shades at the top and bottom, and the sadu strip.
  ui._tf(ci, Affine::identity());
  // Eight bands stand in for a gradient: the top ones cover 112 px and the bottom ones 176, each
  // band fainter than the one nearer the edge.
  for (int i = 0; i < 8; ++i) {
    ci.fill_rect({0, 14.0f * i, W, 14}, Color(0.13f, 0.07f, 0.04f, 0.34f * (1 - i / 8.0f)));
    ci.fill_rect({0, H - 22.0f * (i + 1), W, 22}, Color(0.13f, 0.07f, 0.04f, 0.5f * (1 - i / 8.0f)));
  }
  const float strip = 80 * ui._enter(0, 0.05f);
  ci.fill_rect({0, H - 31 + strip, W, 31}, ui.INK);
  Ui::sadu(ci, {0, H - 27 + strip, W, 23});
  // The logo.
  if (TexturePtr logo = Ui::tex(ar ? "logo" : "logo_en")) {
    // The height follows the texture's proportions; the max keeps a width of 0 from dividing.
    const float lw = 330, lh = lw * logo->height() / std::max(1, logo->width());
    const float s = Ui::back((ui._age - 0.15f) / 0.5f);
    ui._tf(ci, Ui::mat({W / 2, 20.0f + lh / 2}, std::max(0.001f, s), std::sin(1.3f * ui._clock) * 0.012f,
                    {0.0f, std::sin(1.7f * ui._clock) * 3}));
    ci.image(logo, {W / 2 - lw / 2, 20, lw, lh});
    ui._tf(ci, Affine::identity());
  }
  // Shared by the name plate, the coin and pearl plates and the two corner tiles, so the whole bar
  // drops in together.
  const float top = -190 * ui._enter(0, 0);
  // Name plate, avatar, run of top finishes
  ui._tf(ci, Affine::translate({0.0f, top}));
  const Rect plate{58, 30, 262, 78};
  Ui::plate(ci, plate);
  ui._line(ci, {plate.x + 74, plate.y + 6, 180, 36}, cache.name, 28, ui.CREAM);
  Ui::trophy(ci, {plate.x + 96, plate.y + 56}, 18);
  // Shows the rolling number, which _homecoming has set back, instead of the save's total.
  std::snprintf(ui.buf_, sizeof ui.buf_, "%d", ui._roll("trophies", double(trophies())));
  {
    float s = 1;
    if (auto it = ui._bumps.find("trophies"); it != ui._bumps.end()) s = Ui::bump(it->second);
    // The bump scales the number alone; the bar's own slide is kept and restored after it.
    const Affine keep = ui._cur_tf;
    ui._tf(ci, keep * Ui::mat({plate.x + 162, plate.y + 56}, s));
    Ui::put(ci, {plate.x + 112, plate.y + 42, 100, 30}, ui.buf_, 26, ui.GOLD, 4);
    ui._tf(ci, keep);
  }
  const Vec2 av{70.0f, 68.0f + std::sin(2 * ui._clock) * 2};
  Ui::shadow(ci, {av.x - 56, av.y - 56, 112, 112}, 56, 6, 0.4f);
  ci.circle(av, 56, ui.INK);
  ci.circle(av, 51, pal::AMBER_370);
  ci.arc(av, 47, -2.6f, -1.0f, Color(1, 1, 1, 0.5f), 3);
  ci.circle(av, 44, ui.INK);
  ci.circle(av, 41, pal::BLUE_550);
  ci.circle(av + Vec2(0, -10), 30, pal::BLUE_450);
  if (!cache.frame.empty()) CardFrame::ring(ci, av, 56, cache.frame, ui._clock);
  const std::string& avatar = cache.avatar;
  ui._portrait(ci, avatar, {av.x - 52, av.y - 62, 104, 104});
  if (cache.dot_style) ui._dot(ci, av + Vec2(42, -40));
  // Only for leagues switched off; otherwise _draw_home_streak has the streak. It starts at 2.
  if (!League::on() && json_int(Profile::data, "streak") >= 2) {
    const Rect chip{plate.right() - 60, plate.bottom() - 22, 78, 38};
    ui._tf(ci, Affine::translate({0.0f, top}) * Ui::mat(chip.center(), 1 + std::sin(5 * ui._clock) * 0.05f));
    ci.round_box(chip, 16, ui.RED, ui.INK, 3);
    std::snprintf(ui.buf_, sizeof ui.buf_, "x%d", int(json_int(Profile::data, "streak")));
    Ui::put(ci, chip, ui.buf_, 22, Color::white(), 3);
    ui._tf(ci, Affine::translate({0.0f, top}));
  }
  // One tap area for the plate and the avatar that overhangs it on the left.
  ui._hit({12, 10, 312, 116}, [this] { ui._open("player"); });
  // The league shield at the plate's corner
  ui._shield(ci, {plate.right() - 4, plate.y + 4}, 17, cache.league_id);
  // Coins and pearls
  const Rect coins{W - 396, 34, 190, 56};
  _number_plate(ci, coins, "coin", ui._roll("coins", double(json_int(Profile::data, "coins"))), 30, "coins");
  // Lined up with the right edge of the coin plate, 8 below it.
  const Rect pearls{coins.right() - 150, coins.bottom() + 8, 150, 44};
  _number_plate(ci, pearls, "pearl", ui._roll("pearls", double(json_int(Profile::data, "pearls"))), 24, "pearls");
  ui._hit(pearls, [this] { ui._open("shop"); });
  // News and settings tiles
  {
    const Rect n = _lang_rect();
    ui._tile(ci, n, "news", "tile_wood", top);
    const Vec2 c = n.center();
    ci.round_box({c.x - 18, c.y - 16, 36, 32}, 6, pal::AMBER_160, ui.INK, 3);
    ci.line({c.x - 10, c.y - 6}, {c.x + 10, c.y - 6}, ui.INK, 2.5f);
    ci.line({c.x - 10, c.y + 2}, {c.x + 10, c.y + 2}, ui.INK, 2.5f);
    ci.line({c.x - 10, c.y + 10}, {c.x + 4, c.y + 10}, ui.INK, 2.5f);
    if (cache.dot_news) ui._dot(ci, {n.right() - 6, n.y + 4});
    ui._hit(n, [this] {
      ui._press["news"] = 0;
      News::refresh(true);
      ui._open("news");
    });
    const Rect s = _sound_rect();
    ui._tile(ci, s, "settings", "tile_wood", top);
    ui._gear(ci, s.center(), 21, ui.CREAM);
    if (cache.dot_contact) ui._dot(ci, {s.right() - 6, s.y + 4});
    ui._hit(s, [this] {
      ui._press["settings"] = 0;
      // A waiting message opens the settings at tab 3. The count is read at the tap, so it can be
      // newer than the dot.
      if (Contact::unread > 0) ui.nav.set_tab = 3;
      ui._open("settings");
    });
  }
  ui._tf(ci, Affine::identity());
  // The streak and league widgets.
  _draw_home_streak(ci);
  _draw_home_league(ci);
  // Today's minigame
  const std::string& game = cache.game;
  if (!game.empty()) {
    // Slides up from 240 below its place.
    const Vec2 c{84.0f, H - 238 + 240 * ui._enter(6)};
    ui._tf(ci, Affine::identity());
    ci.circle(c, 46, ui.INK);
    ci.circle(c, 41, ui.GOLD);
    ci.circle(c, 35, pal::BLUE_550);
    ui._portrait(ci, game, {c.x - 40, c.y - 46 + std::sin(2 * ui._clock) * 2, 80, 80});
    // The pill as wide as its words (English runs longer), within the tile.
    const std::string_view today = T::t("mg_today");
    const int tpx = ui._fit_px(today, 14, 11, 140);
    // The tag follows the ink of its words plus 18, from 80 up to 144, which stays inside the 152
    // px tap area.
    float tw = 80;
    if (FontPtr f = Ui::font_for(tpx)) tw = std::clamp(Ui::ink(f, today, tpx).w + 18, 80.0f, 144.0f);
    const Rect tag{c.x - tw / 2, c.y - 62, tw, 22};
    ci.round_box(tag, 8, ui.RED, ui.INK, 2);
    Ui::put(ci, tag, today, tpx, Color::white(), 2);
    const std::string& nm = cache.game_name;
    const Rect lab{c.x - 72, c.y + 38, 144, 28};
    ci.round_box(lab, 10, pal::BROWN_700, ui.INK, 3);
    Ui::put(ci, lab, nm, ui._fit_px(nm, 19, 13, lab.w - 8), Color::white(), 3);
    // Locked, the padlock and its caption stand between the tag and the name.
    _gate(ci, "daily", {c.x - 76, c.y - 66, 152, 130},
          [this] {
            MiniDaily::refresh();
            ui._open("daily");
          },
          30, false, {c.x - 76, tag.bottom() + 2, 152, lab.y - tag.bottom() - 4});
  }
  // The five tiles (in Arabic they run from the right)
  struct TileDef {
    Rect r;
    std::string_view key, label, piece;
  };
  // The order must match kTileKeys: the tap handler below finds its key by the position in this
  // table.
  const TileDef tiles[5] = {{_road_rect(), "road", "road", "tile_indigo"},
                            {_fighters_rect(), "fighters", "fighters", "tile_wood"},
                            {_quests_rect(), "quests", "quests", "tile_wood"},
                            {_shop_rect(), "shop", "shop", "tile_wood"},
                            {_social_rect(), "social", "social", "tile_wood"}};
  for (int i = 0; i < 5; ++i) {
    const TileDef& t = tiles[i];
    const float slide = 260 * ui._enter(i);
    ui._tile(ci, t.r, t.key, t.piece, slide);
    const Rect& r = t.r;
    const std::string_view label = T::t(t.label);
    // A locked tile keeps its name: the padlock and caption take the room
    // above it (on the road tile, the trophy's column beside the bar).
    const Rect room = t.key == "road" ? Rect{r.x + 6, r.y, 104, r.h} : Rect{r.x, r.y, r.w, r.h - 44};
    if (t.key == "road") {
      const float lw = 190;
      Ui::trophy(ci, {r.x + 58, r.center().y}, 40);
      ui._line(ci, {r.x + 116, r.y + 14, lw, 40}, label, 30, Color::white(), 800, 4);
      const int64_t tr = trophies();
      const int n = int(json_int(Profile::data, "road_claimed"));
      if (n < int(Profile::ROAD.size())) {
        // The bar runs from the last claimed step to the next one. With steps at 100 and 200, one
        // of them claimed, 150 trophies read "150/200" and fill half the bar.
        const int goal = Profile::ROAD[size_t(n)].at, from = n > 0 ? Profile::ROAD[size_t(n - 1)].at : 0;
        std::snprintf(ui.buf_, sizeof ui.buf_, "%d/%d", int(std::min<int64_t>(tr, goal)), goal);
        const float fr = float(tr - from) / float(std::max(1, goal - from));
        const std::string keep = ui._panel;
        ui._panel.clear();  // the bar grows in with the home screen
        ui._progress(ci, {r.x + 116, r.y + 64, lw, 28}, fr, ui.buf_);
        // Put back at once, because the guidance at the end of this frame tests ui._panel.
        ui._panel = keep;
      } else {
        // With every step claimed the bar is full and shows the plain count.
        std::snprintf(ui.buf_, sizeof ui.buf_, "%d", int(tr));
        ui._progress(ci, {r.x + 116, r.y + 64, lw, 28}, 1, ui.buf_);
      }
      if (cache.dot_road)
        ui._dot(ci, {r.right() - 8, r.y + 6});
      ui.roads._season_ribbon(ci, r);
    } else {
      const Vec2 ic{r.center().x, r.y + 42};
      if (t.key == "fighters") {
        // Two portraits of 70 px, 66 apart, rise 30 px above the tile's upper edge.
        for (int k = 0; k < 2; ++k) {
          const char* id = k == 0 ? "hakeem" : "faris";
          ui._portrait(ci, id, {r.x - 2 + 66.0f * k, r.y - 30, 70, 70});
        }
        if (cache.dot_fighters) ui._dot(ci, {r.right() - 8, r.y + 6});
      } else if (t.key == "quests") {
        ci.round_box({ic.x - 22, ic.y - 22, 44, 44}, 8, pal::AMBER_160, ui.INK, 3);
        Ui::mark(ci, ic, 10, "✓", Ui::GREEN);
        if (cache.dot_quests) ui._dot(ci, {r.right() - 8, r.y + 6});
      } else if (t.key == "shop") {
        Ui::coin(ci, ic + Vec2(-10, 6), 16);
        Ui::coin(ci, ic + Vec2(10, -4), 16);
      } else {
        ui._bubble(ci, ic + Vec2(-12, -4), {44, 30}, pal::TEAL_600, -1);
        ui._bubble(ci, ic + Vec2(12, 6), {44, 30}, ui.CREAM, 1);
        for (int d = -1; d <= 1; ++d) ci.circle(ic + Vec2(12 + 9.0f * d, 6.0f), 3, ui.INK);
        if (cache.dot_social) ui._dot(ci, {r.right() - 8, r.y + 6});
      }
      Ui::put(ci, {r.x + 4, r.bottom() - 44, r.w - 8, 34}, label, ui._fit_px(label, 26, 14, r.w - 12), Color::white(), 4);
    }
    _gate(ci, t.key, r, [this, i] {
      // The action keeps an index instead of the tile, since the table is gone when the tap comes;
      // kTileKeys is still there.
      const std::string_view k = kTileKeys[size_t(i)];
      ui._press[std::string(k)] = 0;
      ui._open(k);
    }, 24, false, room);
  }
  // The padlocks over the locked tiles.
  _draw_gates(ci);
  // _draw_gates restores ui's transform, which is still that of the last tile.
  ui._tf(ci, Affine::identity());
  // PLAY (pressable from the first frame)
  {
    const Rect p = _play_rect();
    const float pop = Ui::back((ui._age - 0.5f) / 0.45f);
    // This guards only the drawing. The tap is registered after the block, so PLAY answers before
    // it has popped in.
    if (pop > 0.01f) {
      auto it = ui._press.find("play");
      const float sp = it == ui._press.end() ? 1 : Ui::spring(it->second);
      ui._tf(ci, Ui::mat(p.center(), pop * sp * (1 + std::sin(3 * ui._clock) * 0.018f)));
      ci.image(Ui::tex("glow"), p.grown(70), ui.GOLD.with_alpha(0.35f + 0.1f * std::sin(3 * ui._clock)));
      Ui::nine(ci, "btn_gold", p);
      const float phase = std::fmod(ui._clock, 3.4f);
      // A gleam crosses the button in the first 0.6 s of each 3.4 s. At 0.3 s its x is 386 / 2 -
      // 40 = 153 in, the middle of 306.
      if (phase < 0.6f) {
        const float x = p.x + (p.w + 80) * phase / 0.6f - 40;
        const Vec2 q[] = {{x, p.y + 8}, {x + 26, p.y + 8}, {x + 6, p.bottom() - 14}, {x - 20, p.bottom() - 14}};
        ci.polygon(q, Color(1, 1, 1, 0.35f));
      }
      const std::string_view play = T::t("play");
      const Rect face = Ui::face(p);
      const int px = ui._fit_px(play, 84, 40, p.w - 30);
      // A pale copy 4 px lower, drawn first so that the dark word covers it and leaves only a
      // light lower edge.
      Ui::put(ci, face.moved({0, 4}), play, px, Color(1, 1, 1, 0.5f));
      Ui::put(ci, face, play, px, pal::BROWN_810);
      ui._tf(ci, Affine::identity());
    }
    ui._hit(p, [this] {
      ui._press["play"] = 0;
      ui.battle._play();
    });
  }
  // The battle chip and the party strip above PLAY.
  ui.battle._draw_battle_chip(ci);
  ui._tf(ci, Affine::identity());
  ui.party._draw_party_strip(ci);
  ui._tf(ci, Affine::identity());
  // The trail's info card, the new tile's call and the first coach.
  if (ui._panel.empty()) _draw_trail_info(ci);
  // Comes after the tiles, the padlocks and PLAY, so its shade dims them all.
  _draw_new_tile(ci);
  _draw_coach_first(ci);
  ui._tf(ci, Affine::identity());
}

}  // namespace qv
