/*
 * Keeps one maker per screen kind in a fixed table, where a kind's position in KINDS is its slot;
 * a name outside KINDS is treated as absent.
 */
#include "view/screen_kinds.hpp"

#include <algorithm>

namespace qv {

namespace {
// Built on the first call, so a maker can be registered even while other files' statics are being
// set up.
std::array<ScreenKinds::Maker, ScreenKinds::KINDS.size()>& makers() {
  static std::array<ScreenKinds::Maker, ScreenKinds::KINDS.size()> m;
  return m;
}
int index_of(std::string_view kind) {
  auto it = std::find(ScreenKinds::KINDS.begin(), ScreenKinds::KINDS.end(), kind);
  return it == ScreenKinds::KINDS.end() ? -1 : int(it - ScreenKinds::KINDS.begin());
}
}  // namespace

bool ScreenKinds::known(std::string_view kind) { return index_of(kind) >= 0; }

bool ScreenKinds::exists(std::string_view kind) {
  const int i = index_of(kind);
  return i >= 0 && bool(makers()[size_t(i)]);
}

bool ScreenKinds::add(std::string_view kind, Maker make) {
  const int i = index_of(kind);
  if (i < 0 || !make) return false;
  // A second maker for the same kind replaces the first.
  makers()[size_t(i)] = std::move(make);
  return true;
}

void ScreenKinds::remove(std::string_view kind) {
  const int i = index_of(kind);
  if (i >= 0) makers()[size_t(i)] = nullptr;
}

std::shared_ptr<Node> ScreenKinds::make(std::string_view kind, const Json& args) {
  const int i = index_of(kind);
  if (i < 0 || !makers()[size_t(i)]) return nullptr;
  return makers()[size_t(i)](args);
}

}  // namespace qv
