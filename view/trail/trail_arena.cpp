// The trail ground's 3D dressing: rows built and sunk as the ground changes,
// the ground's cues, the darkness veil and the gust overlay.
#include "view/trail/trail_arena.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/gfx/canvas.hpp"
#include "platform/scene/material.hpp"
#include "platform/scene/mesh.hpp"
#include "platform/scene/visual.hpp"
#include "sim/trail_ground.hpp"
#include "sim/trail_run.hpp"
#include "view/art/art.hpp"
#include "view/battle/match_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

// Keeps 3D nodes in step with the ground of the current run. sync compares ids, building a row for
// each prop, sand, plate or pool it hasn't met and sinking the rows whose id has gone, while cue
// adds short effects on top. Both queue Anim records, which update moves along each frame and
// drops when they end; update also fades the darkness veil, and draw paints the gust on the
// canvas. Rows and anims hold their nodes weakly, so one freed elsewhere is simply skipped.
// Without a run or its ground, sync, cue, update and draw do nothing.
constexpr float FLAT = 0.01f;  // the height scale of a sunk or rising node

// Clear inside light_r, then darkening over the next 4.5 units. Halfway, at light_r + 2.25 and
// full strength, alpha is 0.475; it levels off at 0.95.
const char* VEIL_FRAG = R"(
uniform vec2 light_at;
uniform float light_r;
uniform float strength;
void fragment(inout Frag f) {
  float d = length(v_world.xz - light_at);
  f.albedo = vec3(0.02, 0.02, 0.06);
  f.alpha = 0.95 * strength * smoothstep(light_r, light_r + 4.5, d);
}
)";

std::string model_path(const std::string& name) { return std::string(Art::TRAIL) + name + ".glb"; }

// The ground's y becomes the scene's z, and h is the height.
glm::vec3 at3(Vec2 p, float h = 0.0f) { return {p.x, h, p.y}; }

// A point of a cue: [x, y]; false when it doesn't read.
bool cue_point(const Json& c, Vec2& out) {
  auto it = c.find("pos");
  if (it == c.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    return false;
  const double x = (*it)[0].get<double>(), y = (*it)[1].get<double>();
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  out = Vec2{float(x), float(y)};
  return true;
}

double cue_num(const Json& c, const char* key, double fallback) {
  auto it = c.find(key);
  if (it == c.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  // Callers clamp the result, and clamping would let NaN through, so it is replaced here.
  return std::isfinite(v) ? v : fallback;
}

}  // namespace

TrailArena::TrailArena(MatchView& view, std::function<const TrailRun*()> run) : mv(view), run_of(std::move(run)) {
  // The run may not exist yet, in which case chapter keeps its default until the first sync that
  // finds a ground.
  if (const TrailRun* r = run_of ? run_of() : nullptr; r && r->ground) chapter = r->ground->chapter;
  root = std::make_shared<Node3D>("TrailArena");
  mv.add_child(root);
}

TrailArena::~TrailArena() {
  // The match view holds the root as a child too, so letting go of our pointer wouldn't take it
  // out of the scene.
  if (root) root->free();
}

float TrailArena::ease(Anim::Ease e, float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  switch (e) {
    case Anim::Ease::BackOut: {
      constexpr float s = 1.70158f;
      const float v = u - 1.0f;
      // Overshoots and settles: u of 0 gives 0, 0.5 gives about 1.09, and 1 gives exactly 1.
      return 1.0f + v * v * ((s + 1.0f) * v + s);
    }
    case Anim::Ease::CubicOut: {
      const float v = 1.0f - u;
      return 1.0f - v * v * v;
    }
    case Anim::Ease::QuadIn: return u * u;
    case Anim::Ease::Linear: break;
  }
  return u;
}

void TrailArena::_keep(Entry& e, const std::shared_ptr<Node3D>& n) {
  if (n) e.nodes.push_back(n);
}

void TrailArena::_anim(const std::shared_ptr<Node3D>& n, Anim a) {
  if (!n) return;
  a.node = n;
  // The starting scale is set at once, or the node could show at full size before the first
  // update. Position anims get no such help, so their caller places the node.
  if (a.what == Anim::What::Scale) n->scale = a.from;
  anims.push_back(a);
}

// ---- sync ------------------------------------------------------------------------

void TrailArena::sync() {
  const TrailRun* run = run_of ? run_of() : nullptr;
  if (!run || !run->ground) return;
  const TrailGround& g = *run->ground;
  chapter = g.chapter;
  std::vector<int>& live = _live;  // kept between syncs: no allocation per frame
  live.clear();
  MapView* map = mv.map_view.get();
  // All four lists share the rows map, so an id must not repeat between them. A known id is
  // skipped whole: later changes to its size or place don't reach the nodes.
  for (const auto& p : g.props) {
    live.push_back(p.id);
    if (rows.count(p.id)) continue;
    Entry& e = rows[p.id];
    e.r = p.circle.r;
    std::shared_ptr<Node3D> n;
    if (p.model.empty()) {
      if (map) {
        // _palm hands back no node here, so the palm is found as the map's last child, and only if
        // the count grew.
        const size_t before = map->child_count();
        map->_palm(p.circle);
        if (map->child_count() > before) n = std::dynamic_pointer_cast<Node3D>(map->child_ref(map->child_count() - 1));
      }
    } else {
      n = Art::instance(model_path(p.model));
      Node3D& holder = map ? static_cast<Node3D&>(*map) : static_cast<Node3D&>(*root);
      n->position = at3(p.circle.c);
      n->rotation = glm::angleAxis(float(p.rot), glm::vec3(0, 1, 0));
      n->scale = glm::vec3(float(p.size));
      holder.add_child(n);
    }
    if (n) {
      _keep(e, n);
      const glm::vec3 full = n->scale;
      // Only the height grows. A prop of height scale 2 starts at 0.02, passes 2 by about a tenth
      // and settles there.
      _anim(n, {.span = RISE, .from = {full.x, full.y * FLAT, full.z}, .to = full, .ease = Anim::Ease::BackOut});
    }
    mv._spark_ring(at3(p.circle.c, 0.2f), Art::color("#D8C39A"), 8, float(p.circle.r), 3.0f, 0.5f, 0.26f);
  }
  static const char* SAND_COLS[4] = {"#D29A4C", "#C58C40", "#B67D36", "#9E6A2C"};
  static constexpr float SAND_K[4] = {1.0f, 0.72f, 0.42f, 0.16f};
  for (const auto& s : g.sands) {
    live.push_back(s.id);
    if (rows.count(s.id)) continue;
    Entry& e = rows[s.id];
    e.r = std::max(s.z.rx, s.z.ry);
    for (int i = 0; i < 4; ++i) {
      // Unit discs are scaled to size, so the scale is the radius: with rx of 5 the second disc is
      // 3.6 wide from the centre. Each lies 0.01 above the one before, or the layers would flicker
      // through one another.
      auto d = Art::cyl(*root, 1.0f, 1.0f, 0.02f, at3(s.z.c, 0.02f + 0.01f * float(i)), Art::color(SAND_COLS[i]), 28);
      d->cast_shadow = false;
      const glm::vec3 full(float(s.z.rx) * SAND_K[i], 1.0f, float(s.z.ry) * SAND_K[i]);
      _keep(e, d);
      _anim(d, {.span = SAND_GROW, .from = {full.x * 0.05f, 1.0f, full.z * 0.05f}, .to = full, .ease = Anim::Ease::CubicOut});
    }
  }
  for (const auto& pl : g.plates) {
    live.push_back(pl.id);
    if (rows.count(pl.id)) continue;
    Entry& e = rows[pl.id];
    e.r = pl.r;
    auto n = std::make_shared<Node3D>("Plate");
    n->position = at3(pl.pos);
    root->add_child(n);
    auto plate = Art::instance(model_path("trap_plate"));
    plate->scale = glm::vec3(float(pl.r));
    n->add_child(plate);
    auto sp = Art::instance(model_path("trap_spikes"));
    // The spikes lie almost flat until a spikes cue raises them; the row remembers them so the cue
    // can find them by the plate's id.
    sp->scale = {float(pl.r), 0.02f, float(pl.r)};
    n->add_child(sp);
    e.spikes = sp;
    // Only the parent is kept for sinking, since the plate and spikes are its children and shrink
    // with it.
    _keep(e, n);
  }
  static const char* POOL_COLS[4] = {"#5A1A12", "#E0481E", "#FF8A2A", "#FFD23F"};
  static constexpr float POOL_K[4] = {1.12f, 1.0f, 0.7f, 0.34f};
  for (const auto& po : g.pools) {
    live.push_back(po.id);
    if (rows.count(po.id)) continue;
    Entry& e = rows[po.id];
    e.r = po.r;
    auto n = std::make_shared<Node3D>("Pool");
    n->position = at3(po.pos);
    root->add_child(n);
    const float r = float(po.r);
    for (int i = 0; i < 4; ++i) {
      auto d = Art::cyl(*n, 1.0f, 1.0f, 0.02f, {0, 0.02f + 0.012f * float(i), 0}, Art::color(POOL_COLS[i]), 22,
                        i == 0 ? 0.0f : 1.6f);
      d->scale = {r * POOL_K[i], 1.0f, r * POOL_K[i]};
      d->cast_shadow = false;
    }
    auto rim = Art::instance(model_path("ember_rim"));
    rim->scale = glm::vec3(r);
    rim->rotation = glm::angleAxis(float(po.rot), glm::vec3(0, 1, 0));
    n->add_child(rim);
    _keep(e, n);
    // The pool opens after po.t seconds, with a negative value counting as now. Because _anim sets
    // the scale straight away, it waits as a spot at a twentieth of its width.
    _anim(n, {.wait = std::max(0.0, po.t), .span = POOL_OPEN, .from = {0.05f, 1.0f, 0.05f}, .to = glm::vec3(1.0f),
              .ease = Anim::Ease::BackOut});
  }
  // binary_search below needs the ids in order.
  std::sort(live.begin(), live.end());
  for (auto it = rows.begin(); it != rows.end();) {
    if (std::binary_search(live.begin(), live.end(), it->first)) {
      ++it;
      continue;
    }
    // Sinking comes before the erase because it reads the row's nodes. They stay in the scene
    // after the row is gone, until their sink anim frees them.
    _sink(it->second);
    it = rows.erase(it);
  }
}

void TrailArena::_sink(Entry& e) {
  for (auto& w : e.nodes) {
    auto n = w.lock();
    if (!n || n->is_freed()) continue;
    // A rise still running would fight the sink.
    std::erase_if(anims, [&](const Anim& a) { return a.node.lock() == n; });
    // Starts from the present scale, so a prop caught halfway through its rise sinks from that
    // height without a jump.
    const glm::vec3 s = n->scale;
    _anim(n, {.span = SINK, .from = s, .to = {s.x, s.y * FLAT, s.z}, .free_at_end = true});
  }
}

// ---- cues ------------------------------------------------------------------------

void TrailArena::cue(const Json& c) {
  if (!c.is_object()) return;
  const TrailRun* run = run_of ? run_of() : nullptr;
  if (!run || !run->ground) return;
  auto kind = c.find("c");
  if (kind == c.end() || !kind->is_string()) return;
  const std::string& k = kind->get_ref<const std::string&>();
  if (k == "spikes") {
    auto id = c.find("id");
    if (id == c.end() || !id->is_number_integer()) return;
    auto row = rows.find(id->get<int>());
    if (row == rows.end()) return;
    auto sp = row->second.spikes.lock();
    if (!sp || sp->is_freed()) return;
    const float r = float(row->second.r);
    // Clearing the earlier pair lets a plate triggered again start afresh, with no old retreat
    // pulling the spikes down.
    std::erase_if(anims, [&](const Anim& a) { return a.node.lock() == sp; });
    _anim(sp, {.span = 0.07, .from = {r, 0.02f, r}, .to = {r, 1.5f, r}});
    // Both anims are queued together: up in 0.07 s, held until 0.57, down by 0.87. This one is
    // pushed directly because _anim would apply its starting scale now and show the spikes raised
    // at once.
    Anim back{.wait = 0.57, .span = 0.3, .from = {r, 1.5f, r}, .to = {r, 0.02f, r}};
    back.node = sp;
    anims.push_back(back);
  } else if (k == "drop") {
    Vec2 p;
    if (!cue_point(c, p)) return;
    // The bounds keep a zero or negative delay from a cue from landing the ball at once, and a
    // huge one from hanging it in the air.
    const double delay = std::clamp(cue_num(c, "delay", 1.0), 0.05, 10.0);
    const float r = float(std::clamp(cue_num(c, "r", 2.0), 0.1, 10.0));
    const bool fire = c.value("fire", false);
    auto ball = Art::instance(model_path(fire ? "fall_fire" : "fall_rock"));
    ball->scale = glm::vec3(fire ? 0.9f : 1.0f);
    // Starting off to one side makes the fall slant. With QuadIn a quarter of the way is covered
    // in half the time, so at half the delay the ball is still about 12 units up.
    const glm::vec3 top = at3(p, 16.0f) + glm::vec3(2.0f, 0.0f, -1.0f);
    ball->position = top;
    root->add_child(ball);
    _anim(ball, {.span = delay, .from = top, .to = at3(p, 0.5f), .what = Anim::What::Position,
                 .ease = Anim::Ease::QuadIn, .free_at_end = true, .spin = 5.0f});
    auto shadow = std::make_shared<MeshInstance>(prim::cylinder(1.0f, 1.0f, 0.01f, 20), "FallShadow");
    shadow->material_override = Art::flat(Color(0.0f, 0.0f, 0.0f, 0.42f), 0.0f, true);
    shadow->cast_shadow = false;
    shadow->position = at3(p, 0.06f);
    root->add_child(shadow);
    // The shadow spreads over the same delay as the fall, from 0.6 to 1.6 when r is 2, so both end
    // and are freed together.
    _anim(shadow, {.span = delay, .from = {0.3f * r, 1.0f, 0.3f * r}, .to = {0.8f * r, 1.0f, 0.8f * r},
                   .free_at_end = true});
  } else if (k == "burn") {
    Vec2 p;
    if (!cue_point(c, p)) return;
    mv._sparks(at3(p, 0.5f), Art::color("#FF7A2A"), 3, 2.0f, 0.5f, 0.2f, 4.0f);
  }
}

// ---- frame -----------------------------------------------------------------------

void TrailArena::update(double dt) {
  if (!(dt >= 0.0) || !std::isfinite(dt)) dt = 0.0;
  const TrailRun* run = run_of ? run_of() : nullptr;
  if (!run || !run->ground) return;
  clock += dt;
  for (size_t i = 0; i < anims.size();) {
    Anim& a = anims[i];
    auto n = a.node.lock();
    // Erasing moves the next anim into slot i, so i stays put here and at the end of an anim.
    if (!n || n->is_freed()) {
      anims.erase(anims.begin() + long(i));
      continue;
    }
    if (a.wait > 0.0) {
      a.wait -= dt;
      if (a.wait > 0.0) {
        ++i;
        continue;
      }
      // Time left over from the wait goes into the motion: 0.02 s of waiting and a frame of 0.05
      // start it at 0.03.
      a.t = -a.wait;
      a.wait = 0.0;
    } else {
      a.t += dt;
    }
    // A span of zero counts as finished, which also avoids dividing by it.
    const float u = a.span > 0.0 ? float(std::min(1.0, a.t / a.span)) : 1.0f;
    const float k = ease(a.ease, u);
    const glm::vec3 v = a.from + (a.to - a.from) * k;
    if (a.what == Anim::What::Scale) n->scale = v;
    else n->position = v;
    // Spin follows u and not the eased k, so the turning is even while the fall speeds up.
    if (a.spin != 0.0f) n->rotation = glm::angleAxis(a.spin * u, glm::vec3(1, 0, 0));
    // Tested after the node has been moved, so it rests exactly on its end value before the anim
    // goes.
    if (u >= 1.0f) {
      if (a.free_at_end) n->free();
      anims.erase(anims.begin() + long(i));
      continue;
    }
    ++i;
  }
  _veil(dt);
}

void TrailArena::_veil(double dt) {
  // No null tests here: update has already checked the run and its ground.
  const TrailRun* run = run_of();
  const bool want = run->ground->dark && (run->state == "fight" || run->state == "intro");
  const double step = VEIL_RATE * dt;
  // Strength moves by at most one step a frame and stays within 0 and 1, so the veil fades both
  // ways when the state changes.
  strength = want ? std::min(1.0, strength + step) : std::max(0.0, strength - step);
  if (strength <= 0.0) {
    if (veil_node) veil_node->visible = false;
    return;
  }
  // Built when darkness is first needed, then kept and only hidden, so a run without darkness
  // never makes it.
  if (!veil_node) {
    veil_mat = std::make_shared<Material>();
    veil_mat->name = "trail_veil";
    veil_mat->shader = std::make_shared<ShaderCode>(ShaderCode{"", VEIL_FRAG});
    veil_mat->unshaded = true;
    // The veil must not write depth, or see-through things drawn after it could vanish behind it.
    veil_mat->depth_write = false;
    veil_mat->blend = BlendMode::Alpha;
    veil_mat->both_faces = true;
    veil_node = std::make_shared<MeshInstance>(prim::plane({VEIL_SIZE, VEIL_SIZE}), "TrailVeil");
    veil_node->material_override = veil_mat;
    veil_node->cast_shadow = false;
    veil_node->position = {0.0f, VEIL_H, 0.0f};
    root->add_child(veil_node);
  }
  veil_node->visible = true;
  const Vec2 me = run->me().pos;
  // The light is centred 1.6 further along the ground's y than the player and follows every frame.
  veil_mat->set_param("light_at", glm::vec2(me.x, me.y + 1.6f));
  veil_mat->set_param("light_r", float(LIGHT_R));
  veil_mat->set_param("strength", float(strength));
}

void TrailArena::draw(Canvas& c) {
  const TrailRun* run = run_of ? run_of() : nullptr;
  if (!run || !run->ground) return;
  const TrailGround& g = *run->ground;
  const Vec2 size = c.size();
  const float w = size.x, h = size.y;
  const Vec2 mid{w * 0.5f, h * 0.5f};
  Vec2 dir = g.gust_dir;
  const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
  // A gust without a direction is drawn blowing right, which avoids dividing by zero.
  dir = len > 1e-6f ? Vec2{dir.x / len, dir.y / len} : Vec2{1.0f, 0.0f};
  const Vec2 across{-dir.y, dir.x};
  if (g.gust_left > 0.0) {
    // Fades out over the last 0.4 s: with 0.1 left k is 0.25 and the tint's alpha 0.04.
    const float k = float(std::min(1.0, g.gust_left / 0.4));
    c.fill_rect(Rect{0, 0, w, h}, Color(0.85f, 0.62f, 0.3f, 0.16f * k));
    // Width plus height is longer than the diagonal, so streaks cross the whole screen at any
    // angle. On 1280 by 720 they run from -1000 to 1000 about the middle.
    const double span = double(w + h);
    const Color col(1.0f, 0.9f, 0.7f, 0.34f * k);
    for (int i = 0; i < STREAKS; ++i) {
      const double s = 12.9898 * double(i);
      // Each streak's place comes from its index and the clock alone, so nothing is stored between
      // frames. Speeds fall between 900 and 1400 a second, and fmod brings a streak back to the
      // start when it leaves.
      const double along = std::fmod(clock * (900.0 + std::fmod(7.0 * s, 500.0)) + std::fmod(311.0 * s, span), span) - span / 2;
      const double side = std::fmod(173.0 * s, span) - span / 2;
      const float l = float(60.0 + std::fmod(3.0 * s, 90.0));
      const Vec2 a{mid.x + dir.x * float(along) + across.x * float(side), mid.y + dir.y * float(along) + across.y * float(side)};
      c.line(a, Vec2{a.x + dir.x * l, a.y + dir.y * l}, col, 3.0f);
    }
  } else if (g.gust_warn > 0.0) {
    const float blink = 0.5f + 0.5f * std::sin(18.0f * float(clock));
    const Color col(1.0f, 0.85f, 0.5f, 0.5f + 0.5f * blink);
    // The arrows sit upwind of the middle, one behind the other. With a shorter side of 720 the
    // tips are 259.2, 225.2 and 191.2 before it.
    const float start = 0.36f * std::min(w, h);
    for (int i = 0; i < 3; ++i) {
      const float d = -start + 34.0f * float(i);
      const Vec2 tip{mid.x + dir.x * d, mid.y + dir.y * d};
      const Vec2 back{tip.x - dir.x * 20.0f, tip.y - dir.y * 20.0f};
      const Vec2 pts[3] = {{back.x + across.x * 26.0f, back.y + across.y * 26.0f}, tip,
                           {back.x - across.x * 26.0f, back.y - across.y * 26.0f}};
      c.polyline(pts, col, 8.0f);
    }
  }
}

}  // namespace qv
