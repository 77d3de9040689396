// The arena snapshot decoder over hand-built snapshots: every block and
// section, prefixes, left-over bytes and short or lying sections.
#include "net/brawl_proto_snap.hpp"

#include <gtest/gtest.h>

#include <map>

#include "tests/net/proto_fixture.hpp"

namespace qv {
namespace {

using testing::arena_words;
using testing::sample_snaps;
using Bytes = std::vector<uint8_t>;

// Keys the sample messages by name. Each call builds a fresh map, and the lookups use [], so a
// misspelled name yields an empty message, which read() refuses and decode() then reports.
std::map<std::string, Bytes> snaps() {
  std::map<std::string, Bytes> m;
  for (auto& s : sample_snaps()) m[s.name] = s.bytes;
  return m;
}

// A true result from read() only means the bytes are a snapshot, not that all of them arrived: a
// cut message also reads true. Tests that need the whole message check complete as well. The
// expectation does not stop the test, so the record is returned even when the read failed.
BrawlSnap decode(const Bytes& b) {
  BrawlSnap s;
  EXPECT_TRUE(s.read(b, arena_words()));
  return s;
}

TEST(BrawlSnap, GemsSnapshotDecodesEveryBlock) {
  const BrawlSnap s = decode(snaps()["gems"]);
  EXPECT_TRUE(s.complete);
  EXPECT_EQ(s.left_over, 0u);
  EXPECT_EQ(s.tick, 1234u);
  EXPECT_DOUBLE_EQ(s.time, 61.5);
  EXPECT_TRUE(s.closing);
  EXPECT_FALSE(s.whole || s.over || s.overtime);
  EXPECT_EQ(s.hold_team, 1);
  EXPECT_DOUBLE_EQ(s.hold_left, 7.25);
  EXPECT_EQ(s.winner, -1);
  EXPECT_EQ(s.side_gems, (std::array<int, 2>{7, 3}));

  // The size is asserted, not just expected, because the lines below index into the list and must
  // not run on a shorter one.
  ASSERT_EQ(s.heroes.size(), 3u);
  const auto& k = s.heroes[0];
  // 255 sets all eight low bits, so this record carries every optional part and each field below
  // comes from the wire.
  EXPECT_EQ(k.parts, 255);
  EXPECT_EQ(k.unit_id, 100);
  EXPECT_EQ(k.def_id, "sayyaf");
  EXPECT_EQ(k.npc, "");
  EXPECT_EQ(k.tier, 1);
  EXPECT_EQ(k.state, BrawlProto::S_ALIVE | BrawlProto::S_MOVING);
  EXPECT_EQ(k.state2, BrawlProto::S2_CROWN);
  // 12.34 and 56.78 have no exact binary form, so they are compared with a tolerance. Values such
  // as 0.5 and 0.25 are exact and can be compared with ==.
  EXPECT_NEAR(k.pos.x, -12.34, 1e-5);
  EXPECT_NEAR(k.pos.y, 56.78, 1e-5);
  EXPECT_DOUBLE_EQ(k.face, m::PI);
  EXPECT_DOUBLE_EQ(k.hp, 1.0);
  EXPECT_EQ(k.seq, 9);
  EXPECT_EQ(k.max_hp, 3000);
  EXPECT_EQ(k.gems, 4);
  EXPECT_EQ(k.kos, 2);
  EXPECT_DOUBLE_EQ(k.power, 1.0);
  const auto& moved = s.heroes[1];
  // A record names its hero itself: the second record in the list is for hero 2, so list position
  // must not be taken for the hero index.
  EXPECT_EQ(moved.index, 2);
  EXPECT_FALSE(moved.has(BrawlProto::R_NEW));
  EXPECT_EQ(moved.pos, Vec2(0.5, 0.25));
  // Health travels as a byte over 255, a share of the maximum. 128 therefore reads as about 0.502,
  // not as one half, and 255 as exactly 1.0.
  EXPECT_DOUBLE_EQ(moved.hp, 128 / 255.0);
  EXPECT_EQ(s.heroes[2].npc, "guard");
  EXPECT_EQ(s.heroes[2].team, -1);
  EXPECT_EQ(s.hidden, (std::vector<int>{4, 5}));

  const auto& o = s.own;
  EXPECT_EQ(o.index, 0);
  // The own block gives health in points, 2400 of 3000, unlike the 0 to 1 share in a hero record.
  EXPECT_EQ(o.hp, 2400);
  EXPECT_EQ(o.max_hp, 3000);
  EXPECT_DOUBLE_EQ(o.ammo, 2.0);
  EXPECT_DOUBLE_EQ(o.power, 0.2);
  EXPECT_DOUBLE_EQ(o.lock, 0.25);
  EXPECT_DOUBLE_EQ(o.roll_cd, 1.5);
  EXPECT_DOUBLE_EQ(o.rolling, 0.1);
  // The direction is rebuilt from an angle, and the cosine of a quarter turn is not exactly 0 in
  // floating point, hence the tolerance.
  EXPECT_NEAR(o.roll_dir.x, 0.0, 1e-6);
  EXPECT_NEAR(o.roll_dir.y, 1.0, 1e-6);
  EXPECT_EQ(o.kits, 1);
  EXPECT_EQ(o.boots, 2);
  EXPECT_EQ(o.tool, "horn");
  EXPECT_EQ(o.oath, "");
  EXPECT_EQ(o.armor, 300);
  EXPECT_DOUBLE_EQ(o.shield, 1.0);
  EXPECT_DOUBLE_EQ(o.haste, 0.5);
  EXPECT_DOUBLE_EQ(o.speed, 6.4);
  EXPECT_EQ(o.walk, Vec2(1.5, -2.0));
  EXPECT_EQ(o.push, Vec2(0.25, 0.0));
  EXPECT_EQ(o.ack_seq, 200);
  EXPECT_DOUBLE_EQ(o.ack_age, 0.033);
  EXPECT_TRUE(o.relics.empty());

  ASSERT_EQ(s.pickups.size(), 2u);
  EXPECT_TRUE(s.pickups[0].fresh);
  EXPECT_EQ(s.pickups[0].kind, "gem");
  EXPECT_EQ(s.pickups[0].value, 1);
  EXPECT_EQ(s.pickups[0].pos, Vec2(3.0, -3.0));
  // An entry that is not fresh only moves a known pickup: its id and position count, while kind
  // and value come with the fresh entry.
  EXPECT_FALSE(s.pickups[1].fresh);
  EXPECT_EQ(s.pickups[1].id, 18);
  EXPECT_EQ(s.pickups[1].pos, Vec2(1.0, 1.0));
  EXPECT_EQ(s.pickups_gone, std::vector<int>{12});

  ASSERT_EQ(s.shots.size(), 1u);
  const auto& sh = s.shots[0];
  EXPECT_EQ(sh.id, 300);
  EXPECT_EQ(sh.kind, "bolt");
  // The lobbed flag decides which fields of a shot matter. A straight shot like this one has a
  // direction, speed and distance left; a lobbed one has end points and progress.
  EXPECT_TRUE(sh.piercing());
  EXPECT_FALSE(sh.lobbed());
  EXPECT_NEAR(sh.dir.y, 1.0, 1e-6);
  EXPECT_DOUBLE_EQ(sh.speed, 18.0);
  EXPECT_DOUBLE_EQ(sh.left, 12.5);
  EXPECT_EQ(s.shots_gone, std::vector<int>{299});

  // With no sections in the message, has_last stays false and the contents of last mean nothing.
  EXPECT_TRUE(s.section_tags.empty());
  EXPECT_FALSE(s.has_last);
  ASSERT_EQ(s.events.size(), 2u);
  EXPECT_EQ(s.events[0].kind(), "hit");
  EXPECT_EQ(s.events[0].num_i("hero"), 3);
  EXPECT_EQ(s.events[0].vec("pos"), Vec2(1.5, 2.25));
  EXPECT_DOUBLE_EQ(s.events[0].num("dmg"), 420.5);
  EXPECT_EQ(s.events[1].kind(), "over");
}

TEST(BrawlSnap, LastSnapshotDecodesEverySection) {
  const BrawlSnap s = decode(snaps()["last"]);
  EXPECT_TRUE(s.complete);
  EXPECT_TRUE(s.overtime);
  // Tag 42 is one the decoder does not know. It is still listed and counted as unknown, and its
  // stated length lets the reader step over it to the events behind.
  EXPECT_EQ(s.section_tags, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 42}));
  EXPECT_EQ(s.unknown_sections, 1);

  ASSERT_TRUE(s.has_last);
  const auto& l = s.last;
  EXPECT_EQ(l.flags, BrawlProto::L_DROP | BrawlProto::L_LANDED);
  EXPECT_EQ(l.zone, 2);
  EXPECT_DOUBLE_EQ(l.dark, 0.2);
  EXPECT_TRUE(l.sight_unlimited);
  EXPECT_DOUBLE_EQ(l.mood_t, 4.5);
  // The drop point only counts when L_DROP is set in the flags, so the flag is asserted before the
  // point is compared.
  ASSERT_TRUE(l.has_drop);
  EXPECT_EQ(l.drop, Vec2(10.5, -3.25));
  // Each bit stands for a hero index: 0b101 is heroes 0 and 2, and 0b1000 in the next mask is hero
  // 3.
  EXPECT_EQ(l.out_mask, 0b101);
  EXPECT_EQ(l.down_mask, 0b1000);
  EXPECT_EQ(l.place, 4);
  EXPECT_DOUBLE_EQ(l.vendetta, 3.5);
  // The target has to be read as signed, or -1 for no target would turn into 255.
  EXPECT_EQ(l.vendetta_target, -1);
  EXPECT_DOUBLE_EQ(l.back_t, 1.2);
  EXPECT_DOUBLE_EQ(l.wait, 8.5);

  ASSERT_EQ(s.zones.size(), 2u);
  // Checking the second zone also checks the record size: if the first were read a byte too long
  // or too short, every value here would shift.
  EXPECT_EQ(s.zones[1].c, Vec2(2.0, 2.0));
  EXPECT_DOUBLE_EQ(s.zones[1].half, 20.0);
  EXPECT_DOUBLE_EQ(s.zones[1].from, 61.0);
  EXPECT_DOUBLE_EQ(s.zones[1].to, 76.0);
  EXPECT_EQ(s.zones[1].c0, Vec2(0.0, -1.5));
  EXPECT_DOUBLE_EQ(s.zones[1].half0, 40.0);

  ASSERT_EQ(s.knights.size(), 2u);
  EXPECT_EQ(s.knights[1].index, 5);
  EXPECT_EQ(s.knights[1].boost, 6);
  EXPECT_DOUBLE_EQ(s.knights[1].lift, 0.5);
  EXPECT_DOUBLE_EQ(s.knights[1].bleed, 8.0);
  // Values come in steps of 1/31, so one half cannot be sent exactly; step 15 reads as about
  // 0.484.
  EXPECT_EQ(s.springs, (std::vector<double>{1.0, 0.0, 15 / 31.0}));

  EXPECT_DOUBLE_EQ(s.flood.at, 60.0);
  EXPECT_EQ(s.flood.by, 3);
  EXPECT_EQ(s.flood.plan, (std::vector<double>{90.0, 120.5}));
  ASSERT_EQ(s.flood.sluices.size(), 1u);
  EXPECT_DOUBLE_EQ(s.flood.sluices[0].progress, 1.0);
  EXPECT_DOUBLE_EQ(s.flood.sluices[0].cooldown, 2.5);

  // Each camel's int16 is its load's hero index.
  EXPECT_EQ(s.van.flags, BrawlProto::V_HALT);
  EXPECT_EQ(s.van.dir, -1);
  EXPECT_DOUBLE_EQ(s.van.rest, 2.5);
  EXPECT_EQ(s.van.stop, 3);
  EXPECT_FALSE(s.van.has_end);
  ASSERT_EQ(s.van.camels.size(), 2u);
  EXPECT_DOUBLE_EQ(s.van.camels[0].at, 12.5);
  EXPECT_EQ(s.van.camels[0].load, 7);
  // No hero has index -1, so this camel carries nobody.
  EXPECT_EQ(s.van.camels[1].load, -1);

  ASSERT_EQ(s.events.size(), 1u);
  // std::get throws if the value is not a list, which ends the test instead of comparing the wrong
  // type.
  const Json& at = std::get<Json>(*s.events[0].find("at"));
  ASSERT_EQ(at.size(), 2u);
  Vec2 p;
  // Each row is a list whose second item is a point. It must come back as a point and not as a
  // bare pair of numbers, or point_of refuses it.
  EXPECT_TRUE(NetProto::point_of(at[1][1], &p));
  EXPECT_EQ(p, Vec2(-3.0, 4.5));
}

TEST(BrawlSnap, DuoWholeLobbedAndRelics) {
  auto all = snaps();
  const BrawlSnap duo = decode(all["duo"]);
  EXPECT_TRUE(duo.complete);
  ASSERT_EQ(duo.heroes.size(), 2u);
  EXPECT_TRUE(duo.heroes[1].state & BrawlProto::S_DOWN);
  EXPECT_TRUE(duo.has_last && duo.has_knights);
  EXPECT_FALSE(duo.last.has_drop);
  EXPECT_FALSE(duo.last.sight_unlimited);
  // Sight is sent in tenths, so 123 on the wire reads 12.3. The largest 16-bit value is kept for
  // unlimited sight.
  EXPECT_DOUBLE_EQ(duo.last.sight, 12.3);
  EXPECT_EQ(duo.events[0].kind(), "down");

  const BrawlSnap whole = decode(all["whole"]);
  EXPECT_TRUE(whole.whole);
  // In a whole snapshot an empty list is itself news: the replica drops the pickups it still
  // holds.
  EXPECT_TRUE(whole.pickups.empty());
  EXPECT_EQ(whole.heroes.size(), 2u);

  const BrawlSnap lob = decode(all["lobbed"]);
  ASSERT_EQ(lob.shots.size(), 1u);
  const auto& sh = lob.shots[0];
  // The largest 16-bit id; read as signed it would come out as -1.
  EXPECT_EQ(sh.id, 65535);
  EXPECT_TRUE(sh.lobbed());
  EXPECT_EQ(sh.src, 2);
  // The direction agrees with the end points: from (5, 5) to (-3, 5) is 8 along negative x, which
  // gives (-1, 0).
  EXPECT_NEAR(sh.dir.x, -1.0, 1e-6);
  EXPECT_EQ(sh.from, Vec2(5.0, 5.0));
  EXPECT_EQ(sh.to, Vec2(-3.0, 5.0));
  EXPECT_DOUBLE_EQ(sh.progress, 0.2);
  EXPECT_DOUBLE_EQ(sh.dur, 0.8);
  // Elapsed time is derived from the other two: 0.2 of 0.8 s is 0.16 s.
  EXPECT_DOUBLE_EQ(sh.t, 0.16);
  EXPECT_TRUE(lob.complete);

  const BrawlSnap rel = decode(all["relics"]);
  EXPECT_TRUE(rel.over);
  EXPECT_EQ(rel.winner, 2);
  ASSERT_EQ(rel.own.relics.size(), 3u);
  EXPECT_EQ(rel.own.relics[0].id, "wrath");
  EXPECT_EQ(rel.own.relics[0].stacks, 2);
  EXPECT_EQ(rel.own.relics[2].id, "not_a_word_yet");  // travels raw
  // The largest count a byte holds, which must not wrap or turn negative.
  EXPECT_EQ(rel.own.relics[2].stacks, 255);
  EXPECT_EQ(rel.pickups[0].spell, "vigor");
}

// Every prefix reads without fault, never yields more than the whole message
// does, and what it yields before its cut equals the whole message's.
TEST(BrawlSnap, EveryPrefixYieldsNothingBeyondItsBytes) {
  for (const auto& [name, bytes] : snaps()) {
    const BrawlSnap full = decode(bytes);
    std::size_t prev_total = 0;
    // The loop stops one byte short of the full length, so each cut lacks at least one byte and
    // none may report complete.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      const Bytes cut(bytes.begin(), bytes.begin() + long(n));
      BrawlSnap s;
      const bool is_snap = s.read(cut, arena_words());
      // The first byte alone settles the message kind, so only the empty prefix is refused.
      EXPECT_EQ(is_snap, n > 0) << name << " " << n;
      EXPECT_FALSE(s.complete) << name << " " << n;
      EXPECT_EQ(s.left_over, 0u);
      // Everything summed here costs at least one byte on the wire, so the total can never exceed
      // n. A decoder that trusted a count byte and added entries without bytes behind them would
      // break that bound.
      const std::size_t total = s.heroes.size() + s.hidden.size() + s.own.relics.size() +
                                s.pickups.size() + s.pickups_gone.size() + s.shots.size() +
                                s.shots_gone.size() + s.section_tags.size() + s.events.size();
      EXPECT_LE(total, n) << name << " " << n;
      // One more byte may finish or add an entry but must never take one away.
      EXPECT_GE(total, prev_total) << name << " " << n;
      prev_total = total;
      EXPECT_LE(s.heroes.size(), full.heroes.size());
      EXPECT_LE(s.events.size(), full.events.size());
      EXPECT_LE(s.section_tags.size(), full.section_tags.size());
      // The last entry may be cut in the middle, so only those before it must match. Writing i + 1
      // < size() also avoids size() - 1, which would wrap to a huge number on an empty list.
      for (std::size_t i = 0; i + 1 < s.heroes.size(); ++i) {
        EXPECT_EQ(s.heroes[i].pos, full.heroes[i].pos);
        EXPECT_EQ(s.heroes[i].def_id, full.heroes[i].def_id);
      }
      for (std::size_t i = 0; i + 1 < s.events.size(); ++i)
        EXPECT_EQ(s.events[i].keys(), full.events[i].keys());
    }
  }
}

TEST(BrawlSnap, LeftOverBytesAndWrongKinds) {
  Bytes b = snaps()["gems"];
  b.push_back(0);
  BrawlSnap s = decode(b);
  // Extra bytes do not spoil the decode: the message is complete, its events are there, and
  // left_over reports the surplus for the caller to judge.
  EXPECT_TRUE(s.complete);
  EXPECT_EQ(s.left_over, 1u);
  EXPECT_EQ(s.events.size(), 2u);

  BrawlSnap other;
  // The squad battle's snapshot kind is refused by its first byte, whatever follows.
  EXPECT_FALSE(other.read(Bytes{NetProto::S_SNAP, 0, 0}, arena_words()));
  EXPECT_FALSE(other.read(Bytes{}, arena_words()));

  // A reused record keeps nothing of the previous snapshot.
  BrawlSnap reused = decode(snaps()["last"]);
  // The first message filled last, zones and events and the second has none of them, so anything
  // not reset by read() would show below.
  ASSERT_TRUE(reused.read(snaps()["whole"], arena_words()));
  EXPECT_FALSE(reused.has_last);
  EXPECT_TRUE(reused.zones.empty());
  EXPECT_TRUE(reused.events.empty());
}

TEST(BrawlSnap, ShortOrLyingSectionsStayInsideTheirSlice) {
  using W = testing::SnapWriter;
  // Writes the blocks in the order the decoder expects them. The three ids() calls are the hidden
  // heroes, the pickups gone and the shots gone. All but the sections are empty, and the closing
  // event shows whether the reader found its place again after them.
  auto build = [](std::vector<W::Section> secs) {
    W s(arena_words());
    s.head(1, 1.0f, 0, -1, 0.0, -1, 0, 0);
    s.heroes({});
    s.ids({});
    s.own({});
    s.pickups({});
    s.ids({});
    s.shots({});
    s.ids({});
    s.sections(secs);
    BattleEvent e("over");
    s.events({e});
    return s.bytes();
  };
  // A zones section that claims 200 zones in 4 bytes reads what fits, and the
  // next section and the events still read.
  std::vector<uint8_t> short_zones = {200, 1, 0, 2};
  BrawlSnap s = decode(build({{BrawlProto::W_ZONES, short_zones},
                              {BrawlProto::W_SPRINGS, testing::springs_section()}}));
  EXPECT_TRUE(s.complete);
  // The count says 200, but after it only 1, 0 and 2 remain. The first two bytes are x, 1
  // hundredth or 0.01; the lone 2 cannot fill y, so y and the rest read 0 and no second zone is
  // begun.
  ASSERT_EQ(s.zones.size(), 1u);
  EXPECT_EQ(s.zones[0].c, Vec2(0.01, 0.0));
  EXPECT_DOUBLE_EQ(s.zones[0].half, 0.0);
  EXPECT_EQ(s.springs.size(), 3u);
  ASSERT_EQ(s.events.size(), 1u);
  EXPECT_EQ(s.events[0].kind(), "over");

  // A W_LAST of one byte reads zeros for the rest; the flood section after it is intact.
  BrawlSnap t = decode(build({{BrawlProto::W_LAST, {BrawlProto::L_DROP}},
                              {BrawlProto::W_FLOOD, testing::flood_section()}}));
  // The flag byte did arrive, so has_drop is true although the point itself was cut off and reads
  // as the zero vector.
  EXPECT_TRUE(t.last.has_drop);
  EXPECT_EQ(t.last.drop, Vec2());
  EXPECT_EQ(t.last.out_mask, 0);
  EXPECT_DOUBLE_EQ(t.flood.at, 60.0);

  // A length beyond the message takes what is left and marks it incomplete.
  BrawlSnap u = decode(build({{BrawlProto::W_SPRINGS, testing::springs_section(), 5000}}));
  // The section claims 5000 bytes, so its slice swallows the event block too. The springs still
  // read by their own count, but nothing is left for the events.
  EXPECT_FALSE(u.complete);
  EXPECT_EQ(u.springs.size(), 3u);
  EXPECT_TRUE(u.events.empty());
}

}  // namespace
}  // namespace qv
