/*
 * Picks the advert unit for a place from the current platform's table, taking the platform from
 * Analytics unless an override is set.
 */
#include "ui/ad_units.hpp"

#include "game/analytics.hpp"

namespace qv {

AdUnits::Table AdUnits::IOS;
AdUnits::Table AdUnits::ANDROID;
const AdUnits::Table AdUnits::TEST = {
    {"android", "ca-app-pub-3940256099942544/5224354917"},
    {"ios", "ca-app-pub-3940256099942544/1712485313"},
};
std::string AdUnits::os_override;

std::string AdUnits::os() { return os_override.empty() ? Analytics::platform() : os_override; }

std::string AdUnits::unit(std::string_view slot, bool testing) {
  const std::string platform = os();
  if (platform != "ios" && platform != "android") return "";
  // The check above leaves only the two keys TEST holds, so at() finds its entry.
  if (testing) return TEST.at(platform);
  const Table& table = platform == "ios" ? IOS : ANDROID;
  auto it = table.find(slot);
  return it == table.end() ? "" : it->second;
}

}  // namespace qv
