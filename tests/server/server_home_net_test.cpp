// The backend and the match server started with their defaults on a fresh
// home, as on a new machine: each comes up on a free loopback port, makes
// its folders private (0700) and the secrets file its owner's (0600), keeps
// what it writes in the home's folders and nothing in the current one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "core/files.hpp"
#include "tests/server/program_fixture.hpp"

namespace {

unsigned mode_of(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

}  // namespace

TEST(ServerFreshHome, ProgramsStartWithTheirDefaults) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* ready;                                     // the line's start, then the port
    std::vector<std::pair<const char*, unsigned>> made;    // under HOME, 0: any mode
  };
  const std::vector<Case> cases = {
      {"qorvane-backend",
       {"--port=0"},
       "listening on port ",
       {{".config", 0700},
        {".config/talvek", 0700},
        {".config/talvek/nakama.env", 0600},
        {".local/share/qorvane-server", 0700},
        {".local/share/qorvane-server/backend.db", 0}}},
      {"qorvane-server",
       {"--port=0", "--bind=127.0.0.1"},
       "match server on port ",
       {{".local", 0700}, {".local/share/qorvane-server", 0700}, {".local/share/qorvane-server/logs", 0700}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    progtest::Rooms rooms;
    progtest::Run run;
    ASSERT_TRUE(run.start(c.program, c.args, rooms));
    int port = 0;
    run.read_until(
        [&] {
          const size_t at = run.stdout_text.find(c.ready);
          if (at == std::string::npos || run.stdout_text.find('\n', at) == std::string::npos) return false;
          port = std::atoi(run.stdout_text.c_str() + at + std::string(c.ready).size());
          return true;
        },
        60);
    run.finish(true);
    ASSERT_GT(port, 0) << "not up:\n" << run.stdout_text << run.stderr_text;
    for (const auto& [path, mode] : c.made) {
      EXPECT_TRUE(std::filesystem::exists(rooms.home / path)) << path;
      if (mode) {
        EXPECT_EQ(mode_of(rooms.home / path), mode) << path;
      }
    }
    EXPECT_EQ(progtest::Rooms::left_in(rooms.cwd), std::vector<std::string>{});
    // The keys it made never reach its output.
    const auto secrets = qv::files::read_text(rooms.home / ".config/talvek/nakama.env");
    if (secrets) {
      for (const char* name : {"SERVER_KEY=", "HTTP_KEY="}) {
        const size_t at = secrets->find(name);
        ASSERT_NE(at, std::string::npos);
        const std::string key = secrets->substr(at + std::strlen(name), secrets->find('\n', at) - at - std::strlen(name));
        ASSERT_FALSE(key.empty());
        EXPECT_EQ((run.stdout_text + run.stderr_text).find(key), std::string::npos) << name;
      }
    }
  }
}
