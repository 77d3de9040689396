#pragma once
// The phone advertising service (rewarded adverts with its consent and
// privacy-options forms) behind a small interface. Desktop and web builds
// have no such service: AdService::desktop() says so and answers every call
// at once with an error. Tests script FakeAdService.
//
// Everything runs on the main frame loop: callbacks arrive there. A service
// keeps each callback it is handed until it has fired; each fires once.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// One loaded rewarded advert.
class RewardedAd {
 public:
  using Closed = std::function<void()>;
  using Failed = std::function<void(const std::string& message)>;
  using Earned = std::function<void()>;

  virtual ~RewardedAd();

  // Full-screen callbacks: one of them fires when the advert leaves the screen.
  void set_callbacks(Closed on_dismissed, Failed on_failed_to_show);
  // Server-side reward verification: set before show.
  virtual void set_verification(const std::string& user_id, const std::string& custom_data) = 0;
  // Shows the advert; on_earned fires if the player earned the reward,
  // before the dismissal.
  virtual void show(Earned on_earned) = 0;
  // Releases it after it was shown.
  virtual void destroy() = 0;

 protected:
  // For implementations: fire a callback. The callback is copied first, so
  // the advert may be released from inside it.
  void fire_dismissed();
  void fire_failed(const std::string& message);

 private:
  Closed on_dismissed_;
  Failed on_failed_;
};

class AdService {
 public:
  enum class Consent { unknown, not_required, required, obtained };
  enum class Privacy { unknown, not_required, required };

  using Done = std::function<void(const std::string& error)>;  // "" on success
  using Loaded = std::function<void(std::shared_ptr<RewardedAd> ad, const std::string& error)>;

  virtual ~AdService();

  // Whether the service is in this build.
  virtual bool present() const = 0;
  // Consent information update with default request parameters: calls back
  // once, on success or on error.
  virtual void update_consent(Done done) = 0;
  virtual bool consent_form_available() const = 0;
  virtual Consent consent_status() const = 0;
  // Loads the consent form (done with "" or an error); showing it calls back
  // when the player closes it, with or without an error.
  virtual void load_consent_form(Done done) = 0;
  virtual void show_consent_form(Done closed) = 0;
  virtual Privacy privacy_status() const = 0;
  virtual void show_privacy_form(Done closed) = 0;
  // Initialises the service; the listener fires once adverts can be loaded.
  virtual void initialize(std::function<void()> done) = 0;
  // Loads a rewarded advert for a unit id with a default request: gives the
  // advert, or null and an error message.
  virtual void load_rewarded(const std::string& unit, Loaded done) = 0;

  // The stand-in of builds without the service.
  static AdService& desktop();
};

// A scriptable service for tests: it records every request and keeps its
// callback until the test answers it.
class FakeAdService : public AdService {
 public:
  class Ad : public RewardedAd {
   public:
    explicit Ad(std::string unit) : unit(std::move(unit)) {}
    void set_verification(const std::string& user_id, const std::string& custom_data) override;
    void show(Earned on_earned) override;
    void destroy() override { destroyed = true; }

    // Test side: what happens on screen.
    void earn();
    void dismiss() { fire_dismissed(); }
    void fail_to_show(const std::string& message) { fire_failed(message); }

    std::string unit;
    std::string verify_user, verify_data;
    bool verified = false;
    bool shown = false;
    bool destroyed = false;

   private:
    Earned on_earned_;
  };

  bool present() const override { return is_present; }
  void update_consent(Done done) override;
  bool consent_form_available() const override { return form_available; }
  Consent consent_status() const override { return consent; }
  void load_consent_form(Done done) override;
  void show_consent_form(Done closed) override;
  Privacy privacy_status() const override { return privacy; }
  void show_privacy_form(Done closed) override;
  void initialize(std::function<void()> done) override;
  void load_rewarded(const std::string& unit, Loaded done) override;

  // Answers the oldest waiting request of each kind; false when none waits.
  bool answer_consent(const std::string& error = "");
  bool answer_form_load(const std::string& error = "");
  bool close_form(const std::string& error = "");
  bool finish_init();
  // Fills the oldest waiting load with an advert (returned) or fails it.
  std::shared_ptr<Ad> fill();
  bool fail_load(const std::string& message);

  bool is_present = true;
  bool form_available = false;
  Consent consent = Consent::not_required;
  Privacy privacy = Privacy::not_required;

  int consent_updates = 0;
  int form_loads = 0;
  int forms_shown = 0;
  int privacy_forms_shown = 0;
  int inits = 0;
  std::vector<std::string> load_requests;  // unit ids, in order

  std::deque<Done> consent_waiting, form_load_waiting, form_waiting;
  std::deque<std::function<void()>> init_waiting;
  std::deque<std::pair<std::string, Loaded>> load_waiting;
};

}  // namespace qv
