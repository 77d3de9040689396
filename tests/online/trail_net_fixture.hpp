#pragma once
// The device side of the trail, board, news and support services: a fresh
// user folder and save, a fake clock, a frame loop the services wait on,
// every log line kept, and optionally a scripted backend session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "game/fake_backend.hpp"
#include "game/profile.hpp"
#include "platform/loop/loop.hpp"

namespace devicetest {

// 2026-01-01 00:00 UTC: 03:00 of the day at UTC+3.
inline constexpr int64_t kNewYear = 1767225600;

class OnDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() /
          ("qv_ondevice_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    qv::files::set_user_dir(dir);
    qv::log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
    qv::Profile::enabled = false;
    qv::Profile::reset();
  }
  void TearDown() override {
    backend.reset();
    qv::Backend::url.clear();
    qv::Backend::key.clear();
    qv::log::set_sink({});
    qv::files::set_user_dir({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // A ready session that answers every call with answer(body).
  qv::FakeBackend& scripted(std::function<qv::Json(const qv::Json&)> answer) {
    backend = std::make_unique<qv::FakeBackend>();
    backend->responder = std::move(answer);
    return *backend;
  }
  // Loop time and the clocks move together.
  void pass(double s, double step = 0.25) {
    for (double t = 0; t < s - 1e-9; t += step) {
      clock.advance_sec(step);
      loop.advance(step);
    }
    loop.advance(0);
  }
  size_t count_lines(const std::string& part) const {
    size_t k = 0;
    for (const auto& l : lines) k += l.find(part) != std::string::npos;
    return k;
  }
  std::vector<std::string> calls_of(const std::string& word) const {
    std::vector<std::string> out;
    if (!backend) return out;
    for (const auto& c : backend->calls)
      if (qv::json_str(c.body, "do") == word) out.push_back(qv::json_dump(c.body));
    return out;
  }

  qv::clock::FakeClock clock{kNewYear};
  qv::FrameLoop loop;
  std::filesystem::path dir;
  std::vector<std::string> lines;
  std::unique_ptr<qv::FakeBackend> backend;
};

}  // namespace devicetest
