#pragma once
// The game's one session with its backend, as the rest of the game sees it.
// The live session (net/) and the offline/test stand-in (game/fake_backend)
// implement it. Calls are asynchronous without threads: the answer arrives
// through a callback, at once or from a later frame step.
#include <functional>
#include <string>

#include "core/json.hpp"

namespace qv {

class Backend {
 public:
  // Receives a backend answer record: "_code" (HTTP status, 0 when nothing
  // came back) merged with the answer body's own keys ("ok", "why",
  // "result", "progress", ...).
  using Done = std::function<void(const Json& answer)>;

  // The one session; null while there is none. Set by attach(), cleared by
  // detach() or when the attached session is destroyed.
  static Backend* me;
  // The backend's base address (scheme, no trailing slash) and its server
  // key, found at start-up; either empty: no backend, the progress stays on
  // the device. The key is a secret: never logged, never written.
  static std::string url;
  static std::string key;
  // Both are known.
  static bool configured() { return !url.empty() && !key.empty(); }

  Backend() = default;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;
  virtual ~Backend();

  void attach() { me = this; }
  void detach() {
    if (me == this) me = nullptr;
  }

  // "off", "waiting", "signing_in", "ready" or "offline".
  virtual std::string state() const = 0;
  bool ready() const { return state() == "ready"; }
  // The signed-in account's user id; "" while none is signed in.
  virtual std::string user_id() const = 0;

  // Calls the backend's "social" procedure with body (its "do" key names the
  // action). Not ready: done(offline_answer()) at once, nothing is sent. An
  // ordered call runs only after every move queued before it has been taken.
  // done is called exactly once.
  virtual void social(const Json& body, bool ordered, Done done) = 0;
  void social(const Json& body, Done done) { social(body, false, std::move(done)); }

  // Queues one progress move (a record with "do" and its own keys); the
  // session copies it, gives it its id and sends it in a later batch.
  virtual void act(const Json& move) = 0;
  // After an online battle: adopt the backend's progress only once it has
  // counted n matches. Nothing without a live session.
  virtual void expect_matches(int /*n*/) {}

  // {"_code": 0, "ok": false, "why": "offline"}
  static Json offline_answer();
  // {"_code": code} merged with the keys of body when body is a record; a
  // body key "_code" never replaces the status.
  static Json answer(int code, const Json& body);

  // The signed-in user of the current session; "" without a session.
  static std::string current_user();
  // Hands a move to the current session; false (nothing queued) without one.
  static bool tell(const Json& move);
};

}  // namespace qv
