// --help and -h of every server program, started as a person would on a
// fresh home: one line a flag, printed from the table that parses them,
// exit 0, and nothing made anywhere (no secrets, no logs, no database).
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "server/bench.hpp"
#include "server/fake_players.hpp"
#include "server/house_players.hpp"
#include "server/match_server.hpp"
#include "tests/server/program_fixture.hpp"

namespace {

struct HelpCase {
  const char* program;
  std::optional<size_t> flags;      // the table's size, where the test can read it
  std::vector<std::string> shown;   // flags as the help must show them
  // Where a program that ignores --help would go: a free port or a closed
  // one on loopback, and little work.
  std::vector<std::string> tame;
  // Terms a block after the flags explains, each on an indented line.
  std::vector<std::string> terms = {};
};

}  // namespace

TEST(ServerHelp, EveryProgramPrintsItsFlagsAndTouchesNothing) {
  const std::vector<HelpCase> cases = {
      {"qorvane-server", qv::ServerCfg::flag_table().size(), {"--port=8070", "--log=", "--secrets=", "--quiet", "--aoi=36"},
       {"--port=0", "--bind=127.0.0.1"},
       {"[t s]", "matches", "people", "queue", "CPU", "RAM", "tick", "down, up"}},
      {"qorvane-bench", qv::MatchBench::flag_table().size(), {"--matches=6", "--aoi=36", "--check", "--label="},
       {"--matches=1"}},
      {"qorvane-loadtest", qv::FakePlayers::flag_table().size(), {"--url=ws://localhost:8070", "--n=3", "--stagger=0.2"},
       {"--url=ws://127.0.0.1:9", "--n=1"}},
      {"qorvane-house", qv::HousePlayers::flag_table().size(), {"--pool=", "--secrets=", "--join=4", "--anyhour"},
       {"--url=ws://127.0.0.1:9", "--backend=http://127.0.0.1:9"}},
      {"qorvane-backend", std::nullopt, {"--port=7350", "--db=", "--secrets=", "--token-life=7200", "--origins="},
       {"--port=0"}},
      {"qorvane-backend-load", std::nullopt, {"--url=", "--self", "--clients=200", "--every=0.5", "--saturate"},
       {"--clients=1", "--seconds=1"}},
  };
  for (const HelpCase& c : cases) {
    for (const char* ask : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(c.program) + " " + ask);
      progtest::Rooms rooms;
      progtest::Run run;
      std::vector<std::string> args = c.tame;
      args.insert(args.begin(), ask);
      // A program that ignores the flag starts its real work: a server never ends.
      ASSERT_TRUE(run.run(c.program, args, rooms, 60)) << "did not end";
      EXPECT_TRUE(run.exited);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.stderr_text, "");
      std::set<std::string> names;
      size_t lines = 0;
      std::istringstream in(run.stdout_text);
      // The flags, up to the first blank line; then the blocks.
      std::string rest;
      for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
          rest.assign(std::istreambuf_iterator<char>(in), {});
          break;
        }
        ++lines;
        ASSERT_EQ(line.rfind("--", 0), 0u) << line;
        const std::string flag = line.substr(0, line.find(' '));
        EXPECT_TRUE(names.insert(flag.substr(0, flag.find('='))).second) << "twice: " << line;
        EXPECT_NE(line.find_first_not_of(' ', flag.size()), std::string::npos) << "says nothing: " << line;
      }
      if (c.flags) {
        EXPECT_EQ(lines, *c.flags);
      }
      EXPECT_EQ(rest.empty(), c.terms.empty()) << rest;
      for (const std::string& term : c.terms) {
        bool found = false;
        std::istringstream again(rest);
        for (std::string line; std::getline(again, line);)
          found |= line.rfind("  " + term + "  ", 0) == 0 && line.find_first_not_of(' ', term.size() + 2) != std::string::npos;
        EXPECT_TRUE(found) << term << " not explained in:\n" << rest;
      }
      for (const std::string& want : c.shown) {
        bool found = false;
        std::istringstream again(run.stdout_text);
        for (std::string line; std::getline(again, line);) found |= line.substr(0, line.find(' ')) == want;
        EXPECT_TRUE(found) << want << " not in:\n" << run.stdout_text;
      }
      EXPECT_EQ(progtest::Rooms::left_in(rooms.home), std::vector<std::string>{});
      EXPECT_EQ(progtest::Rooms::left_in(rooms.cwd), std::vector<std::string>{});
      EXPECT_EQ(progtest::Rooms::left_in(rooms.tmp), std::vector<std::string>{});
    }
  }
}
