// The arena heads-up layer's frame on a recording canvas over a real screen:
// what each hero's bar shows, the phase dispatch, the banner, coaching, the
// top bars' counts and clocks, the feed's sides and the buttons' faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/profile.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "text/text.hpp"
#include "ui/share_card.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/art/unit_view.hpp"
#include "view/battle/hud.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

using K = DrawItem::Kind;

struct Frame {
  ArenaHarness h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  RecordingCanvas c{{1280.0f, 720.0f}};
  explicit Frame(const char* mode, bool demo = false) {
    h.av->ahud = hud;
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.av->demo = demo;
    h.av->twist_ask = "none";
    h.start();
  }
  bool to_play() {
    if (!h.run_into_play(60)) return false;
    Profile::data["arena_played"] = 5;
    return true;
  }
  Brawl& b() { return *h.av->brawl; }
  Brawl::Hero& me() { return *h.av->my_hero(); }
  void draw() {
    c.clear();
    hud->draw(c, {1280.0f, 720.0f});
  }
  bool has(std::string_view text) const { return !c.texts(text).empty(); }
  const DrawItem* text(std::string_view s) const {
    auto t = c.texts(s);
    return t.empty() ? nullptr : t.back();
  }
  // Circles of a colour centred within 1 unit of a point.
  std::vector<const DrawItem*> circles(Vec2 at, Color col) const {
    std::vector<const DrawItem*> out;
    for (const DrawItem* it : c.of(K::Circle))
      if ((it->bounds.center() - at).length() < 1.0f && it->color == col) out.push_back(it);
    return out;
  }
  Brawl::Hero* find(const std::function<bool(const Brawl::Hero&)>& want) {
    for (const auto& x : b().heroes)
      if (want(*x)) return x.get();
    return nullptr;
  }
  void show(const Brawl::Hero& x) {
    auto it = h.av->_views.find(x.idx);
    if (it != h.av->_views.end()) it->second->visible = true;
  }
};

TEST(ArenaHudBars, WhoGetsABarAndWhat) {
  Frame f("last");
  ASSERT_TRUE(f.to_play());
  Brawl::Hero& me = f.me();
  Brawl::Hero* other = f.find([&](const Brawl::Hero& x) { return x.npc.empty() && x.idx != me.idx && x.alive; });
  ASSERT_NE(other, nullptr);
  // Bring the other knight beside the player, in view.
  other->unit->pos = me.unit->pos + Vec2{3.0f, 0.0f};
  f.h.run(3);
  f.show(*other);
  f.hud->say(other->idx, "Hi!");
  f.draw();
  ASSERT_TRUE(f.b().sees(f.h.av->eye_team(), other->idx));
  EXPECT_TRUE(f.has(other->name));
  EXPECT_TRUE(f.has("Hi!"));
  // Out of the eye team's sight (in a tunnel here): no bar, bubble or name,
  // though its figure still shows.
  other->under = 1.0;
  ASSERT_FALSE(f.b().sees(f.h.av->eye_team(), other->idx));
  f.draw();
  EXPECT_FALSE(f.has(other->name));
  EXPECT_FALSE(f.has("Hi!"));
  other->under = 0.0;
  // Downed: the ring, no name.
  other->down = true;
  f.draw();
  EXPECT_FALSE(f.has(other->name));
  other->down = false;
  // The player in a bush keeps the bar and reads "Hidden".
  me.in_bush = true;
  me.reveal = 0.0;
  f.draw();
  EXPECT_TRUE(f.has(me.name));
  EXPECT_TRUE(f.has(T::t("ar_hidden")));
}

TEST(ArenaHudBars, CratesOnlyOnceHurtGuardsAlways) {
  Frame f("last");
  ASSERT_TRUE(f.to_play());
  const Vec2 near = f.me().unit->pos;
  auto bars = [&](Color col) {
    int n = 0;
    for (const DrawItem* r : f.c.of(K::Rect)) n += r->color == col;
    return n;
  };
  struct Case {
    const char* npc;
    double hp;
    Color col;
    bool bar;
  };
  const Case cases[] = {{"crate", 1.0, Color::rgb(0xE8B84A), false},
                        {"crate", 0.5, Color::rgb(0xE8B84A), true},
                        {"guard", 1.0, Color::rgb(0xC8483A), true}};
  for (const Case& k : cases) {
    Brawl::Hero* x = f.find([&](const Brawl::Hero& h) { return h.npc == k.npc && h.alive; });
    if (!x && std::string(k.npc) == "guard") continue;  // a yard without guards
    ASSERT_NE(x, nullptr) << k.npc;
    // Alone in view: every other prop out of the picture.
    for (const auto& o : f.b().heroes)
      if (!o->npc.empty())
        if (auto v = f.h.av->_views.find(o->idx); v != f.h.av->_views.end()) v->second->visible = false;
    x->unit->pos = near + Vec2{2.0f, 2.0f};
    x->unit->hp = x->unit->max_hp * k.hp;
    f.h.av->_views[x->idx]->position = MapView::v3(x->unit->pos);
    f.show(*x);
    f.draw();
    EXPECT_EQ(bars(k.col) > 0, k.bar) << k.npc << " " << k.hp;
  }
}

// Which layer a frame paints once the battle is decided: the blow alone, the
// play layer under its veil for the first half second, then the results (the
// play layer again while watching), the winner's show while it runs.
TEST(ArenaHudFrameDispatch, TheFinalBlowTheResultsAndTheWinnersShow) {
  struct Case {
    const char* what;
    const char* mode;
    double blow_t;      // below 0: no final blow
    int result;         // -3: the player's side, -2: none
    double age;
    bool watching, celebrate;
    bool bars, play, veil, results, show;
  };
  const Case cases[] = {
      {"the final blow alone", "gems", 0.2, -2, 0.0, false, false, true, false, false, false, false},
      {"a blow over a shown result", "gems", 0.2, -3, 2.0, false, false, true, false, false, false, false},
      {"the first half second", "gems", -1.0, -3, 0.3, false, false, false, true, true, false, false},
      {"the results", "gems", -1.0, -3, 2.0, false, false, false, false, false, true, false},
      {"watching shows the battle", "gems", -1.0, -3, 2.0, true, false, false, true, false, false, false},
      {"the winner's show", "last", -1.0, -3, 0.5 - ArenaView::WIN_SHOW + 1.0, false, true, true, false, false, false,
       true},
      {"the results after the show", "last", -1.0, -3, 2.0, false, false, false, false, false, true, false},
  };
  const Color bar_ink{0.05f, 0.03f, 0.02f, 0.92f};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Frame f(k.mode);
    ASSERT_TRUE(f.to_play());
    f.hud->banner("Hello", Color::white());
    f.hud->_banner_age = 1.0;  // its words in full
    if (k.result != -2) {
      f.hud->_result = k.result == -3 ? (f.b().last_mode() ? f.h.av->player : f.h.av->my_team) : k.result;
      f.h.av->phase = "over";
      f.h.av->place = 1;
      f.me().place = 1;
    }
    f.hud->_result_age = k.age;
    f.hud->set_watching(k.watching);
    f.h.av->_win = k.celebrate ? f.h.av->player : -1;
    f.h.av->_win_t = 1.0;
    f.h.av->_blow_t = k.blow_t;
    f.draw();
    int bars = 0, veils = 0;
    for (const DrawItem* d : f.c.of(K::Rect)) {
      if (d->color == bar_ink && d->bounds.y <= 0.0f) ++bars;
      if (d->bounds.w >= 1280.0f && d->bounds.h >= 720.0f && std::abs(d->color.a - 0.24f) < 1e-3f) ++veils;
    }
    EXPECT_EQ(bars > 0, k.bars);
    EXPECT_EQ(f.has("Hello"), k.play) << "the play layer and its banner";
    EXPECT_EQ(veils > 0, k.veil) << "the closing veil at 0.4 x 0.6";
    EXPECT_EQ(f.has(T::t("again")), k.results) << "the results' buttons";
    EXPECT_EQ(f.has(T::t("ar_last_one")), k.show);
  }
}

// The share toast stands over the results, 128 above the share button's centre.
TEST(ArenaHudFrameDispatch, TheShareToastStandsOverTheResults) {
  Frame f("gems");
  ASSERT_TRUE(f.to_play());
  f.hud->_result = f.h.av->my_team;
  f.h.av->phase = "over";
  f.hud->_result_age = 2.0;
  ShareCard::say("Saved to your pictures", "");
  f.draw();
  const DrawItem* t = f.text("Saved to your pictures");
  // Where it covers no row of the table (in gems, the top right corner).
  const float at = f.hud->_toast_at(f.b()).y;
  ShareCard::hush();
  ASSERT_NE(t, nullptr);
  EXPECT_GE(t->bounds.y, at);
  EXPECT_LT(t->bounds.y, at + 56.0f);
  EXPECT_TRUE(f.has(T::t("again"))) << "under it the results";
}

TEST(ArenaHudFrameDispatch, RespawnWaitInGemsAndOutInLast) {
  struct Case {
    const char* mode;
    bool buttons;
  };
  for (const Case k : {Case{"gems", true}, Case{"last", false}}) {
    SCOPED_TRACE(k.mode);
    Frame f(k.mode);
    ASSERT_TRUE(f.to_play());
    f.me().alive = false;
    f.me().respawn_t = 2.1;
    f.draw();
    const bool attack = !f.circles(f.hud->_attack_at(), Color(0, 0, 0, 0.3f)).empty();
    EXPECT_EQ(attack, k.buttons);
    EXPECT_EQ(f.has(qv::format(T::t("ar_back_in"), 3)), k.buttons);
  }
}

TEST(ArenaHudFrameDispatch, TheBannersPlaceAndFade) {
  Frame f("gems");
  ASSERT_TRUE(f.to_play());
  struct Case {
    double age;
    bool held;
    float alpha;  // below 0: not painted
  };
  const Case cases[] = {{0.2, false, 0.6f}, {1.0, true, 1.0f}, {2.5, false, -1.0f}};
  for (const Case& k : cases) {
    f.hud->banner("Gem!", Color::white());
    f.hud->_banner_age = k.age;
    f.b().hold_team = k.held ? 0 : -1;
    f.draw();
    const DrawItem* t = f.text("Gem!");
    if (k.alpha < 0.0f) {
      EXPECT_EQ(t, nullptr) << k.age;
      continue;
    }
    ASSERT_NE(t, nullptr) << k.age;
    EXPECT_NEAR(t->color.a, k.alpha, 1e-3) << k.age;
    EXPECT_NEAR(t->bounds.center().y, k.held ? 236.0f : 150.0f, 12.0f) << k.age;
  }
}

// Whenever the banner's words show the plate under them is as opaque as
// every plate of the layer, and at the end plate and words fade out
// together: no empty plate blinks once the words have gone.
TEST(ArenaHudFrameDispatch, TheBannersPlateAndWordsEndTogether) {
  Frame f("duo");
  ASSERT_TRUE(f.to_play());
  int seen = 0;
  for (double age = 0.0; age <= ArenaHud::BANNER_LIFE; age += 1.0 / 120.0) {
    f.hud->banner("Your partner is down!", Color::white());
    f.hud->_banner_age = age;
    f.draw();
    const DrawItem* t = f.text("Your partner is down!");
    const float words = t ? t->color.a : 0.0f;
    const Rect at = f.hud->_banner_plate();
    const DrawItem* plate = nullptr;
    for (const DrawItem* p : f.c.of(K::NinePatch))
      if (std::abs(p->bounds.center().y - at.center().y) < 8.0f && std::abs(p->bounds.w - at.w) < 40.0f) plate = p;
    const float under = plate ? plate->color.a : 0.0f;
    if (words > 0.0f) {
      ++seen;
      ASSERT_NE(plate, nullptr) << age;
      EXPECT_GE(under, Ui::PLATE_A * std::min(1.0f, words) - 1e-3f)
          << "at " << age << " s the words' alpha is " << words;
    }
    if (age > 0.5 * ArenaHud::BANNER_LIFE && under > 1e-3f) {
      EXPECT_NEAR(under / Ui::PLATE_A, words, 0.02f) << "an empty plate at " << age << " s";
    }
  }
  EXPECT_GT(seen, 120);
}

// The storm's and low health's red at the screen's edges fades to nothing
// well inside, with no band of one colour ending in a straight line.
TEST(ArenaHudFrameDispatch, TheEdgeGlowFadesInward) {
  Frame f("last");
  ASSERT_TRUE(f.to_play());
  f.hud->_hurt = 1.0;
  f.draw();
  auto red = [](Color c) { return std::abs(c.r - 0.9f) < 1e-3f && std::abs(c.g - 0.12f) < 1e-3f; };
  for (const DrawItem* r : f.c.of(K::Rect)) EXPECT_FALSE(red(r->color) && r->color.a > 0.0f) << "a hard band";
  int bands = 0;
  for (const DrawItem* p : f.c.of(K::Polygon)) {
    if (p->colors.size() != p->points.size() || p->colors.empty() || !red(p->colors[0])) continue;
    ++bands;
    float deepest = 0.0f;
    for (std::size_t i = 0; i < p->points.size(); ++i) {
      const Vec2 q = p->points[i];
      const float in = std::min({q.x, q.y, 1280.0f - q.x, 720.0f - q.y});
      if (in > 1.0f) {
        EXPECT_EQ(p->colors[i].a, 0.0f) << "the glow still shows " << in << " in";
        deepest = std::max(deepest, in);
      }
    }
    EXPECT_GE(deepest, 60.0f);
  }
  EXPECT_EQ(bands, 4);
}

TEST(ArenaHudFrameDispatch, CoachingOnlyInTheFirstThreeBattlesAndNeverInDemo) {
  struct Case {
    bool demo;
    int played;
    bool shows;
  };
  for (const Case k : {Case{false, 2, true}, Case{false, 3, false}, Case{true, 0, false}}) {
    Frame f("gems", k.demo);
    ASSERT_TRUE(f.h.run_to_phase("count"));
    Profile::data["arena_played"] = k.played;
    f.draw();
    EXPECT_EQ(f.has(T::t("ar_hint_move")), k.shows) << k.demo << " " << k.played;
  }
}

TEST(ArenaHudTop, CountsAndClocks) {
  // The knights-left count shrinks by 2 px steps, never below 22.
  EXPECT_EQ(ArenaHud::count_px("16"), 34);
  EXPECT_EQ(ArenaHud::count_px(std::string(60, 'W')), 22);
  const int mid = ArenaHud::count_px("16 knights left now");
  EXPECT_LT(mid, 34);
  EXPECT_EQ(mid % 2, 0);
  struct Case {
    double secs;
    const char* shows;
  };
  for (const Case k : {Case{125, "2:05"}, Case{42, "0:42"}, Case{0.2, "0:01"}, Case{0, "0:00"}, Case{59.99, "1:00"}})
    EXPECT_EQ(ArenaHud::clock_text(k.secs), k.shows) << k.secs;
}

TEST(ArenaHudTop, GemsBarOvertimeAndGoal) {
  Frame f("gems");
  ASSERT_TRUE(f.to_play());
  Brawl& b = f.b();
  b.overtime = true;
  b.time = b.match_time + Brawl::OVERTIME - 12.3;
  f.me().gems = 12;
  f.draw();
  const DrawItem* clock = f.text("+13");
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->color, Ui::GOLD);
  // Twelve gems fill the player's goal bar on the left.
  const Color fill = ArenaView::BLUE.lightened(0.15f);
  bool full = false;
  for (const DrawItem* r : f.c.of(K::Rect))
    full |= r->color == fill && std::abs(r->bounds.w - 104.0f) < 0.01f && r->bounds.x < 640.0f;
  EXPECT_TRUE(full);
}

TEST(ArenaHudTop, TheStormLineWarnsInTheLastTenSeconds) {
  Frame f("last");
  ASSERT_TRUE(f.to_play());
  Brawl& b = f.b();
  ASSERT_FALSE(b.zones.empty());
  for (double left : {9.0, 11.0}) {
    b.time = b.zones.front().from - left;
    f.draw();
    const DrawItem* t = f.text(qv::format(T::t("ar_storm_wait"), ArenaHud::clock_text(left)));
    ASSERT_NE(t, nullptr) << left;
    EXPECT_EQ(t->color, left <= 10.0 ? Color::rgb(0xFFB36A) : Ui::CREAM) << left;
  }
}

TEST(ArenaHudFeed, TheStrikerLeftTheFallenRightAndTheStormsDowning) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    Frame f("duo");
    ASSERT_TRUE(f.to_play());
    Brawl::Hero* who = f.find([&](const Brawl::Hero& x) { return x.npc.empty() && x.idx != f.h.av->player; });
    ASSERT_NE(who, nullptr);
    f.hud->fell(-1, who->idx, true);
    f.hud->update(0.5);
    f.draw();
    const DrawItem* storm = f.text(T::t("ar_storm_name"));
    const DrawItem* fallen = f.text("\u2068" + who->name + "\u2069  ·  " + std::string(T::t("ar_down_tag")));
    ASSERT_NE(storm, nullptr);
    ASSERT_NE(fallen, nullptr);
    EXPECT_LT(storm->bounds.center().x, fallen->bounds.center().x);
    EXPECT_EQ(fallen->px, 15);
    EXPECT_EQ(storm->color, ArenaView::RED.lightened(0.3f));
  }
  T::set_lang("en");
}

// The longest names a player may choose, in rows of every kind: each text
// stays inside its part of the row (shrunk, then cut with "…"), so the
// striker, the swords and the fallen never meet, in both languages.
TEST(ArenaHudFeed, LongNamesFitTheirPartsOfTheRow) {
  const std::string longest(std::size_t(Profile::NAME_LONGEST), 'W');
  const std::string arabic = "عبدالرحمن الصقر";
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    Frame f("duo");
    ASSERT_TRUE(f.to_play());
    std::vector<Brawl::Hero*> ks;
    for (const auto& x : f.b().heroes)
      if (x->npc.empty() && x->idx != f.h.av->player) ks.push_back(x.get());
    ASSERT_GE(ks.size(), 4u);
    ks[0]->name = longest;
    ks[1]->name = arabic;
    ks[2]->name = longest;
    ks[3]->name = arabic;
    f.hud->fell(ks[0]->idx, ks[1]->idx, true);   // a long name over a downed long one
    f.hud->fell(ks[2]->idx, ks[3]->idx, false);  // a knock-out
    f.hud->fell(-1, ks[0]->idx, true);           // the storm downs a long name
    f.hud->came_back(ks[2]->idx);
    f.hud->update(0.5);
    for (auto& v : f.h.av->_views)
      if (v.second) v.second->visible = false;  // no world tags among the rows
    f.draw();
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const Rect row = f.hud->_feed_row(i);
      const auto part = f.hud->_feed_parts(i);
      std::vector<Rect> inks;
      for (const DrawItem* t : f.c.of(K::Text)) {
        const Rect& b = t->bounds;
        if (!row.contains(b.center())) continue;
        const Rect ink{b.x - t->width, b.y - t->width, b.w + 2 * t->width, b.h + 2 * t->width};
        EXPECT_GE(ink.x, row.x + 1.0f) << t->text;
        EXPECT_LE(ink.right(), row.right() - 1.0f) << t->text;
        inks.push_back(ink);
      }
      ASSERT_FALSE(inks.empty());
      if (i == 3) continue;  // the came-back line spans the row alone
      ASSERT_EQ(inks.size(), 2u);
      for (const Rect& ink : inks) {
        EXPECT_FALSE(ink.x < part[1].right() && part[1].x < ink.right()) << "a name meets the swords";
      }
      EXPECT_FALSE(inks[0].x < inks[1].right() && inks[1].x < inks[0].right()) << "the names meet";
    }
    const DrawItem* tag = nullptr;
    for (const DrawItem* t : f.c.of(K::Text))
      if (t->text.find(T::t("ar_down_tag")) != std::string::npos) tag = t;
    ASSERT_NE(tag, nullptr) << "a downed knight's tag stays whole";
  }
  T::set_lang("en");
}

TEST(ArenaHudButtons, FacesFollowTheBattleEachFrame) {
  Frame f("gems");
  ASSERT_TRUE(f.to_play());
  ArenaHud& hud = *f.hud;
  Brawl::Hero& me = f.me();
  const Vec2 at = hud._attack_at();
  struct Case {
    double ammo;
    bool live;
  };
  for (const Case k : {Case{1.5, true}, Case{0.9, false}}) {
    me.ammo = k.ammo;
    me.power = 0.5;
    f.draw();
    EXPECT_EQ(f.circles(at, Color::rgb(0xE0483A)).size(), k.live ? 1u : 0u) << k.ammo;
    EXPECT_EQ(f.circles(at, Color::rgb(0x6A4038)).size(), k.live ? 0u : 1u) << k.ammo;
  }
  // 1.5 charges: one whole segment, one half and dark, none in the third.
  me.ammo = 1.5;
  f.draw();
  int bright = 0, dark = 0;
  for (const DrawItem* a : f.c.of(K::Arc)) {
    bright += a->color == Color::rgb(0xFFB03A);
    dark += a->color == Color::rgb(0xB07A3A);
  }
  EXPECT_EQ(bright, 1);
  EXPECT_EQ(dark, 1);
  // The super at rest is 1.3 times its radii.
  const auto sup = f.circles(hud._super_at(), Color(0, 0, 0, 0.3f));
  ASSERT_EQ(sup.size(), 1u);
  EXPECT_NEAR(sup[0]->bounds.w * 0.5f, 83.2f, 0.05f);
  // A refused attack shakes the button sideways for a quarter second.
  hud.refused("attack");
  hud.update(0.03);
  f.draw();
  EXPECT_TRUE(f.circles(at, Color(0, 0, 0, 0.3f)).empty());
  hud.update(0.3);
  f.draw();
  EXPECT_EQ(f.circles(at, Color(0, 0, 0, 0.3f)).size(), 1u);
}

TEST(ArenaHudButtons, ADownedDuoKnightSeesGreyButtons) {
  Frame f("duo");
  ASSERT_TRUE(f.to_play());
  f.me().down = true;
  f.me().power = 1.0;
  f.me().ammo = 3.0;
  f.draw();
  EXPECT_EQ(f.circles(f.hud->_attack_at(), Color::rgb(0x6A4038)).size(), 1u);
  EXPECT_EQ(f.circles(f.hud->_super_at(), Color::rgb(0x4A3A2E)).size(), 1u);
}

}  // namespace
}  // namespace qv
