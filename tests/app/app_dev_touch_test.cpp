// The arena touch check on a headless arena screen with the game's own
// heads-up layer: a fake window turns the harness's window pixels back into
// layout points the way a window of that scale does, and the check's lines,
// exit code and the saved oath are read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/dev/dev.hpp"
#include "core/json.hpp"
#include "game/profile.hpp"
#include "platform/input/input.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {
namespace {

struct Outcome {
  std::vector<std::string> lines;
  int verdicts = 0, fails = 0, exit = -1;
  bool done = false;
  std::string oath_after;  // "" when the key is absent
  bool has_oath = false;
};

// `scale`: window pixels per layout unit; `raw`: the harness hands layout
// units over as they are (right only at scale 1).
Outcome run_check(const std::string& mode, const std::string& asked, float scale, bool raw, const std::string& oath) {
  ArenaHarness a;
  auto hud = std::make_shared<ArenaHud>();
  a.av->ahud = hud;
  a.av->mode = mode;
  a.av->demo = false;
  if (mode == "gems") a.av->arena = "arena";
  a.start();
  if (!Profile::data.is_object()) Profile::data = Json::object();
  if (oath.empty())
    Profile::data.erase("arena_oath");
  else
    Profile::data["arena_oath"] = oath;

  Outcome r;
  Input in;
  dev::Harness h;
  h.io.out = [&r](const std::string& s) { r.lines.push_back(s); };
  h.io.to_window = [scale, raw](Vec2 p) { return raw ? p : p * scale; };
  h.io.push = [&in, scale](const InputEvent& e) {
    InputEvent back = e;
    back.pos = e.pos / scale;
    in.push(back);
  };
  h.run(dev::arena_touch_check(h, a.av, asked));
  // A bound far past the check's own waits and polls, so a fault ends the test.
  for (int i = 0; i < 60 * 120 && !h.over(); ++i) {
    in.begin_frame();
    hud->input(in);
    a.tree.frame(ArenaHarness::DT);
    h.frame(ArenaHarness::DT);
  }
  r.done = h.over();
  r.exit = h.exit_code();
  for (const std::string& l : r.lines) {
    if (l.rfind("  ok    ", 0) == 0) ++r.verdicts;
    if (l.rfind("  FAIL  ", 0) == 0) ++r.verdicts, ++r.fails;
  }
  r.has_oath = Profile::data.is_object() && Profile::data.contains("arena_oath");
  r.oath_after = r.has_oath ? Profile::data["arena_oath"].get<std::string>() : std::string();
  return r;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST(DevTouchCheck, EveryStepAnswersAndTheOathComesBack) {
  struct Case {
    const char* mode;
    const char* asked;
    float scale;
    const char* oath;
    int verdicts;
  };
  const Case cases[] = {
      {"gems", "", 1.0f, "", 11},
      {"gems", "gems", 1.0f, "iron", 12},
      {"last", "last", 1.0f, "", 19},
      {"duo", "duo", 1.0f, "stand", 19},
      // 2400 by 1080 shows the layout at 1.875: the touches follow the window's mapping.
      {"last", "last", 1.875f, "iron", 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " asked \"" + c.asked + "\" at " + std::to_string(c.scale));
    const Outcome r = run_check(c.mode, c.asked, c.scale, false, c.oath);
    ASSERT_TRUE(r.done) << joined(r.lines);
    EXPECT_EQ(r.verdicts, c.verdicts) << joined(r.lines);
    EXPECT_EQ(r.fails, 0) << joined(r.lines);
    EXPECT_EQ(r.exit, 0);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back(), "ARENA TOUCH TEST DONE");
    EXPECT_EQ(r.has_oath, std::string(c.oath) != "");
    EXPECT_EQ(r.oath_after, c.oath) << "the oath chosen on the pick screen stays out of the save";
  }
}

TEST(DevTouchCheck, TouchesThatMissTheirRectanglesFailAndTheRunExitsOne) {
  struct Case {
    const char* mode;
    const char* asked;
  };
  for (const Case c : {Case{"last", "last"}, Case{"gems", ""}}) {
    SCOPED_TRACE(c.mode);
    // Raw layout units into a window that shows the layout at 1.875: every
    // press lands at a shrunk copy of its rectangle.
    const Outcome r = run_check(c.mode, c.asked, 1.875f, true, "iron");
    ASSERT_TRUE(r.done) << joined(r.lines);
    EXPECT_GT(r.fails, 0) << joined(r.lines);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.lines.back(), "ARENA TOUCH TEST DONE");
    EXPECT_EQ(r.oath_after, "iron") << "a failed run still puts the oath back";
  }
}

TEST(DevTouchCheck, AnUnknownModeAskedPlaysGemsAndFailsOnlyTheModeCheck) {
  const Outcome r = run_check("gems", "x", 1.0f, false, "");
  ASSERT_TRUE(r.done) << joined(r.lines);
  EXPECT_EQ(r.verdicts, 12) << joined(r.lines);
  EXPECT_EQ(r.fails, 1) << joined(r.lines);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.front(), "  FAIL  a tap on a tab chooses that way to play (gems)");
  EXPECT_EQ(r.exit, 1);
}

TEST(DevTouchCheck, AFakeHeadsUpLayerIsOneFailedCheck) {
  ArenaHarness a;  // its recording layer is not the game's own
  a.start();
  std::vector<std::string> lines;
  dev::Harness h;
  h.io.out = [&lines](const std::string& s) { lines.push_back(s); };
  h.run(dev::arena_touch_check(h, a.av, ""));
  EXPECT_TRUE(h.over());
  EXPECT_EQ(h.exit_code(), 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("  FAIL  ", 0), 0u);
  EXPECT_EQ(lines[1], "ARENA TOUCH TEST DONE");
}

}  // namespace
}  // namespace qv
