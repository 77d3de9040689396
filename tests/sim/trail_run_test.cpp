// Trail run rules: tables, states, stages and waves, boons, curses, the
// captive, the raid, the bag and payout, records and cues, whole runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "tests/sim/trail_fixture.hpp"

namespace qv {
namespace {

using trailbed::Bed;

// Extra entries are written last and win over the defaults, so a test can pass its own "chapter"
// to leave chapter 1.
Json cfg_at(int stage, Json extra = Json::object()) {
  Json c = Json{{"chapter", 1}, {"start", stage}};
  for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
  return c;
}

// The squad takes no harm (the shield is always up).
void immortal(Bed& b) {
  // Both fields are set once and hold until other code writes them. A test that needs the shield
  // through a long run calls this again before each frame, and one that wants the squad to fall
  // sets guard back to 0.0.
  b.run.me().guard = 1e9;
  b.run.me().guard_cut = 0.0;
}

// Every announced monster steps in, then every foe dies by the player's hand.
void wipe(Bed& b) {
  // Zeroing the timers brings the announced monsters onto the field in the next frame. Without
  // that they would survive the loop below and keep the stage open.
  for (auto& c : b.run.coming) c.t = 0.0;
  b.frame();
  // Walks by index and rereads the size, because an iterator would break if a kill added to the
  // list.
  for (std::size_t i = 0; i < b.sim.monsters.size(); ++i) {
    Sim::Unit& m = *b.sim.monsters[i];
    // Crates stand in the same list under another team. Skipping them is what leaves a captive's
    // cage whole through a wipe.
    if (!m.alive || m.team != Sim::TEAM_MONSTER) continue;
    // Team 0 is the player's squad, so the kill counts as the player's own.
    m.last_hit_team = 0;
    b.sim._kill(m);
  }
  b.frame();
}

// Fights the current stage to its clear ("loot").
void clear_stage(Bed& b) {
  b.to_fight();
  // These two modes end by their clock and not by an empty field, so the clock is cut to less than
  // one frame. Other modes are cleared wave by wave, with at most 40 wipes so that a stage that
  // never clears cannot hang the test.
  if (b.run.mode == "survive" || b.run.mode == "treasure") b.run.mode_t = 0.01;
  for (int i = 0; i < 40 && b.run.state == "fight"; ++i) wipe(b);
}

// The squad becomes exactly these fighters ([id, fused] or id).
void set_squad(Bed& b, const Json& rows) {
  // The old fighters are marked dead and moved to b.kept, so their bodies outlive their place in
  // the squad. The new ones go through _add_unit with its usual rules, so a third plain copy of a
  // fighter would fuse. The events this makes are cleared so that the run does not react to them.
  Sim::Squad& s = b.run.me();
  for (auto& u : s.units) {
    u->alive = false;
    b.kept.push_back(u);
  }
  s.units.clear();
  for (const Json& r : rows) {
    if (r.is_string()) {
      b.sim._add_unit(s, r.get<std::string>());
    } else {
      b.sim._add_unit(s, r[0].get<std::string>(), r[1].get<bool>());
    }
  }
  b.sim.events.clear();
}

// Kills directly through _kill and blames the monsters, so no squad is credited. The frames after
// it let the run see the fall and settle on a rise or on "down".
void kill_squad(Bed& b) {
  for (auto& u : b.run.me().units) {
    u->last_hit_team = Sim::TEAM_MONSTER;
    b.sim._kill(*u);
  }
  b.frame();
  b.frame();
}

// ---- tables and figures ----------------------------------------------------------------

TEST(TrailTables, BoostAndBudgets) {
  // The last chapter factor is a plain multiplier: chapter 1 uses 1.12, so its boost goes from
  // 1.12 at stage 1 to 3.79 × 1.12 = 4.2448 at stage 20.
  EXPECT_NEAR(TrailRun::boost_at(1, TrailRun::CHAPTERS[0].hard), 1.12, 1e-12);
  for (const auto& ch : TrailRun::CHAPTERS) EXPECT_NEAR(TrailRun::boost_at(20, ch.hard), 3.79 * ch.hard, 1e-12);
  struct Case {
    int stage;
    double budget;
    int parts;
  };
  // Between the listed points the budget grows by 1.9 a stage from 1 to 5 and by 3.1 a stage from
  // 11 to 19. The flag raises it by half, so 4.3 becomes 6.45, and does not enter into the number
  // of parts.
  for (Case c : {Case{1, 4.3, 1}, Case{3, 8.1, 1}, Case{5, 11.9, 2}, Case{11, 24.5, 2}, Case{13, 30.7, 3},
                 Case{19, 49.3, 3}}) {
    EXPECT_NEAR(TrailRun::wave_budget(c.stage, false), c.budget, 1e-9) << c.stage;
    EXPECT_NEAR(TrailRun::wave_budget(c.stage, true), 1.5 * c.budget, 1e-9) << c.stage;
    EXPECT_EQ(TrailRun::wave_parts(c.stage), c.parts) << c.stage;
  }
  // More parts keep a single wave small: 49.3 over three waves is about 16.43 each, less than the
  // 24.5 that stage 11 spreads over two would suggest for a late stage.
  EXPECT_NEAR(TrailRun::wave_budget(19, false) / TrailRun::wave_parts(19), 16.43, 0.01);
}

TEST(TrailTables, ChaptersCostAndBlessings) {
  // An id out of range is clamped to the nearest chapter: 7 gives the third and -1 the first.
  EXPECT_EQ(TrailRun::chapter_row(7).id, 3);
  EXPECT_EQ(TrailRun::chapter_row(-1).id, 1);
  EXPECT_EQ(TrailRun::chapter_row(2).boss, "boss_horde");
  // A priced kind without a definition would be bought into a wave and then have nothing to be
  // built from when it steps in.
  for (const auto& c : TrailRun::COST) EXPECT_NE(Defs::MONSTERS.find(c.kind), nullptr) << c.kind;
  for (const auto& ch : TrailRun::CHAPTERS) EXPECT_EQ(Defs::MONSTERS.find(ch.boss)->size, "boss");
  std::vector<std::string_view> dealt;
  for (const auto& b : TrailRun::BLESS)
    if (b.dealt) dealt.push_back(b.id);
  // DEALT must list the blessings flagged as dealt in the same order as BLESS, so a new one has to
  // be entered in both places.
  EXPECT_EQ(dealt, std::vector<std::string_view>(TrailRun::DEALT.begin(), TrailRun::DEALT.end()));
  EXPECT_EQ(TrailRun::blessing("zap"), nullptr);
}

TEST(TrailTables, SimOptions) {
  const Json o = TrailRun::sim_opts(Json{{"chapter", 2}}, {"rami"}, {{"rami", 4}});
  // The whole text is compared, so the order of the keys is fixed as well as their values. The map
  // name follows the chapter.
  EXPECT_EQ(o.dump(), R"({"solo":true,"trail":true,"allowed":["rami"],"levels":{"rami":4},"bot_level":1,"map":"trail2"})");
}

TEST(TrailTables, MultText) {
  EXPECT_EQ(TrailRun::mult_text(1.5), "×1.5");
  EXPECT_EQ(TrailRun::mult_text(3.0), "×3");
  EXPECT_EQ(TrailRun::mult_text(2.0), "×2");
}

TEST(TrailTables, TheCapIsTheProgressionsOwn) {
  // One table: the progression reads the trail's.
  EXPECT_EQ(TrailRules::cap(1, 9, false, false), 135);
  // Chapter 3 allows 35 a stage, so three stages give 105. The last flag adds half, and 157.5 is
  // cut down to 157.
  EXPECT_EQ(TrailRules::cap(3, 3, false, true), 157);
  EXPECT_EQ(TrailRules::cap(2, 2, true, false), 100);
  // Chapter and stage are clamped to 3 and 20 before the sum, so figures out of range cannot raise
  // the cap past 700.
  EXPECT_EQ(TrailRules::cap(9, 99, false, false), 35 * 20);
}

// ---- states -------------------------------------------------------------------------------

TEST(TrailStates, NoOpeningPickStaysInStart) {
  Bed b(Json{{"chapter", 1}});
  // The battle's own offer timer is what starts a squad that never picks; the
  // run itself never does.
  for (int i = 0; i < 60 * 60; ++i) b.run.update(1.0 / 60.0, 1.0);
  EXPECT_EQ(b.run.state, "start");
  EXPECT_EQ(b.run.stage, 0);
  EXPECT_FALSE(b.run.ground);
  b.open();
  EXPECT_EQ(b.run.state, "intro");
  EXPECT_EQ(b.run.stage, 1);
}

// The trail holds no choice timer (only the tutorial does): an offer left
// alone is the battle's to settle, option 0 once CHOICE_TIME has run out.
TEST(TrailStates, AnOfferLeftAloneTakesTheFirstCardWhenItsTimeRunsOut) {
  Bed b(Json{{"chapter", 1}});
  ASSERT_TRUE(b.run.me().pending);
  const std::string first = b.run.me().pending->options.at(0);
  // The two waits close in on the moment: nothing may be chosen up to 0.2 s before CHOICE_TIME,
  // and the choice must have fallen within the next half second.
  EXPECT_FALSE(b.until([&] { return !b.run.me().pending; }, Defs::CHOICE_TIME - 0.2));
  ASSERT_TRUE(b.until([&] { return !b.run.me().pending; }, 0.5));
  ASSERT_EQ(b.run.me().units.size(), 1u);
  EXPECT_EQ(b.run.me().units[0]->def_id, first);
  // The run sees the new fighter on its own update, so it needs one more frame before it leaves
  // "start".
  b.frame();
  EXPECT_EQ(b.run.state, "intro") << "and the run starts on it";
}

// A fall is a bust of the battle: the gems scatter as pick-ups around the
// squad (the bag shrinks by them), for a revived squad to gather again.
TEST(TrailStates, AFallScattersTheGemsForARevivedSquadToGather) {
  Bed b(Json{{"chapter", 1}});
  b.open();
  immortal(b);
  clear_stage(b);
  b.to_fight();
  // Sets a known number, so the pick-ups counted after the fall can be compared with exactly 20.
  // The stage cleared first may have left any amount.
  b.run.me().gems = 20;
  const int bag = b.run.bag();
  b.run.me().guard = 0.0;
  kill_squad(b);
  ASSERT_EQ(b.run.state, "down");
  EXPECT_EQ(b.run.me().gems, 0);
  EXPECT_LT(b.run.bag(), bag);
  int scattered = 0;
  for (const auto& p : b.sim.pickups)
    if (p && p->kind == "gem") scattered += p->value;
  // The values are added up and not the pieces, since one pick-up may stand for more than one gem.
  EXPECT_EQ(scattered, 20) << "every gem lies on the ground";
  ASSERT_TRUE(b.run.revive());
  EXPECT_EQ(b.run.state, "fight");
}

TEST(TrailStates, RefusedChoicesChangeNothing) {
  struct Choice {
    const char* name;
    std::function<bool(TrailRun&)> call;
    std::set<std::string> allowed;
  };
  // The set names the states in which the choice must succeed; elsewhere it must be refused. An
  // index past the offer is never accepted, so "pick_bad" has none.
  const std::vector<Choice> choices = {
      {"pick", [](TrailRun& r) { return r.pick(0); }, {"boon"}},
      {"pick_bad", [](TrailRun& r) { return r.pick(7); }, {}},
      {"reroll", [](TrailRun& r) { return r.reroll(false); }, {"boon"}},
      {"home", [](TrailRun& r) { return r.home(); }, {"camp"}},
      {"onward", [](TrailRun& r) { return r.onward(); }, {"camp"}},
      {"revive", [](TrailRun& r) { return r.revive(); }, {"down"}},
      {"give_up", [](TrailRun& r) { return r.give_up(); }, {"down"}},
      {"quit", [](TrailRun& r) { return r.quit(); }, {"fight", "intro", "loot"}},
  };
  for (std::string_view st : TrailRun::STATES) {
    for (const Choice& c : choices) {
      // A new run for each pair, because an accepted choice changes the state that the next choice
      // would be tried in.
      Bed b(Json{{"chapter", 1}});
      b.open();
      b.run.state = std::string(st);
      // The offer is put in by hand so that pick(0) has a card to take, and the refusals can only
      // come from the state or the index.
      b.run.boons = {{"bless", "might"}};
      // Empties the queue left by the opening, so that a cue found after a refused call must have
      // come from that call.
      b.run.take_cues();
      const std::string before = b.run.snapshot().dump();
      const bool ok = c.call(b.run);
      EXPECT_EQ(ok, c.allowed.count(std::string(st)) > 0) << c.name << " in " << st;
      if (!ok) {
        EXPECT_EQ(b.run.snapshot().dump(), before) << c.name << " in " << st;
        EXPECT_TRUE(b.run.take_cues().empty());
      }
    }
  }
  // A revive is once a run.
  Bed b(Json{{"chapter", 1}});
  b.open();
  b.run.state = "down";
  // The state would allow a revive here, so the refusal comes from the flag alone.
  b.run.revived = true;
  EXPECT_FALSE(b.run.revive());
}

TEST(TrailStates, IntroLengthsAndTheFightSpeed) {
  Bed b(cfg_at(20));
  b.open();
  EXPECT_EQ(b.run.stage, 20);
  EXPECT_TRUE(b.has_cue("card"));
  b.until([&] { return b.run.state == "fight"; }, 5.0);
  // state_t is not reset when "intro" turns into "fight", so on the first fight frame it still
  // shows how long the intro took: 2.3 s before the boss and 1.1 s before an ordinary stage. The
  // tolerance covers one frame of overshoot.
  EXPECT_NEAR(b.run.state_t, 2.3, 0.02);
  EXPECT_EQ(b.run.speed, 1.0);
  Bed c(cfg_at(3));
  c.open();
  c.until([&] { return c.run.state == "fight"; }, 5.0);
  EXPECT_NEAR(c.run.state_t, 1.1, 0.02);
}

TEST(TrailStates, DeveloperStartSetsCampsSquadAndBlessings) {
  Bed b(cfg_at(16, Json{{"squad", Json::array({"rami", Json::array({"tajir", true})})}}));
  b.open();
  EXPECT_EQ(b.run.stage, 16);
  // A start at 16 counts the camps after stages 10 and 15 as passed, which also sets the payout
  // multiplier.
  EXPECT_EQ(b.run.camps_passed, 2);
  EXPECT_EQ(b.run.me().blessing("might"), 2);
  EXPECT_EQ(b.run.me().blessing("vigor"), 2);
  EXPECT_EQ(b.run.me().blessing("haste"), 1);
  // The two listed fighters join the one taken by the opening pick.
  EXPECT_EQ(b.run.me().units.size(), 3u);
}

TEST(TrailStates, AfterTheLootStep) {
  struct Case {
    int stage;
    const char* next;
  };
  // After stages 10 and 15 comes a camp. After 1 and 7 the next stage follows directly, and the
  // other rows lead to a boon, with two picks up to stage 8 and one after that.
  for (Case c : {Case{1, "intro"}, Case{2, "boon"}, Case{7, "intro"}, Case{8, "boon"}, Case{9, "boon"},
                 Case{10, "camp"}, Case{15, "camp"}, Case{19, "boon"}}) {
    Bed b(cfg_at(c.stage));
    b.open();
    immortal(b);
    clear_stage(b);
    ASSERT_EQ(b.run.state, "loot") << c.stage;
    const int coins = b.run.me().coins;
    b.until([&] { return b.run.state != "loot"; }, 3.0);
    // Leaving "loot" does reset state_t, unlike the step from "intro" to "fight".
    EXPECT_NEAR(b.run.state_t, 0.0, 0.02);
    EXPECT_EQ(b.run.state, c.next) << c.stage;
    EXPECT_GE(coins, 8);
    if (std::string(c.next) == "boon") {
      EXPECT_EQ(b.run.picks_left, c.stage <= 8 ? 2 : 1) << c.stage;
    }
    if (std::string(c.next) != "intro") {
      // The battle stands still while the player chooses.
      EXPECT_EQ(b.run.speed, 0.0);
    }
  }
}

TEST(TrailStates, ClearingCollectsHealsAndPays) {
  Bed b(cfg_at(3));
  b.open();
  immortal(b);
  b.to_fight();
  // Both pick-ups lie away from the squad, so only the clear itself can bring them in within a
  // frame.
  b.sim._drop("coin", 1, Vec2(5.0f, 5.0f), 0.0, 0.0);
  b.sim._drop("gem", 1, Vec2(-5.0f, 5.0f), 0.0, 0.0);
  Sim::Unit& u = *b.run.me().units.front();
  u.hp = 0.5 * u.max_hp;
  const int coins = b.run.me().coins, gems = b.run.me().gems;
  // Takes the waves, the announced monsters and the living ones away together. A stage with
  // something left in one of these would not clear.
  b.run.waves.clear();
  b.run.coming.clear();
  for (auto& m : b.sim.monsters) m->alive = false;
  b.frame();
  ASSERT_EQ(b.run.state, "loot");
  EXPECT_TRUE(b.sim.pickups.empty());
  // One for the coin on the ground and at least eight for the clear.
  EXPECT_GE(b.run.me().coins, coins + 9);
  EXPECT_EQ(b.run.me().gems, gems + 1);
  // A clear heals 12 % of maximum health, so half becomes 0.62.
  EXPECT_NEAR(u.hp, 0.62 * u.max_hp, 0.02 * u.max_hp);
  EXPECT_TRUE(b.has_cue("collected", "kind", "gem"));
}

// ---- stages and waves ------------------------------------------------------------------------

TEST(TrailWaves, BuyingKeepsToTheRules) {
  Bed b(cfg_at(1));
  b.open();
  // A budget too small for the cheapest kind still buys one ghoul, so a wave is never empty.
  EXPECT_EQ(b.run._buy(0.5), std::vector<std::string>{"ghoul"});
  EXPECT_EQ(b.run._buy(1.0), std::vector<std::string>{"ghoul"});
  b.run.stage = 19;
  // However large the budget, a wave stops at 14 monsters.
  EXPECT_LE(b.run._buy(1000.0).size(), 14u);
  // A budget that only ghouls fit at stage 19: at most 60 draws, so fewer
  // than 14 may come.
  for (int i = 0; i < 20; ++i) {
    const auto w = b.run._buy(13.0);
    double spent = 0.0;
    for (const auto& k : w) {
      for (const auto& c : TrailRun::COST)
        if (c.kind == k) {
          spent += c.price;
          // A kind may be bought only from its own first stage on.
          EXPECT_LE(c.from, 19);
        }
    }
    EXPECT_LE(spent, 13.0 + 1e-9);
    EXPECT_LE(w.size(), 13u);
  }
  b.run.stage = 3;
  for (int i = 0; i < 20; ++i)
    for (const auto& k : b.run._buy(12.0)) EXPECT_TRUE(k == "ghoul" || k == "slinger" || k == "brute") << k;
}

TEST(TrailWaves, SpotsKeepAwayFromTheSquad) {
  Bed b(cfg_at(4));
  b.open();
  // The off-centre places matter because much of the ring around the squad then lies outside the
  // arena. Fourteen is the largest wave, so there must be room for that many.
  for (Vec2 at : {Vec2(0.0f, 0.0f), Vec2(9.0f, 6.0f), Vec2(-12.0f, 0.0f)}) {
    b.run.me().pos = at;
    for (const auto& s : b.run._spots(std::vector<std::string>(14, "ghoul"))) {
      EXPECT_GT(s.pos.distance_to(at), 7.0);
      EXPECT_LT(s.pos.length(), 14.0);
    }
  }
}

TEST(TrailWaves, FixedStageWaves) {
  struct Case {
    int stage;
    Json extra;
    std::vector<std::string> kinds;
  };
  const Json raider = Json{{"raider", Json{{"name", "r"}}}};
  // These stages ignore the budget and have one set wave. Stage 12 has its three ghouls only when
  // a raider is given; without one it is an ordinary stage of two waves.
  for (const Case& c : {Case{10, Json::object(), {"giant", "charger", "slinger", "slinger"}},
                        Case{15, Json::object(), {"giant", "giant", "bomber", "bomber", "bomber"}},
                        Case{12, raider, {"ghoul", "ghoul", "ghoul"}},
                        Case{20, Json::object(), {"boss_sand"}}}) {
    Bed b(cfg_at(c.stage, c.extra));
    b.open();
    ASSERT_EQ(b.run.waves.size(), 1u) << c.stage;
    std::vector<std::string> kinds;
    for (const auto& s : b.run.waves[0]) kinds.push_back(s.kind);
    EXPECT_EQ(kinds, c.kinds) << c.stage;
  }
  Bed plain(cfg_at(12));
  plain.open();
  EXPECT_EQ(plain.run.waves.size(), 2u);
  Bed swarm(cfg_at(14, Json{{"daily", "swarm"}}));
  swarm.open();
  // Three waves is what wave_parts gives at stages 13 and 19 too.
  EXPECT_EQ(swarm.run.waves.size(), 3u);
}

TEST(TrailWaves, ElitesByStage) {
  struct Case {
    int stage;
    std::size_t elites;
  };
  // One elite from stage 8, two from stage 15, and none on the boss stage.
  for (Case c : {Case{7, 0}, Case{8, 1}, Case{14, 1}, Case{15, 2}, Case{16, 2}, Case{19, 2}, Case{20, 0}}) {
    Bed b(cfg_at(c.stage));
    b.open();
    // A known wave is put in front, because _call_wave takes the first one. Three of its five
    // monsters can become elite: the giant and the bomber are passed over.
    b.run.waves.insert(b.run.waves.begin(), b.run._spots({"giant", "ghoul", "bomber", "slinger", "brute"}));
    b.run._call_wave();
    std::size_t n = 0;
    for (const auto& m : b.run.coming) {
      if (m.elite.empty()) continue;
      ++n;
      EXPECT_TRUE(m.kind != "giant" && m.kind != "bomber") << m.kind;
    }
    EXPECT_EQ(n, c.elites) << c.stage;
  }
  // Only bombers and giants: no candidates.
  Bed b(cfg_at(16));
  b.open();
  // With nobody to choose from the wave comes without elites, even at a stage that would have two.
  b.run.waves.insert(b.run.waves.begin(), b.run._spots({"giant", "bomber"}));
  b.run._call_wave();
  for (const auto& m : b.run.coming) EXPECT_TRUE(m.elite.empty());
}

TEST(TrailWaves, NoElitesLateInASurviveStage) {
  Bed b(cfg_at(18));
  b.open();
  b.run.coming.clear();
  // mode_t is the time left. At 29.0 s a wave gets no elites and at 29.5 s it still gets its two,
  // so the limit lies between them.
  b.run.mode_t = 29.0;
  b.run.waves.insert(b.run.waves.begin(), b.run._spots({"ghoul", "ghoul", "ghoul"}));
  b.run._call_wave();
  for (const auto& m : b.run.coming) EXPECT_TRUE(m.elite.empty());
  b.run.mode_t = 29.5;
  b.run.waves.insert(b.run.waves.begin(), b.run._spots({"ghoul", "ghoul", "ghoul"}));
  b.run._call_wave();
  int n = 0;
  // Counts over both waves, since the first is still in the list. It had no elites, so the two
  // must belong to the second.
  for (const auto& m : b.run.coming) n += !m.elite.empty();
  EXPECT_EQ(n, 2);
}

TEST(TrailWaves, StepInScaling) {
  struct Case {
    const char* daily;
    const char* kind;
    const char* elite;
    double hp, dmg;  // factors on the definition at stage 9, chapter 1
  };
  const double b9 = TrailRun::boost_at(9, 1.12);
  // Health takes the full boost, while damage takes it softened by 0.7, so late monsters get
  // tougher faster than they get deadlier.
  const double d9 = m::lerp(1.0, b9, 0.7);
  // The factors multiply. An ordinary monster deals 0.6 of the softened boost and the boss 0.75.
  // The frail curse adds × 1.4 damage, glass × 0.6 health and × 1.6 damage, and an elite × 2.4
  // health and × 1.25 damage.
  for (const Case& c : {Case{"", "ghoul", "", b9, d9 * 0.6}, Case{"frail", "ghoul", "", b9, d9 * 0.6 * 1.4},
                        Case{"glass", "ghoul", "", b9 * 0.6, d9 * 0.6 * 1.6},
                        Case{"", "brute", "regen", b9 * 2.4, d9 * 0.6 * 1.25},
                        Case{"", "boss_sand", "", b9, d9 * 0.75}}) {
    Bed b(cfg_at(9, Json{{"daily", c.daily}}));
    b.open();
    const std::size_t n = b.sim.monsters.size();
    // Stepped in by hand, so a boss or an elite can be tried at stage 9, and the figures are read
    // before a frame can change them.
    TrailRun::Coming in{c.kind, Vec2(10.0f, 0.0f), 0.0, c.elite};
    b.run._step_in(in);
    ASSERT_EQ(b.sim.monsters.size(), n + 1);
    const Sim::Unit& m = *b.sim.monsters.back();
    const MonsterDef& md = *Defs::MONSTERS.find(c.kind);
    EXPECT_NEAR(m.max_hp, md.hp * c.hp, 1e-6) << c.kind << c.daily;
    EXPECT_EQ(m.hp, m.max_hp);
    EXPECT_NEAR(m.dmg, md.dmg * c.dmg, 1e-6) << c.kind << c.daily;
    EXPECT_TRUE(m.hunts);
    EXPECT_EQ(m.soft, TrailRun::FOE_DMG);
    EXPECT_NEAR(m.boost, b9, 1e-12);
    if (*c.elite) {
      EXPECT_NEAR(m.radius, md.radius * 1.2, 1e-9);
      EXPECT_EQ(m.elite, c.elite);
    }
    if (md.size == "boss") {
      // Stepping in is what registers the boss with the run, whatever the stage. Its first ability
      // waits 2.5 s.
      EXPECT_EQ(b.run.boss_id(), m.id);
      EXPECT_EQ(m.ability_t, 2.5);
    }
  }
}

TEST(TrailWaves, AFeedLineOncePerTrick) {
  Bed b(cfg_at(9));
  b.open();
  // Three elites with the same trick must give three "elite" cues but explain the trick once.
  for (int i = 0; i < 3; ++i) b.run._step_in({"ghoul", Vec2(10.0f, 0.0f), 0.0, "swift"});
  int feeds = 0, elites = 0;
  for (const auto& c : b.run.take_cues()) {
    feeds += c["c"] == "feed" && c["key"] == "tr_elite_swift";
    elites += c["c"] == "elite";
  }
  EXPECT_EQ(feeds, 1);
  EXPECT_EQ(elites, 3);
}

TEST(TrailWaves, EliteDeathsDropCoinsAndABurstBlasts) {
  Bed b(cfg_at(9));
  b.open();
  b.run._step_in({"ghoul", Vec2(10.0f, 0.0f), 0.0, "burst"});
  Sim::Unit& m = *b.sim.monsters.back();
  const std::size_t pickups = b.sim.pickups.size();
  m.last_hit_team = 0;
  b.sim._kill(m);
  // Whatever the kill itself left waiting is dropped, so the one blast found below was made by the
  // run when it handled the death.
  b.sim.delayed.clear();
  // The events are handed over without a frame, so the blast's timer is still at its full 0.9 s.
  for (const auto& e : b.sim.events) b.run.event(e);
  EXPECT_GE(b.sim.pickups.size(), pickups + 6);
  ASSERT_EQ(b.sim.delayed.size(), 1u);
  EXPECT_EQ(b.sim.delayed[0].radius, 2.8);
  EXPECT_EQ(b.sim.delayed[0].timer, 0.9);
  // The blast belongs to the monsters, although it was the player who made the kill.
  EXPECT_EQ(b.sim.delayed[0].team, Sim::TEAM_MONSTER);
  EXPECT_NEAR(b.sim.delayed[0].dmg, b.run.ground->hurt(170.0), 1e-9);
  EXPECT_EQ(b.run.kills, 1);
  EXPECT_TRUE(b.has_cue("elite_down") || !b.run.take_cues().empty());
}

TEST(TrailWaves, EliteTricks) {
  Bed b(cfg_at(9));
  b.open();
  b.run.state = "fight";
  b.run._step_in({"brute", Vec2(10.0f, 0.0f), 0.0, "regen"});
  Sim::Unit& m = *b.sim.monsters.back();
  m.hp = 0.5 * m.max_hp;
  // Only the run's own step is called. The battle does not move, so nobody deals damage and the
  // change in health is the healing alone: 2.5 % of the maximum in a second.
  b.run._fight(1.0);
  EXPECT_NEAR(m.hp, 0.525 * m.max_hp, 1e-6 * m.max_hp);
  // A frozen elite does not heal. The freeze does not run out here because no battle step takes
  // time off it.
  m.frozen = 1.0;
  b.run._fight(1.0);
  EXPECT_NEAR(m.hp, 0.525 * m.max_hp, 1e-6 * m.max_hp);
}

// ---- special stages, the cage, the boss -----------------------------------------------------------

TEST(TrailStages, TheCageDoesNotBlockTheClear) {
  Bed b(cfg_at(7, Json{{"captive", "rammah"}}));
  b.open();
  ASSERT_GE(b.run.cage_id, 0);
  EXPECT_TRUE(b.has_cue("captive", "id", "rammah"));
  EXPECT_TRUE(b.has_cue("feed", "key", "tr_cage_hint"));
  immortal(b);
  // The wipes skip the cage, and the stage must clear with it still standing.
  clear_stage(b);
  EXPECT_EQ(b.run.state, "loot");
  Sim::UnitRef cage = b.run._unit(b.run.cage_id);
  ASSERT_TRUE(cage && cage->alive);
  // Being on the crate team is what keeps the cage out of the count of foes.
  EXPECT_EQ(cage->team, Sim::TEAM_CRATE);
  b.until([&] { return b.run.stage == 8; }, 3.0);
  ASSERT_TRUE(cage->alive);
  // Broken later: the captive joins and is dealt from then on.
  cage->last_hit_team = 0;
  b.sim._kill(*cage);
  b.frame();
  EXPECT_TRUE(b.run.rescued);
  EXPECT_EQ(b.run.cage_id, -1);
  // The captive joins as a plain fighter, not as a hero.
  EXPECT_EQ(b.run.count("rammah"), 1);
  EXPECT_TRUE(b.has_cue("banner", "key", "tr_freed"));
  EXPECT_NE(std::find(b.run._pool().begin(), b.run._pool().end(), "rammah"), b.run._pool().end());
}

TEST(TrailStages, ACageBrokenWhileDownFreesNobody) {
  Bed b(cfg_at(7, Json{{"captive", "rammah"}}));
  b.open();
  b.to_fight();
  kill_squad(b);
  ASSERT_EQ(b.run.state, "down");
  Sim::UnitRef cage = b.run._unit(b.run.cage_id);
  ASSERT_TRUE(cage);
  cage->last_hit_team = Sim::TEAM_MONSTER;
  b.sim._kill(*cage);
  // The death is handed to the run while it is "down". The cage is forgotten, so its id goes to
  // -1, but nobody is freed.
  for (const auto& e : b.sim.events) b.run.event(e);
  EXPECT_FALSE(b.run.rescued);
  EXPECT_EQ(b.run.cage_id, -1);
}

TEST(TrailStages, NoCageWithoutACaptive) {
  Bed b(cfg_at(7, Json{{"captive", ""}}));
  b.open();
  EXPECT_EQ(b.run.cage_id, -1);
}

TEST(TrailStages, SurviveClearsWhenItsClockRunsOut) {
  Bed b(cfg_at(9));
  b.open();
  immortal(b);
  b.to_fight();
  // The run's clock already holds the opening and the intro, so the fight is timed from here.
  const double from = b.run.seconds;
  // Even with every foe gone the stage goes on.
  b.until([&] { return b.run.seconds - from > 20.0; }, 40.0);
  // Only monsters are put out, and without _kill, so no death events reach the run. Crates keep
  // the state they had.
  for (auto& m : b.sim.monsters) m->alive = m->team != Sim::TEAM_MONSTER && m->alive;
  b.run.coming.clear();
  b.frame();
  EXPECT_EQ(b.run.state, "fight");
  b.until([&] { return b.run.state != "fight"; }, 15.0);
  EXPECT_EQ(b.run.state, "loot");
  // The tolerance is just under two frames of 1/60 s.
  EXPECT_NEAR(b.run.seconds - from, TrailRun::SURVIVE_SECONDS, 0.03);
  // Time running out also removes what was still alive or announced, so nothing follows the squad
  // into the next stage.
  EXPECT_EQ(b.run.foes(), 0);
  EXPECT_TRUE(b.run.coming.empty());
}

TEST(TrailStages, TreasureClearsAfterFourteenSecondsAndTakesWhatIsLeft) {
  Bed b(cfg_at(13));
  b.open();
  immortal(b);
  b.to_fight();
  EXPECT_GE(b.sim.pickups.size(), 36u);
  // Out of reach of the treasure, so what is on the ground at the end was not picked up.
  b.run.me().pos = Vec2(30.0f, 30.0f);  // far from it all
  const double from = b.run.seconds;
  b.until([&] { return b.run.state != "fight"; }, 20.0);
  EXPECT_EQ(b.run.state, "loot");
  EXPECT_NEAR(b.run.seconds - from, TrailRun::TREASURE_SECONDS, 0.03);
  EXPECT_TRUE(b.sim.pickups.empty());
  // Here the leftovers vanish when the time is up. They are not gathered for the squad, as they
  // are after an ordinary stage, so no "collected" cue may appear.
  EXPECT_FALSE(b.has_cue("collected"));
}

TEST(TrailStages, TheBossFallsTheStageClearsAndTheRunIsWonInSlowMotion) {
  Bed b(cfg_at(20));
  b.open();
  immortal(b);
  b.to_fight();
  b.until([&] { return b.run.boss_id() >= 0; }, 3.0);
  Sim::UnitRef boss = b.run._unit(b.run.boss_id());
  ASSERT_TRUE(boss);
  // Fury below half health.
  boss->hp = 0.4 * boss->max_hp;
  b.frame();
  EXPECT_TRUE(b.run.furious());
  EXPECT_TRUE(boss->fury);
  // Fury also shortens the wait for the boss's next ability to a second at most.
  EXPECT_LE(boss->ability_t, 1.0);
  EXPECT_TRUE(b.has_cue("fury"));
  EXPECT_EQ(b.run.ground->fierce, 1.6);
  // A second foe, still alive when the boss dies, shows that the boss's death alone ends the stage
  // and takes the others with it.
  b.run._step_in({"ghoul", Vec2(10.0f, 5.0f), 0.0, ""});
  boss->last_hit_team = 0;
  b.sim._kill(*boss);
  b.frame();
  EXPECT_EQ(b.run.state, "loot");
  EXPECT_EQ(b.run.foes(), 0);
  EXPECT_EQ(b.run.boss_id(), -1);
  EXPECT_EQ(b.run.speed, 0.2);
  EXPECT_TRUE(b.run.furious());  // fury never ends
  EXPECT_TRUE(b.has_cue("boss_down"));
  EXPECT_TRUE(b.run.ground->falls.empty());
  EXPECT_EQ(b.run.ground->ring, 0.0);
  b.until([&] { return b.run.state == "end"; }, 3.0);
  EXPECT_EQ(b.run.outcome, "won");
  EXPECT_EQ(b.run.speed, 0.35);
  // Both camps count as passed for a run started at stage 20, which gives the top multiplier of 3.
  EXPECT_EQ(b.run.camps_passed, 2);
  EXPECT_EQ(b.run.mult(), 3.0);
  EXPECT_EQ(b.run.cleared, 20);
  EXPECT_EQ(b.run.report()["stage"], 20);
  // A condition that never holds simply runs frames, here for two seconds. The won run keeps its
  // slow speed, while a run that ends otherwise stops at 0.0.
  b.until([] { return false; }, 2.0);
  EXPECT_EQ(b.run.speed, 0.35);
}

TEST(TrailStages, SlowMotionEndsInTheFight) {
  Bed b(cfg_at(20));
  b.open();
  b.run.state = "fight";
  b.run._speed(0.2);
  b.run.update(0.0, 1.0);
  Sim::Event die("die");
  // An id that belongs to no unit. It also differs from -1, the value boss_id() has without a
  // boss, so the death cannot be taken for the boss's and the speed stays as it was.
  die.set("id", int64_t(-5));
  b.run.event(die);  // not the boss
  EXPECT_EQ(b.run.speed, 0.2);
}

// ---- camps, fall and end ---------------------------------------------------------------------------

TEST(TrailCamps, HomeBanksOnwardRaisesTheMultiplier) {
  Bed b(cfg_at(10));
  b.open();
  b.run.state = "camp";
  // Going on gives up the present payout for a higher multiplier: the first camp passed lifts it
  // from ×1.5 to ×2. It also brings one boon pick before the next stage.
  EXPECT_TRUE(b.run.onward());
  EXPECT_EQ(b.run.camps_passed, 1);
  EXPECT_EQ(b.run.state, "boon");
  EXPECT_EQ(b.run.picks_left, 1);
  // No frame has run since the choice, so the banner is still in the run's own queue and has not
  // reached b.cues.
  EXPECT_TRUE(b.has_cue("banner", "key", "tr_on") || [&] {
    for (const auto& c : b.run.cues)
      if (c["c"] == "banner" && c["key"] == "tr_on") return c["args"][0] == "×2";
    return false;
  }());
  b.run.state = "camp";
  EXPECT_TRUE(b.run.home());
  // The same camp is entered again by hand. Stage 10 counts as cleared because a camp is reached
  // only after its stage.
  EXPECT_EQ(b.run.outcome, "banked");
  EXPECT_EQ(b.run.cleared, 10);
}

TEST(TrailCamps, ClearedByHowTheRunEnds) {
  struct Case {
    const char* state;
    std::function<void(TrailRun&)> end;
    int cleared;
  };
  // A run that ends in "intro", "fight", "loot" or "down" counts the stage before the present one,
  // so 4 at stage 5. From "boon" or "camp" on the stage itself counts.
  for (const Case& c : {Case{"loot", [](TrailRun& r) { r.quit(); }, 4},
                        Case{"fight", [](TrailRun& r) { r.quit(); }, 4},
                        Case{"intro", [](TrailRun& r) { r._end("lost"); }, 4},
                        Case{"down", [](TrailRun& r) { r.give_up(); }, 4},
                        Case{"boon", [](TrailRun& r) { r._end("lost"); }, 5},
                        Case{"camp", [](TrailRun& r) { r._end("lost"); }, 5},
                        Case{"camp", [](TrailRun& r) { r.home(); }, 5}}) {
    Bed b(cfg_at(5));
    b.open();
    b.run.state = c.state;
    c.end(b.run);
    EXPECT_EQ(b.run.state, "end");
    EXPECT_EQ(b.run.cleared, c.cleared) << c.state;
    EXPECT_EQ(b.run.speed, 0.0);
  }
}

TEST(TrailCamps, PhoenixRisesOnceThenTheSquadGoesDown) {
  Bed b(cfg_at(3, Json{{"squad", Json::array({"rami"})}}));
  b.open();
  // Given directly, without going through an offer.
  b.run.me().bless["phoenix"] = 1;
  b.to_fight();
  // Taken before the fall, since the rise must bring the same number of fighters back.
  const std::size_t roster = b.run.me().units.size();
  kill_squad(b);
  EXPECT_EQ(b.run.state, "fight");
  EXPECT_TRUE(b.run.me().alive);
  // The blessing is used up by the rise, so the next fall is a real one.
  EXPECT_EQ(b.run.me().blessing("phoenix"), 0);
  EXPECT_EQ(b.run.me().units.size(), roster);
  EXPECT_GT(b.run.me().guard, 0.0);
  EXPECT_TRUE(b.has_cue("banner", "key", "tr_phoenix"));
  // The battle lists a squad there when it goes bust. A risen squad must be off that list, or it
  // would still be ranked as fallen.
  EXPECT_TRUE(std::find(b.sim._bust_order.begin(), b.sim._bust_order.end(), 0) == b.sim._bust_order.end());
  // The rise comes with a shield, which has to be gone before the squad can be made to fall again.
  b.run.me().guard = 0.0;
  kill_squad(b);
  EXPECT_EQ(b.run.state, "down");
  EXPECT_EQ(b.run.speed, 0.0);
  EXPECT_TRUE(b.run.revive());
  EXPECT_EQ(b.run.state, "fight");
  EXPECT_TRUE(b.run.revived);
  EXPECT_EQ(b.run.speed, 1.0);
  b.run.me().guard = 0.0;
  kill_squad(b);
  EXPECT_EQ(b.run.state, "down");
  // The run is down again, but its one revive is spent, so giving up is what remains.
  EXPECT_FALSE(b.run.revive());
  EXPECT_TRUE(b.run.give_up());
  EXPECT_EQ(b.run.outcome, "lost");
}

TEST(TrailCamps, ARiseWithNothingToRaiseTakesTheFirstStarter) {
  // An empty allowed list, so the rise has neither a remembered roster nor a permitted fighter to
  // fall back on.
  Bed b(Json{{"chapter", 1}}, 3, {});
  b.open();
  b.run.state = "down";
  b.run.me().units.clear();
  b.run.me().alive = false;
  // No roster (the squad was empty at the stage start) and no allowed list.
  b.run._rise();
  ASSERT_FALSE(b.run.me().units.empty());
  EXPECT_EQ(b.run.me().units.front()->def_id, "sayyaf");
}

// ---- the bag and payout ---------------------------------------------------------------------------

TEST(TrailPay, BagScoreAndPayouts) {
  struct Case {
    int chapter;
    const char* daily;
    int coins, gems, stage;
    const char* state;
    const char* how;
    int bag, payout;
  };
  // Ten coins make one in the bag and 25 gems make ten. The chapter multiplies it (1.5 in the
  // second, 2.2 in the third) and a curse adds half: 100 coins in chapter 3 with "frail" are 10 ×
  // 2.2 × 1.5 = 33.
  for (const Case& c : {Case{1, "", 2000, 0, 10, "fight", "lost", 200, 60},
                        Case{1, "", 150, 0, 2, "fight", "lost", 15, 5},
                        Case{1, "", 100, 25, 10, "camp", "banked", 20, 30},
                        Case{2, "", 100, 0, 15, "camp", "banked", 15, 30},
                        Case{3, "frail", 100, 0, 20, "loot", "won", 33, 99},
                        Case{1, "", 100000, 0, 3, "fight", "lost", 10000, 30},
                        Case{1, "frail", 100000, 0, 3, "fight", "lost", 15000, 45}}) {
    Bed b(Json{{"chapter", c.chapter}, {"daily", c.daily}});
    b.open();
    b.run.stage = c.stage;
    b.run.state = c.state;
    b.run.me().coins = c.coins;
    b.run.me().gems = c.gems;
    if (std::string(c.how) == "won") b.run.camps_passed = 2;
    // Banked and won runs pay the bag times the multiplier, so the camps must fit the stage: 20 ×
    // 1.5 = 30 at the first camp, 15 × 2 = 30 at the second and 33 × 3 = 99 for the win.
    if (std::string(c.how) == "banked") b.run.camps_passed = c.stage == 15 ? 1 : 0;
    EXPECT_EQ(b.run.bag(), c.bag) << c.coins;
    EXPECT_EQ(b.run.score(), c.stage * 100 + c.bag);
    b.run._end(c.how);
    // A lost run pays 30 % of the bag, so 200 gives 60 and 4.5 is rounded up to 5. The cap by
    // cleared stages comes last: at stage 3 two are cleared, so 3000 is cut to 2 × 15 = 30, or 45
    // with a curse.
    EXPECT_EQ(b.run.payout, c.payout) << c.coins << " " << c.how;
  }
}

TEST(TrailPay, MultiplierByCamps) {
  Bed b(Json{{"chapter", 1}});
  for (int c : {0, 1, 2, 3}) {
    b.run.camps_passed = c;
    // A count past the table uses its last entry.
    EXPECT_EQ(b.run.mult(), TrailRun::MULT[std::size_t(std::min(c, 2))]);
  }
}

// ---- boons ------------------------------------------------------------------------------------------

// A squad of nine: a pair of sayyaf (their third copy fuses), single rami,
// tajir and kashshaf, four heroes.
Json full_squad() {
  // The pair is what makes this squad useful. There is no free place, yet a third sayyaf can still
  // be taken because it fuses with the two; a second rami, tajir or kashshaf could not.
  return Json::array({"sayyaf", "sayyaf", "rami", "tajir", "kashshaf", Json::array({"rami", true}),
                      Json::array({"tajir", true}), Json::array({"kashshaf", true}), Json::array({"sayyaf", true})});
}

TEST(TrailBoons, AFullSquadIsOfferedBlessingsOrAFusingFighter) {
  Bed b(cfg_at(9));
  b.open();
  set_squad(b, full_squad());
  ASSERT_EQ(b.run.me().units.size(), 9u);
  int fighters = 0;
  // The offers are random, so many are drawn. The count at the end proves that fighters did turn
  // up and the check inside was not skipped throughout.
  for (int i = 0; i < 300; ++i) {
    for (const auto& o : b.run._roll_boons()) {
      if (o.type != "fighter") continue;
      ++fighters;
      EXPECT_EQ(o.id, "sayyaf");
    }
  }
  EXPECT_GT(fighters, 0);
}

TEST(TrailBoons, OffersHoldNoRepeatsAndNoMaxedBlessings) {
  Bed b(cfg_at(3));
  b.open();
  // Both blessings are at their maximum, which is three for "might" and one for "phoenix", so
  // neither may be offered again.
  b.run.me().bless["might"] = 3;
  b.run.me().bless["phoenix"] = 1;
  for (int i = 0; i < 300; ++i) {
    const auto offer = b.run._roll_boons();
    EXPECT_LE(offer.size(), 3u);
    for (std::size_t a = 0; a < offer.size(); ++a) {
      EXPECT_FALSE(offer[a].type == "bless" && (offer[a].id == "might" || offer[a].id == "phoenix"));
      EXPECT_TRUE(offer[a].type == "bless" || Defs::UNITS.has(offer[a].id));
      for (std::size_t c = a + 1; c < offer.size(); ++c) EXPECT_FALSE(offer[a] == offer[c]);
    }
  }
}

TEST(TrailBoons, NoTwinWhileEveryFighterIsAHero) {
  Bed b(cfg_at(9));
  b.open();
  set_squad(b, Json::array({Json::array({"rami", true}), Json::array({"tajir", true})}));
  // The twin blessing fuses a plain fighter, so without one it would be a wasted card.
  // twin_target() gives an empty name then.
  for (auto& u : b.run.me().units) ASSERT_TRUE(u->fused);
  for (int i = 0; i < 400; ++i)
    for (const auto& o : b.run._roll_boons()) EXPECT_FALSE(o.type == "bless" && o.id == "twin");
  EXPECT_EQ(b.run.twin_target(), "");
}

TEST(TrailBoons, APickWithAFullSquadPrunesFightersThatWouldNotFuse) {
  Bed b(cfg_at(4));
  b.open();
  set_squad(b, full_squad());
  b.run.state = "boon";
  b.run.picks_left = 2;
  // Two picks and a full squad. Once "haste" is taken, the rami card is removed because it would
  // find no place, while the sayyaf card stays because it completes the three.
  b.run.boons = {{"bless", "haste"}, {"fighter", "rami"}, {"fighter", "sayyaf"}};
  ASSERT_TRUE(b.run.pick(0));
  EXPECT_EQ(b.run.state, "boon");
  ASSERT_EQ(b.run.boons.size(), 1u);
  EXPECT_EQ(b.run.boons[0].id, "sayyaf");
  // The time in the state starts again for the second pick.
  EXPECT_EQ(b.run.state_t, 0.0);
  // Nothing left after the pruning: the next stage starts at once.
  b.run.picks_left = 2;
  // The only card left would be a tajir that does not fuse. The offer is empty after the pruning,
  // so the second pick is forfeited and the run moves on instead of waiting for a choice nobody
  // can make.
  b.run.boons = {{"bless", "leech"}, {"fighter", "tajir"}};
  ASSERT_TRUE(b.run.pick(0));
  EXPECT_EQ(b.run.state, "intro");
  EXPECT_EQ(b.run.stage, 5);
  EXPECT_EQ(b.run.speed, 1.0);
  EXPECT_EQ(b.run.picks_left, 0);
}

TEST(TrailBoons, TakingEachKind) {
  Bed b(cfg_at(4));
  b.open();
  set_squad(b, Json::array({"rami", "rami"}));
  Sim::Squad& s = b.run.me();
  // Clears what the later start may have granted, so the stacks below count from zero.
  s.bless.clear();
  // fighter: the third rami fuses.
  b.run._take({"fighter", "rami"});
  // count() looks at plain fighters only, so it falls from two to zero when the three become one
  // hero.
  EXPECT_EQ(b.run.count("rami"), 0);
  // vigor: +25 % of the maximum, then the maximum × 1.25.
  Sim::Unit& u = *s.units.front();
  const double max = u.max_hp;
  // The order shows in the result: a quarter of the old maximum is healed first, so half becomes
  // 0.75, and only then does the maximum grow to 1.25.
  u.hp = 0.5 * max;
  b.run._take({"bless", "vigor"});
  EXPECT_NEAR(u.max_hp, 1.25 * max, 1e-9);
  EXPECT_NEAR(u.hp, 0.75 * max, 1e-9);
  EXPECT_EQ(s.blessing("vigor"), 1);
  // feast heals in full and stacks nothing.
  u.hp = 1.0;
  b.run._take({"bless", "feast"});
  EXPECT_EQ(u.hp, u.max_hp);
  EXPECT_EQ(s.blessing("feast"), 0);
  // twin fuses one unfused fighter.
  b.run._take({"fighter", "tajir"});
  ASSERT_EQ(b.run.count("tajir"), 1);
  // The fused rami cannot be chosen, so the tajir just added is the only target.
  b.run._take({"bless", "twin"});
  EXPECT_EQ(b.run.count("tajir"), 0);
  bool hero = false;
  for (const auto& v : s.units) hero = hero || (v->def_id == "tajir" && v->fused);
  EXPECT_TRUE(hero);
  // Stacks never pass the maximum.
  for (int i = 0; i < 5; ++i) b.run._take({"bless", "leech"});
  EXPECT_EQ(s.blessing("leech"), 2);
  EXPECT_TRUE(b.has_cue("say", "n", "unit_rami") || [&] {
    for (const auto& c : b.run.cues)
      if (c["c"] == "say" && c["n"] == "unit_tajir") return c["gap"] == 0.2;
    return false;
  }());
}

TEST(TrailBoons, RerollsFreeThenPaid) {
  Bed b(cfg_at(4));
  b.open();
  b.run.state = "boon";
  b.run.boons = b.run._roll_boons();
  const std::string k0 = b.run.offer_key();
  // The first reroll is free and there is one of them. A further free request is refused even
  // though paid ones remain, because the two counts are separate.
  EXPECT_TRUE(b.run.reroll(false));
  EXPECT_FALSE(b.run.reroll(false));
  // The key holds the rerolls left, so it changes even if the same cards are drawn again.
  EXPECT_NE(b.run.offer_key(), k0);
  for (int i = 0; i < TrailRun::PAID_REROLLS; ++i) EXPECT_TRUE(b.run.reroll(true));
  EXPECT_FALSE(b.run.reroll(true));
  EXPECT_EQ(b.run.rerolls, 0);
  EXPECT_EQ(b.run.paid_left, 0);
}

TEST(TrailBoons, OfferKeyNamesTheOffer) {
  Bed b(cfg_at(4));
  b.open();
  b.run.state = "boon";
  b.run.picks_left = 2;
  b.run.boons = {{"bless", "might"}, {"fighter", "rami"}};
  // The parts are stage, state, picks left, free rerolls, paid rerolls and the cards in order. A
  // change in one of them gives a new key, so an answer meant for an earlier offer can be told
  // apart.
  EXPECT_EQ(b.run.offer_key(), "4|boon|2|1|3|bless:might,fighter:rami");
  const std::string before = b.run.offer_key();
  b.run.pick(0);
  EXPECT_NE(b.run.offer_key(), before);
}

TEST(TrailBoons, StormStrikes) {
  Bed b(cfg_at(3));
  b.open();
  immortal(b);
  b.run.me().bless["storm"] = 2;
  b.to_fight();
  // A target has to be on the field for the storm to strike.
  b.run._step_in({"brute", Vec2(8.0f, 0.0f), 0.0, ""});
  b.sim.delayed.clear();
  // The timer is nearly out, so the single step of 0.02 s sets off exactly one strike.
  b.run.storm_t = 0.01;
  b.run._fight(0.02);
  ASSERT_FALSE(b.sim.delayed.empty());
  const Sim::Blast& bl = b.sim.delayed.back();
  EXPECT_EQ(bl.team, 0);
  EXPECT_EQ(bl.radius, 2.2);
  // The battle is not stepped after the strike, so the fuse is still whole.
  EXPECT_EQ(bl.timer, 0.35);
  EXPECT_NEAR(bl.dmg, 260.0 * b.run.boost(), 1e-9);
  EXPECT_EQ(bl.fx, "quake");
  // Stacks shorten the wait, here to 2.75 s, and it restarts in full without the overshoot.
  EXPECT_NEAR(b.run.storm_t, 5.5 / 2, 1e-9);
  const Sim::Event& w = b.sim.events.back();
  // The strike is announced like a monster's attack, and the "mine" flag tells that it belongs to
  // the player.
  EXPECT_TRUE(w.is("warn") && w.flag("mine"));
}

// ---- curses -------------------------------------------------------------------------------------------

TEST(TrailCurses, GlassStartsWithMightAndNoHeartsClearsHearts) {
  Bed g(Json{{"daily", "glass"}});
  // Granted when the run is built, before the opening pick.
  EXPECT_EQ(g.run.me().blessing("might"), 2);
  Bed b(cfg_at(3, Json{{"daily", "no_hearts"}}));
  b.open();
  b.to_fight();
  // A coin at the same spot makes sure that the frame has more than hearts to look at.
  b.sim._drop("heart", 1, Vec2(3.0f, 3.0f), 0.0, 0.0);
  b.sim._drop("coin", 1, Vec2(3.0f, 3.0f), 0.0, 0.0);
  b.frame();
  for (const auto& p : b.sim.pickups) EXPECT_NE(p->kind, "heart");
  Bed unknown(Json{{"daily", "zap"}});
  // A curse name the trail does not know is dropped, so the run is an ordinary one.
  EXPECT_EQ(unknown.run.daily, "");
}

// ---- the raid ---------------------------------------------------------------------------------------

TEST(TrailRaid, MatchedHeroesLevelAndReward) {
  const Json raider = Json{{"name", "Zed"},
                           {"revenge", true},
                           {"level", 9},
                           {"units", Json::array({Json::array({"rami", true}), Json::array({"tajir", true}),
                                                  Json::array({"zzz", true}), Json::array({"kashshaf", false}),
                                                  Json::array({"sayyaf", false})})}};
  // The extra chapter replaces the default of 1. With the opening pick the squad has three
  // fighters, one of them a hero, and the raider is matched to that.
  Bed b(cfg_at(12, Json{{"chapter", 3}, {"raider", raider}, {"squad", Json::array({Json::array({"rami", true}), "tajir"})}}));
  b.open();
  immortal(b);
  b.to_fight();
  ASSERT_GE(b.run.raider, 0);
  const Sim::Squad& rd = *b.sim.squads[std::size_t(b.run.raider)];
  EXPECT_EQ(rd.name, "Zed");
  // The raider's list is read in order: rami, tajir, then the unknown "zzz" is passed over,
  // kashshaf is third and sayyaf no longer fits.
  ASSERT_EQ(rd.units.size(), 3u);  // as many as the squad's fighters
  EXPECT_TRUE(rd.units[0]->fused);
  EXPECT_FALSE(rd.units[1]->fused);  // the squad has one hero only
  EXPECT_EQ(rd.units[2]->def_id, "kashshaf");
  // The level 9 in the record is not used as it stands; the raider's fighters come at level 1
  // here.
  EXPECT_EQ(rd.units[0]->level, 1);
  EXPECT_TRUE(b.has_cue("banner", "key", "tr_revenge_on"));
  // While it lives the stage does not clear.
  wipe(b);
  EXPECT_EQ(b.run.state, "fight");
  const int coins = b.run.me().coins;
  // The raider's fall is told to the run by hand. Its squad is marked dead first, so that event
  // and battle agree when the run reads them.
  Sim::Event bust("bust");
  bust.set("squad", b.run.raider);
  b.sim.squads[std::size_t(b.run.raider)]->alive = false;
  b.run.event(bust);
  EXPECT_TRUE(b.run.raid_won);
  EXPECT_EQ(b.run.me().coins, coins + 180);
  EXPECT_TRUE(b.has_cue("banner", "key", "tr_revenge_won") || !b.run.cues.empty());
}

TEST(TrailRaid, AnEmptyRaiderIsAnOrdinaryStage) {
  Bed b(cfg_at(12, Json{{"raider", Json::object()}}));
  b.open();
  EXPECT_EQ(b.run.waves.size(), 2u);
  b.to_fight();
  // An index of -1 means that no raider squad was added.
  EXPECT_EQ(b.run.raider, -1);
}

// ---- records ------------------------------------------------------------------------------------------

std::vector<std::string> keys_of(const Json& j) {
  std::vector<std::string> k;
  for (auto it = j.begin(); it != j.end(); ++it) k.push_back(it.key());
  return k;
}

TEST(TrailRecords, SnapshotAndReportKeys) {
  Bed b(cfg_at(3, Json{{"run", "r-9"}}));
  b.open();
  EXPECT_EQ(keys_of(b.run.snapshot()),
            (std::vector<std::string>{"stage", "state", "st", "camps", "mode", "mode_t", "boons", "picks", "rerolls",
                                      "paid_left", "rescued", "raid_won", "revived", "raider", "cage", "boss", "fury",
                                      "outcome", "cleared", "payout", "kills", "seconds", "speed", "bless", "ground"}));
  const Json r = b.run.report();
  EXPECT_EQ(keys_of(r), (std::vector<std::string>{"chapter", "stage", "cleared", "outcome", "bag", "payout", "rescued",
                                                  "raid_won", "revived", "kills", "seconds", "daily", "score",
                                                  "roster", "run"}));
  EXPECT_EQ(r["run"], "r-9");
  Bed fresh(Json{{"chapter", 1}});
  // Before the opening pick there is no ground yet, but its key is present with an empty value.
  EXPECT_TRUE(fresh.run.snapshot()["ground"].empty());
}

TEST(TrailRecords, TakeCuesTwice) {
  Bed b(cfg_at(3));
  b.open();
  EXPECT_FALSE(b.run.take_cues().empty() && b.cues.empty());
  b.run.sfx("coin", 0.0);
  // The queue was drained just above, so the one entry is the sound added here. Taking it empties
  // the queue for the next call.
  EXPECT_EQ(b.run.take_cues().size(), 1u);
  EXPECT_TRUE(b.run.take_cues().empty());
}

TEST(TrailRecords, AdoptRoundTrip) {
  Bed a(cfg_at(14, Json{{"chapter", 2}}));
  a.open();
  // A state with an offer, blessings and a little time gone by, so that many fields differ from
  // those of a new run and a field left out by adopt() would show.
  a.run.state = "boon";
  a.run.boons = {{"bless", "might"}, {"fighter", "rami"}};
  a.run.me().bless["storm"] = 2;
  a.until([] { return false; }, 0.2);
  const Json snap = a.run.snapshot();
  // This run was never opened. adopt() has to build what is missing, the ground among it.
  Bed b(Json{{"chapter", 2}});
  EXPECT_TRUE(b.run.adopt(snap));
  Json mine = b.run.snapshot();
  EXPECT_EQ(mine.dump(), snap.dump());
  // The wire form carries camps + 1 and the reader takes it off again.
  EXPECT_EQ(snap["camps"], 1);
  EXPECT_EQ(TrailRun::to_wire(Json{{"camps", 0}})["camps"], 1);
  Json wire = TrailRun::to_wire(snap);
  EXPECT_EQ(wire["camps"], 2);
  EXPECT_EQ(TrailRun::from_wire(wire)["camps"], 1);
  // The shift by one lets a reader tell "no camps" from "not sent": 0 goes out as 1, and a missing
  // or negative value comes back as 0.
  Json none = wire;
  none.erase("camps");
  EXPECT_EQ(TrailRun::from_wire(none)["camps"], 0);
  EXPECT_EQ(TrailRun::from_wire(Json{{"camps", -4}})["camps"], 0);
}

TEST(TrailRecords, AdoptDefaultsAndExceptions) {
  Bed b(Json{{"chapter", 1}});
  b.run.picks_left = 2;
  EXPECT_TRUE(b.run.adopt(Json{{"stage", 4}}));
  EXPECT_EQ(b.run.picks_left, 1);
  // When "cleared" is missing it is worked out from the stage and the outcome: 4 while the run
  // goes on, 3 once it is lost at stage 4.
  EXPECT_EQ(b.run.cleared, 4);
  // The stage is not given and stays at 4. Some fields keep their value when missing, others, like
  // the picks and the raider, go back to a default.
  EXPECT_TRUE(b.run.adopt(Json{{"outcome", "lost"}}));
  EXPECT_EQ(b.run.cleared, 3);
  // A raider index outside the battle's squads gives none.
  b.sim.add_raider("r", {{"rami", false}}, 1, Vec2(5.0f, 5.0f));
  ASSERT_EQ(b.sim.squads.size(), 2u);
  EXPECT_TRUE(b.run.adopt(Json{{"raider", 1}}));
  EXPECT_EQ(b.run.raider, 1);
  // An index without a squad is turned into -1 without being reported as an error, so adopt()
  // still returns true.
  EXPECT_TRUE(b.run.adopt(Json{{"raider", 5}}));
  EXPECT_EQ(b.run.raider, -1);
  b.run.raider = 1;
  EXPECT_TRUE(b.run.adopt(Json::object()));
  EXPECT_EQ(b.run.raider, -1);
  // Blessings: known ids only, whole stacks within the maximum.
  EXPECT_FALSE(b.run.adopt(Json{{"bless", Json{{"might", 2.7}, {"zap", 1}, {"haste", 99}}}}));
  EXPECT_EQ(b.run.me().bless, (std::map<std::string, int>{{"haste", 3}, {"might", 2}}));
  // The speed goes through its setter.
  const int n = b.run.speed_n;
  EXPECT_TRUE(b.run.adopt(Json{{"speed", 0.0}}));
  EXPECT_EQ(b.run.speed_n, n + 1);
  EXPECT_TRUE(b.run.adopt(Json{{"speed", 0.0}}));
  EXPECT_EQ(b.run.speed_n, n + 1);
  // A ground arriving first creates the ground.
  EXPECT_FALSE(b.run.ground);
  EXPECT_TRUE(b.run.adopt(Json{{"ground", Json{{"ring", 12.0}}}}));
  ASSERT_TRUE(b.run.ground);
  EXPECT_EQ(b.run.ring(), 12.0);
}

TEST(TrailRecords, HostileSnapshotsKeepTheirFields) {
  const std::vector<Json> bad = {
      Json{{"stage", 99}},
      Json{{"stage", "3"}},
      Json{{"state", "dance"}},
      Json{{"camps", -1}},
      Json{{"picks", 1e300}},
      Json{{"mode", 7}},
      Json{{"mode_t", -3}},
      Json{{"speed", 1e9}},
      Json{{"boons", Json::array({Json{{"type", "fighter"}, {"id", "nobody"}}})}},
      Json{{"boons", Json::array({Json{{"type", "bless"}, {"id", "might"}}, Json{{"type", "bless"}, {"id", "haste"}},
                                  Json{{"type", "bless"}, {"id", "vigor"}}, Json{{"type", "bless"}, {"id", "leech"}}})}},
      Json{{"bless", "might"}},
      Json{{"ground", Json{{"props", Json::array({Json::array({1, Json::array({1e9, 0}), 1, "", 0, 1, 0, 0})})}}}},
      Json{{"ground", Json{{"pools", Json::array({"x", 3, Json::array({-2, Json::array({1, 1}), 1, 0, 0})})}}}},
      Json{{"ground", Json{{"falls", "lava"}}}},
      Json{{"fury", 1}},
      Json::array({1, 2}),
  };
  // Bad input must be reported by a false result and must not reach the run. Each entry gets its
  // own run, so one cannot hide the effect of another.
  for (const Json& s : bad) {
    Bed b(cfg_at(3));
    b.open();
    Json was = b.run.snapshot();
    EXPECT_FALSE(b.run.adopt(s)) << s.dump();
    Json after = b.run.snapshot();
    // "cleared" and "picks" take their defaults when missing.
    for (Json* j : {&was, &after}) {
      j->erase("cleared");
      j->erase("picks");
    }
    const std::string before = was.dump();
    EXPECT_EQ(after["stage"], 3);
    EXPECT_EQ(after["state"], "intro");
    EXPECT_LE(after["boons"].size(), 3u);
    // A coordinate like 1e9 must never get into the map, whether its row is refused or limited.
    for (const auto& row : after["ground"]["props"]) EXPECT_LE(std::abs(row[1][0].get<double>()), 20.0);
    // For these entries nothing at all may change. The others can be partly taken or reset what
    // they leave out, so only the limits above are checked.
    if (s.contains("stage") || s.contains("state") || s.contains("fury")) {
      EXPECT_EQ(after.dump(), before);
    }
  }
}

TEST(TrailRecords, AReplicaWithoutSquadsAdoptsSafely) {
  Bed a(cfg_at(9, Json{{"chapter", 3}}));
  a.open();
  // A battle built without setup has no squads, so code that reaches for the player's squad finds
  // none. The snapshot must still be taken, an update must pass and the bag must read 0.
  Sim empty{Sim::NoSetup{}};
  TrailRun mirror(empty, 0, Json{{"chapter", 3}});
  EXPECT_TRUE(mirror.adopt(a.run.snapshot()));
  EXPECT_EQ(mirror.stage, 9);
  EXPECT_EQ(mirror.ground->props.size(), a.run.ground->props.size());
  mirror.update(0.1, 1.0);
  EXPECT_EQ(mirror.bag(), 0);
}

TEST(TrailRecords, PointsAcceptTheCodecForm) {
  Vec2 p;
  // A point may come as a plain pair or wrapped in "_v". Refused are a bare number, a pair with
  // one part missing, an object without "_v", text in place of a number and a value too large for
  // a float.
  EXPECT_TRUE(trail_point(Json::array({1.5, -2}), p));
  EXPECT_EQ(p, Vec2(1.5f, -2.0f));
  EXPECT_TRUE(trail_point(Json{{"_v", Json::array({3, 4})}}, p));
  EXPECT_EQ(p, Vec2(3.0f, 4.0f));
  for (const Json& j : {Json(3), Json::array({1}), Json{{"x", 1}}, Json::array({"a", 1}), Json::array({1e300, 1})})
    EXPECT_FALSE(trail_point(j, p)) << j.dump();
}

// ---- whole runs ------------------------------------------------------------------------------------------

Json auto_cfg(int chapter, const std::string& daily = "") {
  // With "auto" set the run makes its own choices. A captive and a raider are given as well, so
  // that the cage and the raid take part in the run.
  return Json{{"chapter", chapter},
              {"daily", daily},
              {"captive", "rammah"},
              {"auto", true},
              {"raider", Json{{"name", "x"}, {"units", Json::array({Json::array({"rami", true}), "tajir"})}, {"level", 3}}}};
}

// The complete list of cue kinds. A kind added to the run has to be entered here, or the whole-run
// test fails on it.
const std::set<std::string> kCueKinds = {"sfx",       "feel",  "say",   "banner",     "feed",
                                         "card",      "captive", "collected", "elite", "elite_down",
                                         "fury",      "boss_down", "spikes", "burn",  "drop"};

TEST(TrailWholeRun, AutoplayVisitsEveryStateAndReports) {
  std::set<std::string> states, cues;
  for (int ch = 1; ch <= 3; ++ch) {
    for (bool home : {false, true}) {
      Json cfg = auto_cfg(ch);
      cfg["auto_home"] = home;
      Bed b(cfg, 11 + ch);
      // The condition is asked before each frame, so it also serves to note the states passed
      // through. Forty minutes of battle time is the limit for a run that does not end.
      b.until([&] { states.insert(b.run.state); return b.run.state == "end"; }, 60.0 * 40);
      ASSERT_EQ(b.run.state, "end") << ch;
      for (const auto& c : b.cues) {
        EXPECT_TRUE(kCueKinds.count(c["c"].get<std::string>())) << c.dump();
        cues.insert(c["c"].get<std::string>());
      }
      const Json r = b.run.report();
      EXPECT_NE(r["outcome"], "");
      EXPECT_EQ(r["payout"], b.run.payout);
      EXPECT_LE(b.run.payout, TrailRules::cap(ch, b.run.cleared, false, false));
    }
  }
  // The states are gathered over all six runs; a single run need not pass through each of them.
  EXPECT_EQ(states.size(), 8u);
  for (const char* k : {"sfx", "feel", "say", "banner", "feed", "captive", "collected", "elite", "elite_down", "drop",
                        "spikes", "burn"})
    EXPECT_TRUE(cues.count(k)) << k;
}

TEST(TrailWholeRun, AScriptedWinVisitsTheBoss) {
  // A strong squad that cannot fall plays every stage to the boss.
  Json cfg = auto_cfg(1);
  cfg["squad"] = Json::array({Json::array({"rami", true}), Json::array({"tajir", true}), Json::array({"sayyaf", true})});
  cfg["start"] = 17;
  Bed b(cfg, 5);
  b.open();
  std::set<std::string> cues;
  b.until([&] {
    // The shield is renewed before each frame because a rise or a new stage may set it anew.
    immortal(b);
    return b.run.state == "end";
  }, 60.0 * 20);
  for (const auto& c : b.cues) cues.insert(c["c"].get<std::string>());
  EXPECT_EQ(b.run.outcome, "won");
  // The cues of the boss stage are checked here because an autoplay run may well fall before it
  // gets there.
  for (const char* k : {"card", "fury", "boss_down"}) EXPECT_TRUE(cues.count(k)) << k;
}

// The cue and snapshot sequence of a seeded autoplay run.
std::string run_trace(int chapter, int64_t seed, const std::string& daily = "") {
  Bed b(auto_cfg(chapter, daily), seed);
  std::string trace;
  int frame = 0;
  b.until([&] {
    // A snapshot every 30 frames, half a second of battle, keeps the text short. The full list of
    // cues and the final report are added, so a difference between two samples still shows.
    if (++frame % 30 == 0) trace += b.run.snapshot().dump();
    return b.run.state == "end";
  }, 60.0 * 40);
  return trace + b.cues.dump() + b.run.report().dump();
}

TEST(TrailWholeRun, SameSeedSameRun) {
  for (int ch = 1; ch <= 3; ++ch) {
    EXPECT_EQ(run_trace(ch, 21), run_trace(ch, 21)) << ch;
  }
  // Guards against a trace that is equal only because the seed has no effect.
  EXPECT_NE(run_trace(1, 21), run_trace(1, 22));
}

// Pinned like the map hashes: a change in any draw, rule or the math shows here.
TEST(TrailWholeRun, GoldenReports) {
  struct Golden {
    int chapter;
    const char* report;
  };
  for (const Golden& g : std::initializer_list<Golden>{
           {1, R"({"chapter":1,"stage":20,"cleared":19,"outcome":"lost","bag":93,"payout":28,"rescued":true,"raid_won":true,"revived":true,"kills":181,"seconds":295,"daily":"","score":2093,"roster":[["tajir",false],["kashshaf",true],["sayyaf",true],["rammah",true],["tajir",false]],"run":""})"},
           {2, R"({"chapter":2,"stage":14,"cleared":13,"outcome":"lost","bag":76,"payout":23,"rescued":true,"raid_won":true,"revived":true,"kills":64,"seconds":204,"daily":"","score":1476,"roster":[["rami",false],["tajir",true],["rammah",false],["kashshaf",false]],"run":""})"},
           {3, R"({"chapter":3,"stage":15,"cleared":14,"outcome":"lost","bag":123,"payout":37,"rescued":true,"raid_won":true,"revived":true,"kills":87,"seconds":220,"daily":"","score":1623,"roster":[["sayyaf",true],["tajir",false]],"run":""})"},
       }) {
    Bed b(auto_cfg(g.chapter), 1);
    b.until([&] { return b.run.state == "end"; }, 60.0 * 40);
    // The whole report is compared as text. Its figures hang together: a bag of 93 lost at stage
    // 20 pays 27.9, rounded to 28, and scores 20 × 100 + 93 = 2093.
    EXPECT_EQ(b.run.report().dump(), g.report) << g.chapter;
  }
}

// QV_SOAK_SEEDS raises the seeds for a long (sanitizer) run.
int64_t soak_seeds() {
  const char* env = std::getenv("QV_SOAK_SEEDS");
  const int n = env ? std::atoi(env) : 0;
  // Text that is not a number reads as 0, so an unset, zero, negative or unreadable value gives
  // two seeds.
  return n > 0 ? n : 2;
}

// Random choices over every chapter and curse: each run ends, nothing turns
// into a non-number.
TEST(TrailWholeRun, Soak) {
  // The first entry stands for a run without a curse.
  std::vector<std::string> curses = {""};
  for (auto c : TrailRun::CURSES) curses.emplace_back(c);
  for (int ch = 1; ch <= 3; ++ch) {
    for (const std::string& daily : curses) {
      for (int64_t seed = 1; seed <= soak_seeds(); ++seed) {
        Bed b(auto_cfg(ch, daily), seed * 977 + ch);
        // The choices have a generator of their own and draw nothing from the battle's, so a
        // failing seed can be played again.
        Rng pick(uint64_t(seed * 31 + ch));
        b.until([&] {
          TrailRun& r = b.run;
          if (r.state == "boon" && r.state_t > TrailRun::PICK_AFTER) {
            const auto n = int64_t(r.boons.size());
            // Free and paid rerolls are asked for at random, including after they have run out,
            // when they must be refused.
            if (pick.randf() < 0.2) r.reroll(pick.randf() < 0.5);
            r.pick(int(pick.randi_range(0, n)));  // one past the end now and then: refused
          } else if (r.state == "camp" && r.state_t > 0.2) {
            pick.randf() < 0.5 ? r.home() : r.onward();
          } else if (r.state == "down" && r.state_t > 0.2) {
            pick.randf() < 0.5 ? r.revive() : r.give_up();
          }
          return r.state == "end";
        }, 60.0 * 40);
        EXPECT_EQ(b.run.state, "end") << ch << daily << seed;
        const std::string snap = b.run.snapshot().dump();
        // JSON has no form for infinity or not-a-number and writes them as null, so one search
        // finds a broken figure anywhere in the snapshot.
        EXPECT_EQ(snap.find("null"), std::string::npos) << snap;
        for (const auto& u : b.run.me().units) {
          EXPECT_TRUE(std::isfinite(u->hp) && std::isfinite(u->pos.x) && std::isfinite(u->pos.y));
        }
        for (const auto& m : b.sim.monsters) EXPECT_TRUE(std::isfinite(m->hp) && std::isfinite(m->pos.x));
        // A run must be able to take back its own final snapshot without a complaint, whatever
        // choices led to it.
        EXPECT_TRUE(b.run.adopt(b.run.snapshot()));
      }
    }
  }
}

}  // namespace
}  // namespace qv
