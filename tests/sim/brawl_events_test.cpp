/*
 * Pins the event vocabulary and the check that an event matches it. An event is a kind plus keys
 * in the order they were set, and event_fits accepts it only if that order and the set of keys
 * agree with a form listed for its kind. Some kinds have more than one form: a key may be optional
 * at the end, or the keys may depend on a value such as the kind of a power or the what of a tool.
 * The table below holds fitting events next to near misses.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sim/brawl.hpp"

using qv::BattleEvent;
using qv::Brawl;
using qv::Vec2;

TEST(BrawlEvents, VocabularyHas74RuleKindsAndTwoOfTheServer) {
  // The 76 entries are the 74 rule kinds followed by the server's two at indices 74 and 75. Adding
  // a rule kind changes both totals and moves these indices.
  EXPECT_EQ(Brawl::EVENTS.size(), 76u);
  auto rules = Brawl::rule_kinds();
  EXPECT_EQ(rules.size(), 74u);
  // A set drops repeats, so its size of 74 shows that no rule kind is listed twice.
  std::set<std::string_view> unique(rules.begin(), rules.end());
  EXPECT_EQ(unique.size(), 74u);
  EXPECT_TRUE(unique.count("emote"));
  EXPECT_FALSE(unique.count("landing"));
  EXPECT_EQ(Brawl::EVENTS[74].kind, "landing");
  EXPECT_TRUE(Brawl::EVENTS[75].server);
}

TEST(BrawlEvents, EventsFitTheirKeys) {
  struct Row {
    const char* name;
    BattleEvent e;
    bool fits;
  };
  // Each set call appends a key, so the order of the chained calls is the key order under test.
  // Swapping two calls in a row changes what it checks.
  auto ev = [](const char* k) { return BattleEvent(k); };
  const Row rows[] = {
      {"oath", ev("oath").set("hero", 2).set("oath", "iron"), true},
      {"oath, keys swapped", ev("oath").set("oath", "iron").set("hero", 2), false},
      {"oath, a key short", ev("oath").set("hero", 2), false},
      {"oath, a key more", ev("oath").set("hero", 2).set("oath", "iron").set("x", 1), false},
      {"duel, no keys", ev("duel"), true},
      {"unknown kind", ev("party"), false},
      {"rules' emote", ev("emote").set("hero", 1).set("mood", "win"), true},
      {"server's emote", ev("emote").set("hero", 1).set("word", "gg"), true},
      {"landing", ev("landing").set("at", BattleEvent::Value(qv::Json::array())), true},
      {"shot_end without hit",
       ev("shot_end").set("id", 4).set("pos", Vec2()).set("kind", "bolt").set("wall", true), true},
      {"shot_end with hit",
       ev("shot_end").set("id", 4).set("pos", Vec2()).set("kind", "bolt").set("wall", false).set(
           "hit", true),
       true},
      {"drop_land of the caravan",
       ev("drop_land").set("hero", 40).set("pos", Vec2()).set("caravan", true), true},
      {"back from the sky", ev("back").set("hero", 1).set("id", 9).set("pos", Vec2()).set("sky", true),
       true},
      {"back with a foreign key",
       ev("back").set("hero", 1).set("id", 9).set("pos", Vec2()).set("hit", true), false},
      {"power dash",
       ev("power").set("kind", "dash").set("squad", 1).set("hero", 1).set("id", 7).set(
           "from", Vec2()).set("to", Vec2()).set("width", 1.7),
       true},
      {"power volley",
       ev("power").set("kind", "volley").set("squad", 1).set("hero", 1).set("id", 7).set(
           "pos", Vec2()).set("radius", 3.0).set("delay", 0.7).set("fx", "arrows").set(
           "from", Vec2()),
       true},
      {"power in the squad battle's order",
       ev("power").set("squad", 1).set("kind", "dash").set("hero", 1).set("id", 7).set(
           "from", Vec2()).set("to", Vec2()).set("width", 1.7),
       false},
      {"power of an unknown kind",
       ev("power").set("kind", "quake").set("squad", 1).set("hero", 1).set("id", 7), false},
      {"tool horn",
       ev("tool").set("what", "horn").set("hero", 0).set("id", 3).set("pos", Vec2()).set(
           "radius", 22.0).set("heard", 2),
       true},
      {"tool snare",
       ev("tool").set("what", "snare").set("hero", 0).set("id", 3).set("pos", Vec2()).set(
           "snare", 55),
       true},
      {"tool smoke missing time",
       ev("tool").set("what", "smoke").set("hero", 0).set("id", 3).set("pos", Vec2()).set(
           "radius", 4.2),
       false},
      {"die",
       ev("die").set("id", 1).set("hero", 2).set("team", 2).set("by", 3).set("pos", Vec2()).set(
           "def", "jar").set("gems", 0).set("npc", "jar"),
       true},
  };
  // The row's name is the failure message, and EXPECT lets the remaining rows run after a
  // mismatch.
  for (const Row& r : rows) {
    EXPECT_EQ(Brawl::event_fits(r.e), r.fits) << r.name;
  }
  // A default-built event belongs to no kind and must be refused as well.
  EXPECT_FALSE(Brawl::event_fits(BattleEvent()));
}
