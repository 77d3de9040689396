#pragma once
// The daily streak as the client sees it: the save's "days" section that the
// backend's progress writes, read against the clock (days begin at 00:00
// UTC+3), the claim of the milestone rewards due and a developer mode that
// makes up a streak on the device. Process-wide, never instanced.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace qv {

class Streak {
 public:
  Streak() = delete;

  static constexpr const char* KEY = "days";

  static bool faked;

  static bool live();
  static Json record();
  static int64_t day_of(int64_t t);
  static int64_t today();
  static int64_t day_left();
  static int64_t missed();
  static bool alive();
  static int64_t count();
  static bool kept_today();
  static int64_t guards();
  static int64_t guards_to_spend();
  static int next_milestone();
  static Json due();
  static bool claimable();
  static Json kept();
  // The results screens' streak line for a battle: "" unless today's kept day
  // came from that battle; else the first of: the milestone reached, a guard
  // saved the streak, a new streak begins, a guard was earned; "" as well
  // when the battle's league note already reports places gained.
  static std::string note(std::string_view match, bool league_passed = false);
  static Json claim();
  static void fake(int n, bool today_kept = true, int guards_held = 1);
};

}  // namespace qv
