// Address discovery's order of sources and the join payload's optional keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/files.hpp"
#include "core/log.hpp"
#include "game/backend.hpp"
#include "game/profile.hpp"
#include "net/backend.hpp"
#include "net/online.hpp"

using qv::Backend;
using qv::Json;
using qv::Online;

namespace {

// Online and Backend keep their state in statics, so each test starts and ends with clear, and
// each case of the table clears again. The files that discovery reads live in a directory of this
// process's own.
class Discovery : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's files.
    // Leftovers of an earlier run with the same id are removed first.
    dir = std::filesystem::temp_directory_path() / ("qv_online_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "assets");
    qv::files::set_user_dir(dir);
    Online::asset_dir = dir / "assets";
    qv::log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
    clear();
  }
  void TearDown() override {
    clear();
    Online::player_build = false;
    // The sink captures this, so it must be gone before the fixture is destroyed.
    qv::log::set_sink({});
    qv::files::set_user_dir({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void clear() {
    Online::url.clear();
    Online::reset();
    Backend::url.clear();
    Backend::key.clear();
    // With an error_code a missing file doesn't throw: SetUp clears an empty directory, and a case
    // may write only one of the two files.
    std::error_code ec;
    std::filesystem::remove(dir / "server.txt", ec);
    std::filesystem::remove(dir / "assets" / "online.json", ec);
  }
  std::filesystem::path dir;
  std::vector<std::string> lines;
};

}  // namespace

TEST_F(Discovery, SourcesInTheirOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* packaged;  // "" = no file
    const char* server_txt;  // nullptr = no file
    bool player;
    const char* url;
    const char* backend;
    const char* key;
  };
  const char* pk = R"({"url":"ws://packaged","backend":"https://pb","key":"PK"})";
  const Case cases[] = {
      {"backend argument without key beats the packaged pair", {"--backend=https://arg"}, pk, nullptr, true,
       "ws://packaged", "https://arg", ""},
      {"a key alone: the packaged address and key replace both", {"--backend-key=K"}, pk, nullptr, true,
       "ws://packaged", "https://pb", "PK"},
      {"both arguments", {"--backend=https://a", "--backend-key=K"}, pk, nullptr, true, "ws://packaged", "https://a",
       "K"},
      {"--server beats server.txt", {"--server=ws://arg"}, "", " ws://txt \n", true, "ws://arg", "", ""},
      {"server.txt beats the packaged file", {}, pk, " ws://txt \n", true, "ws://txt", "https://pb", "PK"},
      {"a developer build reads no packaged file", {}, pk, nullptr, false, "", "", ""},
      {"a packaged file that is not a record", {}, "[1]", nullptr, true, "", "", ""},
      {"a packaged file without backend", {}, R"({"url":"ws://p"})", nullptr, true, "ws://p", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    Online::player_build = c.player;
    // Tests the first character, so "" writes no file while "[1]" writes one that parses but isn't
    // an object.
    if (*c.packaged) std::ofstream(dir / "assets" / "online.json") << c.packaged;
    if (c.server_txt) std::ofstream(dir / "server.txt") << c.server_txt;
    Online::discover(c.args);
    EXPECT_EQ(Online::url, c.url);
    EXPECT_EQ(Backend::url, c.backend);
    EXPECT_EQ(Backend::key, c.key);
    EXPECT_EQ(Online::enabled(), *c.url != 0);
  }
  // The lines of all cases are searched together. The argument key is looked for as "=K", since a
  // bare K could turn up in ordinary log text.
  for (const auto& l : lines) {
    EXPECT_EQ(l.find("PK"), std::string::npos) << l;
    EXPECT_EQ(l.find("=K"), std::string::npos) << l;
  }
}

TEST_F(Discovery, APlayersWebBuildTakesNoAddressFromItsPageQuery) {
  qv::FakePageHooks page;
  page.is_web = true;
  Online::player_build = true;
  Online::discover({"--backend=https://evil", "--backend-key=K", "--server=ws://evil"}, &page);
  EXPECT_EQ(Backend::url, "");
  EXPECT_EQ(Backend::key, "");
  EXPECT_EQ(Online::url, "");
  EXPECT_TRUE(Online::asked) << "the page's own server file is asked for instead";
  // A developer's web build still takes them.
  clear();
  Online::player_build = false;
  Online::discover({"--backend=https://dev", "--backend-key=K", "--server=ws://dev"}, &page);
  EXPECT_EQ(Backend::url, "https://dev");
  EXPECT_EQ(Online::url, "ws://dev");
}

TEST(JoinPayload, TokenAndPartyOnlyWhenTheyApply) {
  qv::Profile::enabled = false;
  qv::Profile::reset();
  qv::Profile::data["name"] = " Sara ";
  struct Case {
    int party;
    bool has_party;
  };
  // A party is named from two members up: sizes 0 and 1 leave the key out, 2 and 3 put it in.
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}}) {
    Online::party_size = [&] { return c.party; };
    Json p = Online::join_payload();
    EXPECT_EQ(p.contains("party"), c.has_party) << c.party;
    EXPECT_FALSE(p.contains("token")) << "no session";
    EXPECT_EQ(p["name"], "Sara");
    EXPECT_EQ(p["allowed"].size(), qv::Profile::unlocked_ids().size());
  }
  // The hook refers to the loop's variable, which is gone by now, so it must be dropped before the
  // next payload is built. A null hook counts as no party.
  Online::party_size = nullptr;
  EXPECT_FALSE(Online::join_payload().contains("party"));
}
