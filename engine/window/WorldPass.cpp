/*
 * Draws the world as the main camera sees it: a sky gradient, then the objects with simple
 * lighting and fog, then the particles. Draw renders these into an off-screen frame and Present
 * copies that to the target through the lens distortion; if the frame cannot be bound, drawing
 * goes straight to the target without that step. Each object is shown as a character, by its
 * renderer or by its colliders, whichever fits first. Triangles are built once per key and kept in
 * meshes_, and the lit shader must stay in use while objects are drawn, because DrawMesh only sets
 * its uniforms.
 */
#include "engine/window/internal/WorldPass.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshAssets.h"
#include "engine/render/BuiltinAssets.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcessing.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkyBlend.h"

namespace engine::window {

namespace {

// Has to match the size of the two light arrays in kLitFragment.
constexpr int kMaxLights = 8;
constexpr int kParticlesPerSystem = 32;
constexpr Color kColliderColor{0.62f, 0.62f, 0.60f, 1};
constexpr float kFogDensity = 0.008f;  // per metre: far objects fade into the sky's horizon
constexpr Color kParticleColor{1, 0.85f, 0.5f, 1};
// One colour per player, in the order their characters were made.
constexpr Color kPlayerColors[] = {{0.90f, 0.25f, 0.20f, 1}, {0.20f, 0.45f, 0.90f, 1},
                                   {0.25f, 0.75f, 0.30f, 1}, {0.95f, 0.75f, 0.15f, 1},
                                   {0.65f, 0.30f, 0.80f, 1}, {0.15f, 0.75f, 0.80f, 1},
                                   {0.95f, 0.50f, 0.15f, 1}, {0.90f, 0.45f, 0.70f, 1}};
// The two skies CurrentSky blends between. Their colours stand in for properties the skybox
// material lacks, and the first also serves when there is no skybox.
constexpr SkyColors kFirstSky{{0.30f, 0.52f, 0.86f, 1}, {0.78f, 0.86f, 0.94f, 1}};
constexpr SkyColors kSecondSky{{0.08f, 0.09f, 0.22f, 1}, {0.86f, 0.46f, 0.30f, 1}};

// Normals go through the inverse transpose of the model matrix, so they stay perpendicular to
// their surface when an object is scaled unevenly.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform vec4 uTexture;  // offset xy, scale zw
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(transpose(inverse(uModel))) * aNormal;
  vUv = aUv * uTexture.zw + uTexture.xy;
  gl_Position = uViewProjection * world;
}
)";

// Adds a fixed ambient part, one fixed key light and up to eight point lights. A point light fades
// with the square of its remaining range: at 5 m from a light with range 10, fall is 0.5 and a
// quarter of its colour is left, before the angle counts. Textures are not sampled; a material
// that has one shows an 8 by 8 checker of 0.8 and full brightness per UV unit. At a density of
// 0.008, fog covers about 55% at 100 m.
const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform int uTextured;
uniform int uLightCount;
uniform vec4 uLightPosition[8];  // xyz, range
uniform vec4 uLightColor[8];     // rgb times intensity
uniform vec3 uEye;
uniform vec4 uFog;  // the far sky's colour, density
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (dot(n, uEye - vWorld) < 0.0) n = -n;  // both sides of a face are lit alike
  vec3 key = normalize(vec3(0.55, 1.0, -0.35));
  vec3 light = vec3(0.42) + vec3(0.58) * max(dot(n, key), 0.0);
  for (int i = 0; i < uLightCount; ++i) {
    vec3 toLight = uLightPosition[i].xyz - vWorld;
    float d = length(toLight);
    float fall = clamp(1.0 - d / max(uLightPosition[i].w, 0.001), 0.0, 1.0);
    light += uLightColor[i].rgb * fall * fall * max(dot(n, toLight / max(d, 0.001)), 0.0);
  }
  vec3 base = uColor.rgb;
  if (uTextured != 0) {
    vec2 cell = floor(vUv * 8.0);
    base *= mix(0.8, 1.0, mod(cell.x + cell.y, 2.0));
  }
  float fog = 1.0 - exp(-length(uEye - vWorld) * uFog.w);
  fragColor = vec4(mix(base * light, uFog.rgb, fog), uColor.a);
}
)";

// Needs no vertex buffer. Vertex ids 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), one
// triangle that covers the screen and is clipped to it, with vUv running from 0 to 1 across the
// visible part.
const char* kFullScreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vUv;
uniform vec4 uTop;
uniform vec4 uBottom;
out vec4 fragColor;
void main() { fragColor = mix(uBottom, uTop, clamp(vUv.y, 0.0, 1.0)); }
)";

// A distortion of 0 makes uv equal vUv, a plain copy. Corners lie farther out than the middles of
// the edges and bend the other way: at 1, the corner's factor is 1.5, so it samples at 1.25,
// outside the frame, and turns black.
const char* kPostFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uFrame;
uniform float uDistortion;  // -1..1: above zero the middle bulges, below it shrinks
out vec4 fragColor;
void main() {
  // The middles of the edges stay; the centre is magnified by up to 2 (shrunk by up to 2/3).
  vec2 d = vUv - 0.5;
  vec2 uv = 0.5 + d * (1.0 - 0.5 * uDistortion * (1.0 - 4.0 * dot(d, d)));
  if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) {
    fragColor = vec4(0.0, 0.0, 0.0, 1.0);
    return;
  }
  fragColor = vec4(texture(uFrame, uv).rgb, 1.0);
}
)";

// Points shrink with depth: a uSize of 60 gives 30 pixels at 2 m, and at half a metre the 120 is
// cut to 64.
const char* kPointVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
uniform float uSize;  // pixels at one metre
void main() {
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
  gl_PointSize = clamp(uSize / max(gl_Position.w, 0.1), 1.0, 64.0);
}
)";

const char* kPointFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  vec2 p = gl_PointCoord * 2.0 - 1.0;
  float r = dot(p, p);
  if (r > 1.0) discard;
  fragColor = vec4(uColor.rgb, uColor.a * (1.0 - r));
}
)";

Vec4 ToVec4(Color c) {
  return {c.r, c.g, c.b, c.a};
}

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Color ColorOr(const Material& material, const char* property, Color fallback) {
  return material.HasProperty(property) ? material.GetColor(property) : fallback;
}

bool Drawn(const Object& object) {
  return !object.isTemplate() && object.activeInHierarchy();
}

bool Live(const Component* component) {
  return component && component->enabled();
}

// A character: an animated object with a capsule, or one with a skinned renderer.
const CapsuleCollider* CharacterCapsule(const Object& object, bool& character) {
  const auto* capsule = object.GetComponent<CapsuleCollider>();
  character =
      (capsule && object.GetComponent<Animator>()) || Live(object.GetComponent<SkinnedRenderer>());
  // Null for a character known only by its skinned renderer, so DrawCharacter has to bring its own
  // sizes.
  return capsule;
}

// Turns the Y axis onto the capsule's axis (0 X, 1 Y, 2 Z).
Mat4 AxisRotation(int axis) {
  // A turn of -90 degrees about Z takes +Y to +X, and one of +90 about X takes +Y to +Z.
  if (axis == 0) return glm::rotate(Mat4(1), glm::radians(-90.0f), Vec3(0, 0, 1));
  if (axis == 2) return glm::rotate(Mat4(1), glm::radians(90.0f), Vec3(1, 0, 0));
  return Mat4(1);
}

Vec4 TextureTransformOf(const Material* material) {
  if (!material) return {0, 0, 1, 1};
  const Vec2 offset = material->GetTextureOffset(kMainTexture);
  const Vec2 scale = material->GetTextureScale(kMainTexture);
  return {offset, scale};
}

}  // namespace

// The blend runs from the first pair of colours at 0 to the second at 1. DrawSky and the fog in
// DrawScene both ask here, so the two agree within a frame.
SkyColors CurrentSky(Context& context) {
  const auto& sky = RenderSettings::Of(context).skybox;
  if (!sky) return kFirstSky;
  const SkyColors first{ColorOr(*sky, "_TopColor", kFirstSky.top),
                        ColorOr(*sky, "_BottomColor", kFirstSky.bottom)};
  const SkyColors second{ColorOr(*sky, "_TopColor2", kSecondSky.top),
                         ColorOr(*sky, "_BottomColor2", kSecondSky.bottom)};
  const float t = SkyBlend::Of(*sky);
  return {Mix(first.top, second.top, t), Mix(first.bottom, second.bottom, t)};
}

WorldPass::WorldPass()
    : lit_("lit", kLitVertex, kLitFragment),
      sky_("sky", kFullScreenVertex, kSkyFragment),
      points_("particles", kPointVertex, kPointFragment),
      post_("post", kFullScreenVertex, kPostFragment) {
  glGenVertexArrays(1, &pointArray_);
  glGenBuffers(1, &pointBuffer_);
  // The vertex array remembers the buffer that is bound when glVertexAttribPointer is called, so
  // the buffer has to be bound before it.
  glBindVertexArray(pointArray_);
  glBindBuffer(GL_ARRAY_BUFFER, pointBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  glBindVertexArray(0);
}

WorldPass::~WorldPass() {
  glDeleteBuffers(1, &pointBuffer_);
  glDeleteVertexArrays(1, &pointArray_);
}

// `make` runs only the first time a key is seen; afterwards the stored buffer is returned whatever
// `make` would build. A key must therefore name everything that shapes the triangles, while
// position, size and colour are left to the uniforms.
MeshBuffer* WorldPass::Mesh(const std::string& key, const MakeTriangles& make) {
  auto it = meshes_.find(key);
  if (it == meshes_.end()) it = meshes_.emplace(key, std::make_unique<MeshBuffer>(make())).first;
  return it->second.get();
}

// Expects lit_ to be the program in use, as DrawScene leaves it. An empty mesh is still cached, so
// it is not built again, but nothing is drawn for it.
void WorldPass::DrawMesh(const std::string& key, const MakeTriangles& make, const Mat4& model,
                         Color color, Vec4 textureTransform, bool textured) {
  MeshBuffer* mesh = Mesh(key, make);
  if (mesh->empty()) return;
  lit_.Set("uModel", model);
  lit_.Set("uColor", ToVec4(color));
  lit_.Set("uTexture", textureTransform);
  lit_.Set("uTextured", textured ? 1 : 0);
  mesh->Draw();
}

void WorldPass::Draw(Context& context, int width, int height, GLuint target) {
  const bool offscreen = frame_.Bind(width, height);
  if (!offscreen) glBindFramebuffer(GL_FRAMEBUFFER, target);  // straight there, without the pass
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  DrawSky(context);
  // Without a main camera only the sky is shown.
  if (const Camera* camera = RenderSystem::Of(context).mainCamera()) DrawScene(context, *camera);
  if (offscreen) Present(context, width, height, target);
}

void WorldPass::DrawSky(Context& context) {
  const SkyColors sky = CurrentSky(context);
  sky_.Use();
  sky_.Set("uTop", ToVec4(sky.top));
  sky_.Set("uBottom", ToVec4(sky.bottom));
  fullScreen_.Bind();
  // With depth testing and blending off, the triangle overwrites every pixel, so the colour needs
  // no clearing beforehand.
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void WorldPass::CollectLights(Context& context) {
  lights_.clear();
  for (const engine::Light* light : context.world().FindComponents<engine::Light>()) {
    // The first eight active lights found are used; later ones are left out, since the shader's
    // arrays hold no more.
    if (!light->isActiveAndEnabled() || lights_.size() == kMaxLights) continue;
    const Color c = light->color;
    lights_.push_back({Vec4(light->transform().position(), light->range),
                       Vec4(c.r, c.g, c.b, 1) * light->intensity});
  }
  lit_.Set("uLightCount", static_cast<int>(lights_.size()));
  for (size_t i = 0; i < lights_.size(); ++i) {
    // glUniform4fv writes to the program in use, so lit_.Use() has to come before CollectLights.
    glUniform4fv(lit_.Uniform(fmt::format("uLightPosition[{}]", i).c_str()), 1,
                 &lights_[i].positionRange.x);
    glUniform4fv(lit_.Uniform(fmt::format("uLightColor[{}]", i).c_str()), 1, &lights_[i].color.x);
  }
}

void WorldPass::DrawScene(Context& context, const Camera& camera) {
  const Vec4 viewport = camera.pixelRect();
  glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
             static_cast<GLsizei>(viewport.z), static_cast<GLsizei>(viewport.w));
  // The sky leaves no depth behind, so everything in the scene is drawn over it.
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  lit_.Use();
  lit_.Set("uViewProjection", camera.projectionMatrix() * camera.worldToCameraMatrix());
  lit_.Set("uEye", camera.transform().position());
  // Fog takes the colour of the sky's lower edge, so distant objects fade into the horizon.
  const Color far = CurrentSky(context).bottom;
  lit_.Set("uFog", Vec4(far.r, far.g, far.b, kFogDensity));
  CollectLights(context);
  std::vector<const Object*> characters;
  for (const auto& object : context.world().objects()) {
    if (Drawn(*object)) DrawObject(*object, characters);
  }
  // Comes after the objects: it switches to another program, and its points are tested against the
  // depth the objects have written.
  DrawParticles(context, camera);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
}

// Picks one way to show the object. A character comes first and takes its colour from the number
// of characters drawn before it; then an enabled renderer; and only without one, the enabled
// colliders that are not triggers. An object with none of these is not drawn.
void WorldPass::DrawObject(const Object& object, std::vector<const Object*>& characters) {
  bool character = false;
  CharacterCapsule(object, character);
  if (character) {
    DrawCharacter(object, static_cast<int>(characters.size()));
    characters.push_back(&object);
    return;
  }
  const auto* renderer = object.GetComponent<Renderer>();
  if (Live(renderer)) {
    DrawRenderer(*renderer);
    return;
  }
  std::vector<Collider*> colliders;
  object.GetComponents(colliders);
  for (const Collider* collider : colliders) {
    if (Live(collider) && !collider->isTrigger) DrawCollider(*collider);
  }
}

void WorldPass::DrawRenderer(const Renderer& renderer) {
  const Material* material = renderer.activeMaterial();
  const Color color = material ? ColorOr(*material, kMainColor, Color{}) : Color{};
  const bool textured = material && material->HasProperty(kMainTexture);
  const Vec4 texture = TextureTransformOf(material);
  const Mat4 world = renderer.transform().localToWorld();
  const std::string name = renderer.mesh ? renderer.mesh.name() : std::string();
  const auto data = name.empty() ? nullptr : MeshAssets::Find(name);
  if (IsPrimitive(name) || data) {
    // Stored mesh data wins over a primitive of the same name. The "mesh:" prefix keeps asset
    // names apart from the keys used for shapes, such as "box" and "sphere".
    DrawMesh(
        "mesh:" + name, [&] { return data ? MeshTriangles(*data) : PrimitiveTriangles(name); },
        world, color, texture, textured);
    return;
  }
  // Without a mesh to draw, the renderer's bounds stand for it.
  const Bounds b = renderer.localBounds();
  // Extents are half sizes, so they are doubled to scale the box: an extent of 0.5 gives a side of
  // 1.
  DrawMesh("box", BoxTriangles,
           world * glm::translate(Mat4(1), b.center) * glm::scale(Mat4(1), b.extents * 2.0f), color,
           texture, textured);
}

void WorldPass::DrawCollider(const Collider& collider) {
  const ShapeDesc shape = collider.Shape();
  const Mat4 at = collider.transform().localToWorld() * glm::translate(Mat4(1), shape.center);
  switch (shape.kind) {
    case ShapeDesc::Kind::Box:
      DrawMesh("box", BoxTriangles, at * glm::scale(Mat4(1), shape.size), kColliderColor);
      return;
    case ShapeDesc::Kind::Sphere:
      DrawMesh("sphere", SphereTriangles, at * glm::scale(Mat4(1), Vec3(shape.size.x * 2)),
               kColliderColor);
      return;
    case ShapeDesc::Kind::Capsule:
      // The sizes are part of the key, since a capsule's round ends would be deformed by uneven
      // scaling. Sizes that agree to three decimals share one mesh.
      DrawMesh(
          fmt::format("capsule {:.3f} {:.3f}", shape.size.x, shape.size.y),
          [&] { return CapsuleTriangles(shape.size.x, shape.size.y); },
          at * AxisRotation(shape.axis), kColliderColor);
      return;
    case ShapeDesc::Kind::Mesh:
      if (!shape.mesh) return;
      DrawMesh(
          fmt::format("collider mesh {}", static_cast<const void*>(shape.mesh.get())),
          [&] { return MeshTriangles(*shape.mesh); }, at, kColliderColor);
      return;
    case ShapeDesc::Kind::None:
      return;
  }
}

void WorldPass::DrawCharacter(const Object& object, int player) {
  bool character = false;
  const CapsuleCollider* capsule = CharacterCapsule(object, character);
  const float radius = capsule ? capsule->radius : 0.35f;
  const float height = capsule ? capsule->height : 1.8f;
  const Vec3 center = capsule ? capsule->center : Vec3(0, height / 2, 0);
  // Colours repeat after the eighth: player 8 gets 8 % 8 = 0, the first colour again.
  const Color color = kPlayerColors[player % std::size(kPlayerColors)];
  const Mat4 at = object.transform().localToWorld() * glm::translate(Mat4(1), center);
  // The body is the lower part of the capsule, the head a ball on top of it.
  const float bodyHeight = height * 0.82f;
  // The shorter body is moved down so that its foot stays at the capsule's: at height 1.8 it is
  // 1.476 tall and shifts by (1.476 - 1.8) / 2 = -0.162.
  DrawMesh(
      fmt::format("capsule {:.3f} {:.3f}", radius, bodyHeight),
      [&] { return CapsuleTriangles(radius, bodyHeight); },
      at * glm::translate(Mat4(1), Vec3(0, (bodyHeight - height) / 2, 0)), color);
  // The ball's diameter. Its centre lies half of that below the capsule's top, so the head ends
  // where the capsule does.
  const float headSize = radius * 1.3f;
  DrawMesh("sphere", SphereTriangles,
           at * glm::translate(Mat4(1), Vec3(0, height / 2 - headSize / 2, 0)) *
               glm::scale(Mat4(1), Vec3(headSize)),
           {0.96f, 0.82f, 0.68f, 1});
}

// Stands in for the systems' own particles with a fixed pattern computed from the playing time
// alone, so nothing is kept between frames.
void WorldPass::DrawParticles(Context& context, const Camera& camera) {
  std::vector<Vec3> points;
  for (const ParticleSystem* system : context.world().FindComponents<ParticleSystem>()) {
    if (!system->isActiveAndEnabled() || !system->isPlaying()) continue;
    const Vec3 origin = system->transform().position();
    const float cycle = system->duration > 0 ? system->time() / system->duration : 0;
    for (int i = 0; i < kParticlesPerSystem; ++i) {
      // Spaces the 32 ages evenly and runs each through 0 to 1 four times per duration: particle 8
      // starts at 0.25 and, an eighth of the way through, is at 0.75. With age a particle rises to
      // 1.5 and drifts out to 0.6 from the origin.
      const float age = std::fmod(static_cast<float>(i) / kParticlesPerSystem + cycle * 4, 1.0f);
      const float angle = static_cast<float>(i) * 2.39996f;  // the golden angle spreads them
      points.push_back(
          origin + Vec3(std::cos(angle) * age * 0.6f, age * 1.5f, std::sin(angle) * age * 0.6f));
    }
  }
  if (points.empty()) return;
  glEnable(GL_PROGRAM_POINT_SIZE);
  // Particles are hidden by nearer objects but write no depth, so they do not cut into one
  // another's soft edges.
  glDepthMask(GL_FALSE);
  points_.Use();
  points_.Set("uViewProjection", camera.projectionMatrix() * camera.worldToCameraMatrix());
  points_.Set("uSize", 60.0f);
  points_.Set("uColor", ToVec4(kParticleColor));
  glBindVertexArray(pointArray_);
  // Binding the vertex array does not bind its buffer to GL_ARRAY_BUFFER, which glBufferData
  // writes to.
  glBindBuffer(GL_ARRAY_BUFFER, pointBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(Vec3)),
               points.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.size()));
  // Must be switched back on: glClear leaves the depth untouched while the mask is off, and the
  // next frame would be tested against old depths.
  glDepthMask(GL_TRUE);
}

// Runs even with no distortion to apply, because it is what brings the off-screen frame to the
// target. The amount is clamped to the range the shader is written for, and uFrame is 0 to match
// the texture unit chosen below.
void WorldPass::Present(Context& context, int width, int height, GLuint target) {
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, width, height);
  const auto* post = context.world().FindComponent<PostProcessing>();
  const bool distort = post && post->isActiveAndEnabled() && post->lensDistortion;
  post_.Use();
  post_.Set("uFrame", 0);
  post_.Set("uDistortion", distort ? std::clamp(post->lensDistortionAmount, -1.0f, 1.0f) : 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, frame_.texture());
  fullScreen_.Bind();
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace engine::window
