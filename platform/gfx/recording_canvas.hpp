#pragma once
// A canvas that keeps a description of everything drawn on it: kind, where
// (content space), colours, text. For tests of draw routines; needs no GL.
#include <vector>

#include "platform/gfx/canvas.hpp"

namespace qv {

class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(Vec2 size = {1280.0f, 720.0f}) : Canvas(size) {}

  const std::vector<DrawItem>& items() const { return items_; }
  void clear() { items_.clear(); }
  // Items of a kind, in call order.
  std::vector<const DrawItem*> of(DrawItem::Kind k) const;
  // Text items whose string is exactly `s`.
  std::vector<const DrawItem*> texts(std::string_view s) const;
  // The last item drawn whose bounds contain the point (the one on top within
  // the highest layer), or null.
  const DrawItem* top_at(Vec2 p) const;

 protected:
  void submit(std::span<const CanvasVertex>, std::span<const uint32_t>, const Texture*, const TexturePtr*) override {}
  void note(DrawItem&& it) override { items_.push_back(std::move(it)); }
  bool wants_geometry() const override { return false; }
  bool wants_notes() const override { return true; }

 private:
  std::vector<DrawItem> items_;
};

}  // namespace qv
