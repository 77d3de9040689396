/*
 * Plays effects, voice lines and music through one process-wide State that holds the mixer, the
 * output device, the audio node and the clip caches. The static calls pick clips or note down
 * wishes such as the wanted track, and the node turns them into player and bus changes. frame()
 * drives it: it lets the node make its players, eases the levels, then feeds the device or, with
 * none open, renders into a scratch buffer. A play or say made before the node's first frame() is
 * dropped.
 */
#include "ui/sfx.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "ui/ui.hpp"

namespace qv {

namespace {

// Members are destroyed in reverse order, so the node goes first, then the device, then the mixer.
// The node's destructor calls into the mixer, so mixer must stay declared above it.
struct State {
  std::unique_ptr<Mixer> mixer;
  std::unique_ptr<AudioDevice> device;
  std::unique_ptr<Sfx::SfxNode> node;
  // An empty list is kept too, so a name without files is searched for and logged once.
  std::map<std::string, std::vector<ClipPtr>, std::less<>> variants;
  std::map<std::string, size_t, std::less<>> last_pick;
  std::map<std::string, double, std::less<>> last_play;
  // Ten seconds before the clock's zero, so the first line passes its gap check even right at
  // start.
  double last_voice = -10.0;
  float sfx_rest = Sfx::SFX_DB;
  bool levels_set = false;
  double render_carry = 0.0;  // frames owed to the headless clock
  std::vector<float> scratch;
};

State& st() {
  static State s;
  return s;
}

double now_s() { return double(clock::mono_usec()) / 1e6; }

// Moves by at most step and stops exactly on the target. Step must not be negative; zero leaves
// the value where it is.
float toward(float from, float to, float step) {
  if (from < to) return std::min(from + step, to);
  return std::max(from - step, to);
}

bool file_exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

bool Sfx::enabled = true;
bool Sfx::music_enabled = true;

const std::vector<std::string_view>& Sfx::NAMES() {
  static const std::vector<std::string_view> n = {
      "arena_avenged", "arena_crumble", "arena_dodge", "arena_drop", "arena_fall", "arena_firework",
      "arena_flask", "arena_flood", "arena_haboob", "arena_heart", "arena_horn", "arena_night",
      "arena_oath", "arena_plate", "arena_rank", "arena_relic", "arena_roll", "arena_rustle",
      "arena_sandwall", "arena_slam", "arena_smoke", "arena_snare", "arena_snare_set", "arena_stand",
      "arena_star", "arena_star_fall", "arena_storm", "arena_thunder", "arena_tunnel_down",
      "arena_tunnel_up", "arena_vendetta", "arena_warhorn", "arena_wind", "blast", "boot", "boss", "bust",
      "card", "chest", "coin", "crack", "dam_horn", "die", "falcon", "fireball", "flood_burst", "fuse",
      "gem", "heal", "hit", "ice", "ice_break", "jar_break", "ko1", "ko2", "ko3", "ko4", "ko5", "lose", "net",
      "power", "quake", "reward", "spell",
      "tap", "tick", "unlock", "whoosh", "whoosh_1", "win", "winch_done"};
  return n;
}

const std::vector<std::string_view>& Sfx::TRACKS() {
  static const std::vector<std::string_view> t = {"lobby",     "battle",        "calm",       "showdown", "victory",
                                                  "amb_lobby", "amb_lobby_day", "amb_battle", "amb_calm"};
  return t;
}

// ---- the node ---------------------------------------------------------------

Sfx::SfxNode::SfxNode(Mixer& mixer) : mx_(mixer) { fx_.fill(-1); }

Sfx::SfxNode::~SfxNode() {
  // Players exist only after enter(); before that the ids are -1 and there is nothing to give
  // back.
  if (!in_tree_) return;
  for (auto id : fx_) mx_.destroy_player(id);
  mx_.destroy_player(voice_);
  for (auto id : music_) mx_.destroy_player(id);
}

// Called on every frame, but makes the players once.
void Sfx::SfxNode::enter() {
  if (in_tree_) return;
  in_tree_ = true;
  for (auto& id : fx_) id = mx_.create_player("SFX");
  voice_ = mx_.create_player("Voice");
  for (auto& id : music_) {
    id = mx_.create_player("Music");
    mx_.set_volume_db(id, SILENT_DB);
  }
}

// Takes the effect players in turn. With 12 of them, the thirteenth sound reuses the first player
// whether or not it has finished. The small random pitch keeps repeats from sounding identical.
void Sfx::SfxNode::play(const ClipPtr& stream, float volume_db) {
  if (!in_tree_ || !stream) return;
  const Mixer::PlayerId id = fx_[size_t(next_)];
  next_ = (next_ + 1) % VOICES;
  mx_.set_volume_db(id, volume_db);
  mx_.set_pitch(id, float(Rng::unseeded().randf_range(0.96, 1.05)));
  mx_.play(id, stream);
}

void Sfx::SfxNode::say(const ClipPtr& stream) {
  if (!in_tree_ || !stream) return;
  mx_.set_volume_db(voice_, VOICE_DB);
  mx_.play(voice_, stream);
}

bool Sfx::SfxNode::voice_playing() const { return in_tree_ && mx_.is_playing(voice_); }

void Sfx::SfxNode::process(double dt) {
  if (!in_tree_) return;
  dt = std::max(dt, 0.0);
  const float fdt = float(dt);

  // This easing owns the SFX bus level: a value written straight to the bus is pulled back to
  // sfx_rest, so lasting changes go through set_sfx_rest. The 5 dB dip under a voice line takes
  // about 0.14 s at 35 dB/s.
  const float rest = st().sfx_rest - (voice_playing() ? SFX_DIP_DB : 0.0f);
  mx_.set_bus_db("SFX", toward(mx_.bus_db("SFX"), rest, SFX_DIP_RATE * fdt));

  if (want_track != track_) {
    // Noted before the file is looked up, so a missing track is tried and logged once, not every
    // frame.
    track_ = want_track;
    // The two music players swap roles: the one playing becomes the fading one, and the other is
    // stopped and reused. A second change during a fade therefore cuts the oldest track short.
    // With an empty or missing track nothing new starts and the old one still fades out.
    cur_ = 1 - cur_;
    const Mixer::PlayerId p = music_[size_t(cur_)];
    mx_.stop(p);
    if (!track_.empty()) {
      const auto path = Sfx::music_path(track_);
      ClipPtr clip = file_exists(path) ? AudioClip::load_streamed(path) : nullptr;
      if (clip) {
        mx_.set_loop(p, true);
        fade_in_ = FADE_IN_FROM;
        mx_.set_volume_db(p, FADE_IN_FROM);
        mx_.play(p, clip);
      } else {
        log::f("SFX", "no music file for track %s; silence", track_);
      }
    }
  }

  // Uses duck_left before it is reduced, so even a duck shorter than a frame gets one step. At 40
  // dB/s a depth of -8 dB is reached in 0.2 s.
  duck_off_ = toward(duck_off_, duck_left > 0.0 ? duck_db : 0.0f, DUCK_RATE * fdt);
  duck_left = std::max(0.0, duck_left - dt);

  const Mixer::PlayerId cur = music_[size_t(cur_)];
  if (mx_.is_playing(cur)) {
    fade_in_ = toward(fade_in_, 0.0f, FADE_IN_RATE * fdt);
    // Fade and duck add up on the player, which leaves the Music bus level free for the volume
    // setting.
    mx_.set_volume_db(cur, fade_in_ + duck_off_);
    mx_.set_pitch(cur, toward(mx_.pitch(cur), want_pitch, PITCH_RATE * fdt));
  }
  const Mixer::PlayerId old = music_[size_t(1 - cur_)];
  if (mx_.is_playing(old)) {
    const float v = toward(mx_.volume_db(old), SILENT_DB, FADE_OUT_RATE * fdt);
    mx_.set_volume_db(old, v);
    // Stops 1 dB above the fade's target. From 0 dB this takes about 1.3 s at 45 dB/s.
    if (v <= FADE_OUT_STOP) mx_.stop(old);
  }
}

// ---- the service ------------------------------------------------------------

Mixer& Sfx::mixer() {
  State& s = st();
  if (!s.mixer) s.mixer = std::make_unique<Mixer>(48000);
  return *s.mixer;
}

Sfx::SfxNode& Sfx::_host() {
  State& s = st();
  if (s.node) return *s.node;
  Mixer& mx = mixer();
  for (std::string_view bus : {"Music", "SFX", "Voice"}) {
    if (!mx.has_bus(bus)) mx.add_bus(bus);
  }
  // Starting levels once per mixer: a node made again later (after a
  // developer tool dropped it) must not undo the player's volumes.
  if (!s.levels_set) {
    s.levels_set = true;
    mx.set_bus_db("Music", MUSIC_DB);
    mx.set_bus_db("SFX", SFX_DB);
  }
  if (!mx.limiter_on()) mx.set_limiter(true, -1.5f, 0.0f);
  // Joins the frame loop on the next frame(); sounds asked before then drop.
  s.node = std::make_unique<SfxNode>(mx);
  return *s.node;
}

Sfx::SfxNode* Sfx::node() { return st().node.get(); }

// The wanted track and pitch live in the node and go with it, so music has to be asked for again.
// References taken from _host() are dead after this.
void Sfx::destroy_node() { st().node.reset(); }

// Expects the extension in the name, unlike the voice and music paths, which add ".ogg"
// themselves.
std::filesystem::path Sfx::sfx_path(std::string_view file) { return Ui::asset_dir() / "sfx" / std::string(file); }

std::filesystem::path Sfx::voice_path(std::string_view path) {
  return Ui::asset_dir() / "voice" / (std::string(path) + ".ogg");
}

std::filesystem::path Sfx::music_path(std::string_view track) {
  return Ui::asset_dir() / "music" / (std::string(track) + ".ogg");
}

// A single name.ogg wins over numbered files. Otherwise name_1.ogg, name_2.ogg and so on are read
// up to 8, stopping at the first gap: with _1, _2 and _4 present, _4 is not found. The returned
// reference survives later insertions, since map nodes do not move.
const std::vector<ClipPtr>& Sfx::_streams(std::string_view name) {
  State& s = st();
  if (auto it = s.variants.find(name); it != s.variants.end()) return it->second;
  std::vector<ClipPtr> list;
  const std::string n(name);
  if (auto single = sfx_path(n + ".ogg"); file_exists(single)) {
    if (auto c = AudioClip::load(single)) list.push_back(std::move(c));
  } else {
    for (int k = 1; k <= MAX_VARIANTS; ++k) {
      auto p = sfx_path(n + "_" + std::to_string(k) + ".ogg");
      if (!file_exists(p)) break;
      if (auto c = AudioClip::load(p)) list.push_back(std::move(c));
    }
  }
  if (list.empty()) log::f("SFX", "no sound files for %s; it stays silent", n);
  return s.variants.emplace(n, std::move(list)).first->second;
}

void Sfx::play(std::string_view name, float volume_db, double min_gap) {
  if (!enabled) return;
  State& s = st();
  const double now = now_s();
  auto lp = s.last_play.find(name);
  const double last = lp == s.last_play.end() ? -10.0 : lp->second;
  // The gap is kept per effect name: a second "hit" 0.03 s after the first is dropped by default,
  // while a "coin" at that moment plays.
  if (now - last < min_gap) return;
  if (lp == s.last_play.end()) {
    s.last_play.emplace(std::string(name), now);
  } else {
    lp->second = now;
  }
  const auto& list = _streams(name);
  if (list.empty()) return;
  const size_t n = list.size();
  size_t pick = size_t(Rng::unseeded().randi_range(0, int64_t(n) - 1));
  auto prev = s.last_pick.find(name);
  if (prev == s.last_pick.end()) {
    s.last_pick.emplace(std::string(name), pick);
  } else {
    // Avoids the same variant twice running. With three variants, drawing 2 after 2 gives (2 + 1)
    // % 3 = 0.
    if (n > 1 && prev->second == pick) pick = (pick + 1) % n;
    prev->second = pick;
  }
  _host().play(list[pick], volume_db);
}

void Sfx::say(std::string_view path, double min_gap) {
  if (!enabled) return;
  State& s = st();
  const double now = now_s();
  if (now - s.last_voice < min_gap) return;
  const auto file = voice_path(path);
  if (!file_exists(file)) return;
  SfxNode& node = _host();
  // A running line is not cut off; the new one is dropped, not queued.
  if (node.voice_playing()) return;
  ClipPtr clip = AudioClip::load(file);
  if (!clip) return;
  // Stamped only after the checks, so a refused or missing line does not hold back the next. The
  // gap counts from a line's start.
  s.last_voice = now;
  node.say(clip);
  duck(clip->duration() + VOICE_DUCK_TAIL, VOICE_DUCK_DB);
}

void Sfx::music(std::string_view track) { _host().want_track = std::string(track); }

void Sfx::music_pitch(float pitch) { _host().want_pitch = pitch; }

// The latest call replaces both time and depth, so a short duck also ends a longer one early.
void Sfx::duck(double seconds, float depth_db) {
  SfxNode& n = _host();
  n.duck_left = seconds;
  n.duck_db = depth_db;
}

void Sfx::apply_settings() {
  // Makes the buses first, so there is something to mute.
  _host();
  Mixer& mx = mixer();
  mx.set_bus_mute("Music", !music_enabled);
  mx.set_bus_mute("SFX", !enabled);
  mx.set_bus_mute("Voice", !enabled);
}

void Sfx::set_sfx_rest(float db) { st().sfx_rest = db; }
float Sfx::sfx_rest() { return st().sfx_rest; }

bool Sfx::open_device(int latency_ms) {
  State& s = st();
  if (!s.device) s.device = std::make_unique<AudioDevice>();
  if (s.device->is_open()) return true;
  const bool ok = s.device->open(mixer(), latency_ms);
  if (ok) log::f("SFX", "sound out through the %s driver", s.device->driver());
  return ok;
}

void Sfx::close_device() {
  if (st().device) st().device->close();
}

void Sfx::frame(double dt) {
  State& s = st();
  if (s.node) {
    s.node->enter();
    s.node->process(dt);
  }
  if (s.device && s.device->is_open()) {
    s.device->pump();
    // The device path ends here; the block below would otherwise render the same mixer a second
    // time.
    return;
  }
  if (!s.mixer || !(dt > 0.0)) return;
  // No device: mix anyway, so players end when their sound would have.
  s.render_carry += std::min(dt, 1.0) * s.mixer->rate();
  // Whole frames only; the fraction carries over. At 48000 Hz and 144 frames a second, 333.33 are
  // owed each time, giving 333, 333, then 334.
  int frames = int(s.render_carry);
  s.render_carry -= frames;
  constexpr int CHUNK = 4096;
  s.scratch.resize(size_t(CHUNK) * 2);
  while (frames > 0) {
    const int n = std::min(frames, CHUNK);
    s.mixer->render(s.scratch.data(), n);
    frames -= n;
  }
}

void Sfx::reset_for_tests() {
  State& s = st();
  // The node goes before the mixer it refers to, and the device is closed while the mixer it was
  // opened on still exists.
  s.node.reset();
  if (s.device) s.device->close();
  s.device.reset();
  s.mixer.reset();
  s.variants.clear();
  s.last_pick.clear();
  s.last_play.clear();
  s.last_voice = -10.0;
  s.sfx_rest = SFX_DB;
  s.levels_set = false;
  s.render_carry = 0.0;
  enabled = true;
  music_enabled = true;
}

}  // namespace qv
