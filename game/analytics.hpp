#pragma once
// Analytics events: each one written at once as a line of "events.jsonl" in
// the user data folder and queued for upload by the backend connection.
// Process-wide, static state only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace qv {

class Analytics {
 public:
  Analytics() = delete;

  static constexpr std::string_view PATH = "events.jsonl";
  static constexpr int64_t MAX_BYTES = 2000000;
  static constexpr size_t WAITING_MAX = 400;

  // Developer, test and screenshot modes switch it off before anything is
  // logged: nothing is then written or queued.
  static bool enabled;
  // The run's id, made at its first event; "" until then.
  static std::string session;
  // Events waiting for upload, oldest first, at most WAITING_MAX. Only send
  // appends; the uploader takes from the front and may put a failed batch
  // back in front.
  static std::deque<Json> waiting;

  // One event: {"t": Unix seconds, "s": session, "e": name, then the
  // properties not named "t", "s" or "e"}. Properties that could carry a
  // secret or a player's words ("token", "code", "text", ...) are left out.
  static void log_event(std::string_view name, const Json& props = Json::object());
  // Appends to the queue, dropping the oldest beyond WAITING_MAX.
  static void send(const Json& row);
  // "web", "android", "ios", else the operating system's name in lower case.
  static std::string platform();

  // Closes the log file; the next event opens it again (and tests its size).
  static void close();
  // Whether a property key is kept out of every event.
  static bool withheld(std::string_view key);
};

}  // namespace qv
