/*
 * Helpers for the developer probes. Two guards parse addresses, share one host test and answer
 * with a refusal text or an empty string, without opening a connection. A separate call builds one
 * JSON request and hands its answer to a callback later, while a frame helper writes hit points
 * straight into the running battle. Apart from that battle, nothing here keeps state between
 * calls.
 */
#include "app/dev/probe.hpp"

#include <algorithm>
#include <cmath>

#include "platform/net/coding.hpp"
#include "platform/net/http.hpp"
#include "platform/net/url.hpp"
#include "sim/brawl.hpp"
#include "view/arena/arena_view.hpp"

namespace qv::dev {

double percentile(std::span<const double> sorted, double q) {
  if (sorted.empty()) return -1.0;
  // A plain q < 0.0 is false for NaN and would let it through to the cast below, hence the negated
  // test.
  if (!(q >= 0.0)) q = 0.0;  // NaN too
  q = std::min(q, 0.999);
  const size_t n = sorted.size();
  const auto at = static_cast<size_t>(std::floor(double(n) * q));
  // Ten samples at q = 0.5 give index 5, the sixth value; q = 1 becomes 0.999, so 9.99 floors to
  // 9, the last.
  return sorted[std::min(n - 1, at)];
}

namespace {

bool on_this_machine(const net::Url& u) {
  return u.host == "127.0.0.1" || u.host == "localhost" || u.host == "::1";
}

}  // namespace

std::string trail_guard(std::string_view backend_url, std::string_view match_url) {
  const auto b = net::parse_url(backend_url);
  const auto m = net::parse_url(match_url);
  const bool backend_ok = b && b->scheme == "http" && on_this_machine(*b) && b->port != 7350;
  const bool match_ok = m && m->scheme == "ws" && on_this_machine(*m) && m->port != 8070;
  if (backend_ok && match_ok) return "";
  return "a test match server on this machine (port 807x, not 8070) and the throw-away account server "
         "(--trailbackend=, not 7350) are needed";
}

std::string live_guard(std::string_view backend_url, std::string_view match_url) {
  const auto b = net::parse_url(backend_url);
  if (!b || !on_this_machine(*b)) return "a game backend on this machine is needed (it gets made-up results)";
  if (match_url.empty()) return "";
  const auto m = net::parse_url(match_url);
  if (!m || !on_this_machine(*m)) return "a match server given must be on this machine";
  return "";
}

void nk(net::HttpClient& http, std::string_view base, std::string_view method, std::string_view path,
        std::string_view token, const Json& body, std::string_view basic_key, std::function<void(Json)> done) {
  net::HttpRequest req;
  req.method = std::string(method);
  req.url = std::string(base) + std::string(path);
  req.headers.emplace_back("Content-Type", "application/json");
  if (!basic_key.empty())
    req.headers.emplace_back("Authorization", "Basic " + net::base64_encode(std::string(basic_key) + ":"));
  else if (!token.empty())
    req.headers.emplace_back("Authorization", "Bearer " + std::string(token));
  if (!body.is_null()) req.body = body.dump();
  req.timeout_ms = NK_GIVE_UP_MS;
  http.request(std::move(req), [done = std::move(done)](net::HttpResult r) {
    Json out = Json::object();
    out["_code"] = r.status;
    bool ok = false;
    Json answer = r.body.empty() ? Json() : json_parse(r.body, &ok);
    // A _code in the body is skipped so that it cannot replace the status; a body that is not an
    // object leaves _code as the sole key.
    if (ok && answer.is_object())
      for (auto& [k, v] : answer.items())
        if (k != "_code") out[k] = v;
    if (done) done(std::move(out));
  });
}

void keep_safe(ArenaView& screen) {
  if (!screen.brawl || screen.online() || screen.brawl->over) return;
  Brawl::Hero* me = screen.my_hero();
  if (!me || !me->alive || me->down || !me->unit) return;
  me->unit->hp = me->unit->max_hp;
}

}  // namespace qv::dev
