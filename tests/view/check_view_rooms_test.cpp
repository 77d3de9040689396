// The rooms check (cmake/check_view_rooms.sh) over small planted trees: an
// allowed arrow passes, a wrong include fails naming its file and line, a
// one-header arrow allows that header only, the shared files include no room,
// and a folder missing from the table is named.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;

// Runs the rooms script through bash on throwaway source trees and checks its exit status and its
// printed text. A test plants files with put, normally with a ROOMS table among them, and then
// calls check, which returns both results in an Outcome. The statuses expected are 0 for a clean
// tree, 1 for a broken rule and 2 when there is no table. A status of -1 means that the script
// could not be started or did not exit normally.
struct Outcome {
  int status = -1;
  std::string out;
};

class CheckViewRoomsTest : public ::testing::Test {
 protected:
  // The process id keeps parallel runs apart, and the counter gives a new folder on each call
  // within one run, which the table test below relies on.
  void SetUp() override {
    static int n = 0;
    dir_ = fs::temp_directory_path() / ("qv_rooms_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::create_directories(dir_ / "view");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void put(const std::string& rel, const std::string& text) {
    const fs::path p = dir_ / "view" / rel;
    fs::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // script reads it.
    std::ofstream(p) << text;
  }
  // Error output is joined to the normal output, so messages are found on either stream. The pipe
  // is read to its end before pclose, which keeps the script from blocking on a full pipe.
  Outcome check() {
    const std::string cmd = "bash '" QV_SOURCE_DIR "/cmake/check_view_rooms.sh' '" + (dir_ / "view").string() + "' 2>&1";
    Outcome r;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[512];
      size_t got = 0;
      while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, got);
      const int st = ::pclose(p);
      r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return r;
  }
  fs::path dir_;
};

// A room's line names what it may include: whole rooms, or one header by its path. The art may
// include no other room, and games is left out on purpose for the last case.
constexpr const char* TABLE =
    "# a test table\n"
    "art:\n"
    "world: art\n"
    "menu: art battle/ko_fx.hpp\n"
    "battle: art\n";

TEST_F(CheckViewRoomsTest, AllowedArrowsPassAndAWrongIncludeIsNamed) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    int status;
    std::vector<std::string> says;  // pieces the output must hold
  };
  const std::vector<Case> cases = {
      {"world reads the art",
       {{"art/a.hpp", "#pragma once\n"}, {"world/w.hpp", "#pragma once\n#include \"view/art/a.hpp\"\n"}},
       0,
       {"2 files keep to view/ROOMS"}},
      {"the art reads the world",
       {{"art/a.hpp", "#pragma once\n\n#include \"view/world/w.hpp\"\n"}, {"world/w.hpp", "#pragma once\n"}},
       1,
       {"view/art/a.hpp:3: includes view/world/w.hpp", "no arrow art -> world"}},
      {"a one-header arrow allows that header",
       {{"battle/ko_fx.hpp", "#pragma once\n"}, {"menu/m.cpp", "#include \"view/battle/ko_fx.hpp\"\n"}},
       0,
       {"2 files keep"}},
      {"and no other header of the room",
       {{"battle/hud.hpp", "#pragma once\n"}, {"menu/m.cpp", "#include <string>\n#include \"view/battle/hud.hpp\"\n"}},
       1,
       {"view/menu/m.cpp:2: includes view/battle/hud.hpp", "no arrow menu -> battle"}},
      {"the shared files include no room",
       {{"art/a.hpp", "#pragma once\n"}, {"kinds.hpp", "#include \"view/art/a.hpp\"\n"}},
       1,
       {"view/kinds.hpp:1: includes view/art/a.hpp"}},
      {"a room missing from the table",
       {{"games/g.cpp", "#include \"view/kinds.hpp\"\n"}, {"kinds.hpp", "#pragma once\n"}},
       1,
       {"room games is not in view/ROOMS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework calls SetUp once for the whole test, so each case changes folders itself.
    // TearDown goes first because SetUp overwrites dir_. Files left from an earlier case would
    // upset the "2 files" count.
    TearDown();
    SetUp();
    put("ROOMS", TABLE);
    for (const auto& [rel, text] : c.files) put(rel, text);
    const Outcome r = check();
    EXPECT_EQ(r.status, c.status) << r.out;
    for (const std::string& s : c.says) EXPECT_NE(r.out.find(s), std::string::npos) << r.out;
  }
}

TEST_F(CheckViewRoomsTest, NoTableIsNotAPass) {
  put("art/a.hpp", "#pragma once\n");
  const Outcome r = check();
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("no table"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace qv
