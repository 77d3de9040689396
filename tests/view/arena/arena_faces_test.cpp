// Every fighter face the arena layer paints from a splash picture holds the
// whole face, undistorted: the pick cards, the versus cards of each mode and
// the results rows, at the usual layer and a wide phone's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "game/profile.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "sim/brawl_bot.hpp"
#include "text/text.hpp"
#include "ui/fighter_face.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {
namespace {

std::string str(const Rect& r) {
  std::ostringstream o;
  o << r.x << "," << r.y << " " << r.w << "x" << r.h;
  return o.str();
}

Rect united(const Rect& a, const Rect& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.right(), b.right()) - x0, std::max(a.bottom(), b.bottom()) - y0};
}

struct Faces {
  ArenaHarness h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  RecordingCanvas c;
  std::map<const Texture*, std::string> ids;
  std::map<std::string, Vec2> sizes;

  Faces(const char* mode, const char* hero, Vec2 layer) : c(layer) {
    Json& f = Profile::data["fighters"];
    for (std::string_view id : Brawl::ORDER) f[std::string(id)]["unlocked"] = true;
    h.av->ahud = hud;
    h.av->mode = mode;
    h.av->chosen = true;
    h.av->hero_id = hero;
    h.av->twist_ask = "none";
    h.start();
    hud->size = layer;
    // Splash stand-ins of the real pictures' shapes: upright, and one wider.
    hud->splash.clear();
    int k = 0;
    for (std::string_view id : Brawl::ORDER) {
      const Vec2 s = k++ % 3 == 0 ? Vec2{528.0f, 591.0f} : Vec2{370.0f, 589.0f};
      auto t = Texture::stand_in(int(s.x), int(s.y));
      ids[t.get()] = std::string(id);
      sizes[std::string(id)] = s;
      hud->splash[std::string(id)] = t;
    }
  }
  Brawl& b() { return *h.av->brawl; }

  // Each painted splash crop: the face inside its region, the region's shape
  // the painted box's shape. Answers how many were painted.
  int check(const std::string& what) {
    int n = 0;
    // A face cut to a round box comes in rows one above the other: each
    // run of them is judged as one picture.
    std::vector<DrawItem> whole_pieces;
    for (const DrawItem* it : c.of(DrawItem::Kind::Image)) {
      if (!whole_pieces.empty()) {
        DrawItem& last = whole_pieces.back();
        if (last.texture == it->texture && std::abs(last.bounds.bottom() - it->bounds.y) < 0.01f) {
          last.bounds = united(last.bounds, it->bounds);
          last.region = united(last.region, it->region);
          continue;
        }
      }
      whole_pieces.push_back(*it);
    }
    for (const DrawItem& piece : whole_pieces) {
      const DrawItem* it = &piece;
      auto id = ids.find(it->texture);
      if (id == ids.end()) continue;
      ++n;
      const Vec2 s = sizes[id->second];
      const FighterFaces::Face f = FighterFaces::face_of(id->second);
      const Rect face{s.x * (f.x - 0.5f * f.face_w), s.y * (f.y - 0.5f * f.face_h), s.x * f.face_w, s.y * f.face_h};
      const Rect whole = face.intersect({0, 0, s.x, s.y});
      EXPECT_TRUE(whole.x >= it->region.x - 0.01f && whole.y >= it->region.y - 0.01f &&
                  whole.right() <= it->region.right() + 0.01f && whole.bottom() <= it->region.bottom() + 0.01f)
          << what << " " << id->second << ": the crop " << str(it->region) << " cuts the face " << str(whole);
      EXPECT_NEAR(it->region.w / it->region.h, it->bounds.w / it->bounds.h, 0.02f * it->region.w / it->region.h)
          << what << " " << id->second << ": stretched into " << str(it->bounds);
    }
    return n;
  }
};

constexpr Vec2 LAYERS[] = {{1280.0f, 720.0f}, {1600.0f, 720.0f}};

TEST(ArenaFaces, PickCardsShowWholeFaces) {
  for (Vec2 layer : LAYERS)
    for (const char* mode : {"last", "gems"}) {
      SCOPED_TRACE(std::string(mode) + " " + std::to_string(int(layer.x)));
      Faces s(mode, "", layer);
      ASSERT_EQ(s.h.av->phase, "pick");
      s.c.clear();
      s.hud->_draw_pick(s.c);
      // Twelve cards; the art panel paints the whole figure, not a crop.
      EXPECT_EQ(s.check("pick"), 13);
    }
}

TEST(ArenaFaces, VersusCardsShowWholeFaces) {
  for (Vec2 layer : LAYERS)
    for (const char* mode : {"last", "duo", "gems"}) {
      SCOPED_TRACE(std::string(mode) + " " + std::to_string(int(layer.x)));
      Faces s(mode, "rami", layer);
      ASSERT_TRUE(s.h.run_to_phase("intro", 2000));
      s.h.av->phase_t = 1.5;
      s.c.clear();
      s.hud->_draw_versus(s.c, s.b());
      EXPECT_EQ(s.check("versus"), std::string(mode) == "gems" ? 6 : 16);
    }
}

TEST(ArenaFaces, ResultsRowsShowFacesNotFigures) {
  for (const char* mode : {"last", "gems"}) {
    SCOPED_TRACE(mode);
    Faces s(mode, "rami", LAYERS[0]);
    if (std::string(mode) != "gems") {
      ASSERT_TRUE(s.h.run_to_phase("land"));
      s.h.av->land_ready();
    }
    ASSERT_TRUE(s.h.run_to_phase("play"));
    s.h.av->_abots.reset();
    s.h.av->my_hero()->alive = false;
    s.h.av->my_hero()->place = 5;
    s.h.av->place = 5;
    s.h.av->phase = "over";
    s.hud->_result = std::string(mode) == "gems" ? 1 : -1;
    s.hud->_result_age = 4.0;
    s.c.clear();
    s.hud->_draw_result(s.c, s.b());
    // One face a row: eight rows solo, six in gems.
    EXPECT_EQ(s.check("results"), std::string(mode) == "gems" ? 6 : 8);
  }
}

}  // namespace
}  // namespace qv
