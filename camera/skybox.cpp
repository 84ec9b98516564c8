/*
 * Moves a marker to the local player each frame, reads its height within the parent, and turns
 * that height into the blend factor of a sky material. The material is looked up afresh each tick,
 * so the component's own one wins over the one in the render settings.
 */
#include "camera/skybox.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Context.h"
#include "engine/core/JournalFields.h"
#include "engine/core/Object.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkyBlend.h"
#include "frame/ManageGame.h"

namespace cumbre {

void skybox::Tick() {
  const ManageGame* game = ManageGame::mg.get().get();
  const engine::Object* player = game ? game->jugador.get() : nullptr;
  engine::Material* sky = Sky();
  if (!player || !pivot || !sky) return;
  pivot->SetPosition(player->transform().position());
  // min before max, so a scene that swaps them still gets a height rather than undefined order.
  const float y = std::min(std::max(pivot->localPosition().y, minValue), maxValue);
  // The world position set just before is what gives the local height; clearing x and z then keeps
  // the marker on its parent's vertical axis. A height of 60 gives a blend of 0.25.
  pivot->SetLocalPosition({0, y, 0});
  const float blend = y / kFullBlendHeight;
  sky->SetFloat(engine::kSkyBlendProperty, blend);
  // One step of 0.01 is 2.4 units of height.
  if (std::abs(blend - recordedBlend_) >= kRecordStep) {
    recordedBlend_ = blend;
    context().journal().Record("sky", {{"blend", blend}, {"height", y}});
  }
}

void skybox::OnStart() {
  std::shared_ptr<engine::Material>& clientSky = engine::RenderSettings::Of(context()).skybox;
  if (!skyboxBlenderMaterial && !clientSky) clientSky = engine::SkyBlend::Create(object().name());
}

engine::Material* skybox::Sky() const {
  if (skyboxBlenderMaterial) return skyboxBlenderMaterial.get();
  return engine::RenderSettings::Of(context()).skybox.get();
}

void skybox::Describe(engine::TypeBuilder<skybox>& t) {
  t.Field("pivot", &skybox::pivot)
      .Field("minValue", &skybox::minValue)
      .Field("maxValue", &skybox::maxValue)
      .Field("skyboxBlenderMaterial", &skybox::skyboxBlenderMaterial);
}

}  // namespace cumbre
