/*
 * Samples keyframe tracks and writes the resulting poses to skeleton bones or plain nodes, with
 * cross-fading and a queue. play() makes an animation current and may keep the previous one fading
 * out; advance() then moves both clocks, and apply() mixes and writes the pose. When an animation
 * that doesn't loop ends, advance() emits finished and starts the next queued one. Targets are
 * found by name, first among the bones and then among the nodes below the root.
 */
#include "platform/anim/animation.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace qv {

namespace {
// Tracks store x, y, z, w, but the glm constructor takes w first.
glm::quat to_quat(glm::vec4 v) { return glm::quat(v.w, v.x, v.y, v.z); }
glm::vec4 from_quat(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
}  // namespace

glm::vec4 AnimTrack::sample(float t) const {
  // An empty track yields a neutral value: 1 for scale, otherwise 0, 0, 0, 1, which is the
  // identity rotation and, with w ignored, a zero position.
  if (times.empty() || values.empty()) return kind == Kind::Scale ? glm::vec4(1) : glm::vec4(0, 0, 0, 1);
  // If the two lists differ in length, only the keys that have both a time and a value are used.
  size_t n = std::min(times.size(), values.size());
  if (t <= times[0] || n == 1) return values[0];
  if (t >= times[n - 1]) return values[n - 1];
  // Finds the first key later than t. With keys at 0, 1 and 2 and t = 1 this is index 2, so the
  // pair is 1 and 2 with k = 0. The early returns above keep i between 1 and n - 1.
  size_t i = size_t(std::upper_bound(times.begin(), times.begin() + long(n), t) - times.begin());
  size_t a = i - 1, b = i;
  if (step) return values[a];
  float span = times[b] - times[a];
  float k = span > 0 ? (t - times[a]) / span : 0.0f;
  if (kind == Kind::Rotation) return from_quat(glm::slerp(to_quat(values[a]), to_quat(values[b]), k));
  return values[a] + (values[b] - values[a]) * k;
}

std::vector<std::string> AnimationPlayer::names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : library) out.push_back(k);
  return out;
}

float AnimationPlayer::length(const std::string& n) const {
  auto it = library.find(n);
  return it == library.end() ? 0.0f : it->second->length;
}

void AnimationPlayer::set_loop(const std::string& n, bool on) {
  auto it = library.find(n);
  if (it != library.end()) it->second->loop = on;
}

// Calling it again for the animation already playing only changes the speed, so it may be called
// every frame. A negative blend means default_blend, and 0 switches at once.
bool AnimationPlayer::play(const std::string& n, float blend, float speed) {
  if (!has(n)) return false;
  // Saved before being overwritten, because the outgoing animation fades out at its own speed.
  float old_speed = speed_;
  speed_ = speed;
  if (n == cur_ && playing_) return true;
  if (blend < 0) blend = default_blend;
  if (!cur_.empty() && blend > 0) {
    prev_ = cur_;
    prev_t_ = t_;
    prev_speed_ = old_speed;
    blend_ = blend_left_ = blend;
  } else {
    prev_.clear();
    blend_ = blend_left_ = 0;
    // Without a blend, bones the old animation moved start from rest.
    if (!cur_.empty())
      if (Skeleton* sk = skeleton()) sk->reset_pose();
  }
  cur_ = n;
  t_ = 0;
  playing_ = true;
  // Writes the first pose now instead of leaving the old one until the next advance().
  apply();
  return true;
}

// With a blend, the animation fades from its old position into its own start, since the previous
// and current names may be the same.
bool AnimationPlayer::play_from_start(const std::string& n, float blend, float speed) {
  if (!has(n)) return false;
  if (n == cur_ && playing_) playing_ = false;  // so play() starts it over
  return play(n, blend, speed);
}

// Starts at once when nothing is playing. Otherwise the entry waits for the current animation to
// end, which a looping one doesn't do.
void AnimationPlayer::queue(const std::string& n) {
  if (!has(n)) return;
  if (!playing_ || cur_.empty()) {
    play(n);
    return;
  }
  queue_.push_back(n);
}

void AnimationPlayer::stop(bool reset_pose) {
  playing_ = false;
  prev_.clear();
  blend_left_ = 0;
  if (reset_pose)
    if (Skeleton* sk = skeleton()) sk->reset_pose();
}

void AnimationPlayer::seek(float t, bool apply_now) {
  t_ = std::max(0.0f, t);
  if (apply_now) apply();
}

// Maps a clock to a time inside the animation. With length 2 and looping, 5 gives 1 and -0.5 gives
// 1.5; without looping the time is held at the ends. The length check also avoids a division by
// zero in fmod.
float AnimationPlayer::wrap(const Animation& a, float t) const {
  if (a.length <= 0) return 0;
  if (a.loop) {
    t = std::fmod(t, a.length);
    return t < 0 ? t + a.length : t;
  }
  return std::clamp(t, 0.0f, a.length);
}

Node* AnimationPlayer::target_root() const {
  if (auto r = root.lock()) return r.get();
  return parent();
}

// Takes the root itself if it is a skeleton, otherwise the first one the walk meets. The search
// runs on each call, so replaced nodes are picked up.
Skeleton* AnimationPlayer::skeleton() const {
  Node* r = target_root();
  if (!r) return nullptr;
  if (auto* s = dynamic_cast<Skeleton*>(r)) return s;
  Skeleton* found = nullptr;
  r->walk([&](Node& n) {
    if (found) return false;
    if (auto* s = dynamic_cast<Skeleton*>(&n)) found = s;
    return !found;
  });
  return found;
}

void AnimationPlayer::advance(float dt) {
  if (!playing_ || paused || cur_.empty()) return;
  auto it = library.find(cur_);
  if (it == library.end()) {
    playing_ = false;
    return;
  }
  const Animation& a = *it->second;
  float step = dt * speed_ * speed_scale;
  t_ += step;
  bool blend_over = false;
  if (!prev_.empty()) {
    prev_t_ += dt * prev_speed_ * speed_scale;
    // The fade runs on plain dt, so its duration doesn't depend on the playback speed.
    blend_left_ -= dt;
    blend_over = blend_left_ <= 0;
  }
  bool ended = !a.loop && t_ >= a.length;
  if (ended) t_ = a.length;
  // The last blended frame still writes the old animation's targets (at
  // full weight of the new one), so bones only the old one moved settle.
  apply();
  if (blend_over) prev_.clear();
  if (ended) {
    playing_ = false;
    // Copied because a handler of finished may call play() and change cur_.
    std::string done = cur_;
    finished.emit(done);
    // Checked again after the signal: if a handler has started something, the queue waits for that
    // to end.
    if (!playing_ && !queue_.empty()) {
      std::string next = queue_.front();
      queue_.erase(queue_.begin());
      play(next);
    }
  }
}

void AnimationPlayer::apply() {
  Node* r = target_root();
  if (!r) return;
  Skeleton* sk = skeleton();
  auto find_anim = [&](const std::string& n) -> const Animation* {
    auto it = library.find(n);
    return it == library.end() ? nullptr : it->second.get();
  };
  const Animation* a = find_anim(cur_);
  if (!a) return;
  const Animation* b = prev_.empty() ? nullptr : find_anim(prev_);
  // Weight of the new animation: with a blend of 0.4 s and 0.1 s left it is 0.75. Without an old
  // animation it is 1.
  float w = b && blend_ > 0 ? std::clamp(1.0f - blend_left_ / blend_, 0.0f, 1.0f) : 1.0f;

  // One pose record per target touched by either animation; missing
  // channels fall back to the rest pose (bones) or the node's own value.
  struct Posed {
    BonePose from, to;
  };
  // Kept between calls to reuse its memory. The entries point to target names inside the tracks,
  // so they are valid only during this call and are cleared at the start of the next.
  thread_local std::vector<std::pair<const std::string*, Posed>> work;
  work.clear();
  // The returned reference may become invalid when another target is added, so it is used right
  // away and not kept.
  auto slot = [&](const std::string& target, const BonePose& base) -> Posed& {
    for (auto& [k, p] : work)
      if (*k == target) return p;
    work.push_back({&target, Posed{base, base}});
    return work.back().second;
  };
  // Gives the pose that channels without a track keep. A bone wins over a node of the same name,
  // here and when writing below.
  auto base_of = [&](const std::string& target) {
    BonePose p;
    int bi = sk ? sk->find_bone(target) : -1;
    if (bi >= 0) return sk->bones[size_t(bi)].rest;
    if (auto* n = dynamic_cast<Node3D*>(r->find(target))) {
      p.position = n->position;
      p.rotation = n->rotation;
      p.scale = n->scale;
    }
    return p;
  };
  auto put = [](BonePose& pose, const AnimTrack& tr, glm::vec4 v) {
    switch (tr.kind) {
      case AnimTrack::Kind::Position: pose.position = glm::vec3(v); break;
      case AnimTrack::Kind::Rotation: pose.rotation = glm::normalize(to_quat(v)); break;
      case AnimTrack::Kind::Scale: pose.scale = glm::vec3(v); break;
    }
  };
  float ta = wrap(*a, t_);
  for (const auto& tr : a->tracks) put(slot(tr.target, base_of(tr.target)).to, tr, tr.sample(ta));
  if (b) {
    float tb = wrap(*b, prev_t_);
    for (const auto& tr : b->tracks) put(slot(tr.target, base_of(tr.target)).from, tr, tr.sample(tb));
  }
  bool bones_moved = false;
  for (auto& [k, p] : work) {
    BonePose out = p.to;
    if (b && w < 1) {
      out.position = glm::mix(p.from.position, p.to.position, w);
      out.rotation = glm::slerp(p.from.rotation, p.to.rotation, w);
      out.scale = glm::mix(p.from.scale, p.to.scale, w);
    }
    int bi = sk ? sk->find_bone(*k) : -1;
    if (bi >= 0) {
      sk->set_pose(bi, out);
      bones_moved = true;
    } else if (auto* n = dynamic_cast<Node3D*>(r->find(*k))) {
      n->position = out.position;
      n->rotation = out.rotation;
      n->scale = out.scale;
    }
  }
  // Announced once after all bones are set. bones_moved can be true only when sk was found.
  if (bones_moved) sk->pose_changed();
}

}  // namespace qv
