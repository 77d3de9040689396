// The lobby shots: a sample player, the state words laid over it before the
// lobby is built, then the capture. The first scene that saves its own
// pictures ends the mode; without one the lobby as it stands is saved.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <cmath>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/dev/dev.hpp"
#include "core/args.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "core/clock.hpp"
#include "game/backend.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "game/streak.hpp"
#include "net/backend.hpp"
#include "net/contact.hpp"
#include "net/mini_daily.hpp"
#include "net/news.hpp"
#include "net/party.hpp"
#include "net/trail_net.hpp"
#include "game/style_rules.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "view/battle/match_view.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/menu/yard.hpp"

namespace qv::dev {

// --wear=<ids>: each style id of a known kind owned and worn in its kind's slot.
void _wear_style(std::string_view ids) {
  // The lines below write into the style record, so data that is no object or has no "v" is reset
  // to a usable save first.
  if (!Profile::data.is_object() || !Profile::data.contains("v")) Profile::reset();
  while (!ids.empty()) {
    // For "a,b" the first turn takes "a" and leaves "b"; the second finds no comma, takes "b"
    // whole and leaves an empty view, which ends the loop. The npos case is split off because npos
    // + 1 wraps to 0 and the same id would come round for good.
    const size_t comma = ids.find(',');
    const std::string id(ids.substr(0, comma));
    ids = comma == std::string_view::npos ? std::string_view() : ids.substr(comma + 1);
    const std::string_view kind = StyleRules::kind_of(id);
    if (kind.empty()) {
      log::line("DEV", "--wear: no style \"" + id.substr(0, 40) + "\"");
      // An unknown id is only reported; the ids after it in the list are still worn.
      continue;
    }
    // A missing "own" comes back from operator[] as null, so it is made an array before it is
    // searched or pushed to.
    Json& own = Profile::style()["own"];
    if (!own.is_array()) own = Json::array();
    // The id is added only when it is not there yet, so naming a style twice does not list it
    // twice.
    if (std::find(own.begin(), own.end(), Json(id)) == own.end()) own.push_back(id);
    Profile::wear_style(kind, id);
  }
}

// --season=<points>[:<claimed>[:<season id>[:last]]].
void _season_set(std::string_view spec) {
  // The first part is read without a size check, here and by the other colon words, so colon_parts
  // has to give at least one part even for an empty value.
  const std::vector<std::string> parts = colon_parts(spec);
  int64_t pts = 0, claimed = 0;
  // Refused points return before anything is written, so the season stays as it was.
  if (!parse_int(parts[0], pts) || pts < 0) {
    log::line("DEV", "--season wants points first, not \"" + parts[0].substr(0, 20) + "\"");
    return;
  }
  // A claimed count that does not parse falls back to 0 rather than refusing the word; the points
  // still count.
  if (parts.size() > 1 && !parse_int(parts[1], claimed)) claimed = 0;
  Json& s = Profile::season();
  // An empty third part keeps the current month, so "120:3::last" sets 120 points with 3 claimed
  // in this month's season and adds a past one.
  s["id"] = parts.size() > 2 && !parts[2].empty() ? parts[2] : Profile::season_month();
  s["pts"] = pts;
  // Limits the count to 0..999: -5 is stored as 0 and 1200 as 999.
  s["claimed"] = std::clamp<int64_t>(claimed, 0, 999);
  if (parts.size() > 3 && parts[3] == "last") {
    // The past season's reward is taken from the front of the title order, so it names a title
    // that exists; with no titles the list stays empty.
    const std::span<const StyleRules::Item> titles = StyleRules::order("title");
    Json items = Json::array();
    if (!titles.empty()) items.push_back(std::string(titles.front().id));
    s["last"] = Json{{"id", "2026-10"}, {"theme", "caravan"}, {"steps", 4}, {"coins", 290}, {"chests", 1},
                     {"items", items}};
  }
}

namespace {

// Steps of the trophy road the trophies reach.
int64_t road_reachable(int64_t trophies) {
  // Counts over the whole road without stopping at the first step out of reach, so the result does
  // not rest on the steps being sorted. A step at exactly the given trophies counts as reached.
  int64_t n = 0;
  for (const Profile::RoadStep& s : Profile::ROAD)
    if (s.at <= trophies) ++n;
  return n;
}

// A flag given at all, with or without a value ("--tribes=" counts).
bool present(const App& app, std::string_view flag) {
  // Matches the bare flag or the flag followed directly by '=', so "--perksx" is not taken for
  // "--perks". The size test comes before the index, which keeps a[flag.size()] inside the string.
  for (const std::string& a : app._args)
    if (a == flag || (a.size() > flag.size() && a.compare(0, flag.size(), flag) == 0 && a[flag.size()] == '='))
      return true;
  return false;
}

// Shortens a value that is quoted back in a printed line to 24 bytes, so a long argument cannot
// swamp the message.
std::string cut(const std::string& s) { return s.substr(0, 24); }

// Sample people of the Majlis, Arabic and English.
struct Person {
  // The pointers are to string literals, so a Person can be copied freely and owns nothing. The
  // face goes into the records as "f".
  const char *ar, *en, *face;
  int trophies;
};
// The order matters, as other code picks people by index: 0 holds the message thread, 1 and 4 raid
// the trail, 1 sends the party invite, and 2 to 4 talk in the global chat.
constexpr Person FRIENDS[] = {{"لينا", "Lina", "sayyaf", 820},  {"عمر", "Omar", "rami", 640},
                              {"زياد", "Zaid", "sayyaf", 1210}, {"هند", "Hind", "rami", 930},
                              {"فهد", "Fahad", "sayyaf", 455},  {"سلمى", "Salma", "rami", 1020}};
// Kept apart from FRIENDS so that the request comes from someone who has not been befriended.
constexpr Person ASKER = {"ماجد", "Majid", "sayyaf", 410};

// The name also serves as the person's id in invites, blocks and message threads, so one run has
// to use the same language throughout or the lookups miss.
std::string name_of(const Person& p, bool english) { return english ? p.en : p.ar; }

// Six friends, a friend request and a direct-message thread with the first.
void sample_friends(bool english) {
  // Reset comes before the sample is written, so the people and messages below are laid over a
  // fresh store.
  Social::reset();
  Social::events.clear();
  Profile::data["chat_ok"] = true;
  for (const Person& p : FRIENDS) Social::_befriend(name_of(p, english), p.face, p.trophies);
  // Assigned whole, not appended, so there is exactly one request whatever the store held.
  Social::store()["freq_in"] =
      Json::array({Json{{"n", name_of(ASKER, english)}, {"f", ASKER.face}, {"t", ASKER.trophies}}});
  // The thread's key is "dm:" plus the friend's name, for instance "dm:Lina". The "--fview=dm"
  // scene opens the thread by the same name in the same language.
  const std::string first = name_of(FRIENDS[0], english), me = Profile::display_name();
  const std::string dm = "dm:" + first;
  // The three messages are pushed in the order they should read; "me" tells the player's own line
  // from the friend's.
  Social::_push(dm, Json{{"n", first},
                         {"f", FRIENDS[0].face},
                         {"t", english ? "Ready for a match?" : "جاهزة للمباراة؟"},
                         {"me", false}});
  Social::_push(dm, Json{{"n", me}, {"f", "sayyaf"}, {"t", english ? "Give me a minute" : "دقيقة وأكون معك"}, {"me", true}});
  Social::_push(dm, Json{{"n", first},
                         {"f", FRIENDS[0].face},
                         {"t", english ? "I'll open a room for us" : "سأفتح غرفة لنا"},
                         {"me", false}});
  // Cleared last, after the befriending and the messages, so nothing left pending by those calls
  // is carried into the capture.
  Social::pending.clear();
}

// The first `n` sample friends invited into the room, each ready in a moment.
void invite_friends(size_t n, bool english) {
  // The reference points into the shared room record, so the pushes below change the room itself;
  // a missing list is made an array first.
  Json& l = Social::room["invited"];
  if (!l.is_array()) l = Json::array();
  // Stops at the shorter of n and the sample list, so a larger n invites the six there are and no
  // more.
  for (size_t i = 0; i < n && i < std::size(FRIENDS); ++i) {
    const std::string id = name_of(FRIENDS[i], english);
    // The waits are staggered: 0.4 for the first, 0.7 for the second, up to 1.9 for the sixth, so
    // friends turn ready one after another.
    l.push_back(Json{{"id", id}, {"n", id}, {"f", FRIENDS[i].face}, {"wait", 0.4 + 0.3 * double(i)}});
  }
}

const char* yes_no(bool b) { return b ? "yes" : "no"; }

// A backend that is only its state: the account card and the chest's wait
// read it; it sends nothing. Its address is a loopback port nothing listens
// on, so a call that got past it would fail at once on this machine.
class PlaceholderBackend final : public Backend {
 public:
  explicit PlaceholderBackend(std::string state) : state_(std::move(state)) {}
  std::string state() const override { return state_; }
  // Only the "ready" state has a user; in other states such as "offline" and "signing_in" the id
  // is empty.
  std::string user_id() const override { return state_ == "ready" ? "sample-user" : ""; }
  // Answers inside the call itself, so a caller's callback has run by the time social() returns.
  // An empty callback is accepted and skipped.
  void social(const Json& /*body*/, bool /*ordered*/, Done done) override {
    if (done) done(offline_answer());
  }
  // Moves are dropped without an answer.
  void act(const Json& /*move*/) override {}

 private:
  // Set once by the constructor and never changed, so the account card shows the same state for
  // the whole run.
  std::string state_;
};

// A loopback port free a moment ago (bound, then let go); 9 (discard) when
// none can be had.
int closed_port() {
  // Needs no connection: a socket is opened only to have the system pick a port, then closed
  // again.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 9;
  // Zeroed, so the port is 0, which asks the system to choose a free one at bind.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 9;
  // bind has to succeed before getsockname can tell which port was chosen. If either fails, the
  // port keeps its starting value of 9.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

// Puts a placeholder backend in the given state for the rest of the mode.
void placeholder_backend(Harness& h, const std::string& state) {
  // Held by a shared pointer that the closing step below copies, so the object outlives this
  // function and lasts until the mode ends.
  auto session = std::make_shared<PlaceholderBackend>(state);
  // The old backend, address, key and code are noted before anything is overwritten, since the
  // closing step has to put them back.
  Backend* before = Backend::me;
  const std::string url = Backend::url, key = Backend::key, code = LiveBackend::code;
  Backend::url = "http://127.0.0.1:" + std::to_string(closed_port());
  Backend::key = "placeholder";
  LiveBackend::code = "QV7K-M2PA-9XTR";  // a sample restore code
  // Attached after the address, key and code are in place, so nothing sees the new backend with
  // the old settings.
  session->attach();
  // Captures by copy because the locals are gone when it runs. It detaches first and then sets
  // Backend::me, so the former backend is what remains whatever detach leaves there.
  h.at_end.push_back([session, before, url, key, code] {
    session->detach();
    Backend::me = before;
    Backend::url = url;
    Backend::key = key;
    LiveBackend::code = code;
  });
}

// A sample trail on chapter 2: best stages 20, 13 and 0, one chapter cleared,
// 9 runs, 31 pass points with one step claimed, one piece short of the first
// captive, two raids; the trail page's own words over it.
void sample_trail(App& app, MenuUi& ui, bool english) {
  // A reference into the save: the writes below go to the player's own trail record, which
  // trail_state reads from further down.
  Json& t = Profile::trail();
  t["cleared"] = 1;
  t["best"] = Json::array({20, 13, 0});
  t["runs"] = 9;
  t["pass"] = 31;
  t["pass_claimed"] = 1;
  // The captive of the open chapter, the first not yet freed.
  if (const std::string captive = Profile::trail_captive(2); !captive.empty())
    t["pieces"][captive] = std::max(0, Profile::trail_need(captive) - 1);
  // Built after the record is filled in, so it carries the new values. The raids and held coins
  // are added to this copy only and do not enter the save.
  Json s = Profile::trail_state(clock::unix_now());
  s["trail"]["raids"] = Json::array({Json{{"by", name_of(FRIENDS[1], english)}},
                                     Json{{"by", name_of(FRIENDS[4], english)}, {"back", true}}});
  if (app._has("--held")) {
    s["trail"]["held"] = 3;
    s["trail"]["held_coins"] = 90;
  }
  TrailNet::state = s;
  // Chapter 2 fits the one chapter cleared above: it is the next one open.
  ui.nav.trail_ch = 2;
  ui.trail.raids = app._has("--raids");
  if (app._has("--warn")) {
    // The warning is stamped with the lobby's own clock, so its age counts from this moment.
    ui.trail.warn = 2;
    ui.trail.warn_t = ui._clock;
  }
  // The run's result, shared by each form of what was given below.
  const Json result{{"chapter", 2}, {"stage", 14}};
  // "--given=practice" and "--given=later" store that word as a true entry with the result. The
  // bare flag or another value stores coins, a chest and a piece instead.
  const std::string given = app._arg_value("--given");
  if (given == "practice" || given == "later")
    TrailNet::given = Json{{given, true}, {"result", result}};
  else if (app._has("--given") || !given.empty())
    TrailNet::given = Json{{"coins", 420}, {"chest", 4}, {"piece", 1}, {"result", result}};
  // Values other than "on" and "off" are passed over without a line.
  if (const std::string counts = app._arg_value("--counts"); counts == "on" || counts == "off") TrailNet::shown = counts;
}

// The lobby's words of the capture, in argument order, over the lobby on
// show. The picture's name ("00_menu.png" unless a panel or a card names
// it); "" after a word that ends the mode (its line printed).
std::string lobby_words(App& app, Harness& h, MenuUi& ui, bool english, double& wait) {
  // A reference to the live save, so a word's change is there for the words that follow it.
  Json& d = Profile::data;
  std::string picture = "00_menu.png";
  // Only prints. Each caller decides whether to go on to the next word; a bad value here does not
  // end the mode by itself.
  const auto bad = [&h](std::string_view flag, const std::string& v, std::string_view wants) {
    h.line("lobbyshot: " + std::string(flag) + " wants " + std::string(wants) + ", not \"" + cut(v) + "\"");
  };
  const auto fighter_ok = [&](std::string_view flag, const std::string& id) {
    if (Defs::UNITS.has(id)) return true;
    bad(flag, id, "a fighter id");
    return false;
  };
  // Not one of the sample friends, so the card opened by "--other" or "--report" is that of a
  // stranger.
  const Person other = {"نورة", "Noura", "rami", 730};
  // -1 stands for not given, since 0 is accepted as an id. Both are held until the loop is done
  // and applied last.
  int64_t news_id = -1, thread = -1;
  for (const std::string& a : app._args) {
    // Splits at the first '=' only: "--herolv=a:5:20" gives the flag "--herolv", the value
    // "a:5:20" and the parts "a", "5" and "20". Without '=' the whole argument is the flag and the
    // value is empty.
    const size_t eq = a.find('=');
    const std::string flag = a.substr(0, eq), v = eq == std::string::npos ? std::string() : a.substr(eq + 1);
    const std::vector<std::string> p = colon_parts(v);
    int64_t n = 0;
    if (flag == "--loginday") {
      // The upper bound comes from the length of the login table.
      if (!(parse_int(v, n) && n >= 1 && n <= int64_t(Profile::LOGIN.size()))) {
        bad(flag, v, "a day from 1 to 7");
        continue;
      }
      // The day is left unclaimed, so its reward can still be taken in the picture.
      Json& login = d["login"];
      login["day"] = n;
      login["claimed"] = false;
      ui._login_offered = true;  // shown when its panel is asked for, not at once
    } else if (flag == "--dailyfake") {
      // Set before the refresh, so that the refresh already finds the made-up board asked for.
      MiniDaily::fake_board = true;
      MiniDaily::refresh();
    } else if (flag == "--herolv") {
      // The fighter is checked first, because the write further down would otherwise add a record
      // under an unknown id.
      if (!fighter_ok(flag, p[0])) continue;
      int64_t level = 1, copies = 0;
      // The level is required and must lie from 1 to the top level; a bad level leaves the fighter
      // untouched.
      if (p.size() < 2 || !parse_int(p[1], level) || level < 1 || level > Profile::max_level()) {
        bad(flag, v, "fighter:level[:copies]");
        continue;
      }
      // Copies are optional: a value that does not parse or is negative counts as 0, and the level
      // is still set.
      if (p.size() > 2 && !(parse_int(p[2], copies) && copies >= 0)) copies = 0;
      Json& f = d["fighters"][p[0]];
      // A fighter the save does not hold yet gets a full record first, so the fields not set here
      // exist too.
      if (!f.is_object()) f = Profile::fighter_record(true);
      f["unlocked"] = true;
      f["level"] = level;
      f["copies"] = copies;
    } else if (flag == "--skinday") {
      std::string f, skin;
      if (!Profile::skin_key_parts(v, f, skin)) {
        bad(flag, v, "fighter/skin");
        continue;
      }
      // Stored with today's date beside the key, so the feature belongs to the day of the run.
      d["skin_feature"] = Json{{"key", v}, {"date", Profile::today()}};
    } else if (flag == "--storex") {
      double x = 0;
      // Infinity would pass the test for 0 or more, so the finite test is what keeps it out of the
      // shelf position.
      if (parse_real(v, x) && std::isfinite(x) && x >= 0) ui.shop.x = float(x);
      else bad(flag, v, "a shelf position");
    } else if (flag == "--pearls") {
      if (parse_int(v, n) && n >= 0) d["pearls"] = n;
      else bad(flag, v, "a count");
    } else if (flag == "--styletab") {
      // A kind with no styles in its order is treated as unknown, which makes the empty list the
      // validity test.
      if (StyleRules::order(v).empty()) {
        bad(flag, v, "a style kind");
        continue;
      }
      ui.nav.style_tab = v;
    } else if (flag == "--own") {
      // Takes fighter:skin with an optional third part. Fewer than two parts are skipped without a
      // line.
      if (p.size() < 2 || !fighter_ok(flag, p[0])) continue;
      Json& own = d["skins"][p[0]]["own"];
      if (!own.is_array()) own = Json::array();
      if (std::find(own.begin(), own.end(), Json(p[1])) == own.end()) own.push_back(p[1]);
      // The third part's text does not matter; its presence alone has the skin worn as well as
      // owned.
      if (p.size() > 2) Profile::wear_skin(p[0], p[1]);
    } else if (flag == "--fighter") {
      if (!fighter_ok(flag, v)) continue;
      // Uses present() and not the value, so that "--skins" with no skin named still opens the
      // skins.
      const bool skins = present(app, "--skins");
      ui.fighters._open_fighter(v, skins ? 1 : 0);
      if (skins) ui.nav.skin_pick = app._arg_value("--skins");
      // Perks, power and trait exclude one another, and the first of them given in that order
      // wins. "--perks=3" asks for "perk2", and "--perks=0" is raised to step 1, which is "perk0".
      if (present(app, "--perks")) {
        int64_t step = 1;
        if (const std::string k = app._arg_value("--perks"); !k.empty() && !parse_int(k, step)) step = 1;
        // Counted from 1 here, from 0 on the perk road.
        ui.fighter_page.info =
            "perk" + std::to_string(std::clamp<int64_t>(step, 1, int64_t(Defs::PERK_LEVELS.size())) - 1);
      } else if (app._has("--power")) {
        ui.fighter_page.info = "power";
      } else if (app._has("--trait")) {
        ui.fighter_page.info = "trait";
      }
      // Each word that names a picture replaces the name set by an earlier one, so the last one in
      // the arguments decides.
      picture = "00_fighter_" + v + ".png";
      wait = 3.0;
    } else if (flag == "--offers") {
      // Each skin key's offer open for 40 hours from now.
      Json& offers = d["skin_offers"];
      if (!offers.is_object()) offers = Json::object();
      // Walks the comma list as _wear_style does; a bad key is reported and the remaining keys
      // still get their offers.
      for (std::string_view rest = v; !rest.empty();) {
        const size_t comma = rest.find(',');
        const std::string key(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        std::string f, skin;
        if (Profile::skin_key_parts(key, f, skin))
          offers[key] = clock::unix_now() + 40 * 3600;
        else
          bad(flag, key, "fighter/skin keys");
      }
    } else if (flag == "--newsid") {
      if (parse_int(v, n) && n >= 0) news_id = n;
      else bad(flag, v, "a post id");
    } else if (flag == "--thread") {
      if (parse_int(v, n) && n >= 0) thread = n;
      else bad(flag, v, "a thread id");
    } else if (flag == "--pieces") {
      int64_t count = 0;
      // A captive that needs no pieces is taken as unknown, so trail_need doubles as the check of
      // the id.
      if (p.size() < 2 || Profile::trail_need(p[0]) <= 0 || !parse_int(p[1], count) || count < 0) {
        bad(flag, v, "captive:count");
        continue;
      }
      Profile::trail()["pieces"][p[0]] = count;
      // Rebuilt after the write, so the trail shows the new count. This replaces the whole state,
      // including what an earlier "--panel=trail" laid over it, so the order of the two words
      // matters.
      TrailNet::state = Profile::trail_state(clock::unix_now());
    } else if (flag == "--settab") {
      if (parse_int(v, n) && n >= 0 && n <= 3) ui.nav.set_tab = int(n);
      else bad(flag, v, "a settings tab from 0 to 3");
    } else if (flag == "--ranktab") {
      // An empty value means the world tab.
      ui.rank._choose_rank_tab(v == "tribes" ? "tribes" : v.empty() ? "world" : v);
    } else if (flag == "--panel") {
      if (!MenuUi::is_panel(v)) {
        h.line("lobbyshot: --panel names no panel: \"" + cut(v) + "\"");
        // The empty name tells run_lobbyshot to quit with 1; the reason has just been printed.
        return "";
      }
      // Sample content goes in before the panel is opened below, so the panel finds it on its
      // first drawing.
      if (v == "news") News::sample();
      if (v == "settings") Contact::sample();
      if (v == "trail") sample_trail(app, ui, english);
      picture = "00_" + v + ".png";
      wait = 3.0;
      if (v == "player" && app._has("--account")) {
        ui._open("player");
        ui.nav.card_view = "account";
        picture = "00_account.png";
      } else if (app._has("--other") || app._has("--report")) {
        // The card is opened in place of the panel named by v, whichever panel that was.
        const std::string id = name_of(other, english);
        // Blocked before the card opens, so the card already finds the person blocked.
        if (app._has("--blockedone")) Social::block(id, Json{{"id", id}, {"n", id}, {"f", other.face}});
        ui.player._view_player(id, id, other.face, other.trophies);
        if (app._has("--report")) ui.nav.card_view = "report";
        picture = app._has("--report") ? "00_report.png" : "00_other.png";
      } else {
        ui._open(v);
      }
      // Comes after the panel is opened, as opening it could otherwise undo the choice of tab.
      if (const std::string tab = app._arg_value("--socialtab"); !tab.empty() && v == "social")
        ui.social._choose_social_tab(tab);
      if (const std::string sheet = app._arg_value("--sheet"); !sheet.empty()) {
        if (!MenuUi::is_sheet(sheet)) {
          h.line("lobbyshot: --sheet names no sheet: \"" + cut(sheet) + "\"");
          return "";
        }
        // The list of blocked people gets two entries before its sheet is opened, so the sheet has
        // something to show.
        if (sheet == "blocked")
          for (const Person& b : {Person{"سامي", "Sami", "sayyaf", 300}, Person{"رنا", "Rana", "rami", 520}}) {
            const std::string id = name_of(b, english);
            Social::block(id, Json{{"id", id}, {"n", id}, {"f", b.face}});
          }
        ui._sheet_open(sheet);
        // Set after the panel's name, so with both given the sheet names the picture.
        picture = "00_sheet_" + sheet + ".png";
      }
    }
  }
  // Opening a panel starts it at its overview: the post and the thread after it.
  if (news_id >= 0) ui.news.id = news_id;
  // Applied after the loop, so "--thread" works whether it stands before or after "--panel".
  if (thread >= 0) ui.contact.open = thread;
  // Only the plain news picture takes the post's id; a name given by a sheet or by a later word is
  // kept.
  if (picture == "00_news.png" && news_id >= 0) picture = qv::format("00_news_%d.png", news_id);
  // Never empty here, and each name ends in ".png"; run_lobbyshot relies on that when it cuts the
  // last four characters to add its tails.
  return picture;
}

}  // namespace

// Each ending pairs h.quit with co_return, so no later scene runs after it: 0 when the pictures
// are done, 1 when a word cannot be met. The lobby may go away while the coroutine waits, so many
// steps ask app for it again after a wait and skip their action when there is none.
Task run_lobbyshot(App& app, Harness& h) {
  // The same pictures on every run: the shows' sparks and the made-up chat
  // from fixed seeds, and frames of a fixed length.
  Rng::unseeded().seed(4242);
  Social::seed_test = 4242;
  // With frames of fixed length, a wait in seconds is the same number of frames on a fast and on a
  // slow machine.
  h.fixed_step = 1.0 / 30.0;
  // 1. A test player.
  Profile::enabled = false;
  // The sample player plays on this device: the save's language and quality
  // (or the flags') over the sample's defaults.
  sample_save();
  // Comes before the quest list is read below, so that the day's quests are there.
  Profile::ensure_daily();
  Profile::claim_login();
  // A reference to Profile::data itself, so it still reads the current save after "--fresh" has
  // filled that object anew.
  Json& d = Profile::data;
  d["trophies"] = 164;
  d["coins"] = 15280;
  d["matches"] = 37;
  d["wins"] = 6;
  d["best"] = 1;
  d["streak"] = 3;
  d["road_claimed"] = 4;
  d["tutorial_done"] = true;
  d["intro_seen"] = true;
  // The first quest is brought to its full goal so it can be claimed; "--stamps" later claims this
  // one.
  if (Json& list = d["quests"]["list"]; list.is_array() && !list.empty()) {
    Json& q = list[0];
    const Profile::QuestRow* row = Profile::quest_row(json_str(q, "id"));
    // The goal is counted in units of per, with a per of 0 read as 1: a goal of 3 with a per of 10
    // needs 30, and with a per of 0 needs 3. A quest without a row keeps its progress.
    if (row) q["progress"] = row->goal * std::max(1, row->per);
  }
  // The sample name in the language the settings chose (none while the name is asked for).
  const bool english = T::lang_locked ? T::lang() == "en" : json_str(Settings::all(), "lang", "ar") == "en";
  // Asking for the restore code is a form of the name prompt, so it switches on ask as well.
  const bool code = app._has("--askcode");
  const bool ask = app._has("--ask") || code;
  // With ask the name stays unset, which is what brings up the name panel awaited later.
  if (!ask) d["name"] = english ? "Layla" : "ليلى";
  // 2. State words, before the lobby is built.
  if (const std::string v = app._arg_value("--hour"); !v.empty()) {
    double hour = 0;
    if (parse_real(v, hour) && hour >= 0 && hour <= 24)
      Menu::hour_test = float(hour);
    else
      h.line("lobbyshot: --hour wants an hour from 0 to 24, not \"" + cut(v) + "\"");
  }
  if (const std::string v = app._arg_value("--trophies"); !v.empty()) {
    int64_t n = 0;
    if (parse_int(v, n) && n >= 0 && n <= 100000) {
      d["trophies"] = n;
      // The peak moves with the trophies, so it is never below the count on show.
      d["peak"] = n;
      // Claimed as far as it goes, one step left to claim.
      d["road_claimed"] = std::max<int64_t>(0, road_reachable(n) - 1);
      // Emptied, so that no chest from the sample save is left over.
      d["chests"] = Json::array();
    } else {
      h.line("lobbyshot: --trophies wants a count, not \"" + cut(v) + "\"");
    }
  }
  if (app._has("--fresh")) {
    // A new player, just past the tutorial, whom the menu guides.
    sample_save();
    Profile::ensure_daily();
    d["tutorial_done"] = true;
    d["intro_seen"] = true;
    int64_t played = 0;
    if (const std::string v = app._arg_value("--played"); !v.empty() && !(parse_int(v, played) && played >= 0)) {
      h.line("lobbyshot: --played wants a count, not \"" + cut(v) + "\"; 0");
      // Set again after the message, since a value such as -3 parses and has already been written
      // into played.
      played = 0;
    }
    d["matches"] = played;
    // The guide is switched on for the new player without "--coach" being given.
    MenuUi::coach_test = true;
    if (const std::string key = app._arg_value("--newkey"); !key.empty()) {
      const auto& order = MenuUi::NEW_ORDER;
      const auto at = std::find(order.begin(), order.end(), key);
      if (at == order.end()) h.line("lobbyshot: --newkey names no feature: \"" + cut(key) + "\"");
      // Marks the features before the named one as already opened, which leaves the named one as
      // the next new thing: with the order a, b, c and the key c, "open_a" and "open_b" are
      // marked. An unknown key marks none.
      for (auto k = order.begin(); k != at && at != order.end(); ++k) Profile::mark_tip("open_" + std::string(*k));
    }
  }
  if (app._has("--coach")) MenuUi::coach_test = true;
  if (const std::string b = app._arg_value("--battle"); !b.empty()) {
    if (MenuBattle::_battle_index(b) >= 0)
      Settings::all()["battle"] = b;  // the player's pick, in memory only
    else
      h.line("lobbyshot: --battle names no battle: \"" + cut(b) + "\"");
  }
  const bool home = app._has("--home");
  if (home) {
    // The sample's 164 trophies plus the 8 won in the match recorded below. It replaces a count
    // given by "--trophies".
    d["trophies"] = 172;
    Profile::last = Json{{"place", 2}, {"trophies", 8}, {"coins", 64}, {"mode", "squad"}};
  }
  // Runs after "--fresh" has laid down its save, so the styles are added to the save that will be
  // shown.
  if (const std::string w = app._arg_value("--wear"); !w.empty()) _wear_style(w);
  if (const std::string v = app._arg_value("--season"); !v.empty()) _season_set(v);
  if (const std::string v = app._arg_value("--league"); !v.empty()) {
    const std::vector<std::string> p = colon_parts(v);
    int64_t tier = 0, place = 9;
    if (!parse_int(p[0], tier) || tier < 0 || tier >= int64_t(Profile::LEAGUES.size())) {
      h.line("lobbyshot: --league wants a tier from 0 to " + std::to_string(Profile::LEAGUES.size() - 1) +
             ", not \"" + cut(p[0]) + "\"");
    } else {
      // The place is optional: left empty or out of 1 to 100 it is 9. "2::Noura" therefore means
      // tier 2, place 9 and the name Noura.
      if (p.size() > 1 && !p[1].empty() && !(parse_int(p[1], place) && place >= 1 && place <= 100)) place = 9;
      League::fake(int(tier), int(place));
      if (p.size() > 2 && !p[2].empty()) {
        // A named player is shown as past the tutorial.
        d["tutorial_done"] = true;
        d["name"] = p[2].substr(0, 40);
      }
    }
  }
  if (const std::string path = app._arg_value("--leaguefile"); !path.empty()) {
    // {"league": the save's record, "view": the league view, "friends": the
    // friends' rows, "name": the player's name, "streak": days}; any part may
    // be left out, but a file that is not such a record fakes nothing.
    const std::optional<std::string> text = files::read_text(path);
    bool ok = false;
    // An unread file gives a null value, and the tests below tell that case from text that is not
    // JSON. The record is const, and reading a key through operator[] on a const value needs the
    // key to exist, hence the contains() tests.
    const Json f = text ? json_parse(*text, &ok) : Json();
    if (!text) {
      h.line("lobbyshot: --leaguefile: no file " + path.substr(0, 120) + "; no league made up");
    } else if (!ok || !f.is_object() || (f.contains("league") && !f["league"].is_object()) ||
               (f.contains("friends") && !f["friends"].is_array())) {
      h.line("lobbyshot: --leaguefile: " + path.substr(0, 120) + " is not a league record; no league made up");
    } else {
      // Reached only when the file has passed the checks, so a refused file changes nothing.
      League::faked = true;
      if (f.contains("league")) d["league"] = f["league"];
      if (f.contains("view")) League::view = f["view"];
      if (f.contains("friends")) League::friends = f["friends"];
      // Stamped as fetched just now, to go with the view and friends put in by hand.
      League::fetched_at = League::now();
      if (const std::string name = json_str(f, "name"); !name.empty()) d["name"] = name.substr(0, 40);
      // -1 stands for no "streak" entry, since 0 is a real streak. The value is capped at 3650
      // before it is narrowed to int.
      if (const int64_t days = json_int(f, "streak", -1); days >= 0) Streak::fake(int(std::min<int64_t>(days, 3650)));
    }
  }
  if (const std::string v = app._arg_value("--streak"); !v.empty()) {
    // "12:risk" means twelve days with the second argument false; without "risk" it is true.
    const std::vector<std::string> p = colon_parts(v);
    int64_t n = 0;
    if (parse_int(p[0], n) && n >= 0 && n <= 3650)
      Streak::fake(int(n), !(p.size() > 1 && p[1] == "risk"));
    else
      h.line("lobbyshot: --streak wants days, not \"" + cut(p[0]) + "\"");
  }
  // Claims each step the trophies reach, so none is left. It stands after "--trophies", which
  // leaves one step open, and after "--home", which sets its own count.
  if (app._has("--roadup")) d["road_claimed"] = road_reachable(json_int(d, "trophies"));
  // A player who has been around: the league's arrival already shown, and
  // with --trophies= the pearls of the leagues they reach paid five hours ago.
  if (app._arg_value("--panel") != "league") d["league_seen"] = Profile::league_reached();
  if (!app._arg_value("--trophies").empty() && json_bool(d, "tutorial_done"))
    Profile::offer_bundles(clock::unix_now() - 5 * 3600);
  // The name set earlier went with the first sample save, so it is written again. Coming after the
  // league words, it also replaces a name they gave.
  if (app._has("--fresh") && !ask) d["name"] = english ? "Layla" : "ليلى";
  if (const std::string v = app._arg_value("--party"); !v.empty()) {
    const std::vector<std::string> p = colon_parts(v);
    int64_t n = 0;
    if (parse_int(p[0], n) && n >= 2 && n <= Party::MAX) {
      // Raises the sample's 37 matches to 40 and leaves a higher count alone.
      d["matches"] = std::max<int64_t>(json_int(d, "matches"), 40);
      std::string kind = "squad";
      if (const std::string b = app._arg_value("--pbattle"); !b.empty()) {
        if (MenuBattle::_battle_index(b) >= 0) {
          // Both the made-up party and the lobby's own pick take this battle, so the two agree. An
          // unknown battle is reported and the party stays with "squad".
          kind = b;
          Settings::all()["battle"] = kind;  // the player's pick, in memory only
        } else {
          h.line("lobbyshot: --pbattle names no battle: \"" + cut(b) + "\"");
        }
      }
      // "3:member" makes a party of three with the second argument false; without "member" it is
      // true.
      Party::fake(int(n), !(p.size() > 1 && p[1] == "member"), kind);
    } else {
      h.line(qv::format("lobbyshot: --party wants a size from 2 to %d, not \"%s\"", Party::MAX, cut(p[0])));
    }
  }
  if (app._has("--partyinvite")) {
    // Stamped an hour ahead: an invite lasts a minute of the wall clock,
    // which a loaded machine's frames lag, and the picture must show it.
    const double now = double(clock::mono_usec()) / 1e6 + 3600.0;
    Social::add_invite(Json{{"party", "sample"},
                            {"code", "sample-code"},
                            {"from", name_of(FRIENDS[1], english)},
                            {"n", name_of(FRIENDS[1], english)},
                            {"f", FRIENDS[1].face},
                            {"battle", "gems"},
                            {"t", now - 1.0}});
  }
  // 3. The lobby.
  app._show_menu();
  // Two frames are let pass for the lobby to come up before it is asked for.
  co_await h._frames(2);
  MenuUi* ui = app._lobby_ui();
  if (!ui) {
    h.line("lobbyshot: no lobby came up");
    h.quit(1);
    co_return;
  }
  // The news and the week's end were shown on an earlier visit.
  ui->_news_offered = ui->_week_offered = true;
  if (const std::string acct = app._arg_value("--acct"); !acct.empty()) {
    if (acct == "ready" || acct == "offline")
      placeholder_backend(h, acct);
    else
      h.line("lobbyshot: --acct wants ready or offline, not \"" + cut(acct) + "\"");
  }

  // 4. The capture: the first scene that saves its own pictures ends the mode.
  if (ask) {
    // Ends when the name panel is up or when the lobby is gone, so the wait does not hang on a
    // missing lobby. The pointer is fetched anew at each check.
    co_await h._until([&app] {
      MenuUi* u = app._lobby_ui();
      return !u || u->_panel == "name";
    });
    if (code) {
      if (MenuUi* u = app._lobby_ui()) {
        // The mode is changed and the old error and text are cleared before the field is set up
        // again, so the prompt starts clean for a code.
        u->_ask_mode = "code";
        u->_ask_error.clear();
        u->_name_edit.clear();
        u->_ask_field();
      }
    }
    const std::string typed = app._arg_value("--asktext");
    // Without text the prompt itself is the picture; with text the field is filled first and saved
    // under another name.
    if (typed.empty()) {
      co_await h._wait(3.0);
      co_await h._save(code ? "00_askcode.png" : "00_ask.png");
      h.quit(0);
      co_return;
    }
    co_await h._wait(0.9);
    if (MenuUi* u = app._lobby_ui()) u->_name_edit.set_text(typed);
    co_await h._save("00_ask_typed.png");
    if (app._has("--askconfirm")) {
      co_await h._frames(2);
      // The picture after the confirm shows whatever the name check makes of the typed text,
      // accepted or refused.
      if (MenuUi* u = app._lobby_ui()) u->names._confirm_name();
      co_await h._save("00_ask_confirmed.png");
    }
    h.quit(0);
    co_return;
  }

  // Words applied one by one in the order given; a panel names the picture.
  double wait = 6.0;
  std::string picture = lobby_words(app, h, *ui, english, wait);
  // lobby_words has already printed the reason, so there is only the exit left.
  if (picture.empty()) {
    h.quit(1);
    co_return;
  }
  // Words that change the lobby's picture and its name.
  std::string stem = picture.substr(0, picture.size() - 4), tail;
  // The words below each add a tail to the picture's name in this fixed order, whatever the order
  // of the arguments. A "00_trail" stem with "--info=x" and "--page=2" becomes
  // "00_trail_info_x_p2.png".
  if (const std::string key = app._arg_value("--info"); !key.empty()) {
    // A key is known when the text table has an entry for it.
    if (T::has("tr_info_" + key)) {
      ui->_trail_info = key;
      ui->_trail_info_t = ui->_clock;
      tail += "_info_" + key;
    } else {
      h.line("lobbyshot: --info names no trail info: \"" + cut(key) + "\"");
    }
  }
  // Writes the page only when the value is good and tells the caller so; a bad value leaves the
  // page as it was and adds no tail to the name.
  const auto page_of = [&h](std::string_view flag, const std::string& v, int& page) {
    int64_t n = 0;
    if (parse_int(v, n) && n >= 0 && n < 100) {
      page = int(n);
      return true;
    }
    h.line("lobbyshot: " + std::string(flag) + " wants a page from 0, not \"" + cut(v) + "\"");
    return false;
  };
  if (const std::string v = app._arg_value("--page"); !v.empty() && page_of("--page", v, ui->roads.page))
    tail += "_p" + v;
  if (const std::string v = app._arg_value("--roadtab"); !v.empty()) {
    if (v == "trophy" || v == "season") {
      ui->roads.tab = v;
      tail += "_" + v;
    } else {
      h.line("lobbyshot: --roadtab wants trophy or season, not \"" + cut(v) + "\"");
    }
  }
  if (const std::string v = app._arg_value("--spage"); !v.empty() && page_of("--spage", v, ui->roads.season_page))
    tail += "_s" + v;
  // -1 stands for no keyboard, since a height of 0 is accepted and still leads to the typed text
  // near the end.
  float kb = -1;
  if (const std::string v = app._arg_value("--kb"); !v.empty()) {
    double px = 0;
    if (parse_real(v, px) && px >= 0 && px <= 720) {
      kb = float(px);
      MenuUi::kb_test = kb;
      if (app._has("--typename")) {
        // The field is 400 wide, so starting 200 left of the middle centres it.
        ui->names._edit_name({ui->size().x / 2 - 200, 200, 400, 60});
      } else if (ui->_panel.empty()) {
        // Typing needs a field, so with no panel open the social panel is brought up and names the
        // picture. A panel that is already open is kept.
        ui->_open("social");
        stem = "00_social";
      }
      tail += "_typing";
    } else {
      h.line("lobbyshot: --kb wants a keyboard height in layout pixels, not \"" + cut(v) + "\"");
    }
  }
  picture = stem + tail + ".png";

  // Scenes that save their own pictures.
  if (const std::string view = app._arg_value("--fview"); !view.empty()) {
    if (view != "list" && view != "dm" && view != "room" && view != "play") {
      h.line("lobbyshot: --fview wants list, dm, room or play, not \"" + cut(view) + "\"");
      h.quit(1);
      co_return;
    }
    // The friends exist before the panel opens and before a thread or room refers to them.
    sample_friends(english);
    ui->_open("social");
    ui->social._choose_social_tab("friends");
    if (view == "dm") ui->social._open_dm(name_of(FRIENDS[0], english));
    if (view == "room" || view == "play") {
      ui->party._open_room();
      if (view == "room") {
        // The map and twist are set only for the still picture; a room that is played keeps its
        // own.
        Social::room["map"] = "ruins";
        Social::room["mod"] = "gem_rush";
      }
      // Two friends for the picture, the whole sample list for a room that is to start a game.
      invite_friends(view == "room" ? 2 : std::size(FRIENDS), english);
      // The invites went straight into the room record, past the panel, so its cache stamp is set
      // back to have it read them.
      ui->room.cache.at = -1;
    }
    // Noted before the picture is taken, so the start below is timed from the room's opening and
    // not from the end of the save.
    const double opened = h.clock();
    co_await h._wait(4.2);
    co_await h._save("friends_" + view + ".png");
    if (view == "play") {
      // At five seconds the last invited friend, with a wait of 1.9, has had ample time to turn
      // ready.
      co_await h._until([&h, opened] { return h.clock() - opened >= 5.0; });
      if (MenuUi* u = app._lobby_ui()) u->room._room_start();
      // Waits at most ten seconds for the game; the check below turns a timeout into an exit with
      // 1.
      co_await h._until([&app] { return app._battle() != nullptr; }, 10.0);
      MatchView* mv = app._battle();
      if (!mv) {
        h.line("lobbyshot: the room started no game");
        h.quit(1);
        co_return;
      }
      // The game itself is not saved as a picture; its settings are printed in one line instead.
      h.line(qv::format("custom game: map %s, twist %s, friendly %s, record %s, squads %d", mv->map_name,
                        mv->mod.empty() ? "none" : mv->mod, yes_no(mv->friendly), yes_no(mv->record), mv->squads));
    }
    h.quit(0);
    co_return;
  }
  if (const std::string view = app._arg_value("--tribeview"); !view.empty()) {
    if (view != "chat" && view != "members" && view != "goals") {
      h.line("lobbyshot: --tribeview wants chat, members or goals, not \"" + cut(view) + "\"");
      h.quit(1);
      co_return;
    }
    bool joined = !Social::my_tribe_id().empty();
    // Tries the tribes in turn until one takes the player. Once joined is true, the remaining
    // turns do nothing, and a join that fails moves on to the next tribe.
    for (const Json& t : Social::find_tribes(""))
      if (!joined && Social::can_join(t)) joined = Social::join(json_str(t, "id"));
    if (!joined) {
      h.line("lobbyshot: no tribe would take the sample player");
      h.quit(1);
      co_return;
    }
    ui->_open("social");
    ui->social._choose_social_tab("tribe");
    ui->nav.tribe_view = view;
    co_await h._wait(3.0);
    co_await h._save("tribe_" + view + ".png");
    h.quit(0);
    co_return;
  }
  // An empty search is a request of its own, the full list, so the flag's presence is tested and
  // not its value.
  if (present(app, "--tribes")) {
    const std::string text = app._arg_value("--tribes");
    ui->_open("social");
    ui->social._choose_social_tab("tribe");
    ui->_edit_mode = "search";
    ui->_chat_edit.set_text(text);
    // The search text was set past the panel, so the cached list is marked stale for it to take
    // effect.
    ui->tribe.cache.at = -1;
    co_await h._wait(3.0);
    co_await h._save(text.empty() ? "tribes_all.png" : "tribes_search.png");
    h.quit(0);
    co_return;
  }
  if (const std::string v = app._arg_value("--seasonclaim"); !v.empty()) {
    double after = 0;
    if (!(parse_real(v, after) && std::isfinite(after) && after >= 0 && after <= 60)) {
      h.line("lobbyshot: --seasonclaim wants seconds, not \"" + cut(v) + "\"");
      h.quit(1);
      co_return;
    }
    // Points enough for the next step, then the season road on its page.
    Json& season = Profile::season();
    // Adds ten points at a time until a step can be claimed. The limit of 2000 turns, 20000 points
    // in all, ends the loop when the road has nothing left to give.
    for (int k = 0; k < 2000 && !Profile::season_claimable(); ++k) season["pts"] = json_int(season, "pts") + 10;
    if (!Profile::season_claimable()) {
      h.line("lobbyshot: --seasonclaim: the season road has no step left to claim");
      h.quit(1);
      co_return;
    }
    ui->_open("road");
    ui->roads.tab = "season";
    ui->roads.season_page = -1;
    co_await h._wait(1.2);
    // The claim wants the place on the page. The claimed count is also the index of the next step
    // from 0, so with ten steps to a page, 23 claimed would give place 3.
    if (MenuUi* u = app._lobby_ui()) u->roads._season_claim(int(json_int(Profile::season(), "claimed") % MenuRoads::PAGE));
    // The given seconds choose the moment of the claim's animation that the picture catches.
    co_await h._wait(after);
    co_await h._save("00_season_claim.png");
    h.quit(0);
    co_return;
  }
  if (app._has("--stamps")) {
    Json& login = d["login"];
    // run_lobbyshot claimed today's login at the start, so it is opened again here to be claimed
    // on show.
    login["claimed"] = false;
    ui->_login_offered = true;
    ui->_open("login");
    co_await h._wait(0.8);
    if (MenuUi* u = app._lobby_ui()) u->login._claim_login();
    co_await h._wait(1.0);
    if (MenuUi* u = app._lobby_ui()) {
      u->_close();
      u->_open("quests");
    }
    co_await h._wait(0.6);
    // Index 0 is the quest whose progress was filled in with the sample player.
    if (MenuUi* u = app._lobby_ui()) u->quests._quest_claim(0);
    co_await h._wait(0.9);
    co_await h._save("stamp_quest.png");
    std::string tribe;
    // Only picks the tribe; the joining is left to the panel's own call below, so that its stamp
    // plays.
    for (const Json& t : Social::find_tribes(""))
      if (tribe.empty() && Social::can_join(t)) tribe = json_str(t, "id");
    if (MenuUi* u = app._lobby_ui()) {
      u->_close();
      u->_open("social");
      u->social._choose_social_tab("tribe");
      if (!tribe.empty()) u->tribe._join_tribe(tribe);
    }
    if (tribe.empty()) {
      h.line("lobbyshot: no tribe would take the sample player");
      h.quit(1);
      co_return;
    }
    co_await h._wait(0.9);
    co_await h._save("stamp_tribe.png");
    h.quit(0);
    co_return;
  }
  if (app._has("--waitchest")) {
    const bool offline = app._has("--offline");
    // Without a working backend the chest has to wait, which is the picture wanted; the state
    // decides which kind of wait is shown.
    placeholder_backend(h, offline ? "offline" : "signing_in");
    // A fixed seed before the chest is queued makes its draw the same on each run.
    Profile::rng.seed(12);
    Profile::queue_chest(5);
    ui->chest._next_chest();
    co_await h._wait(1.8);
    co_await h._save(offline ? "chest_wait_offline.png" : "chest_wait.png");
    h.quit(0);
    co_return;
  }
  if (const std::string chest = app._arg_value("--chest"); !chest.empty()) {
    int64_t cards = 0;
    if (!parse_int(chest, cards) || cards < 1 || cards > 10) {
      h.line("lobbyshot: --chest wants a number of cards from 1 to 10, not \"" + cut(chest) + "\"");
      h.quit(1);
      co_return;
    }
    Profile::rng.seed(12);
    // Queued before _next_chest is called, so that there is a chest for it to open.
    Profile::queue_chest(int(cards));
    ui->chest._next_chest();
    if (app._has("--land")) {
      co_await h._wait(0.4);
      co_await h._save(qv::format("chest_fall_%d.png", int(cards)));
      // 0.27 after the first picture, so the second is taken about 0.67 seconds after the chest
      // was opened, as it lands.
      co_await h._wait(0.27);
      co_await h._save(qv::format("chest_land_%d.png", int(cards)));
    } else {
      // Counts each card as turned already, so the picture shows the whole draw without waiting
      // for them one by one.
      ui->chest.shown = int(ui->chest.cards.size());
      co_await h._wait(1.6);
      co_await h._save(qv::format("chest_%d.png", int(cards)));
    }
    h.quit(0);
    co_return;
  }
  if (home) {
    // With "--clip" the scene only runs for its length and saves no stills.
    if (app._has("--clip")) {
      co_await h._wait(4.0);
    } else {
      co_await h._wait(1.25);
      co_await h._save("home_1.png");
      co_await h._wait(0.45);
      co_await h._save("home_2.png");
    }
    h.quit(0);
    co_return;
  }
  // Only the first series whose flag has a value is shown, as its branch ends the mode.
  for (const Series& s : series()) {
    const std::string v = app._arg_value(s.flag);
    if (v.empty()) continue;
    const std::vector<std::string> p = colon_parts(v);
    // Refers into p, which stays alive across the waits below because it lives in the coroutine
    // until the loop's turn ends.
    const std::string& id = p[0];
    if (!Defs::UNITS.has(id)) {
      h.line("lobbyshot: " + std::string(s.flag) + " names no fighter: \"" + cut(id) + "\"");
      h.quit(1);
      co_return;
    }
    // A pointer to the lobby's member that holds the show being played. Each branch picks its own,
    // so one capture loop below can watch the age of any of the three; the reveal is the default.
    MenuUi::Show MenuUi::*show = &MenuUi::_reveal;
    if (s.prefix == "perk") {
      int64_t idx = 0;
      // A perk index that does not parse or is out of range falls back to the first perk.
      if (p.size() > 1 && !(parse_int(p[1], idx) && idx >= 0 && idx < int64_t(Defs::PERK_LEVELS.size()))) idx = 0;
      ui->shows._show_perk(id, int(idx));
      show = &MenuUi::_perk_show;
    } else if (s.prefix == "levelup") {
      int64_t level = 4;
      if (p.size() > 1 && !parse_int(p[1], level)) level = 4;
      // The lowest level is 2, since a level-up needs a level to come from.
      level = std::clamp<int64_t>(level, 2, Profile::max_level());
      Json& f = d["fighters"][id];
      if (!f.is_object()) f = Profile::fighter_record(true);
      f["unlocked"] = true;
      f["level"] = level;
      // The save already holds the new level and the show is given the one before it: for level 4
      // it gets 3.
      ui->shows._level_up(id, int(level - 1));
      show = &MenuUi::_levelup;
    } else {
      Profile::unlock(id);
      ui->shows._reveal_fighter(id);
    }
    if (app._has("--clip")) {
      // Runs 0.6 seconds past the last picture time, so a recording holds the end of the show.
      co_await h._wait(s.at.back() + 0.6);
    } else {
      for (const double at : s.at) {
        // Timed by the show's own age and not by the harness clock, so time spent saving one
        // picture does not shift the next. A show that has ended, or a lobby that is gone, also
        // ends the wait.
        co_await h._until([&app, show, at] {
          MenuUi* u = app._lobby_ui();
          return !u || !(u->*show).on || (u->*show).age >= at;
        });
        // The name carries the moment in tenths of a second, which keeps the pictures of one show
        // apart.
        co_await h._save(qv::format("%s_%d.png", std::string(s.prefix), tenths(at)));
      }
    }
    h.quit(0);
    co_return;
  }
  if (app._has("--talk")) {
    Profile::data["chat_ok"] = true;
    ui->_open("quests");
    co_await h._wait(0.8);
    if (MenuUi* u = app._lobby_ui()) u->_close();
    co_await h._wait(0.6);
    // The speaker is held by reference, which is fine here because the lines refer to entries of
    // the constant FRIENDS table.
    struct Line {
      const char *ar, *en;
      const Person& who;
    };
    const Line lines[] = {{"من يلعب معي مباراة الجواهر؟", "Who's up for a gem battle?", FRIENDS[2]},
                          {"أنا! أرسل الدعوة", "Me! Send the invite", FRIENDS[3]},
                          {"فزنا بثلاث مباريات متتالية اليوم", "Three wins in a row today", FRIENDS[4]}};
    for (const Line& l : lines) {
      Social::_push("global", Json{{"n", name_of(l.who, english)}, {"f", l.who.face},
                                   {"t", english ? l.en : l.ar}, {"me", false}});
      // Half a second between messages lets them arrive one at a time, as in a live chat.
      co_await h._wait(0.5);
    }
    Social::_push("global", Json{{"n", Profile::display_name()}, {"f", "sayyaf"},
                                 {"t", english ? "Count me in!" : "أنا معكم!"}, {"me", true}});
    Social::pending.clear();
    co_await h._wait(1.0);
    co_await h._save("00_menu_talk.png");
    h.quit(0);
    co_return;
  }

  // Otherwise the lobby as it stands.
  if (kb >= 0) {
    // Thirty frames of a thirtieth of a second give the panel one second to settle before text is
    // put in.
    co_await h._frames(30);
    const bool name = app._has("--typename");
    if (MenuUi* u = app._lobby_ui())
      (name ? u->_name_edit : u->_chat_edit)
          .set_text(name ? (english ? "Sahar" : "سحر") : (english ? "Who's up for a battle?" : "من يلعب معي؟"));
  }
  // Replaces the wait chosen by the panel words, up to 600 seconds; a bad value is reported and
  // the earlier wait stays.
  if (const std::string w = app._arg_value("--shotwait"); !w.empty()) {
    double v = 0;
    if (parse_real(w, v) && std::isfinite(v) && v >= 0 && v <= 600)
      wait = v;
    else
      h.line(qv::format("lobbyshot: --shotwait wants seconds, not \"%s\"; %.0f s", cut(w), wait));
  }
  // Six seconds for the plain lobby, three when a panel or fighter page was opened, unless
  // "--shotwait" said otherwise.
  co_await h._wait(wait);
  co_await h._save(picture);
  h.quit(0);
}

}  // namespace qv::dev
