/*
 * Fits root canvases to the client's screen and lists them front first. Sync derives the
 * rectangle's size, position and scale from the screen size and scaleFactor(), and writes them
 * only when something differs. Activation appends a canvas to a per-client list, which
 * ActiveRootCanvases reads backwards before sorting.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/Screen.h"

namespace engine {

namespace {

// Active canvases in activation order, per client.
std::vector<Ref<Canvas>>& ActiveList(Context& context) {
  // The key is made once per process, but the list it selects belongs to the context, so clients
  // don't see each other's canvases.
  static const size_t key = NextClientStaticKey();
  return context.Static<std::vector<Ref<Canvas>>>(key);
}

}  // namespace

Vec2 Canvas::screenSize() const {
  const Screen& screen = Screen::Of(context());
  return {static_cast<float>(screen.width()), static_cast<float>(screen.height())};
}

Rect Canvas::pixelRect() const {
  const Vec2 s = screenSize();
  return {0, 0, s.x, s.y};
}

float Canvas::scaleFactor() const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) {
    // Sync divides by the scale, so a zero or negative factor falls back to 1.
    return constantScaleFactor > 0 ? constantScaleFactor : 1;
  }
  // Written as a negated comparison so that NaN also falls back to 1, along with zero and negative
  // sizes.
  if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1;
  const Vec2 screen = screenSize();
  const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending in log space treats a 2x wider and a 2x narrower screen alike.
  const float logWidth = std::log2(screen.x / referenceResolution.x);
  const float logHeight = std::log2(screen.y / referenceResolution.y);
  // For a reference of 800x600 and a screen of 1600x600, the logs are 1 and 0: a match of 0 gives
  // scale 2, a match of 1 gives 1, and 0.5 gives about 1.41.
  return std::exp2(logWidth + (logHeight - logWidth) * t);
}

bool Canvas::isRootCanvas() const {
  for (const Object* o = object().parent(); o; o = o->parent()) {
    if (o->GetComponent<Canvas>()) return false;
  }
  return true;
}

void Canvas::Sync() {
  if (syncing_ || !isRootCanvas()) return;
  RectTransform* rect = rectTransform();
  if (!rect) {
    // Sync runs again and again, so the flag, shared with OnCreate, limits this error to one per
    // canvas.
    if (!warnedNoRect_)
      log::Error("canvas '{}' has no RectTransform: it lays nothing out", object().name());
    warnedNoRect_ = true;
    return;
  }
  const Vec2 screen = screenSize();
  const float scale = scaleFactor();
  const Vec2 size = screen / scale;
  // The pivot is the middle of the rectangle, so its position is the screen's centre in pixels,
  // while its size is in canvas units. A 1600x1200 screen at scale 2 gives size 800x600 at
  // position (800, 600).
  const Vec3 position(screen / 2.0f, 0);
  Transform& t = transform();
  if (rect->anchorMin_ == Vec2(0) && rect->anchorMax_ == Vec2(0) && rect->pivot_ == Vec2(0.5f) &&
      rect->sizeDelta_ == size && t.position() == position && t.localScale() == Vec3(scale) &&
      t.rotation() == kIdentity) {
    return;
  }
  syncing_ = true;
  rect->Relayout(
      [&] {
        rect->anchorMin_ = rect->anchorMax_ = Vec2(0);
        rect->pivot_ = Vec2(0.5f);
        rect->sizeDelta_ = size;
        t.SetLocalScale(Vec3(scale));
        t.SetPositionAndRotation(position, kIdentity);
      },
      false);
  syncing_ = false;
}

std::vector<Canvas*> Canvas::ActiveRootCanvases(Context& context) {
  auto& list = ActiveList(context);
  // Dead entries must go first, as the loop below dereferences each Ref without a test.
  std::erase_if(list, [](const Ref<Canvas>& c) { return !c; });
  std::vector<Canvas*> roots;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if ((*it)->isRootCanvas()) roots.push_back(it->get());
  }
  // The roots arrive newest first, and a stable sort keeps that order between equal sorting
  // orders. An unstable one could put an older canvas in front.
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder > b->sortingOrder;
  });
  return roots;
}

void Canvas::OnCreate() {
  if (!rectTransform()) {
    log::Error("canvas '{}' has no RectTransform: it lays nothing out", object().name());
    warnedNoRect_ = true;
  }
}

void Canvas::OnActivate() {
  auto& list = ActiveList(context());
  // Removing an existing entry first keeps the canvas from being listed twice and moves it to the
  // end, which is the front among equal sorting orders.
  std::erase_if(list, [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
  list.emplace_back(this);
  Sync();
}

void Canvas::OnDeactivate() {
  std::erase_if(ActiveList(context()),
                [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Field("sortingOrder", &Canvas::sortingOrder)
      .Field("scaleMode", &Canvas::scaleMode)
      .Field("scaleFactor", &Canvas::constantScaleFactor)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

}  // namespace engine
