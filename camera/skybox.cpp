#include "camera/skybox.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/render/SkyBlend.h"
#include "frame/ManageGame.h"

namespace cumbre {

void skybox::Tick() {
  const ManageGame* game = ManageGame::mg.get().get();
  const engine::Object* player = game ? game->jugador.get() : nullptr;
  if (!player || !pivot || !skyboxBlenderMaterial) return;
  pivot->SetPosition(player->transform().position());
  // min before max, so a scene that swaps them still gets a height rather than undefined order.
  const float y = std::min(std::max(pivot->localPosition().y, minValue), maxValue);
  pivot->SetLocalPosition({0, y, 0});
  skyboxBlenderMaterial->SetFloat(engine::kSkyBlendProperty, y / kFullBlendHeight);
}

void skybox::Describe(engine::TypeBuilder<skybox>& t) {
  t.Field("pivot", &skybox::pivot)
      .Field("minValue", &skybox::minValue)
      .Field("maxValue", &skybox::maxValue)
      .Field("skyboxBlenderMaterial", &skybox::skyboxBlenderMaterial);
}

}  // namespace cumbre
