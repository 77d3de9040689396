// The squad snapshot: head and frame packed once per round, then for each
// viewer its own squad, the units, pickups and shots around it as deltas
// against what it was last sent, and the battle events it should hear of.
#include <algorithm>
#include <limits>
#include <cmath>

#include "core/qmath.hpp"
#include "server/server_match.hpp"

namespace qv {
namespace {

// v × scale with the fraction cut off, v first clamped to lo..hi.
uint32_t trunc_scaled(double v, double lo, double hi, double scale) {
  // A NaN or infinite value counts as lo, since casting such a double to an integer is undefined.
  // Otherwise the fraction is dropped: 0.5 in 0..1 at scale 255 gives 127.
  if (!std::isfinite(v)) v = lo;
  return static_cast<uint32_t>(std::clamp(v, lo, hi) * scale);
}

int event_class(std::string_view t) {
  // The global list is searched first, so a kind named in both lists counts as global.
  for (auto g : NetProto::GLOBAL_EVENTS)
    if (g == t) return 2;
  for (auto v : NetProto::VIEW_EVENTS)
    if (v == t) return 1;
  return 0;
}

double sq(double v) { return v * v; }

bool value_point(const BattleEvent::Value* v, Vec2& out) {
  if (!v) return false;
  if (const Vec2* p = std::get_if<Vec2>(v)) {
    out = *p;
    return true;
  }
  if (const Json* j = std::get_if<Json>(v)) return NetProto::point_of(*j, &out);
  return false;
}

bool value_is(const BattleEvent::Value* v, int64_t n) {
  if (!v) return false;
  if (const int64_t* i = std::get_if<int64_t>(v)) return *i == n;
  if (const double* d = std::get_if<double>(v)) return *d == double(n);
  return false;
}

}  // namespace

// Takes the living units once per round in wire precision, so that every viewer is compared
// against the same integers. It has to run before encode_for, which reads frame_ and the slots.
void ServerMatch::_pack_frame() {
  frame_.clear();
  const int bot_level = sim->opts.bot_level > 0 ? sim->opts.bot_level : 1;
  auto record = [&](const Sim::Unit& u, int level) {
    SeatRecord::Known k;
    k.team = u.team;
    k.def = NetProto::str_index(u.def_id);
    k.level = level;
    k.flags = (u.moving ? NetProto::F_MOVING : 0) | (u.fused ? NetProto::F_FUSED : 0) |
              (u.frozen > 0.0 ? NetProto::F_FROZEN : 0) | (u.veteran ? NetProto::F_VETERAN : 0);
    k.x = NetProto::q(u.pos.x);
    k.y = NetProto::q(u.pos.y);
    k.face = NetProto::angle_byte(u.facing);
    // Health goes out as a share of 255: 50 of 200 gives 63.75 before rounding. The floor of 0.001
    // avoids a division by a zero max_hp.
    k.hp = int(wire_round(u.hp / std::max(u.max_hp, 0.001) * 255.0, 0, 255));
    k.seq = u.attack_seq & 255;
    return k;
  };
  // Raised before any _slot_for call, because that stamps slots with the round and the sweep below
  // frees those without the new stamp.
  ++frame_round_;
  for (const auto& s : sim->squads) {
    if (!s->alive) continue;
    for (const auto& u : s->units)
      if (u->alive) frame_.push_back({u.get(), record(*u, u->level), s->idx, _slot_for(u->id)});
  }
  for (const auto& m : sim->monsters)
    if (m->alive) frame_.push_back({m.get(), record(*m, bot_level), Sim::NOBODY, _slot_for(m->id)});
  // Units that left the frame give their slots back. A viewer that still
  // holds one lists it as gone in this round's snapshot.
  for (std::size_t i = 0; i < slot_id_.size(); ++i) {
    if (slot_id_[i] < 0 || slot_frame_[i] == frame_round_) continue;
    slot_of_id_[std::size_t(slot_id_[i])] = NO_SLOT;
    slot_id_[i] = -1;
    // Slots are freed only after all units of the round have theirs, so a slot changes hands in
    // the next round at the earliest. encode_for relies on this for viewers that missed no round.
    free_slots_.push_back(uint16_t(i));
  }
}

uint16_t ServerMatch::_slot_for(int64_t id) {
  // Ids are the battle's own counter, so a table by id stays small.
  const std::size_t at = std::size_t(std::max<int64_t>(id, 0));
  // Grows to at least double, so that rising ids seldom cause a resize: id 10 with 8 entries gives
  // 16, id 40 with 16 gives 41. The reference below is taken afterwards, as a resize would leave
  // it dangling.
  if (at >= slot_of_id_.size()) slot_of_id_.resize(std::max(at + 1, slot_of_id_.size() * 2), NO_SLOT);
  uint16_t& s = slot_of_id_[at];
  if (s == NO_SLOT) {
    if (!free_slots_.empty()) {
      s = free_slots_.back();
      free_slots_.pop_back();
    } else {
      // Capped one below NO_SLOT, so that a real slot cannot read as absent.
      s = uint16_t(std::min<std::size_t>(slot_id_.size(), NO_SLOT - 1));
      if (s == slot_id_.size()) {
        slot_id_.push_back(-1);
        slot_frame_.push_back(0);
      }
    }
    slot_id_[s] = id;
  }
  slot_frame_[s] = frame_round_;
  return s;
}

// A viewer that missed frame rounds holds units by slots that may since have
// gone to others: its memory is moved to the units' slots of this round, and
// what is no longer in the frame is gone.
void ServerMatch::_rehome(Player& p) {
  // Built in a second table because old and new slots overlap: moving entries in place could
  // overwrite one not yet read. The swap at the end keeps the old table as scratch.
  rehomed_.assign(slot_id_.size(), {});
  for (const SeatRecord::KnownSlot& k : p.known) {
    if (k.id < 0) continue;
    const uint16_t s = slot_of(k.id);
    if (s == NO_SLOT) {
      gone_.push_back(k.id);
    } else {
      rehomed_[s] = k;
    }
  }
  p.known.swap(rehomed_);
}

// Packs what is the same for every viewer. It is built in out_ and copied to head_, since
// encode_for clears out_ for each seat and starts from that copy.
void ServerMatch::_pack_shared() {
  ByteWriter& w = out_;
  w.clear();
  w.u8(NetProto::S_SNAP);
  w.u32(uint32_t(tick));
  w.f32(sim->time);
  w.u8((sim->over ? 1 : 0) | (sim->mine_open ? 2 : 0) | (sim->mine_done ? 4 : 0) | (full ? 8 : 0));
  w.u16r(sim->storm_radius * 100.0);
  if (!sim->event.empty()) {
    w.u8(1);
    NetProto::put_word(w, sim->event.kind);
    NetProto::put_v2(w, sim->event.pos);
    w.u16(trunc_scaled(sim->event.left, 0.0, 6553.5, 10.0));
    w.i8(int32_t(std::clamp(sim->event.chest, -1, 127)));
  } else {
    w.u8(0);
  }
  const std::vector<int>& order = sim->ranking();
  const std::size_t nr = std::min<std::size_t>(order.size(), 255);
  w.u8(uint32_t(nr));
  for (std::size_t i = 0; i < nr; ++i) w.u8(uint32_t(order[i]));
  const std::size_t ns = std::min<std::size_t>(sim->squads.size(), 255);
  w.u8(uint32_t(ns));
  for (std::size_t i = 0; i < ns; ++i) {
    const Sim::Squad& s = *sim->squads[i];
    w.u8((s.alive ? NetProto::Q_ALIVE : 0) | (s.started ? NetProto::Q_STARTED : 0) |
         (s.turbo_on ? NetProto::Q_TURBO : 0) | (s.sprint > 0.0 ? NetProto::Q_SPRINT : 0) |
         (s.rage > 0.0 ? NetProto::Q_RAGE : 0) | (s.guard > 0.0 ? NetProto::Q_GUARD : 0) |
         (!s.spell.empty() ? NetProto::Q_SPELL : 0) | (s.slowed > 0.0 ? NetProto::Q_SLOW : 0));
    w.u16(uint32_t(wire_clamp(s.gems, 0, 65535)));
    NetProto::put_v2(w, s.pos);
  }
  const std::size_t nc = std::min<std::size_t>(sim->chests.size(), 255);
  w.u8(uint32_t(nc));
  for (std::size_t i = 0; i < nc; ++i) {
    const Sim::Chest& c = sim->chests[i];
    // Chests from index chests0 on carry their place and tier, the earlier ones do not: with
    // chests0 at 12, chest 11 sends one byte and chest 12 sends its position and tier as well.
    const bool added = int(i) >= chests0;
    w.u8((c.ready ? 1 : 0) | (c.royal ? 2 : 0) | (added ? 4 : 0));
    if (added) {
      NetProto::put_v2(w, c.pos);
      w.u8(uint32_t(wire_clamp(c.tier, 0, 255)));
    }
  }
  const std::size_t nk = std::min<std::size_t>(sim->caches.size(), 255);
  w.u8(uint32_t(nk));
  for (std::size_t i = 0; i < nk; ++i) {
    const Sim::Cache& c = sim->caches[i];
    w.u8(c.cooldown > 0.0 ? 1 : 0);
    w.u8(trunc_scaled(c.progress, 0.0, 1.0, 255.0));
  }
  // No marker byte precedes this value, so a reader must know from the map whether it is there.
  if (!sim->map.flow.empty()) w.f32(sim->map.flood_at);
  head_.assign(w.bytes().begin(), w.bytes().end());

  ev_kind_.clear();
  for (const auto& e : events) ev_kind_.push_back(uint8_t(event_class(e.kind())));
}

// Decides by the first clue the event offers: the viewer's own number, then a position, a path, or
// a unit id. The limit is a squared distance, and a negative one means no limit.
bool ServerMatch::_event_for(const Player& p, const BattleEvent& e, Vec2 centre, double limit) const {
  const int cls = event_class(e.kind());
  if (cls == 0) return false;
  if (cls == 2) return true;
  if (value_is(e.find("squad"), p.idx) || value_is(e.find("by"), p.idx) || value_is(e.find("team"), p.idx))
    return true;
  Vec2 at;
  // A readable position settles it: a far event is dropped here even if it also names a unit the
  // viewer knows.
  if (value_point(e.find("pos"), at)) return limit < 0.0 || centre.distance_squared_to(at) <= limit;
  if (value_point(e.find("from"), at)) {
    Vec2 to = at;
    value_point(e.find("to"), to);
    return limit < 0.0 || centre.distance_squared_to(at) <= limit || centre.distance_squared_to(to) <= limit;
  }
  if (const auto* v = e.find("id")) {
    int64_t id = 0;
    if (const int64_t* i = std::get_if<int64_t>(v)) id = *i;
    else if (const double* d = std::get_if<double>(v)) id = int64_t(*d);
    else return true;
    const uint16_t s = slot_of(id);
    // The id must match as well as the slot, because a unit in the frame but outside this viewer's
    // area has no entry of its own in the viewer's memory.
    return s != NO_SLOT && s < p.known.size() && p.known[s].id == id;
  }
  return true;
}

// Writes one seat's message and updates its memory as if the message will arrive; a refused send
// must set p.whole so that the next one starts afresh. The round's head and frame must be packed
// already.
std::span<const uint8_t> ServerMatch::encode_for(Player& p) {
  using clk = std::chrono::steady_clock;
  const bool prof = Sim::prof_on;
  auto t = prof ? clk::now() : clk::time_point();
  std::size_t from = 0;
  auto lap = [&](const char* part) {
    if (!prof) return;
    const auto n = clk::now();
    enc_prof()[part] += std::chrono::duration<double, std::micro>(n - t).count();
    enc_bytes()[part] += double(out_.size() - from);
    from = out_.size();
    t = n;
  };
  // Counts encodings, not rounds: with three seats served it rises by three while frame_round_
  // rises by one. A `seen` equal to it therefore comes from this call.
  ++round_;
  if (ev_kind_.size() != events.size()) {
    ev_kind_.clear();
    for (const auto& e : events) ev_kind_.push_back(uint8_t(event_class(e.kind())));
  }
  const bool whole = full || p.whole;
  gone_.clear();
  if (whole) {
    // With an empty memory each unit and pickup in view counts as new and nothing is listed as
    // gone. The flag is cleared before sending, so a refusal of this very message can set it
    // again.
    p.known.assign(slot_id_.size(), {});
    p.known_picks.clear();
    p.whole = false;
  } else if (p.known_frame != frame_round_ && p.known_frame + 1 != frame_round_) {
    // Needed only after a missed round. A unit leaving in round 8 frees its slot then, and another
    // may take it in 9: a viewer last served in 7 can still trust its slots in 8, but not in 9.
    _rehome(p);
  }
  p.known_frame = frame_round_;
  if (p.known.size() < slot_id_.size()) p.known.resize(slot_id_.size());
  const Sim::Squad* me = sim->squad(p.idx);
  const Vec2 centre = me ? me->pos : Vec2();
  const bool limited = aoi > 0.0;
  const double r2 = limited ? aoi * aoi : -1.0;
  // Events reach a little further than units: an aoi of 20 gives a squared limit of 400 for units
  // and of 24 squared, 576, for events.
  const double ev_limit = limited ? sq(aoi + EVENT_MARGIN) : -1.0;
  auto in_area = [&](Vec2 at) { return !limited || centre.distance_squared_to(at) <= r2; };

  ByteWriter& w = out_;
  w.clear();
  w.raw(std::span<const uint8_t>(head_.data(), head_.size()));

  // The own squad.
  static const Sim::Squad blank;
  // A seat without a squad gets the blank one's values, so the layout stays the same.
  const Sim::Squad& s = me ? *me : blank;
  w.u16(uint32_t(wire_clamp(s.coins, 0, 65535)));
  w.u8(uint32_t(wire_clamp(s.keys, 0, 255)));
  w.u8(uint32_t(wire_clamp(s.boots, 0, 255)));
  w.u8(trunc_scaled(s.turbo_fuel / Defs::TURBO_SECONDS, 0.0, 1.0, 255.0));
  NetProto::put_word(w, s.spell);
  NetProto::put_word(w, s.spell2);
  w.u8(uint32_t(wire_clamp(s.rerolls, 0, 255)));
  w.u16(trunc_scaled(s.power_cd, 0.0, 600.0, 100.0));
  w.u16(trunc_scaled(s.power_cd2, 0.0, 600.0, 100.0));
  w.u16(s.captain ? uint32_t(s.captain->id & 0xFFFF) : 0);
  w.u16(s.captain2 ? uint32_t(s.captain2->id & 0xFFFF) : 0);
  w.u16(trunc_scaled(s.rage, 0.0, 600.0, 100.0));
  w.u16(trunc_scaled(s.sprint, 0.0, 600.0, 100.0));
  w.u16(trunc_scaled(s.guard, 0.0, 600.0, 100.0));
  w.u8(trunc_scaled(s.guard_cut, 0.0, 2.55, 100.0));
  w.u8(trunc_scaled(s.haste, 0.0, 2.55, 100.0));
  NetProto::put_word(w, s.zone);
  w.u8((s.discount ? 1 : 0) | (s.turbo_held ? 2 : 0));
  w.f32(s.idle_time);
  w.u16(trunc_scaled(s.speed, 0.0, 600.0, 100.0));
  w.u8(uint32_t(p.in_seq & 255));
  // Milliseconds since in_when: 0.25 s gives 250, and a time still ahead of the clock gives 0.
  w.u16(trunc_scaled((clock_ - p.in_when) * 1000.0, 0.0, 65535.0, 1.0));
  if (s.pending && !s.pending->options.empty()) {
    const std::size_t n = std::min<std::size_t>(s.pending->options.size(), 255);
    w.u8(uint32_t(n));
    for (std::size_t i = 0; i < n; ++i) NetProto::put_word(w, s.pending->options[i]);
    w.u16(trunc_scaled(s.pending->timer, 0.0, 600.0, 100.0));
    w.u8(uint32_t((s.pending->tier.value_or(0) & 127) | (s.pending->fused ? 128 : 0)));
  } else {
    w.u8(0);
  }
  lap("1 own squad");

  // Units: own squad at any distance, the rest within the area.
  std::size_t at = w.size();
  // Placeholder for the count, patched after the loop because unchanged units are skipped.
  w.u16(0);
  uint32_t n = 0;
  for (const FrameRow& row : frame_) {
    if (row.owner != p.idx && !in_area(row.u->pos)) continue;
    const SeatRecord::Known& rec = row.rec;
    SeatRecord::KnownSlot& k = p.known[row.slot];
    const bool fresh = k.id != row.u->id;
    if (fresh) {
      if (k.id >= 0) gone_.push_back(k.id);  // the slot's unit before
      k.id = row.u->id;
      k.rec = rec;
    }
    SeatRecord::Known& old = k.rec;
    // Stamped before the skip for unchanged units; otherwise a unit standing still would be taken
    // for gone below.
    old.seen = round_;
    uint32_t mask = 0;
    if (fresh) {
      // Every field group goes out. Team, def and level are sent only with a new unit, as the
      // comparison below leaves them out.
      mask = 63;
    } else {
      if (rec.flags != old.flags) mask |= NetProto::U_FLAGS;
      // Compared with the last position sent, not the last one seen, so slow drift adds up: from
      // 100, a move to 102 stays quiet and one to 104 is sent.
      if (std::abs(rec.x - old.x) > POS_EPS || std::abs(rec.y - old.y) > POS_EPS) mask |= NetProto::U_POS;
      if (rec.face != old.face) mask |= NetProto::U_FACE;
      if (rec.hp != old.hp) mask |= NetProto::U_HP;
      if (rec.seq != old.seq) mask |= NetProto::U_SEQ;
      if (mask == 0) continue;
      if (mask & NetProto::U_FLAGS) old.flags = rec.flags;
      if (mask & NetProto::U_POS) old.x = rec.x, old.y = rec.y;
      if (mask & NetProto::U_FACE) old.face = rec.face;
      if (mask & NetProto::U_HP) old.hp = rec.hp;
      if (mask & NetProto::U_SEQ) old.seq = rec.seq;
    }
    w.u16(uint32_t(row.u->id & 0xFFFF));
    w.u8(mask);
    if (mask & NetProto::U_ID) {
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
  w.patch_u16(at, std::min<uint32_t>(n, 65535));
  for (SeatRecord::KnownSlot& k : p.known) {
    if (k.id < 0 || k.rec.seen == round_) continue;
    // What this call did not stamp has left the frame or the area. Emptying its entry makes it
    // new, with all fields, if it comes back.
    gone_.push_back(k.id);
    k.id = -1;
  }
  // Gone units in id order.
  std::sort(gone_.begin(), gone_.end());
  w.u16(uint32_t(std::min<std::size_t>(gone_.size(), 65535)));
  for (const int64_t id : gone_) w.u16(uint32_t(id & 0xFFFF));
  lap("2 units");

  // Pickups: new, or moved by more than POS_EPS (squared distance).
  at = w.size();
  w.u16(0);
  n = 0;
  // The memory is a vector in id order (a tree walk per pickup was the
  // largest part of a snapshot); new ones join it after the gone ones left.
  std::vector<SeatRecord::KnownPick>& kp = p.known_picks;
  fresh_picks_.clear();
  // The battle's pickups come in rising ids: the look-up goes on from the last.
  auto hint = kp.begin();
  int64_t last_id = std::numeric_limits<int64_t>::min();
  // Finds the first entry whose id is not below the one asked for, moving hint forward. With 5, 9,
  // 14 in memory, 9 is one step on, and 30 then takes the binary search to the end. An id lower
  // than the last starts over.
  const auto find = [&](int64_t id) {
    if (id < last_id) hint = kp.begin();
    last_id = id;
    if (hint == kp.end() || hint->id >= id) return hint;
    if (hint + 1 == kp.end() || (hint + 1)->id >= id) return ++hint;
    return hint = std::lower_bound(hint + 2, kp.end(), id,
                                   [](const SeatRecord::KnownPick& k, int64_t v) { return k.id < v; });
  };
  for (const auto& pk : sim->pickups) {
    if (!in_area(pk->pos)) continue;
    const int qx = NetProto::q(pk->pos.x), qy = NetProto::q(pk->pos.y);
    const auto it = find(pk->id);
    const bool fresh = it == kp.end() || it->id != pk->id;
    if (fresh) {
      // Held back until the loop ends: growing kp here could invalidate hint and would break the
      // order by id.
      fresh_picks_.push_back({pk->id, qx, qy, round_});
      w.u16(uint32_t(pk->id & 0xFFFF));
      w.u8(1);
      if (pk->kind == "spell") {
        word_.assign("spell:");
        word_ += pk->spell;
        NetProto::put_word(w, word_);
      } else {
        NetProto::put_word(w, pk->kind);
      }
      w.i16(qx);
      w.i16(qy);
      w.u8(trunc_scaled(pk->age, 0.0, 2.55, 100.0));
      ++n;
      continue;
    }
    it->seen = round_;
    const int dx = qx - it->x, dy = qy - it->y;
    // A true distance, unlike the units' test per axis: against the limit of 9, a shift of 2 and 2
    // gives 8 and is skipped, while 3 and 1 gives 10 and is sent.
    if (dx * dx + dy * dy <= POS_EPS * POS_EPS) continue;
    w.u16(uint32_t(pk->id & 0xFFFF));
    w.u8(0);
    w.i16(qx);
    w.i16(qy);
    it->x = qx;
    it->y = qy;
    ++n;
  }
  w.patch_u16(at, std::min<uint32_t>(n, 65535));
  at = w.size();
  w.u16(0);
  n = 0;
  // Gone ones in id order, then the new ones merged in.
  auto keep = kp.begin();
  for (auto it = kp.begin(); it != kp.end(); ++it) {
    if (it->seen == round_) {
      *keep++ = *it;
      continue;
    }
    w.u16(uint32_t(it->id & 0xFFFF));
    ++n;
  }
  kp.erase(keep, kp.end());
  w.patch_u16(at, std::min<uint32_t>(n, 65535));
  if (!fresh_picks_.empty()) {
    const auto by_id = [](const SeatRecord::KnownPick& a, const SeatRecord::KnownPick& b) { return a.id < b.id; };
    if (!std::is_sorted(fresh_picks_.begin(), fresh_picks_.end(), by_id))
      std::sort(fresh_picks_.begin(), fresh_picks_.end(), by_id);
    // Merged from the back, in place.
    std::size_t i = kp.size(), j = fresh_picks_.size();
    kp.resize(i + j);
    // Filling from the end never overwrites an old entry still to be read. With old 4, 9 and new
    // 6, 9 goes to place 2 and 6 to place 1; 4 already stands right, so the loop stops once no new
    // one is left.
    for (std::size_t k = kp.size(); j > 0;) {
      if (i > 0 && kp[i - 1].id > fresh_picks_[j - 1].id) kp[--k] = kp[--i];
      else kp[--k] = fresh_picks_[--j];
    }
  }
  lap("3 loot");

  // Shots: every one in view, every time.
  at = w.size();
  w.u8(0);
  n = 0;
  for (const auto& pr : sim->projs) {
    // The count is one byte, so shots past the 255th are left out of this snapshot.
    if (n >= 255) break;
    if (pr->kind.empty() || !in_area(pr->pos)) continue;
    w.u16(uint32_t(pr->id & 0xFFFF));
    NetProto::put_word(w, pr->kind);
    NetProto::put_v2(w, pr->pos);
    NetProto::put_v2(w, pr->aim);
    ++n;
  }
  w.patch_u8(at, n);
  lap("4 shots");

  // Events, after the units so that the id test sees this snapshot's view.
  at = w.size();
  w.u16(0);
  n = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (ev_kind_[i] == 0) continue;
    if (ev_kind_[i] == 1 && !_event_for(p, events[i], centre, ev_limit)) continue;
    NetProto::put_event(w, events[i]);
    ++n;
  }
  w.patch_u16(at, std::min<uint32_t>(n, 65535));
  stats["events_sent"] += n;
  lap("5 events");

  // Byte 9 holds the head's flags, after one byte of kind, four of tick and four of time. The head
  // is shared, so one viewer's whole snapshot is marked here, in its own copy.
  if (whole) w.patch_u8(9, w.bytes()[9] | 8);
  return w.view();
}

void ServerMatch::_snapshots() {
  stats["events"] += double(events.size());
  _pack_frame();
  _pack_shared();
  for (auto& pp : players) {
    Player& p = *pp;
    if (!p.connected) continue;
    Sim::Squad* s = sim->squad(p.idx);
    if (!p.told_stats && (sim->over || !s || !s->alive)) _stats_for(p);
    // Tested again because a seat that loses its connection during _stats_for should get no
    // snapshot.
    if (!p.connected) continue;
    std::span<const uint8_t> msg = encode_for(p);
    if (compress) {
      const auto t0 = std::chrono::steady_clock::now();
      zipped_ = NetProto::zip(msg);
      zip_us += _us_since(t0);
      zip_raw += int64_t(msg.size());
      zip_out += int64_t(zipped_.size());
      // From here msg points into zipped_, which must stay unchanged until the send.
      msg = zipped_;
    }
    _send_snapshot(p, msg);
  }
  stats["snaps"] += 1;
  // Cleared even if a seat was away or refused its message: a later whole snapshot restores the
  // state, not past events.
  events.clear();
  // The battle's start (every monster's arrival) is a burst far above what a
  // round gathers later: its room is given back once it has gone out.
  if (advanced_ && !trimmed_) {
    trimmed_ = true;
    // Swapping with an empty list releases the memory, which clear() would keep. The battle's own
    // list is swapped only when empty, so no waiting event is lost.
    decltype(events)().swap(events);
    if (sim->events.empty()) decltype(sim->events)().swap(sim->events);
  }
}

}  // namespace qv
