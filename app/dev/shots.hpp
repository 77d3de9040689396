#pragma once
// The share card and heads-up layer shot modes (--sharecard and --hudshot of the mode
// table). What the routines decide from their words lives here as plain
// functions, so it is checked without a window.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "core/vec2.hpp"

namespace qv::dev::shots {

// ---- --sharecard=<file> -------------------------------------------------------------

// The record the battle screens hand to the share card, every key filled
// whatever the mode. A value that is not a number keeps its default and adds
// a line to `notes`.
Json card_record(const std::vector<std::string>& args, bool arabic, std::vector<std::string>* notes = nullptr);
// The sample player names when --name= is absent.
inline constexpr std::string_view SAMPLE_NAME_AR = "زيد الصحراء";
inline constexpr std::string_view SAMPLE_NAME_EN = "Zaid of the Dunes";
// A card file stays inside the shots folder: relative, no "..".
bool card_file_ok(std::string_view file);

// ---- --hudshot ------------------------------------------------------------------------

// The first --moment= word (none when none is given); later ones never run.
std::optional<std::string> first_moment(const std::vector<std::string>& args);
// Every --focus=<x>,<y> in order; bad ones are left out with a note.
std::vector<Vec2> focus_points(const std::vector<std::string>& args, std::vector<std::string>* notes = nullptr);

// The staged moments, in the order the mode's table gives them.
inline constexpr std::array<std::string_view, 24> MOMENTS = {
    "ko",  "kofeed",  "results", "final",  "flood",   "storm", "map",  "winch", "royal", "priceup", "pricedown", "net",
    "kill", "slam",   "quake",   "freeze", "firepot", "dive",  "fire", "boss",  "thief", "ready",   "win",       "lose"};
bool known_moment(std::string_view m);

// A filmed effect: its frames' waits in seconds.
struct Film {
  std::string_view word;
  std::vector<double> waits;
};
// The films of "net" and the six power and spell effects; null for others.
const Film* film(std::string_view word);
// "<word> frame <k> at <ms> ms", whole milliseconds.
std::string frame_line(std::string_view word, int k, double ms);

// The gems of every squad for the results moment: the player's 31; with a
// place p >= 1 the first p - 1 others in index order get 40 + 5(p - 1) down to
// 45 and the rest 0 to 30, so the player ranks p-th; with none (p <= 0) the
// others draw 0 to 40.
std::vector<int> results_gems(int squads, int player, int place, Rng& rng);

// "rivals: <name>, <n> fighters, strength x<r> of the player's", the divisor
// at least 0.001.
std::string rivals_line(std::string_view name, int units, double strength, double player_strength);

// The seconds the flood moment waits before its second picture: the warning
// less the wait already made, the water's run to 60 m, and a little more.
double flood_second_wait();
// The winch moment's battle time (at least) and its last wait.
double winch_time();
double winch_last_wait();
// The final moment's battle time, 7.4 s before the end.
double final_time();
// The storm moment's first two battle times, 7 s either side of its first move.
std::array<double, 2> storm_times();

}  // namespace qv::dev::shots
