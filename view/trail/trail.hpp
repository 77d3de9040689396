#pragma once
// Room trail/: the trail run on the squad battle screen: its controller, its drawing, its arena dressing.
// The trail run on the squad battle screen. Offline it owns the run and
// drives it beside the device's battle; online it mirrors the match server's
// run into a local copy it never steps and sends the player's choices. It
// plays the run's cues, runs the adverts that reroll, revive or double, and
// ends the screen with the trail result. Painting is in trail_draw.cpp; the
// 3D dressing of the ground sits behind TrailArenaApi.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "platform/geom/types.hpp"
#include "sim/trail_run.hpp"
#include "view/trail/trail_arena_api.hpp"
#include "view/guided/tutorial.hpp"

namespace qv {

class NetClient;

class Trail : public Tutorial {
 public:
  static constexpr int STAGES = TrailRun::STAGES;
  static constexpr auto CAMPS = TrailRun::CAMPS;
  static constexpr auto MULT = TrailRun::MULT;
  static constexpr double KEEP_IF_LOST = TrailRun::KEEP_IF_LOST;
  static constexpr int CAGE_STAGE = TrailRun::CAGE_STAGE;
  static constexpr int RAID_STAGE = TrailRun::RAID_STAGE;
  static constexpr auto CHAPTERS = TrailRun::CHAPTERS;
  static constexpr auto BLESS = TrailRun::BLESS;
  static constexpr auto CURSES = TrailRun::CURSES;
  static constexpr auto SPECIAL = TrailRun::SPECIAL;
  static constexpr double SURVIVE_SECONDS = TrailRun::SURVIVE_SECONDS;
  static constexpr double TREASURE_SECONDS = TrailRun::TREASURE_SECONDS;
  static constexpr double AD_TIME = 2.2;       // the test-advert panel
  static constexpr double CARD_TIME = 2.4;     // the boss title card
  static constexpr double ASK_GIVE_UP = 4.0;   // a choice without an answer
  static constexpr double CLOCK_SLACK = 0.6;   // local clocks kept within this of the server's
  static constexpr double PRESS_BUMP = 0.12;

  Trail(MatchView& screen, Json cfg);
  ~Trail() override;

  std::unique_ptr<TrailRun> run;
  Json cfg;
  const TrailRun::Chapter* chapter = &TrailRun::CHAPTERS[0];
  std::unique_ptr<TrailArenaApi> arena;

  bool doubled = false;
  double ad_t = -1.0;
  std::string ad_ticket;
  std::string ad_for;
  bool ad_real = false;
  // Held weakly by the advert's answer: the trail may be gone when it comes.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);

  std::map<std::string, double, std::less<>> _pressed;
  std::map<std::string, Rect, std::less<>> _rects;
  bool _result_sent = false;
  double _card = -1.0;
  int _speed_n = 0;

  bool online = false;
  NetClient* net = nullptr;
  bool practice = false;
  int _seen_n = 0;
  std::string _asked;
  double _asked_t = 0.0;
  bool _done_sent = false;
  double _done_t = 0.0;
  Json paid = Json::object();  // {} until the server's payment answer comes
  double choice_rtt = 0.0;
  int choices_answered = 0;
  // Each answered choice's seconds from sent to the server's word, in order.
  std::vector<double> choice_times;

  // ---- read-through of the run
  int stage() const { return run->stage; }
  const std::string& state() const { return run->state; }
  double state_t() const { return run->state_t; }
  int camps_passed() const { return run->camps_passed; }
  const std::string& outcome() const { return run->outcome; }
  int payout() const { return run->payout; }
  int bag() const { return run->bag(); }
  double mult() const { return run->mult(); }
  double ring() const override { return run->ring(); }

  // ---- the controller interface
  std::string name() const override { return "trail"; }
  bool busy() const override { return false; }
  // Everything, but the event line while the offer, the camp or the fall
  // puts its own title where the line stands (the stage bar tells the stage).
  bool allows(std::string_view what) const override;
  bool wants_events() const override { return !online; }
  void update(double dt) override;
  void event(const Sim::Event& e) override;
  bool has_target() const override { return false; }
  Vec2 target() const override { return {}; }
  bool tap(MatchHudApi& hud, Vec2 pos) override;
  void draw(Canvas& c) override;
  void finish() override;

  void press(std::string_view key);
  Json result() const;
  // Whether an advert can be offered at all: a service on the device, or the
  // test panel (debug and test builds, or forced by the developer flag).
  static bool ads_offered();
  // The advert service is there (not the test panel).
  static bool ads_real();
  // "#RRGGBB", white when it doesn't read (cue and table colours).
  static Color hex_colour(std::string_view s);
  // The link panel's "later": the server's word on the loot comes later.
  void link_later();
  // A cue played as the screen shows it.
  void _cue(const Json& c);

 private:
  void _sync();
  void _net_update(double dt);
  void _net_hand();
  void _ask(const Json& a, std::string_view key);
  void _ad(std::string_view why);
  void _ad_done();
  void _press_offline(std::string_view key);
  void _press_online(std::string_view key);
  bool _pick_ready() const;
  bool _link_ended() const;
  std::string _text(const Json& c) const;
  // Painters (trail_draw.cpp).
  bool _btn(Canvas& c, std::string_view key, const Rect& r, Color col, std::string_view text, int px = 26);
  void _dim(Canvas& c, double a);
  void _draw_top(Canvas& c);
  void _draw_clock(Canvas& c);
  void _draw_card(Canvas& c);
  void _draw_boons(Canvas& c);
  void _draw_camp(Canvas& c);
  void _draw_down(Canvas& c);
  void _draw_end(Canvas& c);
  void _draw_ad(Canvas& c);
  std::string _freed_note() const;
  std::string _boss_name() const;
};

}  // namespace qv
