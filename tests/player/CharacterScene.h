#pragma once
// The male character template spawned by the map scene's game manager on a floor, with the
// touch buttons: where the controller's and the interaction check's tests start.
#include <functional>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/ClipAssets.h"
#include "engine/core/Assets.h"
#include "engine/physics/PhysicsTypes.h"
#include "player/inputMobile.h"
#include "tests/fixtures/player/Course.h"
#include "tests/frame/MapScene.h"

namespace cumbre::test {

// Registers what the character needs and gives the scene options that spawn it; the touch
// buttons land in `buttons`, and `more` adds a test's own pieces to the scene.
inline SceneOptions CharacterOnAFloor(engine::Context& ctx, inputMobile*& buttons,
                                      std::function<void(MapScene&, engine::World&)> more) {
  RegisterTypes();
  LoadCharacterAssets(ctx);
  auto& assets = engine::AssetRegistry::Of(ctx);
  engine::Object* male = assets.LoadTemplate("assets/templates/Male.json");
  SceneOptions options;
  options.characters = {};
  options.playerId = "Male";
  options.configure = [&ctx, &buttons, male, more = std::move(more)](MapScene& s) {
    engine::World& w = ctx.world();
    s.game->jugadoresClone.emplace_back(male);
    Floor(w);
    buttons = w.CreateObject("Buttons")->AddComponent<inputMobile>();
    s.game->inputMobile = buttons;
    more(s, w);
  };
  return options;
}

}  // namespace cumbre::test
