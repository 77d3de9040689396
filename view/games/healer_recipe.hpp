#pragma once
// The healer's minigame: five ingredient bowls, each with its colour, icon
// and note. The recipe is played, one bowl lighting and sounding after the
// other; then the player taps the bowls in the same order. A remedy comes
// back one ingredient longer; a wrong bowl spoils it and a shorter one is dealt.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "game/mini/hakeem.hpp"
#include "view/games/mini_sounds.hpp"
#include "view/games/minigame.hpp"

namespace qv {

class HealerRecipe : public MiniGame {
 public:
  struct Bowl {
    std::string_view name;
    Color col;
    double hz;
  };
  static constexpr std::array<Bowl, 5> BOWLS = {{{"mint", Color::rgb(0x3FB35A), 293.66},
                                                 {"saffron", Color::rgb(0xF08A1E), 349.23},
                                                 {"honey", pal::AMBER_370, 392.0},
                                                 {"rose", Color::rgb(0xF06C9B), 440.0},
                                                 {"seed", Color::rgb(0x3A3A44), 523.25}}};
  using Rules = mini::hakeem::Rules;
  static constexpr int START_LEN = Rules::START_LEN, RATE = 22050, NOTE_SAMPLES = int(0.9 * RATE), PLAYERS = 6;
  static constexpr double GAP = Rules::GAP, REST = Rules::REST, REST_SPOILT = 1.1, REACH = 62.0;
  static constexpr Color POT = Color::rgb(0x7FC7B8), MURKY = Color::rgb(0x4A4048);
  enum Phase { REST_PHASE, SHOW, TURN };

  std::vector<int> recipe;
  Phase phase = REST_PHASE;
  double phase_t = REST;
  int shown = 0;
  int done = 0;
  std::array<float, 5> lit{};
  std::array<std::vector<int16_t>, 5> samples;
  std::array<ClipPtr, 5> notes;
  std::unique_ptr<MiniSounds> players;
  Color potion = POT;
  MaterialPtr potion_mat;
  std::array<std::shared_ptr<MeshInstance>, 4> bubbles;
  double delay = 0.5;  // the autoplay's
  double _wall = 0;    // the bubbles bob by it in every state
  int _lit_count = 0;  // notes sounded (tests, benchmarks)

  void _setup() override;
  void _play(double dt) override;
  void _waiting(double dt) override { _fade(dt); }
  void _after(double dt) override { _fade(dt); }
  void _reset() override;
  void press(Vec2 at) override;
  void draw_play(Canvas& ci) override;
  void autoplay(double dt) override;

  // A new recipe of n bowls from the layout generator.
  void deal(int n);
  void extend();
  double step_time() const;
  void light(int i);
  void put_in(int i);
  Vec2 bowl_at(int i) const;
  Vec2 cauldron() const;
  static std::vector<int16_t> note(double hz);

 protected:
  void exiting_tree() override;

 private:
  int _draw_bowl();
  void _fade(double dt);
  void _scene();
  static void _icon(Canvas& ci, int i, Vec2 c, float s);
};

}  // namespace qv
