/*
 * Redacts each line, then hands it to the sink if one is set, or writes it with a newline and
 * flushes.
 */
#include "server/match_server_lines.hpp"

#include <cstdio>

#include "core/log.hpp"

namespace qv::srv {
namespace {
// Built on first use, so a line printed during static initialisation finds it ready.
LineSink& sink() {
  static LineSink s;
  return s;
}
void put(bool error, std::string_view line) {
  const std::string safe = log::redact(line);
  if (sink()) return sink()(error, safe);
  std::FILE* f = error ? stderr : stdout;
  std::fwrite(safe.data(), 1, safe.size(), f);
  std::fputc('\n', f);
  std::fflush(f);
}
}  // namespace

void say(std::string_view line) { put(false, line); }
void warn(std::string_view line) { put(true, line); }
void set_line_sink(LineSink s) { sink() = std::move(s); }

}  // namespace qv::srv
