// One landing rule on both sides: a bot-only arena match on the match server
// and the offline battle of the same seed and options land every knight at the
// same point with the same late start.
#include <gtest/gtest.h>

#include "server/server_brawl.hpp"
#include "sim/brawl_driver.hpp"
#include "sim/defs.hpp"

namespace qv {
namespace {

TEST(ServerBrawlLanding, BotsLandAsTheOfflineBattleOfTheSameSeed) {
  struct Row {
    const char* battle;
    int64_t seed;
  };
  for (const Row& r : {Row{"last", 11}, Row{"last", 4242}, Row{"duo", 7}}) {
    SCOPED_TRACE(std::string(r.battle) + " " + std::to_string(r.seed));
    ServerBrawl m(1, r.seed, {}, Json{{"battle", r.battle}});
    m.begin();
    for (int i = 0; i < 60 * 30 && !m.landed; ++i) m.update(Defs::TICK);
    ASSERT_TRUE(m.landed);
    Brawl off(r.seed, -1, m.picks, Brawl::Options::from_json(m.opts));
    // The script's own seed is no part of the landing.
    BrawlScript(r.seed * 3 + 1).land(off);
    const Brawl& on = *m.sim;
    ASSERT_EQ(off.knights.size(), on.knights.size());
    for (size_t k = 0; k < on.knights.size(); ++k) {
      EXPECT_EQ(off.knights[k]->spawn, on.knights[k]->spawn) << k;
      EXPECT_DOUBLE_EQ(off.knights[k]->falling, on.knights[k]->falling) << k;
    }
    EXPECT_EQ(off.rng.state(), on.rng.state());
  }
}

}  // namespace
}  // namespace qv
