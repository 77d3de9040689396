/*
 * Keeps distinct words in order and finds each one's index by open-addressed hashing.
 */
#include "net/proto_table.hpp"

namespace qv {

bool WireTable::add(std::string_view s) {
  if (full() || index(s) >= 0) return false;
  uint32_t h = hash(s) & (SLOTS - 1);
  while (slot_[h] != 0) h = (h + 1) & (SLOTS - 1);
  list_.emplace_back(s);
  slot_[h] = static_cast<uint8_t>(list_.size());
  return true;
}

int WireTable::index(std::string_view s) const {
  uint32_t h = hash(s) & (SLOTS - 1);
  // Ends because at most 255 of the 512 slots are ever taken.
  while (slot_[h] != 0) {
    const int i = slot_[h] - 1;
    if (list_[i] == s) return i;
    h = (h + 1) & (SLOTS - 1);
  }
  return -1;
}

}  // namespace qv
