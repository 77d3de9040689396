// The heads-up layer headless: injected touches and keys against a real
// local battle, the records' caps and lives, the results' once-only
// recording, and what the recording canvas shows.
#include "core/qmath.hpp"
#include "view/battle/hud.hpp"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

#include "game/profile.hpp"
#include "net/net_client.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/input/input.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "ui/league_col.hpp"
#include "ui/settings.hpp"
#include "view/art/unit_view.hpp"
#include "view/battle/match_harness.hpp"

namespace qv {
namespace {

struct HudBattle {
  MatchHarness h;
  std::shared_ptr<Hud> hud = std::make_shared<Hud>();
  explicit HudBattle(const Json& settings = Json::object()) : h(settings) { h.mv->hud = hud; }
  Sim::Squad& me() { return *h.mv->me(); }
  // Set up, then play on until the go and the first card is taken.
  void to_play() {
    h.start();
    h.run_to_go();
    if (me().pending) hud->_choose(0);
    h.run(2);
  }
  // Set up and run to the first card choice, its cards fully in; false when none is offered.
  bool to_card_choice() {
    h.start();
    h.run_to_go();
    hud->_cards_t = 1.0;
    return me().pending.has_value();
  }
  void tap(Vec2 p, int64_t finger = 5) {
    hud->_touch_down(finger, p);
    hud->_touch_up(finger, p);
  }
};

InputEvent key_event(int scan, bool down, int keycode) {
  InputEvent e;
  e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
  e.key = keycode;
  e.scan = scan;
  return e;
}

TEST(Hud, IntroTapsSkipOnlyLocallyAndOnlyAfterHalfASecond) {
  struct Case {
    double after;
    bool online;
    bool skips;
  };
  for (const Case& k : {Case{0.3, false, false}, Case{1.0, false, true}, Case{1.0, true, false}}) {
    SCOPED_TRACE(k.after);
    HudBattle b;
    b.h.mv->intro = true;
    b.h.start();
    ASSERT_GT(b.h.mv->intro_left, 0.0);
    b.h.run(int(k.after * 60));
    NetClient link("ws://127.0.0.1:1/", Json::object());
    if (k.online) b.h.mv->net = &link;
    const double before = b.h.mv->intro_left;
    b.tap({640, 360});
    b.h.mv->net = nullptr;
    if (k.skips) {
      EXPECT_LE(b.h.mv->intro_left, 0.25);
    }
    else EXPECT_DOUBLE_EQ(b.h.mv->intro_left, before);
    EXPECT_EQ(b.hud->_joy_touch, -1);
  }
}

TEST(Hud, PowerButtonsSwallowPressesWhenCoolingOrEmpty) {
  HudBattle b;
  b.to_play();
  Sim::Squad& me = b.me();
  me.power_cd = 30.0;  // cooling
  const int64_t shots = me.stat_powers;
  b.hud->_touch_down(1, b.hud->_power_centre() + Vec2(40, 0));
  EXPECT_EQ(b.hud->_joy_touch, -1) << "a cooling power's press must not start the stick";
  EXPECT_FALSE(b.hud->aiming());
  b.hud->_touch_up(1, {});
  // No second captain: the 64 px circle still takes the press, though nothing is drawn.
  ASSERT_FALSE(me.captain2);
  b.hud->_touch_down(2, b.hud->_power2_centre() + Vec2(0, 60));
  EXPECT_EQ(b.hud->_joy_touch, -1);
  b.hud->_touch_up(2, {});
  // Just outside it the stick starts.
  b.hud->_touch_down(3, b.hud->_power2_centre() + Vec2(-66, 0));
  EXPECT_EQ(b.hud->_joy_touch, 3);
  EXPECT_EQ(me.stat_powers, shots);
}

// The first pick made an aimed-power fighter the captain, its power ready.
void aimed_captain(HudBattle& b) {
  b.h.start();
  b.h.run_to_go();
  ASSERT_TRUE(b.me().pending);
  for (const UnitDef& d : Defs::UNITS)
    if (d.power.aimed) {
      b.me().pending->options = {std::string(d.id)};
      break;
    }
  b.hud->_choose(0);
  b.h.run(2);
  b.me().power_cd = 0.0;
  b.h.run(1);
  ASSERT_TRUE(b.h.mv->sim->power_ready(b.me(), 0));
  ASSERT_TRUE(b.h.mv->sim->power_def(b.me(), 0).aimed);
}

TEST(Hud, AimIsMeasuredFromTheButtonCentre) {
  struct Case {
    Vec2 drag;  // from the button's centre; zero: never dragged
    bool aimed;
  };
  for (const Case& k : {Case{{0, 0}, false}, Case{{18, 8}, false}, Case{{0, -60}, true}}) {
    HudBattle b;
    aimed_captain(b);
    const Vec2 c = b.hud->_power_centre();
    b.hud->_touch_down(3, c + Vec2(30, 30));  // lands off centre
    ASSERT_TRUE(b.hud->aiming());
    if (k.drag.length() > 0) b.hud->_touch_move(3, c + k.drag);
    if (k.aimed) {
      EXPECT_NEAR(b.hud->aim_vec().y, -0.6, 1e-5);
    }
    else EXPECT_LE(b.hud->aim_vec().length(), 0.2);
    const double cd = b.me().power_cd;
    b.hud->_touch_up(3, {});
    EXPECT_FALSE(b.hud->aiming());
    b.h.run(1);
    EXPECT_GT(b.me().power_cd, cd) << "released, the power is used either way";
  }
}

TEST(Hud, APowerPressLeavesTheBigMapOpen) {
  HudBattle b;
  aimed_captain(b);
  b.hud->big_map = true;
  b.hud->_touch_down(3, b.hud->_power_centre());
  EXPECT_TRUE(b.hud->big_map);
  b.hud->_touch_up(3, {});
  b.tap({640, 400});
  EXPECT_FALSE(b.hud->big_map) << "any other press closes it";
  b.tap(b.hud->_minimap_rect().center());
  EXPECT_TRUE(b.hud->big_map);
}

TEST(Hud, StickDeadZoneAndDraggedOrigin) {
  HudBattle b;
  b.to_play();
  const Vec2 at(500, 500);
  b.hud->_touch_down(7, at);
  b.hud->_touch_move(7, at + Vec2(15, 0));
  EXPECT_EQ(b.hud->move_dir().length(), 0.0) << "15 px lies in the dead zone";
  b.hud->_touch_move(7, at + Vec2(300, 0));
  EXPECT_NEAR(b.hud->move_dir().length(), 1.0, 1e-5);
  EXPECT_NEAR(b.hud->joy_origin.x, 500 + 300 - Hud::JOY_R, 1e-3);
  b.hud->_touch_up(7, {});
  EXPECT_EQ(b.hud->move_dir().length(), 0.0);
}

TEST(Hud, LayoutFollowsHandednessNeverLanguage) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    {
      HudBattle b(Json{{"lefty", true}});
      b.h.start();
      const float w = b.hud->size().x;
      EXPECT_FLOAT_EQ(b.hud->_turbo_centre().x, 138);
      EXPECT_FLOAT_EQ(b.hud->_joy_home().x, w - 176);
    }
    {
      HudBattle b;
      b.h.start();
      const float w = b.hud->size().x;
      EXPECT_FLOAT_EQ(b.hud->_turbo_centre().x, w - 138);
      EXPECT_FLOAT_EQ(b.hud->_joy_home().x, 176);
      EXPECT_FLOAT_EQ(b.hud->_power_centre().x, w - 304);
    }
  }
  T::set_lang("en");
}

// A controller that allows nothing: the reroll button is gone, the key is not.
class Strict : public MatchController {
 public:
  bool allows(std::string_view) const override { return false; }
};

TEST(Hud, KeysGoByPhysicalPositionAndSkipPermissions) {
  HudBattle b;
  b.h.mv->make_controller = [](MatchView&) { return std::make_unique<Strict>(); };
  b.h.start();
  for (int i = 0; i < 600 && !b.me().pending; ++i) b.h.run(1);
  ASSERT_TRUE(b.me().pending);
  const int rerolls = b.me().rerolls;
  b.tap(b.hud->_reroll_rect().center());
  EXPECT_EQ(b.me().rerolls, rerolls) << "the button is not offered";
  // R on an Arabic layout: the keycode is the Arabic letter, the position is R.
  b.hud->event(key_event(Hud::Scan::R, true, 0x0642));
  EXPECT_EQ(b.me().rerolls, rerolls - 1);
  // W held steers up whatever letter the layout gives it.
  b.hud->event(key_event(Hud::Scan::W, true, 0x0635));
  b.h.run(1);
  EXPECT_NEAR(b.hud->move_dir().y, -1.0, 1e-6);
  b.hud->event(key_event(Hud::Scan::W, false, 0x0635));
  b.h.run(1);
  EXPECT_EQ(b.hud->move_dir().length(), 0.0);
}

TEST(Hud, MouseIsFingerZero) {
  HudBattle b;
  b.to_play();
  InputEvent e;
  e.kind = InputEvent::Kind::MouseDown;
  e.id = 1;
  e.pos = {400, 400};
  b.hud->event(e);
  EXPECT_EQ(b.hud->_joy_touch, 0);
  e.kind = InputEvent::Kind::MouseMove;
  e.pos = {400, 300};
  b.hud->event(e);
  EXPECT_NEAR(b.hud->move_dir().y, -1.0, 1e-6);
  e.kind = InputEvent::Kind::MouseUp;
  b.hud->event(e);
  EXPECT_EQ(b.hud->_joy_touch, -1);
}

TEST(Hud, LostLinkPanelAfterFourTenthsOfASecond) {
  HudBattle b;
  b.to_play();
  b.hud->link_test = Hud::Link{true, "rejoining", 0.3, "", false, false};
  EXPECT_FALSE(b.hud->link_down());
  b.hud->_touch_down(4, {500, 500});
  EXPECT_EQ(b.hud->_joy_touch, 4) << "play goes on while the rejoin is short";
  b.hud->_touch_up(4, {});
  b.hud->link_test->rejoin = 0.5;
  EXPECT_TRUE(b.hud->link_down());
  int left = 0;
  b.h.mv->back_to_menu.connect([&] { ++left; });
  b.tap(b.hud->_lost_rect().center());
  EXPECT_EQ(b.hud->_joy_touch, -1);
  EXPECT_EQ(left, 0) << "the button exists only once the link has failed";
  b.hud->link_test->state = "failed";
  b.tap(b.hud->_lost_rect().center());
  EXPECT_EQ(left, 1);
}

// The match is gone when a return is refused: the panel says so without
// promising a result (a match lost with a restarted server has none), and its
// lines stay inside the panel in both languages.
TEST(Hud, LostMatchLineKeepsToItsPanelAndPromisesNothing) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    HudBattle b;
    b.to_play();
    b.hud->link_test = Hud::Link{true, "failed", 0.0, "match_over", true, false};
    RecordingCanvas c;
    b.hud->draw(c, {1280, 720});
    const Rect panel(1280 / 2 - 340, 720 / 2 - 125, 680, 250);
    std::string said;
    for (const DrawItem* d : c.of(DrawItem::Kind::Text)) {
      if (!panel.contains(d->bounds.center())) continue;
      if (d->text == T::t("menu")) continue;
      said += d->text + " ";
      EXPECT_GE(d->bounds.x, panel.x + 24) << d->text;
      EXPECT_LE(d->bounds.right(), panel.right() - 24) << d->text;
      EXPECT_GE(d->px, 20) << d->text;
    }
    EXPECT_FALSE(said.empty());
    EXPECT_EQ(said.find(lang == std::string("en") ? "will be counted" : "وستُحتسب نتيجتك"), std::string::npos) << said;
  }
  T::set_lang("en");
}

TEST(Hud, RecordsKeepTheirCaps) {
  HudBattle b;
  b.h.start();
  for (int i = 0; i < 60; ++i) b.hud->damage_number({0, 1, 0}, i, false);
  b.hud->damage_number({0, 1, 0}, 999, true);
  EXPECT_EQ(b.hud->numbers.size(), Hud::DAMAGE_MAX);
  EXPECT_EQ(b.hud->numbers.back().amount, 59) << "damage on the player's own squad is never shown";
  for (int i = 0; i < 5; ++i) b.hud->feed("line " + std::to_string(i));
  ASSERT_EQ(b.hud->feeds.size(), Hud::FEED_MAX);
  EXPECT_EQ(b.hud->feeds.front().text, "line 2");
  for (int i = 0; i < 40; ++i) b.hud->collected("gem", {0, 0, 0});
  EXPECT_EQ(b.hud->flies.size(), Hud::FLY_MAX);
  b.hud->collected("key", {0, 0, 0});
  EXPECT_EQ(b.hud->flies.size(), Hud::FLY_MAX);
  {
    // In a trail run both fly to the bag, which stands in for the plates.
    HudBattle t;
    t.h.mv->trail = Json{{"chapter", 1}};
    t.h.start();
    t.hud->collected("coin", {0, 0, 0});
    t.hud->collected("gem", {0, 0, 0});
    ASSERT_EQ(t.hud->flies.size(), 2u);
    for (const Hud::Fly& f : t.hud->flies) {
      EXPECT_TRUE(Hud::trail_bag(t.hud->size()).contains(f.to));
      EXPECT_EQ(f.to, Hud::trail_bag_coin(t.hud->size()));
    }
  }
  b.h.run(60);
  EXPECT_TRUE(b.hud->numbers.empty());
  EXPECT_TRUE(b.hud->flies.empty());
  EXPECT_GE(b.hud->_bumps.count("gem"), 1u);
}

TEST(Hud, FacesAndChipsAndLeagueColours) {
  EXPECT_EQ(Hud::face_index("a"), int(0xe40c292cu % 12));
  EXPECT_EQ(Hud::face_id("a"), Defs::UNITS.at(4).id);
  EXPECT_EQ(Hud::chip_value(2.5), 3);
  EXPECT_EQ(Hud::chip_value(-2.5), -3);
  EXPECT_EQ(Hud::chip_value(2.49), 2);
  EXPECT_EQ(league_col("gold"), Color::rgb(0xFFC531));
  EXPECT_EQ(league_col(""), Color::rgb(0xC9D0D8));
  EXPECT_EQ(league_col("wood"), Color::rgb(0xC9D0D8));
}

TEST(Hud, CanvasShowsCardsCooldownAndRanking) {
  HudBattle b;
  b.h.start();
  b.h.run_to_go();
  ASSERT_TRUE(b.me().pending);
  RecordingCanvas c;
  b.hud->draw(c, {1280, 720});
  EXPECT_FALSE(c.texts(T::t("pick_first")).empty());
  b.hud->_choose(0);
  b.h.run(2);
  // Cooldown: 3.2 s shows "4".
  b.me().power_cd = 3.2;
  c.clear();
  b.hud->draw(c, {1280, 720});
  ASSERT_FALSE(b.h.mv->sim->power_def(b.me(), 0).empty());
  EXPECT_FALSE(c.texts("4").empty());
  EXPECT_FALSE(c.texts(T::t("you")).empty());
}

// The order is kept between frames, so it must follow every change the
// ranking reads: a squad's gems and a squad knocked out.
TEST(Hud, TheKeptRankingFollowsGemsAndKnockOuts) {
  HudBattle b;
  b.to_play();
  Sim& sim = *b.h.mv->sim;
  ASSERT_GE(sim.squads.size(), 3u);
  EXPECT_EQ(b.hud->_rank(), sim.ranking());
  const int last = b.hud->_rank().back();
  sim.squads[std::size_t(last)]->gems += 50;
  EXPECT_EQ(b.hud->_rank().front(), last);
  const int first = b.hud->_rank()[1];
  sim._bust(*sim.squads[std::size_t(first)]);
  EXPECT_EQ(b.hud->_rank(), sim.ranking());
  EXPECT_EQ(b.hud->_rank().back(), first);
}

// Every fighter's trait sentence stays on the card's cream face, clear of
// its frame and of the trait badge beside it, in both languages.
TEST(Hud, EveryCardsTraitLinesKeepOffTheFrameAndTheBadge) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    HudBattle b;
    ASSERT_TRUE(b.to_card_choice());
    std::vector<std::string> ids;
    for (const auto& def : Defs::UNITS) ids.emplace_back(def.id);
    for (size_t first = 0; first < ids.size(); first += 3) {
      auto& options = b.me().pending->options;
      options.clear();
      for (size_t k = first; k < first + 3; ++k) options.push_back(ids[k % ids.size()]);
      RecordingCanvas c;
      b.hud->draw(c, {1280, 720});
      for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(options[size_t(i)]);
        const Rect r = b.hud->_card_rect(i);
        const float badge_x = T::arabic() ? r.x + 33 : r.right() - 33;
        int lines = 0;
        for (const DrawItem& it : c.items()) {
          // Below the name ribbon and above the stars, off the badge's
          // column (its pill): the trait sentence.
          const Vec2 m = it.bounds.center();
          if (it.kind != DrawItem::Kind::Text || m.x < r.x || m.x > r.right() || m.y < r.y + 176 ||
              m.y > r.bottom() - 44 || std::abs(m.x - badge_x) < 26)
            continue;
          ++lines;
          EXPECT_GE(it.bounds.x, r.x + 14) << it.text;
          EXPECT_LE(it.bounds.right(), r.right() - 14) << it.text;
          EXPECT_TRUE(it.bounds.right() < badge_x - 25 || it.bounds.x > badge_x + 25) << it.text;
        }
        EXPECT_GT(lines, 0);
      }
    }
  }
  T::set_lang("en");
}

TEST(Hud, TheCardChoiceHeaderSitsOnItsOwnPlate) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    HudBattle b;
    ASSERT_TRUE(b.to_card_choice());
    RecordingCanvas c;
    b.hud->draw(c, {1280, 720});
    const auto head = c.texts(T::t("pick_first"));
    ASSERT_FALSE(head.empty()) << lang;
    const Rect plate = b.hud->_pick_plate(T::t("pick_first"));
    EXPECT_TRUE(plate.contains(head.front()->bounds.center())) << lang;
    EXPECT_GE(head.front()->bounds.x, plate.x) << lang;
    EXPECT_LE(head.front()->bounds.right(), plate.right()) << lang;
    // Under the plate: the top item at its middle is the header or the plate, not the world.
    const DrawItem* top = c.top_at({plate.x + 8, plate.center().y});
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->kind == DrawItem::Kind::RoundBox || top->kind == DrawItem::Kind::NinePatch) << lang;
    EXPECT_GE(plate.y, b.hud->_reroll_rect().bottom()) << "clear of the reroll button";
    EXPECT_LE(plate.bottom(), b.hud->_card_rect(0).y - 20) << "clear of the timer bar";
  }
  T::set_lang("en");
}

TEST(Hud, TheNetworkLineIsTheDevelopersOnlyAndKeepsItsOrderInArabic) {
  const auto rates_item = [](const RecordingCanvas& c) -> const DrawItem* {
    for (const DrawItem& it : c.items())
      if (it.kind == DrawItem::Kind::Text && it.text.find("KB/s") != std::string::npos) return &it;
    return nullptr;
  };
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    HudBattle b;
    b.to_play();
    b.hud->link_test = Hud::Link{true, "playing", 0.0, "", true, false, 48.0, 1.5, 0.25};
    RecordingCanvas c;
    b.hud->draw(c, {1280, 720});
    EXPECT_EQ(rates_item(c), nullptr) << "no network line in play";
    Hud::net_overlay = true;
    c.clear();
    b.hud->draw(c, {1280, 720});
    Hud::net_overlay = false;
    const DrawItem* rates = rates_item(c);
    const auto ping = c.texts(T::f("hud_ping", 48));
    ASSERT_NE(rates, nullptr) << lang;
    ASSERT_FALSE(ping.empty()) << lang;
    // The rates are one left-to-right run of their own; the ping leads on the reading side.
    EXPECT_EQ(rates->text, "↓ 1.5 KB/s   ↑ 0.25 KB/s");
    if (std::string_view(lang) == "ar") EXPECT_GT(ping.front()->bounds.x, rates->bounds.right()) << lang;
    else EXPECT_LT(ping.front()->bounds.right(), rates->bounds.x) << lang;
    EXPECT_GT(rates->bounds.y, 600.0f) << "along the bottom edge, off the top right plates";
  }
  T::set_lang("en");
}


// ---- what keeps clear of what -----------------------------------------------

float gap_to_disc(const Rect& r, Vec2 c, float radius) {
  const Vec2 n{std::clamp(c.x, r.x, r.right()), std::clamp(c.y, r.y, r.bottom())};
  return (c - n).length() - radius;
}
bool overlap(const Rect& a, const Rect& b) { return !a.intersect(b).empty(); }
// The chests' price tags as drawn (their 120 × 54 boxes).
std::vector<const DrawItem*> price_tags(const RecordingCanvas& c) {
  std::vector<const DrawItem*> out;
  for (const DrawItem& it : c.items())
    if (it.kind == DrawItem::Kind::RoundBox && it.bounds.w == 120 && it.bounds.h == 54) out.push_back(&it);
  return out;
}
// How far `p` is from the box (0 inside it).
float gap_to(const Rect& r, Vec2 p) {
  const Vec2 n{std::clamp(p.x, r.x, r.right()), std::clamp(p.y, r.y, r.bottom())};
  return float((n - p).length());
}

// A world point on the battle plane whose screen point lands where `want`
// says; the squad's own spot when none does.
template <class F>
glm::vec3 world_where(HudBattle& b, float height, F want) {
  const Vec2 at = b.me().pos;
  for (float r = 0; r < 120; r += 1.0f)
    for (int k = 0; k < 64; ++k) {
      const float a = float(k) * m::TAU_F / 64;
      const glm::vec3 p(at.x + r * std::cos(a), height, at.y + r * std::sin(a));
      bool behind = false;
      const Vec2 s = b.hud->_screen(p, &behind);
      if (!behind && want(s)) return p;
    }
  return {at.x, height, at.y};
}

// The card row, its header's plate, the time bar and the reroll button stand
// apart, clear of the first power button's ring and the joystick, whichever
// hand and content width.
TEST(Hud, TheCardChoiceKeepsOffTheControlsAndItsPartsApart) {
  struct Case {
    bool lefty;
    Vec2 size;
  };
  for (const Case& k : {Case{false, {1280, 720}}, Case{true, {1280, 720}}, Case{false, {1600, 720}},
                        Case{true, {1600, 720}}, Case{false, {1280, 960}}}) {
    SCOPED_TRACE(testing::Message() << (k.lefty ? "lefty " : "") << k.size.x << "x" << k.size.y);
    HudBattle b(Json{{"lefty", k.lefty}});
    ASSERT_TRUE(b.to_card_choice());
    b.hud->set_size(k.size);
    const Rect plate = b.hud->_pick_plate(T::t("pick")), bar = b.hud->_timer_rect(), rr = b.hud->_reroll_rect();
    for (int i = 0; i < 3; ++i) {
      const Rect r = b.hud->_card_rect(i);
      EXPECT_GE(gap_to_disc(r, b.hud->_power_centre(), 74), 12) << "card " << i << " and the power ring";
      EXPECT_GE(gap_to_disc(r, b.hud->_power2_centre(), 0.74f * 74), 12) << "card " << i << " and the second ring";
      EXPECT_GE(gap_to_disc(r, b.hud->_joy_home(), Hud::JOY_R + 7), 12) << "card " << i << " and the joystick";
      EXPECT_GE(r.x, 0);
      EXPECT_LE(r.right(), k.size.x);
      EXPECT_LE(r.bottom(), k.size.y - 8);
    }
    EXPECT_GE(plate.y, rr.bottom() + 16) << "the header's plate and the reroll button";
    EXPECT_GE(bar.y, plate.bottom() + 6) << "the plate and the time bar";
    EXPECT_GE(b.hud->_card_rect(0).y, bar.bottom() + 6) << "the time bar and the cards";
    EXPECT_NEAR(plate.center().x, b.hud->_card_rect(1).center().x, 0.5f) << "the header over the middle card";
    EXPECT_NEAR(rr.center().x, b.hud->_card_rect(1).center().x, 0.5f);
  }
}

// A kill pop or a damage number whose point falls under the open card choice
// is not drawn: it would peek out around the header's plate and the cards.
TEST(Hud, PopsUnderTheOpenCardChoiceStayHidden) {
  HudBattle b;
  ASSERT_TRUE(b.to_card_choice());
  const Rect plate = b.hud->_pick_plate(T::t("pick_first"));
  const glm::vec3 at = world_where(b, 1.5f, [&](Vec2 s) { return plate.contains(s - Vec2(0.0f, 30.0f)); });
  b.hud->kill_pop(at, 1, Hud::RED);
  b.hud->damage_number(at, 42, false);
  RecordingCanvas c;
  b.hud->draw(c, {1280, 720});
  const Rect area = b.hud->_choice_area();
  ASSERT_FALSE(area.empty());
  EXPECT_TRUE(area.contains(plate.center()));
  for (const DrawItem& it : c.items()) {
    if (it.kind == DrawItem::Kind::Circle && it.color == Hud::RED) {
      EXPECT_FALSE(overlap(it.bounds, area)) << "kill pop";
    }
    if (it.kind == DrawItem::Kind::Text && it.text == "42") {
      EXPECT_FALSE(overlap(it.bounds, area)) << "damage number";
    }
  }
  // Once the choice is made the pop shows where it fell.
  b.hud->_choose(0);
  b.hud->kill_pop(at, 1, Hud::RED);
  c.clear();
  b.hud->draw(c, {1280, 720});
  EXPECT_TRUE(b.hud->_choice_area().empty());
  int pops = 0;
  for (const DrawItem& it : c.items()) pops += it.kind == DrawItem::Kind::Circle && it.color == Hud::RED;
  EXPECT_GT(pops, 0);
}

// The event line ("Gem rain! Hurry to the spot") stands on a plate clear of
// the ranking and the minimap; the event's pointer never crosses it, whether
// it points from the screen's edge or bobs over the spot; a chest's price tag
// never stands half behind the top bar's plates.
TEST(Hud, TheEventLineHasAPlateThePointersKeepOff) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    HudBattle b;
    b.to_play();
    const Vec2 size{1280, 720};
    b.hud->set_size(size);
    for (const char* key : {"ev_gem_rain", "ev_royal_chest", "ev_runner"}) {
      SCOPED_TRACE(key);
      b.hud->banner(std::string(T::t(key)), Color::rgb(0xC77DFF));
      b.hud->banner_now->age = 1.0;
      RecordingCanvas c;
      b.hud->draw(c, size);
      const Rect plate = b.hud->_banner_plate();
      ASSERT_FALSE(plate.empty());
      const auto words = c.texts(T::t(key));
      ASSERT_EQ(words.size(), 1u);
      EXPECT_GE(words.front()->bounds.x, plate.x);
      EXPECT_LE(words.front()->bounds.right(), plate.right());
      const DrawItem* under = c.top_at({plate.x + plate.h / 2, plate.center().y});
      ASSERT_NE(under, nullptr);
      EXPECT_EQ(under->kind, DrawItem::Kind::RoundBox) << "the plate, not the world";
      EXPECT_FALSE(overlap(plate.grown(8), b.hud->_minimap_rect()));
      EXPECT_FALSE(overlap(plate.grown(8), {24, 110, 258, b.hud->_left_end - 110}));
    }
    const Rect plate = b.hud->_banner_plate();
    const Vec2 mid = size * 0.5;
    // The event straight above the screen's centre, off the screen: its pointer would run up through the line.
    b.h.mv->sim->event.kind = "gem_rain";
    b.h.mv->sim->event.id = 1;
    b.h.mv->sim->event.left = 20;
    const glm::vec3 up = world_where(b, 1.2f, [&](Vec2 s) { return s.y < -200 && std::abs(s.x - mid.x) < 0.05f * (mid.y - s.y); });
    b.h.mv->sim->event.pos = {up.x, up.z};
    // Over the spot: the spot just under the line.
    const glm::vec3 near = world_where(b, 1.2f, [&](Vec2 s) {
      return std::abs(s.x - mid.x) < 40 && s.y > plate.bottom() + 20 && s.y < plate.bottom() + 60;
    });
    for (const glm::vec3& at : {up, near}) {
      b.h.mv->sim->event.pos = {at.x, at.z};
      for (double t = 0; t < 1.3; t += 0.1) {
        b.hud->clock = t;
        RecordingCanvas c;
        b.hud->draw(c, size);
        int arrows = 0;
        for (const DrawItem& it : c.items())
          if (it.kind == DrawItem::Kind::Polygon && it.color == Color::rgb(0xC77DFF)) {
            ++arrows;
            EXPECT_FALSE(overlap(it.bounds, plate)) << "at " << t;
          }
        if (&at == &up) {
          EXPECT_EQ(arrows, 1);
        }
      }
    }
    b.h.mv->sim->event.kind = "";
    // A chest just under the clock, the gem or coin plate, the ranking or the
    // minimap keeps its price tag beside it; what of the tag must lie under a
    // plate is painted over by the plate, never across it.
    Sim& sim = *b.h.mv->sim;
    b.me().coins = 999;
    b.hud->banner_now.reset();
    for (auto& ch : sim.chests) ch.ready = false;
    ASSERT_FALSE(sim.chests.empty());
    for (const Rect& keep : b.hud->_top_plates()) {
      const glm::vec3 at = world_where(b, 2.1f, [&](Vec2 s) { return keep.contains(s + Vec2(0.0f, 10.0f)); });
      sim.chests.front().ready = true;
      sim.chests.front().pos = {at.x, at.z};
      RecordingCanvas c;
      b.hud->draw(c, size);
      const std::vector<const DrawItem*> tags = price_tags(c);
      ASSERT_EQ(tags.size(), 1u) << "the price tag is left out";
      EXPECT_LE(gap_to(tags[0]->bounds, b.hud->_screen(at)), 66.0f) << "the tag strays from its chest";
      for (const Rect& r : b.hud->_top_plates())
        if (const Rect on = tags[0]->bounds.intersect(r); !on.empty()) {
          EXPECT_NE(c.top_at(on.center()), tags[0]) << "a price tag across a plate";
        }
    }
  }
  T::set_lang("en");
}

// A battle in play at `size`, the player rich enough for any chest, no event
// line over the top, and every chest closed: each case readies its own.
void chests_closed(HudBattle& b, Vec2 size) {
  b.to_play();
  b.hud->set_size(size);
  b.me().coins = 999;
  b.hud->banner_now.reset();
  for (auto& ch : b.h.mv->sim->chests) ch.ready = false;
  ASSERT_FALSE(b.h.mv->sim->chests.empty());
}

// A chest's price tag by a round button (the spell by the right edge, the
// power, turbo and the stick) is always shown: it slides off the button where
// there is room beside its chest, and where there is none (turbo's corner,
// closed by the power and the spell) it lies under the button.
TEST(Hud, ChestPriceTagsKeepClearOfTheRoundButtons) {
  for (const Vec2 size : {Vec2{1280, 720}, Vec2{1600, 720}})
    for (const char* lang : {"en", "ar"}) {
      SCOPED_TRACE(std::string(lang) + (size.x > 1300 ? " wide" : ""));
      T::set_lang(lang);
      HudBattle b;
      ASSERT_NO_FATAL_FAILURE(chests_closed(b, size));
      Sim& sim = *b.h.mv->sim;
      struct Round {
        const char* name;
        Vec2 c;
        float r;  // as painted
        bool room;  // a tag by it has room to slide to (turbo's corner is closed by the power and the spell)
      };
      const Round rounds[] = {{"spell", b.hud->_spell_centre(), 58, true},
                              {"power", b.hud->_power_centre(), 74, true},
                              {"turbo", b.hud->_turbo_centre(), 74, false},
                              {"stick", b.hud->_joy_home(), Hud::JOY_R + 7, true}};
      for (const Round& o : rounds) {
        SCOPED_TRACE(o.name);
        // The tag's middle a little in from the button's top corner: half of it would lie on the button.
        const float in = o.c.x > size.x * 0.5f ? -1.0f : 1.0f;
        const Vec2 want = o.c + Vec2(in * 40.0f, -o.r + 10.0f);
        // The ground point nearest to it, on a fine grid round the squad.
        glm::vec3 at{};
        float best = 1e9f;
        for (float x = -40; x <= 40; x += 0.25f)
          for (float z = -40; z <= 40; z += 0.25f) {
            const glm::vec3 p(b.me().pos.x + x, 2.1f, b.me().pos.y + z);
            bool behind = false;
            const float d = (b.hud->_screen(p, &behind) - want).length();
            if (!behind && d < best) best = d, at = p;
          }
        ASSERT_LT(best, 10.0f) << "no ground under the place";
        sim.chests.front().ready = true;
        sim.chests.front().pos = {at.x, at.z};
        RecordingCanvas c;
        b.hud->draw(c, size);
        const std::vector<const DrawItem*> tags = price_tags(c);
        ASSERT_EQ(tags.size(), 1u) << "the tag is hidden";
        const Rect& t = tags[0]->bounds;
        for (const Round& k : rounds) {
          const Vec2 n{std::clamp(k.c.x, t.x, t.right()), std::clamp(k.c.y, t.y, t.bottom())};
          if (o.room) {
            EXPECT_GE((n - k.c).length(), k.r) << "the tag at " << t.x << ", " << t.y << " meets the " << k.name;
          } else if ((n - k.c).length() < k.r) {
            const Vec2 in{std::clamp(k.c.x, t.x + 1, t.right() - 1), std::clamp(k.c.y, t.y + 1, t.bottom() - 1)};
            EXPECT_NE(c.top_at(in), tags[0]) << "the tag over the " << k.name;
          }
        }
        sim.chests.front().ready = false;
      }
    }
  T::set_lang("en");
}
}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The round buttons over the world as painted, the chat button's among them.
struct Button {
  const char* name;
  Vec2 c;
  float r;
};
std::vector<Button> buttons_of(HudBattle& b) {
  return {{"spell", b.hud->_spell_centre(), 58},
          {"power", b.hud->_power_centre(), 74},
          {"turbo", b.hud->_turbo_centre(), 74},
          {"stick", b.hud->_joy_home(), Hud::JOY_R + 7},
          {"chat", b.hud->_emote_centre(), 32}};
}
bool on_disc(const Rect& a, const Button& o) {
  const Vec2 n{std::clamp(o.c.x, a.x, a.right()), std::clamp(o.c.y, a.y, a.bottom())};
  return (n - o.c).length() < o.r;
}

// Wherever a chest stands (by the screen's edges, by the chat button, under
// the controls), its price tag shows, whole on screen and beside its chest;
// with no free spot near, it lies under the buttons, which are painted over
// it; in the open middle it is off every button.
TEST(Hud, ChestPriceTagsShowWholeOnScreenBesideTheirChestUnderTheButtonsWhenCrowded) {
  for (const Vec2 size : {Vec2{1280, 720}, Vec2{1600, 720}})
    for (const char* lang : {"en", "ar"}) {
      SCOPED_TRACE(std::string(lang) + (size.x > 1300 ? " wide" : ""));
      T::set_lang(lang);
      HudBattle b;
      ASSERT_NO_FATAL_FAILURE(chests_closed(b, size));
      Sim& sim = *b.h.mv->sim;
      ASSERT_TRUE(b.hud->emote_shown());
      // The ground round the squad as the camera sees it, to find a point under a screen spot.
      std::vector<std::pair<Vec2, glm::vec3>> ground;
      for (float x = -45; x <= 45; x += 0.5f)
        for (float z = -45; z <= 45; z += 0.5f) {
          const glm::vec3 p(b.me().pos.x + x, 2.1f, b.me().pos.y + z);
          bool behind = false;
          const Vec2 s = b.hud->_screen(p, &behind);
          if (!behind) ground.emplace_back(s, p);
        }
      std::vector<Vec2> spots;
      for (float y = 40; y < size.y; y += 80)
        spots.insert(spots.end(), {Vec2{6.0f, y}, Vec2{40.0f, y}, Vec2{size.x - 6.0f, y}, Vec2{size.x - 40.0f, y}});
      for (float x = 40; x < size.x; x += 120)
        spots.insert(spots.end(), {Vec2{x, size.y - 6.0f}, Vec2{x, size.y - 30.0f}});
      const Vec2 chat = b.hud->_emote_centre();
      for (const Vec2 d :
           {Vec2{0.0f, -40.0f}, Vec2{40.0f, -30.0f}, Vec2{60.0f, 0.0f}, Vec2{40.0f, 30.0f}, Vec2{0.0f, 45.0f}})
        spots.push_back(chat + d);
      const Vec2 middle{size.x / 2, size.y / 2 + 60.0f};
      spots.push_back(middle);
      const std::vector<Button> buttons = buttons_of(b);
      int shown = 0, under = 0;
      for (const Vec2 want : spots) {
        const auto best = std::min_element(ground.begin(), ground.end(), [&](const auto& a, const auto& c) {
          return (a.first - want).length() < (c.first - want).length();
        });
        // A chest whose point is off the screen has no tag (its pointer shows the way).
        if ((best->first - want).length() > 12 || !Rect({0, 0}, size).contains(best->first)) continue;
        SCOPED_TRACE(testing::Message() << "chest at " << best->first.x << ", " << best->first.y);
        sim.chests.front().ready = true;
        sim.chests.front().pos = {best->second.x, best->second.z};
        RecordingCanvas c(size);
        b.hud->draw(c, size);
        const std::vector<const DrawItem*> tags = price_tags(c);
        ASSERT_EQ(tags.size(), 1u) << "the price tag is left out";
        const Rect& t = tags[0]->bounds;
        ++shown;
        EXPECT_TRUE(t.x >= 0 && t.y >= 0 && t.right() <= size.x && t.bottom() <= size.y)
            << "a tag cut by the screen's edge: " << t.x << ", " << t.y;
        EXPECT_LE(gap_to(t, best->first), 66.0f) << "the tag strays from its chest";
        bool on_any = false;
        for (const Button& o : buttons) {
          if (!on_disc(t, o)) continue;
          on_any = true;
          // The tag's point nearest the button's middle, a little inside the disc.
          const Vec2 n{std::clamp(o.c.x, t.x + 1, t.right() - 1), std::clamp(o.c.y, t.y + 1, t.bottom() - 1)};
          EXPECT_NE(c.top_at(n), tags[0]) << "the tag over the " << o.name;
        }
        under += on_any;
        if (want == middle) {
          EXPECT_FALSE(on_any) << "the tag on a button in the open middle";
        }
        sim.chests.front().ready = false;
      }
      EXPECT_GT(shown, 20);
      EXPECT_LT(under, shown / 2) << "most tags by the edges find a free spot";
    }
  T::set_lang("en");
}

// A rival by the screen's edge, the power button, under the clock or the
// event line keeps its name and gem count: the tag moves to the nearest free spot, whole on screen,
// off the buttons, the plates and the player's own tag. Damage numbers stand
// off the name tags, the bars and each other.
TEST(Hud, NameTagsShowOffTheButtonsAndDamageNumbersOffTagsAndEachOther) {
  HudBattle b;
  b.h.mv->intro = true;  // the countdown, in which the bots pick their first fighters
  b.to_play();
  const Vec2 size{1280, 720};
  b.hud->set_size(size);
  b.hud->banner_now.reset();
  Sim& sim = *b.h.mv->sim;
  Sim::Squad* rival = nullptr;
  for (const auto& s : sim.squads)
    if (s->alive && s->idx != b.me().idx && !s->units.empty()) rival = s.get();
  ASSERT_NE(rival, nullptr);
  auto head_height = [&] {
    auto it = b.h.mv->_units.find(rival->units.front()->id);
    return it == b.h.mv->_units.end() ? 2.5f : it->second->head_height;
  };
  // All the rival's fighters on one point whose head shows at `s`.
  auto put_rival = [&](Vec2 want) {
    glm::vec3 at{};
    float best = 1e9f;
    for (float x = -40; x <= 40; x += 0.25f)
      for (float z = -40; z <= 40; z += 0.25f) {
        const glm::vec3 p(b.me().pos.x + x, head_height(), b.me().pos.y + z);
        bool behind = false;
        const float d = (b.hud->_screen(p, &behind) - want).length();
        if (!behind && d < best) best = d, at = p;
      }
    EXPECT_LT(best, 10.0f) << "no ground under the place";
    rival->pos = {at.x, at.z};
    for (const auto& u : rival->units)
      if (u) u->pos = rival->pos;
    b.h.run(1);
    return glm::vec3(at.x, head_height(), at.z);
  };
  auto name_boxes = [&](const RecordingCanvas& c) {
    std::vector<Rect> out;
    for (const DrawItem* it : c.texts(rival->name)) out.push_back(it->bounds);
    return out;
  };
  const Rect clock = b.hud->_top_plates().front();
  struct Spot {
    const char* what;
    Vec2 head;  // where the fighters' heads show; the tag stands 22 px above, from 22 px right
  };
  const Vec2 power = b.hud->_power_centre();
  for (const Spot& k :
       {Spot{"the right edge", {size.x - 40.0f, 330.0f}}, Spot{"the power", power + Vec2(-60.0f, 10.0f)},
        Spot{"the clock", clock.center() + Vec2(-60.0f, 40.0f)},
        Spot{"the event line", {size.x / 2 + 60.0f, 168.0f}}}) {
    SCOPED_TRACE(k.what);
    if (std::string_view(k.what) == "the event line") {
      b.hud->banner(std::string(T::t("rampage")), Hud::GOLD);
      b.hud->banner_now->age = 1.0;
    }
    put_rival(k.head);
    RecordingCanvas c(size);
    b.hud->draw(c, size);
    std::vector<Rect> plates = b.hud->_top_plates();
    if (b.hud->banner_now) plates.push_back(b.hud->_banner_plate());
    const std::vector<Rect> names = name_boxes(c);
    ASSERT_EQ(names.size(), 1u) << "the rival's name is left out";
    const Rect& n = names[0];
    EXPECT_TRUE(n.x >= 0 && n.y >= 0 && n.right() <= size.x && n.bottom() <= size.y) << "cut by the edge";
    for (const Button& o : buttons_of(b)) EXPECT_FALSE(on_disc(n, o)) << "the name under the " << o.name;
    for (const Rect& p : plates) EXPECT_FALSE(overlap(n, p)) << "the name on a plate";
    // Its gem count on the same line, just before the name.
    const auto counts = c.texts(std::to_string(rival->gems));
    EXPECT_TRUE(std::any_of(counts.begin(), counts.end(), [&](const DrawItem* g) {
      return std::abs(g->bounds.center().y - n.center().y) < 12 && g->bounds.right() < n.x &&
             n.x - g->bounds.right() < 110;
    })) << "the gem count is missing";
    for (const DrawItem* you : c.texts(T::t("you"))) EXPECT_FALSE(overlap(you->bounds, n)) << "on the player's tag";
  }
  b.hud->banner_now.reset();
  // In the open middle the tag shows, and two numbers of one hit at its
  // fighters' heads, risen to the tag, keep off it and each other.
  const glm::vec3 at = put_rival({size.x / 2 + 120.0f, size.y / 2 + 40.0f});
  b.hud->damage_number(at, 145, false);
  b.hud->damage_number(at, 464, false);
  for (auto& d : b.hud->numbers) d.age = 0.3;
  RecordingCanvas c(size);
  b.hud->draw(c, size);
  const std::vector<Rect> names = name_boxes(c);
  ASSERT_EQ(names.size(), 1u) << "the tag in the open";
  const auto n145 = c.texts("145"), n464 = c.texts("464");
  ASSERT_EQ(n145.size(), 1u);
  ASSERT_EQ(n464.size(), 1u);
  EXPECT_FALSE(overlap(n145[0]->bounds, n464[0]->bounds)) << "145 on 464";
  for (const DrawItem* n : {n145[0], n464[0]}) EXPECT_FALSE(overlap(n->bounds, names[0])) << n->text << " on the name";
  // Nor on a health bar: the bars' ink frames (5 px corners, 7 px taller than the bar).
  for (const DrawItem& it : c.items()) {
    if (it.kind != DrawItem::Kind::RoundBox || it.color != Hud::INK || it.radius != 5 || it.bounds.w < 54) continue;
    for (const DrawItem* n : {n145[0], n464[0]}) EXPECT_FALSE(overlap(n->bounds, it.bounds)) << n->text << " on a bar";
  }
}

// The event line, the knock-out and streak plates, the ranking and the gem
// and coin plates, fully in, are opaque enough that no name or bar of the
// world reads through them.
TEST(Hud, TheTopAndEventPlatesAreOpaque) {
  HudBattle b;
  b.to_play();
  const Vec2 size{1280, 720};
  b.hud->set_size(size);
  b.hud->banner(std::string(T::t("rampage")), Hud::GOLD);
  b.hud->banner_now->age = 1.0;
  b.hud->knocked("Rakan");
  b.hud->knock->age = 0.6;
  b.hud->streak = 3;
  b.hud->streak_age = 1.0;
  RecordingCanvas c(size);
  b.hud->draw(c, size);
  const Rect line = b.hud->_banner_plate();
  ASSERT_FALSE(line.empty());
  struct Plate {
    const char* what;
    Vec2 at;  // a point inside it
  };
  const Plate plates[] = {{"the event line", line.center()},
                          {"the knock-out plate", {size.x / 2 + 100.0f, 214.0f}},
                          {"the streak plate", {size.x / 2 + 60.0f, 206.0f}},
                          {"the ranking", {279.0f, 128.0f}},
                          {"the gem plate", {100.0f, 50.0f}},
                          {"the coin plate", {size.x - 100.0f, 50.0f}}};
  for (const Plate& p : plates) {
    float most = 0;
    for (const DrawItem& it : c.items())
      if ((it.kind == DrawItem::Kind::RoundBox || it.kind == DrawItem::Kind::NinePatch) && it.bounds.contains(p.at) &&
          it.bounds.w > 100)
        most = std::max(most, it.color.a);
    EXPECT_GE(most, 0.95f) << p.what;
  }
}

}  // namespace
}  // namespace qv
