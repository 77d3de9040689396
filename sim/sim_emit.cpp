// Squad battle: the battle's own event kinds, each written with its keys in
// one fixed order, so every screen, the match server and the trail read the
// same records.
#include "sim/sim.hpp"

namespace qv {

// Starts a record and hands it back for its keys to be chained on. Use the reference at once: the
// next emit may move the list's storage or, after the end, overwrite _discard.
Sim::Event& Sim::emit(std::string_view kind) {
  if (over) {
    // After "over" the battle writes nothing more.
    _discard = Event(kind);
    // Callers need no check of their own: their keys go into a throw-away record.
    return _discard;
  }
  events.emplace_back();
  Event& e = events.back();
  // Set before the caller's keys, so it comes first; BattleEvent::kind() reads this key.
  e.set("t", kind);
  return e;
}

// Neither emit nor the ev_ functions consult this table, so a key changed in one of them must be
// changed here too. "t" is not listed. "die_silent", "warn_line" and "warn_ring" are names of this
// table alone: the records themselves carry "die" or "warn" as "t". The table is built on the
// first call and shared afterwards.
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>>& Sim::event_keys() {
  static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> k = {
      {"join", {"id", "squad", "def"}},
      {"fuse", {"id", "squad", "def", "pos"}},
      {"die", {"id", "pos", "def", "team", "by"}},
      {"die_silent", {"id", "pos", "def", "team", "silent"}},
      {"monster", {"id", "def"}},
      {"hit", {"id", "dmg", "pos", "by", "team", "src"}},
      {"veteran", {"id"}},
      {"stun", {"id", "pos"}},
      {"slam", {"pos", "radius", "proj"}},
      {"thrust", {"from", "to"}},
      {"heal_pulse", {"id"}},
      {"rampage", {"squad", "pos"}},
      {"spell", {"spell", "pos", "radius", "squad"}},
      {"power", {"kind", "squad"}},
      {"blast", {"pos", "radius", "fx"}},
      {"warn_line", {"kind", "pos", "to", "width", "delay"}},
      {"warn_ring", {"kind", "pos", "radius", "delay"}},
      {"summon", {"pos", "radius"}},
      {"boss", {"pos"}},
      {"event", {"kind", "pos", "chest"}},
      {"mine_open", {}},
      {"mine_boom", {}},
      {"flood", {"squad", "time"}},
      {"flood_left", {}},
      {"drop", {"id", "kind"}},
      {"pickup_gone", {"id"}},
      {"collect", {"kind", "squad", "pos", "value"}},
      {"chest_open", {"chest", "squad"}},
      {"chest_ready", {"chest"}},
      {"cache_ready", {"pos", "kind"}},
      {"cache_taken", {"pos", "kind"}},
      {"bust", {"squad", "pos", "by"}},
      {"over", {}},
  };
  return k;
}

void Sim::ev_join(const Unit& u, int squad) {
  emit("join").set("id", u.id).set("squad", squad).set("def", u.def_id);
}
void Sim::ev_fuse(const Unit& u, int squad) {
  emit("fuse").set("id", u.id).set("squad", squad).set("def", u.def_id).set("pos", u.pos);
}
// _kill writes this before it creates split children, so the parent's record comes ahead of
// anything they cause. "by" is the team of the last hit, which need not be a squad.
void Sim::ev_die(const Unit& u) {
  emit("die")
      .set("id", u.id)
      .set("pos", u.pos)
      .set("def", u.def_id)
      .set("team", u.team)
      .set("by", u.last_hit_team);
}
// The same kind as ev_die, with "silent" in place of "by"; a reader of "die" must expect that "by"
// is absent.
void Sim::ev_die_silent(const Unit& u) {
  emit("die")
      .set("id", u.id)
      .set("pos", u.pos)
      .set("def", u.def_id)
      .set("team", u.team)
      .set("silent", true);
}
void Sim::ev_monster(const Unit& m) { emit("monster").set("id", m.id).set("def", m.def_id); }
// dmg is the amount after all of _damage's factors. Hits thrown back by spikes or thorns are
// written before the hit that caused them, because _damage recurses ahead of its own event; a
// unit's "die" follows its last hit.
void Sim::ev_hit(const Unit& body, double dmg, int by, std::string_view src) {
  emit("hit")
      .set("id", body.id)
      .set("dmg", dmg)
      .set("pos", body.pos)
      .set("by", by)
      .set("team", body.team)
      .set("src", src);
}
void Sim::ev_veteran(const Unit& u) { emit("veteran").set("id", u.id); }
// Written for stunning attacks; the freeze spell writes a single "spell" record instead of one of
// these per unit.
void Sim::ev_stun(const Unit& u) { emit("stun").set("id", u.id).set("pos", u.pos); }
// A burst writes this ahead of its hits, while a thrust's record follows the hits of its line.
void Sim::ev_slam(Vec2 pos, double radius, std::string_view proj) {
  emit("slam").set("pos", pos).set("radius", radius).set("proj", proj);
}
void Sim::ev_thrust(Vec2 from, Vec2 to) { emit("thrust").set("from", from).set("to", to); }
void Sim::ev_heal_pulse(const Unit& healer) { emit("heal_pulse").set("id", healer.id); }
void Sim::ev_rampage(int squad, Vec2 pos) { emit("rampage").set("squad", squad).set("pos", pos); }
// For fire and freeze the radius is the one the effect used. Heal and rage pass a fixed 3.0,
// although they work on the squad at any distance.
void Sim::ev_spell(std::string_view spell, Vec2 pos, double radius, int squad) {
  emit("spell").set("spell", spell).set("pos", pos).set("radius", radius).set("squad", squad);
}
// Returns the record so that the caller can append keys of its own after these two; the limits on
// emit's reference apply.
Sim::Event& Sim::ev_power(std::string_view kind, int squad) {
  return emit("power").set("kind", kind).set("squad", squad);
}
void Sim::ev_blast(Vec2 pos, double radius, std::string_view fx) {
  emit("blast").set("pos", pos).set("radius", radius).set("fx", fx);
}
// The start of the line is stored as "pos", the same key the ring uses for its centre; "kind"
// tells the two shapes apart.
void Sim::ev_warn_line(Vec2 from, Vec2 to, double width, double delay) {
  emit("warn")
      .set("kind", "line")
      .set("pos", from)
      .set("to", to)
      .set("width", width)
      .set("delay", delay);
}
void Sim::ev_warn_ring(Vec2 pos, double radius, double delay) {
  emit("warn").set("kind", "ring").set("pos", pos).set("radius", radius).set("delay", delay);
}
void Sim::ev_summon(Vec2 pos, double radius) {
  emit("summon").set("pos", pos).set("radius", radius);
}
void Sim::ev_boss(Vec2 pos) { emit("boss").set("pos", pos); }
void Sim::ev_event(std::string_view kind, Vec2 pos, int chest) {
  emit("event").set("kind", kind).set("pos", pos).set("chest", chest);
}
void Sim::ev_mine_open() { emit("mine_open"); }
void Sim::ev_mine_boom() { emit("mine_boom"); }
// The release time is stored under the plain key "time".
void Sim::ev_flood(int squad, double release_time) {
  emit("flood").set("squad", squad).set("time", release_time);
}
void Sim::ev_flood_left() { emit("flood_left"); }
void Sim::ev_drop(const Pickup& p) { emit("drop").set("id", p.id).set("kind", p.kind); }
// Carries the id alone, so a reader that needs the kind must have kept it from the "drop" record.
void Sim::ev_pickup_gone(const Pickup& p) { emit("pickup_gone").set("id", p.id); }
void Sim::ev_collect(std::string_view kind, int squad, Vec2 pos, int value) {
  emit("collect").set("kind", kind).set("squad", squad).set("pos", pos).set("value", value);
}
void Sim::ev_chest_open(int chest, int squad) {
  emit("chest_open").set("chest", chest).set("squad", squad);
}
void Sim::ev_chest_ready(int chest) { emit("chest_ready").set("chest", chest); }
// A cache has no id in its records: place and kind together identify it, here and in
// ev_cache_taken.
void Sim::ev_cache_ready(Vec2 pos, std::string_view kind) {
  emit("cache_ready").set("pos", pos).set("kind", kind);
}
void Sim::ev_cache_taken(Vec2 pos, std::string_view kind) {
  emit("cache_taken").set("pos", pos).set("kind", kind);
}
// "by" is NOBODY when _bust found no living squad to credit.
void Sim::ev_bust(int squad, Vec2 pos, int by) {
  emit("bust").set("squad", squad).set("pos", pos).set("by", by);
}

}  // namespace qv
