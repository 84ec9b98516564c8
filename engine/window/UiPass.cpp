/*
 * Draws the user interface over the current framebuffer as blended quads, in pixels with the
 * origin at the bottom left. Draw sets the OpenGL state, gathers what the whole frame shares
 * (tints, focused field, caret phase) into a Frame, then walks each root canvas through
 * DrawObject. Images, texts, the caret and open dropdown lists all end up as quads, with text
 * textures coming from the cache. There is no depth test, so drawing order alone decides what
 * covers what.
 */
#include "engine/window/internal/UiPass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Markup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/window/internal/UiLayout.h"

namespace engine::window {

namespace {

const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
uniform vec4 uColor;
uniform int uTextured;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  vec4 c = uColor;
  if (uTextured != 0) c *= texture(uTexture, vUv);
  fragColor = c;
}
)";

constexpr Color kListBackground{0.97f, 0.97f, 0.97f, 1};
constexpr Color kListChosen{0.78f, 0.86f, 1, 1};
constexpr Color kListText{0.1f, 0.1f, 0.1f, 1};
// Half of the blink period: the caret is shown this long, then hidden this long.
constexpr double kCaretBlinkSeconds = 0.5;

Color Times(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The runs of one line of text; width and height stay 0 until DrawMarkup measures them.
struct Line {
  std::vector<MarkupRun> runs;
  float width = 0;
  float height = 0;
};

std::vector<Line> SplitLines(const std::vector<MarkupRun>& runs) {
  // Starts with one line, so even an empty text gives one. "a\n\nb" gives three, the middle one
  // without runs.
  std::vector<Line> lines(1);
  for (const MarkupRun& run : runs) {
    size_t start = 0;
    while (true) {
      const size_t end = run.text.find('\n', start);
      // Without a further line break, end is npos and the count is so large that substr takes the
      // rest of the run.
      MarkupRun piece{run.text.substr(start, end - start), run.style};
      if (!piece.text.empty()) lines.back().runs.push_back(std::move(piece));
      if (end == std::string::npos) break;
      lines.emplace_back();
      start = end + 1;
    }
  }
  return lines;
}

int PixelSize(int canvasSize, float scale) {
  // Rounded to whole pixels, so 14 at scale 1.5 gives 21; never below 1, even at a tiny scale.
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(canvasSize) * scale)));
}

}  // namespace

UiPass::UiPass(std::string fontFile)
    : program_("ui", kUiVertex, kUiFragment), texts_(std::move(fontFile)) {
  glGenVertexArrays(1, &array_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(array_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glEnableVertexAttribArray(0);
  // Each vertex is four floats, x, y, u, v; Quad must fill the buffer in this layout.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                        reinterpret_cast<void*>(2 * sizeof(float)));
  glBindVertexArray(0);
}

UiPass::~UiPass() {
  glDeleteBuffers(1, &buffer_);
  glDeleteVertexArrays(1, &array_);
}

// Relies on the program, vertex array and buffer that Draw has bound. The corners must go around
// the outline, as they are drawn as a fan.
void UiPass::Quad(const std::array<Vec2, 4>& corners, Color color, GLuint texture) {
  if (color.a <= 0) return;
  // Bottom left, top left, top right, bottom right; textures have their top row first.
  const float vertices[] = {corners[0].x, corners[0].y, 0, 1, corners[1].x, corners[1].y, 0, 0,
                            corners[2].x, corners[2].y, 1, 0, corners[3].x, corners[3].y, 1, 1};
  program_.Set("uColor", Vec4(color.r, color.g, color.b, color.a));
  program_.Set("uTextured", texture ? 1 : 0);
  if (texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void UiPass::Draw(Context& context, int width, int height) {
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  program_.Use();
  program_.Set("uScreen", Vec2(static_cast<float>(width), static_cast<float>(height)));
  program_.Set("uTexture", 0);
  glBindVertexArray(array_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);

  Frame frame;
  for (const Selectable* control : context.world().FindComponents<Selectable>()) {
    if (const Graphic* target = control->targetGraphic.get()) {
      // Keyed by the graphic, since it may sit on another object than its control. If two controls
      // share a graphic, the later one's tint wins.
      frame.tints[target] = control->tintColor();
    }
  }
  if (Object* selected = EventSystem::Of(context).selected()) {
    frame.focused = selected->GetComponent<InputField>();
    // Being selected is not enough for a caret: the field must also be focused.
    if (frame.focused && !frame.focused->isFocused()) frame.focused = nullptr;
  }
  const double seconds = context.clock().unscaledTime();
  // At 3.2 seconds the remainder is 0.2 and the caret shows; at 3.7 it is 0.7 and the caret is
  // hidden.
  frame.caretOn = std::fmod(seconds, 2 * kCaretBlinkSeconds) < kCaretBlinkSeconds;
  std::vector<Canvas*> canvases = Canvas::ActiveRootCanvases(context);
  // Goes backwards, so the first canvas in the list is drawn last and ends up on top.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas& canvas = **it;
    canvas.Sync();
    frame.scale = canvas.scaleFactor();
    frame.openLists.clear();
    DrawObject(canvas.object(), frame);
    // Open lists wait until the canvas's whole tree is drawn, so its other elements cannot cover
    // them. A canvas drawn later still can.
    for (const Dropdown* dropdown : frame.openLists) DrawDropdownList(*dropdown, frame.scale);
  }
  // Must come after all drawing: texts not requested by then lose their textures.
  texts_.EndFrame();
  glDisable(GL_BLEND);
}

void UiPass::DrawObject(const Object& object, Frame& frame) {
  // An inactive object hides its whole subtree, while a disabled graphic below is skipped alone
  // and the children are still drawn.
  if (!object.activeInHierarchy()) return;
  const float alpha = CanvasGroup::AlphaAt(object);
  for (const auto& component : object.components()) {
    const auto* graphic = dynamic_cast<const Graphic*>(component.get());
    if (!graphic || !graphic->enabled()) continue;
    Color color = graphic->color;
    if (auto tint = frame.tints.find(graphic); tint != frame.tints.end()) {
      color = Times(color, tint->second);
    }
    // The group's alpha is applied on top of the tint, so a faded group also fades its tinted
    // controls.
    color.a *= alpha;
    if (const auto* image = dynamic_cast<const Image*>(graphic)) DrawImage(*image, color);
    if (const auto* text = dynamic_cast<const Text*>(graphic)) DrawText(*text, color, frame.scale);
  }
  if (const auto* dropdown = object.GetComponent<Dropdown>()) {
    if (dropdown->isExpanded()) frame.openLists.push_back(dropdown);
  }
  // Children come after the object's own graphics and so lie over them; the caret follows the
  // children, so a text in a child does not cover it.
  for (const Object* child : object.children()) DrawObject(*child, frame);
  if (frame.focused && &frame.focused->object() == &object) DrawCaret(*frame.focused, frame);
}

void UiPass::DrawImage(const Image& image, Color color) {
  const RectTransform* rect = image.rectTransform();
  if (!rect) return;
  const auto corners = rect->GetWorldCorners();
  std::array<Vec2, 4> c{Vec2(corners[0]), Vec2(corners[1]), Vec2(corners[2]), Vec2(corners[3])};
  // A partly filled image shows its left part.
  const float fill = image.fillAmount();
  // Moves the two right corners toward the left ones: a fill of 0.25 on an image 200 wide leaves
  // 50. Working on corners keeps this right for rotated images.
  c[2] = c[1] + (c[2] - c[1]) * fill;
  c[3] = c[0] + (c[3] - c[0]) * fill;
  Quad(c, color);
}

void UiPass::DrawText(const Text& text, Color color, float scale) {
  const RectTransform* rect = text.rectTransform();
  if (!rect) return;
  DrawMarkup(text.text, text.richText, color, PixelSize(text.fontSize, scale), rect->worldRect());
}

void UiPass::DrawMarkup(const std::string& text, bool rich, Color color, int pixelSize,
                        const Rect& box) {
  // Sizes in the markup are in the same units as the text's own size.
  MarkupStyle base{{color.r, color.g, color.b, 1}, pixelSize};
  std::vector<MarkupRun> runs =
      rich ? ParseMarkup(text, base) : std::vector<MarkupRun>{{text, base}};
  std::vector<Line> lines = SplitLines(runs);
  float total = 0;
  for (Line& line : lines) {
    // Starting from the base size's line height keeps room for empty lines; a taller run makes its
    // line grow.
    line.height = static_cast<float>(texts_.LineHeight(pixelSize));
    for (const MarkupRun& run : line.runs) {
      const TextTexture& t = texts_.Get(run.text, run.style, run.style.size);
      line.width += static_cast<float>(t.width);
      line.height = std::max(line.height, static_cast<float>(t.height));
    }
    total += line.height;
  }
  // The block is centered in the box and starts at its top: two lines of 20 around y 100 begin at
  // 120, with bottoms at 100 and 80. Nothing is wrapped or clipped, so a larger text spills out
  // evenly. Rounding keeps glyphs on whole pixels, as linear filtering would blur them otherwise.
  float top = std::round(box.center().y + total / 2);
  for (const Line& line : lines) {
    float x = std::round(box.center().x - line.width / 2);
    for (const MarkupRun& run : line.runs) {
      const TextTexture& t = texts_.Get(run.text, run.style, run.style.size);
      const float w = static_cast<float>(t.width);
      const float bottom = top - line.height;
      const Color c = run.style.color;
      // Runs stand on the line's bottom edge, so a smaller run leaves its gap above.
      Quad({Vec2{x, bottom}, Vec2{x, bottom + t.height}, Vec2{x + w, bottom + t.height},
            Vec2{x + w, bottom}},
           {c.r, c.g, c.b, c.a * color.a}, t.texture);
      x += w;
    }
    top -= line.height;
  }
}

void UiPass::DrawCaret(const InputField& field, Frame& frame) {
  if (!frame.caretOn) return;
  const Text* text = field.textComponent.get();
  const RectTransform* rect = text ? text->rectTransform() : field.GetComponent<RectTransform>();
  if (!rect) return;
  const Rect box = rect->worldRect();
  const int size = PixelSize(text ? text->fontSize : 14, frame.scale);
  float x = box.center().x;
  if (text && !field.text().empty()) {
    const TextTexture& t = texts_.Get(text->visibleText(), MarkupStyle{}, size);
    // The text is centered, so its end lies half its width right of the center: center 200 and
    // width 60 give 230. In an empty field the caret stays at the center.
    x += static_cast<float>(t.width) / 2;
  }
  const float h = static_cast<float>(texts_.LineHeight(size));
  const Color color = text ? text->color : Color{0, 0, 0, 1};
  Rectangle({x + 1, box.center().y - h / 2, std::max(1.0f, frame.scale * 1.5f), h},
            {color.r, color.g, color.b, 1});
}

void UiPass::DrawDropdownList(const Dropdown& dropdown, float scale) {
  const std::vector<Rect> entries = DropdownEntries(dropdown);
  const int size = PixelSize(dropdown.captionText ? dropdown.captionText->fontSize : 14, scale);
  for (size_t i = 0; i < entries.size(); ++i) {
    // A value outside the options highlights no entry.
    const bool chosen = static_cast<int>(i) == dropdown.value();
    Rectangle(entries[i], chosen ? kListChosen : kListBackground);
    // A line one pixel high along the bottom edge separates the entries; it is drawn after the
    // background, which would otherwise hide it.
    Rectangle({entries[i].x, entries[i].y, entries[i].width, 1}, {0.6f, 0.6f, 0.6f, 1});
    // Rich text is off, so markup in an option is shown literally.
    DrawMarkup(dropdown.options()[i].text, false, kListText, size, entries[i]);
  }
}

}  // namespace engine::window
