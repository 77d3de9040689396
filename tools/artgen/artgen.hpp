#pragma once
// artgen: the model generator. Each family of files (rigs, textures, gear,
// skin pieces, props) lives in its own source file and registers itself here;
// every family writes into memory, main() writes or checks the files.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx3d/gltf_writer.hpp"
#include "platform/gfx3d/rig_builder.hpp"
#include "platform/image/image.hpp"

namespace artgen {

using qv::Color;

struct File {
  std::string path;   // under the asset folder: "chars/Knight.glb"
  std::string bytes;
};
using Emit = std::vector<File>;
using Family = std::function<void(Emit&)>;

struct Register {
  Register(const char* name, Family f);
};
const std::vector<std::pair<std::string, Family>>& families();

Color hex(const char* h);

// ---- the shared character texture layout --------------------------------
// 128x128, an 8x8 grid of 16 px cells; the face takes the 2x2 cells at the
// top right. Every rig maps its parts into these cells, so any character
// texture fits any rig.
namespace zone {
enum : int {
  SKIN = 0, SKIN_DARK, HAIR, SHIRT, SHIRT_TRIM, SLEEVE, FACE0, FACE1,
  TROUSER = 8, BOOT, BELT, GOLD, CAPE, CAPE_IN, FACE2, FACE3,
  HOOD = 16, HAT_BAND, STEEL, STEEL_DARK, WOOD, LEATHER, GLOVE, PLATE,
  PLATE_TRIM = 24, SKIRT, GEM, BONE, BONE_DARK, RAG, SOLE, WHITE,
  COUNT = 32
};
}
constexpr int TEX = 128, CELL = 16;
qv::UvRect cell(int z);
qv::UvRect face_rect();

// What a character texture paints: a colour per zone and a face.
struct Paint {
  std::map<int, Color> colors;
  enum class Face { Plain, Beard, Mask, Skull, Veil } face = Face::Plain;
  Color eyes = hex("#2A1A12");
  bool stripes = false;   // striped skirt and sash
};
qv::Image paint_texture(const Paint& p);
Paint fighter_paint(const std::string& fighter);
Paint monster_paint(const std::string& tex);

// ---- one-material pieces ----------------------------------------------------
// A static model whose colours come from a small embedded palette picture, so
// one material draws it; an emissive second material only for glowing parts,
// and plain named materials for tint targets.
class Piece {
 public:
  explicit Piece(std::string name);
  // Later primitives go into another mesh node of this name (same materials).
  // Its node stands at `origin` (a hinge), primitives are placed relative to it.
  Piece& begin(const std::string& mesh, glm::vec3 origin = glm::vec3(0.0f));
  // Adds a primitive moved by xf in one colour.
  Piece& add(const qv::MeshPtr& prim, const glm::mat4& xf, Color c);
  Piece& glow(const qv::MeshPtr& prim, const glm::mat4& xf, Color c, float energy = 2.0f);
  // A plain white material of this name (tinted by the game).
  Piece& tint(const std::string& material, const qv::MeshPtr& prim, const glm::mat4& xf, Color base = Color::white());
  size_t triangles() const;
  std::string bytes(bool text = false) const;

 private:
  std::string name_;
  std::vector<Color> palette_;
  qv::MeshPtr main_, glow_;
  struct Extra {
    std::string name;
    qv::MeshPtr mesh;
    glm::vec3 origin;
  };
  std::vector<Extra> extra_;
  std::vector<std::pair<std::string, qv::MeshPtr>> tints_;
  std::map<std::string, Color> tint_base_;
  Color glow_col_ = Color::white();
  float glow_energy_ = 2.0f;
};

// Transform helpers: T(x,y,z) * R(Euler degrees, yaw Y, then X, then Z) * S.
glm::mat4 at(glm::vec3 p, glm::vec3 rot_deg = glm::vec3(0.0f), glm::vec3 scale = glm::vec3(1.0f));

}  // namespace artgen
