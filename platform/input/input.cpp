/*
 * Turns queued events into per-frame state: begin_frame() replaces the previous frame's list with
 * everything queued and applies each event in arrival order. The inject helpers only queue, so
 * their effect shows after the next begin_frame(). State reflects the end of the frame, while
 * pressed() and taps() scan its events, so a press released within the same frame still counts.
 */
#include "platform/input/input.hpp"

namespace qv {

void Input::push(InputEvent e) { queue_.push_back(std::move(e)); }

void Input::begin_frame() {
  frame_.clear();
  while (!queue_.empty()) {
    frame_.push_back(std::move(queue_.front()));
    queue_.pop_front();
    apply(frame_.back());
  }
}

namespace {
// Drops the last UTF-8 character.
void pop_utf8(std::string& s) {
  // UTF-8 continuation bytes have the form 10xxxxxx: for C3 A9, A9 goes and the loop continues,
  // then C3 goes and ends it.
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}
}  // namespace

void Input::apply(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::TouchDown:
    case K::TouchMove: touches_[e.id] = e.pos; break;
    case K::TouchUp: touches_.erase(e.id); break;
    case K::MouseDown: buttons_.insert(int(e.id)); mouse_ = e.pos; break;
    case K::MouseUp: buttons_.erase(int(e.id)); mouse_ = e.pos; break;
    case K::MouseMove: mouse_ = e.pos; break;
    case K::KeyDown:
      keys_.insert(e.key);
      // Repeats are not filtered here, unlike in pressed(), so a held Backspace keeps deleting.
      if (text_active_ && e.key == key::Backspace) pop_utf8(text_);
      break;
    case K::KeyUp: keys_.erase(e.key); break;
    case K::Text:
      if (text_active_) text_ += e.text;
      break;
    case K::Quit: quit_ = true; break;
    // Releases may not arrive once focus is gone, so held state is dropped; otherwise a key could
    // stay down. Mouse position and text remain.
    case K::FocusLost:
      keys_.clear();
      buttons_.clear();
      touches_.clear();
      break;
    default: break;
  }
}

void Input::inject_touch(InputEvent::Kind k, int64_t finger, Vec2 pos) {
  InputEvent e;
  e.kind = k;
  e.id = finger;
  e.pos = pos;
  push(e);
}

void Input::inject_click(Vec2 pos, int button) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseDown;
  e.id = button;
  e.pos = pos;
  push(e);
  e.kind = InputEvent::Kind::MouseUp;
  push(e);
}

void Input::inject_key(int k, bool down) {
  InputEvent e;
  e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
  e.key = k;
  push(e);
}

void Input::inject_text(const std::string& utf8) {
  InputEvent e;
  e.kind = InputEvent::Kind::Text;
  e.text = utf8;
  push(e);
}

bool Input::pressed(int k) const {
  for (const auto& e : frame_)
    if (e.kind == InputEvent::Kind::KeyDown && e.key == k && !e.repeat) return true;
  return false;
}

std::vector<Vec2> Input::taps() const {
  std::vector<Vec2> out;
  for (const auto& e : frame_)
    if (e.kind == InputEvent::Kind::TouchDown || (e.kind == InputEvent::Kind::MouseDown && e.id == 1))
      out.push_back(e.pos);
  return out;
}

void Input::start_text(const std::string& initial) {
  text_active_ = true;
  text_ = initial;
}

void Input::stop_text() { text_active_ = false; }

}  // namespace qv
