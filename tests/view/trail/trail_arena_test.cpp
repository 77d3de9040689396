// The trail ground's 3D dressing: rows built and sunk with the ground, the
// spike and drop cues, pools opening as they burn, the darkness veil and the
// gust overlay, all without a window.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gfx/recording_canvas.hpp"
#include "tests/sim/trail_fixture.hpp"
#include "view/battle/match_view.hpp"
#include "view/trail/trail_arena.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

using trailbed::Bed;

// A run in a fight on a screen that was never set up (no GL, no battle loop),
// with a bare map view for the palms and the models.
struct Arena {
  Bed b;
  std::shared_ptr<MatchView> mv = std::make_shared<MatchView>();
  std::unique_ptr<TrailArena> a;
  explicit Arena(int chapter, int64_t seed = 7) : b(Json{{"chapter", chapter}}, seed) {
    mv->map_view = std::make_shared<MapView>();
    mv->add_child(mv->map_view);
    a = std::make_unique<TrailArena>(*mv, [this] { return &b.run; });
  }
  void lay(int stage, std::string kind = "") {
    if (!b.run.ground) b.run.ground = std::make_unique<TrailGround>(b.run);
    b.run.stage = stage;
    b.run.state = "fight";
    b.run.ground->begin_stage(stage, kind);
  }
  void pass(double secs, double dt = 1.0 / 60.0) {
    for (double t = 0.0; t < secs; t += dt) a->update(dt);
  }
  size_t rows_on_ground() const {
    const TrailGround& g = *b.run.ground;
    return g.props.size() + g.sands.size() + g.plates.size() + g.pools.size();
  }
};

TEST(TrailArena, NothingHappensBeforeTheFirstStage) {
  Arena t(3);
  ASSERT_FALSE(t.b.run.ground);
  t.a->sync();
  t.a->cue(Json{{"c", "drop"}, {"pos", {0, 0}}, {"delay", 1.0}, {"fire", true}, {"r", 2.0}});
  t.a->update(0.5);
  RecordingCanvas c;
  t.a->draw(c);
  EXPECT_TRUE(t.a->rows.empty());
  EXPECT_EQ(t.a->root->child_count(), 0u);
  EXPECT_EQ(t.a->veil(), 0.0);
  EXPECT_TRUE(c.items().empty());
}

TEST(TrailArena, AStageChangeSinksTheOldRowsAndRaisesTheNew) {
  for (int chapter : {1, 2, 3}) {
    SCOPED_TRACE(chapter);
    Arena t(chapter);
    t.lay(6);
    t.a->sync();
    ASSERT_EQ(t.a->rows.size(), t.rows_on_ground());
    ASSERT_GT(t.a->rows.size(), 0u);
    std::vector<std::shared_ptr<Node3D>> old;
    for (auto& [id, e] : t.a->rows)
      for (auto& w : e.nodes) old.push_back(w.lock());
    // Props start flat and stand at full height after the rise.
    for (const auto& p : t.b.run.ground->props) {
      if (p.model.empty()) continue;
      auto n = t.a->rows.at(p.id).nodes.at(0).lock();
      EXPECT_NEAR(n->scale.y, p.size * 0.01, 1e-6);
    }
    t.pass(0.6);
    for (const auto& p : t.b.run.ground->props) {
      if (p.model.empty()) continue;
      EXPECT_NEAR(t.a->rows.at(p.id).nodes.at(0).lock()->scale.y, p.size, 1e-5);
    }
    // One node already gone by other hands is skipped by the sink.
    old.front()->free();
    t.a->sync();  // nothing new: nothing changes
    EXPECT_EQ(t.a->rows.size(), t.rows_on_ground());
    std::vector<float> tall;
    for (const auto& n : old) tall.push_back(n->scale.y);
    t.lay(7);
    t.a->sync();
    EXPECT_EQ(t.a->rows.size(), t.rows_on_ground());
    for (const auto& p : t.b.run.ground->props) EXPECT_TRUE(t.a->rows.count(p.id));
    t.pass(0.15);
    for (size_t i = 1; i < old.size(); ++i) {
      EXPECT_FALSE(old[i]->is_freed());
      EXPECT_LT(old[i]->scale.y, 0.6f * tall[i]);
      EXPECT_GT(old[i]->scale.y, 0.4f * tall[i]);
    }
    t.pass(0.2);
    for (const auto& n : old) EXPECT_TRUE(n->is_freed());
  }
}

TEST(TrailArena, SpikesSpringOnTheirCueAndIgnoreGonePlates) {
  Arena t(2);
  t.lay(5);
  t.a->sync();
  ASSERT_FALSE(t.b.run.ground->plates.empty());
  const auto plate = t.b.run.ground->plates.front();
  auto spikes = t.a->rows.at(plate.id).spikes.lock();
  ASSERT_TRUE(spikes);
  const float r = float(plate.r);
  EXPECT_NEAR(spikes->scale.y, 0.02f, 1e-6);
  t.a->cue(Json{{"c", "spikes"}, {"id", plate.id}});
  t.pass(0.1);
  EXPECT_NEAR(spikes->scale.y, 1.5f, 1e-5);
  EXPECT_NEAR(spikes->scale.x, r, 1e-5);
  t.pass(0.3);
  EXPECT_NEAR(spikes->scale.y, 1.5f, 1e-5);  // holding
  t.pass(0.6);
  EXPECT_NEAR(spikes->scale.y, 0.02f, 1e-5);

  // The next stage: the old plate is gone, its cue (and broken ones) do nothing.
  t.lay(6);
  t.a->sync();
  t.pass(0.5);
  ASSERT_TRUE(spikes->is_freed());
  const size_t anims = t.a->anims.size();
  for (const Json& c : {Json{{"c", "spikes"}, {"id", plate.id}}, Json{{"c", "spikes"}, {"id", "x"}}, Json{{"c", "spikes"}},
                        Json{{"c", "drop"}, {"pos", "here"}}, Json{{"c", "burn"}, {"pos", {1}}}, Json{{"c", 5}},
                        Json::array()}) {
    t.a->cue(c);
    EXPECT_EQ(t.a->anims.size(), anims) << c.dump();
  }
}

TEST(TrailArena, ADropFallsOverItsDelayAndLeaves) {
  Arena t(3);
  t.lay(4);
  t.a->sync();
  t.pass(2.0);
  const size_t before = t.a->root->child_count();
  t.a->cue(Json{{"c", "drop"}, {"pos", {3.0, -2.0}}, {"delay", 1.2}, {"fire", false}, {"r", 1.9}});
  ASSERT_EQ(t.a->root->child_count(), before + 2);
  auto ball = std::dynamic_pointer_cast<Node3D>(t.a->root->child_ref(before));
  auto shadow = std::dynamic_pointer_cast<Node3D>(t.a->root->child_ref(before + 1));
  EXPECT_NEAR(ball->position.y, 16.0f, 1e-5);
  EXPECT_NEAR(shadow->scale.x, 0.3f * 1.9f, 1e-5);
  t.pass(1.1);
  EXPECT_LT(ball->position.y, 3.0f);
  EXPECT_GT(shadow->scale.x, 0.7f * 1.9f);
  t.pass(0.15);
  EXPECT_TRUE(ball->is_freed());
  EXPECT_TRUE(shadow->is_freed());
}

TEST(TrailArena, PoolsOpenWhenTheyStartToBurn) {
  Arena t(3);
  t.lay(4);
  auto& g = *t.b.run.ground;
  g._add_pool({5.0f, 5.0f}, 2.0, 1.3);
  t.a->sync();
  auto n = t.a->rows.at(g.pools.back().id).nodes.at(0).lock();
  EXPECT_NEAR(n->scale.x, 0.05f, 1e-6);
  t.pass(1.2);
  EXPECT_NEAR(n->scale.x, 0.05f, 1e-6);
  t.pass(0.5);
  EXPECT_NEAR(n->scale.x, 1.0f, 1e-5);
}

TEST(TrailArena, TheVeilFadesInAndOutInAboutSixTenths) {
  Arena t(3);
  t.lay(6, "dark");
  ASSERT_TRUE(t.b.run.ground->dark);
  t.a->sync();
  struct Step {
    const char* state;
    double secs, lo, hi;
  };
  for (Step s : {Step{"fight", 0.3, 0.45, 0.52}, Step{"fight", 0.35, 1.0, 1.0}, Step{"boon", 0.3, 0.48, 0.55},
                 Step{"intro", 0.7, 1.0, 1.0}, Step{"end", 0.65, 0.0, 0.0}}) {
    t.b.run.state = s.state;
    t.pass(s.secs);
    EXPECT_GE(t.a->veil(), s.lo) << s.state;
    EXPECT_LE(t.a->veil(), s.hi) << s.state;
    ASSERT_TRUE(t.a->veil_node);
    EXPECT_EQ(t.a->veil_node->visible, t.a->veil() > 0.0) << s.state;
  }
  // A stage that isn't dark never shows it.
  t.b.run.state = "fight";
  t.lay(7);
  t.pass(1.0);
  EXPECT_EQ(t.a->veil(), 0.0);
}

TEST(TrailArena, GustsDrawStreaksWhileBlowingAndChevronsWhileWarning) {
  Arena t(1);
  t.lay(5);
  auto& g = *t.b.run.ground;
  g.gust_dir = {0.0f, 1.0f};
  RecordingCanvas c;
  t.a->draw(c);
  EXPECT_TRUE(c.items().empty());
  g.gust_warn = 0.8;
  t.a->draw(c);
  ASSERT_EQ(c.of(DrawItem::Kind::Polyline).size(), 3u);
  // Pointing down the screen, the first chevron starts 0.36 of the short side above the centre.
  EXPECT_LT(c.of(DrawItem::Kind::Polyline)[0]->bounds.y, 360.0f - 0.36f * 720.0f);
  EXPECT_GT(c.of(DrawItem::Kind::Polyline)[2]->bounds.y, c.of(DrawItem::Kind::Polyline)[0]->bounds.y + 60.0f);
  c.clear();
  g.gust_warn = 0.0;
  g.gust_left = 0.2;  // fading: half strength
  t.a->draw(c);
  ASSERT_EQ(c.of(DrawItem::Kind::Rect).size(), 1u);
  EXPECT_NEAR(c.of(DrawItem::Kind::Rect)[0]->color.a, 0.08f, 1e-4);
  const auto streaks = c.of(DrawItem::Kind::Polyline);
  ASSERT_EQ(streaks.size(), size_t(TrailArena::STREAKS));
  EXPECT_NEAR(streaks[0]->color.a, 0.17f, 1e-4);
}

}  // namespace
}  // namespace qv
