#pragma once
// A client's rendering settings: the quality level, the frame rate it aims for and the sky.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Context;
class Material;

class RenderSettings {
 public:
  // The client's settings, installed on first use.
  static RenderSettings& Of(Context& context);

  const std::vector<std::string>& qualityNames() const { return qualityNames_; }
  int qualityLevel() const { return qualityLevel_; }
  // An index outside the quality names is refused with a logged error.
  bool SetQualityLevel(int level);

  // -1 means the platform's own rate.
  int targetFrameRate() const { return targetFrameRate_; }
  // Zero or a negative rate means the platform's own rate.
  void SetTargetFrameRate(int fps);

  std::shared_ptr<Material> skybox;

 private:
  std::vector<std::string> qualityNames_{"Low", "Medium", "High"};
  int qualityLevel_ = 2;
  int targetFrameRate_ = -1;
};

}  // namespace engine
