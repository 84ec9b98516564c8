/*
 * Wraps OpenGL objects so that their lifetime follows C++ objects: shader programs, vertex buffers
 * and an offscreen render target. Program compiles and links in its constructor and throws with
 * the driver's log on failure; MeshBuffer uploads its triangles once and then only draws them.
 * OffscreenFrame creates its target on the first Bind and rebuilds it when the size changes.
 * Constructors, calls and destructors all issue OpenGL calls, so they need the context to be
 * current.
 */
#include "engine/window/internal/GlObjects.h"

#include <fmt/format.h>

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

namespace engine::window {

namespace {

std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
          : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // At least one character, so the buffer is not empty when the driver reports no log.
  std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
  program ? glGetProgramInfoLog(object, length, nullptr, log.data())
          : glGetShaderInfoLog(object, length, nullptr, log.data());
  return log;
}

GLuint Compile(const char* name, GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  // The log belongs to the shader object, so it is read before the object is deleted.
  const std::string log = InfoLog(shader, false);
  glDeleteShader(shader);
  throw std::runtime_error(fmt::format("shader '{}' ({}) does not compile: {}", name,
                                       kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
}

}  // namespace

Program::Program(const char* name, const char* vertexSource, const char* fragmentSource) {
  const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
  GLuint fs = 0;
  try {
    fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the vertex shader that did compile
    // is released by hand.
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are only marked for deletion here; OpenGL frees them when the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (ok) return;
  const std::string log = InfoLog(id_, true);
  // The same holds for a failed link: nothing else would delete the program once this constructor
  // throws.
  glDeleteProgram(id_);
  throw std::runtime_error(fmt::format("shader '{}' does not link: {}", name, log));
}

Program::~Program() {
  glDeleteProgram(id_);
}

GLint Program::Uniform(const char* name) {
  auto it = uniforms_.find(name);
  // Looks the location up once per name. A name the program does not use gives -1, which is cached
  // as well, and OpenGL ignores a set to location -1.
  if (it == uniforms_.end()) it = uniforms_.emplace(name, glGetUniformLocation(id_, name)).first;
  return it->second;
}

void Program::Set(const char* name, Vec4 value) {
  // glUniform calls act on the program in use, so this program must be made current before Set.
  glUniform4f(Uniform(name), value.x, value.y, value.z, value.w);
}

void Program::Set(const char* name, const Mat4& value) {
  // GL_FALSE means no transpose: glm stores matrices by column, as OpenGL expects.
  glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(value));
}

MeshBuffer::MeshBuffer(const Triangles& triangles)
    : count_(static_cast<GLsizei>(triangles.size())) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  // The vertex array records the attribute layout and the buffer it reads from, so Draw only has
  // to bind the array. Attributes 0, 1 and 2 are position, normal and uv; shaders drawing this
  // buffer must use those locations.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(Vertex)),
               triangles.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glBindVertexArray(0);
}

MeshBuffer::~MeshBuffer() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void MeshBuffer::Draw() const {
  if (count_ == 0) return;
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, count_);
}

OffscreenFrame::~OffscreenFrame() {
  Release();
}

void OffscreenFrame::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  // Zeroed names make a second Release do nothing and force the next Bind to build anew.
  framebuffer_ = texture_ = depth_ = 0;
  width_ = height_ = 0;
}

bool OffscreenFrame::Bind(int width, int height) {
  // At an unchanged size the existing target is reused; its old contents stay until the caller
  // clears or overdraws them.
  if (framebuffer_ && width == width_ && height == height_) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
  }
  Release();
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // No pixel data is passed: this only reserves storage.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  width_ = width;
  height_ = height;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
  // An incomplete target is unbound and released, leaving the default framebuffer bound. The size
  // is back to 0, so the next Bind tries again from scratch.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  Release();
  return false;
}

}  // namespace engine::window
