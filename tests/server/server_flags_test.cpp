// Every server program, started as a person would on a fresh home, refuses
// a flag it does not know and a value its flag cannot take: one line on the
// error stream that names it, exit code 2, nothing started and nothing made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/loopback_servers.hpp"
#include "tests/server/program_fixture.hpp"

namespace {

struct Refusal {
  const char* program;
  // Where a program that took the flag would go: a free port or a closed
  // one on loopback, and little work.
  std::vector<std::string> tame;
  std::string given;
  std::string line;  // after "<program>: "
};

}  // namespace

TEST(ServerFlags, EveryProgramRefusesAnUnknownFlagOrABadValueInOneLine) {
  const std::vector<std::string> server = {"--port=0", "--bind=127.0.0.1"};
  const std::vector<std::string> backend = {"--port=0"};
  const std::vector<std::string> bench = {"--matches=1"};
  const std::vector<std::string> load = {"--url=ws://127.0.0.1:9", "--n=1"};
  const std::vector<std::string> house = {"--url=ws://127.0.0.1:9", "--backend=http://127.0.0.1:9"};
  const std::vector<std::string> backend_load = {"--clients=1", "--seconds=1"};
  const char* unknown = "unknown argument \"--prxy\" (--help lists them)";
  const Refusal cases[] = {
      {"qorvane-server", server, "--prxy=10.0.0.1", unknown},
      {"qorvane-server", server, "--port=eighty", "--port wants a whole number, not \"eighty\""},
      {"qorvane-server", server, "--proxy=10.0.0.0/33",
       "--proxy wants an address or a range such as 10.0.0.0/8 or 2001:db8::/32, not \"10.0.0.0/33\""},
      {"qorvane-server", server, "--quiet=maybe", "--quiet is a switch, given bare or as true or false, not \"maybe\""},
      {"qorvane-server", server, "--nakama", "--nakama wants a value"},
      {"qorvane-backend", backend, "--prxy=10.0.0.1", unknown},
      // The match server's spelling is another flag here.
      {"qorvane-backend", backend, "--per_address=0", "unknown argument \"--per_address\" (--help lists them)"},
      {"qorvane-backend", backend, "--proxy=2001:db8::1/32",
       "--proxy wants an address or a range such as 10.0.0.0/8 or 2001:db8::/32, not \"2001:db8::1/32\""},
      {"qorvane-backend", backend, "--header-time=soon", "--header-time wants a number, not \"soon\""},
      {"qorvane-bench", bench, "--prxy", unknown},
      {"qorvane-bench", bench, "--aoi=far", "--aoi wants a number, not \"far\""},
      {"qorvane-loadtest", load, "--prxy=1", unknown},
      {"qorvane-loadtest", load, "--threads=2.5", "--threads wants a whole number, not \"2.5\""},
      {"qorvane-house", house, "--prxy=1", unknown},
      {"qorvane-house", house, "--join=all", "--join wants a whole number, not \"all\""},
      {"qorvane-backend-load", backend_load, "--prxy=1", unknown},
      {"qorvane-backend-load", backend_load, "--every=often", "--every wants a number, not \"often\""},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.given);
    progtest::Rooms rooms;
    progtest::Run run;
    std::vector<std::string> args = c.tame;
    args.push_back(c.given);
    // A program that takes the flag starts its real work: a server never ends.
    ASSERT_TRUE(run.run(c.program, args, rooms, 60)) << "did not end";
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.stderr_text, std::string(c.program) + ": " + c.line + "\n");
    EXPECT_EQ(run.stdout_text, "");
    EXPECT_EQ(progtest::Rooms::left_in(rooms.home), std::vector<std::string>{});
    EXPECT_EQ(progtest::Rooms::left_in(rooms.cwd), std::vector<std::string>{});
    EXPECT_EQ(progtest::Rooms::left_in(rooms.tmp), std::vector<std::string>{});
  }
}

// A flag typed under a wrong name may carry a key: only its name is shown.
TEST(ServerFlags, AnUnknownFlagsValueIsNeverShown) {
  progtest::Rooms rooms;
  progtest::Run run;
  ASSERT_TRUE(run.run("qorvane-server", {"--port=0", "--bind=127.0.0.1", "--http_key=hunter2secret"}, rooms, 60));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.stderr_text.find("\"--http_key\""), std::string::npos) << run.stderr_text;
  EXPECT_EQ(run.stderr_text.find("hunter2secret"), std::string::npos) << run.stderr_text;
}

// Both servers start with proxy ranges, none of them left out.
TEST(ServerFlags, BothServersTakeProxyRanges) {
  const std::vector<std::string> ranges = {"--proxy=10.0.0.0/8", "--proxy=2001:db8::/32",
                                           "--proxy=::ffff:192.0.2.0/120"};
  {
    progtest::Rooms rooms;
    progtest::Run run;
    EXPECT_GT(progtest::start_match_server(run, rooms, ranges), 0) << run.stdout_text << run.stderr_text;
    EXPECT_EQ(run.stdout_text.find("left out"), std::string::npos) << run.stdout_text;
    EXPECT_EQ(run.stderr_text, "");
  }
  {
    progtest::Rooms rooms;
    progtest::StandIn backend;
    EXPECT_TRUE(backend.start(rooms, ranges)) << backend.run.stdout_text << backend.run.stderr_text;
    EXPECT_EQ(backend.run.stdout_text.find("left out"), std::string::npos) << backend.run.stdout_text;
    EXPECT_EQ(backend.run.stderr_text, "");
  }
}
