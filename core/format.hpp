#pragma once
// Checked printf-style formatting for table texts.
// Conversions: %d %i (whole), %f (real), %s (anything as text), %x %X %o, %c,
// %%; flags "-+ 0", a width and a precision ("%-9s", "%5.1f", "%.2f").
// Conversions come out whole however wide; widths are read up to 9999 and
// precisions up to 999 (further digits are ignored), so output stays bounded.
// A format can never crash: an argument of the wrong kind is shown as it is
// (a real under %d is cut toward zero), a missing argument leaves the
// conversion text in place, and each such fault logs once per format text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace qv {

struct FmtArg {
  enum class Kind { Int, Real, Text };
  Kind kind = Kind::Int;
  int64_t i = 0;
  double d = 0.0;
  std::string s;

  FmtArg(bool v) : kind(Kind::Int), i(v ? 1 : 0) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  FmtArg(T v) : kind(Kind::Int), i(static_cast<int64_t>(v)) {}
  template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
  FmtArg(T v) : kind(Kind::Real), d(static_cast<double>(v)) {}
  FmtArg(const char* v) : kind(Kind::Text), s(v ? v : "") {}
  FmtArg(std::string v) : kind(Kind::Text), s(std::move(v)) {}
  FmtArg(std::string_view v) : kind(Kind::Text), s(v) {}
};

std::string format_args(std::string_view fmt, std::span<const FmtArg> args);

template <class... A>
std::string format(std::string_view fmt, const A&... args) {
  if constexpr (sizeof...(A) == 0) {
    return format_args(fmt, {});
  } else {
    const FmtArg list[] = {FmtArg(args)...};
    return format_args(fmt, list);
  }
}

// Shortest text of a real that reads back the same ("1.5", "2", "0.1").
std::string real_text(double v);

// Number of conversions (not counting %%) in a format, and their letters in
// order: lets the text validator compare the two columns of a row.
std::string format_conversions(std::string_view fmt);

}  // namespace qv
