#pragma once
// What the match session benchmarks share: sessions whose seats take every
// message (silence then hands each seat to a bot) and stepping to a battle
// time with the silence rule on.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/json.hpp"
#include "server/server_match.hpp"
#include "sim/defs.hpp"

namespace qv::bench_kit {

struct HearCheck {
  HearCheck() { ServerMatch::hear_check = true; }
  ~HearCheck() { ServerMatch::hear_check = false; }
};

// `keep`, when given, collects what seat 0 is sent.
template <class Session>
std::unique_ptr<Session> make_session(int humans, const Json& settings, int64_t seed = 17,
                                      std::vector<std::vector<uint8_t>>* keep = nullptr) {
  std::vector<JoinEntry> js;
  for (int i = 0; i < humans; ++i)
    js.push_back({i, Json{{"name", "p"}, {"user", "u"}}, [keep, i](std::span<const uint8_t> b) {
                    if (keep && i == 0) keep->emplace_back(b.begin(), b.end());
                    return true;
                  }});
  auto m = std::make_unique<Session>(1, seed, std::move(js), settings);
  m->begin();
  return m;
}

template <class Session>
void run_to(Session& m, double battle_s) {
  HearCheck q;
  while (!m.done() && m.sim->time < battle_s) m.update(Defs::TICK);
}

}  // namespace qv::bench_kit
