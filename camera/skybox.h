#pragma once
// The sky follows the local player's altitude: from the lower-world sky at the reference height
// to the high sky 240 units above it, through the sky material's blend value.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"

namespace cumbre {

class skybox : public engine::Component {
 public:
  // The height at which the blend reaches the second sky, whatever `maxValue` is.
  static constexpr float kFullBlendHeight = 240;

  // A marker whose parent is the height reference; it is moved to the player every frame.
  engine::Ref<engine::Transform> pivot;
  float minValue = 0;
  float maxValue = 240;
  // Empty: the client's sky (its render settings' skybox).
  engine::AssetRef<engine::Material> skyboxBlenderMaterial;

  // The journal notes the blend each time it has moved this far.
  static constexpr float kRecordStep = 0.01f;

  // Without a sky material of its own or a sky on the client, it gives the client one.
  void OnStart() override;
  void Tick() override;

  static void Describe(engine::TypeBuilder<skybox>& t);

 private:
  engine::Material* Sky() const;

  float recordedBlend_ = -1;
};

}  // namespace cumbre
