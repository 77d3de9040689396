#pragma once
// The day's minigame board for the lobby's daily box and the minigame frame.
// With server-owned progress the backend deals the tries, keeps the board and
// pays past boards, and a daily score waits in the save until the backend has
// taken it; without a backend the save counts the tries and the day's best.
// Static state only, main thread only; waits run on the frame loop.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "platform/loop/loop.hpp"

namespace qv {

class MiniDaily {
 public:
  MiniDaily() = delete;

  static constexpr std::string_view LOCAL_KEY = "mini_day";
  static constexpr std::string_view PENDING_KEY = "mini_pending";
  static constexpr int64_t RUN_KEPT = 840;
  static constexpr int SCORE_SENDS = 8;
  static constexpr double SCORE_EVERY = 4.0;
  static constexpr int AD_ASKS = 8;
  static constexpr double AD_EVERY = 2.0;

  static Json state;  // {} until answered or built
  static Json paid;   // payout rows not shown yet
  static bool busy;
  static bool fake_board;
  static FrameLoop* loop;  // null: the game's loop

  static bool live();
  static std::string game();
  static int64_t tries_left();
  static int64_t ads_left();
  static int64_t try_no();
  static int64_t day();
  static int64_t ends_in();
  static Json rewards();

  static void refresh(std::function<void()> done = {});
  static void start(std::function<void(bool)> done);
  static void submit(int64_t score, int64_t count, std::function<void()> done = {});
  static void ad(const std::string& ticket, std::function<void(bool)> done);
  static void flush(std::function<void()> done = {});
  static bool flushing() { return flushing_; }

  // The state from the save (a fresh "mini_day" on a new day).
  static Json local();
  // Takes a board answer; false (nothing changed) when it has no state. An
  // answer showing another day's board (a late score's) takes nothing of
  // that board into today's state.
  static bool took(const Json& answer);
  static void reset();

 private:
  static FrameLoop& frames();
  static void send_score(int n, std::function<void()> done);
  static void ask_ad(int n, std::string ticket, std::function<void(bool)> done);

  static bool flushing_;
  static double answered_at_;
  // The "ends_in" the clock above started from: a state set another way
  // (a developer board, a test) starts the count again when first read.
  static int64_t answered_ends_;
  static uint64_t epoch_;
};

}  // namespace qv
