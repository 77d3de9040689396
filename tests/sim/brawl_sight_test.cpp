#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/brawl.hpp"

using qv::Brawl;
using qv::Vec2;

namespace {

// A fresh battle whose knights stand far apart, out of every bush; NPCs are
// dropped so that only the heroes a case places matter.
std::unique_ptr<Brawl> battle(const char* mode, bool duo = false) {
  Brawl::Options o;
  o.mode = mode;
  o.duo = duo;
  auto bp = std::make_unique<Brawl>(1, -1, std::vector<std::string>{}, o);
  Brawl& b = *bp;
  b.heroes.resize(b.knights.size());
  for (size_t i = 0; i < b.knights.size(); ++i) {
    b.knights[i]->unit->pos = Vec2(-200.0 + 25.0 * double(i), 300.0);
    b.knights[i]->in_bush = false;
  }
  return bp;
}

void put(Brawl& b, int idx, double x, double y, bool bush = false) {
  b.heroes[size_t(idx)]->unit->pos = Vec2(x, y);
  b.heroes[size_t(idx)]->in_bush = bush;
}

}  // namespace

TEST(BrawlSight, LastModeViewer) {
  struct Row {
    const char* name;
    double sight;
    double dist;
    bool bush;
    const char* oath;
    double reveal;
    bool viewer_alive;
    bool seen;
  };
  const double inf = qv::MapData::INF;
  const Row rows[] = {
      {"night, open, beyond sight", 13.0, 13.5, false, "", 0, true, false},
      {"night, open, at sight", 13.0, 13.0, false, "", 0, true, true},
      {"night, falcon sees 19.5", 13.0, 13.5, false, "falcon", 0, true, true},
      {"night, falcon beyond", 13.0, 19.6, false, "falcon", 0, true, false},
      {"reeds at 2.8", inf, 2.8, true, "", 0, true, true},
      {"reeds at 2.9", inf, 2.9, true, "", 0, true, false},
      {"reeds at 2.9, just attacked", inf, 2.9, true, "", 1.2, true, true},
      {"reeds, falcon within 7.5", inf, 7.5, true, "falcon", 0, true, true},
      {"reeds, falcon at 7.6", inf, 7.6, true, "falcon", 0, true, false},
      {"horn through reeds and night", 13.0, 21.0, true, "", 5.0, true, true},
      {"knocked-out viewer: no dark", 13.0, 60.0, false, "", 0, false, true},
      {"knocked-out viewer: no bush", inf, 1.0, true, "", 0, false, false},
      {"dusk open at 34", 34.0, 34.0, false, "", 0, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto bp = battle("last");
    Brawl& b = *bp;
    b.sight = r.sight;
    b.knights[0]->oath = r.oath;
    b.knights[0]->alive = r.viewer_alive;
    put(b, 0, 0, 0);
    put(b, 1, r.dist, 0, r.bush);
    b.knights[1]->reveal = r.reveal;
    EXPECT_EQ(b.sees(0, 1), r.seen);
  }
}

TEST(BrawlSight, OutOfTheFightAndProps) {
  auto bp = battle("last");
  Brawl& b = *bp;
  put(b, 0, 0, 0);
  put(b, 1, 3, 0);
  EXPECT_TRUE(b.sees(0, 1));
  b.knights[1]->falling = 2.2;
  b.knights[1]->reveal = 1.0;
  EXPECT_FALSE(b.sees(0, 1));  // dropping from the sky, even revealed
  EXPECT_TRUE(b.sees(1, 1));   // a side always sees itself
  b.knights[1]->falling = 0.0;
  b.knights[1]->under = 1.0;
  EXPECT_FALSE(b.sees(0, 1));
  b.knights[1]->under = 0.0;
  b.knights[1]->flying = 0.5;  // on a whirlwind: seen
  EXPECT_TRUE(b.sees(0, 1));
  b.knights[1]->alive = false;
  EXPECT_FALSE(b.sees(0, 1));

  // A crate in reeds, at night, far away: always seen.
  auto crate = b._npc("crate", "crate", Vec2(40.0, 0.0), 0);
  crate->in_bush = true;
  b.sight = 13.0;
  EXPECT_TRUE(b.sees(0, crate->idx));
  EXPECT_TRUE(b.sees(-1, crate->idx));
  // Guards (-1) and props (-2) look without a knight's eyes: cover hides.
  auto guard = b._npc("guard", "brute", Vec2(1.0, 0.0), 0);
  put(b, 2, 1.5, 0, true);
  EXPECT_FALSE(b.sees(-1, 2));
  EXPECT_FALSE(b.sees(-2, 2));
  put(b, 2, 80, 0, false);
  EXPECT_TRUE(b.sees(-1, 2));
  EXPECT_TRUE(b.sees(-1, guard->idx));
}

TEST(BrawlSight, DuoSharesSight) {
  struct Row {
    const char* name;
    bool mate_alive;
    double foe_to_viewer, foe_to_mate;
    bool seen;
  };
  const Row rows[] = {
      {"foe in reeds by the living mate", true, 20.0, 1.0, true},
      {"foe in reeds by a knocked-out mate", false, 20.0, 1.0, false},
      {"foe in reeds by the viewer", false, 2.0, 30.0, true},
      {"foe in reeds far from both", true, 20.0, 20.0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto bp = battle("last", true);
    Brawl& b = *bp;
    put(b, 4, 0, 0);
    put(b, 5, 0, 40);
    put(b, 9, r.foe_to_viewer, 0, true);
    // Place the mate at the wanted distance from the foe.
    put(b, 5, r.foe_to_viewer, r.foe_to_mate);
    b.knights[5]->alive = r.mate_alive;
    EXPECT_EQ(b.sees(4, 9), r.seen);
  }
  // The mate himself is always seen, even in reeds far away.
  auto bp = battle("last", true);
  Brawl& b = *bp;
  put(b, 4, 0, 0);
  put(b, 5, 50, 0, true);
  b.sight = 13.0;
  EXPECT_TRUE(b.sees(4, 5));
  EXPECT_TRUE(b.sees(5, 4));
}

TEST(BrawlSight, GemsSidesLookTogether) {
  auto bp = battle("gems");
  Brawl& b = *bp;
  b.sight = 5.0;  // the dark never applies in gems
  put(b, 3, 10, 0, true);
  EXPECT_FALSE(b.sees(0, 3));
  put(b, 2, 10, 2.8);  // any living team-0 knight within 2.8 m
  EXPECT_TRUE(b.sees(0, 3));
  b.knights[2]->alive = false;
  EXPECT_FALSE(b.sees(0, 3));
  put(b, 3, 60, 0, false);
  EXPECT_TRUE(b.sees(0, 3));
  EXPECT_TRUE(b.sees(1, 3));
  // Holders for the running hold are revealed.
  put(b, 3, 60, 0, true);
  b.knights[3]->reveal = 0.2;
  EXPECT_TRUE(b.sees(0, 3));
}
