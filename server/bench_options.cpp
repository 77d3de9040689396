/*
 * Turns a tool's flag table into defaults, help lines and typed values, and holds the process
 * settings the tools share. The defaults pass through read_tool_flags, where the JSON type of each
 * one picks the rule its argument is checked and parsed by. Changing a default's type therefore
 * changes what its flag accepts.
 */
#include "server/bench_options.hpp"

#include <sys/resource.h>

#include <cstdio>

#include "core/args.hpp"
#include "core/format.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"

namespace qv {

Json read_tool_flags(const Json& defaults, const std::vector<std::string>& args, std::vector<std::string>* problems) {
  Json out = defaults.is_object() ? defaults : Json::object();
  // Every name is in place before the first rule is made, since a growing vector could move the
  // strings.
  std::vector<std::string> names;  // the rules' names point into it
  for (auto it = out.begin(); it != out.end(); ++it) names.push_back(it.key());
  std::vector<FlagRule> rules;
  for (const std::string& name : names) {
    const Json& v = out[name];
    // Whole numbers are tested first because is_number() is true for them too; null, arrays and
    // objects fall through to text.
    const FlagType type = v.is_number_integer() ? FlagType::whole
                          : v.is_number()       ? FlagType::real
                          : v.is_boolean()      ? FlagType::on_off
                                                : FlagType::text;
    rules.push_back({name, type});
  }
  const Args given(args);
  if (problems) {
    std::vector<std::string> found = flag_problems(rules, given);
    problems->insert(problems->end(), found.begin(), found.end());
  }
  for (const FlagRule& r : rules) {
    if (!given.has(r.name)) continue;
    Json& field = out[std::string(r.name)];
    const std::string v = given.get(r.name);
    int n = 0;
    double d = 0.0;
    // A value that doesn't parse leaves the default in its field.
    if (r.type == FlagType::whole && flag_whole(v, n)) field = n;
    if (r.type == FlagType::real && parse_real(v, d)) field = d;
    if (r.type == FlagType::on_off) field = given.get_bool(r.name, field.get<bool>());
    if (r.type == FlagType::text) field = v;
  }
  return out;
}

Json tool_defaults(std::span<const ToolFlag> flags) {
  Json out = Json::object();
  for (const ToolFlag& f : flags) out[std::string(f.name)] = f.value;
  return out;
}

std::vector<HelpLine> tool_help(std::span<const ToolFlag> flags) {
  std::vector<HelpLine> out;
  for (const ToolFlag& f : flags) {
    const Json& v = f.value;
    std::string shown = v.is_string() ? v.get<std::string>() : json_dump(v);
    if (v.is_number_float()) shown = help_number(v.get<double>());
    out.push_back({help_flag(f.name, shown, v.is_boolean() && !v.get<bool>()), std::string(f.about)});
  }
  return out;
}

std::vector<std::string> tool_args(int argc, const char* const* argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) out.emplace_back(argv[i] ? argv[i] : "");
  return out;
}

void tool_quiet_process() {
  Profile::enabled = false;
  Analytics::enabled = false;
}

int64_t raise_fd_limit() {
  rlimit rl{};
  if (::getrlimit(RLIMIT_NOFILE, &rl) != 0) return -1;
  if (rl.rlim_cur < rl.rlim_max) {
    // Raising the soft limit as far as the hard one needs no privilege. The limit is read again
    // afterwards, so a refused change returns the limit in force and not the one asked for.
    rl.rlim_cur = rl.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &rl);
    ::getrlimit(RLIMIT_NOFILE, &rl);
  }
  return int64_t(rl.rlim_cur);
}

void tool_raise_fd_limit(const char* tag) {
  const int64_t n = raise_fd_limit();
  // -1 means the limit is unknown and gives no warning.
  if (n >= 0 && n < FD_WANTED)
    std::fprintf(stderr, "%s: descriptor limit %lld is under %lld: fewer players can connect\n", tag,
                 static_cast<long long>(n), static_cast<long long>(FD_WANTED));
}

}  // namespace qv
