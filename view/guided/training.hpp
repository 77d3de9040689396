#pragma once
// The training ground: one unlocked fighter tried without risk. Two rows of
// buttons at the top call in monsters, add copies, hand out spells and coins,
// clear the field, start over or leave. Nothing is paid or recorded.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geom/types.hpp"
#include "view/guided/tutorial.hpp"

namespace qv {

class Training : public Tutorial {
 public:
  static constexpr int MAX_UNITS = 9;
  static constexpr int MAX_MONSTERS = 36;
  static constexpr Color RED = Color::rgb(0xD2493C), BLUE = Color::rgb(0x2B7FC8);
  static constexpr float BUTTON_H = 52.0f, ROW1_Y = 16.0f, ROW2_Y = 74.0f, GAP = 8.0f;
  // The monsters a red button calls, or empty.
  static std::vector<std::string_view> GROUP(std::string_view key);

  struct Button {
    std::string key;
    Rect rect;
    std::string label;
    Color col;
  };

  Training(MatchView& screen, std::string fighter);

  std::string id;
  std::map<std::string, double, std::less<>> _pressed;
  bool _greeted = false;
  int _came_with = 0;

  std::string name() const override { return "training"; }
  bool busy() const override { return false; }
  void update(double dt) override;
  bool has_target() const override { return false; }
  bool tap(MatchHudApi& hud, Vec2 pos) override;
  void finish() override;
  void draw(Canvas& c) override;

  std::vector<Button> buttons() const;
  void press(std::string_view key);
  // The squad's living unfused units of the fighter.
  int loose() const;
  // The living monsters of the wild team (crates do not count).
  int foes() const;

 private:
  void _show_coins(int n);
  void _join();
  void _call(std::string_view key);
  void _clear();
  void _reset();
  // The rows and their label sizes, rebuilt only when what they show changes.
  struct Drawn {
    float w = -1.0f;
    bool ar = false;
    int loose = -1;
    std::vector<Button> rows;
    std::vector<int> px;
  };
  Drawn drawn_;
  const Drawn& _drawn();
};

}  // namespace qv
