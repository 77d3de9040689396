/*
 * Builds a character from the art kit, writes it as a .glb named after its id, and reports the
 * outcome as a code that line() turns into text.
 */
#include "tools/pictures/film_export.hpp"

#include "platform/gfx3d/gltf_writer.hpp"
#include "view/art/art.hpp"

namespace qv::pics::film {

const std::vector<std::string>& units() {
  static const std::vector<std::string> ids = {"sayyaf",  "faris", "rami",    "hakeem", "haddad",    "tajir",
                                               "kashshaf", "rammah", "ghoul",  "runner", "brute",     "warlock",
                                               "giant",   "boss",  "boss_sand", "boss_horde", "boss_fire"};
  return ids;
}

std::filesystem::path out_dir(std::string_view out_arg, const std::filesystem::path& user) {
  if (out_arg.empty()) return user / "film";
  // Without an "=" the whole text is kept; "a=b" gives the folder "a".
  return std::filesystem::path(std::string(out_arg.substr(0, out_arg.find('='))));
}

Result export_unit(const std::string& id, const std::filesystem::path& dir) {
  Result r;
  const Character c = Art::character(id);
  // Counted before the early returns, so a failed export still reports its animations.
  if (c.anim) r.anims = int(c.anim->library.size());
  GltfWriter w;
  if (!c.node || !w.add_tree(*c.node)) {
    r.code = 1;
    return r;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The folder's presence decides, not the creation's error code, so one that already exists
  // passes.
  if (!std::filesystem::is_directory(dir, ec)) {
    r.code = 2;
    return r;
  }
  if (!w.write_glb(dir / (id + ".glb"))) r.code = 3;
  return r;
}

std::string line(const std::string& id, const Result& r) {
  return id + " " + std::to_string(r.code) + " anims " + std::to_string(r.anims);
}

}  // namespace qv::pics::film
