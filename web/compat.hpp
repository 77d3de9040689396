#pragma once
// Forced into every source of the web build: fills what the libc++ of
// Debian's emscripten 3.1.6 lacks, with the compiler's own builtins.
#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

// Floating-point from_chars, which this libc++ lacks (its deleted bool
// overload would be picked instead): strtod over a bounded copy, in the
// "C" locale the web build always runs in.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
  (void)fmt;
  // strtod would take a sign, blanks, hex and words from_chars refuses.
  if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n' ||
      (last - first > 1 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')))
    return {first, errc::invalid_argument};
  const string text(first, last);
  char* end = nullptr;
  const double v = strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (v == HUGE_VAL || v == -HUGE_VAL) return {stop, errc::result_out_of_range};
  value = v;
  return {stop, errc{}};
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format fmt = chars_format::general) {
  double d = 0;
  from_chars_result r = from_chars(first, last, d, fmt);
  if (r.ec == errc{}) value = float(d);
  return r;
}
}  // namespace std
