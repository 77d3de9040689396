// The command line's table and its check.
#include "app/app_args.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/args.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"

namespace qv::cli {

namespace {

// A value as a note shows it: quoted, and cut short, since a line is for a
// person to read.
std::string quoted(std::string_view v) {
  constexpr size_t MAX = 40;
  std::string s(v.substr(0, MAX));
  if (v.size() > MAX) s += "...";
  return "\"" + s + "\"";
}

template <class List>
std::string joined(const List& list) {
  std::string out;
  for (const auto& s : list) {
    if (!out.empty()) out += ", ";
    out += s;
  }
  return out;
}

Taken fine(std::string_view v) { return {std::string(v), ""}; }

Taken check_map(std::string_view v) {
  if (map_ok(v)) return fine(v);
  return {std::string(fallback_map()), "unknown map " + quoted(v) + ", playing \"" + std::string(fallback_map()) +
                                           "\"; maps: " + joined(maps())};
}

Taken check_mod(std::string_view v) {
  // "--mod=" alone asks for no twist.
  if (v.empty() || std::find(Defs::MODS.begin(), Defs::MODS.end(), v) != Defs::MODS.end()) return fine(v);
  return {"", "unknown twist " + quoted(v) + ", playing without one; twists: " + joined(Defs::MODS)};
}

Taken check_speed(std::string_view v) {
  double s = 0.0;
  if (parse_real(v, s) && std::isfinite(s) && s > 0.0) return fine(v);
  return {std::nullopt, "--speed wants a number above 0, not " + quoted(v) + "; playing at speed 1"};
}

Taken check_frames(std::string_view v) {
  int64_t n = 0;
  if (parse_int(v, n) && n >= 1 && n <= INT_MAX) return fine(v);
  return {std::nullopt, "--frames wants a whole number above 0, not " + quoted(v) + "; running without a frame limit"};
}

Taken check_shot(std::string_view v) {
  if (!v.empty()) return fine(v);
  return {std::nullopt, "--shot wants a file name; no picture is saved"};
}

Taken check_folder(std::string_view v) {
  if (!v.empty()) return fine(v);
  return {std::nullopt, "--user-dir wants a folder; the usual one is used"};
}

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
    {"--trailtest", "", "trail runs offline, the lobby not brought back after one"},
    {"--flow", "", "with --trailtest, the lobby brought back as usual"},
    {"--arena", "", "an arena battle at once (with --autoplay every knight is a bot)", true},
    {"--hero", "<fighter>", "with --arena: the hero to fight with; none: the hero pick"},
    {"--mode", "<kind>", "with --arena: gems, last or duo"},
    {"--ground", "<key>", "with --arena: a fixed ground"},
    {"--twist", "<twist>", "with --arena: a fixed twist; none forbids one"},
    {"--day", "<date>", "with --arena: the arena day (2026-03-07), for its twist"},
    // ---- developer modes, in the order the start-up tests them (the first given runs)
    {"--lobbyshot", "", "lobby shots: a sample player's lobby saved as 00_menu.png (sub-flags below)", true},
    {"--shots", "", "the screenshot tour: 35 pictures of the lobby, its panels and a battle", true},
    {"--perf", "", "the performance run; beside it: noshadow onesplit scale70 scale80 msaa0 msaa2 noglow nohud noanim", true},
    {"--uitest", "", "the UI self-check (not built yet)", true},
    {"--arenashot", "<spec>", "arena shots (not built yet)", true},
    {"--sharecard", "<spec>", "share card shots (not built yet)", true},
    {"--arenanet", "", "the online arena probe (not built yet)", true},
    {"--trailnet", "", "the online trail probe (not built yet)", true},
    {"--hudshot", "", "heads-up layer shots (not built yet)", true},
    {"--introshot", "", "intro_art.png and intro_card.png, then the results: results_new.png (results_practice.png with --practice)", true},
    {"--introonly", "", "with --introshot, the intro played out instead: intro_<style>.png, intro_count.png, intro_go.png"},
    {"--introclip", "", "with --introonly, the intro played for a film, without the last two pictures"},
    {"--practice", "", "with --introshot, the results of a practice battle"},
    {"--pickshot", "", "three pictures of the fighter pick; --wear=<fighter>:<skin>[,...] dresses the squad", true},
    {"--showcase", "", "each fighter (or those named beside it, by id) against monsters, using its power", true},
    {"--clip", "", "a bot-played battle in four stretches, for --movie= (with --lobbyshot, longer waits)", true},
    {"--uxclip", "", "a scripted walk through the lobby and a battle, for --movie=", true},
    {"--tutorialtest", "", "the tutorial self-check (not built yet)", true},
    {"--trainingtest", "", "the training self-check (not built yet)", true},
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
    {"--liveshot", "", "live backend shots (not built yet)", true},
    {"--minishot", "<id>", "that minigame playing itself: mini_<id>_ready, _play_1 to _3 and _over pictures", true},
    {"--miniclip", "<id>", "that minigame playing itself for --movie=, without pictures", true},
    {"--cutsceneshot", "", "six stills of the opening film, cutscene_1.png to cutscene_6.png", true},
    {"--cutsceneclip", "", "the opening film played once, then the run ends", true},
    {"--cutscene", "", "the opening film at once, then the tutorial", true},
    {"--open", "<panel>", "the lobby with this panel open, no title card"},
    {"--minigame", "<id>", "that minigame at once (not as a daily run), no title card", true},
    {"--daily", "", "with --minishot= or --miniclip=, a daily run on a faked board"},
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
};

std::string shown_name(const Arg& a) {
  std::string s(a.name);
  if (!a.value.empty()) s += "=" + std::string(a.value);
  return s;
}

std::string filled(std::string_view help) {
  std::string out(help);
  const std::pair<std::string_view, std::string> fills[] = {{"{maps}", joined(maps())},
                                                            {"{twists}", joined(Defs::MODS)}};
  for (const auto& [key, text] : fills)
    if (const size_t at = out.find(key); at != std::string::npos) out.replace(at, key.size(), text);
  return out;
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

constexpr std::string_view PERF_WORDS[] = {"noshadow", "onesplit", "scale70", "scale80", "msaa0",
                                           "msaa2",    "noglow",   "nohud",   "noanim"};

bool plain_word(std::string_view w) {
  return std::find(std::begin(PERF_WORDS), std::end(PERF_WORDS), w) != std::end(PERF_WORDS) || Defs::UNITS.has(w);
}

}  // namespace

std::span<const Arg> table() { return ROWS; }

const Arg* find(std::string_view name) {
  for (const Arg& a : ROWS)
    if (a.name == name) return &a;
  return nullptr;
}

std::vector<std::string> maps() {
  std::vector<std::string> out;
  for (std::string_view m : MapData::LAYOUTS) out.emplace_back(m);
  for (std::string_view m : MapData::LAYOUTS) out.push_back(std::string(m) + std::string(MapData::WIDE));
  for (std::string_view m : MapData::EXTRA) out.emplace_back(m);
  return out;
}

bool map_ok(std::string_view name) {
  const std::vector<std::string> all = maps();
  return std::find(all.begin(), all.end(), name) != all.end();
}

std::string_view fallback_map() { return MapData::LAYOUTS.front(); }

Checked check(const std::vector<std::string>& given) {
  Checked out;
  for (const std::string& raw : given) {
    if (raw == "-h") {
      out.help = true;
      continue;
    }
    // Plain words a developer mode reads beside its flag: the performance
    // run's option words and the showcase's fighters.
    if (plain_word(raw)) {
      out.args.push_back(raw);
      continue;
    }
    const size_t eq = raw.find('=');
    const std::string_view name = std::string_view(raw).substr(0, eq);
    const Arg* row = starts_with(raw, "--") ? find(name) : nullptr;
    if (!row) {
      // Only the name: a mistyped key's value must not reach a line.
      out.notes.push_back("unknown argument " + quoted(name) + ", ignored (qorvane --help lists them)");
      continue;
    }
    if (row->value.empty()) {
      if (eq != std::string::npos)
        out.notes.push_back(std::string(name) + " takes no value; taken as " + std::string(name));
      if (row->name == "--help") {
        out.help = true;
        continue;
      }
      out.args.emplace_back(name);
      continue;
    }
    if (eq == std::string::npos) {
      out.notes.push_back(std::string(name) + " wants a value, " + shown_name(*row) + "; ignored");
      continue;
    }
    const std::string_view value = std::string_view(raw).substr(eq + 1);
    Taken t = row->check ? row->check(value) : fine(value);
    if (!t.note.empty()) out.notes.push_back(std::move(t.note));
    if (t.value) out.args.push_back(std::string(name) + "=" + *t.value);
  }

  // The last of a name counts, as everywhere the arguments are read; earlier
  // ones go so that no reader can take the first instead. The two languages
  // are one choice.
  auto name_of = [](std::string_view a) { return a.substr(0, a.find('=')); };
  auto choice = [](std::string_view n) { return n == "--ar" ? std::string_view("--en") : n; };
  std::vector<std::string> kept;
  for (size_t i = 0; i < out.args.size(); ++i) {
    // A plain word counts each time it is given (the performance run's options).
    if (out.args[i].rfind("--", 0) != 0) {
      kept.push_back(out.args[i]);
      continue;
    }
    const std::string_view n = choice(name_of(out.args[i]));
    const bool later = std::any_of(out.args.begin() + long(i) + 1, out.args.end(),
                                   [&](const std::string& b) { return choice(name_of(b)) == n; });
    if (!later) {
      kept.push_back(out.args[i]);
      continue;
    }
    const std::string_view own = name_of(out.args[i]);
    const bool both = std::any_of(out.args.begin() + long(i) + 1, out.args.end(), [&](const std::string& b) {
      return choice(name_of(b)) == n && name_of(b) != own;
    });
    const std::string note = both ? std::string("--en and --ar both given; the last one counts")
                                  : std::string(own) + " given more than once; the last one counts";
    if (std::find(out.notes.begin(), out.notes.end(), note) == out.notes.end()) out.notes.push_back(note);
  }
  out.args = std::move(kept);

  const auto given_as = [&](std::string_view n) {
    return std::any_of(out.args.begin(), out.args.end(), [&](const std::string& a) { return name_of(a) == n; });
  };
  if (given_as("--shot") && !given_as("--frames")) {
    std::erase_if(out.args, [&](const std::string& a) { return name_of(a) == "--shot"; });
    out.notes.push_back("--shot saves the last of --frames=<n>, and no --frames is given; no picture is saved");
  }

  for (const std::string& a : out.args)
    if (const Arg* row = find(name_of(a)); row && row->mode) out.mode = true;
  return out;
}

std::string help_line(const Arg& a) {
  size_t width = 0;
  for (const Arg& r : ROWS) width = std::max(width, shown_name(r).size());
  std::string s = shown_name(a);
  s.resize(width + 2, ' ');
  return s + filled(a.help);
}

std::string help() {
  std::string out = "usage: qorvane [argument ...]\n";
  for (const Arg& a : ROWS) out += "  " + help_line(a) + "\n";
  return out;
}

std::vector<std::string> for_demo(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const std::string& a : args)
    if (const Arg* row = find(std::string_view(a).substr(0, a.find('='))); row && row->demo) out.push_back(a);
  return out;
}

}  // namespace qv::cli
