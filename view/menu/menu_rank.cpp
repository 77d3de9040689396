// The ranking screen: the weekly league group, the friends' league rows, the
// board of tribes and the world board of players.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/text/font.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/card_frame.hpp"
#include "ui/league_col.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

namespace {

// Draws the ranking panel and gathers what it shows. Each frame _draw_rank calls _rank_cache,
// which turns the League, Social and Profile data of the chosen tab into ready-made Row texts in
// `cache`, and then hands the area under the tabs to the league table, the friends' list or a
// board. The drawing code reads that cache, so the gathering has to run first. Choosing a tab
// marks the cache stale, and a gathering counter tells the league table when to work out again
// which rows fit.
constexpr std::array<std::string_view, 4> kRankTabs = {"league", "friends", "tribes", "world"};
constexpr std::array<std::string_view, 4> kRankKeys = {"lgw_tab_league", "friends", "board_tribes", "lgw_tab_world"};
// kRowGap is the distance from one row's top to the next and kRowH the box drawn in it, so 6 units
// stay free between boxes. The fitting counts kRowGap for each row, the last one included.
constexpr float kRowGap = 44, kRowH = 38, kLineGap = 26;
constexpr Color kOwnFill = pal::BLUE_130, kUpCol = pal::GREEN_280, kDownCol = pal::CORAL_260,
                kOwnFace = pal::BLUE_450, kOtherFace = pal::SAND_450, kBrown = pal::BROWN_740,
                kGreen = pal::GREEN_560;

// Takes '#' and exactly six hex digits of either case, shifting in four bits a digit, so "#FF8000"
// gives 0xFF8000. A wrong length, a missing '#' or one bad digit gives the fallback, never a
// half-read colour.
Color hex_rgb(std::string_view s, Color fallback) {
  if (s.size() != 7 || s[0] != '#') return fallback;
  uint32_t v = 0;
  for (char ch : s.substr(1)) {
    const int d = ch >= '0' && ch <= '9'   ? ch - '0'
                  : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                  : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                           : -1;
    if (d < 0) return fallback;
    v = v * 16 + uint32_t(d);
  }
  return Color::rgb(v);
}


}  // namespace

// The stored callback keeps `this`, so this object has to stay at its address for as long as the
// panel table can call it.
MenuRank::MenuRank(MenuUi& ui) : ui(ui) {
  ui.panels["rank"] = [this](Canvas& ci) { _draw_rank(ci); };
}

// ---- the fitting rule

float MenuRank::_table_height(const std::vector<int>& idx, int up, int cut, float row_h, float gap) {
  // Rows cost row_h each, and a pair of neighbours adds a gap for each zone line between them, or
  // a single gap for the dots when rows are skipped. With rows {0,1,2,5}, up 3, no cut, row_h 44
  // and gap 26 the height is 4 * 44 + 26 = 202: the promotion line between 2 and 5 stands in for
  // the dots.
  float h = float(idx.size()) * row_h;
  for (size_t k = 1; k < idx.size(); ++k) {
    const int a = idx[k - 1], b = idx[k];
    const bool up_line = up > 0 && a < up && up <= b;
    const bool cut_line = cut >= 0 && a < cut && cut <= b;
    // Both lines can fall between the same two rows when everything between them is left out, so
    // each one adds its own gap. _draw_league_table tests the same conditions while drawing; a
    // change here has to be made there too, or the table outgrows its area.
    if (up_line) h += gap;
    if (cut_line) h += gap;
    if (!up_line && !cut_line && b - a > 1) h += gap;
  }
  return h;
}

// Greedy choice by importance: the player's row, the top three, the player's neighbours, the rows
// at the zone borders, then outwards from the player. With n 30, me 14, up 10, cut 25 and area_h
// 400 it keeps {0,1,2,9,13,14,15}, which takes 7 * 44 + 2 * 26 = 360; every further row would pass
// 400.
std::vector<int> MenuRank::_league_fit(int n, int me, int up, int cut, float area_h) {
  std::vector<int> cand = {me, 0, 1, 2, me - 1, me + 1};
  // `up` counts the promoted places, so index up - 1 is the last promoted row and index up the
  // first that stays. `cut` is itself the first index to be demoted.
  if (up > 0) {
    cand.push_back(up - 1);
    cand.push_back(up);
  }
  if (cut >= 0) {
    cand.push_back(cut);
    cand.push_back(cut + 1);
  }
  // Running k up to n - 1 on both sides reaches every index whatever `me` is. The indices that
  // fall outside the table are dropped in the next loop.
  for (int k = 2; k < n; ++k) {
    cand.push_back(me - k);
    cand.push_back(me + k);
  }
  std::vector<int> taken;
  for (int c : cand) {
    if (c < 0 || c >= n || std::find(taken.begin(), taken.end(), c) != taken.end()) continue;
    // The set is kept in index order on every insertion, because _table_height looks at
    // neighbouring entries and the table is drawn in this order.
    taken.insert(std::upper_bound(taken.begin(), taken.end(), c), c);
    // A row that does not fit is taken out again and the loop goes on, since a later one may cost
    // less: filling a hole of one row adds 44 but saves the 26 of the dots, a net 18.
    if (_table_height(taken, up, cut, kRowGap, kLineGap) > area_h) taken.erase(std::find(taken.begin(), taken.end(), c));
  }
  return taken;
}

std::string MenuRank::_rank_text(int rank) {
  if (rank <= 0) return "—";
  // This limit has to agree with _board_row, which draws a medal for 1 to 99 and writes this text
  // from 100 on.
  if (rank <= 99) return "";
  return "#" + MenuUi::_thousands(rank);
}

// ---- tabs and what they show

void MenuRank::_choose_rank_tab(std::string_view tab) {
  ui.nav.rank_tab = std::string(tab);
  // The lists share one scroll value, so it starts from the top again when another list comes up.
  ui._scroll = 0;
  board = tab == "tribes" ? "tribes" : "players";
  if (tab == "league" || tab == "friends") ui._lg_at = -1;
  // A negative time makes the next _rank_cache gather at once instead of waiting out its second.
  cache.at = -1;
}

// Returns early while the last gathering is under a second old and its tab, language, league
// switch and source are unchanged. Otherwise it rebuilds the rows and the texts that belong to the
// current tab; fields of other tabs keep their old values and must not be read.
void MenuRank::_rank_cache() {
  MenuRank::Cache& c = cache;
  const Json& src = ui.nav.rank_tab == "league" ? League::view : League::friends;
  // The source is compared by address and by its number of rows, so a list that grows or shrinks
  // shows at once, while changed values inside it wait for the next second. The two boards compare
  // against the friends' list here and follow their own data by time alone.
  const bool same_src = c.src == &src && c.src_n == (ui.nav.rank_tab == "league" ? League::rows().size() : src.size());
  if (c.at >= 0 && ui._clock - c.at < 1.0f && c.arabic == T::arabic() && c.tab == ui.nav.rank_tab && same_src &&
      c.on == League::on())
    return;
  c.at = ui._clock;
  // The league table compares this number with fit_gen, so every gathering also makes it choose
  // its rows again.
  ++c.gen;
  c.arabic = T::arabic();
  c.tab = ui.nav.rank_tab;
  c.on = League::on();
  c.src = &src;
  c.src_n = ui.nav.rank_tab == "league" ? League::rows().size() : src.size();
  c.rows.clear();
  // Only the league branch sets this index; -1 stands for a player who is not in the rows.
  c.me = -1;
  const bool en = !c.arabic;
  const std::string me_name = Profile::display_name();
  const std::string me_face = json_str(Profile::data, "avatar", "sayyaf");
  // Shared by the league, the friends and the world board. The player's own row takes the name
  // from the profile rather than the one in the data, so a rename shows without waiting for the
  // lists.
  auto league_row = [&](const Json& r) {
    MenuRank::Row o;
    o.place = int(json_int(r, "place", 0));
    o.me = json_bool(r, "me", false);
    o.id = json_str(r, "id");
    o.name = o.me ? me_name : Defs::shown_name(json_str(r, "name"), en);
    o.face = json_str(r, "face", "sayyaf");
    // The default above serves a missing face; this line gives an empty one the same default.
    if (o.face.empty()) o.face = "sayyaf";
    o.ti = json_str(r, "ti");
    o.fr = json_str(r, "fr");
    o.pts = ui._thousands(json_int(r, "pts", 0));
    // The tier later picks one of six leagues by index, so it is limited to 0..5, and that happens
    // before the cast so a huge number cannot wrap into range.
    o.tier = int(std::clamp<int64_t>(json_int(r, "tier", 0), 0, 5));
    return o;
  };
  if (ui.nav.rank_tab == "league" || ui.nav.rank_tab == "friends") {
    c.fetched = League::fetched_at > 0 || League::faked;
    c.tier = League::tier();
    c.up = League::up_places();
    c.down = League::down_places();
    c.league_name = T::t(League::name_key());
    c.ends = T::f("lgw_ends", ui._span(League::left()));
    // The top league has nothing above it and the lowest nothing below, so tier 5 leaves up_line
    // empty and tier 0 leaves down_line empty.
    c.up_line = c.tier + 1 < 6 ? T::f("lgw_up_line", c.up, T::t(League::name_key(c.tier + 1))) : "";
    c.down_line = c.tier > 0 ? T::f("lgw_down_line", c.down, T::t(League::name_key(c.tier - 1))) : "";
    const Json& list = ui.nav.rank_tab == "league" ? League::rows() : League::friends;
    if (list.is_array())
      for (const Json& r : list) c.rows.push_back(league_row(r));
    if (ui.nav.rank_tab == "league") {
      const int place = League::place();
      // Places count from 1 and rows from 0, so place 14 becomes index 13. This relies on the rows
      // arriving in place order. A place past the end leaves -1, and the table then shows a
      // message instead.
      if (place > 0 && place <= int(c.rows.size())) c.me = place - 1;
      const Json& g = League::gain();
      // A smaller place is better, so before 9 and after 6 gives 3 places climbed. A fall comes
      // out negative and is not drawn.
      c.moved = int(json_int(g, "before", 0) - json_int(g, "after", 0));
      for (int p = 1; p <= 3; ++p) {
        const Json prize = League::prize(p);
        const size_t i = size_t(p - 1);
        // An empty text means there is no such prize; _league_side tests for it before drawing the
        // coin, chest or frame.
        c.prize_coins[i] = json_int(prize, "coins", 0) > 0 ? ui._thousands(json_int(prize, "coins", 0)) : "";
        const int cards = int(json_int(prize, "cards", 0));
        c.prize_chest[i] = cards > 0 ? std::string(Profile::chest_type(cards)) : "";
        c.prize_frame[i] = json_str(prize, "frame");
      }
    }
  } else if (ui.nav.rank_tab == "world") {
    // This local hides the member `board`, which holds the kind of board as a string.
    const Json board = Social::board();
    if (board.is_array())
      for (const Json& r : board) {
        // A world row keeps its place under "rank" and scores by trophies, so what league_row
        // filled in for place and points is replaced. The rank text is made after the place it is
        // derived from.
        MenuRank::Row o = league_row(r);
        o.place = int(json_int(r, "rank", 0));
        o.trophies = json_int(r, "trophies", 0);
        o.pts = ui._thousands(o.trophies);
        o.rank = _rank_text(o.place);
        o.tribe_id = json_str(r, "tribe");
        if (!o.tribe_id.empty()) {
          // When the tribe cannot be found, tribe_name stays empty and _board_row leaves out both
          // the badge and the name.
          const Json t = Social::tribe_by_id(o.tribe_id);
          if (t.is_object() && !t.empty()) {
            o.tribe_name = Social::tribe_name(t);
            o.badge = json_str(t, "badge", "star");
            o.col = hex_rgb(json_str(t, "color"), ui.RED);
          }
        }
        c.rows.push_back(std::move(o));
      }
    MenuRank::Row& me = c.own;
    // Starting from a fresh Row drops the tribe of an earlier gathering, which would otherwise
    // stay on after the player has left it. The row is built from the profile, so it exists even
    // when the player is not among the board's rows.
    me = MenuRank::Row{};
    me.me = true;
    me.name = me_name;
    me.face = me_face;
    me.ti = Profile::style_on("title");
    me.fr = Profile::style_on("frame");
    me.trophies = json_int(Profile::data, "trophies", 0);
    me.pts = ui._thousands(me.trophies);
    me.place = Social::my_rank();
    me.rank = _rank_text(me.place);
    me.tribe_id = Social::my_tribe_id();
    if (!me.tribe_id.empty()) {
      const Json t = Social::tribe_by_id(me.tribe_id);
      if (t.is_object() && !t.empty()) {
        me.tribe_name = Social::tribe_name(t);
        me.badge = json_str(t, "badge", "star");
        me.col = hex_rgb(json_str(t, "color"), ui.RED);
      }
    }
  } else {
    const Json list = Social::tribe_list();
    const std::string mine = Social::my_tribe_id();
    if (list.is_array())
      for (const Json& t : list) {
        MenuRank::Row o;
        o.id = json_str(t, "id");
        // Without the empty test, a player in no tribe would match a tribe that came without an
        // id.
        o.me = !mine.empty() && o.id == mine;
        o.name = Social::tribe_name(t);
        o.badge = json_str(t, "badge", "star");
        o.col = hex_rgb(json_str(t, "color"), ui.RED);
        o.members = int(json_int(t, "members", 0));
        // On this tab the rank text carries the member count, which _draw_board writes in the
        // middle column.
        o.rank = T::f("tribe_members", o.members, Social::TRIBE_SIZE);
        o.place = Social::rank_of(t);
        o.trophies = json_int(t, "trophies", 0);
        o.pts = ui._thousands(o.trophies);
        c.rows.push_back(std::move(o));
      }
  }
}

void MenuRank::_draw_rank(Canvas& ci) {
  // The live service reloads the boards only while they can be seen.
  Social::panel_open = ui.nav.rank_tab == "world" || ui.nav.rank_tab == "tribes";
  Social::tab.assign("rank");
  // Runs before any drawing so that the rows belong to the tab that is drawn below.
  _rank_cache();
  const Rect body = ui._frame(ci, T::t("ranking"));
  const bool ar = T::arabic();
  const float tw = 232, th = 54, gap = 10, all = 4 * tw + 3 * gap;
  const float x0 = body.center().x - all / 2;
  for (size_t i = 0; i < kRankTabs.size(); ++i) {
    // Arabic reads from the right, so the tab with index 0 goes to slot 3 and the last one to slot
    // 0.
    const size_t slot = ar ? kRankTabs.size() - 1 - i : i;
    const Rect r{x0 + float(slot) * (tw + gap), body.y, tw, th};
    ui._tab(ci, r, T::t(kRankKeys[i]), ui.nav.rank_tab == kRankTabs[i], [this, i] {
      const std::string_view tab = kRankTabs[i];
      // Pressing the tab already shown makes no sound but still goes through the choice, which
      // scrolls to the top and gathers again.
      if (ui.nav.rank_tab != tab) menu_feel("tick");
      _choose_rank_tab(tab);
    });
  }
  const Rect area{body.x, body.y + 66, body.w, body.h - 66};
  if (ui.nav.rank_tab == "league") _draw_league_table(ci, area);
  else if (ui.nav.rank_tab == "friends") _draw_league_friends(ci, area);
  else _draw_board(ci, area);
}

// ---- league tab

void MenuRank::_zone_line(Canvas& ci, const Rect& r, std::string_view text, Color colour) {
  FontPtr f = Ui::font(800);
  // The text shrinks from 16 down to 12 to leave 60 on each side for the rules. Each rule starts
  // 20 from the edge and stops 12 before the text; its width is held at zero or more for a text
  // that is still too wide.
  const int px = ui._fit_px(text, 16, 12, r.w - 120);
  const float w = f ? text_width(*f, text, px) : 100;
  const float cy = r.center().y;
  const float l = r.center().x - w / 2 - 12, rr = r.center().x + w / 2 + 12;
  ci.fill_rect({r.x + 20, cy - 1.5f, std::max(0.0f, l - r.x - 20), 3}, colour);
  ci.fill_rect({rr, cy - 1.5f, std::max(0.0f, r.right() - 20 - rr), 3}, colour);
  Ui::put(ci, {r.center().x - w / 2 - 4, r.y, w + 8, r.h}, text, px, colour, 3);
}

// `zones` is true in the league table and false in the friends' list. With it the place disc takes
// the zone's colour and the player's climb is shown; without it the row carries a shield with its
// own league.
void MenuRank::_league_row(Canvas& ci, const Rect& r, const MenuRank::Row& row, bool zones) {
  const bool ar = T::arabic();
  if (row.me) Ui::box(ci, r, kOwnFill, 12, ui.GOLD, 4);
  else Ui::box(ci, r, ui.CREAM, 12, ui.INK, 3);
  const float cy = r.center().y;
  const float mx = ar ? r.right() - 26 : r.x + 26;
  if (row.place >= 1 && row.place <= 3) {
    Ui::medal(ci, {mx, cy}, row.place, 15);
  } else {
    const std::string z = zones ? League::zone(row.place) : std::string{};  // owned: zone() hands back a temporary
    const Color disc = z == "up" ? kGreen : z == "down" ? ui.RED : kBrown;
    ci.circle({mx, cy}, 16, ui.INK);
    ci.circle({mx, cy}, 14, disc);
    // ui.buf_ is scratch space that is written again further down, so its text is drawn straight
    // away.
    std::snprintf(ui.buf_, sizeof ui.buf_, "%d", row.place);
    Ui::put(ci, {mx - 16, cy - 14, 32, 28}, ui.buf_, row.place > 99 ? 12 : 16, Color::white(), 2);
  }
  const float fx = ar ? r.right() - 70 : r.x + 70;
  ui._face_disc(ci, {fx, cy}, 15, row.face, row.me ? kOwnFace : kOtherFace, row.fr);
  // The far end: the points, and a friend's own league before them.
  const float pts_w = 90;
  const Rect pts = Ui::flip_in(r, {r.right() - pts_w - 14, r.y, pts_w, r.h}, ar);
  Ui::put(ci, pts, row.pts, 23, ui.INK);
  // Width already used at the far end: 90 + 14 = 104 for the points, and 138 once a shield stands
  // before them. The name gets what is left.
  float end = pts_w + 14;
  if (!zones) {
    const float sx = ar ? r.x + end + 16 : r.right() - end - 16;
    ui._shield(ci, {sx, cy}, 11, Profile::LEAGUES[size_t(std::clamp(row.tier, 0, 5))].id);
    end += 34;
  }
  const float nx = 96;
  float name_w = std::max(40.0f, r.w - nx - end - 10);
  // The climb mark needs 58 after the name: a gap of 14, a triangle of 14 and a number of 30. The
  // 50 held back here and the margin of 10 above cover that, so the mark stays off the points.
  if (zones && row.me && cache.moved > 0) name_w -= 50;
  const Rect name = Ui::flip_in(r, {r.x + nx, r.y, name_w, r.h}, ar);
  if (!row.ti.empty()) {
    ui._line(ci, {name.x, r.y + 1, name.w, r.h * 0.55f}, row.name, 21, ui.INK);
    const Rect ban = Ui::flip_in(r, {r.x + nx, r.bottom() - 18, 170, 16}, ar);
    CardFrame::title(ci, ban, row.ti, 12, ar ? 1 : -1);
  } else {
    ui._line(ci, name, row.name, 22, ui.INK);
  }
  if (zones && row.me && cache.moved > 0) {
    FontPtr f = Ui::font(800);
    // Measured at the size the name was drawn with, 21 above a title and 22 alone, and limited to
    // the room the name had, so the mark follows the visible end of the name.
    const float w = f ? std::min(name_w, text_width(*f, row.name, row.ti.empty() ? 22 : 21)) : 60;
    // Name, mark, number in reading order: in Arabic the mark left of the
    // name and the number left of the mark.
    const float ux = ar ? name.right() - w - 28 : name.x + w + 14;
    const Vec2 tri[] = {{ux, cy + 6}, {ux + 14, cy + 6}, {ux + 7, cy - 7}};
    ci.polygon(tri, kGreen);
    std::snprintf(ui.buf_, sizeof ui.buf_, "%d", cache.moved);
    Ui::put(ci, {ar ? ux - 30 : ux + 14, r.y, 30, r.h}, ui.buf_, 17, kGreen);
  }
}

void MenuRank::_draw_league_table(Canvas& ci, const Rect& body) {
  const MenuRank::Cache& c = cache;
  if (!League::on()) {
    ui._para(ci, {body.x + 60, body.y + body.h / 2 - 60, body.w - 120, 120}, T::t("lgw_off"), 24, ui.CREAM);
    return;
  }
  const bool ar = T::arabic();
  const Rect side = Ui::flip_in(body, {body.right() - 340, body.y, 340, body.h}, ar);
  const Rect table = Ui::flip_in(body, {body.x, body.y, body.w - 354, body.h}, ar);
  _league_side(ci, side);
  const int n = int(c.rows.size());
  // The fit is built around the player's row, so without one there is nothing to lay out. Data
  // that has been fetched leads to the invitation to join, otherwise to the waiting text.
  if (n == 0 || c.me < 0) {
    ui._para(ci, {table.x + 20, table.y + table.h / 2 - 60, table.w - 40, 120},
          T::t(c.fetched ? "lgw_join" : "lgw_wait"), 22, ui.CREAM);
    return;
  }
  // Index of the first demoted row: 30 rows with 5 going down give 25.
  const int cut = c.down > 0 ? n - c.down : -1;
  // The fit changes only with the rows or the room.
  if (fit_gen != c.gen || fit_h != table.h) {
    fit = _league_fit(n, c.me, c.up, cut, table.h);
    fit_gen = c.gen;
    fit_h = table.h;
  }
  float y = table.y;
  for (size_t k = 0; k < fit.size(); ++k) {
    const int i = fit[k];
    if (k > 0) {
      const int a = fit[k - 1];
      const bool up_line = c.up > 0 && a < c.up && c.up <= i, cut_line = cut >= 0 && a < cut && cut <= i;
      if (up_line) {
        // Moved up by 4 because the box above ends 6 before y; this sets the line about midway
        // between the two boxes.
        _zone_line(ci, {table.x, y - 4, table.w, kLineGap}, c.up_line, kUpCol);
        y += kLineGap;
      }
      if (cut_line) {
        _zone_line(ci, {table.x, y - 4, table.w, kLineGap}, c.down_line, kDownCol);
        y += kLineGap;
      }
      if (!up_line && !cut_line && i - a > 1) {
        Ui::put(ci, {table.x, y - 4, table.w, kLineGap}, "· · ·", 20, ui.CREAM, 2);
        y += kLineGap;
      }
    }
    ui._stagger(ci, int(k), {table.center().x, y + kRowH / 2});
    _league_row(ci, {table.x, y, table.w, kRowH}, c.rows[size_t(i)], true);
    // Puts back the panel's own transform, so the next zone line does not move with this row's
    // entrance.
    ui._tf(ci, ui._pm);
    y += kRowGap;
  }
}

void MenuRank::_league_side(Canvas& ci, const Rect& side) {
  const MenuRank::Cache& c = cache;
  const bool ar = T::arabic();
  const std::string_view lid = Profile::LEAGUES[size_t(std::clamp(c.tier, 0, 5))].id;
  const Color lc = league_col(lid);
  // League card.
  Rect r{side.x, side.y, side.w, 86};
  ui._side_card(ci, r, "");
  const float sx = ar ? r.right() - 44 : r.x + 44;
  ui._shield(ci, {sx, r.center().y}, 25, lid);
  const Rect tr = Ui::flip_in(r, {r.x + 82, r.y + 8, r.w - 96, 38}, ar);
  ui._line(ci, tr, c.league_name, 26, lc.blend(Color::white(), 0.35f), 800, 3);
  ui._line(ci, {tr.x, r.y + 48, tr.w, 28}, c.ends, 18, ui.GOLD);
  // Prizes card.
  r = {side.x, r.bottom() + 10, side.w, 140};
  ui._side_card(ci, r, T::t("lgw_prizes"));
  for (int p = 0; p < 3; ++p) {
    const float y = r.y + 54 + 30.0f * float(p);
    auto at = [&](float x) { return ar ? r.right() - x : r.x + x; };
    Ui::medal(ci, {at(30), y}, p + 1, 12);
    if (!c.prize_coins[size_t(p)].empty()) {
      Ui::coin(ci, {at(62), y}, 10);
      const Rect cr = Ui::flip_in(r, {r.x + 76, y - 12, 70, 24}, ar);
      ui._line(ci, cr, c.prize_coins[size_t(p)], 17, ui.CREAM);
    }
    if (!c.prize_chest[size_t(p)].empty()) {
      ui._chest_icon(ci, {at(166), y}, 0.32f, false, c.prize_chest[size_t(p)]);
      std::snprintf(ui.buf_, sizeof ui.buf_, "chest_%s", c.prize_chest[size_t(p)].c_str());
      const Rect nr = Ui::flip_in(r, {r.x + 186, y - 12, 100, 24}, ar);
      ui._line(ci, nr, T::t(ui.buf_), 15, ui.CREAM);
    }
    if (!c.prize_frame[size_t(p)].empty()) {
      const Vec2 fc{at(r.w - 26), y};
      ci.circle(fc, 10, kOwnFace);
      CardFrame::ring(ci, fc, 11, c.prize_frame[size_t(p)], ui._clock);
    }
  }
  // Points card.
  r = {side.x, r.bottom() + 10, side.w, 64};
  ui._side_card(ci, r, "");
  ui._para(ci, {r.x + 12, r.y + 6, r.w - 24, r.h - 12}, T::t("lgw_points"), 16, ui.CREAM);
  // Ladder card: the six leagues, lit up to this one.
  r = {side.x, r.bottom() + 10, side.w, std::max(90.0f, side.bottom() - r.bottom() - 10)};
  ui._side_card(ci, r, T::t("lgw_ladder"));
  // Six shields have five gaps between them, with 30 kept free at each end: a side of 340 gives a
  // step of 56.
  const float step = (r.w - 60) / 5;
  const float ly = r.y + 40 + (r.h - 40) / 2;
  for (int k = 0; k < 6; ++k) {
    const float x = ar ? r.right() - 30 - step * float(k) : r.x + 30 + step * float(k);
    const bool cur = k == c.tier;
    if (cur) ci.circle({x, ly}, 30 + 3 * std::sin(ui._clock * 4), lc.with_alpha(0.35f));
    ui._shield(ci, {x, ly}, cur ? 24.0f : 18.0f, Profile::LEAGUES[size_t(k)].id, k <= c.tier);
  }
}

// ---- friends tab

void MenuRank::_draw_league_friends(Canvas& ci, const Rect& body) {
  const MenuRank::Cache& c = cache;
  if (!League::on()) {
    ui._para(ci, {body.x + 60, body.y + body.h / 2 - 60, body.w - 120, 120}, T::t("lgw_off"), 24, ui.CREAM);
    return;
  }
  const int n = int(c.rows.size());
  Rect list = body;
  // A single row is taken as the player alone, so the hint stands above it and the list starts 90
  // lower. With no row at all only the text is drawn.
  if (n <= 1) {
    const bool waiting = League::busy && n == 0;
    ui._para(ci, {body.x + 40, body.y + 10, body.w - 80, 70}, T::t(waiting ? "lgw_wait" : "lgw_no_friends"), 22, ui.CREAM);
    if (n == 0) return;
    list = {body.x, body.y + 90, body.w, body.h - 90};
  }
  const auto [first, shown] = ui._window(list, 52, n, false);
  for (int k = 0; k < shown && first + k < n; ++k) {
    const float y = list.y + 52.0f * float(k);
    ui._stagger(ci, k, {list.center().x, y + 23});
    _league_row(ci, {list.x + 60, y, list.w - 120, 46}, c.rows[size_t(first + k)], false);
    ui._tf(ci, ui._pm);
  }
}

// ---- boards

void MenuRank::_board_row(Canvas& ci, const Rect& r, const MenuRank::Row& row, int rank) {
  const bool ar = T::arabic();
  if (row.me) Ui::box(ci, r, kOwnFill, 12, ui.GOLD, 4);
  else Ui::box(ci, r, ui.CREAM, 12, ui.INK, 3);
  const float cy = r.center().y;
  // Distance from the row's start to the medal's centre; the face and the name are placed from it.
  // A written rank needs more room and raises it to 128, which moves the face's centre from 76 to
  // 174.
  float in = 30;
  if (rank > 99) {
    const Rect rr = Ui::flip_in(r, {r.x + 10, r.y, 96, r.h}, ar);
    Ui::put(ci, rr, row.rank, 20, ui.INK);
    in = 128;
  } else if (rank <= 0) {
    const Rect rr = Ui::flip_in(r, {r.x + 10, r.y, 40, r.h}, ar);
    Ui::put(ci, rr, "—", 22, ui.INK);
  } else {
    Ui::medal(ci, {ar ? r.right() - in : r.x + in, cy}, rank, 16);
  }
  const float ax = in + 46;
  const Vec2 fc{ar ? r.right() - ax : r.x + ax, cy};
  ui._face_disc(ci, fc, 18, row.face.empty() ? "sayyaf" : row.face, row.me ? kOwnFace : kOtherFace, row.fr);
  const float nx = ax + 32, far = 130;
  // The name ends before 55% of the width and the tribe starts there. In a row 800 wide with a
  // medal, the name gets 440 - 108 - 10 = 322 and the tribe 440 to 670, clear of the trophies.
  const float mid = r.w * 0.55f;
  const Rect name = Ui::flip_in(r, {r.x + nx, r.y, std::max(40.0f, mid - nx - 10), r.h}, ar);
  if (!row.ti.empty()) {
    ui._line(ci, {name.x, r.y + 2, name.w, r.h * 0.55f}, row.name, 21, ui.INK);
    CardFrame::title(ci, Ui::flip_in(r, {r.x + nx, r.bottom() - 21, 170, 18}, ar), row.ti, 13, ar ? 1 : -1);
  } else {
    ui._line(ci, name, row.name, 24, ui.INK);
  }
  if (!row.tribe_name.empty()) {
    const float bx = r.x + mid;
    const Rect tb = Ui::flip_in(r, {bx, r.y, r.w - mid - far, r.h}, ar);
    ui._badge(ci, {ar ? tb.right() - 14 : tb.x + 14, cy}, 12, row.badge, row.col);
    ui._line(ci, Ui::flip_in(tb, {tb.x + 34, r.y, tb.w - 38, r.h}, ar), row.tribe_name, 17, kBrown);
  }
  Ui::trophy(ci, {ar ? r.x + far - 20 : r.right() - far + 20, cy}, 16);
  Ui::put(ci, Ui::flip_in(r, {r.right() - far + 36, r.y, far - 46, r.h}, ar), row.pts, 22, ui.INK);
}

void MenuRank::_draw_board(Canvas& ci, const Rect& body) {
  const MenuRank::Cache& c = cache;
  const bool ar = T::arabic();
  const int n = int(c.rows.size());
  if (ui.nav.rank_tab == "tribes") {
    const auto [first, shown] = ui._window(body, 60, n, false);
    for (int k = 0; k < shown && first + k < n; ++k) {
      const MenuRank::Row& t = c.rows[size_t(first + k)];
      const Rect r{body.x + 40, body.y + 60.0f * float(k), body.w - 80, 54};
      ui._stagger(ci, k, r.center());
      if (t.me) Ui::box(ci, r, kOwnFill, 12, ui.GOLD, 4);
      else Ui::box(ci, r, ui.CREAM, 12, ui.INK, 3);
      const float cy = r.center().y;
      Ui::medal(ci, {ar ? r.right() - 30 : r.x + 30, cy}, t.place, 16);
      ui._badge(ci, {ar ? r.right() - 80 : r.x + 80, cy}, 19, t.badge, t.col);
      ui._line(ci, Ui::flip_in(r, {r.x + 112, r.y, r.w * 0.45f - 112, r.h}, ar), t.name, 24, ui.INK);
      Ui::put(ci, Ui::flip_in(r, {r.x + r.w * 0.45f, r.y, r.w * 0.3f, r.h}, ar), t.rank, 18, kBrown);
      Ui::trophy(ci, {ar ? r.x + 110 : r.right() - 110, cy}, 16);
      Ui::put(ci, Ui::flip_in(r, {r.right() - 94, r.y, 84, r.h}, ar), t.pts, 22, ui.INK);
      ui._tf(ci, ui._pm);
    }
    return;
  }
  // World board: the rows above, the player's own row in the foot.
  const Rect list{body.x, body.y, body.w, body.h - 62};
  const auto [first, shown] = ui._window(list, 54, n, false);
  for (int k = 0; k < shown && first + k < n; ++k) {
    const size_t i = size_t(first + k);
    const MenuRank::Row& row = c.rows[i];
    const Rect r{list.x + 40, list.y + 54.0f * float(k), list.w - 80, 48};
    ui._stagger(ci, k, r.center());
    _board_row(ci, r, row, row.place);
    ui._tf(ci, ui._pm);
    if (!row.me) {
      // The press may come after another gathering, so the handler keeps the index and the
      // gathering's time instead of a reference into `rows`, which that gathering would have
      // rebuilt.
      const float at = c.at;
      const auto idx = uint32_t(i);
      // The whole band across the list presses the row (a wide thumb target,
      // (panel width - 48) x 48, the size the developer modes find it by).
      ui._hit({list.x, r.y, list.w, r.h}, [this, idx, at] {
        if (cache.at != at || idx >= cache.rows.size()) return;  // the list was gathered again
        const MenuRank::Row& p = cache.rows[idx];
        menu_feel("tap");
        ui.player._view_player(p.id.empty() ? p.name : p.id, p.name, p.face, p.trophies, p.tribe_id);
      });
    }
  }
  _board_row(ci, {body.x + 40, body.bottom() - 54, body.w - 80, 48}, c.own, c.own.place);
}

}  // namespace qv
