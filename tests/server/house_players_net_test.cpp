// The house runner against the real match server, the backend stand-in (its
// house accounts and config from the seed) and a scripted text service, all
// on free loopback ports: one human search draws one summons, the accounts
// sign in, play the match and leave; a global line comes from the model.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "core/log.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "platform/net/coding.hpp"
#include "platform/net/http.hpp"
#include "platform/net/loop.hpp"
#include "platform/net/server.hpp"
#include "server/house_players.hpp"
#include "server/match_server.hpp"
#include "server/match_server_lines.hpp"
#include "tests/server/backend_fixture.hpp"

namespace {

using backendtest::Stand;
using qv::HousePlayers;
using qv::Json;

int count(const std::vector<std::string>& lines, const std::string& part) {
  return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

TEST(HousePlayersNet, SummonedAccountsPlayAndLeaveAndTheModelSpeaks) {
  Stand st;
  ASSERT_TRUE(st.start());
  ASSERT_TRUE(st.seed(Json{{"house", Json::array({Json{{"device", "house-one"}, {"name", "Saif"}, {"persona", Json{{"seed", 7}}}},
                                                  Json{{"device", "house-two"}, {"name", "Noor"}, {"persona", Json{{"lang", "en"}}}}})},
                           {"house_config", Json{{"on", true}, {"join", 4}, {"chat", true}, {"llm", true},
                                                 {"chat_minutes", 600}, {"drift", false}}}}));
  const Json rows = qv::json_list(qv::json_obj(st.server_rpc("admin", Json{{"do", "house_list"}}).body, "result"), "house");
  ASSERT_EQ(rows.size(), 2u);
  std::vector<HousePlayers::Account> pool;
  for (std::size_t i = 0; i < 2; ++i)
    pool.push_back({qv::json_str(rows[i], "id"), i ? "house-device-two" : "house-device-one", "pool name", 0,
                    Json::object(), false});

  qv::clock::FakeClock fake(backendtest::kSunday, 1000000);
  const std::string secrets = (st.dir() / "match.env").string();
  std::ofstream(secrets) << "HTTP_KEY=" << backendtest::kHttpKey << "\n";
  ::chmod(secrets.c_str(), 0600);
  std::vector<std::string> logs;
  qv::srv::set_line_sink([&](bool, std::string_view l) { logs.emplace_back(l); });
  qv::log::set_sink([&](std::string_view l) { logs.emplace_back(l); });
  qv::ServerCfg cfg;
  cfg.port = 0;
  cfg.bind = "127.0.0.1";
  cfg.nakama = st.base() + "/";
  cfg.secrets = secrets;
  cfg.log = (st.dir() / "logs").string();
  cfg.short_s = 20.0;
  cfg.wait = 25.0;
  qv::net::HttpClient server_http(qv::net::Loop::main());
  auto server = std::make_unique<qv::MatchServer>(
      cfg, qv::make_ws_listener(qv::net::Loop::main()),
      [&](qv::net::HttpRequest r, qv::MatchAccounts::HttpDone d) { server_http.request(std::move(r), std::move(d)); });
  ASSERT_TRUE(server->start());

  // The text service: every prompt gets a quoted line in its language and a second line.
  std::vector<Json> prompts;
  qv::net::Server text(qv::net::Loop::main());
  qv::net::ServerHandlers th;
  th.request = [&](const qv::net::ServerRequest& r, qv::net::Responder out) {
    prompts.push_back(qv::json_parse(r.body));
    const bool en = qv::json_str(prompts.back(), "prompt").find("English") != std::string::npos;
    out.send(200, qv::json_dump(Json{{"response", en ? "\"Good luck out there, friends!\"\nsecond line"
                                                     : "\"بالتوفيق لكم جميعًا!\"\nسطر ثان"}}));
  };
  text.set_handlers(th);
  ASSERT_TRUE(text.listen(qv::net::ServerOptions{}));

  qv::net::HttpClient http(qv::net::Loop::main());
  HousePlayers::Io io = HousePlayers::real_io(http);
  // The stand-in files seeded house accounts under a key that no device
  // sign-in reaches, so sign-in is answered here with a session of the
  // stand-in's own; everything else goes over the wire.
  int sign_ins = 0;
  auto wire = io.post;
  io.post = [&, wire](const std::string& url, const qv::net::Headers& h, const std::string& body, int ms,
                      std::function<void(Json)> done) {
    if (url != st.base() + "/v2/account/authenticate/device?create=false") return wire(url, h, body, ms, std::move(done));
    ++sign_ins;
    EXPECT_EQ(qv::net::header_value(h, "Authorization"),
              "Basic " + qv::net::base64_encode(std::string(backendtest::kServerKey) + ":"));
    const std::string device = qv::json_str(qv::json_parse(body), "id");
    for (const auto& a : pool)
      if (a.device == device) return done(Json{{"token", st.server->service().make_token(a.id)}});
    done(Json::object());
  };
  std::vector<std::string> out;
  io.out = [&](const std::string& l) { out.push_back(l); };
  const Json flags{{"url", "ws://127.0.0.1:" + std::to_string(server->port()) + "/"},
                   {"backend", st.base()},
                   {"anyhour", true},
                   {"chat_first", 100000},
                   {"llm_url", "http://127.0.0.1:" + std::to_string(text.port()) + "/api/generate"}};
  HousePlayers house(flags, pool, HousePlayers::read_lines(std::string(QV_SOURCE_DIR) + "/server/house_lines.json"),
                     backendtest::kHttpKey, backendtest::kServerKey, io);

  std::vector<std::unique_ptr<qv::NetClient>> humans;
  // Frames of 1/30 s; the fake clock stands still while a socket connects or
  // a request is out, which take real time.
  auto run = [&](const std::function<bool()>& done, int max = 6000) {
    const double dt = 1.0 / 30.0;
    for (int i = 0; i < max; ++i) {
      if (done()) return true;
      bool busy = http.in_flight() > 0 || server_http.in_flight() > 0;
      for (const auto& p : house.playing) busy = busy || p->client->state == "connecting";
      for (const auto& h : humans) busy = busy || h->state == "connecting";
      const double step = busy ? 0.0 : dt;
      if (busy) {
        qv::net::Loop::main().wait(2);
      } else {
        fake.advance_usec(int64_t(dt * 1e6));
        qv::net::Loop::main().poll();
      }
      st.loop.poll();
      house.pass(step);
      server->pass(false);
      for (auto& h : humans) h->poll(step);
    }
    return done();
  };
  ASSERT_TRUE(run([&] { return house.director_open && server->house.ids().size() == 2 && house.pool[0].name == "Saif"; }));
  EXPECT_EQ(count(out, "house: connected as the director"), 1);
  humans.push_back(std::make_unique<qv::NetClient>(flags["url"].get<std::string>(), Json{{"battle", "squad"}, {"name", "Guest"}}));
  humans.back()->open();
  ASSERT_TRUE(run([&] { return count(out, "is searching") > 0; })) << testing::PrintToString(out);
  EXPECT_EQ(count(out, "house: someone at 0 trophies is searching: "), 1);
  // Only accounts that can be seated before the guest's lone wait ends are sent.
  const std::size_t sent = house.coming.size();
  EXPECT_GE(sent, 1u);
  EXPECT_LE(sent, 2u);
  ASSERT_TRUE(run([&] { return house.coming.empty() && house.playing.size() == sent; })) << testing::PrintToString(out);
  ASSERT_TRUE(run([&] { return humans[0]->state == "over"; })) << humans[0]->state << " " << humans[0]->error;
  EXPECT_EQ(humans[0]->start["humans"].size(), 1 + sent);  // the guest and every account sent, on time
  ASSERT_TRUE(run([&] { return house.playing.empty(); }));
  for (const auto& a : house.pool) EXPECT_FALSE(a.busy);
  EXPECT_EQ(sign_ins, int(sent));
  EXPECT_EQ(count(out, "could not sign in"), 0);
  // An opening global line comes from the model, cleaned, in an account's name.
  house.global_line();
  ASSERT_TRUE(run([&] { return count(out, " writes: ") > 0; }));
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0]["model"], "qwen2.5:7b");
  EXPECT_EQ(prompts[0]["stream"], false);
  EXPECT_EQ(count(out, "Noor writes: Good luck out there, friends!") + count(out, "Saif writes: بالتوفيق لكم جميعًا!"), 1)
      << testing::PrintToString(out);
  EXPECT_EQ(count(out, "second line") + count(out, "سطر ثان"), 0);
  for (const auto& l : out) {
    EXPECT_EQ(l.find(backendtest::kHttpKey), std::string::npos) << l;
    EXPECT_EQ(l.find("house-device"), std::string::npos) << l;
  }
  humans.clear();
  server.reset();
  qv::srv::set_line_sink({});
  qv::log::set_sink({});
}

}  // namespace
