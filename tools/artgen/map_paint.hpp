#pragma once
// A painted map model: one plain material "paint" whose colours live in the
// vertex colours (linear, as glTF stores them), flat-shaded, and an optional
// emissive material "glow" of its own for the parts that light up.
#include <cmath>
#include <string>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "core/qmath.hpp"
#include "platform/scene/material.hpp"
#include "platform/scene/mesh.hpp"
#include "tools/artgen/artgen.hpp"

namespace artgen {

struct Painted {
  qv::Surface body, lamp;
  Color lamp_col = Color::white();
  float lamp_energy = 2.0f;

  static glm::vec4 lin(Color c) {
    return {qv::srgb_to_linear(c.r), qv::srgb_to_linear(c.g), qv::srgb_to_linear(c.b), 1.0f};
  }
  void tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, Color col) {
    for (glm::vec3 p : {a, b, c}) {
      body.positions.push_back(p);
      body.colors.push_back(lin(col));
    }
  }
  void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, Color col) {
    tri(a, b, c, col);
    tri(a, c, d, col);
  }
  // A face of the ground, turned to look up whichever way its corners run.
  void ground(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, Color col) {
    if (glm::cross(b - a, c - a).y < 0) std::swap(b, d);
    quad(a, b, c, d, col);
  }
  void ground(glm::vec3 a, glm::vec3 b, glm::vec3 c, Color col) {
    if (glm::cross(b - a, c - a).y < 0) std::swap(b, c);
    tri(a, b, c, col);
  }
  // A primitive moved by xf in one colour; `shade` darkens faces looking down
  // and lightens those looking up a little, for a hand-painted feel.
  void add(const qv::MeshPtr& prim, const glm::mat4& xf, Color col, float shade = 0.0f) {
    for (const qv::Surface& s : prim->surfaces) {
      auto P = [&](uint32_t i) { return glm::vec3(xf * glm::vec4(s.positions[i], 1.0f)); };
      auto put = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        Color k = col;
        if (shade > 0) {
          glm::vec3 n = glm::cross(b - a, c - a);
          float l = glm::length(n);
          float up = l > 1e-9f ? n.y / l : 0.0f;
          k = up > 0 ? col.lightened(shade * up * 0.5f) : col.darkened(-shade * up);
        }
        tri(a, b, c, k);
      };
      if (!s.indices.empty())
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) put(P(s.indices[i]), P(s.indices[i + 1]), P(s.indices[i + 2]));
      else
        for (size_t i = 0; i + 2 < s.positions.size(); i += 3) put(P(uint32_t(i)), P(uint32_t(i + 1)), P(uint32_t(i + 2)));
    }
  }
  // A tapered rod from `a` to `b` (radius ra at a, rb at b).
  void limb(glm::vec3 a, glm::vec3 b, float ra, float rb, Color col, int sides = 5) {
    glm::vec3 d = b - a;
    float len = glm::length(d);
    if (len < 1e-5f) return;
    glm::vec3 dir = d / len, up(0, 1, 0);
    glm::mat4 xf = glm::translate(glm::mat4(1.0f), (a + b) * 0.5f);
    glm::vec3 axis = glm::cross(up, dir);
    float s = glm::length(axis), c = glm::dot(up, dir);
    if (s > 1e-6f) xf = glm::rotate(xf, std::atan2(s, c), axis / s);
    else if (c < 0) xf = glm::rotate(xf, qv::m::PI_F, glm::vec3(1, 0, 0));
    add(qv::prim::cylinder(rb, ra, len, sides, 1), xf, col, 0.18f);
  }
  void glow(const qv::MeshPtr& prim, const glm::mat4& xf, Color col, float energy = 2.0f) {
    lamp_col = col;
    lamp_energy = energy;
    for (const qv::Surface& s : prim->surfaces) {
      auto P = [&](uint32_t i) { return glm::vec3(xf * glm::vec4(s.positions[i], 1.0f)); };
      if (!s.indices.empty())
        for (uint32_t i : s.indices) lamp.positions.push_back(P(i));
      else
        for (size_t i = 0; i < s.positions.size(); ++i) lamp.positions.push_back(P(uint32_t(i)));
    }
  }
  std::string bytes(const std::string& name) {
    qv::GltfWriter w;
    auto mesh = std::make_shared<qv::Mesh>();
    mesh->name = name;
    if (!body.positions.empty()) {
      body.make_flat_normals();
      auto m = qv::flat_material(Color::white());
      m->name = "paint";
      body.material = m;
      mesh->surfaces.push_back(body);
    }
    if (!lamp.positions.empty()) {
      lamp.make_flat_normals();
      auto m = qv::flat_material(lamp_col, lamp_energy);
      m->name = "glow";
      lamp.material = m;
      mesh->surfaces.push_back(lamp);
    }
    w.add_mesh(name, mesh, -1);
    return w.glb();
  }
};

// Deterministic jitter in -1..1.
inline float jitter(int a, int b, int c = 0) {
  uint32_t h = uint32_t(a) * 73856093u ^ uint32_t(b) * 19349663u ^ uint32_t(c) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return float(h & 0xFFFF) / 32767.5f - 1.0f;
}

}  // namespace artgen
