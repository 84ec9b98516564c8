#pragma once
// A thank-you that plays once per installation: the first time this runs, its sequence plays
// and a mark is saved in the preferences store; with the mark present it never plays again.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "frame/Eventos.h"

namespace cumbre {

class Agradecer : public engine::Component {
 public:
  // The preferences key of the mark, and the value written under it.
  static constexpr std::string_view kKey = "agradecer1";

  engine::Ref<Eventos> agradecer;

  void OnStart() override;

  static void Describe(engine::TypeBuilder<Agradecer>& t) {
    t.Field("agradecer", &Agradecer::agradecer);
  }
};

}  // namespace cumbre
