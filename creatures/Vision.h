#pragma once
// The sight test of a non-player character: an opponent is a collider on `OpponentLayer`, with
// a tag of `TagsOpponent`, within `Distance` of `centerSphere`, whose nearest point the ray
// from the eyes (`HeightRayOrigin` above the character) reaches first on `LayersToHit`, within
// `limitDown` below and `limitUp` above the eyes. A result stays valid for `DelayTime` s.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/fwd.h"

namespace engine {
class Collider;
}

namespace cumbre {

class AIController;

class Vision : public engine::Component {
 public:
  engine::Ref<AIController> aiController;
  engine::LayerMask OpponentLayer = engine::LayerMask::All();
  engine::LayerMask LayersToHit = engine::LayerMask::All();
  std::vector<std::string> TagsOpponent;
  engine::Vec3 centerSphere{0, 0, 0};
  float DelayTime = 0.2f;
  float Distance = 0.1f;
  float HeightRayOrigin = 0;
  float limitDown = 1;
  float limitUp = 1;
  bool isVisible = false;
  bool someOpponentVisible = false;

  // `someOpponentIsVisible`: the result, the last one while it is still valid (with `opponent`
  // none); `opponent`: the object of the first opponent seen.
  void VisionCheck(bool& someOpponentIsVisible, engine::Object*& opponent);
  bool OpponentIsVisible(const engine::Collider& opponent) const;
  bool IsInsideLimit(engine::Vec3 pos) const;
  bool TagExist(const std::string& tag) const;
  // Drops the last result: the next test looks again, whatever DelayTime says.
  void Expire() { nextCheck_ = 0; }

  void OnCreate() override;

  static void Describe(engine::TypeBuilder<Vision>& t);

 private:
  // Whether the collider belongs to the character itself (its object, an ancestor or a child).
  bool IsOwn(const engine::Collider& collider) const;
  engine::Vec3 Eye() const;

  float nextCheck_ = 0;
};

}  // namespace cumbre
