/*
 * Decodes an arena snapshot message front to back into a reusable record, scaling the packed
 * integers to seconds, metres and shares. read() resets the record, then takes the head, heroes,
 * own hero, pickups, shots, world sections and events in wire order. Nothing marks where a block
 * starts, so a field added, dropped or moved here shifts what follows it unless the writer changes
 * too. World sections are the exception: they carry a length and are decoded by read_section from
 * their own slice.
 */
#include "net/brawl_proto_snap.hpp"

namespace qv {

namespace {

using P = BrawlProto;

Vec2 v2(ByteReader& r) { return NetProto::get_v2(r); }

// Unit vector of an angle byte measured from +x toward +y.
Vec2 byte_dir(int b) {
  const double a = NetProto::byte_angle(b);
  return Vec2(m::cos(a), m::sin(a));
}

// Appends without clearing, so the lists passed in must already have been emptied by reset().
void read_ids(ByteReader& r, std::vector<int>& out) {
  const int n = r.u16();
  for (int i = 0; i < n && r.entry(); ++i) out.push_back(r.u16());
}

}  // namespace

// Unlike reset(), this also drops the event records that read() would reuse.
void BrawlSnap::clear() {
  reset();
  events.clear();
}

void BrawlSnap::reset() {
  tick = 0;
  time = 0.0;
  flags = 0;
  over = overtime = whole = closing = false;
  hold_team = -1;
  hold_left = 0.0;
  winner = -1;
  side_gems = {0, 0};
  heroes.clear();
  hidden.clear();
  // Assigning a new Own would throw away the relic list's storage, so the list is moved out first
  // and put back empty.
  std::vector<Relic> relics = std::move(own.relics);
  own = Own();
  relics.clear();
  own.relics = std::move(relics);
  pickups.clear();
  pickups_gone.clear();
  shots.clear();
  shots_gone.clear();
  has_last = has_zones = has_knights = has_springs = has_flood = has_van = false;
  last = Last();
  zones.clear();
  knights.clear();
  springs.clear();
  // Flood and van are reset field by field to keep the storage of their lists. A field added to
  // either struct needs its own line here, or its value from the previous snapshot stays.
  flood.at = 0.0;
  flood.by = -1;
  flood.plan.clear();
  flood.sluices.clear();
  van.flags = 0;
  van.dir = 1;
  van.rest = 0.0;
  van.stop = -1;
  van.has_end = false;
  van.end = 0.0;
  van.camels.clear();
  section_tags.clear();
  unknown_sections = 0;
  complete = false;
  left_over = 0;
}

bool BrawlSnap::read(std::span<const uint8_t> msg, const WireTable& words) {
  reset();
  if (msg.empty() || msg[0] != NetProto::S_BSNAP) {
    // reset() left the old events in place, so they are removed here; otherwise a refused message
    // would seem to carry them.
    events.clear();
    return false;
  }
  ByteReader r(msg, 1);

  // Head.
  tick = r.u32();
  time = r.f32();
  flags = r.u8();
  over = flags & P::G_OVER;
  overtime = flags & P::G_OVERTIME;
  whole = flags & P::G_WHOLE;
  closing = flags & P::G_CLOSING;
  hold_team = r.i8();
  hold_left = r.u16() / 100.0;
  winner = r.i8();
  side_gems[0] = r.u8();
  side_gems[1] = r.u8();

  // Hero records: only the named parts follow, in this order.
  const int nh = r.u16();
  for (int i = 0; i < nh && r.entry(); ++i) {
    // A new Hero starts from defaults, so a part that isn't sent reads as zero or empty rather
    // than as its last known value. The caller has to check has() before using a part. With parts
    // = 20, which is R_POS and R_HP, a position and one health byte follow the index and parts.
    Hero& h = heroes.emplace_back();
    h.index = r.u16();
    h.parts = r.u8();
    if (h.has(P::R_NEW)) {
      h.unit_id = r.u16();
      h.team = r.i8();
      h.def_id = P::get_word(r, words);
      h.npc = P::get_word(r, words);
      h.tier = r.u8();
    }
    if (h.has(P::R_STATE)) {
      h.state = r.u8();
      h.state2 = r.u8();
    }
    if (h.has(P::R_POS)) h.pos = v2(r);
    if (h.has(P::R_FACE)) h.face = NetProto::byte_angle(r.u8());
    if (h.has(P::R_HP)) h.hp = r.u8() / 255.0;
    if (h.has(P::R_SEQ)) h.seq = r.u8();
    if (h.has(P::R_MAX)) h.max_hp = r.u16();
    if (h.has(P::R_SCORE)) {
      h.gems = r.u8();
      h.kos = r.u8();
      h.power = r.u8() / 255.0;
    }
  }
  read_ids(r, hidden);

  // The own hero's block.
  own.index = r.u16();
  own.hp = r.u16();
  own.max_hp = r.u16();
  // One charge is 85 steps, so a byte of 170 means 2.0 charges and the highest, 255, means 3.0.
  own.ammo = r.u8() / 85.0;
  own.power = r.u8() / 255.0;
  own.lock = r.u8() / 100.0;
  own.roll_cd = r.u8() / 20.0;
  own.rolling = r.u8() / 100.0;
  own.roll_dir = byte_dir(r.u8());
  own.kits = r.u8();
  own.boots = r.u8();
  own.tool = P::get_word(r, words);
  own.oath = P::get_word(r, words);
  own.armor = r.u16();
  own.shield = r.u8() / 50.0;
  own.haste = r.u8() / 50.0;
  own.slow = r.u8() / 50.0;
  own.speed = r.u16() / 100.0;
  own.walk = v2(r);
  own.push = v2(r);
  own.respawn = r.u16() / 100.0;
  own.ack_seq = r.u8();
  own.ack_age = r.u16() / 1000.0;
  const int nr = r.u8();
  for (int i = 0; i < nr && r.entry(); ++i) {
    Relic& rel = own.relics.emplace_back();
    rel.id = P::get_word(r, words);
    rel.stacks = r.u8();
  }

  // Pickups, then the ids of those gone.
  const int np = r.u16();
  for (int i = 0; i < np && r.entry(); ++i) {
    Pickup& p = pickups.emplace_back();
    p.id = r.u16();
    p.fresh = r.u8() != 0;
    // Kind, spell and value are sent for fresh pickups alone, while the position follows in either
    // case.
    if (p.fresh) {
      p.kind = P::get_word(r, words);
      p.spell = P::get_word(r, words);
      p.value = r.u8();
    }
    p.pos = v2(r);
  }
  read_ids(r, pickups_gone);

  // New shots (with the lobbed extras), then the ids of those gone.
  const int ns = r.u8();
  for (int i = 0; i < ns && r.entry(); ++i) {
    Shot& s = shots.emplace_back();
    s.id = r.u16();
    s.kind = P::get_word(r, words);
    s.src = r.u16();
    s.flags = r.u8();
    s.pos = v2(r);
    s.dir16 = r.u16();
    s.dir = P::dir16(s.dir16);
    s.speed = r.u8() / 4.0;
    s.left = r.u16() / 100.0;
    // These fields are present just when the flag is set; reading them for another shot would eat
    // into the next record. Progress 51 and duration 100 give 0.2 and 2.0 s, so t is 0.4 s.
    if (s.lobbed()) {
      s.from = v2(r);
      s.to = v2(r);
      s.progress = r.u8() / 255.0;
      s.dur = r.u8() / 50.0;
      s.t = s.progress * s.dur;
    }
  }
  read_ids(r, shots_gone);

  // World sections, each from its own slice.
  const int nw = r.u8();
  for (int i = 0; i < nw && r.entry(); ++i) {
    const uint8_t tag = r.u8();
    const uint16_t len = r.u16();
    // The slice moves the main reader on by the stated length, however much of it read_section
    // uses. A section with an unknown tag or extra bytes at its end thus leaves the next one
    // aligned.
    ByteReader data = r.slice(len);
    read_section(tag, data);
  }

  // Events.
  // The event records of the previous snapshot are reused.
  const int ne = r.u16();
  std::size_t used = 0;
  for (int i = 0; i < ne && r.entry(); ++i, ++used) {
    // Grows the list once the old records are used up. After five events, a snapshot with three
    // overwrites the first three, and the erase below removes the other two.
    if (used == events.size()) events.emplace_back();
    P::get_event(r, events[used], words);
  }
  events.erase(events.begin() + long(used), events.end());

  complete = r.ok();
  // Stays 0 after a broken read, so a 0 here means a full read only together with complete.
  left_over = complete ? r.left() : 0;
  return true;
}

// The reader is passed by value, so the caller's copy doesn't move. The list sections empty their
// lists first, so a tag that comes twice replaces the earlier rows instead of adding to them.
void BrawlSnap::read_section(uint8_t tag, ByteReader d) {
  section_tags.push_back(tag);
  switch (tag) {
    case P::W_LAST: {
      has_last = true;
      Last& l = last;
      l = Last();
      l.flags = d.u8();
      l.zone = d.u8();
      l.dark = d.u8() / 255.0;
      const uint16_t sight = d.u16();
      // 65535 stands for no limit. sight is still set, to 6553.5, so sight_unlimited has to be
      // checked first.
      l.sight_unlimited = sight == 65535;
      l.sight = sight / 10.0;
      l.mood_t = d.u16() / 10.0;
      l.has_drop = (l.flags & P::L_DROP) != 0;
      // The drop position is on the wire only with L_DROP set, and the fields after it move up
      // when it is absent.
      if (l.has_drop) l.drop = v2(d);
      l.out_mask = d.u16();
      l.down_mask = d.u16();
      l.place = d.u8();
      l.vendetta = d.u8() / 10.0;
      l.vendetta_target = d.i8();
      l.back_t = d.u8() / 10.0;
      l.wait = d.u16() / 100.0;
      return;
    }
    case P::W_ZONES: {
      has_zones = true;
      zones.clear();
      const int n = d.u8();
      for (int i = 0; i < n && d.entry(); ++i) {
        Zone& z = zones.emplace_back();
        z.c = v2(d);
        z.half = d.u16() / 100.0;
        z.from = d.u16() / 10.0;
        z.to = d.u16() / 10.0;
        z.c0 = v2(d);
        z.half0 = d.u16() / 100.0;
      }
      return;
    }
    case P::W_KNIGHTS: {
      has_knights = true;
      knights.clear();
      const int n = d.u8();
      for (int i = 0; i < n && d.entry(); ++i) {
        KnightRow& k = knights.emplace_back();
        k.index = d.u8();
        k.boost = d.u8();
        k.lift = d.u8() / 50.0;
        k.bleed = d.u8() / 10.0;
      }
      return;
    }
    case P::W_SPRINGS: {
      has_springs = true;
      springs.clear();
      const int n = d.u8();
      // 31 steps make a full share, so a byte of 31 reads as 1.0.
      for (int i = 0; i < n && d.entry(); ++i) springs.push_back(d.u8() / 31.0);
      return;
    }
    case P::W_FLOOD: {
      has_flood = true;
      flood.plan.clear();
      flood.sluices.clear();
      flood.at = d.f32();
      flood.by = d.i8();
      const int np = d.u8();
      for (int i = 0; i < np && d.entry(); ++i) flood.plan.push_back(d.f32());
      const int ns = d.u8();
      for (int i = 0; i < ns && d.entry(); ++i) {
        Sluice& s = flood.sluices.emplace_back();
        s.progress = d.u8() / 255.0;
        s.cooldown = d.u8() / 10.0;
      }
      return;
    }
    case P::W_VAN: {
      has_van = true;
      van.camels.clear();
      van.flags = d.u8();
      // Only the sign counts, and 0 is taken as forward, so dir is always 1 or -1.
      van.dir = d.i8() < 0 ? -1 : 1;
      van.rest = d.u16() / 100.0;
      van.stop = d.i8();
      const double end = d.f32();
      // A negative time means there is no end. It is stored as 0.0, which is also a valid end, so
      // has_end is what tells the two apart.
      van.has_end = end >= 0.0;
      van.end = van.has_end ? end : 0.0;
      const int n = d.u8();
      for (int i = 0; i < n && d.entry(); ++i) {
        Camel& c = van.camels.emplace_back();
        c.at = d.f32();
        c.load = d.i16();
      }
      return;
    }
    default:
      // The tag was already noted in section_tags, and its bytes are left unread.
      ++unknown_sections;
  }
}

}  // namespace qv
