// WebGL 2 for the OpenGL renderer.
//
// The renderer looks its entry points up by name. Emscripten's own lookup
// would link every GL function it knows into the program; this table holds
// exactly the renderer's, taken from the renderer's own list, so the page
// carries no more than it draws with. WebGL has no buffer mapping for the
// renderer's streaming (Emscripten maps only whole invalidated buffers):
// glMapBufferRange answers "no mapping" here, and the renderer then writes
// its lists with glBufferSubData, its path for a map that fails.
#include "shell/platform/web/web_gl.h"

#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

// The two mapping calls are declared, and put in the table, under names of
// this file's own, which answer "no mapping".
#define GL_GLEXT_PROTOTYPES 1
#define glMapBufferRange web_gl_no_map_buffer_range
#define glUnmapBuffer web_gl_no_unmap_buffer
#include <cstring>

#include "shell/platform/gfx2d.h"
#include "shell/platform/gl/gl_renderer_state.h"

extern "C" void* APIENTRY web_gl_no_map_buffer_range(GLenum, GLintptr, GLsizeiptr, GLbitfield) {
  return nullptr;
}
extern "C" GLboolean APIENTRY web_gl_no_unmap_buffer(GLenum) {
  return GL_TRUE;
}

struct GlEntry {
  const char* name;
  void* address;
};

// The renderer's list, each entry point under its GL name: the row for
// MapBufferRange holds "glMapBufferRange" and this file's stand-in.
#define GL_TABLE_ROW(type, name) {"gl" #name, reinterpret_cast<void*>(&gl##name)},
static const GlEntry GL_TABLE[] = {
    GL_ENTRY_POINTS(GL_TABLE_ROW){"glClearDepthf", reinterpret_cast<void*>(&glClearDepthf)},
};
#undef GL_TABLE_ROW

void* web_gl_lookup(const char* name) {
  for (const GlEntry& e : GL_TABLE) {
    if (std::strcmp(e.name, name) == 0) return e.address;
  }
  return nullptr;
}

intptr_t web_gl_context_create(const char* target, bool stencil) {
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.alpha = EM_FALSE;
  a.depth = EM_TRUE;
  a.stencil = stencil ? EM_TRUE : EM_FALSE;
  a.antialias = EM_FALSE;
  a.premultipliedAlpha = EM_FALSE;
  a.preserveDrawingBuffer = EM_FALSE;
  a.majorVersion = 2;
  a.minorVersion = 0;
  a.enableExtensionsByDefault = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(target, &a);
  if (context <= 0) return 0;
  if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    emscripten_webgl_destroy_context(context);
    return 0;
  }
  return (intptr_t)context;
}

void web_gl_context_destroy(intptr_t context) {
  if (context > 0) emscripten_webgl_destroy_context((EMSCRIPTEN_WEBGL_CONTEXT_HANDLE)context);
}

// The start-up failures in WebGL 2's words, for both of its hosts (the
// seam's platform_gfx_unavailable_text and platform_no_device_text).
const char* platform_gfx_unavailable_text() {
  return "WebGL 2 is not available.";
}
const char* platform_no_device_text() {
  return "Could not create a WebGL 2 device.";
}
