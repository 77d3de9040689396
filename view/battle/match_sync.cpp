// Mirroring the battle into the 3D world (actors, pick-ups, projectiles,
// chests, caches, storm, flood, gates, mine) and the camera with its lead,
// breathing zoom, shake, zoom punch, kick and hit-stops; the aim preview.
#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "platform/scene/mesh.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "view/art/art.hpp"
#include "view/art/fx.hpp"
#include "view/art/ko_fx.hpp"
#include "view/art/sparks.hpp"
#include "view/art/unit_view.hpp"
#include "view/battle/match_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {
using namespace prim;

namespace {

Color hex(uint32_t v) { return Color::rgb(v); }
// Keeps a blend factor within 0 to 1, so a smoothing step can neither overshoot its goal nor move
// away from it.
float approach(float k) { return std::clamp(k, 0.0f, 1.0f); }
bool has_file(const std::string& path) { return std::filesystem::exists(Art::file(path)); }

}  // namespace

// ---- tables ----------------------------------------------------------------

const MatchView::HitRow& MatchView::HIT_FX(std::string_view src) {
  // Built once on the first call and kept for the whole run, so the returned reference stays
  // valid. The transparent std::less<> lets a string_view be looked up without making a string.
  static const std::map<std::string, HitRow, std::less<>> rows = {
      {"", {hex(0xFFFFFF), 3, 3.0f, 0.2f}},         {"sayyaf", {hex(0xE9EEF5), 5, 4.5f, 0.22f}},
      {"faris", {hex(0xC9D0D8), 5, 4.0f, 0.24f}},   {"rami", {hex(0xF6EBD6), 4, 3.5f, 0.18f}},
      {"saqqar", {hex(0xD9B38A), 5, 3.5f, 0.22f}},  {"bahhar", {hex(0x7FD8E8), 5, 4.0f, 0.22f}},
      {"tajir", {hex(0xFFC531), 4, 3.5f, 0.2f}},    {"hakeem", {hex(0x8CFFB8), 4, 3.0f, 0.2f}},
      {"kashshaf", {hex(0xF7D070), 4, 5.0f, 0.18f}}, {"rammah", {hex(0xCFE0FF), 5, 5.0f, 0.2f}},
      {"tabbal", {hex(0x2CB8AE), 4, 3.5f, 0.2f}},   {"haddad", {hex(0xFF8A2A), 9, 6.0f, 0.26f}},
      {"naffat", {hex(0xFF7A2A), 5, 4.0f, 0.24f}},  {"ghoul", {hex(0x7CFFC0), 3, 3.0f, 0.18f}},
      {"brute", {hex(0xFFD15C), 4, 3.5f, 0.2f}},    {"warlock", {hex(0xF06CFF), 4, 3.5f, 0.2f}},
      {"giant", {hex(0xFF7A3C), 6, 4.5f, 0.26f}},   {"boss", {hex(0xFF4A2A), 8, 5.5f, 0.3f}},
  };
  auto it = rows.find(src);
  // An unknown source falls back to the row with the empty name. That row must stay in the table,
  // since at() throws without it.
  return it == rows.end() ? rows.at("") : it->second;
}

// The swing colour for a unit id, or nullopt when the table has none; _sync then uses a pale
// cream. "rami", for one, has a hit row above but no swing row.
std::optional<Color> MatchView::SWING(std::string_view id) {
  static const std::map<std::string, Color, std::less<>> rows = {
      {"sayyaf", hex(0x8FD2FF)}, {"faris", hex(0xF4F8FF)}, {"bahhar", hex(0x4FD8E8)}, {"tajir", hex(0xC77DFF)},
      {"kashshaf", hex(0xFF9A3A)}, {"tabbal", hex(0x2CD8C8)}, {"haddad", hex(0xFF6A2A)}, {"brute", hex(0xFFD15C)},
      {"giant", hex(0xFF7A3C)}, {"boss", hex(0xFF4A2A)},
  };
  auto it = rows.find(id);
  if (it == rows.end()) return std::nullopt;
  return it->second;
}

// Returns a pointer into a table that lives for the whole run, or null for a kind that leaves no
// tail, so callers must test it. The keys are the same five kinds that _make_proj builds.
const MatchView::TailRow* MatchView::TAILS(std::string_view kind) {
  static const std::map<std::string, TailRow, std::less<>> rows = {
      {"bolt", {hex(0xF6EBD6), 0.22f, 0.14f}}, {"pot", {hex(0xFF8A2A), 0.4f, 0.24f}},
      {"orb", {hex(0x8CFFB8), 0.35f, 0.2f}},   {"hex", {hex(0xF06CFF), 0.35f, 0.2f}},
      {"falcon", {hex(0xD9B38A), 0.3f, 0.16f}},
  };
  auto it = rows.find(kind);
  return it == rows.end() ? nullptr : &it->second;
}

Color MatchView::_ring_color(int team) const {
  // The check on player matters when no squad is the player's: with player at -1, a unit of team
  // -1 would otherwise match and get the player's colour.
  return team == player && player >= 0 ? hex(0x3FA9FF) : hex(0xF0503C);
}

// The style the player has on for this kind, or an empty string for none. Tutorials, autoplay and
// battles without a player squad wear nothing, and a "trail" id that KoFx does not know counts as
// nothing too.
std::string MatchView::_worn(std::string_view kind) const {
  if (is_tutorial || autoplay || player < 0) return "";
  std::string id = Profile::style_on(kind);
  if (kind == "trail" && !KoFx::is_trail(id)) return "";
  return id;
}

// Makes the effects layer on first use and adds it to the tree. Its eye is refreshed on each call,
// so fetch the layer here again rather than keeping the pointer. _kofx goes on owning it.
Fx* MatchView::_ko_layer() {
  if (!_kofx) {
    _kofx = std::make_shared<Fx>();
    add_child(_kofx);
  }
  _kofx->eye = cam_target;
  return _kofx.get();
}

// Picks the squad the camera watches: the own squad while it lives, then the leader of the
// ranking, then the player's index or 0. With the own squad gone and a ranking of 2, 0, 1 the
// answer is 2. The index may still name no squad, so _camera checks what it looks up. Needs a
// battle.
int MatchView::_followed() const {
  const int own = own_squad();
  if (const auto* s = sim->squad(own); s && s->alive) return own;
  const auto rank = sim->ranking();
  if (!rank.empty()) return rank.front();
  return player >= 0 ? player : 0;
}

// ---- models ----------------------------------------------------------------

std::shared_ptr<Node3D> MatchView::_make_pickup(const Sim::Pickup& p) {
  auto node = std::make_shared<Node3D>("pickup");
  // Adds the model file to the node, or returns null when the file is absent; the coin, gem, heart
  // and key branches then build the shape from primitives.
  auto model = [&](const std::string& file) -> std::shared_ptr<Node3D> {
    if (!has_file(file)) return nullptr;
    auto m = Art::instance(file);
    node->add_child(m);
    return m;
  };
  if (p.kind == "coin") {
    if (auto m = model(std::string(Art::PROPS) + "coin.glb")) {
      m->rotation = glm::angleAxis(glm::radians(80.0f), glm::vec3(1, 0, 0));
      m->scale = glm::vec3(1.5f);
    } else {
      auto c = Art::cyl(*node, 0.3f, 0.3f, 0.08f, {0, 0, 0}, hex(0xFFC531), 20, 0.4f);
      c->rotation = glm::angleAxis(glm::radians(80.0f), glm::vec3(1, 0, 0));
    }
  } else if (p.kind == "gem") {
    // A gem worth more than 1 is drawn big. The model's drop of 0.36 is multiplied by its scale,
    // so both sizes keep the same centring: 0.378 down for the small gem, 0.576 for the big one.
    const bool big = p.value > 1;
    const float s = big ? 1.6f : 1.05f;
    if (auto m = model(std::string(Art::TRAIL) + (big ? "pick_gem_big.glb" : "pick_gem.glb"))) {
      m->scale = glm::vec3(s);
      m->position.y = -0.36f * s;
    } else {
      Art::cyl(*node, 0.0f, 0.22f * s, 0.26f * s, {0, 0.13f * s, 0}, hex(0x3DDFC0), 6, 0.8f);
      Art::cyl(*node, 0.22f * s, 0.0f, 0.18f * s, {0, -0.09f * s, 0}, hex(0x2AB8A0), 6, 0.8f);
    }
  } else if (p.kind == "heart") {
    if (auto m = model(std::string(Art::TRAIL) + "pick_heart.glb")) {
      m->scale = glm::vec3(1.15f);
    } else {
      Art::ball(*node, 0.18f, {-0.12f, 0.08f, 0}, hex(0xFF4A5A), glm::vec3(1.0f), 0.5f);
      Art::ball(*node, 0.18f, {0.12f, 0.08f, 0}, hex(0xFF4A5A), glm::vec3(1.0f), 0.5f);
      Art::cyl(*node, 0.25f, 0.0f, 0.3f, {0, -0.1f, 0}, hex(0xFF4A5A), 12, 0.5f);
    }
  } else if (p.kind == "boot") {
    Art::box(*node, {0.26f, 0.5f, 0.3f}, {0, 0.1f, -0.08f}, hex(0x3FA9FF));
    Art::box(*node, {0.26f, 0.22f, 0.55f}, {0, -0.14f, 0.06f}, hex(0x3FA9FF));
    Art::box(*node, {0.3f, 0.1f, 0.34f}, {0, 0.36f, -0.08f}, Color(1, 1, 1));
  } else if (p.kind == "key") {
    if (auto m = model(std::string(Art::PROPS) + "key.glb")) {
      m->scale = glm::vec3(2.2f);
      m->rotation = glm::angleAxis(glm::radians(60.0f), glm::vec3(1, 0, 0));
    } else {
      Art::torus(*node, 0.1f, 0.18f, {0, 0.2f, 0}, hex(0xFFC531), glm::vec3(90, 0, 0));
      Art::box(*node, {0.06f, 0.4f, 0.06f}, {0, -0.1f, 0}, hex(0xFFC531));
    }
  } else if (p.kind == "spell") {
    // This yellow stays for a spell that none of the names below match.
    Color c = hex(0xFFD23F);
    if (p.spell == "fire") c = hex(0xFF7A2A);
    else if (p.spell == "heal") c = hex(0x5CE08A);
    else if (p.spell == "freeze") c = hex(0x7CCBFF);
    else if (p.spell == "rage") c = hex(0xFF4A5A);
    else if (p.spell == "hero") c = hex(0xB45CFF);
    Art::ball(*node, 0.34f, {0, 0, 0}, c, glm::vec3(1.0f), 1.2f);
    Art::torus(*node, 0.4f, 0.48f, {0, 0, 0}, Color(1, 1, 1), glm::vec3(70, 0, 0));
  }
  // Runs after the branches so it reaches whatever they added, models and primitives alike. A kind
  // that matched no branch still returns an empty node, which _sync tracks and removes like the
  // rest.
  for (auto* m : Art::meshes(*node)) m->cast_shadow = false;
  return node;
}

// Builds the node for one projectile; _sync places it, turns it and removes it. An unknown kind,
// or a falcon whose model is missing, gives an empty node that still flies.
std::shared_ptr<Node3D> MatchView::_make_proj(const std::string& kind) {
  auto node = std::make_shared<Node3D>("proj");
  if (kind == "bolt") {
    Art::box(*node, {0.07f, 0.07f, 0.9f}, {0, 0, 0}, hex(0xF6EBD6));
    Art::prism(*node, {0.2f, 0.2f, 0.2f}, {0, 0, -0.5f}, hex(0xB9C0C8), glm::vec3(-90, 0, 0));
  } else if (kind == "falcon") {
    auto f = Art::falcon();
    if (f) {
      f->scale = glm::vec3(1.8f);
      node->add_child(f);
    }
  } else if (kind == "orb") {
    Art::ball(*node, 0.2f, {0, 0, 0}, hex(0x8CFFB8), glm::vec3(1.0f), 2.0f);
  } else if (kind == "hex") {
    Art::ball(*node, 0.24f, {0, 0, 0}, hex(0xF06CFF), glm::vec3(1.0f), 2.0f);
  } else if (kind == "pot") {
    // The pot hangs in an inner holder because look_at sets the outer node's rotation, which would
    // wipe out the tumble. _sync finds the holder as child 0, so it must be added first.
    auto holder = std::make_shared<Node3D>("spin");
    node->add_child(holder);
    if (auto pot = Art::weapon("pot")) {
      pot->scale = glm::vec3(1.25f);
      holder->add_child(pot);
    }
    Art::ball(*holder, 0.13f, {0, 0.3f, 0}, hex(0xFFB03A), {0.8f, 1.4f, 0.8f}, 2.6f);
  }
  return node;
}

// ---- mirroring ---------------------------------------------------------------

void MatchView::_sync(double dt) {
  // Each section below follows one pattern: make a node the first time an id is seen, move it each
  // frame, and drop it once the battle no longer lists it. Units differ, as nothing here removes
  // their actors.
  if (!sim) return;
  const float fdt = float(dt);
  const glm::vec2 focus(cam_target.x, cam_target.z - 2.0f);
  // Squared once, so the test for each unit needs no square root.
  const float range2 = float(VIEW_RANGE * VIEW_RANGE);
  auto sync_unit = [&](const Sim::UnitRef& u, bool fast) {
    // A dead unit is no longer synced, and one first seen dead gets no actor, but an actor already
    // made stays in _units.
    if (!u || !u->alive) return;
    auto it = _units.find(u->id);
    ActorUnit au = ActorUnit::of(*u);
    // Ring and swing colours are chosen just here, when the actor is made; later frames pass on
    // state alone. For the player's own units a worn trail overrides the swing colour from the
    // table.
    if (it == _units.end()) {
      auto a = UnitView::create(au, _ring_color(u->team));
      Color swing = SWING(u->def_id).value_or(hex(0xFFF4DC));
      if (u->team == player && player >= 0) {
        const std::string trail_id = _worn("trail");
        if (!trail_id.empty()) swing = KoFx::tint_of(trail_id);
      }
      a->set_swing(swing);
      add_child(a);
      it = _units.emplace(u->id, a).first;
    }
    const glm::vec2 d = glm::vec2(float(u->pos.x), float(u->pos.y)) - focus;
    it->second->sync(au, fdt, glm::dot(d, d) < range2, fast);
  };
  for (const auto& s : sim->squads) {
    if (!s->alive) continue;
    const bool fast = s->turbo_on || s->sprint > 0.0;
    for (size_t i = 0; i < s->units.size(); ++i) sync_unit(s->units[i], fast);
  }
  for (size_t i = 0; i < sim->monsters.size(); ++i) sync_unit(sim->monsters[i], false);

  // Pick-ups.
  for (const auto& p : sim->pickups) {
    if (!p) continue;
    auto it = _pickups.find(p->id);
    if (it == _pickups.end()) {
      auto node = _make_pickup(*p);
      add_child(node);
      it = _pickups.emplace(p->id, node).first;
    }
    // A phase taken from the id, so neighbours do not bob and turn in step: id 100 gives 3.
    const double idf = double(p->id % 97);
    double h = 0.5 + 0.08 * std::sin(3.0 * _clock + idf);
    // A fresh pick-up hops for its first 0.45 seconds: from 0.5 up to 2.2 at age 0.225 and back to
    // 0.5, where the gentle bob of 0.08 takes over.
    if (p->age < 0.45) h = 0.5 + 1.7 * std::sin(p->age / 0.45 * 3.14159265);
    it->second->position = MapView::v3(p->pos, float(h));
    it->second->rotation = glm::angleAxis(float(2.5 * _clock + idf), glm::vec3(0, 1, 0));
  }
  // After the loop above each listed pick-up has a node, so a surplus of nodes means some have
  // gone. The search, which compares every node with the list, is skipped on other frames.
  if (_pickups.size() > sim->pickups.size()) {
    for (auto it = _pickups.begin(); it != _pickups.end();) {
      const bool live = std::any_of(sim->pickups.begin(), sim->pickups.end(),
                                    [&](const Sim::PickupRef& p) { return p && p->id == it->first; });
      if (live) {
        ++it;
      } else {
        remove_child(it->second.get());
        it = _pickups.erase(it);
      }
    }
  }

  // Projectiles.
  for (const auto& p : sim->projs) {
    if (!p || p->kind.empty()) continue;
    auto it = _projs.find(p->id);
    if (it == _projs.end()) {
      auto node = _make_proj(p->kind);
      add_child(node);
      it = _projs.emplace(p->id, node).first;
    }
    auto& node = it->second;
    glm::vec3 at = MapView::v3(p->pos, 1.3f);
    if (p->kind == "pot") {
      const float left = float((p->aim - p->pos).length());
      auto far = _proj_far.find(p->id);
      // The distance left when the pot is first seen stands for its whole flight. The floor of 0.5
      // keeps the division below away from zero for a pot that starts on its target.
      if (far == _proj_far.end()) far = _proj_far.emplace(p->id, std::max(0.5f, left)).first;
      const float k = std::clamp(1.0f - left / far->second, 0.0f, 1.0f);
      // Height falls in a line from 1.5 to 0.5 with a sine arc of 1.5 on top: halfway, at k 0.5,
      // that is 1.0 + 1.5 = 2.5.
      at.y = 1.5f + (0.5f - 1.5f) * k + 1.5f * std::sin(k * m::PI_F);
      if (node->child_count() > 0)
        if (auto* spin = dynamic_cast<Node3D*>(node->child(0)))
          spin->rotation = glm::angleAxis(float(13.0 * _clock), glm::vec3(1, 0, 0));
    }
    node->position = at;
    if (const TailRow* tail = TAILS(p->kind); tail && _in_range(at, 0.0))
      _sparks(at, tail->col, 1, 0.5f, tail->life, tail->size, 0.2f, 1.5f);
    const glm::vec3 aim = MapView::v3(p->aim, at.y);
    // The aim point was given the projectile's own height, so the node turns without tilting.
    // Within 0.1 of the target the direction is too short to be of use and the last rotation
    // stays.
    if (glm::distance(glm::vec2(aim.x, aim.z), glm::vec2(at.x, at.z)) > 0.1f) node->look_at(aim);
  }
  for (auto it = _projs.begin(); it != _projs.end();) {
    const bool live = std::any_of(sim->projs.begin(), sim->projs.end(),
                                  [&](const Sim::ProjRef& p) { return p && p->id == it->first; });
    if (live) {
      ++it;
    } else {
      remove_child(it->second.get());
      // The stored flight length goes with the node, or _proj_far would keep an entry for each pot
      // ever thrown.
      _proj_far.erase(it->first);
      it = _projs.erase(it);
    }
  }

  // Caches.
  const auto* mine = sim->squad(player);
  // Nodes and caches are paired by index, so _caches must keep the battle's order. The double
  // bound covers lists of different length.
  for (size_t i = 0; i < _caches.size() && i < sim->caches.size(); ++i) {
    const auto& c = sim->caches[i];
    auto& node = _caches[i];
    node->visible = c.cooldown <= 0.0;
    node->position = MapView::v3(c.pos);
    if (!node->visible) continue;
    if (c.kind == "sluice") {
      node->rotation = glm::angleAxis(float(_clock * (0.4 + 6.0 * c.progress)), glm::vec3(0, 1, 0));
      // The winch pulses by 0.04 and shrinks as it is worked: at progress 0.5 it swings around
      // 0.94, at 1 around 0.88.
      node->scale = glm::vec3(float(1.0 + 0.04 * std::sin(5.0 * _clock) - 0.12 * c.progress));
      // The hint is given once, when the player's living squad first comes within 16 of a sluice
      // that is not cooling down; hidden ones were skipped above.
      if (!_winch_told && !is_tutorial && mine && mine->alive && (mine->pos - c.pos).length() <= 16.0) {
        _winch_told = true;
        hud->feed(std::string(T::t("winch_hint")));
      }
    } else {
      node->rotation = glm::angleAxis(float(_clock * (2.0 + 10.0 * c.progress)), glm::vec3(0, 1, 0));
    }
  }

  // The map event's marker.
  if (_event_node) {
    if (sim->event.empty()) {
      remove_child(_event_node.get());
      _event_node.reset();
    } else {
      _event_node->rotation = glm::angleAxis(float(0.6 * _clock), glm::vec3(0, 1, 0));
    }
  }

  // Storm.
  if (map_view) {
    // On a trail run the guided controller owns the ring and the battle's own storm is left out,
    // along with its news. A trail run without a controller leaves the storm as it was.
    const bool trail_run = trail.is_object() && !trail.empty();
    if (trail_run && tutorial) {
      const double r = tutorial->ring();
      map_view->set_storm(r > 0.0, float(r), false);
    } else if (!trail_run) {
      const auto plan = sim->storm_plan(sim->time);
      const bool on = sim->storm_on();
      // The next ring is passed on only if it is smaller than the present one by more than 0.01;
      // -1 means none. With the storm at 40, a plan of 30 gives 30 and a plan of 40 gives -1.
      const float next = plan[1] < sim->storm_radius - 0.01 ? float(plan[1]) : -1.0f;
      map_view->set_storm(on, float(sim->storm_radius), true, next);
      _storm_news(plan);
    }
    // The world keeps its own copy of the map: the battle's changing parts
    // (the flood's start, shut gates) are carried over before it reads them.
    if (map_view->map) {
      map_view->map->flood_at = sim->map.flood_at;
      for (size_t i = 0; i < map_view->map->gates.size() && i < sim->map.gates.size(); ++i)
        map_view->map->gates[i].shut = sim->map.gates[i].shut;
    }
    // Flood.
    if (!sim->map.flow.empty()) {
      const std::string_view phase =
          map_view->update_wadi(sim->time, dt, sim->caches, Vec2(cam_target.x, cam_target.z));
      if (phase == "warn") {
        // Skips the banner when _flood_told already reaches to within a second of this flood: for
        // a flood at 120, a value of 119.5 skips it and 100 shows it. The horn and the ducked
        // music come either way.
        if (!(_flood_told >= sim->map.flood_at - 1.0)) hud->banner(std::string(T::t("flood_warn")), hex(0x7FD8E6));
        feedback->play("dam_horn", -1.0f, 3.0);
        feedback->duck(5.0, -9.0f);
      } else if (phase == "open") {
        hud->banner(std::string(T::t("flood_open")), hex(0x7FD8E6));
        feedback->play("flood_burst", -1.0f);
        _shake = std::max(_shake, 0.3f);
      } else if (phase == "left") {
        hud->feed(std::string(T::t("flood_left")));
        feedback->play("reward", -8.0f);
      }
    }
    // Gates.
    gates_shut_.clear();
    // Fills gates_shut_ with the gates that shut this frame. The list was cleared first, so a gate
    // is not announced twice.
    map_view->update_gates(dt, gates_shut_);
    if (!gates_shut_.empty()) {
      int open = 0;
      // Counted once, before the announcements: if two gates shut together and three stay open,
      // both banners say 3.
      for (const auto& g : sim->map.gates) open += g.shut ? 0 : 1;
      for (size_t i = 0; i < gates_shut_.size(); ++i) {
        if (open > 1) {
          hud->banner(T::f("gate_shut", open), hex(0xFFB36A));
        } else {
          hud->banner(std::string(T::t("gate_last")), hex(0xFFB36A));
        }
        feedback->play("blast", -6.0f);
        // Takes the larger value instead of adding, so several gates in one frame shake no harder
        // than one.
        _shake = std::max(_shake, 0.25f);
      }
    }
    // Gem mine.
    if (sim->mine_open && !sim->mine_done) MapView::set_mine_glow(float(1.5 + std::sin(8.0 * _clock)));
    // The drained world.
    if (draining && drain < 1.0f && map_view->env) {
      // The min makes the last step land exactly on 1, which gives the full drained values and
      // then ends this branch.
      drain = std::min(1.0f, drain + fdt / DRAIN_TIME);
      // A half cosine eases both ends: drain 0.25 gives about 0.15, 0.5 gives 0.5 and 1 gives 1.
      // Saturation and brightness then run from 1 to their drained values along k.
      const float k = 0.5f - 0.5f * std::cos(drain * m::PI_F);
      saturation = 1.0f + (DRAIN_SAT - 1.0f) * k;
      brightness = 1.0f + (DRAIN_BRIGHT - 1.0f) * k;
      map_view->env->saturation = saturation;
      map_view->env->brightness = brightness;
    }
  }
}

void MatchView::_drop_departed() {
  // Only an online battle keeps a list of removed ids. One that never had an actor is passed over,
  // and the list is emptied at the end so the same ids are not handled again next time.
  if (!net || !net->sim) return;
  for (const int64_t id : net->sim->removed) {
    auto it = _units.find(id);
    if (it == _units.end()) continue;
    remove_child(it->second.get());
    _units.erase(it);
  }
  net->sim->removed.clear();
}

// ---- camera ------------------------------------------------------------------

void MatchView::_camera(double dt) {
  const float fdt = float(dt);
  // The battle is used without a check from here on, so call this only while there is one.
  const int f = _followed();
  const auto* s = sim->squad(f);
  glm::vec3 heading(0.0f);
  if (s) heading = glm::vec3(s->move.x, 0.0f, s->move.y) * (s->turbo_on ? 3.0f : 2.0f);
  // This form of smoothing does not depend on the frame rate: at rate 3 about 95 percent of the
  // gap closes in a second, whether in 30 steps or 60. The target, distance and kick below use it
  // with other rates.
  _lead += (heading - _lead) * approach(1.0f - std::exp(-3.0f * fdt));
  // With no squad to follow, the goal is the present target, so the camera rests where it is.
  glm::vec3 want = s ? MapView::v3(s->pos, 0.6f) + _lead : cam_target;
  if (debug_focus) want = MapView::v3(*debug_focus, 0.6f);
  if (showcase) want.x += 1.8f;
  cam_target += (want - cam_target) * approach(1.0f - std::exp(-7.0f * fdt));
  _zoom_punch = std::max(0.0f, _zoom_punch - 9.0f * fdt);
  const bool turbo = s && s->turbo_on;
  // The square root slows the zoom as the squad grows: 9 units give 32.6 and 16 give 34.3, with
  // 2.2 more in turbo. A punch is subtracted, so it pulls the camera closer.
  float want_dist = 27.5f + 1.7f * std::sqrt(float(s ? s->units.size() : 0)) + (turbo ? 2.2f : 0.0f) - _zoom_punch;
  if (showcase) want_dist = 10.5f - 0.4f * _zoom_punch;
  if (s && s->alive && turbo) {
    _dust -= dt;
    if (_dust <= 0.0) {
      // At most one puff a frame. The timer restarts at 0.06 instead of carrying the remainder, so
      // at 60 frames a second a puff comes every fourth frame.
      _dust = 0.06;
      const float jx = float(look_rng_.randf_range(-0.8, 0.8)), jz = float(look_rng_.randf_range(-0.8, 0.8));
      _puff(MapView::v3(s->pos, 0.3f) + glm::vec3(jx, 0, jz), hex(0xE8C98A), 1.3f);
    }
  }
  cam_dist += (want_dist - cam_dist) * approach(1.0f - std::exp(-5.0f * fdt));
  // Shake fades in a straight line: 0.3 is gone in about 0.19 seconds.
  _shake = std::max(0.0f, _shake - 1.6f * fdt);
  // Two stages shape a kick: _kick rushes after _kick_to at rate 38 while _kick_to sinks back to
  // zero at rate 9, giving a sharp push and a soft return. Moving _kick first lets the opening
  // frame chase the full kick.
  _kick += (_kick_to - _kick) * approach(1.0f - std::exp(-38.0f * fdt));
  _kick_to += (glm::vec3(0.0f) - _kick_to) * approach(1.0f - std::exp(-9.0f * fdt));
  _place_camera();
}

void MatchView::_place_camera() {
  if (!cam) return;
  const float pitch = glm::radians(float(showcase ? 31.0 : CAM_PITCH));
  // Kick and shake move the camera and its look point by the same offset, so the picture slides
  // without turning. cam_target itself stays untouched, and the follow motion does not pick up the
  // jitter.
  glm::vec3 off = _kick;
  if (_shake > 0.0f) {
    off.x += float(look_rng_.randf_range(-1.0, 1.0)) * _shake * 0.5f;
    off.z += float(look_rng_.randf_range(-1.0, 1.0)) * _shake * 0.5f;
  }
  // The sine and cosine form a unit vector, so the camera sits exactly cam_dist from its look
  // point, above it and toward +z.
  cam->position = cam_target + off + glm::vec3(0.0f, std::sin(pitch), std::cos(pitch)) * cam_dist;
  cam->look_at(cam_target + off);
}

void MatchView::_kick_cam(Vec2 at, float k) {
  if (!Settings::on("punch") || autoplay) return;
  const auto* s = sim ? sim->squad(player) : nullptr;
  if (!s) return;
  const glm::vec2 d(at.x - s->pos.x, at.y - s->pos.y);
  // A hit almost on top of the squad has no usable direction, and normalizing a zero vector would
  // put NaN into the camera.
  if (glm::length(d) < 0.05f) return;
  // The kick points from the squad toward the hit, with a length of 0.22 to 0.42: k 0.5 gives
  // 0.32. It replaces a kick still under way instead of adding to it.
  const glm::vec2 n = glm::normalize(d) * (0.22f + 0.2f * std::clamp(k, 0.0f, 1.0f));
  _kick_to = {n.x, 0.0f, n.y};
}

void MatchView::_hold(double s, Vec2 at, bool big) {
  if (!Settings::on("punch")) return;
  // A hair of slack: the screen clock is a sum of frame lengths.
  if (_clock - _held_at < HOLD_GAP - 1e-9 && _clock != _held_at) return;
  const bool online = net && net->sim;
  if (online) {
    // Online, small holds leave before _held_at is written, so they do not use up the gap for a
    // big one. A big one is cut to 0.08 seconds and also stills the visible actors within 10 of
    // the hit.
    if (!big) return;
    s = std::min(s, 0.08);
    for (auto& [id, a] : _units) {
      if (!a->visible) continue;
      if (glm::distance(glm::vec2(a->position.x, a->position.z), glm::vec2(at.x, at.y)) <= 10.0f)
        a->still = std::max(a->still, float(s));
    }
  }
  _held_at = _clock;
  _freeze = std::max(_freeze, s);
}

// ---- aim preview -------------------------------------------------------------

void MatchView::_aim_preview() {
  if (!_aim_line || !_aim_circle) return;
  // Both shapes are hidden first, so each early return below leaves no stale preview on the
  // ground.
  _aim_line->visible = false;
  _aim_circle->visible = false;
  if (!hud->aiming()) return;
  const auto* s = sim->squad(player);
  if (!s) return;
  const int slot = hud->aim_slot();
  if (!sim->power_ready(*s, slot)) return;
  const FighterPower& pw = sim->power_def(*s, slot);
  if (pw.empty() || !pw.aimed) return;
  const auto& owner = slot == 0 ? s->captain : s->captain2;
  // Without a pull on the stick the preview points where the power's owner faces, or along +y if
  // there is no owner, which is also what a facing of 0 gives.
  Vec2 dir(0.0f, 1.0f);
  if (owner) dir = Vec2(float(std::sin(owner->facing)), float(std::cos(owner->facing)));
  double strength = 1.0;
  const Vec2 av = hud->aim_vec();
  // Pulls of 0.2 or less count as none and keep the full strength of 1. Beyond that the length
  // sets the strength, from 0.3 to 1, so a pull of 0.25 still gives 0.3.
  if (av.length() > 0.2) {
    dir = av.normalized();
    strength = std::clamp(av.length(), 0.3, 1.0);
  }
  const float range = float(pw.range.value_or(6.0));
  const glm::vec3 from = MapView::v3(s->pos, 0.1f);
  auto lay_line = [&](glm::vec3 a, glm::vec3 b, float width, float h) {
    // The floor keeps the line's scale above zero when its ends meet. The line is centred between
    // them and stretched along its own z, which look_at has lined up with the far end.
    const float len = std::max(0.05f, glm::distance(a, b));
    _aim_line->position = (a + b) * 0.5f;
    _aim_line->position.y = h;
    _aim_line->look_at(glm::vec3(b.x, h, b.z));
    _aim_line->scale = {width, 1.0f, len};
    _aim_line->visible = true;
  };
  if (pw.kind == "dash" || pw.kind == "dive") {
    // Dashes and dives show their full range whatever the pull; the stick gives just the
    // direction. Width counts from the middle to one side, hence the doubling.
    const glm::vec3 to = MapView::v3(s->pos + dir * range, 0.1f);
    lay_line(from, to, 2.0f * float(pw.width.value_or(1.0)), 0.1f);
  } else {
    // Other aimed powers land at range times strength: a range of 6 with a pull of 0.5 puts the
    // circle 3 away. A missing range or radius falls back to 6 and 2.
    const glm::vec3 c = MapView::v3(s->pos + dir * float(range * strength), 0.1f);
    const float r = float(pw.radius.value_or(2.0));
    _aim_circle->position = c;
    _aim_circle->scale = {r, 1.0f, r};
    _aim_circle->visible = true;
    // A thin pointer from the squad to the circle, laid 0.01 lower so the two do not share a
    // plane.
    lay_line(from, c, 0.25f, 0.09f);
  }
}

}  // namespace qv
