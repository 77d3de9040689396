// Whole bot battles in every mode on every yard, twists and moods rotated so
// each appears: no event outside the vocabulary, no non-finite value in the
// heroes or the bots, and no battle past its rule's end. QV_SOAK_SEEDS raises
// the rounds (scripts/soak runs it under the sanitizers).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "sim/brawl_bot.hpp"
#include "tests/sim/brawl_fixture.hpp"

using qv::Brawl;
using qv::BrawlBot;

namespace {

bool finite(qv::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// What a bot keeps must stay finite (the unset point aside).
bool sound(const BrawlBot& bot) {
  for (double v : {bot._fire_t, bot._post_t, bot._side_t, bot._stuck, bot._path_t, bot._line_t,
                   bot._assist_t, bot._follow_t, bot._detour_t, bot._prog_t})
    if (!std::isfinite(v)) return false;
  if (!finite(bot._post) || !finite(bot._hunt) || !finite(bot._prog_at)) return false;
  for (qv::Vec2 p : bot._path)
    if (!finite(p)) return false;
  for (qv::Vec2 p : {bot._detour, bot._follow, bot._search, bot._rich_at, bot.goal})
    if (BrawlBot::is_set(p) && !finite(p)) return false;
  const Brawl::Hero& h = bot.me();
  if (!h.unit) return true;
  return finite(h.unit->pos) && finite(h.move) && finite(h.vel) && std::isfinite(h.unit->hp) &&
         h.unit->hp >= 0.0 && h.unit->hp <= h.unit->max_hp + 1e-6;
}

}  // namespace

TEST(BrawlBotSoak, EveryModeYardTwistAndMood) {
  const std::vector<brawl_fx::Yard> yards = brawl_fx::every_yard();
  const char* env = std::getenv("QV_SOAK_SEEDS");
  const int rounds = 2 * (env ? std::max(1, std::atoi(env)) : 1);
  const auto gems_twists = qv::BrawlRules::twists_of("gems");
  const auto last_twists = qv::BrawlRules::twists_of("last");
  std::set<std::string> seen;
  int battles = 0, misfits = 0, bad = 0;
  long steps = 0;
  for (int round = 0; round < rounds; ++round)
    for (size_t y = 0; y < std::size(yards); ++y) {
      const brawl_fx::Yard& yard = yards[y];
      const bool last = std::string(yard.mode) == "last";
      const auto& list = last ? last_twists : gems_twists;
      const size_t k = size_t(round) * std::size(yards) + y;
      const size_t t = k % (list.size() + 1);
      Brawl::Options o = brawl_fx::opts(yard.mode, yard.map, yard.duo,
                                        t == list.size() ? std::string() : std::string(list[t]));
      o.mood = std::string(Brawl::MOODS[k % 3]);
      // Skills spread over the whole range, the seat's own each round.
      std::vector<double> skills;
      for (int i = 0; i < Brawl::LAST; ++i) skills.push_back(double((i * 7 + round) % 11) / 10.0);
      qv::BrawlBotBattle bb(7000 + int64_t(k), o, skills);
      Brawl& b = bb.battle;
      SCOPED_TRACE(std::string(yard.map) + (yard.duo ? " duo " : " ") + b.twist + " " + b.mood);
      seen.insert(std::string(yard.mode) + ":" + b.twist);
      if (last) seen.insert("mood:" + b.mood);
      bb.drive.on_event([&](const Brawl::Event& e) {
        if (!Brawl::event_fits(e) && ++misfits < 5) ADD_FAILURE() << e.to_json().dump();
      });
      for (int s = 0; s < 300 * 30 && !b.over; ++s) {
        bb.drive.step();
        for (const BrawlBot& bot : bb.bots.bots())
          if (!sound(bot) && ++bad < 5) ADD_FAILURE() << "bot " << bot.idx << " at " << b.time;
      }
      EXPECT_TRUE(b.over);
      if (last) {
        EXPECT_LT(b.time, 240.0);
      } else {
        EXPECT_LE(b.time, b.match_time + Brawl::OVERTIME + 1e-6);
      }
      steps += bb.drive.steps();
      ++battles;
    }
  EXPECT_EQ(misfits, 0);
  EXPECT_EQ(bad, 0);
  for (auto t : gems_twists) EXPECT_TRUE(seen.count("gems:" + std::string(t))) << t;
  for (auto t : last_twists) EXPECT_TRUE(seen.count("last:" + std::string(t))) << t;
  for (auto m : Brawl::MOODS) EXPECT_TRUE(seen.count("mood:" + std::string(m))) << m;
  std::printf("arena bot soak: %d battles, %ld steps\n", battles, steps);
}
