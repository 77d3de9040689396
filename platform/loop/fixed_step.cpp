#include "platform/loop/fixed_step.hpp"

#include <cmath>

namespace qv {

int FixedStep::advance(double frame_dt) {
  if (!(frame_dt > 0) || !std::isfinite(frame_dt) || step_ <= 0) return 0;
  acc_ += frame_dt;
  // A small tolerance so 1/30 s frames give exactly one step each.
  int n = int(std::floor(acc_ / step_ + 1e-9));
  if (n > max_) n = max_;
  acc_ -= n * step_;
  if (acc_ < 0) acc_ = 0;
  // The rest carries over, but never more than one more frame's worth of
  // steps: a long stall must not make every later frame run the limit.
  if (acc_ > max_ * step_) acc_ = max_ * step_;
  return n;
}

}  // namespace qv
