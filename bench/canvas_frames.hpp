#pragma once
// What the screen benchmarks share: the thread's CPU clock (under llvmpipe the
// driver's work runs on this thread too, so wall time says little), and a
// 1280×720 off-screen target with a GL canvas bound to it that times frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "bench/alloc_counter.hpp"
#include "bench/smoke.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/gl_canvas.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/window/window.hpp"

namespace qv::bench_kit {

inline double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// False, with the benchmark skipped, where there is no GL context.
inline bool gl_ready(benchmark::State& state) {
  if (ensure_gl_context()) return true;
  state.SkipWithError("no GL context");
  return false;
}

// Made after the scene it draws: the canvas's caches start from the scene's
// GL state.
struct CanvasFrames {
  RenderTarget rt;
  GlCanvas c;
  double layer_ms = 0.0;  // the part before the canvas hands its batches to GL
  long layer_allocs = 0;

  // False, with the benchmark skipped, where there is no GL.
  bool open(benchmark::State& state) {
    if (!gl_ready(state)) return false;
    rt.create(1280, 720, false);
    if (!c.init()) {
      state.SkipWithError("no GL canvas");
      return false;
    }
    return true;
  }

  // One frame: `prepare()` (outside the layer's figures: a 3D pass, say),
  // then `draw(c)` between the canvas's begin and end.
  template <class Draw, class Prepare>
  void frame(Draw&& draw, Prepare&& prepare) {
    prepare();
    glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo());
    const long a0 = g_allocs.load();
    const double t0 = thread_cpu_ms();
    c.begin({1280, 720}, 0, 0, 1280, 720, 720);
    draw(c);
    layer_ms += thread_cpu_ms() - t0;
    layer_allocs += g_allocs.load() - a0;
    c.end();
  }

  // `warm` untimed frames (glyphs, textures), then one per iteration; sets
  // allocs_per_frame, thread_cpu_ms, layer_cpu_ms, layer_allocs_per_frame,
  // draw_calls and triangles.
  template <class Draw, class Prepare = void (*)()>
  void run(benchmark::State& state, Draw&& draw, int warm = 3, Prepare&& prepare = [] {}) {
    // The test run's smoke pass only proves the frames run; its figures are not read.
    if (qv::bench::smoke_run()) warm = std::min(warm, 4);
    for (int i = 0; i < warm; ++i) frame(draw, prepare);
    glFinish();
    double cpu = 0.0;
    layer_ms = 0.0;
    layer_allocs = 0;
    const uint64_t tris = c.triangles();
    const long before = g_allocs.load();
    for (auto _ : state) {
      const double t0 = thread_cpu_ms();
      frame(draw, prepare);
      cpu += thread_cpu_ms() - t0;
    }
    glFinish();
    const double n = double(state.iterations());
    state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / n;
    state.counters["thread_cpu_ms"] = cpu / n;
    state.counters["layer_cpu_ms"] = layer_ms / n;
    state.counters["layer_allocs_per_frame"] = double(layer_allocs) / n;
    state.counters["draw_calls"] = c.draw_calls();
    state.counters["triangles"] = double(c.triangles() - tris) / n;
  }
};

}  // namespace qv::bench_kit
