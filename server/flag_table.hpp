#pragma once
// A server program's flags as one table: the same rows parse the arguments
// and print --help, so the help cannot drift from what the program takes.
// Header only: the match server's library and the backend's both use it and
// neither links the other.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/args.hpp"

namespace qv {

// "--help" or "-h" among the user arguments.
inline bool help_asked(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i] ? argv[i] : "";
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// One printed line of help: the flag as typed with its default, and what it does.
struct HelpLine {
  std::string flag;
  std::string about;
};

// "--name" for a switch that is off by default, "--name=value" otherwise.
inline std::string help_flag(std::string_view name, std::string_view value, bool off_switch) {
  std::string out = "--" + std::string(name);
  if (!off_switch) out += "=" + std::string(value);
  return out;
}

// A default number as typed: "36", "0.2", "-1".
inline std::string help_number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// One line a flag, the abouts lined up in one column.
inline std::string help_text(const std::vector<HelpLine>& lines) {
  size_t width = 0;
  for (const auto& l : lines) width = std::max(width, l.flag.size());
  std::string out;
  for (const auto& l : lines) {
    out += l.flag;
    if (!l.about.empty()) out += std::string(width - l.flag.size() + 2, ' ') + l.about;
    out += '\n';
  }
  return out;
}

// What a program prints besides its flags, such as the figures of its status
// line: after a blank line the title, then one indented line a term.
struct HelpBlock {
  std::string title;
  std::vector<HelpLine> lines;
};

inline std::string help_text(const std::vector<HelpLine>& lines, const std::vector<HelpBlock>& blocks) {
  std::string out = help_text(lines);
  for (const HelpBlock& b : blocks) {
    out += "\n" + b.title + "\n";
    std::vector<HelpLine> indented;
    for (const HelpLine& l : b.lines) indented.push_back({"  " + l.flag, l.about});
    out += help_text(indented);
  }
  return out;
}

inline void print_help(const std::vector<HelpLine>& lines, const std::vector<HelpBlock>& blocks = {}) {
  const std::string text = help_text(lines, blocks);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// What a flag's value must be. A whole number fits an int, a real is
// finite (parse_real), a switch is given bare or with a switch word
// (parse_switch), and a list takes every occurrence of its flag in order.
enum class FlagType { whole, real, text, on_off, list };

// A flag as the check sees it. Beyond its type a value may have to pass
// `fits`, and `wants` then says in a few words what it must be.
struct FlagRule {
  std::string_view name;
  FlagType type = FlagType::text;
  bool (*fits)(std::string_view value) = nullptr;
  std::string_view wants = {};
};

inline bool flag_whole(std::string_view v, int& out) {
  int64_t n = 0;
  if (!parse_int(v, n) || n < INT32_MIN || n > INT32_MAX) return false;
  out = int(n);
  return true;
}

// What is wrong with one occurrence of a known flag, as a line; empty when
// nothing is. `value` is null for a flag given bare.
inline std::string flag_problem(const FlagRule& r, const std::string* value) {
  const std::string flag = "--" + std::string(r.name);
  std::string_view wants = r.wants;
  if (wants.empty() && r.type == FlagType::whole) wants = "a whole number";
  if (wants.empty() && r.type == FlagType::real) wants = "a number";
  if (r.type == FlagType::on_off) {
    bool b = false;
    if (!value || parse_switch(*value, b)) return {};
    return flag + " is a switch, given bare or as true or false, not " + quoted_arg(*value);
  }
  if (!value) return flag + " wants a value" + (wants.empty() ? std::string() : ", " + std::string(wants));
  bool ok = true;
  if (r.type == FlagType::whole) {
    int n = 0;
    ok = flag_whole(*value, n);
  } else if (r.type == FlagType::real) {
    double d = 0.0;
    ok = parse_real(*value, d);
  }
  if (ok && r.fits) ok = r.fits(*value);
  return ok ? std::string() : flag + " wants " + std::string(wants) + ", not " + quoted_arg(*value);
}

// One line for each argument up to a bare "--" that names a flag the rules
// do not hold, or gives one a value it cannot take. Only the name of an
// unknown flag is shown: its value may be a key typed under a wrong name.
// Arguments without "--" are no flags and are left alone.
inline std::vector<std::string> flag_problems(std::span<const FlagRule> rules, const Args& args) {
  std::vector<std::string> out;
  for (const std::string& a : args.raw()) {
    if (a == "--") break;
    if (a.size() <= 2 || a.compare(0, 2, "--") != 0) continue;
    const size_t eq = a.find('=');
    const std::string_view name = std::string_view(a).substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const FlagRule& r) { return r.name == name; });
    if (rule == rules.end()) {
      out.push_back("unknown argument " + quoted_arg(std::string_view(a).substr(0, eq)) + " (--help lists them)");
      continue;
    }
    const std::string value = eq == std::string::npos ? std::string() : a.substr(eq + 1);
    std::string line = flag_problem(*rule, eq == std::string::npos ? nullptr : &value);
    if (!line.empty()) out.push_back(std::move(line));
  }
  return out;
}

// A program that was given flags it cannot take says so, one line each on
// the error stream under its name, and does not start: exit code 2.
inline int refuse_flags(std::string_view program, const std::vector<std::string>& problems) {
  for (const std::string& p : problems) {
    const std::string line = std::string(program) + ": " + p + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  std::fflush(stderr);
  return 2;
}

// A flag bound to one field of a program's settings.
template <class Cfg>
struct Flag {
  std::string_view name;
  // A list field takes every occurrence of the flag, in order.
  std::variant<int Cfg::*, double Cfg::*, std::string Cfg::*, bool Cfg::*, std::vector<std::string> Cfg::*> field;
  std::string_view about;
  bool (*fits)(std::string_view value) = nullptr;
  std::string_view wants = {};
};

template <class Cfg>
FlagRule flag_rule(const Flag<Cfg>& f) {
  // The variant's order is FlagType's.
  constexpr FlagType types[] = {FlagType::whole, FlagType::real, FlagType::text, FlagType::on_off, FlagType::list};
  return {f.name, types[f.field.index()], f.fits, f.wants};
}

// Applies "--key=value" and bare switches to `cfg`. Each problem
// flag_problems finds adds a line to `problems`, and a value that is not
// taken keeps its field as it was.
template <class Cfg>
void read_flags(std::span<const Flag<Cfg>> flags, const Args& args, Cfg& cfg,
                std::vector<std::string>* problems = nullptr) {
  std::vector<FlagRule> rules;
  for (const Flag<Cfg>& f : flags) rules.push_back(flag_rule(f));
  if (problems) {
    std::vector<std::string> found = flag_problems(rules, args);
    problems->insert(problems->end(), found.begin(), found.end());
  }
  for (const Flag<Cfg>& f : flags) {
    if (!args.has(f.name)) continue;
    const std::string v = args.get(f.name);
    if (auto* p = std::get_if<std::vector<std::string> Cfg::*>(&f.field)) {
      const std::string prefix = "--" + std::string(f.name) + "=";
      std::vector<std::string> all;
      for (const std::string& a : args.raw()) {
        if (a == "--") break;
        if (a.rfind(prefix, 0) != 0) continue;
        std::string one = a.substr(prefix.size());
        if (!f.fits || f.fits(one)) all.push_back(std::move(one));
      }
      cfg.*(*p) = std::move(all);
    } else if (auto* p = std::get_if<int Cfg::*>(&f.field)) {
      int n = 0;
      if (flag_whole(v, n)) cfg.*(*p) = n;
    } else if (auto* p = std::get_if<double Cfg::*>(&f.field)) {
      double d = 0.0;
      if (parse_real(v, d)) cfg.*(*p) = d;
    } else if (auto* p = std::get_if<std::string Cfg::*>(&f.field)) {
      if (!f.fits || f.fits(v)) cfg.*(*p) = v;
    } else if (auto* p = std::get_if<bool Cfg::*>(&f.field)) {
      cfg.*(*p) = args.get_bool(f.name, cfg.*(*p));
    }
  }
}

// Both servers' --proxy, which X-Forwarded-For is believed from.
inline constexpr std::string_view PROXY_ABOUT =
    "a reverse proxy in front, an address or a range such as 10.0.0.0/8 (repeatable): its connections count as the "
    "last address of X-Forwarded-For that is no listed proxy";
inline constexpr std::string_view PROXY_WANTS = "an address or a range such as 10.0.0.0/8 or 2001:db8::/32";

// The table's lines, each default read from `defaults`.
template <class Cfg>
std::vector<HelpLine> help_lines(std::span<const Flag<Cfg>> flags, const Cfg& defaults = Cfg{}) {
  std::vector<HelpLine> out;
  for (const Flag<Cfg>& f : flags) {
    std::string shown;
    if (auto* p = std::get_if<int Cfg::*>(&f.field)) {
      shown = help_flag(f.name, std::to_string(defaults.*(*p)), false);
    } else if (auto* p = std::get_if<double Cfg::*>(&f.field)) {
      shown = help_flag(f.name, help_number(defaults.*(*p)), false);
    } else if (auto* p = std::get_if<std::string Cfg::*>(&f.field)) {
      shown = help_flag(f.name, defaults.*(*p), false);
    } else if (auto* p = std::get_if<bool Cfg::*>(&f.field)) {
      shown = help_flag(f.name, "true", !(defaults.*(*p)));
    } else if (std::get_if<std::vector<std::string> Cfg::*>(&f.field)) {
      shown = help_flag(f.name, "<address>", false);
    }
    out.push_back({shown, std::string(f.about)});
  }
  return out;
}

}  // namespace qv
