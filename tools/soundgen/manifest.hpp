#pragma once
// The shipped sound set: every effect, loop, music track, chant stem and voice
// line the game loads by path. The generator makes exactly these files and
// `soundgen --check` verifies them.
#include <string>
#include <vector>

namespace qv::snd {

enum class Kind { Effect, Loop, Music, Ambience, Chant, Voice };

struct EffectName {
  const char* name;
  int variants;  // files <name>_1 .. _n; 0 means the single file <name>.ogg (loops)
};

struct VoiceLine {
  std::string line;
  int count;  // recorded variants, _1 .. _count in each language
};

struct Asset {
  std::string path;  // relative to the asset folder, with extension
  Kind kind;
  double min_s, max_s;  // plausible length
  int channels;
};

const std::vector<EffectName>& effect_names();
const std::vector<std::string>& music_tracks();   // looping tracks, melodic
const std::vector<std::string>& ambience_tracks();  // looping nature beds
const std::vector<std::string>& chant_stems();
const std::vector<std::string>& fighter_ids();
const std::vector<VoiceLine>& voice_lines();
// Every file, derived from the tables above.
std::vector<Asset> all_assets();

}  // namespace qv::snd
