#pragma once
// The race stopwatch of a map scene (the game manager holds it as `cronometro`). It counts whole
// seconds from its start with a per-frame accumulator: the frame that completes a second adds no
// time, so a counted second lasts a little longer than a second of game time (about one frame
// more). It shows the running time, formats seconds as a clock text for the scoreboard, hands
// out the time at the finish and keeps the device's best time in the preferences store.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/fwd.h"
#include "engine/ui/Text.h"

namespace cumbre {

class Cronometro : public engine::Component {
 public:
  // Preference key: the best (lowest) finishing time of this device, in seconds.
  static constexpr std::string_view kBestTimeKey = "mejorTiempo";

  // Whole seconds counted since the start.
  int segundo = 0;
  // Where the running time shows; when not set, the text element of the same object.
  engine::Ref<engine::Text> texto;
  // Hours, minutes and seconds instead of minutes, seconds and hundredths.
  bool MostrarHora = false;
  // The time taken at the finish.
  int catchTime = 0;

  // (Re)starts counting from 0.
  void StartCronometro();
  // "hh:mm:ss" of any number of seconds (below 0 reads as 0); the hours widen past two digits.
  static std::string MostrarTiempo(int segundos);
  // Takes the finish time: `catchTime` = `segundo`; returns it.
  int StoreTime();
  // Saves `segundo` as the best time when there is none yet or it is lower.
  void GuardarTiempo();

  // Seconds accumulated towards the next whole second.
  float seg() const { return seg_; }
  // What the running display shows now.
  std::string RunningText() const;

  void OnStart() override;

  static void Describe(engine::TypeBuilder<Cronometro>& t);

 private:
  engine::Routine Crono();
  void Show();

  float seg_ = 0;
};

}  // namespace cumbre
