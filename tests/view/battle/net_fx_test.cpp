// The thrown net: its file reader against bad files, the ropes it strings,
// and a throw's flight, tents, hold and removal.
#include "view/battle/net_fx.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "tests/view/art/art_fixture.hpp"
#include "view/art/unit_view.hpp"

namespace qv {
namespace {

// Builds small NET1 files in memory, a 16-byte header of the magic and six 16-bit numbers with the
// low byte first, and has NetFile::parse accept or refuse them. The later tests use the file in
// the asset folder, which NetFx reads and shares between nets. There a net is thrown first and
// then moved on by tick in fixed steps, while the tests read its clock, points and tents. The
// fixture resets the shared data and the drawing switch before a test, since both outlive a single
// net.
std::string header(int s, int r, int f, int fps, int land) {
  std::string b = "NET1";
  for (int v : {s, r, f, fps, land, 0}) {
    b.push_back(char(v & 255));
    b.push_back(char((v >> 8) & 255));
  }
  return b;
}
// Adds a body of zeros, six bytes a point: the centre plus one point where a spoke meets a ring.
// With 16 spokes, 4 rings and 2 frames that is 2 * 65 * 6 = 780 bytes, 796 with the header, so
// dropping one byte cuts into the last point.
std::string file(int s, int r, int f, int fps, int land) {
  std::string b = header(s, r, f, fps, land);
  b.append(size_t(f) * size_t(1 + s * r) * 6, '\0');
  return b;
}

TEST(NetFile, BadFilesAreRefusedAndSoundOnesRead) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
  };
  std::string bad_magic = file(16, 4, 2, 30, 1);
  bad_magic[3] = '2';
  std::string truncated = file(16, 4, 2, 30, 1);
  truncated.pop_back();
  // The 257-spoke and 4097-frame files carry their full bodies (258 * 6 and 4097 * 12 bytes), so
  // they must be refused for the counts themselves, not for missing data. The 65535 case takes
  // header() with a short tail because file() would have to build the body, and 65535 * 65535
  // already overflows a 32-bit int.
  const Case cases[] = {
      {"empty", "", false},
      {"short", "NET1\x10\x00", false},
      {"bad magic", bad_magic, false},
      {"truncated", truncated, false},
      {"zero frames", file(16, 4, 0, 30, 0), false},
      {"zero fps", file(16, 4, 2, 0, 1), false},
      {"no spokes", file(0, 4, 2, 30, 1), false},
      {"huge spokes x rings", header(65535, 65535, 65535, 30, 1) + std::string(64, '\0'), false},
      {"257 spokes", file(257, 1, 1, 30, 0), false},
      {"4097 frames", header(1, 1, 4097, 30, 0) + std::string(4097 * 12, '\0'), false},
      {"sound", file(16, 4, 3, 30, 2), true},
      {"trailing bytes", file(16, 4, 3, 30, 2) + "xyz", true},
  };
  for (const Case& c : cases) EXPECT_EQ(NetFile::parse(c.bytes).has_value(), c.ok) << c.what;
  // A landing frame past the end does not refuse the file; it is pulled back to the last frame,
  // here 4 of 0 to 4.
  auto past = NetFile::parse(file(2, 1, 5, 30, 900));
  ASSERT_TRUE(past);
  EXPECT_EQ(past->landing, 4);
}

TEST(NetFile, PointsAreLittleEndianOverEightThousand) {
  NetFile f;
  f.spokes = 3;
  f.rings = 1;
  f.frames = 1;
  f.fps = 30;
  f.points = {{0, 0.5f, 0}, {1, 0, -1}, {-2.0f, 0.25f, 3.99f}, {0.001f, 0, 0}};
  auto back = NetFile::parse(f.encode());
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->points[1].x, 1.0f);
  EXPECT_FLOAT_EQ(back->points[1].z, -1.0f);
  EXPECT_FLOAT_EQ(back->points[2].x, -2.0f);
  // 3.99 * 8192 is 32686.08, not a whole number, so the value may come back up to one step off. It
  // also lies close to the signed 16-bit top, 32767.
  EXPECT_NEAR(back->points[2].z, 3.99f, 1.0f / 8192);
  std::string raw = f.encode();
  EXPECT_EQ(uint8_t(raw[16 + 6 + 0]), 0x00);  // 8192 = 0x2000, low byte first
  EXPECT_EQ(uint8_t(raw[16 + 6 + 1]), 0x20);
}

TEST(NetFile, SixteenSpokesAndFourRingsStringTheirRopes) {
  auto f = NetFile::parse(file(16, 4, 1, 30, 0));
  ASSERT_TRUE(f);
  int centre = 0, between = 0, around = 0, thick = 0;
  for (const auto& r : f->ropes) {
    // Point 0 is the centre and is tested first: a rope from it to point 16 would also differ by
    // 16 and pass for one running along a spoke.
    if (r.a == 0)
      ++centre;
    else if ((r.b - r.a) == 16)
      ++between;
    else
      ++around;
    thick += r.width > 0.07f;
  }
  EXPECT_EQ(centre, 4);
  EXPECT_EQ(between, 8 + 8 + 16);
  EXPECT_EQ(around, 64);
  EXPECT_EQ(thick, 16);
  // The outer ring starts at 1 + 3 * 16 = 49 and ends at 64, so the weights sit on every third
  // point of it.
  EXPECT_EQ(f->weights, (std::vector<int>{49, 52, 55, 58, 61, 64}));
}

class NetThrow : public art_test::ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    NetFx::reset_data();
    UnitView::fancy = true;
  }
};

TEST_F(NetThrow, TheGeneratedFileLandsAndTheHoldIsRaised) {
  const NetFile* f = NetFx::data();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->spokes, 16);
  EXPECT_EQ(f->rings, 4);
  EXPECT_EQ(f->fps, 30);
  EXPECT_GT(f->landing, 0);
  EXPECT_LE(f->frames - 1 - f->landing, 30);  // settles within a second
  float la = NetFx::lands_at();
  EXPECT_NEAR(la, 0.3f + float(f->landing) / 30.0f, 1e-6);
  NetFx net;
  ASSERT_TRUE(net.throw_net({0, 1.6f, -6}, 3, 0.2f, {}));
  // The 0.2 s asked for would end before the landing, so the hold is raised to 0.3 s past it. The
  // 3 s asked for below is long enough and stays as it is.
  EXPECT_NEAR(net.hold, la + 0.3f, 1e-6);
  EXPECT_EQ(net.ropes->multimesh->size(), 100u);
  EXPECT_EQ(net.weights->multimesh->size(), 6u);
  EXPECT_TRUE(net.ropes->cast_shadow);
  UnitView::fancy = false;
  NetFx plain;
  ASSERT_TRUE(plain.throw_net({0, 1.6f, -6}, 3, 3.0f, {}));
  EXPECT_FALSE(plain.ropes->cast_shadow);
  EXPECT_FALSE(plain.weights->cast_shadow);
  EXPECT_FLOAT_EQ(plain.hold, 3.0f);
}

TEST_F(NetThrow, EveryCutOrBentCopyOfTheFileReadsWholeOrNotAtAll) {
  std::ifstream in(Art::file(NetFx::PATH), std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 16u);
  for (size_t n = 0; n < good.size(); n += 7) {
    auto f = NetFile::parse(std::string_view(good).substr(0, n));
    if (f) {
      EXPECT_EQ(f->points.size(), size_t(f->frames) * size_t(f->count()));
    }
  }
  // Bends one header byte after the magic at a time. A smaller count may still parse, as trailing
  // bytes are allowed, so a file that reads must have a landing frame within its frames and a body
  // that fits the bytes present.
  for (size_t at = 4; at < 16; ++at)
    for (int v : {0, 1, 0x7F, 0xFF}) {
      std::string bent = good;
      bent[at] = char(v);
      auto f = NetFile::parse(bent);
      if (!f) continue;
      EXPECT_LT(f->landing, f->frames);
      EXPECT_LE(16 + uint64_t(f->frames) * uint64_t(f->count()) * 6, uint64_t(bent.size()));
    }
}

TEST_F(NetThrow, AMissingFileRefusesAndIsReadAgainLater) {
  Ui::set_asset_dir("/nonexistent");
  NetFx::reset_data();
  NetFx net;
  EXPECT_FALSE(net.throw_net({0, 1.6f, -6}, 3, 2, {}));
  EXPECT_FLOAT_EQ(NetFx::lands_at(), 0.3f);
  Ui::set_asset_dir(QV_ASSET_DIR);
  // No reset_data comes between the two throws, so a failed read must not be remembered, and a net
  // that was refused can be thrown again.
  EXPECT_TRUE(net.throw_net({0, 1.6f, -6}, 3, 2, {}));
  EXPECT_GT(NetFx::lands_at(), 0.3f);
}

TEST_F(NetThrow, AThrowFromAboveTiltsAboutX) {
  NetFx net;
  ASSERT_TRUE(net.throw_net({0, 6, 0}, 3, 2, {}));
  // At the start the net is tilted 0.9 rad about x: across the outer ring
  // the height follows z alone (a plane through the x axis), not x.
  const NetFile* f = NetFx::data();
  // Fits height against z by least squares over the 16 outer points. The slope should be tan(0.9),
  // about 1.26, with either sign. As x has no part in the fit, each point lying within 1e-3 of the
  // line shows that height does not depend on x.
  double sz = 0, sy = 0, szz = 0, szy = 0, n = 16;
  for (int j = 0; j < 16; ++j) {
    glm::vec3 p = net.pts[size_t(f->at(4, j))];
    sz += p.z, sy += p.y, szz += double(p.z) * p.z, szy += double(p.z) * p.y;
  }
  double slope = (n * szy - sz * sy) / (n * szz - sz * sz), icpt = (sy - slope * sz) / n;
  EXPECT_NEAR(std::abs(slope), std::tan(0.9), 0.05);
  for (int j = 0; j < 16; ++j) {
    glm::vec3 p = net.pts[size_t(f->at(4, j))];
    EXPECT_NEAR(p.y, icpt + slope * p.z, 1e-3) << j;
  }
}

TEST_F(NetThrow, TentsRiseOverTheCaughtAndSinkWhenTheyGo) {
  ActorUnit u;
  u.id = 1;
  u.def_id = "crate";
  u.team = -2;
  auto world = std::make_shared<Node3D>();
  auto view = UnitView::create(u, Color::white());
  world->add_child(view);
  auto net = std::make_shared<NetFx>();
  world->add_child(net);
  ASSERT_TRUE(net->throw_net({0, 1.6f, -8}, 3, 3, {view}));
  const float dt = 1.0f / 60.0f;
  while (net->clock < NetFx::lands_at() + 0.4f) net->tick(dt);
  float centre = net->pts[0].y;
  EXPECT_GT(centre, 0.5f * 0.9f * view->head_height);
  view->visible = false;
  for (int i = 0; i < 13; ++i) net->tick(dt);  // a little over 0.2 s
  EXPECT_LT(net->tents[0].presence, 0.01f);
  EXPECT_LT(net->pts[0].y, 0.1f);
}

TEST_F(NetThrow, ANeverSeenUnitRaisesNoTentAndTheNetRemovesItself) {
  ActorUnit u;
  u.def_id = "crate";
  auto view = UnitView::create(u, Color::white());
  view->visible = false;
  NetFx net;
  ASSERT_TRUE(net.throw_net({0, 1.6f, -8}, 3, 2, {view}));
  const float dt = 1.0f / 30.0f;
  int frames = 0;
  // The cap of 1000 steps, about 33 s, turns a net that never finishes into a failed assert
  // instead of a hang.
  while (!net.done && frames < 1000) {
    net.tick(dt);
    ++frames;
    if (net.clock > NetFx::lands_at() + 0.3f && !net.done) {
      EXPECT_FALSE(net.tents[0].seen);
      EXPECT_LT(net.pts[0].y, 0.1f);
    }
  }
  ASSERT_TRUE(net.done);
  EXPECT_GE(net.clock, net.hold + NetFx::BREAK);
  // One step earlier the clock was still short of the end, so done came on the first tick that
  // reached it.
  EXPECT_LT(net.clock - dt, net.hold + NetFx::BREAK);
}

}  // namespace
}  // namespace qv
