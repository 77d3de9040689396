#pragma once
// The backend's secrets file: "SERVER_KEY=" and "HTTP_KEY=" lines. Missing
// keys are made from the secure random source and written back with mode
// 0600; a looser mode is tightened. No key is ever logged.
#include <string>

namespace qv::backend {

struct Secrets {
  std::string server_key, http_key;
};

// False (with a logged reason, never a key) when the file cannot be read or
// written, or no random source answers.
bool load_secrets(const std::string& path, Secrets& out);

}  // namespace qv::backend
