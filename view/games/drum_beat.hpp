#pragma once
// The drummer's minigame: doum and tak notes fall down two lanes toward
// their circles; the left half of the screen strikes doum, the right tak.
// The chart and what a note pays (game/mini/tabbal, for the backend to count)
// hold three rhythms, each faster; three drum sounds made once.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/mini/tabbal.hpp"
#include "view/games/mini_sounds.hpp"
#include "view/games/minigame.hpp"

namespace qv {

class DrumBeat : public MiniGame {
 public:
  using Rules = mini::tabbal::Rules;
  static constexpr double LEAD = Rules::LEAD, TRAVEL = 1.25, PERFECT = 0.06, GOOD = 0.14, WINDOW = 0.2;
  static constexpr int RATE = 22050;
  static constexpr Color DOUM = Color::rgb(0xD9483A), TAK = pal::GOLD;
  enum Kind { SOUND_DOUM, SOUND_TAK, SOUND_RIQ };

  struct Note {
    double t = 0;
    int lane = 0;
    bool done = false;
    bool seen = false;  // autoplay: err and skip are drawn
    double err = 0;
    bool skip = false;
  };
  using Section = mini::tabbal::Deal::Section;

  double song = 0;
  std::vector<Note> notes;
  std::vector<double> ticks;
  std::vector<Section> sections;
  size_t _tick_i = 0, _sec_i = 0;
  std::string _banner;
  double _banner_t = 0;
  std::array<float, 2> _pulse{0, 0};
  float _bounce = 0;
  glm::vec3 _base_scale{1.0f};
  std::array<std::vector<int16_t>, 3> _samples;
  std::array<ClipPtr, 3> _sounds;
  std::unique_ptr<MiniSounds> _players;
  std::array<std::shared_ptr<MeshInstance>, 3> _fire;
  std::shared_ptr<PointLight> _fire_light;
  double _wall = 0;  // drives the flames' flicker in every state
  // What was struck and sounded (tests, benchmarks).
  int _strikes = 0;

  void _setup() override;
  void _play(double dt) override;
  void _waiting(double dt) override { _animate(dt); }
  void _after(double dt) override { _animate(dt); }
  void _finished() override;
  void _reset() override;
  std::string _music() override { return ""; }
  void press(Vec2 at) override;
  void draw_play(Canvas& ci) override;
  void autoplay(double dt) override;

  void build_chart();
  void strike(int lane);
  Vec2 hit_point(int lane) const;
  static std::vector<int16_t> _drum(Kind kind);
  void _voice(Kind kind, float db);
  void _animate(double dt);
  void _scene();
};

}  // namespace qv
