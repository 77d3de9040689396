// The squad replica fed hostile snapshots after a start record: never a
// fault, and what it holds stays sound (finite places, lists that agree).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/fuzz/fuzz_common.hpp"
#include "core/log.hpp"
#include "net/net_sim.hpp"
#include "net/proto.hpp"

namespace {
using qv::fuzz::require;
bool finite(qv::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  if (size < 2) return 0;
  // Byte 0 picks the start record, byte 1 the update pattern; the rest is a
  // run of snapshots split at 0xFE 0xFE.
  static const char* maps[] = {"oasis", "ruins", "souq", "wadi"};
  const qv::Json start = {{"you", data[0] % 11}, {"map", maps[(data[0] >> 4) & 3]},
                          {"tick", 1 + (data[0] & 7)}, {"delay", data[1] & 3},
                          {"battle", (data[0] & 8) ? "trail" : "squad"}};
  qv::NetSim sim(start, [](std::span<const uint8_t>) {});
  sim.interpolate_on = data[1] & 4;
  std::vector<uint8_t> msg;
  auto feed = [&] {
    msg.insert(msg.begin(), qv::NetProto::S_SNAP);
    sim.apply(msg);
    sim.set_move(sim.you, qv::Vec2(0.6f, -0.3f), data[1] & 8);
    sim.update(1.0 / 60.0);
    sim.update(0.3);
    sim.cast(sim.you, 0);
    sim.use_power(sim.you, qv::Vec2(1.0f, 1.0f), 1);
    msg.clear();
  };
  for (size_t i = 2; i < size; ++i) {
    if (data[i] == 0xFE && i + 1 < size && data[i + 1] == 0xFE) {
      feed();
      ++i;
      continue;
    }
    msg.push_back(data[i]);
  }
  feed();

  require(sim.you >= 0 && sim.you < int(sim.squads.size()));
  require(sim.decode_errors >= 0 && sim.snaps >= 1);
  size_t listed = sim.monsters.size();
  for (const auto& s : sim.squads) {
    require(finite(s->pos));
    listed += s->units.size();
  }
  require(listed == sim.units_by_id.size());
  for (const auto& [id, u] : sim.units_by_id) {
    require(finite(u->pos) && std::isfinite(u->hp) && std::isfinite(u->facing));
    require(u->d || u->md);
  }
  require(sim.history_size() <= qv::NetSim::HIST_MAX);
  require(sim.glide_span() >= sim.snap_interval - 1e-12 && sim.glide_span() <= 2.5 * sim.snap_interval + 1e-12);
  return 0;
}
