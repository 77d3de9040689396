/*
 * Gives each economy test its own start from the same static game state. SetUp points the file
 * layer at a fresh folder, empties the profile and then loads it, so the first dealing comes from
 * a fixed seed and date. Tests change Profile::data directly and compare it with the file through
 * on_disk(). TearDown undoes the settings because they outlive the fixture object.
 */
#pragma once
// A save in a temporary user folder under a fake clock, with the daily step
// installed and analytics kept in memory, for the economy rule tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "text/text.hpp"

namespace profile2 {

namespace fs = std::filesystem;
using qv::Json;
using qv::Profile;

// 2026-01-15 12:00 UTC, a Thursday.
constexpr int64_t kNoon = 1768478400;
constexpr int64_t kDay = 86400;

class Economy : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders.
    dir = fs::temp_directory_path() / ("qv_p2_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    qv::files::set_user_dir(dir);
    qv::log::set_sink([](std::string_view) {});
    Profile::enabled = true;
    Profile::today_override = "2026-01-15";
    Profile::skin_opened.clear();
    Profile::rng.seed(11);
    Profile::data = Json();
    Profile::last = Json::object();
    qv::Analytics::enabled = true;
    qv::Analytics::waiting.clear();
    qv::T::set_lang("ar");
    // The step has to be installed before the load, since the load runs it and deals the day.
    Profile::install_daily_step();
    Profile::load_data();
  }
  void TearDown() override {
    Profile::remove_load_step("daily");
    qv::Analytics::close();
    qv::Analytics::waiting.clear();
    qv::Analytics::enabled = false;
    qv::T::set_lang("ar");
    qv::log::set_sink({});
    Profile::data = Json();
    Profile::today_override.clear();
    qv::files::set_user_dir({});
    fs::remove_all(dir);
  }

  Json on_disk() const { return qv::json_read_file(dir / "profile.json"); }
  Json& fighter(const std::string& id) { return Profile::data["fighters"][id]; }
  int64_t num(const char* key) const { return Profile::data[key].get<int64_t>(); }
  // The newest analytics row of that name, or null.
  static Json event(std::string_view name) {
    // New rows are added at the end, so the search runs backwards.
    for (auto it = qv::Analytics::waiting.rbegin(); it != qv::Analytics::waiting.rend(); ++it) {
      if ((*it)["e"] == name) return *it;
    }
    return Json();
  }

  fs::path dir;
  // As a member the clock is in place before SetUp and until after TearDown.
  qv::clock::FakeClock clock{kNoon, 0, 0};
};

}  // namespace profile2
