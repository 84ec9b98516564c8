/*
 * Works out a rectangle's size and place on demand from its parent's, recursing up to the root.
 * The anchored position is not stored but derived: the Transform's local position minus the anchor
 * point. A change of size, anchors or pivot therefore goes through Relayout, which reads the
 * anchored positions first and writes them back afterwards. A position from scene data or a copy
 * waits in anchoredField_ until ApplySceneValue places it.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <limits>

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

// Lists parents before their children. Reading each anchored position also applies one still
// pending, so that happens before the layout changes.
void CollectRects(RectTransform& rect, std::vector<std::pair<RectTransform*, Vec2>>& out) {
  for (Object* child : rect.object().children()) {
    auto* childRect = child->GetComponent<RectTransform>();
    if (!childRect) continue;  // plain transforms below keep their own poses
    out.emplace_back(childRect, childRect->anchoredPosition());
    CollectRects(*childRect, out);
  }
}

}  // namespace

void FieldCodec<AnchoredPositionField>::Clone(const AnchoredPositionField& src,
                                              AnchoredPositionField& dst, const CloneMap&) {
  // This read comes first because it may apply the original's own pending value and so move it;
  // the local position copied below is then the final one.
  dst.value = src.owner->anchoredPosition();
  dst.pending = true;
  dst.fromCopy = true;
  dst.copiedLocal = src.owner->transform().localPosition();
}

void RectTransform::OnCreate() {
  ApplySceneValue();
}

// A copy placed somewhere explicitly (instantiated at a position) keeps that place; any other
// copy, and a loaded object, takes its anchored position in its own parent.
void RectTransform::ApplySceneValue() const {
  if (!anchoredField_.pending) return;
  anchoredField_.pending = false;
  if (anchoredField_.fromCopy && transform().localPosition() != anchoredField_.copiedLocal) return;
  const_cast<RectTransform*>(this)->PlaceAt(anchoredField_.value);
}

RectTransform* RectTransform::parentRect() const {
  Object* parent = object().parent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
  Canvas* found = nullptr;
  for (const Object* o = &object(); o; o = o->parent()) {
    // The walk goes on after a hit, so a canvas higher up replaces a nested one.
    if (auto* c = o->GetComponent<Canvas>()) found = c;
  }
  return found;
}

Vec2 RectTransform::size() const {
  const RectTransform* parent = parentRect();
  if (!parent) {
    if (auto* c = GetComponent<Canvas>()) c->Sync();  // a canvas's size is the screen's
  }
  const Vec2 parentSize = parent ? parent->size() : Vec2(0, 0);
  // A parent 800 wide with anchors 0 and 1 and a size delta of -20 gives 780. With equal anchors,
  // or no parent rectangle, the size is the size delta alone.
  return parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::rect() const {
  const Vec2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 RectTransform::AnchorReference() const {
  const RectTransform* parent = parentRect();
  if (!parent) return {0, 0};
  const Rect parentRect = parent->rect();
  // The pivot picks the point between the two anchors. In a parent 200 wide with pivot 0.5, which
  // spans -100 to 100, anchors 0.25 and 0.75 with an own pivot of 0 give 0.25, so the reference is
  // at x = -50.
  const Vec2 anchorPoint = glm::mix(anchorMin_, anchorMax_, pivot_);
  return parentRect.min() + parentRect.size() * anchorPoint;
}

Vec2 RectTransform::anchoredPosition() const {
  ApplySceneValue();
  return Vec2(transform().localPosition()) - AnchorReference();
}

void RectTransform::PlaceAt(Vec2 anchoredPosition) {
  const Vec2 p = AnchorReference() + anchoredPosition;
  transform().SetLocalPosition({p.x, p.y, transform().localPosition().z});
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  anchoredField_.pending = false;  // an explicit place wins over a scene value not yet applied
  PlaceAt(position);
}

// The anchored positions must be read before the change, since afterwards the same local positions
// would give different ones. If a parent with pivot 0.5 grows from 100 to 200 wide, the reference
// of a child anchored at its right edge goes from 50 to 100, and putting the child back moves it
// by 50.
void RectTransform::Relayout(const std::function<void()>& change, bool includeSelf) {
  std::vector<std::pair<RectTransform*, Vec2>> kept;
  if (includeSelf) kept.emplace_back(this, anchoredPosition());
  CollectRects(*this, kept);
  change();
  for (auto& [rect, position] : kept) rect->PlaceAt(position);
}

void RectTransform::SetAnchorMin(Vec2 anchor) {
  SetAnchors(anchor, anchorMax_);
}
void RectTransform::SetAnchorMax(Vec2 anchor) {
  SetAnchors(anchorMin_, anchor);
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  Relayout([&] {
    anchorMin_ = min;
    anchorMax_ = max;
  });
}

void RectTransform::SetPivot(Vec2 pivot) {
  Relayout([&] { pivot_ = pivot; });
}

void RectTransform::SetSizeDelta(Vec2 sizeDelta) {
  // This rectangle's own anchor reference does not depend on its size, so only those below need
  // placing again.
  Relayout([&] { sizeDelta_ = sizeDelta; }, false);
}

void RectTransform::SetSize(Vec2 size) {
  const RectTransform* parent = parentRect();
  const Vec2 parentSize = parent ? parent->size() : Vec2(0, 0);
  // The inverse of size(): for a width of 300 under a parent 800 wide with anchors 0.5 apart, the
  // delta is 300 - 400 = -100.
  SetSizeDelta(size - parentSize * (anchorMax_ - anchorMin_));
}

float RectTransform::rotation() const {
  const float z = transform().localEulerAngles().z;
  // Turns 270 into -90, so a small clockwise turn reads as a small negative angle.
  return z > 180 ? z - 360 : z;
}

void RectTransform::SetRotation(float degrees) {
  Vec3 euler = transform().localEulerAngles();
  euler.z = degrees;
  transform().SetLocalEulerAngles(euler);
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  // The canvas comes first because its size feeds the sizes and anchor references of the
  // rectangles below, and so the place a pending value resolves to.
  if (Canvas* c = canvas()) c->Sync();
  ApplySceneValue();
  const Rect r = rect();
  const std::array<Vec2, 4> local{r.min(), Vec2(r.x, r.y + r.height), r.max(),
                                  Vec2(r.x + r.width, r.y)};
  std::array<Vec3, 4> world;
  for (size_t i = 0; i < local.size(); ++i) {
    world[i] = transform().TransformPoint({local[i].x, local[i].y, 0});
  }
  return world;
}

Rect RectTransform::worldRect() const {
  // The box starts inside out so that the first corner sets both ends. For a rotated rectangle the
  // result is larger than the rectangle itself.
  Vec2 lo(std::numeric_limits<float>::max());
  Vec2 hi(std::numeric_limits<float>::lowest());
  for (const Vec3& corner : GetWorldCorners()) {
    lo = glm::min(lo, Vec2(corner));
    hi = glm::max(hi, Vec2(corner));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void RectTransform::SetParent(RectTransform* parent, bool keepWorldRect) {
  Transform* parentTransform = parent ? &parent->transform() : nullptr;
  if (keepWorldRect) {
    // Read while the old parent still applies; SetSize then finds the size delta that gives the
    // same size under the new one.
    const Vec2 keptSize = size();
    transform().SetParent(parentTransform, true);
    SetSize(keptSize);
    return;
  }
  // Also read before reparenting, as it is relative to the old parent's anchor point.
  const Vec2 kept = anchoredPosition();
  transform().SetParent(parentTransform, false);
  SetAnchoredPosition(kept);
}

// The screen point seen straight along the screen's normal, met on this rectangle's plane.
bool RectTransform::ScreenPointToLocalPoint(Vec2 screenPoint, Vec2& localPoint) const {
  if (Canvas* c = canvas()) c->Sync();
  ApplySceneValue();
  const Vec3 planePoint = transform().position();
  const Vec3 normal = transform().rotation() * kForward;
  const Vec3 along = kForward;
  const float facing = glm::dot(along, normal);
  if (std::abs(facing) < 1e-6f) return false;
  const Vec3 origin(screenPoint, planePoint.z);
  // The distance along the ray to the plane. For a rectangle that is not tilted it is 0, because
  // the origin already has the plane's z.
  const Vec3 hit = origin + along * (glm::dot(planePoint - origin, normal) / facing);
  localPoint = Vec2(transform().InverseTransformPoint(hit));
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
  Vec2 local;
  return ScreenPointToLocalPoint(screenPoint, local) && rect().Contains(local);
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, const Camera*,
                                        Vec2& localPoint) {
  return rect.ScreenPointToLocalPoint(screenPoint, localPoint);
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint, const Camera*) {
  return rect.ContainsScreenPoint(screenPoint);
}

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin_)
      .Field("anchorMax", &RectTransform::anchorMax_)
      .Field("pivot", &RectTransform::pivot_)
      .Field("sizeDelta", &RectTransform::sizeDelta_)
      .Field("anchoredPosition", &RectTransform::anchoredField_);
}

}  // namespace engine
