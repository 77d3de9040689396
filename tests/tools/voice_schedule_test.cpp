// The voice mix preview's schedule: a beat per quarter second of a line, a
// "hit" on each but for the win line, and one beat for a very short line.
#include <gtest/gtest.h>

#include "tools/voice_mix_preview/voice_schedule.hpp"

namespace qv {
namespace {

TEST(VoiceSchedule, BeatsFollowTheLinesLength) {
  struct Case {
    const char* line;
    double length;
    size_t beats;
    bool hits;
  };
  const Case cases[] = {
      {"lead", 0.2, 1, true},         // shorter than a beat: one wait, one hit
      {"unit_tabbal", 0.25, 1, true},  // exactly one beat
      {"unit_hakeem", 1.3, 6, true},
      {"win", 1.3, 6, false},  // the win line is heard with its own sound alone
  };
  for (const Case& c : cases) {
    const std::vector<voice_qc::Beat> b = voice_qc::beats(c.line, c.length);
    ASSERT_EQ(b.size(), c.beats + 1) << c.line;
    for (size_t i = 0; i < c.beats; ++i) {
      EXPECT_DOUBLE_EQ(b[i].wait, voice_qc::BEAT) << c.line;
      EXPECT_EQ(b[i].hit, c.hits) << c.line;
    }
    EXPECT_DOUBLE_EQ(b.back().wait, voice_qc::TAIL);
    EXPECT_FALSE(b.back().hit);
  }
  EXPECT_EQ(voice_qc::effect_of("win").name, "win");
  EXPECT_EQ(voice_qc::effect_of("unit_hakeem").name, "heal");
  EXPECT_EQ(voice_qc::effect_of("lead").db, -6.0f);
}

}  // namespace
}  // namespace qv
