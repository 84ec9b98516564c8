#pragma once
// A message in the four languages, shown as a timed message line in the current language.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/fwd.h"

namespace cumbre {

class ShowMsm : public engine::Component {
 public:
  std::vector<std::string> msm;

  // Shows the current language's message for `tiempo` seconds; nothing when it has none.
  void Msm(float tiempo);

  static void Describe(engine::TypeBuilder<ShowMsm>& t);
};

}  // namespace cumbre
