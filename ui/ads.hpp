#pragma once
// Rewarded adverts: the player may watch one for a small gift. Asks for
// consent, starts the advertising service, keeps one advert loaded per
// place, shows it, tells the caller whether the reward was earned, and gets
// from the backend the ad tickets with which it checks that an advert paid
// for a reward. Process-wide, static state only; main loop only.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "platform/os/ad_service.hpp"

namespace qv {

class Ads {
 public:
  Ads() = delete;

  using Done = std::function<void(bool earned)>;
  using Table = std::map<std::string, std::string, std::less<>>;

  static constexpr std::array<std::string_view, 4> PLACES = {"extra_try", "reroll", "revive",
                                                             "double_bag"};
  // Ticket purpose of the places whose reward the backend grants.
  static const Table PURPOSE;
  // Least wait after a failed load before a place loads again.
  static constexpr int64_t RETRY_MS = 30000;

  // --- Wiring, set by the app shell before start().
  // Project settings read here: "talvek/ads_on" and "talvek/ads_live"
  // (false when absent).
  static Json project;
  // Debug builds always use the network's test units.
  static bool debug_build;
  // The advertising service; null means the build's own stand-in
  // (AdService::desktop(): not present).
  static AdService* service;
  // The master audio bus's mute switch, wired to the mixer at start-up.
  // Unwired, the master is taken as not muted and left alone.
  struct MasterMute {
    std::function<bool()> get;
    std::function<void(bool muted)> set;
  };
  static MasterMute master_mute;
  // Developer flags: "--adtest" and "--adprivacy".
  static bool forced;
  static bool privacy_test;

  // --- State.
  static bool started;
  static bool waking;
  static bool awake;
  // True while an advert is on screen; callers start none meanwhile.
  static bool showing;
  // Inside a show's done: the ticket that went with that advert ("" none).
  static std::string last_ticket;
  static std::map<std::string, std::shared_ptr<RewardedAd>, std::less<>> loaded;
  static std::set<std::string, std::less<>> loading;
  static std::map<std::string, int64_t, std::less<>> next_load;  // ms of the monotonic clock
  // Held ticket per place; "" while one is being fetched.
  static Table tickets;

  static bool live();
  static bool switched_on();
  static bool available();
  // Once, at start-up: consent (when required), then the service starts.
  static void start();
  static bool privacy_needed();
  static void privacy_open();
  static bool ready(std::string_view place);
  // False, with nothing shown, while another advert shows or when none is
  // loaded for the place (which then loads one when it may). True when the
  // advert was handed to the service: done(earned) then runs exactly once,
  // when it closes or fails to show.
  static bool show(std::string_view place, Done done);
  // The app shell calls this when the app comes back to the foreground. A
  // show that ended without any callback from the service would leave the
  // game silent: the master mute goes back as it was. The reward still waits
  // for the service's callback.
  static void app_resumed();

  static void _wake();
  static void _load(std::string_view place);
  static void _ticket(std::string_view place);
  // Back to a fresh run (tests); wiring and flags stay.
  static void _reset();

 private:
  static AdService& svc();
  static int64_t now_ms();
};

}  // namespace qv
