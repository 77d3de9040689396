#include "core/args.hpp"

#include <gtest/gtest.h>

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
  ASSERT_EQ(a.positional().size(), 2u);
  EXPECT_EQ(a.positional()[0], "pos");
}

TEST(Args, Bools) {
  Args a({"--a", "--b=0", "--c=off", "--d=yes", "--e=maybe"});
  EXPECT_TRUE(a.get_bool("a", false));
  EXPECT_FALSE(a.get_bool("b", true));
  EXPECT_FALSE(a.get_bool("c", true));
  EXPECT_TRUE(a.get_bool("d", false));
  EXPECT_TRUE(a.get_bool("e", true));
  EXPECT_FALSE(a.get_bool("z", false));
}

TEST(Args, StrictNumbers) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  };
  const Case cases[] = {{"12", true, 12},  {"-3", true, -3}, {"+4", true, 4}, {"", false, 0},
                        {"1.5", false, 0}, {"x", false, 0},  {"99999999999999999999", false, 0}};
  for (const auto& c : cases) {
    int64_t v = 0;
    EXPECT_EQ(qv::parse_int(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
  double d = 0;
  EXPECT_TRUE(qv::parse_real("2.5", d));
  EXPECT_FALSE(qv::parse_real("inf", d));
  EXPECT_FALSE(qv::parse_real("nan", d));
  EXPECT_FALSE(qv::parse_real("1e999", d));
}
