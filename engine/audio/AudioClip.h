#pragma once
// A sound asset: what a source plays. Headless, only its name and length matter.
#include <string>

namespace engine {

struct AudioClip {
  static constexpr const char* kAssetKind = "audio clip";

  std::string name;
  float length = 0;  // seconds at pitch 1
};

}  // namespace engine
