#pragma once
// Small vector and angle arithmetic shared by many components (stepwise interpolation driven by
// a caller-held progress value, angle wrapping, bearings, non-repeating random picks), and the
// user-interface hit test, which needs one scene instance for its ignore list and the index of
// the "UI" layer.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {
class Transform;
}

namespace cumbre {

class Metodos : public engine::Component {
 public:
  // Scene field: names of interface objects that never count as covering a point (used when
  // the caller passes no filter of its own).
  std::vector<std::string> AvoidName;

  // ---- stepwise interpolation: the result uses `t` before the step, then t += speed × dt ----
  // x and z (and y when `useY`, else from.y) from `from` towards `to` by t clamped to [0, 1].
  static engine::Vec3 MoveXZ(engine::Vec3 from, engine::Vec3 to, float speed, float& t, bool useY);
  static engine::Vec3 MoveLerp(engine::Vec3 from, engine::Vec3 to, float speed, float& t,
                               bool useY);
  // Every component interpolated, unless `AngleToRotate` is exactly zero: then `from`.
  static engine::Vec3 Rotar(engine::Vec3 AngleToRotate, engine::Vec3 from, engine::Vec3 to,
                            float speed, float& t);
  static engine::Vec3 RotarLerp(engine::Vec3 AngleToRotate, engine::Vec3 from, engine::Vec3 to,
                                float speed, float& t);

  // ---- angles in degrees ----
  // `angle` moved by whole turns to within 180 degrees of `targetAngle`, so that interpolating
  // from it takes the shorter way.
  static float FixAngle(float angle, float targetAngle);
  // Turns added while below `desde`, then taken off while above `hasta`; written back. A range
  // narrower than a turn can leave the angle outside it.
  static float KeepAngleInside(float& angle, float desde, float hasta);
  // Bearing in [0, 360] of a direction seen from `origen` (0 ahead, 90 right, 270 left). With a
  // `target`, the direction is from `origen` to it and `direction` is not used.
  static float angulo(engine::Vec3 direction, const engine::Transform& origen,
                      const engine::Transform* target = nullptr);

  // The first point that a ray from `objPos` along `direccion` hits on `layer` within
  // `maxDistance`, triggers ignored; (0, 0, 0) when nothing is hit.
  static engine::Vec3 FixPosition(engine::Vec3 objPos, engine::Vec3 direccion,
                                  engine::LayerMask layer, float maxDistance);

  // A uniform int in [desde, hasta) other than `lastNumber`, stored back in it; `desde` without
  // drawing when the range holds fewer than two values.
  static int randomNumber(int& lastNumber, int desde, int hasta);

  // `second` when `first` is none, `first` when `second` is none, else both in order.
  template <class T>
  static std::vector<T> JoinList(const std::vector<T>* first, const std::vector<T>* second);

  // ---- the user-interface hit test ----
  // Whether a hit at the screen point is on the "UI" layer and not ignored. Ignored: with no
  // filter at all, names in AvoidName; else tags in `byTag` and names in `byName`.
  bool IsOverUI(engine::Vec2 pos, const std::vector<std::string>* byTag = nullptr,
                const std::vector<std::string>* byName = nullptr) const;
  // The first hit at the point on the "UI" layer with that tag, or nullptr.
  void CheckUI(engine::Vec2 pos, engine::Transform*& ui, const std::string& tag) const;

  void OnStart() override;

  static void Describe(engine::TypeBuilder<Metodos>& t) {
    t.Field("AvoidName", &Metodos::AvoidName);
  }

 private:
  int layerUI = -1;  // found at the first tick; until then nothing counts as interface
};

template <class T>
std::vector<T> Metodos::JoinList(const std::vector<T>* first, const std::vector<T>* second) {
  if (!first) return second ? *second : std::vector<T>{};
  if (!second) return *first;
  std::vector<T> joined(*first);
  joined.insert(joined.end(), second->begin(), second->end());
  return joined;
}

}  // namespace cumbre
