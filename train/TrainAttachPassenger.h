#pragma once
// The train's passenger attacher (the riders of the train). For now only the type the game manager
// holds.
#include "engine/core/Component.h"

namespace cumbre {

class TrainAttachPassenger : public engine::Component {};

}  // namespace cumbre
