// The key a peer's address is counted under for the per-address cap.
#include <gtest/gtest.h>

#include "platform/net/server.hpp"

// Two addresses in 2001:db8:1:2 share one key although their last 64 bits differ, while
// 2001:db8:1:3::1 gets another, so a peer moving within its /64 stays under one count. An
// IPv4-mapped address gets the key of the plain IPv4 address. Text that is no full address gives
// an empty key.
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

// An X-Forwarded-For entry as proxies write it: with a port, in brackets, or
// bare. Anything else names no address.
TEST(ForwardedAddress, PortsAndBracketsAreTheAddressInside) {
  // A single colon after an IPv4 address starts a port, which must be a number up to 65535, so
  // 65536 and an empty port both void the whole entry. Behind a closing bracket, only nothing or a
  // colon with a port may follow.
  struct Case {
    const char* entry;
    const char* address;
  };
  const Case cases[] = {
      {"10.0.3.1", "10.0.3.1"},
      {"10.0.3.1:5123", "10.0.3.1"},
      {"[2001:db8::1]:443", "2001:db8::1"},
      {"[2001:db8::1]", "2001:db8::1"},
      {"2001:db8::1", "2001:db8::1"},
      {"2001:db8::1:443", "2001:db8::1:443"},  // bare IPv6: every group is the address's own
      {"[::ffff:10.0.3.2]:80", "10.0.3.2"},
      {"::ffff:10.0.3.2", "10.0.3.2"},
      {"10.0.3.1:", ""},
      {"10.0.3.1:65536", ""},
      {"10.0.3.1:http", ""},
      {"10.0.3.1:80:81", ""},
      {"[10.0.3.1]", ""},  // brackets hold IPv6 only
      {"[2001:db8::1]443", ""},
      {"[2001:db8::1", ""},
      {"2001:db8::1]", ""},
      {"[2001:db8::1]:", ""},
      {"host.example:80", ""},
      {"unknown", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::net::forwarded_address(c.entry), c.address) << c.entry;
}

TEST(ProxyRange, AnAddressOrAPrefixWithItsHostBitsClear) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"10.0.0.1", true},
      {"10.0.0.0/8", true},
      {"0.0.0.0/0", true},
      {"10.0.0.1/32", true},
      {"2001:db8::/32", true},
      {"2001:db8::1/128", true},
      {"::/0", true},
      {"::ffff:10.0.0.0/104", true},
      {"10.0.0.1/8", false},
      {"10.0.0.0/33", false},
      {"10.0.0.0/", false},
      {"10.0.0.0/-8", false},
      {"10.0.0.0/8/8", false},
      {"10.0.0.0/ 8", false},
      {"2001:db8::1/32", false},
      {"2001:db8::/129", false},
      {"::ffff:0:0/95", false},
      {"10.0.0.0/08x", false},
      {"10.0.0", false},
      {"", false},
      {"/8", false},
      {"host.example/8", false},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::net::proxy_range_ok(c.text), c.ok) << c.text;
}
