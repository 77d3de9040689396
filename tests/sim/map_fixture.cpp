/*
 * Builds maps on first request, keeps them for the whole run, and counts their pieces by kind.
 */
#include "map_fixture.hpp"

#include <map>

namespace qv::test {

const MapData& built(const std::string& key) {
  // Map nodes stay put on insertion, so references handed out earlier remain valid.
  static std::map<std::string, MapData> maps;
  auto it = maps.find(key);
  if (it == maps.end()) it = maps.emplace(key, MapData::build(1, key)).first;
  return it->second;
}

int circles_of(const MapData& m, std::string_view kind) {
  int n = 0;
  for (const auto& c : m.circles) n += c.kind == kind;
  return n;
}

int decor_of(const MapData& m, std::string_view kind) {
  int n = 0;
  for (const auto& d : m.decor) n += d.kind == kind;
  return n;
}

}  // namespace qv::test
