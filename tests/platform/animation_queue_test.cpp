// The animation player's queue: a one-shot hands over to what was queued when
// it ends, in order; a looping animation never ends; clearing drops the rest;
// playing from the start restarts what plays now.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation.hpp"

namespace qv {
namespace {

std::shared_ptr<AnimationPlayer> player() {
  auto p = std::make_shared<AnimationPlayer>();
  for (const auto& [name, len, loop] : std::vector<std::tuple<std::string, float, bool>>{
           {"Shoot", 0.5f, false}, {"Reload", 0.4f, false}, {"Aim", 1.0f, true}}) {
    auto a = std::make_shared<Animation>();
    a->name = name;
    a->length = len;
    a->loop = loop;
    p->library[name] = a;
  }
  return p;
}

TEST(AnimationQueue, OneShotsHandOverInOrderAndALoopHoldsTheRest) {
  auto p = player();
  ASSERT_TRUE(p->play("Shoot"));
  p->queue("Reload");
  p->queue("Aim");
  p->queue("Shoot");  // behind a loop: never reached
  p->queue("Nothing");
  EXPECT_EQ(p->queued(), (std::vector<std::string>{"Reload", "Aim", "Shoot"}));
  p->advance(0.3f);
  EXPECT_EQ(p->current(), "Shoot");
  p->advance(0.3f);
  EXPECT_EQ(p->current(), "Reload");
  p->advance(0.45f);
  EXPECT_EQ(p->current(), "Aim");
  for (int i = 0; i < 10; ++i) p->advance(0.5f);
  EXPECT_EQ(p->current(), "Aim");
  EXPECT_TRUE(p->is_playing());
}

TEST(AnimationQueue, ClearingDropsTheQueueAndPlayFromStartRestarts) {
  auto p = player();
  p->play("Shoot");
  p->queue("Reload");
  p->clear_queue();
  p->queue("Aim");
  p->advance(0.3f);
  ASSERT_TRUE(p->play_from_start("Shoot"));
  EXPECT_FLOAT_EQ(p->position(), 0.0f);
  p->advance(0.6f);
  EXPECT_EQ(p->current(), "Aim");
  // Queued while nothing plays: it plays at once.
  auto q = player();
  q->queue("Reload");
  EXPECT_EQ(q->current(), "Reload");
  EXPECT_TRUE(q->queued().empty());
}

}  // namespace
}  // namespace qv
