/*
 * Records game events as one JSON object per line in a log in the user folder, and keeps the
 * latest ones in a bounded queue in memory. log_event builds the row, filters its properties,
 * opens the file on first need, writes, then hands the row to send. The file handle is shared by
 * the whole process and stays open until close.
 */
#include "game/analytics.hpp"

#include <cstdio>
#include <filesystem>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace qv {

bool Analytics::enabled = true;
std::string Analytics::session;
std::deque<Json> Analytics::waiting;

namespace {

std::FILE* g_file = nullptr;

std::FILE* open_log() {
  // The log is the folder owner's: a second copy on the same folder keeps its
  // events in memory only.
  if (!files::claim_user_dir()) return nullptr;
  const std::filesystem::path path = files::user_path(Analytics::PATH);
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return nullptr;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // Size is checked only on opening, so a long run can pass MAX_BYTES; the next opening then
  // empties the file.
  if (!ec && static_cast<int64_t>(size) > Analytics::MAX_BYTES) {
    std::fclose(f);
    f = std::fopen(path.c_str(), "wb");
    if (!f) return nullptr;
  }
  std::fseek(f, 0, SEEK_END);
  return f;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

bool Analytics::withheld(std::string_view key) {
  // Secrets and players' own words never go into an event, whoever logs it.
  static constexpr std::string_view kWords[] = {"token", "code",    "password", "secret", "ticket",
                                                "key",   "text",    "message",  "msg",    "chat",
                                                "body",  "content"};
  const std::string k = lower(key);
  for (auto w : kWords) {
    if (k == w) return true;
    // A word also counts as the last part of a longer key: "auth_token" is withheld, "monkey" is
    // not, since "n" stands before "key".
    if (k.size() > w.size() && k.ends_with(w) && (k[k.size() - w.size() - 1] == '_' ||
                                                  k[k.size() - w.size() - 1] == '-'))
      return true;
  }
  return false;
}

void Analytics::log_event(std::string_view name, const Json& props) {
  if (!enabled) return;
  // The id is made at the first event and then kept. Its random part comes from the unseeded
  // generator, so no battle's sequence moves.
  if (session.empty())
    session = qv::format("%x%x", clock::unix_now(), static_cast<int64_t>(Rng::unseeded().randi()));

  Json row = Json::object();
  row["t"] = clock::unix_now();
  row["s"] = session;
  row["e"] = std::string(name);
  if (props.is_object())
    for (auto it = props.begin(); it != props.end(); ++it) {
      const std::string& k = it.key();
      // These names belong to the row itself; a property must not overwrite them.
      if (k == "t" || k == "s" || k == "e") continue;
      if (withheld(k)) {
        log::f("ANALYTICS", "left out property %s of %s", k, name);
        continue;
      }
      row[k] = it.value();
    }

  // After a failed opening the handle stays null, so the next event tries again.
  if (!g_file) {
    g_file = open_log();
    if (!g_file) {
      log::f("ANALYTICS", "cannot open %s; event %s dropped", PATH, name);
      return;
    }
  }
  std::string line = json_dump(row);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), g_file);
  std::fflush(g_file);
  send(row);
}

void Analytics::send(const Json& row) {
  // Past WAITING_MAX the oldest rows are dropped first.
  waiting.push_back(row);
  while (waiting.size() > WAITING_MAX) waiting.pop_front();
}

// Order matters: Android also defines __linux__, and iOS also defines __APPLE__, so the narrower
// tests come first.
std::string Analytics::platform() {
#if defined(__EMSCRIPTEN__)
  return "web";
#elif defined(__ANDROID__)
  return "android";
#elif defined(__APPLE__) && TARGET_OS_IPHONE
  return "ios";
#elif defined(__APPLE__)
  return "macos";
#elif defined(_WIN32)
  return "windows";
#elif defined(__linux__)
  return "linux";
#elif defined(__FreeBSD__)
  return "freebsd";
#elif defined(__OpenBSD__)
  return "openbsd";
#elif defined(__NetBSD__)
  return "netbsd";
#else
  return "unknown";
#endif
}

void Analytics::close() {
  if (g_file) std::fclose(g_file);
  // Null lets a later event reopen the log and makes a second close harmless.
  g_file = nullptr;
}

}  // namespace qv
