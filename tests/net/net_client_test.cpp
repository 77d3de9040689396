/*
 * Steps the network client over in-memory sockets and a clock that moves only when a test tells it
 * to, so waits of over a minute cost no real time. A test opens the client, changes the newest
 * fake socket or pushes server messages into it, and then runs a frame, because the client takes
 * in such changes when it is polled. The checks read the client's state, error and counters, and
 * the messages each fake socket recorded. Lag settings and the arena maker are static on the
 * client and outlive a rig, so the tests that set them reset them when they end.
 */
#include "net/net_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/clock.hpp"
#include "core/rng.hpp"
#include "net/net_sim.hpp"
#include "net/net_socket_fake.hpp"
#include "net/proto.hpp"
#include "tests/net/net_snap_fixture.hpp"

namespace qv {
namespace {

// Frame length in seconds. The client's limits are noticed at a frame's edge, so the time checks
// below allow one or two of these as slack.
constexpr double DT = 0.05;
// Sixteen hex digits. A ticket of another form can be dropped by the client, as the "../etc" check
// shows, and without a ticket there is no rejoin, so the rejoin tests depend on this form.
const char* const TICKET = "0123456789abcdef";

// The match number decides what a second start means: the same number continues the replica the
// client holds, another number makes a new one.
std::vector<uint8_t> start_msg(int64_t match, std::string battle = "squad") {
  return NetProto::json_msg(NetProto::S_START,
                            Json{{"match", match}, {"ticket", TICKET}, {"battle", battle}});
}

// A client over fake sockets, on a fake clock that frames advance.
struct Rig {
  clock::FakeClock clock{1767225600, 1'000'000};
  // Stands before the client because the client's initialiser calls net.maker(). Members are
  // destroyed in reverse order, so the client also goes before the net that made its sockets.
  FakeNet net;
  NetClient c;
  // Seconds of wall time passed over all frames. It adds up `wall`, not the told `dt`, so
  // durations measured with it stay right when the two differ.
  double t = 0.0;
  explicit Rig(Json join = Json{{"battle", "squad"}}) : c("ws://match.test/", std::move(join), net.maker()) {}
  // A frame `wall` seconds after the last, told `dt` (the game caps a
  // frame's dt, so a slow frame tells less than it took).
  void frame(double dt = DT, double wall = -1.0) {
    // A negative `wall` means the frame took just as long as it is told.
    if (wall < 0.0) wall = dt;
    // The cast truncates, so half a microsecond is added to round: a product a hair under 50000
    // would otherwise become 49999. The clock moves before the poll, so the client sees the time
    // at the frame's end.
    clock.advance_usec(int64_t(wall * 1e6 + 0.5));
    t += wall;
    c.poll(dt);
  }
  // Frames until `done` holds or `limit` seconds pass; the time taken.
  double until(const std::function<bool()>& done, double limit, double dt = DT, double wall = -1.0) {
    // `done` is tested before the first frame, so a condition that already holds returns 0.
    // Running out of time is not reported: the caller must check the state itself. A `done` that
    // is always false simply lets `limit` seconds pass, and the last frame may overshoot it.
    const double t0 = t;
    while (!done() && t - t0 < limit) frame(dt, wall);
    return t - t0;
  }
  // Needs two frames: the first sees the open socket and sends the join, the second handles the
  // start. The client has then sent its first ping too, so the socket's record is not empty.
  void play(std::vector<uint8_t> start = start_msg(5)) {
    c.open();
    net.open_last();
    frame();
    net.push(start);
    frame();
  }
  // Counts messages by their first byte, over every socket made so far, so a reconnect does not
  // reset the number.
  size_t sent_kind(uint8_t k) const {
    size_t n = 0;
    for (const auto& s : net.made)
      for (const auto& m : s->sent) n += !m.empty() && m[0] == k;
    return n;
  }
};

TEST(NetClientJoin, JoinCarriesVersionModsAndArenaVersion) {
  struct Case {
    const char* battle;
    bool bv;
  };
  for (const Case c : {Case{"squad", false}, Case{"gems", true}, Case{"last", true}, Case{"trail", false}}) {
    SCOPED_TRACE(c.battle);
    Rig r(Json{{"battle", c.battle}, {"name", "Noor"}});
    r.c.open();
    EXPECT_EQ(r.c.state, "connecting");
    // 1 << 18 is 262144, and the limit is already set on the socket before it opens.
    EXPECT_EQ(r.net.last().max_in, 1u << 18);
    r.net.open_last();
    r.frame();
    EXPECT_EQ(r.c.state, "queued");
    // One frame after the opening, the join is the only message out. The caller's own fields, such
    // as the name, travel in it beside those the client adds.
    ASSERT_EQ(r.net.last().sent.size(), 1u);
    const Json j = NetProto::json_of(r.net.last().sent[0]);
    EXPECT_EQ(r.net.last().sent[0][0], NetProto::C_JOIN);
    EXPECT_EQ(j["v"], 7);
    EXPECT_EQ(j["mods"], Json::array({"gem_rush", "bargain", "chest_rush"}));
    EXPECT_EQ(j["name"], "Noor");
    EXPECT_EQ(j.contains("bv"), c.bv);
    if (c.bv) {
      EXPECT_EQ(j["bv"], 1);
    }
  }
}

// The timeline of one connection through its states, fake socket by fake socket.
TEST(NetClientTimeline, EdgeCases) {
  // `run` brings a fresh rig to the end of its story; `state` and `error` are what the client must
  // show after that, with an empty error where nothing failed.
  struct Case {
    const char* name;
    std::function<void(Rig&)> run;
    const char* state;
    const char* error;
  };
  const Case cases[] = {
      {"never reaches the server: no_server at 6000 ms",
       [](Rig& r) {
         r.c.open();
         // Opening takes no frame, so the measured time starts with the attempt itself. The limit
         // falls at 6.0 s and is seen one frame later at most.
         EXPECT_NEAR(r.until([&] { return r.c.state != "connecting"; }, 10.0), 6.0, DT + 1e-9);
       },
       "failed", "no_server"},
      {"an unusable address fails at once",
       [](Rig& r) {
         r.net.refuse = true;
         // No frame follows: the failure must come out of open() itself.
         r.c.open();
       },
       "failed", "connect"},
      {"socket closes while connecting", [](Rig& r) {
         r.c.open();
         // The same kill gives two errors: before the socket has opened it means no_server, after
         // the opening, as in the next case, it means lost.
         r.net.kill_last();
         r.frame();
       },
       "failed", "no_server"},
      {"socket closes while queued", [](Rig& r) {
         r.c.open();
         r.net.open_last();
         r.frame();
         r.net.kill_last();
         r.frame();
       },
       "failed", "lost"},
      {"refused without a reason", [](Rig& r) {
         r.c.open();
         r.net.open_last();
         r.frame();
         // With no reason in the body the error falls back to "full"; the next case shows a given
         // reason taken over as it is.
         r.net.push(NetProto::json_msg(NetProto::S_FULL, Json::object()));
         r.frame();
       },
       "failed", "full"},
      {"refused with a reason", [](Rig& r) {
         r.c.open();
         r.net.open_last();
         r.frame();
         r.net.push(NetProto::json_msg(NetProto::S_FULL, Json{{"reason", "version"}}));
         r.frame();
         r.net.push(start_msg(5));  // failed is final
         r.frame();
       },
       "failed", "version"},
      {"killed in play: rejoining at once, sockets every 2 s, lost at 75 s",
       [](Rig& r) {
         r.play();
         r.net.start = NetSocket::Status::closed;  // no server any more
         r.net.kill_last();
         // The frame that finds the socket closed only changes the state. The new socket is made
         // by the following poll, hence 1 and then 2 in the checks below.
         r.frame();
         EXPECT_EQ(r.c.state, "rejoining");
         EXPECT_EQ(r.c.sockets_made, 1);
         r.frame();
         EXPECT_EQ(r.c.sockets_made, 2);  // a new socket at once
         const double took = r.until([&] { return r.c.state != "rejoining"; }, 100.0);
         EXPECT_NEAR(took, 75.0, 2 * DT);
         // 75 s with a socket every 2 s gives 37.5 more on top of the 2 already made, about 39.5,
         // so 39 or 40 pass.
         EXPECT_NEAR(r.c.sockets_made, 2 + 75 / 2.0, 1.0);
       },
       "failed", "lost"},
      {"the trail waits 115 s", [](Rig& r) {
         // The start's battle sets how long a rejoin may last, so the window is known only once a
         // start has been handled.
         r.play(start_msg(5, "trail"));
         EXPECT_DOUBLE_EQ(r.c.back_max, 115.0);
         r.net.start = NetSocket::Status::closed;
         r.net.kill_last();
         r.frame();
         EXPECT_NEAR(r.until([&] { return r.c.state != "rejoining"; }, 200.0), 115.0, 2 * DT);
       },
       "failed", "lost"},
      {"4.1 s of silence starts a rejoin on an open socket", [](Rig& r) {
         r.play();
         // 3.9 s of quiet leave the match playing. The single 0.2 s frame then makes 4.1 s, and
         // the client closes the socket itself, though nothing killed it.
         r.until([] { return false; }, 3.9);
         EXPECT_EQ(r.c.state, "playing");
         r.frame(0.2);
         EXPECT_EQ(r.net.made[0]->status, NetSocket::Status::closed);
       },
       "rejoining", ""},
      {"without a ticket a closed socket is the end", [](Rig& r) {
         r.c.open();
         r.net.open_last();
         r.frame();
         r.net.push(NetProto::json_msg(NetProto::S_START, Json{{"match", 5}}));
         r.frame();
         r.net.kill_last();
         r.frame();
       },
       "failed", "lost"},
      {"a rejoin with a start of the same match keeps the replica", [](Rig& r) {
         r.play();
         NetSim* before = r.c.sim.get();
         ASSERT_NE(before, nullptr);
         const double clock0 = before->_clock;
         r.net.kill_last();
         r.frame();
         // New sockets stay connecting here, so the attempts go unanswered until the newest one is
         // opened below.
         r.until([] { return false; }, 10.0);  // ten seconds away
         r.net.open_last();
         r.frame();
         const Json back = NetProto::json_of(r.net.last().sent.at(0));
         // Equality of the whole body matters: a back join holds only the version, the match and
         // the ticket, not the battle or the mods of a first join.
         EXPECT_EQ(back, (Json{{"v", 7}, {"back", {{"match", 5}, {"ticket", TICKET}}}}));
         r.net.push(start_msg(5));
         r.frame();
         EXPECT_EQ(r.c.sim.get(), before);
         EXPECT_EQ(r.c.rejoins, 1);
         EXPECT_NEAR(before->_clock - clock0, DT, 1e-9);  // one frame, not the outage
       },
       "playing", ""},
      {"a start of another match makes a new replica", [](Rig& r) {
         r.play();
         NetSim* before = r.c.sim.get();
         r.net.push(start_msg(6));
         r.frame();
         EXPECT_NE(r.c.sim.get(), before);
         EXPECT_EQ(r.c.rejoins, 0);
         EXPECT_EQ(r.c.match_id, 6);
       },
       "playing", ""},
      {"drop: the next poll rejoins by itself", [](Rig& r) {
         r.play();
         // Counted before the drop to show that drop() says no goodbye: a leave would give up the
         // seat that the rejoin wants back.
         const size_t leaves = r.sent_kind(NetProto::C_LEAVE);
         r.c.drop();
         EXPECT_EQ(r.c.state, "playing");
         r.frame();
         EXPECT_EQ(r.sent_kind(NetProto::C_LEAVE), leaves);
       },
       "rejoining", ""},
      {"close after a failure stays failed", [](Rig& r) {
         r.c.open();
         r.net.kill_last();
         r.frame();
         // close() must not replace a failure with "closed", or the reason for the failure would
         // be lost.
         r.c.close();
         r.frame();
       },
       "failed", "no_server"},
      {"close in play: leave, then the socket closes 0.5 s later", [](Rig& r) {
         r.play();
         r.c.close();
         EXPECT_EQ(r.sent_kind(NetProto::C_LEAVE), 1u);
         // The socket is kept for half a second after the leave. 0.4 s in it is still open; the
         // 0.2 s frame brings it to 0.6 s and it is closed. The result pushed in between must be
         // ignored.
         r.frame(0.4);
         EXPECT_EQ(r.net.last().status, NetSocket::Status::open);
         r.net.push(NetProto::json_msg(NetProto::S_OVER, Json{{"results", {1, 0}}}));
         r.frame(0.2);
         EXPECT_EQ(r.net.last().status, NetSocket::Status::closed);
         EXPECT_TRUE(r.net.last().closed_clean);
         EXPECT_TRUE(r.c.results.empty());  // nothing handled after close
         r.frame();
       },
       "closed", ""},
      {"a rejoin socket that never brings a start is retried, then lost", [](Rig& r) {
         r.play();
         r.net.start = NetSocket::Status::open;  // accepts, never seats us
         r.net.kill_last();
         r.frame();
         const int made0 = r.c.sockets_made;
         const double took = r.until([&] { return r.c.state != "rejoining"; }, 100.0);
         EXPECT_NEAR(took, 75.0, 6.0 + 2 * DT);
         // Integer division: 75 / 8 is 9. Eight seconds an attempt leaves room for the 6 s wait
         // for a start plus the 2 s between sockets.
         EXPECT_GE(r.c.sockets_made - made0, 75 / 8);
       },
       "failed", "lost"},
      {"returning: no start within 6000 ms", [](Rig& r) {
         r.c.open_back(9, TICKET);
         EXPECT_EQ(r.c.state, "returning");
         r.net.open_last();
         r.frame();
         EXPECT_EQ(r.net.last().sent.size(), 1u);
         // The 6 s run from open_back(), not from the socket's opening. One frame has already
         // passed here, which is why the slack is two frames.
         EXPECT_NEAR(r.until([&] { return r.c.state != "returning"; }, 10.0), 6.0, 2 * DT);
         EXPECT_EQ(r.net.last().sent.size(), 1u);  // the back join went once
       },
       "failed", "no_server"},
      {"returning to a gone match", [](Rig& r) {
         r.c.open_back(9, TICKET);
         r.net.open_last();
         r.frame();
         r.net.push(NetProto::json_msg(NetProto::S_FULL, Json{{"reason", "match_over"}}));
         r.frame();
       },
       "failed", "match_over"},
      {"returning into play", [](Rig& r) {
         r.c.open_back(5, TICKET);
         r.net.open_last();
         r.frame();
         r.net.push(start_msg(5));
         r.frame();
         EXPECT_NE(r.c.sim, nullptr);
       },
       "playing", ""},
      {"over", [](Rig& r) {
         r.play();
         // The result list may come under "board", as here, or under "results", as the loopback
         // test sends it; both end up in `results`.
         r.net.push(NetProto::json_msg(NetProto::S_OVER, Json{{"board", {{{"hero", 1}}}}}));
         r.frame();
         EXPECT_EQ(r.c.results.size(), 1u);
         // Five seconds is longer than the silence that starts a rejoin in play, so this shows
         // that the silence limit no longer applies.
         r.until([] { return false; }, 5.0);  // no rejoin once over
       },
       "over", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    c.run(r);
    EXPECT_EQ(r.c.state, c.state);
    EXPECT_EQ(r.c.error, c.error);
  }
}

// A rejoin gives up by the wall clock, whatever the frames tell: slow frames
// with a capped dt, frames that tell nothing, and plain ones.
TEST(NetClientRejoin, GivesUpAfterItsWallTimeWhateverTheFramesTell) {
  struct Case {
    const char* name;
    double dt, wall;
  };
  // In the slow case 75 s of wall time are told as only 7.5 s, and in the last case as none. A
  // limit counted in told time would take 750 s or never end, beyond the 400 s allowed below.
  for (const Case k : {Case{"plain frames", DT, DT}, Case{"slow frames, dt capped", 0.1, 1.0},
                       Case{"frames that tell no time", 0.0, 0.25}}) {
    SCOPED_TRACE(k.name);
    Rig r;
    r.play();
    r.net.start = NetSocket::Status::closed;  // the server is gone
    r.net.kill_last();
    r.frame(k.dt, k.wall);
    ASSERT_EQ(r.c.state, "rejoining");
    const int made0 = r.c.sockets_made;
    const double took = r.until([&] { return r.c.state != "rejoining"; }, 400.0, k.dt, k.wall);
    EXPECT_EQ(r.c.state, "failed");
    EXPECT_EQ(r.c.error, "lost");
    EXPECT_NEAR(took, NetClient::BACK_MAX, k.wall + 1e-6);
    // A reconnect at most every 2 s of wall time, not of told time.
    EXPECT_NEAR(r.c.sockets_made - made0, NetClient::BACK_MAX / NetClient::BACK_EVERY, 1.5);
  }
}

// Reconnects that are refused outright (closed before they open: nothing
// listens) say that no server plays on; unanswered ones cannot tell, and an
// opened socket clears it.
TEST(NetClientRejoin, RefusedReconnectsTellThatNoServerPlaysOn) {
  {
    SCOPED_TRACE("refused outright");
    Rig r;
    r.play();
    r.net.start = NetSocket::Status::closed;
    r.net.kill_last();
    r.frame();
    EXPECT_EQ(r.c.back_refused, 0);  // the lost link itself had opened
    r.until([&] { return r.c.sockets_made >= 4; }, 20.0);
    // The fourth socket was made by the last poll and closed unopened. One more frame lets the
    // client count it, giving 3 refusals for 4 sockets, as the first one had opened.
    r.frame();
    EXPECT_EQ(r.c.state, "rejoining");
    EXPECT_EQ(r.c.back_refused, 3);
    // The server is back: the socket opens and the count clears.
    r.net.start = NetSocket::Status::connecting;
    r.until([&] { return r.c.sockets_made >= 5; }, 5.0);
    r.frame();
    EXPECT_EQ(r.c.back_refused, 3);  // still connecting: not refused
    r.net.open_last();
    r.frame();
    EXPECT_EQ(r.c.back_refused, 0);
    r.net.push(start_msg(5));
    r.frame();
    EXPECT_EQ(r.c.state, "playing");
  }
  {
    // The socket's own opening limit closes it before the client's: still
    // unanswered, not refused.
    SCOPED_TRACE("given up by the socket itself");
    Rig r;
    r.play();
    r.net.kill_last();
    r.frame();
    int most = 0;
    r.until(
        [&] {
          if (r.net.last().status == NetSocket::Status::connecting) r.net.time_out_last();
          // The highest count is kept, because a refusal that was counted and later cleared would
          // not show at the end.
          most = std::max(most, r.c.back_refused);
          return r.c.state != "rejoining";
        },
        30.0);
    // The 30 s limit ends well inside the 75 s window, so the client is still trying, with time
    // for about 15 attempts.
    EXPECT_EQ(r.c.state, "rejoining");
    EXPECT_GT(r.c.sockets_made, 10);
    EXPECT_EQ(most, 0);
  }
  {
    SCOPED_TRACE("never answered");
    Rig r;
    r.play();
    r.net.kill_last();  // new sockets stay connecting: a silent address
    r.frame();
    int most = 0;
    r.until([&] {
      most = std::max(most, r.c.back_refused);
      return r.c.state != "rejoining";
    }, 100.0);
    EXPECT_GT(r.c.sockets_made, 5);
    EXPECT_EQ(most, 0);
    EXPECT_EQ(r.c.error, "lost");
  }
}

// A lost match keeps the clock where the link froze it: the replica is not
// stepped after the rejoin gives up (or is refused).
TEST(NetClientRejoin, ALostMatchStaysAsItFroze) {
  struct Case {
    const char* name;
    // Must leave the client in "failed"; it starts from a match in play whose replica has a
    // running clock.
    std::function<void(Rig&)> lose;
  };
  const Case cases[] = {
      {"the rejoin gave up",
       [](Rig& r) {
         r.net.start = NetSocket::Status::closed;
         r.net.kill_last();
         r.until([&] { return r.c.state == "failed"; }, 100.0);
       }},
      {"the rejoin was refused", [](Rig& r) {
         r.net.kill_last();
         // The rejoin's socket must exist before open_last(), which would otherwise act on the
         // dead first one.
         r.until([&] { return r.c.sockets_made >= 2; }, 5.0);
         r.net.open_last();
         r.frame();
         r.net.push(NetProto::json_msg(NetProto::S_FULL, Json{{"reason", "match_over"}}));
         r.frame();
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rig r;
    r.play();
    ASSERT_NE(r.c.sim, nullptr);
    testing::SquadSnap snap;  // the server's word keeps the clock running
    // Forty frames of 0.05 s carry the server's time to 2 s, so asking for more than 1.5 leaves
    // the replica some room to trail behind.
    for (int f = 0; f < 40; ++f) {
      snap.tick += 2;
      snap.time += DT;
      r.net.push(snap.bytes());
      r.frame();
    }
    // Read before the link is lost, so the equality at the end covers the rejoin itself as well as
    // the five seconds after the failure.
    const double froze = r.c.sim->time;
    EXPECT_GT(froze, 1.5);  // the clock ran while playing
    k.lose(r);
    ASSERT_EQ(r.c.state, "failed");
    r.until([] { return false; }, 5.0);
    EXPECT_DOUBLE_EQ(r.c.sim->time, froze);
  }
}

TEST(NetClientPing, OneASecondFromTheFirstFrameAndAPongAcrossTheWrap) {
  Rig r;
  // The millisecond clock is 40 ms short of its 32-bit wrap.
  r.clock.mono = (int64_t(1) << 32) * 1000 - 40'000;
  r.c.open();
  r.net.open_last();
  r.frame();
  r.net.push(start_msg(5));
  r.frame();
  ASSERT_EQ(r.sent_kind(NetProto::C_PING), 1u);  // the first frame of play
  const auto ping = r.net.last().sent.back();
  // One byte of kind and four of the client's millisecond stamp, lowest byte first. The server
  // sends the stamp back unchanged, so only the kind is replaced below.
  ASSERT_EQ(ping.size(), 5u);
  const double pinged = r.t;
  r.until([] { return false; }, 2.0);
  // One at the first frame of play and one after each of the two seconds since.
  EXPECT_EQ(r.sent_kind(NetProto::C_PING), 3u);
  // Its pong comes back after the wrap.
  auto pong = ping;
  pong[0] = NetProto::S_PONG;
  r.net.push(pong);
  r.frame();
  // The round trip comes from the echoed stamp alone: two later pings have gone out meanwhile, yet
  // the answer to the first still measures about 2050 ms.
  EXPECT_NEAR(r.c.rtt_ms, (r.t - pinged) * 1000, 1.0);
  EXPECT_GT(r.c.rtt_ms, 2000.0);
  EXPECT_NEAR(r.c.sim->rtt, r.c.rtt_ms / 1000.0, 1e-9);  // the first measurement as is
  // Later ones move the replica's 30 % of the way.
  const double old = r.c.sim->rtt;
  const auto now_ms = uint32_t(uint64_t(r.clock.mono / 1000));
  const uint32_t echo = now_ms - 100;
  r.net.push({NetProto::S_PONG, uint8_t(echo), uint8_t(echo >> 8), uint8_t(echo >> 16), uint8_t(echo >> 24)});
  // A frame of no length keeps the echo exactly 100 ms old when it is handled.
  r.frame(0.0);
  EXPECT_NEAR(r.c.rtt_ms, 100.0, 1e-9);
  // With 2.05 s held and 0.1 s measured: 2.05 + 0.3 * (0.1 - 2.05) = 1.465 s.
  EXPECT_NEAR(r.c.sim->rtt, old + 0.3 * (0.1 - old), 1e-9);
}

TEST(NetClientMessages, StoredBodiesSnapshotsAndCounters) {
  Rig r;
  r.play();
  r.net.push(NetProto::json_msg(NetProto::S_QUEUE, Json{{"humans", 3}, {"left", 9}, {"max", 10}}));
  r.net.push(NetProto::json_msg(NetProto::S_ROOM, Json{{"code", "ABCD"}}));
  testing::SquadSnap s;
  s.tick = 44;
  r.net.push(NetProto::zip(s.bytes()));
  r.net.push(NetProto::json_msg(NetProto::S_STATS, Json{{"monsters", 7}}));
  // An empty message and an unknown kind must change nothing, but both still count as received:
  // the start and these six pushes make the 7 expected below.
  r.net.push({});
  r.net.push({99, 1, 2});
  r.frame();
  EXPECT_EQ(r.c.queue["humans"], 3);
  EXPECT_EQ(r.c.room["code"], "ABCD");
  EXPECT_EQ(r.c.sim->snaps, 1);
  EXPECT_EQ(r.c.sim->last_tick, 44);
  EXPECT_EQ(r.c.sim->squads[0]->stat_monsters, 7);
  EXPECT_EQ(r.c.msgs_in, 1u + 6u);
  EXPECT_EQ(r.c.ticket, TICKET);
  EXPECT_GT(r.c.bytes_in, 0u);
  // The counter must equal the sizes of the messages handed to the socket, kind byte included. One
  // socket served this rig, so its record holds them all.
  EXPECT_EQ(r.c.bytes_out, [&] {
    uint64_t n = 0;
    for (const auto& m : r.net.last().sent) n += m.size();
    return n;
  }());
  // Longer than a second, so that at least one more ping goes out for the rate to show.
  r.until([] { return false; }, 1.1);
  EXPECT_GT(r.c.kb_out_s, 0.0);
  // A ticket in another form is not kept.
  Rig q;
  q.play(NetProto::json_msg(NetProto::S_START, Json{{"match", 5}, {"ticket", "../etc"}}));
  EXPECT_EQ(q.c.ticket, "");
}

TEST(NetClientMessages, TrailKeepsItsGround) {
  Rig r;
  r.play(start_msg(5, "trail"));
  auto trail = [&](Json body) {
    r.net.push(NetProto::json_msg(NetProto::S_TRAIL, body));
    r.frame();
  };
  trail(Json{{"run", {{"hp", 3}, {"ground", {{"w", 1}}}}}, {"cues", {"a"}}, {"ev", {{{"t", "hit"}}}}});
  EXPECT_EQ(r.c.trail["ground_new"], true);
  // This run has no ground: the old ground is carried over, the `ground_new` mark goes away, and
  // the cues are appended to those not yet taken.
  trail(Json{{"run", {{"hp", 2}}}, {"cues", {"b", "c"}}});
  EXPECT_EQ(r.c.trail["hp"], 2);
  EXPECT_EQ(r.c.trail["ground"], (Json{{"w", 1}}));
  EXPECT_FALSE(r.c.trail.contains("ground_new"));
  // A message without a run leaves the run as it was and is not counted, so `trail_n` stays at 2
  // after three messages.
  trail(Json{{"paid", {{"ok", true}}}});
  EXPECT_EQ(r.c.trail_n, 2);
  EXPECT_EQ(r.c.trail_cues, Json::array({"a", "b", "c"}));
  EXPECT_EQ(r.c.trail_events.size(), 1u);
  EXPECT_EQ(r.c.trail_paid["ok"], true);
  // No frame follows: without set lag the choice is on the socket as soon as the call returns.
  r.c.trail_choice(Json{{"a", "home"}});
  EXPECT_EQ(r.net.last().sent.back()[0], NetProto::C_TRAIL);
}

// Records what the client hands an arena replica.
struct Recorder : ArenaReplica {
  // Points at the test's own list, because the client owns the recorder. The list must outlive the
  // client.
  std::vector<std::string>* log;
  double r = 0.12;
  bool measured = false;
  explicit Recorder(std::vector<std::string>* l) : log(l) {}
  void apply(std::span<const uint8_t>) override { log->push_back("apply"); }
  void apply_stats(const Json&) override { log->push_back("stats"); }
  void apply_over(const Json&) override { log->push_back("over"); }
  void rejoined() override { log->push_back("rejoined"); }
  // Left out of the log: it may run on any frame, and the test compares the log entry for entry.
  void update(double) override {}
  bool over() const override { return false; }
  double rtt() const override { return r; }
  bool rtt_measured() const override { return measured; }
  void set_rtt(double s) override {
    r = s;
    measured = true;
  }
};

TEST(NetClientArena, ReplicaByItsMakerOrNone) {
  NetClient::set_arena_maker({});  // The arena replica is the default maker
  {
    Rig r(Json{{"battle", "gems"}});
    r.play(start_msg(3, "gems"));
    EXPECT_EQ(r.c.brawl, nullptr);  // no maker: no replica, one line
    r.net.push({NetProto::S_BSNAP, 0, 0});
    r.frame();
    EXPECT_EQ(r.c.state, "playing");
  }
  std::vector<std::string> log;
  NetClient::set_arena_maker([&](const Json&, NetClient::SendFn) { return std::make_unique<Recorder>(&log); });
  {
    Rig r(Json{{"battle", "gems"}});
    r.play(start_msg(3, "gems"));
    ASSERT_NE(r.c.brawl, nullptr);
    r.net.push({NetProto::S_BSNAP, 0, 0});
    r.net.push({NetProto::S_SNAP, 0});  // no squad replica: dropped
    r.net.push(NetProto::json_msg(NetProto::S_STATS, Json::object()));
    // A start of the match already held reaches the replica as rejoined() instead of making a
    // second one. All five messages are handled in one frame, in the order they were pushed.
    r.net.push(start_msg(3, "gems"));
    r.net.push(NetProto::json_msg(NetProto::S_OVER, Json{{"board", Json::array()}}));
    r.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"apply", "stats", "rejoined", "over"}));
    EXPECT_EQ(r.c.rejoins, 1);
    EXPECT_EQ(r.c.sim, nullptr);
  }
  // The maker holds a reference to `log`, which ends with this test, so it is taken out before the
  // return.
  NetClient::set_arena_maker({});
}

TEST(NetClientLag, FlagParsing) {
  struct Case {
    const char* flag;
    bool ok;
    double lag, jitter;
  };
  // The first number is a round trip in milliseconds and is halved for each way: 200 gives 0.1 s.
  // The jitter is not halved: 50 gives 0.05 s. A bare value without the flag's name is accepted
  // too.
  const Case cases[] = {
      {"--netlag=200:50", true, 0.1, 0.05}, {"--netlag=80", true, 0.04, 0.0}, {"0", true, 0.0, 0.0},
      {"--netlag=-5", false, 0, 0},         {"--netlag=abc", false, 0, 0},    {"--netlag=100:", false, 0, 0},
      {"--netlag=nan", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    // Cleared for each case so that a refused flag can be seen to set nothing, not even the valid
    // 100 of "100:".
    NetClient::test_lag = NetClient::test_jitter = 0.0;
    EXPECT_EQ(NetClient::set_netlag(c.flag), c.ok);
    EXPECT_DOUBLE_EQ(NetClient::test_lag, c.lag);
    EXPECT_DOUBLE_EQ(NetClient::test_jitter, c.jitter);
  }
  NetClient::test_lag = NetClient::test_jitter = 0.0;
}

// With 200:50, every message waits 100 to 150 ms each way and none overtakes.
TEST(NetClientLag, DelayedInOrderBothWays) {
  ASSERT_TRUE(NetClient::set_netlag("--netlag=200:50"));
  Rig r;
  r.c.open();
  r.net.open_last();
  r.frame(0.001);
  r.until([&] { return r.net.last().sent.size() == 1; }, 1.0, 0.001);  // the join is held too
  r.net.push(start_msg(5));
  r.until([&] { return r.c.state == "playing"; }, 1.0, 0.001);
  r.c.sim->interpolate_on = false;
  auto& sock = r.net.last();
  // A fixed seed, so each run sends at the same steps.
  Rng rng(7);
  std::vector<double> sent_at, pushed_at, handled_at;
  std::vector<int> handled;
  int out_seen = 0;
  size_t out0 = 0;
  for (const auto& m : sock.sent) out0 += m[0] == NetProto::C_ACTION;
  std::vector<double> arrived;
  int in_no = 0;
  // 4000 frames of 1 ms with a 5 % chance each give about 200 messages each way, well over the 100
  // the checks below ask for.
  for (int step = 0; step < 4000; ++step) {
    if (rng.randf() < 0.05) {
      // The message carries its index in `sent_at`, so its send time can be found again when it
      // comes out.
      r.c.send(NetProto::json_msg(NetProto::C_ACTION, Json{{"n", int(sent_at.size())}}));
      sent_at.push_back(r.t);
    }
    if (rng.randf() < 0.05) {
      sock.inbox.push_back(NetProto::json_msg(NetProto::S_QUEUE, Json{{"n", in_no++}}));
      pushed_at.push_back(r.t);
    }
    const Json q0 = r.c.queue;
    const size_t before = sock.sent.size();
    r.frame(0.001);
    // Each pushed body has its own number, so a changed queue means that at least one message was
    // handled in this frame.
    if (r.c.queue != q0) {
      handled.push_back(int(r.c.queue["n"]));
      handled_at.push_back(r.t);
    }
    for (size_t i = before; i < sock.sent.size(); ++i)
      if (sock.sent[i][0] == NetProto::C_ACTION) {
        const int n = int(NetProto::json_of(sock.sent[i])["n"]);
        EXPECT_EQ(n, out_seen);  // in order
        const double wait = r.t - sent_at[size_t(n)];
        EXPECT_GE(wait, 0.100 - 1e-6);
        EXPECT_LE(wait, 0.150 + 0.002);
        ++out_seen;
      }
  }
  EXPECT_GT(out_seen, 100);
  ASSERT_GT(handled.size(), 100u);
  for (size_t i = 0; i < handled.size(); ++i) {
    // Several may be handled in one frame; the last of them is what shows.
    const double wait = handled_at[i] - pushed_at[size_t(handled[i])];
    EXPECT_GE(wait, 0.100 - 0.002);
    EXPECT_LE(wait, 0.150 + 0.002);
    if (i) {
      EXPECT_GT(handled[i], handled[i - 1]);
    }
  }
  // A new socket drops what waits.
  r.c.send(NetProto::json_msg(NetProto::C_ACTION, Json{{"n", -1}}));
  r.net.kill_last();
  // The first frame finds the socket dead, the second makes its successor.
  r.frame(0.001);
  r.frame(0.001);
  ASSERT_EQ(r.c.sockets_made, 2);
  r.net.open_last();
  // 0.3 s is twice the longest delay, so an action that had survived the change of socket would
  // have come out by now.
  r.until([] { return false; }, 0.3, 0.001);
  for (const auto& m : r.net.last().sent) EXPECT_NE(m[0], NetProto::C_ACTION);
  NetClient::test_lag = NetClient::test_jitter = 0.0;
}

}  // namespace
}  // namespace qv
