#pragma once
// Room arena/: the arena screen's three run-time programs. The whirlwind
// funnel and the moving sand wall are surface programs of the 3D world (made
// into materials through the map view, which lends its noise texture); the
// night and sand-storm veil is a canvas program painted over the whole
// screen between the world and the heads-up layer. Colours are given as
// stored (sRGB); the surface programs get them in linear light.
#include <array>
#include <map>
#include <string>

#include "platform/gfx/canvas.hpp"
#include "platform/scene/material.hpp"
#include "platform/scene/mesh.hpp"
#include "view/world/map_view.hpp"

namespace qv {

struct ArenaPrograms {
  // Funnel: uv.x runs around it, uv.y along its height. Inputs "light",
  // "dark" (vec3), "speed", "bands", "strength", "dim".
  static const SurfaceShader FUNNEL;
  // Sand wall: its local z runs across the wall's depth, the leading edge on
  // the side `travel` points to. Inputs "noise_tex", "travel" (+1 or -1),
  // "half_depth", "strength", "haze", "dark", "light" (vec3).
  static const SurfaceShader SAND_WALL;
  // The veil's program (one per process), its fragment body and its inputs.
  static const char* const VEIL;
  static const CanvasProgramPtr& veil();

  // An open, smooth tube for the funnel program: radius `bottom` at its foot
  // (y 0) widening to `top` at `height`, uv.x around it and uv.y up it.
  static MeshPtr funnel_mesh(float bottom, float top, float height, int sides = 24, int rings = 8);

  // One bird of the flock: four flat triangles facing +z, pale body, dark
  // tail point and wing edges, the colours' fourth channel the flap weight
  // (1 at the wing tips). Its material beats the wings in the vertex stage:
  // an instance's custom x is its phase (0..1), y its speed factor.
  static const char* const BIRD;
  static MeshPtr bird_mesh();

  static std::map<std::string, ShaderParam> funnel_defaults();
  static std::map<std::string, ShaderParam> sand_wall_defaults(float travel = 1.0f);

  // The veil's inputs: the centre in screen fractions (y down), the clear
  // radius and edge softness in screen heights, the tint and strength, the
  // dust of a sand storm (0..1), the screen's aspect, the clock.
  struct Veil {
    Vec2 centre{0.5f, 0.5f};
    float radius = 0.4f, softness = 0.16f;
    Color tint = Color::black();
    float strength = 0.0f, dust = 0.0f, aspect = 1.78f;
    float time = 0.0f;
  };
  using VeilUniforms = std::array<CanvasUniform, 8>;
  // Fills the uniforms in place (no allocation once the names are set).
  static void veil_uniforms(const Veil& v, VeilUniforms& out);
};

}  // namespace qv
