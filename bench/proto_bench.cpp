// Match protocol codec: table lookups, one hit event written and read, a
// last-battle arena snapshot decoded, and squad snapshot compression.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "net/brawl_proto.hpp"
#include "net/brawl_proto_snap.hpp"
#include "net/proto.hpp"

namespace qv {
namespace {

// The table is built once, on the first call, and every later call returns the same object. The
// snapshot writer and the decode benchmark both use it, so a word index means the same on both
// sides.
const WireTable& words() {
  static const WireTable t = [] {
    std::vector<std::string_view> ids = {"sayyaf", "faris", "rami", "tajir", "horn", "wrath",
                                         "leech",  "gem",   "bolt", "pot",   "crate", "jar",
                                         "guard",  "load",  "relic", "",     "gems",  "last"};
    return BrawlProto::build_words(ids);
  }();
  return t;
}

void BM_StrIndex(benchmark::State& st) {
  const std::string_view keys[] = {"hit", "kashshaf", "boss_fire", "chest_rush"};
  // Called before the loop so that any first-use setup stays out of the timing.
  NetProto::strs();
  std::size_t i = 0;
  // The mask walks the four keys in turn: i = 5 picks keys[1]. It works because the array holds
  // exactly four entries; another length needs another way to wrap.
  for (auto _ : st) benchmark::DoNotOptimize(NetProto::str_index(keys[i++ & 3]));
}
BENCHMARK(BM_StrIndex);

void BM_WordIndex(benchmark::State& st) {
  const std::string_view keys[] = {"fire", "caravan_gone", "wrath", "tailwind"};
  // Fetched ahead of the loop, which keeps the building of the table out of the lookup time.
  const WireTable& w = words();
  std::size_t i = 0;
  for (auto _ : st) benchmark::DoNotOptimize(w.index(keys[i++ & 3]));
}
BENCHMARK(BM_WordIndex);

// A five-key squad hit event written and read back.
void BM_HitEventRoundTrip(benchmark::State& st) {
  BattleEvent e("hit");
  e.set("id", 4012).set("pos", Vec2(12.5, -3.25)).set("dmg", 87.5).set("by", 7);
  ByteWriter w(64);
  // Kept outside the loop, so from the second pass on get_event fills an event that already holds
  // the previous result.
  BattleEvent back;
  for (auto _ : st) {
    // Without this each pass would append another event, while the fresh reader below would still
    // decode the first one.
    w.clear();
    NetProto::put_event(w, e);
    ByteReader r(w.view());
    NetProto::get_event(r, back);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_HitEventRoundTrip);

// About 600 bytes: 16 heroes with positions, a few new ones, pickups, shots,
// the last-knight sections and a handful of events.
std::vector<uint8_t> last_snapshot() {
  // Fields are written by hand in the order BrawlSnap::read expects. A count or flag goes out
  // ahead of what it governs, so changing a loop bound or an optional block means changing that
  // earlier value too.
  const WireTable& wt = words();
  ByteWriter w(1024);
  w.u8(NetProto::S_BSNAP);
  w.u32(4000);
  w.f32(133.3);
  w.u8(0);
  w.i8(-1);
  w.u16(0);
  w.i8(-1);
  w.u8(0);
  w.u8(0);
  w.u16(16);
  for (int i = 0; i < 16; ++i) {
    // 255 sets all the bits, R_NEW among them, so heroes 0 to 2 also write the two R_NEW blocks,
    // one before the position and one after the health byte.
    const uint8_t parts = i < 3 ? 255 : (BrawlProto::R_POS | BrawlProto::R_FACE | BrawlProto::R_HP);
    w.u16(uint32_t(i));
    w.u8(parts);
    if (parts & BrawlProto::R_NEW) {
      w.u16(uint32_t(200 + i));
      w.i8(i);
      BrawlProto::put_word(w, i == 2 ? "tajir" : "rami", wt);
      BrawlProto::put_word(w, "", wt);
      w.u8(1);
      w.u8(BrawlProto::S_ALIVE);
      w.u8(0);
    }
    NetProto::put_v2(w, Vec2(i * 3.5, -i * 2.25));
    w.u8(uint32_t(i * 13));
    w.u8(200);
    if (parts & BrawlProto::R_NEW) {
      w.u8(3);
      w.u16(3000);
      w.u8(1);
      w.u8(0);
      w.u8(77);
    }
  }
  w.u16(2);
  w.u16(20);
  w.u16(21);
  w.u16(0);
  for (int i = 0; i < 2; ++i) w.u16(2000);
  for (int i = 0; i < 8; ++i) w.u8(10);
  BrawlProto::put_word(w, "horn", wt);
  BrawlProto::put_word(w, "", wt);
  w.u16(0);
  w.u8(0);
  w.u8(0);
  w.u8(0);
  w.u16(640);
  NetProto::put_v2(w, Vec2(1, 2));
  NetProto::put_v2(w, Vec2());
  w.u16(0);
  w.u8(9);
  w.u16(30);
  w.u8(2);
  BrawlProto::put_word(w, "wrath", wt);
  w.u8(1);
  BrawlProto::put_word(w, "leech", wt);
  w.u8(2);
  w.u16(10);
  for (int i = 0; i < 10; ++i) {
    w.u16(uint32_t(50 + i));
    // Pickups 0 to 3 are flagged 1 and carry two words and a byte more; 4 to 9 go straight from
    // the flag to the position.
    w.u8(i < 4 ? 1 : 0);
    if (i < 4) {
      BrawlProto::put_word(w, "gem", wt);
      BrawlProto::put_word(w, "", wt);
      w.u8(1);
    }
    NetProto::put_v2(w, Vec2(i, i));
  }
  w.u16(0);
  w.u8(6);
  for (int i = 0; i < 6; ++i) {
    w.u16(uint32_t(900 + i));
    BrawlProto::put_word(w, "bolt", wt);
    w.u16(uint32_t(i));
    // Only shot 5 is lobbed, and the same test below adds its two points and two bytes. Flag and
    // block have to stay in step.
    w.u8(i == 5 ? BrawlProto::SHOT_LOBBED : 0);
    NetProto::put_v2(w, Vec2(i, -i));
    w.u16(1000);
    w.u8(80);
    w.u16(1200);
    if (i == 5) {
      NetProto::put_v2(w, Vec2());
      NetProto::put_v2(w, Vec2(5, 5));
      w.u8(100);
      w.u8(40);
    }
  }
  w.u16(1);
  w.u16(880);
  w.u8(2);
  w.u8(BrawlProto::W_LAST);
  // Byte length of the section body: the list below has 17 entries.
  w.u16(17);
  for (uint8_t b : {8, 1, 0, 255, 255, 0, 0, 0, 0, 0, 0, 3, 0, 0xFF, 0, 0, 0}) w.u8(b);
  w.u8(BrawlProto::W_KNIGHTS);
  // One count byte plus four knights of four bytes each, 17 in all.
  w.u16(1 + 4 * 4);
  w.u8(4);
  for (int i = 0; i < 4; ++i) {
    w.u8(uint32_t(i));
    w.u8(1);
    w.u8(0);
    w.u8(0);
  }
  w.u16(8);
  for (int i = 0; i < 8; ++i) {
    BattleEvent e(i % 2 ? "hit" : "fire");
    e.set("hero", i).set("pos", Vec2(i, 2 * i)).set("dmg", 420.0);
    BrawlProto::put_event(w, e, wt);
  }
  return w.take();
}

void BM_DecodeLastSnapshot(benchmark::State& st) {
  const std::vector<uint8_t> msg = last_snapshot();
  BrawlSnap snap;
  for (auto _ : st) {
    snap.read(msg, words());
    benchmark::DoNotOptimize(snap);
  }
  st.counters["bytes"] = double(msg.size());
  // Reports 1 only if the last read was complete with nothing left over, so a mismatch between the
  // handmade bytes and the reader shows up in the results.
  st.counters["ok"] = snap.complete && snap.left_over == 0 ? 1 : 0;
}
BENCHMARK(BM_DecodeLastSnapshot);

std::vector<uint8_t> squad_snapshot() {
  std::vector<uint8_t> s(400);
  s[0] = NetProto::S_SNAP;
  // Gives values 0 to 22, with 100 added at every fifth index: i = 1 gives 14, i = 5 gives 1 + 100
  // = 101. The pattern repeats every 115 bytes, which leaves zip something to find.
  for (std::size_t i = 1; i < s.size(); ++i) s[i] = uint8_t((i * 37) % 23 + (i % 5 == 0 ? 100 : 0));
  return s;
}

void BM_Zip400(benchmark::State& st) {
  const auto s = squad_snapshot();
  std::size_t n = 0;
  for (auto _ : st) n = NetProto::zip(s).size();
  st.counters["zipped"] = double(n);
}
BENCHMARK(BM_Zip400);

void BM_Unzip400(benchmark::State& st) {
  // Packed once before the loop, so only unpacking is timed.
  const auto z = NetProto::zip(squad_snapshot());
  for (auto _ : st) benchmark::DoNotOptimize(NetProto::unzip(z));
}
BENCHMARK(BM_Unzip400);

}  // namespace
}  // namespace qv
