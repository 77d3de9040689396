// Who sees whom: cover (reeds, smoke, the sand wall), the dark of last mode
// and being out of the fight. Asked on demand; nothing is kept per step.
#include "sim/brawl.hpp"

namespace qv {

bool Brawl::sees(int team, int idx) const {
  const Hero* h = hero(idx);
  if (!h) return false;
  if (h->team == team) return true;
  if (!h->alive) return false;
  if (h->is_prop()) return true;
  if (h->falling > 0.0 || h->under > 0.0) return false;
  if (h->reveal > 0.0) return true;
  if (duo && team >= 0 && team < LAST) {
    if (h->team == (team ^ 1)) return true;
    if (_eyes(team, idx)) return true;
    const Hero* mate = hero(team ^ 1);
    return mate && mate->alive && _eyes(team ^ 1, idx);
  }
  return _eyes(team, idx);
}

bool Brawl::_eyes(int team, int idx) const {
  const Hero* h = hero(idx);
  if (!h || !h->unit) return false;
  const Vec2 at = h->unit->pos;
  const bool last = mode == "last";
  // In last mode a knight looks for himself; any other side looks together.
  const Hero* o = last && team >= 0 && size_t(team) < knights.size() ? knights[size_t(team)].get()
                                                                      : nullptr;
  if (o) {
    const bool falcon = o->oath == "falcon";
    const double d2 = o->unit ? at.distance_squared_to(o->unit->pos) : MapData::INF;
    if (sight < 500.0 && o->alive) {
      double far = sight * (falcon ? OATH_FALCON_SIGHT : 1.0);
      if (d2 > far * far) return false;
    }
    if (!h->in_bush) return true;
    double near = falcon ? OATH_FALCON_NEAR : BUSH_NEAR;
    return o->alive && d2 <= near * near;
  }
  if (!h->in_bush) return true;
  for (size_t i = 0; i < knights.size(); ++i) {
    const Hero& k = *knights[i];
    if (k.team != team || !k.alive || !k.unit) continue;
    if (at.distance_squared_to(k.unit->pos) <= BUSH_NEAR * BUSH_NEAR) return true;
  }
  return false;
}

}  // namespace qv
