// The arena screen's world mirror on a replica fed a real server's word: a
// gems battle the match server served one seat (recorded at build time by
// tests/tools/served_battle.cpp), replayed message by message into the online
// screen. Every frame each shot and pick-up the replica holds has exactly one
// node, the same node for the record's whole life, and none is left over.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "net/net_brawl.hpp"
#include "net/net_client.hpp"
#include "net/net_socket_fake.hpp"
#include "net/proto.hpp"
#include "view/arena/arena_harness.hpp"

namespace qv {
namespace {

using Tick = std::vector<std::vector<uint8_t>>;

// The recording: per server tick, its messages; empty when the file is
// missing or cut short.
std::vector<Tick> served(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t at = 0;
  auto u32 = [&](uint32_t& v) {
    if (at + 4 > b.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
    at += 4;
    return true;
  };
  std::vector<Tick> ticks;
  uint32_t n = 0;
  while (u32(n)) {
    Tick t;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t len = 0;
      if (!u32(len) || at + len > b.size()) return {};
      t.emplace_back(b.begin() + long(at), b.begin() + long(at + len));
      at += len;
    }
    ticks.push_back(std::move(t));
  }
  return ticks;
}

// Checks one mirror table against the records of a frame: one node each,
// kept for the record's life, nothing else.
template <class Ref>
void one_node_each(const std::vector<Ref>& records, const std::map<int64_t, ArenaView::Mirrored>& shown,
                   std::map<const void*, std::shared_ptr<Node3D>>& life, std::set<const void*>& seen, const char* what) {
  ASSERT_EQ(shown.size(), records.size()) << what;
  std::set<Node3D*> nodes;
  for (const Ref& r : records) {
    auto it = shown.find(r->id);
    ASSERT_NE(it, shown.end()) << what << " " << r->id;
    ASSERT_TRUE(it->second.node);
    EXPECT_TRUE(nodes.insert(it->second.node.get()).second) << what << ": two records share a node";
    auto [at, fresh] = life.emplace(r.get(), it->second.node);
    if (!fresh) {
      EXPECT_EQ(at->second, it->second.node) << what << " " << r->id << " got a new node mid-life";
    }
    seen.insert(r.get());
  }
  // Records gone from the battle take their nodes with them.
  for (auto it = life.begin(); it != life.end();) {
    bool still = false;
    for (const Ref& r : records) still = still || r.get() == it->first;
    if (!still) {
      EXPECT_EQ(it->second->parent(), nullptr) << what << ": a gone record's node is still in the scene";
      it = life.erase(it);
    } else {
      ++it;
    }
  }
}

TEST(ArenaServed, AServedBattlesShotsAndPickUpsHaveOneNodeEachForTheirLife) {
  const std::vector<Tick> ticks = served(std::string(QV_BINARY_DIR) + "/served/gems_seat.bin");
  ASSERT_GT(ticks.size(), 1000u) << "the recording (built by served_battles) is missing or short";
  ASSERT_FALSE(ticks[0].empty());
  ASSERT_EQ(ticks[0][0][0], NetProto::S_START);
  const Json start = NetProto::json_of(ticks[0][0]);

  FakeNet fake;
  auto c = std::make_unique<NetClient>("ws://served.test", Json::object(), fake.maker());
  c->start = start;
  c->state = "playing";
  c->brawl = std::make_unique<NetBrawlReplica>(NetBrawl::from_start(start, [](std::span<const uint8_t>) {}));
  NetBrawl& rep = dynamic_cast<NetBrawlReplica&>(*c->brawl).battle();
  ArenaHarness h;
  h.av->net = c.get();
  h.start();
  ASSERT_TRUE(h.av->online());

  std::map<const void*, std::shared_ptr<Node3D>> shot_life, pick_life;
  std::set<const void*> shots_seen, picks_seen;
  for (size_t t = 0; t < ticks.size(); ++t) {
    for (size_t i = t == 0 ? 1 : 0; i < ticks[t].size(); ++i) {
      const std::vector<uint8_t>& m = ticks[t][i];
      if (m.empty()) continue;
      if (m[0] == NetProto::S_BSNAP) rep.apply(m);
      else if (m[0] == NetProto::S_STATS) rep.apply_stats(NetProto::json_of(m));
      else if (m[0] == NetProto::S_OVER) rep.apply_over(NetProto::json_of(m));
    }
    // Two screen frames a server tick, as at 60 frames a second.
    for (int f = 0; f < 2; ++f) {
      h.run(1, 1.0 / 60.0);
      ASSERT_NO_FATAL_FAILURE(one_node_each(h.av->brawl->shots, h.av->_shots, shot_life, shots_seen, "shot"));
      ASSERT_NO_FATAL_FAILURE(one_node_each(h.av->brawl->pickups, h.av->_picks, pick_life, picks_seen, "pick-up"));
    }
  }
  // The recorded minute (fixed seeds: 10 shots and 5 pick-ups in the seat's
  // sight) really exercised both tables.
  EXPECT_EQ(h.av->phase, "play");
  EXPECT_GE(shots_seen.size(), 5u);
  EXPECT_GE(picks_seen.size(), 3u);
}

}  // namespace
}  // namespace qv
