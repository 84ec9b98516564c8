/*
 * Reads single pixels from a captured frame and writes the frame as a PNG file.
 */
#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "engine/window/Window.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace engine {

Color Pixels::At(int x, int y) const {
  // A position outside the frame reads as opaque black.
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 1};
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

bool WritePng(const std::string& path, const Pixels& pixels, std::string& error) {
  if (pixels.width < 1 || pixels.height < 1 ||
      pixels.rgba.size() != static_cast<size_t>(pixels.width) * pixels.height * 4) {
    error = fmt::format("screenshot '{}': the frame is empty; nothing written", path);
    return false;
  }
  // Cleared so that an error left by an earlier call is not reported as the reason.
  errno = 0;
  if (stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(),
                     pixels.width * 4)) {
    return true;
  }
  error = fmt::format("screenshot '{}' cannot be written: {}", path,
                      errno ? std::strerror(errno) : "the PNG writer failed");
  return false;
}

}  // namespace engine
