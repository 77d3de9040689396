// The online developer modes run as a developer starts them, against a match
// server of their own on a free loopback port: the return probe's two runs
// (the first dies in a match and leaves its record, the second comes back in
// by it), a second run with no record to return by, and the network probe,
// which never ends and is stopped by its process id after its last line;
// the account probe against a backend stand-in of its own, which never ends
// either and prints no code, key or token.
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

int count_of(const std::string& text, const std::regex& re) {
  return int(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

class OnlineModes : public ::testing::Test {
 protected:
  void SetUp() override {
    progtest::offscreen_env();
    user = rooms.root / "user";
    shots = rooms.root / "shots";
    fs::create_directories(user);
  }

  // The match server with a short queue; false when it did not come up.
  bool serve(std::vector<std::string> extra = {}) {
    port = progtest::start_match_server(server, server_rooms, extra);
    return port > 0;
  }

  // The backend stand-in; its server key comes from the secrets file it makes.
  bool backend() {
    if (!stand.start(backend_rooms)) return false;
    backend_port = stand.port;
    backend_key = stand.server_key;
    return true;
  }

  std::vector<std::string> game_args(std::vector<std::string> mode) const {
    mode.insert(mode.end(), {"--noguide", "--en", "--window=640x360", "--server=ws://127.0.0.1:" + std::to_string(port),
                             "--user-dir=" + user.string(), "--shotdir=" + shots.string()});
    return mode;
  }

  // One run of the game to its end (or killed after `limit_s`).
  progtest::Run play(std::vector<std::string> mode, double limit_s) {
    progtest::Run run;
    run.run("qorvane", game_args(std::move(mode)), rooms, limit_s);
    return run;
  }

  progtest::Rooms rooms, server_rooms, backend_rooms;
  progtest::Run server;
  progtest::StandIn stand;
  progtest::Run& backend_run = stand.run;
  int port = 0, backend_port = 0;
  std::string backend_key;
  fs::path user, shots;
};

TEST_F(OnlineModes, ReturnProbeDiesInAMatchAndTheNextRunComesBackByItsRecord) {
  ASSERT_TRUE(serve()) << server.stdout_text << server.stderr_text;

  progtest::Run first = play({"--returnprobe=1"}, 180);
  // Killed by its own hand, as a crash would end it: no exit code.
  EXPECT_FALSE(first.exited) << first.stdout_text;
  EXPECT_TRUE(std::regex_search(first.stdout_text,
                                std::regex("RETURN in a match: match [0-9]+, squad [0-9]+, match clock ([4-9]|[1-9][0-9])"
                                           "\\.[0-9] s, fighters [1-9][0-9]*, intro (true|false), kept true\n")))
      << first.stdout_text;
  const auto record = qv::files::read_text(user / "resume.json");
  ASSERT_TRUE(record.has_value()) << "the record did not survive the kill";
  const std::smatch ticket = [&] {
    std::smatch m;
    std::regex_search(*record, m, std::regex("\"ticket\":\"([A-Za-z0-9]+)\""));
    return m;
  }();
  ASSERT_FALSE(ticket.empty()) << *record;

  progtest::Run second = play({"--returnprobe=2"}, 180);
  const std::string out = second.stdout_text + second.stderr_text;
  EXPECT_TRUE(second.exited);
  EXPECT_EQ(second.status, 0) << out;
  EXPECT_NE(out.find("RETURN kept on the device: true\n"), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("RETURN back in: match [0-9]+, squad [0-9]+, match clock [0-9]+\\.[0-9] s, "
                                                "fighters [0-9]+, intro (true|false), kept (true|false)\n")))
      << out;
  EXPECT_GT(fs::file_size(shots / "return_back.png"), 0u);
  EXPECT_FALSE(fs::exists(user / "resume.json"));
  // The seat's ticket is a credential: no run prints it.
  for (const progtest::Run* r : {&first, &second})
    EXPECT_EQ((r->stdout_text + r->stderr_text).find(ticket[1].str()), std::string::npos);
}

TEST_F(OnlineModes, ReturnProbeWithNoRecordSaysSoAndEndsWithOne) {
  ASSERT_TRUE(serve()) << server.stdout_text << server.stderr_text;
  progtest::Run run = play({"--returnprobe=2"}, 180);
  const std::string out = run.stdout_text + run.stderr_text;
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1) << out;
  EXPECT_NE(out.find("RETURN kept on the device: false\n"), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("RETURN did not get into a match: screen [A-Za-z]+, mm - -\n"))) << out;
  EXPECT_FALSE(fs::exists(shots / "return_back.png"));
  EXPECT_FALSE(fs::exists(user / "resume.json"));
}

TEST_F(OnlineModes, NetworkProbeGivesFourThreeAndThreeLinePairsAndKeepsRunning) {
  ASSERT_TRUE(serve()) << server.stdout_text << server.stderr_text;
  progtest::Run run;
  ASSERT_TRUE(run.start("qorvane", game_args({"--netprobe"}), rooms));
  const std::regex first_line("PROBE key=(D|W|none) rtt=[0-9]+ ms ahead=[0-9.]+ m corrected=[0-9.]+ m jumps=[0-9]+ "
                              "decode_errors=0 fighters_running=[0-9]+/[1-9][0-9]*\n"
                              "PROBE   clock [0-9.]+ s in [0-9.]+ s real, [0-9]+ fps; speed [0-9.]+ m/s; input #-?[0-9]+ "
                              "due -?[0-9]+ ms ago \\(sent #[0-9]+\\); last gap \\(-?[0-9.]+, -?[0-9.]+\\)\n");
  const bool all =
      run.read_until([&] { return count_of(run.stdout_text, first_line) >= 10; }, 240);
  // After its last line the probe is still running: it never ends the process.
  EXPECT_TRUE(all) << run.stdout_text << run.stderr_text;
  EXPECT_FALSE(run.exited);
  const pid_t pid = run.pid;
  ASSERT_GT(pid, 0);
  run.finish(true);
  const std::string& out = run.stdout_text;
  EXPECT_NE(out.find("PROBE online_match=true\n"), std::string::npos) << out;
  EXPECT_NE(out.find("url='ws://127.0.0.1:" + std::to_string(port) + "' enabled=true"), std::string::npos) << out;
  struct Leg {
    const char* key;
    int pairs;
  };
  for (const Leg& leg : {Leg{"D", 4}, Leg{"W", 3}, Leg{"none", 3}}) {
    SCOPED_TRACE(leg.key);
    EXPECT_EQ(count_of(out, std::regex(std::string("PROBE key=") + leg.key + " [^\n]*\nPROBE   clock")), leg.pairs);
  }
  // D held for two seconds moves the squad: its fighters run.
  EXPECT_TRUE(std::regex_search(out, std::regex("PROBE key=D [^\n]*fighters_running=[1-9]"))) << out;
}

TEST_F(OnlineModes, EndProbeSteersToTheEndOfAShortMatchAndWatchesTheCamera) {
  ASSERT_TRUE(serve({"--short=20"})) << server.stdout_text << server.stderr_text;
  progtest::Run run;
  ASSERT_TRUE(run.start("qorvane", game_args({"--netprobe", "--probe_end"}), rooms));
  const std::regex after("PROBE after end [0-9.]+ s: squad [0-9.]+ m from the server's, camera [0-9.]+ m from the squad\n");
  const bool all = run.read_until([&] { return count_of(run.stdout_text, after) >= 10; }, 240);
  EXPECT_TRUE(all) << run.stdout_text << run.stderr_text;
  EXPECT_FALSE(run.exited);
  run.finish(true);
  EXPECT_TRUE(std::regex_search(run.stdout_text, std::regex("PROBE end over=true, still pressing (A|D), alive=(true|false)\n")))
      << run.stdout_text;
  EXPECT_NE(run.stdout_text.find("PROBE after end 5.0 s:"), std::string::npos);
}

TEST_F(OnlineModes, NetShotsFollowASearchIntoAMatchThroughADroppedLink) {
  ASSERT_TRUE(serve()) << server.stdout_text << server.stderr_text;
  progtest::Run run = play({"--netshot", "--drop"}, 300);
  const std::string out = run.stdout_text + run.stderr_text;
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0) << out;
  for (const char* name :
       {"net_search.png", "net_intro.png", "net_match.png", "net_rejoining.png", "net_back.png", "net_lost.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::exists(shots / name) && fs::file_size(shots / name) > 0);
  }
  EXPECT_NE(out.find("NET back in: state playing, rejoins 1\n"), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("NET client: snapshots [1-9][0-9]*, [^\n]*decode errors 0\n"))) << out;
}

TEST_F(OnlineModes, AccountProbeSignsInSavesAWordAndJoinsTheLiveChannelPrintingNoSecret) {
  ASSERT_TRUE(backend()) << backend_run.stdout_text << backend_run.stderr_text;
  const std::string base = "http://127.0.0.1:" + std::to_string(backend_port);
  struct Case {
    std::vector<std::string> extra;
    std::vector<std::string> lines;  // in this order
  };
  const std::vector<Case> cases = {
      {{},
       {"ACCT before a name: state=waiting user=\n",
        "ACCT state=ready user=[0-9a-f-]{8} code=ok device=[A-Za-z0-9-]{6}\n", "ACCT saved=true\n",
        "ACCT live=true chat_lines=[0-9]+\n"}},
      // A code that cannot be one is refused before any call (the device's
      // account, made by the run above, may already be signed in).
      {{"--restore=not-a-code"},
       {"ACCT before a name: state=[a-z_]+ user=[0-9a-f-]{0,8}\n",
        "ACCT state=[a-z_]+ user=[0-9a-f-]{0,8} code=(ok|missing) device=[A-Za-z0-9-]{6}\n",
        "ACCT restore=bad_code user=[0-9a-f-]{0,8} word=[^\n]+\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra.empty() ? "sign-in" : c.extra[0]);
    const fs::path u = rooms.root / ("acct" + std::to_string(&c - cases.data()));
    fs::create_directories(u);
    std::vector<std::string> args = {"--acctprobe", "--en", "--window=640x360", "--backend=" + base,
                                     "--backend-key=" + backend_key, "--user-dir=" + u.string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    progtest::Run run;
    ASSERT_TRUE(run.start("qorvane", args, rooms));
    std::string pattern;
    for (const std::string& l : c.lines) pattern += (pattern.empty() ? "" : "[\\s\\S]*") + l;
    const std::regex all(pattern);
    const bool seen = run.read_until([&] { return std::regex_search(run.stdout_text, all); }, 120);
    EXPECT_TRUE(seen) << run.stdout_text << run.stderr_text;
    // Still running after its last line: the probe never ends the process.
    EXPECT_FALSE(run.exited);
    run.finish(true);
    const std::string out = run.stdout_text + run.stderr_text;
    EXPECT_EQ(out.find(backend_key), std::string::npos) << "the server key was printed";
    for (const char* secret : {"token", "Bearer", "Basic "}) EXPECT_EQ(out.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
