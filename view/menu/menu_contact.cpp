// The settings' contact tab: writing to support and reading its answers.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.hpp"
#include "game/profile.hpp"
#include "net/contact.hpp"
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "ui/wrap_text.hpp"
#include "view/menu/menu_stamp.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Day and month of a count of days since 1970-01-01 (the proleptic Gregorian calendar).
std::pair<int, int> day_month(int64_t days) {
  // The sums count from 1 March of year 0, which lies 719468 days before 1970-01-01, so that a
  // leap day falls at the end of a year. Day 0 becomes 719468: era 4, day 135080 of the era, year
  // 369 of it, day 306 of that year, month index 10, which comes out as {1, 1}, the first of
  // January.
  days += 719468;
  // An era is 400 years, or 146097 days. Integer division rounds towards zero, so a negative count
  // is first lowered by 146096 to round down; this keeps doe within 0 to 146096.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  // Takes out the leap days gathered so far before dividing by 365; without that the last days of
  // an era would land in a year too many.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, and five of them in a row from there span 153 days. Indexes 0 to
  // 9 are March to December, 10 and 11 are January and February, hence the two cases for m.
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {d, m};
}

constexpr float kKindH = 54, kFieldTop = 68, kFieldH = 58, kSendW = 170, kFieldGap = 12;
// Rows stand 92 apart and are 82 high, which leaves 10 between them. kRowLeast is the room a row
// must still have below its top to be drawn.
constexpr float kRowH = 82, kRowGap = 92, kRowLeast = 88;
constexpr float kBackW = 150, kBackH = 54;
// The 28 of padding is 14 on either side, the same 14 and 28 the thread view uses to place a
// bubble's text; change them together or the lines will not fit their bubble.
constexpr float kBubbleShare = 0.72f, kBubbleLeast = 150, kBubblePad = 28, kBubbleExtra = 44, kBubbleGap = 10;
constexpr float kSkipPx = 70;  // scroll that hides one more of the newest messages
constexpr int kTextPx = 19, kHeadPx = 15, kTagPx = 18, kLastPx = 21;

constexpr Color kTeamBubble = pal::GREEN_180, kTeamInk = pal::GREEN_730, kBrown = pal::BROWN_660,
                kFreshRow = pal::GREEN_150, kAmber = pal::AMBER_470, kAnswered = pal::BLUE,
                kWell = Color(0.12f, 0.08f, 0.06f, 0.9f);

// The card less its margins: what the tab draws in.
Rect inner_of(const Rect& card) { return {card.x + 26, card.y + 18, card.w - 52, card.h - 30}; }

// The thread view's framed message area, and the part of it bubbles stand in.
Rect well_of(const Rect& a) { return {a.x, a.y + kBackH + 10, a.w, a.bottom() - kFieldH - 10 - (a.y + kBackH + 10)}; }
// Only the width of this area goes into the wrapping, so the cached bubbles stay valid when the
// card's height alone changes.
Rect bubbles_of(const Rect& well) { return {well.x + 14, well.y + 10, well.w - 28, well.h - 20}; }

// The row of Send (at the far end) and the field over the rest.
void field_row(const Rect& row, bool ar, Rect& send, Rect& field) {
  // Send keeps its fixed width and the field gets what is left after the gap: a row of 1000 gives
  // 170 for Send and 818 for the field. Arabic swaps the two ends.
  send = ar ? Rect{row.x, row.y, kSendW, row.h} : Rect{row.right() - kSendW, row.y, kSendW, row.h};
  const float fw = row.w - kSendW - kFieldGap;
  field = ar ? Rect{row.right() - fw, row.y + 2, fw, row.h - 4} : Rect{row.x, row.y + 2, fw, row.h - 4};
}

// Pairs the two lists by position. The assertion checks only that they are equally long, so a kind
// added or moved in Contact::KINDS needs its key at the same index here. A kind not in the list
// reads as the "other" one.
std::string_view kind_key(std::string_view kind) {
  static constexpr std::string_view keys[] = {"contact_idea", "contact_problem", "contact_purchase", "contact_other"};
  static_assert(std::size(keys) == std::size(Contact::KINDS));
  for (size_t i = 0; i < std::size(Contact::KINDS); ++i)
    if (Contact::KINDS[i] == kind) return keys[i];
  return "contact_other";
}

// The view points into j's own string, so it is good only while that Json stays alive and
// unchanged. A missing key, a value that is no string and a j that is no object all give an empty
// view.
std::string_view str_of(const Json& j, std::string_view key) {
  if (!j.is_object()) return {};
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? std::string_view(it->get_ref<const std::string&>()) : std::string_view();
}


// The text on one line: line breaks read as blanks, cut with "…" to the width.
std::string one_line(const Font* f, std::string_view text, int px, float width) {
  // Works on a copy, so the message keeps its line breaks for the thread view. With no font
  // nothing can be measured, and the text comes back uncut.
  std::string s(text);
  std::replace(s.begin(), s.end(), '\n', ' ');
  std::replace(s.begin(), s.end(), '\r', ' ');
  if (!f) return s;
  return Ui::cut_to(s, width, [&](std::string_view t) { return text_width(*f, t, px); });
}

}  // namespace

// Moves the time by the day offset before cutting it into days, so the date turns at the server's
// midnight. With an offset of 3 hours, 79200 (22:00 UTC on 1 January 1970) becomes 90000, which is
// day 1 and prints as "2/1".
std::string MenuContact::_news_date(int64_t unix_time) {
  const int64_t t = unix_time + int64_t(Profile::DAY_OFFSET_HOURS) * 3600;
  // Rounds down for times before 1970 too: a t of -1 gives day -1, the 31st of December, where
  // plain division would give day 0.
  const int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
  const auto [d, m] = day_month(days);
  return qv::format("%d/%d", int64_t(d), int64_t(m));
}

// ---- what the tab writes

uint64_t MenuContact::_contact_stamp(const Json* open, float width) const {
  using menu_stamp::mix;
  using menu_stamp::mix_text;
  // Folds in what _contact_gather reads, so an equal stamp means the cached texts can stay.
  // Anything new that the gather starts to use must be mixed in here as well, or the tab will go
  // on showing the old text.
  uint64_t h = menu_stamp::START;
  mix(h, T::arabic() ? 2 : 1);
  int32_t wb = 0;
  // Takes the bits of the float as they are, so that even a fraction of a pixel in width counts as
  // a change; converting to an integer would drop it.
  std::memcpy(&wb, &width, sizeof wb);
  mix(h, wb);
  // 0 stands for the overview, so going into a thread or back out of it changes the stamp and has
  // the bubbles gathered anew.
  mix(h, open ? json_int(*open, "id", -1) : 0);
  const Json& all = Contact::messages;
  mix(h, all.is_array() ? int64_t(all.size()) : 0);
  if (!all.is_array()) return h;
  for (const Json& t : all) {
    mix(h, json_int(t, "id", -1));
    mix(h, json_int(t, "at"));
    mix(h, json_int(t, "last"));
    mix(h, json_bool(t, "fresh") ? 7 : 3);
    mix_text(h, t, "kind");
    const Json& msgs = json_list(t, "msgs");
    mix(h, int64_t(msgs.size()));
    // Of a thread's messages only the count and the last one are mixed in, which keeps the
    // per-frame cost small for long threads. A new message changes both. The check also keeps
    // back() off an empty list, where it is undefined.
    if (!msgs.empty()) {
      mix(h, json_int(msgs.back(), "at"));
      mix_text(h, msgs.back(), "who");
      mix_text(h, msgs.back(), "text");
    }
  }
  return h;
}

// Rebuilds the whole cache in one go: the overview's rows in the order of Contact::messages, then
// the open thread's title and wrapped bubbles. The drawing methods only place what is stored here
// and measure nothing themselves for rows and bubbles.
void MenuContact::_contact_gather(const Json* open, const Rect& a) {
  MenuContact::Cache& c = cache;
  const FontPtr f = Ui::font(700), fb = Ui::font(800);
  c.rows.clear();
  for (const Json& t : Contact::messages) {
    if (!t.is_object()) continue;
    MenuContact::Row r;
    r.id = json_int(t, "id", -1);
    const Json& msgs = json_list(t, "msgs");
    // An unseen answer outranks the other two states: a thread that is both fresh and answered
    // gets 0. The same number picks the pill's words here and its words and colours in
    // _draw_contact.
    r.state = json_bool(t, "fresh") ? 0 : Contact::answered(t) ? 1 : 2;
    const std::string_view pill = T::t(r.state == 0 ? "contact_new_answer" : r.state == 1 ? "contact_answered" : "contact_waiting");
    // Has to be known before the last message is cut, since the pill takes its width from the same
    // row. Without a font it is guessed at 9 per byte of the text.
    r.pill_w = (fb ? text_width(*fb, pill, kTagPx) : 9.0f * float(pill.size())) + 32;
    const int64_t when = json_int(t, "last", json_int(t, "at"));
    r.tag = qv::format("%s · %s · %d", T::t(kind_key(str_of(t, "kind"))), _news_date(when), int64_t(msgs.size()));
    if (!msgs.empty()) {
      const Json& m = msgs.back();
      r.team = str_of(m, "who") == "team";
      const std::string said = qv::format("%s: %s", T::t(r.team ? "contact_reply" : "contact_you"), str_of(m, "text"));
      // This width must equal tww in _draw_contact. For a row of 800 with a pill of 120 it is 800
      // - 40 - 120 - 16 = 624.
      r.last = one_line(f.get(), said, kLastPx, a.w - 40 - r.pill_w - 16);
    }
    c.rows.push_back(std::move(r));
  }
  c.bubbles.clear();
  c.thread = open ? json_int(*open, "id", -1) : 0;
  c.title.clear();
  if (open) {
    c.title = qv::format("%s · %s", T::t(kind_key(str_of(*open, "kind"))), _news_date(json_int(*open, "at")));
    const Rect area = bubbles_of(well_of(a));
    // An area of 1000 lets a bubble be 720 wide. The lower limit also keeps most from falling
    // under kBubbleLeast, as std::clamp below needs its low bound not to exceed the high one.
    const float most = std::max(kBubbleLeast, kBubbleShare * area.w);
    c.line_h = 1.45f * kTextPx;  // the font's own spacing is roomy for its tall Arabic
    for (const Json& m : json_list(*open, "msgs")) {
      MenuContact::Bubble b;
      b.team = str_of(m, "who") == "team";
      b.head = T::t(b.team ? "contact_reply" : "contact_you");
      b.head += " · ";
      b.head += _news_date(json_int(m, "at"));
      const std::string_view text = str_of(m, "text");
      // A bubble is as wide as the longer of its unwrapped text and its heading, so a short answer
      // still has room for the name and date. Without fonts it takes the full width allowed.
      const float natural = f && fb ? std::max(text_width(*f, text, kTextPx), text_width(*fb, b.head, kHeadPx)) : most;
      // The extra 2 is slack for the wrapping: a text measured at 200 gives a bubble of 230 and is
      // wrapped at 202, so it stays on its one line.
      b.w = std::clamp(natural + kBubblePad + 2, kBubbleLeast, most);
      if (f) b.lines = wrap_text(*f, text, kTextPx, b.w - kBubblePad).lines;
      else b.lines.emplace_back(text);
      // Three lines make 3 * 27.55 + 44 = 126.65. The 44 covers the heading and the space under
      // the last line.
      b.h = float(b.lines.size()) * c.line_h + kBubbleExtra;
      c.bubbles.push_back(std::move(b));
    }
  }
  c.made = true;
}

// ---- overview

void MenuContact::_draw_contact(Canvas& ci, const Rect& card) {
  const Rect a = inner_of(card);
  // Opening the tab reads the answers at once and marks them seen.
  if (Contact::unread > 0 && !Contact::busy) Contact::refresh(true, true);
  // Looked up by id on every frame and never kept: a refresh may replace the list, and a stored
  // pointer would then dangle. Only the id lives on between frames.
  const Json* open = nullptr;
  if (this->open != 0) {
    for (const Json& t : Contact::messages)
      if (json_int(t, "id", -1) == this->open) open = &t;
    // The open thread is no longer in the list, so the tab falls back to the overview.
    if (!open) this->open = 0;
  }
  // Comes after the lookup, since the stamp and the gather both depend on which thread is really
  // open, and before either view draws, since both read the cache.
  const uint64_t stamp = _contact_stamp(open, a.w);
  if (!cache.made || stamp != cache.stamp) {
    _contact_gather(open, a);
    cache.stamp = stamp;
  }
  if (open) {
    _draw_contact_thread(ci, a, *open);
    return;
  }
  const bool ar = T::arabic();
  const FontPtr fb = Ui::font(800);
  // Kind row, from the reading side: the label, then one tab per kind.
  const std::string_view about = T::t("contact_about");
  const float lw = std::max(80.0f, (fb ? text_width(*fb, about, 24) : 80.0f) + 16);
  ui._line(ci, ar ? Rect{a.right() - lw, a.y, lw, kKindH} : Rect{a.x, a.y, lw, kKindH}, about, 24, ui.CREAM, 800, 4);
  constexpr size_t n = std::size(Contact::KINDS);
  // The tabs share what the label leaves. With 1000 in all and a label of 120, four tabs get (1000
  // - 130 - 30) / 4 = 210 each, and the last one ends exactly at 1000.
  const float tw = (a.w - lw - 10 - 10.0f * float(n - 1)) / float(n);
  for (size_t i = 0; i < n; ++i) {
    const float off = lw + 10 + float(i) * (tw + 10);
    const Rect r = ar ? Rect{a.right() - off - tw, a.y, tw, kKindH} : Rect{a.x + off, a.y, tw, kKindH};
    ui._tab(ci, r, T::t(kind_key(Contact::KINDS[i])), Contact::KINDS[i] == kind,
            [this, i] { kind.assign(Contact::KINDS[i]); });
  }
  // Field row.
  Rect send, field;
  field_row({a.x, a.y + kFieldTop, a.w, kFieldH}, ar, send, field);
  ui._btn(ci, send, T::t("contact_send"), Ui::GREEN, !Contact::busy, [this] { _send_contact(); });
  ui.social._chat_field_at(ci, field, T::t("contact_hint"));
  // The player's threads.
  const float head_y = a.y + kFieldTop + 80;
  ui._line(ci, {a.x + 4, head_y, a.w - 8, 32}, T::t("contact_mine"), 24, ui.GOLD, 800, 4);
  ci.line({a.x, head_y + 40}, {a.right(), head_y + 40}, Color(1.0f, 0.96f, 0.86f, 0.35f), 2);
  const auto& rows = cache.rows;
  if (rows.empty()) {
    Ui::put(ci, {a.x, head_y + 52, a.w, 60}, T::t("contact_none"), 22, ui.CREAM, 3);
    return;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const Rect r{a.x, head_y + 52 + float(i) * kRowGap, a.w, kRowH};
    // The rows do not scroll: the list ends at the first one with less than 88 left, so neither a
    // row nor its tap area runs past the card.
    if (a.bottom() - r.y < kRowLeast) break;
    const MenuContact::Row& row = rows[i];
    ui._stagger(ci, int(i), r.center());
    ci.round_box(r, 16, row.state == 0 ? kFreshRow : ui.CREAM, row.state == 0 ? pal::GREEN_660 : ui.INK, 3);
    const Rect pill = ar ? Rect{r.x + 16, r.center().y - 18, row.pill_w, 36}
                         : Rect{r.right() - 16 - row.pill_w, r.center().y - 18, row.pill_w, 36};
    ci.round_box(pill, 18, row.state == 0 ? Ui::GREEN : row.state == 1 ? kAnswered : kAmber, ui.INK, 3);
    Ui::put(ci, pill, T::t(row.state == 0 ? "contact_new_answer" : row.state == 1 ? "contact_answered" : "contact_waiting"),
            kTagPx, Color::white(), 3);
    // The text starts beyond the pill in Arabic, where the pill stands at the left, and at the
    // row's own edge otherwise.
    const float tx = ar ? pill.right() + 16 : r.x + 20;
    const float tww = r.w - 40 - row.pill_w - 16;
    ui._line(ci, {tx, r.y + 8, tww, 30}, row.tag, kTagPx, kBrown, 800);
    ui._line(ci, {tx, r.y + 38, tww, 36}, row.last, kLastPx, row.team ? kTeamInk : ui.INK, 700);
    // A copy for the tap's action, which must not hold on to row: the cache it lives in is rebuilt
    // when the stamp changes.
    const int64_t id = row.id;
    ui._hit(r, [this, id] {
      this->open = id;
      ui._scroll = 0;
      menu_feel("tap");
    });
    // Undoes the row's entrance transform, so it does not carry over to the next row or whatever
    // is drawn after the list.
    ui._tf(ci, ui._pm);
  }
}

// ---- one thread

void MenuContact::_draw_contact_thread(Canvas& ci, const Rect& a, const Json& /*thread*/) {
  const bool ar = T::arabic();
  const MenuContact::Cache& c = cache;
  const Rect back = ar ? Rect{a.right() - kBackW, a.y, kBackW, kBackH} : Rect{a.x, a.y, kBackW, kBackH};
  ui._btn(ci, back, T::t("back"), Ui::BLUE, true, [this] {
    open = 0;
    ui._scroll = 0;
    menu_feel("tap");
  });
  ui._line(ci, ar ? Rect{a.x, a.y, a.w - kBackW - 20, kBackH} : Rect{a.x + kBackW + 20, a.y, a.w - kBackW - 20, kBackH},
           c.title, 28, ui.GOLD, 800, 4);
  // The messages, newest at the bottom.
  const Rect well = well_of(a);
  ci.round_box(well, 16, kWell, ui.INK, 3);
  const Rect area = bubbles_of(well);
  const int n = int(c.bubbles.size());
  // The most one can scroll still leaves the oldest message on show: five messages allow 4 * 70 =
  // 280, which skips four. Clamping the shared value itself keeps it from running on past the end.
  ui._scroll = std::clamp(ui._scroll, 0.0f, float(std::max(0, n - 1)) * kSkipPx);
  const int skip = std::min(n, int(ui._scroll / kSkipPx));
  const FontPtr f = Ui::font(700), fb = Ui::font(800);
  ci.push_clip(well);
  float bottom = area.bottom();
  bool cut = false;
  // Stacks upwards from the newest message not skipped, each bubble standing on the top of the one
  // before, so the lower end of the area is always filled first.
  for (int i = n - 1 - skip; i >= 0; --i) {
    const MenuContact::Bubble& b = c.bubbles[size_t(i)];
    // An older one still above leaves room for the mark that says so.
    const float top_least = i > 0 ? area.y + 26 : area.y;
    // The first bubble is drawn whatever its height, and the clip trims it; otherwise a very long
    // message could never be seen. Those above must fit whole. The 26 kept free puts the limit 36
    // below the well's top, just clear of the mark, which ends at 30.
    if (i < n - 1 - skip && bottom - b.h < top_least) {
      cut = true;
      break;
    }
    // True puts the bubble at the left: support's when not in Arabic, the player's own when in
    // Arabic.
    const bool start = b.team != ar;  // support at the reading side
    const Rect r{start ? area.x : area.right() - b.w, bottom - b.h, b.w, b.h};
    ci.round_box(r, 16, b.team ? kTeamBubble : ui.CREAM, ui.INK, 3);
    const Align al = ar ? Align::Right : Align::Left;
    if (fb) ci.text(*fb, kHeadPx, b.head, {r.x + 14, r.y + 24}, menu_style(b.team ? kTeamInk : kBrown, al, r.w - 28));
    if (f) {
      const TextStyle st = menu_style(ui.INK, al, r.w - 28);
      float y = r.y + 34 + 0.95f * kTextPx;
      for (const std::string& line : b.lines) {
        ci.text(*f, kTextPx, line, {r.x + 14, y}, st);
        y += c.line_h;
      }
    }
    bottom = r.y - kBubbleGap;
  }
  ci.pop_clip();
  if (cut) {
    const Rect mark{well.center().x - 30, well.y + 4, 60, 26};
    ci.round_box(mark, 13, pal::BROWN_800, ui.INK, 2);
    Ui::put(ci, mark, "…", 22, ui.GOLD, 0);
  }
  if (skip > 0) {
    // Reaches 8 below the well's edge, so it is drawn after the clip is lifted, and ends 2 above
    // the reply row.
    const Rect mark{well.center().x - 26, well.bottom() - 16, 52, 24};
    ci.round_box(mark, 12, pal::BROWN_800, ui.INK, 2);
    Ui::put(ci, mark, "▼", 18, ui.GOLD, 0);
  }
  // The reply row.
  Rect send, field;
  field_row({a.x, a.bottom() - kFieldH, a.w, kFieldH}, ar, send, field);
  ui._btn(ci, send, T::t("contact_send"), Ui::GREEN, !Contact::busy, [this] { _send_contact(); });
  ui.social._chat_field_at(ci, field, T::t("contact_hint"));
}

// ---- sending

void MenuContact::_send_contact() {
  // The words may still be parked if the field has not come up in this mode yet.
  std::string text;
  // The live field holds the words only while it is in this mode; otherwise they are taken from
  // the texts kept per mode. No length check is made here: a refusal comes back through done.
  if (ui._edit_mode == "contact") {
    text = ui._chat_edit.text();
  } else if (auto it = ui._edit_texts.find("contact"); it != ui._edit_texts.end()) {
    text = it->second;
  }
  // Asks the list again, as the open thread may have gone since the frame was drawn. In that case
  // the words start a new thread of the chosen kind.
  bool reply = false;
  if (open != 0)
    for (const Json& t : Contact::messages) reply = reply || json_int(t, "id", -1) == open;
  // done may run after this object is gone. The weak pointer tells it so without keeping the menu
  // alive, and must be tested before anything is reached through this.
  std::weak_ptr<int> alive = ui._life;
  auto done = [this, alive, text](const std::string& why) {
    if (alive.expired()) return;  // the lobby was rebuilt while the message was on its way
    // An empty reason means the message was sent. On any other the field is left as it was, so the
    // player can try again without retyping; a reason not known here is shown as being offline.
    if (!why.empty()) {
      menu_feel("tick");
      ui._say(T::t(why == "short" ? "contact_short" : why == "too_many" ? "contact_too_many" : "contact_offline"));
      return;
    }
    // Words typed while the message was on its way stay.
    if (ui._edit_mode == "contact") {
      // Clears only if the field still holds exactly what was sent, which is why the text is
      // captured by value. The parked copy goes too, or the sent words could come back with the
      // field.
      if (ui._chat_edit.text() == text) ui._chat_edit.clear();
      ui._edit_texts.erase("contact");
      ui._chat_edit.unfocus();
    } else if (auto it = ui._edit_texts.find("contact"); it != ui._edit_texts.end() && it->second == text) {
      it->second.clear();
    }
    ui._scroll = 0;
    menu_feel("reward");
    ui._say(T::t("contact_sent"));
  };
  if (reply) Contact::reply(open, text, std::move(done));
  else Contact::send(kind, text, std::move(done));
}

}  // namespace qv
