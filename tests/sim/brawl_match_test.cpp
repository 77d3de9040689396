/*
 * Plays whole scripted matches from fixed seeds and compares the final signature and step count
 * with pinned values. The script lands the knights first, then the driver calls it for their
 * actions while a listener counts events that do not fit.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/brawl.hpp"
#include "sim/brawl_driver.hpp"
#include "tests/sim/brawl_fixture.hpp"

using namespace brawl_fx;
using qv::Brawl;
using qv::BrawlDriver;
using qv::BrawlScript;

namespace {

// The rows of the included file fill these fields by position, so a change of order here must be
// made there and in the printed line too.
struct Match {
  const char* mode;
  const char* map;
  bool duo;
  uint64_t sig;
  int steps;
};

// Whole matches of scripted players on every yard, each to its rule's end;
// the final state is pinned.
const Match MATCHES[] = {
#include "tests/sim/brawl_match_goldens.inc"
};

}  // namespace

TEST(BrawlMatch, ScriptedMatchesEndByRule) {
  for (const Match& m : MATCHES) {
    SCOPED_TRACE(std::string(m.mode) + " " + m.map + (m.duo ? " duo" : ""));
    Brawl b(2027, -1, {}, opts(m.mode, m.map, m.duo));
    BrawlScript script(99);
    script.land(b);
    BrawlDriver drive(b, [&](Brawl& x) { script.act(x); });
    int misfits = 0;
    drive.on_event([&](const Brawl::Event& e) { misfits += Brawl::event_fits(e) ? 0 : 1; });
    // The limit of 400 * 30 steps, or 400 s, makes a match that never ends fail the over check
    // instead of hanging.
    const int steps = drive.run(400 * 30);
    EXPECT_TRUE(b.over);
    EXPECT_EQ(misfits, 0);
    if (b.mode == "last") {
      EXPECT_GE(b.winner, 0);
      EXPECT_LE(b.sides_left(), 1);
    } else {
      EXPECT_TRUE(b.winner >= 0 || b.time >= b.match_time);
    }
    // The line to pin, shown when it moved.
    if (b.signature() != m.sig || steps != m.steps)
      std::printf("    {\"%s\", \"%s\", %s, 0x%016" PRIx64 "ULL, %d},\n", m.mode, m.map,
                m.duo ? "true" : "false", b.signature(), steps);
    EXPECT_EQ(b.signature(), m.sig);
    EXPECT_EQ(steps, m.steps);
  }
}
