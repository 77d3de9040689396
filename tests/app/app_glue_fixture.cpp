/*
 * Restarts the fixture's root as a returning player, and collects log lines through the global
 * sink, which a LogLines object holds from its construction to its destruction.
 */
#include "app_glue_fixture.hpp"

#include "core/log.hpp"
#include "ui/transition.hpp"

namespace qv {

void restart(AppFixture& f, std::vector<std::string> args, bool tutorial_done) {
  if (f.app) {
    f.tree.root().remove_child(f.app.get());
    f.app.reset();
  }
  // A developer start before may have switched the wipe off for good.
  Transition::enabled = true;
  Transition::busy = false;
  f.journal.clear();
  f.events.clear();
  f.save({{"tutorial_done", tutorial_done}, {"intro_seen", true}});
  f.start(std::move(args));
}

LogLines::LogLines() {
  log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
}

LogLines::~LogLines() { log::set_sink({}); }

bool LogLines::has(std::string_view tag, std::string_view what) const {
  // The space ends the tag: "net" matches "net lost" from its first character, but not "network
  // lost".
  const std::string head = std::string(tag) + " ";
  for (const auto& l : lines)
    if (l.rfind(head, 0) == 0 && l.find(what) != std::string::npos) return true;
  return false;
}

}  // namespace qv
