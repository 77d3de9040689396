// The flood map tools' plain parts on the real map: the plan's keys and
// layout, the report, the review views and the film's camera legs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/pictures/wadi.hpp"

namespace qv {
namespace {

namespace wadi = pics::wadi;

// The keys are compared as an ordered list, so plan() must write them in this order and p.items()
// must give them back unsorted. A key added, dropped or moved in plan() fails here until the list
// follows.
TEST(WadiPlan, EveryKeyInOrderWithOneBlankPerLevel) {
  const MapData m = wadi::build();
  const Json p = wadi::plan(m);
  const std::vector<std::string> keys = {"half", "bound", "len",  "top",     "foot",   "ring",   "moat",
                                         "isle", "w",     "pool", "dam",     "sink",   "winches", "flow",
                                         "bridges", "things", "fields", "reeds", "quicksand"};
  std::vector<std::string> got;
  for (const auto& [k, v] : p.items()) got.push_back(k);
  EXPECT_EQ(got, keys);
  EXPECT_EQ(p["dam"], MapData::WADI_DAM);
  EXPECT_EQ(p["sink"], Json::array({0.0, 94.5}));
  EXPECT_EQ(p["winches"].size(), MapData::WINCHES.size());
  ASSERT_EQ(p["flow"].size(), m.flow.size());
  ASSERT_FALSE(m.flow.empty());
  // Segments in course order, each with its six keys.
  const Json& first = p["flow"][0];
  EXPECT_EQ(first.size(), 6u);
  EXPECT_EQ(first["d"], 0.0);
  // Once one segment sets the flag it stays set, so this asks for at least one ring segment and
  // does not fix which ones.
  bool ring = false;
  for (const Json& s : p["flow"]) ring = ring || s["ring"].get<bool>();
  EXPECT_TRUE(ring) << "the island ring's segments are marked";
  for (const Json& t : p["things"]) {
    const std::string k = t["kind"];
    EXPECT_TRUE(k == "aqueduct" || k == "cistern" || k == "noria" || k == "plaza" || k == "island" || k == "dam") << k;
  }
  EXPECT_EQ(p["bridges"].size(), m.bridges.size());
  for (const Json& z : p["reeds"]) EXPECT_EQ(z.size(), 4u);

  const std::string text = wadi::plan_text(m);
  // rfind with start 0 can match only at the front, so a result of 0 means the text starts with
  // this.
  EXPECT_EQ(text.rfind("{\n \"half\": ", 0), 0u) << text.substr(0, 40);
  // Traced by depth: a key has one blank before it, an inner bracket two and the numbers inside it
  // three. The number also keeps its decimal, -15.0 and not -15.
  EXPECT_NE(text.find("\n  [\n   -15.0,"), std::string::npos) << "one blank more per level";
  EXPECT_EQ(text.back(), '\n');
}

TEST(WadiPlan, TheReportOpensWithTheCourseAndClosesWithTheUnreachable) {
  MapData m = wadi::build();
  const std::vector<std::string> lines = wadi::report(m);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front().rfind("wadi: flow ", 0), 0u) << lines.front();
  EXPECT_NE(lines.front().find(std::to_string(m.flow.size()) + " runs"), std::string::npos) << lines.front();
  EXPECT_NE(lines.front().find(std::to_string(m.spawns.size()) + " spawns"), std::string::npos);
  EXPECT_EQ(lines.back().rfind("unreachable: ", 0), 0u) << lines.back();
  // The counts come from the map itself, so the test holds when the map gains a bridge. The labels
  // and the double blanks between them are fixed text.
  EXPECT_NE(lines.back().find("  bridges " + std::to_string(m.bridges.size()) + "  caches sluice"), std::string::npos)
      << lines.back();
}

TEST(WadiShots, FourteenViewsAndTheNamedOnes) {
  const auto& all = wadi::views();
  ASSERT_EQ(all.size(), 14u);
  EXPECT_EQ(all.front().name, "top");
  // A view straight down cannot use +y as its up, since up would lie along the line of sight and
  // leave the picture's turn undefined.
  EXPECT_EQ(all.front().up(), glm::vec3(0, 0, -1)) << "the top view looks with -z up";
  for (size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i].up(), glm::vec3(0, 1, 0)) << all[i].name;
  // Before the warning or after the release, by the flood's time.
  EXPECT_DOUBLE_EQ(all[1].time, wadi::SHOT_FLOOD_AT + 3.2);
  EXPECT_DOUBLE_EQ(all[2].time, wadi::SHOT_FLOOD_AT - 20);

  // An empty choice means every view, while a choice of unknown names gives none. Unknown names
  // are dropped without spoiling the known ones beside them.
  EXPECT_EQ(wadi::chosen({}).size(), 14u);
  const auto one = wadi::chosen({"dam_open", "nowhere"});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].name, "dam_open");
  EXPECT_TRUE(wadi::chosen({"nowhere"}).empty());
  // Table order, not the order named.
  const auto two = wadi::chosen({"sink", "hero"});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].name, "hero");
  EXPECT_EQ(wadi::shot_file("sink"), "wadi_sink.png");
}

TEST(WadiFilm, TheCameraAtTheStartOfEachLeg) {
  const MapData m = wadi::build();
  struct Case {
    double t;
    glm::vec3 eye, target;
  };
  // 8 s: the flood front is 48 m down, the eye 4 m behind it.
  const Vec2 p8 = m.flow_point(44.0, 1.0);
  // The map's flat y is the world's z, and the point is put at height 0 before the eye and target
  // offsets are added.
  const glm::vec3 at8(float(p8.x), 0.0f, float(p8.y));
  const Case cases[] = {
      {0.0, {0, 70, 150}, {0, 0, 20}},
      {4.0, {22, 24, -62}, {0, 4, -96}},
      {8.0, at8 + glm::vec3(-6, 15, -16), at8 + glm::vec3(0, 0, 6)},
      {12.5, {-24, 30, 30}, {0, 0, 0}},
      {17.0, {22, 26, 30}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const wadi::Camera cam = wadi::film_camera(m, c.t);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(cam.eye[i], c.eye[i], 1e-4);
      EXPECT_NEAR(cam.target[i], c.target[i], 1e-4);
    }
  }
  // Half-way through the first leg the ease is at one half.
  const wadi::Camera mid = wadi::film_camera(m, 2.0);
  EXPECT_NEAR(mid.eye.y, 58.0f, 1e-4);
  EXPECT_EQ(wadi::film_sound("warn"), "dam_horn");
  EXPECT_EQ(wadi::film_sound("open"), "flood_burst");
  EXPECT_EQ(wadi::film_sound("left"), "");
  EXPECT_EQ(wadi::film_sound(""), "");
}

}  // namespace
}  // namespace qv
