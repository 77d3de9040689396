/*
 * Reads the two backend keys from a text file, makes those that are missing and writes the file
 * back when it made one. The lines read are kept in memory as they were, so a rewrite keeps
 * comments and unknown lines and adds the new keys at the end. A false result may leave some keys
 * already set in the output, so the caller must not go on with them.
 */
#include "server/backend/secrets.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "core/files.hpp"
#include "core/log.hpp"
#include "platform/net/crypto.hpp"

namespace qv::backend {

namespace {

std::string trim(std::string s) {
  const char* ws = " \t\r\n";
  const size_t a = s.find_first_not_of(ws);
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(ws);
  return s.substr(a, b - a + 1);
}

}  // namespace

bool load_secrets(const std::string& path, Secrets& out) {
  std::vector<std::string> lines;
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  if (exists) {
    const auto text = files::read_text(path);
    if (!text) {
      log::line("BACKEND", "secrets file cannot be read");
      return false;
    }
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
      // Only the copy is trimmed; the line itself is kept for the rewrite.
      const std::string t = trim(line);
      // The last line of a key wins.
      if (t.rfind("SERVER_KEY=", 0) == 0) out.server_key = trim(t.substr(11));
      if (t.rfind("HTTP_KEY=", 0) == 0) out.http_key = trim(t.substr(9));
    }
  }
  bool changed = false;
  for (auto [key, name] : {std::pair{&out.server_key, "SERVER_KEY="}, std::pair{&out.http_key, "HTTP_KEY="}}) {
    if (!key->empty()) continue;
    auto r = net::random_hex(24);
    if (!r) {
      log::line("BACKEND", "no secure random source for the keys");
      return false;
    }
    *key = *r;
    // Appended even when a blank "HTTP_KEY=" line exists: the next load reads both, and the later
    // one wins.
    lines.push_back(std::string(name) + *key);
    changed = true;
  }
  if (changed) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    std::string why;
    if (!files::atomic_write(path, text, &why, 0600)) {
      log::f("BACKEND", "secrets file not written: %s", why);
      return false;
    }
    log::line("BACKEND", "made the missing keys of the secrets file");
  } else {
    struct stat st {};
    // 077 masks the group and other bits: 0644 gives 044 and is tightened, 0600 gives 0 and is
    // left.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
      ::chmod(path.c_str(), 0600);
      log::line("BACKEND", "secrets file was readable by others; now 0600");
    }
  }
  return true;
}

}  // namespace qv::backend
