#pragma once
// Command-line options of the match server's tools (the bench, the load test
// and the house runner): a table of defaults whose types type the values.
// "--key" sets a switch; "--key=value" gives a whole number or a real when
// the default is one, a switch when it is one, and the text otherwise. The
// check of flag_table.hpp holds: an unknown flag or a value not of its type
// is a problem. Arguments without "--" are ignored.
#include <cstdint>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "server/flag_table.hpp"

namespace qv {

// One row of a tool's flag table: the default (whose type types the value)
// and what the flag does. The table gives both the defaults read_tool_flags
// takes and the --help lines.
struct ToolFlag {
  std::string_view name;
  Json value;
  std::string_view about;
};
Json tool_defaults(std::span<const ToolFlag> flags);
std::vector<HelpLine> tool_help(std::span<const ToolFlag> flags);

// The defaults with the arguments applied. Each problem adds a line to
// `problems`; what is not taken keeps its default, and no key outside the
// defaults is added.
Json read_tool_flags(const Json& defaults, const std::vector<std::string>& args,
                     std::vector<std::string>* problems = nullptr);

// The user arguments after argv[0].
std::vector<std::string> tool_args(int argc, const char* const* argv);

// The tools keep no save record and no analytics log.
void tool_quiet_process();

// Thousands of sockets need more descriptors than the usual soft limit: the
// soft limit raised to the hard one; the soft limit after (-1 when unknown).
inline constexpr int64_t FD_WANTED = 3100;
int64_t raise_fd_limit();
// The same for a tool, with a warning on stderr under FD_WANTED.
void tool_raise_fd_limit(const char* tag);

}  // namespace qv
