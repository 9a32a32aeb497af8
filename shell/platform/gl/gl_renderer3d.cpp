// OpenGL renderer, 3D services: what Direct3D 9's fixed-function pipeline
// computes for the flight game's world, as one small program.
//
// What it is: the seam's 3D half (shell/render3d.h). Per vertex, in view
// space (after the world and view transforms), as Direct3D 9 lights and fogs:
//   lit colour = emissive + ambient source x global ambient
//                + diffuse source x light diffuse x max(0, N . -direction),
//   clamped to 0..1, alpha from the diffuse source; the sources are the
//   vertex colour (vertex colours on) or the material's colours (off), the
//   emissive is always the material's; N is the normal through the inverse
//   transpose of world x view, normalised; the light's direction is given in
//   world space and turned by the view;
//   unlit colour = the vertex colour;
//   fog factor f = (end - z) / (end - start), z the view-space depth,
//   interpolated across the triangle like the colour;
// per pixel: the colour (times the atlas texel in the textured transparent
// pass), then rgb = f x colour + (1 - f) x fog colour with f clamped to
// 0..1, alpha unchanged. The factor is linear in z, so clamping it per pixel
// gives each pixel the fog of its own depth; clamped at the vertices
// instead, a long triangle reaching past the fog's end (the sea's far
// squares) would be fogged by its corners and show bands of lighter and
// darker haze along the horizon. Direct3D 9 under Wine fogs the same way.
//
// The matrices arrive row-major with row vectors, left-handed, with depth
// 0..1 (Direct3D's convention). Uploaded as they are, GLSL reads each as its
// transpose, so `M * v` is the row vector v times M. The clip depth z of
// 0..w becomes GL's -w..w with z' = 2z - w in the vertex shader (no
// glClipControl, which OpenGL ES 3.0 lacks), so the near and far planes clip
// where Direct3D clips and the window depth is z / w on both. Direct3D 9's
// pixel centres lie on whole window coordinates, GL's on the halves: every
// vertex moves by half a pixel right and down, as the 2D path's vertices do,
// less a 128th of a pixel, so that a centre exactly on an edge is lit by
// Direct3D's rule (top and left edges in, bottom and right edges out) and
// not by whatever rule the GL rasteriser has for such ties (Mesa's lights a
// centre on the screen's bottom edge and leaves one on its top edge dark).
// Direct3D's front faces are clockwise as seen on the screen; both APIs put
// clip-space +y at the top of the viewport (the viewport is flipped to GL's
// bottom-left origin, and read back top row first), so culling Direct3D's
// counter-clockwise faces is GL's front face clockwise, back faces culled.
// The depth test passes on less-or-equal, Direct3D's default.
//
// Meshes live in their own vertex and index buffers with a vertex array
// each, made once and kept until platform_mesh_release_all or the
// renderer's shutdown: a reset of the "device" (a new window size or a new
// offscreen framebuffer) keeps them, like Direct3D's managed pool. Lists
// from memory go through two stream buffers, one per vertex layout.
//
// Limits: at most GL_MAX_MESHES meshes; one directional light, no specular,
// no range fog, no table fog. A mesh whose indices point past its vertices
// is refused (-1), since GL would read outside the buffer.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "shell/platform.h"
#include "shell/platform/gl/gl_renderer.h"
#include "shell/platform/gl/gl_renderer_state.h"
#include "shell/render3d.h"

// Attribute locations: position, normal, colour (the bytes of 0xAARRGGBB,
// B first), texture coordinate. A layout without a normal or a coordinate
// leaves that attribute off, which reads as zero.
const char* const GL_VERTEX_SHADER_3D_BODY =
    "layout(location = 0) in vec3 a_position;\n"
    "layout(location = 1) in vec3 a_normal;\n"
    "layout(location = 2) in vec4 a_color;\n"
    "layout(location = 3) in vec2 a_uv;\n"
    "uniform mat4 u_world_view;\n"
    "uniform mat4 u_projection;\n"
    "uniform mat3 u_normal_matrix;\n"
    "uniform vec2 u_pixel_offset;\n"
    "uniform int u_lighting;\n"
    "uniform int u_vertex_colors;\n"
    "uniform vec4 u_ambient;\n"
    "uniform vec3 u_to_light;\n"
    "uniform vec4 u_light_diffuse;\n"
    "uniform vec4 u_material_diffuse;\n"
    "uniform vec4 u_material_ambient;\n"
    "uniform vec4 u_material_emissive;\n"
    "uniform int u_fog;\n"
    "uniform vec2 u_fog_range;\n"
    "out vec4 v_color;\n"
    "out vec2 v_uv;\n"
    "out float v_fog;\n"
    "void main() {\n"
    "  vec4 view = u_world_view * vec4(a_position, 1.0);\n"
    "  vec4 clip = u_projection * view;\n"
    "  clip.z = 2.0 * clip.z - clip.w;\n"
    "  clip.xy += u_pixel_offset * clip.w;\n"
    "  gl_Position = clip;\n"
    "  vec4 color = a_color.bgra;\n"
    "  if (u_lighting != 0) {\n"
    "    vec4 diffuse = u_vertex_colors != 0 ? color : u_material_diffuse;\n"
    "    vec4 ambient = u_vertex_colors != 0 ? color : u_material_ambient;\n"
    "    vec3 n = u_normal_matrix * a_normal;\n"
    "    float n2 = dot(n, n);\n"
    "    float lambert = n2 > 0.0 ? max(dot(n * inversesqrt(n2), u_to_light), 0.0) : 0.0;\n"
    "    vec3 lit = u_material_emissive.rgb + ambient.rgb * u_ambient.rgb\n"
    "             + diffuse.rgb * u_light_diffuse.rgb * lambert;\n"
    "    color = clamp(vec4(lit, diffuse.a), 0.0, 1.0);\n"
    "  }\n"
    "  v_color = color;\n"
    "  v_uv = a_uv;\n"
    "  v_fog = u_fog != 0 ? (u_fog_range.x - view.z) * u_fog_range.y : 1.0;\n"
    "}\n";

const char* const GL_FRAGMENT_SHADER_3D_BODY =
    "precision highp float;\n"
    "uniform sampler2D u_atlas;\n"
    "uniform int u_textured;\n"
    "uniform vec4 u_fog_color;\n"
    "in vec4 v_color;\n"
    "in vec2 v_uv;\n"
    "in float v_fog;\n"
    "out vec4 frag_color;\n"
    "void main() {\n"
    "  vec4 color = u_textured != 0 ? texture(u_atlas, v_uv) * v_color : v_color;\n"
    "  frag_color = vec4(mix(u_fog_color.rgb, color.rgb, clamp(v_fog, 0.0, 1.0)), color.a);\n"
    "}\n";

static Gl3dState& d3 = gl.d3;

// ---------------------------------------------------------------------------
// Small arithmetic.

static void color_floats(Color c, float out[4]) {
  out[0] = (float)((c >> 16) & 0xFFu) / 255.0f;
  out[1] = (float)((c >> 8) & 0xFFu) / 255.0f;
  out[2] = (float)(c & 0xFFu) / 255.0f;
  out[3] = (float)((c >> 24) & 0xFFu) / 255.0f;
}

static void identity(float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// out = a x b, row-major.
static void multiply(const float a[16], const float b[16], float out[16]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = sum;
    }
  }
}

// The normals' matrix: the inverse transpose of the upper 3 x 3 of world x
// view (row vectors: n' = n x N). Its scale does not matter, the shader
// normalises; a singular matrix (a ring drawn with zero axes) keeps the
// matrix itself.
static void normal_matrix(const float wv[16], float out[9]) {
  float a[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) a[r][c] = wv[r * 4 + c];
  }
  // Cofactors: the inverse transpose is the cofactor matrix over the
  // determinant.
  float cof[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      cof[r][c] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
    }
  }
  const float det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out[r * 3 + c] = std::fabs(det) > 1e-30f ? cof[r][c] / det : a[r][c];
    }
  }
}

// ---------------------------------------------------------------------------
// Objects.

static bool build_3d_program() {
  d3.program = gl_build_program(GL_VERTEX_SHADER_3D_BODY, GL_FRAGMENT_SHADER_3D_BODY);
  if (d3.program == 0) return false;
  const GLuint p = d3.program;
  d3.u_world_view = gl.GetUniformLocation(p, "u_world_view");
  d3.u_projection = gl.GetUniformLocation(p, "u_projection");
  d3.u_normal_matrix = gl.GetUniformLocation(p, "u_normal_matrix");
  d3.u_pixel_offset = gl.GetUniformLocation(p, "u_pixel_offset");
  d3.u_lighting = gl.GetUniformLocation(p, "u_lighting");
  d3.u_vertex_colors = gl.GetUniformLocation(p, "u_vertex_colors");
  d3.u_ambient = gl.GetUniformLocation(p, "u_ambient");
  d3.u_to_light = gl.GetUniformLocation(p, "u_to_light");
  d3.u_light_diffuse = gl.GetUniformLocation(p, "u_light_diffuse");
  d3.u_material_diffuse = gl.GetUniformLocation(p, "u_material_diffuse");
  d3.u_material_ambient = gl.GetUniformLocation(p, "u_material_ambient");
  d3.u_material_emissive = gl.GetUniformLocation(p, "u_material_emissive");
  d3.u_fog = gl.GetUniformLocation(p, "u_fog");
  d3.u_fog_range = gl.GetUniformLocation(p, "u_fog_range");
  d3.u_fog_color = gl.GetUniformLocation(p, "u_fog_color");
  d3.u_textured = gl.GetUniformLocation(p, "u_textured");
  d3.u_atlas = gl.GetUniformLocation(p, "u_atlas");
  return true;
}

// MeshVertex: position, normal, colour.
static void describe_mesh_vertex() {
  const GLsizei stride = (GLsizei)sizeof(MeshVertex);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(MeshVertex, x));
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(MeshVertex, nx));
  gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                         (const void*)offsetof(MeshVertex, color));
  gl.EnableVertexAttribArray(0);
  gl.EnableVertexAttribArray(1);
  gl.EnableVertexAttribArray(2);
}

// WorldVertex: position, colour, texture coordinate.
static void describe_world_vertex() {
  const GLsizei stride = (GLsizei)sizeof(WorldVertex);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(WorldVertex, x));
  gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                         (const void*)offsetof(WorldVertex, color));
  gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, (const void*)offsetof(WorldVertex, u));
  gl.EnableVertexAttribArray(0);
  gl.EnableVertexAttribArray(2);
  gl.EnableVertexAttribArray(3);
}

static void build_stream(GlStream& s, int capacity, int stride, void (*describe)()) {
  s.capacity = capacity;
  s.stride = stride;
  s.next = 0;
  gl.GenVertexArrays(1, &s.vertex_array);
  gl.BindVertexArray(s.vertex_array);
  gl.GenBuffers(1, &s.buffer);
  gl.BindBuffer(GL_ARRAY_BUFFER, s.buffer);
  gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)capacity * stride, nullptr, GL_STREAM_DRAW);
  describe();
  gl.BindVertexArray(0);
}

static void delete_stream(GlStream& s) {
  if (s.vertex_array != 0) gl.DeleteVertexArrays(1, &s.vertex_array);
  if (s.buffer != 0) gl.DeleteBuffers(1, &s.buffer);
  s.vertex_array = 0;
  s.buffer = 0;
}

bool gl_renderer3d_init() {
  if (!build_3d_program()) return false;
  build_stream(d3.mesh_stream, GL_MESH_STREAM_VERTICES, (int)sizeof(MeshVertex),
               describe_mesh_vertex);
  build_stream(d3.world_stream, GL_WORLD_STREAM_VERTICES, (int)sizeof(WorldVertex),
               describe_world_vertex);
  d3.mesh_count = 0;
  // Direct3D 9's device starts with identity transforms.
  identity(d3.world);
  identity(d3.view);
  identity(d3.projection);
  return true;
}

void gl_renderer3d_shutdown() {
  platform_mesh_release_all();
  delete_stream(d3.mesh_stream);
  delete_stream(d3.world_stream);
  if (d3.program != 0) gl.DeleteProgram(d3.program);
  d3.program = 0;
}

// ---------------------------------------------------------------------------
// Drawing.

// The program with the state of this moment: transforms, light, material,
// fog, the atlas when it modulates.
static void use_3d_program() {
  gl.UseProgram(d3.program);
  float wv[16];
  multiply(d3.world, d3.view, wv);
  gl.UniformMatrix4fv(d3.u_world_view, 1, GL_FALSE, wv);
  gl.UniformMatrix4fv(d3.u_projection, 1, GL_FALSE, d3.projection);
  float n[9];
  normal_matrix(wv, n);
  gl.UniformMatrix3fv(d3.u_normal_matrix, 1, GL_FALSE, n);
  const float vw = gl.view_w > 0 ? (float)gl.view_w : 1.0f;
  const float vh = gl.view_h > 0 ? (float)gl.view_h : 1.0f;
  // Half a pixel (1 / size in clip units) right and down, less a 128th: a
  // centre exactly on an edge then falls inside a top or left edge and
  // outside a bottom or right one, Direct3D's rule, whatever GL's own.
  const float shift = 1.0f - 2.0f / 128.0f;
  gl.Uniform2f(d3.u_pixel_offset, shift / vw, -shift / vh);

  gl.Uniform1i(d3.u_lighting, d3.lighting ? 1 : 0);
  gl.Uniform1i(d3.u_vertex_colors, d3.vertex_colors ? 1 : 0);
  gl.Uniform4fv(d3.u_ambient, 1, d3.ambient);
  // The light travels along its direction in world space; the shader wants
  // the way toward it, in view space.
  float to_light[3];
  for (int c = 0; c < 3; ++c) {
    to_light[c] =
        -(d3.light_direction[0] * d3.view[0 * 4 + c] + d3.light_direction[1] * d3.view[1 * 4 + c] +
          d3.light_direction[2] * d3.view[2 * 4 + c]);
  }
  const float len2 =
      to_light[0] * to_light[0] + to_light[1] * to_light[1] + to_light[2] * to_light[2];
  const float inv = len2 > 0.0f ? 1.0f / std::sqrt(len2) : 0.0f;
  gl.Uniform3f(d3.u_to_light, to_light[0] * inv, to_light[1] * inv, to_light[2] * inv);
  gl.Uniform4fv(d3.u_light_diffuse, 1, d3.light_diffuse);
  gl.Uniform4fv(d3.u_material_diffuse, 1, d3.material.diffuse);
  gl.Uniform4fv(d3.u_material_ambient, 1, d3.material.ambient);
  gl.Uniform4fv(d3.u_material_emissive, 1, d3.material.emissive);

  gl.Uniform1i(d3.u_fog, d3.fog ? 1 : 0);
  // A fog range of zero width: everything nearer than its end is clear,
  // the rest fogged.
  const float width = d3.fog_end - d3.fog_start;
  const float scale = std::fabs(width) > 1e-20f ? 1.0f / width : 1e20f;
  gl.Uniform2f(d3.u_fog_range, d3.fog_end, scale);
  gl.Uniform4fv(d3.u_fog_color, 1, d3.fog_color);

  const bool textured = d3.textured && gl.texture != 0;
  gl.Uniform1i(d3.u_textured, textured ? 1 : 0);
  gl.Uniform1i(d3.u_atlas, 0);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, textured ? gl.texture : 0);
}

// A triangle list from memory through a stream buffer: each list goes into
// the next free range, written without waiting for draws still reading
// earlier ranges; a list that does not fit starts fresh storage.
static void draw_from_memory(GlStream& s, const void* vertices, int count) {
  count -= count % 3;
  if (!gl.ready || count <= 0) return;
  use_3d_program();
  gl.BindVertexArray(s.vertex_array);
  gl.BindBuffer(GL_ARRAY_BUFFER, s.buffer);
  const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
  while (count > 0) {
    const int n = count < s.capacity ? count : s.capacity;
    if (s.next + n > s.capacity) {
      gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)s.capacity * s.stride, nullptr, GL_STREAM_DRAW);
      s.next = 0;
    }
    const GLintptr offset = (GLintptr)s.next * s.stride;
    const GLsizeiptr size = (GLsizeiptr)n * s.stride;
    void* dst = gl.MapBufferRange(
        GL_ARRAY_BUFFER, offset, size,
        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (dst != nullptr) {
      std::memcpy(dst, bytes, (size_t)size);
      gl.UnmapBuffer(GL_ARRAY_BUFFER);
    } else {
      gl.BufferSubData(GL_ARRAY_BUFFER, offset, size, bytes);
    }
    if (!gl.skip_draws) gl.DrawArrays(GL_TRIANGLES, s.next, n);
    s.next += n;
    bytes += size;
    count -= n;
  }
  gl.BindVertexArray(0);
}

// ---------------------------------------------------------------------------
// The seam: transforms and states.

void platform_set_transform(int kind, const float m[16]) {
  float* target = kind == TRANSFORM_WORLD        ? d3.world
                  : kind == TRANSFORM_VIEW       ? d3.view
                  : kind == TRANSFORM_PROJECTION ? d3.projection
                                                 : nullptr;
  if (target != nullptr) std::memcpy(target, m, 16 * sizeof(float));
}

void platform_set_culling(bool cull_ccw) {
  if (!gl.ready) return;
  if (cull_ccw) {
    gl.Enable(GL_CULL_FACE);
    gl.FrontFace(GL_CW);
    gl.CullFace(GL_BACK);
  } else {
    gl.Disable(GL_CULL_FACE);
  }
}

void platform_set_depth_writes(bool on) {
  if (!gl.ready) return;
  gl.depth_writes = on;
  gl.DepthMask(on ? GL_TRUE : GL_FALSE);
}

void platform_begin_3d(const Scene3D& scene) {
  if (!gl.ready) return;
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  platform_set_depth_writes(true);
  gl.Disable(GL_BLEND);
  platform_set_culling(true);
  d3.lighting = true;
  d3.vertex_colors = true;
  color_floats(scene.ambient, d3.ambient);
  std::memcpy(d3.light_direction, scene.light_direction, sizeof d3.light_direction);
  std::memcpy(d3.light_diffuse, scene.light_diffuse, sizeof d3.light_diffuse);
  d3.fog = true;
  d3.fog_start = scene.fog_start;
  d3.fog_end = scene.fog_end;
  color_floats(scene.fog_color, d3.fog_color);
  d3.textured = false;
}

void platform_set_material(const Material3D& material) {
  d3.material = material;
}

void platform_set_vertex_colors(bool on) {
  d3.vertex_colors = on;
}

void platform_begin_transparent_3d(bool textured) {
  if (!gl.ready) return;
  d3.lighting = false;
  gl.Enable(GL_BLEND);
  gl.BlendEquation(GL_FUNC_ADD);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  platform_set_depth_writes(false);
  platform_set_culling(false);
  d3.textured = textured;
}

// The scissor follows the viewport, so only the viewport's depth is
// cleared, as Direct3D 9's Clear does; the colour and the depth-write
// state stay as they were.
void platform_clear_depth(float depth) {
  if (!gl.ready) return;
  gl.DepthMask(GL_TRUE);
  if (gl.ClearDepthf != nullptr) {
    gl.ClearDepthf(depth);
  } else {
    gl.ClearDepth((double)depth);
  }
  if (!gl.skip_draws) gl.Clear(GL_DEPTH_BUFFER_BIT);
  gl.DepthMask(gl.depth_writes ? GL_TRUE : GL_FALSE);
}

// ---------------------------------------------------------------------------
// The seam: meshes and lists.

// Each mesh's data as it was made, for a context that is lost and given
// back (made at start-up, with the meshes).
struct GlMeshCopy {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
};
static GlMeshCopy mesh_copies[GL_MAX_MESHES];
static int mesh_copy_count = 0;
static bool restoring = false;

int platform_mesh_create(const MeshVertex* vertices, int vertex_count, const uint16_t* indices,
                         int index_count) {
  if (!gl.ready || d3.mesh_count == GL_MAX_MESHES || vertex_count <= 0 || index_count <= 0 ||
      vertices == nullptr || indices == nullptr) {
    return -1;
  }
  for (int i = 0; i < index_count; ++i) {
    if ((int)indices[i] >= vertex_count) return -1;
  }
  while (gl.GetError() != GL_NO_ERROR) {
  }
  GlMesh& m = d3.meshes[d3.mesh_count];
  gl.GenVertexArrays(1, &m.vertex_array);
  gl.BindVertexArray(m.vertex_array);
  gl.GenBuffers(1, &m.vertices);
  gl.BindBuffer(GL_ARRAY_BUFFER, m.vertices);
  gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)vertex_count * (GLsizeiptr)sizeof(MeshVertex),
                vertices, GL_STATIC_DRAW);
  describe_mesh_vertex();
  gl.GenBuffers(1, &m.indices);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)index_count * (GLsizeiptr)sizeof(uint16_t),
                indices, GL_STATIC_DRAW);
  gl.BindVertexArray(0);
  m.index_count = index_count;
  if (gl.GetError() != GL_NO_ERROR) {
    gl.DeleteVertexArrays(1, &m.vertex_array);
    gl.DeleteBuffers(1, &m.vertices);
    gl.DeleteBuffers(1, &m.indices);
    std::memset(&m, 0, sizeof m);
    return -1;
  }
  if (!restoring) {
    GlMeshCopy& copy = mesh_copies[d3.mesh_count];
    copy.vertices.assign(vertices, vertices + vertex_count);
    copy.indices.assign(indices, indices + index_count);
    mesh_copy_count = d3.mesh_count + 1;
  }
  return d3.mesh_count++;
}

bool gl_renderer3d_restore_meshes() {
  restoring = true;
  bool ok = true;
  for (int i = 0; i < mesh_copy_count && ok; ++i) {
    const GlMeshCopy& c = mesh_copies[i];
    ok = platform_mesh_create(c.vertices.data(), (int)c.vertices.size(), c.indices.data(),
                              (int)c.indices.size()) == i;
  }
  restoring = false;
  return ok;
}

// Direct3D 9 refuses a draw of more triangles than the indices hold; so
// does this.
void platform_draw_mesh(int mesh, int triangle_count) {
  if (!gl.ready || mesh < 0 || mesh >= d3.mesh_count || triangle_count <= 0) return;
  const GlMesh& m = d3.meshes[mesh];
  if ((long long)triangle_count * 3 > (long long)m.index_count) return;
  use_3d_program();
  gl.BindVertexArray(m.vertex_array);
  if (!gl.skip_draws) gl.DrawElements(GL_TRIANGLES, triangle_count * 3, GL_UNSIGNED_SHORT, nullptr);
  gl.BindVertexArray(0);
}

void platform_draw_mesh_triangles(const MeshVertex* vertices, int vertex_count) {
  draw_from_memory(d3.mesh_stream, vertices, vertex_count);
}

void platform_draw_world_triangles(const WorldVertex* vertices, int vertex_count) {
  draw_from_memory(d3.world_stream, vertices, vertex_count);
}

void platform_mesh_release_all() {
  for (GlMeshCopy& c : mesh_copies) {
    c.vertices.clear();
    c.indices.clear();
  }
  mesh_copy_count = 0;
  if (!gl.ready) {
    d3.mesh_count = 0;
    return;
  }
  for (int i = 0; i < d3.mesh_count; ++i) {
    GlMesh& m = d3.meshes[i];
    gl.DeleteVertexArrays(1, &m.vertex_array);
    gl.DeleteBuffers(1, &m.vertices);
    gl.DeleteBuffers(1, &m.indices);
    std::memset(&m, 0, sizeof m);
  }
  d3.mesh_count = 0;
}
