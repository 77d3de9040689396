/*
 * A one-line text field that stores UTF-8 bytes but counts its caret and its limit in letters, a
 * letter being a character plus the marks that follow it. starts_ holds the byte offset where each
 * letter begins and must match text_ whenever the caret is turned into a byte position, so each
 * edit rebuilds it. event() turns touches, typed text and keys into those edits, while drawing and
 * touch placement share caret_x.
 */
#include "view/menu/text_field.hpp"

#include <algorithm>

#include "platform/gfx/canvas.hpp"
#include "platform/input/input.hpp"
#include "platform/os/device.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

constexpr int kRCtrl = 0x400000E4;
constexpr int kKeyV = 'v';
constexpr int kHome = 0x4000004A, kEnd = 0x4000004D, kKpEnter = 0x40000058;

// Length of the UTF-8 sequence at s[i], or 0 when it is broken.
size_t seq_len(std::string_view s, size_t i) {
  // The top bits of the lead byte give the length: 0xD8 >> 5 is 6, so two bytes. A stray
  // continuation byte matches no case and yields 0, as does a sequence cut off by the end of the
  // text.
  const auto c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

// Checks nothing itself, so n must come from seq_len, or be 1. The bytes D9 8E give (0x19 << 6) |
// 0x0E = 0x64E, which is_mark counts as a mark.
uint32_t decode(std::string_view s, size_t i, size_t n) {
  const auto b = [&](size_t k) { return uint32_t(static_cast<unsigned char>(s[i + k])); };
  switch (n) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

// Marks that belong to the letter before them.
bool is_mark(uint32_t cp) {
  // The joiner 0x200D sticks to the letter before it, but the character after it still begins a
  // letter of its own.
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x0610 && cp <= 0x061A) || (cp >= 0x064B && cp <= 0x065F) ||
         cp == 0x0670 || (cp >= 0x06D6 && cp <= 0x06DC) || (cp >= 0x06DF && cp <= 0x06E4) ||
         (cp >= 0x06E7 && cp <= 0x06E8) || (cp >= 0x06EA && cp <= 0x06ED) || cp == 0x200D ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

}  // namespace

std::string TextField::clean(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t n = seq_len(s, i);
    if (n == 0) {
      // Skipping a single byte lets reading resume at the next whole character, so one broken byte
      // doesn't take its neighbours with it.
      ++i;
      continue;
    }
    const char c = s[i];
    // Line breaks and tabs become spaces because the field has one line; other control characters
    // below 0x20 are dropped.
    if (n == 1 && (c == '\n' || c == '\r' || c == '\t')) out += ' ';
    else if (n > 1 || static_cast<unsigned char>(c) >= 0x20) out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

// An "e", the two-byte accent U+0301 and an "a" give the offsets 0 and 3. A mark at the very start
// has no letter to join and counts as one.
void TextField::letter_starts(std::string_view s, std::vector<size_t>& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    size_t n = seq_len(s, i);
    if (n == 0) n = 1;
    // A broken byte is stepped over alone and treated as U+FFFD, which is no mark, so it counts as
    // a letter.
    const uint32_t cp = n > 1 || static_cast<unsigned char>(s[i]) < 0x80 ? decode(s, i, n) : 0xFFFD;
    if (out.empty() || !is_mark(cp)) out.push_back(i);
    i += n;
  }
}

void TextField::reindex() { letter_starts(text_, starts_); }

// Going through insert gives the new text the same cleaning and limit as typing, and leaves the
// caret behind it. The old offsets and caret must be reset first, since insert reads both.
void TextField::set_text(std::string_view t) {
  text_.clear();
  starts_.clear();
  caret_ = 0;
  insert(t);
}

void TextField::insert(std::string_view utf8) {
  const std::string add = clean(utf8);
  if (add.empty()) return;
  std::vector<size_t> starts, after;
  letter_starts(add, starts);
  const size_t at = byte_at(caret_);
  // The longest head of the insert that keeps the field within its limit
  // (a mark typed after a letter joins it and costs nothing).
  for (size_t k = starts.size() + 1; k-- > 0;) {
    const std::string_view head = std::string_view(add).substr(0, k < starts.size() ? starts[k] : add.size());
    if (head.empty()) return;
    std::string next = text_;
    next.insert(at, head);
    letter_starts(next, after);
    if (after.size() <= limit || after.size() <= letters()) {
      // Growth is measured on the joined text, not on the insert: an accent typed after "e" leaves
      // one letter, so the caret's number stays the same while its byte offset moves past the
      // accent.
      const size_t grew = after.size() - letters();
      text_ = std::move(next);
      starts_ = after;
      caret_ = std::min(letters(), caret_ + grew);
      return;
    }
  }
}

void TextField::backspace() {
  if (caret_ == 0) return;
  // The span between two letter starts covers the letter's marks too, so one press removes both.
  const size_t a = byte_at(caret_ - 1), b = byte_at(caret_);
  text_.erase(a, b - a);
  --caret_;
  reindex();
}

void TextField::del() {
  if (caret_ >= letters()) return;
  const size_t a = byte_at(caret_), b = byte_at(caret_ + 1);
  text_.erase(a, b - a);
  reindex();
}

bool TextField::rtl() const { return T::arabic(); }

void TextField::left() {
  // Arabic runs from right to left, so moving left on screen means moving on to a later letter.
  if (rtl()) set_caret(caret_ + 1);
  else if (caret_ > 0) --caret_;
}

void TextField::right() {
  if (rtl()) {
    if (caret_ > 0) --caret_;
  } else {
    set_caret(caret_ + 1);
  }
}

void TextField::focus() { focused_ = true; }

void TextField::unfocus(bool tell) {
  if (!focused_) return;
  // Focus is dropped before the signal goes out, so a listener that calls unfocus again returns at
  // once.
  focused_ = false;
  if (tell) focus_lost.emit();
}

void TextField::hide() {
  visible = false;
  // Unlike unfocus(true), hiding drops the focus without emitting focus_lost.
  focused_ = false;
}

Rect TextField::clear_rect() const {
  const float s = std::min(rect.h - 12, 40.0f);
  const float x = rtl() ? rect.x + 6 : rect.right() - s - 6;
  return {x, rect.y + (rect.h - s) / 2, s, s};
}

namespace {
FontPtr field_font(bool display) { return display ? Ui::display() : Ui::font(700); }
}  // namespace

float TextField::caret_x(size_t letter) const {
  FontPtr f = field_font(display_font);
  if (!f) return rect.x;
  const float full = text_width(*f, text_, px);
  const float pre = text_width(*f, std::string_view(text_).substr(0, byte_at(letter)), px);
  const float inner = rect.w - 2 * margin;
  // Arabic text ends at the right margin and the caret is counted back from there: with the right
  // edge at 300, a margin of 10 and 30 of text before the caret, it stands at 260.
  float start = centred ? rect.x + margin + (inner - full) / 2 : (rtl() ? rect.right() - margin - full : rect.x + margin);
  return rtl() ? start + full - pre : start + pre;
}

size_t TextField::letter_at_x(float x) const {
  size_t best = 0;
  float bd = 1e9f;
  // The loop includes the position after the last letter, so a touch beyond the text puts the
  // caret at its end.
  for (size_t i = 0; i <= letters(); ++i) {
    const float d = std::abs(caret_x(i) - x);
    if (d < bd) bd = d, best = i;
  }
  return best;
}

bool TextField::event(const InputEvent& e) {
  using K = InputEvent::Kind;
  if (!visible) return false;
  switch (e.kind) {
    case K::TouchDown:
    case K::MouseDown: {
      // A press outside is left to others and doesn't take the focus away here.
      if (!rect.contains(e.pos)) return false;
      if (clear_btn && !text_.empty() && clear_rect().contains(e.pos)) {
        clear();
        focus();
        return true;
      }
      focus();
      caret_ = letter_at_x(e.pos.x);
      return true;
    }
    case K::Text:
      if (!focused_) return false;
      insert(e.text);
      return true;
    case K::KeyUp:
      if (e.key == key::LCtrl || e.key == kRCtrl) ctrl_ = false;
      return false;
    case K::KeyDown: {
      // Ctrl is followed before the focus test, so a Ctrl already held when the field gains focus
      // still works for pasting.
      if (e.key == key::LCtrl || e.key == kRCtrl) ctrl_ = true;
      // A focused field swallows the keys it has no use for, except Escape and Tab, which are
      // passed on. A repeating Return is swallowed too, without submitting again.
      if (!focused_) return false;
      if (e.key == key::Backspace) backspace();
      else if (e.key == key::Delete) del();
      else if (e.key == key::Left) left();
      else if (e.key == key::Right) right();
      else if (e.key == kHome) caret_ = 0;
      else if (e.key == kEnd) caret_ = letters();
      else if (ctrl_ && e.key == kKeyV) insert(Device::get().clipboard());
      else if ((e.key == key::Return || e.key == kKpEnter) && !e.repeat) submitted.emit();
      else return e.key != key::Escape && e.key != key::Tab;
      return true;
    }
    default:
      return false;
  }
}

void TextField::draw(Canvas& ci) const {
  if (!visible) return;
  ci.round_box(rect, radius, fill, border, border_w);
  FontPtr f = field_font(display_font);
  if (!f) return;
  const bool empty = text_.empty();
  const std::string_view s = empty ? std::string_view(placeholder) : std::string_view(text_);
  TextStyle st;
  st.color = empty ? hint_col : ink;
  st.width = rect.w - 2 * margin;
  st.align = centred ? Align::Center : (rtl() ? Align::Right : Align::Left);
  const float base = rect.y + rect.h / 2 + f->ascent(px) * 0.36f;
  ci.push_clip(rect);
  ci.text(*f, px, s, {rect.x + margin, base}, st);
  if (focused_) {
    // Empty and centred: the caret stands where typing begins, just before
    // the hint (its right end in Arabic), never across it.
    float cx = empty ? (rtl() ? rect.right() - margin : rect.x + margin) : caret_x(caret_);
    if (empty && centred) {
      // For a hint 80 wide the caret stands 44 from the centre; a hint wider than the field is
      // counted only up to the inner width.
      const float hw = std::min(st.width, text_width(*f, s, px));
      cx = rtl() ? rect.center().x + hw / 2 + 4 : rect.center().x - hw / 2 - 4;
    }
    ci.fill_rect({cx - 1.5f, rect.y + rect.h * 0.2f, 3, rect.h * 0.6f}, ink);
  }
  ci.pop_clip();
  if (clear_btn && !empty && focused_) {
    const Rect c = clear_rect();
    ci.circle(c.center(), c.w * 0.38f, hint_col.with_alpha(0.8f));
    Ui::mark(ci, c.center(), c.w * 0.16f, "x", Color::white());
  }
}

}  // namespace qv
