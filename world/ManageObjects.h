#pragma once
// Object pools and zones. For now only the type the game manager holds.
#include "engine/core/Component.h"

namespace cumbre {

class ManageObjects : public engine::Component {};

}  // namespace cumbre
