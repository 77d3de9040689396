/*
 * Feeds tagged numbers and texts one byte at a time into a running hash, so the order of items
 * matters.
 */
#include "core/hash.hpp"

namespace qv {

void Hasher::u64(uint64_t v) {
  for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
}

Hasher& Hasher::add(int64_t v) {
  byte('i');
  u64(static_cast<uint64_t>(v));
  return *this;
}

Hasher& Hasher::add(std::string_view s) {
  byte('s');
  // The length marks where a text ends: "ab", "c" and "a", "bc" feed different bytes.
  u64(static_cast<uint64_t>(s.size()));
  for (unsigned char c : s) byte(c);
  return *this;
}

uint64_t hash_record(std::initializer_list<HashItem> items) {
  Hasher h;
  for (const auto& it : items) std::visit([&](auto v) { h.add(v); }, it);
  return h.value();
}

}  // namespace qv
