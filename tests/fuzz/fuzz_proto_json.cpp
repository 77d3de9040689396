// JSON bodies (json_of) and the JSON-safe form (unwire, wire) of what they hold.
#include "tests/fuzz/fuzz_common.hpp"
#include "net/proto.hpp"
#include "tests/fuzz/fuzz_roundtrip.hpp"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  const std::span<const uint8_t> msg(data, size);
  const Json j = NetProto::json_of(msg);
  fuzz::require(j.is_object(), "json_of gives a record");
  if (size > 0) {
    const auto again = NetProto::json_msg(data[0], j);
    fuzz::require(NetProto::json_of(again) == j, "a record survives its own body");
  }
  // The record as a battle event and back through the JSON-safe form: stable
  // from the second round on.
  const BattleEvent e1 = NetProto::unwire_event(j);
  const Json w1 = NetProto::wire(e1);
  const BattleEvent e2 = NetProto::unwire_event(w1);
  const Json w2 = NetProto::wire(e2);
  const BattleEvent e3 = NetProto::unwire_event(w2);
  fuzz::require(fuzz::same_event(e2, e3), "event stable from the second round");
  fuzz::require(NetProto::wire(e3) == w2, "JSON-safe form stable from the second round");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const NetProto::Value v = NetProto::unwire(it.value());
    (void)NetProto::wire(v);
  }
  return 0;
}
