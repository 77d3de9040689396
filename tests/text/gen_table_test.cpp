// The table generator: what it accepts, and that each fault stops the build
// with the file and line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Gen {
  int rc = -1;
  std::string out;  // the generated source
  std::string err;
};

class TextGen : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qv_text_gen_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string file(const std::string& name, const std::string& body) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << body;
    return p.string();
  }
  static std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  Gen run(const std::vector<std::string>& inputs) {
    fs::path out = dir_ / "out.cpp", err = dir_ / "err.txt";
    std::string cmd = "python3 \"" QV_SOURCE_DIR "/text/gen_table.py\" \"" + out.string() + "\"";
    for (const auto& i : inputs) cmd += " \"" + i + "\"";
    cmd += " 2>\"" + err.string() + "\"";
    Gen g;
    int status = std::system(cmd.c_str());
    g.rc = status;
    if (fs::exists(out)) g.out = slurp(out);
    g.err = slurp(err);
    return g;
  }
  fs::path dir_;
};

TEST_F(TextGen, ReadsFieldsEscapesCommentsAndFileOrder) {
  std::string b = file("20_b.tsv", "# comment\n\nlater\tب\tb\n");
  std::string a = file("10_a.tsv",
                       "first\tأ\\tب\\\\ج\\nد\tx\r\n"   // escapes, and a CRLF line end
                       "blank\t\t\n"                    // empty fields stay empty
                       "  \n#another comment\tstill\tcomment\n");
  Gen g = run({b, a});  // given out of order: read in file-name order
  ASSERT_EQ(g.rc, 0) << g.err;
  size_t first = g.out.find("string_view(\"first\", 5)");
  size_t later = g.out.find("string_view(\"later\", 5)");
  ASSERT_NE(first, std::string::npos) << g.out;
  ASSERT_NE(later, std::string::npos);
  EXPECT_LT(first, later);
  // أ TAB ب \ ج NL د: four 2-byte letters and three 1-byte marks.
  EXPECT_NE(g.out.find("\\t"), std::string::npos);
  EXPECT_NE(g.out.find(", 11)"), std::string::npos) << g.out;
  EXPECT_NE(g.out.find("string_view(\"blank\", 5), {string_view(\"\", 0), string_view(\"\", 0)}"), std::string::npos);
  EXPECT_EQ(g.out.find("another"), std::string::npos);
  EXPECT_NE(g.out.find("kRowCount = 3;"), std::string::npos);
}

// A signed number in an Arabic field is wrapped in a left-to-right isolate
// (U+2066 … U+2069, octal in the output) so the sign stays on its left, the
// Arabic percent sign after it; a range, an English field and an isolate
// already there are left alone.
TEST_F(TextGen, SignedNumbersInArabicGetAnIsolate) {
  struct Case {
    const char* ar;
    const char* out;  // the Arabic literal as written out
  };
  const Case cases[] = {
      {"ا +%d", "\\330\\247 \\342\\201\\246+%d\\342\\201\\251"},
      {"+5٪ ا", "\\342\\201\\246+5\\342\\201\\251\\331\\252 \\330\\247"},  // the Arabic percent outside
      {"ا (-%.1f)", "\\330\\247 (\\342\\201\\246-%.1f\\342\\201\\251)"},
      {"ا 3-4", "\\330\\247 3-4"},
      {"ا \u2066+1\u2069", "\\330\\247 \\342\\201\\246+1\\342\\201\\251"},
  };
  std::string body;
  for (size_t i = 0; i < std::size(cases); ++i) body += "k" + std::to_string(i) + "\t" + cases[i].ar + "\t+%d\n";
  Gen g = run({file("signs.tsv", body)});
  ASSERT_EQ(g.rc, 0) << g.err;
  for (const Case& c : cases) EXPECT_NE(g.out.find(std::string("\"") + c.out + "\""), std::string::npos) << c.ar << "\n" << g.out;
  EXPECT_NE(g.out.find("string_view(\"+%d\", 3)"), std::string::npos) << "English fields keep their text";
}

TEST_F(TextGen, FaultsStopWithFileAndLine) {
  struct Case {
    const char* body;
    const char* line;  // "name:line" expected in the message
    const char* what;
  };
  const Case cases[] = {
      {"a\tا\ta\na\tب\tb\n", "bad.tsv:2", "duplicate key"},
      {"ok\tا\ta\nshort\tا\n", "bad.tsv:2", "expected 3 fields"},
      {"long\tا\ta\textra\n", "bad.tsv:1", "expected 3 fields"},
      {"x\tا\\q\tx\n", "bad.tsv:1", "bad escape"},
      {"x\tا\tx\\\n", "bad.tsv:1", "bad escape"},
      {"\n\nBad-Key\tا\tx\n", "bad.tsv:3", "bad key"},
      {"x\t\xff\tx\n", "bad.tsv:1", "not UTF-8"},
  };
  for (const Case& c : cases) {
    Gen g = run({file("bad.tsv", c.body)});
    EXPECT_NE(g.rc, 0) << c.body;
    EXPECT_NE(g.err.find(c.line), std::string::npos) << g.err;
    EXPECT_NE(g.err.find(c.what), std::string::npos) << g.err;
  }
}

TEST_F(TextGen, DuplicateAcrossFilesNamesBoth) {
  std::string a = file("10_a.tsv", "same\tا\ta\n");
  std::string b = file("50_b.tsv", "# x\nsame\tب\tb\n");
  Gen g = run({a, b});
  EXPECT_NE(g.rc, 0);
  EXPECT_NE(g.err.find("50_b.tsv:2"), std::string::npos) << g.err;
  EXPECT_NE(g.err.find("10_a.tsv:1"), std::string::npos) << g.err;
}

}  // namespace
