// Knock-out bursts and trails: what each style plans, the all-or-nothing
// emission, the reach, the sprays, and the preview icons.
#include "view/art/ko_fx.hpp"

#include <gtest/gtest.h>

#include "platform/gfx/recording_canvas.hpp"
#include "view/art/sparks.hpp"

namespace qv {
namespace {

// Glow count first, plain count second; the expected pairs below rely on that order.
std::pair<int, int> split(const std::vector<KoFx::Entry>& L) {
  int g = 0, p = 0;
  for (const auto& e : L) (e.glows ? g : p)++;
  return {g, p};
}

TEST(KoFx, BitsPerBurstLargeAndSmall) {
  struct Case {
    const char* id;
    int big_glow, big_plain, small_glow, small_plain;
  };
  // A small burst is not the large one times a single factor: k_gold goes from 11 glow bits to 6,
  // k_nt_stars from 11 to 5, and k_sand keeps its one.
  const Case cases[] = {
      {"k_sand", 1, 19, 1, 10},       {"k_gold", 11, 8, 6, 4},      {"k_cv_lantern", 8, 8, 4, 3},
      {"k_st_whirl", 1, 21, 1, 11},   {"k_nt_stars", 11, 9, 5, 5},  {"k_fire", 10, 12, 5, 6},
  };
  for (const Case& c : cases) {
    auto big = split(KoFx::recipe(c.id, {}, true));
    auto small = split(KoFx::recipe(c.id, {}, false));
    EXPECT_EQ(big, std::make_pair(c.big_glow, c.big_plain)) << c.id;
    EXPECT_EQ(small, std::make_pair(c.small_glow, c.small_plain)) << c.id;
  }
  // Burst and trail ids do not mix: each function returns an empty list for an id of the other
  // kind.
  EXPECT_TRUE(KoFx::recipe("r_dust", {}, true).empty());
  EXPECT_TRUE(KoFx::trail_bits("k_gold", {}, {1, 0}).empty());
}

TEST(KoFx, WidthsAreScaledOnceBySizeAndKind) {
  // k_sand's ring: 0.8 s -> 5.0 s, s = 1.2 large and 0.85 small.
  auto big = KoFx::recipe("k_sand", {}, true);
  auto small = KoFx::recipe("k_sand", {}, false);
  // 5 * 1.2 * 2 = 12 for the large ring and 5 * 0.85 * 1.6 = 6.8 for the small one. Applying
  // either factor twice would show up here.
  EXPECT_NEAR(big[0].to, 5.0f * 1.2f * 2.0f, 1e-4);
  EXPECT_NEAR(small[0].to, 5.0f * 0.85f * 1.6f, 1e-4);
  // r_nt_star's glint: 0.6 -> 0.15, life 0.5, hold 0.3; trails grow 2.6x,
  // live at most 0.5 s and hold at least 0.45.
  auto t = KoFx::trail_bits("r_nt_star", {}, {0, 1});
  EXPECT_NEAR(t[0].from, 0.6f * 2.6f, 1e-5);
  EXPECT_NEAR(t[0].life, 0.5f, 1e-6);
  EXPECT_NEAR(t[0].opt.hold, 0.45f, 1e-6);
  auto f = KoFx::trail_bits("r_flame", {}, {1, 0});
  ASSERT_EQ(f.size(), 2u);
  // The order of the entries is checked too: the plain bit comes before the glowing one.
  EXPECT_FALSE(f[0].glows);
  EXPECT_TRUE(f[1].glows);
  for (const auto& e : f) EXPECT_LE(e.life, 0.5f);
}

TEST(KoFx, PlayReachesFiftyMetresAndTrailsFortySix) {
  struct Case {
    float x;
    bool burst, trail;
  };
  // The distances bracket both limits: 46.1 is too far for a trail but not for a burst, and 51 is
  // too far for both.
  for (Case c : {Case{45.9f, true, true}, Case{46.1f, true, false}, Case{49, true, false}, Case{51, false, false}}) {
    Fx fx;
    KoFx::play(&fx, nullptr, {c.x, 0, 0}, "k_gold", true);
    EXPECT_EQ(fx.glow->n > 0, c.burst) << c.x;
    Fx tr;
    // The trail is placed along z and the burst along x, so both horizontal axes are covered.
    KoFx::trail(&tr, {0, 0, c.x}, {1, 0}, "r_dust");
    EXPECT_EQ(tr.dull->n > 0, c.trail) << c.x;
  }
  KoFx::play(nullptr, nullptr, {}, "k_gold", true);  // no layers: nothing at all
}

TEST(KoFx, ABurstWithoutRoomIsRefusedWholeWithItsSparks) {
  Fx fx;
  Sparks sp;
  // 290 glow bits plus the 11 of a large k_gold make 301, one more than room() allows. The plain
  // layer is empty and could take its 8, but neither they nor the sparks may appear, since half a
  // burst would look broken.
  for (int i = 0; i < 290; ++i) fx.bit(true, Fx::GLOW, {}, {}, 5, 1, 1, Fx::PALE);
  KoFx::play(&fx, &sp, {}, "k_gold", true);
  EXPECT_EQ(fx.glow->n, 290);
  EXPECT_EQ(fx.dull->n, 0);
  EXPECT_EQ(sp.n, 0);
  Fx ok;
  KoFx::play(&ok, &sp, {}, "k_gold", true);
  EXPECT_EQ(ok.glow->n, 11);
  // The same Sparks pool is used throughout, so these counts add up: 10 for a large k_gold, then 4
  // more for a small k_sand.
  EXPECT_EQ(sp.n, 10);
  KoFx::play(&ok, &sp, {}, "k_sand", false);
  EXPECT_EQ(sp.n, 14);
  KoFx::play(&ok, &sp, {}, "k_fire", true);
  EXPECT_EQ(sp.n, 14);  // no spray of its own

  // A trail with no glow bits is still refused by a full glow layer.
  Fx busy;
  // At 301 the glow layer is already over its limit, so even a request for zero more bits fails.
  // This is why a purely plain trail is refused as well, and so is an empty list.
  for (int i = 0; i < 301; ++i) busy.bit(true, Fx::GLOW, {}, {}, 5, 1, 1, Fx::PALE);
  KoFx::trail(&busy, {}, {1, 0}, "r_dust");
  EXPECT_EQ(busy.dull->n, 0);
  EXPECT_FALSE(KoFx::_make(busy, {}));
}

TEST(KoFx, ATrailWithoutDirectionHasNoDriftOrJitter) {
  // A zero direction cannot be normalised, so the velocity has to come out as plain zeros and the
  // position exactly as given.
  auto L = KoFx::trail_bits("r_dust", {3, 0, 4}, {0, 0});
  ASSERT_EQ(L.size(), 2u);
  EXPECT_FLOAT_EQ(L[0].at.x, 3.0f);
  EXPECT_FLOAT_EQ(L[0].at.z, 4.0f);
  EXPECT_FLOAT_EQ(L[0].vel.x, 0.0f);
  EXPECT_FLOAT_EQ(L[0].vel.z, 0.0f);
  // Moving along +y of the plane: the dust drifts back along -z.
  auto M = KoFx::trail_bits("r_dust", {}, {0, 2});
  EXPECT_NEAR(M[0].vel.z, -1.2f, 1e-5);
}

TEST(KoFx, StillMomentsAndTints) {
  struct Case {
    const char* id;
    float still;
  };
  // Ids that are not bursts share 1.2 s, which is phase 0.75 of the 1.6 s icon loop.
  for (Case c : {Case{"k_sand", 0.55f}, Case{"k_gold", 0.5f}, Case{"k_cv_lantern", 0.4f}, Case{"k_st_whirl", 0.4f},
                 Case{"k_nt_stars", 0.6f}, Case{"k_fire", 0.72f}, Case{"r_flame", 1.2f}, Case{"t_anything", 1.2f}})
    EXPECT_FLOAT_EQ(KoFx::still(c.id), c.still) << c.id;
  EXPECT_EQ(KoFx::tint_of("r_flame").to_rgba32(), Color::rgb(0xFF7A3A).to_rgba32());
  // A burst has no tint of its own and gives fully transparent black.
  EXPECT_EQ(KoFx::tint_of("k_gold").to_rgba32(), 0u);
}

std::vector<DrawItem> draw(std::string_view id, float t) {
  RecordingCanvas c;
  KoFx::icon(c, {100, 100}, 40, id, t);
  return c.items();
}

// Kinds and colours must match exactly, but positions may differ by 0.05, because adding 1.6 to a
// float time does not give back quite the same phase. The sizes of the bounds are not compared.
bool same(const std::vector<DrawItem>& a, const std::vector<DrawItem>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].color.to_rgba32() != b[i].color.to_rgba32()) return false;
    if (std::abs(a[i].bounds.x - b[i].bounds.x) > 0.05f || std::abs(a[i].bounds.y - b[i].bounds.y) > 0.05f) return false;
  }
  return true;
}

TEST(KoFxIcon, LoopsEveryLoopAndNothingForOtherIds) {
  std::vector<std::string_view> ids(KoFx::KOS.begin(), KoFx::KOS.end());
  ids.insert(ids.end(), KoFx::TRAILS.begin(), KoFx::TRAILS.end());
  for (auto id : ids) {
    for (float t : {0.1f, 0.7f, 1.3f}) {
      auto a = draw(id, t);
      EXPECT_FALSE(a.empty()) << id << " " << t;
      EXPECT_TRUE(same(a, draw(id, t + 1.6f))) << id << " " << t;
      // Here the time is negative for every t tested, such as 0.1 - 1.6 = -1.5, so the phase must
      // wrap upwards; a bare fmod would keep the minus sign.
      EXPECT_TRUE(same(a, draw(id, t - 1.6f))) << id << " " << t;
      EXPECT_TRUE(same(a, draw(id, t))) << id;
    }
    // Without this, an icon that never moved would pass all the loop checks above.
    EXPECT_FALSE(same(draw(id, 0.3f), draw(id, 0.9f))) << id;
  }
  EXPECT_TRUE(draw("", 0.5f).empty());
  EXPECT_TRUE(draw("f_gold_frame", 0.5f).empty());
  EXPECT_TRUE(draw("t_champion", 0.5f).empty());
  EXPECT_EQ(KoFx::seed("k_gold"), KoFx::seed("k_gold"));
  // The seed has to be repeatable, or the same icon would differ from one draw to the next.
  EXPECT_LT(KoFx::seed("k_gold"), 997);
}

TEST(KoFxIcon, StillMomentsShowTheBurstAndTheTrailItsMarks) {
  // k_fire at its still moment is past the rocket: the star, ring and 14 sparks.
  auto fire = draw("k_fire", KoFx::still("k_fire"));
  int discs = 0;
  // Only the sparks are recorded as circles, so the count leaves out the star and the ring.
  for (const auto& it : fire) discs += it.kind == DrawItem::Kind::Circle;
  EXPECT_EQ(discs, 14);
  // A trail at phase 0.75 leaves all 14 marks behind the ball.
  auto sand = draw("r_st_sand", KoFx::still("r_st_sand"));
  discs = 0;
  for (const auto& it : sand) discs += it.kind == DrawItem::Kind::Circle;
  EXPECT_EQ(discs, 14 + 2);
  // Phase 0.1 of the loop: only 3 marks have been left so far. The 2 added in both counts are
  // circles that are not marks.
  auto early = draw("r_st_sand", 0.1f * 1.6f);
  discs = 0;
  for (const auto& it : early) discs += it.kind == DrawItem::Kind::Circle;
  EXPECT_EQ(discs, 3 + 2);
}

}  // namespace
}  // namespace qv
