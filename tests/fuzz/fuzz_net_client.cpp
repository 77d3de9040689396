// The client connection's message handling: hostile server messages of every
// kind after a start, over the fake socket. Never a fault; the state stays
// one of the nine words.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "tests/fuzz/fuzz_common.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "net/net_socket_fake.hpp"
#include "net/proto.hpp"

using qv::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  qv::clock::FakeClock clock(1767225600, 5'000'000);
  qv::FakeNet net;
  qv::NetClient c("ws://fuzz.test/", qv::Json{{"battle", "squad"}}, net.maker());
  c.open();
  net.open_last();
  c.poll(0.016);
  net.push(qv::NetProto::json_msg(qv::NetProto::S_START,
                                  qv::Json{{"match", 1}, {"ticket", "0123456789abcdef"}}));
  // Messages are length-prefixed by one byte; a zero length polls a frame.
  size_t i = 0;
  while (i < size) {
    const size_t n = data[i++];
    if (n == 0) {
      clock.advance_usec(16'000);
      c.poll(0.016);
      continue;
    }
    const size_t k = std::min(n, size - i);
    net.push(std::vector<uint8_t>(data + i, data + i + k));
    i += k;
  }
  clock.advance_usec(16'000);
  c.poll(0.016);
  static const std::set<std::string> states = {"idle",      "connecting", "queued", "returning", "rejoining",
                                               "playing",   "over",       "failed", "closed"};
  require(states.count(c.state) == 1);
  require(c.state != "failed" || !c.error.empty());
  c.close();
  clock.advance_usec(600'000);
  c.poll(0.6);
  require(c.state == "closed" || c.state == "failed");
  return 0;
}
