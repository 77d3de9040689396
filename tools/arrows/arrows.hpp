#pragma once
// The tree's include arrows: the table (the ARROWS file at the root) and the
// check of every source file against it. The table is read once, refused
// when it is malformed or makes a circle, then every #include of every
// source is resolved to a file of the tree (or left as an outside header) and
// held against the arrows of each section the file lives in.

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qv::arrows {

// One fault: where it is (a source's path from the root, or the table's
// name) and what is wrong.
struct Fault {
  std::string file;
  int line = 0;
  std::string what;
};

// One level of rooms: the top folders (dir "") or the sub-folders of one
// folder (dir "view").
struct Section {
  std::string dir;
  int line = 0;                                     // the table line that opens it
  std::map<std::string, std::set<std::string>> to;  // room -> rooms it may include
  // room -> single headers it may include ("room/file.hpp", from the
  // section's folder) -> their table lines; room "" is the files directly in
  // the folder (its `loose =` setting)
  std::map<std::string, std::map<std::string, int>> one;
  std::map<std::string, int> declared;  // room -> its table line
  std::set<std::string> window_free;
};

struct Table {
  std::string name;                         // what faults call the table
  std::vector<std::string> window_headers;  // prefixes of outside headers that need a window
  std::vector<Section> sections;
};

struct Parsed {
  Table table;
  std::vector<Fault> faults;  // empty when the table can be used
};

// Reads a table; `name` is what faults call it.
Parsed parse_table(std::string_view text, const std::string& name);

// Every fault of the tree under `root` against `table`, sorted by file and line.
std::vector<Fault> check_tree(const Table& table, const std::filesystem::path& root);

// Exit statuses of run().
enum Status { kClean = 0, kFaults = 1, kMissing = 2, kBadTable = 3 };

// The program: arrows <root> [--table=<file>] [--window-free=<dir>:<room,room...>]...
// Prints each fault as "file:line: what" on `out`, a summary line at the end.
int run(const std::vector<std::string>& args, std::ostream& out);

}  // namespace qv::arrows
