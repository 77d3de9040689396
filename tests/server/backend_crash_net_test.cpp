// The backend program killed under a load of moves and started again: every
// answered move stands exactly once, the database is sound, and the log
// never shows a key, a token or a device id.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "game/profile.hpp"
#include "server/backend/store.hpp"
#include "tests/server/backend_fixture.hpp"

using backendtest::Answer;
using backendtest::Stand;
using qv::Json;

namespace {

struct Child {
  pid_t pid = -1;
  int out = -1;
  std::string log;
  int port = 0;

  bool start(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], 1);
      dup2(fds[1], 2);
      close(fds[0]);
      unsetenv("QORVANE_QUIET");
      std::vector<char*> argv;
      std::string bin = std::string(QV_BINARY_DIR) + "/qorvane-backend";
      argv.push_back(bin.data());
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(bin.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    out = fds[0];
    // Blocks until the program says where it listens, or dies.
    while (port == 0) {
      char buf[512];
      const ssize_t n = read(out, buf, sizeof buf);
      if (n <= 0) return false;
      log.append(buf, static_cast<size_t>(n));
      const size_t at = log.find("listening on port ");
      if (at != std::string::npos && log.find('\n', at) != std::string::npos) port = std::atoi(log.c_str() + at + 18);
    }
    return true;
  }
  // Kills it and reads what it wrote up to its end.
  void kill_now() {
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    char buf[4096];
    ssize_t n;
    while ((n = read(out, buf, sizeof buf)) > 0) log.append(buf, static_cast<size_t>(n));
    close(out);
  }
};

}  // namespace

TEST(BackendCrash, KilledUnderMovesEachAnsweredMoveStandsOnce) {
  Stand st;
  // The token is made on the test's fake clock and checked by the program on
  // the machine's own, whatever the date.
  st.cfg.token_life = int64_t{100} * 365 * 86400;
  ASSERT_TRUE(st.start());
  const std::string device = "d-crash-device-0123456789";
  auto [token, uid] = st.device(device);
  // Rich enough that every upgrade can be paid: only the count of upgrades
  // decides the levels.
  Json r = st.record(uid);
  r["coins"] = int64_t{1} << 40;
  for (auto& [id, f] : r["fighters"].items()) {
    f["unlocked"] = true;
    f["copies"] = 1000000;
  }
  st.set_record(uid, r);
  const std::string db = st.cfg.db_path;
  st.server.reset();

  const std::string secrets = (st.dir() / "secrets.env").string();
  {
    std::ofstream f(secrets);
    f << "SERVER_KEY=" << backendtest::kServerKey << "\nHTTP_KEY=" << backendtest::kHttpKey << "\n";
  }
  ::chmod(secrets.c_str(), 0600);
  const std::vector<std::string> args = {"--port=0", "--db=" + db, "--secrets=" + secrets};

  std::vector<Json> batches;
  const auto& ids = qv::Profile::unit_ids();
  int n = 0;
  Json batch = Json::array();
  for (int lvl = 1; lvl < 20; ++lvl) {
    for (const auto& id : ids) {
      char mid[17];
      std::snprintf(mid, sizeof mid, "%016x", ++n);
      batch.push_back(Json{{"do", "upgrade"}, {"id", id}, {"mid", mid}});
      if (batch.size() == 10) batches.push_back(Json{{"moves", std::exchange(batch, Json::array())}});
    }
  }
  if (!batch.empty()) batches.push_back(Json{{"moves", batch}});

  Child first;
  ASSERT_TRUE(first.start(args));
  // Eight batches in flight at a time; the program dies mid-way.
  std::map<std::string, Json> answered;
  size_t next = 0, in_flight = 0, done_batches = 0;
  auto send = [&](size_t i) {
    qv::net::HttpRequest req;
    req.method = "POST";
    req.url = "http://127.0.0.1:" + std::to_string(first.port) + "/v2/rpc/act?unwrap";
    req.headers = {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}};
    req.body = qv::json_dump(batches[i]);
    ++in_flight;
    st.http.request(req, [&, i](qv::net::HttpResult res) {
      --in_flight;
      if (res.status != 200) return;
      ++done_batches;
      const Json a = qv::json_parse(res.body);
      const Json& list = qv::json_list(a, "answers");
      for (size_t k = 0; k < list.size(); ++k) answered[qv::json_str(batches[i]["moves"][k], "mid")] = list[k];
    });
  };
  bool killed = false;
  ASSERT_TRUE(st.pump(
      [&] {
        if (!killed && done_batches >= 12) {
          first.kill_now();
          killed = true;
        }
        while (!killed && in_flight < 8 && next < batches.size()) send(next++);
        return killed && in_flight == 0;
      },
      30000));
  ASSERT_GE(answered.size(), 100u);

  Child second;
  ASSERT_TRUE(second.start(args));
  std::map<std::string, Json> finals;
  for (const auto& b : batches) {
    Answer a;
    bool got = false;
    qv::net::HttpRequest req;
    req.method = "POST";
    req.url = "http://127.0.0.1:" + std::to_string(second.port) + "/v2/rpc/act?unwrap";
    req.headers = {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}};
    req.body = qv::json_dump(b);
    st.http.request(req, [&](qv::net::HttpResult res) {
      a.status = res.status;
      a.body = qv::json_parse(res.body);
      got = true;
    });
    ASSERT_TRUE(st.pump([&] { return got; }));
    ASSERT_EQ(a.status, 200);
    const Json& list = qv::json_list(a.body, "answers");
    for (size_t k = 0; k < list.size(); ++k) finals[qv::json_str(b["moves"][k], "mid")] = list[k];
  }
  // A move answered before the kill answers the same again.
  for (const auto& [mid, ans] : answered) EXPECT_EQ(finals[mid], ans) << mid;
  // Each accepted upgrade raised a level exactly once.
  int ok = 0;
  for (const auto& [mid, ans] : finals) ok += qv::json_bool(ans, "ok") ? 1 : 0;
  second.kill_now();
  qv::backend::Db check;
  ASSERT_TRUE(check.open(db));
  EXPECT_EQ(check.integrity(), "ok");
  qv::backend::Stmt* q = check.q("SELECT record FROM accounts WHERE id=?");
  ASSERT_TRUE(q && q->bind(uid).step());
  const Json rec = qv::json_parse(q->col_text(0));
  int levels = 0;
  for (const auto& [id, f] : rec["fighters"].items()) levels += static_cast<int>(qv::json_int(f, "level", 1)) - 1;
  EXPECT_EQ(levels, ok);
  EXPECT_EQ(ok, static_cast<int>(ids.size()) * 19);

  const std::string logs = first.log + second.log;
  EXPECT_NE(logs.find("listening"), std::string::npos);
  for (const std::string& secret : {std::string(backendtest::kServerKey), std::string(backendtest::kHttpKey), token,
                                    device}) {
    EXPECT_EQ(logs.find(secret), std::string::npos);
  }
}
