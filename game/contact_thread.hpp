#pragma once
// A thread of the player's letters to the team, as the device and the
// backend stand-in both keep it: {"id", "kind", "at", "last", "fresh",
// "msgs": [{"who", "text", "at"}]}. Threads written before "msgs" existed
// carry one question ("text", "at") and at most one answer ("reply",
// "reply_at"); they are read as the same messages.
#include "core/json.hpp"

namespace qv::contact_thread {

// The thread's messages, oldest first, in the current form; rows that are no
// record are left out.
Json msgs(const Json& thread);

}  // namespace qv::contact_thread
