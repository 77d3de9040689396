#pragma once
// The advertising unit of each advert place, per platform.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace qv {

class AdUnits {
 public:
  AdUnits() = delete;

  using Table = std::map<std::string, std::string, std::less<>>;

  // Place -> live unit id of the game's own advertising account. Filled from
  // the build's configuration at start-up; a place without an id loads no
  // live advert.
  static Table IOS;
  static Table ANDROID;
  // Platform -> the advertising network's public rewarded test unit.
  static const Table TEST;

  // "android" or "ios" on phones, else the platform's name ("linux", "web").
  // Tests and developer probes may pretend to be a phone through os_override.
  static std::string os();
  static std::string os_override;

  // The unit for a place: "" off the phones; the platform's TEST unit when
  // testing, else its table's unit ("" for a place not in the table).
  static std::string unit(std::string_view slot, bool testing);
};

}  // namespace qv
