/*
 * Draws a scene tree with OpenGL in a fixed order of passes. Renderer::render sets up the camera
 * view, gather walks the nodes into lists of draw items and uploads changed meshes, and
 * plan_shadows fits the sun's splits and picks their casters. One upload then sends the instance
 * rows collected for both passes. shadow_pass fills the depth map, main_pass draws the opaque
 * items, the sky and the blended items off screen, and compose adds glow and writes the output.
 * Each step reads what earlier ones left in Impl, FrameView or SceneBuffers, so they can't be
 * swapped.
 */
#include "platform/gfx3d/renderer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "core/log.hpp"
#include "platform/anim/skeleton.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/shader.hpp"
#include "platform/gfx3d/renderer_shaders.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/window/window.hpp"

namespace qv {

namespace {

using namespace shaders3d;

// Looks for the hooks a material's vertex text supplies and announces them with defines placed
// before it. The search is literal: "void vertex(" must be written with one space, and a
// world_vertex hook does not count as a vertex hook. No text gives an empty string.
std::string user_vertex(const ShaderCode* c) {
  if (!c || c->vertex.empty()) return "";
  std::string s;
  if (c->vertex.find("world_vertex(") != std::string::npos) s += "#define USER_WORLD\n";
  if (c->vertex.find("void vertex(") != std::string::npos) s += "#define USER_VERTEX\n";
  return s + c->vertex + "\n";
}
std::string user_fragment(const ShaderCode* c) {
  return c && !c->fragment.empty() ? "#define USER_FRAGMENT\n" + c->fragment + "\n" : "";
}

// Drops the alpha; a caller that needs it reads it from the Color itself, as set_material does.
glm::vec3 lin(Color c) { return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)}; }

// The colour adjustment's uniform: saturation, brightness, on. Off unless it
// changes something, so a neutral one draws the very same pixels.
glm::vec4 adjustment(const Environment& env) {
  const bool on = env.saturation != 1.0f || env.brightness != 1.0f;
  return {env.saturation, env.brightness, on ? 1.0f : 0.0f, 0.0f};
}
// Pulls the channels towards the luminance by the saturation, then scales by the brightness. Pure
// red at saturation 0.5 and brightness 1 has l = 0.2126 and becomes about (0.61, 0.11, 0.11). With
// a.z at 0 the colour comes back unclamped and untouched.
glm::vec3 adjusted(glm::vec3 c, glm::vec4 a) {
  if (a.z < 0.5f) return c;
  const float l = glm::dot(c, glm::vec3(0.2126f, 0.7152f, 0.0722f));
  return glm::clamp((glm::vec3(l) + (c - glm::vec3(l)) * a.x) * a.y, 0.0f, 1.0f);
}

// ---- GPU copies --------------------------------------------------------------------

// Counts the GL contexts the renderer has let go of (release_gl): a copy made
// under an earlier one holds names the current context never made, so it is
// made again, and its names are never deleted here.
uint64_t g_gl_generation = 1;

// The GL names of one surface. Slots 0 to 5 of vbo hold positions, normals, colours, uvs, joints
// and weights, and each slot number is also its attribute location; instance rows use locations 6
// to 10. There is no destructor here: GpuMesh deletes the names, so shrinking a vector of these
// would lose them.
struct GpuSurface {
  GLuint vao = 0, ebo = 0;
  GLuint batch_vao = 0;  // the same buffers plus the frame's batch rows
  GLuint vbo[6] = {0, 0, 0, 0, 0, 0};
  GLsizei count = 0;
  GLenum mode = GL_TRIANGLES;
  bool indexed = false, skinned = false;
  bool has_colors = false;
  GLsizei vertices = 0;
  // Counts the uploads of this surface. After the third one upload_shadow_copy no longer makes a
  // joined copy for it.
  int uploads = 0;
  // Depth from the sun reads only where the vertices go: faceted surfaces
  // repeat each corner once per face, so the shadow pass draws a copy with
  // equal corners joined (count 0: none, the surface draws as it is). Made
  // at the first shadow draw, and not for surfaces rebuilt every few frames.
  mutable bool shadow_tried = false;
  mutable GLuint shadow_vao = 0, shadow_ebo = 0;
  mutable GLuint shadow_vbo[3] = {0, 0, 0};
  mutable GLsizei shadow_count = 0, shadow_vertices = 0;
};

// Gives back the shadow pass's joined copy of a surface, if it has one.
void release_shadow_copy(const GpuSurface& g) {
  if (g.shadow_vao) glDeleteVertexArrays(1, &g.shadow_vao);
  if (g.shadow_ebo) glDeleteBuffers(1, &g.shadow_ebo);
  // GL ignores the name 0, so a surface without a copy passes through. The fields are zeroed
  // afterwards so that a second release deletes nothing and the next join makes new names.
  glDeleteBuffers(3, g.shadow_vbo);
  g.shadow_vao = g.shadow_ebo = 0;
  g.shadow_vbo[0] = g.shadow_vbo[1] = g.shadow_vbo[2] = 0;
  g.shadow_count = g.shadow_vertices = 0;
}

// One float attribute from its own buffer, into the bound vertex array.
void put_attrib(GLuint vbo, int loc, int comps, const void* data, size_t bytes) {
  // The attribute pointer records whichever buffer is bound to GL_ARRAY_BUFFER at that moment, so
  // the bind has to come first. glBufferData replaces the whole store, which lets a surface grow
  // or shrink under the same buffer name.
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(GLuint(loc));
  glVertexAttribPointer(GLuint(loc), comps, GL_FLOAT, GL_FALSE, 0, nullptr);
}

struct GpuMesh {
  std::vector<GpuSurface> surfaces;
  uint64_t generation = g_gl_generation;
  ~GpuMesh() {
    // Names of an earlier generation may by now belong to other objects in the current context,
    // and without a context there is nothing to delete from. Both cases leave the names alone.
    if (!gl::has_context() || generation != g_gl_generation) return;
    for (auto& s : surfaces) {
      glDeleteVertexArrays(1, &s.vao);
      if (s.batch_vao) glDeleteVertexArrays(1, &s.batch_vao);
      glDeleteBuffers(6, s.vbo);
      if (s.ebo) glDeleteBuffers(1, &s.ebo);
      release_shadow_copy(s);
    }
  }
};

// The instance rows of one MultiMesh and one vertex array per surface of its mesh. The capacity is
// in bytes. mesh_gpu is compared as an address to see whether the vertex arrays still fit the
// mesh's GPU copy, and is not followed.
struct GpuMulti {
  GLuint vbo = 0;
  size_t capacity = 0;
  std::vector<GLuint> vaos;
  const void* mesh_gpu = nullptr;
  uint64_t generation = g_gl_generation;
  ~GpuMulti() {
    if (!gl::has_context() || generation != g_gl_generation) return;
    if (vbo) glDeleteBuffers(1, &vbo);
    if (!vaos.empty()) glDeleteVertexArrays(GLsizei(vaos.size()), vaos.data());
  }
};

bool g_weld_shadows = true;

// The surface's corners with equal place (and equal skin) joined, for the
// shadow pass; none when joining would spare few vertices. Only bit-equal
// corners join, so each triangle lands on exactly the depths it had.
void upload_shadow_copy(const GpuSurface& g, const Surface& s) {
  if (g.shadow_tried) return;
  // Marked before the tests, so a surface that fails them is not examined again at each shadow
  // draw. upload_surface clears the mark when the data changes.
  g.shadow_tried = true;
  const size_t n = s.positions.size();
  const bool skin = s.joints.size() == n && s.weights.size() == n && n > 0;
  // Surfaces rebuilt often (trails) would pay for the join on every change.
  bool keep = g_weld_shadows && g.uploads <= 2 && s.primitive == PrimitiveType::Triangles && n >= 6 &&
              (s.indices.empty() || s.indices.size() >= 6);
  std::vector<uint32_t> src_idx;
  // A surface without indices uses its corners in order, so 0 to n-1 stands in for the list and
  // the code below has one case to handle.
  if (keep && s.indices.empty()) {
    src_idx.resize(n);
    for (size_t i = 0; i < n; ++i) src_idx[i] = uint32_t(i);
  }
  const std::vector<uint32_t>& idx = s.indices.empty() ? src_idx : s.indices;
  // One index past the end rules out the join for the whole surface, as remap has just n entries.
  for (uint32_t i : idx) keep = keep && i < n;
  std::vector<glm::vec3> pos;
  std::vector<glm::vec4> joints, weights;
  std::vector<uint32_t> out;
  if (keep) {
    // Open addressing over the source corners: a few allocations a surface,
    // not one a vertex.
    auto same = [&](size_t i, size_t j) {
      // Compares bytes, not float values: 0.0 and -0.0 stay apart, and the hash, taken over the
      // same bytes, can't disagree with this test.
      if (std::memcmp(&s.positions[i], &s.positions[j], sizeof(glm::vec3)) != 0) return false;
      return !skin || (std::memcmp(&s.joints[i], &s.joints[j], sizeof(glm::vec4)) == 0 &&
                       std::memcmp(&s.weights[i], &s.weights[j], sizeof(glm::vec4)) == 0);
    };
    // Covers exactly the bytes that same compares, so equal corners start probing at the same
    // slot. Different corners may share a hash, which the probe settles by calling same.
    auto hash = [&](size_t i) {
      uint64_t h = 1469598103934665603ull;
      auto mix = [&](const void* p, size_t bytes) {
        const auto* c = static_cast<const unsigned char*>(p);
        for (size_t k = 0; k < bytes; ++k) h = (h ^ c[k]) * 1099511628211ull;
      };
      mix(&s.positions[i], sizeof(glm::vec3));
      if (skin) {
        mix(&s.joints[i], sizeof(glm::vec4));
        mix(&s.weights[i], sizeof(glm::vec4));
      }
      return h;
    };
    // A power of two lets "& (cap - 1)" stand for the remainder. With at least twice as many slots
    // as corners there is a free one to end each probe: n = 24 goes 16, 32, 64 and stops at 64.
    size_t cap = 16;
    while (cap < n * 2) cap *= 2;
    std::vector<uint32_t> table(cap, UINT32_MAX);  // a source corner standing for its kind
    std::vector<uint32_t> remap(n, UINT32_MAX);
    pos.reserve(n);
    if (skin) {
      joints.reserve(n);
      weights.reserve(n);
    }
    for (size_t i = 0; i < n; ++i) {
      // Steps from the hashed slot to the next, wrapping at the end, until it meets an equal
      // corner or a free slot. A free slot means this corner is the first of its kind and gets the
      // next place in pos.
      size_t at = size_t(hash(i)) & (cap - 1);
      while (table[at] != UINT32_MAX && !same(table[at], i)) at = (at + 1) & (cap - 1);
      if (table[at] == UINT32_MAX) {
        table[at] = uint32_t(i);
        remap[i] = uint32_t(pos.size());
        pos.push_back(s.positions[i]);
        if (skin) {
          joints.push_back(s.joints[i]);
          weights.push_back(s.weights[i]);
        }
      } else {
        // The table holds corners already visited, so the remap entry read here has been filled
        // in.
        remap[i] = remap[table[at]];
      }
    }
    // For 24 corners the limit is 18: 18 * 4 = 72 passes against 24 * 3 = 72, while 19 gives 76
    // and the join is dropped.
    keep = pos.size() * 4 <= n * 3;  // a quarter of the vertices spared at least
    if (keep) {
      out.reserve(idx.size());
      for (uint32_t i : idx) out.push_back(remap[i]);
    }
  }
  if (!keep) {
    // A surface that had a joined copy and no longer qualifies gives it back here. The count of 0
    // this leaves makes the shadow pass draw the full surface.
    release_shadow_copy(g);
    return;
  }
  if (!g.shadow_vao) {
    glGenVertexArrays(1, &g.shadow_vao);
    glGenBuffers(3, g.shadow_vbo);
    glGenBuffers(1, &g.shadow_ebo);
  }
  glBindVertexArray(g.shadow_vao);
  auto put = [&](int slot, int loc, int comps, const void* data, size_t bytes) {
    put_attrib(g.shadow_vbo[slot], loc, comps, data, bytes);
  };
  put(0, 0, 3, pos.data(), pos.size() * sizeof(glm::vec3));
  if (skin) {
    put(1, 4, 4, joints.data(), joints.size() * sizeof(glm::vec4));
    put(2, 5, 4, weights.data(), weights.size() * sizeof(glm::vec4));
  } else {
    // The vertex array may be left from a time when the surface had a skin; its old joints and
    // weights would otherwise still be read, at their old length.
    glDisableVertexAttribArray(4);
    glDisableVertexAttribArray(5);
  }
  // The element buffer binding is stored in the vertex array, so it has to be made while
  // shadow_vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.shadow_ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(out.size() * 4), out.data(), GL_DYNAMIC_DRAW);
  g.shadow_count = GLsizei(out.size());
  g.shadow_vertices = GLsizei(pos.size());
  glBindVertexArray(0);
}

// Fills the buffers of a surface, making the names at the first call and reusing them later, so
// other vertex arrays that point at these buffers see the new data. Normals that don't match the
// positions in number are worked out on a copy, which leaves the caller's surface unchanged.
void upload_surface(GpuSurface& g, const Surface& src) {
  const Surface* s = &src;
  Surface tmp;
  if (src.normals.size() != src.positions.size()) {
    tmp = src;
    tmp.make_flat_normals();
    s = &tmp;
  }
  // Taken after the normals step, because s may now be the copy.
  size_t n = s->positions.size();
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(6, g.vbo);
  }
  glBindVertexArray(g.vao);
  auto put = [&](int slot, int loc, int comps, const void* data, size_t bytes) {
    put_attrib(g.vbo[slot], loc, comps, data, bytes);
  };
  put(0, 0, 3, s->positions.data(), n * sizeof(glm::vec3));
  put(1, 1, 3, s->normals.data(), n * sizeof(glm::vec3));
  g.has_colors = s->colors.size() == n;
  if (g.has_colors) {
    put(2, 2, 4, s->colors.data(), n * sizeof(glm::vec4));
  } else {
    // White colours and, below, zero uvs fill in for missing data. The vertex arrays of bind_run
    // and add_multi enable locations 0 to 3 without asking, so these buffers must hold n entries.
    std::vector<glm::vec4> white(n, glm::vec4(1.0f));
    put(2, 2, 4, white.data(), n * sizeof(glm::vec4));
  }
  if (s->uvs.size() == n) {
    put(3, 3, 2, s->uvs.data(), n * sizeof(glm::vec2));
  } else {
    std::vector<glm::vec2> zero(n, glm::vec2(0.0f));
    put(3, 3, 2, zero.data(), n * sizeof(glm::vec2));
  }
  g.skinned = s->joints.size() == n && s->weights.size() == n && n > 0;
  if (g.skinned) {
    put(4, 4, 4, s->joints.data(), n * sizeof(glm::vec4));
    put(5, 5, 4, s->weights.data(), n * sizeof(glm::vec4));
  } else {
    // Turns off what an earlier upload with a skin may have enabled in this same vertex array.
    glDisableVertexAttribArray(4);
    glDisableVertexAttribArray(5);
  }
  g.indexed = !s->indices.empty();
  if (g.indexed) {
    if (!g.ebo) glGenBuffers(1, &g.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s->indices.size() * 4), s->indices.data(), GL_DYNAMIC_DRAW);
    g.count = GLsizei(s->indices.size());
  } else {
    g.count = GLsizei(n);
  }
  g.mode = s->primitive == PrimitiveType::TriangleStrip ? GL_TRIANGLE_STRIP
           : s->primitive == PrimitiveType::Lines       ? GL_LINES
                                                        : GL_TRIANGLES;
  g.vertices = GLsizei(n);
  ++g.uploads;
  g.shadow_tried = false;  // joined again at its next shadow draw
  // The old join no longer matches the corners. A count of 0 keeps it from being drawn before
  // upload_shadow_copy has looked at the new ones.
  g.shadow_count = 0;
  glBindVertexArray(0);
}

// Returns the mesh's GPU copy, made at first use and refreshed when the mesh's version has moved
// on. The mesh owns the copy, so the plain pointer lasts as long as m.gpu keeps it. A copy of an
// earlier generation is let go first, and its destructor leaves the stale names alone.
GpuMesh* gpu_mesh(const Mesh& m) {
  if (m.gpu && static_cast<GpuMesh*>(m.gpu.get())->generation != g_gl_generation) m.gpu.reset();
  if (!m.gpu || m.gpu_version != m.version()) {
    GpuMesh* g = m.gpu ? static_cast<GpuMesh*>(m.gpu.get()) : nullptr;
    if (!g) {
      auto sp = std::make_shared<GpuMesh>();
      g = sp.get();
      m.gpu = sp;
    }
    if (g->surfaces.size() > m.surfaces.size()) {
      // Fewer surfaces now: drop the GL objects of the rest.
      auto fresh = std::make_shared<GpuMesh>();
      // Letting the old copy go runs its destructor, which deletes the names of all its surfaces;
      // the new one starts empty and is filled below.
      m.gpu = fresh;
      g = fresh.get();
    }
    g->surfaces.resize(m.surfaces.size());
    for (size_t i = 0; i < m.surfaces.size(); ++i) upload_surface(g->surfaces[i], m.surfaces[i]);
    m.gpu_version = m.version();
  }
  return static_cast<GpuMesh*>(m.gpu.get());
}

// ---- programs ----------------------------------------------------------------------

struct Program {
  ShaderProgram sp;
  // Set at the first attempt whether or not it worked, so a broken shader is compiled and logged
  // once and not at each draw.
  bool tried = false, ok = false;
  // Locations looked up once.
  int normal_mat = -1;
  // -1 is GL's answer for a uniform the linked program does not have, and glUniform calls ignore
  // that location. The passes can therefore set uniforms without asking which variant they hold.
  int model = -1, view_proj = -1, time = -1, cam = -1, vsrgb = -1, bones = -1, cam_right = -1, cam_up = -1,
      facing = -1;
  int albedo = -1, tex = -1, use_tex = -1, use_vc = -1, emission = -1, rough = -1, spec = -1, unshaded = -1,
      alpha_mul = -1, ambient = -1, sun_on = -1, sun_dir = -1, sun_col = -1, pcount = -1, ppos = -1, pcol = -1,
      sh_on = -1, sh_map = -1, sh_mat = -1, sh_info = -1, sh_bias = -1, cam_fwd = -1, fog_on = -1, fog_col = -1,
      fog = -1, direct = -1, tonemap = -1, exposure = -1, adjust = -1;
  // Needs a program that has linked. The locations belong to that one program, so each variant
  // looks up its own.
  void locate() {
    GLuint id = sp.id();
    auto L = [&](const char* n) { return glGetUniformLocation(id, n); };
    normal_mat = L("u_normal_mat");
    model = L("u_model"); view_proj = L("u_view_proj"); time = L("u_time"); cam = L("u_camera_pos");
    vsrgb = L("u_vcolor_srgb"); bones = L("u_bones");
    cam_right = L("u_cam_right"); cam_up = L("u_cam_up"); facing = L("u_facing");
    albedo = L("u_albedo"); tex = L("u_albedo_tex"); use_tex = L("u_use_tex"); use_vc = L("u_use_vcolor");
    emission = L("u_emission"); rough = L("u_roughness"); spec = L("u_specular"); unshaded = L("u_unshaded");
    alpha_mul = L("u_alpha_mul"); ambient = L("u_ambient"); sun_on = L("u_sun_on"); sun_dir = L("u_sun_dir");
    sun_col = L("u_sun_color"); pcount = L("u_point_count"); ppos = L("u_point_pos"); pcol = L("u_point_color");
    sh_on = L("u_shadow_on"); sh_map = L("u_shadow_map"); sh_mat = L("u_shadow_mat"); sh_info = L("u_shadow_info");
    sh_bias = L("u_shadow_bias"); cam_fwd = L("u_cam_fwd"); fog_on = L("u_fog_on"); fog_col = L("u_fog_color");
    fog = L("u_fog"); direct = L("u_direct"); tonemap = L("u_tonemap"); exposure = L("u_exposure");
    adjust = L("u_adjust");
  }
};

// Every variant of one shader text: skinned x instanced x shadow pass x
// diffuse-only lighting.
struct ProgramSet {
  ShaderCodePtr code;  // null: the standard material
  // Indexed by bits: 1 skinned, 2 instanced, 4 shadow pass, 8 diffuse only. A skinned shadow
  // variant is number 5. The shadow pass ignores the diffuse bit, so 12 of the 16 places are used.
  std::array<Program, 16> variants;
};

// One surface to draw in the current frame. Its pointers borrow from nodes, meshes, materials and
// the GPU copies, so the tree must not change between gather and the last pass. The lists keep
// their items until the next gather clears them.
struct Item {
  const GpuSurface* gs = nullptr;
  const Material* mat = nullptr;
  ProgramSet* ps = nullptr;
  glm::mat4 model{1.0f};
  const MeshInstance* mi = nullptr;   // skinned: for the bones
  const GeometryNode* geo = nullptr;  // per-node shader inputs and facing
  const Skeleton* sk = nullptr;
  GpuMulti* multi = nullptr;
  size_t surface = 0;
  GLsizei instances = 0;
  float alpha_mul = 1.0f;
  float dist = 0;
  bool cast_shadow = true;
  bool blended = false;
  bool force_vcolor = false;
  int64_t tris = 0;
  // World bounds where the drawn vertices stay inside them (no skin, no
  // camera facing, no shader moving vertices), and the frame's point lights
  // whose reach touches them (bit i: the frame's light i).
  Aabb wb;
  bool bounded = false;
  uint32_t lights = 0;
  uint32_t order = 0;  // place in the walk, for sorting ties
  float reach = 0;     // distance to the far side of the bounds (opaque order)
  // Equal plain items in a row draw as one instanced call: the first holds
  // the run's length and its rows' place in the batch buffer, the rest -1.
  int run = 1;
  size_t run_offset = 0;
};

// One set of off-screen buffers for a given size, sample count and colour format. It is copied as
// a plain bundle of names and has no destructor, so whoever drops a set calls release on it first.
struct Targets {
  int w = 0, h = 0, samples = 0;
  bool hdr = false;
  GLuint ms_fbo = 0, ms_color = 0, ms_depth = 0;
  // The multisampled colour as a texture the composite reads itself (desktop
  // GL), else a renderbuffer resolved by a blit.
  GLuint ms_tex = 0;
  // The depth buffer exists here when there is no multisampling; otherwise depth lives in ms_depth
  // and this framebuffer just receives the resolved colour.
  GLuint fbo = 0, color = 0, depth = 0;
  GLuint glow_fbo[2] = {0, 0}, glow_tex[2] = {0, 0};
  int gw = 0, gh = 0;
  // The use_counter of the last request; the set with the lowest value is the first to make room.
  uint64_t used = 0;
  void release() {
    if (!gl::has_context()) return;
    GLuint fbos[] = {ms_fbo, fbo, glow_fbo[0], glow_fbo[1]};
    glDeleteFramebuffers(4, fbos);
    GLuint rbs[] = {ms_color, ms_depth, depth};
    glDeleteRenderbuffers(3, rbs);
    GLuint texs[] = {color, glow_tex[0], glow_tex[1], ms_tex};
    glDeleteTextures(4, texs);
    *this = Targets{};
  }
};

// Point lights a walk keeps before those out of view are dropped.
constexpr int kMaxGathered = 32;

// Whether a light's reach (a sphere) touches the view.
bool sphere_in_view(const glm::vec4 (&planes)[6], glm::vec3 c, float r) {
  // The planes are not normalised, so the radius is scaled by the normal's length instead. For the
  // plane (2, 0, 0, 1), a centre at x = -2 and a radius of 1, the left side is -3 and the limit
  // -2: the sphere is out, being 1.5 behind the plane.
  for (const auto& p : planes)
    if (glm::dot(glm::vec3(p), c) + p.w < -r * glm::length(glm::vec3(p))) return false;
  return true;
}

// Whether a light's reach touches a box.
bool sphere_hits_box(glm::vec3 c, float r, const Aabb& b) {
  // Measures to the point of the box nearest the centre, which is the centre itself when it lies
  // inside. A mere touch counts as a miss: 2 away from the box, a range of 2 fails (4 < 4) and 2.5
  // passes.
  const glm::vec3 d = c - glm::clamp(c, b.min, b.max);
  return glm::dot(d, d) < r * r;
}

// Tests, for each plane, the box corner farthest along the plane's inward normal; if that one is
// behind the plane, the whole box is. A box near an edge of the view may pass though it lies
// outside, which costs a draw but hides nothing.
bool frustum_hit(const glm::vec4 (&planes)[6], const Aabb& b) {
  for (const auto& p : planes) {
    glm::vec3 v(p.x > 0 ? b.max.x : b.min.x, p.y > 0 ? b.max.y : b.min.y, p.z > 0 ? b.max.z : b.min.z);
    if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0) return false;
  }
  return true;
}

// Whether a box swept without end along `dir` meets the space inside all
// the planes: a plane it lies wholly outside of and moves no nearer to along
// `dir` keeps it out. (Conservative: a sweep can pass by a corner.)
bool shadow_reaches(const glm::vec4 (&planes)[6], const Aabb& b, glm::vec3 dir) {
  for (const auto& p : planes) {
    glm::vec3 v(p.x > 0 ? b.max.x : b.min.x, p.y > 0 ? b.max.y : b.min.y, p.z > 0 ? b.max.z : b.min.z);
    // With a plane facing +x and a box behind it, a direction of (1, 0, 0) carries the shadow
    // towards the plane and the box stays in. A direction of (0, -1, 0) gives a dot product of 0,
    // and the box is ruled out.
    if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0 && glm::dot(glm::vec3(p), dir) <= 0) return false;
  }
  return true;
}

// Reads the six planes off the matrix rows: a point is right of the left edge when x + w >= 0 in
// clip space, which is row 3 plus row 0. glm stores columns, hence the crosswise indices. Normals
// point inwards and are not unit length. The order is left, right, bottom, top, near, far, and
// plan_shadows relies on near and far being 4 and 5.
void frustum_planes(const glm::mat4& m, glm::vec4 (&out)[6]) {
  glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
      r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  out[0] = r3 + r0; out[1] = r3 - r0; out[2] = r3 + r1; out[3] = r3 - r1; out[4] = r3 + r2; out[5] = r3 - r2;
}


// Shader inputs on a bound program; textures take the units from `unit` on.
void set_params(const Program& p, const std::map<std::string, ShaderParam>& params, int& unit) {
  for (const auto& [key, val] : params) {
    int loc = p.sp.uniform(key);
    // An input the program does not use is skipped and takes no texture unit.
    if (loc < 0) continue;
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, float>) glUniform1f(loc, v);
          else if constexpr (std::is_same_v<V, int>) glUniform1i(loc, v);
          else if constexpr (std::is_same_v<V, glm::vec2>) glUniform2fv(loc, 1, glm::value_ptr(v));
          else if constexpr (std::is_same_v<V, glm::vec3>) glUniform3fv(loc, 1, glm::value_ptr(v));
          else if constexpr (std::is_same_v<V, glm::vec4>) glUniform4fv(loc, 1, glm::value_ptr(v));
          else if constexpr (std::is_same_v<V, glm::mat4>) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(v));
          else if constexpr (std::is_same_v<V, TextureArrayPtr>) {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D_ARRAY, v ? v->gl_id() : 0);
            glUniform1i(loc, unit++);
          } else {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, v && v->on_gpu() ? v->id() : 0);
            glUniform1i(loc, unit++);
          }
        },
        val);
  }
}

// A material's uniforms, textures and render state on a bound program.
void set_material(const Program& p, const Material& m, const Item& it) {
  glm::vec3 a = lin(m.albedo);
  glUniform4f(p.albedo, a.x, a.y, a.z, m.albedo.a);
  bool tex = m.albedo_texture && m.albedo_texture->on_gpu();
  glUniform1i(p.use_tex, tex ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex ? m.albedo_texture->id() : 0);
  glUniform1i(p.use_vc, (m.vertex_color || it.force_vcolor) ? 1 : 0);
  glUniform1i(p.vsrgb, m.vertex_color_srgb ? 1 : 0);
  glm::vec3 e = m.emission_on ? lin(m.emission) * m.emission_energy : glm::vec3(0.0f);
  glUniform3fv(p.emission, 1, glm::value_ptr(e));
  glUniform1f(p.rough, m.roughness);
  glUniform1f(p.spec, m.specular);
  glUniform1i(p.unshaded, m.unshaded ? 1 : 0);
  // Unit 0 holds the albedo texture and unit 1 the shadow map that main_pass binds for the whole
  // pass, so shader textures start at 2. The node's own inputs go on last, counting on from the
  // same unit, so that they win over the material's inputs of the same name.
  int unit = 2;
  set_params(p, m.params, unit);
  if (it.geo && !it.geo->shader_params.empty()) set_params(p, it.geo->shader_params, unit);
  // Render state.
  if (m.both_faces) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  }
  if (m.depth_test) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
}

// The camera of one frame, and the shadow map the shadow pass leaves for the
// main pass.
struct FrameView {
  const Camera3D* camera = nullptr;
  glm::mat4 vp{1.0f};
  glm::vec3 cam_pos{0.0f}, cam_fwd{0.0f}, cam_right{1.0f, 0.0f, 0.0f}, cam_up{0.0f, 1.0f, 0.0f};
  bool shadow_on = false;
  bool shadow_hard = false;
  glm::mat4 shadow_mat[2] = {glm::mat4(1.0f), glm::mat4(1.0f)};
  // The view depth at which the first split ends. With one split it is the shadow distance.
  float split_at = 0, shadow_bias[2] = {0, 0};
  int splits = 1;
};

// The buffers the main pass drew into, at the render scale.
struct SceneBuffers {
  Targets* T = nullptr;
  int w = 0, h = 0, samples = 0;
  bool hdr = false, glow = false;
};

// The camera a render uses when none is given: the first current one in the
// world, else the first one (the walk stops at other viewports).
Camera3D* find_camera(Node& world) {
  Camera3D* camera = nullptr;
  Camera3D* first = nullptr;
  world.walk([&](Node& n) {
    if (camera || n.is_freed() || dynamic_cast<Viewport3D*>(&n)) return false;
    if (auto* c = dynamic_cast<Camera3D*>(&n)) {
      if (!first) first = c;
      if (c->current) camera = c;
    }
    return true;
  });
  return camera ? camera : first;
}

}  // namespace

// ---- Impl ------------------------------------------------------------------------------

struct Renderer::Impl {
  // Owns the sets of custom shaders, keyed by address. Each set's code pointer keeps its shader
  // alive, so the address can't come back as a different shader while the entry exists. by_text
  // just points into these sets.
  std::unordered_map<const ShaderCode*, std::unique_ptr<ProgramSet>> by_code;
  std::unordered_map<std::string, ProgramSet*> by_text;
  std::unique_ptr<ProgramSet> standard;
  // The post programs by the work they do: a plain copy, tone mapping,
  // tone mapping with glow; the glow's bright pass and its blur.
  std::array<ShaderProgram, 3> composites;
  ShaderProgram bright, blur;
  bool resolve_in_composite = true, resolved_by_blit = false;
  bool post_ok = false, post_tried = false;
  ShaderProgram sky;
  bool sky_ok = false, sky_tried = false;
  // The post programs' uniforms, looked up once (by name each frame they
  // would build strings).
  struct GlowLocs {
    int flip = -1, src = -1, threshold = -1, bloom = -1, bright = -1, texel = -1, dir = -1;
  };
  GlowLocs bright_, blur_;
  struct CompositeLocs {
    int flip = -1, scene = -1, glow = -1, glow_on = -1, intensity = -1, hdr = -1, tonemap = -1, exposure = -1,
        adjust = -1;
  };
  std::array<CompositeLocs, 3> cl_;
  // The composites and the bright pass again, reading a multisampled scene
  // of 2, 4 or 8 samples (the count built in), built on first use.
  struct MsPost {
    std::array<ShaderProgram, 3> composites;
    std::array<CompositeLocs, 3> cl;
    ShaderProgram bright, bright_centred;
    GlowLocs bright_l, bright_centred_l;
    bool ok = false;
  };
  std::array<std::unique_ptr<MsPost>, 3> ms_post;
  // The post passes and the sky draw three vertices without attributes, yet GL's core profile
  // wants a vertex array bound. ensure_post makes this one, so it has to run before they draw.
  GLuint empty_vao = 0;
  GLuint shadow_fbo = 0, shadow_tex = 0;
  int shadow_w = 0, shadow_h = 0;
  bool shadow_16 = false, shadow_nearest = false;
  // Two timer queries in turn, so a frame reads the one before it without a stall.
  GLuint gpu_query[2] = {0, 0};
  int gpu_next = 0;
  bool gpu_pending[2] = {false, false};
  // Milliseconds of the latest frame read back; -1 until there is one.
  double gpu_last = -1;
  std::vector<Targets> targets;
  uint64_t use_counter = 0;
  bool hdr_known = false, hdr = false;

  // Per-frame lists, kept to avoid allocations.
  std::vector<Item> opaque, blended, casters;
  // The casters each shadow split draws: those whose bounds reach its light
  // volume, in runs of their own (reused, so a steady frame allocates nothing).
  std::vector<Item> split_casters[2];
  glm::mat4 split_vp[2] = {glm::mat4(1.0f), glm::mat4(1.0f)};
  int shadow_size_now = 0;
  std::vector<const PointLight*> points;
  std::vector<glm::mat4> point_xf;
  const DirectionalLight* sun = nullptr;
  glm::mat4 sun_xf{1.0f};
  const Environment* env = nullptr;
  Camera3D* first_cam = nullptr;
  Camera3D* current_cam = nullptr;
  std::vector<float> bones;
  int nodes = 0, culled = 0;
  GLuint batch_vbo = 0;
  size_t batch_cap = 0;
  GLuint sample_query = 0;
  bool count_samples = false;
  std::vector<float> batch;

  ~Impl() {
    if (!gl::has_context()) return;
    for (auto& t : targets) t.release();
    if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    if (empty_vao) glDeleteVertexArrays(1, &empty_vao);
    if (batch_vbo) glDeleteBuffers(1, &batch_vbo);
#ifdef GL_TIME_ELAPSED
    if (gpu_query[0]) glDeleteQueries(2, gpu_query);
#endif
    if (sample_query) glDeleteQueries(1, &sample_query);
  }

  // Starts timing a frame on the GPU; reads back the older query first.
  void gpu_begin() {
#ifdef GL_TIME_ELAPSED
    if (!gpu_query[0]) glGenQueries(2, gpu_query);
    const int q = gpu_next;
    // The slot about to be reused still holds an earlier measurement: frame 3 reads what frame 1
    // took, frame 4 what frame 2 took. It has to be read before glBeginQuery starts the slot
    // afresh.
    if (gpu_pending[q]) {
      GLuint64 ns = 0;
      glGetQueryObjectui64v(gpu_query[q], GL_QUERY_RESULT, &ns);
      gpu_last = double(ns) / 1e6;
      gpu_pending[q] = false;
    }
    glBeginQuery(GL_TIME_ELAPSED, gpu_query[q]);
#endif
  }
  void gpu_end() {
#ifdef GL_TIME_ELAPSED
    glEndQuery(GL_TIME_ELAPSED);
    gpu_pending[gpu_next] = true;
    gpu_next ^= 1;
#endif
  }

  // A material shader with vertex code may move vertices out of a node's bounds.
  static bool moves_vertices(const ProgramSet* ps) { return ps && ps->code && !ps->code->vertex.empty(); }

  // Without the depth test GL writes no depth either.
  static bool writes_depth(const Item& a) { return !a.mat || (a.mat->depth_write && a.mat->depth_test); }
  // A run is one draw call, with one set of uniforms for its items. What may differ between them
  // is the model matrix, which travels in the instance rows. Bones, an alpha of their own, node
  // inputs or camera facing would need a uniform per item, so they rule a run out.
  static bool batchable(const Item& a) {
    return !a.sk && !a.multi && a.alpha_mul >= 1.0f && (!a.geo || (a.geo->shader_params.empty() && a.geo->facing == Facing::None));
  }
  static bool same_run(const Item& a, const Item& b) {
    return batchable(a) && batchable(b) && a.gs == b.gs && a.mat == b.mat && a.ps == b.ps;
  }
  // Marks runs in a sorted list and appends their rows to the batch data.
  void make_runs(std::vector<Item>& list) {
    for (size_t i = 0; i < list.size();) {
      size_t j = i + 1;
      while (j < list.size() && same_run(list[i], list[j])) ++j;
      // A lone item keeps run = 1 and its own model matrix and adds no rows. Three equal ones give
      // the first run = 3, the other two run = -1, and add 60 floats to the batch.
      if (j - i >= 2) {
        list[i].run = int(j - i);
        // An offset in bytes into the one buffer that the main list and the shadow splits share.
        // Rows added after upload_batch would not reach the GPU in that frame.
        list[i].run_offset = batch.size() * sizeof(float);
        for (size_t k = i; k < j; ++k) {
          if (k > i) {
            // The run draws with one set of lights, so its head gathers the lights and bounds of
            // its members. A single unbounded member makes the whole run unbounded.
            list[i].lights |= list[k].lights;
            list[i].bounded = list[i].bounded && list[k].bounded;
            list[i].wb.merge(list[k].wb);
          }
          const glm::mat4& m = list[k].model;
          // Writes the top three rows of the matrix, which glm keeps by columns. With a white
          // colour and four zeros after them a row has 20 floats, the stride that bind_run uses.
          for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) batch.push_back(m[c][r]);
          batch.insert(batch.end(), {1, 1, 1, 1, 0, 0, 0, 0});
          if (k > i) list[k].run = -1;
        }
      }
      i = j;
    }
  }
  void upload_batch() {
    if (batch.empty()) return;
    if (!batch_vbo) glGenBuffers(1, &batch_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, batch_vbo);
    size_t bytes = batch.size() * sizeof(float);
    if (bytes > batch_cap) {
      // Takes twice what is needed, so a batch that grows a little each frame does not get a new
      // store each time. Later frames that fit overwrite the front of it.
      batch_cap = bytes * 2;
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_cap), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), batch.data());
  }
  // Binds the surface's batch VAO with its rows starting at `offset`.
  void bind_run(const GpuSurface& cgs, size_t offset) {
    auto& gs = const_cast<GpuSurface&>(cgs);
    // Records the mesh attributes and the index buffer once. Joints and weights are left out
    // because skinned items don't batch.
    if (!gs.batch_vao) {
      glGenVertexArrays(1, &gs.batch_vao);
      glBindVertexArray(gs.batch_vao);
      const int comps[4] = {3, 3, 4, 2};
      for (int a = 0; a < 4; ++a) {
        glBindBuffer(GL_ARRAY_BUFFER, gs.vbo[a]);
        glEnableVertexAttribArray(GLuint(a));
        glVertexAttribPointer(GLuint(a), comps[a], GL_FLOAT, GL_FALSE, 0, nullptr);
      }
      for (int a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(GLuint(6 + a));
        glVertexAttribDivisor(GLuint(6 + a), 1);
      }
      if (gs.indexed) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gs.ebo);
    } else {
      glBindVertexArray(gs.batch_vao);
    }
    // The instanced draw calls used here take no first instance, so the start of a run is set by
    // moving the attribute pointers, at each call. Row 10 of the batch starts at byte 800.
    glBindBuffer(GL_ARRAY_BUFFER, batch_vbo);
    for (int a = 0; a < 5; ++a)
      glVertexAttribPointer(GLuint(6 + a), 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float),
                            reinterpret_cast<const void*>(uintptr_t(offset + size_t(a) * 4 * sizeof(float))));
  }
  void draw_run(const Item& it) {
    bind_run(*it.gs, it.run_offset);
    if (it.gs->indexed)
      glDrawElementsInstanced(it.gs->mode, it.gs->count, GL_UNSIGNED_INT, nullptr, it.run);
    else
      glDrawArraysInstanced(it.gs->mode, 0, it.gs->count, it.run);
  }

  ProgramSet* set_for(const ShaderCodePtr& code) {
    if (!code) {
      if (!standard) standard = std::make_unique<ProgramSet>();
      return standard.get();
    }
    auto it = by_code.find(code.get());
    if (it != by_code.end()) return it->second.get();
    // The separator keeps apart pairs whose texts would run together to the same string, such as
    // "ab" with "c" and "a" with "bc".
    std::string key = code->vertex + '\x1f' + code->fragment;
    auto t = by_text.find(key);
    if (t != by_text.end()) {
      // Same text from another object: share the compiled programs.
      ProgramSet* shared = t->second;
      auto alias = std::make_unique<ProgramSet>();
      alias->code = code;
      by_code.emplace(code.get(), std::move(alias));
      return shared;
    }
    auto ps = std::make_unique<ProgramSet>();
    ps->code = code;
    ProgramSet* raw = ps.get();
    by_code.emplace(code.get(), std::move(ps));
    by_text.emplace(std::move(key), raw);
    return raw;
  }

  Program* program(ProgramSet* ps, bool skinned, bool instanced, bool shadow, bool diffuse = false) {
    // The shadow pass has a fragment text without lighting, so the diffuse bit would just compile
    // the same program a second time.
    diffuse = diffuse && !shadow;
    Program& p = ps->variants[(skinned ? 1 : 0) | (instanced ? 2 : 0) | (shadow ? 4 : 0) | (diffuse ? 8 : 0)];
    if (!p.tried) {
      p.tried = true;
      p.ok = p.sp.build(vertex_source(ps->code.get(), skinned, instanced),
                        fragment_source(ps->code.get(), shadow, diffuse));
      if (p.ok) {
        p.locate();
      } else {
        log::f("RENDER", "shader failed: %s", p.sp.error());
      }
    }
    if (p.ok) return &p;
    // A custom program that does not build draws as the plain material, not
    // as nothing (its failure was logged once above).
    if (ps != standard.get() && !shadow) return program(set_for(nullptr), skinned, instanced, false, diffuse);
    // Reached when the standard material itself or a shadow variant does not build. Both passes
    // skip an item whose program is null, so a custom shader that fails in the shadow pass casts
    // nothing.
    return nullptr;
  }

  // Kind 0 copies, 1 tone maps and 2 adds glow, the same numbers that compose picks by. A samples
  // value of 0 stands for a scene in an ordinary texture.
  static bool build_composite(ShaderProgram& c, CompositeLocs& l, size_t kind, int samples) {
    const std::string head =
        "#define QV_COMPOSE " + std::to_string(kind) + "\n#define QV_MS " + std::to_string(samples) + "\n";
    if (!c.build(kQuadVertex, head + kColourFns + kCompositeFragment)) return false;
    // Filled by position, so the names have to follow the order of the fields in CompositeLocs.
    // glow_locs depends on the order of GlowLocs in the same way.
    l = {c.uniform("u_flip"),    c.uniform("u_scene"),          c.uniform("u_glow"),
         c.uniform("u_glow_on"), c.uniform("u_glow_intensity"), c.uniform("u_hdr"),
         c.uniform("u_tonemap"), c.uniform("u_exposure"),       c.uniform("u_adjust")};
    return true;
  }

  // The programs that read a multisampled scene of this many samples; null
  // where there are none (GLSL ES 3.00 has no multisampled textures, and
  // WebGL none at all): there a blit resolves.
  MsPost* post_ms(int samples) {
    const int slot = samples == 2 ? 0 : samples == 4 ? 1 : samples == 8 ? 2 : -1;
    if (slot < 0 || gl::is_es()) return nullptr;
    auto& p = ms_post[size_t(slot)];
    // The entry is kept even when a build fails, with ok false, so the programs are tried once and
    // later calls return null at once.
    if (!p) {
      p = std::make_unique<MsPost>();
      const std::string head = "#define QV_BRIGHT 1\n#define QV_MS " + std::to_string(samples) + "\n";
      p->ok = p->bright.build(kQuadVertex, head + "#define QV_CENTRED 0\n" + kGlowFragment) &&
              p->bright_centred.build(kQuadVertex, head + "#define QV_CENTRED 1\n" + kGlowFragment);
      for (size_t i = 0; i < 3 && p->ok; ++i) p->ok = build_composite(p->composites[i], p->cl[i], i, samples);
      if (p->ok) {
        p->bright_l = glow_locs(p->bright);
        p->bright_centred_l = glow_locs(p->bright_centred);
      } else {
        log::f("RENDER", "multisampled composite (%d samples) failed; resolving by blit", samples);
      }
    }
    return p->ok ? p.get() : nullptr;
  }

  static GlowLocs glow_locs(const ShaderProgram& g) {
    return GlowLocs{g.uniform("u_flip"),   g.uniform("u_src"),   g.uniform("u_threshold"), g.uniform("u_bloom"),
                    g.uniform("u_bright"), g.uniform("u_texel"), g.uniform("u_dir")};
  }

  // Builds the shared post programs once and remembers the result, good or bad. main_pass gives up
  // on the frame when this fails, as nothing could bring the scene to the output.
  bool ensure_post() {
    if (post_tried) return post_ok;
    post_tried = true;
    post_ok = bright.build(kQuadVertex, std::string("#define QV_BRIGHT 1\n#define QV_MS 0\n") + kGlowFragment) &&
              blur.build(kQuadVertex, std::string("#define QV_BRIGHT 0\n#define QV_MS 0\n") + kGlowFragment);
    if (post_ok) {
      bright_ = glow_locs(bright);
      blur_ = glow_locs(blur);
    }
    for (size_t i = 0; i < 3 && post_ok; ++i) post_ok = build_composite(composites[i], cl_[i], i, 0);
    glGenVertexArrays(1, &empty_vao);
    return post_ok;
  }

  bool ensure_sky() {
    // A sky that does not build is logged once; main_pass then goes on without it and the clear
    // colour remains.
    if (sky_tried) return sky_ok;
    sky_tried = true;
    sky_ok = sky.build(kSkyVertex, std::string(kColourFns) + kSkyFragment);
    if (!sky_ok) log::f("RENDER", "sky shader failed: %s", sky.error());
    return sky_ok;
  }
  void draw_sky(const FrameView& f, const Environment& env, bool direct);

  bool hdr_ok() {
    if (!hdr_known) {
      hdr_known = true;
      // Desktop GL can draw into half-float textures as it is; GL ES 3.0 needs the extension. The
      // answer is kept, since it does not change within a context.
      hdr = !gl::is_es() || epoxy_has_gl_extension("GL_EXT_color_buffer_float");
    }
    return hdr;
  }

  // Finds a set of buffers that matches exactly, or makes one and drops the least recently used
  // when four are held. The pointer leads into a vector that later calls may grow or shrink, so it
  // must not be kept past the frame.
  Targets* targets_for(int w, int h, int samples, bool want_hdr) {
    ++use_counter;
    for (auto& t : targets)
      if (t.w == w && t.h == h && t.samples == samples && t.hdr == want_hdr) {
        t.used = use_counter;
        return &t;
      }
    if (targets.size() >= 4) {
      auto old = std::min_element(targets.begin(), targets.end(), [](auto& a, auto& b) { return a.used < b.used; });
      old->release();
      targets.erase(old);
    }
    Targets t;
    t.w = w;
    t.h = h;
    t.samples = samples;
    t.hdr = want_hdr;
    t.used = use_counter;
    // Half floats keep values above 1, which the glow's threshold and the tone mapping work on;
    // eight bits would cut them off at 1.
    GLenum ifmt = want_hdr ? GL_RGBA16F : GL_RGBA8;
    GLenum type = want_hdr ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(ifmt), w, h, 0, GL_RGBA, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (samples == 0) {
      glGenRenderbuffers(1, &t.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (samples > 0 && ok) {
      glGenFramebuffers(1, &t.ms_fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, t.ms_fbo);
#if !defined(__EMSCRIPTEN__)
      // Multisampled colour goes into a texture just when there are programs to read it. Otherwise
      // the renderbuffer below is used and compose resolves it with a blit.
      if (post_ms(samples)) {
        glGenTextures(1, &t.ms_tex);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, t.ms_tex);
        // The last argument asks for fixed sample positions. GL requires them when a framebuffer
        // mixes multisampled textures with renderbuffers, as this one does with its depth buffer.
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, ifmt, w, h, GL_TRUE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, t.ms_tex, 0);
      }
#endif
      if (!t.ms_tex) {
        glGenRenderbuffers(1, &t.ms_color);
        glBindRenderbuffer(GL_RENDERBUFFER, t.ms_color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, ifmt, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.ms_color);
      }
      glGenRenderbuffers(1, &t.ms_depth);
      glBindRenderbuffer(GL_RENDERBUFFER, t.ms_depth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.ms_depth);
      ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (ok && want_hdr) {
      // The glow works at a quarter of the size, so 1920x1080 gives 480x270. A scene under 4
      // pixels wide or high still gets 1, because a size of 0 would leave the framebuffer
      // incomplete.
      t.gw = std::max(1, w / 4);
      t.gh = std::max(1, h / 4);
      for (int i = 0; i < 2; ++i) {
        glGenTextures(1, &t.glow_tex[i]);
        glBindTexture(GL_TEXTURE_2D, t.glow_tex[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, t.gw, t.gh, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &t.glow_fbo[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, t.glow_fbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.glow_tex[i], 0);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      log::f("RENDER", "render buffers %dx%d (%d samples) incomplete", w, h, samples);
      // The set has not joined the list yet, so its partly made objects are deleted here and the
      // list holds complete sets.
      t.release();
      return nullptr;
    }
    targets.push_back(t);
    return &targets.back();
  }

  bool ensure_shadow(int w, int h, bool depth16, bool hard) {
    // One map is kept. A change of size, depth format or filter makes it anew, since these are
    // fixed when the texture is set up.
    if (shadow_tex && shadow_w == w && shadow_h == h && shadow_16 == depth16 && shadow_nearest == hard) return true;
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    if (!shadow_fbo) glGenFramebuffers(1, &shadow_fbo);
    glGenTextures(1, &shadow_tex);
    glBindTexture(GL_TEXTURE_2D, shadow_tex);
    if (depth16)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    const GLint filter = hard ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the outcome of comparing a reference depth with the stored one, not
    // the depth itself. It has to be read through a shadow sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
    GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading colour are switched off; some GL
    // versions would call the framebuffer incomplete otherwise.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      log::line("RENDER", "shadow map incomplete: shadows off");
      glDeleteTextures(1, &shadow_tex);
      // Cleared so that the test at the top fails and the next frame tries again. The false return
      // leaves shadows off for this one.
      shadow_tex = 0;
      return false;
    }
    shadow_w = w;
    shadow_h = h;
    shadow_16 = depth16;
    shadow_nearest = hard;
    return true;
  }

  // ---- collecting ----
  void collect(Node& n, const glm::mat4& parent, const glm::vec4 (&planes)[6], const glm::vec3& cam_pos,
               Renderer& r) {
    // Leaving here skips the children too, so hiding a node hides what is below it.
    if (n.is_freed() || !n.visible) return;
    if (n.kind() == NodeKind::Viewport) return;  // its world draws on its own
    ++nodes;
    // A node without a place in space hands its parent's matrix on to its children. A top_level
    // node takes its local matrix as its world matrix and ignores the parent.
    const glm::mat4* mp = &parent;
    if (n.spatial()) {
      auto& n3 = static_cast<Node3D&>(n);
      mp = n3.top_level ? &n3.local() : &n3.world_under(parent);
    }
    const glm::mat4& m = *mp;
    switch (n.kind()) {
      case NodeKind::Mesh: add_mesh(static_cast<MeshInstance&>(n), m, planes, cam_pos, r); break;
      case NodeKind::MultiMesh: add_multi(static_cast<MultiMeshInstance&>(n), m, planes, cam_pos, r); break;
      case NodeKind::Camera: {
        auto* c = static_cast<Camera3D*>(&n);
        if (!first_cam) first_cam = c;
        if (c->current && !current_cam) current_cam = c;
        break;
      }
      case NodeKind::DirectionalLight:
        // The first directional light in walk order is the sun; later ones are passed over. The
        // environment below is chosen the same way, except that a node without one does not count.
        if (!sun) {
          sun = static_cast<DirectionalLight*>(&n);
          sun_xf = m;
        }
        break;
      case NodeKind::PointLight:
        if (points.size() < size_t(kMaxGathered)) {
          // points and point_xf grow together: entry i of one belongs to entry i of the other, and
          // gather keeps them so when it drops lights.
          points.push_back(static_cast<PointLight*>(&n));
          point_xf.push_back(m);
        }
        break;
      case NodeKind::Environment: {
        auto* we = static_cast<WorldEnvironment*>(&n);
        if (!env && we->environment) env = we->environment.get();
        break;
      }
      default: break;
    }
    n.for_children([&](Node& k) { collect(k, m, planes, cam_pos, r); });
  }

  void push(Item& it, const glm::vec3& cam_pos) {
    // The distance to the item's origin, not to its bounds. It orders the blended items and stands
    // in for items without bounds in the opaque order.
    it.dist = glm::length(glm::vec3(it.model[3]) - cam_pos);
    if (it.blended)
      blended.push_back(it);
    else
      opaque.push_back(it);
    // Casters are copies, so the later sorting and run marks of the opaque list don't touch them.
    // Blended items cast no shadow.
    if (it.cast_shadow && !it.blended) casters.push_back(it);
  }

  void add_mesh(MeshInstance& mi, const glm::mat4& m, const glm::vec4 (&planes)[6], const glm::vec3& cam_pos,
                Renderer&) {
    if (!mi.mesh || mi.mesh->surfaces.empty()) return;
    const Skeleton* sk = nullptr;
    glm::mat4 model = m;
    if (mi.skin) {
      // A posed mesh is placed by its skeleton's matrix in place of its own node's. If the
      // skeleton is gone, sk stays null and the mesh draws unposed where its node stands.
      if (auto s = mi.skeleton.lock()) sk = dynamic_cast<const Skeleton*>(s.get());
      if (sk) model = sk->global();
    }
    Aabb wb;
    {
      Aabb b = mi.custom_bounds ? *mi.custom_bounds : mi.mesh->bounds();
      if (b.valid) wb = b.transformed(model);
      // A skinned mesh's pose leaves its rest bounds: a margin for the
      // reach of a swing or a step, so a figure just off the view still draws
      // (its vertices are the dearest a frame transforms).
      if (sk && wb.valid && !mi.custom_bounds) {
        // A figure of size (1, 2, 1) has a diagonal of 2.45 and grows by 1.22 on each side.
        // Smaller ones still grow by 1.
        const float grow = std::max(1.0f, 0.5f * glm::length(wb.size()));
        wb.min -= glm::vec3(grow);
        wb.max += glm::vec3(grow);
      }
      // An invalid box means the extent is unknown, so the mesh is drawn and not culled.
      if (wb.valid && !frustum_hit(planes, wb)) {
        ++culled;
        return;
      }
    }
    // Comes after the cull test, so a mesh out of view is not uploaded until it is seen.
    GpuMesh* g = gpu_mesh(*mi.mesh);
    for (size_t i = 0; i < mi.mesh->surfaces.size(); ++i) {
      const GpuSurface& gs = g->surfaces[i];
      if (gs.count == 0) continue;
      MaterialPtr mat = mi.material_for(i);
      Item it;
      it.gs = &gs;
      it.mat = mat.get();
      it.ps = set_for(mat ? mat->shader : nullptr);
      it.model = model;
      it.mi = &mi;
      it.geo = &mi;
      it.sk = gs.skinned && mi.skin ? sk : nullptr;
      it.surface = i;
      // A transparency of 0.25 gives 0.75 and sends the surface to the blended list whatever its
      // material. At 1 the surface is left out altogether, shadow included.
      it.alpha_mul = 1.0f - std::clamp(mi.transparency, 0.0f, 1.0f);
      if (it.alpha_mul <= 0.0f) continue;
      it.blended = (mat && mat->transparent()) || it.alpha_mul < 1.0f;
      it.cast_shadow = mi.cast_shadow;
      it.wb = wb;
      it.bounded = wb.valid && !it.sk && mi.facing == Facing::None && !moves_vertices(it.ps);
      it.tris = int64_t(mi.mesh->surfaces[i].triangle_count());
      push(it, cam_pos);
    }
  }

  void add_multi(MultiMeshInstance& mm, const glm::mat4& m, const glm::vec4 (&planes)[6], const glm::vec3& cam_pos,
                 Renderer&) {
    MultiMesh* mu = mm.multimesh.get();
    if (!mu || !mu->mesh || mu->drawn() == 0 || mu->mesh->surfaces.empty()) return;
    Aabb b = mm.custom_bounds ? *mm.custom_bounds : mu->bounds();
    const Aabb wb = b.valid ? b.transformed(m) : Aabb{};
    if (wb.valid && !frustum_hit(planes, wb)) {
      ++culled;
      return;
    }
    GpuMesh* g = gpu_mesh(*mu->mesh);
    auto* gm = mu->gpu ? static_cast<GpuMulti*>(mu->gpu.get()) : nullptr;
    // A copy of an earlier generation is replaced. Its destructor sees the old number and leaves
    // the names alone.
    if (gm && gm->generation != g_gl_generation) gm = nullptr;
    if (!gm) {
      auto sp = std::make_shared<GpuMulti>();
      gm = sp.get();
      mu->gpu = sp;
    }
    if (!gm->vbo) glGenBuffers(1, &gm->vbo);
    // The capacity test catches a newly made GpuMulti: the MultiMesh may still carry the current
    // version from before release_gl, yet the new buffer is empty.
    if (mu->gpu_version != mu->version() || gm->capacity == 0) {
      glBindBuffer(GL_ARRAY_BUFFER, gm->vbo);
      size_t bytes = mu->size() * 20 * sizeof(float);
      if (bytes > gm->capacity) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), mu->packed(), GL_DYNAMIC_DRAW);
        gm->capacity = bytes;
      } else if (bytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), mu->packed());
      }
      mu->gpu_version = mu->version();
    }
    // One VAO per surface joining the mesh's buffers and the instance buffer.
    if (gm->mesh_gpu != g || gm->vaos.size() != g->surfaces.size()) {
      // The arrays record the buffers of one GpuMesh, so they are made again when another has
      // taken its place or the number of surfaces differs. A GpuMesh that was merely refreshed
      // keeps its buffer names.
      if (!gm->vaos.empty()) glDeleteVertexArrays(GLsizei(gm->vaos.size()), gm->vaos.data());
      gm->vaos.assign(g->surfaces.size(), 0);
      glGenVertexArrays(GLsizei(gm->vaos.size()), gm->vaos.data());
      for (size_t i = 0; i < g->surfaces.size(); ++i) {
        const GpuSurface& gs = g->surfaces[i];
        glBindVertexArray(gm->vaos[i]);
        const int comps[4] = {3, 3, 4, 2};
        for (int a = 0; a < 4; ++a) {
          glBindBuffer(GL_ARRAY_BUFFER, gs.vbo[a]);
          glEnableVertexAttribArray(GLuint(a));
          glVertexAttribPointer(GLuint(a), comps[a], GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        glBindBuffer(GL_ARRAY_BUFFER, gm->vbo);
        for (int a = 0; a < 5; ++a) {
          glEnableVertexAttribArray(GLuint(6 + a));
          // A row is five vec4s, 20 floats, at locations 6 to 10. The divisor of 1 moves on by a
          // row per instance and not per vertex.
          glVertexAttribPointer(GLuint(6 + a), 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float),
                                reinterpret_cast<const void*>(uintptr_t(a * 4 * sizeof(float))));
          glVertexAttribDivisor(GLuint(6 + a), 1);
        }
        if (gs.indexed) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gs.ebo);
        glBindVertexArray(0);
      }
      gm->mesh_gpu = g;
    }
    for (size_t i = 0; i < mu->mesh->surfaces.size(); ++i) {
      const GpuSurface& gs = g->surfaces[i];
      if (gs.count == 0) continue;
      MaterialPtr mat = mm.material_override ? mm.material_override : mu->mesh->surfaces[i].material;
      Item it;
      it.gs = &gs;
      it.mat = mat.get();
      it.ps = set_for(mat ? mat->shader : nullptr);
      it.model = m;
      it.multi = gm;
      it.geo = &mm;
      it.surface = i;
      // The buffer holds size() rows, but just the first drawn() of them are drawn.
      it.instances = GLsizei(mu->drawn());
      it.alpha_mul = 1.0f - std::clamp(mm.transparency, 0.0f, 1.0f);
      if (it.alpha_mul <= 0.0f) continue;
      it.blended = (mat && mat->transparent()) || it.alpha_mul < 1.0f;
      it.cast_shadow = mm.cast_shadow;
      it.force_vcolor = mu->use_colors;
      it.wb = wb;
      it.bounded = wb.valid && mm.facing == Facing::None && !moves_vertices(it.ps);
      it.tris = int64_t(mu->mesh->surfaces[i].triangle_count()) * it.instances;
      push(it, cam_pos);
    }
  }

  // Sends three vec4s per bone, the matrix rows without the constant last one: 40 bones take 480
  // floats, sent as 120 vec4s. Bones past kMaxBones are not sent. Programs without u_bones and
  // items without a skeleton return at once.
  void upload_bones(const Item& it, const Program& p) {
    if (p.bones < 0 || !it.sk || !it.mi || !it.mi->skin) return;
    const Skin& skin = *it.mi->skin;
    size_t n = std::min(skin.bones.size(), size_t(kMaxBones));
    bones.resize(n * 12);
    for (size_t j = 0; j < n; ++j) {
      // The inverse bind matrix takes a vertex from the rest pose into the bone's own space, and
      // the bone's matrix takes it from there to the current pose. A missing inverse bind counts
      // as identity.
      glm::mat4 b = it.sk->bone_global(skin.bones[j]) *
                    (j < skin.inverse_binds.size() ? skin.inverse_binds[j] : glm::mat4(1.0f));
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) bones[j * 12 + size_t(r) * 4 + size_t(c)] = b[c][r];
    }
    glUniform4fv(p.bones, GLsizei(n * 3), bones.data());
  }

  void draw_item(const Item& it) {
    glBindVertexArray(it.multi ? it.multi->vaos[it.surface] : it.gs->vao);
    if (it.multi) {
      if (it.gs->indexed)
        glDrawElementsInstanced(it.gs->mode, it.gs->count, GL_UNSIGNED_INT, nullptr, it.instances);
      else
        glDrawArraysInstanced(it.gs->mode, 0, it.gs->count, it.instances);
    } else if (it.gs->indexed) {
      glDrawElements(it.gs->mode, it.gs->count, GL_UNSIGNED_INT, nullptr);
    } else {
      glDrawArrays(it.gs->mode, 0, it.gs->count);
    }
  }

  // Empties the lists but keeps their memory. It must run before collect, which adds to the lists
  // and keeps the first sun and environment it finds.
  void clear_lists() {
    opaque.clear();
    blended.clear();
    casters.clear();
    split_casters[0].clear();
    split_casters[1].clear();
    points.clear();
    point_xf.clear();
    sun = nullptr;
    env = nullptr;
    first_cam = current_cam = nullptr;
    nodes = culled = 0;
    batch.clear();
  }

  // The passes of one frame, in order.
  void gather(Node& world, const FrameView& f, Renderer& r);
  bool plan_shadows(FrameView& f, const RenderSettings& rs);
  void shadow_pass(const FrameView& f, double time, RenderStats& stats);
  bool main_pass(const FrameView& f, const Environment& env, const RenderSettings& rs, int w, int h, double time,
                 RenderStats& stats, SceneBuffers& buf);
  void compose(const SceneBuffers& buf, const Environment& env, const RenderOutput& out);
};

// ---- Renderer --------------------------------------------------------------------------

std::string RenderSettings::describe() const {
  // Gives text such as "scale 1.00, msaa 4x, 2 shadow splits of 2048, glow".
  char scale[16];
  std::snprintf(scale, sizeof scale, "%.2f", double(render_scale));
  std::string s = std::string("scale ") + scale + ", ";
  s += msaa > 0 ? "msaa " + std::to_string(msaa) + "x, " : std::string("no msaa, ");
  s += shadows ? std::to_string(shadow_splits) + " shadow split" + (shadow_splits == 1 ? "" : "s") + " of " +
                     std::to_string(shadow_size) + ", "
               : std::string("no shadows, ");
  s += glow ? "glow" : "no glow";
  return s;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

namespace {
int g_fake_compat = -1;
}

bool Renderer::compatibility() { return g_fake_compat == 1; }
void Renderer::fake_compatibility(int on) { g_fake_compat = on < 0 ? -1 : on ? 1 : 0; }

Renderer& Renderer::shared() {
  static Renderer r;
  return r;
}

// The defines come first so that the text after them can test for them. The material's own code
// sits between head and main, where it can use what the head declares and main can call its hooks.
std::string Renderer::vertex_source(const ShaderCode* code, bool skinned, bool instanced) {
  std::string s;
  if (skinned) s += "#define SKINNED\n";
  if (instanced) s += "#define INSTANCED\n";
  s += kVertexHead;
  s += user_vertex(code);
  s += kVertexMain;
  return s;
}

std::string Renderer::fragment_source(const ShaderCode* code, bool shadow_pass, bool diffuse_only) {
  // The shadow pass takes no material fragment code, so a surface that discards pixels there still
  // casts the shadow of its full shape.
  if (shadow_pass) return kShadowFragment;
  std::string s = diffuse_only ? "#define DIFFUSE_ONLY\n" : "";
  s += kFragmentHead;
  s += kColourFns;
  s += user_fragment(code);
  s += kFragmentMain;
  return s;
}

// The renderer's own objects go with the old Impl. Mesh and instance copies belong to their meshes
// and can't be reached from here, so raising the generation marks them stale: they are made again
// at their next use, and their destructors skip the old names.
void Renderer::release_gl() {
  impl_ = std::make_unique<Impl>();
  ++g_gl_generation;
}

// Takes hold when a surface is next considered for joining. One already tried keeps its state
// until its mesh is uploaded again.
void Renderer::set_joined_shadows(bool on) { g_weld_shadows = on; }

bool Renderer::hdr_supported() const { return gl::has_context() && impl_->hdr_ok(); }

// Counts the material variants that built; the post and sky programs are not included.
size_t Renderer::program_count() const {
  size_t n = 0;
  auto count = [&](const ProgramSet& ps) {
    for (const auto& v : ps.variants) n += v.ok ? 1 : 0;
  };
  if (impl_->standard) count(*impl_->standard);
  for (const auto& [k, ps] : impl_->by_text) count(*ps);
  return n;
}

// Builds the 12 combinations one by one in a program that is thrown away after each, so nothing is
// kept for drawing. Stops at the first failure and passes its message on.
bool Renderer::compile(const ShaderCode& code, std::string* error) {
  if (!gl::has_context()) {
    if (error) *error = "no GL context";
    return false;
  }
  for (bool sk : {false, true})
    for (bool in : {false, true})
      for (int pass : {0, 1, 2}) {  // lit, shadow, lit by diffuse terms only
        ShaderProgram p;
        if (!p.build(vertex_source(&code, sk, in), fragment_source(&code, pass == 1, pass == 2))) {
          if (error) *error = p.error();
          return false;
        }
      }
  return true;
}

bool Renderer::render_to_window(Node& world, Window& win, Camera3D* camera) {
  Rect vp = win.viewport();
  RenderOutput out;
  out.fbo = 0;
  out.x = int(vp.x);
  out.w = int(vp.w);
  out.h = int(vp.h);
  // The window measures from the top, GL from the bottom. With a drawable height of 1080, a
  // viewport at y = 100 that is 800 high starts at 180.
  out.y = win.drawable_height() - int(vp.y) - out.h;
  return render(world, camera, out);
}

void Renderer::draw_tree(SceneTree& tree, Window& win) {
  // The other viewports are drawn first, so their pictures are from this frame when the main scene
  // is drawn; the canvas layers come last, on top.
  Viewport3D::render_all(tree.root(), this);
  bool has_camera = false;
  // Looks for a visible camera before drawing, because render logs a line when it finds none, and
  // a tree without a 3D scene would repeat that each frame.
  tree.root().walk([&](Node& n) {
    if (has_camera || n.kind() == NodeKind::Viewport || !n.visible) return false;
    has_camera = n.kind() == NodeKind::Camera;
    return !has_camera;
  });
  if (has_camera) render_to_window(tree.root(), win);
  tree.draw_layers(win.canvas());
}

bool Renderer::render(Node& world, Camera3D* camera, const RenderOutput& out) {
  return render(world, camera, out, settings);
}

bool Renderer::render(Node& world, Camera3D* camera, const RenderOutput& out, const RenderSettings& rs) {
  auto t0 = std::chrono::steady_clock::now();
  Impl& I = *impl_;
  stats_ = {};
  if (!gl::has_context()) {
    log::line("RENDER", "no GL context: nothing drawn");
    return false;
  }
  if (out.w <= 0 || out.h <= 0) return false;

  float scale = std::clamp(rs.render_scale, 0.25f, 2.0f);
  // An output of 1280x720 at scale 0.5 is drawn at 640x360. A tiny output still gets at least one
  // pixel each way.
  int w = std::max(1, int(std::lround(out.w * scale))), h = std::max(1, int(std::lround(out.h * scale)));

  if (!camera) camera = find_camera(world);
  if (!camera) {
    log::line("RENDER", "no camera in the scene: nothing drawn");
    return false;
  }
  camera->viewport_size = {float(out.w), float(out.h)};
  // Taken from the output and not from the scaled size, whose rounding would stretch the picture
  // slightly.
  float aspect = float(out.w) / float(out.h);
  glm::mat4 cam_world = camera->global();
  FrameView f;
  f.camera = camera;
  f.vp = camera->projection_matrix(aspect) * glm::inverse(cam_world);
  f.cam_pos = glm::vec3(cam_world[3]);
  // A camera looks along its own -Z, while the third column of its matrix is +Z. The axes are
  // normalised because the node may be scaled.
  f.cam_fwd = -glm::normalize(glm::vec3(cam_world[2]));
  f.cam_right = glm::normalize(glm::vec3(cam_world[0]));
  f.cam_up = glm::normalize(glm::vec3(cam_world[1]));

  I.gather(world, f, *this);
  Environment default_env;
  const Environment& env = I.env ? *I.env : default_env;
  stats_.collect_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  GLint prev_fbo = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev_fbo);
  // A scissor box left on by earlier drawing would cut off the clears, the blit and the passes
  // below.
  glDisable(GL_SCISSOR_TEST);

#ifdef GL_TIME_ELAPSED
  const bool timing = rs.gpu_timing && !gl::is_es();
#else
  const bool timing = false;
#endif
  // The splits' casters join the batch rows before the one upload of a frame.
  const bool shadows = I.plan_shadows(f, rs);
  I.upload_batch();
  if (timing) I.gpu_begin();
  if (shadows) I.shadow_pass(f, time, stats_);
  I.count_samples = count_samples;
  I.resolve_in_composite = resolve_in_composite;
  SceneBuffers buf;
  if (!I.main_pass(f, env, rs, w, h, time, stats_, buf)) {
    // The query has to be closed on this path as well; starting the next one while it is open is a
    // GL error.
    if (timing) I.gpu_end();
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prev_fbo));
    return false;
  }
  I.compose(buf, env, out);
  stats_.resolve_blits = I.resolved_by_blit ? 1 : 0;
  if (timing) {
    I.gpu_end();
    // The time of an earlier frame, as the result of this one is not ready yet.
    stats_.gpu_ms = I.gpu_last;
  }
  // Leave the state the 2D canvas expects.
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prev_fbo));
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  stats_.nodes = I.nodes;
  stats_.culled = I.culled;
  stats_.cpu_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  gl::check("render 3d");
  return true;
}

// The sun's one or two splits side by side in one map: their light volumes,
// the matrices the main pass reads them by, and the casters each one draws.
// False when the sun casts none.
bool Renderer::Impl::plan_shadows(FrameView& f, const RenderSettings& rs) {
  if (!(sun && sun->shadows && rs.shadows && rs.shadow_size > 0)) return false;
  // The lower of the light's and the settings' counts, held to 1 or 2. The map is then one square
  // tile wide for each split.
  f.splits = std::clamp(std::min(sun->shadow_splits, rs.shadow_splits), 1, 2);
  int size = std::clamp(rs.shadow_size, 256, 8192);
  if (!ensure_shadow(size * f.splits, size, rs.shadow_depth16, rs.shadow_hard)) return false;
  shadow_size_now = size;
  f.shadow_on = true;
  f.shadow_hard = rs.shadow_hard;
  // The direction the light travels, along the node's -Z.
  glm::vec3 L = -glm::normalize(glm::vec3(sun_xf[2]));
  float dist = std::min(sun->shadow_distance, f.camera->far);
  float nearz = f.camera->near;
  // With near 0.1 and a shadow distance of 100.1 the first split ends at 30.1. The short one
  // spends its whole tile on what is near and so has finer texels.
  f.split_at = f.splits == 2 ? nearz + (dist - nearz) * 0.3f : dist;
  // Frustum corners at the near and far planes, for slicing by depth.
  glm::mat4 inv = glm::inverse(f.vp);
  glm::vec3 cn[4], cf[4];
  for (int k = 0; k < 4; ++k) {
    glm::vec2 nd(k & 1 ? 1 : -1, k & 2 ? 1 : -1);
    // Depth -1 is the near plane and 1 the far plane in GL's clip space. Undoing a perspective
    // matrix leaves a w other than 1, so the points are divided by it.
    glm::vec4 a = inv * glm::vec4(nd, -1, 1), b = inv * glm::vec4(nd, 1, 1);
    cn[k] = glm::vec3(a) / a.w;
    cf[k] = glm::vec3(b) / b.w;
  }
  auto at_depth = [&](int k, float d) {
    // View depth grows evenly along the line from a near corner to its far corner, so a plain mix
    // finds the corner at depth d. The lower limit avoids dividing by zero when near and far meet.
    float t = (d - nearz) / std::max(1e-4f, f.camera->far - nearz);
    return glm::mix(cn[k], cf[k], t);
  };
  for (int s = 0; s < f.splits; ++s) {
    float d0 = s == 0 ? nearz : f.split_at, d1 = s == 0 ? f.split_at : dist;
    glm::vec3 pts[8];
    glm::vec3 c(0.0f);
    for (int k = 0; k < 4; ++k) {
      pts[k] = at_depth(k, d0);
      pts[k + 4] = at_depth(k, d1);
    }
    for (auto& p : pts) c += p * 0.125f;
    // Fits a sphere round the slice's eight corners instead of a tight box. The slice keeps its
    // shape as the camera turns, so the radius, and with it the texel size, stays the same and
    // shadow edges don't swim.
    float r = 0;
    for (auto& p : pts) r = std::max(r, glm::length(p - c));
    r = std::max(r, 1.0f);
    // Snap the centre to whole texels so the shadows keep still as the camera moves.
    glm::vec3 up = std::fabs(L.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Turns world space to the light's axes without moving it, so the snapping grid stays fixed in
    // the world. The up vector was switched to Z for a steep sun because lookAt has no answer when
    // up and direction are parallel.
    glm::mat4 lv = glm::lookAt(glm::vec3(0.0f), L, up);
    // With r = 32 and a size of 1024 a texel is 0.0625 wide; a centre at 10.07 is moved to 161
    // texels, 10.0625.
    float texel = 2 * r / float(size);
    glm::vec3 lc = glm::vec3(lv * glm::vec4(c, 1));
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    glm::vec3 snapped = glm::vec3(glm::inverse(lv) * glm::vec4(lc, 1));
    // Moves the light's eye back beyond the sphere, so that objects between the sun and the slice
    // still land in the map. For r = 20 the eye is 100 from the centre and the depth range ends at
    // 120, on the sphere's far side.
    float back = r + 80.0f;
    glm::mat4 light_view = glm::lookAt(snapped - L * back, snapped, up);
    glm::mat4 light_proj = glm::ortho(-r, r, -r, r, 0.0f, back + r);
    glm::mat4 lvp = light_proj * light_view;
    split_vp[s] = lvp;
    float sx = f.splits == 2 ? 0.5f : 1.0f;
    glm::mat4 bias(1.0f);
    // Maps clip space from -1..1 to the 0..1 of a texture, squeezed into the split's own tile. For
    // the second of two, x is scaled by 0.25 and moved by 0.75, so it runs from 0.5 to 1.
    bias = glm::translate(bias, glm::vec3(sx * 0.5f + float(s) * 0.5f, 0.5f, 0.5f));
    bias = glm::scale(bias, glm::vec3(sx * 0.5f, 0.5f, 0.5f));
    f.shadow_mat[s] = bias * lvp;
    // Grows with the texel's size in the world, because a coarser map has larger depth steps
    // between neighbours on a slope. A texel of 0.0625 and a blur of 1 give 0.075.
    f.shadow_bias[s] = texel * 1.2f * std::max(1.0f, sun->shadow_blur);
    // What lies wholly outside the light volume is clipped away whole: it
    // neither reaches the split nor spills into the other one.
    glm::vec4 lplanes[6];
    frustum_planes(lvp, lplanes);
    // The part of the view that reads this split: the camera's sides and the
    // split's depths (the last split is read out to the far plane). A caster
    // whose shadow, cast along the light, never enters it shades nothing the
    // split is read for. The margin covers the filter's taps and the normal
    // offset of the lookup.
    const float margin = texel * (4.0f + 4.0f * std::max(1.0f, sun->shadow_blur));
    const float read_to = s + 1 < f.splits ? d1 : f.camera->far;
    glm::vec4 reads[6];
    frustum_planes(f.vp, reads);
    // The near and far planes of the whole view give way to the split's own. The first is positive
    // for points deeper than d0 along the view, the second for points nearer than read_to.
    reads[4] = glm::vec4(f.cam_fwd, -glm::dot(f.cam_fwd, f.cam_pos) - d0);
    reads[5] = glm::vec4(-f.cam_fwd, glm::dot(f.cam_fwd, f.cam_pos) + read_to);
    for (auto& p : reads) {
      const float len = glm::length(glm::vec3(p));
      // Once the normals have unit length, w is a distance in world units and the margin can be
      // added to it.
      p = p / std::max(len, 1e-6f);
      p.w += margin;
    }
    std::vector<Item>& list = split_casters[s];
    for (const Item& it : casters) {
      Aabb b;
      if (it.multi) {
        // An instanced caster whose shader moves its vertices keeps the empty box. An invalid box
        // skips both tests below, so that caster is drawn in each split.
        if (!moves_vertices(it.ps)) b = it.wb;  // the instances' own bounds
      } else if (it.sk) {
        b = it.wb;  // grown for the pose
      } else if (it.mi && it.mi->mesh) {
        b = it.mi->mesh->bounds().transformed(it.model);
      }
      if (b.valid && (!frustum_hit(lplanes, b) || !shadow_reaches(reads, b, L))) continue;
      list.push_back(it);
    }
    // Runs are made per split, after the culling, because the rows of a run have to lie next to
    // each other and the splits draw different casters.
    make_runs(list);
  }
  return true;
}

// Depth from the sun into the map `plan_shadows` laid out.
void Renderer::Impl::shadow_pass(const FrameView& f, double time, RenderStats& stats) {
  const int size = shadow_size_now;
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
  glViewport(0, 0, size * f.splits, size);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths slightly away from the light, more so on slopes, so a lit surface
  // does not shade itself.
  glPolygonOffset(1.5f, 2.0f);
  glDisable(GL_CULL_FACE);
  for (int s = 0; s < f.splits; ++s) {
    glViewport(s * size, 0, size, size);
    const glm::mat4& lvp = split_vp[s];
    // Starts over for each split, since the view matrix set below differs between them and belongs
    // to the program.
    const Program* last = nullptr;
    for (const Item& it : split_casters[s]) {
      // This item was drawn as part of the run whose head came earlier in the list.
      if (it.run < 0) continue;
      bool run = it.run > 1;
      Program* p = program(it.ps, it.sk != nullptr, it.multi != nullptr || run, true);
      if (!p) continue;
      if (p != last) {
        p->sp.use();
        glUniformMatrix4fv(p->view_proj, 1, GL_FALSE, glm::value_ptr(lvp));
        glUniform1f(p->time, float(time));
        glUniform1i(p->facing, 0);  // casters draw as placed
        last = p;
      }
      // A run's matrices come from its instance rows, so the uniform is identity; the item's own
      // matrix here would be applied on top of them.
      glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(run ? glm::mat4(1.0f) : it.model));
      upload_bones(it, *p);
      // Plain surfaces of the standard material (no shader hook that reads
      // more than the place) draw their joined copy.
      bool joined = !run && !it.multi && it.mi && it.mi->mesh && it.surface < it.mi->mesh->surfaces.size() &&
                    it.ps == standard.get();
      // Joins the corners at the first shadow draw. It unbinds the vertex array when it uploads,
      // so it has to come before the bind below.
      if (joined) upload_shadow_copy(*it.gs, it.mi->mesh->surfaces[it.surface]);
      // A count of 0 means joining was not worth it, and the surface is drawn in full.
      joined = joined && it.gs->shadow_count > 0;
      if (joined) {
        glBindVertexArray(it.gs->shadow_vao);
        glDrawElements(GL_TRIANGLES, it.gs->shadow_count, GL_UNSIGNED_INT, nullptr);
      } else if (run) {
        draw_run(it);
      } else {
        draw_item(it);
      }
      stats.shadow_vertices += int64_t(joined ? it.gs->shadow_vertices : it.gs->vertices) *
                               (run ? it.run : it.multi ? it.instances : 1);
      ++stats.shadow_draws;
      stats.shadow_objects += run ? int(it.run) : 1;
      stats.shadow_triangles += it.tris * (run ? it.run : 1);
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Colour writing has to be on again before the main pass, because glClear obeys the mask.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// The opaque surfaces, then the see-through ones back to front, into the
// scene buffers at the render scale (multisampled when asked). False, with
// nothing drawn, when the buffers can't be had.
bool Renderer::Impl::main_pass(const FrameView& f, const Environment& env, const RenderSettings& rs, int w, int h,
                               double time, RenderStats& stats, SceneBuffers& buf) {
  bool want_glow = rs.glow && env.glow && hdr_ok() && ensure_post();
  // The half-float buffer is used just for glow. Without it the surface shaders are told, through
  // u_direct, that no tone mapping pass follows, and they draw into eight-bit colour.
  bool use_hdr = want_glow;
  int samples = 0;
  if (rs.msaa > 0) {
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    // Rounds down to a count there are resolve programs for: a setting of 6 gives 4, 3 gives 2.
    // The driver's limit then applies, and a result under 2 turns multisampling off.
    samples = std::min(rs.msaa >= 8 ? 8 : rs.msaa >= 4 ? 4 : 2, int(max_samples));
    if (samples < 2) samples = 0;
  }
  if (!ensure_post()) return false;
  Targets* T = targets_for(w, h, samples, use_hdr);
  // Tries again without multisampling. Setting samples inside the call also changes what is passed
  // on in buf and which framebuffer is bound below.
  if (!T && samples) T = targets_for(w, h, samples = 0, use_hdr);
  if (!T) return false;
  buf = {T, w, h, samples, use_hdr, want_glow};
  glBindFramebuffer(GL_FRAMEBUFFER, samples ? T->ms_fbo : T->fbo);
  glViewport(0, 0, w, h);
  glm::vec3 bg = lin(env.background);
  if (!use_hdr) {
    // The clear writes straight to the buffer, past the shaders. Without a composite that tone
    // maps, the colour has to be turned back to sRGB here; the fog colour is already stored that
    // way and is used as it is.
    bg = {linear_to_srgb(bg.x), linear_to_srgb(bg.y), linear_to_srgb(bg.z)};
    if (env.fog) {
      // The sky is as far as fog goes.
      bg = glm::vec3(env.fog_color.r, env.fog_color.g, env.fog_color.b);
    }
    bg = adjusted(bg, adjustment(env));  // no composite pass follows to adjust it
  } else if (env.fog) {
    bg = lin(env.fog_color);
  }
  glClearColor(bg.x, bg.y, bg.z, env.background.a);
  // glClear leaves the depth buffer alone while depth writing is off, and an earlier blended draw
  // may have turned it off.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
#if !defined(__EMSCRIPTEN__)
  const bool counting = count_samples && !gl::is_es();
  if (counting) {
    if (!sample_query) glGenQueries(1, &sample_query);
    glBeginQuery(GL_SAMPLES_PASSED, sample_query);
  }
#endif
  const bool with_sky = env.sky.on && ensure_sky();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_POLYGON_OFFSET_FILL);

  glm::vec3 ambient = lin(env.ambient) * env.ambient_energy;
  glm::vec3 sun_dir(0, -1, 0), sun_col(0.0f);
  if (sun) {
    sun_dir = -glm::normalize(glm::vec3(sun_xf[2]));
    sun_col = lin(sun->color) * sun->energy;
  }
  // Packed as vec4s: position with range, and colour with attenuation. gather has cut the lights
  // to kMaxPoints, so they fit these arrays.
  float ppos[kMaxPoints * 4] = {}, pcol[kMaxPoints * 4] = {};
  glm::vec3 lpos[kMaxPoints];
  for (size_t i = 0; i < points.size(); ++i) {
    lpos[i] = glm::vec3(point_xf[i][3]);
    glm::vec3 p = glm::vec3(point_xf[i][3]);
    glm::vec3 c = lin(points[i]->color) * points[i]->energy;
    ppos[i * 4] = p.x; ppos[i * 4 + 1] = p.y; ppos[i * 4 + 2] = p.z; ppos[i * 4 + 3] = std::max(0.01f, points[i]->range);
    pcol[i * 4] = c.x; pcol[i * 4 + 1] = c.y; pcol[i * 4 + 2] = c.z; pcol[i * 4 + 3] = std::max(0.01f, points[i]->attenuation);
  }
  glm::vec3 fog_col = lin(env.fog_color);
  if (!use_hdr) fog_col = glm::vec3(env.fog_color.r, env.fog_color.g, env.fog_color.b);

  const Program* bound = nullptr;
  const Material* bound_mat = nullptr;
  bool first_of_program = true;
  // Stands in for items without a material, so that the drawing code always has one to read.
  Material fallback;
  auto set_frame_uniforms = [&](const Program& p) {
    glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, glm::value_ptr(f.vp));
    glUniform1f(p.time, float(time));
    glUniform3fv(p.cam, 1, glm::value_ptr(f.cam_pos));
    glUniform3fv(p.cam_fwd, 1, glm::value_ptr(f.cam_fwd));
    glUniform3fv(p.cam_right, 1, glm::value_ptr(f.cam_right));
    glUniform3fv(p.cam_up, 1, glm::value_ptr(f.cam_up));
    glUniform3fv(p.ambient, 1, glm::value_ptr(ambient));
    glUniform1i(p.sun_on, sun ? 1 : 0);
    glUniform3fv(p.sun_dir, 1, glm::value_ptr(sun_dir));
    glUniform3fv(p.sun_col, 1, glm::value_ptr(sun_col));
    glUniform1i(p.sh_on, f.shadow_on ? 1 : 0);
    glUniform1i(p.sh_map, 1);
    // The two matrices lie one after the other, so the address of the first sends both. With one
    // split the second stays identity.
    glUniformMatrix4fv(p.sh_mat, 2, GL_FALSE, glm::value_ptr(f.shadow_mat[0]));
    // A hard shadow takes its four taps at one point.
    float tex = f.shadow_on && !f.shadow_hard ? 0.6f / float(shadow_w) * std::max(0.5f, sun->shadow_blur) : 0.0f;
    glUniform4f(p.sh_info, float(f.splits), f.split_at, sun ? std::clamp(sun->shadow_opacity, 0.0f, 1.0f) : 0.0f, tex);
    glUniform2f(p.sh_bias, f.shadow_bias[0], f.shadow_bias[1]);
    glUniform1i(p.fog_on, env.fog ? 1 : 0);
    glUniform3fv(p.fog_col, 1, glm::value_ptr(fog_col));
    glUniform2f(p.fog, env.fog_density, env.fog_begin);
    glUniform1i(p.direct, use_hdr ? 0 : 1);
    glUniform1i(p.tonemap, int(env.tonemap));
    glUniform1f(p.exposure, env.exposure);
    const glm::vec4 adj = adjustment(env);
    glUniform4fv(p.adjust, 1, glm::value_ptr(adj));
    glUniform1i(p.tex, 0);
  };
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, f.shadow_on ? shadow_tex : 0);
  glActiveTexture(GL_TEXTURE0);

  // Each draw gets the lights that reach it, the nearest first up to the
  // settings' count; uploaded only when the set changes.
  const int most = std::clamp(rs.point_lights, 0, kMaxPoints);
  const Program* lit_prog = nullptr;
  uint32_t lit_mask = 0;
  auto light_item = [&](const Program& p, const Item& it) {
    // Bit i stands for light i. When more lights reach the item than allowed, the nearest one left
    // is picked again and again: a mask of 1011 with a limit of 2 becomes 1001 if light 1 is the
    // farthest.
    uint32_t mask = it.lights;
    if (std::popcount(mask) > most) {
      const glm::vec3 at = it.bounded ? it.wb.center() : glm::vec3(it.model[3]);
      uint32_t keep = 0;
      for (int n = 0; n < most; ++n) {
        int best = -1;
        float bd = 0;
        for (size_t i = 0; i < points.size(); ++i) {
          if (!(mask & (1u << i)) || (keep & (1u << i))) continue;
          const float d = glm::dot(lpos[i] - at, lpos[i] - at);
          if (best < 0 || d < bd) {
            best = int(i);
            bd = d;
          }
        }
        // best has been found here, because the mask has more bits than the limit and so one is
        // left in each round.
        keep |= 1u << best;
      }
      mask = keep;
    }
    // Uniform values stay with their program, so the same lights need not be sent again while the
    // program stays the same. After a change of program they are sent even if the mask is equal.
    if (&p == lit_prog && mask == lit_mask) return;
    lit_prog = &p;
    lit_mask = mask;
    float sp[kMaxPoints * 4], sc[kMaxPoints * 4];
    int n = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      if (!(mask & (1u << i))) continue;
      std::memcpy(sp + n * 4, ppos + i * 4, 4 * sizeof(float));
      std::memcpy(sc + n * 4, pcol + i * 4, 4 * sizeof(float));
      ++n;
    }
    glUniform1i(p.pcount, n);
    if (n > 0) {
      glUniform4fv(p.ppos, n, sp);
      glUniform4fv(p.pcol, n, sc);
    }
  };
  bool own_params = false;  // the last item laid its own inputs over its material's
  auto draw_list = [&](const Item* list, size_t count, bool blend) {
    for (const Item& it : std::span(list, count)) {
      if (it.run < 0) continue;
      bool run = it.run > 1;
      Program* p = program(it.ps, it.sk != nullptr, it.multi != nullptr || run, false, !rs.specular);
      if (!p) continue;
      if (p != bound) {
        p->sp.use();
        bound = p;
        first_of_program = true;
      }
      if (first_of_program) {
        set_frame_uniforms(*p);
        // The material's uniforms were set on another program, so the material counts as unset for
        // this one.
        bound_mat = nullptr;
        first_of_program = false;
      }
      const Material& m = it.mat ? *it.mat : fallback;
      bool own = it.geo && !it.geo->shader_params.empty();
      // A repeated material is normally skipped. It is set again when this item has inputs of its
      // own to lay over it, or when the last one had and its values would show through.
      if (&m != bound_mat || it.force_vcolor || blend || own || own_params) {
        set_material(*p, m, it);
        bound_mat = &m;
      }
      own_params = own;
      light_item(*p, it);
      glUniform1i(p->facing, it.geo ? int(it.geo->facing) : 0);
      glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(run ? glm::mat4(1.0f) : it.model));
      // The transposed inverse keeps normals upright on surfaces scaled unevenly, where the model
      // matrix itself would tilt them. Runs pass identity, as their matrices are in the rows.
      glm::mat3 nm = run ? glm::mat3(1.0f) : glm::transpose(glm::inverse(glm::mat3(it.model)));
      glUniformMatrix3fv(p->normal_mat, 1, GL_FALSE, glm::value_ptr(nm));
      glUniform1f(p->alpha_mul, it.alpha_mul);
      if (blend) {
        glEnable(GL_BLEND);
        // The first two factors blend colour, the last two alpha. Additive items brighten the
        // colour and leave the buffer's alpha as it was; the premultiplied mode takes the source
        // colour as already scaled by its alpha.
        if (m.blend == BlendMode::Additive)
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else if (m.blend == BlendMode::Premultiplied)
          glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Items in the blended list write depth just when their material asks for it, does not mix
        // and is at full alpha. Others would hide see-through surfaces drawn later behind them.
        glDepthMask(m.depth_write && m.blend == BlendMode::Opaque && it.alpha_mul >= 1.0f ? GL_TRUE : GL_FALSE);
      } else {
        glDepthMask(m.depth_write ? GL_TRUE : GL_FALSE);
      }
      upload_bones(it, *p);
      if (run)
        draw_run(it);
      else
        draw_item(it);
      ++stats.draws;
      stats.objects += run ? int(it.run) : 1;
      stats.triangles += it.tris * (run ? it.run : 1);
    }
  };
  glDisable(GL_BLEND);
  // The sky after the surfaces that write depth (the near ones first) and
  // before those that write none, which would otherwise be painted over.
  size_t deep = 0;
  while (deep < opaque.size() && writes_depth(opaque[deep])) ++deep;
  // gather sorted the items that write no depth to the end, so the first one found marks the
  // border between the two parts.
  draw_list(opaque.data(), deep, false);
  if (with_sky) {
    draw_sky(f, env, !use_hdr);
    // The sky has bound its own program, so the next item must bind and fill its program again.
    bound = nullptr;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
  }
  draw_list(opaque.data() + deep, opaque.size() - deep, false);
  draw_list(blended.data(), blended.size(), true);
#if !defined(__EMSCRIPTEN__)
  if (counting) {
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint n = 0;
    // Waits for the GPU to finish, which is why the count is taken on request.
    glGetQueryObjectuiv(sample_query, GL_QUERY_RESULT, &n);
    stats.samples = int64_t(n);
  }
#endif
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);

  return true;
}

// The sky of an environment that asks for one, on the far plane behind
// everything else (no depth written).
void Renderer::Impl::draw_sky(const FrameView& f, const Environment& env, bool direct) {
  const Environment::Sky& k = env.sky;
  glEnable(GL_DEPTH_TEST);
  // The sky lies at the far plane, the depth the buffer was cleared to. LEQUAL lets it through
  // there, where LESS would reject it.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glBindVertexArray(empty_vao);
  sky.use();
  sky.set("u_flip", 0);
  // Lets the sky shader turn a point on the screen back into a direction in the world.
  const glm::mat4 inv = glm::inverse(f.vp);
  sky.set_mat4("u_inv_vp", glm::value_ptr(inv));
  auto col = [&](const char* name, Color c, float e) {
    const glm::vec3 v = lin(c) * e;
    glUniform3f(sky.uniform(name), v.x, v.y, v.z);
  };
  col("u_top", k.top, 1.0f);
  col("u_horizon", k.horizon, 1.0f);
  col("u_ground_bottom", k.ground_bottom, 1.0f);
  col("u_ground_horizon", k.ground_horizon, 1.0f);
  // The lower limits keep the curve values above zero, so a setting of 0 can't reach the shader.
  sky.set("u_curves", std::max(1e-3f, k.curve), std::max(1e-3f, k.ground_curve), std::max(1e-3f, k.sun_curve),
          k.energy);
  const float disc = glm::radians(std::max(0.01f, k.sun_size));
  // The outer angle is held just above the disc's own, so the range between them never shrinks to
  // nothing.
  sky.set("u_sun", disc, std::max(disc + 1e-3f, glm::radians(k.sun_angle_max)));
  sky.set("u_sun_on", sun ? 1 : 0);
  if (sun) {
    // Points towards the sun, along the node's +Z, the opposite of the direction the main pass
    // gives the surfaces.
    const glm::vec3 to_sun = glm::normalize(glm::vec3(sun_xf[2]));
    const glm::vec3 sc = lin(sun->color) * sun->energy;
    glUniform3f(sky.uniform("u_sun_dir"), to_sun.x, to_sun.y, to_sun.z);
    glUniform3f(sky.uniform("u_sun_col"), sc.x, sc.y, sc.z);
  }
  sky.set("u_direct", direct ? 1 : 0);
  sky.set("u_tonemap", int(env.tonemap));
  sky.set("u_exposure", env.exposure);
  const glm::vec4 adj = adjustment(env);
  sky.set("u_adjust", adj.x, adj.y, adj.z, adj.w);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

// Resolves the multisampled buffer, runs the glow chain and composes the
// scene (glow, tone mapping) into the output.
void Renderer::Impl::compose(const SceneBuffers& buf, const Environment& env, const RenderOutput& out) {
  // At the scene's own size the composite resolves the samples as it reads them.
  MsPost* ms = resolve_in_composite && buf.samples && buf.T->ms_tex && out.w == buf.w && out.h == buf.h
                   ? post_ms(buf.samples)
                   : nullptr;
  // A blit is needed when the scene has samples and the composite can't read them itself: the
  // output differs in size, the colour is in a renderbuffer, or the programs are missing or
  // switched off.
  resolved_by_blit = buf.samples && !ms;
  if (resolved_by_blit) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, buf.T->ms_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, buf.T->fbo);
    // Resolving by blit requires equal rectangles, so the scene is resolved at its own size.
    // Scaling to the output is left to the composite, which reads the result with linear
    // filtering.
    glBlitFramebuffer(0, 0, buf.w, buf.h, 0, 0, buf.w, buf.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
#if defined(__EMSCRIPTEN__)
  const GLenum ms_target = GL_TEXTURE_2D;  // never used: no multisampled textures
#else
  const GLenum ms_target = GL_TEXTURE_2D_MULTISAMPLE;
#endif
  // The scene as the passes below read it: its samples, or the resolved picture.
  auto bind_scene = [&] {
    if (ms)
      glBindTexture(ms_target, buf.T->ms_tex);
    else
      glBindTexture(GL_TEXTURE_2D, buf.T->color);
  };
  glBindVertexArray(empty_vao);
  if (buf.glow) {
    auto glow_inputs = [&](const ShaderProgram& p, const GlowLocs& l) {
      p.use();
      glUniform1i(l.flip, 0);
      glUniform1i(l.src, 0);
      glUniform1f(l.threshold, env.glow_threshold);
      glUniform1f(l.bloom, env.glow_bloom);
    };
    glActiveTexture(GL_TEXTURE0);
    // Down to a quarter with the bright pass, then blur across and down.
    // A scene four times the glow's size (the usual case) puts each of the
    // bright pass's taps on one texel's centre: it reads that texel alone.
    const bool centred = ms && buf.w == 4 * buf.T->gw && buf.h == 4 * buf.T->gh;
    // The locations have to come from the same program that is bound in the next line, as each has
    // its own.
    const GlowLocs& bl = centred ? ms->bright_centred_l : ms ? ms->bright_l : bright_;
    glow_inputs(centred ? ms->bright_centred : ms ? ms->bright : bright, bl);
    glBindFramebuffer(GL_FRAMEBUFFER, buf.T->glow_fbo[0]);
    glViewport(0, 0, buf.T->gw, buf.T->gh);
    bind_scene();
    glUniform1i(bl.bright, 1);
    // The size of a scene texel, because the bright pass reads the full scene while writing the
    // quarter-size target. The blur below uses the glow's own texel.
    glUniform2f(bl.texel, 1.0f / float(buf.w), 1.0f / float(buf.h));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (ms) glBindTexture(ms_target, 0);
    glow_inputs(blur, blur_);
    glUniform1i(blur_.bright, 0);
    glUniform2f(blur_.texel, 1.0f / float(buf.T->gw), 1.0f / float(buf.T->gh));
    // Blurs twice, going from texture 0 to 1 across and from 1 back to 0 down, since a texture
    // can't be read while it is drawn into. The result ends in glow_tex[0], which the composite
    // reads.
    for (int pass = 0; pass < 2; ++pass) {
      glBindFramebuffer(GL_FRAMEBUFFER, buf.T->glow_fbo[1]);
      glBindTexture(GL_TEXTURE_2D, buf.T->glow_tex[0]);
      glUniform2f(blur_.dir, 1.0f, 0.0f);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glBindFramebuffer(GL_FRAMEBUFFER, buf.T->glow_fbo[0]);
      glBindTexture(GL_TEXTURE_2D, buf.T->glow_tex[1]);
      glUniform2f(blur_.dir, 0.0f, 1.0f);
      glDrawArrays(GL_TRIANGLES, 0, 3);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
  glViewport(out.x, out.y, out.w, out.h);
  // Matches the kinds in build_composite: 0 for an eight-bit scene that is already finished, 1 for
  // tone mapping and 2 for tone mapping with glow.
  const size_t ci = buf.hdr ? (buf.glow ? 2 : 1) : 0;
  const CompositeLocs& cl = ms ? ms->cl[ci] : cl_[ci];
  (ms ? ms->composites[ci] : composites[ci]).use();
  glUniform1i(cl.flip, out.flip ? 1 : 0);
  glUniform1i(cl.scene, 0);
  glUniform1i(cl.glow, 1);
  glUniform1i(cl.glow_on, buf.glow ? 1 : 0);
  glUniform1f(cl.intensity, env.glow_intensity);
  glUniform1i(cl.hdr, buf.hdr ? 1 : 0);
  glUniform1i(cl.tonemap, int(env.tonemap));
  glUniform1f(cl.exposure, env.exposure);
  const glm::vec4 adj = adjustment(env);
  glUniform4f(cl.adjust, adj.x, adj.y, adj.z, adj.w);
  // The glow goes to unit 1 and the scene to unit 0, as the sampler uniforms above say. Unit 0 is
  // made active last, so that bind_scene and the unbinding below act on it.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, buf.glow ? buf.T->glow_tex[0] : 0);
  glActiveTexture(GL_TEXTURE0);
  bind_scene();
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  if (ms) glBindTexture(ms_target, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

// Walks the scene into the frame's lists (culled by the camera's frustum),
// sorts them for few state changes and batches runs of like items.
void Renderer::Impl::gather(Node& world, const FrameView& f, Renderer& r) {
  glm::vec4 planes[6];
  frustum_planes(f.vp, planes);
  clear_lists();
  collect(world, glm::mat4(1.0f), planes, f.cam_pos, r);
  // Lights whose reach misses the view light nothing on screen.
  size_t kept = 0;
  // Packs the lights that stay to the front of the two lists. kept never runs ahead of i, so no
  // entry is overwritten before it has been read.
  for (size_t i = 0; i < points.size(); ++i) {
    const glm::vec3 c(point_xf[i][3]);
    if (!sphere_in_view(planes, c, std::max(0.01f, points[i]->range)) || kept >= size_t(kMaxPoints)) continue;
    points[kept] = points[i];
    point_xf[kept] = point_xf[i];
    ++kept;
  }
  points.resize(kept);
  point_xf.resize(kept);
  // A mask with a bit for each light kept: 3 lights give binary 111.
  const uint32_t all = kept ? (1u << kept) - 1u : 0u;
  auto touch = [&](std::vector<Item>& list) {
    for (Item& it : list) {
      // Where the drawn vertices end up is not known, so the item gets all the lights and
      // light_item narrows them down.
      if (!it.bounded) {
        it.lights = all;
        continue;
      }
      it.lights = 0;
      for (size_t i = 0; i < kept; ++i)
        if (sphere_hits_box(glm::vec3(point_xf[i][3]), std::max(0.01f, points[i]->range), it.wb)) it.lights |= 1u << i;
    }
  };
  touch(opaque);
  touch(blended);
  // Brings equal items next to each other, which make_runs needs to find them. The order of the
  // addresses themselves means nothing.
  std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
    if (a.ps != b.ps) return a.ps < b.ps;
    if (a.mat != b.mat) return a.mat < b.mat;
    return a.gs < b.gs;
  });
  // Ties keep the walk's order (a stable sort would take a buffer each frame).
  for (size_t i = 0; i < blended.size(); ++i) blended[i].order = uint32_t(i);
  std::sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) {
    // The render priority goes before distance, so a higher one draws later, on top. Within a
    // priority the far items come first, because blending needs what lies behind to be in place.
    int pa = a.mat ? a.mat->render_priority : 0, pb = b.mat ? b.mat->render_priority : 0;
    if (pa != pb) return pa < pb;
    if (a.dist != b.dist) return a.dist > b.dist;
    return a.order < b.order;
  });

  // Leaves the material out, as the next loop clears it. Casters with different materials can then
  // share a run in plan_shadows.
  std::sort(casters.begin(), casters.end(), [](const Item& a, const Item& b) {
    if (a.ps != b.ps) return a.ps < b.ps;
    return a.gs < b.gs;
  });
  // Casters draw depth only: runs may mix materials of one program.
  for (auto& c : casters) c.mat = nullptr;
  // Has to come before the sort by distance, which pulls equal items apart. That does no harm
  // afterwards: the head carries the run's length and the place of its rows, and the members
  // marked -1 are skipped wherever they end up.
  make_runs(opaque);
  // Near surfaces first, so the depth test spares the shading of what they
  // hide (software rasterisers spend most of a frame shading pixels). Far
  // sides order them: a wide ground reaches far and goes last. Surfaces of
  // the maps' own shaders (ground, water laid level with a rim) follow the
  // standard ones, so they win where they meet them at equal depth. Surfaces
  // that write no depth hide nothing and go after the rest (and the sky).
  for (size_t i = 0; i < opaque.size(); ++i) {
    Item& it = opaque[i];
    it.order = uint32_t(i);
    // The distance to the centre plus half the diagonal. A crate 10 away with a diagonal of 2 gets
    // 11; a ground centred 5 away with a diagonal of 200 gets 105 and is drawn after it. For a run
    // these are the merged bounds.
    if (it.wb.valid)
      it.reach = glm::length(it.wb.center() - f.cam_pos) + 0.5f * glm::length(it.wb.size());
    else
      it.reach = it.dist;
  }
  std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
    // Group 0 is the standard material, 1 custom shaders and 2 whatever writes no depth. main_pass
    // relies on group 2 being last to find where the sky goes in.
    const int ga = !writes_depth(a) ? 2 : a.ps && a.ps->code ? 1 : 0;
    const int gb = !writes_depth(b) ? 2 : b.ps && b.ps->code ? 1 : 0;
    if (ga != gb) return ga < gb;
    if (a.reach != b.reach) return a.reach < b.reach;
    return a.order < b.order;
  });
}

}  // namespace qv
