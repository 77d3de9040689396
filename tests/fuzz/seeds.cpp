// Writes the seed corpora of the protocol targets from the codec itself and
// the golden cases, and deep bodies for the JSON readers: qv_fuzz_seeds
// <folder> makes <folder>/<target>/seed_<n>.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "net/brawl_proto.hpp"
#include "net/proto.hpp"
#include "tests/net/proto_fixture.hpp"
#include "tests/net/net_snap_fixture.hpp"

using namespace qv;
using Bytes = std::vector<uint8_t>;

namespace {

// Puts one byte in front of a writer's bytes to tell a target's streams apart: 0, 1 and 2 for
// values, words and events under proto_value, but 0 and 1 for values and events under brawl_value.
Bytes with_mode(uint8_t mode, const ByteWriter& w) {
  Bytes b = {mode};
  b.insert(b.end(), w.bytes().begin(), w.bytes().end());
  return b;
}

// The whole numbers sit around edges of size: 127 is the last that fits a signed byte, 128 the
// first that does not, and 40000 is past the signed 16-bit range. The Arabic word has 3 letters
// but 6 bytes in UTF-8, so a length in bytes differs from one in letters.
std::vector<NetProto::Value> sample_values() {
  return {NetProto::Value(), NetProto::Value(true), NetProto::Value(int64_t(127)),
          NetProto::Value(int64_t(128)), NetProto::Value(int64_t(40000)),
          NetProto::Value(0.04), NetProto::Value(3275.9), NetProto::Value(3276.0),
          NetProto::Value(Vec2(1.5, -2.25)), NetProto::Value(std::string("bust")),
          NetProto::Value(std::string("chest_rush")), NetProto::Value(std::string("سيف"))};
}

// Shared by both codecs, the JSON messages and the squad snapshot, so an event added here reaches
// all of them. The landing event is the one that carries nested lists.
std::vector<BattleEvent> sample_events() {
  BattleEvent bust("bust");
  bust.set("by", 3);
  BattleEvent hit("hit");
  hit.set("id", 4012).set("pos", Vec2(12.5, -3.25)).set("dmg", 87.5).set("by", 7);
  BattleEvent odd("emote");
  odd.set("zz", true).set("word", "gg").set("squad", 9);
  BattleEvent land("landing");
  land.set("at", NetProto::Value(Json::array(
                     {Json::array({0, NetProto::point_json(Vec2(3, 4)), 2.2}),
                      Json::array({1, NetProto::point_json(Vec2(-3.0, 4.5)), 2.4})})));
  return {bust, hit, odd, land};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path root = argv[1];
  const WireTable& words = testing::arena_words();
  // Corpora gather here and reach the disk in the last loop. References such as js stay valid
  // while other targets are added, because std::map does not move its elements.
  std::map<std::string, std::vector<Bytes>> seeds;

  {
    ByteWriter values, words_w, events;
    for (const auto& v : sample_values()) NetProto::put_value(values, v);
    for (auto s : {"", "flood", "tailwind", "chest_rush", "kashshaf"}) NetProto::put_word(words_w, s);
    for (const auto& e : sample_events()) NetProto::put_event(events, e);
    seeds["proto_value"] = {with_mode(0, values), with_mode(1, words_w), with_mode(2, events)};
  }
  {
    ByteWriter values, events;
    for (const auto& v : sample_values()) BrawlProto::put_value(values, v, words);
    // The parentheses matter: this is 300 elements of value 7, a count that one byte cannot hold,
    // where braces would make a list of two.
    std::vector<int> many(300, 7);
    BrawlProto::put_value(values, NetProto::Value(Json(many)), words);
    BrawlProto::put_value(values, NetProto::Value(Json::array()), words);
    for (const auto& e : sample_events()) BrawlProto::put_event(events, e, words);
    seeds["brawl_value"] = {with_mode(0, values), with_mode(1, events)};
  }
  {
    auto& js = seeds["proto_json"];
    js.push_back(NetProto::json_msg(NetProto::C_ACTION, Json{{"a", "power"}, {"s", 1}, {"x", 0.25}}));
    js.push_back(NetProto::json_msg(NetProto::S_FULL, Json{{"reason", "version"}}));
    for (const auto& e : sample_events()) js.push_back(NetProto::json_msg(NetProto::S_TRAIL, NetProto::wire(e)));
    js.push_back(NetProto::json_msg(NetProto::S_TRAIL,
                                    Json{{"run", {{"p", NetProto::wire(Vec2(1, 2))}, {"l", {1, 2.5}}}}}));
  }
  {
    auto& zs = seeds["proto_unzip"];
    Bytes snap(400);
    snap[0] = NetProto::S_SNAP;
    // The pattern starts 7, 1, 8, 2 and repeats every 13 bytes, which gives the packer repetition
    // to work on.
    for (std::size_t i = 1; i < snap.size(); ++i) snap[i] = uint8_t(i * 7 % 13);
    zs.push_back(NetProto::zip(snap));
    zs.push_back(NetProto::zip(Bytes{NetProto::S_SNAP}));
  }
  {
    auto& in = seeds["brawl_input"];
    for (const auto& m : {BrawlProto::input_msg(Vec2(3, 0), 2, 300, 123456, Vec2(0, -1)),
                          BrawlProto::input_msg(Vec2(0.6, 0.6), 63, 1, 0, Vec2(-0.3, 0.2))})
      in.emplace_back(m.begin(), m.end());
  }
  for (auto& s : testing::sample_snaps()) seeds["brawl_snap"].push_back(s.bytes);
  {
    // Squad snapshots: a whole one with units, pickups, shots and events, then
    // a delta; the replica's target takes them without their kind byte.
    testing::SquadSnap a;
    a.flags = 8;
    a.squads.resize(11);
    a.options = {"faris", "rami"};
    a.units = {{1, 63, 0, "sayyaf", 2, 3, Vec2(1, 2), 9, 200, 1}, {2, 63, -1, "ghoul", 1, 0, Vec2(5, 5), 0, 255, 0}};
    a.picks = {{1, true, "spell:fire", Vec2(3, 3), 20}};
    a.shots = {{1, "arrow", Vec2(1, 1), Vec2(4, 4)}};
    a.events = sample_events();
    testing::SquadSnap b;
    // Takes up unit 1 of the snapshot above with a mask of two fields in place of 63, while gone
    // names unit 2. The ids must match those in a, or the delta would speak of units never sent.
    b.units = {{1, qv::NetProto::U_POS | qv::NetProto::U_HP, 0, "", 0, 0, Vec2(2, 2), 0, 100, 0}};
    b.gone = {2};
    const Bytes ab = a.bytes(), bb = b.bytes();
    Bytes sim = {0x13, 0x0c};
    sim.insert(sim.end(), ab.begin() + 1, ab.end());
    sim.insert(sim.end(), {0xFE, 0xFE});
    sim.insert(sim.end(), bb.begin() + 1, bb.end());
    seeds["net_sim"].push_back(sim);
    // The client's target: one-byte lengths, 0 for a frame.
    Bytes cl;
    for (const Bytes& m : {bb, NetProto::json_msg(NetProto::S_FULL, Json{{"reason", "version"}}),
                           NetProto::json_msg(NetProto::S_TRAIL, Json{{"run", {{"ground", 1}}}}),
                           Bytes{NetProto::S_PONG, 1, 2, 3, 4}, NetProto::zip(bb)}) {
      // A longer message would wrap in the one-byte length: 300 would be written as 44, and the
      // 256 bytes left over would be taken for further entries.
      if (m.size() > 255) continue;
      cl.push_back(uint8_t(m.size()));
      cl.insert(cl.end(), m.begin(), m.end());
      cl.push_back(0);
    }
    seeds["net_client"].push_back(cl);
  }

  {
    // Bodies nested far past the depth limit (and past any stack), near the
    // backend's 256 KiB cap: the first byte picks the route and the key, as
    // the target reads it. The JSON reader gets the same nesting.
    auto deep = [](uint8_t pick, int depth) {
      // Depth 2 gives {"a":[[0]],"b":0}, so a body has 2 * depth + 13 bytes. The deepest, 120000
      // levels, makes 240013 and stays under the cap of 262144.
      std::string body = "{\"a\":" + std::string(size_t(depth), '[') + "0" + std::string(size_t(depth), ']') + ",\"b\":0}";
      Bytes b = {pick};
      b.insert(b.end(), body.begin(), body.end());
      return b;
    };
    seeds["backend_request"] = {deep(0x00, 95000), deep(0x21, 75000), deep(0x13, 120000), deep(0x20, 64)};
    Bytes text = deep(0x00, 120000);
    // Drops the pick byte, since the readers target takes its whole input as text.
    seeds["readers"] = {Bytes(text.begin() + 1, text.end())};
  }
  for (const auto& [name, list] : seeds) {
    const auto dir = root / name;
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Binary mode keeps a byte of value 10 from being expanded on Windows. A rerun overwrites
      // files of the same number but leaves higher ones from an earlier, longer list.
      std::ofstream f(dir / ("seed_" + std::to_string(i)), std::ios::binary);
      f.write(reinterpret_cast<const char*>(list[i].data()), std::streamsize(list[i].size()));
    }
  }
  return 0;
}
