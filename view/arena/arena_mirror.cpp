// The arena battle mirrored into the world once a frame: heroes, shots and
// pick-ups read afresh from the battle (a Brawl or its online replica, the
// same fields either way), the aim guide of the player's knight, its
// footsteps, the styles and the announcer's calls. Nothing here writes the
// battle; nodes are made once per record and only moved afterwards.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "game/style_rules.hpp"
#include "game/arena_rank.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/art.hpp"
#include "view/art/relic_disc.hpp"
#include "view/art/fx.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

// Each frame runs from `_sync_all`: scenery first, then heroes, shots and pick-ups, with each hero
// taking one branch of a ladder from hidden to grounded. Shots and pick-ups share one scheme: a
// node is cached by record id, stamped with `_mirror_no` while its record is still listed, and
// swept out once the stamp is old. Only `_sync_shots` advances that stamp, so it has to run before
// `_sync_loot`. The builders further down make the nodes, and the aim guide and the footsteps read
// the same battle for the player's knight alone.
const glm::vec3 UP{0.0f, 1.0f, 0.0f};
const Color GREEN_MOTE = Color::rgb(0x7CF0A0);
const Color HASTE_MOTE = Color::rgb(0xCFEAFF);

glm::quat yaw_of(double a) { return glm::angleAxis(float(a), UP); }
// Gives the share of a gap to close in dt, so easing looks alike at any frame rate: rate 40 at
// 1/60 s gives 1 - exp(-0.67), about 0.49.
double smooth_rate(double rate, double dt) { return 1.0 - std::exp(-rate * dt); }

// Every mesh under a node drawn plain and without a shadow.
void plain(Node& n, bool unshaded) {
  for (auto* m : Art::meshes(n)) {
    m->cast_shadow = false;
    if (unshaded && m->material_override) {
      // The material is copied before it is changed, so another mesh holding the same one keeps
      // its shading.
      auto mat = m->material_override->copy();
      mat->unshaded = true;
      m->material_override = mat;
    }
  }
}

// Builds the translucent, shadowless pieces: beams, rings, discs and wave arcs. The parent takes
// the node, and the returned pointer is only for further tuning.
std::shared_ptr<MeshInstance> see_through(Node& parent, MeshPtr mesh, glm::vec3 at, Color col, bool both = false) {
  auto mi = std::make_shared<MeshInstance>(std::move(mesh), "glow");
  auto mat = flat_material(col, 0.0f, true);
  mat->both_faces = both;
  // Without depth writes a translucent piece can't blot out what is drawn behind it later.
  mat->depth_write = false;
  mi->material_override = mat;
  mi->cast_shadow = false;
  mi->position = at;
  parent.add_child(mi);
  return mi;
}

}  // namespace

// ---- shapes ---------------------------------------------------------------------

MeshPtr ArenaView::fan_mesh(double reach, double arc, double inner) {
  auto m = std::make_shared<Mesh>();
  m->name = "fan";
  Surface& s = m->add_surface();
  constexpr int SLICES = 14;
  s.positions.reserve(SLICES * 6);
  // The arc is in degrees and straddles +Z: 90 runs from -45 to +45 in 14 slices of about 6.4.
  // Angle 0 gives (0, 0, r), so a yaw of atan2(x, y) points the middle of the fan along a
  // direction.
  const double a0 = -glm::radians(arc) * 0.5, step = glm::radians(arc) / SLICES;
  auto at = [](double r, double a) { return glm::vec3(float(r * std::sin(a)), 0.0f, float(r * std::cos(a))); };
  for (int i = 0; i < SLICES; ++i) {
    const double a = a0 + step * i, b = a + step;
    const glm::vec3 is = at(inner, a), os = at(reach, a), oe = at(reach, b), ie = at(inner, b);
    // Two triangles per slice. With an inner radius of 0 both inner corners meet at the centre,
    // and the second triangle has no area.
    s.positions.insert(s.positions.end(), {is, os, oe, is, oe, ie});
  }
  m->changed();
  return m;
}

// An id that matches no branch still returns a node, only an empty one, so callers add and scale
// the result without a null test.
std::shared_ptr<Node3D> ArenaView::_tool_model(std::string_view what) {
  auto n = std::make_shared<Node3D>("tool");
  const Color c = tool_col(what);
  if (what == "smoke") {
    // Steps of 2.1 radians are about 120 degrees, which spreads the three puffs evenly round the
    // centre, each 0.05 higher than the last.
    for (int k = 0; k < 3; ++k)
      Art::ball(*n, 0.2f, {0.16f * std::cos(2.1f * k), 0.05f * k, 0.16f * std::sin(2.1f * k)}, c, glm::vec3(1.0f),
                0.4f);
  } else if (what == "flask") {
    Art::ball(*n, 0.22f, {0, 0, 0}, Color::rgb(0x6A9A6A), {1.0f, 1.15f, 1.0f}, 0.3f);
    Art::cyl(*n, 0.07f, 0.09f, 0.2f, {0, 0.3f, 0}, Color::rgb(0x6A9A6A), 10);
    Art::ball(*n, 0.08f, {0, 0.46f, 0}, c, {0.8f, 1.5f, 0.8f}, 2.4f);
  } else if (what == "snare") {
    auto hold = std::make_shared<Node3D>("jaws");
    // The tilt sits on an inner node, so ring and teeth lean together and the outer node's own
    // transform stays free for the caller.
    hold->rotation = glm::angleAxis(0.9f, glm::vec3(1, 0, 0));
    n->add_child(hold);
    Art::torus(*hold, 0.22f, 0.29f, {0, 0, 0}, c);
    for (int k = 0; k < 6; ++k) {
      const float a = float(k) * m::PI_F / 3.0f;
      // 0.255 is midway between the ring's two radii, 0.22 and 0.29, so the teeth stand on the
      // middle of the band.
      auto tooth = Art::cyl(*hold, 0.0f, 0.04f, 0.12f, {0.255f * std::sin(a), 0.08f, 0.255f * std::cos(a)},
                            Color::rgb(0xE0E4EA), 6);
      (void)tooth;
    }
  } else if (what == "horn") {
    auto bell = Art::cyl(*n, 0.05f, 0.2f, 0.55f, {0, 0, 0}, c, 14, 0.5f);
    bell->rotation = glm::angleAxis(1.2f, glm::vec3(0, 0, 1));
    Art::torus(*n, 0.17f, 0.22f, {-0.25f, 0.09f, 0}, c.darkened(0.2f));
  }
  plain(*n, false);
  return n;
}

// ---- heights -----------------------------------------------------------------------

double ArenaView::_fly_height(const Brawl::Hero& h) const {
  // `flying` is the time left, so k climbs from 0 to 1 and the sine starts and ends at ground
  // height. A flight of 10 units peaks at 3.5 + 2.4 = 5.9. The floor of 0.01 keeps a zero duration
  // from dividing by zero.
  const double k = std::clamp(1.0 - h.flying / std::max(h.fly_dur, 0.01), 0.0, 1.0);
  return std::sin(k * m::PI) * (3.5 + 0.24 * double((h.fly_to - h.fly_from).length()));
}

// The fall starts at `FALL_FROM` when `LAND_FALL` is left; at half that time the height is
// 0.5^1.35, about 0.39 of it. The exponent above 1 slows the descent towards the ground. With more
// time left the hero waits higher, up to the clamp at 1.5.
double ArenaView::_fall_height(const Brawl::Hero& h) const {
  const double q = std::clamp(h.falling / Brawl::LAND_FALL, 0.0, 1.5);
  return FALL_FROM * std::pow(q, 1.35);
}

// ---- styles and calls -------------------------------------------------------------

void ArenaView::_fill_styles() {
  // One slot per hero, with empty objects for those that aren't knights. Slots follow the list
  // position while `_my_fx` looks up by the player's idx, so the two must agree.
  styles.assign(brawl ? brawl->heroes.size() : 0, Json::object());
  if (!brawl) return;
  const double form = ArenaRank::form();
  for (size_t i = 0; i < brawl->heroes.size(); ++i) {
    const Brawl::Hero& h = *brawl->heroes[i];
    if (!h.is_knight()) continue;
    Json s = Json::object();
    // Only the player's slot carries "ko" and "trail"; other knights get a title and a frame
    // worked out from their name and the current form.
    if (h.idx == player) {
      for (const char* k : {"title", "frame", "ko", "trail"}) s[k] = Profile::style_on(k);
    } else {
      const StyleRules::BotStyle b = StyleRules::bot_style(h.name, form);
      s["title"] = std::string(b.title);
      s["frame"] = std::string(b.frame);
    }
    styles[i] = std::move(s);
  }
}

// Gives an empty string when there is no player seat or the styles aren't filled yet, so it can be
// asked at any time.
std::string ArenaView::_my_fx(std::string_view kind) const {
  if (player < 0 || size_t(player) >= styles.size()) return "";
  return json_str(styles[size_t(player)], kind);
}

// Queues at most one line per knock-out, where `idx` is the one who fell and `by` the one
// credited. Later tests overwrite earlier ones: a first knock-out that leaves 10 standing says
// "lk_left10", yet both are marked as said.
void ArenaView::_count_call(int by, int idx) {
  if (!brawl || !_hero_ok(idx, "knock-out call")) return;
  const Brawl::Hero* me = my_hero();
  const bool me_out = !me || !me->alive;
  // Once the player is out the calls stop unless they are watching. Their own fall still passes,
  // because idx equals player.
  if (idx != player && me_out && !ahud->watching()) return;
  const int left = brawl->standing();
  const bool mine = by == player && player >= 0;
  std::string call;
  if (!_said.count("first")) {
    _said.insert("first");
    // The player's own first knock-out uses up the "first" mark without a call, so a later one by
    // somebody else isn't announced as the first.
    if (!mine) call = "lk_first";
  }
  if (left == 10 && !_said.count("10")) {
    _said.insert("10");
    call = "lk_left10";
  } else if (left == 5 && !_said.count("5")) {
    _said.insert("5");
    call = "lk_left5";
  } else if (left == 3 && !_said.count("3") && !me_out) {
    _said.insert("3");
    call = "lk_top3";
  }
  // Comes last so that the player's own fall replaces any count chosen above.
  if (idx == player) call = "busted";
  if (!call.empty()) _later.push_back({mine ? 1.5 : 0.5, call});
}

// ---- the frame ---------------------------------------------------------------------

void ArenaView::_sync_all(double dt) {
  if (!brawl) return;
  // 1. The storm square, the chest's beam, the flood and the caravan.
  if (brawl->last_mode()) {
    if (map_view && !brawl->zones.empty()) {
      // The index is clamped because `zone_i` may lie outside the list; the test for an empty list
      // above keeps the upper bound from being -1.
      const auto& z = brawl->zones[size_t(std::clamp<int>(brawl->zone_i, 0, int(brawl->zones.size()) - 1))];
      // The next square is outlined only while it is clearly smaller than the storm. For a zone of
      // 12 it shows at a storm half of 20 but not at 12.2, since 12 is not below 11.9; -1 is
      // passed instead.
      const bool next = z.half > 0.5 && z.half < brawl->storm_half - 0.3;
      map_view->set_storm(true, float(brawl->storm_half), true, next ? float(z.half) : -1.0f, brawl->storm_c,
                          next ? z.c : Vec2{});
    }
    if (_beam) _beam->rotation = yaw_of(1.5 * _clock);
  }
  if (brawl->last_mode() && brawl->flood) _flood_look(dt);
  // (The flood's and the caravan's looks join here.)
  if (brawl->last_mode()) _caravan_look(dt);
  // 2.
  _sync_lk(dt);
  // 3. Shows that have landed run their after-show; a finished one goes. A show
  // whose actor went mid-fall (its knight out) lands at once, so its props leave.
  for (Entrance& e : _entrances) {
    if (e.landed < 0.0 && e.unit.expired()) e.land();
    // Tested again after the forced landing above, so a show that has just landed gets its first
    // after-step in the same frame.
    if (e.landed >= 0.0) e.after(dt);
  }
  std::erase_if(_entrances, [](const Entrance& e) { return e.done; });
  // 4. (The springs join here.)
  _springs_look(dt);
  // 5-7.
  _sync_heroes(dt);
  _sync_shots(dt);
  _sync_loot(dt);
}

// Relies on `_sync_all` having tested `brawl`. The sky and the sand have their conditions here,
// while the other looks are called in every mode.
void ArenaView::_sync_lk(double dt) {
  if (brawl->last_mode()) _sync_sky(dt);
  if (brawl->sand) _sand_look(dt);
  _mouths_look(dt);
  _winds_look(dt);
  // The sky, the sand wall, the tunnel mouths, winds, smoke, fire and snares
  // come with their looks; the footsteps close the list.
  _tool_look(dt);
  _footsteps(dt);
}

// The hidden, flying and falling branches each end in `continue`, so sight, ghosting, motes and
// the crown are worked out only for heroes on the ground.
void ArenaView::_sync_heroes(double dt) {
  const float fdt = float(dt);
  const bool in_air = phase == "land" || phase == "intro";
  const int eye = eye_team();
  for (size_t i = 0; i < brawl->heroes.size(); ++i) {
    Brawl::Hero& h = *brawl->heroes[i];
    auto it = _views.find(h.idx);
    // Heroes the battle adds later (a sky drop's royal crate) get their actor on sight.
    if (it == _views.end() && h.alive && h.unit && !online()) {
      // Online battles are left out because `_net_units` stands actors there. The lookup is
      // repeated because the iterator found before still says there is no view.
      _stand(h);
      it = _views.find(h.idx);
    }
    if (it == _views.end() || !it->second || !h.alive || !h.unit) continue;
    UnitView& v = *it->second;
    ActorUnit au = ActorUnit::of(*h.unit);
    // Knights not yet dropped stay out of sight over the landing choice (hidden
    // through the actor, so it shows itself again once synchronised on screen).
    if (h.is_knight() && brawl->last_mode() && in_air) {
      v.sync(au, fdt, false);
      continue;
    }
    // Only the local actor record is turned, so the winner's pose doesn't touch the battle.
    if (h.idx == _win && phase == "over") au.facing = float(_win_face);
    const Vec2 at = h.unit->pos;
    // 1. Underground.
    if (h.under > 0.0) {
      v.sync(au, fdt, false);
      continue;
    }
    auto jump = [&] {
      // The test on the current clip keeps the pose from restarting every frame, and an actor
      // without the clip or without animation is left alone.
      if (v.anim && v._cur != "Jump_Idle" && v._has("Jump_Idle")) v._play("Jump_Idle", 0.1f, 1.0f);
    };
    // 2. Carried by a whirlwind.
    if (h.flying > 0.0) {
      v.sync(au, fdt, _near(at, 40.0));
      // Height is written after `sync`, so nothing that call does to the position can undo it.
      v.position.y = float(_fly_height(h));
      jump();
      // The chance grows with dt, giving about 40 sparks a second: at 60 frames a second each
      // frame has 0.67. Frames longer than 0.025 s give one spark each, as only one is made per
      // frame.
      if (v.visible && _rng.randf() < 40.0 * dt)
        _sparks(v.position + glm::vec3(0, 0.6f, 0), SAND, 1, 1.2f, 0.5f, 0.18f, 0.5f, 2.0f);
      continue;
    }
    // 3. Falling from the sky.
    if (h.falling > 0.0) {
      // Flying and falling heroes are shown by distance alone; the sight test applies only on the
      // ground.
      v.sync(au, fdt, _near(at, 40.0));
      v.position.y = float(_fall_height(h));
      for (auto& m : _land_marks)
        if (m.hero == h.idx && m.node) {
          // f shrinks with the time left, so the landing mark grows as the hero nears the ground,
          // reaching 1.6 at touchdown. The extra 0.6 means it is already a little above 0.7 when
          // `LAND_FALL` is left.
          const double f = std::clamp(h.falling / (Brawl::LAND_FALL + 0.6), 0.0, 1.0);
          m.node->scale = glm::vec3(float(1.6 + (0.7 - 1.6) * f));
        }
      jump();
      // The drop-in show: made anew for a new drop or a new actor.
      auto show = std::find_if(_entrances.begin(), _entrances.end(), [&](const Entrance& e) { return e.hero == h.idx; });
      // A show is reused only while it is still falling and holds this very actor. Otherwise its
      // props are freed before the entry is erased, so none stay in the scene.
      if (show == _entrances.end() || show->landed >= 0.0 || show->unit.lock() != it->second) {
        if (show != _entrances.end()) {
          show->free_all();
          _entrances.erase(show);
        }
        _entrances.push_back(Entrance::make(*this, h, it->second));
        // Taken afresh because `erase` and `push_back` can both invalidate the iterator found
        // earlier.
        show = _entrances.end() - 1;
      }
      // Progress runs from 0 to 1 over the last `LAND_FALL` of the drop and is negative while more
      // time than that remains.
      show->step(1.0 - h.falling / Brawl::LAND_FALL, v.position.y, dt);
      continue;
    }
    // Down without its landing told (the event layer lands shows first): land it here.
    for (Entrance& e : _entrances)
      if (e.hero == h.idx && e.landed < 0.0) e.land();
    // 4. On the ground.
    _spring_show(h, v, dt);
    // `shown` is the battle's own rule for what the watched team sees. It gates the motes and dust
    // below as well as the actor, so they don't give away an unseen hero.
    const bool shown = brawl->sees(eye, h.idx);
    v.sync(au, fdt, shown && _near(at, 34.0));
    if (brawl->idea == "ford") _wade(h, v, shown, dt); else if (brawl->flood) _soak(h, v, shown, dt);
    if (brawl->duo)
      _down_look(h);
    else if (!brawl->last_mode())
      _count_look(h);
    const glm::vec3 feet = MapView::v3(at, 0.0f);
    if (shown && _near(at, 20.0)) {
      const double rf = dt;
      // Motes rise only for a hero who has been quiet long enough, is not down and is still short
      // of full health, so they stop once health is full.
      if (h.quiet >= Brawl::QUIET && !h.down && h.unit->hp < h.unit->max_hp && _rng.randf() < 7.0 * rf) {
        const double a = _rng.randf() * 2.0 * m::PI, r = _rng.randf() * 0.4;
        _sparks(feet + glm::vec3(float(r * std::cos(a)), 0.5f, float(r * std::sin(a))), GREEN_MOTE, 1, 0.3f, 0.8f,
                0.16f, 1.6f, -1.0f, 0.2f);
      }
      if (h.power >= 1.0 && _rng.randf() < 6.0 * rf) {
        const double a = _rng.randf() * 2.0 * m::PI, r = _rng.randf() * 0.5;
        _sparks(feet + glm::vec3(float(r * std::cos(a)), 0.2f, float(r * std::sin(a))), GOLD, 1, 0.3f, 0.8f, 0.16f,
                1.8f, -1.0f, 0.2f);
      }
      const bool moving = h.walk.length() > 0.05f;
      if (moving && !h.in_bush && _rng.randf() < 5.0 * rf) _sparks(feet, SAND, 1, 0.8f, 0.4f, 0.14f, 0.6f, 3.0f);
    }
    // Bush ghosting: the player's own side sees itself half clear while the enemy can't.
    float want = 0.0f;
    if (h.team == my_team && h.in_bush) {
      // In the last mode a hero counts as hidden once its `reveal` has run out. In the other modes
      // the opposing side is asked; `1 - my_team` works because the sides there are 0 and 1.
      const bool hidden = brawl->last_mode() ? h.reveal <= 0.0 : !brawl->sees(1 - my_team, h.idx);
      if (hidden) want = 0.48f;
    }
    auto g = _ghost.find(h.idx);
    const float was = g == _ghost.end() ? 0.0f : g->second;
    // The ghost eases at 4 per second, so going from clear to 0.48 takes 0.12 s.
    const float now = was + std::clamp(want - was, -4.0f * fdt, 4.0f * fdt);
    // A first sighting is stored even at 0, while `set_ghost` is called only when the value has
    // really changed.
    if (now != was || g == _ghost.end()) {
      _ghost[h.idx] = now;
      if (now != was) v.set_ghost(now);
    }
    // (The shield and guard bubbles join here.)
    _bubble_look(h, v, shown);
    if (h.idx == _crown_on && _crown_node) {
      _crown_node->rotation = yaw_of(1.6 * _clock);
      _crown_node->position.y = float(v.head_height + 0.75 + 0.08 * std::sin(3.0 * _clock));
    }
    if (shown && h.haste > 0.0 && h.walk.length() > 0.05f && _rng.randf() < 22.0 * dt)
      _sparks(feet + glm::vec3(0, 0.3f, 0), HASTE_MOTE, 1, 0.5f, 0.35f, 0.14f, 0.3f, 0.0f);
  }
}

void ArenaView::_sync_shots(double dt) {
  // A new stamp for this frame. Entries that don't receive it, here or in `_sync_loot`, have lost
  // their record and are swept.
  ++_mirror_no;
  _tail_t -= dt;
  const bool tails = _tail_t <= 0.0;
  // The timer is set to 0.04 and not added to, so a long frame gives one puff per shot and no
  // burst to catch up.
  if (tails) _tail_t = 0.04;
  const float glide = float(smooth_rate(40.0, dt));
  for (size_t i = 0; i < brawl->shots.size(); ++i) {
    const Brawl::ShotRef& ref = brawl->shots[i];
    if (!ref) continue;
    const Brawl::Shot& s = *ref;
    auto it = _shots.find(s.id);
    // A matching id isn't enough, as it may now belong to another record. An expired weak pointer
    // locks to null, which never equals a live record, so the old node goes and a new one is
    // built.
    if (it != _shots.end() && it->second.rec.lock().get() != static_cast<const void*>(ref.get())) {
      if (it->second.node && it->second.node->parent() == this) remove_child(it->second.node.get());
      _shots.erase(it);
      it = _shots.end();
    }
    if (it == _shots.end()) {
      auto node = _shot_node(s);
      add_child(node);
      // Placed on the spot at birth; otherwise the glide below would draw the shot in from the
      // origin.
      node->position = MapView::v3(s.pos, 1.1f);
      it = _shots.emplace(s.id, Mirrored{node, std::weak_ptr<const void>(ref), nullptr, 0}).first;
    }
    Mirrored& m = it->second;
    m.seen = _mirror_no;
    Node3D& n = *m.node;
    if (s.lob) {
      const double k = std::clamp(s.t, 0.0, 1.0);
      // Longer throws rise higher: over 10 units the arc is 2.2 + 2.8 = 5, so the shot peaks at
      // 6.1 above the ground.
      const double arc = 2.2 + 0.28 * double((s.to - s.from).length());
      n.position = MapView::v3(s.pos, float(1.1 + std::sin(k * m::PI) * arc));
      const Vec2 d = s.to - s.from;
      const double face = d.length() > 0.01f ? std::atan2(d.x, d.y) : 0.0;
      // The tumble is applied first and the yaw after it, so the shot rolls end over end along its
      // line of flight.
      n.rotation = yaw_of(face) * glm::angleAxis(float(9.0 * _clock), glm::vec3(1, 0, 0));
    } else {
      const glm::vec3 to = MapView::v3(s.pos, 1.1f);
      // Straight shots ease towards the battle's position, which smooths out its steps. Lobs are
      // placed directly.
      n.position += (to - n.position) * glide;
      if (s.dir.length() > 0.01f) n.rotation = yaw_of(std::atan2(s.dir.x, s.dir.y));
    }
    if (tails)
      if (const TailRow* tail = TAILS(s.kind); tail && _near(s.pos, 24.0))
        _sparks(n.position, tail->col, 1, 0.5f, tail->life, tail->size, 0.2f, 1.5f);
  }
  // `erase` hands back the next iterator, so the loop advances by itself only when the entry is
  // kept.
  for (auto it = _shots.begin(); it != _shots.end();) {
    if (it->second.seen == _mirror_no) {
      ++it;
      continue;
    }
    if (it->second.node && it->second.node->parent() == this) remove_child(it->second.node.get());
    it = _shots.erase(it);
  }
}

// Motion comes from `_clock` and the pick-up's age, so no step time is needed. The stamp is the
// one `_sync_shots` just raised; without a fresh one, vanished pick-ups would still look seen and
// stay.
void ArenaView::_sync_loot(double) {
  const glm::quat to_eye = cam ? cam->rotation : glm::quat(1, 0, 0, 0);
  for (size_t i = 0; i < brawl->pickups.size(); ++i) {
    const Brawl::PickupRef& ref = brawl->pickups[i];
    if (!ref) continue;
    const Brawl::Pickup& p = *ref;
    auto it = _picks.find(p.id);
    if (it != _picks.end() && it->second.rec.lock().get() != static_cast<const void*>(ref.get())) {
      if (it->second.node && it->second.node->parent() == this) remove_child(it->second.node.get());
      _picks.erase(it);
      it = _picks.end();
    }
    if (it == _picks.end()) {
      auto node = _loot_node(p);
      add_child(node);
      Mirrored m{node, std::weak_ptr<const void>(ref), nullptr, 0};
      // `find` gives a plain pointer, so shared ownership is taken from the node itself. A pick-up
      // without an "icon" child keeps a null face and is not turned to the camera.
      if (Node* f = node->find("icon", false)) m.face = std::dynamic_pointer_cast<Node3D>(f->shared_from_this());
      it = _picks.emplace(p.id, std::move(m)).first;
    }
    Mirrored& m = it->second;
    m.seen = _mirror_no;
    const double idf = double(p.id);
    // The id shifts the phase so that neighbours don't bob in step. A new pick-up starts 1.5
    // higher and drops into place over 0.5 s: at age 0.25 it is still 0.75 up.
    const double y = 0.75 + 0.12 * std::sin(3.0 * _clock + idf) + std::max(0.0, 0.5 - p.age) * 3.0;
    m.node->position = MapView::v3(p.pos, float(y));
    if (p.kind != "relic") m.node->rotation = yaw_of(2.2 * _clock + idf);
    // Undoing the parent's turn before applying the camera's leaves the icon squarely facing the
    // viewer however the parent is rotated.
    if (m.face) m.face->rotation = glm::inverse(m.node->rotation) * to_eye;
  }
  for (auto it = _picks.begin(); it != _picks.end();) {
    if (it->second.seen == _mirror_no) {
      ++it;
      continue;
    }
    if (it->second.node && it->second.node->parent() == this) remove_child(it->second.node.get());
    it = _picks.erase(it);
  }
}

// ---- nodes -------------------------------------------------------------------------

std::shared_ptr<Node3D> ArenaView::_shot_node(const Brawl::Shot& s) {
  // `_sync_shots` moves and turns the outer node, while the model's scale goes on the inner body,
  // so the two never overwrite each other.
  auto node = std::make_shared<Node3D>("shot");
  auto body = std::make_shared<Node3D>("body");
  node->add_child(body);
  if (s.kind == "coin") {
    auto coin = Art::instance(std::string(Art::PROPS) + "coin.glb");
    coin->rotation = glm::angleAxis(glm::radians(80.0f), glm::vec3(1, 0, 0));
    coin->scale = glm::vec3(1.3f);
    body->add_child(coin);
    Art::ball(*body, 0.16f, {0, 0, 0}, GOLD, glm::vec3(1.0f), 2.2f);
  } else if (s.kind == "flask") {
    auto f = _tool_model("flask");
    f->scale = glm::vec3(1.6f);
    body->add_child(f);
  } else if (s.kind == "wave") {
    const Color sea(0.17f, 0.85f, 0.78f, 1.0f);
    // Three bands, each 0.14 wide and fainter the further out they lie. Set back by 1, the first
    // has its leading edge at the shot's own position.
    const float reach[3] = {1.0f, 1.28f, 1.56f}, inner[3] = {0.86f, 1.14f, 1.42f}, op[3] = {0.75f, 0.55f, 0.35f};
    for (int k = 0; k < 3; ++k) {
      auto arc = see_through(*body, fan_mesh(reach[k], 150.0, inner[k]), {0, -0.4f, -1.0f}, sea.with_alpha(op[k]),
                             true);
      arc->material_override->emission_on = true;
      arc->material_override->emission = sea;
    }
  } else {
    body->add_child(_make_proj(s.kind));
  }
  // The model grows; the team's disc stays at its size on the ground.
  if (s.kind == "bolt" || s.kind == "orb" || s.kind == "coin") body->scale = glm::vec3(1.35f);
  // A straight shot flies at 1.1, so the offset of -1.05 puts the disc 0.05 above the ground. It
  // hangs on the outer node to escape the body's scale.
  auto disc = see_through(*node, prim::cylinder(0.3f, 0.3f, 0.02f, 20), {0, -1.05f, 0}, team_col(s.team).with_alpha(0.55f));
  (void)disc;
  plain(*node, false);
  return node;
}

std::shared_ptr<Node3D> ArenaView::_loot_node(const Brawl::Pickup& p) {
  std::shared_ptr<Node3D> node;
  // Left empty for pick-ups that get no beam; tools, relics and hearts fill it in.
  std::optional<Color> beam;
  if (p.kind == "tool") {
    node = std::make_shared<Node3D>("loot");
    auto t = _tool_model(p.spell);
    t->scale = glm::vec3(1.5f);
    node->add_child(t);
    see_through(*node, prim::torus(0.5f, 0.58f, 32, 6), {0, 0, 0}, Color(1, 1, 1, 0.7f));
    bool known = false;
    // A tool that isn't in the table gets a white beam.
    for (const auto& l : TOOL_LOOK) known = known || l.id == p.spell;
    beam = known ? tool_col(p.spell) : Color::white();
  } else if (p.kind == "relic") {
    node = std::make_shared<Node3D>("loot");
    const RelicLook look = relic_look(p.spell);
    Art::ball(*node, 0.36f, {0, 0, 0}, look.colour, glm::vec3(1.0f), 1.8f);
    if (!look.icon.empty())
      if (TexturePtr tex = Ui::tex("icons/" + std::string(look.icon))) {
        // The name matters: `_sync_loot` finds the quad by "icon" to keep it facing the camera. If
        // the texture doesn't load, the relic is just its coloured ball.
        auto icon = std::make_shared<MeshInstance>(prim::quad({0.9f, 0.9f}), "icon");
        auto mat = flat_material(Color::white(), 0.0f, true);
        mat->albedo_texture = tex;
        mat->blend = BlendMode::Alpha;
        mat->depth_write = false;
        icon->material_override = mat;
        icon->position = {0, 0.95f, 0};
        node->add_child(icon);
      }
    beam = look.colour;
  } else {
    node = _make_pickup(p);
    if (p.kind == "heart") beam = GREEN_MOTE;
  }
  if (beam) see_through(*node, prim::cylinder(0.1f, 0.2f, 5.0f, 12), {0, 2.4f, 0}, beam->with_alpha(0.3f));
  plain(*node, false);
  return node;
}

// Only one beam stands at a time: the earlier one is taken out before `_beam` is replaced.
// `_sync_all` then turns it in the last mode.
void ArenaView::_drop_beam(Vec2 at) {
  if (_beam && _beam->parent() == this) remove_child(_beam.get());
  _beam = std::make_shared<Node3D>("drop_beam");
  _beam->position = MapView::v3(at, 0.0f);
  // Placed at half its height of 30, so the column rises from the ground.
  see_through(*_beam, prim::cylinder(0.5f, 0.9f, 30.0f, 20), {0, 15.0f, 0}, GOLD.with_alpha(0.3f));
  auto ring = see_through(*_beam, prim::torus(2.6f, 3.0f, 40, 8), {0, 0.05f, 0}, GOLD.with_alpha(0.8f));
  ring->scale.y = 0.15f;
  add_child(_beam);
}

// ---- the player's knight -------------------------------------------------------------

void ArenaView::_footsteps(double dt) {
  const Brawl::Hero* me = my_hero();
  const bool walking = me && me->alive && me->unit && phase == "play" && !Brawl::airborne(*me) &&
                       me->walk.length() > 0.05f && !demo;
  if (!walking) {
    // Held just above zero while standing, so the first step sounds almost at once when walking
    // begins.
    _step_t = 0.05;
    return;
  }
  // Speed 6 gives a pace of 1 and a step every 0.31 s. Speed 3 would give 0.5 but is held at 0.6,
  // about 0.52 s. A roll multiplies after the clamp, so it can go beyond 1.6.
  const double pace = std::clamp(double(me->walk.length()) / 6.0, 0.6, 1.6) * (me->rolling > 0.0 ? 1.6 : 1.0);
  _step_t -= dt * pace;
  if (_step_t > 0.0) return;
  _step_t = 0.31;
  if (me->in_bush) {
    feedback->play("arena_rustle", -11.0f, 0.12);
  } else {
    feedback->play("arena_step", -15.0f, 0.12);
    // The division needs a walk that isn't zero, which the `walking` test above ensures.
    const Vec2 back = me->walk / -me->walk.length();
    _puff(MapView::v3(me->unit->pos + back * 0.25f, 0.1f), SAND.with_alpha(0.6f), 0.35f);
  }
}

// Everything is hidden first and only the pieces for the current move are turned on again, so each
// early return leaves the screen without a guide.
void ArenaView::_aim_show() {
  for (auto& l : _aim_lanes) l->visible = false;
  if (_aim_ring) _aim_ring->visible = false;
  if (_aim_fan) _aim_fan->visible = false;
  const Brawl::Hero* me = my_hero();
  const std::string aim = ahud->aiming();
  if (!me || !me->unit || !me->alive || phase != "play" || aim.empty() || demo || _aim_lanes.empty()) return;
  // 1. Shape and colour.
  const bool great = aim == "super";
  const Brawl::Move& p = great ? me->kit.super : me->kit.attack;
  Color col = great ? Color(1.0f, 0.8f, 0.25f, 0.55f) : Color(1, 1, 1, 0.46f);
  // Too little ammo for a shot turns the guide red, but only for the ordinary attack; the super
  // keeps its gold.
  if (!great && me->ammo < 1.0) col = Color(1.0f, 0.35f, 0.3f, 0.42f);
  if (auto& mat = _aim_lanes.front()->material_override) mat->albedo = col;
  // 2. Where it goes: the battle's own rule.
  const double range = std::max(0.1, p.range.value_or(6.0));
  // Direction and strength come from the battle, so the guide follows the rule that the move
  // itself uses.
  const Brawl::Aim a = brawl->_aimed(*me, ahud->aim_vec(), range);
  const Vec2 o = me->unit->pos, dir = a.dir;
  size_t used = 0;
  auto lane = [&](Vec2 from, Vec2 to, double width) {
    // Lanes come from a fixed pool, and requests past its end are dropped.
    if (used >= _aim_lanes.size()) return;
    const Vec2 d = to - from;
    const float len = float(d.length());
    auto& b = *_aim_lanes[used++];
    b.visible = true;
    b.position = MapView::v3(from + d * 0.5f, 0.1f);
    // A lane with no length has no direction of its own, so it takes the aim's. The mesh is
    // centred between the two ends and stretched along its z by the length.
    b.rotation = yaw_of(len > 0.001f ? std::atan2(d.x, d.y) : std::atan2(dir.x, dir.y));
    b.scale = {float(width), 1.0f, std::max(0.01f, len)};
  };
  auto ring = [&](Vec2 at, double r) {
    if (!_aim_ring) return;
    _aim_ring->visible = true;
    _aim_ring->position = MapView::v3(at, 0.1f);
    _aim_ring->scale = {float(r), 1.0f, float(r)};
  };
  // 3. By kind.
  const std::string_view kind = p.kind;
  const double width = p.width_or() * 2.0;
  if (kind == "shot" || kind == "bargain") {
    const int n = std::max(1, int(p.n.value_or(1.0)));
    const double spread = p.spread.value_or(0.0);
    for (int i = 0; i < n && used < _aim_lanes.size(); ++i) {
      // `spread` is the angle between neighbouring shots, centred on the aim: three shots at 10
      // degrees go to -10, 0 and 10, four to -15, -5, 5 and 15.
      const double turn = glm::radians(spread * (i - (n - 1) * 0.5));
      const Vec2 d = dir.rotated(-float(turn));
      lane(o, brawl->_reach_end(o, d, range), width);
    }
  } else if (kind == "thrust" || kind == "dash") {
    lane(o, brawl->_reach_end(o, dir, range), width);
  } else if (kind == "dive") {
    // A dive shows its full range, without asking `_reach_end` as shots, thrusts and dashes do.
    lane(o, o + dir * float(range), width);
  } else if (kind == "swing") {
    if (_aim_fan) {
      const double reach = range + 0.3, arc = p.arc.value_or(90.0);
      // The fan is rebuilt only when reach or arc differs from the last one built. Exact
      // comparison is enough, as the same move gives the same numbers.
      if (reach != _fan_reach || arc != _fan_arc) {
        _aim_fan->mesh = fan_mesh(reach, arc);
        _fan_reach = reach;
        _fan_arc = arc;
      }
      _aim_fan->visible = true;
      _aim_fan->position = MapView::v3(o, 0.1f);
      _aim_fan->rotation = yaw_of(std::atan2(dir.x, dir.y));
      _aim_fan->scale = glm::vec3(1.0f);
    }
  } else if (kind == "lob" || kind == "volley" || kind == "net" || kind == "slam") {
    // Strength scales the throw: a range of 6 at strength 0.5 lands 3 units away.
    const Vec2 at = o + dir * float(range * a.strength);
    ring(at, p.radius.value_or(2.5));
    if ((at - o).length() > 0.5f) lane(o, at, 0.24);
  } else {
    // Any other kind is drawn as a ring round the knight itself, 2.5 wide in radius if the move
    // names none.
    ring(o, p.radius.value_or(2.5));
  }
}

}  // namespace qv
