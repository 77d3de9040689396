// The review sheets frame what they show: every model of the trail folder,
// the lineup's close heroes and each skin with its disc and name lie whole
// inside their pictures, and a short list fills its sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pictures/framing.hpp"
#include "tools/pictures/review.hpp"
#include "tools/pictures/sheets.hpp"
#include "ui/ui.hpp"
#include "view/art/art.hpp"
#include "view/art/skin_data.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;
namespace review = pics::review;
namespace sheets = pics::sheets;

// Builds the same rows and sheets as the picture tools, takes the world boxes of the models and
// checks where they land in the picture, without rendering. The path is the same in the three
// sheet tests: place the models, measure them, let the tool choose its shot, then pass both to
// expect_inside. Measuring has to follow placing and turning, because the boxes are in world
// space. The fixture points Ui at the asset folder before each of these tests; the plain fitting
// test makes its own box and needs no assets.
class SheetsFrame : public ::testing::Test {
 protected:
  void SetUp() override { Ui::set_asset_dir(QV_ASSET_DIR); }

  // Every box inside the shot; the union of their picture boxes.
  static pics::PixelBox expect_inside(const pics::Shot& shot, const std::vector<Aabb>& boxes, const char* what) {
    // Starts inside out so that the first box replaces all four sides. If no box is valid it stays
    // inside out, with a negative width and height.
    pics::PixelBox all{1e9f, 1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i < boxes.size(); ++i) {
      // A box that holds no points has no place in the picture.
      if (!boxes[i].valid) continue;
      const pics::PixelBox b = pics::screen_box(shot, boxes[i]);
      // Does not stop at the first failure, so one run names each box that sticks out.
      EXPECT_TRUE(pics::inside(shot, b, 0.0f))
          << what << " #" << i << " at " << b.x0 << "," << b.y0 << " .. " << b.x1 << "," << b.y1;
      all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
    }
    return all;
  }
};

TEST(Framing, FitPullsBackUntilTheBoxIsInsideAndNoFurther) {
  Aabb box;
  box.add({-4, 0, -1});
  box.add({4, 2, 1});
  pics::Shot s;
  s.eye = {1, 1, 3};  // inside the picture's reach of nothing: far too close
  s.target = {1, 1, 0};
  EXPECT_FALSE(pics::inside(s, pics::screen_box(s, box), 0.0f));
  const pics::Shot f = pics::fit(s, {box}, 0.05f);
  // The fit also re-aims: the shot looked at (1, 1, 0) and now looks at the box's centre, (0, 1,
  // 0).
  EXPECT_EQ(f.target, box.center());
  const pics::PixelBox b = pics::screen_box(f, box);
  // The margin is a share of the picture's height on both axes; half a pixel is allowed for
  // rounding.
  EXPECT_TRUE(pics::inside(f, b, 0.05f * float(f.height) - 0.5f));
  // The tighter side touches its margin: the box is as large as it can be.
  EXPECT_NEAR(std::min(b.x0, b.y0), 0.05f * float(f.height), 1.0f);
  // Behind the eye is never inside; no box leaves the shot as it was.
  pics::Shot behind = f;
  // This eye looks along -z from z = -10 while the box lies around z = 0. A bare perspective
  // divide would mirror such points back into the picture, so being behind must be tested for
  // itself.
  behind.eye = {0, 1, -10};
  behind.target = {0, 1, -20};
  EXPECT_FALSE(pics::inside(behind, pics::screen_box(behind, box), 0.0f));
  EXPECT_EQ(pics::fit(s, {}, 0.05f).eye, s.eye);
}

TEST_F(SheetsFrame, ModelSheetShowsEveryModelOfTheFolderSizedToTheSheet) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(fs::path(QV_ASSET_DIR) / "trail")) files.push_back(e.path().filename().string());
  for (const char* prefix : {"", "pick_", "king_"}) {
    SCOPED_TRACE(prefix);
    const std::vector<std::string> names = sheets::model_names(files, prefix);
    ASSERT_FALSE(names.empty());
    // A fresh world for each prefix, so one sheet's models do not stand in the next.
    Node3D world;
    std::vector<Aabb> boxes;
    for (const auto& m : sheets::stand_models(world, names)) boxes.push_back(pics::world_box(*m));
    // A name that yields no model must fail here instead of leaving a gap in the sheet.
    ASSERT_EQ(boxes.size(), names.size());
    const pics::Shot shot = sheets::model_shot(int(names.size()), boxes);
    EXPECT_EQ(shot.width, sheets::MODELS_W);
    const pics::PixelBox all = expect_inside(shot, boxes, prefix);
    // Filled across or down, not a few things in the middle of the frame.
    EXPECT_TRUE(all.x1 - all.x0 > 0.8f * float(shot.width) || all.y1 - all.y0 > 0.8f * float(shot.height))
        << all.x1 - all.x0 << " x " << all.y1 - all.y0;
  }
}

TEST_F(SheetsFrame, LineupCloseShotHoldsItsFiveHeroesWhole) {
  const auto& ids = review::lineup_units();
  std::vector<float> scales;
  std::vector<Character> row;
  Node3D world;
  for (const std::string& id : ids) {
    row.push_back(Art::character(id));
    // A unit without a node counts as scale 1, so it still takes up room in the row.
    scales.push_back(row.back().node ? row.back().node->scale.x : 1.0f);
  }
  // Needs the scales of the whole row, not just the five heroes': a unit's place depends on the
  // units before it.
  const std::vector<float> xs = review::lineup_x(scales);
  std::vector<Aabb> heroes;
  for (int i = review::LINEUP_CLOSE_FIRST; i < review::LINEUP_CLOSE_FIRST + review::LINEUP_CLOSE_COUNT; ++i) {
    ASSERT_TRUE(row[size_t(i)].node) << ids[size_t(i)];
    // Placed before it is measured, or the five boxes would not stand where the row puts them.
    row[size_t(i)].node->position = {xs[size_t(i)], 0, 0};
    world.add_child(row[size_t(i)].node);
    heroes.push_back(pics::world_box(*row[size_t(i)].node));
  }
  const pics::Shot shot = review::lineup_close_shot(heroes);
  EXPECT_EQ(shot.width, review::LINEUP_CLOSE_W);
  expect_inside(shot, heroes, "hero");
}

TEST_F(SheetsFrame, SkinViewFiguresDiscsAndNamesInsideThePicture) {
  struct Case {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> flags;
  };
  // The four runs cover the labelled rows with and without the plain look, the single skin from
  // three sides, and the high match camera.
  const Case cases[] = {{{}, {}}, {{"faris"}, {{"review", ""}}}, {{"faris"}, {{"one", "lion"}}}, {{"rami"}, {{"match", ""}}}};
  for (const Case& c : cases) {
    const review::SkinRun run = review::skin_run(c.positional, c.flags);
    SCOPED_TRACE(run.fighter + " " + run.one);
    std::vector<std::string> skins;
    for (const SkinData::Fighter& f : SkinData::SKINS())
      if (f.id == run.fighter)
        for (const SkinData::Skin& s : f.skins) skins.push_back(s.id);
    const std::vector<std::string> looks = review::skin_looks(run, skins);
    const int n = int(looks.size());
    // Also catches a fighter that is not in the skin table, whose list would hold at most the
    // plain look.
    ASSERT_GE(n, 3);
    Node3D world;
    std::vector<Character> row;
    std::vector<glm::vec3> discs;
    for (int i = 0; i < n; ++i) {
      discs.emplace_back(review::row_x(i, n, review::skin_gap(run)), 0.0f, 0.0f);
      row.push_back(Art::character(run.fighter, looks[size_t(i)]));
      ASSERT_TRUE(row.back().node);
      row.back().node->position = discs.back();
      world.add_child(row.back().node);
    }
    for (const review::SkinShot& shot : review::skin_shots(run, n)) {
      std::vector<Aabb> figures;
      for (int i = 0; i < n; ++i) {
        // The shots share the same figures, so each is turned for this shot and then measured; a
        // box from the shot before would have the wrong outline.
        row[size_t(i)].node->rotation = glm::angleAxis(shot.yaws[size_t(i)], glm::vec3(0, 1, 0));
        figures.push_back(pics::world_box(*row[size_t(i)].node));
      }
      const bool labels = review::skin_labels(run);
      const pics::Shot cam = review::skin_fit(shot, figures, discs, labels);
      expect_inside(cam, figures, "figure");
      // Runs without labels have no name boxes to check.
      if (!labels) continue;
      for (int i = 0; i < n; ++i) {
        const pics::PixelBox b = review::skin_label_box(cam, discs[size_t(i)]);
        EXPECT_TRUE(pics::inside(cam, b, 0.0f)) << "label " << i;
        if (i > 0) {
          // Names must not touch: the left neighbour's right edge ends before this one begins.
          // Front and back shots turn the figures, not the row, so the discs keep their order from
          // left to right.
          EXPECT_LT(review::skin_label_box(cam, discs[size_t(i - 1)]).x1, b.x0) << "labels " << i - 1 << " and " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qv
