// The match server process on a fake listener and clock, fed arbitrary
// events and messages of several connections between ticks.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_common.hpp"
#include "tests/server/match_server_fixture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  qv::ServerCfg cfg;
  cfg.quiet = true;
  cfg.wait = 1.0;
  cfg.workers = 1;  // the protocol under test, not a pool's start-up each input
  cfg.bot_matches = size > 0 && (data[0] & 0x80) ? 1 : 0;
  mstest::Rig r(cfg);
  if (!r.server->start()) return 0;
  mstest::feed(r, data, size);
  return 0;
}
