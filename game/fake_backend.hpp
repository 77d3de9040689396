#pragma once
// The offline/test stand-in for the backend session: no network. Tests and
// developer modes script its state, user and answers, and read what was
// asked of it.
#include <deque>
#include <string>
#include <vector>

#include "game/backend.hpp"

namespace qv {

class FakeBackend : public Backend {
 public:
  struct Call {
    Json body;
    bool ordered = false;
  };

  // Attaches itself as Backend::me unless told not to, and makes a backend
  // known (url and key set) until it is gone; state "off" forgets them again,
  // any other state brings them back.
  explicit FakeBackend(bool attach_now = true);
  ~FakeBackend() override;

  std::string state() const override { return state_; }
  std::string user_id() const override { return user_; }
  void set_state(std::string s);
  void set_user(std::string u) { user_ = std::move(u); }

  // While ready: the call is recorded; with a responder it is answered at
  // once with responder(body), otherwise it waits for reply().
  void social(const Json& body, bool ordered, Done done) override;
  using Backend::social;
  void act(const Json& move) override { moves.push_back(move); }

  // Answers the oldest waiting call; false when none waits. An answer with
  // "_code" 0 puts the session offline, as the live one does.
  bool reply(const Json& answer);
  // Answers the oldest waiting call with {"_code": 200, "ok": true,
  // "result": result}.
  bool reply_ok(const Json& result);
  size_t waiting() const { return pending_.size(); }

  // Every social call made while ready, oldest first.
  std::vector<Call> calls;
  // Every move handed to act, oldest first.
  std::vector<Json> moves;
  // When set, answers each call at once.
  std::function<Json(const Json& body)> responder;

 private:
  void deliver(Done& done, const Json& answer);

  std::string state_ = "ready";
  std::string old_url_, old_key_;
  std::string user_ = "user-1";
  std::deque<Done> pending_;
};

}  // namespace qv
