// The heads-up layer's signs, icons, relic tray, versus plate and maps on a
// recording canvas over a real arena screen: what each shows in the states
// that change it.
#include <gtest/gtest.h>

#include <cmath>

#include "game/profile.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "ui/wrap_text.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/art/relic_disc.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

using K = DrawItem::Kind;

// Puts a real arena screen into exact states by writing straight to the battle's fields, runs one
// drawing function of the heads-up layer on a recording canvas and checks the shapes, colours and
// texts it left. Signs holds that setup: the constructor wires layer, mode and ground in before
// the start, to_play steps on to the play phase, and the helpers query the canvas. Recorded items
// pile up, so the canvas is cleared before a drawing that is counted. Where a test steps the
// harness after placing a knight, it places him again, as the step may move him. Tables, icons and
// wrapping are tested on a bare ArenaHud.
struct Signs {
  ArenaHarness h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  RecordingCanvas c{{1280.0f, 720.0f}};
  explicit Signs(const char* mode, const char* ground = "") {
    h.av->ahud = hud;
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.av->arena = ground;
    h.av->twist_ask = "none";
    h.start();
  }
  bool to_play() { return h.run_into_play(60); }
  // Fetched from the screen at each call and dereferenced unchecked, like me() below, so both need
  // the battle that the constructor's start sets up.
  Brawl& b() { return *h.av->brawl; }
  Brawl::Hero& me() { return *h.av->my_hero(); }
  bool has(std::string_view text) const { return !c.texts(text).empty(); }
  // Circles of a colour centred within 1 unit of a point (any point: at.x < 0).
  int circles(Vec2 at, Color col) const {
    int n = 0;
    // Colours are compared exactly here, unlike in near, so a test has to derive the expected
    // colour the same way the drawing does, darkening included.
    for (const DrawItem* it : c.of(K::Circle))
      n += it->color == col && (at.x < 0.0f || (it->bounds.center() - at).length() < 1.0f);
    return n;
  }
  int rects(Color col) const {
    int n = 0;
    for (const DrawItem* it : c.of(K::Rect)) n += it->color == col;
    return n;
  }
  // Every knight but the player's and `keep` out of the way.
  void only(const Brawl::Hero* keep) {
    // Clears alive instead of erasing, which keeps the list and its indexes intact; heroes that
    // are not knights are left as they are.
    for (auto& x : b().heroes)
      if (x->is_knight() && x.get() != keep && x->idx != h.av->player) x->alive = false;
  }
  // The first match in list order, or null. The battle keeps ownership of the hero returned.
  Brawl::Hero* find(const std::function<bool(const Brawl::Hero&)>& want) {
    for (const auto& x : b().heroes)
      if (want(*x)) return x.get();
    return nullptr;
  }
};

// Allows 0.01 on each channel. Alpha counts too, so the same hue at another strength is no match.
bool near(Color a, Color b) {
  return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f && std::abs(a.b - b.b) < 0.01f &&
         std::abs(a.a - b.a) < 0.01f;
}

// Oaths and twists are looked up apart: "wind" has its colour as an oath, but as a twist it is
// unknown and falls back to gold, like the empty id.
TEST(ArenaSigns, ColourTablesFallBackToGold) {
  struct Case {
    const char* id;
    bool oath;
    Color want;
  };
  const Case cases[] = {
      {"wind", true, Color::rgb(0xE8C98A)},   {"wrath", true, Color::rgb(0xFF6A3A)},
      {"stand", true, Color::rgb(0xFFC531)},  {"night", false, Color::rgb(0x3A4C8A)},
      {"gem_rush", false, Color::rgb(0x1F8A7A)}, {"", true, Ui::GOLD},
      {"%s%s", true, Ui::GOLD},               {"wind", false, Ui::GOLD},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.oath ? ArenaHud::oath_color(k.id) : ArenaHud::twist_color(k.id), k.want) << k.id;
}

TEST(ArenaSigns, WrapKeepsLongWordsWholeAndTheOldModeStillBreaksThem) {
  ArenaHud hud;
  const FontPtr f = Ui::font_for(18);
  ASSERT_TRUE(f);
  const std::string longword = "Unbreakableunbreakableunbreakable";
  // The word is wider than 60 and still comes back as one line, while wrap_text splits it at the
  // same width.
  EXPECT_EQ(hud._wrap(longword, 18, 60.0f), std::vector<std::string>{longword});
  EXPECT_GT(wrap_text(*f, longword, 18, 60.0f).lines.size(), 1u);
  // Empty text gives no lines at all, not one empty line.
  EXPECT_TRUE(hud._wrap("", 18, 60.0f).empty());
  // Words join while they fit; a long word in the middle stands alone.
  const auto& lines = hud._wrap("a b " + longword + " c d", 18, 60.0f);
  // The long word closes the line before it and takes nothing after it, so five words make three
  // lines.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "a b");
  EXPECT_EQ(lines[1], longword);
  EXPECT_EQ(lines[2], "c d");
  // Holds only because no single word here is wider than 120; such a word would stand whole and
  // overrun the width.
  for (const std::string& l : hud._wrap("الريح تحملك بعيدًا عن الخطر في كل مرة", 18, 120.0f))
    EXPECT_LE(text_width(*f, l, 18), 120.0f) << l;
}

TEST(ArenaSigns, EveryIconDrawsAndAnUnknownOneDrawsNothing) {
  ArenaHud hud;
  RecordingCanvas c;
  // Clears before painting and not after, so the count covers one icon and its items can still be
  // read afterwards.
  auto drawn = [&](const std::function<void()>& paint) {
    c.clear();
    paint();
    return c.items().size();
  };
  for (const auto& l : ArenaHud::OATH_LOOK)
    EXPECT_GT(drawn([&] { hud.oath_icon(c, l.id, {100, 100}, 20); }), 0u) << l.id;
  for (const auto& l : ArenaHud::TWIST_LOOK) {
    // The glyph comes on top of the three discs every twist has.
    EXPECT_GT(drawn([&] { hud.twist_icon(c, l.id, {100, 100}, 20); }), 3u) << l.id;
    EXPECT_GT(drawn([&] { hud.twist_icon(c, l.id, {100, 100}, 20, true); }), 3u) << l.id;
  }
  for (const auto& t : ArenaView::TOOL_LOOK)
    EXPECT_GT(drawn([&] { hud.tool_icon(c, t.id, {100, 100}, 20); }), 0u) << t.id;
  EXPECT_EQ(drawn([&] { hud.oath_icon(c, "thunder", {100, 100}, 20); }), 0u);
  EXPECT_EQ(drawn([&] { hud.tool_icon(c, "rope", {100, 100}, 20); }), 0u);
  // An unknown twist still gets its three base discs, the very count that known twists have to
  // exceed above.
  EXPECT_EQ(drawn([&] { hud.twist_icon(c, "rain", {100, 100}, 20); }), 3u);
  // A twist the table cannot name shows no chip, never its raw key.
  EXPECT_EQ(drawn([&] { hud._twist_chip(c, "rain", {100, 100}); }), 0u);
  EXPECT_GT(drawn([&] { hud._twist_chip(c, "night", {100, 100}); }), 0u);
  // Reads the chip painted by the line before, which is still on the canvas.
  EXPECT_FALSE(c.texts(T::t("ar_tw_night")).empty());
}

TEST(ArenaSigns, TunnelSignsHaveTheirSixShapes) {
  ArenaHud hud;
  RecordingCanvas c;
  // Zero points marks a disc, which has none to compare.
  struct Case {
    int pair;
    K kind;
    size_t points;
    float top;  // the shape's top above the centre, in radii
  };
  // The shapes repeat every six pairs: 6 looks like 0, and 11 like 5, since 11 % 6 = 5.
  const Case cases[] = {{0, K::Circle, 0, 1.0f},   {1, K::Polygon, 4, 1.0f}, {2, K::Polygon, 3, 1.2f},
                        {3, K::Polygon, 4, 1.3f},  {4, K::Polygon, 4, 0.7f}, {5, K::Polygon, 3, 0.8f},
                        {6, K::Circle, 0, 1.0f},   {11, K::Polygon, 3, 0.8f}};
  for (const Case& k : cases) {
    c.clear();
    hud.channel_sign(c, {100, 100}, k.pair, 10.0f, Color::rgb(0x4CC264));
    const DrawItem* fill = nullptr;
    // Matches kind and fill colour together, so parts of the sign in another colour are passed
    // over; the last match wins.
    for (const DrawItem& it : c.items())
      if (it.kind == k.kind && it.color == Color::rgb(0x4CC264)) fill = &it;
    ASSERT_NE(fill, nullptr) << k.pair;
    if (k.points) {
      EXPECT_EQ(fill->points.size(), k.points) << k.pair;
    }
    // Screen y grows downwards, so the height above the centre is 100 minus the top: pair 3 at
    // radius 10 reaches up 13, to about y = 87.
    EXPECT_NEAR(100.0f - fill->bounds.y, 10.0f * k.top, 0.6f) << k.pair;
  }
}

TEST(ArenaSigns, SandWarningFromFourSecondsOut) {
  Signs s("gems", "arena_dunes");
  ASSERT_TRUE(s.to_play());
  struct Case {
    double wait;
    bool shows;
  };
  // The waits lie on both sides of four seconds. They would read 4, 5 and 1 when rounded up, and
  // the 5 must not appear.
  for (const Case& k : {Case{3.2, true}, Case{4.5, false}, Case{0.4, true}}) {
    // Before the first sweep the next one comes in the positive direction.
    s.b().time = Brawl::SAND_FIRST - k.wait;
    // The band is expected along the top edge, which holds for a positive way only, so the way is
    // checked first.
    ASSERT_GT(s.b().sand_at(s.b().time).way, 0.0);
    s.c.clear();
    s.hud->_draw_sand(s.c, s.b(), &s.me());
    const std::string line = T::f("ar_sand_n", int(std::ceil(k.wait)));
    EXPECT_EQ(s.has(line), k.shows) << k.wait;
    bool top_band = false;
    for (const DrawItem* r : s.c.of(K::Rect)) top_band |= r->bounds.y == 0.0f && r->bounds.h == 34.0f;
    EXPECT_EQ(top_band, k.shows) << k.wait;
  }
  // The tip is an extra line that needs this flag, besides a time inside the warning.
  s.h.av->sand_tip = true;
  s.b().time = Brawl::SAND_FIRST - 2.0;
  s.c.clear();
  s.hud->_draw_sand(s.c, s.b(), &s.me());
  EXPECT_TRUE(s.has(T::t("ar_sand_tip")));
}

TEST(ArenaSigns, RelicTrayOrderCountsAndFreshJump) {
  Signs s("last");
  ASSERT_TRUE(s.to_play());
  Brawl::Hero& me = s.me();
  // Empties the relics first, so that haste and armour alone can put discs in the tray.
  me.relics = {};
  me.relics[1] = 2;  // haste
  me.armor = 1400.0;
  // An entry here enlarges its relic's disc, as the end of this test shows; without entries the
  // discs have their resting size.
  s.hud->_got.clear();
  s.c.clear();
  s.hud->_draw_relic_tray(s.c, me, 276.0f);
  const Color haste = relic_look("haste").colour.darkened(0.25f);
  const Color armor = relic_look("armor").colour.darkened(0.25f);
  // Discs start at x = 44 and stand 46 apart. A relic not held leaves no gap: haste takes the
  // first place though its index is 1.
  EXPECT_EQ(s.circles({44, 276}, haste), 1);
  EXPECT_EQ(s.circles({90, 276}, armor), 1);
  EXPECT_EQ(s.circles({-1, 0}, relic_look("might").colour.darkened(0.25f)), 0);
  // One "2" is for the haste count, the other for armour: 1400 / 700 = 2 plates.
  EXPECT_EQ(s.c.texts("2").size(), 2u);
  // A single plate's worth and a bit counts as two plates.
  me.armor = 701.0;
  s.c.clear();
  s.hud->_draw_relic_tray(s.c, me, 276.0f);
  EXPECT_EQ(s.c.texts("2").size(), 2u);
  // Fresh: 1.82 times its size.
  s.hud->_got["haste"] = 0.0;
  s.c.clear();
  s.hud->_draw_relic_tray(s.c, me, 276.0f);
  const DrawItem* disc = nullptr;
  for (const DrawItem* it : s.c.of(K::Circle))
    if (it->color == haste) disc = it;
  ASSERT_NE(disc, nullptr);
  // The resting radius is 18, so the width grows from 36 to about 65.5.
  EXPECT_NEAR(disc->bounds.w, 2.0f * 18.0f * 1.82f, 1.0f);
}

TEST(ArenaSigns, VersusFadesOutOnTime) {
  Signs s("last");
  // Passes if the run reaches the intro or the battle is standing in it anyway.
  ASSERT_TRUE(s.h.run_to_phase("intro", 2000) || s.h.av->phase == "intro");
  struct Case {
    double t;
    float alpha;  // of the title, 0: not painted
  };
  const std::string_view title = T::t("ar_map_" + s.b().map.name);
  // Three moments of the phase clock: full strength, part way through the fade, and gone.
  for (const Case& k : {Case{0.5, 1.0f}, Case{2.3, 0.6f}, Case{2.45, 0.0f}}) {
    s.h.av->phase_t = k.t;
    s.c.clear();
    s.hud->_draw_versus(s.c, s.b());
    const auto t = s.c.texts(title);
    if (k.alpha == 0.0f) {
      // Once faded, nothing at all may be painted, not even fully transparent items.
      EXPECT_TRUE(s.c.items().empty()) << k.t;
      continue;
    }
    ASSERT_FALSE(t.empty()) << k.t;
    // The last match is the one painted on top, so its alpha is what the player sees.
    EXPECT_NEAR(t.back()->color.a, k.alpha, 0.02f) << k.t;
    // The dim under it: half as strong in a last-knight battle.
    const DrawItem& dim = s.c.items().front();
    EXPECT_EQ(dim.bounds, (Rect{0, 0, 1280, 720})) << k.t;
    // The dim fades together with the title: at 2.3 s it is 0.5 * 0.6 = 0.3.
    EXPECT_NEAR(dim.color.a, 0.5f * k.alpha, 0.02f) << k.t;
  }
}

TEST(ArenaSigns, GemsVersusOnTheFordKeepsThePlayersTeamLeft) {
  Signs s("gems", "arena_ford");
  ASSERT_TRUE(s.h.run_to_phase("intro", 2000));
  s.b().twist = "night";
  s.h.av->phase_t = 1.5;
  // Only the viewer's side is switched. The heroes keep their teams, so the cards have to change
  // places between the two rounds.
  for (int team : {0, 1}) {
    s.h.av->my_team = team;
    s.c.clear();
    s.hud->_draw_versus(s.c, s.b());
    EXPECT_TRUE(s.has(T::t("ar_idea_arena_ford")));
    EXPECT_TRUE(s.has(T::t("ar_vs")));
    // The chip sits 68 below 150 with the idea line, the gems plate standing
    // GEMS_VS_DROP lower (under the top bar): its pill's top 19 above.
    bool chip = false;
    const float chip_y = 218.0f + ArenaHud::GEMS_VS_DROP;
    for (const DrawItem* it : s.c.of(K::RoundBox)) chip |= std::abs(it->bounds.y - (chip_y - 19.0f)) < 0.5f;
    EXPECT_TRUE(chip) << team;
    // The player's team's cards stand on the left.
    for (int i = 0; i < 6; ++i) {
      const Brawl::Hero& x = *s.b().heroes[size_t(i)];
      const auto name = s.c.texts(x.name);
      ASSERT_FALSE(name.empty());
      // Comparing the two truths covers both halves: a card of the player's team must be left of
      // the middle, 640, and a card of the other team must not.
      EXPECT_EQ(name.back()->bounds.center().x < 640.0f, x.team == team) << team << " " << i;
    }
  }
  // The numbers go through T::count, so the expected line has the same plural forms as the drawn
  // one. The canvas still holds the second team's drawing.
  const std::string goal = T::f("ar_gems_goal", T::count(Brawl::GOAL, "n_gem"), T::count(15, "n_second"));
  EXPECT_TRUE(s.has(goal));
}

TEST(ArenaSigns, MinimapShowsWhatTheStormAndSightAllow) {
  Signs s("last");
  ASSERT_TRUE(s.to_play());
  Brawl& b = s.b();
  Brawl::Hero& me = s.me();
  const Color burnt(0.85f, 0.3f, 0.1f, 0.42f);
  // The storm square over the whole arena: no burnt band.
  b.storm_half = b.map.half;
  b.storm_c = {};
  s.c.clear();
  s.hud->_draw_minimap(s.c, b, &me);
  EXPECT_EQ(s.rects(burnt), 0);
  b.storm_half = b.map.half * 0.5;
  s.c.clear();
  s.hud->_draw_minimap(s.c, b, &me);
  // With the square centred and half as large, burnt ground is left on all four sides, one band
  // each.
  EXPECT_EQ(s.rects(burnt), 4);
  // A seen enemy: marked at 20 m, not at 30.
  Brawl::Hero* foe = s.find([&](const Brawl::Hero& x) { return x.is_knight() && x.alive && x.idx != me.idx; });
  ASSERT_NE(foe, nullptr);
  // With the other knights out, a red circle on the map can only stand for this foe.
  s.only(foe);
  for (float d : {20.0f, 30.0f}) {
    foe->unit->pos = me.unit->pos + Vec2{d, 0.0f};
    foe->reveal = 5.0;
    s.h.av->brawl->sight = MapData::INF;
    s.c.clear();
    s.hud->_draw_minimap(s.c, b, &me);
    // If the battle still hides him at that spot, there is nothing to judge and the distance is
    // passed over.
    if (!b.sees(s.h.av->eye_team(), foe->idx)) continue;
    // The mark's limit lies between the two distances tried: 20 has to show and 30 must not.
    EXPECT_EQ(s.circles({-1, 0}, ArenaView::RED) > 0, d < 26.0f) << d;
  }
  // The sky drop: its dot while it falls, none once landed and its chest gone.
  s.hud->drop({0.0f, 0.0f}, 3.0);
  s.c.clear();
  s.hud->_draw_minimap(s.c, b, &me);
  EXPECT_EQ(s.circles({-1, 0}, Ui::GOLD) > 0, true);
  s.hud->drop({0.0f, 0.0f}, 0.0);
  // A landed drop is known by a living crate of tier 3 or higher, so all of those go before the
  // marker is expected to vanish.
  for (auto& x : b.heroes)
    if (x->npc == "crate" && x->tier >= 3) x->alive = false;
  s.c.clear();
  s.hud->_draw_minimap(s.c, b, &me);
  EXPECT_EQ(s.circles({-1, 0}, Ui::GOLD), 0);
}

TEST(ArenaSigns, MinimapShowsTheDuoPartnerAnywhereRedWhileDowned) {
  Signs s("duo");
  ASSERT_TRUE(s.to_play());
  ASSERT_TRUE(s.b().duo);
  Brawl::Hero* mate = s.b().hero(s.h.av->mate());
  ASSERT_NE(mate, nullptr);
  mate->alive = true;
  // Twice the 30 m at which an enemy is no longer marked, so a mark here is owed to the
  // partnership.
  mate->unit->pos = s.me().unit->pos + Vec2{60.0f, 0.0f};
  for (bool down : {false, true}) {
    mate->down = down;
    s.c.clear();
    s.hud->_draw_minimap(s.c, s.b(), &s.me());
    EXPECT_EQ(s.circles({-1, 0}, down ? Color::rgb(0xFF6A4A) : ArenaView::MATE), 1) << down;
  }
}

TEST(ArenaSigns, YardMapTrueLayout) {
  Signs s("gems");
  ASSERT_TRUE(s.to_play());
  EXPECT_EQ(s.hud->yard_map_rect(s.b()), (Rect{18.0f, 92.0f, 184.0f, 115.0f}));
  for (int team : {0, 1}) {
    s.h.av->my_team = team;
    s.c.clear();
    s.hud->_draw_yard_map(s.c, s.b(), &s.me());
    // Team 0's half stays on the left for both viewers and only its colour changes: blue for its
    // own side, red for the other. The map is not mirrored, unlike the versus plate.
    const Color left = (team == 0 ? ArenaView::BLUE : ArenaView::RED).with_alpha(0.35f);
    bool found = false;
    for (const DrawItem* r : s.c.of(K::Rect)) found |= r->bounds.x == 18.0f && near(r->color, left);
    EXPECT_TRUE(found) << team;
  }
}

TEST(ArenaSigns, ToolCaptionOnlyInTheFirstBattles) {
  Signs s("last");
  ASSERT_TRUE(s.to_play());
  s.me().tool = "horn";
  struct Case {
    Json played;
    bool caption;
  };
  // The caption ends with the third battle played. A value that is not a number keeps it on, just
  // as 0 does.
  const Case cases[] = {{0, true}, {2, true}, {3, false}, {"many", true}};
  for (const Case& k : cases) {
    Profile::data["arena_played"] = k.played;
    s.c.clear();
    s.hud->_draw_tool(s.c, s.me());
    EXPECT_EQ(s.has(T::t("ar_t_horn")), k.caption) << k.played.dump();
  }
  // With no tool in hand there is no caption, even for a player who has not yet fought a battle.
  s.me().tool = "";
  Profile::data["arena_played"] = 0;
  s.c.clear();
  s.hud->_draw_tool(s.c, s.me());
  EXPECT_FALSE(s.has(T::t("ar_t_horn")));
}

TEST(ArenaSigns, RiverBedAlwaysOnTheLandingMapRedBeforeAFloodOnlyTheWetStretchWhileItRuns) {
  Signs s("last", "wadi");
  ASSERT_TRUE(s.to_play());
  Brawl& b = s.b();
  ASSERT_TRUE(b.flood);
  ASSERT_FALSE(b.map.flow.empty());
  const Rect r{0, 0, 400, 400};
  // Counts strokes and filled shapes alike, so the checks hold whichever of the two paints a
  // stretch of the bed.
  auto lines = [&](auto want) {
    int n = 0;
    for (const DrawItem* it : s.c.of(K::Polyline)) n += want(it->color);
    for (const DrawItem* it : s.c.of(K::Polygon)) n += want(it->color);
    return n;
  };
  auto pale = [](Color c) { return near(c, Color(0.55f, 0.85f, 0.95f, 0.35f)); };
  // Looks at red and green only, leaving the blue and the strength of the warning open.
  auto red = [](Color c) { return std::abs(c.r - 1.0f) < 0.01f && std::abs(c.g - 0.32f) < 0.01f; };
  auto wet = [](Color c) { return near(c, Color(0.35f, 0.8f, 0.95f, 0.9f)); };
  // Far from a flood: the landing map's pale bed, nothing on the minimap.
  b.map.flood_at = b.time + 60.0;
  // flood_in is the time left until the flood and goes negative once it runs.
  ASSERT_GT(b.flood_in(), 9.0);
  s.c.clear();
  s.hud->_draw_bed(s.c, b, r, true);
  // One shape for each segment of the river's course.
  EXPECT_EQ(lines(pale), int(b.map.flow.size()));
  s.c.clear();
  s.hud->_draw_bed(s.c, b, r, false);
  EXPECT_EQ(lines(pale) + lines(red) + lines(wet), 0);
  // 8 s before: red.
  b.map.flood_at = b.time + 7.5;
  s.c.clear();
  s.hud->_draw_bed(s.c, b, r, false);
  EXPECT_EQ(lines(red), int(b.map.flow.size()));
  // Running: only the stretch from the head back 96 m.
  b.map.flood_at = b.time - std::min(10.0, 0.8 * b.map.flood_span());
  const double fl = b.flood_in();
  ASSERT_LT(fl, -6.0);
  {
    s.c.clear();
    s.hud->_draw_bed(s.c, b, r, false);
    // The head has travelled for -fl seconds at the flood's speed, and the water reaches 96 m back
    // from it.
    const double head = -fl * MapData::FLOOD_SPEED, tail = head - 96.0;
    int want = 0;
    // A segment counts when it overlaps the wet stretch. With head 150 and tail 54, one from 40 to
    // 60 does, as min(150, 60) = 60 is over max(54, 40) = 54; one from 20 to 50 does not.
    for (const FlowSeg& g : b.map.flow) want += std::min(head, g.d + g.len) > std::max(tail, g.d);
    EXPECT_EQ(lines(wet), want);
    // Makes sure the wet stretch is less than the whole bed, otherwise the count above could not
    // tell the two apart.
    EXPECT_LT(want, int(b.map.flow.size()));
  }
}

TEST(ArenaSigns, KnightPointersByDistanceAndPartnership) {
  Signs s("last");
  ASSERT_TRUE(s.to_play());
  Brawl& b = s.b();
  Brawl::Hero& me = s.me();
  Brawl::Hero* foe = s.find([&](const Brawl::Hero& x) { return x.is_knight() && x.alive && x.idx != me.idx; });
  ASSERT_NE(foe, nullptr);
  s.only(foe);
  // Sight and reveal are opened up so that distance is what decides about the pointer.
  b.sight = MapData::INF;
  foe->reveal = 5.0;
  struct Case {
    float d;
    bool pointer;
  };
  for (const Case& k : {Case{25.0f, true}, Case{31.0f, false}}) {
    foe->unit->pos = me.unit->pos + Vec2{0.0f, -k.d};
    // Steps one frame with the foe in his new place, then puts him back there in case the step
    // moved him.
    s.h.run(1);
    foe->unit->pos = me.unit->pos + Vec2{0.0f, -k.d};
    if (!b.sees(s.h.av->eye_team(), foe->idx)) continue;
    const auto q = s.hud->_screen_any(foe->unit->pos, 1.2f);
    ASSERT_TRUE(q);
    if (q->x > 10 && q->y > 10 && q->x < 1270 && q->y < 710) continue;  // on screen: nothing to point at
    s.c.clear();
    s.hud->_draw_arrows(s.c, b, &me, s.hud->_top_lines(b));
    EXPECT_EQ(s.circles({-1, 0}, s.h.av->team_col(foe->team)) > 0, k.pointer) << k.d;
  }
}

TEST(ArenaSigns, APointBehindTheCameraIsMirroredThroughTheCentre) {
  Signs s("last");
  ASSERT_TRUE(s.to_play());
  ArenaView& v = *s.h.av;
  ASSERT_TRUE(v.cam);
  // Far behind the camera (down the screen's plane y beyond the camera).
  const Vec2 me = s.me().unit->pos;
  bool behind = false;
  const Vec2 far = me + Vec2{3.0f, 400.0f};
  const Vec2 raw = v.cam->project(MapView::v3(far, 0.5f), &behind);
  // The mirroring applies only behind the camera; if this point is still in front, the test has
  // nothing to examine.
  if (!behind) GTEST_SKIP() << "the camera sees that far";
  const auto q = s.hud->_screen_any(far, 0.5f);
  ASSERT_TRUE(q);
  const glm::vec2 vs = v.cam->viewport_size;
  // project answers in the camera's viewport units, so the point is scaled to the layer's 1280 by
  // 720 before comparing.
  const Vec2 scaled{raw.x * 1280.0f / vs.x, raw.y * 720.0f / vs.y};
  // Mirroring through the centre turns x = 1000 into 280, and y = 100 into 620 on the next line.
  EXPECT_NEAR(q->x, 1280.0f - scaled.x, 0.5f);
  EXPECT_NEAR(q->y, 720.0f - scaled.y, 0.5f);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Pointer triangles of a colour (the coloured top of a place pointer).
int triangles(const RecordingCanvas& c, Color col) {
  int n = 0;
  // Exact colour and exactly three corners, so other polygons of a pointer are not counted.
  for (const DrawItem* it : c.of(K::Polygon)) n += it->points.size() == 3 && it->color == col;
  return n;
}

TEST(ArenaSigns, StormPointerUntilTheCentreShowsOrTheLastZoneShrinks) {
  Signs s("last");
  ASSERT_TRUE(s.to_play());
  Brawl& b = s.b();
  ASSERT_GT(b.zones.size(), 1u);
  const Vec2 me = s.me().unit->pos;
  b.zone_i = 0;
  // A reference into the battle's own list: moving z moves the zone that the pointer aims at.
  Brawl::Zone& z = b.zones[0];
  z.half = 4.0;
  struct Case {
    Vec2 centre;
    double time;
    bool pointer;
  };
  // Once the last zone begins to shrink there is no further one to head for, so the pointer goes
  // even though the centre is far away.
  const double last_from = b.zones.back().from;
  const Case cases[] = {
      {me + Vec2{0.0f, -60.0f}, b.time, true},         // far off screen
      {me + Vec2{0.0f, -9.0f}, b.time, false},         // in view, 30 in from the edge
      {me + Vec2{0.0f, -60.0f}, last_from + 0.1, false},  // the last zone shrinks
  };
  for (const Case& k : cases) {
    z.c = k.centre;
    b.time = k.time;
    // A player already inside the next zone would have no need of a pointer, which would blur the
    // reason for its absence. At 9 away with a half side of 4 he is still 5 outside.
    ASSERT_FALSE(b.safe_next(me));
    s.c.clear();
    s.hud->_draw_arrows(s.c, b, &s.me(), s.hud->_top_lines(b));
    EXPECT_EQ(triangles(s.c, Color::white()) > 0, k.pointer) << k.centre.y << " " << k.time;
  }
}

TEST(ArenaSigns, TheSkyDropPointerStaysWhileItsChestStands) {
  Signs s("last");
  ASSERT_TRUE(s.to_play());
  Brawl& b = s.b();
  // A fall time of 0 means already landed, so from here on only a standing chest can keep the
  // pointer.
  s.hud->drop(s.me().unit->pos + Vec2{0.0f, 80.0f}, 0.0);
  Brawl::Hero* chest = s.find([](const Brawl::Hero& x) { return x.alive && x.npc == "crate" && x.tier >= 3; });
  for (auto& x : b.heroes)
    if (x->npc == "crate" && x->tier >= 3 && x.get() != chest) x->alive = false;
  // The ground may hold no such chest; then only the missing pointer is checked.
  if (chest) {
    s.c.clear();
    s.hud->_draw_arrows(s.c, b, &s.me(), s.hud->_top_lines(b));
    EXPECT_GT(triangles(s.c, Ui::GOLD), 0);
    chest->alive = false;
  }
  s.c.clear();
  s.hud->_draw_arrows(s.c, b, &s.me(), s.hud->_top_lines(b));
  EXPECT_EQ(triangles(s.c, Ui::GOLD), 0);
}

TEST(ArenaSigns, RichEnemiesOnTheLargeYardCarryAGoldRing) {
  Signs s("gems");
  ASSERT_TRUE(s.to_play());
  Brawl& b = s.b();
  Brawl::Hero* foe = s.find([&](const Brawl::Hero& x) {
    return x.is_knight() && x.alive && x.team != s.h.av->my_team;
  });
  ASSERT_NE(foe, nullptr);
  s.only(foe);
  b.sight = MapData::INF;
  foe->reveal = 5.0;
  foe->unit->pos = s.me().unit->pos + Vec2{34.0f, 0.0f};
  s.h.run(1);
  foe->unit->pos = s.me().unit->pos + Vec2{34.0f, 0.0f};
  ASSERT_TRUE(b.sees(s.h.av->eye_team(), foe->idx));
  struct Case {
    int gems;
    bool ring;
    Color count;
  };
  // Five gems are the least that earn the ring, and the count turns gold along with it.
  for (const Case& k : {Case{5, true, Ui::GOLD}, Case{4, false, Color::rgb(0x7FF5DC)}}) {
    foe->gems = k.gems;
    s.c.clear();
    s.hud->_draw_arrows(s.c, b, &s.me(), s.hud->_top_lines(b));
    const auto count = s.c.texts(std::to_string(k.gems));
    ASSERT_FALSE(count.empty()) << k.gems;
    EXPECT_EQ(count.back()->color, k.count) << k.gems;
    // The ring may be recorded as a polyline, an arc or a stroked circle. Circles of zero width
    // are filled discs and do not count.
    int rings = 0;
    for (const DrawItem* it : s.c.of(K::Polyline)) rings += it->color == Ui::GOLD;
    for (const DrawItem* it : s.c.of(K::Arc)) rings += it->color == Ui::GOLD;
    for (const DrawItem* it : s.c.of(K::Circle)) rings += it->color == Ui::GOLD && it->width > 0.0f;
    EXPECT_EQ(rings > 0, k.ring) << k.gems;
  }
}

TEST(ArenaSigns, AShutTunnelIsGreyAtThirtyPercentWithTheSameSigns) {
  Signs s("last", "arena_town");
  ASSERT_TRUE(s.to_play());
  Brawl& b = s.b();
  ASSERT_TRUE(b.aflaj);
  ASSERT_FALSE(b.map.aflaj.empty());
  // One flag for each tunnel pair, all open, before pair 0 is shut.
  b.channels.assign(b.map.aflaj.size(), true);
  b.channels[0] = false;
  s.c.clear();
  s.hud->_draw_channels(s.c, b, {0, 0, 300, 300}, 1.0f);
  const Color grey(0.55f, 0.52f, 0.48f, 0.3f);
  int grey_signs = 0, open_signs = 0;
  for (const DrawItem& it : s.c.items()) {
    // Compared with tolerance and with alpha, so a grey of another strength is not taken for the
    // shut sign.
    grey_signs += it.kind == K::Circle && near(it.color, grey);
    if (b.map.aflaj.size() > 1) open_signs += near(it.color, ArenaView::CHANNEL_LOOK[1].with_alpha(0.75f));
  }
  // Pair 0's signs are discs at both mouths.
  EXPECT_EQ(grey_signs, 2);
  if (b.map.aflaj.size() > 1) {
    EXPECT_GT(open_signs, 2);
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(ArenaSigns, TheDuoPartnerGetsAPointerAtAnyDistanceBlinkingWhileDowned) {
  Signs s("duo");
  ASSERT_TRUE(s.to_play());
  Brawl& b = s.b();
  Brawl::Hero* mate = b.hero(s.h.av->mate());
  ASSERT_NE(mate, nullptr);
  s.only(mate);
  mate->alive = true;
  // Far past the 31 at which an enemy's pointer is already gone.
  mate->unit->pos = s.me().unit->pos + Vec2{0.0f, -60.0f};
  s.h.run(1);
  mate->unit->pos = s.me().unit->pos + Vec2{0.0f, -60.0f};
  ASSERT_TRUE(b.sees(s.h.av->eye_team(), mate->idx));
  const Color own = s.h.av->team_col(mate->team);
  struct Case {
    bool down;
    double clock;
    Color col;
  };
  // The blink switches every third of a second.
  const Case cases[] = {{false, 0.1, own}, {true, 0.1, Color::rgb(0xFF6A4A)}, {true, 0.45, own},
                        {true, 0.7, Color::rgb(0xFF6A4A)}};
  // The third of a second that the clock falls in decides the colour while he is down: 0.1 is in
  // the first and 0.7 in the third, both red, and 0.45 in the second, which shows the team's own
  // colour.
  for (const Case& k : cases) {
    mate->down = k.down;
    // Written directly, with no step before the drawing, so the blink is caught at exactly this
    // moment.
    s.hud->_clock = k.clock;
    s.c.clear();
    s.hud->_draw_arrows(s.c, b, &s.me(), s.hud->_top_lines(b));
    EXPECT_EQ(s.circles({-1, 0}, k.col), 1) << k.down << " " << k.clock;
  }
}

}  // namespace
}  // namespace qv
