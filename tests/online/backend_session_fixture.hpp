#pragma once
// The live backend session in a scene tree against the stand-in on a
// loopback port, with a fake clock, a fresh user folder, a fake device and
// an in-memory credential store. Every log line is kept and checked for the
// session's secrets when the test ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "net/backend.hpp"
#include "platform/net/credentials.hpp"
#include "platform/os/device.hpp"
#include "tests/server/backend_fixture.hpp"

namespace sessiontest {

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() /
          ("qv_session_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    qv::files::set_user_dir(dir);
    qv::log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
    qv::net::set_credentials(&creds);
    auto dev = std::make_unique<qv::FakeDevice>();
    dev->id = "feedfacefeedfacefeedface" + std::to_string(1000000 + n);
    device = dev.get();
    qv::Device::set(std::move(dev));
    qv::Profile::enabled = false;
    qv::Profile::reset();
    qv::Analytics::enabled = false;
    qv::Analytics::waiting.clear();
    qv::LiveBackend::account_state = "off";
    qv::LiveBackend::user.clear();
    qv::LiveBackend::code.clear();
    qv::LiveBackend::store = true;
    qv::LiveBackend::device_override.clear();
    qv::LiveBackend::name_taken.clear();
    qv::LiveBackend::moves.clear();
    qv::LiveBackend::moves_path.clear();
    stand = std::make_unique<backendtest::Stand>();
    secrets.push_back(backendtest::kServerKey);
  }

  void TearDown() override {
    drop_node();
    stand.reset();
    qv::Backend::url.clear();
    qv::Backend::key.clear();
    if (!qv::LiveBackend::code.empty()) secrets.push_back(qv::LiveBackend::code);
    secrets.push_back("d-" + device->id);
    for (const auto& l : lines)
      for (const auto& s : secrets)
        if (!s.empty()) {
          EXPECT_EQ(l.find(s), std::string::npos) << "a secret in the log: " << l;
        }
    qv::log::set_sink({});
    qv::net::set_credentials(nullptr);
    qv::Device::set(nullptr);
    qv::files::set_user_dir({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Starts the stand-in and points the session at it.
  void serve() {
    ASSERT_TRUE(stand->start());
    qv::Backend::url = stand->base();
    qv::Backend::key = backendtest::kServerKey;
  }
  void name(const std::string& n) { qv::Profile::data["name"] = n; }

  qv::LiveBackend& node() {
    if (!backend) {
      backend = std::make_shared<qv::LiveBackend>(stand->loop);
      tree.root().add_child(backend);
    }
    return *backend;
  }
  void drop_node() {
    if (!backend) return;
    backend->Node::detach();
    backend.reset();
  }

  // One frame of dt seconds after whatever the network has ready.
  void frame(double dt = 0) {
    stand->loop.poll();
    tree.frame(dt);
    remember_token();
  }
  // Frames of no time until pred holds; false after ten real seconds.
  bool until(const std::function<bool()>& pred) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      stand->loop.wait(2);
      frame(0);
    }
    return true;
  }
  // Frames until done holds; the stand's clock moves a quarter second a frame,
  // but only while no call is out, so retries and waits play out in order.
  bool drive(const std::function<bool()>& done) {
    for (int i = 0; i < 4000 && !done(); ++i) {
      stand->loop.wait(2);
      if (node().calls_in_flight() == 0) {
        stand->clock_.advance_sec(0.25);
        frame(0.25);
      } else {
        frame(0);
      }
    }
    return done();
  }
  bool ready() {
    node();
    return until([] { return qv::LiveBackend::account_state == "ready"; }) &&
           until([this] { return !backend->busy(); });
  }
  void remember_token() {
    const std::string t = qv::LiveBackend::session();
    if (!t.empty() && (secrets.empty() || secrets.back() != t)) secrets.push_back(t);
  }
  size_t accounts() {
    auto* q = stand->server->service().db().q("SELECT COUNT(*) FROM accounts");
    return q && q->step() ? static_cast<size_t>(q->col_int(0)) : 0;
  }
  std::vector<std::string> account_lines() const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.rfind("ACCOUNT ", 0) == 0) out.push_back(l.substr(8));
    return out;
  }
  size_t count_lines(const std::string& part) const {
    size_t k = 0;
    for (const auto& l : lines) k += l.find(part) != std::string::npos;
    return k;
  }
  // An account made straight on the stand-in with a linked restore code.
  std::pair<std::string, std::string> other_account(const std::string& who, const std::string& code) {
    auto [token, uid] = stand->player(who);
    auto a = stand->call("POST", "/v2/account/link/custom", qv::json_dump(qv::Json{{"id", code}}),
                         backendtest::Stand::bearer(token));
    EXPECT_EQ(a.status, 200);
    secrets.push_back(token);
    secrets.push_back(code);
    return {token, uid};
  }

  std::filesystem::path dir;
  std::vector<std::string> lines;
  std::vector<std::string> secrets;
  qv::net::FakeCredentialStore creds;
  qv::FakeDevice* device = nullptr;
  std::unique_ptr<backendtest::Stand> stand;
  qv::FrameLoop frames;
  qv::SceneTree tree{&frames};
  std::shared_ptr<qv::LiveBackend> backend;
};

}  // namespace sessiontest
