// The arena snapshot decoder: any bytes decode without fault, every list holds
// no more entries than its bytes can start, and the left-over count is sound.
#include "tests/fuzz/fuzz_common.hpp"
#include "net/brawl_proto_snap.hpp"
#include "tests/fuzz/fuzz_roundtrip.hpp"
#include "tests/net/proto_fixture.hpp"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  static BrawlSnap snap;  // reused, as the replica does
  const bool is_snap = snap.read(std::span<const uint8_t>(data, size), testing::arena_words());
  fuzz::require(is_snap == (size > 0 && data[0] == NetProto::S_BSNAP), "kind decides");
  fuzz::require(snap.left_over <= size, "left over within the message");
  if (!snap.complete) fuzz::require(snap.left_over == 0, "no left over from a short message");
  // Every entry needs at least one byte of its own (hero records three).
  const std::size_t entries = snap.heroes.size() * 3 + snap.hidden.size() + snap.own.relics.size() +
                              snap.pickups.size() + snap.pickups_gone.size() + snap.shots.size() +
                              snap.shots_gone.size() + snap.section_tags.size() + snap.events.size() +
                              snap.zones.size() + snap.knights.size() + snap.springs.size() +
                              snap.flood.plan.size() + snap.flood.sluices.size() +
                              snap.van.camels.size();
  fuzz::require(entries <= size, "nothing beyond its bytes");
  fuzz::require(snap.section_tags.size() <= 255 && snap.shots.size() <= 255, "byte counts");
  fuzz::require(snap.heroes.size() <= 65535 && snap.events.size() <= 65535, "u16 counts");
  for (const auto& h : snap.heroes) {
    fuzz::require(h.hp >= 0.0 && h.hp <= 1.0 && h.power >= 0.0 && h.power <= 1.0, "shares");
    fuzz::require(std::abs(h.pos.x) <= 327.68f && std::abs(h.pos.y) <= 327.68f, "positions");
  }
  return 0;
}
