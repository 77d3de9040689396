#pragma once
// Shared by the protocol tests and the fuzz targets: the arena word table's
// golden list, and hand-built arena snapshots written field by field in the
// server's byte layout.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/brawl_proto.hpp"
#include "net/brawl_proto_snap.hpp"

namespace qv::testing {

// The 156 words of today's arena tables, index by index.
const std::vector<std::string_view>& arena_words_golden();
// The live word table (BrawlProto::words()).
const WireTable& arena_words();

// Writes an arena snapshot block by block; counts are written as given, so a
// test can also lie about them.
struct SnapWriter {
  explicit SnapWriter(const WireTable& words) : words(words) {}
  const WireTable& words;
  ByteWriter w;

  void head(uint32_t tick, float time, uint8_t flags, int hold_team, double hold_left, int winner,
            int g0, int g1);
  struct Hero {
    int index = 0;
    uint8_t parts = 0;
    int unit_id = 0, team = 0;
    std::string def_id, npc;
    int tier = 0;
    uint8_t state = 0, state2 = 0;
    Vec2 pos;
    int face = 0, hp = 0, seq = 0, max_hp = 0, gems = 0, kos = 0, power = 0;  // raw bytes
  };
  void heroes(const std::vector<Hero>& hs);
  void ids(const std::vector<int>& ids);  // u16 count and u16 ids
  struct Own {
    int index = 0, hp = 0, max_hp = 0, ammo = 0, power = 0, lock = 0, roll_cd = 0, rolling = 0,
        roll_dir = 0, kits = 0, boots = 0;
    std::string tool, oath;
    int armor = 0, shield = 0, haste = 0, slow = 0, speed = 0;
    Vec2 walk, push;
    int respawn = 0, ack_seq = 0, ack_ms = 0;
    std::vector<std::pair<std::string, int>> relics;
  };
  void own(const Own& o);
  struct Pickup {
    int id = 0;
    bool fresh = false;
    std::string kind, spell;
    int value = 0;
    Vec2 pos;
  };
  void pickups(const std::vector<Pickup>& ps);
  struct Shot {
    int id = 0;
    std::string kind;
    int src = 0, flags = 0;
    Vec2 pos;
    int dir16 = 0, speed4 = 0, left100 = 0;
    Vec2 from, to;
    int progress = 0, dur50 = 0;
  };
  void shots(const std::vector<Shot>& ss);
  // Sections: each [tag, data]; the u16 length is the data's size unless
  // `len` overrides it.
  struct Section {
    uint8_t tag = 0;
    std::vector<uint8_t> data;
    int len = -1;
  };
  void sections(const std::vector<Section>& ss);
  void events(const std::vector<BattleEvent>& es);
  std::vector<uint8_t> bytes() const { return w.bytes(); }
};

// Section data in the server's layout.
std::vector<uint8_t> last_section(uint8_t flags, bool drop);
std::vector<uint8_t> zones_section();
std::vector<uint8_t> knights_section();
std::vector<uint8_t> springs_section();
std::vector<uint8_t> flood_section();
std::vector<uint8_t> van_section();

// Hand-built snapshots: a gems battle, a last battle with every section, a
// duo battle, a whole snapshot, one with a lobbed shot and one with relics.
struct NamedSnap {
  std::string name;
  std::vector<uint8_t> bytes;
};
std::vector<NamedSnap> sample_snaps();

}  // namespace qv::testing
