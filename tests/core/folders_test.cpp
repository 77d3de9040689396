#include "core/folders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qv::folders::Folder;

// Each folder of the table from the environment: the override, then the base
// variable, then the home; nothing without any (the servers then ask for a
// path rather than guess one). The keys folder has only the home's: the
// servers make their keys there whatever XDG_CONFIG_HOME says.
TEST(Folders, EachFolderFollowsItsRow) {
  const char* const vars[] = {
      "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR", "QORVANE_USER_DIR", "QORVANE_SERVER_DIR"};
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* v : vars)
    if (const char* o = std::getenv(v)) saved.emplace_back(v, o);
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> env;
    Folder folder;
    fs::path want;
  };
  const std::vector<Case> cases = {
      {"save, a home", {{"HOME", "/h"}}, Folder::save, "/h/.local/share/qorvane"},
      {"save, the data variable", {{"HOME", "/h"}, {"XDG_DATA_HOME", "/d"}}, Folder::save, "/d/qorvane"},
      {"save, the override", {{"HOME", "/h"}, {"XDG_DATA_HOME", "/d"}, {"QORVANE_USER_DIR", "/o"}}, Folder::save, "/o"},
      {"save, an empty override", {{"HOME", "/h"}, {"QORVANE_USER_DIR", ""}}, Folder::save, "/h/.local/share/qorvane"},
      {"save, nothing set", {}, Folder::save, ""},
      {"server data, a home", {{"HOME", "/h"}}, Folder::server_data, "/h/.local/share/qorvane-server"},
      {"server data, the data variable", {{"XDG_DATA_HOME", "/d"}}, Folder::server_data, "/d/qorvane-server"},
      {"server data, the override", {{"HOME", "/h"}, {"QORVANE_SERVER_DIR", "/s"}}, Folder::server_data, "/s"},
      {"keys, a home", {{"HOME", "/h"}}, Folder::keys, "/h/.config/talvek"},
      {"keys, the config variable is not theirs",
       {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/c"}},
       Folder::keys,
       "/h/.config/talvek"},
      {"keys, no home", {{"XDG_CONFIG_HOME", "/c"}}, Folder::keys, ""},
      {"pictures, a home", {{"HOME", "/h"}}, Folder::pictures, "/h/Pictures"},
      {"pictures, the variable", {{"HOME", "/h"}, {"XDG_PICTURES_DIR", "/p"}}, Folder::pictures, "/p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* v : vars) ::unsetenv(v);
    for (const auto& [k, v] : c.env) ::setenv(k, v, 1);
    EXPECT_EQ(qv::folders::get(c.folder), c.want);
  }
  for (const char* v : vars) ::unsetenv(v);
  for (const auto& [k, v] : saved) ::setenv(k.c_str(), v.c_str(), 1);
}

}  // namespace
