// The house runner from one host against the match server's cap of
// connections from one address: said before it starts, and a house player
// the cap turns away is told as refused by the server, not as no server.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/json.hpp"
#include "net/net_socket_fake.hpp"
#include "net/proto.hpp"
#include "server/house_players.hpp"

namespace qv {
namespace {

int count(const std::vector<std::string>& lines, const std::string& part) {
  return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

struct Posted {
  std::string url;
  std::function<void(Json)> done;
};

TEST(HousePlayersCap, TheCapIsToldBeforeAndItsRefusalsAfter) {
  std::vector<Posted> posted;
  std::vector<std::string> out;
  FakeNet net;
  HousePlayers::Io io;
  io.post = [&](const std::string& url, const net::Headers&, const std::string&, int, std::function<void(Json)> done) {
    posted.push_back({url, std::move(done)});
  };
  io.sockets = net.maker();
  io.hour = [] { return 17; };
  io.out = [&](const std::string& l) { out.push_back(l); };
  std::vector<HousePlayers::Account> pool;
  for (int i = 1; i <= 3; ++i)
    pool.push_back({"u" + std::to_string(i), "dev" + std::to_string(i), "House" + std::to_string(i), 300 + 10 * i,
                    Json::object(), false});
  HousePlayers h(Json{{"anyhour", true}, {"per_address", 2}}, std::move(pool), Json::object(), "key", "srv", std::move(io));
  EXPECT_EQ(count(out, "house: 4 connections from this host are more than the 2 the match server takes from one "
                       "address: start it with --per_address=0"),
            1);

  h.pass(0.1);
  ASSERT_EQ(net.made.size(), 1u);
  net.open_last();  // the director
  h.pass(0.1);
  h.pass(0.1);
  net.made[0]->inbox.push_back(NetProto::json_msg(NetProto::S_HOUSE, Json{{"trophies", 320}, {"room", 9}}));
  for (int i = 0; i < 61; ++i) h.pass(0.5);
  std::size_t signed_in = 0;
  for (auto& p : posted) {
    if (p.url.find("/authenticate/device") == std::string::npos) continue;
    p.done(Json{{"token", "tok"}});
    ++signed_in;
  }
  ASSERT_GE(signed_in, 2u);
  ASSERT_EQ(net.made.size(), 1 + signed_in);
  // The first house player gets in (the director and it hold the cap); the
  // next is shut at once.
  net.made[1]->status = NetSocket::Status::open;
  net.made[2]->status = NetSocket::Status::closed;
  for (int i = 0; i < 3; ++i) h.pass(0.1);
  EXPECT_EQ(count(out, ": refused by the server (its 2 connections from one address are taken"), 1)
      << testing::PrintToString(out);
  EXPECT_EQ(count(out, "no_server"), 0);
}

}  // namespace
}  // namespace qv
