// The character builder on the generated models: what stays in the hands,
// skin materials and glow, merged bodies, pieces fixed to bones, the
// floating wrapper, loop flags and what the record holds.
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/image/image.hpp"
#include "view/art/skin_data.hpp"

#include "tests/view/art/art_fixture.hpp"

namespace qv {
namespace {

using art_test::ArtTest;
using art_test::LogCapture;
using art_test::mesh_names;
using art_test::skeleton_of;
using art_test::triangles;

// Builds characters from looks and skins and checks the resulting node trees, materials, merged
// meshes and clips. The first tests pin single looks; the later ones walk every pair of id and
// skin, compare the asset folders with the tables in both directions, and sample the clips as
// motion. Materials, meshes and clip libraries are shared between characters, so several checks
// compare pointers, and a test that changes a shared clip has to put it back.
TEST_F(ArtTest, OnlyKeptItemsStayInTheModelsHandSlots) {
  Character s = Art::character("sayyaf");
  ASSERT_TRUE(s.held);
  EXPECT_EQ(s.held->name, "handslot_r");
  ASSERT_EQ(s.held->child_count(), 1u);
  EXPECT_EQ(s.held->child(0)->name, "Skeleton_Blade");
  EXPECT_EQ(mesh_names(*s.node).count("2H_Crossbow"), 0u);

  Character f = Art::character("faris");
  auto names = mesh_names(*f.node);
  EXPECT_EQ(names.count("1H_Sword"), 1u);
  EXPECT_EQ(names.count("Round_Shield"), 1u);
  EXPECT_EQ(names.count("Knight_Helmet"), 0u);
  // Every skin drops the fighter's own items for its own hand piece.
  Character lion = Art::character("faris", "lion");
  auto ln = mesh_names(*lion.node);
  EXPECT_EQ(ln.count("1H_Sword") + ln.count("Round_Shield"), 0u);
  EXPECT_EQ(ln.count("skin_faris_lion_hand"), 1u);
  EXPECT_EQ(ln.count("skin_faris_lion_left"), 1u);
}

TEST_F(ArtTest, HandSlotsAreMadeOnTheBoneWhenTheModelHasNone) {
  Character b = Art::character("brute");
  ASSERT_TRUE(b.held);
  // The cast gives null for a plain node, so this also proves that the slot was made as a bone
  // attachment. The bone's name has a dot, handslot.r, while the slot node found in the sayyaf
  // model is called handslot_r.
  auto* att = dynamic_cast<BoneAttachment*>(b.held.get());
  ASSERT_TRUE(att);
  EXPECT_EQ(att->bone_name, "handslot.r");
  EXPECT_EQ(b.held->parent(), skeleton_of(*b.node));
  EXPECT_EQ(b.held->child(0)->name, "Skeleton_Axe");
  // Nothing in either hand: no held slot.
  EXPECT_FALSE(Art::character("saqqar").held);
  EXPECT_FALSE(Art::character("ghoul").held);
}

TEST_F(ArtTest, TexturedMaterialsBecomeOneSkinMaterialPerTexture) {
  // Gives the material override on the first surface of the mesh named Body, or null when a
  // character has no such mesh, which the assertion on a catches for the ghoul.
  auto body_mat = [](const Character& c) -> MaterialPtr {
    for (MeshInstance* m : Art::meshes(*c.node))
      if (m->name == "Body") return m->surface_override(0);
    return nullptr;
  };
  Character ghoul = Art::character("ghoul");      // Skeleton_Minion
  Character slinger = Art::character("slinger");  // Skeleton_Mage, the same texture
  MaterialPtr a = body_mat(ghoul), b = body_mat(slinger);
  ASSERT_TRUE(a);
  // Equal pointers, not just equal looks: two different models using one texture must get the same
  // material object.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->name, "tex_ghoul");
  EXPECT_FLOAT_EQ(a->specular, 0.0f);
  EXPECT_NE(a, body_mat(Art::character("runner")));
  // The cape of the swordsman takes its own texture.
  Character sayyaf = Art::character("sayyaf");
  for (MeshInstance* m : Art::meshes(*sayyaf.node))
    if (m->name == "Rogue_Cape") {
      EXPECT_EQ(m->surface_override(0)->name, "tex_sayyaf_cape");
    }
  // Glowing eyes in the look's colour at 2.6.
  int eyes = 0;
  // Walks each surface, since the glow is a surface of its own, known by the name of the model's
  // material. The override must be the very object Art::flat() returns for this colour and
  // strength, so equal glows share one material.
  for (MeshInstance* m : Art::meshes(*ghoul.node))
    for (size_t s = 0; m->mesh && s < m->mesh->surfaces.size(); ++s)
      if (m->mesh->surfaces[s].material && m->mesh->surfaces[s].material->name == "Glow") {
        EXPECT_EQ(m->surface_override(s), Art::flat(Art::color("#7CFFC0"), 2.6f));
        ++eyes;
      }
  EXPECT_EQ(eyes, 1);
}

TEST_F(ArtTest, MergedBodiesFollowWhatEachLookHides) {
  // Same model and texture, different hats: built in either order, each
  // shows exactly its own meshes.
  auto body_tris = [](const char* id) {
    Character c = Art::character(id);
    size_t t = 0;
    for (MeshInstance* m : Art::meshes(*c.node))
      if (m->name == "Body") t += m->mesh->triangle_count();
    return t;
  };
  size_t horde = body_tris("boss_horde"), warlock = body_tris("warlock");
  EXPECT_GT(warlock, horde);
  // Both looks are built again in the same process, where merged meshes may already exist. If one
  // look were handed the mesh merged for the other, its count would change here.
  EXPECT_EQ(body_tris("boss_horde"), horde);
  EXPECT_EQ(body_tris("warlock"), warlock);
  ModelPtr model = Art::scene("assets/chars/Skeleton_Mage.glb");
  ASSERT_TRUE(model);
  size_t hat = 0;
  for (const auto& m : model->meshes)
    if (m->name == "Skeleton_Mage_Hat") hat = m->triangle_count();
  // The two looks may differ by the hat and nothing else, so the difference in triangles has to
  // equal the hat's own count in the source model.
  EXPECT_EQ(warlock - horde, hat);
  // The merged body stays bound to the skeleton.
  Character w = Art::character("warlock");
  for (MeshInstance* m : Art::meshes(*w.node))
    if (m->name == "Body") {
      // Merging must keep the skin and the place under the skeleton; without them the body would
      // stay still while the bones move.
      EXPECT_TRUE(m->skin);
      EXPECT_EQ(m->parent(), skeleton_of(*w.node));
    }
}

TEST_F(ArtTest, PiecesSitAtTheirPlaceAtRestAndFollowTheirBone) {
  Character c = Art::character("rammah");  // a turban on the head bone
  Node* turban = nullptr;
  c.node->walk([&](Node& n) {
    // The test for a null turban keeps the first match even if the walk goes on to other nodes.
    if (!turban && n.name == "gear_turban") turban = &n;
    return !turban;
  });
  ASSERT_TRUE(turban);
  auto* att = dynamic_cast<BoneAttachment*>(turban->parent());
  ASSERT_TRUE(att);
  EXPECT_EQ(att->bone_name, "head");
  // Column 3 of the global matrix is the translation, so this is the turban's position with the
  // head bone at rest. It is kept to measure the move further down.
  glm::vec3 at = glm::vec3(static_cast<Node3D*>(turban)->global()[3]);
  EXPECT_NEAR(at.x, 0.0f, 1e-4f);
  EXPECT_NEAR(at.y, 2.0f, 1e-4f);
  EXPECT_NEAR(at.z, -0.02f, 1e-4f);
  // Tinted by the look's colours.
  auto ms = Art::meshes(*turban);
  ASSERT_EQ(ms.size(), 1u);
  for (size_t s = 0; s < ms[0]->mesh->surfaces.size(); ++s) {
    const std::string& n = ms[0]->mesh->surfaces[s].material->name;
    // Surfaces are told apart by the name of the model's material: tint_main takes the first
    // colour and any other surface is expected in the second.
    std::string want = n == "tint_main" ? "#2F4FA8" : "#E9EEF5";
    EXPECT_EQ(Art::hex(ms[0]->surface_override(s)->albedo), want) << n;
  }
  // Moving the head moves the turban.
  Skeleton* sk = skeleton_of(*c.node);
  int head = sk->find_bone("head");
  // Starts from the rest pose and changes the rotation alone, so the turban's shift comes from the
  // head turning 0.5 rad, about 29 degrees. pose_changed() is called after set_pose() and before
  // the position is read again.
  BonePose p = sk->bones[size_t(head)].rest;
  p.rotation = glm::angleAxis(0.5f, glm::vec3(1, 0, 0));
  sk->set_pose(head, p);
  sk->pose_changed();
  EXPECT_GT(glm::length(glm::vec3(static_cast<Node3D*>(turban)->global()[3]) - at), 0.1f);

  // The helmet's dark part is the main colour darkened by 0.16.
  Character f = Art::character("faris");
  f.node->walk([&](Node& n) {
    if (n.name != "gear_helmet") return true;
    for (MeshInstance* m : Art::meshes(n))
      for (size_t s = 0; s < m->mesh->surfaces.size(); ++s)
        if (m->mesh->surfaces[s].material->name == "tint_main_dark") {
          // 0.84 is 1 - 0.16; red, for example, is 201 * 0.84 = 168.84. Both sides go through
          // Art::hex(), so they are rounded alike before they are compared.
          EXPECT_EQ(Art::hex(m->surface_override(s)->albedo), Art::hex(Color(0xC9 / 255.f * 0.84f, 0xD0 / 255.f * 0.84f, 0xD8 / 255.f * 0.84f)));
        }
    return false;
  });
}

TEST_F(ArtTest, ScaleIsTheLooksAndAFloatingLookGetsAWrapper) {
  EXPECT_EQ(Art::character("giant").node->scale, glm::vec3(1.55f));
  EXPECT_EQ(Art::character("sayyaf").node->scale, glm::vec3(1.0f));
  Character sky = Art::character("tajir", "sky");
  EXPECT_EQ(sky.node->scale, glm::vec3(1.0f));
  // For a floating look the returned node is an outer one with the model as its single child. The
  // lift of 0.34 sits on the child, so placing the outer node doesn't overwrite it, and skeleton
  // and animation belong to the child.
  ASSERT_EQ(sky.node->child_count(), 1u);
  auto* model = dynamic_cast<Node3D*>(sky.node->child(0));
  ASSERT_TRUE(model);
  EXPECT_FLOAT_EQ(model->position.y, 0.34f);
  EXPECT_TRUE(skeleton_of(*model));
  EXPECT_EQ(sky.anim->parent(), model);
}

TEST_F(ArtTest, DrumsBirdsAndTheSack) {
  Character t = Art::character("tabbal");
  ASSERT_TRUE(t.drum);
  EXPECT_EQ(t.drum->name, "gear_drum");
  EXPECT_EQ(Art::character("tabbal", "festival").drum->name, "skin_tabbal_festival_drum");
  EXPECT_FALSE(Art::character("sayyaf").drum);

  // The procedural falcon is one fused figure, shared.
  auto a = Art::falcon(), b = Art::falcon();
  ASSERT_GT(a->child_count(), 0u);
  // Two falcons are separate nodes over the same mesh object, so another bird adds no geometry.
  EXPECT_EQ(static_cast<MeshInstance*>(a->child(0))->mesh, static_cast<MeshInstance*>(b->child(0))->mesh);
  EXPECT_EQ(a->child_count(), 4u);  // four colours
  Character s = Art::character("saqqar");
  Node* perch = s.node->find("falcon");
  ASSERT_TRUE(perch);
  EXPECT_EQ(static_cast<BoneAttachment*>(perch->parent())->bone_name, "lowerarm.l");
  // Element [0][0] is the x part of the node's own x axis. It is 1 without a turn and 0 after a
  // quarter turn about y.
  EXPECT_NEAR(static_cast<Node3D*>(perch)->global()[0][0], 0.0f, 1e-4f);  // turned a quarter
  EXPECT_EQ(mesh_names(*Art::character("saqqar", "owl").node).count("skin_saqqar_owl_bird"), 1u);
  EXPECT_FALSE(Art::character("saqqar", "owl").node->find("falcon"));

  Character r = Art::character("runner");
  Node* sack = r.node->find("sack");
  ASSERT_TRUE(sack);
  EXPECT_EQ(sack->child_count(), 4u);
}

TEST_F(ArtTest, LoopsAreSetOncePerModel) {
  Character g = Art::character("ghoul");
  ASSERT_TRUE(g.anim);
  for (const char* n : {"Idle", "Running_A", "Running_B", "Running_C", "Idle_Combat", "2H_Ranged_Aiming", "Walking_A"})
    EXPECT_TRUE(g.anim->library.at(n)->loop) << n;
  EXPECT_FALSE(g.anim->library.at("Throw")->loop);
  EXPECT_FALSE(g.anim->library.at("Hit_A")->loop);
  // Shared by every instance of the model.
  g.anim->set_loop("Hit_A", true);
  EXPECT_TRUE(Art::character("bomber").anim->library.at("Hit_A")->loop);
  g.anim->set_loop("Hit_A", false);
}

TEST_F(ArtTest, AnIdWithoutALookLogsAndGivesAnEmptyNode) {
  LogCapture log;
  // An unknown id still returns a usable, empty node, so a caller can add it to a scene, but anim
  // and held are null and have to be checked.
  Character c = Art::character("cage");
  ASSERT_TRUE(c.node);
  EXPECT_EQ(c.node->child_count(), 0u);
  EXPECT_FALSE(c.anim);
  EXPECT_FALSE(c.held);
  EXPECT_EQ(log.count("ART"), 1);
}

}  // namespace
}  // namespace qv

// ---- every look in every skin, against the generated files ----------------

namespace qv {
namespace {

using art_test::ArtTest;

// The full set of clips for every rig. The test compares the number of clips as well as each name,
// so a clip added to or dropped from the models needs the same change here.
const std::vector<std::string> kClips = {
    "1H_Melee_Attack_Slice_Diagonal", "1H_Melee_Attack_Chop", "1H_Melee_Attack_Slice_Horizontal", "1H_Melee_Attack_Stab",
    "1H_Melee_Attack_Jump_Chop", "2H_Melee_Attack_Chop", "2H_Melee_Attack_Slice", "2H_Melee_Attack_Stab",
    "2H_Melee_Attack_Spin", "Dualwield_Melee_Attack_Slice", "Dualwield_Melee_Attack_Stab", "2H_Ranged_Shoot", "Throw",
    "Spellcast_Shoot", "Spellcast_Long", "Unarmed_Melee_Attack_Punch_A", "Unarmed_Melee_Attack_Punch_B",
    "Unarmed_Melee_Attack_Kick", "Idle", "2H_Ranged_Aiming", "2H_Melee_Idle", "Running_A", "Running_B", "Running_C",
    "Idle_Combat", "Walking_A", "Hit_A", "Hit_B", "Sit_Floor_Idle", "Cheer", "Dodge_Forward", "Death_A",
    "2H_Ranged_Reload", "Spellcast_Raise", "Block", "Blocking", "Block_Hit", "Block_Attack", "Jump_Start", "Jump_Idle",
    "Jump_Land", "Sit_Floor_Down", "Sit_Floor_StandUp", "Spellcasting"};

// Collects the names of the nodes that carry a mesh, where a negative mesh index means none. These
// are the names a look's hide, keep and tex_for entries are checked against.
std::set<std::string> model_meshes(const Model& m) {
  std::set<std::string> out;
  for (const auto& n : m.nodes_)
    if (n.mesh >= 0) out.insert(n.name);
  return out;
}

// Reads the names under a key in either shape: the entries of an array, or the keys of an object
// such as tex_for, which maps a mesh to its texture. A missing key gives an empty set, so optional
// entries need no test by the caller.
std::set<std::string> names_in(const Json& look, const char* key) {
  std::set<std::string> out;
  if (!look.contains(key)) return out;
  if (look[key].is_array())
    for (const auto& v : look[key]) out.insert(v.get<std::string>());
  if (look[key].is_object())
    for (auto it = look[key].begin(); it != look[key].end(); ++it) out.insert(it.key());
  return out;
}

// Pairs of id and skin, first the looks with an empty skin, which stands for the look without a
// skin, then each skin of each fighter.
std::vector<std::pair<std::string, std::string>> every_look() {
  std::vector<std::pair<std::string, std::string>> v;
  for (const auto& r : Art::LOOKS()) v.emplace_back(r.id, "");
  for (const auto& f : SkinData::SKINS())
    for (const auto& s : f.skins) v.emplace_back(f.id, s.id);
  return v;
}

TEST_F(ArtTest, EveryRigHasTheBonesAndEveryClip) {
  for (const char* name : {"Rogue_Hooded", "Knight", "Barbarian", "Mage", "Rogue", "Skeleton_Minion", "Skeleton_Warrior",
                           "Skeleton_Mage"}) {
    ModelPtr m = Art::scene(std::string(Art::CHARS) + name + ".glb");
    ASSERT_TRUE(m) << name;
    EXPECT_LE(m->bone_count(), 64u);
    std::set<std::string> bones;
    for (const auto& b : m->bones_) bones.insert(b.name);
    for (const char* b : {"root", "chest", "head", "lowerarm.l", "handslot.r", "handslot.l"}) {
      EXPECT_TRUE(bones.count(b)) << name << " " << b;
    }
    EXPECT_EQ(m->animations.size(), kClips.size()) << name;
    for (const auto& c : kClips) {
      ASSERT_TRUE(m->animations.count(c)) << name << " " << c;
      const Animation& a = *m->animations.at(c);
      EXPECT_FALSE(a.tracks.empty());
      // Picks the action clips by name. Attack may stand anywhere, so Block_Attack counts too,
      // while the underscore in Spellcast_ leaves out the looping-style name Spellcasting. Those
      // picked must last between 0.5 and 1.3 s.
      if (c.find("Attack") != std::string::npos || c == "Throw" || c.rfind("Spellcast_", 0) == 0 || c == "2H_Ranged_Shoot") {
        EXPECT_GE(a.length, 0.5f) << c;
        EXPECT_LE(a.length, 1.3f) << c;
      }
    }
    // The body: several skinned one-surface parts on one textured material.
    int parts = 0;
    // In the files the body is still in parts whose names begin with Body_; a built character has
    // them merged under the name Body. One textured surface per part is what lets them share a
    // single skin material.
    for (const auto& mesh : m->meshes)
      if (mesh->name.rfind("Body_", 0) == 0) {
        ++parts;
        ASSERT_EQ(mesh->surfaces.size(), 1u);
        EXPECT_TRUE(mesh->surfaces[0].material->albedo_texture) << name;
      }
    EXPECT_GE(parts, 3) << name;
  }
}

TEST_F(ArtTest, EveryLookInEverySkinBuildsFromTheGeneratedFiles) {
  for (const auto& [id, skin] : every_look()) {
    SCOPED_TRACE(id + "/" + skin);
    LookPtr look = Art::look_of(id, skin);
    const Json& L = *look;
    ModelPtr model = Art::scene(std::string(Art::CHARS) + L["model"].get<std::string>() + ".glb");
    ASSERT_TRUE(model);
    auto meshes = model_meshes(*model);
    // A misspelt mesh name would match nothing in the model, so each name in these lists is
    // checked against the model's real nodes.
    for (const char* key : {"hide", "keep", "tex_for"})
      for (const auto& n : names_in(L, key)) {
        EXPECT_TRUE(meshes.count(n)) << key << " " << n;
      }
    std::set<std::string> textures = {L["tex"].get<std::string>()};
    if (L.contains("tex_for"))
      for (const auto& t : L["tex_for"]) textures.insert(t.get<std::string>());
    for (const auto& t : textures) {
      EXPECT_FALSE(load_png(Art::file(std::string(Art::CHARS) + t + ".png")).empty()) << t;
    }
    for (const char* key : {"idle", "run"})
      if (L.contains(key)) {
        EXPECT_TRUE(model->animations.count(L[key].get<std::string>())) << L[key];
      }
    for (const auto& a : L["attack"]) {
      EXPECT_TRUE(model->animations.count(a.get<std::string>())) << a;
    }

    // Gathers the models the look names under the trail folder. The same names serve twice: first
    // each file must load, then each must turn up as a node in the finished character. A weapon is
    // stored without its gear_ prefix, and a gear entry holds the bone first and the model second.
    std::vector<std::string> trail;
    if (L.contains("hand")) trail.push_back(L["hand"][0]);
    if (L.contains("left")) trail.push_back(L["left"][0]);
    if (L.contains("bird")) trail.push_back(L["bird"]);
    if (L.contains("drum_model")) trail.push_back(L["drum_model"]);
    if (L.contains("weapon")) trail.push_back("gear_" + L["weapon"].get<std::string>());
    if (L.contains("gear"))
      for (const auto& g : L["gear"]) trail.push_back(g[1]);
    for (const auto& t : trail) {
      EXPECT_TRUE(Art::scene(std::string(Art::TRAIL) + t + ".glb")) << t;
    }
    if (L.contains("right")) {
      // No extension is added here, unlike for the trail models, because the look's value already
      // carries its own.
      EXPECT_TRUE(Art::scene(std::string(Art::PROPS) + L["right"].get<std::string>()));
    }

    Character c = Art::character(id, skin);
    Skeleton* sk = art_test::skeleton_of(*c.node);
    ASSERT_TRUE(sk);
    if (L.contains("gear"))
      for (const auto& g : L["gear"]) {
        EXPECT_GE(sk->find_bone(g[0].get<std::string>()), 0);
        EXPECT_TRUE(c.node->find(g[1].get<std::string>())) << g[1];
      }
    for (const auto& t : trail) {
      EXPECT_TRUE(c.node->find(t)) << t;
    }
    size_t tris = triangles(*c.node);
    // Ids starting with boss may use 6000 triangles, the others 3500. The limit of 8 draws further
    // down covers only looks without a skin and without glow.
    bool boss = id.rfind("boss", 0) == 0;
    EXPECT_LE(tris, boss ? 6000u : 3500u);
    if (skin.empty() && !L.contains("glow")) {
      EXPECT_LE(art_test::draws(*c.node), 8u);
    }
  }
}

TEST_F(ArtTest, TheGeneratedFoldersHoldExactlyWhatTheTablesName) {
  // Starts with files that are wanted whatever the looks say; the loop below adds what each look
  // and skin names. Being a set, it takes a model shared by several looks just once.
  std::set<std::string> want = {"props/box_large.glb", "props/chest_gold.glb", "props/barrel_small.glb",
                                "props/crates_stacked.glb", "trail/gear_turban.glb", "trail/gear_helmet.glb",
                                "trail/gear_drum.glb"};
  for (const auto& [id, skin] : every_look()) {
    LookPtr look = Art::look_of(id, skin);
    const Json& L = *look;
    want.insert("chars/" + L["model"].get<std::string>() + ".glb");
    want.insert("chars/" + L["tex"].get<std::string>() + ".png");
    if (L.contains("tex_for"))
      for (const auto& t : L["tex_for"]) want.insert("chars/" + t.get<std::string>() + ".png");
    if (L.contains("right")) want.insert("props/" + L["right"].get<std::string>());
    for (const char* k : {"hand", "left"})
      if (L.contains(k)) want.insert("trail/" + L[k][0].get<std::string>() + ".glb");
    for (const char* k : {"bird", "drum_model"})
      if (L.contains(k)) want.insert("trail/" + L[k].get<std::string>() + ".glb");
    if (L.contains("weapon")) want.insert("trail/gear_" + L["weapon"].get<std::string>() + ".glb");
    if (L.contains("gear"))
      for (const auto& g : L["gear"]) want.insert("trail/" + g[1].get<std::string>() + ".glb");
  }
  // The monsters' hand props that no look names yet are still part of the set.
  want.insert("props/Skeleton_Staff.gltf");
  // The battle actor's cage and daze stars.
  want.insert("trail/cage.glb");
  // A file that no look names has to be added by hand in one of these groups, or the check for
  // extra files fails.
  want.insert("trail/fx_burst.glb");
  // The squad battle's chests, pick-ups and ground cracks.
  for (const char* f : {"trail/chest_wood.glb", "trail/chest_silver.glb", "trail/chest_gold.glb", "trail/chest_royal.glb",
                        "trail/pick_gem.glb", "trail/pick_gem_big.glb", "trail/pick_heart.glb", "trail/fx_crack.glb",
                        "props/coin.glb", "props/key.glb"})
    want.insert(f);
  // The courtyard's barrel and tent and the chests of the chest pictures
  for (const char* f : {"props/barrel_large.glb", "props/tent_detailedOpen.glb", "props/trunk_small_A.glb", "props/chest.glb"})
    want.insert(f);
  // The trail ground's props, hazards and falling balls
  for (const char* f : {"oasis_strata_a", "oasis_strata_b", "oasis_marker", "ruin_column_a", "ruin_column_b",
                        "ruin_obelisk", "ember_basalt_a", "ember_basalt_b", "ember_boulder_a", "ember_boulder_b",
                        "ember_shards_a", "trap_plate", "trap_spikes", "ember_rim", "fall_fire", "fall_rock"})
    want.insert(std::string("trail/") + f + ".glb");
  // The menu's chapter maps sit beside the trail's models.
  for (const char* f : {"map1.jpg", "map2.jpg", "map3.jpg"}) want.insert(std::string("trail/") + f);
  std::set<std::string> have;
  // Lists the direct entries of the three folders without going deeper, as folder/name, the same
  // form the wanted names have.
  for (const char* dir : {"chars", "trail", "props"})
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(QV_ASSET_DIR) / dir))
      have.insert(std::string(dir) + "/" + e.path().filename().string());
  // The two loops check both directions, so a failure names the file that is missing or the one
  // that is left over.
  for (const auto& w : want) {
    EXPECT_TRUE(have.count(w)) << "missing " << w;
  }
  for (const auto& h : have) {
    EXPECT_TRUE(want.count(h)) << "extra " << h;
  }
  // The total is pinned too, so adding or removing an asset means changing this number along with
  // the tables or lists above.
  EXPECT_EQ(have.size(), 298u);
}

TEST_F(ArtTest, HandItemsLieAlongZFromTheGripInOneMaterial) {
  // Names the hand models that belong to no skin; the skins' left and right pieces are added from
  // the tables, and the set removes repeats.
  std::set<std::string> items = {"gear_spear", "gear_stick", "gear_hammer", "gear_pot", "guard_axe", "witch_staff", "king_blade"};
  for (const auto& f : SkinData::SKINS())
    for (const auto& s : f.skins)
      for (const char* k : {"hand", "left"})
        if (s.look.contains(k)) items.insert(s.look[k][0].get<std::string>());
  std::vector<std::string> paths;
  for (const auto& i : items) paths.push_back(std::string(Art::TRAIL) + i + ".glb");
  for (const char* p : {"Skeleton_Blade.gltf", "Skeleton_Axe.gltf", "Skeleton_Staff.gltf"}) paths.push_back(std::string(Art::PROPS) + p);
  for (const auto& p : paths) {
    SCOPED_TRACE(p);
    ModelPtr m = Art::scene(p);
    ASSERT_TRUE(m);
    Aabb b;
    size_t mats = 0;
    for (const auto& mesh : m->meshes) {
      b.merge(mesh->bounds());
      for (const auto& s : mesh->surfaces) {
        // Counts surfaces over all meshes of the item. The first may have any material, a second
        // must be the glow, and a third fails the limit below.
        ++mats;
        if (mats > 1) {
          EXPECT_EQ(s.material->name, "Glow");
        }
      }
    }
    glm::vec3 size = b.size();
    if (p.find("_pot") == std::string::npos) {  // a round pot has no long axis
      EXPECT_GT(size.z, size.x);
      EXPECT_GT(size.z, size.y);
    }
    // The grip is the origin, so the item has to begin no more than 5 cm in front of it and reach
    // to it or beyond. A model shifted along z would float away from the hand.
    EXPECT_LE(b.min.z, 0.05f);
    EXPECT_GE(b.max.z, 0.0f);
    EXPECT_LE(mats, 2u);
  }
  // The chest's lid is a mesh of its own.
  ModelPtr chest = Art::scene("assets/props/chest_gold.glb");
  ASSERT_TRUE(chest);
  EXPECT_TRUE(model_meshes(*chest).count("chest_gold_lid"));
}

}  // namespace
}  // namespace qv

// ---- the clips move as real motion ------------------------------------------

namespace qv {
namespace {

using art_test::ArtTest;

// The weapon tip's path in model space over a clip (0.8 m out along the slot's +z).
std::vector<glm::vec3> tip_path(const Character& c, const std::string& clip, int steps = 40) {
  Skeleton* sk = art_test::skeleton_of(*c.node);
  int slot = sk->find_bone("handslot.r");
  std::vector<glm::vec3> out;
  c.anim->play(clip);
  float len = c.anim->length(clip);
  for (int i = 0; i <= steps; ++i) {
    c.anim->seek(len * float(i) / float(steps));
    // The fourth component of 1 makes this a point, so the bone's position counts as well as its
    // rotation.
    out.push_back(glm::vec3(sk->bone_global(slot) * glm::vec4(0, 0, 0.8f, 1)));
  }
  return out;
}

TEST_F(ArtTest, MeleeStrikesSweepTheHandThroughAWideArcAndLoopsCloseUp) {
  Character c = Art::character("faris");
  ASSERT_TRUE(c.anim);
  for (const std::string& clip : c.anim->names()) {
    bool melee = clip.find("Melee_Attack") != std::string::npos && clip.find("Unarmed") == std::string::npos;
    if (melee && clip.find("Dualwield") == std::string::npos) {
      auto path = tip_path(c, clip);
      float travel = 0;
      // Adds the straight distances between neighbouring samples. Chords cut corners, so the sum
      // can only fall short of the real path, and passing 2 m is no effect of the sampling.
      for (size_t i = 1; i < path.size(); ++i) travel += glm::length(path[i] - path[i - 1]);
      EXPECT_GT(travel, 2.0f) << clip;  // wind-up, strike and follow-through
    }
    const Animation& a = *c.anim->library.at(clip);
    if (!a.loop) continue;
    // A loop ends in the pose it starts with.
    for (const auto& tr : a.tracks) {
      // A difference between the first and last value of a track would show as a jump at each
      // repeat. Clips without the loop flag were skipped above, since they may end in another
      // pose.
      EXPECT_LT(glm::length(tr.sample(0) - tr.sample(a.length)), 1e-4f) << clip << " " << tr.target;
    }
  }
  // The strikes differ: a chop falls, a horizontal slice stays level.
  auto chop = tip_path(c, "1H_Melee_Attack_Chop"), slice = tip_path(c, "1H_Melee_Attack_Slice_Horizontal");
  // Height covered by the path, highest minus lowest point. The start values lie far outside any
  // pose, so the first sample replaces both.
  auto span_y = [](const std::vector<glm::vec3>& p) {
    float lo = 1e9f, hi = -1e9f;
    for (const auto& v : p) lo = std::min(lo, v.y), hi = std::max(hi, v.y);
    return hi - lo;
  };
  auto span_x = [](const std::vector<glm::vec3>& p) {
    float lo = 1e9f, hi = -1e9f;
    for (const auto& v : p) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
    return hi - lo;
  };
  // Compares the shape of the strokes, not exact positions: the chop must cover more height than
  // width, and the slice more than 1 m from side to side.
  EXPECT_GT(span_y(chop), span_x(chop));
  EXPECT_GT(span_x(slice), 1.0f);
}

}  // namespace
}  // namespace qv
