// Drawing-kit figures: a frame of 60 text buttons (geometry built, nothing
// sent to a GPU), with their hit rectangles registered and asked, and
// without a hit list, so the cost of controls owning their hit areas shows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/gfx/canvas.hpp"
#include "platform/text/font.hpp"
#include "ui/ui.hpp"

namespace {

// Builds every primitive's triangles and drops them.
class NullCanvas : public qv::Canvas {
 protected:
  void submit(std::span<const qv::CanvasVertex>, std::span<const uint32_t>, const qv::Texture*,
              const qv::TexturePtr*) override {}
};

bool kit_ready() {
  static bool ok = [] {
    qv::Fonts::set_dir(std::string(QV_ASSET_DIR) + "/fonts");
    qv::Ui::set_asset_dir("ui_kit_bench_no_assets");  // no GL here: shadows, faces and text only
    return qv::Ui::font() != nullptr;
  }();
  return ok;
}

int draw_buttons(qv::Canvas& c) {
  int pressed = 0;
  for (int i = 0; i < 60; ++i) {
    qv::Rect r(20.0f + float(i % 6) * 210.0f, 20.0f + float(i / 6) * 68.0f, 190, 60);
    pressed += qv::Ui::button(c, i, r, qv::Ui::GOLD, i % 2 ? "العب" : "Play", 26);
  }
  return pressed;
}

void BM_Kit60ButtonsWithHits(benchmark::State& state) {
  if (!kit_ready()) { state.SkipWithError("fonts missing (run scripts/setup)"); return; }
  NullCanvas c;
  qv::HitRects hits;
  c.set_hits(&hits);
  const std::vector<qv::Vec2> presses = {{300, 300}}, held = {{300, 300}};
  draw_buttons(c);
  for (auto _ : state) {
    hits.next_frame(presses, held);
    benchmark::DoNotOptimize(draw_buttons(c));
  }
}
BENCHMARK(BM_Kit60ButtonsWithHits)->Unit(benchmark::kMicrosecond);

void BM_Kit60ButtonsNoHitList(benchmark::State& state) {
  if (!kit_ready()) { state.SkipWithError("fonts missing (run scripts/setup)"); return; }
  NullCanvas c;
  for (auto _ : state) benchmark::DoNotOptimize(draw_buttons(c));
}
BENCHMARK(BM_Kit60ButtonsNoHitList)->Unit(benchmark::kMicrosecond);

}  // namespace
