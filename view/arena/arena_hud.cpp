// The arena heads-up layer's state, its touch and key model, and its small
// painters (banner, countdown, the play line). The landing map is in
// arena_hud_land.cpp.
#include "view/arena/arena_hud.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/gfx/canvas.hpp"
#include "platform/input/input.hpp"
#include "sim/defs.hpp"
#include "core/format.hpp"
#include "text/text.hpp"
#include "ui/transition.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_view.hpp"

namespace qv {

ArenaHud::ArenaHud() {
  for (const auto& def : Defs::UNITS) {
    const std::string id(def.id);
    // The fighter portraits sit beside the ui folder, as the squad layer finds them.
    const auto file = Ui::asset_dir() / "portraits" / (id + ".png");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) continue;
    if (TexturePtr t = Ui::picture(file)) portraits[id] = t;
  }
}

void ArenaHud::attach(ArenaView* v) { view = v; }

void ArenaHud::banner(const std::string& text, Color col) {
  _banner = text;
  _banner_col = col;
  _banner_age = 0.0;
}

void ArenaHud::match_over() {
  watching_ = false;
  _result_age = std::max(_result_age, 0.6);
}

void ArenaHud::finished(int winner) {
  _result = winner;
  _result_age = 0.0;
  move_dir_ = {};
  aim_vec_ = {};
  aiming_.clear();
}

void ArenaHud::update(double dt) {
  _clock += dt;
  _banner_age += dt;
  for (auto& [what, age] : _refused) age += dt;
  if (_result > -2) _result_age += dt;
  // Held keys steer whenever no finger holds the stick.
  if (_joy_touch == -1) {
    auto held = [&](int a, int b) { return _keys.count(a) || _keys.count(b); };
    Vec2 d{float(held('d', key::Right)) - float(held('a', key::Left)),
           float(held('s', key::Down)) - float(held('w', key::Up))};
    const float l = d.length();
    if (l > 0.0f || keys_move_) move_dir_ = l > 0.0f ? d / l : Vec2{};
    keys_move_ = l > 0.0f;
  }
}

// ---- input ----------------------------------------------------------------------------

void ArenaHud::input(const Input& in) {
  if (!view || Transition::busy) return;
  using K = InputEvent::Kind;
  for (const InputEvent& e : in.events()) {
    switch (e.kind) {
      case K::TouchDown: raw_ = true; _down(e.id + 1, e.pos); break;
      case K::TouchMove: _move(e.id + 1, e.pos); break;
      case K::TouchUp: _up(e.id + 1); break;
      case K::MouseDown:
        raw_ = true;
        if (e.id == 1) _down(0, e.pos);
        if (e.id == 3) view->great({});
        break;
      case K::MouseMove: _move(0, e.pos); break;
      case K::MouseUp:
        if (e.id == 1) _up(0);
        break;
      case K::KeyDown:
        _keys.insert(e.key);
        if (!e.repeat) _key(e.key);
        break;
      case K::KeyUp: _keys.erase(e.key); break;
      case K::FocusLost: _keys.clear(); break;
      default: break;
    }
  }
}

bool ArenaHud::press(Vec2 at) {
  if (raw_) return false;  // the raw events already carried this press
  _down(-100, at);
  _up(-100);
  return true;
}

void ArenaHud::_key(int k) {
  if (!view) return;
  if (k == key::Escape) {
    view->leave();
    return;
  }
  if (view->phase == "land") {
    if (k == key::Return || k == key::Space) view->land_ready();
    return;
  }
  if (view->phase != "play") return;
  switch (k) {
    case key::Space: view->strike({}); break;
    case 'q': view->great({}); break;
    case 'e': view->kit(); break;
    case 'r': view->use_tool(); break;
    case key::LShift: view->tumble(); break;
    default: break;
  }
}

void ArenaHud::_down(int64_t finger, Vec2 p) {
  if (!view || view->final_blow() >= 0.0) return;
  const std::string& ph = view->phase;
  // The exit mark, in every phase past the pick while no result shows.
  if (ph != "pick" && _result == -2 && _exit_rect().contains(p)) {
    view->feedback->play("tap", 0.0f);
    view->leave();
    return;
  }
  // Until the results screen comes, a press after the winner's show leaves.
  if (ph == "over" && _result_age > ArenaView::WIN_SHOW) {
    view->leave();
    return;
  }
  if (ph == "pick" || ph == "search") return;
  if (ph == "land") {
    if (_land_go_rect().contains(p)) {
      view->land_ready();
      return;
    }
    if (_land_map_rect().contains(p) && _land_touch == -1) {
      _land_touch = finger;
      _land_tap(p);
    }
    return;
  }
  if (ph != "play" || _result > -2) return;
  if (p.x < size.x * 0.5f) {
    if (_joy_touch == -1) {
      _joy_touch = finger;
      _joy_origin = p;
      _joy_pos = p;
    }
  } else if (_aim_touch == -1) {
    _aim_touch = finger;
    _aim_origin = p;
    _aim_pos = p;
    _aim_far = false;
    aiming_ = "attack";
    aim_vec_ = {};
  }
}

void ArenaHud::_move(int64_t finger, Vec2 p) {
  if (finger == _joy_touch) {
    _joy_pos = p;
    Vec2 d = p - _joy_origin;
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

// ---- painting ---------------------------------------------------------------------------

void ArenaHud::draw(Canvas& c, Vec2 s) {
  size = s;
  if (!view) return;
  const std::string& ph = view->phase;
  if (ph == "land" && view->brawl) {
    _draw_land(c, *view->brawl);
  } else if (ph == "count") {
    _draw_count(c);
  } else if (ph == "play" || ph == "over") {
    _draw_play(c);
  }
  if (ph != "pick" && _result == -2) {
    const Rect x = _exit_rect();
    c.round_box(x, 12.0f, Color(0.07f, 0.05f, 0.03f, 0.55f), Ui::CREAM.with_alpha(0.8f), 2.0f);
    Ui::mark(c, x.center(), 13.0f, "x", Ui::CREAM);
  }
  _draw_banner(c);
}

void ArenaHud::_draw_banner(Canvas& c) {
  if (_banner.empty() || _banner_age > BANNER_LIFE) return;
  const float a = float(std::clamp((BANNER_LIFE - _banner_age) / 0.3, 0.0, 1.0));
  const Rect r{size.x * 0.5f - 380.0f, size.y * 0.22f, 760.0f, 64.0f};
  c.round_box(r, 16.0f, Color(0.07f, 0.05f, 0.03f, 0.7f * a));
  Ui::put(c, r, _banner, 30, _banner_col.with_alpha(a), 3.0f);
}

void ArenaHud::_draw_count(Canvas& c) {
  const int n = int(std::ceil(std::max(0.0, view->count_left)));
  if (n <= 0) return;
  const Rect r{size.x * 0.5f - 80.0f, size.y * 0.5f - 90.0f, 160.0f, 160.0f};
  Ui::put(c, r, std::to_string(n), 120, Ui::CREAM, 6.0f, true);
}

void ArenaHud::_draw_play(Canvas& c) {
  const Brawl* b = view->brawl;
  if (!b) return;
  // The play frame comes with its own layer; meanwhile one line of the battle's state.
  std::string line;
  if (b->last_mode()) {
    line = qv::format(T::t("ar_left"), b->standing());
  } else {
    line = std::to_string(b->team_gems(view->my_team)) + " : " + std::to_string(b->team_gems(view->my_team ^ 1));
  }
  const Rect top{size.x * 0.5f - 200.0f, 14.0f, 400.0f, 52.0f};
  c.round_box(top, 14.0f, Color(0.07f, 0.05f, 0.03f, 0.62f));
  Ui::put(c, top, line, 28, Ui::CREAM, 3.0f);
  // The player's health under the line, filling from the left in both languages.
  if (const Brawl::Hero* me = view->my_hero(); me && me->alive && me->unit && !view->demo) {
    const float k = float(std::clamp(me->unit->hp / std::max(1.0, me->unit->max_hp), 0.0, 1.0));
    const Rect bar{size.x * 0.5f - 150.0f, 74.0f, 300.0f, 16.0f};
    c.round_box(bar, 8.0f, Color(0.07f, 0.05f, 0.03f, 0.7f), Ui::INK, 2.0f);
    if (k > 0.0f)
      c.round_box({bar.x + 2, bar.y + 2, (bar.w - 4) * k, bar.h - 4}, 6.0f,
                  k < 0.3f ? Color::rgb(0xE0483A) : Color::rgb(0x4CC96A));
  }
  if (view->phase == "over") {
    const bool won = view->celebrating() || (_result >= 0 && _result == view->my_team && !b->last_mode());
    const Rect r{size.x * 0.5f - 300.0f, size.y * 0.4f, 600.0f, 96.0f};
    const char* key = won ? (b->duo ? "ar_last_pair" : "ar_win") : (_result == -1 && !b->last_mode() ? "ar_draw" : "ar_lose");
    Ui::put(c, r, T::t(key), 64, won ? Ui::GOLD : Ui::CREAM, 5.0f, true);
  }
}

}  // namespace qv
