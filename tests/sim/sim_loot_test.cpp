// Squad battle: drops, pick-up priority and wants, collecting, chests with
// their price and refill, royal chests, glimmer and vortex caches.
#include <gtest/gtest.h>

#include "sim/sim.hpp"
#include "tests/sim/sim2_scene.hpp"

namespace qv {
namespace {

using namespace scene;

// Places pick-ups, chests and caches by hand in an emptied battle, runs one update or collect
// method directly and checks the squads, lists and events. The rest of the battle step does not
// run, so a change comes from that one method. A pick-up made by this helper starts at age 1.0,
// past the 0.45 s flight of a drop, so squads can pull it in at once. The returned reference is
// good while b.pickups holds the entry; after a collect or expiry it must not be used.
Sim::Pickup& lying(Sim& b, const char* kind, Vec2 at, std::string spell = "") {
  auto p = std::make_shared<Sim::Pickup>();
  p->id = b._next_id++;
  p->kind = kind;
  p->pos = at;
  p->age = 1.0;
  p->spell = std::move(spell);
  b.pickups.push_back(p);
  return *p;
}

TEST(Sim2Loot, DropsFlyOutToAClearPoint) {
  Sim b(61, 0, opts(2));
  clear(b);
  const Vec2 at(0.0, 0.0);
  Sim::PickupRef p = b._drop("spell", 1, at, 3.0, 1.0);
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->spell.empty());
  EXPECT_EQ(p->pos, at);
  // Velocity times the 0.45 s of flight gives the landing point. It has to lie about a metre or
  // more away and clear of obstacles.
  const Vec2 land = at + p->vel * 0.45;
  EXPECT_GE(land.distance_to(at), 0.99);
  EXPECT_FALSE(b.map.blocked(land, 0.29));
  const auto* e = last(b, "drop");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->keys(), (std::vector<std::string>{"t", "id", "kind"}));
  // This step brings the flight to 0.3 s. The next would reach 0.6 s, past the 0.45 s, and moves
  // the drop no further, so the position stays at 0.3 s of travel.
  b._update_pickups(0.3);
  EXPECT_NEAR(p->pos.x, at.x + p->vel.x * 0.3, 1e-4);
  b._update_pickups(0.3);  // landed: it flies no more
  EXPECT_NEAR(p->pos.x, at.x + p->vel.x * 0.3, 1e-4);
}

// Squad 1 stands 0.5 m from the coin and squad 0 stands 2 m away, so distance and index point to
// different squads.
TEST(Sim2Loot, TheLowerIndexGoesFirst) {
  Sim b(62, 0, opts(2));
  clear(b);
  add(b, 0, "faris");
  add(b, 1, "faris");
  const Vec2 at(0.0, 0.0);
  Sim::Pickup& coin = lying(b, "coin", at);
  place(b, 0, at + Vec2(2.0, 0.0));
  place(b, 1, at + Vec2(-0.5, 0.0));  // nearer, close enough to take it
  b._update_pickups(Defs::TICK);
  ASSERT_EQ(b.pickups.size(), 1u);
  // The pull is 16 m/s, about 0.533 m in one tick. The positive x shows that the coin goes toward
  // squad 0, away from the nearer squad.
  EXPECT_NEAR(coin.pos.x, 16.0 * Defs::TICK, 1e-4);
  EXPECT_EQ(sq(b, 1).coins, 0);
  for (int i = 0; i < 10; ++i) b._update_pickups(Defs::TICK);
  EXPECT_TRUE(b.pickups.empty());
  EXPECT_EQ(sq(b, 0).coins, 1);
  const auto* c = last(b, "collect");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->keys(), (std::vector<std::string>{"t", "kind", "squad", "pos", "value"}));
  // The removal is logged after the collect event, so a reader of the log learns who took the coin
  // before it vanishes.
  EXPECT_EQ(b.events.back().str("t"), "pickup_gone");
}

TEST(Sim2Loot, UnwantedPickUpsAreLeftOrPassedOn) {
  struct Case {
    const char* kind;
    const char* spell;
  };
  for (Case c : {Case{"heart", ""}, Case{"boot", ""}, Case{"spell", "fire"}}) {
    Sim b(63, 0, opts(2));
    clear(b);
    add(b, 0, "faris");
    Sim::Unit& hurt = add(b, 1, "faris");
    hurt.hp = 100.0;
    // One set-up serves the three cases: squad 0 has full health, the most boots and both spell
    // slots taken, while squad 1 is hurt and has room for a boot and a spell.
    sq(b, 0).boots = Defs::MAX_BOOTS;
    sq(b, 0).spell = "rage";
    sq(b, 0).spell2 = "heal";
    const Vec2 at(0.0, 0.0);
    place(b, 0, at);
    lying(b, c.kind, at, c.spell);
    b._update_pickups(Defs::TICK);
    EXPECT_EQ(b.pickups.size(), 1u) << c.kind;
    // An unwanted pick-up is not even pulled; it keeps its exact place.
    EXPECT_EQ(b.pickups[0]->pos, at) << c.kind;
    // Squad 1 wants it: squad 0 does not block.
    place(b, 1, at + Vec2(0.3, 0.0));
    b._update_pickups(Defs::TICK);
    EXPECT_TRUE(b.pickups.empty()) << c.kind;
  }
}

TEST(Sim2Loot, PickUpsExpire) {
  Sim b(64, 0, opts(2));
  clear(b);
  Sim::Pickup& p = lying(b, "gem", Vec2(30.0, 30.0));
  // One tick is about 0.033 s, more than the 0.02 s left, so a single update ends its life. It
  // lies far from the squads, so nobody collects it first.
  p.age = Defs::PICKUP_LIFE - 0.02;
  const int64_t id = p.id;  // the record goes with the list entry
  b._update_pickups(Defs::TICK);
  EXPECT_TRUE(b.pickups.empty());
  ASSERT_TRUE(last(b, "pickup_gone"));
  EXPECT_EQ(last(b, "pickup_gone")->num_i("id"), id);
  EXPECT_EQ(count(b, "collect"), 0);
}

TEST(Sim2Loot, CollectingGivesWhatItSays) {
  Sim b(65, 0, opts(2));
  clear(b);
  Sim::Unit& u = add(b, 0, "faris");
  add(b, 0, "rami");
  add(b, 0, "sayyaf");
  Sim::Squad& s = sq(b, 0);
  // The lead slots have to be filled before the hero spell is collected. faris and rami take them,
  // which leaves sayyaf as the name to expect.
  b._elect_captains(s);
  Sim::Pickup gem;
  gem.kind = "gem";
  gem.value = 5;
  b._collect(s, gem);
  EXPECT_EQ(s.gems, 5);
  EXPECT_EQ(s.stat_gems, 5);
  u.hp = 1.0;
  Sim::Pickup heart;
  heart.kind = "heart";
  b._collect(s, heart);
  // Starting from 1 hp leaves room for the whole heal, so the cap at full health does not hide the
  // amount.
  EXPECT_NEAR(u.hp, 1.0 + u.max_hp * Defs::HEART_HEAL, 1e-6);
  // A hero spell names a fighter that leads no slot.
  Sim::Pickup hero;
  hero.kind = "spell";
  hero.spell = "hero";
  b._collect(s, hero);
  EXPECT_EQ(s.spell, "hero:sayyaf");
  // Gold: a sure double with two stacks.
  s.bless["gold"] = 2;
  Sim::Pickup coin;
  coin.kind = "coin";
  b._collect(s, coin);
  // A coin is worth 1 by default, and the doubling makes it 2 in both the purse and the statistic.
  EXPECT_EQ(s.coins, 2);
  EXPECT_EQ(s.stat_coins, 2);
}

// A battle with one ready chest of tier 1 at the origin and squad 0 with one fighter 1 m away,
// close enough to open it. The chest's idx matches its place in the list. The scene owns the
// battle, so references into it last as long as the scene.
struct ChestScene {
  Sim b;
  explicit ChestScene(int64_t seed) : b(seed, 0, opts(2)) {
    clear(b);
    add(b, 0, "faris");
    Sim::Chest c;
    c.idx = 0;
    c.pos = Vec2(0.0, 0.0);
    c.tier = 1;
    b.chests.push_back(c);
    place(b, 0, Vec2(1.0, 0.0));
  }
};

TEST(Sim2Loot, ChestsTakeTheKeyFirstAndWaitForAChoice) {
  ChestScene cs(66);
  Sim& b = cs.b;
  Sim::Squad& s = sq(b, 0);
  // With both a key and enough coins at hand, the test can tell which is spent: the key goes and
  // the 100 coins stay.
  s.keys = 1;
  s.coins = 100;
  s.pending = Sim::Offer{{"rami"}, 3.0, std::nullopt, false};
  b._update_chests(Defs::TICK);
  EXPECT_TRUE(b.chests[0].ready);  // an open offer first
  s.pending.reset();
  b._update_chests(Defs::TICK);
  EXPECT_FALSE(b.chests[0].ready);
  EXPECT_EQ(s.keys, 0);
  EXPECT_EQ(s.coins, 100);
  ASSERT_TRUE(s.pending);
  EXPECT_EQ(s.pending->tier, 1);
  EXPECT_FALSE(s.pending->fused);
  // The timer holds its full value because the tick that opens the chest does not count it down.
  EXPECT_DOUBLE_EQ(b.chests[0].timer, Defs::CHEST_RESPAWN);
  const auto* e = last(b, "chest_open");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->num_i("squad"), 0);
  // Paying with coins next time, after the refill.
  s.pending.reset();
  b.chests[0].timer = 0.01;
  // The price is read before the update, so it is the one the squad faces at the moment of paying.
  const int price = b.price_for(s);
  // A tick is longer than the 0.01 s left, so this one update refills the chest, logs chest_ready
  // and sells it again.
  b._update_chests(Defs::TICK);
  EXPECT_EQ(count(b, "chest_ready"), 1);
  EXPECT_EQ(s.coins, 100 - price);
  EXPECT_EQ(s.stat_chests, 2);
}

TEST(Sim2Loot, RushedChestsRefillInThreeSecondsAtTheEnd) {
  ChestScene cs(67);
  Sim& b = cs.b;
  b.mod = "chest_rush";
  b.time = 130.0;
  // The purse has to cover the price, or the chest would stay shut and its timer would not be set.
  sq(b, 0).coins = 50;
  b._update_chests(Defs::TICK);
  EXPECT_DOUBLE_EQ(b.chests[0].timer, 3.0);
}

TEST(Sim2Loot, RoyalChestsAreFreeFusedAndEndTheirEvent) {
  ChestScene cs(68);
  Sim& b = cs.b;
  b.chests[0].royal = true;
  b.chests[0].tier = 2;
  b.event.kind = "royal_chest";
  // The event refers to the chest by index. Opening that chest clears the event, although 10 s
  // were left.
  b.event.chest = 0;
  b.event.left = 10.0;
  b._update_chests(Defs::TICK);
  Sim::Squad& s = sq(b, 0);
  ASSERT_TRUE(s.pending);
  EXPECT_TRUE(s.pending->fused);
  EXPECT_EQ(s.pending->tier, 2);
  EXPECT_EQ(s.stat_royal, 1);
  EXPECT_TRUE(b.event.empty());
  EXPECT_FALSE(b.chests[0].ready);
  b.chests[0].timer -= 1e9;
  s.pending.reset();
  b._update_chests(Defs::TICK);
  EXPECT_FALSE(b.chests[0].ready);
}

// Progress grows by a third per second and drains by one per second, three times as fast.
TEST(Sim2Loot, VortexNeedsThreeSecondsAndDrainsFaster) {
  Sim b(69, 0, opts(2));
  clear(b);
  b.caches.push_back(Sim::Cache{Vec2(0.0, 0.0), "vortex", 0, 0.0, 0.0});
  place(b, 0, Vec2(0.5, 0.0));
  for (int i = 0; i < 45; ++i) b._update_caches(Defs::TICK);
  // 45 ticks are 1.5 s of the 3 s needed, which is half.
  EXPECT_NEAR(b.caches[0].progress, 0.5, 1e-6);
  place(b, 0, Vec2(10.0, 0.0));
  // Draining 0.5 takes 15 ticks: after 14 about 0.033 is left, and the next tick brings it to
  // zero.
  for (int i = 0; i < 14; ++i) b._update_caches(Defs::TICK);
  EXPECT_GT(b.caches[0].progress, 0.0);
  b._update_caches(Defs::TICK);
  EXPECT_NEAR(b.caches[0].progress, 0.0, 1e-9);
  // A full three seconds pays.
  place(b, 0, Vec2(0.5, 0.0));
  for (int i = 0; i < 90; ++i) b._update_caches(Defs::TICK);
  EXPECT_EQ(count(b, "cache_taken"), 1);
  // The ninetieth tick pays and sets the cooldown, which still has its full value.
  EXPECT_DOUBLE_EQ(b.caches[0].cooldown, 26.0);
}

TEST(Sim2Loot, GlimmerPaysAtOnceAndMoves) {
  struct Case {
    double cut;
    bool below;
    const char* kind;
    int n;
  };
  for (Case c : {Case{0.55, true, "coin", 2}, Case{0.8, false, "heart", 1}}) {
    Sim b(70, 0, opts(2, "oasis"));
    clear(b);
    const MapZone& z = b.map.reeds[0];
    b.caches.push_back(Sim::Cache{z.c, "glimmer", 0, 0.0, 0.0});
    place(b, 0, z.c);
    // The cut and the side passed here settle the payout: a roll below 0.55 gives two coins, one
    // not below 0.8 gives a heart.
    prime_roll(b.rng, c.cut, c.below);
    b._update_caches(Defs::TICK);
    int n = 0;
    for (const auto& p : b.pickups) n += p->kind == c.kind ? 1 : 0;
    EXPECT_EQ(n, c.n) << c.kind;
    EXPECT_EQ(b.pickups.size(), std::size_t(c.n));
    EXPECT_DOUBLE_EQ(b.caches[0].cooldown, 16.0);
    // The squad has to leave, or it could take the cache again as soon as it is ready.
    place(b, 0, Vec2(-40.0, -40.0));
    // 16 s at 30 ticks a second are 480 updates; two more allow for rounding in the countdown.
    for (int i = 0; i < 16 * 30 + 2; ++i) b._update_caches(Defs::TICK);
    const auto* r = last(b, "cache_ready");
    ASSERT_TRUE(r);
    // The cache may move, but it stays inside the reed zone it started in.
    EXPECT_TRUE(MapData::in_zone(z, b.caches[0].pos));
  }
}

}  // namespace
}  // namespace qv
