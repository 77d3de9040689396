#pragma once
// The game's own servers for the online developer modes' tests, each started
// as a developer starts it on a port the system picks: the match server, the
// backend stand-in (its keys read from the secrets file it makes) and a
// read of the stand-in's database.
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "tests/server/program_fixture.hpp"

namespace progtest {

// The number after `ready` in a program's output, once its line is whole; 0
// when it never came within a minute.
inline int ready_port(Run& run, const std::string& ready) {
  int port = 0;
  run.read_until(
      [&] {
        const size_t at = run.stdout_text.find(ready);
        if (at == std::string::npos || run.stdout_text.find('\n', at) == std::string::npos) return false;
        port = std::atoi(run.stdout_text.c_str() + at + ready.size());
        return true;
      },
      60);
  return port;
}

// The software GL and dummy sound every game run of these tests uses.
inline void offscreen_env() {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

// The match server with a short queue; its port, 0 when it did not come up.
inline int start_match_server(Run& run, const Rooms& rooms, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"--port=0", "--bind=127.0.0.1", "--wait=1", "--quiet"};
  args.insert(args.end(), extra.begin(), extra.end());
  if (!run.start("qorvane-server", args, rooms)) return 0;
  return ready_port(run, "match server on port ");
}

// The backend stand-in in `rooms`, whose HOME holds the secrets it makes.
struct StandIn {
  Run run;
  int port = 0;
  std::string server_key, http_key;

  bool start(const Rooms& rooms, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--port=0"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!run.start("qorvane-backend", args, rooms)) return false;
    port = ready_port(run, "listening on port ");
    const auto secrets = qv::files::read_text(secrets_of(rooms));
    if (!secrets) return false;
    std::smatch m;
    if (!std::regex_search(*secrets, m, std::regex("SERVER_KEY=([^\n]+)"))) return false;
    server_key = m[1].str();
    if (std::regex_search(*secrets, m, std::regex("HTTP_KEY=([^\n]+)"))) http_key = m[1].str();
    return port > 0;
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
  static std::filesystem::path secrets_of(const Rooms& rooms) { return rooms.home / ".config/talvek/nakama.env"; }
};

// The first column of each row a query of an SQLite file answers; nothing
// when it cannot be read.
inline std::vector<std::string> db_texts(const std::filesystem::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(h, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return out;
}
// One number a query answers, -1 when it cannot be read.
inline long long db_count(const std::filesystem::path& db, const std::string& sql) {
  const std::vector<std::string> rows = db_texts(db, sql);
  return rows.empty() ? -1 : std::atoll(rows.front().c_str());
}

}  // namespace progtest
