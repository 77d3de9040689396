/*
 * Answers twist questions by scanning the constant tables: the lookup by id feeds the fit test,
 * the fit test feeds the per-mode list, and the draw picks from that list with the caller's random
 * stream.
 */
#include "sim/brawl_rules.hpp"

#include "core/rng.hpp"
#include "sim/defs.hpp"

namespace qv {

static_assert([] {
  for (size_t i = 0; i < BrawlRules::TWISTS.size(); ++i) {
    if (BrawlRules::TWISTS[i].id != BrawlRules::TWIST_ORDER[i]) return false;
  }
  return true;
}(), "twist rows follow the twist order");

const BrawlRules::Twist* BrawlRules::twist(std::string_view id) {
  for (const auto& t : TWISTS) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

bool BrawlRules::twist_fits(std::string_view id, std::string_view mode) {
  const Twist* t = twist(id);
  return t && t->fits(mode);
}

std::vector<std::string_view> BrawlRules::twists_of(std::string_view mode) {
  std::vector<std::string_view> out;
  for (auto id : TWIST_ORDER) {
    if (twist_fits(id, mode)) out.push_back(id);
  }
  return out;
}

std::string_view BrawlRules::twist_draw(std::string_view mode, Rng& rng) {
  // The roll comes before the mode is looked at, so a mode without twists still uses one randf.
  if (rng.randf() >= Defs::MOD_CHANCE) return "";
  std::vector<std::string_view> pool;
  for (auto id : twists_of(mode)) {
    if (id != TWIST_UNDRAWN) pool.push_back(id);
  }
  if (pool.empty()) return "";
  return pool[rng.randi() % pool.size()];
}

}  // namespace qv
