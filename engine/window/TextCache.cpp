/*
 * Renders strings to textures with SDL_ttf and keeps them between frames, along with the fonts
 * opened for each size. Get returns the texture for a string, style and size, rendering it on the
 * first request and marking it used. EndFrame, to be called once after a frame's drawing, drops
 * the textures that frame did not ask for.
 */
#include "engine/window/internal/TextCache.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine::window {

namespace {

constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 512;

int TtfStyle(const MarkupStyle& style) {
  return (style.bold ? TTF_STYLE_BOLD : 0) | (style.italic ? TTF_STYLE_ITALIC : 0) |
         (style.underline ? TTF_STYLE_UNDERLINE : 0) |
         (style.strikethrough ? TTF_STYLE_STRIKETHROUGH : 0);
}

TextTexture Upload(SDL_Surface* rendered) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
  if (!rgba) return {};
  TextTexture out{0, rgba->w, rgba->h};
  glGenTextures(1, &out.texture);
  glBindTexture(GL_TEXTURE_2D, out.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // SDL may pad its rows, so the row length is taken from the pitch, in pixels of 4 bytes. It is
  // set back to 0 below because it is global state that would skew later uploads.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  SDL_FreeSurface(rgba);
  return out;
}

}  // namespace

TextCache::~TextCache() {
  for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.texture.texture);
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
}

TTF_Font* TextCache::Font(int pixelSize) {
  const int size = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
  auto it = fonts_.find(size);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(fontFile_.c_str(), size);
  if (!font)
    log::Error("font '{}' at size {}: {}; texts of that size are not drawn", fontFile_, size,
               TTF_GetError());
  // A failed open is stored too, as null, so the error is logged once per size and not on each
  // request.
  fonts_.emplace(size, font);
  return font;
}

int TextCache::LineHeight(int pixelSize) {
  TTF_Font* font = Font(pixelSize);
  return font ? TTF_FontLineSkip(font) : pixelSize;
}

const TextTexture& TextCache::Get(const std::string& text, const MarkupStyle& style,
                                  int pixelSize) {
  if (text.empty()) return empty_;
  // The size is clamped as in Font, so 600 and 512 share one entry. The style's color is not part
  // of the key: text is rendered white and tinted when drawn.
  const Key key{text, std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize), TtfStyle(style)};
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.used = true;
    return it->second.texture;
  }
  TextTexture texture;
  if (TTF_Font* font = Font(pixelSize)) {
    // The font object is shared by all styles of its size, so the style is set before each
    // rendering.
    TTF_SetFontStyle(font, std::get<2>(key));
    if (SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), {255, 255, 255, 255})) {
      texture = Upload(rendered);
      SDL_FreeSurface(rendered);
    }
  }
  // A failed rendering is cached as an empty texture, which avoids a new attempt on each request.
  return entries_.emplace(key, Entry{texture, true}).first->second.texture;
}

void TextCache::EndFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.used) {
      // Clears the mark for the coming frame; an entry not requested again before the next
      // EndFrame is deleted then.
      it->second.used = false;
      ++it;
      continue;
    }
    glDeleteTextures(1, &it->second.texture.texture);
    it = entries_.erase(it);
  }
}

}  // namespace engine::window
