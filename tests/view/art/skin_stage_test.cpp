// The skin stage without drawing: what it shows, how it turns, when it renders.
#include <cmath>

#include "tests/view/art/art_fixture.hpp"
#include "view/art/skin_stage.hpp"

namespace qv {
namespace {

using art_test::ArtTest;

// Valid for a turn about y alone, where the quaternion holds sin(a / 2) in y and cos(a / 2) in w.
float yaw_of(const Node3D& n) { return 2.0f * std::atan2(n.rotation.y, n.rotation.w); }

TEST_F(ArtTest, StageStartsDarkAndBuildsTheShownSkin) {
  SkinStage st;
  EXPECT_FALSE(st.rendering());
  EXPECT_EQ(st.view->width, 640);
  EXPECT_EQ(st.view->height, 800);
  EXPECT_EQ(st.view->settings.msaa, 4);
  st.tick(1.0f);  // nothing shown: nothing moves
  // The idle time starts at 9, already past the 2.5 s pause, and ticks leave it alone until a skin
  // is shown.
  EXPECT_FLOAT_EQ(st.idle, 9.0f);

  st.show_skin("sayyaf", "star");
  EXPECT_TRUE(st.rendering());
  EXPECT_EQ(st.who(), "sayyaf/star");
  ASSERT_TRUE(st.body());
  EXPECT_EQ(st.body()->parent(), st.view->world.get());
  EXPECT_FLOAT_EQ(st.yaw, 0.4f);
  EXPECT_FLOAT_EQ(st.idle, 0.0f);
  EXPECT_NEAR(yaw_of(*st.body()), 0.4f, 1e-5f);
  // This compares material pointers, so Art::flat has to return the same shared object for the
  // same arguments.
  EXPECT_EQ(st.disc()->material_override, Art::flat(Art::color("#FFC531"), 0.55f));
  ASSERT_EQ(st.spinning().size(), 1u);
  EXPECT_EQ(st.spinning()[0]->name, "skin_sayyaf_star_orbit");
  EXPECT_EQ(st.shown().anim->current(), "Idle");

  st.show_skin("rami", "");
  EXPECT_EQ(st.disc()->material_override, Art::flat(Art::color("#9A93A8"), 0.55f));
  EXPECT_EQ(st.shown().anim->current(), "2H_Ranged_Aiming");
  // The list is rebuilt with the body, so it keeps no node of the skin shown before.
  EXPECT_TRUE(st.spinning().empty());
}

TEST_F(ArtTest, StageTurnsByItselfAfterAPauseAndByDrags) {
  SkinStage st;
  st.show_skin("faris", "sun");
  for (int i = 0; i < 24; ++i) st.tick(0.1f);  // 2.4 s: still
  EXPECT_FLOAT_EQ(st.yaw, 0.4f);
  for (int i = 0; i < 10; ++i) st.tick(0.1f);  // then 0.55 rad/s
  // 3.4 s have passed, 0.9 s beyond the pause. The tolerance is about one tick (0.055 rad), since
  // summed float steps may cross 2.5 s a tick early or late.
  EXPECT_NEAR(st.yaw, 0.4f + 0.55f * 0.9f, 0.06f);
  float before = st.yaw;
  st.turn(100);
  // A drag turns the body by 0.012 rad a unit, so 100 gives 1.2.
  EXPECT_NEAR(st.yaw, before + 1.2f, 1e-5f);
  EXPECT_FLOAT_EQ(st.idle, 0.0f);
  // During the next 2.5 s the body stands still while the orbit keeps turning.
  Node3D& orbit = *st.spinning().at(0);
  glm::quat q0 = orbit.rotation;
  for (int i = 0; i < 20; ++i) st.tick(0.1f);
  EXPECT_NEAR(st.yaw, before + 1.2f, 1e-5f);
  // The angle between two rotations. fabs is needed because q and -q are the same rotation, and
  // min keeps rounding above 1 from turning acos into NaN.
  float turned = 2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(q0, orbit.rotation))));
  EXPECT_NEAR(turned, 0.9f * 2.0f, 1e-3f);
}

TEST_F(ArtTest, SameSkinKeepsItsTurnAndALockedOneIsASilhouette) {
  SkinStage st;
  st.show_skin("haddad", "golem");
  auto body = st.body();
  st.turn(50);
  float yaw = st.yaw;
  st.rest();
  EXPECT_FALSE(st.rendering());
  st.show_skin("haddad", "golem");
  // Resting stops the rendering but keeps the body, so showing the same skin again neither
  // rebuilds it nor resets the yaw.
  EXPECT_EQ(st.body(), body);
  EXPECT_FLOAT_EQ(st.yaw, yaw);
  EXPECT_TRUE(st.rendering());

  st.show_skin("haddad", "golem", true);
  EXPECT_NE(st.body(), body);
  EXPECT_TRUE(body->is_freed());
  // The locked state is part of the identity, marked by "?", which is why the same skin is built
  // anew when it changes.
  EXPECT_EQ(st.who(), "haddad/golem?");
  EXPECT_EQ(st.disc()->material_override, Art::flat(Art::color("#4A4452"), 0.55f));
  MaterialPtr dark = Art::flat(Art::color("#120E1C"), 0, true);
  for (MeshInstance* m : Art::meshes(*st.body())) EXPECT_EQ(m->material_override, dark) << m->name;
  // Once it opens, it is built again in colour.
  st.show_skin("haddad", "golem");
  for (MeshInstance* m : Art::meshes(*st.body())) EXPECT_NE(m->material_override, dark);
  EXPECT_EQ(st.disc()->material_override, Art::flat(Art::color("#B45CFF"), 0.55f));
}

}  // namespace
}  // namespace qv
