/*
 * Runs a simulated battle in slices: callers repeat advance until it returns true, then read line,
 * which combines the driver's step count with the sim's signature.
 */
#include "web/battle_check.hpp"

#include <cinttypes>
#include <cstdio>

#include "core/clock.hpp"
#include "sim/battle_driver.hpp"
#include "sim/sim.hpp"

namespace qv {

BattleCheck::BattleCheck(int64_t seed, std::string map) : seed_(seed), map_(std::move(map)) {
  Sim::Options opts;
  opts.map = map_;
  sim_ = std::make_unique<Sim>(seed_, -1, opts);
  // Built from *sim_, so the sim has to exist first.
  driver_ = std::make_unique<BattleDriver>(*sim_, seed_);
}

// Defined here because unique_ptr needs the complete Sim and BattleDriver types to delete them.
BattleCheck::~BattleCheck() = default;

bool BattleCheck::advance(int max_steps) {
  // A finished battle returns before the clock is read, so further calls add no time.
  if (sim_->over) return true;
  const int64_t start = clock::mono_usec();
  driver_->run(max_steps);
  step_us_ += clock::mono_usec() - start;
  return sim_->over;
}

bool BattleCheck::over() const { return sim_->over; }
int BattleCheck::steps() const { return driver_->steps(); }
uint64_t BattleCheck::signature() const { return sim_->signature(); }

std::string BattleCheck::line() const {
  char buf[160];
  std::snprintf(buf, sizeof buf, "battle %s seed %" PRId64 " steps %d signature %016" PRIx64, map_.c_str(), seed_,
                steps(), signature());
  return buf;
}

}  // namespace qv
