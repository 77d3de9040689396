// Records what the match server sends one seat of an arena battle it serves,
// for the client-side tests that replay a real server's word without linking
// the server: served_battle --out=<file> [--battle=gems|last] [--seconds=60]
// The seat is played by the replica's own bot, as a player would send inputs.
// File: per server tick, a u32 count of messages, then each as a u32 length
// and its bytes (little-endian); the first message is the start record.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/args.hpp"
#include "net/net_brawl.hpp"
#include "net/proto.hpp"
#include "server/server_brawl.hpp"
#include "sim/brawl_bot.hpp"
#include "sim/defs.hpp"

namespace {

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  const Args args = Args::parse(argc, argv);
  const std::string out_path = args.get("out");
  const std::string battle = args.get("battle", "gems");
  const double seconds = args.get_float("seconds", 60.0);
  if (out_path.empty() || (battle != "gems" && battle != "last") || !(seconds > 0 && seconds <= 600)) {
    std::fprintf(stderr, "usage: served_battle --out=<file> [--battle=gems|last] [--seconds=60]\n");
    return 2;
  }
  std::deque<std::vector<uint8_t>> down, up;
  std::vector<JoinEntry> joins;
  joins.push_back({100, Json{{"name", "p0"}, {"user", "u0"}, {"hero", "rami"}}, [&down](std::span<const uint8_t> b) {
                     down.emplace_back(b.begin(), b.end());
                     return true;
                   }});
  ServerBrawl m(1, 29, std::move(joins), Json{{"battle", battle}});
  m.begin();
  std::unique_ptr<NetBrawl> r;
  std::unique_ptr<BrawlBot> bot;
  std::string file;
  auto deliver = [&] {
    put32(file, uint32_t(down.size()));
    while (!down.empty()) {
      const std::vector<uint8_t> msg = std::move(down.front());
      down.pop_front();
      put32(file, uint32_t(msg.size()));
      file.append(reinterpret_cast<const char*>(msg.data()), msg.size());
      if (msg.empty()) continue;
      if (msg[0] == NetProto::S_START) {
        r = NetBrawl::from_start(NetProto::json_of(msg), [&up](std::span<const uint8_t> b) { up.emplace_back(b.begin(), b.end()); });
        r->interpolate_on = false;
        bot = std::make_unique<BrawlBot>(*r, r->you, 5, 0.8);
      } else if (r && msg[0] == NetProto::S_BSNAP) {
        r->apply(msg);
      } else if (r && msg[0] == NetProto::S_STATS) {
        r->apply_stats(NetProto::json_of(msg));
      } else if (r && msg[0] == NetProto::S_OVER) {
        r->apply_over(NetProto::json_of(msg));
      }
    }
  };
  deliver();
  const int ticks = int(seconds / Defs::TICK);
  for (int t = 0; t < ticks && !m.done(); ++t) {
    if (r) {
      if (r->wait_left() <= 0.0 && !r->over) bot->update(Defs::TICK);
      r->update(Defs::TICK);
      while (!up.empty()) {
        m.on_message(100, up.front());
        up.pop_front();
      }
    }
    m.update(Defs::TICK);
    deliver();
  }
  FILE* f = std::fopen(out_path.c_str(), "wb");
  if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "served_battle: could not write %s\n", out_path.c_str());
    return 1;
  }
  std::printf("served_battle: %s, %d ticks, %zu bytes\n", battle.c_str(), ticks, file.size());
  return 0;
}
