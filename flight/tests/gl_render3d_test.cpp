// The OpenGL renderer's 3D services on the capture tool's EGL device, read
// back pixel by pixel against the arithmetic of Direct3D 9's fixed-function
// pass that the flight game's world is drawn with: lighting from vertex
// colours or the material, emissive, linear vertex fog, culling of
// counter-clockwise faces, the depth test of the transparent pass, the
// depth-only clear, clipping at the near plane, pixel centres, and the 2D
// state after begin_frame. Each test runs on an OpenGL 3.3 core context and
// on an OpenGL ES 3.0 one (the same shaders but for the version line).
//
// The camera sits at the origin looking along +z through a 90-degree field
// of view onto a square target, so that a point (x, y, z) lands at
// Direct3D 9 pixel coordinates (32 (1 + x / z), 32 (1 - y / z)), pixel
// centres on whole numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "flight/presentation.h"
#include "shell/platform.h"
#include "shell/platform/gl/gl_renderer.h"
#include "shell/platform/headless/headless.h"
#include "shell/render3d.h"
#include "shell/renderer.h"
#include "tools/capture/egl_device.h"

namespace {

const int W = 64;
const int H = 64;
const float NEAR_Z = 1.0f;
const float FAR_Z = 1000.0f;

// The fixture's scene: ambient 0x20, a light of 0.5 travelling along +z
// (away from the camera, onto faces whose normal is -z), fog from 100 to 200
// in green.
Scene3D probe_scene() {
  Scene3D s = {};
  s.ambient = 0xFF202020u;
  s.light_direction[2] = 1.0f;
  s.light_diffuse[0] = s.light_diffuse[1] = s.light_diffuse[2] = 0.5f;
  s.light_diffuse[3] = 1.0f;
  s.fog_start = 100.0f;
  s.fog_end = 200.0f;
  s.fog_color = 0xFF00FF00u;
  return s;
}

Material3D material(float r, float g, float b, float er = 0, float eg = 0, float eb = 0) {
  Material3D m = {};
  m.diffuse[0] = m.ambient[0] = r;
  m.diffuse[1] = m.ambient[1] = g;
  m.diffuse[2] = m.ambient[2] = b;
  m.diffuse[3] = m.ambient[3] = 1.0f;
  m.emissive[0] = er;
  m.emissive[1] = eg;
  m.emissive[2] = eb;
  return m;
}

void identity(float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Left-handed perspective, depth 0 to 1, 90 degrees on a square target.
void projection(float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  m[0] = 1.0f;
  m[5] = 1.0f;
  m[10] = FAR_Z / (FAR_Z - NEAR_Z);
  m[11] = 1.0f;
  m[14] = -NEAR_Z * FAR_Z / (FAR_Z - NEAR_Z);
}

// A point at depth z that lands on Direct3D 9 pixel coordinates (sx, sy).
void at_pixel(float sx, float sy, float z, float* x, float* y) {
  *x = (sx / 32.0f - 1.0f) * z;
  *y = (1.0f - sy / 32.0f) * z;
}

MeshVertex mesh_vertex(float sx, float sy, float z, Color c, float nx = 0, float ny = 0,
                       float nz = -1) {
  MeshVertex v = {};
  at_pixel(sx, sy, z, &v.x, &v.y);
  v.z = z;
  v.nx = nx;
  v.ny = ny;
  v.nz = nz;
  v.color = c;
  return v;
}

// Two triangles over the pixel rectangle (x0, y0) .. (x1, y1) at depth z,
// clockwise as seen (Direct3D's front faces) or counter-clockwise.
void screen_quad(float x0, float y0, float x1, float y1, float z, Color c, bool clockwise,
                 MeshVertex out[6], float nx = 0, float ny = 0, float nz = -1) {
  const MeshVertex tl = mesh_vertex(x0, y0, z, c, nx, ny, nz);
  const MeshVertex tr = mesh_vertex(x1, y0, z, c, nx, ny, nz);
  const MeshVertex br = mesh_vertex(x1, y1, z, c, nx, ny, nz);
  const MeshVertex bl = mesh_vertex(x0, y1, z, c, nx, ny, nz);
  const MeshVertex cw[6] = {tl, tr, br, tl, br, bl};
  const MeshVertex ccw[6] = {tl, br, tr, tl, bl, br};
  std::memcpy(out, clockwise ? cw : ccw, sizeof cw);
}

void world_quad(float x0, float y0, float x1, float y1, float z, Color c, float uv,
                WorldVertex out[6]) {
  MeshVertex m[6];
  screen_quad(x0, y0, x1, y1, z, c, true, m);
  for (int i = 0; i < 6; ++i) out[i] = WorldVertex{m[i].x, m[i].y, m[i].z, c, uv, uv};
}

struct Rgb {
  int r, g, b;
};

std::string text(Rgb p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

int byte_of(float v) {
  if (v < 0.0f) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  return (int)std::lround(v * 255.0f);
}

bool near(Rgb p, Rgb want, int tolerance) {
  return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
         std::abs(p.b - want.b) <= tolerance;
}

class GlRender3d : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    egl_device_use_gles(GetParam());
    ASSERT_TRUE(platform_gfx_open()) << egl_device_error();
    const PresentParams params = {W, H, DEPTH_D24S8};
    ASSERT_TRUE(platform_device_create(params, true)) << egl_device_error();
    canvas_scale = 0.05f;  // the 1280 x 720 canvas in the top 36 rows
    canvas_offset_x = 0.0f;
    canvas_offset_y = 0.0f;
    build_atlas();
    platform_set_viewport(0, 0, W, H);
    platform_clear(0xFF000000u, 1.0f, 0);
    begin_frame();
  }
  void TearDown() override {
    platform_mesh_release_all();
    if (atlas_texture) platform_texture_release();
    atlas_texture = false;
    platform_device_release();
    platform_gfx_close();
    egl_device_use_gles(false);
  }

  // The opaque pass with the fixture's camera and scene, white material,
  // a fresh depth buffer.
  void begin_3d(const Scene3D& scene = probe_scene()) {
    float m[16];
    identity(m);
    platform_set_transform(TRANSFORM_WORLD, m);
    platform_set_transform(TRANSFORM_VIEW, m);
    projection(m);
    platform_set_transform(TRANSFORM_PROJECTION, m);
    platform_begin_3d(scene);
    platform_set_material(material(1, 1, 1));
    platform_clear_depth(1.0f);
  }

  Rgb pixel(int x, int y) {
    gl_read_pixels_rgb(W, H, frame);
    const uint8_t* p = frame + 3 * (y * W + x);
    return Rgb{p[0], p[1], p[2]};
  }
  std::vector<Rgb> pixels() {
    gl_read_pixels_rgb(W, H, frame);
    std::vector<Rgb> out(W * H);
    for (int i = 0; i < W * H; ++i) out[i] = Rgb{frame[3 * i], frame[3 * i + 1], frame[3 * i + 2]};
    return out;
  }
  uint8_t frame[W * H * 3];
};

// ---------------------------------------------------------------------------
// Lighting.

struct LitCase {
  const char* what;
  bool vertex_colors;
  Color vertex;
  Material3D mat;
  Color ambient;
  float light[3];  // the direction the light travels
  float diffuse;   // the light's grey
  float normal[3];
  float world_scale;
  Rgb want;  // emissive + ambient source x ambient + diffuse source x light x max(0, N . -L)
};

// The probe's grey at 0x80: 0x80/255 x (0x20/255 + 0.5) = 0.3138 -> 0x50.
const LitCase LIT_CASES[] = {
    {"vertex colour, light head on",
     true,
     0xFF808080u,
     material(1, 1, 1),
     0xFF202020u,
     {0, 0, 1},
     0.5f,
     {0, 0, -1},
     1.0f,
     {0x50, 0x50, 0x50}},
    {"material red with emissive blue, vertex colour ignored",
     false,
     0xFF00FF00u,
     material(1, 0, 0, 0, 0, 0.5f),
     0xFF202020u,
     {0, 0, 1},
     0.5f,
     {0, 0, -1},
     1.0f,
     {0xA0, 0x00, 0x80}},
    {"oblique light: N . -L = 0.6",
     true,
     0xFFFF8040u,
     material(1, 1, 1),
     0xFF404040u,
     {0.8f, 0, 0.6f},
     1.0f,
     {0, 0, -1},
     1.0f,
     {byte_of(1.0f * (64 / 255.0f + 0.6f)), byte_of(128 / 255.0f * (64 / 255.0f + 0.6f)),
      byte_of(64 / 255.0f * (64 / 255.0f + 0.6f))}},
    {"light from behind: ambient only",
     true,
     0xFFFFFFFFu,
     material(1, 1, 1),
     0xFF4A5468u,
     {0, 0, -1},
     1.0f,
     {0, 0, -1},
     1.0f,
     {0x4A, 0x54, 0x68}},
    {"too bright: clamped per channel",
     true,
     0xFFFFC000u,
     material(1, 1, 1),
     0xFF808080u,
     {0, 0, 1},
     1.0f,
     {0, 0, -1},
     1.0f,
     {255, byte_of(192 / 255.0f * (128 / 255.0f + 1.0f)), 0}},
    {"emissive on a vertex-coloured face",
     true,
     0xFF808080u,
     material(1, 1, 1, 0.25f, 0, 0),
     0xFF202020u,
     {0, 0, 1},
     0.5f,
     {0, 0, -1},
     1.0f,
     {byte_of(0.25f + 0.3138f), 0x50, 0x50}},
    {"a normal three long is normalised",
     true,
     0xFF808080u,
     material(1, 1, 1),
     0xFF202020u,
     {0, 0, 1},
     0.5f,
     {0, 0, -3},
     1.0f,
     {0x50, 0x50, 0x50}},
    {"a world scaled by 1.6 (a swelling ring) lights the same",
     true,
     0xFF808080u,
     material(1, 1, 1),
     0xFF202020u,
     {0, 0, 1},
     0.5f,
     {0, 0, -1},
     1.6f,
     {0x50, 0x50, 0x50}},
    {"flight ring gold, head on",
     false,
     0xFFFFFFFFu,
     MATERIAL_GOLD,
     WORLD_AMBIENT,
     {0, 0, 1},
     1.0f,
     {0, 0, -1},
     1.0f,
     {255, byte_of(0.4f + 0.8f * (0x54 / 255.0f + 1.0f)),
      byte_of(0.1f + 0.25f * (0x68 / 255.0f + 1.0f))}},
};

TEST_P(GlRender3d, LitColourIsEmissivePlusAmbientPlusDiffuse) {
  for (const LitCase& c : LIT_CASES) {
    platform_clear(0xFF000000u, 1.0f, 0);
    Scene3D scene = probe_scene();
    scene.ambient = c.ambient;
    std::memcpy(scene.light_direction, c.light, sizeof c.light);
    scene.light_diffuse[0] = scene.light_diffuse[1] = scene.light_diffuse[2] = c.diffuse;
    begin_3d(scene);
    // The quad is built at 1 / scale of its place, then scaled back by the
    // world transform, so that only the normals see the scale.
    const float s = c.world_scale;
    MeshVertex v[6];
    screen_quad(8, 8, 56, 56, 10.0f / s, c.vertex, true, v, c.normal[0], c.normal[1], c.normal[2]);
    float world[16];
    identity(world);
    world[0] = world[5] = world[10] = s;
    platform_set_transform(TRANSFORM_WORLD, world);
    platform_set_vertex_colors(c.vertex_colors);
    platform_set_material(c.mat);
    platform_draw_mesh_triangles(v, 6);
    const Rgb got = pixel(32, 32);
    EXPECT_TRUE(near(got, c.want, 1)) << c.what << ": " << text(got) << ", want " << text(c.want);
  }
}

// The light is given in world space: turning the camera moves the face on
// the screen but does not change how it is lit.
TEST_P(GlRender3d, TheLightStaysInTheWorldWhenTheCameraTurns) {
  const float angles[] = {0.0f, 0.5f, -0.9f};
  std::vector<Rgb> seen;
  for (float a : angles) {
    platform_clear(0xFF000000u, 1.0f, 0);
    begin_3d();
    // Camera turned about y by a: world x and z rotate into view space.
    float view[16];
    identity(view);
    view[0] = std::cos(a);
    view[2] = std::sin(a);
    view[8] = -std::sin(a);
    view[10] = std::cos(a);
    platform_set_transform(TRANSFORM_VIEW, view);
    // A world quad facing -z, centred where the camera looks, 10 away,
    // lit head on by the world light along +z.
    const float cx = 10.0f * std::sin(a), cz = 10.0f * std::cos(a);
    MeshVertex q[6];
    const float corner[4][2] = {{-3, 3}, {3, 3}, {3, -3}, {-3, -3}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
      const float* k = corner[order[i]];
      q[i] = MeshVertex{cx + k[0], k[1], cz, 0.0f, 0.0f, -1.0f, 0xFF808080u};
    }
    platform_set_culling(false);
    platform_draw_mesh_triangles(q, 6);
    seen.push_back(pixel(32, 32));
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_TRUE(near(seen[i], Rgb{0x50, 0x50, 0x50}, 1))
        << "camera turned by " << angles[i] << ": " << text(seen[i]);
  }
}

// ---------------------------------------------------------------------------
// Fog.

// Grey 0x80 lit to 0x50, fogged toward green: f = (200 - z) / 100.
TEST_P(GlRender3d, FogIsLinearInViewDepthFromStartToEnd) {
  struct FogCase {
    float z, f;
  };
  const FogCase cases[] = {{50, 1}, {100, 1}, {150, 0.5f}, {175, 0.25f}, {200, 0}, {400, 0}};
  for (const FogCase& c : cases) {
    platform_clear(0xFF000000u, 1.0f, 0);
    begin_3d();
    MeshVertex v[6];
    screen_quad(8, 8, 56, 56, c.z, 0xFF808080u, true, v);
    platform_draw_mesh_triangles(v, 6);
    const float lit = 0x50 / 255.0f;
    const Rgb want = {byte_of(c.f * lit), byte_of(c.f * lit + (1 - c.f)), byte_of(c.f * lit)};
    const Rgb got = pixel(32, 32);
    EXPECT_TRUE(near(got, want, 1)) << "z " << c.z << ": " << text(got) << ", want " << text(want);
  }
}

// The fog factor is interpolated across the triangle and clamped per
// pixel, so each pixel is fogged by its own depth: on a floor from z = 50
// (factor 1.5) to z = 250 (-0.5) a pixel at depth z shows
// clamp((200 - z) / 100), clear up to 100 and fully fogged from 200 on.
// Clamped at the corners instead, the floor would fade evenly from 50 to
// 250 (1 - (z - 50) / 200), a quarter fogged at depth 100. Unlit black in
// the transparent pass, fog white.
TEST_P(GlRender3d, FogIsClampedPerPixelAtTheDepthOfEachPixel) {
  Scene3D scene = probe_scene();
  scene.fog_color = 0xFFFFFFFFu;
  begin_3d(scene);
  platform_begin_transparent_3d(false);
  const float y = -30.0f;
  const WorldVertex floor[6] = {
      {-400, y, 50, 0xFF000000u, 0, 0},  {400, y, 250, 0xFF000000u, 0, 0},
      {400, y, 50, 0xFF000000u, 0, 0},   {-400, y, 50, 0xFF000000u, 0, 0},
      {-400, y, 250, 0xFF000000u, 0, 0}, {400, y, 250, 0xFF000000u, 0, 0},
  };
  platform_draw_world_triangles(floor, 6);
  gl_read_pixels_rgb(W, H, frame);
  int rows = 0;
  for (int row = 36; row <= 50; ++row) {
    const float y_ndc = 1.0f - (float)row / 32.0f;  // the pixel centre of Direct3D's row
    const float z = y / y_ndc;                      // 240 at row 36, 53 at row 50
    const float f = std::min(1.0f, std::max(0.0f, (200.0f - z) / 100.0f));
    const int want = byte_of(1.0f - f);
    const int got = frame[3 * (row * W + 32)];
    EXPECT_NEAR(got, want, 2) << "row " << row << " at depth " << z;
    rows++;
  }
  EXPECT_EQ(rows, 15);
}

// Fog colours what the texture stage gives, after the atlas is modulated,
// in the transparent pass as well; the alpha is the texel's times the
// vertex's, untouched by fog. The texel is one of the atlas's own with a
// partial alpha, sampled at its centre.
TEST_P(GlRender3d, FogAppliesAfterTheAtlasInTheTransparentPass) {
  int texel = -1;
  for (int i = 0; i < ATLAS_SIZE * ATLAS_SIZE && texel < 0; ++i) {
    const uint32_t a = atlas_pixels[i] >> 24;
    if (a >= 0x40 && a <= 0xC0) texel = i;
  }
  ASSERT_GE(texel, 0);
  const uint32_t t = atlas_pixels[texel];
  const float u = ((float)(texel % ATLAS_SIZE) + 0.5f) / (float)ATLAS_SIZE;
  const float v = ((float)(texel / ATLAS_SIZE) + 0.5f) / (float)ATLAS_SIZE;
  begin_3d();
  platform_begin_transparent_3d(true);
  WorldVertex q[6];
  world_quad(8, 8, 56, 56, 150.0f, 0xFFFFFFFFu, 0.0f, q);  // halfway into the green fog
  for (WorldVertex& w : q) {
    w.u = u;
    w.v = v;
  }
  platform_draw_world_triangles(q, 6);
  WorldVertex half[6];
  world_quad(8, 40, 56, 56, 50.0f, 0x80FF0000u, SOLID_UV, half);  // no fog, half red
  platform_draw_world_triangles(half, 6);
  const float a = (float)(t >> 24) / 255.0f;
  const float tr = (float)((t >> 16) & 0xFFu) / 255.0f;
  const float tg = (float)((t >> 8) & 0xFFu) / 255.0f;
  const float tb = (float)(t & 0xFFu) / 255.0f;
  const Rgb want = {byte_of(a * 0.5f * tr), byte_of(a * (0.5f * tg + 0.5f)),
                    byte_of(a * 0.5f * tb)};
  const Rgb fogged = pixel(32, 20);
  EXPECT_TRUE(near(fogged, want, 1)) << text(fogged) << ", want " << text(want);
  const Rgb blended = pixel(32, 48);
  const Rgb want_blended = {byte_of(0.502f + 0.498f * want.r / 255.0f),
                            byte_of(0.498f * want.g / 255.0f), byte_of(0.498f * want.b / 255.0f)};
  EXPECT_TRUE(near(blended, want_blended, 1)) << text(blended) << ", want " << text(want_blended);
}

// ---------------------------------------------------------------------------
// Culling, depth and clipping.

TEST_P(GlRender3d, CounterClockwiseFacesAreCulledUntilCullingIsOff) {
  begin_3d();
  MeshVertex cw[6], ccw[6], ccw_later[6];
  screen_quad(4, 4, 20, 20, 10, 0xFF808080u, true, cw);
  screen_quad(24, 4, 40, 20, 10, 0xFF808080u, false, ccw);
  screen_quad(44, 4, 60, 20, 10, 0xFF808080u, false, ccw_later);
  platform_draw_mesh_triangles(cw, 6);
  platform_draw_mesh_triangles(ccw, 6);
  // The same from device buffers.
  MeshVertex corners[4];
  corners[0] = mesh_vertex(4, 24, 10, 0xFF808080u);
  corners[1] = mesh_vertex(20, 24, 10, 0xFF808080u);
  corners[2] = mesh_vertex(20, 40, 10, 0xFF808080u);
  corners[3] = mesh_vertex(4, 40, 10, 0xFF808080u);
  const uint16_t front[6] = {0, 1, 2, 0, 2, 3};
  const uint16_t back[6] = {0, 2, 1, 0, 3, 2};
  const int front_mesh = platform_mesh_create(corners, 4, front, 6);
  for (MeshVertex& c : corners) c.x += 20.0f * 10.0f / 32.0f;  // 20 pixels right
  const int back_mesh = platform_mesh_create(corners, 4, back, 6);
  ASSERT_GE(front_mesh, 0);
  ASSERT_GE(back_mesh, 0);
  platform_draw_mesh(front_mesh, 2);
  platform_draw_mesh(back_mesh, 2);
  platform_set_culling(false);
  platform_draw_mesh_triangles(ccw_later, 6);
  const Rgb lit = {0x50, 0x50, 0x50};
  EXPECT_TRUE(near(pixel(12, 12), lit, 1)) << "clockwise, from memory";
  EXPECT_TRUE(near(pixel(32, 12), Rgb{0, 0, 0}, 0)) << "counter-clockwise, from memory";
  EXPECT_TRUE(near(pixel(12, 32), lit, 1)) << "clockwise, from buffers";
  EXPECT_TRUE(near(pixel(32, 32), Rgb{0, 0, 0}, 0)) << "counter-clockwise, from buffers";
  EXPECT_TRUE(near(pixel(52, 12), lit, 1)) << "counter-clockwise with culling off";
}

// The transparent pass tests depth but writes none: a layer behind the
// opaque world is hidden, and two layers in front of it both blend, whatever
// their order.
TEST_P(GlRender3d, TheTransparentPassKeepsTheDepthTestWithWritesOff) {
  begin_3d();
  MeshVertex wall[6];
  screen_quad(0, 0, 64, 64, 50, 0xFF808080u, true, wall);  // lit 0x50, depth 50
  platform_draw_mesh_triangles(wall, 6);
  platform_begin_transparent_3d(false);
  WorldVertex behind[6], near_layer[6], far_layer[6];
  world_quad(4, 4, 28, 28, 80, 0xFFFFFFFFu, 0.0f, behind);
  world_quad(36, 4, 60, 28, 10, 0x80FFFFFFu, 0.0f, near_layer);
  world_quad(36, 4, 60, 28, 20, 0x80FF0000u, 0.0f, far_layer);  // drawn later, further away
  platform_draw_world_triangles(behind, 6);
  platform_draw_world_triangles(near_layer, 6);
  platform_draw_world_triangles(far_layer, 6);
  EXPECT_TRUE(near(pixel(16, 16), Rgb{0x50, 0x50, 0x50}, 1)) << text(pixel(16, 16));
  // 0x50 under 50 % white = 0xA8, then 50 % red over that.
  const Rgb both = pixel(48, 16);
  EXPECT_TRUE(near(both, Rgb{0xD4, 0x54, 0x54}, 2)) << text(both);
  // Writes back on: a nearer opaque face now hides what is drawn after it.
  platform_set_depth_writes(true);
  WorldVertex plate[6], hidden[6];
  world_quad(4, 36, 28, 60, 5, 0xFF0000FFu, 0.0f, plate);
  world_quad(4, 36, 28, 60, 30, 0xFFFF0000u, 0.0f, hidden);
  platform_draw_world_triangles(plate, 6);
  platform_draw_world_triangles(hidden, 6);
  EXPECT_TRUE(near(pixel(16, 48), Rgb{0, 0, 255}, 0)) << text(pixel(16, 48));
}

// The depth-only clear forgets what was near without touching the colour,
// and only over the viewport.
TEST_P(GlRender3d, TheDepthOnlyClearKeepsTheColourAndTheViewport) {
  begin_3d();
  platform_begin_transparent_3d(false);
  platform_set_depth_writes(true);
  WorldVertex nearby[6], far_away[6];
  world_quad(0, 0, 64, 64, 5, 0xFFFF0000u, 0.0f, nearby);
  world_quad(0, 16, 64, 48, 50, 0xFF0000FFu, 0.0f, far_away);
  platform_draw_world_triangles(nearby, 6);
  platform_set_viewport(0, 0, 32, 64);  // the left half only
  platform_clear_depth(1.0f);
  platform_set_viewport(0, 0, W, H);
  platform_draw_world_triangles(far_away, 6);
  EXPECT_TRUE(near(pixel(16, 8), Rgb{255, 0, 0}, 0)) << "colour kept";
  EXPECT_TRUE(near(pixel(16, 32), Rgb{0, 0, 255}, 0)) << "depth cleared in the viewport";
  EXPECT_TRUE(near(pixel(48, 32), Rgb{255, 0, 0}, 0)) << "depth kept outside it";

  // With writes off the clear still clears, and writes stay off after it:
  // a near face drawn next leaves no depth behind to hide a far one.
  platform_set_depth_writes(false);
  platform_clear_depth(1.0f);
  WorldVertex green_near[6], white_far[6];
  world_quad(0, 52, 64, 64, 5, 0xFF00FF00u, 0.0f, green_near);
  world_quad(0, 52, 64, 64, 50, 0xFFFFFFFFu, 0.0f, white_far);
  platform_draw_world_triangles(green_near, 6);
  platform_draw_world_triangles(white_far, 6);
  EXPECT_TRUE(near(pixel(48, 58), Rgb{255, 255, 255}, 0)) << text(pixel(48, 58));
}

// Depth runs from 0 at the near plane to 1 at the far one, as Direct3D has
// it: a face between the eye and the near plane is clipped, a face just
// inside the far plane is drawn and one beyond it is not, a nearer face wins
// whatever the order, and the same face drawn twice passes the test again
// (less or equal). The fog is pushed out of the way, so the colours tell.
TEST_P(GlRender3d, DepthRunsZeroToOneBetweenTheNearAndFarPlanes) {
  Scene3D scene = probe_scene();
  scene.fog_start = 5000.0f;
  scene.fog_end = 6000.0f;
  begin_3d(scene);
  platform_begin_transparent_3d(false);
  platform_set_depth_writes(true);
  struct Face {
    float x0, y0, x1, y1, z;
    Color c;
  };
  const Face faces[] = {
      {0, 0, 16, 16, 0.6f, 0xFFFF0000u},      // nearer than the near plane
      {16, 0, 32, 16, 990.0f, 0xFF00FF00u},   // just inside the far plane
      {32, 0, 48, 16, 1010.0f, 0xFF00FF00u},  // beyond it
      {0, 32, 64, 64, 501.0f, 0xFF0000FFu},  {0, 32, 64, 64, 500.0f, 0xFFFFFFFFu},
      {0, 32, 64, 64, 501.0f, 0xFFFF0000u},   // behind again: hidden
      {32, 32, 64, 64, 500.0f, 0xFF00FFFFu},  // the same depth: passes
  };
  for (const Face& f : faces) {
    WorldVertex v[6];
    world_quad(f.x0, f.y0, f.x1, f.y1, f.z, f.c, 0.0f, v);
    platform_draw_world_triangles(v, 6);
  }
  EXPECT_TRUE(near(pixel(8, 8), Rgb{0, 0, 0}, 0)) << "in front of the near plane";
  EXPECT_TRUE(near(pixel(24, 8), Rgb{0, 255, 0}, 0)) << "inside the far plane";
  EXPECT_TRUE(near(pixel(40, 8), Rgb{0, 0, 0}, 0)) << "beyond the far plane";
  EXPECT_TRUE(near(pixel(16, 48), Rgb{255, 255, 255}, 0)) << "the nearer face";
  EXPECT_TRUE(near(pixel(48, 48), Rgb{0, 255, 255}, 0)) << "the same depth again";
}

// Direct3D 9 lights the pixels whose centres, on whole coordinates, lie in
// the triangle, and a centre exactly on an edge only on a top or a left
// edge; GL's centres lie on the halves, and its own rule for a centre on an
// edge need not be Direct3D's.
TEST_P(GlRender3d, PixelCentresAndEdgesAreDirect3D9s) {
  struct EdgeCase {
    float x0, y0, x1, y1;    // Direct3D pixel coordinates of the quad
    int px0, py0, px1, py1;  // the pixels lit, inclusive
  };
  const EdgeCase cases[] = {
      {10.25f, 5.25f, 20.25f, 9.75f, 11, 6, 20, 9},  // edges between centres
      {10.0f, 5.0f, 20.0f, 9.0f, 10, 5, 19, 8},      // edges on centres: top and left only
      {3.5f, 20.0f, 7.0f, 23.5f, 4, 20, 6, 23},
  };
  for (const EdgeCase& c : cases) {
    platform_clear(0xFF000000u, 1.0f, 0);
    begin_3d();
    platform_begin_transparent_3d(false);
    WorldVertex v[6];
    world_quad(c.x0, c.y0, c.x1, c.y1, 10.0f, 0xFFFFFFFFu, 0.0f, v);
    platform_draw_world_triangles(v, 6);
    const std::vector<Rgb> f = pixels();
    int wrong = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const bool lit = x >= c.px0 && x <= c.px1 && y >= c.py0 && y <= c.py1;
        if (f[y * W + x].r != (lit ? 255 : 0)) {
          ADD_FAILURE() << "quad " << c.x0 << ", " << c.y0 << " .. " << c.x1 << ", " << c.y1
                        << ": pixel " << x << ", " << y << " is " << f[y * W + x].r;
          if (++wrong == 4) break;
        }
      }
      if (wrong == 4) break;
    }
  }
}

// ---------------------------------------------------------------------------
// Back to 2D.

// After the whole 3D state (depth test with a near face written, culling,
// no blending, fog, lighting), begin_frame gives the 2D path back: a
// counter-clockwise half-transparent triangle over the near face shows,
// blended, in its own colour.
TEST_P(GlRender3d, BeginFrameRestoresTheWhole2DState) {
  begin_3d();
  MeshVertex wall[6];
  screen_quad(0, 0, 64, 64, 150, 0xFF808080u, true, wall);  // lit 0x50, half fogged to green
  platform_draw_mesh_triangles(wall, 6);
  begin_frame();
  // Canvas units at scale 0.05: pixel p is canvas 20 p. Counter-clockwise
  // as seen: down the left edge first.
  draw_triangle(0, 0, 0, 720, 1280, 720, 0x80FF0000u, 0x80FF0000u, 0x80FF0000u);
  fill_rect(960, 0, 320, 200, 0xFF0000FFu);  // clockwise, opaque
  flush_batch();
  const Rgb wall_pixel = pixel(60, 62);
  const Rgb under = pixel(4, 30);
  const float f = 0.5f, lit = 0x50 / 255.0f;
  const Rgb fogged = {byte_of(f * lit), byte_of(f * lit + (1 - f)), byte_of(f * lit)};
  EXPECT_TRUE(near(wall_pixel, fogged, 1)) << text(wall_pixel);
  const Rgb want = {byte_of(0.502f + 0.498f * fogged.r / 255.0f),
                    byte_of(0.498f * fogged.g / 255.0f), byte_of(0.498f * fogged.b / 255.0f)};
  EXPECT_TRUE(near(under, want, 1)) << text(under) << ", want " << text(want);
  EXPECT_TRUE(near(pixel(60, 4), Rgb{0, 0, 255}, 0)) << "no fog, no light on 2D";
}

// ---------------------------------------------------------------------------
// Meshes.

TEST_P(GlRender3d, MeshesLiveThroughAResetUntilReleased) {
  MeshVertex corners[4];
  corners[0] = mesh_vertex(8, 8, 10, 0xFF808080u);
  corners[1] = mesh_vertex(56, 8, 10, 0xFF808080u);
  corners[2] = mesh_vertex(56, 56, 10, 0xFF808080u);
  corners[3] = mesh_vertex(8, 56, 10, 0xFF808080u);
  const uint16_t faces[6] = {0, 1, 2, 0, 2, 3};
  const int mesh = platform_mesh_create(corners, 4, faces, 6);
  ASSERT_GE(mesh, 0);
  // A reset makes a new target (of another size and back); the mesh stays.
  const PresentParams other = {32, 32, DEPTH_D24S8};
  ASSERT_TRUE(platform_device_reset(other));
  const PresentParams params = {W, H, DEPTH_D24S8};
  ASSERT_TRUE(platform_device_reset(params));
  platform_set_viewport(0, 0, W, H);
  platform_clear(0xFF000000u, 1.0f, 0);
  begin_3d();
  platform_draw_mesh(mesh, 3);  // more than its indices hold: nothing
  EXPECT_TRUE(near(pixel(32, 32), Rgb{0, 0, 0}, 0)) << "too many triangles drawn";
  platform_draw_mesh(mesh, 2);
  EXPECT_TRUE(near(pixel(32, 32), Rgb{0x50, 0x50, 0x50}, 1)) << "after a reset";

  platform_mesh_release_all();
  platform_clear(0xFF000000u, 1.0f, 0);
  begin_3d();
  platform_draw_mesh(mesh, 2);
  EXPECT_TRUE(near(pixel(32, 32), Rgb{0, 0, 0}, 0)) << "drawn after its release";
}

TEST_P(GlRender3d, MeshCreationRefusesWhatCannotBeDrawn) {
  MeshVertex corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = mesh_vertex((float)(8 * i), 8, 10, 0xFFFFFFFFu);
  const uint16_t faces[6] = {0, 1, 2, 0, 2, 3};
  const uint16_t past_the_end[6] = {0, 1, 2, 0, 2, 4};
  EXPECT_EQ(platform_mesh_create(corners, 4, past_the_end, 6), -1);
  EXPECT_EQ(platform_mesh_create(corners, 0, faces, 6), -1);
  EXPECT_EQ(platform_mesh_create(corners, 4, faces, 0), -1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(platform_mesh_create(corners, 4, faces, 6), i);
  EXPECT_EQ(platform_mesh_create(corners, 4, faces, 6), -1) << "a ninth mesh";
  platform_mesh_release_all();
  EXPECT_EQ(platform_mesh_create(corners, 4, faces, 6), 0) << "room again after the release";
}

INSTANTIATE_TEST_SUITE_P(BothApis, GlRender3d, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "OpenGLES30" : "OpenGL33Core");
                         });

// ---------------------------------------------------------------------------
// The flight game's own frame.

// The title frame after a second of its orbit, through the shell's frame
// bracket on one API.
std::vector<uint8_t> flight_title_frame(bool gles, int w, int h) {
  std::vector<uint8_t> rgb((size_t)w * (size_t)h * 3, 0);
  egl_device_use_gles(gles);
  headless_reset();
  headless.screen_w = headless.client_w = w;
  headless.screen_h = headless.client_h = h;
  headless.record = false;
  headless.keep_history = false;
  shell_clock = 0.0f;
  shell_clock_total = 0.0;
  rng_state.store(RNG_INITIAL, std::memory_order_relaxed);
  rng_seed(7);
  if (!shell_create_device("Orivane")) return {};
  build_atlas();
  shell_game = &flight_game;
  game_init();
  for (int i = 0; i < 60; ++i) shell_step();
  shell_frame();
  gl_read_pixels_rgb(w, h, rgb.data());
  shell_release_device();
  egl_device_use_gles(false);
  return rgb;
}

// Both APIs draw the world identically, and the frame holds its known
// colours: the sky's top band at the top, the island's greens, the sea.
TEST(GlFlightFrame, BothApisDrawTheSameTitleFrame) {
  const int w = 320, h = 180;
  const std::vector<uint8_t> gl = flight_title_frame(false, w, h);
  const std::vector<uint8_t> es = flight_title_frame(true, w, h);
  ASSERT_EQ(gl.size(), (size_t)w * h * 3) << egl_device_error();
  ASSERT_EQ(es.size(), gl.size()) << egl_device_error();
  // The same shaders on both; the two compilers may round a sprite's edge
  // apart by a step or two.
  size_t differ = 0;
  int worst = 0;
  for (size_t i = 0; i < gl.size(); ++i) {
    const int d = std::abs((int)gl[i] - (int)es[i]);
    differ += d > 1;
    if (d > worst) worst = d;
  }
  EXPECT_LE(worst, 8);
  EXPECT_LE(differ, gl.size() / 1000);
  // The top row is the sky's top colour, 0x4A8FD8 (sun and clouds aside,
  // so look for it anywhere along the row).
  int sky = 0;
  for (int x = 0; x < w; ++x) {
    const uint8_t* p = gl.data() + 3 * x;
    sky += std::abs(p[0] - 0x4A) <= 2 && std::abs(p[1] - 0x8F) <= 2 && std::abs(p[2] - 0xD8) <= 2;
  }
  EXPECT_GT(sky, w / 4) << "pixels of the top row in the sky's top colour";
  // Green land (more green than red and blue) and blue sea below the title.
  int green = 0, sea = 0;
  for (int y = h / 2; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = gl.data() + 3 * (y * w + x);
      green += p[1] > p[0] + 20 && p[1] > p[2] + 20;
      sea += p[2] > p[0] + 40 && p[2] > p[1];
    }
  }
  EXPECT_GT(green, w * h / 20);
  EXPECT_GT(sea, w * h / 100);
}

}  // namespace
