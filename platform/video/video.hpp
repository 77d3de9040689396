#pragma once
// Video files as a stream of pictures on the frame clock. A decoder is made
// from a file or from bytes and asked each frame for the picture due at the
// film's time; it decodes only up to that picture (a bounded number of
// frames per call), so a stall never makes it run ahead or hang. Bad input
// (missing, empty, truncated, corrupt, absurd sizes) never crashes: the
// decoder logs one "VIDEO" line and reports the film ended.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/image/image.hpp"

namespace qv {

class VideoDecoder {
 public:
  virtual ~VideoDecoder() = default;

  // Picture size and frame rate (0 until the headers were read).
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual double fps() const = 0;

  // Moves the stream to the picture due at `t` seconds of film. True when a
  // new picture is in frame(); false when nothing changed or the film ended.
  virtual bool advance(double t) = 0;
  // The last picture, RGBA, rows top to bottom (empty before the first).
  virtual const Image& frame() const = 0;
  // Seconds of film at which the current picture began (-1 before the first).
  virtual double frame_time() const = 0;
  // The stream ran out or failed; nothing more will come.
  virtual bool ended() const = 0;
  // Why it ended early ("" while fine or at a clean end).
  virtual const std::string& error() const = 0;
  // Pictures decoded so far (converted or not).
  virtual int64_t frames_decoded() const = 0;
};

// Ogg Theora. The file is read in small pieces as the film plays.
struct TheoraLimits {
  int max_side = 4096;                 // larger pictures are refused
  size_t header_bytes = 1 << 20;       // the headers must be found within this
  size_t read_per_call = 256 << 10;    // bytes read by one advance()
  int frames_per_call = 8;             // packets decoded by one advance()
};
std::unique_ptr<VideoDecoder> open_theora(const std::filesystem::path& path, TheoraLimits lim = {});
// The same from bytes held by the caller (tests, fuzzing); copied.
std::unique_ptr<VideoDecoder> theora_from_bytes(std::span<const uint8_t> bytes, TheoraLimits lim = {});

// Writes pictures as an Ogg Theora file (the film generator). Frames are
// RGBA of the writer's size; the file appears whole at finish() or not at all.
class TheoraWriter {
 public:
  TheoraWriter();
  ~TheoraWriter();
  TheoraWriter(const TheoraWriter&) = delete;
  TheoraWriter& operator=(const TheoraWriter&) = delete;

  // Even sizes only; quality 0..63. False (logged) on bad arguments.
  bool open(const std::filesystem::path& path, int width, int height, int fps, int quality = 48);
  bool add(const Image& rgba);
  bool finish();
  int frames() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace qv
