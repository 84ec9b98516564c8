#pragma once
// A carrying zone's keeper: tagged objects that enter become children of `parent` (they ride
// along with the train) and are let go when they leave. One count serves every object the
// zone handles, so with overlapping zones an object stays attached until it has left them all.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace cumbre {

class HitByTrain : public engine::Component {
 public:
  static constexpr int kMaxParent = 20;

  std::vector<std::string> tag;
  engine::Ref<engine::Transform> parent;
  int AmountParent = 0;

  void AddPlayer(engine::Transform& other);
  void RemovePlayer(engine::Transform& other);

  static void Describe(engine::TypeBuilder<HitByTrain>& t);

 private:
  bool Tagged(const engine::Transform& other) const;
};

}  // namespace cumbre
