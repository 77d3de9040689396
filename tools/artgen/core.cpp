// The registry, the character texture painter and the one-material piece.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "tools/artgen/artgen.hpp"

namespace artgen {

using namespace qv;

namespace {
// Holds the shared tools for making art: a registry of named functions, colour and placement
// helpers, a painter that turns a Paint into one texture, and Piece, which gathers primitives into
// a few meshes and writes them as glTF. The registry is a function-local static, so a Register
// object in another source file can add itself during start-up whatever the order of construction.
// cell() and face_rect() give UV areas on the grid that the painter fills, so the three must
// change together. A Piece is filled through begin(), add(), glow() and tint(); bytes() then
// builds the file from what they stored.
std::vector<std::pair<std::string, Family>>& list() {
  static std::vector<std::pair<std::string, Family>> l;
  return l;
}

// Unsigned arithmetic wraps, so negative inputs are fine. The result depends on the arguments
// alone, so the grain repeats from run to run.
uint32_t hash2(int x, int y, int s) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(s) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
}  // namespace

Register::Register(const char* name, Family f) { list().emplace_back(name, std::move(f)); }
const std::vector<std::pair<std::string, Family>>& families() { return list(); }

Color hex(const char* h) {
  unsigned v = 0;
  // Skips an optional '#', then shifts in four bits per digit. The | 32 lowers a letter's case, so
  // 'C' and 'c' both give 12. Nothing but hex digits may follow.
  for (const char* p = h + (*h == '#'); *p; ++p) v = v * 16 + unsigned(*p <= '9' ? *p - '0' : (*p | 32) - 'a' + 10);
  return Color::rgb(v);
}

glm::mat4 at(glm::vec3 p, glm::vec3 rot_deg, glm::vec3 scale) {
  // The product applies right to left: a point is scaled along its own axes, then turned, then
  // moved.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
  m *= glm::mat4_cast(euler_quat(glm::radians(rot_deg)));
  return glm::scale(m, scale);
}

UvRect cell(int z) {
  // Cells run eight to a row: z = 10 is column 2, row 1. The rect is drawn in by 1.5 texels on
  // each edge so that filtering does not pick up a neighbouring cell.
  int cx = z % 8, cy = z / 8;
  float k = 1.0f / TEX;
  return {{(cx * CELL + 1.5f) * k, (cy * CELL + 1.5f) * k}, {((cx + 1) * CELL - 1.5f) * k, ((cy + 1) * CELL - 1.5f) * k}};
}

UvRect face_rect() {
  // Spans columns 6 and 7 of rows 0 and 1. Cells 6, 7, 14 and 15 lie under the face, which is
  // painted over them.
  float k = 1.0f / TEX;
  return {{(6 * CELL + 1.0f) * k, 1.0f * k}, {(8 * CELL - 1.0f) * k, (2 * CELL - 1.0f) * k}};
}

// ---- the painter ----------------------------------------------------------------

namespace {

struct Canvas {
  Image img{TEX, TEX, 4};
  void px(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= TEX || y >= TEX) return;
    uint8_t* p = img.at(x, y);
    // Clamps before scaling, since a lightened or grained colour can pass 1 and would wrap in a
    // byte.
    auto b = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    p[0] = b(c.r);
    p[1] = b(c.g);
    p[2] = b(c.b);
    p[3] = 255;
  }
  void rect(int x, int y, int w, int h, Color c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) px(i, j, c);
  }
  // A cell: its colour with a faint woven grain.
  void fill(int z, Color c, int seed) {
    int x0 = (z % 8) * CELL, y0 = (z / 8) * CELL;
    for (int j = 0; j < CELL; ++j)
      for (int i = 0; i < CELL; ++i) {
        float n = float(hash2(x0 + i, y0 + j, seed) % 1000) / 1000.0f;
        // Grain shifts the colour by at most 3.5 percent either way, and the last two rows are
        // darker: n = 0.5 gives 1.0, or 0.95 in those rows.
        float k = 1.0f + (n - 0.5f) * 0.07f - (j > CELL - 3 ? 0.05f : 0.0f);
        px(x0 + i, y0 + j, Color(c.r * k, c.g * k, c.b * k));
      }
  }
  // Row "to" is left out, so 12, 13 is a single row. Rows past CELL would run into the cell below.
  void band(int z, int from, int to, Color c) {  // rows of a cell
    int x0 = (z % 8) * CELL, y0 = (z / 8) * CELL;
    rect(x0, y0 + from, CELL, to - from, c);
  }
};

Color col(const Paint& p, int z, Color def) {
  auto it = p.colors.find(z);
  return it == p.colors.end() ? def : it->second;
}

}  // namespace

Image paint_texture(const Paint& p) {
  Canvas cv;
  Color skin = col(p, zone::SKIN, hex("#C98B5E"));
  for (int z = 0; z < zone::COUNT; ++z) cv.fill(z, col(p, z, skin), z * 7 + 3);
  Color gold = col(p, zone::GOLD, hex("#F2C14E"));
  // This colour is meant for the bands. The SHIRT_TRIM cell itself is filled again below in the
  // shirt's colour and gets the trim only in rows 11 to 14.
  Color trim = col(p, zone::SHIRT_TRIM, gold);
  // Trims: the lower shirt's hem, sleeve cuffs, cape border, hood rim.
  cv.fill(zone::SHIRT_TRIM, col(p, zone::SHIRT, skin), 91);
  cv.band(zone::SHIRT_TRIM, 11, 15, trim);
  cv.band(zone::SHIRT_TRIM, 12, 13, trim.darkened(0.25f));
  cv.band(zone::SLEEVE, 12, 16, trim);
  cv.band(zone::CAPE, 12, 16, gold);
  cv.band(zone::HOOD, 13, 16, trim);
  cv.band(zone::HAT_BAND, 4, 6, gold);
  cv.band(zone::HAT_BAND, 10, 12, gold);
  cv.band(zone::BOOT, 0, 3, col(p, zone::BOOT, skin).lightened(0.2f));
  cv.band(zone::PLATE, 0, 2, col(p, zone::PLATE, skin).lightened(0.35f));
  cv.band(zone::PLATE_TRIM, 6, 10, gold);
  {
    int x0 = (zone::BELT % 8) * CELL, y0 = (zone::BELT / 8) * CELL;
    cv.rect(x0 + 5, y0 + 3, 6, 10, gold);
    cv.rect(x0 + 7, y0 + 5, 2, 6, col(p, zone::BELT, skin));
  }
  if (p.stripes) {
    for (int z : {zone::SKIRT, zone::SHIRT}) {
      int x0 = (z % 8) * CELL, y0 = (z / 8) * CELL;
      for (int i = 0; i < CELL; i += 4) cv.rect(x0, y0 + i, CELL, 2, col(p, zone::SHIRT_TRIM, gold));
    }
  } else {
    int x0 = (zone::SKIRT % 8) * CELL, y0 = (zone::SKIRT / 8) * CELL;
    cv.rect(x0, y0 + 12, CELL, 3, trim);
  }
  {  // a gem's shine
    int x0 = (zone::GEM % 8) * CELL, y0 = (zone::GEM / 8) * CELL;
    cv.rect(x0 + 3, y0 + 3, 4, 3, Color::white());
  }
  // The face, 32x32 at the top right; eyes at a third from the top.
  const int fx = 6 * CELL, fy = 0;
  Color hair = col(p, zone::HAIR, hex("#2A1A12"));
  if (p.face == Paint::Face::Skull) {
    Color bone = col(p, zone::BONE, hex("#E8E0CC"));
    cv.rect(fx, fy, 32, 32, bone);
    cv.rect(fx + 5, fy + 10, 8, 8, hex("#1A1418"));
    cv.rect(fx + 19, fy + 10, 8, 8, hex("#1A1418"));
    cv.rect(fx + 14, fy + 19, 4, 4, hex("#3A3030"));
    cv.rect(fx + 8, fy + 25, 16, 4, hex("#2A2020"));
    for (int i = 0; i < 4; ++i) cv.rect(fx + 9 + i * 4, fy + 25, 2, 4, bone.lightened(0.3f));
  } else {
    // Later rects cover earlier ones, so the order counts: the beard or mask comes last and hides
    // the lower part of the cheeks.
    cv.rect(fx, fy, 32, 32, skin);
    cv.rect(fx, fy, 32, 5, hair);  // fringe
    cv.rect(fx + 6, fy + 9, 7, 2, hair.darkened(0.2f));   // brows
    cv.rect(fx + 19, fy + 9, 7, 2, hair.darkened(0.2f));
    cv.rect(fx + 7, fy + 12, 5, 5, Color::white());
    cv.rect(fx + 20, fy + 12, 5, 5, Color::white());
    cv.rect(fx + 9, fy + 13, 3, 4, p.eyes);
    cv.rect(fx + 20, fy + 13, 3, 4, p.eyes);
    cv.rect(fx + 15, fy + 15, 2, 5, skin.darkened(0.18f));  // nose
    cv.rect(fx + 4, fy + 19, 4, 3, skin.blend(hex("#E06A5A"), 0.35f));  // cheeks
    cv.rect(fx + 24, fy + 19, 4, 3, skin.blend(hex("#E06A5A"), 0.35f));
    if (p.face == Paint::Face::Beard) {
      cv.rect(fx + 3, fy + 21, 26, 11, hair);
      cv.rect(fx + 11, fy + 23, 10, 3, hex("#5A2A22"));
    } else if (p.face == Paint::Face::Mask || p.face == Paint::Face::Veil) {
      Color m = col(p, zone::HOOD, hair);
      cv.rect(fx, fy + 20, 32, 12, m);
      cv.rect(fx, fy + 20, 32, 1, m.lightened(0.25f));
    } else {
      cv.rect(fx + 11, fy + 24, 10, 2, hex("#7A3A2E"));
    }
  }
  return cv.img;
}

// ---- pieces ---------------------------------------------------------------------

namespace {
constexpr int PAL = 8, SW = 4;  // 8x8 swatches of 4 px: a 32x32 palette

void put(Mesh& m, const MeshPtr& prim, const glm::mat4& xf, glm::vec2 uv) {
  if (m.surfaces.empty()) m.add_surface();
  Surface& dst = m.surfaces[0];
  // The inverse transpose keeps normals perpendicular to their faces under uneven scale. It needs
  // an invertible matrix, so xf may not scale an axis to zero.
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(xf)));
  // A mirroring transform reverses the winding, so two indices of each triangle are swapped below
  // to restore it.
  bool flip = glm::determinant(glm::mat3(xf)) < 0;
  for (const auto& src0 : prim->surfaces) {
    // A copy, because make_flat_normals() must not alter a primitive the caller may use again.
    Surface src = src0;
    if (src.normals.size() != src.positions.size()) src.make_flat_normals();
    auto base = uint32_t(dst.positions.size());
    for (size_t v = 0; v < src.positions.size(); ++v) {
      dst.positions.push_back(glm::vec3(xf * glm::vec4(src.positions[v], 1)));
      dst.normals.push_back(glm::normalize(nm * src.normals[v]));
      dst.uvs.push_back(uv);
    }
    std::vector<uint32_t> idx = src.indices;
    if (idx.empty())
      for (uint32_t i = 0; i < src.positions.size(); ++i) idx.push_back(i);
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      if (flip)
        dst.indices.insert(dst.indices.end(), {base + idx[i], base + idx[i + 2], base + idx[i + 1]});
      else
        dst.indices.insert(dst.indices.end(), {base + idx[i], base + idx[i + 1], base + idx[i + 2]});
    }
  }
  m.changed();
}
}  // namespace

// The meshes start without a surface. put() adds one on first use, and bytes() skips a mesh that
// still has none.
Piece::Piece(std::string name) : name_(std::move(name)), main_(std::make_shared<Mesh>()), glow_(std::make_shared<Mesh>()) {}

// Later add() calls go to this mesh, in coordinates relative to origin, until the next begin();
// nothing switches back to the main mesh. glow() and tint() are not redirected.
Piece& Piece::begin(const std::string& mesh, glm::vec3 origin) {
  extra_.push_back({mesh, std::make_shared<Mesh>(), origin});
  return *this;
}

Piece& Piece::add(const MeshPtr& prim, const glm::mat4& xf, Color c) {
  size_t i = 0;
  for (; i < palette_.size(); ++i)
    if (palette_[i] == c) break;
  if (i == palette_.size()) {
    // The palette holds 64 colours; a new one beyond that shares the last swatch.
    if (palette_.size() >= PAL * PAL) i = palette_.size() - 1;
    else palette_.push_back(c);
  }
  // Aims at the swatch's centre, away from its neighbours: i = 10 is column 2, row 1, giving
  // (10/32, 6/32).
  glm::vec2 uv((float(i % PAL) * SW + SW * 0.5f) / (PAL * SW), (float(i / PAL) * SW + SW * 0.5f) / (PAL * SW));
  put(extra_.empty() ? *main_ : *extra_.back().mesh, prim, xf, uv);
  return *this;
}

Piece& Piece::glow(const MeshPtr& prim, const glm::mat4& xf, Color c, float energy) {
  // The glowing parts share one surface and material, so the last call's colour and energy apply
  // to all of them.
  glow_col_ = c;
  glow_energy_ = energy;
  put(*glow_, prim, xf, glm::vec2(0.5f));
  return *this;
}

// Parts with the same material name join one mesh. The first call sets the base colour; later ones
// for that name leave it alone.
Piece& Piece::tint(const std::string& material, const MeshPtr& prim, const glm::mat4& xf, Color base) {
  for (auto& [n, m] : tints_)
    if (n == material) {
      put(*m, prim, xf, glm::vec2(0.5f));
      return *this;
    }
  auto m = std::make_shared<Mesh>();
  put(*m, prim, xf, glm::vec2(0.5f));
  tints_.emplace_back(material, m);
  tint_base_[material] = base;
  return *this;
}

size_t Piece::triangles() const {
  size_t n = main_->triangle_count() + glow_->triangle_count();
  for (const auto& e : extra_) n += e.mesh->triangle_count();
  for (const auto& t : tints_) n += t.second->triangle_count();
  return n;
}

std::string Piece::bytes(bool text) const {
  GltfWriter w;
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name_;
  auto mat = flat_material(Color::white());
  mat->name = "Palette";
  bool any = !main_->surfaces.empty();
  for (const auto& e : extra_) any |= !e.mesh->surfaces.empty();
  if (any) {
    Image pal(PAL * SW, PAL * SW, 4);
    for (size_t i = 0; i < size_t(PAL * PAL); ++i) {
      Color c = i < palette_.size() ? palette_[i] : Color::white();
      for (int y = 0; y < SW; ++y)
        for (int x = 0; x < SW; ++x) {
          uint8_t* p = pal.at(int(i % PAL) * SW + x, int(i / PAL) * SW + y);
          p[0] = uint8_t(std::lround(c.r * 255));
          p[1] = uint8_t(std::lround(c.g * 255));
          p[2] = uint8_t(std::lround(c.b * 255));
          p[3] = 255;
        }
    }
    w.set_texture(mat, pal);
  }
  if (!main_->surfaces.empty()) {
    Surface s = main_->surfaces[0];
    s.material = mat;
    mesh->surfaces.push_back(std::move(s));
  }
  for (const auto& [n, m] : tints_) {
    // This mat hides the palette material, which the extra meshes below still need. surfaces[0]
    // exists because tint() fills a mesh before listing it.
    auto mat = flat_material(tint_base_.at(n));
    mat->name = n;
    Surface s = m->surfaces[0];
    s.material = mat;
    mesh->surfaces.push_back(std::move(s));
  }
  if (!glow_->surfaces.empty()) {
    auto mat = flat_material(glow_col_, glow_energy_);
    mat->name = "Glow";
    Surface s = glow_->surfaces[0];
    s.material = mat;
    mesh->surfaces.push_back(std::move(s));
  }
  mesh->changed();
  if (!mesh->surfaces.empty()) w.add_mesh(name_, mesh, -1, {});
  for (const auto& e : extra_) {
    if (e.mesh->surfaces.empty()) continue;
    auto sub = std::make_shared<Mesh>();
    sub->name = e.name;
    Surface s = e.mesh->surfaces[0];
    s.material = mat;
    sub->surfaces.push_back(std::move(s));
    sub->changed();
    BonePose place;
    // The node carries the origin, so the part can turn about that point, like a lid on its hinge.
    place.position = e.origin;
    w.add_mesh(e.name, sub, -1, place);
  }
  return text ? w.gltf() : w.glb();
}

}  // namespace artgen
