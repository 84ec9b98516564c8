#pragma once
// The user interface over the 3D frame: every active root canvas from back to front, each
// object's image (its colour, fill amount; a sprite is its colour, there being no textures) and
// text (its colour markup rendered) in drawing order, multiplied by the canvas groups' alpha
// and the tint of the control they belong to; an open dropdown's list on top of its canvas;
// the caret of the focused input field.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/internal/GlObjects.h"
#include "engine/window/internal/TextCache.h"

namespace engine {

class Canvas;
class Context;
class Dropdown;
class Graphic;
class Image;
class InputField;
class Object;
class Text;

namespace window {

class UiPass {
 public:
  // Throws std::runtime_error when a shader does not build.
  explicit UiPass(std::string fontFile);
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  // The caret blinks on the client's unscaled time.
  void Draw(Context& context, int width, int height);

 private:
  struct Frame {
    float scale = 1;  // screen pixels per canvas unit
    std::map<const Graphic*, Color> tints;
    std::vector<const Dropdown*> openLists;
    const InputField* focused = nullptr;
    bool caretOn = false;
  };

  void DrawObject(const Object& object, Frame& frame);
  void DrawImage(const Image& image, Color color);
  void DrawText(const Text& text, Color color, float scale);
  void DrawCaret(const InputField& field, Frame& frame);
  void DrawDropdownList(const Dropdown& dropdown, float scale);
  void Quad(const std::array<Vec2, 4>& corners, Color color, GLuint texture = 0);
  void Rectangle(const Rect& rect, Color color) {
    Quad({Vec2{rect.x, rect.y}, Vec2{rect.x, rect.y + rect.height},
          Vec2{rect.x + rect.width, rect.y + rect.height}, Vec2{rect.x + rect.width, rect.y}},
         color);
  }
  // Lays out and draws marked-up text centred in `box`.
  void DrawMarkup(const std::string& text, bool rich, Color color, int pixelSize, const Rect& box);

  Program program_;
  GLuint array_ = 0;
  GLuint buffer_ = 0;
  TextCache texts_;
};

}  // namespace window
}  // namespace engine
