#pragma once
// A single-line text field of the menu, fed by the frame's input events:
// typed text, paste, caret by arrows and by touch, Backspace and Delete,
// submit on Enter, focus lost, a clear button. A letter is a base character
// with the marks that follow it (Arabic vowel signs), so the length limit and
// the caret never split one. Laid out right to left in Arabic.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/signal.hpp"
#include "platform/geom/types.hpp"
#include "ui/palette.hpp"

namespace qv {

class Canvas;
class Input;
struct InputEvent;

class TextField {
 public:
  // Looks; the name field and the chat field differ in these.
  Color ink = pal::INK;
  Color hint_col = pal::SAND_480;
  Color fill = pal::CREAM;
  Color border = pal::GOLD;
  float border_w = 4, radius = 16, margin = 18;
  int px = 30;
  bool display_font = true;
  bool centred = true;

  Rect rect;
  bool visible = false;
  std::string placeholder;
  size_t limit = 14;  // letters
  bool clear_btn = true;  // the clear button while focused with text

  Signal<> submitted;   // Enter while focused
  Signal<> focus_lost;  // the focus went away (not by hide())

  const std::string& text() const { return text_; }
  // Replaces the text (cut to the limit) and puts the caret at the end.
  void set_text(std::string_view t);
  void clear() { set_text({}); }
  size_t letters() const { return starts_.size(); }
  size_t caret() const { return caret_; }  // in letters from the text's start
  void set_caret(size_t c) { caret_ = c < letters() ? c : letters(); }

  bool focused() const { return focused_; }
  void focus();
  // Takes the focus; `tell` emits focus_lost.
  void unfocus(bool tell = true);
  void show() { visible = true; }
  void hide();

  // One input event; true when the field took it. Touches inside the box
  // focus it and place the caret; the clear button empties it.
  bool event(const InputEvent& e);
  // Inserts typed or pasted text at the caret (line breaks and tabs become
  // blanks; broken UTF-8 bytes are dropped; what passes the limit is cut).
  void insert(std::string_view utf8);
  void backspace();
  void del();
  void left();   // on screen: toward the left edge
  void right();

  // The clear button's rectangle (at the field's line end).
  Rect clear_rect() const;
  void draw(Canvas& ci) const;

  // Splits UTF-8 into letters: the byte offset where each begins.
  static void letter_starts(std::string_view s, std::vector<size_t>& out);
  // Valid UTF-8 only, line breaks as blanks.
  static std::string clean(std::string_view s);

 private:
  void reindex();
  size_t byte_at(size_t letter) const { return letter < starts_.size() ? starts_[letter] : text_.size(); }
  float caret_x(size_t letter) const;
  size_t letter_at_x(float x) const;
  bool rtl() const;

  std::string text_;
  std::vector<size_t> starts_;
  size_t caret_ = 0;
  bool focused_ = false;
  bool ctrl_ = false;
};

}  // namespace qv
