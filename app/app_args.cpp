// The command line's table and its check.
#include "app/app_args.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/args.hpp"
#include "game/mini_games.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"

namespace qv::cli {

namespace {

// The separator goes in before an item once the text holds something, so the list ends without a
// trailing comma: "a" and "b" give "a, b", one item stands alone, and an empty list gives an empty
// text. It is a template because it is used both on vectors of strings and on the tables of Defs.
template <class List>
std::string joined(const List& list) {
  std::string out;
  for (const auto& s : list) {
    if (!out.empty()) out += ", ";
    out += s;
  }
  return out;
}

// The verdict for a value taken as typed. The empty note matters: check() reports a note whenever
// there is one. The value is copied because the view points into the caller's argument.
Taken fine(std::string_view v) { return {std::string(v), ""}; }

// An unknown layout is replaced, not dropped: the result carries both a value and a note, so
// check() passes on --map= with the fallback name and whoever reads the arguments later meets a
// listed name. An empty value is no exception here, unlike with --mod=.
Taken check_map(std::string_view v) {
  if (map_ok(v)) return fine(v);
  return {std::string(fallback_map()), "unknown map " + quoted_arg(v) + ", playing \"" + std::string(fallback_map()) +
                                           "\"; maps: " + joined(maps())};
}

// An empty value is a valid answer here and stays in the arguments as "--mod=", which is not the
// same as leaving the flag out.
Taken check_mod(std::string_view v) {
  // "--mod=" alone asks for no twist.
  if (v.empty() || std::find(Defs::MODS.begin(), Defs::MODS.end(), v) != Defs::MODS.end()) return fine(v);
  // The value is an empty text and not nullopt: with nullopt check() would drop the argument, and
  // the ask for a fixed twist would be gone, while this keeps "--mod=", the form that asks for
  // none.
  return {"", "unknown twist " + quoted_arg(v) + ", playing without one; twists: " + joined(Defs::MODS)};
}

// Accepts finite numbers above zero and hands on the text as it was typed, not the parsed number.
// "1.5" passes unchanged, while "0" and "-2" return nullopt, so the argument goes and just the
// note is left.
Taken check_speed(std::string_view v) {
  double s = 0.0;
  // The parse has to come first, since s means nothing until it succeeds. The finite test stands
  // beside the sign test because infinity is also greater than zero.
  if (parse_real(v, s) && std::isfinite(s) && s > 0.0) return fine(v);
  return {std::nullopt, "--speed wants a number above 0, not " + quoted_arg(v) + "; playing at speed 1"};
}

// The accepted range is 1 to INT_MAX, so a value that passes can be held in an int later on.
Taken check_frames(std::string_view v) {
  // Parsed into 64 bits so that a number just past the int range is still read whole and then
  // refused by the comparison: with a 32-bit int, 2147483648 parses and fails n <= INT_MAX.
  int64_t n = 0;
  if (parse_int(v, n) && n >= 1 && n <= INT_MAX) return fine(v);
  // Dropping the argument has a second effect in check(): a --shot given with it loses its
  // --frames and goes as well. "--frames=0 --shot=a.png" therefore leaves neither argument and two
  // notes.
  return {std::nullopt,
          "--frames wants a whole number above 0, not " + quoted_arg(v) + "; running without a frame limit"};
}

// Tests for an empty name and nothing else. Neither the ending nor whether the place can be
// written to is looked at here. The rule that --shot needs --frames is in check(), which sees all
// the arguments together.
Taken check_shot(std::string_view v) {
  if (!v.empty()) return fine(v);
  return {std::nullopt, "--shot wants a file name; no picture is saved"};
}

// Refuses an empty folder name, and with nullopt the argument disappears as if it had not been
// given. Whether the folder exists is not tested.
Taken check_folder(std::string_view v) {
  if (!v.empty()) return fine(v);
  return {std::nullopt, "--user-dir wants a folder; the usual one is used"};
}

// Columns: name, value placeholder, help text, whether it counts as a mode (Checked::mode),
// whether for_demo() keeps it, and the value's check. An empty placeholder means a plain flag,
// brackets mean the value may be left out, anything else makes it required. Without a check a
// value passes as typed. Names must be unique, as find() stops at the first match, and help()
// prints the rows in this order. The words in braces are filled in by filled().
constexpr Arg ROWS[] = {
    {"--help", "", "prints this list and exits (also -h)"},
    {"--en", "", "the game in English", false, true},
    {"--ar", "", "the game in Arabic", false, true},
    {"--user-dir", "<folder>", "the save and the settings in this folder", false, false, check_folder},
    {"--attract", "", "the attract run, even with a display"},
    {"--match", "", "a local squad battle at once", true},
    {"--autoplay", "", "a local squad battle that plays itself", true},
    {"--tutorial", "", "the tutorial battle at once", true},
    {"--frames", "<n>", "stops after n frames of 1/60 s each, on any machine", true, false, check_frames},
    {"--shot", "<png>", "saves the last of the --frames as a PNG", false, false, check_shot},
    {"--map", "<layout>", "local battles on this layout: {maps}", false, true, check_map},
    {"--mod", "<twist>", "local battles with this twist, none when empty: {twists}", false, true, check_mod},
    {"--speed", "<factor>", "local battles this many times as fast", false, false, check_speed},
    {"--intro", "", "local battles open with their intro"},
    {"--introstyle", "<style>", "the battle intro: flyover, lineup, banner, else the map card"},
    {"--guided", "", "the next battle is the guided one"},
    {"--noguide", "", "no guided battle"},
    {"--server", "<url>", "the match server"},
    {"--backend", "<url>", "the game backend"},
    {"--backend-key", "<key>", "the game backend's key"},
    {"--notitle", "", "no title card"},
    {"--tapstart", "", "the title card waits for a tap"},
    {"--oldfilm", "", "the 3D film even where the video is packaged"},
    {"--cutscenetest", "", "the opening film's self-check (the 3D film): PASSED or FAILED, exit 0 or 1", true},
    {"--nature", "", "the nature sounds on"},
    {"--lefty", "", "left-handed controls"},
    {"--netstats", "", "online battles show the ping and the network rates"},
    {"--phoneweb", "", "the screens as a phone's browser gets them (one start: run_flags.txt goes)"},
    {"--trailtest", "", "the trail self-check: a run plays itself offline, trail_<moment>.png and trail_end.png, PASSED or FAILED, exit 0 or 1", true},
    {"--flow", "", "with --trailtest, from the lobby's battle picker into a run and back, the pay-out checked: trail_back.png"},
    {"--level", "<n>", "with --trailtest, every fighter's level (default 4); with --arenashot=, every fighter at this level (1 to 20)"},
    {"--stages", "<n>", "with --trailtest, the run given up once a fight begins after stage n (default 99)"},
    {"--twin", "", "with --trailtest, the first offer's third boon is the twin blessing"},
    {"--chapter", "<n>", "with --trailtest, the chapter played (default 1)"},
    {"--captive", "<fighter>", "with --trailtest, the caged fighter (default saqqar)"},
    {"--start", "<n>", "with --trailtest, the run begins at that stage with a full squad"},
    {"--arena", "", "an arena battle at once (with --autoplay every knight is a bot)", true},
    {"--hero", "<fighter>", "with --arena: the hero to fight with; none: the hero pick; with --sharecard=, the card's fighter"},
    {"--mode", "<kind>", "with --arena: gems, last or duo; with --sharecard=, also squad"},
    {"--ground", "<key>", "with --arena: a fixed ground"},
    {"--twist", "<twist>", "with --arena: a fixed twist; none forbids one"},
    {"--day", "<date>", "with --arena: the arena day (2026-03-07), for its twist"},
    // ---- developer modes, in the order the start-up tests them (the first given runs)
    {"--lobbyshot", "", "lobby shots: a sample player's lobby saved as 00_menu.png (sub-flags below)", true},
    {"--shots", "", "the screenshot tour: 35 pictures of the lobby, its panels and a battle", true},
    {"--perf", "", "the performance run; beside it: noshadow onesplit scale70 scale80 msaa0 msaa2 noglow nohud noanim", true},
    {"--uitest", "", "the UI self-check: taps and checks over the battle, the lobby and its panels; verdict and exit code", true},
    {"--arenashot", "<file>", "the arena screen staged by the words below and saved as this PNG in the shots folder", true},
    {"--stylefx", "<ids>", "with --arenashot=, these styles worn and shown one by one"},
    {"--pick", "", "with --arenashot=, the hero pick instead of a battle"},
    {"--hand", "", "with --arenashot=, the shown hero played by the stick, not a bot"},
    {"--star", "", "with --arenashot=, the shown hero's side plays strong"},
    {"--mood", "<m>", "with --arenashot=, the battle's mood: stars, haboob or flood"},
    {"--moodat", "<s>", "with --arenashot=, the battle second the mood begins"},
    {"--floodat", "<s>", "with --arenashot=, the battle second of the first flood"},
    {"--chosen", "", "with --arenashot=, the mode fixed on the hero pick"},
    {"--allopen", "", "with --arenashot= --pick, every card open"},
    {"--oaths", "", "with --arenashot= --pick, the oath tiles open"},
    {"--rankedpick", "", "with --arenashot= --pick, the ranked look"},
    {"--safe", "", "with --arenashot=, the shown hero kept whole"},
    {"--dark", "<k>", "with --arenashot=, the night held at k (0 to 1)"},
    {"--at", "<s>", "with --arenashot=, the seconds before the staged steps (14)"},
    {"--dusk", "<s>", "with --arenashot=, night falling over s seconds"},
    {"--aim", "<kind>", "with --arenashot=, the shown hero aiming: attack or super"},
    {"--look", "<way>", "with --arenashot=, the camera on the storm's edge: n, s, e or w"},
    {"--bolt", "", "with --arenashot= --look=, a storm lightning bolt"},
    {"--fx", "<list>", "with --arenashot=, effects in a row beside the shown hero"},
    {"--fxwait", "<s>", "with --arenashot= --fx=, the seconds after them (0.12)"},
    {"--cycles", "<n>", "with --arenashot= --stylefx=, the passes over the styles (3)"},
    {"--fxat", "<s>", "with --arenashot= --stylefx=, the wait after the last style"},
    {"--linger", "<s>", "with --arenashot=, seconds more before the shot"},
    {"--pitch", "<deg>", "with --arenashot=, the camera held at this pitch"},
    {"--yaw", "<deg>", "with --arenashot= --pitch=, the camera's turn"},
    {"--dist", "<m>", "with --arenashot= --pitch=, the camera's distance"},
    {"--stay", "", "with --arenashot=, no shot: the game runs on"},
    {"--vendetta", "", "with --arenashot=, the shown hero knocked out by the nearest knight"},
    {"--avenge", "", "with --arenashot=, the vendetta and its foe knocked out too"},
    {"--wait2", "<s>", "with --arenashot= --avenge, the seconds after the return (2.4)"},
    {"--down", "<who>", "with --arenashot= in duo, mate or the shown hero downed"},
    {"--by", "<who>", "with --arenashot= --down=, foe: the nearest foe is credited"},
    {"--second", "", "with --arenashot= in duo, the shown pair falls second"},
    {"--fight", "", "with --arenashot=, the two nearest foes beside the shown hero"},
    {"--wind", "", "with --arenashot=, the shown hero walks into a whirlwind"},
    {"--fly", "<s>", "with --arenashot= --wind, the seconds of walking (0.9)"},
    {"--tools", "", "with --arenashot=, the shown hero uses each tool"},
    {"--van", "", "with --arenashot= on the caravan, the shown hero by the leading camel"},
    {"--vanend", "", "with --arenashot= on the caravan, by the royal chest at the journey's end"},
    {"--vanfilm", "", "with --arenashot= on the caravan, the camera follows the caravan"},
    {"--from", "<s>", "with --arenashot= --vanfilm, the battle second the film begins"},
    {"--follow", "<s>", "with --arenashot= --vanfilm, the seconds it follows (14)"},
    {"--put", "<x>,<y>", "with --arenashot=, the shown hero stands here"},
    {"--walk", "<x>,<y>", "with --arenashot= --put=, and walks this way"},
    {"--ambush", "", "with --arenashot= --put= on the town, a knight lurks at the other mouth"},
    {"--bush", "", "with --arenashot=, four heroes placed by the bushes"},
    {"--count", "", "with --arenashot= --bush, the gem count staged"},
    {"--sealed", "", "with --arenashot=, the shown hero by a sealed crate"},
    {"--sandwarn", "", "with --arenashot= on the dunes, the sand wall's warning"},
    {"--sandshot", "[other]", "with --arenashot= on the dunes, both sides by the sand wall; other: the other side's view"},
    {"--watch", "", "with --arenashot=, watching once the shown hero is out"},
    {"--back", "", "with --arenashot= --watch, backing the watched knight"},
    {"--hold", "", "with --arenashot=, the shown team holds the gems"},
    {"--holdend", "", "with --arenashot= --hold, the hold runs out"},
    {"--end", "", "with --arenashot=, the battle's clock runs out"},
    {"--win", "", "with --arenashot=, every other knight falls to the shown hero"},
    {"--final", "", "with --arenashot= in last, the duel of the final blow"},
    {"--lead", "<s>", "with --arenashot= --final, the seconds before the duel (1.2)"},
    {"--third", "", "with --arenashot= in last, the shown hero falls third"},
    {"--thirdshot", "<file>", "with --arenashot= --third, a shot then"},
    {"--watchend", "", "with --arenashot= --third, watching to the end"},
    {"--rich", "", "with --arenashot= on a large gems yard, a rich foe shown"},
    {"--fell", "", "with --arenashot= on a large gems yard, the shown hero falls"},
    {"--wait", "<s>", "with --arenashot=, the wait that ends a staged step"},
    {"--touchtest", "", "with --arenashot= --pick, the arena touch check: taps from the pick to the tool, exit 1 on a failed check"},
    {"--sharecard", "<file>", "the share card drawn from the values below, saved as this PNG in the shots folder", true},
    {"--place", "<n>", "with --sharecard=, the place; with --hudshot --moment=results, the player's place by gems"},
    {"--mate", "<fighter>", "with --sharecard=, the partner of a duo card"},
    {"--kos", "<n>", "with --sharecard=, the knock-outs"},
    {"--lasted", "<s>", "with --sharecard=, the seconds lasted"},
    {"--gems", "<n>", "with --sharecard=, the gems"},
    {"--score", "<a>:<b>", "with --sharecard=, a gems battle's score"},
    {"--name", "<text>", "with --sharecard=, the player's name (a sample name in the card's language otherwise)"},
    {"--arenanet", "", "the online arena probe: one arena battle on the match server, four ARENANET lines", true},
    {"--trailnet", "", "the online trail probe: a throw-away account's trail run, four TRAILNET lines", true},
    {"--trailbackend", "<url>", "with --trailnet, the throw-away account server on this machine"},
    {"--netshots", "<prefix>", "with --arenanet or --trailnet, a picture of each phase: <prefix>_<phase>.png"},
    {"--netdrop", "<s>", "with --arenanet or --trailnet, the link cut once at that second of the battle"},
    {"--netfor", "<s>", "with --arenanet, the probe ends at that second of play"},
    {"--netclose", "<s>", "with --trailnet, the battle closed once at that second of a fight, then returned to"},
    {"--trailfor", "<s>", "with --trailnet, the probe ends at that second of the run"},
    {"--hudshot", "", "a local squad battle set up for the heads-up layer: hud_now.png (sub-flags below)", true},
    {"--plainkill", "", "with --hudshot, knock-outs show no kill pop or worn effect"},
    {"--seed", "<n>", "with --hudshot, the process-wide generator seeded (the battle, its bots and skins)"},
    {"--played", "<n>", "the save's count of matches (with --hudshot), or a --fresh player's (with --lobbyshot)"},
    {"--twospells", "", "with --hudshot, a second spell: heal"},
    {"--herospell", "", "with --hudshot, naffat's hero spell second and a hero spell pick-up beside the squad"},
    {"--lesson", "<key>", "with --hudshot, that lesson shows next"},
    {"--ready", "", "with --hudshot, both powers ready and no aiming arrow"},
    {"--moment", "<m>", "with --hudshot, one staged moment saved as moment_<m>.png (the first given counts): ko kofeed results final flood storm map winch royal priceup pricedown net kill slam quake freeze firepot dive fire boss thief ready win lose"},
    {"--leaguenote", "", "with --moment=results, a sample league note and day streak"},
    {"--paid", "", "with --moment=results, a paid-out battle's trophy road"},
    {"--sharetoast", "", "with --moment=results, the share toast"},
    {"--fuse", "", "with --hudshot, the third sayyaf fuses: fuse_1.png, fuse_2.png"},
    {"--focus", "<x>,<y>", "with --hudshot, the camera on this point for 1.2 s (may be given again)"},
    {"--emotes", "", "with --hudshot, the battle words open and every squad speaking"},
    {"--fxtest", "", "with --hudshot, sparks, a guard dome and a falling volley"},
    {"--rivals", "", "with --hudshot, three rival squads beside the player's and a rivals line each"},
    {"--nohud", "", "with --hudshot, the layer hidden"},
    {"--introshot", "", "intro_art.png and intro_card.png, then the results: results_new.png (results_practice.png with --practice)", true},
    {"--introonly", "", "with --introshot, the intro played out instead: intro_<style>.png, intro_count.png, intro_go.png"},
    {"--introclip", "", "with --introonly, the intro played for a film, without the last two pictures"},
    {"--practice", "", "with --introshot, the results of a practice battle; with --trailtest, a practice run"},
    {"--pickshot", "", "three pictures of the fighter pick; --wear=<fighter>:<skin>[,...] dresses the squad", true},
    {"--showcase", "", "each fighter (or those named beside it, by id) against monsters, using its power", true},
    {"--clip", "", "a bot-played battle in four stretches, for --movie= (with --lobbyshot, longer waits)", true},
    {"--uxclip", "", "a scripted walk through the lobby and a battle, for --movie=", true},
    {"--tutorialtest", "", "the tutorial self-check: taps and a bot through every step, the name prompt, a plain match; PASSED or FAILED, exit 0 or 1", true},
    {"--idle", "", "with --tutorialtest, no tap at all: the tutorial's own help carries it through, six times faster"},
    {"--trainingtest", "", "the training self-check: every button of the training ground, then today's minigame; PASSED or FAILED, exit 0 or 1", true},
    {"--guidedtest", "", "the guided match self-check: PASSED or FAILED, exit 0 or 1", true},
    {"--titleshot", "", "title.png and title_fading.png of the title card over the lobby", true},
    {"--netshot", "", "an online match from the search: net_search, net_intro and net_match pictures, a NET client line", true},
    {"--drop", "", "with --netshot, the link dropped and rejoined: net_rejoining, net_back and net_lost pictures"},
    {"--returnprobe", "<leg>", "the return probe: 1 dies in an online match, any other value comes back into it", true},
    {"--netprobe", "", "the network probe: the squad's prediction twice a second while keys are held; never ends", true},
    {"--probe_end", "", "with --netprobe, steers left and right to the match's end, then watches squad and camera"},
    {"--acctprobe", "", "the account probe: sign-in, a battle word saved, the live socket; never ends", true},
    {"--restore", "<code>", "with --acctprobe, restores that account instead"},
    {"--quicksave", "", "with --acctprobe, the battle word changed with no wait for its saving"},
    {"--liveshot", "", "live backend shots: three throw-away players on a backend on this machine, the social screens"},
    {"--minishot", "<id>", "that minigame playing itself: mini_<id>_ready, _play_1 to _3 and _over pictures; ids: {minigames}", true},
    {"--miniclip", "<id>", "that minigame playing itself for --movie=, without pictures", true},
    {"--cutsceneshot", "", "six stills of the opening film, cutscene_1.png to cutscene_6.png", true},
    {"--cutsceneclip", "", "the opening film played once, then the run ends", true},
    {"--cutscene", "", "the opening film at once, then the tutorial", true},
    {"--open", "<panel>", "the lobby with this panel open, no title card"},
    {"--minigame", "<id>", "that minigame at once (not as a daily run), no title card", true},
    {"--daily", "", "with --minishot= or --miniclip=, a daily run on a faked board; --daily=<curse> with --trailtest, the day's curse"},
    // ---- what the developer modes share
    {"--shotdir", "<folder>", "developer pictures go here instead of shots/ beside assets/"},
    {"--window", "<w>x<h>", "the window's size in pixels"},
    {"--movie", "<ogv>", "records every drawn frame as an Ogg Theora film, a frame each 1/30 s"},
    {"--mute", "", "sounds and music off and locked"},
    {"--sound", "", "keeps the sound on in picture runs"},
    {"--chantlog", "", "the crowd chant prints its levels"},
    {"--netlag", "<ms[:ms]>", "match-server messages delayed by half the round trip each way, plus jitter"},
    {"--adtest", "", "adverts on whatever the build says, and the advert probe"},
    {"--adtest-daily", "", "with --adtest, the probe presses the daily game's advert button"},
    {"--adprivacy", "", "the advert privacy options count as required"},
    {"--notifytest", "", "the reminder test 4 s in"},
    {"--shotwait", "<s>", "with --lobbyshot, the seconds before the picture"},
    {"--ask", "", "with --lobbyshot, the name ask: 00_ask.png"},
    {"--chest", "<cards>", "with --lobbyshot, that chest opened: chest_<cards>.png"},
    {"--land", "", "with --chest=, the fall and the landing: chest_fall_<n>.png, chest_land_<n>.png"},
    {"--wear", "<ids>", "with --lobbyshot, those styles worn; with --pickshot, <fighter>:<skin> skins (comma-separated)"},
    {"--season", "<spec>", "with --lobbyshot, the season road: points[:claimed[:season id[:last]]]"},
    {"--hour", "<h>", "with --lobbyshot, the courtyard's hour (0 to 24)"},
    {"--trophies", "<n>", "with --lobbyshot, that many trophies, the road claimed but its last reached step"},
    {"--fresh", "", "with --lobbyshot, a new player the menu guides"},
    {"--newkey", "<key>", "with --fresh, every feature before this one in the order of new features seen"},
    {"--coach", "", "with --lobbyshot, the menu guides"},
    {"--home", "[<stage>]", "with --lobbyshot, the homecoming after a battle: home_1.png, home_2.png (with --clip, a 4 s wait); with --trailnet, home at the first camp from that stage"},
    {"--league", "<spec>", "with --lobbyshot, a weekly league: tier[:place[:name]]"},
    {"--streak", "<spec>", "with --lobbyshot, a daily streak: days[:risk]"},
    {"--roadup", "", "with --lobbyshot, the trophy road claimed as far as the trophies reach"},
    {"--askcode", "", "with --lobbyshot, the name ask in its restore-code form: 00_askcode.png"},
    {"--asktext", "<text>", "with --ask, that text typed into the field: 00_ask_typed.png"},
    {"--askconfirm", "", "with --asktext=, the name confirmed: 00_ask_confirmed.png"},
    {"--panel", "<key>", "with --lobbyshot, that panel open: 00_<key>.png"},
    {"--fview", "<view>", "with --lobbyshot, sample friends in this view (list, dm, room, play): friends_<view>.png"},
    {"--tribeview", "<view>", "with --lobbyshot, a tribe joined, its tab in this view (chat, members, goals): tribe_<view>.png"},
    {"--tribes", "<text>", "with --lobbyshot, the tribe search with this text: tribes_search.png, or tribes_all.png"},
    {"--perk", "<spec>", "with --lobbyshot, fighter[:perk index], the perk show: perk_<tenths>.png at 0.7, 1.15, 1.45, 1.8, 3.2 s"},
    {"--levelup", "<spec>", "with --lobbyshot, fighter[:level], the level-up show: levelup_<tenths>.png at 0.3, 0.5, 0.9, 1.8 s"},
    {"--unlock", "<fighter>", "with --lobbyshot, the fighter reveal: unlock_<tenths>.png at 0.6, 1.1, 1.3, 1.7, 2.6, 3.6 s"},
    {"--talk", "", "with --lobbyshot, quests opened and closed, then chat lines over the lobby: 00_menu_talk.png"},
    {"--party", "<n[:member]>", "with --lobbyshot, a party of that size on the device, led by the player unless :member"},
    {"--pbattle", "<kind>", "with --party=, the party's and the player's battle"},
    {"--partyinvite", "", "with --lobbyshot, a friend's party invite to Gem Mine"},
    {"--info", "<key>", "with --lobbyshot, the trail info popup with that key"},
    {"--page", "<n>", "with --lobbyshot, the trophy road's page (in the picture's name)"},
    {"--roadtab", "<tab>", "with --lobbyshot, the road's tab: trophy or season (in the picture's name)"},
    {"--spage", "<n>", "with --lobbyshot, the season road's page (in the picture's name)"},
    {"--kb", "<px>", "with --lobbyshot, a keyboard that tall, text typed 30 frames on: <picture>_typing.png"},
    {"--typename", "", "with --kb=, the name field typed in instead of the chat"},
    {"--loginday", "<day>", "with --lobbyshot, the login reward's day (1 to 7), unclaimed"},
    {"--dailyfake", "", "with --lobbyshot, a made-up daily minigame board"},
    {"--herolv", "<spec>", "with --lobbyshot, fighter:level[:copies], that fighter unlocked so"},
    {"--skinday", "<key>", "with --lobbyshot, the skin featured today (fighter/skin)"},
    {"--storex", "<x>", "with --lobbyshot, the shop shelf's scroll position"},
    {"--pearls", "<n>", "with --lobbyshot, that many pearls"},
    {"--styletab", "<kind>", "with --lobbyshot, the style sheet's tab"},
    {"--own", "<spec>", "with --lobbyshot, fighter:skin[:wear], that skin owned (and worn)"},
    {"--fighter", "<id>", "with --lobbyshot, the fighter page: 00_fighter_<id>.png; with --trainingtest, the fighter trained (default sayyaf)"},
    {"--skins", "[<skin>]", "with --fighter=, its skins tab (with that skin picked)"},
    {"--perks", "[<n>]", "with --fighter=, that perk's info (default 1)"},
    {"--power", "", "with --fighter=, the special power's info"},
    {"--trait", "", "with --fighter=, the trait's info"},
    {"--settab", "<n>", "with --lobbyshot, the settings tab (0 to 3)"},
    {"--ranktab", "<tab>", "with --lobbyshot, the ranking tab; tribes: the tribes board"},
    {"--account", "", "with --panel=player, the account card: 00_account.png"},
    {"--other", "", "with --panel=, another player's card: 00_other.png"},
    {"--blockedone", "", "with --other, that player blocked"},
    {"--report", "", "with --panel=, a report of another player: 00_report.png"},
    {"--socialtab", "<tab>", "with --panel=social, that tab"},
    {"--sheet", "<key>", "with --panel=, that sheet over it: 00_sheet_<key>.png"},
    {"--acct", "<state>", "with --lobbyshot, the account card signed in (ready) or offline, on a placeholder backend"},
    {"--waitchest", "", "with --lobbyshot, a chest waiting on a backend signing in: chest_wait.png"},
    {"--offline", "", "with --waitchest, the backend offline: chest_wait_offline.png"},
    {"--leaguefile", "<json>", "with --lobbyshot, league, league view, league friends, name and streak from a file"},
    {"--seasonclaim", "<s>", "with --lobbyshot, the next season step claimed 1.2 s in: 00_season_claim.png that much later"},
    {"--stamps", "", "with --lobbyshot, the login and a quest claimed, a tribe joined: stamp_quest.png, stamp_tribe.png"},
    {"--battle", "<kind>", "with --lobbyshot, the battle picked: squad, gems or last"},
    {"--offers", "<keys>", "with --lobbyshot, those skin offers (fighter/skin, comma-separated) open for 40 hours"},
    {"--newsid", "<id>", "with --panel=news, that post: 00_news_<id>.png"},
    {"--thread", "<id>", "with --panel=settings, that support thread open"},
    {"--pieces", "<spec>", "with --lobbyshot, captive:count map pieces of a trail captive"},
    {"--held", "", "with --panel=trail, three captives held with 90 coins"},
    {"--raids", "", "with --panel=trail, the raids view"},
    {"--warn", "", "with --panel=trail, the second chapter's risk card"},
    {"--given", "[<note>]", "with --panel=trail, a run's result (420 coins, a chest, a piece), or practice or later"},
    {"--counts", "<on|off>", "with --panel=trail, whether runs are said to count"},
};

// A value in brackets may be left out: the flag alone is taken too.
bool optional_value(const Arg& a) { return a.value.size() > 2 && a.value.front() == '[' && a.value.back() == ']'; }

// The name as the help and the notes show it: "--en" for a flag, "--frames=<n>" for a required
// value, and "--home[=<stage>]" for an optional one, where the brackets are moved out to take in
// the equals sign.
std::string shown_name(const Arg& a) {
  std::string s(a.name);
  if (optional_value(a))
    s += "[=" + std::string(a.value.substr(1, a.value.size() - 2)) + "]";
  else if (!a.value.empty())
    s += "=" + std::string(a.value);
  return s;
}

// Puts the current names in place of the markers in a help text. The lists come from the same
// functions and tables the checks use, so a layout or twist added there shows up in the help
// without touching the row.
std::string filled(std::string_view help) {
  std::string out(help);
  // All three lists are built on each call, also for a row without a marker.
  const std::pair<std::string_view, std::string> fills[] = {
      {"{maps}", joined(maps())}, {"{twists}", joined(Defs::MODS)}, {"{minigames}", joined(minigames())}};
  // One occurrence of each marker is replaced, the first. A help text that used the same marker
  // twice would show the second one raw.
  for (const auto& [key, text] : fills)
    if (const size_t at = out.find(key); at != std::string::npos) out.replace(at, key.size(), text);
  return out;
}

// substr cuts its count to what is there, so a text shorter than the prefix compares unequal
// instead of reading past its end: "-" against "--" is simply false, and so is an empty text.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// These have to match the words named in the help of --perf. A word listed there but not here
// would be noted as unknown by check() and dropped before the performance run could read it.
constexpr std::string_view PERF_WORDS[] = {"noshadow", "onesplit", "scale70", "scale80", "msaa0",
                                           "msaa2",    "noglow",   "nohud",   "noanim"};

// Matches whole words exactly. It does not look at the other arguments, so a fighter's id or an
// option word is accepted whether or not the flag that reads it is given.
bool plain_word(std::string_view w) {
  return std::find(std::begin(PERF_WORDS), std::end(PERF_WORDS), w) != std::end(PERF_WORDS) || Defs::UNITS.has(w);
}

}  // namespace

// A view of the static table, not a copy: it stays valid for the whole run and so do pointers to
// its rows.
std::span<const Arg> table() { return ROWS; }

// Wants the bare name with its dashes and without "=value", so callers cut the argument at the
// first equals sign. The result points into the static table and is null for a name it does not
// hold, plain words included: test it before use.
const Arg* find(std::string_view name) {
  for (const Arg& a : ROWS)
    if (a.name == name) return &a;
  return nullptr;
}

// The one list of accepted layouts: check_map(), map_ok() and the help all draw on it, so what is
// offered and what is accepted cannot drift apart.
std::vector<std::string> maps() {
  std::vector<std::string> out;
  for (std::string_view m : MapData::LAYOUTS) out.emplace_back(m);
  // A second pass over the same layouts, so that the wide names follow all the plain ones. With
  // layouts a and b the order is a, b, a plus the suffix, b plus the suffix, then the extra maps,
  // which get no wide form here.
  for (std::string_view m : MapData::LAYOUTS) out.push_back(std::string(m) + std::string(MapData::WIDE));
  for (std::string_view m : MapData::EXTRA) out.emplace_back(m);
  return out;
}

// An exact match against the full list. Upper case, spaces or an empty text do not pass unless a
// table holds that very name.
bool map_ok(std::string_view name) {
  // The list needs a name of its own: maps() returns a new vector on each call, and begin() and
  // end() of two different vectors do not make a range.
  const std::vector<std::string> all = maps();
  return std::find(all.begin(), all.end(), name) != all.end();
}

// The first layout. It opens the list maps() builds, so it is sure to pass map_ok(). LAYOUTS must
// not be empty, as front() has no answer for an empty list.
std::string_view fallback_map() { return MapData::LAYOUTS.front(); }

// Keeps the order of MiniGames::ORDER and leaves out the ids that have no script, so the help does
// not offer a game that has none.
std::vector<std::string> minigames() {
  std::vector<std::string> out;
  for (std::string_view id : MiniGames::ORDER)
    if (MiniGames::has_script(id)) out.emplace_back(id);
  return out;
}

// The same ids as one line of text, parted by commas.
std::string minigame_list() { return joined(minigames()); }

// Works in passes whose order matters: each argument is checked alone, then repeated names are
// reduced to the last, then the tie between --shot and --frames is tested, and the mode is read
// from what is left. Bad input does not stop it. It becomes a note, and the argument is dropped,
// mended or replaced.
Checked check(const std::vector<std::string>& given) {
  Checked out;
  for (const std::string& raw : given) {
    // Tested before the table because it has one dash, and the table is searched just for names
    // with two. Like --help it sets the mark and is not passed on as an argument.
    if (raw == "-h") {
      out.help = true;
      continue;
    }
    // Plain words a developer mode reads beside its flag: the performance
    // run's option words and the showcase's fighters.
    if (plain_word(raw)) {
      // Passed on in its place among the others, so the order the words were typed in is kept.
      out.args.push_back(raw);
      continue;
    }
    // Only the first equals sign parts name and value, so a value may hold more of them:
    // "--name=a=b" gives the name "--name" and the value "a=b". Without one, eq is npos and the
    // name below is the whole argument.
    const size_t eq = raw.find('=');
    // A view into raw, which belongs to the caller's list. Whatever is to outlive this round is
    // copied into a string first.
    const std::string_view name = std::string_view(raw).substr(0, eq);
    // Without the two dashes there is no lookup at all: "map=x" ends up as an unknown argument
    // named "map", not as a loose spelling of --map.
    const Arg* row = starts_with(raw, "--") ? find(name) : nullptr;
    if (!row) {
      // Only the name: a mistyped key's value must not reach a line.
      out.notes.push_back("unknown argument " + quoted_arg(name) + ", ignored (qorvane --help lists them)");
      continue;
    }
    // An empty placeholder marks a plain flag. From here each kind of row ends in its own
    // continue, and what reaches the value check below has both a row that takes a value and an
    // equals sign.
    if (row->value.empty()) {
      if (eq != std::string::npos)
        out.notes.push_back(std::string(name) + " takes no value; taken as " + std::string(name));
      // Also reached by "--help=x", which gets the note about its value and still counts. The loop
      // goes on afterwards, so the remaining arguments are checked and their notes collected even
      // when help was asked for.
      if (row->name == "--help") {
        out.help = true;
        continue;
      }
      // The name alone is stored, without a stray value: "--mute=1" becomes "--mute", and a test
      // for the whole element, as with App::_has, finds it.
      out.args.emplace_back(name);
      continue;
    }
    // "--home" passes bare, while "--home=2" goes on to be split and checked like any other value.
    if (eq == std::string::npos && optional_value(*row)) {
      out.args.emplace_back(name);
      continue;
    }
    // The value must be in the same argument. The next one is not taken for it: "--frames 60"
    // gives two notes, one that --frames wants a value and one that 60 is unknown, and neither is
    // passed on.
    if (eq == std::string::npos) {
      out.notes.push_back(std::string(name) + " wants a value, " + shown_name(*row) + "; ignored");
      continue;
    }
    // May be empty, as in "--map=". That is a value like any other here: the row's check decides
    // on it, and a row without a check lets it through.
    const std::string_view value = std::string_view(raw).substr(eq + 1);
    Taken t = row->check ? row->check(value) : fine(value);
    // Note and value are independent. An unknown map brings both, a bad speed just the note, a
    // good value just the value, so neither test may be made to depend on the other.
    if (!t.note.empty()) out.notes.push_back(std::move(t.note));
    // Rebuilt from the value the check returned and not copied from raw, because the check may
    // have put another one in its place.
    if (t.value) out.args.push_back(std::string(name) + "=" + *t.value);
  }

  // The last of a name counts, as everywhere the arguments are read; earlier
  // ones go so that no reader can take the first instead. The two languages
  // are one choice.
  auto name_of = [](std::string_view a) { return a.substr(0, a.find('=')); };
  // Gives both languages one name for the comparisons below, so "--en --ar" counts as a repeat and
  // --ar remains. The stored argument keeps its own spelling.
  auto choice = [](std::string_view n) { return n == "--ar" ? std::string_view("--en") : n; };
  // A few name their values in order and keep each one (the first --moment=
  // wins; every --focus= moves the camera in turn).
  constexpr std::string_view REPEATED[] = {"--focus", "--moment"};
  // Asks about names, so every value given to one of these flags is kept, in the order typed, and
  // no note is made.
  const auto repeated = [&](std::string_view n) {
    return std::find(std::begin(REPEATED), std::end(REPEATED), n) != std::end(REPEATED);
  };
  // Collected apart, since out.args must stay unchanged during the loop: the names compared are
  // views into its strings.
  std::vector<std::string> kept;
  // Keeps an argument when none of the same name follows, so the survivor stays at its later
  // place: "--map=a --mute --map=b" becomes "--mute --map=b".
  for (size_t i = 0; i < out.args.size(); ++i) {
    // A plain word counts each time it is given (the performance run's options).
    if (out.args[i].rfind("--", 0) != 0) {
      kept.push_back(out.args[i]);
      continue;
    }
    const std::string_view n = choice(name_of(out.args[i]));
    if (repeated(n)) {
      kept.push_back(out.args[i]);
      continue;
    }
    // Looks just at what follows, starting one past the argument itself so that it cannot match
    // itself. For the last argument the range is empty and it is kept. The index is cast because
    // iterator offsets are signed.
    const bool later = std::any_of(out.args.begin() + long(i) + 1, out.args.end(),
                                   [&](const std::string& b) { return choice(name_of(b)) == n; });
    if (!later) {
      kept.push_back(out.args[i]);
      continue;
    }
    // The spelling really given, not the shared name from choice(): a repeated --ar has to be
    // reported as --ar.
    const std::string_view own = name_of(out.args[i]);
    // Tells the two reasons for a repeat apart. "--en --en" has no other spelling after it and is
    // reported as given more than once, while "--en --ar" gets the note about both languages.
    const bool both = std::any_of(out.args.begin() + long(i) + 1, out.args.end(), [&](const std::string& b) {
      return choice(name_of(b)) == n && name_of(b) != own;
    });
    const std::string note = both ? std::string("--en and --ar both given; the last one counts")
                                  : std::string(own) + " given more than once; the last one counts";
    // Each dropped argument comes by here, so a name given three times would make its note twice.
    // The search keeps it to one line.
    if (std::find(out.notes.begin(), out.notes.end(), note) == out.notes.end()) out.notes.push_back(note);
  }
  // Comes after the loop, once the views into the old strings are no longer used.
  out.args = std::move(kept);

  // Compares the real names in the reduced list and not the shared language name. An argument
  // whose value was refused is already gone and does not count as given.
  const auto given_as = [&](std::string_view n) {
    return std::any_of(out.args.begin(), out.args.end(), [&](const std::string& a) { return name_of(a) == n; });
  };
  // Has to follow the value checks, as a --frames with a bad number is dropped there. Testing the
  // raw arguments would keep a --shot that has no last frame to save.
  if (given_as("--shot") && !given_as("--frames")) {
    std::erase_if(out.args, [&](const std::string& a) { return name_of(a) == "--shot"; });
    out.notes.push_back("--shot saves the last of --frames=<n>, and no --frames is given; no picture is saved");
  }

  // Read from the final list, so a refused argument sets no mode: "--frames=0" alone leaves it
  // false. One row marked as a mode is enough. Plain words have no row, hence the null test.
  for (const std::string& a : out.args)
    if (const Arg* row = find(name_of(a)); row && row->mode) out.mode = true;
  return out;
}

// One row of the help, with its text starting in the same column whichever row is asked for.
std::string help_line(const Arg& a) {
  size_t width = 0;
  // Measured over the whole table and with the placeholders, as they are part of what is printed.
  // The name alone would be too narrow.
  for (const Arg& r : ROWS) width = std::max(width, shown_name(r).size());
  std::string s = shown_name(a);
  // Pads with spaces up to two past the longest name. The argument must be a row of the table:
  // resize would cut a longer name from elsewhere.
  s.resize(width + 2, ' ');
  return s + filled(a.help);
}

// The full text behind --help: a usage line, then each row in table order, indented by two spaces
// and ended by a line break. It returns the text and prints nothing itself.
std::string help() {
  std::string out = "usage: qorvane [argument ...]\n";
  for (const Arg& a : ROWS) out += "  " + help_line(a) + "\n";
  return out;
}

// Keeps the arguments whose row is marked for it, which are the two languages, --map and --mod,
// with their values and in their order: "--ar --autoplay --map=x" gives "--ar --map=x". Plain
// words and unknown names have no row and fall out. Values are not checked again here, so a list
// that has been through check() is the one to give it.
std::vector<std::string> for_demo(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const std::string& a : args)
    if (const Arg* row = find(std::string_view(a).substr(0, a.find('='))); row && row->demo) out.push_back(a);
  return out;
}

}  // namespace qv::cli
