/*
 * Keeps the players' parties in the backend's memory and answers the calls that invite, join,
 * leave, pick a battle and launch it. Two maps in the shared state must agree: `parties` holds
 * each party by id, and `party_of` leads from a player to the id of the one party they are in.
 * Clients learn of changes by polling "party", which also marks them as present. A launch is
 * stored as a snapshot of the members, and seat() later reads it to tell whether a player belongs
 * with a party in that battle.
 */
#include "server/backend/party.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "platform/net/crypto.hpp"
#include "server/backend/social.hpp"

namespace qv::backend::party {

namespace {

using Party = ProcState::Party;

// Monotonic milliseconds, fit for measuring ages but not for showing as a date.
int64_t now_ms() { return clock::mono_usec() / 1000; }

Reply refused(std::string_view why) { return ok_json(Json{{"ok", false}, {"why", std::string(why)}}); }

// The pointer leads into the shared map and is good only until that party is erased, which leave()
// may do.
Party* party_of(Service& s, const std::string& uid) {
  auto& st = s.state();
  auto it = st.party_of.find(uid);
  if (it == st.party_of.end()) return nullptr;
  auto p = st.parties.find(it->second);
  return p == st.parties.end() ? nullptr : &p->second;
}

// An account that cannot be loaded still gets a row with default values, so the list keeps one
// entry for each id.
Json row(Service& s, const std::string& uid) {
  Account a;
  if (!Procs::load(s, uid, a)) return Json{{"id", uid}, {"n", ""}, {"f", "sayyaf"}, {"t", 0}};
  return Json{{"id", uid}, {"n", a.name}, {"f", json_str(a.record, "avatar", "sayyaf")}, {"t", json_int(a.record, "trophies")}};
}

// The party as `me` sees it: "lead" and "me" depend on who asks, so the answer cannot be shared
// between members.
Json record(Service& s, const Party& p, const std::string& me) {
  Json members = Json::array();
  const int64_t now = now_ms();
  for (const auto& m : p.members) {
    Json r = row(s, m);
    auto polled = p.polled_ms.find(m);
    // A member counts as here while the last poll is at most HERE_MS old.
    r["here"] = polled != p.polled_ms.end() && now - polled->second <= HERE_MS;
    r["lead"] = m == p.leader;
    r["me"] = m == me;
    auto h = p.heroes.find(m);
    r["hero"] = h == p.heroes.end() ? std::string() : h->second;
    members.push_back(r);
  }
  Json invites = Json::array();
  for (const auto& [u, t] : p.invites) invites.push_back(row(s, u));
  Json go = nullptr;
  // "go" stays null until the first launch. Its age is in whole seconds, so 2500 ms gives 2.
  if (p.go_n > 0) {
    go = Json{{"n", p.go_n}, {"battle", p.go_battle}, {"members", p.go_members}, {"age", (now - p.go_ms) / 1000}};
  }
  return Json{{"id", p.id}, {"code", p.code}, {"leader", p.leader}, {"lead", p.leader == me}, {"battle", p.battle},
              {"members", members}, {"invites", invites}, {"go", go}, {"max", static_cast<int>(MAX)}};
}

// Having no party is a good answer too: ok is true and "party" is null.
Reply with_party(Service& s, const std::string& uid) {
  Party* p = party_of(s, uid);
  return ok_json(Json{{"ok", true}, {"result", Json{{"party", p ? record(s, *p, uid) : Json(nullptr)}}}});
}

void leave(Service& s, const std::string& uid) {
  auto& st = s.state();
  // Looked up before the next line erases the entry it goes through.
  Party* p = party_of(s, uid);
  st.party_of.erase(uid);
  if (!p) return;
  p->members.erase(std::remove(p->members.begin(), p->members.end(), uid), p->members.end());
  p->polled_ms.erase(uid);
  p->heroes.erase(uid);
  if (p->members.size() <= 1) {
    // A party of one is no party.
    for (const auto& m : p->members) st.party_of.erase(m);
    // Erasing ends the life of `p`, hence the return straight after. The member left over lost
    // their `party_of` entry just above.
    st.parties.erase(p->id);
    return;
  }
  // Joiners are added at the back, so the lead passes to the member who has been in longest.
  if (p->leader == uid) p->leader = p->members.front();
}

bool battle_ok(const std::string& b) { return b == "squad" || b == "gems" || b == "last" || b == "duo"; }

}  // namespace

Reply call(Service& s, const std::string& uid, const std::string& w, const Json& body) {
  auto& st = s.state();
  if (w == "party") {
    if (Party* p = party_of(s, uid)) {
      p->polled_ms[uid] = now_ms();
      const std::string hero = json_str(body, "hero");
      // A name over 32 bytes is ignored and the earlier one stays.
      if (hero.size() <= 32) p->heroes[uid] = hero;
    }
    return with_party(s, uid);
  }
  if (w == "party_invite") {
    const std::string to = json_str(body, "to");
    if (to.empty() || to == uid || !social::are_friends(s, uid, to)) return refused("friend");
    Party* p = party_of(s, uid);
    // The first invite creates the party, with the inviter as its leader and only member.
    if (!p) {
      auto id = net::random_hex(8);
      auto code = net::random_hex(8);
      if (!id || !code) return error(500, "no random source");
      Party fresh;
      fresh.id = *id;
      fresh.code = *code;
      fresh.leader = uid;
      fresh.members = {uid};
      fresh.polled_ms[uid] = now_ms();
      st.parties[*id] = fresh;
      st.party_of[uid] = *id;
      // Points at the stored copy; changes to `fresh` would be lost.
      p = &st.parties[*id];
    }
    if (std::find(p->members.begin(), p->members.end(), to) != p->members.end()) return with_party(s, uid);
    auto inv = p->invites.find(to);
    if (inv != p->invites.end() && now_ms() - inv->second < INVITE_AGAIN_MS) return refused("slow");
    // Open invites take up places too. Inviting the same friend again takes no new place, so only
    // the wait above applies to it.
    if (inv == p->invites.end() && p->members.size() + p->invites.size() >= MAX) return refused("full");
    p->invites[to] = now_ms();
    Json me = row(s, uid);
    // The note carries the id and the code, both of which "party_join" asks for.
    if (!social::note(s, to, 104, "party",
                      Json{{"party", p->id}, {"code", p->code}, {"battle", p->battle}, {"n", me["n"]}, {"f", me["f"]}},
                      uid)) {
      return error(500, "storage");
    }
    return with_party(s, uid);
  }
  if (w == "party_join") {
    auto it = st.parties.find(json_str(body, "party"));
    if (it == st.parties.end()) return refused("no_party");
    Party& p = it->second;
    // The code alone is not enough: the player must also be on the invite list.
    if (!net::constant_time_equal(json_str(body, "code"), p.code) || !p.invites.count(uid)) return refused("not_asked");
    if (p.members.size() >= MAX) return refused("full");
    // A player is in one party at a time, so the old one is left first, and only after the checks
    // have passed: a refused join costs nothing.
    if (party_of(s, uid) && party_of(s, uid)->id != p.id) leave(s, uid);
    p.invites.erase(uid);
    p.members.push_back(uid);
    p.polled_ms[uid] = now_ms();
    st.party_of[uid] = p.id;
    return with_party(s, uid);
  }
  if (w == "party_decline") {
    auto it = st.parties.find(json_str(body, "party"));
    if (it != st.parties.end()) it->second.invites.erase(uid);
    return ok_json(Json{{"ok", true}, {"result", Json::object()}});
  }
  if (w == "party_leave") {
    leave(s, uid);
    return ok_json(Json{{"ok", true}, {"result", Json{{"party", nullptr}}}});
  }
  // Everything below needs a party and its leader, so an unknown call gets "no_party" or "lead"
  // before it can reach "unknown".
  Party* p = party_of(s, uid);
  if (!p) return refused("no_party");
  const std::string battle = json_str(body, "battle", "squad");
  // An unknown battle is refused with the same word as a caller who does not lead. A missing one
  // counts as "squad".
  if (p->leader != uid || !battle_ok(battle)) return refused("lead");
  if (w == "party_pick") {
    p->battle = battle;
    return with_party(s, uid);
  }
  if (w == "party_go") {
    if (battle == "duo" && p->members.size() > 2) return refused("three");
    p->battle = battle;
    // The number grows with each launch, so a polling client can tell a new one from one it has
    // seen.
    ++p->go_n;
    p->go_ms = now_ms();
    p->go_battle = battle;
    // A copy, so someone who joins after the launch is not seated with it.
    p->go_members = p->members;
    return with_party(s, uid);
  }
  return refused("unknown");
}

// Clears the player from their own party and from the invites of every other.
void forget(Service& s, const std::string& uid) {
  leave(s, uid);
  for (auto& [id, p] : s.state().parties) p.invites.erase(uid);
}

// Names the party only if the player is still in it, was there at the launch, and asks for the
// same battle within LAUNCH_MS. Otherwise the player is seated alone, with size 1.
Reply seat(Service& s, const Json& body) {
  const std::string uid = json_str(body, "user"), battle = json_str(body, "battle", "squad");
  Party* p = party_of(s, uid);
  if (p && p->go_n > 0 && p->go_battle == battle && now_ms() - p->go_ms < LAUNCH_MS &&
      std::find(p->go_members.begin(), p->go_members.end(), uid) != p->go_members.end()) {
    // The size is that of the launch: if three launched and one has left since, the other two
    // still get 3.
    return ok_json(Json{{"party", p->id}, {"size", static_cast<int>(p->go_members.size())}});
  }
  return ok_json(Json{{"party", ""}, {"size", 1}});
}

}  // namespace qv::backend::party
