// The opening video on a fake frame clock: it waits for the title card,
// gates its skip button, caps at 60 s, ends with its file, and ends at once
// (with one "VIDEO" line) on every kind of broken file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/view/film/cutscene_fixture.hpp"
#include "text/text.hpp"
#include "ui/title.hpp"
#include "view/film/intro_video.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;
using film_test::Stage;

// A stream of `frames` pictures at 30 fps, or an endless one (frames < 0).
class FakeVideo : public VideoDecoder {
 public:
  // The picture is blank and never changes; the tests look at timing and at whether a picture
  // exists, not at what it shows.
  explicit FakeVideo(int frames) : frames_(frames), img_(32, 18, 4) {}
  int width() const override { return 32; }
  int height() const override { return 18; }
  double fps() const override { return 30.0; }
  bool advance(double t) override {
    if (ended_) return false;
    // The time picks the picture directly, so a long step jumps over the ones between. A stream of
    // 45 pictures has numbers 0 to 44 and ends when 45 falls due, at 1.5 s.
    int due = int(t * 30.0);
    if (frames_ >= 0 && due >= frames_) {
      ended_ = true;
      return false;
    }
    // False here means only that no new picture is due; ended() tells this apart from the end of
    // the stream. As shown_ starts at -1, picture 0 counts as new at time 0.
    if (due == shown_) return false;
    shown_ = due;
    return true;
  }
  const Image& frame() const override { return img_; }
  double frame_time() const override { return shown_ / 30.0; }
  bool ended() const override { return ended_; }
  const std::string& error() const override { return err_; }
  // Taken from the number of the latest picture, so pictures jumped over are counted too.
  int64_t frames_decoded() const override { return shown_ + 1; }

 private:
  int frames_;
  int shown_ = -1;
  bool ended_ = false;
  Image img_;
  std::string err_;
};

// Builds films around a decoder of the test's choice and steps them by whole frames. All films of
// one test share the finished counter, so a test with several films checks running totals.
class IntroVideoTest : public ::testing::Test {
 protected:
  // The film comes back outside the tree with its opener and signal already set; the caller adds
  // it when the scene is ready. The stage is handed the clock of the film made last.
  std::shared_ptr<IntroVideo> make(std::function<std::unique_ptr<VideoDecoder>()> open) {
    auto v = std::make_shared<IntroVideo>();
    v->open = std::move(open);
    v->finished.connect([this] { ++finished; });
    stage.watch(&v->t);
    return v;
  }
  // Runs whole frames and does not shorten the last one, so 0.5 s at the default step is 15
  // frames. The small tolerance keeps rounding in the sum from adding another. It goes on after a
  // film is done, which shows that nothing more happens.
  void run_for(double seconds, double dt = 1.0 / 30.0) {
    for (double s = 0; s < seconds - 1e-9; s += dt) stage.tree.frame(dt);
  }

  Stage stage;
  int finished = 0;
};

TEST_F(IntroVideoTest, WaitsForTheTitleCardThenPlaysAndStopsTheMusic) {
  auto card = std::make_shared<TitleCard>();
  stage.tree.root().add_child(card);
  auto v = make([] { return std::make_unique<FakeVideo>(-1); });
  stage.tree.root().add_child(v);
  ASSERT_FALSE(stage.heard.empty());
  EXPECT_EQ(stage.heard[0].kind, "music");
  EXPECT_EQ(stage.heard[0].name, "");
  run_for(1.0);
  EXPECT_FALSE(v->started());
  EXPECT_DOUBLE_EQ(v->t, 0.0);
  // Until now the card held the film at time 0 for a whole second of frames; removing it is what
  // lets the film start.
  card->free();
  run_for(0.5);
  EXPECT_TRUE(v->started());
  EXPECT_NEAR(v->t, 0.5 - 1.0 / 30.0, 1e-6);  // counting from the frame after the card went
  EXPECT_NE(v->picture(), nullptr);
}

TEST_F(IntroVideoTest, TheSkipButtonWakesAfterOneSecond) {
  auto v = make([] { return std::make_unique<FakeVideo>(-1); });
  stage.tree.root().add_child(v);
  const Rect r = IntroVideo::skip_rect(1280.0f);
  while (v->t < 0.9) stage.tree.frame(0.05);
  // The clock is near 0.9 here, before the button wakes at 1 s, so even a press in its centre is
  // ignored.
  stage.tree.press(r.center());
  EXPECT_FALSE(v->done);
  while (v->t < 1.05) stage.tree.frame(0.05);
  stage.tree.press({r.x - 17.0f, r.center().y});  // outside the 16 px margin
  EXPECT_FALSE(v->done);
  // The margin widens the rectangle on each side and is not a radius: this point lies 15 px out
  // both ways, about 21 px from the corner, and still counts.
  stage.tree.press({r.right() + 15.0f, r.bottom() + 15.0f});
  EXPECT_TRUE(v->done);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(v->player(), nullptr);  // stopped
  v->skip();
  EXPECT_EQ(finished, 1);
}

TEST_F(IntroVideoTest, ThePlayerEndsOrTheCapEndsTheFilm) {
  auto endless = make([] { return std::make_unique<FakeVideo>(-1); });
  stage.tree.root().add_child(endless);
  // A step of 0.25 is exact in binary, so the clock gathers no rounding error. It stays short of
  // the 60 s cap here, and the next second crosses it.
  run_for(59.5, 0.25);
  EXPECT_FALSE(endless->done);
  run_for(1.0, 0.25);
  EXPECT_TRUE(endless->done);
  // The cap is noticed on a frame, so the clock may stand up to one step of 0.25 beyond it.
  EXPECT_NEAR(endless->t, 60.0, 0.26);
  EXPECT_EQ(finished, 1);
  endless->free();

  auto shorter = make([] { return std::make_unique<FakeVideo>(45); });
  stage.tree.root().add_child(shorter);
  // The 45 pictures last 1.5 s: the film still runs after 1.4 s and has ended after 1.6 s.
  run_for(1.4);
  EXPECT_FALSE(shorter->done);
  run_for(0.2);
  EXPECT_TRUE(shorter->done);
  EXPECT_EQ(finished, 2);
}

TEST_F(IntroVideoTest, TheRecordedClipPlaysToItsEnd) {
  const fs::path clip = fs::path(QV_BINARY_DIR) / "film" / "intro_ar.ogv";
  ASSERT_TRUE(fs::exists(clip)) << "filmgen records it at build time";
  // The path is captured by value because the film keeps the opener and may call it after this
  // statement.
  auto v = make([clip] { return open_theora(clip); });
  stage.tree.root().add_child(v);
  run_for(1.0);
  ASSERT_NE(v->player(), nullptr);
  EXPECT_EQ(v->player()->width(), 640);
  EXPECT_FALSE(v->player()->frame().empty());
  // Frames go on to 2.5 s in all, but the film's clock must stop near 2.0, where the clip ends.
  run_for(1.5);
  EXPECT_TRUE(v->done);
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(v->t, 2.0, 0.1);
  EXPECT_EQ(stage.lines_tagged("VIDEO"), 0);
}

TEST_F(IntroVideoTest, ABrokenFileEndsTheFilmAtOnceWithOneLine) {
  const fs::path dir = fs::path(QV_BINARY_DIR) / "intro_video_test";
  fs::create_directories(dir);
  const fs::path clip = fs::path(QV_BINARY_DIR) / "film" / "intro_ar.ogv";
  std::ifstream in(clip, std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(in)), {});
  // Makes sure the clip is long enough for its first half to be a real broken file and not nearly
  // an empty one.
  ASSERT_GT(whole.size(), 4000u);
  std::string garbage(20000, '\0');
  // Mixes the index into scattered bytes without a random generator, so the garbage is the same on
  // every run; byte 1, for example, is 0x9E.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 2654435761u) >> 24);
  struct Case {
    const char* name;
    std::string bytes;
    bool write;
  };
  const Case cases[] = {{"missing", "", false},
                        {"empty", "", true},
                        {"truncated", whole.substr(0, whole.size() / 2), true},
                        {"garbage", garbage, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines are cleared for each case, whereas finished keeps counting and is compared with its
    // value before the case.
    stage.lines.clear();
    const fs::path p = dir / (std::string(c.name) + ".ogv");
    // A file left by an earlier run would otherwise turn the missing case into another one.
    fs::remove(p);
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the film opens the file.
    if (c.write) std::ofstream(p, std::ios::binary) << c.bytes;
    const int before = finished;
    auto v = make([p] { return open_theora(p); });
    stage.tree.root().add_child(v);
    run_for(3.0);
    EXPECT_TRUE(v->done);
    EXPECT_EQ(finished, before + 1);
    EXPECT_EQ(stage.lines_tagged("VIDEO"), 1);
    v->free();
  }
}

TEST_F(IntroVideoTest, AvailableOnlyWhenThePackagedFileExists) {
  const fs::path dir = fs::path(QV_BINARY_DIR) / "intro_video_assets";
  // Starts from an empty folder, since a clip left by an earlier run would make the first check
  // fail.
  fs::remove_all(dir);
  fs::create_directories(dir / "film");
  Ui::set_asset_dir(dir);
  EXPECT_FALSE(IntroVideo::available());
  T::set_lang("ar");
  // One byte is enough, because available() looks for the file and does not try to decode it.
  std::ofstream(dir / "film" / "intro_ar.ogv") << "x";
  EXPECT_TRUE(IntroVideo::available());
  T::set_lang("en");
  EXPECT_FALSE(IntroVideo::available()) << "the Arabic clip never stands in for the English one";
  // Language and asset folder are shared by all tests in the program, so both are put back; the
  // last check also needs them.
  T::set_lang("ar");
  Ui::set_asset_dir(QV_ASSET_DIR);
  // The build ships no video: a first start plays the 3D film.
  EXPECT_FALSE(IntroVideo::available());
}

TEST(IntroVideoBox, TheBoxIsSixteenByNineAndCentred) {
  // The window is wider than 16:9, so the height decides: 720 x 16 / 9 = 1280, and the spare 448
  // is split into 224 on each side. In the second case the width decides, and the spare 240 in
  // height gives 120 above.
  Rect wide = IntroVideo::box({1728.0f, 720.0f});
  EXPECT_FLOAT_EQ(wide.h, 720.0f);
  EXPECT_FLOAT_EQ(wide.w, 1280.0f);
  EXPECT_FLOAT_EQ(wide.x, 224.0f);
  Rect tall = IntroVideo::box({1280.0f, 960.0f});
  EXPECT_FLOAT_EQ(tall.w, 1280.0f);
  EXPECT_FLOAT_EQ(tall.h, 720.0f);
  EXPECT_FLOAT_EQ(tall.y, 120.0f);
}

}  // namespace
}  // namespace qv
