/*
 * Shakes a transform by playing curves on its local angles and position, once or in a loop until
 * told to end. A Shake call for this id loads the curves into `diccionario`; ApplingShake then
 * starts Shaking, which applies Evaluate each frame, and for a looping shaker also a FadeTo that
 * raises `fade`. A finished one-shot or fade-out glides back to the rest pose that OnCreate read.
 * The routines share the transform, `fade` and the flags, so a new phase stops the routines it
 * replaces before it starts its own.
 */
#include "camera/ShakeCamera.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Object.h"
#include "frame/Glide.h"
#include "frame/ManageEvent.h"

namespace cumbre {

namespace {

constexpr const char* kOneShot = "ShakeOneShot";
constexpr const char* kContinue = "ShakeContinue";
constexpr const char* kFadeIn = "FadingShake";
constexpr const char* kFadeOut = "FadingOutShake";
constexpr const char* kReset = "ResetPosRot";
// Compared with squared distances, so it allows a drift of about 0.00001 units or degrees.
constexpr float kRestEpsilon = 1e-10f;

bool IsRotation(TypeCurve type) {
  // Slot relies on this numbering: values 0 to 2 index the angles and those from 3 the position,
  // so 4 drives pos[1]. Reordering the enum would move shakes to other axes.
  return static_cast<int>(type) < 3;
}

// The component of the pose that `type` drives.
float& Slot(TypeCurve type, engine::Vec3& rot, engine::Vec3& pos) {
  const int index = static_cast<int>(type);
  return IsRotation(type) ? rot[index] : pos[index - 3];
}

// `v` moved by whole turns into (centre - 180, centre + 180].
float Around(float v, float centre) {
  // For v = 350 and centre = 10, d is 340, the ceiling of 160 / 360 is 1, and the result is -10.
  const float d = v - centre;
  return centre + d - 360 * std::ceil((d - 180) / 360);
}

float SquaredDistance(engine::Vec3 a, engine::Vec3 b) {
  return glm::dot(a - b, a - b);
}

// Moves the key at `index` to (time, value) with flat tangents; returns its new index.
size_t FlatKey(engine::AnimationCurve& curve, size_t index, float time, float value) {
  return curve.SetKey(index, engine::Keyframe{time, value, 0, 0});
}

}  // namespace

void ShakeCamera::OnCreate() {
  // A looping shaker begins at no strength and is faded in; a one-shot plays at full strength from
  // its first frame.
  fade = typeShake == TypeShake::OneShot ? 1.0f : 0.0f;
  if (!objToShake) {
    engine::log::Warn("'{}': no transform to shake (objToShake); shakes for id {} do nothing",
                      object().name(), id);
    return;
  }
  // The rest pose that ResetPosRot returns to, so the transform must not be displaced yet when
  // this runs.
  originalPos = objToShake->localPosition();
  originalRot = objToShake->localEulerAngles();
}

void ShakeCamera::OnActivate() {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  hub->shake.AddListener(this, &ShakeCamera::Shake);
  hub->endShake.AddListener(this, &ShakeCamera::EndShake);
}

void ShakeCamera::OnDeactivate() {
  ManageEvent* hub = ManageEvent::Hub();
  if (!hub) return;
  hub->shake.RemoveListener(this, &ShakeCamera::Shake);
  hub->endShake.RemoveListener(this, &ShakeCamera::EndShake);
}

void ShakeCamera::Shake(Parametros& paramatros, int shakerId) {
  if (shakerId != id || !objToShake) return;
  // Shaking raises isShaking only for a looping shake, so a NotImportant shake still replaces a
  // one-shot that is running.
  if (isShaking && paramatros.shakeMode == ShakeMode::NotImportant) return;
  // A preset without curves leaves whatever runs, distance setting included, as it is.
  if (paramatros.empty()) return;
  const DistanceSetting& distance = paramatros.UsingDistance;
  useDistance = distance.useDistance && distance.pos;
  if (useDistance) {
    minDistance = distance.MinDistance;
    maxDistance = distance.MaxDistance;
    targetPos = distance.pos;
  }
  // The old routines stop before the curves are replaced, because Shaking reads `diccionario` on
  // each frame.
  Stoping();
  // A fade-out still running would send the shaker back to rest over the new shake.
  StopRoutine(kFadeOut);
  diccionario.clear();
  engine::Random& random = context().random();
  for (RotationShake& r : paramatros.RotationCurve) {
    // One peak serves both calls: FixCurve divides by it and Evaluate multiplies by it, so drawing
    // a second random value would lose the match with the current pose.
    const float peak = r.GetMaxAngle(random);
    FixCurve(r.curve, r.typeCurve, peak);
    AddCurve(r.typeCurve, r.curve, peak);
  }
  for (TranslationShake& s : paramatros.TranslateCurve) {
    const float peak = s.GetMaxTranslation(random);
    FixCurve(s.curve, s.typeCurve, peak);
    AddCurve(s.typeCurve, s.curve, peak);
  }
  if (typeShake == TypeShake::Continue && !AtRest()) {
    // A looping shake that finds the transform displaced sends it to rest first; ResetPosRot then
    // starts the shake through ApplingShake.
    FixPosRot(kRestBeforeShake, paramatros.duracion, true, kFadeInAfterRest);
    return;
  }
  ApplingShake(paramatros.duracion, paramatros.usingFade.fadeInDuracion);
}

// A zero (or unusable) peak drives nothing: the component keeps its value.
void ShakeCamera::AddCurve(TypeCurve type, const engine::AnimationCurve& curve, float peak) {
  if (peak == 0 || !std::isfinite(peak)) return;
  if (!diccionario.emplace(type, Driven{peak, curve}).second) {
    engine::log::Warn("'{}': a shake drives curve type {} twice; the first curve plays",
                      object().name(), static_cast<int>(type));
  }
}

// The curve starts where the transform is and ends at 0, so a shake never jumps.
void ShakeCamera::FixCurve(engine::AnimationCurve& curve, TypeCurve type, float peak) const {
  // One key cannot be both start and end, and a zero peak cannot be divided by.
  if (curve.keys().size() < 2 || peak == 0 || !std::isfinite(peak)) return;
  engine::Vec3 rot = objToShake->localEulerAngles();
  engine::Vec3 pos = objToShake->localPosition();
  const float v = Around(Slot(type, rot, pos), peak);
  // With an angle of 350 and a peak of 10, Around gives -10 and the first key becomes -1; at full
  // strength Evaluate turns that back into -10, the present angle.
  FlatKey(curve, 0, 0, v / peak);
  const size_t last = curve.keys().size() - 1;
  FlatKey(curve, last, curve.keys()[last].time, 0);
}

bool ShakeCamera::AtRest() const {
  return SquaredDistance(objToShake->localPosition(), originalPos) < kRestEpsilon &&
         SquaredDistance(objToShake->localEulerAngles(), originalRot) < kRestEpsilon;
}

float ShakeCamera::DistanceFactor(float d) const {
  if (d <= minDistance) return 1;
  if (d >= maxDistance) return 0;
  // Reached only when maxDistance is above minDistance, so the divisor is not zero. With limits 2
  // and 10, a distance of 4 gives u = 0.25 and a factor of about 0.84; the curve is flat at both
  // limits.
  const float u = (d - minDistance) / (maxDistance - minDistance);
  return 1 - u * u * (3 - 2 * u);
}

void ShakeCamera::Evaluate(float t, engine::Vec3& rot, engine::Vec3& pos) const {
  float w = 1;
  if (useDistance && targetPos) {
    w = DistanceFactor(glm::distance(transform().position(), targetPos->position()));
  }
  for (const auto& [type, driven] : diccionario) {
    // Only driven components are written; the others keep the pose Shaking read at its start. A
    // curve at 0.5 with peak 10, full weight and fade 0.5 gives 2.5.
    Slot(type, rot, pos) = w * driven.curve.Evaluate(t) * driven.peak * fade;
  }
}

void ShakeCamera::ApplingShake(float duracion, float fadeInDuracion) {
  if (typeShake == TypeShake::OneShot) {
    fade = 1;
    RestartRoutine(kOneShot, Shaking(duracion, false));
    return;
  }
  endShake = false;
  StopRoutine(kContinue);
  StopRoutine(kFadeIn);
  StartRoutine(kContinue, Shaking(duracion, true));
  // Runs beside the loop and changes only `fade`, which Evaluate multiplies in.
  StartRoutine(kFadeIn, FadeTo(1, fadeInDuracion));
}

void ShakeCamera::Stoping() {
  isShaking = false;
  endShake = false;
  // kFadeOut is left out because FadingOutShake calls Stoping itself and still has steps to run
  // after it; Shake stops that routine separately.
  for (const char* routine : {kOneShot, kContinue, kFadeIn, kReset}) StopRoutine(routine);
}

void ShakeCamera::FixPosRot(float duracionReset, float duracionShake, bool ejecutarShake,
                            float fadeinDuracion) {
  Stoping();
  RestartRoutine(kReset, ResetPosRot(duracionReset, ejecutarShake, duracionShake, fadeinDuracion));
}

// Plays the driven curves over `duracion`: once, then back to rest; or, `continuous`, again and
// again until stopped.
engine::Routine ShakeCamera::Shaking(float duracion, bool continuous) {
  if (continuous) isShaking = true;
  engine::Vec3 rot = objToShake->localEulerAngles();
  engine::Vec3 pos = objToShake->localPosition();
  while (true) {
    float elapsed = 0;
    // Starts at a plain 0 rather than at GlideProgress, so each pass waits at least one frame even
    // with a zero duration and the endless loop cannot hang the game.
    for (float t = 0; t < 1; t = GlideProgress(elapsed, duracion)) {
      Evaluate(t, rot, pos);
      if (!objToShake) co_return;
      objToShake->SetLocalEulerAngles(rot);
      objToShake->SetLocalPosition(pos);
      elapsed += clock().deltaTime();
      co_await engine::WaitFrame{};
    }
    if (!continuous) break;
    // Later passes start from rest, not from the first pass's start pose.
    for (auto& [type, driven] : diccionario) {
      if (!driven.curve.keys().empty()) FlatKey(driven.curve, 0, 0, 0);
    }
  }
  diccionario.clear();
  // Has to be the last step: it goes through Stoping, which stops kOneShot, the name this routine
  // runs under.
  FixPosRot(kRestAfterOneShot, 0, false, kFadeInAfterRest);
}

engine::Routine ShakeCamera::FadeTo(float target, float duracion) {
  // FadingOutShake awaits this routine with target 0, so the fade-out is stopped only for an
  // upward fade; otherwise it would stop itself.
  if (target > 0) StopRoutine(kFadeOut);
  if (fadeCurve.keys().size() < 2) fadeCurve = engine::AnimationCurve{{{0, 0}, {1, 1}}};
  // Begins at the current strength, so a fade that interrupts another does not jump.
  FlatKey(fadeCurve, 0, 0, fade);
  FlatKey(fadeCurve, 1, 1, target);
  std::function<void(float)> show = [this, target](float t) {
    // The last step takes the target itself, so `fade` lands on it even if the curve has further
    // keys.
    fade = t < 1 ? fadeCurve.Evaluate(t) : target;
  };
  co_await Glide(clock(), duracion, std::move(show));
}

engine::Routine ShakeCamera::FadingOutShake(float duracion) {
  // Both fades write `fade`, so the rising one has to stop first.
  StopRoutine(kFadeIn);
  endShake = true;
  co_await FadeTo(0, duracion);
  Stoping();
  FixPosRot(kRestAfterFadeOut, 0, false, kFadeInAfterRest);
  endShake = false;
}

engine::Routine ShakeCamera::ResetPosRot(float duracionReset, bool ejecutarShake,
                                         float duracionShake, float fadeinDuracion) {
  if (!objToShake) co_return;
  const engine::Vec3 startPos = objToShake->localPosition();
  engine::Vec3 startRot = objToShake->localEulerAngles();
  // An angle of 350 with a rest of 0 becomes -10, so the glide turns back 10 degrees rather than
  // 350.
  for (int i = 0; i < 3; ++i) startRot[i] = Around(startRot[i], originalRot[i]);
  std::function<void(float)> glide = [this, startPos, startRot](float t) {
    if (!objToShake) return;
    objToShake->SetLocalPosition(engine::Lerp(startPos, originalPos, t));
    objToShake->SetLocalEulerAngles(engine::Lerp(startRot, originalRot, t));
  };
  co_await Glide(clock(), duracionReset, std::move(glide));
  if (ejecutarShake) ApplingShake(duracionShake, fadeinDuracion);
}

void ShakeCamera::EndShake(const engine::ValueList& param, int shakerId) {
  if (shakerId != id) return;
  float time = param.empty() ? kEndFade : param[0].AsFloat(kEndFade);
  if (!std::isfinite(time) || time < 0) {
    engine::log::Warn("'{}': an end of shake over {} s; it fades out over {} s", object().name(),
                      time, kEndFade);
    time = kEndFade;
  }
  // endShake is up while a fade-out runs, so a second request does not begin it again; one-shots
  // end by themselves.
  if (endShake || !isShaking || typeShake != TypeShake::Continue) return;
  RestartRoutine(kFadeOut, FadingOutShake(time));
}

void ShakeCamera::Describe(engine::TypeBuilder<ShakeCamera>& t) {
  t.Field("typeShake", &ShakeCamera::typeShake)
      .Field("objToShake", &ShakeCamera::objToShake)
      .Field("fadeCurve", &ShakeCamera::fadeCurve)
      .Field("id", &ShakeCamera::id);
}

}  // namespace cumbre
