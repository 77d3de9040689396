#pragma once
// The player's party of up to three friends. The party lives on the backend;
// this keeps the player's copy, polls it while the player is in one, follows
// the leader's launches once, and sends the party actions through the social
// procedure. Static state only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/json.hpp"

namespace qv {

class Party {
 public:
  Party() = delete;
  static constexpr double ASK_EVERY = 3.0;
  static constexpr double ASK_PLAYING = 12.0;
  static constexpr double GO_FRESH = 30.0;
  static constexpr int MAX = 3;
  static constexpr int LEAVE_TRIES = 3;
  static constexpr double LEAVE_AGAIN = 3.0;

  static Json state;  // the party record, {} when not in a party
  static std::string busy;
  static bool playing;
  static bool faked;
  static std::vector<Json> fake_friends;
  // Tests swap in a friend status source; the live social side otherwise.
  static std::function<std::string(const std::string&)> status_source;

  static bool active();
  static bool lead();
  static Json members();
  static Json invited();
  static int size();
  static std::string battle();
  static bool is_member(const std::string& id);
  static bool can_invite(const std::string& id);
  static bool duo_ok();
  static bool live();
  static void tick(double dt);
  static std::string take_go();

  using Done = std::function<void(const Json&)>;
  static Json invite(const std::string& id, Done done = {});
  static Json accept(const Json& inv, Done done = {});
  static void decline(const Json& inv);
  static void leave();
  static Json pick(const std::string& b, Done done = {});
  static Json go(const std::string& b, Done done = {});
  static void forget();
  static void fake(int n, bool lead = true, const std::string& b = "squad");

  // The toast key for a refusal word.
  static std::string toast_for(const std::string& why);
  // Takes a party record (null or missing: no party).
  static void take(const Json& p);
  static int64_t last_seen() { return last_seen_; }
  static double poll_left() { return poll_; }
  static int leave_tries_left() { return leave_left_; }

 private:
  static void poll();
  static Json act(const std::string& name, const Json& body, Done done, std::function<void(const Json&)> after = {});
  static void send_leave();
  static int64_t last_seen_;
  static std::string due_;
  static double poll_;
  static bool asking_;
  static int leave_left_;
  static double leave_timer_;
};

}  // namespace qv
