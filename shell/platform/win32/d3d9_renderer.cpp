// The Direct3D 9 renderer: the seam's graphics services on Direct3D 9,
// whoever owns the window.
//
// What it is: the API object (Direct3DCreate9), one windowed device on the
// window its host hands over (d3d9_renderer_set_window) with the present
// parameters of the shell's PresentParams, the cooperative-level test and
// reset, the frame bracket, viewports and the clear; the atlas texture in
// the managed pool; the fixed-function 2D state of begin_frame, the two
// blend modes and pre-transformed triangles drawn from user memory; the 3D
// services (transforms, one directional light, a material, linear vertex
// fog, depth and cull states, meshes in managed buffers, triangle lists).
// A host that shows no window keeps each frame in the back buffer and reads
// it with GetRenderTargetData (d3d9_read_back_buffer_rgb).
//
// What it is not: every rule (the device fallbacks and recovery, the
// letterbox, the frame bracket's order) lives in shell/. Each function here
// is one call of the device or a short fixed sequence of them, and reports
// what the device said.
//
// Limits: one device, one texture, at most MAX_MESHES meshes; a reset keeps
// the window it was created on.
//
// Dependencies: d3d9 (and the window from its host). Builds with mingw-w64
// and with MSVC; no compiler extensions.
#include "shell/platform/win32/d3d9_renderer.h"

#include <d3d9.h>

#include <cstdio>
#include <cstring>

#include "shell/platform.h"
#include "shell/render3d.h"
#include "shell/renderer.h"
#include "shell/shell.h"

// The 2D batch's Vertex (shell/renderer.h): pre-transformed position with
// rhw, diffuse colour, one texture coordinate pair (0x144).
static const DWORD VERTEX_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(VERTEX_FVF == 0x144, "the batch's vertex format");

// Vertex formats of the 3D services: MeshVertex (position, normal,
// diffuse) and WorldVertex (position, diffuse, one texture coordinate).
static const DWORD MESH_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
static const DWORD WORLD_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static const int MAX_MESHES = 8;

// Static geometry in managed buffers, which survive device resets.
struct D3d9Mesh {
  IDirect3DVertexBuffer9* vertices;
  IDirect3DIndexBuffer9* indices;
  int vertex_count;
};

// The whole state of the renderer, in one record.
struct D3d9Renderer {
  HWND window;  // the host's; the device is created on it
  int output;   // D3d9Output
  IDirect3D9* d3d;
  IDirect3DDevice9* device;
  IDirect3DTexture9* texture;
  int depth_format;  // DepthFormat of the device's depth buffer
  D3d9Mesh meshes[MAX_MESHES];
  int mesh_count;
  bool skip_draws;  // d3d9_renderer_skip_draws
  char error[160];
};
static D3d9Renderer d3d9;

void d3d9_renderer_skip_draws(bool skip) {
  d3d9.skip_draws = skip;
}

void d3d9_renderer_set_window(HWND window, int output) {
  d3d9.window = window;
  d3d9.output = output;
}

const char* d3d9_renderer_error() {
  return d3d9.error;
}

static void note_failure(const char* call, HRESULT result) {
  std::snprintf(d3d9.error, sizeof d3d9.error, "%s failed (HRESULT 0x%08lX)", call,
                (unsigned long)result);
}

// ===========================================================================
// Graphics device
// ===========================================================================

// The present parameters: the size and depth format come from the shell's
// record, every other field is fixed.
static void fill_present_parameters(const PresentParams& params, D3DPRESENT_PARAMETERS* pp) {
  ZeroMemory(pp, sizeof *pp);
  pp->BackBufferWidth = (UINT)params.back_buffer_width;
  pp->BackBufferHeight = (UINT)params.back_buffer_height;
  pp->BackBufferFormat = D3DFMT_X8R8G8B8;
  pp->BackBufferCount = 0;
  pp->MultiSampleType = D3DMULTISAMPLE_NONE;
  pp->MultiSampleQuality = 0;
  pp->SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp->hDeviceWindow = d3d9.window;
  pp->Windowed = TRUE;
  pp->EnableAutoDepthStencil = TRUE;
  pp->AutoDepthStencilFormat = params.depth_format == DEPTH_D16 ? D3DFMT_D16 : D3DFMT_D24S8;
  pp->Flags = 0;
  pp->FullScreen_RefreshRateInHz = 0;
  pp->PresentationInterval = D3DPRESENT_INTERVAL_ONE;
}

const char* platform_gfx_unavailable_text() {
  return "Direct3D 9 is not available.";
}
const char* platform_no_device_text() {
  return "Could not create a Direct3D 9 device.";
}

bool platform_gfx_open() {
  d3d9.error[0] = '\0';
  d3d9.d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (d3d9.d3d == NULL) std::snprintf(d3d9.error, sizeof d3d9.error, "Direct3DCreate9 failed");
  return d3d9.d3d != NULL;
}

bool platform_device_create(const PresentParams& params, bool hardware_vertex_processing) {
  if (!d3d9.d3d) return false;
  D3DPRESENT_PARAMETERS pp;
  fill_present_parameters(params, &pp);
  DWORD behaviour = hardware_vertex_processing ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                               : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  IDirect3DDevice9* device = NULL;
  HRESULT result = d3d9.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, d3d9.window,
                                          behaviour, &pp, &device);
  if (FAILED(result) || !device) {
    note_failure("CreateDevice", result);
    return false;
  }
  d3d9.device = device;
  d3d9.depth_format = params.depth_format;
  return true;
}

int platform_device_status() {
  HRESULT result = d3d9.device->TestCooperativeLevel();
  if (result == D3DERR_DEVICELOST) return DEVICE_LOST;
  if (result == D3DERR_DEVICENOTRESET) return DEVICE_NOT_RESET;
  return DEVICE_OK;
}

bool platform_device_reset(const PresentParams& params) {
  D3DPRESENT_PARAMETERS pp;
  fill_present_parameters(params, &pp);
  const HRESULT result = d3d9.device->Reset(&pp);
  if (FAILED(result)) {
    note_failure("Reset", result);
    return false;
  }
  d3d9.depth_format = params.depth_format;
  return true;
}

void platform_begin_scene() {
  d3d9.device->BeginScene();
}

void platform_end_scene() {
  d3d9.device->EndScene();
}

// A kept frame stays in the back buffer: with D3DSWAPEFFECT_DISCARD a
// present would leave the back buffer's content undefined.
void platform_present() {
  if (d3d9.output == D3D9_PRESENT) d3d9.device->Present(NULL, NULL, NULL, NULL);
}

void platform_set_viewport(int x, int y, int w, int h) {
  D3DVIEWPORT9 viewport;
  viewport.X = (DWORD)x;
  viewport.Y = (DWORD)y;
  viewport.Width = (DWORD)w;
  viewport.Height = (DWORD)h;
  viewport.MinZ = 0.0f;
  viewport.MaxZ = 1.0f;
  d3d9.device->SetViewport(&viewport);
}

// Target and depth buffer, and the stencil where the depth buffer has one:
// Direct3D 9 refuses the whole clear (and leaves the bars unpainted) when
// asked for a stencil that the D16 fallback buffer does not have.
void platform_clear(Color color, float depth, uint32_t stencil) {
  DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
  if (d3d9.depth_format == DEPTH_D24S8) flags |= D3DCLEAR_STENCIL;
  if (!d3d9.skip_draws) d3d9.device->Clear(0, NULL, flags, (D3DCOLOR)color, depth, (DWORD)stencil);
}

void platform_device_release() {
  if (d3d9.device) d3d9.device->Release();
  d3d9.device = NULL;
}

void platform_gfx_close() {
  if (d3d9.d3d) d3d9.d3d->Release();
  d3d9.d3d = NULL;
}

// ===========================================================================
// Reading the back buffer
// ===========================================================================

// The back buffer lives in video memory and cannot be locked; its content
// is copied into a surface of the same size and format in system memory,
// which can.
static bool copy_back_buffer(IDirect3DSurface9* back, int w, int h, uint8_t* rgb) {
  D3DSURFACE_DESC desc;
  HRESULT result = back->GetDesc(&desc);
  if (FAILED(result)) {
    note_failure("GetDesc", result);
    return false;
  }
  if ((int)desc.Width != w || (int)desc.Height != h ||
      (desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_A8R8G8B8)) {
    std::snprintf(d3d9.error, sizeof d3d9.error,
                  "the back buffer is %u x %u in format %d, not %d x %d in X8R8G8B8",
                  (unsigned)desc.Width, (unsigned)desc.Height, (int)desc.Format, w, h);
    return false;
  }
  IDirect3DSurface9* copy = NULL;
  result = d3d9.device->CreateOffscreenPlainSurface((UINT)w, (UINT)h, desc.Format,
                                                    D3DPOOL_SYSTEMMEM, &copy, NULL);
  if (FAILED(result) || !copy) {
    note_failure("CreateOffscreenPlainSurface", result);
    return false;
  }
  bool ok = false;
  result = d3d9.device->GetRenderTargetData(back, copy);
  D3DLOCKED_RECT locked;
  if (FAILED(result)) {
    note_failure("GetRenderTargetData", result);
  } else if (FAILED(result = copy->LockRect(&locked, NULL, D3DLOCK_READONLY))) {
    note_failure("LockRect", result);
  } else {
    // Each pixel is B, G, R and X (or A) in memory.
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = (const uint8_t*)locked.pBits + (size_t)y * (size_t)locked.Pitch;
      uint8_t* out = rgb + (size_t)y * (size_t)w * 3;
      for (int x = 0; x < w; ++x) {
        out[3 * x + 0] = row[4 * x + 2];
        out[3 * x + 1] = row[4 * x + 1];
        out[3 * x + 2] = row[4 * x + 0];
      }
    }
    copy->UnlockRect();
    ok = true;
  }
  copy->Release();
  return ok;
}

bool d3d9_read_back_buffer_rgb(int w, int h, uint8_t* rgb) {
  d3d9.error[0] = '\0';
  if (!d3d9.device) {
    std::snprintf(d3d9.error, sizeof d3d9.error, "no device");
    return false;
  }
  IDirect3DSurface9* back = NULL;
  const HRESULT result = d3d9.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  if (FAILED(result) || !back) {
    note_failure("GetBackBuffer", result);
    return false;
  }
  const bool ok = copy_back_buffer(back, w, h, rgb);
  back->Release();
  return ok;
}

// ===========================================================================
// Atlas texture
// ===========================================================================

bool platform_texture_create() {
  IDirect3DTexture9* texture = NULL;
  HRESULT result = d3d9.device->CreateTexture(ATLAS_SIZE, ATLAS_SIZE, 1, 0, D3DFMT_A8R8G8B8,
                                              D3DPOOL_MANAGED, &texture, NULL);
  if (FAILED(result) || !texture) return false;
  d3d9.texture = texture;
  return true;
}

uint8_t* platform_texture_lock(int* pitch) {
  D3DLOCKED_RECT locked;
  if (!d3d9.texture || FAILED(d3d9.texture->LockRect(0, &locked, NULL, 0))) return NULL;
  *pitch = (int)locked.Pitch;
  return (uint8_t*)locked.pBits;
}

void platform_texture_unlock() {
  if (d3d9.texture) d3d9.texture->UnlockRect(0);
}

void platform_texture_release() {
  if (d3d9.texture) d3d9.texture->Release();
  d3d9.texture = NULL;
}

// ===========================================================================
// 2D state, blending and drawing
// ===========================================================================

void platform_set_2d_state(bool with_texture) {
  IDirect3DDevice9* d = d3d9.device;
  d->SetFVF(VERTEX_FVF);
  d->SetTexture(0, with_texture ? d3d9.texture : NULL);

  d->SetRenderState(D3DRS_ZENABLE, FALSE);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_FOGENABLE, FALSE);

  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

void platform_set_blend(int mode) {
  IDirect3DDevice9* d = d3d9.device;
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, mode == BLEND_ADDITIVE ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
}

void platform_draw_triangles(const Vertex* vertices, int count) {
  if (d3d9.skip_draws) return;
  d3d9.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)(count / 3), vertices,
                               (UINT)sizeof(Vertex));
}

// ===========================================================================
// 3D services
// ===========================================================================

// Render states that take a float carry its bits.
static DWORD float_bits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

static D3DCOLORVALUE color_value(const float c[4]) {
  D3DCOLORVALUE v;
  v.r = c[0];
  v.g = c[1];
  v.b = c[2];
  v.a = c[3];
  return v;
}

void platform_set_transform(int kind, const float m[16]) {
  D3DTRANSFORMSTATETYPE stage;
  if (kind == TRANSFORM_WORLD) {
    stage = D3DTS_WORLD;
  } else if (kind == TRANSFORM_VIEW) {
    stage = D3DTS_VIEW;
  } else if (kind == TRANSFORM_PROJECTION) {
    stage = D3DTS_PROJECTION;
  } else {
    return;
  }
  // Row-major with row vectors: the layout of D3DMATRIX itself.
  D3DMATRIX matrix;
  std::memcpy(&matrix, m, sizeof matrix);
  d3d9.device->SetTransform(stage, &matrix);
}

void platform_begin_3d(const Scene3D& scene) {
  IDirect3DDevice9* d = d3d9.device;
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  d->SetRenderState(D3DRS_AMBIENT, (D3DCOLOR)scene.ambient);
  d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
  d->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
  d->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  d->SetRenderState(D3DRS_FOGENABLE, TRUE);
  d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  d->SetRenderState(D3DRS_FOGSTART, float_bits(scene.fog_start));
  d->SetRenderState(D3DRS_FOGEND, float_bits(scene.fog_end));
  d->SetRenderState(D3DRS_FOGCOLOR, (D3DCOLOR)scene.fog_color);

  d->SetTexture(0, NULL);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);

  D3DLIGHT9 light;
  ZeroMemory(&light, sizeof light);
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = color_value(scene.light_diffuse);
  light.Direction.x = scene.light_direction[0];
  light.Direction.y = scene.light_direction[1];
  light.Direction.z = scene.light_direction[2];
  d->SetLight(0, &light);
  d->LightEnable(0, TRUE);
}

void platform_set_material(const Material3D& material) {
  D3DMATERIAL9 m;
  ZeroMemory(&m, sizeof m);
  m.Diffuse = color_value(material.diffuse);
  m.Ambient = color_value(material.ambient);
  m.Emissive = color_value(material.emissive);
  d3d9.device->SetMaterial(&m);
}

void platform_set_vertex_colors(bool on) {
  d3d9.device->SetRenderState(D3DRS_COLORVERTEX, on ? TRUE : FALSE);
}

void platform_set_culling(bool cull_ccw) {
  d3d9.device->SetRenderState(D3DRS_CULLMODE, cull_ccw ? D3DCULL_CCW : D3DCULL_NONE);
}

void platform_begin_transparent_3d(bool textured) {
  IDirect3DDevice9* d = d3d9.device;
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  if (textured) {
    d->SetTexture(0, d3d9.texture);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  } else {
    d->SetTexture(0, NULL);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }
}

void platform_set_depth_writes(bool on) {
  d3d9.device->SetRenderState(D3DRS_ZWRITEENABLE, on ? TRUE : FALSE);
}

void platform_clear_depth(float depth) {
  if (!d3d9.skip_draws) d3d9.device->Clear(0, NULL, D3DCLEAR_ZBUFFER, 0, depth, 0);
}

int platform_mesh_create(const MeshVertex* vertices, int vertex_count, const uint16_t* indices,
                         int index_count) {
  if (d3d9.mesh_count == MAX_MESHES || vertex_count <= 0 || index_count <= 0) return -1;
  IDirect3DDevice9* d = d3d9.device;
  const UINT vertex_bytes = (UINT)vertex_count * (UINT)sizeof(MeshVertex);
  const UINT index_bytes = (UINT)index_count * (UINT)sizeof(uint16_t);
  IDirect3DVertexBuffer9* vb = NULL;
  IDirect3DIndexBuffer9* ib = NULL;
  if (FAILED(d->CreateVertexBuffer(vertex_bytes, D3DUSAGE_WRITEONLY, MESH_FVF, D3DPOOL_MANAGED, &vb,
                                   NULL)) ||
      !vb) {
    return -1;
  }
  if (FAILED(d->CreateIndexBuffer(index_bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                  &ib, NULL)) ||
      !ib) {
    vb->Release();
    return -1;
  }
  // A failed lock leaves the buffer's content undefined, as with the atlas.
  void* memory = NULL;
  if (SUCCEEDED(vb->Lock(0, 0, &memory, 0)) && memory) {
    std::memcpy(memory, vertices, vertex_bytes);
    vb->Unlock();
  }
  memory = NULL;
  if (SUCCEEDED(ib->Lock(0, 0, &memory, 0)) && memory) {
    std::memcpy(memory, indices, index_bytes);
    ib->Unlock();
  }
  D3d9Mesh& mesh = d3d9.meshes[d3d9.mesh_count];
  mesh.vertices = vb;
  mesh.indices = ib;
  mesh.vertex_count = vertex_count;
  return d3d9.mesh_count++;
}

void platform_draw_mesh(int mesh, int triangle_count) {
  if (mesh < 0 || mesh >= d3d9.mesh_count || triangle_count <= 0) return;
  IDirect3DDevice9* d = d3d9.device;
  const D3d9Mesh& m = d3d9.meshes[mesh];
  d->SetFVF(MESH_FVF);
  d->SetStreamSource(0, m.vertices, 0, (UINT)sizeof(MeshVertex));
  d->SetIndices(m.indices);
  if (!d3d9.skip_draws)
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, (UINT)m.vertex_count, 0,
                            (UINT)triangle_count);
}

void platform_draw_mesh_triangles(const MeshVertex* vertices, int vertex_count) {
  if (vertex_count < 3) return;
  d3d9.device->SetFVF(MESH_FVF);
  if (!d3d9.skip_draws)
    d3d9.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)(vertex_count / 3), vertices,
                                 (UINT)sizeof(MeshVertex));
}

void platform_draw_world_triangles(const WorldVertex* vertices, int vertex_count) {
  if (vertex_count < 3) return;
  d3d9.device->SetFVF(WORLD_FVF);
  if (!d3d9.skip_draws)
    d3d9.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)(vertex_count / 3), vertices,
                                 (UINT)sizeof(WorldVertex));
}

void platform_mesh_release_all() {
  // The device keeps the last stream and index buffer bound: unbind them
  // so that releasing them gives them back.
  if (d3d9.device) {
    d3d9.device->SetStreamSource(0, NULL, 0, 0);
    d3d9.device->SetIndices(NULL);
  }
  for (int i = 0; i < d3d9.mesh_count; ++i) {
    d3d9.meshes[i].indices->Release();
    d3d9.meshes[i].vertices->Release();
    d3d9.meshes[i].indices = NULL;
    d3d9.meshes[i].vertices = NULL;
  }
  d3d9.mesh_count = 0;
}
