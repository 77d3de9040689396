#include "sim/brawl_driver.hpp"

#include <algorithm>

#include "core/qmath.hpp"

namespace qv {

void BrawlDriver::step() {
  if (actor_) actor_(*b_);
  b_->step(Defs::TICK);
  ++steps_;
  if (sink_)
    for (size_t i = 0; i < b_->events.size(); ++i) sink_(b_->events[i]);
  b_->events.clear();
}

int BrawlDriver::run(int max_steps) {
  int n = 0;
  while (n < max_steps && !b_->over) {
    step();
    ++n;
  }
  return n;
}

void BrawlScript::land(Brawl& b) {
  if (b.mode != "last") return;
  // The match server's order, so a battle of one seed lands alike offline and
  // online: every spot first (a duo's odd partner then beside the even one),
  // then each knight's late start from the battle's own generator.
  const size_t n = b.knights.size();
  std::vector<Vec2> at(n), taken;
  for (size_t i = 0; i < n; ++i) {
    at[i] = b.landing_spot(taken);
    taken.push_back(at[i]);
  }
  if (b.duo)
    for (size_t i = 1; i < n; i += 2) at[i] = b.landing_near(at[i - 1]);
  for (size_t i = 0; i < n; ++i) b.land(b.knights[i]->idx, at[i], b.rng.randf() * LATE);
}

void BrawlScript::act(Brawl& b) {
  const size_t n = b.knights.size();
  if (ways_.size() != n) {
    ways_.assign(n, Vec2{});
    turns_.assign(n, 0);
  }
  for (size_t i = 0; i < n; ++i) {
    const Brawl::Hero& h = *b.knights[i];
    if (!h.alive || !h.unit) continue;
    const int idx = h.idx;
    // A wander that changes now and then, pulled into the storm's next square.
    if (--turns_[i] <= 0) {
      const double a = rng_.randf() * m::TAU;
      ways_[i] = Vec2(m::cos(a), m::sin(a));
      turns_[i] = 15 + int(rng_.randi() % 45u);
    }
    Vec2 way = ways_[i];
    if (b.mode == "last" && !b.safe_next(h.unit->pos, 3.0) && !b.zones.empty()) {
      const auto& z = b.zones[size_t(std::min<int>(b.zone_i, int(b.zones.size()) - 1))];
      way = (z.c - h.unit->pos).normalized();
    }
    b.set_move(idx, way);
    if (h.down) continue;
    const Brawl::Hero* foe = b.nearest_enemy(h, 9.0);
    const double r = rng_.randf();
    if (foe && foe->unit) {
      const Vec2 aim = foe->unit->pos - h.unit->pos;
      if (b.can_super(idx) && r < 0.3)
        b.use_super(idx, aim);
      else if (b.can_fire(idx))
        b.fire(idx, aim);
    }
    const double g = rng_.randf();
    if (g < 0.01 && b.can_roll(idx)) b.roll(idx, way);
    if (g > 0.99 && b.can_tool(idx)) b.use_tool(idx, way * 5.0);
    if (h.unit->hp < h.unit->max_hp * 0.5 && b.can_kit(idx)) b.use_kit(idx);
    if (!h.oath.empty() || h.offers.empty() || g < 0.9) continue;
    b.swear(idx, h.offers[rng_.randi() % uint32_t(h.offers.size())]);
  }
}

}  // namespace qv
