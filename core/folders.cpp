/*
 * Looks a Folder up by its enum value in a table built from the same rows as the enum, so both
 * share one order.
 */
#include "core/folders.hpp"

#include <cstdlib>
#include <iterator>
#include <string_view>

namespace qv::folders {
namespace {

struct Rule {
  std::string_view override_var, base_var, under_home, leaf;
};

constexpr Rule RULES[] = {
#define QV_FOLDER(name, override_var, base_var, under_home, leaf) {override_var, base_var, under_home, leaf},
#include "core/folders.inc"
#undef QV_FOLDER
};

// A variable's value, or null when it is unset or empty.
const char* var(std::string_view name) {
  if (name.empty()) return nullptr;
  const char* v = std::getenv(std::string(name).c_str());
  return v && *v ? v : nullptr;
}

}  // namespace

std::filesystem::path get(Folder f) {
  const size_t i = size_t(f);
  if (i >= std::size(RULES)) return {};
  const Rule& r = RULES[i];
  // The override is taken as the finished folder: no leaf is added.
  if (const char* o = var(r.override_var)) return o;
  std::filesystem::path root;
  if (const char* b = var(r.base_var)) root = b;
  else if (const char* h = var("HOME")) root = std::filesystem::path(h) / r.under_home;
  else return {};
  // Joining an empty leaf would leave a trailing separator on the path.
  return r.leaf.empty() ? root : root / r.leaf;
}

}  // namespace qv::folders
