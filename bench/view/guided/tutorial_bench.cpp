// The guided modes' own share of a frame, update plus drawing into the GL
// canvas (the thread's CPU): the tutorial at the fight step (arrow, chevrons,
// plate), the tutorial with a picture card up, the training ground's buttons,
// and the heads-up layer's lesson with its spotlight and the price plate.
#include <benchmark/benchmark.h>

#include "bench/canvas_frames.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"
#include "view/guided/training.hpp"
#include "view/guided/tutorial.hpp"

namespace {

using namespace qv;

enum Case { FIGHT = 0, PICTURE = 1, TRAINING = 2, LESSON = 3 };

void BM_GuidedFrame(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  const Case which = Case(state.range(0));
  MatchHarness h(Json{{"quality", 2}});
  auto hud = std::make_shared<Hud>();
  h.mv->hud = hud;
  if (which == FIGHT || which == PICTURE) h.mv->is_tutorial = true;
  if (which == TRAINING) h.mv->training_id = "rami";
  if (which == LESSON) h.mv->guided = true;
  h.start();
  h.run(2, 1.0 / 30.0);
  MatchController* ctl = h.mv->tutorial.get();
  if (auto* t = dynamic_cast<Tutorial*>(ctl); t && which != TRAINING) {
    hud->_choose(Tutorial::WANT);
    h.run(2, 1.0 / 30.0);
    t->_queue.clear();
    t->_notes.clear();
    t->praise = 0.0;
    t->step = Tutorial::FIGHT;
    t->card = "fight";
  }
  if (which == LESSON) {
    hud->_choose(0);
    h.run(2, 1.0 / 30.0);
  }
  bench_kit::CanvasFrames f;
  if (!f.open(state)) return;
  f.run(state, [&](GlCanvas& c) {
    if (which == PICTURE) ctl->show = Tutorial::SHOW - 1.5;
    if (which == LESSON && !hud->lesson)
      hud->lesson = Hud::Lesson{"coins", std::string(T::t("gl_coins")), Vec2(1158.0f, 126.0f), 112, 1.0};
    if (ctl) {
      ctl->update(1.0 / 60);
      ctl->draw(c);
    } else {
      hud->_teach_update(1.0 / 60);
      hud->_draw_teach_top(c);
    }
  });
  static const char* names[] = {"tutorial fight step", "tutorial picture card", "training buttons", "lesson layer"};
  state.SetLabel(names[which]);
}
BENCHMARK(BM_GuidedFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
