// The arena battle mirrored into the world, run headless: one node per shot
// and pick-up for exactly its life, lob arcs and the loot's drop-in, bush
// ghosting, the aim guide, the announcer's calls, the camera (falling,
// duel, yard hold, victory, watching), hit-stop, fall heights, the clearest
// side and the cheers.
#include "core/qmath.hpp"
#include "view/arena/arena_harness.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/log.hpp"
#include "game/arena_rank.hpp"
#include "game/style_rules.hpp"
#include "net/net_brawl.hpp"
#include "net/net_client.hpp"
#include "net/net_socket_fake.hpp"
#include "view/art/fx.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

// Checks the arena screen without drawing: a harness brings a battle to a phase, the test writes
// the battle's fields by hand, calls one step of the view, and reads the result from nodes, the
// camera, queued calls or recorded sounds. Calling _sync_all, _camera_on, _aim_show and the like
// directly keeps the battle from stepping in between, so the values set by hand still hold when
// they are read. Mode, hero, ground and net client have to be set before the harness starts.
// Battles in "last" and "duo" open with the knights falling, so tests about the ground first set
// falling to 0. DT is the harness's own frame length, so times here are counts of its frames.
constexpr double DT = ArenaHarness::DT;

// Returns void because ASSERT_TRUE can only stand in a function that does. Mode and hero are
// written before start(), which sets the battle up from them.
void to_play(ArenaHarness& h, const char* mode = "gems", const char* hero = "rami") {
  h.av->mode = mode;
  h.av->hero_id = hero;
  h.start();
  ASSERT_TRUE(h.run_to_phase("play", 4000));
}

// A quiet battle: no shots, no pick-ups, every knight alive where it stands.
void hush(ArenaView& av) {
  // Only the battle's lists are emptied here; the nodes mirrored from them go at the next
  // _sync_all.
  av.brawl->shots.clear();
  av.brawl->pickups.clear();
}

Brawl::ShotRef shot(int64_t id, Vec2 pos, std::string kind = "bolt") {
  auto s = std::make_shared<Brawl::Shot>();
  s->id = id;
  s->kind = std::move(kind);
  s->pos = pos;
  // The map's y is the world's z, so this shot flies toward +z.
  s->dir = {0.0f, 1.0f};
  s->team = 0;
  return s;
}

// The age is left at its default, which the drop-in test counts on being 0.
Brawl::PickupRef pickup(int64_t id, Vec2 pos, std::string kind = "gem", std::string spell = "") {
  auto p = std::make_shared<Brawl::Pickup>();
  p->id = id;
  p->kind = std::move(kind);
  p->spell = std::move(spell);
  p->pos = pos;
  return p;
}

// An online battle without a server: a client holding a replica.
Json start_of(const std::string& mode, int you = 0) {
  const int n = mode == "gems" ? 6 : 16;
  // picks and names hold one entry per knight, six in gems and sixteen otherwise, and the map
  // changes with the mode too. The slot in "you" is also the one human.
  return Json{{"seed", 3},
              {"you", you},
              {"picks", std::vector<std::string>(std::size_t(n), "")},
              {"opts", {{"mode", mode}, {"map", mode == "gems" ? "arena" : "oasis+big"}, {"duo", false}, {"twist", ""}}},
              {"names", std::vector<std::string>(std::size_t(n), "n")},
              {"humans", {you}},
              {"tick", 30},
              {"snap", 2},
              {"delay", 0.0},
              {"tick0", 0},
              {"battle", mode}};
}

// fake is declared before the client, so it is destroyed after it and outlives the client that was
// built with its maker.
struct Online {
  FakeNet fake;
  std::unique_ptr<NetClient> c;
  explicit Online(const std::string& mode = "gems") {
    c = std::make_unique<NetClient>("ws://arena.test", Json::object(), fake.maker());
    const Json start = start_of(mode);
    c->start = start;
    // No handshake takes place: the state and the replica are put in by hand, and the replica's
    // sender drops what it is given.
    c->state = "playing";
    c->brawl = std::make_unique<NetBrawlReplica>(NetBrawl::from_start(start, [](std::span<const uint8_t>) {}));
  }
};

// ---- shots and pick-ups -----------------------------------------------------------

TEST(ArenaMirror, OneNodePerShotForExactlyItsLifeAndAReusedIdIsRebuilt) {
  ArenaHarness h;
  to_play(h);
  ArenaView& av = *h.av;
  hush(av);
  auto a = shot(1, {0, 0}), b = shot(2, {3, 0});
  av.brawl->shots = {a, b};
  av._sync_all(DT);
  ASSERT_EQ(av._shots.size(), 2u);
  // These copies let the nodes be asked for their parent after the mirror has dropped its own.
  auto na = av._shots.at(1).node, nb = av._shots.at(2).node;
  EXPECT_NE(na, nb) << "two shots never share a node";
  EXPECT_EQ(na->parent(), &av);
  av._sync_all(DT);
  EXPECT_EQ(av._shots.at(1).node, na) << "made once, then only moved";
  // Gone the next frame: its node goes with it.
  av.brawl->shots = {b};
  av._sync_all(DT);
  EXPECT_EQ(av._shots.count(1), 0u);
  EXPECT_EQ(na->parent(), nullptr);
  // Online ids wrap: the same id on another record is another node.
  auto b2 = shot(2, {5, 5}, "orb");
  av.brawl->shots = {b2};
  av._sync_all(DT);
  ASSERT_EQ(av._shots.size(), 1u);
  // The match is by record and not by id alone: b2 carries id 2 as b did, yet must not inherit b's
  // node.
  EXPECT_NE(av._shots.at(2).node, nb);
  EXPECT_EQ(nb->parent(), nullptr);
  av.brawl->shots.clear();
  av._sync_all(DT);
  EXPECT_TRUE(av._shots.empty());
}

TEST(ArenaMirror, ALobPeaksHalfwayAndALongerThrowFliesHigher) {
  ArenaHarness h;
  to_play(h);
  ArenaView& av = *h.av;
  hush(av);
  struct Case {
    double len, t, want;
  };
  // The height is 1.1 + sin(pi * t) * (2.2 + 0.28 * length). A 10 m throw adds 5.0 at the middle,
  // for 6.1; a 20 m one adds 7.8, for 8.9. At t 1.4, past the end, it stays at 1.1 and does not
  // sink below the ground.
  const Case cases[] = {
      {10.0, 0.5, 1.1 + 2.2 + 2.8}, {10.0, 0.25, 1.1 + std::sin(0.25 * m::PI) * 5.0}, {20.0, 0.5, 1.1 + 2.2 + 5.6},
      {10.0, 0.0, 1.1},             {10.0, 1.4, 1.1},
  };
  for (const Case& c : cases) {
    auto s = shot(40, Vec2(0.0, c.len * c.t), "pot");
    s->lob = true;
    s->from = {0, 0};
    s->to = Vec2(0.0, c.len);
    s->t = c.t;
    av.brawl->shots = {s};
    av._sync_all(DT);
    EXPECT_NEAR(av._shots.at(40).node->position.y, c.want, 1e-4) << c.len << " m at " << c.t;
    av.brawl->shots.clear();
    av._sync_all(DT);
  }
}

TEST(ArenaMirror, LootDropsInFromHighAndOnlyRelicsStandStill) {
  ArenaHarness h;
  to_play(h);
  ArenaView& av = *h.av;
  hush(av);
  auto gem = pickup(7, {2, 2}), relic = pickup(8, {4, 2}, "relic", "might"), heart = pickup(9, {6, 2}, "heart");
  av.brawl->pickups = {gem, relic, heart};
  // Resting height, a bob whose phase is shifted by the id, and the drop-in: 3 m for each second
  // still missing from 0.5. At age 0 that adds 1.5 m, from 0.5 on nothing.
  auto rest = [&](int64_t id, double age) {
    return 0.75 + 0.12 * std::sin(3.0 * av._clock + double(id)) + std::max(0.0, 0.5 - age) * 3.0;
  };
  av._sync_all(DT);
  EXPECT_NEAR(av._picks.at(7).node->position.y, rest(7, 0.0), 1e-4);
  // Both heights are taken at the same clock, so the bob cancels out and just the drop-in is left.
  EXPECT_NEAR(av._picks.at(7).node->position.y - (rest(7, 1.0)), 1.5, 1e-4) << "1.5 m above at first";
  gem->age = 0.5;
  // The clock is moved by hand because the test steps the mirror and not the whole frame.
  av._clock += 0.3;
  av._sync_all(DT);
  EXPECT_NEAR(av._picks.at(7).node->position.y, rest(7, 0.5), 1e-4) << "settled by half a second";
  // Turns are compared across a 0.4 s change of the clock, long enough for a spin to show.
  const glm::quat relic_turn = av._picks.at(8).node->rotation, gem_turn = av._picks.at(7).node->rotation;
  av._clock += 0.4;
  av._sync_all(DT);
  EXPECT_EQ(av._picks.at(8).node->rotation, relic_turn) << "relics hold still";
  EXPECT_NE(av._picks.at(7).node->rotation, gem_turn) << "the rest spin";
  // Beams: hearts, tools and relics carry one, gems don't.
  auto beams = [&](int64_t id) {
    int n = 0;
    for (auto* m : Art::meshes(*av._picks.at(id).node))
      n += m->name == "glow" && m->scale == glm::vec3(1.0f) && m->position.y > 2.0f;
    return n;
  };
  EXPECT_EQ(beams(7), 0);
  EXPECT_EQ(beams(8), 1);
  EXPECT_EQ(beams(9), 1);
  // Dropping the gem and the heart from the battle has to take their nodes too, leaving the
  // relic's alone.
  av.brawl->pickups = {relic};
  av._sync_all(DT);
  EXPECT_EQ(av._picks.size(), 1u);
}

// ---- heroes -----------------------------------------------------------------------

TEST(ArenaMirror, TheOwnKnightInABushGhostsOnlyWhileUnrevealed) {
  ArenaHarness h;
  to_play(h, "last");
  ArenaView& av = *h.av;
  // Puts the knights on the ground, so the bush is what decides how they are drawn.
  for (auto& k : av.brawl->knights) k->falling = 0.0;
  Brawl::Hero& me = *av.my_hero();
  UnitView& v = *av._views.at(me.idx);
  me.in_bush = true;
  me.reveal = 0.0;
  // Ghosting fades in, so half a second of frames goes by before its full 0.48 is expected.
  for (int i = 0; i < 30; ++i) av._sync_all(DT);
  EXPECT_NEAR(v.ghost(), 0.48f, 1e-5);
  // It fires: revealed, solid again within about 0.12 s.
  me.reveal = 1.0;
  int frames = 0;
  // The cap of 60 frames turns a ghost that never fades into a failure and not a hang.
  while (v.ghost() > 0.0f && frames < 60) {
    av._sync_all(DT);
    ++frames;
  }
  EXPECT_EQ(v.ghost(), 0.0f);
  // Time is counted in whole frames, so one frame of grace is given: 8 frames (0.133 s) pass and 9
  // (0.15 s) do not.
  EXPECT_LE(frames * DT, 0.12 + DT + 1e-9);
  // Another knight in a bush is not the player's to see through.
  Brawl::Hero& other = *av.brawl->knights[me.idx == 0 ? 1 : 0];
  other.in_bush = true;
  other.reveal = 0.0;
  for (int i = 0; i < 30; ++i) av._sync_all(DT);
  EXPECT_EQ(av._views.at(other.idx)->ghost(), 0.0f);
}

// Hidden over the landing choice, the knights show again once down.
TEST(ArenaMirror, KnightsHiddenOverTheLandingShowOnceLanded) {
  ArenaHarness h;
  h.av->mode = "last";
  h.av->hero_id = "rami";
  h.start();
  // Stops at the landing choice, before any knight is down, to see the view hidden first.
  ASSERT_TRUE(h.run_to_phase("land"));
  h.run(2);
  UnitView& mine = *h.av->_views.at(h.av->player);
  EXPECT_FALSE(mine.visible);
  ASSERT_TRUE(h.run_to_phase("play"));
  // Waits for go_age to leave its negative start, for at most 600 frames (10 s).
  for (int i = 0; i < 600 && h.av->go_age < 0.0; ++i) h.run(1);
  h.run(30);
  EXPECT_TRUE(mine.visible);
  EXPECT_NEAR(mine.position.y, 0.0f, 1e-3);
}

// Falling and flying knights are lifted; a landing mark grows as its knight comes down.
TEST(ArenaMirror, AirborneKnightsAreLiftedAndTheMarkGrows) {
  ArenaHarness h;
  to_play(h, "last");
  ArenaView& av = *h.av;
  Brawl::Hero& me = *av.my_hero();
  // The opening fall is needed here, so unlike its neighbours this test does not clear it, and
  // checks that it is still going on.
  ASSERT_GT(me.falling, 0.0);
  ASSERT_FALSE(av._land_marks.empty());
  std::shared_ptr<Node3D> mark;
  for (auto& m : av._land_marks)
    if (m.hero == me.idx) mark = m.node;
  ASSERT_TRUE(mark);
  // The mark's scale is 1.6 - 0.9 * falling / 2.8: 0.7 with 2.8 s left, 1.15 with 1.4 s and almost
  // 1.6 at the ground. The knight's height is compared with _fall_height, whose own numbers are
  // checked further down.
  for (auto [falling, scale] : {std::pair{Brawl::LAND_FALL + 0.6, 0.7}, {1.4, 1.6 - 0.9 * 1.4 / 2.8}, {0.01, 1.6 - 0.9 * 0.01 / 2.8}}) {
    me.falling = falling;
    av._sync_all(DT);
    EXPECT_NEAR(av._views.at(me.idx)->position.y, av._fall_height(me), 1e-3) << falling;
    EXPECT_NEAR(mark->scale.x, scale, 1e-4) << falling;
  }
  // The fall is ended first, so the height below comes from the flight.
  me.falling = 0.0;
  // 0.5 of a 1.0 s flight is its middle whether it counts up or down, where a 10 m flight should
  // stand 5.9 m high.
  me.flying = 0.5;
  me.fly_dur = 1.0;
  me.fly_from = me.unit->pos;
  me.fly_to = me.unit->pos + Vec2(10.0, 0.0);
  av._sync_all(DT);
  EXPECT_NEAR(av._fly_height(me), 3.5 + 2.4, 1e-6) << "the peak, halfway";
  EXPECT_NEAR(av._views.at(me.idx)->position.y, 3.5 + 2.4, 1e-3);
}

// Online the same mirror serves the replica; a hit-stop holds the actors only.
TEST(ArenaMirror, OnlineTheReplicaIsMirroredAndAHitStopHoldsOnlyActors) {
  // Declared before the harness, so the client outlives the view that holds a bare pointer to it.
  Online o("gems");
  ArenaHarness h;
  h.av->net = o.c.get();
  h.start();
  // With a client attached, start() alone lands in play; there is no landing choice to run
  // through.
  ASSERT_EQ(h.av->phase, "play");
  ArenaView& av = *h.av;
  ASSERT_TRUE(av.online());
  // 65535 is the highest 16-bit id. Two records in turn carry it, and the second must get a node
  // of its own.
  av.brawl->shots = {shot(65535, {1, 1})};
  av._sync_all(DT);
  ASSERT_EQ(av._shots.size(), 1u);
  auto first = av._shots.at(65535).node;
  av.brawl->shots = {shot(65535, {1, 1})};  // the 16-bit id came round again
  av._sync_all(DT);
  EXPECT_NE(av._shots.at(65535).node, first);
  // Cleared so that what is read below can come only from the hit-stop.
  for (auto& [i, v] : av._views) v->still = 0.0f;
  UnitView& mine = *av._views.at(av.player);
  mine.visible = true;  // no snapshot came: shown by hand, as one on screen
  // A hit-stop holds actors near the camera's target, so the target is put on the player's knight.
  av.cam_target = mine.position;
  av._hitstop(0.06);
  EXPECT_EQ(av._freeze, 0.0) << "the server's battle never stops";
  EXPECT_FLOAT_EQ(mine.still, 0.06f);
}

// ---- styles and footsteps ------------------------------------------------------------

TEST(ArenaStyles, ThePlayerWearsItsOwnEveryoneElseTheirNamesAndNonKnightsNothing) {
  ArenaHarness h;
  to_play(h, "last");
  ArenaView& av = *h.av;
  av._fill_styles();
  // styles runs alongside the battle's heroes, one slot for each; those that are not knights keep
  // an empty slot so the indexes still match.
  ASSERT_EQ(av.styles.size(), av.brawl->heroes.size());
  const Json& mine = av.styles[size_t(av.player)];
  for (const char* k : {"title", "frame", "ko", "trail"}) EXPECT_TRUE(mine.contains(k)) << k;
  for (size_t i = 0; i < av.brawl->heroes.size(); ++i) {
    const Brawl::Hero& k = *av.brawl->heroes[i];
    if (!k.is_knight()) {
      EXPECT_TRUE(av.styles[i].empty()) << k.npc;
    } else if (k.idx != av.player) {
      // The expected style is worked out again from the name and the current form, so the same
      // knight has to get the same style each time.
      const StyleRules::BotStyle b = StyleRules::bot_style(k.name, ArenaRank::form());
      EXPECT_EQ(json_str(av.styles[i], "title"), b.title);
      EXPECT_EQ(json_str(av.styles[i], "frame"), b.frame);
      EXPECT_FALSE(av.styles[i].contains("ko"));
    }
  }
  // With no styles filled in, asking for an effect must give "" and not read past the end.
  av.styles.clear();
  EXPECT_EQ(av._my_fx("ko"), "");
}

TEST(ArenaSteps, StepsComeEveryStrideAndRustleInABush) {
  struct Case {
    bool bush;
    double walk;
    const char* sound;
    float db;
  };
  for (const Case c : {Case{false, 6.0, "arena_step", -15.0f}, Case{true, 6.0, "arena_rustle", -11.0f}}) {
    ArenaHarness h;
    to_play(h);
    ArenaView& av = *h.av;
    Brawl::Hero& me = *av.my_hero();
    auto steps = [&] {
      int n = 0;
      // Name and volume both have to match, so a footstep at the rustle's volume would not count.
      for (const auto& s : h.fb->sounds) n += s.name == c.sound && s.db == c.db;
      return n;
    };
    // Standing still sets the timer back, so the count below starts from a known 0.05 s.
    me.walk = {};
    av._sync_all(DT);
    EXPECT_DOUBLE_EQ(av._step_t, 0.05) << "standing, the first step waits 0.05 s";
    me.walk = {0.0f, float(c.walk)};
    me.in_bush = c.bush;
    // The run up to play may have left steps of its own among the sounds, so only those added from
    // here are counted.
    const int before = steps();
    // Walking at speed 6 until 1.1 s: the first at 0.05 s, then every 0.31 s (0.36, 0.67, 0.98).
    for (int i = 0; i < 66; ++i) {
      me.walk = {0.0f, float(c.walk)};
      me.in_bush = c.bush;
      av._footsteps(DT);
    }
    EXPECT_EQ(steps() - before, 4) << c.sound;
  }
}

// ---- the aim guide ----------------------------------------------------------------

TEST(ArenaAim, EachShapeLaysItsGuideInItsColour) {
  struct Case {
    const char* kind;
    double n;
    const char* aim;
    double ammo;
    int lanes;
    bool ring, fan;
    Color col;
  };
  // Gold is for the super, white for an attack with a shot to spend, red for an attack with less
  // than one.
  const Color gold(1.0f, 0.8f, 0.25f, 0.55f), white(1, 1, 1, 0.46f), red(1.0f, 0.35f, 0.3f, 0.42f);
  // Nine shots show just 7 lanes, the limit. The thrust stays gold at 0 ammo because a super does
  // not look at it. A swing shows the fan alone, a lob one lane with its ring, a heal the ring
  // alone.
  const Case cases[] = {
      {"shot", 3, "attack", 3.0, 3, false, false, white}, {"shot", 9, "attack", 3.0, 7, false, false, white},
      {"shot", 1, "attack", 0.5, 1, false, false, red},   {"thrust", 1, "super", 0.0, 1, false, false, gold},
      {"dive", 1, "attack", 2.0, 1, false, false, white}, {"swing", 1, "attack", 2.0, 0, false, true, white},
      {"lob", 1, "attack", 2.0, 1, true, false, white},   {"heal", 1, "super", 2.0, 0, true, false, gold},
  };
  for (const Case& c : cases) {
    ArenaHarness h;
    to_play(h);
    ArenaView& av = *h.av;
    Brawl::Hero& me = *av.my_hero();
    Brawl::Move m;
    m.kind = c.kind;
    m.range = 8.0;
    m.n = c.n;
    m.spread = 8.0;
    m.width = 0.3;
    m.arc = 90.0;
    m.radius = 2.0;
    (std::string_view(c.aim) == "super" ? me.kit.super : me.kit.attack) = m;
    me.ammo = c.ammo;
    h.hud->aim_kind = c.aim;
    h.hud->aim = {0.0f, 1.0f};
    av._aim_show();
    int lanes = 0;
    // Lanes are kept and switched on or off, so the visible ones are counted and not the size of
    // the list.
    for (auto& l : av._aim_lanes) lanes += l->visible;
    EXPECT_EQ(lanes, c.lanes) << c.kind << " x" << c.n;
    EXPECT_EQ(av._aim_ring->visible, c.ring) << c.kind;
    EXPECT_EQ(av._aim_fan->visible, c.fan) << c.kind;
    // The first lane's material is read even for the swing and the heal, which show no lane, so
    // the colour has to be set on it whatever the shape.
    EXPECT_EQ(av._aim_lanes.front()->material_override->albedo, c.col) << c.kind << " " << c.aim;
    // Nothing without an aim.
    h.hud->aim_kind.clear();
    av._aim_show();
    for (auto& l : av._aim_lanes) EXPECT_FALSE(l->visible);
  }
}

TEST(ArenaAim, ALobsRingLandsWhereTheBattleWouldThrowAndADiveIsUncut) {
  ArenaHarness h;
  to_play(h);
  ArenaView& av = *h.av;
  Brawl::Hero& me = *av.my_hero();
  Brawl::Move m;
  m.kind = "lob";
  m.range = 8.0;
  m.radius = 2.0;
  me.kit.attack = m;
  h.hud->aim_kind = "attack";
  // A half-pushed stick, so a ring drawn at full range would miss the expected place.
  h.hud->aim = {0.5f, 0.0f};
  av._aim_show();
  // The battle's own aiming gives the direction and strength, and the landing is 8 m times that
  // strength. The ring is held to the same sum, so guide and throw cannot drift apart unnoticed.
  const Brawl::Aim a = av.brawl->_aimed(me, h.hud->aim, 8.0);
  const Vec2 land = me.unit->pos + a.dir * float(8.0 * a.strength);
  EXPECT_NEAR(av._aim_ring->position.x, land.x, 1e-4);
  EXPECT_NEAR(av._aim_ring->position.z, land.y, 1e-4);
  EXPECT_FLOAT_EQ(av._aim_ring->scale.x, 2.0f);
  m.kind = "dive";
  me.kit.attack = m;
  av._aim_show();
  // The stick is still half pushed, yet the dive's lane runs the full 8 m.
  EXPECT_NEAR(av._aim_lanes.front()->scale.z, 8.0f, 1e-4);
}

// ---- the announcer ------------------------------------------------------------------

TEST(ArenaCalls, MarksAreUsedUpEvenWhenALaterRuleReplacesTheCall) {
  // by struck the blow, idx fell, and standing is how many knights are left after it.
  struct Step {
    int by, idx, standing;
    const char* want;  // "" for no call
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // -2 is neither a slot nor the -1 used for nobody, so who() can tell it from a real number.
  constexpr int P = -2;  // the player's index, whatever the battle gave it
  // The second step often matters more than the first: in the first case the player's own
  // knock-out brings no call, and the next knock-out by another must not be taken for first blood.
  const Case cases[] = {
      {"first blood by the player is silent and used up", {{P, 4, 15, ""}, {5, 6, 14, ""}}},
      {"first blood by another", {{4, 5, 15, "lk_first"}, {4, 6, 14, ""}}},
      {"ten then five", {{4, 5, 15, "lk_first"}, {4, 6, 10, "lk_left10"}, {4, 7, 5, "lk_left5"}}},
      {"busted at ten uses up ten", {{4, 5, 15, "lk_first"}, {4, P, 10, "busted"}}},
      {"top three while alive", {{4, 5, 15, "lk_first"}, {4, 6, 3, "lk_top3"}}},
  };
  for (const Case& c : cases) {
    ArenaHarness h;
    to_play(h, "last");
    ArenaView& av = *h.av;
    // The run up to play could have used marks or queued calls, so both start empty.
    av._said.clear();
    av._later.clear();
    // Numbers name the other knights, stepping over the player's slot.
    auto who = [&](int n) { return n == P ? av.player : (n >= av.player ? n + 1 : n); };
    for (Step s : c.steps) {
      s.by = who(s.by);
      s.idx = who(s.idx);
      const bool me_up = s.idx != av.player;
      int left = 0;
      // `standing` knights after the fall, the player among them unless it fell.
      for (auto& k : av.brawl->knights) {
        if (k->idx == av.player) {
          k->alive = me_up;
          continue;
        }
        // The others fill up what the player leaves: 15 standing with the player up means 14 more,
        // the fallen one passed over.
        k->alive = k->idx != s.idx && left < s.standing - (me_up ? 1 : 0);
        left += k->alive;
      }
      const size_t before = av._later.size();
      av._count_call(s.by, s.idx);
      if (*s.want) {
        ASSERT_EQ(av._later.size(), before + 1) << c.name;
        EXPECT_EQ(av._later.back().line, s.want) << c.name;
        // The wait is longer after the player's own blow; the calls expected in this table follow
        // another knight's, so 0.5 s is what they show.
        EXPECT_DOUBLE_EQ(av._later.back().t, s.by == av.player ? 1.5 : 0.5) << c.name;
      } else {
        EXPECT_EQ(av._later.size(), before) << c.name;
      }
    }
  }
  // After "busted" at ten, "lk_left10" never comes and "lk_top3" is never said.
  ArenaHarness h;
  to_play(h, "last");
  ArenaView& av = *h.av;
  // Used marks are written in by hand, as they stand after the "busted" case.
  av._said = {"first", "10"};
  av.my_hero()->alive = false;
  h.hud->watch_on = true;
  int left = 0;
  for (auto& k : av.brawl->knights) {
    // Three others are left, the number that would bring "lk_top3" if the player were still up.
    k->alive = k->idx != av.player && left < 3;
    left += k->alive;
  }
  const int by = av.player == 4 ? 5 : 4, fell = av.player == 6 ? 7 : 6;
  av._later.clear();
  av._count_call(by, fell);
  EXPECT_TRUE(av._later.empty());
  h.hud->watch_on = false;
  // With each mark free again, first blood would be due here; only the closed watch keeps it
  // quiet.
  av._said.clear();
  av._count_call(by, fell);
  EXPECT_TRUE(av._later.empty()) << "nothing while out and not watching";
}

// ---- heights --------------------------------------------------------------------------

TEST(ArenaHeights, FallHeightEasesDownFromFiftyEight) {
  ArenaHarness h;
  to_play(h, "last");
  Brawl::Hero& me = *h.av->my_hero();
  // The height is 58 * (falling / 2.2) ^ 1.35. Half the time left gives 58 * 0.392 = 22.75. Above
  // 2.2 s it goes on rising, up to 1.5 times the fall: 3.3 s gives 58 * 1.729 = 100.3, and 9 s
  // gives no more than that.
  const std::pair<double, double> cases[] = {{2.2, 58.0}, {1.1, 22.75}, {2.8, 80.3}, {3.3, 100.3}, {9.0, 100.3}};
  for (auto [falling, want] : cases) {
    me.falling = falling;
    EXPECT_NEAR(h.av->_fall_height(me), want, 0.05) << falling;
  }
}

// ---- the camera -----------------------------------------------------------------------

// The camera's pitch (degrees) and distance as placed.
std::pair<double, double> pose(const ArenaView& av) {
  // The kick is taken off along with the target, so what is left is the placed offset. The pitch
  // is the arcsine of its height over its length.
  const glm::vec3 off = av.cam->position - av.cam_target - av._kick;
  const double d = glm::length(off);
  return {glm::degrees(std::asin(off.y / d)), d};
}

TEST(ArenaCamera, AFallingKnightIsFramedCloseAndLowThenPulledBack) {
  ArenaHarness h;
  to_play(h, "last");
  ArenaView& av = *h.av;
  Brawl::Hero& me = *av.my_hero();
  // Shake would move the camera off its pose, so it is set to nothing before measuring.
  av._shake = 0.0f;
  me.falling = Brawl::LAND_FALL;
  // One frame is enough: during the fall the pose follows directly from the time left, with no
  // easing to wait for.
  av._camera_on(DT);
  auto [p0, d0] = pose(av);
  EXPECT_NEAR(p0, 26.0, 1e-3);
  EXPECT_NEAR(d0, 10.0, 1e-3);
  EXPECT_NEAR(av.cam_target.y, av._fall_height(me) + 0.6, 1e-3);
  // Just above 0, because 0 itself would mean the knight has landed and the fall's framing is
  // over.
  me.falling = 1e-7;
  av._camera_on(DT);
  auto [p1, d1] = pose(av);
  EXPECT_NEAR(p1, 56.0, 1e-3);
  EXPECT_NEAR(d1, 40.0, 1e-3);
  EXPECT_NEAR(av.cine_yaw, 0.0, 1e-4);
  // The fall ends at the battle camera's own distance, so the hand-over has no jump.
  EXPECT_FLOAT_EQ(av.cam_dist, 40.0f);
}

TEST(ArenaCamera, TheDuelIsFramedFiveMetresCloser) {
  ArenaHarness h;
  to_play(h, "last");
  ArenaView& av = *h.av;
  for (auto& k : av.brawl->knights) k->falling = 0.0;
  int left = 0;
  for (auto& k : av.brawl->knights) {
    // The counter is reached only for the others, since the player is accepted first; so exactly
    // one rival stays alive.
    k->alive = k->idx == av.player || left++ < 1;
  }
  // The distance eases over time, so ten seconds of frames let it settle.
  for (int i = 0; i < 600; ++i) av._camera_on(DT);
  EXPECT_NEAR(av.cam_dist, ArenaView::DIST - 5.0, 1e-2);
  av.brawl->knights[av.player == 0 ? 2 : 0]->alive = true;
  for (int i = 0; i < 600; ++i) av._camera_on(DT);
  EXPECT_NEAR(av.cam_dist, ArenaView::DIST, 1e-2);
}

TEST(ArenaCamera, ALargeGemsYardHoldsTheAimInsideInEachCorner) {
  ArenaHarness h;
  h.av->arena = "arena_caravan";
  to_play(h);
  ArenaView& av = *h.av;
  if (!av.large()) GTEST_SKIP() << "this yard is not a large one";
  const double aspect = av.cam->viewport_size.x / av.cam->viewport_size.y;
  // Half the width seen at the target: the tangent of half the field of view, times the distance,
  // times the aspect.
  const double side = std::tan(glm::radians(double(av.cam->fov)) / 2) * av._match_dist() * aspect;
  // The hold is the yard's half-size less a share of that width. When the view is wider than the
  // yard this would go negative, so it stops at 0 and the camera stays in the middle.
  const double hx = std::max(av.brawl->map.yard.x - ArenaView::HOLD_SIDE * side, 0.0);
  // The camera looks down at a slant, so the far and near edges have margins of their own; far is
  // toward -z.
  const double far = std::max(av.brawl->map.yard.y - ArenaView::HOLD_FAR, 0.0);
  const double near = std::max(av.brawl->map.yard.y - ArenaView::HOLD_NEAR, 0.0);
  Brawl::Hero& me = *av.my_hero();
  for (auto [sx, sy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
    // The knight stands right in the corner, beyond the hold on both axes, so each limit is put to
    // use.
    me.unit->pos = {float(sx * av.brawl->map.yard.x), float(sy * av.brawl->map.yard.y)};
    // Movement and the camera's lead are cleared, so nothing but the hold shifts the target.
    me.move = {};
    av._lead = {};
    for (int i = 0; i < 600; ++i) av._camera_on(DT);
    EXPECT_NEAR(av.cam_target.x, sx * hx, 1e-2) << sx << "," << sy;
    EXPECT_NEAR(av.cam_target.z, sy < 0 ? -far : near, 1e-2) << sx << "," << sy;
  }
}

TEST(ArenaCamera, TheVictoryPoseIsLowAndCloseAtOnePointSix) {
  ArenaHarness h;
  to_play(h, "last");
  ArenaView& av = *h.av;
  for (auto& k : av.brawl->knights) k->falling = 0.0;
  av.phase = "over";
  av._shake = 0.0f;
  // Crowning the player has to name it as both the winner and the one watched before the camera
  // can build its pose.
  av._crown(av.player);
  EXPECT_EQ(av._win, av.player);
  EXPECT_EQ(av._watch, av.player);
  const float before = av.cam_dist;
  // The show's time is set directly, so one camera frame gives the pose without playing up to it.
  av._win_t = 1.6;
  av._camera_on(DT);
  EXPECT_NEAR(av.cine_pitch, 6.0, 1e-6);
  EXPECT_NEAR(av.cine_dist, 10.5, 1e-6);
  EXPECT_EQ(av.cam_dist, before) << "the battle distance is kept to blend from";
  EXPECT_FLOAT_EQ(av.cam->far, 420.0f);
  // The winner turns toward the camera through the screen's own facing; the battle's stays.
  const auto facing = av.my_hero()->unit->facing;
  for (int i = 0; i < 200; ++i) av._camera_on(DT);
  // The difference is wrapped into half a turn either way, since two nearly equal angles can lie a
  // whole turn apart.
  EXPECT_NEAR(std::remainder(av._win_face - av.cine_yaw, m::TAU), 0.0, 0.02);
  EXPECT_EQ(av.my_hero()->unit->facing, facing);
}

TEST(ArenaCamera, WatchNextCirclesFromTheSlotAfterTheWatched) {
  ArenaHarness h;
  to_play(h, "last");
  ArenaView& av = *h.av;
  for (auto& k : av.brawl->knights) k->alive = false;
  for (int i : {0, 3, 9}) av.brawl->knights[size_t(i)]->alive = true;
  struct Case {
    int from, want;
  };
  // The search starts after the given slot and wraps, so 9 leads to 0. From -1, nobody watched, it
  // lands on 3 just as from 0. Slot 4 is out but still serves as a place to start, giving 9.
  for (const Case c : {Case{-1, 3}, {3, 9}, {9, 0}, {0, 3}, {4, 9}}) {
    av._watch = c.from;
    av.watch_next();
    EXPECT_EQ(av._watch, c.want) << "from " << c.from;
  }
  for (auto& k : av.brawl->knights) k->alive = false;
  // With no one left the search has to come to an end and leave the choice as it was.
  av._watch = 3;
  av.watch_next();
  EXPECT_EQ(av._watch, 3) << "unchanged when none lives";
}

TEST(ArenaCamera, AWatchedKnightsFallMovesTheCameraThatFrame) {
  ArenaHarness h;
  to_play(h, "last");
  ArenaView& av = *h.av;
  for (auto& k : av.brawl->knights) k->falling = 0.0;
  av.my_hero()->alive = false;
  Brawl::Hero& a = *av.brawl->knights[av.player == 2 ? 3 : 2];
  Brawl::Hero& b = *av.brawl->knights[av.player == 5 ? 6 : 5];
  // The knock-outs differ so that the choice of the next knight to watch has one clear answer.
  a.kos = 1;
  b.kos = 3;
  av._watch = a.idx;
  // Lets the camera settle on the first knight, so the move measured below is caused by its fall.
  for (int i = 0; i < 300; ++i) av._camera_on(DT);
  a.alive = false;
  const glm::vec3 was = av.cam_target;
  av._camera_on(DT);
  EXPECT_EQ(av._watch, b.idx) << "the one with the most knock-outs";
  const glm::vec3 to = MapView::v3(b.unit->pos, 0.6f);
  // The camera eases over, so after one frame it is asked to be nearer and not to have arrived.
  EXPECT_LT(glm::distance(av.cam_target, to), glm::distance(was, to));
}

// ---- hit-stop -----------------------------------------------------------------------

TEST(ArenaHitStop, ClampsGapsAndRefusals) {
  struct Ask {
    double after, secs;  // seconds of clock since the last ask, asked length
    double want_freeze;  // what _freeze holds afterwards (0 refused)
  };
  struct Case {
    const char* name;
    std::vector<Ask> asks;
  };
  // Lengths are held between 0.04 and 0.09 s. A new one needs a gap of more than 0.2 s and at most
  // 0.3 s since the last, but an ask in the same frame may still lengthen it.
  const Case cases[] = {
      {"too long is cut to 0.09", {{0.0, 0.2, 0.09}}},
      {"too short is raised to 0.04", {{0.0, 0.01, 0.04}}},
      {"0.2 s later is refused", {{0.0, 0.05, 0.05}, {0.2, 0.08, 0.0}}},
      {"0.3 s later is granted", {{0.0, 0.05, 0.05}, {0.3, 0.07, 0.07}}},
      {"two in a frame: the longer wins", {{0.0, 0.05, 0.05}, {0.0, 0.08, 0.08}}},
  };
  for (const Case& c : cases) {
    ArenaHarness h;
    to_play(h);
    ArenaView& av = *h.av;
    for (const Ask& a : c.asks) {
      // The clock sums frame lengths, as the frame does.
      for (int i = 0; i < int(std::lround(a.after / DT)); ++i) av._clock += DT;
      // Cleared before each ask, so a refusal reads as 0 and not as what an earlier ask left
      // behind.
      av._freeze = 0.0;
      av._hitstop(a.secs);
      EXPECT_NEAR(av._freeze, a.want_freeze, 1e-12) << c.name;
    }
  }
}

TEST(ArenaHitStop, HoldsNearActorsAndIsRefusedWherePunchIsOffOrTheKnightDives) {
  {
    ArenaHarness h;
    to_play(h);
    ArenaView& av = *h.av;
    // Old holds are wiped, so a knight out of reach can be expected at exactly 0.
    for (auto& [i, v] : av._views) v->still = 0.0f;
    UnitView& mine = *av._views.at(av.player);
    av.cam_target = mine.position;
    av._hitstop(0.06);
    EXPECT_FLOAT_EQ(mine.still, 0.06f);
    for (auto& [i, v] : av._views) {
      const glm::vec3 d = v->position - av.cam_target;
      // 256 is 16 m squared, measured flat on the ground with height left out.
      if (v->visible && d.x * d.x + d.z * d.z >= 256.0f) {
        EXPECT_EQ(v->still, 0.0f);
      }
    }
  }
  {
    ArenaHarness h(Json{{"punch", false}});
    to_play(h);
    h.av->_hitstop(0.06);
    EXPECT_EQ(h.av->_freeze, 0.0);
  }
  {
    ArenaHarness h;
    to_play(h, "last");
    // The opening fall is left running on purpose: it is what makes the hit-stop refuse.
    ASSERT_TRUE(h.av->diving());
    h.av->_hitstop(0.06);
    EXPECT_EQ(h.av->_freeze, 0.0) << "not while diving";
  }
}

// ---- cheers and the clearest side -------------------------------------------------------

TEST(ArenaShow, ClearSideIsTheDefaultInTheOpenAndTurnsAwayFromASolid) {
  ArenaHarness h;
  to_play(h);
  ArenaView& av = *h.av;
  // Open ground: a bare map, the crates and jars cleared away.
  for (auto& p : av.brawl->heroes)
    if (p->is_prop()) p->alive = false;
  // With an empty map and the props out, no solid is left near the spot, so the default yaw of 0
  // must come back.
  av.brawl->map = MapData();
  const Vec2 open{3.0f, -2.0f};
  EXPECT_EQ(av._clear_side(open), 0.0);
  // A camel right behind the default side stands in for a wall.
  av.brawl->caravan = true;
  // The caravan is switched on and not yet gone, so its camels count as standing in the yard.
  av.brawl->van_gone = false;
  Brawl::Camel c;
  // 5 m toward +z, the way yaw 0 points.
  c.pos = open + Vec2(0.0, 5.0);
  av.brawl->camels = {c};
  const double y = av._clear_side(open);
  EXPECT_NE(y, 0.0);
  // The turn may go to either side, so its size is checked: at least half a radian.
  EXPECT_GE(std::abs(y), 0.5);
}

TEST(ArenaShow, TheWinningSideCheersAndOnlyTheNamedLastKnightGetsTheShow) {
  struct Case {
    const char* mode;
    int winner;  // a team in gems, a knight in the others (relative to the player: 0 the player)
    int cheers;
    bool show;
  };
  // In gems a whole side of three cheers but no single knight gets the show. A duo's two cheer and
  // the named one gets it. A winner of -1, nobody, brings neither.
  const Case cases[] = {
      {"gems", 0, 3, false},
      {"last", 0, 1, true},
      {"duo", 0, 2, true},
      {"last", -1, 0, false},
  };
  for (const Case& c : cases) {
    ArenaHarness h;
    to_play(h, c.mode);
    ArenaView& av = *h.av;
    for (auto& k : av.brawl->knights) k->falling = 0.0;
    // Hops left from the battle would count as cheers, so they are cleared first.
    for (auto& [i, v] : av._views) v->_hop_h = 0.0f;
    // The winner is a team number in gems and a knight's slot elsewhere, so the player is turned
    // into whichever the mode uses.
    const int winner = c.winner < 0 ? -1 : (std::string(c.mode) == "gems" ? av.my_team : av.player);
    av._crown(winner);
    int cheered = 0;
    for (auto& [i, v] : av._views) cheered += v->_hop_h > 0.0f;
    EXPECT_EQ(cheered, c.cheers) << c.mode;
    EXPECT_EQ(av._win >= 0, c.show) << c.mode;
    if (c.show) {
      EXPECT_EQ(av._win, av.player) << c.mode;
    }
  }
}

TEST(ArenaShow, ABadHeroIndexFromTheWireDoesNothingButLogOnce) {
  ArenaHarness h;
  to_play(h, "last");
  ArenaView& av = *h.av;
  std::vector<std::string> lines;
  // Log lines are caught in a local list, so the sink is taken off again before that list goes out
  // of scope.
  log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  av._put_crown(3);
  // Three bad indexes follow: one past the end, one negative, and one through the announcer.
  // Together they may log a single line.
  av._put_crown(9999);
  av._put_crown(-7);
  av._later.clear();
  av._count_call(2, 4096);
  log::set_sink({});
  EXPECT_EQ(av._crown_on, 3) << "the crown stays where it was";
  EXPECT_TRUE(av._later.empty());
  int bad = 0;
  for (const auto& l : lines) bad += l.find("bad hero index") != std::string::npos;
  EXPECT_EQ(bad, 1);
}

TEST(ArenaShow, AKnockedOutKnightIsFlungCrumblesAndIsFreed) {
  struct Case {
    Vec2 from;  // the blow's origin, relative to the knight
    bool random;
  };
  // The first blow comes from -z, so the knight must fly toward +z. The second comes from the
  // knight's own spot, which gives no direction, so only the distance can be checked.
  for (const Case c : {Case{{0.0f, -3.0f}, false}, Case{{0.0f, 0.0f}, true}}) {
    ArenaHarness h;
    to_play(h, "last");
    ArenaView& av = *h.av;
    for (auto& k : av.brawl->knights) k->falling = 0.0;
    const int idx = av.player == 3 ? 4 : 3;
    h.run(30);
    std::shared_ptr<UnitView> v = av._views.at(idx);
    av._views.erase(idx);  // the screen lets go of it first
    const glm::vec3 was = v->position;
    av.cam_target = was;
    // Sounds from the half second before are dropped, so the crumble counted below belongs to this
    // knock-out.
    h.fb->sounds.clear();
    av.fx->eye = was;
    av._to_sand(v, Vec2(was.x, was.z) + c.from, ArenaView::RED);
    // The screen's effects advance with the camera held on the knight.
    auto advance = [&](double secs) {
      for (int i = 0; i < int(secs / ArenaHarness::DT); ++i) av._advance_fx(ArenaHarness::DT);
    };
    // 0.45 s covers the whole flight: the knight is back on the ground, 2.6 to 3.6 m away.
    advance(0.45);
    const glm::vec3 d = v->position - was;
    const float far = glm::length(glm::vec2(d.x, d.z));
    EXPECT_GE(far, 2.6f - 1e-3f);
    EXPECT_LE(far, 3.6f + 1e-3f);
    EXPECT_NEAR(v->position.y, 0.0f, 1e-4f);
    if (!c.random) {
      EXPECT_GT(d.z, 2.5f) << "away from the blow";
    }
    int crumbles = 0;
    for (const auto& s : h.fb->sounds) crumbles += s.name == "arena_crumble" && s.db == -5.0f;
    EXPECT_EQ(crumbles, 1);
    advance(0.2);
    // The test still holds the view, so a missing parent shows that the screen has let it go.
    EXPECT_EQ(v->parent(), nullptr) << "squashed and freed";
  }
}

TEST(ArenaShow, TheCrownSitsOnOneHeroAtATime) {
  ArenaHarness h;
  to_play(h, "last");
  ArenaView& av = *h.av;
  av._put_crown(3);
  ASSERT_TRUE(av._crown_node);
  // The crown hangs under the hero's view and so moves with it.
  EXPECT_EQ(av._crown_node->parent(), av._views.at(3).get());
  // The old node is kept, so it can be seen to come off the first hero and not just be forgotten.
  auto first = av._crown_node;
  av._put_crown(5);
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(av._crown_node->parent(), av._views.at(5).get());
  // -1 means nobody and takes the crown off, while other bad indexes such as -7 leave it in place.
  av._put_crown(-1);
  EXPECT_FALSE(av._crown_node);
  EXPECT_EQ(av._crown_on, -1);
}

}  // namespace
}  // namespace qv
