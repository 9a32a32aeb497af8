// OpenGL renderer: the seam's graphics services that are plain OpenGL,
// whoever owns the context.
//
// What it is: the 2D path of the shell drawn with one small program. It
// gives what the Direct3D 9 state of begin_frame and set_blend gives: the
// atlas texel times the vertex colour for colour and alpha (the vertex
// colour alone when there is no atlas), alpha or additive blending with
// source alpha, linear filtering without mipmaps, clamped addressing, no
// depth test, no culling; viewports and the clear over the viewport; each
// batch drawn from one streamed vertex buffer. Vertices arrive in
// back-buffer pixels with Direct3D 9's pixel centres (whole coordinates),
// shifted by -0.5 by the shell; the vertex shader adds the 0.5 back, since
// GL's pixel centres lie on the halves, so that both backends light the same
// pixels.
// Limits: OpenGL 3.3 core or OpenGL ES 3.0; the shader text is the same for
// both but for its version line. The "device" has no states of its own: the
// context's owner reports it always usable. The 3D services of the seam
// (shell/render3d.h) are the other half of this renderer, in
// gl_renderer3d.cpp; both share the one state record of gl_renderer_state.h.
// Dependencies: the OpenGL headers (GL/glcorearb.h) only; the entry points
// come through the lookup the context's owner passes in, so the same object
// serves a GLX, EGL or any other context and links to no GL library.
#include "shell/platform/gl/gl_renderer.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "shell/platform.h"
#include "shell/platform/gl/gl_renderer_state.h"
#include "shell/renderer.h"

GlRenderer gl;

// Positions come in Direct3D 9's convention: pixel centres on whole numbers.
// The colour comes as the bytes of 0xAARRGGBB, B first.
const char* const GL_VERTEX_SHADER_BODY =
    "layout(location = 0) in vec4 a_position;\n"
    "layout(location = 1) in vec4 a_color;\n"
    "layout(location = 2) in vec2 a_uv;\n"
    "uniform vec4 u_viewport;\n"
    "out vec4 v_color;\n"
    "out vec2 v_uv;\n"
    "void main() {\n"
    "  vec2 p = a_position.xy + 0.5;\n"
    "  gl_Position = vec4((p.x - u_viewport.x) / u_viewport.z * 2.0 - 1.0,\n"
    "                     1.0 - (p.y - u_viewport.y) / u_viewport.w * 2.0,\n"
    "                     a_position.z * 2.0 - 1.0, 1.0);\n"
    "  v_color = a_color.bgra;\n"
    "  v_uv = a_uv;\n"
    "}\n";

const char* const GL_FRAGMENT_SHADER_BODY =
    "precision highp float;\n"
    "uniform sampler2D u_atlas;\n"
    "uniform int u_textured;\n"
    "in vec4 v_color;\n"
    "in vec2 v_uv;\n"
    "out vec4 frag_color;\n"
    "void main() {\n"
    "  vec4 texel = u_textured != 0 ? texture(u_atlas, v_uv) : vec4(1.0);\n"
    "  frag_color = texel * v_color;\n"
    "}\n";

static GLuint compile_shader(GLenum stage, const char* body) {
  const char* parts[2] = {gl.es ? "#version 300 es\n" : "#version 330 core\n", body};
  const GLuint shader = gl.CreateShader(stage);
  gl.ShaderSource(shader, 2, parts, nullptr);
  gl.CompileShader(shader);
  GLint ok = GL_FALSE;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[400] = {};
    gl.GetShaderInfoLog(shader, (GLsizei)sizeof log, nullptr, log);
    std::snprintf(gl.error, sizeof gl.error, "%s shader does not compile: %s",
                  stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint gl_build_program(const char* vertex_body, const char* fragment_body) {
  const GLuint vs = compile_shader(GL_VERTEX_SHADER, vertex_body);
  if (vs == 0) return 0;
  const GLuint fs = compile_shader(GL_FRAGMENT_SHADER, fragment_body);
  if (fs == 0) {
    gl.DeleteShader(vs);
    return 0;
  }
  GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  gl.LinkProgram(program);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = GL_FALSE;
  gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[400] = {};
    gl.GetProgramInfoLog(program, (GLsizei)sizeof log, nullptr, log);
    std::snprintf(gl.error, sizeof gl.error, "program does not link: %s", log);
    gl.DeleteProgram(program);
    return 0;
  }
  return program;
}

static bool build_program() {
  gl.program = gl_build_program(GL_VERTEX_SHADER_BODY, GL_FRAGMENT_SHADER_BODY);
  if (gl.program == 0) return false;
  gl.u_viewport = gl.GetUniformLocation(gl.program, "u_viewport");
  gl.u_textured = gl.GetUniformLocation(gl.program, "u_textured");
  gl.u_atlas = gl.GetUniformLocation(gl.program, "u_atlas");
  return true;
}

// The vertex array describes the 28-byte Vertex: x, y, z, rhw as floats, the
// colour as four normalised bytes, u and v as floats.
static void build_stream() {
  gl.GenVertexArrays(1, &gl.vertex_array);
  gl.BindVertexArray(gl.vertex_array);
  gl.GenBuffers(1, &gl.stream_buffer);
  gl.BindBuffer(GL_ARRAY_BUFFER, gl.stream_buffer);
  gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)GL_STREAM_VERTICES * (GLsizeiptr)sizeof(Vertex),
                nullptr, GL_STREAM_DRAW);
  gl.stream_next = 0;
  const GLsizei stride = (GLsizei)sizeof(Vertex);
  gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(Vertex, x));
  gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                         (const void*)offsetof(Vertex, color));
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(Vertex, u));
  gl.EnableVertexAttribArray(0);
  gl.EnableVertexAttribArray(1);
  gl.EnableVertexAttribArray(2);
}

bool gl_renderer_init(GlProcLookup lookup, bool es) {
  // Everything but the atlas's memory (and the read scratch after it),
  // which a restore uploads again.
  std::memset(&gl, 0, offsetof(GlRenderer, staging));
  gl.es = es;
#define GL_LOAD(type, name)                                                                \
  gl.name = reinterpret_cast<type>(lookup("gl" #name));                                    \
  if (gl.name == nullptr) {                                                                \
    std::snprintf(gl.error, sizeof gl.error, "OpenGL entry point gl%s is missing", #name); \
    return false;                                                                          \
  }
  GL_ENTRY_POINTS(GL_LOAD)
#undef GL_LOAD
  if (es) {
    gl.ClearDepthf = reinterpret_cast<PFNGLCLEARDEPTHFPROC>(lookup("glClearDepthf"));
  } else {
    gl.ClearDepth = reinterpret_cast<PFNGLCLEARDEPTHPROC>(lookup("glClearDepth"));
  }
  if (gl.ClearDepth == nullptr && gl.ClearDepthf == nullptr) {
    std::snprintf(gl.error, sizeof gl.error, "OpenGL entry point for the depth clear is missing");
    return false;
  }
  if (!build_program()) return false;
  build_stream();
  if (!gl_renderer3d_init()) return false;
  gl.Disable(GL_DITHER);
  gl.depth_writes = true;
  gl.ready = true;
  return true;
}

bool gl_renderer_restore(GlProcLookup lookup) {
  const bool had_atlas = gl.texture != 0;
  const bool es = gl.es;
  // The lost context took every object with it: init forgets the names
  // (meshes included) rather than deleting them.
  if (!gl_renderer_init(lookup, es)) return false;
  if (had_atlas) {
    if (!platform_texture_create()) return false;
    platform_texture_unlock();
  }
  return gl_renderer3d_restore_meshes();
}

void gl_renderer_shutdown() {
  if (!gl.ready) return;
  gl_renderer3d_shutdown();
  gl_offscreen_release();
  if (gl.texture != 0) gl.DeleteTextures(1, &gl.texture);
  gl.DeleteBuffers(1, &gl.stream_buffer);
  gl.DeleteVertexArrays(1, &gl.vertex_array);
  gl.DeleteProgram(gl.program);
  gl.texture = 0;
  gl.ready = false;
}

const char* gl_renderer_error() {
  return gl.error;
}

const char* gl_renderer_version() {
  if (gl.GetString == nullptr) return "";
  const GLubyte* v = gl.GetString(GL_VERSION);
  return v != nullptr ? reinterpret_cast<const char*>(v) : "";
}

void gl_renderer_set_target_size(int w, int h) {
  gl.target_w = w;
  gl.target_h = h;
}

void gl_finish() {
  if (gl.ready) gl.Finish();
}

void gl_renderer_skip_draws(bool skip) {
  gl.skip_draws = skip;
}

// ---------------------------------------------------------------------------
// Offscreen target.

bool gl_offscreen_create(int w, int h, bool depth_16) {
  if (!gl.ready) return false;
  gl_offscreen_release();
  gl.GenFramebuffers(1, &gl.framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
  gl.GenRenderbuffers(1, &gl.color_buffer);
  gl.BindRenderbuffer(GL_RENDERBUFFER, gl.color_buffer);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                             gl.color_buffer);
  gl.GenRenderbuffers(1, &gl.depth_buffer);
  gl.BindRenderbuffer(GL_RENDERBUFFER, gl.depth_buffer);
  gl.RenderbufferStorage(GL_RENDERBUFFER, depth_16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8, w,
                         h);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER,
                             depth_16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                             GL_RENDERBUFFER, gl.depth_buffer);
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    std::snprintf(gl.error, sizeof gl.error, "the %d x %d framebuffer is not complete", w, h);
    gl_offscreen_release();
    return false;
  }
  gl_renderer_set_target_size(w, h);
  return true;
}

void gl_offscreen_release() {
  if (gl.framebuffer == 0) return;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.DeleteFramebuffers(1, &gl.framebuffer);
  gl.DeleteRenderbuffers(1, &gl.color_buffer);
  gl.DeleteRenderbuffers(1, &gl.depth_buffer);
  gl.framebuffer = 0;
  gl.color_buffer = 0;
  gl.depth_buffer = 0;
}

// RGBA is the one read format every context offers; the rows are read in
// pieces that fit the read memory and turned top row first.
void gl_read_pixels_rgb(int w, int h, uint8_t* rgb) {
  if (!gl.ready || w <= 0 || h <= 0) return;
  const int rows_per_read = GL_READBACK_BYTES / (w * 4) > 0 ? GL_READBACK_BYTES / (w * 4) : 1;
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  for (int top = 0; top < h; top += rows_per_read) {
    const int rows = h - top < rows_per_read ? h - top : rows_per_read;
    // GL rows count from the bottom: these are the rows top .. top + rows - 1.
    gl.ReadPixels(0, h - top - rows, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, gl.readback);
    for (int r = 0; r < rows; ++r) {
      const uint8_t* src = gl.readback + (size_t)(rows - 1 - r) * (size_t)w * 4;
      uint8_t* dst = rgb + (size_t)(top + r) * (size_t)w * 3;
      for (int x = 0; x < w; ++x) {
        dst[3 * x + 0] = src[4 * x + 0];
        dst[3 * x + 1] = src[4 * x + 1];
        dst[3 * x + 2] = src[4 * x + 2];
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The seam: frame bracket.

void platform_begin_scene() {}
void platform_end_scene() {}

// Direct3D 9 viewports have their origin at the top left, GL's at the bottom
// left. The scissor follows the viewport, so the clear covers the viewport
// only (as Direct3D 9's Clear does) and nothing is drawn outside it.
void platform_set_viewport(int x, int y, int w, int h) {
  if (!gl.ready) return;
  gl.view_x = x;
  gl.view_y = y;
  gl.view_w = w;
  gl.view_h = h;
  const int gl_y = gl.target_h - (y + h);
  gl.Viewport(x, gl_y, w, h);
  gl.Scissor(x, gl_y, w, h);
  gl.Enable(GL_SCISSOR_TEST);
}

void platform_clear(Color color, float depth, uint32_t stencil) {
  if (!gl.ready) return;
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.DepthMask(GL_TRUE);
  gl.StencilMask(0xFFu);
  gl.ClearColor((float)((color >> 16) & 0xFFu) / 255.0f, (float)((color >> 8) & 0xFFu) / 255.0f,
                (float)(color & 0xFFu) / 255.0f, (float)((color >> 24) & 0xFFu) / 255.0f);
  if (gl.ClearDepthf != nullptr) {
    gl.ClearDepthf(depth);
  } else {
    gl.ClearDepth((double)depth);
  }
  gl.ClearStencil((GLint)stencil);
  if (!gl.skip_draws) gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  gl.DepthMask(gl.depth_writes ? GL_TRUE : GL_FALSE);
}

// ---------------------------------------------------------------------------
// The seam: the atlas texture.

// Linear filtering, one level, clamped at the edges. The texel bytes are
// B, G, R, A (0xAARRGGBB in memory); OpenGL ES has no BGRA upload, so the
// bytes go up as RGBA and the texture swaps red and blue when sampled (or,
// where there is no swizzle, the upload swaps them).
static void set_sampler_state() {
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

static void swap_red_blue(uint8_t* texels) {
  for (int i = 0; i < GL_ATLAS_BYTES; i += 4) {
    const uint8_t b = texels[i];
    texels[i] = texels[i + 2];
    texels[i + 2] = b;
  }
}

bool platform_texture_create() {
  if (!gl.ready) return false;
  gl.GenTextures(1, &gl.texture);
  if (gl.texture == 0) return false;
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, gl.texture);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ATLAS_SIZE, ATLAS_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  set_sampler_state();
  if (gl.GetError() != GL_NO_ERROR) {
    gl.DeleteTextures(1, &gl.texture);
    gl.texture = 0;
    return false;
  }
  // WebGL has no swizzle ("OpenGL ES 3.0 (WebGL 2.0 ...)"): there the bytes
  // are swapped on their way up.
  const char* version = gl_renderer_version();
  gl.swap_red_blue = version != nullptr && std::strstr(version, "(WebGL") != nullptr;
  if (!gl.swap_red_blue) {
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
    if (gl.GetError() != GL_NO_ERROR) {
      gl.DeleteTextures(1, &gl.texture);
      gl.texture = 0;
      return false;
    }
  }
  return true;
}

uint8_t* platform_texture_lock(int* pitch) {
  if (!gl.ready || gl.texture == 0) return nullptr;
  *pitch = ATLAS_SIZE * 4;
  return gl.staging;
}

void platform_texture_unlock() {
  if (!gl.ready || gl.texture == 0) return;
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, gl.texture);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (gl.swap_red_blue) swap_red_blue(gl.staging);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, ATLAS_SIZE, ATLAS_SIZE, GL_RGBA, GL_UNSIGNED_BYTE,
                   gl.staging);
  // The memory stays the atlas as it was drawn.
  if (gl.swap_red_blue) swap_red_blue(gl.staging);
}

void platform_texture_release() {
  if (!gl.ready || gl.texture == 0) return;
  gl.DeleteTextures(1, &gl.texture);
  gl.texture = 0;
}

// ---------------------------------------------------------------------------
// The seam: 2D state, blending, drawing.

static void bind_2d_pipeline() {
  gl.UseProgram(gl.program);
  gl.BindVertexArray(gl.vertex_array);
  gl.BindBuffer(GL_ARRAY_BUFFER, gl.stream_buffer);
}

void platform_set_2d_state(bool with_texture) {
  if (!gl.ready) return;
  bind_2d_pipeline();
  const bool textured = with_texture && gl.texture != 0;
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, textured ? gl.texture : 0);
  if (textured) set_sampler_state();
  gl.Uniform1i(gl.u_atlas, 0);
  gl.Uniform1i(gl.u_textured, textured ? 1 : 0);
  // The 3D half's switches as Direct3D 9's 2D state leaves them: no
  // lighting, no fog, stage 0 modulating the atlas when there is one.
  gl.d3.lighting = false;
  gl.d3.fog = false;
  gl.d3.textured = textured;
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_DITHER);
  gl.Enable(GL_BLEND);
  gl.BlendEquation(GL_FUNC_ADD);
}

// One factor pair for colour and alpha alike, as Direct3D 9's SRCBLEND and
// DESTBLEND have it.
void platform_set_blend(int mode) {
  if (!gl.ready) return;
  gl.BlendFunc(GL_SRC_ALPHA, mode == BLEND_ADDITIVE ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

// Each list goes into the next free range of the stream buffer, written
// without waiting for draws still reading earlier ranges; when the buffer is
// full it is replaced by fresh storage and filled from the start again.
void platform_draw_triangles(const Vertex* vertices, int count) {
  if (!gl.ready || count <= 0) return;
  bind_2d_pipeline();
  gl.Uniform4f(gl.u_viewport, (float)gl.view_x, (float)gl.view_y, (float)gl.view_w,
               (float)gl.view_h);
  const GLsizeiptr vertex_size = (GLsizeiptr)sizeof(Vertex);
  while (count > 0) {
    const int n = count < GL_STREAM_VERTICES ? count : GL_STREAM_VERTICES;
    if (gl.stream_next + n > GL_STREAM_VERTICES) {
      gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)GL_STREAM_VERTICES * vertex_size, nullptr,
                    GL_STREAM_DRAW);
      gl.stream_next = 0;
    }
    const GLintptr offset = (GLintptr)gl.stream_next * vertex_size;
    const GLsizeiptr bytes = (GLsizeiptr)n * vertex_size;
    void* dst = gl.MapBufferRange(
        GL_ARRAY_BUFFER, offset, bytes,
        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (dst != nullptr) {
      std::memcpy(dst, vertices, (size_t)bytes);
      gl.UnmapBuffer(GL_ARRAY_BUFFER);
    } else {
      gl.BufferSubData(GL_ARRAY_BUFFER, offset, bytes, vertices);
    }
    if (!gl.skip_draws) gl.DrawArrays(GL_TRIANGLES, gl.stream_next, n);
    gl.stream_next += n;
    vertices += n;
    count -= n;
  }
}
