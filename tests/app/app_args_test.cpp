// The command line's check: what the game goes on with and the one line for
// each argument it could not take, the map list from the game's own tables,
// --help's list and the README's copy of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/app_args.hpp"
#include "core/files.hpp"
#include "game/mini_games.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"

namespace qv {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using Strings = std::vector<std::string>;

// Checks how the command line is read: cli::check returns the arguments to go on with, a note for
// each problem, and whether a mode or help was asked for. The first test runs a table of cases
// through it, and later ones look at what a note may reveal, optional values and the shorter list
// for_demo keeps. The lists of maps, twists and minigames are built from the game's own tables, so
// a new entry there is expected in the output without a change here. The README is read from the
// source tree and must hold the same lines as the help.
TEST(CliCheck, WhatTheGameGoesOnWithAndOneLineForEachArgumentItCouldNotTake) {
  struct Case {
    const char* name;
    Strings given, want;
    Strings notes;  // each names what the line must say, in order
    // Off unless a row sets them, so most rows end at their notes. A run with --frames counts as a
    // mode even when nothing else does.
    bool mode = false, help = false;
  };
  // A bad map or twist is replaced, while a bad number or an unknown argument is dropped: --map=x
  // --nope --frames=5 becomes --map=oasis --frames=5 with two notes, and mode is true because of
  // the frames. When a name is repeated the last one stays, in its own place: --map=ruins
  // --speed=2 --map=souq becomes --speed=2 --map=souq. Wanted arguments are compared whole and in
  // order, notes by the part given.
  const Case cases[] = {
      {"nothing", {}, {}, {}},
      {"settings, taken as given",
       {"--en", "--user-dir=/tmp/q", "--map=souq+big", "--mod=", "--speed=2.5", "--notitle", "--server=ws://h:1/a=b"},
       {"--en", "--user-dir=/tmp/q", "--map=souq+big", "--mod=", "--speed=2.5", "--notitle", "--server=ws://h:1/a=b"},
       {}},
      {"a battle and its picture",
       {"--match", "--frames=30", "--shot=x.png"},
       {"--match", "--frames=30", "--shot=x.png"},
       {},
       true},
      {"each mode alone", {"--autoplay"}, {"--autoplay"}, {}, true},
      {"frames alone are a run of their own", {"--frames=1"}, {"--frames=1"}, {}, true},
      {"--help starts nothing", {"--match", "--help"}, {"--match"}, {}, true, true},
      {"-h too", {"-h"}, {}, {}, false, true},
      {"unknown flag", {"--soar", "--match"}, {"--match"}, {"unknown argument \"--soar\", ignored"}, true},
      {"a word without dashes", {"souq"}, {}, {"unknown argument \"souq\""}},
      {"an empty word", {""}, {}, {"unknown argument \"\""}},
      {"a single dash is no alias but -h", {"-match"}, {}, {"unknown argument \"-match\""}},
      {"unknown map", {"--map=nosuchmap"}, {"--map=oasis"},
       {"unknown map \"nosuchmap\", playing \"oasis\"; maps: oasis, "}},
      {"only layouts widen", {"--map=deera+big"}, {"--map=oasis"}, {"unknown map \"deera+big\""}},
      {"names are whole", {"--map=OASIS"}, {"--map=oasis"}, {"unknown map \"OASIS\""}},
      {"other grounds are not squad battles", {"--map=training"}, {"--map=oasis"}, {"unknown map \"training\""}},
      {"an empty map", {"--map="}, {"--map=oasis"}, {"unknown map \"\""}},
      {"a value row without its value", {"--map"}, {}, {"--map wants a value, --map=<layout>; ignored"}},
      {"unknown twist", {"--mod=storm"}, {"--mod="}, {"unknown twist \"storm\", playing without one; twists: "}},
      {"a number that isn't", {"--speed=abc"}, {}, {"--speed wants a number above 0, not \"abc\"; playing at speed 1"}},
      {"speeds above 0 only", {"--speed=0", "--speed=-2"}, {}, {"not \"0\"", "not \"-2\""}},
      {"no endless speeds", {"--speed=inf", "--speed=nan"}, {}, {"not \"inf\"", "not \"nan\""}},
      {"negative frames", {"--frames=-1"}, {}, {"--frames wants a whole number above 0, not \"-1\"; running without"}},
      {"no frames at all, parts of one or too many",
       {"--frames=0", "--frames=1.5", "--frames=99999999999"},
       {},
       {"not \"0\"", "not \"1.5\"", "not \"99999999999\""}},
      {"a picture needs its frames", {"--shot=x.png"}, {}, {"no --frames is given; no picture is saved"}},
      {"a picture needs a name", {"--frames=3", "--shot="}, {"--frames=3"}, {"--shot wants a file name"}, true},
      {"an empty folder", {"--user-dir="}, {}, {"--user-dir wants a folder; the usual one is used"}},
      {"a flag with a value", {"--match=yes"}, {"--match"}, {"--match takes no value; taken as --match"}, true},
      {"the last language counts", {"--en", "--ar"}, {"--ar"}, {"--en and --ar both given; the last one counts"}},
      {"the last of a name counts", {"--map=ruins", "--speed=2", "--map=souq"}, {"--speed=2", "--map=souq"},
       {"--map given more than once; the last one counts"}},
      {"a repeated flag is one", {"--ar", "--ar"}, {"--ar"}, {"--ar given more than once"}},
      {"a bad value and an unknown argument together",
       {"--map=x", "--nope", "--frames=5"},
       {"--map=oasis", "--frames=5"},
       {"unknown map \"x\"", "unknown argument \"--nope\""},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cli::Checked got = cli::check(c.given);
    EXPECT_EQ(got.args, c.want);
    EXPECT_EQ(got.mode, c.mode);
    EXPECT_EQ(got.help, c.help);
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(got.notes.size(), c.notes.size()) << ::testing::PrintToString(got.notes);
    for (size_t i = 0; i < c.notes.size(); ++i) {
      EXPECT_THAT(got.notes[i], HasSubstr(c.notes[i]));
      EXPECT_EQ(got.notes[i].find('\n'), std::string::npos) << "one line";
    }
  }
}

TEST(CliCheck, AMistypedArgumentsValueNeverReachesTheLine) {
  const cli::Checked got = cli::check({"--backend-kye=s3cret-value", "--tokn=abc123"});
  EXPECT_TRUE(got.args.empty());
  ASSERT_EQ(got.notes.size(), 2u);
  // The note quotes the name up to the equals sign. A misspelt key or token could carry a secret
  // after it, and the notes are meant to be shown.
  EXPECT_THAT(got.notes[0], HasSubstr("\"--backend-kye\""));
  for (const std::string& n : got.notes) {
    EXPECT_THAT(n, Not(HasSubstr("s3cret")));
    EXPECT_THAT(n, Not(HasSubstr("abc123")));
  }
  // A long value is cut short, so one mistake stays one readable line.
  const cli::Checked long_map = cli::check({"--map=" + std::string(5000, 'x')});
  ASSERT_EQ(long_map.notes.size(), 1u);
  // The limit holds for the whole note, which also lists the maps, so a much longer map list would
  // count against it as well.
  EXPECT_LT(long_map.notes[0].size(), 200u);
}

TEST(CliMaps, TheListIsTheMapTablesAndTheBadMapLineNamesItAll) {
  Strings want;
  // The order is part of the check: plain layouts first, then each of them widened, then the extra
  // maps, which have no wide form.
  for (std::string_view m : MapData::LAYOUTS) want.emplace_back(m);
  for (std::string_view m : MapData::LAYOUTS) want.push_back(std::string(m) + std::string(MapData::WIDE));
  for (std::string_view m : MapData::EXTRA) want.emplace_back(m);
  EXPECT_EQ(cli::maps(), want);
  for (const std::string& m : want) {
    EXPECT_TRUE(cli::map_ok(m)) << m;
    // Every map the list offers builds under its own key: the name shown is the map played.
    EXPECT_EQ(MapData::build(1, m).key, m);
  }
  // check puts this map in place of a bad one, so it has to be a map that is accepted itself.
  EXPECT_TRUE(cli::map_ok(cli::fallback_map()));
  // The bad names include halves of a wide one: a layout with a bare plus, and the suffix with no
  // layout before it.
  for (std::string_view bad : {"", "nosuchmap", "oasis+", "+big", "arena", "trail1", "film"})
    EXPECT_FALSE(cli::map_ok(bad)) << bad;

  const cli::Checked got = cli::check({"--map=nosuchmap"});
  ASSERT_EQ(got.notes.size(), 1u);
  std::string names;
  for (const std::string& m : want) names += (names.empty() ? "" : ", ") + m;
  // Compared in full, so the names must come in the order of the list with nothing after them.
  EXPECT_EQ(got.notes[0], "unknown map \"nosuchmap\", playing \"oasis\"; maps: " + names);
  const cli::Checked twist = cli::check({"--mod=storm"});
  ASSERT_EQ(twist.notes.size(), 1u);
  for (std::string_view m : Defs::MODS) EXPECT_THAT(twist.notes[0], HasSubstr(std::string(m)));
}

TEST(CliHelp, OneLinePerRowEveryRowAcceptedAndTheReadmeListsTheSame) {
  const std::string help = cli::help();
  std::istringstream in(help);
  Strings lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // One usage line and then one for each row, which is why row i is found at lines[i + 1] below; a
  // wrong count stops the test before that indexing.
  ASSERT_EQ(lines.size(), cli::table().size() + 1);
  EXPECT_EQ(lines[0].rfind("usage: qorvane", 0), 0u);
  for (size_t i = 0; i < cli::table().size(); ++i) {
    const cli::Arg& a = cli::table()[i];
    SCOPED_TRACE(std::string(a.name));
    EXPECT_EQ(lines[i + 1], "  " + cli::help_line(a));
    EXPECT_EQ(lines[i + 1].rfind("  " + std::string(a.name), 0), 0u);
    EXPECT_EQ(lines[i + 1].find('{'), std::string::npos) << "every list filled in";
    // Compares addresses: find gives back one row for a name, so a second row with the same name
    // would fail here.
    EXPECT_EQ(cli::find(a.name), &a) << "each name once";
    // Each row as the table writes it is taken without a line.
    const std::string sample = a.value.empty() ? std::string(a.name)
                               : a.name == "--frames" ? "--frames=2"
                               : a.name == "--speed"  ? "--speed=2"
                               : a.name == "--map"    ? "--map=souq"
                               : a.name == "--mod"    ? "--mod=bargain"
                                                      : std::string(a.name) + "=x";
    Strings given = {sample};
    // A picture without frames draws a note of its own, so this row needs --frames beside it to
    // come through without one.
    if (a.name == "--shot") given.push_back("--frames=2");
    const cli::Checked got = cli::check(given);
    EXPECT_TRUE(got.notes.empty()) << ::testing::PrintToString(got.notes);
    // --help is reported through the help field and left out of the arguments, so there is no
    // first argument to compare.
    if (a.name != "--help") {
      ASSERT_FALSE(got.args.empty());
      EXPECT_EQ(got.args.front(), sample);
    }
  }
  EXPECT_THAT(help, HasSubstr("oasis, ruins, souq")) << "the --map line lists the layouts";
  const std::string minishot = cli::help_line(*cli::find("--minishot"));
  for (std::string_view id : MiniGames::ORDER) EXPECT_THAT(minishot, HasSubstr(std::string(id))) << "the ids it takes";

  // The README's list is the same rows in the same order, indented as a block.
  const auto readme = files::read_text(std::filesystem::path(QV_SOURCE_DIR) / "README.md");
  ASSERT_TRUE(readme.has_value());
  std::string block;
  // Four spaces make a Markdown code block. The text has to match to the letter, so a changed help
  // line means a changed README.
  for (const cli::Arg& a : cli::table()) block += "    " + cli::help_line(a) + "\n";
  const size_t at = readme->find(block);
  ASSERT_NE(at, std::string::npos) << "README.md wants this list:\n" << block;
  EXPECT_EQ(readme->find("    --", at + block.size()), std::string::npos) << "no argument line beyond the list";
  // Searching backwards from just before the block finds matches that begin ahead of it; with the
  // check after the block, this leaves the README no other indented argument line.
  EXPECT_EQ(readme->rfind("    --", at == 0 ? 0 : at - 1), std::string::npos) << "no argument line before it";
}

TEST(CliCheck, AValueInBracketsMayBeLeftOut) {
  const cli::Arg* skins = cli::find("--skins");
  ASSERT_NE(skins, nullptr);
  EXPECT_EQ(cli::help_line(*skins).rfind("--skins[=<skin>] ", 0), 0u);
  // The brackets in the help line mark the value as optional, so the bare flag is kept and the
  // next argument is not taken for its value.
  EXPECT_EQ(cli::check({"--skins", "--perks"}).args, (Strings{"--skins", "--perks"}));
  EXPECT_EQ(cli::check({"--skins=desert"}).args, (Strings{"--skins=desert"}));
  const cli::Checked got = cli::check({"--fighter"});
  // Without brackets the value is required, so the bare flag is dropped and not passed on empty.
  EXPECT_TRUE(got.args.empty());
  EXPECT_EQ(got.notes, (Strings{"--fighter wants a value, --fighter=<id>; ignored"}))
      << "a value it cannot go without is still asked for";
}

TEST(CliCheck, TheAttractRunTakesTheLanguageTheMapAndTheTwist) {
  // The mode, the folder, the speed and the frames are dropped, and what is left keeps its order.
  // An empty --mod= is kept too, as a choice of no twist.
  EXPECT_EQ(cli::for_demo({"--ar", "--match", "--map=souq", "--user-dir=/tmp/q", "--mod=", "--speed=2", "--frames=3"}),
            (Strings{"--ar", "--map=souq", "--mod="}));
  EXPECT_TRUE(cli::for_demo({"--notitle", "--attract"}).empty());
}

}  // namespace
}  // namespace qv
