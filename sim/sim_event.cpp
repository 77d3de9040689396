#include "sim/sim_event.hpp"

namespace qv {

BattleEvent& BattleEvent::set(std::string_view key, Value v) {
  std::size_t n = size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry* e = slot(i);
    if (e->key == key) {
      e->val = std::move(v);
      return *this;
    }
  }
  if (n_ < INLINE) {
    inl_[n_].key.assign(key);
    inl_[n_].val = std::move(v);
    ++n_;
  } else {
    more_.push_back(Entry{std::string(key), std::move(v)});
  }
  return *this;
}

BattleEvent& BattleEvent::set(std::string_view key, std::string_view v) {
  // Reuse a text slot's buffer when the key is new here (the common case).
  std::size_t n = size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry* e = slot(i);
    if (e->key == key) {
      e->val = std::string(v);
      return *this;
    }
  }
  if (n_ < INLINE) {
    Entry& e = inl_[n_++];
    e.key.assign(key);
    if (auto* p = std::get_if<std::string>(&e.val))
      p->assign(v);
    else
      e.val.emplace<std::string>(v);
    return *this;
  }
  more_.push_back(Entry{std::string(key), Value(std::string(v))});
  return *this;
}

const BattleEvent::Value* BattleEvent::find(std::string_view key) const {
  std::size_t n = size();
  for (std::size_t i = 0; i < n; ++i) {
    const Entry& e = at(i);
    if (e.key == key) return &e.val;
  }
  return nullptr;
}

std::string_view BattleEvent::kind() const { return str("t"); }

int64_t BattleEvent::num_i(std::string_view key, int64_t def) const {
  const Value* v = find(key);
  if (!v) return def;
  if (auto p = std::get_if<int64_t>(v)) return *p;
  if (auto p = std::get_if<double>(v)) return int64_t(*p);
  if (auto p = std::get_if<bool>(v)) return *p ? 1 : 0;
  return def;
}

double BattleEvent::num(std::string_view key, double def) const {
  const Value* v = find(key);
  if (!v) return def;
  if (auto p = std::get_if<double>(v)) return *p;
  if (auto p = std::get_if<int64_t>(v)) return double(*p);
  return def;
}

bool BattleEvent::flag(std::string_view key, bool def) const {
  const Value* v = find(key);
  if (!v) return def;
  if (auto p = std::get_if<bool>(v)) return *p;
  return def;
}

std::string_view BattleEvent::str(std::string_view key, std::string_view def) const {
  const Value* v = find(key);
  if (!v) return def;
  if (auto p = std::get_if<std::string>(v)) return *p;
  return def;
}

Vec2 BattleEvent::vec(std::string_view key, Vec2 def) const {
  const Value* v = find(key);
  if (!v) return def;
  if (auto p = std::get_if<Vec2>(v)) return *p;
  return def;
}

std::vector<std::string> BattleEvent::keys() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < size(); ++i) out.push_back(at(i).key);
  return out;
}

Json BattleEvent::to_json() const {
  Json j = Json::object();
  for (std::size_t i = 0; i < size(); ++i) {
    const Entry& e = at(i);
    std::visit(
        [&](const auto& x) {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, std::monostate>)
            j[e.key] = nullptr;
          else if constexpr (std::is_same_v<X, Vec2>)
            j[e.key] = Json::array({x.x, x.y});
          else
            j[e.key] = x;
        },
        e.val);
  }
  return j;
}

BattleEvent BattleEvent::from_json(const Json& j) {
  BattleEvent ev;
  if (!j.is_object()) return ev;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const Json& v = it.value();
    if (v.is_boolean())
      ev.set(it.key(), Value(v.get<bool>()));
    else if (v.is_number_integer())
      ev.set(it.key(), Value(v.get<int64_t>()));
    else if (v.is_number())
      ev.set(it.key(), Value(v.get<double>()));
    else if (v.is_string())
      ev.set(it.key(), Value(v.get<std::string>()));
    else if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
      ev.set(it.key(), Value(Vec2(v[0].get<double>(), v[1].get<double>())));
    else if (v.is_null())
      ev.set(it.key(), Value());
    else
      ev.set(it.key(), Value(v));
  }
  return ev;
}

}  // namespace qv
