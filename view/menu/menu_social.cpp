// The Majlis: its four tabs, the chat field's placing and modes, sending, the
// chat view every channel uses, the friends tab with requests and
// suggestions, and direct messages. Every read and action goes through the
// social facade.
#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/contact.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/text/font.hpp"
#include "text/text.hpp"
#include "ui/league_col.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Draws the social panel from one cache of ready-made rows and turns taps into calls on Social. A
// frame's drawing empties the recorded field place, refreshes the cache, lays out the tabs and
// passes the remaining area to the chat, friends or tribe view; the chat view records where the
// text field belongs, and _place_chat_field uses that rectangle to show, move or hide the real
// editor. Which view is open lives in ui.nav and dm_with, and _chat_channel turns the two into a
// channel name. Actions that change what is listed set cache.at to -1, so the next drawing gathers
// again without waiting out the second.
constexpr std::array<std::string_view, 4> kTabs = {"global", "tribe", "friends", "rank"};
// Text keys, matched to kTabs by position, so both arrays must be reordered together. They differ
// at the first and last entries: "global" is labelled by "chat_global" and "rank" by "ranking".
constexpr std::array<std::string_view, 4> kTabKeys = {"chat_global", "tribe", "friends", "ranking"};
constexpr Color kBrown = pal::BROWN_700;
constexpr Color kTeal = pal::TEAL_610;
constexpr Color kOwnFace = pal::BLUE_450, kOtherFace = pal::SAND_450;
constexpr Color kOwnBubble = pal::GREEN_200;
constexpr Color kOwnName = pal::SKY_200, kOtherName = pal::ORANGE_170;
constexpr Color kNote = pal::AMBER_250;
constexpr Color kRequest = pal::SKY_70;
constexpr Color kRemove = pal::RED_490;
// Row pitches include the gap: a friend's box is 62 high in a pitch of 70, which leaves 8 between
// boxes.
constexpr float kRow = 60, kFriendRow = 70, kSide = 380, kInput = 62;

// One editor serves several purposes; an entry gives the hint's text key and the length limit that
// apply while its mode is on.
struct FieldMode {
  std::string_view mode, hint;
  size_t limit;
};
// The chat entry must stay first, because mode_of falls back to it.
constexpr std::array<FieldMode, 4> kModes = {{{"chat", "chat_hint", size_t(Social::TEXT_MAX)},
                                              {"search", "tribe_search_hint", 24},
                                              {"form", "tribe_name_hint", size_t(Social::TRIBE_NAME_MAX)},
                                              {"contact", "contact_hint", Contact::TEXT_MAX}}};

// The reference points into a constant table, so it stays valid for as long as the program runs.
// An unknown mode gets the chat settings.
const FieldMode& mode_of(std::string_view m) {
  for (const auto& f : kModes)
    if (f.mode == m) return f;
  return kModes[0];
}

// A status that is neither "online" nor "match", the empty one included, reads as offline.
std::string_view status_key(std::string_view s) {
  if (s == "online") return "st_online";
  if (s == "match") return "st_match";
  return "st_offline";
}

// Id and name stand in for each other: a record with just an id shows that id as its name, and one
// with just a name is keyed by the name. Status, dot and unread keep their defaults here; the
// friends loop of _social_cache fills them in.
MenuSocial::FriendRow row_of(const Json& r) {
  MenuSocial::FriendRow f;
  f.id = json_str(r, "id");
  f.name = json_str(r, "n", f.id);
  if (f.id.empty()) f.id = f.name;
  f.face = json_str(r, "f", "sayyaf");
  // The default above covers a missing face; this covers one that is present but empty.
  if (f.face.empty()) f.face = "sayyaf";
  f.frame = json_str(r, "fr");
  f.t = json_int(r, "t");
  f.trophies = MenuUi::_thousands(f.t);
  return f;
}

}  // namespace

// The stored callback holds this object's address, so the object must not move or die while the
// panel can still be drawn.
MenuSocial::MenuSocial(MenuUi& ui) : ui(ui) {
  ui.panels["social"] = [this](Canvas& ci) { _draw_social(ci); };
}

// ---- what the panel shows

std::string_view MenuSocial::_chat_channel() {
  // The result is a view into channel_buf and the next call rewrites it, so a caller that keeps
  // the name must copy it. With the friends tab on, the "dm" view and dm_with "abc", the name is
  // "dm:abc"; the friend list and the room give an empty name, which means no chat.
  channel_buf.clear();
  if (ui.nav.social_tab == "friends") {
    if (ui.nav.friends_view == "dm" && !dm_with.empty()) {
      channel_buf.append("dm:");
      channel_buf.append(dm_with);
    }
  } else {
    channel_buf.append(ui.nav.social_tab);
  }
  return channel_buf;
}

// Gathers everything the panel shows in one pass, so that drawing and taps within a frame agree on
// the same lists.
void MenuSocial::_social_cache() {
  MenuSocial::Cache& c = cache;
  const std::string_view channel = _chat_channel();
  // The channel is compared as well as the tab because opening a conversation from the friend list
  // changes the channel while the tab stays "friends".
  const bool same = c.arabic == T::arabic() && c.channel == channel && c.key == ui.nav.social_tab;
  // A negative time forces a gathering. Otherwise one made at clock 12.0 serves until 13.0, unless
  // the language, tab or channel changes first.
  if (same && c.at >= 0 && ui._clock < c.at + 1.0f) return;
  c.at = ui._clock;
  ++c.gen;
  c.arabic = T::arabic();
  c.channel.assign(channel);
  c.key = ui.nav.social_tab;
  c.tribe_id = Social::my_tribe_id();
  c.waiting = Social::friends_waiting();
  c.can_add = Social::can_add_friend();
  c.lines.clear();
  // An empty channel has no lines to fetch, as on the friend list.
  if (!c.channel.empty()) {
    FontPtr f = Ui::font(700);
    const Json lines = Social::chat_shown(c.channel);
    const std::string me = Profile::display_name();
    for (const auto& l : lines) {
      MenuSocial::ChatRow r;
      if (Social::is_note(l)) {
        r.note = true;
        // The kind of note selects its text key: "asked" becomes "tribe_asked".
        const std::string sys = json_str(l, "sys");
        const std::string unit = json_str(l, "u");
        // Only the card notes name a fighter.
        if (sys == "asked" || sys == "gave")
          r.text = T::f("tribe_" + sys, json_str(l, "n"), std::string(T::unit_name(unit)));
        else
          r.text = T::f("tribe_" + sys, json_str(l, "n"));
      } else {
        r.mine = json_bool(l, "me");
        r.name = json_str(l, "n");
        // A line without a sender id uses the sender's name in its place, so a tap on the face
        // still has something to look up.
        r.u = json_str(l, "u", r.name);
        r.face = json_str(l, "f", "sayyaf");
        if (r.face.empty()) r.face = "sayyaf";
        r.text = Social::text_of(l);
        // Measured once per gathering at the normal size of 21, so _draw_chat can size bubbles
        // each frame without measuring. Without a font a width of 200 stands in.
        r.bubble_w = f ? text_width(*f, r.text, 21) : 200;
      }
      c.lines.push_back(std::move(r));
    }
  }
  c.friends.clear();
  c.requests.clear();
  c.suggestions.clear();
  c.sent.clear();
  if (ui.nav.social_tab == "friends") {
    for (const auto& r : Social::friends()) {
      MenuSocial::FriendRow f = row_of(r);
      f.status = Social::status_of(f.id);
      f.dot = status_col(f.status);
      f.unread = Social::dm_unread(f.id) > 0;
      c.friends.push_back(std::move(f));
    }
    for (const auto& r : Social::requests()) {
      // Two requests at most, which leaves room for suggestions below them. None is skipped on the
      // way, so a row's index equals its position in Social::requests(), and that index is what
      // the answer buttons pass on.
      if (c.requests.size() >= 2) break;
      c.requests.push_back(row_of(r));
    }
    for (const auto& r : Social::suggestions()) {
      MenuSocial::FriendRow f = row_of(r);
      const std::string st = Social::friend_state(f.id);
      // Friends, and people who have already asked, are left out. The test has to come before both
      // pushes, or sent[i] would no longer describe suggestions[i].
      if (st == "friend" || st == "asked") continue;
      c.sent.push_back(st == "sent");
      c.suggestions.push_back(std::move(f));
    }
  }
  c.heading = qv::format("%s  %d/%d", T::t("friends"), int64_t(c.friends.size()), int64_t(Social::FRIENDS_MAX));
}

// ---- the chat field

void MenuSocial::_chat_field_at(Canvas& ci, const Rect& field, std::string_view hint) {
  // This record is what lets _place_chat_field show the editor; a view that does not come through
  // here ends up without one.
  ui._chat_field = field;
  // The real editor draws itself when it is up and the typing bar is not in use. In the other
  // cases a plain box with the hint fills the same place, so the row does not look empty.
  if (ui._chat_edit.visible && !ui._typing) {
    ui._chat_edit.draw(ci);
    return;
  }
  ci.round_box(field, 18, ui.CREAM, ui.INK, 4);
  ui._line(ci, {field.x + 18, field.y, field.w - 36, field.h}, hint, 22, pal::SAND_480, 700);
}

// Matches the shared editor to the open panel: picks its mode, swaps the unsent words, shows or
// hides it, then tells Social what is being watched. It relies on the field rectangle left by the
// last drawing.
void MenuSocial::_place_chat_field() {
  const bool majlis = ui._panel == "social";
  const bool contact = ui._panel == "settings" && ui.nav.set_tab == 3;
  // The gathered lists are refreshed only by the drawing, so a tap always
  // meets the rows it was drawn with.
  std::string_view mode = "chat";
  // The contact form belongs to the settings panel, so it cannot meet the other two. Within the
  // social panel an open tribe form wins over the search, and the search appears just while the
  // player has no tribe. Anything else is chat.
  if (contact) mode = "contact";
  else if (majlis && ui.nav.tribe_form) mode = "form";
  else if (majlis && ui.nav.social_tab == "tribe" && cache.tribe_id.empty()) mode = "search";
  const FieldMode& fm = mode_of(mode);
  if (ui._edit_mode != mode) {
    // Each mode keeps its own unsent words.
    ui._edit_texts[ui._edit_mode] = ui._chat_edit.text();
    // Changed only after the old words are stored, since the old name is the key they are stored
    // under.
    ui._edit_mode = std::string(mode);
    ui._chat_edit.limit = fm.limit;
    ui._chat_edit.placeholder.assign(T::t(fm.hint));
    ui._chat_edit.clear_btn = mode == "search";
    auto it = ui._edit_texts.find(mode);
    // A mode that has not been used before starts with an empty field.
    ui._chat_edit.set_text(it == ui._edit_texts.end() ? std::string_view() : std::string_view(it->second));
  }
  // The editor waits until the panel is well into its opening, past 0.32, and until a drawing has
  // given it a place with a real size. An open sheet hides it, so the field does not compete with
  // the sheet.
  const bool wanted = (majlis || contact) && ui._panel_t > 0.32f && ui._chat_field.w > 0 && ui._chat_field.h > 0 &&
                      ui._sheet.empty();
  if (wanted) {
    ui._chat_edit.rect = ui._chat_field;
    ui._chat_edit.limit = fm.limit;
    const std::string_view hint = T::t(fm.hint);
    // The mode can stay the same while the language changes, so the hint is compared each time and
    // copied only when it differs.
    if (ui._chat_edit.placeholder != hint) ui._chat_edit.placeholder.assign(hint);
    ui._chat_edit.clear_btn = mode == "search";
    ui._chat_edit.show();
  } else if (ui._chat_edit.visible) {
    // Focus is dropped before hiding, and both run only while the editor is visible, so a closed
    // panel does not repeat them every frame.
    ui._chat_edit.unfocus(false);
    ui._chat_edit.hide();
  }
  // The place is used once. If nothing draws a field before the next call, the empty rectangle
  // makes wanted false and the editor goes away.
  ui._chat_field = {};
  // What is on screen, for the facade's unread counts and polling.
  Social::watching.clear();
  // An open tribe form covers the chat, so nothing counts as watched then. The tribe channel
  // likewise counts only in its chat view, and a conversation only when a friend is chosen.
  if (majlis && !ui.nav.tribe_form) {
    if (ui.nav.social_tab == "global") {
      Social::watching.assign("global");
    } else if (ui.nav.social_tab == "tribe" && !cache.tribe_id.empty() && ui.nav.tribe_view == "chat") {
      Social::watching.assign("tribe");
    } else if (ui.nav.social_tab == "friends" && ui.nav.friends_view == "dm" && !dm_with.empty()) {
      Social::watching.assign("dm:");
      Social::watching.append(dm_with);
      // An open conversation is marked seen on every call, so messages that arrive while it is on
      // screen do not stay unread.
      Social::dm_seen(dm_with);
    }
    // Conversations were already marked above, by friend; this call serves the two shared
    // channels.
    if (Social::watching == "global" || Social::watching == "tribe") Social::seen();
  }
  if (ui._panel == "rank") {
    // On the rank panel the world and tribes tables count as an open panel for Social, while
    // another tab such as the league does not.
    Social::panel_open = ui.nav.rank_tab == "world" || ui.nav.rank_tab == "tribes";
    Social::tab.assign("rank");
  } else {
    Social::panel_open = majlis;
    Social::tab.assign(ui.nav.social_tab);
  }
}

// Sends the editor's words to the channel on screen. In the search, form and contact modes it
// merely drops the focus, so their text cannot end up in a chat.
void MenuSocial::_send_chat() {
  if (ui._edit_mode != "chat") {
    ui._chat_edit.unfocus();
    return;
  }
  const std::string& text = ui._chat_edit.text();
  // An empty text also counts as blank, because all_of is true for an empty range. Blank text
  // skips the rules sheet and is left to Social::send to accept or refuse.
  const bool blank = std::all_of(text.begin(), text.end(), [](char ch) { return ch == ' ' || ch == '\t'; });
  // The first real message opens the rules instead of being sent. The words remain in the editor,
  // so the player can send them after agreeing.
  if (!blank && !json_bool(Profile::data, "chat_ok", false)) {
    ui._sheet_open("rules");
    return;
  }
  // Copied, because the view returned by _chat_channel would change with the next call.
  const std::string channel(_chat_channel());
  // A refused message leaves the words in the field, ready for another try.
  if (!Social::send(channel, text)) return;
  ui._chat_edit.clear();
  ui._scroll = 0;
  // Lets the player's own line appear with the next drawing instead of up to a second later.
  cache.at = -1;
  menu_feel("tap");
}

// ---- panel and tabs

void MenuSocial::_choose_social_tab(std::string_view tab) {
  // Ranking is a panel of its own. Returning before social_tab is set keeps the tab the player
  // came from, so "rank" is not stored as a social tab here.
  if (tab == "rank") {
    ui.nav.rank_tab = League::on() ? "league" : "world";
    ui.nav.rank_back = true;
    ui._open("rank");
    return;
  }
  ui.nav.social_tab = std::string(tab);
  // Leaving the tribe form open would keep the editor in "form" mode on the newly chosen tab.
  ui.nav.tribe_form = false;
  ui._scroll = 0;
  cache.at = -1;
}

void MenuSocial::_draw_social(Canvas& ci) {
  // Cleared before any view draws, so a tab without a field, such as the friend list, leaves no
  // old place behind.
  ui._chat_field = {};
  // Has to run before the tabs and views below, which read the waiting mark and the rows from the
  // cache.
  _social_cache();
  const Rect body = ui._frame(ci, T::t("social"));
  const Rect p = ui._panel_rect();
  const bool ar = T::arabic();
  constexpr float tw = 232, th = 54, gap = 10;
  // Centres the whole row: four tabs of 232 and three gaps of 10 make 958, so it starts 479 left
  // of the panel's centre.
  const float x0 = p.center().x - (4 * tw + 3 * gap) / 2;
  for (size_t i = 0; i < kTabs.size(); ++i) {
    // Arabic runs from the right: tab 0 takes slot 3 and tab 3 takes slot 0.
    const size_t slot = ar ? kTabs.size() - 1 - i : i;
    const Rect r{x0 + float(slot) * (tw + gap), body.y, tw, th};
    // Stored by tab, not by slot, so index 0 is "global" in both languages.
    tab_rects[i] = {kTabs[i], r};
    const std::string_view tab = kTabs[i];
    ui._tab(ci, r, T::t(kTabKeys[i]), tab == ui.nav.social_tab, [this, i] { _choose_social_tab(kTabs[i]); });
    if (tab == "friends" && cache.waiting > 0) ui._dot(ci, {ar ? r.x + 10 : r.right() - 10, r.y + 4});
  }
  // The area starts 64 below the body's top, and its height shrinks by the same 64, so the bottom
  // edges still meet.
  const Rect area{body.x, body.y + th + 10, body.w, body.bottom() - (body.y + th + 10)};
  // Any tab other than friends and tribe falls through to the global chat.
  if (ui.nav.social_tab == "friends") _draw_friends(ci, area);
  else if (ui.nav.social_tab == "tribe") ui.tribe._draw_tribe(ci, area);
  else _draw_chat(ci, area, "global");
}

// ---- chat view

void MenuSocial::_draw_chat(Canvas& ci, const Rect& area, std::string_view channel) {
  const bool ar = T::arabic();
  const Rect box{area.x, area.y, area.w, area.h - kInput - 8};
  ci.round_box(box, 16, Color(0.12f, 0.08f, 0.06f, 0.9f), ui.INK, 3);
  const Rect inner{box.x + 12, box.y + 6, box.w - 24, box.h - 12};
  const auto& lines = cache.lines;
  // The cache may still hold another channel's lines when the view changed after the gathering. An
  // empty box is drawn then, rather than lines from the wrong chat.
  const bool ours = cache.channel == channel;
  const int count = ours ? int(lines.size()) : 0;
  const auto [first, shown] = ui._window(inner, kRow, count, true);
  // The newest line rests on the bottom edge.
  const float top = inner.bottom() - float(shown) * kRow;
  // Clips to the whole box, not to the smaller inner area, so rows may reach into its margin but
  // not past its frame.
  ci.push_clip(box);
  FontPtr f = Ui::font(700);
  for (int k = 0; k < shown; ++k) {
    const MenuSocial::ChatRow& l = lines[size_t(first + k)];
    const float y = top + float(k) * kRow;
    if (l.note) {
      // A note has no face, bubble or tap; it takes the full row and shrinks from 19 down to 12 to
      // fit.
      Ui::put(ci, {inner.x, y, inner.w, kRow}, l.text, ui._fit_px(l.text, 19, 12, inner.w), kNote);
      continue;
    }
    // Own lines on the right edge, others on the left, in both languages.
    const bool right = l.mine;
    const Vec2 fc{right ? inner.right() - 26 : inner.x + 26, y + 32};
    ui._face_disc(ci, fc, 22, l.face, right ? kOwnFace : kOtherFace);
    if (!l.mine) {
      const Rect tap{fc.x - 30, fc.y - 30, 60, 60};
      const int at = first + k;
      // The tap carries an index and a generation instead of a reference, because a gathering
      // rebuilds the rows and would leave a reference dangling.
      const uint32_t gen = cache.gen;
      ui._hit(tap, [this, at, gen] {
        // The list changed under the finger.
        if (gen != cache.gen || at >= int(cache.lines.size())) return;
        const MenuSocial::ChatRow& row = cache.lines[size_t(at)];
        const std::string id = row.u.empty() ? row.name : row.u, name = row.name, face = row.face;
        // Outside the tribe chat the sender's trophies and tribe are not looked up, so the page
        // opens with id, name and face.
        if (cache.channel != "tribe") {
          ui.player._view_player(id, name, face);
          return;
        }
        // Stays -1 when the sender is not among the members, for example after leaving the tribe.
        int64_t t = -1;
        for (const auto& m : Social::members())
          if (json_str(m, "id") == id) t = json_int(m, "trophies", -1);
        ui.player._view_player(id, name, face, t, Social::my_tribe_id());
      });
    }
    // The text gets 17 of padding on both sides and is capped to leave 330 of the row free. With
    // an inner width of 900 the cap is 570: a text of 200 gives a bubble of 234, and one of 700
    // gives 604.
    const float w = std::min(l.bubble_w, inner.w - 330) + 34;
    const Rect bub{right ? fc.x - 34 - w : fc.x + 34, y + 16, w, 36};
    ci.round_box(bub, 14, l.mine ? kOwnBubble : ui.CREAM, ui.INK, 2);
    if (f) {
      TextStyle st = menu_style(ui.INK, Align::Left, 0);
      // Only a text wider than the cap is fitted again, down to 13; the others keep the size they
      // were measured at.
      const int px = l.bubble_w > inner.w - 330 ? ui._fit_px(l.text, 21, 13, bub.w - 34) : 21;
      st.align = ar ? Align::Right : Align::Left;
      st.width = bub.w - 34;
      ci.text(*f, px, l.text, {bub.x + 17, bub.center().y + f->ascent(px) * 0.36f}, st);
      // The name above the bubble, at the end nearest the face.
      TextStyle ns = menu_style(l.mine ? kOwnName : kOtherName, right ? Align::Right : Align::Left, inner.w - 330,
                                3);
      // The name's box is as wide as the widest text, not as the bubble. For own lines it ends at
      // the bubble's right edge, so a long name over a short bubble grows away from the face.
      const float nx = right ? bub.right() - (inner.w - 330) : bub.x;
      ci.text(*f, 16, l.name, {nx, y + 12}, ns);
    }
  }
  ci.pop_clip();
  // The input row: Send at the row's end, the field over the rest.
  const Rect row{area.x, box.bottom() + 8, area.w, kInput};
  // Send is 132x56 (the developer modes find it by its size), centred on the row.
  const float sy = row.y + (row.h - 56) / 2;
  const Rect send = ar ? Rect{row.x, sy, 132, 56} : Rect{row.right() - 132, sy, 132, 56};
  // The field gives up 142: the button's 132 and a gap of 10.
  const Rect field = ar ? Rect{row.x + 142, row.y + 4, row.w - 142, row.h - 8} : Rect{row.x, row.y + 4, row.w - 142, row.h - 8};
  ui._btn(ci, send, T::t("send"), Ui::GREEN, true, [this] { _send_chat(); });
  _chat_field_at(ci, field, T::t("chat_hint"));
}

// ---- friends tab

void MenuSocial::_open_dm(const std::string& id) {
  // The tab, the view and dm_with are set together because _chat_channel needs all three to name
  // the conversation. Setting the tab here also lets this be called from another tab.
  ui.nav.social_tab = "friends";
  ui.nav.friends_view = "dm";
  dm_with = id;
  ui._scroll = 0;
  cache.at = -1;
}

void MenuSocial::_draw_friends(Canvas& ci, const Rect& body) {
  // A conversation needs its friend in the gathered list. If that friend is gone, or none was
  // chosen, the view falls back to the list, and since this comes before the choice below, the
  // list is drawn in the same frame.
  if (ui.nav.friends_view == "dm") {
    bool still = false;
    for (const auto& f : cache.friends) still = still || f.id == dm_with;
    if (!still) {
      ui.nav.friends_view = "list";
      ui._scroll = 0;
      cache.at = -1;
    }
  }
  if (ui.nav.friends_view == "dm") {
    _draw_dm(ci, body);
  } else if (ui.nav.friends_view == "room") {
    ui.room._draw_room(ci, body);
  } else {
    _draw_friend_list(ci, body);
  }
}

// `at` is the block's top left corner in both directions; rtl mirrors the contents inside `width`.
// With a width of 360 the dot sits 7 from the left and the status text starts at 18; mirrored, the
// dot is at 353 and the text ends at 340.
void MenuSocial::_friend_name(Canvas& ci, Vec2 at, std::string_view name, std::string_view status, float width,
                              bool rtl) {
  FontPtr f = Ui::font(700);
  if (f) {
    TextStyle st = menu_style(ui.INK, rtl ? Align::Right : Align::Left, width);
    ci.text(*f, ui._fit_px(name, 22, 14, width), name, {at.x, at.y + 20}, st);
  }
  const float dx = rtl ? at.x + width - 7 : at.x + 7;
  ci.circle({dx, at.y + 36}, 6, ui.INK);
  ci.circle({dx, at.y + 36}, 4.5f, status_col(status));
  if (FontPtr g = Ui::font(800)) {
    TextStyle st = menu_style(kBrown, rtl ? Align::Right : Align::Left, width - 20);
    ci.text(*g, 16, T::t(status_key(status)), {rtl ? at.x : at.x + 18, at.y + 42}, st);
  }
}

// Two columns that swap sides in Arabic: the scrolling friends, and a fixed column of 380 with a
// gap of 12 between them.
void MenuSocial::_draw_friend_list(Canvas& ci, const Rect& body) {
  const bool ar = T::arabic();
  const Rect main = ar ? Rect{body.x + kSide + 12, body.y, body.w - kSide - 12, body.h}
                       : Rect{body.x, body.y, body.w - kSide - 12, body.h};
  const Rect side = ar ? Rect{body.x, body.y, kSide, body.h} : Rect{body.right() - kSide, body.y, kSide, body.h};
  ui._side_card(ci, main, cache.heading);
  const auto& fr = cache.friends;
  const Rect list{main.x + 12, main.y + 46, main.w - 24, main.h - 56};
  if (fr.empty()) {
    ui._para(ci, {list.x + 20, list.y + 40, list.w - 40, 120}, T::t("friends_none"), 22, ui.CREAM);
  }
  const auto [first, shown] = ui._window(list, kFriendRow, int(fr.size()), false);
  ci.push_clip(list);
  for (int k = 0; k < shown; ++k) {
    const MenuSocial::FriendRow& f = fr[size_t(first + k)];
    const Rect r{list.x, list.y + float(k) * kFriendRow, list.w, 62};
    ci.round_box(r, 14, ui.CREAM, ui.INK, 2);
    const Vec2 fc{ar ? r.right() - 38 : r.x + 38, r.center().y};
    ui._face_disc(ci, fc, 23, f.face, kOtherFace, f.frame);
    const int at = first + k;
    const uint32_t gen = cache.gen;
    ui._hit({fc.x - 30, fc.y - 30, 60, 60}, [this, at, gen] {
      if (gen != cache.gen || at >= int(cache.friends.size())) return;
      const MenuSocial::FriendRow f = cache.friends[size_t(at)];
      ui.player._view_player(f.id, f.name, f.face, f.t);
    });
    const Rect msg = ar ? Rect{r.x + 8, r.y + 9, 116, 44} : Rect{r.right() - 124, r.y + 9, 116, 44};
    ui._btn(ci, msg, T::t("fr_write"), kTeal, true, [this, at, gen] {
      if (gen != cache.gen || at >= int(cache.friends.size())) return;
      _open_dm(std::string(cache.friends[size_t(at)].id));
    }, 20);
    if (f.unread) ui._dot(ci, {ar ? msg.x + 6 : msg.right() - 6, msg.y + 4});
    // Trophies between the name and the button.
    const float tx = ar ? msg.right() + 16 : msg.x - 116;
    // The trophy sits on the name's side of the number in both languages: left of it normally,
    // right of it when mirrored.
    Ui::trophy(ci, {ar ? tx + 90 : tx + 16, r.center().y}, 15);
    if (FontPtr g = Ui::font(800))
      ci.text(*g, 20, f.trophies, {ar ? tx : tx + 38, r.center().y + 7},
              menu_style(kBrown, ar ? Align::Right : Align::Left, 68));
    // The name gets what the face (76), the button (124) and the trophies (130) leave: a row of
    // 600 gives 270.
    const float nw = r.w - 76 - 124 - 130;
    _friend_name(ci, {ar ? fc.x - 32 - nw : fc.x + 32, r.y + 6}, f.name, f.status, nw, ar);
  }
  ci.pop_clip();
  // Side column: the custom game, requests, suggestions.
  const Rect cg{side.x, side.y, side.w, 74};
  ui._btn(ci, cg, T::t("custom_game"), Ui::GOLD, true, [this] { ui.party._open_room(); }, 28);
  ui._coach_at = Vec2{cg.center().x, cg.center().y + 10};
  float y = cg.bottom() + 12;
  const Color head = pal::BLUE_530;
  // The requests' heading appears only with requests, and the suggestions below move up when there
  // are none.
  if (!cache.requests.empty()) {
    ui._head(ci, {side.x, y + 21, side.w, 0}, T::t("fr_requests"), head);
    y += 28;
    for (size_t i = 0; i < cache.requests.size(); ++i) {
      const MenuSocial::FriendRow& q = cache.requests[i];
      const Rect r{side.x, y, side.w, 60};
      ci.round_box(r, 14, kRequest, ui.INK, 2);
      const Vec2 fc{ar ? r.right() - 34 : r.x + 34, r.center().y};
      ui._face_disc(ci, fc, 21, q.face, kOtherFace);
      const Rect yes = ar ? Rect{r.x + 62, r.y + 8, 48, 44} : Rect{r.right() - 110, r.y + 8, 48, 44};
      const Rect no = ar ? Rect{r.x + 8, r.y + 8, 48, 44} : Rect{r.right() - 56, r.y + 8, 48, 44};
      const int idx = int(i);
      Ui::box(ci, yes, Ui::GREEN, 12, ui.INK, 3);
      Ui::mark(ci, yes.center(), 11, "✓", Color::white());
      ui._hit(yes, [this, idx] {
        Social::answer_request(idx, true);
        // Makes the next drawing gather again, so the answered request need not linger for up to a
        // second.
        cache.at = -1;
      });
      Ui::box(ci, no, ui.RED, 12, ui.INK, 3);
      Ui::mark(ci, no.center(), 10, "x", Color::white());
      ui._hit(no, [this, idx] {
        Social::answer_request(idx, false);
        cache.at = -1;
      });
      const float nw = r.w - 68 - 124;
      ui._line(ci, {ar ? fc.x - 30 - nw : fc.x + 30, r.y, nw, r.h}, q.name, 21, ui.INK, 700);
      y += 66;
    }
  }
  ui._head(ci, {side.x, y + 21, side.w, 0}, T::t("fr_suggest"), head);
  y += 28;
  // This column does not scroll, so rows stop as soon as a full one no longer fits. With the
  // bottom at 560, a row at 500 ends at 554 and is drawn; the next, at 560, is not.
  for (size_t i = 0; i < cache.suggestions.size() && y + 54 <= side.bottom(); ++i) {
    const MenuSocial::FriendRow& s = cache.suggestions[i];
    const Rect r{side.x, y, side.w, 54};
    ci.round_box(r, 14, ui.CREAM, ui.INK, 2);
    const Vec2 fc{ar ? r.right() - 32 : r.x + 32, r.center().y};
    ui._face_disc(ci, fc, 20, s.face, kOtherFace);
    const int at = int(i);
    const uint32_t gen = cache.gen;
    ui._hit({fc.x - 30, fc.y - 27, 60, 54}, [this, at, gen] {
      if (gen != cache.gen || at >= int(cache.suggestions.size())) return;
      const MenuSocial::FriendRow f = cache.suggestions[size_t(at)];
      ui.player._view_player(f.id, f.name, f.face, f.t);
    });
    const Rect b = ar ? Rect{r.x + 6, r.y + 6, 150, 42} : Rect{r.right() - 156, r.y + 6, 150, 42};
    // A request already out shows a label in the button's place, so it cannot be sent twice from
    // here.
    if (cache.sent[i]) {
      ui._line(ci, {b.x, b.y, b.w, b.h}, T::t("fr_sent"), 18, kBrown, 800, 0, true);
    } else {
      ui._btn(ci, b, T::t("fr_add"), Ui::GREEN, cache.can_add, [this, at, gen] {
        // A tap on a row from an older gathering is dropped, because the same index could now mean
        // another person.
        if (gen != cache.gen || at >= int(cache.suggestions.size())) return;
        const MenuSocial::FriendRow& f = cache.suggestions[size_t(at)];
        Social::add_friend(f.id, f.name, f.face, f.t);
        cache.at = -1;
      }, 19);
    }
    const float nw = r.w - 64 - 164;
    ui._line(ci, {ar ? fc.x - 28 - nw : fc.x + 28, r.y, nw, r.h}, s.name, 20, ui.INK, 700);
    y += 60;
  }
}

// ---- direct messages

void MenuSocial::_draw_dm(Canvas& ci, const Rect& body) {
  const bool ar = T::arabic();
  // Points into the cache, which is sound because nothing gathers again while this view is drawn.
  const MenuSocial::FriendRow* f = nullptr;
  for (const auto& r : cache.friends)
    if (r.id == dm_with) f = &r;
  if (!f) return;
  const Rect bar{body.x, body.y, body.w, 54};
  ci.round_box(bar, 14, ui.CREAM, ui.INK, 3);
  const Rect back = ar ? Rect{bar.right() - 116, bar.y + 6, 110, 42} : Rect{bar.x + 6, bar.y + 6, 110, 42};
  ui._btn(ci, back, T::t("back"), Ui::BLUE, true, [this] {
    // dm_with may keep its value: once the view is "list" the channel name is empty, and that
    // change alone makes the next drawing gather.
    ui.nav.friends_view = "list";
    ui._scroll = 0;
  }, 20);
  const Rect rm = ar ? Rect{bar.x + 6, bar.y + 6, 130, 42} : Rect{bar.right() - 136, bar.y + 6, 130, 42};
  ui._btn(ci, rm, T::t("fr_remove"), kRemove, true, [this] {
    // Passes a copy, so the call does not depend on dm_with staying unchanged. The view returns to
    // the list because the conversation needs a friend.
    Social::remove_friend(std::string(dm_with));
    ui.nav.friends_view = "list";
    ui._scroll = 0;
    cache.at = -1;
  }, 20);
  const Vec2 fc{ar ? back.x - 34 : back.right() + 34, bar.center().y};
  ui._face_disc(ci, fc, 21, f->face, kOtherFace, f->frame);
  const float nw = 360;
  _friend_name(ci, {ar ? fc.x - 30 - nw : fc.x + 30, bar.y + 2}, f->name, f->status, nw, ar);
  // Handing over the cache's own channel makes the match test in _draw_chat succeed. The 62 taken
  // off the top is the bar's 54 and a gap of 8.
  _draw_chat(ci, {body.x, body.y + 62, body.w, body.h - 62}, cache.channel);
}

}  // namespace qv
