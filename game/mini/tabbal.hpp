#pragma once
// Drum beat: three rhythms, each faster, laid out over the round the same
// way every round and every day (its deal, the chart, asks no seed), what a
// struck note pays, and the most a round can score.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::mini::tabbal {

struct Rules {
  static constexpr double LEAD = 1.6;  // the first note's time
  static constexpr int PERFECT_POINTS = 10, GOOD_POINTS = 5;  // a note struck perfectly, or only well
  struct Rhythm {
    const char* name;
    const char* steps;  // D doum, T tak, . rest, eighth notes
    double bpm;
    double until;
  };
  static constexpr std::array<Rhythm, 3> RHYTHMS = {
      {{"maqsum", "DT.TD.T.", 100, 15.0}, {"baladi", "DD.TD.T.", 116, 30.0}, {"saidi", "DT.DD.T.", 132, 999.0}}};
};

// The chart of a round.
struct Deal {
  struct Note {
    double t;
    int lane;  // 0 doum, 1 tak
  };
  struct Section {
    double at;
    std::string name;
    bool faster;
  };
  std::vector<Note> notes;
  std::vector<double> ticks;  // the riq's beats
  std::vector<Section> sections;

  // The chart of a round of that length.
  static Deal of(double round_time);
};

int64_t bound(int64_t seed, int64_t count);

}  // namespace qv::mini::tabbal
