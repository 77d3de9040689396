#pragma once
// The live side of the social facade: friends, friend requests, blocked
// players, presence, the chat channels (global, tribe, direct), unread counts,
// notifications and suggestions, then the tribe, its week and card requests,
// the tribe list, the board and player cards, all kept in memory and filled
// from the backend's social procedure, its REST calls and the realtime socket.
// One process-wide instance is registered with the facade at start-up; tests
// make their own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "game/social.hpp"

namespace qv {

class LiveBackend;
class Realtime;

class LiveSocial final : public SocialLive {
 public:
  static constexpr double FRIENDS_EVERY = 30.0;
  static constexpr double TRIBE_EVERY = 15.0;
  static constexpr double LISTS_EVERY = 45.0;
  static constexpr double DM_JOIN_EVERY = 5.0;
  static constexpr int HISTORY = 40;
  static constexpr int CHAT_KEEP = 40;
  static constexpr int UNREAD_MAX = 9;
  static constexpr int NOTE_DM = 101;
  static constexpr int NOTE_KICKED = 102;
  static constexpr int NOTE_INVITE = 103;
  static constexpr int NOTE_PARTY = 104;
  static constexpr int NOTE_ASKED = -2;
  static constexpr int NOTE_ACCEPTED = -3;
  static constexpr int WEEK_CAP = 1500;
  static constexpr int STARTERS = 4;

  LiveSocial();
  ~LiveSocial() override;
  LiveSocial(const LiveSocial&) = delete;
  LiveSocial& operator=(const LiveSocial&) = delete;

  // The process-wide side; install() registers it with the facade and fills
  // the join payload's party hook.
  static LiveSocial& get();
  static void install();

  // ---- the facade's interface ----
  void tick(double dt) override;
  bool send(const std::string& channel, const std::string& text) override;
  Json chat_list(const std::string& channel) override;
  int unread() override { return unread_; }
  void seen() override { unread_ = 0; }
  Json tribes() override { return tribes_; }
  Json tribe() override { return tribe_; }
  Json tribe_by_id(const std::string& id) override;
  bool can_join(const Json& tribe) override;
  bool join(const std::string& id) override;
  void leave() override;
  bool can_create() override;
  bool create(const std::string& name, const std::string& badge, const std::string& color) override;
  Json members() override { return members_; }
  Json week() override;
  int days_left() override;
  Json board() override { return board_; }
  int my_rank() override { return my_rank_; }
  Json profile_of(const std::string& id, const std::string& name) override;
  Json friends() override { return friends_; }
  Json requests() override { return asked_; }
  std::string friend_state(const std::string& id) override;
  bool add_friend(const std::string& id) override;
  std::string status_of(const std::string& id) override;
  int dm_unread(const std::string& id) override;
  Json blocked() override { return blocked_; }
  bool block(const std::string& id, const Json& row) override;
  void forget() override;
  bool invite(const std::string& id) override;
  std::string room_code() override;
  void accept_party(const Json& inv) override;
  void decline_party(const Json& inv) override;

  // ---- the rest of the live side ----
  Json friend_row(const std::string& id) const;
  bool answer_request(int i, bool yes) override;
  void remove_friend(const std::string& id) override;
  bool is_blocked(const std::string& id) override;
  void unblock(const std::string& id) override;
  void dm_seen(const std::string& id) override;
  Json suggestions() override { return suggestions_; }
  void refresh(const std::string& key) override { t_.erase(key); }
  bool up() const;

  // Tribe half.
  bool can_kick(const std::string& id) override;
  void kick(const std::string& id) override;
  int week_claimable() override;
  int claim_week() override;
  Json mine_open();
  Json my_request() override;
  int64_t request_wait() override;
  bool can_request() override;
  bool request(const std::string& unit) override;
  Json others_asks();
  Json asks() override { return others_asks(); }
  bool can_donate(int i) override;
  bool donate(int i) override;
  // A placeholder card at once, filled when the backend answers; the
  // callback (tests, screens) hears the filled card.
  Json profile_of(const std::string& id, const std::string& name, const std::string& face, int64_t trophies,
                  const std::string& tribe_id, std::function<void(const Json&)> filled = {});
  const Json& cards() const { return cards_; }
  const std::map<std::string, Json>& known_tribes() const { return known_tribes_; }
  const Json& stored_asks() const { return asks_; }

  // ---- inner steps (the socket's signals; tests drive them too) ----
  void on_open();
  void on_message(const Json& m);
  void on_note(const Json& n);
  void on_presence(const std::string& user, const std::string& session, const std::string& status, bool here);
  void load_friends(std::function<void()> then = {});
  void load_notes();
  void load_tribe();
  void load_tribes();
  void load_board();
  void load_suggest();
  void left_tribe();
  // Turns one backend message into a chat line; content may be text or a record.
  Json line(const std::string& id, const std::string& sender, const Json& content) const;
  // Keeps a line once per id, at most CHAT_KEEP.
  void add_line(const std::string& key, Json line);
  // Rebuilds the four friend lists from the friend call's rows.
  void take_friends(const Json& rows);
  bool due(const std::string& key, double every);
  bool going(const std::string& key) const { return going_.count(key) > 0; }
  const std::set<std::string>& dms_open() const { return dms_open_; }
  // Every path sent, for tests that check encoding.
  std::vector<std::string> paths;

 private:
  LiveBackend* session() const;
  Realtime* socket() const;
  std::string me() const;
  void hook();
  void api(const std::string& method, const std::string& path, std::function<void(const Json&)> done);
  void social(const Json& body, bool ordered, std::function<void(const Json&)> done);
  void join_chat(const std::string& key, const std::string& target, int type);
  void load_history(const std::string& key, const std::string& channel_id);
  void open_dm(const std::string& id);
  void drop_dm(const std::string& id);
  void clear_notes(std::vector<std::string> ids);
  void say(const std::string& key);
  void friend_post(const std::string& id, bool mark);

  std::vector<Json> friends_list() const;
  Json friends_ = Json::array(), asked_ = Json::array(), blocked_ = Json::array(), suggestions_ = Json::array();
  std::set<std::string> sent_;
  std::map<std::string, std::map<std::string, std::string>> on_;
  std::map<std::string, std::vector<Json>> chats_;
  std::map<std::string, int> dm_unread_;
  std::map<std::string, std::vector<std::string>> dm_notes_;
  int unread_ = 0;
  std::set<std::string> dms_open_;
  Realtime* hooked_ = nullptr;
  std::map<std::string, double> t_;
  std::set<std::string> going_;

  Json tribe_ = Json::object(), members_ = Json::array(), week_ = Json::object(), asks_ = Json::array();
  int64_t ask_after_ = 0;
  Json tribes_ = Json::array(), board_ = Json::array();
  int my_rank_ = 0;
  std::map<std::string, Json> known_tribes_;
  Json cards_ = Json::object();  // id -> latest card

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv
