// Pictures of the lobby courtyard under Mesa into build/menu/1/: at noon, at
// 20:00 with its lamps and fire, and with three speech bubbles (yard_bubbles;
// "bubbles" is the menu's own), in Arabic and English at 1280x720 and 2400x1080.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/clock.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/menu/yard_shot.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

fs::path out(const std::string& name) {
  auto d = fs::path(QV_BINARY_DIR) / "menu" / "1";
  fs::create_directories(d);
  return d / name;
}

// Mean brightness and warmth (red over blue) of a rectangle of an RGB picture.
struct Tone {
  double light = 0, warm = 0;
};
Tone tone(const Image& img, int x0, int y0, int x1, int y1) {
  double sum = 0, warm = 0;
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); y += 2)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); x += 2) {
      const uint8_t* p = img.at(x, y);
      sum += (p[0] + p[1] + p[2]) / 3.0;
      warm += double(p[0]) - double(p[2]);
      ++n;
    }
  return n ? Tone{sum / n, warm / n} : Tone{};
}

// A plain bubble over each talking walker, where the menu's own bubbles
// stand (80 px above the point 2.7 m over the walker), when no menu is made.
void bubbles(Canvas& ci, const Menu& m) {
  for (size_t i = 0; i < m.walker_count(); ++i) {
    YardWalker w = m.walker(i);
    if (!w.talking) continue;
    Vec2 p = m.to_screen(w.pos + glm::vec3(0, 2.7f, 0));
    Rect r(p.x - 120, p.y - 80 - 74, 240, 74);
    Ui::box(ci, r, w.me ? Color::rgb(0xD9F0FF) : Color::white(), 18);
    Ui::put(ci, Rect(r.x, r.y + 6, r.w, 24), w.name, 16, Color::rgb(0x1F8F88));
    Ui::put(ci, Rect(r.x, r.y + 32, r.w, 34), w.text, 20, Ui::INK);
  }
}

class YardRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    Ui::set_asset_dir(QV_ASSET_DIR);
    Profile::enabled = false;
    Profile::data = Json();
    Rng::unseeded().seed(4242);  // the camp fire's embers draw from it
    // The made-up chat the walkers speak: a talker turns to the camera.
    Social::seed_test = 4242;
    // The courtyard's own pictures; the menu frame draws over it in its own.
    maker = Menu::ui_maker();
    Menu::ui_maker() = nullptr;
  }
  void TearDown() override {
    Menu::ui_maker() = maker;
    Menu::hour_test = -1.0f;
    Social::seed_test = 0;
    Sfx::reset_for_tests();
    T::set_lang("ar");
  }
  std::function<std::shared_ptr<Node>(Menu&)> maker;
  clock::FakeClock wall{1768478400};  // the chat's clock: a Thursday noon
};

struct Size {
  int w, h;
};
constexpr Size SIZES[] = {{1280, 720}, {2400, 1080}};

std::string name(const char* what, const char* lang, Size s) {
  return std::string(what) + "_" + lang + "_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
}

TEST_F(YardRender, TheLobbyAtNoonAndAtEight) {
  for (Size s : SIZES)
    for (const char* lang : {"ar", "en"}) {
      SCOPED_TRACE(std::string(lang) + std::to_string(s.w));
      T::set_lang(lang);
      Menu::hour_test = 12.0f;
      YardShot noon(s.w, s.h, 1);
      noon.run(1.0);
      Image day = noon.picture();
      Menu::hour_test = 20.0f;
      YardShot eight(s.w, s.h, 1);
      eight.run(1.0);
      Image night = eight.picture();
      ASSERT_FALSE(day.empty());
      ASSERT_FALSE(night.empty());
      ASSERT_TRUE(write_png(out(name("lobby_noon", lang, s)), day));
      ASSERT_TRUE(write_png(out(name("lobby_night", lang, s)), night));
      Tone d = tone(day, 0, 0, s.w, s.h), n = tone(night, 0, 0, s.w, s.h);
      EXPECT_GT(d.light, n.light + 40.0);
      // The fountain's lamp and the camp fire light the paving warm at night.
      Tone pave = tone(night, s.w / 2 - s.w / 12, s.h / 2, s.w / 2 + s.w / 12, s.h * 3 / 4);
      EXPECT_GT(pave.warm, n.warm);
      EXPECT_GT(pave.light, n.light);
    }
}

TEST_F(YardRender, ThreeBubblesOverTheirWalkers) {
  for (Size s : SIZES)
    for (const char* lang : {"ar", "en"}) {
      SCOPED_TRACE(std::string(lang) + std::to_string(s.w));
      T::set_lang(lang);
      Menu::hour_test = 12.0f;
      YardShot shot(s.w, s.h, 1);
      shot.run(0.5);
      Menu& m = shot.menu();
      const bool ar = T::arabic();
      m._hear(Json::array({Json{{"n", ar ? "سارة" : "Sara"}, {"t", ar ? "من يلعب معي؟" : "Who plays with me?"}, {"f", "faris"}}}));
      m._hear(Json::array({Json{{"n", "x"}, {"t", ar ? "مرحبًا بالجميع!" : "Hello, all!"}, {"me", true}}}));
      m._hear(Json::array({Json{{"n", ar ? "خالد" : "Khalid"}, {"t", ar ? "مباراة رائعة" : "Great match"}}}));
      shot.run(0.6);
      int talking = 0;
      for (size_t i = 0; i < m.walker_count(); ++i) talking += m.walker(i).talking;
      ASSERT_GE(talking, 1);
      Image img = shot.picture([&](Canvas& ci) {
        if (!Menu::ui_maker()) bubbles(ci, m);
      });
      ASSERT_FALSE(img.empty());
      ASSERT_TRUE(write_png(out(name("yard_bubbles", lang, s)), img));
      // The face's own walker talks, turned toward the camera.
      ASSERT_TRUE(m._walkers[1].say);
      EXPECT_LT(std::fabs(m._walkers[1].yaw), 1.0f);
    }
}

}  // namespace
}  // namespace qv
