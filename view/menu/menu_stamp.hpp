#pragma once
// The stamps of the menu's caches: an FNV-1a mix of what a panel shows, read
// in place, so a steady frame copies nothing to learn whether it changed.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace qv::menu_stamp {

constexpr uint64_t START = 1469598103934665603ull;

inline void mix(uint64_t& h, int64_t v) { h = (h ^ uint64_t(v)) * 1099511628211ull; }

inline void mix_str(uint64_t& h, std::string_view s) {
  for (char c : s) mix(h, uint8_t(c));
  mix(h, int64_t(s.size()));
}

// A text value, or a mark when it is something else.
inline void mix_text(uint64_t& h, const Json& v) {
  if (!v.is_string()) return mix(h, -7);
  mix_str(h, v.get_ref<const std::string&>());
}

// The text under `key` of a record, or a mark.
inline void mix_text(uint64_t& h, const Json& j, std::string_view key) {
  if (!j.is_object()) return mix(h, -7);
  const auto it = j.find(key);
  if (it == j.end()) return mix(h, -7);
  mix_text(h, *it);
}

// A whole record.
inline void mix_json(uint64_t& h, const Json& j) {
  mix(h, int64_t(j.type()));
  switch (j.type()) {
    case Json::value_t::object:
      for (auto it = j.begin(); it != j.end(); ++it) {
        mix_str(h, it.key());
        mix_json(h, *it);
      }
      break;
    case Json::value_t::array:
      for (const auto& e : j) mix_json(h, e);
      break;
    case Json::value_t::string:
      mix_str(h, j.get_ref<const std::string&>());
      break;
    case Json::value_t::boolean:
      mix(h, j.get<bool>() ? 1 : 2);
      break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      mix(h, j.get<int64_t>());
      break;
    case Json::value_t::number_float: {
      const double d = j.get<double>();
      int64_t b = 0;
      std::memcpy(&b, &d, sizeof b);
      mix(h, b);
      break;
    }
    default:
      break;
  }
}

}  // namespace qv::menu_stamp
