#pragma once
// The drum beat's chart: three rhythms, each faster, laid out over the round
// the same way every round and every day. The drum screen plays it and the
// backend counts its notes for the most a round can score.
#include <array>
#include <string>
#include <vector>

namespace qv {

struct DrumChart {
  static constexpr double LEAD = 1.6;  // the first note's time
  struct Rhythm {
    const char* name;
    const char* steps;  // D doum, T tak, . rest, eighth notes
    double bpm;
    double until;
  };
  static constexpr std::array<Rhythm, 3> RHYTHMS = {
      {{"maqsum", "DT.TD.T.", 100, 15.0}, {"baladi", "DD.TD.T.", 116, 30.0}, {"saidi", "DT.DD.T.", 132, 999.0}}};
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
  static DrumChart of(double round_time);
};

}  // namespace qv
