// The online arena and trail probes and the account probe's restore, run as a
// developer starts them against a match server and a backend stand-in of
// their own on free loopback ports: the arena probe through a cut link and
// with no server at all, the trail probe through a cut link, a close and a
// return (its throw-away account gone afterwards), and a restore by the real
// code of an account the backend holds. No run prints a key, a token or a code.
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

// Nobody listens on the privileged port 1: a search there fails at once.
constexpr int NO_SERVER_PORT = 1;

class OnlineProbes : public ::testing::Test {
 protected:
  void SetUp() override {
    progtest::offscreen_env();
    user = rooms.root / "user";
    shots = rooms.root / "shots";
    fs::create_directories(user);
  }

  // The backend stand-in; its server key comes from the secrets file it makes.
  bool backend() {
    if (!stand.start(backend_rooms)) return false;
    backend_port = stand.port;
    backend_key = stand.server_key;
    return true;
  }
  fs::path secrets_file() const { return backend_rooms.home / ".config/talvek/nakama.env"; }
  std::string backend_url() const { return "http://127.0.0.1:" + std::to_string(backend_port); }

  // The match server with a short queue, sending to the backend when one runs.
  bool serve(std::vector<std::string> extra = {}) {
    if (backend_port > 0) extra.insert(extra.end(), {"--nakama=" + backend_url(), "--secrets=" + secrets_file().string()});
    port = progtest::start_match_server(server, server_rooms, extra);
    return port > 0;
  }

  std::vector<std::string> game_args(std::vector<std::string> mode, int match_port) const {
    mode.insert(mode.end(), {"--en", "--window=640x360", "--server=ws://127.0.0.1:" + std::to_string(match_port),
                             "--user-dir=" + user.string(), "--shotdir=" + shots.string()});
    return mode;
  }

  fs::path db() const { return backend_rooms.home / ".local/share/qorvane-server/backend.db"; }
  // One number the backend's database answers, -1 when it cannot be read.
  long long db_count(const std::string& sql) const { return progtest::db_count(db(), sql); }
  std::vector<std::string> db_texts(const std::string& sql) const { return progtest::db_texts(db(), sql); }

  void no_secret_in(const std::string& out) const {
    if (!backend_key.empty()) {
      EXPECT_EQ(out.find(backend_key), std::string::npos) << "the server key was printed";
    }
    for (const char* secret : {"token", "Bearer", "Basic ", "http_key"})
      EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    EXPECT_FALSE(std::regex_search(out, std::regex("(https?|wss?)://[^ \n]*\\?"))) << "an address with its query";
  }

  progtest::Rooms rooms, server_rooms, backend_rooms;
  progtest::Run server;
  progtest::StandIn stand;
  progtest::Run& backend_run = stand.run;
  int port = 0, backend_port = 0;
  std::string backend_key;
  fs::path user, shots;
};

TEST_F(OnlineProbes, ArenaProbeRejoinsACutLinkInALastKnightBattleAndReports) {
  // The search picture waits for 0.4 s of the screen's frames, each counted
  // at most 0.1 s: a queue of 4 s leaves a loaded machine frames enough.
  ASSERT_TRUE(serve({"--wait=4"})) << server.stdout_text << server.stderr_text;
  progtest::Run run;
  run.run("qorvane",
          game_args({"--arenanet", "--mode=last", "--netdrop=5", "--netfor=20", "--netshots=an"}, port), rooms, 240);
  const std::string out = run.stdout_text + run.stderr_text;
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << out;
  const std::vector<std::string> lines = {
      "ARENANET ground [^ ,]+, twist '[a-z_]*', lag 0 ms round trip \\+ 0 jitter, rtt measured [0-9]+ ms, snapshots "
      "[1-9][0-9]*, decode errors 0, down [0-9]+\\.[0-9]{2} kB/s, rejoins 1, over false winner -1\n",
      "ARENANET own knight: gap to the server's word median [0-9]+\\.[0-9]{3} m, 90% [0-9.]+ m, max [0-9.]+ m over "
      "[1-9][0-9]* snapshots; moved [0-9.]+ m in all \\([0-9.]+ m a second\\), put right at once [0-9]+ times\n",
      "ARENANET strikes: [0-9]+, the server's word on one came after median -?[0-9]+ ms, 90% -?[0-9]+ ms \\(the "
      "swing is shown at once\\)\n",
      "ARENANET relics: own knight \\(rami, level [0-9]+\\) carries \\{[^\n]*\\} and [0-9]+ plates; [0-9]+ knights "
      "told carrying relics\n"};
  std::string all;
  for (const std::string& l : lines) all += l;
  EXPECT_TRUE(std::regex_search(out, std::regex(all))) << out;
  // A landing phase, so a landing picture; the play picture needs 25 s of
  // play. (The versus picture needs 1.6 s of intro, which a seat taken late
  // in the server's wait does not have.)
  for (const char* name : {"an_search.png", "an_landing.png", "an_rejoining.png", "an_result.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::exists(shots / name) && fs::file_size(shots / name) > 0);
  }
  EXPECT_FALSE(fs::exists(shots / "an_play.png"));
  no_secret_in(out);
}

TEST_F(OnlineProbes, ArenaProbeWithNoServerSaysNoBattleAndEndsWithOne) {
  progtest::Run run;
  run.run("qorvane", game_args({"--arenanet", "--netfor=5"}, NO_SERVER_PORT), rooms, 180);
  const std::string out = run.stdout_text + run.stderr_text;
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1) << out;
  // The failed search falls back to a local battle, which is no online one.
  EXPECT_TRUE(std::regex_search(out, std::regex("ARENANET no battle: phase play, net - -\n"))) << out;
  EXPECT_EQ(out.find("ARENANET ground"), std::string::npos);
  EXPECT_FALSE(fs::exists(shots));
}

TEST_F(OnlineProbes, TrailProbeComesBackFromACutAndACloseAndDeletesItsAccount) {
  ASSERT_TRUE(backend()) << backend_run.stdout_text << backend_run.stderr_text;
  ASSERT_TRUE(serve()) << server.stdout_text << server.stderr_text;
  progtest::Run run;
  run.run("qorvane",
          game_args({"--trailnet", "--trailbackend=" + backend_url(), "--backend-key=" + backend_key, "--netdrop=6",
                     "--netclose=14", "--trailfor=20", "--netshots=tr"},
                    port),
          rooms, 300);
  const std::string out = run.stdout_text + run.stderr_text;
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << out;
  // The cut link came back (a picture of each side of it), then the close and the return.
  for (const char* name : {"tr_enter.png", "tr_rejoining.png", "tr_back.png", "tr_closed.png", "tr_return.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::exists(shots / name) && fs::file_size(shots / name) > 0);
  }
  EXPECT_EQ(out.find("rejoining after 30 s"), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("TRAILNET closed at 1[4-9] s of the run, back in it: true\n"))) << out;
  const std::string lines =
      "TRAILNET lag 0 ms round trip \\+ 0 jitter, ping measured [0-9]+ ms; stage [1-9][0-9]* [a-z]+ outcome '[a-z]*'; "
      "seen [a-z ]*\n"
      "TRAILNET own squad: gap to the server's word median [0-9.]+ m, 90% [0-9.]+ m, max [0-9.]+ m over "
      "[1-9][0-9]* snapshots\n"
      "TRAILNET choices: [0-9]+, server's word after median -?[0-9]+ ms, max -?[0-9]+ ms; down median [0-9.]+ kB/s, "
      "90% [0-9.]+ kB/s\n"
      "TRAILNET paid: [^\n]*; the lobby's word: [^\n]*\n";
  EXPECT_TRUE(std::regex_search(out, std::regex(lines))) << out;
  EXPECT_EQ(out.find("could not be deleted"), std::string::npos) << out;
  // The throw-away account and its run are gone from the backend.
  EXPECT_EQ(db_count("SELECT COUNT(*) FROM accounts"), 0);
  EXPECT_EQ(db_count("SELECT COUNT(*) FROM trail_runs"), 0);
  // The run's own resume record, never the player's.
  EXPECT_FALSE(fs::exists(user / "resume.json"));
  no_secret_in(out);
}

TEST_F(OnlineProbes, TrailProbeRefusesAddressesThatAreNotTestServers) {
  struct Case {
    std::string backend, match;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:7350", "ws://127.0.0.1:8071"},
      {"http://127.0.0.1:7351", "ws://127.0.0.1:8070"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backend + " " + c.match);
    const std::vector<std::string> args = {"--trailnet", "--en", "--window=640x360", "--server=" + c.match,
                                           "--trailbackend=" + c.backend, "--user-dir=" + user.string(),
                                           "--shotdir=" + shots.string()};
    progtest::Run run;
    run.run("qorvane", args, rooms, 120);
    const std::string out = run.stdout_text + run.stderr_text;
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1) << out;
    EXPECT_NE(out.find("TRAILNET refused: a test match server on this machine (port 807x, not 8070)"),
              std::string::npos)
        << out;
  }
}

TEST_F(OnlineProbes, AccountProbeRestoresAnAccountByItsRealCodeWithoutPrintingIt) {
  ASSERT_TRUE(backend()) << backend_run.stdout_text << backend_run.stderr_text;
  const auto probe = [&](const fs::path& dir, std::vector<std::string> extra, const std::regex& last) {
    fs::create_directories(dir);
    std::vector<std::string> args = {"--acctprobe", "--en", "--window=640x360", "--backend=" + backend_url(),
                                     "--backend-key=" + backend_key, "--user-dir=" + dir.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    progtest::Run run;
    EXPECT_TRUE(run.start("qorvane", args, rooms));
    const bool seen = run.read_until([&] { return std::regex_search(run.stdout_text, last); }, 120);
    EXPECT_TRUE(seen) << run.stdout_text << run.stderr_text;
    EXPECT_FALSE(run.exited);  // the probe never ends the process
    run.finish(true);
    return run.stdout_text + run.stderr_text;
  };
  // The first device signs in, is given a code and saves a battle word.
  const std::string first = probe(rooms.root / "first", {}, std::regex("ACCT live=(true|false) chat_lines=[0-9]+\n"));
  std::smatch who;
  ASSERT_TRUE(std::regex_search(first, who, std::regex("ACCT state=ready user=([0-9a-f-]{8}) code=ok"))) << first;
  const std::string user8 = who[1].str();
  ASSERT_NE(first.find("ACCT saved=true\n"), std::string::npos) << first;
  // The code as the backend holds it: the test's own look, never a line.
  const std::vector<std::string> codes = db_texts("SELECT custom FROM accounts WHERE custom IS NOT NULL");
  ASSERT_EQ(codes.size(), 1u);
  const std::string code = codes[0];
  ASSERT_FALSE(code.empty());

  // A second device restores that account by it.
  const std::string second = probe(rooms.root / "second", {"--restore=" + code},
                                   std::regex("ACCT restore=[a-z_ ]+ user=[0-9a-f-]{0,8} word=[^\n]*\n"));
  EXPECT_TRUE(std::regex_search(second, std::regex("ACCT restore=ok user=" + user8 + " word=(Yalla|Hayya)\n")))
      << second;
  for (const std::string* out : {&first, &second}) {
    EXPECT_EQ(out->find(code), std::string::npos) << "the restore code was printed";
    EXPECT_EQ(out->find(backend_key), std::string::npos) << "the server key was printed";
    for (const char* secret : {"token", "Bearer", "Basic "}) EXPECT_EQ(out->find(secret), std::string::npos) << secret;
  }
}

}  // namespace
