// Pieces of the heads-up layer that share the screen's edges, on a recording
// canvas over a real arena screen, in both languages, at the usual window and
// at a wide phone's content (2400x1080 lays out as 1600x720): what a frame
// paints in one place must not meet what it paints beside it. Texts are
// measured by their ink grown by their outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/format.hpp"
#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "game/style_rules.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/image/image.hpp"
#include "text/text.hpp"
#include "ui/mark_placer.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/battle/hud.hpp"

namespace qv {
namespace {

using K = DrawItem::Kind;

constexpr Vec2 SIZES[] = {{1280.0f, 720.0f}, {1600.0f, 720.0f}};
constexpr const char* LANGS[] = {"en", "ar"};

struct Layout {
  ArenaHarness h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  Vec2 sz;
  RecordingCanvas c;
  Layout(const char* mode, const char* ground, Vec2 s) : sz(s), c(s) {
    h.av->ahud = hud;
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.av->arena = ground;
    h.av->twist_ask = "none";
    h.av->content = s;
    h.start();
    if (h.av->cam) h.av->cam->viewport_size = {s.x, s.y};
  }
  Brawl& b() { return *h.av->brawl; }
  Brawl::Hero& me() { return *h.av->my_hero(); }
  void draw() {
    c.clear();
    hud->draw(c, sz);
  }
  // The last text drawn exactly so, or null.
  const DrawItem* text(std::string_view s) const {
    auto t = c.texts(s);
    return t.empty() ? nullptr : t.back();
  }
};

// A text's ink with its outline.
Rect inked(const DrawItem& t) {
  return {t.bounds.x - t.width, t.bounds.y - t.width, t.bounds.w + 2 * t.width, t.bounds.h + 2 * t.width};
}

bool meets(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool meets(const Rect& r, Vec2 c, float radius) {
  const float nx = std::clamp(c.x, r.x, r.x + r.w), ny = std::clamp(c.y, r.y, r.y + r.h);
  return (Vec2{nx, ny} - c).length() < radius;
}

std::string where(const Rect& r) {
  return qv::format("(%.0f, %.0f, %.0f x %.0f)", double(r.x), double(r.y), double(r.w), double(r.h));
}

struct Trace {
  std::string s;
  Trace(const char* what, Vec2 sz, const char* lang)
      : s(qv::format("%s at %.0fx%.0f in %s", what, double(sz.x), double(sz.y), lang)) {}
};

// In the first three battles the coaching lines for the attack and the roll
// stand clear of the open emote menu, the held tool and its caption, and the
// buttons they point at.
TEST(ArenaHudLayout, CoachingClearsTheEmoteMenuTheToolAndItsCaption) {
  struct Case {
    const char* mode;
    double go;  // "Go!" age: the attack's lines before 7 s, the roll's from 7.5 s
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"last", 2.0, {"ar_hint_aim", "ar_hint_tap"}},
      {"last", 10.0, {"ar_hint_roll"}},
      {"gems", 2.0, {"ar_hint_aim", "ar_hint_tap"}},
      {"gems", 10.0, {"ar_hint_roll"}},
  };
  for (const Case& k : cases)
    for (const Vec2 sz : SIZES)
      for (const char* lang : LANGS) {
        const Trace tr(k.mode, sz, lang);
        SCOPED_TRACE(tr.s + qv::format(" go %.0f", k.go));
        T::set_lang(lang);
        Layout f(k.mode, "", sz);
        ASSERT_TRUE(f.h.run_into_play(60));
        Profile::data["arena_played"] = 0;
        const bool last = f.b().last_mode();
        if (last) f.me().tool = "flask";
        f.hud->_emote_open = 3.0;
        f.h.av->go_age = k.go;
        f.draw();
        std::vector<std::pair<std::string, Rect>> keep_off;
        for (int i = 0; i < 4; ++i) keep_off.emplace_back(qv::format("emote row %d", i), f.hud->_emote_rect(i));
        if (last) {
          const DrawItem* cap = f.text(T::t("ar_t_flask"));
          ASSERT_NE(cap, nullptr) << "the tool's caption";
          keep_off.emplace_back("tool caption", inked(*cap));
        }
        struct Round {
          const char* name;
          Vec2 at;
          float r;
        };
        std::vector<Round> rounds = {{"roll", f.hud->_roll_at(), 50.0f},
                                     {"attack", f.hud->_attack_at(), 106.0f},
                                     {"super", f.hud->_super_at(), 64.0f * 1.37f},
                                     {"emote", f.hud->_emote_at(), 32.0f}};
        if (last) {
          rounds.push_back({"tool", f.hud->_tool_at(), 42.0f * 1.45f});
          rounds.push_back({"kit", f.hud->_kit_at(), 46.0f});
        }
        std::vector<Rect> mine;
        for (const char* key : k.lines) {
          const DrawItem* t = f.text(T::t(key));
          ASSERT_NE(t, nullptr) << key;
          const Rect ink = inked(*t);
          mine.push_back(ink);
          for (const auto& [name, r] : keep_off)
            EXPECT_FALSE(meets(ink, r)) << key << " " << where(ink) << " meets the " << name << " " << where(r);
          for (const Round& o : rounds)
            EXPECT_FALSE(meets(ink, o.at, o.r)) << key << " " << where(ink) << " meets the " << o.name << " button";
          EXPECT_GE(ink.x, 0.0f) << key;
        }
        if (last) {
          // The open menu's rows stand above the held tool and its caption too.
          for (int i = 0; i < 4; ++i) {
            const Rect row = f.hud->_emote_rect(i);
            EXPECT_FALSE(meets(row, keep_off.back().second)) << "emote row " << i << " meets the tool caption";
            EXPECT_FALSE(meets(row, f.hud->_tool_at(), 42.0f * 1.45f)) << "emote row " << i << " meets the tool";
          }
        }
        if (mine.size() == 2) {
          EXPECT_FALSE(meets(mine[0], mine[1])) << "the two attack lines " << where(mine[0]) << " " << where(mine[1]);
        }
      }
  T::set_lang("en");
}

// With the knock-out feed full (four rows), the emote button and its open
// words stand clear of every row, of the round buttons and of the held
// tool's caption.
TEST(ArenaHudLayout, TheEmoteButtonAndItsWordsKeepOffTheFeedAndTheButtons) {
  for (const char* mode : {"last", "gems"})
    for (const Vec2 sz : {SIZES[0], SIZES[1], Vec2{1280.0f, 960.0f}})
      for (const char* lang : LANGS) {
        const Trace tr(mode, sz, lang);
        SCOPED_TRACE(tr.s);
        T::set_lang(lang);
        Layout f(mode, "", sz);
        ASSERT_TRUE(f.h.run_into_play(60));
        Profile::data["arena_played"] = 0;  // a first battle: the tool's caption shows
        const bool last = f.b().last_mode();
        if (last) f.me().tool = "flask";
        const int me = f.h.av->player;
        std::vector<int> others;
        for (const auto& x : f.b().knights)
          if (x->idx != me) others.push_back(x->idx);
        ASSERT_GE(others.size(), 5u);
        f.hud->fell(me, others[0], false);
        f.hud->fell(-1, others[1], false);
        f.hud->fell(others[2], others[3], false);
        f.hud->came_back(others[4]);
        f.hud->update(0.3);
        f.hud->_emote_open = 3.0;
        f.draw();
        std::vector<std::pair<std::string, Rect>> keep_off;
        for (int i = 0; i < int(ArenaHud::FEED); ++i) {
          const Rect row = f.hud->_feed_row(i);
          bool painted = false;
          for (const DrawItem* d : f.c.of(K::RoundBox)) painted |= d->bounds == row;
          ASSERT_TRUE(painted) << "feed row " << i;
          keep_off.emplace_back(qv::format("feed row %d", i), row);
        }
        if (last) {
          const DrawItem* cap = f.text(T::t("ar_t_flask"));
          ASSERT_NE(cap, nullptr) << "the tool's caption";
          keep_off.emplace_back("tool caption", inked(*cap));
        }
        struct Round {
          const char* name;
          Vec2 at;
          float r;
        };
        std::vector<Round> rounds = {{"roll", f.hud->_roll_at(), 50.0f},
                                     {"attack", f.hud->_attack_at(), 106.0f},
                                     {"super", f.hud->_super_at(), 64.0f * 1.37f}};
        if (last) {
          rounds.push_back({"tool", f.hud->_tool_at(), 42.0f * 1.45f});
          rounds.push_back({"kit", f.hud->_kit_at(), 46.0f});
        }
        const Vec2 at = f.hud->_emote_at();
        for (const auto& [name, r] : keep_off)
          EXPECT_FALSE(meets(r, at, 32.0f + 2.0f)) << "the emote button meets the " << name << " " << where(r);
        for (const Round& o : rounds)
          EXPECT_GE((o.at - at).length(), o.r + 32.0f + 2.0f) << "the emote button meets the " << o.name;
        for (int i = 0; i < int(ArenaHud::EMOTES.size()); ++i) {
          const Rect w = f.hud->_emote_rect(i);
          bool painted = false;
          for (const DrawItem* d : f.c.of(K::RoundBox)) painted |= d->bounds == w;
          EXPECT_TRUE(painted) << "word " << i;
          EXPECT_GE(w.x, 0.0f);
          EXPECT_FALSE(meets(w, at, 32.0f + 2.0f)) << "word " << i << " meets its button";
          for (const auto& [name, r] : keep_off)
            EXPECT_FALSE(meets(w, r)) << "word " << i << " " << where(w) << " meets the " << name << " " << where(r);
          for (const Round& o : rounds) EXPECT_FALSE(meets(w, o.at, o.r)) << "word " << i << " meets the " << o.name;
          for (int j = 0; j < i; ++j) EXPECT_FALSE(meets(w, f.hud->_emote_rect(j))) << i << " " << j;
        }
      }
  T::set_lang("en");
}

// The storm's warning stands on the warnings' plate, painted after the
// world's labels (names, numbers, bubbles) and holding the whole line.
TEST(ArenaHudLayout, TheStormWarningStandsOnItsPlateOverTheWorldsLabels) {
  for (const Vec2 sz : SIZES)
    for (const char* lang : LANGS) {
      const Trace tr("last", sz, lang);
      SCOPED_TRACE(tr.s);
      T::set_lang(lang);
      Layout f("last", "", sz);
      ASSERT_TRUE(f.h.run_into_play(60));
      Profile::data["arena_played"] = 5;
      const Vec2 d = f.me().unit->pos - f.b().storm_c;
      f.b().storm_half = std::max(std::abs(d.x), std::abs(d.y)) - 1.0;
      f.hud->say(f.h.av->player, "Hi!");
      f.draw();
      const auto& items = f.c.items();
      std::size_t warn = items.size(), name = items.size(), bubble = items.size();
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != K::Text) continue;
        if (items[i].text == T::t("ar_storm_out")) warn = i;
        if (items[i].text == f.me().name) name = i;
        if (items[i].text == "Hi!") bubble = i;
      }
      ASSERT_LT(warn, items.size()) << "the warning shows";
      ASSERT_LT(name, items.size());
      ASSERT_LT(bubble, items.size());
      EXPECT_LT(name, warn);
      EXPECT_LT(bubble, warn);
      const Rect ink = inked(items[warn]);
      bool plate = false;
      for (std::size_t i = std::max(name, bubble) + 1; i < warn; ++i) {
        const Rect& p = items[i].bounds;
        const bool under = items[i].kind == K::NinePatch && p.x <= ink.x && p.right() >= ink.right() &&
                           p.y <= ink.y + 4.0f && p.bottom() >= ink.bottom() - 4.0f;
        if (under) {
          EXPECT_GE(items[i].color.a, Ui::PLATE_A) << "nothing of the world reads through it";
        }
        plate |= under;
      }
      EXPECT_TRUE(plate) << "no plate under the warning " << where(ink);
    }
  T::set_lang("en");
}

// Damage numbers over a knight by the player, in the storm, under its
// warning: each keeps off the knights' names, the warning's plate and the
// other numbers.
TEST(ArenaHudLayout, DamageNumbersShownKeepOffTagsPlatesAndEachOther) {
  for (const Vec2 sz : SIZES)
    for (const char* lang : LANGS) {
      const Trace tr("last", sz, lang);
      SCOPED_TRACE(tr.s);
      T::set_lang(lang);
      Layout f("last", "", sz);
      ASSERT_TRUE(f.h.run_into_play(60));
      Profile::data["arena_played"] = 5;
      f.hud->size = sz;
      Brawl::Hero* k = nullptr;
      for (const auto& x : f.b().knights)
        if (x->idx != f.h.av->player && x->alive) k = x.get();
      ASSERT_NE(k, nullptr);
      f.b().sight = MapData::INF;
      k->reveal = 5.0;
      k->unit->pos = f.me().unit->pos + Vec2{4.0f, -1.0f};
      f.h.run(2);
      const Vec2 d = f.me().unit->pos - f.b().storm_c;
      f.b().storm_half = std::max(std::abs(d.x), std::abs(d.y)) - 1.0;
      const glm::vec3 head{k->unit->pos.x, 3.0f, k->unit->pos.y};
      for (int i = 0; i < 3; ++i) f.hud->blow(head, k->unit->id, 450, Color::rgb(0xFFE45C));
      f.hud->blow(head, k->unit->id, 200, Color::rgb(0x9CD0FF));
      f.hud->number(head, "145", Color::white());
      f.hud->update(0.25);
      f.draw();
      f.draw();  // a second frame: the places found stand
      std::vector<Rect> numbers, names, plates;
      for (const DrawItem& it : f.c.items()) {
        if (it.kind == K::NinePatch) plates.push_back(it.bounds);
        if (it.kind != K::Text) continue;
        if (it.text == "1350" || it.text == "200" || it.text == "145") numbers.push_back(inked(it));
        for (const auto& x : f.b().knights)
          if (it.text == x->name) names.push_back(inked(it));
      }
      // Numbers may give way when crowded; those shown keep off the rest.
      ASSERT_GE(numbers.size(), 1u);
      ASSERT_LE(numbers.size(), 3u);
      ASSERT_FALSE(names.empty());
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        for (const Rect& n : names)
          EXPECT_FALSE(meets(numbers[i], n)) << where(numbers[i]) << " on a name " << where(n);
        for (const Rect& p : plates)
          EXPECT_FALSE(meets(numbers[i], p)) << where(numbers[i]) << " on a plate " << where(p);
        for (std::size_t j = i + 1; j < numbers.size(); ++j)
          EXPECT_FALSE(meets(numbers[i], numbers[j])) << where(numbers[i]) << " on " << where(numbers[j]);
      }
    }
  T::set_lang("en");
}

// A knight near the top edge keeps its name and bar under the top bar's
// plate and discs (and its lines), in a last-knight battle and in gems.
TEST(ArenaHudLayout, KnightsNearTheTopKeepTheirTagsUnderTheTopBar) {
  for (const char* mode : {"last", "gems"})
    for (const Vec2 sz : SIZES) {
      const Trace tr(mode, sz, "en");
      SCOPED_TRACE(tr.s);
      T::set_lang("en");
      Layout f(mode, "", sz);
      ASSERT_TRUE(f.h.run_into_play(60));
      Profile::data["arena_played"] = 5;
      f.hud->size = sz;
      Brawl::Hero* k = nullptr;
      for (const auto& x : f.b().knights)
        if (x->idx != f.h.av->player && x->alive && x->team != f.me().team) k = x.get();
      ASSERT_NE(k, nullptr);
      for (auto& x : f.b().heroes)
        if (x->is_knight() && x.get() != k && x->idx != f.h.av->player) x->alive = false;
      f.b().sight = MapData::INF;
      k->reveal = 5.0;
      // Up the screen from the player until its head stands in the top bar's band.
      bool placed = false;
      for (float d = 1.0f; d < 40.0f && !placed; d += 0.25f) {
        const Vec2 p = f.me().unit->pos + Vec2{0.0f, -d};
        const auto q = f.hud->_screen_any(p, 2.2f);
        if (q && q->y < 60.0f && q->y > 20.0f && std::abs(q->x - sz.x * 0.5f) < 320.0f) {
          k->unit->pos = p;
          placed = true;
        }
      }
      ASSERT_TRUE(placed);
      f.h.run(2);
      f.draw();
      const DrawItem* name = f.text(k->name);
      ASSERT_NE(name, nullptr) << "the knight's name shows";
      const Rect band = f.hud->_top_band(f.b());
      EXPECT_FALSE(meets(inked(*name), band)) << where(inked(*name)) << " in the top bar " << where(band);
      const Rect lines = f.hud->_top_lines(f.b());
      if (!lines.empty()) {
        EXPECT_FALSE(meets(inked(*name), lines)) << where(inked(*name));
      }
    }
}

// A knight by the map in the top left corner, under the knock-out feed or
// behind the attack button keeps his name beside the panel or over the
// button, not under it, in both languages.
TEST(ArenaHudLayout, TwoKnightsTagsAtOneSpotKeepOffTheMapTheFeedTheChipTheButtonsAndEachOther) {
  enum Where { MAP, FEED, ATTACK };
  for (const Where w : {MAP, FEED, ATTACK})
    for (const Vec2 sz : SIZES)
      for (const char* lang : LANGS) {
        const Trace tr(w == MAP ? "map" : w == FEED ? "feed" : "attack", sz, lang);
        SCOPED_TRACE(tr.s);
        T::set_lang(lang);
        Layout f("last", "", sz);
        ASSERT_TRUE(f.h.run_into_play(60));
        Profile::data["arena_played"] = 5;
        f.hud->size = sz;
        Brawl::Hero *k = nullptr, *k2 = nullptr;
        for (const auto& x : f.b().knights)
          if (x->idx != f.h.av->player && x->alive && x->team != f.me().team) (k ? k2 : k) = x.get();
        ASSERT_NE(k2, nullptr);
        f.b().twist = "night";
        std::vector<int> others;
        for (auto& x : f.b().heroes)
          if (x->is_knight() && x.get() != k && x.get() != k2 && x->idx != f.h.av->player) {
            x->alive = false;
            others.push_back(x->idx);
          }
        if (w == FEED)
          for (int i = 0; i < 3; ++i) f.hud->fell(f.h.av->player, others[std::size_t(i)], false);
        f.hud->update(0.5);
        f.b().sight = MapData::INF;
        k->reveal = 5.0;
        k2->reveal = 5.0;
        // The panel or the button kept clear, and where the knight's head is put.
        const Rect map = f.hud->_map_frame(f.b());
        const Rect feed{f.hud->_feed_row(0).x, f.hud->_feed_row(0).y, f.hud->_feed_row(0).w,
                        f.hud->_feed_row(2).bottom() - f.hud->_feed_row(0).y};
        const Vec2 attack = f.hud->_attack_at();
        const Rect aim = w == MAP
                             ? Rect{map.center().x, map.y + 20.0f, map.right() - 10.0f - map.center().x, map.h - 60.0f}
                         : w == FEED ? Rect{feed.x + 40.0f, feed.y + 30.0f, feed.w - 80.0f, feed.h - 10.0f}
                                     : Rect{attack.x - 40.0f, attack.y - 60.0f, 80.0f, 40.0f};
        bool placed = false;
        for (float dy = -60.0f; dy < 60.0f && !placed; dy += 0.25f)
          for (float dx = -60.0f; dx < 60.0f && !placed; dx += 0.5f) {
            const Vec2 p = f.me().unit->pos + Vec2{dx, dy};
            const auto q = f.hud->_screen_any(p, 2.2f);
            if (q && aim.contains(*q)) {
              k->unit->pos = k2->unit->pos = p;
              placed = true;
            }
          }
        ASSERT_TRUE(placed);
        // Held there while their figures catch up.
        const Vec2 spot = k->unit->pos;
        for (int i = 0; i < 20; ++i) {
          k->unit->pos = k2->unit->pos = spot;
          f.h.run(1);
        }
        f.draw();
        f.draw();  // a second frame: the places found stand
        const DrawItem* name = f.text(k->name);
        const DrawItem* name2 = f.text(k2->name);
        ASSERT_NE(name, nullptr) << "the knight's name shows";
        ASSERT_NE(name2, nullptr) << "the other knight's name shows";
        const Rect chip = f.hud->_chip_rect(f.b().twist, f.hud->_chip_at(f.b()), 16.0f);
        EXPECT_FALSE(meets(inked(*name), inked(*name2))) << where(inked(*name)) << " on " << where(inked(*name2));
        for (const Rect& ink : {inked(*name), inked(*name2)}) {
          if (w == MAP) {
            EXPECT_FALSE(meets(ink, map)) << where(ink) << " on the map " << where(map);
          }
          if (w == FEED) {
            EXPECT_FALSE(meets(ink, feed)) << where(ink) << " on the feed " << where(feed);
          }
          if (w == ATTACK) {
            EXPECT_FALSE(meets(ink, attack, 106.0f)) << where(ink) << " on the attack button";
          }
          EXPECT_FALSE(meets(ink, chip)) << where(ink) << " on the twist chip";
          EXPECT_TRUE(ink.x >= 0.0f && ink.y >= 0.0f && ink.right() <= sz.x && ink.bottom() <= sz.y) << where(ink);
        }
      }
  T::set_lang("en");
}

// The first battles' coaching lines stand on plates of their own, so a
// team-mate's name under one does not run through it.
TEST(ArenaHudLayout, CoachingLinesStandOnTheirPlates) {
  for (const char* mode : {"duo", "gems"})
    for (const char* lang : LANGS) {
      const Trace tr(mode, SIZES[0], lang);
      SCOPED_TRACE(tr.s);
      T::set_lang(lang);
      Layout f(mode, "", SIZES[0]);
      ASSERT_TRUE(f.h.run_into_play(60));
      Profile::data["arena_played"] = 0;
      f.h.av->go_age = 2.0;
      f.draw();
      const auto& items = f.c.items();
      for (const char* key : {"ar_hint_move", "ar_hint_aim", "ar_hint_tap"}) {
        std::size_t at = items.size();
        for (std::size_t i = 0; i < items.size(); ++i)
          if (items[i].kind == K::Text && items[i].text == T::t(key)) at = i;
        ASSERT_LT(at, items.size()) << key;
        const Rect ink = inked(items[at]);
        bool plate = false;
        for (std::size_t i = 0; i < at; ++i) {
          const Rect& p = items[i].bounds;
          plate |= items[i].kind == K::NinePatch && p.x <= ink.x + 2.0f && p.right() >= ink.right() - 2.0f &&
                   p.y <= ink.y + 6.0f && p.bottom() >= ink.bottom() - 6.0f;
        }
        EXPECT_TRUE(plate) << key << " " << where(ink);
      }
    }
  T::set_lang("en");
}

// A long banner beside a full knock-out feed keeps clear of its rows, and
// a hint line shown with it stands under its plate.
TEST(ArenaHudLayout, TheBannerClearsTheFeedAndTheHintStandsUnderIt) {
  for (const Vec2 sz : SIZES)
    for (const char* lang : LANGS) {
      const Trace tr("duo", sz, lang);
      SCOPED_TRACE(tr.s);
      T::set_lang(lang);
      Layout f("duo", "", sz);
      ASSERT_TRUE(f.h.run_into_play(60));
      Profile::data["arena_played"] = 5;
      std::vector<int> others;
      for (const auto& x : f.b().knights)
        if (x->idx != f.h.av->player) others.push_back(x->idx);
      for (int i = 0; i < 4; ++i) f.hud->fell(others[std::size_t(2 * i)], others[std::size_t(2 * i + 1)], false);
      f.hud->update(0.3);
      const Vec2 d = f.me().unit->pos - f.b().storm_c;
      f.b().storm_half = std::max(std::abs(d.x), std::abs(d.y)) - 1.0;
      f.hud->banner(std::string(T::t("ar_mate_down")), Color::rgb(0xFFB0A0));
      f.hud->update(0.5);
      f.draw();
      const Rect plate = f.hud->_banner_plate();
      ASSERT_FALSE(plate.empty());
      for (int i = 0; i < int(ArenaHud::FEED); ++i)
        EXPECT_FALSE(meets(plate, f.hud->_feed_row(i))) << where(plate) << " meets feed row " << i;
      const DrawItem* hint = f.text(T::t("ar_storm_out"));
      ASSERT_NE(hint, nullptr);
      EXPECT_GE(inked(*hint).y, plate.bottom()) << where(inked(*hint)) << " under " << where(plate);
    }
  T::set_lang("en");
}

// In a duo battle the partner plate stands where the line over the move
// stick would: the line goes beside the stick, clear of the plate and the stick.
TEST(ArenaHudLayout, TheMoveLineClearsTheDuoPartnerPlate) {
  for (const char* mode : {"duo", "last"})
    for (const Vec2 sz : SIZES)
      for (const char* lang : LANGS) {
        const Trace tr(mode, sz, lang);
        SCOPED_TRACE(tr.s);
        T::set_lang(lang);
        Layout f(mode, "", sz);
        ASSERT_TRUE(f.h.run_into_play(60));
        Profile::data["arena_played"] = 0;
        f.h.av->go_age = 2.0;
        f.draw();
        const DrawItem* line = f.text(T::t("ar_hint_move"));
        ASSERT_NE(line, nullptr);
        const Rect ink = inked(*line);
        if (f.b().duo) {
          EXPECT_FALSE(meets(ink, f.hud->_mate_plate_rect())) << where(ink);
        }
        EXPECT_FALSE(meets(ink, f.hud->_joy_rest(), ArenaHud::JOY_R + 8.0f)) << where(ink);
        EXPECT_GE(ink.x, 0.0f);
        // Its plate keeps clear of the stick's ring too.
        for (const DrawItem* p : f.c.of(K::NinePatch)) {
          if (p->bounds.contains(line->bounds.center())) {
            EXPECT_FALSE(meets(p->bounds, f.hud->_joy_rest(), ArenaHud::JOY_RING + 2.0f + 6.0f)) << where(p->bounds);
          }
        }
        if (f.b().duo) {
          // The plate's own line stands inside it in both languages.
          const DrawItem* who = nullptr;
          for (const DrawItem* t : f.c.of(K::Text))
            if (t->text.find(T::t("ar_partner")) == 0) who = t;
          ASSERT_NE(who, nullptr);
          const Rect plate = f.hud->_mate_plate_rect();
          EXPECT_GE(who->bounds.x, plate.x) << where(who->bounds);
          EXPECT_LE(who->bounds.x + who->bounds.w, plate.x + plate.w) << where(who->bounds);
        }
      }
  T::set_lang("en");
}

// The gems intro paints its versus plate over the play layer's top bar: the
// plate's lines stand under the bar, apart from each other and above the cards.
TEST(ArenaHudLayout, TheGemsVersusLinesStandUnderTheTopBar) {
  struct Case {
    const char* ground;
    const char* twist;
  };
  for (const Case k : {Case{"arena_ford", "night"}, Case{"arena", ""}, Case{"arena_dunes", "gem_rush"}})
    for (const Vec2 sz : SIZES)
      for (const char* lang : LANGS) {
        const Trace tr(k.ground, sz, lang);
        SCOPED_TRACE(tr.s + " " + k.twist);
        T::set_lang(lang);
        Layout f("gems", k.ground, sz);
        ASSERT_TRUE(f.h.run_to_phase("intro", 2000));
        f.b().twist = k.twist;
        f.h.av->phase_t = 1.6;
        f.draw();
        const Rect bar{sz.x * 0.5f - 250.0f, 12.0f, 500.0f, 70.0f};
        // The plate's head lines, top down: full-width texts centred on the screen above the cards.
        std::vector<const DrawItem*> heads;
        const std::string map_name(T::t("ar_map_" + f.b().map.name));
        const DrawItem* name = f.text(map_name);
        ASSERT_NE(name, nullptr) << map_name;
        float cards_top = 1e9f;
        for (const DrawItem& it : f.c.items())
          if (it.kind == K::RoundBox && it.bounds.w >= 150.0f && std::abs(it.bounds.h - 1.25f * it.bounds.w) < 0.2f)
            cards_top = std::min(cards_top, it.bounds.y);
        ASSERT_LT(cards_top, sz.y) << "the cards";
        for (const DrawItem& it : f.c.items())
          if (it.kind == K::Text && &it >= name && it.bounds.y < cards_top &&
              std::abs(it.bounds.center().x - sz.x * 0.5f) < 200.0f)
            heads.push_back(&it);
        ASSERT_GE(heads.size(), 3u);
        for (const DrawItem* t : heads) {
          EXPECT_FALSE(meets(inked(*t), bar)) << t->text << " " << where(inked(*t)) << " meets the top bar";
          EXPECT_LT(inked(*t).y + inked(*t).h, cards_top) << t->text << " reaches the cards";
        }
        // Their letters apart (outlines may merge, as the plate's rows are set close).
        for (size_t i = 1; i < heads.size(); ++i)
          EXPECT_FALSE(meets(heads[i - 1]->bounds, heads[i]->bounds)) << heads[i - 1]->text << " / " << heads[i]->text;
        if (!f.b().twist.empty()) {
          // The twist chip's pill stands under the lines above it and above its rule line.
          const DrawItem* rule = f.text(T::t("ar_twd_" + f.b().twist));
          ASSERT_NE(rule, nullptr);
          EXPECT_LT(inked(*rule).y + inked(*rule).h, cards_top);
        }
      }
  T::set_lang("en");
}

// The versus grid is laid out for the screen it is on: on a wide phone its
// cards and title tags grow, in screen pixels, past the usual window's scaled
// to the height, none meets another, and Arabic reads it from the right.
struct VersusGrid {
  std::vector<Rect> cards;
  std::vector<Rect> tags;  // the tags' plates
  std::vector<std::pair<std::string, int>> tag_px;  // their words and sizes, in content units
  Rect mine;  // the player's card
  float span = 0.0f;  // from the first card's left to the last's right
};

VersusGrid versus_grid(const char* mode, const char* ground, Vec2 sz, const char* lang) {
  T::set_lang(lang);
  Layout f(mode, ground, sz);
  VersusGrid g;
  if (!f.h.run_to_phase("intro", 2000)) return g;
  f.h.av->phase_t = 1.6;
  f.hud->size = sz;
  f.c.clear();
  f.hud->_draw_versus(f.c, f.b());
  std::vector<std::string> words;
  for (const Json& st : f.h.av->styles) {
    const std::string id = st.is_object() ? st.value("title", std::string()) : std::string();
    if (!id.empty() && StyleRules::kind_of(id) == "title") words.emplace_back(T::t("sty_" + id));
  }
  float lo = 1e9f, hi = -1e9f;
  for (const DrawItem& it : f.c.items()) {
    if (it.kind == K::RoundBox && it.bounds.w > 80.0f && std::abs(it.bounds.h - 1.25f * it.bounds.w) < 0.2f &&
        std::find(g.cards.begin(), g.cards.end(), it.bounds) == g.cards.end()) {
      g.cards.push_back(it.bounds);
      if (it.border == Ui::GOLD && it.width > 4.5f) g.mine = it.bounds;
      lo = std::min(lo, it.bounds.x);
      hi = std::max(hi, it.bounds.right());
    }
    if (it.kind == K::Polygon && it.points.size() == 6) g.tags.push_back(it.bounds);
    if (it.kind == K::Text && std::find(words.begin(), words.end(), it.text) != words.end())
      g.tag_px.emplace_back(it.text, it.px);
  }
  g.span = hi - lo;
  return g;
}

TEST(ArenaHudLayout, TheVersusGridFillsAWideScreenWithReadableTags) {
  struct Case {
    const char* name;
    const char* mode;
    const char* ground;
    std::size_t cards;
  };
  const Case cases[] = {{"last", "last", "oasis+big", 16}, {"duo", "duo", "arena_town", 16},
                        {"gems", "gems", "arena_ford", 6}};
  // Content units to screen pixels: 1280x720 shows 1:1, 2400x1080 lays out as 1600x720.
  const float to_screen[2] = {1.0f, 1080.0f / 720.0f};
  for (const Case& k : cases)
    for (const char* lang : LANGS) {
      SCOPED_TRACE(std::string(k.name) + " in " + lang);
      VersusGrid grid[2];
      for (int s = 0; s < 2; ++s) {
        const Vec2 sz = SIZES[s];
        grid[s] = versus_grid(k.mode, k.ground, sz, lang);
        const VersusGrid& v = grid[s];
        SCOPED_TRACE(qv::format("at %.0f", double(sz.x)));
        ASSERT_EQ(v.cards.size(), k.cards);
        ASSERT_FALSE(v.tags.empty()) << "no title tag";
        ASSERT_EQ(v.tag_px.size(), v.tags.size());
        for (std::size_t i = 0; i < v.cards.size(); ++i) {
          const Rect& a = v.cards[i];
          EXPECT_TRUE(a.x >= 0.0f && a.right() <= sz.x && a.y >= 0.0f && a.bottom() <= sz.y) << where(a);
          for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(meets(a, v.cards[j])) << "cards " << where(a) << " and " << where(v.cards[j]);
          for (const Rect& t : v.tags) EXPECT_FALSE(meets(a, t)) << "card " << where(a) << " and tag " << where(t);
        }
        for (std::size_t i = 0; i < v.tags.size(); ++i) {
          EXPECT_LE(v.tags[i].bottom(), sz.y) << where(v.tags[i]);
          for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(meets(v.tags[i], v.tags[j])) << "tags " << where(v.tags[i]) << " and " << where(v.tags[j]);
        }
        // Arabic puts the player first on the right; the gems teams keep the top bar's sides.
        const bool right = v.mine.center().x > sz.x * 0.5f;
        EXPECT_EQ(right, std::string(lang) == "ar" && std::string(k.mode) != "gems") << "the player's card " << where(v.mine);
      }
      // The wide screen's tags: at least the usual window's scaled to the
      // height (the same words compared).
      for (const auto& [word, px] : grid[1].tag_px)
        for (const auto& [word0, px0] : grid[0].tag_px)
          if (word == word0) {
            EXPECT_GE(float(px) * to_screen[1], float(px0) * to_screen[0] * 1080.0f / 720.0f)
                << word << ": " << px << " px wide, " << px0 << " at 1280";
          }
      // The grid takes much the same share of the wide screen's width.
      EXPECT_GE(grid[1].span / SIZES[1].x, 0.85f * grid[0].span / SIZES[0].x)
          << "span " << grid[1].span << " of " << SIZES[1].x << ", " << grid[0].span << " of " << SIZES[0].x;
    }
  T::set_lang("en");
}

// Knights off screen get pointers along the frame's edges; none sits under
// the round buttons (the roll on the right edge, the stick and the super at
// the bottom), wherever round the player the knight stands.
TEST(ArenaHudLayout, KnightPointersSlideClearOfTheButtons) {
  int right_near_roll = 0, bottom = 0;
  for (const Vec2 sz : SIZES)
    for (const char* mode : {"last", "gems"}) {
      const Trace tr(mode, sz, "en");
      SCOPED_TRACE(tr.s);
      Layout f(mode, "", sz);
      ASSERT_TRUE(f.h.run_into_play(60));
      Brawl& b = f.b();
      Brawl::Hero& me = f.me();
      Brawl::Hero* foe = nullptr;
      for (auto& x : b.heroes)
        if (x->is_knight() && x->alive && x->team != me.team) foe = x.get();
      ASSERT_NE(foe, nullptr);
      for (auto& x : b.heroes)
        if (x->is_knight() && x.get() != foe && x->idx != me.idx) x->alive = false;
      b.sight = MapData::INF;
      foe->reveal = 5.0;
      foe->gems = 3;
      f.hud->size = sz;
      const Rect lines = f.hud->_top_lines(b);
      if (b.last_mode()) {
        EXPECT_GT(lines.h, 20.0f) << "the storm line";
      }
      struct Round {
        Vec2 at;
        float r;
      };
      std::vector<Round> rounds = {{f.hud->_roll_at(), 50.0f},        {f.hud->_attack_at(), 86.0f},
                                   {f.hud->_super_at(), 64.0f * 1.3f}, {f.hud->_emote_at(), 32.0f},
                                   {f.hud->_joy_rest(), ArenaHud::JOY_R + 8.0f}};
      if (b.last_mode()) rounds.push_back({f.hud->_kit_at(), 46.0f});
      int drawn = 0;
      for (int deg = 0; deg < 360; deg += 2)
        for (const float dist : {19.0f, 27.0f}) {
          const float a = float(deg) * m::PI_F / 180.0f;
          foe->unit->pos = me.unit->pos + Vec2{std::cos(a), std::sin(a)} * dist;
          f.c.clear();
          f.hud->_draw_arrows(f.c, b, &me, f.hud->_top_lines(b));
          for (const DrawItem* it : f.c.of(K::Circle)) {
            if (std::abs(it->radius - 19.0f) > 0.01f || it->color != Ui::INK) continue;
            const Vec2 p = it->bounds.center();
            ++drawn;
            for (const Round& o : rounds)
              EXPECT_GE((p - o.at).length(), o.r + 19.0f) << "pointer at " << p.x << ", " << p.y << " for " << deg;
            if (lines.h > 0.0f) {
              EXPECT_FALSE(meets(lines, p, 19.0f)) << "pointer at " << p.x << ", " << p.y << " meets the top bar's lines";
            }
            // Its gem count under the disc stays clear of the roll too.
            EXPECT_FALSE(meets(Rect{p.x - 20.0f, p.y + 20.0f, 40.0f, 20.0f}, f.hud->_roll_at(), 50.0f));
            right_near_roll += std::abs(p.x - (sz.x - 60.0f)) < 1.0f && std::abs(p.y - f.hud->_roll_at().y) < 120.0f;
            bottom += std::abs(p.y - (sz.y - 60.0f)) < 1.0f;
          }
        }
      EXPECT_GT(drawn, 20);
    }
  EXPECT_GT(right_near_roll, 0) << "no pointer came by the roll";
  EXPECT_GT(bottom, 0) << "no pointer along the bottom";
}

// The first n living foes stay in the battle alone with the player, seen
// from anywhere, and two of their falls fill the knock-out feed so it stands
// at the top right (the right edge then has less room). Fewer than n (or
// than three) found: the list as found, nothing else changed.
std::vector<Brawl::Hero*> lone_foes(Layout& f, std::size_t n, Vec2 sz) {
  Brawl& b = f.b();
  const Brawl::Hero& me = f.me();
  std::vector<Brawl::Hero*> foes;
  for (auto& x : b.heroes)
    if (x->is_knight() && x->alive && x->team != me.team && foes.size() < n) foes.push_back(x.get());
  if (foes.size() < n || foes.size() < 3) return foes;
  for (auto& x : b.heroes)
    if (x->is_knight() && x->idx != me.idx && std::find(foes.begin(), foes.end(), x.get()) == foes.end())
      x->alive = false;
  b.sight = MapData::INF;
  f.hud->size = sz;
  f.hud->fell(foes[0]->idx, foes[1]->idx, true);
  f.hud->fell(foes[1]->idx, foes[2]->idx, true);
  return foes;
}

// In a gems battle a team-mate off screen to the upper left gets a pointer
// beside the yard map, never under it.
TEST(ArenaHudLayout, AMatesPointerKeepsOffTheYardMap) {
  int near_map = 0;
  for (const Vec2 sz : SIZES) {
    const Trace tr("gems", sz, "ar");
    SCOPED_TRACE(tr.s);
    T::set_lang("ar");
    Layout f("gems", "", sz);
    ASSERT_TRUE(f.h.run_into_play(60));
    Brawl& b = f.b();
    Brawl::Hero& me = f.me();
    Brawl::Hero* mate = nullptr;
    // A mate still standing (the bots may have lost one by now), the rest gone.
    for (auto& x : b.heroes)
      if (x->is_knight() && x->idx != me.idx) {
        if (!mate && x->team == me.team && x->alive && x->unit) mate = x.get();
        else x->alive = false;
      }
    ASSERT_NE(mate, nullptr) << "no mate standing";
    f.hud->size = sz;
    const Rect map = f.hud->_map_frame(b);
    ASSERT_FALSE(map.empty());
    // Every way round and near to far, so some pointer comes by the map
    // wherever the player's knight stands when the battle is under way.
    for (int deg = 0; deg < 360; deg += 2) {
      const float a = float(deg) * m::PI_F / 180.0f;
      for (const float far : {14.0f, 20.0f, 28.0f, 40.0f}) {
        mate->unit->pos = me.unit->pos + Vec2{std::cos(a), std::sin(a)} * far;
        f.c.clear();
        f.hud->_draw_arrows(f.c, b, &me, f.hud->_top_lines(b));
        for (const DrawItem* it : f.c.of(K::Circle))
          if (std::abs(it->radius - 19.0f) < 0.01f && it->color == Ui::INK) {
            const Vec2 at = it->bounds.center();
            EXPECT_FALSE(meets(map, at, 19.0f)) << "pointer at " << at.x << ", " << at.y << " for " << deg;
            near_map += meets(Rect{map.x - 40.0f, map.y - 40.0f, map.w + 80.0f, map.h + 80.0f}, at, 19.0f);
          }
      }
    }
  }
  EXPECT_GT(near_map, 0) << "no pointer came by the yard map";
  T::set_lang("en");
}

// The tags over a grid of anchors on the layer's real fixed boxes (a duo
// with its minimap, partner plate, feed, twist chip and banner; a gems yard
// with its map), two knights at each anchor: neither is left out, each is
// whole on screen, and the two never meet. Printed: the share of anchors
// where a tag had to lie under a fixed box, under the placer and under the
// layer's former rules (moved below the top band, right of the map, left of
// the feed and up over the buttons, where two tags at one spot stay one on
// the other).
TEST(ArenaHudLayout, TagsOverAGridOfAnchorsAreNeverLeftOutAndNeverMeet) {
  for (const char* mode : {"duo", "gems"})
    for (const Vec2 sz : SIZES)
      for (const char* lang : LANGS) {
        const Trace tr(mode, sz, lang);
        SCOPED_TRACE(tr.s);
        T::set_lang(lang);
        Layout f(mode, "", sz);
        ASSERT_TRUE(f.h.run_into_play(60));
        Profile::data["arena_played"] = 5;
        f.hud->size = sz;
        Brawl& b = f.b();
        b.twist = "night";
        std::vector<int> ks;
        for (const auto& x : b.knights)
          if (x->idx != f.h.av->player) ks.push_back(x->idx);
        ASSERT_GE(ks.size(), 4u);
        f.hud->fell(ks[0], ks[1], true);
        f.hud->fell(ks[2], ks[3], false);
        f.hud->fell(-1, ks[1], false);
        f.hud->banner(std::string(T::t("ar_drop_soon")), Color::white());
        f.hud->update(0.5);
        f.draw();
        const Brawl::Hero* me = &f.me();
        const Rect lines = f.hud->_top_lines(b);
        // A typical tag: a gem count beside the bar and a 100 px name.
        const float half = std::max(50.0f + 4.0f, 0.5f * 92.0f + 32.0f), above = 52.0f;
        // The former rules' boxes: the round buttons (the stick aside), the
        // top band with its lines, the map and the feed.
        std::array<ArenaHud::Disc, ArenaHud::BUTTONS> btn{};
        const std::size_t nb = f.hud->_button_discs(b, me, btn);
        const Vec2 stick = f.hud->_joy_rest();
        const Rect band = f.hud->_top_band(b), map = f.hud->_map_frame(b), feed = f.hud->_pointer_boxes(b, {})[2];
        auto old_place = [&](Vec2 at) {
          Vec2 a = at;
          for (const Rect& keep : {band, lines}) {
            if (keep.empty() || a.x + 110.0f < keep.x || a.x - 110.0f > keep.right()) continue;
            if (a.y - above < keep.bottom() + 4.0f) a.y = keep.bottom() + 4.0f + above;
          }
          auto across = [&](const Rect& k) {
            const Rect t = ArenaHud::tag_want(a, half, above);
            return !k.empty() && t.bottom() > k.y && t.y < k.bottom();
          };
          if (across(map) && a.x - half < map.right() + 4.0f) a.x = map.right() + 4.0f + half;
          if (across(feed) && a.x + half > feed.x - 4.0f) a.x = feed.x - 4.0f - half;
          for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < nb; ++i) {
              if (btn[i].c.x == stick.x && btn[i].c.y == stick.y) continue;
              const Rect t = ArenaHud::tag_want(a, half, above);
              if (meets(t, btn[i].c, btn[i].r + 4.0f)) a.y -= t.bottom() - (btn[i].c.y - btn[i].r - 4.0f);
            }
          return ArenaHud::tag_want(a, half, above);
        };
        int anchors = 0, under = 0, old_under = 0;
        for (float y = 10.0f; y < sz.y; y += 20.0f)
          for (float x = 10.0f; x < sz.x; x += 20.0f) {
            ++anchors;
            f.hud->_fix_boxes(f.c, b, me, lines);
            MarkPlacer& p = f.hud->_placer;
            // What a tag must not lie on: every fixed box of the frame.
            const MarkPlacer::Mark m{MarkPlacer::Kind::Name, ArenaHud::tag_want({x, y}, half, above),
                                     ArenaHud::TAG_REACH};
            const MarkPlacer::Place one = p.place(m), two = p.place(m);
            ASSERT_TRUE(one.shown && two.shown) << "left out at " << x << ", " << y;
            for (const Rect& t : {one.box, two.box}) {
              ASSERT_TRUE(t.x >= 0.0f && t.y >= 0.0f && t.right() <= sz.x && t.bottom() <= sz.y)
                  << where(t) << " for " << x << ", " << y;
            }
            EXPECT_FALSE(meets(one.box, two.box))
                << where(one.box) << " and " << where(two.box) << " for " << x << ", " << y;
            under += one.under || two.under;
            // The former rules: one spot for both, and under a box or off screen there.
            const Rect o = old_place({x, y});
            f.hud->_fix_boxes(f.c, b, me, lines);
            old_under += !p.free(o);
          }
        std::printf(
            "[ tags     ] %s %.0fx%.0f %s: under a fixed box at %.1f %% of %d anchors (former rules %.1f %%, "
            "and the two tags on one spot at every anchor)\n",
            mode, double(sz.x), double(sz.y), lang, 100.0 * under / anchors, anchors, 100.0 * old_under / anchors);
        EXPECT_LT(under, old_under);
      }
  T::set_lang("en");
}

// Several knights off screen the same way get pointers that do not sit on
// one another, nor under the minimap or the knock-out feed.
TEST(ArenaHudLayout, KnightPointersKeepOffEachOtherTheMinimapAndTheFeed) {
  int near_map = 0, near_feed = 0;
  for (const Vec2 sz : SIZES) {
    const Trace tr("last", sz, "en");
    SCOPED_TRACE(tr.s);
    Layout f("last", "", sz);
    ASSERT_TRUE(f.h.run_into_play(60));
    Brawl& b = f.b();
    Brawl::Hero& me = f.me();
    const std::vector<Brawl::Hero*> foes = lone_foes(f, 3, sz);
    ASSERT_EQ(foes.size(), 3u);
    const Rect map{14.0f, 82.0f, 164.0f, 164.0f};
    const Rect feed{sz.x - 372.0f, 100.0f, 352.0f, 78.0f};
    for (int deg = 0; deg < 360; deg += 3) {
      const float a = float(deg) * m::PI_F / 180.0f;
      for (std::size_t k = 0; k < foes.size(); ++k) {
        foes[k]->reveal = 5.0;
        foes[k]->gems = 2;
        // Close together: their pointers would land within a disc of each other.
        const float a2 = a + 0.02f * float(k);
        foes[k]->unit->pos = me.unit->pos + Vec2{std::cos(a2), std::sin(a2)} * (24.0f + 0.5f * float(k));
      }
      f.c.clear();
      f.hud->_draw_arrows(f.c, b, &me, f.hud->_top_lines(b));
      std::vector<Vec2> at;
      for (const DrawItem* it : f.c.of(K::Circle))
        if (std::abs(it->radius - 19.0f) < 0.01f && it->color == Ui::INK) at.push_back(it->bounds.center());
      for (std::size_t i = 0; i < at.size(); ++i) {
        EXPECT_FALSE(meets(map, at[i], 19.0f)) << "pointer at " << at[i].x << ", " << at[i].y << " for " << deg;
        EXPECT_FALSE(meets(feed, at[i], 19.0f)) << "pointer at " << at[i].x << ", " << at[i].y << " for " << deg;
        // Ones that came by them and were moved off.
        near_map += meets(Rect{map.x - 40.0f, map.y - 40.0f, map.w + 80.0f, map.h + 80.0f}, at[i], 19.0f);
        near_feed += meets(Rect{feed.x - 40.0f, feed.y - 40.0f, feed.w + 80.0f, feed.h + 80.0f}, at[i], 19.0f);
        // Anywhere round the frame, by the buttons below as well: an edge
        // without room sends a pointer round the corner.
        for (std::size_t j = 0; j < i; ++j)
          EXPECT_GE((at[i] - at[j]).length(), 2.0f * 19.0f)
              << "two pointers meet for " << deg << " at " << at[i].x << ", " << at[i].y << " and " << at[j].x << ", "
              << at[j].y;
      }
    }
  }
  EXPECT_GT(near_map, 0) << "no pointer came by the minimap";
  EXPECT_GT(near_feed, 0) << "no pointer came by the feed";
}

// Several knights off the screen's lower part at once: their pointers are
// pushed along the bottom and side edges by the stick, the spell and power
// buttons, and still keep off each other (their discs and gem counts) and
// off the buttons.
TEST(ArenaHudLayout, KnightPointersCrowdedByTheLowerButtonsKeepOffEachOther) {
  struct Case {
    const char* name;
    bool (*off)(Vec2 q, Vec2 sz);  // where a target stands, on the screen's plane
    std::size_t n;
    bool crowd = true;  // side by side in the region's middle, or spread through it
  };
  const Case cases[] = {
      {"below, left", [](Vec2 q, Vec2 sz) { return q.y > sz.y + 10.0f && q.x > 0.02f * sz.x && q.x < 0.3f * sz.x; }, 3},
      {"below, right", [](Vec2 q, Vec2 sz) { return q.y > sz.y + 10.0f && q.x > 0.65f * sz.x && q.x < 0.98f * sz.x; }, 3},
      {"below, all along", [](Vec2 q, Vec2 sz) { return q.y > sz.y + 10.0f && q.x > 0.05f * sz.x && q.x < 0.95f * sz.x; }, 4, false},
      {"right, low", [](Vec2 q, Vec2 sz) { return q.x > sz.x + 10.0f && q.y > 0.6f * sz.y && q.y < 1.1f * sz.y; }, 3},
      {"left, low", [](Vec2 q, Vec2 sz) { return q.x < -10.0f && q.y > 0.6f * sz.y && q.y < 1.1f * sz.y; }, 3},
  };
  for (const Case& k : cases)
    for (const Vec2 sz : SIZES)
      for (const char* lang : LANGS) {
        const Trace tr(k.name, sz, lang);
        SCOPED_TRACE(tr.s);
        T::set_lang(lang);
        Layout f("last", "", sz);
        ASSERT_TRUE(f.h.run_into_play(60));
        Brawl& b = f.b();
        Brawl::Hero& me = f.me();
        const std::vector<Brawl::Hero*> foes = lone_foes(f, k.n, sz);
        ASSERT_EQ(foes.size(), k.n);
        // Places near the player that land in the case's region, in order round the player.
        std::vector<std::pair<float, Vec2>> below;
        for (int deg = 0; deg < 360; ++deg) {
          const float a = float(deg) * m::PI_F / 180.0f;
          const Vec2 p = me.unit->pos + Vec2{std::cos(a), std::sin(a)} * 26.0f;
          const auto q = f.hud->_screen_any(p, 1.2f);
          if (q && k.off(*q, sz)) below.emplace_back(std::atan2(q->y - sz.y * 0.5f, q->x - sz.x * 0.5f), p);
        }
        ASSERT_GE(below.size(), k.n) << "no place in the region";
        std::sort(below.begin(), below.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (std::size_t i = 0; i < k.n; ++i) {
          const std::size_t j = k.crowd ? (below.size() - k.n) / 2 + i : (below.size() - 1) * i / (k.n - 1);
          foes[i]->unit->pos = below[j].second;
          foes[i]->reveal = 5.0;
          foes[i]->gems = 2;
        }
        f.c.clear();
        f.hud->_draw_arrows(f.c, b, &me, f.hud->_top_lines(b));
        std::vector<Vec2> at;
        for (const DrawItem* it : f.c.of(K::Circle))
          if (std::abs(it->radius - 19.0f) < 0.01f && it->color == Ui::INK) at.push_back(it->bounds.center());
        ASSERT_EQ(at.size(), k.n) << "a pointer is missing";
        std::array<ArenaHud::Disc, ArenaHud::BUTTONS> buttons{};
        const std::size_t nb = f.hud->_button_discs(b, &me, buttons);
        // Each pointer's disc and its gem count under it.
        auto parts = [](Vec2 p) { return std::array<ArenaHud::Disc, 2>{{{p, 19.0f}, {p + Vec2{0.0f, 30.0f}, 20.0f}}}; };
        for (std::size_t i = 0; i < at.size(); ++i) {
          for (const ArenaHud::Disc& q : parts(at[i])) {
            for (std::size_t j = 0; j < i; ++j)
              for (const ArenaHud::Disc& o : parts(at[j]))
                EXPECT_GE((q.c - o.c).length(), q.r + o.r)
                    << "pointers at " << where({at[i].x, at[i].y, 0, 0}) << " and " << where({at[j].x, at[j].y, 0, 0});
            for (std::size_t j = 0; j < nb; ++j)
              EXPECT_GE((q.c - buttons[j].c).length(), q.r + buttons[j].r)
                  << "pointer at " << where({at[i].x, at[i].y, 0, 0}) << " meets button " << j;
          }
        }
      }
  T::set_lang("en");
}

// Under the top bar of a last-knight battle the storm line, the flood line,
// the royal chest's count and the mood stack without touching, in Arabic too.
TEST(ArenaHudLayout, TheStormLineAndTheLinesUnderItStandApart) {
  for (const char* ground : {"oasis+big", "wadi"})
    for (const Vec2 sz : SIZES)
      for (const char* lang : LANGS) {
        const Trace tr(ground, sz, lang);
        SCOPED_TRACE(tr.s);
        T::set_lang(lang);
        Layout f("last", ground, sz);
        ASSERT_TRUE(f.h.run_into_play(60));
        Brawl& b = f.b();
        ASSERT_FALSE(b.zones.empty());
        ASSERT_LT(b.time, b.zones.back().to);
        if (b.flood) b.map.flood_at = b.time + 5.0;
        f.hud->drop(f.me().unit->pos + Vec2{30.0f, 30.0f}, 5.0);
        f.hud->mood("stars", 12.0);
        f.draw();
        // The stacked lines, top down.
        const Brawl::StormAt st = b.storm_at(b.time);
        std::vector<std::string> want = {st.next <= 0.0 ? std::string(T::t("ar_storm_now"))
                                                         : qv::format(T::t("ar_storm_wait"), ArenaHud::clock_text(st.next))};
        if (b.flood) want.push_back(qv::format(T::t("ar_flood_in"), 5));
        want.push_back(qv::format(T::t("ar_drop_in"), 5));
        want.push_back(std::string(T::t("ar_m_stars")) + "  12");
        std::vector<Rect> lines;
        for (const std::string& w : want) {
          const DrawItem* t = f.text(w);
          ASSERT_NE(t, nullptr) << w;
          lines.push_back(inked(*t));
        }
        for (size_t i = 1; i < lines.size(); ++i)
          EXPECT_FALSE(meets(lines[i - 1], lines[i])) << where(lines[i - 1]) << " touches " << where(lines[i]);
        // Standing in the bed then, the warning comes under the whole stack.
        if (b.flood) {
          f.me().on_bed = true;
          f.draw();
          const DrawItem* warn = f.text(T::t("ar_bed_out"));
          ASSERT_NE(warn, nullptr);
          EXPECT_FALSE(meets(inked(*warn), lines.back())) << where(inked(*warn)) << " touches " << where(lines.back());
        }
      }
  T::set_lang("en");
}

// The gem-rush twist's gems read at the icon's size: the larger gem's ink
// (the picture's opaque part) spans over half the icon's radius times two.
TEST(ArenaHudLayout, TheGemRushGemsFillTheirIcon) {
  const Image pic = load_png(std::filesystem::path(QV_ASSET_DIR) / "ui" / "icons" / "gem.png");
  ASSERT_GT(pic.width, 0);
  int lo = pic.width, hi = -1;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x)
      if (pic.pixels[size_t((y * pic.width + x) * pic.channels + pic.channels - 1)] > 40) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
  ASSERT_GT(hi, lo);
  const float ink_share = float(hi - lo + 1) / float(pic.width);
  EXPECT_NEAR(ink_share, ArenaHud::GEM_INK, 0.03f) << "the gem picture changed its margins";
  ArenaHud hud;
  for (const float s : {11.6f, 22.0f})
    for (const bool dim : {false, true}) {
      RecordingCanvas c;
      hud.twist_icon(c, "gem_rush", {100.0f, 100.0f}, s, dim);
      float widest = 0.0f;
      for (const DrawItem* it : c.of(K::Image))
        if (it->color.r > 0.9f) widest = std::max(widest, it->bounds.w * ink_share);
      EXPECT_GE(widest, 0.5f * s) << s << (dim ? " dim" : "");
      EXPECT_LE(widest, 2.0f * (s - 3.0f)) << "inside the disc";
    }
}

// The ranked tag of the online pick screen is made once and again only
// when the trophies or the language change.
TEST(ArenaHudLayout, TheRankedTagFollowsTheTrophiesAndTheLanguage) {
  ArenaHarness h;
  auto hud = std::make_shared<ArenaHud>();
  h.av->ahud = hud;
  h.av->mode = "last";
  h.av->net_url = "ws://127.0.0.1:1";
  h.start();
  ASSERT_EQ(h.av->phase, "pick");
  struct Case {
    const char* lang;
    int64_t trophies;
  };
  for (const Case k : {Case{"en", 120}, Case{"en", 120}, Case{"en", 135}, Case{"ar", 135}, Case{"en", 0}}) {
    T::set_lang(k.lang);
    Profile::data["trophies"] = k.trophies;
    RecordingCanvas c;
    hud->draw(c, {1280.0f, 720.0f});
    EXPECT_EQ(c.texts(T::f("ar_ranked", k.trophies)).size(), 1u) << k.lang << " " << k.trophies;
  }
  T::set_lang("en");
}

}  // namespace
}  // namespace qv
