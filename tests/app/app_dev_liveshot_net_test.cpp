// The live backend shots as a developer runs them, against a backend
// stand-in and a match server of their own on free loopback ports, with the
// secrets in the run's own HOME: every picture, the two lines, the accounts
// table as it began, and no key or token in any output. Without a match
// server the rooms are passed over; a backend elsewhere is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "tests/app/loopback_servers.hpp"

namespace {

namespace fs = std::filesystem;

int accounts_in(const fs::path& db) { return int(progtest::db_count(db, "SELECT COUNT(*) FROM accounts")); }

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
    progtest::offscreen_env();
    db = rooms.root / "backend.db";
  }

  bool backend() {
    if (!stand.start(rooms, {"--db=" + db.string()})) return false;
    backend_port = stand.port;
    server_key = stand.server_key;
    http_key = stand.http_key;
    return true;
  }

  bool serve() {
    port = progtest::start_match_server(server, server_rooms);
    return port > 0;
  }

  // One run to its end; the game's HOME is the backend's, where the secrets
  // are. The limit is on a silence of the run (it prints a line a picture),
  // so a loaded machine only makes it slower.
  progtest::Run shoot(const std::string& name, std::vector<std::string> extra, double limit_s) {
    const fs::path user = rooms.root / ("user_" + name), shots = rooms.root / ("shots_" + name);
    fs::create_directories(user);
    std::vector<std::string> args = {"--liveshot", "--ar", "--window=960x540", "--noguide",
                                     "--backend-key=" + server_key, "--user-dir=" + user.string(),
                                     "--shotdir=" + shots.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    progtest::Run run;
    run.limit_from_last_output = true;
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
  progtest::StandIn stand;
  progtest::Run& backend_run = stand.run;
  progtest::Run server;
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
  progtest::Run run = shoot("rooms", {base, "--server=ws://127.0.0.1:" + std::to_string(port)}, 180);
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
  progtest::Run run = shoot("plain", {"--backend=http://127.0.0.1:" + std::to_string(backend_port)}, 180);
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
