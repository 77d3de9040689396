/*
 * Reads a contact thread as a list of message records, building that list from the older
 * single-question fields when "msgs" holds nothing.
 */
#include "game/contact_thread.hpp"

namespace qv::contact_thread {

Json msgs(const Json& thread) {
  Json m = Json::array();
  if (!thread.is_object()) return m;
  const Json& list = json_list(thread, "msgs");
  // The question is added before the answer to keep the order, and an empty text yields no
  // message.
  if (list.empty()) {
    const std::string text = json_str(thread, "text");
    if (!text.empty()) m.push_back(Json{{"who", "player"}, {"text", text}, {"at", json_int(thread, "at")}});
    const std::string reply = json_str(thread, "reply");
    if (!reply.empty()) m.push_back(Json{{"who", "team"}, {"text", reply}, {"at", json_int(thread, "reply_at")}});
    return m;
  }
  for (const auto& row : list)
    if (row.is_object()) m.push_back(row);
  return m;
}

}  // namespace qv::contact_thread
