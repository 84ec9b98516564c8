#pragma once
// Shakes one transform (the camera's pivot) with the presets the hub's `shake` brings for this
// shaker's id: each curve of the preset drives one local Euler angle or position component,
// scaled by its peak, the fade and the distance from the preset's source point. A one-shot
// shaker plays a preset once and glides back to rest in 0.3 s; a continuous one loops it,
// fading in, until the hub's `endShake` fades it out and it glides back to rest in 0.2 s.
#include <map>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/Value.h"
#include "frame/ShakeParametros.h"

namespace cumbre {

class ShakeCamera : public engine::Component {
 public:
  static constexpr float kEndFade = 0.3f;           // an endShake without a time
  static constexpr float kRestAfterOneShot = 0.3f;  // glide back after a one-shot shake
  static constexpr float kRestAfterFadeOut = 0.2f;
  static constexpr float kRestBeforeShake = 0.15f;  // a displaced continuous shaker first
  static constexpr float kFadeInAfterRest = 0.5f;

  TypeShake typeShake = TypeShake::OneShot;
  engine::Ref<engine::Transform> objToShake;
  bool isShaking = false;
  bool endShake = false;
  bool useDistance = false;
  // Reused for the fades: its first two keys are set on every fade.
  engine::AnimationCurve fadeCurve{{{0, 0}, {1, 1}}};
  int id = 0;
  float fade = 1;
  float minDistance = 0;
  float maxDistance = 0;
  engine::Ref<engine::Transform> targetPos;
  // objToShake's local pose at creation.
  engine::Vec3 originalPos{0, 0, 0};
  engine::Vec3 originalRot{0, 0, 0};

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  void Shake(Parametros& paramatros, int shakerId);
  // `param`: empty, or the fade-out's seconds.
  void EndShake(const engine::ValueList& param, int shakerId);

  // The weakening at distance `d` from the source: 1 up to minDistance, 0 from maxDistance, a
  // smooth flat-ended fall between.
  float DistanceFactor(float d) const;

  static void Describe(engine::TypeBuilder<ShakeCamera>& t);

 private:
  struct Driven {
    float peak = 0;
    engine::AnimationCurve curve;
  };

  void AddCurve(TypeCurve type, const engine::AnimationCurve& curve, float peak);
  void FixCurve(engine::AnimationCurve& curve, TypeCurve type, float peak) const;
  bool AtRest() const;
  void ApplingShake(float duracion, float fadeInDuracion);
  void Stoping();
  void FixPosRot(float duracionReset, float duracionShake, bool ejecutarShake,
                 float fadeinDuracion);
  // Writes every driven component at progress t into the working pose.
  void Evaluate(float t, engine::Vec3& rot, engine::Vec3& pos) const;
  engine::Routine Shaking(float duracion, bool continuous);
  engine::Routine FadeTo(float target, float duracion);
  engine::Routine FadingOutShake(float duracion);
  engine::Routine ResetPosRot(float duracionReset, bool ejecutarShake, float duracionShake,
                              float fadeinDuracion);

  std::map<TypeCurve, Driven> diccionario;
};

}  // namespace cumbre
