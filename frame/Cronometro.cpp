/*
 * Counts seconds in a per-frame routine and writes them to a text, either as hours, minutes and
 * seconds or as minutes, seconds and hundredths. Whole seconds live in segundo and the running
 * fraction in seg_; storing the time and saving the best one read only the whole seconds.
 */
#include "frame/Cronometro.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/Registry.h"

namespace cumbre {

namespace {

constexpr const char* kCrono = "Crono";

std::string Clock(int a, int b, int c) {
  return fmt::format("{:02}:{:02}:{:02}", a, b, c);
}

}  // namespace

void Cronometro::OnStart() {
  if (!texto) texto = engine::Ref<engine::Text>(GetComponent<engine::Text>());
}

void Cronometro::StartCronometro() {
  RestartRoutine(kCrono, Crono());
}

engine::Routine Cronometro::Crono() {
  segundo = 0;
  seg_ = 0;
  const engine::Clock& clock = context().clock();
  while (true) {
    if (seg_ < 1) {
      seg_ += clock.deltaTime();
    } else {
      ++segundo;
      seg_ = 0;
    }
    Show();
    co_await engine::WaitFrame{};
  }
}

std::string Cronometro::MostrarTiempo(int segundos) {
  const int s = std::max(segundos, 0);
  const int hours = s / 3600;
  // For 3725 seconds, hours is 1, the minutes are 62 - 60 = 2 and the rest is 5, giving 01:02:05.
  return Clock(hours, s / 60 - hours * 60, s % 60);
}

std::string Cronometro::RunningText() const {
  if (MostrarHora) return MostrarTiempo(segundo);
  // A seg_ of 0.457 shows 45; the modulo keeps the value at two digits when the fraction has just
  // passed 1.
  const int hundredths = static_cast<int>(std::floor(seg_ * 1000)) % 1000 / 10;
  return Clock(segundo / 60 % 60, segundo % 60, hundredths);
}

void Cronometro::Show() {
  if (texto) texto->SetText(RunningText());
}

int Cronometro::StoreTime() {
  catchTime = segundo;
  return segundo;
}

void Cronometro::GuardarTiempo() {
  engine::PrefsStore& prefs = context().prefs();
  // The lowest time wins: an equal or higher one leaves the saved value alone.
  if (prefs.HasKey(kBestTimeKey) && segundo >= prefs.GetInt(kBestTimeKey)) return;
  prefs.SetInt(kBestTimeKey, segundo);
  prefs.Save();
}

void Cronometro::Describe(engine::TypeBuilder<Cronometro>& t) {
  t.Field("segundo", &Cronometro::segundo)
      .Field("texto", &Cronometro::texto)
      .Field("MostrarHora", &Cronometro::MostrarHora)
      .Field("catchTime", &Cronometro::catchTime);
  t.Method("StartCronometro", &Cronometro::StartCronometro)
      .Method("GuardarTiempo", &Cronometro::GuardarTiempo);
}

}  // namespace cumbre
