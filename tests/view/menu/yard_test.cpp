// The lobby courtyard: the night curve and what it builds, the same courtyard
// on every visit, the wanderers' walking, the chat bubbles and rewalk.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_layer.hpp"
#include "view/menu/yard.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

// These tests build a real Menu, feed it chat through _hear or Social, move it with update or
// _walk, and read its walkers, lamps and random state directly. The hour, language, settings and
// renderer choice are process-wide, so a test sets them before it calls lobby() and TearDown puts
// them back. SetUp also takes the menu frame's maker away, which leaves the courtyard alone under
// the Menu. Tests that need exact distances park the walkers first, because their starting places
// are drawn at random from a repeatable state.
class YardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Ui::set_asset_dir(QV_ASSET_DIR);
    Profile::enabled = false;
    Profile::data = Json();
    Menu::hour_test = 12.0f;
    T::set_lang("ar");
    // The sink holds this fixture's address, so TearDown must replace it before the fixture dies,
    // or a later log line would write into a dead vector.
    log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
    // The courtyard alone: the menu frame has tests of its own.
    maker = Menu::ui_maker();
    Menu::ui_maker() = nullptr;
  }
  void TearDown() override {
    Menu::ui_maker() = maker;
    Menu::hour_test = -1.0f;
    Renderer::fake_compatibility(-1);
    Settings::forced = Json::object();
    Sfx::reset_for_tests();
    log::set_sink({});
    T::set_lang("ar");
  }
  std::shared_ptr<Menu> lobby() {
    auto m = std::make_shared<Menu>();
    m->setup();
    return m;
  }
  // Face and "me" are left out of the object altogether when not given, as opposed to being stored
  // empty or false.
  static Json line(const std::string& name, const std::string& text, const std::string& face = "", bool me = false) {
    Json l = {{"n", name}, {"t", text}};
    if (!face.empty()) l["f"] = face;
    if (me) l["me"] = true;
    return l;
  }
  // Puts walker i at p, waiting for a long time.
  static void park(Menu& m, size_t i, Vec2 p) {
    // Only the logical place changes here; the node stays where it was until the walker is next
    // stepped.
    m._walkers[i].pos = p;
    m._walkers[i].moving = false;
    m._walkers[i].wait = 100.0f;
  }
  static int talking(const Menu& m) {
    // A bubble counts for as long as say holds a value, whatever time it has left.
    int n = 0;
    for (const auto& w : m._walkers) n += w.say.has_value();
    return n;
  }
  std::vector<std::string> lines;
  std::function<std::shared_ptr<Node>(Menu&)> maker;
};

TEST_F(YardTest, TheLobbyCarriesTheMenuFrameByDefault) {
  // SetUp cleared the maker, so this test must put it back before the lobby is built.
  Menu::ui_maker() = maker;
  auto m = lobby();
  MenuLayer* layer = nullptr;
  for (const auto& c : m->children())
    if (auto* l = dynamic_cast<MenuLayer*>(c)) layer = l;
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->ui.menu, static_cast<MenuYardApi*>(m.get()));
  EXPECT_EQ(layer->ui.size(), m->screen);
  EXPECT_TRUE(layer->takes_presses);
}

TEST_F(YardTest, EnteringPlaysTheMusicAndOnlyNewChatSpeaks) {
  Profile::load_data();
  Profile::skin_trial = "rami/rami_gold";
  Settings::forced["nature"] = true;
  // Sent before the lobby exists, so setup has to take it as the newest line already heard.
  // Without that, the first update would make a walker speak old chat.
  ASSERT_TRUE(Social::send("global", "before the lobby"));
  Sfx::music("battle");
  // A pitch left over from a battle must not carry into the lobby; the check below wants it back
  // at 1.0.
  Sfx::music_pitch(1.3f);
  auto m = lobby();
  EXPECT_EQ(Sfx::_host().want_track, "amb_lobby_day");
  EXPECT_FLOAT_EQ(Sfx::_host().want_pitch, 1.0f);
  EXPECT_EQ(Profile::skin_trial, "");
  ASSERT_TRUE(m->_last_msg);
  EXPECT_EQ(Social::text_of(*m->_last_msg), "before the lobby");
  m->update(0.1);
  EXPECT_EQ(talking(*m), 0);
  ASSERT_TRUE(Social::send("global", "after"));
  m->update(0.1);
  ASSERT_EQ(talking(*m), 1);
  for (const auto& w : m->_walkers)
    if (w.say) {
      EXPECT_EQ(w.say->text, "after");
      EXPECT_TRUE(w.say->me);
      EXPECT_EQ(w.say->name, std::string(T::t("you")));
    }
}

TEST_F(YardTest, NightCurveAndWhatEachHourBuilds) {
  struct Case {
    double hour;
    float night;
    size_t lights;  // the seven lamps and the fire, or none
    bool sky_changed;
  };
  // The expected values fit a smoothstep from 17:45 to 19:00, mirrored in the morning. At 18.0
  // that is t = 0.25 / 1.25 = 0.2, and 3t² - 2t³ = 0.12 - 0.016 = 0.104; at 18.375 t is 0.5 and so
  // is the result.
  const Case cases[] = {
      {12.0, 0.0f, 0, false},  {16.0, 0.0f, 0, false},  {20.0, 1.0f, 8, true},
      {18.375, 0.5f, 8, true},  // 18:22:30
      {5.625, 0.5f, 8, true},   // 05:37:30
      {18.0, 0.104f, 0, true},  // dusk begun, too light for lamps
      {3.0, 1.0f, 8, true},
  };
  // The reference is a bare MapView lit by its own defaults, so the comparison shows whether the
  // courtyard altered the sky at all.
  const Color day_sky = [] {
    MapView v;
    v._light();
    return v.env->background;
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    EXPECT_NEAR(Menu::night_at(c.hour), c.night, 1e-3);
    Menu::hour_test = float(c.hour);
    EXPECT_NEAR(Menu::night(), c.night, 1e-3);
    auto m = lobby();
    EXPECT_EQ(m->_lamps.size(), c.lights);
    // The fire is one light but three flame nodes, so the two counts differ though they appear
    // together.
    EXPECT_EQ(m->_flames.size(), c.lights ? 3u : 0u);
    EXPECT_EQ(!(m->_view->env->background == day_sky), c.sky_changed);
  }
}

TEST_F(YardTest, LampsAreWeakerOnTheLowEndRendererAndFlicker) {
  Menu::hour_test = 20.0f;
  auto full = lobby();
  // The full lobby is already built by now, so the switch affects only the second one.
  Renderer::fake_compatibility(1);
  auto low = lobby();
  ASSERT_EQ(full->_lamps.size(), 8u);
  ASSERT_EQ(low->_lamps.size(), 8u);
  EXPECT_FLOAT_EQ(full->_lamps[0].base, 2.2f);
  EXPECT_FLOAT_EQ(full->_lamps[7].base, 3.4f);  // the fire
  for (size_t i = 0; i < 8; ++i) {
    // For example, a lamp drops from 2.2 to 1.32 and the fire from 3.4 to 2.04.
    EXPECT_NEAR(low->_lamps[i].base, 0.6f * full->_lamps[i].base, 1e-5);
    EXPECT_FLOAT_EQ(full->_lamps[i].phase, 1.7f * float(i));
  }
  // One step of 0.5 s puts the courtyard's clock at exactly 0.5, which the formulas below take as
  // c.
  full->update(0.5);
  const float c = 0.5f, ph = full->_lamps[3].phase;
  // The factor stays between 0.75 and 1.05, so a lamp dims more than it flares and never goes out.
  // The phase, 5.1 for lamp 3, keeps the lamps from flickering in step.
  EXPECT_NEAR(full->_lamps[3].light->energy,
              full->_lamps[3].base * (0.9f + 0.1f * std::sin(7 * c + ph) + 0.05f * std::sin(17 * c + 3 * ph)), 1e-5);
  EXPECT_NEAR(full->_flames[1]->scale.y, 1.5f * (1 + 0.12f * std::sin(12 * c + 1)), 1e-5);
}

TEST_F(YardTest, EveryVisitBuildsTheSameCourtyard) {
  auto a = lobby();
  auto b = lobby();
  EXPECT_EQ(a->layout_hash(), b->layout_hash());
  // The generator's state is compared too, since an extra draw that moves nothing would not show
  // in the layout.
  EXPECT_EQ(a->_rng.state(), b->_rng.state());
  // Pinned: a change in any draw, its order or a placement moves it.
  EXPECT_EQ(a->layout_hash(), 0x79470d5c8ac157e8u) << std::hex << a->layout_hash();
  ASSERT_EQ(a->_walkers.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    const auto& w = a->_walkers[i];
    EXPECT_EQ(w.id, Menu::WALKERS[i]);
    // Walkers start an eighth of a turn apart on an ellipse half as wide again as it is deep: x =
    // 1.5 k cos(ang), y = k sin(ang). Solving x for k is sound because no cosine here is smaller
    // than about 0.38 in size. For walker 0 at k = 3.6 the place is about (4.97, 1.40).
    float ang = 2 * m::PI_F * float(i) / 8 + 0.4f;
    // On the ray of its angle, 3.6 to 7.0 along it.
    float k = float(w.pos.x / (1.5 * std::cos(ang)));
    EXPECT_NEAR(w.pos.y, k * std::sin(ang), 1e-4);
    EXPECT_GE(k, 3.6f);
    EXPECT_LE(k, 7.0f);
    EXPECT_GE(w.wait, 0.2f);
    EXPECT_LE(w.wait, 3.0f);
    EXPECT_FALSE(w.moving);
  }
}

TEST_F(YardTest, AMissingModelIsLoggedAndLeftOut) {
  auto m = lobby();
  // With every model present this loop runs zero times; the made-up path below covers the failure
  // in either case.
  for (const std::string& f : m->missing) {
    bool told = false;
    for (const auto& l : lines) told |= l.rfind("YARD", 0) == 0 && l.find(f) != std::string::npos;
    EXPECT_TRUE(told) << f;
  }
  const size_t before = m->missing.size();
  const size_t children = m->_view->child_count();
  auto n = m->_model("assets/props/no_such_model.glb");
  // A failed load still gives a node, so callers can place it without a null check.
  ASSERT_TRUE(n);
  EXPECT_EQ(n->child_count(), 0u);  // draws nothing
  EXPECT_EQ(m->missing.size(), before + 1);
  EXPECT_EQ(m->_view->child_count(), children);
  EXPECT_EQ(lines.back().rfind("YARD", 0), 0u);
}

TEST_F(YardTest, WalkersWanderForTenMinutesAndNeverEnterTheFountain) {
  auto m = lobby();
  int walked = 0, stops = 0;
  std::vector<bool> was_moving(8, false);
  // 18000 frames of 1/30 s make the ten minutes.
  for (int f = 0; f < 30 * 600; ++f) {
    // A fresh name every 200 frames, about 6.7 s, makes each line new, so talking keeps
    // interrupting the walks.
    if (f % 200 == 0) m->_hear(Json::array({line("p" + std::to_string(f), "hi")}));
    m->update(1.0 / 30.0);
    for (size_t i = 0; i < 8; ++i) {
      const auto& w = m->_walkers[i];
      ASSERT_GE(w.pos.length(), Menu::FOUNTAIN_R - 1e-4) << "walker " << i << " frame " << f;
      walked += w.moving;
      // Only the change from moving to still counts, so a long rest is one stop. The walked total,
      // in contrast, adds up walker-frames.
      stops += was_moving[i] && !w.moving;
      was_moving[i] = w.moving;
      EXPECT_NEAR(w.node->position.x, w.pos.x, 1e-5);
    }
  }
  EXPECT_GT(walked, 1000);
  EXPECT_GT(stops, 40);
}

TEST_F(YardTest, ANeighbourNeverShovesAWalkerBackIntoTheFountain) {
  auto m = lobby();
  for (size_t i = 0; i < 8; ++i) park(*m, i, Vec2(20.0f + 3.0f * float(i), 20.0f));
  auto& a = m->_walkers[0];
  a.pos = Vec2(0.0f, 3.0f);
  // The straight way to this target runs through the fountain at the origin.
  a.target = Vec2(0.0f, -5.0f);
  a.wait = 0.0f;
  a.moving = true;
  park(*m, 1, Vec2(0.0f, 3.5f));  // right behind, shoving toward the fountain
  m->_walk(a, 0, 1.0f / 30.0f);
  EXPECT_GE(a.pos.length(), Menu::FOUNTAIN_R - 1e-4);
  // The walker must also get on toward its target; standing still would satisfy the radius check
  // alone.
  EXPECT_LT(a.pos.y, 3.0f);
}

TEST_F(YardTest, ChatLinesBecomeBubbles) {
  auto m = lobby();
  // Six metres between neighbours is more than the 5.5 a bubble needs, so crowding blocks nobody
  // in this test.
  for (size_t i = 0; i < 8; ++i) park(*m, i, Vec2(-21.0f + 6.0f * float(i), 8.0f));
  // A line already there when the lobby opened never speaks.
  m->_last_msg = line("old", "before");
  m->_hear(Json::array({line("old", "before")}));
  EXPECT_EQ(talking(*m), 0);

  // The face wins among the free walkers.
  m->_hear(Json::array({line("Sara", "hello", "rami")}));
  ASSERT_TRUE(m->_walkers[2].say);
  EXPECT_EQ(m->_walkers[2].say->name, "Sara");
  EXPECT_EQ(m->_walkers[2].say->text, "hello");
  // The same newest line again is not heard twice.
  m->_hear(Json::array({line("Sara", "hello", "rami")}));
  EXPECT_EQ(talking(*m), 1);

  // The player's own line carries the "you" name; a note makes none.
  m->_hear(Json::array({line("me", "mine", "", true)}));
  EXPECT_EQ(talking(*m), 2);
  bool mine = false;
  for (const auto& w : m->_walkers)
    if (w.say && w.say->me) mine = w.say->name == std::string(T::t("you"));
  EXPECT_TRUE(mine);
  m->_hear(Json::array({Json{{"sys", "join"}, {"t", "note"}}}));
  EXPECT_EQ(talking(*m), 2);

  m->_hear(Json::array({line("c", "third")}));
  EXPECT_EQ(talking(*m), 3);
  const Json fourth = line("d", "fourth", "kashshaf");
  m->_hear(Json::array({fourth}));
  // Three bubbles at once is the limit, and a matching face does not get round it.
  EXPECT_EQ(talking(*m), 3);
  EXPECT_FALSE(m->_walkers[7].say && m->_walkers[7].say->text == "fourth");
  // Dropped for good: after the bubbles end it still does not speak.
  for (size_t i = 0; i < 8; ++i) m->_walk(m->_walkers[i], i, Menu::SAY_TIME + 0.1f);
  EXPECT_EQ(talking(*m), 0);
  // A dropped line is still remembered as the newest heard, so hearing it again changes nothing.
  m->_hear(Json::array({fourth}));
  EXPECT_EQ(talking(*m), 0);
}

TEST_F(YardTest, MalformedChatLinesNeverBreakTheCourtyard) {
  auto m = lobby();
  for (size_t i = 0; i < 8; ++i) park(*m, i, Vec2(-21.0f + 6.0f * float(i), 8.0f));
  const Json odd[] = {Json(), Json(7), Json::array({1, 2}), Json{{"n", 5}, {"f", Json::array()}, {"me", "yes"}, {"t", 3}},
                      Json{{"n", "%s%n{}"}, {"t", "%d %s"}}};
  for (const Json& l : odd) m->_hear(Json::array({l}));
  // A batch that is not an array is ignored whole.
  m->_hear(Json::object());
  m->_hear(Json("text"));
  ASSERT_EQ(talking(*m), 2);  // the two objects speak; the rest are consumed quietly
  for (const auto& w : m->_walkers)
    if (w.say) {
      // The text "yes" is not the boolean true, so it does not mark the line as the player's own.
      EXPECT_FALSE(w.say->me);
      EXPECT_TRUE(w.say->name.empty() || w.say->name == "%s%n{}");  // shown as it came, never as a format
    }
}

TEST_F(YardTest, ABubbleNeedsRoomAndStopsAWalker) {
  struct Case {
    Vec2 other;  // where the only other walker stands, next to a talking one at the origin row
    bool free;
  };
  // Apart means not within 5.5 m across and 2.2 m deep at once.
  for (const Case c : {Case{{5.4f, 0.0f}, false}, Case{{5.6f, 0.0f}, true}, Case{{0.0f, 2.1f}, false},
                       Case{{0.0f, 2.3f}, true}, Case{{5.4f, -2.1f}, false}}) {
    SCOPED_TRACE(std::to_string(c.other.x) + "," + std::to_string(c.other.y));
    auto m = lobby();
    // With walker 0 already talking, walker 1 is the only one left who could take the line.
    m->_walkers.resize(2);
    park(*m, 0, Vec2(10.0f, 10.0f));
    park(*m, 1, Vec2(10.0f, 10.0f) + c.other);
    m->_walkers[0].say = Menu::Say{"x", "y", 0.0f, false};
    m->_walkers[1].moving = true;
    m->_walkers[1].wait = 0.0f;
    m->_hear(Json::array({line("n", "t")}));
    EXPECT_EQ(m->_walkers[1].say.has_value(), c.free);
    if (c.free) {
      EXPECT_FALSE(m->_walkers[1].moving);
      // The wait is shorter than the bubble, so a walker may set off again while its words still
      // show.
      EXPECT_FLOAT_EQ(m->_walkers[1].wait, Menu::SAY_TIME * 0.7f);
    }
  }
}

TEST_F(YardTest, RewalkKeepsThePlaceAndWakesAStoppedWalker) {
  auto m = lobby();
  auto& w = m->_walkers[3];
  w.pos = Vec2(4.0f, 4.0f);
  w.node->position = {4.0f, 0.0f, 4.0f};
  w.moving = true;
  w.wait = 0.0f;
  // Keeping a handle to the replaced node lets the test ask it afterwards whether it was freed.
  auto old = w.node;
  m->rewalk("saqqar");
  EXPECT_NE(w.node, old);
  EXPECT_TRUE(old->is_freed());
  EXPECT_EQ(w.node->parent(), m.get());
  EXPECT_EQ(w.node->position, glm::vec3(4.0f, 0.0f, 4.0f));
  EXPECT_FALSE(w.moving);
  EXPECT_GE(w.wait, 0.2f);
  EXPECT_LE(w.wait, 3.0f);
  // An unknown id must not draw from the generator, or every later random choice would shift.
  const uint64_t before = m->_rng.state();
  m->rewalk("nobody");
  EXPECT_EQ(m->_rng.state(), before);
}

TEST_F(YardTest, SitePagesAndTheLobbyTrack) {
  T::set_lang("ar");
  EXPECT_EQ(Menu::site_page("privacy"), Menu::SITE + "privacy.html");
  T::set_lang("en");
  EXPECT_EQ(Menu::site_page("terms"), Menu::SITE + "en/terms.html");
  struct Case {
    bool nature;
    float hour;
    const char* track;
  };
  // The hour matters only with nature sounds on; otherwise noon and evening share one track.
  for (const Case c : {Case{false, 12, "lobby"}, Case{false, 20, "lobby"}, Case{true, 12, "amb_lobby_day"},
                       Case{true, 20, "amb_lobby"}}) {
    Settings::forced["nature"] = c.nature;
    Menu::hour_test = c.hour;
    EXPECT_EQ(Menu::lobby_track(), c.track);
  }
}

TEST_F(YardTest, TheMenuReadsWalkersAndScreenPoints) {
  auto m = lobby();
  m->_walkers[5].say = Menu::Say{"Nour", "salam", 1.5f, true};
  ASSERT_EQ(m->walker_count(), 8u);
  YardWalker w = m->walker(5);
  EXPECT_EQ(w.id, "tajir");
  EXPECT_TRUE(w.talking);
  EXPECT_EQ(w.text, "salam");
  EXPECT_TRUE(w.me);
  EXPECT_FALSE(m->walker(6).talking);
  // An index past the end gives a blank walker.
  EXPECT_TRUE(m->walker(99).id.empty());
  bool behind = true;
  Vec2 c = m->to_screen({0.0f, 0.5f, -2.6f}, &behind);  // the camera's aim
  EXPECT_FALSE(behind);
  // The point the camera aims at falls on the middle of a 1280x720 screen.
  EXPECT_NEAR(c.x, 640.0f, 0.5f);
  EXPECT_NEAR(c.y, 360.0f, 0.5f);
  Vec2 front = m->to_screen({0.0f, 0.0f, 5.0f});
  EXPECT_GT(front.y, c.y);  // nearer the camera is lower on screen
}

}  // namespace
}  // namespace qv
