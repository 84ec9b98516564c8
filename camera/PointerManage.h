#pragma once
// Off-screen pointers and name tags. For now only the type the game manager holds.
#include "engine/core/Component.h"

namespace cumbre {

class PointerManage : public engine::Component {};

}  // namespace cumbre
