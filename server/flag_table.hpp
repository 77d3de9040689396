#pragma once
// A server program's flags as one table: the same rows parse the arguments
// and print --help, so the help cannot drift from what the program takes.
// Header only: the match server's library and the backend's both use it and
// neither links the other.
#include <algorithm>
#include <cmath>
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

// A flag bound to one field of a program's settings.
template <class Cfg>
struct Flag {
  std::string_view name;
  // A list field takes every occurrence of the flag, in order.
  std::variant<int Cfg::*, double Cfg::*, std::string Cfg::*, bool Cfg::*, std::vector<std::string> Cfg::*> field;
  std::string_view about;
};

// Applies "--key=value" and bare switches to `cfg`. A whole number must fit
// an int and a real must be finite; a value of the wrong type keeps the
// field and adds a note.
template <class Cfg>
void read_flags(std::span<const Flag<Cfg>> flags, const Args& args, Cfg& cfg,
                std::vector<std::string>* notes = nullptr) {
  for (const Flag<Cfg>& f : flags) {
    if (!args.has(f.name)) continue;
    if (auto* p = std::get_if<std::vector<std::string> Cfg::*>(&f.field)) {
      const std::string prefix = "--" + std::string(f.name) + "=";
      std::vector<std::string> all;
      for (const std::string& a : args.raw()) {
        if (a == "--") break;
        if (a.rfind(prefix, 0) == 0) all.push_back(a.substr(prefix.size()));
      }
      cfg.*(*p) = std::move(all);
      continue;
    }
    const std::string v = args.get(f.name);
    bool ok = true;
    if (auto* p = std::get_if<int Cfg::*>(&f.field)) {
      int64_t n = 0;
      ok = parse_int(v, n) && n >= INT32_MIN && n <= INT32_MAX;
      if (ok) cfg.*(*p) = int(n);
    } else if (auto* p = std::get_if<double Cfg::*>(&f.field)) {
      double d = 0.0;
      ok = parse_real(v, d) && std::isfinite(d);
      if (ok) cfg.*(*p) = d;
    } else if (auto* p = std::get_if<std::string Cfg::*>(&f.field)) {
      cfg.*(*p) = v;
    } else if (auto* p = std::get_if<bool Cfg::*>(&f.field)) {
      cfg.*(*p) = args.get_bool(f.name, true);
    }
    if (!ok && notes) notes->push_back("--" + std::string(f.name) + "=" + v + " is not of its type: default kept");
  }
}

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
