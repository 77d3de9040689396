// The squad snapshot byte for byte on hand-placed battles, and the client's
// replica fed by whole bot matches on every squad layout.
#include <gtest/gtest.h>

#include <map>

#include "net/net_sim.hpp"
#include "net/proto.hpp"
#include "server/server_match.hpp"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;

// One seat on a battle emptied of monsters, pickups and shots, so that a
// test places what it looks at.
struct Field {
  Bytes last;
  std::unique_ptr<ServerMatch> m;
  // A quiet battle with known numbers: no delay, a fixed map and bot level 7, which the unit test
  // below expects as the level byte of a new entry.
  explicit Field(Json settings = Json{{"delay", 0}, {"map", "oasis"}, {"bot_level", 7}}) {
    std::vector<JoinEntry> js;
    // The callback keeps `this`, so a Field has to stay at the address where it was built for as
    // long as the match can send.
    js.push_back({1, Json{{"name", "me"}}, [this](std::span<const uint8_t> b) {
                    last.assign(b.begin(), b.end());
                    return true;
                  }});
    m = std::make_unique<ServerMatch>(1, 5, std::move(js), settings);
    sim().monsters.clear();
    sim().pickups.clear();
    sim().projs.clear();
    // The viewer stands at the origin, so a distance in a test is simply the coordinate it places,
    // and hundredths on the wire can be read off it.
    me().pos = Vec2(0, 0);
  }
  Sim& sim() { return *m->sim; }
  Sim::Squad& me() { return *sim().squads[0]; }
  ServerMatch::Player& seat() { return *m->players[0]; }
  Sim::UnitRef monster(Vec2 at) { return sim()._new_monster("ghoul", at); }
  // Packs and encodes by hand with no tick in between, so units stay where the test put them. The
  // frame and the shared part come first, as encode_for() builds the seat's bytes from them.
  // Encoding also updates what the seat is taken to know, so a second call gives a delta against
  // the first and not the same bytes again.
  Bytes snap() {
    m->_pack_frame();
    m->_pack_shared();
    auto v = m->encode_for(seat());
    return Bytes(v.begin(), v.end());
  }
};

// Offsets of the sections after the head and the own block.
struct Cut {
  std::size_t units = 0;
};
// Reads past the sections of variable length to find where the unit list starts. It repeats the
// layout field by field, so a change to the head or the own block of a snapshot has to be made
// here too.
Cut cut(const Bytes& b, bool flood = false) {
  ByteReader r(b);
  // Twelve fixed bytes: the message kind at 0, the flags at 9 and the storm radius at 10 and 11.
  // The map event follows at 12, the offsets the head test uses.
  r.skip(1 + 4 + 4 + 1 + 2);
  // Without a map event this is a single 0. With one, a word and seven more bytes follow.
  if (r.u8()) {
    NetProto::get_word(r);
    r.skip(4 + 2 + 1);
  }
  // The ranking: a count, then one byte per squad.
  r.skip(r.u8());
  r.skip(std::size_t(r.u8()) * 7);
  // Entries of uneven size: a flag byte, and five more bytes when its bit 4 is set.
  for (int i = 0, n = r.u8(); i < n; ++i)
    if (r.u8() & 4) r.skip(5);
  r.skip(std::size_t(r.u8()) * 2);
  // Four extra bytes that depend on the map and are not marked in the message, so the caller has
  // to say whether to expect them.
  if (flood) r.skip(4);
  r.skip(2 + 1 + 1 + 1);
  NetProto::get_word(r);
  NetProto::get_word(r);
  r.skip(1 + 2 * 2 + 2 * 2 + 2 * 3 + 1 + 1);
  NetProto::get_word(r);
  r.skip(1 + 4 + 2 + 1 + 2);
  // The three bytes after the offers are there only if there is at least one offer.
  const int offers = r.u8();
  for (int i = 0; i < offers; ++i) NetProto::get_word(r);
  if (offers) r.skip(3);
  // Catches a walk that ran off the end, which would otherwise give a meaningless offset to the
  // caller.
  EXPECT_TRUE(r.ok());
  return {r.pos()};
}

// Unit entries, gone ids, pickups, gone pickups, shots and events, as the
// raw bytes of each list (count included).
struct Lists {
  Bytes units, gone, picks, gone_picks, shots, events;
};
Lists lists(const Bytes& b, bool flood = false) {
  // The unit list is walked by its masks.
  ByteReader r(b, cut(b, flood).units);
  Lists out;
  // Copies from a remembered start up to the reader's place. pos() counts from the start of the
  // whole message even though this reader began at the unit list, so it can index `b` directly.
  auto grab = [&](std::size_t from, Bytes& into) { into.assign(b.begin() + long(from), b.begin() + long(r.pos())); };
  std::size_t at = r.pos();
  // The mask tells the length of an entry. All six bits (63) give 2 + 1 + 3 + 1 + 4 + 1 + 1 + 1 =
  // 14 bytes, while a change of health alone (16) gives 2 + 1 + 1 = 4.
  for (int i = 0, n = r.u16(); i < n; ++i) {
    r.skip(2);
    const int mask = r.u8();
    if (mask & 1) r.skip(3);
    if (mask & 2) r.skip(1);
    if (mask & 4) r.skip(4);
    if (mask & 8) r.skip(1);
    if (mask & 16) r.skip(1);
    if (mask & 32) r.skip(1);
  }
  grab(at, out.units);
  at = r.pos();
  r.skip(std::size_t(r.u16()) * 2);
  grab(at, out.gone);
  at = r.pos();
  for (int i = 0, n = r.u16(); i < n; ++i) {
    r.skip(2);
    // A new pickup carries its word, its place and an age byte. One that moved carries just the
    // four bytes of its place.
    if (r.u8() == 1) {
      NetProto::get_word(r);
      r.skip(5);
    } else {
      r.skip(4);
    }
  }
  grab(at, out.picks);
  at = r.pos();
  r.skip(std::size_t(r.u16()) * 2);
  grab(at, out.gone_picks);
  at = r.pos();
  // Shots are counted in one byte, unlike the other lists here, which use two.
  for (int i = 0, n = r.u8(); i < n; ++i) {
    r.skip(2);
    NetProto::get_word(r);
    r.skip(8);
  }
  grab(at, out.shots);
  at = r.pos();
  // Events are the last section, so they are whatever is left and need no parsing.
  r.skip(r.left());
  grab(at, out.events);
  return out;
}

// Low byte first. Values are cut to 16 bits: 1000 becomes E8 03, and a negative number goes as its
// two's complement.
Bytes le16(int64_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes o;
  for (const auto& p : parts) o.insert(o.end(), p.begin(), p.end());
  return o;
}

TEST(ServerMatchSnap, TheHeadCarriesFlagsStormAndNoEvent) {
  Field f;
  struct Row {
    double storm;
    Bytes want;
  };
  // The radius goes as unsigned hundredths, rounded and held in range: 12.345 gives 1235, 700.0
  // stops at 65535 and -3 at 0 instead of wrapping round.
  for (const Row& r : std::vector<Row>{{655.35, le16(65535)}, {700.0, le16(65535)}, {12.345, le16(1235)}, {-3, le16(0)}}) {
    f.sim().storm_radius = r.storm;
    const Bytes b = f.snap();
    EXPECT_EQ(Bytes(b.begin() + 10, b.begin() + 12), r.want) << r.storm;
  }
  f.sim().event = Sim::MapEvent{};
  // Shows up as bit 2 of the flags byte.
  f.sim().mine_open = true;
  Bytes b = f.snap();
  EXPECT_EQ(b[0], NetProto::S_SNAP);
  EXPECT_EQ(b[9], 2);
  EXPECT_EQ(b[12], 0);  // no map event: one 0
  EXPECT_EQ(b[13], f.sim().ranking().size());
  // A whole snapshot is marked by bit 8, and encoding it clears the request, so the one after is a
  // delta again.
  f.seat().whole = true;
  b = f.snap();
  EXPECT_EQ(b[9], 2 | 8);
  EXPECT_FALSE(f.seat().whole);
}

TEST(ServerMatchSnap, UnitsGoAsDeltasAgainstWhatTheViewerKnows) {
  Field f;
  const auto m = f.monster(Vec2(10, 0));
  const int64_t id = m->id;
  const int lvl = f.sim().opts.bot_level;
  ASSERT_EQ(lvl, 7);
  const int def = NetProto::str_index("ghoul");
  const int hp = 255;
  const int face = NetProto::angle_byte(m->facing);
  // New: every field, at the battle's bot level.
  Lists l = lists(f.snap());
  // A monster has team -1, sent as 255. Then come its word index, its level, the flags, x = 10.00
  // as 1000, y, facing, health and attack counter.
  EXPECT_EQ(l.units, cat({le16(1), le16(id), {63, uint8_t(-1), uint8_t(def), uint8_t(lvl), 0}, le16(1000), le16(0),
                          {uint8_t(face), uint8_t(hp), uint8_t(m->attack_seq)}}));
  EXPECT_EQ(l.gone, le16(0));
  // No change: nothing at all.
  l = lists(f.snap());
  EXPECT_EQ(l.units, le16(0));
  EXPECT_EQ(l.gone, le16(0));
  // Health only: id, mask 16, one byte.
  m->hp = m->max_hp / 2;
  l = lists(f.snap());
  // Health is scaled to a byte with 255 as full, so half of it, 127.5, goes as 128.
  EXPECT_EQ(l.units, cat({le16(1), le16(id), {16, 128}}));
  // A creep of 2 hundredths a snapshot goes out every second snapshot.
  std::vector<int> sent;
  for (int i = 1; i <= 4; ++i) {
    m->pos.x = float(10.0 + 0.02 * i);
    l = lists(f.snap());
    // In an entry with nothing but a position, bytes 0 and 1 are the count, 2 and 3 the id, 4 the
    // mask, and x starts at 5. A list of just the count stands as -1.
    sent.push_back(l.units.size() > 2 ? int(int16_t(l.units[5] | (l.units[6] << 8))) : -1);
  }
  // The distance is taken from the last place sent, not from the last snapshot. 1002 is 2 away
  // from 1000 and is held back, 1004 is 4 away and goes out, and then 1006 is measured from 1004.
  // A comparison with the previous frame would never let a slow creep through.
  EXPECT_EQ(sent, (std::vector<int>{-1, 1004, -1, 1008}));
  // Three hundredths on both axes: not a unit move.
  m->pos = Vec2(10.11f, 0.03f);
  // Both axes are 3 away from the 1008, 0 last sent, and each is tested alone against a limit of 3
  // that has to be exceeded. Pickups below use the straight distance instead, so the same step
  // does count for them.
  EXPECT_EQ(lists(f.snap()).units, le16(0));
  m->pos = Vec2(10.12f, 0.0f);
  EXPECT_EQ(lists(f.snap()).units, cat({le16(1), le16(id), {4}, le16(1012), le16(0)}));
  // Out of the area: gone once, then new again when it comes back.
  m->pos = Vec2(40, 0);
  l = lists(f.snap());
  EXPECT_EQ(l.units, le16(0));
  EXPECT_EQ(l.gone, cat({le16(1), le16(id)}));
  // Reporting the id as gone also dropped it from the seat's memory, so it is not reported again.
  EXPECT_EQ(lists(f.snap()).gone, le16(0));
  m->pos = Vec2(30, 0);
  l = lists(f.snap());
  ASSERT_GT(l.units.size(), 4u);
  // Having been forgotten, the monster needs its full entry again: the mask is 63 and not just a
  // position.
  EXPECT_EQ(l.units[4], 63);
  // A whole snapshot sends everything in view as new, no gone list.
  f.seat().whole = true;
  l = lists(f.snap());
  EXPECT_EQ(l.units[4], 63);
  EXPECT_EQ(l.gone, le16(0));
}

TEST(ServerMatchSnap, TheOwnSquadIsSentAtAnyDistance) {
  Field f;
  // The unit is put in by hand, so the squad is marked as started by hand too.
  f.me().started = true;
  auto u = f.sim()._add_unit(f.me(), "sayyaf");
  ASSERT_TRUE(u);
  u->pos = Vec2(200, 0);
  // Closer than the squad's own unit, yet out of view, so it must not appear. The size check below
  // has room for one full entry and the count.
  f.monster(Vec2(150, 0));
  Lists l = lists(f.snap());
  ASSERT_EQ(l.units.size(), 2u + 2 + 1 + 3 + 1 + 4 + 3);
  EXPECT_EQ(Bytes(l.units.begin() + 2, l.units.begin() + 4), le16(u->id));
  // After the count, the id and the mask come team, word index and level at 5, 6 and 7.
  EXPECT_EQ(l.units[5], 0);  // team 0
  EXPECT_EQ(l.units[7], u->level);
}

TEST(ServerMatchSnap, PickupsNewMovedAndRawSpellWords) {
  Field f;
  auto add = [&](int64_t id, std::string kind, std::string spell, Vec2 at) {
    auto p = std::make_shared<Sim::Pickup>();
    p->id = id;
    p->kind = kind;
    p->spell = spell;
    p->pos = at;
    // Older than the age byte can tell, so the age is held at its upper limit.
    p->age = 3.0;
    f.sim().pickups.push_back(p);
    return p;
  };
  // Wider than 16 bits on purpose: 65541 goes over the wire as 5.
  auto gem = add(65536 + 5, "gem", "", Vec2(1, 2));
  // Not in the word table, so the word goes as 255, its length and its letters.
  // "spell:zzz_unknown" is 6 + 11 = 17 letters.
  auto sp = add(9, "spell", "zzz_unknown", Vec2(0, 0));
  Lists l = lists(f.snap());
  const int gw = NetProto::str_index("gem");
  EXPECT_EQ(l.picks, cat({le16(2), le16(5), {1, uint8_t(gw)}, le16(100), le16(200), {254}, le16(9), {1, 255, 17},
                          {'s', 'p', 'e', 'l', 'l', ':', 'z', 'z', 'z', '_', 'u', 'n', 'k', 'n', 'o', 'w', 'n'},
                          le16(0), le16(0), {254}}));
  // 2.55 s × 100 truncates to 254 in doubles.
  // 3 hundredths on both axes resends a pickup (18 > 9); 2 on one does not.
  gem->pos = Vec2(1.03f, 2.03f);
  sp->pos = Vec2(0.02f, 0.0f);
  l = lists(f.snap());
  // A pickup that moved has 0 after its id, then its new place and nothing else.
  EXPECT_EQ(l.picks, cat({le16(1), le16(5), {0}, le16(103), le16(203)}));
  std::erase(f.sim().pickups, gem);
  l = lists(f.snap());
  EXPECT_EQ(l.gone_picks, cat({le16(1), le16(5)}));
}

TEST(ServerMatchSnap, EventsReachTheViewersTheyConcern) {
  Field f;
  // Stays alive and in view through all the rows, so the viewer goes on knowing its id. The "die"
  // row needs that, as it carries an id and no place.
  const auto near = f.monster(Vec2(5, 0));
  f.snap();  // the viewer knows it now
  auto ev = [](std::string_view t) { return BattleEvent(t); };
  struct Row {
    BattleEvent e;
    bool sent;
  };
  // Emotes and busts go out from any distance. A hit needs to be within the area or dealt by the
  // viewer's own squad (`by` 0), and a thrust needs one end in view. A death is sent if the viewer
  // knows the id. "warn" and "join" stay back even at the viewer's feet or about its own squad.
  std::vector<Row> rows;
  rows.push_back({ev("emote").set("squad", 4).set("word", "hi"), true});
  rows.push_back({ev("bust").set("squad", 3).set("pos", Vec2(500, 500)), true});
  rows.push_back({ev("hit").set("id", int64_t(999)).set("pos", Vec2(41, 0)), false});
  rows.push_back({ev("hit").set("id", int64_t(999)).set("pos", Vec2(39.9f, 0.0f)), true});
  rows.push_back({ev("hit").set("by", 0).set("pos", Vec2(400, 0)), true});
  rows.push_back({ev("thrust").set("from", Vec2(300, 0)).set("to", Vec2(20, 0)), true});
  rows.push_back({ev("die").set("id", near->id), true});
  rows.push_back({ev("die").set("id", int64_t(4242)), false});
  rows.push_back({ev("warn").set("pos", Vec2(0, 0)), false});
  rows.push_back({ev("join").set("squad", 0), false});
  for (const Row& r : rows) {
    // One event at a time, so that the count in the snapshot tells whether this one was sent.
    f.m->events = {r.e};
    const Lists l = lists(f.snap());
    EXPECT_EQ(l.events.size() > 2 && l.events[0] == 1, r.sent) << r.e.kind();
    if (r.sent) {
      ByteWriter w;
      w.u8(1);  // the event count, a little-endian u16 (two stores: GCC 12 misreads an insert into an empty vector)
      w.u8(0);
      NetProto::put_event(w, r.e);
      EXPECT_EQ(l.events, w.bytes());
    }
  }
}

TEST(ServerMatchSnap, CompressedSnapshotsInflateToTheSameBytes) {
  std::vector<Bytes> plain, zipped;
  // Two matches with the same seed and no inputs run alike, so their snapshots can be compared
  // pair by pair and compression is the one difference.
  for (bool z : {false, true}) {
    std::vector<JoinEntry> js;
    auto& into = z ? zipped : plain;
    js.push_back({1, Json{{"name", "a"}}, [&into](std::span<const uint8_t> b) {
                    if (b[0] == NetProto::S_SNAP || b[0] == NetProto::S_SNAPZ) into.emplace_back(b.begin(), b.end());
                    return true;
                  }});
    ServerMatch m(3, 11, std::move(js), Json{{"delay", 0}});
    m.compress = z;
    for (int i = 0; i < 300; ++i) m.update(Defs::TICK);
  }
  ASSERT_EQ(plain.size(), zipped.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    ASSERT_EQ(zipped[i][0], NetProto::S_SNAPZ);
    // Unpacking gives back the entire plain message, its kind byte included.
    EXPECT_EQ(NetProto::unzip(zipped[i]), plain[i]) << i;
  }
  // These totals belong to the class and not to one match. Over the run, packing has to take off
  // more than it adds.
  EXPECT_GT(ServerMatch::zip_raw.load(), ServerMatch::zip_out.load());
}

// The unit lists of a snapshot as the plainest memory makes them: a map by
// id of what the viewer was last sent. Every seat's units and gone ids over
// whole bot matches (with refused sends making snapshots whole) must be
// these bytes exactly, whatever the server keeps its memory in.
struct PlainMemory {
  std::map<int64_t, SeatRecord::Known> known;
  // The number of the current snapshot, stamped on each entry that is still in view. An entry with
  // an older stamp has left.
  uint32_t round = 0;
  // Has to run exactly once per snapshot of its seat, while frame_rows() still holds the rows that
  // snapshot was made from. A skipped or doubled call puts this memory out of step with the
  // server's.
  std::pair<Bytes, Bytes> lists(const ServerMatch& m, int idx, bool whole) {
    // A viewer that gets a whole snapshot starts from nothing, so all in view is new and there is
    // nothing to report as gone.
    if (whole) known.clear();
    ++round;
    const Sim::Squad* me = m.sim->squad(idx);
    const Vec2 centre = me ? me->pos : Vec2();
    // An area of 0 or less means no limit. A place exactly on the edge is inside.
    auto in_area = [&](Vec2 at) { return m.aoi <= 0.0 || centre.distance_squared_to(at) <= m.aoi * m.aoi; };
    ByteWriter w;
    // Holds the place of the count, which is known and patched in after the loop.
    w.u16(0);
    uint32_t n = 0;
    for (const ServerMatch::FrameRow& row : m.frame_rows()) {
      // The viewer's own units skip the distance test.
      if (row.owner != idx && !in_area(row.u->pos)) continue;
      const SeatRecord::Known& rec = row.rec;
      auto [it, fresh] = known.try_emplace(row.u->id, rec);
      SeatRecord::Known& old = it->second;
      // Has to come before the skip for unchanged units below: a unit that stands still is in
      // view, and without the stamp gone_of() would report it as gone.
      old.seen = round;
      uint32_t mask = 0;
      if (fresh) {
        mask = 63;
      } else {
        // Team, word and level are not compared: they go out with a new entry and are taken as
        // fixed after that.
        const int eps = ServerMatch::POS_EPS;
        if (rec.flags != old.flags) mask |= NetProto::U_FLAGS;
        if (std::abs(rec.x - old.x) > eps || std::abs(rec.y - old.y) > eps) mask |= NetProto::U_POS;
        if (rec.face != old.face) mask |= NetProto::U_FACE;
        if (rec.hp != old.hp) mask |= NetProto::U_HP;
        if (rec.seq != old.seq) mask |= NetProto::U_SEQ;
        if (mask == 0) continue;
        // Just the fields sent are remembered. A small move that was held back leaves the old
        // place standing, so several of them add up until they pass the limit.
        if (mask & NetProto::U_FLAGS) old.flags = rec.flags;
        if (mask & NetProto::U_POS) old.x = rec.x, old.y = rec.y;
        if (mask & NetProto::U_FACE) old.face = rec.face;
        if (mask & NetProto::U_HP) old.hp = rec.hp;
        if (mask & NetProto::U_SEQ) old.seq = rec.seq;
      }
      w.u16(uint32_t(row.u->id & 0xFFFF));
      w.u8(mask);
      if (mask & NetProto::U_ID) {
        // Values are squeezed into their byte instead of wrapping: team 200 goes as 127, level 300
        // as 255, and a negative word index as 0.
        w.i8(int32_t(std::clamp(rec.team, -128, 127)));
        w.u8(rec.def >= 0 ? uint32_t(rec.def) : 0);
        w.u8(uint32_t(std::clamp(rec.level, 0, 255)));
      }
      if (mask & NetProto::U_FLAGS) w.u8(uint32_t(rec.flags));
      if (mask & NetProto::U_POS) {
        w.i16(rec.x);
        w.i16(rec.y);
      }
      if (mask & NetProto::U_FACE) w.u8(uint32_t(rec.face));
      if (mask & NetProto::U_HP) w.u8(uint32_t(rec.hp));
      if (mask & NetProto::U_SEQ) w.u8(uint32_t(rec.seq));
      ++n;
    }
    w.patch_u16(0, n);
    Bytes units(w.bytes().begin(), w.bytes().end());
    return {units, gone_of(known)};
  }

  // The ids not seen this round, as a count and 16-bit ids, dropped from `memory`.
  template <class Memory>
  Bytes gone_of(Memory& memory) const {
    // Serves units and pickups alike, since both kinds of entry carry `seen`. The map is walked by
    // rising full id, so the server has to list its gone ids in that order to match.
    Bytes gone{0, 0};
    uint32_t n = 0;
    for (auto it = memory.begin(); it != memory.end();) {
      if (it->second.seen == round) {
        ++it;
        continue;
      }
      gone.push_back(uint8_t(it->first));
      gone.push_back(uint8_t(it->first >> 8));
      ++n;
      // erase() returns the next entry. Stepping on from the erased one would use a dead iterator.
      it = memory.erase(it);
    }
    gone[0] = uint8_t(n);
    gone[1] = uint8_t(n >> 8);
    return gone;
  }

  // The pickups and gone pickups the same way: a map by id.
  struct Pick {
    // The place last sent, in hundredths, not the place last seen.
    int x = 0, y = 0;
    uint32_t seen = 0;
  };
  std::map<int64_t, Pick> picks;
  // Call it after lists() for the same snapshot. It uses the round that lists() has moved on and
  // does not move it itself, so on its own it would find no pickup gone.
  std::pair<Bytes, Bytes> pick_lists(const ServerMatch& m, int idx, bool whole) {
    if (whole) picks.clear();
    const Sim::Squad* me = m.sim->squad(idx);
    const Vec2 centre = me ? me->pos : Vec2();
    auto in_area = [&](Vec2 at) { return m.aoi <= 0.0 || centre.distance_squared_to(at) <= m.aoi * m.aoi; };
    ByteWriter w;
    w.u16(0);
    uint32_t n = 0;
    for (const auto& pk : m.sim->pickups) {
      if (!in_area(pk->pos)) continue;
      const int qx = NetProto::q(pk->pos.x), qy = NetProto::q(pk->pos.y);
      auto [it, fresh] = picks.try_emplace(pk->id, Pick{qx, qy, round});
      it->second.seen = round;
      if (fresh) {
        w.u16(uint32_t(pk->id & 0xFFFF));
        w.u8(1);
        NetProto::put_word(w, pk->kind == "spell" ? "spell:" + pk->spell : pk->kind);
        w.i16(qx);
        w.i16(qy);
        // Cut off, not rounded, and worked out in doubles: an age of 3.0 is held at 2.55 and goes
        // as 254.
        w.u8(uint32_t(std::clamp(double(pk->age), 0.0, 2.55) * 100.0));
      } else {
        const int dx = qx - it->second.x, dy = qy - it->second.y;
        // Squared straight distance against the squared limit: a step of 3 and 3 gives 18, above
        // 9, and is sent, while 3 and 0 gives exactly 9 and is held back with the old place kept.
        if (dx * dx + dy * dy <= ServerMatch::POS_EPS * ServerMatch::POS_EPS) continue;
        w.u16(uint32_t(pk->id & 0xFFFF));
        w.u8(0);
        w.i16(qx);
        w.i16(qy);
      }
      it->second.x = qx;
      it->second.y = qy;
      ++n;
    }
    w.patch_u16(0, n);
    Bytes list(w.bytes().begin(), w.bytes().end());
    return {list, gone_of(picks)};
  }
};

TEST(ServerMatchSnap, UnitAndPickupListsAreThoseOfAPlainMemoryOverWholeMatches) {
  for (const char* map : {"oasis", "ruins", "souq", "deera", "wadi", "oasis+big", "souq+big"}) {
    SCOPED_TRACE(map);
    // The callbacks need the match, but they are handed to its constructor. The pointer is filled
    // in before begin(), ahead of the first snapshot.
    ServerMatch* mp = nullptr;
    std::vector<PlainMemory> memory(3);
    std::vector<int> snaps(3, 0), mismatched(3, 0), wholes(3, 0), mismatched_picks(3, 0), picks_sent(3, 0),
        picks_gone(3, 0);
    std::vector<JoinEntry> js;
    for (int i = 0; i < 3; ++i) {
      js.push_back({i, Json{{"name", "p" + std::to_string(i)}}, [&, i](std::span<const uint8_t> b) {
                      if (b[0] != NetProto::S_SNAP) return true;
                      const Bytes got(b.begin(), b.end());
                      const bool whole = (got[9] & 8) != 0;
                      wholes[std::size_t(i)] += whole;
                      const int at = ++snaps[std::size_t(i)];
                      const Lists l = qv::lists(got, !mp->sim->map.flow.empty());
                      // Compared inside the send, while the match still stands as it was when
                      // these bytes were made. Mismatches are counted instead of reported one by
                      // one, so a break gives one message per seat and not thousands.
                      const auto [units, gone] = memory[std::size_t(i)].lists(*mp, i, whole);
                      if (l.units != units || l.gone != gone) ++mismatched[std::size_t(i)];
                      const auto [picks, gone_picks] = memory[std::size_t(i)].pick_lists(*mp, i, whole);
                      if (l.picks != picks || l.gone_picks != gone_picks) ++mismatched_picks[std::size_t(i)];
                      picks_sent[std::size_t(i)] += l.picks[0] + 256 * l.picks[1];
                      picks_gone[std::size_t(i)] += l.gone_picks[0] + 256 * l.gone_picks[1];
                      // Now and then a seat's send is refused: its next snapshot is whole.
                      return at % (61 + 17 * i) != 0;
                    }});
    }
    ServerMatch m(9, 21, std::move(js), Json{{"map", map}, {"delay", 2.0}});
    mp = &m;
    m.begin();
    // With the check on, seats that say nothing fall silent and bots play their squads, which
    // gives the lists something to do.
    ServerMatch::hear_check = true;
    int n = 0;
    // The match length and ten seconds more at 30 ticks a second, so a match that does not end
    // fails the test instead of hanging it.
    const int cap = int((m.sim->match_time + 10.0) * 30.0);
    while (!m.done() && n < cap) {
      m.update(Defs::TICK);
      ++n;
    }
    // The flag is shared by all matches, so it is put back before the ASSERT, which can leave the
    // test early.
    ServerMatch::hear_check = false;
    ASSERT_TRUE(m.done());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(mismatched[std::size_t(i)], 0) << "seat " << i << " of " << snaps[std::size_t(i)] << " snapshots";
      EXPECT_EQ(mismatched_picks[std::size_t(i)], 0) << "pickups of seat " << i;
      // These three keep the test from passing on empty lists: pickups were sent, some went, and
      // whole snapshots came more than once.
      EXPECT_GT(picks_sent[std::size_t(i)], 0) << i;
      EXPECT_GT(picks_gone[std::size_t(i)], 0) << i;
      EXPECT_GT(wholes[std::size_t(i)], 1) << i;
    }
  }
}

// A viewer whose snapshots skipped frame rounds while units left, came and
// came back (their places in its memory taken by others) still gets the
// plain memory's lists: the unit that is back is a delta, not new and gone.
TEST(ServerMatchSnap, AViewerThatMissedRoundsKeepsItsMemory) {
  Field f;
  PlainMemory plain;
  // Takes one snapshot and moves the plain memory on by one round. The bare _pack_frame() calls
  // below move the server's frames on but not this memory, as the viewer was sent nothing in them.
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    const Bytes b = f.snap();
    const Lists l = lists(b);
    const auto [units, gone] = plain.lists(*f.m, 0, (b[9] & 8) != 0);
    EXPECT_EQ(l.units, units);
    EXPECT_EQ(l.gone, gone);
  };
  const auto a = f.monster(Vec2(5, 0));
  const auto b = f.monster(Vec2(0, 5));
  check("both new");
  // Dead for two frames that this viewer is never sent, and alive again in the third. Nothing
  // about it has changed by then, so the plain memory lists c as new and has no word of a.
  a->alive = false;
  f.m->_pack_frame();  // rounds this viewer missed
  const auto c = f.monster(Vec2(-5, 0));
  f.m->_pack_frame();
  a->alive = true;
  f.m->_pack_frame();
  check("a back, c new");
  // This time the viewer does get a snapshot while the unit is missing, so its id has to be
  // reported as gone.
  b->alive = false;
  c->pos = Vec2(-6, 0);
  f.m->_pack_frame();
  check("b gone, c moved");
  check("nothing");
}

// Whole bot matches: each seat's squad is played by a stand-in bot while its
// replica reads every snapshot; the replica ends where the server did.
TEST(ServerMatchSnap, ReplicasFollowWholeBotMatchesOnEveryLayout) {
  for (const char* map : {"oasis", "ruins", "souq", "deera", "wadi", "oasis+big", "souq+big"}) {
    SCOPED_TRACE(map);
    // Empty until begin() sends the start records. The callback builds the replica from them, so
    // it is there before the first snapshot and the first update().
    std::vector<std::unique_ptr<NetSim>> reps(3);
    std::vector<JoinEntry> js;
    for (int i = 0; i < 3; ++i) {
      js.push_back({i, Json{{"name", "p" + std::to_string(i)}}, [&reps, i](std::span<const uint8_t> b) {
                      if (b[0] == NetProto::S_START) {
                        reps[std::size_t(i)] = std::make_unique<NetSim>(NetProto::json_of(b), nullptr);
                      } else if (b[0] == NetProto::S_SNAP) {
                        reps[std::size_t(i)]->apply(b);
                      } else if (b[0] == NetProto::S_STATS) {
                        reps[std::size_t(i)]->apply_stats(NetProto::json_of(b));
                      }
                      return true;
                    }});
    }
    ServerMatch m(9, 21, std::move(js), Json{{"map", map}, {"delay", 2.0}});
    m.begin();
    // The seats go quiet for good: bots play them (silence handling on).
    ServerMatch::hear_check = true;
    int n = 0;
    const int cap = int((m.sim->match_time + 10.0) * 30.0);
    while (!m.done() && n < cap) {
      m.update(Defs::TICK);
      // The replica runs its own clock beside the server's, as a client would between snapshots.
      for (auto& r : reps) r->update(Defs::TICK);
      ++n;
    }
    ServerMatch::hear_check = false;
    ASSERT_TRUE(m.done());
    // Ids travel as 16 bits, so below 65536 no two units of the match can share one on the wire.
    EXPECT_LT(m.sim->_next_id, 65536);
    // A match that ended early would prove little about following one.
    EXPECT_GT(m.sim->time, 60.0);
    for (int i = 0; i < 3; ++i) {
      const NetSim& r = *reps[std::size_t(i)];
      EXPECT_EQ(r.decode_errors, 0) << i;
      EXPECT_TRUE(r.over) << i << " snaps " << r.snaps << " " << m.sim->time;
      EXPECT_EQ(r.ranking(), m.sim->ranking());
      EXPECT_EQ(r.results, m.sim->results);
      ASSERT_EQ(r.squads.size(), m.sim->squads.size());
      for (std::size_t s = 0; s < r.squads.size(); ++s) {
        EXPECT_EQ(r.squads[s]->gems, m.sim->squads[s]->gems) << s;
        EXPECT_EQ(r.squads[s]->alive, m.sim->squads[s]->alive) << s;
        if (int(s) != i) {
          EXPECT_EQ(r.squads[s]->stat_busts, m.sim->squads[s]->stat_busts) << s;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qv
