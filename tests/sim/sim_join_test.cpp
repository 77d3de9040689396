// Squad battle: offers, levels, joining, fusion, raiders and the card actions.
#include <gtest/gtest.h>

#include <algorithm>

#include "sim/sim.hpp"

namespace qv {
namespace {

// Sets up fighters, offers and coins by hand in small battles, makes one call and compares the
// squad and its new events with worked-out values. Squad 0 stands for the human, with its own
// level record and allowed list, and squad 1 is a bot. A fresh battle already holds an open offer;
// where a test needs a certain fighter, it overwrites the options so that the random roll does not
// matter. Tests that check events note the length of the log before the call, because set-up
// writes to the same log.
Sim::Options two_squads() {
  Sim::Options o;
  o.squads = 2;
  return o;
}

// Lists the kinds of the events from the given index on, in log order. Callers take that index
// from the log's size before the action, which keeps set-up joins out; with nothing new the list
// is empty.
std::vector<std::string> kinds_since(const Sim& b, std::size_t from) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < b.events.size(); ++i) out.emplace_back(b.events[i].kind());
  return out;
}

// Two copies come in through _add_unit and the third through choose, so the join, the three silent
// deaths and the fusion form one run of events. The newcomer is announced before it dies, and the
// fused fighter comes last.
TEST(SimJoin, ThirdCopyFusesWithEventOrder) {
  Sim b(1, 0, two_squads());
  Sim::Squad& s = *b.squads[0];
  b._add_unit(s, "rami");
  b._add_unit(s, "rami");
  s.units[0]->hp = s.units[0]->max_hp * 0.2;
  s.units[1]->hp = s.units[1]->max_hp * 0.5;
  const Vec2 p0 = s.units[0]->pos, p1 = s.units[1]->pos;
  const int64_t id0 = s.units[0]->id, id1 = s.units[1]->id;
  // choose takes its fighter from the open offer, so the options are replaced with the one id that
  // makes a third copy.
  s.pending->options = {"rami"};
  const std::size_t from = b.events.size();
  b.choose(0, 0);
  EXPECT_EQ(kinds_since(b, from), (std::vector<std::string>{"join", "die", "die", "die", "fuse"}));
  const auto& join = b.events[from];
  const int64_t fresh = join.num_i("id");
  EXPECT_EQ(join.keys(), (std::vector<std::string>{"t", "id", "squad", "def"}));
  std::vector<int64_t> gone;
  for (int k = 1; k <= 3; ++k) {
    const auto& d = b.events[from + k];
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"t", "id", "pos", "def", "team", "silent"}));
    EXPECT_TRUE(d.flag("silent"));
    EXPECT_FALSE(d.has("by"));
    gone.push_back(d.num_i("id"));
  }
  // The older copies die in the order they joined, and the newcomer closes the list.
  EXPECT_EQ(gone, (std::vector<int64_t>{id0, id1, fresh}));
  const auto& fuse = b.events[from + 4];
  EXPECT_EQ(fuse.keys(), (std::vector<std::string>{"t", "id", "squad", "def", "pos"}));
  ASSERT_EQ(s.units.size(), 1u);
  const auto& f = *s.units[0];
  EXPECT_TRUE(f.fused);
  EXPECT_EQ(fuse.num_i("id"), f.id);
  // The third fighter has already left the squad, so its position is read from its own death
  // event.
  const Vec2 p2 = b.events[from + 3].vec("pos");
  const Vec2 mean = (p0 + p1 + p2) / 3.0;
  EXPECT_NEAR(f.pos.x, mean.x, 1e-5);
  EXPECT_NEAR(f.pos.y, mean.y, 1e-5);
  // The newcomer joins at full health: the shares 0.2, 0.5 and 1.0 average about 0.567, and the
  // bonus of 0.3 makes 0.867 of the new maximum.
  EXPECT_NEAR(f.hp / f.max_hp, (0.2 + 0.5 + 1.0) / 3.0 + 0.3, 1e-9);
  EXPECT_NEAR(f.radius, 0.68, 1e-12);
  EXPECT_NEAR(f.max_hp, f.d->hp * Defs::FUSE_HP * Defs::hp_mult("rami", 1), 1e-6);
  EXPECT_NEAR(f.dmg, f.d->dmg * Defs::FUSE_DMG * Defs::dmg_mult("rami", 1), 1e-6);
  EXPECT_EQ(s.stat_fusions, 1);
  // The fighter taken with choose counts as a pick, the two added directly do not. stat_most is 3
  // because the squad is counted before the fusion shrinks it to one.
  EXPECT_EQ(s.stat_picks["rami"], 1);
  EXPECT_EQ(s.stat_most, 3);
  EXPECT_TRUE(s.started);
  EXPECT_EQ(f.slot, Vec2());
  // The fused fighter's health share is capped at full.
  Sim c(1, 0, two_squads());
  // Three unhurt copies would come to 1.0 + 0.3 = 1.3 of the maximum without the cap.
  for (int i = 0; i < 3; ++i) c._add_unit(*c.squads[0], "rami");
  EXPECT_DOUBLE_EQ(c.squads[0]->units[0]->hp, c.squads[0]->units[0]->max_hp);
}

// A fused offer needs no three copies: the fighter arrives fused, nobody dies, and both events
// carry the same id.
TEST(SimJoin, RoyalCardJoinsFusedWithBothGifts) {
  Sim b(1, 0, two_squads());
  Sim::Squad& s = *b.squads[0];
  b._add_unit(s, "tajir");
  b._add_unit(s, "tajir");
  const int coins = s.coins;
  // The fields are the options, the seconds left, the tier and the fused flag.
  s.pending = Sim::Offer{{"tajir"}, Defs::CHOICE_TIME, 2, true};
  const std::size_t from = b.events.size();
  b.choose(0, 0);
  EXPECT_EQ(kinds_since(b, from), (std::vector<std::string>{"join", "fuse"}));
  EXPECT_EQ(b.events[from].num_i("id"), b.events[from + 1].num_i("id"));
  EXPECT_EQ(s.units.size(), 3u);  // no further fusion
  // 7 coins for joining and 18 for the fused form make 25. stat_fusions stays 0, since no copies
  // were merged.
  EXPECT_EQ(s.coins - coins, 7 + 18);
  EXPECT_EQ(s.stat_fusions, 0);
}

TEST(SimJoin, MerchantCoinsAndBootCap) {
  Sim b(1, 0, two_squads());
  Sim::Squad& s = *b.squads[0];
  b._add_unit(s, "tajir");
  EXPECT_EQ(s.coins, 7);
  b._add_unit(s, "tajir");
  b._add_unit(s, "tajir");  // third: fuses, 18 more
  // Three joins at 7 and one fusion at 18 make 39; the coins stay when the copies die.
  EXPECT_EQ(s.coins, 7 * 3 + 18);
  // Perk on top of the join gift.
  int lv = 1;
  while (lv <= Defs::MAX_LEVEL && Defs::perk("tajir", lv, "join_coins") == 0.0) ++lv;
  // The loop above stops at the lowest level whose perk gives coins. If there is none, lv ends at
  // MAX_LEVEL + 1 and there is nothing to compare.
  if (lv <= Defs::MAX_LEVEL) {
    Sim::Options o = two_squads();
    o.levels = {{"tajir", lv}};
    Sim c(1, 0, o);
    c._add_unit(*c.squads[0], "tajir");
    EXPECT_EQ(c.squads[0]->coins, 7 + int(Defs::perk("tajir", lv, "join_coins")));
  }
  // The scout brings a boot; never more than six.
  s.boots = 5;
  b._add_unit(s, "kashshaf");
  EXPECT_EQ(s.boots, 6);
  b._add_unit(s, "kashshaf");
  EXPECT_EQ(s.boots, 6);
}

// fuse_one turns a single fighter into its fused form without further copies, and gives back an
// empty result when it refuses.
TEST(SimJoin, FuseOneAndFusedHero) {
  Sim b(1, 0, two_squads());
  Sim::Squad& s = *b.squads[0];
  auto u = b._add_unit(s, "sayyaf");
  u->hp = u->max_hp * 0.5;
  const Vec2 at = u->pos;
  const std::size_t from = b.events.size();
  auto f = b.fuse_one(s, s.units[0]);
  ASSERT_TRUE(f);
  EXPECT_FALSE(u->alive);
  EXPECT_EQ(kinds_since(b, from), (std::vector<std::string>{"die", "fuse"}));
  EXPECT_EQ(f->pos, at);
  // The bonus is the same as for three copies: 0.5 + 0.3 = 0.8.
  EXPECT_NEAR(f->hp / f->max_hp, 0.8, 1e-9);
  EXPECT_EQ(s.units.size(), 1u);
  EXPECT_FALSE(b.fuse_one(s, f));  // already fused
  EXPECT_FALSE(b.fuse_one(s, u));  // no longer in the squad
  EXPECT_FALSE(b._add_unit(s, "nobody"));
}

TEST(SimOffer, OwnedPoolWeightsAndAllowedList) {
  Sim b(1, 0, two_squads());
  Sim::Squad& s = *b.squads[1];
  // Gives -1 for an id that is not listed, so a missing fighter cannot pass for one with weight 0.
  auto weight_of = [](const std::vector<Sim::Weighted>& v, std::string_view id) {
    for (const auto& x : v)
      if (x.id == id) return x.w;
    return -1.0;
  };
  EXPECT_TRUE(b._offer_pools(s, 0).owned.empty());
  EXPECT_EQ(b._offer_pools(s, 0).pool.size(), Defs::UNITS.size());
  b._add_unit(s, "rami");
  auto p = b._offer_pools(s, 0);
  EXPECT_DOUBLE_EQ(weight_of(p.owned, "rami"), 1.0);
  // w0 is the weight of rami's rarity alone. One copy in the squad multiplies it by 1.7, two by
  // 2.4.
  const double w0 = Defs::rarity_weights(0.0, 0)[std::size_t(Defs::UNITS.find("rami")->rarity)];
  EXPECT_DOUBLE_EQ(weight_of(p.pool, "rami"), w0 * 1.7);
  b._add_unit(s, "rami");
  p = b._offer_pools(s, 0);
  EXPECT_DOUBLE_EQ(weight_of(p.owned, "rami"), Defs::OFFER_NEAR);
  EXPECT_DOUBLE_EQ(weight_of(p.pool, "rami"), w0 * 2.4);
  // Offers are distinct fighters.
  for (int i = 0; i < 50; ++i) {
    // i % 3 runs through tiers 0, 1 and 2. With three options, the three pair checks cover every
    // possible repeat.
    auto o = b._roll_options(s, i % 3);
    ASSERT_EQ(o.size(), 3u);
    EXPECT_NE(o[0], o[1]);
    EXPECT_NE(o[1], o[2]);
    EXPECT_NE(o[0], o[2]);
  }
  // Two allowed fighters, one unknown: offers of at most two.
  Sim::Options o = two_squads();
  // ghost matches no fighter and drops out, so the offer shrinks to two options; the third place
  // is not filled from outside the list.
  o.allowed = {"faris", "ghost", "hakeem"};
  Sim c(4, 0, o);
  for (int i = 0; i < 20; ++i) {
    auto opt = c._roll_options(*c.squads[0], 0);
    EXPECT_EQ(opt.size(), 2u);
    for (const auto& id : opt) EXPECT_TRUE(id == "faris" || id == "hakeem") << id;
  }
  EXPECT_EQ(c._roll_options(*c.squads[1], 0).size(), 3u);  // bots are never limited
}

// A squad's entry in team_levels comes first. Without one, the human's record counts, with 1 for a
// fighter it does not name, and a bot gets bot_level. Index 5 has no squad here and still gives 9.
TEST(SimOffer, LevelsChooseAndReroll) {
  Sim::Options o = two_squads();
  o.levels = {{"rami", 7}};
  o.team_levels = std::map<int, int>{{1, 4}};
  o.bot_level = 9;
  Sim b(1, 0, o);
  EXPECT_EQ(b._level_of(0, "rami"), 7);
  EXPECT_EQ(b._level_of(0, "faris"), 1);
  EXPECT_EQ(b._level_of(1, "rami"), 4);
  EXPECT_EQ(b._level_of(5, "rami"), 9);
  Sim::Options q = o;
  q.team_levels = std::map<int, int>{{0, 3}};
  Sim c(1, 0, q);
  EXPECT_EQ(c._level_of(0, "rami"), 3);  // the team level wins over the human record

  Sim::Squad& s = *b.squads[0];
  s.pending->options = {"faris", "rami", "sayyaf"};
  // An index past either end moves to the nearest option: 5 becomes 2, sayyaf, and the later -1
  // becomes 0, faris.
  b.choose(0, 5);
  EXPECT_EQ(s.units.back()->def_id, "sayyaf");
  s.pending = Sim::Offer{{"faris", "rami", "sayyaf"}, 2.0, 1, true};
  b.choose(0, -1);
  EXPECT_EQ(s.units.back()->def_id, "faris");
  EXPECT_TRUE(s.units.back()->fused);
  // Rerolls: three, tier kept, fused flag kept, timer back to full.
  s.pending = Sim::Offer{{"faris"}, 1.0, 2, true};
  // Three of the four calls use up the rerolls; the fourth must not take the counter below 0.
  for (int i = 0; i < 4; ++i) b.reroll(0);
  EXPECT_EQ(s.rerolls, 0);
  EXPECT_TRUE(s.pending->fused);
  EXPECT_EQ(*s.pending->tier, 2);
  EXPECT_DOUBLE_EQ(s.pending->timer, Defs::CHOICE_TIME);
  const auto before = s.pending->options;
  // A refused reroll must not draw from the battle's generator: an extra draw would shift later
  // rolls, and the same seed would no longer give the same battle.
  const uint64_t st = b.rng.state();
  b.reroll(0);
  EXPECT_EQ(b.rng.state(), st);
  EXPECT_EQ(s.pending->options, before);
  // The offer timer takes option 0.
  Sim::Squad& bot = *b.squads[1];
  const std::string first = bot.pending->options[0];
  for (int i = 0; i < 211 && bot.pending; ++i) b.step(Defs::TICK);
  EXPECT_FALSE(bot.pending);
  ASSERT_EQ(bot.units.size(), 1u);
  EXPECT_EQ(bot.units[0]->def_id, first);
  EXPECT_EQ(bot.units[0]->level, 4);
}

// Two plain rami and a fused one, a tajir that would normally bring coins, and an id that does not
// exist: one call covers fusion, gifts and skipping.
TEST(SimRaider, AddsAStartedSquad) {
  Sim b(1, 0, two_squads());
  b.events.clear();
  Sim::Squad& r = b.add_raider(
      "Raid",
      {{"rami", false}, {"rami", false}, {"rami", true}, {"tajir", false}, {"bogus", false}}, 0,
      b.squads[1]->pos);
  EXPECT_EQ(r.idx, 2);
  EXPECT_EQ(b.squads.size(), 3u);
  EXPECT_EQ(r.color, Defs::SQUAD_COLORS[4]);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.is_bot);
  EXPECT_FALSE(r.pending);
  EXPECT_EQ(r.name, "Raid");
  ASSERT_EQ(r.units.size(), 4u);  // the unknown row is skipped, no fusion
  EXPECT_EQ(r.coins, 0);          // no join gifts
  EXPECT_EQ(r.captain, r.units[0]);
  // The new squad gets its own entry in team_levels under its index, and its fighters have that
  // level.
  EXPECT_EQ(b.opts.team_levels->at(2), 1);
  for (const auto& u : r.units) EXPECT_EQ(u->level, 1);
  EXPECT_TRUE(r.units[2]->fused);
  // The log was cleared before the call, so index 0 is the raid's first event. The fused rami
  // writes a join but no fuse, unlike the royal card.
  EXPECT_EQ(kinds_since(b, 0), (std::vector<std::string>(4, "join")));
  b.step(Defs::TICK);
  EXPECT_DOUBLE_EQ(r.speed, Defs::SQUAD_SPEED * (1.0 + b.bonuses(r).speed));
}

}  // namespace
}  // namespace qv
