/*
 * Checks the hashing, comparison and random helpers. Digests and MACs are compared with published
 * vectors, while the index picker is driven by scripted byte sources to make its redraws and
 * failures repeatable. A last statistical run uses the real random source. Functions that depend
 * on randomness return an optional, so a failing source is an ordinary result.
 */
#include "platform/net/crypto.hpp"

#include <gtest/gtest.h>

#include <array>
#include <set>

using namespace qv::net;

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256("abc").size(), 32u);
}

TEST(HmacSha256, Rfc4231Cases) {
  std::string key4;
  for (int i = 1; i <= 25; ++i) key4 += char(i);
  struct Case {
    std::string key, data, mac;
  };
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {key4, std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {std::string(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {std::string(131, '\xaa'),
       "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
       "hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const auto& c : cases) {
    std::string mac = hmac_sha256_hex(c.key, c.data);
    // An expected MAC may be just a prefix: the truncation row holds 32 hex digits, or 16 bytes,
    // and only that much is compared. The 131-byte keys exceed SHA-256's 64-byte block and take
    // the path where the key is hashed first.
    EXPECT_EQ(mac.substr(0, c.mac.size()), c.mac) << c.data;
  }
  EXPECT_EQ(hmac_sha256("", "").size(), 32u);
}

TEST(ConstantTimeEqual, ComparesWholeTexts) {
  EXPECT_TRUE(constant_time_equal("", ""));
  EXPECT_TRUE(constant_time_equal("abc", "abc"));
  EXPECT_FALSE(constant_time_equal("abc", "abd"));
  EXPECT_FALSE(constant_time_equal("abc", "ab"));
  // The length of 3 keeps the embedded null and the byte after it. A comparison that stopped at
  // the null would call these equal.
  EXPECT_FALSE(constant_time_equal(std::string("a\0b", 3), std::string("a\0c", 3)));
}

TEST(SecureRandom, BytesAndHex) {
  auto a = random_bytes(32);
  auto b = random_bytes(32);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  // Two honest 32-byte draws coincide with a chance of 1 in 2^256, so equality means a stuck
  // source.
  EXPECT_NE(*a, *b);
  auto h = random_hex(8);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->size(), 16u);
  EXPECT_EQ(h->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(random_bytes(0).value_or("x"), "");
}

TEST(RandomIndex, EveryByteValueBelow31MapsEvenlyOrIsRedrawn) {
  // 248 = 8 * 31: bytes below it give each index exactly 8 times; the top 8
  // bytes are redrawn rather than folded onto the low indices.
  std::array<int, 31> hits{};
  int redrawn = 0;
  for (int first = 0; first < 256; ++first) {
    int calls = 0;
    auto source = [&](uint8_t* out, size_t n) {
      EXPECT_EQ(n, 1u);
      // Only the first draw is the byte under test. Later draws give 5, which is below 248 and so
      // ends the redrawing.
      out[0] = calls++ == 0 ? uint8_t(first) : uint8_t(5);
      return true;
    };
    auto idx = random_index(31, source);
    ASSERT_TRUE(idx.has_value());
    if (calls == 1) {
      ASSERT_LT(*idx, 31u);
      ++hits[*idx];
      // For example, 247 is accepted and gives 30, the last index. Accepting 248 would give 0 a
      // ninth hit.
      EXPECT_EQ(*idx, uint32_t(first % 31));
    } else {
      EXPECT_GE(first, 248);
      EXPECT_EQ(calls, 2);
      EXPECT_EQ(*idx, 5u);
      ++redrawn;
    }
  }
  for (int h : hits) EXPECT_EQ(h, 8);
  EXPECT_EQ(redrawn, 8);
}

TEST(RandomIndex, FailingSourceAndEdgesAreValues) {
  auto broken = [](uint8_t*, size_t) { return false; };
  EXPECT_FALSE(random_index(31, broken).has_value());
  // A range of 0 has no valid index, so the result is empty even with a working source; a range of
  // 1 leaves only 0.
  EXPECT_FALSE(random_index(0).has_value());
  EXPECT_EQ(random_index(1).value_or(9), 0u);
  // Wider draws for larger ranges: two bytes below 1000.
  size_t widths = 0;
  // Writing out[1] relies on being asked for at least two bytes, which a range above 256 requires.
  auto counting = [&](uint8_t* out, size_t n) {
    widths = n;
    out[0] = 0x01;
    out[1] = 0x02;
    return true;
  };
  // The first byte is the high one: 0x0102 is 258, already below 1000. Read the other way round it
  // would be 513.
  EXPECT_EQ(random_index(1000, counting).value_or(0), 258u);
  EXPECT_EQ(widths, 2u);
}

TEST(RandomIndex, MillionRealDrawsPassChiSquare) {
  constexpr int N = 1000000;
  std::array<int, 31> hits{};
  for (int i = 0; i < N; ++i) {
    auto idx = random_index(31);
    ASSERT_TRUE(idx.has_value());
    ++hits[*idx];
  }
  // About 32258 hits per index. The 31 counts must add up to N, which leaves 30 of them free to
  // vary.
  double expected = double(N) / 31;
  double chi2 = 0;
  for (int h : hits) chi2 += (h - expected) * (h - expected) / expected;
  // The 1 - 1e-6 quantile of chi-square with 30 degrees of freedom: a sound
  // source lands above it less than once in a million runs.
  EXPECT_LT(chi2, 82.05);
}
