// The road panel: the trophy road and, once the season is open, the monthly
// season road, six steps a page as cards standing on a progress line; their
// claims and feedback; the season ribbon on the home screen's road tile.
// The rules live in Profile: this file draws the save and calls the claims.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/format.hpp"
#include "game/profile.hpp"
#include "game/season_rules.hpp"
#include "game/style_rules.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/card_frame.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/art/ko_fx.hpp"
#include "view/menu/menu_stamp.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using menu_stamp::mix;
using menu_stamp::mix_json;
using menu_stamp::mix_str;
using menu_stamp::mix_text;

// Draws the trophy road and the season road from two caches of one page each, and handles their
// claims. A cache function picks the page and, when the save's stamp or the page has changed,
// works out six cards, the fill of the line and the texts with their sizes; _road_body then draws
// either road from the same structure. A claim goes to Profile first, plays its effects on the
// card and marks both caches stale, so the next draw shows the new state. The home ribbon keeps a
// small cache of its own, checked by the clock.
constexpr Color kCream = pal::CREAM, kLockedCream = pal::SAND_190, kBrown = pal::BROWN_700,
                kTrack = pal::BROWN_760, kGreyNode = pal::SAND_490, kDoneGreen = pal::GREEN_610,
                kPill = Color(0.16f, 0.11f, 0.08f, 0.9f), kFace = pal::TEAL_600, kTeal = pal::GEM;
constexpr Color kSeasonCol = pal::ORANGE_360, kSeasonCol2 = pal::INDIGO_620;
constexpr float kTrackLift = 58;  // the line's height above the content's bottom
constexpr float kNodeR = 17;

// "#RRGGBB" to a colour; `fallback` for anything else.
Color hex_colour(std::string_view s, Color fallback) {
  if (s.size() != 7 || s[0] != '#') return fallback;
  uint32_t v = 0;
  for (size_t i = 1; i < 7; ++i) {
    const char c = s[i];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return fallback;
    // Each digit moves the earlier ones up by four bits, so "#102030" ends as 0x102030.
    v = v * 16 + uint32_t(d);
  }
  return Color::rgb(v);
}

// Ink on a light theme colour, white on a dark one.
Color text_on(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.6f ? MenuUi::INK : Color::white(); }

// The rules have a colour type of their own, so the four channels are copied across one by one.
Color style_colour(std::string_view id) {
  const StyleRules::Color c = StyleRules::color_of(id);
  return {c.r, c.g, c.b, c.a};
}

// With no font loaded the width is a guess of half the size per byte: 10 bytes at 17 give 85.
// Bytes are counted, not letters.
float width_of(std::string_view s, int px) {
  FontPtr f = Ui::font_for(px);
  return f ? text_width(*f, s, px) : float(s.size()) * px * 0.5f;
}

// A card's step count and its foot: what is still to go while locked,
// "reached" once it may be claimed.
void road_foot(MenuRoads::Card& c, int at, int have, float foot_w) {
  // Reads c.state, so the callers set the state before they come here.
  c.at_text = std::to_string(at);
  c.at_w = width_of(c.at_text, 17);
  if (c.state == MenuRoads::State::Locked) {
    c.foot = T::f("road_left", at - have);
    // The locked foot is a pill with an icon beside the text, which is why it gives up 40 of the
    // width and the plain "reached" text only 8. The measured width is kept because _road_body
    // sizes the pill from it.
    c.foot_px = MenuUi::_fit_px(c.foot, 17, 11, foot_w - 40);
    c.foot_w = width_of(c.foot, c.foot_px);
  } else if (c.state == MenuRoads::State::Reached) {
    c.foot = std::string(T::t("road_reached"));
    c.foot_px = MenuUi::_fit_px(c.foot, 21, 12, foot_w - 8);
  } else {
    // The next step shows a button and a done one a stamp. The text is emptied because cards are
    // reused from page to page.
    c.foot.clear();
  }
}

// What changes a road's page: the language, the counts, the claims, the
// season, owned styles, the face and its frame.
uint64_t roads_stamp() {
  // Both roads share this stamp, so a change to either one gathers both again. Anything new that a
  // card draws from the save has to be mixed in here, or the page keeps showing the old value. The
  // time left is kept out, since it would change the stamp all the time; left_key follows it
  // instead.
  uint64_t h = menu_stamp::START;
  const Json& d = Profile::data;
  mix(h, T::arabic());
  mix(h, json_int(d, "trophies"));
  mix(h, json_int(d, "road_claimed"));
  const Json& s = json_obj(d, "season");
  mix(h, json_int(s, "pts"));
  mix(h, json_int(s, "claimed"));
  mix_text(h, s, "id");
  const Json& style = json_obj(d, "style");
  // The number of owned styles is enough here: a newly gained style raises it, and that can turn
  // an item card into a coin swap.
  mix(h, int64_t(json_list(style, "own").size()));
  mix_text(h, json_obj(style, "on"), "frame");
  mix_text(h, d, "avatar");
  return h;
}

// What the time-left text shows: whole days, else minutes from an hour on,
// else seconds; a change of it is a change of the text.
int64_t left_key(int64_t left) {
  // The offsets keep the three units from meeting: 90000 seconds give 10000001, 5400 give 1000090
  // and 59 stay 59. Minutes stay below 1440 here, so they never reach the range of the days, and
  // time that has run out gives 0.
  if (left >= 86400) return 10'000'000 + left / 86400;
  if (left >= 3600) return 1'000'000 + left / 60;
  return std::max<int64_t>(0, left);
}

MenuRoads::State state_of(int i, int claimed, int64_t have, int64_t at) {
  // Steps are claimed in order and `claimed` is their count, so the step with that index is the
  // one next in line. With 3 claimed and enough for step 4 but not for step 5, step 3 is Next,
  // step 4 is Reached and has to wait, and step 5 is Locked.
  if (i < claimed) return MenuRoads::State::Done;
  if (have >= at) return i == claimed ? MenuRoads::State::Next : MenuRoads::State::Reached;
  return MenuRoads::State::Locked;
}

// A page arrow: a box with a triangle pointing its way on screen.
void arrow(Canvas& ci, const Rect& r, bool right) {
  Ui::box(ci, r, pal::AMBER_160, 14, MenuUi::INK, 4);
  const Vec2 c = r.center();
  // The sign mirrors both triangles about the box's centre. The larger one in ink goes first and
  // shows as an outline around the smaller.
  const float s = right ? 1.0f : -1.0f;
  const Vec2 ink[] = {{c.x - 9 * s, c.y - 15}, {c.x + 13 * s, c.y}, {c.x - 9 * s, c.y + 15}};
  ci.polygon(ink, MenuUi::INK);
  const Vec2 in[] = {{c.x - 5 * s, c.y - 8}, {c.x + 6 * s, c.y}, {c.x - 5 * s, c.y + 8}};
  ci.polygon(in, pal::AMBER_160);
}

void coins_pile(Canvas& ci, Vec2 c, float r) {
  Ui::coin(ci, {c.x - r * 0.7f, c.y + r * 0.35f}, r * 0.8f);
  Ui::coin(ci, {c.x + r * 0.7f, c.y + r * 0.35f}, r * 0.8f);
  // Drawn last so that the big coin lies over the two behind it.
  Ui::coin(ci, {c.x, c.y - r * 0.25f}, r);
}

}  // namespace

// The panel's callback holds `this`, so the object must not move while the panel is registered.
MenuRoads::MenuRoads(MenuUi& ui) : ui(ui) {
  ui.panels["road"] = [this](Canvas& ci) { _draw_road(ci); };
}

// ---- page arithmetic and geometry

int MenuRoads::_season_length(int claimed) {
  const int s = SeasonRules::STEPS;
  // The road runs at least one page past its fixed steps, and one more for every full page claimed
  // beyond them, so there is always a step left to claim. With pages of six, 5 extra claims give 6
  // extra steps and 7 give 12.
  return s + MenuRoads::PAGE * (1 + std::max(0, claimed - s) / MenuRoads::PAGE);
}

float MenuRoads::_road_fill(int64_t have, const MenuRoads::Mark* marks, int n) {
  // The marks must rise in `at`, and `pos` is measured in card slots. Between two marks the fill
  // is linear: with 100 at 0.5 and 200 at 1.5, a count of 150 ends at 1.0. Below the first mark it
  // is 0, and past the last it stays at the last one's position.
  if (n <= 0 || have < marks[0].at) return 0;
  float u = marks[n - 1].pos;
  for (int j = 0; j + 1 < n; ++j) {
    const MenuRoads::Mark &a = marks[j], &b = marks[j + 1];
    if (have >= a.at && have <= b.at) {
      // Two marks with the same count would divide by zero; a span of at least 1 prevents that.
      const float span = float(std::max<int64_t>(1, b.at - a.at));
      u = a.pos + (b.pos - a.pos) * float(have - a.at) / span;
      break;
    }
  }
  // The outer marks lie half a slot beyond the page, at -0.5 and PAGE + 0.5, so the result is cut
  // to the visible line.
  return std::clamp(u, 0.0f, float(MenuRoads::PAGE));
}

Rect MenuRoads::_road_area() const {
  const Rect p = ui._panel_rect();
  return {p.x + 24, p.y + 86, p.w - 48, p.h - 108};
}

float MenuRoads::_road_slot_x(float pos) const {
  // Turns a position in slots into a screen x, from the right edge in Arabic. Slot k spans k to k
  // + 1 and its centre is k + 0.5; cards, nodes and fill all go through here, which keeps them
  // lined up in both directions.
  const Rect c = _road_area();
  const float w = c.w / MenuRoads::PAGE;
  return T::arabic() ? c.right() - pos * w : c.x + pos * w;
}

Rect MenuRoads::_road_card(int k) const {
  // This is the card at rest, before any entrance or bump moves it. Drawing and the claim effects
  // both use it, so the burst comes from the card that was pressed.
  const Rect c = _road_area();
  const float w = c.w / MenuRoads::PAGE - 14, top = c.y + MenuRoads::CARD_TOP, bottom = c.bottom() - kTrackLift - 30;
  return {_road_slot_x(float(k) + 0.5f) - w / 2, top, w, bottom - top};
}

Rect MenuRoads::_road_foot(int k) const {
  const Rect r = _road_card(k);
  return {r.x + 10, r.bottom() - 12 - 50, r.w - 20, 50};
}

Rect MenuRoads::_road_arrow(int dir) const {
  const Rect c = _road_area();
  // Later pages lie to the right in English and to the left in Arabic, so the arrow changes sides
  // with the language.
  const bool right = (dir > 0) != T::arabic();
  const float x = c.center().x + (right ? 190.0f : -190.0f);
  return {x - 30, c.y + 4, 60, 52};
}

Rect MenuRoads::_road_tab_rect(bool season) const {
  const Rect p = ui._panel_rect();
  // The exclusive or swaps the two places in Arabic: the season tab has slot 1 in English and slot
  // 0 in Arabic. A slot is the tab's 150 plus a gap of 8.
  const int k = (season ? 1 : 0) ^ (T::arabic() ? 1 : 0);
  return {p.x + 84 + 158.0f * float(k), p.y + 14, 150, 54};
}

// ---- caches

void MenuRoads::_trophy_road_cache() {
  MenuRoads::Cache& rc = trophy;
  const int n = int(Profile::ROAD.size());
  // A negative page means none has been chosen yet, so the road opens at the page that belongs to
  // the claimed steps.
  if (page < 0) page = _road_first_page(int(json_int(Profile::data, "road_claimed")), n);
  // The arrows change the page without checking it, so the limit is applied here, before the page
  // is used as an index.
  page = std::clamp(page, 0, _road_pages(n) - 1);
  const uint64_t stamp = roads_stamp();
  // `at` only tells whether the page was ever gathered or has been marked stale by a claim; its
  // age does not matter. While the stamp and the page hold, a frame ends here and builds no text.
  if (rc.at >= 0 && stamp == rc.stamp && rc.page == page) return;
  rc.at = ui._clock;
  rc.stamp = stamp;
  rc.page = page;
  rc.n = n;
  rc.pages = _road_pages(n);
  const int first = rc.page * MenuRoads::PAGE;
  // The last page may be short: with 20 steps, page 3 starts at step 18 and shows 2 cards.
  rc.shown = std::min(MenuRoads::PAGE, n - first);
  const int64_t have = json_int(Profile::data, "trophies");
  const int claimed = int(json_int(Profile::data, "road_claimed"));
  rc.waiting = Profile::road_claimable();
  rc.col = ui.GOLD;
  rc.count = std::to_string(have);
  rc.count_w = width_of(rc.count, 28);
  rc.face = json_str(Profile::data, "avatar", "sayyaf");
  rc.frame = Profile::style_on("frame");
  // Room for a full page and one mark on each side. The outer marks let the fill start and end
  // between pages instead of jumping at the first and last card.
  MenuRoads::Mark marks[MenuRoads::PAGE + 2];
  int m = 0;
  marks[m++] = {-0.5f, first > 0 ? Profile::ROAD[size_t(first - 1)].at : 0};
  for (int k = 0; k < rc.shown; ++k) marks[m++] = {float(k) + 0.5f, Profile::ROAD[size_t(first + k)].at};
  // On the last page there is no further step, so the fill stops at the last node.
  if (first + MenuRoads::PAGE < n)
    marks[m++] = {MenuRoads::PAGE + 0.5f, Profile::ROAD[size_t(first + MenuRoads::PAGE)].at};
  rc.u = _road_fill(have, marks, m);
  for (int k = 0; k < rc.shown; ++k) {
    MenuRoads::Card& c = rc.cards[size_t(k)];
    const int i = first + k;
    const Profile::RoadStep& st = Profile::ROAD[size_t(i)];
    c.i = i;
    c.at = st.at;
    c.n = st.n;
    c.kind = std::string(st.kind);
    c.id.clear();
    c.swapped = false;
    // Comes before road_foot below, which chooses its text by this state.
    c.state = state_of(i, claimed, have, st.at);
    // _road_claim builds the same "r" and step number to set off the bump on this card, so the two
    // forms have to stay alike. The season road uses "s", which keeps its steps apart from these.
    c.key = "r" + std::to_string(i);
    c.key_done = c.key + "_done";
    c.chest = c.kind == "chest" ? std::string(Profile::chest_type(st.n)) : std::string();
    if (c.kind == "coins") {
      c.title = T::f("road_coins", st.n);
      c.sub.clear();
    } else if (c.kind == "chest") {
      c.title = std::string(T::t("chest_" + c.chest));
      c.sub = T::count(st.n, "n_prize");
    } else {
      c.title = ui._reward_text(Json{{"kind", c.kind}, {"n", st.n}});
      c.sub.clear();
    }
    c.title_px = ui._fit_px(c.title, 21, 14, _road_card(k).w - 14);
    c.sub_px = ui._fit_px(c.sub, 16, 11, _road_card(k).w - 14);
    road_foot(c, st.at, have, _road_foot(k).w);
  }
}

void MenuRoads::_season_road_cache() {
  MenuRoads::Cache& rc = season;
  const Json& s = Profile::season();
  // The upper limit of 1048576 keeps the cast to int and the length computed from it well inside
  // the range of int.
  const int claimed = int(std::clamp<int64_t>(json_int(s, "claimed"), 0, 1 << 20));
  // The length depends on the claims, so it is worked out before the page is chosen and limited.
  const int n = _season_length(claimed);
  if (season_page < 0) season_page = _road_first_page(std::min(claimed, n - 1), n);
  season_page = std::clamp(season_page, 0, _road_pages(n) - 1);
  const uint64_t stamp = roads_stamp();
  // The time left is written again only when what it shows changes.
  const int64_t left = Profile::season_left();
  if (rc.at >= 0 && stamp == rc.stamp && rc.page == season_page) {
    // Nothing on the cards has changed, but the time goes on. Only this one text is written again,
    // and only when its shown day, minute or second is a different one.
    if (left_key(left) != rc.left_key) {
      rc.left_key = left_key(left);
      rc.left = T::f("ssn_left", _season_left_text());
      rc.left_px = ui._fit_px(rc.left, 16, 12, 270 - 24);
    }
    return;
  }
  rc.left_key = left_key(left);
  rc.at = ui._clock;
  rc.stamp = stamp;
  rc.page = season_page;
  rc.n = n;
  rc.pages = _road_pages(n);
  const int first = rc.page * MenuRoads::PAGE;
  rc.shown = std::min(MenuRoads::PAGE, n - first);
  const int64_t have = json_int(s, "pts");
  rc.waiting = Profile::season_claimable();
  const SeasonRules::Theme* th = Profile::season_theme();
  // The theme may be missing, so each use tests the pointer. An empty colour text fails to parse
  // and leads to the season's default colour.
  rc.col = hex_colour(th ? th->col : "", kSeasonCol);
  rc.col2 = hex_colour(th ? th->col2 : "", kSeasonCol2);
  const std::string theme = th && !th->id.empty() ? std::string(th->id) : std::string("caravan");
  rc.name = std::string(T::t("ssn_th_" + theme));
  rc.name_px = ui._fit_px(rc.name, 22, 14, 270 - 24);
  rc.left = T::f("ssn_left", _season_left_text());
  rc.left_px = ui._fit_px(rc.left, 16, 12, 270 - 24);
  rc.count = std::to_string(have);
  rc.count_w = width_of(rc.count, 28);
  rc.face = json_str(Profile::data, "avatar", "sayyaf");
  rc.frame = Profile::style_on("frame");
  MenuRoads::Mark marks[MenuRoads::PAGE + 2];
  int m = 0;
  marks[m++] = {-0.5f, first > 0 ? SeasonRules::step(first - 1).at : 0};
  for (int k = 0; k < rc.shown; ++k) marks[m++] = {float(k) + 0.5f, SeasonRules::step(first + k).at};
  // The road keeps one step past its end, so every page has its last mark.
  marks[m++] = {MenuRoads::PAGE + 0.5f, SeasonRules::step(first + MenuRoads::PAGE).at};
  rc.u = _road_fill(have, marks, m);
  for (int k = 0; k < rc.shown; ++k) {
    MenuRoads::Card& c = rc.cards[size_t(k)];
    const int i = first + k;
    const SeasonRules::Step st = SeasonRules::step(i);
    // The grant is asked for each step because the same step can pay differently: for a style
    // already owned it comes marked as swapped, with its coins in n.
    const Json grant = Profile::season_reward(i);
    c.i = i;
    c.at = st.at;
    c.kind = json_str(grant, "kind");
    c.n = int(json_int(grant, "n"));
    c.id = json_str(grant, "id");
    c.state = state_of(i, claimed, have, st.at);
    // A claimed step drops the swap mark whatever the grant says, so its card keeps the item's
    // kind as subtitle and shows no coin pill.
    c.swapped = json_bool(grant, "swapped") && c.state != MenuRoads::State::Done;
    c.key = "s" + std::to_string(i);
    c.key_done = c.key + "_done";
    c.chest = c.kind == "chest" ? std::string(Profile::chest_type(c.n)) : std::string();
    c.item_kind = c.kind == "item" ? std::string(StyleRules::kind_of(c.id)) : std::string();
    c.title = _season_what(grant);
    if (c.kind == "chest") c.sub = T::count(c.n, "n_prize");
    else if (c.kind == "item") c.sub = std::string(T::t(c.swapped ? "ssn_owned_short" : "ssn_kind_" + c.item_kind));
    else c.sub.clear();
    c.title_px = ui._fit_px(c.title, 21, 13, _road_card(k).w - 14);
    c.sub_px = ui._fit_px(c.sub, 16, 11, _road_card(k).w - 14);
    // The pill's text and width are reset together on cards without a swap, so nothing is left
    // over from another page.
    c.pill = c.swapped ? qv::format("+%d", c.n) : std::string();
    c.pill_w = c.swapped ? width_of(c.pill, 16) : 0;
    road_foot(c, st.at, have, _road_foot(k).w);
  }
}

// ---- texts

std::string MenuRoads::_season_what(const Json& grant) {
  // Names the reward by its kind; a kind not listed here gives an empty title.
  const std::string kind = json_str(grant, "kind");
  if (kind == "coins") return T::f("road_coins", json_int(grant, "n"));
  if (kind == "chest") return std::string(T::t("chest_" + std::string(Profile::chest_type(int(json_int(grant, "n"))))));
  if (kind == "item") return std::string(T::t("sty_" + json_str(grant, "id")));
  return "";
}

std::string MenuRoads::_season_left_text() {
  const int64_t left = Profile::season_left();
  // The limit of one day is the same as in left_key. If one of them moved alone, the text could
  // change without being written again.
  if (left >= 86400) return T::count(left / 86400, "n_day");
  return MenuUi::_time_left(left);
}

// ---- the panel

void MenuRoads::_draw_road(Canvas& ci) {
  const bool tabs = ui.home._unlocked("season");
  // The remembered tab counts only while the season is unlocked; otherwise the trophy road is
  // drawn, whatever was chosen before.
  const bool season = tabs && tab == "season";
  // Set ahead of the frame's drawing. The two tabs reach 84 + 158 + 150 = 392 from the panel's
  // left edge, which stays inside this width.
  if (tabs) ui._frame_side = 408;
  const Rect area = ui._frame(ci, T::t(season ? "ssn_road" : "road"));
  if (tabs) _road_tabs(ci);
  if (season) _draw_season(ci, area);
  else _draw_trophy_road(ci, area);
}

void MenuRoads::_road_tabs(Canvas& ci) {
  // Each tab's waiting dot comes from its road's page, gathered anyway.
  _trophy_road_cache();
  // The drawing of the chosen road asks for its cache again later in the frame; with an unchanged
  // stamp that second call ends early.
  _season_road_cache();
  ui._tf(ci, ui._pm);
  for (const bool season : {false, true}) {
    const Rect r = _road_tab_rect(season);
    const bool on = (tab == "season") == season;
    // The loop's value is copied into the callback, which may run after the loop has ended. It
    // hides the member cache of the same name, so the cache is written as this->season below.
    ui._tab(ci, r, T::t(season ? "ssn_tab" : "ssn_tab_road"), on, [this, season] {
      const char* want = season ? "season" : "trophy";
      if (tab == want) return;
      tab = want;
      // Sends the panel's clock back to just after its opening, so the new page's line grows again
      // from nearly nothing without the panel itself starting from zero.
      ui._panel_t = 0.16f;
      menu_feel("tick");
    });
    if (!on && (season ? this->season.waiting : trophy.waiting)) ui._dot(ci, {r.right() - 8, r.y + 6});
  }
}

void MenuRoads::_draw_trophy_road(Canvas& ci, const Rect& area) {
  // Needed here as well, because without the season no tabs are drawn and nothing else has
  // gathered the page.
  _trophy_road_cache();
  _road_body(ci, area, false);
}

void MenuRoads::_draw_season(Canvas& ci, const Rect& area) {
  _season_road_cache();
  const MenuRoads::Cache& rc = season;
  // The theme's label box at the start side.
  ui._tf(ci, ui._pm);
  const Rect box{T::arabic() ? area.right() - 270 : area.x, area.y, 270, 60};
  ci.round_box(box, 14, rc.col2, ui.INK, 3);
  ci.fill_round_rect({box.x + 6, box.y + 4, box.w - 12, 10}, 5, Color(1, 1, 1, 0.18f));
  const Color ink = text_on(rc.col2);
  // text_on hands back INK itself on a light colour, so comparing for equality is enough. Dark ink
  // then goes without the outline that white text gets.
  const bool light = ink == ui.INK;
  Ui::put(ci, {box.x + 12, box.y + 3, box.w - 24, 32}, rc.name, rc.name_px, ink, light ? 0.0f : 3.0f);
  Ui::put(ci, {box.x + 12, box.y + 34, box.w - 24, 22}, rc.left, rc.left_px,
          light ? ink.with_alpha(0.75f) : pal::AMBER_130, light ? 0.0f : 2.0f);
  _road_body(ci, area, true);
}

// One drawing for both roads; `season` chooses the cache, the accent colour, a star or a trophy as
// the sign, and which claim the button calls. The cache has to be gathered for this frame before
// the call.
void MenuRoads::_road_body(Canvas& ci, const Rect& c, bool season) {
  const MenuRoads::Cache& rc = season ? this->season : trophy;
  const bool ar = T::arabic();
  const Color hi = season ? rc.col : ui.GOLD;
  ui._tf(ci, ui._pm);
  // The count plate: a trophy (a star in the theme colour) and the count
  {
    const float w = rc.count_w + 84;
    const Rect plate{c.center().x - w / 2, c.y + 4, w, 52};
    Ui::plate(ci, plate);
    const Vec2 ic{ar ? plate.right() - 30 : plate.x + 30, plate.center().y};
    if (season) Ui::star5(ci, ic, 17, hi);
    else Ui::trophy(ci, ic, 12);
    const Rect tr{ar ? plate.x + 10 : plate.x + 52, plate.y, plate.w - 62, plate.h};
    Ui::put(ci, tr, rc.count, 28, Color::white(), 4);
  }
  // Page arrows where a neighbouring page exists, and the page dots
  for (const int dir : {-1, 1}) {
    const int to = rc.page + dir;
    if (to < 0 || to >= rc.pages) continue;
    const Rect r = _road_arrow(dir);
    arrow(ci, r, (dir > 0) != ar);
    // The change of page is not limited here; the next gathering clamps it and sees that it
    // differs from the cached one.
    ui._hit(r, [this, season, dir] {
      int& page = season ? season_page : this->page;
      page += dir;
      ui._panel_t = 0.16f;
    });
  }
  for (int j = 0; j < rc.pages; ++j) {
    // In Arabic the dots run from right to left: with 5 pages the leftmost dot stands for page 4.
    const int at = ar ? rc.pages - 1 - j : j;
    const Vec2 d{c.center().x + (float(j) - float(rc.pages - 1) / 2) * 18, c.bottom() + 6};
    if (at == rc.page) {
      ci.circle(d, 8, ui.INK);
      ci.circle(d, 6, hi);
    } else {
      ci.circle(d, 5, ui.INK);
      ci.circle(d, 3.5f, Color(1, 0.95f, 0.85f, 0.6f));
    }
  }
  // The line, its fill and the player's disc at the fill's end
  const float y = c.bottom() - kTrackLift;
  const float x0 = _road_slot_x(0), x1 = _road_slot_x(float(MenuRoads::PAGE));
  // In Arabic x0 lies right of x1, so the boxes are built from the smaller x and the distance
  // between the two.
  ci.round_box({std::min(x0, x1) - 4, y - 10, std::abs(x1 - x0) + 8, 20}, 10, ui.INK);
  ci.fill_round_rect({std::min(x0, x1), y - 6, std::abs(x1 - x0), 12}, 6, kTrack);
  // The growth starts when the panel's clock reaches 0.15 and is complete at 0.65. The disc below
  // uses the same end point, so it travels with the fill.
  const float grow = Ui::cubic((ui._panel_t - 0.15f) / 0.5f);
  const float xe = _road_slot_x(rc.u * grow);
  if (rc.u > 0.03f && std::abs(xe - x0) > 1) {
    ci.fill_round_rect({std::min(x0, xe), y - 6, std::abs(xe - x0), 12}, 6, hi);
    ci.fill_round_rect({std::min(x0, xe) + 4, y - 4, std::max(0.0f, std::abs(xe - x0) - 8), 3}, 1.5f,
                       Color(1, 1, 1, 0.4f));
  }
  // Each step's node with its count, the card above it and what it holds
  for (int k = 0; k < rc.shown; ++k) {
    const MenuRoads::Card& cd = rc.cards[size_t(k)];
    const Rect card = _road_card(k);
    const float nx = _road_slot_x(float(k) + 0.5f);
    const bool locked = cd.state == MenuRoads::State::Locked, next = cd.state == MenuRoads::State::Next,
               done = cd.state == MenuRoads::State::Done;
    // Undoes the transform of the card before, so the nodes and their counts stay still on the
    // line while the cards come in.
    ui._tf(ci, ui._pm);
    ci.line({nx, card.bottom() - 4}, {nx, y - kNodeR}, ui.INK, 4);
    ci.circle({nx, y}, kNodeR + 3, ui.INK);
    ci.circle({nx, y}, kNodeR, done ? kDoneGreen : locked ? kGreyNode : hi);
    if (done) Ui::mark(ci, {nx, y}, 7, "✓", Color::white());
    {
      const float total = 26 + 4 + cd.at_w;
      const float left = nx - total / 2;
      const Vec2 ic{ar ? left + total - 13 : left + 13, y + kNodeR + 20};
      const Color tint = locked ? Color(1, 1, 1, 0.5f) : Color::white();
      if (season) Ui::star5(ci, ic, 10, locked ? hi.with_alpha(0.5f) : hi);
      else Ui::icon(ci, "trophy", ic, 2.7f * 9, tint);
      const Rect tr{ar ? left : left + 30, ic.y - 12, cd.at_w, 24};
      Ui::put(ci, tr, cd.at_text, 17, tint, 3);
    }
    ui._stagger(ci, k, card.center(), cd.key);
    // Kept so that the card's own movement can be set again after the item art and combined with
    // the button's pulse.
    const Affine held = ui._cur_tf;
    if (next) {
      // Swings between 0 and 1, which widens the glow from 7 to 10 around the card and raises its
      // opacity from 0.22 to 0.44.
      const float p = 0.5f + 0.5f * std::sin(5 * ui._clock);
      ci.round_box(card.grown(7 + 3 * p), 22, hi.with_alpha(0.22f + 0.22f * p));
    }
    Ui::shadow(ci, card, 16, 6, 0.35f);
    ci.round_box(card.grown(2), 18, ui.INK);
    ci.round_box(card, 16, locked ? kLockedCream : kCream, next ? hi : ui.INK, next ? 5.0f : 2.0f);
    // The art box fills the card above its title, subtitle and foot.
    const Rect foot = _road_foot(k);
    // Counted up from the foot: a gap of 8, then 24 for the subtitle and 30 for the title. The art
    // takes what remains above, so a taller panel gives larger art and leaves the texts as they
    // are.
    const float title_y = foot.y - 8 - 24 - 30;
    const Rect art{card.x + 8, card.y + 8, card.w - 16, title_y - 6 - card.y - 8};
    const float side = std::min(art.w, art.h);
    Color tint = ui.GOLD.with_alpha(0.42f);
    if (cd.kind == "chest") tint = ui.chest_glow(cd.chest).with_alpha(0.55f);
    else if (cd.kind == "item") tint = rc.col2.lightened(0.55f);
    ci.round_box(art, 12, tint, ui.INK.with_alpha(0.3f), 2);
    if (cd.kind == "coins") {
      coins_pile(ci, {art.center().x, art.center().y + 4}, 0.22f * side);
    } else if (cd.kind == "chest") {
      ui._chest_icon(ci, {art.center().x, art.center().y + 0.06f * side}, 0.3f * side, false, cd.chest);
    } else if (cd.kind == "item") {
      ci.fill_round_rect({art.x, art.y, art.w, 22}, 11, rc.col2);
      ci.fill_rect({art.x, art.y + 11, art.w, 11}, rc.col2);
      _season_art(ci, {art.x, art.y + 22, art.w, art.h - 22}, cd.id, next);
      ui._tf(ci, held);
    } else if (cd.kind == "unlock") {
      ui._portrait(ci, cd.id, {art.center().x - side * 0.4f, art.center().y - side * 0.45f, side * 0.8f, side * 0.8f});
    }
    if (cd.swapped) {
      const float pw = 34 + cd.pill_w;
      const Rect pill{art.right() - 6 - pw, art.bottom() - 6 - 26, pw, 26};
      ci.round_box(pill, 13, kPill, ui.INK, 2);
      Ui::coin(ci, {pill.x + 15, pill.center().y}, 9);
      Ui::put(ci, {pill.x + 27, pill.y, cd.pill_w, pill.h}, cd.pill, 16, Color::white(), 2);
    }
    // Laid over the finished art but under the title, so a locked reward looks faded while its
    // name stays readable.
    if (locked) ci.round_box(art, 12, Color(0.86f, 0.83f, 0.78f, 0.55f));
    // Title and subtitle.
    Ui::put(ci, {card.x + 6, title_y, card.w - 12, 30}, cd.title, cd.title_px, locked ? ui.GREY : ui.INK);
    if (!cd.sub.empty())
      Ui::put(ci, {card.x + 6, title_y + 30, card.w - 12, 22}, cd.sub, cd.sub_px,
              cd.swapped ? ui.RED.darkened(0.15f) : kBrown);
    // The foot.
    if (done) {
      ui._stamp(ci, cd.key_done, {foot.center().x, foot.center().y + 8}, T::t("claimed"), 24, kDoneGreen, foot.w - 12);
    } else if (next) {
      // Scales by up to 3% about the foot's centre on top of the card's own transform, so the
      // button pulses and still moves with its card.
      ui._tf(ci, held * Ui::mat(foot.center(), 1 + 0.03f * std::sin(4 * ui._clock)));
      // The callback passes the card's slot, not the step. Profile decides which step is claimed,
      // and the slot only tells where the effects play.
      if (season) ui._btn(ci, foot, T::t("claim"), Ui::GREEN, true, [this, k] { _season_claim(k); }, 24);
      else ui._btn(ci, foot, T::t("claim"), Ui::GREEN, true, [this, k] { _road_claim(k); }, 24);
      if (!season) ui._coach_at = Vec2{foot.center().x + 40, foot.center().y + 14};
    } else if (cd.state == MenuRoads::State::Reached) {
      Ui::put(ci, foot, cd.foot, cd.foot_px, kDoneGreen, 0);
    } else {
      // 44 beyond the text makes room for the sign and the margins, and the pill never gets wider
      // than the foot.
      const float pw = std::min(foot.w, cd.foot_w + 44);
      const Rect pill{foot.center().x - pw / 2, foot.center().y - 17, pw, 34};
      ci.round_box(pill, 17, kPill, ui.INK, 2);
      const Vec2 ic{ar ? pill.right() - 18 : pill.x + 18, pill.center().y};
      if (season) Ui::star5(ci, ic, 9, hi);
      else Ui::trophy(ci, ic, 8);
      Ui::put(ci, {ar ? pill.x + 6 : pill.x + 32, pill.y, pill.w - 38, pill.h}, cd.foot, cd.foot_px, Color::white(), 2);
    }
  }
  // The player's disc where the fill ends
  ui._tf(ci, ui._pm);
  // At either end of the line the player stands on another page, or has barely started, so the
  // disc is left out there.
  if (rc.u > 0.03f && rc.u < 5.97f)
    ui._face_disc(ci, {xe, y}, 22, rc.face, season ? rc.col2 : kFace, rc.frame);
}

// ---- claims

// What every claimed road step shows on its card: the reward feel, the
// card's bumps and a burst; both roads and the home tile gathered again.
void MenuRoads::_road_step_claimed(const Rect& card, const std::string& key, Color first, Color last) {
  menu_feel("reward");
  // These are the keys the card and its "claimed" stamp are drawn with; setting them to zero
  // starts both bumps.
  ui._bumps[key] = 0;
  ui._bumps[key + "_done"] = 0;
  ui._fx.burst(card.center(), 30, {first, Color::white(), last}, 560, 15);
  // The stale mark forces a fresh gathering of both roads without relying on the stamp.
  trophy.at = season.at = -1;
  ui.home.cache.at = -1;
}

void MenuRoads::_road_claim(int k) {
  // Read before the claim, which moves this count on; afterwards it would name the following step
  // and the bump would start on the wrong card.
  const int i = int(json_int(Profile::data, "road_claimed"));
  const Json step = Profile::claim_road();
  // An empty answer means nothing was claimed, so there is no sound, no burst and no coins.
  if (!step.is_object() || step.empty()) return;
  const Rect card = _road_card(k);
  _road_step_claimed(card, "r" + std::to_string(i), ui.GOLD, kTeal);
  const std::string kind = json_str(step, "kind");
  const int n = int(json_int(step, "n"));
  if (kind == "coins") {
    ui.home._coins_fly(card.center(), n);
    ui._say(qv::format("+%d", n));
  } else if (kind == "chest") {
    ui.chest._next_chest();
  } else if (kind == "unlock") {
    ui.shows._reveal_fighter(json_str(step, "id"));
  }
}

void MenuRoads::_season_claim(int k) {
  // Taken before the claim for the same reason as on the trophy road.
  const int i = int(json_int(Profile::season(), "claimed"));
  const Json grant = Profile::claim_season();
  if (!grant.is_object() || grant.empty()) return;
  _season_got(grant, _road_card(k), i);
}

void MenuRoads::_season_got(const Json& grant, const Rect& card, int i) {
  const SeasonRules::Theme* th = Profile::season_theme();
  const Color col = hex_colour(th ? th->col : "", kSeasonCol);
  // `i` is the step's index from before the claim and rebuilds the key that _season_road_cache
  // gave to the card.
  _road_step_claimed(card, "s" + std::to_string(i), col, ui.GOLD);
  const std::string kind = json_str(grant, "kind");
  const int n = int(json_int(grant, "n"));
  if (kind == "coins") {
    ui.home._coins_fly(card.center(), n);
  } else if (kind == "chest") {
    ui.chest._next_chest();
  } else if (kind == "item" && json_bool(grant, "swapped")) {
    // The swap is tested before the plain item, since both have the kind "item". It pays coins and
    // says so, where a new style gets the prize show.
    ui.home._coins_fly(card.center(), n);
    ui._say(T::f("ssn_owned", T::count(n, "n_coin")));
  } else if (kind == "item") {
    ui.shows._show_prize(json_str(grant, "id"));
  }
}

// ---- season art and the home ribbon

void MenuRoads::_season_art(Canvas& ci, const Rect& art, std::string_view id, bool moving) {
  // Draws a title on a plate with stars, a frame around the player's own face, and any other kind
  // as a knock-out effect on a dark stage.
  const std::string_view kind = StyleRules::kind_of(id);
  const Vec2 c = art.center();
  if (kind == "title") {
    const Rect plate{art.x + 6, c.y - 22, art.w - 12, 44};
    ci.round_box(plate, 12, pal::BROWN_890, ui.INK, 3);
    CardFrame::title(ci, {plate.x + 4, plate.y + 2, plate.w - 8, plate.h - 4}, id, 20);
    const Color sc = style_colour(id).lightened(0.4f);
    const Vec2 at[3] = {{plate.x + 12, plate.y - 6}, {c.x, plate.y - 14}, {plate.right() - 12, plate.bottom() + 6}};
    for (int k = 0; k < 3; ++k) {
      // The offset of 2.1 for each star keeps them from twinkling together. tw runs from 0 to 1,
      // which takes the size from 4.5 to 8 and the opacity from 0.45 to 1.
      const float tw = 0.5f + 0.5f * std::sin(3.2f * ui._clock + 2.1f * float(k));
      Ui::star(ci, at[k], 4.5f + 3.5f * tw, sc.with_alpha(0.45f + 0.55f * tw), 0.4f * ui._clock);
    }
  } else if (kind == "frame") {
    const float r = std::min(art.w, art.h) * 0.3f;
    // The face and the back colour come from the season cache, so that has to be gathered before
    // this art is drawn.
    ui._face_disc(ci, c, r, season.face, season.col2, id);
  } else {
    const Rect stage{art.x + 8, art.y + 4, art.w - 16, art.h - 10};
    ci.round_box(stage, 12, pal::INDIGO_850, ui.INK, 3);
    // Only the step that can be claimed now plays its effect; the others hold the still moment
    // chosen for that effect.
    KoFx::icon(ci, c, std::min(stage.w, stage.h) * 0.36f, id, moving ? ui._clock : KoFx::still(id));
  }
}

void MenuRoads::_season_ribbon(Canvas& ci, const Rect& tile) {
  MenuRoads::RibbonCache& rb = ribbon;
  // Looked up at most once a second; written again when the language, the
  // theme or what the time left shows changes.
  if (rb.at < 0 || ui._clock < rb.at || ui._clock - rb.at >= 1.0f || rb.arabic != T::arabic()) {
    const SeasonRules::Theme* th = Profile::season_theme();
    const int64_t key = left_key(Profile::season_left());
    // Compared before the fields below are overwritten, otherwise every difference would already
    // be gone.
    const bool again = rb.at < 0 || rb.arabic != T::arabic() || key != rb.left_key || th != rb.theme;
    rb.at = ui._clock;
    rb.arabic = T::arabic();
    rb.left_key = key;
    rb.theme = th;
    // Without a theme the old text stays in place but the ribbon is not drawn.
    rb.on = th != nullptr;
    if (th && again) {
      rb.text = std::string(T::t("ssn_th_" + std::string(th->id))) + "  •  " + _season_left_text();
      rb.px = ui._fit_px(rb.text, 15, 11, 170);
      // Limited to 170, the width the text was fitted to, so a text too long even at the smallest
      // size cannot stretch the ribbon.
      rb.w = std::min(170.0f, width_of(rb.text, rb.px));
      rb.fill = hex_colour(th->col, kSeasonCol).darkened(0.15f);
    }
  }
  // The unlocks are asked on every frame rather than cached, so the ribbon appears as soon as both
  // the road and its season are open.
  if (!rb.on || !ui.home._unlocked("season") || !ui.home._unlocked("road")) return;
  constexpr float h = 28, notch = 9;
  // The ribbon hangs from its right end, 40 inside the tile, and grows to the left: the text, a
  // notch of 9 at each end and 26 of air. A text 120 wide gives 164.
  const float top = tile.y - 22, x1 = tile.right() - 40, x0 = x1 - (rb.w + 2 * notch + 26);
  // The same shape as the band but 3 larger on the outside; drawn first, it leaves an ink outline.
  const Vec2 ink[] = {{x0 - 3, top - 3},         {x1 + 3, top - 3}, {x1 + 3 - notch, top + h / 2},
                      {x1 + 3, top + h + 3},     {x0 - 3, top + h + 3}, {x0 - 3 + notch, top + h / 2}};
  const Vec2 band[] = {{x0, top},         {x1, top}, {x1 - notch, top + h / 2},
                       {x1, top + h},     {x0, top + h}, {x0 + notch, top + h / 2}};
  ci.polygon(ink, ui.INK);
  ci.polygon(band, rb.fill);
  ci.line({x0 + notch / 2 + 2, top + 3}, {x1 - notch / 2 - 2, top + 3}, Color(1, 1, 1, 0.45f), 2);
  if (FontPtr f = Ui::font(800))
    ci.text_centered(*f, rb.px, rb.text, {x0 + notch, top, x1 - x0 - 2 * notch, h},
                     menu_style(Color::white(), Align::Center, 0, 2));
}

}  // namespace qv
