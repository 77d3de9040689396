#pragma once
// The plan of local reminders that bring the player back: one on each of the
// next days 1, 3, 7 and 14 near the hour the player left, and on the evening
// of leaving one for a league week about to end or a streak about to break;
// never two on one local day. The plan is a pure function of the local
// minute and a small state record; the phone's notification service (behind
// NotifyService) only receives it. Process-wide, never instanced.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace qv {

// The platform's local notification service. Desktop and web builds have
// none; phones register theirs through Notify::factory.
class NotifyService {
 public:
  virtual ~NotifyService() = default;
  // One-time set-up; events arrive through the three callbacks afterwards.
  virtual void setup() {}
  virtual bool permitted() = 0;
  virtual void request_permission() = 0;
  virtual void create_channel(std::string_view id, std::string_view name, std::string_view description,
                              int importance) = 0;
  // Returns the service's answer (true when it took the notification).
  virtual bool schedule(int id, std::string_view channel, std::string_view title, std::string_view text,
                        std::string_view icon, int64_t delay) = 0;
  // Also when nothing with that id is scheduled.
  virtual void cancel(int id) = 0;

  std::function<void()> on_granted;
  std::function<void()> on_refused;
  std::function<void(int id)> on_opened;
};

// Writes each call as a log line ("NOTIFY ..."): a stand-in that lets a
// desktop run show what a phone would be given. Permission starts granted.
class LogNotifyService : public NotifyService {
 public:
  bool permitted() override { return granted; }
  void request_permission() override;
  void create_channel(std::string_view id, std::string_view name, std::string_view description,
                      int importance) override;
  bool schedule(int id, std::string_view channel, std::string_view title, std::string_view text,
                std::string_view icon, int64_t delay) override;
  void cancel(int id) override;
  bool granted = true;
};

// Scriptable service for tests: records every call; permission and the
// answer to a request are set by the test.
class FakeNotifyService : public NotifyService {
 public:
  struct Scheduled {
    int id;
    std::string channel, title, text, icon;
    int64_t delay;
  };
  void setup() override { ++setups; }
  bool permitted() override { return granted; }
  void request_permission() override;
  void create_channel(std::string_view id, std::string_view name, std::string_view description,
                      int importance) override;
  bool schedule(int id, std::string_view channel, std::string_view title, std::string_view text,
                std::string_view icon, int64_t delay) override;
  void cancel(int id) override { cancelled.push_back(id); }

  bool granted = false;
  // What a permission request answers: true grants, false refuses, empty
  // leaves it waiting.
  std::optional<bool> answer;
  int setups = 0;
  int requests = 0;
  std::vector<std::string> channels;  // "id|name|description|importance"
  std::vector<Scheduled> scheduled;
  std::vector<int> cancelled;
};

class Notify {
 public:
  Notify() = delete;

  static constexpr std::array<int, 4> DAYS = {1, 3, 7, 14};
  static constexpr int EARLIEST = 600;
  static constexpr int LATEST = 1260;
  static constexpr int DAY = 86400;
  static constexpr std::string_view CHANNEL = "reminders";
  static constexpr std::string_view ICON = "ic_talvek_notify";
  static constexpr int ASK_AFTER_DAY = 2;
  static constexpr int EVENING = 1200;
  static constexpr int EVENING_AHEAD = 45;
  static constexpr int LEAGUE_HOURS = 6;
  static constexpr int LEAGUE_REACH = 120;
  static constexpr int TONIGHT = 5;
  static constexpr int IMPORTANCE = 3;
  static constexpr int TEST_ID = 9;
  static constexpr std::string_view ASKED_FLAG = "notify_asked";

  // ---- hooks the app wires at start-up ----
  // The settings switch "notify" (Settings::on("notify")); reminders are on
  // while it is unset.
  static std::function<bool()> notify_on;
  // Overrides the switch while set (the dry run forces it both ways).
  static std::optional<bool> forced;
  // Makes the platform's service on first need; unset or returning null:
  // there is none.
  static std::function<std::unique_ptr<NotifyService>()> factory;

  static std::vector<Json> last_plan;

  // The planner: rows {"id", "delay", "key", "args"} for leaving at this
  // local minute of the day with this state. Pure.
  static std::vector<Json> plan(int minute, const Json& state = Json::object());
  // [title, text] of a row in the current language.
  static std::array<std::string, 2> words(std::string_view key, const Json& args = Json::array());
  static Json state_now();
  static bool available();
  static bool allowed();
  static void maybe_ask(int login_day);
  static void ask();
  static void refresh();
  static void test(int seconds = 65);
  static bool dry_run();

  // Whether the reminders switch is on now (forced, else the hook).
  static bool switch_on();
  // Local minute of the day now (device time zone).
  static int local_minute();
  // Drops the service handle so the next need makes a new one (tests).
  static void drop_service();
  // The service, made and connected on first need; null when there is none.
  static NotifyService* service();
};

}  // namespace qv
