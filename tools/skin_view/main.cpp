// skin_view: a fighter in each of its looks, side by side on discs of the
// look's rarity with its name lying flat in front, from the front and from
// the back; or one skin three times, from three sides. The camera stands
// back until every figure, disc and name is inside the picture.
//   skin_view [<fighter>] [--review] [--match] [--one=<skin>] [--assets=<dir>] [--shotdir=<dir>]
//     writes <shots>/skins_<fighter>_<view><suffix>.png, 1920×1000 (the
//     shots folder beside the asset folder, made with its parents); exit 1
//     without GL or when a picture could not be written.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/log.hpp"
#include "platform/window/offscreen.hpp"
#include "tools/pictures/review.hpp"
#include "tools/pictures/studio.hpp"
#include "ui/ui.hpp"
#include "view/art/skin_data.hpp"

using namespace qv;
namespace fs = std::filesystem;
namespace review = qv::pics::review;

namespace {

constexpr float LABEL_PX = 34, WORD_PX = 24;

struct Label {
  std::string name;
  std::string_view word;
  Color col;
  glm::vec3 at;
};

// The names drawn flat on the picture under their discs, white on a dark
// plate with the rarity's colour as its border, so they read at any camera.
void draw_labels(Image& shot, const pics::Shot& cam, const std::vector<Label>& labels) {
  if (shot.empty() || labels.empty()) return;
  OffscreenOptions opt;
  opt.clear = Color(0, 0, 0, 0);
  opt.alpha = true;
  const Image over = render_canvas(shot.width, shot.height, [&](Canvas& c) {
    FontPtr f = Ui::font();
    if (!f) return;
    for (const Label& l : labels) {
      const pics::PixelBox b = review::skin_label_box(cam, l.at);
      const Rect r(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
      c.round_box(r, 14, Color(0.07f, 0.04f, 0.11f, 0.88f), l.col, 3);
      TextStyle st;
      st.color = Color::white();
      st.outline = 3;
      st.outline_color = Color::rgb(0x1A1226);
      st.align = Align::Center;
      st.width = r.w;
      c.text(*f, LABEL_PX, l.name, {r.x, r.y + 40}, st);
      st.color = l.col.lightened(0.25f);
      c.text(*f, WORD_PX, l.word, {r.x, r.y + 72}, st);
    }
  }, opt);
  if (over.width != shot.width || over.height != shot.height || over.channels != 4) return;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const uint8_t* o = over.at(x, y);
      uint8_t* d = shot.at(x, y);
      const int a = o[3];
      for (int k = 0; k < 3; ++k) d[k] = uint8_t((o[k] * a + d[k] * (255 - a) + 127) / 255);
    }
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
  s.width = review::SKIN_W;
  s.height = review::SKIN_H;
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
  std::vector<glm::vec3> discs;
  std::vector<Label> labels;
  for (int i = 0; i < n; ++i) {
    const std::string& skin = looks[size_t(i)];
    const glm::vec3 at(review::row_x(i, n, gap), 0.0f, 0.0f);
    row.push_back(stage.add(run.fighter, at, 0.0f, skin));
    discs.push_back(at);
    const int rarity = skin.empty() ? 0 : SkinData::rarity(run.fighter, skin);
    const Color col = review::rarity_col(rarity);
    auto disc = Art::cyl(stage.world(), 1.15f, 1.25f, 0.12f, at + glm::vec3(0, 0.06f, 0), col, 32, 0.6f);
    disc->cast_shadow = false;
    if (!review::skin_labels(run)) continue;
    const SkinData::Skin* rec = skin.empty() ? nullptr : SkinData::find(run.fighter, skin);
    labels.push_back({rec ? rec->en : std::string("Default"), review::rarity_word(rarity), col, at});
  }
  fs::create_directories(shots, ec);
  for (const review::SkinShot& shot : review::skin_shots(run, n)) {
    std::vector<Aabb> figures;
    for (int i = 0; i < n; ++i) {
      if (!row[size_t(i)].node) continue;
      row[size_t(i)].node->rotation = glm::angleAxis(shot.yaws[size_t(i)], glm::vec3(0, 1, 0));
      figures.push_back(pics::world_box(*row[size_t(i)].node));
    }
    // Every figure, disc and label whole inside the picture.
    const pics::Shot cam = review::skin_fit(shot, figures, discs, !labels.empty());
    stage.camera(cam.fov, cam.eye, cam.target);
    Image img = stage.shoot(6);
    draw_labels(img, cam, labels);
    const fs::path file = shots / shot.file;
    if (!pics::save(file, img)) {
      std::printf("could not save %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
