/*
 * Expands printf-style text against a list of typed arguments. format_args walks the text once,
 * copies literal characters and parses each conversion into flags, width, precision and letter.
 * Finite numbers go to snprintf through append_printf, while texts, characters and mismatched
 * arguments are laid out by pad. Faults go to report_once, whose locked set is shared by all
 * threads, and formatting carries on. format_conversions is a separate, looser scan of the same
 * syntax.
 */
#include "core/format.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "core/log.hpp"

namespace qv {
namespace {

// The key is the format text alone, so a second, different fault in the same text stays silent.
void report_once(std::string_view fmt, const char* what) {
  static std::mutex mu;
  static std::set<std::string> seen;
  std::lock_guard<std::mutex> lock(mu);
  // The set stops growing at 513 texts; from then on no fault is logged, not even for a new text.
  if (seen.size() > 512) return;  // bounded: a runaway caller can't grow this
  if (!seen.insert(std::string(fmt)).second) return;
  log::line("FORMAT", std::string(what) + " in \"" + std::string(fmt) + "\"");
}

std::string arg_text(const FmtArg& a) {
  switch (a.kind) {
    case FmtArg::Kind::Int: return std::to_string(a.i);
    case FmtArg::Kind::Real: return real_text(a.d);
    case FmtArg::Kind::Text: return a.s;
  }
  return {};
}

std::string pad(std::string s, bool left, int width) {
  // Width counts characters, not bytes, so Arabic pads like Latin.
  int chars = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
  // points: a two-byte letter adds one.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++chars;
  if (chars >= width) return s;
  std::string fill(static_cast<size_t>(width - chars), ' ');
  return left ? s + fill : fill + s;
}

}  // namespace

std::string real_text(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // Whole values below 1e15 are written out in full: 100000 stays that, where %g with one digit
  // would give 1e+05.
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  char buf[40];
  // Adds digits until the text reads back equal. 0.1 stops at one digit, and 17 significant digits
  // are enough for every double.
  for (int prec = 1; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

namespace {
// One printf conversion appended whole, however wide (widths stop at 9999 and
// precisions at 999 when the format is read, so this stays bounded).
template <class V>
void append_printf(std::string& out, const std::string& spec, V v) {
  char buf[128];
  // snprintf returns the length the whole text needs even when it cuts it, so n tells whether buf
  // held everything.
  const int n = std::snprintf(buf, sizeof buf, spec.c_str(), v);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof buf) {
    out.append(buf, static_cast<size_t>(n));
    return;
  }
  const size_t at = out.size();
  // The extra byte is room for snprintf's terminator; the last resize drops it again.
  out.resize(at + static_cast<size_t>(n) + 1);
  std::snprintf(out.data() + at, static_cast<size_t>(n) + 1, spec.c_str(), v);
  out.resize(at + static_cast<size_t>(n));
}
}  // namespace

std::string format_args(std::string_view fmt, std::span<const FmtArg> args) {
  std::string out;
  out.reserve(fmt.size() + 16);
  size_t next = 0;
  size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    size_t start = i++;
    if (i < fmt.size() && fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    std::string flags;
    // Leading zeros are taken here as flags, so %05d gives the flag 0 and width 5.
    while (i < fmt.size() && (fmt[i] == '-' || fmt[i] == '+' || fmt[i] == ' ' || fmt[i] == '0')) {
      flags += fmt[i++];
    }
    // For %123456d the width grows to 1234, the first loop stops because that is no longer below
    // 1000, and the second skips 56.
    int width = 0;
    while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9' && width < 1000) width = width * 10 + (fmt[i++] - '0');
    while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') ++i;
    // -1 means no precision was given; a bare point, as in %.f, means 0.
    int prec = -1;
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      prec = 0;
      while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9' && prec < 100) prec = prec * 10 + (fmt[i++] - '0');
      while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') ++i;
    }
    if (i >= fmt.size()) {
      report_once(fmt, "unfinished conversion");
      out.append(fmt.substr(start));
      break;
    }
    char conv = fmt[i++];
    std::string_view spec_text = fmt.substr(start, i - start);
    // An unknown letter takes no argument, so in "%q %d" the first argument still goes to %d.
    if (std::string_view("difsxXoc").find(conv) == std::string_view::npos) {
      report_once(fmt, "unknown conversion");
      out.append(spec_text);
      continue;
    }
    if (next >= args.size()) {
      report_once(fmt, "missing argument");
      out.append(spec_text);
      continue;
    }
    const FmtArg& a = args[next++];
    bool left = flags.find('-') != std::string::npos;
    // The spec is rebuilt from the parsed parts, so snprintf sees the limited width and precision,
    // not the digits in fmt.
    std::string cspec = "%" + flags + (width ? std::to_string(width) : "") +
                        (prec >= 0 ? "." + std::to_string(prec) : "");
    switch (conv) {
      case 'd':
      case 'i':
      case 'x':
      case 'X':
      case 'o':
      case 'c': {
        long long v = 0;
        if (a.kind == FmtArg::Kind::Int) {
          v = a.i;
        } else if (a.kind == FmtArg::Kind::Real && std::isfinite(a.d) && std::fabs(a.d) < 9.2e18) {
          // Casting a real outside the int64 range is undefined, hence the limit of 9.2e18, just
          // under 2^63 (about 9.223e18).
          v = static_cast<long long>(a.d);
        } else {
          report_once(fmt, "argument of the wrong kind");
          out += pad(arg_text(a), left, width);
          break;
        }
        if (conv == 'c') {
          // Keeping seven bits makes the result ASCII, so it is valid UTF-8 by itself: 321 becomes
          // 65, the letter A.
          std::string ch(1, static_cast<char>(v & 0x7F));
          out += pad(ch, left, width);
          break;
        }
        const char* letter = conv == 'i' ? "lld" : conv == 'd' ? "lld" : conv == 'x' ? "llx" : conv == 'X' ? "llX" : "llo";
        append_printf(out, cspec + letter, v);
        break;
      }
      case 'f': {
        double v = 0;
        if (a.kind == FmtArg::Kind::Real) {
          v = a.d;
        } else if (a.kind == FmtArg::Kind::Int) {
          v = static_cast<double>(a.i);
        } else {
          report_once(fmt, "argument of the wrong kind");
          // Only Text arguments get here, so a.s holds the whole value.
          out += pad(a.s, left, width);
          break;
        }
        // %f would spell a huge value out in more than 300 digits; real_text uses an exponent
        // instead.
        if (!std::isfinite(v) || std::fabs(v) > 1e300) {
          out += pad(real_text(v), left, width);
          break;
        }
        std::string f = cspec + (prec < 0 ? ".6f" : "f");
        if (prec < 0) f = "%" + flags + (width ? std::to_string(width) : "") + ".6f";
        append_printf(out, f, v);
        break;
      }
      case 's': {
        std::string s = arg_text(a);
        // Precision counts bytes, unlike width. With precision 3, two two-byte letters are cut at
        // byte 3, moved back to 2, and one letter is left.
        if (prec >= 0 && static_cast<size_t>(prec) < s.size()) {
          // Cut at a character boundary.
          size_t cut = static_cast<size_t>(prec);
          while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
          s.resize(cut);
        }
        out += pad(std::move(s), left, width);
        break;
      }
    }
  }
  if (next < args.size()) report_once(fmt, "extra arguments");
  return out;
}

// Letters are not checked here: "%5.1f%% %s" gives "fs", and a text that ends inside a conversion
// adds a question mark.
std::string format_conversions(std::string_view fmt) {
  std::string out;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') continue;
    ++i;
    if (i < fmt.size() && fmt[i] == '%') continue;
    while (i < fmt.size() && std::string_view("-+ 0123456789.").find(fmt[i]) != std::string_view::npos) ++i;
    out += i < fmt.size() ? fmt[i] : '?';
  }
  return out;
}

}  // namespace qv
