#pragma once
// What the resume and trail tests share: a root restarted on one fixture as a
// returning player, and the log lines it wrote.
#include <string>
#include <string_view>
#include <vector>

#include "app_fixture.hpp"

namespace qv {

// Takes a root started before out of the tree, then starts a new one over a
// save of a player who finished the tutorial (unless told) and saw the film.
void restart(AppFixture& f, std::vector<std::string> args = {}, bool tutorial_done = true);

// Captures every log line while alive.
struct LogLines {
  LogLines();
  ~LogLines();
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  // A line under this tag that holds this text.
  bool has(std::string_view tag, std::string_view what) const;
  std::vector<std::string> lines;
};

}  // namespace qv
