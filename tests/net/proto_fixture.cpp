/*
 * Hand-builds arena snapshot messages and the golden word list that protocol tests compare
 * against. The SnapWriter methods append to one shared ByteWriter and write nothing that marks
 * which block comes next, so the message makes sense only in the order sample_snaps uses: head,
 * heroes, ids, own, pickups, ids, shots, ids, sections, events. The section functions return
 * separate payloads, which sections() wraps with a tag and a length. Names pass through the word
 * table the writer was given, so the bytes depend on that table's indices.
 */
#include "tests/net/proto_fixture.hpp"

namespace qv::testing {

// A word's position here is its wire index: the event names come first, then the remaining words
// in ascending byte order, starting with the empty string. Inserting a word in the middle shifts
// the index of every word after it. The list is built once, on the first call, and holds views, so
// the text they point to must outlive it.
const std::vector<std::string_view>& arena_words_golden() {
  static const std::vector<std::string_view> words = [] {
    std::vector<std::string_view> w(BrawlProto::EVENT_NAMES.begin(), BrawlProto::EVENT_NAMES.end());
    const std::vector<std::string_view> rest = {
        "",          "arena",      "arena2",     "arena_caravan", "arena_dunes", "arena_ford",
        "arena_souq", "arena_town", "armor",     "arrows",        "bahhar",      "bargain",
        "bolt",      "boot",       "bounty",     "brute",         "coin",        "crate",
        "dash",      "dive",       "duo",        "falcon",        "faris",       "firepot",
        "flask",     "flood",      "gem_rush",   "gems",          "ghoul",       "giant",
        "glass",     "guard",      "haboob",     "haddad",        "hakeem",      "haste",
        "heart",     "hex",        "horn",       "hunter",        "iron",        "kashshaf",
        "last",      "leech",      "light_feet", "load",          "mend",        "might",
        "mirror",    "naffat",     "net",        "oasis+big",     "orb",         "plunder",
        "pot",       "quake",      "rally",      "rami",          "rammah",      "relic",
        "saqqar",    "sayyaf",     "shot",       "slam",          "smoke",       "sprint",
        "stars",     "storm",      "swift",      "swift_storm",   "tabbal",      "tajir",
        "tools",     "vigor",      "volley",     "wadi",          "warlock",     "water",
        "wave",      "win",        "winds",      "wrath"};
    w.insert(w.end(), rest.begin(), rest.end());
    return w;
  }();
  return words;
}

const WireTable& arena_words() { return BrawlProto::words(); }

void SnapWriter::head(uint32_t tick, float time, uint8_t flags, int hold_team, double hold_left,
                      int winner, int g0, int g1) {
  w.u8(NetProto::S_BSNAP);
  w.u32(tick);
  w.f32(time);
  w.u8(flags);
  w.i8(hold_team);
  // Hundredths of a second in a u16: 7.25 goes out as 725.
  w.u16r(hold_left * 100.0);
  w.i8(winner);
  w.u8(uint32_t(g0));
  w.u8(uint32_t(g1));
}

// The parts byte tells the reader which groups follow, so the tests below must stay in the
// reader's order. A hero with R_POS and R_HP takes 8 bytes: index 2, parts 1, position 4, hp 1.
// Fields whose bit is clear are dropped silently, even if the caller filled them in.
void SnapWriter::heroes(const std::vector<Hero>& hs) {
  w.u16(uint32_t(hs.size()));
  for (const Hero& h : hs) {
    w.u16(uint32_t(h.index));
    w.u8(h.parts);
    if (h.parts & BrawlProto::R_NEW) {
      w.u16(uint32_t(h.unit_id));
      w.i8(h.team);
      BrawlProto::put_word(w, h.def_id, words);
      BrawlProto::put_word(w, h.npc, words);
      w.u8(uint32_t(h.tier));
    }
    if (h.parts & BrawlProto::R_STATE) {
      w.u8(h.state);
      w.u8(h.state2);
    }
    if (h.parts & BrawlProto::R_POS) NetProto::put_v2(w, h.pos);
    if (h.parts & BrawlProto::R_FACE) w.u8(uint32_t(h.face));
    if (h.parts & BrawlProto::R_HP) w.u8(uint32_t(h.hp));
    if (h.parts & BrawlProto::R_SEQ) w.u8(uint32_t(h.seq));
    if (h.parts & BrawlProto::R_MAX) w.u16(uint32_t(h.max_hp));
    if (h.parts & BrawlProto::R_SCORE) {
      w.u8(uint32_t(h.gems));
      w.u8(uint32_t(h.kos));
      w.u8(uint32_t(h.power));
    }
  }
}

// The same list form serves three places in a snapshot: after the heroes, after the pickups and
// after the shots. An empty list still writes its zero count, which the reader needs to find the
// next block.
void SnapWriter::ids(const std::vector<int>& ids) {
  w.u16(uint32_t(ids.size()));
  for (int i : ids) w.u16(uint32_t(i));
}

// Has no parts byte: the whole block is written each time, and its length varies only with the
// words and the relic list. Numbers are cast, not scaled, so the caller must supply them already
// in wire units.
void SnapWriter::own(const Own& o) {
  w.u16(uint32_t(o.index));
  w.u16(uint32_t(o.hp));
  w.u16(uint32_t(o.max_hp));
  // Eight single bytes; the order of this list is the wire order, so reordering it changes the
  // format without any compile error.
  for (int b : {o.ammo, o.power, o.lock, o.roll_cd, o.rolling, o.roll_dir, o.kits, o.boots})
    w.u8(uint32_t(b));
  BrawlProto::put_word(w, o.tool, words);
  BrawlProto::put_word(w, o.oath, words);
  w.u16(uint32_t(o.armor));
  w.u8(uint32_t(o.shield));
  w.u8(uint32_t(o.haste));
  w.u8(uint32_t(o.slow));
  w.u16(uint32_t(o.speed));
  NetProto::put_v2(w, o.walk);
  NetProto::put_v2(w, o.push);
  w.u16(uint32_t(o.respawn));
  w.u8(uint32_t(o.ack_seq));
  w.u16(uint32_t(o.ack_ms));
  w.u8(uint32_t(o.relics.size()));
  for (const auto& [id, n] : o.relics) {
    BrawlProto::put_word(w, id, words);
    w.u8(uint32_t(n));
  }
}

void SnapWriter::pickups(const std::vector<Pickup>& ps) {
  w.u16(uint32_t(ps.size()));
  for (const Pickup& p : ps) {
    w.u16(uint32_t(p.id));
    w.u8(p.fresh ? 1 : 0);
    // Kind, spell and value travel only with a fresh pickup. One that is not fresh takes 7 bytes:
    // id 2, flag 1, position 4.
    if (p.fresh) {
      BrawlProto::put_word(w, p.kind, words);
      BrawlProto::put_word(w, p.spell, words);
      w.u8(uint32_t(p.value));
    }
    NetProto::put_v2(w, p.pos);
  }
}

void SnapWriter::shots(const std::vector<Shot>& ss) {
  w.u8(uint32_t(ss.size()));
  for (const Shot& s : ss) {
    w.u16(uint32_t(s.id));
    BrawlProto::put_word(w, s.kind, words);
    w.u16(uint32_t(s.src));
    w.u8(uint32_t(s.flags));
    NetProto::put_v2(w, s.pos);
    w.u16(uint32_t(s.dir16));
    w.u8(uint32_t(s.speed4));
    w.u16(uint32_t(s.left100));
    // The lobbed bit adds 10 bytes: two points of 4 and two single bytes. Setting from and to
    // without the bit writes none of them.
    if (s.flags & BrawlProto::SHOT_LOBBED) {
      NetProto::put_v2(w, s.from);
      NetProto::put_v2(w, s.to);
      w.u8(uint32_t(s.progress));
      w.u8(uint32_t(s.dur50));
    }
  }
}

void SnapWriter::sections(const std::vector<Section>& ss) {
  w.u8(uint32_t(ss.size()));
  for (const Section& s : ss) {
    w.u8(s.tag);
    // Any len from 0 up replaces the true size, while the data is still written in full. With len
    // 2 and three data bytes, the third byte lands where the reader expects the next tag.
    w.u16(uint32_t(s.len >= 0 ? s.len : int(s.data.size())));
    w.raw(std::span<const uint8_t>(s.data));
  }
}

void SnapWriter::events(const std::vector<BattleEvent>& es) {
  w.u16(uint32_t(es.size()));
  for (const BattleEvent& e : es) BrawlProto::put_event(w, e, words);
}

// The drop argument chooses the sight value and whether the extra point is written, but it does
// not touch flags. The caller must therefore pass L_DROP together with drop = true, or the reader
// will misplace what follows. The payload is 17 bytes without the point and 21 with it.
std::vector<uint8_t> last_section(uint8_t flags, bool drop) {
  ByteWriter w;
  w.u8(flags);
  w.u8(2);           // zone
  // Fractions use the full byte as 1, so 51 / 255 is 0.2.
  w.u8(51);          // darkness 0.2
  w.u16(drop ? 65535 : 123);  // sight: unlimited, or 12.3 m
  w.u16(45);         // mood 4.5 s
  if (drop) NetProto::put_v2(w, Vec2(10.5, -3.25));
  w.u16(0b101);      // out: knights 0 and 2
  w.u16(0b1000);     // down: knight 3
  w.u8(4);           // place
  w.u8(35);          // vendetta 3.5 s
  w.i8(-1);          // no target
  w.u8(12);          // back 1.2 s
  // This time is in hundredths, unlike mood, vendetta and back above, which are in tenths.
  w.u16(850);        // wait 8.5 s
  return w.bytes();
}

std::vector<uint8_t> zones_section() {
  ByteWriter w;
  w.u8(2);
  // Each zone takes 16 bytes, so the payload is 33 with its count. The second zone differs in
  // every derived field: half 2000 is 20 m, from 610 is 61 s and to 760 is 76 s.
  for (int i = 0; i < 2; ++i) {
    NetProto::put_v2(w, Vec2(1.0 + i, 2.0));
    w.u16(3000 - 1000 * i);  // half 30 m, 20 m
    w.u16(600 + 10 * i);     // from 60 s
    w.u16(750 + 10 * i);     // to 75 s
    NetProto::put_v2(w, Vec2(0.0, -1.5));
    w.u16(4000);
  }
  return w.bytes();
}

// Four bytes per knight after the count. Knight 5 becomes 5, 6, 25, 80; the lift is in fiftieths
// of a second and the bleed in tenths. The duo snapshot shows the same knight as down, with a
// matching 8 second event.
std::vector<uint8_t> knights_section() {
  ByteWriter w;
  w.u8(2);
  for (int k : {1, 5}) {
    w.u8(uint32_t(k));
    w.u8(uint32_t(k + 1));  // boost
    w.u8(25);               // lift 0.5 s
    w.u8(k == 5 ? 80 : 0);  // bleed 8 s for a down knight
  }
  return w.bytes();
}

std::vector<uint8_t> springs_section() { return {3, 31, 0, 15}; }

std::vector<uint8_t> flood_section() {
  ByteWriter w;
  w.f32(60.0);
  w.i8(3);
  w.u8(2);
  w.f32(90.0);
  w.f32(120.5);
  w.u8(1);
  w.u8(255);  // progress 1
  w.u8(25);   // cooldown 2.5 s
  return w.bytes();
}

// Negative values stand for absence here: -1.0 means no end and a carried hero of -1 means an
// empty place. That is why the hero index is written signed, unlike the u16 indices in the hero
// records.
std::vector<uint8_t> van_section() {
  ByteWriter w;
  w.u8(BrawlProto::V_HALT);
  w.i8(-1);
  w.u16(250);  // rest 2.5 s
  w.i8(3);
  w.f32(-1.0);  // no end
  w.u8(2);
  w.f32(12.5);
  w.i16(7);   // carries hero 7
  w.f32(14.0);
  w.i16(-1);  // empty
  return w.bytes();
}

namespace {

SnapWriter::Own own_block(int index) {
  SnapWriter::Own o;
  o.index = index;
  o.hp = 2400;
  o.max_hp = 3000;
  o.ammo = 170;  // two charges
  o.power = 51;
  o.lock = 25;
  o.roll_cd = 30;
  o.rolling = 10;
  // A quarter turn when the circle has 256 steps.
  o.roll_dir = 64;  // +y
  o.kits = 1;
  o.boots = 2;
  o.tool = "horn";
  o.oath = "";
  o.armor = 300;
  o.shield = 50;
  o.haste = 25;
  o.slow = 0;
  o.speed = 640;
  o.walk = Vec2(1.5, -2.0);
  o.push = Vec2(0.25, 0.0);
  o.respawn = 0;
  o.ack_seq = 200;
  o.ack_ms = 33;
  return o;
}

// Gives a fully populated hero. The team equals the index, so two knights made here are never on
// the same team unless the caller changes it.
SnapWriter::Hero knight(int index, const char* def) {
  SnapWriter::Hero h;
  h.index = index;
  // Sets all eight bits, so heroes() writes every optional group.
  h.parts = 255;
  h.unit_id = 100 + index;
  h.team = index;
  h.def_id = def;
  h.npc = "";
  h.tier = 1;
  h.state = BrawlProto::S_ALIVE | BrawlProto::S_MOVING;
  h.state2 = BrawlProto::S2_CROWN;
  h.pos = Vec2(-12.34, 56.78);
  h.face = 128;
  h.hp = 255;
  h.seq = 9;
  h.max_hp = 3000;
  h.gems = 4;
  h.kos = 2;
  h.power = 255;
  return h;
}

// Covers an integer, a point and a real in one record; the order of the set calls is the order of
// the keys.
BattleEvent hit_event() {
  BattleEvent e("hit");
  e.set("hero", 3).set("pos", Vec2(1.5, 2.25)).set("dmg", 420.5);
  return e;
}

// Carries nested rows as a JSON array, with each point wrapped by point_json. The squad codec's
// put_value would write such an array as null, so this event exercises the arena codec's own
// handling.
BattleEvent landing_event() {
  BattleEvent e("landing");
  Json rows = Json::array();
  rows.push_back(Json::array({0, NetProto::point_json(Vec2(3.0, 4.0)), 2.2}));
  rows.push_back(Json::array({1, NetProto::point_json(Vec2(-3.0, 4.5)), 2.4}));
  e.set("at", BattleEvent::Value(rows));
  return e;
}

}  // namespace

std::vector<NamedSnap> sample_snaps() {
  const WireTable& words = arena_words();
  std::vector<NamedSnap> out;
  {
    // Each snapshot gets a new writer, because bytes() returns everything appended so far.
    SnapWriter s(words);
    s.head(1234, 61.5f, BrawlProto::G_CLOSING, 1, 7.25, -1, 7, 3);
    SnapWriter::Hero guard;
    guard.index = 6;
    guard.parts = 255;
    guard.unit_id = 900;
    guard.team = -1;
    guard.def_id = "ghoul";
    guard.npc = "guard";
    guard.pos = Vec2(4.0, 4.0);
    SnapWriter::Hero moved;
    moved.index = 2;
    // A partial record: the unit id, team and names are not sent, so the reader must already know
    // hero 2.
    moved.parts = BrawlProto::R_POS | BrawlProto::R_HP;
    moved.pos = Vec2(0.5, 0.25);
    moved.hp = 128;
    s.heroes({knight(0, "sayyaf"), moved, guard});
    s.ids({4, 5});
    s.own(own_block(0));
    s.pickups({{.id = 17, .fresh = true, .kind = "gem", .spell = "", .value = 1, .pos = Vec2(3.0, -3.0)},
               {.id = 18, .fresh = false, .kind = "", .spell = "", .value = 0, .pos = Vec2(1.0, 1.0)}});
    s.ids({12});
    s.shots({{.id = 300, .kind = "bolt", .src = 0, .flags = BrawlProto::SHOT_PIERCING,
              
              .pos = Vec2(1.0, 2.0), .dir16 = 16384, .speed4 = 72, .left100 = 1250, .from = Vec2(),
              .to = Vec2(), .progress = 0, .dur50 = 0}});
    s.ids({299});
    s.sections({});
    s.events({hit_event(), BattleEvent("over")});
    out.push_back({"gems", s.bytes()});
  }
  {
    SnapWriter s(words);
    s.head(5000, 120.0f, BrawlProto::G_OVERTIME, -1, 0.0, -1, 0, 0);
    s.heroes({knight(3, "rami")});
    s.ids({});
    s.own(own_block(3));
    s.pickups({});
    s.ids({});
    s.shots({});
    s.ids({});
    // L_DROP and the true argument have to agree. The last entry has a bare number for a tag, and
    // its length field lets a reader step over data it does not recognise.
    s.sections({{BrawlProto::W_LAST, last_section(BrawlProto::L_DROP | BrawlProto::L_LANDED, true)},
                {BrawlProto::W_ZONES, zones_section()},
                {BrawlProto::W_KNIGHTS, knights_section()},
                {BrawlProto::W_SPRINGS, springs_section()},
                {BrawlProto::W_FLOOD, flood_section()},
                {BrawlProto::W_VAN, van_section()},
                {42, {1, 2, 3}}});
    s.events({landing_event()});
    out.push_back({"last", s.bytes()});
  }
  {
    SnapWriter s(words);
    s.head(77, 3.0f, 0, -1, 0.0, -1, 0, 0);
    SnapWriter::Hero mate = knight(5, "faris");
    // Alive and down are separate bits, and a downed knight carries both.
    mate.state = BrawlProto::S_ALIVE | BrawlProto::S_DOWN;
    s.heroes({knight(4, "hakeem"), mate});
    s.ids({});
    s.own(own_block(4));
    s.pickups({});
    s.ids({});
    s.shots({});
    s.ids({});
    s.sections({{BrawlProto::W_LAST, last_section(BrawlProto::L_MOOD, false)},
                {BrawlProto::W_KNIGHTS, knights_section()}});
    BattleEvent down("down");
    down.set("hero", 5).set("time", 8.0);
    s.events({down});
    out.push_back({"duo", s.bytes()});
  }
  {
    SnapWriter s(words);
    s.head(9000, 30.0f, BrawlProto::G_WHOLE, 0, 2.0, -1, 2, 2);
    s.heroes({knight(0, "sayyaf"), knight(1, "faris")});
    s.ids({});
    s.own(own_block(1));
    s.pickups({});
    s.ids({});
    s.shots({});
    s.ids({});
    s.sections({});
    s.events({});
    out.push_back({"whole", s.bytes()});
  }
  {
    SnapWriter s(words);
    s.head(10, 1.0f, 0, -1, 0.0, -1, 0, 0);
    s.heroes({});
    s.ids({});
    s.own(own_block(0));
    s.pickups({});
    s.ids({});
    // The flight runs from x = 5 to x = -3 at constant y, so it heads along -x: half a turn, or
    // 32768 of 65536. The id is the largest a u16 can hold.
    s.shots({{.id = 65535, .kind = "pot", .src = 2, .flags = BrawlProto::SHOT_LOBBED,
              .pos = Vec2(5.0, 5.0), .dir16 = 32768, .speed4 = 40, .left100 = 800,
              .from = Vec2(5.0, 5.0), .to = Vec2(-3.0, 5.0), .progress = 51, .dur50 = 40}});
    s.ids({});
    s.sections({});
    s.events({});
    out.push_back({"lobbed", s.bytes()});
  }
  {
    SnapWriter s(words);
    s.head(11, 2.0f, BrawlProto::G_OVER, -1, 0.0, 2, 0, 0);
    s.heroes({});
    s.ids({});
    SnapWriter::Own o = own_block(2);
    // The third name is not among the words spelled out in the golden list, which exercises
    // put_word with a name that has no index. Its count of 255 is the most the byte can carry.
    o.relics = {{"wrath", 2}, {"leech", 1}, {"not_a_word_yet", 255}};
    s.own(o);
    s.pickups({{.id = 40, .fresh = true, .kind = "relic", .spell = "vigor", .value = 1,
                .pos = Vec2(0.0, 0.0)}});
    s.ids({});
    s.shots({});
    s.ids({});
    s.sections({});
    s.events({});
    out.push_back({"relics", s.bytes()});
  }
  return out;
}

}  // namespace qv::testing
