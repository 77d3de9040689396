// The arena pick screen over a real screen in its pick phase: the layout at
// two widths, the face crop, the stat gauges, the signature badge by level,
// the press cases with what each writes to the save, and the pieces that
// share the file: the search's queue reading, the connection panel, the
// vendetta panel and the emote menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/files.hpp"
#include "core/qmath.hpp"
#include "game/arena_rank.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/net_brawl.hpp"
#include "net/net_client.hpp"
#include "net/net_socket_fake.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/input/input.hpp"
#include "text/text.hpp"
#include "sim/defs.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {
namespace {

bool same(const Rect& a, const Rect& b) {
  return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f && std::abs(a.w - b.w) < 0.01f &&
         std::abs(a.h - b.h) < 0.01f;
}
std::string str(const Rect& r) {
  std::ostringstream o;
  o << r.x << "," << r.y << " " << r.w << "x" << r.h;
  return o.str();
}

void unlock(std::initializer_list<const char*> ids) {
  Json& f = Profile::data["fighters"];
  for (auto it = f.begin(); it != f.end(); ++it) it.value()["unlocked"] = false;
  for (const char* id : ids) f[id]["unlocked"] = true;
}

// A screen waiting in its pick phase with a real heads-up layer.
struct Pick {
  ArenaHarness h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  RecordingCanvas c{{1280.0f, 720.0f}};
  int left = 0;
  explicit Pick(const char* mode, bool chosen = true, const char* hero = "sayyaf") {
    unlock({"sayyaf", "rami"});
    Profile::data["arena_hero"] = hero;
    h.av->ahud = hud;
    h.av->mode = mode;
    h.av->chosen = chosen;
    h.av->back_to_menu.connect([this] { ++left; });
    h.start();
    hud->size = {1280.0f, 720.0f};
  }
  void tap(Vec2 p) {
    hud->_down(1, p);
    hud->_up(1);
  }
  void tap(const Rect& r) { tap(r.center()); }
  int card_of(std::string_view id) const {
    for (int i = 0; i < int(Brawl::ORDER.size()); ++i)
      if (Brawl::ORDER[std::size_t(i)] == id) return i;
    return -1;
  }
  void draw() {
    c.clear();
    hud->_draw_pick(c);
  }
  int drawn(std::string_view s) const { return int(c.texts(s).size()); }
};

Json saved_file() {
  std::ifstream in(files::user_path(Profile::FILE_NAME));
  std::stringstream ss;
  ss << in.rdbuf();
  return Json::parse(ss.str(), nullptr, false);
}

TEST(ArenaPickLayout, RectanglesAtTwoWidths) {
  Pick p("last");
  struct Want {
    const char* what;
    Rect r1280, r1600;
  };
  auto card_w = [](float W) { return (W - 14.0f - 344.0f - 50.0f) / 6.0f; };
  const float c1 = card_w(1280), c2 = card_w(1600);
  const Want wants[] = {
      {"art", {14, 108, 316, 502}, {14, 108, 316, 502}},
      {"card 0", {344, 108, c1, 138}, {344, 108, c2, 138}},
      {"card 5", {344 + 5 * (c1 + 10), 108, c1, 138}, {344 + 5 * (c2 + 10), 108, c2, 138}},
      {"card 7", {344 + (c1 + 10), 256, c1, 138}, {344 + (c2 + 10), 256, c2, 138}},
      // all = W - 358; daily = 0.32 all within 270..340; stats = all - 250 - daily - 24.
      {"stats", {344, 406, 922 - 250 - 295.04f - 24, 190}, {344, 406, 1242 - 250 - 340 - 24, 190}},
      {"oath slot", {344 + 352.96f + 12, 406, 250, 190}, {344 + 628 + 12, 406, 250, 190}},
      {"daily", {344 + 352.96f + 274, 406, 295.04f, 190}, {344 + 628 + 274, 406, 340, 190}},
      {"fight", {998, 608, 258, 84}, {1318, 608, 258, 84}},
      {"back", {28, 622, 170, 64}, {28, 622, 170, 64}},
      {"oath tile 0", {26, 128, 236, 220}, {186, 128, 236, 220}},
      {"oath tile 9", {26 + 4 * 248, 360, 236, 220}, {186 + 4 * 248, 360, 236, 220}},
      {"oath back", {520, 626, 240, 66}, {680, 626, 240, 66}},
  };
  for (float W : {1280.0f, 1600.0f}) {
    p.hud->size = {W, 720.0f};
    const ArenaHud& h = *p.hud;
    const std::pair<const char*, Rect> got[] = {
        {"art", h._art_rect()},          {"card 0", h._card_rect(0)},       {"card 5", h._card_rect(5)},
        {"card 7", h._card_rect(7)},     {"stats", h._under_rect(0)},       {"oath slot", h._oath_slot()},
        {"daily", h._under_rect(2)},     {"fight", h._fight_rect()},        {"back", h._back_rect()},
        {"oath tile 0", h._oath_tile(0)}, {"oath tile 9", h._oath_tile(9)}, {"oath back", h._oath_close_rect()},
    };
    for (const Want& w : wants) {
      Rect g;
      for (const auto& [name, r] : got)
        if (std::string_view(name) == w.what) g = r;
      const Rect& want = W == 1280.0f ? w.r1280 : w.r1600;
      EXPECT_TRUE(same(g, want)) << w.what << " at " << W << ": " << str(g) << " want " << str(want);
    }
    EXPECT_TRUE(p.hud->_tabs().empty());
  }
}

// The boxes under the cards fill their row, left to right 12 apart, in each
// kind of battle: the stats box takes the room of what is not shown.
TEST(ArenaPickLayout, TheRowUnderTheCardsHasNoHole) {
  struct Case {
    const char* name;
    const char* mode;
    bool online;
    int boxes;
  };
  const Case cases[] = {{"gems", "gems", false, 2},
                        {"last", "last", false, 3},
                        {"ranked last", "last", true, 2},
                        {"ranked duo", "duo", true, 2}};
  for (const Case& k : cases)
    for (float W : {1280.0f, 1600.0f}) {
      SCOPED_TRACE(std::string(k.name) + " " + std::to_string(int(W)));
      Pick p(k.mode);
      if (k.online) p.h.av->net_url = "ws://arena.test";
      p.hud->size = {W, 720.0f};
      std::vector<Rect> row;
      for (int i = 0; i < 4; ++i)
        if (!p.hud->_under_rect(i).empty()) row.push_back(p.hud->_under_rect(i));
      std::sort(row.begin(), row.end(), [](const Rect& a, const Rect& b) { return a.x < b.x; });
      ASSERT_EQ(int(row.size()), k.boxes);
      EXPECT_NEAR(row.front().x, 344.0f, 0.01f);
      for (std::size_t i = 1; i < row.size(); ++i) EXPECT_NEAR(row[i].x, row[i - 1].right() + 12.0f, 0.01f) << i;
      EXPECT_NEAR(row.back().right(), W - 14.0f, 0.01f) << "the row ends at the cards' right edge";
      // What is painted: the stats box is the row's first box, the daily box only offline.
      p.draw();
      bool stats = false;
      for (const DrawItem* d : p.c.of(DrawItem::Kind::RoundBox)) stats |= same(d->bounds, row.front());
      EXPECT_TRUE(stats);
      EXPECT_EQ(p.c.texts(T::t("ar_daily")).empty(), k.online || std::string(k.mode) == "gems");
      // Gems: the mode's goal stands where the others' oath slot does, the stats box as wide as theirs.
      if (std::string(k.mode) == "gems") {
        // Its goal's words in the oath slot's place, none of them past the box.
        int words = 0;
        for (const DrawItem* d : p.c.of(DrawItem::Kind::Text))
          if (row.back().contains(d->bounds.center())) {
            ++words;
            EXPECT_TRUE(d->bounds.x >= row.back().x && d->bounds.right() <= row.back().right()) << d->text;
          }
        EXPECT_GT(words, 0);
      }
    }
}

TEST(ArenaPickLayout, TheModePlateIsCentredAndItsTapChangesNothing) {
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    Pick p("duo");
    for (int i = 0; i < int(ArenaHud::MODES.size()); ++i) {
      SCOPED_TRACE(std::string(lang) + " " + std::string(ArenaHud::MODES[std::size_t(i)]));
      const Rect r = p.hud->_mode_rect(i);
      EXPECT_NEAR(r.center().x, 640.0f, 0.01f);
      EXPECT_EQ(r.y, 62.0f);
      EXPECT_EQ(r.h, 34.0f);
      EXPECT_GT(r.w, 44.0f);
      const std::string mode = p.hud->_mode, pick = p.hud->_pick, oath = p.hud->_oath;
      const Json before = Profile::data;
      p.h.fb->clear();
      p.tap(r);
      EXPECT_EQ(p.hud->_mode, mode);
      EXPECT_EQ(p.hud->_pick, pick);
      EXPECT_EQ(p.hud->_oath, oath);
      EXPECT_FALSE(p.hud->_oath_open);
      EXPECT_TRUE(p.h.fb->sounds.empty());
      EXPECT_EQ(Profile::data, before);
      EXPECT_EQ(p.h.av->phase, "pick");
    }
    EXPECT_TRUE(same(p.hud->_mode_rect(3), {})) << "out of range";
  }
  T::set_lang("en");
}

TEST(ArenaPickCrop, RegionsOfTheSplash) {
  // The layer's crop is the face table's own (its cases are the table's tests).
  const Rect into{0, 0, 200, 100};
  const FighterFaces::Crop mine = ArenaHud::crop_region(ArenaHud::face_of("rami"), 1000, 1000, into);
  const FighterFaces::Crop table = FighterFaces::crop("rami", 1000, 1000, into);
  EXPECT_TRUE(same(mine.from, table.from)) << str(mine.from);
  EXPECT_TRUE(same(mine.into, table.into)) << str(mine.into);
  // Painted: the region from the splash; without one the portrait as a
  // centred square; without either nothing.
  Pick p("last");
  p.hud->splash.clear();
  p.hud->portraits.clear();
  p.hud->splash["rami"] = Texture::stand_in(1000, 1000);
  p.hud->portraits["faris"] = Texture::stand_in(256, 256);
  p.c.clear();
  p.hud->_art_crop(p.c, "rami", {10, 10, 200, 100});
  p.hud->_art_crop(p.c, "faris", {10, 10, 200, 100}, Color(0.4f, 0.38f, 0.37f));
  p.hud->_art_crop(p.c, "sayyaf", {10, 10, 200, 100});
  const auto imgs = p.c.of(DrawItem::Kind::Image);
  ASSERT_EQ(imgs.size(), 2u);
  const FighterFaces::Crop at = FighterFaces::crop("rami", 1000, 1000, {10, 10, 200, 100});
  EXPECT_TRUE(same(imgs[0]->region, at.from)) << str(imgs[0]->region);
  EXPECT_TRUE(same(imgs[0]->bounds, at.into)) << str(imgs[0]->bounds);
  EXPECT_TRUE(same(imgs[1]->bounds, {60, 10, 100, 100})) << str(imgs[1]->bounds);
  EXPECT_NEAR(imgs[1]->color.r, 0.4f, 1e-4);
}

TEST(ArenaPickStats, GaugesAndBars) {
  const Brawl::Kit& faris = *Brawl::KITS.find("faris");
  EXPECT_NEAR(ArenaHud::gauges(faris)[0], 1.0f, 1e-5) << "faris's 5800 fills the health bar";
  // The game's own kits: rami's burst of three bolts, the coin thrower's three coins at once.
  EXPECT_NEAR(ArenaHud::gauges(*Brawl::KITS.find("rami"))[1], 3.0 * 340.0 / 1250.0, 1e-5);
  EXPECT_NEAR(ArenaHud::gauges(*Brawl::KITS.find("tajir"))[1], 3.0 * 390.0 / 1250.0, 1e-5);
  struct Case {
    const char* name;
    Brawl::Kit kit;
    std::array<float, 4> want;
  };
  auto kit = [](double hp, double speed, double dmg, std::optional<double> burst, std::optional<double> n,
                double range) {
    Brawl::Kit k;
    k.hp = hp;
    k.speed = speed;
    k.attack.kind = "shot";
    k.attack.dmg = dmg;
    k.attack.burst = burst;
    k.attack.n = n;
    k.attack.range = range;
    return k;
  };
  const Case cases[] = {
      {"full health, 27 % speed", kit(5800, 5.8, 625, {}, {}, 10.5), {1.0f, 0.5f, 1.0f, 0.6f / 2.2f}},
      {"a burst of three bolts", kit(2900, 5.2, 340, 3.0, {}, 5.25), {0.5f, 1020.0f / 1250.0f, 0.5f, 0.0f}},
      {"three coins at once", kit(2900, 7.4, 200, {}, 3.0, 0.0), {0.5f, 600.0f / 1250.0f, 0.0f, 1.0f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto got = ArenaHud::gauges(k.kit);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], k.want[i], 1e-5) << i;
  }
  // The fill: at least 5 % and 12 units, at most the track less its inset.
  struct Fill {
    float w, k, want;
  };
  const Fill fills[] = {{300, 0.5f, 147}, {300, 0.0f, 14.7f}, {300, -3.0f, 14.7f}, {200, 0.01f, 12},
                        {300, 7.0f, 294}};
  Pick p("last");
  for (const Fill& f : fills) {
    p.c.clear();
    p.hud->_bar(p.c, {100, 100}, f.w, "Health", f.k, Color::rgb(0x5CE08A));
    const auto boxes = p.c.of(DrawItem::Kind::RoundBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(same(boxes[0]->bounds, {222, 100, f.w, 18}));
    EXPECT_NEAR(boxes[1]->bounds.w, f.want, 1e-3) << f.w << " " << f.k;
    EXPECT_EQ(boxes[1]->bounds.x, 225.0f);
  }
}

TEST(ArenaPickBadge, ByLevel) {
  struct Case {
    int level;
    bool badge;
    bool count;
  };
  const Case cases[] = {{9, false, false}, {10, true, false}, {19, true, false}, {20, true, true}};
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(lang) + " level " + std::to_string(k.level));
      Pick p("last");
      Profile::data["fighters"]["rami"]["level"] = k.level;
      p.c.clear();
      p.hud->_draw_sign_badge(p.c, "rami", {200, 300});
      EXPECT_EQ(p.drawn(T::t("ar_sign")), k.badge ? 1 : 0);
      EXPECT_EQ(p.drawn("×2"), k.count ? 1 : 0);
      if (!k.badge) {
        EXPECT_TRUE(p.c.items().empty());
        continue;
      }
      // The word leads from the reading side; the disc comes after it.
      const DrawItem* word = p.c.texts(T::t("ar_sign"))[0];
      const DrawItem* plate = p.c.of(DrawItem::Kind::RoundBox)[0];
      EXPECT_NEAR(plate->bounds.center().x, 200.0f, 0.01f);
      EXPECT_EQ(plate->bounds.h, 42.0f);
      const float word_mid = word->bounds.center().x;
      EXPECT_EQ(word_mid < 200.0f, std::string(lang) == "en") << "the word stands on the reading side";
    }
  }
  T::set_lang("en");
}

TEST(ArenaPickPress, EachCaseAndWhatItSaves) {
  Pick p("duo", true);
  Profile::enabled = true;
  ArenaHud& hud = *p.hud;
  EXPECT_EQ(hud._pick, "sayyaf") << "the saved hero";
  const int rami = p.card_of("rami"), faris = p.card_of("faris");
  // A locked card answers with the banner and a tick.
  p.tap(hud._card_rect(faris));
  EXPECT_EQ(hud._pick, "sayyaf");
  EXPECT_EQ(hud._banner, T::t("ar_locked"));
  ASSERT_NE(p.h.fb->last("tick"), nullptr);
  EXPECT_EQ(p.h.fb->last("tick")->db, -6.0f);
  // An owned card is picked, not saved.
  p.tap(hud._card_rect(rami));
  EXPECT_EQ(hud._pick, "rami");
  EXPECT_EQ(hud._press.at("card"), 0.0);
  EXPECT_NE(json_str(Profile::data, "arena_hero"), "rami");
  // The slot opens the picker; then cards and the fight button answer nothing.
  p.tap(hud._oath_slot());
  ASSERT_TRUE(hud._oath_open);
  EXPECT_EQ(hud._press.at("oaths"), 0.0);
  // (The first card row's top strip lies above the tiles.)
  const Rect sayyaf = hud._card_rect(p.card_of("sayyaf"));
  p.tap(Vec2{sayyaf.x + 10.0f, sayyaf.y + 8.0f});
  p.tap(hud._fight_rect());
  EXPECT_EQ(hud._pick, "rami");
  EXPECT_EQ(p.h.av->phase, "pick");
  EXPECT_TRUE(hud._oath_open);
  // A tile chooses, saves at once, sounds, buzzes and closes.
  p.h.fb->clear();
  p.tap(hud._oath_tile(3));
  EXPECT_FALSE(hud._oath_open);
  EXPECT_EQ(hud._oath, "hunter");
  EXPECT_EQ(hud._press.at("oath"), 0.0);
  EXPECT_EQ(json_str(saved_file(), "arena_oath"), "hunter");
  ASSERT_NE(p.h.fb->last("arena_oath"), nullptr);
  EXPECT_EQ(p.h.fb->last("arena_oath")->db, -3.0f);
  EXPECT_EQ(p.h.fb->buzzes, std::vector<int>{40});
  // The picker's back button closes it and keeps the oath.
  p.tap(hud._oath_slot());
  p.tap(hud._oath_close_rect());
  EXPECT_FALSE(hud._oath_open);
  EXPECT_EQ(hud._oath, "hunter");
  // The fight button writes everything in one save and starts the battle.
  Settings::all()["battle_duo"] = false;
  p.tap(hud._fight_rect());
  const Json file = saved_file();
  EXPECT_EQ(json_str(file, "arena_hero"), "rami");
  EXPECT_EQ(json_str(file, "arena_mode"), "duo");
  EXPECT_EQ(json_str(file, "arena_oath"), "hunter");
  EXPECT_TRUE(json_bool(json_obj(file, "settings"), "battle_duo"));
  EXPECT_EQ(p.h.av->mode, "duo");
  EXPECT_EQ(p.h.av->hero_id, "rami");
  EXPECT_NE(p.h.av->phase, "pick") << "offline, the battle begins";
  Profile::enabled = false;
}

TEST(ArenaPickPress, TheDuoSettingOnlyWhenTheLobbyChoseAndNotInGems) {
  struct Case {
    const char* mode;
    bool chosen;
    bool setting_after;  // battle_duo starts true
  };
  const Case cases[] = {{"last", true, false}, {"last", false, true}, {"gems", true, true}, {"duo", true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.mode) + (k.chosen ? " chosen" : ""));
    Pick p(k.mode, k.chosen);
    Settings::all()["battle_duo"] = true;
    p.tap(p.hud->_fight_rect());
    EXPECT_EQ(json_bool(Settings::all(), "battle_duo"), k.setting_after);
    EXPECT_EQ(json_str(Profile::data, "arena_mode"), k.mode);
  }
}

TEST(ArenaPickPress, GemsHasNoSlotAndBackKeepsOnlyTheOath) {
  Pick g("gems");
  g.tap(g.hud->_oath_slot());
  g.tap(g.hud->_under_rect(3));
  EXPECT_FALSE(g.hud->_oath_open) << "no oath slot in gems, nor on the goal in its place";
  g.draw();
  EXPECT_EQ(g.drawn(T::t("ar_oath_yours")), 0);
  EXPECT_EQ(g.drawn(T::t("ar_daily")), 0);
  EXPECT_EQ(g.drawn(T::t("ar_hp")), 1);
  // The stats box and the goal beside it span the row.
  bool stats = false, goal = false;
  for (const DrawItem* d : g.c.of(DrawItem::Kind::RoundBox)) {
    stats |= std::abs(d->bounds.x - 344.0f) < 0.01f &&
             std::abs(d->bounds.right() - g.hud->_under_rect(3).x + 12.0f) < 0.01f;
    goal |= std::abs(d->bounds.right() - 1266.0f) < 0.01f && d->bounds.y == g.hud->_under_rect(0).y;
  }
  EXPECT_TRUE(stats);
  EXPECT_TRUE(goal);

  Pick p("last");
  p.tap(p.hud->_card_rect(p.card_of("rami")));
  p.tap(p.hud->_oath_slot());
  p.tap(p.hud->_oath_tile(0));
  p.tap(p.hud->_back_rect());
  EXPECT_EQ(p.left, 1);
  EXPECT_EQ(json_str(Profile::data, "arena_oath"), "wind");
  EXPECT_EQ(json_str(Profile::data, "arena_hero"), "sayyaf") << "the card pick is not kept";
  // With every card open a locked fighter is picked.
  p.hud->all_open = true;
  p.tap(p.hud->_card_rect(p.card_of("naffat")));
  EXPECT_EQ(p.hud->_pick, "naffat");
}

// Every card's name, outline and all, stands in the band under the face and
// clear of the frame's inner rim (16 in from the card's edge), in both
// languages at the usual window and a wide phone.
TEST(ArenaPickDraw, CardNamesStandClearOfTheCardsRim) {
  for (const Vec2 sz : {Vec2{1280.0f, 720.0f}, Vec2{1600.0f, 720.0f}})
    for (const char* lang : {"en", "ar"}) {
      SCOPED_TRACE(std::string(lang) + " " + std::to_string(int(sz.x)));
      T::set_lang(lang);
      Pick p("gems");
      p.hud->size = sz;
      p.draw();
      for (int i = 0; i < int(Brawl::ORDER.size()); ++i) {
        Rect card = p.hud->_card_rect(i);
        if (Brawl::ORDER[std::size_t(i)] == p.hud->_pick) {  // the picked card stands 1.06 times larger
          const Vec2 m = card.center();
          card = {m.x - 0.53f * card.w, m.y - 0.53f * card.h, 1.06f * card.w, 1.06f * card.h};
        }
        const auto names = p.c.texts(T::unit_name(Brawl::ORDER[std::size_t(i)]));
        ASSERT_FALSE(names.empty()) << i;
        const DrawItem& t = *names.front();
        EXPECT_LE(t.bounds.bottom() + t.width, card.bottom() - 16.0f) << Brawl::ORDER[std::size_t(i)];
        EXPECT_GE(t.bounds.y - t.width, card.bottom() - 51.0f) << "under the face";
        EXPECT_LE(t.bounds.w, card.w - 8.0f) << "within the card";
      }
    }
  T::set_lang("en");
}

TEST(ArenaPickDraw, OfflineOnlineAndTheRecord) {
  struct Case {
    const char* mode;
    bool online;
    bool tag, rank, daily, slot;
  };
  const Case cases[] = {
      {"last", false, false, true, true, true},
      {"last", true, true, false, false, true},
      {"gems", false, false, false, false, false},
      {"gems", true, true, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.mode) + (k.online ? " online" : " offline"));
    Pick p(k.mode);
    p.h.av->net_url = k.online ? "ws://arena.test" : "";
    p.draw();
    EXPECT_EQ(p.drawn(T::f("ar_ranked", json_int(Profile::data, "trophies", 0))), k.tag ? 1 : 0);
    EXPECT_EQ(p.drawn(T::t("ar_daily")), k.daily ? 1 : 0);
    EXPECT_EQ(p.drawn(T::t("ar_oath_yours")), k.slot ? 1 : 0);
    EXPECT_EQ(p.drawn(T::t("ar_rank_0")), k.rank ? 1 : 0);
    EXPECT_EQ(p.drawn(T::t("ar_fight")), 1);
    EXPECT_EQ(p.drawn(T::t("ar_pick")), 1);
    EXPECT_EQ(p.drawn(T::t(std::string(k.mode) == "gems" ? "bt_gems" : "bt_last")), 1) << "the mode plate";
  }
  // The plate follows the mode and the language on one screen.
  Pick d("duo");
  for (const char* lang : {"ar", "en"}) {
    T::set_lang(lang);
    d.draw();
    EXPECT_EQ(d.drawn(std::string(T::t("bt_last")) + " · " + std::string(T::t("bt_duo"))), 1) << lang;
  }
  d.hud->_mode = "gems";
  d.draw();
  EXPECT_EQ(d.drawn(T::t("bt_gems")), 1);
  // The best place in last and duo; wins under a crown; mistyped records count 0.
  Pick p("last");
  ArenaRank::hero("sayyaf")["best"] = 3;
  ArenaRank::hero("sayyaf")["wins"] = 4;
  ArenaRank::hero("rami")["wins"] = "7";
  p.draw();
  EXPECT_EQ(p.drawn(T::f("ar_best", 3)), 1);
  EXPECT_EQ(p.drawn("4"), 1);
  EXPECT_EQ(p.drawn("7"), 0);
  // The day's lines follow a change of language on the same screen.
  const auto& ids = json_list(ArenaRank::today(), "ids");
  ASSERT_FALSE(ids.empty());
  const std::string first = ids[0].get<std::string>();
  for (const char* lang : {"ar", "en"}) {
    T::set_lang(lang);
    p.draw();
    EXPECT_EQ(p.drawn(ArenaRank::challenge_text(first)), 1) << lang;
  }
}

TEST(ArenaPickKeys, ArrowsWalkTheFreeCardsAndTheTilesReturnFightsEscapeLeaves) {
  // Physical places: arrows, W/A/S/D, O, Return, Escape.
  constexpr int RIGHT = 79, LEFT = 80, DOWN = 81, UP = 82, D = 7, O = 18, RETURN = 40, ESCAPE = 41;
  Pick p("last");
  unlock({"sayyaf", "rami", "naffat", "tabbal"});
  p.hud->_load_choices();
  ArenaHud& hud = *p.hud;
  ASSERT_EQ(hud._pick, "sayyaf");
  struct Step {
    int key;
    const char* pick;  // after the key
  };
  // ORDER: sayyaf rami faris ... tabbal(8) ... naffat(11); locked ones are passed over.
  const Step steps[] = {{RIGHT, "rami"}, {D, "tabbal"}, {RIGHT, "naffat"}, {RIGHT, "sayyaf"}, {LEFT, "naffat"},
                        {UP, "naffat"},  // naffat - 6 is haddad (locked), then naffat itself
                        {LEFT, "tabbal"}, {DOWN, "tabbal"}};
  for (const Step& st : steps) {
    hud._key(st.key);
    EXPECT_EQ(hud._pick, st.pick) << st.key;
  }
  EXPECT_EQ(p.h.av->phase, "pick");
  // O opens the picker; arrows move the ring, not the oath; Return chooses and saves.
  hud._key(O);
  ASSERT_TRUE(hud._oath_open);
  EXPECT_EQ(hud._oath_focus, -1) << "no ring before a key moves";
  const std::string before = hud._oath;
  hud._key(RIGHT);
  hud._key(DOWN);
  const int want = (std::max(0, int(std::find(Brawl::OATHS.begin(), Brawl::OATHS.end(), before) - Brawl::OATHS.begin())) + 6) % 10;
  EXPECT_EQ(hud._oath_focus, want);
  EXPECT_EQ(hud._oath, before);
  hud._key(RETURN);
  EXPECT_FALSE(hud._oath_open);
  EXPECT_EQ(hud._oath, Brawl::OATHS[std::size_t(want)]);
  EXPECT_EQ(json_str(Profile::data, "arena_oath"), hud._oath);
  // Escape in the picker only closes it; on the pick screen it goes back.
  hud._key(O);
  hud._key(ESCAPE);
  EXPECT_FALSE(hud._oath_open);
  EXPECT_EQ(p.left, 0);
  hud._key(ESCAPE);
  EXPECT_EQ(p.left, 1);
  // Return through the raw input (an injected key carries only its keycode) fights.
  Input in;
  in.inject_key(key::Return);
  in.begin_frame();
  hud.input(in);
  EXPECT_EQ(p.h.av->hero_id, "tabbal");
  EXPECT_NE(p.h.av->phase, "pick");
}

TEST(ArenaPickAssets, EveryPictureAndSoundThePickAsksFor) {
  namespace fs = std::filesystem;
  const fs::path dir(QV_ASSET_DIR);
  ASSERT_TRUE(fs::is_directory(dir / "ui")) << "no generated pictures in " << dir;
  for (const char* ui : {"panel_wood", "plate", "glow", "card", "card_frame", "btn_green", "btn_grey", "btn_red"})
    EXPECT_TRUE(fs::is_regular_file(dir / "ui" / (std::string(ui) + ".png"))) << ui;
  for (std::string_view id : Brawl::ORDER) {
    const std::string name = std::string(id) + ".png";
    EXPECT_TRUE(fs::is_regular_file(dir / "portraits" / name)) << id;
    EXPECT_TRUE(fs::is_regular_file(dir / "splash" / name)) << id;
    const UnitDef* def = Defs::UNITS.find(id);
    ASSERT_NE(def, nullptr) << id;
    // The power's picture, or its drawn stand-in when the generators make none.
    const std::string key(Ui::power_key(def->power));
    const bool drawn = fs::is_regular_file(dir / "ui" / "icons" / ("power_" + key + ".png")) ||
                       fs::is_regular_file(dir / "ui" / "icons" / ("spell_" + key + ".png"));
    if (!drawn) std::cout << "power " << key << " of " << id << " has no picture: drawn as shapes\n";
  }
  for (const char* sound : {"arena_oath", "card", "tick", "tap"})
    EXPECT_NE(std::find(Sfx::NAMES().begin(), Sfx::NAMES().end(), sound), Sfx::NAMES().end()) << sound;
}

TEST(ArenaOaths, TheChosenTileStandsOutAndTheSlotFollowsTheChoice) {
  Pick p("last");
  ArenaHud& hud = *p.hud;
  hud._oath = "stand";
  hud._oath_open = true;
  hud._press["oaths"] = 3.0;
  auto tile_border = [&](int i) {
    const Rect t = hud._oath_tile(i);
    for (const DrawItem* d : p.c.of(DrawItem::Kind::RoundBox))
      if (same(d->bounds, t)) return d->width;
    return -1.0f;
  };
  p.draw();
  const int stand = 5;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(tile_border(i), i == stand ? 6.0f : 3.0f) << i;
  const auto mine = p.c.texts(T::t("ar_oath_mine"));
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_NEAR(mine[0]->bounds.center().x, hud._oath_tile(stand).center().x, 1.0f);
  // Choosing another: the slot names it, bounces, then settles at its own size.
  p.tap(hud._oath_tile(9));
  ASSERT_FALSE(hud._oath_open);
  auto slot_box = [&]() -> Rect {
    for (const DrawItem* d : p.c.of(DrawItem::Kind::RoundBox))
      if (d->width == 4.0f) return d->bounds;
    return {};
  };
  hud._press["oath"] = 0.05;
  p.draw();
  EXPECT_EQ(p.drawn(T::t("ar_o_wrath")), 1);
  EXPECT_EQ(p.drawn(T::t("ar_o_stand")), 0);
  EXPECT_FALSE(same(slot_box(), hud._oath_slot())) << "a bounce after the choice";
  hud._press["oath"] = 2.0;
  p.draw();
  EXPECT_TRUE(same(slot_box(), hud._oath_slot())) << str(slot_box());
}

// ---- the search and connection ----------------------------------------------------------

TEST(ArenaSearchPanel, QueueMessagesAreReadTypeChecked) {
  struct Case {
    const char* name;
    Json q;
    int humans, left;
  };
  const Case cases[] = {
      {"three with 7.2 s", Json{{"humans", 3}, {"left", 7.2}}, 3, 8},
      {"humans as text", Json{{"humans", "3"}, {"left", "9"}}, 1, 0},
      {"null", Json{{"humans", nullptr}, {"left", nullptr}}, 1, 0},
      {"negative", Json{{"humans", -5}, {"left", -5}}, 1, 0},
      {"huge", Json{{"humans", 1e300}, {"left", 1e300}}, 16, 999},
      {"missing", Json::object(), 1, 0},
      {"not an object", Json::array({1, 2}), 1, 0},
      {"a whole 7 s", Json{{"humans", 16}, {"left", 7}}, 16, 7},
  };
  for (const Case& k : cases) {
    const ArenaHud::QueueShown got = ArenaHud::queue_shown(k.q);
    EXPECT_EQ(got.humans, k.humans) << k.name;
    EXPECT_EQ(got.left, k.left) << k.name;
  }
}

TEST(ArenaSearchPanel, ConnectingThenQueued) {
  struct Case {
    const char* mode;
    const char* a;
    const char* b;
  };
  const Case cases[] = {{"gems", "bt_gems", "bt_f_3v3"}, {"last", "bt_last", "bt_f_16"}, {"duo", "bt_last", "bt_f_pairs"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    FakeNet fake;
    Pick p(k.mode);
    p.h.av->net_url = "ws://arena.test";
    p.h.av->connect = [&](const std::string& url, const Json& j) {
      return std::make_unique<NetClient>(url, j, fake.maker());
    };
    p.tap(p.hud->_fight_rect());
    ASSERT_EQ(p.h.av->phase, "search");
    ASSERT_NE(p.h.av->net, nullptr);
    p.c.clear();
    p.hud->_draw_search(p.c);
    EXPECT_EQ(p.drawn(T::t("net_connecting")), 1);
    EXPECT_EQ(p.drawn(std::string(T::t(k.a)) + "  ·  " + std::string(T::t(k.b))), 1);
    p.h.av->net->state = "queued";
    p.h.av->net->queue = Json{{"humans", 3}, {"left", 7.2}};
    p.c.clear();
    p.hud->_draw_search(p.c);
    EXPECT_EQ(p.drawn(T::f("net_found", 3)), 1);
    EXPECT_EQ(p.drawn(T::f("net_starts", 8) + "   ·   " + std::string(T::t("net_bots"))), 1);
    // Only the cancel button answers during the search; it goes back to the pick.
    p.tap(p.hud->_card_rect(0));
    EXPECT_EQ(p.h.av->phase, "search");
    p.tap(p.hud->_search_cancel_rect());
    EXPECT_EQ(p.h.av->phase, "pick");
    EXPECT_EQ(p.h.av->net, nullptr);
    // The same choices still stand: the fight button searches again.
    p.tap(p.hud->_fight_rect());
    EXPECT_EQ(p.h.av->phase, "search");
    ASSERT_NE(p.h.av->net, nullptr);
    EXPECT_EQ(p.h.av->net->state, "connecting");
    // Escape cancels too.
    p.hud->_key(41);
    EXPECT_EQ(p.h.av->phase, "pick");
  }
}

TEST(ArenaPickPlay, AnOfflineLastBattleFromThePickToTheResult) {
  Pick p("last", true, "sayyaf");
  ArenaHud& hud = *p.hud;
  p.tap(hud._card_rect(p.card_of("rami")));
  p.tap(hud._oath_slot());
  p.tap(hud._oath_tile(8));
  p.tap(hud._fight_rect());
  ASSERT_NE(p.h.av->brawl, nullptr);
  EXPECT_EQ(p.h.av->my_hero()->def_id, "rami");
  ASSERT_TRUE(p.h.run_to_phase("land"));
  p.tap(hud._land_go_rect());
  ASSERT_TRUE(p.h.run_to_phase("play"));
  EXPECT_EQ(json_str(Profile::data, "arena_oath"), "water");
  // The player's knight falls: the result comes while the battle goes on.
  Brawl::Hero& me = *p.h.av->my_hero();
  for (int i = 0; i < 20000 && hud._result == -2; ++i) {
    if (me.alive && me.unit) me.unit->hp = std::min(me.unit->hp, 1.0);
    p.h.run(1);
  }
  EXPECT_NE(hud._result, -2);
  EXPECT_EQ(json_int(Profile::data, "arena_played"), 1);
}

Json start_of(const std::string& mode) {
  const int n = mode == "gems" ? 6 : 16;
  return Json{{"seed", 3},
              {"you", 0},
              {"picks", std::vector<std::string>(std::size_t(n), "")},
              {"opts", {{"mode", mode}, {"map", mode == "gems" ? "arena" : "oasis+big"}, {"duo", false}, {"twist", ""}}},
              {"names", std::vector<std::string>(std::size_t(n), "n")},
              {"humans", {0}},
              {"tick", 30},
              {"snap", 2},
              {"delay", 0.0},
              {"tick0", 0},
              {"battle", mode}};
}

TEST(ArenaNetPanel, OnlyOnlineBeforeTheEndWhileRejoiningOrLost) {
  FakeNet fake;
  auto c = std::make_unique<NetClient>("ws://arena.test", Json::object(), fake.maker());
  c->start = start_of("gems");
  c->state = "playing";
  c->brawl = std::make_unique<NetBrawlReplica>(NetBrawl::from_start(c->start, [](std::span<const uint8_t>) {}));
  ArenaHarness h;
  auto hud = std::make_shared<ArenaHud>();
  h.av->ahud = hud;
  h.av->net = c.get();
  h.start();
  ASSERT_TRUE(h.av->online());
  c->_back_time = 1.0;  // a rejoin long enough to be told
  RecordingCanvas rc;
  struct Case {
    const char* state;
    bool lost;
    const char* phase;
    const char* want;  // "" for no panel
  };
  const Case cases[] = {
      {"playing", false, "play", ""},
      {"rejoining", false, "play", "net_rejoining"},
      {"failed", true, "play", "net_lost"},
      {"rejoining", true, "count", "net_lost"},
      {"rejoining", false, "over", ""},
      {"failed", true, "over", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.state) + " " + k.phase);
    c->state = k.state;
    h.av->net_lost = k.lost;
    h.av->phase = k.phase;
    rc.clear();
    hud->_draw_net_state(rc);
    for (const char* key : {"net_rejoining", "net_lost"})
      EXPECT_EQ(rc.texts(T::t(key)).size(), std::string_view(k.want) == key ? 1u : 0u) << key;
  }
  // The knight fights on only on a server that may still be there: once the
  // reconnects are refused outright, the panel does not say so.
  for (const int refused : {0, 2}) {
    SCOPED_TRACE(refused);
    c->state = "rejoining";
    c->back_refused = refused;
    h.av->net_lost = false;
    h.av->phase = "play";
    rc.clear();
    hud->_draw_net_state(rc);
    EXPECT_EQ(rc.texts(T::t("net_rejoining")).size(), 1u);
    EXPECT_EQ(rc.texts(T::t("ar_net_bot")).size(), refused ? 0u : 1u);
  }
  // A rejoin given up: the banner says so, then the panel; never both at once.
  c->state = "failed";
  c->back_refused = 0;
  h.av->net_lost = true;
  h.av->phase = "play";
  hud->banner(std::string(T::t("net_lost")), Color::rgb(0xFFB36A));
  for (const double age : {0.3, 1.2, 2.3, ArenaHud::BANNER_LIFE + 0.1, 6.0}) {
    SCOPED_TRACE(age);
    hud->_banner_age = age;
    rc.clear();
    hud->draw(rc, {1280.0f, 720.0f});
    EXPECT_EQ(rc.texts(T::t("net_lost")).size(), 1u);
  }
  // Offline nothing shows, whatever the flags.
  h.av->net = nullptr;
  h.av->net_lost = true;
  h.av->phase = "play";
  rc.clear();
  hud->_draw_net_state(rc);
  EXPECT_TRUE(rc.items().empty());
}

// ---- vendetta and emotes -----------------------------------------------------------------

TEST(ArenaVendetta, CountSlayerAndHint) {
  ArenaHarness h;
  auto hud = std::make_shared<ArenaHud>();
  h.av->ahud = hud;
  h.av->mode = "last";
  h.av->hero_id = "rami";
  h.start();
  ASSERT_TRUE(h.run_to_phase("land"));
  Brawl& b = *h.av->brawl;
  Brawl::Hero& me = *h.av->my_hero();
  int foe_idx = -1;
  for (const auto& k : b.heroes)
    if (k->is_knight() && k->idx != me.idx) foe_idx = k->idx;
  ASSERT_GE(foe_idx, 0);
  Brawl::Hero& foe = *b.hero(foe_idx);
  RecordingCanvas rc;
  auto draw = [&] {
    rc.clear();
    hud->_draw_vendetta(rc, b, me);
  };
  me.vendetta = 9.2;
  me.vendetta_on = foe_idx;
  foe.name = "Zaid";
  draw();
  EXPECT_EQ(rc.texts("10").size(), 1u);
  const auto arcs = rc.of(DrawItem::Kind::Arc);
  ASSERT_EQ(arcs.size(), 1u);
  // From the top clockwise over 9.2 / 15 = 0.613 of a turn, about the count's centre.
  ASSERT_GE(arcs[0]->points.size(), 2u);
  const Vec2 centre{640.0f - 340.0f + 62.0f, 198.0f + 56.0f};
  auto turn_of = [&](Vec2 q) {
    float a = std::atan2(q.y - centre.y, q.x - centre.x) + 0.25f * m::TAU_F;
    if (a < -1e-3f) a += m::TAU_F;
    return a / m::TAU_F;
  };
  EXPECT_NEAR(turn_of(arcs[0]->points.front()), 0.0f, 0.01f);
  EXPECT_NEAR(turn_of(arcs[0]->points.back()), 9.2f / 15.0f, 0.01f);
  EXPECT_EQ(rc.texts(T::t("ar_vendetta")).size(), 1u);
  const auto hint = rc.texts(T::f("ar_vendetta_hint", "Zaid"));
  ASSERT_EQ(hint.size(), 1u);
  // The largest size from 20 down at which the line fits the panel less 236.
  auto fits = [](const std::string& s, int px) { return Ui::ink(Ui::font_for(px), s, px).w <= 680.0f - 236.0f; };
  EXPECT_TRUE(fits(hint[0]->text, hint[0]->px));
  if (hint[0]->px < 20) {
    EXPECT_FALSE(fits(hint[0]->text, hint[0]->px + 1));
  }
  auto red_bars = [&] {
    int n = 0;
    for (const DrawItem* d : rc.of(DrawItem::Kind::RoundBox))
      n += std::abs(d->color.r - 0xF0 / 255.0f) < 0.01f && std::abs(d->color.g - 0x50 / 255.0f) < 0.01f &&
           d->bounds.h == 10.0f;
    return n;
  };
  EXPECT_EQ(red_bars(), 1);
  // A fallen slayer leaves the bar empty; a long name shrinks the hint to 13 at the least.
  foe.alive = false;
  foe.name = std::string(60, 'W');
  draw();
  EXPECT_EQ(red_bars(), 0);
  const auto long_hint = rc.texts(T::f("ar_vendetta_hint", foe.name));
  ASSERT_EQ(long_hint.size(), 1u);
  EXPECT_EQ(long_hint[0]->px, 13);
  // A name with a format in it is shown as text.
  foe.name = "%s%d%n";
  draw();
  EXPECT_EQ(rc.texts(T::f("ar_vendetta_hint", "%s%d%n")).size(), 1u);
  // Coming back: only that line.
  me.back_t = 1.0;
  draw();
  EXPECT_EQ(rc.texts(T::t("ar_returning")).size(), 1u);
  EXPECT_EQ(rc.items().size(), 1u);
  // No vendetta: nothing.
  me.back_t = 0.0;
  me.vendetta = 0.0;
  draw();
  EXPECT_TRUE(rc.items().empty());
  me.vendetta = 5.0;
  me.vendetta_on = 999;
  draw();
  EXPECT_TRUE(rc.items().empty()) << "a slayer not in the battle";
}

TEST(ArenaEmote, MenuWordsAndCooldownLook) {
  ArenaHarness h;
  auto hud = std::make_shared<ArenaHud>();
  h.av->ahud = hud;
  h.start();
  RecordingCanvas rc;
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    hud->_emote_open = 3.0;
    hud->_emote_cd = 0.0;
    rc.clear();
    hud->_draw_emote(rc);
    const auto& pool = std::string(lang) == "en" ? Social::EMOTE_POOL_EN : Social::EMOTE_POOL;
    for (int i = 0; i < 4; ++i) {
      const auto words = rc.texts(pool[std::size_t(ArenaHud::EMOTES[std::size_t(i)])]);
      ASSERT_EQ(words.size(), 1u) << lang << " " << i;
      EXPECT_TRUE(hud->_emote_rect(i).contains(words[0]->bounds.center()));
    }
    if (std::string(lang) == "en") {
      for (const char* w : {"Hi!", "Haha", "Nice!", "gg"}) EXPECT_EQ(rc.texts(w).size(), 1u) << w;
    }
  }
  T::set_lang("en");
  // On cooldown the button is dimmed and the menu gone.
  hud->_emote_open = 0.0;
  hud->_emote_cd = 1.0;
  rc.clear();
  hud->_draw_emote(rc);
  EXPECT_TRUE(rc.of(DrawItem::Kind::Text).empty());
  bool dim = false;
  for (const DrawItem* d : rc.of(DrawItem::Kind::Circle))
    dim |= std::abs(d->color.r - 0x6A / 255.0f) < 0.01f && d->radius == 28.0f;
  EXPECT_TRUE(dim);
}

}  // namespace
}  // namespace qv
