// A program shaped like a server: it links the server and network libraries
// with every library they bring (no --as-needed), so the window-free check
// sees their whole link closure even before the servers have a main.
#include <cstdio>

#include "platform/image/image.hpp"
#include "platform/loop/loop.hpp"

int main() {
  qv::FrameLoop loop;
  bool fired = false;
  loop.after(0.5).then([&] { fired = true; });
  for (int i = 0; i < 3; ++i) loop.advance(0.25);
  const bool png = !qv::encode_png(qv::Image(2, 2)).empty();
  std::printf("timer %s, png %s\n", fired ? "fired" : "silent", png ? "made" : "failed");
  return fired && png ? 0 : 1;
}
