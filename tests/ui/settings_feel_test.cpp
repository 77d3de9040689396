#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "platform/os/device.hpp"
#include "ui/settings.hpp"

namespace qv {
namespace {

class SettingsFeel : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dev = std::make_unique<FakeDevice>();
    dev_ = dev.get();
    dev_->phone = true;
    Device::set(std::move(dev));
    Settings::reset_for_tests();
    Profile::data = Json{{"v", 3}};
    clock_.mono = 10'000'000;  // 10 s after start
  }
  void TearDown() override {
    Profile::data = Json();
    Settings::reset_for_tests();
    Device::set(nullptr);
  }
  void at_ms(int64_t ms) { clock_.mono = 10'000'000 + ms * 1000; }

  clock::FakeClock clock_;
  FakeDevice* dev_ = nullptr;
};

TEST_F(SettingsFeel, OneRateLimitClockForAllKinds) {
  struct Step {
    int64_t at_ms;
    const char* kind;
    int felt;  // pulse length, 0 when dropped
  };
  const Step steps[] = {
      {0, "card", 14},      // first pulse
      {100, "tap", 0},      // short pulse within 110 ms of the card
      {109, "tick", 0},     // still within 110 ms
      {110, "tap", 8},      // 110 ms after the card
      {180, "reward", 35},  // long pulse 70 ms after the tap
      {239, "win", 0},      // long pulse within 60 ms
      {240, "lose", 150},   //
      {1000, "spin", 0},    // not a kind: nothing, and the clock is not moved
      {1050, "chest", 40},  //
      {1110, "fuse", 45},   //
      {1170, "unlock", 60}, //
  };
  std::vector<int> want;
  for (const Step& s : steps) {
    at_ms(s.at_ms);
    Settings::feel(s.kind);
    if (s.felt) want.push_back(s.felt);
    EXPECT_EQ(dev_->pulses, want) << s.at_ms << " ms " << s.kind;
  }
}

TEST_F(SettingsFeel, PulsesOnlyOnPhonesWithVibrationOn) {
  Settings::feel("tap");
  EXPECT_EQ(dev_->pulses, (std::vector<int>{8}));

  // Switched off: a pulse let through still moves the clock.
  Settings::all()["vibrate"] = false;
  at_ms(200);
  Settings::feel("card");
  Settings::buzz(40);
  Settings::all()["vibrate"] = true;
  at_ms(240);
  Settings::feel("reward");  // 40 ms after the silent card
  EXPECT_EQ(dev_->pulses, (std::vector<int>{8}));

  // Desktop: nothing; a web build on a phone: pulses.
  dev_->phone = false;
  Settings::buzz(90);
  EXPECT_EQ(dev_->pulses, (std::vector<int>{8}));
  dev_->web = true;
  dev_->os = "iOS";
  Settings::buzz(90);
  EXPECT_EQ(dev_->pulses, (std::vector<int>{8, 90}));
  dev_->os = "Linux";
  Settings::phone_test = true;  // a browser faked as a phone, on a desktop
  Settings::buzz(30);
  EXPECT_EQ(dev_->pulses, (std::vector<int>{8, 90}));
}

}  // namespace
}  // namespace qv
