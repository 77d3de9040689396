// skin_splash: every skin of every fighter of the skin table, posed like the
// splash at 1500 px and cropped to the figure and 10 px, into
// <assets>/splash/skins/<fighter>_<skin>.png. Fighter ids given as words
// limit the run to those fighters; words that name none are ignored.
//   skin_splash [--assets=<dir>] [fighter ...]
#include <algorithm>
#include <filesystem>

#include "core/log.hpp"
#include "tools/pictures/figures.hpp"
#include "view/art/skin_data.hpp"

using namespace qv;

int main(int argc, char** argv) {
  log::to_stderr();
  Args args = Args::parse(argc, argv);
  const auto& only = args.positional();
  std::vector<const SkinData::Fighter*> todo;
  for (const auto& f : SkinData::SKINS())
    if (only.empty() || std::find(only.begin(), only.end(), f.id) != only.end()) todo.push_back(&f);
  if (todo.empty()) return 0;
  std::filesystem::path assets;
  if (!pics::start("skin_splash", args, assets)) return 1;
  std::error_code ec;
  std::filesystem::create_directories(assets / "splash" / "skins", ec);
  pics::FigureStudio studio(pics::Shot::SkinSplash);
  for (const auto* f : todo)
    for (const auto& s : f->skins) pics::save(assets / pics::skin_splash_file(f->id, s.id), studio.render(f->id, s.id));
  return 0;
}
