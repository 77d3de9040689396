/*
 * Tests how a battle is set up from its options, seed and picks, then the calls and queries open
 * to players, and last that stepping is repeatable. Much of it rests on three separate random
 * streams: rng for fighters and yard goods, die for mood and offers, luck for tools and the mirror
 * fighter. Comparing a stream's state with a generator moved on by a known number of draws shows
 * that creation took exactly that many. Most cases read a fresh battle without stepping it, often
 * after setting its fields by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "sim/brawl.hpp"
#include "text/text.hpp"

using qv::Brawl;
using qv::Rng;

namespace {

Brawl::Options opts(std::string mode, std::string twist = "", std::string map = "") {
  Brawl::Options o;
  o.mode = std::move(mode);
  o.twist = std::move(twist);
  o.map = std::move(map);
  return o;
}

// The generator state after n plain randi draws from a seed.
uint64_t after(uint64_t seed, int n) {
  // Each draw moves the state on, so comparing it with a battle's generator reveals one draw too
  // many or too few.
  Rng r(seed);
  for (int i = 0; i < n; ++i) r.randi();
  return r.state();
}

// Collects the fighters of knights from up to, but not including, to. The set is smaller than the
// range when a fighter repeats, which is what callers test.
std::set<std::string> fighters(const Brawl& b, int from, int to) {
  std::set<std::string> s;
  for (int i = from; i < to; ++i) s.insert(b.knights[size_t(i)]->def_id);
  return s;
}

}  // namespace

TEST(Brawl, OptionsFromJsonKnowWhatWasGiven) {
  auto o = Brawl::Options::from_json(qv::json_parse(
      R"({"mode":"last","duo":true,"twist":"night","map":"wadi","levels":[3,"x",25.9,null,-4],
          "player_name":"Layla","mood":"none","mood_at":0,"flood_at":-1,"ease":2})"));
  EXPECT_EQ(o.mode, "last");
  EXPECT_TRUE(o.duo);
  EXPECT_EQ(o.twist, "night");
  EXPECT_EQ(o.map, "wadi");
  ASSERT_EQ(o.levels.size(), 5u);
  EXPECT_EQ(o.levels[0], 3.0);
  // An entry that is no number becomes NaN instead of being dropped, so the levels after it still
  // belong to the right knights.
  EXPECT_TRUE(std::isnan(o.levels[1]));
  EXPECT_TRUE(std::isnan(o.levels[3]));
  EXPECT_EQ(o.player_name, "Layla");
  EXPECT_EQ(o.mood, "none");
  // 0 and -1 are real answers here, not signs of absence; the optional keeps them apart from a key
  // that was not given.
  EXPECT_EQ(o.mood_at, 0.0);
  EXPECT_EQ(o.flood_at, -1.0);
  // Parsing keeps the number as given. The battle does the clamping, as the ease of 7 in
  // MoodAndOffers shows.
  EXPECT_EQ(o.ease, 2.0);

  // Wrong types keep the defaults and count as absent.
  auto w = Brawl::Options::from_json(qv::json_parse(
      R"({"mode":5,"duo":"yes","levels":{"a":1},"player_name":7,"mood":false,"mood_at":"soon",
          "flood_at":[1],"ease":"max"})"));
  EXPECT_EQ(w.mode, "gems");
  EXPECT_FALSE(w.duo);
  EXPECT_TRUE(w.levels.empty());
  // Tests whether the optionals hold a value, so a mood of false must leave its optional empty.
  EXPECT_FALSE(w.player_name || w.mood || w.mood_at || w.flood_at);
  EXPECT_EQ(w.ease, 0.0);
  // A document that is valid JSON but not an object gives plain defaults.
  EXPECT_EQ(Brawl::Options::from_json(qv::json_parse("[1,2]")).mode, "gems");
}

TEST(Brawl, OptionsFallBackQuietly) {
  struct Row {
    const char* mode;
    const char* twist;
    const char* map;
    const char* want_mode;
    const char* want_twist;
    const char* want_key;
  };
  // The mode is settled first, and twist and map are then judged against the result. In the second
  // row ffa becomes gems, so night, a twist of last mode, is dropped and wadi gives way to the
  // arena yard.
  const Row rows[] = {
      {"last", "gem_rush", "nowhere", "last", "", "oasis+big"},
      {"ffa", "night", "wadi", "gems", "", "arena"},
      {"gems", "glass", "arena_ford", "gems", "glass", "arena_ford"},
      {"last", "tools", "arena_town", "last", "tools", "arena_town"},
      {"gems", "mirror", "arena_souq", "gems", "mirror", "arena_souq"},
      {"last", "nonsense", "arena", "last", "", "oasis+big"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.mode) + " " + r.twist + " " + r.map);
    Brawl b(3, -1, {}, opts(r.mode, r.twist, r.map));
    EXPECT_EQ(b.mode, r.want_mode);
    EXPECT_EQ(b.twist, r.want_twist);
    EXPECT_EQ(b.map.key, r.want_key);
  }
  // Duo only counts in last mode.
  auto o = opts("gems");
  o.duo = true;
  EXPECT_FALSE(Brawl(1, -1, {}, o).duo);
}

TEST(Brawl, LevelsAreCutAndClamped) {
  auto o = opts("last");
  // Fractions are cut, not rounded, and the result is held to 1 to 20: 9.99 gives 9 and 25 gives
  // 20. NaN and infinity count as level 1, while the finite 1e300 gives 20. Such a value must be
  // clamped before it becomes an int, since converting it directly is undefined.
  o.levels = {0.5, 9.99, 10.0, 25.0, std::nan(""), -1e300, 1e300,
              std::numeric_limits<double>::infinity(), 20.0};
  Brawl b(1, -1, {}, o);
  // The tenth entry stands for a knight with no level in the list, who gets 1.
  const int want[] = {1, 9, 10, 20, 1, 1, 20, 1, 20, 1};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(b.knights[size_t(i)]->level, want[i]) << i;
  }
}

TEST(Brawl, MirrorGivesEveryoneOneFighter) {
  struct Row {
    const char* mode;
    int human;
    std::vector<std::string> picks;
    const char* want;  // "" when drawn by luck
    int luck_draws;
  };
  // With a human, their own pick decides. Without one, the first pick that names a fighter does:
  // in the fourth row "x" and the empty name are passed over for bahhar.
  const Row rows[] = {
      {"last", 0, {"tajir"}, "tajir", 0},
      {"gems", 1, {"", "haddad"}, "haddad", 0},
      {"last", 0, {"", "rami"}, "rami", 0},     // an empty human pick: the first fighter id
      {"last", -1, {"x", "", "bahhar"}, "bahhar", 0},
      {"last", 0, {"nobody", "rami"}, "", 1},   // a human pick that is no fighter: luck
      {"gems", -1, {}, "", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.mode) + " human " + std::to_string(r.human));
    Brawl b(11, r.human, r.picks, opts(r.mode, "mirror"));
    const std::string first = b.knights[0]->def_id;
    if (*r.want) {
      EXPECT_EQ(first, r.want);
    }
    for (const auto& k : b.knights) {
      EXPECT_EQ(k->def_id, first);
    }
    // A pick that settles the fighter must leave the luck untouched, or whatever is drawn from it
    // afterwards would change for the same seed.
    EXPECT_EQ(b.luck.state(), after(11ULL * 104729ULL + 71ULL, r.luck_draws));
    if (!*r.want) {
      Rng luck(11ULL * 104729ULL + 71ULL);
      EXPECT_EQ(first, Brawl::ORDER[luck.randi() % 12]);
    }
  }
}

TEST(Brawl, DrawnFightersFollowTheMarks) {
  for (int64_t seed = 1; seed <= 40; ++seed) {
    Brawl b(seed, -1, {}, opts("last"));
    // There are twelve fighters, so the first twelve knights use each of them once.
    EXPECT_EQ(fighters(b, 0, 12).size(), 12u) << seed;
    // Knight 12 finds the side used up; 13-15 then avoid 12 and each other.
    EXPECT_EQ(fighters(b, 12, 16).size(), 4u) << seed;

    Brawl g(seed, -1, {}, opts("gems"));
    EXPECT_EQ(fighters(g, 0, 3).size(), 3u) << seed;
    EXPECT_EQ(fighters(g, 3, 6).size(), 3u) << seed;
  }
  // A picked fighter marks its side, so the draws avoid it.
  for (int64_t seed = 1; seed <= 20; ++seed) {
    // The human is knight 1. Knight 0 has an empty pick and is drawn, yet must still avoid the
    // fighter picked after him.
    Brawl g(seed, 1, {"", "naffat"}, opts("gems"));
    EXPECT_EQ(g.knights[1]->def_id, "naffat");
    EXPECT_NE(g.knights[0]->def_id, "naffat");
    EXPECT_NE(g.knights[2]->def_id, "naffat");
  }
  // Gems teams may share fighters: some seed gives a shared one.
  bool shared = false;
  // Any one seed is enough, and the loop stops at the first that shows a shared fighter.
  for (int64_t seed = 1; seed <= 40 && !shared; ++seed) {
    Brawl g(seed, -1, {}, opts("gems"));
    auto a = fighters(g, 0, 3), c = fighters(g, 3, 6);
    for (const auto& f : a) shared = shared || c.count(f);
  }
  EXPECT_TRUE(shared);
}

// Pins the number of draws creation takes from each stream. One extra or missing draw would shift
// everything drawn later from that stream, so a known seed would give another battle.
TEST(Brawl, CreationDrawsInOrder) {
  // Gems on a plain yard draws only the fighters (one randi each, none for picks).
  EXPECT_EQ(Brawl(5, -1, {}, opts("gems", "", "arena")).rng.state(), after(5, 6));
  std::vector<std::string> all(6, "rami");
  EXPECT_EQ(Brawl(5, -1, all, opts("gems", "", "arena2")).rng.state(), after(5, 0));
  // Five picks remain, so only the blank one costs a draw.
  all[2] = "";
  EXPECT_EQ(Brawl(5, -1, all, opts("gems", "", "arena_dunes")).rng.state(), after(5, 1));
  // The market's goods each cost a facing draw after the fighters.
  Brawl souq(5, -1, std::vector<std::string>(6, "rami"), opts("gems", "", "arena_souq"));
  // Without goods the next check would expect no draws and prove nothing about them.
  ASSERT_FALSE(souq.map.goods.empty());
  EXPECT_EQ(souq.rng.state(), after(5, int(souq.map.goods.size())));
  // The last-mode die: the mood and three offers a knight; the luck: a tool each.
  Brawl t(9, -1, {}, opts("last", "tools"));
  // 1 + 16 × 3 = 49 draws, the same count the negative seed below must reach.
  EXPECT_EQ(t.die.state(), after(9ULL * 7919ULL + 13ULL, 1 + 16 * 3));
  EXPECT_EQ(t.luck.state(), after(9ULL * 104729ULL + 71ULL, 16));
  Rng luck(9ULL * 104729ULL + 71ULL);
  for (const auto& k : t.knights) {
    // Replaying the luck in knight order shows that the tools are dealt in that order too.
    EXPECT_EQ(k->tool, Brawl::TOOLS[luck.randi() % 4]);
  }
  // Seeds wrap in 64 bits.
  Brawl neg(-3, -1, {}, opts("last"));
  // The cast turns -3 into 2^64 − 3, and unsigned multiplication wraps by definition, so a
  // negative seed gives a fixed stream.
  EXPECT_EQ(neg.die.state(), after(uint64_t(-3) * 7919ULL + 13ULL, 49));
}

TEST(Brawl, MoodAndOffers) {
  // Repeats the first draw of the die by hand; the mood must come before the offers.
  Rng die(4ULL * 7919ULL + 13ULL);
  const std::string drawn(Brawl::MOODS[die.randi() % 3]);
  Brawl plain(4, -1, {}, opts("last"));
  EXPECT_EQ(plain.mood, drawn);
  EXPECT_EQ(plain.mood_at, 58.0);
  for (const auto& k : plain.knights) {
    // Three different entries: an offer never holds the same oath twice.
    std::set<std::string> s(k->offers.begin(), k->offers.end());
    EXPECT_EQ(s.size(), 3u);
  }
  // Asking for "none" still draws: the offers equal the plain battle's.
  auto o = opts("last");
  o.mood = "none";
  Brawl none(4, -1, {}, o);
  EXPECT_EQ(none.mood, "");
  // Were the mood's draw skipped, each offer would be made from a die one draw behind, and the
  // lists would differ.
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(none.knights[i]->offers, plain.knights[i]->offers);
  }
  o.mood = "haboob";
  EXPECT_EQ(Brawl(4, -1, {}, o).mood, "haboob");
  // The swift storm brings the mood forward unless a time was asked.
  EXPECT_DOUBLE_EQ(Brawl(4, -1, {}, opts("last", "swift_storm")).mood_at, 41.76);
  auto s = opts("last", "swift_storm");
  // Unasked, the time is scaled to 58 × 0.72 = 41.76. Asking for the default 58 outright must keep
  // it as it is, so the battle has to know that a time was given.
  s.mood_at = 58.0;
  EXPECT_EQ(Brawl(4, -1, {}, s).mood_at, 58.0);
  // Gems has no mood, no offers and no ease.
  auto g = opts("gems");
  g.ease = 0.5;
  Brawl gems(4, -1, {}, g);
  EXPECT_EQ(gems.mood, "");
  EXPECT_TRUE(gems.knights[0]->offers.empty());
  EXPECT_EQ(gems.ease, 0.0);
  auto e = opts("last");
  e.ease = 7.0;
  // Ease above 1 is cut to 1, and in last mode only, as the gems battle above keeps 0.
  EXPECT_EQ(Brawl(4, -1, {}, e).ease, 1.0);
}

TEST(Brawl, TwistSettingsAtCreation) {
  Brawl bounty(1, -1, {}, opts("last", "bounty", "arena_caravan"));
  // The bounty list is used whole even on the caravan yard, where other battles lose a drop.
  EXPECT_EQ(bounty.drops, std::vector<double>(Brawl::TWIST_BOUNTY.begin(), Brawl::TWIST_BOUNTY.end()));
  Brawl swift(1, -1, {}, opts("last", "swift_storm"));
  // Landing times shrink with the storm: 48 × 0.72 = 34.56 and 136 × 0.72 = 97.92.
  ASSERT_EQ(swift.drops.size(), 3u);
  EXPECT_DOUBLE_EQ(swift.drops[0], 34.56);
  EXPECT_DOUBLE_EQ(swift.drops[2], 97.92);
  Brawl van(1, -1, {}, opts("last", "swift_storm", "arena_caravan"));
  // The caravan yard leaves out the middle drop, which would have landed at 96 × 0.72 = 69.12.
  ASSERT_EQ(van.drops.size(), 2u);
  EXPECT_DOUBLE_EQ(van.drops[0], 34.56);
  EXPECT_DOUBLE_EQ(van.drops[1], 97.92);
  Brawl night(1, -1, {}, opts("last", "night"));
  // The night twist is dark from creation, so the sight is short before the first step.
  EXPECT_EQ(night.dark, 1.0);
  EXPECT_EQ(night.sight, 13.0);
  Brawl rush(1, -1, {}, opts("gems", "gem_rush"));
  EXPECT_TRUE(rush.large);
  EXPECT_DOUBLE_EQ(rush.gem_every, 4.0);
  EXPECT_EQ(rush._gem_t, 6.0);
  EXPECT_EQ(rush.match_time, 210.0);
  EXPECT_EQ(rush.hold, 15.0);
  EXPECT_EQ(rush.respawn, 5.0);
}

TEST(Brawl, SignatureRelicsByLevel) {
  struct Row {
    const char* fighter;
    int level;
    double armor;
    const char* relic;
    int stacks;
  };
  // Haddad's signature is armor, 700 for each sign, so his might must stay at 0; the other
  // fighters listed gain one relic stack per sign.
  const Row rows[] = {
      {"haddad", 9, 0.0, "might", 0},    {"haddad", 10, 700.0, "might", 0},
      {"haddad", 20, 1400.0, "might", 0}, {"sayyaf", 9, 0.0, "might", 0},
      {"sayyaf", 10, 0.0, "might", 1},   {"sayyaf", 20, 0.0, "might", 2},
      {"tajir", 20, 0.0, "leech", 2},    {"hakeem", 20, 0.0, "vigor", 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.fighter) + " level " + std::to_string(r.level));
    auto o = opts("last");
    o.levels = {double(r.level)};
    Brawl b(2, 0, {r.fighter}, o);
    const auto& h = *b.knights[0];
    EXPECT_EQ(h.armor, r.armor);
    EXPECT_EQ(h.stacks(r.relic), r.stacks);
    EXPECT_EQ(h.boost, Brawl::signs(r.level));
    EXPECT_EQ(h.signed_, Brawl::signs(r.level));
  }
  // Vigor raises max hp and hp by 12 % of the kit's hp per stack.
  auto o = opts("last");
  o.levels = {20.0};
  Brawl v(2, 0, {"hakeem"}, o);
  const auto& h = *v.knights[0];
  // Two stacks add 2 × 12 % of the kit's hp. The second does not build on the first, which would
  // give 1.2544 instead of 1.24.
  EXPECT_NEAR(h.unit->max_hp, h.kit.hp * 1.24, 1e-9);
  EXPECT_EQ(h.unit->hp, h.unit->max_hp);
  // A second grant at the same level adds nothing.
  Brawl w(2, 0, {"sayyaf"}, o);
  // Creation has already granted both signs, so calling this again must find nothing left to give.
  w._carry(*w.knights[0]);
  EXPECT_EQ(w.knights[0]->stacks("might"), 2);
  EXPECT_EQ(w.knights[0]->boost, 2);
}

TEST(Brawl, NamesFollowTheLanguage) {
  // The language is shared by the whole process. It is copied here and put back before the checks,
  // so a failure cannot leave other tests in the wrong one.
  const std::string keep(qv::T::lang());
  auto o = opts("last");
  o.player_name = "Layla";
  qv::T::set_lang("ar");
  Brawl ar(8, 0, {}, o);
  qv::T::set_lang("en");
  Brawl en(8, 0, {}, o);
  Brawl nameless(8, 0, {}, opts("last"));
  qv::T::set_lang(keep);
  EXPECT_EQ(ar.knights[0]->name, "Layla");
  // Checked after the language was put back: a name is fixed when the battle is created.
  EXPECT_EQ(nameless.knights[0]->name, "You");
  for (const auto& k : en.knights) {
    EXPECT_FALSE(k->name.empty());
    // Read as unsigned char, because a plain char may be signed; bytes of 0x80 and above would
    // then be negative and pass.
    for (unsigned char c : k->name) EXPECT_LT(c, 0x80) << k->name;  // Latin letters in English
  }
  // Only names differ between the languages.
  EXPECT_EQ(ar.signature(), en.signature());
  bool differs = false;
  // Starts at 1, since knight 0 bears the player's name in both battles.
  for (size_t i = 1; i < 16; ++i) differs = differs || ar.knights[i]->name != en.knights[i]->name;
  EXPECT_TRUE(differs);
  EXPECT_TRUE(ar.knights[0]->is_bot == false && ar.knights[1]->is_bot);
}

TEST(Brawl, OathsAreSwornOnceFromTheOffers) {
  Brawl b(6, -1, {}, opts("last"));
  auto& k = *b.knights[3];
  // Set by hand so that the case does not depend on what the seed offers.
  k.offers = {"iron", "stand", "wind"};
  EXPECT_FALSE(b.swear(3, "falcon"));
  EXPECT_TRUE(b.events.empty());
  EXPECT_TRUE(b.swear(3, "iron"));
  // Iron is worth two plates of 700.
  EXPECT_EQ(k.armor, 1400.0);
  EXPECT_FALSE(b.swear(3, "stand"));
  // Still one event: neither refused oath announced anything.
  ASSERT_EQ(b.events.size(), 1u);
  EXPECT_EQ(b.events[0].kind(), "oath");
  EXPECT_EQ(b.events[0].num_i("hero"), 3);
  EXPECT_EQ(b.events[0].str("oath"), "iron");
  EXPECT_TRUE(Brawl::event_fits(b.events[0]));
  // Plates never pass three.
  auto& j = *b.knights[4];
  j.offers = {"iron"};
  // 1400 + 1400 would be 2800; the cap of three plates holds it at 2100.
  j.armor = 1400.0;
  EXPECT_TRUE(b.swear(4, "iron"));
  EXPECT_EQ(j.armor, 2100.0);
  // NPCs take no oath.
  int npc = int(b.knights.size());
  // NPCs follow the knights in heroes, so the first index past the knights is an NPC. The offer is
  // planted so that only its kind can be the reason for the refusal.
  b.heroes[size_t(npc)]->offers = {"iron"};
  EXPECT_FALSE(b.swear(npc, "iron"));
}

TEST(Brawl, BadIndicesAndInputsAreRefused) {
  Brawl b(1, 0, {}, opts("last", "", "arena_caravan"));
  const int n = int(b.heroes.size());
  // Covers the nearest bad index on either side and far ones, which would read well outside the
  // list if used unchecked.
  for (int idx : {-1, n, 1000000000, -1000000000}) {
    SCOPED_TRACE(idx);
    EXPECT_FALSE(b.set_move(idx, {1.0f, 0.0f}));
    EXPECT_FALSE(b.fire(idx, {}));
    EXPECT_FALSE(b.use_super(idx, {}));
    EXPECT_FALSE(b.roll(idx, {}));
    EXPECT_FALSE(b.use_kit(idx));
    EXPECT_FALSE(b.use_tool(idx, {}));
    EXPECT_FALSE(b.swear(idx, "iron"));
    EXPECT_FALSE(b.sees(0, idx));
    EXPECT_FALSE(b._eyes(0, idx));
    // Holds for either answer; what matters is that the call returns for a viewer who does not
    // exist.
    EXPECT_TRUE(b.sees(idx, 0) || !b.sees(idx, 0));  // any viewer number is answered
    EXPECT_EQ(b.hero(idx), nullptr);
    EXPECT_EQ(b.team_gems(idx), 0);
  }
  for (int idx : {-1, 16, 1000000000}) {
    EXPECT_EQ(b.mate_of(idx), nullptr);
  }
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The order is accepted because the knight exists, but a direction that is not finite becomes
  // standing still, which keeps NaN out of his position.
  EXPECT_TRUE(b.set_move(0, {nan, 1.0f}));
  EXPECT_EQ(b.knights[0]->move, qv::Vec2{});
  EXPECT_TRUE(b.set_move(0, {inf, 0.0f}));
  EXPECT_EQ(b.knights[0]->move, qv::Vec2{});
  // A length of 5 is cut to 1 with the direction kept, while the 0.5 below passes unchanged, so a
  // half-pushed stick still means a slower walk.
  EXPECT_TRUE(b.set_move(0, {3.0f, 4.0f}));
  EXPECT_NEAR(b.knights[0]->move.length(), 1.0, 1e-6);
  EXPECT_TRUE(b.set_move(0, {0.3f, 0.4f}));
  EXPECT_NEAR(b.knights[0]->move.length(), 0.5, 1e-6);
}

TEST(Brawl, QueriesOfTheCore) {
  Brawl g(1, -1, {}, opts("gems"));
  g.knights[0]->gems = 2;
  g.knights[1]->gems = 3;
  g.knights[2]->gems = 4;
  g.knights[2]->alive = false;
  g.knights[4]->gems = 1;
  // 2 + 3: the 4 gems of the dead knight do not count for his side.
  EXPECT_EQ(g.team_gems(0), 5);
  EXPECT_EQ(g.team_gems(1), 1);
  EXPECT_EQ(g.remaining(), 210.0);
  g.time = 300.0;
  // Held at zero, not 210 − 300 = −90.
  EXPECT_EQ(g.remaining(), 0.0);
  // Gems has no storm, so even a point far outside the yard counts as safe.
  EXPECT_TRUE(g.safe({1000.0f, 0.0f}));
  EXPECT_TRUE(g.safe_next({1000.0f, 0.0f}));
  // Friendship here means a duo pair; two knights of one gems side are not friends in this sense.
  EXPECT_FALSE(g.friends(0, 1));
  EXPECT_EQ(g.mate_of(0), nullptr);

  auto o = opts("last");
  o.duo = true;
  Brawl d(1, -1, {}, o);
  // Pairs start at even indices, 4 with 5 and 6 with 7, so the neighbours 5 and 6 are foes.
  EXPECT_TRUE(d.friends(4, 5));
  EXPECT_TRUE(d.friends(5, 4));
  EXPECT_FALSE(d.friends(5, 6));
  // The negative numbers of guards and props form no pair, though a side is its own friend.
  EXPECT_FALSE(d.friends(-2, -1));
  EXPECT_TRUE(d.friends(-2, -2));
  EXPECT_EQ(d.mate_of(7), d.knights[6].get());
  EXPECT_EQ(d.mate_of(int(d.knights.size())), nullptr);
  d.storm_c = {10.0f, 0.0f};
  d.storm_half = 5.0;
  // The zone is a square with its edge included: this corner is about 7.07 from the centre, yet
  // inside a half-width of 5. A margin of 0.5 shrinks the half-width to 4.5 and shuts it out.
  EXPECT_TRUE(d.safe({15.0f, 5.0f}));
  EXPECT_FALSE(d.safe({15.0f, 5.0f}, 0.5));
  EXPECT_FALSE(d.safe({15.5f, 0.0f}));
  d.zone_i = 99;  // past the end: the last zone
  EXPECT_TRUE(d.safe_next(d.zones.back().c));
  // The last zone is so small that half a metre from its centre is already outside.
  EXPECT_FALSE(d.safe_next(d.zones.back().c + qv::Vec2{0.5f, 0.0f}));
  EXPECT_TRUE(Brawl::up(*d.knights[0]));
  // A downed knight is still alive but not up, so code that asks who can act must not test alive
  // alone.
  d.knights[0]->down = true;
  EXPECT_FALSE(Brawl::up(*d.knights[0]));
}

TEST(Brawl, StepAfterTheEndDoesNothing) {
  Brawl b(1, -1, {}, opts("last"));
  b.step(1.0 / 30.0);
  EXPECT_NEAR(b.time, 1.0 / 30.0, 1e-12);
  b.over = true;
  const uint64_t sig = b.signature();
  b.step(1.0 / 30.0);
  EXPECT_NEAR(b.time, 1.0 / 30.0, 1e-12);
  EXPECT_TRUE(b.events.empty());
  EXPECT_EQ(b.signature(), sig);
  // Reopened so that the NaN step is refused for its own sake and not because the battle is over.
  b.over = false;
  b.step(std::nan(""));
  EXPECT_NEAR(b.time, 1.0 / 30.0, 1e-12);
}

TEST(Brawl, SameSeedSameBattle) {
  for (const char* mode : {"gems", "last"})
    for (int64_t seed : {1, 2, 77}) {
      Brawl a(seed, -1, {}, opts(mode));
      Brawl b(seed, -1, {}, opts(mode));
      // Compared before stepping as well, so a mismatch can be traced to creation or to the steps.
      EXPECT_EQ(a.signature(), b.signature());
      for (int i = 0; i < 30; ++i) {
        a.step(1.0 / 30.0);
        b.step(1.0 / 30.0);
      }
      EXPECT_EQ(a.signature(), b.signature());
      EXPECT_NE(a.signature(), Brawl(seed + 1000, -1, {}, opts(mode)).signature());
    }
}
