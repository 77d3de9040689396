/*
 * Pins down how command-line words become flags, values and positional words, and how strictly the
 * number readers treat a value. The getters give the caller's default when a flag is missing or
 * its value is no number, so most checks pick a default that differs from the right answer. The
 * tables feed parse_int and parse_real directly, and a last check or two go through Args to show
 * that the getters are as strict.
 */
#include "core/args.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using qv::Args;

TEST(Args, ParsesFlagsAndValues) {
  Args a({"--en", "--server=ws://h:1/x?a=b=c", "--backend-key=abc==", "--port=9000", "--tick=0.5",
          "--empty=", "pos", "--port=9001", "--bad=12x", "-x"});
  EXPECT_TRUE(a.has("en"));
  EXPECT_TRUE(a.has("--en"));
  EXPECT_FALSE(a.has("ar"));
  EXPECT_EQ(a.get("en", "d"), "d") << "a bare flag has no value";
  EXPECT_EQ(a.get("server"), "ws://h:1/x?a=b=c") << "value is everything after the first =";
  EXPECT_EQ(a.get("backend-key"), "abc==");
  EXPECT_EQ(a.get_int("port", 1), 9001) << "last occurrence wins";
  EXPECT_DOUBLE_EQ(a.get_float("tick", 1.0), 0.5);
  EXPECT_EQ(a.get("empty", "d"), "");
  EXPECT_TRUE(a.has("empty"));
  EXPECT_EQ(a.get_int("bad", 7), 7) << "a value that isn't a number gives the default";
  EXPECT_EQ(a.get_int("missing", 3), 3);
  // The two are "pos" and "-x": a single dash does not make a flag.
  ASSERT_EQ(a.positional().size(), 2u);
  EXPECT_EQ(a.positional()[0], "pos");
}

// Words after the bare "--" are kept in order and unread, dashes and all, so the second --port
// does not win over the first. The "--" itself is not kept.
TEST(Args, ABareDoubleDashEndsTheFlags) {
  Args a({"--port=1", "--", "--port=2", "--x", "-", "file"});
  EXPECT_EQ(a.get_int("port", 0), 1);
  EXPECT_FALSE(a.has("x"));
  const std::vector<std::string> want = {"--port=2", "--x", "-", "file"};
  EXPECT_EQ(a.positional(), want);
  EXPECT_TRUE(Args({"--"}).positional().empty());
}

TEST(Args, Bools) {
  Args a({"--a", "--b=0", "--c=off", "--d=yes", "--e=maybe"});
  EXPECT_TRUE(a.get_bool("a", false));
  // The defaults here are the opposite of what is expected, so the answer must come from the text.
  // "maybe" is asked with true and shows only that an unknown word does not count as false.
  EXPECT_FALSE(a.get_bool("b", true));
  EXPECT_FALSE(a.get_bool("c", true));
  EXPECT_TRUE(a.get_bool("d", false));
  EXPECT_TRUE(a.get_bool("e", true));
  EXPECT_FALSE(a.get_bool("z", false));
}

TEST(Args, StrictWholeNumbers) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  };
  // The lowest value has no positive counterpart, so reading the digits first and negating them
  // afterwards would overflow; one past the highest must be refused, not wrapped or clamped.
  const Case cases[] = {
      {"12", true, 12},
      {"-3", true, -3},
      {"+4", true, 4},
      {"0", true, 0},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"+-5", false, 0},
      {"-+5", false, 0},
      {"--5", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"\t5", false, 0},
      {"0x10", false, 0},
      {"1.5", false, 0},
      {"1e3", false, 0},
      {"x", false, 0},
      {"٥", false, 0},  // Arabic-Indic digit
  };
  for (const auto& c : cases) {
    int64_t v = 77;
    EXPECT_EQ(qv::parse_int(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 77) << c.text << ": a refused text leaves the value alone";
  }
  // The reader behind every whole-number flag.
  EXPECT_EQ(Args({"--seed=+-5"}).get_int("seed", 1), 1);
  EXPECT_EQ(Args({"--seed=+5"}).get_int("seed", 1), 5);
}

TEST(Args, StrictRealNumbers) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // The C library's strtod accepts leading blanks, hex, "inf" and "nan"; this reader must refuse
  // them all, and 1e999 too, which is too large for a double.
  const Case cases[] = {
      {"2.5", true, 2.5},   {"-2.5", true, -2.5},  {"+2.5", true, 2.5}, {"3", true, 3.0},
      {".5", true, 0.5},    {"5.", true, 5.0},     {"1e3", true, 1000}, {"1E-2", true, 0.01},
      {"-1.5e+2", true, -150},
      {"", false, 0},       {".", false, 0},       {"e5", false, 0},    {"1e", false, 0},
      {"1e+", false, 0},    {"+-1", false, 0},     {"--1", false, 0},   {" 1", false, 0},
      {"\n1", false, 0},    {"\t1", false, 0},     {"1 ", false, 0},    {"0x10", false, 0},
      {"0x1p3", false, 0},  {"inf", false, 0},     {"-inf", false, 0},  {"nan", false, 0},
      {"infinity", false, 0}, {"1e999", false, 0}, {"1,5", false, 0},   {"1.2.3", false, 0},
  };
  for (const auto& c : cases) {
    double v = 77;
    EXPECT_EQ(qv::parse_real(c.text, v), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(v, c.ok ? c.value : 77) << c.text;
  }
  // Read as hex this would be 16; the default shows it was refused.
  EXPECT_DOUBLE_EQ(Args({"--tick=0x10"}).get_float("tick", 0.5), 0.5);
}
