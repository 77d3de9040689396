// The menu's trail page: the three chapters, the captive of the chosen map,
// the set-out button, the trail pass, raids and revenge, the daily challenge,
// the coins the caravan held, what the last run gave, and the risk card.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/profile.hpp"
#include "net/trail_net.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/text/font.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "ui/wrap_text.hpp"
#include "view/menu/menu_stamp.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using menu_stamp::mix;
using menu_stamp::mix_json;
using menu_stamp::mix_str;
using menu_stamp::mix_text;

constexpr Color kPurple = pal::INDIGO_670;       // practice and later strips
constexpr Color kGivenGreen = pal::GREEN_680;   // every other given strip
constexpr Color kDayFrame = pal::LEAGUE_CHAMPION;
constexpr Color kDayPlay = pal::VIOLET_410;
constexpr Color kRaidsBack = pal::PINK_850;
constexpr Color kHeldGreen = pal::GREEN_760;
constexpr Color kRaidRed = pal::RED_770;
constexpr Color kTryAnyway = pal::SLATE_550;
constexpr Color kDone = pal::GREEN;
// One disc colour per chapter, indexed by chapter minus one like kMapGround below.
constexpr std::array<Color, 3> kDisc = {pal::AMBER_430, pal::BLUE_430, pal::RED_470};
// A chapter card's ground while its map picture is missing.
constexpr std::array<Color, 3> kMapGround = {pal::AMBER_450, pal::BLUE_690, pal::BROWN_710};
// The two colour tables above and the picture names in _trail_chapters hold three entries each and
// are indexed up to this count, so a higher count needs new entries in all three.
constexpr int kChapters = Profile::TRAIL_CHAPTERS;

// Null, an array or a plain value counts as empty just like {}, so callers can test a refused
// start, an unpaid claim and an absent record in the same way.
bool empty_record(const Json& j) { return !j.is_object() || j.empty(); }

// The trail record as the page shows it, without copying it.
const Json& trail_rec() {
  if (empty_record(TrailNet::state)) (void)TrailNet::trail();  // builds the state
  const Json& t = json_obj(TrailNet::state, "trail");
  // Falls back to the profile's own record when the state carries no trail. The result refers to
  // live data, so read it within the call and don't keep it across a refresh or a claim.
  return t.empty() ? Profile::trail() : t;
}

int open_chapter() {
  // The profile's own value stands in when the state has no "open". The clamp keeps the result
  // usable as a chapter number: 0 becomes 1, and anything above kChapters becomes kChapters.
  const int fallback = Profile::trail_open();
  return int(std::clamp<int64_t>(json_int(TrailNet::state, "open", fallback), 1, kChapters));
}

// Clamps first, so a chapter out of range gets the nearest map's name rather than a text key that
// doesn't exist.
std::string map_name(int ch) {
  char k[16];
  std::snprintf(k, sizeof k, "map_trail%d", std::clamp(ch, 1, kChapters));
  return std::string(T::t(k));
}

}  // namespace

// The painter stored in ui.panels captures this object, so the object must stay at the same
// address for as long as that entry can be called.
MenuTrail::MenuTrail(MenuUi& ui) : ui(ui) {
  ui.panels["trail"] = [this](Canvas& ci) { _draw_trail(ci); };
}

// ---- opening and starting

void MenuTrail::_open_trail_page() {
  TrailNet::refresh(true);
  // Each opening selects the furthest open chapter and drops an earlier choice. Clearing warn
  // keeps a risk card from the last visit from covering the page.
  ui.nav.trail_ch = open_chapter();
  warn = 0;
  ui._open("trail");
}

// Asks TrailNet for a run and hands the resulting configuration to the menu's trail signal. The
// daily challenge uses chapter 1 whatever map is chosen. A revenge of 0 or more is the raid's
// index in the record, as stored in RaidRow; any negative value is sent as -1, meaning no revenge.
void MenuTrail::_start_trail(bool daily, int revenge) {
  if (starting) return;
  // Blocks a second start while the answer is awaited. The page reads it too: the set-out, revenge
  // and daily buttons are disabled until the callback clears it.
  starting = true;
  cache.at = -1;
  const int chapter = daily ? 1 : std::clamp(ui.nav.trail_ch, 1, kChapters);
  // The callback captures this, and the menu may be gone when the answer arrives. The weak pointer
  // tells, so it has to be checked before any member is touched.
  std::weak_ptr<int> life = ui._life;
  TrailNet::start(chapter, daily, revenge < 0 ? -1 : revenge, [this, life, chapter, daily](const Json& answer) {
    if (life.expired()) return;
    starting = false;
    cache.at = -1;
    Json cfg = answer;
    // Practice is offered in one case: an empty answer, the reason "offline" and a backend that
    // owns the progress. A refusal such as "tries" or "locked" goes on to the message below.
    if (empty_record(cfg) && TrailNet::why == "offline" && Profile::server_owned()) {
      // The backend owns the progress but can't be reached: a run that earns nothing.
      ui._say(T::t("tr_net_practice"));
      cfg = TrailNet::practice_cfg(chapter, daily);
    }
    // Still empty after the practice fallback means no run. Reasons other than tries, locked and
    // busy are all told as being offline.
    if (empty_record(cfg)) {
      const std::string& w = TrailNet::why;
      ui._say(T::t(w == "tries" ? "tr_why_tries" : w == "locked" ? "tr_why_locked" : w == "busy" ? "tr_why_busy"
                                                                                                 : "tr_why_offline"));
      return;
    }
    if (ui.menu) ui.menu->trail.emit(cfg);
  });
}

// Chooses a chapter from its card. The open chapter is read again here, so a tap on a card drawn
// before the state changed can't select a locked map.
void MenuTrail::_trail_pick(int ch) {
  if (ch < 1 || ch > open_chapter()) return;
  ui.nav.trail_ch = ch;
  cache.at = -1;
  menu_feel("tap");
  // The choice stands even when the map is risky; the card is laid over the page. warn_t starts
  // its fade, its pop and the short time during which a tap outside can't close it.
  if (Profile::trail_risk(ch) > 0) {
    warn = ch;
    warn_t = ui._clock;
  }
}

bool MenuTrail::_trail_pass_ready() const {
  const Json& t = trail_rec();
  // pass_claimed counts the steps already taken, so it is also the index of the next one: with 2
  // claimed, the points are compared with TRAIL_PASS[2].at. A count equal to the table's size
  // means that no step is left, and must not be used as an index.
  const int64_t claimed = json_int(t, "pass_claimed");
  if (claimed < 0 || claimed >= int64_t(Profile::TRAIL_PASS.size())) return false;
  return json_int(t, "pass") >= Profile::TRAIL_PASS[size_t(claimed)].at;
}

void MenuTrail::_trail_claim_pass() {
  const Json step = Profile::trail_pass_claim();
  // An empty step means nothing was claimed, so there is no sound, bump or refresh.
  if (empty_record(step)) return;
  menu_feel("reward");
  // Zero restarts a bump. "tr_pass" is the key that _trail_side gives to the pass card, so the
  // card itself reacts to the claim.
  ui._bumps["coins"] = 0;
  ui._bumps["tr_pass"] = 0;
  TrailNet::refresh(true);
  cache.at = -1;
}

void MenuTrail::_trail_claim_held() {
  // The coins are the backend's to pay (a record adopted from it shows them);
  // paying them here too would pay twice once the player is back online.
  if (!TrailNet::ready()) {
    ui._say(T::t("tr_held_later"));
    return;
  }
  std::weak_ptr<int> life = ui._life;
  TrailNet::claim_held([this, life](int64_t coins) {
    // An answer without coins ends silently. The amount announced is the one in the answer, not
    // the held_coins that the page was showing.
    if (life.expired() || coins <= 0) return;
    menu_feel("reward");
    ui._bumps["coins"] = 0;
    ui._say(T::f("tr_held_got", coins));
    cache.at = -1;
  });
}

// ---- what the page writes

uint64_t MenuTrail::_trail_stamp() {
  // Fingerprint of the values behind the page, compared by _trail_cache to rebuild at once when
  // one changes. A value left out here, such as the curse, shows up with the timed rebuild, up to
  // a second later.
  uint64_t h = menu_stamp::START;
  const Json& s = TrailNet::state;
  const Json& t = trail_rec();
  mix(h, T::arabic());
  mix(h, json_int(Profile::data, "coins"));
  for (const char* k : {"open", "tries_left", "score", "me", "ends_in"}) mix(h, json_int(s, k));
  for (const auto& c : json_list(s, "captives")) mix_text(h, c);
  // The number of entries alone goes in, so a new leader in a list of the same length waits for
  // the timed rebuild.
  mix(h, int64_t(json_list(s, "top").size()));
  for (const char* k : {"pass", "pass_claimed", "held", "held_coins", "cleared"}) mix(h, json_int(t, k));
  // An entry that isn't a whole number is mixed as -1, which keeps it apart from a real best of 0.
  for (const auto& b : json_list(t, "best")) mix(h, b.is_number_integer() ? b.get<int64_t>() : -1);
  mix(h, int64_t(json_list(t, "raids").size()));
  const Json& pieces = json_obj(t, "pieces");
  for (auto it = pieces.begin(); it != pieces.end(); ++it) mix(h, it.value().is_number() ? it.value().get<int64_t>() : 0);
  const Json& g = TrailNet::given;
  mix(h, int64_t(g.is_object() ? g.size() : 0));
  mix(h, json_int(g, "coins"));
  return h;
}

// Gathers every text, size and fraction that the painters need, so that they don't look up records
// and fit text on each frame. The painters read the result and rely on this having run before
// them.
void MenuTrail::_trail_cache() {
  MenuTrail::Cache& k = cache;
  uint64_t stamp = _trail_stamp();
  // The page's own switches go into the stamp as well, since they alter the texts: the chosen map,
  // the waiting start, the open raid list and the risk card.
  mix(stamp, ui.nav.trail_ch);
  mix(stamp, starting);
  mix(stamp, raids);
  mix(stamp, warn);
  // The cache is kept when it was not voided (at is -1 then), is under a second old, the clock has
  // not gone backwards and the stamp is the same. Built at 10.0, it serves 10.4 and is rebuilt at
  // 11.0, which also keeps the countdown moving.
  if (k.at >= 0 && ui._clock - k.at < 1.0f && ui._clock >= k.at && stamp == k.stamp) return;
  k.at = ui._clock;
  k.stamp = stamp;
  const Json& s = TrailNet::state;
  const Json& t = trail_rec();
  const bool ar = T::arabic();
  k.open = open_chapter();
  // The chosen map can't lie beyond the open chapter, even if the open chapter has gone down since
  // the choice. _draw_trail writes this value back to ui.nav.
  k.chapter = std::clamp(ui.nav.trail_ch, 1, k.open);

  // What the last run gave.
  const Json& g = TrailNet::given;
  k.given = !empty_record(g);
  k.given_purple = false;
  k.given_failed = false;
  k.given_text.clear();
  if (k.given) {
    // Practice is tested before later, so a run marked as both is described as practice. Neither
    // lists any gains.
    if (json_bool(g, "practice") || json_bool(g, "later")) {
      k.given_purple = true;
      k.given_text = T::t(json_bool(g, "practice") ? "tr_given_practice" : "tr_given_later");
    } else {
      std::string parts;
      // Puts the separator between parts and not before the first, so coins and a piece read as
      // "coins  •  piece".
      auto add = [&parts](const std::string& p) {
        if (!parts.empty()) parts += "  •  ";
        parts += p;
      };
      // A failure is said alone, on its own colour: nothing was given.
      k.given_failed = json_bool(g, "failed");
      if (k.given_failed) {
        add(std::string(T::t("tr_given_failed")));
      } else {
        const int64_t coins = json_int(g, "coins"), chest = json_int(g, "chest"), piece = json_int(g, "piece");
        const std::string unlocked = json_str(g, "unlocked");
        const int64_t opened = json_int(g, "opened");
        const bool revenge = json_bool(g, "revenge");
        // A run that gave nothing else still says what it paid.
        if (coins > 0 || (chest <= 0 && piece <= 0 && unlocked.empty() && !revenge && opened <= 0))
          add(T::f("tr_given_coins", std::max<int64_t>(0, coins)));
        if (chest > 0) add(std::string(T::t("chest_" + std::string(Profile::chest_type(int(chest))))));
        if (piece > 0) add(T::f("tr_given_piece", T::count(piece, "n_piece")));
        if (!unlocked.empty()) add(T::f("tr_given_unlocked", T::unit_name(unlocked)));
        if (revenge) add(std::string(T::t("tr_given_revenge")));
        if (opened > 0) add(T::f("tr_given_opened", map_name(int(opened))));
      }
      k.given_text = k.given_failed ? parts : std::string(T::t("tr_given")) + "  " + parts;
    }
    // The 40 is the 20 that _draw_trail leaves on either side of the text in the strip; change the
    // two together.
    k.given_px = ui._fit_px(k.given_text, 20, 13, ui._panel_rect().w - 48 - 40);
  }

  // The chapters.
  const Json& best = json_list(t, "best");
  const int64_t cleared = json_int(t, "cleared");
  char num[64];
  for (int ch = 1; ch <= kChapters; ++ch) {
    MenuTrail::Chapter& c = k.chapters[size_t(ch - 1)];
    c.name = map_name(ch);
    std::snprintf(num, sizeof num, "%d", ch);
    c.num = num;
    c.locked = ch > k.open;
    c.done = cleared >= ch;
    // The list is indexed by chapter minus one. A short list or an entry that isn't a whole number
    // counts as 0, and the clamp keeps the bar's fraction between 0 and 1.
    const int64_t b = best.size() >= size_t(ch) && best[size_t(ch - 1)].is_number_integer()
                          ? std::clamp<int64_t>(best[size_t(ch - 1)].get<int64_t>(), 0, Profile::TRAIL_STAGES)
                          : 0;
    c.frac = c.done ? 1.0f : float(b) / float(Profile::TRAIL_STAGES);
    // The grade indexes RISK_COL and completes the text key, so it has to stay within 0 to 2.
    c.risk = std::clamp(Profile::trail_risk(ch), 0, 2);
    std::snprintf(num, sizeof num, "tr_ch_risk%d", c.risk);
    c.risk_text = T::t(num);
    if (c.locked) {
      // Names the map before this one. The open chapter is at least 1, so a locked one is at least
      // 2 and ch - 1 is a real map.
      c.note = T::f("tr_ch_locked", map_name(ch - 1));
    } else if (c.done) {
      c.note = T::t("tr_ch_done");
    } else {
      std::snprintf(num, sizeof num, "%d / %d", int(b), Profile::TRAIL_STAGES);
      c.note = num;
    }
  }

  // The captive of the chosen map.
  const Json& caps = json_list(s, "captives");
  // The state's list wins when it has a name for this map; otherwise the profile picks the
  // captive. An empty name from either means that there is nobody left to free here, and the page
  // shows the map sign instead of a cage.
  if (caps.size() >= size_t(k.chapter) && caps[size_t(k.chapter - 1)].is_string())
    k.captive = caps[size_t(k.chapter - 1)].get<std::string>();
  else
    k.captive = Profile::trail_captive(k.chapter);
  k.headline.clear();
  k.need = k.have = 0;
  if (!k.captive.empty()) {
    k.headline = T::f("tr_captive", T::unit_name(k.captive));
    // At least 1, because _trail_captive divides the row's width by this number. Capping have at
    // need keeps extra pieces from counting past the last slot.
    k.need = std::max(1, Profile::trail_need(k.captive));
    k.have = int(std::clamp<int64_t>(json_int(json_obj(t, "pieces"), k.captive), 0, k.need));
  } else {
    k.headline = T::t("tr_all_free");
  }
  // The 632 is both side columns with their gaps, 2 * (300 + 16) from _draw_trail, and the 100 is
  // the headline's margin of 50 on either side in _trail_captive.
  k.head_px = ui._fit_px(k.headline, 28, 16, ui._panel_rect().w - 48 - 632 - 100);
  k.counts_off = (Profile::server_owned() || !TrailNet::shown.empty()) && !TrailNet::counts();

  // The pass.
  const int64_t claimed = json_int(t, "pass_claimed"), points = json_int(t, "pass");
  k.pass_done = claimed >= int64_t(Profile::TRAIL_PASS.size());
  // The bar covers the stretch from the previous mark to the next, while the text shows total
  // points. With marks of 100 and 250 and 175 points, it is filled (175 - 100) / (250 - 100) = 0.5
  // and reads "175 / 250"; 400 points are shown as "250 / 250" with a full bar.
  if (!k.pass_done) {
    const size_t i = size_t(std::max<int64_t>(0, claimed));
    const int mark = Profile::TRAIL_PASS[i].at, from = i > 0 ? Profile::TRAIL_PASS[i - 1].at : 0;
    const int64_t shown = std::min<int64_t>(std::max<int64_t>(0, points), mark);
    k.pass_frac = float(std::clamp<int64_t>(shown - from, 0, mark - from)) / float(std::max(1, mark - from));
    std::snprintf(num, sizeof num, "%d / %d", int(shown), mark);
    k.pass_text = num;
    k.pass_ready = points >= mark;
    const auto& step = Profile::TRAIL_PASS[i];
    // Any kind other than "coins" is treated as a chest, and its n is then the chest's number
    // rather than an amount.
    k.pass_kind = step.kind == "coins" ? 0 : 1;
    k.pass_n = step.n;
    k.pass_chest = std::string(Profile::chest_type(step.n));
    k.pass_reward = k.pass_kind == 0 ? T::f("tr_given_coins", step.n) : std::string(T::t("chest_" + k.pass_chest));
  } else {
    k.pass_ready = false;
  }

  // Raids, newest first.
  const Json& raids = json_list(t, "raids");
  k.raids = int(raids.size());
  k.rows.clear();
  // Counts down from the end, testing before the decrement because i is unsigned. Each row keeps
  // its place in the record, since that is what a revenge start sends: three raids give rows with
  // the indexes 2, 1, 0.
  for (size_t i = raids.size(); i-- > 0;) {
    const Json& r = raids[i];
    std::string by = r.is_object() ? json_str(r, "by") : std::string();
    if (by.empty()) by = "؟";
    k.rows.push_back({int(i), json_bool(r, "back") ? T::f("tr_raid_back", by) : by});
  }
  const int64_t held_coins = json_int(t, "held_coins");
  // Held coins come before raids in the strip's text, and _trail_strip follows the same order for
  // its colour and its tap. Keep the two in step, or the strip would say one thing and do another.
  k.held = held_coins > 0;
  if (k.held) k.strip = T::f("tr_held", std::max<int64_t>(0, json_int(t, "held")), held_coins);
  else if (k.raids == 0) k.strip = T::t("tr_raids_none_short");
  else if (this->raids) k.strip = T::t("tr_raids_back");
  else k.strip = T::f("tr_raids_n", k.raids);
  k.strip_px = ui._fit_px(k.strip, 17, 11, 300 - 62);

  // The daily challenge.
  const int64_t ends = std::max<int64_t>(0, json_int(s, "ends_in"));
  // The state gives the seconds left as of its arrival, so the clock is noted when that number
  // changes and the time since then is taken off. With 90 received at clock 50.0, the text at 62.7
  // is made from 90 - 12 = 78 seconds.
  if (ends != k.ends_in) {
    k.ends_in = ends;
    k.ends_seen = ui._clock;
  }
  k.day_title = T::t("tr_day_title");
  k.title_px = ui._fit_px(k.day_title, 26, 14, 300 - 80);
  k.ends = T::f("tr_day_ends", ui._time_left(k.ends_in - int64_t(ui._clock - k.ends_seen)));
  std::string curse = json_str(s, "curse", "swarm");
  // A curse that is present but empty gets the default too; otherwise the text key below would end
  // at "tr_curse_".
  if (curse.empty()) curse = "swarm";
  k.curse = T::t("tr_curse_" + curse);
  // Without a count in the state, all the tries are shown as left. The clamp matches the number of
  // dots that _draw_trail_day paints.
  k.tries = int(std::clamp<int64_t>(json_int(s, "tries_left", Profile::TRAIL_DAILY_TRIES), 0,
                                    Profile::TRAIL_DAILY_TRIES));
  k.no_tries = k.tries <= 0;
  const int64_t score = json_int(s, "score"), place = json_int(s, "me");
  k.rank.clear();
  // A score without a place is shown by itself. With no score the line stays empty, and the card
  // gives it no room.
  if (score > 0) k.rank = place > 0 ? T::f("tr_day_rank", place, score) : T::f("tr_day_score", score);
  k.lead.clear();
  const Json& top = json_list(s, "top");
  if (!top.empty() && top[0].is_object() && !json_str(top[0], "name").empty())
    k.lead = T::f("tr_day_lead", json_str(top[0], "name"), json_int(top[0], "score"));
  k.play = T::t(k.no_tries ? "tr_why_tries" : "tr_day_play");

  // The risk card.
  k.warn_ch = warn;
  if (warn >= 1 && warn <= kChapters) {
    // Four is the number of discs on the risk card.
    k.warn_ready = std::clamp(Profile::trail_ready(warn), 0, 4);
    k.warn_goal = T::f("tr_warn_goal", Profile::TRAIL_LEVELS[size_t(warn - 1)]);
    k.warn_have = T::f("tr_warn_have", k.warn_ready);
  }
  (void)ar;
}

// ---- painters

void MenuTrail::_map_sign(Canvas& ci, Vec2 c, float s) {
  // All offsets are fractions of s around c, so the sign scales as one drawing; the shadow's drop
  // of 4 and the outline's width stay fixed.
  const Vec2 paper[] = {c + Vec2(-1.0f, -0.72f) * s, c + Vec2(0.9f, -0.82f) * s, c + Vec2(1.0f, 0.7f) * s,
                        c + Vec2(-0.88f, 0.8f) * s};
  Vec2 shade[4];
  for (int i = 0; i < 4; ++i) shade[i] = paper[i] + Vec2(0, 4);
  ci.polygon(shade, Color(0, 0, 0, 0.35f));
  ci.polygon(paper, pal::AMBER_230);
  ci.polyline(paper, MenuUi::INK, 3.5f, true);
  // The trail's dots, running across the paper towards the red cross.
  for (Vec2 d : {Vec2(-0.68f, 0.42f), Vec2(-0.36f, 0.12f), Vec2(-0.02f, 0.3f), Vec2(0.28f, -0.04f)})
    ci.circle(c + d * s, 0.07f * s, pal::BROWN_650);
  const Vec2 x = c + Vec2(0.52f, -0.3f) * s;
  const float a = 0.16f * s;
  const Color red = pal::RED_470;
  ci.line(x + Vec2(-a, -a), x + Vec2(a, a), red, 0.1f * s);
  ci.line(x + Vec2(-a, a), x + Vec2(a, -a), red, 0.1f * s);
}

// Draws an info button and sees that it has exactly one tap area. Keys listed in INFO_PANELS
// already got theirs from _info; any other key gets one here that opens the trail's own note.
void MenuTrail::_trail_info_btn(Canvas& ci, Vec2 c, const char* key) {
  ui.home._info(ci, c, key);
  for (const auto& [panel, info] : MenuUi::INFO_PANELS)
    if (info == key) return;  // _info registered it
  ui._hit({c.x - 22, c.y - 22, 44, 44}, [this, key] {
    menu_feel("tap");
    ui._trail_info = key;
    ui._trail_info_t = ui._clock;
  });
}

void MenuTrail::_trail_flat_btn(Canvas& ci, const Rect& r, std::string_view text, Color colour, bool enabled,
                                Action a, int px) {
  const Color face = enabled ? colour : MenuUi::GREY;
  // The base reaches 6 below the face, which makes the button's lip: at a height of 48 the face
  // covers 0 to 42 and the base 4 to 48.
  ci.round_box({r.x, r.y + 4, r.w, r.h - 4}, 14, face.darkened(0.35f), MenuUi::INK, 4);
  ci.round_box({r.x, r.y, r.w, r.h - 6}, 14, face, MenuUi::INK, 4);
  ci.fill_round_rect({r.x + 8, r.y + 5, r.w - 16, (r.h - 6) * 0.3f}, 6, Color(1, 1, 1, enabled ? 0.22f : 0.1f));
  Ui::put(ci, {r.x, r.y, r.w, r.h - 6}, text, ui._fit_px(text, px, 12, r.w - 16),
          enabled ? Color::white() : Color(1, 1, 1, 0.6f), 4);
  // A disabled button registers no tap area, so its action can't run.
  if (enabled) ui._hit(r, std::move(a));
}

// ---- the page

void MenuTrail::_draw_trail(Canvas& ci) {
  const Rect c = ui._frame(ci, T::t("tr_title"));
  // Has to come before the columns are painted, as they take their content from the cache.
  _trail_cache();
  const MenuTrail::Cache& k = cache;
  ui.nav.trail_ch = k.chapter;
  const bool ar = T::arabic();
  // Sets the page's transform. Each column moves it for its cards' entrance, so it is set again
  // after every column; otherwise the next one would be drawn with the last card's offset.
  ui._tf(ci, ui._pm);
  float top = c.y;
  if (k.given) {
    const Rect strip{c.x, c.y, c.w, 50};
    ci.round_box(strip, 16, k.given_purple ? kPurple : k.given_failed ? kRaidRed : kGivenGreen, MenuUi::INK, 3);
    Ui::put(ci, {strip.x + 20, strip.y, strip.w - 40, strip.h}, k.given_text, k.given_px, Color::white(), 3);
    top += 60;
  }
  const float h = c.bottom() - top, col_w = 300, gap = 16;
  // The outer columns swap sides for Arabic. They are equally wide, so the middle one keeps its
  // place: a content width of 1200 leaves it 1200 - 632 = 568.
  const Rect lead{ar ? c.right() - col_w : c.x, top, col_w, h};
  const Rect side{ar ? c.x : c.right() - col_w, top, col_w, h};
  const Rect mid{c.x + col_w + gap, top, c.w - 2 * (col_w + gap), h};
  _trail_chapters(ci, lead);
  ui._tf(ci, ui._pm);
  _trail_captive(ci, mid);
  ui._tf(ci, ui._pm);
  _trail_side(ci, side);
  ui._tf(ci, ui._pm);
}

void MenuTrail::_trail_chapters(Canvas& ci, const Rect& col) {
  const MenuTrail::Cache& k = cache;
  const bool ar = T::arabic();
  // Two gaps between three cards: a column 624 high gives (624 - 24) / 3 = 200 each.
  const float gap = 12, ch_h = (col.h - 2 * gap) / kChapters;
  static constexpr const char* kPics[] = {"trail1", "trail2", "trail3"};
  for (int ch = 1; ch <= kChapters; ++ch) {
    const MenuTrail::Chapter& c = k.chapters[size_t(ch - 1)];
    const Rect r{col.x, col.y + float(ch - 1) * (ch_h + gap), col.w, ch_h};
    // The entrance numbers run on through the page: 1 to 3 here, 4 for the captive, 5 to 7 for the
    // side column.
    ui._stagger(ci, ch, r.center());
    const bool on = ch == k.chapter;
    Ui::shadow(ci, r, 16, 6, 0.4f);
    ci.round_box(r, 14, kMapGround[size_t(ch - 1)], MenuUi::INK, 4);
    const Rect pic_r{r.x + 4, r.y + 4, r.w - 8, r.h - 8};
    TexturePtr pic;
    if (auto it = ui.splash.find(kPics[ch - 1]); it != ui.splash.end()) pic = it->second;
    // A picture without a width or height would mean dividing by zero below, so it is treated as
    // missing.
    if (pic && pic->width() > 0 && pic->height() > 0) {
      // Cropped to fill: centred across, a little above the middle down.
      const float kw = pic_r.w / float(pic->width()), kh = pic_r.h / float(pic->height()), s = std::max(kw, kh);
      // The larger scale fills the card, and the source is cut to what then fits. A picture of 800
      // by 400 in a card of 200 by 200 has scales of 0.25 and 0.5; 0.5 wins, so a source of 400 by
      // 400 is taken, starting 200 from the left.
      const float sw = pic_r.w / s, sh = pic_r.h / s;
      const Rect src{(float(pic->width()) - sw) / 2, (float(pic->height()) - sh) * 0.35f, sw, sh};
      ci.image(pic, pic_r, c.locked ? Color(0.42f, 0.4f, 0.4f) : Color::white(), src);
    } else {
      // No picture: the map's ground with dunes and the trail's emblem.
      const Color g = kMapGround[size_t(ch - 1)];
      ci.fill_rect_vertical(pic_r, g.lightened(0.18f), g.darkened(0.2f));
      for (int d = 0; d < 3; ++d)
        ci.circle({pic_r.x + pic_r.w * (0.2f + 0.33f * d), pic_r.bottom() + pic_r.h * 0.55f}, pic_r.h * 0.75f,
                  g.darkened(0.1f + 0.06f * d).with_alpha(0.6f));
      if (c.locked) ci.fill_rect(pic_r, Color(0.1f, 0.08f, 0.08f, 0.55f));
      else
        _map_sign(ci, {ar ? pic_r.x + pic_r.w * 0.3f : pic_r.right() - pic_r.w * 0.3f, pic_r.center().y - 12},
                  pic_r.h * 0.2f);
    }
    // The top and bottom are darkened so that the name and the bar stay legible over a bright
    // picture.
    ci.fill_rect_vertical({pic_r.x, pic_r.y, pic_r.w, pic_r.h * 0.4f}, Color(0, 0, 0, 0.55f), Color(0, 0, 0, 0));
    ci.fill_rect_vertical({pic_r.x, pic_r.bottom() - pic_r.h * 0.45f, pic_r.w, pic_r.h * 0.45f}, Color(0, 0, 0, 0),
                          Color(0, 0, 0, 0.7f));
    // The border is drawn again, without a fill, because the picture and the shades were painted
    // after the first one. Gold marks the chosen map.
    ci.round_box(r, 14, Color(0, 0, 0, 0), on ? MenuUi::GOLD : MenuUi::INK, on ? 6.0f : 4.0f);
    if (on) ci.round_box({r.x - 4, r.y - 4, r.w + 8, r.h + 8}, 18, Color(0, 0, 0, 0), MenuUi::GOLD.with_alpha(0.35f), 3);
    // Number disc and name on the reading start.
    const Vec2 disc{ar ? r.right() - 32 : r.x + 32, r.y + 32};
    ci.circle(disc, 21, MenuUi::INK);
    ci.circle(disc, 17, kDisc[size_t(ch - 1)]);
    Ui::put(ci, {disc.x - 17, disc.y - 17, 34, 34}, c.num, 22, Color::white(), 3);
    const Rect name{ar ? r.x + 12 : r.x + 60, r.y + 14, r.w - 72, 36};
    ui._line(ci, name, c.name, 23, MenuUi::CREAM, 800, 4);
    // A locked card ends here, before the tap area, the progress bar and the risk label.
    if (c.locked) {
      ui._lock(ci, {r.center().x, r.center().y + 2}, 40);
      const Rect note{r.x + 12, r.bottom() - 42, r.w - 24, 30};
      Ui::put(ci, note, c.note, ui._fit_px(c.note, 17, 11, note.w), MenuUi::CREAM, 3);
      continue;
    }
    ui._hit(r, [this, ch] { _trail_pick(ch); });
    const Rect bar{r.x + 14, r.bottom() - 40, r.w - 28, 26};
    ui._progress(ci, bar, c.frac, c.note, c.done ? kDone : pal::GOLD);
    // The risk label sits over the bar at the reading end.
    FontPtr f = Ui::font(800);
    // The label is as wide as its text plus 24; 60 stands in for the text when the font isn't
    // there.
    const float tw = (f ? text_width(*f, c.risk_text, 15) : 60) + 24;
    const Rect pill{ar ? r.x + 14 : r.right() - 14 - tw, bar.y - 34, tw, 26};
    ci.round_box(pill, 13, MenuTrail::RISK_COL[size_t(c.risk)], MenuUi::INK, 3);
    Ui::put(ci, pill, c.risk_text, 15, Color::white(), 3);
  }
}

void MenuTrail::_trail_captive(Canvas& ci, const Rect& r) {
  const MenuTrail::Cache& k = cache;
  const bool ar = T::arabic();
  ui._stagger(ci, 4, r.center());
  Ui::shadow(ci, r, 18, 8, 0.4f);
  ci.round_box(r, 18, pal::BROWN_900, MenuUi::INK, 4);
  ci.fill_rect_vertical({r.x + 4, r.y + 4, r.w - 8, r.h * 0.6f}, pal::BROWN_840.with_alpha(0.9f),
                        pal::BROWN_900.with_alpha(0));
  Ui::put(ci, {r.x + 50, r.y + 10, r.w - 100, 44}, k.headline, k.head_px, MenuUi::GOLD, 5);
  _trail_info_btn(ci, {ar ? r.x + 30 : r.right() - 30, r.y + 32}, "run");
  const Rect btn{r.center().x - 130, r.bottom() - 78, 260, 64};
  const float slots_h = k.captive.empty() ? 0.0f : 44.0f;
  // The layout is worked out from the bottom up: the button is fixed, the slots take 44 and the
  // notice 36 when shown, and the picture gets the rest. With both, it ends 14 + 44 + 36 = 94
  // above the button.
  const float art_bottom = btn.y - 14 - slots_h - (k.counts_off ? 36.0f : 0.0f);
  const Rect art{r.x + 36, r.y + 60, r.w - 72, std::max(40.0f, art_bottom - r.y - 60)};
  if (!k.captive.empty()) {
    // Swings between 0.5 and 1, so the glow dims but never goes out.
    const float pulse = 0.75f + 0.25f * std::sin(2.2f * ui._clock);
    ci.image(Ui::tex("glow"), {art.center().x - art.h * 0.8f, art.center().y - art.h * 0.8f, art.h * 1.6f,
                               art.h * 1.6f},
             pal::ORANGE_290.with_alpha(0.55f * pulse));
    ci.circle({art.center().x, art.center().y + art.h * 0.1f}, art.h * 0.42f,
              pal::AMBER_360.with_alpha(0.16f * pulse));
    const float s = std::min(art.w, art.h);
    const Rect fig{art.center().x - s / 2, art.y, s, art.h};
    // The portrait is the fallback when _big_art reports that it drew nothing.
    if (!ui._big_art(ci, k.captive, fig)) ui._portrait(ci, k.captive, {art.center().x - s / 2, art.y, s, s});
    // Seven cage bars over the captive, with the cage's rails.
    const Rect cage{art.center().x - art.h * 0.5f, art.y + 4, art.h, art.h - 4};
    const Color iron = pal::GREY_750, shine = pal::SLATE_430;
    for (int b = 0; b < 7; ++b) {
      // Each bar stands in the middle of its seventh: a cage 280 wide has them at 20, 60 and so on
      // up to 260.
      const float x = cage.x + cage.w * (float(b) + 0.5f) / 7.0f;
      ci.fill_round_rect({x - 5, cage.y, 10, cage.h}, 5, MenuUi::INK);
      ci.fill_round_rect({x - 3, cage.y + 2, 6, cage.h - 4}, 3, iron);
      ci.fill_rect({x - 2, cage.y + 4, 1.5f, cage.h - 8}, shine);
    }
    for (float y : {cage.y, cage.bottom() - 12})
      ci.round_box({cage.x - 8, y, cage.w + 16, 12}, 6, iron, MenuUi::INK, 3);
    // The map pieces gathered: one slot per piece the fighter needs.
    const int n = k.need;
    // Slots shrink when there are many. In a card 568 wide, 5 pieces would allow 96.8 each and are
    // capped at 32, while 20 pieces get (508 - 114) / 20 = 19.7.
    const float sgap = 6, sw = std::min(32.0f, (r.w - 60 - sgap * float(n - 1)) / float(n));
    const float total = sw * float(n) + sgap * float(n - 1);
    const float y = art.bottom() + 10;
    for (int i = 0; i < n; ++i) {
      const int at = ar ? n - 1 - i : i;  // filled from the reading start
      const Rect slot{r.center().x - total / 2 + float(at) * (sw + sgap), y, sw, 32};
      const bool got = i < k.have;
      ci.round_box(slot, 6, got ? pal::AMBER_230 : Color(0.1f, 0.07f, 0.05f, 0.9f),
                   got ? MenuUi::INK : pal::BROWN_690, 3);
      if (got) ci.circle(slot.center(), std::min(sw, 32.0f) * 0.16f, pal::RED_470);
    }
  } else {
    _map_sign(ci, {art.center().x, art.center().y - 10}, std::min(art.w, art.h) * 0.28f);
    Ui::sparkles(ci, art.center(), {art.w * 0.4f, art.h * 0.35f}, ui._clock, 10, Color(1, 0.9f, 0.6f, 0.8f));
  }
  if (k.counts_off) {
    std::string_view off = T::t("tr_counts_off");
    FontPtr f = Ui::font(800);
    const float tw = std::min(r.w - 40, (f ? text_width(*f, off, 16) : 160) + 30);
    const Rect pill{r.center().x - tw / 2, btn.y - 44, tw, 30};
    ci.round_box(pill, 15, pal::SLATE_610, MenuUi::INK, 3);
    Ui::put(ci, pill, off, ui._fit_px(off, 16, 11, pill.w - 12), Color::white(), 3);
  }
  // The set-out button breathes, and bumps when pressed.
  float sc = 1 + (starting ? 0.0f : 0.025f * std::sin(3.0f * ui._clock));
  if (auto it = ui._bumps.find("tr_go"); it != ui._bumps.end()) sc *= Ui::bump(it->second);
  // Scales about the button's centre, so it swells in place. The transform is left set;
  // _draw_trail restores the page's own after this column.
  ui._tf(ci, ui._pm * Ui::mat(btn.center(), sc));
  ui._btn(ci, btn, starting ? std::string_view("...") : T::t("tr_go"), Ui::GREEN, !starting, [this] {
    ui._bumps["tr_go"] = 0;
    menu_feel("tap");
    _start_trail(false);
  }, 32);
  ui._coach_at = Vec2{ar ? btn.x - 30 : btn.right() + 30, btn.center().y};
}

void MenuTrail::_trail_side(Canvas& ci, const Rect& col) {
  const MenuTrail::Cache& k = cache;
  const float gap = 12, pass_h = 150, strip_h = 50;
  const Rect pass{col.x, col.y, col.w, pass_h};
  const Rect strip{col.x, col.bottom() - strip_h, col.w, strip_h};
  // The pass card and the strip have fixed heights, and the body takes what is left: 624 - 150 -
  // 50 - 24 = 400 in a column 624 high.
  const Rect body{col.x, pass.bottom() + gap, col.w, strip.y - gap - pass.bottom() - gap};
  ui._stagger(ci, 5, pass.center(), "tr_pass");
  _trail_pass_card(ci, pass);
  ui._stagger(ci, 6, body.center());
  // The list needs both the switch and a raid to show. If the raids run out while the switch is
  // on, the daily challenge comes back by itself.
  if (raids && k.raids > 0) _trail_raid_list(ci, body);
  else _draw_trail_day(ci, body, TrailNet::state);
  ui._stagger(ci, 7, strip.center());
  _trail_strip(ci, strip);
}

void MenuTrail::_trail_pass_card(Canvas& ci, const Rect& r) {
  const MenuTrail::Cache& k = cache;
  const bool ar = T::arabic();
  ui._side_card(ci, r, "");
  ui._line(ci, {ar ? r.x + 56 : r.x + 16, r.y + 8, r.w - 72, 34}, T::t("tr_pass"), 24, MenuUi::GOLD, 800, 4);
  _trail_info_btn(ci, {ar ? r.x + 28 : r.right() - 28, r.y + 26}, "pass");
  // Once all the steps are claimed, the cache no longer updates the bar, text and reward, so they
  // must not be drawn.
  if (k.pass_done) {
    ui._para(ci, {r.x + 16, r.y + 60, r.w - 32, 60}, T::t("tr_pass_done"), 19, MenuUi::CREAM);
    return;
  }
  ui._progress(ci, {r.x + 14, r.y + 50, r.w - 28, 26}, k.pass_frac, k.pass_text);
  const Rect take{ar ? r.x + 14 : r.right() - 14 - 112, r.y + 90, 112, 48};
  ui._btn(ci, take, T::t("news_take"), Ui::GREEN, k.pass_ready, [this] { _trail_claim_pass(); }, 22);
  const float icon_x = ar ? r.right() - 32 : r.x + 32;
  if (k.pass_kind == 0) Ui::coin(ci, {icon_x, r.y + 112}, 14);
  else ui._chest_icon(ci, {icon_x, r.y + 116}, 14, false, k.pass_chest);
  // What remains of the row after margins of 28, the button of 112, a gap of 8 and 40 for the
  // icon: 112 in a column of 300.
  const Rect words{ar ? take.right() + 8 : r.x + 54, r.y + 92, r.w - 28 - 112 - 8 - 40, 40};
  Ui::put(ci, words, k.pass_reward, ui._fit_px(k.pass_reward, 17, 11, words.w), MenuUi::CREAM, 3);
}

void MenuTrail::_trail_raid_list(Canvas& ci, const Rect& r) {
  const MenuTrail::Cache& k = cache;
  const bool ar = T::arabic();
  ci.round_box(r, 16, kRaidsBack, MenuUi::INK, 3);
  ui._line(ci, {r.x + 16, r.y + 8, r.w - 32, 32}, T::t("tr_raids"), 22, MenuUi::GOLD, 800, 4);
  ui._para(ci, {r.x + 14, r.y + 40, r.w - 28, 44}, T::t("tr_revenge_note"), 13, MenuUi::CREAM);
  const float row_h = 50, y0 = r.y + 88;
  // Rows that don't fit are left out, and since the newest come first, those are the oldest. A
  // card 400 high has room for (400 - 8 - 88) / 50, so 6 rows. The floor at 0 covers a card too
  // short for any.
  const int fit = std::max(0, int((r.bottom() - 8 - y0) / row_h));
  for (int i = 0; i < fit && i < int(k.rows.size()); ++i) {
    const MenuTrail::RaidRow& row = k.rows[size_t(i)];
    const Rect rr{r.x + 10, y0 + float(i) * row_h, r.w - 20, row_h - 6};
    ci.round_box(rr, 10, Color(0, 0, 0, 0.28f), Color(0, 0, 0, 0), 0);
    const Rect b{ar ? rr.x + 4 : rr.right() - 4 - 104, rr.y + 3, 104, rr.h - 6};
    const Rect name{ar ? b.right() + 8 : rr.x + 10, rr.y, rr.w - 104 - 22, rr.h};
    ui._line(ci, name, row.text, 18, MenuUi::CREAM, 800, 3);
    // Copied out because the button's action may run after the cache has been rebuilt, when a
    // reference to the row would no longer be valid.
    const int index = row.index;
    ui._btn(ci, b, T::t("tr_revenge"), MenuUi::RED, !starting, [this, index] { _start_trail(false, index); }, 20);
  }
}

void MenuTrail::_trail_strip(Canvas& ci, const Rect& r) {
  const MenuTrail::Cache& k = cache;
  const bool ar = T::arabic();
  const Color fill = k.held ? kHeldGreen : k.raids > 0 ? kRaidRed : Color(0.17f, 0.11f, 0.08f, 0.92f);
  ci.round_box(r, 16, fill, MenuUi::INK, 3);
  const Rect words{ar ? r.x + 48 : r.x + 14, r.y, r.w - 62, r.h};
  Ui::put(ci, words, k.strip, k.strip_px, Color::white(), 3);
  if (k.held) {
    ui._hit(r, [this] { _trail_claim_held(); });  // coins waiting: the claim only
  } else if (k.raids > 0) {
    ui._hit(r, [this] {
      menu_feel("tap");
      raids = !raids;
      // The strip's text and size depend on the switch, so they are gathered afresh.
      cache.at = -1;
    });
  }
  // The dot calls for attention: coins to collect, or raids whose list is still closed.
  if (k.held || (k.raids > 0 && !raids)) ui._dot(ci, {ar ? r.right() - 4 : r.x + 4, r.y + 4});
  // Lies inside the strip, so its tap area is registered after the strip's own.
  _trail_info_btn(ci, {ar ? r.x + 26 : r.right() - 26, r.center().y}, "raids");
}

void MenuTrail::_draw_trail_day(Canvas& ci, const Rect& r, const Json& state) {
  (void)state;  // read through the cache, gathered from the same state
  const MenuTrail::Cache& k = cache;
  const bool ar = T::arabic();
  ci.round_box(r, 16, pal::VIOLET_850, kDayFrame, 4);
  ui._line(ci, {ar ? r.x + 52 : r.x + 16, r.y + 8, r.w - 68, 34}, k.day_title, k.title_px,
           kDayFrame.lightened(0.35f), 800, 4);
  _trail_info_btn(ci, {ar ? r.x + 26 : r.right() - 26, r.y + 25}, "day");
  FontPtr f = Ui::font(800);
  {
    // The pill follows its text but stays within the card, with 14 free on either side.
    const float tw = std::min(r.w - 28, (f ? text_width(*f, k.ends, 15) : 120) + 28);
    const Rect pill{r.center().x - tw / 2, r.y + 46, tw, 26};
    ci.round_box(pill, 13, pal::VIOLET_650, MenuUi::INK, 3);
    Ui::put(ci, pill, k.ends, 15, Color::white(), 3);
  }
  const Rect rule{r.x + 12, r.y + 80, r.w - 24, 52};
  ci.round_box(rule, 10, pal::VIOLET_770, pal::VIOLET_500, 2);
  ui._para(ci, {rule.x + 8, rule.y + 4, rule.w - 16, rule.h - 8}, k.curse, 15, MenuUi::CREAM);
  // The bonus pill on the reading start, the tries on the far side.
  const float row_y = r.y + 140;
  std::string_view bonus = T::t("tr_day_bonus");
  const float bw = (f ? text_width(*f, bonus, 15) : 90) + 24;
  const Rect bp{ar ? r.right() - 12 - bw : r.x + 12, row_y, bw, 26};
  ci.round_box(bp, 13, MenuUi::GOLD, MenuUi::INK, 3);
  Ui::put(ci, bp, bonus, 15, MenuUi::INK);
  // Room for three dots, 18 apart. It goes with TRAIL_DAILY_TRIES, which sets how many the loop
  // paints.
  const float dots_w = 3 * 18;
  const Rect dots{ar ? r.x + 12 : r.right() - 12 - dots_w, row_y, dots_w, 26};
  for (int i = 0; i < Profile::TRAIL_DAILY_TRIES; ++i) {
    // Arabic counts the places from the right, so the tries left are lit from the reading start in
    // both directions.
    const int at = ar ? Profile::TRAIL_DAILY_TRIES - 1 - i : i;
    ci.circle({dots.x + 9 + 18 * float(at), dots.center().y}, 7, MenuUi::INK);
    ci.circle({dots.x + 9 + 18 * float(at), dots.center().y}, 5, i < k.tries ? kDone : MenuUi::GREY);
  }
  std::string_view tries = T::t("tr_day_tries");
  // The label gets the space between the bonus pill and the dots, with 4 free at each end, so a
  // longer bonus text leaves it less.
  const Rect tl = ar ? Rect{dots.right() + 4, row_y, bp.x - dots.right() - 8, 26}
                     : Rect{bp.right() + 4, row_y, dots.x - bp.right() - 8, 26};
  ui._line(ci, tl, tries, 15, MenuUi::CREAM, 800, 0, true);
  float y = row_y + 34;
  if (!k.rank.empty()) {
    Ui::put(ci, {r.x + 12, y, r.w - 24, 22}, k.rank, ui._fit_px(k.rank, 15, 11, r.w - 24), MenuUi::CREAM, 3);
    // Moves down only when a rank was written; without one, the leader's line takes its place.
    y += 22;
  }
  if (!k.lead.empty())
    Ui::put(ci, {r.x + 12, y, r.w - 24, 22}, k.lead, ui._fit_px(k.lead, 15, 11, r.w - 24), MenuUi::GOLD, 3);
  const Rect play{r.x + 16, r.bottom() - 56, r.w - 32, 48};
  _trail_flat_btn(ci, play, k.play, kDayPlay, !k.no_tries && !starting, [this] { _start_trail(true); }, 22);
}

// Paints the risk card over the trail page while warn names a chapter. It fetches the cache
// itself, so it doesn't depend on the page having been drawn first.
void MenuTrail::_draw_trail_warn(Canvas& ci) {
  if (warn < 1 || warn > kChapters || ui._panel != "trail") return;
  _trail_cache();
  const MenuTrail::Cache& k = cache;
  const bool ar = T::arabic();
  // The risk is read live and may have dropped to 0 since the card opened; the card then stays in
  // its milder form, grade 1, until it is closed.
  const int grade = std::max(1, std::clamp(Profile::trail_risk(warn), 0, 2));
  const Color col = MenuTrail::RISK_COL[size_t(grade)];
  const float age = ui._clock - warn_t;
  ui._tf(ci, Affine::identity());
  ci.fill_rect({0, 0, ui.size().x, ui.size().y}, Color(0.05f, 0.02f, 0.02f, 0.7f * std::clamp(age / 0.2f, 0.0f, 1.0f)));
  // A tap outside the card closes it, but not in the first 0.4 seconds, so a quick second tap on
  // the chapter doesn't dismiss the card before it is seen.
  ui._hit({0, 0, ui.size().x, ui.size().y}, [this] {
    if (ui._clock - warn_t >= 0.4f) warn = 0;
  });
  const Rect box{ui.size().x / 2 - 300, ui.size().y / 2 - 190, 600, 380};
  // The floor of 0.001 keeps the scale above zero at the start of the pop.
  ui._tf(ci, Ui::mat(box.center(), std::max(0.001f, Ui::back(age / 0.25f))));
  Ui::shadow(ci, box, 26, 10, 0.5f);
  ci.round_box(box, 26, pal::INK, col, 7);
  // An empty action that takes the taps on the card itself, so that they don't count as taps
  // outside and close it. It must come after the full-screen area and before the two buttons.
  ui._hit(box, [] {});
  Ui::put(ci, {box.x + 30, box.y + 18, box.w - 60, 50}, T::t(grade >= 2 ? "tr_warn_t2" : "tr_warn_t1"), 34,
          col.lightened(0.35f), 5);
  ui._para(ci, {box.x + 40, box.y + 74, box.w - 80, 56}, T::t("tr_warn_note"), 18, MenuUi::CREAM);
  // Texts gathered for another chapter are left out rather than shown under this warning.
  if (k.warn_ch == warn) {
    Ui::put(ci, {box.x + 30, box.y + 138, box.w - 60, 30}, k.warn_goal, 22, MenuUi::GOLD, 3);
    for (int i = 0; i < 4; ++i) {
      const int at = ar ? 3 - i : i;
      // Spreads four discs evenly about the centre, at -99, -33, 33 and 99.
      const Vec2 c{box.center().x + (float(at) - 1.5f) * 66, box.y + 200};
      const bool ready = i < k.warn_ready;
      ci.circle(c, 25, MenuUi::INK);
      ci.circle(c, 21, ready ? kDone : pal::TAUPE_760);
      if (ready) Ui::mark(ci, c, 10, "✓", Color::white());
    }
    Ui::put(ci, {box.x + 30, box.y + 236, box.w - 60, 28}, k.warn_have, 19, MenuUi::CREAM, 3);
  }
  const float bw = 250, by = box.bottom() - 84;
  const Rect up{ar ? box.right() - 30 - bw : box.x + 30, by, bw, 62};
  const Rect go{ar ? box.x + 30 : box.right() - 30 - bw, by, bw, 62};
  ui._btn(ci, up, T::t("tr_warn_up"), Ui::GREEN, true, [this] {
    warn = 0;
    ui._open("fighters");
  }, 24);
  // Closes the card and nothing more. The map is already chosen, and the run starts from the
  // page's own set-out button.
  _trail_flat_btn(ci, go, T::t("tr_warn_try"), kTryAnyway, true, [this] {
    menu_feel("tap");
    warn = 0;
  }, 24);
  ui._tf(ci, Affine::identity());
}

}  // namespace qv
