// The battle actors and effects drawing under Mesa, written as sheets to
// build/fx/: every actor state and object body, a net over three fighters
// in eight frames, the six bursts large and small at three moments, the
// five trails, the eight recipes, the style icons and the particle sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/gfx3d/viewport.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "ui/ui.hpp"
#include "view/art/fx.hpp"
#include "view/art/ko_fx.hpp"
#include "view/art/sparks.hpp"
#include "view/art/unit_view.hpp"
#include "view/battle/net_fx.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;
// Puts battle actors, nets, bursts, trails and icons on small stages, steps them by hand and
// writes the pictures as sheets. There is no game loop here, so a test has to call sync(), tick(),
// step() and step_players() itself before Stage::shot() draws the current moment. The cells then
// go through sheet() into one PNG, and spread() checks that chosen pictures are not flat. The
// statics UnitView::fancy and UnitView::captive reach views across tests, so the fixture and the
// actor loop set them again.
constexpr float DT = 1.0f / 60.0f;

fs::path out(const std::string& name) {
  auto d = fs::path(QV_BINARY_DIR) / "fx";
  fs::create_directories(d);
  return d / name;
}

// A small stage: dusk-blue sky, a sandy floor, a sun, a camera.
struct Stage {
  std::shared_ptr<Viewport3D> view;
  std::shared_ptr<Node3D> w;
  // Borrowed from the world node, which owns the camera.
  Camera3D* cam = nullptr;
  Stage(int width, int height, glm::vec3 eye, glm::vec3 at, float fov = 40, bool dark = false) {
    view = std::make_shared<Viewport3D>(width, height);
    w = view->world;
    auto env = std::make_shared<Environment>();
    env->background = dark ? Color::rgb(0x1A1626) : Color::rgb(0x8FB6D8);
    env->ambient = Color::rgb(0xC9C2E8);
    env->ambient_energy = 0.7f;
    env->tonemap = ToneMap::Filmic;
    w->add<WorldEnvironment>(env, "env");
    auto sun = w->add<DirectionalLight>("sun");
    sun->color = Color::rgb(0xFFF1D8);
    sun->energy = 1.3f;
    sun->set_euler(glm::radians(glm::vec3(-50, -30, 0)));
    sun->shadows = true;
    auto floor = std::make_shared<MeshInstance>(prim::plane({80, 80}), "floor");
    floor->material_override = Art::flat(dark ? Color::rgb(0x3A3040) : Color::rgb(0xD9BF8A));
    w->add_child(floor);
    auto c = w->add<Camera3D>("camera");
    c->fov = fov;
    c->position = eye;
    c->look_at(at);
    c->current = true;
    cam = c.get();
  }
  // Draws without moving time on, so two shots in a row show the same moment.
  Image shot() {
    EXPECT_TRUE(view->render());
    return view->image(false);
  }
};

// Every animation player in a tree moves on (the scene tree's job in the game).
void step_players(Node& n, float dt) {
  // The callback returns true so that the walk goes on past each node it has seen.
  n.walk([&](Node& x) {
    if (auto* ap = dynamic_cast<AnimationPlayer*>(&x)) ap->advance(dt);
    return true;
  });
}

// Cuts off what runs over the right and bottom edges; x0 and y0 must not be negative. The alpha is
// set to 255, so the pasted cell is opaque whatever the source held.
void blit(Image& dst, const Image& src, int x0, int y0) {
  for (int y = 0; y < src.height && y0 + y < dst.height; ++y)
    for (int x = 0; x < src.width && x0 + x < dst.width; ++x) {
      const uint8_t* s = src.at(x, y);
      uint8_t* d = dst.at(x0 + x, y0 + y);
      d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
    }
}

Image sheet(const std::vector<Image>& cells, int cols) {
  if (cells.empty()) return {};
  // The first cell sets the size for all, and each place is 4 pixels wider and higher as a gap.
  // With 19 cells in 5 columns, (19 + 4) / 5 gives 4 rows.
  int cw = cells[0].width, ch = cells[0].height, rows = (int(cells.size()) + cols - 1) / cols;
  Image img(cols * (cw + 4), rows * (ch + 4), 4);
  for (size_t i = 0; i < cells.size(); ++i) blit(img, cells[i], int(i % size_t(cols)) * (cw + 4), int(i / size_t(cols)) * (ch + 4));
  return img;
}

// How far a picture strays from a flat one (something was drawn).
double spread(const Image& img) {
  // The standard deviation of red + green + blue over every fourth pixel in both directions. A
  // picture of one colour gives 0.
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = 0; y < img.height; y += 4)
    for (int x = 0; x < img.width; x += 4) {
      double v = img.at(x, y)[0] + img.at(x, y)[1] + img.at(x, y)[2];
      sum += v, sq += v * v, ++n;
    }
  double m = sum / n;
  // Rounding can push the variance of a flat picture just below zero, and the root of that would
  // be NaN. An empty picture has 0 / 0 here, and std::max then keeps its first argument, so the
  // result is 0 as well.
  return std::sqrt(std::max(0.0, sq / n - m * m));
}

ActorUnit unit(const char* id, int team = 0) {
  ActorUnit u;
  // Static, so ids go on counting across tests and no two units of a run share one.
  static int next = 1;
  u.id = next++;
  u.def_id = id;
  u.team = team;
  u.range = 1.7f;
  u.dmg = 160;
  u.interval = 0.9f;
  return u;
}

class FxRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context());
    Ui::set_asset_dir(QV_ASSET_DIR);
    UnitView::fancy = true;
    NetFx::reset_data();
  }
  // Views read these statics whenever they are made or stepped, so a value left behind would
  // change the next test's actors.
  void TearDown() override {
    UnitView::fancy = true;
    UnitView::captive.clear();
  }
};

TEST_F(FxRender, EveryActorStateAndObjectBody) {
  struct State {
    const char* name;
    const char* id;
    std::function<void(UnitView&, ActorUnit&, Stage&)> setup;
    float run_for;
    // Runs before the view is created, for traits that shape the body such as fused, elite and
    // team. setup runs after the first sync instead, so the attack count it raises is seen as a
    // change.
    std::function<void(ActorUnit&)> pre = nullptr;
  };
  // The unused Stage parameter is there so that the lambda fits State::setup directly.
  auto swing = [](UnitView& v, ActorUnit& u, Stage&) {
    v.set_swing(Color::rgb(0xE0401A));
    u.attack_seq++;
  };
  std::vector<State> states = {
      {"idle", "faris", nullptr, 0.5f},
      {"run", "kashshaf", [](UnitView&, ActorUnit& u, Stage&) { u.moving = true; }, 0.5f},
      {"swing trail", "sayyaf", swing, 0.16f},
      {"swing arc", "faris",
       [&](UnitView& v, ActorUnit& u, Stage& s) {
         UnitView::fancy = false;
         swing(v, u, s);
       },
       0.12f},
      {"iced", "bahhar", [](UnitView&, ActorUnit& u, Stage&) { u.frozen = 5; }, 0.5f},
      {"ice breaking", "bahhar", [](UnitView&, ActorUnit& u, Stage&) { u.frozen = 0.5f; }, 0.62f},
      {"netted", "rami",
       [](UnitView& v, ActorUnit& u, Stage& s) {
         // The freeze outlasts the 1.3 s run, so the fighter stays held beneath the net to the
         // end.
         u.frozen = 5;
         v.netted(5, NetFx::lands_at());
         auto net = std::make_shared<NetFx>();
         s.w->add_child(net);
         // The net takes its fighters as UnitView pointers, while shared_from_this() gives a
         // pointer to a base class, hence the cast. The view must already be owned by a
         // shared_ptr, which create() has seen to.
         net->throw_net({-5, 1.6f, 2}, 1.6f, 5, {std::static_pointer_cast<UnitView>(v.shared_from_this())});
       },
       1.3f},
      {"dazed", "haddad",
       [](UnitView& v, ActorUnit& u, Stage&) {
         u.frozen = 3;
         v.dazed(3);
       },
       0.5f},
      {"fused", "faris", nullptr, 0.5f, [](ActorUnit& u) { u.fused = true; }},
      {"elite", "brute", nullptr, 0.5f, [](ActorUnit& u) {
         u.elite = "burst";
         u.team = -1;
       }},
      {"ghosted", "hakeem", [](UnitView& v, ActorUnit&, Stage&) { v.set_ghost(0.48f); }, 0.5f},
      {"half faded", "tajir", nullptr, 0.5f},
      {"drum", "tabbal", swing, 0.3f},
      {"crate", "crate", nullptr, 0.4f},
      {"royal", "royal", nullptr, 0.4f},
      {"load", "load", nullptr, 0.4f},
      {"jar", "jar", nullptr, 0.4f},
      {"cage", "cage", nullptr, 0.4f},
      {"cage empty", "cage", [](UnitView&, ActorUnit&, Stage&) {}, 0.4f},
  };
  std::vector<Image> cells;
  for (auto& st : states) {
    // The "swing arc" state turns this off, and the states after it need it on again.
    UnitView::fancy = true;
    // Set before the view is created. The two cage states share the id "cage" and differ just in
    // this name.
    UnitView::captive = std::string(st.name) == "cage" ? "faris" : "";
    Stage s(320, 320, {0, 3.4f, 6.2f}, {0, 1.2f, 0}, 38);
    ActorUnit u = unit(st.id, std::string(st.id) == "crate" || std::string(st.id) == "royal" ? -2 : 0);
    u.facing = 0.5f;
    if (st.pre) st.pre(u);
    auto v = UnitView::create(u, Color::rgb(0x3FA9FF));
    s.w->add_child(v);
    v->sync(u, DT, true);
    if (st.setup) st.setup(*v, u, s);
    for (float t = 0; t < st.run_for; t += DT) {
      // Nothing here counts u.frozen down, so the thaw is made by hand at 0.5 s. The run ends at
      // 0.62 s, which leaves about 0.12 s for the pieces to fly before the picture.
      if (std::string(st.name) == "ice breaking" && t > 0.5f) u.frozen = 0;
      // The last 0.125 s are synced as off screen, which stops the picture partway through the
      // fade out.
      if (std::string(st.name) == "half faded" && t > st.run_for - 0.125f) {
        v->sync(u, DT, false);
      } else {
        v->sync(u, DT, true);
      }
      // Nets are ticked by hand as well. The stage's children are searched because setup may have
      // added one that this loop holds no pointer to.
      for (Node* c : s.w->children())
        if (auto* n = dynamic_cast<NetFx*>(c)) n->tick(DT);
      step_players(*s.w, DT);
    }
    Image img = s.shot();
    EXPECT_GT(spread(img), 8.0) << st.name;
    if (std::string(st.name) == "swing trail") {
      // The trail shows: hiding it changes the picture.
      ASSERT_TRUE(v->_trail);
      // Both pictures are taken at the same moment and differ in the trail alone, so any change
      // between them comes from it.
      v->_trail->visible = false;
      Image bare = s.shot();
      v->_trail->visible = true;
      int differ = 0;
      // Compares blue, the third channel. The swing colour 0xE0401A has a blue of 26 against 216
      // in the sky colour, so the trail stands out there; a difference of 12 or less does not
      // count.
      for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) differ += std::abs(img.at(x, y)[2] - bare.at(x, y)[2]) > 12;
      EXPECT_GT(differ, 150);
    }
    cells.push_back(img);
  }
  ASSERT_TRUE(write_png(out("actors.png"), sheet(cells, 5)));
}

TEST_F(FxRender, ANetOverThreeFightersInEightFrames) {
  Stage s(400, 300, {0, 6.5f, 8.5f}, {0, 0.8f, 0}, 40);
  std::vector<std::shared_ptr<UnitView>> views;
  std::vector<ActorUnit> units;
  std::vector<std::weak_ptr<UnitView>> caught;
  const char* ids[] = {"faris", "kashshaf", "haddad"};
  const glm::vec2 at[] = {{-1.1f, 0.3f}, {1.0f, 0.5f}, {0.1f, -1.0f}};
  for (int i = 0; i < 3; ++i) {
    ActorUnit u = unit(ids[i], 1);
    u.pos = at[i];
    u.frozen = 4;
    auto v = UnitView::create(u, Color::rgb(0xF0503C));
    s.w->add_child(v);
    v->sync(u, DT, true);
    units.push_back(u);
    views.push_back(v);
    // The list holds weak pointers, so it does not keep a fighter alive; views does that here.
    caught.push_back(v);
  }
  auto net = std::make_shared<NetFx>();
  s.w->add_child(net);
  ASSERT_TRUE(net->throw_net({-7, 1.6f, 3}, 2.6f, 2.0f, caught));
  // Read after throw_net() has succeeded, so the fighters are held for the time the net itself
  // carries, and the struggle begins when it lands.
  for (auto& v : views) v->netted(net->hold, NetFx::lands_at());
  // Must ascend, because the loop below steps time forward and never back. A moment already passed
  // would repeat the last picture.
  const float moments[] = {0.05f, 0.15f, 0.27f, 0.5f, 0.8f, 1.5f, 2.1f, 2.28f};
  std::vector<Image> cells;
  float t = 0;
  for (float m : moments) {
    while (t < m) {
      // Fighters, net and animation players all move by the same DT, so the net's fall and the
      // fighters' held states stay in step.
      for (size_t i = 0; i < views.size(); ++i) views[i]->sync(units[i], DT, true);
      net->tick(DT);
      step_players(*s.w, DT);
      t += DT;
    }
    cells.push_back(s.shot());
  }
  EXPECT_GT(spread(cells[4]), 8.0);
  ASSERT_TRUE(write_png(out("net.png"), sheet(cells, 4)));
}

// Steps an Fx and Sparks for `t` seconds and shoots the stage.
Image effect_shot(Stage& s, Fx& fx, Sparks& sp, float t) {
  // Rounds up to whole steps: 0.12 s takes 8 of them.
  for (float k = 0; k < t; k += DT) {
    fx.step(DT);
    sp.step(DT);
  }
  return s.shot();
}

TEST_F(FxRender, BurstsTrailsAndRecipes) {
  std::vector<Image> bursts;
  for (bool big : {true, false})
    for (float m : {0.12f, 0.45f, 0.9f})
      for (auto id : KoFx::KOS) {
        Stage s(240, 240, {0, 4.5f, 9}, {0, 2.0f, 0}, 45, true);
        auto fx = std::make_shared<Fx>();
        auto sp = std::make_shared<Sparks>();
        s.w->add_child(fx);
        s.w->add_child(sp);
        KoFx::play(fx.get(), sp.get(), {0, 0, 0}, id, big);
        // Checked before the first step: a burst has to put out its first particles inside play()
        // itself.
        EXPECT_GT(fx->glow->n + fx->dull->n, 0) << id;
        bursts.push_back(effect_shot(s, *fx, *sp, m));
      }
  EXPECT_GT(spread(bursts[0]), 4.0);
  // Six columns put one burst style in each, as the style is the innermost loop. The rows run
  // through the three moments, first large, then small.
  ASSERT_TRUE(write_png(out("bursts.png"), sheet(bursts, 6)));

  std::vector<Image> trails;
  for (auto id : KoFx::TRAILS) {
    Stage s(320, 240, {0, 4, 7}, {0, 0.6f, 0}, 45, true);
    auto fx = std::make_shared<Fx>();
    s.w->add_child(fx);
    for (float t = 0; t < 0.7f; t += DT) {
      // The source moves along x at 8 units a second, from -3 to about 2.6, so the trail is laid
      // across the view and its oldest part has aged 0.7 s.
      KoFx::trail(fx.get(), {-3 + 8 * t, 0, 0}, {1, 0}, id);
      fx->step(DT);
    }
    trails.push_back(s.shot());
  }
  ASSERT_TRUE(write_png(out("trails.png"), sheet(trails, 5)));

  struct Recipe {
    const char* name;
    std::function<void(Fx&)> play;
    float at;
  };
  const Recipe recipes[] = {
      {"dust", [](Fx& f) { f.dust({0, 0, 0}, 1.2f); }, 0.3f},
      {"shock", [](Fx& f) { f.shock({0, 0, 0}, 2.0f); }, 0.2f},
      {"flash", [](Fx& f) { f.flash({0, 1.5f, 0}, 1.5f); }, 0.06f},
      {"hit", [](Fx& f) { f.hit({0, 1.2f, 0}, 1.2f, Color::rgb(0xFFD24A)); }, 0.05f},
      {"blast", [](Fx& f) { f.blast({0, 0, 0}, 1.5f); }, 0.2f},
      {"bolt", [](Fx& f) { f.bolt({0, 0, 0}, 5); }, 0.06f},
      {"firework", [](Fx& f) { f.firework({0, 3, 0}, 1, Color::rgb(0xF0407A)); }, 0.4f},
      {"shaft", [](Fx& f) { f.shaft({0, 0, 0}, 4, Color::rgb(0x8CFFB8)); }, 0.5f},
  };
  std::vector<Image> cells;
  for (const Recipe& r : recipes) {
    Stage s(280, 240, {0, 4.5f, 9}, {0, 1.6f, 0}, 45, true);
    auto fx = std::make_shared<Fx>();
    // Here to satisfy effect_shot(). No recipe plays into it, and it is not added to the stage.
    auto sp = std::make_shared<Sparks>();
    s.w->add_child(fx);
    r.play(*fx);
    cells.push_back(effect_shot(s, *fx, *sp, r.at));
    EXPECT_GT(spread(cells.back()), 3.0) << r.name;
  }
  ASSERT_TRUE(write_png(out("recipes.png"), sheet(cells, 4)));
}

TEST_F(FxRender, TheStyleIconsAndTheSheet) {
  std::vector<std::string_view> ids(KoFx::KOS.begin(), KoFx::KOS.end());
  // One row for each id, bursts first and then trails; both kinds are drawn by the same icon call.
  ids.insert(ids.end(), KoFx::TRAILS.begin(), KoFx::TRAILS.end());
  const float phases[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f};
  const int cell = 110;
  Image img = render_canvas(cell * 6, cell * int(ids.size()), [&](Canvas& ci) {
    ci.fill_rect({0, 0, float(cell * 6), float(cell * ids.size())}, Color::rgb(0x2A2238));
    for (size_t r = 0; r < ids.size(); ++r) {
      for (int c = 0; c < 6; ++c) {
        // The centre of the cell: 55 for the first column, 165 for the second. The plate of 100
        // then leaves 5 pixels on each side.
        Vec2 at{float(c * cell + cell / 2), float(int(r) * cell + cell / 2)};
        ci.fill_round_rect({at.x - 50, at.y - 50, 100, 100}, 12, c == 5 ? Color::rgb(0x4A3A5A) : Color::rgb(0x3A2E4A));
        // The first five columns sample the loop at fractions of its length. The sixth shows the
        // still moment on a lighter plate.
        float t = c < 5 ? phases[c] * KoFx::LOOP : KoFx::still(ids[r]);
        KoFx::icon(ci, at, 40, ids[r], t);
      }
    }
  });
  ASSERT_FALSE(img.empty());
  EXPECT_GT(spread(img), 8.0);
  ASSERT_TRUE(write_png(out("icons.png"), img));

  Image atlas = load_png(Art::file(Fx::ATLAS));
  ASSERT_EQ(atlas.width, 256);
  // Cell 2 is empty; every other cell has a shape whose border stays clear.
  for (int c = 0; c < 16; ++c) {
    // The sheet is 4 by 4 cells of 64 pixels, counted along the rows: cell 6 starts at x 128, y
    // 64.
    int x0 = (c % 4) * 64, y0 = (c / 4) * 64, peak = 0, edge = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        int v = atlas.at(x0 + x, y0 + y)[0];
        peak = std::max(peak, v);
        // The outer two pixels on each side must be zero. Filtered sampling near a cell's edge
        // would otherwise pull in a neighbour's shape.
        if (x < 2 || y < 2 || x > 61 || y > 61) edge = std::max(edge, v);
      }
    EXPECT_EQ(edge, 0) << c;
    if (c == 2) EXPECT_EQ(peak, 0);
    else EXPECT_GT(peak, 200) << c;
  }
  ASSERT_TRUE(write_png(out("atlas.png"), atlas));
}

}  // namespace
}  // namespace qv
