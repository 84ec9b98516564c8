/*
 * Registers the row's widget references by name; the contents are written from outside, by Score's
 * SetRow.
 */
#include "multiplayer/ScoreSettings.h"

#include "engine/core/Registry.h"

namespace cumbre {

void ScoreSettings::Describe(engine::TypeBuilder<ScoreSettings>& t) {
  t.Field("iconScore", &ScoreSettings::iconScore)
      .Field("nameTxt", &ScoreSettings::nameTxt)
      .Field("iconSucces", &ScoreSettings::iconSucces)
      .Field("time", &ScoreSettings::time);
}

}  // namespace cumbre
