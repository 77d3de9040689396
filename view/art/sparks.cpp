/*
 * Keeps the live sparks packed in slots 0 to n - 1 of several parallel arrays. burst and ring
 * append through add until the pool is full; step ages and moves each spark, writes its instance
 * and finally publishes the count to draw. A dead spark is replaced by the last one, so a slot
 * number does not identify a spark from one step to the next.
 */
#include "view/art/sparks.hpp"

#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/image/image.hpp"

namespace qv {

namespace {
float rand(float a, float b) { return float(Rng::unseeded().randf_range(a, b)); }
}  // namespace

Image Sparks::disc_image() {
  constexpr int N = 32;
  Image img(N, N, 4);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // Sampling at pixel centres maps x = 0 to -0.96875 and x = 31 to 0.96875, which centres the
      // disc in the picture.
      float dx = (float(x) + 0.5f) / N * 2 - 1, dy = (float(y) + 0.5f) / N * 2 - 1;
      float d = std::sqrt(dx * dx + dy * dy);
      float a = std::clamp((0.72f - d) / 0.10f, 0.0f, 1.0f);
      uint8_t* p = img.at(x, y);
      p[0] = p[1] = p[2] = 255;
      p[3] = uint8_t(std::lround(a * 255));
    }
  return img;
}

Sparks::Sparks() : MultiMeshInstance(std::make_shared<MultiMesh>(), "sparks") {
  pos.resize(MAX);
  vel.resize(MAX);
  for (auto* v : {&life, &span, &size, &grav}) v->resize(MAX);
  col.resize(MAX);
  lin.resize(MAX);
  multimesh->mesh = prim::quad({1.0f, 1.0f});
  multimesh->use_colors = true;
  multimesh->resize(MAX);
  multimesh->visible_count = 0;
  multimesh->custom_bounds = Aabb{{-60.0f, -2.0f, -60.0f}, {60.0f, 28.0f, 60.0f}, true};
  custom_bounds = multimesh->custom_bounds;
  facing = Facing::Screen;
  cast_shadow = false;
  auto m = std::make_shared<Material>();
  m->name = "sparks";
  m->unshaded = true;
  m->blend = BlendMode::Alpha;
  m->vertex_color = true;
  m->depth_write = false;
  m->albedo_texture = Texture::from_image(disc_image(), {true, false, false});
  material_override = m;
}

// Does not check for room: callers must test n < MAX first. The linear colour is worked out once
// here because step needs it every frame.
void Sparks::add(glm::vec3 p, glm::vec3 v, float sp, float sz, float g, Color c) {
  int i = n++;
  pos[i] = p;
  vel[i] = v;
  life[i] = span[i] = sp;
  size[i] = sz;
  grav[i] = g;
  col[i] = c;
  lin[i] = {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)};
}

void Sparks::burst(glm::vec3 at, Color c, int count, float speed, float lf, float sz, float lift, float gravity,
                   float spread) {
  for (int k = 0; k < count && n < MAX; ++k) {
    float a = rand(0.0f, m::TAU_F);
    float up = rand(-0.2f, 1.0f);
    glm::vec3 d{spread * std::cos(a), up, spread * std::sin(a)};
    float l = glm::length(d);
    // With a spread of 0 and a small up value the direction can be almost zero; it then points
    // straight up instead of being divided by that length.
    d = l > 1e-6f ? d / l : glm::vec3(0, 1, 0);
    glm::vec3 v = d * speed * rand(0.5f, 1.0f) + glm::vec3(0, lift, 0);
    add(at, v, lf * rand(0.7f, 1.0f), sz * rand(0.7f, 1.15f), gravity, c);
  }
}

void Sparks::ring(glm::vec3 at, Color c, int count, float radius, float speed, float lf, float sz) {
  for (int k = 0; k < count && n < MAX; ++k) {
    float a = m::TAU_F * float(k) / float(count) + rand(0.0f, 0.3f);
    glm::vec3 d{std::cos(a), 0, std::sin(a)};
    glm::vec3 p = at + d * radius * rand(0.3f, 0.9f);
    glm::vec3 v = d * speed * rand(0.6f, 1.0f) + glm::vec3(0, rand(2.0f, 5.0f), 0);
    float sp = lf * rand(0.7f, 1.0f);
    add(p, v, sp, sz * rand(0.7f, 1.2f), 14.0f, c);
  }
}

void Sparks::copy(int d, int s) {
  pos[d] = pos[s];
  vel[d] = vel[s];
  life[d] = life[s];
  span[d] = span[s];
  size[d] = size[s];
  grav[d] = grav[s];
  col[d] = col[s];
  lin[d] = lin[s];
}

void Sparks::step(float dt) {
  MultiMesh& mm = *multimesh;
  int i = 0;
  while (i < n) {
    life[i] -= dt;
    if (life[i] <= 0.0f) {
      // The last spark moves into this slot and i stays put, so the moved spark is still aged in
      // this same pass.
      copy(i, n - 1);
      --n;
      continue;
    }
    glm::vec3 v = vel[i];
    v.y -= grav[i] * dt;
    v.x *= 1.0f - 2.0f * dt;
    v.z *= 1.0f - 2.0f * dt;
    glm::vec3 p = pos[i] + v * dt;
    if (p.y < FLOOR) {
      p.y = FLOOR;
      v.y = -KEEP * v.y;
    }
    vel[i] = v;
    pos[i] = p;
    float k = life[i] / span[i];
    // Size falls evenly from 100 % to 40 % over the life, while alpha holds until k = 0.4 and then
    // fades: k = 0.2 gives half.
    float s = size[i] * (0.4f + 0.6f * k) * DRAWN;
    glm::mat4 m(s);
    m[3] = glm::vec4(p, 1.0f);
    mm.set_instance(size_t(i), m, glm::vec4(lin[i], col[i].a * std::min(1.0f, 2.5f * k)), glm::vec4(0.0f));
    ++i;
  }
  mm.visible_count = n;
}

}  // namespace qv
