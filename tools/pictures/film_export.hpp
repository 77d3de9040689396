#pragma once
// The characters handed to programs outside the game: each built character,
// with its skeleton, meshes, gear and every animation, as one .glb.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::pics::film {

const std::vector<std::string>& units();
// The folder --out= names (its text up to a second "="), else "film" in the
// user data folder.
std::filesystem::path out_dir(std::string_view out_arg, const std::filesystem::path& user);

// What one export did: 0 when written, 1 when the character has no mesh to
// write, 2 when its folder could not be made, 3 when the file could not be
// written; and the number of animations its player holds.
struct Result {
  int code = 0;
  int anims = 0;
};
Result export_unit(const std::string& id, const std::filesystem::path& dir);
// "<id> <code> anims <n>"
std::string line(const std::string& id, const Result& r);

}  // namespace qv::pics::film
