// The squad match and the trail sessions fed hostile seat messages (inputs,
// actions, trail choices, leaves, pings) between ticks: never a fault, and
// the battle stays sound (finite squad places, inputs bounded).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/fuzz/fuzz_common.hpp"
#include "core/log.hpp"
#include "net/proto.hpp"
#include "server/server_match.hpp"
#include "server/server_trail.hpp"

namespace {
using qv::fuzz::require;

// Messages split at 0xFE 0xFE; each goes to seat (first byte & 1), then one tick.
void drive(qv::ServerMatch& m, const uint8_t* data, size_t size) {
  std::vector<uint8_t> msg;
  auto feed = [&] {
    if (!msg.empty()) {
      const qv::ConnKey key = msg[0] & 1;
      m.on_message(key, std::span<const uint8_t>(msg).subspan(1), double(msg[0]) / 16.0);
    }
    m.update(qv::Defs::TICK);
    msg.clear();
  };
  for (size_t i = 0; i < size; ++i) {
    if (i + 1 < size && data[i] == 0xFE && data[i + 1] == 0xFE) {
      feed();
      ++i;
    } else {
      msg.push_back(data[i]);
    }
  }
  feed();
  for (const auto& s : m.sim->squads) require(std::isfinite(s->pos.x) && std::isfinite(s->pos.y));
  for (const auto& p : m.players) require(p->inputs.size() <= qv::ServerMatch::INPUTS_MAX);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  if (size < 1) return 0;
  auto send = [](std::span<const uint8_t>) { return true; };
  qv::ServerMatch::hear_check = data[0] & 1;
  if (data[0] & 2) {
    qv::ServerTrail t(1, data[0], qv::JoinEntry{0, qv::Json{{"name", "f"}}, send},
                      qv::Json{{"chapter", data[0] >> 6}, {"run", "r"}}, qv::Json{{"delay", 0}});
    t.begin();
    drive(t, data + 1, size - 1);
  } else {
    std::vector<qv::JoinEntry> js;
    for (int i = 0; i < 2; ++i) js.push_back({i, qv::Json{{"name", "f"}}, send});
    qv::ServerMatch m(1, data[0], std::move(js), qv::Json{{"delay", (data[0] >> 2) & 1}, {"squads", 3}});
    m.begin();
    drive(m, data + 1, size - 1);
  }
  return 0;
}
