// The arena's event vocabulary: every kind with its keys in their fixed order,
// the keys that "power" and "tool" add by variant, and the check that an event
// carries exactly those.
#include <algorithm>

#include "sim/brawl.hpp"

namespace qv {

using E = Brawl::EventSpec;

// Each row is a kind, the keys that must follow "t" in this order, then an optional key that may
// trail them, and a last flag that keeps the row out of rule_kinds. event_fits compares position
// by position, so the set calls after an _emit have to run in the row's order: "stun" is emitted
// as id, then hero. "emote" stands twice because its two shapes carry mood or word. The "power"
// and "tool" rows hold just the keys their variants share.
constexpr std::array<E, 76> Brawl::EVENTS = {{
    {"fire", {"hero", "id", "kind", "dir"}},
    {"swing", {"hero", "pos", "dir", "range", "arc", "heavy"}},
    {"thrust", {"hero", "from", "to"}},
    {"lob", {"id", "to", "radius", "time", "team"}},
    {"power", {"kind", "squad", "hero", "id"}},
    {"stun", {"id", "hero"}},
    {"heal", {"id", "hero", "amount", "pos"}},
    {"blocked", {"id", "hero", "pos"}},
    {"dodged", {"id", "hero", "pos"}},
    {"ambush", {"hero", "on", "pos"}},
    {"stand", {"hero", "id", "pos"}},
    {"hit", {"id", "hero", "pos", "dmg", "plate", "by", "src"}},
    {"down", {"hero", "id", "by", "pos", "time"}},
    {"lift", {"hero", "by", "id", "pos"}},
    {"lift_break", {"hero", "by", "pos"}},
    {"die", {"id", "hero", "team", "by", "pos", "def", "gems", "npc"}},
    {"emote", {"hero", "mood"}},
    {"crown", {"hero"}},
    {"crown_fall", {"hero", "by", "pos"}},
    {"vendetta", {"hero", "on", "time"}},
    {"vendetta_end", {"hero"}},
    {"avenged", {"hero", "on", "by"}},
    {"duel", {}},
    {"jar", {"pos", "by"}},
    {"roll", {"hero", "id", "pos", "dir"}},
    {"kit", {"hero", "id", "pos"}},
    {"tool", {"what", "hero", "id", "pos"}},
    {"restack", {"hero", "id", "pos", "npc"}},
    {"snare", {"id", "hero", "by", "pos"}},
    {"snare_gone", {"id"}},
    {"sand_warn", {"in", "way"}},
    {"sand_in", {"way"}},
    {"sand_out", {}},
    {"wind", {"hero", "id", "from", "to", "time"}},
    {"blast", {"pos", "radius", "fx"}},
    {"shot_end", {"id", "pos", "kind", "wall"}, "hit"},
    {"gem", {"id", "pos"}},
    {"mine", {"pos"}},
    {"take", {"id", "hero", "pos", "power", "what", "relic"}},
    {"hold", {"team"}},
    {"overtime", {}},
    {"over", {"winner", "gems"}},
    {"oath", {"hero", "oath"}},
    {"storm_warn", {"zone", "in"}},
    {"storm_close", {"zone"}},
    {"drop_warn", {"pos", "in"}},
    {"drop_land", {"hero", "pos"}, "caravan"},
    {"dusk", {"time"}},
    {"night", {}},
    {"mood_warn", {"what", "in"}},
    {"mood", {"what", "time"}},
    {"mood_end", {"what"}},
    {"star_warn", {"pos", "radius", "time"}},
    {"star", {"pos", "radius"}},
    {"back", {"hero", "id", "pos"}, "sky"},
    {"land", {"hero", "id", "pos"}},
    {"wind_land", {"hero", "id", "pos"}},
    {"shock", {"hero", "pos", "radius"}},
    {"plate", {"hero", "id", "pos"}},
    {"tunnel_down", {"hero", "id", "pos", "to", "pair", "time"}},
    {"tunnel_rumble", {"hero", "pos", "pair"}},
    {"tunnel_up", {"hero", "id", "pos", "from", "pair"}},
    {"channel_shut", {"pair"}},
    {"caravan_go", {"pos"}},
    {"caravan_stop", {"stop", "pos"}},
    {"caravan_turn", {"pos"}},
    {"caravan_fill", {"heroes", "pos"}},
    {"caravan_last", {"pos"}},
    {"caravan_end", {"pos"}},
    {"caravan_gone", {"pos", "loads"}},
    {"flood_warn", {"by", "in", "pos"}},
    {"flood_open", {"by"}},
    {"flood_left", {}},
    {"swept", {"hero", "pos"}},
    {"landing", {"at"}, "", true},
    {"emote", {"hero", "word"}, "", true},
}};

// Keys that come after id in a "power" event, picked by the value of its "kind". They mirror the
// chain at the end of _do_super, so a super added or changed there needs its row here or
// event_fits turns the event away. A slam reads t, kind, squad, hero, id, pos, radius, fx.
constexpr std::array<Brawl::VariantSpec, 10> Brawl::POWER_KEYS = {{
    {"dash", {"from", "to", "width"}},
    {"dive", {"from", "to", "width"}},
    {"slam", {"pos", "radius", "fx"}},
    {"volley", {"pos", "radius", "delay", "fx", "from"}},
    {"net", {"pos", "radius", "from", "time"}},
    {"mend", {"pos", "radius"}},
    {"sprint", {"pos", "radius"}},
    {"rally", {"pos", "radius"}},
    {"guard", {"pos", "radius", "time"}},
    {"bargain", {"pos", "radius", "dir"}},
}};

// The same for "tool", picked by the value of "what" and placed after pos.
constexpr std::array<Brawl::VariantSpec, 4> Brawl::TOOL_KEYS = {{
    {"smoke", {"radius", "time"}},
    {"flask", {"to", "radius", "time"}},
    {"snare", {"snare"}},
    {"horn", {"radius", "heard"}},
}};

// Kinds in table order, without the rows flagged as the server's. "emote" comes out once, through
// its mood row.
std::vector<std::string_view> Brawl::rule_kinds() {
  std::vector<std::string_view> out;
  for (const auto& e : EVENTS)
    if (!e.server) out.push_back(e.kind);
  return out;
}

namespace {

// Linear search of a variant table; null for a word it does not hold, which event_fits treats as a
// misfit.
template <std::size_t N>
const Brawl::VariantSpec* variant(const std::array<Brawl::VariantSpec, N>& t, std::string_view w) {
  for (const auto& v : t)
    if (v.what == w) return &v;
  return nullptr;
}

// Keys of e from position `at` on match `want` exactly, with an optional
// trailing conditional key.
bool keys_match(const Brawl::Event& e, std::size_t at, const std::vector<std::string_view>& want,
                std::string_view cond) {
  std::size_t n = e.size();
  // This test has to come before the subtraction below, which is unsigned and would wrap for an
  // event with too few keys.
  if (n < at + want.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (e.at(at + i).key != want[i]) return false;
  std::size_t rest = n - at - want.size();
  if (rest == 0) return true;
  // One spare key at most, and it must be the row's conditional one. A "shot_end" has t and four
  // keys; with a sixth key the rest is 1 and passes if that key is "hit".
  return rest == 1 && !cond.empty() && e.at(n - 1).key == cond;
}

}  // namespace

bool Brawl::event_fits(const Event& e) {
  if (e.size() == 0 || e.at(0).key != "t") return false;
  std::string_view kind = e.kind();
  for (const auto& spec : EVENTS) {
    if (spec.kind != kind) continue;
    // Copied into a vector because a variant's keys may be added behind the shared ones.
    std::vector<std::string_view> want(spec.keys.begin(), spec.keys.end());
    if (kind == "power" || kind == "tool") {
      const VariantSpec* v = kind == "power" ? variant(POWER_KEYS, e.str("kind"))
                                             : variant(TOOL_KEYS, e.str("what"));
      // An unknown variant fails at once, since no other row could describe it.
      if (!v) return false;
      want.insert(want.end(), v->keys.begin(), v->keys.end());
    }
    // The two "emote" shapes share the kind: either may fit.
    if (keys_match(e, 1, want, spec.cond)) return true;
  }
  // Reached when the kind is not in the table or none of its rows matched.
  return false;
}

}  // namespace qv
