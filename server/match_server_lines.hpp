#pragma once
// The match server's printed lines: the start line, match lines and the
// status line go to the output, error lines to the error stream. Both pass
// through log::redact, and tests may capture them.
#include <functional>
#include <string>
#include <string_view>

#include "core/format.hpp"

namespace qv::srv {

using LineSink = std::function<void(bool error, std::string_view line)>;

void say(std::string_view line);
void warn(std::string_view line);
// Replaces both streams; an empty sink restores stdout and stderr.
void set_line_sink(LineSink sink);

}  // namespace qv::srv
