#pragma once
// Input for one frame: an event queue (the window fills it from SDL; tests
// push into the same queue) and the state it leaves (fingers down, mouse,
// keys held). Positions are in content space.
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/vec2.hpp"

namespace qv {

// Keys by their SDL keycode value (letters and digits are their ASCII
// codes); the names below are the ones the game asks for.
namespace key {
constexpr int Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32, Delete = 127;
constexpr int Right = 0x4000004F, Left = 0x40000050, Down = 0x40000051, Up = 0x40000052;
constexpr int F1 = 0x4000003A, F12 = 0x40000045;
constexpr int LShift = 0x400000E1, LCtrl = 0x400000E0;
}  // namespace key

struct InputEvent {
  enum class Kind {
    TouchDown, TouchMove, TouchUp,  // `id` is the finger
    MouseDown, MouseUp, MouseMove, Wheel,
    KeyDown, KeyUp,                  // `key`, `repeat`
    Text,                            // `text` (UTF-8) typed into a focused field
    Quit, Resized, FocusLost, FocusGained
  };
  Kind kind = Kind::MouseMove;
  int64_t id = 0;      // finger id, mouse button (1 left, 2 middle, 3 right)
  Vec2 pos;            // content space
  Vec2 delta;          // motion, or wheel steps
  int key = 0;
  int scan = 0;  // physical key position (SDL scancode), whatever the layout
  bool repeat = false;
  std::string text;
};

class Input {
 public:
  // The window and tests push; begin_frame() moves the queue into events().
  void push(InputEvent e);
  void begin_frame();
  const std::vector<InputEvent>& events() const { return frame_; }

  // Test helpers that go through the same queue.
  void inject_touch(InputEvent::Kind k, int64_t finger, Vec2 pos);
  void inject_click(Vec2 pos, int button = 1);  // down and up
  void inject_key(int key, bool down = true);
  void inject_text(const std::string& utf8);

  // State after the events of this frame.
  const std::map<int64_t, Vec2>& touches() const { return touches_; }
  Vec2 mouse() const { return mouse_; }
  bool mouse_down(int button = 1) const { return buttons_.count(button) > 0; }
  bool key_down(int key) const { return keys_.count(key) > 0; }
  bool pressed(int key) const;  // went down this frame
  bool quit_requested() const { return quit_; }
  // Presses of this frame: touch downs and left-button downs.
  std::vector<Vec2> taps() const;

  // Text entry: the window turns the platform's text input on while active.
  void start_text(const std::string& initial = {});
  void stop_text();
  bool text_active() const { return text_active_; }
  // The field's text, edited by Text and Backspace events while active.
  const std::string& text() const { return text_; }
  void set_text(const std::string& t) { text_ = t; }

  // Height of the on-screen keyboard in content pixels (0 on desktop).
  float keyboard_height() const { return kb_height_; }
  void set_keyboard_height(float h) { kb_height_ = h; }

 private:
  void apply(const InputEvent& e);
  std::deque<InputEvent> queue_;
  std::vector<InputEvent> frame_;
  std::map<int64_t, Vec2> touches_;
  std::set<int> buttons_;
  std::set<int> keys_;
  Vec2 mouse_;
  bool quit_ = false;
  bool text_active_ = false;
  std::string text_;
  float kb_height_ = 0;
};

}  // namespace qv
