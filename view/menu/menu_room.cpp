// The custom game room of the social panel's friends tab: the host picks the
// map, the match event, the squads and the arena size, invites online
// friends and starts. The room is the social facade's record; this view only
// reads and writes it through the facade.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>

#include "core/format.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/text/font.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_stamp.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// The root's room tick carries a live room to the match server and sends
// the host's start order once the room is queued.
bool live_room_glue() { return true; }

using menu_stamp::mix;
using menu_stamp::mix_json;
using menu_stamp::mix_text;

constexpr Color kPurple = pal::VIOLET_640, kChosen = pal::VIOLET_520, kWood = pal::BROWN_610;
constexpr Color kMeRow = pal::BLUE_90, kOfferRow = pal::SAND_140;
constexpr Color kReady = pal::GREEN_640, kJoining = pal::BROWN_630;
constexpr Color kMeFace = pal::BLUE_450, kOtherFace = pal::SAND_450;
// kSetShare is the settings card's share of the body's width; the players card gets the rest less
// kSideGap. A body 1000 wide gives 560 for settings, 14 between and 426 for players.
constexpr float kSetShare = 0.56f, kSideGap = 14, kPad = 14;
// Each step is a height plus the gap to the next item, so 52 over 46 and 54 over 48 both leave 6.
// A changed height needs its step changed with it.
constexpr float kCardH = 106, kPicH = 58, kModH = 46, kModStep = 52, kRowH = 48, kRowStep = 54;

// Lines up one or two fixed names and two key lists in one array. An empty fixed name is skipped
// and takes no slot. Nothing checks the total against N here: too few names would leave empty keys
// at the end and too many would write past it, so the asserts below tie the counts to 6 and 5.
template <size_t N>
constexpr std::array<std::string_view, N> joined(std::string_view first, std::string_view second,
                                                 std::span<const std::string_view> a,
                                                 std::span<const std::string_view> b) {
  std::array<std::string_view, N> out{};
  size_t n = 0;
  if (!first.empty()) out[n++] = first;
  if (!second.empty()) out[n++] = second;
  for (auto k : a) out[n++] = k;
  for (auto k : b) out[n++] = k;
  return out;
}

// The 1 is the "random" card. The same six is built into the card width in _room_geom, so a new
// map needs the layout changed as well as this number.
static_assert(1 + MapData::LAYOUTS.size() + MapData::EXTRA.size() == 6, "the room's map row holds six cards");
// The 2 stands for "random" and "none", which come before the events.
static_assert(2 + Defs::MODS.size() == 5, "the room's event grid holds five buttons");

// Position of a key in the list, or -1 when it is not there. With -1 no card is drawn as chosen,
// and an event of -1 also gets no description.
template <size_t N>
int index_of(const std::array<std::string_view, N>& keys, std::string_view k) {
  for (size_t i = 0; i < N; ++i)
    if (keys[i] == k) return int(i);
  return -1;
}

// The value under `key` of the room, read in place.
void mix_field(uint64_t& h, const Json& room, std::string_view key) {
  // An absent field still goes into the stamp, as a fixed marker, instead of being passed over.
  const auto it = room.find(key);
  if (it == room.end()) return mix(h, -7);
  mix_json(h, *it);
}

// A guest counts as ready unless "wait" is a number above zero: a wait of 2.5 is still joining,
// while 0, a missing field or a value of another type is ready.
bool ready_row(const Json& r) {
  const auto it = r.find("wait");
  return it == r.end() || !it->is_number() || it->get<double>() <= 0;
}

// One line at a size chosen beforehand, aligned to the reading start.
void say(Canvas& ci, const Rect& r, std::string_view text, int px, Color colour, bool rtl, int weight = 800,
         float outline = 0) {
  // From 24 px up the display font is used and the weight is ignored. Callers pass the text's size
  // ready fitted, since nothing is measured here.
  FontPtr f = px >= 24 ? Ui::display() : Ui::font(weight);
  if (!f || text.empty()) return;
  ci.text(*f, px, text, {r.x, r.center().y + f->ascent(px) * 0.36f},
          menu_style(colour, rtl ? Align::Right : Align::Left, r.w, outline));
}

}  // namespace

MenuRoom::MenuRoom(MenuUi& ui) : ui(ui) {}

// The order matters: a map's index here is also its index in the cards, names and pictures, and 0
// must stay "random", which has no picture.
const std::array<std::string_view, 6> MenuRoom::ROOM_MAPS =
    joined<6>("random", "", MapData::LAYOUTS, MapData::EXTRA);
// Index 0 is "random", 1 is "none" and the events start at 2. _room_cache relies on this for the
// names and for which choices have a description.
const std::array<std::string_view, 5> MenuRoom::ROOM_MODS = joined<5>("random", "none", Defs::MODS, {});

// ---- where things rest

Rect MenuRoom::Geom::row(int i) const {
  // The 46 leaves space for the heading above row 0. Drawing and pressing both go through this, so
  // the index is the one in cache.rows.
  return {players.x + kPad, players.y + 46 + kRowStep * float(i), players.w - 2 * kPad, kRowH};
}

// The end of a row is its left side in Arabic and its right side otherwise, so the offsets swap
// with rtl.
Rect MenuRoom::Geom::row_x(int i) const {
  const Rect r = row(i);
  return {rtl ? r.x + 8 : r.right() - 40, r.center().y - 16, 32, 32};
}

Rect MenuRoom::Geom::row_invite(int i) const {
  const Rect r = row(i);
  return {rtl ? r.x + 6 : r.right() - 126, r.y + 5, 120, r.h - 10};
}

// Keeps 8 clear above the Back button. The list doesn't scroll: _draw_room stops at the first row
// that fails this, and the rows after it are neither drawn nor pressable.
bool MenuRoom::Geom::row_fits(int i) const { return row(i).bottom() <= back.y - 8; }

MenuRoom::Geom MenuRoom::_room_geom() const {
  // The social panel's body below its tabs, as _draw_social lays it out.
  const Rect p = ui._panel_rect();
  // The 108 is the 86 above the body plus 22 below it. The next line takes off another 64 for the
  // tabs.
  const Rect b{p.x + 24, p.y + 86, p.w - 48, p.h - 108};
  return _room_geom({b.x, b.y + 64, b.w, b.h - 64});
}

// Every place is worked out left to right first and then passed through flip_in with rtl, so the
// sums below only ever deal with one direction. Both the drawing and the cache's text fitting use
// the result.
MenuRoom::Geom MenuRoom::_room_geom(const Rect& body) const {
  MenuRoom::Geom g;
  g.body = body;
  g.rtl = T::arabic();
  const bool rtl = g.rtl;
  const float sw = std::round(body.w * kSetShare);
  g.set = Ui::flip_in(body, {body.x, body.y, sw, body.h}, rtl);
  g.players = Ui::flip_in(body, {body.x + sw + kSideGap, body.y, body.w - sw - kSideGap, body.h}, rtl);

  const Rect& s = g.set;
  const Rect in{s.x + kPad, s.y, s.w - 2 * kPad, s.h};
  g.head_map = {in.x, s.y + 8, in.w, 30};
  // Six cards with five gaps of 12 between them: an inner width of 532 gives cards about 78.7
  // wide.
  const float cw = (in.w - 5 * 12) / 6;
  for (size_t i = 0; i < g.maps.size(); ++i)
    g.maps[i] = Ui::flip_in(in, {in.x + float(i) * (cw + 12), s.y + 44, cw, kCardH}, rtl);
  g.head_mod = {in.x, s.y + 162, in.w, 30};
  const float mw = (in.w - 2 * 12) / 3;
  for (size_t i = 0; i < g.mods.size(); ++i)
    g.mods[i] = Ui::flip_in(in, {in.x + float(i % 3) * (mw + 12), s.y + 196 + float(i / 3) * kModStep, mw, kModH}, rtl);
  // Squads and arena size side by side, their buttons in reading order.
  const float y = s.y + 196 + kModStep + kModH + 14;
  // Squads take 58% of the inner width and the arena size the rest after a gap of 20: of 532 that
  // is 309 and 203. Each group is flipped within the card, then its buttons within the group, so
  // both the sides and the button order follow the reading direction.
  const float gw = std::round(in.w * 0.58f);
  const Rect squads = Ui::flip_in(in, {in.x, y, gw, 76}, rtl);
  const Rect size = Ui::flip_in(in, {in.x + gw + 20, y, in.w - gw - 20, 76}, rtl);
  g.head_squads = {squads.x, y, squads.w, 28};
  g.head_size = {size.x, y, size.w, 28};
  const float qw = (squads.w - 3 * 10) / 4;
  for (size_t i = 0; i < g.squads.size(); ++i)
    g.squads[i] = Ui::flip_in(squads, {squads.x + float(i) * (qw + 10), y + 30, qw, kModH}, rtl);
  const float zw = (size.w - 10) / 2;
  for (size_t i = 0; i < g.sizes.size(); ++i)
    g.sizes[i] = Ui::flip_in(size, {size.x + float(i) * (zw + 10), y + 30, zw, kModH}, rtl);
  // Hung from the card's bottom with the same margin and height as the Back and Start buttons, so
  // the two cards line up along the foot.
  g.desc = {in.x, s.bottom() - 12 - 58, in.w, 58};

  const Rect& p = g.players;
  const float bw = p.w - 2 * kPad, back_w = std::round(bw * 0.36f);
  const Rect row{p.x + kPad, p.bottom() - 12 - 58, bw, 58};
  g.back = Ui::flip_in(row, {row.x, row.y, back_w, row.h}, rtl);
  g.start = Ui::flip_in(row, {row.x + back_w + 10, row.y, bw - back_w - 10, row.h}, rtl);
  return g;
}

// ---- what it shows

uint64_t MenuRoom::_room_stamp() const {
  // Sums up what the cached page depends on, so that a change rebuilds it at once. The player's
  // own name and face are not mixed in; the cache's one-second age limit picks those up.
  uint64_t h = menu_stamp::START;
  mix(h, T::arabic());
  mix(h, int64_t(ui.size().x));
  mix(h, Social::live());
  mix(h, int64_t(ui.social.cache.gen));  // the friends and their presence, gathered by the Majlis
  const Json& room = Social::room;
  if (!room.is_object()) return h;
  mix_text(h, room, "map");
  mix_text(h, room, "mod");
  mix_text(h, room, "code");
  mix_field(h, room, "squads");
  mix_field(h, room, "big");
  mix_field(h, room, "started");
  const auto inv = room.find("invited");
  if (inv != room.end() && inv->is_array())
    for (const auto& r : *inv) {
      if (!r.is_object()) continue;
      mix_text(h, r, "id");
      mix_text(h, r, "n");
      // Only readiness goes in, not the wait itself. A wait falling from 3 to 2 leaves the stamp
      // alone, and reaching 0 changes it.
      mix(h, ready_row(r));
    }
  return h;
}

// Gathers all the texts, sizes and rows that _draw_room writes. It needs the geometry first,
// because names are fitted to the widths in g.
void MenuRoom::_room_cache(const MenuRoom::Geom& g) {
  MenuRoom::Cache& c = cache;
  const uint64_t h = _room_stamp();
  // Kept only while it is under a second old with the same stamp. A negative `at` is how the other
  // methods force a rebuild, and a clock that has gone backwards forces one too.
  if (c.at >= 0 && ui._clock >= c.at && ui._clock - c.at < 1.0f && h == c.stamp) return;
  c.at = ui._clock;
  c.stamp = h;
  // Row buttons remember the generation they were drawn with, so this must go up with every
  // rebuild that may reorder the rows.
  ++c.gen;
  c.arabic = T::arabic();
  const Json& room = Social::room;
  c.map = index_of(ROOM_MAPS, json_str(room, "map", "random"));
  c.mod = index_of(ROOM_MODS, json_str(room, "mod", "random"));
  c.squads = int(json_int(room, "squads", Social::ROOM_SQUADS));
  // A zero or negative count in the record falls back to the default, as a missing one does.
  if (c.squads <= 0) c.squads = Social::ROOM_SQUADS;
  c.big = json_bool(room, "big");
  c.started = json_bool(room, "started");
  // A live room starts through the root's room glue and the match server; it
  // can't start without that glue, nor without a code the server finds it by.
  c.can_start = !Social::live() || (live_room_glue() && !json_str(room, "code").empty());

  // Pictures are looked up once and a failed lookup is not tried again. Index 0 is left out, so
  // "random" keeps a null picture and is drawn as a question mark.
  if (!c.pics_tried) {
    c.pics_tried = true;
    // With an error code, exists() reports a file system error as false instead of throwing, and
    // the plain map picture is used.
    std::error_code ec;
    for (size_t i = 1; i < ROOM_MAPS.size(); ++i) {
      const std::string key(ROOM_MAPS[i]);
      // Hand-made art first; it is optional, so its absence is not worth a log line.
      const bool art = std::filesystem::exists(Ui::asset_dir() / "ui" / "mapart" / (key + ".png"), ec);
      c.map_pic[i] = art ? Ui::tex("mapart/" + key) : nullptr;
      if (!c.map_pic[i]) c.map_pic[i] = Ui::tex("maps/" + key);
    }
  }
  for (size_t i = 0; i < ROOM_MAPS.size(); ++i) {
    const std::string_view key = ROOM_MAPS[i];
    c.map_names[i].assign(i == 0 ? T::t("cg_random") : T::t("map_" + std::string(key)));
    c.map_names2[i].clear();
    // Width for the name with 3 spare on each side. Until the end of this loop `room` means this
    // number and hides the Json record of the same name.
    const float room = g.maps[i].w - 6;
    c.map_px[i] = ui._fit_px(c.map_names[i], 19, 11, room);
    if (c.map_px[i] < 15) {
      // Two lines read better than one squeezed: split at the space that
      // lets the larger size fit both halves.
      const std::string whole = c.map_names[i];
      int best = c.map_px[i];
      size_t cut = std::string::npos;
      // Tries every space and rates a split by the smaller size of its halves. If one line fits at
      // 12 and the halves at 14 and 16, the split scores 14 and wins. A tie keeps the single line
      // or the earlier split, and a name without spaces is never split.
      for (size_t sp = whole.find(' '); sp != std::string::npos; sp = whole.find(' ', sp + 1)) {
        const int px = std::min(ui._fit_px(std::string_view(whole).substr(0, sp), 16, 11, room),
                                ui._fit_px(std::string_view(whole).substr(sp + 1), 16, 11, room));
        if (px > best) best = px, cut = sp;
      }
      if (cut != std::string::npos) {
        c.map_names[i] = whole.substr(0, cut);
        c.map_names2[i] = whole.substr(cut + 1);
        c.map_px[i] = best;
      }
    }
    c.map_region[i] = {};
    if (const TexturePtr& t = c.map_pic[i]; t && t->width() > 0 && t->height() > 0) {
      // The picture's proportions out of the image's middle: full height
      // where the image is wide enough, else full width.
      const float W = float(t->width()), H = float(t->height());
      // The width less 10 and kPicH must match the picture box in _draw_room, or the image is
      // stretched. At a proportion of 1.25, a 200 by 100 image shows 125 by 100 from x 37.5, and a
      // 100 by 100 one shows 100 by 80 from y 10.
      const float a = (g.maps[i].w - 10) / kPicH;
      c.map_region[i] = W / H >= a ? Rect{(W - H * a) / 2, 0, H * a, H} : Rect{0, (H - W / a) / 2, W, W / a};
    }
  }
  for (size_t i = 0; i < ROOM_MODS.size(); ++i) {
    const std::string_view key = ROOM_MODS[i];
    c.mod_names[i].assign(i == 0 ? T::t("cg_random") : i == 1 ? T::t("cg_none") : T::t("mod_" + std::string(key)));
    // Just two sizes are used, so the buttons look alike: a name that would fit at 17 is still
    // written at 15.
    c.mod_px[i] = ui._fit_px(c.mod_names[i], 19, 15, g.mods[i].w - 12) < 19 ? 15 : 19;
  }
  c.desc.clear();
  // "random", "none" and an unknown event leave the text empty, and then no box is drawn.
  if (c.mod >= 2) c.desc.assign(T::t("modd_" + std::string(ROOM_MODS[size_t(c.mod)])));

  // The player, every invited friend, then online friends not yet invited.
  c.rows.clear();
  // Row width less 54 for the face, 12 of gap and 172 for what stands at the end. _draw_room
  // repeats this sum for the name's box, so change both together.
  const float name_w = g.row(0).w - 54 - 12 - 172;
  MenuRoom::Row me;
  me.kind = MenuRoom::Row::Kind::Me;
  me.name = Profile::display_name();
  me.face = json_str(Profile::data, "avatar", "sayyaf");
  if (me.face.empty()) me.face = "sayyaf";
  me.name_px = ui._fit_px(me.name, 21, 13, name_w);
  c.rows.push_back(std::move(me));
  int invited = 0;
  for (const auto& r : json_list(room, "invited")) {
    if (!r.is_object()) continue;
    MenuRoom::Row row;
    row.kind = MenuRoom::Row::Kind::Invited;
    row.name = json_str(r, "n");
    // The name stands in for a missing id and the id for an empty name. The id is read first,
    // while the name is still as recorded.
    row.id = json_str(r, "id", row.name);
    if (row.name.empty()) row.name = row.id;
    row.face = json_str(r, "f", "sayyaf");
    if (row.face.empty()) row.face = "sayyaf";
    row.ready = ready_row(r);
    row.name_px = ui._fit_px(row.name, 21, 13, name_w);
    c.rows.push_back(std::move(row));
    ++invited;
  }
  for (const MenuSocial::FriendRow& f : ui.social.cache.friends) {
    // The limit counts all rows so far, the player and the invited included, but only offers are
    // cut off by it.
    if (int(c.rows.size()) >= ROOM_ROWS_OFFERED) break;
    // An invited friend already has a row above, so offering them again would list them twice.
    if (f.status != "online" || !Social::invited(f.id).empty()) continue;
    MenuRoom::Row row;
    row.kind = MenuRoom::Row::Kind::Offer;
    row.id = f.id;
    row.name = f.name;
    row.face = f.face;
    row.name_px = ui._fit_px(row.name, 21, 13, name_w);
    c.rows.push_back(std::move(row));
  }
  // Counts the invited who are still joining as well, so the squad buttons keep a place for them.
  c.people = 1 + invited;
  c.full = invited >= Social::room_max(room);
  // Asks whether the friend list itself is empty. Friends who are merely offline don't bring up
  // the message.
  c.no_friends = invited == 0 && ui.social.cache.friends.empty();
  // Two invited friends in a room of eight squads give 3/8 after the label.
  c.heading = qv::format("%s  %d/%d", T::t("cg_players"), int64_t(c.people), int64_t(c.squads));
  c.start_px = ui._fit_px(T::t(c.started ? "cg_starting" : "cg_start"), 26, 14, g.start.w - 16);
}

// ---- what it does

void MenuRoom::_room_set(std::string_view field, Json value) {
  // Nothing is changed once the room is gone or started. This repeats what the drawing allows,
  // because a press arrives after the frame that offered it.
  if (Social::room.empty() || json_bool(Social::room, "started")) return;
  Social::room[std::string(field)] = std::move(value);
  cache.at = -1;
}

// The row is an index into cache.rows and holds only for the generation it was drawn with; the
// button's handler compares that before calling.
void MenuRoom::_room_invite(int row) {
  if (row < 0 || row >= int(cache.rows.size())) return;
  const MenuRoom::Row& r = cache.rows[size_t(row)];
  if (r.kind != MenuRoom::Row::Kind::Offer || json_bool(Social::room, "started")) return;
  // The facade refuses a full room, a friend gone offline and a second invite.
  if (Social::invite(r.id)) cache.at = -1;
}

void MenuRoom::_room_uninvite(int row) {
  if (row < 0 || row >= int(cache.rows.size())) return;
  const MenuRoom::Row& r = cache.rows[size_t(row)];
  // Only an invited row can be taken out, so the player's own row is left alone.
  if (r.kind != MenuRoom::Row::Kind::Invited || json_bool(Social::room, "started")) return;
  Social::uninvite(r.id);
  // This just marks the cache as stale. The rows, and `r` with them, stay in place until
  // _room_cache next runs.
  cache.at = -1;
}

void MenuRoom::_room_start() {
  if (Social::room.empty() || json_bool(Social::room, "started")) return;
  // The same conditions as can_start, read from the room itself at the moment of the press instead
  // of from the cache.
  if (Social::live() && (!live_room_glue() || json_str(Social::room, "code").empty())) return;
  Social::start_room();
  cache.at = -1;
  if (Social::live()) return;  // the root's room glue sends the start order
  // Offline the facade has left the start record; the root starts a local
  // friendly match from it.
  ui.nav.friends_view = "list";
  ui._scroll = 0;
  ui.social.cache.at = -1;
  // Comes last, so that whatever answers the signal finds the menu already back on the friend
  // list.
  if (ui.menu) ui.menu->start.emit();
}

// Leaving closes the room for good rather than hiding it, and it stays possible after the start.
// The friend list is then gathered afresh.
void MenuRoom::_room_back() {
  Social::close_room();
  ui.nav.friends_view = "list";
  ui._scroll = 0;
  ui.social.cache.at = -1;
}

// ---- drawing

void MenuRoom::_draw_room(Canvas& ci, const Rect& body) {
  // The room can be gone while this view is still selected. The friend list is then drawn in the
  // same frame, so no empty page shows.
  if (Social::room.empty()) {
    ui.nav.friends_view = "list";
    ui.social._draw_friend_list(ci, body);
    return;
  }
  const MenuRoom::Geom g = _room_geom(body);
  _room_cache(g);
  const MenuRoom::Cache& c = cache;
  const bool rtl = g.rtl, open = !c.started;  // a started room takes no more choices
  // Copied by value into the row handlers below, which compare it with the cache's generation at
  // the time of the press.
  const uint32_t gen = c.gen;

  // Settings side.
  ui._side_card(ci, g.set, {});
  say(ci, g.head_map, T::t("cg_map"), 20, ui.GOLD, rtl, 800, 3);
  for (size_t i = 0; i < g.maps.size(); ++i) {
    const Rect& r = g.maps[i];
    const bool on = int(i) == c.map;
    ci.round_box(r, 12, on ? pal::AMBER_180 : ui.CREAM, ui.INK, 3);
    const Rect pic{r.x + 5, r.y + 5, r.w - 10, kPicH};
    if (c.map_pic[i] && c.map_region[i].w > 0) {
      ci.image(c.map_pic[i], pic, Color::white(), c.map_region[i]);
      ci.round_box(pic, 6, Color::clear(), ui.INK, 2);
    } else {
      ci.round_box(pic, 8, kPurple, ui.INK, 2);
      Ui::put(ci, pic, "?", 44, Color::white(), 4);
    }
    // What is left of the card under the picture: 106 - 63 - 4 = 39 high, or two lines of 19.5,
    // each moved 1 towards the other.
    const Rect band{r.x + 3, pic.bottom() + 2, r.w - 6, r.bottom() - pic.bottom() - 4};
    if (c.map_names2[i].empty()) {
      Ui::put(ci, band, c.map_names[i], c.map_px[i], ui.INK, 0, false, Ui::font(800));
    } else {
      const float half = band.h * 0.5f;
      Ui::put(ci, {band.x, band.y + 1, band.w, half}, c.map_names[i], c.map_px[i], ui.INK, 0, false, Ui::font(800));
      Ui::put(ci, {band.x, band.y + half - 1, band.w, half}, c.map_names2[i], c.map_px[i], ui.INK, 0, false,
              Ui::font(800));
    }
    if (on) ci.round_box({r.x - 4, r.y - 4, r.w + 8, r.h + 8}, 15, Color::clear(), ui.GOLD, 5);
    // No generation check is needed here, since the index points into the fixed ROOM_MAPS and not
    // into the rows.
    if (open) ui._hit(r, [this, i] { _room_set("map", std::string(ROOM_MAPS[i])); });
  }
  say(ci, g.head_mod, T::t("cg_mod"), 20, ui.GOLD, rtl, 800, 3);
  for (size_t i = 0; i < g.mods.size(); ++i) {
    const Rect& r = g.mods[i];
    const bool on = int(i) == c.mod;
    Ui::box(ci, r, on ? kChosen : kWood, 12, on ? ui.GOLD : ui.INK, on ? 4 : 3);
    Ui::put(ci, r, c.mod_names[i], c.mod_px[i], on ? Color::white() : ui.CREAM, 3, false, Ui::font(800));
    if (open) ui._hit(r, [this, i] { _room_set("mod", std::string(ROOM_MODS[i])); });
  }
  say(ci, g.head_squads, T::t("cg_squads"), 19, ui.CREAM, rtl, 800, 3);
  for (size_t i = 0; i < g.squads.size(); ++i) {
    const Rect& r = g.squads[i];
    const int n = ROOM_SQUADS[i];
    const bool on = n == c.squads;
    // Fewer squads than the people already in the room would leave someone out.
    const bool can = open && n >= c.people;
    // Label i belongs to ROOM_SQUADS[i], so a change to one list has to be made in the other.
    const char* digits[] = {"5", "6", "8", "10"};
    // The chosen count keeps its colour even when it can no longer be pressed.
    Ui::box(ci, r, on ? kChosen : can ? kWood : ui.GREY, 12, on ? ui.GOLD : ui.INK, on ? 4 : 3);
    Ui::put(ci, r, digits[i], 24, can || on ? Color::white() : Color(1, 1, 1, 0.5f), 3);
    if (can) ui._hit(r, [this, n] { _room_set("squads", n); });
  }
  say(ci, g.head_size, T::t("cg_size"), 19, ui.CREAM, rtl, 800, 3);
  for (size_t i = 0; i < g.sizes.size(); ++i) {
    const Rect& r = g.sizes[i];
    const bool wide = i == 1, on = wide == c.big;
    const std::string_view text = T::t(wide ? "cg_size_big" : "cg_size_normal");
    Ui::box(ci, r, on ? kChosen : kWood, 12, on ? ui.GOLD : ui.INK, on ? 4 : 3);
    Ui::put(ci, r, text, 19, on ? Color::white() : ui.CREAM, 3, false, Ui::font(800));
    if (open) ui._hit(r, [this, wide] { _room_set("big", wide); });
  }
  if (!c.desc.empty()) {
    ci.round_box(g.desc, 14, Color(0.36f, 0.18f, 0.55f, 0.6f), kChosen.lightened(0.3f), 2);
    ui._para(ci, {g.desc.x + 12, g.desc.y + 4, g.desc.w - 24, g.desc.h - 8}, c.desc, 20, ui.CREAM);
  }

  // Players side.
  ui._side_card(ci, g.players, {});
  say(ci, {g.players.x + kPad + 2, g.players.y + 8, g.players.w - 2 * kPad - 4, 30}, c.heading, 20, ui.GOLD, rtl, 800,
      3);
  for (size_t i = 0; i < c.rows.size() && g.row_fits(int(i)); ++i) {
    const MenuRoom::Row& row = c.rows[i];
    const Rect r = g.row(int(i));
    const bool me = row.kind == MenuRoom::Row::Kind::Me, asked = row.kind == MenuRoom::Row::Kind::Invited;
    ci.round_box(r, 14, me ? kMeRow : asked ? ui.CREAM : kOfferRow, ui.INK, 2);
    const Vec2 fc{rtl ? r.right() - 28 : r.x + 28, r.center().y};
    ui._face_disc(ci, fc, 18, row.face, me ? kMeFace : kOtherFace);
    const float nw = r.w - 54 - 12 - 172;
    say(ci, {rtl ? r.right() - 54 - nw : r.x + 54, r.y, nw, r.h}, row.name, row.name_px, ui.INK, rtl, 700);
    // The end of the row: the player's tag, a friend's state and ✕, or Invite.
    const int at = int(i);
    if (me) {
      const Rect tag{rtl ? r.x + 10 : r.right() - 100, r.y + 10, 90, r.h - 20};
      ci.round_box(tag, tag.h / 2, pal::BLUE_450, ui.INK, 2);
      Ui::put(ci, tag, T::t("you"), 17, Color::white(), 3, false, Ui::font(800));
    } else if (asked) {
      const Rect x = g.row_x(at);
      const Rect st{rtl ? x.right() + 8 : x.x - 8 - 124, r.y, 124, r.h};
      // Passing !rtl aligns the text to the end of its box, so it sits next to the ✕ and not next
      // to the name.
      say(ci, st, T::t(row.ready ? "cg_ready" : "cg_joining"), 18, row.ready ? kReady : kJoining, !rtl, 800);
      Ui::box(ci, x, open ? ui.RED : ui.GREY, 9, ui.INK, 3);
      Ui::mark(ci, x.center(), 8, "x", Color::white());
      // If the rows were gathered again after this frame, row 3 may be a different friend. The
      // press is then dropped instead of removing the wrong one.
      if (open) ui._hit(x, [this, at, gen] {
        if (gen == cache.gen) _room_uninvite(at);
      });
    } else {
      ui._btn(ci, g.row_invite(at), T::t("cg_invite"), Ui::GREEN, open && !c.full, [this, at, gen] {
        if (gen == cache.gen) _room_invite(at);
      }, 19);
    }
  }
  // Takes the place of row 1. With nobody invited and no friends, the player's own row is the only
  // one, so nothing lies beneath the text.
  if (c.no_friends) ui._para(ci, {g.players.x + 24, g.row(1).y + 8, g.players.w - 48, 110}, T::t("cg_nofriends"), 21, ui.CREAM);

  ui._btn(ci, g.back, T::t("back"), Ui::BLUE, true, [this] { _room_back(); }, 22);
  ui._btn(ci, g.start, T::t(c.started ? "cg_starting" : "cg_start"), Ui::GOLD, !c.started && c.can_start,
          [this] { _room_start(); }, c.start_px);
}

}  // namespace qv
