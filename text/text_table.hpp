#pragma once
// The generated rows of the text table (built from text/table/*.tsv at build
// time). Read them through T::S, never directly.
#include <cstddef>
#include <cstdint>

#include "text/text.hpp"

namespace qv::text_data {

extern const TextRow kRows[];
extern const size_t kRowCount;
// Open addressing by FNV-1a of the key: slot holds row index + 1, 0 is empty.
extern const uint16_t kSlots[];
extern const size_t kSlotMask;

// The text shown for a key or id that has none: the text itself, kept for
// the whole run; logged once in debug builds.
std::string_view keep_missing(std::string_view what, std::string_view key);

// Must match fnv1a() in text/gen_table.py.
constexpr uint32_t key_hash(std::string_view key) {
  uint32_t h = 0x811C9DC5u;
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x01000193u;
  }
  return h;
}

}  // namespace qv::text_data
