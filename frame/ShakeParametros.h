#pragma once
// Camera-shake presets as scenes set them, and what senders see of the component that holds
// them. A preset travels by reference on the event hub's `shake` event: a shaker rebases the
// preset's curves on its pose and stores each drawn sign back, so the next shake flips from it.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class Random;
}

namespace cumbre {

enum class TypeShake { Continue = 0, OneShot = 1 };
// The local Euler angle (degrees) or position component a curve drives.
enum class TypeCurve { RotationX = 0, RotationY, RotationZ, PositionX, PositionY, PositionZ };
// A running continuous shake gives way only to an important one.
enum class ShakeMode { Important = 0, NotImportant = 1 };

// The peak for the next shake: with `randomize`, a coin flip may negate `peak`; the result is
// kept for the flip after.
float DrawPeak(float& peak, bool randomize, engine::Random& random);

// One curve over the shake's normalised time (values about -1..1), scaled by a peak in degrees.
struct RotationShake {
  TypeCurve typeCurve = TypeCurve::RotationX;
  engine::AnimationCurve curve;
  float MaxAngle = 0;
  bool RandomizeSing = false;

  float GetMaxAngle(engine::Random& random) { return DrawPeak(MaxAngle, RandomizeSing, random); }
  static void Describe(engine::StructBuilder<RotationShake>& s);
};

// The same for a position component, the peak in world units.
struct TranslationShake {
  TypeCurve typeCurve = TypeCurve::PositionX;
  engine::AnimationCurve curve;
  float MaxTranslation = 0;
  bool RandomizeSing = false;

  float GetMaxTranslation(engine::Random& random) {
    return DrawPeak(MaxTranslation, RandomizeSing, random);
  }
  static void Describe(engine::StructBuilder<TranslationShake>& s);
};

// Weakening with the shaker's distance from a source point.
struct DistanceSetting {
  bool useDistance = false;
  float MinDistance = 0;
  float MaxDistance = 0;
  engine::Ref<engine::Transform> pos;
  static void Describe(engine::StructBuilder<DistanceSetting>& s);
};

struct UsingFade {
  float fadeInDuracion = 0.5f;
  float fadeOutDuracion = 0.3f;
  static void Describe(engine::StructBuilder<UsingFade>& s);
};

// One preset.
struct Parametros {
  std::string nameId;
  float duracion = 0;  // seconds of one pass
  std::vector<RotationShake> RotationCurve;
  std::vector<TranslationShake> TranslateCurve;
  DistanceSetting UsingDistance;
  UsingFade usingFade;
  int idCameraShake = 0;  // the shaker that plays it
  ShakeMode shakeMode = ShakeMode::Important;

  bool empty() const { return RotationCurve.empty() && TranslateCurve.empty(); }
  static void Describe(engine::StructBuilder<Parametros>& s);
};

// The component that holds the presets, as the health and the turret send them.
class ShakeSender : public engine::Component {
 public:
  // Raises the hub's `shake` with the preset of that name; a name with no preset does nothing.
  virtual void SendEvent(const std::string& name) = 0;
  // The preset's shaker id, or -1.
  virtual int GetIdByName(const std::string& name) const = 0;
};

}  // namespace cumbre

template <>
struct engine::EnumNames<cumbre::TypeShake> {
  static constexpr std::array<std::pair<std::string_view, cumbre::TypeShake>, 2> values{
      {{"Continue", cumbre::TypeShake::Continue}, {"OneShot", cumbre::TypeShake::OneShot}}};
};

template <>
struct engine::EnumNames<cumbre::TypeCurve> {
  static constexpr std::array<std::pair<std::string_view, cumbre::TypeCurve>, 6> values{
      {{"RotationX", cumbre::TypeCurve::RotationX},
       {"RotationY", cumbre::TypeCurve::RotationY},
       {"RotationZ", cumbre::TypeCurve::RotationZ},
       {"PositionX", cumbre::TypeCurve::PositionX},
       {"PositionY", cumbre::TypeCurve::PositionY},
       {"PositionZ", cumbre::TypeCurve::PositionZ}}};
};

template <>
struct engine::EnumNames<cumbre::ShakeMode> {
  static constexpr std::array<std::pair<std::string_view, cumbre::ShakeMode>, 2> values{
      {{"Important", cumbre::ShakeMode::Important},
       {"NotImportant", cumbre::ShakeMode::NotImportant}}};
};
