#pragma once
// A fake device for tests that write the player's files: a fresh folder per
// test (ctest runs the cases side by side) holding "pictures" and "user",
// the FakeDevice's pictures folder and the user folder pointing into it. The
// real device and the default user folder come back on destruction. Header
// only, so the tests of every folder can hold one.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/files.hpp"
#include "platform/os/device.hpp"

namespace qv::test {

struct DeviceFolder {
  explicit DeviceFolder(const std::string& suite)
      : dir(std::filesystem::path(QV_BINARY_DIR) / suite /
            ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir / "pictures");
    auto d = std::make_unique<FakeDevice>();
    dev = d.get();
    dev->pictures = dir / "pictures";
    Device::set(std::move(d));
    files::set_user_dir(dir / "user");
  }
  ~DeviceFolder() {
    Device::set(nullptr);
    files::set_user_dir({});
  }
  DeviceFolder(const DeviceFolder&) = delete;
  DeviceFolder& operator=(const DeviceFolder&) = delete;

  std::filesystem::path dir;
  FakeDevice* dev = nullptr;
};

}  // namespace qv::test
