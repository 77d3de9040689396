#pragma once
// The 3D renderer: one forward renderer in the common subset of GLSL 3.30
// core and GLSL ES 3.00. Each frame it walks a scene, culls, draws a
// directional light's shadow map (one or two splits), the opaque surfaces,
// then the see-through ones back to front, into a multisampled buffer at the
// render scale, and composes it (glow, tone mapping) into the target. The
// lowest quality is the same renderer with shadows, MSAA and glow off, a
// lower render scale and diffuse lighting by the nearest lamps.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/scene/material.hpp"
#include "platform/scene/node.hpp"
#include "platform/scene/visual.hpp"

namespace qv {

class Window;

struct RenderSettings {
  float render_scale = 1.0f;  // 0.25 .. 2
  int msaa = 4;               // 0, 2, 4 or 8 samples
  bool shadows = true;
  int shadow_size = 2048;     // texels a side of each split
  int shadow_splits = 2;      // most splits a light may use (1 or 2)
  bool shadow_depth16 = false;  // 16-bit shadow depth instead of 24
  bool shadow_hard = false;     // one nearest tap: no soft edge
  // Times each frame on the GPU (a timer query read a frame later); off by default.
  bool gpu_timing = false;
  bool glow = true;
  // Most point lights one draw is lit by, the nearest first (at most 8);
  // lights whose reach misses a draw's bounds never count.
  int point_lights = 8;
  // Highlights from the sun and the point lights; off, surfaces light by
  // the diffuse terms alone.
  bool specular = true;

  static RenderSettings lowest() {
    RenderSettings s;
    s.render_scale = 0.75f;
    s.msaa = 0;
    s.shadows = false;
    s.glow = false;
    s.point_lights = 2;
    s.specular = false;
    return s;
  }
  // What a frame drawn with these does, for benchmark labels:
  // "scale 0.62, no msaa, no shadows, no glow".
  std::string describe() const;
};

struct RenderStats {
  int nodes = 0;        // nodes walked
  int draws = 0;        // draw calls of the main pass
  int objects = 0;      // objects the main pass drew (after culling; a batched run counts each)
  int shadow_draws = 0;
  int shadow_objects = 0;       // objects the shadow pass drew (a batched run counts each)
  int64_t shadow_triangles = 0;
  int64_t shadow_vertices = 0;  // vertices the shadow pass shades (each instance's)
  int culled = 0;
  int64_t triangles = 0;
  // GPU milliseconds of the last frame whose timing came back; -1 when not
  // asked or not available (the web build has no timer query).
  double gpu_ms = -1;
  // Samples the main pass's surfaces wrote (past the depth test), when
  // the renderer counts them: how much shading a frame asks for.
  int64_t samples = 0;
  int resolve_blits = 0;  // full-screen blits made to resolve multisampling
  double cpu_ms = 0;    // time spent in render() on this thread
  double collect_ms = 0;  // of which walking, culling and sorting the scene
};

// Where a render goes: a framebuffer (0: the window's) and a region in it
// (x, y from the bottom, GL's way). `flip` writes rows top to bottom (for
// textures the 2D canvas draws).
struct RenderOutput {
  uint32_t fbo = 0;
  int x = 0, y = 0, w = 0, h = 0;
  bool flip = false;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The renderer of the game's GL context.
  static Renderer& shared();
  // Whether the simpler renderer of weak devices runs, which lights more
  // brightly. There is one renderer here, lighting alike everywhere: false,
  // unless a test fakes the answer (-1 clears the fake).
  static bool compatibility();
  static void fake_compatibility(int on);
  // The shadow pass draws faceted surfaces with their equal corners joined
  // (fewer vertices, the same depths); off only to compare. Takes hold for
  // surfaces first cast (or changed) after the switch.
  static void set_joined_shadows(bool on);

  RenderSettings settings;
  // Running time handed to shaders as u_time; advanced by the caller.
  double time = 0;
  // Counts the samples each frame's surfaces write (an occlusion query
  // read back at once, so for benchmarks, not for play; desktop GL only).
  bool count_samples = false;
  // A multisampled scene at the output's size is resolved by the composite
  // as it reads it (desktop GL), not by a blit into a texture first; off
  // for comparisons.
  bool resolve_in_composite = true;

  // Draws the world under `world` through `camera` (null: the first current
  // camera in the world, else the first camera). False (and a log line) with
  // no context, no camera or a bad size.
  bool render(Node& world, Camera3D* camera, const RenderOutput& out);
  bool render(Node& world, Camera3D* camera, const RenderOutput& out, const RenderSettings& s);
  // Into the open window's content area (between begin_frame and end_frame).
  bool render_to_window(Node& world, Window& win, Camera3D* camera = nullptr);
  // A frame of a whole tree: its off-screen views, then its 3D world (when
  // it holds a camera) into the window, then its 2D layers on the canvas.
  void draw_tree(SceneTree& tree, Window& win);

  // Builds a custom shader's programs on this context; false with the
  // compiler's message in `error`.
  bool compile(const ShaderCode& code, std::string* error = nullptr);
  // The shader texts a program is built from (tests check both GLSL forms).
  static std::string vertex_source(const ShaderCode* code, bool skinned, bool instanced);
  // `diffuse_only`: the lowest quality's lighting (no highlights).
  static std::string fragment_source(const ShaderCode* code, bool shadow_pass, bool diffuse_only = false);

  // Lets go of every GL object the renderer made (programs, buffers, shadow
  // map) while their context is still current: a later window's context
  // would otherwise be handed stale names.
  void release_gl();

  const RenderStats& stats() const { return stats_; }
  // Whether HDR buffers (and so glow) are available on this context.
  bool hdr_supported() const;
  size_t program_count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

}  // namespace qv
