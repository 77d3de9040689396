// The arena replica fed hostile snapshots and the arena session fed hostile
// seat messages between ticks: never a fault, and both battles stay sound
// (finite places, bounded queues and counters).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/fuzz/fuzz_common.hpp"
#include "core/log.hpp"
#include "net/net_brawl.hpp"
#include "net/proto.hpp"
#include "server/server_brawl.hpp"

namespace {
void require(bool ok) {
  if (!ok) std::abort();
}

// Only the low two bits count, and 2 and 3 both give "duo": a mode of 0x07 is a duo battle.
const char* battle_of(uint8_t b) { return (b & 3) == 0 ? "gems" : (b & 3) == 1 ? "last" : "duo"; }

// Pieces split at 0xFE 0xFE.
template <class F>
void pieces(const uint8_t* data, size_t size, F&& f) {
  std::vector<uint8_t> msg;
  // 01 FE FE 02 gives the pieces {01} and {02}. A lone FE stays data, and of three in a row the
  // first two split while the third opens the next piece. The i + 1 < size test keeps the
  // look-ahead inside the input.
  for (size_t i = 0; i < size; ++i) {
    if (i + 1 < size && data[i] == 0xFE && data[i + 1] == 0xFE) {
      f(msg);
      msg.clear();
      ++i;
    } else {
      msg.push_back(data[i]);
    }
  }
  // The last piece has no separator after it, so f runs once more here, even with an empty piece:
  // no input at all still gives one call.
  f(msg);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const std::string battle = battle_of(mode);
  if (mode & 4) {
    // The replica: each piece is a snapshot, then a frame.
    const int n = battle == "gems" ? 6 : 16;
    // The hero count bounds "you" and sizes "picks", so the start record agrees with itself. Mode
    // 0xFC is gems with n = 6, seed 31 and you = 31 % 6 = 1.
    const qv::Json start{{"seed", mode >> 3},
                         {"you", (mode >> 3) % n},
                         {"picks", std::vector<std::string>(std::size_t(n), "")},
                         {"opts", {{"mode", battle == "gems" ? "gems" : "last"}, {"duo", battle == "duo"}}},
                         {"delay", 0.0}};
    auto r = qv::NetBrawl::from_start(start, [](std::span<const uint8_t>) {});
    pieces(data + 1, size - 1, [&](const std::vector<uint8_t>& msg) {
      // The kind byte is put in front here, so the fuzzer spends no bytes on it and an empty piece
      // still arrives as a bare snapshot header.
      std::vector<uint8_t> m{qv::NetProto::S_BSNAP};
      m.insert(m.end(), msg.begin(), msg.end());
      r->apply(m);
      r->update(1.0 / 60.0);
      r->set_move(r->you, qv::Vec2{1, 0});
      r->fire(r->you, qv::Vec2{0, 1});
    });
    for (const auto& h : r->heroes)
      if (h->unit) require(std::isfinite(h->unit->pos.x) && std::isfinite(h->unit->pos.y));
    require(r->errs.size() <= qv::NetBrawl::ERRS_MAX && r->_hist.size() <= qv::NetBrawl::HIST_MAX);
    return 0;
  }
  auto send = [](std::span<const uint8_t>) { return true; };
  // A static that outlives this input: it is set anew each time, or the result would depend on the
  // inputs run before.
  qv::SessionShell::hear_check = mode & 8;
  std::vector<qv::JoinEntry> js;
  for (int i = 0; i < 2; ++i) js.push_back({i, qv::Json{{"name", "f"}}, send});
  qv::ServerBrawl m(1, mode >> 4, std::move(js), qv::Json{{"battle", battle}, {"delay", (mode >> 4) & 1 ? 0.0 : 0.5}});
  m.begin();
  pieces(data + 1, size - 1, [&](const std::vector<uint8_t>& msg) {
    // The first byte serves twice: 0x21 means seat 1 and a last argument of 33 / 16 = 2.0625. An
    // empty piece sends nothing but still runs a tick, so repeated separators let time pass.
    if (!msg.empty()) m.on_message(msg[0] & 1, std::span<const uint8_t>(msg).subspan(1), double(msg[0]) / 16.0);
    m.update(qv::Defs::TICK);
  });
  // Heroes without a unit are skipped, as their place can't be read.
  for (const auto& h : m.sim->heroes)
    if (h->unit) require(std::isfinite(h->unit->pos.x) && std::isfinite(h->unit->pos.y));
  for (const auto& p : m.players) require(p->queue.size() <= qv::ServerBrawl::INPUTS_MAX);
  return 0;
}
