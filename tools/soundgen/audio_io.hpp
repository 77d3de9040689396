#pragma once
// Ogg Vorbis and WAV files for the sound generator.
#include <string>
#include <vector>

namespace qv::snd {

// Writes interleaved-free channels (1 or 2, equal length) at `rate` as Ogg
// Vorbis of VBR `quality` (-0.1 .. 1). The stream serial is fixed so the same
// samples give the same file. False when the file cannot be written.
bool write_ogg(const std::string& path, const std::vector<const std::vector<float>*>& channels, int rate,
               double quality);
// 16-bit PCM WAV, for listening tests.
bool write_wav(const std::string& path, const std::vector<const std::vector<float>*>& channels, int rate);
// Reads a mono 16-bit PCM WAV (as espeak-ng writes it); false on anything else.
bool read_wav_mono(const std::string& path, std::vector<float>& out, int& rate);

struct OggInfo {
  bool ok = false;
  int channels = 0;
  int rate = 0;
  double seconds = 0;
  double peak = 0;  // decoded, linear
  double rms = 0;
  double seam = 0;  // |last sample - first sample| over the channels, linear
};
OggInfo read_ogg_info(const std::string& path);
// Decodes a whole file to float channels.
bool read_ogg(const std::string& path, std::vector<std::vector<float>>& ch, int& rate);

}  // namespace qv::snd
