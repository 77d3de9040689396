/*
 * Resets the process-wide state that the social code uses before and after each test: profile,
 * analytics queue, language, log sink, user folder and live side. A derived fixture passes a
 * folder tag and a random seed, then moves the offline world on with run(), which calls
 * Social::tick in small steps. Ticks don't move the fake clock; a test advances that itself.
 */
#pragma once
// The social facade's tests start from an empty profile in a folder of their
// own, Arabic texts, no live side and a fake clock at a Thursday noon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "text/text.hpp"

namespace socialtest {

// 2026-01-15 12:00 UTC, a Thursday; 2026-01-12 00:00 UTC is a Monday.
constexpr int64_t kNoon = 1768478400;
constexpr int64_t kMonday = 1768176000;

class SocialTest : public ::testing::Test {
 protected:
  explicit SocialTest(const char* tag, uint64_t seed) : tag_(tag), seed_(seed) {}
  void SetUp() override {
    namespace fs = std::filesystem;
    // The process id and test name keep tests that run side by side out of each other's folder.
    dir = fs::temp_directory_path() / (std::string(tag_) + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    // The folder must be set before load_data, which would otherwise read another save.
    qv::files::set_user_dir(dir);
    qv::log::set_sink([](std::string_view) {});
    qv::Profile::enabled = true;
    qv::Profile::data = qv::Json();
    qv::Analytics::enabled = true;
    qv::Analytics::waiting.clear();
    qv::T::set_lang("ar");
    qv::Profile::load_data();
    qv::Social::set_live(nullptr);
    qv::Social::reset();
    // Seeded last, so draws made during the set-up don't shift the test's own.
    qv::Social::rng.seed(seed_);
  }
  void TearDown() override {
    qv::Social::set_live(nullptr);
    qv::Analytics::waiting.clear();
    qv::Analytics::enabled = false;
    qv::T::set_lang("ar");
    qv::log::set_sink({});
    qv::Profile::data = qv::Json();
    qv::files::set_user_dir({});
    std::filesystem::remove_all(dir);
  }
  static int logged(std::string_view name) {
    int n = 0;
    for (const auto& e : qv::Analytics::waiting) n += qv::json_str(e, "e") == name;
    return n;
  }
  static void run(double seconds, double dt = 0.1) {
    // The margin absorbs rounding: ten steps of 0.1 add up to just under 1, which would otherwise
    // give an eleventh tick.
    for (double t = 0; t < seconds - 1e-9; t += dt) qv::Social::tick(dt);
  }
  qv::clock::FakeClock clock{kNoon};
  std::filesystem::path dir;

 private:
  const char* tag_;
  uint64_t seed_;
};

}  // namespace socialtest
