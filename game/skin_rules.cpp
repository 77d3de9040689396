/*
 * Answers questions about skins by scanning one fixed table, and keeps no state of its own.
 * Finding a fighter's row comes first: the conversions between skin id and tier build on it and
 * turn an unknown fighter into -1 or an empty id. Filtering a save down to worn skins leans on
 * that tier check, while the random set for a bot squad reads the table directly.
 */
#include "game/skin_rules.hpp"

#include <algorithm>
#include <cmath>

namespace qv {

const SkinRules::Row* SkinRules::row(std::string_view fighter) {
  for (const auto& r : LIST) {
    if (r.fighter == fighter) return &r;
  }
  return nullptr;
}

int SkinRules::tier(std::string_view fighter, std::string_view skin) {
  const Row* r = row(fighter);
  if (!r || skin.empty()) return -1;
  for (size_t i = 0; i < r->skins.size(); ++i) {
    if (r->skins[i] == skin) return static_cast<int>(i);
  }
  return -1;
}

std::string_view SkinRules::skin_at(std::string_view fighter, int t) {
  const Row* r = row(fighter);
  if (!r || t < 0 || t >= static_cast<int>(r->skins.size())) return "";
  return r->skins[static_cast<size_t>(t)];
}

// The cuts don't add up: tier 1 with both flags takes the larger, 0.25, so pct is 75 and the price
// 900 * 75 / 100 = 675. An out-of-range tier is clamped, not refused.
int SkinRules::price(int t, bool offered, bool featured) {
  t = std::clamp(t, 0, static_cast<int>(PEARLS.size()) - 1);
  double cut = 0.0;
  if (offered) cut = std::max(cut, UNLOCK_OFF);
  if (featured) cut = std::max(cut, FEATURE_OFF);
  // Whole pearls times whole per cent, so no float rounding can shave a pearl.
  const int64_t pct = 100 - static_cast<int64_t>(std::lround(cut * 100.0));
  return static_cast<int>(PEARLS[static_cast<size_t>(t)] * pct / 100);
}

int SkinRules::earn_login(int day) {
  return EARN_LOGIN[static_cast<size_t>(std::clamp(day, 1, 7) - 1)];
}

SkinRules::Set SkinRules::worn_of(const Json& skins) {
  Set out;
  if (!skins.is_object()) return out;
  for (auto it = skins.begin(); it != skins.end(); ++it) {
    const Json& rec = it.value();
    // A bad record is skipped alone; the other fighters still count.
    if (!rec.is_object()) continue;
    std::string on = json_str(rec, "on");
    if (on.empty() || tier(it.key(), on) < 0) continue;
    const Json& own = json_list(rec, "own");
    bool owned = std::any_of(own.begin(), own.end(),
                             [&](const Json& s) { return s.is_string() && s.get<std::string>() == on; });
    if (owned) out[it.key()] = on;
  }
  return out;
}

SkinRules::Set SkinRules::showcase(Rng& rng) {
  Set out;
  if (rng.randf() >= SHOW_CHANCE) return out;
  // One tier for the whole squad: u = 0.7 misses 0.68 but is under 0.92, so everyone wears tier 1.
  double u = rng.randf();
  int t = 2;
  if (u < SHOW_TIERS[0]) {
    t = 0;
  } else if (u < 0.92) {  // SHOW_TIERS[0] + SHOW_TIERS[1], kept exact
    t = 1;
  }
  for (const auto& r : LIST) out[std::string(r.fighter)] = std::string(r.skins[static_cast<size_t>(t)]);
  return out;
}

}  // namespace qv
