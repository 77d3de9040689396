/*
 * Holds the pointer to the current session and builds answer records, so callers can queue a move
 * or ask for the user without testing for a session.
 */
#include "game/backend.hpp"

namespace qv {

Backend* Backend::me = nullptr;
std::string Backend::url;
std::string Backend::key;

// Clears me only if it points here, so destroying an old session leaves a newer one attached.
Backend::~Backend() { detach(); }

Json Backend::offline_answer() {
  Json a = Json::object();
  a["_code"] = 0;
  a["ok"] = false;
  a["why"] = "offline";
  return a;
}

Json Backend::answer(int code, const Json& body) {
  Json a = Json::object();
  a["_code"] = code;
  if (body.is_object())
    for (auto it = body.begin(); it != body.end(); ++it)
      if (it.key() != "_code") a[it.key()] = it.value();
  return a;
}

std::string Backend::current_user() { return me ? me->user_id() : std::string(); }

bool Backend::tell(const Json& move) {
  if (!me) return false;
  me->act(move);
  return true;
}

}  // namespace qv
