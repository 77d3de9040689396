/*
 * Settles which match server and backend the game talks to, and builds the record that introduces
 * the player. Sources are read in a fixed order: backend arguments, the packaged record, a server
 * argument, "server.txt", then on the web the page's "server.json". The match address is
 * overwritten by later sources, while a backend address once set is kept. The page's record
 * arrives in a callback after discover() has returned, so the addresses can still change then.
 */
#include "net/online.hpp"

#include <cctype>
#include <system_error>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "game/backend.hpp"
#include "game/profile.hpp"
#include "net/backend.hpp"
#include "platform/net/http.hpp"

namespace qv {

std::string Online::url;
bool Online::asked = false;
#ifdef QV_PLAYER_BUILD
bool Online::player_build = true;
#else
bool Online::player_build = false;
#endif
std::filesystem::path Online::asset_dir;
std::function<int()> Online::party_size;

namespace {

constexpr const char* kTag = "ONLINE";
// Held at file level because the request is still running when discover() returns; a local client
// would end with the call.
std::unique_ptr<net::HttpClient> g_http;

// The casts matter: isspace is undefined for negative char values. Text of blanks alone gives "".
std::string trimmed(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

bool starts(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }

// A packaged or served record: its address beats nothing given by argument
// for the backend, and a backend always comes with its own key.
void take_record(const Json& j, bool match_url_even_empty) {
  // With the flag set, a record without "url" clears the address; otherwise it leaves the address
  // alone.
  if (match_url_even_empty)
    Online::url = json_str(j, "url");
  else if (!json_str(j, "url").empty())
    Online::url = json_str(j, "url");
  if (Backend::url.empty() && (match_url_even_empty || !json_str(j, "backend").empty())) {
    Backend::url = json_str(j, "backend");
    Backend::key = json_str(j, "key");
  }
}

}  // namespace

void Online::reset() {
  g_http.reset();
  asked = false;
}

void Online::discover(const std::vector<std::string>& args, PageHooks* page, net::Loop& loop) {
  PageHooks none;
  PageHooks& pg = page ? *page : none;
  // A player's web build takes no address from its page query: a link could
  // otherwise send the session token anywhere.
  const bool args_count = !(pg.web() && player_build);
  if (!args_count && !args.empty()) log::line(kTag, "addresses in the page query are ignored");
  if (args_count)
    for (const auto& a : args) {
      if (starts(a, "--backend=")) Backend::url = a.substr(10);
      if (starts(a, "--backend-key=")) Backend::key = a.substr(14);
    }
  if (player_build && !pg.web()) {
    const auto path = asset_dir / "online.json";
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      bool ok = false;
      Json j = json_read_file(path, &ok);
      if (ok && j.is_object())
        take_record(j, true);
      else
        log::line(kTag, "packaged online.json is not a record; ignored");
    }
  }
  if (args_count)
    for (const auto& a : args)
      if (starts(a, "--server=")) {
        // Read after the packaged record so the argument wins; returning keeps the later sources
        // from replacing it.
        url = a.substr(9);
        return;
      }
  const auto txt = files::user_path("server.txt");
  if (auto t = files::read_text(txt)) {
    // A readable file settles the matter even when blank: url becomes "", so enabled() is false
    // and the page is not asked.
    url = trimmed(*t);
    return;
  }
  if (!pg.web() || asked) return;
  // Set before the request goes out, so a failed fetch is not repeated until reset().
  asked = true;
  const std::string origin = pg.origin();
  if (origin.empty()) return;
  net::HttpRequest req;
  // The changing time keeps a cache from answering with an old copy.
  req.url = origin + "/server.json?t=" + std::to_string(clock::unix_now());
  req.accept_gzip = false;
  g_http = std::make_unique<net::HttpClient>(loop);
  g_http->request(std::move(req), [](net::HttpResult r) {
    if (r.ok() && r.status == 200) {
      bool ok = false;
      Json j = json_parse(r.body, &ok);
      if (ok && j.is_object())
        take_record(j, false);
      else
        log::line(kTag, "server.json is not a record; ignored");
    } else {
      log::f(kTag, "server.json not read (%d)", r.status);
    }
  });
}

Json Online::join_payload() {
  Json p = Json::object();
  p["name"] = Profile::display_name();
  p["avatar"] = json_str(Profile::data, "avatar");
  p["levels"] = Profile::levels();
  // Made an array at once, so no unlocked ids still gives [] and not null.
  Json allowed = Json::array();
  for (const auto& id : Profile::unlocked_ids()) allowed.push_back(id);
  p["allowed"] = std::move(allowed);
  p["bot_level"] = Profile::bot_level();
  p["trophies"] = json_int(Profile::data, "trophies");
  p["ease"] = Profile::bot_ease();
  const std::string token = LiveBackend::session();
  if (!token.empty()) p["token"] = token;
  if (party_size && party_size() >= 2) p["party"] = true;
  return p;
}

}  // namespace qv
