/*
 * Checks an invite to a custom game and, when it passes, queues a notification for the friend's
 * sockets. The request is turned down at the first check that fails. The sender's recent invites
 * are counted in the service's shared state, and Service::post holds the note until the request
 * has committed.
 */
#include "server/backend/rooms.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "platform/net/crypto.hpp"
#include "server/backend/social.hpp"

namespace qv::backend::rooms {

namespace {

// A refusal is still a 200 answer; the client tells it by "ok" being false.
Reply refused(std::string_view why) { return ok_json(Json{{"ok", false}, {"why", std::string(why)}}); }

}  // namespace

// The size test rejects an empty text, for which all_of would be true. "ab-9" passes, "ab 9" does
// not.
bool code_ok(const std::string& code) {
  if (code.size() < CODE_SHORTEST || code.size() > CODE_LONGEST) return false;
  return std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
  });
}

Reply invite(Service& s, const std::string& uid, const Json& body) {
  const std::string to = json_str(body, "to");
  const std::string room = json_str(body, "room");
  if (!code_ok(room)) return refused("room");
  if (to.empty() || to == uid || to.size() > 128 || !social::are_friends(s, uid, to)) return refused("friend");
  // An unset online means nobody is present; calling an empty std::function would throw.
  if (!s.online || !s.online(to)) return refused("offline");
  const int64_t now_ms = clock::mono_usec() / 1000;
  auto& sent = s.state().invites_sent;
  if (static_cast<int>(sent.recent(uid, now_ms).size()) >= INVITES_PER_MINUTE) return refused("slow");
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  auto id = net::random_hex(8);
  if (!id) return error(500, "no random source");
  const Json content{{"room", room}, {"n", a.name}, {"f", json_str(a.record, "avatar", "sayyaf")}};
  // Live only: a stored invite would outlive its room and crowd the list.
  s.post(Service::Out{true, to,
                      Json{{"id", *id}, {"code", NOTE_INVITE}, {"subject", "invite"}, {"content", json_dump(content)},
                           {"sender_id", uid}, {"create_time", clock::unix_now()}, {"persistent", false}}});
  // Counted last, so a refused invite does not use up the sender's allowance.
  sent.add(uid, now_ms);
  return ok_json(Json{{"ok", true}, {"result", Json::object()}});
}

}  // namespace qv::backend::rooms
