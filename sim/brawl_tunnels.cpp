// The town's tunnels: a knight who steps onto an open mouth goes under and
// comes up at the pair's other mouth; a pair shuts once the storm leaves
// either mouth outside.
#include <algorithm>

#include "sim/brawl.hpp"

namespace qv {

// The sign test must come before the cast: a negative i would wrap to a huge size_t. With the
// tunnels off, the answer is false whatever the flags hold.
bool Brawl::channel_open(int i) const {
  return aflaj && i >= 0 && size_t(i) < channels.size() && channels[size_t(i)];
}

void Brawl::_channels() {
  for (size_t i = 0; i < channels.size() && i < map.aflaj.size(); ++i) {
    const bool open = safe(map.aflaj[i].a) && safe(map.aflaj[i].b);
    // channels[i] still holds the previous answer here, so the event marks the change from open to
    // shut and is not repeated while the pair stays shut.
    if (channels[i] && !open) _emit("channel_shut").set("pair", int(i));
    channels[i] = open;
  }
}

void Brawl::_mouths(Hero& h, double dt) {
  Unit& u = *h.unit;
  h.tunnel_cd = std::max(0.0, h.tunnel_cd - dt);
  const int n = map.mouth_near(u.pos, MapData::MOUTH_R + 0.7);
  if (n < 0) {
    // Arming takes a spot beyond the wider ring of MOUTH_R + 0.7. Between the two rings nothing
    // changes, so jitter at the rim cannot re-arm a mouth.
    h.mouth_armed = true;
    return;
  }
  const Vec2 at = map.mouth_at(n);
  if (u.pos.distance_squared_to(at) > MapData::MOUTH_R * MapData::MOUTH_R) return;
  if (!h.mouth_armed || h.tunnel_cd > 0.0 || u.frozen > 0.0 || !channel_open(n / 2)) {
    // A knight waiting on an unusable mouth is disarmed, so he does not drop in when the cooldown
    // or the frost ends; he must walk off first.
    h.mouth_armed = false;
    return;
  }
  h.under = TUNNEL_TIME;
  h.under_from = at;
  // Mouths are numbered two to a pair: 6 and 7 both give pair 3, and the xor turns 6 into 7 and 7
  // into 6.
  h.under_to = map.mouth_at(n ^ 1);
  h.under_pair = n / 2;
  h.rolling = 0.0;
  h.walk = h.push = Vec2{};
  h.reveal = 0.0;
  h.in_bush = false;
  u.moving = false;
  h.tunnels += 1;
  _emit("tunnel_down")
      .set("hero", h.idx)
      .set("id", u.id)
      .set("pos", u.pos)
      .set("to", h.under_to)
      .set("pair", h.under_pair)
      .set("time", TUNNEL_TIME);
}

void Brawl::_passage(Hero& h, double dt) {
  Unit& u = *h.unit;
  const double was = h.under;
  h.under -= dt;
  u.moving = false;
  h.vel = Vec2{};
  // Comparing the time before and after the step makes the rumble fire once, on the step that
  // crosses the mark.
  if (h.under <= TUNNEL_RUMBLE + TIME_EPS && was > TUNNEL_RUMBLE + TIME_EPS)
    _emit("tunnel_rumble").set("hero", h.idx).set("pos", h.under_to).set("pair", h.under_pair);
  if (h.under <= TIME_EPS) _come_up(h);
}

void Brawl::_come_up(Hero& h) {
  Unit& u = *h.unit;
  h.under = 0.0;
  u.pos = map.clear(h.under_to, u.radius);
  h.tunnel_cd = TUNNEL_WAIT;
  // He surfaces at a mouth, so he stays disarmed even after TUNNEL_WAIT until he has left the
  // ring.
  h.mouth_armed = false;
  _emit("tunnel_up")
      .set("hero", h.idx)
      .set("id", u.id)
      .set("pos", u.pos)
      .set("from", h.under_from)
      .set("pair", h.under_pair);
}

void Brawl::_surface() {
  for (size_t i = 0; i < knights.size(); ++i)
    if (knights[i]->under > 0.0 && knights[i]->unit) _come_up(*knights[i]);
}

}  // namespace qv
