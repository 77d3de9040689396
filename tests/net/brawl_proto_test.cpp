// The arena codec: word table, golden bytes of its edge cases, lists, input,
// directions and signed bytes.
#include "net/brawl_proto.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/net/proto_fixture.hpp"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;
using V = BrawlProto::Value;
using testing::arena_words;
using testing::arena_words_golden;

// A source change that moves an index fails here, and must bump VERSION.
TEST(BrawlProtoWords, WordTableIsTheGoldenListBuiltFromTheLiveTables) {
  const WireTable& t = BrawlProto::words();
  const auto& golden = arena_words_golden();
  // The sizes are asserted first because the loop reads both tables by the same index.
  ASSERT_EQ(t.size(), golden.size());
  ASSERT_EQ(t.size(), 156u);
  for (std::size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(t.at(int(i)), golden[i]) << i;
  // Event names fill indexes 0 to 73 and the sorted ids start at 74. The empty word sorts before
  // all others, so it comes first among them.
  EXPECT_EQ(t.index(""), 74);
  EXPECT_EQ(t.index("oasis+big"), 125);
  EXPECT_EQ(t.index("wrath"), 155);
  // Plain code point order: '2' comes before '_', and '_' before 's'. A sort by language rules
  // could place these differently and shift the indexes.
  EXPECT_LT(t.index("arena2"), t.index("arena_caravan"));
  EXPECT_LT(t.index("gem_rush"), t.index("gems"));
  // A word that is not in the table gives -1; such words are still sent, spelled out in full.
  EXPECT_EQ(t.index("tailwind"), -1);
  EXPECT_EQ(t.index("chest_rush"), -1);
  EXPECT_EQ(BrawlProto::VERSION, 1);
}

TEST(BrawlProtoWords, IdsAreSortedByCodePointAfterTheEventNames) {
  const auto& golden = arena_words_golden();
  // The ids are handed over in reverse, so the table can only match if build_words sorts them
  // itself. The views point into the golden list, which must outlive them.
  std::vector<std::string_view> ids(golden.begin() + 74, golden.end());
  std::reverse(ids.begin(), ids.end());
  // Repeats, and ids that are event names too, keep their first places.
  for (std::string_view s : {"gem", "heart", "night", "power", "heal", "crate", "", "duo"})
    ids.push_back(s);
  const WireTable t = BrawlProto::build_words(ids);
  ASSERT_EQ(t.size(), golden.size());
  for (std::size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(t.at(int(i)), golden[i]) << i;
  // At most 255 words, whatever the tables grow to.
  std::vector<std::string> many;
  for (int i = 0; i < 400; ++i) many.push_back("w" + std::to_string(1000 + i));
  // The views are taken only once the list has stopped growing, since a growing vector moves its
  // strings and would leave earlier views dangling.
  std::vector<std::string_view> views(many.begin(), many.end());
  // An index is sent as one byte, and 255 words use 0 to 254. The 400 distinct ids would overflow
  // that without the cap.
  EXPECT_EQ(BrawlProto::build_words(views).size(), 255u);
}

TEST(BrawlProtoValues, GoldenBytesOfTheEdgeCases) {
  const WireTable& words = arena_words();
  std::vector<int> three_hundred(300);
  for (int i = 0; i < 300; ++i) three_hundred[i] = i;
  struct Case {
    const char* name;
    V value;
    Bytes prefix;  // the bytes start so
    std::size_t size;
  };
  // In the long list, 0 to 127 take two bytes each, a tag and a byte, and 128 to 254 take three, a
  // tag and 16 bits; with tag and count in front that is 639 bytes. The point is a tag and two
  // 16-bit hundredths, low byte first, so 1 is sent as 100, 0. A record inside a list cannot be
  // sent and becomes the single tag for no value.
  const Case cases[] = {
      {"word", V(std::string("hit")), {9, 6}, 2},
      {"the empty word", V(std::string()), {9, 74}, 2},
      {"raw", V(std::string("tailwind")), {10, 8, 't'}, 10},
      {"empty list", V(Json::array()), {11, 0}, 2},
      {"300 integers keep 255", V(Json(three_hundred)), {11, 255, 3, 0, 3, 1}, 2 + 128 * 2 + 127 * 3},
      {"point in a list", V(Json::array({NetProto::point_json(Vec2(1, 2))})), {11, 1, 8, 100, 0, 200, 0}, 7},
      {"record in a list", V(Json::array({Json{{"a", 1}}})), {11, 1, 0}, 3},
      {"scalars as squad values", V(int64_t(128)), {4, 128, 0}, 3},
  };
  for (const Case& c : cases) {
    ByteWriter w;
    BrawlProto::put_value(w, c.value, words);
    // The slice below would run past the end of a shorter result, so the length is asserted first.
    ASSERT_GE(w.size(), c.prefix.size()) << c.name;
    EXPECT_EQ(Bytes(w.bytes().begin(), w.bytes().begin() + long(c.prefix.size())), c.prefix) << c.name;
    EXPECT_EQ(w.size(), c.size) << c.name;
  }
  ByteWriter w;
  BrawlProto::put_value(w, V(Json(three_hundred)), words);
  ByteReader r(w.view());
  const V back = BrawlProto::get_value(r, words);
  ASSERT_TRUE(std::holds_alternative<Json>(back));
  const Json& list = std::get<Json>(back);
  ASSERT_EQ(list.size(), 255u);
  EXPECT_EQ(list[254], 254);
  // Nothing may remain: the count written is the capped 255 and not 300, so writer and reader
  // agree on where the list ends.
  EXPECT_EQ(r.left(), 0u);
}

TEST(BrawlProtoEvents, GoldenBytesUnknownKeysAndWords) {
  const WireTable& words = arena_words();
  BattleEvent hit("hit");
  hit.set("hero", 3);
  ByteWriter w;
  BrawlProto::put_event(w, hit, words);
  // Two entries: key 0 is "t" with tag 9 and word 6, "hit"; key 2 is "hero" with tag 3 and the
  // value 3.
  EXPECT_EQ(w.bytes(), (Bytes{2, 0, 9, 6, 2, 3, 3}));

  // Key 58..254 reads as "?" with its value still read; a word index beyond
  // the table reads as "".
  Bytes odd = {3, 0, 9, 7, 200, 3, 9, 1, 9, 240};
  ByteReader r(odd);
  // Three entries are read: key 0 with word 7, "die"; the unknown key 200 with the integer 9; and
  // key 1, "pos", with word 240, which lies beyond the 156 in the table. Reading the unknown key's
  // value is what keeps the third entry in step.
  const BattleEvent e = BrawlProto::get_event(r, words);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.left(), 0u);
  EXPECT_EQ(e.keys(), (std::vector<std::string>{"t", "?", "pos"}));
  EXPECT_EQ(e.kind(), "die");
  EXPECT_EQ(e.num_i("?"), 9);
  // The fallback "x" is not returned, so the key is present and holds an empty word.
  EXPECT_EQ(e.str("pos", "x"), "");
}

// "landing" rows are [index, point, fall]: the point must stay a point.
TEST(BrawlProtoEvents, PointsInsideListsSurviveAndDeepListsAreRefused) {
  const WireTable& words = arena_words();
  BattleEvent land("landing");
  Json rows = Json::array({Json::array({2, NetProto::point_json(Vec2(3.5, -4.25)), 2.2})});
  land.set("at", V(rows)).set("who", "tajir");
  ByteWriter w;
  BrawlProto::put_event(w, land, words);
  ByteReader r(w.view());
  BattleEvent back = BrawlProto::get_event(r, words);
  ASSERT_TRUE(r.ok());
  const Json& at = std::get<Json>(*back.find("at"));
  Vec2 p;
  ASSERT_TRUE(NetProto::point_of(at[0][1], &p));
  EXPECT_EQ(p, Vec2(3.5, -4.25));
  EXPECT_EQ(at[0][0], 2);
  EXPECT_NEAR(at[0][2].get<double>(), 2.2, 1e-9);
  EXPECT_EQ(back.str("who"), "tajir");
  // Writing the decoded event again must give the same bytes, which catches any value that came
  // back as another type, such as a point turned into a list.
  ByteWriter again;
  BrawlProto::put_event(again, back, words);
  EXPECT_EQ(again.bytes(), w.bytes());

  // Eight levels are fine; a ninth is written as no value and read as malformed.
  Json deep = Json::array({1});
  // The value starts as a list already, so eight wraps make nine levels, one more than is allowed.
  for (int i = 0; i < 8; ++i) deep = Json::array({deep});
  ByteWriter dw;
  BrawlProto::put_value(dw, V(deep), words);
  EXPECT_EQ(dw.size(), 8u * 2 + 1);  // eight lists of one, then the lost ninth
  EXPECT_EQ(dw.bytes().back(), NetProto::T_NULL);
  Bytes nine;
  // Tag 11 with count 1 opens a list of one, nine times over, around the integer 1. Removing the
  // first pair further down leaves eight levels, which read without error.
  for (int i = 0; i < 9; ++i) nine.insert(nine.end(), {11, 1});
  nine.insert(nine.end(), {3, 1});
  ByteReader dr(nine);
  BrawlProto::get_value(dr, words);
  EXPECT_TRUE(dr.malformed());
  nine.erase(nine.begin(), nine.begin() + 2);
  ByteReader ok(nine);
  BrawlProto::get_value(ok, words);
  EXPECT_TRUE(ok.ok());
}

TEST(BrawlProtoInput, GoldenBytesAndReading) {
  // Traced through the 11 bytes: the stick (3, 0) is limited to length 1 and sent as 127, 0;
  // sequence 300 keeps its low byte, 44; the clock keeps its low 32 bits, 0x102, low byte first;
  // and an aim of -1 is sent as -127, which is 0x81.
  const auto m = BrawlProto::input_msg(Vec2(3.0, 0.0), 2, 300, 0x1'0000'0102LL, Vec2(0.0, -1.0));
  EXPECT_EQ(Bytes(m.begin(), m.end()), (Bytes{2, 127, 0, 2, 44, 2, 1, 0, 0, 0, 0x81}));
  BrawlProto::Input in;
  ASSERT_TRUE(BrawlProto::read_input(m, in));
  EXPECT_EQ(in.move, Vec2(1.0, 0.0));
  EXPECT_EQ(in.presses, 2);
  EXPECT_EQ(in.seq, 44);
  EXPECT_EQ(in.clock_ms, 0x102u);
  EXPECT_EQ(in.aim, Vec2(0.0, -1.0));

  // A stored 128 reads -127; bits beyond the five presses are cleared.
  Bytes odd = {2, 128, 0, 0xFF, 1, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(BrawlProto::read_input(odd, in));
  // Taken as -128 over 127 the stick would be slightly longer than 1, so the value is limited to
  // -127.
  EXPECT_EQ(in.move, Vec2(-1.0, 0.0));
  EXPECT_EQ(in.presses, BrawlProto::P_ALL);
  // Any other size is junk.
  EXPECT_FALSE(BrawlProto::read_input(Bytes(10, 2), in));
  // Both buffers start with the right kind byte, 2, so the size alone makes them fail.
  EXPECT_FALSE(BrawlProto::read_input(Bytes(12, 2), in));
  Bytes wrong = odd;
  // Here the size is right and only the kind byte differs.
  wrong[0] = 3;
  EXPECT_FALSE(BrawlProto::read_input(wrong, in));
  EXPECT_EQ(BrawlProto::INPUT_SIZE, 11u);
}

TEST(BrawlProtoMisc, DirectionsSignedBytesAndConstants) {
  struct Case {
    Vec2 d;
    int v;
  };
  // A full turn is 65536 steps, so a quarter is 1 << 14. The direction just below the x axis
  // rounds up to a full turn and must wrap to 0, and the zero vector, which has no direction,
  // gives 0 as well.
  for (const Case& c : {Case{{1, 0}, 0}, Case{{0, 1}, 1 << 14}, Case{{-1, 0}, 1 << 15},
                        Case{{0, -1}, 3 << 14}, Case{Vec2(1.0, -1e-9), 0}, Case{{0, 0}, 0}})
    EXPECT_EQ(BrawlProto::angle16(c.d), c.v) << c.d.x << "," << c.d.y;
  const Vec2 up = BrawlProto::dir16(1 << 14);
  EXPECT_NEAR(up.x, 0.0, 1e-6);
  EXPECT_NEAR(up.y, 1.0, 1e-6);
  EXPECT_EQ(BrawlProto::s8(255), -1);
  // The plain signed byte keeps -128; limiting it to -127 is left to the input reader.
  EXPECT_EQ(BrawlProto::s8(128), -128);
  EXPECT_EQ(BrawlProto::s8(127), 127);
  EXPECT_EQ(BrawlProto::seats("last"), 16);
  // A mode that is not an arena battle has no seats here, so 0 also serves as the answer for an
  // unknown name.
  EXPECT_EQ(BrawlProto::seats("squad"), 0);
  EXPECT_TRUE(BrawlProto::is_battle("duo"));
  EXPECT_FALSE(BrawlProto::is_battle("trail"));
  EXPECT_DOUBLE_EQ(BrawlProto::INTRO_GEMS + BrawlProto::COUNT, 6.4);
  EXPECT_DOUBLE_EQ(BrawlProto::INTRO_LAST + BrawlProto::LAND_PICK, 11.8);
}

}  // namespace
}  // namespace qv
