// Platform layer figures: text shaping (cached and not), a frame of 200 text
// runs and 5,000 quads through the GL canvas (CPU side), and the mixer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/audio/mixer.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/gl_canvas.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/text/font.hpp"
#include "platform/window/window.hpp"

namespace {

// 40 characters: letters, spaces and digits.
const std::string kArabic40 = "انطلق الفرسان إلى الواحة ومعهم 12 جوهرة";

// The statics are initialised in order on the first call, so the font directory is set before the
// font is asked for. The static FontPtr keeps the font alive behind the returned pointer. A null
// result is kept too, so callers must test it, and later calls will not try again.
const qv::Font* body() {
  static bool once = [] {
    qv::Fonts::set_dir(std::string(QV_ASSET_DIR) + "/fonts");
    return true;
  }();
  (void)once;
  static qv::FontPtr f = qv::Fonts::body(800);
  return f.get();
}

void BM_ShapeArabicLineCached(benchmark::State& state) {
  const qv::Font* f = body();
  if (!f) { state.SkipWithError("fonts missing (run scripts/setup)"); return; }
  // This untimed call does the first shaping, so that the loop measures only repeat lookups of the
  // same font, text and size.
  qv::TextShaper::shape(*f, kArabic40, 28);
  for (auto _ : state) benchmark::DoNotOptimize(qv::TextShaper::shape(*f, kArabic40, 28).width);
}
BENCHMARK(BM_ShapeArabicLineCached);

void BM_ShapeArabicLineUncached(benchmark::State& state) {
  const qv::Font* f = body();
  if (!f) { state.SkipWithError("fonts missing (run scripts/setup)"); return; }
  for (auto _ : state) benchmark::DoNotOptimize(qv::TextShaper::shape_uncached(*f, kArabic40, 28).width);
}
BENCHMARK(BM_ShapeArabicLineUncached);

void BM_InkBoxCached(benchmark::State& state) {
  const qv::Font* f = body();
  if (!f) { state.SkipWithError("fonts missing (run scripts/setup)"); return; }
  for (auto _ : state) benchmark::DoNotOptimize(qv::ink_box(*f, kArabic40, 28));
}
BENCHMARK(BM_InkBoxCached);

// The index is part of each text, so the 200 strings all differ and none can reuse another's
// shaping. Odd ones mix Arabic with digits, so both writing directions meet in one line; even ones
// are Latin.
std::vector<std::string> run_texts() {
  std::vector<std::string> t;
  for (int i = 0; i < 200; ++i)
    t.push_back(i % 2 ? "الفارس " + std::to_string(i) + " · 1500" : "Player " + std::to_string(i) + " wins");
  return t;
}

// Needs a loaded font and at least 200 texts: it dereferences body() and indexes texts without
// checking, so the benchmarks test body() before they get here.
void draw_frame(qv::Canvas& c, const std::vector<std::string>& texts) {
  const qv::Font& f = *body();
  // 100 columns of 12.8 and 50 rows of 14.4 fill 1280x720 exactly. The quads are 10 wide and high,
  // so neighbours do not overlap; the last starts at 1267.2, 705.6.
  for (int i = 0; i < 5000; ++i)
    c.fill_rect({float(i % 100) * 12.8f, float(i / 100) * 14.4f, 10, 10},
                qv::Color(float(i % 7) / 7, 0.5f, 0.8f, 1));
  qv::TextStyle st;
  st.color = qv::Color::white();
  // Five columns 250 apart and 40 rows 18 apart: text 199 lands at x 1000, y 718, still within the
  // 720 high frame.
  for (int i = 0; i < 200; ++i) c.text(f, 20, texts[size_t(i)], {float(i % 5) * 250, float(i / 5) * 18 + 16}, st);
}

// The whole CPU side of a frame: tessellation, batching, the buffer upload
// and the draw calls (Mesa renders on its own threads afterwards).
void BM_CanvasFrame200Texts5000Quads(benchmark::State& state) {
  if (!body()) { state.SkipWithError("fonts missing (run scripts/setup)"); return; }
  if (!qv::ensure_gl_context()) { state.SkipWithError("no GL context"); return; }
  qv::RenderTarget rt;
  qv::GlCanvas canvas;
  if (!rt.create(1280, 720) || !canvas.init()) { state.SkipWithError("GL setup failed"); return; }
  auto texts = run_texts();
  rt.bind();
  // Three untimed frames take the first-use work, such as shaping the 200 texts, out of the
  // figure.
  for (int warm = 0; warm < 3; ++warm) {
    canvas.begin({1280, 720}, 0, 0, 1280, 720, 720);
    draw_frame(canvas, texts);
    canvas.end();
  }
  // Waits for the warming frames to finish, so their leftover drawing does not run on into the
  // first timed one.
  glFinish();
  for (auto _ : state) {
    canvas.begin({1280, 720}, 0, 0, 1280, 720, 720);
    draw_frame(canvas, texts);
    canvas.end();
    state.PauseTiming();
    glFinish();  // GPU (llvmpipe) time is not ours to count
    state.ResumeTiming();
  }
  state.counters["draw_calls"] = canvas.draw_calls();
  state.counters["vertices"] = double(canvas.vertex_count());
  // Unbinds the target while it still exists; rt is a local and goes away when the function
  // returns.
  qv::RenderTarget::unbind();
}
BENCHMARK(BM_CanvasFrame200Texts5000Quads)->Unit(benchmark::kMicrosecond);

// Our own share of that frame: tessellation and batching only; the GL
// submission (where llvmpipe shades vertices on this thread) is left out.
void BM_CanvasBuild200Texts5000Quads(benchmark::State& state) {
  if (!body()) { state.SkipWithError("fonts missing (run scripts/setup)"); return; }
  if (!qv::ensure_gl_context()) { state.SkipWithError("no GL context"); return; }
  qv::RenderTarget rt;
  qv::GlCanvas canvas;
  if (!rt.create(1280, 720) || !canvas.init()) { state.SkipWithError("GL setup failed"); return; }
  auto texts = run_texts();
  rt.bind();
  for (int warm = 0; warm < 3; ++warm) {
    canvas.begin({1280, 720}, 0, 0, 1280, 720, 720);
    draw_frame(canvas, texts);
    canvas.end();
  }
  for (auto _ : state) {
    canvas.begin({1280, 720}, 0, 0, 1280, 720, 720);
    draw_frame(canvas, texts);
    // The timer stops before end, so the submission falls outside the figure, while begin and the
    // drawing calls stay inside it.
    state.PauseTiming();
    canvas.end();
    glFinish();
    state.ResumeTiming();
  }
  qv::RenderTarget::unbind();
}
BENCHMARK(BM_CanvasBuild200Texts5000Quads)->Unit(benchmark::kMicrosecond);

// Mixes twelve looping players of one shared clip, each at its own pitch, into a buffer that is
// reused on every pass.
void BM_MixerRender12Players(benchmark::State& state) {
  qv::Mixer m;
  std::vector<int16_t> s(48000);
  // A sawtooth from -10000 to 9999 that wraps about every 540 samples, well inside the 16-bit
  // range.
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t((i * 37) % 20000 - 10000);
  // The clip is marked as 44.1 kHz while the output is 48 kHz, so even the player at pitch 1.0
  // cannot simply copy samples.
  auto clip = qv::AudioClip::from_pcm16_mono(s, 44100);
  for (int i = 0; i < 12; ++i) {
    auto p = m.create_player("SFX");
    // The clip lasts only about 1.09 s (48000 / 44100). Without looping the players would run out
    // after some 65 frames and the rest of the run would time silence.
    m.set_loop(p, true);
    // Pitches run from 0.96 to 1.07 in steps of 0.01, so the players drift apart instead of
    // reading the same positions.
    m.set_pitch(p, 0.96f + 0.01f * i);
    m.play(p, clip);
  }
  // 800 frames of two channels, 1600 floats; 48000 / 60 gives the 800.
  std::vector<float> out(800 * 2);
  for (auto _ : state) {
    m.render(out.data(), 800);  // one 60 Hz frame at 48 kHz
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixerRender12Players)->Unit(benchmark::kMicrosecond);

}  // namespace
