#pragma once
// Deterministic 64-bit hash of a small record of whole numbers and texts.
// FNV-1a over a typed encoding: a whole number is the byte 'i' then its eight
// bytes little-endian (two's complement); a text is 's', its length as eight
// bytes little-endian, then its UTF-8 bytes. Unsigned arithmetic only, so the
// value is the same on every machine and compiler.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <variant>

namespace qv {

class Hasher {
 public:
  static constexpr uint64_t kOffset = 14695981039346656037ULL;
  static constexpr uint64_t kPrime = 1099511628211ULL;

  Hasher& add(int64_t v);
  Hasher& add(std::string_view s);
  uint64_t value() const { return h_; }

 private:
  void byte(uint8_t b) { h_ = (h_ ^ b) * kPrime; }
  void u64(uint64_t v);
  uint64_t h_ = kOffset;
};

using HashItem = std::variant<int64_t, std::string_view>;

uint64_t hash_record(std::initializer_list<HashItem> items);

}  // namespace qv
