/*
 * Opens an SDL output device and keeps its queue filled with mixer output. open() closes what was
 * open, tries the normal driver, falls back to the dummy one and queues the first samples; after
 * that pump() has to run often enough that the queue does not run dry. The mixer is held by plain
 * pointer, so it must outlive the open device.
 */
#include <SDL2/SDL.h>

#include <algorithm>

#include "core/log.hpp"
#include "platform/audio/mixer.hpp"

namespace qv {

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(Mixer& mixer, int latency_ms) {
  close();
  mixer_ = &mixer;
  rate_ = mixer.rate();
  // At 48000 Hz and 70 ms this is 3360 frames; 256 is the floor.
  latency_frames_ = std::max(256, rate_ * std::max(latency_ms, 10) / 1000);
  SDL_AudioSpec want{};
  want.freq = rate_;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // queued from the frame loop
  auto try_open = [&]() -> bool {
    SDL_AudioSpec have{};
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return dev_ != 0;
  };
  bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  inited_ = ok;
  if (ok) ok = try_open();
  if (!ok) {
    // No sound card: SDL picks a driver whose init succeeds and whose open
    // fails. The dummy driver takes samples at the real rate and drops them.
    log::f("AUDIO", "no audio device (%s); using the dummy driver", SDL_GetError());
    if (inited_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    inited_ = false;
    if (SDL_AudioInit("dummy") != 0) {
      log::f("AUDIO", "dummy audio driver failed: %s", SDL_GetError());
      return false;
    }
    fell_back_ = true;
    ok = try_open();
    if (!ok) {
      log::f("AUDIO", "cannot open the dummy audio device: %s", SDL_GetError());
      SDL_AudioQuit();
      fell_back_ = false;
      return false;
    }
  }
  const char* drv = SDL_GetCurrentAudioDriver();
  driver_ = drv ? drv : "";
  // SDL opens devices paused, so playback has to be started.
  SDL_PauseAudioDevice(dev_, 0);
  pump();
  return true;
}

void AudioDevice::close() {
  if (dev_) SDL_CloseAudioDevice(dev_);
  dev_ = 0;
  // The two flags record which SDL start call succeeded, so each gets its matching shutdown.
  if (fell_back_) SDL_AudioQuit();
  if (inited_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  fell_back_ = inited_ = false;
}

void AudioDevice::pump() {
  if (!dev_ || !mixer_) return;
  const int frame_bytes = int(sizeof(float)) * 2;
  int queued = int(SDL_GetQueuedAudioSize(dev_)) / frame_bytes;
  // With 3360 frames wanted and 1000 still queued, 2360 are rendered.
  int need = latency_frames_ - queued;
  if (need <= 0) return;
  buf_.resize(size_t(need) * 2);
  mixer_->render(buf_.data(), need);
  SDL_QueueAudio(dev_, buf_.data(), Uint32(need * frame_bytes));
}

}  // namespace qv
