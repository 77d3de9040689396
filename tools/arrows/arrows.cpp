/*
 * Turns the text of an arrows table into sections of rooms and holds the includes of a source tree
 * against them. parse_table gathers its faults instead of stopping at the first, and run goes on
 * to the tree only when there are none. A Checker then walks the folders, resolves each include it
 * finds to a path from the root, and tests it in each section: check_arrow judges the include
 * itself, follow judges what a header let in by name brings along. The source list must be filled
 * before rooms are compared with it, and all the checks add to one fault list that is sorted at
 * the end. Paths and room names are plain strings parted by '/', so they match only as exact text.
 */
#include "tools/arrows/arrows.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <system_error>
#include <tuple>
#include <utility>

namespace qv::arrows {
namespace {

namespace fs = std::filesystem;

// The result is a view into the caller's text, so that text must outlive it. The casts matter
// because std::isspace is undefined for negative char values, which bytes outside ASCII can have.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits at runs of whitespace, so doubled blanks give no empty words and blank text gives an
// empty list.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Neither '/' nor a tab can pass, so a checked name can be joined to others with those characters
// and split again without doubt.
bool is_name(std::string_view s) {
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string label(const Section& s) { return s.dir.empty() ? "top" : s.dir; }

// The room's path from the root: room "world" of section "view" is "view/world", while a room of
// the top section is already such a path.
std::string qualified(const Section& s, const std::string& room) {
  return s.dir.empty() ? room : s.dir + "/" + room;
}

// The circles among a section's room arrows, each as "a -> b -> a". Single
// headers are not edges: what such a header brings in is checked against the
// room that names it, so it cannot close a circle.
std::vector<std::string> circles(const Section& s) {
  std::vector<std::string> found;
  std::set<std::vector<std::string>> seen;  // each circle once, whatever its start
  std::map<std::string, int> state;        // 1 on the path, 2 done
  std::vector<std::string> path;
  // Depth-first search. Meeting a room that is still on the path closes a circle running from its
  // place in the path to the end: with path a, b, c and an arrow c -> a the text is "a -> b -> c
  // -> a". The key is the same ring turned so its smallest name comes first, which makes b, c, a
  // and a, b, c one entry in `seen`.
  std::function<void(const std::string&)> visit = [&](const std::string& r) {
    state[r] = 1;
    path.push_back(r);
    if (auto it = s.to.find(r); it != s.to.end()) {
      for (const std::string& n : it->second) {
        // A room not met yet gets state 0 from operator[], which is what the other branch takes as
        // unvisited.
        if (state[n] == 1) {
          std::vector<std::string> ring(std::find(path.begin(), path.end(), n), path.end());
          std::vector<std::string> key = ring;
          std::rotate(key.begin(), std::min_element(key.begin(), key.end()), key.end());
          if (seen.insert(key).second) {
            std::string text;
            for (const std::string& x : ring) text += x + " -> ";
            found.push_back(text + n);
          }
        } else if (state[n] == 0) {
          visit(n);
        }
      }
    }
    // Leaving the path and turning to state 2 belong together: a finished room may be reached
    // again by another way without that being a circle.
    path.pop_back();
    state[r] = 2;
  };
  // Starts from every declared room still unvisited, since a circle need not be reachable from the
  // first one.
  for (const auto& [room, line] : s.declared)
    if (state[room] == 0) visit(room);
  return found;
}

}  // namespace

// Reads line by line and carries on after a bad line, so one pass reports as many faults as it
// can. Checks that need the whole table, undeclared rooms and circles, wait until the last line is
// read.
Parsed parse_table(std::string_view text, const std::string& name) {
  Parsed p;
  p.table.name = name;
  auto fault = [&](int line, std::string what) { p.faults.push_back({name, line, std::move(what)}); };
  // Points into p.table.sections, whose push_back may move the elements, so it is taken anew after
  // each one. It is null before the first section and after a heading with a bad or repeated name.
  Section* cur = nullptr;
  // A room may be named before its own line appears, so uses are only noted here and looked up
  // after the loop.
  std::vector<std::pair<int, std::string>> uses;  // (line, section-qualified room) to declare later
  std::set<std::string> arrow_lines;
  std::istringstream in{std::string(text)};
  int n = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++n;
    std::string_view line = raw;
    // A '#' starts a comment anywhere in a line, not just at its beginning.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = trim(line);
    if (line.empty()) continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        fault(n, "a section opens as [name]");
        continue;
      }
      std::string sec{trim(line.substr(1, line.size() - 2))};
      std::string dir = sec == "top" ? "" : sec;
      if (!dir.empty() && !is_name(dir)) {
        fault(n, "section [" + sec + "] is not a folder name");
        cur = nullptr;
        continue;
      }
      bool twice = std::any_of(p.table.sections.begin(), p.table.sections.end(),
                               [&](const Section& s) { return s.dir == dir; });
      if (twice) {
        fault(n, "section [" + sec + "] opens twice");
        cur = nullptr;
        continue;
      }
      p.table.sections.push_back(Section{dir, n, {}, {}, {}, {}});
      cur = &p.table.sections.back();
      continue;
    }
    const auto eq = line.find('=');
    const auto colon = line.find(':');
    // Whichever of '=' and ':' comes first decides the kind of line: "order = a b" is a setting,
    // "a: b" an arrow line.
    if (eq != std::string_view::npos && (colon == std::string_view::npos || eq < colon)) {
      const std::string key{trim(line.substr(0, eq))};
      const std::vector<std::string> vals = words(line.substr(eq + 1));
      // This setting belongs to the whole table, so it is handled before the test for an open
      // section, and repeated lines add up.
      if (key == "window-headers") {
        p.table.window_headers.insert(p.table.window_headers.end(), vals.begin(), vals.end());
        continue;
      }
      if (!cur) {
        fault(n, "'" + key + " =' stands outside a section");
        continue;
      }
      if (key == "order") {
        // Lowest first: each room may include every room before it.
        std::vector<std::string> below;
        // "order = a b c" gives a nothing, b {a} and c {a, b}. A name listed twice, as in "order =
        // a b a", ends up with an arrow to itself and is reported later as a circle.
        for (const std::string& r : vals) {
          if (!is_name(r)) {
            fault(n, "'" + r + "' is not a room name");
            continue;
          }
          // emplace keeps the line of the first declaration when the room already has one.
          cur->declared.emplace(r, n);
          cur->to[r].insert(below.begin(), below.end());
          below.push_back(r);
        }
      } else if (key == "loose") {
        // The files directly in the folder may include these headers of its
        // rooms by name (an entry point), nothing else of them.
        for (const std::string& t : vals) {
          const auto slash = t.find('/');
          // Needs a valid room name, a slash and something after it: "a/b.hpp" passes, while
          // "b.hpp", "/b.hpp" and "a/" do not.
          if (slash == std::string::npos || slash == 0 || slash + 1 == t.size() || !is_name(t.substr(0, slash))) {
            fault(n, "'" + t + "' is not room/file");
            continue;
          }
          cur->one[""].emplace(t, n);
          uses.emplace_back(n, cur->dir + "\t" + t.substr(0, slash));
        }
      } else if (key == "window-free") {
        for (const std::string& r : vals) {
          cur->window_free.insert(r);
          uses.emplace_back(n, cur->dir + "\t" + r);
        }
      } else {
        fault(n, "unknown setting '" + key + "'");
      }
      continue;
    }
    if (colon == std::string_view::npos) {
      fault(n, "a line is 'room: rooms', 'setting = values' or '[section]'");
      continue;
    }
    if (!cur) {
      fault(n, "an arrow stands outside a section");
      continue;
    }
    const std::string room{trim(line.substr(0, colon))};
    if (!is_name(room)) {
      fault(n, "'" + room + "' is not a room name");
      continue;
    }
    // A room named by order = may get arrows of its own besides; two arrow
    // lines for one room are a slip.
    if (!arrow_lines.insert(cur->dir + "\t" + room).second) {
      fault(n, "room " + room + " has a second arrow line in [" + label(*cur) + "]");
      continue;
    }
    cur->declared.emplace(room, n);
    // operator[] makes the set even when nothing follows the colon, so "a:" declares a room that
    // may include no other.
    auto& to = cur->to[room];
    for (const std::string& t : words(line.substr(colon + 1))) {
      const auto slash = t.find('/');
      if (slash == std::string::npos) {
        if (!is_name(t)) {
          fault(n, "'" + t + "' is not a room name");
        } else if (t == room) {
          fault(n, "room " + room + " names itself: every room includes its own files");
        } else {
          to.insert(t);
          uses.emplace_back(n, cur->dir + "\t" + t);
        }
      } else {
        const std::string there = t.substr(0, slash);
        if (!is_name(there) || slash + 1 == t.size()) {
          fault(n, "'" + t + "' is not room/file");
        } else if (there == room) {
          fault(n, "room " + room + " names its own header " + t);
        } else {
          cur->one[room].emplace(t, n);
          uses.emplace_back(n, cur->dir + "\t" + there);
        }
      }
    }
  }
  // Splits each use at its tab into section folder and room. Sections cannot open twice, so at
  // most one matches.
  for (const auto& [line, use] : uses) {
    const auto tab = use.find('\t');
    const std::string dir = use.substr(0, tab), room = use.substr(tab + 1);
    for (const Section& s : p.table.sections)
      if (s.dir == dir && !s.declared.count(room))
        fault(line, "room " + room + " has no line of its own in [" + label(s) + "]");
  }
  for (const Section& s : p.table.sections)
    for (const std::string& c : circles(s)) fault(s.line, "[" + label(s) + "]'s arrows make a circle: " + c);
  if (p.table.sections.empty()) fault(0, "the table has no section");
  // The late checks append their faults after those of the reading loop, so sorting brings all of
  // them back into table order.
  std::sort(p.faults.begin(), p.faults.end(),
            [](const Fault& a, const Fault& b) { return std::tie(a.line, a.what) < std::tie(b.line, b.what); });
  return p;
}

namespace {

// Compared exactly, case included. The list decides which files are read as sources; resolve does
// not consult it, so an include may still lead to a file with another suffix.
const std::set<std::string> kSuffixes = {".h", ".hpp", ".inc", ".cpp", ".c", ".cc"};

struct Include {
  int line = 0;
  bool angle = false;
  std::string name;  // as written
};

// Scans lines without preprocessing: an include inside an #if counts whatever the condition. A
// block comment is noticed only when it opens a line, and the rest of the line that closes it is
// passed over. A file that cannot be opened gives an empty list.
std::vector<Include> includes_of(const fs::path& file) {
  std::vector<Include> out;
  std::ifstream in(file);
  int n = 0;
  bool comment = false;
  for (std::string raw; std::getline(in, raw);) {
    ++n;
    std::string_view s = trim(raw);
    if (comment) {
      if (s.find("*/") != std::string_view::npos) comment = false;
      continue;
    }
    if (s.rfind("/*", 0) == 0) {
      comment = s.find("*/", 2) == std::string_view::npos;
      continue;
    }
    if (s.empty() || s.front() != '#') continue;
    s = trim(s.substr(1));
    if (s.rfind("include", 0) != 0) continue;
    s = trim(s.substr(7));
    // Also drops an include whose name comes from a macro, and directives that merely begin with
    // "include", such as include_next.
    if (s.empty() || (s.front() != '"' && s.front() != '<')) continue;
    const char close = s.front() == '"' ? '"' : '>';
    const auto end = s.find(close, 1);
    if (end == std::string_view::npos) continue;
    out.push_back({n, close == '>', std::string(s.substr(1, end - 1))});
  }
  return out;
}

// Used both by the walk and by in_walk, so a folder left out as a source of files is left out as a
// target of includes too.
bool skipped_dir(const fs::path& dir, const fs::path& root) {
  const std::string name = dir.filename().string();
  std::error_code ec;
  return name.empty() || name.front() == '.' || name == "node_modules" ||
         fs::exists(dir / "CMakeCache.txt", ec) ||  // a build tree
         // The top's build folders before their trees are configured (the web
         // toolchain's setup fills build-web/deps first).
         (dir.parent_path() == root && name.rfind("build", 0) == 0);
}

// Checks one tree once. It keeps a reference to the table, which must outlive it.
class Checker {
 public:
  Checker(const Table& t, fs::path root) : t_(t), root_(std::move(root)) {}

  // The sources must be collected before rooms_of_folder looks for rooms in them. Call it once per
  // object: it moves the faults out, and a second walk would append the sources again.
  std::vector<Fault> run() {
    collect(root_);
    std::sort(sources_.begin(), sources_.end());
    for (const Section& s : t_.sections) rooms_of_folder(s);
    for (const Section& s : t_.sections)
      for (const auto& [room, heads] : s.one)
        for (const auto& [head, line] : heads)
          if (!is_file(in_tree(s, head)))
            faults_.push_back({t_.name, line, "room " + room + " is let into " + in_tree(s, head) + ", which is not in the tree"});
    for (const std::string& src : sources_) check_file(src);
    std::sort(faults_.begin(), faults_.end(), [](const Fault& a, const Fault& b) {
      return std::tie(a.file, a.line, a.what) < std::tie(b.file, b.line, b.what);
    });
    // std::unique only drops equal neighbours, so it relies on the sort just above.
    faults_.erase(std::unique(faults_.begin(), faults_.end(),
                              [](const Fault& a, const Fault& b) {
                                return a.file == b.file && a.line == b.line && a.what == b.what;
                              }),
                  faults_.end());
    return std::move(faults_);
  }

  // Counts what run() collected, so it is 0 before that call.
  size_t files() const { return sources_.size(); }

 private:
  static std::string in_tree(const Section& s, const std::string& rel) { return s.dir.empty() ? rel : s.dir + "/" + rel; }

  // With the error code, a folder that cannot be opened gives no entries instead of an exception.
  void collect(const fs::path& dir) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
      if (e.is_directory(ec)) {
        // A linked folder is another folder's files (or a loop), not more tree.
        if (!e.is_symlink(ec) && !skipped_dir(e.path(), root_)) collect(e.path());
      } else if (e.is_regular_file(ec) && kSuffixes.count(e.path().extension().string())) {
        // Stored from the root with '/' on every platform, the form that room_of and the table's
        // names expect.
        sources_.push_back(e.path().lexically_relative(root_).generic_string());
      }
    }
  }

  bool is_file(const std::string& rel) const {
    std::error_code ec;
    return fs::is_regular_file(root_ / rel, ec);
  }

  // The tree file an include names, or nothing for an outside header. A
  // quoted name is looked up beside the including file first, then from the
  // root; an angle-bracket name from the root only.
  std::optional<std::string> resolve(const std::string& from, const Include& inc) const {
    // For "b.hpp" included by view/world/a.cpp the tries are view/world/b.hpp, then b.hpp.
    std::vector<fs::path> tries;
    if (!inc.angle) tries.push_back(fs::path(from).parent_path() / inc.name);
    tries.push_back(fs::path(inc.name));
    for (const fs::path& p : tries) {
      // Normalising lets a climbing name land in the right room: "../../core/log.hpp" from
      // tools/arrows/ becomes core/log.hpp. What still starts with ".." has left the root.
      const fs::path n = p.lexically_normal();
      const std::string g = n.generic_string();
      if (g.empty() || g.rfind("..", 0) == 0 || n.is_absolute()) continue;
      if (is_file(g) && in_walk(g)) return g;
    }
    return std::nullopt;
  }

  // Files in hidden or build folders are no part of the tree.
  bool in_walk(const std::string& rel) const {
    fs::path at = root_;
    const fs::path p(rel);
    // Tests each folder on the way but not the file: for a/b/c.hpp these are a and a/b under the
    // root.
    for (auto it = p.begin(); it != p.end(); ++it) {
      if (std::next(it) == p.end()) break;
      at /= *it;
      if (skipped_dir(at, root_)) return false;
    }
    return true;
  }

  // The room of `path` in section `s`: nothing when the path is outside the
  // section's folder, "" for a file directly in it.
  static std::optional<std::string> room_of(const Section& s, const std::string& path) {
    std::string_view rest = path;
    if (!s.dir.empty()) {
      // The character after the prefix must be '/', or "viewer/x.cpp" would count as part of
      // section "view".
      if (rest.size() <= s.dir.size() + 1 || rest.compare(0, s.dir.size(), s.dir) != 0 || rest[s.dir.size()] != '/')
        return std::nullopt;
      rest.remove_prefix(s.dir.size() + 1);
    }
    // Only the first folder counts: in section "view", view/world/sky/a.hpp is in room "world".
    const auto slash = rest.find('/');
    return slash == std::string_view::npos ? std::string() : std::string(rest.substr(0, slash));
  }

  // The path must lie in the section, which callers know from room_of; the prefix is cut off
  // without a test.
  static std::string rel_in(const Section& s, const std::string& path) {
    return s.dir.empty() ? path : path.substr(s.dir.size() + 1);
  }

  // A mark in one section is enough, so marking a top folder covers all the files below it.
  bool window_free(const std::string& path) const {
    for (const Section& s : t_.sections)
      if (auto r = room_of(s, path); r && !r->empty() && s.window_free.count(*r)) return true;
    return false;
  }

  // Names the first marking room in table order, for the fault text; empty when no section marks
  // the path.
  std::string window_free_room(const std::string& path) const {
    for (const Section& s : t_.sections)
      if (auto r = room_of(s, path); r && !r->empty() && s.window_free.count(*r)) return qualified(s, *r);
    return {};
  }

  // The table's entries are prefixes, so "abc/" covers "abc/x.h"; the name is compared without its
  // quotes or brackets.
  bool window_header(const std::string& name) const {
    return std::any_of(t_.window_headers.begin(), t_.window_headers.end(),
                       [&](const std::string& pre) { return name.rfind(pre, 0) == 0; });
  }

  // Reports a room that has sources but no declaration once, on its folder, rather than once for
  // each include. A declared room without sources is no fault.
  void rooms_of_folder(const Section& s) {
    std::set<std::string> with_sources;
    bool any = false;
    for (const std::string& src : sources_) {
      auto r = room_of(s, src);
      if (!r) continue;
      any = true;
      if (!r->empty()) with_sources.insert(*r);
    }
    if (!any && !s.dir.empty()) {
      faults_.push_back({t_.name, s.line, "section [" + s.dir + "] has no sources under " + s.dir + "/"});
      return;
    }
    for (const std::string& r : with_sources)
      if (!s.declared.count(r))
        faults_.push_back({qualified(s, r) + "/", 0, "room " + r + " is not in " + t_.name + " [" + label(s) + "]"});
  }

  void check_file(const std::string& src) {
    const std::vector<Include> incs = includes_of(root_ / src);
    const bool free = window_free(src);
    for (const Include& inc : incs) {
      const std::string shown = inc.angle ? "<" + inc.name + ">" : "\"" + inc.name + "\"";
      const std::optional<std::string> to = resolve(src, inc);
      // An outside header has no room, so only the window rule applies to it.
      if (!to) {
        if (free && window_header(inc.name))
          faults_.push_back({src, inc.line, "includes " + shown + ": " + window_free_room(src) + " is window-free"});
        continue;
      }
      if (free && !window_free(*to))
        faults_.push_back({src, inc.line, "includes " + *to + ": " + window_free_room(src) +
                                              " is window-free and " + *to + " is not"});
      // One include can matter in one section and not in another: view/world/a.cpp including
      // view/hud/b.hpp stays within room "view" at the top but crosses from "world" to "hud" in
      // [view].
      for (const Section& s : t_.sections) check_arrow(s, src, inc.line, *to);
    }
  }

  void check_arrow(const Section& s, const std::string& src, int line, const std::string& to) {
    const auto ra = room_of(s, src), rb = room_of(s, to);
    // Nothing to judge when either file is outside the section or both share a room. Files
    // directly in the section's folder are open to all its rooms.
    if (!ra || !rb || *ra == *rb || rb->empty()) return;
    const std::string where = t_.name + " [" + label(s) + "]";
    if (ra->empty()) {
      if (auto it = s.one.find(""); it != s.one.end() && it->second.count(rel_in(s, to))) {
        follow(s, "", to);
        return;
      }
      faults_.push_back({src, line, "includes " + to + ": the files directly in " +
                                        (s.dir.empty() ? std::string("the root") : s.dir + "/") + " include only each other"});
      return;
    }
    if (!s.declared.count(*ra)) return;  // named once for its folder
    if (!s.declared.count(*rb)) {
      faults_.push_back({src, line, "includes " + to + ": room " + *rb + " is not in " + where});
      return;
    }
    // An arrow to the whole room settles the matter; only a header let in by name has its own
    // includes followed.
    if (auto it = s.to.find(*ra); it != s.to.end() && it->second.count(*rb)) return;
    if (auto it = s.one.find(*ra); it != s.one.end() && it->second.count(rel_in(s, to))) {
      follow(s, *ra, to);
      return;
    }
    faults_.push_back({src, line, "includes " + to + ": " + where + " has no arrow " + *ra + " -> " + *rb});
  }

  // A header let into `room` by name brings in only what the room may
  // include by its arrows, never a file of the room itself: the header sits
  // below the room that names it.
  void follow(const Section& s, const std::string& room, const std::string& head) {
    // Marked before its includes are read, so headers that include each other end the recursion,
    // and a header used by many files of the room is reported once.
    if (!followed_.insert(s.dir + "\t" + room + "\t" + head).second) return;
    for (const Include& inc : includes_of(root_ / head)) {
      const std::optional<std::string> to = resolve(head, inc);
      if (!to || *to == head) continue;
      const auto rc = room_of(s, *to);
      if (!rc || rc->empty()) continue;
      // If room a names b/x.hpp and that header includes b/y.hpp, then a needs an arrow to b or
      // b/y.hpp named as well. Sharing a room with x.hpp does not excuse y.hpp.
      if (auto it = s.to.find(room); it != s.to.end() && it->second.count(*rc)) continue;
      if (auto it = s.one.find(room); it != s.one.end() && it->second.count(rel_in(s, *to))) {
        follow(s, room, *to);
        continue;
      }
      const std::string why = *rc == room ? "a file of " + room + " itself"
                                          : "and " + t_.name + " [" + label(s) + "] has no arrow " + room + " -> " + *rc;
      const std::string who = room.empty() ? "the files directly in " + s.dir + "/" : room;
      faults_.push_back({head, inc.line, "includes " + *to + ": " + who + " may include " + head +
                                             " by name, not what it brings in (" + why + ")"});
    }
  }

  const Table& t_;
  fs::path root_;
  std::vector<std::string> sources_;
  std::vector<Fault> faults_;
  std::set<std::string> followed_;
};

}  // namespace

// Covers the tree's faults only; the comparison with --window-free= is made in run.
std::vector<Fault> check_tree(const Table& table, const fs::path& root) { return Checker(table, root).run(); }

namespace {

void print(std::ostream& out, const Fault& f) {
  out << f.file;
  if (f.line > 0) out << ':' << f.line;
  out << ": " << f.what << '\n';
}

constexpr const char* kUsage =
    "usage: arrows <root> [--table=<file>] [--window-free=<dir>:<room,room...>]...\n"
    "  Checks every #include of the tree's sources against the arrows table\n"
    "  (<root>/ARROWS unless --table= names one). --window-free= gives the rooms\n"
    "  a folder's build makes window-free; the table must mark the same ones.\n"
    "  Exit 0 clean, 1 the tree breaks an arrow, 2 no table or no tree,\n"
    "  3 the table is refused (a bad line or a circle).\n";

}  // namespace

// Takes the arguments without the program's name. The stages go from arguments to root, table and
// tree, and the first that fails decides the exit status.
int run(const std::vector<std::string>& args, std::ostream& out) {
  std::string root_arg, table_arg;
  std::vector<std::pair<std::string, std::set<std::string>>> expect_free;
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return kClean;
    }
    if (a.rfind("--table=", 0) == 0) {
      table_arg = a.substr(8);
    } else if (a.rfind("--window-free=", 0) == 0) {
      const std::string v = a.substr(14);
      const auto colon = v.find(':');
      if (colon == std::string::npos) {
        out << "arrows: --window-free= takes <dir>:<room,room...>\n" << kUsage;
        return kMissing;
      }
      // "view:world,hud" gives folder "view" and rooms {hud, world}. Empty names are dropped, so
      // "view:" states that the folder has no window-free rooms.
      std::set<std::string> rooms;
      std::istringstream in(v.substr(colon + 1));
      for (std::string r; std::getline(in, r, ',');)
        if (!r.empty()) rooms.insert(r);
      expect_free.emplace_back(v.substr(0, colon), rooms);
    } else if (root_arg.empty() && a.rfind("--", 0) != 0) {
      root_arg = a;
    } else {
      out << "arrows: unknown argument " << a << '\n' << kUsage;
      return kMissing;
    }
  }
  if (root_arg.empty()) {
    out << kUsage;
    return kMissing;
  }
  std::error_code ec;
  const fs::path root(root_arg);
  if (!fs::is_directory(root, ec)) {
    out << "arrows: no tree at " << root_arg << " (exit 2)\n";
    return kMissing;
  }
  // A path given by --table= is used as it stands, not looked up under the root.
  const fs::path table_path = table_arg.empty() ? root / "ARROWS" : fs::path(table_arg);
  std::ifstream in(table_path);
  if (!in) {
    out << "arrows: no table at " << table_path.string() << " (exit 2)\n";
    return kMissing;
  }
  std::stringstream text;
  text << in.rdbuf();
  const Parsed p = parse_table(text.str(), table_arg.empty() ? "ARROWS" : table_path.filename().string());
  if (!p.faults.empty()) {
    for (const Fault& f : p.faults) print(out, f);
    out << "arrows: the table is refused (exit 3)\n";
    return kBadTable;
  }
  // Uses Checker directly because the number of files is needed too, to tell an empty tree from
  // one without faults.
  Checker c(p.table, root);
  std::vector<Fault> faults = c.run();
  if (c.files() == 0) {
    out << "arrows: no sources under " << root_arg << " (exit 2)\n";
    return kMissing;
  }
  for (const auto& [dir, rooms] : expect_free) {
    const std::string& want = dir;  // clang 14 lambdas cannot capture a structured binding
    // Compared with Section::dir, so the top section is meant by an empty folder name, not by
    // "top". A folder without a section counts as marking no rooms.
    const auto it = std::find_if(p.table.sections.begin(), p.table.sections.end(),
                                 [&](const Section& s) { return s.dir == want; });
    const std::set<std::string> marked = it == p.table.sections.end() ? std::set<std::string>{} : it->window_free;
    if (marked != rooms) {
      auto join = [](const std::set<std::string>& s) {
        std::string o;
        for (const std::string& r : s) o += (o.empty() ? "" : " ") + r;
        return o.empty() ? std::string("none") : o;
      };
      // Added after the Checker's sorted faults, so these are printed last.
      faults.push_back({p.table.name, it == p.table.sections.end() ? 0 : it->line,
                        "[" + dir + "] marks window-free " + join(marked) + ", but the build makes " + join(rooms) +
                            " window-free"});
    }
  }
  for (const Fault& f : faults) print(out, f);
  if (!faults.empty()) {
    std::set<std::string> files;
    for (const Fault& f : faults) files.insert(f.file);
    out << "arrows: " << faults.size() << " fault(s) in " << files.size() << " file(s) (exit 1)\n";
    return kFaults;
  }
  out << "arrows: " << c.files() << " files keep to " << p.table.name << '\n';
  return kClean;
}

}  // namespace qv::arrows
