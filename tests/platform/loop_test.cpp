// Timers, completions and tweens: values at given times, pause, order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"

namespace qv {
namespace {

TEST(Plat3dLoop, OneShotTimersFireOnceAndRespectPause) {
  FrameLoop loop;
  std::vector<std::string> fired;
  auto a = loop.timer(0.5);
  a->timeout.connect([&] { fired.push_back("a"); });
  auto b = loop.timer(0.2, true);  // runs while paused
  b->timeout.connect([&] { fired.push_back("b"); });
  auto c = loop.timer(0.1);
  c->timeout.connect([&] { fired.push_back("c"); });
  c->stop();
  loop.advance(0.3, true);
  EXPECT_EQ(fired, (std::vector<std::string>{"b"}));
  EXPECT_NEAR(a->left(), 0.5, 1e-9);
  loop.advance(0.3);
  EXPECT_EQ(fired, (std::vector<std::string>{"b"}));
  loop.advance(0.2);
  EXPECT_EQ(fired, (std::vector<std::string>{"b", "a"}));
  loop.advance(1.0);
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_EQ(loop.timer_count(), 0u);
  // A dropped handle still fires.
  int n = 0;
  loop.timer(0.1)->timeout.connect([&] { ++n; });
  loop.advance(0.2);
  EXPECT_EQ(n, 1);
}

TEST(Plat3dLoop, CompletionsResolveThroughTheLoop) {
  FrameLoop loop;
  Promise<int> p(loop);
  Completion<int> c = p.completion();
  std::vector<int> seen;
  c.then([&](int v) { seen.push_back(v); }).then([&](int v) { seen.push_back(v * 10); });
  EXPECT_FALSE(c.done());
  EXPECT_EQ(c.value(), 0);
  EXPECT_TRUE(p.resolve(7));
  EXPECT_FALSE(p.resolve(8));  // a late second answer is ignored
  EXPECT_TRUE(c.done());
  EXPECT_EQ(c.value(), 7);
  EXPECT_TRUE(seen.empty());  // callbacks wait for the loop
  loop.advance(0.016);
  EXPECT_EQ(seen, (std::vector<int>{7, 70}));
  // A callback given after the value is there runs on the next frame, once.
  c.then([&](int v) { seen.push_back(v + 1); });
  loop.advance(0.016);
  loop.advance(0.016);
  EXPECT_EQ(seen, (std::vector<int>{7, 70, 8}));

  // A timer as a completion; chains resolve within the same frame.
  Completion<void> t = loop.after(0.5);
  Promise<std::string> next(loop);
  bool chained = false;
  t.then([&] { next.resolve("go"); });
  next.completion().then([&](const std::string& s) { chained = s == "go"; });
  loop.advance(0.4);
  EXPECT_FALSE(t.done());
  loop.advance(0.2);
  EXPECT_TRUE(t.done());
  EXPECT_TRUE(chained);
  // Waiting on a signal.
  Signal<int> sig;
  auto w = next_emit(sig, loop);
  sig.emit(3);
  loop.advance(0);
  EXPECT_TRUE(w.done());
  auto r = Completion<int>::ready(loop, 5);
  EXPECT_EQ(r.value(), 5);
}

TEST(Plat3dLoop, TweenValuesAtTimes) {
  FrameLoop loop;
  float x = 0, y = 0;
  Color col = Color::black();
  auto tw = loop.tween();
  tw->to(x, 10.0f, 1.0);                                          // step 1
  tw->parallel().prop<Color>([&](Color c) { col = c; }, Color::black(), Color::white(), 0.5);
  tw->to(y, 4.0f, 2.0, Trans::Quad, Ease::In);                    // step 2
  tw->callback([&] { x = -1; });                                  // step 3
  int done = 0;
  tw->finished.connect([&] { ++done; });
  struct Case { double dt; float x, y, col_r; };
  // Cumulative times 0.25, 0.5, 1.0, 2.0, 3.0 (end).
  const Case cases[] = {{0.25, 2.5f, 0, 0.5f}, {0.25, 5, 0, 1}, {0.5, 10, 0, 1}, {1.0, 10, 1, 1}, {1.0, -1, 4, 1}};
  for (const auto& k : cases) {
    loop.advance(k.dt);
    EXPECT_NEAR(x, k.x, 1e-4) << "x after +" << k.dt;
    EXPECT_NEAR(y, k.y, 1e-4) << "y after +" << k.dt;
    EXPECT_NEAR(col.r, k.col_r, 1e-4);
  }
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tw->running());
  EXPECT_EQ(loop.tween_count(), 0u);
}

TEST(Plat3dLoop, TweenEasingLoopsDelayAndOwner) {
  EXPECT_FLOAT_EQ(ease(0.5f, Trans::Cubic, Ease::Out), 1 - 0.125f);
  EXPECT_FLOAT_EQ(ease(0.5f, Trans::Quad, Ease::InOut), 0.5f);
  for (Trans t : {Trans::Sine, Trans::Expo, Trans::Back, Trans::Elastic, Trans::Bounce, Trans::Circ}) {
    EXPECT_NEAR(ease(0, t, Ease::Out), 0, 1e-6);
    EXPECT_NEAR(ease(1, t, Ease::InOut), 1, 1e-6);
  }
  FrameLoop loop;
  float v = 0;
  auto tw = loop.tween();
  tw->prop<float>([&](float f) { v = f; }, 0.0f, 1.0f, 1.0).delay(0.5);
  tw->set_loops(2);
  loop.advance(0.5);
  EXPECT_NEAR(v, 0, 1e-6);
  loop.advance(0.5);
  EXPECT_NEAR(v, 0.5, 1e-6);
  loop.advance(0.75);  // 1.75: second loop, 0.25 in (still delayed)
  EXPECT_NEAR(v, 1.0, 1e-6);  // the first pass ended at 1
  loop.advance(0.5);   // 2.25: 0.75 into the second pass
  EXPECT_NEAR(v, 0.25, 1e-5);
  loop.advance(1.0);
  EXPECT_FALSE(tw->running());
  // Bound to a node: stops when the node is gone; paused tree holds it.
  SceneTree tree(&loop);
  auto node = std::make_shared<Node3D>();
  auto t2 = loop.tween();
  auto* raw = node.get();
  t2->prop<float>([raw](float f) { raw->position.x = f; }, 0.0f, 1.0f, 1.0).bind(node);
  tree.set_paused(true);
  tree.frame(0.5);
  EXPECT_EQ(node->position.x, 0.0f);
  tree.set_paused(false);
  tree.frame(0.5);
  EXPECT_NEAR(node->position.x, 0.5f, 1e-6);
  node.reset();
  tree.frame(0.1);  // would write into freed memory if it ran
  EXPECT_FALSE(t2->running());
}

}  // namespace
}  // namespace qv
