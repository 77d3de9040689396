// The social panel's tribe tab: the player's tribe (chat, members, goals),
// the form that founds one and the search list.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/json.hpp"
#include "core/format.hpp"
#include "platform/text/font.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "text/wordfilter.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

namespace {

constexpr Color kSearch = pal::BLUE_550;
constexpr Color kBrown = pal::BROWN_700;
constexpr Color kMeRow = pal::SKY_70;
constexpr Color kLeader = pal::RARITY_EPIC, kElder = pal::BLUE_550;
constexpr Color kTan = pal::SAND_450;
constexpr Color kBeige = pal::SAND_340;
// The two gaps are pitches from one row's top to the next, not the spaces between rows: 80 less 74
// and 54 less 48 both leave 6 clear. Changing a height without its pitch changes that space.
constexpr float kRowH = 74, kRowGap = 80, kMemberGap = 54, kMemberH = 48, kBtnW = 118;

// Takes only the seven character form with a leading hash, so "#FF8000" parses to 0xFF8000. An
// empty text or one of another length gives pal::RED, which lets callers pass a missing colour
// straight in.
Color hex_of(std::string_view s) {
  if (s.size() == 7 && s[0] == '#') {
    const unsigned long v = std::strtoul(std::string(s.substr(1)).c_str(), nullptr, 16);
    return Color::rgb(uint32_t(v));
  }
  return pal::RED;
}

// Counts an empty text as blank too, because all_of is true over nothing. The founding form uses
// it both to enable its button and, on the tap, to turn the name away.
bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char ch) { return ch == ' ' || ch == '\t'; });
}

// An unknown id counts as rarity 0 and the result is held to 0..2, because callers use it directly
// as an index into Ui::RARITY.
int rarity_of(std::string_view id) {
  const UnitDef* u = Defs::UNITS.find(id);
  return std::clamp(u ? u->rarity : 0, 0, 2);
}

Color whiter(Color c, float t) { return Color(c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a); }

}  // namespace

MenuTribe::MenuTribe(MenuUi& ui) : ui(ui) {}

// Asks Social directly instead of reading the cache, so the answer doesn't wait for the next
// gathering. Its last two tests match the choice _draw_tribe makes: the list shows only with no
// tribe and no open form.
bool MenuTribe::_tribe_search_shown() const {
  return ui._panel == "social" && ui.nav.social_tab == "tribe" && !ui.nav.tribe_form && Social::my_tribe_id().empty();
}

// Gathers what the tab writes, so that the draw methods mostly read ready strings. It runs on each
// draw but returns early while the language and search text are unchanged and the last gathering
// is under a second old. Without a tribe it fills the search rows and stops; with one it fills the
// members, the week, the request and the asks.
void MenuTribe::_tribe_cache() {
  MenuTribe::Cache& c = cache;
  const std::string_view query =
      ui._edit_mode == "search" ? std::string_view(ui._chat_edit.text()) : std::string_view();
  const bool same = c.arabic == T::arabic() && c.query == query;
  // A negative c.at forces a new gathering at the next draw. Actions that change the tribe set it
  // to -1, otherwise the old state could stay on screen for up to a second.
  if (same && c.at >= 0 && ui._clock < c.at + 1.0f) return;
  c.at = ui._clock;
  // Goes up with each gathering, even when nothing changed. Tap actions capture the number and
  // compare it when they run, so an index taken from an earlier gathering can't pick a different
  // row.
  ++c.gen;
  c.arabic = T::arabic();
  c.query.assign(query);
  c.tribe = Social::my_tribe();
  c.id = Social::my_tribe_id();
  c.can_create = Social::can_create();
  c.rows.clear();
  c.members.clear();
  c.asks.clear();
  c.units.clear();
  if (c.tribe.empty()) {
    // Joinable tribes first; each part keeps the order they were found in.
    const Json found = Social::find_tribes(c.query);
    Json joinable = Json::array(), rest = Json::array();
    for (const auto& t : found) (Social::can_join(t) ? joinable : rest).push_back(t);
    for (auto& t : rest) joinable.push_back(std::move(t));
    // Stored in its final order before the rows are built from it. The list uses one index for
    // both cache.rows and tribe_found, so the two must stay parallel.
    ui.nav.tribe_found = std::move(joinable);
    const int64_t mine = json_int(Profile::data, "trophies");
    for (const auto& t : ui.nav.tribe_found) {
      MenuTribe::Row r;
      r.id = json_str(t, "id");
      r.name = Social::tribe_name(t);
      r.rank = Social::rank_of(t);
      const int64_t n = json_int(t, "members"), need = json_int(t, "need");
      r.members = T::f("tribe_members", n, int64_t(Social::TRIBE_SIZE));
      r.trophies = ui._thousands(json_int(t, "trophies"));
      r.badge = json_str(t, "badge", "star");
      r.color = hex_of(json_str(t, "color"));
      // The member limit is tested before the trophies, so a full tribe reads as full even to a
      // player who also lacks trophies. Having exactly the needed trophies is enough, since only
      // mine < need refuses.
      if (n >= Social::TRIBE_SIZE) {
        r.state = 1;
        r.button = T::t("tribe_full");
      } else if (mine < need) {
        r.state = 2;
        r.button = T::f("tribe_need", need);
      } else {
        r.button = T::t("tribe_join");
      }
      c.rows.push_back(std::move(r));
    }
    return;
  }
  // With a tribe there is nothing to search, so the found list is emptied along with the rows
  // cleared above.
  ui.nav.tribe_found = Json::array();
  c.name = Social::tribe_name(c.tribe);
  c.badge = json_str(c.tribe, "badge", "star");
  c.color = hex_of(json_str(c.tribe, "color"));
  c.head = qv::format("%s   •   %s   •   %s", T::f("tribe_rank", int64_t(Social::rank_of(c.tribe))),
                      T::f("tribe_members", json_int(c.tribe, "members"), int64_t(Social::TRIBE_SIZE)),
                      ui._thousands(json_int(c.tribe, "trophies")));
  int place = 0;
  for (const auto& m : Social::members()) {
    MenuTribe::MemberRow r;
    r.id = json_str(m, "id");
    r.name = json_str(m, "name");
    r.face = json_str(m, "face", "sayyaf");
    // The default in the line above stands in for a missing face; this covers a face that is
    // present but empty.
    if (r.face.empty()) r.face = "sayyaf";
    r.frame = json_str(m, "fr");
    r.title = json_str(m, "ti");
    r.t = json_int(m, "trophies");
    r.trophies = ui._thousands(r.t);
    r.role = json_str(m, "role", "member");
    r.me = json_bool(m, "me");
    // The place is simply the position in the order Social::members() gives, counted from 1;
    // nothing is sorted here.
    r.place = std::to_string(++place);
    r.kick = !r.me && Social::can_kick(r.id);
    c.members.push_back(std::move(r));
  }
  const Json& w = Social::week();
  c.week_points = json_num(w, "points");
  // Held to 0..3 because the goals view draws three tiers and compares each tier's index with this
  // count.
  c.claimed = int(std::clamp<int64_t>(json_int(w, "claimed"), 0, 3));
  c.claimable = Social::week_claimable();
  c.points = qv::format("%d / %d", int64_t(c.week_points), int64_t(Social::WEEK_TIERS.back().points));
  c.mine = T::f("week_mine", json_int(w, "mine"));
  c.days = T::f("week_left", int64_t(Social::days_left()));
  // claimable is a tier's index, or negative when there is nothing to claim. The sign must be
  // tested before it is used to index WEEK_TIERS.
  c.claim = c.claimable >= 0
                ? T::f("week_claim", T::count(Social::WEEK_TIERS[size_t(c.claimable)].cards, "n_prize"))
                : std::string();
  const Json req = Social::my_request();
  c.has_req = req.is_object() && !req.empty();
  c.can_request = Social::can_request();
  // Exactly one of three states is prepared, in the same order as _draw_goals tests them: a
  // request under way, a free choice of unit, or the wait until the next one.
  if (c.has_req) {
    c.req_got = int(json_int(req, "got"));
    c.req_text = T::f("req_mine", std::string(T::unit_name(json_str(req, "unit"))));
    c.req_count = qv::format("%d/%d", int64_t(c.req_got), int64_t(Social::REQUEST_NEED));
  } else if (c.can_request) {
    c.units = Profile::unlocked_ids();
  } else {
    const int64_t left = Social::request_wait();
    // Rounds up to whole minutes, so the text reads 0:00 only when no time is left. 59 seconds
    // give 1 minute and "0:01"; 3601 seconds give 61 minutes and "1:01".
    const int64_t minutes = (left + 59) / 60;
    c.wait = T::f("req_wait", qv::format("%d:%02d", minutes / 60, minutes % 60));
  }
  const Json asks = Social::asks();
  // Keeps the first three asks and skips none, so row i is also ask i in Social's list. The give
  // button depends on this when it passes its row index to Social::donate.
  for (size_t i = 0; i < asks.size() && c.asks.size() < 3; ++i) {
    const Json& a = asks[i];
    MenuTribe::AskRow r;
    r.unit = json_str(a, "unit");
    r.who = qv::format("%s: %s", json_str(a, "n"), std::string(T::unit_name(r.unit)));
    r.count = qv::format("%d/%d", json_int(a, "got"), json_int(a, "need", Social::REQUEST_NEED));
    r.gave = json_bool(a, "gave");
    r.give = !r.gave && Social::can_donate(int(i));
    c.asks.push_back(std::move(r));
  }
  // The dot on the goals tab means something can be done there: a tier to claim or a request to
  // make.
  c.goals_dot = c.claimable >= 0 || c.can_request;
}

// Refreshes the cache first, since the choice below and the methods it calls read it. A tribe
// takes precedence over an open form, so the home shows even if tribe_form is still set.
void MenuTribe::_draw_tribe(Canvas& ci, const Rect& body) {
  _tribe_cache();
  if (!cache.tribe.empty()) {
    _draw_tribe_home(ci, body, cache.tribe);
  } else if (ui.nav.tribe_form) {
    _draw_tribe_form(ci, body);
  } else {
    _draw_tribe_list(ci, body);
  }
}

// ---- search list

void MenuTribe::_draw_tribe_list(Canvas& ci, const Rect& area) {
  // Arabic mirrors the layout: the glass moves to the right end and the field starts at the left.
  // The field gives up 66 in either case, 56 for the square and 10 for the space between them.
  const bool ar = T::arabic();
  const Rect bar{area.x, area.y, area.w, 56};
  const Rect sq = ar ? Rect{bar.right() - 56, bar.y, 56, 56} : Rect{bar.x, bar.y, 56, 56};
  ci.round_box(sq, 12, kSearch, ui.INK, 3);
  ui._glass(ci, sq.center() - Vec2(4, 4), 11);
  const Rect field = ar ? Rect{bar.x, bar.y + 2, bar.w - 66, 52} : Rect{bar.x + 66, bar.y + 2, bar.w - 66, 52};
  ui._chat_field = field;
  if (ui._chat_edit.visible && !ui._typing) {
    ui._chat_edit.draw(ci);
  } else {
    ci.round_box(field, 18, ui.CREAM, ui.INK, 4);
    ui._line(ci, {field.x + 18, field.y, field.w - 36, field.h}, T::t("tribe_search_hint"), 22, pal::SAND_480,
             700);
  }
  const Rect foot{area.x, area.bottom() - 66, area.w, 66};
  // The list takes the height left between the search bar and the create button, with 12 clear
  // above and 10 below.
  const Rect list{area.x, bar.bottom() + 12, area.w, foot.y - 10 - (bar.bottom() + 12)};
  const auto& rows = cache.rows;
  if (rows.empty()) {
    ci.round_box(list, 16, Color(0.12f, 0.08f, 0.06f, 0.9f), ui.INK, 3);
    Ui::put(ci, list, T::t("tribe_none"), 26, ui.CREAM);
  }
  // Only the rows in view are drawn. They are laid out from the list's top by k, whatever first
  // is, so scrolling moves by whole rows; i is the row's true index in the cache.
  const auto [first, shown] = ui._window(list, kRowGap, int(rows.size()), false);
  ci.push_clip(list);
  for (int k = 0; k < shown; ++k) {
    const int i = first + k;
    _tribe_row(ci, {list.x, list.y + float(k) * kRowGap, list.w, kRowH}, i, ui.nav.tribe_found[size_t(i)]);
  }
  ci.pop_clip();
  const Rect create{foot.center().x - 210, foot.y, 420, foot.h};
  const bool can = cache.can_create;
  // The pulse scales the button between 0.98 and 1.02 about its centre. The transform saved here
  // is put back after the label, so that nothing drawn later is scaled.
  const Affine keep = ui._cur_tf;
  if (can) ui._tf(ci, keep * Ui::mat(create.center(), 1 + 0.02f * std::sin(4 * ui._clock)));
  Ui::nine(ci, can ? "btn_gold" : "btn_grey", create);
  ui._priced(ci, Ui::face(create), T::t("tribe_create"), Social::CREATE_COST, 26);
  ui._tf(ci, keep);
  // Always tappable: the grey button says what is missing.
  ui._hit(create, [this] {
    // Asks again at the tap instead of using cache.can_create, which may be up to a second old.
    if (Social::can_create()) {
      _open_tribe_form();
    } else {
      ui._say(T::f("need_coins", int64_t(Social::CREATE_COST)));
    }
  });
}

// Draws one found tribe from the cached row alone. Positions are measured from the reading edge:
// start is that edge and s the direction away from it, so an offset of 36 in a row from 0 to 800
// lands at 36, or at 764 in Arabic.
void MenuTribe::_tribe_row(Canvas& ci, const Rect& r, int index, const Json& /*tribe*/) {
  if (index < 0 || size_t(index) >= cache.rows.size()) return;
  const MenuTribe::Row& t = cache.rows[size_t(index)];
  const bool ar = T::arabic();
  ci.round_box(r, 16, ui.CREAM, ui.INK, 3);
  const float s = ar ? -1.0f : 1.0f;
  const float start = ar ? r.right() : r.x;
  FontPtr f = Ui::font(800);
  if (f) {
    ci.text(*f, 24, std::to_string(t.rank), {start + s * 36 - 30, r.center().y + 9}, menu_style(kBrown, Align::Center, 60));
  }
  ui._badge(ci, {start + s * 100, r.center().y}, 24, t.badge, t.color);
  const Rect btn = ar ? Rect{r.x + 10, r.y + 10, 180, r.h - 20} : Rect{r.right() - 190, r.y + 10, 180, r.h - 20};
  const float tx = ar ? btn.right() + 20 : btn.x - 140;
  Ui::trophy(ci, {ar ? tx + 108 : tx + 14, r.center().y}, 16);
  if (f)
    ci.text(*f, 22, t.trophies, {ar ? tx : tx + 34, r.center().y + 8}, menu_style(kBrown, ar ? Align::Right : Align::Left, 90));
  // The name gets what the fixed parts leave: 140 for rank and badge, 190 for the button and 160
  // for the trophies. A row 900 wide leaves 410. In Arabic nx is the name's right edge, hence the
  // subtraction of nw below.
  const float nx = start + s * 140, nw = r.w - 140 - 190 - 160;
  const Rect name = ar ? Rect{nx - nw, r.y + 4, nw, 38} : Rect{nx, r.y + 4, nw, 38};
  ui._line(ci, name, t.name, ui._fit_px(t.name, 26, 16, nw), ui.INK, 800);
  ui._line(ci, {name.x, r.y + 40, nw, 28}, t.members, 18, kBrown, 700);
  // The row's place and the gathering it came from: small enough to keep the
  // action off the heap, and a stale row does nothing.
  const uint32_t gen = cache.gen;
  ui._btn(ci, btn, t.button, t.state == 0 ? Ui::GREEN : ui.GREY, t.state == 0, [this, index, gen] {
    if (gen != cache.gen || size_t(index) >= cache.rows.size()) return;
    // Copied because _join_tribe takes a reference, and the row that owns this string goes away at
    // the next gathering.
    const std::string id = cache.rows[size_t(index)].id;
    _join_tribe(id);
  }, 22);
}

// If Social refuses, nothing on the page changes. On success both caches are marked stale and the
// tribe is read from Social again for the welcome, because this cache still holds the state from
// before the join.
void MenuTribe::_join_tribe(const std::string& id) {
  if (!Social::join(id)) return;
  menu_feel("reward");
  ui._scroll = 0;
  ui.nav.tribe_view = "chat";
  cache.at = -1;
  ui.social.cache.at = -1;
  const Json t = Social::my_tribe();
  ui._celebrate(T::f("tribe_welcome", Social::tribe_name(t)), "", json_str(t, "badge", "star"),
                hex_of(json_str(t, "color")));
}

// Empties the stored form text, and the live editor only if it is editing the form, so a text
// being typed in another mode is left alone. The badge and colour picks are not reset and carry
// over.
void MenuTribe::_open_tribe_form() {
  ui.nav.tribe_form = true;
  ui._edit_texts["form"].clear();
  if (ui._edit_mode == "form") ui._chat_edit.clear();
  ui._scroll = 0;
}

// ---- founding form

void MenuTribe::_draw_tribe_form(Canvas& ci, const Rect& area) {
  const Rect card{area.center().x - 330, area.y, 660, area.h};
  ci.round_box(card, 22, ui.CREAM, ui.INK, 4);
  Ui::put(ci, {card.x, card.y + 10, card.w, 40}, T::t("tribe_new"), 30, ui.INK);
  // The remainder keeps the pick inside the table whatever number form_badge holds; the colour
  // below is treated the same way.
  const auto badge = Social::BADGES[size_t(form_badge) % Social::BADGES.size()];
  const Color col = hex_of(Social::COLORS[size_t(form_color) % Social::COLORS.size()]);
  ui._badge(ci, {card.center().x, card.y + 104}, 44, badge, col);
  const Rect field{card.x + 40, card.y + 172, card.w - 80, 54};
  ui._chat_field = field;
  if (ui._chat_edit.visible && !ui._typing) {
    ui._chat_edit.draw(ci);
  } else {
    ci.round_box(field, 18, Color::white(), ui.INK, 4);
    ui._line(ci, {field.x + 18, field.y, field.w - 36, field.h}, T::t("tribe_name_hint"), 22, pal::SAND_480, 700);
  }
  const bool ar = T::arabic();
  // Six slots 84 apart are centred by starting two and a half pitches, 210, left of the middle;
  // the last then sits 210 right of it. Arabic reverses the slots but not the indices, so a tap
  // stores the same pick in either direction.
  const float x0 = card.center().x - 84 * 2.5f;
  for (int i = 0; i < 6; ++i) {
    const int slot = ar ? 5 - i : i;
    const Vec2 c{x0 + 84.0f * float(slot), card.y + 270};
    if (i == form_badge) ci.circle(c, 36, ui.GOLD);
    ui._badge(ci, c, 26, Social::BADGES[size_t(i)], col);
    // The tap squares are 80 wide on a pitch of 84, and the colour row lies 86 lower, so
    // neighbouring squares never overlap.
    ui._hit({c.x - 40, c.y - 40, 80, 80}, [this, i] { form_badge = i; });
  }
  for (int i = 0; i < 6; ++i) {
    const int slot = ar ? 5 - i : i;
    const Vec2 c{x0 + 84.0f * float(slot), card.y + 356};
    const bool on = i == form_color;
    if (on) ci.circle(c, 31, ui.GOLD);
    ci.circle(c, on ? 27 : 22, ui.INK);
    ci.circle(c, on ? 24 : 19, hex_of(Social::COLORS[size_t(i)]));
    ui._hit({c.x - 40, c.y - 40, 80, 80}, [this, i] { form_color = i; });
  }
  // The buttons sit 420 below the card's top, or higher on a short card so that 18 stays clear
  // under their 58: a card 480 high puts them at 404, one 520 high at 420.
  const float by = std::min(card.bottom() - 76, card.y + 420);
  const Rect back = ar ? Rect{card.right() - 240, by, 200, 58} : Rect{card.x + 40, by, 200, 58};
  const Rect make = ar ? Rect{card.x + 40, by, 300, 58} : Rect{card.right() - 340, by, 300, 58};
  // Leaving the form drops the typed name from both the live editor and the stored text, so it
  // doesn't return when the form is next opened.
  ui._btn(ci, back, T::t("back"), ui.GREY, true, [this] {
    ui.nav.tribe_form = false;
    ui._chat_edit.clear();
    ui._edit_texts["form"].clear();
  });
  // The editor is shared with other modes, so its text counts as a tribe name only in form mode.
  // The button takes taps only when ready; the cost is not tested here.
  const bool ready = ui._edit_mode == "form" && !blank(ui._chat_edit.text());
  Ui::nine(ci, ready ? "btn_green" : "btn_grey", make);
  ui._priced(ci, Ui::face(make), T::t("tribe_found"), Social::CREATE_COST, 24);
  if (ready) ui._hit(make, [this] { _found_tribe(); });
}

// Runs its checks from the cheapest on: blank text, then the word filter, then Social::create.
// Each failure returns before the form is closed or cleared, so the player keeps the typed name
// and can change it.
void MenuTribe::_found_tribe() {
  const std::string text = ui._chat_edit.text();
  if (blank(text)) return;
  // An unfit name never reaches the facade.
  if (!WordFilter::is_clean(text)) {
    ui._say(T::t("bad_word"));
    menu_feel("tick");
    return;
  }
  const std::string badge(Social::BADGES[size_t(form_badge) % Social::BADGES.size()]);
  const std::string color(Social::COLORS[size_t(form_color) % Social::COLORS.size()]);
  if (!Social::create(text, badge, color)) return;
  ui.nav.tribe_form = false;
  ui._chat_edit.clear();
  ui._edit_texts["form"].clear();
  ui.nav.tribe_view = "chat";
  ui._scroll = 0;
  ui._bumps["coins"] = 0;
  menu_feel("reward");
  // Both caches are marked stale, so the next draw gathers the new tribe and moves from the form
  // to its home.
  cache.at = -1;
  ui.social.cache.at = -1;
  const Json t = Social::my_tribe();
  ui._celebrate(T::f("tribe_welcome", Social::tribe_name(t)), "", badge, hex_of(color));
}

// ---- tribe home

void MenuTribe::_draw_tribe_home(Canvas& ci, const Rect& area, const Json& /*tribe*/) {
  // The home is a header over one of three bodies: chat, members or goals. It reads the cache that
  // _draw_tribe has just refreshed, and its actions mark that cache stale instead of changing its
  // contents.
  const MenuTribe::Cache& c = cache;
  const bool ar = T::arabic();
  const Rect head{area.x, area.y, area.w, 84};
  ci.round_box(head, 18, Color(0.12f, 0.08f, 0.06f, 0.9f), ui.INK, 3);
  const float s = ar ? -1.0f : 1.0f;
  const float start = ar ? head.right() : head.x;
  ui._badge(ci, {start + s * 50, head.center().y}, 30, c.badge, c.color);
  const float tabs_w = 4 * kBtnW + 3 * 6;
  // The four buttons with their spaces take 4 * 118 + 3 * 6 = 490, so the text gets the header's
  // width less 620 in all: 480 of 1100.
  const float tw = head.w - 100 - tabs_w - 30;
  const Rect text = ar ? Rect{start - 100 - tw, head.y, tw, head.h} : Rect{start + 100, head.y, tw, head.h};
  ui._line(ci, {text.x, text.y + 4, text.w, 44}, c.name, ui._fit_px(c.name, 30, 18, text.w), ui.CREAM, 800, 3);
  if (FontPtr f = Ui::font(700)) {
    // 30 of the width is held back for the trophy, which is drawn just past the measured end of
    // the line, on the left in Arabic.
    const int px = ui._fit_px(c.head, 19, 13, text.w - 30);
    const float lw = std::min(text_width(*f, c.head, px), text.w - 30);
    const float lx = ar ? text.right() - lw : text.x;
    ci.text(*f, px, c.head, {lx, text.y + 70}, menu_style(pal::AMBER_200, Align::Left, 0));
    Ui::trophy(ci, {ar ? lx - 16 : lx + lw + 16, text.y + 63}, 12);
  }
  // The view tabs and Leave, at the head's end (its start in Arabic).
  static constexpr std::array<std::string_view, 3> kViews = {"chat", "members", "goals"};
  static constexpr std::array<std::string_view, 3> kViewKeys = {"tribe_chat", "tribe_people", "tribe_goals"};
  const float bx0 = ar ? head.x + 12 : head.right() - 12 - tabs_w;
  for (int i = 0; i < 4; ++i) {
    const int slot = ar ? 3 - i : i;
    const Rect b{bx0 + float(slot) * (kBtnW + 6), head.y + 15, kBtnW, 54};
    if (i == 3) {
      // Leaving also returns the view to chat and the scroll to the top, so a tribe joined later
      // doesn't open on the old view.
      ui._btn(ci, b, T::t("tribe_leave"), ui.RED, true, [this] {
        Social::leave();
        ui._scroll = 0;
        ui.nav.tribe_view = "chat";
        cache.at = -1;
        ui.social.cache.at = -1;
        ui._say(T::t("tribe_left"));
      }, 20);
      continue;
    }
    const std::string_view v = kViews[size_t(i)];
    // Capturing the view as a string_view is sound because kViews is static and holds literals,
    // which outlive the action.
    ui._tab(ci, b, T::t(kViewKeys[size_t(i)]), ui.nav.tribe_view == v, [this, v] {
      ui.nav.tribe_view = std::string(v);
      ui._scroll = 0;
      cache.at = -1;
    });
    if (v == "goals" && ui.nav.tribe_view != "goals" && c.goals_dot) ui._dot(ci, {ar ? b.x + 8 : b.right() - 8, b.y + 4});
  }
  const Rect body{area.x, head.bottom() + 10, area.w, area.bottom() - head.bottom() - 10};
  if (ui.nav.tribe_view == "goals") {
    _draw_goals(ci, body, c.tribe);
    return;
  }
  // Anything other than "goals" or "members" shows the chat, so an empty or unknown view name
  // still has a body.
  if (ui.nav.tribe_view != "members") {
    ui.social._draw_chat(ci, body, "tribe");
    return;
  }
  ci.round_box(body, 16, Color(0.12f, 0.08f, 0.06f, 0.9f), ui.INK, 3);
  const Rect list{body.x + 10, body.y + 8, body.w - 20, body.h - 16};
  const auto [first, shown] = ui._window(list, kMemberGap, int(c.members.size()), false);
  ci.push_clip(list);
  FontPtr f = Ui::font(800);
  for (int k = 0; k < shown; ++k) {
    const int at = first + k;
    const MenuTribe::MemberRow& m = c.members[size_t(at)];
    const Rect r{list.x, list.y + float(k) * kMemberGap, list.w, kMemberH};
    ci.round_box(r, 12, m.me ? kMeRow : ui.CREAM, ui.INK, 2);
    const float rs = ar ? r.right() : r.x;
    const uint32_t gen = c.gen;
    // The player's own row takes no tap. The others capture only the index and the gathering's
    // number, and look the row up again when tapped.
    if (!m.me) {
      ui._hit(r, [this, at, gen] {
        if (gen != cache.gen || at >= int(cache.members.size())) return;
        const MenuTribe::MemberRow row = cache.members[size_t(at)];
        // A member without an id is looked up by name instead.
        ui.player._view_player(row.id.empty() ? row.name : row.id, row.name, row.face, row.t, cache.id);
      });
    }
    // The medal with the row's place.
    const Vec2 md{rs + s * 26, r.center().y};
    ci.circle(md, 16, ui.INK);
    // Coloured by the index in the whole list, not the position on screen, so the first three keep
    // their medals while the list scrolls.
    ci.circle(md, 13, at == 0 ? ui.GOLD : at == 1 ? pal::SLATE_150 : at == 2 ? pal::ORANGE_400 : kBeige);
    if (f) ci.text(*f, 16, m.place, {md.x - 20, md.y + 6}, menu_style(ui.INK, Align::Center, 40));
    ui._face_disc(ci, {rs + s * 70, r.center().y}, 18, m.face, kTan, m.frame);
    // Holds back 100 for medal and face and 330 at the far end. Measured from that end, left to
    // right, the role chip spans 300 to 190, the trophies 176 to about 56 and the cross 44 to 8.
    const float nx = rs + s * 100, nw = r.w - 100 - 330;
    // With a title the name moves into the upper 30 of the row, to leave room for the ribbon
    // starting at 28. Without one it is centred over the full height.
    if (!m.title.empty()) {
      const Rect tb = ar ? Rect{nx - 170, r.y + 28, 170, 17} : Rect{nx, r.y + 28, 170, 17};
      ui._ribbon(ci, tb, pal::BROWN_620);
      ui._line(ci, tb, m.title, 12, ui.CREAM, 700);
      ui._line(ci, ar ? Rect{nx - nw, r.y, nw, 30} : Rect{nx, r.y, nw, 30}, m.name, 21, ui.INK, 800);
    } else {
      ui._line(ci, ar ? Rect{nx - nw, r.y, nw, r.h} : Rect{nx, r.y, nw, r.h}, m.name, ui._fit_px(m.name, 24, 15, nw), ui.INK,
               800);
    }
    const float end = ar ? r.x : r.right();
    if (m.role == "leader" || m.role == "elder") {
      const Rect chip = ar ? Rect{end + 190, r.y + 10, 110, 28} : Rect{end - 300, r.y + 10, 110, 28};
      ci.round_box(chip, 14, m.role == "leader" ? kLeader : kElder, ui.INK, 2);
      Ui::put(ci, chip, T::t(m.role == "leader" ? "role_leader" : "role_elder"), 16, Color::white());
    }
    const float tx = ar ? end + 56 : end - 176;
    Ui::trophy(ci, {ar ? tx + 108 : tx + 12, r.center().y}, 13);
    if (f) ci.text(*f, 20, m.trophies, {ar ? tx : tx + 30, r.center().y + 7}, menu_style(kBrown, ar ? Align::Right : Align::Left, 90));
    if (m.kick) {
      const Rect x = ar ? Rect{end + 8, r.y + 6, 36, 36} : Rect{end - 44, r.y + 6, 36, 36};
      Ui::box(ci, x, ui.RED, 10, ui.INK, 2);
      Ui::put(ci, x, "✕", 20, Color::white());
      const std::string id = m.id, name = m.name;
      ui._hit(x, [this, id, name, gen] {
        // The right to remove a member is asked for again at the tap, as it may have changed since
        // the row was gathered.
        if (gen != cache.gen || !Social::can_kick(id)) return;
        Social::kick(id);
        cache.at = -1;
        ui._say(T::f("tribe_put_out", name));
      });
    }
  }
  ci.pop_clip();
}

// ---- goals

void MenuTribe::_draw_goals(Canvas& ci, const Rect& body, const Json& /*tribe*/) {
  const MenuTribe::Cache& c = cache;
  const bool ar = T::arabic();
  // The weekly chest takes a fixed 452 and the cards the rest after a space of 12, which is where
  // the 464 comes from. Arabic swaps the two sides.
  const Rect chest = ar ? Rect{body.right() - 452, body.y, 452, body.h} : Rect{body.x, body.y, 452, body.h};
  const Rect cards = ar ? Rect{body.x, body.y, body.w - 464, body.h} : Rect{chest.right() + 12, body.y, body.w - 464, body.h};
  ci.round_box(chest, 18, ui.CREAM, ui.INK, 4);
  const Rect in{chest.x + 20, chest.y, chest.w - 40, chest.h};
  Ui::put(ci, {in.x, chest.y + 8, in.w, 36}, T::t("week_chest"), 26, ui.INK);
  Ui::put(ci, {in.x, chest.y + 40, in.w, 26}, c.days, 18, kBrown);
  const Vec2 cc{chest.center().x, chest.y + 120 + 4 * std::sin(3 * ui._clock)};
  ui._chest_icon(ci, cc, 56, false, "gold");
  // The last tier's points are the bar's full length, so each tier's mark stands at its share of
  // them. With a top of 1000, a tier of 300 would stand at 0.3 of the bar, counted from the right
  // in Arabic.
  const float top = float(Social::WEEK_TIERS.back().points);
  const Rect bar{chest.x + 30, chest.y + 210, chest.w - 60, 24};
  ui._progress(ci, bar, float(c.week_points / top), "");
  for (int i = 0; i < 3; ++i) {
    const auto& tier = Social::WEEK_TIERS[size_t(i)];
    const float frac = float(tier.points) / top;
    const float x = ar ? bar.right() - bar.w * frac : bar.x + bar.w * frac;
    ci.line({x, bar.y - 4}, {x, bar.bottom() + 4}, ui.INK, 3);
    // The tag is centred on its mark but kept 16 inside the chest. The last tier needs this: its
    // mark is 30 from the chest's edge, which would leave the tag touching that edge.
    const Rect tag{std::clamp(x - 30, chest.x + 16, chest.right() - 76), bar.y - 40, 60, 30};
    // Tiers are claimed in order from the first, so a plain count tells which ones are done.
    const bool claimed = i < c.claimed, reached = c.week_points >= tier.points;
    ci.round_box(tag, 10, claimed ? Ui::GREEN : reached ? ui.GOLD : kBeige, ui.INK, 2);
    // The number is chosen from literals for 3, 4 and 5 cards; a tier with another count needs its
    // own case here.
    Ui::put(ci, tag, claimed ? std::string_view("✓") : std::string_view(tier.cards == 3 ? "3" : tier.cards == 4 ? "4" : "5"),
            18, claimed ? Color::white() : ui.INK);
  }
  Ui::put(ci, {chest.x, bar.bottom() + 6, chest.w, 28}, c.points, 20, ui.INK);
  Ui::put(ci, {chest.x, bar.bottom() + 32, chest.w, 26}, c.mine, 18, kBrown);
  const Rect place{chest.center().x - 150, std::min(chest.bottom() - 70, bar.bottom() + 70), 300, 56};
  if (c.claimable >= 0) {
    const uint32_t gen = c.gen;
    ui._btn(ci, place, c.claim, Ui::GREEN, true, [this, gen, cc] {
      if (gen != cache.gen) return;
      const int got = Social::claim_week();
      // Marked stale before the result is tested, so a claim that yields nothing also refreshes
      // the button.
      cache.at = -1;
      if (got <= 0) return;
      menu_feel("reward");
      ui._fx.burst(cc, 34, {ui.GOLD, Color::white(), pal::YELLOW_250}, 520, 12);
      ui._next_chest();
    }, 22);
  } else if (c.claimed >= 3) {
    ui._para(ci, place, T::t("week_done"), 20, pal::GREEN_620);
  } else {
    ui._para(ci, {chest.x + 20, place.y, chest.w - 40, place.h}, T::t("week_how"), 18, kBrown);
  }
  // Cards: the player's request, then the others' asks.
  ci.round_box(cards, 18, ui.CREAM, ui.INK, 4);
  // y runs down the card, and each of the three request states moves it by its own height, so the
  // asks start right below whichever was drawn. inner has no height because only its sides are
  // used.
  float y = cards.y + 12;
  const Rect inner{cards.x + 20, y, cards.w - 40, 0};
  if (c.has_req) {
    ui._line(ci, {inner.x, y, inner.w, 32}, c.req_text, ui._fit_px(c.req_text, 22, 14, inner.w), ui.INK, 800);
    ui._progress(ci, {inner.x + 40, y + 40, inner.w - 80, 28}, float(c.req_got) / float(Social::REQUEST_NEED), c.req_count,
                 Ui::GREEN);
    y += 80;
  } else if (c.can_request) {
    ui._line(ci, {inner.x, y, inner.w, 32}, T::t("req_pick"), 22, ui.INK, 800);
    const int n = int(c.units.size());
    // The portraits stand 50 apart until they would overrun the card, then closer: with 500 of
    // width, 10 units keep 50 and 16 units get 450 / 15 = 30. The test on n avoids dividing by
    // zero for a single unit.
    const float gap = n > 1 ? std::min(50.0f, (inner.w - 50) / float(n - 1)) : 0;
    const float x0 = inner.center().x - gap * float(n - 1) / 2;
    for (int i = 0; i < n; ++i) {
      const int slot = ar ? n - 1 - i : i;
      const Vec2 p{x0 + gap * float(slot), y + 62};
      const std::string& id = c.units[size_t(i)];
      ci.circle(p, 24, ui.INK);
      ci.circle(p, 22, whiter(Ui::RARITY[size_t(rarity_of(id))], 0.4f));
      ui._portrait(ci, id, {p.x - 20, p.y - 20, 40, 40});
      const uint32_t gen = c.gen;
      ui._hit({p.x - 24, p.y - 24, 48, 48}, [this, id, gen] {
        // The gathering is checked first, so an outdated tap never reaches Social::request. A
        // refused request changes nothing.
        if (gen != cache.gen || !Social::request(id)) return;
        menu_feel("card");
        cache.at = -1;
        ui.social.cache.at = -1;
        ui._say(T::f("req_sent", std::string(T::unit_name(id))));
      });
    }
    y += 96;
  } else {
    ui._line(ci, {inner.x, y, inner.w, 36}, c.wait, 22, kBrown, 800);
    y += 48;
  }
  ci.line({inner.x, y}, {inner.right(), y}, Color(0.42f, 0.29f, 0.21f, 0.5f), 2);
  y += 8;
  ui._line(ci, {inner.x, y, inner.w, 30}, T::t("asks_title"), 20, pal::BLUE_530, 800);
  y += 34;
  if (c.asks.empty()) ui._line(ci, {inner.x, y, inner.w, 40}, T::t("asks_none"), 18, kBrown, 700);
  // The height left is shared by three rows even when fewer asks came, up to 62 each. With 150
  // left a row gets 50, of which 6 is the space below it.
  const float rh = std::min(62.0f, (cards.bottom() - 8 - y) / 3.0f);
  FontPtr f = Ui::font(800);
  for (size_t i = 0; i < c.asks.size(); ++i) {
    const MenuTribe::AskRow& a = c.asks[i];
    const Rect r{inner.x, y + float(i) * rh, inner.w, rh - 6};
    ci.round_box(r, 12, pal::AMBER_120, ui.INK, 2);
    const float rs = ar ? r.right() : r.x, s = ar ? -1.0f : 1.0f;
    const Vec2 p{rs + s * 28, r.center().y};
    ci.circle(p, 21, ui.INK);
    ci.circle(p, 19, whiter(Ui::RARITY[size_t(rarity_of(a.unit))], 0.4f));
    ui._portrait(ci, a.unit, {p.x - 17, p.y - 17, 34, 34});
    const Rect btn = ar ? Rect{r.x + 6, r.y + 4, 150, r.h - 8} : Rect{r.right() - 156, r.y + 4, 150, r.h - 8};
    const float tw = r.w - 60 - 160 - 70;
    ui._line(ci, ar ? Rect{rs - 56 - tw, r.y, tw, r.h} : Rect{rs + 56, r.y, tw, r.h}, a.who, ui._fit_px(a.who, 19, 12, tw),
             ui.INK, 700);
    if (f) {
      const float cx = ar ? btn.right() + 10 : btn.x - 70;
      ci.text(*f, 18, a.count, {cx, r.center().y + 6}, menu_style(kBrown, Align::Center, 60));
    }
    if (a.gave) {
      ui._line(ci, btn, T::t("gave_done"), 18, pal::GREEN_620, 800);
    } else if (a.give) {
      const int at = int(i);
      const uint32_t gen = c.gen;
      Ui::nine(ci, "btn_green", btn);
      ui._priced(ci, Ui::face(btn), T::t("give"), Social::DONATE_COINS, 18);
      ui._hit(btn, [this, at, gen, btn] {
        // The row index serves as the ask's index here, which holds only within the same
        // gathering, so the number is compared before any donation.
        if (gen != cache.gen || !Social::donate(at)) return;
        menu_feel("coin");
        cache.at = -1;
        ui.home._coins_fly(btn.center(), Social::DONATE_COINS);
      });
    } else {
      ui._btn(ci, btn, T::t("give_none"), ui.GREY, false, [] {}, 15);
    }
  }
}

}  // namespace qv
