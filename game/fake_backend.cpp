/*
 * Plays the backend session in memory: social() records each request and either answers it at once
 * through responder or queues its callback until reply() is called. Both ways end in deliver(),
 * which completes the answer and can turn the session offline.
 */
#include "game/fake_backend.hpp"

namespace qv {

namespace {
constexpr const char* kFakeUrl = "http://backend.invalid";
constexpr const char* kFakeKey = "fake-server-key";
}  // namespace

// The old url and key are copied before the body overwrites them, so the destructor can put them
// back.
FakeBackend::FakeBackend(bool attach_now) : old_url_(url), old_key_(key) {
  url = kFakeUrl;
  key = kFakeKey;
  if (attach_now) attach();
}

FakeBackend::~FakeBackend() {
  url = old_url_;
  key = old_key_;
}

void FakeBackend::set_state(std::string s) {
  state_ = std::move(s);
  url = state_ == "off" ? "" : kFakeUrl;
  key = state_ == "off" ? "" : kFakeKey;
}

void FakeBackend::social(const Json& body, bool ordered, Done done) {
  if (!ready()) {
    if (done) done(offline_answer());
    return;
  }
  calls.push_back(Call{body, ordered});
  if (responder) {
    Json a = responder(body);
    deliver(done, a);
    return;
  }
  // An empty callback is queued too, so each unanswered call uses up one reply().
  pending_.push_back(std::move(done));
}

bool FakeBackend::reply(const Json& answer) {
  if (pending_.empty()) return false;
  Done done = std::move(pending_.front());
  // Removed before the callback runs, so a callback that calls social() or reply() finds the queue
  // already without it.
  pending_.pop_front();
  deliver(done, answer);
  return true;
}

bool FakeBackend::reply_ok(const Json& result) {
  Json body = Json::object();
  body["ok"] = true;
  body["result"] = result;
  return reply(answer(200, body));
}

void FakeBackend::deliver(Done& done, const Json& a) {
  // An answer without "_code" is taken as the body of a 200.
  Json full = a.is_object() && a.contains("_code") ? a : answer(200, a);
  // Set before the callback runs, so the callback already sees the session offline.
  if (json_int(full, "_code", 0) == 0) state_ = "offline";
  if (done) done(full);
}

}  // namespace qv
