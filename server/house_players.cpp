/*
 * Plays the house accounts as bot-steered clients, driven by `pass` with the seconds since the
 * last one. A summons on the director link goes to `answer_summons`, which picks accounts and
 * queues them in `coming`; when its delay has run out `_enter` signs an account in and opens its
 * client, and `_play` steers it until `_leave`. An account's `busy` is set at the pick and cleared
 * on leaving or a failed sign-in, so it is not sent twice at once. `learn` reads trophies,
 * personas and the config from the backend, then lets idle accounts drift.
 */
#include "server/house_players.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "core/format.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "net/proto.hpp"
#include "platform/net/coding.hpp"
#include "server/accounts.hpp"
#include "server/fake_players_cap.hpp"
#include "server/house_desk.hpp"
#include "server/match_server.hpp"
#include "sim/bot.hpp"
#include "sim/defs.hpp"

namespace qv {

namespace {

// `words_for` draws from these by position with a seeded generator, so adding, removing or
// reordering a word changes what existing personas say.
constexpr std::array<std::string_view, 18> WORDS_AR = {
    "هلا", "كفو", "ههه", "يا ساتر", "وش ذا", "قدام", "لا لا", "حظ", "بطل",
    "تعال", "مو معقول", "يلا", "صبر", "هاتها", "قوية", "اوف", "سلام", "الله يعين"};
constexpr std::array<std::string_view, 16> WORDS_EN = {
    "Hi!", "Nice!", "Haha", "gg", "wow", "nooo", "lucky", "run!",
    "mine!", "oops", "lets go", "close one", "again?", "ouch", "hello", "not bad"};

Json read_json_file(const std::string& path, bool* ok) {
  *ok = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Json();
  std::stringstream ss;
  ss << in.rdbuf();
  return json_parse(ss.str(), ok);
}

// std::clamp would pass a NaN through, so a value that is not finite becomes 0 first; infinity
// therefore gives 0 too, not 1.
double clamp01(double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0); }

}  // namespace

HousePlayers::Playing::Playing() = default;
HousePlayers::Playing::~Playing() = default;

// ---- set-up ---------------------------------------------------------------------------

std::span<const ToolFlag> HousePlayers::flag_table() {
  static const ToolFlag table[] = {
      {"url", "ws://localhost:8070", "the match server"},
      {"backend", "http://127.0.0.1:7350", "the backend"},
      {"join", 4, "house players sent to one search at most"},
      {"quiet", false, "no lines but errors"},
      {"pool", "", "the house accounts (empty: ~/.config/talvek/house.json)"},
      {"secrets", "", "the backend's secrets file (empty: ~/.config/talvek/nakama.env)"},
      {"chat_first", 90, "seconds before the first chat line"},
      {"model", "", "the language model that writes chat lines (empty: canned lines)"},
      {"anyhour", false, "play at any hour, not only the accounts' own"},
      {"llm_url", "http://127.0.0.1:11434/api/generate", "the language model's address"},
      {"online", "assets/online.json", "the packaged online settings (the server key)"},
      {"per_address", ServerCfg{}.per_address,
       "the match server's --per_address: connections it takes from one address (0: no cap)"},
  };
  return table;
}

Json HousePlayers::flag_defaults() { return tool_defaults(flag_table()); }

Json HousePlayers::config_defaults() {
  // In force until `learn` brings the backend's config, which replaces this object whole.
  return Json{{"on", true}, {"join", 4}, {"chat", true}, {"llm", false}, {"chat_minutes", 12}, {"drift", true}};
}

HousePlayers::HousePlayers(Json f, std::vector<Account> p, Json l, std::string http_key, std::string server_key, Io io)
    : flags(std::move(f)),
      config(config_defaults()),
      lines(l.is_object() ? std::move(l) : Json::object()),
      pool(std::move(p)),
      rng(std::random_device{}() ^ (uint64_t(std::random_device{}()) << 32)),
      http_key_(std::move(http_key)),
      server_key_(std::move(server_key)),
      io_(std::move(io)) {
  const Json defs = flag_defaults();
  for (auto it = defs.begin(); it != defs.end(); ++it)
    if (!flags.contains(it.key())) flags[it.key()] = it.value();
  chat_in = double(json_int(flags, "chat_first", 90));
  _print(format("%d house players; the match server at %s", int(pool.size()), json_str(flags, "url")));
  // Every house player and the director may be connected at once.
  const std::string note = load_cap::note(int(pool.size()) + 1, int(json_int(flags, "per_address", 0)));
  if (!note.empty()) _print(note);
}

HousePlayers::~HousePlayers() { *alive_ = false; }

std::vector<HousePlayers::Account> HousePlayers::read_pool(const std::string& path) {
  std::vector<Account> out;
  bool ok = false;
  const Json j = read_json_file(path, &ok);
  if (!ok || !j.is_array()) return out;
  for (const Json& row : j) {
    if (!row.is_object()) continue;
    Account a;
    a.id = json_str(row, "id", "");
    a.device = json_str(row, "device", "");
    a.name = json_str(row, "name", "");
    // `learn` matches backend rows by id and `_enter` signs in with the device, so both are
    // needed; a missing name can be filled in by `learn`.
    if (a.id.empty() || a.device.empty()) continue;
    out.push_back(std::move(a));
  }
  return out;
}

std::string HousePlayers::read_server_key(const std::string& path) {
  bool ok = false;
  const Json j = read_json_file(path, &ok);
  return ok && j.is_object() ? json_str(j, "key", "") : "";
}

Json HousePlayers::read_lines(const std::string& path) {
  bool ok = false;
  Json j = read_json_file(path, &ok);
  return ok && j.is_object() ? j : Json::object();
}

HousePlayers::Io HousePlayers::real_io(net::HttpClient& http) {
  Io io;
  io.post = [&http](const std::string& url, const net::Headers& headers, const std::string& body, int ms,
                    std::function<void(Json)> done) {
    net::HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.headers = headers;
    r.body = body;
    r.timeout_ms = ms;
    http.request(std::move(r), [done = std::move(done)](net::HttpResult res) {
      bool ok = false;
      Json j = res.ok() ? json_parse(res.body, &ok) : Json();
      // A failed request, a body that doesn't parse and one that is no object all arrive as an
      // empty object.
      done(ok && j.is_object() ? j : Json::object());
    });
  };
  io.sockets = websocket_maker();
  io.hour = [] {
    const std::time_t now = std::time(nullptr);
    // The hour at UTC+3, whatever the host's time zone: 22:40 UTC gives (22 + 3) % 24 = 1.
    return int(((now / 3600) + 3) % 24);
  };
  io.out = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  return io;
}

void HousePlayers::_print(const std::string& line) {
  if (json_bool(flags, "quiet", false) || !io_.out) return;
  io_.out("house: " + line);
}

// ---- persona and hours ----------------------------------------------------------------

std::string HousePlayers::lang_of(const Json& p) {
  const std::string l = p.is_object() ? json_str(p, "lang", "ar") : "ar";
  return l == "en" ? "en" : "ar";
}

// A missing, non-numeric or non-finite value gives the default, so an account whose persona has
// not been learned yet can still play.
double HousePlayers::persona_num(const Json& p, const char* key) {
  static const Json defs{{"seed", 1}, {"ease", 0.3}, {"cries", 0.2}, {"from", 16}, {"hours", 5}};
  if (p.is_object() && p.contains(key) && p[key].is_number()) {
    const double v = p[key].get<double>();
    if (std::isfinite(v)) return v;
  }
  return defs.value(key, 0.0);
}

bool HousePlayers::in_hours(const Json& persona, std::optional<int> hour) {
  if (!hour) return true;
  const int from = int(persona_num(persona, "from"));
  const int hours = int(persona_num(persona, "hours"));
  // Hours since the window opened, wrapped over midnight; 24 is added because % keeps the sign.
  // From 22 for 5 hours, 1 o'clock gives -21 + 24 = 3, which is in, and 3 o'clock gives 5, which
  // is out.
  const int d = (((*hour - from) % 24) + 24) % 24;
  return d < hours;
}

std::vector<std::string> HousePlayers::words_for(const Json& persona) {
  // Seeded by the persona alone, so an account keeps the same 3 to 5 words from match to match; a
  // drawn word leaves the list, so none comes twice.
  Rng r(uint64_t(int64_t(persona_num(persona, "seed"))));
  std::vector<std::string_view> left;
  if (lang_of(persona) == "en") left.assign(WORDS_EN.begin(), WORDS_EN.end());
  else left.assign(WORDS_AR.begin(), WORDS_AR.end());
  const int n = int(r.randi_range(3, 5));
  std::vector<std::string> out;
  for (int i = 0; i < n && !left.empty(); ++i) {
    const auto k = std::size_t(r.randi_range(0, int64_t(left.size()) - 1));
    out.emplace_back(left[k]);
    left.erase(left.begin() + std::ptrdiff_t(k));
  }
  return out;
}

std::optional<int> HousePlayers::hour_now() const {
  if (json_bool(flags, "anyhour", false)) return std::nullopt;
  return io_.hour ? io_.hour() : 0;
}

bool HousePlayers::around(const Account& a) const { return !a.busy && in_hours(a.persona, hour_now()); }

// ---- summonses and drift --------------------------------------------------------------

std::vector<int> HousePlayers::pick(int64_t trophies, int want, std::optional<int> hour) const {
  const double reach = REACH + REACH_SHARE * double(trophies);
  struct Cand {
    int i;
    bool in;
    int64_t diff;
  };
  std::vector<Cand> c;
  for (std::size_t i = 0; i < pool.size(); ++i) {
    const Account& a = pool[i];
    const int64_t diff = std::llabs(a.trophies - trophies);
    if (a.busy || double(diff) > reach) continue;
    c.push_back({int(i), in_hours(a.persona, hour), diff});
  }
  // Accounts inside their hours come first, then the nearest in trophies, and equals keep pool
  // order. Being out of hours only ranks an account lower: it is still sent when the others don't
  // fill `want`.
  std::stable_sort(c.begin(), c.end(), [](const Cand& x, const Cand& y) {
    if (x.in != y.in) return x.in;
    return x.diff < y.diff;
  });
  std::vector<int> out;
  for (std::size_t k = 0; k < c.size() && int(out.size()) < want; ++k) out.push_back(c[k].i);
  return out;
}

void HousePlayers::answer_summons(const Json& rec) {
  const int64_t trophies = json_int(rec, "trophies", 0);
  const int64_t room = json_int(rec, "room", 10);
  const int seats = int(std::max<int64_t>(0, room - 1 - int64_t(playing.size())));
  const int most = json_bool(config, "on", true)
                       ? int(std::max<int64_t>(0, std::min(json_int(flags, "join", 4), json_int(config, "join", 4))))
                       : 0;
  // The draw goes from two below `most` up to `most`, but at least 1 when anyone may go: 4 gives 2
  // to 4, 2 gives 1 to 2, and 0 gives 0.
  const int lo = std::max(std::min(1, most), most - 2);
  const int want = std::min(seats, int(rng.randi_range(lo, most)));
  // The searcher's match starts `within` seconds after the summons: an
  // account that would come later is not sent at all.
  const double within = json_num(rec, "within", -1.0);
  const double latest = within >= 0.0 ? within - JOIN_LEAD : 1e9;
  // The earliest arrival is 1.5 s away, so with less time than that nobody is picked and the `at`
  // drawn below goes unused.
  const std::vector<int> picked = latest >= 1.5 ? pick(trophies, want, hour_now()) : std::vector<int>{};
  double at = rng.randf_range(1.5, std::min(4.0, latest));
  std::string names;
  for (std::size_t k = 0; k < picked.size(); ++k) {
    if (k) at += rng.randf_range(1.2, 5.0);
    // With `latest` 6, a first arrival at 3 and gaps of 2 and 2.5, two are sent and the third, at
    // 7.5, is not. Accounts past the break were never marked busy and stay free.
    if (at > latest) break;
    Account& a = pool[std::size_t(picked[k])];
    a.busy = true;
    coming.push_back({picked[k], at});
    names += (k ? ", " : "") + format("%s (%d)", a.name, a.trophies);
  }
  _print(format("someone at %d trophies is searching: %s", trophies, names.empty() ? "nobody near is free" : names));
}

void HousePlayers::drift_pass() {
  for (Account& a : pool) {
    if (!around(a)) continue;
    // The chance of one simulated match in this pass, smaller the longer the hours: 5 hours give 4
    // / 150, about 2.7 %. The floor of 1 keeps 0 hours, which get here with `anyhour`, from
    // dividing by zero.
    if (rng.randf() > 4.0 / (std::max(1.0, persona_num(a.persona, "hours")) * 30.0)) continue;
    const double skill = 1.0 - clamp01(persona_num(a.persona, "ease"));
    const double r = rng.randf();
    int64_t change = 0;
    bool win = false;
    // `r` falls into one of three bands set by skill. Ease 0.3 makes skill 0.7: below 0.22 is a
    // win, below 0.51 a smaller gain without one, and the rest lose 4 to 12 trophies.
    if (r < 0.08 + 0.2 * skill) {
      win = true;
      change = rng.randi_range(22, 30);
    } else if (r < 0.3 + 0.3 * skill) {
      change = rng.randi_range(6, 14);
    } else {
      change = -rng.randi_range(4, 12);
    }
    _admin(Json{{"do", "house_drift"}, {"id", a.id}, {"matches", 1}, {"wins", win ? 1 : 0}, {"trophies", change}},
           [](Json) {});
  }
}

void HousePlayers::learn() {
  // The answer may come after this object is gone; the weak pointer has expired by then, so the
  // callbacks test it before they touch a member.
  std::weak_ptr<bool> alive = alive_;
  _post_json(_rpc_url(), {}, Json{{"do", "house_list"}}, HTTP_MS, [this, alive](Json a) {
    if (alive.expired()) return;
    // A failed list ends the round: the config is not asked for and no drift runs until `pass`
    // calls again.
    if (!json_bool(a, "ok", false)) return;
    const Json& res = a.contains("result") && a["result"].is_object() ? a["result"] : Json::object();
    if (res.contains("house") && res["house"].is_array()) {
      for (const Json& row : res["house"]) {
        if (!row.is_object()) continue;
        const std::string id = json_str(row, "id", "");
        for (Account& acc : pool) {
          if (acc.id != id) continue;
          acc.trophies = json_int(row, "trophies", acc.trophies);
          acc.persona = row.contains("persona") && row["persona"].is_object() ? row["persona"] : Json::object();
          const std::string name = json_str(row, "name", "");
          if (!name.empty()) acc.name = name;
        }
      }
    }
    _admin(Json{{"do", "house_config"}}, [this, alive](Json r) {
      if (alive.expired()) return;
      // When this call fails the old config stays, and the drift test below follows it.
      if (r.contains("config") && r["config"].is_object()) config = r["config"];
      if (json_bool(config, "drift", true)) drift_pass();
    });
  });
}

// ---- backend calls --------------------------------------------------------------------

std::string HousePlayers::_rpc_url() const {
  std::string base = json_str(flags, "backend", "");
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The key is percent-encoded because it may hold characters with a meaning in a query. With
  // `unwrap` Nakama takes the body as plain JSON, not as JSON inside a string.
  return base + "/v2/rpc/admin?unwrap&http_key=" + net::uri_encode(http_key_);
}

void HousePlayers::_post_json(const std::string& url, const net::Headers& extra, const Json& body, int ms,
                              std::function<void(Json)> done) {
  if (!io_.post) return done(Json::object());
  net::Headers h{{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  h.insert(h.end(), extra.begin(), extra.end());
  io_.post(url, h, json_dump(body), ms, [done = std::move(done)](Json j) { done(j.is_object() ? j : Json::object()); });
}

void HousePlayers::_admin(const Json& body, std::function<void(Json)> done) {
  _post_json(_rpc_url(), {}, body, HTTP_MS, [done = std::move(done)](Json a) {
    // A refused call and a lost one both reach `done` as an empty object, so callers look for the
    // key they need.
    if (json_bool(a, "ok", false) && a.contains("result") && a["result"].is_object()) done(a["result"]);
    else done(Json::object());
  });
}

// ---- the director ---------------------------------------------------------------------

void HousePlayers::_director(double dt) {
  // Opens the first link and reopens a closed one. `dir_wait_` is set at each try and runs down
  // only in this branch, so a dropped link waits the full DIRECTOR_RETRY.
  if (!dir_ || dir_->status() == NetSocket::Status::closed) {
    director_open = false;
    dir_wait_ -= dt;
    if (dir_wait_ > 0.0) return;
    dir_wait_ = DIRECTOR_RETRY;
    dir_ = io_.sockets ? io_.sockets(json_str(flags, "url", ""), NetClient::INBOUND_MAX) : nullptr;
    // Each new socket has to prove itself again: the director join goes out once per link, on the
    // first pass that finds it open.
    hello_ = false;
    return;
  }
  if (dir_->poll() != NetSocket::Status::open) return;
  director_open = true;
  if (!hello_) {
    hello_ = true;
    dir_->send(NetProto::json_msg(NetProto::C_JOIN,
                                  Json{{"v", NetProto::VERSION}, {"director", HouseDesk::word(http_key_)}}));
    _print("connected as the director");
  }
  while (dir_ && dir_->take(buf_))
    if (!buf_.empty() && buf_[0] == NetProto::S_HOUSE) answer_summons(NetProto::json_of(buf_));
}

// ---- entering, playing and leaving --------------------------------------------------

void HousePlayers::_enter(int who) {
  const Account& a = pool[std::size_t(who)];
  std::string base = json_str(flags, "backend", "");
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::weak_ptr<bool> alive = alive_;
  // `create=false` makes an unknown device fail instead of adding an account. The account was
  // marked busy when it was picked, and without a token the callback has to clear that or it could
  // not be picked again.
  _post_json(base + "/v2/account/authenticate/device?create=false",
             {{"Authorization", "Basic " + net::base64_encode(server_key_ + ":")}}, Json{{"id", a.device}}, HTTP_MS,
             [this, alive, who](Json ans) {
               if (alive.expired()) return;
               Account& acc = pool[std::size_t(who)];
               const std::string token = json_str(ans, "token", "");
               if (token.empty()) {
                 acc.busy = false;
                 _print(format("%s could not sign in", acc.name));
                 return;
               }
               Json join{{"name", acc.name}, {"avatar", "sayyaf"},  {"levels", Json::object()},
                         {"allowed", Json::array()}, {"bot_level", 1}, {"token", token}};
               auto row = std::make_unique<Playing>();
               row->who = who;
               row->client = std::make_unique<NetClient>(json_str(flags, "url", ""), std::move(join), io_.sockets);
               row->client->open();
               row->say_at = rng.randf_range(4.0, 14.0);
               row->words = words_for(acc.persona);
               playing.push_back(std::move(row));
             });
}

void HousePlayers::_leave(std::size_t i) {
  playing[i]->client->close();
  // The client is polled for a second more so its close goes out. It also outlives the Playing row
  // erased below, whose brain works on this client's sim.
  leaving_.emplace_back(1.0, std::move(playing[i]->client));
  pool[std::size_t(playing[i]->who)].busy = false;
  playing.erase(playing.begin() + std::ptrdiff_t(i));
}

void HousePlayers::_play(double dt) {
  for (std::size_t i = 0; i < leaving_.size();) {
    leaving_[i].second->poll(dt);
    leaving_[i].first -= dt;
    if (leaving_[i].first <= 0.0) leaving_.erase(leaving_.begin() + std::ptrdiff_t(i));
    else ++i;
  }
  for (std::size_t i = 0; i < playing.size();) {
    Playing& p = *playing[i];
    NetClient& c = *p.client;
    const Account& acc = pool[std::size_t(p.who)];
    c.poll(dt);
    p.t += dt;
    // Any other state means the server has answered, which `refused` needs to tell a full cap from
    // a server that can't be reached.
    if (c.state != "connecting" && c.state != "failed") met_ = true;
    // GIVE_UP counts only outside a match, so it limits the connecting and searching, not the
    // play.
    if (c.state == "failed" || c.state == "over" || (c.state != "playing" && p.t > GIVE_UP)) {
      if (c.state == "over") _print(format("%s finished a match", acc.name));
      if (c.state == "failed") {
        const int cap = int(json_int(flags, "per_address", 0));
        const int others = int(playing.size()) - 1 + (director_open ? 1 : 0);
        if (load_cap::refused(c.error, int64_t(p.t * 1000.0), NetClient::CONNECT_MS, met_ || director_open, others,
                              cap)) {
          _print(load_cap::refused_line(acc.name, cap));
        } else {
          _print(format("%s: failed (%s)", acc.name, c.error));
        }
      }
      // Erases row `i`: `p` is gone after it, and the next row now stands at `i`, so the index
      // stays.
      _leave(i);
      continue;
    }
    NetSim* sim = c.sim.get();
    if (c.state != "playing" || !sim) {
      ++i;
      continue;
    }
    // Made once, on the first pass in a match. The seed adds the milliseconds waited, so a persona
    // doesn't play each match alike, and it has to be taken before `t` is reset. From then on `t`
    // is match time, which `say_at` and `out_at` are measured in.
    if (!p.brain) {
      sim->interpolate_on = false;
      p.brain = std::make_unique<BotBrain>(*sim, sim->you,
                                           int64_t(persona_num(acc.persona, "seed")) + int64_t(std::floor(p.t * 1000.0)));
      p.brain->ease = clamp01(persona_num(acc.persona, "ease"));
      p.t = 0.0;
    }
    const bool alive = sim->you >= 0 && std::size_t(sim->you) < sim->squads.size() &&
                       sim->squads[std::size_t(sim->you)]->alive;
    if (alive) {
      p.acc += dt;
      // The brain runs in fixed ticks whatever the length of a pass: a remainder stays in `acc`
      // for the next one, and a slow pass runs several.
      while (p.acc >= Defs::TICK) {
        p.brain->update(Defs::TICK);
        p.acc -= Defs::TICK;
      }
      if (p.t >= p.say_at) {
        const double cries = clamp01(persona_num(acc.persona, "cries"));
        // Cries 0.2 gives a gap of 14 / 0.32 to 50 / 0.32, about 44 to 156 s, and then a 0.4
        // chance to speak. The floor 0.15 keeps cries 0 from dividing by zero. A turn that stays
        // silent still waits the whole gap.
        p.say_at = p.t + rng.randf_range(14.0, 50.0) / std::max(0.15, cries * 1.6);
        if (rng.randf() < 0.25 + 0.75 * cries && !p.words.empty())
          sim->emote(p.words[std::size_t(rng.randi_range(0, int64_t(p.words.size()) - 1))]);
      }
    } else if (!c.stats.empty() && p.t > 6.0 && !p.out_at) {
      // Drawn once, as `out_at` is still empty only the first time, so the player watches 2 to 9 s
      // more and then leaves.
      p.out_at = p.t + rng.randf_range(2.0, 9.0);
    }
    if (p.out_at && p.t >= *p.out_at) {
      _leave(i);
      continue;
    }
    ++i;
  }
}

// ---- the loop ---------------------------------------------------------------------------

void HousePlayers::pass(double dt) {
  learn_in -= dt;
  if (learn_in <= 0.0) {
    learn_in = LEARN_EVERY;
    learn();
  }
  _director(dt);
  clock += dt;
  news_in -= dt;
  if (news_in <= 0.0) {
    news_in = NEWS_EVERY;
    news_poll();
  }
  chat_in -= dt;
  if (chat_in <= 0.0) {
    const double minutes = config.contains("chat_minutes") && config["chat_minutes"].is_number()
                               ? config["chat_minutes"].get<double>()
                               : 12.0;
    // The next line is 0.5 to 1.5 times `chat_minutes` away: 12 gives 360 to 1080 s, and less than
    // a minute counts as one. The countdown restarts with chat off too.
    chat_in = std::max(1.0, std::isfinite(minutes) ? minutes : 12.0) * 60.0 * rng.randf_range(0.5, 1.5);
    if (json_bool(config, "chat", true)) global_line();
  }
  for (std::size_t i = 0; i < later.size();) {
    if (later[i].at <= clock) {
      // Moved out and erased before it runs, since a job that adds to `later` could move the
      // elements under it.
      auto job = std::move(later[i].run);
      later.erase(later.begin() + std::ptrdiff_t(i));
      job();
    } else {
      ++i;
    }
  }
  for (std::size_t i = 0; i < coming.size();) {
    coming[i].at -= dt;
    if (coming[i].at <= 0.0) {
      const int who = coming[i].who;
      coming.erase(coming.begin() + std::ptrdiff_t(i));
      _enter(who);
    } else {
      ++i;
    }
  }
  _play(dt);
}

void HousePlayers::run(const std::function<bool()>& stop) {
  using clk = std::chrono::steady_clock;
  auto last = clk::now();
  while (!stop()) {
    const auto now = clk::now();
    pass(std::chrono::duration<double>(now - last).count());
    // The time from before the pass, so what the pass itself took counts in the next `dt`.
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  for (auto& p : playing) p->client->close();
}

}  // namespace qv
