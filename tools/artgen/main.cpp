// artgen: writes every model and texture the art kit loads from
// assets/chars/, assets/trail/ and assets/props/, from code. The same bytes
// every run; no GL.
//
//   artgen --out=<asset dir> [--stamp=<file>]
//   artgen --check=<asset dir>   every file is there, loads, and is what this build makes
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "core/args.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "platform/gfx3d/model.hpp"
#include "tools/artgen/artgen.hpp"
#include "view/battle/net_fx.hpp"

namespace fs = std::filesystem;
using namespace qv;

namespace {

std::vector<artgen::File> make_all() {
  std::vector<artgen::File> all;
  for (const auto& [name, family] : artgen::families()) family(all);
  // Sorting by path makes the order independent of the order in which families registered, which
  // C++ leaves open across source files. check() relies on it to compare two runs index by index.
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return all;
}

// A file that cannot be opened gives an empty string, so check() reports a missing file and an
// empty one alike as missing.
std::string read(const fs::path& p) {
  std::string bytes;
  FILE* f = std::fopen(p.string().c_str(), "rb");
  if (!f) return bytes;
  char buf[65536];
  size_t k;
  while ((k = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, k);
  std::fclose(f);
  return bytes;
}

// The extension picks the decoder, and everything but .png and .bin is treated as a model. A new
// kind of output needs its own branch here.
bool loads(const artgen::File& f) {
  if (f.path.ends_with(".png")) return !decode_image(f.bytes, f.path).empty();
  if (f.path.ends_with(".bin")) return NetFile::parse(f.bytes).has_value();
  return Model::load_memory(f.bytes, f.path) != nullptr;
}

int generate(const fs::path& out) {
  auto t0 = std::chrono::steady_clock::now();
  auto all = make_all();
  size_t bytes = 0;
  int bad = 0;
  for (const auto& f : all) {
    fs::path p = out / f.path;
    // The error code keeps create_directories from throwing. It is not looked at, because a
    // directory that could not be made shows up as a failed write below.
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    bytes += f.bytes.size();
    // Empty bytes count as a failure and are not written. The loop goes on, so one run lists every
    // file that failed.
    if (f.bytes.empty() || !files::atomic_write(p, f.bytes)) {
      std::fprintf(stderr, "artgen: cannot write %s\n", p.string().c_str());
      ++bad;
    }
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("artgen: %zu files, %.1f KiB in %s, %.2f s\n", all.size(), double(bytes) / 1024.0, out.string().c_str(), s);
  return bad ? 1 : 0;
}

int check(const fs::path& root) {
  int bad = 0;
  auto all = make_all();
  for (const auto& f : all) {
    std::string have = read(root / f.path);
    if (have.empty()) {
      std::fprintf(stderr, "artgen check: %s missing\n", f.path.c_str());
      ++bad;
    } else if (have != f.bytes) {
      std::fprintf(stderr, "artgen check: %s differs from what this build makes\n", f.path.c_str());
      ++bad;
    } else if (!loads(f)) {
      // loads() is given the fresh bytes, but this branch is reached only when they equal those on
      // disk.
      std::fprintf(stderr, "artgen check: %s does not load\n", f.path.c_str());
      ++bad;
    }
  }
  // Two runs give the same bytes.
  auto again = make_all();
  for (size_t i = 0; i < all.size() && i < again.size(); ++i)
    if (all[i].bytes != again[i].bytes) {
      std::fprintf(stderr, "artgen check: %s differs between runs\n", all[i].path.c_str());
      ++bad;
    }
  std::printf("%zu passed, %d failed\n", all.size() - size_t(bad), bad);
  return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  log::to_stderr();
  Args a = Args::parse(argc, argv);
  // --check wins when both options are given. Exit codes are 0 for success, 1 for failed files and
  // 2 for wrong usage.
  if (a.has("check")) return check(a.get("check"));
  if (!a.has("out")) {
    std::fprintf(stderr, "usage: artgen --out=<asset dir> [--stamp=<file>] | --check=<asset dir>\n");
    return 2;
  }
  int rc = generate(a.get("out"));
  // The stamp is written only after a full success, so a build step that depends on it runs again
  // after a failure.
  if (rc == 0 && a.has("stamp")) files::atomic_write(a.get("stamp"), "artgen\n");
  return rc;
}
