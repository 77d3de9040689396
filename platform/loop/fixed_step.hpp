#pragma once
// Fixed-step helper: frame time goes into an accumulator; each frame takes
// whole steps out of it, at most `max_steps`; the rest carries over, capped
// at one more frame's worth of steps so a long stall never runs away.
namespace qv {

class FixedStep {
 public:
  explicit FixedStep(double step = 1.0 / 30.0, int max_steps = 8) : step_(step), max_(max_steps) {}

  // Adds the frame time and returns how many steps to run now.
  int advance(double frame_dt);
  double step() const { return step_; }
  int max_steps() const { return max_; }
  void set_max_steps(int n) { max_ = n; }
  double carried() const { return acc_; }
  // Fraction of a step carried over (for drawing between steps).
  double alpha() const { return step_ > 0 ? (acc_ < step_ ? acc_ / step_ : 1.0) : 0.0; }
  void reset() { acc_ = 0; }

 private:
  double step_;
  int max_;
  double acc_ = 0;
};

}  // namespace qv
