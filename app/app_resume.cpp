// The record that brings a player back into an online battle after the game
// died: written when the battle starts (an online trail run every 5 s while
// it plays), deleted when the player leaves, read and deleted at the next
// start. The ticket in it is a seat credential: never logged, and the file is
// readable by its owner only.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "app/app.hpp"
#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "net/net_client.hpp"
#include "net/online.hpp"
#include "text/text.hpp"
#include "view/battle/match_view.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

namespace fs = std::filesystem;

namespace {

// A real record is about 150 bytes; anything much bigger was not written by us.
constexpr std::uintmax_t RECORD_MAX_BYTES = 4096;

// Modes that never return to a match (battles of their own, pictures, tests).
constexpr std::string_view NO_RETURN_FLAGS[] = {"--match",  "--autoplay",     "--shots",  "--tutorial",
                                                "--uitest", "--tutorialtest", "--hudshot"};

// The server hands out short tickets of letters and digits; a record holding
// anything else is not ours.
bool ticket_ok(std::string_view t) {
  if (t.empty() || t.size() > 64) return false;
  return std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// now − at without overflow; a record from the future counts as old as it is
// ahead, so a clock set back (or a forged "at") can't keep it fresh forever.
int64_t age_of(int64_t now, int64_t at) {
  // The unsigned difference of the larger and the smaller is exact.
  const uint64_t d = now >= at ? static_cast<uint64_t>(now) - static_cast<uint64_t>(at)
                               : static_cast<uint64_t>(at) - static_cast<uint64_t>(now);
  return d > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(d);
}

fs::path resume_path(const App& app) {
  return app._resume_file.empty() ? files::user_path(App::RESUME_FILE) : app._resume_file;
}

// The player's own record, not one a developer mode put elsewhere.
bool resume_is_default(const App& app) { return resume_path(app) == files::user_path(App::RESUME_FILE); }

int64_t unix_now(const App& app) { return app.seams.now ? app.seams.now() : clock::unix_now(); }

// In the browser the match server's address comes from the page's
// server.json, which a reloaded page may not have back yet at its start: a
// record waits this long for it, looking a few times a second.
constexpr double ADDRESS_WAIT_S = 10.0;
constexpr double ADDRESS_LOOK_S = 0.25;

// A read, well-formed record turned into the return connection, once this
// start knows its match server.
void take_back(App& app, const Json& rec, double waited) {
  const std::string url = json_str(rec, "url");
  const bool trail = json_bool(rec, "trail");
  const int64_t match = json_int(rec, "match", -1);
  if (waited > 0 && (app._mm || app._mm_pending)) {
    log::f("RESUME", "a search began while the return to match %d waited: no return", match);
    return;
  }
  if (url != Online::url && Online::url.empty() && Online::asked && waited < ADDRESS_WAIT_S) {
    if (waited == 0) log::f("RESUME", "the return to match %d waits for the page's addresses", match);
    app._after(ADDRESS_LOOK_S, [&app, rec, waited] { take_back(app, rec, waited + ADDRESS_LOOK_S); });
    return;
  }
  // A record may only take the player back to the match server this start
  // found; a file must not point the game at another host.
  if (url != Online::url) {
    log::line("RESUME", Online::url.empty() ? "no match server is known to this start: no return"
                                            : "the record names another match server than this start's: no return");
    return;
  }
  const int64_t limit = trail ? App::RESUME_TRAIL_S : App::RESUME_SQUAD_S;
  const int64_t age = age_of(unix_now(app), json_int(rec, "at", 0));
  if (age > limit) {
    log::f("RESUME", "the record of match %d is %d s old (at most %d): no return", match, age, limit);
    return;
  }
  if (!app.seams.connect) return;
  app._mm = app.seams.connect(url, Json::object());
  if (!app._mm) return;
  app._mm->open_back(match, json_str(rec, "ticket"));
  app._mm_going = false;
  app._mm_back = true;
  log::f("RESUME", "returning to %s %d", trail ? "trail run" : "match", match);
  if (MenuUi* ui = app._lobby_ui()) ui->_say(T::t(trail ? "tr_net_back" : "net_back"));
}

}  // namespace

void App::_note_match(const NetClient& c) {
  if (c.ticket.empty()) return;
  // With the save off the player's folder is left alone; a developer mode that
  // points the record elsewhere still gets it.
  if (!Profile::enabled && resume_is_default(*this)) return;
  const Json rec{{"url", c.url},
                 {"match", c.match_id},
                 {"ticket", c.ticket},
                 {"at", unix_now(*this)},
                 {"trail", json_str(c.start, "battle") == "trail"}};
  std::string why;
  if (!files::atomic_write(resume_path(*this), json_dump(rec), &why, 0600))
    log::f("RESUME", "the record of match %d was not written (%s); the battle goes on", c.match_id, why);
}

void App::_forget_match() {
  std::error_code ec;
  fs::remove(resume_path(*this), ec);
  if (ec) log::f("RESUME", "the record could not be deleted: %s", ec.message());
}

void App::_tick_trail_note(double dt) {
  MatchView* mv = _battle();
  if (!mv || !mv->net || !mv->trail.is_object() || mv->trail.empty()) return;
  // The sum grows on while the link is down, so the first frame back writes.
  _trail_note_t += dt;
  if (_trail_note_t < TRAIL_NOTE_EVERY || mv->net->state != "playing") return;
  _trail_note_t = 0.0;
  _note_match(*mv->net);
}

void App::_try_return() {
  const fs::path path = resume_path(*this);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec)) || ec) return;
  if (_mm || _mm_pending) return;
  if (!Profile::enabled && resume_is_default(*this)) return;
  if (!json_bool(Profile::data, "tutorial_done")) return;
  for (std::string_view f : NO_RETURN_FLAGS)
    if (_has(f)) return;

  // Read once, then gone whatever it held: a bad record must not come back.
  std::string text;
  bool readable = false;
  const bool regular = fs::is_regular_file(fs::symlink_status(path, ec));
  const std::uintmax_t size = regular ? fs::file_size(path, ec) : 0;
  if (regular && !ec && size <= RECORD_MAX_BYTES) {
    if (auto t = files::read_text(path)) {
      text = std::move(*t);
      readable = true;
    }
  }
  _forget_match();
  if (!readable) {
    log::line("RESUME", regular && size > RECORD_MAX_BYTES ? "the record is too big to be ours: no return"
                                                          : "the record could not be read: no return");
    return;
  }
  bool ok = false;
  const Json rec = json_parse(text, &ok);
  if (!ok || !rec.is_object()) {
    log::line("RESUME", "the record is not a JSON object: no return");
    return;
  }
  const std::string url = json_str(rec, "url");
  const std::string ticket = json_str(rec, "ticket");
  if (url.empty() || ticket.empty()) {
    log::line("RESUME", "the record lacks its address or ticket: no return");
    return;
  }
  if (!ticket_ok(ticket)) {
    log::line("RESUME", "the record's ticket is malformed: no return");
    return;
  }
  take_back(*this, rec, 0.0);
}

}  // namespace qv
