// Houses, walls, stalls and fort towers: plain boxes and prisms, with the
// town's row houses taking varied looks and pre-merged into two
// vertex-coloured meshes each.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "view/art/art.hpp"
#include "view/world/map_view.hpp"

namespace qv {

// Each builder turns one map shape into a node made of simple parts, sized from the shape's half
// extents or radius. For row houses a hash of the position gives a look number, town_looks adjusts
// it so that close neighbours differ in tone, and _house reads its colours out of that number. Row
// houses, and with _knights() all houses and stalls, end in _paint_one, which replaces the parts
// with merged meshes. Part colours and cast_shadow flags must therefore be final before that call,
// because it bakes in the first and groups by the second.
const std::array<MapView::Tone, 4> MapView::TOWN_TONES = {{
    {Color::rgb(0xC9895A), Color::rgb(0xAE7149), Color::rgb(0xD79C6B)},
    {Color::rgb(0xD7B386), Color::rgb(0xB9946A), Color::rgb(0xE3C39A)},
    {Color::rgb(0xB66A4B), Color::rgb(0x9A563A), Color::rgb(0xC77E5E)},
    {Color::rgb(0xA88B6C), Color::rgb(0x8E7358), Color::rgb(0xBC9F80)},
}};
const std::array<Color, 5> MapView::TOWN_DOORS = {Color::rgb(0x5F3A22), Color::rgb(0x2F7F86), Color::rgb(0x3B64A0),
                                                  Color::rgb(0x7A3826), Color::rgb(0x5E7A3A)};

// The look depends on the position alone, so a house gets the same one on every run without
// storing it. Since the sine is at most 1, the result lies in 0 to 43758.
int MapView::house_look(Vec2 c) {
  double v = std::fabs(std::sin(12.9898 * double(c.x) + 78.233 * double(c.y))) * 43758.5453;
  return std::clamp(int(std::floor(v)), 0, 43758);
}

// Walks the houses in map order and changes only the tone, the look's remainder by 4, when an
// earlier neighbour already uses it. The result depends on the order of m.rects.
std::map<std::pair<float, float>, int> MapView::town_looks(const MapData& m) {
  std::map<std::pair<float, float>, int> out;
  struct Done {
    // Points into m.rects, which stays unchanged while this runs.
    const MapRect* r;
    int look;
  };
  std::vector<Done> done;
  for (const MapRect& r : m.rects) {
    if (r.kind != "house" || !r.lean) continue;
    int k = house_look(r.c);
    std::array<bool, 4> taken{};
    for (const Done& e : done) {
      // These are the gaps between the two rectangles on each axis, negative where they overlap.
      // Both must be under 1 for the houses to count as neighbours, so a diagonal one counts too.
      float gx = std::fabs(e.r->c.x - r.c.x) - e.r->h.x - r.h.x;
      float gy = std::fabs(e.r->c.y - r.c.y) - e.r->h.y - r.h.y;
      if (gx < 1 && gy < 1) taken[size_t(e.look % 4)] = true;
    }
    int tone = k % 4;
    // Takes the first free tone from its own onwards, wrapping round; if neighbours use all four,
    // it keeps its own.
    for (int i = 0; i < 4; ++i)
      if (!taken[size_t((k + i) % 4)]) {
        tone = (k + i) % 4;
        break;
      }
    // Only the tone part is swapped, so trim, band and door stay as hashed. With k 7 and tone 3
    // taken, tone becomes 0 and the look 7 - 3 + 0 = 4, and both 7 / 4 and 4 / 4 give 1.
    int look = k - k % 4 + tone;
    done.push_back({&r, look});
    // The key is the exact float centre, so _house must look it up with the same unmodified
    // values.
    out[{r.c.x, r.c.y}] = look;
  }
  return out;
}

std::shared_ptr<Node3D> MapView::_house(const MapRect& r) {
  auto n = _add(std::make_shared<Node3D>("House"), r.c);
  Node3D& g = *n;
  const float w = 2 * r.h.x, d = 2 * r.h.y, h = r.height ? float(*r.height) : 4.0f;
  const bool row = r.lean;
  Color wall = MUD, foot = MUD_DARK, roof = ROOF, trim = TRIM, band = TRIM, door = WOOD;
  float g_step = 0.8f;
  if (row) {
    // The table is built once, by the first row house, and reused while it is not empty.
    if (_town_looks.empty() && map) _town_looks = town_looks(*map);
    auto it = _town_looks.find({r.c.x, r.c.y});
    // Without an entry the plain hash is used, which gives a valid look but doesn't avoid a
    // neighbour's tone.
    int k = it != _town_looks.end() ? it->second : house_look(r.c);
    // The look is read as mixed digits: tone by 4, trim by 3, band by 4 and door by 5. A look of
    // 53 gives tone 1, trim 53 / 4 % 3 = 1, band 53 / 12 % 4 = 0 and door 53 / 48 % 5 = 1.
    const Tone& t = TOWN_TONES[size_t(k % 4)];
    wall = t.wall;
    foot = t.foot;
    roof = t.roof;
    const Color trims[3] = {TRIM, wall.lightened(0.22f), TRIM};
    trim = trims[(k / 4) % 3];
    const Color bands[4] = {trim, wall.lightened(0.32f), Color::rgb(0xE9DFC9), wall.darkened(0.1f)};
    band = bands[(k / 12) % 4];
    door = TOWN_DOORS[size_t((k / 48) % 5)];
    g_step = 1.6f;
  }
  Art::box(g, {w, h, d}, {0, h / 2, 0}, wall);
  Art::box(g, {w + 0.3f, 0.45f, d + 0.3f}, {0, 0.225f, 0}, foot);
  Art::box(g, {w - 0.6f, 0.1f, d - 0.6f}, {0, h + 0.05f, 0}, roof);
  for (float s : {1.0f, -1.0f}) {
    Art::box(g, {w, 0.6f, 0.32f}, {0, h + 0.3f, s * (d / 2 - 0.16f)}, wall);
    Art::box(g, {w + 0.08f, 0.14f, 0.4f}, {0, h + 0.67f, s * (d / 2 - 0.16f)}, trim);
  }
  for (float s : {1.0f, -1.0f}) {
    // The side parapets are shortened by two thicknesses of 0.32, and their caps by 0.72, so they
    // end at the front and back pieces instead of overlapping them.
    Art::box(g, {0.32f, 0.6f, d - 0.64f}, {s * (w / 2 - 0.16f), h + 0.3f, 0}, wall);
    Art::box(g, {0.4f, 0.14f, d - 0.72f}, {s * (w / 2 - 0.16f), h + 0.67f, 0}, trim);
  }
  for (float sx : {1.0f, -1.0f})
    for (float sz : {1.0f, -1.0f}) {
      glm::vec3 c(sx * (w / 2 - 0.27f), 0, sz * (d / 2 - 0.27f));
      Art::box(g, {0.64f, 0.4f, 0.64f}, c + glm::vec3(0, h + 0.8f, 0), trim);
      Art::box(g, {0.38f, 0.34f, 0.38f}, c + glm::vec3(0, h + 1.17f, 0), trim);
    }
  // As many merlons as fit with 0.8 left free at each end, then centred. A width of 9 gives 9 at
  // step 0.8 or 4 at step 1.6, the latter at -2.4, -0.8, 0.8 and 2.4. A narrow house gives zero or
  // less, and the loop adds none.
  int nf = int(std::floor((w - 1.6f) / g_step));
  for (float s : {1.0f, -1.0f})
    for (int i = 0; i < nf; ++i)
      Art::prism(g, {0.46f, 0.4f, 0.32f}, {-(nf - 1) * g_step / 2 + i * g_step, h + 0.94f, s * (d / 2 - 0.16f)}, trim);
  int ns = int(std::floor((d - 1.6f) / g_step));
  for (float s : {1.0f, -1.0f})
    for (int i = 0; i < ns; ++i)
      Art::prism(g, {0.46f, 0.4f, 0.32f}, {s * (w / 2 - 0.16f), h + 0.94f, -(ns - 1) * g_step / 2 + i * g_step}, trim,
                 glm::vec3(0, 90, 0));
  // The front is the +z face. Frame, door and bars reach 0.08, 0.13 and 0.15 beyond it, so each
  // layer shows in front of the last.
  const float f = d / 2;
  Art::box(g, {w + 0.06f, 0.12f, d + 0.06f}, {0, h - 0.35f, 0}, band);
  Art::box(g, {1.5f, 2.25f, 0.12f}, {0, 1.12f, f + 0.02f}, trim);
  Art::box(g, {1.14f, 1.95f, 0.2f}, {0, 0.98f, f + 0.03f}, door);
  Color bar = row ? door.darkened(0.3f) : Color::rgb(0x3D2414);
  for (float y : {1.45f, 0.55f}) Art::box(g, {1.16f, 0.1f, 0.24f}, {0, y, f + 0.03f}, bar);
  if (!row) {
    const Color dots[3] = {Color::rgb(0xC9452F), Color::rgb(0xEDBB3B), Color::rgb(0x2F9488)};
    for (int i = 0; i < 3; ++i) Art::box(g, {0.2f, 0.2f, 0.26f}, {-0.32f + 0.32f * i, 1.0f, f + 0.03f}, dots[i], glm::vec3(0, 0, 45));
    for (float s : {1.0f, -1.0f}) {
      float cx = s * (w / 2 - 1.15f);
      const float ys[3] = {h - 1.3f, h - 0.98f, h - 0.66f};
      // Stacks rows of 3, 2 and 1 vents upwards, each centred on cx with a spacing of 0.36.
      for (int row_i = 0; row_i < 3; ++row_i) {
        int cnt = 3 - row_i;
        for (int j = 0; j < cnt; ++j)
          Art::prism(g, {0.26f, 0.26f, 0.1f}, {cx - (cnt - 1) * 0.18f + 0.36f * j, ys[row_i], f + 0.01f}, VENT);
      }
    }
  }
  for (float s : {1.0f, -1.0f}) Art::box(g, {0.16f, 0.12f, 0.8f}, {s * (w / 2 - 1.0f), h - 0.1f, f + 0.35f}, WOOD);
  if (row)
    for (float s : {1.0f, -1.0f})
      Art::box(g, {0.5f, 0.62f, 0.08f}, {s * std::min(w / 2 - 1.0f, 1.7f), h - 1.25f, f + 0.04f}, door);
  if (row || _knights()) {
    g.for_children([&](Node& ch) {
      auto& mi = static_cast<MeshInstance&>(ch);
      Color c = mi.material_override ? mi.material_override->albedo : wall;
      // Only parts in the wall or foot colour keep their shadow, and a part without a material
      // counts as wall. This must come before _paint_one, which sorts by the flag.
      if (c != wall && c != foot) mi.cast_shadow = false;
    });
    _paint_one(g);
  }
  return n;
}

std::shared_ptr<Node3D> MapView::_wall(const MapRect& r) {
  bool along_x = r.h.x > r.h.y;
  auto n = _add(std::make_shared<Node3D>("Wall"), r.c, 1.0f, along_x ? 0.0f : 90.0f);
  if (r.tall) n->scale = {1.0f, 1.9f, 1.7f};
  float l = 2 * std::max(r.h.x, r.h.y);
  // Walls turned 90 degrees are 0.006 higher, so where two walls cross their top faces don't lie
  // in the same plane and flicker.
  float lift = along_x ? 0.0f : 0.006f;
  Art::box(*n, {l, 1.7f + lift, 0.6f}, {0, (1.7f + lift) / 2, 0}, MUD);
  Art::box(*n, {l + 0.1f, 0.4f + lift, 0.8f}, {0, (0.4f + lift) / 2, 0}, MUD_DARK);
  Art::box(*n, {l, 0.14f, 0.68f}, {0, 1.77f + lift, 0}, TRIM);
  // The small addition keeps a length that is a multiple of 0.8 from losing a merlon to float
  // rounding: 4 units should give 5, at -1.6 to 1.6.
  int k = int(std::floor(l / 0.8f + 1e-4f));
  for (int i = 0; i < k; ++i) Art::prism(*n, {0.46f, 0.4f, 0.5f}, {-(k - 1) * 0.4f + 0.8f * i, 2.04f + lift, 0}, TRIM);
  return n;
}

std::shared_ptr<Node3D> MapView::_stall(const MapRect& r) {
  auto n = _add(std::make_shared<Node3D>("Stall"), r.c);
  Node3D& g = *n;
  const float w = 2 * r.h.x, d = 2 * r.h.y;
  Color col = r.color.empty() ? Color::rgb(0xC9452F) : Art::color(r.color);
  for (float sx : {1.0f, -1.0f})
    for (float sz : {1.0f, -1.0f}) Art::box(g, {0.16f, 2.3f, 0.16f}, {sx * (w / 2 - 0.15f), 1.15f, sz * (d / 2 - 0.15f)}, WOOD);
  float aw = (w + 0.5f) / 6;
  for (int i = 0; i < 6; ++i)
    Art::box(g, {aw, 0.1f, d + 0.9f}, {-(w + 0.5f) / 2 + (i + 0.5f) * aw, 2.38f, 0.1f}, i % 2 == 0 ? col : TRIM,
             glm::vec3(10, 0, 0));
  Art::box(g, {w - 0.4f, 0.9f, d - 0.5f}, {0, 0.45f, 0}, Color::rgb(0x8B5A36));
  Art::box(g, {w - 0.2f, 0.1f, d - 0.3f}, {0, 0.95f, 0}, Color::rgb(0xA9703F));
  const Color goods[5] = {Color::rgb(0xE07A2F), Color::rgb(0xB23A2E), Color::rgb(0xE9C13A), Color::rgb(0x6FA83A),
                          Color::rgb(0x8E5BB5)};
  // Shifts the goods' colours by the stall's x position, so stalls differ but stay the same on
  // each run. At x 7.3 the first ball takes goods[2].
  int base = int(std::floor(std::fabs(r.c.x)));
  for (int i = 0; i < 4; ++i)
    Art::ball(g, 0.24f, {-w / 2 + 0.7f + i * (w - 1.4f) / 3, 1.12f, 0.1f}, goods[(i + base) % 5], {1.0f, 0.8f, 1.0f});
  if (_knights()) {
    g.for_children([&](Node& ch) {
      auto& mi = static_cast<MeshInstance&>(ch);
      float y = mi.position.y;
      // Parts are picked by height: the awning at 2.38 and the counter body at 0.45 cast shadows,
      // while posts, counter top and goods don't. Moving either part means changing this test as
      // well.
      mi.cast_shadow = y > 2.0f || std::fabs(y - 0.45f) < 1e-5f;
    });
    _paint_one(g);
  }
  return n;
}

std::shared_ptr<Node3D> MapView::_tower(const MapCircle& c) {
  Vec2 out = c.c;
  float len = std::sqrt(out.x * out.x + out.y * out.y);
  // Too close to the map's centre there is no clear outward direction, so the turn falls back to
  // 0. Otherwise the tower is turned along the line from the centre, such as 90 degrees at (5, 0).
  if (len < 0.1f) out = {0, 1};
  float turn = glm::degrees(std::atan2(out.x, out.y));
  return _add(_landmark("fort_tower.glb"), c.c, float(c.r) / 1.9f, turn);
}

// Replaces the mesh children with at most two meshes, in holder space, that share one material and
// carry the old albedos as vertex colours. Only surface 0 of each child is copied, and its alpha
// is dropped.
void MapView::_paint_one(Node3D& holder) {
  if (!_paint_mat) {
    _paint_mat = std::make_shared<Material>();
    _paint_mat->name = "paint";
    _paint_mat->vertex_color = true;
    _paint_mat->vertex_color_srgb = true;
    _paint_mat->roughness = 1.0f;
    _paint_mat->specular = 0.0f;
  }
  Surface groups[2];  // casting shadows, not casting
  std::vector<Node*> parts;
  size_t verts[2] = {0, 0}, idx[2] = {0, 0};
  // This first pass only counts, so the buffers can be reserved at full size. Its skip rules must
  // match the copying pass below.
  holder.for_children([&](Node& ch) {
    if (ch.kind() != NodeKind::Mesh) return;
    auto& mi = static_cast<MeshInstance&>(ch);
    if (!mi.mesh || mi.mesh->surfaces.empty()) return;
    const Surface& s = mi.mesh->surfaces[0];
    verts[mi.cast_shadow ? 0 : 1] += s.positions.size();
    idx[mi.cast_shadow ? 0 : 1] += s.indices.empty() ? s.positions.size() : s.indices.size();
  });
  for (int i = 0; i < 2; ++i) {
    groups[i].positions.reserve(verts[i]);
    groups[i].normals.reserve(verts[i]);
    groups[i].colors.reserve(verts[i]);
    groups[i].indices.reserve(idx[i]);
  }
  holder.for_children([&](Node& ch) {
    if (ch.kind() != NodeKind::Mesh) return;
    auto& mi = static_cast<MeshInstance&>(ch);
    // Recorded before the empty-mesh check, so children without geometry are removed as well.
    parts.push_back(&ch);
    if (!mi.mesh || mi.mesh->surfaces.empty()) return;
    const Surface& s = mi.mesh->surfaces[0];
    MaterialPtr m = mi.material_for(0);
    Color c = m ? m->albedo : Color::white();
    Surface& dst = groups[mi.cast_shadow ? 0 : 1];
    glm::mat4 xf = mi.local();
    glm::mat3 rot = glm::mat3_cast(mi.rotation);
    // Indices in the source start at 0 for each part, so they are shifted by the vertices already
    // in the group.
    uint32_t base = uint32_t(dst.positions.size());
    for (size_t v = 0; v < s.positions.size(); ++v) {
      dst.positions.push_back(glm::vec3(xf * glm::vec4(s.positions[v], 1.0f)));
      glm::vec3 nm = v < s.normals.size() ? rot * s.normals[v] : glm::vec3(0, 1, 0);
      float l = glm::length(nm);
      dst.normals.push_back(l > 1e-12f ? nm / l : glm::vec3(0, 1, 0));
      dst.colors.push_back({c.r, c.g, c.b, 1.0f});
    }
    // A surface without indices uses its vertices in order, so matching indices are written for
    // it.
    if (s.indices.empty())
      for (size_t v = 0; v < s.positions.size(); ++v) dst.indices.push_back(base + uint32_t(v));
    else
      for (uint32_t i : s.indices) dst.indices.push_back(base + i);
  });
  // Freeing waits until the walk is over, so the child list doesn't change while for_children goes
  // through it.
  for (Node* p : parts) p->free();
  for (int i = 0; i < 2; ++i) {
    if (groups[i].positions.empty()) continue;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "painted";
    // The material has to be set before the surface is moved into the mesh on the next line.
    groups[i].material = _paint_mat;
    mesh->surfaces.push_back(std::move(groups[i]));
    auto mi = std::make_shared<MeshInstance>(mesh, "Painted");
    mi->material_override = _paint_mat;
    mi->cast_shadow = i == 0;
    holder.add_child(mi);
  }
}

}  // namespace qv
