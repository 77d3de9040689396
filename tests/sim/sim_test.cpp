// Squad battle: creation, the step frame, ending, ranking, events and the
// read-only questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "sim/sim.hpp"
#include "text/text.hpp"

namespace qv {
namespace {

Sim::Options opts_of(int squads) {
  Sim::Options o;
  o.squads = squads;
  return o;
}

// Every step up to the end, or at most `limit` steps.
int run(Sim& b, int limit) {
  int n = 0;
  while (!b.over && n < limit) {
    b.step(Defs::TICK);
    ++n;
  }
  return n;
}

// The number of squads is held between 2 and 10, so -3 and 1 give 2 and 15 gives 10. Solo
// overrules it: 8 squads asked for with solo set still give 1.
TEST(SimCreate, SquadCountIsClamped) {
  struct Case {
    int squads;
    bool solo;
    std::size_t want;
  };
  for (Case c : {Case{1, false, 2}, Case{15, false, 10}, Case{5, false, 5}, Case{-3, false, 2},
                 Case{8, true, 1}}) {
    Sim::Options o = opts_of(c.squads);
    o.solo = c.solo;
    Sim b(3, 0, o);
    EXPECT_EQ(b.squads.size(), c.want) << c.squads;
    for (std::size_t i = 0; i < b.squads.size(); ++i) {
      EXPECT_EQ(b.squads[i]->idx, int(i));
      EXPECT_EQ(b.squads[i]->color, Defs::SQUAD_COLORS[i]);
      // An assertion, not an expectation, since the next two lines read through the offer. A squad
      // starts with cards to choose from and no tier.
      ASSERT_TRUE(b.squads[i]->pending);
      EXPECT_FALSE(b.squads[i]->pending->options.empty());
      EXPECT_FALSE(b.squads[i]->pending->tier);
    }
  }
}

// The test finds the best answer by brute force and compares the battle's own choice with it, so
// the choice may be made in another way as long as its smallest gap is as good.
TEST(SimCreate, FewSquadsTakeTheSpawnsFarthestApart) {
  Sim ten(7, 0, opts_of(10));
  Sim four(7, 0, opts_of(4));
  Sim again(7, 0, opts_of(4));
  const auto& sp = four.map.spawns;
  ASSERT_EQ(sp.size(), 10u);
  // Best possible smallest gap over all 4-subsets.
  double best = 0.0;
  // Each m is a set of spawns, one bit per spawn: 1024 masks, of which the 210 with four bits set
  // are measured.
  for (uint32_t m = 0; m < 1024; ++m) {
    if (__builtin_popcount(m) != 4) continue;
    double gap = 1e9;
    for (int a = 0; a < 10; ++a)
      for (int c = a + 1; c < 10; ++c)
        if ((m >> a & 1) && (m >> c & 1)) gap = std::min(gap, sp[a].distance_to(sp[c]));
    best = std::max(best, gap);
  }
  double got = 1e9;
  for (int a = 0; a < 4; ++a)
    for (int c = a + 1; c < 4; ++c)
      got = std::min(got, four.squads[a]->pos.distance_to(four.squads[c]->pos));
  // Several sets may be equally good, so the gap is compared and not the spawns themselves.
  EXPECT_NEAR(got, best, 0.011);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(four.squads[i]->pos, again.squads[i]->pos);
  // Ten squads take every spawn once.
  std::set<std::pair<float, float>> seen;
  for (const auto& s : ten.squads) seen.insert({s->pos.x, s->pos.y});
  // Equal positions collapse in the set, so ten entries mean that no two squads share a spawn.
  EXPECT_EQ(seen.size(), 10u);
}

// A second generator with the same seed repeats the draws of creation. A draw added, dropped or
// moved there changes every battle a seed gives, and this test shows it.
TEST(SimCreate, DrawOrderOfCreation) {
  const int64_t seed = 77;
  Sim b(seed, 0, opts_of(10));
  Rng r{uint64_t(seed)};
  std::array<int, 10> order{};
  for (int i = 0; i < 10; ++i) order[std::size_t(i)] = i;
  // A shuffle from the top down with nine draws: place i swaps with one of the places 0 to i.
  // Squad k then stands on spawn order[k].
  for (int i = 9; i >= 1; --i) std::swap(order[std::size_t(i)], order[r.randi() % uint32_t(i + 1)]);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(b.squads[std::size_t(i)]->pos, b.map.spawns[std::size_t(order[std::size_t(i)])]);
  // First offers: three draws each (no owned fighters yet), squad by squad.
  for (int i = 0; i < 10 * 3; ++i) r.randi();
  // Camp monsters: angle, distance, facing, retarget; crates: facing, retarget.
  std::size_t draws = b.map.crates.size() * 2;
  // A camp of three monsters, for example, takes 3 * 4 = 12 draws.
  for (const auto& c : b.map.camps) draws += c.kinds.size() * 4;
  for (std::size_t i = 0; i < draws; ++i) r.randi();
  // The drawn values after the shuffle are thrown away, so equal states pin how many draws
  // creation makes, not what each is used for.
  EXPECT_EQ(b.rng.state(), r.state());
  // Solo keeps the first spawn of the same order.
  Sim::Options o;
  o.solo = true;
  Sim solo(seed, 0, o);
  ASSERT_EQ(solo.squads.size(), 1u);
  EXPECT_EQ(solo.squads[0]->pos, b.squads[0]->pos);
}

// Names come from three sources: humans keep their own seats, friends fill the free seats in
// order, and bots take the rest. Seats 0 and 3 are human here, so the friends land in 1 and 2.
TEST(SimCreate, NamesHumansAndFriends) {
  T::set_lang("ar");
  Sim::Options o = opts_of(6);
  // Drawn with the battle's own seed, so these are names the bots could well get. The human and
  // friend names are taken from them to force a clash that the bots must avoid.
  const auto names = Defs::match_names(11, 20, "");
  o.player_name = names[0];
  o.friends = {"Zed", names[2]};
  Sim::Human h1;  // no name: the local word for "you"
  Sim::Human h2;
  h2.name = names[1];
  o.humans = {{0, h1}, {3, h2}};
  Sim b(11, 0, o);
  // The entry in humans decides: without a name it gives the local word, even though player_name
  // is set.
  EXPECT_EQ(b.squads[0]->name, std::string(T::t("you")));
  EXPECT_FALSE(b.squads[0]->is_bot);
  EXPECT_EQ(b.squads[3]->name, names[1]);
  EXPECT_FALSE(b.squads[3]->is_bot);
  EXPECT_EQ(b.squads[1]->name, "Zed");
  EXPECT_EQ(b.squads[2]->name, names[2]);
  for (int i : {4, 5}) {
    EXPECT_TRUE(b.squads[i]->is_bot);
    EXPECT_NE(b.squads[i]->name, names[0]);
    EXPECT_NE(b.squads[i]->name, names[1]);
    EXPECT_NE(b.squads[i]->name, names[2]);
  }
}

TEST(SimCreate, MapClockAndCreationEvents) {
  Sim b(1, 0, opts_of(10));
  EXPECT_DOUBLE_EQ(b.match_time, Defs::MATCH_TIME);
  EXPECT_DOUBLE_EQ(b.storm_radius, b.map.half);
  std::size_t camp_monsters = b.map.crates.size();
  for (const auto& c : b.map.camps) camp_monsters += c.kinds.size();
  ASSERT_EQ(b.monsters.size(), camp_monsters);
  // Creation writes one event per camp monster and crate, in the order of b.monsters, and nothing
  // else.
  ASSERT_EQ(b.events.size(), camp_monsters);
  for (std::size_t i = 0; i < b.events.size(); ++i) {
    EXPECT_EQ(b.events[i].keys(), (std::vector<std::string>{"t", "id", "def"}));
    EXPECT_EQ(b.events[i].num_i("id"), b.monsters[i]->id);
  }
  // Crates are created after the camps, so they fill the end of the list.
  for (std::size_t i = 0; i < b.map.crates.size(); ++i)
    EXPECT_EQ(b.monsters[b.monsters.size() - 1 - i]->team, Sim::TEAM_CRATE);
  EXPECT_EQ(b.chests.size(), b.map.chests.size());
  EXPECT_EQ(b.caches.size(), b.map.caches.size());
  // A map with its own clock keeps it.
  Sim::Options o = opts_of(2);
  o.map = "deera";
  Sim d(1, 0, o);
  // A map whose match_time is 0 or less has no clock of its own and gets the default.
  EXPECT_DOUBLE_EQ(d.match_time, d.map.match_time > 0 ? d.map.match_time : Defs::MATCH_TIME);
}

// Levels are held between 1 and MAX_LEVEL when they are looked up, and a fighter without an entry
// has level 1.
TEST(SimCreate, OptionsAreCopiedAndLevelsClamped) {
  Sim::Options o = opts_of(3);
  o.levels = {{"rami", 99}, {"sayyaf", 0}};
  o.allowed = {"rami", "nobody", "sayyaf", "rami"};
  o.bot_level = -4;
  o.team_levels = std::map<int, int>{{2, 77}};
  const Sim::Options kept = o;
  Sim b(5, 0, o);
  EXPECT_EQ(b._level_of(0, "rami"), Defs::MAX_LEVEL);
  EXPECT_EQ(b._level_of(0, "sayyaf"), 1);
  EXPECT_EQ(b._level_of(0, "faris"), 1);
  EXPECT_EQ(b._level_of(1, "faris"), 1);  // bot level -4 -> 1
  EXPECT_EQ(b._level_of(2, "faris"), Defs::MAX_LEVEL);
  // Unknown ids and repeats are dropped, and the rest keep their order.
  EXPECT_EQ(b.humans.at(0).allowed, (std::vector<std::string>{"rami", "sayyaf"}));
  // The raiders join as squad 3, behind squads 0 to 2, and their level of 500 is clamped as it is
  // stored. The entry goes into the battle's copy of the options, which is why the caller's map
  // must still have its one entry.
  b.add_raider("R", {{"rami", false}}, 500, b.squads[0]->pos);
  EXPECT_EQ(b.opts.team_levels->at(3), Defs::MAX_LEVEL);
  // The owner's record is untouched, so "play again" starts clean.
  EXPECT_EQ(o.team_levels->size(), kept.team_levels->size());
  EXPECT_EQ(o.levels.at("rami"), 99);
}

TEST(SimCreate, AllowedListOfUnknownIdsMeansEveryFighter) {
  Sim::Options o = opts_of(2);
  o.allowed = {"ghost", "phantom"};
  Sim b(9, 0, o);
  EXPECT_TRUE(b.humans.at(0).allowed.empty());
  // An empty list sets no limit, so the first offer has its full three cards instead of none.
  EXPECT_EQ(b.squads[0]->pending->options.size(), 3u);
}

TEST(SimCreate, SameSeedSameBattle) {
  Sim a(42, 0, opts_of(10)), b(42, 0, opts_of(10));
  EXPECT_EQ(a.signature(), b.signature());
  ASSERT_EQ(a.events.size(), b.events.size());
  for (std::size_t i = 0; i < a.events.size(); ++i)
    EXPECT_EQ(a.events[i].to_json(), b.events[i].to_json());
  Sim c(43, 0, opts_of(10));
  // Without this a signature that never changes would pass the checks above.
  EXPECT_NE(a.signature(), c.signature());
}

TEST(SimStep, EndsInTheStepThatReachesTheClock) {
  Sim b(1, 0, opts_of(2));
  b.match_time = 2.0;
  const int n = run(b, 1000);
  EXPECT_TRUE(b.over);
  EXPECT_GE(b.time, 2.0);
  // One step earlier the clock was still short of 2 s, so the battle ended in the first step that
  // reached it and not in a later one.
  EXPECT_LT(b.time - Defs::TICK, 2.0);
  // Adding 0.5 rounds to the nearest whole number; a bare cast could turn 59.999 into 59.
  EXPECT_EQ(n, int(b.time / Defs::TICK + 0.5));
  ASSERT_FALSE(b.events.empty());
  EXPECT_EQ(b.events.back().kind(), "over");
  EXPECT_EQ(b.events.back().size(), 1u);
  EXPECT_EQ(b.results, b.ranking());
  // Nothing at all afterwards, actions included.
  const double t = b.time;
  const std::size_t ev = b.events.size();
  // The signature stands for the state of the battle, so comparing it also catches changes that
  // write no event.
  const uint64_t sig = b.signature();
  b.step(Defs::TICK);
  b.choose(0, 0);
  b.reroll(1);
  b.set_move(0, {1.0f, 0.0f});
  EXPECT_EQ(b.time, t);
  EXPECT_EQ(b.events.size(), ev);
  EXPECT_EQ(b.signature(), sig);
}

TEST(SimStep, EndsWhenOneSquadIsLeftAndRanks) {
  Sim b(2, 0, opts_of(10));
  // Nine of the ten squads go out and squad 5 stays. The battle must run on after each of the
  // first eight.
  const std::vector<int> bust = {4, 0, 9, 1, 8, 2, 7, 3, 6};
  for (std::size_t k = 0; k < bust.size(); ++k) {
    Sim::Squad& s = *b.squads[bust[k]];
    s.alive = false;
    s.bust_time = b.time;
    // Squads are put out by hand here, so the order has to be recorded by hand as well: the
    // ranking reads it.
    b._bust_order.push_back(s.idx);
    b.step(Defs::TICK);
    EXPECT_EQ(b.over, k + 1 == bust.size()) << k;
  }
  // The survivor comes first, then the others from the last out to the first out: 5, then 6, 3, 7
  // and so on down to 4.
  const std::vector<int> want = {5, 6, 3, 7, 2, 8, 1, 9, 0, 4};
  EXPECT_EQ(b.results, want);
}

TEST(SimStep, RankingByGemsThenIndex) {
  Sim b(2, 0, opts_of(4));
  b.squads[0]->gems = 3;
  b.squads[1]->gems = 7;
  b.squads[2]->gems = 3;
  b.squads[3]->alive = false;
  b._bust_order = {3};
  // Squads 0 and 2 both hold 3 gems, so the lower index goes first. A squad that is out ranks
  // behind the living whatever they hold.
  EXPECT_EQ(b.ranking(), (std::vector<int>{1, 0, 2, 3}));
}

TEST(SimStep, SoloTrailAndTutorialEnding) {
  {
    Sim::Options o;
    o.solo = true;
    // A lone squad would end a normal battle at once. Solo runs on for these 3 s and ends only
    // when its one squad is out.
    Sim b(1, 0, o);
    run(b, 90);
    EXPECT_FALSE(b.over);
    b.squads[0]->alive = false;
    b._bust_order = {0};
    b.step(Defs::TICK);
    EXPECT_TRUE(b.over);
  }
  {
    Sim::Options o = opts_of(3);
    o.trail = true;
    Sim b(1, 0, o);
    b.match_time = 1.0;
    b.squads[1]->alive = false;
    b.squads[2]->alive = false;
    // Neither the clock of 1 s nor the single living squad ends a trail: all 120 steps run, which
    // makes 4 s.
    run(b, 120);
    EXPECT_FALSE(b.over);
    EXPECT_NEAR(b.time, 4.0, 1e-9);
  }
  {
    Sim::Options o = opts_of(2);
    o.tutorial = true;
    Sim b(1, 0, o);
    // One step from 49.99 would reach 50.02, but a tutorial's clock stops at 50, so the final
    // stretch never comes.
    b.time = 49.99;
    b.step(Defs::TICK);
    b.step(Defs::TICK);
    EXPECT_DOUBLE_EQ(b.time, 50.0);
    EXPECT_DOUBLE_EQ(b.remaining(), b.match_time - 50.0);
    EXPECT_FALSE(b.final_stretch());
  }
}

TEST(SimQuestions, HealthPowerAndPrice) {
  Sim b(1, 0, opts_of(2));
  Sim::Squad& s = *b.squads[0];
  // A squad without units must answer 0 and not divide zero by zero.
  EXPECT_EQ(b.squad_health(s), 0.0);
  EXPECT_EQ(b.squad_power(s), 0.0);
  for (const char* id : {"sayyaf", "faris", "rami", "saqqar"}) b._add_unit(s, id);
  s.units[0]->hp = s.units[0]->max_hp / 2;
  double hp = 0, max = 0;
  for (auto& u : s.units) hp += u->hp, max += u->max_hp;
  EXPECT_DOUBLE_EQ(b.squad_health(s), hp / max);
  struct Case {
    const char* mod;
    bool discount;
    int want;
  };
  // The plain price is 10 and the bargain makes it 6; a discount halves either, to 5 and 3.
  for (Case c : {Case{"", false, 10}, Case{"bargain", false, 6}, Case{"bargain", true, 3},
                 Case{"", true, 5}}) {
    b.mod = c.mod;
    s.discount = c.discount;
    EXPECT_EQ(b.price_for(s), c.want) << c.mod << c.discount;
  }
  b.mod = "";
  s.discount = false;
  s.coins = 9;
  EXPECT_FALSE(b.can_open(s));
  s.coins = 10;
  EXPECT_TRUE(b.can_open(s));
  s.coins = 0;
  // A key opens a chest without a single coin.
  s.keys = 1;
  EXPECT_TRUE(b.can_open(s));
}

TEST(SimQuestions, BonusesAreCachedBySignature) {
  Sim b(1, 0, opts_of(2));
  Sim::Squad& s = *b.squads[0];
  b._add_unit(s, "kashshaf");
  b._add_unit(s, "rami");
  const SquadBonuses& one = b.bonuses(s);
  EXPECT_GT(one.speed, 0.0);
  // Copied, because `one` refers to the cached record, which later calls may fill anew.
  const double speed = one.speed;
  // The same address shows that a second call with an unchanged squad builds nothing new.
  EXPECT_EQ(&b.bonuses(s), &one);
  s.units[0]->alive = false;  // the scout is out: the signature changes
  EXPECT_EQ(b.bonuses(s).speed, 0.0);
  s.units[0]->alive = true;
  EXPECT_DOUBLE_EQ(b.bonuses(s).speed, speed);
  // Two unfused scouts and a third to come count as one fused scout.
  b._add_unit(s, "kashshaf");
  const SquadBonuses after = b.bonuses_after(s, "kashshaf");
  const SquadBonuses fused = Defs::bonuses_of({{"kashshaf", true, 1}, {"rami", false, 1}});
  EXPECT_DOUBLE_EQ(after.speed, fused.speed);
}

TEST(SimEvents, RecordKeepsOrderAndTakesOwnersKeys) {
  Sim::Event e("hit");
  e.set("id", int64_t(4))
      .set("dmg", 12.5)
      .set("pos", Vec2(1.0f, 2.0f))
      .set("by", -3)
      .set("team", 0)
      .set("src", "");
  EXPECT_EQ(e.keys(), (std::vector<std::string>{"t", "id", "dmg", "pos", "by", "team", "src"}));
  e.set("dmg", 13.0);  // replacing keeps the place
  EXPECT_EQ(e.keys()[2], "dmg");
  EXPECT_DOUBLE_EQ(e.num("dmg"), 13.0);
  for (int i = 0; i < 8; ++i) e.set("extra" + std::to_string(i), i);
  // Seven keys, "t" included, and eight more make 15. The order must hold as the record grows,
  // since the JSON text below depends on it.
  EXPECT_EQ(e.size(), 15u);
  EXPECT_EQ(e.num_i("extra7"), 7);
  const Json j = e.to_json();
  EXPECT_EQ(
      j.dump(),
      R"({"t":"hit","id":4,"dmg":13.0,"pos":[1.0,2.0],"by":-3,"team":0,"src":"","extra0":0,"extra1":1,"extra2":2,"extra3":3,"extra4":4,"extra5":5,"extra6":6,"extra7":7})");
  const Sim::Event back = Sim::Event::from_json(j);
  // Going to JSON and back loses nothing, and the pair of numbers under "pos" can be read as a
  // vector again.
  EXPECT_EQ(back.to_json(), j);
  EXPECT_EQ(back.vec("pos"), Vec2(1.0f, 2.0f));
  EXPECT_EQ(back.str("missing", "none"), "none");
}

TEST(SimEvents, EveryKindWritesItsKeysInOrder) {
  Sim b(1, 0, opts_of(2));
  b.events.clear();
  Sim::Unit u;
  u.id = 5;
  u.def_id = "rami";
  Sim::Pickup p;
  p.id = 6;
  p.kind = "gem";
  const Vec2 at(1.0f, 2.0f);
  // These calls must stay in the order of the event_keys() table, because the loop below pairs
  // record i with row i. A new kind of event needs its call at the same place as its row.
  b.ev_join(u, 0);
  b.ev_fuse(u, 0);
  b.ev_die(u);
  b.ev_die_silent(u);
  b.ev_monster(u);
  b.ev_hit(u, 10.0, -3, "");
  b.ev_veteran(u);
  b.ev_stun(u);
  b.ev_slam(at, 2.0, "pot");
  b.ev_thrust(at, at);
  b.ev_heal_pulse(u);
  b.ev_rampage(0, at);
  b.ev_spell("fire", at, 3.6, 0);
  b.ev_power("dash", 0);
  b.ev_blast(at, 2.3, "quake");
  b.ev_warn_line(at, at, 1.0, 0.6);
  b.ev_warn_ring(at, 2.3, 1.0);
  b.ev_summon(at, 3.0);
  b.ev_boss(at);
  b.ev_event("runner", at, -1);
  b.ev_mine_open();
  b.ev_mine_boom();
  b.ev_flood(-1, 42.0);
  b.ev_flood_left();
  b.ev_drop(p);
  b.ev_pickup_gone(p);
  b.ev_collect("gem", 0, at, 1);
  b.ev_chest_open(2, -1);
  b.ev_chest_ready(2);
  b.ev_cache_ready(at, "glimmer");
  b.ev_cache_taken(at, "vortex");
  b.ev_bust(1, at, -9);
  const auto& table = Sim::event_keys();
  ASSERT_EQ(b.events.size() + 1, table.size());  // "over" comes from the end check
  std::set<std::string_view> kinds;
  for (std::size_t i = 0; i < b.events.size(); ++i) {
    std::vector<std::string> want = {"t"};
    for (auto k : table[i].second) want.emplace_back(k);
    EXPECT_EQ(b.events[i].keys(), want) << table[i].first;
    kinds.insert(b.events[i].kind());
  }
  kinds.insert("over");
  // There are fewer kinds than calls, since some forms share a name: a silent death is also a
  // "die" but has a key more.
  EXPECT_EQ(kinds.size(), 31u);
  EXPECT_EQ(b.events[13].kind(), "power");
  // Once over, the battle writes nothing more.
  b.match_time = 0.0;
  b.events.clear();
  b.step(Defs::TICK);
  ASSERT_TRUE(b.over);
  const std::size_t written = b.events.size();  // the clock's events of that step, then "over"
  // Both calls would normally write an event; after the end they must leave the list as it is,
  // with "over" last.
  b.ev_boss(at);
  b._add_unit(*b.squads[0], "rami");
  ASSERT_EQ(b.events.size(), written);
  EXPECT_EQ(b.events.back().kind(), "over");
}

// The signature starts with the number of units. For each unit it is multiplied by 131, then 4 *
// id is added, plus 2 if fused and 1 if alive. The large ids make it pass 64 bits on purpose:
// unsigned numbers wrap around there, while signed overflow would be undefined.
TEST(SimQuestions, BonusSignatureWrapsIn64Bits) {
  Sim::Squad s;
  for (int64_t id : {int64_t(1) << 60, int64_t(7), int64_t(1) << 61}) {
    auto u = std::make_shared<Sim::Unit>();
    u->id = id;
    u->fused = id == 7;
    s.units.push_back(u);
  }
  s.units[2]->alive = false;
  uint64_t want = 3;
  want = want * 131u + 4u * (uint64_t(1) << 60) + 1u;
  // Unit 7 is fused and alive: 28 + 2 + 1.
  want = want * 131u + 4u * 7u + 2u + 1u;
  want = want * 131u + 4u * (uint64_t(1) << 61);
  EXPECT_EQ(Sim::_bonus_sig(s), want);
}

// The online replica: its own creation, step, ranking and actions.
class Replica : public Sim {
 public:
  // NoSetup skips the usual creation, so the replica starts without monsters or events and adds
  // its own squad.
  Replica() : Sim(NoSetup{}) {
    auto s = std::make_shared<Squad>();
    s->idx = 0;
    squads.push_back(s);
  }
  // Doubled so that the override shows: a step of 0.5 must move the clock to 1.0.
  void step(double dt) override { time += 2 * dt; }
  const std::vector<int>& ranking() const override { return order; }
  void choose(int idx, int n) override { asked.emplace_back(idx, n); }
  std::vector<int> order = {0};
  std::vector<std::pair<int, int>> asked;
};

TEST(SimReplica, SubclassReplacesCreationStepRankingAndActions) {
  Replica r;
  // Called through the base type, as the calls must reach the overrides without the caller knowing
  // of the replica.
  Sim& b = r;
  EXPECT_TRUE(b.events.empty());
  EXPECT_TRUE(b.monsters.empty());
  b.step(0.5);
  EXPECT_DOUBLE_EQ(b.time, 1.0);
  r.order = {0, 3};
  EXPECT_EQ(b.ranking(), (std::vector<int>{0, 3}));
  b.choose(0, 2);
  EXPECT_EQ(r.asked.size(), 1u);
}

TEST(SimActions, BadInputIsHarmless) {
  Sim b(1, 0, opts_of(2));
  Sim::Squad& s = *b.squads[0];
  // A direction that is not a number becomes no movement, so NaN never gets into the positions.
  // One that is too long is cut to length 1, as with (3, 4) below.
  b.set_move(0, Vec2(std::nanf(""), 1.0f), true);
  EXPECT_EQ(s.move, Vec2());
  b.set_move(0, Vec2(3.0f, 4.0f));
  EXPECT_NEAR(s.move.length(), 1.0, 1e-6);
  // Squad numbers outside the battle, too high or negative, are ignored without a crash.
  b.set_move(17, Vec2(1.0f, 0.0f));
  b.choose(-2, 0);
  b.reroll(99);
  s.pending->options.clear();
  // With no card to take, choosing just closes the offer; the squad gets no unit and does not
  // count as started.
  b.choose(0, 0);
  EXPECT_FALSE(s.pending);
  EXPECT_FALSE(s.started);
  EXPECT_TRUE(s.units.empty());
  // The offer timer takes the same path.
  Sim c(1, 0, opts_of(2));
  c.squads[1]->pending->options.clear();
  c.squads[1]->pending->timer = 0.01;
  c.step(Defs::TICK);
  EXPECT_FALSE(c.squads[1]->pending);
}

// Entries of the wrong type are dropped one by one without losing the rest: the 5 among the
// fighters, the human "x" whose key is no number, and "yes", which is no boolean and leaves solo
// off.
TEST(SimCreate, OptionsFromJson) {
  const Json j = json_parse(R"({"humans": {"0": {"levels": {"rami": 30}, "allowed": ["rami", 5]},
                                            "1": {"name": "Lina"}, "x": {}},
                               "map": "oasis", "mod": "bargain", "squads": 4, "solo": "yes",
                               "bot_level": 3, "team_levels": {"2": 6}, "friends": ["A"]})");
  const Sim::Options o = Sim::Options::from_json(j);
  ASSERT_EQ(o.humans.size(), 2u);
  EXPECT_EQ(o.humans.at(0).levels.at("rami"), 30);
  EXPECT_EQ(o.humans.at(0).allowed, (std::vector<std::string>{"rami"}));
  EXPECT_EQ(*o.humans.at(1).name, "Lina");
  EXPECT_EQ(o.mod, "bargain");
  EXPECT_EQ(o.squads, 4);
  EXPECT_FALSE(o.solo);
  EXPECT_EQ(o.bot_level, 3);
  EXPECT_EQ(o.team_levels->at(2), 6);
  EXPECT_EQ(o.friends, (std::vector<std::string>{"A"}));
  Sim b(1, -1, o);
  EXPECT_EQ(b.squads.size(), 4u);
  EXPECT_EQ(b.squads[1]->name, "Lina");
  // Reading the options keeps the 30 as written; only the battle clamps it.
  EXPECT_EQ(b._level_of(0, "rami"), Defs::MAX_LEVEL);
  EXPECT_EQ(b.mod, "bargain");
  // Input that is no object at all gives the default options.
  EXPECT_EQ(Sim::Options::from_json(Json("junk")).squads, Defs::SQUAD_COUNT);
}

// The flag and the table are static and shared by all battles, so the test empties the table
// before and after and turns the flag off right after its one step.
TEST(SimStep, ProfilingTimesEveryPart) {
  Sim::prof().clear();
  Sim::prof_on = true;
  Sim b(1, 0, opts_of(4));
  b.step(Defs::TICK);
  Sim::prof_on = false;
  for (const char* k : {"events_storm", "grid", "squads", "monsters", "projectiles", "pickups",
                        "chests", "cleanup"})
    EXPECT_TRUE(Sim::prof().count(k)) << k;
  Sim::prof().clear();
}

}  // namespace
}  // namespace qv
