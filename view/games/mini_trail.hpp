#pragma once
// The last few positions of something in flight, oldest first, in place:
// a streak that updates every frame without touching the heap.
#include <array>
#include <cstddef>

#include <glm/glm.hpp>

namespace qv {

template <size_t N>
class MiniTrail {
 public:
  void push_back(const glm::vec3& p) {
    if (n_ < N) {
      pts_[n_++] = p;
      return;
    }
    for (size_t i = 1; i < N; ++i) pts_[i - 1] = pts_[i];
    pts_[N - 1] = p;
  }
  size_t size() const { return n_; }
  const glm::vec3& operator[](size_t i) const { return pts_[i]; }
  void clear() { n_ = 0; }

 private:
  std::array<glm::vec3, N> pts_{};
  size_t n_ = 0;
};

}  // namespace qv
