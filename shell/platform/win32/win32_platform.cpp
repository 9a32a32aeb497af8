// The Windows platform: the program as it was first meant to run.
//
// What it is: the seam of shell/platform.h on Win32 (window, messages,
// cursor, capture, message box, time), Direct3D 9 (one windowed device, the
// atlas texture in the managed pool, the fixed-function 2D state,
// pre-transformed triangles drawn from user memory) and waveOut (22050 Hz
// mono 16-bit, four blocks completed through an event), plus one thread and
// the audio lock as a critical section.
//
// What it is not: every rule (the loop, the message rules, the letterbox,
// the device fallbacks and recovery, the block rotation) lives in shell/.
// Each function here is one system call or a short fixed sequence of them,
// and reports what the system said.
//
// Limits: one window, one device, one texture, at most MAX_MESHES meshes,
// one audio device, one extra thread; everything is created once and lives
// for the whole run. The program entry (WinMain) is in win32_entry.cpp,
// linked into each program.
//
// Dependencies: kernel32, user32, gdi32 (the stock brush), d3d9, winmm.
// Builds with mingw-w64 and with MSVC; no compiler extensions.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: the shell defines only the virtual-key codes it lacks.
#include <d3d9.h>
#include <mmsystem.h>

#include <cstring>

#include "shell/audio.h"
#include "shell/platform.h"
#include "shell/render3d.h"
#include "shell/renderer.h"
#include "shell/shell.h"

LRESULT CALLBACK shell_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Vertex formats of the 3D services: MeshVertex (position, normal,
// diffuse) and WorldVertex (position, diffuse, one texture coordinate).
static const DWORD MESH_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
static const DWORD WORLD_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static const int MAX_MESHES = 8;

// Static geometry in managed buffers, which survive device resets.
struct Win32Mesh {
  IDirect3DVertexBuffer9* vertices;
  IDirect3DIndexBuffer9* indices;
  int vertex_count;
};

// The whole state of the platform, in one record.
struct Win32Platform {
  // Window.
  HINSTANCE instance;  // the module handle, for the window class
  HWND window;
  HCURSOR arrow_cursor;

  // Direct3D 9.
  IDirect3D9* d3d;
  IDirect3DDevice9* device;
  IDirect3DTexture9* texture;
  int depth_format;  // DepthFormat of the device's depth buffer
  Win32Mesh meshes[MAX_MESHES];
  int mesh_count;

  // waveOut.
  HANDLE audio_event;  // auto-reset, signalled by the device per finished block
  HWAVEOUT wave_out;
  WAVEHDR headers[AUDIO_BLOCKS];

  // The one extra thread.
  HANDLE thread;
  int (*thread_body)();

  // audio_lock.
  CRITICAL_SECTION audio_lock;
};
static Win32Platform platform;

// ===========================================================================
// Time
// ===========================================================================

uint64_t platform_counter() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return (uint64_t)now.QuadPart;
}

uint64_t platform_counter_frequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return (uint64_t)frequency.QuadPart;
}

uint32_t platform_tick_count() {
  return (uint32_t)GetTickCount();
}

void platform_sleep(uint32_t ms) {
  Sleep(ms);
}

void platform_timer_period_begin() {
  timeBeginPeriod(1);
}

void platform_timer_period_end() {
  timeEndPeriod(1);
}

// ===========================================================================
// Window and messages
// ===========================================================================

void platform_screen_size(int* w, int* h) {
  *w = GetSystemMetrics(SM_CXSCREEN);
  *h = GetSystemMetrics(SM_CYSCREEN);
}

void platform_window_create(const char* caption, int w, int h) {
  platform.instance = GetModuleHandleA(NULL);
  // The cast keeps the ANSI calls right whether or not UNICODE is defined.
  platform.arrow_cursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);

  WNDCLASSA window_class;
  ZeroMemory(&window_class, sizeof window_class);
  window_class.style = 0;
  window_class.lpfnWndProc = shell_window_proc;
  window_class.cbClsExtra = 0;
  window_class.cbWndExtra = 0;
  window_class.hInstance = platform.instance;
  window_class.hIcon = LoadIconA(NULL, (LPCSTR)IDI_APPLICATION);
  window_class.hCursor = platform.arrow_cursor;
  window_class.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  window_class.lpszMenuName = NULL;
  window_class.lpszClassName = "HalvokDemo";
  RegisterClassA(&window_class);

  platform.window = CreateWindowExA(0, "HalvokDemo", caption, WS_POPUP, 0, 0, w, h, NULL, NULL,
                                    platform.instance, NULL);
  ShowWindow(platform.window, SW_SHOW);
}

void platform_window_set_size(int w, int h) {
  SetWindowPos(platform.window, NULL, 0, 0, w, h, SWP_NOZORDER);
}

void platform_pump_messages() {
  MSG message;
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void platform_client_size(int* w, int* h) {
  RECT client;
  if (!platform.window || !GetClientRect(platform.window, &client)) {
    *w = 0;
    *h = 0;
    return;
  }
  *w = client.right - client.left;
  *h = client.bottom - client.top;
}

void platform_message_box(const char* text, const char* caption) {
  MessageBoxA(platform.window, text, caption, MB_OK);
}

void platform_capture_pointer(bool on) {
  if (on) {
    SetCapture(platform.window);
  } else {
    ReleaseCapture();
  }
}

void platform_set_arrow_cursor() {
  SetCursor(platform.arrow_cursor);
}

// A virtual-key code as the shell's rules take it: a code beyond 32 bits
// must stay beyond 255 rather than wrap onto a real key.
static uint32_t key_code(WPARAM wparam) {
  return wparam > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)wparam;
}

// Client coordinates of a mouse message: the low and high words as signed
// 16-bit values (negative to the left of or above the client area).
static float pointer_x(LPARAM lparam) {
  return (float)(short)LOWORD(lparam);
}
static float pointer_y(LPARAM lparam) {
  return (float)(short)HIWORD(lparam);
}

// Every message of the shell's table goes to its rule; everything else to
// the default window procedure. Key messages never reach DefWindowProcA, so
// Alt and F10 open no system menu and Alt+F4 ends the program only through
// the shell's own rule.
LRESULT CALLBACK shell_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DISPLAYCHANGE:
      shell_display_change();
      return 0;
    case WM_CLOSE:
      shell_close();
      return 0;
    case WM_SETCURSOR:
      if (shell_set_cursor(LOWORD(lparam) == HTCLIENT)) return 1;
      break;
    case WM_KILLFOCUS:
      shell_focus_lost();
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      shell_key_down(key_code(wparam), ((lparam >> 30) & 1) != 0, message == WM_SYSKEYDOWN);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      shell_key_up(key_code(wparam));
      return 0;
    case WM_MOUSEMOVE:
      shell_pointer(POINTER_MOVE, pointer_x(lparam), pointer_y(lparam));
      return 0;
    case WM_LBUTTONDOWN:
      shell_pointer(POINTER_DOWN, pointer_x(lparam), pointer_y(lparam));
      return 0;
    case WM_LBUTTONUP:
      shell_pointer(POINTER_UP, pointer_x(lparam), pointer_y(lparam));
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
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
  pp->hDeviceWindow = platform.window;
  pp->Windowed = TRUE;
  pp->EnableAutoDepthStencil = TRUE;
  pp->AutoDepthStencilFormat = params.depth_format == DEPTH_D16 ? D3DFMT_D16 : D3DFMT_D24S8;
  pp->Flags = 0;
  pp->FullScreen_RefreshRateInHz = 0;
  pp->PresentationInterval = D3DPRESENT_INTERVAL_ONE;
}

bool platform_gfx_open() {
  platform.d3d = Direct3DCreate9(D3D_SDK_VERSION);
  return platform.d3d != NULL;
}

bool platform_device_create(const PresentParams& params, bool hardware_vertex_processing) {
  if (!platform.d3d) return false;
  D3DPRESENT_PARAMETERS pp;
  fill_present_parameters(params, &pp);
  DWORD behaviour = hardware_vertex_processing ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                               : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  IDirect3DDevice9* device = NULL;
  HRESULT result = platform.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, platform.window,
                                              behaviour, &pp, &device);
  if (FAILED(result) || !device) return false;
  platform.device = device;
  platform.depth_format = params.depth_format;
  return true;
}

int platform_device_status() {
  HRESULT result = platform.device->TestCooperativeLevel();
  if (result == D3DERR_DEVICELOST) return DEVICE_LOST;
  if (result == D3DERR_DEVICENOTRESET) return DEVICE_NOT_RESET;
  return DEVICE_OK;
}

bool platform_device_reset(const PresentParams& params) {
  D3DPRESENT_PARAMETERS pp;
  fill_present_parameters(params, &pp);
  if (FAILED(platform.device->Reset(&pp))) return false;
  platform.depth_format = params.depth_format;
  return true;
}

void platform_begin_scene() {
  platform.device->BeginScene();
}

void platform_end_scene() {
  platform.device->EndScene();
}

void platform_present() {
  platform.device->Present(NULL, NULL, NULL, NULL);
}

void platform_set_viewport(int x, int y, int w, int h) {
  D3DVIEWPORT9 viewport;
  viewport.X = (DWORD)x;
  viewport.Y = (DWORD)y;
  viewport.Width = (DWORD)w;
  viewport.Height = (DWORD)h;
  viewport.MinZ = 0.0f;
  viewport.MaxZ = 1.0f;
  platform.device->SetViewport(&viewport);
}

// Target and depth buffer, and the stencil where the depth buffer has one:
// Direct3D 9 refuses the whole clear (and leaves the bars unpainted) when
// asked for a stencil that the D16 fallback buffer does not have.
void platform_clear(Color color, float depth, uint32_t stencil) {
  DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
  if (platform.depth_format == DEPTH_D24S8) flags |= D3DCLEAR_STENCIL;
  platform.device->Clear(0, NULL, flags, (D3DCOLOR)color, depth, (DWORD)stencil);
}

void platform_device_release() {
  if (platform.device) platform.device->Release();
  platform.device = NULL;
}

void platform_gfx_close() {
  if (platform.d3d) platform.d3d->Release();
  platform.d3d = NULL;
}

// ===========================================================================
// Atlas texture
// ===========================================================================

bool platform_texture_create() {
  IDirect3DTexture9* texture = NULL;
  HRESULT result = platform.device->CreateTexture(ATLAS_SIZE, ATLAS_SIZE, 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_MANAGED, &texture, NULL);
  if (FAILED(result) || !texture) return false;
  platform.texture = texture;
  return true;
}

uint8_t* platform_texture_lock(int* pitch) {
  D3DLOCKED_RECT locked;
  if (!platform.texture || FAILED(platform.texture->LockRect(0, &locked, NULL, 0))) return NULL;
  *pitch = (int)locked.Pitch;
  return (uint8_t*)locked.pBits;
}

void platform_texture_unlock() {
  if (platform.texture) platform.texture->UnlockRect(0);
}

void platform_texture_release() {
  if (platform.texture) platform.texture->Release();
  platform.texture = NULL;
}

// ===========================================================================
// 2D state, blending and drawing
// ===========================================================================

void platform_set_2d_state(bool with_texture) {
  IDirect3DDevice9* d = platform.device;
  d->SetFVF(VERTEX_FVF);
  d->SetTexture(0, with_texture ? platform.texture : NULL);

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
  IDirect3DDevice9* d = platform.device;
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, mode == BLEND_ADDITIVE ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
}

void platform_draw_triangles(const Vertex* vertices, int count) {
  platform.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)(count / 3), vertices,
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
  platform.device->SetTransform(stage, &matrix);
}

void platform_begin_3d(const Scene3D& scene) {
  IDirect3DDevice9* d = platform.device;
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
  platform.device->SetMaterial(&m);
}

void platform_set_vertex_colors(bool on) {
  platform.device->SetRenderState(D3DRS_COLORVERTEX, on ? TRUE : FALSE);
}

void platform_set_culling(bool cull_ccw) {
  platform.device->SetRenderState(D3DRS_CULLMODE, cull_ccw ? D3DCULL_CCW : D3DCULL_NONE);
}

void platform_begin_transparent_3d(bool textured) {
  IDirect3DDevice9* d = platform.device;
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  if (textured) {
    d->SetTexture(0, platform.texture);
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
  platform.device->SetRenderState(D3DRS_ZWRITEENABLE, on ? TRUE : FALSE);
}

void platform_clear_depth(float depth) {
  platform.device->Clear(0, NULL, D3DCLEAR_ZBUFFER, 0, depth, 0);
}

int platform_mesh_create(const MeshVertex* vertices, int vertex_count, const uint16_t* indices,
                         int index_count) {
  if (platform.mesh_count == MAX_MESHES || vertex_count <= 0 || index_count <= 0) return -1;
  IDirect3DDevice9* d = platform.device;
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
  Win32Mesh& mesh = platform.meshes[platform.mesh_count];
  mesh.vertices = vb;
  mesh.indices = ib;
  mesh.vertex_count = vertex_count;
  return platform.mesh_count++;
}

void platform_draw_mesh(int mesh, int triangle_count) {
  if (mesh < 0 || mesh >= platform.mesh_count || triangle_count <= 0) return;
  IDirect3DDevice9* d = platform.device;
  const Win32Mesh& m = platform.meshes[mesh];
  d->SetFVF(MESH_FVF);
  d->SetStreamSource(0, m.vertices, 0, (UINT)sizeof(MeshVertex));
  d->SetIndices(m.indices);
  d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, (UINT)m.vertex_count, 0, (UINT)triangle_count);
}

void platform_draw_mesh_triangles(const MeshVertex* vertices, int vertex_count) {
  if (vertex_count < 3) return;
  platform.device->SetFVF(MESH_FVF);
  platform.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)(vertex_count / 3), vertices,
                                   (UINT)sizeof(MeshVertex));
}

void platform_draw_world_triangles(const WorldVertex* vertices, int vertex_count) {
  if (vertex_count < 3) return;
  platform.device->SetFVF(WORLD_FVF);
  platform.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)(vertex_count / 3), vertices,
                                   (UINT)sizeof(WorldVertex));
}

void platform_mesh_release_all() {
  // The device keeps the last stream and index buffer bound: unbind them
  // so that releasing them gives them back.
  if (platform.device) {
    platform.device->SetStreamSource(0, NULL, 0, 0);
    platform.device->SetIndices(NULL);
  }
  for (int i = 0; i < platform.mesh_count; ++i) {
    platform.meshes[i].indices->Release();
    platform.meshes[i].vertices->Release();
    platform.meshes[i].indices = NULL;
    platform.meshes[i].vertices = NULL;
  }
  platform.mesh_count = 0;
}

// ===========================================================================
// Audio sink
// ===========================================================================

bool platform_audio_open() {
  platform.audio_event = CreateEventA(NULL, FALSE, FALSE, NULL);

  WAVEFORMATEX format;
  ZeroMemory(&format, sizeof format);
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = SAMPLE_RATE;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = SAMPLE_RATE * 2;
  format.cbSize = 0;

  ZeroMemory(platform.headers, sizeof platform.headers);
  HWAVEOUT wave_out = NULL;
  MMRESULT result = waveOutOpen(&wave_out, WAVE_MAPPER, &format, (DWORD_PTR)platform.audio_event, 0,
                                CALLBACK_EVENT);
  if (result != MMSYSERR_NOERROR) return false;
  platform.wave_out = wave_out;
  return true;
}

void platform_audio_prepare(int index, int16_t* samples) {
  WAVEHDR* header = &platform.headers[index];
  header->lpData = (LPSTR)samples;
  header->dwBufferLength = BLOCK_SAMPLES * sizeof(int16_t);
  waveOutPrepareHeader(platform.wave_out, header, sizeof(WAVEHDR));
}

void platform_audio_write(int index) {
  waveOutWrite(platform.wave_out, &platform.headers[index], sizeof(WAVEHDR));
}

// The device's own thread sets the done flag: read it afresh every time.
bool platform_audio_done(int index) {
  const volatile DWORD* flags = &platform.headers[index].dwFlags;
  return (*flags & WHDR_DONE) != 0;
}

void platform_audio_clear_done(int index) {
  volatile DWORD* flags = &platform.headers[index].dwFlags;
  *flags = *flags & ~(DWORD)WHDR_DONE;
}

void platform_audio_wait(uint32_t ms) {
  WaitForSingleObject(platform.audio_event, ms);
}

void platform_audio_close() {
  if (!platform.wave_out) return;
  waveOutReset(platform.wave_out);
  for (int i = 0; i < AUDIO_BLOCKS; ++i) {
    waveOutUnprepareHeader(platform.wave_out, &platform.headers[i], sizeof(WAVEHDR));
  }
  waveOutClose(platform.wave_out);
  platform.wave_out = NULL;
}

// ===========================================================================
// The extra thread and the audio lock
// ===========================================================================

static DWORD WINAPI thread_entry(LPVOID) {
  return (DWORD)platform.thread_body();
}

void platform_thread_start(int (*body)()) {
  platform.thread_body = body;
  platform.thread = CreateThread(NULL, 0, thread_entry, NULL, 0, NULL);
}

void platform_thread_join() {
  if (!platform.thread) return;
  WaitForSingleObject(platform.thread, INFINITE);
  CloseHandle(platform.thread);
  platform.thread = NULL;
}

void audio_lock_init() {
  InitializeCriticalSection(&platform.audio_lock);
}

void audio_lock_enter() {
  EnterCriticalSection(&platform.audio_lock);
}

void audio_lock_leave() {
  LeaveCriticalSection(&platform.audio_lock);
}
