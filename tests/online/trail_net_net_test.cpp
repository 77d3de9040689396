// The trail against the backend stand-in: a run started there, played on the
// device and reported through "trail_end", doubled once its advert is
// confirmed and paid once; whether runs count.
#include "net/online.hpp"
#include "net/trail_net.hpp"
#include "tests/online/backend_session_fixture.hpp"

using qv::Json;
using qv::TrailNet;

namespace {

class TrailLive : public sessiontest::Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    TrailNet::reset();
    TrailNet::loop = &frames;
  }
  void TearDown() override {
    TrailNet::reset();
    TrailNet::loop = nullptr;
    qv::Online::url.clear();
    Session::TearDown();
  }
  // Read from the backend's own record of the signed-in user, so payments are checked where they
  // are made and not on the device.
  int64_t backend_coins() { return qv::json_int(stand->record(qv::LiveBackend::user), "coins"); }
};

}  // namespace

TEST_F(TrailLive, RunsCountOnlyWithAMatchServerAndASession) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  EXPECT_FALSE(TrailNet::counts()) << "no match-server address";
  // Having an address and a session is enough; no match is opened in this test.
  qv::Online::url = "ws://127.0.0.1:1/";
  EXPECT_TRUE(TrailNet::counts());
  TrailNet::shown = "off";
  EXPECT_FALSE(TrailNet::counts());
}

TEST_F(TrailLive, ARunPlayedOnTheDeviceIsPaidOnceAndDoubledAfterItsAdvert) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  bool read = false;
  TrailNet::refresh(true, [&] { read = true; });
  ASSERT_TRUE(until([&] { return read; }));
  EXPECT_EQ(qv::json_int(TrailNet::state, "open"), 1);
  EXPECT_EQ(qv::json_int(TrailNet::state, "tries_left"), 3);

  Json cfg;
  TrailNet::start(1, true, -1, [&](const Json& c) { cfg = c; });
  EXPECT_TRUE(TrailNet::busy);
  // Null means not answered yet. A refusal also ends the wait, as it hands over an empty config
  // that isn't null.
  ASSERT_TRUE(until([&] { return !cfg.is_null(); }));
  ASSERT_FALSE(qv::json_str(cfg, "run").empty()) << TrailNet::why;
  EXPECT_FALSE(cfg["raider"]["units"].empty());
  EXPECT_FALSE(qv::json_str(cfg, "daily").empty());

  Json ticket;
  node().social(Json{{"do", "ad_ticket"}, {"purpose", "trail_double"}}, [&](const Json& a) { ticket = a; });
  ASSERT_TRUE(until([&] { return !ticket.is_null(); }));
  // The ticket ties the advert to this run's report, where it travels as "ad".
  const std::string t = qv::json_str(qv::json_obj(ticket, "result"), "ticket");
  ASSERT_FALSE(t.empty());

  // No match-server address is set in this test, so without this counts() would say false.
  TrailNet::shown = "on";
  const int64_t before = backend_coins();
  const Json result{{"chapter", 1}, {"stage", 6},     {"cleared", 5},  {"outcome", "won"},
                    {"payout", 100000}, {"daily", qv::json_str(cfg, "daily")}, {"run", qv::json_str(cfg, "run")},
                    {"doubled", true}, {"ad", t},     {"online", false}, {"practice", false}, {"paid", false}};
  bool done = false;
  TrailNet::finish(result, [&] { done = true; });
  ASSERT_TRUE(drive([&] { return done; }));
  ASSERT_TRUE(TrailNet::given.contains("coins")) << qv::json_dump(TrailNet::given);
  EXPECT_EQ(TrailNet::given["result"], result);
  const int64_t paid = qv::json_int(TrailNet::given, "coins");
  EXPECT_GT(paid, 0);
  EXPECT_EQ(backend_coins(), before + paid);
  EXPECT_EQ(qv::json_int(TrailNet::state, "tries_left"), 2);

  // The result claims 100000, but the pay is the cap for chapter 1 with 5 stages cleared, times
  // two.
  EXPECT_EQ(paid, 2 * qv::Profile::trail_cap(1, 5, false, true)) << "doubled once the advert was confirmed";

  // Reported again: the stored answer, nothing more paid.
  done = false;
  // The same run id goes out again, so the backend has to recognise it: the amount is repeated in
  // the answer while the record stays as it was.
  TrailNet::finish(result, [&] { done = true; });
  ASSERT_TRUE(drive([&] { return done; }));
  EXPECT_EQ(qv::json_int(TrailNet::given, "coins"), paid);
  EXPECT_EQ(backend_coins(), before + paid);
}

TEST_F(TrailLive, TheBackendRefusesALockedChapter) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  Json cfg;
  TrailNet::start(3, false, -1, [&](const Json& c) { cfg = c; });
  ASSERT_TRUE(until([&] { return !cfg.is_null(); }));
  // Refused by the backend: empty but not null, with the reason in why and busy released for the
  // next start.
  EXPECT_TRUE(cfg.empty());
  EXPECT_EQ(TrailNet::why, "locked");
  EXPECT_FALSE(TrailNet::busy);
}
