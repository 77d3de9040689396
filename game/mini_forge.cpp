/*
 * Draws each spot's wait and places from the generator, and replays those draws to list the
 * earliest times spots can light.
 */
#include "game/mini_forge.hpp"

namespace qv {

ForgeSpots::Draw ForgeSpots::draw(Rng& rng, double k) {
  Draw d{};
  d.wait = (EVERY0 + (EVERY1 - EVERY0) * k) * rng.randf_range(0.8, 1.2);
  for (double& p : d.places) p = rng.randf_range(LO, HI);
  return d;
}

std::vector<double> ForgeSpots::soonest(uint64_t seed, double round_time) {
  std::vector<double> out;
  if (round_time <= 0) return out;
  Rng rng(seed);
  for (double t = FIRST; t < round_time;) {
    out.push_back(t);
    // The places go unused here but must still be drawn to keep the generator in step.
    t += draw(rng, t / round_time).wait;
  }
  return out;
}

}  // namespace qv
