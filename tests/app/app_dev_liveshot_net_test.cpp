// The live backend shots as a developer runs them, against a backend
// stand-in and a match server of their own on free loopback ports, with the
// secrets in the run's own HOME: every picture, the two lines, the accounts
// table as it began, and no key or token in any output. Without a match
// server the rooms are passed over; a backend elsewhere is refused.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "tests/server/program_fixture.hpp"

namespace {

namespace fs = std::filesystem;

int accounts_in(const fs::path& db) {
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(h);
    return -1;
  }
  int n = -1;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM accounts", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(h);
  return n;
}

int pngs_in(const fs::path& dir) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".png" && fs::file_size(e.path()) > 0) ++n;
  return n;
}

class LiveShots : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    db = rooms.root / "backend.db";
  }

  bool backend() {
    if (!backend_run.start("qorvane-backend", {"--port=0", "--db=" + db.string()}, rooms)) return false;
    const std::string ready = "listening on port ";
    backend_run.read_until(
        [&] {
          const size_t at = backend_run.stdout_text.find(ready);
          if (at == std::string::npos || backend_run.stdout_text.find('\n', at) == std::string::npos) return false;
          backend_port = std::atoi(backend_run.stdout_text.c_str() + at + ready.size());
          return true;
        },
        60);
    const auto secrets = qv::files::read_text(rooms.home / ".config/talvek/nakama.env");
    if (!secrets) return false;
    std::smatch m;
    if (!std::regex_search(*secrets, m, std::regex("SERVER_KEY=([^\n]+)"))) return false;
    server_key = m[1].str();
    if (std::regex_search(*secrets, m, std::regex("HTTP_KEY=([^\n]+)"))) http_key = m[1].str();
    return backend_port > 0;
  }

  bool serve() {
    if (!server.start("qorvane-server", {"--port=0", "--bind=127.0.0.1", "--wait=1", "--quiet"}, server_rooms))
      return false;
    const std::string ready = "match server on port ";
    server.read_until(
        [&] {
          const size_t at = server.stdout_text.find(ready);
          if (at == std::string::npos || server.stdout_text.find('\n', at) == std::string::npos) return false;
          port = std::atoi(server.stdout_text.c_str() + at + ready.size());
          return true;
        },
        60);
    return port > 0;
  }

  // One run to its end; the game's HOME is the backend's, where the secrets are.
  progtest::Run shoot(const std::string& name, std::vector<std::string> extra, double limit_s) {
    const fs::path user = rooms.root / ("user_" + name), shots = rooms.root / ("shots_" + name);
    fs::create_directories(user);
    std::vector<std::string> args = {"--liveshot", "--ar", "--window=960x540", "--noguide",
                                     "--backend-key=" + server_key, "--user-dir=" + user.string(),
                                     "--shotdir=" + shots.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    progtest::Run run;
    run.run("qorvane", args, rooms, limit_s);
    return run;
  }

  void no_secret(const std::string& out) const {
    EXPECT_EQ(out.find(server_key), std::string::npos) << "the server key was printed";
    if (!http_key.empty()) {
      EXPECT_EQ(out.find(http_key), std::string::npos) << "the procedure key was printed";
    }
    for (const char* s : {"Bearer", "Basic ", "http_key", "token="}) EXPECT_EQ(out.find(s), std::string::npos) << s;
  }

  progtest::Rooms rooms, server_rooms;
  progtest::Run backend_run, server;
  int backend_port = 0, port = 0;
  std::string server_key, http_key;
  fs::path db;
};

TEST_F(LiveShots, TheSceneAndTheRoomsArePhotographedAndTheAccountsGo) {
  ASSERT_TRUE(backend()) << backend_run.stdout_text << backend_run.stderr_text;
  ASSERT_TRUE(serve()) << server.stdout_text << server.stderr_text;
  const int before = accounts_in(db);
  ASSERT_GE(before, 0);
  const std::string base = "--backend=http://127.0.0.1:" + std::to_string(backend_port);
  progtest::Run run = shoot("rooms", {base, "--server=ws://127.0.0.1:" + std::to_string(port)}, 300);
  const std::string out = run.stdout_text + run.stderr_text;
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("LIVESHOT signed in: true\n"), std::string::npos) << out;
  EXPECT_NE(out.find("LIVESHOT done\n"), std::string::npos) << out;
  EXPECT_EQ(pngs_in(rooms.root / "shots_rooms"), 13) << out;
  EXPECT_EQ(accounts_in(db), before) << "the three accounts are gone";
  no_secret(out);
}

TEST_F(LiveShots, WithoutAMatchServerTheRoomsArePassedOver) {
  ASSERT_TRUE(backend()) << backend_run.stdout_text << backend_run.stderr_text;
  const int before = accounts_in(db);
  progtest::Run run = shoot("plain", {"--backend=http://127.0.0.1:" + std::to_string(backend_port)}, 200);
  const std::string out = run.stdout_text + run.stderr_text;
  EXPECT_EQ(run.status, 0) << out;
  EXPECT_EQ(pngs_in(rooms.root / "shots_plain"), 9) << out;
  EXPECT_EQ(accounts_in(db), before);
  no_secret(out);
}

TEST_F(LiveShots, ABackendElsewhereIsRefused) {
  progtest::Run run = shoot("far", {"--backend=http://192.0.2.7:7350"}, 60);
  const std::string out = run.stdout_text + run.stderr_text;
  EXPECT_EQ(run.status, 1) << out;
  EXPECT_NE(out.find("LIVESHOT refused: "), std::string::npos) << out;
  EXPECT_EQ(pngs_in(rooms.root / "shots_far"), 0);
}

}  // namespace
