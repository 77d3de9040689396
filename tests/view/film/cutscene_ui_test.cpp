// The 3D film's overlay on the recording canvas: the letterbox and its
// bands, the skip plate's wake-up and its chevrons (mirrored in Arabic), the
// caption's size rule and the title text standing in for a missing logo.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gfx/recording_canvas.hpp"
#include "tests/view/film/cutscene_fixture.hpp"
#include "text/text.hpp"
#include "view/film/cutscene.hpp"

namespace qv {
namespace {

class CutsceneUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    film = std::make_shared<Cutscene>();
    stage.tree.root().add_child(film);
  }
  void TearDown() override { T::set_lang("ar"); }
  void at(double t) {
    while (film->t + 1e-9 < t) stage.tree.frame(std::min(1.0 / 30.0, t - film->t));
    rc.clear();
    film->ui->draw(rc);
  }
  bool has_rect(const Rect& r) const {
    for (auto* it : rc.of(DrawItem::Kind::Rect))
      if (std::abs(it->bounds.x - r.x) < 0.5f && std::abs(it->bounds.y - r.y) < 0.5f &&
          std::abs(it->bounds.w - r.w) < 0.5f && std::abs(it->bounds.h - r.h) < 0.5f)
        return true;
    return false;
  }
  // Mean x of the gold chevron strokes.
  float chevron_x() const {
    float sum = 0;
    int n = 0;
    for (auto* it : rc.of(DrawItem::Kind::Polyline)) {
      sum += it->bounds.center().x;
      ++n;
    }
    return n ? sum / float(n) : -1.0f;
  }

  film_test::Stage stage;
  std::shared_ptr<Cutscene> film;
  RecordingCanvas rc{{1280.0f, 720.0f}};
};

TEST_F(CutsceneUiTest, LetterboxAndThePlateAfterEightTenths) {
  T::set_lang("en");
  at(0.2);
  EXPECT_TRUE(has_rect({0, 0, 1280, 78}));
  EXPECT_TRUE(has_rect({0, 720 - 92, 1280, 92}));
  EXPECT_TRUE(rc.texts(T::t("skip")).empty());
  EXPECT_TRUE(rc.texts(T::t("cut_1")).empty());  // the caption waits 0.25 s
  at(2.6);
  ASSERT_EQ(rc.texts(T::t("skip")).size(), 1u);
  const Rect plate = Cutscene::skip_rect(1280.0f);
  EXPECT_GT(chevron_x(), plate.center().x);  // forward is to the right
  auto cap = rc.texts(T::t("cut_1"));
  ASSERT_EQ(cap.size(), 1u);
  EXPECT_GT(cap[0]->bounds.y, 720 - 92);
  T::set_lang("ar");
  at(2.7);
  EXPECT_LT(chevron_x(), plate.center().x);  // and to the left in Arabic
}

TEST_F(CutsceneUiTest, CaptionsShrinkOnlyWhenTheyWouldNotFit) {
  T::set_lang("en");
  std::string_view line = T::t("cut_1");
  EXPECT_EQ(CutsceneUi::caption_px(line, 1280.0f), 34);
  EXPECT_EQ(CutsceneUi::caption_px(line, 700.0f), 28);
}

TEST_F(CutsceneUiTest, TheLogoSlamsFromThreeAndTheTitleStandsInWithoutIt) {
  EXPECT_FLOAT_EQ(CutsceneUi::logo_scale(0.0), 3.0f);
  EXPECT_NEAR(CutsceneUi::logo_scale(0.24), 1.32f, 1e-3);  // the bump's first swing
  EXPECT_FLOAT_EQ(CutsceneUi::logo_scale(2.0), 1.0f);

  const auto empty = std::filesystem::path(QV_BINARY_DIR) / "cutscene_ui_no_art";
  std::filesystem::create_directories(empty);
  Ui::set_asset_dir(empty);
  Ui::clear_caches();
  T::set_lang("en");
  at(23.0);
  auto title = rc.texts(T::t("title"));
  ASSERT_FALSE(title.empty());
  EXPECT_EQ(title[0]->px, 120);
  EXPECT_FALSE(rc.texts(T::t("subtitle")).empty());
  Ui::set_asset_dir(QV_ASSET_DIR);
  Ui::clear_caches();
}

}  // namespace
}  // namespace qv
