// soundgen: makes every sound the game loads by path (effects, loops, music,
// ambiences, chant stems, voice lines) from code, into an asset folder.
//
//   soundgen --out=<asset dir> [--jobs=N] [--only=<text>] [--wav=<dir>] [--espeak=<program>] [--stamp=<file>]
//   soundgen --check=<asset dir> [--verbose]   verify every file of the set
//   soundgen --list                 print the set
//   soundgen --words                print the voice script
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "core/args.hpp"
#include "core/hash.hpp"
#include "tools/soundgen/audio_io.hpp"
#include "tools/soundgen/manifest.hpp"
#include "tools/soundgen/music.hpp"
#include "tools/soundgen/sfx.hpp"
#include "tools/soundgen/voice.hpp"

namespace fs = std::filesystem;
using namespace qv::snd;

namespace {

// The "?" after the switch is reached only by a value that is not one of the six kinds. The names
// are for --list, which pads them to eight columns.
const char* kind_name(Kind k) {
  switch (k) {
    case Kind::Effect: return "effect";
    case Kind::Loop: return "loop";
    case Kind::Music: return "music";
    case Kind::Ambience: return "ambience";
    case Kind::Chant: return "chant";
    case Kind::Voice: return "voice";
  }
  return "?";
}

// "sfx/hit_3.ogg" -> name "hit", variant 3; "sfx/winch.ogg" -> "winch", 0.
void split_effect(const std::string& path, std::string& name, int& variant) {
  // stem() drops the folder and the extension, so "sfx/hit_3.ogg" is matched as "hit_3". If no
  // table entry fits, name stays the whole stem and variant stays 0.
  std::string stem = fs::path(path).stem().string();
  variant = 0;
  name = stem;
  for (const auto& e : effect_names()) {
    // Loops must match the whole stem, so "winch_done_1" is not taken for the loop "winch".
    if (e.variants == 0 && stem == e.name) return;
    std::string n = e.name;
    if (e.variants > 0 && stem.size() > n.size() + 1 && stem.compare(0, n.size(), n) == 0 && stem[n.size()] == '_') {
      std::string rest = stem.substr(n.size() + 1);
      // The digits test tells apart names that begin alike, whatever their order in the table.
      // "arena_snare_set_1" tried against "arena_snare" leaves "set_1", which is refused; against
      // "arena_snare_set" it leaves "1", so the variant is 1.
      if (!rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos) {
        name = n;
        variant = std::stoi(rest);
        return;
      }
    }
  }
}

// "voice/el_en/win_2.ogg" -> line "win", k 2, lang "en".
void split_voice(const std::string& path, std::string& line, int& k, std::string& lang) {
  // The language comes from the folder alone: el_en means English and any other folder is read as
  // Arabic.
  fs::path p(path);
  lang = p.parent_path().filename() == "el_en" ? "en" : "ar";
  std::string stem = p.stem().string();
  // The split is at the last underscore because line names contain underscores themselves:
  // "event_gem_rain_2" gives "event_gem_rain" and 2. stoi needs digits after it, which all_assets
  // puts at the end of each voice path.
  auto us = stem.rfind('_');
  line = stem.substr(0, us);
  k = std::stoi(stem.substr(us + 1));
}

// The seed depends on the path alone, not on the thread, the table order or --only, so one sound
// can be made again by itself from the same seed. Renaming a file therefore gives it a new seed
// too.
uint64_t seed_of(const std::string& path) { return qv::hash_record({std::string_view("soundgen"), std::string_view(path)}); }

// Encodes into a neighbouring ".part" file and renames it over the target once the encoder has
// succeeded, so a failed encode leaves an earlier file in place.
bool write_file(const fs::path& out, const std::vector<const std::vector<float>*>& ch, int rate, double q,
                const std::string& wav_dir, const std::string& rel) {
  fs::create_directories(out.parent_path());
  fs::path tmp = out;
  // += appends to the full name ("hit_3.ogg.part") and keeps the folder, so the rename stays
  // within one directory.
  tmp += ".part";
  if (!write_ogg(tmp.string(), ch, rate, q)) return false;
  std::error_code ec;
  fs::rename(tmp, out, ec);
  if (ec) return false;
  if (!wav_dir.empty()) {
    // The WAV copy keeps the relative path under wav_dir and changes the extension:
    // "sfx/hit_3.ogg" becomes "sfx/hit_3.wav".
    fs::path w = fs::path(wav_dir) / rel;
    w.replace_extension(".wav");
    fs::create_directories(w.parent_path());
    write_wav(w.string(), ch, rate);
  }
  return true;
}

// Consistency of the tables before any work.
bool tables_agree() {
  // Mismatches are gathered rather than returned at once, so one run reports them all.
  bool ok = true;
  for (const auto& v : voice_lines()) {
    if (voice_table_count(v.line) != v.count) {
      std::fprintf(stderr, "soundgen: voice line %s has %d variants but %d written texts\n", v.line.c_str(), v.count,
                   voice_table_count(v.line));
      ok = false;
    }
  }
  for (const auto& e : effect_names()) {
    if (e.variants > 0 && !has_effect(e.name)) {
      std::fprintf(stderr, "soundgen: no recipe for effect %s\n", e.name);
      ok = false;
    }
  }
  return ok;
}

// Tests the tables and the speech program first, then lets worker threads share one list of
// assets. Clean-up, the summary and the stamp file follow only when no asset has failed.
int generate(const qv::Args& args) {
  const fs::path out = args.get("out");
  const std::string only = args.get("only");
  const std::string wav_dir = args.get("wav");
  const std::string espeak = args.get("espeak", "espeak-ng");
  // hardware_concurrency may return 0 when the count is unknown; the max turns that into one
  // thread, and the min holds the default to eight.
  int jobs = static_cast<int>(args.get_int("jobs", std::max(1u, std::min(8u, std::thread::hardware_concurrency()))));
  if (!tables_agree()) return 1;
  // This test comes before --only is applied, so even a run limited to effects needs the speech
  // program.
  if (!espeak_works(espeak)) {
    std::fprintf(stderr,
                 "soundgen: cannot run espeak-ng (\"%s\"); the voice lines are spoken by it. "
                 "Install it with scripts/setup (Debian package espeak-ng).\n",
                 espeak.c_str());
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  std::vector<Asset> todo;
  for (const auto& a : all_assets())
    if (only.empty() || a.path.find(only) != std::string::npos) todo.push_back(a);
  // Longest first so the threads finish together.
  std::stable_sort(todo.begin(), todo.end(), [](const Asset& a, const Asset& b) {
    // A lower weight goes earlier: music, chant, ambience, loops, then effects and voices
    // together. The stable sort keeps table order within one weight.
    auto w = [](Kind k) { return k == Kind::Music ? 0 : k == Kind::Chant ? 1 : k == Kind::Ambience ? 2 : k == Kind::Loop ? 3 : 4; };
    return w(a.kind) < w(b.kind);
  });
  std::atomic<size_t> next{0};
  std::atomic<int> failed{0};
  std::mutex log_mu;
  auto worker = [&](int id) {
    for (;;) {
      size_t i = next.fetch_add(1);
      // Each worker's last fetch lands past the end of the list, which is its signal to stop.
      if (i >= todo.size()) return;
      const Asset& a = todo[i];
      fs::path dst = out / a.path;
      bool ok = false;
      if (a.kind == Kind::Effect || a.kind == Kind::Loop) {
        std::string name;
        int v;
        split_effect(a.path, name, v);
        qv::Rng r(seed_of(a.path));
        Mono m = make_effect(name, v, r);
        // An empty buffer from make_effect counts as a failure and writes nothing. Loops are
        // encoded at quality 0.3, single hits at 0.4.
        ok = !m.empty() && write_file(dst, {&m}, RATE, a.kind == Kind::Loop ? 0.3 : 0.4, wav_dir, a.path);
      } else if (a.kind == Kind::Voice) {
        std::string line, lang;
        int k;
        split_voice(a.path, line, k, lang);
        Mono m;
        int rate = 22050;
        // The process id and the worker number keep the scratch names of parallel threads and
        // parallel runs apart. A worker uses the same name again for its next line.
        std::string tmp = (fs::temp_directory_path() / ("soundgen_" + std::to_string(::getpid()) + "_" + std::to_string(id) + ".wav")).string();
        ok = speak(espeak, line, k, lang, tmp, m, rate) && write_file(dst, {&m}, rate, 0.3, wav_dir, a.path);
      } else {
        std::string name = fs::path(a.path).stem().string();
        Stereo s = make_music(name, seed_of(a.path));
        // make_music returns an empty Stereo for a name it does not know, and the size test turns
        // that into a failure.
        ok = s.size() > 0 && write_file(dst, {&s.l, &s.r}, RATE, a.kind == Kind::Music ? 0.4 : 0.3, wav_dir, a.path);
      }
      // A failure is counted and logged but does not stop the worker, so one run names all the
      // assets that could not be made. The lock covers the log line; the count is atomic.
      if (!ok) {
        failed++;
        std::lock_guard<std::mutex> g(log_mu);
        std::fprintf(stderr, "soundgen: failed to make %s\n", a.path.c_str());
      }
    }
  };
  std::vector<std::thread> th;
  for (int j = 0; j < jobs; j++) th.emplace_back(worker, j);
  for (auto& t : th) t.join();
  // Leaves before the clean-up and the stamp, so a failed run removes no old sounds and does not
  // touch the stamp file.
  if (failed > 0) return 1;
  // Drop files of ours that the set no longer has (renamed or removed sounds).
  if (only.empty()) {
    std::set<std::string> keep;
    // Paths are normalised here and in the comparison below, because they are compared as text:
    // "out/./sfx/tap_1.ogg" and "out/sfx/tap_1.ogg" must count as the same file.
    for (const auto& a : all_assets()) keep.insert((out / a.path).lexically_normal().string());
    // The iterator does not descend into subfolders, hence both voice folders by name. A new
    // folder in all_assets has to be added here for its stale files to go.
    for (const char* dir : {"sfx", "music", "voice/el", "voice/el_en"}) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(out / dir, ec))
        if (e.path().extension() == ".ogg" && !keep.count(e.path().lexically_normal().string())) fs::remove(e.path(), ec);
    }
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::map<std::string, uintmax_t> bytes;
  for (const auto& a : todo) {
    std::error_code ec;
    std::string top = a.path.substr(0, a.path.find('/'));
    // Voices are totalled by their full folder, so "voice/el" and "voice/el_en" appear separately,
    // while the others are grouped by the first part of the path.
    if (a.kind == Kind::Voice) top = fs::path(a.path).parent_path().string();
    bytes[top] += fs::file_size(out / a.path, ec);
  }
  std::printf("soundgen: %zu files in %.1f s with %d threads:", todo.size(), took, jobs);
  for (const auto& [k, v] : bytes) std::printf(" %s %.1f MB", k.c_str(), v / 1e6);
  std::printf("\n");
  std::string stamp = args.get("stamp");
  if (!stamp.empty()) {
    FILE* f = std::fopen(stamp.c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "%zu\n", todo.size());
    std::fclose(f);
  }
  return 0;
}

// Decodes the set and reports problems without stopping. bad counts problems, not files, so one
// file can add several.
int check(const fs::path& dir, bool verbose) {
  int bad = 0;
  size_t n = 0;
  // -1 means that no chant stem has been measured yet.
  long chant_len = -1;
  auto fail = [&](const std::string& p, const std::string& why) {
    std::fprintf(stderr, "soundgen check: %s: %s\n", p.c_str(), why.c_str());
    bad++;
  };
  if (!tables_agree()) bad++;
  for (const auto& a : all_assets()) {
    n++;
    fs::path p = dir / a.path;
    if (!fs::exists(p)) {
      fail(a.path, "missing");
      continue;
    }
    std::vector<std::vector<float>> ch;
    int rate = 0;
    if (!read_ogg(p.string(), ch, rate) || ch.empty() || ch[0].empty()) {
      fail(a.path, "not a readable Ogg Vorbis file");
      continue;
    }
    double secs_len = static_cast<double>(ch[0].size()) / rate;
    double pk = 0;
    for (auto& c : ch)
      for (float x : c) pk = std::max(pk, static_cast<double>(std::fabs(x)));
    char buf[160];
    if (static_cast<int>(ch.size()) != a.channels) fail(a.path, "wrong channel count");
    if (secs_len < a.min_s || secs_len > a.max_s) {
      std::snprintf(buf, sizeof buf, "length %.2f s outside %.2f..%.2f", secs_len, a.min_s, a.max_s);
      fail(a.path, buf);
    }
    // -1 dBFS is about 0.891 of full scale. make_music aims its songs at a ceiling of -3 dB, which
    // leaves room for overshoot from the encoder.
    if (pk > std::pow(10.0, -1.0 / 20.0)) {
      std::snprintf(buf, sizeof buf, "peak %.2f dBFS, above -1 dBFS", 20 * std::log10(pk));
      fail(a.path, buf);
    }
    if (pk < 0.01) fail(a.path, "silent");
    if (a.kind == Kind::Loop || a.kind == Kind::Music || a.kind == Kind::Ambience || a.kind == Kind::Chant) {
      // The seam must be an ordinary step for the sound around it: the last
      // and first 50 ms are one piece of sound when the file loops.
      for (auto& c : ch) {
        // 50 ms is 2205 samples at 44100 Hz. The cap at half the file keeps the opening and
        // closing windows from overlapping.
        size_t w = std::min<size_t>(c.size() / 2, static_cast<size_t>(rate / 20));
        double s2 = 0;
        for (size_t i = 1; i < w; i++) {
          double a1 = c[i] - c[i - 1], a2 = c[c.size() - i] - c[c.size() - i - 1];
          s2 += a1 * a1 + a2 * a2;
        }
        // The loop adds w - 1 steps from each end, hence the divisor 2 * (w - 1) for the mean
        // square.
        double step = std::sqrt(s2 / (2.0 * (w - 1)));
        double seam = std::fabs(c.front() - c.back());
        if (verbose && &c == &ch[0])
          std::printf("%-28s %6.2f s  peak %6.2f dBFS  seam %.4f  steps nearby %.4f rms\n", a.path.c_str(),
                      secs_len, 20 * std::log10(pk), seam, step);
        // With nearby steps of 0.01 rms, a jump of up to 0.045 passes. The constant 0.005 keeps
        // very quiet passages from failing over tiny steps. The break gives one report per file
        // even if both channels jump.
        if (seam > 4 * step + 0.005) {
          std::snprintf(buf, sizeof buf, "loop seam jumps %.4f (steps nearby %.4f rms)", seam, step);
          fail(a.path, buf);
          break;
        }
      }
    }
    if (a.kind == Kind::Chant) {
      // Compared in samples, not seconds, because stems that differ by even one sample drift apart
      // as they loop.
      long len = static_cast<long>(ch[0].size());
      if (chant_len >= 0 && len != chant_len) fail(a.path, "chant stems differ in length");
      chant_len = len;
    }
  }
  if (bad) {
    std::fprintf(stderr, "soundgen check: %d problems in %zu files\n", bad, n);
    return 1;
  }
  std::printf("soundgen check: %zu files ok\n", n);
  return 0;
}

}  // namespace

// The first option found in the order list, words, check, out decides the action, so --list with
// --out only prints. Exit code 2 means that none was given; 1 means that the work failed.
int main(int argc, char** argv) {
  qv::Args args = qv::Args::parse(argc, argv);
  if (args.has("list")) {
    for (const auto& a : all_assets()) std::printf("%-8s %s\n", kind_name(a.kind), a.path.c_str());
    return 0;
  }
  if (args.has("words")) {
    // The voice script: each line's words and what the speaker is given.
    for (const auto& v : voice_lines())
      for (int k = 1; k <= v.count; k++)
        for (const char* lang : {"ar", "en"}) {
          std::string w;
          voice_words(v.line, k, lang, w);
          std::printf("%s_%d %s\t%s\t%s\n", v.line.c_str(), k, lang, w.c_str(), speaker_text(w, lang).c_str());
        }
    return 0;
  }
  if (args.has("check")) return check(args.get("check"), args.has("verbose"));
  if (args.has("out")) return generate(args);
  std::fprintf(stderr, "usage: soundgen --out=<asset dir> | --check=<asset dir> | --list\n");
  return 2;
}
