// The drop-in shows. Each fighter's show is a prop built from the art kit's
// primitives, a path, a trail, timed events in the fall, a landing flourish
// with its hardness and an after-show; a fighter without a show of its own
// falls as a comet.
#include "core/qmath.hpp"
#include "view/arena/entrance.hpp"

#include <algorithm>
#include <cmath>

#include "view/arena/arena_view.hpp"
#include "view/art/art.hpp"
#include "view/art/fx.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

const glm::vec3 UP{0.0f, 1.0f, 0.0f};

// Gives the turn about UP that carries +Z onto d, ignoring its height. For d = (1, 0, 0) it
// returns pi / 2. Props and fighters are built facing +Z, so this angle can go straight into
// angleAxis.
float yaw_to(glm::vec3 d) { return std::atan2(d.x, d.z); }
// Flattens d onto the ground and normalises it. A nearly vertical or zero d has no usable heading,
// so the fallback comes back instead of a division by almost nothing.
glm::vec3 flat_unit(glm::vec3 d, glm::vec3 fallback) {
  d.y = 0.0f;
  const float l = glm::length(d);
  return l > 1e-4f ? d / l : fallback;
}
// Turns a node's up axis onto a direction, keeping its scale.
glm::quat along(glm::vec3 dir) {
  // The direction must not be zero, since normalize would divide by zero.
  const glm::vec3 d = glm::normalize(dir);
  const float c = glm::dot(d, UP);
  // Straight down is the opposite of UP, so the cross product below vanishes and offers no axis. A
  // half turn about x does the job.
  if (c < -0.9999f) return glm::angleAxis(float(m::PI), glm::vec3(1, 0, 0));
  const glm::vec3 axis = glm::cross(UP, d);
  const float l = glm::length(axis);
  if (l < 1e-6f) return glm::quat(1, 0, 0, 0);
  // Rounding can push the dot product slightly past 1, where acos returns NaN, hence the clamp.
  // Dividing by l makes the axis a unit vector.
  return glm::angleAxis(std::acos(std::clamp(c, -1.0f, 1.0f)), axis / l);
}

// Adds an empty named node under the parent and hands it back, so a prop can be moved, turned and
// scaled as one piece. The wing and tip names are looked up again by step, so they must match
// there.
std::shared_ptr<Node3D> group(Node& parent, const char* name) {
  auto n = std::make_shared<Node3D>(name);
  parent.add_child(n);
  return n;
}

// A flat triangle in the XZ plane (the kite's sail), both faces drawn.
std::shared_ptr<MeshInstance> triangle(Node& parent, float w, float len, glm::vec3 at, Color col) {
  // Builds a single triangle centred on its own origin, with the point at +len / 2 on z and the
  // wide end at -len / 2.
  auto m = std::make_shared<Mesh>();
  Surface& s = m->add_surface();
  s.positions = {{0, 0, len * 0.5f}, {-w * 0.5f, 0, -len * 0.5f}, {w * 0.5f, 0, -len * 0.5f}};
  m->changed();
  auto mi = Art::mesh(parent, m, at, col);
  if (mi->material_override) {
    // The material is copied before it is changed, so drawing both faces stays with this triangle
    // even where the material is shared.
    auto mat = mi->material_override->copy();
    mat->both_faces = true;
    mi->material_override = mat;
  }
  return mi;
}

// The arrow stands on its head, with the flights up at y = 1.24 and the origin at the head. Its up
// axis therefore runs from head to flights, which is why step can place it by its target and turn
// it with along.
void build_arrow(Node3D& a) {
  Art::cyl(a, 0.05f, 0.05f, 1.3f, {0, 0.7f, 0}, Color::rgb(0x8A6238), 8);
  Art::cyl(a, 0.0f, 0.1f, 0.24f, {0, 0.0f, 0}, Color::rgb(0xD6DCE4), 8)->rotation =
      glm::angleAxis(float(m::PI), glm::vec3(1, 0, 0));
  Art::box(a, {0.34f, 0.36f, 0.02f}, {0, 1.24f, 0}, Color::rgb(0x7CC04F));
  Art::box(a, {0.02f, 0.36f, 0.34f}, {0, 1.24f, 0}, Color::rgb(0x7CC04F));
}

// The bird faces +Z, with its head at z = 0.78 and its tail at z = -0.95, so a plain yaw_to points
// it along its flight.
void build_falcon(Node3D& bird) {
  const Color body = Color::rgb(0x6B4A2E), dark = Color::rgb(0x3A281A), gold = pal::AMBER_370;
  Art::ball(bird, 0.32f, {0, 0, 0}, body, {0.8f, 0.7f, 2.6f});                       // about 1.7 long
  Art::ball(bird, 0.22f, {0, 0.02f, -0.12f}, Color::rgb(0xE8D8B8), {0.9f, 0.8f, 1.6f});  // pale breast
  Art::ball(bird, 0.2f, {0, 0.12f, 0.78f}, Color::rgb(0xF3EAD6));                    // head
  Art::cyl(bird, 0.0f, 0.06f, 0.16f, {0, 0.08f, 1.0f}, gold, 6)->rotation = glm::angleAxis(float(m::PI / 2), glm::vec3(1, 0, 0));
  for (float s : {-1.0f, 1.0f}) Art::ball(bird, 0.04f, {0.1f * s, 0.17f, 0.9f}, dark);
  Art::box(bird, {0.5f, 0.04f, 0.5f}, {0, 0.02f, -0.95f}, dark);  // tail
  for (float s : {-1.0f, 1.0f}) Art::cyl(bird, 0.025f, 0.025f, 0.3f, {0.12f * s, -0.3f, 0.1f}, gold, 6);
  // A wing hangs from a hinge at the body, and its box is shifted by half its 1.5 width so the
  // inner edge lies on the hinge. Turning the hinge then flaps the wing about the shoulder, and
  // the tip node, 1.5 further out, bends in the same way.
  for (float s : {-1.0f, 1.0f}) {
    auto hinge = group(bird, s < 0 ? "wing_r" : "wing_l");
    hinge->position = {0.3f * s, 0.14f, 0.1f};
    Art::box(*hinge, {1.5f, 0.05f, 1.15f}, {0.75f * s, 0, 0}, body);
    Art::box(*hinge, {1.1f, 0.06f, 0.45f}, {0.6f * s, 0.03f, 0.25f}, dark);  // covert
    auto tip = group(*hinge, s < 0 ? "tip_r" : "tip_l");
    tip->position = {1.5f * s, 0, 0};
    // step overwrites this rotation and starts again from the same 0.35 angle. Change both
    // together, or the tip jumps on the first frame.
    tip->rotation = glm::angleAxis(float(-0.35 * s), UP);
    Art::box(*tip, {1.0f, 0.04f, 0.9f}, {0.5f * s, 0, -0.05f}, body);
    Art::box(*tip, {0.8f, 0.05f, 0.35f}, {0.45f * s, 0.02f, -0.35f}, dark);
  }
  // The fade in after multiplies by this same 1.25, so the two numbers must agree or the bird
  // changes size when it starts to shrink.
  bird.scale = glm::vec3(1.25f);
}

void build_kite(Node3D& kite) {
  const Color spar = Color::rgb(0x5A3A22);
  triangle(kite, 4.0f, 2.6f, {0, 0, 0}, Color::rgb(0xF08A2A));
  triangle(kite, 2.0f, 1.3f, {0, 0.02f, -0.3f}, Color::rgb(0xC8382A));
  Art::box(kite, {0.06f, 0.06f, 2.6f}, {0, 0.04f, 0}, spar);
  Art::box(kite, {3.0f, 0.06f, 0.06f}, {0, 0.04f, -0.25f}, spar);
  for (float s : {-1.0f, 1.0f}) {
    auto line = Art::cyl(kite, 0.015f, 0.015f, 1.75f, {0.35f * s, -0.85f, 0}, Color::rgb(0x3A281A), 5);
    line->rotation = glm::angleAxis(glm::radians(19.0f * s), glm::vec3(0, 0, 1));
  }
}

// The point is at the origin and the shaft rises from 0.5 to 3.7. Placing the node on the ground
// therefore puts the point there, and scaling it down draws the lance in towards that point.
void build_lance(Node3D& lance) {
  Art::cyl(lance, 0.075f, 0.075f, 3.2f, {0, 0.5f + 1.6f, 0}, Color::rgb(0x5A3A22), 10);
  Art::cyl(lance, 0.13f, 0.0f, 0.5f, {0, 0.25f, 0}, Color::rgb(0xD6DCE4), 10);
  Art::box(lance, {0.02f, 0.34f, 0.6f}, {0, 3.2f, 0.3f}, Color::rgb(0x2E5FD0));
  Art::ball(lance, 0.11f, {0, 3.75f, 0}, pal::AMBER_370);
  // after starts its shrink from this 1.5, so keep the two equal.
  lance.scale = glm::vec3(1.5f);
}

void build_anvil(Node3D& anvil) {
  const Color iron = Color::rgb(0x3A3F4A);
  Art::box(anvil, {0.9f, 0.28f, 0.6f}, {0, 0.14f, 0}, iron);                            // base
  Art::box(anvil, {0.5f, 0.3f, 0.36f}, {0, 0.43f, 0}, iron);                            // waist
  Art::box(anvil, {1.3f, 0.26f, 0.5f}, {0, 0.71f, 0}, Color::rgb(0x4A505C));            // face
  auto horn = Art::cyl(anvil, 0.0f, 0.22f, 0.6f, {0.92f, 0.7f, 0}, Color::rgb(0x4A505C), 10);
  // A quarter turn about z lays the cone's up axis along +X.
  horn->rotation = glm::angleAxis(float(-m::PI / 2), glm::vec3(0, 0, 1));                  // the horn points out
  // The top of the face is at 0.84, or about 1.22 after scaling. after sinks the anvil by 1.7,
  // which is enough to bury it; a larger scale needs a deeper sink.
  anvil.scale = glm::vec3(1.45f);
}

// The disc lies flat with its upper face at y = 0, so step can put it at the fighter's feet
// without an offset. The boss bulges downwards, towards the ground.
void build_shield(Node3D& sh) {
  Art::cyl(sh, 1.25f, 1.1f, 0.14f, {0, -0.07f, 0}, Color::rgb(0xC9CED6), 28);
  Art::torus(sh, 1.08f, 1.27f, {0, -0.02f, 0}, Color::rgb(0xE0903A));
  Art::ball(sh, 0.36f, {0, -0.16f, 0}, pal::AMBER_370, {1.0f, 0.55f, 1.0f});
}

// The body is 1 high and centred on the origin. The squash in step relies on both facts to keep
// the skin under the fighter's feet.
void build_drum(Node3D& drum) {
  const Color gold = pal::AMBER_370;
  Art::cyl(drum, 1.05f, 0.95f, 1.0f, {0, 0, 0}, pal::TEAL_670, 24);
  Art::cyl(drum, 1.0f, 1.0f, 0.03f, {0, 0.51f, 0}, Color::rgb(0xF3EAD6), 24);
  Art::torus(drum, 1.0f, 1.1f, {0, 0.5f, 0}, gold);
  Art::torus(drum, 0.9f, 1.0f, {0, -0.5f, 0}, gold);
}

// A half sphere open at the bottom: the sail's canopy.
MeshPtr dome(float r, int sides = 20, int rings = 6) {
  auto m = std::make_shared<Mesh>();
  Surface& s = m->add_surface();
  // Ring 0 is the open hem at y = 0 and the last ring is the pole at height r. Side number `sides`
  // is a full turn, so the last column closes onto the first.
  auto at = [&](int ring, int side) {
    const double up = m::PI / 2 * ring / rings, a = 2 * m::PI * side / sides;
    return glm::vec3(float(r * std::cos(up) * std::cos(a)), float(r * std::sin(up)),
                     float(r * std::cos(up) * std::sin(a)));
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sides; ++j) {
      // Two triangles fill each cell and the corners are repeated, with no index list: 6 x 20
      // cells give 720 positions. In the top ring c and d meet at the pole, so the second triangle
      // has no area there.
      const glm::vec3 a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
      s.positions.insert(s.positions.end(), {a, c, b, a, d, c});
    }
  m->changed();
  return m;
}

void build_sail(Node3D& sail) {
  auto canopy = Art::mesh(sail, dome(1.9f), {0, 0, 0}, Color::rgb(0xF1E6CE));
  if (canopy->material_override) {
    // Copied first so that the two-sided, matt look stays with this canopy. From below the inside
    // of the dome shows, which needs both faces.
    auto mat = canopy->material_override->copy();
    mat->both_faces = true;
    mat->roughness = 1.0f;
    canopy->material_override = mat;
  }
  canopy->scale = {1.0f, 0.72f, 1.0f};
  Art::torus(sail, 1.84f, 1.94f, {0, 0, 0}, Color::rgb(0x2E6FB0));
  // The band follows the cloth. At height 1 a dome of radius 1.9 is sqrt(3.61 - 1), about 1.62,
  // wide, which suits the band's 1.5 to 1.6. The height carries the canopy's 0.72 flattening, so
  // change the two together.
  Art::torus(sail, 1.5f, 1.6f, {0, 1.0f * 0.72f, 0}, Color::rgb(0x2E6FB0));
  for (int i = 0; i < 6; ++i) {
    const double a = m::PI / 3 * i;
    // Six ropes run from the hem to one knot 2 below it. Each is a cylinder as long as that gap,
    // about 2.76, set at the midpoint and turned along the line.
    const glm::vec3 hem{float(1.9 * std::cos(a)), 0.0f, float(1.9 * std::sin(a))}, low{0.0f, -2.0f, 0.0f};
    auto rope = Art::cyl(sail, 0.015f, 0.015f, glm::distance(hem, low), (hem + low) * 0.5f, Color::rgb(0x8A6238), 5);
    rope->rotation = along(hem - low);
  }
}

// The flying carpet's cloth: a ripple along it, strongest at its ends, and its
// border, medallion and knots painted by the distance to the edges.
const char* const CARPET_VERTEX = R"(
void vertex(inout vec3 pos, inout vec3 normal) {
  float u = pos.x / 3.0 + 0.5;
  float v = pos.z / 4.0 + 0.5;
  float e = 2.0 * abs(v - 0.5);
  pos.y += 0.07 * (0.35 + e) * sin(9.0 * v - 10.0 * u_time) + 0.03 * sin(6.2831853 * u + 5.0 * u_time);
}
)";
// b is the distance to the nearest edge in cloth units, so 3.0 and 4.0 must match the mesh size.
// The tests run from wide to narrow and later ones win: b = 0.2 is gold, then red, and stays red,
// while b = 0.08 turns gold again. The medallion uses d the same way, and the knots come last
// because they sit on the outer gold band.
const char* const CARPET_FRAGMENT = R"(
void fragment(inout Frag f) {
  float u = v_uv.x, v = v_uv.y;
  float b = min(3.0 * min(u, 1.0 - u), 4.0 * min(v, 1.0 - v));
  vec3 gold = vec3(0.96, 0.74, 0.22), red = vec3(0.74, 0.16, 0.18);
  vec3 c = vec3(0.42, 0.14, 0.52);
  if (b < 0.32) c = gold;
  if (b < 0.26) c = red;
  if (b < 0.11) c = gold;
  float d = 3.0 * abs(u - 0.5) + 2.48 * abs(v - 0.5);
  if (d < 0.74) c = gold;
  if (d < 0.58) c = red;
  if (d < 0.22) c = gold;
  if (b <= 0.05 && fract(22.0 * u) >= 0.5) c = vec3(1.0, 0.92, 0.6);
  f.albedo = c;
  f.roughness = 0.9;
}
)";

// Built on the first call and then shared by every carpet, so a change to the returned material
// shows on all of them. Copy it first to alter one.
MaterialPtr carpet_material() {
  static MaterialPtr mat = [] {
    auto m = std::make_shared<Material>();
    m->name = "carpet";
    m->shader = std::make_shared<ShaderCode>(ShaderCode{CARPET_VERTEX, CARPET_FRAGMENT});
    m->both_faces = true;
    m->roughness = 0.9f;
    return m;
  }();
  return mat;
}

// A 3 x 4 cloth of 8 x 14 cells with its uvs (u across, v along).
MeshPtr carpet_mesh() {
  // The grid has 9 x 15 = 135 corners for 8 x 14 cells. The vertex shader needs corners between
  // the edges to bend, so fewer rows make the ripple coarser.
  constexpr int NU = 8, NV = 14;
  auto m = std::make_shared<Mesh>();
  Surface& s = m->add_surface(carpet_material());
  for (int j = 0; j <= NV; ++j)
    for (int i = 0; i <= NU; ++i) {
      const float u = float(i) / NU, v = float(j) / NV;
      // x runs from -1.5 to 1.5 and z from -2 to 2. The vertex shader gets u and v back by
      // dividing by 3 and 4, so a new size has to be changed there too.
      s.positions.push_back({(u - 0.5f) * 3.0f, 0.0f, (v - 0.5f) * 4.0f});
      s.normals.push_back(UP);
      s.uvs.push_back({u, v});
    }
  for (int j = 0; j < NV; ++j)
    for (int i = 0; i < NU; ++i) {
      // A row holds NU + 1 corners, so the corner one row on is 9 further. For j = 1, i = 2 the
      // cell uses 11, 12, 20 and 21.
      const uint32_t a = uint32_t(j * (NU + 1) + i), b = a + 1, c = a + NU + 1, d = c + 1;
      s.indices.insert(s.indices.end(), {a, c, b, b, c, d});
    }
  m->changed();
  return m;
}

}  // namespace

// ---- making -----------------------------------------------------------------------

Entrance Entrance::make(ArenaView& view, const Brawl::Hero& h, const std::shared_ptr<UnitView>& actor) {
  Entrance e;
  e.view = &view;
  e.hero = h.idx;
  e.kind = h.def_id;
  e.mine = h.idx == view.player;
  // Held weakly: the show does not keep the fighter alive, so step and land lock it and cope with
  // it being gone.
  e.unit = actor;
  const Vec2 p = h.unit ? h.unit->pos : Vec2{};
  e.at = MapView::v3(p, 0.0f);
  const double turn = h.idx * 2.399 + 0.6;
  // Beyond 4 units from the centre the fighter comes in from the outer side. Closer in, that
  // direction is unsteady or undefined, so one made from the index is used, for example (0.83,
  // 0.56) for index 0.
  Vec2 out = p.length() > 4.0 ? p / p.length() : Vec2(std::cos(turn), std::sin(turn));
  // Swings the approach by at most 0.5 either way, depending on the index, so neighbours do not
  // come in on parallel lines.
  out = out.rotated(std::sin(turn) * 0.5);
  e.side = {out.x, 0.0f, out.y};
  // side points out from the landing spot towards the approach, and perp is side turned a quarter
  // on the ground. Both have unit length, so the path formulas can use plain distances.
  e.perp = {-out.y, 0.0f, out.x};
  const double f = h.unit ? h.unit->facing : 0.0;
  // The same convention as yaw_to: a facing of 0 looks along +Z.
  e.fwd = {float(std::sin(f)), 0.0f, float(std::cos(f))};
  // Flying in from side means heading against it. This start value holds until step has seen two
  // positions.
  e.travel = -e.side;
  e.eye = e.at;
  e.prev = e.at;
  e.root = std::make_shared<Node3D>("entrance");
  // The props hang under one root in the view, so free_all can remove them with a single call.
  // Kinds without a branch below simply have an empty root.
  view.add_child(e.root);
  Node& r = *e.root;
  if (e.kind == "rami") {
    for (int i = 0; i < 9; ++i) {
      auto a = group(r, ("arrow" + std::to_string(i)).c_str());
      build_arrow(*a);
      a->scale = glm::vec3(1.9f);
      // An arrow stays hidden until its own start time in step.
      a->visible = false;
      e.parts["arrow" + std::to_string(i)] = a;
    }
    // One flag per arrow, indexed by arrow number in step, so its size must follow the loop count
    // above.
    e.arrived.assign(9, false);
  } else if (e.kind == "saqqar") {
    auto b = group(r, "falcon");
    build_falcon(*b);
    e.parts["falcon"] = b;
  } else if (e.kind == "kashshaf") {
    auto k = group(r, "kite");
    build_kite(*k);
    e.parts["kite"] = k;
  } else if (e.kind == "rammah") {
    auto l = group(r, "lance");
    build_lance(*l);
    e.parts["lance"] = l;
  } else if (e.kind == "tajir") {
    auto c = group(r, "carpet");
    auto cloth = std::make_shared<MeshInstance>(carpet_mesh(), "cloth");
    c->add_child(cloth);
    e.parts["carpet"] = c;
  } else if (e.kind == "faris") {
    auto sh = group(r, "shield");
    build_shield(*sh);
    e.parts["shield"] = sh;
  } else if (e.kind == "hakeem") {
    for (int i = 0; i < 3; ++i) {
      auto ring = group(r, ("ring" + std::to_string(i)).c_str());
      auto t = Art::torus(*ring, 0.92f, 1.0f, {0, 0, 0}, Color::rgb(0x4FD878));
      if (t->material_override) {
        auto mat = t->material_override->copy();
        mat->emission_on = true;
        mat->emission = Color::rgb(0x4FD878);
        mat->emission_energy = 0.6f;
        t->material_override = mat;
      }
      e.parts["ring" + std::to_string(i)] = ring;
    }
  } else if (e.kind == "tabbal") {
    auto d = group(r, "drum");
    build_drum(*d);
    e.parts["drum"] = d;
  } else if (e.kind == "bahhar") {
    auto sl = group(r, "sail");
    build_sail(*sl);
    e.parts["sail"] = sl;
  } else if (e.kind == "haddad") {
    auto a = group(r, "anvil");
    build_anvil(*a);
    a->rotation = glm::angleAxis(yaw_to(e.perp), UP);
    e.parts["anvil"] = a;
  }
  // Runs after the branches so that it reaches whichever props were built.
  for (auto* m : Art::meshes(r)) m->cast_shadow = false;
  return e;
}

// ---- the common rules ---------------------------------------------------------------

bool Entrance::_near(double d) const {
  // Measures from the landing spot, not from the moving fighter, so a wide swing in the path does
  // not switch effects on and off. Squared distances save the root. The player's own show always
  // counts as near.
  if (mine || !view) return true;
  const double dx = double(at.x) - view->cam_target.x, dz = double(at.z) - view->cam_target.z;
  return dx * dx + dz * dz < d * d;
}

// The player's own show plays at the given level. Others are heard only within 22 units of the
// camera target and 10 dB lower, so an arrow's tick goes from -12 to -22.
void Entrance::_play(const char* name, float db) const {
  if (!view || !view->feedback) return;
  if (mine) {
    view->feedback->play(name, db);
    return;
  }
  const double dx = double(at.x) - view->cam_target.x, dz = double(at.z) - view->cam_target.z;
  if (dx * dx + dz * dz < 22.0 * 22.0) view->feedback->play(name, db - 10.0f);
}

glm::vec3 Entrance::_arrow_target(int i) const {
  const double a = 2.0 * m::PI * i / 9.0 + 0.3;
  return at + glm::vec3(float(std::cos(a)), 0.0f, float(std::sin(a))) * float(2.3 + 0.3 * std::sin(2.1 * i));
}

// Uses the same angle as _arrow_target, so the shafts lean outwards from the ring, with a small
// common tilt towards +x.
glm::vec3 Entrance::_arrow_lean(int i) const {
  const double a = 2.0 * m::PI * i / 9.0 + 0.3;
  return glm::normalize(glm::vec3(float(0.22 * std::cos(a) + 0.12), 1.0f, float(0.22 * std::sin(a))));
}

// Advances the fall by one frame: k_in is the progress from 0 to 1, height the distance still to
// fall. The order matters. The show sets pos first, carried props follow it, then the heading is
// updated, and prev is overwritten only after its last use.
void Entrance::step(double k_in, double height, double dt) {
  if (done) return;
  // 1.
  age += dt;
  const double k = std::clamp(k_in, 0.0, 1.0);
  glm::vec3 pos = at + UP * float(height);
  // Set only when the body must stand somewhere other than the path point; otherwise pos is used
  // for the unit.
  std::optional<glm::vec3> feet;
  std::shared_ptr<UnitView> u = unit.lock();
  if (u) u->visible = true;
  double pitch = 0.0;
  std::string_view pose = "Jump_Idle";
  // 2.
  const double pace = mine ? dt : 0.4 * dt;
  trail_t -= pace;
  trail2_t -= pace;
  near = _near(30.0);
  Fx* fx = view && view->fx ? view->fx.get() : nullptr;
  // Answers true when the interval has run out and restarts it at once. Keep it last in a
  // condition, otherwise a failed test after it would use up the turn without drawing anything.
  auto trail = [&](double every) {
    if (trail_t > 0.0) return false;
    trail_t = every;
    return true;
  };
  // A second timer, so a show can run two trails at different rates.
  auto trail2 = [&](double every) {
    if (trail2_t > 0.0) return false;
    trail2_t = every;
    return true;
  };
  auto bit = [&](bool glow, int cell, glm::vec3 p, glm::vec3 v, float life, float a, float b, Color c, FxOpt o) {
    if (fx) fx->bit(glow, cell, p, v, life, a, b, c, o);
  };
  // 3. The show.
  if (kind == "sayyaf") {
    // Two and a half turns that slow down towards the ground: 5 pi at k = 0, 1.25 pi at k = 0.5
    // and exactly 0 at k = 1, so the spin ends upright.
    pitch = 2.5 * 2.0 * m::PI * (1.0 - k) * (1.0 - k);
    const glm::vec3 up_axis = glm::angleAxis(float(pitch), glm::vec3(1, 0, 0)) * UP;
    // The feet circle a point 0.9 above the path. Upside down they are 1.8 above pos, and with no
    // pitch left they are on it.
    feet = pos + UP * 0.9f - up_axis * 0.9f;
    if (near && height > 1.5 && trail(0.03)) {
      bit(true, Fx::STREAK, pos + UP * 2.6f, -UP * 8.0f, 0.2f, 0.55f, 0.3f, Color(0.82f, 0.92f, 1.0f, 0.85f),
          {.tall = 8.0f, .hold = 0.2f, .solid = 0.3f, .held = Fx::UP});
      const float sx = view->_rng.randf() < 0.5 ? -0.7f : 0.7f, sz = view->_rng.randf() < 0.5 ? -0.7f : 0.7f;
      bit(true, Fx::GLINT, pos + glm::vec3(sx, float(view->_rng.randf_range(0.2, 1.8)), sz), UP * 6.0f, 0.25f, 0.7f,
          0.1f, Color(0.9f, 0.96f, 1.0f, 0.9f), {.solid = 0.3f});
    }
  } else if (kind == "rami") {
    if (near && height > 1.5 && trail(0.04))
      bit(true, Fx::STREAK, pos + UP * 2.4f, -UP * 6.0f, 0.2f, 0.45f, 0.25f, Color(0.6f, 0.95f, 0.45f, 0.8f),
          {.tall = 7.0f, .hold = 0.2f, .solid = 0.25f, .held = Fx::UP});
    for (int i = 0; i < 9; ++i) {
      // Arrow 0 starts at k = 0.3 and arrow 8 at 0.74, each flying for 0.1, so the last one is in
      // the ground at 0.84, before the fighter lands.
      const double start = 0.3 + 0.055 * i;
      auto& a = parts["arrow" + std::to_string(i)];
      if (!a || k < start) continue;
      a->visible = true;
      const double f = std::clamp((k - start) / 0.1, 0.0, 1.0);
      const glm::vec3 lean = _arrow_lean(i), tgt = _arrow_target(i);
      // Slides in along its own lean from 30 units out and ends 0.25 deep in the ground.
      a->position = tgt + lean * float(30.0 * (1.0 - f)) - lean * float(0.25 * f);
      a->rotation = along(lean);
      if (f < 1.0 && near)
        bit(true, Fx::STREAK, a->position + lean * 3.5f, glm::vec3(0.0f), 0.12f, 0.45f, 0.2f,
            Color(0.62f, 1.0f, 0.45f, 0.9f), {.tall = 9.0f, .hold = 0.1f, .solid = 0.3f, .held = Fx::UP});
      // The flag is set even when the camera is far away, so an arrow that has already landed does
      // not burst later when the view comes near.
      if (f >= 1.0 && !arrived[size_t(i)]) {
        arrived[size_t(i)] = true;
        if (near) {
          if (fx) fx->dust(tgt, 0.7f, Fx::PALE, 2, 0.6f);
          bit(true, Fx::RING, tgt + UP * 0.12f, glm::vec3(0.0f), 0.3f, 0.3f, 1.8f, Color(0.62f, 1.0f, 0.45f, 0.9f),
              {.hold = 0.0f, .solid = 0.4f, .held = Fx::FLAT});
          _play("tick", -12.0f);
        }
      }
    }
  } else if (kind == "saqqar") {
    if (!sounded) {
      sounded = true;
      _play("falcon", -7.0f);
    }
    // The approach shrinks from 18 to 0 while the sideways bulge is 0 at both ends and 6 in the
    // middle. At k = 0.5 the fighter is about 6.4 out and 6 across, and at k = 1 both terms are
    // gone, so the path ends over the landing spot.
    pos = at + side * float(18.0 * std::pow(1.0 - k, 1.5)) + perp * float(6.0 * std::sin(m::PI * k)) +
          UP * float(0.45 * height);
    // Lets go once, before touchdown. prop_vel takes the heading of the previous frame, since
    // travel is updated further down.
    if (!released && k >= LET_GO) {
      released = true;
      prop_vel = travel * 13.0f + UP * 5.0f;
      _play("falcon", -5.0f);
    }
  } else if (kind == "kashshaf") {
    const double sway = std::sin(2.4 * age);
    // The sway is scaled by 1 - k, so it has died out at touchdown whatever the age is by then.
    pos = at + side * float(24.0 * std::pow(1.0 - k, 1.25)) + perp * float(0.5 * sway * (1.0 - k)) +
          UP * float(0.4 * height);
    if (!released && k >= KITE_GO) {
      released = true;
      prop_vel = travel * 11.0f + UP * 6.0f;
    }
  } else if (kind == "tajir") {
    pose = "Sit_Floor_Idle";
    // Over the fall the carpet circles 1.2 times, from an angle that depends on the hero's index.
    // The radius closes from 11 to 0, which makes the path a spiral.
    const double angle = 1.7 * hero + 2.4 * m::PI * k;
    pos = at + glm::vec3(float(std::cos(angle)), 0.0f, float(std::sin(angle))) * float(11.0 * std::pow(1.0 - k, 1.15)) +
          UP * float(0.42 * height + 0.06);
    // Square brackets add an empty entry when the name is missing, so the pointer is tested before
    // use.
    if (auto& c = parts["carpet"]) {
      // The seat is lifted by 0.06 and the cloth lies 0.04 below it, so at touchdown the carpet
      // still clears the ground by 0.02.
      c->position = pos - UP * 0.04f;
      c->rotation = glm::angleAxis(yaw_to(travel), UP) * glm::angleAxis(float(-0.22 * (1.0 - k)), glm::vec3(0, 0, 1));
    }
  } else if (kind == "faris") {
    pose = "Blocking";
    if (auto& sh = parts["shield"]) {
      sh->position = pos;
      sh->rotation = glm::angleAxis(float(0.06 * std::sin(13.0 * age)), glm::vec3(0, 0, 1)) *
                     glm::angleAxis(float(0.06 * std::cos(11.0 * age)), glm::vec3(1, 0, 0));
    }
    if (near && height > 1.0 && trail(0.02)) {
      for (int i = 0; i < 2; ++i) {
        const double a = view->_rng.randf() * 2 * m::PI;
        bit(true, Fx::FLAME, pos + glm::vec3(float(1.2 * std::cos(a)), 0.3f, float(1.2 * std::sin(a))),
            {float(2 * std::cos(a)), 12.0f, float(2 * std::sin(a))}, 0.3f, 1.7f, 0.6f, Color(1.0f, 0.6f, 0.18f, 1.0f),
            {.tall = 2.6f, .hold = 0.2f, .solid = 0.75f, .held = Fx::UP});
      }
      bit(true, Fx::GLOW, pos - UP * 0.2f, -UP * 2.0f, 0.14f, 4.2f, 3.0f, Color(1.0f, 0.7f, 0.3f, 0.8f),
          {.hold = 0.3f, .solid = 0.35f});
    }
  } else if (kind == "hakeem") {
    pose = "Spellcasting";
    pos = at + UP * float(0.5 * height);
    for (int i = 0; i < 3; ++i)
      if (auto& ring = parts["ring" + std::to_string(i)]) {
        // The rings share one cycle a third apart. Each climbs from 0.2 to 2.5 above the feet in
        // about 1.1 seconds and then starts again at the bottom.
        const double f = std::fmod(0.9 * age + i / 3.0, 1.0);
        ring->position = pos + UP * float(0.2 + 2.3 * f);
        ring->scale = glm::vec3(1.0f, 0.5f, 1.0f) * float(1.0 + 0.25 * std::sin(m::PI * f));
        ring->rotation = glm::angleAxis(float(2.0 * age + i), UP);
      }
  } else if (kind == "tabbal") {
    pose = "Cheer";
    if (auto& d = parts["drum"]) {
      // In the last unit of the fall the drum is squeezed between feet and ground. At height 0.5
      // it is half as tall and 1.125 times as wide, and its centre sits 0.25 under the feet, so
      // its lower edge rests on the ground. The floor of 0.05 keeps the scale above zero.
      const float tall = float(std::clamp(height, 0.05, 1.0));
      d->scale = {1.0f + 0.25f * (1.0f - tall), tall, 1.0f + 0.25f * (1.0f - tall)};
      d->position = pos - UP * (0.5f * tall);
      d->rotation = glm::angleAxis(float(1.5 * age), UP);
    }
    if (near && height > 2.0 && trail(0.28))
      bit(true, Fx::RING, pos - UP * 0.4f, UP * 6.0f, 0.45f, 1.6f, 5.0f, Color(1.0f, 0.84f, 0.4f, 0.85f),
          {.hold = 0.0f, .solid = 0.3f, .held = Fx::FLAT});
  } else if (kind == "bahhar") {
    const double sway = std::sin(2.3 * age);
    pos = at + side * float(5.0 * (1.0 - k)) + perp * float(0.45 * sway * (1.0 - k)) + UP * float(0.45 * height);
    if (auto& sl = parts["sail"]) {
      // The ropes meet 2 below the hem, which puts the knot 1.9 above the fighter's feet.
      sl->position = pos + UP * 3.9f;
      sl->rotation = glm::angleAxis(float(0.4 * age), UP) * glm::angleAxis(float(0.16 * sway), glm::vec3(0, 0, 1)) *
                     glm::angleAxis(float(0.1 * std::cos(1.9 * age)), glm::vec3(1, 0, 0));
    }
  } else if (kind == "naffat") {
    pos += glm::vec3(float(std::cos(8.0 * age)), 0.0f, float(std::sin(8.0 * age))) * float(1.3 * (1.0 - k));
    // Needs prev from the frame before, so it must run before prev is overwritten. The lower bound
    // on dt avoids a division by zero.
    const double vs = (double(pos.y) - double(prev.y)) / std::max(dt, 0.001);
    // Flames leave downwards 7 faster than the fighter falls: at a fall of 20 they move at 27.
    // Without his own speed added he would overtake them.
    const glm::vec3 sink{0.0f, float(std::min(0.0, vs) - 7.0), 0.0f};
    // On the first frame prev is still the landing spot and gives no real speed, so the flames
    // wait for the second.
    if (near && height > 0.6 && frames > 0 && trail(0.02)) {
      const float sx = view->_rng.randf() < 0.5 ? -0.25f : 0.25f, sz = view->_rng.randf() < 0.5 ? -0.25f : 0.25f;
      bit(true, Fx::FLAME, pos + glm::vec3(sx, -1.0f, sz), sink, 0.2f, 1.7f, 0.6f, Color(1.0f, 0.56f, 0.16f, 1.0f),
          {.tall = 2.4f, .hold = 0.2f, .solid = 0.75f, .held = Fx::UP});
      bit(true, Fx::BURST, pos - UP * 0.4f, sink, 0.12f, 1.5f, 1.0f, Color(1.0f, 0.8f, 0.4f, 1.0f),
          {.tall = 1.6f, .hold = 0.2f, .solid = 0.75f, .held = Fx::UP});
      bit(true, Fx::GLOW, pos, sink * 0.8f, 0.12f, 4.2f, 3.0f, Color(1.0f, 0.6f, 0.2f, 0.75f), {.hold = 0.3f, .solid = 0.3f});
    }
    if (near && height > 1.5 && trail2(0.06)) {
      const float sx = view->_rng.randf() < 0.5 ? -0.3f : 0.3f, sz = view->_rng.randf() < 0.5 ? -0.3f : 0.3f;
      bit(false, Fx::PUFF, pos + glm::vec3(sx, -0.6f, sz), UP * 2.0f, 1.1f, 1.1f, 3.2f, Color(0.3f, 0.26f, 0.24f, 0.55f),
          {.turn = float(view->_rng.randf() * 2 * m::PI), .spin = view->_rng.randf() < 0.5 ? -1.0f : 1.0f});
    }
  } else if (kind == "rammah") {
    const glm::vec3 spot = at + perp * 1.5f;
    // The lance uses only the first 0.6 of the fall, so it is standing before the fighter arrives.
    // At k = 0.3 it is halfway through its own time.
    const double kl = std::clamp(k / 0.6, 0.0, 1.0);
    glm::vec3 lean = glm::normalize(UP + perp * 0.16f);
    if (kl >= 1.0 && !struck) {
      struck = true;
      struck_t = 0.0;
      if (near && fx) {
        fx->dust(spot, 1.4f, Fx::PALE, 5, 1.2f);
        fx->shock(spot, 1.3f, Fx::PALE, {0.6f, 0.76f, 1.0f});
      }
      if (near) view->_spark_ring(spot + UP * 0.2f, ArenaView::SAND, 8, 0.3f, 4.0f, 0.4f, 0.22f);
      _play("hit", -6.0f);
    }
    if (struck) {
      struck_t += dt;
      // The planted shaft quivers and settles. The swing is at most 0.1 and has faded to under a
      // hundredth of that after one second.
      lean = glm::normalize(lean + perp * float(0.1 * std::exp(-5.0 * struck_t) * std::sin(38.0 * struck_t)));
    }
    if (auto& l = parts["lance"]) {
      l->position = spot + UP * float(46.0 * std::pow(1.0 - kl, 1.15)) - lean * float(0.45 * kl);
      l->rotation = along(lean);
      if (!struck && near)
        bit(true, Fx::STREAK, l->position + UP * 7.0f, glm::vec3(0.0f), 0.14f, 0.6f, 0.25f,
            Color(0.55f, 0.72f, 1.0f, 0.9f), {.tall = 10.0f, .hold = 0.1f, .solid = 0.3f, .held = Fx::UP});
    }
  } else if (kind == "haddad") {
    const glm::vec3 spot = at + fwd * 1.6f;
    // The anvil lands at 0.62 of the fall, 1.6 in front of the spot where the smith comes down.
    const double ka = std::clamp(k / 0.62, 0.0, 1.0);
    if (auto& a = parts["anvil"]) {
      a->position = spot + UP * float(50.0 * std::pow(1.0 - ka, 1.2));
      // The tumble unwinds to 0 just as ka reaches 1, so switching to the level pose on impact
      // causes no jump.
      a->rotation = glm::angleAxis(yaw_to(perp), UP) * glm::angleAxis(float(struck ? 0.0 : 5.0 * (1.0 - ka)), glm::vec3(1, 0, 0));
      if (!struck && ka < 1.0 && near && trail2(0.03))
        bit(true, Fx::FIRE, a->position + UP * 1.2f, UP * 6.0f, 0.3f, 1.2f, 0.4f, Color(1.0f, 0.5f, 0.16f, 1.0f),
            {.turn = float(view->_rng.randf() * 2 * m::PI), .hold = 0.2f, .solid = 0.75f});
    }
    if (ka >= 1.0 && !struck) {
      struck = true;
      if (near) {
        if (fx) fx->shock(spot, 1.5f);
        view->_sparks(spot + UP * 0.6f, Color::rgb(0xFF9A3A), 18, 6.0f, 0.6f, 0.26f, 6.0f);
      }
      _play("hit", -3.0f);
      // Taking the larger value keeps a stronger shake that is already running.
      if (mine) view->_shake = std::max(view->_shake, 0.3f);
    }
    if (near && height > 1.5 && trail(0.04))
      bit(true, Fx::FIRE, pos + UP * 2.2f, UP * 3.0f, 0.35f, 1.0f, 0.3f, Color(1.0f, 0.45f, 0.14f, 1.0f),
          {.turn = float(view->_rng.randf() * 2 * m::PI), .hold = 0.2f, .solid = 0.75f});
  } else if (near && height > 1.5) {
    // The comet.
    const float lng = float(std::min(0.6 * height, 10.0));
    const glm::vec3 down = -UP * 19.575f;
    // The flame is as long as 0.6 of the remaining height, up to 10: from 12 up it is 7.2. tall is
    // that length over the 3.4 width, and the centre is raised by half the length so the lower end
    // stays 1.4 above the feet.
    bit(true, Fx::BURST, pos + UP * (1.4f + lng / 2.0f), down, 0.16f, 3.4f, 2.6f, Color(1.0f, 0.66f, 0.24f, 1.0f),
        {.tall = lng / 3.4f, .hold = 0.3f, .solid = 0.75f, .held = Fx::UP});
    const Color tail = mine ? ArenaView::GOLD : Color::rgb(0xFFE2B0);
    bit(true, Fx::GLOW, pos + UP, down, 0.12f, 4.6f, 3.6f, tail.with_alpha(0.75f), {.hold = 0.3f, .solid = 0.35f});
    if (trail(0.05)) {
      const float sx = view->_rng.randf() < 0.5 ? -0.3f : 0.3f, sz = view->_rng.randf() < 0.5 ? -0.3f : 0.3f;
      bit(false, Fx::PUFF, pos + glm::vec3(sx, 3.0f, sz), UP * 3.0f, 1.0f, 1.3f, 3.4f, Color(1.0f, 0.97f, 0.92f, 0.6f),
          {.turn = float(view->_rng.randf() * 2 * m::PI), .spin = view->_rng.randf() < 0.5 ? -1.0f : 1.0f});
    }
  }
  // The carrying props follow the hero until they let go, then fly off.
  const float beat = released ? 15.0f : 10.0f;
  // Uses find rather than square brackets, so shows without a falcon do not gain an empty entry.
  if (auto it = parts.find("falcon"); it != parts.end() && it->second) {
    Node3D& b = *it->second;
    if (!released) {
      b.position = pos + UP * float(2.75 + 0.12 * std::sin(beat * age));
      b.rotation = glm::angleAxis(yaw_to(travel), UP) * glm::angleAxis(0.18f, glm::vec3(1, 0, 0));
    }
  }
  if (auto it = parts.find("kite"); it != parts.end() && it->second && !released) {
    const double sway = std::sin(2.4 * age);
    it->second->position = pos + UP * 2.35f;
    it->second->rotation = glm::angleAxis(yaw_to(travel), UP) *
                           glm::angleAxis(float(0.28 * sway * (1.0 - k)), glm::vec3(0, 0, 1)) *
                           glm::angleAxis(0.14f, glm::vec3(1, 0, 0));
  }
  // 4. The travel direction follows the horizontal movement.
  ++frames;
  const glm::vec3 moved = pos - prev;
  // The first frame would compare against the landing spot, so it is skipped. Moves of 0.02 or
  // less across the ground are ignored too, which keeps the old heading during a straight drop.
  if (frames > 1 && glm::length(glm::vec2(moved.x, moved.z)) > 0.02f) {
    // The exponential makes the turn rate independent of the frame rate. At 60 frames a second it
    // takes about 18 percent of the remaining turn per frame.
    const float share = float(1.0 - std::exp(-12.0 * dt));
    travel = flat_unit(travel + (flat_unit(moved, travel) - travel) * share, travel);
  }
  // 5.
  prev = pos;
  // eye follows the path point and not the feet, so a spinning body does not swing it about.
  eye = pos;
  if (u) {
    u->position = feet.value_or(pos);
    float yaw = 0.0f;
    const glm::quat turned = u->rotation;
    if (kind == "saqqar" || kind == "kashshaf" || kind == "tajir") {
      yaw = yaw_to(travel);
      u->rotation = glm::angleAxis(yaw, UP);
    } else {
      u->rotation = turned;
    }
    if (pitch != 0.0) u->rotation = u->rotation * glm::angleAxis(float(pitch), glm::vec3(1, 0, 0));
    const std::string p(pose);
    // Starts the clip only when it is not already the current one, since starting it every frame
    // would hold it at its beginning. A unit without that clip keeps its own.
    if (u->anim && u->_cur != p && u->_has(p)) u->_play(p, 0.1f, 1.0f);
  }
  // Fly-off of a released prop.
  for (const char* name : {"falcon", "kite"}) {
    auto it = parts.find(name);
    if (it == parts.end() || !it->second || !released) continue;
    // The upward push bends the flight into a climb. after goes on with the same push once the
    // fighter has landed.
    prop_vel += UP * float(7.0 * dt);
    it->second->position += prop_vel * float(dt);
    it->second->rotation = glm::angleAxis(yaw_to(prop_vel), UP);
  }
  if (auto it = parts.find("falcon"); it != parts.end() && it->second) {
    for (float s : {-1.0f, 1.0f}) {
      Node* w = it->second->find(s < 0 ? "wing_r" : "wing_l", false);
      if (auto* wing = dynamic_cast<Node3D*>(w)) {
        // s mirrors the angle so both wings rise together, between about -0.43 and 0.67 radians.
        wing->rotation = glm::angleAxis(float(s * (0.12 + 0.55 * std::sin(beat * age))), glm::vec3(0, 0, 1));
        // The tip follows the wing 0.9 radians of the beat later, which makes the stroke bend.
        if (auto* tip = dynamic_cast<Node3D*>(wing->find(s < 0 ? "tip_r" : "tip_l", false)))
          tip->rotation = glm::angleAxis(float(-0.35 * s), UP) *
                          glm::angleAxis(float(s * 0.4 * std::sin(beat * age - 0.9)), glm::vec3(0, 0, 1));
      }
    }
  }
}

// ---- landing and after ---------------------------------------------------------------

double Entrance::land() {
  // A second call returns at once, so sounds and sparks do not repeat and the clock used by after
  // is not set back.
  if (landed >= 0.0) return 1.0;
  landed = 0.0;
  std::shared_ptr<UnitView> u = unit.lock();
  if (!u || !view) return 1.0;
  const glm::vec3 ahead = u->rotation * glm::vec3(0, 0, 1);
  // Removes any pitch left from the fall but keeps the heading. If the unit points straight up or
  // down, its stored facing is used.
  u->rotation = glm::angleAxis(yaw_to(flat_unit(ahead, fwd)), UP);
  near = _near(40.0);
  auto ring = [&](uint32_t col, float a, float b, float t) {
    if (near) view->_ring_fx(at + UP * 0.14f, Color::rgb(col), a, b, t);
  };
  if (kind == "sayyaf") {
    u->act("2H_Melee_Attack_Spin", 1.5f);
    ring(0xCFE4FF, 0.5f, 3.4f, 0.32f);
    if (near) view->_spark_ring(at + UP * 0.5f, Color::rgb(0xE8F2FF), 16, 0.5f, 9.0f, 0.4f, 0.2f);
    return 1.0;
  }
  if (kind == "rami") {
    u->act("2H_Ranged_Shoot", 1.3f);
    ring(0x9CE06A, 0.4f, 2.6f, 0.4f);
    return 0.8;
  }
  if (kind == "saqqar") {
    // Covers a fall that ended before the let-go point was reached; otherwise the prop would start
    // after without a flying speed. A speed already gained is left alone.
    if (!released) {
      released = true;
      prop_vel = travel * 13.0f + UP * 5.0f;
    }
    return 0.7;
  }
  if (kind == "kashshaf") {
    u->act("Dodge_Forward", 1.2f);
    if (!released) {
      released = true;
      prop_vel = travel * 11.0f + UP * 6.0f;
    }
    return 0.6;
  }
  if (kind == "rammah") {
    u->act("2H_Melee_Attack_Stab", 1.3f);
    ring(0x7CA8FF, 0.4f, 2.8f, 0.38f);
    return 1.0;
  }
  if (kind == "haddad") {
    u->act("2H_Melee_Attack_Chop", 1.5f);
    return 1.0;
  }
  if (kind == "tajir") {
    prop_vel = travel * 9.0f + UP * 2.0f;
    released = true;
    if (near) view->_sparks(at + UP * 0.6f, ArenaView::GOLD, 16, 4.5f, 0.8f, 0.26f, 5.0f);
    if (near) view->_ring_fx(at + UP * 0.14f, ArenaView::GOLD, 0.3f, 2.2f, 0.4f);
    _play("coin", -3.0f);
    return 0.0;
  }
  if (kind == "faris") {
    u->act("Block_Attack", 1.3f);
    if (near && view->fx) {
      view->fx->shock(at, 3.4f, Fx::PALE, {1.0f, 0.8f, 0.45f});
      view->fx->bit(true, Fx::SCORCH, at + UP * 0.03f, glm::vec3(0.0f), 0.9f, 3.0f, 4.6f, Color(1.0f, 0.6f, 0.25f, 1.0f),
                    {.turn = float(view->_rng.randf() * 2 * m::PI), .hold = 0.3f, .solid = 0.5f, .held = Fx::FLAT});
    }
    if (near) view->_sparks(at + UP * 0.5f, Color::rgb(0xFFB040), 26, 8.0f, 0.8f, 0.3f, 7.0f);
    // The shield is kicked off sideways and upwards; after pulls it down again.
    prop_vel = side * 3.0f + UP * 9.0f;
    released = true;
    return 1.6;
  }
  if (kind == "hakeem") {
    ring(0x7CF0A0, 0.4f, 3.0f, 0.5f);
    ring(0xC8FFD8, 0.2f, 1.8f, 0.35f);
    if (near) view->_sparks(at + UP, Color::rgb(0x7CF0A0), 18, 3.0f, 0.9f, 0.26f, 4.0f, 2.0f);
    _play("heal", -4.0f);
    return 0.0;
  }
  if (kind == "tabbal") {
    // The drum only disappears here; its node is freed with the rest by after.
    if (auto& d = parts["drum"]) d->visible = false;
    if (near && view->fx) {
      // Three rings start 0.14 apart and each grows wider than the one before. They are handed to
      // the view's effects and not to root, so freeing the props does not cut them short.
      const float to[3] = {9.0f, 12.0f, 15.0f};
      for (int i = 0; i < 3; ++i)
        view->fx->bit(true, Fx::RING, at + UP * 0.05f, glm::vec3(0.0f), 0.6f, 0.8f, to[i], Color(1.0f, 0.82f, 0.36f, 1.0f),
                      {.wait = 0.14f * float(i), .hold = 0.0f, .solid = 0.45f, .held = Fx::FLAT});
      view->fx->dust(at, 2.2f, Fx::PALE, 8, 1.6f);
    }
    _play("quake", -9.0f);
    return 1.3;
  }
  if (kind == "bahhar") {
    if (near) {
      view->_sparks(at + UP * 0.4f, Color::rgb(0x8FD8FF), 24, 5.5f, 0.8f, 0.26f, 7.0f);
      view->_sparks(at + UP * 0.3f, Color::rgb(0xE8F8FF), 12, 3.0f, 0.6f, 0.2f, 9.0f);
    }
    ring(0x8FD8FF, 0.4f, 3.0f, 0.45f);
    ring(0xE8F8FF, 0.2f, 1.9f, 0.6f);
    _play("whoosh", -6.0f);
    return 0.0;
  }
  if (kind == "naffat") {
    if (near) {
      if (view->fx) view->fx->blast(at, 1.9f);
      view->_sparks(at + UP * 0.6f, pal::ORANGE_390, 20, 6.5f, 0.7f, 0.3f, 6.0f);
    }
    _play("fireball", -5.0f);
    return 1.0;
  }
  return 1.0;
}

// Runs the time after touchdown until the props are gone. It counts on land having set landed to
// 0, as the times below are seconds since then.
void Entrance::after(double dt) {
  if (done) return;
  landed += dt;
  age += dt;
  const double t = landed;
  // Full size until from, nothing at to, and a straight line between. For the carpet, from 1.05 to
  // 1.4, the scale is 0.5 at 1.225. It sets the scale outright, so it suits props built at scale
  // 1.
  auto shrink = [&](const char* name, double from, double to) {
    if (auto it = parts.find(name); it != parts.end() && it->second)
      it->second->scale = glm::vec3(float(std::clamp((to - t) / (to - from), 0.0, 1.0)));
  };
  if (kind == "rami") {
    // The arrows sink for the last 0.4 seconds, about 1.04 units, before they are removed.
    if (t >= 1.2)
      for (int i = 0; i < 9; ++i)
        if (auto& a = parts["arrow" + std::to_string(i)]) a->position.y -= float(2.6 * dt);
    if (t >= 1.6) free_all();
  } else if (kind == "saqqar" || kind == "kashshaf") {
    const char* name = kind == "saqqar" ? "falcon" : "kite";
    if (auto it = parts.find(name); it != parts.end() && it->second) {
      prop_vel += UP * float(7.0 * dt);
      it->second->position += prop_vel * float(dt);
      it->second->rotation = glm::angleAxis(yaw_to(prop_vel), UP);
      // Added after the yaw, because the line above replaces the whole rotation and would wipe out
      // the tumble.
      if (kind == "kashshaf") it->second->rotation = it->second->rotation * glm::angleAxis(float(5.0 * t), glm::vec3(1, 0, 0));
    }
    const double end = kind == "saqqar" ? 1.9 : 1.5;
    // The falcon is built at scale 1.25, so it fades by its own formula instead of through shrink.
    if (kind == "saqqar")
      if (auto it = parts.find("falcon"); it != parts.end() && it->second)
        it->second->scale = glm::vec3(float(1.25 * std::clamp((1.9 - t) / 0.4, 0.0, 1.0)));
    if (kind == "kashshaf") shrink("kite", end - 0.4, end);
    // Freed last: free_all clears the parts map, and the lookups above need it intact.
    if (t >= end) free_all();
  } else if (kind == "tajir") {
    if (auto& c = parts["carpet"]) {
      prop_vel += (UP * 11.0f + travel * 6.0f) * float(dt);
      c->position += prop_vel * float(dt);
      // The angle of flight above the horizon, about 0.22 at the start with 2 up and 9 along. The
      // next line lifts the front edge by 0.8 of it.
      const float climb = std::atan2(prop_vel.y, glm::length(glm::vec2(prop_vel.x, prop_vel.z)));
      c->rotation = glm::angleAxis(yaw_to(prop_vel), UP) * glm::angleAxis(-0.8f * climb, glm::vec3(1, 0, 0));
    }
    shrink("carpet", 1.05, 1.4);
    if (t >= 1.4) free_all();
  } else if (kind == "faris") {
    if (auto& sh = parts["shield"]) {
      // Falls at 22 from a rise of 9, so it peaks after about 0.41 seconds. It is still nearly 1
      // above the ground when it is removed at 0.7.
      prop_vel -= UP * float(22.0 * dt);
      sh->position += prop_vel * float(dt);
      sh->rotation = glm::angleAxis(float(14.0 * t), glm::vec3(1, 0, 0));
    }
    shrink("shield", 0.35, 0.7);
    if (t >= 0.7) free_all();
  } else if (kind == "hakeem") {
    for (int i = 0; i < 3; ++i)
      if (auto& ring = parts["ring" + std::to_string(i)]) {
        // Eases the ring down towards 0.15 above the ground by a share that does not depend on the
        // frame rate.
        ring->position.y += float((0.15 - double(ring->position.y)) * (1.0 - std::exp(-8.0 * dt)));
        // Higher rings spread faster: by 0.55 seconds the first is 2.65 times as wide and the
        // third 3.75 times.
        ring->scale = glm::vec3(1.0f, 0.3f, 1.0f) * float(1.0 + t * (3 + i));
      }
    if (t >= 0.55) free_all();
  } else if (kind == "bahhar") {
    const double q = std::clamp(t / 0.7, 0.0, 1.0);
    if (auto& sl = parts["sail"]) {
      // The canopy drops from 3.9 to 0.25 in 0.7 seconds, slowly at first because of the square,
      // and drifts 2.2 to the side.
      sl->position = at + side * float(2.2 * q) + UP * float(3.9 + (0.25 - 3.9) * q * q);
      const float k2 = float(std::clamp((1.3 - t) / 0.4, 0.0, 1.0));
      // As it settles it flattens to a fifth of its height and widens by 0.2; k2 then shrinks the
      // whole from 0.9 to 1.3 seconds.
      sl->scale = glm::vec3(float(1 + 0.2 * q), float(1 - 0.8 * q), float(1 + 0.2 * q)) * k2;
      sl->rotation = glm::slerp(sl->rotation, glm::angleAxis(0.5f, glm::vec3(0, 0, 1)), float(1.0 - std::exp(-4.0 * dt)));
    }
    if (t >= 1.3) free_all();
  } else if (kind == "rammah") {
    // The dust rises at 0.4, the moment the lance begins to shrink. blow makes it happen once.
    if (t >= 0.4 && !blow) {
      blow = true;
      if (_near(30.0) && view && view->fx)
        if (auto& l = parts["lance"]) view->fx->dust(l->position, 0.8f, Fx::PALE, 3, 0.8f);
    }
    if (auto& l = parts["lance"]) l->scale = glm::vec3(float(1.5 * std::clamp((0.65 - t) / 0.25, 0.0, 1.0)));
    if (t >= 0.65) free_all();
  } else if (kind == "haddad") {
    // This is a reference into parts, so it must not be used after free_all has cleared the map.
    auto& a = parts["anvil"];
    // The hammer's hit, 0.26 seconds after the chop was started in land. The anvil begins to sink
    // from here on.
    if (t >= 0.26 && !blow) {
      blow = true;
      if (a && view && _near(30.0)) {
        view->_sparks(a->position + UP * 1.3f, Color::rgb(0xFFB040), 32, 9.0f, 0.9f, 0.3f, 8.0f);
        view->_sparks(a->position + UP * 1.3f, Color::rgb(0xFFF0C0), 12, 4.5f, 0.5f, 0.22f, 9.0f);
        if (view->fx) {
          view->fx->flash(a->position + UP * 1.2f, 3.2f, {1.0f, 0.75f, 0.4f});
          view->fx->blast(a->position, 1.1f);
        }
      }
      _play("hit", -2.0f);
      if (mine && view) view->_shake = std::max(view->_shake, 0.35f);
    }
    if (a && blow) a->position.y = float(-1.7 * std::clamp((t - 0.26) / 0.3, 0.0, 1.0));
    if (t >= 0.62) {
      if (a && view && view->fx && _near(30.0)) view->fx->dust(glm::vec3(a->position.x, 0, a->position.z), 1.0f, Fx::PALE, 3, 0.6f);
      free_all();
    }
  } else {
    // Shows without lasting props end on the first call.
    free_all();
  }
}

// Detaches the props and ends the show: done makes step and after return at once. A second call
// does no harm, since root is empty by then. Effects already handed to the view play on.
void Entrance::free_all() {
  if (root && root->parent()) root->parent()->remove_child(root.get());
  root.reset();
  parts.clear();
  done = true;
}

}  // namespace qv
