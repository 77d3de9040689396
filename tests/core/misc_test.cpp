// Signals, JSON reads, logging and redaction, clocks, math and the plane vector.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "core/qmath.hpp"
#include "core/signal.hpp"
#include "core/vec2.hpp"

TEST(Signal, ConnectEmitDisconnect) {
  qv::Signal<int> s;
  std::vector<int> got;
  auto a = s.connect([&](int v) { got.push_back(v); });
  // Slots run in the order they were connected: 1 gives 1 and then 10. With the first slot gone, 2
  // gives only 20.
  s.connect([&](int v) { got.push_back(v * 10); });
  s.emit(1);
  EXPECT_TRUE(s.disconnect(a));
  // An id works once; a second disconnect reports that nothing was removed.
  EXPECT_FALSE(s.disconnect(a));
  s.emit(2);
  EXPECT_EQ(got, (std::vector<int>{1, 10, 20}));
}

TEST(Signal, SafeDuringEmit) {
  qv::Signal<> s;
  std::vector<std::string> got;
  // Declared before the slots because the first one captures it by reference and reads it only
  // during emit, when the real id has been stored.
  qv::ConnectionId second = 0;
  s.connect([&] {
    got.push_back("a");
    s.disconnect(second);                       // removes a later slot
    s.connect([&] { got.push_back("late"); });  // waits for the next emit
  });
  second = s.connect([&] { got.push_back("b"); });
  qv::ConnectionId self = 0;
  // The id is known only after connect returns, so the slot reads it through the reference when it
  // runs.
  self = s.connect([&] {
    got.push_back("c");
    s.disconnect(self);
  });
  s.emit();
  // "b" was still connected when the emit began, yet it must not run once "a" has removed it.
  EXPECT_EQ(got, (std::vector<std::string>{"a", "c"}));
  got.clear();
  s.emit();
  // This emit runs "a" again, which connects one more late slot; that one waits in turn, so "late"
  // appears once.
  EXPECT_EQ(got, (std::vector<std::string>{"a", "late"}));
}

TEST(Signal, GoneReceiverIsSkippedAndOnceRunsOnce) {
  qv::Signal<int> s;
  int calls = 0, once = 0;
  auto owner = std::make_shared<int>(0);
  s.connect(owner, [&](int) { ++calls; });
  s.connect_once([&](int) { ++once; });
  s.emit(1);
  // Drops the only strong reference the test holds. The slot must not keep its owner alive, or
  // calls would go on counting.
  owner.reset();
  s.emit(2);
  s.emit(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(once, 1);
  // Both the slot of the gone owner and the spent one-time slot have left the list by now.
  EXPECT_EQ(s.count(), 0u);
}

TEST(Json, WholeNumbersAtTheEdgesOf64Bits) {
  struct Case {
    const char* text;
    int64_t want;
  };
  const Case cases[] = {
      {"9223372036854775807", INT64_MAX},   // 2^63 - 1
      {"-9223372036854775808", INT64_MIN},  // -2^63
      {"9223372036854775808", -7},          // 2^63: the default, not a negative
      {"18446744073709551615", -7},         // 2^64 - 1 would read as -1
      {"18446744073709551616", -7},         // past 2^64 the parser makes it a real
      {"1e19", -7},
  };
  for (const auto& c : cases) {
    // The digits are pasted in without quotes, so the parser meets a number and not a text.
    qv::Json j = qv::json_parse(std::string(R"({"coins": )") + c.text + "}");
    EXPECT_EQ(qv::json_int(j, "coins", -7), c.want) << c.text;
  }
}

TEST(Json, TypedReads) {
  qv::Json j = qv::json_parse(R"({"a": 250.0, "b": "x", "c": true, "d": [1], "e": {"k": 1}, "f": 2.6})");
  EXPECT_EQ(qv::json_int(j, "a"), 250);
  // Reals are rounded to the nearest whole number, not cut: 2.6 gives 3.
  EXPECT_EQ(qv::json_int(j, "f"), 3);
  EXPECT_EQ(qv::json_int(j, "b", -1), -1);
  EXPECT_EQ(qv::json_str(j, "b"), "x");
  // A number is not turned into text; the wrong type gives the caller's default.
  EXPECT_EQ(qv::json_str(j, "a", "d"), "d");
  EXPECT_TRUE(qv::json_bool(j, "c"));
  EXPECT_EQ(qv::json_list(j, "d").size(), 1u);
  EXPECT_TRUE(qv::json_list(j, "e").empty());
  EXPECT_EQ(qv::json_obj(j, "e")["k"], 1);
  EXPECT_TRUE(qv::json_obj(j, "missing").empty());
  qv::Json not_obj = qv::json_parse("[1,2]");
  EXPECT_EQ(qv::json_int(not_obj, "a", 5), 5);
  // Starts true, so the failed parse has to write false itself.
  bool ok = true;
  EXPECT_TRUE(qv::json_parse("{\"a\":", &ok).empty());
  EXPECT_FALSE(ok);
  // These two bytes are not valid UTF-8, and dumping them must still not throw.
  qv::Json bad = std::string("\xff\xfe");
  EXPECT_NO_THROW(qv::json_dump(bad));
  // Ordered keys survive a round trip.
  EXPECT_EQ(qv::json_dump(qv::json_parse(R"({"z":1,"a":2})")), R"({"z":1,"a":2})");
}

// Nesting is judged from the bytes: brackets inside strings do not count, and
// a text far deeper than any stack could build is refused without building it.
TEST(Json, NestingPastTheLimitIsRefusedBeforeAValueIsBuilt) {
  // Wraps the inner text in n arrays: nest(2) gives [[0]].
  auto nest = [](int n, const std::string& inner = "0") {
    return std::string(n, '[') + inner + std::string(n, ']');
  };
  struct Case {
    std::string text;
    bool ok;
  };
  // An enclosing object counts as one level, so inside it the arrays may go only to the limit less
  // one.
  const Case cases[] = {
      {nest(qv::JSON_MAX_DEPTH), true},
      {nest(qv::JSON_MAX_DEPTH + 1), false},
      {"{\"a\":" + nest(qv::JSON_MAX_DEPTH - 1) + "}", true},
      {"{\"a\":" + nest(qv::JSON_MAX_DEPTH) + "}", false},
      {nest(2, "\"" + std::string(500, '[') + "\""), true},              // brackets in a string
      {nest(2, "\"\\\"" + std::string(500, '{') + "\""), true},        // after an escaped quote
      {"{\"a\":" + nest(95000) + ",\"b\":0}", false},                     // past the stack
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::json_depth_ok(c.text), c.ok) << c.text.substr(0, 80);
    // Starts as the opposite of the wanted answer, so a parse that leaves the flag alone fails in
    // both directions.
    bool ok = !c.ok;
    const qv::Json j = qv::json_parse(c.text, &ok);
    EXPECT_EQ(ok, c.ok) << c.text.substr(0, 80);
    // A refused text reads as an empty object, not as null, so typed reads on it fall back to
    // their defaults.
    if (!c.ok) {
      EXPECT_TRUE(j.is_object() && j.empty());
    }
  }
}

TEST(Log, TaggedLinesAreRedacted) {
  std::vector<std::string> lines;
  qv::log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  qv::log::line("ACCOUNT", "ready");
  qv::log::f("NET", "connect %s token=%s", "ws://h", "abc123");
  // Removed before the assertions: a failing ASSERT leaves the test at once, and the sink would
  // then refer to a dead list.
  qv::log::set_sink({});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ACCOUNT ready");
  // The secret came in through an argument, so masking has to work on the finished line and not on
  // the format text.
  EXPECT_EQ(lines[1], "NET connect ws://h token=***");
}

TEST(Log, Redact) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A value ends at an ampersand, a quote or a space, while trailing equals signs belong to it:
  // "k==" is masked whole. A name has to match as a whole, so "monkey" and "tokens" stay.
  const Case cases[] = {
      {"token=abc&x=1", "token=***&x=1"},
      {R"({"token":"eyJhbGci","n":"x"})", R"({"token":"***","n":"x"})"},
      {"HTTP_KEY=s3cr3t", "HTTP_KEY=***"},
      {"--backend-key=k==", "--backend-key=***"},
      {"Authorization: Bearer xyz.abc", "Authorization: Bearer ***"},
      {"password: hunter2 ok", "password: *** ok"},
      {"layout key=oasis", "layout key=oasis"},  // only secret names
      {"monkey=1 tokens=2", "monkey=1 tokens=2"},
      {R"({"_code": 200})", R"({"_code": 200})"},
      {"ticket=T-1", "ticket=***"},
      {"token=", "token="},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::log::redact(c.in), c.out) << c.in;
  // Only the length of the secret is kept, here six characters.
  EXPECT_EQ(qv::log::mask_secret("abcdef"), "***(6)");
  EXPECT_EQ(qv::log::mask_secret(""), "");
}

TEST(Clock, FakeReplacesBothAndNests) {
  int64_t real = qv::clock::unix_now();
  EXPECT_GT(real, 1700000000);
  {
    qv::clock::FakeClock fake(1000, 5);
    EXPECT_EQ(qv::clock::unix_now(), 1000);
    EXPECT_EQ(qv::clock::mono_usec(), 5);
    // One and a half seconds: the wall clock shows 1001 and holds half a second back, while the
    // monotonic clock moves by the full amount.
    fake.advance_usec(1500000);
    EXPECT_EQ(qv::clock::unix_now(), 1001);
    EXPECT_EQ(qv::clock::mono_usec(), 1500005);
    // The half second held back and these 0.6 make 1.1, so one more whole second shows.
    fake.advance_usec(600000);
    EXPECT_EQ(qv::clock::unix_now(), 1002) << "sub-second remainders carry";
    {
      // The third argument is the local offset in seconds; -18000 is five hours behind.
      qv::clock::FakeClock inner(50, 0, -18000);
      EXPECT_EQ(qv::clock::unix_now(), 50);
      EXPECT_EQ(qv::clock::local_offset(), -18000);
    }
    // The end of the inner scope brings back the outer fake with its advanced time, not the real
    // clock.
    EXPECT_EQ(qv::clock::unix_now(), 1002);
  }
  EXPECT_GE(qv::clock::unix_now(), real);
  int64_t a = qv::clock::mono_usec(), b = qv::clock::mono_usec();
  EXPECT_LE(a, b);
}

TEST(Math, WrappersAndHelpers) {
  EXPECT_DOUBLE_EQ(qv::m::fposmod(-1.0, 5.0), 4.0);
  EXPECT_EQ(qv::m::posmod(-7, 3), 2);
  // A zero divisor gives 0 here and in fposmod below, where plain C would be undefined or give
  // NaN.
  EXPECT_EQ(qv::m::posmod(5, 0), 0);
  EXPECT_DOUBLE_EQ(qv::m::fposmod(3.0, 0.0), 0.0);
  // Three half turns land on the edge of the range, and the positive end is the one wanted.
  EXPECT_NEAR(qv::m::wrap_angle(3 * qv::m::PI), qv::m::PI, 1e-12);
  // The difference runs from the first angle to the second: -0.1 - 0.1 is -0.2.
  EXPECT_NEAR(qv::m::angle_diff(0.1, -0.1), -0.2, 1e-12);
  EXPECT_DOUBLE_EQ(qv::m::move_toward(0, 10, 3), 3);
  // A full step of 3 would pass the target, so the move ends on it.
  EXPECT_DOUBLE_EQ(qv::m::move_toward(9, 10, 3), 10);
}

TEST(Vec2, FacingAndBearing) {
  // Facing 0 points along +y; bearing 0 points toward -y.
  qv::Vec2 f = qv::facing_dir(0);
  EXPECT_FLOAT_EQ(f.y, 1.0f);
  EXPECT_NEAR(qv::facing_of({1, 0}), qv::m::PI / 2, 1e-9);
  qv::Vec2 b = qv::at_bearing(10, qv::m::PI / 2);
  EXPECT_NEAR(b.x, 10.0, 1e-5);
  EXPECT_NEAR(b.y, 0.0, 1e-5);
  // A zero vector has no direction and stays zero instead of dividing by its length.
  EXPECT_EQ(qv::Vec2().normalized(), qv::Vec2());
  EXPECT_NEAR(qv::Vec2(3, 4).length(), 5.0, 1e-12);
  EXPECT_NEAR(qv::Vec2(3, 4).limit_length(1).length(), 1.0, 1e-6);
  EXPECT_EQ(qv::Vec2(0, 0).move_toward({1, 0}, 5), qv::Vec2(1, 0));
}
