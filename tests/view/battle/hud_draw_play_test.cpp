// The heads-up layer's play rules against a real local battle, read from the
// recording canvas: voice lines of a pick, the card slots, the fused show's
// 12 m rule, the ranking's extra row, the effect pill, the countdown plate's
// sides, and the minimap's marks, flood and per-key cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/gfx/recording_canvas.hpp"
#include "text/text.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"

namespace qv {
namespace {

// Plays a real local battle up to a wanted stage, draws its heads-up layer into a recording canvas
// and looks for marks by kind, colour, text and place. to_count(), to_go() and to_play() bring the
// match to the countdown, the start or the first pick made; tests then write squads, offers and
// chests straight into the sim. After that, update() moves the layer's own time, h.run() moves the
// whole match, and draw() records one frame at 1280 × 720. Settings such as the intro or the map
// name must be made before the first of the to_ calls, since that one starts the match.
struct Play {
  MatchHarness h;
  std::shared_ptr<Hud> hud = std::make_shared<Hud>();
  RecordingCanvas c;
  // With the intro, so the countdown runs and the bots pick their first fighters.
  Play() {
    h.mv->hud = hud;
    h.mv->intro = true;
  }
  Sim& sim() { return *h.mv->sim; }
  Sim::Squad& me() { return *h.mv->me(); }
  void to_count() {
    // A view without a parent has not been started yet, so a match already running is not started
    // a second time.
    if (!h.mv->parent()) h.start();
    // The limit of 2000 runs keeps a match that never reaches its countdown from hanging the test.
    // Callers check count_left themselves.
    for (int i = 0; i < 2000 && h.mv->count_left <= 0.0; ++i) h.run(1);
  }
  void to_go() {
    if (!h.mv->parent()) h.start();
    h.run_to_go();
  }
  void to_play() {
    to_go();
    // An offer is still open if nobody has picked for the player yet. Taking its first card gives
    // the squad the fighter that the tests read from units.front().
    if (me().pending) hud->_choose(0);
    h.run(2);
  }
  const std::vector<DrawItem>& draw() {
    // The list returned belongs to the canvas and is emptied by the next draw(), so a result has
    // to be read before drawing again.
    c.clear();
    hud->draw(c, {1280, 720});
    return c.items();
  }
  // Every other squad far away, alive, started and without gems.
  void clear_field() {
    for (auto& s : sim().squads) {
      if (s->idx == me().idx) continue;
      // 400 m is far outside the 12 m and 45 m distances tested here, so a squad counts again only
      // once a test moves it back.
      s->pos = me().pos + Vec2(0.0f, 400.0f);
      s->started = true;
      s->gems = 0;
    }
  }
  Sim::Squad& rival() {
    for (auto& s : sim().squads)
      if (s->idx != me().idx && s->alive && !s->units.empty()) return *s;
    // A reference has to name some squad, so with no rival left the player's own comes back.
    return me();
  }
};

bool inside(const Rect& r, Vec2 p) { return p.x >= r.x && p.x <= r.right() && p.y >= r.y && p.y <= r.bottom(); }

Vec2 centre(const DrawItem& d) { return d.bounds.center(); }

// Items of a kind and colour whose centre lies within `near` of p.
int count_at(const std::vector<DrawItem>& items, DrawItem::Kind k, Color col, Vec2 p, float near = 3.0f) {
  return int(std::count_if(items.begin(), items.end(), [&](const DrawItem& d) {
    return d.kind == k && d.color == col && (centre(d) - p).length() <= near;
  }));
}

// The point of a plane position on the small map.
Vec2 map_point(Hud& hud, const Sim& sim, Vec2 p) {
  // Maps -half to half onto the rectangle. With a half of 100, x = 0 falls in the middle and x =
  // 50 at three quarters of the width.
  const Rect r = hud._minimap_rect();
  const double half = sim.map.half;
  return {r.x + float((p.x + half) / (2 * half)) * r.w, r.y + float((p.y + half) / (2 * half)) * r.h};
}

TEST(HudPlay, VoiceLinesOfAPick) {
  // "start" only for a first pick of a battle without a countdown; otherwise
  // each fighter's line once a battle.
  for (const bool countdown : {true, false}) {
    SCOPED_TRACE(countdown ? "during the countdown" : "no countdown");
    Play b;
    b.h.mv->intro = countdown;
    if (countdown) b.to_count();
    else b.h.start();
    b.h.run(2);
    ASSERT_TRUE(b.me().pending);
    ASSERT_FALSE(b.me().started);
    // Confirms that the two rounds really differ in the countdown, the one thing that decides
    // between "start" and the fighter's own line.
    ASSERT_EQ(b.h.mv->count_left > 0.0, countdown);
    const std::string id = b.me().pending->options.front();
    // Drops what the match has said so far, so the list holds the lines of this pick alone.
    b.h.fb->lines.clear();
    b.hud->_choose(0);
    ASSERT_EQ(b.h.fb->lines.size(), 1u);
    EXPECT_EQ(b.h.fb->lines.front(), countdown ? "unit_" + id : "start");
  }
  // The same fighter offered again later is not announced twice.
  Play b;
  b.to_play();
  const std::string id = b.me().units.front()->def_id;
  // Slot 0 is the fighter already announced and must stay silent. The next offer has a new fighter
  // in slot 0, whose line must come, which shows that lines are still being spoken at all.
  b.me().pending = Sim::Offer{{id, std::string(Defs::UNITS.at(2).id)}, Defs::CHOICE_TIME, std::nullopt};
  b.h.fb->lines.clear();
  b.hud->_choose(0);
  b.me().pending = Sim::Offer{{std::string(Defs::UNITS.at(4).id), id}, Defs::CHOICE_TIME, std::nullopt};
  b.hud->_choose(0);
  EXPECT_EQ(b.h.fb->lines, (std::vector<std::string>{"unit_" + std::string(Defs::UNITS.at(4).id)}))
      << "the first pick's fighter was announced already";
}

TEST(HudPlay, CardSlotsAndTheGuidedPicture) {
  struct Case {
    size_t options;
    bool picture;
  };
  for (const Case& k : {Case{1, false}, Case{2, false}, Case{3, false}, Case{3, true}}) {
    SCOPED_TRACE(testing::Message() << k.options << " options, picture " << k.picture);
    Play b;
    b.to_play();
    Sim::Offer o;
    for (size_t i = 0; i < k.options; ++i) o.options.push_back(std::string(Defs::UNITS.at(3 + i).id));
    b.me().pending = o;
    // The controller adds nothing of its own. Its show value above zero puts up the picture that
    // takes the cards' place.
    struct Picture : MatchController {};
    if (k.picture) {
      b.h.mv->tutorial = std::make_unique<Picture>();
      b.h.mv->tutorial->show = 1.0;
    }
    b.h.run(60);  // the cards fly in
    // Put back after the 60 runs, since the match may have closed or changed the offer in that
    // time.
    b.me().pending = o;
    const auto& items = b.draw();
    for (int slot = 0; slot < 3; ++slot) {
      const Rect r = b.hud->_card_rect(slot);
      const bool filled = !k.picture && size_t(slot) < k.options;
      // A name counts when the middle of its text lies inside this card and it is the option of
      // the same number, so cards in the wrong order fail as well.
      bool named = false;
      for (size_t i = 0; i < k.options; ++i)
        for (const DrawItem* t : b.c.texts(T::unit_name(o.options[i])))
          if (inside(r, centre(*t))) named = named || i == size_t(slot);
      EXPECT_EQ(named, filled) << "slot " << slot;
    }
    (void)items;
  }
}

TEST(HudPlay, FusedPickCarriesItsTagAndNoStars) {
  Play b;
  b.to_play();
  const std::string id = b.me().units.front()->def_id;
  b.me().pending = Sim::Offer{{id, std::string(Defs::UNITS.at(6).id)}, Defs::CHOICE_TIME, 2, true};
  b.h.run(60);
  b.draw();
  const std::string tag = std::string(T::t("fused_tag")) + "  ×3";
  ASSERT_EQ(b.c.texts(tag).size(), 2u) << "one tag over each fused card";
  EXPECT_FALSE(b.c.texts(T::t("pick_fused")).empty());
  EXPECT_TRUE(b.c.texts(T::t("fuse_now")).empty()) << "a fused pick is never the card that would fuse";
  // No star filled: the fused pick counts no copies held.
  const Rect r = b.hud->_card_rect(0);
  for (const DrawItem& d : b.c.items()) {
    // Looks at the polygons in the lowest 40 pixels of the first card, where the stars stand.
    if (d.kind == DrawItem::Kind::Polygon && inside(r, centre(d)) && centre(d).y > r.bottom() - 40) {
      EXPECT_NE(d.color, Hud::GOLD);
    }
  }
}

TEST(HudPlay, FusedShowGivesWayToARivalWithinTwelveMetres) {
  struct Case {
    float at_start;     // the rival's distance at the fusion
    double arrive;      // seconds later it comes to 5 m (negative: never)
    bool big;
    double shrink;      // when the big show gives way to the small card
  };
  // At 11.5 m the rival is already inside 12 m, so the show starts small and shrink stays 0. At 13
  // m it never comes closer and the big show ends by itself at 0.8 s. In the last row its arrival
  // at 0.5 s cuts the show short.
  for (const Case& k : {Case{11.5f, -1, false, 0.0}, Case{13.0f, -1, true, 0.8}, Case{30.0f, 0.5, true, 0.5}}) {
    SCOPED_TRACE(k.at_start);
    Play b;
    b.to_play();
    b.clear_field();
    Sim::Squad& r = b.rival();
    r.pos = b.me().pos + Vec2(k.at_start, 0.0f);
    b.hud->fused(b.me().units.front()->def_id);
    ASSERT_TRUE(b.hud->fuse);
    EXPECT_EQ(b.hud->fuse->big, k.big);
    for (int i = 0; i < 60; ++i) {
      // age is a sum of 1/60 steps, and the 1e-9 keeps rounding from delaying the arrival by a
      // frame.
      if (k.arrive >= 0 && b.hud->fuse->age + 1e-9 >= k.arrive) r.pos = b.me().pos + Vec2(5.0f, 0.0f);
      b.hud->update(1.0 / 60);
      if (r.pos.distance_to(b.me().pos) > 12.0f) r.pos = b.me().pos + Vec2(k.at_start, 0.0f);  // hold it
    }
    ASSERT_TRUE(b.hud->fuse);
    // The change can only fall on a frame, so it may come up to one step of 1/60 s late.
    EXPECT_NEAR(b.hud->fuse->shrink, k.shrink, 1.0 / 60 + 1e-9);
  }
}

TEST(HudPlay, FifthPlaceAddsItsOwnRow) {
  Play b;
  b.to_play();
  b.clear_field();
  int g = 50;
  int n = 0;
  for (auto& s : b.sim().squads)
    if (s->idx != b.me().idx && s->alive && n < 4) {
      // The four rivals get 50, 49, 48 and 47 gems, without a tie. The player's 10 then make a
      // clear fifth place.
      s->gems = g--;
      ++n;
    }
  ASSERT_EQ(n, 4);
  b.me().gems = 10;
  b.hud->update(1.0 / 60);
  b.draw();
  // Medal numbers: 1, 2, 3 and 5, never 4.
  std::vector<int> medals;
  // Picks out the medal digits by place: single characters in the column from x 38 to 62. The four
  // rows are 34 pixels apart with centres at 137, 171, 205 and 239, all inside the y range.
  for (const DrawItem& d : b.c.items())
    if (d.kind == DrawItem::Kind::Text && d.bounds.center().x > 38 && d.bounds.center().x < 62 &&
        d.bounds.center().y > 120 && d.bounds.center().y < 260 && d.text.size() == 1)
      medals.push_back(d.text[0] - '0');
  EXPECT_EQ(medals, (std::vector<int>{1, 2, 3, 5}));
  // Four rows of 34 below 130 end at 266; a fifth row would move this to 300.
  EXPECT_FLOAT_EQ(b.hud->_left_end, 130.0f + 34.0f * 4);
  // The player's row, the fourth slot, lies on the blue box.
  bool blue = false;
  for (const DrawItem& d : b.c.items())
    if (d.color == Color::rgb(0x2F6FB8) && std::abs(d.bounds.center().y - (137.0f + 34 * 3)) < 1.0f) blue = true;
  EXPECT_TRUE(blue);
}

TEST(HudPlay, EffectPillSaysMaxAtTheCap) {
  Play b;
  b.to_play();
  bool max = true;
  const int after = int(b.sim().bonuses_after(b.me(), "kashshaf").speed * 100);
  // The squad must still be under the cap here, or the pill would say max at once and the
  // percentage could not be tested.
  ASSERT_LT(b.sim().bonuses(b.me()).speed * 100, after);
  EXPECT_EQ(b.hud->_pick_short("kashshaf", 0, &max), "+" + std::to_string(after) + "%");
  EXPECT_FALSE(max);
  while (b.sim().bonuses(b.me()).speed < Defs::SPEED_CAP - 1e-9) b.sim()._add_unit(b.me(), "kashshaf", true);
  // Units were added until the speed came within 1e-9 of the cap, a slack for sums that do not
  // meet it exactly.
  EXPECT_EQ(b.hud->_pick_short("kashshaf", 0, &max), T::t("fx_max"));
  EXPECT_TRUE(max);
  // The card shows it on the red pill.
  b.me().pending = Sim::Offer{{"kashshaf"}, Defs::CHOICE_TIME, std::nullopt};
  b.h.run(60);
  b.me().pending = Sim::Offer{{"kashshaf"}, Defs::CHOICE_TIME, std::nullopt};
  b.draw();
  const auto pills = b.c.texts(T::t("fx_max"));
  ASSERT_EQ(pills.size(), 1u);
  // The pill is found through its words: a box of the red colour centred within 4 pixels of the
  // text.
  EXPECT_EQ(count_at(b.c.items(), DrawItem::Kind::RoundBox, Color::rgb(0x9A4A3E), centre(*pills.front()), 4.0f), 1);
}

TEST(HudPlay, CountdownPlateMirrorsItsDisc) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    Play b;
    b.to_count();
    b.h.run(30);
    ASSERT_GT(b.h.mv->count_left, 0.0);
    b.draw();
    const auto ready = b.c.texts(T::t("get_ready"));
    ASSERT_EQ(ready.size(), 1u);
    bool disc = false;
    for (const DrawItem& d : b.c.items())
      if (d.kind == DrawItem::Kind::Circle && d.color == Color::rgb(0xF2C14E)) {
        disc = true;
        // Folds both languages into one check around the middle of the 1280 wide layer, x = 640.
        // The disc belongs at 740 in English and at 540 in Arabic, and side times the offset of
        // the words must be negative, so they lie opposite.
        const float side = std::string(lang) == "ar" ? -1.0f : 1.0f;
        EXPECT_NEAR(centre(d).x, 640.0f + side * 100.0f, 0.5f);
        EXPECT_LT(side * (centre(*ready.front()).x - 640.0f), 0.0f) << "the words sit on the start side";
      }
    EXPECT_TRUE(disc);
  }
  // The language is global, and later tests expect English texts and sides.
  T::set_lang("en");
}

TEST(HudPlay, MinimapShowsNearRivalsAndTheLeader) {
  struct Case {
    float dist;
    int gems;  // the rival's; the player holds 1
    bool dot;
    bool crown;
  };
  // The rows sit on both sides of a limit between 44 and 46 m. With 5 gems against the player's 1
  // the rival leads, and then it gets a crown at either distance and no red dot; with 0 the player
  // leads.
  for (const Case& k : {Case{44, 0, true, false}, Case{46, 0, false, false}, Case{46, 5, false, true},
                        Case{44, 5, false, true}}) {
    SCOPED_TRACE(testing::Message() << k.dist << " m, " << k.gems << " gems");
    Play b;
    b.to_play();
    b.clear_field();
    b.me().gems = 1;
    Sim::Squad& r = b.rival();
    r.pos = b.me().pos + Vec2(0.0f, k.dist);
    r.gems = k.gems;
    const auto& items = b.draw();
    const Vec2 p = map_point(*b.hud, b.sim(), r.pos);
    EXPECT_EQ(count_at(items, DrawItem::Kind::Circle, Hud::RED, p) > 0, k.dot);
    EXPECT_EQ(count_at(items, DrawItem::Kind::Polygon, Hud::GOLD, p, 8.0f) > 0, k.crown);
  }
  // A leader with no gems wears no crown: nobody holds any.
  Play b;
  b.to_play();
  b.clear_field();
  b.me().gems = 0;
  const auto& items = b.draw();
  const Rect mm = b.hud->_minimap_rect();
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [&](const DrawItem& d) {
              return d.kind == DrawItem::Kind::Polygon && d.color == Hud::GOLD && inside(mm, centre(d));
            }),
            0);
}

TEST(HudPlay, MinimapChestsByKindAndMapSize) {
  Play b;
  b.to_play();
  b.clear_field();
  Sim& sim = b.sim();
  ASSERT_GE(sim.chests.size(), 4u);
  struct Kind {
    bool royal;
    int tier;
    Color col;
    bool small, big;
  };
  // Tier 0 is drawn on neither map and tier 1 on the big one alone, while tier 2 and the royal
  // chest appear on both.
  const Kind kinds[4] = {{false, 0, Color::clear(), false, false},
                         {false, 1, Color::rgb(0xC9D2DA), false, true},
                         {false, 2, Hud::GOLD, true, true},
                         {true, 3, Color::rgb(0xB45CF0), true, true}};
  // All other chests are switched off first, so none of them can leave a mark where a tested one
  // is expected.
  for (auto& ch : sim.chests) ch.ready = false;
  for (int i = 0; i < 4; ++i) {
    auto& ch = sim.chests[size_t(i)];
    ch.ready = true;
    ch.royal = kinds[i].royal;
    ch.tier = kinds[i].tier;
    // Places the four at x = -60, -20, 20 and 60 on one line, far enough apart that a mark within
    // 3 pixels belongs to one chest.
    ch.pos = Vec2(-60.0f + 40.0f * float(i), -70.0f);
  }
  auto chest_boxes = [&](const std::vector<DrawItem>& items, const Rect& r, int i) {
    const double half = sim.map.half;
    // The same mapping as map_point(), but for a given rectangle, as the big map has its own.
    const Vec2 p(r.x + float((sim.chests[size_t(i)].pos.x + half) / (2 * half)) * r.w,
                 r.y + float((sim.chests[size_t(i)].pos.y + half) / (2 * half)) * r.h);
    return std::count_if(items.begin(), items.end(), [&](const DrawItem& d) {
      return (d.kind == DrawItem::Kind::RoundBox || d.kind == DrawItem::Kind::Image) && (centre(d) - p).length() < 3.0f;
    });
  };
  const auto& small = b.draw();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(chest_boxes(small, b.hud->_minimap_rect(), i) > 0, kinds[i].small) << i;
  b.hud->big_map = true;
  // Half a second of updates lets the big map open fully before it is drawn.
  for (int i = 0; i < 30; ++i) b.hud->update(1.0 / 60);
  ASSERT_GE(b.hud->big_open, 1.0f);
  // Refills the canvas list that `small` also refers to, so the checks of the small map have to
  // come before this.
  const auto& big = b.draw();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(chest_boxes(big, b.hud->_big_map_rect(), i) > 0, kinds[i].big) << i;
}

TEST(HudPlay, MinimapFloodRunsFromHeadToTail) {
  Play b;
  // Set before the match starts, as the map is built then. This one has a water course, which the
  // flood needs.
  b.h.mv->map_name = "wadi";
  b.to_play();
  Sim& sim = b.sim();
  ASSERT_FALSE(sim.map.flow.empty());
  b.draw();
  ASSERT_EQ(b.hud->map_cache.bed[0].size(), b.hud->map_cache.bed[1].size());
  const size_t n = b.hud->map_cache.bed[0].size();
  // One point every 2 units of length, both ends counted: a length of 100 gives 51 for each bank.
  ASSERT_EQ(n, size_t(std::floor(sim.map.flow_len / 2.0)) + 1);
  const Color water(0.42f, 0.84f, 1.0f, 0.9f);
  // The flood clock at k seconds: the points from floor(tail/2) to ceil(head/2).
  struct Case {
    double k;
    size_t points;  // per bank; 0: none drawn
  };
  const double len = sim.map.flow_len;
  auto span = [&](double k) {
    // The head runs at 16 a second and the tail follows 6 s later. At 2 s the head is at 32 and
    // the tail at 0, which gives points 0 to 15, so 16. At 0.05 s the head has come 0.8, a single
    // point, and a line needs two.
    const double head = std::min(16 * k, len), tail = std::max(16 * (k - 6), 0.0);
    const size_t i0 = size_t(std::floor(tail / 2)), i1 = std::min(size_t(std::ceil(head / 2)), n);
    return i1 >= i0 + 2 ? i1 - i0 : 0;
  };
  for (const Case& k : {Case{-1.0, 0}, Case{0.05, 0}, Case{2.0, 16}, Case{8.0, span(8.0)}, Case{1000.0, 0}}) {
    SCOPED_TRACE(k.k);
    // Moves the start of the flood and not the clock, so that the match time stays as it is and
    // the flood is k seconds old. A negative k means it has yet to come.
    sim.map.flood_at = sim.time - k.k;
    const auto& items = b.draw();
    std::vector<size_t> lines;
    for (const DrawItem& d : items)
      if (d.kind == DrawItem::Kind::Polyline && d.color == water) lines.push_back(d.points.size());
    if (k.points == 0) EXPECT_TRUE(lines.empty());
    else EXPECT_EQ(lines, (std::vector<size_t>{k.points, k.points})) << "both banks, head to tail";
  }
}

TEST(HudPlay, MinimapCacheFollowsTheLayoutKey) {
  Play b;
  b.to_play();
  for (int i = 0; i < 5; ++i) b.draw();
  // Five frames with the same key share one build. The layout is rebuilt when the key changes, not
  // with each draw.
  EXPECT_EQ(b.hud->map_cache.builds, 1);
  EXPECT_EQ(b.hud->map_cache.key, b.sim().map.key);
  b.sim().map.key = "wadi";
  b.draw();
  EXPECT_EQ(b.hud->map_cache.builds, 2);
  EXPECT_EQ(b.hud->map_cache.key, "wadi");
}

TEST(HudPlay, MinimapArrowKeepsItsHeadingAndHidesUnderGuidance) {
  Play b;
  b.to_play();
  b.me().move = {1.0f, 0.0f};
  b.draw();
  EXPECT_EQ(b.hud->map_heading, Vec2(1.0f, 0.0f));
  b.me().move = {};
  b.draw();
  EXPECT_EQ(b.hud->map_heading, Vec2(1.0f, 0.0f)) << "standing still keeps the last heading";
  struct Guide : MatchController {};
  // A guided match has a controller in this slot; an empty one is enough to take the map away.
  b.h.mv->tutorial = std::make_unique<Guide>();
  b.hud->big_map = true;
  b.hud->update(1.0 / 60);
  EXPECT_FALSE(b.hud->big_map) << "no map under a guided controller";
  const Rect mm = b.hud->_minimap_rect();
  const auto& items = b.draw();
  // The player's arrow is the ink-coloured polyline inside the map's area, grown by 2 pixels to
  // take in its edge.
  EXPECT_TRUE(std::none_of(items.begin(), items.end(), [&](const DrawItem& d) {
    return d.kind == DrawItem::Kind::Polyline && d.color == Hud::INK && inside(mm.grown(2), centre(d));
  }));
}

TEST(HudPlay, WorldMarksFollowTheLayerSizeNotTheCameraPixels) {
  // The renderer sizes the camera in device pixels (1.5 × here); a mark over
  // a squad must land in the layer's own units.
  Play b;
  b.to_play();
  auto& cam = *b.h.mv->cam;
  const glm::vec3 at(b.me().pos.x, 1.0f, b.me().pos.y);
  b.hud->set_size({1600, 720});
  cam.viewport_size = {1600, 720};
  const Vec2 plain = b.hud->_screen(at);
  // Exactly 1.5 times the layer in both directions. The aspect stays the same, so the point must
  // land on the same place once the camera's pixels are turned back into layer units.
  cam.viewport_size = {2400, 1080};
  const Vec2 scaled = b.hud->_screen(at);
  EXPECT_NEAR(scaled.x, plain.x, 0.5f);
  EXPECT_NEAR(scaled.y, plain.y, 0.5f);
}

// A trail counts coins, not gems: the squad's tag drops its gem count.
TEST(HudPlay, TheNameTagCountsGemsOutsideATrailOnly) {
  Play b;
  b.to_play();
  b.clear_field();
  b.me().gems = 37;
  b.draw();
  // Counts the texts reading 37, an amount unlikely to turn up elsewhere on the layer. At least
  // two are expected, the tag and the gem plate.
  const size_t shown = b.c.texts("37").size();
  ASSERT_GE(shown, 2u);
  // The battle does not move between the two draws, so the two texts that vanish do so because of
  // the trail alone.
  b.h.mv->trail = Json{{"chapter", 1}};
  b.draw();
  EXPECT_EQ(b.c.texts("37").size(), shown - 2) << "the tag's count goes with the gem plate";
  b.h.mv->trail = Json::object();
}

}  // namespace
}  // namespace qv
