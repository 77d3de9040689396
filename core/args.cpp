/*
 * Sorts the command line into named items and positional words in one pass, then answers typed
 * questions about them. The getters look a name up through one search and hand its text to the
 * strict parsers at the end, falling back to the caller's default when the name, the value or a
 * valid parse is missing. Those parsers write their result only on success. One process-wide
 * instance is replaced as a whole and has no lock.
 */
#include "core/args.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qv {

Args::Args(std::vector<std::string> list) : raw_(std::move(list)) {
  bool ended = false;  // a bare "--" ends the flags; everything after is positional
  for (const auto& a : raw_) {
    if (!ended && a == "--") {
      ended = true;
    } else if (!ended && a.size() > 2 && a[0] == '-' && a[1] == '-') {
      // "--url=a=b" becomes name "url" with value "a=b". "--x=" counts as having a value, an empty
      // one, unlike a bare "--x".
      std::string_view body(a);
      body.remove_prefix(2);
      size_t eq = body.find('=');
      if (eq == std::string_view::npos) {
        items_.push_back({std::string(body), "", false});
      } else {
        items_.push_back({std::string(body.substr(0, eq)), std::string(body.substr(eq + 1)), true});
      }
    } else {
      positional_.push_back(a);
    }
  }
}

Args Args::parse(int argc, const char* const* argv) {
  std::vector<std::string> list;
  for (int i = 1; i < argc; ++i)
    if (argv[i]) list.emplace_back(argv[i]);
  return Args(std::move(list));
}

// Searches from the back, so "--q=1 --q=2" finds 2. The pointer leads into items_ and lasts only
// as long as this object keeps its items.
const Args::Item* Args::find(std::string_view name) const {
  if (name.size() >= 2 && name[0] == '-' && name[1] == '-') name.remove_prefix(2);
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

bool Args::has(std::string_view name) const { return find(name) != nullptr; }

// A bare last occurrence hides an earlier value: "--q=1 --q" gives the default, not "1".
std::string Args::get(std::string_view name, std::string_view def) const {
  const Item* it = find(name);
  return (it && it->has_value) ? it->value : std::string(def);
}

int64_t Args::get_int(std::string_view name, int64_t def) const {
  const Item* it = find(name);
  int64_t v = 0;
  return (it && it->has_value && parse_int(it->value, v)) ? v : def;
}

double Args::get_float(std::string_view name, double def) const {
  const Item* it = find(name);
  double v = 0;
  return (it && it->has_value && parse_real(it->value, v)) ? v : def;
}

// Absent gives the default, bare gives true, and so does "--x=" through the empty switch; an
// unknown word such as "maybe" gives the default.
bool Args::get_bool(std::string_view name, bool def) const {
  const Item* it = find(name);
  if (!it) return def;
  if (!it->has_value) return true;
  bool v = def;
  return parse_switch(it->value, v) ? v : def;
}

namespace {
Args& user_args() {
  static Args a;
  return a;
}
}  // namespace

const Args& Args::user() { return user_args(); }
void Args::set_user(Args a) { user_args() = std::move(a); }

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of decimal digits at s[i].
size_t digits_at(std::string_view s, size_t i) {
  size_t n = 0;
  while (i + n < s.size() && is_digit(s[i + n])) ++n;
  return n;
}
}  // namespace

bool parse_int(std::string_view s, int64_t& out) {
  // One optional sign, then decimal digits: from_chars alone would take the
  // "-" of "+-5" after a stripped "+".
  size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  // Empty text has no digits and leaves here, so s[0] below is read only when it exists.
  if (digits_at(s, i) == 0 || i + digits_at(s, i) != s.size()) return false;
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  int64_t v = 0;
  auto [p, ec] = std::from_chars(first, s.data() + s.size(), v);
  // Digits alone don't ensure a fit: 9223372036854775808 is one too large for int64_t, fails here
  // and leaves out untouched.
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  out = v;
  return true;
}

bool parse_real(std::string_view s, double& out) {
  if (s.empty() || s.size() > 64) return false;
  // sign? digits [. digits] [e sign? digits], at least one mantissa digit;
  // no blanks, no hexadecimal, no "inf" or "nan".
  size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  // For "-1.5e3" i goes from 1 to 2 after the whole part, to 4 after the fraction and to 6, the
  // full length, after the exponent. ".5" and "5." pass these checks; "." and "1e" do not.
  const size_t whole = digits_at(s, i);
  i += whole;
  size_t frac = 0;
  if (i < s.size() && s[i] == '.') {
    frac = digits_at(s, i + 1);
    i += 1 + frac;
  }
  if (whole + frac == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const size_t exp = digits_at(s, j);
    if (exp == 0) return false;
    i = j + exp;
  }
  if (i != s.size()) return false;
  // from_chars takes a leading "-" but not a "+", so only the plus is stepped over.
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  double v = 0;
  auto [p, ec] = std::from_chars(first, s.data() + s.size(), v, std::chars_format::general);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool parse_switch(std::string_view s, bool& out) {
  if (s == "0" || s == "false" || s == "no" || s == "off") return out = false, true;
  if (s == "1" || s == "true" || s == "yes" || s == "on" || s.empty()) return out = true, true;
  return false;
}

// Counts bytes: longer text keeps its first 40 and gains three dots, so the result is at most 45
// long with its quotes.
std::string quoted_arg(std::string_view v) {
  constexpr size_t MAX = 40;
  std::string s(v.substr(0, MAX));
  if (v.size() > MAX) s += "...";
  return "\"" + s + "\"";
}

}  // namespace qv
