#pragma once
// The player's message threads with the game's team and reports about other
// players, through the backend's social procedure. Static state only, main
// thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace qv {

class Contact {
 public:
  Contact() = delete;

  using Word = std::function<void(const std::string&)>;
  static constexpr std::string_view KINDS[] = {"idea", "problem", "purchase", "other"};
  static constexpr std::string_view REASONS[] = {"name", "chat", "cheat", "other"};
  static constexpr size_t TEXT_MIN = 3;
  static constexpr size_t TEXT_MAX = 500;
  static constexpr double EVERY = 300.0;

  static Json messages;
  static int64_t unread;
  static bool busy;
  static bool fake;

  static bool live();
  static void refresh(bool now = false, bool seen = false, std::function<void()> done = {});
  static Json thread(int64_t id);
  static bool answered(const Json& m);
  static void send(const std::string& kind, const std::string& text, Word done);
  static void reply(int64_t id, const std::string& text, Word done);
  static void report(const std::string& user_id, const std::string& reason, Word done);
  static void sample();

  // ---- pure parts (also fuzzed) ----
  // The text trimmed and cut to TEXT_MAX characters; "" when it is shorter
  // than TEXT_MIN.
  static std::string clean_text(std::string_view text);
  // A thread list as the backend gives it, older threads turned into
  // messages; rows that are not records are dropped.
  static Json threads_of(const Json& list);
  static bool take_answer(const Json& a);

  static void reset();

 private:
  static void call(Json body, Word done);
  static double last_read_;
  static uint64_t epoch_;
};

}  // namespace qv
