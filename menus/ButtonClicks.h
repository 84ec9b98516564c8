#pragma once
// The click of a user-interface element: each click on it plays the sound once.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"
#include "engine/ui/PointerEventData.h"

namespace cumbre {

class ButtonClicks : public engine::Component, public engine::PointerClickHandler {
 public:
  engine::Ref<engine::AudioSource> clickSource;
  engine::AssetRef<engine::AudioClip> clickSound;

  void OnPointerClick(engine::PointerEventData& data) override;

  static void Describe(engine::TypeBuilder<ButtonClicks>& t);
};

}  // namespace cumbre
