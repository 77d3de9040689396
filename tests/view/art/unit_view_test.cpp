// The battlefield actor's frame stepping, driven with a hand-made unit and
// no GL: fades, held states and the ice, attack starts and speeds, cut arcs
// and trails, see-through, object scale and facing.
#include "view/art/unit_view.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/view/art/art_fixture.hpp"

namespace qv {
namespace {

// Steps a UnitView by hand at a fixed 1/60 s and reads its fields after known times, with no scene
// tree or GL behind it. A test builds a unit with fighter(), hangs its view under world through
// make(), then changes the unit or the view between sync() calls, mostly made by run(). The view
// learns of attacks and freezes from the unit passed to sync(), so a change shows at the next
// call. The static UnitView::fancy, which picks the rich or the plain effects, is shared by all
// views and is put back around each test.
constexpr float DT = 1.0f / 60.0f;

ActorUnit fighter(const char* id = "sayyaf") {
  ActorUnit u;
  u.id = 7;
  u.def_id = id;
  u.team = 0;
  u.range = 1.7f;
  u.dmg = 160;
  u.interval = 0.9f;
  return u;
}

class ActorTest : public art_test::ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    UnitView::fancy = true;
    world = std::make_shared<Node3D>("world");
  }
  // Some tests turn this static off midway. Restoring it here also covers a test that returned
  // early from a failed ASSERT.
  void TearDown() override { UnitView::fancy = true; }
  std::shared_ptr<UnitView> make(const ActorUnit& u) {
    auto v = UnitView::create(u, Color::rgb(0x3FA9FF));
    world->add_child(v);
    return v;
  }
  // Calls sync() until the summed steps reach `seconds`. The 1e-6 slack keeps float rounding from
  // adding a step when the time is a whole number of them: 0.1 s gives 6 calls. Other times round
  // up, so 0.125 s gives 8 calls, or 0.133 s.
  static void run(UnitView& v, const ActorUnit& u, float seconds, bool on = true) {
    for (float t = 0; t < seconds - 1e-6f; t += DT) v.sync(u, DT, on);
  }
  // Reads the first mesh alone, as a sample of the whole body. A model without meshes gives -1,
  // which lies outside 0 to 1 and so fails the comparisons made with it.
  static float transparency(UnitView& v) {
    auto ms = Art::meshes(*v.model);
    return ms.empty() ? -1.0f : ms.front()->transparency;
  }
  std::shared_ptr<Node3D> world;
};

TEST_F(ActorTest, AFirstSyncOffScreenHidesAtOnceThenFadesIn) {
  auto u = fighter();
  auto v = make(u);
  v->sync(u, DT, false);
  EXPECT_FALSE(v->visible);
  EXPECT_FLOAT_EQ(v->_shown, 0.0f);
  run(*v, u, 0.125f);
  EXPECT_TRUE(v->visible);
  // The 8 steps run a little past 0.125 s, which is why half shown is met within 0.04 and not
  // exactly.
  EXPECT_NEAR(v->_shown, 0.5f, 0.04f);
  EXPECT_NEAR(transparency(*v), 0.5f, 0.04f);
  // Nine more steps bring the time on screen to 0.283 s. The exact 1 and 0 below show that the
  // fade stops at its end and does not run over.
  run(*v, u, 0.15f);
  EXPECT_FLOAT_EQ(v->_shown, 1.0f);
  EXPECT_FLOAT_EQ(transparency(*v), 0.0f);
  // Leaving the view fades out over FADE, then hides.
  run(*v, u, 0.1f, false);
  EXPECT_TRUE(v->visible);
  EXPECT_GT(v->_shown, 0.0f);
  run(*v, u, 0.2f, false);
  EXPECT_FALSE(v->visible);
}

TEST_F(ActorTest, AttacksCountedWhileHiddenOrFadingStartNothing) {
  auto u = fighter();
  auto v = make(u);
  run(*v, u, 0.5f);
  run(*v, u, 0.1f, false);  // fading out
  u.attack_seq += 1;
  run(*v, u, 0.3f, false);  // hidden
  u.attack_seq += 2;
  // This sync takes in the jump of 2 while the actor is still hidden, so the syncs on screen after
  // it find no change left to act on.
  v->sync(u, DT, false);
  run(*v, u, 0.3f);
  EXPECT_TRUE(v->last_attack.empty());
  EXPECT_EQ(v->_attack_i, 0u);
  // The first change seen on screen starts one, also an 8-bit wrap.
  u.attack_seq = 255;
  // Both counts are set to 255 so that the next step is the wrap itself. The new value 0 is less
  // than 255, so the start has to come from the counts differing, not from the count growing.
  v->_attack_seq = 255;
  u.attack_seq = 0;
  v->sync(u, DT, true);
  EXPECT_EQ(v->_attack_i, 1u);
}

TEST_F(ActorTest, WithoutFancyActorsJumpMeleeCutsArcsAndThawingLeavesNoPieces) {
  UnitView::fancy = false;
  auto u = fighter();
  auto v = make(u);
  v->sync(u, DT, false);
  EXPECT_FALSE(v->visible);
  v->sync(u, DT, true);
  EXPECT_FLOAT_EQ(v->_shown, 1.0f);
  v->sync(u, DT, false);
  EXPECT_FALSE(v->visible);
  v->sync(u, DT, true);
  ASSERT_TRUE(v->_held) << "sayyaf holds a blade";
  u.attack_seq++;
  v->sync(u, DT, true);
  // A blade swing marks itself in one of two ways: _trail_for above 0 means a trail is running,
  // and _slash_in at 0 or more means an arc is due. A negative _slash_in means no arc.
  EXPECT_FLOAT_EQ(v->_trail_for, 0.0f);
  EXPECT_GE(v->_slash_in, 0.0f);
  u.frozen = 2;
  run(*v, u, 0.5f);
  ASSERT_TRUE(v->ice && v->ice->visible);
  // Counted while the ice stands, so a break piece added to the world by the thaw would show up as
  // one child more.
  size_t kids = world->child_count();
  u.frozen = 0;
  v->sync(u, DT, true);
  EXPECT_FALSE(v->ice->visible);
  EXPECT_EQ(world->child_count(), kids);

  UnitView::fancy = true;
  auto w = make(fighter());
  // u already carries a raised attack count from the first view. This sync lets the new view take
  // it in, so the raise below is a fresh change.
  w->sync(u, DT, true);
  u.attack_seq++;
  w->sync(u, DT, true);
  EXPECT_GT(w->_trail_for, 0.0f);
  EXPECT_LT(w->_slash_in, 0.0f);
  run(*w, u, 0.1f);
  ASSERT_TRUE(w->_trail);
  EXPECT_GT(w->_trail->mesh->surfaces.at(0).positions.size(), 8u);
}

TEST_F(ActorTest, HeldStatesFollowTheirPriority) {
  struct Case {
    const char* what;
    float frozen, net_hold, net_lands, dazed, held_for;
    int state;
  };
  // The rows with several causes at once settle the order: a net beats a daze, and a daze beats
  // the ice. The unit is frozen in every held row, and only held_for parts state 4 from state 5.
  // The 0.05 s run is shorter than the net's 0.5 s flight and, from zero, than the first tenth of
  // a second.
  const Case cases[] = {
      {"free", 0, 0, 0, 0, 0, 0},
      {"net flying", 2, 1, 0.5f, 2, 1, 1},
      {"net struggle", 2, 1, 0, 2, 1, 2},
      {"dazed", 2, 0, 0, 2, 1, 3},
      {"first tenth", 2, 0, 0, 0, 0, 4},
      {"iced", 2, 0, 0, 0, 0.2f, 5},
  };
  for (const Case& c : cases) {
    auto u = fighter();
    auto v = make(u);
    v->sync(u, DT, true);
    u.frozen = c.frozen;
    if (c.net_hold > 0) v->netted(c.net_hold, c.net_lands);
    if (c.dazed > 0) v->dazed(c.dazed);
    // Written straight into the view to start the case at a chosen age of the hold, without
    // running that time.
    v->_held_for = c.held_for;
    run(*v, u, 0.05f);
    EXPECT_EQ(v->held_state, c.state) << c.what;
    EXPECT_FLOAT_EQ(v->anim->speed_scale, c.state == 0 ? 1.0f : c.state == 2 ? 0.3f : 0.0f) << c.what;
  }
}

TEST_F(ActorTest, AShortFreezeShowsNoIceAndALongOneRisesInAFifthOfASecond) {
  auto u = fighter();
  auto v = make(u);
  v->sync(u, DT, true);
  u.frozen = 0.08f;
  // Five steps, 0.083 s in all, end before the tenth of a second after which ice shows.
  run(*v, u, 0.08f);
  // The ice may not have been made at all by now, so a null pointer passes too.
  EXPECT_TRUE(!v->ice || !v->ice->visible);
  u.frozen = 0;
  v->sync(u, DT, true);
  // The hold time goes back to zero on release. Otherwise several short freezes would add up and
  // bring on the ice.
  EXPECT_FLOAT_EQ(v->_held_for, 0.0f);
  u.frozen = 3;
  run(*v, u, 0.1f + 2 * DT);
  ASSERT_TRUE(v->ice && v->ice->visible);
  run(*v, u, 0.25f);
  EXPECT_NEAR(v->ice->scale.x, v->base_scale, 1e-4);
  EXPECT_NEAR(v->ice->scale.y, v->base_scale, 1e-4);
}

TEST_F(ActorTest, ANetOverIceHidesItWithoutPiecesAndTheIceReturnsAfter) {
  auto u = fighter();
  auto v = make(u);
  u.frozen = 5;
  run(*v, u, 0.3f);
  ASSERT_TRUE(v->ice->visible);
  size_t kids = world->child_count();
  v->netted(0.5f);
  v->sync(u, DT, true);
  EXPECT_FALSE(v->ice->visible);
  EXPECT_EQ(world->child_count(), kids);
  EXPECT_EQ(v->held_state, 2);
  // The run outlasts the 0.5 s net while u.frozen stays at 5, as nothing here counts it down, so
  // the ice has to come back.
  run(*v, u, 0.6f);
  EXPECT_EQ(v->held_state, 5);
  EXPECT_TRUE(v->ice->visible);
  // Thawing with fancy on leaves a break piece beside the actor.
  u.frozen = 0;
  v->sync(u, DT, true);
  EXPECT_FALSE(v->ice->visible);
  EXPECT_EQ(world->child_count(), kids + 1);
}

TEST_F(ActorTest, AttackSpeedFitsTheIntervalWithinOneAndTwoPointTwo) {
  auto probe = make(fighter());
  const std::string first = probe->attack_names().at(0);
  ASSERT_TRUE(probe->anim->has(first));
  const float len = probe->anim->length(first);
  struct Case {
    float interval, want;
  };
  // The first row gives len / (0.9 × len × 0.92) = 1 / 0.828, a clip fitted to 92 percent of the
  // interval. Twice the length would give 0.54 and is held at 1. For very short intervals the time
  // to fit is no less than 0.35 s, and the speed stops at 2.2.
  const Case cases[] = {
      {0.9f * len, 1.0f / 0.828f},  // 1.21
      {2.0f * len, 1.0f},
      {0.3f, std::clamp(len / 0.35f, 1.0f, 2.2f)},
      {0.1f * len, std::clamp(len / 0.35f, 1.0f, 2.2f)},
  };
  for (const Case& c : cases) {
    auto u = fighter();
    u.interval = c.interval;
    auto v = make(u);
    v->sync(u, DT, true);
    u.attack_seq++;
    v->sync(u, DT, true);
    EXPECT_NEAR(v->attack_speed, c.want, 0.005f) << c.interval;
    EXPECT_NEAR(v->_swing_len, len / c.want, 0.005f);
  }
}

TEST_F(ActorTest, AttacksTakeTheLooksNamesInTurnAndArcsAlternate) {
  UnitView::fancy = false;  // arcs instead of trails
  auto u = fighter();
  auto v = make(u);
  auto names = v->attack_names();
  ASSERT_EQ(names.size(), 3u);
  std::vector<std::string> played;
  std::vector<int> sides;
  v->sync(u, DT, true);
  for (int i = 0; i < 4; ++i) {
    u.attack_seq++;
    v->sync(u, DT, true);
    played.push_back(v->last_attack);
    // The arc follows the start of the swing with a delay, so its side is read 0.1 s on. The 1.5 s
    // after that lets the arc end before the next attack.
    run(*v, u, 0.1f);
    sides.push_back(v->_slash_side);
    run(*v, u, 1.5f);
  }
  EXPECT_EQ(played, (std::vector<std::string>{names[0], names[1], names[2], names[0]}));
  EXPECT_EQ(sides, (std::vector<int>{-1, 1, -1, 1}));
  EXPECT_EQ(v->arcs_made, 4);
  EXPECT_TRUE(v->_effects.empty());  // every arc freed itself
}

TEST_F(ActorTest, FollowUpsByKind) {
  struct Case {
    const char* id;
    float range;
    bool arc, recoil, away;
  };
  // Range alone does not decide the follow-up: at 7.0 rami recoils, while at 6.0 naffat sets _away
  // instead. No row expects an arc, though fancy is off.
  const Case cases[] = {
      {"rammah", 1.7f, false, false, false},
      {"ghoul", 1.2f, false, false, false},
      {"rami", 7.0f, false, true, false},
      {"naffat", 6.0f, false, false, true},
  };
  UnitView::fancy = false;
  for (const Case& c : cases) {
    auto u = fighter(c.id);
    u.range = c.range;
    u.team = -1;
    auto v = make(u);
    v->sync(u, DT, true);
    u.attack_seq++;
    v->sync(u, DT, true);
    EXPECT_EQ(v->_slash_in >= 0, c.arc) << c.id;
    EXPECT_EQ(v->_recoil > 0, c.recoil) << c.id;
    EXPECT_EQ(v->_away > 0, c.away) << c.id;
  }
}

TEST_F(ActorTest, GhostsAreSeeThroughAndFadesCompoundThem) {
  auto u = fighter();
  auto v = make(u);
  // An actor whose first sync is on screen starts fully shown, so no fade mixes into the 0.48
  // checked next.
  run(*v, u, 0.1f);
  v->set_ghost(0.48f);
  EXPECT_NEAR(transparency(*v), 0.48f, 1e-5);
  v->_shown = 0.5f;
  v->_apply_seethrough();
  // What is left visible multiplies: 1 - (1 - 0.48) × 0.5 = 0.74.
  EXPECT_NEAR(transparency(*v), 0.74f, 1e-5);
}

TEST_F(ActorTest, BodiesMarksAndScales) {
  struct Case {
    const char* id;
    int team;
    bool fused;
    const char* elite;
    float head;
  };
  // A head above 0 marks an object body: a fixed head height and no animation player. A head of 0
  // marks a fighter, whose head height is 2.45 times its scale. The disc depends on the team
  // alone, so jar and load on team 1 have one too.
  const Case cases[] = {
      {"crate", -2, false, "", 1.5f}, {"royal", -2, false, "", 1.9f}, {"load", 1, false, "", 2.9f},
      {"jar", 1, false, "", 2.0f},    {"cage", -2, false, "", 3.0f},  {"faris", 2, true, "", 0},
      {"ghoul", -1, false, "burst", 0},
  };
  for (const Case& c : cases) {
    ActorUnit u = fighter(c.id);
    u.team = c.team;
    u.fused = c.fused;
    u.elite = c.elite;
    auto v = make(u);
    EXPECT_EQ(v->disc != nullptr, c.team >= 0) << c.id;
    if (c.head > 0) EXPECT_FLOAT_EQ(v->head_height, c.head) << c.id;
    else EXPECT_NEAR(v->head_height, 2.45f * v->base_scale, 1e-5) << c.id;
    EXPECT_EQ(v->anim == nullptr, c.head > 0) << c.id;
  }
  ActorUnit plain = fighter("faris"), fused = plain, elite = fighter("ghoul");
  fused.fused = true;
  ActorUnit elite2 = elite;
  elite2.elite = "swift";
  EXPECT_NEAR(make(fused)->base_scale, 1.45f * make(plain)->base_scale, 1e-5);
  EXPECT_NEAR(make(elite2)->base_scale, 1.3f * make(elite)->base_scale, 1e-5);
}

TEST_F(ActorTest, RaisedCratesKeepTheirScaleAndObjectsTheirFacing) {
  ActorUnit u = fighter("crate");
  u.team = -2;
  u.facing = 0.3f;
  auto v = make(u);
  // Both the base and the model are raised, because the steps that follow must keep 0.9 × 1.5 =
  // 1.35 and not fall back to 0.9.
  v->base_scale *= 1.5f;
  v->model->scale = glm::vec3(v->base_scale);
  run(*v, u, 0.3f);
  EXPECT_NEAR(v->model->scale.x, 0.9f * 1.5f, 1e-5);
  v->hit();
  float peak = 0;
  for (int i = 0; i < 10; ++i) {
    v->sync(u, DT, true);
    peak = std::max(peak, v->model->scale.x);
  }
  // The hit swells the model to between 1.05 and 1.12 times its base, 1.418 to 1.512 here, and
  // within ten steps it must be back at 1.35.
  EXPECT_GT(peak, 1.35f * 1.05f);
  EXPECT_LE(peak, 1.35f * 1.12f + 1e-4f);
  EXPECT_NEAR(v->model->scale.x, 1.35f, 1e-5);
  // Shown, it keeps the facing it was made with; off screen it takes the unit's.
  u.facing = 2.0f;
  run(*v, u, 0.5f);
  EXPECT_NEAR(glm::angle(v->rotation), 0.3f, 1e-4);
  run(*v, u, 0.5f, false);
  EXPECT_NEAR(glm::angle(v->rotation), 2.0f, 1e-4);
}

}  // namespace
}  // namespace qv
