#pragma once
// Where the server programs keep what they make, never inside the source tree
// (the rows "keys" and "server_data" of core/folders.inc):
//   the secrets folder  ~/.config/talvek/ (nakama.env, house.json), shared by
//                       the backend, the match server and the house runner;
//   the data folder     $QORVANE_SERVER_DIR, else $XDG_DATA_HOME/qorvane-server,
//                       else ~/.local/share/qorvane-server: the match server's
//                       logs/ and the backend's database.
// Without HOME (nor the variables) both are empty and the programs ask for
// the path instead of guessing one in the current folder.
// Header only, like flag_table.hpp: both server libraries use it.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/folders.hpp"

namespace qv {

inline std::filesystem::path server_secrets_dir() { return folders::get(folders::Folder::keys); }

inline std::filesystem::path server_data_dir() { return folders::get(folders::Folder::server_data); }

// Makes `dir` and every missing parent with mode 0700: keys, accounts and
// player ids live there. A folder already there keeps its mode. False, with
// `why`, when a part cannot be made or is not a folder.
inline bool make_private_dir(const std::filesystem::path& dir, std::string* why = nullptr) {
  namespace fs = std::filesystem;
  const auto fail = [&](const std::string& what) {
    if (why) *why = what;
    return false;
  };
  if (dir.empty()) return fail("no folder given");
  std::error_code ec;
  fs::path part;
  for (const fs::path& piece : dir.lexically_normal()) {
    part /= piece;
    if (piece.empty() || fs::is_directory(part, ec)) continue;
    if (::mkdir(part.c_str(), 0700) == 0) continue;
    const int e = errno;
    // Another process may have made it meanwhile.
    if (fs::is_directory(part, ec)) continue;
    if (e == EEXIST) return fail(part.string() + " is not a folder");
    return fail(part.string() + ": " + std::strerror(e));
  }
  return true;
}

}  // namespace qv
