/*
 * Runs the callbacks of a rewarded advert, answers for builds without adverts, and lets a test
 * play the service by hand. In the fake, a request is noted and its callback queued; a later
 * answer call takes the oldest one, so requests of one kind finish in the order they came. The
 * privacy form is the exception: it is answered inside the call. Nothing here is locked.
 */
#include "platform/os/ad_service.hpp"

#include <utility>

namespace qv {

RewardedAd::~RewardedAd() = default;

void RewardedAd::set_callbacks(Closed on_dismissed, Failed on_failed_to_show) {
  on_dismissed_ = std::move(on_dismissed);
  on_failed_ = std::move(on_failed_to_show);
}

void RewardedAd::fire_dismissed() {
  // A callback may also call set_callbacks, which would replace the function object while it runs;
  // the copy lives until the call returns.
  Closed cb = on_dismissed_;
  if (cb) cb();
}

void RewardedAd::fire_failed(const std::string& message) {
  Failed cb = on_failed_;
  if (cb) cb(message);
}

AdService::~AdService() = default;

namespace {

// Builds without an advertising service: not present, and every request is
// answered at once so no caller waits for ever.
class DesktopAdService : public AdService {
 public:
  bool present() const override { return false; }
  void update_consent(Done done) override {
    if (done) done(kNone);
  }
  bool consent_form_available() const override { return false; }
  Consent consent_status() const override { return Consent::not_required; }
  void load_consent_form(Done done) override {
    if (done) done(kNone);
  }
  void show_consent_form(Done closed) override {
    if (closed) closed(kNone);
  }
  Privacy privacy_status() const override { return Privacy::not_required; }
  void show_privacy_form(Done closed) override {
    if (closed) closed(kNone);
  }
  void initialize(std::function<void()> done) override {
    if (done) done();
  }
  void load_rewarded(const std::string&, Loaded done) override {
    // Failure is a null advert together with a text.
    if (done) done(nullptr, kNone);
  }

 private:
  // Must stay non-empty, since an empty error means success to a Done callback.
  static inline const std::string kNone = "no advertising service in this build";
};

// Takes the entry off the queue before its callback runs, so the callback may queue a new request.
// With A and B waiting, A is returned; if its callback asks for C, the queue is then B, C. The
// queue must not be empty: front() on an empty deque is undefined, so callers check first.
template <class Q>
auto take_front(Q& q) {
  auto v = std::move(q.front());
  q.pop_front();
  return v;
}

}  // namespace

AdService& AdService::desktop() {
  static DesktopAdService service;
  return service;
}

// --- FakeAdService

void FakeAdService::Ad::set_verification(const std::string& user_id, const std::string& custom_data) {
  verified = true;
  verify_user = user_id;
  verify_data = custom_data;
}

void FakeAdService::Ad::show(Earned on_earned) {
  shown = true;
  // Only kept here; the reward comes when the test calls earn(), which does nothing before show().
  on_earned_ = std::move(on_earned);
}

void FakeAdService::Ad::earn() {
  Earned cb = on_earned_;
  if (cb) cb();
}

void FakeAdService::update_consent(Done done) {
  ++consent_updates;
  // An empty callback is queued too, so the answer call still returns true for it.
  consent_waiting.push_back(std::move(done));
}

void FakeAdService::load_consent_form(Done done) {
  ++form_loads;
  form_load_waiting.push_back(std::move(done));
}

void FakeAdService::show_consent_form(Done closed) {
  ++forms_shown;
  form_waiting.push_back(std::move(closed));
}

void FakeAdService::show_privacy_form(Done closed) {
  ++privacy_forms_shown;
  if (closed) closed("");
}

void FakeAdService::initialize(std::function<void()> done) {
  ++inits;
  init_waiting.push_back(std::move(done));
}

void FakeAdService::load_rewarded(const std::string& unit, Loaded done) {
  load_requests.push_back(unit);
  load_waiting.emplace_back(unit, std::move(done));
}

bool FakeAdService::answer_consent(const std::string& error) {
  if (consent_waiting.empty()) return false;
  auto cb = take_front(consent_waiting);
  if (cb) cb(error);
  return true;
}

bool FakeAdService::answer_form_load(const std::string& error) {
  if (form_load_waiting.empty()) return false;
  auto cb = take_front(form_load_waiting);
  if (cb) cb(error);
  return true;
}

bool FakeAdService::close_form(const std::string& error) {
  if (form_waiting.empty()) return false;
  auto cb = take_front(form_waiting);
  if (cb) cb(error);
  return true;
}

bool FakeAdService::finish_init() {
  if (init_waiting.empty()) return false;
  auto cb = take_front(init_waiting);
  if (cb) cb();
  return true;
}

std::shared_ptr<FakeAdService::Ad> FakeAdService::fill() {
  if (load_waiting.empty()) return nullptr;
  auto [unit, cb] = take_front(load_waiting);
  auto ad = std::make_shared<Ad>(unit);
  if (cb) cb(ad, "");
  // The same object the callback received, so the test can go on to earn, dismiss or fail it.
  return ad;
}

bool FakeAdService::fail_load(const std::string& message) {
  if (load_waiting.empty()) return false;
  auto [unit, cb] = take_front(load_waiting);
  if (cb) cb(nullptr, message);
  return true;
}

}  // namespace qv
