/*
 * Asks the account server who a player is and tells it how matches went, through JSON requests
 * whose answers arrive in callbacks. Requests go through call(), which folds the HTTP outcome into
 * a _code field for the callers to test. Lookups go out at once and answer with a default on
 * failure; results and flags wait in outgoing, and failed reports are tried again after the waits
 * in RETRY. update() drives both that queue and the timers, so nothing is retried unless it keeps
 * being called. The join functions send nothing: they build the record of a player's levels, units
 * and looks.
 */
#include "server/accounts.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "core/format.hpp"
#include "game/profile.hpp"
#include "game/skin_rules.hpp"
#include "platform/net/coding.hpp"
#include "platform/net/crypto.hpp"
#include "server/match_server_lines.hpp"
#include "server/server_dirs.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "text/wordfilter.hpp"

namespace qv {
namespace {

// Marks fillers; appended to the HTTP key before hashing.
constexpr std::string_view kFillerSuffix = ":qorvane-load-filler";

std::string trim(std::string_view s) {
  const auto sp = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && sp(s.front())) s.remove_prefix(1);
  while (!s.empty() && sp(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The first n UTF-8 characters (continuation bytes never start one).
std::string first_chars(const std::string& s, std::size_t n) {
  // Stops at the byte that starts character n + 1, so no character is cut in half: for "aéb" and n
  // = 2 it stops at byte 3 and returns "aé".
  std::size_t count = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) break;
      ++count;
    }
  }
  return s.substr(0, i);
}

Json mods_of(const Json& payload) {
  // Looping over Defs::MODS on the outside gives its order, drops unknown names and lists a
  // repeated one once. An empty "mods" array stays empty; only a missing or malformed one means
  // the old set.
  Json out = Json::array();
  if (payload.is_object() && payload.contains("mods") && payload["mods"].is_array()) {
    for (std::string_view m : Defs::MODS)
      for (const Json& x : payload["mods"])
        if (x.is_string() && x.get<std::string>() == m) {
          out.push_back(std::string(m));
          break;
        }
  } else {
    for (std::string_view m : Defs::OLD_MODS) out.push_back(std::string(m));
  }
  return out;
}

// Anything but a finite number counts as 0, and fractions are cut: 3.9 gives 3, the string "12"
// gives 0. The clamp comes before the cast, which is undefined for doubles outside int64_t.
int64_t int_of(const Json& j, std::string_view key) {
  if (!j.is_object()) return 0;
  auto it = j.find(std::string(key));
  if (it == j.end() || !it->is_number()) return 0;
  const double d = it->get<double>();
  if (!std::isfinite(d)) return 0;
  return static_cast<int64_t>(std::clamp(d, -1e15, 1e15));
}

Json answer_of(const net::HttpResult& r) {
  Json a = Json::object();
  bool ok = false;
  Json body = json_parse(r.body, &ok);
  if (ok && body.is_object()) a = std::move(body);
  // Set after the body is taken over, so a "_code" sent by the server is replaced. A body that
  // isn't a JSON object leaves this as the only field.
  a["_code"] = r.ok() ? r.status : 0;
  return a;
}

}  // namespace

MatchAccounts::MatchAccounts(std::string address, const std::string& secrets, Transport transport)
    : url(std::move(address)), transport_(std::move(transport)) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  // Four bytes become eight hex digits that prefix this object's match ids, keeping its match 7
  // apart from match 7 of another run. Without random bytes the prefix is eight zeros.
  const auto bytes = net::random_bytes(4);
  static const char* hex = "0123456789abcdef";
  for (unsigned char c : bytes ? *bytes : std::string(4, '\0')) {
    run += hex[c >> 4];
    run += hex[c & 15];
  }
  if (url.empty()) return;
  std::string path = secrets;
  if (path.empty() && !server_secrets_dir().empty()) path = (server_secrets_dir() / "nakama.env").string();
  struct stat st {};
  // Tests the group and other permission bits: 0640 leaves 040 and warns, 0600 leaves 0. The key
  // is read either way.
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0077) != 0)
    srv::warn(format("secrets file %s is readable by others: chmod 600 it", path));
  key_ = read_key(path);
}

std::string MatchAccounts::read_key(const std::string& path) {
  // A file that can't be opened gives an empty key. The name must start the line, the last such
  // line wins, and trim also takes off the carriage return of a CRLF file.
  std::ifstream in(path);
  std::string line, key;
  while (std::getline(in, line))
    if (line.rfind("HTTP_KEY=", 0) == 0) key = trim(std::string_view(line).substr(9));
  return key;
}

std::string MatchAccounts::match_id(int64_t n) const { return run + "-" + std::to_string(n); }

// The same key gives the same word, and the key itself doesn't appear in the digest.
std::string MatchAccounts::filler_word(const std::string& http_key) {
  return net::sha256_hex(http_key + std::string(kFillerSuffix));
}

// ---- requests -------------------------------------------------------------------

void MatchAccounts::call(const std::string& method, const std::string& path, const std::string& token,
                         const Json* body, Done done) {
  net::HttpRequest req;
  req.method = method;
  req.url = url + path;
  req.timeout_ms = TIMEOUT_MS;
  req.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  if (!token.empty()) req.headers.emplace_back("Authorization", "Bearer " + token);
  // Turned into text here, so the caller's body needn't outlive this call.
  if (body) req.body = json_dump(*body);
  // Without a transport, done runs before call() returns; callers must have their state ready
  // first.
  if (!transport_) {
    done(Json{{"_code", 0}});
    return;
  }
  // The callbacks hold a bare this, so an answer that comes after the object is gone must be
  // dropped; its done then never runs.
  std::weak_ptr<bool> alive = alive_;
  transport_(std::move(req), [alive, done = std::move(done)](net::HttpResult r) {
    if (alive.expired()) return;
    done(answer_of(r));
  });
}

// Authorised by the key in the query instead of a player's token; encoding keeps characters such
// as & in the key from splitting the query.
void MatchAccounts::proc(const std::string& name, const Json& body, Done done) {
  call("POST", "/v2/rpc/" + name + "?unwrap&http_key=" + net::uri_encode(key_), "", &body, std::move(done));
}

void MatchAccounts::_later(double seconds, std::function<void()> fn) { timers_.push_back({seconds, std::move(fn)}); }

// Two requests in a row with the player's own token, first the account and then its progress. A
// failure at either step gives an empty object, so callers never see half a record.
void MatchAccounts::check(const std::string& token, Done done) {
  if (!enabled() || token.empty()) return done(Json::object());
  call("GET", "/v2/account", token, nullptr, [this, token, done](Json acc) {
    if (json_int(acc, "_code") != 200 || !acc.contains("user") || !acc["user"].is_object())
      return done(Json::object());
    const Json user = acc["user"];
    const Json empty = Json::object();
    call("POST", "/v2/rpc/progress?unwrap", token, &empty, [user, done](Json prog) {
      if (!prog.contains("progress") || !prog["progress"].is_object()) return done(Json::object());
      done(Json{{"user", json_str(user, "id")}, {"name", json_str(user, "display_name")}, {"progress", prog["progress"]}});
    });
  });
}

void MatchAccounts::party_seat(const std::string& user, const std::string& battle, Done done) {
  const Json none{{"party", ""}, {"size", 1}};
  if (!enabled() || user.empty()) return done(none);
  proc("party_seat", Json{{"user", user}, {"battle", battle}}, [none, done](Json a) {
    if (json_int(a, "_code") != 200) return done(none);
    // A missing size counts as 1 and the rest is held to 1..3, so 9 becomes 3.
    done(Json{{"party", first_chars(json_str(a, "party"), 64)},
              {"size", std::clamp<int64_t>(a.contains("size") ? int_of(a, "size") : 1, 1, 3)}});
  });
}

void MatchAccounts::trail_seat(const std::string& user, const std::string& run_id, const std::string& match,
                               Done done) {
  const Json offline{{"ok", false}, {"why", "offline"}};
  if (!enabled() || user.empty() || run_id.empty()) return done(offline);
  proc("trail_seat", Json{{"user", user}, {"run", run_id}, {"match", match}}, [offline, done](Json a) {
    if (json_int(a, "_code") != 200) return done(offline);
    done(std::move(a));
  });
}

// Shared by the pending request and the retry timer. Waits for the ad are counted apart from
// failures, so they don't use up the retries.
struct MatchAccounts::TrailJob {
  Json body;
  int failures = 0, ad_waits = 0;
  Done done;
};

void MatchAccounts::trail_report(const std::string& user, const std::string& run_id, const std::string& match,
                                 const Json& rep, bool doubled, const Json& ad, Done done) {
  if (!enabled() || user.empty()) return done(Json{{"ok", false}, {"why", "offline"}});
  auto job = std::make_shared<TrailJob>();
  job->body = Json{{"user", user}, {"run", run_id}, {"match", match}, {"report", rep}, {"doubled", doubled}, {"ad", ad}};
  job->done = std::move(done);
  _trail_try(job);
}

void MatchAccounts::_trail_try(const std::shared_ptr<TrailJob>& job) {
  proc("trail_report", job->body, [this, job](Json a) {
    const int64_t code = json_int(a, "_code");
    if (code == 200 && json_str(a, "why") == "ad_wait" && job->ad_waits < TRAIL_AD_WAITS) {
      // The last permitted wait also gives up the doubling, so the next try asks for the plain
      // reward. If that still answers "ad_wait", it is taken as final.
      if (++job->ad_waits == TRAIL_AD_WAITS) job->body["doubled"] = false;
      return _later(2.0, [this, job] { _trail_try(job); });
    }
    if (code == 200) {
      ++sent;
      a.erase("progress");
      return job->done(std::move(a));
    }
    // Six failures wait RETRY[0] to RETRY[5]; the seventh gives up, so RETRY needs at least six
    // entries.
    if (++job->failures >= 7) {
      ++failed;
      srv::warn(format("trail run %s of %s not recorded (%d): %s", first_chars(json_str(job->body, "run"), 12),
                       first_chars(json_str(job->body, "user"), 8), code, json_str(a, "message")));
      return job->done(Json{{"ok", false}, {"why", "offline"}});
    }
    _later(RETRY[std::size_t(job->failures - 1)], [this, job] { _trail_try(job); });
  });
}

// ---- queued calls ---------------------------------------------------------------

void MatchAccounts::report(int64_t match, const std::string& user, int64_t rank, int64_t gems, const Json& stats,
                           const std::string& mode) {
  if (!enabled() || user.empty()) return;
  auto q = std::make_shared<Queued>();
  q->body = Json{{"match", match_id(match)},
                 {"mode", mode},
                 {"results", Json::array({Json{{"user", user}, {"rank", rank}, {"gems", gems}, {"stats", stats}, {"mode", mode}}})}};
  // Only queued: update() sends it once its wait has run out. The path left empty is what marks a
  // match result, as flags set theirs.
  outgoing.push_back(q);
}

void MatchAccounts::flag(const std::string& user, const std::string& kind, const Json& detail) {
  if (!enabled() || user.empty()) return;
  auto q = std::make_shared<Queued>();
  q->path = "ac_flag";
  q->body = Json{{"user", user}, {"kind", kind}, {"detail", detail}, {"from", "match"}};
  outgoing.push_back(q);
}

// Counts match results but not flags; one being sent still counts until it is answered.
int MatchAccounts::waiting() const {
  int n = 0;
  for (const auto& q : outgoing) n += q->path.empty() ? 1 : 0;
  return n;
}

void MatchAccounts::update(double dt) {
  if (!timers_.empty()) {
    // Due timers are moved out before they run, because their functions may call _later() and grow
    // timers_ during the walk.
    std::vector<Timer> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
      it->wait -= dt;
      if (it->wait <= 0.0) {
        due.push_back(std::move(*it));
        it = timers_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& t : due) t.fn();
  }
  // A copy: answers may come at once (no transport) and edit the list.
  const auto list = outgoing;
  for (const auto& q : list) {
    if (q->going) continue;
    q->wait -= dt;
    if (q->wait <= 0.0) _send_queued(q);
  }
}

void MatchAccounts::_send_queued(const std::shared_ptr<Queued>& q) {
  // Set before the request, whose answer may come inside proc() and clear it again.
  q->going = true;
  proc(q->path.empty() ? "match_result" : q->path, q->body, [this, q](Json a) {
    q->going = false;
    const int64_t code = json_int(a, "_code");
    const auto drop = [this, &q] { outgoing.erase(std::remove(outgoing.begin(), outgoing.end(), q), outgoing.end()); };
    if (code == 200) {
      if (q->path.empty()) ++sent;
      return drop();
    }
    // The first six failures wait RETRY[0] to RETRY[5] and the seventh drops the entry. A flag
    // goes quietly; a match result is counted, kept in given_up and logged.
    if (++q->tries > 6) {
      drop();
      if (!q->path.empty()) return;
      ++failed;
      given_up.push_back(q->body);
      const Json& rows = json_list(q->body, "results");
      const std::string user = rows.empty() ? "" : json_str(rows[0], "user");
      srv::warn(format("result for %s in match %s not recorded (%d): %s", first_chars(user, 8),
                       json_str(q->body, "match"), code, json_str(a, "message")));
      return;
    }
    q->wait = RETRY[std::size_t(q->tries - 1)];
  });
}

// ---- join records ---------------------------------------------------------------

Json MatchAccounts::guest_join(const Json& payload) {
  // Levels, units and bot level are fixed here whatever the payload says; it supplies only the
  // version, name, avatar, trophies and mods, each checked or bounded.
  const Json& p = payload.is_object() ? payload : Json::object();
  Json j = Json::object();
  j["v"] = int_of(p, "v");
  std::string name = first_chars(trim(json_str(p, "name")), Profile::NAME_LONGEST);
  if (name.empty() || !WordFilter::is_clean(name)) name = std::string(T::t("player"));
  j["name"] = name;
  const std::string avatar = json_str(p, "avatar");
  j["avatar"] = Defs::UNITS.has(avatar) ? avatar : std::string("sayyaf");
  Json levels = Json::object();
  for (const auto& u : Defs::UNITS) levels[std::string(u.id)] = 1;
  j["levels"] = levels;
  Json allowed = Json::array();
  for (std::string_view s : Profile::STARTERS) allowed.push_back(std::string(s));
  j["allowed"] = allowed;
  j["bot_level"] = 1;
  j["trophies"] = std::clamp<int64_t>(int_of(p, "trophies"), 0, 100000);
  j["ease"] = 0.0;
  j["mods"] = mods_of(p);
  return j;
}

Json MatchAccounts::filler_join(const Json& payload, int level) {
  level = std::clamp(level, 1, Defs::MAX_LEVEL);
  // Takes the guest's name, avatar and mods, then overwrites the levels and opens all units.
  Json j = guest_join(payload);
  Json levels = Json::object();
  Json allowed = Json::array();
  for (const auto& u : Defs::UNITS) {
    levels[std::string(u.id)] = level;
    allowed.push_back(std::string(u.id));
  }
  j["levels"] = levels;
  j["allowed"] = allowed;
  j["bot_level"] = level;
  j["filler"] = true;
  return j;
}

Json MatchAccounts::join_for(const Json& join, const Json& account) {
  // Starts from the join as sent and overwrites what the account decides; other fields, such as
  // mods, pass through unchanged.
  Json j = join.is_object() ? join : Json::object();
  const Json& prog = json_obj(account, "progress");
  const Json& fighters = json_obj(prog, "fighters");
  Json levels = Json::object();
  Json allowed = Json::array();
  for (const auto& u : Defs::UNITS) {
    const std::string id(u.id);
    const Json& f = json_obj(fighters, id);
    levels[id] = std::clamp<int64_t>(f.contains("level") ? int_of(f, "level") : 1, 1, Defs::MAX_LEVEL);
    if (json_bool(f, "unlocked")) allowed.push_back(id);
  }
  // An account with nothing unlocked plays with the starters.
  if (allowed.empty())
    for (std::string_view s : Profile::STARTERS) allowed.push_back(std::string(s));
  const int64_t trophies = std::max<int64_t>(0, int_of(prog, "trophies"));
  j["levels"] = levels;
  j["allowed"] = allowed;
  j["bot_level"] = Profile::bot_level(trophies);
  j["trophies"] = trophies;
  j["ease"] = Profile::bot_ease_for(int_of(prog, "matches"));
  std::string name = trim(json_str(prog, "name"));
  // The name in the progress wins; the account's display name stands in when it is blank.
  j["name"] = name.empty() ? json_str(account, "name") : name;
  j["avatar"] = json_str(prog, "avatar", "sayyaf");
  Json skins = Json::object();
  for (const auto& [f, s] : SkinRules::worn_of(json_obj(prog, "skins"))) skins[f] = s;
  j["skins"] = skins;
  j["user"] = json_str(account, "user");
  return j;
}

}  // namespace qv
