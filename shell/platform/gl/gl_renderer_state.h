// The OpenGL renderer's one state record, shared by its two halves: the 2D
// path (gl_renderer.cpp) and the 3D services (gl_renderer3d.cpp). Private to
// the renderer; everyone else goes through gl_renderer.h and the seam.
#pragma once

#include <GL/glcorearb.h>

#include <cstdint>
#include <vector>

#include "shell/render3d.h"
#include "shell/renderer.h"

// Every entry point the renderer calls, loaded by name ("gl" + name).
#define GL_ENTRY_POINTS(X)                                     \
  X(PFNGLGETSTRINGPROC, GetString)                             \
  X(PFNGLGETERRORPROC, GetError)                               \
  X(PFNGLENABLEPROC, Enable)                                   \
  X(PFNGLDISABLEPROC, Disable)                                 \
  X(PFNGLVIEWPORTPROC, Viewport)                               \
  X(PFNGLSCISSORPROC, Scissor)                                 \
  X(PFNGLCLEARCOLORPROC, ClearColor)                           \
  X(PFNGLCLEARSTENCILPROC, ClearStencil)                       \
  X(PFNGLCLEARPROC, Clear)                                     \
  X(PFNGLCOLORMASKPROC, ColorMask)                             \
  X(PFNGLDEPTHMASKPROC, DepthMask)                             \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                             \
  X(PFNGLCULLFACEPROC, CullFace)                               \
  X(PFNGLFRONTFACEPROC, FrontFace)                             \
  X(PFNGLSTENCILMASKPROC, StencilMask)                         \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                             \
  X(PFNGLBLENDEQUATIONPROC, BlendEquation)                     \
  X(PFNGLGENTEXTURESPROC, GenTextures)                         \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                   \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                         \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                     \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                           \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                     \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                     \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                         \
  X(PFNGLCREATESHADERPROC, CreateShader)                       \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                       \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                     \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                         \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)               \
  X(PFNGLDELETESHADERPROC, DeleteShader)                       \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                     \
  X(PFNGLATTACHSHADERPROC, AttachShader)                       \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                         \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                       \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)             \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                     \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                           \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)           \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                             \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                             \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                             \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                             \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                           \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)               \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)               \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                 \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                 \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)           \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                           \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                           \
  X(PFNGLBUFFERDATAPROC, BufferData)                           \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                     \
  X(PFNGLMAPBUFFERRANGEPROC, MapBufferRange)                   \
  X(PFNGLUNMAPBUFFERPROC, UnmapBuffer)                         \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                     \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)         \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                           \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                       \
  X(PFNGLREADPIXELSPROC, ReadPixels)                           \
  X(PFNGLFINISHPROC, Finish)                                   \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                 \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                 \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)           \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer) \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)   \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)               \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)               \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)         \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)

// The 2D stream buffer holds one full batch; a batch never sends more, and
// a longer list is drawn in pieces of whole triangles.
const int GL_STREAM_VERTICES = BATCH_CAPACITY;
static_assert(GL_STREAM_VERTICES % 3 == 0, "the stream buffer holds whole triangles");
const int GL_ATLAS_BYTES = ATLAS_SIZE * ATLAS_SIZE * 4;
const int GL_READBACK_BYTES = GL_ATLAS_BYTES;

// The 3D stream buffers: room for a frame's lists from memory (the flight
// game sends at most 4770 world vertices and 12 mesh vertices a frame);
// longer lists are drawn in pieces of whole triangles.
const int GL_WORLD_STREAM_VERTICES = 6144;
const int GL_MESH_STREAM_VERTICES = 768;
static_assert(GL_WORLD_STREAM_VERTICES % 3 == 0 && GL_MESH_STREAM_VERTICES % 3 == 0,
              "the stream buffers hold whole triangles");
const int GL_MAX_MESHES = 8;

// One static mesh: its vertex array describes its own two buffers.
struct GlMesh {
  GLuint vertex_array;
  GLuint vertices;
  GLuint indices;
  int index_count;
};

// A vertex buffer written front to back, one list after the other, and
// replaced by fresh storage when the next list does not fit.
struct GlStream {
  GLuint vertex_array;
  GLuint buffer;
  int capacity;  // vertices
  int stride;    // bytes
  int next;      // first free vertex
};

// What the 3D services have set, as Direct3D 9 keeps it: the transforms,
// the lighting and fog switches, light 0, the material, and whether the
// atlas modulates the colour. The shader receives it at each draw.
struct Gl3dState {
  GLuint program;
  GLint u_world_view, u_projection, u_normal_matrix, u_pixel_offset;
  GLint u_lighting, u_vertex_colors, u_ambient, u_to_light, u_light_diffuse;
  GLint u_material_diffuse, u_material_ambient, u_material_emissive;
  GLint u_fog, u_fog_range, u_fog_color, u_textured, u_atlas;
  GlStream mesh_stream;   // MeshVertex lists from memory
  GlStream world_stream;  // WorldVertex lists from memory
  GlMesh meshes[GL_MAX_MESHES];
  int mesh_count;

  float world[16], view[16], projection[16];  // row-major, row vectors
  bool lighting;
  bool vertex_colors;
  bool fog;
  bool textured;
  float ambient[4];
  float light_direction[3];
  float light_diffuse[4];
  float fog_start, fog_end;
  float fog_color[4];
  Material3D material;
};

// The renderer's whole state.
struct GlRenderer {
#define GL_MEMBER(type, name) type name;
  GL_ENTRY_POINTS(GL_MEMBER)
#undef GL_MEMBER
  PFNGLCLEARDEPTHPROC ClearDepth;    // desktop OpenGL
  PFNGLCLEARDEPTHFPROC ClearDepthf;  // OpenGL ES
  bool ready;
  bool es;
  GLuint program;
  GLuint vertex_array;
  GLuint stream_buffer;
  int stream_next;  // first free vertex of the stream buffer
  GLint u_viewport;
  GLint u_textured;
  GLint u_atlas;
  GLuint texture;      // the atlas, 0 when it does not exist
  bool swap_red_blue;  // no texture swizzle (WebGL): red and blue swapped on upload
  GLuint framebuffer;
  GLuint color_buffer;
  GLuint depth_buffer;
  int target_w, target_h;
  int view_x, view_y, view_w, view_h;  // the viewport, top-left origin
  bool depth_writes;                   // Direct3D 9's ZWRITEENABLE; clears leave it as it was
  bool skip_draws;                     // clears and draws left out (gl_renderer_skip_draws)
  Gl3dState d3;
  char error[512];
  // The atlas's locked memory (B, G, R, A bytes of each 0xAARRGGBB texel),
  // uploaded on unlock and kept, so that a restore can upload it again.
  uint8_t staging[GL_ATLAS_BYTES];
  // The scratch of pixel reads.
  uint8_t readback[GL_READBACK_BYTES];
};
extern GlRenderer gl;

// Compiles and links a program from two shader bodies (the version line of
// the context's language is put in front). 0 on failure, with the reason in
// gl.error.
GLuint gl_build_program(const char* vertex_body, const char* fragment_body);

// The 3D half's objects: made by gl_renderer_init once the 2D half is
// ready, deleted (meshes included) by gl_renderer_shutdown.
bool gl_renderer3d_init();
void gl_renderer3d_shutdown();
// In a new context after a lost one: every mesh made again from the copy
// kept when it was first made.
bool gl_renderer3d_restore_meshes();
