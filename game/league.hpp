#pragma once
// The weekly league as the client sees it: the league record that the
// backend's progress writes into the save, the group table and the friends'
// table fetched from the backend, the week and its time left, zones and gaps
// to a place, the claim of an ended week's prize, and a developer mode that
// makes up a whole league on the device. Process-wide, never instanced.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace qv {

class League {
 public:
  League() = delete;

  static constexpr std::string_view SEEN_TIP = "lg_week_";

  // Called once with the fetch's outcome, on the main thread.
  using Done = std::function<void(bool ok)>;

  static Json view;        // the last league view ("result" of {"do": "league"})
  static Json friends;     // rows of the last friends' table
  static int64_t fetched_at;
  static bool busy;
  static bool faked;

  static bool live();
  static bool on();
  static const Json& record();  // the save's league record (empty object when none)
  static int tier();
  static std::string id();
  static std::string name_key(int t = -1);
  static int64_t week_of(int64_t t);
  static int64_t week_start(int64_t w);
  static int64_t now();
  static int64_t left();
  static int64_t points();
  static int up_places(int t = -1);
  static int down_places(int t = -1);
  static Json prize(int place, int t = -1);
  static std::string zone(int place);
  static const Json& rows();
  static int place();
  static int64_t to_place(int p);
  static const Json& gain();  // the last battle's gain once it is done, else empty
  static Json ended();
  static bool claimable();
  static void mark_seen();
  static Json claim();
  static void fetch(Done done = {});
  static void fetch_friends(Done done = {});
  static void refresh(bool with_friends = false);
  static void fake(int tier, int at = 9, int64_t pts = 180, std::string_view ended = "", int ended_place = 2);
  // Leaves the developer mode and forgets the fetched tables.
  static void clear();
};

}  // namespace qv
