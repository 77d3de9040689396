/*
 * Runs the base64, percent-encoding, query and URL functions over tables of input and expected
 * result. Decoders and parsers return an optional, so malformed text shows up as an empty result
 * that each table can expect. Encoders are checked against fixed text and then fed back to their
 * decoders. The URL cases compare the split parts after the accept or refuse decision.
 */
#include "platform/net/coding.hpp"

#include <gtest/gtest.h>

#include "platform/net/url.hpp"

using namespace qv::net;

TEST(Base64, Rfc4648VectorsBothWays) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, coded] : cases) {
    EXPECT_EQ(base64_encode(plain), coded);
    // The "?" stands for a refused decode. It matches no plain text in the table, so a refusal
    // can't pass for the empty string in the first row.
    EXPECT_EQ(base64_decode(coded).value_or("?"), plain) << coded;
    std::string url = coded;
    while (!url.empty() && url.back() == '=') url.pop_back();
    EXPECT_EQ(base64url_encode(plain), url);
    EXPECT_EQ(base64url_decode(url).value_or("?"), plain) << url;
    // The URL form accepts full padding as well as none, unlike base64_decode, which insists on
    // it.
    EXPECT_EQ(base64url_decode(coded).value_or("?"), plain) << "padded " << coded;
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all += char(i);
  EXPECT_EQ(base64_decode(base64_encode(all)).value_or(""), all);
  EXPECT_EQ(base64url_decode(base64url_encode(all)).value_or(""), all);
  // The bits of fb ff regroup as 62, 63 and 60. The first two are the digits where the URL
  // alphabet differs from the standard one, written - and _ in place of + and /.
  EXPECT_EQ(base64url_encode("\xfb\xff"), "-_8");
}

TEST(Base64, StrictDecodingRefusesMalformedText) {
  // One byte needs two digits, of which the second carries four spare bits. The g in "Zg==" is 32,
  // with those bits clear; h is 33, so accepting it would give one byte two spellings.
  const char* bad[] = {"Zg",   "Zg=",   "Zg===", "Z===", "Zm9v YmFy", "Zm9v\n", "Zh==",  // unused bits set
                       "Zm9=v", "=Zm9", "Zm+/"  "-_",   "Zm-_"};
  for (const char* b : bad) EXPECT_FALSE(base64_decode(b).has_value()) << b;
  // Padding is all or nothing here: "Zg" and "Zg==" decode, but a single = is refused.
  const char* bad_url[] = {"Z", "Zg=", "Zm+/", "Zh", "Zg===", "Zm9v!"};
  for (const char* b : bad_url) EXPECT_FALSE(base64url_decode(b).has_value()) << b;
}

TEST(Uri, EveryByteRoundTripsAndOnlyUnreservedStayPlain) {
  for (int i = 0; i < 256; ++i) {
    std::string one(1, char(i));
    std::string enc = uri_encode(one);
    bool plain = std::isalnum(i) || i == '-' || i == '.' || i == '_' || i == '~';
    // The bound at 128 keeps bytes above ASCII percent-encoded whatever isalnum says of them under
    // the current locale.
    if (plain && i < 128) {
      EXPECT_EQ(enc, one);
    } else {
      // Room for the percent sign, two hex digits and the closing null.
      char want[4];
      std::snprintf(want, sizeof want, "%%%02X", i);
      EXPECT_EQ(enc, want);
    }
    EXPECT_EQ(uri_decode(enc).value_or("?"), one) << i;
  }
  std::string arabic = "مرحبا بالعالم، كيف الحال؟";
  std::string enc = uri_encode(arabic);
  EXPECT_EQ(enc.substr(0, 6), "%D9%85");
  EXPECT_EQ(uri_decode(enc).value_or(""), arabic);
  // A plus stays a plus; only %20 becomes a space. The query test expects the same of "1+2".
  EXPECT_EQ(uri_decode("a+b%20c").value_or(""), "a+b c");
  EXPECT_EQ(uri_decode("%e2%82%ac").value_or(""), "\xe2\x82\xac");
  for (const char* b : {"%", "%4", "%G1", "abc%2", "%%41"}) EXPECT_FALSE(uri_decode(b).has_value()) << b;
}

TEST(Query, KeepsOrderAndRepeatedKeys) {
  auto q = query_parse("ids=a&ids=b&name=%D8%B9%D9%84%D9%8A&flag&&x=1+2&empty=");
  ASSERT_TRUE(q.has_value());
  // The empty piece between the two ampersands is dropped, while "flag" without an equals sign is
  // kept with an empty value, just like "empty=".
  Query want = {{"ids", "a"}, {"ids", "b"}, {"name", "علي"}, {"flag", ""}, {"x", "1+2"}, {"empty", ""}};
  EXPECT_EQ(*q, want);
  EXPECT_EQ(*query_get(*q, "ids"), "a");
  EXPECT_EQ(query_get(*q, "none"), nullptr);
  EXPECT_EQ(query_parse(query_build(want)).value_or(Query{}), want);
  EXPECT_EQ(query_build({{"k y", "a&b=c"}}), "k%20y=a%26b%3Dc");
  EXPECT_FALSE(query_parse("a=%zz").has_value());
}

TEST(Url, StrictParsing) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
    const char* target;
  };
  // Accepted rows show the normalising: the host is lowercased, a missing port comes from the
  // scheme, a query without a path gets a slash before it, and the fragment is left out of the
  // target. A colon with no port after it is refused instead of taking the default.
  const Case cases[] = {
      {"http://example.com", true, "example.com", 80, "/"},
      {"https://Example.COM:8443/a/b?x=1#frag", true, "example.com", 8443, "/a/b?x=1"},
      {"ws://127.0.0.1:9/ws?token=abc", true, "127.0.0.1", 9, "/ws?token=abc"},
      {"wss://[::1]/x", true, "::1", 443, "/x"},
      {"http://h?q=1", true, "h", 80, "/?q=1"},
      {"http://user:pw@example.com/", false, "", 0, ""},
      {"http://@example.com/", false, "", 0, ""},
      {"ftp://example.com/", false, "", 0, ""},
      {"example.com/", false, "", 0, ""},
      {"http://:80/", false, "", 0, ""},
      {"http://h:0/", false, "", 0, ""},
      {"http://h:65536/", false, "", 0, ""},
      {"http://h:/", false, "", 0, ""},
      {"http://h:8x/", false, "", 0, ""},
      {"http://h/a b", false, "", 0, ""},
      {"http://h/a\r\nHost: evil", false, "", 0, ""},
      {"http://h/\xd8\xb9", false, "", 0, ""},
      {"http://h/%zz", false, "", 0, ""},
      {"http://[::1/", false, "", 0, ""},
      {"http://ex ample.com/", false, "", 0, ""},
  };
  for (const auto& c : cases) {
    auto u = parse_url(c.text);
    ASSERT_EQ(u.has_value(), c.ok) << c.text;
    // A row refused as expected has no parts to compare.
    if (!u) continue;
    EXPECT_EQ(u->host, c.host) << c.text;
    EXPECT_EQ(u->port, c.port) << c.text;
    EXPECT_EQ(u->target, c.target) << c.text;
  }
  // Control bytes refuse the URL wherever they sit, a bracketed host and the
  // dropped fragment included.
  using namespace std::string_literals;
  for (const std::string& bad : {"https://[::1\0evil]:7350/"s, "http://h\0/"s, "http://h/#a\tb"s, "http://h/#\x7f"s,
                                 "ws://[::1\x01]/"s}) {
    EXPECT_FALSE(parse_url(bad).has_value()) << bad.size();
  }
  // The host is stored without brackets, so the header must put them back to keep the port apart
  // from the address. A port that is the scheme's default is left out.
  EXPECT_EQ(parse_url("http://[::1]:81/")->host_header(), "[::1]:81");
  EXPECT_EQ(parse_url("https://h:443/")->host_header(), "h");
  EXPECT_TRUE(parse_url("http://10.0.0.1/")->numeric_host());
  EXPECT_FALSE(parse_url("http://localhost/")->numeric_host());
}
