#pragma once
// Texts drawn with SDL2_ttf: one font file opened at each size asked for, and each run of text
// rendered once into a texture (white, so the colour is applied when it is drawn) and kept
// while it is in use.
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/ui/Markup.h"
#include "engine/window/internal/Gl.h"

namespace engine::window {

struct TextTexture {
  GLuint texture = 0;
  int width = 0;
  int height = 0;
};

class TextCache {
 public:
  explicit TextCache(std::string fontFile) : fontFile_(std::move(fontFile)) {}
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The run's texture; zero-sized when it shows nothing or cannot be rendered.
  const TextTexture& Get(const std::string& text, const MarkupStyle& style, int pixelSize);
  // The height of a line at this size.
  int LineHeight(int pixelSize);
  // Drops the textures not asked for since the previous call.
  void EndFrame();

 private:
  using Key = std::tuple<std::string, int, int>;  // text, pixel size, TTF style
  struct Entry {
    TextTexture texture;
    bool used = true;
  };
  TTF_Font* Font(int pixelSize);

  std::string fontFile_;
  std::map<int, TTF_Font*> fonts_;
  std::map<Key, Entry> entries_;
  TextTexture empty_;
};

}  // namespace engine::window
