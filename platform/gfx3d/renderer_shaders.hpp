#pragma once
// The texts of the 3D renderer's standard pipeline, in the common subset of
// GLSL 3.30 core and GLSL ES 3.00. The renderer joins them with a material's
// own code (Renderer::vertex_source, fragment_source).
namespace qv::shaders3d {

// The texts size their arrays by these (u_bones holds three rows a bone).
constexpr int kMaxBones = 64;
constexpr int kMaxPoints = 8;

extern const char* const kVertexHead;
extern const char* const kVertexMain;
extern const char* const kColourFns;
extern const char* const kFragmentHead;
extern const char* const kFragmentMain;
extern const char* const kShadowFragment;
extern const char* const kQuadVertex;
extern const char* const kSkyVertex;
extern const char* const kCompositeFragment;
extern const char* const kGlowFragment;
extern const char* const kSkyFragment;

}  // namespace qv::shaders3d
