#pragma once
// Markers a non-player character's scene lists among its obstacles; an Edge marks a drop.
#include "engine/core/Component.h"

namespace cumbre {

class ObstacleController : public engine::Component {};

class Edge : public ObstacleController {};

}  // namespace cumbre
