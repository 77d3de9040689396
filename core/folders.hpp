#pragma once
// Where the programs keep what they make outside the game's own tree: the
// player's save, the servers' data and keys, the pictures a share saves.
// The rule is the table in core/folders.inc, which scripts/home-check reads
// too, so the check watches exactly the folders the programs use.
#include <filesystem>

namespace qv::folders {

enum class Folder {
#define QV_FOLDER(name, override_var, base_var, under_home, leaf) name,
#include "core/folders.inc"
#undef QV_FOLDER
};

// The folder by its row's rule, read from the environment now (nothing is
// made); empty when no variable of the rule is set.
std::filesystem::path get(Folder f);

}  // namespace qv::folders
