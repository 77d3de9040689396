// What the minigame layer draws must stay readable: pops made together stand
// apart, nothing of a game's own layer slides under the shared display or
// peeks out from behind the result panel, and the score plate shows the
// fighter's face. Checked on the rectangles drawn, in both languages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/view/games/minigame_fixture.hpp"
#include "ui/fighter_face.hpp"
#include "view/games/drum_beat.hpp"
#include "view/games/marksman.hpp"
#include "view/games/pearl_dive.hpp"
#include "view/games/shield_wall.hpp"
#include "view/games/sword_trial.hpp"

namespace qv {
namespace {

using mini_test::Stage;

class Layout : public Stage {
 protected:
  // The text box drawn for each live pop, matched from the last text drawn
  // backwards (the pops are drawn in their order, under the shared display).
  std::vector<Rect> pop_boxes(MiniGame& g) {
    draw(g);
    const auto& pops = g.hud->_pops;
    std::vector<Rect> out(pops.size());
    const auto texts = ci.of(DrawItem::Kind::Text);
    size_t j = pops.size();
    for (size_t i = texts.size(); i-- > 0 && j > 0;) {
      if (texts[i]->text == pops[j - 1].text) out[--j] = texts[i]->bounds;
    }
    EXPECT_EQ(j, 0u) << "every pop is drawn";
    return out;
  }
  // Two live pops, still bright, whose text boxes overlap; empty when none.
  std::string crossing(MiniGame& g) {
    const auto boxes = pop_boxes(g);
    const auto& pops = g.hud->_pops;
    for (size_t a = 0; a < boxes.size(); ++a)
      for (size_t b = a + 1; b < boxes.size(); ++b) {
        if (pops[a].age > 0.8f || pops[b].age > 0.8f) continue;
        if (!boxes[a].intersect(boxes[b]).empty()) return "\"" + pops[a].text + "\" and \"" + pops[b].text + "\"";
      }
    return {};
  }
};

TEST_F(Layout, PopsMadeTogetherStandApartWhileTheyRise) {
  struct Case {
    const char* lang;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"en", {"mg_parry", "mg_hurt", "mg_perfect"}},
      {"ar", {"mg_parry", "mg_hurt", "mg_perfect"}},
      {"ar", {"mg_good", "mg_perfect", "mg_good", "mg_late"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    T::set_lang(c.lang);
    auto g = std::make_shared<DrumBeat>();
    g->id = "tabbal";
    open(g);
    while (!g->running()) frame();
    const Vec2 at{640, 400};
    // All at one point in the same moment, then one more a beat later.
    for (const std::string& k : c.keys) g->hud->pop(at, std::string(T::t(k)) + "  +20", k == "mg_parry");
    for (int f = 0; f < 40; ++f) {
      if (f == 15) g->hud->pop(at, "+50", true);
      frame();
      EXPECT_EQ(crossing(*g), "") << "frame " << f;
    }
    // Each still rises from where it was made, no higher than the stack needs.
    for (const auto& p : g->hud->_pops) EXPECT_EQ(p.at, at);
    g->free();
    frame();
  }
}

// The games whose pops came out on one spot, played by their autoplay.
TEST_F(Layout, PopsOfAPlayedRoundNeverLieOnEachOther) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<MiniGame>()> make;
    const char* id;
  };
  const Case cases[] = {
      {"shield wall", [] { return std::make_shared<ShieldWall>(); }, "faris"},
      {"drum beat", [] { return std::make_shared<DrumBeat>(); }, "tabbal"},
      {"sword trial", [] { return std::make_shared<SwordTrial>(); }, "sayyaf"},
      {"pearl dive", [] { return std::make_shared<PearlDive>(); }, "bahhar"},
  };
  for (const char* lang : {"ar", "en"}) {
    T::set_lang(lang);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + lang);
      auto g = c.make();
      g->id = c.id;
      open(g);
      g->autoplaying = true;
      int crossed = 0, many = 0;
      std::string first;
      for (int f = 0; f < 60 * 70 && !g->over; ++f) {
        frame();
        many += g->hud->_pops.size() >= 2;
        const std::string x = crossing(*g);
        if (!x.empty() && crossed++ == 0) first = x + " at " + std::to_string(g->round_time - g->t_left) + " s";
      }
      EXPECT_GT(many, 0) << "the round made pops together";
      EXPECT_EQ(crossed, 0) << first;
      g->free();
      frame();
    }
  }
}

// Drum Rhythm's notes fall from the top of their lanes, under the corners
// where the score plate and the combo star sit.
TEST_F(Layout, DrumNotesNeverSlideUnderTheScorePlateOrTheComboStar) {
  for (const char* lang : {"ar", "en"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    auto g = std::make_shared<DrumBeat>();
    g->id = "tabbal";
    open(g);
    g->autoplaying = true;
    const Rect plate = g->hud->plate_rect();
    int under = 0, starred = 0, notes = 0;
    for (int f = 0; f < 60 * 20 && !g->over; ++f) {
      frame();
      draw(*g);
      const bool star = g->running() && g->combo >= 2;
      starred += star;
      const Vec2 sc = g->hud->star_centre();
      for (const DrawItem* it : ci.of(DrawItem::Kind::Circle)) {
        // The notes' ink discs (radius 42 and 35); the hit circles are larger.
        if (it->color.a <= 0 || (std::fabs(it->bounds.w - 84) > 0.5f && std::fabs(it->bounds.w - 70) > 0.5f)) continue;
        ++notes;
        const Vec2 c = it->bounds.center();
        const Rect& b = it->bounds;
        const bool on_plate = !b.intersect(plate).empty();
        const float reach = 52 + 2.5f + b.w * 0.5f;  // the star's timer arc and the note
        const bool on_star = star && glm::length(glm::vec2(c.x - sc.x, c.y - sc.y)) < reach;
        under += on_plate || on_star;
      }
    }
    EXPECT_GT(notes, 0);
    EXPECT_GT(starred, 0);
    EXPECT_EQ(under, 0) << "notes drawn under the score plate or the combo star";
    g->free();
    frame();
  }
}

// Marksman's wind plate stands under the clock, where the result panel's top
// edge comes: once the round is over nothing of it may show.
TEST_F(Layout, TheWindPlateNeverPeeksOutFromBehindTheResultPanel) {
  for (const char* lang : {"ar", "en"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    auto g = std::make_shared<Marksman>();
    g->id = "rami";
    open(g);
    g->autoplaying = true;
    while (!g->running()) frame();
    run(2.0);
    draw(*g);
    EXPECT_TRUE(drawn(T::t("mg_wind"))) << "the plate shows while the round runs";
    while (!g->over) frame(0.1);
    run(1.2);
    draw(*g);
    const Rect panel = g->hud->panel_rect(), plate = g->wind_plate();
    for (const DrawItem* it : ci.texts(T::t("mg_wind")))
      EXPECT_TRUE(it->bounds.intersect(panel).empty() && plate.intersect(panel).empty())
          << "the wind plate reaches over the panel's edge";
    for (const DrawItem& it : ci.items())
      EXPECT_FALSE(it.bounds == plate) << "the wind plate is drawn after the round";
    g->free();
    frame();
  }
}

// The score plate's disc shows the fighter's face, cut from the splash
// picture where the face table puts it (the fighters' cards read the same
// table), and stays inside the disc on the plate.
TEST_F(Layout, TheScorePlateShowsTheFightersFaceInItsDisc) {
  for (const char* lang : {"ar", "en"}) {
    T::set_lang(lang);
    for (const auto& e : FighterFaces::FACE) {
      const std::string id(e.id);
      SCOPED_TRACE(id + " " + lang);
      auto g = std::make_shared<DrumBeat>();
      g->id = id;
      open(g);
      frame();
      ASSERT_NE(g->hud->face_pic, nullptr) << "the splash picture loads";
      draw(*g);
      const auto shaded = ci.of(DrawItem::Kind::Shaded);
      ASSERT_EQ(shaded.size(), 1u);
      const DrawItem& disc = *shaded[0];
      EXPECT_EQ(disc.texture, g->hud->face_pic.get());
      // Inside the gold disc, which is inside the plate.
      const Vec2 c = g->hud->face_centre();
      EXPECT_LE(glm::length(glm::vec2(disc.bounds.center().x - c.x, disc.bounds.center().y - c.y)), 0.5f);
      EXPECT_LE(disc.bounds.w, 52.5f);
      EXPECT_EQ(disc.bounds.intersect(g->hud->plate_rect()), disc.bounds);
      // A square of the picture centred on the face, unless the picture's edge stops it.
      ASSERT_EQ(disc.uniforms.size(), 1u);
      const float* u = disc.uniforms[0].v;
      const float tw = float(g->hud->face_pic->width()), th = float(g->hud->face_pic->height());
      EXPECT_NEAR((u[2] - u[0]) * tw, (u[3] - u[1]) * th, 1.0f) << "square";
      const FighterFaces::Face f = FighterFaces::face_of(id);
      const float cx = 0.5f * (u[0] + u[2]), cy = 0.5f * (u[1] + u[3]);
      if (u[0] > 0 && u[2] < 1) {
        EXPECT_NEAR(cx, f.x, 1e-3f);
      }
      if (u[1] > 0 && u[3] < 1) {
        EXPECT_NEAR(cy, f.y, 1e-3f);
      }
      EXPECT_LT((u[2] - u[0]) * tw, f.w * tw) << "closer than the card's crop";
      // The whole-body portrait is not drawn over it.
      for (const DrawItem* im : ci.of(DrawItem::Kind::Image))
        EXPECT_NE(im->texture, g->hud->portrait.get());
      g->free();
      frame();
    }
  }
}

// Pearl Dive's diver must be a figure the eye can follow across the whole
// sea, not a few pixels among the rocks: his body's height on the screen.
TEST_F(Layout, ThePearlDiverStandsTallEnoughToFollow) {
  auto g = std::make_shared<PearlDive>();
  g->id = "bahhar";
  open(g);
  frame();
  ASSERT_TRUE(g->fighter.node);
  float top = 1e9f, bottom = -1e9f;
  int parts = 0;
  std::function<void(Node&)> walk = [&](Node& n) {
    if (auto* mi = dynamic_cast<MeshInstance*>(&n); mi && mi->mesh && mi->visible) {
      const Aabb b = mi->mesh->bounds().transformed(mi->global());
      for (int k = 0; k < 8; ++k) {
        const glm::vec3 p{k & 1 ? b.max.x : b.min.x, k & 2 ? b.max.y : b.min.y, k & 4 ? b.max.z : b.min.z};
        const float y = g->to_screen(p).y;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
      ++parts;
    }
    for (Node* c : n.children()) walk(*c);
  };
  walk(*g->fighter.node);
  ASSERT_GT(parts, 0);
  EXPECT_GE(bottom - top, 120.0f) << "the diver on a 720 px screen";
}

}  // namespace
}  // namespace qv
