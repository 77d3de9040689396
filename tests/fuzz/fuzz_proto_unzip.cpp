// Compressed squad snapshots: anything refused or a squad snapshot within the
// cap that compresses and inflates back to itself.
#include "tests/fuzz/fuzz_common.hpp"
#include "net/proto.hpp"
#include "tests/fuzz/fuzz_roundtrip.hpp"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  const auto out = NetProto::unzip(std::span<const uint8_t>(data, size));
  if (out.empty()) return 0;
  fuzz::require(out.size() <= NetProto::UNZIP_MAX, "within the cap");
  fuzz::require(out[0] == NetProto::S_SNAP, "a squad snapshot inside");
  fuzz::require(NetProto::unzip(NetProto::zip(out)) == out, "zip and unzip agree");
  return 0;
}
