#include "platform/gfx3d/test_character.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace qv {

namespace {

BonePose at(float x, float y, float z) {
  BonePose p;
  p.position = {x, y, z};
  return p;
}

// A box around `center` (model space), skinned to `bone`, appended to a
// surface of `mesh` (one surface per material).
void part(Mesh& mesh, const MaterialPtr& mat, glm::vec3 size, glm::vec3 center, int bone) {
  MeshPtr b = prim::box(size);
  Surface* dst = nullptr;
  for (auto& s : mesh.surfaces)
    if (s.material == mat) dst = &s;
  if (!dst) dst = &mesh.add_surface(mat);
  const Surface& src = b->surfaces[0];
  auto base = uint32_t(dst->positions.size());
  for (size_t i = 0; i < src.positions.size(); ++i) {
    dst->positions.push_back(src.positions[i] + center);
    dst->normals.push_back(src.normals[i]);
    dst->uvs.push_back(src.uvs[i]);
    dst->joints.emplace_back(float(bone), 0, 0, 0);
    dst->weights.emplace_back(1, 0, 0, 0);
  }
  for (uint32_t i : src.indices) dst->indices.push_back(base + i);
  mesh.changed();
}

MaterialPtr named(const char* name, Color c, float emission = 0) {
  MaterialPtr m = flat_material(c, emission);
  m->name = name;
  return m;
}

}  // namespace

AnimTrack rotation_track(const std::string& bone, glm::vec3 axis, const std::vector<float>& times,
                         const std::vector<float>& angles, const BonePose& rest) {
  AnimTrack t;
  t.target = bone;
  t.kind = AnimTrack::Kind::Rotation;
  t.times = times;
  for (float a : angles) {
    glm::quat q = rest.rotation * glm::angleAxis(a, glm::normalize(axis));
    t.values.emplace_back(q.x, q.y, q.z, q.w);
  }
  return t;
}

GltfWriter build_test_character() {
  GltfWriter w;
  int root = w.add_bone("root", -1, at(0, 0, 0));
  int hips = w.add_bone("hips", root, at(0, 0.95f, 0));
  int chest = w.add_bone("chest", hips, at(0, 0.3f, 0));
  int head = w.add_bone("head", chest, at(0, 0.42f, 0));
  int ua_r = w.add_bone("upperarm.r", chest, at(-0.34f, 0.32f, 0));
  int la_r = w.add_bone("lowerarm.r", ua_r, at(0, -0.3f, 0));
  int hs_r = w.add_bone("handslot.r", la_r, at(0, -0.3f, 0));
  int ua_l = w.add_bone("upperarm.l", chest, at(0.34f, 0.32f, 0));
  int la_l = w.add_bone("lowerarm.l", ua_l, at(0, -0.3f, 0));
  w.add_bone("handslot.l", la_l, at(0, -0.3f, 0));
  int leg_r = w.add_bone("leg.r", hips, at(-0.13f, 0, 0));
  int leg_l = w.add_bone("leg.l", hips, at(0.13f, 0, 0));

  auto cloth = named("Cloth", Color::rgb(0x2F6FD0));
  auto trim = named("Trim", Color::rgb(0xF2C14E));
  auto skin = named("Skin", Color::rgb(0xE0A577));
  auto glow = named("Glow", Color::rgb(0x7CFFC0), 2.0f);
  auto g = [&](int b) { return glm::vec3(w.bone_rest_global(b)[3]); };

  auto body = std::make_shared<Mesh>();
  body->name = "Body";
  part(*body, cloth, {0.42f, 0.26f, 0.26f}, g(hips) + glm::vec3(0, 0.05f, 0), hips);
  part(*body, cloth, {0.56f, 0.5f, 0.32f}, g(chest) + glm::vec3(0, 0.12f, 0), chest);
  part(*body, trim, {0.58f, 0.08f, 0.34f}, g(chest) + glm::vec3(0, -0.08f, 0), chest);
  part(*body, cloth, {0.17f, 0.9f, 0.18f}, g(leg_r) + glm::vec3(0, -0.47f, 0), leg_r);
  part(*body, cloth, {0.17f, 0.9f, 0.18f}, g(leg_l) + glm::vec3(0, -0.47f, 0), leg_l);
  w.add_skinned_mesh("Body", body);

  auto headm = std::make_shared<Mesh>();
  headm->name = "Head";
  part(*headm, skin, {0.36f, 0.36f, 0.34f}, g(head) + glm::vec3(0, 0.2f, 0), head);
  part(*headm, glow, {0.07f, 0.05f, 0.03f}, g(head) + glm::vec3(-0.08f, 0.24f, 0.17f), head);
  part(*headm, glow, {0.07f, 0.05f, 0.03f}, g(head) + glm::vec3(0.08f, 0.24f, 0.17f), head);
  w.add_skinned_mesh("Head", headm);

  auto arms = std::make_shared<Mesh>();
  arms->name = "Arms";
  part(*arms, cloth, {0.15f, 0.32f, 0.15f}, g(ua_r) + glm::vec3(0, -0.15f, 0), ua_r);
  part(*arms, skin, {0.13f, 0.32f, 0.13f}, g(la_r) + glm::vec3(0, -0.15f, 0), la_r);
  part(*arms, cloth, {0.15f, 0.32f, 0.15f}, g(ua_l) + glm::vec3(0, -0.15f, 0), ua_l);
  part(*arms, skin, {0.13f, 0.32f, 0.13f}, g(la_l) + glm::vec3(0, -0.15f, 0), la_l);
  w.add_skinned_mesh("Arms", arms);

  // The sword points forward out of the right hand.
  auto steel = named("Steel", Color::rgb(0xC9D0D8));
  auto grip = named("Grip", Color::rgb(0x5F3A22));
  auto b1 = prim::box({0.05f, 0.03f, 0.8f}), b2 = prim::box({0.24f, 0.05f, 0.05f}), b3 = prim::box({0.05f, 0.05f, 0.16f});
  MeshPart blade{b1.get(), -1, glm::translate(glm::mat4(1.0f), {0, 0, 0.5f}), steel};
  MeshPart guard{b2.get(), -1, glm::translate(glm::mat4(1.0f), {0, 0, 0.1f}), trim};
  MeshPart handle{b3.get(), -1, glm::mat4(1.0f), grip};
  MeshPtr sword = merge_meshes({blade, guard, handle});
  sword->name = "Sword";
  w.add_mesh("Sword", sword, hs_r, {});

  BonePose rest_ua_r = at(-0.34f, 0.32f, 0), rest_la_r = at(0, -0.3f, 0), rest_chest = at(0, 0.3f, 0),
           rest_head = at(0, 0.42f, 0), rest_leg = at(0.13f, 0, 0), rest_ua_l = at(0.34f, 0.32f, 0);

  Animation idle;
  idle.name = "Idle";
  idle.length = 2.0f;
  idle.loop = true;
  idle.tracks.push_back(rotation_track("chest", {1, 0, 0}, {0, 1, 2}, {0, 0.06f, 0}, rest_chest));
  idle.tracks.push_back(rotation_track("head", {0, 1, 0}, {0, 0.5f, 1.5f, 2}, {0, 0.2f, -0.2f, 0}, rest_head));
  w.add_animation(idle);

  Animation wave;
  wave.name = "Wave";
  wave.length = 1.2f;
  wave.tracks.push_back(rotation_track("upperarm.r", {0, 0, 1}, {0, 0.4f, 1.2f}, {0, -2.5f, -2.5f}, rest_ua_r));
  wave.tracks.push_back(
      rotation_track("lowerarm.r", {0, 0, 1}, {0, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f}, {0, 0, -0.6f, 0.4f, -0.6f, 0}, rest_la_r));
  w.add_animation(wave);

  Animation run;
  run.name = "Running_A";
  run.length = 0.6f;
  run.loop = true;
  std::vector<float> t = {0, 0.15f, 0.3f, 0.45f, 0.6f};
  run.tracks.push_back(rotation_track("leg.r", {1, 0, 0}, t, {0.6f, 0, -0.6f, 0, 0.6f}, at(-0.13f, 0, 0)));
  run.tracks.push_back(rotation_track("leg.l", {1, 0, 0}, t, {-0.6f, 0, 0.6f, 0, -0.6f}, rest_leg));
  run.tracks.push_back(rotation_track("upperarm.r", {1, 0, 0}, t, {-0.5f, 0, 0.5f, 0, -0.5f}, rest_ua_r));
  run.tracks.push_back(rotation_track("upperarm.l", {1, 0, 0}, t, {0.5f, 0, -0.5f, 0, 0.5f}, rest_ua_l));
  run.tracks.push_back(rotation_track("chest", {1, 0, 0}, {0, 0.6f}, {0.15f, 0.15f}, rest_chest));
  w.add_animation(run);
  return w;
}

bool write_test_character(const std::filesystem::path& path) { return build_test_character().write_glb(path); }

}  // namespace qv
