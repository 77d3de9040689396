// The match shell both battle kinds run, driven through the session
// interface alone: silence and the stand-in bot, the input queue's cap, and
// the abandon once every seat has been gone long enough.
#include "server/server_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "net/brawl_proto.hpp"
#include "net/proto.hpp"
#include "server/server_brawl.hpp"
#include "server/server_match.hpp"
#include "sim/defs.hpp"

namespace qv {
namespace {

// Puts both battle kinds through the same checks: each test loops over kinds(), which pairs a
// factory for the match with a builder of that kind's stick message. Table seats the players,
// begins the match at once and steps it by Defs::TICK, so match time passes only when a test asks
// for it. Player ids start at 100, so on_message(100, ...) and leave(100, ...) speak for seat 0,
// and 101 for seat 1.
struct Kind {
  const char* name;
  std::function<std::unique_ptr<MatchSession>(std::vector<JoinEntry>)> make;
  std::function<std::vector<uint8_t>(int seq)> input;  // a stick input numbered `seq`
};

std::vector<Kind> kinds() {
  const Json quick{{"delay", 0}};
  auto squad_input = [](int seq) {
    // The number is cut to one byte here, so `seq` has to stay within 255; the queue test goes up
    // to INPUTS_MAX + 2.
    return std::vector<uint8_t>{NetProto::C_INPUT, 100, 0, 0, uint8_t(seq), 0, 0, 0, 0};
  };
  auto arena_input = [](int seq) {
    const auto m = BrawlProto::input_msg(Vec2{0.8f, 0.0f}, 0, seq, 0, Vec2());
    return std::vector<uint8_t>(m.begin(), m.end());
  };
  return {
      {"squad", [=](std::vector<JoinEntry> js) { return std::make_unique<ServerMatch>(1, 7, std::move(js), quick); },
       squad_input},
      {"gems",
       [=](std::vector<JoinEntry> js) {
         Json cfg = quick;
         cfg["battle"] = "gems";
         return std::make_unique<ServerBrawl>(1, 11, std::move(js), cfg);
       },
       arena_input},
  };
}

struct Table {
  std::unique_ptr<MatchSession> m;
  int sent = 0;
  // The send functions capture this, so a Table has to stay where it was built; after a move they
  // would still count into the old object.
  Table(const Kind& k, int seats) {
    std::vector<JoinEntry> js;
    for (int i = 0; i < seats; ++i)
      js.push_back({100 + i, Json{{"name", "p" + std::to_string(i)}, {"user", "u" + std::to_string(i)}},
                    [this](std::span<const uint8_t>) {
                      ++sent;
                      return true;
                    }});
    m = k.make(std::move(js));
    m->begin();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) m->update(Defs::TICK);
  }
  bool bot_plays(int seat) {
    const std::vector<int> b = m->bots();
    return std::find(b.begin(), b.end(), m->seat(std::size_t(seat)).idx) != b.end();
  }
};

// The flag is static and so shared by every test in the process; the destructor clears it even
// when a failed assertion leaves the test early.
struct HearCheck {
  HearCheck() { SessionShell::hear_check = true; }
  ~HearCheck() { SessionShell::hear_check = false; }
};

int ticks_for(double seconds) { return int(std::ceil(seconds / Defs::TICK)); }

TEST(SessionShell, ASilentSeatStopsThenGetsABotAndComesBackWhenHeard) {
  HearCheck on;
  for (const Kind& k : kinds()) {
    Table t(k, 1);
    EXPECT_FALSE(t.bot_plays(0)) << k.name;
    t.ticks(ticks_for(SessionShell::SILENT_STOP) - 2);
    EXPECT_FALSE(t.m->seat(0).silent) << k.name;
    // Two ticks short, then two past: the margin keeps rounding in the tick count and in the
    // summed time from deciding the result.
    t.ticks(4);
    EXPECT_TRUE(t.m->seat(0).silent) << k.name;
    EXPECT_FALSE(t.bot_plays(0)) << k.name << ": stopped, not yet played";
    t.ticks(ticks_for(SessionShell::SILENT_BOT - SessionShell::SILENT_STOP) + 2);
    EXPECT_TRUE(t.bot_plays(0)) << k.name;
    t.m->on_message(100, k.input(1));
    EXPECT_FALSE(t.m->seat(0).silent) << k.name;
    EXPECT_FALSE(t.bot_plays(0)) << k.name << ": the player takes the fighter back";
  }
}

TEST(SessionShell, InputsPastTheQueueCapApplyTheOldestAtOnce) {
  for (const Kind& k : kinds()) {
    Table t(k, 1);
    const int cap = int(SessionShell::INPUTS_MAX);
    // No tick runs in this test, so nothing drains the queue between messages; input cap + 1 then
    // pushes out input 1, which in_seq shows as applied.
    for (int seq = 1; seq <= cap; ++seq) t.m->on_message(100, k.input(seq));
    EXPECT_EQ(t.m->seat(0).in_seq, 0) << k.name << ": all queued";
    t.m->on_message(100, k.input(cap + 1));
    EXPECT_EQ(t.m->seat(0).in_seq, 1) << k.name;
    t.m->on_message(100, k.input(cap + 2));
    EXPECT_EQ(t.m->seat(0).in_seq, 2) << k.name;
  }
}

TEST(SessionShell, EverySeatGoneWithItsTicketAbandonsTheMatchAfterTheWait) {
  for (const Kind& k : kinds()) {
    Table t(k, 2);
    // Read before anyone leaves; the last check offers this same ticket and expects a refusal once
    // the match is abandoned.
    const std::string ticket = t.m->seat(0).ticket;
    t.m->leave(100, false);
    t.m->leave(101, false);
    EXPECT_FALSE(t.m->done()) << k.name << ": the tickets may still come back";
    t.ticks(ticks_for(SessionShell::ABANDON) - 2);
    EXPECT_FALSE(t.m->done()) << k.name;
    t.ticks(4);
    EXPECT_TRUE(t.m->done()) << k.name;
    EXPECT_TRUE(t.m->abandoned()) << k.name;
    for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(t.m->seat(i).told_stats) << k.name << " seat " << i;
    EXPECT_FALSE(t.m->take_back(200, ticket, [](std::span<const uint8_t>) { return true; }).ok) << k.name;
  }
}

}  // namespace
}  // namespace qv
