// The squad match protocol: string table, golden bytes of every value, word
// and event edge case, compression, JSON bodies and the JSON-safe form.
#include "net/proto.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "sim/defs.hpp"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;
using V = NetProto::Value;

Bytes value_bytes(const V& v) {
  ByteWriter w;
  NetProto::put_value(w, v);
  return w.bytes();
}

// Copies the float's bits into an integer and emits them low byte first, so the expected bytes do
// not depend on the host's byte order. 3276.0 has the bits 0x454CC000 and gives tag, 00, C0, 4C,
// 45.
Bytes f32_bytes(uint8_t tag, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return {tag, uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

// The position is the index, and later tests spell those numbers out in their bytes: "hit" is 1,
// "bust" 13, "emote" 23, "tailwind" 84 and "flood" 85. A change in the middle of the list breaks
// them too.
const std::vector<std::string_view> kStrs = {
    "",          "hit",        "die",        "fuse",      "spell",      "slam",
    "heal_pulse", "veteran",   "stun",       "thrust",    "chest_open", "chest_ready",
    "collect",   "bust",       "power",      "event",     "rampage",    "blast",
    "boss",      "mine_open",  "mine_boom",  "cache_taken", "over",     "emote",
    "coin",      "gem",        "heart",      "boot",      "key",        "arrow",
    "bolt",      "pot",        "spear",      "dash",      "discount",   "dive",
    "guard",     "net",        "mend",       "rally",     "sprint",     "volley",
    "quake",     "firepot",    "arrows",     "gem_rain",  "royal_chest", "runner",
    "glimmer",   "vortex",     "oasis",      "ruins",     "storm",      "sayyaf",
    "faris",     "rami",       "saqqar",     "bahhar",    "tajir",      "hakeem",
    "kashshaf",  "rammah",     "tabbal",     "haddad",    "naffat",     "ghoul",
    "brute",     "warlock",    "giant",      "slinger",   "bomber",     "charger",
    "splitter",  "boss_sand",  "boss_horde", "boss_fire", "cage",       "crate",
    "fire",      "heal",       "freeze",     "rage",      "gem_rush",   "bargain",
    "tailwind",  "flood"};

// A source change that moves an index fails here, and must bump VERSION.
TEST(NetProtoTable, StringTableIsTheGoldenListBuiltFromTheLiveTables) {
  const auto& t = NetProto::strs();
  // Fatal on purpose: the loop below indexes the table by the golden list's size.
  ASSERT_EQ(t.size(), kStrs.size());
  for (std::size_t i = 0; i < kStrs.size(); ++i) {
    EXPECT_EQ(t.at(int(i)), kStrs[i]) << i;
    // Looking the word up again also rules out duplicates, since one word cannot return two
    // different indices.
    EXPECT_EQ(NetProto::str_index(kStrs[i]), int(i));
  }
  EXPECT_LE(t.size(), WireTable::MAX);
  EXPECT_EQ(NetProto::str_index("chest_rush"), -1);
  // With 86 words, 86 is the first index past the end. It, a negative index and 255 all read as
  // the empty string instead of failing.
  EXPECT_EQ(NetProto::str_at(86), "");
  EXPECT_EQ(NetProto::str_at(-1), "");
  EXPECT_EQ(NetProto::str_at(255), "");
  EXPECT_EQ(NetProto::VERSION, 7);
}

// Unit records name their definition by a bare index, with no raw escape.
TEST(NetProtoTable, EveryFighterAndMonsterStandsInTheTable) {
  for (const auto& u : Defs::UNITS) EXPECT_GE(NetProto::str_index(u.id), 0) << u.id;
  for (const auto& m : Defs::MONSTERS) EXPECT_GE(NetProto::str_index(m.id), 0) << m.id;
  // Checks one direction: each global event must also be a view event, while a view event need not
  // be global.
  for (auto k : NetProto::GLOBAL_EVENTS)
    EXPECT_NE(std::find(NetProto::VIEW_EVENTS.begin(), NetProto::VIEW_EVENTS.end(), k),
              NetProto::VIEW_EVENTS.end())
        << k;
}

TEST(WireTable, KeepsTheFirstOccurrenceAndStopsAt255) {
  WireTable t;
  EXPECT_TRUE(t.add("a"));
  EXPECT_FALSE(t.add("a"));
  // "a" holds index 0, so "w0" gets 1 and "w253" gets 254, the last place. "w254" is refused. The
  // limit is 255 entries because a word byte of 255 announces raw text and cannot also be an
  // index.
  for (int i = 0; i < 400; ++i) t.add("w" + std::to_string(i));
  EXPECT_EQ(t.size(), 255u);
  EXPECT_EQ(t.index("a"), 0);
  EXPECT_EQ(t.index("w253"), 254);
  EXPECT_EQ(t.index("w254"), -1);
  // False therefore has two meanings: the word is already present, or the table is full.
  EXPECT_FALSE(t.add("new"));
}

TEST(NetProtoValues, GoldenBytesOfPointsAnglesAndWords) {
  // Coordinates are hundredths in a signed 16-bit number. Out-of-range input clamps to 32767 on
  // both sides, so -32768 is never produced, and NaN becomes 0.
  EXPECT_EQ(NetProto::q(327.67), 32767);
  EXPECT_EQ(NetProto::q(400.0), 32767);
  EXPECT_EQ(NetProto::q(-400.0), -32767);
  EXPECT_EQ(NetProto::q(std::nan("")), 0);
  EXPECT_EQ(NetProto::q(-0.004), 0);

  EXPECT_EQ(NetProto::angle_byte(0.0), 0);
  // Just under a full turn would round to step 256, which does not fit a byte; it has to wrap to 0
  // and not clamp to 255. The tiny negative angle below meets the same edge from the other side.
  EXPECT_EQ(NetProto::angle_byte(std::nextafter(m::TAU, 0.0)), 0);
  EXPECT_EQ(NetProto::angle_byte(-1e-9), 0);
  EXPECT_EQ(NetProto::angle_byte(m::PI), 128);
  // Negative angles and extra turns are folded into one circle of 256 steps: -PI / 2 is three
  // quarters, 192, and five turns plus a quarter is 64.
  EXPECT_EQ(NetProto::angle_byte(-m::PI / 2), 192);
  EXPECT_EQ(NetProto::angle_byte(5 * m::TAU + m::PI / 2), 64);
  EXPECT_EQ(NetProto::angle_byte(std::numeric_limits<double>::infinity()), 0);
  EXPECT_DOUBLE_EQ(NetProto::byte_angle(128), m::PI);

  struct Case {
    std::string word;
    Bytes bytes;
  };
  // A table word is one index byte. A word outside the table is 255, its length and its text, here
  // 10 letters.
  const Case cases[] = {
      {"", {0}},
      {"flood", {85}},
      {"tailwind", {84}},
      {"chest_rush", {255, 10, 'c', 'h', 'e', 's', 't', '_', 'r', 'u', 's', 'h'}},
  };
  for (const Case& c : cases) {
    ByteWriter w;
    NetProto::put_word(w, c.word);
    EXPECT_EQ(w.bytes(), c.bytes) << c.word;
    ByteReader r(w.view());
    EXPECT_EQ(NetProto::get_word(r), c.word);
    EXPECT_TRUE(r.ok());
  }
  ByteWriter pw;
  // 1.005 has no exact binary form and times 100 falls just under 100.5, so it rounds to 100. The
  // second coordinate clamps to -32767, which is 0x8001 with its low byte first.
  NetProto::put_v2(pw, Vec2(1.005, -400.0));
  EXPECT_EQ(pw.bytes(), (Bytes{100, 0, 0x01, 0x80}));  // 100, -32767
}

TEST(NetProtoValues, GoldenBytesOfTaggedValuesAndWhatTheyReadBack) {
  // The largest float below the switch to f32. Ten times it is about 32759.998, which rounds to
  // 32760, or 0x7FF8, so it still fits the 16-bit tenths and reads back as 3276.0.
  const float just_below = std::nextafter(3276.0f, 0.0f);
  struct Case {
    const char* name;
    V value;
    Bytes bytes;
    V back;
  };
  // The back column is separate because some values change on the way. Reals under the limit keep
  // one decimal: -2.25 becomes -22.5 tenths, rounds away from zero to -23 (0xFFE9) and returns as
  // -2.3. Integers take the smallest of three widths, so 128 already needs i16. Values with no
  // form in this codec become null.
  const Case cases[] = {
      {"null", V(), {0}, V()},
      {"false", V(false), {1}, V(false)},
      {"true", V(true), {2}, V(true)},
      {"127 is i8", V(int64_t(127)), {3, 127}, V(int64_t(127))},
      {"-128 is i8", V(int64_t(-128)), {3, 0x80}, V(int64_t(-128))},
      {"128 is i16", V(int64_t(128)), {4, 128, 0}, V(int64_t(128))},
      {"40000 is i32", V(int64_t(40000)), {5, 0x40, 0x9C, 0, 0}, V(int64_t(40000))},
      {"i32 keeps the low bits", V(int64_t(0x100000005)), {5, 5, 0, 0, 0}, V(int64_t(5))},
      {"0.04 is f10 holding 0", V(0.04), {6, 0, 0}, V(0.0)},
      {"-2.25 rounds away", V(-2.25), {6, 0xE9, 0xFF}, V(-2.3)},
      {"just below 3276 is f10", V(double(just_below)), {6, 0xF8, 0x7F}, V(3276.0)},
      {"3276.0 is f32", V(3276.0), f32_bytes(7, 3276.0f), V(3276.0)},
      {"huge reals stay finite", V(1e300), f32_bytes(7, std::numeric_limits<float>::max()),
       V(double(std::numeric_limits<float>::max()))},
      {"NaN is never written", V(std::nan("")), {0}, V()},
      {"infinity is never written", V(-std::numeric_limits<double>::infinity()), {0}, V()},
      {"point", V(Vec2(1.5, -2.25)), {8, 150, 0, 0x1F, 0xFF}, V(Vec2(1.5, -2.25))},
      {"table string", V(std::string("bust")), {9, 13}, V(std::string("bust"))},
      {"raw string", V(std::string("ab")), {10, 2, 'a', 'b'}, V(std::string("ab"))},
      {"array is lost", V(Json::array({1, 2})), {0}, V()},
      {"record is lost", V(Json{{"a", 1}}), {0}, V()},
      {"Json scalar", V(Json(300)), {4, 0x2C, 1}, V(int64_t(300))},
  };
  for (const Case& c : cases) {
    const Bytes b = value_bytes(c.value);
    EXPECT_EQ(b, c.bytes) << c.name;
    ByteReader r(b);
    const V back = NetProto::get_value(r);
    EXPECT_TRUE(r.ok()) << c.name;
    // Nothing may remain, because a value has no end marker: a reader that took too few bytes
    // would treat the rest as the next key.
    EXPECT_EQ(r.left(), 0u) << c.name;
    // Reals get a tolerance because tenths are rebuilt by arithmetic. The type is still checked
    // first, so 3276.0 may not come back as an integer, and std::get cannot throw.
    if (const double* d = std::get_if<double>(&c.back)) {
      ASSERT_TRUE(std::holds_alternative<double>(back)) << c.name;
      EXPECT_NEAR(std::get<double>(back), *d, 1e-9) << c.name;
    } else {
      EXPECT_EQ(back, c.back) << c.name;
    }
  }
}

TEST(NetProtoValues, UnknownTagsAndIndicesReadAsNothing) {
  // Tag 11 belongs to the arena codec: no value, no payload consumed.
  for (uint8_t tag : {uint8_t(0), uint8_t(11), uint8_t(200)}) {
    // The 3 and 7 would look like a payload; a position of 1 afterwards proves that the reader
    // consumed the tag alone.
    Bytes b = {tag, 3, 7};
    ByteReader r(b);
    EXPECT_EQ(NetProto::get_value(r), V());
    EXPECT_EQ(r.pos(), 1u);
  }
  // A known string tag with an index past the table gives an empty string, not a null value.
  Bytes b = {9, 200};
  ByteReader r(b);
  EXPECT_EQ(NetProto::get_value(r), V(std::string()));
}

TEST(NetProtoValues, CutsFallOnACodePointBoundary) {
  std::string ar;
  for (int i = 0; i < 128; ++i) ar += "ب";  // two bytes each: 256 bytes
  // The 255th byte is the first half of the last letter, so the cut backs up to 254. With one
  // ASCII byte in front, 1 + 127 * 2 is exactly 255 and nothing extra is lost.
  EXPECT_EQ(NetProto::cut255(ar).size(), 254u);
  std::string mixed = "a" + ar;  // the 255th byte starts a letter
  EXPECT_EQ(NetProto::cut255(mixed).size(), 255u);
  const std::string invalid(300, char(0x80));  // continuation bytes only
  // There is no lead byte to back up to, so the cut stays at 255 and does not shrink to nothing.
  EXPECT_EQ(NetProto::cut255(invalid).size(), 255u);
  const std::string ascii(300, 'x');
  ByteWriter w;
  NetProto::put_value(w, V(ascii));
  // Tag, length byte and 255 characters. Without the cut, a length of 300 would not fit its byte.
  ASSERT_EQ(w.size(), 2u + 255u);
  EXPECT_EQ(w.bytes()[1], 255);
}

TEST(NetProtoEvents, GoldenBytesAndKeyOrder) {
  struct Case {
    const char* name;
    BattleEvent ev;
    Bytes bytes;
  };
  // The kind is stored as an ordinary first field with key "t", index 0. The bytes are therefore a
  // count of 2, then key 0 with string 13, then key 6 ("by") with the i8 value 3. A default event
  // has no "t" and so has a count of 0.
  BattleEvent bust("bust");
  bust.set("by", 3);
  BattleEvent odd("emote");
  // "zz" has no key index and goes out as 255, length and text. It must stay ahead of "word",
  // since raw keys are not moved to the end.
  odd.set("zz", true).set("word", "gg");
  const Case cases[] = {
      {"bust", bust, {2, 0, 9, 13, 6, 3, 3}},
      {"raw key keeps its place", odd, {3, 0, 9, 23, 255, 2, 'z', 'z', 2, 22, 10, 2, 'g', 'g'}},
      {"empty record", BattleEvent(), {0}},
  };
  for (const Case& c : cases) {
    ByteWriter w;
    NetProto::put_event(w, c.ev);
    EXPECT_EQ(w.bytes(), c.bytes) << c.name;
    ByteReader r(w.view());
    BattleEvent back = NetProto::get_event(r);
    EXPECT_TRUE(r.ok()) << c.name;
    EXPECT_EQ(back.keys(), c.ev.keys()) << c.name;
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back.at(i).val, c.ev.at(i).val);
  }
}

TEST(NetProtoEvents, AKeyOutsideTheTableEndsTheMessage) {
  // Two events; the first names key 30, which no table holds.
  Bytes b = {2, 0, 9, 1, 30, 3, 5, /* second event */ 1, 0, 9, 2};
  ByteReader r(b);
  BattleEvent first = NetProto::get_event(r);
  EXPECT_TRUE(r.malformed());
  EXPECT_EQ(first.keys(), std::vector<std::string>{"t"});
  EXPECT_EQ(first.kind(), "hit");
  BattleEvent second = NetProto::get_event(r);
  EXPECT_EQ(second.size(), 0u);
  EXPECT_FALSE(r.more());
}

TEST(NetProtoEvents, ARecordOfMoreThan255KeysKeepsTheFirst255) {
  BattleEvent e("hit");
  // "t" uses one of the 255 places, leaving room for k0 to k253; k254 is the first one dropped.
  for (int i = 0; i < 300; ++i) e.set("k" + std::to_string(i), i);
  ByteWriter w;
  NetProto::put_event(w, e);
  ByteReader r(w.view());
  BattleEvent back = NetProto::get_event(r);
  EXPECT_EQ(w.bytes()[0], 255);
  EXPECT_EQ(back.size(), 255u);
  EXPECT_EQ(back.num_i("k253"), 253);
  EXPECT_FALSE(back.has("k254"));
  // Shows that the dropped keys were not written either: surplus bytes would be read as the start
  // of the next event.
  EXPECT_EQ(r.left(), 0u);
}

TEST(ByteReader, ReadsPastTheEndYieldZeroAndListsStop) {
  // A 9-byte message whose last u16 claims 65,535 records.
  const uint8_t mem[12] = {13, 1, 2, 3, 4, 5, 6, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA};
  // The span covers 9 of the 12 bytes and reading starts at 7, so the u16 count is the last thing
  // inside. The 0xAA bytes are real memory that would show up in a result if the reader ran on.
  ByteReader r(std::span<const uint8_t>(mem, 9), 7);
  const int n = r.u16();
  EXPECT_EQ(n, 65535);
  int entries = 0;
  // Checking more() on each pass is what stops a false count: the loop ends before its first entry
  // instead of running 65,535 times.
  for (int i = 0; i < n && r.more(); ++i, ++entries) r.u16();
  EXPECT_EQ(entries, 0);
  EXPECT_EQ(r.u32(), 0u);  // the bytes beyond the message are never read
  EXPECT_TRUE(r.overrun());
  EXPECT_EQ(r.u8(), 0);

  // A short read takes nothing, and everything after it is zero too.
  const uint8_t two[2] = {1, 2};
  // Two bytes are available, yet the u8 after the failed u32 is zero and not 1. The failure is
  // sticky, so later fields cannot pick up misaligned bytes.
  ByteReader s(two);
  EXPECT_EQ(s.u32(), 0u);
  EXPECT_EQ(s.u8(), 0);
  EXPECT_EQ(s.text(1), "");

  // A slice reads zeros at its own end, never the bytes after it.
  const uint8_t sec[4] = {7, 8, 9, 10};
  ByteReader outer(sec);
  // Slicing moves the outer reader past the two bytes at once, which is why it reads 9 next even
  // though the inner one has overrun.
  ByteReader inner = outer.slice(2);
  EXPECT_EQ(inner.u16(), 7 | (8 << 8));
  EXPECT_EQ(inner.u8(), 0);
  EXPECT_TRUE(inner.overrun());
  EXPECT_EQ(outer.u8(), 9);
  // One byte is left, so the slice is shortened to 1 and the outer reader records the overrun.
  ByteReader too_long = outer.slice(5);
  EXPECT_EQ(too_long.size(), 1u);
  EXPECT_TRUE(outer.overrun());
}

TEST(ByteWriter, ClampsAndLittleEndian) {
  ByteWriter w;
  w.u16(0x1234);
  w.i16(-2);
  w.u32(0xA1B2C3D4);
  // The calls ending in r take a real and saturate: 300 becomes 255, -5 becomes 0, -200 becomes
  // -128 (0x80) and 1e9 becomes 32767. NaN is written as 0, in f32 as well.
  w.u8r(300.0);
  w.u8r(-5.0);
  w.i8r(-200.0);
  w.u16r(std::nan(""));
  w.i16r(1e9);
  w.f32(std::nan(""));
  EXPECT_EQ(w.bytes(), (Bytes{0x34, 0x12, 0xFE, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1, 255, 0, 0x80, 0,
                              0, 0xFF, 0x7F, 0, 0, 0, 0}));
  // The bits 0x7FC00000, a quiet NaN, low byte first.
  const uint8_t nan_bits[4] = {0, 0, 0xC0, 0x7F};
  ByteReader r(nan_bits);
  EXPECT_EQ(r.f32(), 0.0f);  // a NaN from the wire never reaches a battle
}

TEST(NetProtoZip, RoundTripAndRefusals) {
  Bytes snap(400);
  snap[0] = NetProto::S_SNAP;
  // The pattern repeats every 13 bytes, so it compresses well.
  for (std::size_t i = 1; i < snap.size(); ++i) snap[i] = uint8_t((i * 7) % 13);
  const Bytes z = NetProto::zip(snap);
  ASSERT_GT(z.size(), 5u);
  EXPECT_EQ(z[0], NetProto::S_SNAPZ);
  // The envelope is a type byte, the unpacked size as a u32 and then the zlib stream from byte 5.
  // 400 fits the low two bytes.
  EXPECT_EQ(z[1] | (z[2] << 8), 400);
  EXPECT_EQ(z[5], 0x78);  // a zlib stream header
  EXPECT_EQ(NetProto::unzip(z), snap);

  // Changes the declared size and leaves the stream intact, so each refusal below comes from the
  // size alone.
  auto with_size = [&](uint32_t n) {
    Bytes b = z;
    for (int i = 0; i < 4; ++i) b[1 + i] = uint8_t(n >> (8 * i));
    return b;
  };
  EXPECT_TRUE(NetProto::unzip(with_size(1u << 31)).empty());      // far past the cap
  // One byte above the cap of 262,144.
  EXPECT_TRUE(NetProto::unzip(with_size((1u << 18) + 1)).empty());
  EXPECT_TRUE(NetProto::unzip(with_size(399)).empty());  // inflates past its size
  EXPECT_TRUE(NetProto::unzip(with_size(401)).empty());  // inflates short of it
  Bytes garbage = {NetProto::S_SNAPZ, 100, 0, 0, 0, 1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(NetProto::unzip(garbage).empty());
  EXPECT_TRUE(NetProto::unzip(Bytes{NetProto::S_SNAPZ, 1, 0}).empty());
  EXPECT_TRUE(NetProto::unzip(Bytes{}).empty());
  // A zlib stream ends in a four-byte checksum, so losing three bytes leaves it incomplete even
  // though the compressed data is whole.
  Bytes truncated(z.begin(), z.end() - 3);
  EXPECT_TRUE(NetProto::unzip(truncated).empty());
  // Something other than a squad snapshot inside is refused too.
  Bytes other = snap;
  // The stream itself is valid here; the refusal depends on the first byte after unpacking.
  other[0] = NetProto::S_SNAPZ;
  EXPECT_TRUE(NetProto::unzip(NetProto::zip(other)).empty());
}

TEST(NetProtoJson, BodiesReadBackAndAnythingElseIsEmpty) {
  const Json rec = {{"a", "choose"}, {"i", 2}};
  const Bytes m = NetProto::json_msg(NetProto::C_ACTION, rec);
  EXPECT_EQ(std::string(m.begin() + 1, m.end()), R"({"a":"choose","i":2})");
  EXPECT_EQ(m[0], NetProto::C_ACTION);
  EXPECT_EQ(NetProto::json_of(m), rec);

  auto msg = [](std::string text) {
    Bytes b = {NetProto::S_FULL};
    b.insert(b.end(), text.begin(), text.end());
    return b;
  };
  // Covers JSON that is not an object, text that is cut short or empty, and an object with
  // trailing text. Each gives an empty object, so a caller cannot tell a bad body from an empty
  // one.
  for (std::string text : {"[1,2]", "3", "\"x\"", "{\"a\":", "", "null", "{\"a\":1}x"})
    EXPECT_EQ(NetProto::json_of(msg(text)), Json::object()) << text;
  EXPECT_EQ(NetProto::json_of(Bytes{}), Json::object());
  // Brackets inside strings do not count as nesting.
  const std::string quoted = "{\"a\":\"" + std::string(200, '[') + "\"}";
  EXPECT_EQ(json_str(NetProto::json_of(msg(quoted)), "a"), std::string(200, '['));
  // Deep nesting costs a scan, never the stack.
  const std::string deep = "{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
  EXPECT_EQ(NetProto::json_of(msg(deep)), Json::object());
}

TEST(NetProtoJson, WireAndUnwire) {
  // Points keep two decimals and other reals three, so 2.00049 becomes 2.0.
  EXPECT_EQ(NetProto::wire(Vec2(1.234, -5.678)), Json::parse(R"({"_v":[1.23,-5.68]})"));
  EXPECT_EQ(NetProto::wire(V(2.00049)), Json(2.0));
  EXPECT_EQ(NetProto::wire(V(std::nan(""))), Json(nullptr));
  EXPECT_EQ(NetProto::wire(V(8.8e300)), Json(8.8e300));  // no overflow to infinity
  EXPECT_EQ(NetProto::wire(V(int64_t(7))), Json(7));

  // Rounding reaches into arrays and records, including points that are already wrapped: 0.125
  // becomes 0.13 by the two-decimal rule, while 1.23456 becomes 1.235.
  Json nested = {{"pts", Json::array({NetProto::point_json(Vec2(0.125, 3.0)), 1.23456})},
                 {"in", {{"r", 9.8766}}}};
  EXPECT_EQ(NetProto::wire(nested),
            Json::parse(R"({"pts":[{"_v":[0.13,3.0]},1.235],"in":{"r":9.877}})"));

  // {"_v": ...} with a second key is a record, not a point.
  const Json two = Json::parse(R"({"_v":[1,2],"x":3})");
  const V back = NetProto::unwire(two);
  ASSERT_TRUE(std::holds_alternative<Json>(back));
  EXPECT_EQ(std::get<Json>(back), two);
  // A point needs "_v" as its sole key and two numbers in it; with "a" in place of a number, the
  // record is returned unchanged.
  EXPECT_EQ(NetProto::unwire(Json::parse(R"({"_v":[1,2]})")), V(Vec2(1.0, 2.0)));
  EXPECT_EQ(NetProto::unwire(Json::parse(R"({"_v":[1,"a"]})")),
            V(Json::parse(R"({"_v":[1,"a"]})")));

  // A battle event survives the JSON-safe form with its points and key order.
  BattleEvent e("hit");
  e.set("pos", Vec2(1.25, -2.5)).set("dmg", 12.5).set("by", 3).set("silent", true);
  // Goes through real text and back, so the key order has to survive dumping and parsing as well
  // as the conversion.
  const BattleEvent got = NetProto::unwire_event(json_parse(json_dump(NetProto::wire(e))));
  EXPECT_EQ(got.keys(), e.keys());
  EXPECT_EQ(got.vec("pos"), Vec2(1.25, -2.5));
  EXPECT_DOUBLE_EQ(got.num("dmg"), 12.5);
  EXPECT_EQ(got.num_i("by"), 3);
  EXPECT_TRUE(got.flag("silent"));
  EXPECT_EQ(NetProto::unwire_event(Json::array({1})).size(), 0u);

  // Nesting beyond the limit is refused without recursion.
  Json deep = Json::array();
  // One empty array wrapped 100 times gives 101 levels.
  for (int i = 0; i < 100; ++i) deep = Json::array({deep});
  EXPECT_FALSE(NetProto::depth_ok(deep, NetProto::JSON_DEPTH));
  // Both directions turn the whole value into null and do not cut it off at the limit.
  EXPECT_EQ(NetProto::unwire(deep), V());
  EXPECT_EQ(NetProto::wire(deep), Json(nullptr));
}

}  // namespace
}  // namespace qv
