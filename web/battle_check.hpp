#pragma once
// One squad battle with a bot on every squad, for a seed and a map, run in
// slices so a browser frame never waits on the whole battle. The native tool
// and the web page print the same line, so the two builds can be compared.
#include <cstdint>
#include <memory>
#include <string>

namespace qv {

class Sim;
class BattleDriver;

class BattleCheck {
 public:
  BattleCheck(int64_t seed, std::string map);
  ~BattleCheck();

  // Runs at most `max_steps` more steps; true once the battle is over.
  bool advance(int max_steps);
  bool over() const;
  int steps() const;
  uint64_t signature() const;
  // "battle <map> seed <seed> steps <n> signature <16 hex digits>"
  std::string line() const;
  // Time spent inside `advance`, in milliseconds (a reported figure).
  double step_ms() const { return step_us_ / 1000.0; }

 private:
  int64_t seed_;
  std::string map_;
  std::unique_ptr<Sim> sim_;
  std::unique_ptr<BattleDriver> driver_;
  int64_t step_us_ = 0;
};

}  // namespace qv
