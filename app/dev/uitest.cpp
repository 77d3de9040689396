// The UI self-check: a local battle's first seconds played with synthetic
// touches, its results, then the lobby walked panel by panel, the battle
// picker and the arena entry, the party rules, the trail page and a practice
// run, the unlock schedule, and a battle started through the iris. One check
// line a step; the verdict and the exit code sum them up.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/app.hpp"
#include "app/dev/dev.hpp"
#include "core/format.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/league.hpp"
#include "game/lobby_rules.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "game/streak.hpp"
#include "net/net_client.hpp"
#include "net/party.hpp"
#include "net/trail_net.hpp"
#include "platform/input/input.hpp"
#include "sim/brawl_bot.hpp"
#include "sim/defs.hpp"
#include "sim/sim.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/transition.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/arena/arena_view.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_view.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/trail/trail.hpp"

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace qv::dev {

namespace {

Vec2 mid(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// The squad battle on screen, never an arena battle (which is one too).
MatchView* squad_view(App& app) {
  MatchView* mv = app._battle();
  return mv && !dynamic_cast<ArenaView*>(mv) ? mv : nullptr;
}

// Null in, null out, and null too for a heads-up layer of another type, so one test at the caller
// covers all three cases.
Hud* hud_of(MatchView* mv) { return mv ? dynamic_cast<Hud*>(mv->hud.get()) : nullptr; }

ArenaHud* arena_hud(ArenaView* av) { return av ? dynamic_cast<ArenaHud*>(av->ahud.get()) : nullptr; }

// The last hit `h` high to within 1 (the rules sheet's agree button).
Vec2 last_of_height(const MenuUi& ui, float h) {
  // Counts down from the size with the test before the decrement, so an empty list ends at once
  // and the unsigned index doesn't wrap into use.
  for (size_t i = ui._hits.size(); i-- > 0;) {
    const Rect& r = ui._hits[i].rect;
    if (std::fabs(r.h - h) <= 1.0f) return mid(r);
  }
  return {-1, -1};
}

// The first hit, from the start of the list, of the unlock sheet's choice size.
Vec2 first_choice(const MenuUi& ui) {
  for (const MenuUi::Hit& hit : ui._hits) {
    const Rect& r = hit.rect;
    // A range rather than one size: 63 to 69 high and 250 to 400 wide, so the choice is still
    // found when its width follows the text or the canvas.
    if (r.h >= 63 && r.h <= 69 && r.w >= 250 && r.w <= 400) return mid(r);
  }
  return {-1, -1};
}

// A control by its size; a miss is logged with the sizes the panel drew, so
// a size the menu drifted from shows in the run's own lines.
Vec2 find(const MenuUi* ui, Vec2 size) {
  if (!ui) return {-1, -1};
  const Vec2 at = Harness::_find_hit(*ui, size);
  // A negative x is the sign of a miss. It is handed on as it is, so the tap goes outside the
  // canvas and the step's own check fails after the log line.
  if (at.x < 0) {
    std::string sizes;
    for (const MenuUi::Hit& hit : ui->_hits) sizes += qv::format(" %.0fx%.0f", hit.rect.w, hit.rect.h);
    log::line("UITEST", qv::format("no %.0fx%.0f control on \"%s\" (sheet \"%s\"):%s", size.x, size.y, ui->_panel,
                                   ui->_sheet, sizes));
  }
  return at;
}

int64_t coins() { return json_int(Profile::data, "coins"); }
int64_t pearls() { return json_int(Profile::data, "pearls"); }
int64_t matches() { return json_int(Profile::data, "matches"); }

std::string size_text(Vec2 s) { return qv::format("%dx%d", int(std::lround(s.x)), int(std::lround(s.y))); }

// Typing as a keyboard does: one text event a character.
void type(Harness& h, std::string_view text) {
  // Without an input sink nothing is typed, and the check that reads the field reports it.
  if (!h.io.push) return;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte of a UTF-8 character tells its length: an Arabic letter starts with 0xD8 or so
    // and takes 2 bytes, a Latin letter 1. Cutting by bytes instead would send half characters to
    // the field.
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.text = std::string(text.substr(i, n));
    h.io.push(e);
    i += n;
  }
}

// A TCP listener that takes no connection: a search against it waits in its
// handshake. 127.0.0.1 only; the port asked for, else one the system gives.
class DeafListener {
 public:
  explicit DeafListener(int want) {
#ifndef _WIN32
    // The wanted port first, then 0, which lets the system pick a free one. If both fail, fd_
    // stays -1 and port_ stays 0, and the caller tests for a port above 0.
    for (const int port : {want, 0}) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      if (fd < 0) return;
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(uint16_t(port));
      // Listening is enough for the system to complete the TCP connection. As accept() is not
      // called, no byte answers the client and its web socket handshake stays open.
      if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0) {
        socklen_t len = sizeof a;
        // Asks for the address really bound, as after a bind to port 0 the structure still holds
        // 0.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
          fd_ = fd;
          port_ = ntohs(a.sin_port);
          return;
        }
      }
      ::close(fd);
    }
#else
    (void)want;
#endif
  }
  ~DeafListener() { stop(); }
  // Two owners of one descriptor would close it twice, and by then the number could belong to
  // another file.
  DeafListener(const DeafListener&) = delete;
  DeafListener& operator=(const DeafListener&) = delete;
  int port() const { return port_; }
  void stop() {
#ifndef _WIN32
    if (fd_ >= 0) ::close(fd_);
#endif
    // Marks the descriptor as gone, so the destructor after an explicit stop() closes nothing.
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

constexpr const char* kTag = "UITEST";

}  // namespace

// ---- battle HUD and results (checks 1 to 17) -------------------------------------------

namespace {

// Plays one battle from the first card to the daily reward. After the waits the view, the squad
// and the layer are fetched again, since a frame may have replaced the screen, and a null makes
// the step's check fail instead of crashing the run.
Task uitest_battle(App& app, Harness& h) {
  // 1.
  app._start_match();
  co_await h._frames(12);
  MatchView* mv = squad_view(app);
  Hud* hud = hud_of(mv);
  const Vec2 win = h.io.size ? h.io.size() : Vec2{0, 0};
  h.line(qv::format("UI test at window %s, canvas %s", size_text(win), size_text(hud ? hud->size() : Vec2{0, 0})));
  // Null when there is no squad battle on screen; the checks below test it before they read a
  // field.
  Sim::Squad* me = mv ? mv->me() : nullptr;
  // 2.
  h._check(me && me->pending && !me->pending->options.empty() && !me->started,
           "the battle opens on the first card choice, and the squad waits for it");
  // 3.
  if (hud) h._tap(mid(hud->_reroll_rect()));
  co_await h._frames(4);
  me = (mv = squad_view(app)) ? mv->me() : nullptr;
  hud = hud_of(mv);
  h._check(me && me->rerolls == Defs::REROLLS - 1, "the reroll button spends one reroll");
  // 4.
  std::string middle;
  // Noted before the tap, because the offer is used up by the choice and the check needs to know
  // which fighter the card stood for.
  if (me && me->pending && me->pending->options.size() > 1) middle = me->pending->options[1];
  if (hud) h._tap(mid(hud->_card_rect(1)));
  co_await h._frames(4);
  me = (mv = squad_view(app)) ? mv->me() : nullptr;
  hud = hud_of(mv);
  h._check(me && me->started && me->units.size() == 1 && !middle.empty() && me->units[0] &&
               me->units[0]->def_id == middle,
           "tapping the middle card starts the squad with that one fighter");
  // 5.
  const float x0 = me ? me->pos.x : 0;
  const float hh = hud ? hud->size().y : 720;
  // Placed from the bottom edge: on a canvas 720 high the thumb goes down at (220, 480).
  const Vec2 stick{220.0f, hh - 240.0f};
  h._touch(0, stick, true);
  co_await h._frames(1);
  // The pull grows by 30 a frame to 90, as a real thumb's would, and then stays there while the
  // squad walks.
  for (int i = 1; i <= 3; ++i) {
    h._drag(0, {stick.x + 30.0f * float(i), stick.y});
    co_await h._frames(1);
  }
  // Forty frames of 1/15 s are about 2.7 s of walking.
  co_await h._frames(40);
  me = (mv = squad_view(app)) ? mv->me() : nullptr;
  hud = hud_of(mv);
  const Vec2 dir = hud ? hud->move_dir() : Vec2{0, 0};
  h._check(dir.x > 0.9f && std::fabs(dir.y) < 0.1f, "dragging the stick to the right points it right");
  const float moved = me ? me->pos.x - x0 : 0;
  h._check(moved > 1.5f, qv::format("the squad walks right (moved %.1f)", moved));
  // 6.
  const Vec2 turbo = hud ? hud->_turbo_centre() : Vec2{-1, -1};
  h._touch(1, turbo, true);
  co_await h._frames(8);
  me = (mv = squad_view(app)) ? mv->me() : nullptr;
  hud = hud_of(mv);
  h._check(hud && hud->turbo(), "holding the turbo button turns turbo on");
  // 7.
  h._touch(1, turbo, false);
  // The stick's finger is lifted where the drag left it, 90 to the right of its start. Both
  // fingers are let go before the next frame, so one check covers the stick and the turbo.
  h._touch(0, {stick.x + 90, stick.y}, false);
  co_await h._frames(8);
  me = (mv = squad_view(app)) ? mv->me() : nullptr;
  hud = hud_of(mv);
  h._check(hud && hud->move_dir().x == 0 && hud->move_dir().y == 0 && !hud->turbo() && me && me->idle_time > 0,
           "letting go stops the stick and the turbo, and the squad stands idle");
  // 8.
  if (me) me->spell = "rage";
  if (hud) h._tap(hud->_spell_centre());
  co_await h._frames(4);
  me = (mv = squad_view(app)) ? mv->me() : nullptr;
  hud = hud_of(mv);
  h._check(me && me->spell.empty() && me->rage > 0, "the spell button casts the held spell and empties its slot");
  // 9.
  if (me) {
    // Rage is cleared here for the sake of the step after this one: rage above 0 there can then
    // come from the first button's cast, not from the spell cast two steps earlier.
    me->rage = 0;
    me->spell = "rage";
    me->spell2 = "heal";
  }
  if (hud) h._tap(hud->_spell2_centre());
  co_await h._frames(4);
  me = (mv = squad_view(app)) ? mv->me() : nullptr;
  hud = hud_of(mv);
  h._check(me && me->spell == "rage" && me->spell2.empty(), "the second spell button casts the second spell alone");
  // 10.
  if (me) me->spell2 = "heal";
  if (hud) h._tap(hud->_spell_centre());
  co_await h._frames(4);
  me = (mv = squad_view(app)) ? mv->me() : nullptr;
  hud = hud_of(mv);
  // Shows the order of things in one look: the rage was cast, and the heal moved into the first
  // slot and was not cast with it.
  h._check(me && me->spell == "heal" && me->spell2.empty() && me->rage > 0,
           "casting the first spell moves the second up into its button");
  // Empties the slot, so no held spell is carried into the power steps.
  if (me) me->spell.clear();
  // 11.
  if (me) me->power_cd = 0;
  co_await h._frames(3);
  me = (mv = squad_view(app)) ? mv->me() : nullptr;
  hud = hud_of(mv);
  // The count before the press; exactly one more afterwards shows that the drag and the release
  // together fired the power once, not twice.
  const int powers0 = me ? me->stat_powers : 0;
  const Vec2 power = hud ? hud->_power_centre() : Vec2{-1, -1};
  h._touch(0, power, true);
  co_await h._frames(1);
  h._drag(0, {power.x + 45, power.y});
  co_await h._frames(1);
  h._drag(0, {power.x + 90, power.y});
  co_await h._frames(3);
  hud = hud_of(squad_view(app));
  // Sampled with the finger still down. After the release the layer must have stopped aiming, so
  // this can't be read later.
  const bool aimed_during = hud && hud->aiming();
  h._touch(0, {power.x + 90, power.y}, false);
  co_await h._frames(4);
  me = (mv = squad_view(app)) ? mv->me() : nullptr;
  hud = hud_of(mv);
  h._check(me && me->stat_powers == powers0 + 1 && me->power_cd > 5, "the power button uses the captain's power once");
  const bool aimed = mv && me && mv->sim && mv->sim->power_def(*me, 0).aimed;
  // An equality, so it works both ways: an aimed power must have shown its aim, and one that isn't
  // aimed must not have.
  h._check(hud && aimed_during == aimed && !hud->aiming(),
           "the power aims while dragged exactly when it is an aimed one, and stops aiming on release");
  // 12.
  h._check(mv && me && mv->sim && mv->sim->power_def(*me, 1).empty(),
           "with one kind of fighter there is no second power");
  // 13.
  if (mv && me && mv->sim) {
    // Picks a kind the squad doesn't have yet. A squad that opened with Rami gets "sayyaf", any
    // other gets "rami". The same kind again would not make the second one that the second power
    // needs.
    const std::string other = me->units.empty() || !me->units[0] || me->units[0]->def_id != "rami" ? "rami" : "sayyaf";
    Sim::Offer offer;
    offer.options = {other};
    offer.timer = 5.0;
    // The offer is planted and chosen straight in the simulation, so the step doesn't wait for the
    // battle to hand out a second card. It has one option, which is why index 0 is taken.
    me->pending = offer;
    mv->sim->choose(mv->player, 0);
  }
  co_await h._wait(0.25);
  me = (mv = squad_view(app)) ? mv->me() : nullptr;
  hud = hud_of(mv);
  // The cooldown is cleared after the second fighter has joined, just before the tap, so a fresh
  // wait can't block the button.
  if (me) me->power_cd2 = 0;
  const int powers1 = me ? me->stat_powers : 0;
  if (hud) h._tap(hud->_power2_centre());
  co_await h._wait(0.25);
  me = (mv = squad_view(app)) ? mv->me() : nullptr;
  hud = hud_of(mv);
  // Used in the report's text alone; the verdict rests on the count of powers and the new
  // cooldown.
  const bool ready2 = mv && me && mv->sim && !mv->sim->power_def(*me, 1).empty();
  h._check(me && me->stat_powers == powers1 + 1 && me->power_cd2 > 5,
           qv::format("a second kind of fighter brings a second power, and its button uses it (%s, %d units, %s, %.1f)",
                      ready2 ? "ready" : "none", me ? int(me->units.size()) : 0,
                      me && me->captain2 ? "second captain" : "no second captain", me ? me->power_cd2 : 0.0));
  // 14.
  if (hud) hud->show_results(false);
  co_await h._wait(1.0);
  if ((hud = hud_of(squad_view(app)))) h._tap(mid(hud->_result_button(0)));
  co_await h._frames(6);
  MenuUi* ui = app._lobby_ui();
  h._check(ui != nullptr, "the results screen's first button leads back to the lobby");
  // 15.
  h._check(ui && ui->_panel == "login", "a new day opens the daily reward");
  // 16.
  co_await h._wait(0.6);
  // The claim button has no rectangle to ask for, so it is reached from the canvas centre, 154
  // below it.
  if ((ui = app._lobby_ui())) h._tap({ui->size().x / 2, ui->size().y / 2 + 154});
  co_await h._frames(4);
  ui = app._lobby_ui();
  // The total is compared with 100 itself, so the run counts on a profile that starts with no
  // coins. The panel must still be open here, which makes its closing a moment later a separate
  // event.
  const bool claimed = coins() == 100 && ui && ui->_panel == "login";
  co_await h._wait(1.2);
  ui = app._lobby_ui();
  // The same total after the wait shows that the reward wasn't paid a second time while the panel
  // closed.
  h._check(claimed && ui && ui->_panel.empty() && coins() == 100,
           "claiming the daily reward pays 100 coins once, and the panel closes by itself");
}

// ---- home tiles and the shop shelf (checks 18 to 24) --------------------------------------

Task uitest_shelf(App& app, Harness& h) {
  // Copied into a string of its own, since the loop changes the language and the name is needed to
  // restore it.
  const std::string lang(T::lang());
  bool both = true;
  for (const char* l : {"en", "ar"}) {
    T::set_lang(l);
    MenuUi* ui = app._lobby_ui();
    if (!ui) {
      both = false;
      // Leaves the loop but not the task, so the language and the shelf's position are still put
      // back below.
      break;
    }
    // 300 in, or less where a wide screen shows more of a short shelf: from
    // there the finger has its 100 units of shelf (and the 60 of overscroll)
    // to move. A leftward drag scrolls on in English and back in Arabic.
    const float reach = ui->shop.len;
    // With a reach of 500 both languages start at 300. With a reach of 250 Arabic starts at 250
    // and English at 150, which leaves the English drag its 100 units ahead.
    ui->shop.x = std::string_view(l) == "ar" ? std::min(300.0f, reach) : std::min(300.0f, std::max(0.0f, reach - 100));
    // A fixed spot on the shelf, turned into screen coordinates. Its x falls as the shelf goes
    // left, so the start less the later value is the distance moved, in either language.
    const float x0 = ui->shop._st_rect(900, 100).x;
    const Vec2 c{ui->size().x / 2, ui->size().y / 2};
    h._touch(0, c, true);
    co_await h._frames(2);
    for (int i = 1; i <= 5; ++i) {
      h._drag(0, {c.x - 20.0f * float(i), c.y});
      co_await h._frames(1);
    }
    ui = app._lobby_ui();
    // Measured before the finger lifts, so a glide after the release can't add to the distance.
    const float moved = ui ? x0 - ui->shop._st_rect(900, 100).x : 0;
    h._touch(0, {c.x - 100, c.y}, false);
    co_await h._frames(2);
    // Stops the glide, which would otherwise carry the shelf on into the next language's turn.
    if ((ui = app._lobby_ui())) ui->shop.v = 0;
    // The finger pulls 100 in five steps of 20, and more than 60 of it must show. One language
    // that falls short fails the whole step.
    if (!(moved > 60)) both = false;
    log::line(kTag, qv::format("shelf in %s moved %.0f (its reach %.0f)", l, moved, ui ? ui->shop.len : 0.0f));
  }
  T::set_lang(lang);
  if (MenuUi* ui = app._lobby_ui()) ui->shop.x = 0;
  // The close point is the restored language's: one frame draws its layout.
  co_await h._frames(2);
  h._check(both, "in both languages the shop shelf follows the finger to the left");
}

Task uitest_tiles(App& app, Harness& h) {
  // 17.
  constexpr const char* TILES[] = {"player", "fighters", "quests", "shop", "social", "road"};
  for (const char* key : TILES) {
    MenuUi* ui = app._lobby_ui();
    const std::string k = key;
    // The player tile's place, used when no other key matches: its centre is (160, 65), the point
    // the player card step taps later.
    Rect r{20, 20, 280, 90};
    if (ui) {
      if (k == "fighters") r = ui->home._fighters_rect();
      else if (k == "quests") r = ui->home._quests_rect();
      else if (k == "shop") r = ui->home._shop_rect();
      else if (k == "social") r = ui->home._social_rect();
      else if (k == "road") r = ui->home._road_rect();
    }
    h._tap(mid(r));
    co_await h._frames(4);
    ui = app._lobby_ui();
    const bool opened = ui && ui->_panel == k;
    // The shelf check runs while the shop is open and leaves it open, so the close button below
    // still has a panel to shut.
    if (opened && k == "shop") co_await uitest_shelf(app, h);
    ui = app._lobby_ui();
    Vec2 close{-1, -1};
    if (ui) {
      // The shop's close button sits 52 in from the left edge in English and from the right edge
      // in Arabic. The other panels keep theirs by the panel's top right corner in both.
      if (k == "shop") close = T::arabic() ? Vec2{ui->size().x - 52.0f, 43.0f} : Vec2{52.0f, 43.0f};
      else close = {ui->_panel_rect().right() - 44, ui->_panel_rect().y + 42};
    }
    h._tap(close);
    co_await h._frames(4);
    ui = app._lobby_ui();
    // One verdict for both halves: a tile that opened nothing fails even though the home screen is
    // showing at the end.
    h._check(opened && ui && ui->_panel.empty(),
             qv::format("the %s tile opens its screen and the close button shuts it", key));
  }
}

// ---- chat, tribes and ranking (checks 25 to 34) -------------------------------------------

Task uitest_social(App& app, Harness& h) {
  const bool ar = T::arabic();
  // 19.
  MenuUi* ui = app._lobby_ui();
  if (ui) h._tap(mid(ui->home._social_rect()));
  co_await h._wait(0.7);
  const std::string hello = ar ? "السلام عليكم!" : "Hello, everyone!";
  if ((ui = app._lobby_ui())) {
    // The text is put straight into the field; the tap on the 132x56 control then sends it.
    ui->_chat_edit.set_text(hello);
    h._tap(find(ui, {132, 56}));
  }
  co_await h._frames(3);
  ui = app._lobby_ui();
  // The message must survive the question: the field is hidden under the rules sheet but still
  // holds the text, so agreeing can send it.
  const bool asked = ui && ui->_sheet == "rules" && ui->_chat_edit.text() == hello && !ui->_chat_edit.visible;
  co_await h._wait(0.4);
  // Taken from the end of the hit list, where the controls drawn last stand, so a control of that
  // height drawn earlier in the panel isn't pressed by mistake.
  if ((ui = app._lobby_ui())) h._tap(last_of_height(*ui, 62));
  co_await h._frames(4);
  ui = app._lobby_ui();
  h._check(asked && ui && ui->_sheet.empty() && json_bool(Profile::data, "chat_ok", false),
           "the first message asks for the chat rules, and agreeing closes them for good");
  {
    // The newest line is the last of the list, so the player's mark on it shows that the message
    // went in at the end.
    const Json lines = Social::chat_list("global");
    const bool mine = lines.is_array() && !lines.empty() && json_bool(lines.back(), "me", false);
    h._check(ui && ui->_panel == "social" && ui->_chat_edit.visible && ui->_chat_edit.text().empty() && mine,
             "after agreeing the message is sent: the field is back and empty, and the last line is the player's");
  }
  // 20.
  const std::string unsent = ar ? "رسالة لم تُرسل بعد" : "a message not sent yet";
  // Looks the tab up afresh at each call, because the rectangles belong to the panel as last
  // drawn. A tab that isn't drawn gives a point outside the canvas.
  auto tab_at = [&app](std::string_view key) {
    MenuUi* u = app._lobby_ui();
    if (!u) return Vec2{-1, -1};
    for (const auto& [k, r] : u->social.tab_rects)
      if (k == key) return mid(r);
    return Vec2{-1, -1};
  };
  if ((ui = app._lobby_ui())) ui->_chat_edit.set_text(unsent);
  h._tap(tab_at("tribe"));
  co_await h._frames(3);
  ui = app._lobby_ui();
  h._check(ui && ui->nav.social_tab == "tribe" && ui->_chat_edit.visible && ui->_chat_edit.text().empty() &&
               ui->_chat_edit.placeholder == T::t("tribe_search_hint"),
           "the tribe tab turns the field into an empty tribe search");
  // 21.
  const std::string word = "صقور";
  if ((ui = app._lobby_ui())) ui->_chat_edit.set_text(word);
  co_await h._frames(3);
  {
    ui = app._lobby_ui();
    // The size of the whole list is needed for the check: a search that filtered nothing would
    // also hold tribes with the name.
    const size_t all = Social::tribe_list().size();
    size_t n = 0;
    bool named = true;
    if (ui) {
      n = ui->nav.tribe_found.size();
      for (const Json& t : ui->nav.tribe_found) {
        // A name may be a plain string or a list whose first entry is the Arabic one. A missing
        // name becomes null and then falls through to an empty string, which doesn't hold the word
        // and so fails the check.
        const Json& nm = t.is_object() && t.contains("name") ? t["name"] : Json();
        const std::string arabic =
            nm.is_array() && !nm.empty() && nm[0].is_string() ? nm[0].get<std::string>() : json_str(t, "name");
        if (arabic.find(word) == std::string::npos) named = false;
      }
    }
    h._check(n > 0 && n < all && named,
             qv::format("typing in the search box narrows the list to tribes with that name (%d)", int(n)));
  }
  // 22.
  if ((ui = app._lobby_ui())) ui->_chat_edit.set_text(ar ? "قنفذطائر" : "Zzxqv");
  co_await h._frames(3);
  ui = app._lobby_ui();
  h._check(ui && ui->nav.tribe_found.empty(), "a word that no tribe holds finds none");
  // 23.
  if ((ui = app._lobby_ui())) ui->_chat_edit.set_text(word);
  // The search word goes back in before the tabs are changed, so both tabs have an unsent text of
  // their own: the message left on the chat, and this one.
  co_await h._frames(2);
  h._tap(tab_at("global"));
  co_await h._frames(3);
  ui = app._lobby_ui();
  const bool kept = ui && ui->_chat_edit.text() == unsent;
  // Clears the chat's text once it has been compared, so the unsent message isn't left in the
  // field after this step.
  if (ui) ui->_chat_edit.set_text("");
  h._tap(tab_at("tribe"));
  co_await h._frames(3);
  ui = app._lobby_ui();
  h._check(kept && ui && ui->_chat_edit.text() == word,
           "each tab keeps its own unsent text: the message on the chat, the search on the tribes");
  // 24.
  if (ui) ui->_chat_edit.set_text("");
  // An empty search brings the full list back, and with it a Join button to find.
  co_await h._frames(3);
  if ((ui = app._lobby_ui())) h._tap(find(ui, {180, 54}));
  co_await h._frames(3);
  ui = app._lobby_ui();
  h._check(!Social::my_tribe_id().empty() && ui && ui->_chat_edit.visible,
           "Join makes the player a member and opens the tribe's chat");
  // 25.
  if (ui) ui->nav.tribe_view = "goals";
  // The view is set directly rather than by a tap, so the step tests the request and not the way
  // to it.
  co_await h._frames(3);
  if ((ui = app._lobby_ui())) h._tap(find(ui, {50, 48}));
  co_await h._frames(3);
  ui = app._lobby_ui();
  {
    const Json req = Social::my_request();
    h._check(!req.is_null() && !req.empty() && ui && !ui->_chat_edit.visible,
             "on the goals view a tapped fighter becomes the player's card request");
  }
  // 26.
  h._tap(tab_at("rank"));
  co_await h._frames(3);
  ui = app._lobby_ui();
  bool noted = ui && ui->_panel == "rank" && ui->nav.rank_tab == "world";
  // The rows have no rectangle to ask for and are found by size: as wide as the panel less 48, and
  // 48 high.
  if (ui) h._tap(find(ui, {ui->_panel_rect().w - 48.0f, 48.0f}));
  co_await h._frames(3);
  ui = app._lobby_ui();
  // The arrows are looked for with the harness's own search, not with find() above, since a miss
  // is the right answer here and find() would log it as a missing control.
  noted = noted && ui && ui->_panel == "player" && ui->nav.viewing.is_object() && !ui->nav.viewing.empty() &&
          Harness::_find_hit(*ui, {44, 48}).x < 0;
  // Closing goes back one screen at a time: from the card to the ranking, and with the next close
  // from the ranking to the social panel it was opened from.
  if (ui) ui->_close();
  co_await h._frames(3);
  ui = app._lobby_ui();
  h._check(noted && ui && ui->_panel == "rank" && (!ui->nav.viewing.is_object() || ui->nav.viewing.empty()),
           "a ranking row opens that player's card, without the portrait arrows, and closing it goes back to the ranking");
  if (ui) ui->_close();
  co_await h._frames(3);
  ui = app._lobby_ui();
  h._check(ui && ui->_panel == "social", "closing the ranking opened from the social panel goes back to it");
  // 27.
  Social::leave();
  // The membership and the two tabs are put back, so the steps after this one meet a player with
  // no tribe and a panel that opens on the global chat.
  if (ui) {
    ui->nav.social_tab = "global";
    ui->nav.tribe_view = "chat";
    ui->_close();
  }
  co_await h._frames(4);
}

// ---- league and streak, fighter card, player card, road (checks 35 to 47) ----------------

Task uitest_cards(App& app, Harness& h) {
  const bool ar = T::arabic();
  // 28.
  const Json league = Profile::data.contains("league") ? Profile::data["league"] : Json();
  // Copies of the profile's own league and days, taken before the fakes are set up. Null stands
  // for a key that wasn't there.
  const Json days = Profile::data.contains("days") ? Profile::data["days"] : Json();
  League::fake(2, 9);
  Streak::fake(4, true, 1);
  co_await h._frames(4);
  MenuUi* ui = app._lobby_ui();
  if (ui) h._tap(mid(ui->home._league_rect()));
  co_await h._frames(3);
  ui = app._lobby_ui();
  // The rows must be filled in too: a table that opened empty doesn't pass.
  bool both = ui && ui->_panel == "rank" && ui->nav.rank_tab == "league" && !ui->rank.cache.rows.empty();
  if (ui) ui->_close();
  co_await h._frames(4);
  if ((ui = app._lobby_ui())) h._tap(mid(ui->home._streak_rect()));
  co_await h._frames(3);
  ui = app._lobby_ui();
  both = both && ui && ui->_panel == "streak";
  if (ui) ui->_close();
  co_await h._frames(4);
  h._check(both, "the league and streak widgets open the league table and the streak page");
  // The fakes are switched off before the profile's own values return, so the widgets read the
  // real state from the next frame on.
  League::faked = false;
  League::view = Json();
  League::friends = Json();
  Streak::faked = false;
  // A key that was absent is erased rather than stored as null, so the profile ends with the same
  // keys it had.
  if (league.is_null()) Profile::data.erase("league");
  else Profile::data["league"] = league;
  if (days.is_null()) Profile::data.erase("days");
  else Profile::data["days"] = days;
  // 29.
  if ((ui = app._lobby_ui())) h._tap(mid(ui->home._fighters_rect()));
  co_await h._wait(0.7);
  // The list's first card, at its reading start: mirrored in Arabic.
  if ((ui = app._lobby_ui())) {
    const Rect p = ui->_panel_rect();
    // The card's centre lies 134 in from the side where reading starts: the panel's right edge in
    // Arabic, its left in English.
    h._tap({T::arabic() ? p.right() - 134 : p.x + 134, p.y + 156});
  }
  co_await h._wait(0.6);
  ui = app._lobby_ui();
  const bool first = ui && ui->_panel == "fighter" && ui->_fighter_id == "sayyaf";
  if (ui) h._tap(find(ui, {44, 50}));
  co_await h._frames(3);
  ui = app._lobby_ui();
  // Kept for the unlock step, which works on whichever fighter the arrow led to and is passed over
  // when the player already has him.
  const std::string reached = ui ? ui->_fighter_id : std::string();
  h._check(first && ui && ui->_panel == "fighter" && reached != "sayyaf" && !reached.empty(),
           "the first card of the list is Sayyaf's, and its arrow shows another fighter");
  // 30.
  if (ui) h._tap(find(ui, {58, 60}));
  co_await h._frames(2);
  ui = app._lobby_ui();
  // Two frames of 1/15 s are 0.13 s, so a value under 0.2 fits a voice that began with this tap.
  h._check(ui && ui->_voice_t < 0.2f, "the speaker button makes the fighter speak");
  // 31.
  if (!reached.empty() && !MenuFighters::_owned(reached)) {
    // A known balance of 0, so the check at the end compares with a fixed number and not with what
    // the earlier steps left.
    Profile::data["pearls"] = 0;
    if (ui) h._tap(find(ui, {250, 66}));
    co_await h._wait(0.4);
    ui = app._lobby_ui();
    const bool sheet = ui && ui->_sheet == "unlock";
    if (ui) h._tap(first_choice(*ui));
    co_await h._frames(3);
    ui = app._lobby_ui();
    // The sheet must have opened and closed again with the fighter still locked and the balance
    // unchanged. An Unlock button that bought at once fails on the missing sheet.
    h._check(sheet && ui && ui->_sheet.empty() && !MenuFighters::_owned(reached) && pearls() == 0,
             qv::format("a locked fighter's Unlock now asks first, and choosing the Trail spends nothing (%s)", reached));
  }
  // 32.
  if ((ui = app._lobby_ui())) ui->_close();
  co_await h._frames(3);
  ui = app._lobby_ui();
  const bool to_list = ui && ui->_panel == "fighters";
  if (ui) ui->_close();
  co_await h._frames(4);
  ui = app._lobby_ui();
  h._check(to_list && ui && ui->_panel.empty(), "closing the card goes back to the list, and the list to the home screen");
  // 33.
  h._tap({160, 65});
  co_await h._wait(0.7);
  const std::string avatar0 = json_str(Profile::data, "avatar");
  if ((ui = app._lobby_ui())) h._tap(find(ui, {44, 48}));
  co_await h._frames(3);
  {
    const std::string avatar = json_str(Profile::data, "avatar");
    // Ownership is part of the check: an arrow that merely walked the list of all fighters could
    // stop on one the player hasn't got.
    h._check(!avatar.empty() && avatar != avatar0 && MenuFighters::_owned(avatar),
             "the portrait arrow changes the avatar to another fighter the player has");
  }
  // 34.
  if ((ui = app._lobby_ui())) h._tap(find(ui, {170, 56}));
  co_await h._frames(3);
  ui = app._lobby_ui();
  const bool account = ui && ui->nav.card_view == "account";
  if (ui) h._tap(find(ui, {170, 56}));
  co_await h._frames(3);
  ui = app._lobby_ui();
  h._check(account && ui && ui->nav.card_view == "card", "the Account button shows the account and, pressed again, the card");
  // 35.
  const Vec2 plate = find(ui, {256, 54});
  // The plate's point is kept, since two later taps use it: one beside it to leave the field, and
  // one on it again to meet the lock.
  h._tap(plate);
  co_await h._frames(3);
  ui = app._lobby_ui();
  const bool field = ui && ui->_name_edit.visible;
  const std::string name = ar ? "نجم الواحة" : "Oasis Star";
  if (ui) {
    // The field is emptied and then fed by text events, so the name goes through the path a
    // keyboard uses.
    ui->_name_edit.set_text("");
    type(h, name);
  }
  co_await h._frames(2);
  // A point 420 right of the plate and 200 below it, away from the field, so the tap takes the
  // focus off and the name is kept.
  h._tap({plate.x + 420, plate.y + 200});
  co_await h._frames(3);
  ui = app._lobby_ui();
  h._check(field && ui && !ui->_name_edit.visible && Profile::display_name() == name && ui->_panel == "player",
           "the name plate opens the name field, and tapping away keeps the typed name");
  // 36.
  if (ui) ui->_toast.reset();
  h._tap(plate);
  co_await h._frames(3);
  ui = app._lobby_ui();
  {
    const std::string toast = ui && ui->_toast ? ui->_toast->text : std::string();
    const std::string noun = T::noun(Profile::RENAME_DAYS, "n_day");
    // The first word of the day count is enough to look for. When the phrase has no space, find()
    // gives npos and substr() takes the whole of it.
    const std::string first_word = noun.substr(0, noun.find(' '));
    // The test for an empty word matters, as searching for an empty string succeeds in any text.
    // The toast was cleared before the tap, so an older message can't pass for this one.
    h._check(ui && !ui->_name_edit.visible && !first_word.empty() && toast.find(first_word) != std::string::npos,
             qv::format("right after a change the name is locked, and says for how long (%s)", toast));
  }
  // 37.
  if (ui) h._tap(find(ui, {84, 46}));
  co_await h._frames(3);
  ui = app._lobby_ui();
  const Vec2 word_at = find(ui, {84, 46});
  const bool e2 = ui && ui->_name_edit.visible && ui->_edit_kind == "e2";
  const std::string words = ar ? "هيا بنا يا رفاق" : "Onward brave friends";
  // What should be left of the typed text: "Onward" from the English phrase, since a battle word
  // ends at the first space.
  const std::string first_typed = words.substr(0, words.find(' '));
  if (ui) {
    ui->_name_edit.set_text("");
    type(h, words);
  }
  co_await h._frames(2);
  h._tap({word_at.x + 420, word_at.y + 200});
  co_await h._frames(3);
  ui = app._lobby_ui();
  {
    const Json& em = Profile::emotes();
    // The third word is the one edited, so a list with fewer than three gives an empty string and
    // the comparison fails.
    const std::string third = em.is_array() && em.size() > 2 && em[2].is_string() ? em[2].get<std::string>() : "";
    h._check(e2 && ui && !ui->_name_edit.visible && third == first_typed,
             "a battle word is one word: the last of them keeps the first word typed");
  }
  // 38.
  if (ui) h._tap(find(ui, {64, 64}));
  co_await h._frames(20);
  ui = app._lobby_ui();
  const bool style = ui && ui->_sheet == "style" && ui->nav.style_tab == "title";
  if (ui) {
    // The sheet's inner width shared by four tabs, repeated from its layout because the tab is
    // found by size. On a canvas 1280 wide it is (1000 - 90) / 4, or 227.5. A change to the
    // sheet's width or margins has to be made here too.
    const float tw = (std::min(1000.0f, ui->size().x - 40) - 90) / 4;
    h._tap(find(ui, {tw, 54.0f}));
  }
  co_await h._frames(3);
  ui = app._lobby_ui();
  h._check(style && ui && ui->nav.style_tab == "trail" && ui->_sheet == "style",
           "the style badge opens the style sheet, and its last tab is the trail's");
  if (ui) ui->_close();
  co_await h._frames(2);
  ui = app._lobby_ui();
  h._check(ui && ui->_sheet.empty() && ui->_panel == "player", "closing the style sheet leaves the player card open");
  // The first close took the sheet alone; this one shuts the card, so the road step starts from
  // the home screen.
  if (ui) ui->_close();
  co_await h._frames(4);
  // 39.
  if ((ui = app._lobby_ui())) {
    ui->roads.tab = "trophy";
    ui->_open("road");
  }
  co_await h._frames(20);
  ui = app._lobby_ui();
  const Vec2 season = find(ui, {150, 54});
  h._tap(season);
  co_await h._frames(4);
  ui = app._lobby_ui();
  const bool on_season = ui && ui->roads.tab == "season";
  // The trophy tab stands 158 from the season tab, to its left in English and to its right in
  // Arabic.
  h._tap({season.x + (T::arabic() ? 158.0f : -158.0f), season.y});
  co_await h._frames(4);
  ui = app._lobby_ui();
  h._check(on_season && ui && ui->roads.tab == "trophy", "the road tabs switch to the season road and back");
  if (ui) ui->_close();
  co_await h._frames(4);
}

// ---- battle picker and arena entry (checks 48 to 59) --------------------------------------

Task uitest_arena(App& app, Harness& h) {
  // 40.
  Settings::change("battle", std::string("squad"));
  Settings::change("battle_duo", false);
  MenuUi* ui = app._lobby_ui();
  // Checks the setting and the table together: if another battle were moved to the front of the
  // list, the check would fail even with the squad battle chosen.
  h._check(ui && ui->battle._battle() == "squad" && lobby::BATTLES[0] == "squad",
           "a new player's battle is the squad battle, the picker's first card");
  // 41.
  co_await h._frames(20);
  if ((ui = app._lobby_ui())) h._tap(mid(ui->battle._chip_rect()));
  co_await h._frames(24);
  ui = app._lobby_ui();
  h._check(ui && ui->_panel == "battle", "the chip over PLAY opens the battle picker");
  // 42.
  if (ui) h._tap(mid(ui->battle._battle_card_rect(MenuBattle::_battle_index("gems"))));
  co_await h._frames(4);
  ui = app._lobby_ui();
  // The saved setting and the battle the home screen shows are read separately, so a pick that
  // changed the one and not the other is caught.
  h._check(ui && ui->_panel.empty() && json_str(Settings::all(), "battle") == "gems" && ui->battle._battle() == "gems",
           "picking the Gem Mine card closes the picker and makes it the battle");
  // 43.
  {
    const int g = MenuBattle::_battle_index("gems"), l = MenuBattle::_battle_index("last");
    const std::string pays = MenuBattle::_battle_pays("gems");
    const std::string_view trophies = T::t("bt_p_trophies");
    // The two index tests come first, as a missing battle would otherwise be turned into a huge
    // unsigned index.
    const bool ok = g >= 0 && l >= 0 && lobby::BATTLE_ONLINE[size_t(g)] && lobby::BATTLE_PAYS[size_t(g)] &&
                    lobby::BATTLE_PAYS[size_t(l)] && pays.compare(0, trophies.size(), trophies) == 0 &&
                    MenuBattle::_battle_pays("last") == MenuBattle::_battle_pays("squad");
    h._check(ok, qv::format("the Gem Mine and Last Knight cards say Online, and their foot that they pay as a squad "
                            "battle does: %s",
                            pays));
  }
  // 44. From here on every screen change runs under the iris.
  co_await h._frames(20);
  Transition::enabled = true;
  if ((ui = app._lobby_ui())) h._tap(mid(ui->home._play_rect()));
  co_await h._wait(1.6);
  ArenaView* av = app._arena();
  ArenaHud* ah = arena_hud(av);
  // Kept as a flag because the next steps replace the pointer. Without an arena they are passed
  // over, and the run goes on from the lobby.
  const bool arena = av != nullptr;
  h._check(av && av->mode == "gems" && av->chosen && av->phase == "pick" && ah && ah->_tabs().empty(),
           "PLAY with the Gem Mine opens the arena on its pick, the mode chosen and no tabs offered");
  h._check(av && av->net_url.empty(), "a test run plays the arena battle on this device");
  if (arena) {
    // 45.
    bool noted = false;
    {
      // Lives just as long as this block. While it is open the search has something to connect to
      // but gets no answer, so the screen stays in its search phase long enough to be looked at.
      DeafListener deaf(8079);
      if (deaf.port() > 0) av->net_url = qv::format("ws://127.0.0.1:%d", deaf.port());
      if (ah) h._tap(mid(ah->_fight_rect()));
      co_await h._frames(6);
      av = app._arena();
      ah = arena_hud(av);
      // The search must carry the chosen battle and no token, which is what makes it a guest's.
      noted = deaf.port() > 0 && av && av->phase == "search" && av->net && json_str(av->net->join, "battle") == "gems" &&
              !av->net->join.contains("token");
      if (ah) h._tap(mid(ah->_search_cancel_rect()));
      co_await h._frames(4);
      // Closed before the next step, which presses fight again with the same address and needs
      // nothing to be listening there.
      deaf.stop();
    }
    av = app._arena();
    h._check(noted && av && av->phase == "pick" && !av->net,
             "the fight button searches as a guest for the Gem Mine, and cancel goes back to the pick");
    // 46.
    if ((ah = arena_hud(av = app._arena()))) h._tap(mid(ah->_fight_rect()));
    // Up to 60 waits of 0.25 s, so 15 s at most. The phase isn't tested on the first turn, because
    // the tap needs a wait before the search begins.
    for (int i = 0; i < 60; ++i) {
      av = app._arena();
      if (i > 0 && (!av || av->phase != "search")) break;
      co_await h._wait(0.25);
    }
    av = app._arena();
    h._check(av && av->phase == "intro" && av->practice && !av->online() && av->brawl && av->_abots &&
                 av->_abots->bots().size() == 5,
             "with nothing listening the search turns into a practice battle against five bots");
    const int64_t played = matches();
    // A won result is handed to the paying routine by hand, so the step needs no full match. The
    // match count and the paid record must both stay as they were.
    if (av) av->_pay(1, Json{{"seconds", 150}, {"kos", 3}, {"taken", 5}});
    av = app._arena();
    h._check(av && (av->paid.is_null() || av->paid.empty()) && matches() == played && !av->ranked(),
             "a practice battle pays nothing and counts no match");
  }
  // 47.
  app._show_menu();
  co_await h._wait(1.6);
  ui = app._lobby_ui();
  h._check(ui && ui->battle._battle() == "gems", "back in the lobby the Gem Mine is still the battle");
  // 48.
  co_await h._frames(20);
  if ((ui = app._lobby_ui())) h._tap(mid(ui->battle._chip_rect()));
  co_await h._frames(24);
  if ((ui = app._lobby_ui())) h._tap(mid(ui->battle._battle_duo_rect(1)));
  co_await h._frames(4);
  ui = app._lobby_ui();
  // One tap has to do three things: choose the battle, set the pairs and leave the panel open,
  // where a tap on the card itself closes it.
  h._check(ui && ui->_panel == "battle" && ui->battle._battle() == "last" && json_bool(Settings::all(), "battle_duo", false),
           "the Last Knight's duo switch picks that battle in pairs and leaves the picker open");
  // 49.
  if (ui) ui->_close();
  co_await h._frames(20);
  if ((ui = app._lobby_ui())) h._tap(mid(ui->home._play_rect()));
  co_await h._wait(1.6);
  av = app._arena();
  ah = arena_hud(av);
  // The battle "last" with the duo setting on becomes the arena's own mode "duo", so the screen
  // and its layer are both asked for that word.
  h._check(av && av->mode == "duo" && ah && ah->_mode == "duo" && ah->_tabs().empty(),
           "PLAY with the Last Knight in pairs opens the arena in duo, with no tabs offered");
  app._show_menu();
  co_await h._wait(1.6);
}

// ---- party rules, trail, unlock schedule (checks 60 to 65) -------------------------------

Task uitest_party_trail(App& app, Harness& h) {
  // 50.
  const std::string battle0 = json_str(Settings::all(), "battle", "squad");
  // Both settings are noted before the fakes change them and are written back once the party is
  // forgotten.
  const bool duo0 = json_bool(Settings::all(), "battle_duo", false);
  Party::fake(3, true, "last");
  Settings::change("battle", std::string("last"));
  co_await h._frames(20);
  MenuUi* ui = app._lobby_ui();
  if (ui) h._tap(mid(ui->party._party_strip_rect()));
  co_await h._frames(24);
  ui = app._lobby_ui();
  const bool party = ui && ui->_panel == "party";
  if (ui) ui->_close();
  co_await h._frames(20);
  if ((ui = app._lobby_ui())) h._tap(mid(ui->battle._chip_rect()));
  co_await h._frames(24);
  if ((ui = app._lobby_ui())) h._tap(mid(ui->battle._battle_duo_rect(1)));
  co_await h._frames(4);
  ui = app._lobby_ui();
  // The tap on the pairs switch must have had no effect: three don't fit a pair. The leader's
  // battle stays the party's choice.
  h._check(party && ui && ui->_panel == "battle" && !ui->battle._battle_duo() && ui->battle._party_choice() == "last",
           "a party of three opens its page, and the picker keeps it out of pairs");
  // 51.
  if (ui) ui->_close();
  co_await h._frames(20);
  Party::fake(2, false, "gems");
  // The member's own battle is made a different one from the leader's, so "gems" on the chip can
  // come from the party alone.
  Settings::change("battle", std::string("squad"));
  co_await h._frames(4);
  ui = app._lobby_ui();
  const std::string shown = ui ? ui->battle._battle() : std::string();
  if (ui) h._tap(mid(ui->home._play_rect()));
  co_await h._wait(1.0);
  // Still in the lobby with no matchmaking begun or on its way, a full second after the press.
  h._check(shown == "gems" && app._lobby_ui() && !app._mm && !app._mm_going,
           "a party member's chip shows the leader's battle, and PLAY waits for the leader");
  Party::forget();
  Settings::change("battle", battle0);
  Settings::change("battle_duo", duo0);
  co_await h._frames(10);
  // 52.
  TrailNet::shown = "off";
  if ((ui = app._lobby_ui())) {
    ui->nav.trail_ch = 1;
    ui->_open("trail");
  }
  // Set after the page was opened; the frames that follow let the page draw with it before the
  // check.
  TrailNet::given = Json{{"practice", true}};
  co_await h._frames(12);
  ui = app._lobby_ui();
  bool noted = ui && ui->_panel == "trail" && !TrailNet::counts();
  TrailNet::shown = "on";
  TrailNet::given = Json{{"later", true}};
  co_await h._frames(8);
  noted = noted && TrailNet::counts();
  const Json join{{"battle", "trail"}, {"trail", "x"}};
  // Goes through the app's connect seam when one is set, so a replaced network is used here as
  // well. The address points at this machine.
  std::unique_ptr<NetClient> search =
      app.seams.connect ? app.seams.connect("ws://127.0.0.1:1", join) : std::make_unique<NetClient>("ws://127.0.0.1:1", join);
  if ((ui = app._lobby_ui())) ui->searching = search.get();
  co_await h._frames(8);
  noted = noted && search && json_str(search->join, "battle") == "trail" && search->state == "idle";
  // The menu borrows a raw pointer to the search. It is taken back before the reset below destroys
  // the object, or the next frame would read freed memory.
  if ((ui = app._lobby_ui())) ui->searching = nullptr;
  search.reset();
  // The words are cleared before the check, so the page's later visits don't see the forced
  // states.
  TrailNet::shown = "";
  TrailNet::given = Json::object();
  h._check(noted && !app._trail_online(Json{{"chapter", 1}, {"run", "t"}}),
           "the trail page follows whether a run counts, keeps a search's trail payload, and a test never seats a run online");
  // 53.
  app._play_trail(Json{{"chapter", 1},
                       {"daily", ""},
                       {"captive", "saqqar"},
                       {"raider", TrailNet::bot_raider(1)},
                       {"run", ""},
                       {"practice", true}});
  co_await h._wait(1.2);
  MatchView* mv = squad_view(app);
  // The trail run hangs in the battle's tutorial slot, so the cast tells it from another tutorial
  // and gives null when there is none.
  Trail* trail = mv ? dynamic_cast<Trail*>(mv->tutorial.get()) : nullptr;
  const bool practice = mv && mv->practice && trail && trail->practice;
  co_await h._frames(10);
  mv = squad_view(app);
  trail = mv ? dynamic_cast<Trail*>(mv->tutorial.get()) : nullptr;
  if (trail && trail->run) {
    // The run is ended by hand with a payout of 30, which puts something on the result page that a
    // doubling could be offered for.
    trail->run->state = "end";
    trail->run->outcome = "banked";
    trail->run->payout = 30;
    trail->run->state_t = 1.0;
  }
  co_await h._frames(4);
  mv = squad_view(app);
  trail = mv ? dynamic_cast<Trail*>(mv->tutorial.get()) : nullptr;
  // The buttons the page drew are looked up by name: "done" must be there and "double" must not.
  const bool no_double = trail && trail->_rects.count("done") && !trail->_rects.count("double");
  if (trail) trail->press("done");
  // Waits for the iris as well as the panel, since the lobby can already be in place while the
  // iris is still moving.
  std::function<bool()> back = [&app] {
    MenuUi* u = app._lobby_ui();
    return u && !Transition::busy && u->_panel == "trail";
  };
  // Gives up after 200 frames, about 13 s of game time, and leaves the verdict to the check below,
  // which asks once more.
  for (int i = 0; i < 200 && !back(); ++i) co_await h._frames(1);
  h._check(practice && no_double && back() && json_bool(TrailNet::given, "practice", false),
           "a practice trail run says so, offers no doubling, and comes back to the trail page");
  // 54.
  if ((ui = app._lobby_ui())) ui->_close();
  co_await h._frames(10);
  // The real count is kept, as the tests below overwrite it. From the flag set next to the line
  // that puts the count back there is no wait, so no frame is drawn and no other task runs with
  // the made-up counts.
  const Json matches0 = Profile::data.contains("matches") ? Profile::data["matches"] : Json(0);
  MenuUi::coach_test = true;
  ui = app._lobby_ui();
  bool first_two = false, guided = false;
  if (ui) {
    Profile::data["matches"] = 1;
    const bool one = !ui->home._unlocked("battle") && ui->battle._battle() == "squad";
    Profile::data["matches"] = 2;
    // At two matches the picker opens and the chosen battle moves from the squad battle to "last",
    // while the trail stays shut.
    const bool two = ui->home._unlocked("battle") && ui->battle._battle() == "last" && !ui->home._unlocked("trail");
    first_two = one && two;
    // Tells whether the tip was there before, so it is taken out again at the end if this test was
    // what added it.
    const bool tip0 = Profile::tip_seen("guided_match");
    Profile::data["matches"] = 0;
    if (Profile::data["tips"].is_object()) Profile::data["tips"].erase("guided_match");
    const bool none = !ui->home._unlocked("road") && ui->home._played() == 0;
    Profile::mark_tip("guided_match");
    // The match count is still 0 here. The tip alone makes the home screen count one match played,
    // which opens the road and the fighters but not the quests.
    const bool after = ui->home._unlocked("road") && ui->home._unlocked("fighters") && !ui->home._unlocked("quests") && ui->home._played() == 1;
    guided = none && after;
    if (!tip0 && Profile::data["tips"].is_object()) Profile::data["tips"].erase("guided_match");
  }
  MenuUi::coach_test = false;
  Profile::data["matches"] = matches0;
  h._check(first_two, "a new player's first match from PLAY is a squad battle; after two the chip and picker open, the "
                      "trail still shut");
  h._check(guided, "the guided first match opens the road and the fighters as a first match does, though it counts no "
                   "match");
}

// ---- PLAY through the iris, the intro card and the emotes (checks 66 to 69) --------------

Task uitest_play(App& app, Harness& h) {
  // 55.
  Settings::change("battle", std::string("squad"));
  Settings::change("battle_duo", false);
  co_await h._frames(20);
  if (MenuUi* ui = app._lobby_ui()) {
    const Vec2 p = mid(ui->home._play_rect());
    h._touch(0, p, true);
    h._touch(0, p, false);
  }
  co_await h._frames(4);
  // Both at once: the iris is moving and the lobby is still the screen under it, so the change
  // waits until the view is covered.
  h._check(Transition::busy && app._lobby_ui(), "PLAY closes the iris over the lobby first");
  co_await h._wait(1.2);
  MatchView* mv = squad_view(app);
  h._check(mv && !Transition::busy, "then the battle is on screen and the iris is open");
  // 56.
  bool held = false, skipped = false;
  double t0 = 0;
  if (mv && mv->sim) {
    // The card is given 1.2 s by hand. The waits around the tap come to about 0.9 s, so a card
    // that is gone by then was skipped and didn't run out.
    mv->intro_left = 1.2;
    t0 = mv->sim->time;
  }
  co_await h._wait(0.4);
  mv = squad_view(app);
  // The simulation's clock must be exactly where it was; a single step taken behind the card would
  // show.
  held = mv && mv->sim && mv->sim->time == t0 && mv->intro_left > 0;
  if (Hud* hud = hud_of(mv)) h._tap({hud->size().x / 2, hud->size().y / 2});
  co_await h._wait(0.5);
  mv = squad_view(app);
  // The tap ends the card and not the countdown: the count is still running and the clock still
  // stands at its start.
  skipped = mv && mv->sim && mv->intro_left <= 0 && mv->count_left > 0 && mv->sim->time == t0;
  // The whole countdown, although part of it has already run, so the battle has had some time to
  // move its clock past the start.
  co_await h._wait(Defs::COUNTDOWN);
  mv = squad_view(app);
  h._check(held && skipped && mv && mv->sim && !mv->before_go() && mv->sim->time > t0,
           "the intro card holds the battle, a tap skips it to the countdown, and after it the battle runs");
  // 57.
  if (Hud* hud = hud_of(mv); hud && mv->me() && mv->me()->pending) hud->_choose(0);
  co_await h._frames(4);
  mv = squad_view(app);
  Hud* hud = hud_of(mv);
  if (hud) h._tap(hud->_emote_centre());
  co_await h._frames(2);
  hud = hud_of(mv = squad_view(app));
  // The bar's timer above 0 means that it is open. It is read before the word is tapped, since the
  // choice may close it.
  const bool open = hud && hud->emote_open > 0;
  if (hud) h._tap(mid(hud->_emote_rect(0)));
  co_await h._frames(2);
  hud = hud_of(mv = squad_view(app));
  {
    const Json& em = Profile::emotes();
    const std::string word = em.is_array() && !em.empty() && em[0].is_string() ? em[0].get<std::string>() : "";
    // Without a layer the iterator is an empty one of the right type. The next line tests the
    // layer first, so that iterator isn't compared or followed.
    const auto it = hud && mv ? hud->emotes.find(mv->player) : decltype(hud->emotes.end()){};
    const bool shown = hud && it != hud->emotes.end() && !word.empty() && it->second.text == word;
    h._check(open && shown, "the emote button opens the bar, and its first word shows over the player's squad");
  }
}

}  // namespace

// The parts run on one profile, one after another, and the order counts: the battle comes first
// and ends on the daily reward, and the later parts begin from the lobby that the part before them
// leaves.
Task run_uitest(App& app, Harness& h) {
  // Frames of a fixed length whatever the machine's speed, so the waits of
  // frames and of seconds mean the same on a loaded test machine; two battle
  // steps a frame keep the run short on a software renderer. The battles'
  // seeds come from one number, so every machine plays the same ones.
  Rng::unseeded().seed(4242);
  h.fixed_step = 1.0 / 15.0;
  // Nothing here judges pixels.
  lowest_quality();
  co_await uitest_battle(app, h);
  co_await uitest_tiles(app, h);
  co_await uitest_social(app, h);
  co_await uitest_cards(app, h);
  co_await uitest_arena(app, h);
  co_await uitest_party_trail(app, h);
  co_await uitest_play(app, h);
  // 58.
  h.quit(h.verdict("UI"));
}

}  // namespace qv::dev
