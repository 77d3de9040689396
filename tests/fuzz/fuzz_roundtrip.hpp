#pragma once
// What the value and event targets share: decode a stream of items, write
// them back, and demand that from the second round on neither the items nor
// the bytes change (the first round may round, as tags 6 and 7 do).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "net/proto_buf.hpp"
#include "sim/sim_event.hpp"

namespace qv::fuzz {

inline void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

inline bool same_event(const BattleEvent& a, const BattleEvent& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a.at(i).key != b.at(i).key || !(a.at(i).val == b.at(i).val)) return false;
  return true;
}

inline bool same_events(const std::vector<BattleEvent>& a, const std::vector<BattleEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same_event(a[i], b[i])) return false;
  return true;
}

// `read(reader, items)` decodes items until the reader stops; `write(items)`
// gives their bytes; `same(a, b)` compares two item lists.
template <class Item, class Read, class Write, class Same>
void roundtrip(std::span<const uint8_t> bytes, Read read, Write write, Same same) {
  std::vector<Item> v1, v2, v3;
  ByteReader r1(bytes);
  read(r1, v1);
  const std::vector<uint8_t> b1 = write(v1);
  ByteReader r2(b1);
  read(r2, v2);
  require(r2.ok() && r2.left() == 0, "what was written reads back whole");
  const std::vector<uint8_t> b2 = write(v2);
  ByteReader r3(b2);
  read(r3, v3);
  require(r3.ok() && r3.left() == 0, "second round reads back whole");
  require(same(v2, v3), "items stable from the second round");
  require(write(v3) == b2, "bytes stable from the second round");
}

}  // namespace qv::fuzz
