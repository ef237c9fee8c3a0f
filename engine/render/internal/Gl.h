#pragma once
// The OpenGL API the renderer draws with. On the desktop libepoxy loads it (3.3 core or
// ES 3.0); in the browser it is WebGL 2, which is OpenGL ES 3.0, declared by emscripten's
// own headers. The shaders are written for both.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
