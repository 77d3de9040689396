// Arena score side: pickups and the gem mine, spilling, the hold and the end
// of every mode, the holders shown, and the result order.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"

namespace qv {

// The kind goes into kind, while a relic or tool id goes into spell, where can_take and _gems look
// for it. The angle is drawn even at speed zero, so each call uses up one random number. The
// returned handle shares the pickup with the list, which lets the caller still adjust it.
Brawl::PickupRef Brawl::_gem(Vec2 at, double speed, int value, std::string_view kind,
                             std::string_view relic) {
  auto p = std::make_shared<Pickup>();
  p->id = _next_id++;
  p->kind = std::string(kind);
  p->spell = std::string(relic);
  p->value = value;
  p->pos = at;
  const double a = rng.randf() * m::TAU;
  p->vel = Vec2(m::cos(a), m::sin(a)) * speed;
  pickups.push_back(p);
  _emit("gem").set("id", p->id).set("pos", at);
  return p;
}

void Brawl::_spill(Hero& o, int n) {
  // Clamping to the gems held keeps the count from going negative. Each gem taken off the hero
  // becomes one pickup, and without a unit nothing is taken, since there is no place to drop it.
  n = std::min(n, o.gems);
  if (n <= 0 || !o.unit) return;
  o.gems -= n;
  const Vec2 at = o.unit->pos;
  for (int i = 0; i < n; ++i) {
    const double speed = 2.5 + rng.randf() * 2.5;
    _gem(at, speed);
  }
}

void Brawl::_gems(double dt) {
  if (mode == "gems") {
    _gem_t -= dt;
    if (_gem_t <= TIME_EPS) {
      // The clock restarts even when the floor is too full for another gem, so a skipped gem is
      // dropped rather than saved up for later.
      _gem_t = gem_every;
      if (int(pickups.size()) < GEM_LOOSE) {
        const double a = rng.randf() * m::TAU;
        const Vec2 out(m::cos(a), m::sin(a));
        // The speed of zero is only a placeholder; the next line sends the gem further out along
        // the same ray it was placed on.
        PickupRef g = _gem(map.centre + out * 2.9, 0.0);
        g->vel = out * (3.5 + rng.randf() * 2.0);
        _emit("mine").set("pos", map.centre);
      }
    }
  }
  // Exponential decay makes the slowing independent of step length: two steps of dt / 2 multiply
  // to the same factor as one of dt.
  const double slow = m::exp(-PICK_FRICTION * dt);
  for (std::size_t i = 0; i < pickups.size();) {
    Pickup& p = *pickups[i];
    p.age += dt;
    if (p.vel.length() > 0.05) {
      const Vec2 next = p.pos + p.vel * dt;
      // A blocked pickup turns back without moving, so it stays at its last free position and
      // cannot end up inside a wall.
      if (map.blocked(next, 0.35, true) || (idea == "ford" && map.in_deep(next, 0.35)))
        p.vel = p.vel * -PICK_BOUNCE;
      else
        p.pos = next;
      p.vel = p.vel * slow;
    }
    Hero* taker = nullptr;
    // Fresh pickups can't be taken yet, which gives spilled gems time to fly clear of the knight
    // who dropped them.
    if (p.age > PICK_AGE) {
      double best = TAKE_R * TAKE_R;
      for (std::size_t k = 0; k < knights.size(); ++k) {
        Hero& h = *knights[k];
        if (!h.alive || h.down || !h.unit || airborne(h)) continue;
        const double d2 = h.unit->pos.distance_squared_to(p.pos);
        if (d2 > best || !can_take(h, p)) continue;
        // The nearest knight with room wins. The second clause admits someone exactly at TAKE_R,
        // and on equal distances the earlier knight in the list keeps the claim.
        if (d2 < best || (!taker && d2 <= best)) {
          best = d2;
          taker = &h;
        }
      }
    }
    if (!taker) {
      ++i;
      continue;
    }
    Hero& h = *taker;
    h.taken += 1;
    if (p.value == STAR_MARK && p.kind != "gem") h.stars += 1;
    if (p.kind == "heart") {
      h.kits += 1;
    } else if (p.kind == "tool") {
      h.tool = p.spell;
    } else if (p.kind == "relic") {
      h.boost += 1;
      h.gathered += 1;
      if (p.spell == "armor") {
        h.armor = std::min(ARMOR * 3.0, h.armor + ARMOR);
      } else {
        for (std::size_t r = 0; r < RELICS.size(); ++r)
          if (RELICS[r].id == p.spell) h.relics[r] += 1;
        if (p.spell == "vigor") {
          // The gain is a share of the kit's base health, so repeated vigor adds equal amounts
          // instead of compounding. Health rises along with the maximum: 60 of 100 with a gain of
          // 10 becomes 70 of 110.
          const double more = VIGOR * h.kit.hp;
          h.unit->max_hp += more;
          h.unit->hp = std::min(h.unit->max_hp, h.unit->hp + more);
        }
      }
    } else if (p.kind == "gem") {
      h.gems += 1;
    }
    _emit("take")
        .set("id", p.id)
        .set("hero", h.idx)
        .set("pos", p.pos)
        .set("power", false)
        .set("what", p.kind)
        .set("relic", p.spell);
    // The event must be built before this, because p refers to the pickup being removed. The index
    // stays put, as the next pickup moves into this slot.
    pickups.erase(pickups.begin() + std::ptrdiff_t(i));
  }
}

void Brawl::_end_check(double dt) {
  auto finish = [&](int who, int a, int b) {
    over = true;
    winner = who;
    _emit("over").set("winner", who).set("gems", BattleEvent::Value(Json::array({a, b})));
  };
  if (mode == "gems") {
    const int a = team_gems(0), b = team_gems(1);
    // Leading takes both GOAL gems and strictly more than the other side. If both stand level at
    // GOAL the leader is -1, which breaks a running hold.
    const int leader = a >= GOAL && a > b ? 0 : b >= GOAL && b > a ? 1 : -1;
    if (leader != hold_team) {
      hold_team = leader;
      // Any change of leader restores the full hold, so time held earlier doesn't carry over.
      hold_left = hold;
      _emit("hold").set("team", leader);
    } else if (leader >= 0) {
      hold_left -= dt;
      if (hold_left <= TIME_EPS) {
        finish(leader, a, b);
        return;
      }
    }
    if (!_due(match_time)) return;
    // A level score plays on until OVERTIME has also run out, and the first lead in that span ends
    // the match at once. Still level after that, the winner is -1.
    if (a == b && time < match_time + OVERTIME - TIME_EPS) {
      if (!overtime) {
        overtime = true;
        _emit("overtime");
      }
      return;
    }
    finish(a == b ? -1 : (a > b ? 0 : 1), a, b);
    return;
  }
  if (!duo) {
    if (standing() + returning() > 1) return;
    int who = -1;
    for (std::size_t i = 0; i < knights.size(); ++i)
      if (knights[i]->alive) {
        knights[i]->place = 1;
        who = knights[i]->idx;
      }
    // With nobody alive, the win goes to a knight already given first place; if there is none, who
    // stays -1.
    if (who < 0)
      for (std::size_t i = 0; i < knights.size(); ++i)
        if (knights[i]->place == 1) who = knights[i]->idx;
    finish(who, 0, 0);
    return;
  }
  if (sides_left() > 1) return;
  const Hero* w = nullptr;
  for (std::size_t i = 0; i < knights.size(); ++i) {
    const Hero& k = *knights[i];
    if (!k.alive) continue;
    // Takes the first living knight, but lets one on their feet replace one who is down.
    if (!w || (w->down && !k.down)) w = &k;
  }
  int who = -1;
  if (w) {
    who = w->idx;
    // Here idx serves as a position in knights, so the two must match. The mate shares first
    // place, alive or not.
    knights[size_t(who)]->place = 1;
    if (Hero* m = mate_of(who)) m->place = 1;
  } else {
    for (std::size_t i = 0; i < knights.size() && who < 0; ++i)
      if (knights[i]->place == 1) who = knights[i]->idx;
  }
  finish(who, 0, 0);
}

void Brawl::_count_shows() {
  if (mode != "gems" || over || hold_team < 0) return;
  for (std::size_t i = 0; i < knights.size(); ++i) {
    Hero& k = *knights[i];
    if (k.team == hold_team && k.alive && k.gems > 0) k.reveal = std::max(k.reveal, COUNT_SHOW);
  }
}

std::vector<int> Brawl::ranking() const {
  std::vector<int> out;
  for (std::size_t i = 0; i < knights.size(); ++i) out.push_back(knights[i]->idx);
  if (mode == "last") {
    // A place below 1 counts as first. Equal places are split by more kos, and the stable sort
    // then keeps list order.
    auto place = [&](int i) { return std::max(1, knights[size_t(i)]->place); };
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
      if (place(a) != place(b)) return place(a) < place(b);
      return knights[size_t(a)]->kos > knights[size_t(b)]->kos;
    });
  } else {
    auto score = [&](int i) {
      const Hero& k = *knights[size_t(i)];
      // For example, 2 kos, 300 dealt, no healing and 1 pickup give 3000 + 300 + 600 = 3900.
      return k.kos * 1500.0 + k.dealt + k.healed + k.taken * 600.0;
    };
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return score(a) > score(b); });
  }
  return out;
}

}  // namespace qv
