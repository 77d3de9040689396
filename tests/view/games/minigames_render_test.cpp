// Pictures of each minigame drawn under Mesa into build/minigames/<id>/: the
// countdown, a busy moment of play and the result panel of a daily round
// with a place on the board, in Arabic and English at 1280×720 and
// 2400×1080 (1600×720 of content). The checks are that each is drawn and
// holds what the moment should; the pictures are for eyes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/fake_backend.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "ui/settings.hpp"
#include "view/games/drum_beat.hpp"
#include "view/games/dune_run.hpp"
#include "view/games/falcon_hunt.hpp"
#include "view/games/fire_pots.hpp"
#include "view/games/healer_recipe.hpp"
#include "view/games/hot_iron.hpp"
#include "view/games/market_deals.hpp"
#include "view/games/marksman.hpp"
#include "view/games/pearl_dive.hpp"
#include "view/games/shield_wall.hpp"
#include "view/games/sword_trial.hpp"
#include "view/games/tent_pegging.hpp"

namespace qv {
namespace {

struct Screen {
  int w, h;
  Vec2 content;
};
constexpr Screen kScreens[] = {{1280, 720, {1280, 720}}, {2400, 1080, {1600, 720}}};

class MiniPictures : public mini_test::Stage {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    Stage::SetUp();
    Settings::forced["quality"] = 2;
    // A live board that has placed the player third today.
    backend = std::make_unique<FakeBackend>();
    Backend::url = "http://127.0.0.1:1";
    Backend::key = "test";
    Backend::me = backend.get();
    MiniSeams::now().submit = [](int64_t, int64_t) {};
  }
  void TearDown() override {
    Backend::me = nullptr;
    Backend::url.clear();
    Backend::key.clear();
    backend.reset();
    Settings::forced.erase("quality");
    Stage::TearDown();
  }

  // One picture of the game as it is now.
  void shoot(MiniGame& g, const Screen& s, const std::string& name) {
    auto view = std::make_shared<Viewport3D>(s.w, s.h, "minigame_shot");
    view->settings.msaa = 4;
    view->settings.shadows = Settings::shadows();
    view->settings.glow = Settings::glow();
    view->settings.shadow_splits = 2;
    view->world = std::static_pointer_cast<Node3D>(g.shared_from_this());
    Renderer::shared().time = g.hud->_clock;
    ASSERT_TRUE(view->render()) << name;
    TexturePtr world = view->texture();
    OffscreenOptions opt;
    opt.alpha = false;
    opt.content = s.content;
    const Image img = render_canvas(
        s.w, s.h,
        [&](Canvas& c) {
          c.image(world, {0, 0, s.content.x, s.content.y});
          g.hud->draw(c);
        },
        opt);
    view->world.reset();
    ASSERT_FALSE(img.empty()) << name;
    const auto dir = std::filesystem::path(QV_BINARY_DIR) / "minigames" / g.id;
    std::filesystem::create_directories(dir);
    const std::string file = name + "_" + std::string(T::lang()) + "_" + std::to_string(s.w) + "x" +
                             std::to_string(s.h) + ".png";
    EXPECT_TRUE(write_png(dir / file, img)) << file;
  }

  // The three moments of one game in both languages and both sizes;
  // `busy` plays the round to its picture's moment and checks it.
  template <class G>
  void moments(const std::string& id, const std::function<void(G&)>& busy) {
    for (const char* lang : {"ar", "en"}) {
      for (const Screen& s : kScreens) {
        SCOPED_TRACE(std::string(lang) + " " + std::to_string(s.w));
        T::set_lang(lang);
        MiniDaily::state = Json{{"me", 0}, {"best", 0}, {"tries_left", 2}, {"ads_left", 3}};
        auto g = std::make_shared<G>();
        g->id = id;
        g->daily = true;
        open(g, s.content);
        run(0.9);
        shoot(*g, s, "ready");
        g->autoplaying = true;
        busy(*g);
        shoot(*g, s, "play");
        while (!g->over) frame(0.1);
        MiniDaily::state = Json{{"me", 3}, {"best", g->score + 120}, {"tries_left", 2}, {"ads_left", 3}};
        run(1.2);
        ci.clear();
        draw(*g);
        EXPECT_TRUE(drawn(T::f("dg_rank_now", 3)));
        shoot(*g, s, "over");
        g->free();
        frame();
      }
    }
  }

  std::unique_ptr<FakeBackend> backend;
};

TEST_F(MiniPictures, DrumBeat) {
  moments<DrumBeat>("tabbal", [this](DrumBeat& g) {
    // Into the second rhythm: its banner up, notes in both lanes, a pop rising.
    while (g.song < 13.75) frame();
    EXPECT_GT(g._banner_t, 0);
    EXPECT_FALSE(g.hud->_pops.empty());
    bool lanes[2] = {false, false};
    for (const auto& n : g.notes)
      if (!n.done && n.t - g.song < DrumBeat::TRAVEL) lanes[n.lane] = true;
    EXPECT_TRUE(lanes[0] && lanes[1]);
  });
}

TEST_F(MiniPictures, ShieldWall) {
  moments<ShieldWall>("faris", [this](ShieldWall& g) {
    // Past the back archers' arrival: a raised shield and an arrow with its trail.
    auto ready = [&] {
      if (g.clock < 20 || g.raised == 0 || g.hud->_pops.empty()) return false;
      for (const auto& a : g.arrows)
        if (a.trail.size() >= 6 && a.t < a.dur * 0.8) return true;
      return false;
    };
    while (!ready() && !g.over) frame();
    EXPECT_FALSE(g.over);
  });
}

TEST_F(MiniPictures, TentPegging) {
  moments<TentPegging>("rammah", [this](TentPegging& g) {
    // A ring shining in its window, with something already scored.
    auto ready = [&] {
      if (g.count < 3 || g.hud->_pops.empty()) return false;
      for (const auto& t : g.targets)
        if (t.high && !t.done && t.halo->visible) return true;
      return false;
    };
    while (!ready() && !g.over) frame();
    EXPECT_FALSE(g.over);
  });
}

TEST_F(MiniPictures, Marksman) {
  moments<Marksman>("rami", [this](Marksman& g) {
    // Aiming with a bolt in flight and its streak, the wind arrow up, a hit popped.
    auto ready = [&] {
      if (!g.aiming || std::fabs(g.wind) < 0.4 || g.hud->_pops.empty()) return false;
      for (const auto& b : g.bolts)
        if (b.trail.size() >= 5) return true;
      return false;
    };
    while (!ready() && !g.over) frame();
    EXPECT_FALSE(g.over);
  });
}

// Minigames II
TEST_F(MiniPictures, HotIron) {
  moments<HotIron>("haddad", [this](HotIron& g) {
    // Late in the round, left to cool: three spots at clearly different heats.
    while (g.round_time - g.t_left < 34 && !g.over) frame();
    g.autoplaying = false;
    auto ready = [&] { return g.spots.size() >= 3 && g.spots.back().heat - g.spots.front().heat > 0.5; };
    while (!ready() && !g.over) frame();
    EXPECT_FALSE(g.over);
  });
}

TEST_F(MiniPictures, FalconHunt) {
  moments<FalconHunt>("saqqar", [this](FalconHunt& g) {
    // The falcon mid-dive below a whole sandgrouse flock in the sky, something caught already.
    auto ready = [&] {
      if (g.count < 2 || g.falcon.state != FalconHunt::OUT || g.falcon.t < 0.35 || g.falcon.t > 0.7) return false;
      int flock = 0;
      for (const auto& b : g.birds)
        flock += b.kind == FalconHunt::SANDGROUSE && std::fabs(b.pos.x) < 13 &&
                 FalconHunt::shown(b).y > g.flyer.node->position.y + 1;
      return flock == 3;
    };
    while (!ready() && !g.over) frame();
    EXPECT_FALSE(g.over);
  });
}

TEST_F(MiniPictures, SwordTrial) {
  moments<SwordTrial>("sayyaf", [this](SwordTrial& g) {
    // A blade trail across the screen just after a cut, its halves flying apart, more targets up.
    auto ready = [&] {
      if (g.trail.size() < 3 || g.targets.size() < 2 || g.hud->_pops.empty() || g._cuts < 3) return false;
      int halves = 0;
      for (const auto& p : g.pieces) halves += p.life > 2.36 && p.life < 2.44;
      return halves >= 2;
    };
    while (!ready() && !g.over) frame();
    EXPECT_FALSE(g.over);
  });
}

TEST_F(MiniPictures, FirePots) {
  moments<FirePots>("naffat", [this](FirePots& g) {
    // A pack caught burning in a young fire, the next pack coming and a pot in the air.
    auto ready = [&] {
      if (g.dying.size() < 3 || g.foes.size() < 3 || g.pots.empty() || g.hud->_pops.empty()) return false;
      for (const auto& f : g.fires)
        if (f.t > 0.1 && f.t < 0.5) return true;
      return false;
    };
    while (!ready() && !g.over) frame();
    EXPECT_FALSE(g.over);
  });
}

TEST_F(MiniPictures, DuneRun) {
  moments<DuneRun>("kashshaf", [this](DuneRun& g) {
    // The second jump over a tall cactus, near its top, with a score popped.
    auto ready = [&] {
      if (g.jumps != 2 || g.hud->_pops.empty()) return false;
      for (const auto& o : g.obstacles)
        if (o.kind == DuneRun::TALL && !o.hit && std::fabs(o.x - g.x) < 0.6) return true;
      return false;
    };
    while (!ready() && !g.over) frame();
    EXPECT_FALSE(g.over);
  });
}

TEST_F(MiniPictures, HealerRecipe) {
  moments<HealerRecipe>("hakeem", [this](HealerRecipe& g) {
    // The show of a longer recipe after a remedy, a bowl just lit.
    auto ready = [&] {
      if (g.count < 1 || g.phase != HealerRecipe::SHOW || g.shown < 2) return false;
      for (float k : g.lit)
        if (k > 0.85f) return true;
      return false;
    };
    while (!ready() && !g.over) frame();
    EXPECT_FALSE(g.over);
  });
}

TEST_F(MiniPictures, PearlDive) {
  moments<PearlDive>("bahhar", [this](PearlDive& g) {
    // Deep with a bag of four and the breath running low: the gauge blinks and "Go up!" shows.
    while (!(g.bag.size() >= 2 && g.pos.y < -4 && !g.jellies.empty()) && !g.over) frame();
    ASSERT_FALSE(g.over);
    g.autoplaying = false;
    while (g.bag.size() < 4) g.bag.push_back(PearlDive::PINK);
    g.breath = 2.2;
    g.held = true;
    g.aim = {g.pos.x + 2.0f, g.pos.y - 1.0f};
    run(0.25);
    EXPECT_EQ(g.bag.size(), 4u);
    EXPECT_LT(g.breath, 2.7);
  });
}

TEST_F(MiniPictures, MarketDeals) {
  moments<MarketDeals>("tajir", [this](MarketDeals& g) {
    // The 4 x 4 carpet with a deal made on it and a wrong pair showing.
    auto dealt = [&] {
      int matched = 0;
      for (const auto& c : g.tiles) matched += c.matched;
      return g.board == 1 && g.deal_t <= 0 && g.tiles.back().in <= 0 && matched >= 2 && g.open.empty();
    };
    while (!dealt() && !g.over) frame();
    ASSERT_FALSE(g.over);
    g.autoplaying = false;
    int a = -1, b = -1;
    for (int i = 0; i < int(g.tiles.size()) && b < 0; ++i) {
      const auto& c = g.tiles[size_t(i)];
      if (c.matched) continue;
      if (a < 0) a = i;
      else if (c.good != g.tiles[size_t(a)].good) b = i;
    }
    g.press(g.tiles[size_t(a)].rect.center());
    g.press(g.tiles[size_t(b)].rect.center());
    run(0.3);
    EXPECT_EQ(g.open.size(), 2u);
    EXPECT_EQ(g.tiles.size(), 16u);
  });
}

}  // namespace
}  // namespace qv
