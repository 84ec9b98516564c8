#pragma once
// OpenGL 3.3 core, as the system's GL library exports it. Only this library's sources include
// this header.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
