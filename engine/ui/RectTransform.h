#pragma once
// The rectangle of a user-interface object, laid out in its parent's rectangle. It sits beside
// the object's Transform: the anchors (fractions of the parent's rectangle), the pivot (the
// fraction of its own rectangle that its position names) and the size delta are kept here; the
// anchored position is the pivot's offset from the anchor point, stored as the Transform's local
// x and y, so moving the Transform directly and setting the anchored position agree.
//
// When a rectangle's size, anchors or pivot change, every rectangle below it keeps its anchored
// position, so children follow their anchors (a child anchored top right stays top right).
//
// On an overlay canvas, world coordinates are screen pixels from the bottom left.
#include <array>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

class Camera;
class Canvas;
class RectTransform;

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width / 2, y + height / 2}; }
  // Edges included.
  bool Contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  bool operator==(const Rect&) const = default;
};

// The scene field "anchoredPosition". Scene data sets it; a copy takes the original's current
// value. Either is applied once, when the rectangle is created or first read.
struct AnchoredPositionField {
  const RectTransform* owner = nullptr;
  Vec2 value{0, 0};
  bool pending = false;
  bool fromCopy = false;
  Vec3 copiedLocal{0, 0, 0};  // the original's local position when it was copied
};

class RectTransform : public Component {
 public:
  static constexpr int kExecutionOrder = -9000;

  RectTransform() { anchoredField_.owner = this; }

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 anchoredPosition() const;
  void SetAnchorMin(Vec2 anchor);
  void SetAnchorMax(Vec2 anchor);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 pivot);
  void SetSizeDelta(Vec2 sizeDelta);
  void SetAnchoredPosition(Vec2 position);

  // Width and height: the parent's size over the anchors' span plus the size delta.
  Vec2 size() const;
  float width() const { return size().x; }
  float height() const { return size().y; }
  // Sets the size delta that gives this size with the current anchors.
  void SetSize(Vec2 size);
  // In local space: the pivot is at the origin.
  Rect rect() const;

  // Rotation about the axis out of the screen, in degrees.
  float rotation() const;
  void SetRotation(float degrees);

  // Bottom left, top left, top right, bottom right, in world space.
  std::array<Vec3, 4> GetWorldCorners() const;
  // The world-space box around the corners.
  Rect worldRect() const;

  RectTransform* parentRect() const;
  // The outermost canvas above (or on) this object, or nullptr.
  Canvas* canvas() const;

  // Reparents; `keepWorldRect` keeps the rectangle where it is on screen and its size,
  // otherwise the anchored position, size delta and anchors are kept.
  void SetParent(RectTransform* parent, bool keepWorldRect = true);

  // The point of this rectangle's plane under a screen point, in local space; false when the
  // plane is edge-on.
  bool ScreenPointToLocalPoint(Vec2 screenPoint, Vec2& localPoint) const;
  bool ContainsScreenPoint(Vec2 screenPoint) const;

  void OnCreate() override;
  static void Describe(TypeBuilder<RectTransform>& t);

 private:
  friend class Canvas;

  Vec2 AnchorReference() const;
  void PlaceAt(Vec2 anchoredPosition);
  // Runs `change`, then puts every rectangle below (and this one, if asked) back at its
  // anchored position.
  void Relayout(const std::function<void()>& change, bool includeSelf = true);
  void ApplySceneValue() const;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  mutable AnchoredPositionField anchoredField_;
};

// Overlay canvases live in screen pixels, so `camera` is not needed there and is ignored; the
// parameter is for camera-space canvases.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const Camera* camera, Vec2& localPoint);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint,
                                  const Camera* camera);

template <>
struct FieldCodec<AnchoredPositionField> {
  static std::string Kind() { return FieldCodec<Vec2>::Kind(); }
  static void Load(const nlohmann::json& j, AnchoredPositionField& out, LoadContext& ctx) {
    FieldCodec<Vec2>::Load(j, out.value, ctx);
    out.pending = true;
    out.fromCopy = false;
  }
  static void Clone(const AnchoredPositionField& src, AnchoredPositionField& dst, const CloneMap&);
};

}  // namespace engine
