#pragma once
// Protected storage for the few secrets the game keeps on the device (the
// restore code). Values are never logged.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qv::net {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual std::optional<std::string> get(std::string_view name) = 0;
  virtual bool put(std::string_view name, std::string_view value) = 0;
  virtual bool erase(std::string_view name) = 0;  // true also when there was none
};

// Desktop: "credentials.json" in a folder of mode 0700 (the user data folder
// by default), the file created 0600 before its first byte and replaced
// atomically. A looser mode is tightened with a log line; a file owned by
// another user, or not a plain file, is not used; a corrupt one is moved
// aside to "credentials.json.bad" and the store starts empty.
class FileCredentialStore : public CredentialStore {
 public:
  explicit FileCredentialStore(std::filesystem::path folder = {});
  std::optional<std::string> get(std::string_view name) override;
  bool put(std::string_view name, std::string_view value) override;
  bool erase(std::string_view name) override;
  std::filesystem::path path() const;

 private:
  bool load(std::map<std::string, std::string>& out);
  bool save(const std::map<std::string, std::string>& all);
  std::filesystem::path _folder;
};

// In memory, for tests; `fail_writes` makes put and erase refuse.
class FakeCredentialStore : public CredentialStore {
 public:
  std::optional<std::string> get(std::string_view name) override;
  bool put(std::string_view name, std::string_view value) override;
  bool erase(std::string_view name) override;
  std::map<std::string, std::string> values;
  bool fail_writes = false;
};

// The process's store (the file store on desktop). set_credentials swaps in
// another (tests); nullptr goes back to the default.
CredentialStore& credentials();
void set_credentials(CredentialStore* store);

}  // namespace qv::net
