#pragma once
// The trail's numbers that both the run (sim/) and the player's progress
// (game/) read: stages, chapters, the daily curses, the raid stage, the
// starter fighters and the coin cap of a run's pay. Pure: no state.
#include <array>
#include <cstdint>
#include <string_view>

namespace qv {

class TrailRules {
 public:
  TrailRules() = delete;

  static constexpr int STAGES = 20;
  static constexpr int CHAPTERS = 3;
  static constexpr int RAID_STAGE = 12;
  // The fighters every player owns from the start; also the offer pool of a
  // run whose battle allows nobody.
  static constexpr std::array<std::string_view, 4> STARTERS = {"sayyaf", "rami", "tajir", "kashshaf"};
  static constexpr std::array<std::string_view, 5> CURSES = {"swarm", "swift_foes", "frail", "no_hearts",
                                                             "glass"};
  // Coins a run may pay per cleared stage, by chapter.
  static constexpr std::array<int, 3> COIN_CAP = {15, 25, 35};

  // Chapter outside 1..3 clamped; cleared stages clamped to 0..STAGES; a
  // daily run × 1.5 (truncated), then × 2 when doubled.
  static int64_t cap(int chapter, int cleared, bool doubled, bool daily);
  static bool is_curse(std::string_view id);
  static int chapter_of(int64_t c);
};

}  // namespace qv
