// The player card (the player's own, or another's from chat, friends and
// boards), its report overlay and the sheet of blocked players.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <span>

#include "core/format.hpp"
#include "game/backend.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/contact.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/text/font.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/card_frame.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Color names for this card's own parts. kTeal and kReport also repeat in meaning across buttons,
// so changing one recolours more than one place: kReport paints both the report button and the
// reasons in the overlay, and kUnblock both the card's button and the sheet's rows.
constexpr Color kIndigo = pal::INDIGO_740, kInnerBlue = pal::BLUE_520;
constexpr Color kTeal = pal::TEAL_610, kReport = pal::RED_530, kBlock = pal::TAUPE_680,
                kUnblock = pal::BLUE_530;
constexpr Color kBrown = pal::BROWN_700;
// One accent per row of the stats grid, picked by row number, so a fourth row of numbers would
// need a fourth colour here.
constexpr std::array<Color, 3> kAccent = {pal::AMBER_490, pal::RED_470, pal::TEAL_610};
constexpr Color kPaleBlue = pal::BLUE_340, kTan = pal::SAND_450, kLow = pal::RED_460;
// Captions for the numbers grid, matched to Cache::stats by position alone. An entry moved or
// inserted here needs the same change in the list built by _card_cache, or the captions sit over
// the wrong numbers.
constexpr std::array<std::string_view, 12> kStatKeys = {"st_matches", "st_wins",  "st_rate",    "st_top3",
                                                       "st_best",    "st_busts", "st_monsters", "st_run",
                                                       "st_gems",    "st_chests", "st_fusions", "st_powers"};
// Caps the names gathered for the blocked sheet. Five rows of 64 starting 66 below the sheet's top
// end at 386, which leaves room for the "more" line at 388 and the back button at 430 in a box 500
// high.
constexpr int kBlockedShown = 5;
constexpr int64_t kDay = 86400;

// Reads "#rrggbb" in either letter case, one hex digit at a time: in "#1a2b3c" the first two
// digits give 1, then 1 * 16 + 10 = 26. A wrong length, a missing # or a character that is no hex
// digit returns the fallback, never a half-read colour.
Color hex_col(std::string_view s, Color fallback) {
  if (s.size() != 7 || s[0] != '#') return fallback;
  uint32_t v = 0;
  for (char ch : s.substr(1)) {
    int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (d < 0) return fallback;
    v = v * 16 + uint32_t(d);
  }
  return Color::rgb(v);
}

std::string num(int64_t n) { return qv::format("%d", n); }

// Lets callers write the points inline. The span only borrows the caller's list, which is gone
// once the calling statement ends.
void poly(Canvas& ci, std::initializer_list<Vec2> pts, Color c) {
  ci.polygon(std::span<const Vec2>(pts.begin(), pts.size()), c);
}

}  // namespace

// Hangs the drawing callbacks on the menu. They hold this, so the object must stay where it is for
// as long as the menu can call them.
MenuPlayer::MenuPlayer(MenuUi& ui) : ui(ui) {
  ui.panels["player"] = [this](Canvas& ci) {
    _draw_player(ci);
    // The report overlay is drawn after the card so that it lies on top, and only while another
    // player's card is viewed: an empty viewing record means the player's own card. this->ui is
    // spelled out because the constructor's parameter hides the member and is not captured.
    if (this->ui.nav.card_view == "report" && this->ui.nav.viewing.is_object() && !this->ui.nav.viewing.empty())
      _draw_report(ci);
  };
  ui.sheets["blocked"] = [this](Canvas& ci) { _draw_blocked_sheet(ci); };
}

// ---- the card record

void MenuPlayer::_view_player(const std::string& id, const std::string& name, const std::string& face, int64_t trophies,
                              const std::string& tribe_id) {
  // Keeps the arguments as given, under short keys, so that _card_cache can repeat the same
  // request while the card is loading.
  ask = Json{{"id", id}, {"n", name}, {"f", face}, {"t", trophies}, {"tribe", tribe_id}};
  ui.nav.viewing = Social::profile_of(id, name, face, trophies, tribe_id);
  // An empty record would be taken for the player's own card, so a missing answer is replaced by a
  // small one marked as loading. The mark also makes _card_cache ask again.
  if (!ui.nav.viewing.is_object() || ui.nav.viewing.empty()) ui.nav.viewing = Json{{"id", id}, {"name", name}, {"loading", true}};
  // A negative time forces the next _card_cache to gather afresh, so the last card's texts are not
  // shown for up to a second under the new player.
  cache.at = -1;
  ui._open("player");
}

// Gives the record the card is built from. The player's own is put together here with the keys
// _card_cache reads from a viewed one, so a single path fills the cache for both. Its id stays
// empty.
Json MenuPlayer::_card() const {
  if (ui.nav.viewing.is_object() && !ui.nav.viewing.empty()) return ui.nav.viewing;
  return Json{{"id", ""},
              {"d", Profile::data},
              {"name", Profile::display_name()},
              {"owned", int64_t(Profile::unlocked_ids().size())},
              {"tribe", Social::my_tribe()},
              {"emotes", Profile::emotes()},
              {"mine", true},
              {"style", Json{{"title", Profile::style_on("title")}, {"frame", Profile::style_on("frame")}}}};
}

// Gathers what the card and the blocked sheet draw, so that drawing mostly reads finished strings.
// Both drawing methods call it first on each frame, and most of those calls return at once.
void MenuPlayer::_card_cache() {
  MenuPlayer::Cache& c = cache;
  const bool own = !ui.nav.viewing.is_object() || ui.nav.viewing.empty();
  // A gathered card lasts one second of the menu's clock. While the player panel is up, a switch
  // between the own card and another's refreshes it sooner. Actions that change something shown
  // here set at to -1 instead of waiting.
  if (c.at >= 0 && ui._clock < c.at + 1.0f && (c.own == own || ui._panel != "player")) return;
  c.at = ui._clock;
  // The blocked list (for the sheet) is cheap to keep with the card.
  const Json blocked = Social::blocked();
  // The total counts all blocked players while the lists stop at kBlockedShown: with 8 blocked,
  // five rows are kept and the closing line speaks of 3 more.
  c.blocked_total = int(blocked.size());
  c.blocked_names.clear();
  c.blocked_ids.clear();
  for (const auto& b : blocked) {
    if (int(c.blocked_names.size()) >= kBlockedShown) break;
    // Ids and names are pushed in pairs, so one index means the same player in both lists; the
    // sheet's unblock buttons rely on it. An entry without a name shows its id.
    c.blocked_ids.push_back(json_str(b, "id"));
    c.blocked_names.push_back(json_str(b, "n", c.blocked_ids.back()));
  }
  c.blocked_more = c.blocked_total > kBlockedShown ? T::f("blk_more", c.blocked_total - kBlockedShown) : "";
  // The blocked sheet can be open over another panel, and then the lists above are all it needs.
  // The card's fields keep their former values.
  if (ui._panel != "player") return;
  c.own = own;
  // A live card arrives loading and fills in when asked again.
  if (!c.own && ui.nav.viewing.contains("loading") && ask.is_object())
    ui.nav.viewing = Social::profile_of(json_str(ask, "id"), json_str(ask, "n"), json_str(ask, "f"),
                                     json_int(ask, "t", -1), json_str(ask, "tribe", "?"));
  // Holds the own card for the rest of this method. The references taken below (card, d, style, st
  // and others) may point into it, so it must outlive them.
  const Json mine = c.own ? _card() : Json();
  const Json& card = c.own ? mine : ui.nav.viewing;
  const Json& d = json_obj(card, "d");
  c.loaded = !card.contains("loading");
  c.id = json_str(card, "id");
  c.name = json_str(card, "name");
  c.avatar = json_str(d, "avatar", "sayyaf");
  // The default above covers a missing key; this covers a key that is there but empty.
  if (c.avatar.empty()) c.avatar = "sayyaf";
  const Json& style = json_obj(card, "style");
  c.frame = json_str(style, "frame");
  c.title = json_str(style, "title");
  c.trophies = ui._thousands(json_int(d, "trophies"));
  c.peak = T::f("peak", json_int(d, "peak"));
  const Json& st = json_obj(d, "stats");
  const int64_t secs = std::max<int64_t>(0, json_int(st, "seconds"));
  // From one hour up the time is shown as hours and minutes: 7500 seconds give 2 and 5. Below
  // that, whole minutes are shown, so 59 seconds count as 0.
  const std::string dur = secs >= 3600 ? T::f("dur_hm", secs / 3600, (secs % 3600) / 60) : T::f("dur_m", secs / 60);
  c.played = T::f("played", dur);
  c.owned = qv::format("%s %d/%d", T::t("fighters"), json_int(card, "owned"), int64_t(Defs::UNITS.size()));
  const Json& tribe = json_obj(card, "tribe");
  c.tribe = Social::tribe_name(tribe);
  c.tribe_badge = json_str(tribe, "badge", "star");
  c.tribe_col = hex_col(json_str(tribe, "color"), pal::RED);
  // The twelve numbers.
  const int64_t matches = std::max<int64_t>(0, json_int(d, "matches")), wins = json_int(d, "wins");
  const int64_t best = json_int(d, "best");
  // A whole percentage, rounded to the nearest: 2 wins in 3 matches give 67. With no matches it is
  // 0, which also keeps the division from meeting a zero.
  const int64_t rate = matches > 0 ? int64_t(std::lround(100.0 * double(wins) / double(matches))) : 0;
  // In the order of kStatKeys, four to a row. A best of zero or less means there is nothing to
  // show and becomes a dash.
  c.stats = {num(matches),
             num(wins),
             num(rate) + "%",
             num(json_int(st, "top3")),
             best > 0 ? num(best) : std::string("-"),
             num(json_int(st, "busts")),
             num(json_int(st, "monsters")),
             "x" + num(json_int(st, "best_streak")),
             num(json_int(st, "gems")),
             num(json_int(st, "chests")),
             num(json_int(st, "fusions")),
             num(json_int(st, "powers"))};
  // The favourite: the most picked, the first met on a tie.
  c.fav.clear();
  int64_t most = 0;
  const Json& picks = json_obj(d, "picks");
  for (auto it = picks.begin(); it != picks.end(); ++it) {
    // A value that is not a number counts as 0, and since a pick must beat the running maximum,
    // which starts at 0, it can never become the favourite. With counts 3, 5, 5 the second is
    // kept. If none is above 0 the key stays empty, and the card shows its "no matches" text.
    const int64_t n = it->is_number() ? it->get<int64_t>() : 0;
    if (n > most) most = n, c.fav = it.key();
  }
  c.fav_name = c.fav.empty() ? std::string() : std::string(T::unit_name(c.fav));
  c.fav_times = T::f("times", most);
  // The last matches, newest first.
  c.recent.clear();
  const Json& hist = json_list(d, "history");
  if (hist.is_array()) {
    for (const auto& h : hist) {
      // Eight is also the number of places the recent strip is laid out for. The first eight valid
      // records are taken in stored order; entries that are not objects are skipped without using
      // up a place.
      if (c.recent.size() >= 8) break;
      if (!h.is_object()) continue;
      MenuPlayer::RecentChip r;
      const int64_t place = json_int(h, "rank");
      const std::string mode = json_str(h, "mode", "squad");
      r.gem = mode == "gems";
      // The chip's colour tells the place by the mode's own scale. In gems, 1 is gold, 2 pale blue
      // and the rest red. Elsewhere, 2 and 3 are pale blue, 4 to 8 tan and anything lower red, so
      // a third place looks different in the two.
      if (r.gem) r.fill = place == 1 ? ui.GOLD : place == 2 ? kPaleBlue : kLow;
      else r.fill = place == 1 ? ui.GOLD : place <= 3 ? kPaleBlue : place <= 8 ? kTan : kLow;
      r.text = num(place);
      r.mode_dot = mode != "squad";
      // Chosen for squad matches too, but drawn only when mode_dot is set.
      r.dot = MenuBattle::BATTLE_COL[r.gem ? 1 : 2];
      const int64_t ch = json_int(h, "trophies");
      // A gain gets its plus sign here, while a loss already carries its minus. No change reads
      // "+0" in green. Drawing splits off the first character as the sign, so one must always be
      // there.
      r.change = ch >= 0 ? qv::format("+%d", ch) : num(ch);
      r.change_col = ch >= 0 ? pal::GREEN_650 : pal::RED_490;
      c.recent.push_back(std::move(r));
    }
  }
  c.report_title = T::f("rep_title", c.name);
  // Cleared first, so a card with fewer than three, or with entries that are not strings, shows
  // blanks and not the last card's words.
  c.emotes = {};
  const Json& em = json_list(card, "emotes");
  if (em.is_array())
    for (size_t i = 0; i < em.size() && i < 3; ++i)
      if (em[i].is_string()) c.emotes[i] = em[i].get<std::string>();
  if (c.own) {
    // Seconds left, rounded up to whole days: 1 second gives 1 day, 86401 give 2, and 0 stays 0.
    // Any wait at all therefore shows the lock.
    c.wait_days = (Profile::rename_wait() + kDay - 1) / kDay;
    c.wait_text = c.wait_days > 0 ? T::f("rename_wait", T::count(c.wait_days, "n_day")) : "";
    c.style_dot = !Profile::style_unseen().empty();
    c.offline = Backend::me && Backend::me->state() == "offline";
    c.blocked = false;
  } else {
    c.blocked = !c.id.empty() && Social::is_blocked(c.id);
    // A card without an id is looked up by name. The write and add buttons fall back in the same
    // way, so the state shown and the action taken concern the same player.
    c.friend_state = Social::friend_state(c.id.empty() ? c.name : c.id);
    c.can_add = Social::can_add_friend();
  }
}

// ---- actions

void MenuPlayer::_toggle_block() {
  const std::string id = cache.id, name = cache.name;
  if (Social::is_blocked(id)) {
    Social::unblock(id);
    ui._say(T::f("blk_undone", name));
  } else if (Social::block(id,
                           Json{{"n", name}, {"f", cache.avatar.empty() ? "sayyaf" : cache.avatar}})) {
    ui._say(T::f("blk_done", name));
  } else {
    ui._say(T::t("blk_fail"));
  }
  cache.at = -1;
  ui.social.cache.at = -1;
}

// Sends the chosen reason for the cached player. The overlay stays up until the answer comes.
void MenuPlayer::_send_report(std::string_view reason) {
  const std::string id = cache.id;
  // The answer may come after this menu is gone (a rebuilt lobby).
  std::weak_ptr<int> life = ui._life;
  // The life check must come before any use of ui, since this may no longer exist by then. An
  // empty why means success; either way the overlay closes and only the message differs.
  Contact::report(id, std::string(reason), [this, life](const std::string& why) {
    if (life.expired()) return;
    ui.nav.card_view = "card";
    menu_feel("tap");
    ui._say(T::t(why.empty() ? "rep_done" : "rep_fail"));
  });
}

// ---- drawing

void MenuPlayer::_draw_player(Canvas& ci) {
  _card_cache();
  const MenuPlayer::Cache& c = cache;
  ui._frame_side = 200;
  const Rect b = ui._frame(ci, T::t("card"));
  const Rect p = ui._panel_rect();
  const bool ar = T::arabic();
  // card_view is shared with the report overlay, so the account page also requires the card to be
  // the player's own.
  const bool account = c.own && ui.nav.card_view == "account";
  // Top buttons, clear of the frame's band.
  const Rect top{p.x + 14, p.y + 14, 170, 56};
  if (!c.own) {
    // Reporting and blocking both need an id, so neither button shows while the card loads or when
    // it has none.
    if (c.loaded && !c.id.empty()) {
      ui._btn(ci, top, T::t("rep_btn"), kReport, true, [this] { ui.nav.card_view = "report"; }, 24);
      const Rect blk{top.right() + 10, top.y, 170, 56};
      ui._btn(ci, blk, T::t(c.blocked ? "blk_undo" : "blk_btn"), c.blocked ? kUnblock : kBlock, true,
              [this] { _toggle_block(); }, 24);
    }
  } else {
    ui._btn(ci, top, T::t(account ? "acc_card" : "acc_btn"), account ? Ui::BLUE : kTeal, true, [this] {
      ui.nav.card_view = ui.nav.card_view == "account" ? "card" : "account";
      // An open code field belongs to the page being left, so it is hidden with the switch. A
      // field of another kind is left alone.
      if (ui._name_edit.visible && ui._edit_kind == "code") ui._name_edit.hide();
    }, 24);
    if (c.offline && !account) ui._dot(ci, {top.right() - 8, top.y + 6});
  }
  // Left column.
  const Rect col = ar ? Rect{b.right() - 300, b.y, 300, b.h} : Rect{b.x, b.y, 300, b.h};
  ci.round_box(col, 20, kIndigo, ui.INK, 3);
  const Vec2 mc{col.center().x, col.y + 100};
  float s = 1;
  if (auto it = ui._bumps.find("card_face"); it != ui._bumps.end()) s = Ui::bump(it->second);
  // The bump scales the medallion, frame and portrait about the face's centre. The saved transform
  // is put back before the arrows and the rest of the column, which must not grow with it.
  const Affine keep = ui._cur_tf;
  ui._tf(ci, keep * Ui::mat(mc, s));
  ci.circle(mc, 90, ui.INK);
  ci.circle(mc, 86, ui.GOLD);
  ci.circle(mc, 74, kInnerBlue);
  if (!c.frame.empty()) CardFrame::ring(ci, mc, 86, c.frame, ui._clock);
  const float bob = 3 * std::sin(2.2f * ui._clock);
  ui._portrait(ci, c.avatar, {mc.x - 82, mc.y - 90 + bob, 164, 164});
  ui._tf(ci, keep);
  if (c.own) {
    for (int dir : {-1, 1}) {
      const Rect a{dir < 0 ? mc.x - 140 : mc.x + 96, mc.y - 24, 44, 48};
      Ui::box(ci, a, ui.GOLD, 12, ui.INK, 3);
      // Mirrors one triangle for both arrows: the tip lies 8 from the centre on the side of dir,
      // so the left one points left and the right one right.
      const float k = float(dir);
      poly(ci, {{a.center().x + 8 * k, a.center().y}, {a.center().x - 7 * k, a.center().y - 12},
                  {a.center().x - 7 * k, a.center().y + 12}},
                 ui.INK);
      ui._hit(a, [this, dir] {
        Profile::cycle_avatar(dir);
        // Restarts the pop of the face that is read at the top of the column. The home panel's
        // cache is marked stale along with this one.
        ui._bumps["card_face"] = 0;
        cache.at = -1;
        ui.home.cache.at = -1;
      });
    }
    // The style badge: a gold medallion on a red ribbon, a white star.
    const Vec2 sc{mc.x + 62, mc.y + 62};
    // The two ribbon tails are drawn before the medallion so that its disc covers their upper
    // ends.
    poly(ci, {{sc.x - 16, sc.y}, {sc.x - 20, sc.y + 34}, {sc.x - 8, sc.y + 26}, {sc.x - 2, sc.y + 36}, {sc.x, sc.y}},
               pal::RED_490);
    poly(ci, {{sc.x + 16, sc.y}, {sc.x + 20, sc.y + 34}, {sc.x + 8, sc.y + 26}, {sc.x + 2, sc.y + 36}, {sc.x, sc.y}},
               pal::RED_490);
    ci.circle(sc, 29, ui.INK);
    ci.circle(sc, 25, ui.GOLD);
    Ui::star5(ci, sc, 14, Color::white());
    // 64x64, a thumb's target around the 58-wide medallion (the developer modes find it by that size).
    ui._hit({sc.x - 32, sc.y - 32, 64, 64}, [this] {
      ui.nav.style_tab = "title";
      ui.nav.style_look.clear();
      ui._scroll = 0;
      ui._sheet_open("style");
    });
    if (c.style_dot) ui._dot(ci, {sc.x + 20, sc.y - 20});
  }
  // Name plate.
  // 256x54 in the column's middle (the developer modes find it by that size).
  const Rect plate{col.x + (col.w - 256) / 2, col.y + 196, 256, 54};
  // While the name is being edited the field takes the plate's place, and the plate registers no
  // tap area under it.
  const bool naming = c.own && ui._name_edit.visible && ui._edit_kind == "name";
  if (naming) {
    ui._name_edit.draw(ci);
  } else {
    ci.round_box(plate, 16, Color(0.1f, 0.08f, 0.2f), ui.GOLD, 3);
    // Room for the lock or pencil, kept only on the own card: the name then has 256 - 24 - 40 =
    // 192 to fit in, and 232 on another player's. The mark sits at the end of the name in reading
    // direction, so for Arabic it is on the left.
    const float mark_w = c.own ? 40 : 0;
    const Rect nr = ar ? Rect{plate.x + 12 + mark_w, plate.y, plate.w - 24 - mark_w, plate.h}
                       : Rect{plate.x + 12, plate.y, plate.w - 24 - mark_w, plate.h};
    Ui::put(ci, nr, c.name, ui._fit_px(c.name, 28, 16, nr.w), Color::white(), 4);
    if (c.own) {
      const Vec2 mk{ar ? plate.x + 28 : plate.right() - 28, plate.center().y};
      if (c.wait_days > 0) {
        ui._lock(ci, mk, 22);
      } else {
        // A pencil.
        poly(ci, {{mk.x - 10, mk.y + 10}, {mk.x - 6, mk.y + 1}, {mk.x + 6, mk.y - 11}, {mk.x + 11, mk.y - 6},
                    {mk.x - 1, mk.y + 6}},
                   ui.GOLD);
        poly(ci, {{mk.x - 10, mk.y + 10}, {mk.x - 6, mk.y + 1}, {mk.x - 1, mk.y + 6}}, ui.CREAM);
      }
      // Kept so that the name field can open exactly where the plate was last drawn; the tap comes
      // after this frame's local rectangle is gone.
      cache.plate = plate;
      ui._hit(plate, [this] {
        // The wait read now, not from the gathered card: a name changed a
        // moment ago is locked at once.
        if (const int64_t days = (Profile::rename_wait() + kDay - 1) / kDay; days > 0) {
          ui._say(T::f("rename_wait", T::count(days, "n_day")));
          menu_feel("tick");
        } else {
          ui.names._edit_name(cache.plate);
        }
      });
    }
  }
  float y = plate.bottom() + 8;
  if (!c.title.empty()) {
    CardFrame::title(ci, {col.x + 16, y, col.w - 32, 30}, c.title, 20);
    y += 22 + 20;
  }
  // Trophies and the lines under them.
  if (FontPtr d = Ui::display()) {
    const float tw = text_width(*d, c.trophies, 42);
    // Centres icon and number as one block, with 56 set aside for the icon. For Arabic the icon
    // goes to the right end: its centre, 22 from the near edge, becomes tw + 56 - 22 = tw + 34.
    // The tribe line below does the same with 40 and 14.
    const float x0 = col.center().x - (tw + 56) / 2;
    Ui::trophy(ci, {ar ? x0 + tw + 34 : x0 + 22, y + 24}, 21);
    ci.text(*d, 42, c.trophies, {ar ? x0 : x0 + 56, y + 40}, menu_style(ui.GOLD, Align::Left, 0, 4));
  }
  y += 50;
  for (const std::string* line : {&c.peak, &c.played, &c.owned}) {
    Ui::put(ci, {col.x + 12, y, col.w - 24, 24}, *line, ui._fit_px(*line, 19, 12, col.w - 24), ui.CREAM);
    y += 26;
  }
  if (!c.tribe.empty()) {
    FontPtr f = Ui::font(800);
    const float tw = f ? std::min(col.w - 80, text_width(*f, c.tribe, 20)) : 120;
    const float x0 = col.center().x - (tw + 40) / 2;
    ui._badge(ci, {ar ? x0 + tw + 26 : x0 + 14, y + 16}, 14, c.tribe_badge, c.tribe_col);
    Ui::put(ci, {ar ? x0 : x0 + 40, y + 2, tw, 28}, c.tribe, ui._fit_px(c.tribe, 20, 12, tw), pal::AMBER_190);
  }
  if (c.own) {
    const float ey = col.bottom() - 96;
    Ui::put(ci, {col.x + 12, ey, col.w - 24, 26}, T::t("emotes"), 19, pal::AMBER_190);
    const float cw = (col.w - 32 - 16) / 3;
    for (int i = 0; i < 3; ++i) {
      // Only the position is mirrored for Arabic. The index i still names the same stored emote in
      // the text, the tap and the saved chip.
      const int slot = ar ? 2 - i : i;
      const Rect chip{col.x + 16 + float(slot) * (cw + 8), ey + 34, cw, 46};
      // The edit kind of an emote is "e" and its index, such as "e1" for the second, so just that
      // chip gives way to the text field.
      const bool editing = ui._name_edit.visible && ui._edit_kind.size() == 2 && ui._edit_kind[0] == 'e' &&
                           ui._edit_kind[1] == char('0' + i);
      if (editing) {
        ui._name_edit.draw(ci);
        continue;
      }
      ci.round_box(chip, 16, ui.CREAM, ui.INK, 3);
      const std::string& w = c.emotes[size_t(i)];
      Ui::put(ci, chip, w, ui._fit_px(w, 20, 11, chip.w - 12), ui.INK);
      cache.chips[size_t(i)] = chip;
      ui._hit(chip, [this, i] { ui.names._edit_emote(i, cache.chips[size_t(i)]); });
    }
  } else if (c.loaded) {
    const Rect fb{col.x + 24, col.bottom() - 74, col.w - 48, 58};
    if (c.friend_state == "friend") {
      ui._btn(ci, fb, T::t("fr_write"), kTeal, true, [this] {
        // The id is copied before the viewed card is dropped. Clearing viewing matters, as an
        // empty record makes the player panel show the own card the next time it opens.
        const std::string id = cache.id.empty() ? cache.name : cache.id;
        ui.nav.viewing = Json();
        ui._open("social");
        ui.social._open_dm(id);
      });
    } else if (c.friend_state == "sent") {
      ci.round_box(fb, 16, Color(0.1f, 0.08f, 0.2f), ui.CREAM.with_alpha(0.5f), 2);
      Ui::put(ci, fb, T::t("fr_sent"), 22, ui.CREAM);
    } else {
      ui._btn(ci, fb, T::t("fr_add"), Ui::GREEN, c.can_add, [this] {
        const std::string id = cache.id.empty() ? cache.name : cache.id;
        const Json& d = json_obj(ui.nav.viewing, "d");
        Social::add_friend(id, cache.name, cache.avatar, json_int(d, "trophies"));
        menu_feel("tick");
        // Makes the next frame read the friend state again, so the button can change without the
        // one-second wait.
        cache.at = -1;
      });
    }
  }
  // Right area.
  const Rect right = ar ? Rect{b.x, b.y, b.w - 316, b.h} : Rect{b.x + 316, b.y, b.w - 316, b.h};
  if (account) {
    ui.names._draw_account(ci, right);
    return;
  }
  // Four columns with three gaps of 12 between them, hence 36.
  const float cw = (right.w - 36) / 4;
  for (int i = 0; i < 12; ++i) {
    const int row = i / 4, cc = ar ? 3 - i % 4 : i % 4;
    const Rect r{right.x + float(cc) * (cw + 12), right.y + float(row) * 100, cw, 88};
    ui._stat(ci, r, i, kAccent[size_t(row)], c.stats[size_t(i)], T::t(kStatKeys[size_t(i)]));
  }
  const float low = right.y + 300;
  const Rect fav = ar ? Rect{right.right() - 264, low, 264, right.bottom() - low}
                      : Rect{right.x, low, 264, right.bottom() - low};
  Ui::shadow(ci, fav, 18, 6, 0.35f);
  Ui::nine(ci, "card", fav);
  Ui::put(ci, {fav.x + 10, fav.y + 10, fav.w - 20, 30}, T::t("favourite"), ui._fit_px(T::t("favourite"), 22, 12, fav.w - 20),
          ui.INK);
  if (c.fav.empty()) {
    ui._para(ci, {fav.x + 16, fav.y + 80, fav.w - 32, 80}, T::t("no_matches"), 20, kBrown);
  } else {
    // The portrait takes what height the heading and the two lines below leave. In a box 230 high
    // it is 100, and the last line ends at 84 + 100 + 24 = 208. The bounds keep it between 70 and
    // 130.
    const float side = std::clamp(fav.h - 130, 70.0f, 130.0f);
    ui._portrait(ci, c.fav, {fav.center().x - side / 2, fav.y + 44, side, side});
    Ui::put(ci, {fav.x + 10, fav.y + 48 + side, fav.w - 20, 34}, c.fav_name, ui._fit_px(c.fav_name, 28, 14, fav.w - 20),
            ui.INK);
    Ui::put(ci, {fav.x + 10, fav.y + 84 + side, fav.w - 20, 24}, c.fav_times, 18, kBrown);
  }
  const Rect rec = ar ? Rect{right.x, low, right.w - 276, right.bottom() - low}
                      : Rect{fav.right() + 12, low, right.w - 276, right.bottom() - low};
  Ui::shadow(ci, rec, 18, 6, 0.35f);
  Ui::nine(ci, "card", rec);
  Ui::put(ci, {rec.x + 10, rec.y + 10, rec.w - 20, 30}, T::t("recent"), 22, ui.INK);
  if (c.recent.empty()) {
    ui._para(ci, {rec.x + 16, rec.y + 80, rec.w - 32, 80}, T::t("no_matches"), 20, kBrown);
  } else {
    constexpr float chip = 48, gap = 8;
    // Always the width of eight chips, 8 * 48 + 7 * 8 = 440, so a shorter history starts at the
    // same edge and does not drift to the middle. For Arabic the first chip takes the rightmost
    // place and the rest run left.
    const float total = 8 * chip + 7 * gap;
    const float x0 = rec.center().x - total / 2, cy = rec.y + 64 + (rec.h - 150) / 2;
    for (size_t i = 0; i < c.recent.size(); ++i) {
      const MenuPlayer::RecentChip& r = c.recent[i];
      const float x = ar ? x0 + total - chip - float(i) * (chip + gap) : x0 + float(i) * (chip + gap);
      const Rect ch{x, cy, chip, chip};
      ci.round_box(ch, 12, r.fill, ui.INK, 3);
      // A gems match shows the gem in place of its rank, which the chip's colour alone then tells.
      if (r.gem) Ui::gem(ci, ch.center(), 13);
      else Ui::put(ci, ch, r.text, 24, Color::white(), 4);
      if (r.mode_dot) {
        ci.circle({ch.right() - 4, ch.y + 4}, 7, ui.INK);
        ci.circle({ch.right() - 4, ch.y + 4}, 5, r.dot);
      }
      // The sign and the digits apart, so the sign leads in either language.
      if (FontPtr f = Ui::font(800); f && r.change.size() > 1) {
        const std::string_view sign = std::string_view(r.change).substr(0, 1), digits = std::string_view(r.change).substr(1);
        const float sw = text_width(*f, sign, 17), dw = text_width(*f, digits, 17);
        const float sx = ch.center().x - (sw + dw) / 2;
        const TextStyle st = menu_style(r.change_col, Align::Left);
        ci.text(*f, 17, sign, {sx, ch.bottom() + 22}, st);
        ci.text(*f, 17, digits, {sx + sw, ch.bottom() + 22}, st);
      }
      // Marks the first entry, the latest match.
      if (i == 0) ci.circle({ch.center().x, ch.y - 10}, 5, ui.GOLD);
    }
  }
}

void MenuPlayer::_draw_report(Canvas& ci) {
  const Rect p = ui._panel_rect();
  // Registered after the card's own areas and before the overlay's buttons. Keep that order: the
  // buttons have to lie above this blanket and the card beneath it.
  ui._hit(p, [] {});  // the overlay takes every tap inside the panel
  ci.fill_round_rect(p, 24, Color(0.05f, 0.03f, 0.02f, 0.6f));
  const Rect box{p.center().x - 300, p.center().y - 236, 600, 472};
  Ui::shadow(ci, box, 24, 10, 0.45f);
  Ui::nine(ci, "card", box);
  const std::string& title = cache.report_title;
  Ui::put(ci, {box.x + 24, box.y + 16, box.w - 48, 44}, title, ui._fit_px(title, 28, 18, box.w - 48), ui.INK);
  float y = box.y + 74;
  // Rows are 74 apart from 74 below the box's top, and cancel starts at 396. Four reasons end at
  // 356; a fifth would end at 430 and run under cancel, so a longer list needs a taller box.
  for (size_t k = 0; k < std::size(Contact::REASONS); ++k) {
    const std::string_view reason = Contact::REASONS[k];
    // Each reason needs a text under "rep_" and its own name. The length is passed along because a
    // string_view need not end in a zero byte. The buffer is shared with the rest of the menu, so
    // the key is looked up before anything can write over it.
    std::snprintf(ui.buf_, sizeof ui.buf_, "rep_%.*s", int(reason.size()), reason.data());
    const Rect r{box.x + 60, y, box.w - 120, 60};
    ui._btn(ci, r, T::t(ui.buf_), kReport, !Contact::busy, [this, k] { _send_report(Contact::REASONS[k]); }, 24);
    y += 74;
  }
  const Rect cancel{box.center().x - 120, box.bottom() - 58 - 18, 240, 58};
  ui._btn(ci, cancel, T::t("cancel"), ui.GREY, true, [this] { ui.nav.card_view = "card"; }, 24);
}

void MenuPlayer::_draw_blocked_sheet(Canvas& ci) {
  // The sheet may be open without the player panel, so it has to refresh the lists itself.
  _card_cache();
  const MenuPlayer::Cache& c = cache;
  const Rect box = ui._sheet_box(ci, 640, 500, T::t("blk_title"));
  const bool ar = T::arabic();
  float y = box.y + 66;
  if (c.blocked_names.empty()) {
    ui._para(ci, {box.x + 40, y + 60, box.w - 80, 80}, T::t("blk_none"), 22, kBrown);
  }
  for (size_t i = 0; i < c.blocked_names.size(); ++i) {
    const Rect row{box.x + 30, y, box.w - 60, 64};
    const Rect btn = ar ? Rect{row.x, row.y + 8, 180, 48} : Rect{row.right() - 180, row.y + 8, 180, 48};
    const Rect name = ar ? Rect{row.x + 196, row.y, row.w - 196, row.h} : Rect{row.x, row.y, row.w - 196, row.h};
    ui._line(ci, name, c.blocked_names[i], 24, ui.INK, 800);
    const size_t at = i;
    ui._btn(ci, btn, T::t("blk_undo"), kUnblock, true, [this, at] {
      // The button keeps a row number, and the list may have been gathered again since it was
      // drawn, so the number is checked against the current length. Id and name are copied before
      // anything is changed.
      if (at >= cache.blocked_ids.size()) return;
      const std::string id = cache.blocked_ids[at], n = cache.blocked_names[at];
      Social::unblock(id);
      ui._say(T::f("blk_undone", n));
      cache.at = -1;
      ui.social.cache.at = -1;
    }, 20);
    // Lines go between rows, so the last one has none.
    if (i + 1 < c.blocked_names.size()) ci.fill_rect({row.x, row.bottom() - 1, row.w, 2}, ui.INK.with_alpha(0.2f));
    y += 64;
  }
  if (!c.blocked_more.empty()) ui._line(ci, {box.x + 30, y + 2, box.w - 60, 30}, c.blocked_more, 19, kBrown, 700);
  const Rect back{box.center().x - 120, box.bottom() - 56 - 14, 240, 56};
  ui._btn(ci, back, T::t("back"), ui.GREY, true, [this] { ui._close(); }, 24);
}

}  // namespace qv
