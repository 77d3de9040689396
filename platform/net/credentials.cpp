/*
 * Keeps named secrets as one JSON object of strings in a file that only its owner may read.
 * Nothing is cached: each get, put and erase loads the whole file again, and a change writes the
 * whole map back. Loading also checks and tightens the folder and file permissions, so it has to
 * come before any save. Callers reach a store through a process-wide accessor, which a replacement
 * store can take over.
 */
#include "platform/net/credentials.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/files.hpp"
#include "core/json.hpp"
#include "core/log.hpp"

namespace qv::net {
namespace fs = std::filesystem;
namespace {

constexpr size_t NAME_MAX_BYTES = 256;
constexpr size_t VALUE_MAX_BYTES = 64 * 1024;
// 4 MiB; load treats a larger file as damaged without reading it.
constexpr off_t FILE_MAX_BYTES = 4 << 20;

// Borrowed, not owned; null selects the file store.
CredentialStore* g_override = nullptr;

// The folder must be ours and closed to others.
bool secure_folder(const fs::path& dir) {
  std::error_code ec;
  // The error code is left unread because the lstat below decides whether a folder is there.
  fs::create_directories(dir, ec);
  struct stat st {};
  // lstat does not follow a symbolic link, so a link in the folder's place fails the directory
  // test.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    qv::log::line("NET", "credentials folder is missing or not a folder");
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    qv::log::line("NET", "credentials folder belongs to another user: not used");
    return false;
  }
  // 077 covers all group and other bits: 0755 leaves 055 and gets tightened, 0700 leaves 0 and
  // passes.
  if ((st.st_mode & 077) != 0) {
    if (::chmod(dir.c_str(), 0700) != 0) {
      qv::log::f("NET", "credentials folder could not be closed to others: %s", std::strerror(errno));
      return false;
    }
    qv::log::line("NET", "credentials folder was open to others: now 0700");
  }
  return true;
}

}  // namespace

FileCredentialStore::FileCredentialStore(fs::path folder) : _folder(std::move(folder)) {}

fs::path FileCredentialStore::path() const {
  // An empty folder is resolved on each call, not when the store is constructed.
  return (_folder.empty() ? qv::files::user_dir() : _folder) / "credentials.json";
}

// True with an empty map means there is nothing stored yet or the file was damaged. False means
// the storage must not be used, and put and erase then stop before writing.
bool FileCredentialStore::load(std::map<std::string, std::string>& out) {
  out.clear();
  fs::path p = path();
  if (!secure_folder(p.parent_path())) return false;
  // O_NOFOLLOW refuses a link as the last path component, and O_NONBLOCK keeps the open from
  // hanging on a FIFO. The checks that follow use the descriptor, so they concern the very file
  // that is read, even if the path changes meanwhile.
  int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // No file yet is the normal first run.
    if (errno == ENOENT) return true;
    qv::log::f("NET", "credentials file can't be opened: %s", std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    qv::log::line("NET", "credentials file is not a plain file: not used");
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    ::close(fd);
    qv::log::line("NET", "credentials file belongs to another user: not used");
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    if (::fchmod(fd, 0600) != 0) {
      ::close(fd);
      qv::log::f("NET", "credentials file could not be closed to others: %s", std::strerror(errno));
      return false;
    }
    qv::log::line("NET", "credentials file was readable by others: now 0600");
  }
  std::string text;
  bool too_big = st.st_size > FILE_MAX_BYTES;
  if (!too_big) {
    text.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
      // read may deliver less than asked, so the loop continues from `got`; a signal interruption
      // is retried.
      ssize_t r = ::read(fd, text.data() + got, text.size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += size_t(r);
    }
    // Drops the zero bytes left by the earlier resize if the file turned out shorter than fstat
    // reported.
    text.resize(got);
  }
  ::close(fd);
  bool ok = false;
  // For an oversized file `ok` stays false, which leads to the same set-aside path as a parse
  // error.
  qv::Json j = too_big ? qv::Json() : qv::json_parse(text, &ok);
  bool good = ok && j.is_object();
  if (good) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      // One value that is not a string condemns the whole file; entries copied before it are
      // cleared below.
      if (!it.value().is_string()) {
        good = false;
        break;
      }
      out[it.key()] = it.value().get<std::string>();
    }
  }
  if (!good) {
    out.clear();
    fs::path aside = p;
    aside += ".bad";
    std::error_code ec;
    // Moving the file away keeps its content from being overwritten by the next save. An earlier
    // ".bad" file is replaced.
    fs::rename(p, aside, ec);
    qv::log::f("NET", "credentials file is damaged: kept aside as %s, starting empty", aside.filename().string());
  }
  return true;
}

// Does not check the folder itself; it relies on the caller's successful load just before.
bool FileCredentialStore::save(const std::map<std::string, std::string>& all) {
  qv::Json j = qv::Json::object();
  for (const auto& [k, v] : all) j[k] = v;
  std::string why;
  if (!qv::files::atomic_write(path(), qv::json_dump(j), &why, 0600)) {
    qv::log::f("NET", "credentials not saved: %s", why);
    return false;
  }
  return true;
}

// nullopt covers both an unknown name and a store that could not be loaded.
std::optional<std::string> FileCredentialStore::get(std::string_view name) {
  std::map<std::string, std::string> all;
  if (!load(all)) return std::nullopt;
  auto it = all.find(std::string(name));
  if (it == all.end()) return std::nullopt;
  return it->second;
}

bool FileCredentialStore::put(std::string_view name, std::string_view value) {
  // Sizes count bytes: a name of 256 passes, 257 does not. An empty value is allowed.
  if (name.empty() || name.size() > NAME_MAX_BYTES || value.size() > VALUE_MAX_BYTES) return false;
  std::map<std::string, std::string> all;
  if (!load(all)) return false;
  all[std::string(name)] = std::string(value);
  return save(all);
}

bool FileCredentialStore::erase(std::string_view name) {
  std::map<std::string, std::string> all;
  if (!load(all)) return false;
  // Nothing was removed, so the file is not rewritten.
  if (all.erase(std::string(name)) == 0) return true;
  return save(all);
}

std::optional<std::string> FakeCredentialStore::get(std::string_view name) {
  auto it = values.find(std::string(name));
  if (it == values.end()) return std::nullopt;
  return it->second;
}

bool FakeCredentialStore::put(std::string_view name, std::string_view value) {
  // Refuses an empty name like the file store, but sets no length limits.
  if (fail_writes || name.empty()) return false;
  values[std::string(name)] = std::string(value);
  return true;
}

bool FakeCredentialStore::erase(std::string_view name) {
  if (fail_writes) return false;
  values.erase(std::string(name));
  return true;
}

CredentialStore& credentials() {
  static FileCredentialStore desktop;
  return g_override ? *g_override : desktop;
}

// The caller keeps the store alive until another call replaces it. References obtained from
// credentials() earlier still point to the previous store.
void set_credentials(CredentialStore* store) { g_override = store; }

}  // namespace qv::net
