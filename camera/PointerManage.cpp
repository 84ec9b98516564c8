/*
 * Keeps the list of name tags that the other calls work on: CreatePointerName adds a filled-in
 * copy of the template, DestroyPointerName takes one out, and the visibility and camera calls walk
 * the list. The hub's PlayerLeftRoom event, heard only while this component is active, leads to
 * the destroy call. Tags are found by owner name alone, so the name given at creation has to equal
 * the nickname that the event reports.
 */
#include "camera/PointerManage.h"

#include <algorithm>

#include "camera/PointerName.h"
#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "frame/ManageEvent.h"
#include "frame/ManageGame.h"
#include "frame/Notice.h"

namespace cumbre {

void PointerManage::OnActivate() {
  if (ManageEvent* hub = ManageEvent::Hub())
    hub->PlayerLeftRoom.AddListener(this, &PointerManage::PlayerLeftRoom);
}

void PointerManage::OnDeactivate() {
  if (ManageEvent* hub = ManageEvent::Hub())
    hub->PlayerLeftRoom.RemoveListener(this, &PointerManage::PlayerLeftRoom);
}

void PointerManage::PlayerLeftRoom(const engine::net::Player& player) {
  DestroyPointerName(player.nickname);
}

void PointerManage::CreatePointerName(const std::string& namePlayer, engine::Transform* target) {
  const ManageGame* game = ManageGame::mg.get().get();
  if (!game || !game->IsMultiplayer || !target || namePlayer == game->playerName) return;
  if (!pointerName) {
    engine::log::Warn("'{}': no name tag template (pointerName); {} gets no tag", object().name(),
                      engine::LogText(namePlayer));
    return;
  }
  engine::Object* copy = world().Instantiate(*pointerName, &object());
  auto* tag = copy ? copy->GetComponent<PointerName>() : nullptr;
  if (!tag) return;
  pointers.emplace_back(tag);
  tag->target = engine::Ref<engine::Object>(&target->object());
  tag->owner = namePlayer;
  tag->canvas = rootCanvas;
  tag->cam = camara;
  // Comes after the fields are set: it builds the text from the owner, and without a target it
  // would leave the tag hidden and not started.
  tag->StartTargetPointer();
  context().journal().Record(
      "name tag", {{"player", engine::LogText(DisplayName(namePlayer))}, {"shown", true}});
}

void PointerManage::DestroyPointerName(const std::string& idOwner) {
  // The handle is tested before its owner is read, as a tag may already be gone. Only the first
  // match is removed, so a second tag under the same name would need a second call.
  const auto found = std::find_if(pointers.begin(), pointers.end(),
                                  [&](const auto& tag) { return tag && tag->owner == idOwner; });
  if (found == pointers.end()) return;
  // Taken out of the handle before the erase, which invalidates `found`.
  engine::Object& tagObject = (*found)->object();
  pointers.erase(found);
  world().Destroy(&tagObject);
  context().journal().Record("name tag",
                             {{"player", engine::LogText(DisplayName(idOwner))}, {"shown", false}});
}

void PointerManage::PointerStatus(bool status, const std::string& idOwner) {
  for (const auto& tag : pointers) {
    // A hidden tag keeps its place in the list, so a later call with true can show it again.
    if (tag && (idOwner.empty() || tag->owner == idOwner)) tag->object().SetActive(status);
  }
}

void PointerManage::ChangeCamara(engine::Camera* newCamera) {
  camara = engine::Ref<engine::Camera>(newCamera);
  for (const auto& tag : pointers) {
    if (tag) tag->cam = camara;
  }
}

void PointerManage::Describe(engine::TypeBuilder<PointerManage>& t) {
  t.Field("pointerName", &PointerManage::pointerName)
      .Field("camara", &PointerManage::camara)
      .Field("rootCanvas", &PointerManage::rootCanvas);
}

}  // namespace cumbre
