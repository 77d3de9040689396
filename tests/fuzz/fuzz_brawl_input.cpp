// The 11-byte arena input as the server reads it: what it reads, written
// again, reads the same from the second round on.
#include "tests/fuzz/fuzz_common.hpp"
#include "net/brawl_proto.hpp"
#include "tests/fuzz/fuzz_roundtrip.hpp"

using namespace qv;

namespace {
// Every field of the input goes back out through here, so both rounds below differ only in what
// they were given. A field added to Input must be passed on here too.
auto write(const BrawlProto::Input& in) {
  return BrawlProto::input_msg(in.move, in.presses, in.seq, in.clock_ms, in.aim);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  BrawlProto::Input in1, in2, in3;
  if (!BrawlProto::read_input(std::span<const uint8_t>(data, size), in1)) {
    // The size test comes first, so data[0] is never read on an empty input.
    fuzz::require(size != BrawlProto::INPUT_SIZE || data[0] != NetProto::C_INPUT,
                  "an 11-byte input is always read");
    return 0;
  }
  fuzz::require(in1.move.length() <= 1.0 + 1e-6 && in1.aim.length() <= 1.0 + 1e-6,
                "sticks within length 1");
  fuzz::require((in1.presses & ~BrawlProto::P_ALL) == 0, "only press bits");
  // b1 need not equal the fuzzer's bytes, nor b2: the first round may still settle the values.
  const auto b1 = write(in1);
  fuzz::require(BrawlProto::read_input(b1, in2), "what is written reads");
  const auto b2 = write(in2);
  fuzz::require(BrawlProto::read_input(b2, in3), "what is written reads");
  fuzz::require(write(in3) == b2, "bytes stable from the second round");
  // Compares the second and third reads, not in1; the sticks are covered by the byte comparison
  // alone.
  fuzz::require(in3.presses == in2.presses && in3.seq == in2.seq && in3.clock_ms == in2.clock_ms,
                "fields stable");
  return 0;
}
