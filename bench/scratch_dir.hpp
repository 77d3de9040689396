#pragma once
// The benchmark program's own folder (see core/scratch_dir.hpp): a run leaves
// nothing behind and never touches the player's real user folder.
#include "core/scratch_dir.hpp"

namespace qv::bench {

inline const std::filesystem::path& scratch_dir() { return qv::scratch_dir("qv_bench"); }

}  // namespace qv::bench
