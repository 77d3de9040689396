// The web build's "server.json" at the page's origin: asked for once a run,
// uncompressed and with the time in its query; its addresses arrive a moment
// later, and a backend address never replaces one already known.
#include <gtest/gtest.h>

#include <chrono>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/backend.hpp"
#include "net/backend.hpp"
#include "net/online.hpp"
#include "platform/net/server.hpp"

using qv::Backend;
using qv::Json;
using qv::Online;

namespace {

// The server and the client under test share one loop, so nothing is served or received until
// loop.wait turns it. Each request is recorded in asked before it is answered, with status and
// body as they stand then, so a test can change both between two discoveries.
struct Page {
  qv::net::Loop loop;
  qv::net::Server server{loop};
  std::vector<qv::net::ServerRequest> asked;
  int status = 200;
  std::string body = R"({"url":"ws://match","backend":"http://back","key":"served-key"})";
  Page() {
    qv::net::ServerHandlers h;
    h.request = [this](const qv::net::ServerRequest& r, qv::net::Responder out) {
      asked.push_back(r);
      out.send(status, body);
    };
    server.set_handlers(h);
    EXPECT_TRUE(server.listen({}));
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(server.port()); }
  // Tests done before the first turn, so a condition that already holds costs no wait. The 10 s
  // limit runs on the real steady clock, which the test's FakeClock doesn't hold still.
  bool pump(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      loop.wait(5);
    }
    return true;
  }
};

// The reset is what lets a later discover ask again: without it the second and third requests
// below would not be sent.
void clear() {
  Online::reset();
  Online::url.clear();
  Backend::url.clear();
  Backend::key.clear();
}

}  // namespace

TEST(WebDiscovery, ThePagesServerFileOnceAndLate) {
  std::vector<std::string> lines;
  qv::log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  qv::clock::FakeClock clock(1798977600);
  clear();
  Page p;
  qv::FakePageHooks hooks;
  hooks.page_origin = p.origin();
  Online::player_build = true;
  Online::discover({}, &hooks, p.loop);
  // The loop has not turned since discover, so no answer can have arrived yet.
  EXPECT_EQ(Online::url, "") << "the answer comes a moment later";
  ASSERT_TRUE(p.pump([] { return !Online::url.empty(); }));
  EXPECT_EQ(Online::url, "ws://match");
  EXPECT_EQ(Backend::url, "http://back");
  EXPECT_EQ(Backend::key, "served-key");
  ASSERT_EQ(p.asked.size(), 1u);
  EXPECT_EQ(p.asked[0].path, "/server.json");
  ASSERT_NE(qv::net::query_get(p.asked[0].query, "t"), nullptr);
  EXPECT_EQ(*qv::net::query_get(p.asked[0].query, "t"), "1798977600");
  EXPECT_EQ(p.asked[0].header("accept-encoding").find("gzip"), std::string::npos);

  // Once a run only.
  Online::discover({}, &hooks, p.loop);
  // An unwanted second request would need loop turns to show up in asked, so the loop is run
  // before counting.
  for (int i = 0; i < 20; ++i) p.loop.wait(2);
  EXPECT_EQ(p.asked.size(), 1u);

  // A known backend stays; a failed answer changes nothing.
  clear();
  Backend::url = "http://mine";
  Backend::key = "mine-key";
  p.body = R"({"backend":"http://back","key":"served-key"})";
  Online::discover({}, &hooks, p.loop);
  // A second entry in asked only proves that the server was reached. The turns after it let the
  // answer get back to the client, or the unchanged values would prove nothing.
  ASSERT_TRUE(p.pump([&] { return p.asked.size() == 2; }));
  for (int i = 0; i < 20; ++i) p.loop.wait(2);
  EXPECT_EQ(Backend::url, "http://mine");
  EXPECT_EQ(Backend::key, "mine-key");
  clear();
  // The body still holds a backend and a key, so an empty Backend::url shows that the status alone
  // rejects it.
  p.status = 500;
  Online::discover({}, &hooks, p.loop);
  ASSERT_TRUE(p.pump([&] { return p.asked.size() == 3; }));
  for (int i = 0; i < 20; ++i) p.loop.wait(2);
  EXPECT_EQ(Online::url, "");
  EXPECT_EQ(Backend::url, "");
  clear();
  Online::player_build = false;
  // The sink refers to the local lines, so it is replaced before they go out of scope.
  qv::log::set_sink({});
  for (const auto& l : lines) EXPECT_EQ(l.find("served-key"), std::string::npos) << l;
}
