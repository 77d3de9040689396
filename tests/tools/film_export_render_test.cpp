// Each exported character loads back with the bones, the meshes and the clip
// names of the character the game builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/gfx3d/model.hpp"
#include "platform/window/window.hpp"
#include "tools/pictures/film_export.hpp"
#include "ui/ui.hpp"
#include "view/art/art.hpp"

namespace qv {
namespace {

namespace fs = std::filesystem;
namespace film = pics::film;

TEST(FilmExport, EachFileLoadsBackWithTheCharactersBonesMeshesAndClips) {
  ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
  Ui::set_asset_dir(QV_ASSET_DIR);
  const fs::path dir = fs::temp_directory_path() / ("qv_film_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  for (const char* id : {"sayyaf", "brute", "boss_fire"}) {
    SCOPED_TRACE(id);
    const film::Result r = film::export_unit(id, dir / "made");
    ASSERT_EQ(r.code, 0);
    const Character c = Art::character(id);
    ASSERT_NE(c.node, nullptr);
    ASSERT_NE(c.anim, nullptr);
    EXPECT_EQ(r.anims, int(c.anim->library.size()));
    auto back = Model::load(dir / "made" / (std::string(id) + ".glb"));
    ASSERT_NE(back, nullptr);
    // The bones by name.
    const Skeleton* skel = nullptr;
    c.node->walk([&](Node& n) {
      if (!skel) skel = dynamic_cast<Skeleton*>(&n);
      return !skel;
    });
    ASSERT_NE(skel, nullptr);
    ASSERT_EQ(back->bone_count(), skel->bones.size());
    for (size_t b = 0; b < skel->bones.size(); ++b) EXPECT_EQ(back->bones_[b].name, skel->bones[b].name);
    // Every mesh node the character draws, skinned and riding on bones.
    int meshes = 0;
    c.node->walk([&](Node& n) {
      if (auto* mi = dynamic_cast<MeshInstance*>(&n); mi && mi->mesh) ++meshes;
      return true;
    });
    EXPECT_EQ(int(back->meshes.size()), meshes);
    // Every clip by name.
    std::set<std::string> want, got;
    for (const auto& [name, a] : c.anim->library) want.insert(a && !a->name.empty() ? a->name : name);
    for (const auto& [name, a] : back->animations) got.insert(name);
    EXPECT_EQ(got, want);
  }
  // A folder under a plain file cannot be made.
  fs::create_directories(dir);
  { std::ofstream(dir / "file").put('x'); }
  EXPECT_NE(film::export_unit("sayyaf", dir / "file" / "film").code, 0);
  EXPECT_EQ(film::line("rami", {0, 44}), "rami 0 anims 44");
  EXPECT_EQ(film::out_dir("", "/home/u"), fs::path("/home/u/film"));
  EXPECT_EQ(film::out_dir("/tmp/a=b", "/home/u"), fs::path("/tmp/a")) << "up to a second '='";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv
