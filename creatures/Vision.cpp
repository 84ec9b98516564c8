/*
 * Answers whether a character sees an opponent, at most one fresh search per DelayTime.
 * VisionCheck gathers colliders around centerSphere, drops the character's own and the wrongly
 * tagged, then casts a ray from the eyes at each one left until one passes. The outcome is stored,
 * and calls made before nextCheck_ get it back without touching physics.
 */
#include "creatures/Vision.h"

#include <algorithm>

#include "creatures/AIController.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "engine/core/Ray.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace cumbre {

namespace {

constexpr float kEyeInside = 0.00001f;

}  // namespace

void Vision::OnCreate() {
  if (!aiController) aiController = engine::Ref<AIController>(GetComponent<AIController>());
}

void Vision::VisionCheck(bool& someOpponentIsVisible, engine::Object*& opponent) {
  // Both outputs are written before the early return, so the caller always gets defined values.
  // With DelayTime 0.2, a search at 5.0 is reused until 5.2.
  opponent = nullptr;
  someOpponentIsVisible = someOpponentVisible;
  const float now = clock().time();
  if (now < nextCheck_) return;
  bool seen = false;
  const engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(context());
  for (engine::Collider* c :
       physics.OverlapSphere(transform().TransformPoint(centerSphere), Distance, OpponentLayer)) {
    // Logged ahead of the filters, so rejected colliders show up too.
    engine::log::Debug("'{}' Vision: {}", object().name(), engine::LogText(c->object().name()));
    // The ray cast comes last, so it is spent only on colliders that passed the cheaper tests.
    if (IsOwn(*c) || !TagExist(c->object().tag()) || !OpponentIsVisible(*c)) continue;
    seen = true;
    opponent = &c->object();
    break;
  }
  someOpponentVisible = seen;
  isVisible = seen;
  nextCheck_ = now + DelayTime;
  someOpponentIsVisible = seen;
}

bool Vision::IsOwn(const engine::Collider& collider) const {
  const engine::Transform& other = collider.object().transform();
  // Parentage is tested both ways; a sibling under a shared parent is not own and can be an
  // opponent.
  return &other == &transform() || other.IsChildOf(transform()) || transform().IsChildOf(other);
}

engine::Vec3 Vision::Eye() const {
  return transform().position() + engine::Vec3(0, HeightRayOrigin, 0);
}

bool Vision::OpponentIsVisible(const engine::Collider& opponent) const {
  const engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(context());
  const engine::Vec3 eye = Eye();
  const engine::Vec3 aim = physics.ClosestPoint(opponent, eye);
  // Eyes inside the opponent have no direction to look along.
  if (glm::distance(aim, eye) < kEyeInside) return false;
  const auto hit = physics.Raycast(engine::Ray{eye, aim - eye}, engine::kInfinity, LayersToHit,
                                   engine::QueryTriggers::Ignore);
  // No hit means not visible. The height limits apply to the nearest point aimed at, not to the
  // opponent's origin.
  return hit && TagExist(hit->tag()) && IsInsideLimit(aim);
}

bool Vision::IsInsideLimit(engine::Vec3 pos) const {
  const float eye = Eye().y;
  // Both ends are inclusive: eyes at height 2 with both limits 1 accept heights 1 to 3.
  return eye - limitDown <= pos.y && pos.y <= eye + limitUp;
}

bool Vision::TagExist(const std::string& tag) const {
  // The match is exact, and an empty TagsOpponent makes the character see nobody.
  return std::find(TagsOpponent.begin(), TagsOpponent.end(), tag) != TagsOpponent.end();
}

void Vision::Describe(engine::TypeBuilder<Vision>& t) {
  t.Field("aiController", &Vision::aiController)
      .Field("OpponentLayer", &Vision::OpponentLayer)
      .Field("LayersToHit", &Vision::LayersToHit)
      .Field("TagsOpponent", &Vision::TagsOpponent)
      .Field("centerSphere", &Vision::centerSphere)
      .Field("DelayTime", &Vision::DelayTime)
      .Field("Distance", &Vision::Distance)
      .Field("HeightRayOrigin", &Vision::HeightRayOrigin)
      .Field("limitDown", &Vision::limitDown)
      .Field("limitUp", &Vision::limitUp);
}

}  // namespace cumbre
