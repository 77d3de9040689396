// Squad tagged values, wire words and wire events: byte 0 picks which, the
// rest is a stream of them.
#include <string>

#include "tests/fuzz/fuzz_common.hpp"
#include "net/proto.hpp"
#include "tests/fuzz/fuzz_roundtrip.hpp"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  if (size == 0) return 0;
  // Size is at least 1 here, so the subtraction can't wrap; a lone selector byte leaves an empty
  // stream.
  const std::span<const uint8_t> body(data + 1, size - 1);
  // Being a constant, it can be read in the lambdas below although they capture nothing.
  constexpr int CAP = 4096;  // items per input: the stream ends sooner anyway
  // The remainder decides: 3 reads values, 4 reads words, and 5 falls to the default and reads
  // events.
  switch (data[0] % 3) {
    case 0:
      fuzz::roundtrip<NetProto::Value>(
          body,
          [](ByteReader& r, std::vector<NetProto::Value>& out) {
            while (r.more() && out.size() < CAP) out.push_back(NetProto::get_value(r));
          },
          [](const std::vector<NetProto::Value>& vs) {
            // Each call starts with a fresh writer, so the bytes of one encoding can't run into
            // the next.
            ByteWriter w;
            for (const auto& v : vs) NetProto::put_value(w, v);
            return w.take();
          },
          [](const auto& a, const auto& b) { return a == b; });
      break;
    case 1:
      // Words are kept as std::string, so the list owns its text and doesn't lean on the reader's
      // buffer.
      fuzz::roundtrip<std::string>(
          body,
          [](ByteReader& r, std::vector<std::string>& out) {
            while (r.more() && out.size() < CAP) out.emplace_back(NetProto::get_word(r));
          },
          [](const std::vector<std::string>& vs) {
            ByteWriter w;
            // Words go out in the order they were read, with nothing added between them, as the
            // reading loop expects them back to back.
            for (const auto& v : vs) NetProto::put_word(w, v);
            return w.take();
          },
          [](const auto& a, const auto& b) { return a == b; });
      break;
    default:
      // The default case takes the one remainder left, 2, so no selector byte goes unused.
      // Equality comes from fuzz::same_events instead of the == used by the other two cases.
      fuzz::roundtrip<BattleEvent>(
          body,
          [](ByteReader& r, std::vector<BattleEvent>& out) {
            while (r.more() && out.size() < CAP) out.push_back(NetProto::get_event(r));
          },
          [](const std::vector<BattleEvent>& es) {
            ByteWriter w;
            for (const auto& e : es) NetProto::put_event(w, e);
            return w.take();
          },
          fuzz::same_events);
  }
  return 0;
}
