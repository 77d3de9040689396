// voice_mix_preview: the chosen voice lines played through the game's own
// sound service over battle music and effects, with an in-game line's
// ducking, the master bus recorded into "in-context.wav" and the moments the
// lines start into "in-context-timeline.json". No device: the loop steps a
// fixed frame and the mixer renders exactly that frame's samples, so the
// timeline follows the audio clock.
//   voice_mix_preview [--assets=<dir>] [--out=<dir>]   (default <build>/voice-qc)
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/args.hpp"
#include "core/files.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "platform/audio/mixer.hpp"
#include "tools/voice_mix_preview/voice_schedule.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"

using namespace qv;
namespace fs = std::filesystem;

namespace {

constexpr double DT = 1.0 / 60.0;

struct Recorder {
  std::vector<int16_t> samples;  // stereo, interleaved
  std::vector<int16_t> chunk;
  double carry = 0;
  bool on = false;
  int rate = 48000;
  double seconds() const { return double(samples.size() / 2) / rate; }
};

// One frame of the sound service and exactly its samples.
void step(Recorder& rec) {
  if (Sfx::SfxNode* n = Sfx::node()) {
    n->enter();
    n->process(DT);
  }
  rec.carry += DT * rec.rate;
  const int frames = int(rec.carry);
  rec.carry -= frames;
  rec.chunk.resize(size_t(frames) * 2);
  Sfx::mixer().render_s16(rec.chunk.data(), frames);
  if (rec.on) rec.samples.insert(rec.samples.end(), rec.chunk.begin(), rec.chunk.end());
}

void wait(Recorder& rec, double seconds) {
  for (double t = 0; t < seconds - 1e-9; t += DT) step(rec);
}

void put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}
void put32(std::string& s, uint32_t v) {
  put16(s, uint16_t(v & 0xFFFF));
  put16(s, uint16_t(v >> 16));
}

std::string wav(const std::vector<int16_t>& samples, int rate) {
  const uint32_t bytes = uint32_t(samples.size() * 2);
  std::string s = "RIFF";
  put32(s, 36 + bytes);
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, 2);
  put32(s, uint32_t(rate));
  put32(s, uint32_t(rate) * 4);
  put16(s, 4);
  put16(s, 16);
  s += "data";
  put32(s, bytes);
  for (int16_t v : samples) put16(s, uint16_t(v));
  return s;
}

int stop(const std::string& why) {
  std::printf("%s\n", why.c_str());
  std::fflush(stdout);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  const fs::path exe = fs::absolute(argv[0]).lexically_normal();
  // The program sits in <build>/tools/voice_mix_preview.
  const fs::path build = exe.parent_path().parent_path().parent_path();
  Ui::set_asset_dir(args.get("assets", (build / "assets").string()));
  const fs::path out = fs::absolute(args.get("out", (build / "voice-qc").string())).lexically_normal();
  const fs::path sel_path = out / "selection.json";

  // 1. The selection: every line named, each with its "audio".
  const std::optional<std::string> text = files::read_text(sel_path);
  bool parsed = false;
  const Json sel = text ? json_parse(*text, &parsed) : Json();
  if (!parsed || !sel.is_object()) return stop("Cannot read the voice selection: " + sel_path.string());
  std::vector<std::string> audio;
  for (std::string_view line : voice_qc::LINES) {
    const auto it = sel.find(std::string(line));
    if (it == sel.end() || !it->is_object() || json_str(*it, "audio").empty())
      return stop("The voice selection names no audio for \"" + std::string(line) + "\": " + sel_path.string());
    audio.push_back(json_str(*it, "audio"));
  }
  Sfx::enabled = Sfx::music_enabled = true;
  Sfx::_host();
  Recorder rec;
  rec.rate = Sfx::mixer().rate();
  step(rec);
  // 2. Recording from here.
  rec.on = true;
  Json timeline = Json::array();
  for (size_t i = 0; i < audio.size(); ++i) {
    const std::string_view line = voice_qc::LINES[i];
    Sfx::music(line == "win" ? "" : "battle");
    wait(rec, voice_qc::LEAD_IN);
    const ClipPtr clip = AudioClip::load(audio[i]);
    if (!clip) return stop("Cannot load selected voice: " + audio[i]);
    const double length = clip->duration();
    timeline.push_back(Json{{"line", std::string(line)}, {"start_s", rec.seconds()}, {"duration_s", length},
                            {"audio", audio[i]}});
    const voice_qc::Effect fx = voice_qc::effect_of(line);
    Sfx::play(fx.name, fx.db, 0.0);
    Sfx::_host().say(clip);
    Sfx::duck(length + voice_qc::DUCK_TAIL, voice_qc::DUCK_DB);
    for (const voice_qc::Beat& b : voice_qc::beats(line, length)) {
      wait(rec, b.wait);
      if (b.hit) Sfx::play("hit", voice_qc::HIT_DB, 0.0);
    }
  }
  // 4.
  rec.on = false;
  if (rec.samples.size() * 2 <= 44100) return stop("Audio capture produced no samples");
  // 5. Written only now that the recording is whole.
  std::error_code ec;
  fs::create_directories(out, ec);
  const fs::path wav_path = out / "in-context.wav";
  if (!files::atomic_write(wav_path, wav(rec.samples, rec.rate))) return stop("Cannot save runtime mix");
  if (!files::atomic_write(out / "in-context-timeline.json", timeline.dump(1, '\t') + "\n"))
    return stop("Cannot save runtime mix");
  std::printf("Runtime mix saved: %s\n", wav_path.string().c_str());
  std::fflush(stdout);
  // 6.
  Sfx::music("");
  Sfx::reset_for_tests();
  return 0;
}
