#pragma once
// What one client sees of the other players' characters: after each frame it looks at the
// copies in the client's world, and a copy's arrival, its first steps, each landing and each
// crouch (as the owner's calls set them on the copy's animator) and its departure go to the log
// and the client's journal ("remote player"); how far the copies went goes to the run's summary.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Context;
class Object;
}  // namespace engine

namespace cumbre::app {

class RemoteWatch {
 public:
  // A copy that ends this far from where it appeared has started to move.
  static constexpr float kMovingMetres = 0.5f;

  explicit RemoteWatch(engine::Context& context) : context_(context) {}

  void AfterFrame();

  // The nicknames of the owners of the copies in the world now, in actor order.
  std::vector<std::string> Owners() const;
  // Metres travelled by every copy this client has seen, departed ones included.
  float metres() const;

 private:
  struct Copy {
    engine::Ref<engine::Object> object;
    engine::Ref<engine::Animator> animator;
    int32_t owner = 0;
    std::string nickname;
    engine::Vec3 start{0};
    engine::Vec3 last{0};
    float metres = 0;
    bool moving = false;
    bool onGround = true;
    bool crouched = false;
    bool gone = false;
  };

  void See(int32_t viewId, engine::Object& object, int32_t owner, const std::string& nickname);
  void Follow(Copy& copy);
  void FollowAnimator(Copy& copy);
  void Record(const std::string& what, const Copy& copy);

  engine::Context& context_;
  std::map<int32_t, Copy> copies_;  // by view id
};

}  // namespace cumbre::app
