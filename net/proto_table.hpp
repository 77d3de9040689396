#pragma once
// A one-byte vocabulary of the match protocol: an ordered list of at most 255
// distinct strings, a string's index being its place. Index 255 is never an
// entry: it is the escape of a raw string. Lookups hash into a fixed table and
// never allocate.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class WireTable {
 public:
  static constexpr std::size_t MAX = 255;

  WireTable() { list_.reserve(MAX); }
  template <class List>
  static WireTable of(const List& words) {
    WireTable t;
    for (std::string_view s : words) t.add(s);
    return t;
  }

  // Appends s unless it stands already or the table is full; true when added.
  bool add(std::string_view s);
  // Its index, or -1.
  int index(std::string_view s) const;
  // The string at i, or "" outside the table.
  std::string_view at(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < list_.size() ? std::string_view(list_[i])
                                                                : std::string_view();
  }
  std::size_t size() const { return list_.size(); }
  bool full() const { return list_.size() >= MAX; }
  const std::vector<std::string>& list() const { return list_; }

 private:
  static constexpr std::size_t SLOTS = 512;  // a power of two, over twice MAX
  static uint32_t hash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
  }
  std::vector<std::string> list_;
  std::array<uint8_t, SLOTS> slot_{};  // index + 1; 0 is empty
};

}  // namespace qv
