// Pictures of the trail screen drawn under Mesa into build/trail/, in
// English and Arabic, at 1280×720 and 2400×1080 (1600×720 of content),
// everything through the controller on the real heads-up layer: a scene of
// each chapter (quicksand and a gust; plates firing and a falling rock; pools,
// the fire ring and the dark veil), the top in a chapter-3 fight with the
// boss bar, the boss card, the offer, the camp, the fall, the ends (won,
// lost, practice, counting, unpaid) and the test-advert panel. The checks are
// which controls each frame registers and where; the pictures are for eyes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/net_client.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "sim/trail_ground.hpp"
#include "tests/view/battle/match_render_fixture.hpp"
#include "ui/ads.hpp"
#include "view/battle/hud.hpp"
#include "view/trail/trail.hpp"
#include "view/trail/trail_arena_api.hpp"

namespace qv {
namespace {

using render_test::SCREENS;
using Size = render_test::Screen;
constexpr auto& SIZES = SCREENS;

// The trail screen on the real heads-up layer.
struct Shot : render_test::Shot<Hud> {
  Size size;

  Shot(Size s, Json cfg, bool practice = false) : render_test::Shot<Hud>(s.w, s.h, s.content), size(s) {
    h.mv->trail = std::move(cfg);
    h.mv->practice = practice;
    start();
    h.run(2, 1.0 / 30.0);
  }
  Trail& tr() { return *static_cast<Trail*>(h.mv->tutorial.get()); }
  TrailRun& run() { return *tr().run; }
  bool save(const std::string& name) {
    return save_to("trail", name + "_" + std::string(T::lang()) + "_" + size.tag + ".png");
  }
  // The keys the layer registers now, after one recorded draw.
  std::vector<std::string> keys() {
    RecordingCanvas rec(size.content);
    h.mv->layer->draw(rec);
    std::vector<std::string> out;
    for (const auto& [k, r] : tr()._rects) out.push_back(k);
    return out;
  }
  // The run played on into the fight of `stage` (the first card taken).
  void fight(int stage) {
    run().sim.choose(0, 0);
    for (int i = 0; i < 200 && run().state != "fight"; ++i) h.run(1);
    run().stage = stage - 1;
    run()._begin_stage();
    for (int i = 0; i < 400 && run().state != "fight"; ++i) h.run(1, 1.0 / 30.0);
  }
  void pass(double secs) {
    for (double t = 0.0; t < secs; t += 1.0 / 30.0) h.run(1, 1.0 / 30.0);
  }
};

using Keys = std::vector<std::string>;

class TrailRender : public render_test::RenderTest {
 protected:
  bool was_debug = Ads::debug_build;
  void SetUp() override {
    RenderTest::SetUp();
    Ads::debug_build = true;  // a test build: the test-advert panel stands in
  }
  void TearDown() override {
    RenderTest::TearDown();
    Ads::debug_build = was_debug;
  }
};

TEST_F(TrailRender, ChapterScenesThroughTheController) {
  for (const Size& s : SIZES)
    for (const char* lang : {"en", "ar"}) {
      SCOPED_TRACE(std::string(lang) + " " + s.tag);
      T::set_lang(lang);
      {  // Chapter 1: quicksand and a gust.
        Shot b(s, Json{{"chapter", 1}, {"run", "c1"}});
        b.fight(8);
        ASSERT_EQ(b.run().state, "fight");
        ASSERT_TRUE(b.run().ground);
        EXPECT_FALSE(b.run().ground->sands.empty());
        b.pass(0.8);
        b.run().ground->gust_left = 1.5;
        b.run().ground->gust_dir = {0.8f, 0.6f};
        b.pass(0.2);
        EXPECT_TRUE(b.save("ch1_sand_gust"));
      }
      {  // Chapter 2: every plate springs and a rock falls beside the squad.
        Shot b(s, Json{{"chapter", 2}, {"run", "c2"}});
        b.fight(10);
        ASSERT_EQ(b.run().state, "fight");
        ASSERT_FALSE(b.run().ground->plates.empty());
        b.pass(0.8);
        const Vec2 me = b.run().me().pos;
        b.tr()._cue(Json{{"c", "drop"}, {"pos", {me.x + 3.0, me.y + 1.0}}, {"delay", 1.2}, {"fire", false}, {"r", 1.9}});
        b.pass(0.6);
        for (const auto& p : b.run().ground->plates) b.tr()._cue(Json{{"c", "spikes"}, {"id", p.id}});
        b.pass(0.2);  // the spikes up, the rock still falling over its shadow
        EXPECT_TRUE(b.save("ch2_plates_rock"));
      }
      {  // Chapter 3: burning pools, the fire ring closing, the dark stage's veil.
        Shot b(s, Json{{"chapter", 3}, {"run", "c3"}});
        b.fight(16);
        ASSERT_EQ(b.run().state, "fight");
        EXPECT_TRUE(b.run().ground->dark);
        EXPECT_FALSE(b.run().ground->pools.empty());
        EXPECT_GT(b.tr().ring(), 0.0);
        b.run().ground->ring = 11.0;  // late in the stage: the ring in sight
        b.pass(1.0);
        ASSERT_TRUE(b.tr().arena);
        EXPECT_NEAR(b.tr().arena->veil(), 1.0, 1e-9);
        EXPECT_TRUE(b.save("ch3_pools_ring_dark"));
      }
    }
}

TEST_F(TrailRender, FightTopBossCardAndOffer) {
  for (const Size& s : SIZES)
    for (const char* lang : {"en", "ar"}) {
      SCOPED_TRACE(std::string(lang) + " " + s.tag);
      T::set_lang(lang);
      Shot b(s, Json{{"chapter", 3}, {"run", "p1"}});
      b.run().sim.choose(0, 0);
      for (int i = 0; i < 200 && b.run().state != "fight"; ++i) b.h.run(1);
      b.run().stage = 19;  // the next stage is the boss's
      b.run()._begin_stage();
      b.h.run(30);
      b.run().me().bless = {{"might", 2}, {"swift", 1}, {"storm", 1}};  // the blessing row, a stack of two
      EXPECT_EQ(b.keys(), Keys({"quit"}));
      EXPECT_TRUE(b.save("fight_boss"));
      b.tr()._card = 1.0;
      EXPECT_TRUE(b.save("boss_card"));
      b.tr()._card = -1.0;
      // The offer: a fighter and blessings, one free reroll.
      b.run().stage = 4;
      b.run()._offer();
      b.run().boons = {{"fighter", "rami"}, {"bless", "might"}, {"bless", "storm"}};
      b.run().rerolls = 1;
      b.run().state_t = 1.0;
      EXPECT_EQ(b.keys(), Keys({"boon0", "boon1", "boon2", "reroll"}));
      const auto& rects = b.tr()._rects;
      // The first card sits on the reading side's start: rightmost in Arabic.
      EXPECT_EQ(rects.at("boon0").x > rects.at("boon2").x, T::arabic());
      EXPECT_TRUE(b.save("boons"));
      // Every blessing's card, three at a time, keeps its words within the
      // art panel's width, outline included: past it they run onto the frame.
      std::vector<TrailRun::Boon> all;
      for (const auto& bl : TrailRun::BLESS) all.push_back({"bless", std::string(bl.id)});
      all.push_back({"fighter", "rami"});
      for (size_t at = 0; at < all.size(); at += 3) {
        b.run().boons.assign(all.begin() + long(at), all.begin() + long(std::min(all.size(), at + 3)));
        RecordingCanvas rec(s.content);
        b.tr().draw(rec);
        std::vector<std::string> on(b.run().boons.size());  // each card's words, joined
        for (const DrawItem* t : rec.of(DrawItem::Kind::Text))
          for (size_t i = 0; i < b.run().boons.size(); ++i) {
            const Rect& card = rects.at("boon" + std::to_string(i));
            if (!card.contains(t->bounds.center())) continue;
            const float left = card.x + 20, right = card.x + card.w - 20;  // the art panel's sides
            EXPECT_GE(t->bounds.x - t->width, left) << b.run().boons[i].id << ": " << t->text;
            EXPECT_LE(t->bounds.x + t->bounds.w + t->width, right) << b.run().boons[i].id << ": " << t->text;
            on[i] += t->text + " ";
          }
        // Each note is drawn whole, on one line or split at a space over two.
        for (size_t i = 0; i < b.run().boons.size(); ++i) {
          if (b.run().boons[i].type == "bless") {
            EXPECT_NE(on[i].find(std::string(T::t("tr_bd_" + b.run().boons[i].id)) + " "), std::string::npos)
                << on[i];
          }
        }
        if (at == 3) {
          EXPECT_TRUE(b.save("boons_long"));  // swift, leech, thorns
        }
      }
      b.run().boons = {{"fighter", "rami"}, {"bless", "might"}, {"bless", "storm"}};
      // No rerolls of either kind: the button and its key are gone.
      b.run().rerolls = 0;
      b.run().paid_left = 0;
      EXPECT_EQ(b.keys(), Keys({"boon0", "boon1", "boon2"}));
      b.tr().press("reroll");
      EXPECT_EQ(b.run().state, "boon");
    }
}

TEST_F(TrailRender, CampFallEndsAndAdvertPanel) {
  struct End {
    const char* name;
    const char* outcome;
    bool practice, online, done_sent, paid_ok, paid_came;
    Keys keys;
  };
  const End ends[] = {
      {"end_won", "won", false, false, false, false, false, {"done", "double"}},
      {"end_lost", "lost", false, false, false, false, false, {"done", "double"}},
      {"end_practice", "banked", true, false, false, false, false, {"done"}},
      {"end_counting", "banked", false, true, true, false, false, {}},
      {"end_unpaid", "banked", false, true, true, false, true, {"done"}},
  };
  for (const Size& s : SIZES)
    for (const char* lang : {"en", "ar"}) {
      SCOPED_TRACE(std::string(lang) + " " + s.tag);
      T::set_lang(lang);
      {
        Shot b(s, Json{{"chapter", 1}, {"run", "p2"}});
        b.run().stage = 10;
        b.run().me().coins = 120;
        b.run().state = "camp";
        b.run().state_t = 1.0;
        EXPECT_EQ(b.keys(), Keys({"home", "on"}));
        EXPECT_EQ(b.tr()._rects.at("home").x > b.tr()._rects.at("on").x, T::arabic());
        EXPECT_TRUE(b.save("camp"));
        b.run()._down();
        b.run().state_t = 1.0;
        EXPECT_EQ(b.keys(), Keys({"giveup", "revive"}));
        EXPECT_TRUE(b.save("fall"));
        b.tr().press("revive");
        b.tr().ad_t = 1.1;
        b.keys();
        // The pause swallows taps, even on the fall's buttons under it.
        EXPECT_TRUE(b.tr().tap(*b.hud, b.tr()._rects.at("giveup").center()));
        EXPECT_EQ(b.run().state, "down");
        EXPECT_TRUE(b.save("advert"));
        b.tr().update(1.2);
        b.run()._down();
        b.run().state_t = 1.0;
        EXPECT_EQ(b.keys(), Keys({"giveup"}));  // the rise is used
        // A release build without a service offers no advert button.
        b.run().revived = false;
        Ads::debug_build = false;
        EXPECT_EQ(b.keys(), Keys({"giveup"}));
        Ads::debug_build = true;
      }
      for (const End& e : ends) {
        SCOPED_TRACE(e.name);
        Shot b(s, Json{{"chapter", 2}, {"run", "p3"}}, e.practice);
        NetClient link("ws://127.0.0.1:1/", Json::object());
        b.run().stage = 12;
        b.run().cleared = 11;
        b.run().me().coins = 200;
        b.run()._end(e.outcome);
        b.run().state_t = 2.0;
        if (e.online) {
          b.tr().online = true;
          b.tr().net = &link;
          link.state = "playing";
          b.tr()._done_sent = e.done_sent;
          if (e.paid_came) b.tr().paid = Json{{"ok", e.paid_ok}};
        }
        Keys want = e.keys;
        EXPECT_EQ(b.keys(), want);
        RecordingCanvas rec(s.content);
        b.h.mv->layer->draw(rec);
        if (e.practice) {
          EXPECT_FALSE(rec.texts(T::t("tr_practice_none")).empty());
        }
        if (e.paid_came) {
          EXPECT_FALSE(rec.texts(T::t("tr_net_unpaid")).empty());
        }
        EXPECT_TRUE(b.save(e.name));
        b.tr().online = false;
        b.tr().net = nullptr;
      }
    }
}

}  // namespace
}  // namespace qv
