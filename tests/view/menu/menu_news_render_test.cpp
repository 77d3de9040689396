// Pictures of the news panel (the list, a post with its picture, link and
// gift, the empty panel) and the update notice, drawn under Mesa into
// build/menu/4/ in Arabic and English at 1280×720 and 2400×1080. The checks
// are that each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "net/news.hpp"
#include "net/online.hpp"
#include "platform/image/image.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// A dusk over dunes with a caravan tent: the post's picture, painted here.
Image dunes(int w, int h) {
  Image img(w, h);
  // Writes one opaque RGBA pixel. The clamp comes before the cast because converting a float
  // outside the range of uint8_t is undefined.
  auto put = [&](int x, int y, float r, float g, float b) {
    uint8_t* p = img.at(x, y);
    p[0] = uint8_t(std::clamp(r, 0.0f, 1.0f) * 255);
    p[1] = uint8_t(std::clamp(g, 0.0f, 1.0f) * 255);
    p[2] = uint8_t(std::clamp(b, 0.0f, 1.0f) * 255);
    p[3] = 255;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Shapes are placed in fractions of the picture, so they scale with w and h. Distances in
      // these units stretch with the sides: at 640×360 the sun's 0.09 spans 57.6 px across but
      // 32.4 px down, an ellipse.
      const float u = float(x) / w, v = float(y) / h;
      float r = 0.98f - 0.35f * v, g = 0.62f - 0.2f * v, b = 0.42f + 0.2f * v;
      const float sun = std::hypot(u - 0.7f, v - 0.42f);
      if (sun < 0.09f) r = 1, g = 0.9f, b = 0.55f;
      // v grows downwards, so a pixel belongs to a dune when v is past its ridge. The far ridge
      // waves between 0.57 and 0.67, the near one between 0.67 and 0.81. Later tests overwrite
      // earlier colours, so sky, sun, far dune, near dune and tent must stay in this order.
      const float far = 0.62f + 0.05f * std::sin(u * 9 + 1.0f), near = 0.74f + 0.07f * std::sin(u * 5.5f);
      if (v > far) r = 0.86f, g = 0.55f, b = 0.32f;
      if (v > near) r = 0.95f - 0.3f * (v - near), g = 0.7f - 0.25f * (v - near), b = 0.4f;
      // The tent.
      const float tx = std::abs(u - 0.28f), top = 0.55f;
      // A triangle with its tip at v 0.55 and sides of slope 1.3: at the 0.12 edge the roof is at
      // 0.55 + 0.156 = 0.706, leaving short walls down to 0.77.
      if (v > top + tx * 1.3f && v < 0.77f && tx < 0.12f) r = 0.62f, g = 0.16f, b = 0.14f;
      put(x, y, r, g, b);
    }
  }
  return img;
}

class MenuNewsRender : public MenuRenderFixture {
 protected:
  void SetUp() override {
    MenuRenderFixture::SetUp();
    // Saved before the assertion below can fail: TearDown still runs then and puts this path back.
    keep_ = Online::asset_dir;
    dir_ = std::filesystem::path(QV_BINARY_DIR) / "news_render_assets";
    std::filesystem::create_directories(dir_ / "news");
    ASSERT_TRUE(write_png(dir_ / "news" / "dunes.png", dunes(640, 360)));
  }
  void TearDown() override {
    News::reset();
    Online::asset_dir = keep_;
    MenuRenderFixture::TearDown();
  }
  // The posts are filled inside the player callback, after the reset, so a repeated call starts
  // from an empty list instead of appending the same posts again. The callback copies posts but
  // only points to the fixture, which must outlive the shot.
  void shoot(const std::string& name, const std::function<void()>& posts, const std::function<void(MenuUi&)>& setup) {
    MenuShot shot;
    shot.folder = "4";
    shot.name = name;
    shot.player = [this, posts] {
      lobby_player();
      News::reset();
      News::fake = true;
      Online::asset_dir = dir_;
      posts();
    };
    shot.setup = setup;
    shot.seconds = 1.4;
    shot.slack = 1e-6;
    shot.reset_glyphs = true;
    // Qualified because the member function of the same name hides the one in the namespace.
    qv::shoot(shot);
  }
  std::filesystem::path keep_, dir_;
};

Json post(int64_t id, const char* ar, const char* en, const char* body_ar, const char* body_en) {
  // Ids count days back from now: 8 is dated now, 7 a day ago, and 1 is 7 × 86400 = 604800 seconds
  // old, so a higher id is a newer post.
  return Json{{"id", id},
              {"at", clock::unix_now() - (8 - id) * 86400},
              {"title_ar", ar},
              {"title_en", en},
              {"body_ar", body_ar},
              {"body_en", body_en}};
}

// Appends ids 7 down to 1, newest first, without clearing the list, so a caller may put a newer
// post ahead of them.
void many_posts() {
  News::loaded = true;
  Json a = post(7, "موسم الكثبان يبدأ الآن", "The Dune Season starts now",
                "موسم جديد بطريق جوائز جديد وإطارات لم ترَها من قبل. العب مباريات الموسم واجمع النجوم لتفتح كل خطوة.",
                "A new season with a fresh prize road and frames you have never seen. Play season matches and "
                "gather stars to open every step.");
  a["gift"] = Json{{"coins", 500}};
  Json b = post(6, "مقاتل جديد في القافلة", "A new fighter joins the caravan",
                "انضم الكشّاف إلى القافلة؛ سريع الخطى حاد البصر.", "The Scout joins the caravan: quick on his feet.");
  Json c = post(5, "هدية العيد", "A holiday gift", "كل عام وأنتم بخير! هديتكم تنتظركم.",
                "Happy holidays! Your gift is waiting.");
  c["gift"] = Json{{"chest", 10}, {"pearls", 20}};
  Json d = post(4, "تحديات الدرب اليومية", "Daily trail challenges", "تحديات جديدة كل يوم على الدرب.",
                "New challenges on the trail every day.");
  Json e = post(3, "إصلاحات وتحسينات", "Fixes and improvements",
                "أصلحنا مشكلات في المطابقة وحسّنا سرعة تحميل الساحات.",
                "We fixed matchmaking issues and made arenas load faster.");
  Json f = post(2, "بطولة القبائل", "The tribe tournament", "تبدأ بطولة القبائل نهاية الأسبوع.",
                "The tribe tournament starts this weekend.");
  f["gift"] = Json{{"skin", "sayyaf/falcon"}};
  Json g = post(1, "أهلًا بكم في قورفان", "Welcome to Qorvane", "أهلًا بكم!", "Welcome!");
  for (Json* p : {&a, &b, &c, &d, &e, &f, &g}) News::posts.push_back(*p);
  Profile::data["news_seen"] = Json::array({3, 1});
}

TEST_F(MenuNewsRender, TheList) {
  shoot("news_list", many_posts, [](MenuUi& ui) {
    ui._open("news");
    ui.news.id = 3;
  });
}

TEST_F(MenuNewsRender, APostWithPictureLinkAndGift) {
  shoot("news_post", [] {
    News::loaded = true;
    Json p = post(8, "موسم الكثبان يبدأ الآن", "The Dune Season starts now",
                  "موسم جديد بطريق جوائز جديد وإطارات لم ترَها من قبل. العب مباريات الموسم واجمع النجوم لتفتح كل "
                  "خطوة، وخذ هديتك قبل أن يبدأ.",
                  "A new season with a fresh prize road and frames you have never seen. Play season matches and "
                  "gather stars to open every step, and take your gift before it begins.");
    p["img"] = true;
    p["img_file"] = "news/dunes.png";
    p["link"] = "https://qorvane.game/news/8";
    p["gift"] = Json{{"coins", 1500}, {"pearls", 20}, {"skin", "sayyaf/falcon"}};
    // Goes in before many_posts appends the rest: no id is chosen on opening, and the panel then
    // shows the newest post.
    News::posts.push_back(p);
    many_posts();
  }, [](MenuUi& ui) { ui._open("news"); });
}

TEST_F(MenuNewsRender, NoNews) {
  // loaded with no posts is what separates the empty panel from the loading and offline ones.
  shoot("news_empty", [] { News::loaded = true; }, [](MenuUi& ui) { ui._open("news"); });
}

TEST_F(MenuNewsRender, UpdateNotice) {
  shoot("update", [] {}, [](MenuUi& ui) { ui._open("update"); });
}

}  // namespace
}  // namespace qv
