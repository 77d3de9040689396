// Trail run: the snapshot a client mirrors, its adoption (network input, so
// every value is checked), the report and the points they carry.
#include <algorithm>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "sim/trail_ground.hpp"
#include "sim/trail_run.hpp"

namespace qv {

// Writes a trail run out as JSON and reads it back. snapshot and adopt share one set of keys, so a
// key renamed in one must be renamed in the other; for most keys adopt leaves the field alone when
// the value is missing or bad. to_wire and from_wire shift the camp count by one each way and have
// to be used as a pair. A position is a pair of numbers, bare or inside an object under "_v", and
// trail_point leaves out untouched unless both numbers pass.
bool trail_point(const Json& j, Vec2& out) {
  const Json* a = &j;
  if (j.is_object()) {
    auto it = j.find("_v");
    if (it == j.end()) return false;
    a = &*it;
  }
  if (!a->is_array() || a->size() != 2 || !(*a)[0].is_number() || !(*a)[1].is_number()) return false;
  const double x = (*a)[0].get<double>(), y = (*a)[1].get<double>();
  if (!m::is_finite(x) || !m::is_finite(y) || m::abs(x) > 1e6 || m::abs(y) > 1e6) return false;
  out = Vec2(x, y);
  return true;
}

Json trail_point_json(Vec2 p) { return Json::array({double(p.x), double(p.y)}); }

Json TrailRun::snapshot() const {
  Json s = Json::object();
  s["stage"] = stage;
  s["state"] = state;
  s["st"] = state_t;
  s["camps"] = camps_passed;
  s["mode"] = mode;
  s["mode_t"] = mode_t;
  Json& b = s["boons"] = Json::array();
  for (const Boon& o : boons) b.push_back(Json{{"type", o.type}, {"id", o.id}});
  s["picks"] = picks_left;
  s["rerolls"] = rerolls;
  s["paid_left"] = paid_left;
  s["rescued"] = rescued;
  s["raid_won"] = raid_won;
  s["revived"] = revived;
  s["raider"] = raider;
  s["cage"] = cage_id;
  s["boss"] = _boss;
  s["fury"] = _fury;
  s["outcome"] = outcome;
  s["cleared"] = cleared;
  s["payout"] = payout;
  s["kills"] = kills;
  s["seconds"] = seconds;
  s["speed"] = speed;
  Json& bl = s["bless"] = Json::object();
  for (const auto& [id, n] : me().bless) bl[id] = n;
  // An empty object stands for no ground; adopt skips it, so a ground the reader already has
  // stays.
  s["ground"] = ground ? ground->snapshot() : Json::object();
  return s;
}

// Not all or nothing: good values are stored as they are met, even when the result is false
// because another one was refused. Order matters for cleared, which takes its default from stage
// and outcome.
bool TrailRun::adopt(const Json& s) {
  if (!s.is_object()) {
    log::f("TRAIL", "run snapshot is not a record; ignored");
    return false;
  }
  std::string bad;
  auto refuse = [&](const std::string& what) {
    if (bad.empty()) bad = what;
  };
  // A whole number in range, or the field kept.
  auto whole = [&](const char* key, int64_t lo, int64_t hi, auto& field) {
    auto it = s.find(key);
    if (it == s.end()) return;
    const Json& v = *it;
    if (v.is_number()) {
      const double d = v.get<double>();
      // The tests run on the double before the cast, so a fraction, a NaN or a number out of range
      // never reaches it: for camps 2.0 passes, while 2.5 and 3 are refused.
      if (m::is_finite(d) && d == m::floor(d) && d >= double(lo) && d <= double(hi)) {
        field = static_cast<std::remove_reference_t<decltype(field)>>(d);
        return;
      }
    }
    refuse(key);
  };
  auto real = [&](const char* key, double lo, double hi, double& field) {
    auto it = s.find(key);
    if (it == s.end()) return;
    if (it->is_number()) {
      const double d = it->get<double>();
      if (m::is_finite(d) && d >= lo && d <= hi) {
        field = d;
        return;
      }
    }
    refuse(key);
  };
  auto flag = [&](const char* key, bool& field) {
    auto it = s.find(key);
    if (it == s.end()) return;
    if (it->is_boolean()) {
      field = it->get<bool>();
    } else {
      refuse(key);
    }
  };
  auto word = [&](const char* key, std::initializer_list<std::string_view> ok, std::string& field) {
    auto it = s.find(key);
    if (it == s.end()) return;
    if (it->is_string() && std::find(ok.begin(), ok.end(), it->get<std::string>()) != ok.end()) {
      field = it->get<std::string>();
    } else {
      refuse(key);
    }
  };

  whole("stage", 0, STAGES, stage);
  if (auto it = s.find("state"); it != s.end()) {
    const bool known = it->is_string() && std::find(STATES.begin(), STATES.end(), it->get<std::string>()) != STATES.end();
    if (known) {
      state = it->get<std::string>();
    } else {
      refuse("state");
    }
  }
  real("st", 0.0, 1e7, state_t);
  whole("camps", 0, 2, camps_passed);
  word("mode", {"", "dark", "survive", "treasure"}, mode);
  real("mode_t", 0.0, 60.0, mode_t);
  if (auto it = s.find("boons"); it != s.end()) {
    if (it->is_array()) {
      std::vector<Boon> list;
      for (const Json& o : *it) {
        // Three valid entries fill the list; anything after them is refused and those three stay.
        if (list.size() >= 3) {
          refuse("boons");
          break;
        }
        const std::string type = json_str(o, "type", ""), id = json_str(o, "id", "");
        const bool ok = (type == "fighter" && Defs::UNITS.has(id)) || (type == "bless" && blessing(id));
        if (ok) {
          list.push_back({type, id});
        } else {
          refuse("boons");
        }
      }
      boons = std::move(list);
    } else {
      refuse("boons");
    }
  }
  // Reset first, unlike its neighbours, so a missing or bad value gives 1 and not the old count.
  picks_left = 1;
  whole("picks", 0, 3, picks_left);
  whole("rerolls", 0, 9, rerolls);
  whole("paid_left", 0, PAID_REROLLS, paid_left);
  flag("rescued", rescued);
  flag("raid_won", raid_won);
  flag("revived", revived);
  int64_t rd = -1;
  whole("raider", -1, 1 << 20, rd);
  // A raider must be another squad that exists here. An index past the squads, or the player's
  // own, becomes -1 without being refused, and so does a missing key.
  raider = (rd >= 0 && rd < int64_t(sim.squads.size()) && rd != player) ? int(rd) : -1;
  whole("cage", -1, int64_t(1) << 50, cage_id);
  whole("boss", -1, int64_t(1) << 50, _boss);
  flag("fury", _fury);
  word("outcome", {"", "won", "banked", "lost"}, outcome);
  // The default for a snapshot without the key: lost at stage 3 gives 2, won or banked at stage 3
  // gives 3, and lost at stage 0 stays at 0.
  cleared = outcome == "lost" ? std::max(0, stage - 1) : stage;
  whole("cleared", 0, STAGES, cleared);
  whole("payout", 0, 1 << 30, payout);
  whole("kills", 0, 1 << 30, kills);
  real("seconds", 0.0, 1e7, seconds);
  // Read into a copy, so that a changed speed goes through _speed and an unchanged one calls
  // nothing.
  double sp = speed;
  real("speed", 0.0, 4.0, sp);
  if (sp != speed) _speed(sp);
  if (auto it = s.find("bless"); it != s.end()) {
    if (it->is_object()) {
      std::map<std::string, int> table;
      for (auto b = it->begin(); b != it->end(); ++b) {
        const Blessing* row = blessing(b.key());
        if (!row || !b.value().is_number() || !m::is_finite(b.value().get<double>())) {
          refuse("bless");
          continue;
        }
        // Clamped before the cast to int, so a huge count cannot overflow it. With a max of 3, 2.7
        // becomes 2 and 9 becomes 3; zero or less drops the entry without refusing it.
        const int n = int(std::clamp<double>(m::floor(b.value().get<double>()), 0.0, double(row->max)));
        if (n > 0) table[b.key()] = n;
      }
      // The table is replaced whole, so a blessing missing from the snapshot is lost here too.
      me().bless = std::move(table);
    } else {
      refuse("bless");
    }
  }
  if (auto it = s.find("ground"); it != s.end() && !it->is_object()) {
    refuse("ground");
  } else if (it != s.end() && !it->empty()) {
    if (!ground) ground = std::make_unique<TrailGround>(*this);
    std::string why;
    if (!ground->adopt(*it, &why)) refuse("ground." + why);
  }
  if (!bad.empty()) {
    log::f("TRAIL", "run snapshot: bad \"%s\" kept or dropped", bad);
    return false;
  }
  return true;
}

Json TrailRun::to_wire(Json snap) {
  if (snap.is_object()) snap["camps"] = json_int(snap, "camps", 0) + 1;
  return snap;
}

Json TrailRun::from_wire(Json snap) {
  // A missing count reads as 1 and so becomes 0; the floor keeps a 0 on the wire from turning into
  // -1, which adopt would refuse.
  if (snap.is_object()) snap["camps"] = std::max<int64_t>(0, json_int(snap, "camps", 1) - 1);
  return snap;
}

Json TrailRun::report() const {
  Json r = Json::object();
  r["chapter"] = chapter->id;
  r["stage"] = outcome == "won" ? STAGES : stage;
  r["cleared"] = cleared;
  r["outcome"] = outcome;
  r["bag"] = bag();
  r["payout"] = payout;
  r["rescued"] = rescued;
  r["raid_won"] = raid_won;
  r["revived"] = revived;
  r["kills"] = kills;
  r["seconds"] = int64_t(m::floor(seconds));
  r["daily"] = daily;
  r["score"] = score();
  Json& ro = r["roster"] = Json::array();
  for (const auto& [id, fused] : _roster) ro.push_back(Json::array({id, fused}));
  r["run"] = json_str(cfg, "run", "");
  return r;
}

}  // namespace qv
