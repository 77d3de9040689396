// The arrows check over small planted trees: a clean tree passes; each kind
// of fault (an include against an arrow in every include form and source
// suffix, a header let in by name bringing in another, a broken top arrow,
// the platform's order, a window header in a window-free room, a room
// missing from the table) is named with its file and line; a table with a
// circle is refused naming the circle; a missing table or tree is not a pass.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/arrows/arrows.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;
using arrows::run;

// A line with a colon gives a room and what it may include: battle may include art, and menu may
// include art plus the single header battle/ko_fx.hpp. The order line lets a later room include an
// earlier one, so gfx may use geom but not the reverse, and loose names a room's header that the
// folder's own files may include. Expected messages quote this table's line numbers, such as 13
// for art and 15 for menu, so adding or removing a line means changing them.
constexpr const char* TABLE =
    "# a small table\n"
    "window-headers = SDL GL hb\n"
    "[top]\n"
    "window-free = core\n"
    "core:\n"
    "platform: core\n"
    "view: core platform\n"
    "app: core platform view\n"
    "[platform]\n"
    "order = geom gfx\n"
    "window-free = geom\n"
    "[view]\n"
    "art:\n"
    "battle: art\n"
    "menu: art battle/ko_fx.hpp\n"
    "[app]\n"
    "loose = dev/dev.hpp\n"
    "dev:\n";

// A tree that keeps TABLE, with one include of each form crossing an arrow.
const std::vector<std::pair<std::string, std::string>> TREE = {
    {"core/log.hpp", "#pragma once\n#include <string>\n"},
    {"platform/geom/rect.hpp", "#pragma once\n#include \"core/log.hpp\"\n"},
    {"platform/gfx/canvas.hpp", "#pragma once\n#include <SDL2/SDL.h>\n#include \"platform/geom/rect.hpp\"\n"},
    {"view/kinds.hpp", "#pragma once\n#include \"platform/gfx/canvas.hpp\"\n"},
    {"view/art/look.hpp", "#pragma once\n#include \"../kinds.hpp\"\n"},
    {"view/battle/fx.hpp", "#pragma once\n#include <view/art/look.hpp>\n"},
    {"view/battle/ko_fx.hpp", "#pragma once\n#include \"view/art/look.hpp\"\n"},
    {"view/menu/menu.cpp", "#include \"menu.hpp\"\n#include \"view/battle/ko_fx.hpp\"\n"},
    {"view/menu/menu.hpp", "#pragma once\n#include \"view/kinds.hpp\"\n"},
    {"app/main.cpp", "#include \"view/menu/menu.hpp\"\n#include <net/if.h>\n#include \"dev/dev.hpp\"\n"},
    {"app/dev/dev.hpp", "#pragma once\n#include \"app/run.hpp\"\n"},
    {"app/dev/shots.hpp", "#pragma once\n#include \"dev.hpp\"\n"},
    {"app/run.hpp", "#pragma once\n"},
};

// Replaces the first match only. If from isn't found the test fails but goes on with the text
// unchanged; without that check a mistyped piece would run its case on the plain TABLE unnoticed.
std::string swap(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Gives each test a folder of its own under the temporary directory, with helpers to write files
// into it and run the check on it.
class ArrowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps apart test programs running side by side, and the counter does the same
    // for folders made within one process, as some tests call SetUp once per case.
    static int n = 0;
    dir_ = fs::temp_directory_path() / ("qv_arrows_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Given an error code, remove_all reports a failed removal there instead of throwing, so
    // leftovers don't fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void put(const std::string& rel, const std::string& text) {
    const fs::path p = dir_ / rel;
    fs::create_directories(p.parent_path());
    // An existing file is overwritten, which lets a case replace a file of the tree. The unnamed
    // stream closes at the end of the statement, so the text is written out before the check reads
    // it.
    std::ofstream(p) << text;
  }
  void plant(const std::string& table) {
    put("ARROWS", table);
    for (const auto& [rel, text] : TREE) put(rel, text);
  }
  // Runs the check with the test folder as first argument and any options after it. Returns its
  // status and replaces out with what it printed; args is a copy, so the insert stays local.
  int check(std::string& out, std::vector<std::string> args = {}) {
    args.insert(args.begin(), dir_.string());
    std::ostringstream s;
    const int status = run(args, s);
    out = s.str();
    return status;
  }
  fs::path dir_;
};

TEST_F(ArrowsTest, ACleanTreePasses) {
  plant(TABLE);
  // Build folders are no part of the tree, whatever they hold.
  put("build/CMakeCache.txt", "");
  // core may not include view, so this file would be a fault if the build folder were read.
  put("build/core/gen.cpp", "#include \"view/kinds.hpp\"\n");
  std::string out;
  EXPECT_EQ(check(out, {"--window-free=platform:geom"}), arrows::kClean) << out;
  // The count is that of TREE's entries: neither ARROWS nor the file under build is in it. Adding
  // a file to TREE changes the number.
  EXPECT_NE(out.find("13 files keep to ARROWS"), std::string::npos) << out;
}

TEST_F(ArrowsTest, EachPlantedFaultIsNamedWithFileAndLine) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // planted over the clean tree
    std::vector<std::string> says;                           // pieces the output must hold
  };
  const std::vector<Case> cases = {
      {"a quoted include against an arrow",
       {{"view/art/paint.hpp", "#pragma once\n\n#include \"view/battle/fx.hpp\"\n"}},
       {"view/art/paint.hpp:3: includes view/battle/fx.hpp", "no arrow art -> battle"}},
      {"an angle-bracket one",
       {{"view/art/paint.cpp", "#include <string>\n#  include <view/battle/fx.hpp>\n"}},
       {"view/art/paint.cpp:2: includes view/battle/fx.hpp", "no arrow art -> battle"}},
      {"a relative one",
       {{"view/art/paint.cpp", "#include \"look.hpp\"\n#include \"../battle/fx.hpp\"\n"}},
       {"view/art/paint.cpp:2: includes view/battle/fx.hpp", "no arrow art -> battle"}},
      {"in a .h file",
       {{"view/art/paint.h", "#pragma once\n#include \"view/battle/fx.hpp\"\n"}},
       {"view/art/paint.h:2: includes view/battle/fx.hpp"}},
      {"in a .inc file",
       {{"view/art/paint.inc", "// drawn inline\n#include \"view/battle/fx.hpp\"\n"}},
       {"view/art/paint.inc:2: includes view/battle/fx.hpp"}},
      {"a header let in by name brings in a second header of its room",
       {{"view/battle/ko_fx.hpp", "#pragma once\n#include \"view/battle/fx.hpp\"\n"}},
       {"view/battle/ko_fx.hpp:2: includes view/battle/fx.hpp", "menu may include view/battle/ko_fx.hpp by name",
        "no arrow menu -> battle"}},
      {"another room's header, not only its own",
       {{"view/battle/ko_fx.hpp", "#pragma once\n#include \"view/menu/menu.hpp\"\n"}},
       {"view/battle/ko_fx.hpp:2: includes view/menu/menu.hpp", "no arrow battle -> menu", "a file of menu itself"}},
      {"the one header lets in no other of its room",
       {{"view/menu/shop.cpp", "#include \"view/battle/fx.hpp\"\n"}},
       {"view/menu/shop.cpp:1: includes view/battle/fx.hpp", "no arrow menu -> battle"}},
      {"a top-folder arrow broken",
       {{"platform/geom/size.hpp", "#pragma once\n#include \"view/kinds.hpp\"\n"}},
       {"platform/geom/size.hpp:2: includes view/kinds.hpp", "[top] has no arrow platform -> view"}},
      {"the platform's room order broken",
       {{"platform/geom/size.hpp", "#pragma once\n#include \"platform/gfx/canvas.hpp\"\n"}},
       {"platform/geom/size.hpp:2: includes platform/gfx/canvas.hpp", "[platform] has no arrow geom -> gfx",
        "platform/geom is window-free and platform/gfx/canvas.hpp is not"}},
      {"a window header in a window-free room",
       {{"platform/geom/size.cpp", "#include <cmath>\n#include <GL/gl.h>\n"}},
       {"platform/geom/size.cpp:2: includes <GL/gl.h>: platform/geom is window-free"}},
      {"a window-free top folder",
       {{"core/draw.hpp", "#pragma once\n#include \"hb.h\"\n"}},
       {"core/draw.hpp:2: includes \"hb.h\": core is window-free"}},
      {"the shared files include no room",
       {{"view/screen.hpp", "#pragma once\n#include \"view/art/look.hpp\"\n"}},
       {"view/screen.hpp:2: includes view/art/look.hpp", "the files directly in view/ include only each other"}},
      {"the folder's own files reach a room only by its entry header",
       {{"app/run.cpp", "#include \"app/dev/dev.hpp\"\n#include \"app/dev/shots.hpp\"\n"}},
       {"app/run.cpp:2: includes app/dev/shots.hpp", "the files directly in app/ include only each other"}},
      {"the entry header brings in another file of its room",
       {{"app/dev/dev.hpp", "#pragma once\n#include \"app/dev/shots.hpp\"\n"}},
       {"app/dev/dev.hpp:2: includes app/dev/shots.hpp", "the files directly in app/ may include app/dev/dev.hpp by name"}},
      {"a folder missing from the table",
       {{"view/games/game.cpp", "#include \"view/kinds.hpp\"\n"}, {"tools/shot/main.cpp", "int main() {}\n"}},
       {"view/games/: room games is not in ARROWS [view]", "tools/: room tools is not in ARROWS [top]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new folder, or the faults planted by the one before would be reported too.
    // Calling the pair by hand stays balanced: the first TearDown clears the folder the
    // framework's SetUp made, and the last folder is left to the framework's TearDown.
    TearDown();
    SetUp();
    plant(TABLE);
    // Must follow plant, which would otherwise write the clean version back over a case's file.
    for (const auto& [rel, text] : c.files) put(rel, text);
    std::string out;
    EXPECT_EQ(check(out), arrows::kFaults) << out;
    for (const std::string& s : c.says) EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
  }
}

TEST_F(ArrowsTest, ATableThatCannotHoldIsRefused) {
  struct Case {
    const char* name;
    std::string table;
    int status;
    std::vector<std::string> says;
  };
  const std::vector<Case> cases = {
      {"a circle of two rooms", swap(TABLE, "art:\n", "art: menu\n"), arrows::kBadTable,
       {"[view]'s arrows make a circle: art -> menu -> art"}},
      {"circles among the top folders", swap(TABLE, "core:\n", "core: view\n"), arrows::kBadTable,
       {"ARROWS:3: [top]'s arrows make a circle: core -> view -> core",
        "ARROWS:3: [top]'s arrows make a circle: core -> view -> platform -> core"}},
      {"an arrow to a room the table does not hold", swap(TABLE, "battle: art\n", "battle: art film\n"),
       arrows::kBadTable, {"ARROWS:14: room film has no line of its own in [view]"}},
      {"a line of no known form", swap(TABLE, "art:\n", "art menu\n"), arrows::kBadTable, {"ARROWS:13:"}},
      {"a header let in by name that is not there", swap(TABLE, "battle/ko_fx.hpp", "battle/gone.hpp"),
       arrows::kFaults, {"ARROWS:15: room menu is let into view/battle/gone.hpp, which is not in the tree"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    plant(c.table);
    std::string out;
    EXPECT_EQ(check(out), c.status) << out;
    for (const std::string& s : c.says) EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
  }
}

TEST_F(ArrowsTest, TheBuildsWindowFreeRoomsMustBeTheTables) {
  plant(TABLE);
  std::string out;
  EXPECT_EQ(check(out, {"--window-free=platform:geom,gfx"}), arrows::kFaults) << out;
  EXPECT_NE(out.find("ARROWS:9: [platform] marks window-free geom, but the build makes geom gfx window-free"),
            std::string::npos)
      << out;
}

TEST_F(ArrowsTest, NoTableOrNoTreeIsNotAPass) {
  std::string out;
  put("core/log.hpp", "#pragma once\n");
  EXPECT_EQ(check(out), arrows::kMissing) << out;
  EXPECT_NE(out.find("no table at"), std::string::npos) << out;

  // Now the other way round: the table is there, but the only source is gone.
  fs::remove_all(dir_ / "core");
  put("ARROWS", TABLE);
  EXPECT_EQ(check(out), arrows::kMissing) << out;
  EXPECT_NE(out.find("no sources under"), std::string::npos) << out;

  std::ostringstream s;
  // Calls run directly, because check would put the existing dir_ first.
  EXPECT_EQ(run({(dir_ / "nowhere").string()}, s), arrows::kMissing);
  EXPECT_NE(s.str().find("no tree at"), std::string::npos) << s.str();
}

}  // namespace
}  // namespace qv
