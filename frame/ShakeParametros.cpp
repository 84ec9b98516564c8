/*
 * Draws the signed peak of a shake and registers the preset structs' fields. The peak getters of
 * the rotation and translation curves both go through DrawPeak, passing their own field by
 * reference, so a flipped sign stays in the preset.
 */
#include "frame/ShakeParametros.h"

#include "engine/core/Random.h"

namespace cumbre {

// Only the sign changes, never the size: a peak of 5 may become -5, and a later flip turns it back
// to 5. With randomize off, no random number is drawn, so the generator's sequence is not
// advanced.
float DrawPeak(float& peak, bool randomize, engine::Random& random) {
  if (randomize && random.Range(0, 2) == 0) peak = -peak;
  return peak;
}

void RotationShake::Describe(engine::StructBuilder<RotationShake>& s) {
  s.Field("typeCurve", &RotationShake::typeCurve)
      .Field("curve", &RotationShake::curve)
      .Field("MaxAngle", &RotationShake::MaxAngle)
      .Field("RandomizeSing", &RotationShake::RandomizeSing);
}

void TranslationShake::Describe(engine::StructBuilder<TranslationShake>& s) {
  s.Field("typeCurve", &TranslationShake::typeCurve)
      .Field("curve", &TranslationShake::curve)
      .Field("MaxTranslation", &TranslationShake::MaxTranslation)
      .Field("RandomizeSing", &TranslationShake::RandomizeSing);
}

void DistanceSetting::Describe(engine::StructBuilder<DistanceSetting>& s) {
  s.Field("useDistance", &DistanceSetting::useDistance)
      .Field("MinDistance", &DistanceSetting::MinDistance)
      .Field("MaxDistance", &DistanceSetting::MaxDistance)
      .Field("pos", &DistanceSetting::pos);
}

void UsingFade::Describe(engine::StructBuilder<UsingFade>& s) {
  s.Field("fadeInDuracion", &UsingFade::fadeInDuracion)
      .Field("fadeOutDuracion", &UsingFade::fadeOutDuracion);
}

// The curve lists, distance and fade are registered here as whole fields; their members are listed
// in their own Describe functions, so a new member belongs there.
void Parametros::Describe(engine::StructBuilder<Parametros>& s) {
  s.Field("nameId", &Parametros::nameId)
      .Field("duracion", &Parametros::duracion)
      .Field("RotationCurve", &Parametros::RotationCurve)
      .Field("TranslateCurve", &Parametros::TranslateCurve)
      .Field("UsingDistance", &Parametros::UsingDistance)
      .Field("usingFade", &Parametros::usingFade)
      .Field("idCameraShake", &Parametros::idCameraShake)
      .Field("shakeMode", &Parametros::shakeMode);
}

}  // namespace cumbre
