/*
 * Runs the advert flow of Ads against a fake service, a fake backend and a fake clock, with no
 * device or network. A run goes from start through consent, service init and one load per place to
 * show, and then to the done callback once the advert ends. Nothing moves by itself: a test
 * answers each waiting step by hand, in that order. Ads, AdUnits and Analytics keep their state in
 * statics, so the fixture sets it up before each test and puts it back after. Tests that start
 * several runs call Ads::_reset() between them, but the fakes' counters and queues carry on.
 */
#include "ui/ads.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "game/analytics.hpp"
#include "game/fake_backend.hpp"
#include "platform/os/ad_service.hpp"
#include "ui/ad_units.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The unit expected on android whenever the live ids are not in use. Requests are compared with it
// as plain text.
constexpr const char* kAndroidTest = "ca-app-pub-3940256099942544/5224354917";

// Holds the fakes that the statics point to while a test runs. Setup makes adverts available in
// full: android as the system, a service that is present and the developer flag on. Each test then
// changes only the condition it is about.
class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("qv_ads_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    files::set_user_dir(dir_);
    Analytics::close();
    Analytics::enabled = true;
    Analytics::waiting.clear();

    Ads::_reset();
    Ads::service = &fake_;
    Ads::forced = true;
    Ads::privacy_test = false;
    Ads::project = Json::object();
    Ads::debug_build = false;
    // Both functions capture this, so TearDown must empty master_mute before the fixture is gone.
    // A later call would otherwise reach a dead muted_.
    Ads::master_mute = {[this] { return muted_; }, [this](bool m) { muted_ = m; }};
    AdUnits::os_override = "android";
    backend_.set_user("u-42");
  }
  void TearDown() override {
    // The reset comes while fake_ still lives and before the service pointer is cleared, so no run
    // is left holding an advert of this test.
    Ads::_reset();
    Ads::service = nullptr;
    Ads::forced = false;
    Ads::master_mute = {};
    Ads::project = Json::object();
    AdUnits::os_override.clear();
    AdUnits::ANDROID.clear();
    Analytics::close();
    Analytics::waiting.clear();
    files::set_user_dir({});
    fs::remove_all(dir_);
  }

  // Consent not required: the service starts and asks for an advert per place.
  void wake() {
    Ads::start();
    ASSERT_TRUE(fake_.answer_consent());
    ASSERT_TRUE(fake_.finish_init());
    ASSERT_EQ(fake_.load_waiting.size(), 4u);
  }
  // Fills the four first loads and answers the two ticket calls.
  std::map<std::string, std::shared_ptr<FakeAdService::Ad>> fill_all(const char* mini = "T-MINI",
                                                                     const char* bag = "T-BAG") {
    std::map<std::string, std::shared_ptr<FakeAdService::Ad>> ads;
    for (auto place : Ads::PLACES) ads[std::string(place)] = fake_.fill();
    EXPECT_TRUE(backend_.reply_ok(Json{{"ticket", mini}}));
    EXPECT_TRUE(backend_.reply_ok(Json{{"ticket", bag}}));
    return ads;
  }
  size_t events(std::string_view name) const {
    size_t n = 0;
    for (const auto& e : Analytics::waiting) n += e["e"] == name;
    return n;
  }
  const Json& last_event() const { return Analytics::waiting.back(); }

  // The first number is the wall time in seconds that events carry as "t". The second is the
  // running time in microseconds, which Ads sees as 5000 ms.
  clock::FakeClock clock_{1767225600, 5'000'000};
  FakeAdService fake_;
  FakeBackend backend_;
  bool muted_ = false;
  fs::path dir_;
};

TEST_F(AdsTest, OffThePhonesNothingStartsAndShowOnlyLogsTheTap) {
  // Each row breaks one of the three conditions and leaves the other two good: the system, the
  // switch, the service's presence. So each is shown to be enough to keep adverts off.
  struct Setup {
    const char* os;
    bool forced;
    bool present;
  } setups[] = {{"linux", true, true}, {"android", false, true}, {"ios", true, false}};
  for (const auto& s : setups) {
    Ads::_reset();
    Analytics::waiting.clear();
    AdUnits::os_override = s.os;
    Ads::forced = s.forced;
    fake_.is_present = s.present;
    EXPECT_FALSE(Ads::available()) << s.os;
    Ads::start();
    EXPECT_FALSE(Ads::started);
    // done must not be called when show returns false, so the callback fails the test if it runs.
    // The tap is still logged, with ready false.
    EXPECT_FALSE(Ads::show("reroll", [](bool) { FAIL(); }));
    ASSERT_EQ(Analytics::waiting.size(), 1u);
    EXPECT_EQ(last_event()["e"], "ad_tap");
    EXPECT_EQ(last_event()["place"], "reroll");
    EXPECT_EQ(last_event()["ready"], false);
  }
  EXPECT_EQ(fake_.consent_updates, 0);
  EXPECT_TRUE(fake_.load_requests.empty());

  // The build's own stand-in is never present.
  Ads::service = nullptr;
  AdUnits::os_override = "android";
  EXPECT_FALSE(AdService::desktop().present());
  EXPECT_FALSE(Ads::available());
  // The project setting switches adverts on without the developer flag.
  Ads::service = &fake_;
  fake_.is_present = true;
  Ads::forced = false;
  Ads::project = Json{{"talvek/ads_on", true}};
  EXPECT_TRUE(Ads::available());
}

TEST_F(AdsTest, ConsentComesBeforeAnyAdvertAndStartRunsOnce) {
  fake_.form_available = true;
  fake_.consent = AdService::Consent::required;
  Ads::start();
  Ads::start();
  EXPECT_EQ(fake_.consent_updates, 1);
  ASSERT_TRUE(fake_.answer_consent());
  EXPECT_EQ(fake_.form_loads, 1);
  ASSERT_TRUE(fake_.answer_form_load());
  EXPECT_EQ(fake_.forms_shown, 1);
  EXPECT_EQ(fake_.inits, 0);  // nothing starts while the form is up
  // An error on closing the form does not stop the start: init follows just as after a normal
  // close.
  ASSERT_TRUE(fake_.close_form("closed with an error"));
  EXPECT_EQ(fake_.inits, 1);
  EXPECT_TRUE(fake_.load_requests.empty());
  ASSERT_TRUE(fake_.finish_init());
  EXPECT_TRUE(Ads::awake);
  EXPECT_EQ(fake_.load_requests, std::vector<std::string>(4, kAndroidTest));
  for (auto place : Ads::PLACES) EXPECT_TRUE(Ads::loading.count(place)) << place;
}

TEST_F(AdsTest, ConsentFailuresStillStartTheService) {
  // Update error: woken at once.
  Ads::start();
  fake_.answer_consent("network down");
  EXPECT_EQ(fake_.inits, 1);
  EXPECT_EQ(fake_.form_loads, 0);

  // Form that fails to load: woken too.
  Ads::_reset();
  fake_.form_available = true;
  fake_.consent = AdService::Consent::required;
  Ads::start();
  fake_.answer_consent();
  fake_.answer_form_load("no form");
  EXPECT_EQ(fake_.forms_shown, 0);
  // The count is 2 because Ads::_reset() does not touch the fake's counters: one init from the
  // update error above and one from this form.
  EXPECT_EQ(fake_.inits, 2);
}

TEST_F(AdsTest, UnitsFollowLiveSettingAndBuild) {
  AdUnits::ANDROID = {{"reroll", "live-reroll"}};
  EXPECT_EQ(AdUnits::unit("reroll", false), "live-reroll");
  // A place with no live id gives an empty unit, and does not fall back to the test unit.
  EXPECT_EQ(AdUnits::unit("revive", false), "");
  EXPECT_EQ(AdUnits::unit("reroll", true), kAndroidTest);
  AdUnits::os_override = "ios";
  EXPECT_EQ(AdUnits::unit("reroll", true), "ca-app-pub-3940256099942544/1712485313");
  AdUnits::os_override = "web";
  EXPECT_EQ(AdUnits::unit("reroll", true), "");
  AdUnits::os_override = "android";

  // Live ids need the setting on and a build that is not debug. In the first row only reroll has
  // an id, so one load is asked for instead of four. {4, kAndroidTest} means four copies, since 4
  // cannot be read as a string.
  struct Case {
    bool live_setting, debug;
    std::vector<std::string> units;
  } cases[] = {
      {true, false, {"live-reroll"}},        // places without a live id load nothing
      {true, true, {4, kAndroidTest}},       // debug builds use the test unit
      {false, false, {4, kAndroidTest}},
  };
  for (const auto& c : cases) {
    Ads::_reset();
    fake_.load_requests.clear();
    fake_.init_waiting.clear();
    Ads::project = Json{{"talvek/ads_live", c.live_setting}};
    Ads::debug_build = c.debug;
    EXPECT_EQ(Ads::live(), c.live_setting && !c.debug);
    Ads::start();
    fake_.answer_consent();
    fake_.finish_init();
    EXPECT_EQ(fake_.load_requests, c.units);
  }
}

TEST_F(AdsTest, TicketGoesWithItsAdvertAndIsReadInsideDone) {
  wake();
  auto ads = fill_all();
  ASSERT_EQ(backend_.calls.size(), 2u);
  EXPECT_EQ(backend_.calls[0].body, (Json{{"do", "ad_ticket"}, {"purpose", "mini_try"}}));
  EXPECT_EQ(backend_.calls[1].body, (Json{{"do", "ad_ticket"}, {"purpose", "trail_double"}}));
  EXPECT_FALSE(backend_.calls[0].ordered);
  for (auto place : Ads::PLACES) EXPECT_TRUE(Ads::ready(place));

  int calls = 0;
  // The callback copies the state at the moment it runs. By then showing is already false, while
  // last_ticket still holds this advert's ticket.
  std::string ticket_in_done;
  bool earned = false;
  bool showing_in_done = true;
  ASSERT_TRUE(Ads::show("double_bag", [&](bool e) {
    ++calls;
    earned = e;
    ticket_in_done = Ads::last_ticket;
    showing_in_done = Ads::showing;
  }));
  auto& bag = ads["double_bag"];
  EXPECT_TRUE(bag->shown);
  EXPECT_TRUE(bag->verified);
  EXPECT_EQ(bag->verify_user, "u-42");
  EXPECT_EQ(bag->verify_data, "T-BAG");
  EXPECT_TRUE(Ads::showing);
  // Showing uses up both the advert and its ticket, so neither can serve a second show.
  EXPECT_FALSE(Ads::ready("double_bag"));
  EXPECT_EQ(Ads::tickets.count("double_bag"), 0u);

  bag->earn();
  bag->dismiss();
  bag->dismiss();  // a second callback changes nothing
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(earned);
  EXPECT_EQ(ticket_in_done, "T-BAG");
  EXPECT_FALSE(showing_in_done);
  EXPECT_TRUE(bag->destroyed);
  EXPECT_EQ(last_event(), (Json{{"t", 1767225600}, {"s", Analytics::session}, {"e", "ad_watched"},
                                {"place", "double_bag"}, {"earned", true}}));
  // Four first loads and one more, asked for when the advert was dismissed.
  EXPECT_EQ(fake_.load_requests.size(), 5u);  // the next advert for the place
  EXPECT_TRUE(Ads::loading.count("double_bag"));

  // A place without a ticket purpose: no verification, "" inside done.
  ticket_in_done = "unset";
  ASSERT_TRUE(Ads::show("revive", [&](bool e) {
    earned = e;
    ticket_in_done = Ads::last_ticket;
  }));
  EXPECT_FALSE(ads["revive"]->verified);
  ads["revive"]->dismiss();
  EXPECT_FALSE(earned);
  EXPECT_EQ(ticket_in_done, "");
}

TEST_F(AdsTest, FailedLoadWaitsThirtySecondsAndOnlyShowRetries) {
  wake();
  fake_.fill();                                  // extra_try
  ASSERT_TRUE(fake_.fail_load("no fill"));       // reroll fails at t
  EXPECT_FALSE(Ads::loading.count("reroll"));
  // 5000 ms is the clock's start and 30000 ms the wait. At 10 s show is still inside the wait and
  // asks for nothing; at 10 + 21 = 31 s it is past it, and the show itself sends the new load. No
  // timer does it.
  EXPECT_EQ(Ads::next_load.at("reroll"), 5000 + 30000);
  const size_t asked = fake_.load_requests.size();

  clock_.advance_sec(10);
  EXPECT_FALSE(Ads::show("reroll", [](bool) { FAIL(); }));
  EXPECT_EQ(fake_.load_requests.size(), asked);
  EXPECT_EQ(last_event()["ready"], false);

  clock_.advance_sec(21);
  EXPECT_FALSE(Ads::show("reroll", [](bool) { FAIL(); }));
  EXPECT_EQ(fake_.load_requests.size(), asked + 1);
  EXPECT_TRUE(Ads::loading.count("reroll"));
  EXPECT_EQ(events("ad_tap"), 2u);
}

TEST_F(AdsTest, MasterIsMutedDuringTheShowAndPutBackAsItWas) {
  // Both starting states are tried, because a show that simply unmuted at the end would pass with
  // false and fail with true.
  for (bool before : {false, true}) {
    Ads::_reset();
    fake_.load_waiting.clear();
    muted_ = before;
    wake();
    auto ads = fill_all();
    ASSERT_TRUE(Ads::show("reroll", [](bool) {}));
    EXPECT_TRUE(muted_);
    ads["reroll"]->dismiss();
    EXPECT_EQ(muted_, before);
  }
}

TEST_F(AdsTest, SecondShowDuringOneIsRefusedWithoutATrace) {
  wake();
  auto ads = fill_all();
  ASSERT_TRUE(Ads::show("reroll", [](bool) {}));
  const size_t logged = Analytics::waiting.size();
  EXPECT_FALSE(Ads::show("revive", [](bool) { FAIL(); }));
  EXPECT_FALSE(Ads::show("reroll", [](bool) { FAIL(); }));
  // Unlike a tap on a place that is not ready, a tap during a show logs no event. The waiting
  // revive advert also stays ready.
  EXPECT_EQ(Analytics::waiting.size(), logged);
  EXPECT_TRUE(Ads::ready("revive"));
  EXPECT_FALSE(ads["revive"]->shown);
}

TEST_F(AdsTest, AnAdvertThatNeverCallsBackIsFreedByAReset) {
  wake();
  std::weak_ptr<FakeAdService::Ad> shown;
  {
    auto ads = fill_all();
    ASSERT_TRUE(Ads::show("reroll", [](bool) {}));
    shown = ads["reroll"];
  }
  ASSERT_FALSE(shown.expired());  // the run holds it while it shows
  Ads::_reset();
  EXPECT_TRUE(shown.expired());
}

TEST_F(AdsTest, AdvertThatFailsToShowFinishesUnearned) {
  wake();
  auto ads = fill_all();
  int calls = 0;
  bool earned = true;
  ASSERT_TRUE(Ads::show("extra_try", [&](bool e) {
    ++calls;
    earned = e;
  }));
  ads["extra_try"]->fail_to_show("expired");
  // The failure has already finished the run, so the later dismiss must not call done again.
  ads["extra_try"]->dismiss();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(earned);
  EXPECT_FALSE(Ads::showing);
  EXPECT_FALSE(muted_);
  EXPECT_TRUE(ads["extra_try"]->destroyed);
  EXPECT_EQ(last_event()["earned"], false);
}

TEST_F(AdsTest, ResumingWithoutACallbackGivesTheSoundBack) {
  wake();
  auto ads = fill_all();
  bool earned = false;
  int calls = 0;
  ASSERT_TRUE(Ads::show("revive", [&](bool e) {
    ++calls;
    earned = e;
  }));
  EXPECT_TRUE(muted_);
  // Resuming gives back only the sound. The run stays open, so done can still come later with the
  // reward.
  Ads::app_resumed();
  EXPECT_FALSE(muted_);
  EXPECT_EQ(calls, 0);  // the reward still waits for the service
  EXPECT_TRUE(Ads::showing);

  muted_ = true;  // the player mutes meanwhile: the late callback leaves it
  ads["revive"]->earn();
  ads["revive"]->dismiss();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(earned);
  EXPECT_TRUE(muted_);
  Ads::app_resumed();  // nothing showing: nothing to do
  EXPECT_TRUE(muted_);
}

TEST_F(AdsTest, NoTicketWhenOfflineOrSignedOutAndLateTicketsWaitForTheNextAdvert) {
  backend_.set_state("offline");
  wake();
  // The comma operator keeps the last value, so bag is the fourth advert filled, the one for
  // double_bag.
  auto bag = (fake_.fill(), fake_.fill(), fake_.fill(), fake_.fill());
  EXPECT_TRUE(backend_.calls.empty());
  EXPECT_EQ(Ads::tickets.count("double_bag"), 0u);  // the next advert asks again
  ASSERT_TRUE(Ads::show("double_bag", [](bool) {}));
  EXPECT_FALSE(bag->verified);
  bag->dismiss();

  // Ready again: the new advert's ticket is still on its way when it shows.
  backend_.set_state("ready");
  auto next = fake_.fill();
  ASSERT_EQ(backend_.calls.size(), 1u);
  std::string in_done = "unset";
  ASSERT_TRUE(Ads::show("double_bag", [&](bool) { in_done = Ads::last_ticket; }));
  EXPECT_FALSE(next->verified);
  // The ticket arrives while an advert that was shown without one is still up. It must not be
  // credited to that advert: its done sees an empty ticket, and LATE stays in store for the third
  // advert.
  backend_.reply_ok(Json{{"ticket", "LATE"}});
  next->dismiss();
  EXPECT_EQ(in_done, "");
  auto third = fake_.fill();
  // calls is a log that keeps answered calls, so a size still at 1 means no second request was
  // sent.
  EXPECT_EQ(backend_.calls.size(), 1u);  // the late ticket is held, not asked again
  ASSERT_TRUE(Ads::show("double_bag", [&](bool) { in_done = Ads::last_ticket; }));
  EXPECT_EQ(third->verify_data, "LATE");
  third->dismiss();
  EXPECT_EQ(in_done, "LATE");

  // Signed out, or no session at all: nothing is asked.
  Ads::_reset();
  backend_.calls.clear();
  backend_.set_user("");
  fake_.load_waiting.clear();
  wake();
  for (int i = 0; i < 4; ++i) fake_.fill();
  backend_.detach();
  Ads::_reset();
  fake_.load_waiting.clear();
  wake();
  for (int i = 0; i < 4; ++i) fake_.fill();
  EXPECT_TRUE(backend_.calls.empty());
}

TEST_F(AdsTest, EmptyTicketAnswerLeavesNoTicket) {
  wake();
  for (int i = 0; i < 4; ++i) fake_.fill();
  // Two kinds of empty answer are covered: a refusal for the first call, and for the second a
  // success whose ticket is an empty string. Neither may leave an entry, as an entry would pass
  // for a ticket in hand.
  backend_.reply(Json{{"_code", 200}, {"ok", false}, {"why", "ad_wait"}});
  backend_.reply_ok(Json{{"ticket", ""}});
  EXPECT_TRUE(Ads::tickets.empty());
}

TEST_F(AdsTest, PrivacyOptions) {
  EXPECT_FALSE(Ads::privacy_needed());
  fake_.privacy = AdService::Privacy::required;
  EXPECT_TRUE(Ads::privacy_needed());
  Ads::privacy_open();
  EXPECT_EQ(fake_.privacy_forms_shown, 1);

  AdUnits::os_override = "linux";
  EXPECT_FALSE(Ads::privacy_needed());
  Ads::privacy_open();
  EXPECT_EQ(fake_.privacy_forms_shown, 1);
  // The test switch makes the entry appear even on a system without adverts, where the service's
  // own answer is not enough.
  Ads::privacy_test = true;
  EXPECT_TRUE(Ads::privacy_needed());
}

}  // namespace
}  // namespace qv
