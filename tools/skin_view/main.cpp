// skin_view: a fighter in each of its looks, side by side on discs of the
// look's rarity with its name lying flat in front, from the front and from
// the back; or one skin three times, from three sides.
//   skin_view [<fighter>] [--review] [--match] [--one=<skin>] [--assets=<dir>] [--shotdir=<dir>]
//     writes <shots>/skins_<fighter>_<view><suffix>.png, 1920×1000 (the
//     shots folder beside the asset folder, made with its parents); exit 1
//     without GL or when a picture could not be written.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

#include "core/log.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/scene/mesh.hpp"
#include "platform/window/offscreen.hpp"
#include "tools/pictures/review.hpp"
#include "tools/pictures/studio.hpp"
#include "ui/ui.hpp"
#include "view/art/skin_data.hpp"

using namespace qv;
namespace fs = std::filesystem;
namespace review = qv::pics::review;

namespace {

constexpr int LABEL_W = 1024, LABEL_H = 176, LABEL_PX = 64;
constexpr float LABEL_OUTLINE = 16, METRE_PER_PX = 0.0045f;

// No 3D text: the two lines drawn by the text kit onto a picture, laid flat
// on the floor as a quad.
std::shared_ptr<MeshInstance> label(const std::string& name, std::string_view word, Color col) {
  OffscreenOptions opt;
  opt.clear = Color(0, 0, 0, 0);
  opt.alpha = true;
  const Image img = render_canvas(LABEL_W, LABEL_H, [&](Canvas& c) {
    TextStyle st;
    st.color = col;
    st.outline = LABEL_OUTLINE;
    st.outline_color = Color::rgb(0x1A1226);
    st.align = Align::Center;
    st.width = LABEL_W;
    if (FontPtr f = Ui::font()) {
      c.text(*f, LABEL_PX, name, {0, 70}, st);
      c.text(*f, LABEL_PX, word, {0, 150}, st);
    }
  }, opt);
  if (img.empty()) return nullptr;
  auto mat = std::make_shared<Material>();
  mat->albedo = Color::white();
  mat->albedo_texture = Texture::from_image(img);
  mat->unshaded = true;
  mat->blend = BlendMode::Alpha;
  auto quad = std::make_shared<MeshInstance>(prim::quad({LABEL_W * METRE_PER_PX, LABEL_H * METRE_PER_PX}), "label");
  quad->material_override = mat;
  quad->cast_shadow = false;
  return quad;
}

}  // namespace

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  fs::path assets;
  if (!pics::start("skin_view", args, assets)) return 1;
  std::error_code ec;
  const fs::path shots = pics::shots_dir(args, assets);
  std::vector<std::pair<std::string, std::string>> flags;
  for (const char* k : {"review", "match", "one"})
    if (args.has(k)) flags.emplace_back(k, args.get(k));
  const review::SkinRun run = review::skin_run(args.positional(), flags);
  std::vector<std::string> skins;
  for (const SkinData::Fighter& f : SkinData::SKINS())
    if (f.id == run.fighter)
      for (const SkinData::Skin& s : f.skins) skins.push_back(s.id);
  const std::vector<std::string> looks = review::skin_looks(run, skins);

  review::StageSpec s;
  s.width = 1920;
  s.height = 1000;
  s.background = Color::rgb(0x2A1B3E);
  s.ambient = Color::rgb(0xC9C2E8);
  s.ambient_energy = 0.75f;
  s.tonemap = ToneMap::Filmic;
  s.glow_intensity = 0.55f;
  s.glow_bloom = 0.04f;
  s.glow_threshold = 1.0f;
  s.sun = Color::rgb(0xFFF1D8);
  s.sun_energy = 1.25f;
  s.sun_rot = {-40, -28, 0};
  s.back = Color::rgb(0x8FA8FF);
  s.back_energy = 0.6f;
  s.back_rot = {-20, 150, 0};
  s.floor = 60;
  s.floor_col = Color::rgb(0x3B2A56);
  review::Stage stage(s);

  const int n = int(looks.size());
  const float gap = review::skin_gap(run);
  std::vector<Character> row;
  for (int i = 0; i < n; ++i) {
    const std::string& skin = looks[size_t(i)];
    const glm::vec3 at(review::row_x(i, n, gap), 0.0f, 0.0f);
    row.push_back(stage.add(run.fighter, at, 0.0f, skin));
    const int rarity = skin.empty() ? 0 : SkinData::rarity(run.fighter, skin);
    const Color col = review::rarity_col(rarity);
    auto disc = Art::cyl(stage.world(), 1.15f, 1.25f, 0.12f, at + glm::vec3(0, 0.06f, 0), col, 32, 0.6f);
    disc->cast_shadow = false;
    if (!review::skin_labels(run)) continue;
    const SkinData::Skin* rec = skin.empty() ? nullptr : SkinData::find(run.fighter, skin);
    if (auto l = label(rec ? rec->en : std::string("Default"), review::rarity_word(rarity), col.lightened(0.35f))) {
      l->position = at + glm::vec3(0, 0.03f, 1.75f);
      l->rotation = glm::angleAxis(-std::numbers::pi_v<float> / 2, glm::vec3(1, 0, 0));
      stage.world().add_child(l);
    }
  }
  fs::create_directories(shots, ec);
  for (const review::SkinShot& shot : review::skin_shots(run, n)) {
    for (int i = 0; i < n; ++i)
      if (row[size_t(i)].node) row[size_t(i)].node->rotation = glm::angleAxis(shot.yaws[size_t(i)], glm::vec3(0, 1, 0));
    stage.camera(shot.fov, shot.eye, shot.target);
    const fs::path file = shots / shot.file;
    if (!pics::save(file, stage.shoot(6))) {
      std::printf("could not save %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
