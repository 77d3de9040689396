#pragma once
// The web build's loop: handlers the browser's events queued, run by poll().
#include <deque>
#include <functional>

#include "platform/net/loop.hpp"

namespace qv::net {

struct Loop::Impl {
  std::deque<std::function<void()>> ready;
};

}  // namespace qv::net
