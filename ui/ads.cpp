/*
 * Runs rewarded adverts from consent to reward. start() settles consent, _wake() initializes the
 * service, and _load() then keeps up to one advert waiting per place, with a backend ticket where
 * the place has a purpose. show() takes that advert, mutes the sound and hands it over; finish()
 * restores the sound, asks for the next advert and reports whether the reward was earned. All
 * state is static, and service callbacks that change it first check the generation they started in
 * or reach their run through a weak pointer, so _reset() can cut them off.
 */
#include "ui/ads.hpp"

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/backend.hpp"
#include "ui/ad_units.hpp"

namespace qv {

const Ads::Table Ads::PURPOSE = {{"double_bag", "trail_double"}, {"extra_try", "mini_try"}};

Json Ads::project = Json::object();
#ifdef NDEBUG
bool Ads::debug_build = false;
#else
bool Ads::debug_build = true;
#endif
AdService* Ads::service = nullptr;
Ads::MasterMute Ads::master_mute;
bool Ads::forced = false;
bool Ads::privacy_test = false;

bool Ads::started = false;
bool Ads::waking = false;
bool Ads::awake = false;
bool Ads::showing = false;
std::string Ads::last_ticket;
std::map<std::string, std::shared_ptr<RewardedAd>, std::less<>> Ads::loaded;
std::set<std::string, std::less<>> Ads::loading;
// Earliest time, in now_ms() milliseconds, for another try at a place; written only when a load
// fails.
std::map<std::string, int64_t, std::less<>> Ads::next_load;
// Three states per place: no entry means nothing asked, an empty string means a request is under
// way, other text is a ticket ready for an advert.
Ads::Table Ads::tickets;

namespace {

// One advert on screen. Its callbacks hold it, so it lives until one fires.
struct ShowRun {
  std::string place;
  Ads::Done done;
  std::shared_ptr<RewardedAd> ad;
  bool earned = false;
  bool finished = false;
  bool was_muted = false;
  // Set by whichever comes first, finish() or app_resumed(), so the sound is restored once and a
  // later mute change is not overwritten.
  bool mute_restored = false;
  uint64_t generation = 0;
};

// The owning reference to the run on screen. The advert's callbacks hold it weakly, so dropping
// this one lets the run go.
std::shared_ptr<ShowRun> g_run;
// Callbacks from before a reset belong to another run and are ignored.
uint64_t g_generation = 0;

bool master_is_muted() { return Ads::master_mute.get ? Ads::master_mute.get() : false; }
void mute_master(bool m) {
  if (Ads::master_mute.set) Ads::master_mute.set(m);
}

// Ends a run once, however many closing callbacks arrive. The shared state is cleared and the next
// load requested before done is called, so done may itself call show().
void finish(const std::shared_ptr<ShowRun>& run) {
  if (run->finished) return;
  run->finished = true;
  if (run->generation != g_generation) return;
  if (g_run == run) {
    Ads::showing = false;
    g_run.reset();
  }
  if (!run->mute_restored) {
    run->mute_restored = true;
    mute_master(run->was_muted);
  }
  // Keep the advert alive until this callback has returned.
  std::shared_ptr<RewardedAd> ad = std::move(run->ad);
  if (ad) ad->destroy();
  Analytics::log_event("ad_watched", {{"place", run->place}, {"earned", run->earned}});
  Ads::_load(run->place);
  Ads::Done done = std::move(run->done);
  if (done) done(run->earned);
}

}  // namespace

AdService& Ads::svc() { return service ? *service : AdService::desktop(); }

int64_t Ads::now_ms() { return clock::mono_usec() / 1000; }

bool Ads::live() { return json_bool(project, "talvek/ads_live", false) && !debug_build; }

bool Ads::switched_on() { return forced || json_bool(project, "talvek/ads_on", false); }

bool Ads::available() {
  const std::string os = AdUnits::os();
  return switched_on() && (os == "android" || os == "ios") && svc().present();
}

void Ads::start() {
  if (started || !available()) return;
  // Set before the consent answer arrives, so a second start() meanwhile does nothing.
  started = true;
  const uint64_t gen = g_generation;
  // Failed or not, each path of the current generation ends in _wake(): an update error or a form
  // that does not load is logged and the service is still initialized.
  svc().update_consent([gen](const std::string& error) {
    if (gen != g_generation) return;
    AdService& s = svc();
    if (!error.empty()) log::f("ADS", "consent update failed: %s", error);
    if (error.empty() && s.consent_form_available() &&
        s.consent_status() == AdService::Consent::required) {
      s.load_consent_form([gen](const std::string& load_error) {
        if (gen != g_generation) return;
        if (!load_error.empty()) {
          log::f("ADS", "consent form not loaded: %s", load_error);
          _wake();
          return;
        }
        svc().show_consent_form([gen](const std::string&) {
          if (gen == g_generation) _wake();
        });
      });
      return;
    }
    _wake();
  });
}

void Ads::_wake() {
  if (waking) return;
  waking = true;
  const uint64_t gen = g_generation;
  svc().initialize([gen] {
    if (gen != g_generation) return;
    awake = true;
    for (auto place : PLACES) _load(place);
  });
}

void Ads::_load(std::string_view place) {
  if (!available() || !awake) return;
  // One advert per place: a waiting one or a request under way makes this call do nothing.
  if (loaded.count(place) || loading.count(place)) return;
  auto next = next_load.find(place);
  // No timer retries a failed load. The place is tried again when something calls _load() after
  // this time, such as a tap on it.
  if (next != next_load.end() && now_ms() < next->second) return;
  const bool real = live();
  const std::string unit = AdUnits::unit(place, !real);
  if (unit.empty()) return;
  const std::string p(place);
  // Marked before the request, so an answer given from inside the call finds the mark to remove.
  loading.insert(p);
  const uint64_t gen = g_generation;
  svc().load_rewarded(unit, [gen, p, real](std::shared_ptr<RewardedAd> ad, const std::string& error) {
    if (gen != g_generation) return;
    loading.erase(p);
    if (ad) {
      loaded[p] = std::move(ad);
      _ticket(p);
      log::f("ADS", "ready for %s (%s)", p, real ? "real" : "network test ad");
    } else {
      next_load[p] = now_ms() + RETRY_MS;
      log::f("ADS", "no ad for %s: %s", p, error);
    }
  });
}

void Ads::_ticket(std::string_view place) {
  auto purpose = PURPOSE.find(place);
  // The empty "under way" entry counts too, so a place has at most one ticket request or unused
  // ticket.
  if (purpose == PURPOSE.end() || tickets.count(place)) return;
  if (!Backend::me || Backend::me->user_id().empty()) return;
  const std::string p(place);
  tickets[p] = "";
  const uint64_t gen = g_generation;
  Backend::me->social(Json{{"do", "ad_ticket"}, {"purpose", purpose->second}}, false,
                      [gen, p](const Json& answer) {
                        if (gen != g_generation) return;
                        std::string t = json_str(json_obj(answer, "result"), "ticket");
                        auto it = tickets.find(p);
                        if (t.empty()) {
                          // Only the fetching mark goes; the next loaded advert asks again.
                          if (it != tickets.end() && it->second.empty()) tickets.erase(it);
                        } else {
                          tickets[p] = std::move(t);
                        }
                      });
}

bool Ads::privacy_needed() {
  if (privacy_test) return true;
  return available() && svc().privacy_status() == AdService::Privacy::required;
}

void Ads::privacy_open() {
  if (!available()) return;
  svc().show_privacy_form([](const std::string& error) {
    if (!error.empty()) log::f("ADS", "privacy options: %s", error);
  });
}

bool Ads::ready(std::string_view place) { return loaded.count(place) > 0; }

// True means the advert was handed to the service and done waits for its end. On false, done is
// never called; a tap with no advert waiting also tries to load one.
bool Ads::show(std::string_view place, Done done) {
  if (showing) return false;
  auto it = loaded.find(place);
  const bool has = it != loaded.end();
  Analytics::log_event("ad_tap", {{"place", std::string(place)}, {"ready", has}});
  if (!has) {
    _load(place);
    return false;
  }
  auto run = std::make_shared<ShowRun>();
  run->place = std::string(place);
  run->generation = g_generation;
  run->done = std::move(done);
  run->ad = std::move(it->second);
  loaded.erase(it);
  showing = true;
  g_run = run;
  // Read before muting, so a player who had the sound off still has it off afterwards.
  run->was_muted = master_is_muted();
  mute_master(true);

  // A ticket still being fetched stays marked: when it comes, it is the next
  // advert's.
  last_ticket.clear();
  // A ticket serves one advert: it leaves the table here, and the next loaded advert can ask for
  // another.
  if (auto t = tickets.find(place); t != tickets.end() && !t->second.empty()) {
    last_ticket = t->second;
    tickets.erase(t);
  }
  if (!last_ticket.empty()) run->ad->set_verification(Backend::current_user(), last_ticket);

  // The advert's callbacks see the run weakly: the run holds the advert, and
  // an advert that never calls back must not keep both alive after a reset.
  const std::weak_ptr<ShowRun> weak = run;
  run->ad->set_callbacks(
      [weak] {
        if (auto r = weak.lock()) finish(r);
      },
      [weak](const std::string& message) {
        if (auto r = weak.lock()) {
          log::f("ADS", "advert for %s did not show: %s", r->place, message);
          finish(r);
        }
      });
  // Hold our own reference: the service may fire a callback from inside show.
  std::shared_ptr<RewardedAd> ad = run->ad;
  ad->show([weak] {
    // Earning only sets the flag; done hears of it when the advert closes and finish() runs.
    if (auto r = weak.lock()) r->earned = true;
  });
  return true;
}

void Ads::app_resumed() {
  // Only the sound is restored. The run stays current and showing stays true, so a late callback
  // can still finish it and pay the reward.
  if (!showing || !g_run || g_run->mute_restored) return;
  g_run->mute_restored = true;
  mute_master(g_run->was_muted);
  log::line("ADS", "back from an advert without its callback; sound restored");
}

void Ads::_reset() {
  // Answers still on their way carry the old number: a load begun in generation 0 that answers
  // when this is 1 returns without touching the cleared tables.
  ++g_generation;
  g_run.reset();
  started = waking = awake = showing = false;
  last_ticket.clear();
  loaded.clear();
  loading.clear();
  next_load.clear();
  tickets.clear();
}

}  // namespace qv
