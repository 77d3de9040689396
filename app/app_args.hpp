#pragma once
// The command line: one table of every argument the game takes, which
// --help prints and the README copies, and a plain check that turns what was
// typed into what the game goes on with, with one line for each argument it
// could not take as given. Nothing here touches the window or the save.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::cli {

// What a row's value check decided: the value the game goes on with (none:
// the argument is dropped) and, when that is not the value given, the line
// saying so.
struct Taken {
  std::optional<std::string> value;
  std::string note;
};

struct Arg {
  std::string_view name;   // "--map"
  std::string_view value;  // "<layout>"; "" for a flag
  // One line; "{maps}", "{twists}" and "{minigames}" stand for the game's own lists.
  std::string_view help;
  bool mode = false;  // asks for a run of its own: no attract run without a display
  bool demo = false;  // the attract run takes it too
  Taken (*check)(std::string_view value) = nullptr;  // none: any value goes
};

// Every argument, in the order --help prints them.
std::span<const Arg> table();
const Arg* find(std::string_view name);

struct Checked {
  std::vector<std::string> args;   // what the game goes on with, in the order given
  std::vector<std::string> notes;  // one line for each argument dropped or changed
  bool help = false;               // --help or -h
  bool mode = false;               // a row with `mode` is among args
};

// Never fails: whatever was typed, the game gets arguments it can use.
Checked check(const std::vector<std::string>& given);

// The usage line, then one line per row.
std::string help();
// One row as --help prints it, padded to the table's widest argument.
std::string help_line(const Arg& a);

// The layouts a squad battle is played on, from the map table: each layout,
// each again widened, and the extra grounds.
std::vector<std::string> maps();
bool map_ok(std::string_view name);
// The map a bad --map= plays instead.
std::string_view fallback_map();

// The minigames by their ids (their fighters' ids), in the day's order, and
// the same as one line.
std::vector<std::string> minigames();
std::string minigame_list();

// The arguments of `args` the attract run takes (rows with `demo`).
std::vector<std::string> for_demo(const std::vector<std::string>& args);

}  // namespace qv::cli
