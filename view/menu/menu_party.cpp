// The party strip over the battle chip and the party panel: who is in the
// party, the battle it will play, the friends online to invite, the private
// room and leaving.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "game/backend.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/party.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/league_col.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_stamp.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using menu_stamp::mix;
using menu_stamp::mix_json;
using menu_stamp::mix_str;
using menu_stamp::mix_text;

// Draws the party strip of the home screen and the party panel, and carries out their actions.
// Both draws call _party_cache first, which rebuilds the seats, the friends, the battle's texts
// and their font sizes when a stamp of the inputs changes or a second has passed. The draws then
// place what the cache holds, mirrored for Arabic by lead_x and geom. Text widths are worked out
// once when fitting and again when drawing, so the two sums have to be changed together. Taps lead
// to Party's calls, to other panels or to _open_room.
constexpr Color kPill = pal::BLUE_550, kStrip = pal::BLUE_780, kStripEdge = pal::BLUE_220;
constexpr Color kMeFace = pal::BLUE_450, kOtherFace = pal::BROWN_620;
constexpr Color kMeRow = pal::BLUE_130, kAskedRow = pal::SAND_200;
constexpr Color kDark = Color(0.17f, 0.11f, 0.08f, 0.92f);
constexpr float kFaceGap = 46, kStripFace = 19;
constexpr float kRowH = 74, kRowStep = 84, kBattleH = 70, kColGap = 18;
constexpr float kFriendH = 48, kFriendStep = 54, kFriendFoot = 128, kTagW = 130, kTagH = 38;
constexpr float kButtonH = 56;

// A small gold crown standing on b.
void crown(Canvas& ci, Vec2 b, float w) {
  const float h = 0.7f * w;
  // Goes round from the lower left: three points at full height with two dips at 0.45 of it
  // between them. A crown 20 wide is 14 high with its dips at 6.3.
  const std::array<Vec2, 7> pts = {Vec2{b.x - w / 2, b.y},         Vec2{b.x - w / 2, b.y - h},
                                   Vec2{b.x - w / 4, b.y - 0.45f * h}, Vec2{b.x, b.y - h},
                                   Vec2{b.x + w / 4, b.y - 0.45f * h}, Vec2{b.x + w / 2, b.y - h},
                                   Vec2{b.x + w / 2, b.y}};
  // The outline goes first and the fill covers its inner half, which leaves an ink rim around the
  // gold.
  ci.polyline(pts, MenuUi::INK, 4, true);
  ci.polygon(pts, MenuUi::GOLD);
}

// `w` wide, `off` in from the leading side of `box` (the right in Arabic).
float lead_x(const Rect& box, float off, float w) { return T::arabic() ? box.right() - off - w : box.x + off; }

struct Geom {
  Rect area, left, right;
};
// Splits the area into 56% for the party and the rest, less the gap, for the friends. An area 1000
// wide from x 0 gives 560 and 422, with the right column at 578. In Arabic the columns trade
// sides, the friends at 0 and the party at 440.
Geom geom(const Rect& area) {
  Geom g;
  g.area = area;
  const float lw = std::round(area.w * 0.56f), rw = area.w - lw - kColGap;
  g.left = {area.x, area.y, lw, area.h};
  g.right = {area.x + lw + kColGap, area.y, rw, area.h};
  if (T::arabic()) {
    g.right.x = area.x;
    g.left.x = area.right() - lw;
  }
  return g;
}

}  // namespace

MenuParty::MenuParty(MenuUi& ui) : ui(ui) {
  ui.panels["party"] = [this](Canvas& ci) { _draw_party(ci); };
}

void MenuParty::_open_party() {
  // The panel lists friends by their online status, so the friends are asked for again as it
  // opens.
  Social::refresh("friends");
  ui._open("party");
}

// In a party the strip is as wide as the battle chip and 54 high; otherwise it is a pill of 190 by
// 46 against the chip's right edge. Both end 10 above the chip: with the chip at y 600 they start
// at 536 and 544.
Rect MenuParty::_party_strip_rect() const {
  const Rect chip = ui.battle._chip_rect();
  if (Party::active()) return {chip.x, chip.y - 10 - 54, chip.w, 54};
  return {chip.right() - 190, chip.y - 10 - 46, 190, 46};
}

void MenuParty::_party_invite(int i) {
  // The index comes from a button drawn earlier and the cache may have been rebuilt since, so its
  // range is tested again here. Nothing is sent while another party call is running.
  if (i < 0 || i >= int(cache.friends.size()) || !Party::busy.empty()) return;
  Party::invite(cache.friends[size_t(i)].id);
}

// Hashes the inputs that should show at once and returns early if the hash is unchanged and the
// cache is under a second old. The friends' list and their status are not in the hash, so a change
// there can take up to a second to appear.
void MenuParty::_party_cache() {
  MenuParty::Cache& c = cache;
  uint64_t h = menu_stamp::START;
  mix(h, T::arabic());
  mix(h, Party::faked);
  mix(h, Backend::me != nullptr);
  mix(h, Backend::me && Backend::me->ready());
  mix(h, uint64_t(ui.size().x));
  mix(h, uint64_t(json_int(Profile::data, "trophies")));
  mix(h, ui.home._unlocked("battle"));
  mix(h, ui.home._unlocked("arena"));
  mix_json(h, Party::state);
  const Json& set = json_obj(Profile::data, "settings");
  // Of the settings only the two that choose the battle are mixed in, so changing another one does
  // not force a rebuild.
  for (auto it = set.begin(); it != set.end(); ++it)
    if (it.key() == "battle" || it.key() == "battle_duo") mix_json(h, *it);
  // A clock that has gone back behind `at` also rebuilds. Without that test the cache would count
  // as fresh until the clock caught up.
  if (c.at >= 0 && ui._clock - c.at < 1.0f && ui._clock >= c.at && h == c.stamp) return;
  c.at = ui._clock;
  c.stamp = h;

  c.reach = Party::live() || Party::faked;
  c.active = Party::active();
  c.lead = Party::lead();
  c.kind = ui.battle._battle();  // what PLAY would start, as the picker decides it
  c.duo = c.kind == "last" && ui.battle._battle_duo();
  c.arena = c.kind != "squad";
  // A player alone or leading may change the battle; a member under another leader may not, and
  // gets neither the button nor the width kept for it.
  c.change = !c.active || c.lead;
  // Only the column widths are used in this method, so the height is left at 0.
  const Geom g = geom({0, 0, ui._panel_rect().w - 48, 0});

  // Members in the service's order, then the friends asked; the player alone
  // is a party of one that they lead.
  for (MenuParty::Seat& s : c.seats) s = MenuParty::Seat{};
  size_t n = 0;
  std::string leader;
  bool leader_known = false;
  // Fills the next free seat and ignores entries beyond the last. An invited friend is never `me`
  // or `lead`, counts as here, and has no hero or trophies. A member without a "here" entry counts
  // as present.
  auto seat = [&](const Json& r, bool asked) {
    if (n >= c.seats.size()) return;
    MenuParty::Seat& s = c.seats[n++];
    s.filled = true;
    s.asked = asked;
    s.me = !asked && json_bool(r, "me");
    s.lead = !asked && json_bool(r, "lead");
    s.here = asked || json_bool(r, "here", true);
    s.name = s.me ? std::string(T::t("you")) : json_str(r, "n");
    s.face = json_str(r, "f", "sayyaf");
    s.hero = asked ? std::string() : json_str(r, "hero");
    s.trophies = asked ? std::string() : std::to_string(json_int(r, "t"));
    if (s.lead) {
      leader_known = true;
      // Left empty when the leader is the player, which makes the label below take the leader's
      // wording.
      leader = s.me ? std::string() : json_str(r, "n");
    }
  };
  if (c.active) {
    for (const auto& m : Party::members()) seat(m, false);
    for (const auto& r : Party::invited()) seat(r, true);
  } else {
    seat(Json{{"n", Profile::display_name()},
              {"f", json_str(Profile::data, "avatar", "sayyaf")},
              {"t", json_int(Profile::data, "trophies")},
              {"me", true},
              {"lead", true},
              {"here", true},
              {"hero", json_str(Profile::data, "arena_hero")}},
         false);
  }
  // The same sum as name_w in _draw_party: 84 for the face, the tag's width, 28 of margins, and 40
  // for the hero's face when the battle uses one. A column of 560 leaves 278 with the hero and 318
  // without.
  const float name_w = g.left.w - 84 - kTagW - 28 - (c.arena ? 40 : 0);
  for (MenuParty::Seat& s : c.seats)
    if (s.filled) s.name_px = ui._fit_px(s.name, 22, 15, name_w);

  const Rect chip = ui.battle._chip_rect();
  // The leader's name is shown only if someone else leads and that name is known. In the other
  // cases, a player alone included, the leader's wording is used, so the label never has a blank
  // in it.
  c.label = c.lead || !leader_known || leader.empty() ? std::string(T::t("pt_home_lead"))
                                                       : T::f("pt_home_member", leader);
  c.label_px = ui._fit_px(c.label, 20, 13, chip.w - 12 - 3 * kFaceGap - 12);

  // The battle row.
  c.battle_name = std::string(T::t("bt_" + c.kind));
  if (c.kind == "last") c.battle_name += " · " + std::string(T::t(c.duo ? "bt_duo" : "bt_solo"));
  if (c.active && !c.lead) {
    c.battle_sub = std::string(T::t("pt_picks_sub"));
  } else {
    c.battle_sub = std::string(T::t("bt_p_trophies"));
    if (League::on()) c.battle_sub += " · " + std::string(T::t("bt_p_league"));
    c.battle_sub += " · " + std::string(T::t("bt_p_quests")) + " · " + std::string(T::t("bt_p_season"));
  }
  // Subtracts the picture with its margins (12 + 96 + 16), the change button with its gap if there
  // is one, and 14 at the end. A column of 560 leaves 284 beside the button and 422 without it.
  // _draw_party repeats the sum.
  const float text_w = g.left.w - 12 - 96 - 16 - (c.change ? 124 + 14 : 0) - 14;
  c.battle_px = ui._fit_px(c.battle_name, 24, 16, text_w);
  c.sub_px = ui._fit_px(c.battle_sub, 17, 12, text_w);
  c.pic = Ui::tex("battle/" + c.kind);

  // Friends who can be asked: online ones not already in (any fake friend
  // while the party is faked).
  c.friends.clear();
  if (c.reach) {
    const Json list = Party::faked ? Json(Party::fake_friends) : Social::friends();
    // Comes out 4 narrower than the box that _draw_party gives the name, so the fitted size has a
    // little to spare.
    const float fname_w = g.right.w - 24 - 60 - 100 - 24;
    for (const auto& f : list) {
      const std::string id = json_str(f, "id");
      // An entry without an id could not be invited, and someone already in the party needs no
      // invitation.
      if (id.empty() || Party::is_member(id)) continue;
      if (!Party::faked && Social::status_of(id) != "online") continue;
      MenuParty::Friend pf;
      pf.id = id;
      pf.name = json_str(f, "n", id);
      pf.face = json_str(f, "f", "sayyaf");
      pf.name_px = ui._fit_px(pf.name, 20, 14, fname_w);
      // A friend who cannot be asked right now still gets a row; only the button is disabled.
      pf.can = Party::can_invite(id);
      c.friends.push_back(std::move(pf));
    }
  }
}

void MenuParty::_draw_party_strip(Canvas& ci) {
  // The strip needs both the battle and the social part unlocked. While the party cannot be
  // reached, the return below leaves it undrawn and without a tap area.
  if (!ui.home._unlocked("battle") || !ui.home._unlocked("social")) return;
  _party_cache();
  const MenuParty::Cache& c = cache;
  if (!c.reach) return;
  const Rect r = _party_strip_rect();
  const bool ar = T::arabic();
  // Looks the press up with find, so drawing adds no entry to the map. Until the first tap there
  // is none, and the strip keeps its scale of 1.
  auto it = ui._press.find("party_strip");
  const float sp = it == ui._press.end() ? 1 : Ui::spring(it->second);
  ui._tf(ci, Ui::mat(r.center(), sp, 0, {420 * ui._enter(6), 0.0f}));
  Ui::shadow(ci, r, r.h / 2, 5, 0.35f);
  if (!c.active) {
    ci.round_box(r, r.h / 2, kPill, MenuUi::INK, 3);
    const Vec2 d{lead_x(r, 8, 30) + 15, r.center().y};
    ci.circle(d, 15, Color::white());
    Ui::mark(ci, d, 9, "+", kPill);
    const std::string_view text = T::t("pt_home");
    const Rect t{ar ? r.x + 8 : r.x + 44, r.y, r.w - 52, r.h};
    Ui::put(ci, t, text, ui._fit_px(text, 20, 13, t.w), Color::white(), 3, false, Ui::font(800));
  } else {
    ci.round_box(r, 16, kStrip, c.lead ? MenuUi::GOLD : kStripEdge, 3);
    for (size_t i = 0; i < c.seats.size(); ++i) {
      const MenuParty::Seat& s = c.seats[i];
      // The face centres lie 31, 77 and 123 in from the leading side, which is the margin of 12,
      // the radius of 19 and a step of 46 for each seat.
      const Vec2 fc{lead_x(r, 12 + kFaceGap * float(i), 2 * kStripFace) + kStripFace, r.center().y + 2};
      if (!s.filled) {
        ci.circle_line(fc, kStripFace, Color(1, 1, 1, 0.3f), 2.5f);
        Ui::mark(ci, fc, 6, "+", Color(1, 1, 1, 0.4f));
        continue;
      }
      ui._face_disc(ci, fc, kStripFace - 2, s.face, s.me ? kMeFace : kOtherFace);
      // A dark veil over the face marks both a friend who has not answered yet and a member who is
      // away.
      if (s.asked || !s.here) ci.circle(fc, kStripFace + 2, Color(0.06f, 0.08f, 0.16f, 0.55f));
      if (s.lead) crown(ci, {fc.x, fc.y - kStripFace - 1}, 16);
    }
    // The label starts after three face steps: 12 + 138 + 4 is 154, so a strip 400 wide leaves it
    // 236.
    const float lx = 12 + 3 * kFaceGap + 4;
    const Rect t{lead_x(r, lx, r.w - lx - 10), r.y, r.w - lx - 10, r.h};
    ui._line(ci, t, c.label, c.label_px, Color::white(), 800, 3);
  }
  ui._tf(ci, Affine::identity());
  ui._hit(r, [this] {
    ui._press["party_strip"] = 0;
    _open_party();
  });
}

void MenuParty::_draw_party(Canvas& ci) {
  _party_cache();
  const MenuParty::Cache& c = cache;
  const Rect body = ui._frame(ci, T::t("pt_title"));
  const Geom g = geom(body);
  const bool ar = T::arabic();
  // Read from Party on each draw, since it is not part of the cache's stamp. The invite and leave
  // buttons are thus disabled as soon as a call starts.
  const bool calling = !Party::busy.empty();

  // Member rows.
  const Rect& L = g.left;
  for (size_t i = 0; i < c.seats.size(); ++i) {
    const MenuParty::Seat& s = c.seats[i];
    const Rect row{L.x, L.y + kRowStep * float(i), L.w, kRowH};
    ui._stagger(ci, int(i), row.center());
    const Vec2 fc{lead_x(row, 14, 52) + 26, row.center().y};
    if (!s.filled) {
      ci.round_box(row, 18, Color(1, 1, 1, 0.1f), Color(1, 1, 1, 0.22f), 2);
      ci.circle_line(fc, 24, Color(1, 1, 1, 0.35f), 3);
      Ui::mark(ci, fc, 9, "+", Color(1, 1, 1, 0.5f));
      ui._line(ci, {lead_x(row, 84, row.w - 100), row.y, row.w - 100, row.h}, T::t("pt_slot"), 20,
               MenuUi::CREAM.with_alpha(0.75f));
      continue;
    }
    ci.round_box(row, 18, s.me ? kMeRow : s.asked ? kAskedRow : MenuUi::CREAM, MenuUi::INK, 3);
    ui._face_disc(ci, fc, 26, s.face, s.me ? kMeFace : kOtherFace);
    if (s.asked) ci.circle(fc, 28, Color(0.3f, 0.25f, 0.2f, 0.35f));
    // A player alone has a seat marked `lead` and gets the leader's tag, but the crown is drawn
    // only in a real party.
    if (s.lead && c.active) crown(ci, {fc.x, fc.y - 29}, 20);
    const float name_w = row.w - 84 - kTagW - 28 - (c.arena ? 40 : 0);
    if (s.asked) {
      ui._line(ci, {lead_x(row, 84, name_w), row.y, name_w, row.h}, s.name, s.name_px, MenuUi::INK);
    } else {
      ui._line(ci, {lead_x(row, 84, name_w), row.y + 6, name_w, 34}, s.name, s.name_px, MenuUi::INK);
      const Vec2 tc{lead_x(row, 86, 20) + 10, row.y + 53};
      Ui::trophy(ci, tc, 14);
      ui._line(ci, {lead_x(row, 112, 120), row.y + 40, 120, 26}, s.trophies, 18, pal::BROWN_700);
    }
    // The tag at the trailing side.
    const Rect tag{ar ? row.x + 14 : row.right() - 14 - kTagW, row.y + (kRowH - kTagH) / 2, kTagW, kTagH};
    // The first case that holds decides the tag: invited, then leader, then here or away. The last
    // is shown only in an active party.
    if (s.asked) {
      ci.round_box(tag, 12, pal::OFFLINE, MenuUi::INK, 2);
      Ui::put(ci, tag, T::t("pt_invited"), 17, Color::white(), 2);
    } else if (s.lead) {
      ci.round_box(tag, 12, MenuUi::GOLD, MenuUi::INK, 3);
      Ui::put(ci, tag, T::t("pt_leader"), 18, MenuUi::INK);
    } else if (c.active) {
      ci.round_box(tag, 12, Color(0.16f, 0.1f, 0.07f, 0.12f), Color::clear(), 0);
      const Vec2 dc{ar ? tag.right() - 18 : tag.x + 18, tag.center().y};
      ci.circle(dc, 8, MenuUi::INK);
      ci.circle(dc, 6, s.here ? Ui::GREEN : status_col("offline"));
      const Rect tt{ar ? tag.x + 6 : tag.x + 30, tag.y, tag.w - 36, tag.h};
      Ui::put(ci, tt, T::t(s.here ? "pt_here" : "pt_away"), 17, MenuUi::INK);
    }
    if (c.arena && !s.hero.empty()) {
      // The hero's face is drawn only if its portrait is there. Otherwise the place beside the tag
      // stays empty, and the name does not move.
      if (auto p = ui.portraits.find(s.hero); p != ui.portraits.end() && p->second) {
        const Vec2 hc{ar ? tag.right() + 24 : tag.x - 24, tag.center().y};
        ui._face_disc(ci, hc, 15, s.hero, pal::RED_560);
      }
    }
  }
  ui._tf(ci, ui._pm);

  // The battle row.
  // Under the rows, at the column's foot beside the room and leave buttons.
  const Rect brow{L.x, std::max(L.y + kRowStep * 3 + 6, L.bottom() - 14 - kBattleH), L.w, kBattleH};
  ui._stagger(ci, 3, brow.center());
  ci.round_box(brow, 16, kDark, MenuUi::INK, 3);
  const Rect pic{lead_x(brow, 10, 96), brow.y + 8, 96, brow.h - 16};
  if (c.pic && c.pic->width() > 0 && c.pic->height() > 0) {
    // Crops the picture about its middle to the frame's shape, so that it fills the frame without
    // being stretched. The frame is 96 by 54, a ratio of 1.78; a texture of 200 by 100 is wider
    // than that and loses about 11 on each side. A taller one loses its top and bottom instead.
    const float tw = float(c.pic->width()), th = float(c.pic->height()), want = pic.w / pic.h;
    Rect region{0, 0, tw, th};
    if (tw / th > want) region = {(tw - th * want) / 2, 0, th * want, th};
    else region = {0, (th - tw / want) / 2, tw, tw / want};
    ci.image(c.pic, pic, Color::white(), region);
  } else {
    // An index below zero is raised to 0, because it would turn into a huge one in the cast to
    // size_t.
    ci.fill_round_rect(pic, 8, MenuBattle::BATTLE_COL[size_t(std::max(0, MenuBattle::_battle_index(c.kind)))]);
    Ui::swords(ci, pic.center(), 20);
  }
  ci.round_box(pic, 8, Color::clear(), MenuUi::GOLD, 3);
  const float text_w = brow.w - 12 - 96 - 16 - (c.change ? 124 + 14 : 0) - 14;
  const float tx = 10 + 96 + 16;
  ui._line(ci, {lead_x(brow, tx, text_w), brow.y + 6, text_w, 32}, c.battle_name, c.battle_px, MenuUi::GOLD, 800, 3);
  ui._line(ci, {lead_x(brow, tx, text_w), brow.y + 38, text_w, 24}, c.battle_sub, c.sub_px, MenuUi::CREAM);
  if (c.change) {
    const Rect b{ar ? brow.x + 14 : brow.right() - 14 - 124, brow.y + (kBattleH - 50) / 2, 124, 50};
    ui._btn(ci, b, T::t("pt_change"), Ui::BLUE, true, [this] { ui._open("battle"); }, 22);
  }

  ui._tf(ci, ui._pm);

  // The friends column.
  const Rect& R = g.right;
  ui._side_card(ci, R, T::t("pt_friends"));
  const Rect list{R.x + 12, R.y + 52, R.w - 24, R.h - 52 - kFriendFoot};
  if (!c.reach) {
    ui._para(ci, list, T::t("pt_offline"), 22, MenuUi::CREAM.with_alpha(0.85f));
  } else {
    int shown = 0;
    for (size_t i = 0; i < c.friends.size(); ++i) {
      const float top = R.y + 52 + kFriendStep * float(i);
      // Stops at the part kept for the two buttons. In a column 500 high that part begins at 372,
      // so six rows are drawn, the last from 322 to 370.
      if (top > R.bottom() - kFriendFoot) break;
      const MenuParty::Friend& f = c.friends[i];
      const Rect row{R.x + 12, top, R.w - 24, kFriendH};
      // The numbering goes on from the battle row's 3, so the friends follow it in the same
      // sequence.
      ui._stagger(ci, int(i) + 4, row.center());
      ci.round_box(row, 14, Color(1, 1, 1, 0.08f), Color::clear(), 0);
      const Vec2 fc{lead_x(row, 8, 40) + 20, row.center().y};
      ui._face_disc(ci, fc, 18, f.face, kOtherFace);
      const Vec2 dot{ar ? fc.x - 15 : fc.x + 15, fc.y + 14};
      ci.circle(dot, 7, MenuUi::INK);
      ci.circle(dot, 5, status_col("online"));
      const float name_w = row.w - 60 - 100 - 20;
      ui._line(ci, {lead_x(row, 60, name_w), row.y, name_w, row.h}, f.name, f.name_px, MenuUi::CREAM);
      const Rect b{ar ? row.x + 4 : row.right() - 4 - 100, row.y + (kFriendH - 38) / 2, 100, 38};
      // The button keeps the index and not `f`, which refers into a vector that _party_cache
      // clears and fills again.
      const int idx = int(i);
      ui._btn(ci, b, T::t("pt_invite"), Ui::GREEN, f.can && !calling, [this, idx] { _party_invite(idx); }, 19);
      ++shown;
    }
    ui._tf(ci, ui._pm);
    // The message appears when no row was drawn, whether nobody is online or those who are have
    // already joined.
    if (shown == 0) ui._para(ci, list, T::t("pt_no_friends"), 21, MenuUi::CREAM.with_alpha(0.85f));
  }

  // Private room and leave, along the column's foot.
  const float bw = (R.w - 3 * 12) / 2;
  Rect room{R.x + 12, R.bottom() - 14 - kButtonH, bw, kButtonH};
  Rect leave{room.right() + 12, room.y, bw, kButtonH};
  if (ar) std::swap(room.x, leave.x);
  ui._btn(ci, room, T::t("pt_room"), Ui::BLUE, ui.home._unlocked("social"), [this] { _open_room(); }, 22);
  // Can be pressed only in an active party with no call running. The panel is closed straight
  // after Party::leave, whatever comes of it.
  ui._btn(ci, leave, T::t("pt_leave"), MenuUi::RED, c.active && !calling, [this] {
    Party::leave();
    ui._close();
  }, 22);
  ui._tf(ci, Affine::identity());
}

// Shows the friends tab first and switches to the room's view only once there is a room. A room
// that already exists is used again, since open_room runs only when Social::room is empty.
void MenuParty::_open_room() {
  ui._open("social");
  ui.nav.social_tab = "friends";
  // Without a room (no code to be had) the friends list stays, with the toast.
  if (Social::room.empty() && !Social::open_room()) return;
  ui.nav.friends_view = "room";
}

}  // namespace qv
