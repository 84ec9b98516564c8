#pragma once
// The 3D part of a frame: the sky as the clear gradient, then everything the main camera sees
// (renderers by mesh, characters as a capsule and a head, colliders without a renderer in a
// neutral colour, particle systems as point sprites), lit by the scene's lights, drawn into an
// off-screen frame; then the full-screen pass that applies the camera's lens distortion and
// puts the frame into the target.
//
// The sky material (RenderSettings::skybox) may set "_TopColor", "_BottomColor" (first sky)
// and "_TopColor2", "_BottomColor2" (second sky); the blend value mixes the two.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/window/internal/GlObjects.h"

namespace engine {

class Camera;
class Collider;
class Context;
class Object;
class Renderer;

namespace window {

struct SkyColors {
  Color top;
  Color bottom;
};

// The sky of the client's render settings at its current blend.
SkyColors CurrentSky(Context& context);

class WorldPass {
 public:
  // Throws std::runtime_error when a shader does not build.
  WorldPass();
  ~WorldPass();
  WorldPass(const WorldPass&) = delete;
  WorldPass& operator=(const WorldPass&) = delete;

  // Draws into frame buffer `target`, `width` by `height` pixels.
  void Draw(Context& context, int width, int height, GLuint target);

 private:
  struct Light {
    Vec4 positionRange;
    Vec4 color;
  };

  void DrawSky(Context& context);
  void DrawScene(Context& context, const Camera& camera);
  void DrawObject(const Object& object, std::vector<const Object*>& characters);
  void DrawRenderer(const Renderer& renderer);
  void DrawCollider(const Collider& collider);
  void DrawCharacter(const Object& object, int player);
  void DrawParticles(Context& context, const Camera& camera);
  void Present(Context& context, int width, int height, GLuint target);
  // Makes the mesh's triangles only the first time `key` is drawn.
  using MakeTriangles = std::function<Triangles()>;
  void DrawMesh(const std::string& key, const MakeTriangles& make, const Mat4& model, Color color,
                Vec4 textureTransform = {0, 0, 1, 1}, bool textured = false);
  void CollectLights(Context& context);
  MeshBuffer* Mesh(const std::string& key, const MakeTriangles& make);

  Program lit_;
  Program sky_;
  Program points_;
  Program post_;
  EmptyVertexArray fullScreen_;
  OffscreenFrame frame_;
  GLuint pointArray_ = 0;
  GLuint pointBuffer_ = 0;
  std::map<std::string, std::unique_ptr<MeshBuffer>, std::less<>> meshes_;
  std::vector<Light> lights_;
};

}  // namespace window
}  // namespace engine
