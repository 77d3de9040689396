#pragma once
// The families of text keys that callers build at run time: a fixed prefix,
// a slot filled with a game object's id or a small number, and an optional
// suffix. Each family is complete: its slot takes exactly the listed values
// and the table holds a key for each.
#include <span>
#include <string>
#include <string_view>

namespace qv {

struct KeyFamily {
  std::string_view prefix;
  std::span<const std::string_view> slots;
  std::string_view suffix;

  std::string key(std::string_view slot) const {
    std::string k;
    k.reserve(prefix.size() + slot.size() + suffix.size());
    k.append(prefix).append(slot).append(suffix);
    return k;
  }
};

// Every family, for the checks that keep the table complete.
std::span<const KeyFamily> key_families();

}  // namespace qv
