#pragma once
// Small owners of OpenGL objects: a linked shader program with its uniforms by name, a vertex
// buffer of triangles, and the off-screen frame the world is drawn into before the full-screen
// pass. Each is made and destroyed with a current context.
#include <map>
#include <string>

#include "engine/core/Math.h"
#include "engine/window/internal/Geometry.h"
#include "engine/window/internal/Gl.h"

namespace engine::window {

class Program {
 public:
  // Throws std::runtime_error with the compiler's log when the sources do not build.
  Program(const char* name, const char* vertexSource, const char* fragmentSource);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void Use() const { glUseProgram(id_); }
  GLint Uniform(const char* name);
  void Set(const char* name, float value) { glUniform1f(Uniform(name), value); }
  void Set(const char* name, int value) { glUniform1i(Uniform(name), value); }
  void Set(const char* name, Vec2 value) { glUniform2f(Uniform(name), value.x, value.y); }
  void Set(const char* name, Vec3 value) { glUniform3f(Uniform(name), value.x, value.y, value.z); }
  void Set(const char* name, Vec4 value);
  void Set(const char* name, const Mat4& value);

 private:
  GLuint id_ = 0;
  std::map<std::string, GLint, std::less<>> uniforms_;
};

// Triangles (position 0, normal 1, uv 2) in a vertex array.
class MeshBuffer {
 public:
  explicit MeshBuffer(const Triangles& triangles);
  ~MeshBuffer();
  MeshBuffer(const MeshBuffer&) = delete;
  MeshBuffer& operator=(const MeshBuffer&) = delete;

  void Draw() const;
  bool empty() const { return count_ == 0; }

 private:
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  GLsizei count_ = 0;
};

// A colour texture with a depth buffer, resized on demand.
class OffscreenFrame {
 public:
  OffscreenFrame() = default;
  ~OffscreenFrame();
  OffscreenFrame(const OffscreenFrame&) = delete;
  OffscreenFrame& operator=(const OffscreenFrame&) = delete;
  // Binds it for drawing at this size; false when the driver cannot make it.
  bool Bind(int width, int height);
  GLuint texture() const { return texture_; }
  GLuint framebuffer() const { return framebuffer_; }
  void Release();

 private:
  GLuint framebuffer_ = 0;
  GLuint texture_ = 0;
  GLuint depth_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// An empty vertex array, for passes that make their vertices in the shader.
class EmptyVertexArray {
 public:
  EmptyVertexArray() { glGenVertexArrays(1, &id_); }
  ~EmptyVertexArray() { glDeleteVertexArrays(1, &id_); }
  EmptyVertexArray(const EmptyVertexArray&) = delete;
  EmptyVertexArray& operator=(const EmptyVertexArray&) = delete;
  void Bind() const { glBindVertexArray(id_); }

 private:
  GLuint id_ = 0;
};

}  // namespace engine::window
