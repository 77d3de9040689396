#pragma once
// A match server on a fake listener and core's fake clock: connections are
// opened, fed messages and closed by hand, and every send is kept.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include <thread>

#include "core/json.hpp"
#include "net/proto.hpp"
#include "server/match_server.hpp"
#include "server/match_server_lines.hpp"

namespace mstest {

class FakeListener : public qv::Listener {
 public:
  bool listen(const std::string&, int port, std::string* why) override {
    if (fail) {
      if (why) *why = "Address already in use";
      return false;
    }
    port_ = port ? port : 4242;
    up_ = true;
    return true;
  }
  int port() const override { return port_; }
  void poll() override {}
  void wait(int) override {}
  bool send(qv::ConnKey key, std::span<const uint8_t> b) override {
    if (!accept || closed.count(key)) return false;
    sent[key].emplace_back(b.begin(), b.end());
    return true;
  }
  // With `batches`, the workers' sends are taken on their threads and land in
  // `sent` at finish(), as the socket listener's do.
  class FakeBatch : public Batch {
   public:
    explicit FakeBatch(FakeListener& l) : l_(l) {}
    bool send(qv::ConnKey key, std::span<const uint8_t> b) override {
      if (!l_.accept || l_.closed.count(key)) return false;
      took_.emplace_back(key, std::vector<uint8_t>(b.begin(), b.end()));
      return true;
    }
    void write() override { writer_ = std::this_thread::get_id(); }
    void finish() override {
      for (auto& [key, b] : took_) l_.sent[key].push_back(std::move(b));
      took_.clear();
      if (writer_ != std::thread::id()) l_.writers.insert(writer_);
    }

   private:
    FakeListener& l_;
    std::vector<std::pair<qv::ConnKey, std::vector<uint8_t>>> took_;
    std::thread::id writer_;
  };
  std::unique_ptr<Batch> batch() override {
    if (!batches) return nullptr;
    return std::make_unique<FakeBatch>(*this);
  }
  void close(qv::ConnKey key) override {
    if (closed.insert(key).second) events.push_back({Event::Close, key, {}});
  }
  void stop() override { up_ = false; }
  bool up() const override { return up_; }

  bool fail = false;
  bool accept = true;
  bool batches = false;
  std::set<std::thread::id> writers;  // the threads that wrote batches
  std::map<qv::ConnKey, std::vector<std::vector<uint8_t>>> sent;
  std::set<qv::ConnKey> closed;

 private:
  int port_ = 0;
  bool up_ = false;
};

struct Rig {
  explicit Rig(qv::ServerCfg cfg = {}, qv::MatchAccounts::Transport transport = {}) : clock(1767225600, 1000000) {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() / ("qv_ms_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    std::filesystem::remove_all(dir);
    cfg.log = dir.string();
    auto l = std::make_unique<FakeListener>();
    fake = l.get();
    qv::srv::set_line_sink([this](bool err, std::string_view line) { (err ? errors : lines).emplace_back(line); });
    server = std::make_unique<qv::MatchServer>(cfg, std::move(l), std::move(transport));
  }
  ~Rig() {
    server.reset();
    qv::srv::set_line_sink({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void open(qv::ConnKey k) { fake->events.push_back({qv::Listener::Event::Open, k, {}}); }
  void msg(qv::ConnKey k, const std::vector<uint8_t>& m) {
    fake->events.push_back({qv::Listener::Event::Message, k, std::string(m.begin(), m.end())});
  }
  void join(qv::ConnKey k, const qv::Json& j) { msg(k, qv::NetProto::json_msg(qv::NetProto::C_JOIN, j)); }
  void close(qv::ConnKey k) { fake->events.push_back({qv::Listener::Event::Close, k, {}}); }
  void pass() { server->pass(false); }
  // Passes at tick pace for `seconds` of fake time.
  void run(double seconds) {
    const int64_t step = server->tick_us;
    for (int64_t t = 0; t < int64_t(seconds * 1e6); t += step) {
      clock.advance_usec(step);
      pass();
    }
  }
  // The JSON records of one kind sent to a connection.
  std::vector<qv::Json> got(qv::ConnKey k, uint8_t kind) const {
    std::vector<qv::Json> out;
    auto it = fake->sent.find(k);
    if (it == fake->sent.end()) return out;
    for (const auto& m : it->second)
      if (!m.empty() && m[0] == kind) out.push_back(qv::NetProto::json_of(m));
    return out;
  }
  std::vector<qv::Json> rows(const std::string& file) const {
    std::vector<qv::Json> out;
    std::ifstream in(dir / file);
    std::string line;
    while (std::getline(in, line)) out.push_back(qv::json_parse(line));
    return out;
  }

  qv::clock::FakeClock clock;
  std::filesystem::path dir;
  FakeListener* fake = nullptr;
  std::unique_ptr<qv::MatchServer> server;
  std::vector<std::string> lines, errors;
};

inline qv::Json guest(int trophies = 0, const std::string& battle = "squad") {
  return qv::Json{{"v", 7}, {"name", "tester"}, {"trophies", trophies}, {"battle", battle}, {"bv", 1}};
}

}  // namespace mstest

namespace mstest {

// Plays arbitrary bytes into a server as events of four connections: each
// record is [connection and what, length, bytes]: open, close, a message, or
// fake time passing (with the passes it brings).
inline void feed(Rig& r, const uint8_t* data, std::size_t size) {
  std::size_t i = 0;
  while (i + 2 <= size) {
    const qv::ConnKey key = 1 + (data[i] & 3);
    const int what = (data[i] >> 2) & 7;
    const std::size_t n = std::min<std::size_t>(data[i + 1], size - i - 2);
    const uint8_t* body = data + i + 2;
    i += 2 + n;
    switch (what) {
      case 0: r.open(key); break;
      case 1: r.close(key); break;
      case 2: r.clock.advance_usec(int64_t(n) * 50000); r.pass(); break;
      case 3: {  // a join made of the bytes, for deeper paths
        qv::Json j = qv::json_parse(std::string(reinterpret_cast<const char*>(body), n));
        if (!j.is_object()) j = qv::Json{{"v", 7}, {"room", qv::Json{{"code", "ROOM"}, {"host", (n & 1) != 0}}}};
        r.join(key, j);
        break;
      }
      default: r.msg(key, std::vector<uint8_t>(body, body + n));
    }
    if ((what & 1) == 0) r.pass();
  }
  r.run(0.1);
}

}  // namespace mstest
