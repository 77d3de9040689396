// The realtime socket over a scripted socket: reconnection waits, rejoining,
// request answers and time-outs, presence order and a silent shut.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "net/realtime.hpp"

using qv::Json;
using qv::Realtime;

namespace {

// One connection as seen from both ends: the test sets state and fills inbox, while the socket
// fills sent and url.
struct Script {
  std::string state = "connecting";
  std::vector<std::string> sent;
  std::deque<std::string> inbox;
  std::string url;
  bool refuse = false;
};

// Nothing happens on its own here. A connection opens or is lost only when the test writes state,
// and Realtime notices at its next process.
class ScriptSocket : public qv::RtSocket {
 public:
  explicit ScriptSocket(std::shared_ptr<Script> s) : s_(std::move(s)) {}
  bool open(const std::string& url, size_t max_inbound) override {
    EXPECT_EQ(max_inbound, 1048576u);
    s_->url = url;
    return !s_->refuse;
  }
  std::string state() const override { return s_->state; }
  bool send(std::string_view text) override {
    if (s_->state != "open") return false;
    s_->sent.emplace_back(text);
    return true;
  }
  // Hands over one frame a call, oldest first, and leaves out untouched when none waits.
  bool take(std::string& out) override {
    if (s_->inbox.empty()) return false;
    out = s_->inbox.front();
    s_->inbox.pop_front();
    return true;
  }
  void close() override { s_->state = "closed"; }

 private:
  std::shared_ptr<Script> s_;
};

// Drives Realtime by simulated time alone: process(dt) is the only clock, so waits of seconds pass
// at once and give the same result on each run.
class RealtimeScript : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture keeps its own share of each Script, so what a connection sent can still be read
    // after Realtime has let its socket go. refuse_next is read as the socket is made and so
    // applies to the next attempt, not the current one.
    rt.make_socket = [this] {
      sockets.push_back(std::make_shared<Script>());
      sockets.back()->refuse = refuse_next;
      return std::unique_ptr<qv::RtSocket>(new ScriptSocket(sockets.back()));
    };
    rt.opened.connect([this] { ++opened; });
    rt.closed.connect([this] { ++closed; });
  }
  // Means the newest connection: after a reconnection the same call gives another Script, whose
  // sent starts empty.
  Script& last() { return *sockets.back(); }
  // Steps until a new socket appears; the time that took.
  double until_new_socket(double dt = 0.05, double limit = 60) {
    const size_t n = sockets.size();
    double t = 0;
    while (sockets.size() == n && t < limit) {
      rt.process(dt);
      t += dt;
    }
    return t;
  }
  // at() throws when the frame was never sent, which fails the test instead of reading past the
  // end.
  Json sent(size_t i) { return qv::json_parse(last().sent.at(i)); }

  Realtime rt;
  std::vector<std::shared_ptr<Script>> sockets;
  bool refuse_next = false;
  int opened = 0, closed = 0;
};

}  // namespace

// The token's "+", "/" and "=" have a meaning of their own in a query, so they go out as %2B, %2F
// and %3D, while the dot stays.
TEST(RealtimeAddress, SchemeTurnsAndTheTokenIsEncoded) {
  EXPECT_EQ(Realtime::socket_address("https://b.example", "a.b+c/="),
            "wss://b.example/ws?lang=ar&status=true&token=a.b%2Bc%2F%3D");
  EXPECT_EQ(Realtime::socket_address("http://127.0.0.1:80", "t"), "ws://127.0.0.1:80/ws?lang=ar&status=true&token=t");
}

TEST_F(RealtimeScript, ReconnectsAfter1_2_5AndAgain1AfterAnOpen) {
  // open makes its socket at once, so last() is valid on the next line. The opened signal waits
  // for the process call that finds the state "open".
  rt.open("http://b", "tok");
  last().state = "open";
  rt.process(0.01);
  ASSERT_EQ(opened, 1);
  last().state = "closed";  // lost
  rt.process(0.01);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(rt.state(), "closed");
  EXPECT_NEAR(until_new_socket(), 1.0, 0.06);
  // This socket was still connecting, so its end counts as one more failed attempt and moves the
  // wait from 1 s to 2 s, then to 5 s.
  last().state = "closed";  // the attempt fails
  rt.process(0.01);
  EXPECT_NEAR(until_new_socket(), 2.0, 0.06);
  last().state = "closed";
  rt.process(0.01);
  EXPECT_NEAR(until_new_socket(), 5.0, 0.06);
  EXPECT_EQ(closed, 1) << "failed attempts are not losses of an open socket";
  last().state = "open";
  rt.process(0.01);
  EXPECT_EQ(opened, 2);
  // Reaching open puts the count back to zero, so the next loss waits 1 s again instead of staying
  // at 5 s.
  EXPECT_EQ(rt.retries(), 0);
  last().state = "closed";
  rt.process(0.01);
  EXPECT_NEAR(until_new_socket(), 1.0, 0.06);
  // An attempt that cannot even start is retried on the same clock.
  refuse_next = true;
  // This attempt fails after the 1 s wait, so the next comes 2 s later. That one is refused inside
  // open, which must leave the state closed.
  last().state = "closed";
  rt.process(0.01);
  EXPECT_NEAR(until_new_socket(), 2.0, 0.06);
  EXPECT_EQ(rt.state(), "closed");
}

TEST_F(RealtimeScript, ChannelsAndStatusAreRestoredOnEveryOpen) {
  rt.open("http://b", "tok");
  std::string got = "-";
  rt.join("global", "global", 1, [&](const std::string& id) { got = id; });
  EXPECT_EQ(got, "") << "a join while closed answers at once";
  // Set while closed, so it can't be sent yet. It is kept and goes out as the first frame once the
  // socket opens.
  rt.set_status("match");
  last().state = "open";
  int at_open = -1;
  // Counted inside the signal, because after process returns the total no longer tells which
  // frames went out before it.
  rt.opened.connect([&] { at_open = static_cast<int>(last().sent.size()); });
  rt.process(0.01);
  EXPECT_EQ(at_open, 2) << "status and joins go out before opened";
  EXPECT_EQ(sent(0), (Json{{"status_update", {{"status", "match"}}}}));
  Json j = sent(1);
  EXPECT_EQ(j["channel_join"], (Json{{"target", "global"}, {"type", 1}, {"persistence", true}, {"hidden", false}}));
  // The answer is matched by its cid, so the one the join was sent with is echoed.
  last().inbox.push_back(qv::json_dump(Json{{"cid", j["cid"]}, {"channel", {{"id", "c-1"}}}}));
  rt.process(0.01);
  EXPECT_EQ(rt.channel_ids().at("global"), "c-1");

  // After a loss the channel is joined again on the new socket.
  last().state = "closed";
  rt.process(0.01);
  until_new_socket();
  last().state = "open";
  rt.process(0.01);
  ASSERT_EQ(last().sent.size(), 2u);
  EXPECT_EQ(sent(1)["channel_join"]["target"], "global");

  rt.leave("global");
  // The second join was never answered, so the c-1 sent here is the id learned on the first
  // connection.
  EXPECT_EQ(sent(2)["channel_leave"], (Json{{"channel_id", "c-1"}}));
  EXPECT_EQ(rt.channel_ids().count("global"), 0u);
}

TEST_F(RealtimeScript, RequestsTimeOutAndLateAnswersAreDropped) {
  rt.open("http://b", "tok");
  last().state = "open";
  rt.process(0.01);
  // Null stands for no answer yet, which keeps it apart from the {} that a time-out delivers.
  Json first = Json(), second = Json();
  rt.request(Json{{"status_follow", {{"user_ids", {"u1"}}}}}, [&](const Json& a) { first = a; });
  rt.request(Json{{"status_follow", {{"user_ids", {"u2"}}}}}, [&](const Json& a) { second = a; });
  EXPECT_EQ(sent(0)["cid"], "1");
  EXPECT_EQ(sent(1)["cid"], "2");
  last().inbox.push_back(R"({"cid":"2","status":{"presences":[]}})");
  rt.process(0.5);
  EXPECT_TRUE(first.is_null());
  EXPECT_EQ(second["cid"], "2") << "each request waits for its own cid";
  // With the 0.5 above, 19 more steps make exactly 10.0 s, the moment the first request must be
  // given up.
  for (int i = 0; i < 19; ++i) rt.process(0.5);
  ASSERT_FALSE(first.is_null());
  EXPECT_EQ(first, Json::object()) << "unanswered for 10 s";
  last().inbox.push_back(R"({"cid":"1","status":{"presences":[]}})");
  rt.process(0.5);
  EXPECT_EQ(rt.waiting_requests(), 0u);

  // A request cut off by a lost socket answers {} too.
  Json cut;
  rt.request(Json{{"x", 1}}, [&](const Json& a) { cut = a; });
  last().state = "closed";
  rt.process(0.01);
  EXPECT_EQ(cut, Json::object());
  Json refused;
  rt.request(Json{{"x", 1}}, [&](const Json& a) { refused = a; });
  EXPECT_EQ(refused, Json::object()) << "not open: at once";
}

TEST_F(RealtimeScript, FrameKeysInOrderLeavesBeforeJoins) {
  std::vector<std::string> seen;
  rt.message.connect([&](const Json& m) { seen.push_back("message:" + qv::json_dump(m["content"])); });
  rt.noted.connect([&](const Json& n) { seen.push_back("noted:" + qv::json_dump(n["content"])); });
  rt.presence.connect([&](const std::string& u, const std::string& s, const std::string& st, bool here) {
    seen.push_back("presence:" + u + "/" + s + "/" + st + (here ? "+" : "-"));
  });
  // The parts are handled in the order channel_message, notifications, status_presence_event,
  // though the text lists them the other way round. Leaves go before joins, since a status change
  // arrives as both for one session: handled the other way, u would end up absent. Content is JSON
  // inside a string, and anything that isn't an object, such as "[1]" or "not json", becomes {}.
  rt.handle_frame(R"({"status_presence_event":{"joins":[{"user_id":"u","session_id":"s","status":"match"}],
                      "leaves":[{"user_id":"u","session_id":"s","status":""}]},
                      "notifications":{"notifications":[{"code":1,"content":"{\"a\":1}"},{"content":"[1]"}]},
                      "channel_message":{"channel_id":"c","content":"not json"}})");
  EXPECT_EQ(seen, (std::vector<std::string>{"message:{}", "noted:{\"a\":1}", "noted:{}", "presence:u/s/-",
                                            "presence:u/s/match+"}));
  seen.clear();
  for (const char* bad : {"", "[]", "{", "null", R"({"notifications":5,"channel_message":[],"status_presence_event":1})"})
    rt.handle_frame(bad);
  EXPECT_TRUE(seen.empty());
}

TEST_F(RealtimeScript, ShutIsSilentAndFinal) {
  rt.open("http://b", "tok");
  last().state = "open";
  rt.process(0.01);
  rt.shut();
  EXPECT_EQ(rt.state(), "closed");
  EXPECT_FALSE(rt.has_token());
  const size_t n = sockets.size();
  // 100 steps of 0.5 make 50 s, far beyond the longest wait of 5 s, so a pending reconnection
  // would have shown.
  for (int i = 0; i < 100; ++i) rt.process(0.5);
  EXPECT_EQ(sockets.size(), n) << "no reconnection after shut";
  EXPECT_EQ(closed, 0);
  // open while connected starts a new connection at once, without closed.
  rt.open("http://b", "tok2");
  last().state = "open";
  rt.process(0.01);
  rt.open("http://b", "tok3");
  // One socket for tok2 and one for tok3. Replacing an open connection on purpose isn't a loss, so
  // closed stays at 0.
  EXPECT_EQ(sockets.size(), n + 2);
  EXPECT_EQ(closed, 0);
  EXPECT_NE(last().url.find("token=tok3"), std::string::npos);
}
