// The live backend shots (--liveshot): three throw-away players on a game
// backend on this machine, a small social scene between them (results,
// friends, chat, a tribe with a card request), the lobby's social screens
// photographed showing it, and with a match server the rooms too. The three
// accounts leave the tribe and are deleted on every path. Nothing of them is
// kept on the device, and no key, token or address with a query is printed.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.hpp"
#include "app/dev/dev.hpp"
#include "app/dev/probe.hpp"
#include "core/files.hpp"
#include "core/folders.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/backend.hpp"
#include "net/net_client.hpp"
#include "net/online.hpp"
#include "net/proto.hpp"
#include "net/realtime.hpp"
#include "platform/net/coding.hpp"
#include "platform/net/crypto.hpp"
#include "platform/net/http.hpp"
#include "platform/net/loop.hpp"
#include "sim/defs.hpp"
#include "ui/transition.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv::dev {

namespace {


// An empty token means there is no session to act with, and drop_player returns at once on it. The
// user id is filled in only after a second call, since make_player reads it from the account.
struct Player {
  std::string token, user, name;
};

// The whole state of one run, kept alive by the routine and its callbacks.
struct Live {
  // One HTTP client serves the raw calls for all three accounts. The address and server key are
  // copies taken at the start, so these calls do not depend on Backend::url and Backend::key,
  // which clean_up empties once the game's own account is gone.
  net::HttpClient http;
  std::string base, server_key, http_key, tag;
  Player b, c;
  std::string a_user;
  // Made once the run has accounts to remove.
  bool cleaned = false;
};

std::string tf(bool b) { return b ? "true" : "false"; }

// Request bodies, made outside the routines (GCC 12 cannot keep a braced
// list's array alive across a suspension).
Json body_device(const std::string& device) { return Json{{"id", device}}; }
Json body_begin(const std::string& name, const std::string& face) {
  return Json{{"do", "begin"}, {"name", name}, {"avatar", face}, {"tutorial", true}};
}
// The results list carries a single row, so each call reports one player's place in a match. The
// match id is the caller's to keep distinct: a player's own device goes into it, or a counter for
// the three results of the game's own player.
Json body_result(const std::string& match, const std::string& user, int rank, int gems, const Json& stats) {
  Json row = Json::object();
  row["user"] = user;
  row["rank"] = rank;
  row["gems"] = gems;
  row["stats"] = stats;
  Json results = Json::array();
  results.push_back(std::move(row));
  Json out = Json::object();
  out["match"] = match;
  out["results"] = std::move(results);
  return out;
}
Json a_stats() { return Json{{"monsters", 30}, {"gems", 120}}; }
Json body_do(const char* what) { return Json{{"do", what}}; }
Json chat(const std::string& to, const std::string& text) { return Json{{"do", "chat"}, {"to", to}, {"text", text}}; }
Json body_tribe(const std::string& name) {
  return Json{{"do", "tribe_create"}, {"name", name}, {"badge", "flame"}, {"color", std::string(Social::COLORS[0])}};
}
Json body_join(const std::string& id) { return Json{{"do", "tribe_join"}, {"id", id}}; }
Json body_ask() { return Json{{"do", "tribe_ask"}, {"unit", "sayyaf"}}; }
Json body_invite(const std::string& to, const std::string& code) { return Json{{"do", "invite"}, {"to", to}, {"room", code}}; }
// A guest's room has no "host" key at all, rather than one set to false.
Json room_of(const std::string& code, bool host) {
  Json r = Json::object();
  r["code"] = code;
  if (host) r["host"] = true;
  return r;
}
std::vector<uint8_t> start_order() { return NetProto::json_msg(NetProto::C_START, Json{{"map", "oasis"}, {"mod", "none"}}); }

// A raw call, awaited: its answer (with "_code") lands in `out`.
Task call(Harness& h, Live& L, std::string method, std::string path, std::string token, Json body, bool basic,
          Json* out = nullptr) {
  // The answer and its flag live on the heap and are shared with the callback. If the wait below
  // runs out first, a late answer still writes to memory the callback holds, not to a finished
  // coroutine's frame.
  auto got = std::make_shared<Json>();
  auto came = std::make_shared<bool>(false);
  std::function<void(Json)> done = [got, came](Json j) {
    *got = std::move(j);
    *came = true;
  };
  // Exactly one credential goes out: the server key when `basic` is set, as for a sign-in that has
  // no token yet, otherwise the player's token.
  nk(L.http, L.base, method, path, basic ? std::string() : token, body, basic ? L.server_key : std::string(),
     done);
  std::function<bool()> until = [came] { return *came; };
  // The wait lasts one second longer than NK_GIVE_UP_MS. If it still runs out, `out` receives the
  // null Json that `got` started with, so callers must expect an answer without the fields they
  // want.
  co_await h._until(until, double(NK_GIVE_UP_MS) / 1000.0 + 1.0);
  if (out) *out = *got;
}

Task social(Harness& h, Live& L, const std::string& token, Json body) {
  co_await call(h, L, "POST", "/v2/rpc/social?unwrap", token, std::move(body), false);
}

// A server-to-server procedure: its key rides in the query, so this path is never printed.
Task server_rpc(Harness& h, Live& L, const std::string& name, Json body) {
  // The key is percent-encoded because a character such as & or + in it would change the query's
  // meaning. Token and server key are both left out; the query alone carries the authority.
  co_await call(h, L, "POST", "/v2/rpc/" + name + "?unwrap&http_key=" + net::uri_encode(L.http_key), "",
                std::move(body), false);
}

// A's calls, through the game's own session: `start` sends one, the wait ends
// with its answer (or after 20 s).
Task me_call(Harness& h, std::function<void(LiveBackend&, Backend::Done)> start) {
  // The cast gives null when there is no backend or it is of another kind; the call then ends at
  // once and sends nothing.
  LiveBackend* b = dynamic_cast<LiveBackend*>(Backend::me);
  if (!b) co_return;
  auto came = std::make_shared<bool>(false);
  Backend::Done done = [came](const Json&) { *came = true; };
  start(*b, done);
  std::function<bool()> until = [came] { return *came; };
  co_await h._until(until, 20.0);
}

Task me_social(Harness& h, Json body, bool ordered) {
  // The closure owns the body, so the request does not lean on the caller's argument.
  std::function<void(LiveBackend&, Backend::Done)> start = [body = std::move(body), ordered](LiveBackend& b,
                                                                                         Backend::Done done) {
    b.social(body, ordered, std::move(done));
  };
  co_await me_call(h, std::move(start));
}

Task me_api(Harness& h, const std::string& method, const std::string& path) {
  std::function<void(LiveBackend&, Backend::Done)> start = [method, path](LiveBackend& b, Backend::Done done) {
    b.api(method, path, Json(), std::move(done));
  };
  co_await me_call(h, std::move(start));
}

// The steps build on one another: the device sign-in gives the token, the token reads the account
// for the user id, "begin" gives that account its name and face, and the match result needs the
// user id to say whose it is.
Task make_player(Harness& h, Live& L, const std::string& device, const std::string& name, const std::string& face,
                 int rank, int gems, Player& p) {
  Json a;
  co_await call(h, L, "POST", "/v2/account/authenticate/device?create=true", "", body_device(device), true, &a);
  p.token = json_str(a, "token");
  p.name = name;
  Json acc;
  co_await call(h, L, "GET", "/v2/account", p.token, Json(), false, &acc);
  p.user = json_str(json_obj(acc, "user"), "id");
  co_await call(h, L, "POST", "/v2/rpc/act?unwrap", p.token,
                body_begin(name, face), false);
  co_await server_rpc(h, L, "match_result", body_result("shot-" + device, p.user, rank, gems, Json::object()));
}

// Polls a match-server connection for `seconds`.
Task run_client(Harness& h, NetClient* c, double seconds) {
  // Time is counted in nominal steps, not measured: 3.0 seconds is about 60 polls. Waiting through
  // here rather than with a bare _wait keeps the connection serviced meanwhile. A null client just
  // waits.
  for (double t = 0; t < seconds; t += 0.05) {
    co_await h._wait(0.05);
    if (c) c->poll(0.05);
  }
}

// The tribe is left first, because the same token must still belong to a living account for that
// call.
Task drop_player(Harness& h, Live& L, Player& p) {
  if (p.token.empty()) co_return;
  co_await social(h, L, p.token, body_do("tribe_leave"));
  co_await call(h, L, "DELETE", "/v2/account", p.token, Json(), false);
}

// The two throw-away players leave the tribe and go; then A. Every path ends here.
Task clean_up(Harness& h, Live& L) {
  if (L.cleaned) co_return;
  // Set before the first suspension, so a second call made while this one is waiting returns
  // without deleting twice.
  L.cleaned = true;
  // The joined member goes before the game's own player, who founded the tribe and so leaves it
  // last.
  co_await drop_player(h, L, L.c);
  co_await drop_player(h, L, L.b);
  LiveBackend* b = dynamic_cast<LiveBackend*>(Backend::me);
  // Without a ready account there is nothing to leave or delete for the game's own player, and the
  // addresses stay as they were.
  if (b && LiveBackend::account_state == "ready") {
    co_await me_social(h, body_do("tribe_leave"), true);
    auto came = std::make_shared<bool>(false);
    // Once gone, no address is left to sign in with again: the player is
    // still named, and the backend would otherwise make the account anew.
    LiveBackend::Word done = [came](const std::string&) {
      Backend::url.clear();
      Backend::key.clear();
      *came = true;
    };
    b->delete_account(done);
    std::function<bool()> until = [came] { return *came; };
    // Bounded, so a backend that never answers delays the end of the run by 20 seconds at most.
    co_await h._until(until, 20.0);
  }
}

// The lobby's social panel on a tab and view, lists loaded at once.
void show_social(MenuUi& ui, const std::string& tab, const std::string& view) {
  // The rankings are a panel of their own, not a tab of the social one. Any view other than
  // "tribes" selects the world list, which is how "players" in VIEWS works.
  if (tab == "rank") {
    ui.nav.rank_tab = view == "tribes" ? "tribes" : "world";
    ui.nav.rank_back = true;
    ui._open("rank");
  } else {
    if (ui._panel != "social") ui._open("social");
    ui.social._choose_social_tab(tab);
    if (tab == "friends") ui.nav.friends_view = view;
    if (tab == "tribe") ui.nav.tribe_view = view;
  }
  ui._scroll = 0;
  // All four lists are asked for whatever the tab, so the caller has to leave time for the answers
  // before taking a picture.
  for (const char* k : {"tribe", "board", "tribes", "suggest"}) Social::refresh(k);
}

struct View {
  const char *tab, *view, *file;
};
// Tab and view go to show_social as they stand. The first row's view is empty because show_social
// reads no view for the "global" tab.
constexpr View VIEWS[] = {
    {"global", "", "live_global.png"},
    {"friends", "list", "live_friends.png"},
    {"friends", "dm", "live_dm.png"},
    {"tribe", "chat", "live_tribe_chat.png"},
    {"tribe", "members", "live_tribe_members.png"},
    {"tribe", "goals", "live_tribe_goals.png"},
    {"rank", "players", "live_rank.png"},
    {"rank", "tribes", "live_rank_tribes.png"},
};

// Every unit is listed at level 1, but only the starters are allowed. The caller adds "room"
// before connecting, and that decides whether this player joins a room or hosts one.
Json guest_payload(const Player& p) {
  Json levels = Json::object();
  for (const auto& id : Profile::unit_ids()) levels[id] = 1;
  Json allowed = Json::array();
  for (auto id : Profile::STARTERS) allowed.push_back(std::string(id));
  return Json{{"name", p.name}, {"avatar", "tajir"}, {"levels", levels}, {"allowed", allowed}, {"bot_level", 1},
              {"token", p.token}};
}

}  // namespace

// Reads KEY=value lines. Only the first = splits, so " KEY = a=b " gives KEY the value "a=b".
// Lines with no =, or with nothing but blanks before it, are skipped, and a repeated key keeps its
// last value.
std::map<std::string, std::string> read_env_text(std::string_view text) {
  std::map<std::string, std::string> out;
  auto trim = [](std::string_view s) {
    // A piece made only of blanks has no first character to keep and becomes empty; the carriage
    // return in the set copes with Windows line ends.
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
  };
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    // A last line without a newline ends at the end of the text. For "A=1" that is 3, so `from`
    // becomes 4 and the loop stops.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(from, end - from);
    const size_t eq = line.find('=');
    if (eq != std::string_view::npos && eq >= 1) {
      const std::string key = trim(line.substr(0, eq));
      if (!key.empty()) out[key] = trim(line.substr(eq + 1));
    }
    from = end + 1;
  }
  return out;
}

std::map<std::string, std::string> read_live_env() {
  const std::filesystem::path keys = folders::get(folders::Folder::keys);
  // A missing folder or an unreadable file both give an empty map, not an error.
  if (keys.empty()) return {};
  const auto text = files::read_text(keys / "nakama.env");
  return text ? read_env_text(*text) : std::map<std::string, std::string>{};
}

Task run_liveshot(App& app, Harness& h) {
  // Checked before anything is changed or any account is made, so a refusal can quit without
  // cleaning up.
  const std::string refusal = live_guard(Backend::url, Online::url);
  if (!refusal.empty()) {
    h.line(std::string("LIVESHOT refused: ") + refusal);
    h.quit(1);
    co_return;
  }
  // 1. Nothing saved, no transitions, no analytics, the sound left alone.
  Profile::enabled = false;
  Transition::enabled = false;
  app._analytics_off();
  Analytics::enabled = false;
  Profile::audio_locked = true;
  // Must come before the tag is read below, since it fills it, and before the rename, since naming
  // the player lets the backend sign in.
  live_keeps_nothing();
  auto L = std::make_shared<Live>();
  L->base = Backend::url;
  L->server_key = Backend::key;
  // With no such entry, the map's operator[] yields an empty key.
  L->http_key = read_live_env()["HTTP_KEY"];
  L->tag = live_tag();
  // 3. A fresh player named as a knight with a number; named, the backend signs in.
  Profile::reset();
  Profile::data["tutorial_done"] = true;
  Profile::data["intro_seen"] = true;
  const std::string a_name = "فارس" + std::to_string(Rng::unseeded().randi_range(10, 99));
  Profile::rename(a_name);
  // 4. Signed in and the realtime socket open, within 10 s.
  for (int i = 0; i < 200; ++i) {
    LiveBackend* b = dynamic_cast<LiveBackend*>(Backend::me);
    if (LiveBackend::account_state == "ready" && b && b->rt && b->rt->state() == "open") break;
    co_await h._wait(0.05);
  }
  L->a_user = LiveBackend::user;
  h.line("LIVESHOT signed in: " + tf(!L->a_user.empty()));

  // ---- the social scene
  const std::string t2 = L->tag.substr(0, 2);
  co_await make_player(h, *L, "d-shot-b-" + L->tag, "سالم" + t2, "tajir", 2, 180, L->b);
  co_await make_player(h, *L, "d-shot-c-" + L->tag, "نادر" + t2, "hakeem", 4, 90, L->c);
  for (int i = 0; i < 3; ++i)
    co_await server_rpc(h, *L, "match_result",
                        body_result(qv::format("shot-%s-a%d", L->tag, i), L->a_user, 1, 120, a_stats()));
  // The count matches the three results just posted, each under its own match id (a0, a1, a2).
  if (Backend::me) Backend::me->expect_matches(3);
  // Nakama makes two players friends once each has added the other. The second player's request is
  // answered below, while the third's is left open, so the friends list has both a friend and a
  // pending request.
  co_await call(h, *L, "POST", "/v2/friend?ids=" + L->a_user, L->b.token, Json(), false);
  co_await h._wait(0.5);
  co_await me_api(h, "POST", "/v2/friend?ids=" + L->b.user);
  co_await call(h, *L, "POST", "/v2/friend?ids=" + L->a_user, L->c.token, Json(), false);
  co_await social(h, *L, L->b.token, chat("global", "السلام عليكم يا أهل الواحة!"));
  co_await social(h, *L, L->c.token, chat("global", "وعليكم السلام، هل من أحد يلعب الآن؟"));
  co_await h._wait(1.6);
  co_await social(h, *L, L->b.token, chat(L->a_user, "ما رأيك في مباراة معًا؟"));
  co_await me_social(h, chat("global", "أنا جاهز، هيا بنا!"), false);
  co_await h._wait(1.6);
  co_await social(h, *L, L->b.token, chat("global", "إلى المعركة جميعًا 💪"));
  co_await me_social(h, body_tribe("صقور" + L->tag.substr(0, 3)), true);
  // The tribe's id comes from the game's own profile, so it can be read only after the founding
  // call has been waited for. The third player must then join with it before chatting to "tribe"
  // or asking for a card.
  const std::string tribe = json_str(Profile::data, "tribe");
  co_await social(h, *L, L->c.token, body_join(tribe));
  co_await h._wait(1.6);
  co_await social(h, *L, L->c.token, chat("tribe", "مرحبًا بكم، أنا عضو جديد في القبيلة!"));
  co_await social(h, *L, L->c.token, body_ask());

  // ---- the screens
  app._show_menu();
  co_await h._wait(2.5);
  MenuUi* ui = app._lobby_ui();
  if (ui) {
    ui->_close();
    ui->_open("social");
  }
  for (size_t k = 0; k < std::size(VIEWS); ++k) {
    const View& v = VIEWS[k];
    // The lobby is fetched again after each wait instead of keeping the old pointer, which might
    // no longer be valid. With no lobby, the picture is still taken.
    ui = app._lobby_ui();
    if (ui) {
      // Chosen before the panel is shown, so the direct-message view opens on the player who wrote
      // to this one earlier.
      if (std::string_view(v.tab) == "friends") ui->social.dm_with = L->b.user;
      show_social(*ui, v.tab, v.view);
    }
    // Gives the lists requested by show_social time to arrive and be drawn.
    co_await h._wait(2.5);
    co_await h._save(v.file);
  }
  ui = app._lobby_ui();
  if (ui) {
    ui->_close();
    ui->player._view_player(L->b.user, L->b.name, "tajir", 30, "");
  }
  co_await h._wait(2.0);
  co_await h._save("live_card.png");
  ui = app._lobby_ui();
  if (ui) ui->_close();

  // ---- the rooms, with a match server
  if (Online::enabled()) {
    // The second player's own realtime connection, held open through both room scenes and shut
    // before it is taken off the app.
    auto rt = std::make_shared<Realtime>();
    app.add_child(rt);
    rt->open(L->base, L->b.token);
    co_await h._wait(2.0);
    ui = app._lobby_ui();
    if (ui) {
      show_social(*ui, "friends", "list");
      ui->party._open_room();
    } else {
      Social::open_room();
    }
    co_await h._wait(1.5);
    Social::invite(L->b.user);
    co_await h._wait(0.8);
    // Read only after the wait, once the room has had time to get its code. The guest below joins
    // with that same code.
    const std::string code = json_str(Social::room, "code");
    Json join = guest_payload(L->b);
    join["room"] = room_of(code, false);
    {
      // First scene: the game's own player hosts and the second player comes in as a guest on a
      // direct match-server connection.
      auto guest = std::make_unique<NetClient>(Online::url, join);
      guest->open();
      co_await run_client(h, guest.get(), 3.0);
      co_await h._save("live_room.png");
      guest->close();
    }
    ui = app._lobby_ui();
    if (ui)
      ui->room._room_back();
    else
      Social::close_room();
    co_await h._wait(1.0);
    // Second scene, with the roles swapped: the second player hosts under a code made from the
    // tag, such as "shota3f09c", and the game's own player arrives by invitation.
    const std::string own = "shot" + L->tag;
    Json host = guest_payload(L->b);
    host["room"] = room_of(own, true);
    auto b_room = std::make_unique<NetClient>(Online::url, host);
    b_room->open();
    co_await run_client(h, b_room.get(), 2.0);
    co_await social(h, *L, L->b.token, body_invite(L->a_user, own));
    // The host's connection is polled while the invitation travels through the backend, so the
    // room stays served until it is accepted.
    co_await run_client(h, b_room.get(), 1.0);
    co_await h._save("live_invite.png");
    // Takes the first invitation in the list, then leaves three seconds for the join before the
    // host orders the start.
    Social::accept_invite(0);
    co_await run_client(h, b_room.get(), 3.0);
    co_await h._save("live_room_wait.png");
    const std::vector<uint8_t> order = start_order();
    b_room->send(order);
    // Keeps the host polled for seven seconds after the start order, so that the picture can show
    // the match under way.
    co_await run_client(h, b_room.get(), 7.0);
    co_await h._save("live_room_match.png");
    b_room->close();
    rt->shut();
    app.remove_child(rt.get());
  }

  // Awaited before quitting, so the accounts are removed while the loop that carries the requests
  // is still running.
  co_await clean_up(h, *L);
  h.line("LIVESHOT done");
  h.quit(0);
}

}  // namespace qv::dev
