// Pictures of the opening film under Mesa into build/film/: the six shots in
// Arabic (mirrored) and English at 1280x720 and 2400x1080, and one frame of
// the recorded clip in the video player with its skip button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gfx/recording_canvas.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "tests/view/film/cutscene_fixture.hpp"
#include "text/text.hpp"
#include "view/film/cutscene.hpp"
#include "view/film/cutscene_shot.hpp"
#include "view/film/intro_video.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

fs::path out(const std::string& name) {
  auto d = fs::path(QV_BINARY_DIR) / "film";
  fs::create_directories(d);
  return d / name;
}

// Mean brightness of a rectangle of an RGB picture.
double mean(const Image& img, int x0, int y0, int x1, int y1) {
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      const uint8_t* p = img.at(x, y);
      sum += (p[0] + p[1] + p[2]) / 3.0;
      ++n;
    }
  return n ? sum / n : 0;
}

class FilmRender : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver"; }
  void TearDown() override { T::set_lang("ar"); }
  film_test::Stage stage;
};

const double TIMES[] = {2.6, 7.6, 12.6, 16.6, 20.4, 23.6};

TEST_F(FilmRender, SixShotsInBothLanguagesAtTwoSizes) {
  struct Size {
    int w, h;
  };
  for (Size s : {Size{1280, 720}, Size{2400, 1080}})
    for (const char* lang : {"ar", "en"}) {
      T::set_lang(lang);
      CutsceneShot shot(s.w, s.h, 1);
      for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(std::to_string(i + 1) + lang + std::to_string(s.w));
        shot.run_to(TIMES[i]);
        Image img = shot.picture();
        ASSERT_FALSE(img.empty());
        ASSERT_EQ(img.width, s.w);
        char name[80];
        std::snprintf(name, sizeof name, "cutscene_%d_%s_%dx%d.png", i + 1, lang, s.w, s.h);
        ASSERT_TRUE(write_png(out(name), img));
        const float k = float(s.h) / 720.0f;
        // Dark letterbox bars, a lit world between them.
        EXPECT_LT(mean(img, 0, 0, s.w, int(60 * k)), 40.0);
        EXPECT_GT(mean(img, 0, int(100 * k), s.w, s.h - int(110 * k)), 45.0);
      }
    }
}

// The last shot's tagline stands under the logo's letters, with a gap, in
// both languages (the Arabic wordmark is the taller).
TEST_F(FilmRender, TheTaglineStandsClearUnderTheLogo) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    auto film = std::make_shared<Cutscene>();
    stage.tree.root().add_child(film);
    const double at = Cutscene::SHOTS[5].start + 2.0;
    while (film->t + 1e-9 < at) stage.tree.frame(std::min(1.0 / 30.0, at - film->t));
    RecordingCanvas rc({1280.0f, 720.0f});
    film->ui->draw(rc);
    // The logo's letters end at the last row of its picture with ink in it.
    const Image art = load_png(fs::path(QV_ASSET_DIR) / "ui" / (std::string(lang) == "ar" ? "logo.png" : "logo_en.png"));
    ASSERT_FALSE(art.empty());
    ASSERT_EQ(art.channels, 4);
    int last = 0;
    for (int y = 0; y < art.height; ++y)
      for (int x = 0; x < art.width; ++x)
        if (art.at(x, y)[3] > 40) last = y;
    const DrawItem* logo = nullptr;
    for (const DrawItem* it : rc.of(DrawItem::Kind::Image))
      if (it->texture && it->texture->width() == art.width && it->texture->height() == art.height) logo = it;
    ASSERT_NE(logo, nullptr);
    const float letters = logo->bounds.y + logo->bounds.h * float(last + 1) / float(art.height);
    const auto tag = rc.texts(T::t("subtitle"));
    ASSERT_EQ(tag.size(), 1u);
    EXPECT_GT(tag[0]->bounds.y, letters + 8) << "the tagline under the letters";
    EXPECT_LT(tag[0]->bounds.bottom(), 720 - CutsceneUi::BAR_LOW) << "above the low bar";
    film->free();
  }
}

TEST_F(FilmRender, AFrameOfTheRecordedClipWithItsSkipButton) {
  // Each language plays its own clip, its captions in that language.
  Image frames[2];
  int i = 0;
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    const fs::path clip = fs::path(QV_BINARY_DIR) / "film" / ("intro_" + std::string(lang) + ".ogv");
    ASSERT_TRUE(fs::exists(clip));
    auto v = std::make_shared<IntroVideo>();
    v->open = [clip] { return open_theora(clip); };
    stage.tree.root().add_child(v);
    while (v->t < 1.6 && !v->done) stage.tree.frame(1.0 / 30.0);
    ASSERT_FALSE(v->done);
    Image img = render_canvas(1280, 720, [&](Canvas& ci) { v->draw(ci); }, {Color::black(), false});
    ASSERT_FALSE(img.empty());
    ASSERT_TRUE(write_png(out(std::string("intro_video_frame_") + lang + ".png"), img));
    EXPECT_GT(mean(img, 200, 200, 1080, 520), 30.0);  // the film's picture fills the box
    // Its skip button is the 3D film's: the kit's plate, chevrons toward
    // the end side (the left in Arabic).
    const Rect r = IntroVideo::skip_rect(1280.0f);
    RecordingCanvas rc({1280.0f, 720.0f});
    v->draw(rc);
    bool plate = false;
    for (const DrawItem* it : rc.of(DrawItem::Kind::NinePatch))
      plate = plate || (std::abs(it->bounds.x - r.x) < 0.5f && std::abs(it->bounds.w - r.w) < 0.5f);
    EXPECT_TRUE(plate) << lang;
    const auto marks = rc.of(DrawItem::Kind::Polyline);
    ASSERT_EQ(marks.size(), 2u) << lang;
    for (const DrawItem* m : marks) {
      EXPECT_TRUE(r.contains(m->bounds.center())) << lang;
      EXPECT_EQ(m->bounds.center().x < r.center().x, std::string(lang) == "ar") << lang;
    }
    EXPECT_EQ(rc.texts(T::t("tut_skip")).size(), 1u) << lang;
    frames[i++] = std::move(img);
    v->free();
  }
  // The caption band differs between the two; the film above it is the same.
  double caption = 0, film = 0;
  const auto diff = [&](int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c) sum += std::abs(int(frames[0].at(x, y)[c]) - int(frames[1].at(x, y)[c]));
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
  };
  caption = diff(240, 645, 1040, 710);
  film = diff(240, 140, 1040, 400);
  EXPECT_GT(caption, 3 * film + 2) << "caption band " << caption << ", film " << film;
}

}  // namespace
}  // namespace qv
