// The key a peer's address is counted under for the per-address cap.
#include <gtest/gtest.h>

#include "platform/net/server.hpp"

TEST(AddressKey, IPv4AsItIsAndIPv6ByItsSlash64) {
  struct Case {
    const char* address;
    const char* key;
  };
  const Case cases[] = {
      {"203.0.113.5", "203.0.113.5"},
      {"::ffff:203.0.113.5", "203.0.113.5"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"fe80::1", "fe80::/64"},
      {"", ""},
      {"203.0.113", ""},
      {"2001:db8::1::2", ""},
      {"host.example", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::net::address_key(c.address), c.key) << c.address;
}
