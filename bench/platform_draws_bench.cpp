// What one draw costs the drawing thread under Mesa llvmpipe, whose vertex
// shading, triangle set-up and binning run on the thread that draws: N
// separate pieces against the same triangles merged into one mesh, at the
// default quality (4x MSAA, two shadow splits), 1280x720.
// Args: pieces, triangles a piece, merged (0 or 1), flat (0 shared corners,
// 1 three vertices a triangle). "thread_cpu_ms" is this
// thread's CPU a frame (render and glFinish), the figure the frame benchmark
// reports for the main thread.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include <glm/gtc/matrix_transform.hpp>

#include "bench/smoke.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/window/window.hpp"

namespace qv {
namespace {

double thread_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A sphere of about `tris` triangles, moved to `at` (positions and normals
// baked, so pieces never share a mesh and never draw as one instanced run).
// Flat: every triangle its own three vertices, as the game's faceted models
// are; otherwise corners are shared.
void add_piece(Surface& out, int tris, glm::vec3 at, bool flat) {
  const int rings = tris >= 200 ? 12 : 3;
  const int radial = std::max(3, tris / (2 * rings));
  MeshPtr m = prim::sphere(0.4f, radial, rings);
  for (const Surface& s : m->surfaces) {
    Surface p;
    for (size_t i = 0; i < s.positions.size(); ++i) {
      p.positions.push_back(s.positions[i] + at);
      p.normals.push_back(i < s.normals.size() ? s.normals[i] : glm::vec3(0, 1, 0));
    }
    p.indices = s.indices;
    if (p.indices.empty())
      for (size_t i = 0; i < p.positions.size(); ++i) p.indices.push_back(uint32_t(i));
    if (flat) {
      Surface f;
      for (uint32_t ix : p.indices) f.positions.push_back(p.positions[ix]);
      f.make_flat_normals();
      out.positions.insert(out.positions.end(), f.positions.begin(), f.positions.end());
      out.normals.insert(out.normals.end(), f.normals.begin(), f.normals.end());
      continue;
    }
    const auto base = uint32_t(out.positions.size());
    out.positions.insert(out.positions.end(), p.positions.begin(), p.positions.end());
    out.normals.insert(out.normals.end(), p.normals.begin(), p.normals.end());
    for (uint32_t ix : p.indices) out.indices.push_back(base + ix);
  }
}

void BM_PiecesOrMerged(benchmark::State& state) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  const int pieces = int(state.range(0)), tris = int(state.range(1));
  const bool merged = state.range(2) == 1, flat = state.range(3) == 1;
  auto world = std::make_shared<Node3D>();
  auto env = std::make_shared<Environment>();
  env->glow = true;
  world->add<WorldEnvironment>(env);
  auto sun = world->add<DirectionalLight>();
  sun->set_euler(glm::radians(glm::vec3(-50, -38, 0)));
  sun->shadows = true;
  sun->shadow_splits = 2;
  sun->shadow_distance = 60;
  auto cam = world->add<Camera3D>();
  cam->position = {0, 12, 16};
  cam->look_at({0, 0, 0});
  cam->current = true;
  auto ground = world->add<MeshInstance>(prim::plane({40, 40}));
  ground->cast_shadow = false;
  auto mat = flat_material(Color::rgb(0x9A6B3F));
  const int side = 1 + int(std::sqrt(double(pieces - 1)));
  auto at = [&](int i) { return glm::vec3(float(i % side - side / 2) * 1.1f, 0.5f, float(i / side - side / 2) * 1.1f); };
  if (merged) {
    auto mesh = std::make_shared<Mesh>();
    Surface& s = mesh->add_surface(mat);
    for (int i = 0; i < pieces; ++i) add_piece(s, tris, at(i), flat);
    world->add<MeshInstance>(mesh);
  } else {
    for (int i = 0; i < pieces; ++i) {
      auto mesh = std::make_shared<Mesh>();
      add_piece(mesh->add_surface(mat), tris, at(i), flat);
      world->add<MeshInstance>(mesh);
    }
  }
  RenderTarget rt;
  rt.create(1280, 720, false);
  Renderer r;
  r.settings = RenderSettings{};
  RenderOutput out{rt.fbo(), 0, 0, 1280, 720, false};
  for (int i = 0; i < 5; ++i) r.render(*world, nullptr, out);  // shaders and uploads
  glFinish();
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = thread_ms();
    r.render(*world, nullptr, out);
    glFinish();
    cpu += thread_ms() - c0;
  }
  const double n = double(std::max<int64_t>(1, state.iterations()));
  state.counters["thread_cpu_ms"] = cpu / n;
  state.counters["draws"] = r.stats().draws;
  state.counters["shadow_draws"] = r.stats().shadow_draws;
  state.counters["triangles"] = double(r.stats().triangles);
  state.SetLabel(std::string(merged ? "merged" : "pieces") + (flat ? ", flat" : ", shared corners") + ", " +
                 r.settings.describe());
}
BENCHMARK(BM_PiecesOrMerged)
    ->ArgsProduct({{16, 64}, {24, 384}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    // Its smoke run under ctest only has to draw each case: two frames.
    ->Iterations(qv::bench::smoke_run() ? 2 : 60);

}  // namespace
}  // namespace qv
