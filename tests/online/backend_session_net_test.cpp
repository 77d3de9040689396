// The backend session against the stand-in over loopback: the account's
// states, sign-in with the device and with a restore code, the token's life
// and renewal, the recovery of a revoked session, offline retries, restore
// and deletion.
#include <fstream>
#include <regex>

#include "net/online.hpp"
#include "tests/online/backend_session_fixture.hpp"

using qv::Json;
using qv::LiveBackend;
using sessiontest::Session;

// serve() is not called, so the backend's address is empty and the session has nowhere to sign in.
TEST_F(Session, NoBackendStaysOffAndAnswersOffline) {
  node();
  frame(0.5);
  EXPECT_EQ(LiveBackend::account_state, "off");
  Json social, api;
  node().social(Json{{"do", "news"}}, [&](const Json& a) { social = a; });
  node().api("GET", "/v2/friend", Json(), [&](const Json& a) { api = a; });
  // Both callbacks have run without a frame or any network in between. A social call adds "ok" and
  // "why" to the code 0, while a plain api call gives the code alone.
  EXPECT_EQ(social, (Json{{"_code", 0}, {"ok", false}, {"why", "offline"}}));
  EXPECT_EQ(api, (Json{{"_code", 0}}));
  EXPECT_EQ(LiveBackend::session(), "");
  EXPECT_FALSE(qv::Profile::server_owned());
}

TEST_F(Session, UnnamedWaitsAndCreatesNothingUntilNamed) {
  serve();
  node();
  // 2.5 s of frames give the session time to sign in, which it must not do without a name.
  for (int i = 0; i < 5; ++i) frame(0.5);
  EXPECT_EQ(LiveBackend::account_state, "waiting");
  EXPECT_EQ(accounts(), 0u);
  // Progress already counts as the backend's while waiting, before any account exists.
  EXPECT_TRUE(qv::Profile::server_owned());
  node().act(Json{{"do", "claim_road"}});
  EXPECT_TRUE(LiveBackend::moves.empty()) << "an unnamed player queues no moves";

  // The spaces around the name must not reach the account: the record below holds "Sara".
  name("  Sara  ");
  ASSERT_TRUE(ready());
  EXPECT_EQ(accounts(), 1u);
  EXPECT_FALSE(LiveBackend::user.empty());
  // Three groups of four, without I, L, O, 0 and 1. The message gives only the length, since the
  // code itself is a secret.
  EXPECT_TRUE(std::regex_match(LiveBackend::code, std::regex("[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}")))
      << "code of " << LiveBackend::code.size() << " characters";
  // The first synchronisation began the account with the save's name.
  EXPECT_TRUE(qv::json_bool(qv::Profile::data, "begun"));
  EXPECT_EQ(qv::json_str(stand->record(LiveBackend::user), "name"), "Sara");
  // The whole path is compared, so a repeated sign-in or a detour through "offline" would fail
  // here.
  EXPECT_EQ(account_lines(), (std::vector<std::string>{"waiting", "signing_in", "ready"}));
  // The realtime socket opens with the session.
  ASSERT_TRUE(until([this] { return node().rt->state() == "open"; }));
  EXPECT_FALSE(LiveBackend::session().empty());
}

// Renewal starts 600 s ahead for a token of 7200 s. For one of 600 s that lead would be its whole
// life, so it starts at half, 300 s ahead.
TEST_F(Session, RenewsAheadOfExpiryByTheTokensLife) {
  struct Case {
    int64_t life, before;
  };
  for (const Case c : {Case{7200, 600}, Case{600, 300}}) {
    SCOPED_TRACE(c.life);
    TearDown();
    SetUp();
    // Has to be set before the sign-in, since the token gets its life when it is granted.
    stand->cfg.token_life = c.life;
    serve();
    name("Sara");
    ASSERT_TRUE(ready());
    const int64_t now = qv::clock::unix_now();
    EXPECT_EQ(node().token_life(), c.life);
    EXPECT_EQ(node().token_expiry(), now + c.life);
    const std::string first = LiveBackend::session();
    // The session stops giving the token in its last minute.
    stand->clock_.set_unix(node().token_expiry() - 61);
    EXPECT_EQ(LiveBackend::session(), first);
    stand->clock_.set_unix(node().token_expiry() - 60);
    EXPECT_EQ(LiveBackend::session(), "");

    // The clock steps back here, for the 7200 s case from 60 to 601 s before expiry. No frame ran
    // in between, so the later time has not started a renewal.
    stand->clock_.set_unix(node().token_expiry() - c.before - 1);
    frame(0.1);
    EXPECT_FALSE(node().busy()) << "no renewal yet";
    // One second later the lead is reached exactly, and that already counts as due.
    stand->clock_.set_unix(node().token_expiry() - c.before);
    frame(0.1);
    EXPECT_TRUE(node().busy()) << "renewal started";
    ASSERT_TRUE(until([this] { return !node().busy(); }));
    EXPECT_EQ(LiveBackend::account_state, "ready");
    EXPECT_NE(LiveBackend::session(), first);
    EXPECT_EQ(node().token_expiry(), qv::clock::unix_now() + c.life);
  }
}

TEST_F(Session, RevokedSessionIsRecoveredByOneSignIn) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  const std::string before = LiveBackend::session();
  // Only the backend forgets the session. The device still holds a token that looks valid, so it
  // learns of the loss from the refusal of its next call.
  ASSERT_TRUE(stand->server->service().db().exec("DELETE FROM sessions"));
  Json got;
  bool done = false;
  node().social(Json{{"do", "news"}}, [&](const Json& a) {
    got = a;
    done = true;
  });
  ASSERT_TRUE(until([&] { return done; }));
  // The caller gets one answer, the good one: the refusal, the new sign-in and the repeated call
  // stay hidden from it.
  EXPECT_EQ(qv::json_int(got, "_code"), 200);
  EXPECT_EQ(LiveBackend::account_state, "ready");
  EXPECT_NE(LiveBackend::session(), before);
  auto* q = stand->server->service().db().q("SELECT COUNT(*) FROM sessions");
  ASSERT_TRUE(q && q->step());
  EXPECT_EQ(q->col_int(0), 1) << "exactly one fresh sign-in";
}

TEST_F(Session, OfflineRetriesAfter3_6_12ThenEvery20Seconds) {
  serve();
  const std::string dead = stand->base();
  stand->server.reset();  // nobody listens there any more
  qv::Backend::url = dead;
  name("Sara");
  node();
  std::vector<double> starts;
  double t = 0;
  std::string last = LiveBackend::account_state;
  // Tries fall at about 0, 3, 9, 21, 41 and 61 s, so 62 s leave room for the five needed below.
  while (t < 62) {
    frame(0.25);
    if (LiveBackend::account_state == "signing_in" && last != "signing_in") starts.push_back(t);
    // Lets the try fail while the fake clock stands still, so the gaps between starts hold only
    // the waits.
    ASSERT_TRUE(until([] { return LiveBackend::account_state != "signing_in"; }));
    last = "offline";
    t += 0.25;
  }
  ASSERT_GE(starts.size(), 5u);
  const std::vector<double> gaps = {3, 6, 12, 20};
  // Starts are seen in steps of 0.25 s, hence the tolerance of 0.26.
  for (size_t i = 1; i < 5; ++i) EXPECT_NEAR(starts[i] - starts[i - 1], gaps[std::min<size_t>(i - 1, 3)], 0.26) << i;
  EXPECT_EQ(LiveBackend::account_state, "offline");
}

TEST_F(Session, SavedCodeFromAnOldPlainFileIsMovedInAndUsed) {
  serve();
  auto [tok, uid] = other_account("Huda", "ABCD-EFGH-JKMN");
  // The line break is part of the file and must not become part of the code.
  std::ofstream(dir / "account_code") << "ABCD-EFGH-JKMN\n";
  ASSERT_TRUE(ready());  // unnamed, but a saved code may start
  EXPECT_EQ(LiveBackend::user, uid);
  EXPECT_EQ(LiveBackend::code, "ABCD-EFGH-JKMN");
  EXPECT_FALSE(std::filesystem::exists(dir / "account_code"));
  // The code now lives in the credential store, and the plain file is gone.
  EXPECT_EQ(creds.values["account_code"], "ABCD-EFGH-JKMN");
}

TEST_F(Session, SavedCodeWithoutAccountIsForgottenAndTheDeviceUsed) {
  serve();
  // Well formed, but linked to no account, so it is the backend that turns it down.
  creds.values["account_code"] = "ZZZZ-ZZZZ-ZZZZ";
  name("Sara");
  ASSERT_TRUE(ready());
  // Were the code kept, every later start would try it again before the device.
  EXPECT_EQ(creds.values.count("account_code"), 0u);
  EXPECT_NE(LiveBackend::code, "ZZZZ-ZZZZ-ZZZZ");
}

TEST_F(Session, RestoreAnotherAccountDropsTheQueueAndEmitsAdopted) {
  serve();
  auto [tok, uid] = other_account("Huda", "ABCD-EFGH-JKMN");
  name("Sara");
  ASSERT_TRUE(ready());
  const std::string mine = LiveBackend::user;
  int adopted = 0;
  // Connected before the failed tries below, so the final count of 1 also shows that these emitted
  // nothing.
  node().adopted.connect([&] { ++adopted; });

  std::string word = "-";
  // Small letters and spaces are accepted as typed. This code belongs to nobody, and the current
  // account must survive the failure.
  node().restore("zzzz zzzz zzzz", [&](const std::string& w) { word = w; });
  ASSERT_TRUE(until([&] { return word != "-"; }));
  EXPECT_EQ(word, "bad_code");
  EXPECT_EQ(LiveBackend::user, mine);
  word = "-";
  node().restore("abc", [&](const std::string& w) { word = w; });
  // A code of the wrong length is refused before restore() returns; nothing waits for the network
  // here.
  EXPECT_EQ(word, "bad_code");

  // This move belongs to Sara's account. Left in the queue, it would be played on Huda's after the
  // restore.
  node().act(Json{{"do", "claim_road"}});
  ASSERT_EQ(LiveBackend::moves.size(), 1u);
  word = "-";
  node().restore("abcd efgh jkmn", [&](const std::string& w) { word = w; });
  // The network alone, no frames: the queued move cannot go out meanwhile.
  ASSERT_TRUE(stand->pump([&] { return word != "-"; }));
  EXPECT_EQ(word, "");
  EXPECT_EQ(adopted, 1);
  EXPECT_EQ(LiveBackend::user, uid);
  EXPECT_TRUE(LiveBackend::moves.empty());
  EXPECT_EQ(qv::json_str(qv::Profile::data, "name"), "Huda");
  EXPECT_EQ(creds.values["account_code"], "ABCD-EFGH-JKMN");
  EXPECT_EQ(LiveBackend::account_state, "ready");
  // The queue file was rewritten empty.
  EXPECT_EQ(qv::json_parse(qv::files::read_text(dir / "moves.json").value_or("x")), Json::array());
}

TEST_F(Session, DeleteAccountInEachState) {
  // Off: nothing to delete.
  std::string word = "-";
  // The empty word means success, so "-" marks an answer that has not come yet.
  node().delete_account([&](const std::string& w) { word = w; });
  EXPECT_EQ(word, "");

  serve();
  // Waiting, the device has no account: "" and still none.
  frame();
  // The node was made before the backend had an address; one frame takes it from "off" to
  // "waiting", as there is still no name.
  ASSERT_EQ(LiveBackend::account_state, "waiting");
  word = "-";
  node().delete_account([&](const std::string& w) { word = w; });
  ASSERT_TRUE(until([&] { return word != "-"; }));
  EXPECT_EQ(word, "");
  EXPECT_EQ(accounts(), 0u);

  // Waiting, but the device has an account of its own: it goes too.
  stand->device(LiveBackend::device_id());
  ASSERT_EQ(accounts(), 1u);
  word = "-";
  node().delete_account([&](const std::string& w) { word = w; });
  ASSERT_TRUE(until([&] { return word != "-"; }));
  EXPECT_EQ(word, "");
  EXPECT_EQ(accounts(), 0u);

  // Ready: deleted, back to waiting, the code forgotten.
  name("Sara");
  ASSERT_TRUE(ready());
  // Put into the store by hand so that its removal can be seen afterwards.
  creds.values["account_code"] = LiveBackend::code;
  node().act(Json{{"do", "claim_road"}});
  word = "-";
  node().delete_account([&](const std::string& w) { word = w; });
  // Without frames, because the name is still set: a frame could sign in again and "waiting" would
  // be missed.
  ASSERT_TRUE(stand->pump([&] { return word != "-"; }));
  EXPECT_EQ(word, "");
  EXPECT_EQ(accounts(), 0u);
  EXPECT_EQ(LiveBackend::account_state, "waiting");
  EXPECT_EQ(LiveBackend::user, "");
  EXPECT_EQ(LiveBackend::code, "");
  EXPECT_TRUE(LiveBackend::moves.empty());
  EXPECT_EQ(creds.values.count("account_code"), 0u);
  EXPECT_EQ(node().rt->state(), "closed");
  EXPECT_FALSE(node().rt->has_token());

  // With the name still there the device signs in again to a new account.
  ASSERT_TRUE(ready());
  EXPECT_EQ(accounts(), 1u);

  // Offline: refused.
  stand->server.reset();
  // The session does not notice the lost backend by itself here; a failed call is what takes it
  // offline. No callback is needed for that.
  node().social(Json{{"do", "news"}}, {});
  ASSERT_TRUE(until([] { return LiveBackend::account_state == "offline"; }));
  word = "-";
  node().delete_account([&](const std::string& w) { word = w; });
  // Refused before delete_account() returns, so there is no wait for the word.
  EXPECT_EQ(word, "offline");
}

TEST_F(Session, JoinPayloadCarriesTheTokenOnlyWithASession) {
  serve();
  name("Sara");
  qv::Online::party_size = nullptr;
  node();
  EXPECT_FALSE(qv::Online::join_payload().contains("token"));
  ASSERT_TRUE(ready());
  Json p = qv::Online::join_payload();
  EXPECT_EQ(qv::json_str(p, "token"), LiveBackend::session());
  std::vector<std::string> keys;
  for (auto it = p.begin(); it != p.end(); ++it) keys.push_back(it.key());
  // The order counts too: the fields come in the order they were added, with the token last.
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "avatar", "levels", "allowed", "bot_level", "trophies", "ease",
                                            "token"}));
}
