#pragma once
// The client's screen: the size in pixels every camera and canvas projects onto. Headless runs
// and tests set it; a window would set it from the device.
namespace engine {

class Context;

class Screen {
 public:
  // The client's screen, installed on first use.
  static Screen& Of(Context& context);

  int width() const { return width_; }
  int height() const { return height_; }
  float dpi() const { return dpi_; }
  // Sizes below one pixel are refused with a logged error.
  void SetSize(int width, int height);
  void SetDpi(float dpi);

 private:
  int width_ = 1920;
  int height_ = 1080;
  float dpi_ = 160;
};

}  // namespace engine
