// The arena heads-up layer's input: raw touches by finger (the mouse's left
// button is one more finger), the routing of a press, the two thumb sticks
// and the keys by their physical place.
#include <algorithm>
#include <cmath>

#include "game/social.hpp"
#include "platform/input/input.hpp"
#include "text/text.hpp"
#include "ui/share_card.hpp"
#include "ui/transition.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/arena/arena_view.hpp"

namespace qv {

namespace {

// The mouse's finger: touch fingers are numbered from 1 (platform id + 1).
constexpr int64_t MOUSE = 0;

// Physical key places (SDL scancodes).
namespace scan {
// The letters run in alphabetical order from A = 4, and scan_of relies on it when it adds a
// letter's offset: 'd' is 3 after 'a', so 4 + 3 gives D = 7.
constexpr int A = 4, D = 7, E = 8, F = 9, G = 10, H = 11, Q = 20, R = 21, S = 22, W = 26;
constexpr int Space = 44, Right = 79, Left = 80, Down = 81, Up = 82;
constexpr int LCtrl = 224, LShift = 225, RCtrl = 228, RShift = 229;
}  // namespace scan

bool near(Vec2 p, Vec2 c, float r) { return (p - c).length() < r; }

}  // namespace

int ArenaHud::scan_of(const InputEvent& e) {
  if (e.scan != 0) return e.scan;
  // Injected keys carry only a keycode: letters map to their place on a
  // US board, and SDL's extended keycodes are their scancode with bit 30 set.
  if (e.key >= 'a' && e.key <= 'z') return scan::A + (e.key - 'a');
  if (e.key >= 'A' && e.key <= 'Z') return scan::A + (e.key - 'A');
  if (e.key == key::Space) return scan::Space;
  if (e.key == key::Return) return 40;
  if (e.key == key::Escape) return 41;
  // SDL's keycode for the right arrow is 0x4000004F; clearing bit 30 leaves 79, which is
  // scan::Right.
  if (e.key & (1 << 30)) return e.key & ~(1 << 30);
  return 0;
}

void ArenaHud::input(const Input& in) {
  if (!view || Transition::busy) return;
  using K = InputEvent::Kind;
  for (const InputEvent& e : in.events()) {
    switch (e.kind) {
      case K::TouchDown:
        raw_ = true;
        // The + 1 keeps touch id 0 apart from MOUSE, so a touch and the mouse can hold the stick
        // and the aim side by side.
        _down(e.id + 1, e.pos);
        break;
      case K::TouchMove: _move(e.id + 1, e.pos); break;
      case K::TouchUp: _up(e.id + 1); break;
      case K::MouseDown:
        raw_ = true;
        if (e.id == 1) _down(MOUSE, e.pos);
        break;
      case K::MouseMove: _move(MOUSE, e.pos); break;
      case K::MouseUp:
        if (e.id == 1) _up(MOUSE);
        break;
      case K::KeyDown: {
        const int s = scan_of(e);
        _keys.insert(s);
        // A held key sends KeyDown again and again. The set ignores the second insert, and this
        // test stops one long press from striking or rolling repeatedly.
        if (!e.repeat) _key(s);
        break;
      }
      case K::KeyUp: _keys.erase(scan_of(e)); break;
      // A key released while another window has the focus may send no KeyUp here, and the hero
      // would keep walking.
      case K::FocusLost: _keys.clear(); break;
      default: break;
    }
  }
}

// Sends a whole press, down and up, through the same routing as finger -100, which differs from -1
// (no finger). On the attack half it ends as a strike with a zero aim. Once raw_ is set it
// declines, or one tap would count twice.
bool ArenaHud::press(Vec2 at) {
  if (raw_) return false;  // the raw events already carried this press
  _down(-100, at);
  _up(-100);
  return true;
}

// Opposite keys cancel, and a letter held with its arrow still counts as 1. The result has unit
// length or is zero: D with W gives (1, -1), length 1.414, so (0.707, -0.707), no faster than a
// straight walk.
Vec2 ArenaHud::_key_move() const {
  auto held = [&](int a, int b) { return float(_keys.count(a) || _keys.count(b)); };
  const Vec2 d{held(scan::D, scan::Right) - held(scan::A, scan::Left),
               held(scan::S, scan::Down) - held(scan::W, scan::Up)};
  const float l = d.length();
  return l > 0.0f ? d / l : Vec2{};
}

// Keys strike with a zero vector, the same value that a tap without a drag produces in _up.
// Writing 0 into _press restarts that button's press age.
void ArenaHud::_key(int s) {
  if (view && (view->phase == "pick" || view->phase == "search")) {
    _pick_key(s);
    return;
  }
  if (!view || view->phase != "play") return;
  switch (s) {
    case scan::Space:
      _press["attack"] = 0.0;
      view->strike({});
      break;
    case scan::F:
    case scan::E:
      _press["super"] = 0.0;
      view->great({});
      break;
    case scan::Q:
    case scan::H:
      _press["kit"] = 0.0;
      view->kit();
      break;
    case scan::G:
    case scan::R: view->use_tool(); break;
    case scan::LShift:
    case scan::RShift:
    case scan::LCtrl:
    case scan::RCtrl:
      _press["roll"] = 0.0;
      view->tumble();
      break;
    default: break;
  }
}

// The order of the tests decides who gets the press: leaving, then the phase's own screen, then
// the small buttons, and last the two halves of the screen. A button moved below the half-screen
// test could start an attack aim instead.
void ArenaHud::_down(int64_t finger, Vec2 p) {
  if (!view || view->final_blow() >= 0.0) return;
  const std::string& ph = view->phase;
  MatchFeedback& fb = *view->feedback;
  if (ph != "pick" && _result == -2 && _exit_rect().contains(p)) {
    fb.play("tap");
    view->leave();
    return;
  }
  if (ph == "pick") {
    _pick_tap(p);
    return;
  }
  if (ph == "search") {
    if (_search_cancel_rect().contains(p)) {
      fb.play("tap");
      view->cancel_search();
    }
    return;
  }
  if (_result > -2) {
    _result_press(p);
    return;
  }
  if (ph == "land") {
    if (_land_go_rect().contains(p)) {
      fb.play("tap");
      view->land_ready();
    } else if (_land_map_rect().contains(p)) {
      _land_touch = finger;
      _land_tap(p);
    }
    return;
  }
  if (ph != "play") return;
  const Brawl::Hero* me = view->my_hero();
  const bool alive = me && me->alive;
  const bool last = view->brawl && view->brawl->last_mode();
  // A press beside the open emotes falls through to the controls below and leaves the row open.
  if (_emote_open > 0.0) {
    for (int i = 0; i < int(EMOTES.size()); ++i) {
      if (!_emote_rect(i).contains(p)) continue;
      const std::size_t w = std::size_t(EMOTES[std::size_t(i)]);
      view->say_word(std::string(T::arabic() ? Social::EMOTE_POOL[w] : Social::EMOTE_POOL_EN[w]));
      _emote_open = 0.0;
      _emote_cd = 2.5;
      return;
    }
  }
  if (!view->demo && near(p, _emote_at(), EMOTE_HIT)) {
    if (_emote_cd <= 0.0 && alive) {
      _emote_open = _emote_open > 0.0 ? 0.0 : 4.0;
      fb.play("tap", -6.0f);
    }
    return;
  }
  if (near(p, _roll_at(), ROLL_HIT)) {
    _press["roll"] = 0.0;
    view->tumble();
    return;
  }
  if (last && near(p, _kit_at(), KIT_HIT)) {
    _press["kit"] = 0.0;
    view->kit();
    return;
  }
  if (last && near(p, _tool_at(), TOOL_HIT)) {
    view->use_tool();
    return;
  }
  auto take_aim = [&](const char* kind) {
    _aim_touch = finger;
    _aim_origin = _aim_pos = p;
    _aim_far = false;
    aiming_ = kind;
    aim_vec_ = {};
  };
  if (near(p, _super_at(), SUPER_HIT)) {
    _press["super"] = 0.0;
    // One finger aims at a time. A second press on the super button during an aim is refused, as
    // is one with power below 1 or a dead hero.
    if (alive && me->power >= 1.0 && _aim_touch == -1)
      take_aim("super");
    else
      refused("super");
    return;
  }
  if (p.x > size.x * 0.5f) {
    if (alive && _aim_touch == -1) {
      _press["attack"] = 0.0;
      take_aim("attack");
    }
    return;
  }
  if (_joy_touch == -1) {
    _joy_touch = finger;
    _joy_origin = _joy_pos = p;
  }
}

void ArenaHud::_result_press(Vec2 p) {
  MatchFeedback& fb = *view->feedback;
  if (watching_) {
    const auto w = _watch_rects();
    if (view->backed < 0 && view->brawl && !view->brawl->over && _champ_rect().contains(p)) {
      view->back_knight();  // it sounds and buzzes itself
    } else if (w[0].contains(p)) {
      fb.play("tap");
      view->watch_next();
    } else if (w[1].contains(p)) {
      fb.play("tap");
      watching_ = false;
    }
    return;
  }
  if (_result_age <= RESULT_DEAF) return;
  if (_can_watch() && _watch_rect().contains(p)) {
    fb.play("tap");
    watching_ = true;
  } else if (_share_ok() && _share_rect().contains(p)) {
    fb.play("tap");
    ShareCard::share(*view, _share_data());
  } else if (_again_rect().contains(p)) {
    fb.play("tap");
    fb.feel("tap");
    view->play_again.emit();
  } else if (_lobby_rect().contains(p)) {
    fb.play("tap");
    view->back_to_menu.emit();
  }
}

void ArenaHud::_move(int64_t finger, Vec2 p) {
  if (finger == _joy_touch) {
    _joy_pos = p;
    Vec2 d = p - _joy_origin;
    // The stick's origin trails a finger that goes beyond its ring. With the finger 1.5 radii to
    // the right, the origin moves half a radius right and d is exactly JOY_R long, so turning back
    // responds at once.
    if (d.length() > JOY_R) {
      _joy_origin = p - d / d.length() * JOY_R;
      d = p - _joy_origin;
    }
    const Vec2 v = d / JOY_R;
    move_dir_ = v.length() > 0.18f ? v : Vec2{};
  } else if (finger == _land_touch) {
    _land_tap(p);
  } else if (finger == _aim_touch) {
    _aim_pos = p;
    Vec2 a = (p - _aim_origin) / AIM_R;
    // The aim grows with the drag up to length 1 and is zero inside the dead zone. _aim_far
    // remembers that it once left that zone, which lets _up tell a plain tap from an aim brought
    // back to cancel.
    if (a.length() > 1.0f) a = a / a.length();
    aim_vec_ = a.length() >= AIM_DEAD ? a : Vec2{};
    if (aim_vec_.length() > 0.0f) _aim_far = true;
  }
}

void ArenaHud::_up(int64_t finger) {
  if (finger == _land_touch) {
    _land_touch = -1;
    return;
  }
  if (finger == _joy_touch) {
    _joy_touch = -1;
    move_dir_ = {};
    return;
  }
  // A finger that holds neither stick, map nor aim ends here, so lifting it cannot release someone
  // else's aim.
  if (finger != _aim_touch) return;
  _aim_touch = -1;
  const std::string kind = aiming_;
  aiming_.clear();
  if (view) {
    if (_aim_far && aim_vec_.length() == 0.0f) {
      view->feedback->play("tick", -8.0f);  // out of the dead zone and back in: called off
    } else if (kind == "attack") {
      view->strike(aim_vec_);
    } else if (kind == "super") {
      view->great(aim_vec_);
    }
  }
  aim_vec_ = {};
}

}  // namespace qv
