#include "game/mini/haddad.hpp"

#include "game/mini/round.hpp"

namespace qv::mini::haddad {

Deal::Draw Deal::draw(Rng& rng, double k) {
  Draw d{};
  d.wait = (Rules::EVERY0 + (Rules::EVERY1 - Rules::EVERY0) * k) * rng.randf_range(0.8, 1.2);
  for (double& p : d.places) p = rng.randf_range(Rules::LO, Rules::HI);
  return d;
}

std::vector<double> Deal::soonest(uint64_t seed, double round_time) {
  std::vector<double> out;
  if (round_time <= 0) return out;
  Rng rng(seed);
  for (double t = Rules::FIRST; t < round_time;) {
    out.push_back(t);
    t += draw(rng, t / round_time).wait;
  }
  return out;
}

// The try's seed deals the spots; at the soonest, each is struck white-hot
// for the top heat's points the moment it lights, the combo rising from the
// first (spots come under a second apart, well inside its 2.5 s). The count
// is the spots struck: no more than light up.
int64_t bound(int64_t seed, int64_t count) {
  const auto spots = int64_t(Deal::soonest(uint64_t(seed), MiniGames::round_of("haddad")->time).size());
  if (count > spots) return -1;
  return Rules::HEAT.front().points * combo_sum(count < 0 ? spots : count);
}

}  // namespace qv::mini::haddad
