// WebSocket framing without sockets: frames made by one end and read by the
// other in every split, the faults a reader must refuse, UTF-8 and the
// handshake's key.
#include "platform/net/ws_frame.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net_fixture.hpp"

using namespace qv::net::ws;

namespace {

// What read_all collected: kinds, data and binary are filled together, so one index describes one
// event. code is overwritten by each event, so after a run it holds the code of the last one,
// which is where a close or a fault ends up.
struct Got {
  std::vector<Event::Kind> kinds;
  std::vector<std::string> data;
  std::vector<bool> binary;
  int code = 0;
};

// Feeds `bytes` to a reader in pieces of `step` bytes, taking every event
// and dropping what the reader has used, as a connection does.
Got read_all(Reader& r, const std::string& bytes, size_t step) {
  Got g;
  std::string buf;
  size_t fed = 0;
  // Goes on after the last byte is fed while buf still holds something, so a tail that makes no
  // whole frame gets one more pass with n == 0 and then the break below ends the loop.
  while (fed < bytes.size() || !buf.empty()) {
    size_t n = std::min(step, bytes.size() - fed);
    buf.append(bytes, fed, n);
    fed += n;
    // One piece may complete several frames, so the reader is asked again until it answers kNone;
    // stopping after the first event would leave finished frames waiting for bytes that may not
    // come.
    for (;;) {
      size_t used = 0;
      Event e = r.next(buf.data(), buf.size(), used);
      if (e.kind != Event::kNone) {
        g.kinds.push_back(e.kind);
        // The copy is made before the erase below, so it stays good even where the event's data
        // points into buf.
        g.data.emplace_back(e.data);
        g.binary.push_back(e.binary);
        g.code = e.code;
      }
      // Runs before the break because the reader may use bytes without giving an event, for
      // instance a fragment that does not end its message.
      buf.erase(0, used);
      if (e.kind == Event::kNone || e.kind == Event::kFail) break;
    }
    // A failed reader is not fed again, so kFail stays the last kind collected.
    if (r.failed() || (n == 0 && fed == bytes.size())) break;
  }
  return g;
}

// Frames built by the test's own maker, so the reader is not checked only
// against our writer.
std::string frame(uint8_t first, std::string_view payload, bool masked) {
  return nettest::ws_frame(first, payload, masked);
}

}  // namespace

TEST(WsFrame, WrittenFramesReadBackInEverySplit) {
  struct Case {
    size_t size;
    bool masked;
    Op op;
  };
  // The sizes sit on both sides of each change in the length field: up to 125 fits the short form,
  // 126 to 65535 takes two more bytes, and 65536 takes eight.
  const Case cases[] = {{0, true, kText},         {1, false, kBinary},      {125, true, kBinary},
                        {126, false, kText},      {65535, true, kBinary},   {65536, false, kBinary},
                        {200000, true, kBinary}};
  for (const auto& c : cases) {
    std::string payload(c.size, 'x');
    // Text stays within a to z, so it is valid UTF-8 at every length; binary steps by 7, which
    // runs through all 256 byte values before repeating.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = c.op == kText ? char('a' + i % 26) : char(i * 7);
    std::string wire;
    put_frame(wire, c.op, payload, c.masked, 0x9E3779B9u);
    // The ping right behind the message shows that the reader used exactly the first frame: one
    // byte too many or too few and this header would be misread.
    put_frame(wire, kPing, "p", c.masked, 1);
    for (size_t step : {size_t(1), size_t(7), wire.size()}) {
      if (step == 1 && c.size > 70000) continue;  // byte by byte is slow and proves nothing more
      Reader r(c.masked, 1u << 20);
      Got g = read_all(r, wire, step);
      ASSERT_EQ(g.kinds.size(), 2u) << c.size << " step " << step;
      EXPECT_EQ(g.kinds[0], Event::kMessage);
      EXPECT_EQ(g.data[0], payload) << c.size << " step " << step;
      EXPECT_EQ(g.binary[0], c.op == kBinary);
      EXPECT_EQ(g.kinds[1], Event::kPing);
      EXPECT_EQ(g.data[1], "p");
    }
  }
}

TEST(WsFrame, FragmentsJoinAroundControlFrames) {
  // A text message in three parts, "frag", "men" and "ted", with a ping between the first two,
  // then a binary message and a close. The close payload is two literals because the escape \xe8
  // would otherwise take the b of "bye" as another hex digit.
  std::string wire = frame(0x01, "frag", true) + frame(0x89, "ping!", true) + frame(0x00, "men", true) +
                     frame(0x80, "ted", true) + frame(0x82, "\x01\x02", true) + frame(0x88, "\x03\xe8" "bye", true);
  for (size_t step : {size_t(1), size_t(3), wire.size()}) {
    Reader r(true, 100);
    Got g = read_all(r, wire, step);
    ASSERT_EQ(g.kinds.size(), 4u) << step;
    // The ping is reported first although the text began before it, since the text is only
    // complete at its third part.
    EXPECT_EQ(g.kinds[0], Event::kPing);
    EXPECT_EQ(g.data[0], "ping!");
    EXPECT_EQ(g.kinds[1], Event::kMessage);
    EXPECT_EQ(g.data[1], "fragmented");
    EXPECT_FALSE(g.binary[1]);
    EXPECT_EQ(g.data[2], "\x01\x02");
    EXPECT_TRUE(g.binary[2]);
    EXPECT_EQ(g.kinds[3], Event::kClose);
    // The two bytes 03 e8 are the code, 3 * 256 + 232 = 1000, and are taken off the data, which
    // leaves "bye" as the reason.
    EXPECT_EQ(g.code, 1000);
    EXPECT_EQ(g.data[3], "bye");
  }
  Reader empty(false, 10);
  Got g = read_all(empty, frame(0x88, "", false), 100);
  ASSERT_EQ(g.kinds.size(), 1u);
  EXPECT_EQ(g.code, 1005);  // a close without a code
}

TEST(WsFrame, FaultsGiveTheirCloseCode) {
  struct Case {
    const char* what;
    bool masked;  // what the reader expects
    std::string wire;
    int code;
  };
  // A header alone: 7f announces an eight-byte length, and eight ff bytes set its top bit. No
  // payload follows, so the fault has to come from the length itself.
  std::string long_header = std::string("\x82\x7f", 2) + std::string(8, '\xff');
  // The readers below allow 100 bytes a message, so 101 in one frame is too much and so is 60 + 41
  // over two. In the fragmented text, E2 82 is a good start of a three-byte character, and only
  // the "(" in the next frame breaks it.
  const Case cases[] = {
      {"reserved bit", true, frame(0xC1, "x", true), 1002},
      {"unmasked to a server", true, frame(0x81, "x", false), 1002},
      {"masked to a client", false, frame(0x81, "x", true), 1002},
      {"unknown data opcode", true, frame(0x83, "x", true), 1002},
      {"unknown control opcode", true, frame(0x8B, "x", true), 1002},
      {"fragmented ping", true, frame(0x09, "x", true), 1002},
      {"ping over 125 bytes", true, frame(0x89, std::string(126, 'p'), true), 1002},
      {"continuation first", true, frame(0x80, "x", true), 1002},
      {"new message inside a fragmented one", true, frame(0x01, "a", true) + frame(0x81, "b", true), 1002},
      {"length with the top bit", false, long_header, 1002},
      {"one message over the limit", true, frame(0x82, std::string(101, 'a'), true), 1009},
      {"fragments over the limit", true, frame(0x02, std::string(60, 'a'), true) + frame(0x80, std::string(41, 'b'), true), 1009},
      {"text that is not UTF-8", true, frame(0x81, "\xC3\x28", true), 1007},
      {"fragmented text that is not UTF-8", true, frame(0x01, "\xE2\x82", true) + frame(0x80, "(", true), 1007},
      {"close with one byte", true, frame(0x88, "\x03", true), 1002},
      {"close with code 1005", true, frame(0x88, "\x03\xed", true), 1002},
      {"close with code 999", true, frame(0x88, "\x03\xe7", true), 1002},
      {"close with code 2999", true, frame(0x88, "\x0b\xb7", true), 1002},
      {"close reason not UTF-8", true, frame(0x88, "\x03\xe8\xff", true), 1007},
  };
  for (const auto& c : cases) {
    Reader r(c.masked, 100);
    Got g = read_all(r, c.wire, c.wire.size());
    ASSERT_FALSE(g.kinds.empty()) << c.what;
    EXPECT_EQ(g.kinds.back(), Event::kFail) << c.what;
    EXPECT_EQ(g.code, c.code) << c.what;
    EXPECT_TRUE(r.failed()) << c.what;
  }
  // Over the limit is seen from the header: the payload need never come.
  Reader r(true, 1000);
  // For a masked payload of 5000 bytes the header is 2 bytes, 2 of length and 4 of mask, so these
  // 8 bytes stop just before the payload.
  std::string head = frame(0x82, std::string(5000, 'a'), true).substr(0, 8);
  size_t used = 0;
  Event e = r.next(head.data(), head.size(), used);
  EXPECT_EQ(e.kind, Event::kFail);
  EXPECT_EQ(e.code, 1009);
  // A frame in progress says how much it needs.
  Reader w(true, 1 << 20);
  // Of these 100 bytes 8 are header and 92 payload. The reader uses none of them, so the caller
  // must keep them all and append; wanted() counts the whole frame, header included.
  std::string part = frame(0x82, std::string(3000, 'a'), true).substr(0, 100);
  EXPECT_EQ(w.next(part.data(), part.size(), used).kind, Event::kNone);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(w.wanted(), 3000u + 8u);
}

TEST(WsFrame, Utf8) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain ascii text that runs past eight bytes", true},
      {"مرحبا بالعالم، كيف الحال؟", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xEF\xBF\xBF", true},
      {"\xC0\x80", false},          // overlong
      {"\xE0\x80\x80", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"abc\xE2\x82", false},       // cut short
      {"\x80", false},              // lone continuation
      {"abcdefgh\xFF", false},
  };
  // The string ending in FF has its bad byte right after eight ASCII ones, so a check that takes
  // eight bytes at a time must still look at the rest.
  for (const auto& [s, ok] : cases) EXPECT_EQ(valid_utf8(s), ok) << s;
}

TEST(WsFrame, HandshakeKeys) {
  EXPECT_EQ(accept_key("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  EXPECT_TRUE(key_ok("dGhlIHNhbXBsZSBub25jZQ=="));
  EXPECT_FALSE(key_ok(""));
  EXPECT_FALSE(key_ok("dGhlIHNhbXBsZQ=="));  // 11 bytes
  EXPECT_FALSE(key_ok("not base64 at all!!!!!!="));
  std::string k = new_key();
  EXPECT_TRUE(key_ok(k));
  EXPECT_NE(k, new_key());
  // A token matches whole, without regard to case or the spaces around it, anywhere in a
  // comma-separated list; "upgrades" is therefore not "upgrade".
  EXPECT_TRUE(has_token("keep-alive, Upgrade", "upgrade"));
  EXPECT_TRUE(has_token(" websocket ", "WebSocket"));
  EXPECT_FALSE(has_token("upgrades", "upgrade"));
  EXPECT_FALSE(has_token("", "upgrade"));
}

TEST(WsFrame, OutboxSendsWhatQueuedDuringAWriteTogether) {
  Outbox o;
  o.add(kBinary, "one");
  ASSERT_TRUE(o.start());
  EXPECT_FALSE(o.start());  // one write at a time
  o.add(kText, "two");
  o.add(kPong, "control frames count no message bytes");
  o.add(kBinary, "three");
  // Counts the message in flight as well as those queued: 3 for "one", 3 for "two" and 5 for
  // "three", with nothing for the pong. written() then takes off only the flight's 3, leaving 8.
  EXPECT_EQ(o.bytes(), 3u + 3u + 5u);
  o.written();
  EXPECT_EQ(o.bytes(), 8u);
  // Everything queued during the first write leaves in one flight, in the order it was added, the
  // pong between the two messages.
  ASSERT_TRUE(o.start());
  Reader r(false, 100);
  Got g = read_all(r, o.flight, o.flight.size());
  ASSERT_EQ(g.kinds.size(), 3u);
  EXPECT_EQ(g.data[0], "two");
  EXPECT_EQ(g.kinds[1], Event::kPong);
  EXPECT_EQ(g.data[2], "three");
  o.written();
  EXPECT_EQ(o.bytes(), 0u);
  EXPECT_FALSE(o.start());
}

TEST(WsFrame, AnInboxGrownByABurstGivesItsRoomBackOnceEmpty) {
  Inbox in;
  const std::string burst(64u << 10, 'x');
  in.append(burst.data(), burst.size());
  in.consume(1000);
  // Still holding bytes: nothing is given back, and what waits is kept.
  EXPECT_FALSE(in.trim(16u << 10));
  ASSERT_EQ(in.size(), burst.size() - 1000);
  in.consume(in.size());
  // Consuming moves past the bytes but frees nothing; only trim gives the room back, and only when
  // the inbox is empty and holds more than the given limit.
  EXPECT_GE(in.capacity(), burst.size());
  EXPECT_TRUE(in.trim(16u << 10));
  EXPECT_EQ(in.capacity(), 0u);
  // Small reads keep their room: no allocation a read.
  in.append("abc", 3);
  in.consume(3);
  const size_t small = in.capacity();
  EXPECT_FALSE(in.trim(16u << 10));
  EXPECT_EQ(in.capacity(), small);
  in.append("defg", 4);
  EXPECT_EQ(std::string(in.data(), in.size()), "defg");
}
