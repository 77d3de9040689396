/*
 * Searches the recorded items by kind, by exact text or by point; the pointers returned lead into
 * the item list, so the next recorded draw or clear() can invalidate them.
 */
#include "platform/gfx/recording_canvas.hpp"

namespace qv {

std::vector<const DrawItem*> RecordingCanvas::of(DrawItem::Kind k) const {
  std::vector<const DrawItem*> out;
  for (const auto& it : items_)
    if (it.kind == k) out.push_back(&it);
  return out;
}

std::vector<const DrawItem*> RecordingCanvas::texts(std::string_view s) const {
  std::vector<const DrawItem*> out;
  for (const auto& it : items_)
    if (it.kind == DrawItem::Kind::Text && it.text == s) out.push_back(&it);
  return out;
}

const DrawItem* RecordingCanvas::top_at(Vec2 p) const {
  const DrawItem* best = nullptr;
  for (const auto& it : items_) {
    if (!it.bounds.contains(p)) continue;
    // An item whose clip has no width counts as unclipped.
    if (it.clip.w > 0 && !it.clip.contains(p)) continue;
    if (!best || it.layer >= best->layer) best = &it;
  }
  return best;
}

}  // namespace qv
