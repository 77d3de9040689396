// The arena snapshot: per viewer, a delta against what that viewer was last
// sent, filtered by the fog of war and the area of interest.
#include <algorithm>
#include <cmath>

#include "server/server_brawl.hpp"

namespace qv {
namespace {

using BP = BrawlProto;

// The cast drops the fraction after clamping. v must not be NaN, which std::clamp passes through;
// the three helpers below test for a finite value first.
int clampi(double v, double lo, double hi) { return int(std::clamp(v, lo, hi)); }
// A value that is not finite becomes lo, even when it is plus infinity.
int trunc_c(double v, double lo, double hi) { return std::isfinite(v) ? clampi(std::trunc(v), lo, hi) : int(lo); }
// The 1e-9 absorbs floating-point noise: 1.1 * 10.0 comes out slightly above 11 and would
// otherwise become 12. Rounding up keeps a timer that is still running above zero, so 0.01 s in
// tenths is sent as 1.
int ceil_c(double v, double lo, double hi) { return std::isfinite(v) ? clampi(std::ceil(v - 1e-9), lo, hi) : int(lo); }
int round_c(double v, double lo, double hi) { return std::isfinite(v) ? clampi(std::round(v), lo, hi) : int(lo); }

// r2 is a squared radius, and zero or less means no limit at all. A point exactly on the edge
// counts as inside.
bool within(Vec2 a, Vec2 b, double r2) {
  if (r2 <= 0.0) return true;
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
  return dx * dx + dy * dy <= r2;
}

void put_word(ByteWriter& w, std::string_view s) { BP::put_word(w, s, BP::words()); }

}  // namespace

// Reduces a hero to the integers that go on the wire, so encode_for can find changes by comparing
// numbers at wire precision. The slot order is fixed, since encode_for reads the slots by index. A
// hero without a unit gets zeros for everything taken from the unit.
ServerBrawl::Frame ServerBrawl::frame_of(const Brawl::Hero& h) const {
  Frame f{};
  const Sim::Unit* u = h.unit.get();
  f[0] = u ? int(u->id) : 0;
  f[1] = h.team;
  int s = 0, s2 = 0;
  if (h.alive) s |= BP::S_ALIVE;
  if (u && u->moving) s |= BP::S_MOVING;
  if (h.in_bush) s |= BP::S_BUSH;
  if (h.shield > 0) s |= BP::S_SHIELD;
  if (h.rolling > 0) s |= BP::S_ROLLING;
  if (h.down) s |= BP::S_DOWN;
  if (u && u->frozen > 0) s |= BP::S_FROZEN;
  if (Brawl::airborne(h)) s |= BP::S_AIR;
  if (h.reveal > 0) s2 |= BP::S2_REVEAL;
  if (h.mending > 0) s2 |= BP::S2_MENDING;
  if (h.springing) s2 |= BP::S2_SPRING;
  if (h.wading) s2 |= BP::S2_WADING;
  if (h.soaked) s2 |= BP::S2_SOAKED;
  if (sim->crown == h.idx && h.is_knight()) s2 |= BP::S2_CROWN;
  // Marks a knight that belongs to a seat but is driven by a bot at the moment. A bot on a knight
  // without a seat does not set the bit.
  if (h.is_knight() && _seat_of_knight(h.idx) && bot_of.count(h.idx)) s2 |= BP::S2_BOT;
  f[2] = s;
  f[3] = s2;
  const Vec2 pos = u ? u->pos : Vec2();
  f[4] = NetProto::q(pos.x);
  f[5] = NetProto::q(pos.y);
  f[6] = u ? NetProto::angle_byte(u->facing) : 0;
  const double mhp = u ? u->max_hp : 0.0;
  // Health as a share of 255: 500 of 2000 gives 63.75, sent as 64. Very low health can round to 0,
  // so S_ALIVE and not this byte tells whether the hero lives. The floor of 0.001 avoids dividing
  // by zero.
  f[7] = u ? round_c(u->hp / std::max(mhp, 0.001) * 255.0, 0, 255) : 0;
  // Wraps from 255 to 0, which is fine because the frames are compared for inequality and not for
  // order.
  f[8] = u ? (u->attack_seq & 255) : 0;
  f[9] = round_c(mhp, 0, 65535);
  f[10] = clampi(h.gems, 0, 255);
  f[11] = clampi(h.kos, 0, 255);
  // Truncated so that 255 means full power: 0.999 gives 254.
  f[12] = trunc_c(h.power * 255.0, 0, 255);
  return f;
}

// Works out a team's sight once per round, on first use, and shares it between viewers of that
// team. A row holds 1 for seen and 0 for not seen; vis_done_ tells whether the row belongs to this
// round. The reference points into vis_, so a later call for a higher team can invalidate it by
// growing the vector.
const std::vector<uint8_t>& ServerBrawl::_visible(int team) {
  const std::size_t t = std::size_t(std::clamp(team, 0, 63));
  if (vis_.size() <= t) {
    vis_.resize(t + 1);
    vis_done_.resize(t + 1, 0);
  }
  if (!vis_done_[t]) {
    vis_done_[t] = 1;
    auto& v = vis_[t];
    v.assign(sim->heroes.size(), 0);
    for (std::size_t i = 0; i < sim->heroes.size(); ++i) v[i] = sim->sees(team, int(i)) ? 1 : 0;
  }
  return vis_[t];
}

// Runs one snapshot round. The frames, the fog rows, the shared sections and the shot ids are
// prepared or reset before the loop, because encode_for reads them for each viewer and would
// otherwise mix in values of the round before.
void ServerBrawl::_snapshots() {
  stats["events"] += double(events.size());
  frames_.resize(sim->heroes.size());
  for (std::size_t i = 0; i < sim->heroes.size(); ++i) frames_[i] = frame_of(*sim->heroes[i]);
  std::fill(vis_done_.begin(), vis_done_.end(), 0);
  shared_done_ = false;
  shot_ids_.clear();
  // Cut to 16 bits like the ids in known_s, and sorted below because encode_for looks them up by
  // binary search.
  for (const auto& s : sim->shots) shot_ids_.push_back(s->id & 0xffff);
  std::sort(shot_ids_.begin(), shot_ids_.end());
  for (auto& pp : players) {
    Player& p = *pp;
    // A disconnected seat is not encoded, so its memories stay as they were and this round's
    // events pass it by.
    if (!p.connected) continue;
    // The message is a view of out_, which the next encode_for overwrites, so it is handed over
    // before the loop moves on.
    const std::span<const uint8_t> msg = encode_for(p);
    _send_snapshot(p, msg);
  }
  stats["snaps"] += 1;
  // Cleared only after the loop, since the viewers share the list and chosen_ points into it.
  events.clear();
}

// The order of choice for a fallen knight is: living duo partner, the knight watched so far, the
// one in last_by, then the first living knight of the ranking. With nobody left alive it falls
// back to the own knight.
int ServerBrawl::_eye_of(Player& p) {
  const int own = p.hero;
  const Brawl::Hero& me = *sim->knights[std::size_t(own)];
  if (battle_ == "gems" || me.alive) return own;
  auto living = [&](int i) { return i >= 0 && std::size_t(i) < sim->knights.size() && sim->knights[std::size_t(i)]->alive; };
  int w = p.watch;
  // Duo partners are neighbours that differ in the lowest bit: 4 ^ 1 is 5 and 5 ^ 1 is 4. The
  // partner goes before a stored watch but is not stored itself.
  if (sim->duo && living(own ^ 1)) w = own ^ 1;
  if (living(w)) return w;
  int pick = -1;
  if (sim->duo && living(own ^ 1)) pick = own ^ 1;
  if (pick < 0 && living(me.last_by)) pick = me.last_by;
  if (pick < 0)
    for (int i : sim->ranking())
      if (living(i)) {
        pick = i;
        break;
      }
  if (pick < 0) return own;
  // Remembered so that the view stays on the same knight while that knight lives, even if the
  // ranking changes.
  p.watch = pick;
  return pick;
}

// The tests run from broad to narrow: global kinds pass at once, then the fog can reject, then
// distance decides. encode_for must have called _visible for the eye's team first, because this
// const method only reads the finished row.
bool ServerBrawl::_event_for(const Player& p, const BattleEvent& e, int eye, Vec2 centre, double limit) const {
  const std::string_view kind = e.kind();
  if (std::find(GLOBAL.begin(), GLOBAL.end(), kind) != GLOBAL.end()) return true;
  if (const auto* v = e.find("hero"); v && std::holds_alternative<int64_t>(*v)) {
    const int64_t hi = std::get<int64_t>(*v);
    // The viewer's own knight skips the fog test, so news about it can only be stopped by
    // distance.
    if (hi != p.hero && hi >= 0 && std::size_t(hi) < sim->heroes.size()) {
      const Brawl::Hero& h = *sim->heroes[std::size_t(hi)];
      const int vteam = sim->knights[std::size_t(eye)]->team;
      const bool seen = std::size_t(vteam) < vis_.size() && vis_done_[std::size_t(vteam)] &&
                        std::size_t(hi) < vis_[std::size_t(vteam)].size() && vis_[std::size_t(vteam)][std::size_t(hi)];
      const bool known = std::size_t(hi) < p.known_has.size() && p.known_has[std::size_t(hi)];
      // Hides events about enemy knights the viewer neither sees nor still holds a record of.
      // Without this an event would give away a knight in hiding. Heroes that are not knights are
      // not held back here.
      if (h.is_knight() && !sim->friends(vteam, h.team) && !seen && !known) return false;
    }
  }
  if (const auto* v = e.find("pos"); v && std::holds_alternative<Vec2>(*v)) return within(std::get<Vec2>(*v), centre, limit);
  // An event with two ends passes if either is near, so something thrown from far away into view
  // is still reported. A missing "to" counts as the start point.
  if (const auto* v = e.find("from"); v && std::holds_alternative<Vec2>(*v)) {
    const Vec2 from = std::get<Vec2>(*v);
    const auto* t = e.find("to");
    const Vec2 to = t && std::holds_alternative<Vec2>(*t) ? std::get<Vec2>(*t) : from;
    return within(from, centre, limit) || within(to, centre, limit);
  }
  // Without a place there is nothing to measure, so the event is sent.
  return true;
}

// Each section is written twice: data holds the fine values to send, key a coarser copy.
// encode_for sends the data when the key differs from the last one sent, so smoothly running
// values do not cost a message each tick. A new field needs an entry in the key if its change
// alone should trigger a send.
void ServerBrawl::world_sections(Player& p, const std::vector<uint8_t>& listed, std::vector<const Section*>& out) {
  out.clear();
  if (battle_ == "gems") return;
  auto begin = [](Section& s, uint8_t tag) -> Section& {
    s.tag = tag;
    s.data.clear();
    s.key.clear();
    return s;
  };
  const Brawl::Hero& me = *sim->knights[std::size_t(p.hero)];
  {
    Section& s = begin(own_secs_[0], BP::W_LAST);
    ByteWriter &d = s.data, &k = s.key;
    int fl = 0;
    if (sim->mood_on) fl |= BP::L_MOOD;
    if (sim->_mood_done) fl |= BP::L_MOOD_DONE;
    const bool drop = sim->drop_at.has_value() && std::isfinite(sim->drop_at->x);
    if (drop) fl |= BP::L_DROP;
    if (landed) fl |= BP::L_LANDED;
    d.u8(uint32_t(fl));
    k.u8(uint32_t(fl));
    d.u8(uint32_t(clampi(sim->zone_i, 0, 255)));
    k.u8(uint32_t(clampi(sim->zone_i, 0, 255)));
    d.u8(uint32_t(round_c(sim->dark * 255.0, 0, 255)));
    // The key moves in sixteenths: 0.50 and 0.55 both give 8, while 0.57 gives 9 and sends the
    // section again.
    k.u8(uint32_t(trunc_c(sim->dark * 16.0, 0, 255)));
    // 65535 is reserved for unlimited sight, so real distances stop at 65534. A sight of 20 is
    // sent as 200 and has the key 10, which steps once per 2 units of distance.
    const int sight = !std::isfinite(sim->sight) || sim->sight > 6000.0 ? 65535 : round_c(sim->sight * 10.0, 0, 65534);
    d.u16(uint32_t(sight));
    k.u16(uint32_t(sight / 20));
    d.u16(uint32_t(round_c(sim->mood_t * 10.0, 0, 65535)));
    // One key step per 4 seconds: 13.0 gives 3 and 11.9 gives 2.
    k.u8(uint32_t(trunc_c(sim->mood_t / 4.0, 0, 255)));
    if (drop) {
      NetProto::put_v2(d, *sim->drop_at);
      NetProto::put_v2(k, *sim->drop_at);
    }
    // One bit per knight, for the first 16. The masks never overlap, because a knight must be
    // alive to count as down.
    uint32_t outm = 0, downm = 0;
    for (std::size_t i = 0; i < sim->knights.size() && i < 16; ++i) {
      if (!sim->knights[i]->alive) outm |= 1u << i;
      if (sim->knights[i]->alive && sim->knights[i]->down) downm |= 1u << i;
    }
    d.u16(outm);
    k.u16(outm);
    d.u16(downm);
    k.u16(downm);
    d.u8(uint32_t(clampi(me.place, 0, 255)));
    k.u8(uint32_t(clampi(me.place, 0, 255)));
    d.u8(uint32_t(ceil_c(me.vendetta * 10.0, 0, 255)));
    k.u8(uint32_t(ceil_c(me.vendetta / 4.0, 0, 255)));
    d.i8(clampi(me.vendetta_on, -1, 127));
    k.i8(clampi(me.vendetta_on, -1, 127));
    d.u8(uint32_t(ceil_c(me.back_t * 10.0, 0, 255)));
    // The key notes only whether the timer runs, so the section goes out when it starts and ends,
    // not while it counts.
    k.u8(me.back_t > 0 ? 1u : 0u);
    d.u16(uint32_t(wait > 0 ? round_c(wait * 100.0, 0, 65535) : 0));
    // While wait falls as fast as clock_ rises, their sum stays the same: 5.0 + 10.0 and 4.5 +
    // 10.5 both give 150. The key therefore changes when the end of the wait is moved, not as it
    // runs down.
    k.u32(wait > 0 ? uint32_t(std::llround((wait + clock_) * 10.0)) : 0u);
  }
  // These sections depend on the battle alone, so the first viewer of a round builds them and the
  // others reuse them. Nothing that differs between viewers may be written here.
  if (!shared_done_) {
    shared_done_ = true;
    shared_n_ = 0;
    // Takes the next free slot of shared_. Zones and springs fill the first two, and at most one
    // of flood and van follows, as they belong to different maps.
    auto next = [&](uint8_t tag) -> Section& { return begin(shared_[std::size_t(shared_n_++)], tag); };
    {
      Section& s = next(BP::W_ZONES);
      ByteWriter& d = s.data;
      d.u8(uint32_t(std::min<std::size_t>(sim->zones.size(), 255)));
      for (std::size_t i = 0; i < sim->zones.size() && i < 255; ++i) {
        const auto& z = sim->zones[i];
        NetProto::put_v2(d, z.c);
        d.u16r(z.half * 100.0);
        d.u16r(z.from * 10.0);
        d.u16r(z.to * 10.0);
        NetProto::put_v2(d, z.c0);
        d.u16r(z.half0 * 100.0);
      }
      // Here the key is the data itself, so a change at wire precision sends the section again.
      s.key.raw(d.view());
    }
    {
      Section& s = next(BP::W_SPRINGS);
      ByteWriter& d = s.data;
      d.u8(uint32_t(std::min<std::size_t>(sim->springs.size(), 255)));
      for (std::size_t i = 0; i < sim->springs.size() && i < 255; ++i) d.u8(uint32_t(round_c(sim->springs[i].water * 31.0, 0, 31)));
      s.key.raw(d.view());
    }
    if (sim->map.key == "wadi") {
      Section& s = next(BP::W_FLOOD);
      ByteWriter &d = s.data, &k = s.key;
      d.f32(sim->map.flood_at);
      k.f32(sim->map.flood_at);
      d.i8(clampi(sim->flood_by, -1, 127));
      k.i8(clampi(sim->flood_by, -1, 127));
      const std::size_t np = std::min<std::size_t>(sim->flood_plan.size(), 255);
      d.u8(uint32_t(np));
      k.u8(uint32_t(np));
      for (std::size_t i = 0; i < np; ++i) {
        d.f32(sim->flood_plan[i]);
        k.f32(sim->flood_plan[i]);
      }
      const std::size_t ns = std::min<std::size_t>(sim->sluices.size(), 255);
      d.u8(uint32_t(ns));
      k.u8(uint32_t(ns));
      for (std::size_t i = 0; i < ns; ++i) {
        const auto& sl = sim->sluices[i];
        d.u8(uint32_t(round_c(sl.progress * 255.0, 0, 255)));
        // Progress steps the key in eighths, and the cooldown below in steps of 3 seconds; the
        // data keeps the finer values.
        k.u8(uint32_t(trunc_c(sl.progress * 8.0, 0, 255)));
        d.u8(uint32_t(ceil_c(sl.cooldown * 10.0, 0, 255)));
        k.u8(uint32_t(trunc_c(sl.cooldown / 3.0, 0, 255)));
      }
    }
    if (sim->map.key == "arena_caravan") {
      Section& s = next(BP::W_VAN);
      ByteWriter &d = s.data, &k = s.key;
      int fl = 0;
      if (sim->van_halt) fl |= BP::V_HALT;
      if (sim->van_done) fl |= BP::V_DONE;
      if (sim->van_gone) fl |= BP::V_GONE;
      d.u8(uint32_t(fl));
      k.u8(uint32_t(fl));
      d.i8(sim->van_dir > 0 ? 1 : -1);
      k.i8(sim->van_dir > 0 ? 1 : -1);
      d.u16(uint32_t(round_c(sim->van_rest * 100.0, 0, 65535)));
      k.u8(sim->van_rest > 0 ? 1u : 0u);
      d.i8(clampi(sim->van_stop, -1, 127));
      k.i8(clampi(sim->van_stop, -1, 127));
      // An end that is not finite is sent as -1, so the field holds a plain number.
      const double end = std::isfinite(sim->van_end) ? sim->van_end : -1.0;
      d.f32(end);
      k.f32(end);
      const std::size_t nc = std::min<std::size_t>(sim->camels.size(), 255);
      d.u8(uint32_t(nc));
      k.u8(uint32_t(nc));
      for (std::size_t i = 0; i < nc; ++i) {
        // The camel's place goes into the data only, since a moving camel would otherwise change
        // the key each tick.
        d.f32(sim->camels[i].at);
        d.i16(clampi(sim->camels[i].load, -1, 32767));
        k.i16(clampi(sim->camels[i].load, -1, 32767));
      }
      // Whole seconds of battle time in the key force this section out about once a second, which
      // refreshes the camels' places even if nothing else has changed.
      k.u32(uint32_t(std::max(0.0, std::trunc(sim->time))));
    }
  }
  // Offered in tag order: last, zones, knights, springs, flood, van.
  out.push_back(&own_secs_[0]);
  out.push_back(&shared_[0]);
  {
    Section& s = begin(own_secs_[1], BP::W_KNIGHTS);
    ByteWriter &d = s.data, &k = s.key;
    std::vector<int>& rows = rows_;
    rows.clear();
    // Besides the listed knights, the viewer's own and the duo partner are included even when out
    // of sight. The row numbers are part of the key, so a knight entering or leaving the list
    // sends the section again.
    for (std::size_t i = 0; i < sim->knights.size(); ++i)
      if ((i < listed.size() && listed[i]) || int(i) == p.hero || (sim->duo && int(i) == (p.hero ^ 1))) rows.push_back(int(i));
    d.u8(uint32_t(rows.size()));
    k.u8(uint32_t(rows.size()));
    for (int i : rows) {
      const Brawl::Hero& h = *sim->knights[std::size_t(i)];
      const int boost = clampi(h.boost, 0, 255);
      const int bleed = h.down ? round_c(h.bleed_max * 10.0, 0, 255) : 0;
      d.u8(uint32_t(i));
      k.u8(uint32_t(i));
      d.u8(uint32_t(boost));
      k.u8(uint32_t(boost));
      d.u8(uint32_t(round_c(h.lift * 50.0, 0, 255)));
      // The key uses quarters: a lift of 0.30 and one of 0.45 both give 1, while the data has 15
      // for the first.
      k.u8(uint32_t(trunc_c(h.lift * 4.0, 0, 255)));
      d.u8(uint32_t(bleed));
      k.u8(uint32_t(bleed));
    }
    out.push_back(&s);
  }
  for (int i = 1; i < shared_n_; ++i) out.push_back(&shared_[std::size_t(i)]);
}

// Writes the snapshot and brings the seat's memories up to what it contains, so a message built
// here counts as received. The order of the blocks and of the fields in them is the wire format.
std::span<const uint8_t> ServerBrawl::encode_for(Player& p) {
  // Covers a call made before a round has built frames for the present number of heroes.
  if (frames_.size() != sim->heroes.size()) {
    frames_.resize(sim->heroes.size());
    for (std::size_t i = 0; i < sim->heroes.size(); ++i) frames_[i] = frame_of(*sim->heroes[i]);
  }
  const std::size_t nh = sim->heroes.size();
  bool whole = false;
  // Forgetting what was sent makes everything below count as new. known_h may keep old numbers,
  // because an entry without known_has is sent in full.
  if (p.whole) {
    p.known_has.assign(p.known_has.size(), 0);
    p.known_l.clear();
    p.known_s.clear();
    p.known_w.clear();
    p.whole = false;
    whole = true;
  }
  if (p.known_h.size() < nh) {
    p.known_h.resize(nh);
    p.known_has.resize(nh, 0);
    // The far past stands for not seen yet, so no linger can apply to a fresh entry.
    p.seen_t.resize(nh, -1e9);
  }
  const int eye = _eye_of(p);
  const Brawl::Hero& V = *sim->knights[std::size_t(eye)];
  const Vec2 centre = V.unit ? V.unit->pos : Vec2();
  // An aoi of zero or less gives 0, which within() takes as no limit.
  const double r2 = aoi > 0 ? aoi * aoi : 0.0;
  // Events reach 4 units further than heroes: an aoi of 30 gives 900 for r2 and 1156 here.
  const double limit = aoi > 0 ? (aoi + 4.0) * (aoi + 4.0) : 0.0;
  const std::vector<uint8_t>& vis = _visible(V.team);

  // Chosen before the hero records change known_has, so an event about a knight that drops out in
  // this very snapshot still gets through. The pointers need events to stay unchanged until the
  // end of the method.
  chosen_.clear();
  for (const auto& e : events)
    if (_event_for(p, e, eye, centre, limit)) chosen_.push_back(&e);

  ByteWriter& w = out_;
  w.clear();
  w.u8(NetProto::S_BSNAP);
  w.u32(uint32_t(tick));
  w.f32(sim->time);
  int g = 0;
  if (sim->over) g |= BP::G_OVER;
  if (sim->overtime) g |= BP::G_OVERTIME;
  if (whole) g |= BP::G_WHOLE;
  if (sim->closing) g |= BP::G_CLOSING;
  w.u8(uint32_t(g));
  w.i8(clampi(sim->hold_team, -1, 1));
  w.u16(uint32_t(trunc_c(sim->hold_left * 100.0, 0, 65535)));
  w.i8(clampi(forced ? -1 : sim->winner, -128, 127));
  const bool gems = battle_ == "gems";
  w.u8(uint32_t(gems ? clampi(sim->team_gems(0), 0, 255) : 0));
  w.u8(uint32_t(gems ? clampi(sim->team_gems(1), 0, 255) : 0));

  // Hero records.
  listed_.assign(nh, 0);
  // The count is not known yet, so a zero holds its place and is patched after the loop. The lists
  // below do the same.
  const std::size_t count_at = w.size();
  w.u16(0);
  int records = 0;
  for (std::size_t i = 0; i < nh; ++i) {
    const Brawl::Hero& h = *sim->heroes[i];
    bool in_sight = (i < vis.size() && vis[i]) || int(i) == p.hero;
    // Distance hides only other knights. The viewer's own, the watched one and heroes that are not
    // knights stay listed however far away they are.
    if (in_sight && h.is_knight() && int(i) != p.hero && int(i) != eye && r2 > 0 && h.unit &&
        !within(h.unit->pos, centre, r2))
      in_sight = false;
    if (in_sight) {
      p.seen_t[i] = clock_;
    } else {
      // A hero just lost from sight stays listed for a moment, which avoids flicker at the edge of
      // sight. Last seen at 10.0, one in the open is still sent at 11.5 but not at 11.7; in grass
      // it is gone by 10.8. The dead do not linger.
      const double linger = h.in_bush ? SHOW_LINGER_GRASS : SHOW_LINGER;
      if (!(p.known_has[i] && h.alive && clock_ - p.seen_t[i] < linger)) continue;
    }
    listed_[i] = 1;
    const Frame& f = frames_[i];
    Frame& k = p.known_h[i];
    int mask = 0;
    // A changed unit id means the index now has another unit, so the old values are no base for a
    // delta and every bit is set.
    if (!p.known_has[i] || k[0] != f[0]) {
      mask = 255;
    } else {
      if (k[2] != f[2] || k[3] != f[3]) mask |= BP::R_STATE;
      // Compared with the position last sent, not the last one measured, so slow movement adds up
      // until it passes POS_EPS.
      if (std::abs(k[4] - f[4]) > POS_EPS || std::abs(k[5] - f[5]) > POS_EPS) mask |= BP::R_POS;
      if (k[6] != f[6]) mask |= BP::R_FACE;
      if (k[7] != f[7]) mask |= BP::R_HP;
      if (k[8] != f[8]) mask |= BP::R_SEQ;
      if (k[9] != f[9]) mask |= BP::R_MAX;
      if (k[10] != f[10] || k[11] != f[11] || k[12] != f[12]) mask |= BP::R_SCORE;
    }
    // Nothing to send, but listed_ is already set, so the hero is not reported as gone.
    if (mask == 0) continue;
    ++records;
    w.u16(uint32_t(i));
    w.u8(uint32_t(mask));
    if (mask & BP::R_NEW) {
      w.u16(uint32_t(f[0]) & 0xffff);
      w.i8(clampi(f[1], -128, 127));
      put_word(w, h.def_id);
      put_word(w, h.npc);
      w.u8(uint32_t(clampi(h.tier, 0, 255)));
    }
    if (mask & BP::R_STATE) {
      w.u8(uint32_t(f[2]));
      w.u8(uint32_t(f[3]));
    }
    if (mask & BP::R_POS) {
      w.i16(f[4]);
      w.i16(f[5]);
    }
    if (mask & BP::R_FACE) w.u8(uint32_t(f[6]));
    if (mask & BP::R_HP) w.u8(uint32_t(f[7]));
    if (mask & BP::R_SEQ) w.u8(uint32_t(f[8]));
    if (mask & BP::R_MAX) w.u16(uint32_t(f[9]));
    if (mask & BP::R_SCORE) {
      w.u8(uint32_t(f[10]));
      w.u8(uint32_t(f[11]));
      w.u8(uint32_t(f[12]));
    }
    // If a record goes out without a position, the memory must keep the one the viewer really has.
    // Were POS_EPS 2 and the x last sent 100, a health change at x 101 must leave 100 stored;
    // otherwise a slow walker whose health keeps changing would never send its position.
    const int ox = k[4], oy = k[5];
    const bool had = p.known_has[i] && !(mask & BP::R_NEW);
    k = f;
    if (had && !(mask & BP::R_POS)) {
      k[4] = ox;
      k[5] = oy;
    }
    p.known_has[i] = 1;
  }
  w.patch_u16(count_at, uint32_t(records));
  // Listed heroes without a record stay known; the rest are gone.
  const std::size_t gone_at = w.size();
  w.u16(0);
  int gone = 0;
  for (std::size_t i = 0; i < nh; ++i) {
    // Clearing known_has makes the hero's next appearance a full record.
    if (!p.known_has[i] || listed_[i]) continue;
    w.u16(uint32_t(i));
    p.known_has[i] = 0;
    ++gone;
  }
  w.patch_u16(gone_at, uint32_t(gone));

  // The own block.
  {
    // This block describes the seat's own knight, even while the snapshot is centred on a watched
    // one.
    const Brawl::Hero& me = *sim->knights[std::size_t(p.hero)];
    const Sim::Unit* u = me.unit.get();
    w.u16(uint32_t(p.hero));
    w.u16(uint32_t(u ? round_c(u->hp, 0, 65535) : 0));
    w.u16(uint32_t(u ? round_c(u->max_hp, 0, 65535) : 0));
    // A scale of 85 puts 3.0 exactly at 255; 1.5 gives 127.
    w.u8(uint32_t(clampi(me.ammo * 85.0, 0, 255)));
    w.u8(uint32_t(trunc_c(me.power * 255.0, 0, 255)));
    w.u8(uint32_t(round_c(me.lock * 100.0, 0, 255)));
    // Rounded up so a cooldown nearly over is not shown as finished. The byte tops out at 12.75
    // seconds.
    w.u8(uint32_t(ceil_c(me.roll_cd * 20.0, 0, 255)));
    w.u8(uint32_t(round_c(me.rolling * 100.0, 0, 255)));
    w.u8(uint32_t(NetProto::angle_byte(std::atan2(double(me.roll_dir.y), double(me.roll_dir.x)))));
    w.u8(uint32_t(clampi(me.kits, 0, 255)));
    w.u8(uint32_t(clampi(me.boots, 0, 255)));
    put_word(w, me.tool);
    put_word(w, me.oath);
    w.u16(uint32_t(round_c(me.armor, 0, 65535)));
    w.u8(uint32_t(round_c(me.shield * 50.0, 0, 255)));
    w.u8(uint32_t(round_c(me.haste * 50.0, 0, 255)));
    w.u8(uint32_t(round_c(me.slow * 50.0, 0, 255)));
    w.u16(uint32_t(round_c(sim->walk_speed(me) * 100.0, 0, 65535)));
    w.i16(NetProto::q(me.walk.x));
    w.i16(NetProto::q(me.walk.y));
    w.i16(NetProto::q(me.push.x));
    w.i16(NetProto::q(me.push.y));
    // The cap of 600 keeps the value within 16 bits (60000) and also catches an infinite respawn
    // time, which round_c would turn into 0.
    w.u16(uint32_t(me.alive ? 0 : round_c(std::min(me.respawn_t, 600.0) * 100.0, 0, 65535)));
    w.u8(uint32_t(p.in_seq & 255));
    // Milliseconds since in_when, capped at 65535, sent next to the low byte of in_seq.
    w.u16(uint32_t(trunc_c((clock_ - p.in_when) * 1000.0, 0, 65535)));
    // The count goes first, so its test must match the one that skips relics in the loop below.
    // The position in me.relics is also the index into RELICS.
    int n = 0;
    for (int s : me.relics) n += s > 0 ? 1 : 0;
    w.u8(uint32_t(n));
    for (std::size_t r = 0; r < me.relics.size(); ++r) {
      if (me.relics[r] <= 0) continue;
      put_word(w, Brawl::RELICS[r].id);
      w.u8(uint32_t(clampi(me.relics[r], 0, 255)));
    }
  }

  // Pickups, by the area of interest only.
  {
    const std::size_t at = w.size();
    w.u16(0);
    int n = 0;
    in_range_.clear();
    for (const auto& pk : sim->pickups) {
      if (!within(pk->pos, centre, r2)) continue;
      // Full ids are kept here and in known_l; they are cut to 16 bits only when written.
      in_range_.push_back(pk->id);
      const int qx = NetProto::q(pk->pos.x), qy = NetProto::q(pk->pos.y);
      auto it = p.known_l.find(pk->id);
      if (it == p.known_l.end()) {
        w.u16(uint32_t(pk->id) & 0xffff);
        // 1 marks a full record, and the 0 further down marks a move with nothing but the new
        // place.
        w.u8(1);
        put_word(w, pk->kind);
        put_word(w, pk->spell);
        w.u8(uint32_t(clampi(pk->value, 0, 255)));
        w.i16(qx);
        w.i16(qy);
        p.known_l[pk->id] = {qx, qy};
        ++n;
      } else {
        const int dx = qx - it->second.first, dy = qy - it->second.second;
        if (dx * dx + dy * dy > POS_EPS * POS_EPS) {
          w.u16(uint32_t(pk->id) & 0xffff);
          w.u8(0);
          w.i16(qx);
          w.i16(qy);
          // Updated only when sent, so small shifts add up here too.
          it->second = {qx, qy};
          ++n;
        }
      }
    }
    w.patch_u16(at, uint32_t(n));
    std::sort(in_range_.begin(), in_range_.end());
    const std::size_t gat = w.size();
    w.u16(0);
    int g2 = 0;
    // Drops pickups that were taken as well as those now out of range. One that comes back into
    // range is sent in full again.
    for (auto it = p.known_l.begin(); it != p.known_l.end();) {
      if (std::binary_search(in_range_.begin(), in_range_.end(), it->first)) {
        ++it;
        continue;
      }
      w.u16(uint32_t(it->first) & 0xffff);
      ++g2;
      it = p.known_l.erase(it);
    }
    w.patch_u16(gat, uint32_t(g2));
  }

  // New shots, at most 255 a snapshot.
  {
    const std::size_t at = w.size();
    w.u8(0);
    int n = 0;
    for (const auto& s : sim->shots) {
      // Shots left over are not entered in known_s, so they get their turn in a later snapshot if
      // they still fly.
      if (n >= 255) break;
      const int64_t sid = s->id & 0xffff;
      // A shot is described once and not updated afterwards, which is why its record carries
      // direction, speed and what is left of its flight.
      if (p.known_s.count(sid)) continue;
      // A lobbed shot is judged by where it was thrown from, the others by where they are now.
      if (!within(s->lob ? s->from : s->pos, centre, r2)) continue;
      w.u16(uint32_t(sid));
      put_word(w, s->kind);
      w.u16(uint32_t(std::clamp(s->src, 0, 65535)));
      w.u8(uint32_t((s->lob ? BP::SHOT_LOBBED : 0) | (s->pierce ? BP::SHOT_PIERCING : 0)));
      NetProto::put_v2(w, s->pos);
      w.u16(uint32_t(BP::angle16(s->dir)));
      w.u8(uint32_t(round_c(s->speed * 4.0, 0, 255)));
      w.u16(uint32_t(round_c(s->left * 100.0, 0, 65535)));
      if (s->lob) {
        NetProto::put_v2(w, s->from);
        NetProto::put_v2(w, s->to);
        // The share of the flight done: 0.4 of 0.8 seconds gives 127. The floor of 0.01 avoids
        // dividing by zero.
        w.u8(uint32_t(trunc_c(s->t / std::max(s->dur, 0.01) * 255.0, 0, 255)));
        w.u8(uint32_t(round_c(s->dur * 50.0, 0, 255)));
      }
      p.known_s.insert(sid);
      ++n;
    }
    w.patch_u8(at, uint32_t(n));
    const std::size_t gat = w.size();
    w.u16(0);
    int g2 = 0;
    for (auto it = p.known_s.begin(); it != p.known_s.end();) {
      // Looks at the shots of the whole battle, not those in range, so a known shot that leaves
      // the area stays known until it ends. The list comes from _snapshots.
      if (std::binary_search(shot_ids_.begin(), shot_ids_.end(), *it)) {
        ++it;
        continue;
      }
      w.u16(uint32_t(*it));
      ++g2;
      it = p.known_s.erase(it);
    }
    w.patch_u16(gat, uint32_t(g2));
  }

  // World sections whose coarse key changed.
  {
    // Must follow the hero records, because the knights section uses listed_ as they left it.
    world_sections(p, listed_, sections_);
    const std::size_t at = w.size();
    w.u8(0);
    int n = 0;
    for (const Section* s : sections_) {
      const std::span<const uint8_t> key = s->key.view();
      auto it = p.known_w.find(s->tag);
      // A section without a remembered key has not been sent since the last whole snapshot, so it
      // goes out whatever its key is.
      if (it != p.known_w.end() && std::equal(it->second.begin(), it->second.end(), key.begin(), key.end())) continue;
      p.known_w[s->tag].assign(key.begin(), key.end());
      w.u8(s->tag);
      w.u16(uint32_t(s->data.size()));
      w.raw(s->data.view());
      ++n;
    }
    w.patch_u8(at, uint32_t(n));
  }

  // Events.
  w.u16(uint32_t(std::min<std::size_t>(chosen_.size(), 65535)));
  // The pointers lead into events, which _snapshots clears once the round is over.
  for (std::size_t i = 0; i < chosen_.size() && i < 65535; ++i) BP::put_event(w, *chosen_[i], BP::words());
  stats["events_sent"] += double(chosen_.size());
  return w.view();
}

}  // namespace qv
