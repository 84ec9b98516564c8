#pragma once
// Draws a mesh with a material. Headless, it carries its material properties and knows whether
// the main camera sees its bounds; the render system calls OnVisible/OnInvisible on the
// object's components when that changes (a renderer that is switched off counts as unseen).
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Renderer : public Component {
 public:
  // Scene fields.
  AssetRef<Mesh> mesh;  // its bounds are used when there is one
  // The local bounds without a mesh.
  Vec3 boundsCenter{0, 0, 0};
  Vec3 boundsExtents{0.5f, 0.5f, 0.5f};
  AssetRef<Material> sharedMaterial;

  void OnCreate() override;

  // The renderer's own copy, made from the shared material on first use.
  Material& material();
  bool hasOwnMaterial() const { return static_cast<bool>(ownMaterial_); }
  // The own copy when there is one, else the shared material (nullptr without either).
  const Material* activeMaterial() const;

  // Bounds in the object's space (the mesh's when it has one) and in world space.
  Bounds localBounds() const;
  Bounds bounds() const;
  bool isVisible() const { return visible_; }

  // Called by the render system after the late tick.
  void UpdateVisibility(bool seen);

  template <class T>
  static void DescribeRenderer(TypeBuilder<T>& t) {
    t.Field("mesh", &Renderer::mesh)
        .Field("material", &Renderer::sharedMaterial)
        .Field("boundsCenter", &Renderer::boundsCenter)
        .Field("boundsExtents", &Renderer::boundsExtents);
  }
  static void Describe(TypeBuilder<Renderer>& t) { DescribeRenderer(t); }

 private:
  std::unique_ptr<Material> ownMaterial_;
  bool visible_ = false;
};

// A renderer deformed by a skeleton; headless it behaves as a renderer.
class SkinnedRenderer : public Renderer {
 public:
  static void Describe(TypeBuilder<SkinnedRenderer>& t) { DescribeRenderer(t); }
};

}  // namespace engine
