// Arena battles and private rooms: opening the arena screen from the lobby, a
// party launch, a returning match or the developer's --arena, its wiring,
// and the private room's connection to the match server.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "app/app.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/arena_rank.hpp"
#include "game/lobby_rules.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/net_client.hpp"
#include "net/online.hpp"
#include "net/proto.hpp"
#include "sim/brawl.hpp"
#include "sim/map_data.hpp"
#include "text/text.hpp"
#include "view/arena/arena_view.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/screen_kinds.hpp"

namespace qv {

namespace {

constexpr const char* kTag = "APP";
constexpr std::array<std::string_view, 3> kKinds = {"gems", "last", "duo"};

bool a_kind(std::string_view m) { return std::find(kKinds.begin(), kKinds.end(), m) != kKinds.end(); }

bool a_ground(std::string_view g) {
  return std::find(Brawl::LAST_MAPS.begin(), Brawl::LAST_MAPS.end(), g) != Brawl::LAST_MAPS.end() ||
         std::find(MapData::ARENAS.begin(), MapData::ARENAS.end(), g) != MapData::ARENAS.end();
}

}  // namespace

ArenaView* App::_arena() const { return dynamic_cast<ArenaView*>(_screen.get()); }

std::string App::_arena_url(const std::string& mode) const {
  const std::string kind = mode == "duo" ? std::string("last") : mode;
  const int i = MenuBattle::_battle_index(kind);
  if (i < 0 || !lobby::BATTLE_ONLINE[size_t(i)]) return "";
  if (_has("--autoplay") || !_online_match()) return "";
  return Online::url;
}

void App::_arena_wire(ArenaView& screen) {
  screen.net_url = _arena_url(screen.mode);
  screen.connect = seams.connect;
  screen.analytics = [this](std::string_view name, const Json& props) { _log_event(name, props); };
  ArenaView* s = &screen;  // the screen emits its own signals: it outlives every call below
  screen.back_to_menu.connect([this] {
    _forget_match();
    _show_menu();
  });
  screen.play_again.connect([this, s] {
    _forget_match();
    if (s->online() && _party_again(s->mode)) return;
    _open_arena_again(s->hero_id, s->mode);
  });
  screen.need_update.connect([this] {
    _show_menu();
    _after(LOBBY_WAIT, [this] {
      if (MenuUi* ui = _lobby_ui()) ui->_open("update");
    });
  });
  screen.net_started.connect([this](NetClient* c) {
    if (c) _note_match(*c);
  });
}

void App::_open_arena(const std::string& hero, const std::string& mode) {
  // The lobby's arena entries stay locked until the screen kinds hold the
  // arena; the developer's --arena opens it already.
  if (!ScreenKinds::exists("arena") && !_has("--arena")) {
    log::line(kTag, "arena battle " + mode + (hero.empty() ? std::string() : " with " + hero) +
                        " asked for: no arena screen yet");
    return;
  }
  if (seams.presence) seams.presence(true);
  // With --autoplay every knight is a bot, the player's too: it picks its
  // own hero rather than waiting at the pick for a tap.
  std::string pick = hero;
  if (pick.empty() && _has("--autoplay") && Brawl::KITS.size() > 0)
    pick = std::string(Brawl::KITS.at(size_t(Rng::unseeded().randi_range(0, int64_t(Brawl::KITS.size()) - 1))).id);
  _transition([this, hero = pick, mode] {
    std::shared_ptr<ArenaView> av = seams.arena ? seams.arena() : std::make_shared<ArenaView>();
    if (!av) return;
    av->hero_id = hero;
    const std::string asked = _arg_value("--mode");
    av->mode = asked == "last" || asked == "duo" ? asked : std::string("gems");
    if (a_kind(mode)) {
      av->mode = mode;
      av->chosen = true;
    }
    if (const std::string g = _arg_value("--ground"); !g.empty()) {
      if (a_ground(g))
        av->arena = g;
      else
        log::line(kTag, "unknown arena ground \"" + g + "\": the usual choice");
    }
    av->demo = _has("--autoplay");
    if (const std::string t = _arg_value("--twist"); !t.empty()) av->twist_ask = t;
    if (const std::string d = _arg_value("--day"); !d.empty()) {
      int64_t n = 0;
      if (ArenaRank::day_number(d, &n))
        ArenaRank::fake_day = d;
      else
        log::line(kTag, "--day wants a date like 2026-03-07, not \"" + d + "\"");
    }
    if (const std::string v = _arg_value("--speed"); !v.empty()) {
      double sp = 0.0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), sp);
      if (ec == std::errc() && end == v.data() + v.size() && std::isfinite(sp) && sp > 0.0) av->speed = sp;
    }
    _arena_wire(*av);
    _log_event("arena_open", Json{{"mode", av->mode}, {"hero", av->hero_id}});
    _swap(av);
  });
}

void App::_open_arena_again(const std::string& hero, const std::string& mode) {
  _transition([this, hero, mode] {
    std::shared_ptr<ArenaView> av = seams.arena ? seams.arena() : std::make_shared<ArenaView>();
    if (!av) return;
    av->hero_id = hero;
    av->mode = mode;
    av->chosen = true;
    _arena_wire(*av);
    _swap(av);
  });
}

void App::_begin_net_arena(std::unique_ptr<NetClient> conn) {
  std::shared_ptr<ArenaView> av = seams.arena ? seams.arena() : std::make_shared<ArenaView>();
  if (!av) {
    conn->drop();
    _old_nets.push_back(std::move(conn));
    return;
  }
  const std::string battle = json_str(conn->start, "battle", "gems");
  av->mode = a_kind(battle) ? battle : std::string("gems");
  av->chosen = true;
  av->net = conn.get();
  _arena_wire(*av);
  if (seams.presence) seams.presence(true);
  _swap(av);
  _screen_net = std::move(conn);
}

// ---- private rooms ---------------------------------------------------------------------

void App::_tick_room(double dt) {
  // 1. Only the live social world has rooms on the match server.
  if (!Social::live() || Online::url.empty()) return;
  // 2.
  const Json& room = Social::room;
  const bool hosting = room.is_object() && !json_str(room, "code").empty();
  const bool joining = Social::joining.is_object() && !Social::joining.empty();
  // 3. A room asked for: its connection, unless a search holds the match server.
  if (!_room) {
    if ((hosting || joining) && !_mm && seams.connect) {
      Json join = Online::join_payload();
      join["room"] = hosting ? Json{{"code", json_str(room, "code")}, {"host", true}}
                             : Json{{"code", json_str(Social::joining, "code")}};
      _room = seams.connect(Online::url, join);
      if (_room) {
        _room->open();
        if (joining && !hosting)
          if (MenuUi* ui = _lobby_ui()) ui->searching = _room.get();
      }
    }
    return;
  }
  // 4.
  _room->poll(dt);
  Social::room_in.clear();
  for (const Json& p : json_list(_room->room, "players"))
    if (std::string u = json_str(p, "user"); !u.empty()) Social::room_in.push_back(u);
  const std::string state = _room->state;
  // 5. The match began: the room's connection becomes the search's.
  if (state == "playing") {
    if (MenuUi* ui = _lobby_ui(); ui && ui->searching == _room.get()) ui->searching = nullptr;
    Social::close_room();
    Social::joining = Json::object();
    _mm = std::move(_room);
    if (MenuUi* ui = _lobby_ui()) ui->searching = nullptr;
    return;  // the matchmaking rules enter it under a transition once none runs
  }
  // 6. Refused or lost: the room is given up and the player told why.
  if (state == "failed") {
    const std::string error = _room->error;
    if (MenuUi* ui = _lobby_ui(); ui && ui->searching == _room.get()) ui->searching = nullptr;
    _room->drop();
    _old_nets.push_back(std::move(_room));
    Social::close_room();
    Social::joining = Json::object();
    Social::room_in.clear();
    if (MenuUi* ui = _lobby_ui()) {
      ui->searching = nullptr;
      if (error == "version") {
        ui->_open("update");
      } else {
        const char* key = error == "room_closed" ? "cg_room_closed"
                          : error == "no_room"   ? "cg_no_room"
                          : error == "full"      ? "cg_room_full"
                                                 : "net_offline";
        ui->_say(std::string(T::t(key)));
      }
    }
    log::line(kTag, "the private room ended: " + (error.empty() ? std::string("unknown") : error));
    return;
  }
  // 7. The host's start order, once, while the room is queued.
  if (hosting && json_bool(room, "start") && state == "queued") {
    Social::room.erase("start");
    const Json order{{"map", json_str(room, "map", "random")},
                     {"mod", json_str(room, "mod", "random")},
                     {"squads", json_int(room, "squads", 10)},
                     {"big", json_bool(room, "big")}};
    const std::vector<uint8_t> msg = NetProto::json_msg(NetProto::C_START, order);
    _room->send(msg);
    return;
  }
  // 8. Neither hosting nor joining any more: goodbye to the server.
  if (!hosting && !joining) {
    _room->close();
    _old_nets.push_back(std::move(_room));
    Social::room_in.clear();
  }
}

}  // namespace qv
