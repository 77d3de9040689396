#pragma once
// The load tools' players all come from this host, and the match server
// takes only so many connections from one address (--per_address): the
// tools say so before a run that would pass it, and tell a player the cap
// turned away from one that found no server.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/format.hpp"

namespace qv::load_cap {

// The note a tool prints before it starts, "" when `connections` fit `cap`
// (0: the server has no cap).
inline std::string note(int connections, int cap) {
  if (cap <= 0 || connections <= cap) return "";
  return format("%d connections from this host are more than the %d the match server takes from one address: "
                "start it with --per_address=0",
                connections, cap);
}

// The line of a player the server turned away at its cap.
inline std::string refused_line(std::string_view name, int cap) {
  return format("%s: refused by the server (its %d connections from one address are taken: start it with "
                "--per_address=0)",
                name, cap);
}

// Whether a connection that failed with `error` `ms` after it was made was
// closed by the server's cap: the server has answered this run (`met`), the
// connection was shut before the client's own connect time ran out, and the
// run's `others` open connections hold the cap.
inline bool refused(std::string_view error, int64_t ms, int64_t connect_ms, bool met, int others, int cap) {
  return cap > 0 && error == "no_server" && ms < connect_ms && met && others >= cap;
}

// What a run's connections have done, shared by every thread of it.
struct Reach {
  std::atomic<int> alive{0};     // connections made and not closed
  std::atomic<bool> met{false};  // some connection reached the server
};

}  // namespace qv::load_cap
