// Handing a made file to the system: the pictures folder on desktop, the
// page's share sheet or a download on the web, and the page scripts' values.
#include "platform/os/share.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "core/json.hpp"
#include "platform/os/device.hpp"
#include "tests/platform/device_fixture.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Calls share_file against a FakeDevice whose fields choose the route: pictures sets the desktop
// folder, web switches to page scripts. The web route goes through share::run_script, a global
// hook that a test replaces to record scripts and play the page's answers. TearDown clears it,
// because the lambda put there refers to locals of the test that set it. The script builders are
// also checked directly, by parsing the arguments of the call they produce, and base64_encode,
// which carries the file's bytes into those scripts, has its own test.
class Share : public ::testing::Test {
 protected:
  void TearDown() override { share::run_script = nullptr; }
  // Reads in binary so the bytes compare unchanged; a file that can't be opened gives an empty
  // string.
  static std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  // Must stay ahead of dir and dev, which are initialised from it.
  test::DeviceFolder folder{"share_test"};
  const fs::path& dir = folder.dir;
  FakeDevice* dev = folder.dev;
};

TEST_F(Share, DesktopSavesUnderAFreshNameAndNeverOverwrites) {
  const fs::path pics = dir / "pictures";
  struct Case {
    const char* bytes;
    const char* file;
  } cases[] = {{"ONE", "shot.png"}, {"TWO", "shot_2.png"}, {"THREE", "shot_3.png"}};
  // The order matters: each round leaves its file behind, which pushes the next one to _2 and then
  // _3.
  for (const Case& c : cases) {
    const Shared out = share_file(c.bytes, "shot.png", "image/png");
    EXPECT_EQ(out.word, "saved");
    EXPECT_EQ(out.path, pics / c.file);
    EXPECT_EQ(read(pics / c.file), c.bytes);
  }
  EXPECT_EQ(read(pics / "shot.png"), "ONE");

  dev->pictures = dir / "no_such_folder";  // made for the picture
  Shared out = share_file("X", "shot.png", "image/png");
  EXPECT_EQ(out.word, "saved");
  EXPECT_EQ(out.path, dir / "no_such_folder" / "shot.png");
  std::ofstream(dir / "blocker") << "x";
  dev->pictures = dir / "blocker" / "pictures";  // cannot be made: the user folder
  out = share_file("Y", "shot.png", "image/png");
  EXPECT_EQ(out.word, "saved");
  EXPECT_EQ(out.path, files::user_dir() / "shot.png");
}

TEST_F(Share, AFailedWriteIsFailedAndLeavesNoFile) {
  // a plain file where the folder should be: nothing can be written under it
  const fs::path blocker = dir / "blocker";
  std::ofstream(blocker) << "x";
  EXPECT_TRUE(share::save_to(blocker, "a.png", "PNG").empty());
  // Empty content is refused too, even though this folder could take a file.
  EXPECT_TRUE(share::save_to(dir / "pictures", "a.png", "").empty());
  EXPECT_FALSE(fs::exists(dir / "pictures" / "a.png"));
  dev->pictures = blocker / "pictures";
  // The user folder is the fallback for pictures, so it has to be blocked as well before
  // share_file can fail.
  files::set_user_dir(blocker / "user");
  EXPECT_EQ(share_file("PNG", "a.png", "image/png").word, "failed");
}

TEST_F(Share, TheWebSharesThenDownloadsAndSaysWhenNeitherWorked) {
  dev->web = true;
  // scripts is the number of scripts run: one when the share sheet takes the file, two when the
  // download is tried after it. An empty answer counts as a refusal.
  struct Case {
    const char* share_answer;
    const char* download_answer;
    const char* word;
    size_t scripts;
  } cases[] = {
      {"share", "ok", "shared", 1},
      {"none", "ok", "downloaded", 2},
      {"none", "none", "failed", 2},
      {"", "", "failed", 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> scripts;
    share::run_script = [&](const std::string& s) {
      scripts.push_back(s);
      // Only the share script mentions navigator.share, which tells the two apart.
      return std::string(s.find("navigator.share") != std::string::npos ? c.share_answer : c.download_answer);
    };
    const Shared out = share_file("PNGDATA", "card.png", "image/png", "come and play");
    EXPECT_EQ(out.word, c.word) << c.share_answer << "/" << c.download_answer;
    EXPECT_TRUE(out.path.empty());
    // Has to stop the test on a mismatch, since scripts[0] is read below.
    ASSERT_EQ(scripts.size(), c.scripts);
    for (const std::string& s : scripts) EXPECT_NE(s.find("\"" + base64_encode("PNGDATA") + "\""), std::string::npos);
    EXPECT_NE(scripts[0].find("\"come and play\""), std::string::npos);
  }
  // no page to run scripts in: nothing is written either
  share::run_script = nullptr;
  EXPECT_EQ(share_file("PNGDATA", "card.png", "image/png").word, "failed");
  // While web is set, a failure doesn't fall back to the desktop folder.
  EXPECT_TRUE(fs::is_empty(dir / "pictures"));
}

TEST_F(Share, PageScriptsGetTheirValuesAsJsonStrings) {
  // Holds what could break out of a script string: both quotes, a newline, a closing script tag
  // and a backslash, plus a two-byte UTF-8 letter.
  std::string nasty = "a\"b');alert(1);//\n</script>\\ \xD8\xB9";
  for (bool sheet : {true, false}) {
    std::string s = sheet ? share::web_share_script("QUJD", nasty, "image/png", "text with \"quotes\" and `ticks` ${x}")
                          : share::web_download_script("QUJD", nasty, "image/png");
    // the values appear only as the call's JSON arguments
    size_t open = s.rfind("})(");
    ASSERT_NE(open, std::string::npos);
    // Skips the three characters of "})(" and drops the final ")": for "})(1,2)", open is 0 and
    // the length 7 - 0 - 4 = 3, leaving "1,2". The brackets make it a JSON array.
    std::string args = "[" + s.substr(open + 3, s.size() - open - 4) + "]";
    ASSERT_EQ(s.back(), ')');
    bool ok = false;
    Json list = json_parse(args, &ok);
    ASSERT_TRUE(ok) << args;
    ASSERT_EQ(list.size(), sheet ? 4u : 3u);
    EXPECT_EQ(list[0], "QUJD");
    EXPECT_EQ(list[1], nasty);
    EXPECT_EQ(list[2], "image/png");
    if (sheet) {
      EXPECT_EQ(list[3], "text with \"quotes\" and `ticks` ${x}");
    }
    EXPECT_EQ(s.find("alert(1)"), s.rfind("alert(1)"));  // once, inside its string
    EXPECT_EQ(s.find('\n', open), std::string::npos);     // the newline went escaped
    EXPECT_EQ(s.find("</script>"), std::string::npos);    // "<" goes as \u003c
  }
}

// One byte left over gives two "=", two bytes give one, and full groups of three give none.
TEST(Base64, EncodesEveryTailLength) {
  EXPECT_EQ(base64_encode(""), "");
  EXPECT_EQ(base64_encode("f"), "Zg==");
  EXPECT_EQ(base64_encode("fo"), "Zm8=");
  EXPECT_EQ(base64_encode("foo"), "Zm9v");
  EXPECT_EQ(base64_encode("foobar"), "Zm9vYmFy");
  // The length is passed because the zero byte would otherwise end the string after its first
  // byte.
  EXPECT_EQ(base64_encode(std::string("\xff\x00\x10", 3)), "/wAQ");
}

}  // namespace
}  // namespace qv
