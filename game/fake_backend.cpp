#include "game/fake_backend.hpp"

namespace qv {

FakeBackend::FakeBackend(bool attach_now) {
  if (attach_now) attach();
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
  pending_.push_back(std::move(done));
}

bool FakeBackend::reply(const Json& answer) {
  if (pending_.empty()) return false;
  Done done = std::move(pending_.front());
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
  Json full = a.is_object() && a.contains("_code") ? a : answer(200, a);
  if (json_int(full, "_code", 0) == 0) state_ = "offline";
  if (done) done(full);
}

}  // namespace qv
