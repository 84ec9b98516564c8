#pragma once
// Small courses built in code for the navigation tests.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavSettings.h"
#include "tests/support/TempFolder.h"

namespace engine::navtest {

// A flat floor of `width` × `depth` metres whose top is at y = 0, centred on the origin.
inline void AddFloor(NavGeometry& g, float width, float depth, Vec3 center = {0, 0, 0}) {
  g.AddBox(Mat4(1.0f), center + Vec3(0, -0.25f, 0), {width, 0.5f, depth});
}

inline NavSettings TestSettings() {
  NavSettings s;
  s.cellSize = 0.2f;
  s.cellHeight = 0.1f;
  s.tileSize = 64;
  return s;
}

using testsupport::TempFolder;

}  // namespace engine::navtest
