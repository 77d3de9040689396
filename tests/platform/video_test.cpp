// The Theora writer and decoder: a clip read back whole on the frame clock,
// the bounded work per call, and every kind of broken input ending the film
// with one "VIDEO" line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "platform/video/video.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Frame f: a colour per quarter of the picture that moves with f.
Image pattern(int w, int h, int f) {
  Image img(w, h, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      bool right = x >= w / 2, low = y >= h / 2;
      p[0] = right ? 220 : 30;
      p[1] = low ? 200 : 40;
      p[2] = uint8_t(std::min(255, 60 + f * 10));
      p[3] = 255;
    }
  return img;
}

std::vector<uint8_t> bytes_of(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

class Video : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder per test: ctest runs the cases at once, and they write the same clip names.
    dir = fs::path(QV_BINARY_DIR) / "video_test" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override { log::set_sink({}); }

  fs::path clip(int w, int h, int frames, int fps = 30, const std::string& name = "clip.ogv") {
    fs::path p = dir / name;
    TheoraWriter wr;
    EXPECT_TRUE(wr.open(p, w, h, fps, 40));
    for (int f = 0; f < frames; ++f) EXPECT_TRUE(wr.add(pattern(w, h, f)));
    EXPECT_TRUE(wr.finish());
    return p;
  }
  int video_lines() const {
    int n = 0;
    for (auto& l : lines) n += l.rfind("VIDEO", 0) == 0;
    return n;
  }

  fs::path dir;
  std::vector<std::string> lines;
};

TEST_F(Video, AClipReadsBackOnTheFrameClockAndEndsCleanly) {
  // 100 x 60 is not a multiple of 16: the frame is padded, the picture is not.
  auto d = open_theora(clip(100, 60, 20));
  ASSERT_FALSE(d->ended()) << d->error();
  EXPECT_EQ(d->width(), 100);
  EXPECT_EQ(d->height(), 60);
  EXPECT_DOUBLE_EQ(d->fps(), 30.0);
  EXPECT_TRUE(d->frame().empty());

  ASSERT_TRUE(d->advance(0.0));
  EXPECT_DOUBLE_EQ(d->frame_time(), 0.0);
  EXPECT_FALSE(d->advance(0.02));  // the next picture is due at 1/30 s
  ASSERT_TRUE(d->advance(0.1));    // frames 1..3 decoded, the last one shown
  EXPECT_EQ(d->frames_decoded(), 4);
  EXPECT_NEAR(d->frame_time(), 3.0 / 30.0, 1e-9);

  // The colours come back close to what went in, each quarter its own.
  const Image& img = d->frame();
  ASSERT_EQ(img.width, 100);
  const uint8_t* tl = img.at(10, 10);
  const uint8_t* br = img.at(90, 50);
  EXPECT_NEAR(tl[0], 30, 14);
  EXPECT_NEAR(tl[1], 40, 14);
  EXPECT_NEAR(br[0], 220, 14);
  EXPECT_NEAR(br[1], 200, 14);
  EXPECT_NEAR(br[2], 90, 16);

  for (int i = 0; i < 100 && !d->ended(); ++i) d->advance(1.0 + i);
  EXPECT_TRUE(d->ended());
  EXPECT_EQ(d->error(), "");
  EXPECT_EQ(d->frames_decoded(), 20);
  EXPECT_EQ(video_lines(), 0);
}

TEST_F(Video, OneCallDecodesABoundedNumberOfFrames) {
  TheoraLimits lim;
  lim.frames_per_call = 3;
  auto d = open_theora(clip(64, 48, 30), lim);
  ASSERT_TRUE(d->advance(100.0));  // far behind the clock: still three at most
  EXPECT_EQ(d->frames_decoded(), 3);
  d->advance(100.0);
  EXPECT_EQ(d->frames_decoded(), 6);
  // Bytes read per call are bounded too: a tiny budget only delays pictures.
  TheoraLimits slow;
  slow.read_per_call = 64;
  auto s = open_theora(dir / "clip.ogv", slow);
  int calls = 0;
  while (!s->ended() && calls < 100000) s->advance(double(++calls));
  EXPECT_TRUE(s->ended());
  EXPECT_EQ(s->error(), "");
  EXPECT_EQ(s->frames_decoded(), 30);
}

TEST_F(Video, BrokenInputEndsTheFilmWithOneLine) {
  fs::path good = clip(64, 48, 12, 30, "good.ogv");
  std::vector<uint8_t> all = bytes_of(good);
  ASSERT_GT(all.size(), 2000u);
  std::vector<uint8_t> garbage(40000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t((i * 7919u) >> 3);
  std::vector<uint8_t> flipped = all;
  for (size_t i = flipped.size() / 2; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
  std::vector<uint8_t> headless(all.begin() + 200, all.end());

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool missing;
  };
  const Case cases[] = {
      {"missing", {}, true},
      {"empty", {}, false},
      {"headers only", std::vector<uint8_t>(all.begin(), all.begin() + 120), false},
      {"truncated", std::vector<uint8_t>(all.begin(), all.begin() + long(all.size() * 2 / 3)), false},
      {"garbage", garbage, false},
      {"damaged", flipped, false},
      {"no start", headless, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    fs::path p = dir / (std::string("broken_") + c.name + ".ogv");
    fs::remove(p);
    if (!c.missing) std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                             std::streamsize(c.bytes.size()));
    auto d = open_theora(p);
    for (int i = 0; i < 200 && !d->ended(); ++i) d->advance(i / 30.0);
    EXPECT_TRUE(d->ended());
    EXPECT_NE(d->error(), "");
    EXPECT_EQ(video_lines(), 1);
    // The line says what broke, not the format's placeholders.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(d->error() + "; the film ends"), std::string::npos) << lines.back();
    EXPECT_FALSE(d->advance(99.0));
  }
}

TEST_F(Video, PicturesOverTheSizeLimitAreRefused) {
  struct Case {
    const char* what;
    int max_side;
    int64_t max_pixels;
  };
  // 64×48 is coded as a 64×48 frame: too wide for a side of 32, too large for 3,000 pixels.
  for (const Case c : {Case{"side", 32, TheoraLimits{}.max_pixels}, Case{"area", 4096, 3000}}) {
    SCOPED_TRACE(c.what);
    TheoraLimits lim;
    lim.max_side = c.max_side;
    lim.max_pixels = c.max_pixels;
    const int before = video_lines();
    auto d = theora_from_bytes(bytes_of(clip(64, 48, 2)), lim);
    EXPECT_TRUE(d->ended());
    EXPECT_EQ(video_lines(), before + 1);
    EXPECT_EQ(d->width(), 0);
  }
}

TEST_F(Video, TheWriterRefusesBadArguments) {
  TheoraWriter w;
  EXPECT_FALSE(w.open(dir / "odd.ogv", 63, 48, 30));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("can't write 63x48 at 30 fps"), std::string::npos) << lines.back();
  EXPECT_FALSE(w.open(dir / "zero.ogv", 64, 48, 0));
  EXPECT_FALSE(w.add(pattern(64, 48, 0)));  // not open
  ASSERT_TRUE(w.open(dir / "size.ogv", 64, 48, 30));
  EXPECT_FALSE(w.add(pattern(32, 32, 0)));
  EXPECT_FALSE(w.finish());  // no frames: nothing written
  EXPECT_FALSE(fs::exists(dir / "size.ogv"));
}

}  // namespace
}  // namespace qv
