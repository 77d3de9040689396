// Joins on a fake listener: refusal words, rooms, token checks that answer
// late, one seat per account and trail seats, with a scripted backend whose
// answers the test releases.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>

#include "server/server_match.hpp"
#include "server/server_trail.hpp"
#include "sim/sim.hpp"
#include "tests/server/match_server_fixture.hpp"

using mstest::guest;
using mstest::Rig;
using qv::Json;
using qv::NetProto;

namespace {

// Collects the reason of each S_FULL message sent to the connection, in sending order. Callers
// compare the whole vector, so a refusal sent twice fails a test just as a missing one does.
std::vector<std::string> reasons(const Rig& r, qv::ConnKey k) {
  std::vector<std::string> out;
  for (const Json& j : r.got(k, NetProto::S_FULL)) out.push_back(qv::json_str(j, "reason"));
  return out;
}

TEST(MatchServerJoin, RefusalWords) {
  Rig r;
  ASSERT_TRUE(r.server->start());
  struct Case {
    Json join;
    std::string reason;
  };
  // The pairs pin the order of the checks: the same trail join is refused as "version" with v 6
  // and as "trail_offline" with v 7, so the version is looked at before the backend is missed.
  const std::vector<Case> cases = {
      {Json{{"v", 5}}, "version"},
      {Json{{"v", 8}}, "version"},
      {Json{{"v", 7}, {"battle", "gems"}, {"bv", 2}}, "version"},
      {Json{{"v", 6}, {"battle", "trail"}, {"trail", "run"}, {"token", "t"}}, "version"},
      {Json{{"v", 7}, {"battle", "trail"}, {"trail", "run"}, {"token", "t"}}, "trail_offline"},
      {Json{{"v", 7}, {"back", Json{{"match", 99}, {"ticket", "x"}}}}, "match_over"},
      {Json{{"v", 7}, {"room", Json{{"code", "abc"}, {"host", true}}}}, "room_taken"},
      {Json{{"v", 7}, {"room", Json{{"code", "nothere"}}}}, "no_room"},
  };
  // Each case has a connection of its own, numbered from 1, so its refusal can be told apart
  // though one pass handles them all.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    r.open(qv::ConnKey(i + 1));
    r.join(qv::ConnKey(i + 1), cases[i].join);
  }
  r.pass();
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(reasons(r, qv::ConnKey(i + 1)), std::vector<std::string>{cases[i].reason}) << qv::json_dump(cases[i].join);
  EXPECT_TRUE(r.server->queue.empty());
}

TEST(MatchServerJoin, SecondJoinOnAQueuedConnectionIsIgnored) {
  Rig r;
  ASSERT_TRUE(r.server->start());
  r.open(1);
  r.join(1, guest(10));
  // On a fresh connection this join would be refused with "match_over". That nothing at all is
  // sent shows it was dropped before its content counted.
  r.join(1, Json{{"v", 7}, {"back", Json{{"match", 1}, {"ticket", "x"}}}});
  r.pass();
  EXPECT_EQ(r.server->queue.size(), 1u);
  EXPECT_TRUE(r.fake->sent[1].empty());
  r.run(5.2);  // a lone searcher starts after 5 s
  ASSERT_EQ(r.server->matches.size(), 1u);
  EXPECT_EQ(r.got(1, NetProto::S_START).size(), 1u);
}

TEST(MatchServerJoin, RoomsRosterCloseAndStart) {
  qv::ServerCfg cfg;
  // Three seats make the fourth join below the one that meets a full room.
  cfg.max_humans = 3;
  Rig r(cfg);
  ASSERT_TRUE(r.server->start());
  const auto room = [](bool host, const char* code = "ABCD") {
    Json j = guest();
    j["room"] = Json{{"code", code}, {"host", host}};
    return j;
  };
  for (qv::ConnKey k = 1; k <= 4; ++k) r.open(k);
  r.join(1, room(true));
  r.join(2, room(false));
  r.join(3, room(false));
  r.join(4, room(false));
  r.pass();
  EXPECT_EQ(reasons(r, 4), std::vector<std::string>{"full"});
  const auto roster = r.got(1, NetProto::S_ROOM);
  // The host gets a roster for its own entry and one for each of the two guests. The refused
  // fourth join changes nothing and so sends none.
  ASSERT_EQ(roster.size(), 3u);
  EXPECT_EQ(roster.back()["players"].size(), 3u);
  EXPECT_EQ(roster.back()["players"][0]["host"], true);
  r.msg(3, {NetProto::C_LEAVE});
  // Connection 3 has left by the time this is handled, so the pass must both shrink the roster to
  // two and ignore a start from someone who is not the host.
  r.msg(2, NetProto::json_msg(NetProto::C_START, Json{{"map", "ruins"}, {"big", true}}));  // not the host
  r.pass();
  EXPECT_EQ(r.got(2, NetProto::S_ROOM).back()["players"].size(), 2u);
  EXPECT_TRUE(r.server->matches.empty());
  r.msg(1, NetProto::json_msg(NetProto::C_START, Json{{"map", "ruins"}, {"big", true}, {"mod", "tailwind"}, {"squads", 1}}));
  r.pass();
  ASSERT_EQ(r.server->matches.size(), 1u);
  auto* m = dynamic_cast<qv::ServerMatch*>(r.server->matches[0].get());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->map_key(), "ruins+big");
  EXPECT_EQ(m->twist_name(), "chest_rush");
  EXPECT_EQ(m->sim->squads.size(), 2u);  // at least two squads
  EXPECT_TRUE(m->friendly);
  // Starting the match uses the room up, so its code is no longer held.
  EXPECT_TRUE(r.server->rooms.empty());

  // The host leaving closes the room for everyone else.
  for (qv::ConnKey k = 5; k <= 6; ++k) r.open(k);
  r.join(5, room(true, "WXYZ"));
  r.join(6, room(false, "WXYZ"));
  r.pass();
  r.close(5);
  r.pass();
  EXPECT_EQ(reasons(r, 6), std::vector<std::string>{"room_closed"});
  EXPECT_TRUE(r.server->rooms.empty());
}

// A backend whose answers wait until the test releases them.
struct Held {
  struct Call {
    qv::net::HttpRequest req;
    qv::MatchAccounts::HttpDone done;
  };
  // Oldest call first. Tests look at the front to see which request the server is waiting on.
  std::deque<Call> calls;
  std::map<std::string, std::string> users;  // token -> user id
  // The returned function keeps a pointer to this object, so a Held must outlive the server that
  // was given it.
  qv::MatchAccounts::Transport transport() {
    return [this](qv::net::HttpRequest r, qv::MatchAccounts::HttpDone d) { calls.push_back({std::move(r), std::move(d)}); };
  }
  // Answers every held call as the stand-in would; `until` names a call
  // (a part of its address) that stays held when it comes up.
  void release(const std::string& until = "") {
    while (!calls.empty()) {
      if (!until.empty() && calls.front().req.url.find(until) != std::string::npos) return;
      // The call is taken off the queue before its callback runs, because the callback may make
      // another request. That one is appended to calls and answered by this same loop, unless
      // `until` holds it.
      Call c = std::move(calls.front());
      calls.pop_front();
      const std::string auth = qv::net::header_value(c.req.headers, "Authorization");
      // Drops the seven characters of "Bearer " before the token. The size check keeps substr from
      // throwing on a missing or short header.
      const std::string token = auth.size() > 7 ? auth.substr(7) : "";
      Json body = Json::object();
      // An address that matches none of these gets an empty object, still with status 200, so the
      // tests vary when an answer comes and not whether the request worked. A token not in users
      // yields an empty id.
      if (c.req.url.find("/v2/account") != std::string::npos)
        body = Json{{"user", Json{{"id", users[token]}, {"display_name", "P" + users[token]}}}};
      else if (c.req.url.find("/rpc/progress") != std::string::npos)
        body = Json{{"progress", Json{{"trophies", 50}, {"matches", 30}}}};
      else if (c.req.url.find("/rpc/trail_seat") != std::string::npos)
        body = Json{{"ok", true}, {"seat", Json{{"chapter", 1}}}};
      else if (c.req.url.find("/rpc/party_seat") != std::string::npos)
        body = Json{{"party", ""}, {"size", 1}};
      c.done(qv::net::HttpResult{200, {}, qv::json_dump(body), ""});
    }
  }
};

// A rig with a backend configured, whose requests all end up in held. The order of the members
// matters: held is declared before rig and is therefore destroyed after the server that calls into
// it.
struct Backed {
  Backed() {
    secrets = (std::filesystem::temp_directory_path() / ("qv_join_" + std::to_string(::getpid()) + ".env")).string();
    std::ofstream(secrets) << "HTTP_KEY=key\n";
    ::chmod(secrets.c_str(), 0600);
    qv::ServerCfg cfg;
    cfg.nakama = "http://backend";
    cfg.secrets = secrets;
    rig = std::make_unique<Rig>(cfg, held.transport());
    EXPECT_TRUE(rig->server->start());
    // Tokens ta and tb belong to the same account, ua, which lets a test act as two devices of one
    // player. tc is a separate account.
    held.users = {{"ta", "ua"}, {"tb", "ua"}, {"tc", "uc"}};
  }
  ~Backed() {
    rig.reset();
    std::filesystem::remove(secrets);
  }
  Held held;
  std::string secrets;
  std::unique_ptr<Rig> rig;
};

Json signed_in(const std::string& token, const std::string& battle = "squad") {
  Json j = guest(0, battle);
  j["token"] = token;
  return j;
}

TEST(MatchServerJoin, TokenAnsweredAfterEightSecondsChangesNothing) {
  Backed b;
  Rig& r = *b.rig;
  r.server->cfg.wait = 30.0;
  r.open(1);
  r.join(1, signed_in("ta"));
  r.pass();
  ASSERT_EQ(r.server->queue.size(), 1u);
  // The join takes its place in the queue at once, while the account check is still held. It is
  // just not ready to be seated.
  EXPECT_FALSE(r.server->queue[0]->ready);
  r.run(8.0);
  // It went on as a guest at 6 s and, alone, started at once.
  ASSERT_EQ(r.server->matches.size(), 1u);
  EXPECT_EQ(r.server->matches[0]->seat(0).user, "");
  // The answer naming ua arrives when the match is already running. It must not rename the seat,
  // start a second match or put the player back in the queue.
  b.held.release();
  r.pass();
  EXPECT_EQ(r.server->matches.size(), 1u);
  EXPECT_EQ(r.server->matches[0]->seat(0).user, "");
  EXPECT_TRUE(r.server->queue.empty());
}

TEST(MatchServerJoin, OneSeatPerAccount) {
  Backed b;
  Rig& r = *b.rig;
  // Two searches of one account: the older is refused.
  r.open(1);
  r.open(2);
  r.join(1, signed_in("ta"));
  // The rhythm of these tests: a pass sends the request into held, release() answers it, and the
  // next pass lets the server go on from the answer.
  r.pass();
  b.held.release();
  r.pass();
  r.join(2, signed_in("tb"));
  r.pass();
  b.held.release();
  r.pass();
  EXPECT_EQ(reasons(r, 1), std::vector<std::string>{"elsewhere"});
  ASSERT_EQ(r.server->queue.size(), 1u);
  EXPECT_EQ(r.server->queue[0]->key, 2);
  // The client never sent a user field; the server filled it in from the account its token
  // resolved to.
  EXPECT_EQ(r.server->queue[0]->join["user"], "ua");
  r.run(5.2);
  ASSERT_EQ(r.server->matches.size(), 1u);
  // A second device while the seat plays connected: refused and flagged.
  r.open(3);
  r.join(3, signed_in("ta"));
  r.pass();
  b.held.release();
  r.pass();
  EXPECT_EQ(reasons(r, 3), std::vector<std::string>{"elsewhere"});
  const auto flags = r.rows("flags.jsonl");
  // One row only: replacing the older search above was refused but not flagged, while a second
  // device during play is.
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_EQ(flags[0]["kind"], "two_seats");
  EXPECT_EQ(flags[0]["user"], "ua");
  // Once the first seat dropped, a new device takes it back.
  r.close(2);
  // The close is queued ahead of this join, so the seat is already without a connection when the
  // account check comes back. That is the difference from connection 3, which was refused.
  r.open(4);
  r.join(4, signed_in("tb"));
  r.pass();
  b.held.release();
  r.pass();
  EXPECT_TRUE(reasons(r, 4).empty());
  EXPECT_EQ(r.got(4, NetProto::S_START).size(), 1u);
  EXPECT_EQ(r.server->by_peer.count(4), 1u);
}

TEST(MatchServerJoin, TrailSeatAndItsClosedJoin) {
  Backed b;
  Rig& r = *b.rig;
  const auto trail = [](const std::string& token, const std::string& run) {
    return Json{{"v", 7}, {"battle", "trail"}, {"trail", run}, {"token", token}};
  };
  r.open(1);
  r.join(1, trail("tc", "run-1"));
  r.pass();
  b.held.release("trail_seat");  // the check; the seat request goes out
  r.pass();
  // The account check has been answered and only the seat request is left, so the close below
  // falls exactly between asking for the seat and getting it.
  ASSERT_EQ(b.held.calls.size(), 1u);
  r.close(1);
  r.pass();
  b.held.release();
  r.pass();
  EXPECT_TRUE(r.server->matches.empty());  // closed during its seat request: no run
  r.open(2);
  r.join(2, trail("tc", "run-2"));
  r.pass();
  b.held.release("trail_seat");
  r.pass();
  // The number is taken when the seat is requested, before a match exists. If the request reserved
  // 5, next_id is 6 here and the match must later start as 5.
  const int64_t reserved = r.server->next_id - 1;
  // Copied now because release() removes the call. The empty check avoids front() on an empty
  // deque, which is undefined.
  const std::string body = b.held.calls.empty() ? "" : b.held.calls.front().req.body;
  b.held.release();
  r.pass();
  ASSERT_EQ(r.server->matches.size(), 1u);
  EXPECT_EQ(r.server->matches[0]->id(), reserved);  // the seat named the run's own number
  EXPECT_EQ(qv::json_parse(body)["match"], r.server->accounts.match_id(reserved));
  // A newer run of the same account replaces the unfinished one.
  r.open(3);
  r.join(3, trail("tc", "run-3"));
  r.pass();
  b.held.release();
  r.pass();
  // A second round, for a request that goes out only during the pass after the first answers.
  b.held.release();
  r.pass();
  auto* old = dynamic_cast<qv::ServerTrail*>(r.server->matches[0].get());
  ASSERT_TRUE(old);
  EXPECT_EQ(old->fell_by, "replaced");
  // The replaced run has ended but is still in the list beside the new one, which is why it can be
  // found at index 0.
  EXPECT_EQ(r.server->matches.size(), 2u);
}

}  // namespace

namespace {

TEST(MatchServerJoin, LeaveCancelsAJoinBeingSettled) {
  Backed b;
  Rig& r = *b.rig;
  r.open(1);
  r.join(1, signed_in("tc"));
  r.pass();
  r.msg(1, {NetProto::C_LEAVE});
  r.pass();
  b.held.release();
  // Eight seconds is enough for an unanswered join to go on as a guest and start alone, as the
  // token test above shows. An empty list therefore means the leave really cancelled it.
  r.run(8.0);
  EXPECT_TRUE(r.server->queue.empty());
  EXPECT_TRUE(r.server->matches.empty());
}

TEST(MatchServerJoin, ShutdownWritesWhatIsUnsent) {
  Backed b;
  Rig& r = *b.rig;
  r.server->accounts.report(3, "ua", 1, 4, Json::object());
  // With no time to wait and a backend that never answers, the report cannot be delivered and has
  // to land in unsent.jsonl.
  r.server->shutdown(0.0);
  EXPECT_FALSE(r.fake->up());
  const auto rows = r.rows("unsent.jsonl");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["results"][0]["user"], "ua");
  EXPECT_EQ(rows[0]["match"], r.server->accounts.match_id(3));
}

}  // namespace
