#pragma once
// The frame every lobby panel draws in, and the drawing kit it lends them
// (menu_kit.cpp): the screen's size, the frame clock, the hit list and the
// presses, the menu's colours, painters and formatters. `MenuUi` is this
// frame with its panels; a panel draws as `ui._btn(ci, ...)`.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "platform/geom/types.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx/texture.hpp"
#include "ui/fx2d.hpp"
#include "ui/palette.hpp"

namespace qv {

class Canvas;

// The menu's text style: a colour, alignment, wrap width and an ink outline.
TextStyle menu_style(Color c, Align a = Align::Center, float width = 0, float outline = 0);
// A press's feel: the device's haptic and its sound.
void menu_feel(std::string_view what);

class MenuFrame {
 public:
  using Action = std::function<void()>;
  struct Hit {
    Rect rect;
    Action action;
  };

  // ---- the menu's short names for palette colours (its gold is SAFFRON) and the life of its notes
  static constexpr Color INK = pal::INK, CREAM = pal::CREAM, GOLD = pal::SAFFRON,
                         RED = pal::RED, GREY = pal::GREY;
  static constexpr float TOAST_LIFE = 1.6f, CHEER_LIFE = 2.4f;
  static Color chest_glow(std::string_view kind);
  static float chest_size(std::string_view kind);

  void set_size(Vec2 s) { size_ = s; }
  Vec2 size() const { return size_; }

  // ---- the hit list: one rectangle and one action per live control, where it rests
  void _hit(const Rect& r, Action a);
  void _tf(Canvas& ci, const Affine& m);

  // ---- painters
  int _roll(std::string_view key, double target);
  float _enter(int i, float delay = 0.1f) const;
  void _stagger(Canvas& ci, int i, Vec2 centre, std::string_view key = "");
  Rect _tile(Canvas& ci, const Rect& r, std::string_view name, std::string_view piece = "tile_wood", float slide = 0);
  void _btn(Canvas& ci, const Rect& r, std::string_view text, Color colour, bool enabled, Action a, int px = 24);
  void _tab(Canvas& ci, const Rect& r, std::string_view text, bool on, Action a);
  void _progress(Canvas& ci, const Rect& r, float frac, std::string_view text, Color colour = pal::GOLD);
  void _card_bar(Canvas& ci, const Rect& r, float frac, std::string_view text);
  void _dot(Canvas& ci, Vec2 c);
  void _chest_icon(Canvas& ci, Vec2 c, float s, bool open = false, std::string_view kind = "wood");
  void _stat(Canvas& ci, const Rect& r, int i, Color accent, std::string_view value, std::string_view label);
  void _para(Canvas& ci, const Rect& r, std::string_view text, int px, Color colour, int weight = 700);
  void _chips(Canvas& ci, Vec2 centre, const std::vector<std::pair<std::string, Color>>& items, int px = 17);
  void _head(Canvas& ci, const Rect& r, std::string_view text, Color colour);
  void _line(Canvas& ci, const Rect& r, std::string_view text, int px, Color colour, int weight = 800,
             float outline = 0, bool far = false);
  void _side_card(Canvas& ci, const Rect& r, std::string_view title);
  void _face_disc(Canvas& ci, Vec2 c, float r, std::string_view face, Color fill, std::string_view frame = "");
  void _badge(Canvas& ci, Vec2 c, float r, std::string_view badge, Color color);
  void _bubble(Canvas& ci, Vec2 c, Vec2 size, Color colour, float side);
  void _glass(Canvas& ci, Vec2 c, float r);
  void _lock(Canvas& ci, Vec2 c, float s);
  void _priced(Canvas& ci, const Rect& face, std::string_view text, int price, int px);
  void _ribbon(Canvas& ci, const Rect& r, Color colour);
  void _burst(Canvas& ci, Vec2 c, float r, Color colour, float turn);
  void _rays(Canvas& ci, Vec2 c, float r, Color colour, float turn, int n = 12);
  void _shockwave(Canvas& ci, Vec2 c, float r, Color colour, float at);
  void _stamp(Canvas& ci, std::string_view key, Vec2 c, std::string_view text, int px, Color colour, float width);
  bool _big_art(Canvas& ci, std::string_view id, const Rect& area, Color tint = Color::white());
  void _shield(Canvas& ci, Vec2 c, float r, std::string_view league, bool lit = true);
  void _gear(Canvas& ci, Vec2 c, float r, Color colour);
  void _hand(Canvas& ci, Vec2 at);
  static std::vector<Vec2> _round_poly(const Rect& r, float radius);
  void _clipped(Canvas& ci, const std::vector<Vec2>& poly, const std::vector<Vec2>& shape, Color colour);
  // The fighter's portrait in a square, or a drawn head while the picture
  // is missing.
  void _portrait(Canvas& ci, std::string_view id, const Rect& square, Color tint = Color::white());
  // Pictures: the packaged skin picture (painted, else the skins' splash), remembered.
  TexturePtr _skin_tex(std::string_view id, std::string_view skin);

  // ---- formatters
  static int _fit_px(std::string_view text, int px, int least, float width);
  static std::string _time_left(int64_t seconds);
  static std::string _clock_text(int64_t seconds);
  static std::string _span(int64_t seconds);
  static std::string _reward_text(const Json& reward);
  static std::string _thousands(int64_t n);
  // Opens a page in the system browser only when it is an https address; anything else is refused with a log line.
  static bool _open_web(std::string_view url);
  // [first, shown] of a scrolled list; clamps and writes back `_scroll`.
  std::pair<int, int> _window(const Rect& area, float row_h, int count, bool from_end);

  // ---- what the kit and the panels read each frame
  std::map<std::string, TexturePtr, std::less<>> portraits, splash;
  float _clock = 0, _age = 0, _dt = 0.016f;
  Affine _pm, _cur_tf;
  std::vector<Hit> _hits;
  std::map<std::string, float, std::less<>> _press, _bumps, _numbers;
  Fx2D _fx;
  float _scroll = 0;
  std::string _panel;  // the open panel's key; empty: the home screen
  float _panel_t = 0;  // how long it has been open
  char buf_[64] = {};  // scratch for short formatted keys and numbers

 protected:
  MenuFrame() = default;
  ~MenuFrame() = default;
  Vec2 size_ = {1280, 720};

 private:
  std::map<std::string, TexturePtr, std::less<>> skin_tex_;
};

}  // namespace qv
