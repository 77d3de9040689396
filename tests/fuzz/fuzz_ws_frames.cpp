// WebSocket frames as either end reads them: random bytes in random pieces
// through the frame reader. The first byte picks the end (masked frames are
// a server's input) and the piece size; a reader never takes more than it
// was given, never hands over a message above its limit and says nothing
// after it has failed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_common.hpp"
#include "platform/net/ws_frame.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  if (size < 1) return 0;
  const bool masked = data[0] & 1;
  const size_t step = 1 + (data[0] >> 1);
  const size_t max_message = 300;
  qv::net::ws::Reader r(masked, max_message);
  std::string buf;
  size_t fed = 1;
  bool failed = false;
  while (fed < size) {
    size_t n = std::min(step, size - fed);
    buf.append(reinterpret_cast<const char*>(data + fed), n);
    fed += n;
    for (;;) {
      size_t used = 0;
      qv::net::ws::Event e = r.next(buf.data(), buf.size(), used);
      if (used > buf.size()) std::abort();
      if (failed && e.kind != qv::net::ws::Event::kNone) std::abort();
      if (e.kind == qv::net::ws::Event::kMessage && e.data.size() > max_message) std::abort();
      if (e.kind == qv::net::ws::Event::kMessage && !e.binary && !qv::net::ws::valid_utf8(e.data)) std::abort();
      if (e.kind == qv::net::ws::Event::kPing && e.data.size() > 125) std::abort();
      buf.erase(0, used);
      if (e.kind == qv::net::ws::Event::kFail) failed = true;
      if (e.kind == qv::net::ws::Event::kNone || failed) break;
    }
  }
  return 0;
}
