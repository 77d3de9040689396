/*
 * Builds a complete character from boxes, with skeleton, skinned body, sword and three clips, and
 * can write it to a GLB file. The order matters: bones come first, because the boxes are placed
 * from the bones' rest positions, then the parts, then finish(), which moves them into the writer.
 * The sword and the clips go to the writer directly, and the writer is finally moved out to the
 * caller.
 */
#include "platform/gfx3d/test_character.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace qv {

namespace {

BonePose at(float x, float y, float z) {
  BonePose p;
  p.position = {x, y, z};
  return p;
}

MaterialPtr named(const char* name, Color c, float emission = 0) {
  MaterialPtr m = flat_material(c, emission);
  m->name = name;
  return m;
}

}  // namespace

// Each angle is applied on top of the rest rotation, about an axis in the bone's own rest frame.
// `times` and `angles` need equal lengths, as one value is made per angle, and the axis must not
// be zero. Only the rotation of `rest` is read.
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
  RigBuilder rig;
  GltfWriter& w = rig.writer;
  // Offsets are relative to the parent and add up: the head bone rests at 0.95 + 0.3 + 0.42 =
  // 1.67, and its box, centred 0.2 higher and 0.36 tall, ends at 2.05.
  rig.bone("root", "", {0, 0, 0});
  int hips = rig.bone("hips", "root", {0, 0.95f, 0});
  int chest = rig.bone("chest", "hips", {0, 0.3f, 0});
  int head = rig.bone("head", "chest", {0, 0.42f, 0});
  // The figure faces +Z with Y up, so its right side is at negative X.
  int ua_r = rig.bone("upperarm.r", "chest", {-0.34f, 0.32f, 0});
  int la_r = rig.bone("lowerarm.r", "upperarm.r", {0, -0.3f, 0});
  int hs_r = rig.bone("handslot.r", "lowerarm.r", {0, -0.3f, 0});
  int ua_l = rig.bone("upperarm.l", "chest", {0.34f, 0.32f, 0});
  int la_l = rig.bone("lowerarm.l", "upperarm.l", {0, -0.3f, 0});
  rig.bone("handslot.l", "lowerarm.l", {0, -0.3f, 0});
  int leg_r = rig.bone("leg.r", "hips", {-0.13f, 0, 0});
  int leg_l = rig.bone("leg.l", "hips", {0.13f, 0, 0});
  // A box around `center` (model space), skinned to `bone`.
  auto part = [&](const char* mesh, const MaterialPtr& mat, glm::vec3 size, glm::vec3 center, int bone) {
    // RigBuilder::part takes bone names, so the index is turned back into one.
    rig.part(mesh, mat, prim::box(size), glm::translate(glm::mat4(1.0f), center), w.bone_name(bone), {});
  };

  auto cloth = named("Cloth", Color::rgb(0x2F6FD0));
  auto trim = named("Trim", Color::rgb(0xF2C14E));
  auto skin = named("Skin", Color::rgb(0xE0A577));
  auto glow = named("Glow", Color::rgb(0x7CFFC0), 2.0f);
  auto g = [&](int b) { return glm::vec3(w.bone_rest_global(b)[3]); };

  part("Body", cloth, {0.42f, 0.26f, 0.26f}, g(hips) + glm::vec3(0, 0.05f, 0), hips);
  part("Body", cloth, {0.56f, 0.5f, 0.32f}, g(chest) + glm::vec3(0, 0.12f, 0), chest);
  // The band is 0.02 wider and deeper than the chest box, so it stands out by 0.01 on each side
  // instead of sharing its faces.
  part("Body", trim, {0.58f, 0.08f, 0.34f}, g(chest) + glm::vec3(0, -0.08f, 0), chest);
  // The box reaches from 0.03 to 0.93 above the ground, with its top just under the hip joint at
  // 0.95.
  part("Body", cloth, {0.17f, 0.9f, 0.18f}, g(leg_r) + glm::vec3(0, -0.47f, 0), leg_r);
  part("Body", cloth, {0.17f, 0.9f, 0.18f}, g(leg_l) + glm::vec3(0, -0.47f, 0), leg_l);

  part("Head", skin, {0.36f, 0.36f, 0.34f}, g(head) + glm::vec3(0, 0.2f, 0), head);
  // The head is 0.34 deep, so z = 0.17 centres the eye on its front face and half of its depth
  // shows.
  part("Head", glow, {0.07f, 0.05f, 0.03f}, g(head) + glm::vec3(-0.08f, 0.24f, 0.17f), head);
  part("Head", glow, {0.07f, 0.05f, 0.03f}, g(head) + glm::vec3(0.08f, 0.24f, 0.17f), head);

  part("Arms", cloth, {0.15f, 0.32f, 0.15f}, g(ua_r) + glm::vec3(0, -0.15f, 0), ua_r);
  part("Arms", skin, {0.13f, 0.32f, 0.13f}, g(la_r) + glm::vec3(0, -0.15f, 0), la_r);
  part("Arms", cloth, {0.15f, 0.32f, 0.15f}, g(ua_l) + glm::vec3(0, -0.15f, 0), ua_l);
  part("Arms", skin, {0.13f, 0.32f, 0.13f}, g(la_l) + glm::vec3(0, -0.15f, 0), la_l);
  rig.finish();

  // The sword points forward out of the right hand.
  auto steel = named("Steel", Color::rgb(0xC9D0D8));
  auto grip = named("Grip", Color::rgb(0x5F3A22));
  auto b1 = prim::box({0.05f, 0.03f, 0.8f}), b2 = prim::box({0.24f, 0.05f, 0.05f}), b3 = prim::box({0.05f, 0.05f, 0.16f});
  // In the hand's space the blade runs from z = 0.1 to 0.9 and the handle is centred on the hand.
  // The parts hold raw pointers, so b1 to b3 must live until merge_meshes returns.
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
  // Equal first and last angles let the loop restart without a jump; the same holds for the other
  // looping tracks.
  idle.tracks.push_back(rotation_track("chest", {1, 0, 0}, {0, 1, 2}, {0, 0.06f, 0}, rest_chest));
  idle.tracks.push_back(rotation_track("head", {0, 1, 0}, {0, 0.5f, 1.5f, 2}, {0, 0.2f, -0.2f, 0}, rest_head));
  w.add_animation(idle);

  Animation wave;
  wave.name = "Wave";
  wave.length = 1.2f;
  // Turning the hanging arm by -2.5 radians about Z, some 143 degrees, swings it outward and up.
  // It stays raised to the end while the forearm swings.
  wave.tracks.push_back(rotation_track("upperarm.r", {0, 0, 1}, {0, 0.4f, 1.2f}, {0, -2.5f, -2.5f}, rest_ua_r));
  wave.tracks.push_back(
      rotation_track("lowerarm.r", {0, 0, 1}, {0, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f}, {0, 0, -0.6f, 0.4f, -0.6f, 0}, rest_la_r));
  w.add_animation(wave);

  Animation run;
  run.name = "Running_A";
  run.length = 0.6f;
  run.loop = true;
  std::vector<float> t = {0, 0.15f, 0.3f, 0.45f, 0.6f};
  // A positive turn about X swings a hanging limb backward. At time 0 the right leg is back and
  // the left forward, and each arm goes against the leg on its side.
  run.tracks.push_back(rotation_track("leg.r", {1, 0, 0}, t, {0.6f, 0, -0.6f, 0, 0.6f}, at(-0.13f, 0, 0)));
  run.tracks.push_back(rotation_track("leg.l", {1, 0, 0}, t, {-0.6f, 0, 0.6f, 0, -0.6f}, rest_leg));
  run.tracks.push_back(rotation_track("upperarm.r", {1, 0, 0}, t, {-0.5f, 0, 0.5f, 0, -0.5f}, rest_ua_r));
  run.tracks.push_back(rotation_track("upperarm.l", {1, 0, 0}, t, {0.5f, 0, -0.5f, 0, 0.5f}, rest_ua_l));
  // Two equal keys hold a steady forward lean through the whole clip.
  run.tracks.push_back(rotation_track("chest", {1, 0, 0}, {0, 0.6f}, {0.15f, 0.15f}, rest_chest));
  w.add_animation(run);
  // A member is not moved implicitly on return, so the move is spelled out; `w` refers to the same
  // writer and must not be used afterwards.
  return std::move(rig.writer);
}

bool write_test_character(const std::filesystem::path& path) { return build_test_character().write_glb(path); }

}  // namespace qv
