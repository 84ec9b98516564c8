#pragma once
// The chasing enemy's health: a companion component with nothing to do yet, so that scenes and
// turrets may name it.
#include "engine/core/Component.h"

namespace cumbre {

class EnemyHealth : public engine::Component {
 public:
};

}  // namespace cumbre
