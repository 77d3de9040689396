#include "server/bench_options.hpp"

#include <sys/resource.h>

#include <cmath>
#include <cstdio>

#include "core/args.hpp"
#include "core/format.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"

namespace qv {

namespace {

bool flag_of(const std::string& v, bool& out) {
  if (v == "true" || v == "1" || v == "yes" || v == "on") return out = true, true;
  if (v == "false" || v == "0" || v == "no" || v == "off") return out = false, true;
  return false;
}

}  // namespace

Json ToolOptions::read(const Json& defaults, const std::vector<std::string>& args,
                       std::vector<std::string>* notes) const {
  Json out = defaults.is_object() ? defaults : Json::object();
  for (const std::string& a : args) {
    if (a.size() < 3 || a.compare(0, 2, "--") != 0) continue;
    const auto eq = a.find('=');
    const std::string key = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    if (key.empty()) continue;
    const bool known = out.contains(key);
    if (!known && known_only) continue;
    if (eq == std::string::npos) {
      out[key] = true;
      continue;
    }
    const std::string v = a.substr(eq + 1);
    const Json* def = known ? &defaults[key] : nullptr;
    bool ok = true;
    if (def && (def->is_number_integer() || (whole_only && def->is_number()))) {
      int64_t n = 0;
      ok = parse_int(v, n);
      if (ok) out[key] = n;
    } else if (def && def->is_number()) {
      double d = 0.0;
      ok = parse_real(v, d) && std::isfinite(d);
      if (ok) out[key] = d;
    } else if (def && def->is_boolean()) {
      bool b = false;
      ok = flag_of(v, b);
      if (ok) out[key] = b;
    } else {
      out[key] = v;
    }
    if (!ok && notes) notes->push_back(format("--%s=%s is not of its type: default kept", key, v));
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
    rl.rlim_cur = rl.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &rl);
    ::getrlimit(RLIMIT_NOFILE, &rl);
  }
  return int64_t(rl.rlim_cur);
}

void tool_raise_fd_limit(const char* tag) {
  const int64_t n = raise_fd_limit();
  if (n >= 0 && n < FD_WANTED)
    std::fprintf(stderr, "%s: descriptor limit %lld is under %lld: fewer players can connect\n", tag,
                 static_cast<long long>(n), static_cast<long long>(FD_WANTED));
}

}  // namespace qv
