#pragma once
// User arguments: "--flag" and "--key=value". The value is everything after
// the FIRST "=", so a key or address with "=" inside survives. The last
// occurrence of a name wins. Anything not starting with "--" is positional,
// and so is everything after a bare "--", which itself is neither.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Args {
 public:
  Args() = default;
  explicit Args(std::vector<std::string> list);
  static Args parse(int argc, const char* const* argv);  // skips argv[0]

  // Names may be given with or without the leading "--".
  bool has(std::string_view name) const;
  std::string get(std::string_view name, std::string_view def = "") const;
  // A value that isn't a number (or is out of range) gives the default.
  int64_t get_int(std::string_view name, int64_t def) const;
  double get_float(std::string_view name, double def) const;
  // "--x" alone is true; "0", "false", "no", "off" are false.
  bool get_bool(std::string_view name, bool def) const;

  const std::vector<std::string>& positional() const { return positional_; }
  const std::vector<std::string>& raw() const { return raw_; }

  // The process's user arguments, set once at start-up.
  static const Args& user();
  static void set_user(Args a);

 private:
  struct Item {
    std::string name;
    std::string value;
    bool has_value;
  };
  const Item* find(std::string_view name) const;
  std::vector<Item> items_;
  std::vector<std::string> positional_;
  std::vector<std::string> raw_;
};

// Whole and real numbers from text, strictly: the whole text must be the
// number. Used wherever outside text becomes a number.
bool parse_int(std::string_view s, int64_t& out);
bool parse_real(std::string_view s, double& out);
// A switch's value: "1", "true", "yes", "on" or "" (given bare) are true,
// "0", "false", "no", "off" false; anything else is none.
bool parse_switch(std::string_view s, bool& out);

// A typed value as a line about it shows it: quoted, and cut short, since a
// line is for a person to read.
std::string quoted_arg(std::string_view v);

}  // namespace qv
