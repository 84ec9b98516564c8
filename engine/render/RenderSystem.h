#pragma once
// A client's cameras and renderers: finds the main camera and, after the late tick, works out
// which renderers it sees.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace engine {

class Camera;
class Context;
class Renderer;

class RenderSystem : public System {
 public:
  // The client's system, installed on first use.
  static RenderSystem& Of(Context& context);

  void AddCamera(Camera& camera);
  void AddRenderer(Renderer& renderer);
  // The first active, enabled camera tagged "MainCamera", in creation order.
  Camera* mainCamera() const;

  void LateFrame(float dt) override;

 private:
  std::vector<Ref<Camera>> cameras_;
  std::vector<Ref<Renderer>> renderers_;
};

}  // namespace engine
