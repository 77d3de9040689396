// Qorvane's entry point. The screens are not built yet: for now the program
// starts the core services, reports what it found and exits.
#include "core/args.hpp"
#include "core/files.hpp"
#include "core/log.hpp"

int main(int argc, char** argv) {
  qv::Args::set_user(qv::Args::parse(argc, argv));
  const qv::Args& args = qv::Args::user();
  if (args.has("user-dir")) qv::files::set_user_dir(args.get("user-dir"));
  qv::log::line("APP", "qorvane starting");
  qv::log::line("APP", "user data folder: " + qv::files::user_dir().string());
  qv::log::line("APP", "no screens yet: this build runs headless and exits");
  return 0;
}
