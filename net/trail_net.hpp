#pragma once
// The trail's state as the trail page shows it, run starts, reports of
// finished runs and what the last run gave. With server-owned progress all
// of it goes through the backend's social procedure; without a backend the
// same operations run on the device through the save's trail functions.
// Static state only, main thread only; waits run on the frame loop.
#include <cstdint>
#include <functional>
#include <string>

#include "core/json.hpp"
#include "platform/loop/loop.hpp"

namespace qv {

class TrailNet {
 public:
  TrailNet() = delete;

  using Got = std::function<void(const Json&)>;
  static constexpr double READ_EVERY = 30.0;
  static constexpr int END_ATTEMPTS = 4;
  static constexpr double END_RETRY = 1.5;
  static constexpr double AD_WAIT = 2.0;
  // From this wait on the report stops asking for the doubled payout.
  static constexpr int UNDOUBLE_AFTER = 8;
  // A backend that never stops answering "ad_wait" can't hold a report
  // forever: past this many waits they count as attempts.
  static constexpr int WAITS_MAX = 12;

  static Json state;  // {} until first built or read
  static bool busy;
  static std::string why;
  static Json given;  // {} = nothing to show
  static std::string shown;  // "", "on" or "off": developer override of counts()
  static FrameLoop* loop;    // null: the game's loop

  // Brings `state` up to date; done (optional) runs when nothing more will change.
  static void refresh(bool now = false, std::function<void()> done = {});
  static Json trail();
  static bool counts();
  // done gets the run config, or {} with `why` set.
  static void start(int chapter, bool daily, int revenge, Got done);
  static Json practice_cfg(int chapter, bool daily);
  static Json bot_raider(int chapter);
  // done gets the coins paid for held caravans (0 when none).
  static void claim_held(std::function<void(int64_t)> done);
  static void paid(const Json& answer, const Json& result);
  static void finish(const Json& result, std::function<void()> done = {});

  // The state built from the save, `now` in Unix seconds.
  static Json local(int64_t now);
  // Whether an answered trail state may replace ours.
  static bool usable_state(const Json& s);
  // The captive of the run last started.
  static const std::string& run_captive() { return captive_; }
  // Back to start-up (tests, account reset).
  static void reset();
  // A signed-in backend that owns the trail: its calls can go out now.
  static bool ready();

 private:
  static bool owned();
  static FrameLoop& frames();
  static void take_state(const Json& s, const char* what);
  struct End;
  static void end_step(const std::shared_ptr<End>& e);

  static std::string captive_;
  static double last_read_;
  static uint64_t epoch_;
};

}  // namespace qv
