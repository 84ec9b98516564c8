/*
 * Follows the other players' characters as one client shows them and reports when each appears,
 * lands, crouches, first moves away and is gone. AfterFrame first takes in copies it has not seen
 * before, then updates the ones it keeps. Entries stay after their object is gone, so metres still
 * counts the distance they went, while Owners leaves them out.
 */
#include "app/RemoteWatch.h"

#include "app/JournalPosition.h"
#include "engine/anim/Animator.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/net/NetworkView.h"
#include "player/controlador.h"

namespace cumbre::app {

namespace {

// The copy's animator parameters that the owner's ground and crouch calls set.
constexpr const char* kOnGround = "onGround";
constexpr const char* kCrouched = "agachado";

}  // namespace

void RemoteWatch::AfterFrame() {
  for (controlador* character : context_.world().FindComponents<controlador>()) {
    const auto* view = character->GetComponent<engine::net::NetworkView>();
    if (!view || !view->attached() || view->isMine()) continue;
    const engine::net::Player* owner = view->ownerPlayer();
    See(view->viewId(), character->object(), view->owner(), owner ? owner->nickname : "");
  }
  for (auto& [viewId, copy] : copies_) Follow(copy);
}

void RemoteWatch::See(int32_t viewId, engine::Object& object, int32_t owner,
                      const std::string& nickname) {
  if (copies_.contains(viewId)) return;
  Copy& copy = copies_[viewId];
  copy.object = engine::Ref<engine::Object>(&object);
  copy.animator = engine::Ref<engine::Animator>(object.GetComponent<engine::Animator>());
  if (copy.animator) {
    // Taken over at first sight, so a copy that appears already standing is not reported as
    // landing.
    copy.onGround = copy.animator->GetBool(kOnGround);
    copy.crouched = copy.animator->GetBool(kCrouched);
  }
  copy.owner = owner;
  copy.nickname = nickname;
  copy.start = copy.last = object.transform().position();
  Record("appeared", copy);
}

void RemoteWatch::Follow(Copy& copy) {
  if (copy.gone) return;
  if (!copy.object) {
    // Marked so that the loss is recorded once; the record gives the last known position, as the
    // object can no longer be asked.
    copy.gone = true;
    return Record("gone", copy);
  }
  const engine::Vec3 position = copy.object->transform().position();
  copy.metres += glm::length(position - copy.last);
  copy.last = position;
  // Must stay above the next line, whose return would cut off landings and crouches once the copy
  // has moved.
  FollowAnimator(copy);
  // Measures the straight distance from the first position, not the path: 3 m out and 3 m back add
  // 6 to metres but leave 0 here.
  if (copy.moving || glm::length(position - copy.start) < kMovingMetres) return;
  copy.moving = true;
  Record("moves", copy);
}

void RemoteWatch::FollowAnimator(Copy& copy) {
  if (!copy.animator) return;
  const bool onGround = copy.animator->GetBool(kOnGround);
  const bool crouched = copy.animator->GetBool(kCrouched);
  // Only a change from false to true counts, so standing still on the ground adds no further
  // records.
  if (onGround && !copy.onGround) Record("lands", copy);
  if (crouched && !copy.crouched) Record("crouches", copy);
  copy.onGround = onGround;
  copy.crouched = crouched;
}

void RemoteWatch::Record(const std::string& what, const Copy& copy) {
  engine::log::Info("sees the character of '{}' (actor {}): {} at ({:.2f}, {:.2f}, {:.2f})",
                    engine::LogText(copy.nickname), copy.owner, what, copy.last.x, copy.last.y,
                    copy.last.z);
  context_.journal().Record("remote player", {{"what", what},
                                              {"owner", copy.owner},
                                              {"nickname", copy.nickname},
                                              {"position", PositionJson(copy.last)}});
}

std::vector<std::string> RemoteWatch::Owners() const {
  std::map<int32_t, std::string> byActor;
  for (const auto& [viewId, copy] : copies_) {
    // Keyed by actor, so an owner with several copies is named once and the names come in actor
    // order.
    if (!copy.gone) byActor[copy.owner] = copy.nickname;
  }
  std::vector<std::string> names;
  for (const auto& [actor, nickname] : byActor) names.push_back(nickname);
  return names;
}

float RemoteWatch::metres() const {
  float total = 0;
  for (const auto& [viewId, copy] : copies_) total += copy.metres;
  return total;
}

}  // namespace cumbre::app
