// wadi_plan: the flood map's plan for the art source folder and a
// reachability report.
//   wadi_plan [--assets=<dir>] [--art=<dir>]
//     writes <art>/wadi_plan.json (default: art_src beside the asset folder,
//     made with its parents), then prints the report; exit 1 when the plan
//     could not be written.
#include <cstdio>
#include <filesystem>

#include "core/args.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "tools/pictures/wadi.hpp"

using namespace qv;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  std::error_code ec;
  const fs::path assets = args.get("assets", "assets");
  const fs::path art = args.has("art") ? fs::path(args.get("art")) : fs::absolute(assets, ec).parent_path() / "art_src";
  MapData m = pics::wadi::build();
  fs::create_directories(art, ec);
  const fs::path file = art / "wadi_plan.json";
  if (!files::atomic_write(file, pics::wadi::plan_text(m))) {
    std::printf("could not save %s\n", file.string().c_str());
    return 1;
  }
  for (const std::string& line : pics::wadi::report(m)) std::printf("%s\n", line.c_str());
  return 0;
}
