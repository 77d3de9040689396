#pragma once
// The user data folder and safe file writes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::files {

// Per-user data folder, created on first use. Chosen, in order, by
// set_user_dir(), then the save folder's rule of core/folders.inc
// (QORVANE_USER_DIR, $XDG_DATA_HOME/qorvane, $HOME/.local/share/qorvane),
// and ./qorvane-user as a last resort.
std::filesystem::path user_dir();
void set_user_dir(const std::filesystem::path& dir);  // empty: back to the default
std::filesystem::path user_path(std::string_view name);

// One running game per user folder. The first process to claim the folder
// holds an advisory lock on its LOCK_NAME file for as long as it lives (the
// system drops it when the process dies, however it ends). A second copy on
// the same folder is refused: claim_user_dir() logs one line and answers
// false, and every atomic_write into the folder fails, so the second copy can
// never replace the first one's saves. The refusal lasts for the rest of the
// process's life (or until set_user_dir), even once the first copy has quit:
// what the second copy holds was read while the first one still changed it.
// Writes into the folder claim it on their own; callers that clean up the
// folder claim it first.
inline constexpr std::string_view LOCK_NAME = "qorvane.lock";
bool claim_user_dir();
// True when a claim on the current user folder was refused.
bool user_dir_locked_out();
// Where a lock file cannot keep copies apart (a web page's folder lives in
// the browser, shared by its tabs), the platform's own lock answers instead:
// false means another copy holds the folder. Null: the lock file alone.
void set_folder_lock(bool (*held_here)());

// Writes data to a temporary file in the same folder, flushes it to disk and
// renames it over `path`: a reader sees the old file or the new one, never a
// mix, even if the writer dies mid-way. On failure `why` says what failed and
// the old file is untouched. The new file has `mode` (less the umask) from
// its creation, so a secret is never readable by others, not even briefly.
bool atomic_write(const std::filesystem::path& path, std::string_view data,
                  std::string* why = nullptr, unsigned mode = 0644);

std::optional<std::string> read_text(const std::filesystem::path& path);

// The user's pictures folder (XDG_PICTURES_DIR, else ~/Pictures: the rule of
// core/folders.inc), not made here: a share that saves a picture makes it.
// Empty without a home.
std::filesystem::path pictures_dir();

namespace testing {
// Test hook: the next atomic_write kills its own process after writing this
// many bytes of the temporary file (a writer killed mid-way). -1 switches off.
void crash_after_bytes(int64_t n);
}  // namespace testing

}  // namespace qv::files
