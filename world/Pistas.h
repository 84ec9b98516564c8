#pragma once
// The clue panel: its buttons choose a mission and whether the clue points at the mission's
// next step or at the object it needs, and MostrarPista aims the off-screen pointer there.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace cumbre {

class ManageMision;

class Pistas : public engine::Component {
 public:
  engine::Ref<ManageMision> mision;
  std::string actualMisionId;
  // True: the next step; false: the object the mission needs.
  bool isMision = false;

  void SetMision(const std::string& id) { actualMisionId = id; }
  void SetStatusMision(bool status) { isMision = status; }
  // Time runs and sound plays again; the pointer goes to the chosen target, or to the next
  // step when the mission needs no object that is still in the world.
  void MostrarPista();

  static void Describe(engine::TypeBuilder<Pistas>& t);
};

}  // namespace cumbre
