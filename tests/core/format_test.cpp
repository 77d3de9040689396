/*
 * Checks format against tables of finished strings, from plain conversions to very wide output and
 * arguments that do not fit their conversion. A table's strings are built while it is initialised,
 * and a loop then compares them with the wanted text or shape. The fault test also catches what is
 * logged, so its sink has to be in place before its table is built. The last two tests pin the
 * signature of a format text and the short form of a real.
 */
#include "core/format.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.hpp"

using qv::format;

TEST(Format, Conversions) {
  struct Case {
    std::string got, want;
  };
  // 2.25 and 2.5 are exact in binary, so both are true ties, and a tie goes to the even digit: 2.2
  // and 2.
  const Case cases[] = {
      {format("%d gems", 5), "5 gems"},
      {format("%i", -12), "-12"},
      {format("%s wins", "Faris"), "Faris wins"},
      {format("%.1f s", 2.25), "2.2 s"},
      {format("%.2f", 1.0 / 3), "0.33"},
      {format("%.0f", 2.5), "2"},
      {format("%f", 1.5), "1.500000"},
      {format("[%-9s]", "ab"), "[ab       ]"},
      {format("[%9s]", "ab"), "[       ab]"},
      {format("[%5.1f]", 3.14159), "[  3.1]"},
      {format("[%05d]", 42), "[00042]"},
      {format("[%+d]", 3), "[+3]"},
      {format("100%%"), "100%"},
      {format("%d%%", 40), "40%"},
      {format("%x %X", 255, 255), "ff FF"},
      {format("[%-6s]", "قرن"), "[قرن   ]"},  // width counts characters
      {format("%s", 1.5), "1.5"},
      {format("%s", 7), "7"},
      {format("%.3s", "abcdef"), "abc"},
      {format("%s|%s", true, std::string("x")), "1|x"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, WideConversionsComeOutWhole) {
  struct Case {
    std::string got;
    size_t size;
    char first, last;
  };
  // The bar adds one to the padded 600, giving 601; 0.5 with 600 decimals adds "0." and gives 602.
  const Case cases[] = {
      {format("%600d", 42), 600, ' ', '2'},
      {format("%-600d|", 42), 601, '4', '|'},
      {format("%0600d", 7), 600, '0', '7'},
      {format("%700.2f", 1.5), 700, ' ', '0'},
      {format("%.600f", 0.5), 602, '0', '0'},
      {format("%9999x", 255), 9999, ' ', 'f'},
      {format("%600s", "ab"), 600, ' ', 'b'},
  };
  for (const auto& c : cases) {
    // Asserted, not expected, because front and back must not be called on an empty string.
    ASSERT_EQ(c.got.size(), c.size);
    EXPECT_EQ(c.got.front(), c.first);
    EXPECT_EQ(c.got.back(), c.last);
  }
  // Widths stop at four digits, so a runaway width stays bounded.
  EXPECT_EQ(format("%99999999d", 1).size(), 9999u);
}

TEST(Format, FaultsNeverCrashAndStayVisible) {
  std::vector<std::string> lines;
  // The view is copied into a string, as it need not outlive the call.
  qv::log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {format("%d coins", "many"), "many coins"},  // text under %d shows as text
      {format("%f s", "x"), "x s"},
      {format("%d", 2.9), "2"},                    // real under %d cut toward zero
      {format("%.1f", 3), "3.0"},                  // whole under %f
      {format("%d and %d", 1), "1 and %d"},        // missing argument stays visible
      {format("%s"), "%s"},
      {format("50%"), "50%"},                      // lone percent at the end
      {format("%q", 1), "%q"},                     // unknown conversion
      {format("%d", 1, 2), "1"},                   // extra argument dropped
      {format("%99999999999d", 1).size() <= 9999 ? std::string("ok") : std::string("huge"), "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  // Logged once per format text, not once per call.
  size_t before = lines.size();
  // The table already formatted this text with one argument, so its report is in the list.
  format("%d and %d", 1);
  format("%d and %d", 1);
  EXPECT_EQ(lines.size(), before);
  EXPECT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("FORMAT ", 0), 0u);
  // The sink refers to the local list and must go before the list does.
  qv::log::set_sink({});
}

TEST(Format, ConversionSignature) {
  // The doubled percent adds no letter, and the precision is skipped.
  EXPECT_EQ(qv::format_conversions("%d of %s at %.1f%%"), "dsf");
  EXPECT_EQ(qv::format_conversions("plain"), "");
}

TEST(Format, RealText) {
  EXPECT_EQ(qv::real_text(2.0), "2");
  EXPECT_EQ(qv::real_text(0.1), "0.1");
  EXPECT_EQ(qv::real_text(-1.25), "-1.25");
}
