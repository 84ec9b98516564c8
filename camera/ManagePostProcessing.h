#pragma once
// Screen distortion on the main camera. For now only the type the game manager holds.
#include "engine/core/Component.h"

namespace cumbre {

class ManagePostProcessing : public engine::Component {};

}  // namespace cumbre
