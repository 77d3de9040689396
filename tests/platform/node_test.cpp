// The scene tree: child order, detaching and freeing while children are
// walked, pause, end-of-frame adds and frees, 2D layer order and press capture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/qmath.hpp"
#include "platform/scene/node.hpp"
#include "platform/scene/visual.hpp"

namespace qv {
namespace {

// Records its name into a shared log on every update; may run a hook.
struct Probe : Node {
  Probe(std::string n, std::vector<std::string>* log) : Node(std::move(n)), log(log) {}
  std::vector<std::string>* log;
  std::function<void()> hook;
  void process(double) override {
    log->push_back(name);
    if (hook) hook();
  }
};

TEST(Plat3dTree, ChildrenKeepOrderAndMove) {
  SceneTree tree;
  std::vector<std::string> log;
  for (const char* n : {"a", "b", "c"}) tree.root().add<Probe>(n, &log);
  ASSERT_EQ(tree.root().child_count(), 3u);
  tree.root().move_child(tree.root().child(2), 0);
  tree.frame(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b"}));
  // Re-parenting moves, never duplicates.
  auto a = tree.root().child_ref(1);
  auto holder = tree.root().add<Node>("holder");
  holder->add_child(a);
  EXPECT_EQ(tree.root().child_count(), 3u);
  EXPECT_EQ(a->parent(), holder.get());
  EXPECT_EQ(tree.root().find("a"), a.get());
  EXPECT_EQ(tree.root().find("a", false), nullptr);
  // An ancestor can't go under its own child.
  a->add_child(holder);
  EXPECT_EQ(holder->parent(), &tree.root());
}

TEST(Plat3dTree, DetachAndFreeDuringTheWalk) {
  SceneTree tree;
  std::vector<std::string> log;
  auto a = tree.root().add<Probe>("a", &log);
  auto b = tree.root().add<Probe>("b", &log);
  auto c = tree.root().add<Probe>("c", &log);
  auto d = tree.root().add<Probe>("d", &log);
  // a frees the next sibling and detaches the one after; c must not run,
  // d keeps running elsewhere only when put back.
  a->hook = [&] {
    b->free();
    c->detach();
    tree.root().add<Probe>("late", &log);  // added mid-walk: waits a frame
  };
  tree.frame(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "d"}));
  EXPECT_TRUE(b->is_freed());
  EXPECT_FALSE(c->is_freed());
  EXPECT_EQ(c->parent(), nullptr);
  EXPECT_FALSE(c->in_tree());
  EXPECT_EQ(tree.root().child_count(), 3u);  // a, d, late
  a->hook = nullptr;
  log.clear();
  tree.frame(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "d", "late"}));
  // A node freeing itself mid-update stops its subtree at once.
  auto kid = d->add<Probe>("kid", &log);
  d->hook = [&] { d->free(); };
  log.clear();
  tree.frame(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "d", "late"}));
  EXPECT_TRUE(kid->is_freed());
}

TEST(Plat3dTree, PauseDeferredAddAndQueuedFree) {
  SceneTree tree;
  std::vector<std::string> log;
  auto game = tree.root().add<Probe>("game", &log);
  auto sound = tree.root().add<Probe>("sound", &log);
  sound->process_mode = ProcessMode::Always;
  auto under_game = game->add<Probe>("under", &log);
  tree.set_paused(true);
  tree.frame(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"sound"}));
  tree.set_paused(false);
  log.clear();
  // Added for the end of the frame: not walked this frame, there afterwards.
  game->hook = [&] {
    game->add_child_deferred(std::make_shared<Probe>("deferred", &log));
    under_game->queue_free();
    game->hook = nullptr;
  };
  tree.frame(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"game", "under", "sound"}));
  EXPECT_TRUE(under_game->is_freed());
  log.clear();
  tree.frame(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"game", "deferred", "sound"}));
}

// Every node sees the frame's seconds times the process-wide scale; the
// tree's own clock keeps wall time; bad scales are clamped or ignored.
TEST(Plat3dTree, TheTimeScaleSlowsEveryNodeTogether) {
  struct Clock : Node {
    double seen = 0.0;
    void process(double dt) override { seen += dt; }
  };
  SceneTree tree;
  auto a = tree.root().add<Clock>();
  auto b = a->add<Clock>();
  SceneTree::set_time_scale(0.25);
  tree.frame(0.1);
  EXPECT_DOUBLE_EQ(a->seen, 0.025);
  EXPECT_DOUBLE_EQ(b->seen, 0.025);
  EXPECT_DOUBLE_EQ(tree.time(), 0.1);
  SceneTree::set_time_scale(std::nan(""));
  EXPECT_EQ(SceneTree::time_scale(), 0.25);
  SceneTree::set_time_scale(-3.0);
  EXPECT_EQ(SceneTree::time_scale(), 0.0);
  SceneTree::set_time_scale(1.0);
  tree.frame(0.1);
  EXPECT_DOUBLE_EQ(a->seen, 0.125);
}

TEST(Plat3dTree, TopmostLayerThatTakesPressesCapturesThem) {
  SceneTree tree;
  std::vector<std::string> got;
  auto make = [&](const char* n, int order, bool takes) {
    auto l = tree.root().add<Layer2D>(order, n);
    l->takes_presses = takes;
    l->pressed.connect([&got, n](Vec2) { got.push_back(n); });
    return l;
  };
  auto screen = make("screen", 0, true);
  auto card = make("title_card", 110, false);  // shows but lets presses through
  auto cover = make("transition", 100, true);
  std::vector<std::string> order;
  for (auto* l : tree.layers()) order.push_back(l->name);
  EXPECT_EQ(order, (std::vector<std::string>{"screen", "transition", "title_card"}));
  EXPECT_EQ(tree.press({10, 10}), cover.get());
  EXPECT_EQ(got, (std::vector<std::string>{"transition"}));
  cover->visible = false;  // a hidden layer neither draws nor captures
  EXPECT_EQ(tree.press({10, 10}), screen.get());
  cover->free();
  card->takes_presses = true;
  EXPECT_EQ(tree.press({10, 10}), card.get());
  EXPECT_EQ(got, (std::vector<std::string>{"transition", "screen", "title_card"}));
  EXPECT_EQ(tree.layers().size(), 2u);
}

TEST(Plat3dTree, TransformsAndCamera) {
  auto root = std::make_shared<Node3D>("root");
  root->position = {10, 0, 0};
  root->rotate_y(m::PI_F / 2);  // +x turns to -z
  auto plain = root->add<Node>("plain");  // no transform of its own
  auto leaf = std::make_shared<Node3D>("leaf");
  plain->add_child(leaf);
  leaf->position = {1, 0, 0};
  glm::vec3 g = leaf->global_position();
  EXPECT_NEAR(g.x, 10, 1e-5);
  EXPECT_NEAR(g.z, -1, 1e-5);
  leaf->set_global_position({0, 2, 0});
  EXPECT_NEAR(glm::length(leaf->global_position() - glm::vec3(0, 2, 0)), 0, 1e-4);

  Camera3D cam;
  cam.position = {0, 10, 10};
  cam.look_at({0, 0, 0});
  cam.viewport_size = {1280, 720};
  Vec2 c = cam.project({0, 0, 0});
  EXPECT_NEAR(c.x, 640, 0.01);
  EXPECT_NEAR(c.y, 360, 0.01);
  // Screen to ground and back.
  glm::vec3 hit;
  ASSERT_TRUE(cam.ray({900, 500}).hit_plane_y(0, hit));
  Vec2 back = cam.project(hit);
  EXPECT_NEAR(back.x, 900, 0.05);
  EXPECT_NEAR(back.y, 500, 0.05);
  glm::vec3 u = cam.unproject({640, 360}, 5);
  EXPECT_NEAR(glm::length(u - cam.position), 5, 1e-3);
  EXPECT_TRUE(cam.is_behind({0, 10, 20}));
  cam.projection = Camera3D::Projection::Orthogonal;
  cam.size = 20;
  ASSERT_TRUE(cam.ray({200, 100}).hit_plane_y(0, hit));
  back = cam.project(hit);
  EXPECT_NEAR(back.x, 200, 0.05);
  EXPECT_NEAR(back.y, 100, 0.05);
}

}  // namespace
}  // namespace qv
