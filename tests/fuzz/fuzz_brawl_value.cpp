// Arena tagged values (lists included) and arena wire events against today's
// word table: byte 0 picks which, the rest is a stream of them.
#include "tests/fuzz/fuzz_common.hpp"
#include "net/brawl_proto.hpp"
#include "tests/fuzz/fuzz_roundtrip.hpp"
#include "tests/net/proto_fixture.hpp"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  if (size == 0) return 0;
  const WireTable& words = testing::arena_words();
  // The early return on size 0 keeps this subtraction from wrapping; a one-byte input gives an
  // empty body.
  const std::span<const uint8_t> body(data + 1, size - 1);
  // Ends the decode loops at 4096 items even when the reader still has bytes.
  constexpr std::size_t CAP = 4096;
  // Even picks values and odd picks events: 0x04 reads values, 0x07 reads events.
  if (data[0] % 2 == 0) {
    fuzz::roundtrip<BrawlProto::Value>(
        body,
        [&](ByteReader& r, std::vector<BrawlProto::Value>& out) {
          while (r.more() && out.size() < CAP) out.push_back(BrawlProto::get_value(r, words));
        },
        [&](const std::vector<BrawlProto::Value>& vs) {
          // The same word table serves reading and writing; with two different ones a word could
          // come back changed.
          ByteWriter w;
          for (const auto& v : vs) BrawlProto::put_value(w, v, words);
          return w.take();
        },
        [](const auto& a, const auto& b) { return a == b; });
  } else {
    // Events are compared by fuzz::same_events, where the values above use plain ==.
    fuzz::roundtrip<BattleEvent>(
        body,
        [&](ByteReader& r, std::vector<BattleEvent>& out) {
          while (r.more() && out.size() < CAP) out.push_back(BrawlProto::get_event(r, words));
        },
        [&](const std::vector<BattleEvent>& es) {
          ByteWriter w;
          for (const auto& e : es) BrawlProto::put_event(w, e, words);
          return w.take();
        },
        fuzz::same_events);
  }
  return 0;
}
